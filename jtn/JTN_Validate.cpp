// The design check's context, value checks and arm labels (see
// JTN_Validate.h).
#include "jtn/JTN_Validate.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "DrawingSettings.h"
#include "JunctionAccessors.h"
#include "JunctionStandards.h"
#include "Slots.h"
#include "Units.h"
#include "clay/CLAY_Text.h"
#include "clay/CLAY_Utilities.h"
#include "clay/CLAY_sChar.h"
#include "db/DB_WarningSymbols.h"
#include "dwg/DWG_Drawing.h"
#include "jtn/JTN_ArmOrder.h"
#include "jtn/JTN_CalcHelpers.h"
#include "jtn/JTN_CallRecord.h"
#include "jtn/JTN_FastestPaths.h"
#include "jtn/JTN_Standards.h"
#include "jtn/JTN_Utility.h"
#include "lib_geom.h"

namespace {

constexpr const char* kSource = "JTN_Validate.cpp";

constexpr int32_t kMessageEntry = 11048;
constexpr int32_t kMessageExit = 10983;
constexpr int32_t kMessageLane = 10984;  // "Lane %1"

constexpr int16_t kGripColour = 17;
constexpr int32_t kValueLabelChars = 40;  // of a units label after a value

// Copies the text into a buffer of `capacity` characters, cut to fit; an
// empty buffer for null.
void CopyCut(char16_t* buffer, int32_t capacity, const char16_t* text) {
  if (!buffer || capacity < 1) return;
  int32_t n = 0;
  if (text)
    while (n < capacity - 1 && text[n]) ++n;
  std::memcpy(buffer, text ? text : u"", sizeof(char16_t) * n);
  buffer[n] = u'\0';
}

// The text of a message with one number, cut to the capacity.
void MessageText(int32_t id, int32_t number, char16_t* buffer, int32_t capacity) {
  if (!buffer || capacity < 1) return;
  buffer[0] = u'\0';
  const std::u16string digits = DecimalText(number);
  char16_t text[256] = {};
  if (GetQZCoreString(id, text, static_cast<int32_t>(sizeof text), number > 0 ? digits.c_str() : nullptr, nullptr,
                      nullptr, nullptr) < 0)
    text[0] = u'\0';
  text[255] = u'\0';
  CopyCut(buffer, capacity, text);
}

const ScalingUnitDetails* ReportingUnit(const ::Junction* junction) {
  const DrawingSettings* settings = junction ? junction->HostData.DrawingSettings : nullptr;
  return settings ? settings->ReportingUnits : nullptr;
}

// The display divisor: the given factor, else the reporting unit's.
double DisplayDivisor(const DesignCheckContext* context, const double* displayFactor) {
  if (displayFactor && *displayFactor != 0.0) return *displayFactor;
  const ScalingUnitDetails* unit = ReportingUnit(context->Junction);
  return unit && unit->Factor > 0.0 ? unit->Factor : 1.0;
}

bool IsNamedFactor(const double* factor) {
  return factor == &kCheckFactorThousandths || factor == &kCheckFactorMillionths || factor == &kCheckFactorAngle;
}

// Half a millimetre in drawing units for lengths; half of one stored unit
// for values a named factor has converted (a ratio's 0.0005, a speed's
// 0.5 micrometre per second, an angle's 0.0005 degree).
double Allowance(const double* factor, double scale) {
  return IsNamedFactor(factor) ? 0.5 * *factor : 0.5 * 1000.0 * scale;
}

void StoreText(WarningSymbol* symbol, sChar* WarningSymbol::*member, const std::u16string& text) {
  CopyTosChar(kSource, __LINE__, &(symbol->*member), text.c_str());
}

std::u16string ValueText(double value, const char16_t* label) {
  char16_t text[kFormatStringChars] = {};
  FormatDoubleUnits(value, label, 0, 2, true, text);
  text[kFormatStringChars - 1] = u'\0';
  return text;
}

// A real-value comparison: minimum (type 30) or maximum (type 33).
int32_t CheckValueLimit(DesignCheckContext* context, int16_t testId, int16_t customId1, int16_t customId2,
                        double value, const DesignStandardsValue* limits, const double* factor,
                        const double* displayFactor, bool minimum) {
  if (!context) return 0;
  if (!context->Junction) return -1;
  if (!limits) limits = context->DefaultValue;
  if (!limits) return 0;
  const double s = CorvaldCadEntity::LengthScale(context->Junction);
  double stored = 0.0;
  if (GetDesignStandardsValueDouble(context, limits, minimum ? kValueMinimumSet : kValueMaximumSet, &stored,
                                    nullptr) != 1)
    return 0;
  const double g = factor ? stored * *factor : stored * s;
  const double allowance = Allowance(factor, s);
  const bool violated = minimum ? value < g - allowance : value > g + allowance;
  if (!violated) return 0;
  context->TestID = testId;
  context->CustomID1 = customId1;
  context->CustomID2 = customId2;
  const double unit = factor && *factor != 0.0 ? *factor : s;
  const double divisor = DisplayDivisor(context, displayFactor);
  const double shownValue = value / unit / divisor;
  const double shownLimit = g / unit / divisor;
  WarningSymbol* before = context->LastSymbol;
  context->LastSymbol = nullptr;
  AddRangeWarning(context, shownLimit, shownValue,
                  minimum ? kWarningTypeBelowMinimum : kWarningTypeAboveMaximum);
  if (!context->LastSymbol) {
    context->LastSymbol = before;
    return 0;
  }
  const double difference = shownValue - shownLimit;
  SetWarningValueTexts(context, &difference, &shownValue, &shownLimit);
  context->LastSymbol->MinMax = difference > 0.0 ? 1 : -1;
  context->LastSymbol->GripGlyph = -1;
  context->LastSymbol->GripColour = kGripColour;
  return 1;
}

int32_t CheckCountLimit(DesignCheckContext* context, int16_t testId, int16_t customId1, int16_t customId2,
                        int32_t count, const DesignStandardsValue* limits, bool minimum) {
  if (!context) return 0;
  if (!context->Junction) return -1;
  if (!limits) limits = context->DefaultValue;
  if (!limits) return 0;
  int32_t limit = 0;
  if (GetDesignStandardsValueInt(context, limits, minimum ? kValueMinimumSet : kValueMaximumSet, &limit, nullptr) != 1)
    return 0;
  if (minimum ? count >= limit : count <= limit) return 0;
  context->TestID = testId;
  context->CustomID1 = customId1;
  context->CustomID2 = customId2;
  WarningSymbol* before = context->LastSymbol;
  context->LastSymbol = nullptr;
  AddCountRangeWarning(context, limit, count, minimum ? kWarningTypeBelowMinimum : kWarningTypeAboveMaximum);
  WarningSymbol* symbol = context->LastSymbol;
  if (!symbol) {
    context->LastSymbol = before;
    return 0;
  }
  const int64_t difference = static_cast<int64_t>(count) - limit;
  StoreText(symbol, &WarningSymbol::DisplayText, (minimum ? u"" : u"+") + DecimalText(difference));
  StoreText(symbol, &WarningSymbol::ActualValueText, DecimalText(count));
  StoreText(symbol, &WarningSymbol::StandardValueText, DecimalText(limit));
  symbol->MinMax = difference <= 0 ? -1 : 1;
  symbol->GripGlyph = -1;
  symbol->GripColour = kGripColour;
  return 1;
}

}  // namespace

