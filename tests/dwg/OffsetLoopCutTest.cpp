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
