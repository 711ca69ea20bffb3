// Where each side of a roundabout arm meets the roundabout body, and the
// side's definition lines.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "DrawingTest.h"
#include "EngineFixture.h"
#include "JunctionAccessors.h"
#include "JunctionBuilder.h"
#include "PathBuilder.h"
#include "Slots.h"
#include "clay/CLAY_Memory.h"
#include "jtn/JTN_ArmBody.h"
#include "jtn/JTN_ArmOrder.h"
#include "lib_geom.h"

namespace {

using testing_support::ArmAt;
using testing_support::DrawingTest;
using testing_support::JunctionBuilder;
using testing_support::OwnedJunction;
using testing_support::PathDrawing;

// Passed with the line number when the standard record of the arrow test is allocated and
// released.
constexpr char kFile[] = "JunctionArmBodyTest";

class JunctionArmBodyTest : public DrawingTest {
 protected:
  // The convention is written after the junction is built but before any calculation step, so
  // every step that follows reads the chosen value.
  OwnedJunction Make(std::vector<double> degrees, int16_t convention = 1) {
    OwnedJunction junction = JunctionBuilder(drawing_->Settings()).Calculable().Arms(std::move(degrees)).Build();
    junction->HostData.DrivingConvention = convention;
    return junction;
  }
  // The steps before the arm geometry.
  static void Prepare(Junction* junction) {
    const int32_t n = GetArmCount(junction);
    ASSERT_TRUE(PrepareRoundaboutCalculation(junction));
    for (int32_t i = 0; i < n; ++i) ASSERT_TRUE(PrepareJunctionArm(junction, junction->ArmTable[i].Arm));
    IntersectJunctionArms(junction, n);
  }
};

TEST_F(JunctionArmBodyTest, EachSidesRoundelTouchesTheTargetAndMeetsTheOutsideEdge) {
  // Both conventions run through the same checks; only the side on which entry and exit lie
  // differs between them.
  for (int16_t convention : {1, 2}) {
    OwnedJunction junction = Make({0, 90, 180, 270}, convention);
    Prepare(junction.get());
    ASSERT_EQ(CalculateArmGeometry(junction.get(), 4), 1);
    const double m = CorvaldCadEntity::_1m(junction.get());
    // Distances are taken from the origin with hypot below, so the junction's centre must be at
    // the origin for these radii to hold.
    const double outside = 27 * m;
    const double target = 22 * m;  // the outside edge less the outer lane
    for (int32_t i = 0; i < 4; ++i) {
      JunctionArm* arm = junction->ArmTable[i].Arm;
      EXPECT_EQ(arm->Flags & kArmExcluded, 0);
      // Bits 0x04, 0x08, 0x10 and 0x20 must all be set once the arm is built. The tests below
      // clear 0x10 to have the entry built again.
      EXPECT_EQ(arm->CalculationFlags & 0x3c, 0x3c);
      for (JunctionArmSideValues* side : {&arm->Entry, &arm->Exit}) {
        const JunctionArmIntersectPoints& p = side->IntersectPoints;
        // Read after the calculation, because the step may widen the radius it was given.
        const double roundel = side->SplitterRoundelRadius.Distance;
        EXPECT_NEAR(std::hypot(p.PointA.x, p.PointA.y), outside, 1e-6 * m) << convention << " arm " << i;
        EXPECT_NEAR(Distance2D(&p.PointA, &p.PointAArcCentre), roundel, 1e-6 * m) << convention << " arm " << i;
        // Within one vertex spacing of the alignment (0.3 m).
        EXPECT_NEAR(std::hypot(p.PointAArcCentre.x, p.PointAArcCentre.y), target + roundel, 0.31 * m)
            << convention << " arm " << i;
        EXPECT_TRUE(sPLine::IsALine(&side->CalculatedLines.InnerDefinitionLine));
        EXPECT_TRUE(sPLine::IsALine(&side->CalculatedLines.OuterDefinitionLine));
      }
      // The entry lies on the driving side of the arm's way in, the exit on
      // the other.
      const sPoint* from = &arm->AdjustedAlignment.FirstVertex->Point;
      const sPoint* to = &arm->AdjustedAlignment.LastVertex->Point;
      // The sign SideOfLine should give for the entry: -1 under convention 1 and 1 under
      // convention 2, with the opposite sign for the exit. It rests on the adjusted alignment
      // running inwards, from its first vertex to its last.
      const int32_t right = convention == 2 ? 1 : -1;
      EXPECT_EQ(SideOfLine(from, to, &arm->Entry.IntersectPoints.PointA), right) << convention << " arm " << i;
      EXPECT_EQ(SideOfLine(from, to, &arm->Exit.IntersectPoints.PointA), -right) << convention << " arm " << i;
    }
  }
}

// The 5 m radius is too small for the entry's lanes and is raised to 3 x 3.5 = 10.5 m. The result
// is written back over the input in the arm, so the value set here is gone after the first run.
TEST_F(JunctionArmBodyTest, ARoundelNarrowerThanItsLanesIsWidened) {
  OwnedJunction junction = Make({0});
  const double m = CorvaldCadEntity::_1m(junction.get());
  JunctionArm* arm = ArmAt(junction.get(), 0);
  arm->Entry.SplitterRoundelRadius.Distance = 5 * m;
  arm->Entry.FlareLaneLength = 20 * m;
  Prepare(junction.get());
  ASSERT_EQ(CalculateArmGeometry(junction.get(), 1), 1);
  EXPECT_NEAR(arm->Entry.SplitterRoundelRadius.Distance, 3 * 3.5 * m, 1e-6 * m);
  // Has the entry built a second time, now starting from the widened 10.5 m. The radius must stay
  // there and not grow with each run.
  arm->CalculationFlags &= ~0x10;
  ASSERT_EQ(CalculateArmGeometry(junction.get(), 1), 1);
  EXPECT_NEAR(arm->Entry.SplitterRoundelRadius.Distance, 3 * 3.5 * m, 1e-6 * m);
}

// Marks are planted in the finished results: an extra vertex on the entry's inner line and a false
// point on the exit. A mark that survives shows that its part was left alone, and one that
// disappears shows that it was rebuilt.
TEST_F(JunctionArmBodyTest, AnUnchangedArmIsNotBuiltAgain) {
  OwnedJunction junction = Make({0, 180});
  Prepare(junction.get());
  ASSERT_EQ(CalculateArmGeometry(junction.get(), 2), 1);
  JunctionArm* arm = junction->ArmTable[0].Arm;
  const sPoint pointA = arm->Entry.IntersectPoints.PointA;
  arm->Entry.CalculatedLines.InnerDefinitionLine.Add(1.0, 2.0);
  arm->Exit.IntersectPoints.PointA = sPoint{5, 5, 0};
  // Counted with the extra vertex included, so a rebuilt line has one vertex fewer.
  const int32_t vertices = sPLine::Vertexes(&arm->Entry.CalculatedLines.InnerDefinitionLine);
  ASSERT_EQ(CalculateArmGeometry(junction.get(), 2), 1);
  EXPECT_EQ(sPLine::Vertexes(&arm->Entry.CalculatedLines.InnerDefinitionLine), vertices);
  EXPECT_EQ(arm->Exit.IntersectPoints.PointA.x, 5);
  // Clearing the entry's body bit rebuilds the entry and its lines only.
  arm->CalculationFlags &= ~0x10;
  ASSERT_EQ(CalculateArmGeometry(junction.get(), 2), 1);
  EXPECT_EQ(sPLine::Vertexes(&arm->Entry.CalculatedLines.InnerDefinitionLine), vertices - 1);
  // The inputs have not changed, so the rebuilt entry meets the body at the same point, while the
  // exit still holds its false 5.
  EXPECT_DOUBLE_EQ(arm->Entry.IntersectPoints.PointA.x, pointA.x);
  EXPECT_EQ(arm->Exit.IntersectPoints.PointA.x, 5);
}

TEST_F(JunctionArmBodyTest, ANoEntryArmKeepsItsEntryPointsWithoutAYieldLine) {
  OwnedJunction junction = Make({0});
  JunctionArm* arm = ArmAt(junction.get(), 0);
  arm->Flags |= kArmNoEntry;
  // A yield line is planted beforehand, so finding it empty afterwards proves that the step clears
  // it and does not merely skip drawing it.
  arm->Entry.CalculatedLines.YieldLine.Add(1.0, 1.0);
  arm->Entry.CalculatedLines.YieldLine.Add(2.0, 2.0);
  Prepare(junction.get());
  ASSERT_EQ(CalculateArmGeometry(junction.get(), 1), 1);
  EXPECT_TRUE(sPLine::IsEmpty(&arm->Entry.CalculatedLines.YieldLine));
  // The side the arm lacks keeps its points, but no lines are drawn for it.
  EXPECT_TRUE(sPLine::IsEmpty(&arm->Entry.CalculatedLines.InnerDefinitionLine));
  EXPECT_TRUE(sPLine::IsEmpty(&arm->Entry.CalculatedLines.OuterDefinitionLine));
  const double m = CorvaldCadEntity::_1m(junction.get());
  EXPECT_NEAR(std::hypot(arm->Entry.IntersectPoints.PointA.x, arm->Entry.IntersectPoints.PointA.y), 27 * m,
              1e-6 * m);
}

// The standard's types fill the first positions and the last lane's type is repeated to the end:
// two lanes with 3, 4 give 3, 4, 4, 4, 4, and three with 1, 0, 2 give 1, 0, 2, 2, 2. A single lane
// gives 6 throughout, a value the test does not put in the standard.
TEST_F(JunctionArmBodyTest, EntryLaneArrowsFollowTheStandard) {
  const struct {
    int32_t lanes;
    uint8_t expected[kArmLaneArrows];
  } cases[] = {
      {1, {6, 6, 6, 6, 6}},
      {2, {3, 4, 4, 4, 4}},
      {3, {1, 0, 2, 2, 2}},
  };
  auto* standard = AllocateRecord<JunctionStandard>(kStructIdJunctionStandardRoundabout, kFile, __LINE__);
  standard->LaneTurnArrows.TwoLaneArrowType[0] = 3;
  standard->LaneTurnArrows.TwoLaneArrowType[1] = 4;
  const uint8_t three[] = {1, 0, 2};
  std::copy(three, three + 3, standard->LaneTurnArrows.ThreeLaneArrowType);
  for (const auto& c : cases) {
    OwnedJunction junction = Make({0});
    JunctionArm* arm = ArmAt(junction.get(), 0);
    arm->Entry.Lanes = c.lanes;
    arm->Entry.IntersectPoints.FlareLane = 1;  // stale: the entry has no flare length
    Prepare(junction.get());
    // The standard is lent to the junction for this one call and taken back before the junction is
    // destroyed at the end of the pass, so the same record serves the next case.
    junction->Standard = standard;
    // EXPECT and not ASSERT: returning here would leave the standard attached to a junction about
    // to be destroyed, and skip its release below.
    EXPECT_EQ(CalculateArmGeometry(junction.get(), 1), 1);
    junction->Standard = nullptr;
    EXPECT_EQ(arm->Entry.IntersectPoints.FlareLane, 0);
    for (int32_t k = 0; k < kArmLaneArrows; ++k)
      EXPECT_EQ(arm->LaneTurnArrows.ArrowTypes[k], c.expected[k]) << c.lanes << " lanes, position " << k;
  }
  ReleaseMemory(standard, kFile, __LINE__);
}

TEST_F(JunctionArmBodyTest, AnEntryThatCannotMeetTheBodyStopsTheStep) {
  OwnedJunction junction = Make({0, 90, 180});
  const double m = CorvaldCadEntity::_1m(junction.get());
  Prepare(junction.get());
  JunctionArm* failing = junction->ArmTable[1].Arm;
  JunctionArm* later = junction->ArmTable[2].Arm;
  // Changed after Prepare, so it is the arm geometry step that meets the impossible gap: with the
  // outside edge at 27 m, a roundel that far to the side cannot reach it.
  failing->RoadCentreGapWidth = 200 * m;  // the roundel sits 100 m off the alignment
  later->Entry.CalculatedLines.InnerDefinitionLine.Add(1.0, 1.0);
  EXPECT_EQ(CalculateArmGeometry(junction.get(), 3), -104);
  EXPECT_NE(failing->Flags & kArmExcluded, 0);
  EXPECT_EQ(failing->CalculationMessageId, 11227);
  // The third arm still has just the vertex planted above, so the step stopped at the failing arm.
  // The first arm, built before it, keeps its lines.
  EXPECT_EQ(sPLine::Vertexes(&later->Entry.CalculatedLines.InnerDefinitionLine), 1);
  EXPECT_TRUE(sPLine::IsALine(&junction->ArmTable[0].Arm->Entry.CalculatedLines.InnerDefinitionLine));
  EXPECT_EQ(CalculateArmGeometry(nullptr, 3), -1);
}

}  // namespace