// ---------------------------------------------------------------------------
// Context

void InitDesignCheckContext(DesignCheckContext* context, JunctionStandard* standard, ScalingUnitDetails* editingUnits,
                            ::Junction* junction, LinkedList* warningList) {
  if (!context) return;
  if (standard) context->Standard = standard;
  if (editingUnits) context->EditingUnits = editingUnits;
  if (junction) context->Junction = junction;
  if (warningList) context->WarningList = warningList;
}

void SetCheckItem(DesignCheckContext* context, const char16_t* name, int32_t subNameMessage, int32_t lane) {
  if (!context) return;
  CopyCut(context->ItemName, kCheckItemNameChars, name);
  context->ItemSubName[0] = u'\0';
  context->ItemLaneText[0] = u'\0';
  if (subNameMessage > 0) MessageText(subNameMessage, 0, context->ItemSubName, kCheckItemSubNameChars);
  if (lane > 0) MessageText(kMessageLane, lane, context->ItemLaneText, kCheckItemLaneChars);
}

void SetCheckItemTexts(DesignCheckContext* context, const char16_t* name, const char16_t* subName) {
  if (!context) return;
  CopyCut(context->ItemName, kCheckItemNameChars, name);
  CopyCut(context->ItemSubName, kCheckItemSubNameChars, subName);
  context->ItemLaneText[0] = u'\0';
}

