/*
 * Connects the host's command names to the dispatcher. Two macro lists hold a main code, a
 * sub-code and a parameter for each handler and expand into small functions without arguments,
 * which is the form the command table stores. RegisterCommands clears earlier registry entries,
 * writes the demand-load entry and then adds the table's rows to the host's command list. When the
 * user runs a command, the host calls the row's handler, which passes its triple to CommandHandler
 * and leaves the result in the shared Settings. The core extension takes a shorter path that
 * writes the demand-load entry and adds no command.
 */
#include "host/krx/KRX_Commands.h"

#include <iterator>

#include "Slots.h"
#include "host/krx/KRX_Module.h"
#include "kovex/kved.h"
#include "kovex/kvrx.h"
#include "platform/text.h"

namespace {

// Runs one command triple through the dispatcher's stub and keeps its result.
void Run(int32_t mainCode, int32_t subCode, double parameter) {
  // The triple is all the dispatcher receives from a handler. DriveBearing30 and DriveBearing45
  // share codes 10 and 1101 and differ only in the parameter, 30.0 against 45.0, while the plain
  // DriveBearing passes -1.0. PathEdit, PathDrag and PathExtend send the same 14, 0, 0.0.
  const int32_t result = CommandHandler(mainCode, subCode, parameter);
  // Handlers return nothing to the host, so this field is where the result can be read afterwards.
  // It holds the latest command only, and the pointer is tested after the command has run; without
  // settings the result is dropped.
  if (Settings) Settings->LastCommandResult = result;
}

}  // namespace

