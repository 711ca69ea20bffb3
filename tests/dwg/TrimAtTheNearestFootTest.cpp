// Trimming a polyline between two points cuts it where each point lies on it
// (or nearest to it), also where the polyline passes the point twice: a
// kerb or lane line that turns back beside itself must not be cut on its
// first pass because that pass lies square to the point.
#include <gtest/gtest.h>

#include <vector>

#include "GeometryTestSupport.h"
#include "dwg/DWG_PolylineEditing.h"

using namespace geometry_test;

namespace {

// A hairpin: out along y = 0 to x = 10, across to y = 2, back along y = 2.
Poly Hairpin() { return Poly({{0, 0, 0}, {10, 0, 0}, {10, 2, 0}, {0, 2, 0}}); }

TEST(TrimAtTheNearestFootTest, EachPointCutsThePassItLiesOnOrNearest) {
  const struct {
    const char* name;
    bool hasStart, hasEnd;
    sPoint start, end;
    std::vector<V> kept;
  } cases[] = {
      // On the way back, 2 m square off the way out: the part from there on.
      {"start on the return", true, false, P(4, 2), {}, {{4, 2, 0}, {0, 2, 0}}},
      // 0.1 off the return, 2.1 off the way out: everything up to it.
      {"end beside the return", false, true, {}, P(6, 2.1), {{0, 0, 0}, {10, 0, 0}, {10, 2, 0}, {6, 2, 0}}},
      // Nearer the way out (0.5 against 1.5): cut there.
      {"end beside the way out", false, true, {}, P(3, 0.5), {{0, 0, 0}, {3, 0, 0}}},
      // Both on the return.
      {"both on the return", true, true, P(8, 2), P(2, 1.9), {{8, 2, 0}, {2, 2, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Poly line = Hairpin();
    ASSERT_TRUE(TrimsPLineBetweenPoints(&line, c.hasStart ? &c.start : nullptr, c.hasEnd ? &c.end : nullptr, 1e-6));
    EXPECT_TRUE(SamePolyline(line, c.kept));
  }
}

}  // namespace
