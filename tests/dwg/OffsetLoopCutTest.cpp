#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "GeometryTestSupport.h"
#include "dwg/DWG_PolylineOffsets.h"
#include "lib_dwg.h"

using namespace geometry_test;

namespace {

// A loop cut where the offset crosses itself, kept as the cut makes it: the
// offset of a table of distances (the same distance at both ends) removes its
// loops at their crossings.
//
// The source: a clockwise quarter circle about the origin of radius 10 from
// (-10, 0) to (0, 10), then 1.414 south-east to (1, 9) and 7.07 south-west to
// (-4, 4), offset 2 to the right of travel. The offset circle has radius 8;
// the short leg's offset meets it at (-0.7894, 7.9610) and the long leg's
// line beyond, so its offset runs backwards to (-1.8284, 9) and loops. The
// long leg's offset line y = x + 8 + 2 sqrt 2 enters the circle at the
// crossing X below (on the quarter circle's offset) and leaves it at
// (-7.0532, 3.7752), past its end (-4 - sqrt 2, 4 + sqrt 2) inside the circle.
// The cut: the offset arc trimmed from (-8, 0) to X, then X to the end.
struct LoopCutRow {
  const char* name;
  double shift;      // the whole figure moved by this in x and in y
  double tolerance;  // what rounding the coordinates allow
};

TEST(OffsetLoopCutTest, AnArcBeforeABackwardRunIsTrimmedAtTheLineCrossingIt) {
  const double s2 = std::sqrt(2.0);
  // X on y = x + c, c = 8 + 2 sqrt 2, and x^2 + y^2 = 64: x = (-c + sqrt(128 - c^2)) / 2.
  const double c = 8.0 + 2.0 * s2;
  const double xx = (-c + std::sqrt(128.0 - c * c)) / 2.0, xy = xx + c;
  // The trimmed arc turns clockwise from the angle pi to X's.
  const double trimmedBulge = std::tan((std::atan2(xy, xx) - pi) / 4.0);
  const LoopCutRow rows[] = {
      {"near the origin", 0.0, 1e-9},
      {"a kilometre out", 1e3, 1e-9},
      {"in a national grid", 5e6, 1e-6},
      {"in millimetres of a national grid", 5e9, 1e-3},
  };
  for (const LoopCutRow& row : rows) {
    SCOPED_TRACE(row.name);
    const double m = row.shift;
    Poly source({{-10 + m, 0 + m, -std::tan(pi / 8)}, {0 + m, 10 + m, 0}, {1 + m, 9 + m, 0}, {-4 + m, 4 + m, 0}});
    std::vector<sPlineVariableOffsetPoint> table = {{source.At(0), 2, 0, false}, {source.At(3), 2, 0, false}};
    Poly offset;
    ASSERT_TRUE(CreateVariableOffsetsPline(&offset, &source, table.data(), 2,
                                           true, false));
    const std::vector<V> expected = {
        {-8 + m, 0 + m, trimmedBulge}, {xx + m, xy + m, 0}, {-4 - s2 + m, 4 + s2 + m, 0}};
    const std::vector<V> got = PolylineVertices(offset);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].x, expected[i].x, row.tolerance) << i;
      EXPECT_NEAR(got[i].y, expected[i].y, row.tolerance) << i;
      EXPECT_NEAR(got[i].bulge, expected[i].bulge, 1e-6) << i;
    }
  }
}

}  // namespace