// The handlers by name with their triples: those of the table, then the
// family members no row registers (the drive without a sub-code and the
// boarding-bridge commands).
#define KRX_TABLE_HANDLERS(X) \
  X(Wintora, -5, 0, 0.0) \
  X(Show_About, -3, 0, 0.0) \
  X(Help, -6, 0, 0.0) \
  X(SweptonProperties, 40, 4060, 0.0) \
  X(SweptonReports, 40, 4070, 0.0) \
  X(SweptonIntroduction, 20, 0, 0.0) \
  X(ShowSweptonToolbar, 23, 0, 0.0) \
  X(ShowSweptonRibbon, 25, 0, 0.0) \
  X(Video_Tutorial, -11, 0, 0.0) \
  X(Settings, -4, 2027, 0.0) \
  X(DrawingExplorer, 22, 0, 0.0) \
  X(SystemSettings, -4, 102, 0.0) \
  X(DrawingSettings, -4, 101, 0.0) \
  X(Library, 11, 0, 0.0) \
  X(LibraryProperties, 11, 1000, 0.0) \
  X(DriveProperties, 10, 4060, 0.0) \
  X(DriveClick, 10, 1100, 0.0) \
  X(DriveBearing, 10, 1101, -1.0) \
  X(DriveBearing30, 10, 1101, 30.0) \
  X(DriveBearing45, 10, 1101, 45.0) \
  X(DriveBearing60, 10, 1101, 60.0) \
  X(DriveBearing90, 10, 1101, 90.0) \
  X(DriveBearing120, 10, 1101, 120.0) \
  X(DriveBearing135, 10, 1101, 135.0) \
  X(DriveBearing150, 10, 1101, 150.0) \
  X(DriveBearing180, 10, 1101, 180.0) \
  X(DriveClassic, 10, 1102, 0.0) \
  X(DriveScript, 10, 1104, 0.0) \
  X(DriveVerticalClearance, 10, 1114, 0.0) \
  X(DriveFollow, 10, 1105, 0.0) \
  X(DriveGuided, 10, 1111, 0.0) \
  X(DriveTemplates, 10, 1106, 0.0) \
  X(DrivePark, 10, 1112, 0.0) \
  X(DriveScriptEdit, 10, 1110, 0.0) \
  X(ParkingStandardExplorer, 70, 7001, 0.0) \
  X(ParkingReport, 70, 7002, 0.0) \
  X(CreateParkingRow, 70, 7003, 0.0) \
  X(CreateParallelParkingRow, 70, 7004, 0.0) \
  X(CreateAccessRoad, 70, 7005, 0.0) \
  X(CreateAccessRoadFromLine, 70, 7006, 0.0) \
  X(EditParkingRow, 70, 7007, 0.0) \
  X(EditParkingBay, 70, 7008, 0.0) \
  X(EditParkingIsland, 70, 7009, 0.0) \
  X(JoinParkingRow, 70, 7012, 0.0) \
  X(ExtendParkingRow, 70, 7010, 0.0) \
  X(AdjustParkingRow, 70, 4040, 0.0) \
  X(AddParkingRowVertex, 70, 7011, 0.0) \
  X(RoundaboutEdit, 50, 5006, 0.0) \
  X(RoundaboutCreate, 50, 5004, 0.0) \
  X(RoundaboutReport, 50, 5007, 0.0) \
  X(RoundaboutStandardExplorer, 50, 5001, 0.0) \
  X(RoundaboutAddApproach, 50, 5010, 0.0) \
  X(RoundaboutRemoveApproach, 50, 5012, 0.0) \
  X(JunctionNewCrossing, 50, 5013, 0.0) \
  X(JunctionDeleteCrossing, 50, 5015, 0.0) \
  X(RoundaboutAddRumbleStrips, 50, 5022, 0.0) \
  X(RoundaboutRemoveRumbleStrips, 50, 5024, 0.0) \
  X(RoundaboutAddSpeedStriping, 50, 5027, 0.0) \
  X(RoundaboutRemoveSpeedStriping, 50, 5029, 0.0) \
  X(RoundaboutAddSplitterIsland, 50, 5025, 0.0) \
  X(RoundaboutRemoveSplitterIsland, 50, 5026, 0.0) \
  X(RoundaboutAddSlipLane, 50, 5035, 0.0) \
  X(RoundaboutRemoveSlipLane, 50, 5036, 0.0) \
  X(RoundaboutPreviousRegion, 50, 5031, 0.0) \
  X(RoundaboutNextRegion, 50, 5032, 0.0) \
  X(RoundaboutPreviousSightline, 50, 5033, 0.0) \
  X(RoundaboutNextSightline, 50, 5034, 0.0) \
  X(RoundaboutRefresh, 50, 5030, 0.0) \
  X(RoundaboutSettings, 50, 104, 0.0) \
  X(RoundaboutStyle, 50, 105, 0.0) \
  X(RoundaboutProperties, 50, 4060, 0.0) \
  X(EditDelete, 40, 4020, 0.0) \
  X(EditCopy, 40, 4010, 0.0) \
  X(EditMove, 40, 4050, 0.0) \
  X(EditRotate, 40, 4080, 0.0) \
  X(EditExplode, 40, 4030, 0.0) \
  X(GripEdit, 40, 4040, 0.0) \
  X(ZoomIn, 14, 2010, 0.0) \
  X(ZoomOut, 14, 2011, 0.0) \
  X(AutoPan, 14, 2012, 0.0) \
  X(AutoRotate, 14, 2013, 0.0) \
  X(RotateZero, 14, 2016, 0.0) \
  X(RotateLeft, 14, 2014, 0.0) \
  X(RotateRight, 14, 2015, 0.0) \
  X(ShowBodies, 14, 2017, 0.0) \
  X(ShowChassis, 14, 2018, 0.0) \
  X(ShowAll, 14, 2019, 0.0) \
  X(PathProperties, 14, 4060, 0.0) \
  X(PathEdit, 14, 0, 0.0) \
  X(PathReports, 14, 2006, 0.0) \
  X(PathDrag, 14, 0, 0.0) \
  X(PathTrimToEnd, 14, 2061, 0.0) \
  X(PathTrimToStart, 14, 2060, 0.0) \
  X(PathExtend, 14, 0, 0.0) \
  X(PathExtract, 14, 2062, 0.0) \
  X(PathEditTarget, 14, 4040, 0.0) \
  X(PathDeleteLastTarget, 14, 1107, 0.0) \
  X(InitialLocation, 14, 2040, 0.0) \
  X(InitialHeading, 14, 2044, 0.0) \
  X(InitialSteering, 14, 2043, 0.0) \
  X(InitialArticulation, 14, 2041, 0.0) \
  X(ReportProperties, 14, 2006, 0.0) \
  X(ReportWizard, -4, 4070, 0.0) \
  X(ModelProperties, 14, 2007, 0.0) \
  X(ReportAnimate, 13, 2008, 0.0) \
  X(InsertProfile, 14, 2026, 0.0) \
  X(InsertGraph, 14, 2032, 0.0) \
  X(PlaceOutline, 14, 2063, 0.0) \
  X(ComplexAnimation, 13, 2080, 0.0) \
  X(Audit, 24, 0, 0.0) \
  X(InsertGroundProfile, 14, 2090, 0.0) \
  X(InsertGroundConflict, 14, 2100, 0.0) \
  X(Purge, 15, 0, 0.0) \
  X(Repair, 21, 0, 0.0) \
  X(ImportData, 16, 0, 0.0) \
  X(ExportData, 17, 0, 0.0)
