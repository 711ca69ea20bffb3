/*
 * Checks the turn between the two segments meeting at a vertex, and that a reset polyline is
 * empty, open and ready for new vertices.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "dwg/DWG_Segments.h"
#include "dwg/DWG_pline.h"

namespace {
namespace dwg_vertex_deflection_test {

namespace {

constexpr double pi = std::numbers::pi;

struct Poly : sPLine {
  Poly(std::initializer_list<std::pair<double, double>> points) {
    for (const auto& [x, y] : points) Add(x, y);
  }
  ~Poly() { Drop(); }
};

TEST(PolylineHelpersTest, DeflectionAtAVertex) {
  struct Case {
    Poly* polyline;
    int32_t vertex;
    double angle;
  };
  Poly right({{0, 0}, {10, 0}, {10, 5}});
  Poly straight({{0, 0}, {3, 0}, {10, 0}});
  Poly back({{0, 0}, {10, 0}, {2, 0}});
  Poly coincident({{5, 5}, {5, 5}, {10, 5}});
  Poly slant({{0, 0}, {1, 1}, {1, 2}});
  // End vertices have no second segment and give 0. The coincident pair gives pi / 2, as an arc
  // cosine does for the zero product of a segment without length.
  const Case cases[] = {
      {&right, 1, pi / 2}, {&straight, 1, 0.0},     {&back, 1, pi},
      {&right, 0, 0.0},    {&right, 2, 0.0},        {&coincident, 1, pi / 2},
      {&slant, 1, pi / 4},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(SegmentBulgeAngle(c.polyline->GetVertex(c.vertex)), c.angle, 1e-12) << c.vertex;
  EXPECT_EQ(SegmentBulgeAngle(nullptr), 0.0);

  // Bulges do not count.
  right.GetVertex(0)->Bulge = 1.0;
  // A bulge of 1 makes the first segment a half circle that arrives heading north, so a turn
  // measured on the arc would be 0 here.
  EXPECT_NEAR(SegmentBulgeAngle(right.GetVertex(1)), pi / 2, 1e-12);
}

TEST(PolylineHelpersTest, ResetLeavesAnEmptyPolyline) {
  Poly p({{0, 0}, {1, 0}, {2, 0}});
  // Set so that the reset has a closed flag to clear, not just vertices.
  p.Closed = 1;
  ResetPolyline(&p);
  EXPECT_EQ(p.FirstVertex, nullptr);
  EXPECT_EQ(p.LastVertex, nullptr);
  EXPECT_EQ(p.Blocks.Head, nullptr);
  EXPECT_EQ(p.FreeVertices, nullptr);
  EXPECT_EQ(p.Closed, 0);
  ResetPolyline(nullptr);
  // Still usable afterwards.
  EXPECT_NE(p.Add(3, 4), nullptr);
}

}  // namespace

}  // namespace dwg_vertex_deflection_test
}  // namespace
