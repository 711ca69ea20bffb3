// The design check of a calculated roundabout: the rebuilt warning list, the
// roundel and arm checks against the standard, the arm features, and the
// sight lines that the junction drawing shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "CalculatedRoundabout.h"
#include "DoFuncData.h"
#include "DrawingSettings.h"
#include "Visibility.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Units.h"
#include "clay/CLAY_sChar.h"
#include "db/DB_WarningSymbols.h"
#include "dwg/DWG_Drawing.h"
#include "dwg/DWG_PolylineWalk.h"
#include "jtn/JTN_ArmOrder.h"
#include "jtn/JTN_CalcHelpers.h"
#include "jtn/JTN_Calculate.h"
#include "jtn/JTN_DRAW.h"
#include "jtn/JTN_Validate.h"
#include "lib_geom.h"
#include "viz/VIZ_Draw.h"

namespace {

using calculated_roundabout::CalculatedRoundaboutTest;
using calculated_roundabout::kEast;
using calculated_roundabout::kNorth;

constexpr int32_t kHuge = 2000000000;  // 2 km, or a ratio of 2,000,000
constexpr char kFile[] = "RoundaboutDesignCheckTest";

std::u16string Text(const sChar* text) {
  const char16_t* chars = sCharPtr(text);
  return chars ? chars : u"";
}

void Min(DesignStandardsValue& value, int32_t minimum) {
  value.ValueBits |= kValueMinimumSet;
  value.MinValue = minimum;
}

class RoundaboutDesignCheckTest : public CalculatedRoundaboutTest {
 protected:
  JunctionRoundabout* Calculated() {
    drawing_->Settings()->ReportingUnits = FindUnitFromAbreviation(kUnitLength, u"m");
    JunctionRoundabout* r = Make();
    EXPECT_NE(r, nullptr);
    if (!r) return nullptr;
    standard_->EditingUnits = drawing_->Settings()->ReportingUnits;
    standard_->Flags = 0x10;  // a copy of a protected standard, unedited
    pristine_ = *standard_;
    return r;
  }
  void Check() { ASSERT_EQ(CreateJunctionExceptionList(junction_.get()), 1); }
  std::vector<const WarningSymbol*> Of(int16_t test, int32_t arm = -1) const {
    std::vector<const WarningSymbol*> found;
    for (const void* item = junction_->Warnings.Head; item; item = HeaderOf(item)->Next) {
      const auto* w = static_cast<const WarningSymbol*>(item);
      if (w->TestID == test && (arm < 0 || w->CustomID1 == arm)) found.push_back(w);
    }
    return found;
  }
  int32_t Position(const WarningSymbol* symbol) const {
    int32_t n = 0;
    for (const void* item = junction_->Warnings.Head; item; item = HeaderOf(item)->Next, ++n)
      if (item == symbol) return n;
    return -1;
  }
  // The island point: a quarter of the island diameter out at -45 degrees.
  sPoint IslandPoint() const {
    const double d = AsRoundabout(junction_.get())->CentreIslandDiameter / 4 / std::sqrt(2.0);
    return sPoint{junction_->Location.x + d, junction_->Location.y - d, 0};
  }
  static bool At(const WarningSymbol* w, const sPoint& p, double tolerance) {
    return std::hypot(w->Location.x - p.x, w->Location.y - p.y) < tolerance;
  }
  int32_t Metres(double m) const { return static_cast<int32_t>(std::lround(m * 1000000)); }

  JunctionStandard pristine_{};
};

TEST_F(RoundaboutDesignCheckTest, TheRebuildKeepsTheCalculationsFindingsAndCopiesThePendingOnes) {
  JunctionRoundabout* r = Calculated();
  ASSERT_NE(r, nullptr);
  Min(standard_->Island.CentreIslandDiameter, Metres(40));
  Check();
  ASSERT_EQ(Of(14).size(), 1u);
  // A finding the calculation filed itself, and two pending warnings: one
  // with an associate point, one without.
  const sPoint at{3 * m_, 4 * m_, 0}, associate{5 * m_, 6 * m_, 0};
  AddWarningSymbol(&junction_->Warnings, 0, 3, 2, 0, u"Arm", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &at,
                   nullptr, &junction_->HostData, nullptr);
  const double actual = 1.5, test = 2.5;
  AddWarningSymbol(&r->UnfiledWarnings, 0, 158, 1, 2, u"Arm 1", u"Sign", nullptr, &actual, nullptr, &test, nullptr,
                   &at, &associate, &junction_->HostData, nullptr);
  AddWarningSymbol(&r->UnfiledWarnings, 0, 279, 3, 0, u"Arm 3", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                   &at, nullptr, &junction_->HostData, nullptr);
  junction_->Standard = nullptr;
  Check();
  EXPECT_EQ(r->UnfiledWarnings.Head, nullptr);
  EXPECT_TRUE(Of(14).empty()) << "the last check's findings go";
  ASSERT_EQ(Of(3).size(), 1u) << "the calculation's own finding stays";
  const auto one = Of(1);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0]->Type, 1);
  EXPECT_TRUE(At(one[0], IslandPoint(), 1e-6 * m_));
  const auto sign = Of(158);
  ASSERT_EQ(sign.size(), 1u);
  EXPECT_EQ(sign[0]->CustomID1, 1);
  EXPECT_EQ(sign[0]->CustomID2, 2);
  EXPECT_EQ(Text(sign[0]->EntityName), u"Arm 1");
  EXPECT_EQ(Text(sign[0]->EntitySubName1), u"Sign");
  EXPECT_EQ(sign[0]->ActualValue, 1.5);
  EXPECT_EQ(sign[0]->TestValue, 2.5);
  EXPECT_TRUE(sign[0]->AssociateValid);
  EXPECT_EQ(sign[0]->Associate.x, associate.x);
  const auto levels = Of(279);
  ASSERT_EQ(levels.size(), 1u);
  EXPECT_FALSE(levels[0]->AssociateValid);
  // Nothing else: the calculation's finding, the check's one and the two
  // copies, whatever the calculation filed besides.
  int32_t checks = 0;
  for (const void* item = junction_->Warnings.Head; item; item = HeaderOf(item)->Next) {
    const int16_t id = static_cast<const WarningSymbol*>(item)->TestID;
    if (id == 1 || id == 158 || id == 279 || id == 3) ++checks;
  }
  EXPECT_EQ(checks, 4);
  // A second rebuild does not repeat the copies.
  Check();
  EXPECT_EQ(Of(158).size(), 0u);
  EXPECT_EQ(Of(1).size(), 1u);
  EXPECT_EQ(Of(3).size(), 1u);
  junction_->Standard = standard_.get();
}

TEST_F(RoundaboutDesignCheckTest, AStandardWithoutEditingUnitsGetsItsRemarksAndNoFurtherCheck) {
  ASSERT_NE(Calculated(), nullptr);
  Min(standard_->Island.CentreIslandDiameter, Metres(40));
  struct Case {
    int32_t flags;
    std::set<int16_t> tests;
  } cases[] = {{0x10, {2}}, {0x0, {7, 2}}, {0x110, {6, 2}}, {0x100, {7, 6, 2}}};
  standard_->EditingUnits = nullptr;
  for (const Case& c : cases) {
    standard_->Flags = c.flags;
    Check();
    std::set<int16_t> found;
    for (int16_t id : {1, 2, 6, 7, 8, 13, 14, 15, 16, 17, 18, 19}) {
      for (const WarningSymbol* w : Of(id)) {
        found.insert(id);
        EXPECT_EQ(w->Type, id == 2 ? 1 : 2) << id;
        EXPECT_TRUE(At(w, IslandPoint(), 1e-6 * m_)) << id;
      }
    }
    EXPECT_EQ(found, c.tests) << c.flags;
  }
}

