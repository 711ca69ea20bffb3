// Outline points placed at the steps of driven paths: the unit frame, the
// fixed and path-point frames, the attach modes, the sideways shift of a
// sub-index and the wheel angles of axles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

#include "EngineFixture.h"
#include "LibraryBuilder.h"
#include "PathBuilder.h"
#include "Slots.h"
#include "lib_geom.h"
#include "rpt/RPT_OutlineModel.h"
#include "rpt/RPT_OutlinePoint.h"

using testing_support::DriveLeg;

namespace {

constexpr double kTight = 1e-9;

sPolarPoint Polar(double x, double y) {
  const sPoint point{x, y, 0};
  sPolarPoint polar;
  PointToPolar(&point, &polar);
  return polar;
}

std::vector<PathPoint*> PointsOf(const PathHeader* path) {
  std::vector<PathPoint*> points;
  for (PathPoint* p = FirstPoint(path); p; p = NextPoint(p)) points.push_back(p);
  return points;
}

double Heading(const PathPoint* point, int32_t unit) { return UnitLocationsOf(point)[unit].Angle; }

// The difference of two angles brought into [-pi, pi].
double AngleBetween(double a, double b) { return modAngle(a - b); }

class OutlinePointTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    drawing_.emplace();
    library_.emplace();
  }
  void TearDown() override {
    drawing_.reset();
    library_.reset();
    EngineTest::TearDown();
  }

  // The tractor with its semi-trailer of one axle, driven.
  PathHeader* Artic(std::initializer_list<DriveLeg> legs) {
    library_builder::SemiTrailerDimensions trailer;
    trailer.Axles = 1;
    PathHeader* path = drawing_->NewPath(
        *library_, library_builder::AddTractorSemiTrailer(*library_, {}, trailer).Vehicle);
    EXPECT_NE(path, nullptr);
    if (path) {
      EXPECT_EQ(testing_support::DrivePath(path, legs), 1);
    }
    return path;
  }
  PathHeader* Truck(std::initializer_list<DriveLeg> legs) {
    PathHeader* path = drawing_->NewPath(*library_, library_builder::AddRigidTruck(*library_).Vehicle);
    EXPECT_NE(path, nullptr);
    if (path) {
      EXPECT_EQ(testing_support::DrivePath(path, legs), 1);
    }
    return path;
  }

  // Where an element puts a local point.
  static sPoint At(const PathPoint* point, int32_t unit, int32_t attach, const sPolarPoint& location,
                   const sPoint& local, int32_t subIndex = -1) {
    const sPolarPoint polar = Polar(local.x, local.y);
    sPoint world{};
    EXPECT_EQ(CalculateOutlinePoint(point, &location, attach, subIndex, unit, &polar, &world), 1);
    return world;
  }
  // The world heading an element's x axis takes: the direction from its
  // origin to its local point (1, 0).
  static double ElementHeading(const PathPoint* point, int32_t unit, int32_t attach, const sPolarPoint& location) {
    const sPoint origin = At(point, unit, attach, location, {0, 0, 0});
    const sPoint ahead = At(point, unit, attach, location, {1, 0, 0});
    return std::atan2(ahead.y - origin.y, ahead.x - origin.x);
  }

  std::optional<testing_support::PathDrawing> drawing_;
  std::optional<library_builder::Library> library_;
};

TEST_F(OutlinePointTest, TheUnitFrameGrowsTowardsTheRearAndUnitsDriveTowardsTheFront) {
  // A body of 5 m in front of the datum, as the outline model stores it.
  ShapeOutlines* model = NewShapeOutlines(1, 0);
  ShapePolyLine* body = nullptr;
  ASSERT_EQ(AddShapePolyLine(model, 0, 0, nullptr, kAttachHeading, -1, 2, &body), 1);
  AddOutlineVertex(model, -5, 0, 0, &VerticesOf(body)[0].Offset);
  AddOutlineVertex(model, 0, 0, 0, &VerticesOf(body)[1].Offset);
  FinishShapeOutlines(model, nullptr);

  PathHeader* path = Truck({{0, 10}});
  ASSERT_NE(path, nullptr);
  PathPoint* first = FirstPoint(path);
  const PathPoint* last = LastPoint(path);
  // Driving forwards the datum advances towards its heading + pi.
  const sPoint from = UnitLocationsOf(first)[0].Point;
  const sPoint to = UnitLocationsOf(last)[0].Point;
  EXPECT_NEAR(AngleBetween(std::atan2(to.y - from.y, to.x - from.x), Heading(first, 0) + kPi), 0, 1e-9);

  UnitLocation& unit = UnitLocationsOf(first)[0];
  unit.Point = {0, 0, 0};
  struct Case {
    const char* Name;
    double Heading;
    sPoint Front;
  };
  for (const Case& c : {Case{"heading 0", 0, {-5, 0, 0}}, Case{"heading a quarter turn", kHalfPi, {0, -5, 0}}}) {
    SCOPED_TRACE(c.Name);
    unit.Angle = c.Heading;
    sPoint front{};
    ASSERT_EQ(CalculateOutlineVertexPoint(first, body, 0, &front), 1);
    EXPECT_NEAR(front.x, c.Front.x, kTight);
    EXPECT_NEAR(front.y, c.Front.y, kTight);
  }
  sPoint none{};
  EXPECT_EQ(CalculateOutlineVertexPoint(first, body, 2, &none), -1);
  ReleaseShapeOutline(&model);
}