// These become ordinary functions just like the ones above, but no row of kCommandTable points at
// them, so the registration loop does not make them available by name. Registering one takes a
// table row placed before the closing empty row, and a matching kCommandTableRows.
#define KRX_UNREGISTERED_HANDLERS(X) \
  X(Drive, 10, 0, 0.0) \
  X(BoardingBridgeExplorer, 60, 6000, 0.0) \
  X(BoardingBridgeReport, 60, 6001, 0.0) \
  X(BoardingBridgeWizard, 60, 6002, 0.0) \
  X(BoardingBridgeNewStand, 60, 6003, 0.0) \
  X(BoardingBridgeEditStand, 60, 6004, 0.0) \
  X(BoardingBridgeNewStandLine, 60, 6005, 0.0) \
  X(BoardingBridgePickStandLine, 60, 6007, 0.0) \
  X(BoardingBridgeDeleteStandLine, 60, 6008, 0.0) \
  X(BoardingBridgeNewStopLine, 60, 6009, 0.0) \
  X(BoardingBridgeDeleteStopLine, 60, 6010, 0.0) \
  X(BoardingBridgeNew, 60, 6011, 0.0) \
  X(BoardingBridgeEdit, 60, 6012, 0.0) \
  X(BoardingBridgeDelete, 60, 6013, 0.0) \
  X(BoardingBridgeDockAircraft, 60, 6014, 0.0) \
  X(BoardingBridgeUndockAircraft, 60, 6015, 0.0) \
  X(BoardingBridgeNewServicePoint, 60, 6016, 0.0) \
  X(BoardingBridgeDeleteServicePoint, 60, 6017, 0.0) \
  X(BoardingBridgeDeleteStand, 60, 6088, 0.0)

// Pastes the name onto the common prefix and fixes the triple inside the body. X(DriveFollow, 10,
// 1105, 0.0) becomes void lndcCommand_DriveFollow() { Run(10, 1105, 0.0); }. Because of the
// prefix, the handler named Settings does not clash with the Settings pointer used in Run.
#define KRX_DEFINE_HANDLER(name, mainCode, subCode, parameter) \
  void lndcCommand_##name() { Run(mainCode, subCode, parameter); }
// Both lists go through the same definition, so a name may stand in only one of them, and only
// once; a repeat would define the same function twice and stop the build. Several table rows may
// still share one handler, as LibraryProps and LibraryProperties do.
KRX_TABLE_HANDLERS(KRX_DEFINE_HANDLER)
KRX_UNREGISTERED_HANDLERS(KRX_DEFINE_HANDLER)
#undef KRX_DEFINE_HANDLER

