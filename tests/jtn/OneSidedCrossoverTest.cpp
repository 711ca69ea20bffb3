// The kerbs of two neighbouring arms where one of them lacks the side the
// crossover would join: a no-entry arm hands its neighbour's exit kerb on to
// its own exit, a no-exit neighbour takes the entry kerb on to its entry,
// and a kerb that would have to sweep past the neighbour is left as it was
// and the arm concerned is marked.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "DrawingTest.h"
#include "EngineFixture.h"
#include "JunctionAccessors.h"
#include "JunctionBuilder.h"
#include "PathBuilder.h"
#include "jtn/JTN_ArmBody.h"
#include "jtn/JTN_ArmOrder.h"
#include "jtn/JTN_Crossovers.h"
#include "lib_geom.h"

namespace {

using testing_support::DrawingTest;
using testing_support::JunctionBuilder;
using testing_support::OwnedJunction;
using testing_support::PathDrawing;

constexpr int32_t kNoEntry = 0x400;
constexpr int32_t kNoExit = 0x800;

class OneSidedCrossoverTest : public DrawingTest {
 protected:
  // Arms at 0 and 90 degrees, calculated up to their arm geometry; a is
  // the arm at 0 degrees, b the next one in the traffic's sense
  // (anticlockwise, at 90 degrees; for left-hand traffic clockwise, at -90).
  OwnedJunction Make(int32_t flagsA, int32_t flagsB, int32_t convention = 1) {
    const double next = convention == 2 ? -90 : 90;
    OwnedJunction junction = JunctionBuilder(drawing_->Settings()).Calculable().Arms({0, next}).Build();
    if (!junction) return junction;
    junction->HostData.DrivingConvention = convention;
    const int32_t n = GetArmCount(junction.get());
    EXPECT_EQ(n, 2);
    EXPECT_TRUE(PrepareRoundaboutCalculation(junction.get()));
    for (int32_t i = 0; i < n; ++i) {
      JunctionArm* arm = junction->ArmTable[i].Arm;
      EXPECT_TRUE(PrepareJunctionArm(junction.get(), arm));
    }
    IntersectJunctionArms(junction.get(), n);
    SortJunctionArms(junction.get(), n);
    EXPECT_EQ(CalculateArmGeometry(junction.get(), n), 1);
    a_ = junction->ArmTable[0].Arm;
    b_ = junction->ArmTable[1].Arm;
    EXPECT_NEAR(std::remainder(a_->ArmAngle - 0.0, kTwoPi), 0.0, 0.01);
    EXPECT_NEAR(std::remainder(b_->ArmAngle - next * kPi / 180, kTwoPi), 0.0, 0.01);
    a_->Flags |= flagsA;
    b_->Flags |= flagsB;
    return junction;
  }
  static std::vector<sPoint> Points(const sPLine& line) {
    std::vector<sPoint> points;
    for (const sPLineVertex* v = line.FirstVertex; v; v = v->Next) points.push_back(v->Point);
    return points;
  }
  // Bearings from the centre in (-pi, pi]: the arms lie at 0 and +-90
  // degrees, so every point between them has a bearing between theirs.
  static double Bearing(const sPoint& p) { return std::atan2(p.y, p.x); }
  JunctionArm* a_ = nullptr;
  JunctionArm* b_ = nullptr;
};

// Arm a has no entry: b's exit kerb runs on round the centre to a's exit
// point; nothing is added to a's entry kerb.
TEST_F(OneSidedCrossoverTest, ANoEntryArmTakesItsNeighboursExitKerbOnToItsExit) {
  OwnedJunction junction = Make(kNoEntry, 0);
  ASSERT_TRUE(junction);
  const double mm = CorvaldCadEntity::_1mm(junction.get());
  a_->CalculationFlags |= kCalcCrossoverSweepFailed;
  const std::vector<sPoint> entryBefore = Points(a_->Entry.CalculatedLines.OuterDefinitionLine);
  const sPLine& kerb = b_->Exit.CalculatedLines.OuterDefinitionLine;
  ASSERT_TRUE(kerb.LastVertex);
  const sPoint from = kerb.LastVertex->Point;
  const sPoint to = a_->Exit.IntersectPoints.PointA;
  ASSERT_TRUE(CalculateArmCrossover(junction.get(), a_, b_));
  EXPECT_EQ(a_->CalculationFlags & kCalcCrossoverSweepFailed, 0);
  ASSERT_TRUE(kerb.LastVertex);
  EXPECT_LT(Distance2D(&kerb.LastVertex->Point, &to), mm);
  // The arc runs from b's kerb end back towards a (clockwise), never past
  // a's exit point nor beyond b's kerb end.
  const double start = Bearing(from), end = Bearing(to);
  ASSERT_GT(start, end);
  bool after = false;
  for (const sPLineVertex* v = kerb.FirstVertex; v; v = v->Next) {
    if (!after) {
      after = Distance2D(&v->Point, &from) < mm;
      continue;
    }
    const double at = Bearing(v->Point);
    EXPECT_LE(at, start + 1e-9);
    EXPECT_GE(at, end - 1e-9);
  }
  EXPECT_TRUE(after);
  const std::vector<sPoint> entryAfter = Points(a_->Entry.CalculatedLines.OuterDefinitionLine);
  EXPECT_EQ(entryAfter.size(), entryBefore.size());
}

// Arm b has no exit: a's entry kerb runs on round the centre to b's entry
// point (anticlockwise, towards b).
TEST_F(OneSidedCrossoverTest, ANoExitNeighbourTakesTheEntryKerbOnToItsEntry) {
  OwnedJunction junction = Make(0, kNoExit);
  ASSERT_TRUE(junction);
  const double mm = CorvaldCadEntity::_1mm(junction.get());
  b_->CalculationFlags |= kCalcCrossoverSweepFailed;
  const sPLine& kerb = a_->Entry.CalculatedLines.OuterDefinitionLine;
  ASSERT_TRUE(kerb.LastVertex);
  const sPoint from = kerb.LastVertex->Point;
  const sPoint to = b_->Entry.IntersectPoints.PointA;
  ASSERT_TRUE(CalculateArmCrossover(junction.get(), a_, b_));
  EXPECT_EQ(b_->CalculationFlags & kCalcCrossoverSweepFailed, 0);
  EXPECT_LT(Distance2D(&kerb.LastVertex->Point, &to), mm);
  const double start = Bearing(from), end = Bearing(to);
  ASSERT_LT(start, end);
  bool after = false;
  for (const sPLineVertex* v = kerb.FirstVertex; v; v = v->Next) {
    if (!after) {
      after = Distance2D(&v->Point, &from) < mm;
      continue;
    }
    const double at = Bearing(v->Point);
    EXPECT_GE(at, start - 1e-9);
    EXPECT_LE(at, end + 1e-9);
  }
  EXPECT_TRUE(after);
}

// A kerb end or point that lies beyond the neighbour (the sweep to it is
// longer than the sweep between the arms): nothing is joined, false, and
// the arm whose point could not be reached is marked.
TEST_F(OneSidedCrossoverTest, AKerbThatWouldSweepPastTheNeighbourIsLeftAndMarked) {
  for (const bool noEntry : {true, false}) {
    SCOPED_TRACE(noEntry ? "a without entry" : "b without exit");
    OwnedJunction junction = noEntry ? Make(kNoEntry, 0) : Make(0, kNoExit);
    ASSERT_TRUE(junction);
    const double R = JunctionRoundabout::OutsideETWRadius(junction.get());
    const sPoint behind{-R, 0, 0};  // 180 degrees: 90 degrees past b
    if (noEntry)
      a_->Entry.IntersectPoints.PointA = behind;
    else
      b_->Exit.IntersectPoints.PointA = behind;
    const sPLine& kerb =
        noEntry ? b_->Exit.CalculatedLines.OuterDefinitionLine : a_->Entry.CalculatedLines.OuterDefinitionLine;
    const std::vector<sPoint> before = Points(kerb);
    EXPECT_FALSE(CalculateArmCrossover(junction.get(), a_, b_));
    JunctionArm* marked = noEntry ? a_ : b_;
    JunctionArm* other = noEntry ? b_ : a_;
    EXPECT_NE(marked->CalculationFlags & kCalcCrossoverSweepFailed, 0);
    EXPECT_EQ(other->CalculationFlags & kCalcCrossoverSweepFailed, 0);
    const std::vector<sPoint> after = Points(kerb);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after.back().x, before.back().x);
    EXPECT_EQ(after.back().y, before.back().y);
  }
}