TEST_F(RoundaboutDesignCheckTest, TheRoundelIsComparedWithTheStandard) {
  JunctionRoundabout* r = Calculated();
  ASSERT_NE(r, nullptr);
  Min(standard_->Island.CentreIslandDiameter, Metres(40));
  Min(standard_->Island.ApronDiameter, Metres(100));
  for (int32_t i = 0; i < 16; ++i) Min(standard_->Island.CirculatoryLaneWidth[i], Metres(4.5));
  Min(standard_->Island.CurbOffset, kHuge);
  r->CirculatoryLaneWidths[1] = 4 * m_;
  Check();
  const auto island = Of(14);
  ASSERT_EQ(island.size(), 1u);
  EXPECT_EQ(island[0]->Type, 30);
  EXPECT_TRUE(At(island[0], IslandPoint(), 1e-6 * m_));
  EXPECT_EQ(Text(island[0]->ActualValueText), u"30m");
  EXPECT_EQ(Text(island[0]->StandardValueText), u"40m");
  EXPECT_EQ(Text(island[0]->DisplayText), u"-10m");
  EXPECT_EQ(Of(300).size(), 1u);
  // Lane 2 alone is too narrow: lane i is compared with the standard's lane i.
  const auto lanes = Of(17);
  ASSERT_EQ(lanes.size(), 1u);
  EXPECT_EQ(lanes[0]->CustomID2, 2);
  EXPECT_EQ(Text(lanes[0]->EntitySubName2), u"Lane 2");
  // The lane is not carried over to the kerb offset checked next.
  const auto kerb = Of(18);
  ASSERT_EQ(kerb.size(), 1u);
  EXPECT_EQ(kerb[0]->CustomID2, 0);
  EXPECT_EQ(Text(kerb[0]->EntitySubName2), u"");
  // The symbols are placed clear of each other: two at the island point
  // are shown apart.
  EXPECT_NE(island[0]->DisplayLocation.x, Of(300)[0]->DisplayLocation.x);

  // No apron: no apron diameter is compared.
  r->ApronWidth = 0;
  Check();
  EXPECT_TRUE(Of(300).empty());

  // No lanes, or 16 lanes and more, is reported whatever the standard says;
  // 15 lanes are not.
  struct Case {
    int32_t lanes;
    int16_t type;  // 0: nothing
    const char16_t* actual;
    const char16_t* standard;
  } cases[] = {{17, 33, u"17", u"16"}, {16, 33, u"16", u"16"}, {15, 0, nullptr, nullptr},
               {0, 30, u"0", u"0"},    {2, 0, nullptr, nullptr}};
  for (const Case& c : cases) {
    r->CirculatoryLanes = c.lanes;
    Check();
    const auto count = Of(16);
    ASSERT_EQ(count.size(), c.type ? 1u : 0u) << c.lanes;
    if (!c.type) continue;
    EXPECT_EQ(count[0]->Type, c.type);
    EXPECT_EQ(Text(count[0]->StandardValueText), c.standard);
    EXPECT_EQ(Text(count[0]->ActualValueText), c.actual);
    EXPECT_TRUE(At(count[0], IslandPoint(), 1e-6 * m_));
  }
}

TEST_F(RoundaboutDesignCheckTest, ArmsAreCheckedOnlyWithinTheRoundelAndAnInvalidArmGetsOneWarning) {
  JunctionRoundabout* r = Calculated();
  ASSERT_NE(r, nullptr);
  Min(standard_->Arm.Entry.LaneWidth, Metres(10));
  Min(standard_->Arm.Entry.MultiLaneWidth, Metres(10));
  Min(standard_->Island.CentreIslandDiameter, Metres(40));
  Check();
  for (int32_t id = 1; id <= 4; ++id) {
    const auto width = Of(22, id);
    ASSERT_EQ(width.size(), 1u) << id;
    // An entry value belongs to the whole side: named for it, with no lane.
    EXPECT_EQ(Text(width[0]->EntitySubName1), u"Entry") << id;
    EXPECT_EQ(Text(width[0]->EntitySubName2), u"") << id;
  }

  JunctionArm* east = ArmById(kEast);
  east->Flags |= 0x2;
  Check();
  const auto invalid = Of(20, kEast);
  ASSERT_EQ(invalid.size(), 1u);
  EXPECT_EQ(invalid[0]->Type, 0);
  EXPECT_TRUE(At(invalid[0], east->BlendPoint, 1e-6 * m_));
  EXPECT_TRUE(Of(22, kEast).empty());
  EXPECT_EQ(Of(22, kNorth).size(), 1u);
  east->Flags &= ~0x2;

  // Arms lying beyond the roundel: test 8, the roundel still checked, no arm.
  const double island = r->CentreIslandDiameter;
  r->CentreIslandDiameter = 2 * m_;
  r->CirculatoryLaneWidths[0] = r->CirculatoryLaneWidths[1] = 1 * m_;
  ASSERT_FALSE(IsRoundaboutWithinRoundel2(junction_.get()));
  Check();
  EXPECT_EQ(Of(8).size(), 1u);
  EXPECT_EQ(Of(14).size(), 1u);
  EXPECT_TRUE(Of(22).empty());
  r->CentreIslandDiameter = island;
}

// The road lane widths of both sides are checked, each under its side's
// name; the departure's carries 1 as its second custom id.
TEST_F(RoundaboutDesignCheckTest, BothSidesRoadLaneWidthsAreCheckedUnderTheirSidesNames) {
  ASSERT_NE(Calculated(), nullptr);
  Min(standard_->Arm.Entry.RoadLaneWidth, Metres(10));
  Min(standard_->Arm.Exit.RoadLaneWidth, Metres(10));
  Check();
  struct Case {
    int32_t test;
    int32_t customId2;
    const char16_t* side;
  };
  for (const Case& c : {Case{42, 0, u"Entry"}, Case{43, 1, u"Exit"}}) {
    SCOPED_TRACE(c.test);
    const auto found = Of(c.test, kEast);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->Type, 30);
    EXPECT_EQ(found[0]->CustomID2, c.customId2);
    EXPECT_EQ(Text(found[0]->EntitySubName1), c.side);
  }
}

// The approach road's speed limit comes first among the arm's road values,
// at its blend point; an arm that does not know it (0, as read from a
// drawing) is not checked.
TEST_F(RoundaboutDesignCheckTest, TheApproachRoadSpeedLimitIsCheckedWhereTheArmKnowsIt) {
  ASSERT_NE(Calculated(), nullptr);
  DesignStandardsValue& limit = standard_->Arm.RoadSpeedLimit;
  limit.ValueBits |= kValueMaximumSet;
  limit.MaxValue = 16666667;  // 60 km/h
  Min(standard_->Arm.RoadCentreGapWidth, Metres(5));
  JunctionArm* east = ArmById(kEast);
  JunctionArm* north = ArmById(kNorth);
  east->RoadSpeedLimit = 20.0;  // 72 km/h
  north->RoadSpeedLimit = 0.0;
  Check();
  const auto fast = Of(45, kEast);
  ASSERT_EQ(fast.size(), 1u);
  EXPECT_EQ(fast[0]->Type, kWarningTypeAboveMaximum);
  EXPECT_TRUE(At(fast[0], east->BlendPoint, 1e-6 * m_));
  // Shown in the drawing's speed unit: 72 against 60 km/h whatever it is.
  EXPECT_NEAR(fast[0]->ActualValue / fast[0]->TestValue, 1.2, 1e-6);
  const auto gap = Of(44, kEast);
  ASSERT_EQ(gap.size(), 1u);
  EXPECT_LT(Position(fast[0]), Position(gap[0]));
  EXPECT_TRUE(Of(45, kNorth).empty());
  EXPECT_EQ(Of(44, kNorth).size(), 1u);
  // Within the limit: nothing.
  east->RoadSpeedLimit = 16.0;
  Check();
  EXPECT_TRUE(Of(45).empty());
}

TEST_F(RoundaboutDesignCheckTest, EntryWidthAndKerbTapersFollowTheirConditions) {
  ASSERT_NE(Calculated(), nullptr);
  JunctionArm* east = ArmById(kEast);
  ASSERT_EQ(JunctionArm::EffectiveTotalEntryLanes(east, false), 2);
  // Two entry lanes of 3.5 m: the multi-lane width is the one compared.
  struct WidthCase {
    double single, multi;
    bool warned;
  } widths[] = {{3.6, 3.0, false}, {3.0, 3.6, true}};
  for (const WidthCase& c : widths) {
    standard_->Arm.Entry = pristine_.Arm.Entry;
    Min(standard_->Arm.Entry.LaneWidth, Metres(c.single));
    Min(standard_->Arm.Entry.MultiLaneWidth, Metres(c.multi));
    Check();
    EXPECT_EQ(Of(22, kEast).size(), c.warned ? 1u : 0u) << c.single;
  }
  east->Entry.Lanes = 1;
  Check();
  EXPECT_EQ(Of(22, kEast).size(), 0u) << "one lane: the single-lane width";
  east->Entry.Lanes = 2;

  // The kerb taper tests need the entry kerb 250 mm off the junction's.
  standard_->Arm.Entry = pristine_.Arm.Entry;
  for (DesignStandardsValue* v : {&standard_->Arm.Entry.CurbTaperOffset, &standard_->Arm.Entry.CurbTaperOuterRadius,
                                  &standard_->Arm.Entry.CurbTaperLengthRatio,
                                  &standard_->Arm.Entry.CurbTaperInnerRadius})
    Min(*v, kHuge);
  const double kerb = east->Entry.CurbOffset;
  for (auto [offset, warned] : {std::pair{0.2, false}, {0.3, true}}) {
    east->Entry.CurbOffset = junction_->CurbOffset + offset * m_;
    Check();
    for (int16_t test : {221, 222, 223, 224}) EXPECT_EQ(Of(test, kEast).size(), warned ? 1u : 0u) << test << offset;
  }
  east->Entry.CurbOffset = kerb;
}

TEST_F(RoundaboutDesignCheckTest, TheWholeJunctionChecksFollowTheArms) {
  ASSERT_NE(Calculated(), nullptr);
  Min(standard_->Arm.Entry.MultiLaneWidth, Metres(10));
  // A mandatory design vehicle left out.
  auto* vehicle = AllocateRecord<JunctionDesignVehicle>(kStructIdJunctionDesignVehicle, kFile, __LINE__);
  vehicle->Flags = 0x2;
  AddToLList(vehicle, &junction_->DesignVehicles);
  Check();
  const auto mandatory = Of(104);
  ASSERT_EQ(mandatory.size(), 1u);
  int32_t lastArm = -1;
  for (int32_t id = 1; id <= 4; ++id)
    for (const WarningSymbol* w : Of(22, id)) lastArm = std::max(lastArm, Position(w));
  ASSERT_GE(lastArm, 0);
  EXPECT_GT(Position(mandatory[0]), lastArm);
}

