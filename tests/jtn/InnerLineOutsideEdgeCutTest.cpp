// Where an inner definition line is cut at the outside edge of the
// circulatory carriageway: at its one crossing, looked for from the arc
// start on and over the whole line when there is none there; a line that
// crosses twice is left whole and the cut reports failure.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dwg/DWG_pline.h"
#include "jtn/JTN_InnerDefinitionLine.h"
#include "lib_geom.h"

namespace {

struct Owned {
  sPLine line;
  ~Owned() { sPLine::Drop(&line); }
};

// A circle of radius 20 about the origin.
TEST(InnerLineOutsideEdgeCut, TheOneCrossingFromTheArcStartOnElseOnTheWholeLine) {
  const sPoint centre{0, 0, 0};
  const struct {
    const char* name;
    std::vector<sPoint> points;
    sPoint arcStart;
    bool cut;
    sPoint end;  // the line's end after the call
  } cases[] = {
      // In from the west: cut at x = -20.
      {"one crossing", {{-50, 0, 0}, {0, 0, 0}}, {-50, 0, 0}, true, {-20, 0, 0}},
      // Through and out again: two crossings, left whole.
      {"through and out", {{-50, 0, 0}, {50, 0, 0}}, {-50, 0, 0}, false, {50, 0, 0}},
      // The only crossing lies before the arc start: found over the whole line.
      {"crossing before the arc start", {{-50, 0, 0}, {-10, 0, 0}, {-10, 5, 0}}, {-10, 0, 0}, true, {-20, 0, 0}},
      // In before the arc start and out after it: the one from the arc start
      // on counts, at y = sqrt(20^2 - 10^2) = 17.320508.
      {"out again after the arc start",
       {{-50, 0, 0}, {-10, 0, 0}, {-10, 50, 0}},
       {-10, 0, 0},
       true,
       {-10, 17.320508075688775, 0}},
      // Never reaching the circle.
      {"no crossing", {{-50, 0, 0}, {-30, 0, 0}}, {-50, 0, 0}, false, {-30, 0, 0}},
  };
  for (const auto& c : cases) {
    Owned o;
    for (const sPoint& p : c.points) sPLine::Add(&o.line, p.x, p.y, 0.0, 0.0);
    EXPECT_EQ(CutInnerLineAtCircle(&o.line, &centre, 20, &c.arcStart, 1e-3), c.cut) << c.name;
    ASSERT_NE(o.line.LastVertex, nullptr) << c.name;
    EXPECT_NEAR(o.line.LastVertex->x, c.end.x, 1e-6) << c.name;
    EXPECT_NEAR(o.line.LastVertex->y, c.end.y, 1e-6) << c.name;
    EXPECT_NEAR(o.line.FirstVertex->x, c.points.front().x, 1e-9) << c.name;
    if (!c.cut) {
      EXPECT_EQ(sPLine::Vertexes(&o.line), static_cast<int32_t>(c.points.size())) << c.name;
    }
  }
}

}  // namespace
