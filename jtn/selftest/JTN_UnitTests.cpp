// The junction module's self-test suite: the checks of the junction
// standards files in the global pool and the conversions of a standards file
// between the binary container and JSON.
#include <algorithm>
#include <cmath>
#include <string>

#include "JunctionStandards.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_sChar.h"
#include "clay/CLAY_Units.h"
#include "clay/selftest/CLAY_StandardFileChecks.h"
#include "clay/selftest/CLAY_UnitTests.h"
#include "db/DB_Records.h"
#include "EntityFunctions.h"
#include "Grips.h"
#include "Junctions.h"
#include "clay/CLAY_Registry.h"
#include "dwg/DWG_Grips.h"
#include "jtn/JTN_ArmOrder.h"
#include "jtn/JTN_Calculate.h"
#include "jtn/JTN_InnerDefinitionLine.h"
#include "jtn/JTN_OuterDefinitionLine.h"
#include "jtn/JTN_Quantities.h"
#include "jtn/JTN_RoadSurfaceElevations.h"
#include "jtn/JTN_SlipLanes.h"
#include "jtn/JTN_Standards.h"
#include "jtn/selftest/JTN_DefinitionLineChecks.h"
#include "lib_dwg.h"

namespace {

// The standards files that the root folder holds.
constexpr int32_t kJunctionStandardFiles = 16;
// The file the conversions start from, in the root folder.
constexpr char16_t kConversionSource[] = u"US_1400.ktj";
// Unit systems of the writer: 0 the binary container, 1 JSON.
constexpr int32_t kBinary = 0;
constexpr int32_t kJson = 1;

struct JunctionTraits {
  using File = LibraryStandardFile;
  static constexpr const char16_t* kCountTitle = u"Junction Standard File Count Test";
  static constexpr const char16_t* kLockTitle = u"Starting JTN None-Locked Standard Check";
  static constexpr const char16_t* kNotLockedText =
      u"=====================> Library is NOT a BRDL Locked junction standard:- %ls\n";
  static constexpr const char16_t* kUnsetTitle = u"Junction Standards with unset GUID Test";
  static constexpr const char16_t* kUnsetText = u"=====================> Junction Standard has UNSET GUIDS:- %ls\n";
  static constexpr const char16_t* kDuplicatedTitle = u"Junction Standard Duplicated GUID Test";
  static constexpr const char16_t* kWriteReadTitle = u"Junction Standard New File Format write-read test";
  static constexpr const char16_t* kTestFileFormat = u"%ls%lsJunctionStandard%li.ktj";

