// Road markings of a roundabout: the marking-kind table and the line
// services, the generation driver and its polyline operations, and the
// generated geometry of the kinds, on a four-arm roundabout whose arm lines
// are laid out by hand (straight, at scale 1) so that every expected point
// is known, and its mirror image driving on the left; one test runs the
// whole recalculation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <tuple>
#include <vector>

#include "ControlRecorder.h"
#include "DoFuncData.h"
#include "DrawingSettings.h"
#include "EngineFixture.h"
#include "EngineRun.h"
#include "JunctionAccessors.h"
#include "JunctionStandards.h"
#include "PathBuilder.h"
#include "RoundaboutFixture.h"
#include "RoundaboutSteps.h"
#include "Slots.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_sChar.h"
#include "jtn/JTN_ArmLines.h"
#include "jtn/JTN_Calculate.h"
#include "jtn/JTN_Linage.h"
#include "jtn/JTN_LinageCirculatory.h"
#include "jtn/JTN_LinageGenerate.h"
#include "jtn/JTN_LinageOutput.h"
#include "jtn/JTN_Validate.h"
#include "dwg/DWG_Drawing.h"

namespace {
namespace jtn_linage_test {

namespace {

using junction_fixture::kMetre;
using testing_support::EngineTest;
using testing_support::OwnedJunction;
using testing_support::PathDrawing;

constexpr double kMm = kMetre / 1000;

sPoint Pt(double x, double y) { return sPoint{x, y, 0}; }
double Dist(const sPoint& a, const sPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

std::vector<sPoint> Points(const sPLine& line) {
  std::vector<sPoint> out;
  for (const sPLineVertex* v = line.FirstVertex; v; v = v->Next) out.push_back(v->Point);
  return out;
}

// Along its arcs (a simplified marking holds bulges).
double Length(const sPLine& line) { return sPLineLength(&line, nullptr); }

// The smallest distance from the point to the polyline's segments.
double DistanceTo(const sPLine& line, const sPoint& p) {
  double best = HUGE_VAL;
  for (const sPLineVertex* v = line.FirstVertex; v && v->Next; v = v->Next) {
    const double dx = v->Next->x - v->x, dy = v->Next->y - v->y, l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? ((p.x - v->x) * dx + (p.y - v->y) * dy) / l2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    best = std::min(best, Dist(p, Pt(v->x + t * dx, v->y + t * dy)));
  }
  return best;
}

std::vector<const LinagePolyline*> Pieces(const Linage* line) {
  std::vector<const LinagePolyline*> out;
  for (const void* p = line ? line->Polylines.Head : nullptr; p; p = HeaderOf(p)->Next)
    out.push_back(static_cast<const LinagePolyline*>(p));
  return out;
}

std::vector<Linage*> Lines(const Junction* junction) {
  std::vector<Linage*> out;
  for (void* item = junction->Linage.Lines.Head; item; item = HeaderOf(item)->Next)
    out.push_back(static_cast<Linage*>(item));
  return out;
}

// The line of the kind (of the arm, when given).
Linage* LineOf(const Junction* junction, int32_t type, int32_t subType, const JunctionArm* arm = nullptr) {
  for (Linage* line : Lines(junction))
    if (line->Type == type && line->SubType == subType && (!arm || line->Arm == arm)) return line;
  return nullptr;
}

// One straight polyline through the points.
void SetLine(sPLine* line, std::initializer_list<sPoint> points) {
  DropsPLineVertexList(line);
  for (const sPoint& p : points) sPLine::Add(line, &p);
}

class LinageTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    drawing_ = std::make_unique<PathDrawing>();
    testing_support::CommandLineCapture().clear();
  }
  void TearDown() override {
    junction_.reset();
    if (standard_) DropLinageStandardList(&standard_->JunctionLinageStandard.Entries);
    standard_.reset();
    drawing_.reset();
    EngineTest::TearDown();
  }

  // The four-arm roundabout of the arm tests (island 30 m, apron 2 m, two
  // 5 m lanes, outside radius 27 m) with the lines of every arm laid out
  // straight in the arm's own frame (d along the arm from the centre, w
  // across it, the entry on the side a driver on the right keeps to):
  // outer lines at |w| 8 m, inner lines at |w| 1 m, one lane line at |w|
  // 4.5 m, all from d 60 m in to d 27 m (the lane line to 30 m); the entry's
  // yield line across at d 28 m with PointA (28, 1) and PointB (28, 8).
  // Mirrored: everything reflected in the x axis, driving on the left.
  Junction* Make(bool mirrored = false) {
    junction_ = junction_fixture::FourArmRoundabout(drawing_->Settings(), mirrored);
    EXPECT_TRUE(junction_);
    junction_->HostData.DrawingSettings = drawing_->Settings();
    standard_ = roundabout_steps::AttachBlankStandard(junction_.get());
    mirrored_ = mirrored;
    for (int32_t i = 0; i < 4; ++i) {
      JunctionArm* arm = junction_->ArmTable[i].Arm;
      const double a = i * std::numbers::pi / 2 * (mirrored ? -1 : 1);
      const double m = mirrored ? -1 : 1;
      auto at = [&](double d, double w) {
        return Pt(d * std::cos(a) - m * w * std::sin(a), d * std::sin(a) + m * w * std::cos(a));
      };
      for (int32_t side = 0; side < 2; ++side) {
        JunctionArmSideValues& v = side == 0 ? arm->Entry : arm->Exit;
        const double k = side == 0 ? 1 : -1;
        SetLine(&v.CalculatedLines.OuterDefinitionLine, {at(60 * kMetre, 8 * k * kMetre), at(27 * kMetre, 8 * k * kMetre)});
        SetLine(&v.CalculatedLines.InnerDefinitionLine, {at(60 * kMetre, 1 * k * kMetre), at(27 * kMetre, 1 * k * kMetre)});
        SetLine(&v.CalculatedLines.Lanes[0].LaneMarkingLine,
                {at(60 * kMetre, 4.5 * k * kMetre), at(30 * kMetre, 4.5 * k * kMetre)});
        v.IntersectPoints.PointA = at(28 * kMetre, 1 * k * kMetre);
        v.IntersectPoints.PointB = at(28 * kMetre, 8 * k * kMetre);
        v.IntersectPoints.PointH1 = at(35 * kMetre, 0);
        v.LaneWidth = 3.5 * kMetre;
      }
      SetLine(&arm->Entry.CalculatedLines.YieldLine, {at(28 * kMetre, 0.5 * kMetre), at(28 * kMetre, 8.5 * kMetre)});
      arm->Flags2 |= kArmMarkingsShown;
    }
    junction_->Flags2 |= kJunctionMarkingsShown | kJunctionWideMarkingsShown;
    return junction_.get();
  }

  // A standard entry of the kind, visible, with the defaults given (lateral
  // and longitudinal in micrometres, angles in thousandths of a degree).
  DesignStandard_Linage* Entry(int32_t type, int32_t subType, double lateral = 0, double longitudinal = 0,
                               int32_t options = 0) {
    DesignStandard_Linage* entry = nullptr;
    EXPECT_EQ(NewLinageStandard(&entry, nullptr, "LinageTest", __LINE__), 1);
    entry->Type = type;
    entry->SubType = subType;
    entry->ID = ++nextId_;
    entry->Flags = kLinageEntryVisible;
    entry->Options = options;
    CopyTosChar("LinageTest", __LINE__, &entry->Name, u"Marking");
    SetDefault(&entry->LateralOffset, lateral);
    SetDefault(&entry->LongitudinalOffset, longitudinal);
    AddToLList(entry, &standard_->JunctionLinageStandard.Entries);
    return entry;
  }
  static void SetDefault(DesignStandardsValue* value, double v) {
    value->ValueBits |= kValueDefaultSet;
    value->DefaultValue = static_cast<int32_t>(v);
  }
  JunctionArm* Arm(int32_t i) const { return junction_->ArmTable[i].Arm; }
  // A point of arm i's frame (metres), as Make lays the arms out.
  sPoint At(int32_t i, double d, double w) const {
    const double a = i * std::numbers::pi / 2 * (mirrored_ ? -1 : 1);
    const double m = mirrored_ ? -1 : 1;
    return Pt((d * std::cos(a) - m * w * std::sin(a)) * kMetre, (d * std::sin(a) + m * w * std::cos(a)) * kMetre);
  }
  JunctionRoundabout* Roundabout() const { return AsRoundabout(junction_.get()); }