// Neither a's entry nor b's exit: both marks are cleared and the two kerbs
// meet on the arc between a's entry point and b's exit point, half way
// between their bearings (not behind arm a), for either driving side.
TEST_F(OneSidedCrossoverTest, WithoutEitherSideBothKerbsMeetOnTheArcBetweenTheirPoints) {
  for (const int32_t convention : {1, 2}) {
    SCOPED_TRACE(convention);
    OwnedJunction junction = Make(kNoEntry, kNoExit, convention);
    ASSERT_TRUE(junction);
    const double mm = CorvaldCadEntity::_1mm(junction.get());
    a_->CalculationFlags |= kCalcCrossoverSweepFailed;
    b_->CalculationFlags |= kCalcCrossoverSweepFailed;
    const sPoint p = a_->Entry.IntersectPoints.PointA;
    const sPoint q = b_->Exit.IntersectPoints.PointA;
    EXPECT_TRUE(CalculateArmCrossover(junction.get(), a_, b_));
    EXPECT_EQ(a_->CalculationFlags & kCalcCrossoverSweepFailed, 0);
    EXPECT_EQ(b_->CalculationFlags & kCalcCrossoverSweepFailed, 0);
    const sPLine& ka = a_->Entry.CalculatedLines.OuterDefinitionLine;
    const sPLine& kb = b_->Exit.CalculatedLines.OuterDefinitionLine;
    ASSERT_TRUE(ka.LastVertex && kb.LastVertex);
    EXPECT_LT(Distance2D(&ka.LastVertex->Point, &kb.LastVertex->Point), mm);
    const sPoint& meet = ka.LastVertex->Point;
    EXPECT_NEAR(Bearing(meet), (Bearing(p) + Bearing(q)) / 2, 1e-9);
    EXPECT_NEAR(std::hypot(meet.x, meet.y), (std::hypot(p.x, p.y) + std::hypot(q.x, q.y)) / 2, mm);
    // Every point of both closing arcs lies between the two bearings.
    for (const sPLine* kerb : {&ka, &kb}) {
      const sPoint& from = kerb == &ka ? p : q;
      bool after = false;
      for (const sPLineVertex* v = kerb->FirstVertex; v; v = v->Next) {
        if (!after) {
          after = Distance2D(&v->Point, &from) < mm;
          continue;
        }
        EXPECT_GE(Bearing(v->Point), std::min(Bearing(p), Bearing(q)) - 1e-9);
        EXPECT_LE(Bearing(v->Point), std::max(Bearing(p), Bearing(q)) + 1e-9);
      }
      EXPECT_TRUE(after);
    }
  }
}

}  // namespace