// One row per condition of the arm features: what the row sets up, the
// tests it must raise for the east arm and those it must not.
struct FeatureRow {
  const char* name;
  std::function<void(Junction*, JunctionArm*, JunctionStandard*, double m)> setUp;
  std::vector<int16_t> raised;
  std::vector<int16_t> notRaised;
};

TEST_F(RoundaboutDesignCheckTest, ArmFeaturesAreCheckedUnderTheirConditions) {
  ASSERT_NE(Calculated(), nullptr);
  JunctionArm* east = ArmById(kEast);
  JunctionArm* next = JunctionArm::GetNextExitArm(east, junction_.get());
  ASSERT_NE(next, nullptr);
  ASSERT_NE(next, east);
  auto island = [](JunctionStandard* s) {
    Min(s->SplitterIsland.Length, kHuge);
    for (auto& kerb : s->IslandKerbs)
      for (DesignStandardsValue* v : {&kerb.Radius, &kerb.StartOffset, &kerb.EndOffset, &kerb.FilletRadius})
        Min(*v, kHuge);
    auto& c = s->IslandCrossings[0];
    for (DesignStandardsValue* v : {&c.RefugeWidth, &c.CurbOffset, &c.EntryCornerRadius, &c.InternalCornerRadius,
                                    &c.ExternalCornerRadius})
      Min(*v, kHuge);
  };
  auto islandArm = [](JunctionArm* a, int32_t armFlags, int32_t crossingType, double m) {
    a->Flags = (a->Flags & ~0xC) | armFlags;
    a->SplitterIsland.Flags |= 0x4 | 0x8 | 0x10 | 0x400 | 0x800 | 0x1000;
    a->SplitterIsland.IslandLength = 10 * m;
    a->SplitterIsland.Crossing.Type = crossingType;
    a->SplitterIsland.Crossing.Flags = 0x2;
  };
  auto construction = [](JunctionStandard* s) {
    auto& a = s->Arm;
    for (DesignStandard_DistanceICRRatio* p :
         {&a.ConstructionTriangleWidth, &a.ConstructionTriangleLength, &a.ConstructionTriangleStartOffset,
          &a.ConstructionTriangleICDOffset, &a.Entry.SplitterRoundelRadius, &a.Entry.SplitterStartRadius,
          &a.Exit.SplitterRoundelRadius, &a.Exit.SplitterStartRadius}) {
      Min(p->Distance, kHuge);
      Min(p->Ratio, kHuge);
    }
  };
  const std::vector<int16_t> islandTests = {93,  208, 209, 210, 211, 212, 213, 214, 215, 216, 217,
                                            218, 219, 94,  95,  198, 199, 200, 90,  91,  92,  96};
  const std::vector<int16_t> splitterTests = {421, 422, 423, 424, 425, 426, 427, 428,
                                              429, 430, 431, 432, 433, 434, 435, 436};
  const std::vector<FeatureRow> rows = {
      {"island with a refuge crossing",
       [&](Junction*, JunctionArm* a, JunctionStandard* s, double m) {
         island(s);
         islandArm(a, 0xC, 3, m);
       },
       islandTests,
       {97, 98, 99, 201}},
      {"no splitter island",
       [&](Junction*, JunctionArm* a, JunctionStandard* s, double m) {
         island(s);
         islandArm(a, 0x8, 3, m);
       },
       {},
       {93, 208, 209, 210, 211, 212, 213, 214, 215, 216, 217, 218, 219, 94, 95, 198, 199, 200, 90, 91, 92, 96, 97,
        98, 99, 201}},
      {"island without crossings",
       [&](Junction*, JunctionArm* a, JunctionStandard* s, double m) {
         island(s);
         islandArm(a, 0x4, 3, m);
       },
       {93, 208, 214},
       {94, 95, 198, 199, 200}},
      {"crossing of type 0",
       [&](Junction*, JunctionArm* a, JunctionStandard* s, double m) {
         island(s);
         islandArm(a, 0xC, 0, m);
       },
       {93, 90},
       {94, 95, 198, 199, 200, 96}},
      {"crossing without refuge",
       [&](Junction*, JunctionArm* a, JunctionStandard* s, double m) {
         island(s);
         islandArm(a, 0xC, 1, m);
       },
       {95, 198},
       {94, 199, 200}},
      {"splitter mode 0",
       [&](Junction*, JunctionArm* a, JunctionStandard* s, double) {
         construction(s);
         a->SplitterCalculationMode = 0;
         s->Arm.SplitterCalculationMode = 0;
       },
       {425, 427, 433, 435},
       {421, 422, 423, 424, 426, 428, 429, 430, 431, 432, 434, 436, 420}},
      {"splitter mode 1",
       [&](Junction*, JunctionArm* a, JunctionStandard* s, double) {
         construction(s);
         a->SplitterCalculationMode = 1;
         s->Arm.SplitterCalculationMode = 1;
       },
       {421, 422, 424, 425, 427, 429, 430, 432, 433, 435},
       {423, 426, 428, 431, 434, 436, 420}},
      {"splitter mode 2",
       [&](Junction*, JunctionArm* a, JunctionStandard* s, double) {
         construction(s);
         a->SplitterCalculationMode = 2;
         s->Arm.SplitterCalculationMode = 2;
       },
       splitterTests,
       {420}},
      {"splitter mode unlike the standard's",
       [&](Junction*, JunctionArm* a, JunctionStandard* s, double) {
         a->SplitterCalculationMode = 1;
         s->Arm.SplitterCalculationMode = 2;
       },
       {420},
       {}},
      {"linked distance refreshed from its ratio",
       [&](Junction*, JunctionArm* a, JunctionStandard* s, double m) {
         Min(s->Arm.Entry.SplitterRoundelRadius.Distance, 5000000);
         a->UseConstructionRatios = 1;
         a->Entry.SplitterRoundelRadius = ArmDistanceICRRatio{1 * m, 0.5};
       },
       {},
       {425}},
      {"linked distance kept",
       [&](Junction*, JunctionArm* a, JunctionStandard* s, double m) {
         Min(s->Arm.Entry.SplitterRoundelRadius.Distance, 5000000);
         a->UseConstructionRatios = 0;
         a->Entry.SplitterRoundelRadius = ArmDistanceICRRatio{1 * m, 0.5};
       },
       {425},
       {}},
      {"flare filling the circulatory width",
       [&](Junction*, JunctionArm* a, JunctionStandard*, double m) {
         a->Entry.FlareLaneLength = 10 * m;
         a->Entry.FlareLaneWidth = 3 * m;
       },
       {},
       {64}},
      {"flare a millimetre wider than the circulatory width",
       [&](Junction*, JunctionArm* a, JunctionStandard*, double m) {
         a->Entry.FlareLaneLength = 10 * m;
         a->Entry.FlareLaneWidth = 3.001 * m;
       },
       {64},
       {}},
      {"crown lines into the arms",
       [&](Junction* j, JunctionArm*, JunctionStandard* s, double) {
         j->Surface.Flags = 0x101;
         for (DesignStandardsValue* v : {&s->CrownLines.ApproachingOffset, &s->CrownLines.DepartingOffset,
                                         &s->CrownLines.EntryOffset, &s->CrownLines.ExitOffset})
           Min(*v, kHuge);
       },
       {142, 143, 144, 145},
       {}},
      {"crown lines island to island",
       [&](Junction* j, JunctionArm*, JunctionStandard* s, double) {
         j->Surface.Flags = 0x109;
         for (DesignStandardsValue* v : {&s->CrownLines.ApproachingOffset, &s->CrownLines.DepartingOffset,
                                         &s->CrownLines.EntryOffset, &s->CrownLines.ExitOffset})
           Min(*v, kHuge);
       },
       {},
       {142, 143, 144, 145}},
      {"crown lines not into the arms",
       [&](Junction* j, JunctionArm*, JunctionStandard* s, double) {
         j->Surface.Flags = 0x1;
         for (DesignStandardsValue* v : {&s->CrownLines.ApproachingOffset, &s->CrownLines.DepartingOffset,
                                         &s->CrownLines.EntryOffset, &s->CrownLines.ExitOffset})
           Min(*v, kHuge);
       },
       {},
       {142, 143, 144, 145}},
  };

  // What the rows change, put back after each.
  const int32_t flags = east->Flags, mode = east->SplitterCalculationMode, surface = junction_->Surface.Flags;
  const JunctionArmSplitterIsland& splitter = east->SplitterIsland;
  const int32_t islandFlags = splitter.Flags, crossingType = splitter.Crossing.Type,
                crossingFlags = splitter.Crossing.Flags;
  const double islandLength = splitter.IslandLength;
  const uint8_t ratios = east->UseConstructionRatios;
  const ArmDistanceICRRatio roundel = east->Entry.SplitterRoundelRadius;
  const double flareLength = east->Entry.FlareLaneLength, flareWidth = east->Entry.FlareLaneWidth;
  auto restore = [&] {
    east->Flags = flags;
    east->SplitterIsland.Flags = islandFlags;
    east->SplitterIsland.IslandLength = islandLength;
    east->SplitterIsland.Crossing.Type = crossingType;
    east->SplitterIsland.Crossing.Flags = crossingFlags;
    east->SplitterCalculationMode = mode;
    east->UseConstructionRatios = ratios;
    east->Entry.SplitterRoundelRadius = roundel;
    east->Entry.FlareLaneLength = flareLength;
    east->Entry.FlareLaneWidth = flareWidth;
    junction_->Surface.Flags = surface;
    *standard_ = pristine_;
  };
  for (const FeatureRow& row : rows) {
    SCOPED_TRACE(row.name);
    restore();
    standard_->Arm.SplitterCalculationMode = east->SplitterCalculationMode;
    standard_->Arm.OuterETWCalculationMode = east->OuterETWCalculationMode;
    row.setUp(junction_.get(), east, standard_.get(), m_);
    Check();
    for (int16_t test : row.raised) EXPECT_FALSE(Of(test, kEast).empty()) << test;
    for (int16_t test : row.notRaised) EXPECT_TRUE(Of(test, kEast).empty()) << test;
  }
  restore();

  // Test 64 at E1, the circulatory width against what the flare needs.
  east->Entry.FlareLaneLength = 10 * m_;
  east->Entry.FlareLaneWidth = 3.001 * m_;
  Check();
  const auto flare = Of(64, kEast);
  ASSERT_EQ(flare.size(), 1u);
  EXPECT_EQ(flare[0]->Type, 30);
  const JunctionArmIntersectPoints& p = east->Entry.IntersectPoints;
  const double d = std::hypot(p.PointB.x - p.PointA.x, p.PointB.y - p.PointA.y);
  const sPoint e1{p.PointA.x + (p.PointB.x - p.PointA.x) * 0.35 * m_ / d,
                  p.PointA.y + (p.PointB.y - p.PointA.y) * 0.35 * m_ / d, 0};
  EXPECT_TRUE(At(flare[0], e1, 1e-6 * m_));
  EXPECT_NEAR(flare[0]->ActualValue, 10, 1e-9);
  EXPECT_NEAR(flare[0]->TestValue, 10.001, 1e-9);
  restore();

  // A splitter mode unlike the standard's is remarked at the island point.
  east->SplitterCalculationMode = 1;
  standard_->Arm.SplitterCalculationMode = 2;
  Check();
  const auto remark = Of(420, kEast);
  ASSERT_EQ(remark.size(), 1u);
  EXPECT_EQ(remark[0]->Type, 2);
  EXPECT_TRUE(At(remark[0], IslandPoint(), 1e-6 * m_));
  restore();

  // The crown's share of the entry is a percentage against a percentage.
  junction_->Surface.Flags = 0x101;
  const double fraction = east->CrownFractions[0];
  east->CrownFractions[0] = 0.3;
  Min(standard_->CrownLines.EntryOffset, 40000);
  Check();
  const auto crown = Of(144, kEast);
  ASSERT_EQ(crown.size(), 1u);
  EXPECT_EQ(Text(crown[0]->ActualValueText), u"30%");
  EXPECT_EQ(Text(crown[0]->StandardValueText), u"40%");
  east->CrownFractions[0] = fraction;
  restore();

  // A slip lane's exit half is reported in the name of the arm it joins.
  east->Flags |= 0x20;
  east->SlipLane.General.SlipLaneType = 0;
  east->SlipLane.Entry.EntryNewLaneNumber = 0;
  east->SlipLane.Exit.ExitNewLaneNumber = 0;
  Min(standard_->SlipLanes[0].EntryRegions[0].GapLength, kHuge);
  Min(standard_->SlipLanes[0].ExitRegions[0].GapLength, kHuge);
  Check();
  EXPECT_EQ(Of(245, kEast).size(), 1u);
  const auto exitGap = Of(261);
  ASSERT_EQ(exitGap.size(), 1u);
  EXPECT_EQ(exitGap[0]->CustomID1, next->ArmIndex);
  char16_t name[kArmNameCapacity + 1] = {};
  GetJunctionArmName(next, name, kArmNameCapacity + 1);
  EXPECT_EQ(Text(exitGap[0]->EntityName), name);
  // Sub-standards beyond their tables are not read.
  east->SlipLane.General.SlipLaneType = 7;
  Check();
  EXPECT_TRUE(Of(245).empty());
  east->SlipLane.General.SlipLaneType = 0;
  east->SlipLane.Exit.ExitNewLaneNumber = 99;
  Check();
  EXPECT_EQ(Of(245).size(), 1u);
  EXPECT_TRUE(Of(261).empty());
  restore();
}

