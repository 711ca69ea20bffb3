// Extending or trimming a row whose end segment is an arc: the end moves
// round the arc's circle and the arc keeps its centre, its radius and its
// sense, with the bulge of the new sweep.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "lib_geom.h"
#include "prk/PRK_Commands.h"
#include "tests/prk/ParkingTestSupport.h"

namespace {
namespace prk_arc_row_extension_test {

namespace {

using namespace parking_test;

constexpr double M = 1000000;  // a metre in stored units
constexpr double R = 10 * M;   // the arc's radius; its centre is the origin

// The point of the circle at the angle, in degrees.
sPoint OnCircle(double degrees, double radius = R) {
  return {radius * std::cos(degrees * kDegreesToRadians), radius * std::sin(degrees * kDegreesToRadians), 0};
}
// The bulge of an arc sweeping the angle, in degrees.
double BulgeOf(double degrees) { return std::tan(degrees / 4 * kDegreesToRadians); }

class ArcRowExtensionTest : public LayoutTest {};

TEST_F(ArcRowExtensionTest, TheEndMovesRoundTheCircleAndTheBulgeFollowsTheSweep) {
  // A quarter circle anticlockwise from 0 to 90 degrees.
  struct Case {
    const char* name;
    bool atStart;
    sPoint point;
    double startDegrees, endDegrees;  // the arc left
  };
  for (const Case& c : {Case{"lengthened at the end", false, OnCircle(135, 2 * R), 0, 135},
                        Case{"shortened at the end", false, OnCircle(45, 0.3 * R), 0, 45},
                        Case{"lengthened at the start", true, OnCircle(-30, 2 * R), -30, 90},
                        Case{"shortened at the start", true, OnCircle(60, 0.5 * R), 60, 90}}) {
    SCOPED_TRACE(c.name);
    ParkingRowDetails* row = Row({OnCircle(0), OnCircle(90)});
    VertexOf(row, 0)->Bulge = BulgeOf(90);
    const sPoint end = c.atStart ? VertexOf(row, 0)->Point : VertexOf(row, 1)->Point;
    ASSERT_EQ(ExtendParkingRow(row, &end, &c.point), 1);
    ASSERT_EQ(ParkingRowVertexCount(row), 2);
    const sPoint from = OnCircle(c.startDegrees), to = OnCircle(c.endDegrees);
    EXPECT_NEAR(VertexOf(row, 0)->Point.x, from.x, 1e-3);
    EXPECT_NEAR(VertexOf(row, 0)->Point.y, from.y, 1e-3);
    EXPECT_NEAR(VertexOf(row, 1)->Point.x, to.x, 1e-3);
    EXPECT_NEAR(VertexOf(row, 1)->Point.y, to.y, 1e-3);
    EXPECT_NEAR(VertexOf(row, 0)->Bulge, BulgeOf(c.endDegrees - c.startDegrees), 1e-9);
    DropParkingRow(&row);
  }
}

TEST_F(ArcRowExtensionTest, APointByTheArcCutsTheStraightBeforeItAndTrimsTheArc) {
  // A straight from (10, -10) to (10, 0), then the quarter circle to (0, 10);
  // a clockwise copy runs the other way round.
  for (const double sense : {1.0, -1.0}) {
    SCOPED_TRACE(sense);
    auto mirrored = [&](sPoint p) { return sPoint{p.x, sense * p.y, 0}; };
    ParkingRowDetails* row = Row({mirrored({R, -R, 0}), mirrored(OnCircle(0)), mirrored(OnCircle(90))});
    VertexOf(row, 1)->Bulge = sense * BulgeOf(90);
    const sPoint start = VertexOf(row, 0)->Point;
    const sPoint point = mirrored(OnCircle(60, 1.5 * R));
    ASSERT_EQ(ExtendParkingRow(row, &start, &point), 1);
    ASSERT_EQ(ParkingRowVertexCount(row), 2);
    const sPoint from = mirrored(OnCircle(60)), to = mirrored(OnCircle(90));
    EXPECT_NEAR(VertexOf(row, 0)->Point.x, from.x, 1e-3);
    EXPECT_NEAR(VertexOf(row, 0)->Point.y, from.y, 1e-3);
    EXPECT_NEAR(VertexOf(row, 1)->Point.x, to.x, 1e-3);
    EXPECT_NEAR(VertexOf(row, 1)->Point.y, to.y, 1e-3);
    EXPECT_NEAR(VertexOf(row, 0)->Bulge, sense * BulgeOf(30), 1e-9);
    DropParkingRow(&row);
  }
}

}  // namespace

}  // namespace prk_arc_row_extension_test
}  // namespace
