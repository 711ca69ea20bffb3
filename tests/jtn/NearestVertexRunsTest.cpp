// The nearest vertex asked of one line through its vertex runs: the same
// vertex as the plain walk, which stays the reference, on lines where runs
// are passed over, where ties fall across runs and where the walk is cut
// short by a stop vertex.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <numbers>
#include <vector>

#include "EngineFixture.h"
#include "jtn/JTN_RoadSurfaceElevations.h"
#include "lib_dwg.h"

namespace {

using testing_support::EngineTest;

class NearestVertexRunsTest : public EngineTest {
 protected:
  void TearDown() override {
    for (sPLine& line : lines_) sPLine::Drop(&line);
    EngineTest::TearDown();
  }
  sPLine* Line(const std::vector<std::pair<double, double>>& points) {
    lines_.emplace_back();
    sPLine* line = &lines_.back();
    for (auto [x, y] : points) line->Add(x, y, 0.0);
    return line;
  }
  // A deque: the lines never move, their vertices name them.
  std::deque<sPLine> lines_;
};

// Out along an arc and back on itself, with a vertex repeated: the same
// distance turns up in different runs, and the far end of the line comes
// back past its start.
std::vector<std::pair<double, double>> Hairpin() {
  std::vector<std::pair<double, double>> points;
  for (int32_t i = 0; i <= 40; ++i) {
    const double a = std::numbers::pi * i / 40.0;
    points.emplace_back(10.0 * std::cos(a), 10.0 * std::sin(a));
  }
  points.emplace_back(points.back());
  for (int32_t i = 0; i <= 30; ++i) points.emplace_back(-10.0 + i * 0.5, -1.0);
  return points;
}

TEST_F(NearestVertexRunsTest, TheRunsFindTheVertexTheWalkFinds) {
  const sPLine* line = Line(Hairpin());
  const NearestVertexRuns runs(line);
  ASSERT_EQ(runs.Count(), 73u);
  EXPECT_EQ(runs.Vertex(0), line->FirstVertex);
  EXPECT_EQ(runs.Vertex(72), line->LastVertex);
  EXPECT_EQ(runs.Vertex(73), nullptr);
  const sPLine* other = Line({{0, 0}, {1, 1}});
  const std::vector<sPoint> points = {
      {0, 0, 0},      {10, 0, 0},   {-10, 0, 0},  {0, 10, 0},    {0, -1, 0},     {5, -1, 0},  {-10, -1, 0},
      {0, 20, 0},     {100, 100, 0}, {-3, 9.5, 0}, {2.5, -0.5, 0}, {-9.9, 0.1, 0}, {0, 5, 0},   {7.07, 7.07, 0}};
  // Stops: none, one at or after the start, one before it, one of another line.
  std::vector<const sPLineVertex*> stops = {nullptr, runs.Vertex(3), runs.Vertex(17), runs.Vertex(40),
                                            runs.Vertex(41), runs.Vertex(72), other->FirstVertex};
  for (size_t from : {0u, 1u, 15u, 16u, 17u, 31u, 40u, 41u, 50u, 72u})
    for (const sPLineVertex* stop : stops)
      for (const sPoint& p : points) {
        const sPLineVertex* walked = NearestVertexBetween(runs.Vertex(from), stop, p);
        const size_t found = runs.Nearest(from, stop, p);
        ASSERT_NE(found, NearestVertexRuns::kNone);
        EXPECT_EQ(runs.Vertex(found), walked) << "from " << from << " point " << p.x << ", " << p.y;
      }
}

TEST_F(NearestVertexRunsTest, AnEqualDistanceKeepsTheFirstVertex) {
  // Two vertices level with the point, sixteen vertices apart, then a
  // nearer one beyond: the first of the equal pair wins until the nearer.
  std::vector<std::pair<double, double>> points;
  for (int32_t i = 0; i < 40; ++i) points.emplace_back(i, 5.0);
  points[2] = {0.0, 1.0};
  points[18] = {0.0, -1.0};
  points[35] = {0.0, 0.5};
  const sPLine* line = Line(points);
  const NearestVertexRuns runs(line);
  const sPoint origin{0, 0, 0};
  EXPECT_EQ(runs.Nearest(0, runs.Vertex(34), origin), 2u);
  EXPECT_EQ(runs.Nearest(3, runs.Vertex(34), origin), 18u);
  EXPECT_EQ(runs.Nearest(0, nullptr, origin), 35u);
}

TEST_F(NearestVertexRunsTest, AnEmptyLineOrAPositionPastTheEndFindsNothing) {
  sPLine empty;
  const NearestVertexRuns none(&empty);
  EXPECT_EQ(none.Count(), 0u);
  EXPECT_EQ(none.Nearest(0, nullptr, sPoint{}), NearestVertexRuns::kNone);
  const NearestVertexRuns nullLine(nullptr);
  EXPECT_EQ(nullLine.Nearest(0, nullptr, sPoint{}), NearestVertexRuns::kNone);
  const sPLine* line = Line({{0, 0}, {1, 0}});
  const NearestVertexRuns runs(line);
  EXPECT_EQ(runs.Nearest(2, nullptr, sPoint{}), NearestVertexRuns::kNone);
  EXPECT_EQ(runs.Nearest(1, nullptr, sPoint{}), 1u);
}

}  // namespace