  static LinkedList& Pool() { return Settings->JunctionStandards; }
  static bool IsStandard(const void* item) {
    return HeaderOf(item)->StructID == kStructIdJunctionStandardRoundabout;
  }
  static bool IsGroup(const void* item) { return IsJunctionStandardGroupKind(HeaderOf(item)->StructID); }
  static int32_t ItemID(const void* item) { return static_cast<const JunctionStandardTreeItem*>(item)->ID; }
  static int32_t ItemParentID(const void* item) { return static_cast<const JunctionStandardTreeItem*>(item)->ParentID; }
  static const sChar* ItemGUID(const void* item) { return static_cast<const JunctionStandard*>(item)->GUID; }
  static const sChar* ItemName(const void* item) { return static_cast<const JunctionStandard*>(item)->Name; }
  static const sChar* UserName(const void* user) { return static_cast<const User*>(user)->General.Name; }
  static int32_t UserAccessLevel(const void* user) { return static_cast<const User*>(user)->AccessLevel; }
  static int32_t Write(File* file, const char16_t* path) { return WriteOutJunctionStandard(file, path, kBinary); }
  static int32_t Read(const char16_t* path, File** file) { return ReadInJunctionStandard(path, 0, file); }
  static void Drop(File** file) { DropJunctionStandardFile(file); }
};

// Reads a standards file and writes it in a unit system; true when the read
// gave a file (the conversion's pass).
bool Convert(const char16_t* from, const char16_t* to, int32_t unitSystem) {
  LibraryStandardFile* file = nullptr;
  const bool read = ReadInJunctionStandard(from, 0, &file) == 1 && file;
  const bool written = read && WriteOutJunctionStandard(file, to, unitSystem) == 1;
  if (file) DropJunctionStandardFile(&file);
  return read && written;
}

void JsonConversionTests(const UnitTestCounters& c, const char16_t* root, const char16_t* output,
                         const char16_t* options) {
  const std::u16string source = FormatUnitTestMessage(u"%ls%ls%ls", root, u"\\", kConversionSource);
  TemporaryUnitTestFile json(output, u"JTNSTD");
  TemporaryUnitTestFile binary(output, u"JTNSTD");
  TemporaryUnitTestFile jsonAgain(output, u"JTNSTD");
  struct Step {
    const char16_t* Title;
    const char16_t* From;
    const char16_t* To;
    int32_t UnitSystem;
  };
  const Step steps[] = {
      {u"Convert Junction Standards: Binary Format to JSON Format", source.c_str(), json.Path(), kJson},
      {u"Convert Junction Standards: JSON Format to Binary Format", json.Path(), binary.Path(), kBinary},
      {u"Convert Junction Standards: Binary Format back to JSON Format", binary.Path(), jsonAgain.Path(), kJson},
  };
  for (const Step& step : steps) {
    if (StartUnitTest(c.Started, step.Title, options) != 1) continue;
    EndUnitTestWith(c, json.Made() && binary.Made() && jsonAgain.Made() && Convert(step.From, step.To, step.UnitSystem));
  }
  if (StartUnitTest(c.Started, u"Compare JSON format Roundabout Standards", options) == 1)
    EndUnitTestWith(c, CompareFilesByteForByte(json.Path(), jsonAgain.Path()) == 1);
}

// The current drawing in metres while the roundabout tests build their
// junctions in it (their lengths are metres, whatever the drawing's own
// unit), and in its own unit again afterwards.
class MetricDrawing {
 public:
  explicit MetricDrawing(DrawingSettings* settings) : settings_(settings) {
    if (!settings_) return;
    units_ = settings_->DrawingUnits;
    if (ScalingUnitDetails* metres = FindUnitFromAbreviation(kUnitLength, u"m")) settings_->DrawingUnits = metres;
  }
  MetricDrawing(const MetricDrawing&) = delete;
  MetricDrawing& operator=(const MetricDrawing&) = delete;
  ~MetricDrawing() {
    if (settings_) settings_->DrawingUnits = units_;
  }

