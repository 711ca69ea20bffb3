/*
 * Turns the dispatcher's numeric codes into fixed names and a packed data version into text. The
 * two lookups share one linear search over constant tables, one for main codes and one for
 * sub-codes, and each falls back to its own "Unknown" text, so a caller gets a usable string for
 * whatever code it passes. The version text is built by the overload that returns a string, and
 * the buffer overload only copies that result. Nothing here keeps state between calls, so the
 * functions may be called in any order.
 */
#include "host/krx/KRX_CommandNames.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "clay/CLAY_Text.h"
#include "platform/text.h"

namespace {

// One row of a lookup table. `Name` points at a string literal, so the pointers the lookups hand
// out stay valid for the whole run and must not be freed or written to.
struct CodeName {
  int32_t Code;
  const char16_t* Name;
};

// Searched from the top by exact code, so neither the ascending order nor the gaps matter to the
// result. Code 0 has the row "None" and is therefore told apart from a code that has no row. A new
// row also needs kMainCodeNameCount raised in the header.
const CodeName kMainCodes[] = {
    {-11, u"VideoTutorial"},
    {-6, u"Help"},
    {-5, u"Wintora"},
    {-4, u"Settings"},
    {-3, u"ShowAbout"},
    {0, u"None"},
    {10, u"Drive"},
    {11, u"Library"},
    {12, u"Position"},
    {13, u"Report"},
    {14, u"PathEdit"},
    {15, u"PurgeDrawing"},
    {16, u"ImportData"},
    {17, u"ExportData"},
    {20, u"Introduction"},
    {21, u"RepaireSwepton"},
    {22, u"DrawingProperties"},
    {23, u"ShowSweptonToolbar"},
    {24, u"Audit"},
    {25, u"ShowSweptonRibbon"},
    {40, u"SweptonEntityCommand"},
    {50, u"Roundabout"},
    {60, u"BoardingBridges"},
    {70, u"ParkingLayout"},
};

// Kept apart from the main codes because the two number ranges overlap: 0 stands in both tables.
// Some names also occur in both, such as "PurgeDrawing" for main code 15 and for sub-code 2056, so
// a name by itself does not tell which kind of code it came from. Codes must stay unique here,
// since a second row with the same code would not be reached.
const CodeName kSubCodes[] = {
    {0, u"None"},
    {1, u"Exit"},
    {2, u"Cancel"},
    {101, u"DrawingSetup"},
    {102, u"SystemSetup"},
    {103, u"AnimateSetup"},
    {104, u"RoundaboutSettings"},
    {105, u"RoundaboutStyle"},
    {1000, u"LibraryProperties"},
    {1100, u"DriveClick"},
    {1101, u"DriveBearing"},
    {1102, u"DriveClassic"},
    {1103, u"DriveClassicUndo"},
    {1104, u"DriveScript"},
    {1105, u"DriveFollow"},
    {1106, u"DriveTemplates"},
    {1107, u"DriveClickUndo"},
    {1108, u"DriveClickAdjust"},
    {1109, u"DriveBearingAdjust"},
    {1110, u"DriveScriptEdit"},
    {1111, u"DriveGuided"},
    {1112, u"DrivePark"},
    {1113, u"DriveTemplatesPosition"},
    {1114, u"DriveVerticalClearance"},
    {1115, u"DriveBearingAnglePick"},
    {1308, u"PositionStartOfPath"},
    {1309, u"PositionEndOfPath"},
    {1310, u"PositionPointOnPath"},
    {1319, u"PositionStartOfSection"},
    {1350, u"ScriptLoadDefaults"},
    {1351, u"ScriptComment"},
    {1352, u"ScriptMove"},
    {1353, u"ScriptNewPath"},
    {1354, u"ScriptNewVehicle"},
    {1355, u"ScriptRun"},
    {1356, u"ScriptEcho"},
    {1357, u"ScriptSetUnits"},
    {1400, u"ChangeDefaultVehicle"},
    {1401, u"SelectVehicleOnly"},
    {2000, u"Undo"},
    {2001, u"SelectPath"},
    {2002, u"NewPath"},
    {2005, u"Redraw"},
    {2006, u"Reports"},
    {2007, u"Model"},
    {2008, u"Animate"},
    {2010, u"ZoomIn"},
    {2011, u"ZoomOut"},
    {2012, u"AutoPan"},
    {2013, u"AutoRotate"},
    {2014, u"RotateLeft"},
    {2015, u"RotateRight"},
    {2016, u"RotateZero"},
    {2017, u"ShowBodies"},
    {2018, u"ShowChassis"},
    {2019, u"ShowAll"},
    {2020, u"ReportBodyPosition"},
    {2021, u"ReportChassisPosition"},
    {2022, u"ReportSymbolPosition"},
    {2023, u"ReportProfilePosition"},
    {2024, u"ReportProfileSize"},
    {2025, u"ReportProfileRotation"},
    {2026, u"InsertProfile"},
    {2027, u"SettingsWizard"},
    {2029, u"ReportGraphPosition"},
    {2030, u"ReportGraphSize"},
    {2031, u"ReportGraphRotation"},
    {2032, u"InsertGraph"},
    {2040, u"InitialLocation"},
    {2041, u"InitialArticulation"},
    {2042, u"InitialArticulationAngle"},
    {2043, u"InitialSteering"},
    {2044, u"InitialHeading"},
    {2056, u"PurgeDrawing"},
    {2058, u"ImportData"},
    {2059, u"ExportData"},
    {2060, u"TrimToStart"},
    {2061, u"TrimToEnd"},
    {2062, u"PathExtract"},
    {2063, u"PlaceOutline"},
    {2070, u"PathEditStretch"},
    {2071, u"PathEditStretchEndPoint"},
    {2080, u"ComplexAnimation"},
    {2090, u"ReportGroundProfile"},
    {2091, u"ReportGroundProfileAPoint"},
    {2092, u"ReportGroundProfileBPoint"},
    {2093, u"ReportGroundProfilePosition"},
    {2094, u"ReportGroundProfileSize"},
    {2095, u"ReportGroundProfileRotation"},
    {2100, u"ReportGroundConflict"},
    {4010, u"Copy"},
    {4011, u"CopyEndPt"},
    {4020, u"Delete"},
    {4030, u"Explode"},
    {4040, u"GripEdit"},
    {4041, u"GripEditSelectGrip"},
    {4042, u"GripEditMoveGrip"},
    {4050, u"Move"},
    {4051, u"MoveBasePt"},
    {4052, u"MoveEndPt"},
    {4060, u"Properties"},
    {4070, u"ReportWizard"},
    {4080, u"Rotate"},
    {4081, u"RotateBasePt"},
    {4082, u"RotateEndPt"},
    {5001, u"RoundaboutStandardExplorer"},
    {5004, u"RoundaboutCreate"},
    {5005, u"RoundaboutCreateAddRoad"},
    {5006, u"RoundaboutEdit"},
    {5007, u"RoundaboutReport"},
    {5010, u"RoundaboutAddApproach"},
    {5012, u"RoundaboutRemoveApproach"},
    {5013, u"RoundaboutAddCrosswalk"},
    {5015, u"RoundaboutRemoveCrosswalk"},
    {5022, u"RoundaboutAddRumbleStrips"},
    {5023, u"RoundaboutAddRumbleStripsEndPoint"},
    {5024, u"RoundaboutRemoveRumbleStrips"},
    {5025, u"RoundaboutAddSplitterIsland"},
    {5026, u"RoundaboutRemoveSplitterIsland"},
    {5027, u"RoundaboutAddSpeedStriping"},
    {5028, u"RoundaboutAddSpeedStripingEndPoint"},
    {5029, u"RoundaboutRemoveSpeedStriping"},
    {5030, u"RoundaboutRefresh"},
    {5031, u"RoundaboutPreviousRegion"},
    {5032, u"RoundaboutNextRegion"},
    {5033, u"RoundaboutPreviousSightline"},
    {5034, u"RoundaboutNextSightline"},
    {5035, u"RoundaboutAddSlipLane"},
    {5036, u"RoundaboutRemoveSlipLane"},
    {6000, u"BoardingBridgeExplorer"},
    {6001, u"BoardingBridgeReport"},
    {6002, u"BoardingBridgeWizard"},
    {6003, u"BoardingBridgeNewStand"},
    {6004, u"BoardingBridgeEditStand"},
    {6005, u"BoardingBridgeNewStandLine"},
    {6006, u"BoardingBridgeNewStandLineEndPt"},
    {6007, u"BoardingBridgePickStandLine"},
    {6008, u"BoardingBridgeDeleteStandLine"},
    {6009, u"BoardingBridgeNewStopLine"},
    {6010, u"BoardingBridgeDeleteStopLine"},
    {6011, u"BoardingBridgeNew"},
    {6012, u"BoardingBridgeEdit"},
    {6013, u"BoardingBridgeDelete"},
    {6014, u"BoardingBridgeDockAircraft"},
    {6015, u"BoardingBridgeUndockAircraft"},
    {6016, u"BoardingBridgeNewServicePoint"},
    {6017, u"BoardingBridgeDeleteServicePoint"},
    {6088, u"BoardingBridgeDeleteStand"},
    {7001, u"ParkingStandardExplorer"},
    {7002, u"ParkingReport"},
    {7003, u"CreateParkingRow"},
    {7004, u"CreateParallelParkingRow"},
    {7005, u"CreateAccessRoad"},
    {7006, u"CreateAccessRoadFromLine"},
    {7007, u"EditParkingRow"},
    {7008, u"EditParkingBay"},
    {7009, u"EditParkingIsland"},
    {7010, u"ExtendParkingRow"},
    {7011, u"AddParkingRowVertex"},
    {7012, u"JoinParkingRow"},
    {7020, u"CreateParkingRowStartPt"},
    {7021, u"CreateParkingRowNextPt"},
    {7022, u"CreateParkingRowOffsetDistance"},
    {7023, u"CreateParkingRowBaySides"},
    {7024, u"CreateParkingRowParallelPickObject"},
    {7025, u"ExtendParkingRowBasePt"},
    {7026, u"ExtendParkingRowEndPt"},
    {7027, u"AddParkingRowVertexBasePt"},
    {7028, u"AddParkingRowVertexEndPt"},
    {7029, u"CreateAccessRoadStartPt"},
    {7030, u"CreateAccessRoadNextPt"},
    {7031, u"EditParkingIslandSelect"},
    {7032, u"EditParkingIslandCopyToSelect"},
    {7033, u"EditParkingBaySelect"},
    {7034, u"EditParkingBayCopyToSelect"},
    {7035, u"JoinParkingRowSelect"},
};

// Ties the table to the count published in the header, so a row added or removed without changing
// the constant stops the build. Only the number of rows is checked; a repeated code or a wrong
// name still compiles.
static_assert(std::size(kMainCodes) == kMainCodeNameCount);
// The same tie for the sub-codes: 176 rows now, so adding one means setting kSubCodeNameCount to
// 177.
static_assert(std::size(kSubCodes) == kSubCodeNameCount);

// Walks the half-open range from `first` up to but not including `last` and returns the name of
// the first row whose code matches. An empty range goes straight to `unknown`.
const char16_t* Find(const CodeName* first, const CodeName* last, int32_t code, const char16_t* unknown) {
  for (const CodeName* row = first; row != last; ++row)
    if (row->Code == code) return row->Name;
  // The caller's own text comes back rather than null, so a result can be printed or logged
  // without a test.
  return unknown;
}

}  // namespace