TEST_F(OutlinePointTest, FramesAttachModesAndSideShiftsAtEveryStepOfATurn) {
  PathHeader* path = Artic({});
  ASSERT_NE(path, nullptr);
  ASSERT_EQ(testing_support::DrivePath(path, {{0, 3}, {testing_support::SteeringForRadius(path, 15), 20}}), 1);
  path->DrawingOrigin = {10, 20, 0};
  const sPolarPoint location = Polar(2, 0.5);
  const sPoint local{0.75, -0.25, 0};
  // Where the local point lies from a base turned by an angle.
  auto from = [&](const sPoint& base, double angle) {
    const sPolarPoint polar = Polar(local.x, local.y);
    sPoint out;
    OffsetPolarToPoint2D(&base, angle, &polar, &out);
    return out;
  };
  auto origin = [&](const UnitLocation& l) {
    sPoint out;
    OffsetPolarToPoint2D(&l.Point, l.Angle, &location, &out);
    return out;
  };
  struct Case {
    const char* Name;
    int32_t Unit;
    int32_t Attach;
    int32_t SubIndex;
    std::function<sPoint(PathPoint*)> Expected;
  };
  const double adjustments[5] = {0.1, 0.2, 0.3, 0.4, 0.5};
  const std::vector<Case> cases = {
      {"the drawing origin: one world point throughout", kFrameOrigin, kAttachHeading, 2,
       [&](PathPoint*) { return sPoint{10.75, 19.75, 0}; }},
      {"the path point's frame: its path line point, turned as the unit that traces it", kFramePathPoint,
       kAttachFixed, -1, [&](PathPoint* p) { return from(p->Location[kForwards], Heading(p, 0)); }},
      {"turned with the trailer", 1, kAttachHeading, -1,
       [&](PathPoint* p) { return from(origin(UnitLocationsOf(p)[1]), Heading(p, 1)); }},
      {"attach 0 is turned with the unit", 1, 0, -1,
       [&](PathPoint* p) { return from(origin(UnitLocationsOf(p)[1]), Heading(p, 1)); }},
      {"fixed orientation: nothing of the heading added", 1, kAttachFixed, -1,
       [&](PathPoint* p) { return from(origin(UnitLocationsOf(p)[1]), 0); }},
      {"at the cut-in point, the element's own origin ignored", 0, kAttachCutIn, -1,
       [&](PathPoint* p) {
         const UnitLocation& l = UnitLocationsOf(p)[0];
         sPoint cutIn;
         VectorEnd(&l.Point, l.EFCutInPtOffset, l.Angle, &cutIn);
         return from(cutIn, l.Angle);
       }},
      {"sub-index 2: the third height adjustment to the left", 1, kAttachHeading, 2,
       [&](PathPoint* p) {
         const sPoint placed = from(origin(UnitLocationsOf(p)[1]), Heading(p, 1));
         sPoint moved;
         VectorEnd(&placed, adjustments[2], Heading(p, 1) + kHalfPi, &moved);
         return moved;
       }},
      {"sub-index 5 moves nothing", 1, kAttachHeading, 5,
       [&](PathPoint* p) { return from(origin(UnitLocationsOf(p)[1]), Heading(p, 1)); }},
  };
  const std::vector<PathPoint*> points = PointsOf(path);
  ASSERT_GT(points.size(), 40u);
  for (PathPoint* point : points)
    for (int32_t unit = 0; unit < UnitCountOf(path); ++unit)
      std::copy(std::begin(adjustments), std::end(adjustments), UnitLocationsOf(point)[unit].AxleHeightAdjustment);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    for (PathPoint* point : points) {
      const sPoint world = At(point, c.Unit, c.Attach, location, local, c.SubIndex);
      const sPoint expected = c.Expected(point);
      ASSERT_NEAR(world.x, expected.x, kTight);
      ASSERT_NEAR(world.y, expected.y, kTight);
    }
  }
  // Frames the point does not have.
  sPoint world{};
  const sPolarPoint polar = Polar(1, 1);
  for (int32_t unit : {-3, 2}) EXPECT_EQ(CalculateOutlinePoint(points[0], &location, -1, -1, unit, &polar, &world), -1);
}