TEST_F(RoundaboutDesignCheckTest, TheDiameterGoesToTheHeadUpPlaceAndPathValuesToTheCentreOnlyWhenJustComputed) {
  ASSERT_NE(Calculated(), nullptr);
  Min(standard_->Island.InscribedDiameter, kHuge);
  Min(standard_->VehiclePaths.VehiclePathClearance, kHuge);
  sPoint hud = IslandPoint();
  ASSERT_EQ(GetHudDefaultLocation(junction_.get(), &hud, 0), 1);
  ASSERT_GT(std::hypot(hud.x - IslandPoint().x, hud.y - IslandPoint().y), 1 * m_);
  const int32_t state = junction_->RecalculationState;
  // The path values stand at the centre while the fastest paths are this
  // calculation's; otherwise the island point stays in force.
  struct Case {
    const char* name;
    bool computed;
    sPoint clearanceAt;
  } cases[] = {{"paths just computed", true, junction_->Location}, {"paths not computed", false, IslandPoint()}};
  for (const Case& c : cases) {
    junction_->RecalculationState = c.computed ? (state | kStateFastestPaths) : (state & ~kStateFastestPaths);
    Check();
    const auto diameter = Of(13), clearance = Of(105);
    ASSERT_EQ(diameter.size(), 1u) << c.name;
    ASSERT_EQ(clearance.size(), 1u) << c.name;
    EXPECT_TRUE(At(diameter[0], hud, 1e-6 * m_)) << c.name;
    EXPECT_TRUE(At(clearance[0], c.clearanceAt, 1e-6 * m_)) << c.name;
    // The symbol is shown clear of the junction's grips: the centre has its
    // move grip.
    if (c.computed) {
      EXPECT_GT(std::hypot(clearance[0]->DisplayLocation.x - junction_->Location.x,
                           clearance[0]->DisplayLocation.y - junction_->Location.y),
                1e-3 * m_);
    }
  }
  junction_->RecalculationState = state;
}

TEST_F(RoundaboutDesignCheckTest, TransitionDistancesAreShownWhereEachSidesTransitionStarts) {
  ASSERT_NE(Calculated(), nullptr);
  JunctionArm* east = ArmById(kEast);
  // Mode 4 places a side's transition at its distance back from the
  // alignment's end.
  auto back = [&](double metres) {
    sPoint p{};
    EXPECT_TRUE(PointAtDistanceAlongsPLine(&east->AdjustedAlignment, metres * m_, &p, nullptr, true));
    return p;
  };
  const sPoint twelve = back(12), twenty = back(20);
  Min(standard_->SurfaceLevels.EntryTransitionDistance, kHuge);
  Min(standard_->SurfaceLevels.ExitTransitionDistance, kHuge);
  // A side without a transition point leaves its warning where the previous
  // one is.
  struct Case {
    const char* name;
    int32_t entryMode, exitMode;
    sPoint entryAt, exitAt;
  } cases[] = {{"both sides placed", 4, 4, twelve, twenty}, {"exit without a point", 4, 9, twelve, twelve}};
  for (const Case& c : cases) {
    east->EntryTransitionMode = c.entryMode;
    east->ExitTransitionMode = c.exitMode;
    east->EntryTransitionDistance = 12 * m_;
    east->ExitTransitionDistance = 20 * m_;
    Check();
    const auto entry = Of(370, kEast), exit = Of(371, kEast);
    ASSERT_EQ(entry.size(), 1u) << c.name;
    ASSERT_EQ(exit.size(), 1u) << c.name;
    EXPECT_TRUE(At(entry[0], c.entryAt, 1e-3 * m_)) << c.name;
    EXPECT_TRUE(At(exit[0], c.exitAt, 1e-3 * m_)) << c.name;
  }
}