// Negative codes are looked up like the others: -4 gives "Settings", while 1, which has no row,
// gives "Unknown Command".
const char16_t* CommandText(int32_t code) {
  return Find(std::begin(kMainCodes), std::end(kMainCodes), code, u"Unknown Command");
}

// Looks at the sub-code alone, whatever main code it travels with: 4060 gives "Properties" for a
// path as for a roundabout.
const char16_t* SubCommandText(int32_t code) {
  return Find(std::begin(kSubCodes), std::end(kSubCodes), code, u"Unknown Sub-Command");
}

// Splits the number into decimal fields and picks one of three layouts by the major and minor
// fields.
std::u16string FormatFileVersion(int32_t version) {
  // Made positive in 64 bits: the most negative version has no positive
  // 32-bit twin.
  const long long v = std::llabs(static_cast<long long>(version));
  // The digits are packed as major * 10000 + minor * 100 + build. For 170305 the major is 17, the
  // remainder 305 gives minor 3, and the last two digits give build 5.
  const long long major = v / 10000, minor = (v % 10000) / 100, build = v % 100;
  char text[64];
  // Majors below 18 show all three fields, with the minor padded by a zero and the build by a
  // space: 179999 becomes "17.99 [99]". From 18 on the major is read as a year and the build is
  // dropped, so 190100 and 190105 both give "Pathora 2019.1". A minor of zero is left out
  // altogether.
  if (major < 18)
    std::snprintf(text, sizeof text, "%lli.%2.2lli [%2lli]", major, minor, build);
  else if (minor != 0)
    std::snprintf(text, sizeof text, "Pathora 20%2.2lli.%lli", major, minor);
  else
    std::snprintf(text, sizeof text, "Pathora 20%2.2lli", major);
  return platform::Utf8ToUtf16(text);
}

// The parameter count selects the overload, so the inner call goes to the string version and does
// not recurse.
char16_t* FormatFileVersion(int32_t version, char16_t* buffer, int32_t bufferChars) {
  // The size is tested before the cast because a negative count would turn into a huge size_t.
  // With a null buffer or no room nothing is written, and the pointer is returned as it came.
  if (buffer && bufferChars > 0) CopyText(buffer, static_cast<size_t>(bufferChars), FormatFileVersion(version));
  return buffer;
}