  std::unique_ptr<PathDrawing> drawing_;
  OwnedJunction junction_;
  roundabout_steps::OwnedStandard standard_;
  bool mirrored_ = false;
  int32_t nextId_ = 100;
};

// ---------------------------------------------------------------------------
// The marking-kind table and the line services

TEST(LinageTypeTable, HoldsItsRowsWithTheNamesOfTheirMessages) {
  testing_support::EngineRun engine;
  ASSERT_EQ(sizeof kLinageTypeTable / sizeof kLinageTypeTable[0], 41u);
  for (const LinageTypeRow& row : kLinageTypeTable) {
    if (!row.NameMessage) {
      EXPECT_EQ(row.Name, nullptr);
      continue;
    }
    char16_t text[256] = {};
    ASSERT_EQ(GetQZCoreString(row.NameMessage, text, sizeof text, nullptr, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(std::u16string(text), std::u16string(row.Name)) << row.Type << "/" << row.SubType;
  }
}

TEST(LinageTypeTable, FindsRowsFallsBackAndKeepsHatchRowsForExactMatches) {
  struct Case {
    int32_t type, subType;
    const char16_t* text;  // null: no text
  };
  for (const Case& c : {Case{204, 0, u"Circulatory Lane"}, Case{204, 105, u"Circulatory Lane - Spiral Exit Tails"},
                        Case{100, 7, u"Entry Nearside"}, Case{999, 0, nullptr}, Case{104, 100, nullptr}}) {
    char16_t buffer[100] = u"stale";
    EXPECT_EQ(GetLinageTypeText(c.type, c.subType, buffer, 100), c.text ? 1 : -1) << c.type << "/" << c.subType;
    EXPECT_EQ(std::u16string(buffer), c.text ? c.text : u"") << c.type << "/" << c.subType;
  }
  // The hatch rows are found by an exact match only.
  EXPECT_EQ(GetLinageHatchElement(104), 20053);
  EXPECT_EQ(GetLinageHatchElement(203), 20064);
  EXPECT_EQ(GetLinageHatchElement(204), 20064);
  EXPECT_EQ(GetLinageHatchElement(100), 0);
  EXPECT_EQ(FindLinageTypeRow(104, 0)->Element, 20053);
  EXPECT_NE(FindLinageTypeRow(104, 0)->SubType, 100);
  EXPECT_EQ(IsLinageTypePerArm(204, 101), 0);
  EXPECT_EQ(IsLinageTypePerArm(204, 999), 1);  // the type's first row
  EXPECT_EQ(IsLinageTypePerArm(999, 0), 0);
}

TEST(LinageTypeTable, TheDisplayElementNeverTakesTheFallbackRow) {
  struct Case {
    int32_t type, subType, element;
  };
  for (const Case& c : {Case{204, 106, 20071}, Case{204, 0, 20066}, Case{100, 7, 20014}, Case{999, 0, 20014},
                        Case{203, 100, 20064}}) {
    Linage line{};
    line.Type = c.type;
    line.SubType = c.subType;
    EXPECT_EQ(GetLinageDisplayElement(&line), c.element) << c.type << "/" << c.subType;
    EXPECT_EQ(line.StyleID, c.element);
  }
  Linage styled{};
  styled.Type = 100;
  styled.StyleID = 7;
  EXPECT_EQ(GetLinageDisplayElement(&styled), 7);  // a chosen style stays
}

TEST_F(LinageTest, ALineFromAStandardEntryConvertsItsDefaults) {
  Junction* junction = Make();
  junction->HostData.DBUToDUFactorDistance = 0.001;
  DesignStandard_Linage* entry = Entry(201, 0, 500000);
  SetDefault(&entry->Percent, 50000);
  SetDefault(&entry->AngularOffset, 90000);
  entry->Flags |= kLinageEntryMandatory;
  Linage* line = FindOrCreateArmLinage(junction, Arm(1), entry, true, "LinageTest", __LINE__);
  ASSERT_NE(line, nullptr);
  EXPECT_DOUBLE_EQ(line->Percent, 50);
  EXPECT_DOUBLE_EQ(line->AngularOffset, std::numbers::pi / 2);
  EXPECT_DOUBLE_EQ(line->LateralOffset, 500);
  EXPECT_EQ(line->LongitudinalOffset, 0);
  EXPECT_EQ(line->SubEntityID, Arm(1)->ArmIndex);
  EXPECT_EQ(line->StandardID, entry->ID);
  EXPECT_EQ(line->EntityLevel, 3);
  EXPECT_EQ(line->Flags & (kLinageVisible | kLinageMandatory), kLinageVisible | kLinageMandatory);
  EXPECT_EQ(sCharString(line->Name), u"Marking");
  // Found again, not made twice; another arm gets its own.
  EXPECT_EQ(FindOrCreateArmLinage(junction, Arm(1), entry, true, "LinageTest", __LINE__), line);
  EXPECT_EQ(FindOrCreateArmLinage(junction, Arm(2), entry, false, "LinageTest", __LINE__), nullptr);
}

TEST_F(LinageTest, LineLengthsFillNoMoreRowsThanAsked) {
  Junction* junction = Make();
  for (int32_t type : {201, 202, 100}) {
    Linage* line = FindOrCreateArmLinage(junction, nullptr, Entry(type, 0), true, "LinageTest", __LINE__);
    LinagePolyline* piece = AddLinagePolyline(line);
    SetLine(&piece->PLine, {Pt(0, 0), Pt(3 * kMetre, 4 * kMetre)});
  }
  LinageLength rows[3] = {};
  EXPECT_EQ(GetLinageLineLength(junction, nullptr, rows, 2), 2);
  EXPECT_EQ(rows[0].Type, 201);
  EXPECT_EQ(std::u16string(rows[0].Text), u"Central Roundel");
  EXPECT_DOUBLE_EQ(rows[0].Length, 5 * kMetre);
  EXPECT_EQ(rows[2].Type, 0);  // untouched
  // A single row asked for: the first kind's, then the count stops.
  LinageLength one[2] = {};
  EXPECT_EQ(GetLinageLineLength(junction, nullptr, one, 1), 1);
  EXPECT_EQ(one[0].Type, 201);
  EXPECT_DOUBLE_EQ(one[0].Length, 5 * kMetre);
  EXPECT_EQ(one[1].Type, 0);
  EXPECT_EQ(GetLinageLineLength(junction, nullptr, one, 0), 0);
  junction->Flags2 &= ~kJunctionMarkingsShown;
  EXPECT_EQ(GetLinageLineLength(junction, nullptr, rows, 3), 0);
}

TEST_F(LinageTest, TheMarkingSolutionIsSupportedOnlyWhereTheHostTakesIt) {
  Junction* junction = Make();
  struct Case {
    int32_t solution, product, expected;
  };
  const int32_t product = Settings->HostProductCode;
  for (const Case& c : {Case{2, 1, 1}, Case{2, 6, 1}, Case{2, 0, -1}, Case{2, 5, -1}, Case{0, 5, 1}, Case{1, 1, -1}}) {
    drawing_->Settings()->LinageSolution = c.solution;
    Settings->HostProductCode = c.product;
    EXPECT_EQ(IsLinageSolutionSupported(junction), c.expected) << c.solution << " " << c.product;
  }
  Settings->HostProductCode = product;
  drawing_->Settings()->LinageSolution = 0;
  junction->HostData.DrawingSettings = nullptr;
  EXPECT_EQ(IsLinageSolutionSupported(junction), -1);
  junction->HostData.DrawingSettings = drawing_->Settings();
}

int32_t gLineAllocations = 0;
bool FailThirdLine(int32_t structId, int32_t) { return structId == kStructIdLinage && ++gLineAllocations == 3; }

TEST_F(LinageTest, ACopyThatFailsPartWayLeavesTheDestinationEmpty) {
  Junction* source = Make();
  for (int32_t type : {201, 202, 203, 100})
    AddLinagePolyline(FindOrCreateArmLinage(source, nullptr, Entry(type, 0), true, "LinageTest", __LINE__));
  OwnedJunction destination = junction_fixture::FourArmRoundabout(drawing_->Settings(), false);
  gLineAllocations = 0;
  SetAllocationFailureHook(FailThirdLine);
  EXPECT_EQ(CloneJunctionLinage(destination.get(), source, "LinageTest", __LINE__), -1);
  SetAllocationFailureHook(nullptr);
  EXPECT_EQ(destination->Linage.Lines.Head, nullptr);
  EXPECT_EQ(CloneJunctionLinage(destination.get(), source, "LinageTest", __LINE__), 1);
  EXPECT_EQ(CountLListElements(&destination->Linage.Lines), 4);
}

TEST_F(LinageTest, TidyingAStandardFreesTheDeletedEntries) {
  Make();
  Entry(201, 0)->Flags |= kLinageDeleted;
  Entry(202, 0);
  Entry(203, 0)->Flags |= kLinageDeleted;
  LinkedList copy{};
  ASSERT_EQ(CloneLinageStandardList(&copy, &standard_->JunctionLinageStandard.Entries, "LinageTest", __LINE__), 1);
  EXPECT_EQ(CountLListElements(&copy), 3);
  DropLinageStandardList(&copy);
  ASSERT_EQ(TidyUpLinageStandard(&standard_->JunctionLinageStandard, "LinageTest", __LINE__), 1);
  ASSERT_EQ(CountLListElements(&standard_->JunctionLinageStandard.Entries), 1);
  const auto* kept = static_cast<const DesignStandard_Linage*>(standard_->JunctionLinageStandard.Entries.Head);
  EXPECT_EQ(kept->Type, 202);
  EXPECT_EQ(TidyUpLinageStandard(nullptr, "LinageTest", __LINE__), -1);
}

TEST_F(LinageTest, CloningAMarkingStandardTakesItsFlagsAndAppendsItsEntries) {
  Make();
  Entry(201, 0);
  Entry(202, 0);
  standard_->JunctionLinageStandard.Flags = 0x5;
  DesignStandard_JunctionLinage destination{};
  DesignStandard_Linage* held = nullptr;
  ASSERT_EQ(NewLinageStandard(&held, nullptr, "LinageTest", __LINE__), 1);
  held->Type = 100;
  AddToLList(held, &destination.Entries);
  ASSERT_EQ(CloneLinageStandard(&destination, &standard_->JunctionLinageStandard), 1);
  EXPECT_EQ(destination.Flags, 0x5);
  std::vector<int32_t> types;
  for (const void* item = destination.Entries.Head; item; item = HeaderOf(item)->Next)
    types.push_back(static_cast<const DesignStandard_Linage*>(item)->Type);
  EXPECT_EQ(types, (std::vector<int32_t>{100, 201, 202}));
  DropLinageStandardList(&destination.Entries);
  EXPECT_EQ(CloneLinageStandard(nullptr, &standard_->JunctionLinageStandard), -1);
  EXPECT_EQ(NewLinageStandard(nullptr, nullptr, "LinageTest", __LINE__), -1);
}

TEST_F(LinageTest, DroppingAnArmDropsItsMarkingLines) {
  Junction* junction = Make();
  Entry(100, 0);
  Entry(201, 0);
  ASSERT_EQ(CalculateLinage(junction), 1);
  ASSERT_EQ(CountLListElements(&junction->Linage.Lines), 5);
  EXPECT_EQ(DropArmLinage(junction, Arm(2)), 1);
  EXPECT_EQ(CountLListElements(&junction->Linage.Lines), 4);
  for (const Linage* line : Lines(junction)) EXPECT_NE(line->Arm, Arm(2));
}

// ---------------------------------------------------------------------------
// The generation driver

TEST_F(LinageTest, WithoutMarkingEntriesNoLinesAreMadeAndIntersectionsAreRefused) {
  Junction* junction = Make();
  EXPECT_EQ(CalculateLinage(junction), 1);
  EXPECT_EQ(junction->Linage.Lines.Head, nullptr);
  OwnedJunction intersection =
      testing_support::JunctionBuilder(drawing_->Settings(), kJunctionKindIntersection).Arms({0, 90, 180}).Build();
  ASSERT_TRUE(intersection);
  intersection->Standard = standard_.get();
  Entry(201, 0);
  EXPECT_EQ(CalculateLinage(intersection.get()), -1);
  EXPECT_EQ(intersection->Linage.Lines.Head, nullptr);
  intersection->Standard = nullptr;
  junction->Standard = nullptr;
  EXPECT_EQ(GenerateJunctionLinage(junction), -1);
  EXPECT_EQ(junction->Linage.Lines.Head, nullptr);
}

TEST_F(LinageTest, KindsWithoutGeometryGetVisibleEmptyLines) {
  Junction* junction = Make();
  Entry(105, 0);
  Entry(204, 106);
  ASSERT_EQ(CalculateLinage(junction), 1);
  ASSERT_EQ(Lines(junction).size(), 8u);
  for (const Linage* line : Lines(junction)) {
    EXPECT_TRUE(line->Flags & kLinageVisible);
    EXPECT_EQ(line->Polylines.Head, nullptr);
  }
}

TEST_F(LinageTest, ASlipLaneKindWithoutSlipLanesMakesNoLineAndLosesItsOldOne) {
  Junction* junction = Make();
  for (int32_t type : {230, 231, 232, 233, 234, 235}) Entry(type, 0);
  // A line of an earlier run, from the time the arm had slip lanes.
  const auto* first = static_cast<const DesignStandard_Linage*>(standard_->JunctionLinageStandard.Entries.Head);
  ASSERT_NE(FindOrCreateArmLinage(junction, Arm(0), first, true, "LinageTest", __LINE__), nullptr);
  ASSERT_EQ(CalculateLinage(junction), 1);
  EXPECT_EQ(junction->Linage.Lines.Head, nullptr);
}

TEST_F(LinageTest, ASlipLaneLineGoesWithoutBeingTouchedAgain) {
  // The arm has slip lanes when the line is found, but the generator finds
  // none where it looks (the exit kinds look at the arm before): it frees
  // its line, and the run carries on with the next entry.
  Junction* junction = Make();
  Arm(0)->Flags |= kArmHasSlipLanes;
  Entry(230, 0);
  Entry(201, 0);
  ASSERT_EQ(CalculateLinage(junction), 1);
  ASSERT_NE(LineOf(junction, 230, 0, Arm(0)), nullptr);
  EXPECT_EQ(LineOf(junction, 230, 0, Arm(1)), nullptr);
  EXPECT_NE(LineOf(junction, 201, 0), nullptr);
}

TEST_F(LinageTest, AnInvalidJunctionWideLineIsReportedAndStillBuilt) {
  Junction* junction = Make();
  DesignStandard_Linage* entry = Entry(201, 0);
  CopyTosChar("LinageTest", __LINE__, &entry->Name, u"Ring %1 %s");
  entry->Percent.ValueBits |= kValueMinimumSet | kValueDefaultSet;
  entry->Percent.MinValue = 20000;
  entry->Percent.DefaultValue = 10000;
  ASSERT_EQ(CalculateLinage(junction), 1);
  EXPECT_NE(testing_support::CommandLineCapture().find(
                u"Roundel Road Marking Error Invalid Road Marking Percent Minimum on 'Ring %1 %s'"),
            std::u16string::npos)
      << std::string(testing_support::CommandLineCapture().begin(), testing_support::CommandLineCapture().end());
  const Linage* line = LineOf(junction, 201, 0);
  ASSERT_NE(line, nullptr);
  ASSERT_EQ(Pieces(line).size(), 1u);
  EXPECT_NEAR(Dist(Pieces(line)[0]->PLine.FirstVertex->Point, junction->Location), 15 * kMetre, 1e-6);
}

TEST_F(LinageTest, LineValuesAreCheckedInTheirOrder) {
  Junction* junction = Make();
  DesignStandard_Linage* entry = Entry(201, 0);
  entry->LateralOffset.ValueBits |= kValueMinimumSet | kValueMaximumSet;
  entry->LateralOffset.MinValue = -1000000;
  entry->LateralOffset.MaxValue = 1000000;
  entry->AngularOffset.ValueBits |= kValueMaximumSet;
  entry->AngularOffset.MaxValue = 45000;
  Linage* line = FindOrCreateArmLinage(junction, nullptr, entry, true, "LinageTest", __LINE__);
  struct Case {
    std::function<void(Linage*)> change;
    int32_t code;
  };
  const Case cases[] = {
      {[](Linage*) {}, 0},
      {[](Linage* l) { l->LateralOffset = -1.001 * kMetre; }, 12},
      {[](Linage* l) { l->LateralOffset = 1.001 * kMetre; }, 13},
      {[](Linage* l) { l->AngularOffset = 0.8; }, 15},
      {[](Linage* l) { l->TangentialOffset = 100; }, 0},
      {[](Linage* l) { l->StandardID = 0; }, 6},
      {[](Linage* l) { l->Junction = nullptr; }, 4},
      {[](Linage* l) { l->EntityLevel = 4; }, 3},
      {[](Linage* l) { l->SubType = 139; }, 2},
      {[](Linage* l) { l->Type = 237; }, 1},
      {[](Linage* l) { l->Standard = nullptr; }, 18},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    Linage copy = *line;
    cases[i].change(&copy);
    EXPECT_EQ(CheckLinageValues(&copy), cases[i].code) << i;
  }
  junction->HostData.DrawingSettings = nullptr;
  Linage copy = *line;
  copy.LateralOffset = 5 * kMetre;
  EXPECT_EQ(CheckLinageValues(&copy), 0);  // nothing to check against
  junction->HostData.DrawingSettings = drawing_->Settings();
}

// A marking from (0, 0) to (100 m, 0) split at a crossing whose outer edge
// lies across it at x = 40 m and inner edge at x = 44 m.
TEST_F(LinageTest, ACrossingSplitsAMarkingAtItsEdgesLessTheLongitudinalOffset) {
  Make();
  JunctionArmCrossing crossing{};
  SetLine(&crossing.OuterLine, {Pt(40 * kMetre, -2 * kMetre), Pt(40 * kMetre, 2 * kMetre)});
  SetLine(&crossing.InnerLine, {Pt(44 * kMetre, -2 * kMetre), Pt(44 * kMetre, 2 * kMetre)});
  for (double offset : {0.0, 1.0}) {
    Linage line{};
    line.Header.StructID = kStructIdLinage;
    line.Type = 100;
    line.LongitudinalOffset = offset * kMetre;
    LinagePolyline item{};
    SetLine(&item.PLine, {Pt(0, 0), Pt(100 * kMetre, 0)});
    ASSERT_TRUE(SplitLinageAtCrossing(&line, &item, &crossing, 1));
    const auto parts = Pieces(&line);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_NEAR(parts[0]->PLine.FirstVertex->x, 0, 1e-6);
    EXPECT_NEAR(parts[0]->PLine.LastVertex->x, (40 - offset) * kMetre, 1e-3) << offset;
    EXPECT_NEAR(parts[1]->PLine.FirstVertex->x, (44 + offset) * kMetre, 1e-3) << offset;
    EXPECT_NEAR(parts[1]->PLine.LastVertex->x, 100 * kMetre, 1e-6);
    EXPECT_EQ(parts[0]->SegmentCode, -130);
    EXPECT_EQ(parts[1]->SegmentCode, -131);
    DropLinagePolylines(&line);
    DropsPLineVertexList(&item.PLine);
  }
  Linage line{};
  LinagePolyline item{};
  JunctionArmCrossing none{};
  EXPECT_FALSE(SplitLinageAtCrossing(&line, &item, &none, 1));
  DropsPLineVertexList(&crossing.OuterLine);
  DropsPLineVertexList(&crossing.InnerLine);
}

TEST_F(LinageTest, PolylineOperationsOfTheGenerators) {
  Make();
  sPLine line;
  SetLine(&line, {Pt(0, 0), Pt(10, 0)});
  sPLine far;
  SetLine(&far, {Pt(20, -1), Pt(20, 1)});
  // No crossing and no fallback: left as it is.
  EXPECT_FALSE(TrimPolylineAtLineOrPoint(&line, &far, 0, true, nullptr));
  EXPECT_EQ(Points(line).size(), 2u);
  EXPECT_EQ(line.LastVertex->x, 10);
  // Fallback 1: the point nearest the cutter's first vertex.
  EXPECT_TRUE(TrimPolylineAtLineOrPoint(&line, &far, 1, true, nullptr));
  EXPECT_EQ(line.LastVertex->x, 10);
  sPLine cutter;
  SetLine(&cutter, {Pt(4, -1), Pt(4, 1)});
  EXPECT_TRUE(TrimPolylineAtLineOrPoint(&line, &cutter, 0, false, nullptr));
  EXPECT_NEAR(line.FirstVertex->x, 4, 1e-9);
  EXPECT_NEAR(line.LastVertex->x, 10, 1e-9);
  const sPoint p = Pt(6, 3);
  EXPECT_TRUE(TrimPolylineAtLineOrPoint(&line, nullptr, 0, true, &p));
  EXPECT_NEAR(line.LastVertex->x, 6, 1e-9);
  EXPECT_FALSE(TrimPolylineAtLineOrPoint(&line, nullptr, 0, true, nullptr));
  ExtendPolylineEnd(&line, 2);
  EXPECT_NEAR(line.LastVertex->x, 8, 1e-9);
  ExtendPolylineEnd(&line, -2);
  EXPECT_NEAR(line.LastVertex->x, 8, 1e-9);
  for (sPLine* l : {&line, &far, &cutter}) DropsPLineVertexList(l);
  // Arcs about a centre: the shorter way for direction 0, the long way
  // clockwise for a positive one.
  const sPoint c = Pt(0, 0), a = Pt(10, 0), b = Pt(0, 10);
  for (double direction : {0.0, 1.0, -1.0}) {
    LinagePolyline item{};
    AppendArcAroundCentre(&item, &a, &b, &c, direction, 0.1);
    const double expected = (direction > 0 ? 1.5 : 0.5) * std::numbers::pi * 10;
    EXPECT_NEAR(Length(item.PLine), expected, 0.01) << direction;
    for (const sPLineVertex* v = item.PLine.FirstVertex; v && v->Next; v = v->Next)
      EXPECT_GT(Dist(v->Point, v->Next->Point), 0.1 / 1000) << direction;
    DropsPLineVertexList(&item.PLine);
  }
}

TEST_F(LinageTest, HatchedAndClosedPolylinesAreNeverSimplified) {
  Junction* junction = Make();
  Entry(206, 0);
  Entry(203, 0);
  junction->Linage.Flags |= kLinageSimplify;
  auto counts = [&] {
    EXPECT_EQ(CalculateLinage(junction), 1);
    std::vector<size_t> out;
    for (const LinagePolyline* piece : Pieces(LineOf(junction, 206, 0, Arm(0)))) out.push_back(Points(piece->PLine).size());
    for (const LinagePolyline* piece : Pieces(LineOf(junction, 203, 0))) out.push_back(Points(piece->PLine).size());
    return out;
  };
  const int32_t product = Settings->HostProductCode;
  Settings->HostProductCode = 0;
  const std::vector<size_t> plain = counts();  // no host product: nothing is simplified
  ASSERT_EQ(plain.size(), 3u);
  Settings->HostProductCode = 1;
  const std::vector<size_t> simplified = counts();
  Settings->HostProductCode = product;
  ASSERT_EQ(simplified.size(), 3u);
  EXPECT_GT(plain[0], 5u);
  EXPECT_LT(simplified[0], plain[0]);  // the open arc becomes one bulge
  EXPECT_EQ(simplified[1], 361u);      // the hatched ring
  EXPECT_EQ(simplified[2], 361u);      // and its hole keep every vertex
}

TEST_F(LinageTest, ASecondRunGivesTheSameLinesAndKeepsTheUsersSettings) {
  Junction* junction = Make();
  for (int32_t type : {100, 101, 106, 107, 111, 112, 113, 114, 201, 202, 203, 205, 206}) Entry(type, 0, 300000);
  Entry(204, 107, 0, 0, kLinageEntryPathPiece);
  Entry(204, 101);
  ASSERT_EQ(CalculateLinage(junction), 1);
  auto snapshot = [&] {
    std::vector<std::vector<std::pair<double, double>>> out;
    for (const Linage* line : Lines(junction))
      for (const LinagePolyline* piece : Pieces(line)) {
        out.emplace_back();
        for (const sPoint& p : Points(piece->PLine)) out.back().emplace_back(p.x, p.y);
      }
    return out;
  };
  const auto first = snapshot();
  const size_t lines = Lines(junction).size();
  ASSERT_GT(first.size(), 20u);
  ASSERT_EQ(CalculateLinage(junction), 1);
  EXPECT_EQ(Lines(junction).size(), lines);  // the derived lines were made again, not added
  EXPECT_EQ(snapshot(), first);
  Linage* hidden = LineOf(junction, 100, 0, Arm(1));
  hidden->Flags &= ~kLinageVisible;
  ASSERT_EQ(CalculateLinage(junction), 1);
  EXPECT_EQ(LineOf(junction, 100, 0, Arm(1)), hidden);
  EXPECT_FALSE(hidden->Flags & kLinageVisible);
  EXPECT_EQ(hidden->Polylines.Head, nullptr);
}

// ---------------------------------------------------------------------------
// Arm, yield and slip-lane kinds

std::vector<sPoint> Mirrored(std::vector<sPoint> points) {
  for (sPoint& p : points) p.y = -p.y;
  return points;
}

TEST_F(LinageTest, DrivingOnTheLeftMirrorsTheArmLinesAndMovesTheSideBit) {
  struct Kind {
    int32_t type;
    bool sideBitOnTheRight;
  };
  for (const Kind& kind : {Kind{100, true}, Kind{106, false}, Kind{101, false}, Kind{107, true}}) {
    std::vector<std::vector<sPoint>> sides[2];
    for (bool mirrored : {false, true}) {
      Junction* junction = Make(mirrored);
      Entry(kind.type, 0, 300000);
      ASSERT_EQ(CalculateLinage(junction), 1);
      const auto pieces = Pieces(LineOf(junction, kind.type, 0, Arm(1)));
      ASSERT_EQ(pieces.size(), 1u) << kind.type;
      EXPECT_EQ((pieces[0]->Flags & kLinagePieceSide) != 0, kind.sideBitOnTheRight != mirrored) << kind.type;
      sides[mirrored].push_back(Points(pieces[0]->PLine));
      DropLinageStandardList(&standard_->JunctionLinageStandard.Entries);
    }
    ASSERT_EQ(sides[0][0].size(), sides[1][0].size()) << kind.type;
    const auto back = Mirrored(sides[1][0]);
    for (size_t i = 0; i < back.size(); ++i) EXPECT_LT(Dist(back[i], sides[0][0][i]), 1e-3) << kind.type << " " << i;
  }
  // The entry's nearside, 0.3 m off its outer line, ends on the yield line.
  Junction* junction = Make(false);
  Entry(100, 0, 300000);
  ASSERT_EQ(CalculateLinage(junction), 1);
  const sPLine& nearside = Pieces(LineOf(junction, 100, 0, Arm(0)))[0]->PLine;
  EXPECT_NEAR(DistanceTo(Arm(0)->Entry.CalculatedLines.OuterDefinitionLine, nearside.FirstVertex->Point), 0.3 * kMetre, 1);
  EXPECT_NEAR(nearside.LastVertex->x, 28 * kMetre, 1);
}

TEST_F(LinageTest, SlipLaneEdgesCarryTheSideBitOfTheirSideAndTheOffsideEndsOnTheNearside) {
  // Arm 1's slip lanes, laid out in its frame beside both outer lines (|w|
  // 8 m): the slip lane's inner edge at |w| 9 m from d 60 m in to 40 m, its
  // outer edge at |w| 12 m, the merge point at d 50 m, |w| 8.5 m. An offside
  // (no offset) keeps the inner edge from its nearest point to the merge
  // point on, turned round, and ends at the outer line's nearest point to it.
  struct Kind {
    int32_t type;
    bool entry;
    bool sideBitOnTheRight;
    std::vector<std::pair<double, double>> points;  // (d, |w|) in metres
  };
  const Kind kinds[] = {
      {230, true, true, {{60, 12}, {40, 12}}},
      {231, false, false, {{60, 12}, {40, 12}}},
      {234, true, true, {{40, 9}, {50, 9}, {50, 8}}},
      {235, false, false, {{40, 9}, {50, 9}, {50, 8}}},
  };
  for (const Kind& kind : kinds) {
    for (bool mirrored : {false, true}) {
      Junction* junction = Make(mirrored);
      for (int32_t i = 0; i < 4; ++i) Arm(i)->Flags |= kArmHasSlipLanes;
      const double k = kind.entry ? 1 : -1;
      JunctionArmCalculatedLines& lines = kind.entry ? Arm(1)->Entry.CalculatedLines : Arm(1)->Exit.CalculatedLines;
      SetLine(&lines.SlipLaneInnerDefinitionLine, {At(1, 60, 9 * k), At(1, 40, 9 * k)});
      SetLine(&lines.SlipLaneOuterDefinitionLine, {At(1, 60, 12 * k), At(1, 40, 12 * k)});
      lines.SLPointMerge = At(1, 50, 8.5 * k);
      Entry(kind.type, 0);
      ASSERT_EQ(CalculateLinage(junction), 1);
      const auto pieces = Pieces(LineOf(junction, kind.type, 0, Arm(1)));
      ASSERT_EQ(pieces.size(), 1u) << kind.type << " " << mirrored;
      EXPECT_EQ((pieces[0]->Flags & kLinagePieceSide) != 0, kind.sideBitOnTheRight != mirrored)
          << kind.type << " " << mirrored;
      const std::vector<sPoint> points = Points(pieces[0]->PLine);
      ASSERT_EQ(points.size(), kind.points.size()) << kind.type << " " << mirrored;
      for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_LT(Dist(points[i], At(1, kind.points[i].first, kind.points[i].second * k)), 1)
            << kind.type << " " << mirrored << " " << i;
      }
      DropLinageStandardList(&standard_->JunctionLinageStandard.Entries);
    }
  }
}

TEST_F(LinageTest, TheRoadCentreNeedsAnArmWithoutCentreGapAndTheSplitterFollowsTheInnerLines) {
  Junction* junction = Make();
  Entry(110, 0, 0, 2000000);
  Entry(103, 0);
  ASSERT_EQ(CalculateLinage(junction), 1);
  EXPECT_EQ(LineOf(junction, 110, 0, Arm(0))->Polylines.Head, nullptr);  // the 1 m centre gap
  const auto outline = Pieces(LineOf(junction, 103, 0, Arm(0)));
  ASSERT_EQ(outline.size(), 1u);
  sPLine entry, exit;
  GetInnerDefinitionLine(junction, Arm(0), 0, &entry);
  GetInnerDefinitionLine(junction, Arm(0), 1, &exit);
  ASSERT_TRUE(sPLine::IsALine(&entry) && sPLine::IsALine(&exit));
  const std::vector<sPoint> points = Points(outline[0]->PLine);
  EXPECT_LT(Dist(points.front(), entry.FirstVertex->Point), 1e-6);
  EXPECT_LT(Dist(points.back(), points.front()), 1e-6);  // closed by repeating its start
  // The arc between the yield points lies on the circle through them.
  for (const sPoint& p : points) {
    if (DistanceTo(entry, p) > 1 && DistanceTo(exit, p) > 1) {
      EXPECT_NEAR(Dist(p, junction->Location), Dist(Arm(0)->Entry.IntersectPoints.PointA, junction->Location), 1);
    }
  }
  DropsPLineVertexList(&entry);
  DropsPLineVertexList(&exit);
  Arm(0)->RoadCentreGapWidth = 0;
  ASSERT_EQ(CalculateLinage(junction), 1);
  const auto centre = Pieces(LineOf(junction, 110, 0, Arm(0)));
  ASSERT_EQ(centre.size(), 1u);
  EXPECT_LT(Dist(centre[0]->PLine.FirstVertex->Point, At(0, 100, 0)), 1);
  EXPECT_LT(Dist(centre[0]->PLine.LastVertex->Point, At(0, 37, 0)), 1);  // 2 m short of PointH1
}

TEST_F(LinageTest, AMarkingSplitAtTheArmsCrossingLeavesItClear) {
  Junction* junction = Make();
  Arm(0)->Flags |= kArmHasCrossings;
  JunctionArmCrossing& crossing = Arm(0)->Entry.Crossing;
  SetLine(&crossing.OuterLine, {At(0, 40, 0), At(0, 40, 10)});
  SetLine(&crossing.InnerLine, {At(0, 36, 0), At(0, 36, 10)});
  Entry(100, 0, 0, 0, kLinageSplitAtCrossing);
  Entry(111, 0, 0, 0, kLinageSplitAtCrossing);
  Entry(113, 0, 0, 0, kLinageSplitAtCrossing);  // a kind that is never split
  ASSERT_EQ(CalculateLinage(junction), 1);
  struct Case {
    int32_t type, first, second;
  };
  for (const Case& c : {Case{100, -130, -131}, Case{111, -134, -135}}) {
    const auto pieces = Pieces(LineOf(junction, c.type, 0, Arm(0)));
    ASSERT_EQ(pieces.size(), 2u) << c.type;
    EXPECT_EQ(pieces[0]->SegmentCode, c.first);
    EXPECT_EQ(pieces[1]->SegmentCode, c.second);
    EXPECT_NEAR(pieces[0]->PLine.FirstVertex->x, 60 * kMetre, 1);
    EXPECT_NEAR(pieces[0]->PLine.LastVertex->x, 40 * kMetre, 1);
    EXPECT_NEAR(pieces[1]->PLine.FirstVertex->x, 36 * kMetre, 1);
    EXPECT_NEAR(pieces[1]->PLine.LastVertex->x, 28 * kMetre, 1);
    for (const LinagePolyline* piece : pieces)
      for (const sPoint& p : Points(piece->PLine)) EXPECT_FALSE(p.x > 36.001 * kMetre && p.x < 39.999 * kMetre);
  }
  EXPECT_EQ(Pieces(LineOf(junction, 113, 0, Arm(0))).size(), 1u);
  // Another arm has no crossing: its markings stay whole.
  EXPECT_EQ(Pieces(LineOf(junction, 100, 0, Arm(1))).size(), 1u);
}

TEST_F(LinageTest, EntryLanesReachTheYieldLineAndTheYieldLaneBreaksAtThem) {
  Junction* junction = Make();
  Entry(111, 0);
  Entry(114, 0);
  ASSERT_EQ(CalculateLinage(junction), 1);
  // The lane line (60 m to 30 m) lengthened by its 3.5 m lane width, cut
  // where it crosses the yield line at 28 m.
  const auto lanes = Pieces(LineOf(junction, 111, 0, Arm(0)));
  ASSERT_EQ(lanes.size(), 1u);
  EXPECT_LT(Dist(lanes[0]->PLine.FirstVertex->Point, At(0, 60, 4.5)), 1);
  EXPECT_LT(Dist(lanes[0]->PLine.LastVertex->Point, At(0, 28, 4.5)), 1);
  // From PointA to the lane line, then from the lane line's end to the
  // outer line.
  const auto yield = Pieces(LineOf(junction, 114, 0, Arm(0)));
  ASSERT_EQ(yield.size(), 2u);
  EXPECT_LT(Dist(yield[0]->PLine.FirstVertex->Point, At(0, 28, 1)), 1);
  EXPECT_LT(Dist(yield[0]->PLine.LastVertex->Point, At(0, 28, 4.5)), 1);
  EXPECT_LT(Dist(yield[1]->PLine.FirstVertex->Point, At(0, 30, 4.5)), 1);
  EXPECT_LT(Dist(yield[1]->PLine.LastVertex->Point, At(0, 30, 8)), 1);
}

TEST_F(LinageTest, StripesLeaveOutTheSlotsOfTheDisabledMap) {
  Junction* junction = Make();
  for (int32_t i = 0; i < 40; ++i)
    SetLine(&Arm(0)->RumbleStrip.Stripes[i], {At(0, 40 + i * 0.5, 1), At(0, 40 + i * 0.5, 8)});
  Arm(0)->RumbleStrip.StripeDisabledMap0 = 0x1;
  Arm(0)->RumbleStrip.StripeDisabledMap1 = 0x2;  // slot 33
  Entry(130, 0);
  ASSERT_EQ(CalculateLinage(junction), 1);
  const auto pieces = Pieces(LineOf(junction, 130, 0, Arm(0)));
  EXPECT_EQ(pieces.size(), 62u);
  std::vector<double> stations;
  for (const LinagePolyline* piece : pieces)
    if (piece->PLine.FirstVertex) stations.push_back(std::round(piece->PLine.FirstVertex->x / kMetre * 2) / 2);
  ASSERT_EQ(stations.size(), 38u);
  for (double d : stations) {
    EXPECT_NE(d, 40.0);
    EXPECT_NE(d, 56.5);
  }
}

// ---------------------------------------------------------------------------
// Circulatory and roundel kinds

TEST_F(LinageTest, RoundelApronAndConcentricRingsLieOnTheirRadii) {
  Junction* junction = Make();
  Entry(201, 0, 100000);
  Entry(202, 0, 100000);
  Entry(203, 0);
  Entry(204, 101, 200000);
  ASSERT_EQ(CalculateLinage(junction), 1);
  const sPoint& c = junction->Location;
  struct Case {
    int32_t type, subType;
    size_t pieces;
    double radius;
  };
  for (const Case& k : {Case{201, 0, 1, 15.1}, Case{202, 0, 1, 17.1}, Case{203, 0, 2, 17}, Case{204, 101, 1, 22.2}}) {
    const auto pieces = Pieces(LineOf(junction, k.type, k.subType));
    ASSERT_EQ(pieces.size(), k.pieces) << k.type;
    for (const sPoint& p : Points(pieces[0]->PLine)) ASSERT_NEAR(Dist(p, c), k.radius * kMetre, 1 * kMm) << k.type;
  }
  const sPLine& ring = Pieces(LineOf(junction, 204, 101))[0]->PLine;
  EXPECT_NEAR(Dist(ring.FirstVertex->Point, ring.LastVertex->Point), 1 * kMm, 1e-6);
  EXPECT_FALSE(ring.Closed);
  const auto hatch = Pieces(LineOf(junction, 203, 0));
  EXPECT_EQ(hatch[0]->Flags & kLinagePieceHatched, kLinagePieceHatched);
  EXPECT_EQ(hatch[0]->HatchStyle, 20064);
  EXPECT_EQ(hatch[1]->Flags & kLinagePieceHole, kLinagePieceHole);
  EXPECT_NEAR(Dist(hatch[1]->PLine.FirstVertex->Point, c), 15 * kMetre, 1);
  // Without an apron there is nothing to hatch; the apron circle stays.
  Roundabout()->ApronWidth = 0;
  ASSERT_EQ(CalculateLinage(junction), 1);
  EXPECT_EQ(LineOf(junction, 203, 0)->Polylines.Head, nullptr);
  ASSERT_EQ(Pieces(LineOf(junction, 202, 0)).size(), 1u);
  EXPECT_NEAR(Dist(Pieces(LineOf(junction, 202, 0))[0]->PLine.FirstVertex->Point, c), 15.1 * kMetre, 1);
}

// The arm's circulatory splitter runs round the outside edge across the arm's
// mouth (1.93 m here), from the exit's corner to the entry's, each end pulled
// half a metre in along the circle.
TEST_F(LinageTest, TheCirculatorySplitterIsPulledInAlongTheCircleAtBothEnds) {
  Junction* junction = Make();
  Entry(206, 0, 0, 500000);
  ASSERT_EQ(CalculateLinage(junction), 1);
  const JunctionArm* arm = Arm(0);
  const sPoint& c = junction->Location;
  const double r = JunctionRoundabout::OutsideETWRadius(junction);
  auto direction = [&](const sPoint& p) { return std::atan2(p.y - c.y, p.x - c.x); };
  auto along = [&](double from, double to) { return r * std::fabs(std::remainder(to - from, 2 * std::numbers::pi)); };
  const double a = direction(arm->Exit.IntersectPoints.PointA);
  const double b = direction(arm->Entry.IntersectPoints.PointA);
  const auto pieces = Pieces(LineOf(junction, 206, 0, arm));
  ASSERT_EQ(pieces.size(), 1u);
  const sPLine& arc = pieces[0]->PLine;
  EXPECT_NEAR(Dist(arc.FirstVertex->Point, c), r, 1 * kMm);
  EXPECT_NEAR(Dist(arc.LastVertex->Point, c), r, 1 * kMm);
  EXPECT_NEAR(along(a, direction(arc.FirstVertex->Point)), 0.5 * kMetre, 1 * kMm);
  EXPECT_NEAR(along(b, direction(arc.LastVertex->Point)), 0.5 * kMetre, 1 * kMm);
  EXPECT_NEAR(Length(arc), along(a, b) - 1 * kMetre, 10 * kMm);
}

TEST_F(LinageTest, ConcentricSplitterArcsAllHaveTheLengthOfTheFirst) {
  Junction* junction = Make();
  Roundabout()->CirculatoryLanes = 3;
  Roundabout()->CirculatoryLaneWidths[2] = 5 * kMetre;
  Entry(204, 102);
  Entry(204, 104);
  ASSERT_EQ(CalculateLinage(junction), 1);
  for (int32_t sub : {102, 104}) LineOf(junction, 204, sub, Arm(0))->AngularOffset = 0.2;
  ASSERT_EQ(CalculateLinage(junction), 1);
  for (int32_t sub : {102, 104}) {
    const auto arcs = Pieces(LineOf(junction, 204, sub, Arm(0)));
    ASSERT_EQ(arcs.size(), 2u) << sub;
    for (const LinagePolyline* arc : arcs) EXPECT_NEAR(Length(arc->PLine), 22 * kMetre * 0.2, 1 * kMm) << sub;
    EXPECT_NEAR(Dist(arcs[1]->PLine.FirstVertex->Point, junction->Location), 27 * kMetre, 1);
  }
  // The splitter's arcs are centred on the arm, those between arms half way
  // to the next arm.
  const sPLine& splitter = Pieces(LineOf(junction, 204, 102, Arm(0)))[0]->PLine;
  EXPECT_NEAR(std::atan2(splitter.FirstVertex->y + splitter.LastVertex->y, splitter.FirstVertex->x + splitter.LastVertex->x), 0, 1e-6);
  const sPLine& between = Pieces(LineOf(junction, 204, 104, Arm(0)))[0]->PLine;
  EXPECT_NEAR(std::atan2(between.FirstVertex->y + between.LastVertex->y, between.FirstVertex->x + between.LastVertex->x),
              std::numbers::pi / 4, 0.05);
}

TEST_F(LinageTest, TheFullSpiralTurnsWithTheTrafficAndKeepsAHiddenCopy) {
  for (bool mirrored : {false, true}) {
    Junction* junction = Make(mirrored);
    Entry(204, 107);
    ASSERT_EQ(CalculateLinage(junction), 1);
    Linage* line = LineOf(junction, 204, 107, Arm(0));
    ASSERT_TRUE(line->Flags & kLinageKeepHiddenCopies);
    const auto pieces = Pieces(line);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0]->Flags, kLinagePieceSpiralTail);
    EXPECT_EQ(pieces[1]->Flags, kLinagePieceSpiralTail | kLinagePieceHidden);
    EXPECT_EQ(Points(pieces[0]->PLine).size(), Points(pieces[1]->PLine).size());
    const std::vector<sPoint> points = Points(pieces[0]->PLine);
    // It starts on the island's edge of the lanes and ends on the exit's
    // lane line; along its arc the bearing from the centre turns
    // anticlockwise, clockwise when driving on the left.
    EXPECT_NEAR(Dist(points.front(), junction->Location), 17 * kMetre, 1);
    EXPECT_LT(Dist(points.back(), At(0, 30, -4.5)), 1);
    const double turn = std::atan2(points[0].x * points[1].y - points[0].y * points[1].x,
                                   points[0].x * points[1].x + points[0].y * points[1].y);
    EXPECT_EQ(turn > 0, !mirrored);
    DropLinageStandardList(&standard_->JunctionLinageStandard.Entries);
  }
}

// A spiral leaves its arc at E on the outer lane boundary (22 m, due south
// of the centre for arm 0) on the junction's quintic Bezier link to the lane
// line's end Q (30, -4.5): control points E, E + a uE, E + e r uE,
// Q - e r uQ, Q - a uQ, Q with a = 300 mm, e = |EQ| = 34.731 m, evaluated at
// floor(e / a) = 115 points. Its first point after E, at v = 1/114, lies
// 5v(1-v)^4 a uE + 10v^2(1-v)^3 e r uE + 10v^3(1-v)^2 (Q - e r uQ - E) on:
// for the full spiral (r 0.5, uE about 9.6 degrees below east where the
// widening arc ends) 12.70 + 13.01 mm along uE and 0.14 mm towards
// (12.63, 17.5), 25.78 mm; for the exit tails (r 0.55, uE about east off a
// circular arc) 12.70 + 14.32 mm and 0.14 mm towards (10.90, 17.5),
// 27.09 mm. The full spiral ends on Q once: its last step is the mirror of
// the first, 25.72 mm along -uQ and 0.16 mm towards E + e r uE - Q
// (-12.88, -20.40), 25.80 mm.
TEST_F(LinageTest, SpiralsLeaveTheirArcOnTheJunctionsBezierLink) {
  struct Case {
    int32_t subType;
    double firstStep;  // millimetres
    bool endsOnTheLaneLine;
  };
  for (const Case& c : {Case{107, 25.78, true}, Case{105, 27.09, false}}) {
    for (bool mirrored : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.subType << (mirrored ? " mirrored" : ""));
      Junction* junction = Make(mirrored);
      junction->Linage.Flags &= ~kLinageSimplify;  // every vertex as made
      Entry(204, c.subType);
      ASSERT_EQ(CalculateLinage(junction), 1);
      const LinagePolyline* spiral = nullptr;
      for (const LinagePolyline* piece : Pieces(LineOf(junction, 204, c.subType, Arm(0))))
        if (piece->Flags == kLinagePieceSpiralTail) spiral = piece;
      ASSERT_NE(spiral, nullptr);
      const std::vector<sPoint> points = Points(spiral->PLine);
      const sPoint e = At(0, 0, -22);
      size_t at = 0;
      for (size_t i = 0; i < points.size(); ++i)
        if (Dist(points[i], e) < Dist(points[at], e)) at = i;
      ASSERT_LT(Dist(points[at], e), 1);
      ASSERT_LT(at + 1, points.size());
      EXPECT_NEAR(Dist(points[at], points[at + 1]), c.firstStep * kMm, 0.15 * kMm);
      if (c.endsOnTheLaneLine) {
        ASSERT_GE(points.size(), 2u);
        EXPECT_LT(Dist(points.back(), At(0, 30, -4.5)), 1);
        EXPECT_NEAR(Dist(points[points.size() - 2], points.back()), 25.80 * kMm, 0.15 * kMm);
      }
      DropLinageStandardList(&standard_->JunctionLinageStandard.Entries);
    }
  }
}

