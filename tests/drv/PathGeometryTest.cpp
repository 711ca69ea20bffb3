// The path-level forms of the unit geometry: the steering for a radius, the
// centre of turn and critical points of a unit at a path point, the cut-in
// range of a model, the extents of a path's vehicle.
#include <gtest/gtest.h>

#include <cmath>

#include "PathTestSupport.h"
#include "drv/DRV_CriticalPoints.h"
#include "drv/DRV_TurnCircle.h"
#include "lib_geom.h"

using namespace library_builder;
using namespace path_testing;

namespace {

class PathGeometryTest : public PathTest {
 protected:
  PathHeader* Truck() {
    RigidTruckDimensions dims;
    dims.BodyFront = -1000000;
    dims.BodyLength = 8000000;
    dims.BodyWidth = 2700000;
    return NewPath(library_, AddRigidTruck(library_, dims).Vehicle);
  }
};

TEST_F(PathGeometryTest, SteeringForARadius) {
  PathHeader* path = Truck();
  PathModel* model = FirstModel(path);
  struct Case {
    int32_t Side;
    int32_t Kind;
    double Radius;
    double Angle;
  };
  const Case cases[] = {
      {2, TurnCircleSteeredAxle, 20, std::asin(5.0 / 20)},
      {3, TurnCircleSteeredAxle, 20, -std::asin(5.0 / 20)},
      // Only side 3 turns the other way.
      {0, TurnCircleSteeredAxle, 20, std::asin(5.0 / 20)},
      {4, TurnCircleSteeredAxle, 20, std::asin(5.0 / 20)},
      // The outer front tyre on the circle: a smaller centre radius.
      {2, TurnCircleOuter, 20, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Kind);
    double angle = 7;
    ASSERT_EQ(CalcSteeringAngle(path, model, kForwards, c.Side, c.Kind, 0, c.Radius, &angle, 0), 1);
    if (c.Angle != -1)
      EXPECT_NEAR(angle, c.Angle, 1e-9);
    else
      EXPECT_GT(angle, std::asin(5.0 / 20));
  }
  // Restricted: an angle the limits would change is refused, the output
  // untouched.
  model->LimitSteeringMode = kLimitSteeringAngle;
  model->LimitSteeringAngle = 10000;
  CalculateModelValues(path, model);
  double angle = 7;
  EXPECT_EQ(CalcSteeringAngle(path, model, kForwards, 2, TurnCircleSteeredAxle, 0, 20, &angle, 1), -1);
  EXPECT_EQ(angle, 7);
  EXPECT_EQ(CalcSteeringAngle(path, model, kForwards, 2, TurnCircleSteeredAxle, 0, 40, &angle, 1), 1);
  EXPECT_NEAR(angle, std::asin(5.0 / 40), 1e-9);
  // A radius the steered axle cannot follow.
  EXPECT_EQ(CalcSteeringAngle(path, model, kForwards, 2, TurnCircleSteeredAxle, 0, 4, &angle, 0), -50);
  // A vehicle without a steered unit has no steering.
  PathHeader* tram = NewPath(library_, AddTram(library_).Vehicle);
  EXPECT_EQ(CalcSteeringAngle(tram, nullptr, kForwards, 2, TurnCircleSteeredAxle, 0, 20, &angle, 0), -1);
}

// One unit of a path's vehicle on a circle of 13 about its axis at the
// cut-in point 5 m back: the steered axle stands sqrt(13^2 - 5^2) = 12 from
// the centre's line, so the steering is atan2(5, 12); the front coupling at
// the datum lies 13 from the centre, the rear one (at the rear axle) 12.
TEST_F(PathGeometryTest, OneUnitOfAPathsVehicleIsSolvedOnACircle) {
  PathHeader* path = Truck();
  double angle = 7, front = 0, rear = 0;
  ASSERT_EQ(SolveUnitSteeringForTurnCircle(path, nullptr, kForwards, 0, TurnCircleSteeredAxle, 0, 13, &angle, &front,
                                           &rear),
            1);
  EXPECT_NEAR(angle, std::atan2(5.0, 12.0), 1e-9);
  EXPECT_NEAR(front, 13, 1e-9);
  EXPECT_NEAR(rear, 12, 1e-9);
  angle = 7;
  EXPECT_EQ(SolveUnitSteeringForTurnCircle(nullptr, nullptr, kForwards, 0, TurnCircleSteeredAxle, 0, 13, &angle,
                                           nullptr, nullptr),
            -1);
  EXPECT_EQ(angle, 7);
}

TEST_F(PathGeometryTest, CentreOfTurnAtAPoint) {
  PathHeader* path = Truck();
  PathPoint* first = FirstPoint(path);
  sPoint centre;
  double x0 = 0;
  // Straight: as if turning by a tenth of a degree.
  ASSERT_EQ(CalcUnitCentreOfTurnAtPoint(path, first, 0, &centre, &x0), 1);
  EXPECT_EQ(x0, 5);
  EXPECT_NEAR(centre.y, -5 / std::tan(0.1 * kDegreesToRadians), 1e-6);
  first->PhysicalSteeringAngle = -0.3;
  CalcUnitCentreOfTurnAtPoint(path, first, 0, &centre, nullptr);
  EXPECT_NEAR(centre.x, 5, 1e-12);
  EXPECT_NEAR(centre.y, -5 / std::tan(0.3), 1e-12);
  EXPECT_EQ(CalcUnitCentreOfTurnAtPoint(path, nullptr, 0, &centre, &x0), -1);

  // Its critical points: the wheels, with the body the body's corners.
  CriticalPoints wheels;
  CriticalPoints body;
  ASSERT_EQ(CalcUnitCriticalPointsAtPoint(path, first, 0, 0, 0, &wheels), 1);
  ASSERT_EQ(CalcUnitCriticalPointsAtPoint(path, first, 0, 1, 0, &body), 1);
  CriticalPoints none;
  EXPECT_EQ(CalcUnitCriticalPointsAtPoint(path, nullptr, 0, 0, 0, &none), -1);
  EXPECT_GT(body.OuterDistanceSqrd, wheels.OuterDistanceSqrd);
  EXPECT_NEAR(body.OuterPoint.x, -1, 1e-9);  // the front corner
  EXPECT_NEAR(body.OuterPoint.y, 1.35, 1e-9);
  // A shape group added into a record of the caller's.
  CriticalPoints group;
  ClearCriticalPoints(&group);
  const ObjectMapEntry* unit = GetSpineUnitsOMEntry(path->VehicleData, SpineUnitOf(path, 0));
  const std::vector<ObjectMapEntry*> groups = Ordered(path->VehicleData, const_cast<ObjectMapEntry*>(unit),
                                                      kStructIdShapeGroup);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(CalcShapeGroupsCriticalPoints(path, first, 0, groups[0], &group), 1);
  EXPECT_NEAR(group.OuterDistanceSqrd, body.OuterDistanceSqrd, 1e-9);
  EXPECT_EQ(CalcShapeGroupsCriticalPoints(path, nullptr, 0, groups[0], &group), -1);
}

TEST_F(PathGeometryTest, PathLineAtTheOuterBodyCorner) {
  PathHeader* path = Truck();
  PathModel* model = FirstModel(path);
  model->UnitOffset[kForwards].PathUnitOffsetType = 53;
  CalculateModelValues(path, model);
  PathPoint* first = FirstPoint(path);
  CalculatePathPointLocations(first);
  // The front corner on the far side from the centre of turn: the truck
  // faces +x, so 1 m ahead of its datum.
  EXPECT_NEAR(first->Location[0].x, UnitLocationsOf(first)[0].Point.x + 1, 1e-9);
  EXPECT_NEAR(std::fabs(first->Location[0].y - UnitLocationsOf(first)[0].Point.y), 1.35, 1e-9);
}

TEST_F(PathGeometryTest, CutinRangeAndExtents) {
  PathHeader* path = Truck();
  double largest = 0, smallest = 0;
  // No linkage: the fixed axle at every angle.
  ASSERT_EQ(CalcMinAndMaxCutinOffset(path, nullptr, kForwards, 0, &largest, &smallest), 1);
  EXPECT_EQ(largest, 5);
  EXPECT_EQ(smallest, 5);
  SpineUnit* unit = SpineUnitOf(path, 0);
  unit->BodyMaxX = 0;
  unit->OverallMaxX = 0;
  ASSERT_EQ(CalculateSpineUnitExtents(path), 1);
  EXPECT_NEAR(unit->BodyMaxX, 7, 1e-9);
  EXPECT_NEAR(unit->BodyMinX, -1, 1e-9);
  EXPECT_NEAR(unit->OverallMaxX, 7, 1e-9);
}

TEST_F(PathGeometryTest, VehicleTurnRadiiNeedASteeredUnit) {
  PathHeader* tram = NewPath(library_, AddTram(library_).Vehicle);
  double outer = 0;
  EXPECT_EQ(GetVehicleTurnRadii(tram, FirstPoint(tram), nullptr, nullptr, 0, 14, &outer, nullptr, nullptr, nullptr),
            -1);
  EXPECT_EQ(outer, -1);
}

}  // namespace
