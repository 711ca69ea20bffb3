// Where a rounded island corner lies: the fillet's tangent points at
// r tan(turn / 2) from the corner and the arc points on the fillet circle in
// equal steps, the last of them the tangent point on the outgoing line.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ParkingTestSupport.h"
#include "lib_geom.h"
#include "prk/PRK_Islands.h"

namespace {

using parking_test::Records;

constexpr double M = 1000000;

class IslandCornerRoundingTest : public parking_test::LayoutTest {};

TEST_F(IslandCornerRoundingTest, TheArcRunsFromTangentPointToTangentPointInEqualSteps) {
  // B = (0,0), C = (10,0), N ten metres on from C after a left turn; the
  // corner at C is rounded with a radius of 1 m, so the fillet's centre
  // lies 1 m left of B-C at x = 10 - tan(turn / 2).
  struct Case {
    double turn;    // degrees
    int32_t steps;  // whole degrees of the sweep, a fifth of that beyond 20
  };
  for (const Case& c : {Case{90, 18}, Case{25, 5}, Case{20, 20}}) {
    SCOPED_TRACE(c.turn);
    ParkingRowDetails* row = Row({{0, 0, 0}});
    ParkingPolygonDetails* polygon = CreateParkingPolygonDetails(row);
    IslandPolygon ring;
    ring.Polygon = polygon;
    const double turn = c.turn * kDegreesToRadians;
    const sPoint n{10 * M + 10 * M * std::cos(turn), 10 * M * std::sin(turn), 0};
    AddIslandPolygonPoint(1000, &ring, {0, 0, 0}, 0, 0);
    AddIslandPolygonPoint(1000, &ring, {10 * M, 0, 0}, 1 * M, 0);
    AddIslandPolygonPoint(1000, &ring, n, 0, 0);
    std::vector<sPoint> points;
    for (const ParkingPolygonVertex* v : Records<ParkingPolygonVertex>(polygon->Vertices)) points.push_back(v->Point);
    ASSERT_EQ(points.size(), static_cast<size_t>(c.steps) + 3);
    const double back = 1 * M * std::tan(turn / 2);
    const sPoint centre{10 * M - back, 1 * M, 0};
    // The first tangent point, on B-C.
    EXPECT_NEAR(points[1].x, 10 * M - back, 1e-3);
    EXPECT_NEAR(points[1].y, 0, 1e-3);
    // Each arc point one step further round the circle.
    for (int32_t k = 1; k <= c.steps; ++k) {
      SCOPED_TRACE(k);
      const double at = -kHalfPi + turn * k / c.steps;
      EXPECT_NEAR(points[1 + k].x, centre.x + 1 * M * std::cos(at), 1e-3);
      EXPECT_NEAR(points[1 + k].y, centre.y + 1 * M * std::sin(at), 1e-3);
    }
    // The last arc point is the tangent point on C-N; N closes the corner.
    EXPECT_NEAR(points[1 + c.steps].x, 10 * M + back * std::cos(turn), 1e-3);
    EXPECT_NEAR(points[1 + c.steps].y, back * std::sin(turn), 1e-3);
    EXPECT_NEAR(points.back().x, n.x, 1e-3);
    EXPECT_NEAR(points.back().y, n.y, 1e-3);
    DropParkingRow(&row);
  }
}

}  // namespace