void SetCheckLocation(DesignCheckContext* context, const sPoint* location, const sPoint* associate) {
  if (!context) return;
  context->Location = location;
  context->Associate = associate;
}

void SetCheckValueUnit(DesignCheckContext* context, const ScalingUnitDetails* unit) {
  if (context) context->ValueUnit = unit;
}

void SetCheckEditingUnits(DesignCheckContext* context, ScalingUnitDetails* unit) {
  if (context) context->EditingUnits = unit;
}

void SetCheckUnitsLabel(DesignCheckContext* context, const char16_t* label) {
  if (context) CopyCut(context->UnitsLabel, kCheckUnitsLabelChars, label);
}

char16_t* GetCheckUnitsLabel(const DesignCheckContext* context, char16_t* text, int32_t capacity) {
  if (!text || capacity < 1) return text;
  text[0] = u'\0';
  if (!context) return text;
  if (context->UnitsLabel[0]) {
    CopyCut(text, capacity, context->UnitsLabel);
    return text;
  }
  const ScalingUnitDetails* unit = context->ValueUnit ? context->ValueUnit : ReportingUnit(context->Junction);
  if (unit && GetUnitAbbreviation(unit, text, capacity) < 0) text[0] = u'\0';
  text[capacity - 1] = u'\0';
  return text;
}

// ---------------------------------------------------------------------------
// Value checks

int32_t CheckValueBelowMinimum(DesignCheckContext* context, int16_t testId, int16_t customId1, int16_t customId2,
                               double value, const DesignStandardsValue* limits, const double* factor,
                               const double* displayFactor) {
  return CheckValueLimit(context, testId, customId1, customId2, value, limits, factor, displayFactor, true);
}

int32_t CheckValueAboveMaximum(DesignCheckContext* context, int16_t testId, int16_t customId1, int16_t customId2,
                               double value, const DesignStandardsValue* limits, const double* factor,
                               const double* displayFactor) {
  return CheckValueLimit(context, testId, customId1, customId2, value, limits, factor, displayFactor, false);
}

int32_t CheckValueRange(DesignCheckContext* context, int16_t testId, int16_t customId1, int16_t customId2,
                        double value, const DesignStandardsValue* limits, const double* factor,
                        const double* displayFactor) {
  const int32_t below =
      CheckValueBelowMinimum(context, testId, customId1, customId2, value, limits, factor, displayFactor);
  if (below != 0) return below;
  return CheckValueAboveMaximum(context, testId, customId1, customId2, value, limits, factor, displayFactor);
}

int32_t CheckCountBelowMinimum(DesignCheckContext* context, int16_t testId, int16_t customId1, int16_t customId2,
                               int32_t count, const DesignStandardsValue* limits) {
  return CheckCountLimit(context, testId, customId1, customId2, count, limits, true);
}

int32_t CheckCountAboveMaximum(DesignCheckContext* context, int16_t testId, int16_t customId1, int16_t customId2,
                               int32_t count, const DesignStandardsValue* limits) {
  return CheckCountLimit(context, testId, customId1, customId2, count, limits, false);
}

int32_t CheckCountRange(DesignCheckContext* context, int16_t testId, int16_t customId1, int16_t customId2,
                        int32_t count, const DesignStandardsValue* limits) {
  const int32_t below = CheckCountBelowMinimum(context, testId, customId1, customId2, count, limits);
  if (below != 0) return below;
  return CheckCountAboveMaximum(context, testId, customId1, customId2, count, limits);
}

namespace {

int32_t AddWarning(DesignCheckContext* context, const double* standardDouble, const double* actualDouble,
                   const int32_t* standardInt, const int32_t* actualInt, int16_t type) {
  if (!context || !context->WarningList || !context->Location) return -1;
  WarningSymbol* symbol = nullptr;
  const WarningSymbolData data{type,
                               context->TestID,
                               context->CustomID1,
                               context->CustomID2,
                               context->ItemName,
                               context->ItemSubName,
                               context->ItemLaneText,
                               actualDouble,
                               actualInt,
                               standardDouble,
                               standardInt,
                               context->Location,
                               context->Associate,
                               context->Junction ? &context->Junction->HostData : nullptr,
                               context->EditingUnits,
                               &symbol};
  const int32_t status = AddWarningSymbolData(context->WarningList, &data);
  if (status == 1 && symbol) context->LastSymbol = symbol;
  return status;
}

}  // namespace

int32_t AddRangeWarning(DesignCheckContext* context, double standard, double actual, int16_t type) {
  return AddWarning(context, &standard, &actual, nullptr, nullptr, type);
}