TEST_F(LinageTest, AnExitWithThreeTwoSidedLanesStartsItsSpiralAQuarterTurnOnFromTheArm) {
  // Three exit lanes marked on both sides: the spiral follows lane line
  // h = 3 - 2 = 1 and starts on the island's edge of the lanes (17 m) a
  // quarter turn on from the direction d from the arm to the centre: arm 0's
  // entry and exit points A (28, +-1) have their midpoint at (28, 0), so d
  // points west and the start lies at d + pi/2, due south (0, -17), in
  // either driving side (the quarter turn does not follow the side).
  for (bool mirrored : {false, true}) {
    SCOPED_TRACE(mirrored);
    Junction* junction = Make(mirrored);
    Arm(0)->Exit.Lanes = 3;
    Arm(0)->Flags |= 0x80000;
    SetLine(&Arm(0)->Exit.CalculatedLines.Lanes[1].LaneMarkingLine, {At(0, 60, -6), At(0, 30, -6)});
    Entry(204, 107);
    ASSERT_EQ(CalculateLinage(junction), 1);
    const auto pieces = Pieces(LineOf(junction, 204, 107, Arm(0)));
    ASSERT_EQ(pieces.size(), 2u);
    const std::vector<sPoint> points = Points(pieces[0]->PLine);
    EXPECT_LT(Dist(points.front(), Pt(0, -17 * kMetre)), 1);
    // It ends on the lane line it follows.
    EXPECT_LT(Dist(points.back(), At(0, 30, -6)), 1);
    DropLinageStandardList(&standard_->JunctionLinageStandard.Entries);
  }
}

