// Feet on a construction line through its segment runs: the same foot and
// segment as the walk over every segment, which stays the reference, on
// lines with arcs, lines that come back past themselves and points on,
// beside, between and beyond their segments, searched from any vertex.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <numbers>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "Slots.h"
#include "jtn/JTN_RoadSurfaceElevations.h"
#include "lib_dwg.h"

namespace {

using testing_support::EngineTest;

struct Spot {
  double x, y, bulge;
};

class FootRunsTest : public EngineTest {
 protected:
  void TearDown() override {
    for (sPLine& line : lines_) sPLine::Drop(&line);
    EngineTest::TearDown();
  }
  sPLine* Line(const std::vector<Spot>& spots) {
    lines_.emplace_back();
    sPLine* line = &lines_.back();
    for (const Spot& s : spots) line->Add(s.x, s.y, 0.0, s.bulge);
    return line;
  }
  // A deque: the lines never move, their vertices name them.
  std::deque<sPLine> lines_;
};

// Out round a half circle and back along a straight below it, a vertex
// repeated at the turn.
std::vector<Spot> Hairpin() {
  std::vector<Spot> spots;
  for (int32_t i = 0; i <= 40; ++i) {
    const double a = std::numbers::pi * i / 40.0;
    spots.push_back({10.0 * std::cos(a), 10.0 * std::sin(a), 0.0});
  }
  spots.push_back(spots.back());
  for (int32_t i = 0; i <= 30; ++i) spots.push_back({-10.0 + i * 0.5, -1.0, 0.0});
  return spots;
}

// Arcs either way, some more than half a circle.
std::vector<Spot> Arcs() {
  std::vector<Spot> spots;
  for (int32_t i = 0; i < 40; ++i) spots.push_back({i * 2.0, (i % 3) * 0.5, i % 4 == 0 ? 0.0 : (i % 2 ? 0.4 : -1.5)});
  return spots;
}

// Along the x axis, up, back over the middle and down through the axis
// again: the line passes the same points twice, runs apart.
std::vector<Spot> Crossing() {
  std::vector<Spot> spots;
  for (int32_t i = 0; i <= 20; ++i) spots.push_back({i * 1.0, 0.0, 0.0});
  spots.push_back({20.0, 5.0, 0.0});
  for (int32_t i = 19; i >= 10; --i) spots.push_back({i * 1.0, 5.0, 0.0});
  for (int32_t i = 4; i >= -15; --i) spots.push_back({10.0, i * 1.0, 0.0});
  return spots;
}

TEST_F(FootRunsTest, TheRunsFindTheFootAndSegmentTheWalkFinds) {
  const sPLine* foreign = Line({{0, 0, 0}, {1, 0, 0}});
  for (const auto& [name, spots] : {std::pair{"hairpin", Hairpin()}, std::pair{"arcs", Arcs()},
                                    std::pair{"crossing", Crossing()}}) {
    const sPLine* line = Line(spots);
    const FootRuns runs(line);
    std::vector<const sPLineVertex*> vertices;
    for (const sPLineVertex* v = line->FirstVertex; v; v = v->Next) vertices.push_back(v);
    // Each vertex, the middle of each chord, points beside it either way and
    // points far off and beyond the ends.
    std::vector<sPoint> points = {{0, 0, 0}, {500, 0, 0}, {-40, 3, 0}, {30, -30, 0}, {10, 0.5, 0}, {1e-12, 0, 0}};
    for (size_t i = 0; i < vertices.size(); ++i) {
      const sPoint& a = vertices[i]->Point;
      points.push_back(sPoint{a.x, a.y, 0});
      if (i + 1 == vertices.size()) continue;
      const sPoint& b = vertices[i + 1]->Point;
      const sPoint m{(a.x + b.x) / 2, (a.y + b.y) / 2, 0};
      points.push_back(m);
      points.push_back(sPoint{m.x - (b.y - a.y) * 0.7, m.y + (b.x - a.x) * 0.7, 0});
      points.push_back(sPoint{m.x + (b.y - a.y) * 3.1, m.y - (b.x - a.x) * 3.1, 0});
    }
    const size_t n = vertices.size();
    std::vector<const sPLineVertex*> starts = {nullptr, vertices[0], vertices[5], vertices[15], vertices[16],
                                               vertices[17], vertices[n / 2], vertices[n - 2], vertices[n - 1],
                                               foreign->FirstVertex};
    int32_t checked = 0;
    for (const sPLineVertex* from : starts)
      for (const sPoint& p : points) {
        sPoint walked{-1, -1, -1}, found{-2, -2, -2};
        sPLineVertex *walkedSegment = nullptr, *foundSegment = nullptr;
        const bool w = ProjectPointOntoPolylineOrNearVertex(line, &p, false, &walked, &walkedSegment, from, nullptr);
        const bool f = runs.Project(&p, from, &found, &foundSegment);
        const std::string where = std::string(name) + " point " + std::to_string(p.x) + ", " + std::to_string(p.y);
        ASSERT_EQ(f, w) << where;
        if (!w) continue;
        EXPECT_EQ(found.x, walked.x) << where;
        EXPECT_EQ(found.y, walked.y) << where;
        EXPECT_EQ(found.z, walked.z) << where;
        EXPECT_EQ(foundSegment, walkedSegment) << where;
        ++checked;
      }
    EXPECT_GT(checked, 1000) << name;
  }
}

TEST_F(FootRunsTest, ALineWithoutSegmentsOrAPointThatIsNotANumberIsSearchedWhole) {
  const sPLine* single = Line({{3, 4, 0}});
  sPLine empty;
  const std::vector<Spot> crossing = Crossing();
  const sPLine* line = Line(crossing);
  const sPoint nan{std::nan(""), 0, 0};
  const sPoint at{1, 1, 0};
  struct Case {
    const char* Name;
    const sPLine* Polyline;
    sPoint Point;
  };
  for (const Case& c : {Case{"empty", &empty, at}, Case{"one vertex", single, at}, Case{"not a number", line, nan}}) {
    const FootRuns runs(c.Polyline);
    sPoint walked{}, found{};
    sPLineVertex *walkedSegment = nullptr, *foundSegment = nullptr;
    const bool w = ProjectPointOntoPolylineOrNearVertex(c.Polyline, &c.Point, false, &walked, &walkedSegment,
                                                        nullptr, nullptr);
    EXPECT_EQ(runs.Project(&c.Point, nullptr, &found, &foundSegment), w) << c.Name;
    EXPECT_EQ(foundSegment, walkedSegment) << c.Name;
  }
}

}  // namespace