int32_t AddCountRangeWarning(DesignCheckContext* context, int32_t standard, int32_t actual, int16_t type) {
  return AddWarning(context, nullptr, nullptr, &standard, &actual, type);
}

void SetWarningValueTexts(DesignCheckContext* context, const double* display, const double* actual,
                          const double* standard) {
  if (!context || !context->LastSymbol) return;
  char16_t label[kValueLabelChars + 1] = {};
  GetCheckUnitsLabel(context, label, kValueLabelChars + 1);
  WarningSymbol* symbol = context->LastSymbol;
  if (display) StoreText(symbol, &WarningSymbol::DisplayText, ValueText(*display, label));
  if (actual) StoreText(symbol, &WarningSymbol::ActualValueText, ValueText(*actual, label));
  if (standard) StoreText(symbol, &WarningSymbol::StandardValueText, ValueText(*standard, label));
}

void SetWarningCountTexts(DesignCheckContext* context, const int32_t* display, const int32_t* actual,
                          const int32_t* standard) {
  if (!context || !context->LastSymbol) return;
  WarningSymbol* symbol = context->LastSymbol;
  if (display) StoreText(symbol, &WarningSymbol::DisplayText, DecimalText(*display));
  if (actual) StoreText(symbol, &WarningSymbol::ActualValueText, DecimalText(*actual));
  if (standard) StoreText(symbol, &WarningSymbol::StandardValueText, DecimalText(*standard));
}

// ---------------------------------------------------------------------------
// Labels and roundel measures

void FormatArmWarningLabel(const JunctionArm* arm, int32_t side, int32_t lane, char16_t* name, int32_t nameCapacity,
                           char16_t* sideText, int32_t sideCapacity, char16_t* laneText, int32_t laneCapacity) {
  if (!arm || !name || nameCapacity < 1) return;
  char16_t full[kArmNameCapacity + 1] = {};
  if (GetJunctionArmName(const_cast<JunctionArm*>(arm), full, kArmNameCapacity + 1) < 0) full[0] = u'\0';
  full[kArmNameCapacity] = u'\0';
  CopyCut(name, nameCapacity, full);
  if (sideText && sideCapacity > 0) {
    sideText[0] = u'\0';
    if (side >= 0) MessageText(side == 0 ? kMessageEntry : kMessageExit, 0, sideText, sideCapacity);
  }
  if (laneText && laneCapacity > 0) {
    laneText[0] = u'\0';
    if (lane > 0) MessageText(kMessageLane, lane, laneText, laneCapacity);
  }
}

double CalculateCirculatoryWidth(const ::Junction* junction) {
  const JunctionRoundabout* r = AsRoundabout(junction);
  if (!r) return 0.0;
  const int32_t n = std::clamp(r->CirculatoryLanes, 1, kOutsideRadiusLanes);
  double width = 0.0;
  for (int32_t i = 0; i < n; ++i) width += r->CirculatoryLaneWidths[i];
  return width;
}

double CalculateInscribedRadius(const ::Junction* junction) {
  const JunctionRoundabout* r = AsRoundabout(junction);
  if (!r) return 0.0;
  return r->CentreIslandDiameter * 0.5 + r->ApronWidth + r->InsideLaneOffset + CalculateCirculatoryWidth(junction) +
         junction->CurbOffset;
}

int32_t CreateJunctionExceptionList(CorvaldCadEntity*) {
  RecordJunctionCall("CreateJunctionExceptionList");
  return 1;
}

// ---------------------------------------------------------------------------
// Fastest paths

namespace {

constexpr double kDegree = 0.017453292519943295;

// Junction Flags: the design vehicles are checked.
constexpr int32_t kJunctionDesignVehiclesOn = 0x20000;
// JunctionDesignVehicle Flags.
constexpr int32_t kDesignVehicleEnabled = 0x1;
constexpr int32_t kDesignVehicleMandatory = 0x2;

constexpr int16_t kTestRoadWidth = 100;
constexpr int16_t kTestLaneWidth = 101;
constexpr int16_t kTestInscribedDiameter = 102;
constexpr int16_t kTestLaneRadius = 103;
constexpr int16_t kTestMandatoryVehicle = 104;

// The kinds a movement through the given angle has.
void RequestedKinds(double sweep, bool* kinds) {
  if (sweep > 225.0 * kDegree) {
    kinds[kPathArcEntry] = kinds[kPathArcExit] = kinds[kPathArcTurn270] = true;
  } else if (sweep > 135.0 * kDegree) {
    kinds[kPathArcEntry] = kinds[kPathArcCirculating] = kinds[kPathArcExit] = true;
  } else if (sweep > 45.0 * kDegree) {
    kinds[kPathArcEntry] = kinds[kPathArcExit] = kinds[kPathArcTurn90] = true;
  }
}

// The vertex where the path crosses the side's split line, walking forward.
const sPLineVertex* SplitNode(const sPLine* path, const JunctionArmIntersectPoints* points) {
  sPoint line[2] = {};
  if (!GetFastestPathSplitLine(points, line)) return nullptr;
  return FindSegmentCrossingLine(path, &line[0], &line[1], nullptr, true, true);
}

}  // namespace