TEST_F(RoundaboutDesignCheckTest, StripeWarningsGoToTheStripeGripsAndTheDiameterToTheLargestGap) {
  // Five stripes, stripe i from (i, 0) to (i, 1).
  JunctionArmStripeSet set{};
  for (int32_t i = 0; i < 5; ++i) {
    sPLine::Add(&set.Stripes[i], i, 0.0);
    sPLine::Add(&set.Stripes[i], i, 1.0);
  }
  struct Case {
    int32_t kind;
    int32_t result;
    double x, y;
  } cases[] = {{160, 1, 0, 0}, {161, 1, 1, 0}, {162, 1, 3, 0}, {163, 1, 4, 0}, {164, 1, 0, 1},
               {170, 1, 0, 0}, {174, 1, 0, 1}, {165, -1, 9, 9}, {159, -1, 9, 9}, {175, -1, 9, 9}};
  for (const Case& c : cases) {
    sPoint at{9, 9, 0};
    EXPECT_EQ(GetStripeGripPoint(nullptr, &at, &set, c.kind), c.result) << c.kind;
    EXPECT_EQ(at.x, c.x) << c.kind;
    EXPECT_EQ(at.y, c.y) << c.kind;
  }
  for (sPLine& stripe : set.Stripes) sPLine::Drop(&stripe);
  sPoint at{9, 9, 0};
  EXPECT_EQ(GetStripeGripPoint(nullptr, &at, &set, 160), -1);
  EXPECT_EQ(at.x, 9);

  // The four arms at right angles leave gaps whose middles lie at 45
  // degrees off them; the place is just outside the inscribed circle.
  ASSERT_NE(Calculated(), nullptr);
  sPoint hud{};
  ASSERT_EQ(GetHudDefaultLocation(junction_.get(), &hud, 0), 1);
  const double angle = std::atan2(hud.y - junction_->Location.y, hud.x - junction_->Location.x);
  EXPECT_NEAR(std::remainder(angle - std::numbers::pi / 4, std::numbers::pi / 2), 0, 1e-6);
  EXPECT_NEAR(std::hypot(hud.x - junction_->Location.x, hud.y - junction_->Location.y),
              1.1 * CalculateInscribedRadius(junction_.get()), 1e-6 * m_);
  EXPECT_EQ(GetHudDefaultLocation(nullptr, &hud, 0), -1);
}

TEST_F(RoundaboutDesignCheckTest, TheJunctionDrawsItsSightLinesWhenAsked) {
  ASSERT_NE(Calculated(), nullptr);
  ASSERT_TRUE(IsRoundaboutWithinRoundel(junction_.get()));
  CorvaldVisibility* record = nullptr;
  ASSERT_EQ(NewVisibility(&record, kStructIdJunctionVisibility, nullptr, kFile, __LINE__), 1);
  record->Flags = 0x3;
  auto* splay = AllocateRecord<DwgEntityPLine>(kStructIdDwgEntityPLine, kFile, __LINE__);
  sPLine::Add(&splay->PLine, 0.0, 0.0);
  sPLine::Add(&splay->PLine, 50 * m_, 0.0);
  AddToLList(splay, &record->SplayLineList);
  AddToLList(record, &junction_->HostData.Visibilities);
  struct Sink {
    int32_t splays = 0;
    static int32_t Emit(DoFuncData* c) {
      if (c->CurrentAttributes && c->CurrentAttributes->AttribType == kVisibilitySplayLinesElement)
        ++static_cast<Sink*>(c->SinkData)->splays;
      return 1;
    }
  };
  for (auto [flags2, drawn] : {std::pair{0x2, 1}, {0x0, 0}}) {
    junction_->Flags2 = (junction_->Flags2 & ~0x2) | flags2;
    Sink sink;
    DoFuncData context;
    context.EmitPrimitive = &Sink::Emit;
    context.SinkData = &sink;
    DrawJunction(&context, junction_.get());
    EXPECT_EQ(sink.splays, drawn) << flags2;
  }
}

// The flare needs the entry's lanes and its own width across the
// circulatory carriageway (10 m here: two 3.5 m lanes leave 3 m): a flare
// that fills it exactly fits; a millimetre more does not.
TEST_F(RoundaboutDesignCheckTest, AFlareThatExactlyFillsTheCirculatoryWidthIsNotReported) {
  ASSERT_NE(Calculated(), nullptr);
  JunctionArm* east = ArmById(kEast);
  east->Entry.FlareLaneLength = 10 * m_;
  for (auto [width, reported] : {std::pair{3.0, false}, {3.001, true}}) {
    east->Entry.FlareLaneWidth = width * m_;
    Check();
    EXPECT_EQ(Of(64, kEast).size(), reported ? 1u : 0u) << width;
  }
}

// Each arm feature value goes to the finding of its own test id, with the
// arm's value (metres) as the actual value: the entry and exit crossings'
// offsets and widths (with their angles), the turn arrows' five lengths and
// the slip lane's widths (the outer lane only for a slip lane of type 1).
TEST_F(RoundaboutDesignCheckTest, EachArmFeatureValueIsReportedUnderItsOwnTest) {
  ASSERT_NE(Calculated(), nullptr);
  JunctionArm* east = ArmById(kEast);
  JunctionStandard* s = standard_.get();
  for (DesignStandardsValue* v : {&s->Crossings[0].Offset, &s->Crossings[0].Width, &s->Crossings[0].Angle})
    Min(*v, kHuge);
  for (DesignStandardsValue* v : {&s->LaneTurnArrows.OffsetFromIntersect, &s->LaneTurnArrows.DistanceBeforeCrossWalk,
                                  &s->LaneTurnArrows.DistanceAfterCrossWalk, &s->LaneTurnArrows.Length,
                                  &s->LaneTurnArrows.Width})
    Min(*v, kHuge);
  for (DesignStandard_JunctionArmSlipLane& lane : s->SlipLanes)
    for (DesignStandardsValue* v : {&lane.RoadWidth, &lane.InnerLaneWidth, &lane.OuterLaneWidth}) Min(*v, kHuge);

  east->Flags |= 0x8 | kArmHasSlipLanes;  // crossings and slip lanes
  east->Flags2 |= 0x100;  // turn arrows
  east->Entry.Crossing.Type = 1;
  east->Entry.Crossing.Offset = 6 * m_;
  east->Entry.Crossing.Width = 3 * m_;
  east->Entry.Crossing.Angle = 1.2;
  east->Exit.Crossing.Type = 1;
  east->Exit.Crossing.Offset = 7 * m_;
  east->Exit.Crossing.Width = 4 * m_;
  east->Exit.Crossing.Angle = 1.3;
  JunctionArmLaneTurnArrows& arrows = east->LaneTurnArrows;
  arrows.OffsetFromIntersect = 11 * m_;
  arrows.DistanceBeforeCrossWalk = 12 * m_;
  arrows.DistanceAfterCrossWalk = 13 * m_;
  arrows.Length = 14 * m_;
  arrows.Width = 15 * m_;
  JunctionArmSlipLane& lane = east->SlipLane;
  lane.General.InnerLaneWidth = 4 * m_;
  lane.General.OuterLaneWidth = 3.5 * m_;
  struct Case {
    const char* Name;
    int32_t SlipLaneType;
    std::vector<std::pair<int16_t, double>> Values;  // test, metres
    std::vector<int16_t> Absent;
  };
  for (const Case& c : {Case{"slip lane of two lanes",
                             1,
                             {{312, 6}, {313, 3}, {315, 7}, {316, 4}, {340, 11}, {341, 12}, {342, 13}, {343, 14},
                              {344, 15}, {240, 7.5}, {241, 4}, {242, 3.5}},
                             {}},
                        Case{"slip lane of one lane", 0, {{240, 4}, {241, 4}}, {242}}}) {
    SCOPED_TRACE(c.Name);
    lane.General.SlipLaneType = c.SlipLaneType;
    Check();
    for (const auto& [test, metres] : c.Values) {
      const auto found = Of(test, east->ArmIndex);
      ASSERT_EQ(found.size(), 1u) << test;
      EXPECT_NEAR(found[0]->ActualValue, metres, 1e-9) << test;
      EXPECT_EQ(found[0]->Type, 30) << test;
      // None of these values is one lane's: no lane number goes with them.
      EXPECT_EQ(found[0]->CustomID2, 0) << test;
    }
    for (int16_t test : c.Absent) EXPECT_TRUE(Of(test).empty()) << test;
    for (int16_t test : {314, 317}) EXPECT_EQ(Of(test, east->ArmIndex).size(), 1u) << test;
  }
  // Without the crossing flag no crossing is compared.
  east->Flags &= ~0x8;
  Check();
  for (int16_t test : {312, 313, 314, 315, 316, 317}) EXPECT_TRUE(Of(test).empty()) << test;
}


// One standard limit of an arm feature: the test that reports it, the arm it
// is reported under, the limit, the value as the finding shows it (metres,
// percent, a plain ratio or degrees), the stored standard integer that equals
// the value exactly, and where the finding stands (null: not looked at).
// `checked` false: the test must not run under the row's condition, even with
// a limit that the value breaks.
struct LimitRow {
  int16_t test;
  int32_t arm;
  bool length;  // else a value stored in thousandths (percent, ratio, degree)
  DesignStandardsValue* limit;
  double shown;
  int32_t stored;
  const sPoint* at = nullptr;
  bool checked = true;
};

class ArmFeatureLimitsTest : public RoundaboutDesignCheckTest {
 protected:
  static void Clear(DesignStandardsValue& v) { v.ValueBits &= ~(kValueMinimumSet | kValueMaximumSet); }
  static void Max(DesignStandardsValue& v, int32_t maximum) {
    v.ValueBits |= kValueMaximumSet;
    v.MaxValue = maximum;
  }
  // A length passes within half a millimetre of its limit (0.4 mm) and fails
  // beyond it (0.6 mm); a value stored in thousandths passes at its limit and
  // fails a thousandth beyond it.
  static int32_t Within(const LimitRow& r) { return r.length ? 400 : 0; }
  static int32_t Beyond(const LimitRow& r) { return r.length ? 600 : 1; }