namespace {

// A narrow spike offset 3 inside by a table of equal distances: two legs
// 3 degrees either side of the vertical, down 100 from a top 2 wide. The
// top's offset runs backwards from c1 = (-1 + (3 - 3 sin a) / cos a, -3) to its
// mirror image c2, and the legs' offset lines cross far below on the axis, at
// X = (0, -3 sin a - cos a (3 cos a - 1) / sin a), about 35 past c2. A loop's
// crossing is searched from the run's end forwards, within 8 distances of it,
// for each segment walking back from the run's start; the walk back gives up
// past 20 steps once it is 8 distances away and more than 100 vertices follow
// the run's start. A loop whose crossing lies outside these windows stays,
// but for the run's end (c2), which goes.
struct SpikeRow {
  const char* name;
  std::vector<double> left;   // depths of the left leg's vertices along the leg, bottom first
  std::vector<double> right;  // depths of the right leg's vertices, top first
  bool cut;
};

TEST(OffsetLoopCutTest, ALoopIsCutOnlyWhereItsCrossingLiesInsideTheSearchWindows) {
  const double a = 3.0 * pi / 180.0, sa = std::sin(a), ca = std::cos(a), bottom = 100.0 / ca;
  auto leftPoint = [&](double q) { return V{-1 - q * sa, -q * ca, 0}; };
  auto rightPoint = [&](double q) { return V{1 + q * sa, -q * ca, 0}; };
  auto leftOffset = [&](double q) { return V{-1 - q * sa + 3 * ca, -q * ca - 3 * sa, 0}; };
  auto rightOffset = [&](double q) { return V{1 + q * sa - 3 * ca, -q * ca - 3 * sa, 0}; };
  const V c1{-1 + (3 - 3 * sa) / ca, -3, 0};
  const V X{0, -3 * sa - ca * (3 * ca - 1) / sa, 0};
  auto range = [](double from, double to, double step) {
    std::vector<double> depths;
    for (double q = from; step > 0 ? q <= to : q >= to; q += step) depths.push_back(q);
    return depths;
  };
  auto join = [](std::vector<double> a, const std::vector<double>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const std::vector<SpikeRow> rows = {
      // The segment before the one crossed starts 26.8 - 2.847 = 23.95 past c2; then 24.15.
      {"searched forwards: within 8 distances", {bottom}, {26.8, 38, bottom}, true},
      {"searched forwards: past 8 distances", {bottom}, {27, 38, bottom}, false},
      // The left leg crossed 23 segments back from c1; 100, then 101 result
      // vertices from c1 to the end.
      {"walked back: 100 vertices follow", join({bottom}, range(25, 3, -1)), range(50, 147, 1), true},
      {"walked back: 101 vertices follow", join({bottom}, range(25, 3, -1)), range(50, 148, 1), false},
      // 101 vertices follow; the segment crossed 20, then 21 steps back.
      {"walked back 20 steps", join({bottom}, range(22, 3, -1)), range(50, 148, 1), true},
      {"walked back 21 steps", join({bottom}, range(23, 3, -1)), range(50, 148, 1), false},
  };
  for (const SpikeRow& row : rows) {
    SCOPED_TRACE(row.name);
    Poly source;
    for (double q : row.left) source.Add(leftPoint(q).x, leftPoint(q).y);
    source.Add(-1, 0);
    source.Add(1, 0);
    for (double q : row.right) source.Add(rightPoint(q).x, rightPoint(q).y);
    std::vector<sPlineVariableOffsetPoint> table = {{source.FirstVertex, 3, 0, false},
                                                    {source.LastVertex, 3, 0, false}};
    Poly offset;
    ASSERT_TRUE(CreateVariableOffsetsPline(&offset, &source, table.data(), 2, true, false));
    std::vector<V> expected;
    for (double q : row.left) expected.push_back(leftOffset(q));
    if (row.cut) {
      // Everything from the left leg's segment crossed to the right leg's
      // segment crossed goes; X joins the two.
      expected.resize(1);
      expected.push_back(X);
      for (double q : row.right)
        if (q > 38.2) expected.push_back(rightOffset(q));
    } else {
      expected.push_back(c1);
      for (double q : row.right) expected.push_back(rightOffset(q));
    }
    EXPECT_TRUE(SamePolyline(offset, expected, 1e-9));
  }
}

}  // namespace