TEST_F(LinageTest, AnExitWithOneLaneTakesItsFullSpiralFromTheArmsOwnDirectionToItsCorner) {
  // One exit lane: the spiral ends at the exit's PointA (28, -1), leaving
  // lane line h = 0. It starts on the island's edge of the lanes (17 m) in
  // the direction d from the midpoint (28, 0) of the two points A to the
  // centre, due west (-17, 0); its arc widens to the outer boundary of the
  // lanes (22 m) at the foot of the line through PointA along the exit,
  // due south of the centre (0, -22).
  for (bool mirrored : {false, true}) {
    SCOPED_TRACE(mirrored);
    Junction* junction = Make(mirrored);
    Arm(0)->Exit.Lanes = 1;
    Entry(204, 107);
    ASSERT_EQ(CalculateLinage(junction), 1);
    const LinagePolyline* spiral = nullptr;
    for (const LinagePolyline* piece : Pieces(LineOf(junction, 204, 107, Arm(0))))
      if (piece->Flags == kLinagePieceSpiralTail) spiral = piece;
    ASSERT_NE(spiral, nullptr);
    const std::vector<sPoint> points = Points(spiral->PLine);
    ASSERT_GE(points.size(), 2u);
    EXPECT_LT(Dist(points.front(), At(0, -17, 0)), 1);
    EXPECT_LT(Dist(points.back(), At(0, 28, -1)), 1);
    double nearest = Dist(points.front(), At(0, 0, -22));
    for (const sPoint& p : points) nearest = std::min(nearest, Dist(p, At(0, 0, -22)));
    EXPECT_LT(nearest, 1);
    DropLinageStandardList(&standard_->JunctionLinageStandard.Entries);
  }
}

TEST_F(LinageTest, EverySpiralTailCrossedByAnEntryGetsItsHatchedEntryPathTheFirstToo) {
  // Each arm's entry cut line crosses the spiral tail of an exit; the tail it
  // crosses nearest the centre is its own: the tail's line keeps the crossing
  // as its transition point and gains a closed hatched piece (element 20064,
  // shade 0.5). The first tail collected counts like every other.
  Junction* junction = Make();
  Entry(204, 107, 0, 0, kLinageEntryPathHatch);
  ASSERT_EQ(CalculateLinage(junction), 1);
  int32_t lines = 0;
  for (Linage* line : Lines(junction)) {
    if (line->Type != 204 || line->SubType != 107) continue;
    SCOPED_TRACE(lines);
    ++lines;
    EXPECT_EQ(line->TransitionPointSet, 1);
    int32_t hatched = 0;
    for (const LinagePolyline* piece : Pieces(line))
      if (piece->Flags & kLinagePieceHatched) {
        ++hatched;
        EXPECT_EQ(piece->PLine.Closed, 1);
        EXPECT_EQ(piece->HatchStyle, 20064);
        EXPECT_EQ(piece->HatchShadeFactor, 0.5);
      }
    EXPECT_EQ(hatched, 1);
  }
  EXPECT_EQ(lines, 4);
}