TEST_F(OutlinePointTest, WheelsKeepTheUnitHeadingWhenNothingTurnsThem) {
  PathHeader* straight = Artic({{0, 8}});
  PathHeader* truck = Truck({});
  ASSERT_NE(straight, nullptr);
  ASSERT_NE(truck, nullptr);
  ASSERT_EQ(testing_support::DrivePath(truck, {{testing_support::SteeringForRadius(truck, 12), 15}}), 1);
  const sPolarPoint leftWheel = Polar(0, 1.25);
  SpineAxle& front = SpineUnitOf(truck, 0)->FrontAxles[1];
  front.FrictionFactor = 0.25;
  struct Case {
    const char* Name;
    PathHeader* Path;
    int32_t Unit;
    int32_t Axle;
    int32_t Flags;
    int32_t Direction;
    double Share;  // of the turn the axle takes free
  };
  const Case cases[] = {
      {"the steered axle driving straight", straight, 0, 1, 0, kForwards, 0},
      {"the trailer's axle behind a straight tractor", straight, 1, 1, 0, kForwards, 0},
      {"the tractor's drive axle", straight, 0, 2, 0, kForwards, 0},
      {"the truck's fixed axle in the turn", truck, 0, 2, 0, kForwards, 0},
      {"the steered axle in the turn", truck, 0, 1, 0, kForwards, 1},
      {"locked forwards", truck, 0, 1, 0x1, kForwards, 0},
      {"locked in reverse", truck, 0, 1, 0x1, kReverse, 0},
      {"locked but allowed forwards: slowed by its friction", truck, 0, 1, 0x1 | 0x8, kForwards, 0.75},
      {"locked and allowed forwards only, in reverse", truck, 0, 1, 0x1 | 0x8, kReverse, 0},
      {"lockable, locked forwards", truck, 0, 1, 0x2 | 0x8, kForwards, 0},
      {"lockable, free in reverse", truck, 0, 1, 0x2 | 0x8, kReverse, 1},
  };
  auto turnAt = [&](PathPoint* point, const Case& c, int32_t flags, int32_t direction) {
    front.Flags = flags;
    point->Section->Direction = direction;
    const double turn = AngleBetween(ElementHeading(point, c.Unit, c.Axle, leftWheel), Heading(point, c.Unit));
    point->Section->Direction = kForwards;
    return turn;
  };
  int32_t turned = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    for (PathPoint* point : PointsOf(c.Path)) {
      if (!point->Section) continue;
      const double free = turnAt(point, c, 0, kForwards);
      ASSERT_NEAR(turnAt(point, c, c.Flags, c.Direction), c.Share * free, 1e-12);
      if (c.Share > 0 && std::fabs(free) > 0.1) ++turned;
    }
  }
  EXPECT_GT(turned, 20);
  front.Flags = 0;
}

