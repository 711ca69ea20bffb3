// A lane divider that took more than three points is carried on past its
// last full point by the last offset, in place of the point at the end of
// the walk; one of three points or fewer is left as it was placed. Worked on
// arm 0 of the four-arm roundabout, which runs out east: its entry's inner
// line at 1 m to the left of the arm (y = 1 m) runs in from x = 60 m to
// 27 m, cut at its yield point (28, 1); its outer line at y = 8 m. With two
// lanes of 3.5 m there is one divider; at every point the side is 7 m wide,
// room for two lanes (7 > 2 x 3.5 x 0.95), so the first point stands at 7 -
// 3.5 = 3.5 m from the inner line, and the rest at the same half of the
// width: at y = 4.5 m. The first vertex's point, at x = 60 m, lies farther
// from the centre than the line's first vertex and is never taken.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "EngineFixture.h"
#include "PathBuilder.h"
#include "RoundaboutFixture.h"
#include "jtn/JTN_Crossovers.h"

namespace {

using junction_fixture::kMetre;
using testing_support::EngineTest;
using testing_support::PathDrawing;

sPoint M(double x, double y) { return sPoint{x * kMetre, y * kMetre, 0}; }

void SetLine(sPLine* line, const std::vector<double>& xs, double y) {
  DropsPLineVertexList(line);
  for (double x : xs) {
    const sPoint p = M(x, y);
    sPLine::Add(line, &p);
  }
}

class LaneDividerEndTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    drawing_ = std::make_unique<PathDrawing>();
  }
  void TearDown() override {
    junction_.reset();
    drawing_.reset();
    EngineTest::TearDown();
  }
  std::unique_ptr<PathDrawing> drawing_;
  testing_support::OwnedJunction junction_;
};

TEST_F(LaneDividerEndTest, OnlyADividerOfMoreThanThreePointsIsCarriedOnByTheLastOffset) {
  struct Case {
    const char* Name;
    std::vector<double> Inner;     // x of the inner line's vertices
    std::vector<double> Expected;  // x of the divider's points, at y = 4.5 m
  };
  const Case cases[] = {
      // Points at 50, 40 and 30 m: three, left as placed.
      {"three points", {60, 50, 40, 30, 27}, {50, 40, 30}},
      // Points at 55, 50, 40 and 30 m: the last gives way to a point 3.5 m
      // on from 40 m, the way the divider runs.
      {"four points", {60, 55, 50, 40, 30, 27}, {55, 50, 40, 36.5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    junction_ = junction_fixture::FourArmRoundabout(drawing_->Settings(), false);
    ASSERT_TRUE(junction_);
    Junction* junction = junction_.get();
    JunctionArm* arm = junction->ArmTable[0].Arm;
    ASSERT_NE(arm, nullptr);
    arm->SplitterCalculationMode = 0;  // the base line as it is
    JunctionArmSideValues& entry = arm->Entry;
    SetLine(&entry.CalculatedLines.InnerDefinitionLine, c.Inner, 1);
    SetLine(&entry.CalculatedLines.OuterDefinitionLine, {60, 27}, 8);
    entry.IntersectPoints.PointA = M(28, 1);
    entry.IntersectPoints.PointB = M(28, 8);
    entry.IntersectPoints.PointH1 = M(35, 0);
    entry.IntersectPoints.PointBArcCentre = M(20, 20);
    entry.IntersectPoints.FlareLane = 0;
    const double lane = 3.5 * kMetre;
    EXPECT_EQ(BuildLaneLines(junction, arm, &entry, lane, 2, 1, lane, 2, 0.0, 1, nullptr), 1);
    std::vector<sPoint> got;
    for (const sPLineVertex* v = entry.CalculatedLines.Lanes[0].LaneMarkingLine.FirstVertex; v; v = v->Next)
      got.push_back(v->Point);
    ASSERT_EQ(got.size(), c.Expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].x, c.Expected[i] * kMetre, 1) << i;
      EXPECT_NEAR(got[i].y, 4.5 * kMetre, 1) << i;
    }
    EXPECT_EQ(entry.CalculatedLines.Lanes[1].LaneMarkingLine.FirstVertex, nullptr);
  }
}

}  // namespace