// The same spirals with the entry-path option: the calculation cuts each
// arm's entry path from the tail it crosses and hands it to its own kind.
TEST_F(LinageTest, ACalculationCutsEachEntryPathFromTheFullSpirals) {
  Junction* junction = Make();
  Entry(204, 107, 0, 0, kLinageEntryPathPiece);
  ASSERT_EQ(CalculateLinage(junction), 1);
  for (int32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const Linage* path = LineOf(junction, 204, 121, Arm(i));
    ASSERT_NE(path, nullptr);
    EXPECT_TRUE(path->Flags & kLinageDerived);
    EXPECT_EQ(Pieces(path).size(), 1u);
  }
}

// Two hand-laid tails and the entry paths of arms 0 and 1 (from PointA
// (28, 1) and (-1, 28) to their tangent points (9.825, 13.874) and
// (-13.874, 9.825) on the apron circle, 17 m). Arm 0's path crosses the
// first tail 0.3 of its way along, at (22.548, 4.862), 532.0 m2 from the
// centre squared, and the second 0.6 along, at (17.095, 8.724), 368.4 m2
// (both beyond the 17.5 m floor, 306.25 m2): arm 0 keeps the second, and
// both tails count as taken at those squares. Arm 1's path crosses the first tail at t 0.25, (-4.219, 23.456),
// 568.0 m2, not below the 532.0 already taken: the first tail stays without
// a hatch and only the second gets its transition point and hatched piece.
TEST_F(LinageTest, ATailOnceTakenByANearerCrossingIsNotTakenFartherOut) {
  Junction* junction = Make();
  struct Tail {
    JunctionArm* arm;
    sPoint from, to;  // metres
  };
  const Tail tails[] = {{Arm(0), Pt(25.2241, 3.0028), Pt(-6.8951, 25.3157)},
                        {Arm(2), Pt(16.517, 7.908), Pt(17.673, 9.540)}};
  std::vector<Linage*> lines;
  for (const Tail& t : tails) {
    Linage* line = FindOrCreateArmLinage(junction, t.arm, Entry(204, 107, 0, 0, kLinageEntryPathHatch), true,
                                         "LinageTest", __LINE__);
    LinagePolyline* tail = AddLinagePolyline(line);
    tail->Flags = kLinagePieceSpiralTail;
    SetLine(&tail->PLine, {Pt(t.from.x * kMetre, t.from.y * kMetre), Pt(t.to.x * kMetre, t.to.y * kMetre)});
    lines.push_back(line);
  }
  BuildLinageEntryPathHatches(junction);
  auto hatches = [](const Linage* line) {
    int32_t n = 0;
    for (const LinagePolyline* piece : Pieces(line)) n += (piece->Flags & kLinagePieceHatched) ? 1 : 0;
    return n;
  };
  EXPECT_EQ(lines[0]->TransitionPointSet, 0);
  EXPECT_EQ(hatches(lines[0]), 0);
  EXPECT_EQ(lines[1]->TransitionPointSet, 1);
  EXPECT_LT(Dist(lines[1]->TransitionPoint, Pt(17.095 * kMetre, 8.724 * kMetre)), 0.001 * kMetre);
  EXPECT_EQ(hatches(lines[1]), 1);
}

TEST_F(LinageTest, TheEntryPathIsCutFromASpiralTailAndHandedToItsOwnKind) {
  // A tail crossing the path of the arm before (arm 3, to the south): it
  // enters at its yield point and touches the apron circle (17 m).
  struct Case {
    const char* name;
    std::vector<sPoint> tail;
    size_t kept;  // pieces the spiral's line keeps
  };
  const Case cases[] = {
      {"ends near the crossing", {Pt(0, -15), Pt(12, -22)}, 1},
      {"runs on past the outside circle", {Pt(0, -15), Pt(12, -22), Pt(20, -30)}, 2},
  };
  for (const Case& c : cases) {
    Junction* junction = Make();
    Linage* line = FindOrCreateArmLinage(junction, Arm(0), Entry(204, 107, 0, 0, kLinageEntryPathPiece), true,
                                         "LinageTest", __LINE__);
    LinagePolyline* tail = AddLinagePolyline(line);
    tail->Flags = kLinagePieceSpiralTail;
    for (const sPoint& p : c.tail) sPLine::Add(&tail->PLine, p.x * kMetre, p.y * kMetre);
    ASSERT_TRUE(CutLinageEntryPath(junction, line)) << c.name;
    ASSERT_EQ(SplitLinageByItemType(line), 1);
    EXPECT_EQ(Pieces(line).size(), c.kept) << c.name;
    const Linage* path = LineOf(junction, 204, 121, Arm(0));
    ASSERT_NE(path, nullptr) << c.name;
    EXPECT_TRUE(path->Flags & kLinageDerived);
    ASSERT_EQ(Pieces(path).size(), 1u) << c.name;
    // It runs from the crossing with the entering path to G.
    const sPLine& piece = Pieces(path)[0]->PLine;
    EXPECT_LT(Dist(piece.FirstVertex->Point, tail->PLine.LastVertex->Point), 1) << c.name;
    EXPECT_NEAR(piece.FirstVertex->x, 7.22 * kMetre, 0.01 * kMetre) << c.name;
    if (c.kept == 1) {
      EXPECT_LT(Dist(piece.LastVertex->Point, Pt(12 * kMetre, -22 * kMetre)), 1) << c.name;
    } else {
      EXPECT_NEAR(Dist(piece.LastVertex->Point, junction->Location), 27 * kMetre, 1) << c.name;
    }
    DropLinageStandardList(&standard_->JunctionLinageStandard.Entries);
  }
}

}  // namespace

namespace {

// The whole recalculation of a built roundabout, without its slow products.
constexpr int32_t kSkipAllButMarkings = kSkipHudAndR1 | kSkipSurfaceLines | kSkipCapacityValues | kSkipFastestPaths |
                                        kSkipStripes | kSkipSignage | kSkipDesignCheck | kSkipSightLines |
                                        kSkipQuantities;

TEST_F(LinageTest, EveryRecalculationRebuildsTheMarkingsUnlessToldToSkipThem) {
  junction_ = testing_support::JunctionBuilder(drawing_->Settings()).Calculable().Arms({0, 90, 180, 270}).Build();
  ASSERT_TRUE(junction_);
  standard_ = roundabout_steps::AttachBlankStandard(junction_.get());
  junction_->HostData.DrawingSettings = drawing_->Settings();
  Entry(100, 0);
  Entry(201, 0);
  ASSERT_EQ(RecalculateJunction(junction_.get(), kSkipAllButMarkings), 1);
  ASSERT_EQ(Lines(junction_.get()).size(), 5u);
  for (const Linage* line : Lines(junction_.get())) EXPECT_EQ(Pieces(line).size(), 1u) << line->Type;
  // The entry's nearside ends on the yield line that the calculation built.
  for (int32_t i = 0; i < 4; ++i) {
    const JunctionArm* arm = junction_->ArmTable[i].Arm;
    const sPLine& nearside = Pieces(LineOf(junction_.get(), 100, 0, arm))[0]->PLine;
    EXPECT_LT(DistanceTo(arm->Entry.CalculatedLines.YieldLine, nearside.LastVertex->Point),
              CorvaldCadEntity::_1mm(junction_.get()))
        << i;
  }
  Entry(202, 0);
  ASSERT_EQ(RecalculateJunction(junction_.get(), kSkipAllButMarkings | kSkipMarkings), 1);
  EXPECT_EQ(LineOf(junction_.get(), 202, 0), nullptr);
  ASSERT_EQ(RecalculateJunction(junction_.get(), kSkipAllButMarkings), 1);
  EXPECT_NE(LineOf(junction_.get(), 202, 0), nullptr);
}

}  // namespace

// ---------------------------------------------------------------------------
// Drawing and checks

