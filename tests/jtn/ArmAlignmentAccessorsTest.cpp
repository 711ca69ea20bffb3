// What the arm accessors read off an arm's lines: the point where the
// adjusted alignment meets the roundabout, its normal there (to the left, or
// to the entry side by the driving convention), points and normals back
// along it, the arm's width across its outer definition lines, which side of
// the arm a point lies on, whether a point lies by the arm's lanes, the
// bisector between neighbouring arms, and what counts as a junction.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "EngineFixture.h"
#include "JunctionAccessors.h"
#include "Slots.h"
#include "clay/CLAY_Memory.h"
#include "jtn/JTN_Accessors.h"
#include "jtn/JTN_Junction.h"

namespace {
namespace jtn_arm_alignment_accessors_test {

namespace {

using testing_support::EngineTest;

constexpr char kFile[] = "ArmAlignmentAccessorsTest";
constexpr double kMetre = 1000000.0;  // drawing units at length scale 1

// A roundabout centred at the origin with arms A, B, C meeting it at
// 20 m along 0, 90 and 180 degrees, in table order A, B, C. A's adjusted
// alignment runs from (40, 0) to (20, 0): westwards, so its left is south
// and its right is north.
class ArmAlignmentAccessorsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    junction_ = AllocateRecord<JunctionRoundabout>(kStructIdJunctionRoundabout, kFile, __LINE__);
    junction_->Type = kJunctionKindRoundabout;
    junction_->HostData.DrivingConvention = 1;
    const sPoint at[3] = {{20 * kMetre, 0, 0}, {0, 20 * kMetre, 0}, {-20 * kMetre, 0, 0}};
    for (int32_t i = 0; i < 3; ++i) {
      arms_[i] = AllocateRecord<JunctionArm>(kStructIdJunctionArm, kFile, __LINE__);
      arms_[i]->ArmIndex = i + 1;
      arms_[i]->IntersectPoint = at[i];
      arms_[i]->Entry.RoadLanes = arms_[i]->Exit.RoadLanes = 2;
      arms_[i]->Entry.RoadLaneWidth = arms_[i]->Exit.RoadLaneWidth = 3.5 * kMetre;
      junction_->ArmTable[i] = JunctionArmTableEntry{i + 1, arms_[i], 0, 0, 0};
    }
    a_ = arms_[0];
    a_->AdjustedAlignment.Add(40 * kMetre, 0);
    a_->AdjustedAlignment.Add(20 * kMetre, 0);
  }
  void TearDown() override {
    for (JunctionArm* arm : arms_) {
      for (sPLine* line : {&arm->AdjustedAlignment, &arm->Entry.CalculatedLines.OuterDefinitionLine,
                           &arm->Entry.CalculatedLines.InnerDefinitionLine,
                           &arm->Exit.CalculatedLines.OuterDefinitionLine})
        DropsPLineVertexList(line);
      ReleaseMemory(arm, kFile, __LINE__);
    }
    ReleaseMemory(junction_, kFile, __LINE__);
    EngineTest::TearDown();
  }

