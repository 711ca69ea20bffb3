// The first steps of a roundabout's calculation: circulatory and arm values
// completed, arms intersected with the roundabout, put into angular order,
// named by compass sector and thinned where they come too close.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "JunctionAccessors.h"
#include "JunctionBuilder.h"
#include "PathBuilder.h"
#include "Slots.h"
#include "jtn/JTN_ArmOrder.h"
#include "lib_geom.h"

namespace {

using testing_support::ArmAt;
using testing_support::EngineTest;
using testing_support::JunctionBuilder;
using testing_support::OwnedJunction;
using testing_support::PathDrawing;

constexpr double kDegree = kPi / 180;

// Each test builds its junctions from this drawing's settings, either with arms as the builder
// leaves them (Make) or with the arm angles already written (WithAngles). WithAngles lets the
// thinning, sorting and naming steps be tested without running the intersection step before them.
class JunctionArmOrderTest : public EngineTest {
 protected:
  // The drawing comes and goes with the engine.
  void SetUp() override {
    EngineTest::SetUp();
    drawing_ = std::make_unique<PathDrawing>();
  }
  void TearDown() override {
    // The drawing is released before the engine shuts down, the reverse of SetUp. The tests hold
    // their junctions as locals, so those are gone before this point and do not outlive the
    // settings they were built with.
    drawing_.reset();
    EngineTest::TearDown();
  }
  DrawingSettings* Settings() const { return drawing_->Settings(); }
  OwnedJunction Make(std::vector<double> degrees) {
    return JunctionBuilder(Settings()).Calculable().Arms(std::move(degrees)).Build();
  }
  // The arms at these angles, in table order, with their angles set.
  OwnedJunction WithAngles(std::vector<double> degrees) {
    // The list is passed as a copy, not moved, because the loop below still reads it. The angles
    // are given in degrees and stored in radians.
    OwnedJunction junction = Make(degrees);
    for (size_t i = 0; i < degrees.size(); ++i) junction->ArmTable[i].Arm->ArmAngle = degrees[i] * kDegree;
    return junction;
  }
  static std::u16string Name(JunctionArm* arm) {
    char16_t text[kArmNameCapacity + 1] = {};
    // The capacity handed over counts the terminator. A non-fatal check is needed here, since the
    // fatal gtest macros cannot be used in a function that returns a value.
    EXPECT_EQ(GetJunctionArmName(arm, text, kArmNameCapacity + 1), 1);
    return text;
  }
  std::unique_ptr<PathDrawing> drawing_;
};

TEST_F(JunctionArmOrderTest, CirculatoryValuesAreCompleted) {
  OwnedJunction junction = Make({});
  auto* r = AsRoundabout(junction.get());
  const double m = CorvaldCadEntity::_1m(r);
  // A lane count of zero is raised to one, and the two surface fractions come back with the larger
  // first, 0.7 before 0.3.
  r->CirculatoryLanes = 0;
  r->CirculatoryLaneWidths[0] = 5 * m;
  r->Surface.Fraction[0] = 0.3;
  r->Surface.Fraction[1] = 0.7;
  ASSERT_TRUE(PrepareRoundaboutCalculation(r));
  EXPECT_EQ(r->CirculatoryLanes, 1);
  // With the single 5 m lane this adds up to 22.5 m, which puts the inner radius at 33.75 m and
  // the outer radius at 522.5 m. Only the lane width is set in this test, so a change to the other
  // default dimensions has to be followed here.
  const double outside = 15 * m + 2 * m + 5 * m + 0.5 * m;
  EXPECT_NEAR(r->FastestPathSettings.InnerRadius, 1.5 * outside, 1e-6 * m);
  EXPECT_NEAR(r->FastestPathSettings.OuterRadius, outside + 500 * m, 1e-6 * m);
  EXPECT_DOUBLE_EQ(r->Surface.Fraction[0], 0.7);
  EXPECT_DOUBLE_EQ(r->Surface.Fraction[1], 0.3);

  // Three lanes: a missing second lane copies the first.
  r->CirculatoryLanes = 3;
  r->CirculatoryLaneWidths[1] = 0;
  r->CirculatoryLaneWidths[2] = 4 * m;
  ASSERT_TRUE(PrepareRoundaboutCalculation(r));
  EXPECT_DOUBLE_EQ(r->CirculatoryLaneWidths[1], 5 * m);
  EXPECT_DOUBLE_EQ(r->CirculatoryLaneWidths[2], 4 * m);

  // Without a standard a missing first lane stays missing.
  r->CirculatoryLaneWidths[0] = 0;
  // Preparation still succeeds when the first width is missing; only the validation below reports
  // it. There is no lane further inside whose width could be copied.
  ASSERT_TRUE(PrepareRoundaboutCalculation(r));
  EXPECT_EQ(r->CirculatoryLaneWidths[0], 0);
  EXPECT_EQ(ValidateRoundelLaneWidths(r), -1);

  OwnedJunction intersection = JunctionBuilder(Settings(), kJunctionKindIntersection).Build();
  EXPECT_FALSE(PrepareRoundaboutCalculation(intersection.get()));
  EXPECT_FALSE(PrepareRoundaboutCalculation(nullptr));
}

TEST_F(JunctionArmOrderTest, LaneWidthsComeFromTheNearestLaneInside) {
  OwnedJunction junction = Make({});
  auto* r = AsRoundabout(junction.get());
  // All widths are cleared first so that only lanes 0 and 2 can supply one. Lane 1 then takes 5
  // from lane 0, and lane 15 takes 4 from lane 2, the nearest filled lane inside it.
  for (double& w : r->CirculatoryLaneWidths) w = 0;
  r->CirculatoryLaneWidths[0] = 5;
  r->CirculatoryLaneWidths[2] = 4;
  const struct {
    int32_t lane;
    int32_t result;
    double width;
  } cases[] = {{0, 1, 5}, {1, 1, 5}, {2, 1, 4}, {15, 1, 4}, {16, -1, -9}, {-1, -1, -9}};
  for (const auto& c : cases) {
    // No lane has this width, so finding it unchanged for lanes -1 and 16 shows that a lane
    // outside 0 to 15 leaves the output alone.
    double width = -9;
    EXPECT_EQ(GetRoundelLaneWidth(r, c.lane, &width), c.result) << c.lane;
    EXPECT_EQ(width, c.width) << c.lane;
  }
  // The lookup above only reads, while validation writes the inherited widths back into the table,
  // as the next two checks show.
  EXPECT_EQ(ValidateRoundelLaneWidths(r), 1);
  EXPECT_EQ(r->CirculatoryLaneWidths[1], 5);
  EXPECT_EQ(r->CirculatoryLaneWidths[15], 4);
}

TEST_F(JunctionArmOrderTest, AnArmWithoutAnAlignmentStopsTheCalculation) {
  OwnedJunction junction = Make({0});
  JunctionArm* arm = ArmAt(junction.get(), 0);
  EXPECT_TRUE(PrepareJunctionArm(junction.get(), arm));
  sPLine::Drop(&arm->Alignment);
  // One vertex makes no segment, so the arm has no direction to work with. The same arm was
  // accepted just before, which ties the refusal and its error code to the alignment alone.
  arm->Alignment.Add(1.0, 2.0);
  EXPECT_FALSE(PrepareJunctionArm(junction.get(), arm));
  EXPECT_EQ(arm->CalculationError, -102);
}

TEST_F(JunctionArmOrderTest, IntersectingBuildsTheApproachFromTheBlendPointToTheOutsideCircle) {
  OwnedJunction junction = Make({0, 90});
  // Preparation has to come before the intersection, because it sets the inner and outer radii
  // between which an arm's approach is expected to start.
  ASSERT_TRUE(PrepareRoundaboutCalculation(junction.get()));
  auto* r = AsRoundabout(junction.get());
  // This is set on the roundabout only; finding it in the arm's HUDValues afterwards shows that
  // the intersection step hands it down to the arm.
  r->ArcadyType = 1;
  JunctionArm* arm = ArmAt(junction.get(), 1);
  arm->CalculationFlags = 0x40 | 0x10 | 0x4;
  IntersectJunctionArms(junction.get(), 2);
  const double m = CorvaldCadEntity::_1m(junction.get());
  EXPECT_EQ(arm->Flags & kArmExcluded, 0);
  // Only 0x40 survives; the approach that meets the circle sets 0x2.
  EXPECT_EQ(arm->CalculationFlags, 0x40 | 0x2);
  EXPECT_EQ(arm->HUDValues.ArcadyType, 1);
  // The builder's blend point is fixed where the drawn line starts.
  EXPECT_NEAR(std::hypot(arm->BlendPoint.x, arm->BlendPoint.y), 100 * m, 1e-6 * m);
  // The adjusted alignment runs inwards: its first vertex is the blend point and its last is the
  // crossing with the 27 m circle. Code that walks it relies on this direction.
  EXPECT_NEAR(Distance2D(&arm->AdjustedAlignment.FirstVertex->Point, &arm->BlendPoint), 0, 1e-6 * m);
  EXPECT_NEAR(std::hypot(arm->IntersectPoint.x, arm->IntersectPoint.y), 27 * m, 1e-6 * m);
  EXPECT_NEAR(Distance2D(&arm->AdjustedAlignment.LastVertex->Point, &arm->IntersectPoint), 0, 1e-6 * m);
  EXPECT_NEAR(arm->ArmAngle, kPi / 2, 1e-9);
  EXPECT_NEAR(junction->ArmTable[1].RotationAngle, kPi / 2, 1e-9);
}

TEST_F(JunctionArmOrderTest, ADeflectedArmMeetsTheOutsideCircleOffItsDrawnLine) {
  // The drawn line runs along the x axis straight at the centre; the
  // deflection arcs bend the approach off it to meet the circle.
  OwnedJunction junction = Make({0});
  const double m = CorvaldCadEntity::_1m(junction.get());
  JunctionArm* arm = ArmAt(junction.get(), 0);
  ASSERT_TRUE(PrepareRoundaboutCalculation(junction.get()));
  arm->Deflection = 6 * m;
  arm->Flags2 |= 0x80;
  IntersectJunctionArms(junction.get(), 1);
  EXPECT_EQ(arm->Flags & kArmExcluded, 0);
  EXPECT_NEAR(std::hypot(arm->IntersectPoint.x, arm->IntersectPoint.y), 27 * m, 1e-3 * m);
  // An undeflected arm on the x axis would cross the circle at y = 0, so more than a metre off the
  // axis shows that the deflection took effect. The absolute value accepts a bend to either side.
  EXPECT_GT(std::fabs(arm->IntersectPoint.y), 1 * m);
  EXPECT_NEAR(Distance2D(&arm->AdjustedAlignment.FirstVertex->Point, &arm->BlendPoint), 0, 1e-6 * m);
  EXPECT_NEAR(Distance2D(&arm->AdjustedAlignment.LastVertex->Point, &arm->IntersectPoint), 0, 1e-6 * m);
}

TEST_F(JunctionArmOrderTest, ArmsThatCannotMeetTheRoundabout) {
  const struct {
    const char* name;
    int32_t flags;
    int32_t calculationFlags;
    // Zero means that the case stores no blend point. Taking the outside as 27.5 m, the 27 m
    // circle plus a 0.5 m offset, the rings lie at 41.25 m and 527.5 m: 600 m is beyond the outer
    // one, 30 m within the inner one and 60 m between them.
    double blendMetres;               // a stored blend point at this distance on the arm
    double straightAdditionalMetres;  // StraightSectionAdditionalLength
    bool dropped;
    int32_t message;
  } cases[] = {
      {"a fixed blend point beyond the outer ring", kArmBlendPointFixed, 0, 600, 0, true, 10990},
      {"a kept blend point beyond it: the inner test decides", 0, kCalcBlendPointKept, 600, 0, false, 0},
      // The approach starts at the blend point, so its first vertex is
      // inside the ring too.
      {"a fixed blend point inside the inner ring", kArmBlendPointFixed, 0, 30, 0, true, 10986},
      {"a searched blend point at the alignment's start", 0, 0, 0, 0, false, 0},
      // The deviation point half a metre on from 60 m: 32.5 m to the circle.
      {"no room for the straight section", kArmBlendPointFixed, 0, 60, 40, true, 11742},
      {"room for it", kArmBlendPointFixed, 0, 60, 20, false, 0},
  };
  for (const auto& c : cases) {
    OwnedJunction junction = Make({0});
    const double m = CorvaldCadEntity::_1m(junction.get());
    JunctionArm* arm = ArmAt(junction.get(), 0);
    // The alignment reaches far enough for the blend point to be stored on it.
    sPLine::Drop(&arm->Alignment);
    arm->Alignment.Add(700 * m, 0.0);
    // The inner end has to lie within the 27 m circle, or the approach would never cross it and
    // each case would fail for that reason instead of its own.
    arm->Alignment.Add(20 * m, 0.0);
    ASSERT_TRUE(PrepareRoundaboutCalculation(junction.get()));
    // The flag is cleared before the case's own flags are added, since the builder's arms come
    // with a fixed blend point.
    arm->Flags = (arm->Flags & ~kArmBlendPointFixed) | c.flags;
    arm->CalculationFlags = c.calculationFlags;
    if (c.blendMetres > 0) {
      arm->BlendPoint = sPoint{c.blendMetres * m, 0, 0};
      arm->BlendPointAngle = kPi;  // towards the centre
    }
    arm->StraightSectionAdditionalLength = c.straightAdditionalMetres * m;
    IntersectJunctionArms(junction.get(), 1);
    EXPECT_EQ((arm->Flags & kArmExcluded) != 0, c.dropped) << c.name;
    EXPECT_EQ(arm->CalculationMessageId, c.message) << c.name;
  }
}

TEST_F(JunctionArmOrderTest, AnArmMeetingTheRoundaboutWhereAnotherDoesIsDroppedSilently) {
  OwnedJunction junction = Make({0, 0});
  const double m = CorvaldCadEntity::_1m(junction.get());
  JunctionArm* later = ArmAt(junction.get(), 1);
  sPLine::Drop(&later->Alignment);
  // Half a metre beside the first arm's line, this arm crosses the circle about half a metre from
  // the first arm's crossing, which counts as the same place. The arm later in the table is the
  // one that gives way, and it gets no message.
  later->Alignment.Add(100 * m, 0.5 * m);
  later->Alignment.Add(20 * m, 0.5 * m);
  ASSERT_TRUE(PrepareRoundaboutCalculation(junction.get()));
  IntersectJunctionArms(junction.get(), 2);
  EXPECT_EQ(ArmAt(junction.get(), 0)->Flags & kArmExcluded, 0);
  EXPECT_NE(later->Flags & kArmExcluded, 0);
  EXPECT_EQ(later->CalculationMessageId, 0);
}

TEST_F(JunctionArmOrderTest, ArmsTooNearTheNextOneAreDroppedAcrossZeroToo) {
  const struct {
    double first, second;
    bool firstDropped;
  } cases[] = {
      {10, 20, true}, {359, 1, true}, {352, 5, true}, {340, 10, false}, {90, 200, false},
  };
  for (const auto& c : cases) {
    OwnedJunction junction = WithAngles({c.first, c.second});
    JunctionArm* first = junction->ArmTable[0].Arm;
    JunctionArm* second = junction->ArmTable[1].Arm;
    // The count goes in as the number of arms in the table and comes back as the number kept. Gaps
    // of 2, 10 and 13 degrees cost the first arm its place, while 30 and 110 are wide enough; 359
    // to 1 is measured across zero as 2, not 358.
    int32_t count = 2;
    DropCloseJunctionArms(junction.get(), &count);
    EXPECT_EQ(count, c.firstDropped ? 1 : 2) << c.first << " and " << c.second;
    EXPECT_EQ((first->Flags & kArmExcluded) != 0, c.firstDropped) << c.first;
    EXPECT_EQ(first->CalculationMessageId, c.firstDropped ? 11952 : 0) << c.first;
    EXPECT_EQ(second->Flags & kArmExcluded, 0) << c.second;
    EXPECT_EQ(junction->ArmTable[0].Arm, c.firstDropped ? second : first);
    EXPECT_EQ(junction->ArmTable[1].Arm, c.firstDropped ? nullptr : second);
  }
}

TEST_F(JunctionArmOrderTest, DroppedArmsLeaveTheTableAndWaitingWarningsAreReported) {
  OwnedJunction junction = WithAngles({0, 90, 180, 270});
  JunctionArm* arms[4];
  // The arms are remembered here because the call closes up the table, after which a slot no
  // longer tells which arm it held at the start.
  for (int32_t i = 0; i < 4; ++i) arms[i] = junction->ArmTable[i].Arm;
  arms[0]->Flags |= kArmExcluded;
  arms[1]->Flags |= kArmExcluded;  // the slot after a removed one is examined again
  arms[3]->Flags |= kArmWarningWaiting;
  arms[3]->CalculationMessageId = 11742;
  int32_t count = 4;
  DropCloseJunctionArms(junction.get(), &count);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(junction->ArmTable[0].Arm, arms[2]);
  EXPECT_EQ(junction->ArmTable[1].Arm, arms[3]);
  EXPECT_EQ(junction->ArmTable[2].Arm, nullptr);
  EXPECT_EQ(junction->ArmTable[3].Arm, nullptr);
  EXPECT_EQ(junction->ArmTable[3].Index, 0);
  // A waiting warning is passed on once: the arm's flag is cleared as the junction's warning list
  // receives its entry. The arm itself stays in the table.
  EXPECT_EQ(arms[3]->Flags & kArmWarningWaiting, 0);
  EXPECT_NE(junction->Warnings.Head, nullptr);
}

TEST_F(JunctionArmOrderTest, ArmsSortFromTheBaseArm) {
  const struct {
    int16_t convention;
    // Angles are counted from the base arm with a tenth of a degree added or taken away, which
    // keeps the base clear of the wrap at zero. The other arm is 3 - 93 = -90, or 270 degrees:
    // convention 1 gives 0.1 and 270.1 in rising order, convention 2 gives 359.9 and 269.9 in
    // falling order. The base comes first in both.
    double baseSort, otherSort;  // degrees
  } cases[] = {{1, 0.1, 270.1}, {2, 359.9, 269.9}};
  for (const auto& c : cases) {
    OwnedJunction junction = WithAngles({3, 93});
    junction->HostData.DrivingConvention = c.convention;
    JunctionArm* base = junction->ArmTable[1].Arm;
    // The base arm is named by its ArmIndex, not by its slot, so the setting still holds after
    // sorting moves the arm.
    junction->BaseArmIndex = base->ArmIndex;
    SortJunctionArms(junction.get(), 2);
    EXPECT_EQ(junction->ArmTable[0].Arm, base) << c.convention;
    EXPECT_NEAR(junction->ArmTable[0].CalculationAngle, c.baseSort * kDegree, 1e-9) << c.convention;
    EXPECT_NEAR(junction->ArmTable[1].CalculationAngle, c.otherSort * kDegree, 1e-9) << c.convention;
  }
  // Nearly equal angles keep their slot order.
  OwnedJunction junction = WithAngles({50.3, 50.2, 50.1, 10});
  JunctionArm* order[4];
  for (int32_t i = 0; i < 4; ++i) order[i] = junction->ArmTable[i].Arm;
  // Seen from the base arm at 10 degrees, the others lie 40.3, 40.2 and 40.1 degrees on, so the
  // expected table runs from slot 3 back to slot 0.
  junction->BaseArmIndex = order[3]->ArmIndex;
  SortJunctionArms(junction.get(), 4);
  EXPECT_EQ(junction->ArmTable[0].Arm, order[3]);
  EXPECT_EQ(junction->ArmTable[1].Arm, order[2]);
  EXPECT_EQ(junction->ArmTable[2].Arm, order[1]);
  EXPECT_EQ(junction->ArmTable[3].Arm, order[0]);
}

TEST_F(JunctionArmOrderTest, ArmsAreNamedByCompassSector) {
  const struct {
    std::vector<double> degrees;
    // Sixteen sectors of 22.5 degrees are counted counter-clockwise from East, so 90 degrees is 4
    // and 45 degrees is 2. An arm at 359 rounds to sector 0 and has to move to 14 when another arm
    // holds it; alone, 359.5 keeps 0.
    std::vector<int32_t> sectors;
  } cases[] = {
      {{0, 90, 180, 270}, {0, 4, 8, 12}},
      {{20, 25}, {0, 2}},    // both in sector 1: cardinal first
      {{0, 359}, {0, 14}},   // 1 degree short of East steps clockwise
      {{45, 135}, {2, 6}},
      {{359.5}, {0}},
  };
  for (const auto& c : cases) {
    OwnedJunction junction = WithAngles(c.degrees);
    AssignArmNameIndexes(junction.get());
    for (size_t i = 0; i < c.degrees.size(); ++i)
      EXPECT_EQ(junction->ArmTable[i].Arm->ArmNameIndex, c.sectors[i]) << c.degrees[i];
  }
  OwnedJunction junction = WithAngles({0, 90, 180, 270});
  AssignArmNameIndexes(junction.get());
  const char16_t* words[] = {u"East", u"North", u"West", u"South"};
  for (int32_t i = 0; i < 4; ++i) {
    JunctionArm* arm = junction->ArmTable[i].Arm;
    EXPECT_EQ(Name(arm), u"Arm " + std::u16string(1, static_cast<char16_t>(u'1' + i)) + u" (" + words[i] + u")");
  }
  JunctionArm* unnamed = junction->ArmTable[0].Arm;
  // Without a valid index the name ends after the number and its space. This has to be read before
  // CheckArmNameIndex runs, because that call returns -1 for the bad index but also assigns a new
  // one, here the free sector 0.
  unnamed->ArmNameIndex = -1;
  EXPECT_EQ(Name(unnamed), u"Arm 1 ");
  EXPECT_EQ(CheckArmNameIndex(junction.get(), 0), -1);
  EXPECT_EQ(CheckArmNameIndex(junction.get(), 1), 1);
  EXPECT_EQ(unnamed->ArmNameIndex, 0);
  // Room for three characters and the terminator: a name that does not fit is cut short and still
  // counts as success. Only the missing arm below gives -1.
  char16_t small[4] = {};
  EXPECT_EQ(GetJunctionArmName(unnamed, small, 4), 1);
  EXPECT_EQ(std::u16string(small), u"Arm");
  EXPECT_EQ(GetJunctionArmName(nullptr, small, 4), -1);
}

TEST_F(JunctionArmOrderTest, TheLargestGapLiesBetweenTheArmsFurthestApart) {
  OwnedJunction single = Make({30});
  double direction = 0;
  ASSERT_EQ(GetLargestJunctionGap(single.get(), &direction), 1);
  // A single arm leaves the whole circle open, so the gap's direction is straight opposite: 30 -
  // 180 = -150 degrees.
  EXPECT_NEAR(direction, modAngle(30 * kDegree - kPi), 1e-9);

  OwnedJunction three = Make({0, 90, 180});
  int32_t slot = -1;
  ASSERT_EQ(GetLargestJunctionGapIndex(three.get(), &direction, &slot), 1);
  // The gap runs from the arm at 180 degrees round to the one at 0, so its middle is 270 degrees,
  // folded to -90 by modAngle below. The slot returned is that of the arm where the gap begins,
  // going counter-clockwise.
  EXPECT_EQ(slot, 2);
  EXPECT_NEAR(modAngle(direction), -kPi / 2, 1e-9);

  OwnedJunction none = Make({});
  EXPECT_EQ(GetLargestJunctionGap(none.get(), &direction), -1);
}

}  // namespace