// A vehicle only placed, bent at its kingpin, has no neighbouring step to
// show how it moves: its trailer turns about the point where the axes
// through the trailer's and the tractor's cut-in points meet, and the wheels
// of the trailer's outer axles are drawn across the trailer, square to that
// centre, the front and the rear axle turned opposite ways.
TEST_F(OutlinePointTest, TrailerWheelsOfAPlacedBentVehicleTurnAboutTheTractorsCentre) {
  PathHeader* path = drawing_->NewPath(*library_, library_builder::AddTractorSemiTrailer(*library_).Vehicle);
  ASSERT_NE(path, nullptr);
  PathPoint* point = FirstPoint(path);
  ASSERT_EQ(NextPoint(point), nullptr);
  ASSERT_EQ(PathCommand(path, '>', 1, Heading(point, 0) + 0.35, 0, 0, 0, nullptr), 1);
  point = FirstPoint(path);
  const UnitLocation* at = UnitLocationsOf(point);
  // The centre: the crossing of the two axes square to the units at their
  // cut-in points.
  auto cutIn = [&](int32_t unit) {
    const UnitLocation& l = at[unit];
    return sPoint{l.Point.x + l.EFCutInPtOffset * std::cos(l.Angle), l.Point.y + l.EFCutInPtOffset * std::sin(l.Angle),
                  0};
  };
  const sPoint p = cutIn(1);
  const sPoint q = cutIn(0);
  const double u[2] = {-std::sin(at[1].Angle), std::cos(at[1].Angle)};
  const double v[2] = {-std::sin(at[0].Angle), std::cos(at[0].Angle)};
  const double t = ((q.x - p.x) * v[1] - (q.y - p.y) * v[0]) / (u[0] * v[1] - u[1] * v[0]);
  const sPoint centre{p.x + t * u[0], p.y + t * u[1], 0};
  const SpineUnit& trailer = *SpineUnitOf(path, 1);
  ASSERT_EQ(trailer.TotalAxlesRear, 3);
  double turns[2] = {};
  int32_t k = 0;
  for (int32_t axle : {1, 3}) {
    SCOPED_TRACE(axle);
    const double x = trailer.RearAxles[axle].Offset.x;
    for (double side : {-1.25, 1.25}) {
      const sPolarPoint wheel = Polar(x, side);
      const sPoint o = At(point, 1, axle, wheel, {0, 0, 0});
      const double heading = ElementHeading(point, 1, axle, wheel);
      EXPECT_NEAR(std::cos(heading - std::atan2(o.y - centre.y, o.x - centre.x)), 0, 1e-9);
      turns[k] = AngleBetween(heading, Heading(point, 1));
      EXPECT_GT(std::fabs(turns[k]), 0.01);
    }
    ++k;
  }
  EXPECT_LT(turns[0] * turns[1], 0);
}

// A truck standing at the origin facing along x, its steered axle 4 back
// from the datum and the steering at atan(4/3): the centre of turn lies at
// (0, -3), 5 from the axle's wheel at (4, 0).
PathPoint* SteeredAtTheOrigin(PathHeader* path) {
  PathPoint* point = LastPoint(path);
  UnitLocation& l = UnitLocationsOf(point)[0];
  l.Point = {0, 0, 0};
  l.Angle = 0;
  l.EFCutInPtOffset = 0;
  SpineUnitOf(path, 0)->EFSteeredAxleOffset = -4;
  point->PhysicalSteeringAngle = std::atan(4.0 / 3.0);
  return point;
}

TEST_F(OutlinePointTest, AckermannWheelsTurnAboutTheCentreOfTurn) {
  PathHeader* path = Truck({{0, 1}});
  ASSERT_NE(path, nullptr);
  PathPoint* point = SteeredAtTheOrigin(path);
  SpineUnit& unit = *SpineUnitOf(path, 0);
  unit.FrontAxles[1].Type = -21;
  unit.FrontAxles[1].Offset.x = -4;
  struct Case {
    double Y;
    double Expected;
  };
  for (const Case& c : {Case{-1, std::atan(2.0)}, Case{0, std::atan(4.0 / 3.0)}, Case{1, kPi / 4}}) {
    SCOPED_TRACE(c.Y);
    EXPECT_NEAR(ElementHeading(point, 0, 1, Polar(-4, c.Y)), c.Expected, 1e-12);
  }
  // At a steering of 1 rad the centre lies R = 4 / tan 1 to the right: the
  // wheel on the centre line turns by the steering, one beside it by
  // atan(4 / (R + Y)).
  point->PhysicalSteeringAngle = 1.0;
  const double R = 4.0 / std::tan(1.0);
  for (const Case& c : {Case{-1, std::atan(4.0 / (R - 1))}, Case{0, 1.0}, Case{1, std::atan(4.0 / (R + 1))}}) {
    SCOPED_TRACE(c.Y);
    EXPECT_NEAR(ElementHeading(point, 0, 1, Polar(-4, c.Y)), c.Expected, 1e-12);
  }
  point->PhysicalSteeringAngle = std::atan(4.0 / 3.0);
  // Attached to the axle at the unit's datum, an element turns with the
  // steering itself.
  EXPECT_NEAR(ElementHeading(point, 0, 1, Polar(0, 0)), std::atan(4.0 / 3.0), 1e-12);
}