namespace {

// Keeps each primitive's kind, vertex count and closed flag.
struct Primitive {
  int32_t kind;
  size_t vertices;
  bool closed;
  double length;
};
struct RecordingSink {
  std::vector<Primitive> primitives;
  void Attach(DoFuncData* context) {
    context->EmitPrimitive = &RecordingSink::Emit;
    context->SinkData = this;
  }
  static int32_t Emit(DoFuncData* context) {
    auto* self = static_cast<RecordingSink*>(context->SinkData);
    size_t n = 0;
    double length = 0;
    for (const sPLineVertex* v = sPLine::GetFirstVertex(context->PolyLine); v; v = v->Next) {
      ++n;
      if (v->Next) length += Dist(v->Point, v->Next->Point);
    }
    self->primitives.push_back({context->PrimitiveKind, n, context->Closed != 0, length});
    return 1;
  }
  // The closed polylines and the others.
  size_t Closed() const {
    return static_cast<size_t>(std::count_if(primitives.begin(), primitives.end(), [](const Primitive& p) {
      return p.kind == kPrimitivePolyline && p.closed;
    }));
  }
};

class LinageDrawingTest : public LinageTest {
 protected:
  // Draws the junction's markings; the primitives drawn.
  std::vector<Primitive> Draw() {
    RecordingSink sink;
    DoFuncData context;
    context.Settings = drawing_->Settings();
    sink.Attach(&context);
    EXPECT_EQ(DrawLinage(junction_.get(), &context), 1);
    return sink.primitives;
  }
  // Arm 0 gets a splitter island: a triangle inside its central gap.
  void AddIsland() {
    Arm(0)->Flags |= kArmHasSplitterIsland;
    JunctionArmSplitterIsland& island = Arm(0)->SplitterIsland;
    SetLine(&island.EntryKerb.Line, {At(0, 50, 0.2), At(0, 32, 0.5)});
    SetLine(&island.ICDKerb.Line, {At(0, 32, 0.5), At(0, 32, -0.5)});
    SetLine(&island.ExitKerb.Line, {At(0, 32, -0.5), At(0, 50, -0.2)});
  }
};

TEST_F(LinageDrawingTest, AnOutsideMarkingSolutionDrawsOnlyWhileTheJunctionIsDragged) {
  Junction* junction = Make();
  Entry(201, 0);
  Entry(100, 0);
  ASSERT_EQ(CalculateLinage(junction), 1);
  struct Case {
    int32_t solution;
    bool dragged;
    size_t primitives;
  };
  for (const Case& c : {Case{0, false, 5}, Case{1, false, 0}, Case{1, true, 5}, Case{0, true, 5}}) {
    drawing_->Settings()->LinageSolution = c.solution;
    junction->HostData.IsDragging = c.dragged;
    EXPECT_EQ(Draw().size(), c.primitives) << c.solution << " " << c.dragged;
  }
  junction->HostData.IsDragging = 0;
  drawing_->Settings()->LinageSolution = 0;
  // A hidden line, a line of a hidden arm and the junction's hidden markings
  // draw nothing.
  LineOf(junction, 100, 0, Arm(1))->Flags &= ~kLinageVisible;
  Arm(2)->Flags2 &= ~kArmMarkingsShown;
  EXPECT_EQ(Draw().size(), 3u);
  junction->Flags2 &= ~kJunctionWideMarkingsShown;
  EXPECT_EQ(Draw().size(), 2u);
  junction->Flags2 &= ~kJunctionMarkingsShown;
  EXPECT_EQ(Draw().size(), 0u);
}

// Only a line numbered below 0 is junction-wide and follows the junction's
// wide-markings flag. Arms are numbered from 1, so a line numbered 0 is an
// arm's line whose arm cannot be found, and it is not drawn.
TEST_F(LinageDrawingTest, OnlyALineNumberedBelowZeroIsJunctionWide) {
  Junction* junction = Make();
  Entry(201, 0);
  ASSERT_EQ(CalculateLinage(junction), 1);
  Linage* line = LineOf(junction, 201, 0);
  ASSERT_NE(line, nullptr);
  ASSERT_EQ(line->SubEntityID, -1);
  EXPECT_EQ(Draw().size(), 1u);
  line->SubEntityID = 0;
  EXPECT_EQ(Draw().size(), 0u);
  line->SubEntityID = -1;
  junction->Flags2 &= ~kJunctionWideMarkingsShown;
  EXPECT_EQ(Draw().size(), 0u);
}

TEST_F(LinageDrawingTest, TheJunctionsOwnDrawingDrawsItsMarkings) {
  Junction* junction = Make();
  Entry(201, 0);
  Entry(100, 0);
  ASSERT_EQ(CalculateLinage(junction), 1);
  const size_t markings = Draw().size();
  ASSERT_GT(markings, 0u);
  RecordingSink sink;
  DoFuncData context;
  context.Settings = drawing_->Settings();
  sink.Attach(&context);
  EXPECT_EQ(CallService<slot::DrawJunction>(&context, junction), 1);
  // The body is drawn too: without the markings the drawing is short of
  // exactly them.
  junction->Flags2 &= ~kJunctionMarkingsShown;
  RecordingSink body;
  DoFuncData bodyContext;
  bodyContext.Settings = drawing_->Settings();
  body.Attach(&bodyContext);
  EXPECT_EQ(CallService<slot::DrawJunction>(&bodyContext, junction), 1);
  junction->Flags2 |= kJunctionMarkingsShown;
  EXPECT_EQ(sink.primitives.size() - body.primitives.size(), markings);
  // An aborted drawing draws nothing and says so.
  RecordingSink none;
  DoFuncData aborted;
  aborted.Settings = drawing_->Settings();
  aborted.Abort = 1;
  none.Attach(&aborted);
  EXPECT_EQ(CallService<slot::DrawJunction>(&aborted, junction), 0);
  EXPECT_TRUE(none.primitives.empty());
}

TEST_F(LinageDrawingTest, TheCentralHatchLeavesOutTheIslandUnlessDragged) {
  Junction* junction = Make();
  AddIsland();
  Entry(104, 0);
  ASSERT_EQ(CalculateLinage(junction), 1);
  const auto pieces = Pieces(LineOf(junction, 104, 0, Arm(0)));
  ASSERT_EQ(pieces.size(), 2u);
  ASSERT_TRUE(pieces[0]->Flags & kLinagePieceHatched);
  ASSERT_TRUE(pieces[1]->Flags & kLinagePieceHole);
  // The island's outline is the three kerbs in their own directions.
  EXPECT_LT(Dist(pieces[1]->PLine.FirstVertex->Point, At(0, 50, 0.2)), 1);
  EXPECT_LT(Dist(pieces[1]->PLine.LastVertex->Point, At(0, 50, -0.2)), 1);

  const std::vector<Primitive> drawn = Draw();
  // Arm 0: its outline and hatch lines, no island line; the others: their
  // outlines with hatch lines.
  size_t outlines = 0, hatchLines = 0;
  double hatched = 0;
  for (const Primitive& p : drawn) {
    (p.closed ? outlines : hatchLines) += 1;
    if (!p.closed) hatched += p.length;
  }
  EXPECT_EQ(outlines, 4u);
  EXPECT_GT(hatchLines, 8u);
  // No hatch line crosses the island: drawn again without it, the hatch
  // lines are longer by about the island's area over the spacing.
  Arm(0)->Flags &= ~kArmHasSplitterIsland;
  ASSERT_EQ(CalculateLinage(junction), 1);
  double withoutIsland = 0;
  for (const Primitive& p : Draw()) withoutIsland += p.closed ? 0 : p.length;
  EXPECT_GT(withoutIsland, hatched + 5 * kMetre);

  Arm(0)->Flags |= kArmHasSplitterIsland;
  ASSERT_EQ(CalculateLinage(junction), 1);
  junction->HostData.IsDragging = 1;
  const std::vector<Primitive> dragged = Draw();
  junction->HostData.IsDragging = 0;
  EXPECT_EQ(dragged.size(), 5u);  // four outlines and the island, no hatch
  EXPECT_EQ(RecordingSink{dragged}.Closed(), 5u);
}

// A crossing through arm 0's island (entry crossing from d 44 to 40 m, exit
// crossing likewise, both running out across the carriageway from w 1 m)
// breaks the hatch's hole where it passes: the entry kerb runs to the
// crossing's outer edge, across to the first vertices of the entry
// crossing's outer and inner lines and back; the exit kerb the same with
// the inner line first. Island crossing flags 0x10 and 0x20 keep the entry
// kerb whole, 0x40 and 0x80 the exit kerb; so does a crossing of type 0 or
// an arm without crossings.
TEST_F(LinageDrawingTest, TheIslandHoleIsBrokenWhereTheCrossingPassesUnlessItsSideIsFlagged) {
  Junction* junction = Make();
  AddIsland();
  JunctionArm* arm = Arm(0);
  SetLine(&arm->Entry.Crossing.OuterLine, {At(0, 44, 1), At(0, 44, 8)});
  SetLine(&arm->Entry.Crossing.InnerLine, {At(0, 40, 1), At(0, 40, 8)});
  SetLine(&arm->Exit.Crossing.InnerLine, {At(0, 40, -1), At(0, 40, -8)});
  SetLine(&arm->Exit.Crossing.OuterLine, {At(0, 44, -1), At(0, 44, -8)});
  JunctionIslandCrossing& crossing = arm->SplitterIsland.Crossing;
  // Where the crossing's edges meet the kerbs (the entry kerb is at w 0.3 m
  // at d 44 m; the exit kerb at w -0.3667 m at d 40 m, -0.3 m at d 44 m).
  crossing.IntersectPoints[0] = At(0, 40, 0.2 + 1.0 / 6);
  crossing.IntersectPoints[1] = At(0, 44, 0.3);
  crossing.IntersectPoints[2] = At(0, 40, -0.5 + 4.0 / 30);
  crossing.IntersectPoints[3] = At(0, 44, -0.3);
  Entry(104, 0);
  struct Case {
    const char* Name;
    bool Crossings;
    int32_t Type, Flags;
    bool EntryBroken, ExitBroken;
  };
  const Case cases[] = {
      {"no flags", true, 1, 0, true, true},
      {"0x10", true, 1, 0x10, false, true},
      {"0x20", true, 1, 0x20, false, true},
      {"0x40", true, 1, 0x40, true, false},
      {"0x80", true, 1, 0x80, true, false},
      {"0x20 and 0x40", true, 1, 0x60, false, false},
      {"crossing type 0", true, 0, 0, false, false},
      {"arm without crossings", false, 1, 0, false, false},
  };
  auto has = [](const std::vector<sPoint>& points, const sPoint& p) {
    return std::any_of(points.begin(), points.end(), [&](const sPoint& q) { return Dist(q, p) < 1; });
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    arm->Flags = c.Crossings ? arm->Flags | kArmHasCrossings : arm->Flags & ~kArmHasCrossings;
    crossing.Type = c.Type;
    crossing.Flags = c.Flags;
    ASSERT_EQ(CalculateLinage(junction), 1);
    const auto pieces = Pieces(LineOf(junction, 104, 0, arm));
    ASSERT_EQ(pieces.size(), 2u);
    ASSERT_TRUE(pieces[1]->Flags & kLinagePieceHole);
    const std::vector<sPoint> hole = Points(pieces[1]->PLine);
    // Entry kerb, round-the-circle kerb, exit kerb: 2 + 2 + 2 vertices, and
    // four more for each side broken.
    EXPECT_EQ(hole.size(), 6u + (c.EntryBroken ? 4 : 0) + (c.ExitBroken ? 4 : 0));
    EXPECT_EQ(has(hole, At(0, 44, 1)), c.EntryBroken);
    EXPECT_EQ(has(hole, At(0, 40, 1)), c.EntryBroken);
    EXPECT_EQ(has(hole, At(0, 40, -1)), c.ExitBroken);
    EXPECT_EQ(has(hole, At(0, 44, -1)), c.ExitBroken);
    if (c.EntryBroken) {
      // In the order given: kerb start, the kerb at the outer edge, the
      // outer line, the inner line, the kerb at the inner edge, kerb end.
      ASSERT_GE(hole.size(), 6u);
      EXPECT_LT(Dist(hole[0], At(0, 50, 0.2)), 1);
      EXPECT_LT(Dist(hole[1], At(0, 44, 0.3)), 1);
      EXPECT_LT(Dist(hole[2], At(0, 44, 1)), 1);
      EXPECT_LT(Dist(hole[3], At(0, 40, 1)), 1);
      EXPECT_LT(Dist(hole[4], At(0, 40, 0.2 + 1.0 / 6)), 1);
      EXPECT_LT(Dist(hole[5], At(0, 32, 0.5)), 1);
    }
  }
}

// An arm without a splitter at the circle: its entry and exit inner lines
// meet at one yield point on the circle, 27 m out. The central hatch's
// outline closes there without running round the circle, and its hatch
// lines stay in the thin triangle between the two lines, whether the two
// yield points are one point or a rounding error apart either way round,
// driving on either side.
TEST_F(LinageDrawingTest, ACentralHatchWhoseSidesMeetAtOnePointStaysBetweenThem) {
  struct Case {
    bool mirrored;
    double across;  // the exit's yield point moved across the arm, metres
  };
  for (const Case& c : {Case{false, 0}, Case{false, 1e-9}, Case{false, -1e-9}, Case{true, 0}, Case{true, 1e-9},
                        Case{true, -1e-9}}) {
    SCOPED_TRACE(testing::Message() << (c.mirrored ? "on the left " : "on the right ") << c.across);
    Junction* junction = Make(c.mirrored);
    JunctionArm* arm = Arm(0);
    SetLine(&arm->Entry.CalculatedLines.InnerDefinitionLine, {At(0, 60, 1), At(0, 27, 0)});
    SetLine(&arm->Exit.CalculatedLines.InnerDefinitionLine, {At(0, 60, -1), At(0, 27, c.across)});
    arm->Entry.IntersectPoints.PointA = At(0, 27, 0);
    arm->Exit.IntersectPoints.PointA = At(0, 27, c.across);
    Entry(104, 0);
    ASSERT_EQ(CalculateLinage(junction), 1);
    const auto pieces = Pieces(LineOf(junction, 104, 0, arm));
    ASSERT_EQ(pieces.size(), 1u);
    ASSERT_TRUE(pieces[0]->Flags & kLinagePieceHatched);
    // Arm 0 runs east: no vertex of its outline lies west of the circle's
    // point where the two lines meet (an arc round the circle reaches -27 m).
    double west = HUGE_VAL;
    for (const sPoint& p : Points(pieces[0]->PLine)) west = std::min(west, p.x);
    EXPECT_NEAR(west, 27 * kMetre, 1);
    // Every arm's hatch lies between two lines at most 2 m apart, at 45
    // degrees to them: no hatch line is longer than 2 m x sqrt 2.
    size_t hatchLines = 0;
    double longest = 0;
    for (const Primitive& p : Draw())
      if (!p.closed) {
        ++hatchLines;
        longest = std::max(longest, p.length);
      }
    EXPECT_GT(hatchLines, 8u);
    EXPECT_LT(longest, 2 * std::sqrt(2.0) * kMetre + 1);
    DropLinageStandardList(&standard_->JunctionLinageStandard.Entries);
  }
}

TEST_F(LinageTest, TheDesignCheckWarnsOfMandatoryMarkingsSwitchedOffAndOfAnUnusableSolution) {
  Junction* junction = Make();
  Entry(100, 0)->Flags |= kLinageEntryMandatory;
  Entry(201, 0);
  ASSERT_EQ(CalculateLinage(junction), 1);
  ASSERT_EQ(CheckJunctionLinage(junction, nullptr), 1);
  EXPECT_EQ(junction->Warnings.Head, nullptr);
  LineOf(junction, 100, 0, Arm(2))->Flags &= ~kLinageVisible;
  ASSERT_EQ(CheckJunctionLinage(junction, nullptr), 1);
  ASSERT_EQ(roundabout_steps::CountWarnings(junction, kTestMandatoryMarking), 1);
  const auto* warning = static_cast<const WarningSymbol*>(junction->Warnings.Head);
  EXPECT_LT(Dist(warning->Location, Arm(2)->IntersectPoint), 1e-6);
  EXPECT_EQ(warning->Type, 0);
  DropWarningSymbolList(&junction->Warnings);

  const int32_t product = Settings->HostProductCode;
  Settings->HostProductCode = 0;
  drawing_->Settings()->LinageSolution = 2;
  LineOf(junction, 100, 0, Arm(2))->Flags |= kLinageVisible;
  ASSERT_EQ(CheckJunctionLinage(junction, nullptr), 1);
  Settings->HostProductCode = product;
  drawing_->Settings()->LinageSolution = 0;
  ASSERT_EQ(roundabout_steps::CountWarnings(junction, kTestUnsupportedMarkingSolution), 1);
  warning = static_cast<const WarningSymbol*>(junction->Warnings.Head);
  EXPECT_EQ(warning->Type, 3);
  EXPECT_LT(Dist(warning->Location, junction->Location), 1e-6);
  EXPECT_EQ(CountLListElements(&junction->Warnings), 1);
  DropWarningSymbolList(&junction->Warnings);

  // A switched-off mandatory line of the whole junction is shown at the
  // junction's centre; one of an arm that is being freed or left out of the
  // junction gives nothing, while any other arm flag leaves its warning.
  Linage* roundel = LineOf(junction, 201, 0);
  ASSERT_NE(roundel, nullptr);
  roundel->Standard->Flags |= kLinageEntryMandatory;
  roundel->Flags &= ~kLinageVisible;
  ASSERT_EQ(CheckJunctionLinage(junction, nullptr), 1);
  ASSERT_EQ(CountLListElements(&junction->Warnings), 1);
  warning = static_cast<const WarningSymbol*>(junction->Warnings.Head);
  EXPECT_EQ(warning->TestID, kTestMandatoryMarking);
  EXPECT_LT(Dist(warning->Location, junction->Location), 1e-6);
  DropWarningSymbolList(&junction->Warnings);
  roundel->Flags |= kLinageVisible;
  Linage* armLine = LineOf(junction, 100, 0, Arm(2));
  armLine->Flags &= ~kLinageVisible;
  for (const auto& [flag, warned] : {std::pair{kArmBeingFreed, 0}, {kArmExcluded, 0}, {kArmHasCrossings, 1}}) {
    Arm(2)->Flags |= flag;
    ASSERT_EQ(CheckJunctionLinage(junction, nullptr), 1);
    Arm(2)->Flags &= ~flag;
    EXPECT_EQ(roundabout_steps::CountWarnings(junction, kTestMandatoryMarking), warned) << flag;
    DropWarningSymbolList(&junction->Warnings);
  }
  armLine->Flags |= kLinageVisible;
}

struct StandardCheckCase {
  const char* name;
  DesignStandardsValue DesignStandard_Linage::*limit;
  int32_t bits;
  int32_t minimum, maximum;
  double Linage::*field;
  double value;          // the line's value as stored (drawing units, radians, percent)
  int16_t test;          // 0: no warning
  int16_t type;
  const char16_t* actual;  // the warning's value text
};

TEST_F(LinageTest, EachShownLineIsCheckedAgainstTheLimitsOfItsStandardEntry) {
  constexpr double kDegree = std::numbers::pi / 180;
  using E = DesignStandard_Linage;
  const StandardCheckCase cases[] = {
      {"lateral 1 mm below its minimum", &E::LateralOffset, kValueMinimumSet, 500000, 0, &Linage::LateralOffset,
       0.499 * kMetre, kTestMarkingLateralOffset, 30, u"0.5m"},
      {"lateral within half a millimetre", &E::LateralOffset, kValueMinimumSet, 500000, 0, &Linage::LateralOffset,
       0.4996 * kMetre, 0, 0, nullptr},
      {"longitudinal above its maximum", &E::LongitudinalOffset, kValueMaximumSet, 0, 2000000,
       &Linage::LongitudinalOffset, 2.5 * kMetre, kTestMarkingLongitudinalOffset, 33, u"2.5m"},
      {"angle a tenth of a degree low", &E::AngularOffset, kValueMinimumSet, 30000, 0, &Linage::AngularOffset,
       29.9 * kDegree, kTestMarkingAngularOffset, 30, u"29.9\u00b0"},
      {"angle at its minimum", &E::AngularOffset, kValueMinimumSet, 30000, 0, &Linage::AngularOffset,
       30 * kDegree, 0, 0, nullptr},
      {"tangential above its maximum", &E::TangentialOffset, kValueMaximumSet, 0, 10000,
       &Linage::TangentialOffset, 12 * kDegree, kTestMarkingTangentialOffset, 33, u"12\u00b0"},
      {"percentage below its minimum", &E::Percent, kValueMinimumSet, 50000, 0, &Linage::Percent, 49.5,
       kTestMarkingPercent, 30, u"49.5%"},
  };
  for (const StandardCheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (standard_) DropLinageStandardList(&standard_->JunctionLinageStandard.Entries);
    Junction* junction = Make();
    E* entry = Entry(100, 0);
    ASSERT_EQ(CalculateLinage(junction), 1);
    Linage* line = LineOf(junction, 100, 0, Arm(1));
    ASSERT_NE(line, nullptr);
    (entry->*c.limit).ValueBits |= c.bits;
    (entry->*c.limit).MinValue = c.minimum;
    (entry->*c.limit).MaxValue = c.maximum;
    line->*c.field = c.value;
    for (Linage* other : Lines(junction))
      if (other != line) other->Flags &= ~kLinageVisible;  // only arm 1's line is checked
    DesignCheckContext context{};
    InitDesignCheckContext(&context, nullptr, nullptr, junction, &junction->Warnings);
    ASSERT_EQ(CheckJunctionLinage(junction, &context), 1);
    if (!c.test) {
      EXPECT_EQ(junction->Warnings.Head, nullptr);
      continue;
    }
    ASSERT_EQ(CountLListElements(&junction->Warnings), 1);
    const auto* warning = static_cast<const WarningSymbol*>(junction->Warnings.Head);
    EXPECT_EQ(warning->TestID, c.test);
    EXPECT_EQ(warning->Type, c.type);
    EXPECT_EQ(std::u16string(sCharPtr(warning->ActualValueText)), c.actual);
    EXPECT_LT(Dist(warning->Location, Arm(1)->IntersectPoint), 1e-6);
    EXPECT_EQ(context.UnitsLabel[0], u'\0');  // cleared for the checks after it

    // No context, or the same line not shown (its arm's markings off): no value check.
    DropWarningSymbolList(&junction->Warnings);
    ASSERT_EQ(CheckJunctionLinage(junction, nullptr), 1);
    EXPECT_EQ(junction->Warnings.Head, nullptr);
    Arm(1)->Flags2 &= ~kArmMarkingsShown;
    ASSERT_EQ(CheckJunctionLinage(junction, &context), 1);
    EXPECT_EQ(junction->Warnings.Head, nullptr);
    Arm(1)->Flags2 |= kArmMarkingsShown;
  }
}

}  // namespace