  // Every row's limit set just short of its value: nothing reported; a
  // minimum just beyond it: a type 30 finding with the value and the limit;
  // a maximum just beyond it: type 33.
  void ExpectLimitsFlip(const std::vector<LimitRow>& rows) {
    for (const LimitRow& r : rows) {
      Clear(*r.limit);
      Min(*r.limit, r.stored + Within(r));
      Max(*r.limit, r.stored - Within(r));
    }
    Check();
    for (const LimitRow& r : rows) EXPECT_TRUE(Of(r.test, r.arm).empty()) << "within its limits: " << r.test;
    for (int32_t type : {30, 33}) {
      SCOPED_TRACE(type == 30 ? "below the minimum" : "above the maximum");
      const double sign = type == 30 ? 1 : -1;
      for (const LimitRow& r : rows) {
        Clear(*r.limit);
        if (type == 30)
          Min(*r.limit, r.stored + Beyond(r));
        else
          Max(*r.limit, r.stored - Beyond(r));
      }
      Check();
      for (const LimitRow& r : rows) {
        const auto found = Of(r.test, r.arm);
        if (!r.checked) {
          EXPECT_TRUE(found.empty()) << r.test;
          continue;
        }
        EXPECT_EQ(found.size(), 1u) << r.test;
        if (found.size() != 1) continue;
        EXPECT_EQ(found[0]->CustomID1, r.arm) << r.test;
        EXPECT_EQ(found[0]->Type, type) << r.test;
        EXPECT_NEAR(found[0]->ActualValue, r.shown, 1e-9) << r.test;
        EXPECT_NEAR(found[0]->TestValue, (r.stored + sign * Beyond(r)) / (r.length ? 1e6 : 1e3), 1e-9) << r.test;
        if (r.at) {
          EXPECT_TRUE(At(found[0], *r.at, 1e-6 * m_)) << r.test;
        }
      }
    }
    for (const LimitRow& r : rows) Clear(*r.limit);
  }
};

// Rumble strips and speed stripes: each of the set's offsets, spacings,
// length and angle under its own test against the first standard row of its
// kind; the outer spacing not with the sets' one-spacing flag.
TEST_F(ArmFeatureLimitsTest, EachStripeValueIsComparedUnderItsOwnTest) {
  ASSERT_NE(Calculated(), nullptr);
  ASSERT_EQ(drawing_->Settings()->ReportingAngularUnits->Factor, 1000.0) << "angles shown in degrees";
  JunctionArm* east = ArmById(kEast);
  const double deg = std::numbers::pi / 180;
  east->Flags |= 0x40 | 0x80;
  JunctionArmStripeSet& rumble = east->RumbleStrip;
  JunctionArmStripeSet& speed = east->SpeedStriping;
  rumble.InnerOffset = 1.1 * m_;
  rumble.InnerSpacing = 1.2 * m_;
  rumble.OuterOffset = 1.3 * m_;
  rumble.OuterSpacing = 1.4 * m_;
  rumble.Length = 1.5 * m_;
  rumble.Angle = 75 * deg;
  speed.InnerOffset = 2.1 * m_;
  speed.InnerSpacing = 2.2 * m_;
  speed.OuterOffset = 2.3 * m_;
  speed.OuterSpacing = 2.4 * m_;
  speed.Length = 2.5 * m_;
  speed.Angle = 62 * deg;
  DesignStandard_JunctionArmRumbleStrip& R = standard_->RumbleStrips[0];
  DesignStandard_JunctionArmRumbleStrip& S = standard_->SpeedStripes[0];
  for (int32_t oneSpacing : {0, 0x2}) {
    SCOPED_TRACE(oneSpacing ? "one spacing" : "two spacings");
    rumble.Flags = speed.Flags = oneSpacing;
    ExpectLimitsFlip({
        {320, kEast, true, &R.InnerOffset, 1.1, 1100000},
        {321, kEast, true, &R.InnerSpacing, 1.2, 1200000},
        {322, kEast, true, &R.OuterOffset, 1.3, 1300000},
        {323, kEast, true, &R.OuterSpacing, 1.4, 1400000, nullptr, !oneSpacing},
        {324, kEast, true, &R.Length, 1.5, 1500000},
        {325, kEast, false, &R.Angle, 75, 75000},
        {330, kEast, true, &S.InnerOffset, 2.1, 2100000},
        {331, kEast, true, &S.InnerSpacing, 2.2, 2200000},
        {332, kEast, true, &S.OuterOffset, 2.3, 2300000},
        {333, kEast, true, &S.OuterSpacing, 2.4, 2400000, nullptr, !oneSpacing},
        {334, kEast, true, &S.Length, 2.5, 2500000},
        {335, kEast, false, &S.Angle, 62, 62000},
    });
  }
  // Without their arm flags neither set is compared.
  east->Flags &= ~(0x40 | 0x80);
  for (DesignStandardsValue* v : {&R.InnerOffset, &R.Length, &R.Angle, &S.InnerOffset, &S.Length, &S.Angle})
    Min(*v, kHuge);
  Check();
  for (int16_t test : {320, 324, 325, 330, 334, 335}) EXPECT_TRUE(Of(test).empty()) << test;
}

// The arm's cross slopes from the crown (percent) and its vertical transition
// radius, at the entry's outer edge on the circulatory carriageway.
TEST_F(ArmFeatureLimitsTest, TheArmsCrossSlopesAndTransitionRadiusAreComparedAsPercentAndLength) {
  ASSERT_NE(Calculated(), nullptr);
  JunctionArm* east = ArmById(kEast);
  east->CrownToEntrySideCrossSlope = 0.025;
  east->CrownToExitSideCrossSlope = 0.03;
  east->VerticalTransitionRadius = 250 * m_;
  DesignStandard_JunctionSurfaceLevels& S = standard_->SurfaceLevels;
  const sPoint* at = &east->Entry.IntersectPoints.OuterETWICDIntersect;
  ExpectLimitsFlip({
      {176, kEast, false, &S.CrownToEntrySideCrossSlope, 2.5, 2500, at},
      {177, kEast, false, &S.CrownToExitSideCrossSlope, 3, 3000, at},
      {178, kEast, true, &S.VerticalTransitionRadius, 250, 250000000, at},
  });
  // The percentages are shown as such.
  Min(S.CrownToEntrySideCrossSlope, 3500);
  Check();
  const auto slope = Of(176, kEast);
  ASSERT_EQ(slope.size(), 1u);
  EXPECT_EQ(Text(slope[0]->ActualValueText), u"2.5%");
  EXPECT_EQ(Text(slope[0]->StandardValueText), u"3.5%");
}

// The outer edge's radii at the roundel and at the start, each side as a
// distance and as its share of the outside radius (27 m): the start radii
// only when the outer edge is not calculated in mode 0, and a mode unlike
// the standard's remarked at the island point.
TEST_F(ArmFeatureLimitsTest, TheOuterEdgeRadiiAreComparedAsDistancesAndShares) {
  ASSERT_NE(Calculated(), nullptr);
  ASSERT_NEAR(JunctionRoundabout::OutsideETWRadius(junction_.get()), 27 * m_, 1e-9 * m_);
  JunctionArm* east = ArmById(kEast);
  east->UseConstructionRatios = 0;  // the distances lead, the shares follow
  east->Entry.OuterRoundelRadius = ArmDistanceICRRatio{13.5 * m_, 0};
  east->Exit.OuterRoundelRadius = ArmDistanceICRRatio{16.2 * m_, 0};
  east->Entry.OuterStartRadius = ArmDistanceICRRatio{18.9 * m_, 0};
  east->Exit.OuterStartRadius = ArmDistanceICRRatio{21.6 * m_, 0};
  DesignStandard_JunctionArm& S = standard_->Arm;
  const JunctionArmIntersectPoints& entry = east->Entry.IntersectPoints;
  const JunctionArmIntersectPoints& exit = east->Exit.IntersectPoints;
  struct Case {
    const char* name;
    int32_t armMode, standardMode;
  };
  for (const Case& c : {Case{"mode 0", 0, 0}, Case{"mode 1", 1, 1}, Case{"mode 2 where the standard has 0", 2, 0}}) {
    SCOPED_TRACE(c.name);
    east->OuterETWCalculationMode = c.armMode;
    S.OuterETWCalculationMode = c.standardMode;
    S.SplitterCalculationMode = east->SplitterCalculationMode;
    const bool start = c.armMode != 0;
    ExpectLimitsFlip({
        {441, kEast, true, &S.Entry.OuterETWRoundelRadius.Distance, 13.5, 13500000, &entry.PointB},
        {443, kEast, true, &S.Exit.OuterETWRoundelRadius.Distance, 16.2, 16200000, &exit.PointB},
        {442, kEast, true, &S.Entry.OuterETWStartRadius.Distance, 18.9, 18900000, &entry.PointG1, start},
        {444, kEast, true, &S.Exit.OuterETWStartRadius.Distance, 21.6, 21600000, &exit.PointG1, start},
        {445, kEast, false, &S.Entry.OuterETWRoundelRadius.Ratio, 0.5, 500, &entry.PointB},
        {447, kEast, false, &S.Exit.OuterETWRoundelRadius.Ratio, 0.6, 600, &exit.PointB},
        {446, kEast, false, &S.Entry.OuterETWStartRadius.Ratio, 0.7, 700, &entry.PointG1, start},
        {448, kEast, false, &S.Exit.OuterETWStartRadius.Ratio, 0.8, 800, &exit.PointG1, start},
    });
    const auto remark = Of(440, kEast);
    if (c.armMode == c.standardMode) {
      EXPECT_TRUE(remark.empty());
    } else {
      ASSERT_EQ(remark.size(), 1u);
      EXPECT_EQ(remark[0]->Type, 2);
      EXPECT_TRUE(At(remark[0], IslandPoint(), 1e-6 * m_));
    }
  }
}