// An equally spaced bogie axle at x -4 with three wheelsets 1 apart and its
// pivot 0.5 behind: a front one is measured from -4 - 1 + 0.5 = -4.5, so a
// wheel at (4, 1), sqrt(32) from the centre (0, -3), turns by
// asin(4.5 / sqrt(32)).
TEST_F(OutlinePointTest, AnEquallySpacedBogieAxleIsMeasuredFromItsFrontWheelsetAndPivot) {
  PathHeader* path = Truck({{0, 1}});
  ASSERT_NE(path, nullptr);
  PathPoint* point = SteeredAtTheOrigin(path);
  SpineUnit& unit = *SpineUnitOf(path, 0);
  SpineAxle& axle = unit.FrontAxles[1];
  axle.Type = -30;
  axle.Offset.x = -4;
  axle.TotalBogieAxles = 3;
  axle.BogieAxleSpacing = 1;
  axle.BogiePivotOffset = 0.5;
  EXPECT_NEAR(ElementHeading(point, 0, 1, Polar(-4, 1)), std::asin(4.5 / std::sqrt(32.0)), 1e-12);
}

TEST_F(OutlinePointTest, AWheelFurtherAsideThanItsCentreOfTurnTurnsAQuarterTurn) {
  PathHeader* path = Truck({{0, 1}});
  ASSERT_NE(path, nullptr);
  PathPoint* point = SteeredAtTheOrigin(path);
  SpineUnit& unit = *SpineUnitOf(path, 0);
  // A pivoted axle measured from a pivot far in front of it: its lateral
  // distance exceeds its distance from the centre of turn.
  unit.FrontAxles[1].Type = -22;
  unit.FrontAxles[1].Offset.x = -4;
  unit.FrontAxlePivotOffset = -40;
  const double heading = ElementHeading(point, 0, 1, Polar(-4, 0));
  EXPECT_TRUE(std::isfinite(heading));
  EXPECT_NEAR(heading, kHalfPi, 1e-12);
}

