// The tabulated nearest-point search against the plain polyline search it
// stands in for: the same closest point, bit for bit, for every start vertex
// and every point asked about in turn (the order matters: each answer guides
// the next search).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "dwg/DWG_pline.h"
#include "jtn/JTN_NearestOnStretch.h"
#include "lib_dwg.h"
#include "tests/dwg/GeometryTestSupport.h"

namespace {
namespace jtn_nearest_on_stretch_test {

namespace {

using Line = geometry_test::Poly;

bool SamePointBits(const sPoint& a, const sPoint& b) { return std::memcmp(&a, &b, sizeof(sPoint)) == 0; }

// The points asked about: a grid over the line's box and beyond, the
// vertices themselves and the middles of the segments, in that order, then
// the grid again backwards.
std::vector<sPoint> Questions(const sPLine& line) {
  double box[4] = {1e300, 1e300, -1e300, -1e300};
  std::vector<sPoint> points;
  for (const sPLineVertex* v = line.FirstVertex; v; v = v->Next) {
    if (!std::isfinite(v->x) || !std::isfinite(v->y)) continue;
    box[0] = std::min(box[0], v->x);
    box[1] = std::min(box[1], v->y);
    box[2] = std::max(box[2], v->x);
    box[3] = std::max(box[3], v->y);
  }
  const double w = box[2] - box[0] + 1, h = box[3] - box[1] + 1;
  std::vector<sPoint> grid;
  for (int i = -2; i <= 22; ++i)
    for (int j = -2; j <= 22; ++j) grid.push_back({box[0] + w * i / 20.0, box[1] + h * j / 20.0, 0.0});
  points = grid;
  for (const sPLineVertex* v = line.FirstVertex; v; v = v->Next) {
    points.push_back(v->Point);
    if (v->Next) points.push_back({(v->x + v->Next->x) / 2, (v->y + v->Next->y) / 2, 0.0});
  }
  points.insert(points.end(), grid.rbegin(), grid.rend());
  return points;
}

TEST(NearestOnStretchTest, GivesThePlainSearchsClosestPoint) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  Line zigzag({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 20, 0}, {10, 20, 0}});
  // Equal distances everywhere: ties between vertices, feet and segments.
  Line square({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {0, 0, 0}, {4, 0, 0}});
  Line repeated({{0, 0, 0}, {0, 0, 0}, {5, 0, 0}, {5, 0, 0}, {5, 0, 0}, {5, 5, 0}, {5, 5, 0}});
  Line arcs({{0, 0, 1}, {2, 0, -1}, {4, 0, 0.5}, {6, 0, -0.3}, {6, 6, 0}, {0, 6, 2}, {0, 3, 0}});
  // Bulges about the straightness threshold, and a turning back.
  Line slight({{0, 0, 1e-4}, {10, 0, 1.0001e-4}, {20, 0, -1e-4}, {30, 1, -1.0001e-4}, {0, 1, 0}, {15, -3, 0}});
  Line holed({{0, 0, 0}, {5, 0, 0}, {nan, 3, 0}, {10, 0, 0.5}, {15, 0, 0}});
  // A long curving line of short segments, as an outer definition line is
  // after its arcs are flattened, with a run of arcs through it; and one far
  // from the origin.
  Line curve, far;
  for (int i = 0; i <= 240; ++i) {
    const double a = i * 0.02;
    sPLine::Add(&curve, 40 * std::cos(a), 40 * std::sin(a), 0.0, (i > 100 && i < 120) ? 0.01 : 0.0);
    sPLine::Add(&far, 1e7 + 35000 * std::cos(a) + 0.25 * i, 3e6 + 35000 * std::sin(a), 0.0, 0.0);
  }
  const std::pair<const char*, Line*> lines[] = {{"zigzag", &zigzag}, {"square", &square}, {"repeated", &repeated},
                                                 {"arcs", &arcs},     {"slight", &slight}, {"holed", &holed},
                                                 {"curve", &curve},   {"far", &far}};
  for (const auto& [name, line] : lines) {
    const std::vector<sPoint> questions = Questions(*line);
    int32_t index = 0;
    for (sPLineVertex* start = line->FirstVertex; start; start = start->Next, ++index) {
      // Every start on the short lines; a few on the long ones.
      if (index > 8 && index % 60 != 1 && start->Next) continue;
      NearestOnStretch stretch(start);
      for (const sPoint& q : questions) {
        sPoint expected{};
        ASSERT_EQ(MinDistanceTosPLineBetweenVertex(start, nullptr, &q, &expected, nullptr, nullptr, nullptr, nullptr),
                  1);
        const sPoint got = stretch.NearestPoint(&q);
        ASSERT_TRUE(SamePointBits(got, expected))
            << name << " from vertex " << index << " at (" << q.x << ", " << q.y << "): (" << got.x << ", " << got.y
            << ") instead of (" << expected.x << ", " << expected.y << ")";
      }
    }
  }
}

// The centre line's way of asking: points beside the line, walking along it,
// where each answer lies just on from the last.
TEST(NearestOnStretchTest, WalkingBesideTheLine) {
  Line curve;
  for (int i = 0; i <= 300; ++i) {
    const double a = i * 0.01;
    sPLine::Add(&curve, 50 * std::cos(a), 50 * std::sin(a), 0.0, (i % 37 == 5) ? 0.02 : 0.0);
  }
  for (const double offset : {-7.0, -0.5, 0.0, 3.0, 12.0}) {
    for (sPLineVertex* start : {curve.FirstVertex, curve.GetVertex(120)}) {
      NearestOnStretch stretch(start);
      for (int i = 0; i <= 600; ++i) {
        const double a = i * 0.005 - 0.2;
        const sPoint q{(50 + offset) * std::cos(a), (50 + offset) * std::sin(a), 0.0};
        sPoint expected{};
        MinDistanceTosPLineBetweenVertex(start, nullptr, &q, &expected, nullptr, nullptr, nullptr, nullptr);
        const sPoint got = stretch.NearestPoint(&q);
        ASSERT_TRUE(SamePointBits(got, expected)) << "offset " << offset << " step " << i;
      }
    }
  }
}

}  // namespace

}  // namespace jtn_nearest_on_stretch_test
}  // namespace