const CommandTableRow kCommandTable[kCommandTableRows + 1] = {
    {u"Pathora", 0, lndcCommand_Wintora},
    {u"Pathora", 0, lndcCommand_Wintora},
    {u"AboutPathora", 0, lndcCommand_Show_About},
    {u"PathoraHelp", 1, lndcCommand_Help},
    {u"QZUserAssistance", 1, lndcCommand_Help},
    {u"PathoraProperties", 0, lndcCommand_SweptonProperties},
    {u"PathoraReports", 0, lndcCommand_SweptonReports},
    {u"PathoraIntroduction", 0, lndcCommand_SweptonIntroduction},
    {u"ShowPathoraToolbar", 0, lndcCommand_ShowSweptonToolbar},
    {u"ShowPathoraRibbon", 0, lndcCommand_ShowSweptonRibbon},
    {u"VideoTutorial", 1, lndcCommand_Video_Tutorial},
    {u"PathoraSettings", 0, lndcCommand_Settings},
    {u"PathoraDrawingExplorer", 0, lndcCommand_DrawingExplorer},
    {u"PathoraSystemSettings", 0, lndcCommand_SystemSettings},
    {u"PathoraDrawingSettings", 0, lndcCommand_DrawingSettings},
    {u"Library", 0, lndcCommand_Library},
    {u"LibraryProps", 0, lndcCommand_LibraryProperties},
    {u"LibraryProperties", 0, lndcCommand_LibraryProperties},
    {u"DriveProps", 0, lndcCommand_DriveProperties},
    {u"DriveProperties", 0, lndcCommand_DriveProperties},
    {u"DriveAuto", 0, lndcCommand_DriveClick},
    {u"DriveAutoBearing", 0, lndcCommand_DriveBearing},
    {u"DriveAutoBearing30", 0, lndcCommand_DriveBearing30},
    {u"DriveAutoBearing45", 0, lndcCommand_DriveBearing45},
    {u"DriveAutoBearing60", 0, lndcCommand_DriveBearing60},
    {u"DriveAutoBearing90", 0, lndcCommand_DriveBearing90},
    {u"DriveAutoBearing120", 0, lndcCommand_DriveBearing120},
    {u"DriveAutoBearing135", 0, lndcCommand_DriveBearing135},
    {u"DriveAutoBearing150", 0, lndcCommand_DriveBearing150},
    {u"DriveAutoBearing180", 0, lndcCommand_DriveBearing180},
    {u"DriveAutoBearing", 0, lndcCommand_DriveBearing},
    {u"DriveManual", 0, lndcCommand_DriveClassic},
    {u"DriveScript", 0, lndcCommand_DriveScript},
    {u"DriveVerticalClearance", 0, lndcCommand_DriveVerticalClearance},
    {u"DriveFollow", 0, lndcCommand_DriveFollow},
    {u"DriveGuided", 0, lndcCommand_DriveGuided},
    {u"DriveTemplates", 0, lndcCommand_DriveTemplates},
    {u"DrivePark", 0, lndcCommand_DrivePark},
    {u"ScriptEdit", 0, lndcCommand_DriveScriptEdit},
    {u"ParkingStandardExplorer", 0, lndcCommand_ParkingStandardExplorer},
    {u"ParkingReport", 1, lndcCommand_ParkingReport},
    {u"NewParkingRow", 0, lndcCommand_CreateParkingRow},
    {u"ParallelParkingRow", 0, lndcCommand_CreateParallelParkingRow},
    {u"CreateAccessRoad", 0, lndcCommand_CreateAccessRoad},
    {u"CreateAccessRoadFromLine", 0, lndcCommand_CreateAccessRoadFromLine},
    {u"ParkingRowEdit", 0, lndcCommand_EditParkingRow},
    {u"ParkingBayEdit", 0, lndcCommand_EditParkingBay},
    {u"ParkingIslandEdit", 0, lndcCommand_EditParkingIsland},
    {u"ParkingRowJoin", 0, lndcCommand_JoinParkingRow},
    {u"ParkingRowExtend", 0, lndcCommand_ExtendParkingRow},
    {u"ParkingRowVertexEdit", 0, lndcCommand_AdjustParkingRow},
    {u"ParkingRowVertexAdd", 0, lndcCommand_AddParkingRowVertex},
    {u"RoundaboutEdit", 0, lndcCommand_RoundaboutEdit},
    {u"RoundaboutCreate", 0, lndcCommand_RoundaboutCreate},
    {u"RoundaboutReport", 0, lndcCommand_RoundaboutReport},
    {u"RoundaboutStandardExplorer", 0, lndcCommand_RoundaboutStandardExplorer},
    {u"RoundaboutAddApproach", 0, lndcCommand_RoundaboutAddApproach},
    {u"RoundaboutRemoveApproach", 0, lndcCommand_RoundaboutRemoveApproach},
    {u"RoundaboutAddCrosswalk", 0, lndcCommand_JunctionNewCrossing},
    {u"RoundaboutRemoveCrosswalk", 0, lndcCommand_JunctionDeleteCrossing},
    {u"RoundaboutAddRumbleStrips", 0, lndcCommand_RoundaboutAddRumbleStrips},
    {u"RoundaboutRemoveRumbleStrips", 0, lndcCommand_RoundaboutRemoveRumbleStrips},
    {u"RoundaboutAddSpeedStriping", 0, lndcCommand_RoundaboutAddSpeedStriping},
    {u"RoundaboutRemoveSpeedStriping", 0, lndcCommand_RoundaboutRemoveSpeedStriping},
    {u"RoundaboutAddSplitterIsland", 0, lndcCommand_RoundaboutAddSplitterIsland},
    {u"RoundaboutRemoveSplitterIsland", 0, lndcCommand_RoundaboutRemoveSplitterIsland},
    {u"RoundaboutAddSlipLane", 0, lndcCommand_RoundaboutAddSlipLane},
    {u"RoundaboutRemoveSlipLane", 0, lndcCommand_RoundaboutRemoveSlipLane},
    {u"RoundaboutPreviousRegion", 0, lndcCommand_RoundaboutPreviousRegion},
    {u"RoundaboutNextRegion", 0, lndcCommand_RoundaboutNextRegion},
    {u"RoundaboutPreviousSightline", 0, lndcCommand_RoundaboutPreviousSightline},
    {u"RoundaboutNextSightline", 0, lndcCommand_RoundaboutNextSightline},
    {u"RoundaboutRefresh", 0, lndcCommand_RoundaboutRefresh},
    {u"RoundaboutSettings", 0, lndcCommand_RoundaboutSettings},
    {u"RoundaboutStyle", 0, lndcCommand_RoundaboutStyle},
    {u"RoundaboutProperties", 0, lndcCommand_RoundaboutProperties},
    {u"EditDelete", 0, lndcCommand_EditDelete},
    {u"EditCopy", 0, lndcCommand_EditCopy},
    {u"EditMove", 0, lndcCommand_EditMove},
    {u"EditRotate", 0, lndcCommand_EditRotate},
    {u"EditExplode", 0, lndcCommand_EditExplode},
    {u"GripEdit", 0, lndcCommand_GripEdit},
    {u"ViewZoomIn", 1, lndcCommand_ZoomIn},
    {u"ViewZoomOut", 1, lndcCommand_ZoomOut},
    {u"ViewAutoPan", 1, lndcCommand_AutoPan},
    {u"ViewAutoRotate", 1, lndcCommand_AutoRotate},
    {u"ViewResetRotation", 1, lndcCommand_RotateZero},
    {u"ViewRotateLeft", 1, lndcCommand_RotateLeft},
    {u"ViewRotateRight", 1, lndcCommand_RotateRight},
    {u"ViewShowBodies", 1, lndcCommand_ShowBodies},
    {u"ViewShowChassis", 1, lndcCommand_ShowChassis},
    {u"ViewShowAll", 1, lndcCommand_ShowAll},
    {u"PathProps", 1, lndcCommand_PathProperties},
    {u"PathProperties", 1, lndcCommand_PathProperties},
    {u"PathEdit", 0, lndcCommand_PathEdit},
    {u"PathReport", 0, lndcCommand_PathReports},
    {u"PathDrag", 0, lndcCommand_PathDrag},
    {u"PathTrimToEnd", 0, lndcCommand_PathTrimToEnd},
    {u"PathTrimToStart", 0, lndcCommand_PathTrimToStart},
    {u"PathExtend", 0, lndcCommand_PathExtend},
    {u"PathExtract", 0, lndcCommand_PathExtract},
    {u"PathEditTarget", 0, lndcCommand_PathEditTarget},
    {u"PathDeleteLastTarget", 0, lndcCommand_PathDeleteLastTarget},
    {u"InitialLocation", 0, lndcCommand_InitialLocation},
    {u"InitialHeading", 0, lndcCommand_InitialHeading},
    {u"InitialSteering", 0, lndcCommand_InitialSteering},
    {u"InitialArticulation", 0, lndcCommand_InitialArticulation},
    {u"ReportProps", 1, lndcCommand_ReportProperties},
    {u"ReportProperties", 1, lndcCommand_ReportProperties},
    {u"ReportWizard", 1, lndcCommand_ReportWizard},
    {u"ModelProps", 1, lndcCommand_ModelProperties},
    {u"ModelProperties", 1, lndcCommand_ModelProperties},
    {u"Animate", 0, lndcCommand_ReportAnimate},
    {u"InsertProfile", 0, lndcCommand_InsertProfile},
    {u"InsertGraph", 0, lndcCommand_InsertGraph},
    {u"PlaceOutline", 0, lndcCommand_PlaceOutline},
    {u"ComplexAnimation", 0, lndcCommand_ComplexAnimation},
    {u"DesignCheck", 0, lndcCommand_Audit},
    {u"InsertGroundProfile", 0, lndcCommand_InsertGroundProfile},
    {u"InsertGroundConflict", 0, lndcCommand_InsertGroundConflict},
    {u"PurgePathora", 0, lndcCommand_Purge},
    {u"RepairPathora", 0, lndcCommand_Repair},
    {u"ImportPathoraData", 0, lndcCommand_ImportData},
    {u"ExportPathoraData", 0, lndcCommand_ExportData},
    {u"", 0, nullptr},
};