// A trailer steering its own axles by a virtual secondary angle v turns
// them about the centre E / tan v to the right of its datum, square to the
// line from the centre to the wheel, turned half a turn when the unit
// behind lies to the right of the line from the centre to the datum.
TEST_F(OutlinePointTest, SecondarySteeringTurnsWheelsSquareToTheirCentre) {
  PathHeader* path = Artic({{0, 3}});
  ASSERT_NE(path, nullptr);
  PathPoint* point = LastPoint(path);
  SpineUnit& trailer = *SpineUnitOf(path, 1);
  ASSERT_EQ(path->SpineVehicle->SteeredSpineUnit, 0);
  ASSERT_EQ(trailer.TotalAxlesFront, 0);
  trailer.MaxVirtualSecondarySteeringAngle = 0.1;
  trailer.EFAxleOffset = 3;
  trailer.AxleClassificationRear = 0;
  trailer.LinkedWheelAngleLimited = 0;
  trailer.RearAxles[1].Flags = 0;
  point->StatusFlags |= 0x4000;
  point->VirtualSecondarySteeringAngle = 0.2;
  UnitLocation* at = UnitLocationsOf(point);
  at[1].Point = {0, 0, 0};
  at[1].Angle = 0;
  // The centre (0, -3 / tan 0.2); the wheel's origin (5, 1).
  const double bearing = std::atan2(-3 / std::tan(0.2) - 1, -5);
  struct Case {
    const char* Name;
    sPoint Behind;
    double Expected;
  };
  const Case cases[] = {{"the unit behind on the right", {10, 0, 0}, modAngle(kHalfPi - bearing + kPi)},
                        {"the unit behind on the left", {-10, 0, 0}, modAngle(kHalfPi - bearing)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    at[2].Point = c.Behind;
    EXPECT_NEAR(AngleBetween(ElementHeading(point, 1, 1, Polar(5, 1)), c.Expected), 0, 1e-12);
  }
  // Without the secondary steering bits the trailer's wheel follows the
  // trailer (the point's neighbours give parallel locations).
  point->StatusFlags &= ~0x1c000;
  at[2].Point = {10, 0, 0};
  EXPECT_NEAR(AngleBetween(ElementHeading(point, 1, 1, Polar(5, 1)), 0), 0, 1e-12);
}

// Linked wheels of the side a unit does not steer with are held to the
// largest angle: their turn is scaled by that limit over the steepest
// wheel's angle. Steered unit with s = atan(4/3), cut-in 0 and its steered
// axle 4 in front: the centre 3 to the right; a rear axle at 2 of track 2
// and tyres 0.4 wide gives the ratio 2 / (3 - 0.8); the wheel at (2, 1)
// turns by asin(-2 / sqrt(20)).
TEST_F(OutlinePointTest, ALinkedWheelLimitScalesTheTurnOfTheUnsteeredSide) {
  PathHeader* path = Truck({{0, 1}});
  ASSERT_NE(path, nullptr);
  PathPoint* point = LastPoint(path);
  SpineUnit& unit = *SpineUnitOf(path, 0);
  ASSERT_EQ(path->SpineVehicle->SteeredSpineUnit, 0);
  ASSERT_EQ(unit.TotalAxlesRear, 1);
  ASSERT_NE(unit.VariableLinkedSteering, 1);  // the cut-in is the fixed axle's
  UnitLocation& l = UnitLocationsOf(point)[0];
  l.Point = {0, 0, 0};
  l.Angle = 0;
  l.EFCutInPtOffset = 0;
  unit.EFAxleOffset = 0;
  unit.EFSteeredAxleOffset = -4;
  unit.RearSteered = 0;
  unit.AxleClassificationRear = 0;
  SpineAxle& rear = unit.RearAxles[1];
  rear.Type = -23;
  rear.Offset.x = 2;
  rear.Track = 2;
  rear.TyreWidth = 0.4;
  rear.Flags = 0;
  point->PhysicalSteeringAngle = std::atan(4.0 / 3.0);
  const double free = std::asin(-2 / std::sqrt(20.0));
  struct Case {
    const char* Name;
    int32_t Limited;
    double Limit;
    double Expected;
  };
  const Case cases[] = {{"not limited", 0, 0.5, free},
                        {"limited below the steepest wheel", 1, 0.5, 0.5 / std::atan(2 / 2.2) * free},
                        {"a limit the wheels stay within", 1, 1.0, free}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    unit.LinkedWheelAngleLimited = c.Limited;
    unit.MaxLinkedWheelAngle = c.Limit;
    EXPECT_NEAR(ElementHeading(point, 0, unit.TotalAxlesFront + 1, Polar(2, 1)), c.Expected, 1e-12);
  }
}

// Wheels of a side whose axles follow a bogie take its angle, and so does
// an element turned with the steering of a unit that is not steered.
TEST_F(OutlinePointTest, WheelsFollowTheBogieOfTheirSide) {
  PathHeader* path = Artic({{0, 3}});
  ASSERT_NE(path, nullptr);
  PathPoint* point = LastPoint(path);
  UnitLocation* at = UnitLocationsOf(point);
  at[0].Angle = 0.25;
  at[1].Angle = 0.3;
  at[1].FrontBogieAngle = 0.1;
  at[1].RearBogieAngle = -0.2;
  point->PhysicalSteeringAngle = 0.15;
  SpineUnit& tractor = *SpineUnitOf(path, 0);
  SpineUnit& trailer = *SpineUnitOf(path, 1);
  ASSERT_EQ(trailer.TotalAxlesFront, 0);
  struct Case {
    const char* Name;
    int32_t Unit;
    int32_t Attach;
    double X, Y;
    int32_t FrontClass, RearClass, RearSteered;
    double Expected;
  };
  const Case cases[] = {
      {"steering of a trailer whose front follows its bogie", 1, kAttachSteering, 0, 0, -1, 0, 0, 0.4},
      {"steering of a trailer of plain axles", 1, kAttachSteering, 0, 0, 0, -1, 0, 0.3},
      {"an element on the rear axle at the datum", 1, 1, 0, 0, 0, -1, 0, 0.1},
      {"a wheel of the rear axle", 1, 1, 3, 1, 0, -1, 0, 0.1},
      {"steering of the steered unit", 0, kAttachSteering, 0, 0, 0, 0, 0, 0.4},
      {"steering of a rear-steered unit", 0, kAttachSteering, 0, 0, 0, 0, 1, 0.1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    trailer.AxleClassificationFront = c.FrontClass;
    trailer.AxleClassificationRear = c.RearClass;
    tractor.RearSteered = c.RearSteered;
    EXPECT_NEAR(ElementHeading(point, c.Unit, c.Attach, Polar(c.X, c.Y)), c.Expected, 1e-12);
  }
  tractor.RearSteered = 0;
}

}  // namespace
