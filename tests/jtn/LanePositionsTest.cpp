// Where a picked point lies in a roundabout (on the circulatory carriageway
// or in a lane of an arm), the point on a lane's centre line at a distance
// from the give-way line, and a lane's whole centre line.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "CalculatedRoundabout.h"
#include "jtn/JTN_Lanes.h"
#include "lib_geom.h"

namespace {
namespace jtn_lane_positions_test {

namespace {

using namespace calculated_roundabout;
constexpr double kPi = std::numbers::pi;

struct Found {
  int32_t Result = 0, Arm = 99, Lane = 99;
  double Distance = -1, Heading = 99;
  sPoint Point{};
};

class LanePositionsTest : public CalculatedRoundaboutTest {
 protected:
  Found Find(double xMetres, double yMetres, double toleranceMetres, int32_t direction = 0) {
    Found f;
    const sPoint p{xMetres * m_, yMetres * m_, 0};
    f.Result = FindPositionInJunction(junction_.get(), &p, toleranceMetres * m_, direction, &f.Arm, &f.Lane,
                                      &f.Distance, &f.Point, &f.Heading, nullptr);
    return f;
  }
  sPoint Polar(double metres, double degrees) const {
    return sPoint{metres * m_ * std::cos(degrees * kPi / 180), metres * m_ * std::sin(degrees * kPi / 180), 0};
  }
};

TEST_F(LanePositionsTest, PointsOnTheIslandAndTheCarriageway) {
  for (bool mirrored : {false, true}) {
    ASSERT_TRUE(Make(mirrored));
    const double s = mirrored ? -1 : 1;
    const double at = s * 45;
    struct Case {
      const char* Name;
      double Metres, Tolerance;
      int32_t Result, Lane;
      double LaneMetres;
    };
    for (const Case& c : {Case{"island", 16.9, 0, -1, 0, 0}, Case{"island widened", 16, 0.5, -1, 0, 0},
                          Case{"inner lane", 19, 0, 1, 0, 19.5}, Case{"outer lane", 23, 0, 1, 1, 24.5},
                          Case{"beyond, in a zone", 28, 2, 1, 1, 24.5}}) {
      const sPoint p = Polar(c.Metres, at);
      const Found f = Find(p.x / m_, p.y / m_, c.Tolerance);
      EXPECT_EQ(f.Result, c.Result) << c.Name << mirrored;
      if (c.Result != 1) continue;
      EXPECT_EQ(f.Arm, -1) << c.Name;
      EXPECT_EQ(f.Lane, c.Lane) << c.Name;
      const sPoint want = Polar(c.LaneMetres, at);
      EXPECT_NEAR(f.Point.x, want.x, 1e-6 * m_) << c.Name;
      EXPECT_NEAR(f.Point.y, want.y, 1e-6 * m_) << c.Name;
      EXPECT_NEAR(f.Heading, modAngle(at * kPi / 180 + s * kPi / 2), 1e-9) << c.Name;
      EXPECT_GT(f.Distance, 0) << c.Name;
    }
  }
}

TEST_F(LanePositionsTest, PointsInTheLanesOfAnArm) {
  Found found[2][2];
  for (bool mirrored : {false, true}) {
    ASSERT_TRUE(Make(mirrored));
    const double s = mirrored ? -1 : 1;
    const JunctionArm* east = ArmById(kEast);
    const sPLine& inner = east->Entry.CalculatedLines.InnerDefinitionLine;
    const sPLine& outer = east->Entry.CalculatedLines.OuterDefinitionLine;
    for (int32_t lane : {0, 1}) {
      // A point a quarter into the lane, 40 m out, counted from the inner line.
      sPoint l{}, m{};
      const sPoint probe{40 * m_, s * 4 * m_, 0};
      MinDistanceTosPLine(&inner, &probe, &l, nullptr, nullptr, nullptr, nullptr);
      MinDistanceTosPLine(&outer, &probe, &m, nullptr, nullptr, nullptr, nullptr);
      const double t = (lane + 0.25) / 2;
      const Found f = Find((l.x + t * (m.x - l.x)) / m_, (l.y + t * (m.y - l.y)) / m_, 0);
      ASSERT_EQ(f.Result, 1) << lane << mirrored;
      EXPECT_EQ(f.Arm, east->ArmIndex);
      EXPECT_EQ(f.Lane, lane);
      // The lane's middle, heading in towards the island.
      const double middle = (lane + 0.5) / 2;
      EXPECT_NEAR(f.Point.y, l.y + middle * (m.y - l.y), 1e-6 * m_);
      EXPECT_NEAR(std::cos(f.Heading), -1, 1e-3);
      found[mirrored][lane] = f;
    }
    // Beside the arm, far from both its lines.
    EXPECT_EQ(Find(60, s * 40, 0).Result, -1);
  }
  for (int32_t lane : {0, 1}) {
    EXPECT_NEAR(found[1][lane].Point.x, found[0][lane].Point.x, 1e-6 * m_);
    EXPECT_NEAR(found[1][lane].Point.y, -found[0][lane].Point.y, 1e-6 * m_);
    EXPECT_NEAR(found[1][lane].Heading, -found[0][lane].Heading, 1e-9);
  }
}

// The east entry's lines laid by hand: the inner line along y = 1 m, the
// outer line either along y = 5 m or slanted at 60 degrees through
// (48.268, 4), 2 m from the point (50, 3) as the inner line is. Between the
// parallel lines the point lies straight across (2 + 2 = 4 m apart). To the
// slanted line its nearest point is (48.268, 4), so the lines' nearest
// points lie sqrt(1.732^2 + 3^2) = 3.464 m apart while the point is 4 m from
// the two: 1.155 times, more than the 1.1 allowed, and it is not placed.
TEST_F(LanePositionsTest, APointOffTheWayAcrossBetweenTheLinesIsNotPlaced) {
  ASSERT_TRUE(Make());
  JunctionArm* east = ArmById(kEast);
  const double u = std::cos(kPi / 3), v = std::sin(kPi / 3);
  const double mx = 50 - 2 * v, my = 3 + 2 * u;  // (48.268, 4)
  struct Case {
    const char* Name;
    sPoint OuterFrom, OuterTo;  // metres
    int32_t Result;
  };
  const Case cases[] = {
      {"parallel", {60, 5, 0}, {30, 5, 0}, 1},
      {"slanted", {mx + 10 * u, my + 10 * v, 0}, {mx - 2 * u, my - 2 * v, 0}, -1},
  };
  sPLine& inner = east->Entry.CalculatedLines.InnerDefinitionLine;
  sPLine& outer = east->Entry.CalculatedLines.OuterDefinitionLine;
  for (const Case& c : cases) {
    DropsPLineVertexList(&inner);
    sPLine::Add(&inner, 60 * m_, 1 * m_, 0);
    sPLine::Add(&inner, 30 * m_, 1 * m_, 0);
    DropsPLineVertexList(&outer);
    sPLine::Add(&outer, c.OuterFrom.x * m_, c.OuterFrom.y * m_, 0);
    sPLine::Add(&outer, c.OuterTo.x * m_, c.OuterTo.y * m_, 0);
    const Found f = Find(50, 3, 0);
    EXPECT_EQ(f.Result, c.Result) << c.Name;
    if (c.Result == 1) {
      EXPECT_EQ(f.Arm, east->ArmIndex) << c.Name;
    }
  }
}

// The east entry's lines laid by hand along y = 1 m (inner) and y = 5 m
// (outer), 30 to 60 m out: two lanes of w = 2 m. A point on either line has
// its foot at an end of the segment l-m and lies in the lane beside that
// line: on the inner line |mc| = 4 = 2 w, lane 0, centre w / 2 = 1 m off
// the inner line (y 2); on the outer line |mc| = 0, lane 1, centre 1 m off
// the outer line (y 4). A tolerance x = 0.5 m moves both lines out by x
// (y 0.5 and 5.5, w = 2.5 m): a point 0.3 m beyond the outer line lies
// 0.2 m from the moved line, in lane 1 centred 1.25 m inside it (y 4.25);
// one 0.2 m beyond the inner line lies in lane 0 centred at y 1.75. Without
// the tolerance it is not placed. The same mirrored on the left.
TEST_F(LanePositionsTest, PointsOnOrJustBeyondAnArmsLinesLieInTheLaneBeside) {
  for (bool mirrored : {false, true}) {
    SCOPED_TRACE(mirrored ? "on the left" : "on the right");
    ASSERT_TRUE(Make(mirrored));
    const double s = mirrored ? -1 : 1;
    JunctionArm* east = ArmById(kEast);
    sPLine& inner = east->Entry.CalculatedLines.InnerDefinitionLine;
    sPLine& outer = east->Entry.CalculatedLines.OuterDefinitionLine;
    DropsPLineVertexList(&inner);
    sPLine::Add(&inner, 60 * m_, s * 1 * m_, 0);
    sPLine::Add(&inner, 30 * m_, s * 1 * m_, 0);
    DropsPLineVertexList(&outer);
    sPLine::Add(&outer, 60 * m_, s * 5 * m_, 0);
    sPLine::Add(&outer, 30 * m_, s * 5 * m_, 0);
    struct Case {
      const char* Name;
      double Y, Tolerance;  // metres
      int32_t Result, Lane;
      double CentreY;
    };
    for (const Case& c : {Case{"on the inner line", 1, 0, 1, 0, 2}, Case{"on the outer line", 5, 0, 1, 1, 4},
                          Case{"beyond the outer line", 5.3, 0, -1, 0, 0},
                          Case{"beyond the outer line, tolerance", 5.3, 0.5, 1, 1, 4.25},
                          Case{"beyond the inner line, tolerance", 0.8, 0.5, 1, 0, 1.75}}) {
      SCOPED_TRACE(c.Name);
      const Found f = Find(50, s * c.Y, c.Tolerance);
      ASSERT_EQ(f.Result, c.Result);
      if (c.Result != 1) continue;
      EXPECT_EQ(f.Arm, east->ArmIndex);
      EXPECT_EQ(f.Lane, c.Lane);
      EXPECT_NEAR(f.Point.x, 50 * m_, 1e-6 * m_);
      EXPECT_NEAR(f.Point.y, s * c.CentreY * m_, 1e-6 * m_);
      EXPECT_NEAR(std::cos(f.Heading), -1, 1e-9);  // in along the arm
    }
  }
}

TEST_F(LanePositionsTest, AJunctionOutsideItsRoundelPlacesNothing) {
  ASSERT_TRUE(Make());
  ArmById(kWest)->Entry.IntersectPoints.PointB.y += 200 * m_;
  EXPECT_EQ(Find(0, 19, 0).Result, 0);
  const sPoint p{0, 19 * m_, 0};
  EXPECT_EQ(FindPositionInJunction(nullptr, &p, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), -1);
}

TEST_F(LanePositionsTest, VehiclePointsLieOnTheLaneCentreFromTheGiveWayLine) {
  ASSERT_TRUE(Make());
  const JunctionArm* east = ArmById(kEast);
  const sPoint& a = east->Entry.IntersectPoints.PointA;
  const sPoint& b = east->Entry.IntersectPoints.PointB;
  sPoint d0{}, d20{};
  double heading = 0;
  ASSERT_EQ(FindVehiclePointInJunction(junction_.get(), kEast, 0, 0, 0, 0, &d0, &heading), 1);
  // On the give-way line PointA-PointB, in the first quarter of it.
  EXPECT_LT(DistanceToLine2D(&d0, &a, &b), 1e-6 * m_);
  EXPECT_NEAR(Distance2D(&d0, &a) / Distance2D(&a, &b), 0.25, 0.05);
  EXPECT_LT(std::cos(heading), -0.5);  // in towards the island
  ASSERT_EQ(FindVehiclePointInJunction(junction_.get(), kEast, 0, 0, 20 * m_, 0, &d20, nullptr), 1);
  EXPECT_NEAR(Distance2D(&d0, &d20), 20 * m_, 1e-6 * m_);
  EXPECT_GT(d20.x, d0.x);

  sPoint p{1, 1, 1};
  EXPECT_EQ(FindVehiclePointInJunction(junction_.get(), 0, 0, 0, 0, 0, &p, nullptr), -1);
  EXPECT_EQ(p.x, junction_->Location.x);
  EXPECT_EQ(p.y, junction_->Location.y);
  for (int32_t lane : {-1, 2, 16, 1000})
    EXPECT_EQ(FindVehiclePointInJunction(junction_.get(), kEast, lane, 0, 0, 0, &p, nullptr), -1) << lane;
  EXPECT_EQ(FindVehiclePointInJunction(junction_.get(), kEast, 0, 0, 0, 0, nullptr, nullptr), -1);
}

// Lane 0 of the east entry bends north (left on the right, right on the
// left) as its inner line curves round towards the island from 30 m out:
// at the give-way line its centre line heads in and to that side, and the
// two sides mirror each other.
TEST_F(LanePositionsTest, AVehiclePointAtTheGiveWayLineHeadsAlongItsLane) {
  double headings[2] = {0, 0};
  for (bool mirrored : {false, true}) {
    SCOPED_TRACE(mirrored ? "on the left" : "on the right");
    ASSERT_TRUE(Make(mirrored));
    const double s = mirrored ? -1 : 1;
    sPoint d{};
    double heading = 0;
    ASSERT_EQ(FindVehiclePointInJunction(junction_.get(), kEast, 0, 0, 0, 0, &d, &heading), 1);
    EXPECT_LT(std::cos(heading), -0.9);
    EXPECT_GT(s * std::sin(heading), 0.1);
    headings[mirrored] = heading;
  }
  EXPECT_NEAR(headings[1], -headings[0], 1e-9);
}

TEST_F(LanePositionsTest, LaneCentreLinesCountFromTheOuterLine) {
  ASSERT_TRUE(Make());
  JunctionArm* east = ArmById(kEast);
  const sPLine& outer = east->Entry.CalculatedLines.OuterDefinitionLine;
  const sPLine& inner = east->Entry.CalculatedLines.InnerDefinitionLine;
  const sPoint probe{50 * m_, 4 * m_, 0};
  for (int32_t lane : {0, 1}) {
    sPLine centre;
    ASSERT_TRUE(JunctionLaneCentreLine(junction_.get(), east, lane, 0, &centre)) << lane;
    sPoint at{};
    MinDistanceTosPLine(&centre, &probe, &at, nullptr, nullptr, nullptr, nullptr);
    double toOuter = 0, toInner = 0;
    MinDistanceTosPLine(&outer, &at, nullptr, &toOuter, nullptr, nullptr, nullptr);
    MinDistanceTosPLine(&inner, &at, nullptr, &toInner, nullptr, nullptr, nullptr);
    EXPECT_LT(lane == 0 ? toOuter : toInner, toInner + toOuter) << lane;
    EXPECT_NEAR(lane == 0 ? toOuter : toInner, 1.75 * m_, 0.2 * m_) << lane;
    sPLine::Drop(&centre);
  }
  sPLine none;
  EXPECT_FALSE(JunctionLaneCentreLine(junction_.get(), east, 2, 0, &none));
  EXPECT_FALSE(JunctionLaneCentreLine(junction_.get(), east, -1, 0, &none));
  EXPECT_TRUE(sPLine::IsEmpty(&none));
}

}  // namespace

}  // namespace jtn_lane_positions_test
}  // namespace