  JunctionRoundabout* junction_ = nullptr;
  JunctionArm* arms_[3] = {};
  JunctionArm* a_ = nullptr;
};

::testing::AssertionResult Near(const sPoint& p, double x, double y) {
  if (std::fabs(p.x - x) < 1e-6 && std::fabs(p.y - y) < 1e-6 && std::fabs(p.z) < 1e-9)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << p.x << ", " << p.y << ", " << p.z << ") is not (" << x << ", " << y
                                       << ", 0)";
}

TEST_F(ArmAlignmentAccessorsTest, TheEndOfTheAdjustedAlignmentItsNormalsAndPointsBackAlongIt) {
  sPoint p{};
  ASSERT_TRUE(JunctionArm::AlignmentPointAtIntersect(a_, &p));
  EXPECT_TRUE(Near(p, 20 * kMetre, 0));
  sPoint n{};
  ASSERT_TRUE(JunctionArm::AlignmentNormalAtIntersect(a_, &n));
  EXPECT_TRUE(Near(n, 0, -1));  // the left of a westward line

  struct Case {
    const char* name;
    int16_t convention;
    double entryNormalY;  // to the entry side
  };
  // Right-hand traffic enters on the right of the arm's direction.
  const Case cases[] = {{"right-hand traffic", 1, 1}, {"left-hand traffic", 2, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    junction_->HostData.DrivingConvention = c.convention;
    ASSERT_TRUE(JunctionArm::AlignmentNormalAtIntersectToEntrySide(a_, junction_, &n));
    EXPECT_TRUE(Near(n, 0, c.entryNormalY));
    sPLineVertex* vertex = nullptr;
    ASSERT_TRUE(JunctionArm::PointAndNormalAlongAlignmentFromIntersect(a_, junction_, 5 * kMetre, &p, &n, &vertex));
    EXPECT_TRUE(Near(p, 25 * kMetre, 0));
    EXPECT_TRUE(Near(n, 0, c.entryNormalY));
    EXPECT_EQ(vertex, a_->AdjustedAlignment.FirstVertex);
  }

  sPLineVertex* vertex = nullptr;
  ASSERT_TRUE(JunctionArm::PointAlongAlignmentFromIntersect(a_, 15 * kMetre, &p, &vertex));
  EXPECT_TRUE(Near(p, 35 * kMetre, 0));
  EXPECT_EQ(vertex, a_->AdjustedAlignment.FirstVertex);
  EXPECT_FALSE(JunctionArm::PointAlongAlignmentFromIntersect(a_, -1 * kMetre, &p, &vertex));
  EXPECT_FALSE(JunctionArm::PointAlongAlignmentFromIntersect(a_, 21 * kMetre, &p, &vertex));
  EXPECT_FALSE(JunctionArm::PointAndNormalAlongAlignmentFromIntersect(a_, nullptr, 5 * kMetre, &p, &n, &vertex));
  EXPECT_FALSE(JunctionArm::AlignmentNormalAtIntersectToEntrySide(a_, nullptr, &n));
  // B has no adjusted alignment.
  EXPECT_FALSE(JunctionArm::AlignmentPointAtIntersect(arms_[1], &p));
  EXPECT_FALSE(JunctionArm::AlignmentNormalAtIntersect(arms_[1], &n));
  EXPECT_FALSE(JunctionArm::AlignmentNormalAtIntersect(nullptr, &n));
}

TEST_F(ArmAlignmentAccessorsTest, TheWidthRunsBetweenTheFirstPointsOfTheOuterDefinitionLines) {
  EXPECT_EQ(JunctionArm::TotalWidth(a_), 0.0);
  sPLine& entry = a_->Entry.CalculatedLines.OuterDefinitionLine;
  sPLine& exit = a_->Exit.CalculatedLines.OuterDefinitionLine;
  entry.Add(100 * kMetre, 5 * kMetre);
  exit.Add(103 * kMetre, -7 * kMetre);
  exit.Add(20 * kMetre, -7 * kMetre);
  // A single vertex is no line.
  EXPECT_EQ(JunctionArm::TotalWidth(a_), 0.0);
  entry.Add(20 * kMetre, 5 * kMetre);
  EXPECT_NEAR(JunctionArm::TotalWidth(a_), std::hypot(3.0, 12.0) * kMetre, 1e-6);
  EXPECT_EQ(JunctionArm::TotalWidth(nullptr), 0.0);
}

TEST_F(ArmAlignmentAccessorsTest, TheInsideSideIsTheEntrySideOfTheDrivingConvention) {
  struct Case {
    const char* name;
    int16_t convention;
    double y;  // metres; the point lies at x = 30 m
    bool inside;
  };
  const Case cases[] = {
      {"right-hand, north", 1, 3, true},   {"right-hand, south", 1, -3, false},
      {"right-hand, on the line", 1, 0, false},
      {"left-hand, south", 2, -3, true},   {"left-hand, north", 2, 3, false},
      {"left-hand, on the line", 2, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    junction_->HostData.DrivingConvention = c.convention;
    const sPoint p{30 * kMetre, c.y * kMetre, 0};
    EXPECT_EQ(JunctionPointIsInsideSide(junction_, a_, &p), c.inside);
  }
  const sPoint p{30 * kMetre, 3 * kMetre, 0};
  EXPECT_FALSE(JunctionPointIsInsideSide(nullptr, a_, &p));
  EXPECT_FALSE(JunctionPointIsInsideSide(junction_, arms_[1], &p));  // no alignment
}

// On an arc the side is read against the tangent where the section starts,
// the point at which the vector to the point starts too. A's adjusted
// alignment becomes a quarter circle turning left, from (0, 0) heading east
// to (10, 10) m heading north round (0, 10) m: the start tangent is east.
TEST_F(ArmAlignmentAccessorsTest, OnAnArcTheSideIsTakenFromTheTangentWhereTheSectionStarts) {
  DropsPLineVertexList(&a_->AdjustedAlignment);
  a_->AdjustedAlignment.Add(0.0, 0.0, 0.0, std::tan(std::atan(1.0) / 2));  // a quarter turn
  a_->AdjustedAlignment.Add(10 * kMetre, 10 * kMetre);
  struct Case {
    const char* name;
    double x, y;  // metres
    bool insideRightHand;
  };
  const Case cases[] = {
      // North of the start, left of the eastward tangent: (1, 0.5) x east = +0.5.
      {"left of the arc near its start", 1, 0.5, false},
      // South of the start: (1, -0.5) x east = -0.5.
      {"right of the arc near its start", 1, -0.5, true},
      // (9.5, 9) seen from the start, x east = +9: left, as it lies inside the bend.
      {"inside the bend near its end", 9.5, 9, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const sPoint p{c.x * kMetre, c.y * kMetre, 0};
    junction_->HostData.DrivingConvention = 1;
    EXPECT_EQ(JunctionPointIsInsideSide(junction_, a_, &p), c.insideRightHand);
    junction_->HostData.DrivingConvention = 2;
    EXPECT_EQ(JunctionPointIsInsideSide(junction_, a_, &p), !c.insideRightHand);
  }
}

TEST_F(ArmAlignmentAccessorsTest, APointByTheLanesLiesOnTheOuterLineOrBetweenTheTwoLines) {
  a_->Entry.CalculatedLines.OuterDefinitionLine.Add(60 * kMetre, -7 * kMetre);
  a_->Entry.CalculatedLines.OuterDefinitionLine.Add(20 * kMetre, -7 * kMetre);
  a_->Entry.CalculatedLines.InnerDefinitionLine.Add(60 * kMetre, -1 * kMetre);
  a_->Entry.CalculatedLines.InnerDefinitionLine.Add(20 * kMetre, -1 * kMetre);
  struct Case {
    const char* name;
    double y;  // metres; the point lies at x = 40 m
    bool near;
  };
  const Case cases[] = {
      {"between the lines", -4, true},
      {"on the outer line", -7, true},
      {"outside the outer line", -8, false},
      {"beyond the inner line", 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const sPoint p{40 * kMetre, c.y * kMetre, 0};
    EXPECT_EQ(JunctionPointNearArmLanes(junction_, a_, true, &p), c.near);
  }
  // The exit side has no lines.
  const sPoint p{40 * kMetre, -4 * kMetre, 0};
  EXPECT_FALSE(JunctionPointNearArmLanes(junction_, a_, false, &p));
  EXPECT_FALSE(JunctionPointNearArmLanes(nullptr, a_, true, &p));
}

TEST_F(ArmAlignmentAccessorsTest, TheBisectorLiesBetweenAnArmAndItsNeighbour) {
  const double h = std::sqrt(0.5);
  struct Case {
    const char* name;
    int32_t arm;
    bool towardsNext;
    double x, y;
  };
  const Case cases[] = {
      {"A towards B", 0, true, h, h},
      {"B back to A", 1, false, h, h},
      {"B towards C", 1, true, -h, h},
      {"A back to C, opposite: no direction", 0, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sPoint b{9, 9, 9};
    ASSERT_TRUE(JunctionArmBisector(junction_, arms_[c.arm], c.towardsNext, &b));
    EXPECT_TRUE(Near(b, c.x, c.y));
  }
  // B and C allow no entry: A's preceding entry arm is A itself.
  arms_[1]->Flags |= kArmNoEntry;
  arms_[2]->Flags |= kArmNoEntry;
  sPoint b{};
  ASSERT_TRUE(JunctionArmBisector(junction_, a_, false, &b));
  EXPECT_TRUE(Near(b, 1, 0));
  EXPECT_FALSE(JunctionArmBisector(nullptr, a_, true, &b));
}

TEST_F(ArmAlignmentAccessorsTest, OnlyJunctionRecordsAreJunctions) {
  auto* intersection = AllocateRecord<JunctionIntersection>(kStructIdJunctionIntersection, kFile, __LINE__);
  // A record of the same size that is an arm.
  auto* other = AllocateRecord<JunctionIntersection>(kStructIdJunctionArm, kFile, __LINE__);
  EXPECT_TRUE(IsActiveJunction(junction_, false));
  EXPECT_TRUE(IsActiveJunction(intersection, false));
  EXPECT_FALSE(IsActiveJunction(other, false));
  EXPECT_FALSE(IsActiveJunction(nullptr, false));
  EXPECT_FALSE(IsActiveJunction(nullptr, true));
  ReleaseMemory(other, kFile, __LINE__);
  ReleaseMemory(intersection, kFile, __LINE__);
}

}  // namespace

}  // namespace jtn_arm_alignment_accessors_test
}  // namespace
