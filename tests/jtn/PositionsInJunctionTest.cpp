// Where a picked point lies in a roundabout: in a flared entry, on the
// circulatory carriageway in a wide gap between two arms, and how far round
// the carriageway a point lies from the nearest entry.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "CalculatedRoundabout.h"
#include "jtn/JTN_Lanes.h"
#include "lib_geom.h"

namespace {
namespace jtn_positions_in_junction_test {

namespace {

using namespace calculated_roundabout;
constexpr double kPi = std::numbers::pi;

struct Found {
  int32_t Result = 0, Arm = 99, Lane = 99;
  double Distance = -1, Heading = 99;
  sPoint Point{};
};

class PositionsInJunctionTest : public CalculatedRoundaboutTest {
 protected:
  // The east entry flared: length, width and taper ratio in metres.
  JunctionRoundabout* MakeFlared(double length, double width, double ratio, bool mirrored = false) {
    return Make(mirrored, false, [=](Junction* j, double m) {
      JunctionArm* east = FindArmById(j, kEast);
      east->Entry.FlareLaneLength = length * m;
      east->Entry.FlareLaneWidth = width * m;
      east->Entry.FlareLaneTaperLengthRatio = ratio;
    });
  }
  Found Find(const sPoint& p, int32_t direction = 0, double tolerance = 0) {
    Found f;
    f.Result = FindPositionInJunction(junction_.get(), &p, tolerance, direction, &f.Arm, &f.Lane, &f.Distance,
                                      &f.Point, &f.Heading, nullptr);
    return f;
  }
};

sPoint Foot(const sPLine& line, const sPoint& p) {
  sPoint foot{};
  MinDistanceTosPLine(&line, &p, &foot, nullptr, nullptr, nullptr, nullptr);
  return foot;
}

sPoint Middle(const sPoint& a, const sPoint& b) { return sPoint{(a.x + b.x) / 2, (a.y + b.y) / 2, 0}; }

// The east entry with a 15 m flare 3 m wide and a 9 m taper (E = 24 m),
// 38 m out: the inner line at w 1 m, the outer line at w 11 m (W = 10 m),
// the foot l on the inner line w = |PointA l| from PointA, inside the
// flare. Its k = 2 entry lanes + 1 slots are F = W / 3 + (w / 24) (3.5 m -
// W / 3) wide, counted from the inner line: a point in slot q has its
// centre (q + 1/2) F from l, and the distance from there to the middle of
// PointA and PointB. The heading points in along the arm.
TEST_F(PositionsInJunctionTest, AFlaredEntryIsDividedIntoSlotsWideningTowardsTheRoadLaneWidth) {
  for (bool mirrored : {false, true}) {
    SCOPED_TRACE(mirrored ? "on the left" : "on the right");
    ASSERT_TRUE(MakeFlared(15, 3, 3, mirrored));
    const double y = mirrored ? -m_ : m_;
    const JunctionArm* east = ArmById(kEast);
    const JunctionArmIntersectPoints& points = east->Entry.IntersectPoints;
    const sPoint l = Foot(east->Entry.CalculatedLines.InnerDefinitionLine, sPoint{38 * m_, 5 * y, 0});
    const sPoint m = Foot(east->Entry.CalculatedLines.OuterDefinitionLine, sPoint{38 * m_, 5 * y, 0});
    ASSERT_NEAR(l.y, 1 * y, 1e-6 * m_);
    ASSERT_NEAR(m.y, 11 * y, 1e-6 * m_);
    const double W = 10 * m_;
    const double w = Distance2D(&points.PointA, &l);
    ASSERT_LT(w, 15 * m_);  // within the flare
    const double F = W / 3 + (w / (24 * m_)) * (3.5 * m_ - W / 3);
    struct Case {
      double across;  // metres from the inner line
      int32_t lane;
    };
    for (const Case& c : {Case{0.5, 0}, Case{4, 1}, Case{9.5, 2}, Case{9.99, 2}}) {
      SCOPED_TRACE(c.across);
      const Found f = Find(sPoint{38 * m_, (1 + c.across) * y, 0});
      ASSERT_EQ(f.Result, 1);
      EXPECT_EQ(f.Arm, east->ArmIndex);
      EXPECT_EQ(f.Lane, c.lane);
      const sPoint centre{38 * m_, l.y + (c.lane + 0.5) * F * (y / m_), 0};
      EXPECT_NEAR(f.Point.x, centre.x, 1e-6 * m_);
      EXPECT_NEAR(f.Point.y, centre.y, 1e-6 * m_);
      const sPoint middle = Middle(points.PointA, points.PointB);
      EXPECT_NEAR(f.Distance, Distance2D(&centre, &middle), 1e-6 * m_);
      // From m to l is straight across (bearing -90 degrees on the right),
      // turned a quarter back by the side: in along the arm, bearing 180.
      EXPECT_NEAR(std::cos(f.Heading), -1, 1e-9);
      EXPECT_NEAR(std::sin(f.Heading), 0, 1e-9);
    }
  }
}

// On the circulatory carriageway the distance runs round the centre in the
// driving direction (clockwise on the right, AppendArcVertices' positive
// direction) from the point's lane centre to the middle of the nearest
// entry's PointA and PointB, its radius changing evenly with the angle
// swept. Worked out here by summing that spiral in fine steps.
TEST_F(PositionsInJunctionTest, TheCarriagewayDistanceRunsRoundToTheNearestEntry) {
  for (bool mirrored : {false, true}) {
    SCOPED_TRACE(mirrored ? "on the left" : "on the right");
    ASSERT_TRUE(Make(mirrored));
    const double s = mirrored ? -1 : 1;
    for (double degrees : {45.0, 100.0, 200.0}) {
      SCOPED_TRACE(degrees);
      const double a = s * degrees * kPi / 180;
      const sPoint p{19 * m_ * std::cos(a), 19 * m_ * std::sin(a), 0};
      const Found f = Find(p);
      ASSERT_EQ(f.Result, 1);
      ASSERT_EQ(f.Arm, -1);
      const sPoint lane{19.5 * m_ * std::cos(a), 19.5 * m_ * std::sin(a), 0};
      // The entry whose PointA lies nearest the lane centre.
      const JunctionArm* nearest = nullptr;
      for (int32_t id : {kEast, kNorth, kWest, kSouth}) {
        const JunctionArm* arm = ArmById(id);
        if (!nearest || Distance2D(&arm->Entry.IntersectPoints.PointA, &lane) <
                            Distance2D(&nearest->Entry.IntersectPoints.PointA, &lane))
          nearest = arm;
      }
      const sPoint target = Middle(nearest->Entry.IntersectPoints.PointA, nearest->Entry.IntersectPoints.PointB);
      const double to = std::atan2(target.y, target.x);
      double sweep = s > 0 ? a - to : to - a;  // clockwise on the right
      while (sweep < 0) sweep += 2 * kPi;
      while (sweep >= 2 * kPi) sweep -= 2 * kPi;
      const double r0 = 19.5 * m_, r1 = Radius(target);
      double length = 0;
      const int32_t n = 100000;
      for (int32_t i = 0; i < n; ++i) {
        const double r = r0 + (r1 - r0) * (i + 0.5) / n;
        length += std::hypot(r * sweep / n, (r1 - r0) / n);
      }
      EXPECT_NEAR(f.Distance, length, 0.01 * m_);
    }
  }
}

// Three ring lanes of 3, 7 and 4 m beyond the island and apron (17 m): their
// edges stand at 17, 20, 27 and 31 m. A point at 22 m lies in the second
// lane, whose centre runs at 23.5 m; one at 28 m in the third (29 m).
TEST_F(PositionsInJunctionTest, ARingPointTakesTheLaneBetweenItsOwnEdges) {
  ASSERT_TRUE(Make(false, false, [](Junction* j, double m) {
    JunctionRoundabout* r = AsRoundabout(j);
    r->CirculatoryLanes = 3;
    r->CirculatoryLaneWidths[0] = 3 * m;
    r->CirculatoryLaneWidths[1] = 7 * m;
    r->CirculatoryLaneWidths[2] = 4 * m;
  }));
  const double a = 45 * kPi / 180;
  struct Case {
    double radius;
    int32_t lane;
    double centre;
  };
  for (const Case& c : {Case{18, 0, 18.5}, Case{22, 1, 23.5}, Case{28, 2, 29}}) {
    SCOPED_TRACE(c.radius);
    const Found f = Find(sPoint{c.radius * m_ * std::cos(a), c.radius * m_ * std::sin(a), 0});
    ASSERT_EQ(f.Result, 1);
    ASSERT_EQ(f.Arm, -1);
    EXPECT_EQ(f.Lane, c.lane);
    EXPECT_NEAR(Radius(f.Point), c.centre * m_, 1e-6 * m_);
  }
}

// With a tolerance every test corner moves out onto the circle of the
// outside radius (27 m) plus the tolerance at its own polar angle, wherever
// it lay. The east exit's PointA, put in to 26 m, bounds the sector between
// the east arm's exit and entry PointAs: a point midway between them is on
// the carriageway within 27 m + 1 m, and not beyond, nor at 26.5 m without
// a tolerance.
TEST_F(PositionsInJunctionTest, ATolerancePutsEveryCarriagewayCornerOnTheCircleBeyondTheOutsideRadius) {
  ASSERT_TRUE(Make());
  JunctionArm* east = ArmById(kEast);
  sPoint& exitA = east->Exit.IntersectPoints.PointA;
  const double exitAngle = std::atan2(exitA.y, exitA.x);
  exitA = sPoint{26 * m_ * std::cos(exitAngle), 26 * m_ * std::sin(exitAngle), 0};
  const sPoint& entryA = east->Entry.IntersectPoints.PointA;
  const double a = (exitAngle + std::atan2(entryA.y, entryA.x)) / 2;
  struct Case {
    double tolerance, radius;  // metres
    bool onCarriageway;
  };
  for (const Case& c : {Case{1, 27.5, true}, Case{1, 28.5, false}, Case{0, 26.5, false}}) {
    SCOPED_TRACE(c.radius);
    const Found f = Find(sPoint{c.radius * m_ * std::cos(a), c.radius * m_ * std::sin(a), 0}, 0, c.tolerance * m_);
    if (c.onCarriageway) {
      EXPECT_EQ(f.Result, 1);
      EXPECT_EQ(f.Arm, -1);
      EXPECT_EQ(f.Lane, 1);  // beyond the outer lane: the outer lane
    } else {
      EXPECT_NE(f.Arm, -1);
    }
  }
}

// Two arms 60 degrees apart leave a gap of well over half a turn from the
// second arm's entry round to the first arm's exit; it is tested in four
// sectors stepping from the second arm's entry towards the first arm's
// exit. Points on the carriageway (radius 23 m: the outer circulatory
// lane) all round that gap are found there, in lane 1, on both sides.
TEST_F(PositionsInJunctionTest, AGapOfMoreThanHalfATurnIsCarriagewayAllRound) {
  for (bool mirrored : {false, true}) {
    SCOPED_TRACE(mirrored ? "on the left" : "on the right");
    const double s = mirrored ? -1 : 1;
    junction_ = testing_support::JunctionBuilder(drawing_->Settings()).Calculable().Arms({0, s * 60}).Build();
    ASSERT_TRUE(junction_);
    standard_ = roundabout_steps::AttachBlankStandard(junction_.get());
    junction_->HostData.DrawingSettings = drawing_->Settings();
    junction_->HostData.DrivingConvention = mirrored ? 2 : 1;
    m_ = CorvaldCadEntity::_1m(junction_.get());
    ASSERT_EQ(RecalculateJunction(junction_.get(), 0), 1);
    for (double degrees : {100.0, 150.0, 200.0, 250.0, 300.0}) {
      SCOPED_TRACE(degrees);
      const double a = s * degrees * kPi / 180;
      const Found f = Find(sPoint{23 * m_ * std::cos(a), 23 * m_ * std::sin(a), 0});
      EXPECT_EQ(f.Result, 1);
      EXPECT_EQ(f.Arm, -1);
      EXPECT_EQ(f.Lane, 1);
    }
  }
}

}  // namespace

}  // namespace jtn_positions_in_junction_test
}  // namespace