bool GetFastestPathSplitLine(const JunctionArmIntersectPoints* points, sPoint* line) {
  if (!points || !line) return false;
  const sPoint& a = points->PointA;
  const sPoint& b = points->PointB;
  const double dx = (b.x - a.x) * 0.5, dy = (b.y - a.y) * 0.5, dz = (b.z - a.z) * 0.5;
  line[0] = sPoint{a.x - dx, a.y - dy, a.z - dz};
  line[1] = sPoint{b.x + dx, b.y + dy, b.z + dz};
  return true;
}

bool CalculateFastestPathArc(::Junction* junction, JunctionArm* arm, const JunctionArmFastestLineMinRadius* record,
                             int32_t exitArm, double radiusCalculationLength, JunctionArmPathRadius* work) {
  if (!work) return false;
  // A failure leaves no slot claiming an arc.
  auto fail = [work] {
    for (int32_t k = 0; k < kArmPathRecords; ++k) work[k].Active = 0;
    return false;
  };
  if (!junction || !arm || !record || exitArm < 0 || exitArm >= kJunctionMaxArms) return fail();
  const JunctionArm* exit = junction->ArmTable[exitArm].Arm;
  if (!exit) return fail();
  double sweep = 0.0;
  CompareArmAngle(junction, arm, exit, &sweep);
  bool kinds[kArmPathRecords] = {};
  RequestedKinds(sweep, kinds);
  const sPLine* path = &record->Path;
  const bool any = std::find(std::begin(kinds), std::end(kinds), true) != std::end(kinds);
  const sPLineVertex* entryNode = nullptr;
  const sPLineVertex* exitNode = nullptr;
  if (any && sPLine::IsALine(path)) {
    entryNode = SplitNode(path, &arm->Entry.IntersectPoints);
    exitNode = SplitNode(path, &exit->Exit.IntersectPoints);
  }
  work[0].Active = 0;
  bool found = false;
  for (int32_t k = 1; k < kArmPathRecords; ++k) {
    if (!work[k].Active) continue;
    work[k].Active = 0;
    if (!kinds[k] || !sPLine::IsALine(path)) continue;
    // The stretch of the kind; a split the path does not reach leaves the
    // kinds that need it unmeasured rather than measured over the whole path.
    const sPLineVertex* from = nullptr;
    const sPLineVertex* to = nullptr;
    bool stretch = true;
    switch (k) {
      case kPathArcEntry:
        to = entryNode;
        stretch = entryNode != nullptr;
        break;
      case kPathArcCirculating:
      case kPathArcTurn270:
        from = entryNode;
        to = exitNode;
        stretch = entryNode && exitNode;
        break;
      case kPathArcExit:
        from = exitNode;
        stretch = exitNode != nullptr;
        break;
      default:
        break;
    }
    if (!stretch) continue;
    double radius = 0.0;
    sPoint point{}, centre{};
    if (FindTightestArcOnPolyline(path, &radius, &point, &centre, radiusCalculationLength, from, to, 0.0, nullptr) !=
        1)
      continue;
    work[k].Active = 1;
    work[k].Radius = radius;
    work[k].Point = point;
    work[k].Centre = centre;
    found = true;
  }
  if (!found) return false;
  for (int32_t k = 0; k < kArmPathRecords; ++k) {
    JunctionArmPathRadius& slot = work[k];
    if (!slot.Active) continue;
    if (slot.CalcCentre) {
      double bearing = 0.0;
      CalcBearing(&slot.Point, &slot.Centre, &bearing);
      VectorEnd(&slot.Point, radiusCalculationLength, bearing, &slot.DisplayCentre);
    }
    slot.Speed = FastestPathSpeedFromRadius(junction, slot.Radius);
  }
  return true;
}

