// The small services that reason about the arm order: an arm in an odd
// compass sector moving to the even neighbour the rule names first, the
// largest gap of a two-arm roundabout, and the arm nearest a point when two
// are equally near.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "DrawingTest.h"
#include "JunctionAccessors.h"
#include "JunctionBuilder.h"
#include "jtn/JTN_ArmOrder.h"
#include "lib_geom.h"

namespace {

using testing_support::JunctionBuilder;
using testing_support::OwnedJunction;

constexpr double kDegree = kPi / 180;

class ArmSectorsGapAndNearestTest : public testing_support::DrawingTest {
 protected:
  OwnedJunction Make(std::vector<double> degrees) {
    return JunctionBuilder(drawing_->Settings()).Calculable().Arms(std::move(degrees)).Build();
  }
};

// Sector k covers the directions within 11.25 degrees of k x 22.5 degrees.
// An arm alone in sector 1, 5, 9 or 13 steps down to the sector below; one in
// 3, 7, 11 or 15 steps up to the sector above (15 wraps to 0).
TEST_F(ArmSectorsGapAndNearestTest, ALoneArmInAnOddSectorTakesTheNeighbourTheRuleNamesFirst) {
  const struct {
    double degrees;
    int32_t oddSector, sector;
  } cases[] = {{30, 1, 0},   {60, 3, 4},   {120, 5, 4},  {150, 7, 8},
               {210, 9, 8},  {240, 11, 12}, {300, 13, 12}, {330, 15, 0}};
  for (const auto& c : cases) {
    OwnedJunction junction = Make({c.degrees});
    ASSERT_TRUE(junction);
    JunctionArm* arm = junction->ArmTable[0].Arm;
    arm->ArmAngle = c.degrees * kDegree;
    AssignArmNameIndexes(junction.get());
    EXPECT_EQ(arm->ArmNameIndex, c.sector) << c.degrees << " degrees, sector " << c.oddSector;
  }
  // The first choice taken, the other neighbour: North holds sector 4, so the
  // arm at 60 degrees (sector 3) goes down to 2.
  OwnedJunction junction = Make({60, 90});
  ASSERT_TRUE(junction);
  junction->ArmTable[0].Arm->ArmAngle = 60 * kDegree;
  junction->ArmTable[1].Arm->ArmAngle = 90 * kDegree;
  AssignArmNameIndexes(junction.get());
  EXPECT_EQ(junction->ArmTable[0].Arm->ArmNameIndex, 2);
  EXPECT_EQ(junction->ArmTable[1].Arm->ArmNameIndex, 4);
}

// Two arms: each slot's gap runs counter-clockwise to the other arm (raised
// into [0, 2 pi)); the wider one wins and the direction is the slot's arm
// direction plus half that gap.
TEST_F(ArmSectorsGapAndNearestTest, TwoArmsGiveTheMiddleOfTheWiderGap) {
  const struct {
    double first, second;  // degrees, in table order
    int32_t slot;
    double direction;  // degrees
  } cases[] = {
      {30, 120, 1, 120 + 270 / 2.0},  // from 120 round to 30: 270 degrees
      {120, 30, 0, 120 + 270 / 2.0},
      {0, 200, 0, 0 + 200 / 2.0},     // from 0 round to 200: 200 degrees
      {200, 0, 1, 0 + 200 / 2.0},
  };
  for (const auto& c : cases) {
    OwnedJunction junction = Make({c.first, c.second});
    ASSERT_TRUE(junction);
    double direction = 0;
    int32_t slot = -1;
    ASSERT_EQ(GetLargestJunctionGapIndex(junction.get(), &direction, &slot), 1) << c.first << ", " << c.second;
    EXPECT_EQ(slot, c.slot) << c.first << ", " << c.second;
    EXPECT_NEAR(direction, c.direction * kDegree, 1e-9) << c.first << ", " << c.second;
  }
}

// Strictly nearest wins; on a tie the earlier table slot.
TEST_F(ArmSectorsGapAndNearestTest, TheNearestArmOnATieIsTheEarlierSlot) {
  OwnedJunction junction = Make({0, 180});
  ASSERT_TRUE(junction);
  const double m = CorvaldCadEntity::_1m(junction.get());
  JunctionArm* first = junction->ArmTable[0].Arm;
  JunctionArm* second = junction->ArmTable[1].Arm;
  first->Entry.IntersectPoints.PointA = sPoint{10 * m, 0, 0};
  second->Entry.IntersectPoints.PointA = sPoint{-10 * m, 0, 0};
  first->Exit.IntersectPoints.PointA = sPoint{10 * m, 5 * m, 0};
  second->Exit.IntersectPoints.PointA = sPoint{-10 * m, 5 * m, 0};
  const struct {
    sPoint point;
    bool exitSide;
    JunctionArm* nearest;
  } cases[] = {
      {{0, 7 * m, 0}, false, first},  {{-1 * m, 0, 0}, false, second}, {{1 * m, 0, 0}, false, first},
      {{0, -3 * m, 0}, true, first},  {{-1 * m, 5 * m, 0}, true, second},
  };
  for (const auto& c : cases) {
    const sPoint p{c.point.x, c.point.y, 0};
    EXPECT_EQ(FindNearestArm(junction.get(), &p, 2, c.exitSide), c.nearest) << p.x / m << ", " << p.y / m;
  }
  // The same arms the other way round in the table: the tie goes to the arm
  // now in slot 0.
  junction->ArmTable[0].Arm = second;
  junction->ArmTable[1].Arm = first;
  const sPoint tie{0, 7 * m, 0};
  EXPECT_EQ(FindNearestArm(junction.get(), &tie, 2, false), second);
  junction->ArmTable[0].Arm = first;
  junction->ArmTable[1].Arm = second;
}

// The next exit arm is none when the straight way from the entry's PointA to
// that exit's PointA, as an infinite line, meets the island (radius 15 m).
// The points lie on a 27 m circle, the entry 10 degrees anticlockwise of its
// arm, the exit 10 degrees clockwise: a chord spanning s degrees passes
// 27 cos(s / 2) from the centre.
TEST_F(ArmSectorsGapAndNearestTest, TheNextExitIsNoneWhereTheWayToItCrossesTheIsland) {
  const struct {
    double second;  // degrees of the next arm; the first stands at 0
    bool found;
  } cases[] = {
      {90, true},    // spans 70 degrees: 22.12 m from the centre
      {120, true},   // 100 degrees: 17.36 m
      {150, false},  // 130 degrees: 11.41 m
      {180, false},  // 160 degrees: 4.69 m
  };
  for (const auto& c : cases) {
    OwnedJunction junction = Make({0, c.second});
    ASSERT_TRUE(junction);
    const double m = CorvaldCadEntity::_1m(junction.get());
    auto onEdge = [&](double degrees) {
      return sPoint{27 * m * std::cos(degrees * kDegree), 27 * m * std::sin(degrees * kDegree), 0};
    };
    JunctionArm* first = junction->ArmTable[0].Arm;
    JunctionArm* next = junction->ArmTable[1].Arm;
    for (JunctionArm* arm : {first, next}) {
      const double at = arm == first ? 0 : c.second;
      arm->Entry.IntersectPoints.PointA = onEdge(at + 10);
      arm->Exit.IntersectPoints.PointA = onEdge(at - 10);
    }
    EXPECT_EQ(FindNextExitArm(junction.get(), first, 2), c.found ? next : nullptr) << c.second;
  }
}

}  // namespace