// A slip lane's entry region, its curve and its levels are compared with the
// sub-standards its type and new lane numbers choose, in the checked arm's
// name; its exit region and exit levels in the name of the next arm traffic
// leaves by. Without the slip lane's curves every finding stands at the arm's
// blend point, the exit's and the levels' at the next arm's.
TEST_F(ArmFeatureLimitsTest, EachSlipLaneRegionCurveAndLevelValueIsComparedUnderItsOwnTest) {
  ASSERT_NE(Calculated(), nullptr);
  JunctionArm* east = ArmById(kEast);
  JunctionArm* next = JunctionArm::GetNextExitArm(east, junction_.get());
  ASSERT_NE(next, nullptr);
  ASSERT_NE(next, east);
  const int32_t nextId = next->ArmIndex;
  // Both approaches run straight in along their axis from 100 m out to the
  // arm's intersect point.
  auto straightLength = [&](const JunctionArm* arm) {
    const sPLine& a = arm->AdjustedAlignment;
    EXPECT_NEAR(std::hypot(a.FirstVertex->x, a.FirstVertex->y), 100 * m_, 1e-6 * m_);
    EXPECT_NEAR(Distance2D(&a.LastVertex->Point, &arm->IntersectPoint), 0, 1e-6 * m_);
    for (const sPLineVertex* v = a.FirstVertex; v; v = v->Next) {
      EXPECT_EQ(v->Bulge, 0);
      EXPECT_NEAR(v->x * a.FirstVertex->y - v->y * a.FirstVertex->x, 0, 1e-6 * m_ * m_);
    }
    return (100 * m_ - std::hypot(arm->IntersectPoint.x, arm->IntersectPoint.y)) / m_;
  };
  const double eastLength = straightLength(east), nextLength = straightLength(next);

  east->Flags |= kArmHasSlipLanes;
  JunctionArmSlipLane& lane = east->SlipLane;
  lane.General.SlipLaneType = 1;
  lane.Entry.EntryNewLaneNumber = 1;
  lane.Exit.ExitNewLaneNumber = 2;
  JunctionArmSlipLaneEntry& e = lane.Entry;
  e.EntryDecelerationRegionLength = 31 * m_;
  e.EntryGapLength = 32 * m_;
  e.EntryDistanceFromRoundel = 33 * m_;
  e.EntryInnerFlareRadius = 34 * m_;
  e.EntryOuterFlareRadius = 35 * m_;
  e.EntryOuterFlareLengthRatio = 0.36;
  e.EntryInnerTaperLengthRatio = 0.37;
  JunctionArmSlipLaneCurve& c = lane.Curve;
  c.InnerCurbOffset = 0.41 * m_;
  c.OuterCurbOffset = 0.42 * m_;
  c.EntryRadius = 43 * m_;
  c.MiddleRadius = 44 * m_;
  c.ExitRadius = 45 * m_;
  c.EntryIslandRadius = 46 * m_;
  c.ExitIslandRadius = 47 * m_;
  c.EntryIslandWidth = 4.8 * m_;
  c.ExitIslandWidth = 4.9 * m_;
  c.MaxIslandWidth = 5.1 * m_;
  JunctionArmSlipLaneExit& x = lane.Exit;
  x.ExitAccelerationRegionLength = 51 * m_;
  x.ExitGapLength = 52 * m_;
  x.ExitDistanceFromRoundel = 53 * m_;
  x.ExitInnerFlareRadius = 54 * m_;
  x.ExitOuterFlareRadius = 55 * m_;
  x.ExitOuterFlareLengthRatio = 0.56;
  x.ExitInnerTaperLengthRatio = 0.57;
  JunctionArmSlipLaneElevations& v = lane.Elevations;
  v.MiddleElevationAdjustment = 0.61 * m_;
  v.EntryElevationAdjustment = 0.62 * m_;
  v.EntryElevationAdjustmentOffset = 0.63 * m_;
  v.EntryTranstionDistance = 6.4 * m_;
  v.EntryCurveTranstionDistance = 6.5 * m_;
  v.EntryRegionCrossSlope = 0.021;
  v.EntryCurveCrossSlope = 0.022;
  v.MiddleCurveCrossSlope = 0.023;
  v.ExitElevationAdjustment = 0.66 * m_;
  v.ExitElevationAdjustmentOffset = 0.67 * m_;
  v.ExitCurveTranstionDistance = 6.8 * m_;
  v.ExitTranstionDistance = 6.9 * m_;
  v.ExitCurveCrossSlope = 0.024;
  v.ExitRegionCrossSlope = 0.025;

  // Only the chosen sub-standards carry limits: one read from another row
  // finds none and fails the case.
  DesignStandard_JunctionArmSlipLane& S = standard_->SlipLanes[1];
  DesignStandard_SlipLaneRegion& in = S.EntryRegions[1];
  DesignStandard_SlipLaneRegion& out = S.ExitRegions[2];
  DesignStandard_SlipLaneCurve& curve = S.Curve;
  DesignStandard_JunctionArmSlipLaneElevations& L = standard_->SlipLaneElevations;
  const sPoint* here = &east->BlendPoint;
  const sPoint* there = &next->BlendPoint;
  // 285 and 286: what is left of the approach beyond the distance from the
  // roundel (the slip lane's values both).
  const double toBlendIn = eastLength - 33, toBlendOut = nextLength - 53;
  auto micrometres = [](double metres) { return static_cast<int32_t>(std::lround(metres * 1000000)); };
  for (bool arcOnly : {false, true}) {
    SCOPED_TRACE(arcOnly ? "middle curve an arc alone" : "middle curve of three arcs");
    JunctionArm::SetSlipLaneMiddleCurveIsArcOnly(east, arcOnly);
    ExpectLimitsFlip({
        {243, kEast, true, &in.RegionLength, 31, 31000000, here},
        {245, kEast, true, &in.GapLength, 32, 32000000, here},
        {246, kEast, true, &in.DistanceFromRoundel, 33, 33000000, here},
        {285, kEast, true, &in.DistanceToBlendPoint, toBlendIn, micrometres(toBlendIn), here},
        {247, kEast, true, &in.InnerFlareRadius, 34, 34000000, here},
        {248, kEast, true, &in.OuterFlareRadius, 35, 35000000, here},
        {244, kEast, false, &in.OuterFlareLengthRatio, 0.36, 360, here},
        {271, kEast, false, &in.InnerTaperLengthRatio, 0.37, 370, here},
        {249, kEast, true, &curve.InnerCurbOffset, 0.41, 410000, here},
        {250, kEast, true, &curve.OuterCurbOffset, 0.42, 420000, here},
        {251, kEast, true, &curve.EntryRadius, 43, 43000000, here, !arcOnly},
        {252, kEast, true, &curve.MiddleRadius, 44, 44000000, here},
        {253, kEast, true, &curve.ExitRadius, 45, 45000000, here, !arcOnly},
        {254, kEast, true, &curve.EntryIslandRadius, 46, 46000000, here},
        {255, kEast, true, &curve.ExitIslandRadius, 47, 47000000, here},
        {256, kEast, true, &curve.EntryIslandWidth, 4.8, 4800000, here},
        {257, kEast, true, &curve.ExitIslandWidth, 4.9, 4900000, here},
        {258, kEast, true, &curve.MaxIslandWidth, 5.1, 5100000, here},
        {259, nextId, true, &out.RegionLength, 51, 51000000, there},
        {261, nextId, true, &out.GapLength, 52, 52000000, there},
        {262, nextId, true, &out.DistanceFromRoundel, 53, 53000000, there},
        {286, nextId, true, &out.DistanceToBlendPoint, toBlendOut, micrometres(toBlendOut), there},
        {263, nextId, true, &out.InnerFlareRadius, 54, 54000000, there},
        {264, nextId, true, &out.OuterFlareRadius, 55, 55000000, there},
        {260, nextId, false, &out.OuterFlareLengthRatio, 0.56, 560, there},
        {272, nextId, false, &out.InnerTaperLengthRatio, 0.57, 570, there},
        {350, kEast, true, &L.MiddleElevationAdjustment, 0.61, 610000, there},
        {351, kEast, true, &L.EntryElevationAdjustment, 0.62, 620000, there},
        {352, kEast, true, &L.EntryElevationAdjustmentOffset, 0.63, 630000, there},
        {355, kEast, true, &L.EntryTranstionDistance, 6.4, 6400000, there},
        {357, kEast, true, &L.EntryCurveTranstionDistance, 6.5, 6500000, there},
        {356, kEast, false, &L.EntryRegionCrossSlope, 2.1, 2100, there},
        {358, kEast, false, &L.EntryCurveCrossSlope, 2.2, 2200, there},
        {359, kEast, false, &L.MiddleCurveCrossSlope, 2.3, 2300, there},
        {353, nextId, true, &L.ExitElevationAdjustment, 0.66, 660000, there},
        {354, nextId, true, &L.ExitElevationAdjustmentOffset, 0.67, 670000, there},
        {361, nextId, true, &L.ExitCurveTranstionDistance, 6.8, 6800000, there},
        {363, nextId, true, &L.ExitTranstionDistance, 6.9, 6900000, there},
        {360, nextId, false, &L.ExitCurveCrossSlope, 2.4, 2400, there},
        {362, nextId, false, &L.ExitRegionCrossSlope, 2.5, 2500, there},
    });
  }
  JunctionArm::SetSlipLaneMiddleCurveIsArcOnly(east, false);
  // The slip lane's level findings carry its own sub-name in the name of
  // the arm they are reported under.
  Min(L.EntryElevationAdjustment, kHuge);
  Min(L.ExitElevationAdjustment, kHuge);
  Check();
  char16_t name[kArmNameCapacity + 1] = {};
  for (auto [test, arm] : {std::pair<int16_t, JunctionArm*>{351, east}, {353, next}}) {
    const auto found = Of(test);
    ASSERT_EQ(found.size(), 1u) << test;
    GetJunctionArmName(arm, name, kArmNameCapacity + 1);
    EXPECT_EQ(Text(found[0]->EntityName), name) << test;
    EXPECT_EQ(Text(found[0]->EntitySubName1), u"Slip Lane") << test;
  }
}