namespace {

struct MovementLimits {
  int32_t Kind;
  const DesignStandardsValue DesignStandard_JunctionVehiclePaths::*Radius;
  const DesignStandardsValue DesignStandard_JunctionVehiclePaths::*Speed;
  int16_t RadiusTest;
  int16_t SpeedTest;
};

constexpr MovementLimits kMovements[] = {
    {kPathArcEntry, &DesignStandard_JunctionVehiclePaths::EntryTurnRadius,
     &DesignStandard_JunctionVehiclePaths::EntryTurnSpeed, 110, 130},
    {kPathArcExit, &DesignStandard_JunctionVehiclePaths::ExitTurnRadius,
     &DesignStandard_JunctionVehiclePaths::ExitTurnSpeed, 111, 131},
    {kPathArcTurn90, &DesignStandard_JunctionVehiclePaths::Turn90Radius,
     &DesignStandard_JunctionVehiclePaths::Turn90Speed, 112, 132},
    {kPathArcCirculating, &DesignStandard_JunctionVehiclePaths::Turn180Radius,
     &DesignStandard_JunctionVehiclePaths::Turn180Speed, 113, 133},
    {kPathArcTurn270, &DesignStandard_JunctionVehiclePaths::Turn270Radius,
     &DesignStandard_JunctionVehiclePaths::Turn270Speed, 114, 134},
    {kPathArcGoverning, &DesignStandard_JunctionVehiclePaths::FastestLineRadius,
     &DesignStandard_JunctionVehiclePaths::FastestLineSpeed, 115, 135},
};

bool HasLimit(const DesignStandardsValue& value) {
  return (value.ValueBits & (kValueMinimumSet | kValueMaximumSet)) != 0;
}

// Factor of a unit record (internal units per unit), else the fallback.
double UnitFactor(const ScalingUnitDetails* unit, double fallback) {
  return unit && unit->Factor > 0.0 ? unit->Factor : fallback;
}

// The findings of one arm share its name and side text, made at the first.
struct ArmFinding {
  ::Junction* Junction;
  const JunctionArm* Arm;
  bool Named = false;
  char16_t Name[kCheckItemNameChars] = {};
  char16_t Side[kCheckItemSubNameChars] = {};

  void Add(int16_t type, int16_t test, double actual, double standard, const sPoint* at,
           const ScalingUnitDetails* unit) {
    if (!Named) {
      FormatArmWarningLabel(Arm, kWarningLabelEntry, 0, Name, kCheckItemNameChars, Side, kCheckItemSubNameChars,
                            nullptr, 0);
      Named = true;
    }
    WarningSymbol* symbol = nullptr;
    const WarningSymbolData data{type,     test,      static_cast<int16_t>(Arm->ArmIndex),
                                 0,        Name,      Side,
                                 nullptr,  &actual,   nullptr,
                                 &standard, nullptr,  at,
                                 nullptr,  &Junction->HostData, unit,
                                 &symbol};
    if (AddWarningSymbolData(&Junction->Warnings, &data) == 1 && symbol)
      symbol->MinMax = type == kWarningTypeBelowMinimum ? -1 : 1;
  }
};

}  // namespace