namespace {

TEST_F(LinageTest, EveryShownPolylineGoesToTheHostAsARecordOfItsLine) {
  Junction* junction = Make();
  Entry(100, 0);
  Entry(201, 0);
  Entry(204, 107);  // a tail and its hidden copy: only the tail goes out
  ASSERT_EQ(CalculateLinage(junction), 1);
  const int32_t product = Settings->HostProductCode;
  Settings->HostProductCode = 1;
  {
    testing_support::ControlRecorder recorder;
    ASSERT_EQ(OutputJunctionLinage(junction, 0, nullptr), 1);
    ASSERT_EQ(recorder.Records.size(), 9u);
    for (const testing_support::ControlRecord& r : recorder.Records) {
      EXPECT_EQ(r.Kind, 10);
      EXPECT_FALSE(r.Line.empty());
    }
    const testing_support::ControlRecord& first = recorder.Records[0];  // arm 0's entry nearside
    EXPECT_EQ(first.UniqueID, 100);
    EXPECT_EQ(first.SubPartID, 0);
    EXPECT_EQ(first.SubPartCount, 0);
    EXPECT_EQ(first.UserData, Arm(0)->ArmIndex + 1);
    EXPECT_EQ(first.LineDesignFlags, 1);  // the side bit of a nearside line
    EXPECT_EQ(first.LineDesignParameters, u"SOL:0");
    const auto roundel = std::find_if(recorder.Records.begin(), recorder.Records.end(),
                                      [](const testing_support::ControlRecord& r) { return r.UniqueID == 201; });
    ASSERT_NE(roundel, recorder.Records.end());
    EXPECT_EQ(roundel->UserData, 0);  // a line of the whole junction
    EXPECT_EQ(roundel->LineDesignFlags, 0);
    EXPECT_EQ(std::u16string(Pieces(LineOf(junction, 100, 0, Arm(0)))[0]->HostHandle), u"HANDLE");

    // A host that refuses keeps the handles as they were.
    recorder.Records.clear();
    recorder.MaintainAnswer = -11;
    recorder.ObjectText = u"OTHER";
    EXPECT_EQ(OutputJunctionLinage(junction, 0, nullptr), 1);
    EXPECT_EQ(recorder.Records.size(), 9u);
    EXPECT_EQ(std::u16string(Pieces(LineOf(junction, 100, 0, Arm(0)))[0]->HostHandle), u"HANDLE");

    // No solution data, a dragged junction or another host: nothing goes out.
    recorder.Records.clear();
    recorder.SolutionAnswer = -11;
    EXPECT_EQ(OutputJunctionLinage(junction, 0, nullptr), 1);
    recorder.SolutionAnswer = 1;
    junction->HostData.IsDragging = 1;
    EXPECT_EQ(OutputJunctionLinage(junction, 0, nullptr), 1);
    junction->HostData.IsDragging = 0;
    Settings->HostProductCode = 6;
    EXPECT_EQ(OutputJunctionLinage(junction, 0, nullptr), 1);
    EXPECT_TRUE(recorder.Records.empty());
  }
  Settings->HostProductCode = product;
  // Without a host side installed the user interface gives no solution data.
  EXPECT_EQ(OutputJunctionLinage(junction, 0, nullptr), 1);
  EXPECT_EQ(OutputJunctionLinage(nullptr, 0, nullptr), -1);
}

// A host text longer than the handle is cut to it and always ends.
TEST_F(LinageTest, AHostTextIsCutToTheHandle) {
  Junction* junction = Make();
  Entry(201, 0);
  ASSERT_EQ(CalculateLinage(junction), 1);
  const int32_t product = Settings->HostProductCode;
  Settings->HostProductCode = 1;
  testing_support::ControlRecorder recorder;
  recorder.ObjectText = std::u16string(400, u'x');
  ASSERT_EQ(OutputJunctionLinage(junction, 0, nullptr), 1);
  Settings->HostProductCode = product;
  const std::u16string handle = Pieces(LineOf(junction, 201, 0))[0]->HostHandle;
  EXPECT_EQ(handle.size(), static_cast<size_t>(kLinageHostHandleChars - 1));
}

}  // namespace

namespace {

// The calculated four-arm roundabout (outside edge 27 m) with splitters set
// out from a triangle 18 m long and 4 m wide, its apex on the alignment.
// Without a road centre gap the entry and exit inner lines both run along
// the alignment from the arm's start, 100 m out, and part only at the
// triangle's apex, 27 + 18 = 45 m out, which is the splitter's nose: the
// outline and the hatch start there and no vertex of theirs lies farther
// out. With a 1 m gap the lines are apart all the way, and the outline takes
// the entry's inner line whole, from its start 100 m out and 0.5 m to the
// entry side. Either way that start is the outline's farthest point from
// the centre, and the outline closes on it and passes the entry's yield
// point. On the mirror, driving on the left, the same.
TEST_F(LinageTest, TheSplitterOutlineStartsAtTheNoseUnlessTheArmHasACentreGap) {
  struct Case {
    bool mirrored;
    double gap;     // metres
    double d, w;    // the outline's first vertex in the arm's frame, metres
  };
  for (const Case& c : {Case{false, 0, 45, 0}, Case{true, 0, 45, 0}, Case{false, 1, 100, 0.5}, Case{true, 1, 100, 0.5}}) {
    SCOPED_TRACE(testing::Message() << (c.mirrored ? "on the left, gap " : "on the right, gap ") << c.gap);
    const std::vector<double> degrees =
        c.mirrored ? std::vector<double>{0, -90, -180, -270} : std::vector<double>{0, 90, 180, 270};
    junction_ = testing_support::JunctionBuilder(drawing_->Settings()).Calculable().Arms(degrees).Build();
    ASSERT_TRUE(junction_);
    standard_ = roundabout_steps::AttachBlankStandard(junction_.get());
    junction_->HostData.DrawingSettings = drawing_->Settings();
    junction_->HostData.DrivingConvention = c.mirrored ? 2 : 1;
    mirrored_ = c.mirrored;
    const double m = CorvaldCadEntity::_1m(junction_.get());
    for (int32_t i = 0; i < 4; ++i) {
      JunctionArm* arm = Arm(i);
      arm->RoadCentreGapWidth = c.gap * m;
      arm->SplitterCalculationMode = 1;
      arm->ConstructionTriangleLength.Distance = 18 * m;
      arm->ConstructionTriangleWidth.Distance = 4 * m;
    }
    Entry(103, 0);
    Entry(104, 0);
    ASSERT_EQ(RecalculateJunction(junction_.get(), kSkipAllButMarkings), 1);
    // At(i, d, w) is in the fixture's unit; this drawing's metre is m.
    auto at = [&](int32_t i, double d, double w) {
      const sPoint p = At(i, d, w);
      return Pt(p.x / kMetre * m, p.y / kMetre * m);
    };
    for (int32_t i = 0; i < 4; ++i) {
      SCOPED_TRACE(testing::Message() << "arm " << i);
      const JunctionArm* arm = Arm(i);
      for (int32_t type : {103, 104}) {
        const auto pieces = Pieces(LineOf(junction_.get(), type, 0, arm));
        ASSERT_FALSE(pieces.empty()) << type;
        const sPLine& outline = pieces[0]->PLine;
        EXPECT_LT(Dist(outline.FirstVertex->Point, at(i, c.d, c.w)), 0.001 * m) << type;
        EXPECT_LT(Dist(outline.LastVertex->Point, outline.FirstVertex->Point), 0.001 * m) << type;
        double reach = 0;
        for (const sPoint& p : Points(outline)) reach = std::max(reach, Dist(p, junction_->Location));
        EXPECT_NEAR(reach, std::hypot(c.d, c.w) * m, 0.001 * m) << type;  // the start is the farthest point
        EXPECT_LT(DistanceTo(outline, arm->Entry.IntersectPoints.PointA), 0.001 * m) << type;
      }
    }
    DropLinageStandardList(&standard_->JunctionLinageStandard.Entries);
  }
}

}  // namespace