// Deletes the subkey `name` below `path` in the chosen hive and returns the platform's registry
// status. The unnamed second flag has no effect on the result.
int32_t DeleteRegTree(bool localMachine, bool, const std::u16string& path, const std::u16string& name) {
  // Refused before anything is opened: with no subkey named, there is nothing below `path` that
  // the caller has singled out for deletion.
  if (name.empty()) return platform::kRegistryBadKey;
  // Both views of a hive are one tree here.
  platform::RegistryKey parent = 0;
  // The parent is opened rather than the subkey itself, because the delete call takes an open key
  // and the name of the tree below it.
  const int32_t opened = platform::RegistryOpenKey(
      localMachine ? platform::RegistryRoot::kLocalMachine : platform::RegistryRoot::kCurrentUser, path, false, &parent);
  // On failure there is no open key to close, and the caller gets the reason the open failed.
  if (opened != platform::kRegistrySuccess) return opened;
  // The status is kept in a variable so that the key can be closed first, whether or not the
  // delete worked.
  const int32_t deleted = platform::RegistryDeleteTree(parent, name);
  platform::RegistryCloseKey(parent);
  return deleted;
}

namespace {

// The core extension registers no command: its entry only lets the host
// load it on demand.
int32_t RegisterCoreDemandLoad() {
  // The core extension is entered under its own demand-load name, not under kCommandGroup, so its
  // entry and that of the command-bearing extension are cleared and written separately.
  const std::u16string name = ThisExtension().DemandLoadName;
  const std::u16string productKey = kvrxProductKey();
  // Old entries are cleared only when the product key contains "kovex-" in some mix of upper and
  // lower case. The text searched for must itself stay in lower case, since it is compared with a
  // lowered copy; the deletes below use the key in its original spelling.
  if (platform::AsciiLower(productKey).find(u"kovex-") != std::u16string::npos) {
    // Clears the entry for the machine and then for the current user. The results are ignored, so
    // a missing entry or a refused delete does not stop the registration. This has to come before
    // the new entry is written, or it could remove that entry again.
    DeleteRegTree(true, true, productKey + u"\\Applications", name);
    DeleteRegTree(false, true, productKey + u"\\Applications", name);
  }
  // Collects the description of the application first; the write calls further down need the
  // fields filled in. Settings may be null at this point, so each use of it here is guarded.
  KvRxAppInfo info;
  info.setAppName(name);
  info.setModuleName(Settings ? Settings->ModulePath : u"");
  info.setAppDesc(GetProductTitle(0));
  info.setManaged(true);
  // The reasons are bit flags. Loading on request and at startup is always asked for, and the two
  // settings can only add to that. With DemandLoadOnProxy set and DemandLoadOnCommand clear, the
  // value is request, startup and proxy detection.
  uint32_t reasons = kKvLoadOnLoadRequest | kKvLoadOnStartup;
  if (Settings && Settings->DemandLoadOnProxy) reasons |= kKvLoadOnProxyDetection;
  if (Settings && Settings->DemandLoadOnCommand) reasons |= kKvLoadOnCommandInvocation;
  info.setLoadReason(reasons);
  // Must follow the setters, as a reason or path set afterwards would not be part of this write.
  info.writeToRegistry();
  info.writeGroupNameToRegistry(kCommandPrefix);
  // Reports 1 whatever the registry calls above returned, so the value does not show whether the
  // entry was written.
  return 1;
}

}  // namespace