bool CheckFastestPaths(::Junction* junction, const JunctionStandard* standard) {
  if (!junction || !standard) return false;
  const double s = CorvaldCadEntity::LengthScale(junction);
  const double L = junction->FastestLine.RadiusCalculationLength > 0.0 ? junction->FastestLine.RadiusCalculationLength
                                                                       : 25.0 * 1000.0 * 1000.0 * s;
  JunctionArmPathRadius results[kJunctionMaxArms][kPathArcSlots] = {};
  const int32_t arms = std::min(GetArmCount(junction), kJunctionMaxArms);
  for (int32_t i = 0; i < arms; ++i) {
    JunctionArm* arm = junction->ArmTable[i].Arm;
    if (!arm) continue;
    JunctionArmPathRadius* row = results[i];
    for (const JunctionArmFastestLineMinRadius& record : arm->FastestLines) {
      if (!sPLine::IsALine(&record.Path)) continue;
      JunctionArmPathRadius work[kPathArcSlots] = {};
      for (JunctionArmPathRadius& slot : work) slot.Active = 1;
      if (!CalculateFastestPathArc(junction, arm, &record, record.ExitArm, L, work)) continue;
      // Entry, circulating and exit radii come from the arm's first through
      // movement; the last 90 and 270 degree movements win.
      if (work[kPathArcCirculating].Active && !row[kPathArcCirculating].Active)
        for (int32_t k = kPathArcEntry; k <= kPathArcExit; ++k) row[k] = work[k];
      if (work[kPathArcTurn90].Active) row[kPathArcTurn90] = work[kPathArcTurn90];
      if (work[kPathArcTurn270].Active) row[kPathArcTurn270] = work[kPathArcTurn270];
    }
    const DesignStandard_JunctionVehiclePaths& limits = standard->VehiclePaths;
    if (HasLimit(limits.FastestLineRadius) || HasLimit(limits.FastestLineSpeed)) {
      const JunctionArmFastestLineMinRadius* best = GetArmFastestPathRecord(junction, arm);
      if (best && sPLine::IsALine(&best->Path)) {
        JunctionArmPathRadius& governing = row[kPathArcGoverning];
        governing.Active = 1;
        governing.Radius = best->MinRadius;
        governing.Point = best->MinRadiusPoint;
        governing.Centre = best->MinRadiusCentre;
        governing.Speed = FastestPathSpeedFromRadius(junction, best->MinRadius);
      }
    }
  }

  // Radii compare in drawing units, speeds in micrometres per second; both
  // are shown in the drawing's reporting units.
  const DrawingSettings* settings = junction->HostData.DrawingSettings;
  const ScalingUnitDetails* lengthUnit = settings ? settings->ReportingUnits : nullptr;
  const ScalingUnitDetails* speedUnit = settings ? settings->ReportingSpeedUnits : nullptr;
  const double lengthFactor = UnitFactor(lengthUnit, 1000000.0);
  const double speedFactor = JunctionSpeedUnitFactor(junction);
  const void* valueContext = standard;
  for (int32_t i = 0; i < arms; ++i) {
    const JunctionArm* arm = junction->ArmTable[i].Arm;
    if (!arm) continue;
    ArmFinding finding{junction, arm};
    for (const MovementLimits& movement : kMovements) {
      const JunctionArmPathRadius& slot = results[i][movement.Kind];
      if (!slot.Active) continue;
      const DesignStandardsValue& radiusLimits = standard->VehiclePaths.*movement.Radius;
      const DesignStandardsValue& speedLimits = standard->VehiclePaths.*movement.Speed;
      const double radius = slot.Radius;
      const double speed = slot.Speed * speedFactor;
      const double shownRadius = radius / s / lengthFactor;
      double limit = 0.0;
      if (GetDesignStandardsValueDouble(valueContext, &radiusLimits, kValueMinimumSet, &limit, nullptr) == 1 &&
          radius < limit * s)
        finding.Add(kWarningTypeBelowMinimum, movement.RadiusTest, shownRadius, limit / lengthFactor, &slot.Point,
                    lengthUnit);
      if (GetDesignStandardsValueDouble(valueContext, &speedLimits, kValueMinimumSet, &limit, nullptr) == 1 &&
          speed < limit)
        finding.Add(kWarningTypeBelowMinimum, movement.SpeedTest, slot.Speed, limit / speedFactor, &slot.Point,
                    speedUnit);
      if (GetDesignStandardsValueDouble(valueContext, &radiusLimits, kValueMaximumSet, &limit, nullptr) == 1 &&
          radius > limit * s)
        finding.Add(kWarningTypeAboveMaximum, movement.RadiusTest, shownRadius, limit / lengthFactor, &slot.Point,
                    lengthUnit);
      if (GetDesignStandardsValueDouble(valueContext, &speedLimits, kValueMaximumSet, &limit, nullptr) == 1 &&
          speed > limit)
        finding.Add(kWarningTypeAboveMaximum, movement.SpeedTest, slot.Speed, limit / speedFactor, &slot.Point,
                    speedUnit);
    }
  }
  return true;
}

// ---------------------------------------------------------------------------
// Design vehicles