namespace {

// A tail running straight out from the island, (0, -15 m) to (0, -25 m),
// meets the circle 0.75 of the inner lane's width out from the apron
// (15 + 2 + 0.75 x 5 = 20.75 m) at X (0, -20.75 m). The lane-transition
// piece runs from the line's transition point (else from the tail's start)
// to X; the tail keeps the part beyond X. A transition point at X or beyond
// it leaves the tail whole.
TEST_F(LinageTest, TheLaneTransitionRunsFromTheTransitionPointToTheInnerLaneCircle) {
  struct Case {
    const char* name;
    bool pointSet;
    double point;  // y of the transition point (metres)
    bool cut;
    double from;  // y of the piece's start (metres)
  };
  const Case cases[] = {
      {"no transition point", false, 0, true, -15},
      {"transition point before X", true, -20.7, true, -20.7},
      {"transition point on X", true, -20.75, false, 0},
      {"transition point beyond X", true, -20.8, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Junction* junction = Make();
    Linage* line = FindOrCreateArmLinage(junction, Arm(0), Entry(204, 107, 0, 0, kLinageLaneTransitionPiece), true,
                                         "LinageTest", __LINE__);
    LinagePolyline* tail = AddLinagePolyline(line);
    tail->Flags = kLinagePieceSpiralTail;
    SetLine(&tail->PLine, {Pt(0, -15 * kMetre), Pt(0, -25 * kMetre)});
    line->TransitionPointSet = c.pointSet ? 1 : 0;
    line->TransitionPoint = Pt(0, c.point * kMetre);
    EXPECT_EQ(CutLinageLaneTransition(junction, line), c.cut);
    const auto pieces = Pieces(line);
    ASSERT_EQ(pieces.size(), c.cut ? 2u : 1u);
    EXPECT_NEAR(tail->PLine.FirstVertex->y, (c.cut ? -20.75 : -15) * kMetre, 1e-6);
    EXPECT_NEAR(tail->PLine.LastVertex->y, -25 * kMetre, 1e-6);
    if (c.cut) {
      const LinagePolyline* piece = pieces[1];
      EXPECT_EQ(piece->Flags, kLinagePieceSubTypeOverride);
      EXPECT_EQ(piece->SegmentCode, 123);
      EXPECT_NEAR(piece->PLine.FirstVertex->y, c.from * kMetre, 1e-6);
      EXPECT_NEAR(piece->PLine.LastVertex->y, -20.75 * kMetre, 1e-6);
    }
    DropLinageStandardList(&standard_->JunctionLinageStandard.Entries);
  }
}

// The apron hatch needs an apron wider than a millimetre (1000 micrometres
// at scale 1): the ring and its hole.
TEST_F(LinageTest, TheApronIsHatchedOnlyWhenWiderThanAMillimetre) {
  Junction* junction = Make();
  Entry(203, 0);
  for (const auto& [apron, pieces] : {std::pair{1000.0, 0u}, std::pair{1000.5, 2u}}) {
    Roundabout()->ApronWidth = apron;
    ASSERT_EQ(CalculateLinage(junction), 1);
    EXPECT_EQ(Pieces(LineOf(junction, 203, 0)).size(), pieces) << apron;
  }
}

// Tapered splitter arcs on arm 0 whose inner lines (w +-1 m) reach in to d
// 20 m: the one lane boundary at 22 m + lat gives the arc across the arm's
// mouth between the inner lines, clockwise from the entry's to the exit's,
// 2 e asin(1 / e) long; a boundary moved out onto the outside edge (27 m)
// gives none.
TEST_F(LinageTest, TaperedSplitterArcsStayInsideTheOutsideEdge) {
  Junction* junction = Make();
  SetLine(&Arm(0)->Entry.CalculatedLines.InnerDefinitionLine, {At(0, 60, 1), At(0, 20, 1)});
  SetLine(&Arm(0)->Exit.CalculatedLines.InnerDefinitionLine, {At(0, 60, -1), At(0, 20, -1)});
  for (double lat : {0.0, 4.999, 5.0}) {
    SCOPED_TRACE(lat);
    DropLinageStandardList(&standard_->JunctionLinageStandard.Entries);
    DropJunctionLinage(junction);
    Entry(204, 103, lat * kMetre);
    ASSERT_EQ(CalculateLinage(junction), 1);
    const auto arcs = Pieces(LineOf(junction, 204, 103, Arm(0)));
    const double e = 22 + lat;
    if (e >= 27) {
      EXPECT_TRUE(arcs.empty());
      continue;
    }
    ASSERT_EQ(arcs.size(), 1u);
    const sPLine& arc = arcs[0]->PLine;
    EXPECT_LT(Dist(arc.FirstVertex->Point, At(0, std::sqrt(e * e - 1), 1)), 1);
    EXPECT_LT(Dist(arc.LastVertex->Point, At(0, std::sqrt(e * e - 1), -1)), 1);
    EXPECT_NEAR(Length(arc), 2 * e * std::asin(1 / e) * kMetre, 1 * kMm);
  }
}

}  // namespace

namespace {

// Three entry lane lines at w 4.5, 6 and 7 m (d 60 to 30 m). The yield lane
// takes them in index order when the entry has a flare lane, else from the
// last record back: each piece runs from P along PointA-PointB to the lane
// line drawn on to the line across the entry, and P moves to the lane
// line's end (d 30 m); the last piece ends on the outer line (w 8 m). The
// entry lanes are marked from record 0 up, or, with lanes on both sides of
// the carriageway (arm flag 0x10000), from record 3 - 2 = 1 down.
TEST_F(LinageTest, YieldLanePiecesAndEntryLanesFollowTheirLaneOrder) {
  Junction* junction = Make();
  SetLine(&Arm(0)->Entry.CalculatedLines.Lanes[1].LaneMarkingLine, {At(0, 60, 6), At(0, 30, 6)});
  SetLine(&Arm(0)->Entry.CalculatedLines.Lanes[2].LaneMarkingLine, {At(0, 60, 7), At(0, 30, 7)});
  Arm(0)->Entry.Lanes = 3;
  Entry(114, 0);
  Entry(111, 0);
  using Piece = std::pair<sPoint, sPoint>;  // metres
  struct Case {
    const char* name;
    double flare;
    bool twoSided;
    std::vector<Piece> yield;
    std::vector<double> lanes;  // w of each entry lane item
  };
  const Case cases[] = {
      {"flare lane", 1, false,
       {{Pt(28, 1), Pt(28, 4.5)}, {Pt(30, 4.5), Pt(30, 6)}, {Pt(30, 6), Pt(30, 7)}, {Pt(30, 7), Pt(30, 8)}},
       {4.5, 6, 7}},
      {"no flare lane, lanes on both sides", 0, true, {{Pt(28, 1), Pt(28, 7)}, {Pt(30, 4.5), Pt(30, 8)}}, {6, 4.5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Arm(0)->Entry.FlareLaneLength = c.flare * kMetre;
    Arm(0)->Flags = c.twoSided ? (Arm(0)->Flags | 0x10000) : (Arm(0)->Flags & ~0x10000);
    ASSERT_EQ(CalculateLinage(junction), 1);
    const auto yield = Pieces(LineOf(junction, 114, 0, Arm(0)));
    ASSERT_EQ(yield.size(), c.yield.size());
    for (size_t i = 0; i < yield.size(); ++i) {
      EXPECT_LT(Dist(yield[i]->PLine.FirstVertex->Point, At(0, c.yield[i].first.x, c.yield[i].first.y)), 1) << i;
      EXPECT_LT(Dist(yield[i]->PLine.LastVertex->Point, At(0, c.yield[i].second.x, c.yield[i].second.y)), 1) << i;
    }
    std::vector<double> lanes;
    for (const LinagePolyline* piece : Pieces(LineOf(junction, 111, 0, Arm(0))))
      lanes.push_back(std::round(piece->PLine.FirstVertex->y / kMetre * 10) / 10);
    EXPECT_EQ(lanes, c.lanes);
  }
}

// At most 40 spiral lines get entry-path hatches: a tail crossing arm 0's
// entry path (20 m from the centre, beyond the 17.5 m floor) behind 39
// other tails is hatched, behind 40 it is not looked at.
TEST_F(LinageTest, AtMostFortySpiralLinesAreHatched) {
  // Arm 0's entry path runs from PointA (28, 1) to its tangent point on the
  // apron circle (17 m); U is its point 20 m from the centre.
  const double d2 = 28.0 * 28 + 1, f = 17.0 * 17 / d2, g = 17 * std::sqrt(d2 - 17.0 * 17) / d2;
  const sPoint k = Pt(f * 28 - g * 1, f * 1 + g * 28);
  const double dx = k.x - 28, dy = k.y - 1, a = dx * dx + dy * dy, b = 2 * (28 * dx + 1 * dy), c = d2 - 400;
  const double t = (-b - std::sqrt(b * b - 4 * a * c)) / (2 * a);
  const sPoint u = Pt(28 + t * dx, 1 + t * dy), n = Pt(-dy / std::sqrt(a), dx / std::sqrt(a));
  for (const auto& [others, hatched] : {std::pair{39, 1}, std::pair{40, 0}}) {
    SCOPED_TRACE(others);
    Junction* junction = Make();
    auto tailOf = [&](const sPoint& from, const sPoint& to) {
      Linage* line = FindOrCreateArmLinage(junction, Arm(2), Entry(204, 107, 0, 0, kLinageEntryPathHatch), true,
                                           "LinageTest", __LINE__);
      LinagePolyline* tail = AddLinagePolyline(line);
      tail->Flags = kLinagePieceSpiralTail;
      SetLine(&tail->PLine, {Pt(from.x * kMetre, from.y * kMetre), Pt(to.x * kMetre, to.y * kMetre)});
      return line;
    };
    for (int32_t i = 0; i < others; ++i) tailOf(Pt(100, 100), Pt(101, 100));
    const Linage* crossing = tailOf(Pt(u.x - 0.1 * n.x, u.y - 0.1 * n.y), Pt(u.x + 0.1 * n.x, u.y + 0.1 * n.y));
    BuildLinageEntryPathHatches(junction);
    EXPECT_EQ(crossing->TransitionPointSet, hatched);
    EXPECT_EQ(Pieces(crossing).size(), 1u + hatched);
    DropLinageStandardList(&standard_->JunctionLinageStandard.Entries);
  }
}

}  // namespace

namespace {

// Three lines of 5 m each: the entry nearside of arms 1 and 2 and the
// junction-wide roundel. Asked for arm 1 only, the roundel is left out; an
// arm whose markings are hidden adds nothing to the totals.
TEST_F(LinageTest, LineLengthsCountOnlyTheArmAskedForAndArmsWithMarkingsShown) {
  Junction* junction = Make();
  DesignStandard_Linage* nearside = Entry(100, 0);
  DesignStandard_Linage* roundel = Entry(201, 0);
  for (Linage* line : {FindOrCreateArmLinage(junction, Arm(1), nearside, true, "LinageTest", __LINE__),
                       FindOrCreateArmLinage(junction, Arm(2), nearside, true, "LinageTest", __LINE__),
                       FindOrCreateArmLinage(junction, nullptr, roundel, true, "LinageTest", __LINE__)})
    SetLine(&AddLinagePolyline(line)->PLine, {Pt(0, 0), Pt(3 * kMetre, 4 * kMetre)});
  struct Case {
    const char* name;
    const JunctionArm* arm;
    bool arm2Shown;
    std::vector<std::pair<int32_t, double>> rows;  // kind, metres
  };
  const Case cases[] = {
      {"every arm", nullptr, true, {{100, 10}, {201, 5}}},
      {"arm 1", Arm(1), true, {{100, 5}}},
      {"arm 2's markings hidden", nullptr, false, {{100, 5}, {201, 5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Arm(2)->Flags2 = c.arm2Shown ? (Arm(2)->Flags2 | kArmMarkingsShown) : (Arm(2)->Flags2 & ~kArmMarkingsShown);
    LinageLength rows[4] = {};
    const int32_t n = GetLinageLineLength(junction, c.arm, rows, 4);
    std::vector<std::pair<int32_t, double>> got;
    for (int32_t i = 0; i < n; ++i) got.emplace_back(rows[i].Type, std::round(rows[i].Length / kMetre * 1000) / 1000);
    EXPECT_EQ(got, c.rows);
  }
}

// A tail crossing arm 0's entry path just inside and just outside 17.5 m
// from the centre (the apron circle, 17 m, plus a tenth of the 5 m inner
// lane): only the crossing beyond it is hatched.
TEST_F(LinageTest, AnEntryPathHatchNeedsACrossingBeyondATenthOfTheInnerLane) {
  const double d2 = 28.0 * 28 + 1, f = 17.0 * 17 / d2, g = 17 * std::sqrt(d2 - 17.0 * 17) / d2;
  const sPoint k = Pt(f * 28 - g * 1, f * 1 + g * 28);
  const double dx = k.x - 28, dy = k.y - 1, a = dx * dx + dy * dy, b = 2 * (28 * dx + 1 * dy);
  const sPoint n = Pt(-dy / std::sqrt(a), dx / std::sqrt(a));
  for (const auto& [radius, hatched] : {std::pair{17.4999, 0}, std::pair{17.5001, 1}}) {
    SCOPED_TRACE(radius);
    Junction* junction = Make();
    const double t = (-b - std::sqrt(b * b - 4 * a * (d2 - radius * radius))) / (2 * a);
    const sPoint u = Pt(28 + t * dx, 1 + t * dy);
    Linage* line = FindOrCreateArmLinage(junction, Arm(2), Entry(204, 107, 0, 0, kLinageEntryPathHatch), true,
                                         "LinageTest", __LINE__);
    LinagePolyline* tail = AddLinagePolyline(line);
    tail->Flags = kLinagePieceSpiralTail;
    SetLine(&tail->PLine, {Pt((u.x - 0.1 * n.x) * kMetre, (u.y - 0.1 * n.y) * kMetre),
                           Pt((u.x + 0.1 * n.x) * kMetre, (u.y + 0.1 * n.y) * kMetre)});
    BuildLinageEntryPathHatches(junction);
    EXPECT_EQ(line->TransitionPointSet, hatched);
    EXPECT_EQ(Pieces(line).size(), 1u + hatched);
    DropLinageStandardList(&standard_->JunctionLinageStandard.Entries);
  }
}

// A tail whose last segment runs radially out through the outside edge
// (27 m) to 27.2999 m or 27.3001 m: G, on the edge, lies within or beyond
// 300 mm of the tail's end, and only beyond it does the part after G become
// a piece of its own (tail, end piece and entry path).
TEST_F(LinageTest, TheTailBeyondGBecomesAPieceOnlyWhenLongerThan300mm) {
  const double q = std::atan2(-22.0, 12.0);
  for (const auto& [end, pieces] : {std::pair{27.2999, 2u}, std::pair{27.3001, 3u}}) {
    SCOPED_TRACE(end);
    Junction* junction = Make();
    Linage* line = FindOrCreateArmLinage(junction, Arm(0), Entry(204, 107, 0, 0, kLinageEntryPathPiece), true,
                                         "LinageTest", __LINE__);
    LinagePolyline* tail = AddLinagePolyline(line);
    tail->Flags = kLinagePieceSpiralTail;
    for (const sPoint& p : {Pt(0, -15), Pt(12, -22), Pt(end * std::cos(q), end * std::sin(q))})
      sPLine::Add(&tail->PLine, p.x * kMetre, p.y * kMetre);
    ASSERT_TRUE(CutLinageEntryPath(junction, line));
    EXPECT_EQ(Pieces(line).size(), pieces);
    EXPECT_NEAR(Dist(tail->PLine.FirstVertex->Point, Pt(0, -15 * kMetre)), 0, 1e-6);
    DropLinageStandardList(&standard_->JunctionLinageStandard.Entries);
  }
}

}  // namespace

namespace {

// The yield line moved out by its longitudinal offset is cut to the entry
// between the outer (w 8 m) and inner (w 1 m) lines; unmoved it keeps its
// own ends (w 0.5 m to 8.5 m).
TEST_F(LinageTest, AMovedYieldLineIsCutToTheEntryAndAnUnmovedOneKeepsItsEnds) {
  Junction* junction = Make();
  for (const auto& [offset, d, from, to] : {std::tuple{0.0, 28.0, 0.5, 8.5}, std::tuple{1.0, 29.0, 1.0, 8.0}}) {
    SCOPED_TRACE(offset);
    DropLinageStandardList(&standard_->JunctionLinageStandard.Entries);
    DropJunctionLinage(junction);
    Entry(113, 0, 0, offset * kMetre);
    ASSERT_EQ(CalculateLinage(junction), 1);
    const auto pieces = Pieces(LineOf(junction, 113, 0, Arm(0)));
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_LT(Dist(pieces[0]->PLine.FirstVertex->Point, At(0, d, from)), 1);
    EXPECT_LT(Dist(pieces[0]->PLine.LastVertex->Point, At(0, d, to)), 1);
  }
}

// Bit 31 of the first disabled map leaves out slot 31, bit 31 of the second
// slot 63.
TEST_F(LinageTest, TheLastBitOfEachDisabledMapLeavesOutItsSlot) {
  Junction* junction = Make();
  for (int32_t i = 0; i < 64; ++i)
    SetLine(&Arm(0)->SpeedStriping.Stripes[i], {At(0, 40 + i * 0.25, 1), At(0, 40 + i * 0.25, 8)});
  Entry(131, 0);
  for (const auto& [map0, map1, slot] : {std::tuple{static_cast<int32_t>(0x80000000u), 0, 31}, std::tuple{0, static_cast<int32_t>(0x80000000u), 63}}) {
    SCOPED_TRACE(slot);
    Arm(0)->SpeedStriping.StripeDisabledMap0 = map0;
    Arm(0)->SpeedStriping.StripeDisabledMap1 = map1;
    ASSERT_EQ(CalculateLinage(junction), 1);
    const auto pieces = Pieces(LineOf(junction, 131, 0, Arm(0)));
    ASSERT_EQ(pieces.size(), 63u);
    for (const LinagePolyline* piece : pieces)
      EXPECT_GT(std::fabs(piece->PLine.FirstVertex->x / kMetre - (40 + slot * 0.25)), 0.1);
  }
}

// A concentric ring is opened by moving its last vertex 1 mm along x: its
// first vertex, at angle 0, is (R1, 0) = (22 m, 0) and its last (22 m + 1 mm,
// 0).
TEST_F(LinageTest, AConcentricRingIsOpenedAlongX) {
  Junction* junction = Make();
  Entry(204, 101);
  ASSERT_EQ(CalculateLinage(junction), 1);
  const auto rings = Pieces(LineOf(junction, 204, 101));
  ASSERT_EQ(rings.size(), 1u);
  const sPLine& ring = rings[0]->PLine;
  EXPECT_NEAR(ring.FirstVertex->x - junction->Location.x, 22 * kMetre, 1e-6);
  EXPECT_NEAR(ring.LastVertex->x - junction->Location.x, 22 * kMetre + 1 * kMm, 1e-6);
  EXPECT_NEAR(ring.LastVertex->y, ring.FirstVertex->y, 1e-6);
}

// The full spiral of arm 0 starts on the island's edge of the lanes (17 m)
// in the direction from the arm to the centre (west) turned back against
// the traffic by its angular offset (6 degrees): at 174 degrees driving on
// the right, at 186 degrees (mirrored) driving on the left.
TEST_F(LinageTest, TheFullSpiralStartsTurnedBackByItsAngularOffset) {
  for (bool mirrored : {false, true}) {
    SCOPED_TRACE(mirrored);
    Junction* junction = Make(mirrored);
    DesignStandard_Linage* entry = Entry(204, 107);
    SetDefault(&entry->AngularOffset, 6000);
    ASSERT_EQ(CalculateLinage(junction), 1);
    const auto pieces = Pieces(LineOf(junction, 204, 107, Arm(0)));
    ASSERT_EQ(pieces.size(), 2u);
    const double a = (mirrored ? 186 : 174) * std::numbers::pi / 180;
    EXPECT_LT(Dist(pieces[0]->PLine.FirstVertex->Point, Pt(17 * kMetre * std::cos(a), 17 * kMetre * std::sin(a))), 1);
    DropLinageStandardList(&standard_->JunctionLinageStandard.Entries);
  }
}

}  // namespace

}  // namespace jtn_linage_test
}  // namespace