// Each island value comes from its own kerb or corner and is shown at its
// own corner: the entry kerb's at the entry corner, the exit kerb's at the
// exit corner, the roundel-end kerb's and the length at the nose corner
// ("Centre1" in the filed island), the crossing's at its first point. The
// crossing faults go by priority: a failed crossing hides the others, a
// dividing one the distance and refuge faults.
TEST_F(RoundaboutDesignCheckTest, IslandValuesAndFaultsComeFromTheirOwnKerbsAndCorners) {
  ASSERT_NE(Calculated(), nullptr);
  JunctionArm* east = ArmById(kEast);
  JunctionStandard* S = standard_.get();
  Min(S->SplitterIsland.Length, kHuge);
  for (auto& kerb : S->IslandKerbs)
    for (DesignStandardsValue* v : {&kerb.Radius, &kerb.StartOffset, &kerb.EndOffset, &kerb.FilletRadius})
      Min(*v, kHuge);
  auto& c = S->IslandCrossings[0];
  for (DesignStandardsValue* v : {&c.RefugeWidth, &c.CurbOffset, &c.EntryCornerRadius, &c.InternalCornerRadius,
                                  &c.ExternalCornerRadius})
    Min(*v, kHuge);
  JunctionArmSplitterIsland& I = east->SplitterIsland;
  east->Flags |= 0xC;  // island and crossings
  I.Flags |= 0x1C;     // all three kerbs shaped
  I.IslandLength = 1 * m_;
  I.EntryKerb.Radius = 2 * m_;
  I.ExitKerb.Radius = 3 * m_;
  I.ICDKerb.Radius = 4 * m_;
  // Corner k: OffsetA 1k1, OffsetB 1k2, fillet 1k3 (metres), centre at x = 100 + k m.
  for (int32_t k = 0; k < 4; ++k) {
    I.Corners[k].OffsetA = (11 + 10 * k) * m_;
    I.Corners[k].OffsetB = (12 + 10 * k) * m_;
    I.Corners[k].FilletRadius = (13 + 10 * k) * m_;
    I.Corners[k].Centre = sPoint{(100.0 + k) * m_, 0, 0};
  }
  I.Crossing.Type = 3;
  I.Crossing.Flags = 0;
  I.Crossing.KerbOffset = 5 * m_;
  I.Crossing.EntryCornerRadius = 6 * m_;
  I.Crossing.RefugeWidth = 7 * m_;
  I.Crossing.InternalCornerRadius = 8 * m_;
  I.Crossing.ExternalCornerRadius = 9 * m_;
  I.Crossing.IntersectPoints[0] = sPoint{200 * m_, 0, 0};
  Check();
  const sPoint entryCorner{100 * m_, 0, 0}, exitCorner{101 * m_, 0, 0}, nose{102 * m_, 0, 0},
      crossing{200 * m_, 0, 0};
  const struct {
    int16_t test;
    double metres;
    const sPoint* at;
  } values[] = {
      {93, 1, &nose},         {208, 2, &entryCorner},  {209, 11, &entryCorner}, {210, 32, &entryCorner},
      {217, 13, &entryCorner}, {211, 3, &exitCorner},  {212, 22, &exitCorner},  {213, 31, &exitCorner},
      {218, 23, &exitCorner}, {214, 4, &nose},         {215, 12, &nose},        {216, 21, &nose},
      {219, 33, &nose},       {95, 5, &entryCorner},   {198, 6, &crossing},     {94, 7, &crossing},
      {199, 8, &crossing},    {200, 9, &crossing},
  };
  for (const auto& v : values) {
    SCOPED_TRACE(v.test);
    const auto found = Of(v.test, kEast);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NEAR(found[0]->ActualValue, v.metres, 1e-9);
    EXPECT_TRUE(At(found[0], *v.at, 1e-6 * m_));
  }
  // Each kerb value is compared with its own kerb's row of the standard
  // (entry 0, exit 1, roundel end 2): half a metre of minimum under the
  // value clears that test alone, whichever row is lowered.
  using Kerb = DesignStandard_JunctionArmIslandKerb;
  const struct {
    int16_t test;
    int32_t row;
    DesignStandardsValue Kerb::*limit;
    double metres;
  } own[] = {
      {208, 0, &Kerb::Radius, 2},  {209, 0, &Kerb::EndOffset, 11}, {210, 0, &Kerb::StartOffset, 32},
      {217, 0, &Kerb::FilletRadius, 13}, {211, 1, &Kerb::Radius, 3},  {212, 1, &Kerb::EndOffset, 22},
      {213, 1, &Kerb::StartOffset, 31}, {218, 1, &Kerb::FilletRadius, 23}, {214, 2, &Kerb::Radius, 4},
      {215, 2, &Kerb::EndOffset, 12}, {216, 2, &Kerb::StartOffset, 21}, {219, 2, &Kerb::FilletRadius, 33},
  };
  for (const auto& o : own) {
    SCOPED_TRACE(o.test);
    DesignStandardsValue& limit = S->IslandKerbs[o.row].*o.limit;
    Min(limit, Metres(o.metres - 0.5));
    Check();
    EXPECT_TRUE(Of(o.test, kEast).empty());
    for (const auto& other : own) {
      if (other.test != o.test) {
        EXPECT_EQ(Of(other.test, kEast).size(), 1u) << other.test;
      }
    }
    Min(limit, kHuge);
  }

  const sPoint& ip = east->IntersectPoint;
  const sPoint& exitA = east->Exit.IntersectPoints.PointA;
  struct Faults {
    const char* name;
    int32_t type;
    int32_t flags;
    std::vector<std::pair<int16_t, const sPoint*>> raised;
  };
  const std::vector<std::pair<int16_t, const sPoint*>> island = {{90, &exitA}, {91, &exitA}, {92, &nose}};
  auto with = [&](std::vector<std::pair<int16_t, const sPoint*>> more) {
    more.insert(more.begin(), island.begin(), island.end());
    return more;
  };
  const Faults cases[] = {
      {"a failed crossing hides the rest", 3, 0x2 | 0x400 | 0x100 | 0x200 | 0x4, with({{96, &ip}})},
      {"a dividing crossing hides distances and refuge", 3, 0x400 | 0x100 | 0x200 | 0x4, with({{201, &ip}})},
      {"distances and a refuge fault", 3, 0x100 | 0x200 | 0x4, with({{97, &crossing}, {98, &ip}, {99, &ip}})},
      {"a refuge fault needs a refuge", 1, 0x100 | 0x4, with({{98, &ip}})},
      {"no crossing", 0, 0x2, with({})},
  };
  for (const Faults& f : cases) {
    SCOPED_TRACE(f.name);
    I.Crossing.Type = f.type;
    I.Crossing.Flags = f.flags;
    I.Flags |= 0x400 | 0x800 | 0x1000;
    Check();
    std::set<int16_t> raised;
    for (int16_t test : {90, 91, 92, 96, 97, 98, 99, 201})
      if (!Of(test, kEast).empty()) raised.insert(test);
    std::set<int16_t> expected;
    for (const auto& [test, at] : f.raised) {
      expected.insert(test);
      const auto found = Of(test, kEast);
      if (found.empty()) continue;
      EXPECT_EQ(found[0]->Type, 0) << test;
      EXPECT_TRUE(At(found[0], *at, 1e-6 * m_)) << test;
    }
    EXPECT_EQ(raised, expected);
  }
  // An arm without an entry gets none of the island faults.
  east->Flags |= 0x400;
  Check();
  for (int16_t test : {90, 91, 92, 96}) EXPECT_TRUE(Of(test, kEast).empty()) << test;
}

}  // namespace