namespace {

const JunctionDesignVehicle* FirstVehicle(const ::Junction* junction) {
  return static_cast<const JunctionDesignVehicle*>(junction->DesignVehicles.Head);
}
const JunctionDesignVehicle* NextVehicle(const JunctionDesignVehicle* vehicle) {
  return static_cast<const JunctionDesignVehicle*>(vehicle->Header.Next);
}

void AddVehicleWarning(::Junction* junction, const JunctionDesignVehicle* vehicle, int16_t test, int16_t lane,
                       const double* actual, const double* standard) {
  const WarningSymbolData data{actual ? kWarningTypeBelowMinimum : kWarningTypeFinding,
                               test,
                               0,
                               lane,
                               sCharPtr(vehicle->Name),
                               nullptr,
                               nullptr,
                               actual,
                               nullptr,
                               standard,
                               nullptr,
                               &junction->Location,
                               nullptr,
                               &junction->HostData,
                               nullptr,
                               nullptr};
  AddWarningSymbolData(&junction->Warnings, &data);
}

// The inner swept radius for an outer one, or the outer for an inner one.
bool InnerFromOuter(const JunctionDesignVehicle* vehicle, double outer, double* inner) {
  return CalcDesignVehicleSweptRadius(vehicle, &outer, inner, 1) == 1;
}
bool OuterFromInner(const JunctionDesignVehicle* vehicle, double inner, double* outer) {
  return CalcDesignVehicleSweptRadius(vehicle, outer, &inner, 0) == 1;
}

}  // namespace

bool CheckDesignVehicles(::Junction* junction) {
  if (!junction) return false;
  const bool on = (junction->Flags & kJunctionDesignVehiclesOn) != 0;
  int32_t enabled = 0;
  for (const JunctionDesignVehicle* v = FirstVehicle(junction); v; v = NextVehicle(v)) {
    const bool counted = on && (v->Flags & kDesignVehicleEnabled);
    if (counted) ++enabled;
    if ((v->Flags & kDesignVehicleMandatory) && !counted)
      AddVehicleWarning(junction, v, kTestMandatoryVehicle, 0, nullptr, nullptr);
  }
  const JunctionRoundabout* roundabout = AsRoundabout(junction);
  if (!on || enabled == 0 || !roundabout) return false;
  const DrawingSettings* settings = junction->HostData.DrawingSettings;
  const ScalingUnitDetails* unit = settings && settings->ReportingUnits ? settings->ReportingUnits
                                                                        : junction->HostData.DrawingUnits;
  const double c = 1.0 / CorvaldCadEntity::LengthScale(junction) / UnitFactor(unit, 1.0);
  const double Ro = CalculateInscribedRadius(junction);
  const double Ri = roundabout->CentreIslandDiameter / 2.0;
  const double C = junction->VehiclePaths.VehiclePathClearance;
  const double a = Ro - C;
  const double b = C + Ri;
  for (const JunctionDesignVehicle* v = FirstVehicle(junction); v; v = NextVehicle(v)) {
    if (!(v->Flags & kDesignVehicleEnabled)) continue;
    double inner = 0.0, outer = 0.0;
    if (InnerFromOuter(v, a, &inner)) {
      if (inner < b) {
        const double actual = (Ro - Ri) * c, standard = (2.0 * C + (a - inner)) * c;
        AddVehicleWarning(junction, v, kTestRoadWidth, 0, &actual, &standard);
      }
    } else if (OuterFromInner(v, b, &outer) && outer > a) {
      const double actual = Ro * c, standard = (outer + C) * c;
      AddVehicleWarning(junction, v, kTestInscribedDiameter, 0, &actual, &standard);
    }
  }
  const int32_t lanes = std::min(roundabout->CirculatoryLanes, kCirculatoryLaneWidths);
  if (lanes <= 1) return false;
  const double S = junction->VehiclePaths.SeparatorLineOffset;
  double h = Ri + roundabout->ApronWidth + roundabout->InsideLaneOffset;
  for (int32_t n = 1; n <= lanes; ++n) {
    const double m = h + roundabout->CirculatoryLaneWidths[n - 1];
    const double outerEdge = m - S;
    const double t = n == 1 ? Ri + C : h + S;
    const double q = n == 1 ? C : S;
    for (const JunctionDesignVehicle* v = FirstVehicle(junction); v; v = NextVehicle(v)) {
      if (!(v->Flags & kDesignVehicleEnabled)) continue;
      double inner = 0.0, outer = 0.0;
      if (InnerFromOuter(v, outerEdge, &inner) && inner < t) {
        const double actual = (m - h) * c, standard = (outerEdge - inner + S + q) * c;
        AddVehicleWarning(junction, v, kTestLaneWidth, static_cast<int16_t>(n), &actual, &standard);
      } else if (OuterFromInner(v, t, &outer) && outer > outerEdge) {
        const double actual = m * c, standard = (outer + S) * c;
        AddVehicleWarning(junction, v, kTestLaneRadius, static_cast<int16_t>(n), &actual, &standard);
      }
    }
    h = m;
  }
  return false;
}
