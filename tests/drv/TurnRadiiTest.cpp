// Critical points and the turn radii of a unit: the rigid truck in metres
// (Ackerman front axle at 0 with two 0.3 wide wheels on a track of 2.5,
// fixed rear axle at 5.0) turning with its steered axle's centre on a circle
// Rc: the centre of turn e = sqrt(Rc^2 - 25) off its axis abreast of the
// rear axle, the inner rear wheel at e - 1.25, the outer front tyre at
// sqrt(25 + (e + 1.1)^2) + 0.15.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "EngineFixture.h"
#include "LibraryBuilder.h"
#include "Paths.h"
#include "SpineTestSupport.h"
#include "drv/DRV_CriticalPoints.h"

using namespace library_builder;
using spine_testing::Spine;
using testing_support::EngineTest;

namespace {

constexpr double kMetres = 1e-6;

class TurnRadiiTest : public EngineTest {};

// The truck with a plain body from 1.0 ahead of the front axle to 7.0, 2.7
// wide.
RigidTruck AddBodiedTruck(LibraryFileDetails* library) {
  RigidTruckDimensions dims;
  dims.BodyFront = -1000000;
  dims.BodyLength = 8000000;
  dims.BodyWidth = 2700000;
  return AddRigidTruck(library, dims);
}

TEST_F(TurnRadiiTest, WheelAndBodyRadiiOfAUnit) {
  Library library;
  const RigidTruck truck = AddBodiedTruck(library);
  Spine spine;
  ASSERT_EQ(spine.Build(library, truck.Vehicle, kMetres), 1);
  SpineUnit& unit = spine.Unit(0);
  struct Case {
    double rc;
    double outerWheel, innerWheel;
  };
  const Case cases[] = {{8, 9.035325, 4.994998}, {10, 11.116429, 7.410254}, {13, 14.171769, 10.75},
                        {5.1, 5.575032, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rc);
    const double e = std::sqrt(c.rc * c.rc - 25);
    double outerWheel = 0, innerWheel = 0, outerBody = 0, innerBody = 0;
    ASSERT_EQ(GetVehicleTurnRadii(nullptr, nullptr, library, &unit, kMetres, c.rc, &outerWheel, &innerWheel,
                                  &outerBody, &innerBody),
              1);
    EXPECT_NEAR(outerWheel, std::sqrt(25 + (e + 1.1) * (e + 1.1)) + 0.15, 1e-9 * c.rc);
    EXPECT_NEAR(outerWheel, c.outerWheel, 1e-6);
    if (c.innerWheel < 0) {
      // The centre lies within the unit's width.
      EXPECT_EQ(innerWheel, -1);
      EXPECT_EQ(innerBody, -1);
    } else {
      EXPECT_NEAR(innerWheel, e - 1.25, 1e-9 * c.rc);
      EXPECT_NEAR(innerWheel, c.innerWheel, 1e-6);
      EXPECT_LE(innerBody, innerWheel);
    }
    EXPECT_GE(outerBody, outerWheel);
    if (c.rc == 10) {
      // The side crosses the centre's line; the outer front corner is
      // farthest.
      EXPECT_NEAR(innerBody, e - 1.35, 1e-9 * c.rc);
      EXPECT_NEAR(innerBody, 7.310254, 1e-6);
      EXPECT_NEAR(outerBody, std::sqrt(36 + (e + 1.35) * (e + 1.35)), 1e-9 * c.rc);
      EXPECT_NEAR(outerBody, 11.670698, 1e-6);
    }
  }
  // The unit keeps its kerb-to-kerb and wall-to-wall radii of full lock.
  EXPECT_NEAR(unit.CalculatedKerbToKerbRadius, 11, 1e-9 * 11);
  EXPECT_GT(unit.CalculatedWallToWallRadius, unit.CalculatedKerbToKerbRadius);
}

// Without a path the unit alone is measured: a point passed with it changes
// nothing. The wheels as above; the body (1.0 ahead of the front axle to
// 7.0, 2.7 wide) turns about the same centre: its outer front corner is
// sqrt(36 + (e + 1.35)^2) from it, its inner side e - 1.35.
TEST_F(TurnRadiiTest, WithoutAPathTheUnitIsMeasuredWhateverPointComesWithIt) {
  Library library;
  const RigidTruck truck = AddBodiedTruck(library);
  Spine spine;
  ASSERT_EQ(spine.Build(library, truck.Vehicle, kMetres), 1);
  PathPoint stray{};  // a point of no path: never looked at
  for (const double rc : {8.0, 10.0, 13.0}) {
    const double e = std::sqrt(rc * rc - 25);
    for (PathPoint* point : {static_cast<PathPoint*>(nullptr), &stray}) {
      SCOPED_TRACE(testing::Message() << "Rc " << rc << (point ? " with a point" : " without a point"));
      double outerWheel = 0, innerWheel = 0, outerBody = 0, innerBody = 0;
      ASSERT_EQ(GetVehicleTurnRadii(nullptr, point, library, &spine.Unit(0), kMetres, rc, &outerWheel, &innerWheel,
                                    &outerBody, &innerBody),
                1);
      EXPECT_NEAR(outerWheel, std::sqrt(25 + (e + 1.1) * (e + 1.1)) + 0.15, 1e-9 * rc);
      EXPECT_NEAR(innerWheel, e - 1.25, 1e-9 * rc);
      EXPECT_NEAR(outerBody, std::sqrt(36 + (e + 1.35) * (e + 1.35)), 1e-9 * rc);
      EXPECT_NEAR(innerBody, e - 1.35, 1e-9 * rc);
    }
  }
}

TEST_F(TurnRadiiTest, RadiiAreRefusedWithoutACentreRadiusOrAUnit) {
  Library library;
  const RigidTruck truck = AddRigidTruck(library);
  Spine spine;
  ASSERT_EQ(spine.Build(library, truck.Vehicle, kMetres), 1);
  for (double rc : {0.0, -3.0}) {
    double radii[4] = {5, 5, 5, 5};
    EXPECT_EQ(GetVehicleTurnRadii(nullptr, nullptr, library, &spine.Unit(0), kMetres, rc, &radii[0], &radii[1],
                                  &radii[2], &radii[3]),
              -1);
    for (double r : radii) EXPECT_EQ(r, -1);
  }
  double outer = 5;
  EXPECT_EQ(GetVehicleTurnRadii(nullptr, nullptr, library, nullptr, kMetres, 10, &outer, nullptr, nullptr, nullptr),
            -1);
  EXPECT_EQ(outer, -1);
  // A unit without wheels or body has no radius to give.
  auto bare = std::make_unique<SpineUnit>();
  double inner = 5;
  EXPECT_EQ(GetVehicleTurnRadii(nullptr, nullptr, library, bare.get(), kMetres, 10, &outer, &inner, nullptr, nullptr),
            1);
  EXPECT_EQ(outer, -1);
  EXPECT_EQ(inner, -1);
}

// Unit by unit about one centre: the tractor (drive axle 3.8 behind its
// steered axle, fifth wheel at 3.2) and its semi-trailer (axles about 8.3
// behind the kingpin). On a tight circle the kingpin comes nearer the centre
// than the trailer's axles lie behind it: the trailer cannot follow, the
// walk stops there, no inner radius is given and the outer one is the
// tractor's. On a wider circle the trailer cuts in inside the tractor.
TEST_F(TurnRadiiTest, AUnitThatCannotFollowEndsTheWalk) {
  Library library;
  Spine spine;
  ASSERT_EQ(spine.Build(library, AddTractorSemiTrailer(library).Vehicle, kMetres), 1);
  SpineUnit* units = &spine.Unit(0);
  const double x0 = units[0].EFAxleOffset;
  ASSERT_NEAR(x0, 3.8, 1e-9);
  const double centres[2] = {x0, units[1].EFAxleOffset};
  ASSERT_NEAR(centres[1], 8.3, 1e-9);
  struct Case {
    double rc;
    bool followed;
  };
  for (const Case& c : {Case{8, false}, Case{12, true}}) {
    SCOPED_TRACE(c.rc);
    double tractorOuter = 0, tractorInner = 0;
    ASSERT_EQ(TurnRadiiAlongUnits(library, kMetres, units, 1, x0, 0, centres, centres, c.rc, &tractorOuter,
                                  &tractorInner, nullptr, nullptr),
              1);
    ASSERT_GT(tractorInner, 0);
    double outer = 0, inner = 0;
    ASSERT_EQ(TurnRadiiAlongUnits(library, kMetres, units, 2, x0, 0, centres, centres, c.rc, &outer, &inner, nullptr,
                                  nullptr),
              1);
    EXPECT_DOUBLE_EQ(outer, tractorOuter);
    if (c.followed) {
      EXPECT_GT(inner, 0);
      EXPECT_LT(inner, tractorInner - 1);
    } else {
      EXPECT_EQ(inner, -1);
    }
  }
}

TEST_F(TurnRadiiTest, AClearedRecordAndTies) {
  CriticalPoints record;
  ASSERT_EQ(ClearCriticalPoints(&record), 1);
  EXPECT_EQ(record.OuterDistanceSqrd, -1e38);
  EXPECT_EQ(record.InnerDistanceSqrd, 1e38);
  EXPECT_EQ(record.CentreWithinWidth, 0);
  CriticalPointsPass pass;
  pass.Record = &record;
  pass.Centre = {0, -10, 0};
  // The first point sets both; of equal distances the first stays.
  AddCriticalPoint(pass, {6, -2, 0});
  EXPECT_EQ(record.OuterDistanceSqrd, 100);
  EXPECT_EQ(record.InnerDistanceSqrd, 100);
  EXPECT_EQ(record.OuterPoint.y, 2);
  AddCriticalPoint(pass, {-6, -2, 1});
  EXPECT_EQ(record.OuterPoint.x, 6);
  EXPECT_EQ(record.InnerPoint.x, 6);
  AddCriticalPoint(pass, {0, 1, 0});
  EXPECT_EQ(record.OuterPoint.x, 0);
  EXPECT_EQ(record.OuterPoint.y, 1);
  EXPECT_EQ(record.CentreWithinWidth, 0);
  // A point beyond the centre on its side.
  AddCriticalPoint(pass, {3, -10, 0});
  EXPECT_EQ(record.CentreWithinWidth, 1);
  EXPECT_EQ(record.InnerDistanceSqrd, 9);
  // A point that is no number adds nothing.
  AddCriticalPoint(pass, {std::nan(""), 50, 0});
  EXPECT_EQ(record.OuterDistanceSqrd, 121);
}

TEST_F(TurnRadiiTest, WheelsOfEveryGroupKind) {
  // The centre of turn 10 off the axis abreast of x = 5; an axle at x 3,
  // track 2, tyres 0.4, its group's pivot at x 4.
  auto unit = std::make_unique<SpineUnit>();
  SpineAxle axle{};
  axle.Offset.x = 3;
  axle.Track = 2;
  axle.TyreWidth = 0.4;
  axle.TotalSubaxles = 2;
  axle.SubaxleSpacing[1] = 1;
  struct Case {
    const char* what;
    int32_t kind;
    int32_t flags;
    bool added;
  };
  const Case cases[] = {
      {"fixed", -23, 0, true},           {"fixed, self-steering", -23, 1, true},
      {"Ackerman", -21, 0, true},        {"bogie", -22, 0, true},
      {"tandem bogies", -30, 0, true},   {"pendel", -31, 0, true},
      // Drawbar groups and a turning undercarriage add no wheels.
      {"drawbar, common pivot", -25, 0, false}, {"drawbar, wheels turn", -32, 0, false},
      {"undercarriage turning", -33, 0, false}, {"no group", 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    axle.Flags = c.flags;
    CriticalPoints record;
    ClearCriticalPoints(&record);
    CriticalPointsPass pass;
    pass.Record = &record;
    pass.Centre = {5, -10, 0};
    AddAxleCriticalPoints(*unit, axle, c.kind, 4, 0, pass);
    EXPECT_EQ(record.OuterDistanceSqrd >= 0, c.added);
    if (!c.added) continue;
    // The wheels lie about the axle, whatever turns them (a pendel group's
    // about the datum line, below).
    if (c.kind != -31) {
      EXPECT_NEAR(record.OuterPoint.x, 3, 1.3);
      EXPECT_NEAR(record.InnerPoint.x, 3, 1.3);
    }
    EXPECT_LE(record.OuterPoint.y, 1.5);
    EXPECT_GT(record.OuterDistanceSqrd, record.InnerDistanceSqrd);
  }
}

// A pivoting group turns its axle square to the radius through its pivot P =
// (4, 0): with the centre of turn C (X0 its x), dp = |P - C| and beta =
// asin(|X0 - 4| / dp); the axle at x 3 is centred at Q = P - (cos beta,
// sin beta) and its wheels lie 1 (half its track) to either side of Q,
// square to the group's axis, on the ground.
// C = (5, -10): dp = sqrt(101), beta = asin(1 / sqrt(101)).
// C = (4, -1), straight below the pivot: dp = 1, beta = 0, Q = (3, 0), the
// wheels at (3, 1) and (3, -1).
TEST_F(TurnRadiiTest, APivotingGroupsWheelsStandSquareToTheRadiusThroughItsPivot) {
  auto unit = std::make_unique<SpineUnit>();
  SpineAxle axle{};
  axle.Offset.x = 3;
  axle.Track = 2;
  axle.TyreWidth = 0.4;
  struct Case {
    const char* what;
    sPoint centre;
    double c;  // cos beta
    double s;  // sin beta
  };
  const Case cases[] = {
      {"centre ahead of the pivot", {5, -10, 0}, 10 / std::sqrt(101.0), 1 / std::sqrt(101.0)},
      {"centre abreast of the pivot, 1 away", {4, -1, 0}, 1, 0},
  };
  for (const Case& k : cases) {
    const double c = k.c;
    const double s = k.s;
    const sPoint q{4 - c, -s, 0};
    const sPoint left{q.x - s, q.y + c, 0};   // Q + (cos(beta + pi/2), sin(beta + pi/2))
    const sPoint right{q.x + s, q.y - c, 0};  // Q + (cos(beta - pi/2), sin(beta - pi/2))
    const double cx = k.centre.x;
    const double cy = k.centre.y;
    for (int32_t kind : {-22, -26}) {
      SCOPED_TRACE(std::string(k.what) + ", kind " + std::to_string(kind));
      CriticalPoints record;
      ClearCriticalPoints(&record);
      CriticalPointsPass pass;
      pass.Record = &record;
      pass.Centre = k.centre;
      AddAxleCriticalPoints(*unit, axle, kind, 4, 0, pass);
      // The wheel on C's far side is the outer point, the near one the inner.
      EXPECT_NEAR(record.OuterPoint.x, left.x, 1e-12);
      EXPECT_NEAR(record.OuterPoint.y, left.y, 1e-12);
      EXPECT_EQ(record.OuterPoint.z, 0);
      EXPECT_NEAR(record.OuterDistanceSqrd, std::pow(cx - left.x, 2) + std::pow(cy - left.y, 2), 1e-9);
      EXPECT_NEAR(record.InnerPoint.x, right.x, 1e-12);
      EXPECT_NEAR(record.InnerPoint.y, -right.y, 1e-12);
      EXPECT_EQ(record.InnerPoint.z, 0);
      EXPECT_NEAR(record.InnerDistanceSqrd, std::pow(cx - right.x, 2) + std::pow(cy - right.y, 2), 1e-9);
    }
  }
}

// A pendel group turns about its reference point on the datum line, P0 =
// (0, s/2) with s the sum of its sub-axle spacings, whatever its axle's x:
// with C = (5, -10) and one spacing of 1, P0 = (0, 0.5), d0 = sqrt(135.25),
// beta = asin(5 / d0); the wheels lie half the track (1) to either side of
// P0, square to the line at beta. The same for a pendel axle at x 3 and at 8.
TEST_F(TurnRadiiTest, APendelGroupsWheelsArePlacedAboutTheDatumLine) {
  auto unit = std::make_unique<SpineUnit>();
  const double d0 = std::sqrt(135.25);
  const double c = 10.5 / d0;  // cos beta
  const double s = 5 / d0;     // sin beta
  const sPoint left{-s, 0.5 + c, 0};
  const sPoint right{s, 0.5 - c, 0};
  for (double xa : {3.0, 8.0}) {
    SCOPED_TRACE(xa);
    SpineAxle axle{};
    axle.Offset.x = xa;
    axle.Track = 2;
    axle.TyreWidth = 0.4;
    axle.TotalSubaxles = 2;
    axle.SubaxleSpacing[1] = 1;
    CriticalPoints record;
    ClearCriticalPoints(&record);
    CriticalPointsPass pass;
    pass.Record = &record;
    pass.Centre = {5, -10, 0};
    AddAxleCriticalPoints(*unit, axle, -31, 4, 0, pass);
    EXPECT_NEAR(record.OuterPoint.x, left.x, 1e-12);
    EXPECT_NEAR(record.OuterPoint.y, left.y, 1e-12);
    EXPECT_NEAR(record.OuterDistanceSqrd, std::pow(5 - left.x, 2) + std::pow(10 + left.y, 2), 1e-9);
    EXPECT_NEAR(record.OuterDistanceSqrd, 159.50941, 1e-4);
    EXPECT_NEAR(record.InnerPoint.x, right.x, 1e-12);
    EXPECT_NEAR(record.InnerPoint.y, -right.y, 1e-12);
    EXPECT_NEAR(record.InnerDistanceSqrd, 112.99059, 1e-4);
  }
}

// An arc adds its point in the direction of the centre of turn and its
// point in the opposite direction, or its two ends where it does not reach
// that direction. The centre C = (5, -10) lies straight below the arc's
// centre (5, 0), radius 1: towards C is 270 degrees, away from it 90.
TEST_F(TurnRadiiTest, AnArcAddsItsPointsTowardsAndAwayFromTheCentre) {
  struct Case {
    const char* what;
    double start, end;
    sPoint outer, inner;
    double outerSqrd, innerSqrd;
  };
  const double pi = std::numbers::pi;
  const Case cases[] = {
      // Its top away from C; towards C it reaches neither way: its ends,
      // the first of the two at the same distance kept.
      {"upper half", 0, pi, {5, 1, 0}, {6, 0, 0}, 121, 101},
      // Its bottom towards C; its ends away from it.
      {"lower half", pi, 2 * pi, {4, 0, 0}, {5, 1, 0}, 101, 81},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CriticalPoints record;
    ClearCriticalPoints(&record);
    CriticalPointsPass pass;
    pass.Record = &record;
    pass.Centre = {5, -10, 0};
    AddArcCriticalPoints(pass, {5, 0, 0}, 1, c.start, c.end);
    EXPECT_NEAR(record.OuterPoint.x, c.outer.x, 1e-12);
    EXPECT_NEAR(record.OuterPoint.y, c.outer.y, 1e-12);
    EXPECT_NEAR(record.OuterDistanceSqrd, c.outerSqrd, 1e-9);
    EXPECT_NEAR(record.InnerPoint.x, c.inner.x, 1e-12);
    EXPECT_NEAR(record.InnerPoint.y, c.inner.y, 1e-12);
    EXPECT_NEAR(record.InnerDistanceSqrd, c.innerSqrd, 1e-9);
  }
}

TEST_F(TurnRadiiTest, TheCriticalPointsOfUnitBodies) {
  Library library;
  const RigidTruck truck = AddBodiedTruck(library);
  ObjectMapEntry* load = Place(AddShapeGroup(library, truck.Unit, -5), 0, truck.Front);
  Place(AddShape(library, load, -41, 30000000, 2000000), -10000000, load);
  Spine spine;
  ASSERT_EQ(spine.Build(library, truck.Vehicle, kMetres), 1);
  CriticalPoints record;
  // The centre 10 to the right abreast of the rear axle.
  const sPoint centre{5, -10, 0};
  CalcUnitCriticalPoints(library, spine.Unit(0), kMetres, centre, 1, 0, &record);
  EXPECT_DOUBLE_EQ(record.OuterPoint.x, -1);
  EXPECT_DOUBLE_EQ(record.OuterPoint.y, 1.35);
  EXPECT_NEAR(record.InnerDistanceSqrd, std::pow(10 - 1.35, 2), 1e-9);
  // All groups but the load outline: the same.
  CriticalPoints all;
  CalcUnitCriticalPoints(library, spine.Unit(0), kMetres, centre, 1, 1, &all);
  EXPECT_DOUBLE_EQ(all.OuterDistanceSqrd, record.OuterDistanceSqrd);
  // Without bodies only the wheels.
  CalcUnitCriticalPoints(library, spine.Unit(0), kMetres, centre, 0, 0, &record);
  EXPECT_NEAR(record.InnerDistanceSqrd, std::pow(10 - 1.25, 2), 1e-9);
}

}  // namespace