// Registers the extension with the host and returns 1 on both paths. The steps run in a fixed
// order: clear the old entry, describe the application, write it, then add the commands one by
// one.
int32_t RegisterCommands() {
  // The core extension leaves here, before the table is looked at, so none of the rows is
  // registered on its behalf.
  if (ThisExtension().Core) return RegisterCoreDemandLoad();
  const std::u16string productKey = kvrxProductKey();
  // The same test on the product key as for the core entry: without "kovex-" in it, no registry
  // tree is deleted and registration simply carries on.
  if (platform::AsciiLower(productKey).find(u"kovex-") != std::u16string::npos) {
    DeleteRegTree(true, true, productKey + u"\\Applications", kCommandGroup);
    DeleteRegTree(false, true, productKey + u"\\Applications", kCommandGroup);
  }
  KvRxAppInfo info;
  // The application name here is the same kCommandGroup that was just deleted under Applications
  // and that addCommand receives below. The three uses have to agree, or a later run would clear a
  // different entry from the one written.
  info.setAppName(kCommandGroup);
  info.setModuleName(Settings ? Settings->ModulePath : u"");
  info.setAppDesc(GetProductTitle(0));
  info.setManaged(true);
  // Built like the core entry's reasons, so a change to the load rules has to be made in both
  // places to keep the two extensions alike.
  uint32_t reasons = kKvLoadOnLoadRequest | kKvLoadOnStartup;
  if (Settings && Settings->DemandLoadOnProxy) reasons |= kKvLoadOnProxyDetection;
  if (Settings && Settings->DemandLoadOnCommand) reasons |= kKvLoadOnCommandInvocation;
  info.setLoadReason(reasons);
  // The application entry and its group name are written before the loop because the same `info`
  // object then adds the command names one at a time.
  info.writeToRegistry();
  info.writeGroupNameToRegistry(kCommandPrefix);
  // Stops at the row whose name is empty, not at a count. That last row must therefore stay last:
  // a real row placed after it would not be registered, and without it the loop would run past the
  // array.
  for (const CommandTableRow* row = kCommandTable; row->LocalName[0]; ++row) {
    // Each command gets two names: the local one as it stands in the table, and a global one with
    // kCommandPrefix in front. The row "DriveFollow" is registered globally as the prefix followed
    // by DriveFollow.
    const std::u16string global = kCommandPrefix + std::u16string(row->LocalName);
    // The pair is written for each row, including the repeated "Pathora" and "DriveAutoBearing".
    // Those repeats carry the same flag and handler as their first rows, so it makes no difference
    // which one the host keeps. A row's Transparent value only adds the transparent flag:
    // ViewZoomIn has it and PathEdit does not, while both use the pick set and redraw flags.
    info.writeCommandNameToRegistry(global, row->LocalName);
    // A name registered twice keeps its first row: the host's answer is not
    // examined.
    kvedRegCmds()->addCommand(kCommandGroup, global, row->LocalName,
                              row->Transparent ? kKvCmdTransparent | kKvCmdUsePickSet | kKvCmdRedraw
                                               : kKvCmdUsePickSet | kKvCmdRedraw,
                              row->Handler, nullptr, -1, nullptr, nullptr);
  }
  // Reached even when the host turned down some of the commands, so 1 means that the table was
  // worked through, not that each name was accepted.
  return 1;
}

// Passes the help request on to the host and returns the host's own result unchanged.
int32_t _impHtmlHelp(const char16_t* fileName, int32_t command) {
  // Without a file name the host is not called and the result is 0.
  if (!fileName) return 0;
  return kvedHtmlHelp(fileName, u"", command);
}