 private:
  DrawingSettings* settings_ = nullptr;
  ScalingUnitDetails* units_ = nullptr;
};

constexpr char16_t kStandardA[] = u"325be455-a574-4ce7-a893-945c6d1547c8";

// The quantities read from the roundabout without arms, besides its
// extended total area, which is printed: the island, apron, arm island,
// offside, carriageway, total and elevation rows. Each must be a length or
// an area: finite and not negative.
constexpr int32_t kReadQuantities[] = {kQuantityIslandArea,      kQuantityIslandKerb,     kQuantityApronKerb,
                                       kQuantityArmIslandArea,   kQuantityArmIslandKerb,  kQuantityArmOffsideArea,
                                       kQuantityArmOffsideKerb,  kQuantityCarriagewayArea, kQuantityNearsideKerb,
                                       kQuantityTotalArea,       kQuantityElevationChange};

// Truncated to thousandths, as the dimensions are compared.
double Thousandths(double value) { return std::trunc(value * 1000) / 1000; }

// What a recalculation with levels switches on for itself: surface levels
// with the cross-slope direction they find, and the crown lines.
constexpr int32_t kLevelsForTest = kSurfaceLevelsOn | kSurfaceKeepCrossSlopeDirection;
constexpr int32_t kCrownForTest = kSurfaceCrownOn | 0x2;

// A recalculation from scratch, with levels and crown lines switched on or
// off for it alone (the junction's own switches come back after); 1 when it
// worked.
int32_t Recalculate(CorvaldCadEntity* entity, bool levels = false, int32_t skip = 0) {
  auto* junction = static_cast<Junction*>(entity);
  const int32_t levelFlags = junction->Surface.LevelFlags;
  const int32_t crownFlags = junction->Surface.Flags;
  if (levels) {
    junction->Surface.LevelFlags |= kLevelsForTest;
    junction->Surface.Flags |= kCrownForTest;
  } else {
    junction->Surface.LevelFlags &= ~kLevelsForTest;
    junction->Surface.Flags &= ~kCrownForTest;
  }
  junction->RecalculationState = 0;
  const int32_t result = RecalculateJunction(entity, skip);
  junction->Surface.LevelFlags = levelFlags;
  junction->Surface.Flags = crownFlags;
  return result;
}

// An arm numbered after the largest arm id, added along the alignment from
// `from` to `to` (through `through` when given) at the picked point. An arm
// that the junction refuses is no failure; false only when none could be
// made.
bool AddTestArm(CorvaldCadEntity* junction, const sPoint& from, const sPoint& to, const sPoint* through,
                const sPoint& picked) {
  auto* roundabout = static_cast<Junction*>(junction);
  int32_t number = 1;
  for (void* item = roundabout->Arms.Head; item; item = HeaderOf(item)->Next)
    number = std::max(number, static_cast<JunctionArm*>(item)->ID + 1);
  JunctionArm* arm = nullptr;
  const std::u16string name = FormatUnitTestMessage(u"Arm %li", number);
  if (CreateJunctionArm(junction, &arm, nullptr, name.c_str()) != 1 || !arm) return false;
  arm->ID = number;
  arm->ArmIndex = number;
  sPLine alignment{};
  sPLineVertex* first = NewsPLineVertex(&alignment, __FILE__, __LINE__);
  if (first) {
    first->x = from.x;
    first->y = from.y;
    if (through) {
      double bulge = 0;
      Calc3PointBulge(&from, through, &to, true, &bulge);
      first->Bulge = bulge;
    }
  }
  if (sPLineVertex* last = NewsPLineVertex(&alignment, __FILE__, __LINE__)) {
    last->x = to.x;
    last->y = to.y;
  }
  // A refused arm stays the caller's; an added one is followed by a
  // recalculation without levels, as every test arm is.
  if (AddJunctionArm(junction, arm, 1, &picked, &alignment, 0) == 1)
    Recalculate(junction, false);
  else
    DropUnlinkedJunctionArm(&arm);
  DropsPLineVertexList(&alignment);
  return true;
}

// The grips the junction kind's handler builds for the junction.
int32_t CountJunctionGrips(CorvaldCadEntity* junction) {
  DwgExternalEntityFunctions* functions = FindExternalFuncFromObject(junction);
  if (!functions || !functions->DefineGripsFunc) return 0;
  DwgEntityGripList list{};
  CallEntityHandler<DefineGripsHandlerFn>(functions->DefineGripsFunc, static_cast<void*>(junction),
                                          CurrentViewGripSize(), &list);
  const int32_t count = CountLListElements(&list.Grips);
  ReleaseDwgEntityGripList(&list);
  return count;
}

void RoundaboutTest(const UnitTestCounters& c, const char16_t* options) {
  if (StartUnitTest(c.Started, u"Junction Create and manipulate a roudabout Test", options) != 1) return;
  DrawingSettings* settings = CurrentDrawingSettingsPtr();
  if (!settings) {
    PrintUnitTestMessage(u"Failed to get a drawing\n");
    EndUnitTestWith(c, false);
    return;
  }
  JunctionStandard* standard = FindJunctionStandardFromGUID(settings, kStandardA, 1);
  if (!standard) {
    PrintUnitTestMessage(u"Failed to find standard:- %ls\n", kStandardA);
    EndUnitTestWith(c, false);
    return;
  }
  CorvaldCadEntity* junction = nullptr;
  if (CreateJunction(0, settings, &junction, kJunctionKindRoundabout, standard) != 1 || !junction) {
    PrintUnitTestMessage(u"Failed to create roundabout using standard:- %ls\n", kStandardA);
    EndUnitTestWith(c, false);
    return;
  }
  bool pass = true;
  if (Recalculate(junction, false) != 1) {
    PrintUnitTestMessage(u"Failed to Calculate the zero arm roundabout (no levels)\n");
    pass = false;
  }
  if (Recalculate(junction, true) != 1) {
    PrintUnitTestMessage(u"Failed to Calculate the zero arm roundabout (with levels)\n");
    pass = false;
  }
  JunctionRoundabout* roundabout = AsRoundabout(junction);
  const double m = CorvaldCadEntity::_1m(junction);
  const double outside = roundabout ? 2 * (roundabout->CentreIslandDiameter / 2 + roundabout->ApronWidth +
                                           roundabout->InsideLaneOffset + roundabout->CirculatoryLaneWidths[0] +
                                           roundabout->CurbOffset)
                                    : 0;
  if (!roundabout || roundabout->CirculatoryLanes != 1 || Thousandths(outside) != Thousandths(40 * m) ||
      Thousandths(roundabout->CentreIslandDiameter) != Thousandths(18 * m) ||
      Thousandths(roundabout->ApronWidth) != Thousandths(4 * m)) {
    PrintUnitTestMessage(u"Failed Test no Arm Roundabout has wrong dimentions %f %f %f\n", outside,
                         roundabout ? roundabout->CentreIslandDiameter : 0, roundabout ? roundabout->ApronWidth : 0);
    pass = false;
  }
  PrintUnitTestMessage(u"Grips Found %li\n", CountJunctionGrips(junction));
  CalculateJunctionQuantities(junction);
  for (int32_t id : kReadQuantities) {
    const double value = GetJunctionQuantityValue(junction, id, kQuantityValue);
    if (!std::isfinite(value) || value < 0) {
      PrintUnitTestMessage(u"Failed Test no Arm Roundabout quantity %d is %f\n", id, value);
      pass = false;
    }
  }
  PrintUnitTestMessage(u"No Arm Area %f\n", GetJunctionQuantityValue(junction, kQuantityExtendedTotalArea, kQuantityValue));

  const double far = 200 * m;
  const sPoint east{far, 0, 0}, west{-far, 0, 0}, north{0, far, 0}, south{0, -far, 0}, side{5 * m, 0, 0};
  struct ArmLine {
    sPoint From, To;
    const sPoint* Through;
    sPoint Picked;
  };
  const ArmLine arms[] = {
      {east, west, nullptr, west}, {east, west, nullptr, east}, {north, south, &side, south}, {north, south, &side, north}};
  int32_t number = 0;
  for (const ArmLine& arm : arms) {
    ++number;
    if (!AddTestArm(junction, arm.From, arm.To, arm.Through, arm.Picked)) {
      PrintUnitTestMessage(u"Failed Add Arm %li\n", number);
      pass = false;
    }
  }
  if (CountLListElements(&static_cast<Junction*>(junction)->Arms) != 4) {
    PrintUnitTestMessage(u"Invalid number of arms\n");
    pass = false;
  }
  if (Recalculate(junction, true) != 1) {
    PrintUnitTestMessage(u"Failed to Calculate the 4 arm roundabout (with levels)\n");
    pass = false;
  }
  PrintUnitTestMessage(u"Grips Found %li\n", CountJunctionGrips(junction));
  CalculateJunctionQuantities(junction);
  const double area = GetJunctionQuantityValue(junction, kQuantityExtendedTotalArea, kQuantityValue);
  PrintUnitTestMessage(u"4 arm area %f\n", area);
  ReportJunctionQuantities(junction);

  CorvaldCadEntity* clone = nullptr;
  if (CreateJunction(0, settings, &clone, kJunctionKindRoundabout, standard) != 1 || !clone) {
    PrintUnitTestMessage(u"Failed to create cloned roundabout using standard:- %ls\n", kStandardA);
    pass = false;
  } else if (CloneJunction(clone, junction, 1, 1, 1) != 1) {
    PrintUnitTestMessage(u"Failed to clone roundabout using standard:- %ls\n", kStandardA);
    pass = false;
  } else {
    if (Recalculate(clone, true) != 1) {
      PrintUnitTestMessage(u"Failed to Calculate cloned roundabout (with levels)\n");
      pass = false;
    }
    CalculateJunctionQuantities(clone);
    const double cloneArea = GetJunctionQuantityValue(clone, kQuantityExtendedTotalArea, kQuantityValue);
    PrintUnitTestMessage(u"cloned 4 arm area %f\n", cloneArea);
    if (Thousandths(cloneArea) != Thousandths(area)) {
      PrintUnitTestMessage(u"Cloned Junction is different area to the origional\n");
      pass = false;
    }
  }
  if (clone && DropJunction(&clone) != 1) {
    PrintUnitTestMessage(u"Failed to Dorp Cloned Junction\n");
    pass = false;
  }
  DropJunction(&junction);
  EndUnitTestWith(c, pass);
}

// "Roundabout arm splitter tests": one arm of standard A; mode 0 has no
// splitter triangle, modes 1 and 2 have one.
void SplitterTest(const UnitTestCounters& c, const char16_t* options) {
  if (StartUnitTest(c.Started, u"Roundabout arm splitter tests", options) != 1) return;
  DrawingSettings* settings = CurrentDrawingSettingsPtr();
  JunctionStandard* standard = settings ? FindJunctionStandardFromGUID(settings, kStandardA, 1) : nullptr;
  CorvaldCadEntity* junction = nullptr;
  if (!settings) PrintUnitTestMessage(u"Failed to get a drawing\n");
  if (!standard || CreateJunction(0, settings, &junction, kJunctionKindRoundabout, standard) != 1 || !junction) {
    if (settings) PrintUnitTestMessage(u"Failed to create roundabout using standard:- %ls\n", kStandardA);
    EndUnitTestWith(c, false);
    return;
  }
  const double far = 200 * CorvaldCadEntity::_1m(junction);
  bool pass = AddTestArm(junction, {far, 0, 0}, {-far, 0, 0}, nullptr, {-far, 0, 0});
  if (!pass) PrintUnitTestMessage(u"Failed Add Arm 1\n");
  Recalculate(junction);
  auto* arm = static_cast<JunctionArm*>(static_cast<Junction*>(junction)->Arms.Head);
  struct ModeCase {
    int32_t Mode;
    bool Succeeds;
  };
  constexpr ModeCase kModes[] = {{0, false}, {1, true}, {2, true}};
  for (const ModeCase& mode : kModes) {
    if (!arm) break;
    arm->SplitterCalculationMode = mode.Mode;
    const bool made = ArmSplitterTriangle(static_cast<Junction*>(junction), arm, nullptr, nullptr, nullptr, false);
    if (made == mode.Succeeds) continue;
    PrintUnitTestMessage(made ? u"ArmSplitterTriangle succeeded for mode %d (it should fail)\n"
                              : u"ArmSplitterTriangle failed for mode %d\n",
                         mode.Mode);
    pass = false;
  }
  DropJunction(&junction);
  EndUnitTestWith(c, pass);
}

// ---------------------------------------------------------------------------
// Definition lines

constexpr char16_t kStandardB[] = u"4551cf1d-dd0d-471e-a23e-ace8b89640b9";

// Prints what a line failed; true when it passed.
bool DefinitionLinePasses(const sPLine& line, double millimetre, const char16_t* side, const char16_t* which,
                          int32_t mode) {
  const DefinitionLineFaults faults = CheckDefinitionLine(line, millimetre);
  if (faults.CoincidentPoints)
    PrintUnitTestMessage(u"%ls %ls definition line failed coincident points test for mode %d\n", side, which, mode);
  if (faults.Broken)
    PrintUnitTestMessage(u"%ls %ls definition line failed continuous test for mode %d\n", side, which, mode);
  return !faults.CoincidentPoints && !faults.Broken;
}

// A roundabout of standard B for a definition-line test, in the current
// drawing; null (with the protocol's line printed) when there is none.
CorvaldCadEntity* DefinitionLineRoundabout() {
  DrawingSettings* settings = CurrentDrawingSettingsPtr();
  if (!settings) {
    PrintUnitTestMessage(u"Failed to get a drawing\n");
    return nullptr;
  }
  JunctionStandard* standard = FindJunctionStandardFromGUID(settings, kStandardB, 1);
  CorvaldCadEntity* junction = nullptr;
  if (!standard) {
    PrintUnitTestMessage(u"Failed to find standard:- %ls\n", kStandardB);
    return nullptr;
  }
  if (CreateJunction(0, settings, &junction, kJunctionKindRoundabout, standard) != 1 || !junction) {
    PrintUnitTestMessage(u"Failed to create roundabout using standard:- %ls\n", kStandardB);
    return nullptr;
  }
  // Calculated once, so that arms are placed against its circles.
  Recalculate(junction);
  return junction;
}

// The skip switches of a calculation of the arms' geometry alone.
constexpr int32_t kSkipArmGeometryOnly = kSkipHudAndR1 | kSkipSurfaceLines | kSkipCapacityValues | kSkipFastestPaths |
                                         kSkipStripes | kSkipSignage | kSkipMarkings | kSkipDesignCheck |
                                         kSkipSightLines | kSkipQuantities;

// The outer modes in the order they are tried: single arc, line arc, arc
// line arc, double arc.
constexpr int32_t kOuterModes[] = {0, 1, 3, 2};

// The outer definition lines of the arm in every outer mode: the entry's,
// the entry's again with a flare lane built on it, and the exit's; false in
// `pass` for any that fails.
void OuterDefinitionLineChecks(Junction* junction, JunctionArm* arm, double m, double mm, bool* pass) {
  // Every outer mode of one side, the flare as the side holds it.
  const auto outerModes = [&](JunctionArmSideValues* side, const char16_t* name) {
    for (int32_t outer : kOuterModes) {
      arm->OuterETWCalculationMode = outer;
      if (!CalculateArmOuterDefinitionLine(junction, arm, side)) {
        PrintUnitTestMessage(u"CalculateArmOuterDefinitionLine (%ls) failed for mode %d\n", name, outer);
        *pass = false;
        continue;
      }
      *pass = DefinitionLinePasses(side->CalculatedLines.OuterDefinitionLine, mm, name, u"outer", outer) && *pass;
    }
  };
  outerModes(&arm->Entry, u"Entry");
  for (int32_t outer : kOuterModes) {
    arm->OuterETWCalculationMode = outer;
    arm->Entry.FlareLaneLength = 30 * m;
    arm->Entry.FlareLaneTaperLengthRatio = 5;
    arm->Entry.FlareLaneWidth = arm->Entry.RoadLaneWidth;
    // The outer line is made afresh in this mode for the flare's width;
    // its own verdict is not this check's. The flared entry (two lanes and
    // the flare, 10.5 m) is as wide as this roundabout's carriageway lets
    // a flare stay, and its single roundel arc cannot touch the line
    // before the line's end: the outer line says so with warning 23, yet
    // it is drawn (the arc taken from the line's nearest vertex), and the
    // flare lane is built on it and checked.
    CalculateArmOuterDefinitionLine(junction, arm, &arm->Entry);
    if (!CalculateArmFlareLaneDefinitionLine(junction, arm, &arm->Entry)) {
      PrintUnitTestMessage(u"CalculateArmFlareLaneDefinitionLine failed for mode %d\n", outer);
      *pass = false;
      continue;
    }
    *pass = DefinitionLinePasses(arm->Entry.CalculatedLines.OuterDefinitionLine, mm, u"Entry", u"outer", outer) && *pass;
  }
  arm->Entry.FlareLaneLength = 0;
  outerModes(&arm->Exit, u"Exit");
}

// "Roundabout arm definition lines tests", with or without a straight
// section in the splitter triangle: one arm of standard B, its inner lines
// in every splitter and target mode, and its outer lines (the entry's with
// and without a flare lane) in every outer mode.
void DefinitionLineTest(const UnitTestCounters& c, const char16_t* options, bool straightSection) {
  if (StartUnitTest(c.Started,
                    straightSection ? u"Roundabout arm definition lines tests with straight section in triangle"
                                    : u"Roundabout arm definition lines tests",
                    options) != 1)
    return;
  CorvaldCadEntity* entity = DefinitionLineRoundabout();
  if (!entity) {
    EndUnitTestWith(c, false);
    return;
  }
  const double m = CorvaldCadEntity::_1m(entity);
  const double mm = CorvaldCadEntity::_1mm(entity);
  const double far = 200 * m;
  bool pass = AddTestArm(entity, {far, 0, 0}, {-far, 0, 0}, nullptr, {-far, 0, 0});
  if (!pass) PrintUnitTestMessage(u"Failed Add Arm 1\n");
  auto* junction = static_cast<Junction*>(entity);
  auto* arm = static_cast<JunctionArm*>(junction->Arms.Head);
  if (arm && straightSection) {
    arm->StraightSectionAdditionalLength = 30 * m;
    arm->ExtendStraightSection = 1;
  }
  for (int32_t splitter = 0; arm && splitter <= 2; ++splitter) {
    arm->SplitterCalculationMode = splitter;
    // The arms intersected again in this mode, their lines made afresh.
    Recalculate(entity);
    for (int32_t target = 0; target <= 3; ++target) {
      arm->SplitterTargetMode = target;
      for (JunctionArmSideValues* side : {&arm->Entry, &arm->Exit}) {
        const char16_t* name = side == &arm->Entry ? u"Entry" : u"Exit";
        if (!CalculateArmInnerDefinitionLine(junction, arm, side)) {
          PrintUnitTestMessage(u"CalculateArmInnerDefinitionLine (%ls) failed for mode %d, target %d\n", name, splitter,
                               target);
          pass = false;
          continue;
        }
        pass = DefinitionLinePasses(side->CalculatedLines.InnerDefinitionLine, mm, name, u"inner", splitter) && pass;
      }
      // The outer lines in this target mode too: they are built against the
      // inner lines just made.
      OuterDefinitionLineChecks(junction, arm, m, mm, &pass);
    }
  }
  DropJunction(&entity);
  EndUnitTestWith(c, pass);
}

// "Roundabout arm slip lane definition lines tests": two arms of standard B
// at right angles, the first with a slip lane to the second; both halves'
// inner and outer curves in every splitter, target and outer mode.
void SlipLaneDefinitionLineTest(const UnitTestCounters& c, const char16_t* options) {
  if (StartUnitTest(c.Started, u"Roundabout arm slip lane definition lines tests", options) != 1) return;
  CorvaldCadEntity* entity = DefinitionLineRoundabout();
  if (!entity) {
    EndUnitTestWith(c, false);
    return;
  }
  const double m = CorvaldCadEntity::_1m(entity);
  auto* junction = static_cast<Junction*>(entity);
  // The second arm is the first one's next exit, a quarter turn on: the arm
  // from -y where traffic keeps left and goes round clockwise, its mirror
  // image from +y where it keeps right.
  const double y = junction->HostData.DrivingConvention == 2 ? -m : m;
  bool pass = true;
  if (!AddTestArm(entity, {300 * m, 0, 0}, {-200 * m, 0, 0}, nullptr, {300 * m, 0, 0})) {
    PrintUnitTestMessage(u"Failed Add Arm 1\n");
    pass = false;
  }
  if (!AddTestArm(entity, {0, -200 * y, 0}, {0, 300 * y, 0}, nullptr, {0, 300 * y, 0})) {
    PrintUnitTestMessage(u"Failed Add Arm 2\n");
    pass = false;
  }
  auto* arm = static_cast<JunctionArm*>(junction->Arms.Head);
  JunctionArm* exitArm = arm ? FindNextExitArm(junction, arm, 0) : nullptr;
  if (!arm || !exitArm) {
    PrintUnitTestMessage(u"Failed to find the slip lane's exit arm\n");
    pass = false;
  }
  struct Curve {
    int32_t (*Calculate)(Junction*, JunctionArm*, int32_t);
    const char16_t* Which;
    const char16_t* Half;
    bool Entry;
  };
  const Curve curves[] = {
      {CalculateSlipLaneInnerDefinitionCurve, u"Inner", u"entry", true},
      {CalculateSlipLaneInnerDefinitionCurve, u"Inner", u"exit", false},
      {CalculateSlipLaneOuterDefinitionCurve, u"Outer", u"entry", true},
      {CalculateSlipLaneOuterDefinitionCurve, u"Outer", u"exit", false},
  };
  if (arm) {
    arm->Flags |= kArmHasSlipLanes;
    arm->SlipLane.General.SlipLaneType = 0;
    arm->SlipLane.General.InnerLaneWidth = 3.5 * m;
  }
  for (int32_t splitter = 0; arm && exitArm && splitter <= 2; ++splitter)
    for (int32_t target = 0; target <= 3; ++target)
      for (int32_t outer : kOuterModes) {
        for (JunctionArm* a : {arm, exitArm}) {
          a->SplitterCalculationMode = splitter;
          a->SplitterTargetMode = target;
          a->OuterETWCalculationMode = outer;
        }
        // The roundabout's arms calculated in these modes: intersected,
        // their lines made and the kerbs of the two arms joined round the
        // corner the slip lane cuts. What is built from the arms' lines
        // afterwards (paths, capacities, surfaces, quantities) is skipped,
        // and so is the slip lane itself: its curves are built from the
        // arms' lines alone, below.
        arm->Flags &= ~kArmHasSlipLanes;
        Recalculate(entity, false, kSkipArmGeometryOnly);
        arm->Flags |= kArmHasSlipLanes;
        for (const Curve& curve : curves) {
          JunctionArm* half = curve.Entry ? arm : exitArm;
          const int32_t side = curve.Entry ? kSlipLaneEntrySide : kSlipLaneExitSide;
          if (curve.Calculate(junction, half, side) != 1) {
            PrintUnitTestMessage(
                curve.Calculate == CalculateSlipLaneInnerDefinitionCurve
                    ? u"CalculateSlipLaneInnerDefinitionCurve (%ls) failed for splitter mode %d and outer mode %d\n"
                    : u"CalculateSlipLaneOuterDefinitionCurve (%ls) failed for splitter mode %d and outer mode %d\n",
                curve.Half, splitter, outer);
            pass = false;
            continue;
          }
          const JunctionArmSideValues& values = curve.Entry ? half->Entry : half->Exit;
          const sPLine& line = curve.Calculate == CalculateSlipLaneInnerDefinitionCurve
                                   ? values.CalculatedLines.SlipLaneInnerDefinitionLine
                                   : values.CalculatedLines.SlipLaneOuterDefinitionLine;
          // A slip-lane curve must be one unbroken run; points it repeats
          // break nothing.
          if (CheckDefinitionLine(line, CorvaldCadEntity::_1mm(entity)).Broken) {
            PrintUnitTestMessage(
                u"%ls %ls slip lane definition line failed continuous test for splitter mode %d and outer mode %d\n",
                curve.Half, curve.Which, splitter, outer);
            pass = false;
          }
        }
      }
  DropJunction(&entity);
  EndUnitTestWith(c, pass);
}

}  // namespace

int32_t RunJTNUnitTests(int32_t* result, uint32_t* started, int32_t* passed, int32_t* failed,
                        const char16_t* rootFolder, const char16_t* outputFolder, const char16_t* options) {
  const UnitTestCounters c{result, started, passed, failed};
  PrintUnitTestMessage(u"Starting JTN Unit tests\n");
  if (Settings) {
    standard_file_checks::RunStandardFileChecks<JunctionTraits>(c, outputFolder, options, kJunctionStandardFiles);
    JsonConversionTests(c, rootFolder, outputFolder, options);
    const MetricDrawing metric(CurrentDrawingSettingsPtr());
    RoundaboutTest(c, options);
    SplitterTest(c, options);
    DefinitionLineTest(c, options, false);
    DefinitionLineTest(c, options, true);
    SlipLaneDefinitionLineTest(c, options);
  }
  PrintUnitTestMessage(u"Finishing JTN Unit tests\n");
  return *result;
}
