// The turning-circle fit in closed forms on a rigid truck in metres: an
// Ackerman front axle at 0 (two wheels 0.3 wide on a track of 2.5, so an
// effective track of 2.2), a fixed rear axle at 5.0 (its cut-in offset).
// Also the element tests, the steering limits the fit gives a unit, and the
// steering angle of a vehicle for a radius.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "EngineFixture.h"
#include "LibraryBuilder.h"
#include "SpineTestSupport.h"
#include "drv/DRV_ShapeOutlines.h"
#include "drv/DRV_TurnCircle.h"

namespace {
namespace drv_turn_circle_test {

using namespace library_builder;
using spine_testing::Spine;
using testing_support::EngineTest;

namespace {

constexpr double kMetres = 1e-6;  // drawing units per library unit
constexpr double kThousandths = 57295.77951308232;

// A fit pass of a kind with the centre of turn on x = x0, into the fail
// flag and the value given.
TurnCircleFitState FitAbout(int32_t kind, double radius, double x0, int32_t* fail, double* value) {
  TurnCircleFitState fit;
  fit.Kind = kind;
  fit.R = radius;
  fit.R2 = radius * radius;
  fit.X0 = x0;
  fit.Fail = fail;
  fit.Value = value;
  return fit;
}

// The outlines a shape walk gives, each a list of its vertices.
struct OutlinesRecorder : ShapeOutlineSink {
  std::vector<std::vector<sPoint>> outlines;
  void OutlineVertex(bool first, const sPoint& point) override {
    if (first || outlines.empty()) outlines.emplace_back();
    outlines.back().push_back(point);
  }
  void Circle(const sPoint&, double) override {}
  void Arc(const sPoint&, double, double, double) override {}
  void NoOutline() override {}
  void Nowhere() override {}
};

class TurnCircleTest : public EngineTest {
 protected:
  // An aircraft body of the given dimensions in a shape group at the front
  // of a rigid truck's unit.
  ObjectMapEntry* AircraftBody(Library& library, const ShapeDims& dims, int32_t kind = -55) {
    RigidTruck truck{};
    BuildTruck(library, &truck);
    ObjectMapEntry* group = Place(AddShapeGroup(library, truck.Unit, -2), 0, truck.Front);
    return AddShapeAt(library, group, kind, 0, 0, dims);
  }
  SpineUnit& BuildTruck(Library& library, RigidTruck* out = nullptr, int32_t kerb = 11000000) {
    RigidTruckDimensions dims;
    dims.KerbRadius = kerb;
    const RigidTruck truck = AddRigidTruck(library, dims);
    if (out) *out = truck;
    EXPECT_EQ(spine_.Build(library, truck.Vehicle, kMetres), 1);
    return spine_.Unit(0);
  }
  Spine spine_;
};

TEST_F(TurnCircleTest, TheSteeredAxleOnTheCircle) {
  Library library;
  SpineUnit& truck = BuildTruck(library);
  struct Case {
    double radius;
    int32_t status;
  };
  for (const Case& c : {Case{13, 1}, Case{5.5, 1}, Case{5.0000001, 1}, Case{5, -50}, Case{4, -50}, Case{0, -50}}) {
    SCOPED_TRACE(c.radius);
    double x0 = -1, y = -1, front = 0, rear = 0;
    EXPECT_EQ(SolveUnitTurnCircle(library, &truck, kMetres, 0, 0, 0, TurnCircleSteeredAxle, c.radius, &front, &rear,
                                  &x0, &y),
              c.status);
    if (c.status != 1) continue;
    const double expected = std::sqrt(c.radius * c.radius - 25);
    EXPECT_NEAR(y, expected, 1e-9 * c.radius);
    EXPECT_DOUBLE_EQ(x0, 5);
    // The couplings' radii: the front at the datum, the rear at the rear axle.
    EXPECT_NEAR(front, std::sqrt(25 + expected * expected), 1e-9 * c.radius);
    EXPECT_NEAR(rear, expected, 1e-9 * c.radius);
  }
}

TEST_F(TurnCircleTest, APointOfAFixedAxleInsideTheCircle) {
  struct Case {
    const char* what;
    int32_t kind;
    double radius, x;
    int32_t fails;
    double value;
  };
  // The centre on x = 5; the point 4 from the axis.
  const Case cases[] = {
      {"abreast of the centre", TurnCircleOuter, 10, 5, 0, 6},
      {"ahead of it", TurnCircleOuter, 10, 2, 0, std::sqrt(91.0) - 4},
      {"exactly on the circle", TurnCircleOuter, 5, 2, 1, 100},
      {"beyond the radius along the unit", TurnCircleOuter, 3, 2, 1, 100},
      {"on the circle, Inner: never fails", TurnCircleInner, 5, 2, 0, 8},
      {"beyond the radius along the unit, Inner", TurnCircleInner, 3, 2, 0, 0},
      {"inside the circle, Inner", TurnCircleInner, 50, 2, 0, std::sqrt(2491.0) + 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int32_t fail = 0;
    double value = c.kind == TurnCircleOuter ? 100 : 0;
    TurnCircleFitState fit = FitAbout(c.kind, c.radius, 5, &fail, &value);
    FitPointToTurnCircle(fit, {c.x, -4, 0});
    EXPECT_EQ(fail, c.fails);
    EXPECT_NEAR(value, c.value, 1e-12);
  }
}

TEST_F(TurnCircleTest, TheKerbFitGivesTheSteeringLimits) {
  Library library;
  const SpineUnit& truck = BuildTruck(library);
  // The outer front tyre's outer edge, 0.15 beyond the wheel's centre 1.1
  // off the axis, on the kerb circle of 11.
  const double y = std::sqrt(std::pow(11 - 0.15, 2) - 25) - 1.1;
  EXPECT_NEAR(y, 8.529252, 1e-6);
  double x0 = 0, solved = 0;
  ASSERT_EQ(SolveUnitTurnCircle(library, const_cast<SpineUnit*>(&truck), kMetres, 0, 0, 0, TurnCircleOuter, 11,
                                nullptr, nullptr, &x0, &solved),
            1);
  EXPECT_NEAR(solved, y, 1e-9 * y);
  EXPECT_NEAR(truck.CalculatedMaxVirtualWheelAngle, std::atan2(5, y) * kThousandths, 1e-9 * 30379);
  EXPECT_NEAR(truck.CalculatedMaxVirtualWheelAngle, 30379.593, 0.001);
  EXPECT_NEAR(truck.CalculatedMaxWheelAngle, std::atan2(5, y - 1.1) * kThousandths, 1e-9 * 33941);
  EXPECT_NEAR(truck.CalculatedMaxWheelAngle, 33941.155, 0.001);
  // The kingpin circle of the fit and the tyre circle of the critical points
  // are one.
  EXPECT_NEAR(truck.CalculatedKerbToKerbRadius, 11.0, 1e-9 * 11);
  EXPECT_EQ(truck.SteeringLimitedByOtherFactors, 0);
  EXPECT_DOUBLE_EQ(truck.TurnRadius, 11);
}

// The steering limits as the worker gives them, in radians: from the kerb
// radius of 11 and from a wheel lock of 40 degrees. The radius is that of
// the steered axle's centre about the turning centre, the cut-in offset the
// fixed rear axle at 5.
TEST_F(TurnCircleTest, SteeringLimitsOfTheKerbRadiusAndOfTheWheelLock) {
  Library library;
  RigidTruck truck{};
  SpineUnit& unit = BuildTruck(library, &truck);
  const double degree = std::numbers::pi / 180;
  struct Case {
    const char* what;
    int32_t type;
    double across;   // turning centre from the centre line
    double wheel;    // largest wheel angle
  };
  // Kerb radius 11: the outer tyre edge (0.15 beyond the wheel's centre,
  // 1.1 off the axis) on the circle, so the centre lies
  // sqrt(10.85^2 - 5^2) - 1.1 = 8.529252 across and the inner wheel turns by
  // atan(5 / 7.429252). Wheel lock 40: the inner wheel at 40 degrees puts
  // the centre 1.1 + 5 / tan 40 = 7.058768 across.
  const Case cases[] = {
      {"kerb radius", -1, 8.529252, std::atan2(5, 7.429252)},
      {"wheel lock", -3, 7.058768, 40 * degree},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    unit.AutoCalcSteering = 1;
    unit.AutoCalcType = c.type;
    unit.UserMaxLockAngle = 40 * degree;
    unit.MaxArticulationAngle = 0;
    double cutin = 0, radius = 0, angle = 0;
    ASSERT_EQ(CalculateUnitSteeringLimits(library, &unit, kMetres, 0, &cutin, &radius, &angle), 1);
    EXPECT_NEAR(angle, std::atan2(5, c.across), 1e-6);
    EXPECT_NEAR(unit.CalculatedMaxVirtualWheelAngle, std::atan2(5, c.across), 1e-6);
    EXPECT_NEAR(unit.CalculatedMaxWheelAngle, c.wheel, 1e-6);
    EXPECT_NEAR(radius, std::sqrt(c.across * c.across + 25), 1e-5);
    EXPECT_NEAR(cutin, 5, 1e-9);
    EXPECT_EQ(unit.SteeringLimitedByOtherFactors, 0);
  }
  // Numbers worked out: 9.886766 about the kerb fit, 8.650214 at full lock.
  unit.AutoCalcType = -1;
  double radius = 0;
  ASSERT_EQ(CalculateUnitSteeringLimits(library, &unit, kMetres, 0, nullptr, &radius, nullptr), 1);
  EXPECT_NEAR(radius, 9.886766, 1e-6);
  unit.AutoCalcType = -3;
  ASSERT_EQ(CalculateUnitSteeringLimits(library, &unit, kMetres, 0, nullptr, &radius, nullptr), 1);
  EXPECT_NEAR(radius, 8.650214, 1e-6);
  // A lock that is not positive cannot give limits.
  unit.UserMaxLockAngle = 0;
  EXPECT_EQ(CalculateUnitSteeringLimits(library, &unit, kMetres, 0, nullptr, &radius, nullptr), -75);
}

// Every axle of the steered group turns about the centre of the kerb fit,
// and the largest of their wheel angles is the lock. A second Ackerman
// axle 1.5 behind the first (3.5 ahead of the cut-in offset at 5) stands
// inside the kerb circle (its outer tyre edge is sqrt(3.5^2 + 9.779252^2)
// = 10.39 from the centre), so the centre stays 8.529252 across: the front
// axle turns by atan(5 / 7.429252), the second by atan(3.5 / 7.429252),
// and the radius is the front axle's, sqrt(8.529252^2 + 5^2) = 9.886766.
TEST_F(TurnCircleTest, TheLargestAngleOfTheSteeredAxlesIsTheLock) {
  Library library;
  RigidTruckDimensions dims;
  dims.KerbRadius = 11000000;
  const RigidTruck truck = AddRigidTruck(library, dims);
  ASSERT_NE(AddAxleAt(library, truck.Front, 1500000, dims.AxleWheels), nullptr);
  ASSERT_EQ(spine_.Build(library, truck.Vehicle, kMetres), 1);
  SpineUnit& unit = spine_.Unit(0);
  unit.AutoCalcSteering = 1;
  unit.AutoCalcType = -1;
  unit.MaxArticulationAngle = 0;
  double cutin = 0, radius = 0, angle = 0;
  ASSERT_EQ(CalculateUnitSteeringLimits(library, &unit, kMetres, 0, &cutin, &radius, &angle), 1);
  EXPECT_NEAR(cutin, 5, 1e-9);
  EXPECT_NEAR(angle, std::atan2(5, 8.529252), 1e-6);
  EXPECT_NEAR(unit.CalculatedMaxWheelAngle, std::atan2(5, 7.429252), 1e-6);
  EXPECT_NEAR(radius, 9.886766, 1e-6);
}

TEST_F(TurnCircleTest, TheWallFitGivesTheWallToWallRadius) {
  Library library;
  RigidTruckDimensions dims;
  dims.BodyFront = -1000000;
  dims.BodyLength = 8000000;
  dims.BodyWidth = 2700000;
  const RigidTruck truck = AddRigidTruck(library, dims);
  Unit* unit = RecordOf<Unit>(truck.Unit);
  unit->AutoCalcType = -2;
  unit->WallTurnRadius = 12000000;
  ASSERT_EQ(spine_.Build(library, truck.Vehicle, kMetres), 1);
  const SpineUnit& built = spine_.Unit(0);
  // The body's outer front corner (1 ahead of the datum, 1.35 out) runs on
  // the wall circle.
  const double y = std::sqrt(144.0 - 36) - 1.35;
  EXPECT_NEAR(built.CalculatedMaxVirtualWheelAngle, std::atan2(5, y) * kThousandths, 1e-9 * 30000);
  EXPECT_NEAR(built.CalculatedWallToWallRadius, 12, 1e-9 * 12);
  EXPECT_LT(built.CalculatedKerbToKerbRadius, 12);
}

TEST_F(TurnCircleTest, SteeringLimitsFromTheVirtualAngleOrTheWheelLock) {
  Library library;
  RigidTruck truck{};
  BuildTruck(library, &truck);
  Unit* unit = RecordOf<Unit>(truck.Unit);
  AxleGroup* front = RecordOf<AxleGroup>(truck.Front);
  const double degree = std::numbers::pi / 180;

  // 35 degrees of virtual lock: the centre 5 / tan 35 from the axis.
  unit->AutoCalcSteering = 0;
  unit->MaxVirtualSteeringAngle = 35000;
  ASSERT_EQ(spine_.Build(library, truck.Vehicle, kMetres), 1);
  const double l = 5 / std::tan(35 * degree);
  EXPECT_NEAR(spine_.Unit(0).CalculatedMaxWheelAngle, std::atan2(5, l - 1.1) * kThousandths, 1e-6);
  // Capped by the articulation angle.
  truck.Unit->Horizontal = 30000;
  ASSERT_EQ(spine_.Build(library, truck.Vehicle, kMetres), 1);
  EXPECT_EQ(spine_.Unit(0).SteeringLimitedByOtherFactors, 1);
  truck.Unit->Horizontal = 0;
  unit->MaxVirtualSteeringAngle = 0;
  EXPECT_EQ(spine_.Build(library, truck.Vehicle, kMetres), -74);
  unit->MaxVirtualSteeringAngle = 95000;
  EXPECT_EQ(spine_.Build(library, truck.Vehicle, kMetres), -60);

  // A wheel lock of 40 degrees: the inner wheel's centre 1.1 inside.
  unit->AutoCalcSteering = 1;
  unit->AutoCalcType = -3;
  front->AngleLimited = 1;
  front->MaxSteeringAngle = 40000;
  ASSERT_EQ(spine_.Build(library, truck.Vehicle, kMetres), 1);
  EXPECT_NEAR(spine_.Unit(0).CalculatedMaxVirtualWheelAngle,
              std::atan2(5, 1.1 + 5 / std::tan(40 * degree)) * kThousandths, 1e-6);
  EXPECT_NEAR(spine_.Unit(0).CalculatedMaxWheelAngle, 40000, 1e-6);
  front->AngleLimited = 0;
  EXPECT_EQ(spine_.Build(library, truck.Vehicle, kMetres), -75);
}

TEST_F(TurnCircleTest, ConvergenceIsRelativeToTheCutinOffset) {
  // Cut-in offsets that move with the angle by fixed offsets from the
  // steered axle at 1,000: 0 at 30 degrees, then alternately 500 and 0.
  auto unit = std::make_unique<SpineUnit>();
  unit->EFSteeredAxleOffset = 1000;
  unit->VariableLinkedSteering = 1;
  const double table[][2] = {{0.0, -1000}, {0.075, -500}, {0.3, -1000}};
  for (const auto& row : table) {
    SpineLinkage& l = unit->Linkages[++unit->TotalLinkages];
    l.Basis = -2;
    l.Scope = -11;
    l.Angle = row[0];
    l.Proportion = row[1];
    l.ProportionBasis = -3;
    l.IncrementType = -1;
  }
  double x0 = 0, y = 0;
  EXPECT_EQ(SolveUnitTurnCircle(nullptr, unit.get(), 1, 0, 0, 0, TurnCircleSteeredAxle, 10000, nullptr, nullptr, &x0,
                                &y),
            -50);
  // A cut-in offset of 0 that repeats exactly has converged.
  unit->TotalLinkages = 1;
  EXPECT_EQ(SolveUnitTurnCircle(nullptr, unit.get(), 1, 0, 0, 0, TurnCircleSteeredAxle, 10000, nullptr, nullptr, &x0,
                                &y),
            1);
  EXPECT_EQ(x0, 0);
  EXPECT_DOUBLE_EQ(y, std::sqrt(10000.0 * 10000 - 1000 * 1000));
}

TEST_F(TurnCircleTest, WheelsByTheirGroupsKind) {
  auto unit = std::make_unique<SpineUnit>();
  SpineAxle axle{};
  axle.Offset.x = 0;
  axle.Track = 2.5;
  axle.TyreWidth = 0.3;
  axle.TotalWheels = 2;
  axle.WheelPlacement = -41;
  struct Case {
    const char* what;
    int32_t kind;
    int32_t flags;
    int32_t bodies;
    int32_t turnBasis;
    double value;  // -1: the fit fails
  };
  const double ackerman = std::sqrt(std::pow(10 - 0.15, 2) - 25) - 1.1;
  const double fixedPoint = std::sqrt(75.0) - 1.25;
  const Case cases[] = {
      {"fixed: the track's end", -23, 0, 0, -1, fixedPoint},
      {"Ackerman: the tyre about the kingpin", -21, 0, 0, -1, ackerman},
      // A drawbar whose wheels turn and a turning undercarriage have no
      // wheel test: their unit cannot be shown to fit.
      {"drawbar, wheels turn", -32, 0, 0, -1, -1},
      {"undercarriage, Ackerman turning", -33, 0, 0, -1, -1},
      {"raised, in a kerb fit of a wall-based unit: left out", -23, 4, 0, -2, 100},
      {"raised, with bodies", -23, 4, 1, -2, std::sqrt(std::pow(10 - 0.15, 2) - 25) - 1.1},
      {"raised, kerb-based", -23, 4, 0, -1, std::sqrt(std::pow(10 - 0.15, 2) - 25) - 1.1},
      {"a kind without a wheel test", -27, 0, 0, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    unit->TurnBasis = c.turnBasis;
    axle.Flags = c.flags;
    axle.Type = c.kind == -23 ? -23 : -21;
    int32_t fail = 0;
    double value = 100;
    TurnCircleFitState fit = FitAbout(TurnCircleOuter, 10, 5, &fail, &value);
    FitAxleToTurnCircle(*unit, axle, c.kind, 0, c.bodies, fit);
    if (c.value < 0) {
      EXPECT_EQ(fail, 1);
      EXPECT_EQ(value, 100);
    } else {
      EXPECT_EQ(fail, 0);
      EXPECT_NEAR(value, c.value, 1e-12);
    }
  }
  // Nor in an inner fit.
  for (int32_t kind : {-32, -33}) {
    SCOPED_TRACE(kind);
    int32_t fail = 0;
    double value = 3;
    TurnCircleFitState fit = FitAbout(TurnCircleInner, 10, 5, &fail, &value);
    FitAxleToTurnCircle(*unit, axle, kind, 0, 0, fit);
    EXPECT_EQ(fail, 1);
    EXPECT_EQ(value, 3);
  }
}

TEST_F(TurnCircleTest, APivotingGroupFarFromTheCircleFailsWithoutANumberThatIsNone) {
  auto unit = std::make_unique<SpineUnit>();
  SpineAxle axle{};
  axle.Offset.x = 20;  // 20 from the pivot, beyond a radius of 10
  axle.Track = 2;
  for (int32_t kind : {TurnCircleOuter, TurnCircleInner}) {
    int32_t fail = 0;
    double value = 3;
    TurnCircleFitState fit = FitAbout(kind, 10, 5, &fail, &value);
    FitAxleToTurnCircle(*unit, axle, -22, 0, 0, fit);
    EXPECT_EQ(fail, kind == TurnCircleOuter ? 1 : 0);
    EXPECT_EQ(value, 3);
  }
  // Just within the radius of the pivot: m = sqrt(100 - 9.99^2), about
  // 0.447, and m - 1 or m + 1 does not reach beyond dx = 5: the value is
  // kept at no less than 0, and nothing fails.
  axle.Offset.x = 9.99;
  for (int32_t kind : {TurnCircleOuter, TurnCircleInner}) {
    SCOPED_TRACE(kind);
    int32_t fail = 0;
    double value = 3;
    TurnCircleFitState fit = FitAbout(kind, 10, 5, &fail, &value);
    FitAxleToTurnCircle(*unit, axle, -22, 0, 0, fit);
    EXPECT_EQ(fail, 0);
    EXPECT_EQ(value, 3);
  }
}

TEST_F(TurnCircleTest, ArcsArcSegmentsAndCircles) {
  auto fitWith = [](int32_t kind, auto test) {
    int32_t fail = 0;
    double value = 100;
    TurnCircleFitState fit = FitAbout(kind, 10, 0, &fail, &value);
    test(fit);
    return fail ? -1.0 : value;
  };
  // A whole circle of radius 1 at the centre's line: its top.
  EXPECT_DOUBLE_EQ(fitWith(TurnCircleOuter, [](auto& f) { FitCircleToTurnCircle(f, {0, 0, 0}, 1); }), 9);
  // An arc that ends where it starts: only its end point.
  EXPECT_DOUBLE_EQ(fitWith(TurnCircleOuter, [](auto& f) { FitArcToTurnCircle(f, {0, 0, 0}, 1, 0, 0); }),
                   std::sqrt(99.0));
  // An arc that holds the critical direction.
  EXPECT_DOUBLE_EQ(fitWith(TurnCircleOuter, [](auto& f) { FitArcToTurnCircle(f, {0, 0, 0}, 1, 0, 3); }), 9);
  // A circle reaching beyond the radius along the unit.
  EXPECT_EQ(fitWith(TurnCircleOuter, [](auto& f) { FitCircleToTurnCircle(f, {9.5, 0, 0}, 1); }), -1);
  // An arc segment of no included angle but a base: its apex is nowhere.
  EXPECT_EQ(fitWith(TurnCircleOuter, [](auto& f) { FitArcSegmentToTurnCircle(f, {0, 0, 0}, 1, 2, 0, 0); }), -1);
  EXPECT_EQ(fitWith(TurnCircleInner, [](auto& f) { FitArcSegmentToTurnCircle(f, {0, 0, 0}, 1, 2, 0, 0); }), 100);
}

TEST_F(TurnCircleTest, BodyShapesByKind) {
  Library library;
  RigidTruck truck{};
  BuildTruck(library, &truck);
  ObjectMapEntry* group = Place(AddShapeGroup(library, truck.Unit, -2), 0, truck.Front);
  SpineUnit& unit = spine_.Unit(0);
  auto fit = [&](double x0) {
    int32_t fail = 0;
    double value = 100;
    TurnCircleFitState state = FitAbout(TurnCircleOuter, 10, x0, &fail, &value);
    EXPECT_EQ(FitShapeGroupToTurnCircle(library, unit, kMetres, group, state), 1);
    return fail ? -1.0 : value;
  };
  // Stretch lines and text bound nothing.
  Place(AddShape(library, group, -52, 50000000), 0, group);
  Place(AddShape(library, group, -54, 50000000), 0, group);
  EXPECT_EQ(fit(0), 100);
  // A rectangle 8 long and 2 wide 4 ahead of the datum: its rear corners
  // reach 4 behind the centre's line; placed by its rear end it lies
  // ahead of the datum.
  ObjectMapEntry* box = Place(AddShape(library, group, -41, 8000000, 2000000), 4000000, group);
  EXPECT_EQ(fit(0), -1);
  box->MyFeatureID = -62;
  EXPECT_DOUBLE_EQ(fit(0), std::sqrt(100.0 - 16) - 1);
  // A jet blast contour has no outline to fit.
  Place(AddShape(library, group, -60, 1000000, 1000000), 0, group);
  EXPECT_EQ(fit(0), -1);
}

TEST_F(TurnCircleTest, AnAircraftBodyWithoutLengthCannotBeShownToFit) {
  Library library;
  RigidTruck truck{};
  BuildTruck(library, &truck);
  ObjectMapEntry* group = Place(AddShapeGroup(library, truck.Unit, -2), 0, truck.Front);
  ObjectMapEntry* aircraft = Place(AddShape(library, group, -55, 30000000, 30000000), -2000000, group);
  for (int32_t kind : {TurnCircleOuter, TurnCircleInner}) {
    SCOPED_TRACE(kind);
    for (int32_t length : {30000000, 0}) {
      RecordOf<Shape>(aircraft)->Dim1 = length;
      int32_t fail = 0;
      double value = kind == TurnCircleOuter ? 1000 : 0;
      TurnCircleFitState fit = FitAbout(kind, 100, 5, &fail, &value);
      FitShapeGroupToTurnCircle(library, spine_.Unit(0), kMetres, group, fit);
      EXPECT_TRUE(std::isfinite(value));
      EXPECT_EQ(fail, kind == TurnCircleOuter && length == 0 ? 1 : 0);
      if (length != 0) {
        EXPECT_NE(value, kind == TurnCircleOuter ? 1000 : 0);
      }
    }
  }
}

// The nose of an aircraft body 6 wide whose nose reaches full width 5 behind
// its tip: t = 6 / 6 = 1, and from Y = 0 the iteration theta = atan2(Y - 5,
// 2), a = t / sin theta, Y' = a - sqrt(a^2 - t^2) settles within 0.01 at
// its third evaluation. The nose arc lies about (a, 0) with radius a and the
// fuselage starts at (Y', +-t).
TEST_F(TurnCircleTest, AnAircraftNoseSettlesFromItsTip) {
  Library library;
  ShapeDims dims;
  dims.Dim[0] = 30000000;   // length
  dims.Dim[1] = 28000000;   // span
  dims.Dim[13] = 6000000;   // fuselage width
  dims.Dim[14] = 5000000;   // nose length to full width
  dims.Dim[15] = 6000000;   // tail cone
  ObjectMapEntry* entry = AircraftBody(library, dims);
  ASSERT_NE(entry, nullptr);
  struct Recorder : ShapeOutlineSink {
    std::vector<sPoint> starts;
    std::vector<sPoint> arcs;  // centre x, radius, start angle
    void OutlineVertex(bool first, const sPoint& point) override {
      if (first) starts.push_back(point);
    }
    void Circle(const sPoint&, double) override {}
    void Arc(const sPoint& centre, double radius, double startAngle, double) override {
      arcs.push_back({centre.x, radius, startAngle});
    }
    void NoOutline() override {}
    void Nowhere() override {}
  } sink;
  WalkShapeOutline(*RecordOf<Shape>(entry), *entry, {0, 0, 0}, kMetres, sink);
  // Worked by hand: Y -1.4770330, -1.3553717, -1.3630420; a -1.0483475;
  // theta -1.2659135.
  const double y = -1.3630419638172198;
  const double a = -1.0483475457803064;
  ASSERT_EQ(sink.arcs.size(), 1u);
  EXPECT_NEAR(sink.arcs[0].x, a, 1e-9);
  EXPECT_NEAR(sink.arcs[0].y, a, 1e-9);
  EXPECT_NEAR(sink.arcs[0].z, -1.265913524164655, 1e-9);
  ASSERT_FALSE(sink.starts.empty());
  EXPECT_NEAR(sink.starts[0].x, y, 1e-9);
  EXPECT_NEAR(sink.starts[0].y, 1, 1e-12);
}

// The wings of an aircraft body (metres): root from 10 along the unit with a
// chord of 6 at the fuselage side (half width 3), tip leading edge at 12
// and 1 in from the half span 14, tip chord 3. Each wing is one outline: root
// leading edge, tip leading edge, tip trailing edge, the root extension 0.1
// of the span out from the fuselage side, the root trailing edge; the lower
// wing mirrors the upper.
TEST_F(TurnCircleTest, AnAircraftsWingsAreMirroredOutlines) {
  Library library;
  ShapeDims dims;
  dims.Dim[0] = 30000000;   // length
  dims.Dim[1] = 28000000;   // span
  dims.Dim[2] = 12000000;   // tip leading edge along the unit
  dims.Dim[3] = 1000000;    // tip in from the half span
  dims.Dim[4] = 3000000;    // tip chord
  dims.Dim[5] = 10000000;   // root leading edge along the unit
  dims.Dim[6] = 6000000;    // root chord
  dims.Dim[13] = 6000000;   // fuselage width
  dims.Dim[14] = 5000000;   // nose length to full width
  dims.Dim[15] = 6000000;   // tail cone
  ObjectMapEntry* entry = AircraftBody(library, dims);
  ASSERT_NE(entry, nullptr);
  OutlinesRecorder sink;
  WalkShapeOutline(*RecordOf<Shape>(entry), *entry, {0, 0, 0}, kMetres, sink);
  // After the fuselage: the upper and the lower wing.
  ASSERT_GE(sink.outlines.size(), 3u);
  const double upper[5][2] = {{10, 3}, {12, 13}, {15, 14}, {16, 5.8}, {16, 3}};
  for (int32_t wing = 0; wing < 2; ++wing) {
    SCOPED_TRACE(wing == 0 ? "upper" : "lower");
    const std::vector<sPoint>& outline = sink.outlines[1 + wing];
    ASSERT_EQ(outline.size(), 5u);
    const double side = wing == 0 ? 1 : -1;
    for (int32_t i = 0; i < 5; ++i) {
      EXPECT_NEAR(outline[i].x, upper[i][0], 1e-9) << i;
      EXPECT_NEAR(outline[i].y, side * upper[i][1], 1e-9) << i;
    }
  }
}

// A tractor body (metres) 12 long and 2.5 wide at (1, 0.5), with a square
// front (no end radius, no fillets: depth 0): the cab is one outline from the
// upper front corner through the front's middle, round the cab's length and
// back; the chassis a second outline behind the cab. A cab length or chassis
// width of 0 takes half the length and 0.3 of the width.
TEST_F(TurnCircleTest, ATractorBodyIsACabAndAChassisBehindIt) {
  struct Case {
    const char* name;
    int32_t cab, chassis;  // as filed
    double cabEnd, halfChassis;
  };
  const Case cases[] = {
      {"given", 3000000, 1000000, 4, 0.5},
      {"defaulted", 0, 0, 7, 0.375},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Library library;
    ShapeDims dims;
    dims.Dim[0] = 12000000;  // length
    dims.Dim[1] = 2500000;   // cab width
    dims.Dim[2] = c.cab;
    dims.Dim[3] = c.chassis;
    ObjectMapEntry* entry = AircraftBody(library, dims, -59);
    ASSERT_NE(entry, nullptr);
    OutlinesRecorder sink;
    WalkShapeOutline(*RecordOf<Shape>(entry), *entry, {1, 0.5, 0}, kMetres, sink);
    const std::vector<std::vector<std::pair<double, double>>> expected = {
        {{1, 1.75}, {1, 0.5}, {1, -0.75}, {c.cabEnd, -0.75}, {c.cabEnd, 1.75}, {1, 1.75}},
        {{c.cabEnd, 0.5 + c.halfChassis},
         {13, 0.5 + c.halfChassis},
         {13, 0.5 - c.halfChassis},
         {c.cabEnd, 0.5 - c.halfChassis}},
    };
    ASSERT_EQ(sink.outlines.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k) {
      SCOPED_TRACE(k == 0 ? "cab" : "chassis");
      ASSERT_EQ(sink.outlines[k].size(), expected[k].size());
      for (size_t i = 0; i < expected[k].size(); ++i) {
        EXPECT_NEAR(sink.outlines[k][i].x, expected[k][i].first, 1e-12) << i;
        EXPECT_NEAR(sink.outlines[k][i].y, expected[k][i].second, 1e-12) << i;
      }
    }
  }
}

// A rectangle 8 m long and 2 m wide at (1, 0.5) with rounded ends. An end
// radius of 2 m over the half-width of 1 m without corner fillets gives an
// end arc of half-angle asin(1 / 2) = 30 degrees, meeting the sides at the
// depth 2 - 2 cos 30 = 2 - sqrt(3) from the end. A square end with corner
// fillets of 0.5 m gives quarter-circle fillets and the depth 0.5.
TEST_F(TurnCircleTest, ARectanglesRoundedEndsMeetItsSidesAtTheirDepth) {
  using Points = std::vector<std::pair<double, double>>;
  // The n + 1 points of an arc of n steps from `from` to `to` degrees.
  auto arc = [](double cx, double cy, double radius, double from, double to, int32_t n) {
    Points points;
    for (int32_t k = 0; k <= n; ++k) {
      const double a = (from + k * (to - from) / n) * std::numbers::pi / 180;
      points.emplace_back(cx + radius * std::cos(a), cy + radius * std::sin(a));
    }
    return points;
  };
  auto join = [](std::initializer_list<Points> parts) {
    Points all;
    for (const Points& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  const double depth = 2 - std::sqrt(3.0);
  struct Case {
    const char* name;
    int32_t frontRadius, frontFillet, rearRadius;  // as filed
    Points outline;
  };
  const Case cases[] = {
      {"square ends", 0, 0, 0, {{1, 1.5}, {1, 0.5}, {1, -0.5}, {9, -0.5}, {9, -0.5}, {9, 0.5}, {9, 1.5}, {1, 1.5}}},
      {"a round front", 2000000, 0, 0,
       join({{{1 + depth, 1.5}},
             arc(3, 0.5, 2, 150, 210, 10),
             {{1 + depth, -0.5}, {9, -0.5}, {9, -0.5}, {9, 0.5}, {9, 1.5}, {1 + depth, 1.5}}})},
      {"a round rear", 0, 0, 2000000,
       join({{{1, 1.5}, {1, 0.5}, {1, -0.5}, {9 - depth, -0.5}, {9 - depth, -0.5}},
             arc(7, 0.5, 2, -30, 30, 10),
             {{9 - depth, 1.5}, {1, 1.5}}})},
      {"a square front with filleted corners", 0, 500000, 0,
       join({arc(1.5, 1, 0.5, 90, 180, 5),
             {{1, 0.5}},
             arc(1.5, 0, 0.5, 180, 270, 5),
             {{9, -0.5}, {9, -0.5}, {9, 0.5}, {9, 1.5}, {1.5, 1.5}}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Library library;
    ShapeDims dims;
    dims.Dim[0] = 8000000;  // length
    dims.Dim[1] = 2000000;  // width
    dims.Dim[2] = c.frontRadius;
    dims.Dim[3] = c.frontFillet;
    dims.Dim[4] = c.rearRadius;
    ObjectMapEntry* entry = AircraftBody(library, dims, -41);
    ASSERT_NE(entry, nullptr);
    OutlinesRecorder sink;
    WalkShapeOutline(*RecordOf<Shape>(entry), *entry, {1, 0.5, 0}, kMetres, sink);
    ASSERT_EQ(sink.outlines.size(), 1u);
    ASSERT_EQ(sink.outlines[0].size(), c.outline.size());
    for (size_t i = 0; i < c.outline.size(); ++i) {
      EXPECT_NEAR(sink.outlines[0][i].x, c.outline[i].first, 1e-12) << i;
      EXPECT_NEAR(sink.outlines[0][i].y, c.outline[i].second, 1e-12) << i;
    }
  }
}

// A tram body 30 long and 2.6 wide at (1, 0.5), its ends 2.0 wide (0.3 in
// from each side) and tapering to the full width over 2: a flat end is a
// line across the end; a front of plan radius 5 bulges by
// 5 - sqrt(5^2 - 1^2) = 5 - sqrt(24), where its sides begin (the arc itself
// is tested as an arc, not as an outline).
TEST_F(TurnCircleTest, ATramBodyHasItsEndsAndTwoTaperedSides) {
  using Outline = std::vector<std::pair<double, double>>;
  const double bulge = 5 - std::sqrt(24.0);
  struct Case {
    const char* name;
    int32_t frontRadius;  // as filed
    std::vector<Outline> outlines;
  };
  const Case cases[] = {
      {"flat ends",
       0,
       {{{1, 1.5}, {1, -0.5}},
        {{31, 1.5}, {31, -0.5}},
        {{1, 1.5}, {3, 1.8}, {29, 1.8}, {31, 1.5}},
        {{1, -0.5}, {3, -0.8}, {29, -0.8}, {31, -0.5}}}},
      {"a round front",
       5000000,
       {{{31, 1.5}, {31, -0.5}},
        {{1 + bulge, 1.5}, {3 + bulge, 1.8}, {29, 1.8}, {31, 1.5}},
        {{1 + bulge, -0.5}, {3 + bulge, -0.8}, {29, -0.8}, {31, -0.5}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Library library;
    ShapeDims dims;
    dims.Dim[0] = 30000000;  // length
    dims.Dim[1] = 2600000;   // width
    dims.Dim[2] = c.frontRadius;
    dims.Dim[4] = 300000;  // front inset
    dims.Dim[5] = 300000;  // rear inset
    dims.Dim[6] = 2000000;  // front taper
    dims.Dim[7] = 2000000;  // rear taper
    ObjectMapEntry* entry = AircraftBody(library, dims, -46);
    ASSERT_NE(entry, nullptr);
    OutlinesRecorder sink;
    WalkShapeOutline(*RecordOf<Shape>(entry), *entry, {1, 0.5, 0}, kMetres, sink);
    ASSERT_EQ(sink.outlines.size(), c.outlines.size());
    for (size_t k = 0; k < c.outlines.size(); ++k) {
      SCOPED_TRACE(k);
      ASSERT_EQ(sink.outlines[k].size(), c.outlines[k].size());
      for (size_t i = 0; i < c.outlines[k].size(); ++i) {
        EXPECT_NEAR(sink.outlines[k][i].x, c.outlines[k][i].first, 1e-12) << i;
        EXPECT_NEAR(sink.outlines[k][i].y, c.outlines[k][i].second, 1e-12) << i;
      }
    }
  }
}

// A line shape is one outline through the points of its vertex lists, each
// offset from the shape's place by its coordinates times the scale: at
// (1, 0.5, 0.2), points (0, 0, 0), (2, 1, 0) and (4, -1, 0.5) m.
TEST_F(TurnCircleTest, ALineIsOneOutlineThroughItsScaledPoints) {
  Library library;
  RigidTruck truck{};
  BuildTruck(library, &truck);
  ObjectMapEntry* group = Place(AddShapeGroup(library, truck.Unit, -2), 0, truck.Front);
  ObjectMapEntry* entry =
      AddLineShape(library, group, 0, 0, {{0, 0, 0}, {2000000, 1000000, 0}, {4000000, -1000000, 500000}});
  ASSERT_NE(entry, nullptr);
  struct Recorder : ShapeOutlineSink {
    std::vector<std::pair<bool, sPoint>> vertices;
    void OutlineVertex(bool first, const sPoint& point) override { vertices.emplace_back(first, point); }
    void Circle(const sPoint&, double) override {}
    void Arc(const sPoint&, double, double, double) override {}
    void NoOutline() override {}
    void Nowhere() override {}
  } sink;
  WalkShapeOutline(*RecordOf<Shape>(entry), *entry, {1, 0.5, 0.2}, kMetres, sink);
  const sPoint expected[] = {{1, 0.5, 0.2}, {3, 1.5, 0.2}, {5, -0.5, 0.7}};
  ASSERT_EQ(sink.vertices.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(sink.vertices[i].first, i == 0) << i;
    EXPECT_NEAR(sink.vertices[i].second.x, expected[i].x, 1e-12) << i;
    EXPECT_NEAR(sink.vertices[i].second.y, expected[i].y, 1e-12) << i;
    EXPECT_NEAR(sink.vertices[i].second.z, expected[i].z, 1e-12) << i;
  }
}

TEST_F(TurnCircleTest, TheCouplingsOfNeighboursTieTheFit) {
  Library library;
  SpineUnit& truck = BuildTruck(library);
  double x0 = 0, y = 0;
  // The rear coupling (at the rear axle) held on a circle of 7.
  double front = 0, rear = 7;
  ASSERT_EQ(SolveUnitTurnCircle(library, &truck, kMetres, 0, 0, 0, TurnCircleOuter, 11, &front, &rear, &x0, &y), 1);
  EXPECT_DOUBLE_EQ(y, 7);
  EXPECT_DOUBLE_EQ(rear, 7);
  // A radius shorter than the coupling's distance along the unit cannot be
  // met: the Outer fit fails, an Inner fit passes it over.
  front = 4;
  rear = 0;
  EXPECT_EQ(SolveUnitTurnCircle(library, &truck, kMetres, 0, 0, 0, TurnCircleOuter, 11, &front, &rear, &x0, &y), -50);
  front = 4;
  EXPECT_EQ(SolveUnitTurnCircle(library, &truck, kMetres, 0, 0, 0, TurnCircleInner, 11, &front, &rear, &x0, &y), 1);
  EXPECT_TRUE(std::isfinite(y));
}

TEST_F(TurnCircleTest, TheSteeringAngleOfAVehicle) {
  Library library;
  SpineUnit& truck = BuildTruck(library);
  double angle = 7;
  ASSERT_EQ(SolveVehicleSteeringForTurnCircle(library, spine_.get(), 0, TurnCircleSteeredAxle, 0, 13, &angle), 1);
  EXPECT_DOUBLE_EQ(angle, std::atan2(5, 12));
  ASSERT_EQ(SolveVehicleSteeringForTurnCircle(library, spine_.get(), 0, TurnCircleOuter, 0, 11, &angle), 1);
  EXPECT_NEAR(angle, truck.CalculatedMaxVirtualWheelAngle / kThousandths, 1e-12);
  angle = 7;
  EXPECT_EQ(SolveVehicleSteeringForTurnCircle(library, spine_.get(), 0, TurnCircleOuter, 0, 3, &angle), -50);
  EXPECT_EQ(angle, 7);

  // Units are solved as a chain through their couplings.
  const auto artic = AddTractorSemiTrailer(library);
  Spine articulated;
  ASSERT_EQ(articulated.Build(library, artic.Vehicle, kMetres), 1);
  EXPECT_EQ(SolveVehicleSteeringForTurnCircle(library, articulated.get(), 0, TurnCircleOuter, 1, 12.5, &angle), 1);
  EXPECT_GT(angle, 0);
  EXPECT_LT(angle, std::numbers::pi / 2);
  // A tram has no steered unit.
  const auto tram = AddTram(library);
  Spine guided;
  ASSERT_EQ(guided.Build(library, tram.Vehicle, kMetres), 1);
  EXPECT_EQ(SolveVehicleSteeringForTurnCircle(library, guided.get(), 0, TurnCircleOuter, 0, 20, &angle), -1);
}

// A vehicle's steering for a wall-to-wall radius looks at its body outline
// groups only: a jet blast contour, which has no outline to fit and fails
// every fit of its group, sits in a jet exhaust group and is passed over.
// The truck then fits by its wheels and its couplings: at a radius of 11
// about the centre's line x0 = 5 the front wheel's circle (centre (0, 1.1),
// radius 0.15) leaves y = sqrt(10.85^2 - 5^2) - 1.1, inside the front
// coupling's sqrt(11^2 - 5^2) and the rear axle's 11 - 1.25.
TEST_F(TurnCircleTest, AVehiclesSteeringLooksAtItsBodyOutlinesOnly) {
  Library library;
  RigidTruck truck{};
  BuildTruck(library, &truck);
  ObjectMapEntry* exhaust = Place(AddShapeGroup(library, truck.Unit, -6), 0, truck.Front);
  Place(AddShape(library, exhaust, -60, 1000000, 1000000), 0, exhaust);
  double angle = 7;
  ASSERT_EQ(SolveVehicleSteeringForTurnCircle(library, spine_.get(), 0, TurnCircleOuter, 1, 11, &angle), 1);
  EXPECT_NEAR(angle, std::atan2(5, std::sqrt(10.85 * 10.85 - 25) - 1.1), 1e-12);
}

// On a wall-to-wall circle of 15 m the whole vehicle must fit: a semi-trailer whose
// long tail would swing out past the tractor's front makes the tractor steer
// tighter; one that stays inside leaves the tractor's own steering.
TEST_F(TurnCircleTest, ATrailerTailSwingingOutTightensTheVehiclesSteering) {
  Library library;
  ObjectMapEntry* alone = AddVehicle(library, nullptr, -3);
  AddTractor(library, alone);
  Spine tractor;
  ASSERT_EQ(tractor.Build(library, alone, kMetres), 1);
  double own = 0;
  ASSERT_EQ(SolveVehicleSteeringForTurnCircle(library, tractor.get(), 0, TurnCircleOuter, 1, 15, &own), 1);
  struct Case {
    const char* name;
    int32_t bodyLength;  // from 1 m ahead of the kingpin
    bool tighter;
  };
  for (const Case& c : {Case{"a tail within", 10000000, false}, Case{"a long tail", 17000000, true}}) {
    SCOPED_TRACE(c.name);
    SemiTrailerDimensions trailer;
    trailer.RearGroup = 6000000;
    trailer.BodyLength = c.bodyLength;
    Spine articulated;
    ASSERT_EQ(articulated.Build(library, AddTractorSemiTrailer(library, {}, trailer).Vehicle, kMetres), 1);
    double angle = 0;
    ASSERT_EQ(SolveVehicleSteeringForTurnCircle(library, articulated.get(), 0, TurnCircleOuter, 1, 15, &angle), 1);
    if (c.tighter) {
      EXPECT_GT(angle, own + 0.01);
    } else {
      EXPECT_NEAR(angle, own, 1e-12);
    }
  }
}

}  // namespace

// A steered group that pivots (a bogie, a drawbar or a turntable) turns as a
// whole: its wheels keep the virtual angle and the radius is that of the
// pivot, here 0.5 behind the steered axle and 4.5 ahead of the cut-in point
// at 5.
TEST_F(TurnCircleTest, PivotingGroupsTakeTheirLimitsAboutThePivot) {
  Library library;
  RigidTruck truck{};
  SpineUnit& unit = BuildTruck(library, &truck);
  ASSERT_EQ(unit.EFSteeredAxleOffset, 0);
  ASSERT_EQ(unit.FrontAxles[1].Offset.x, 0);
  ASSERT_EQ(unit.FrontAxles[1].Track, 2.5);
  struct Case {
    const char* what;
    int32_t autoCalc;
    int32_t type;      // of the turn data
    double angle;      // the virtual angle, or the wheel lock
    int32_t status;
    double virtualAngle;
    double wheel;
    double radius;
  };
  const double lockReach = 4.5 / std::tan(0.6);
  const Case cases[] = {
      {"virtual angle", 0, 0, 0.5, 1, 0.5, 0.5, 4.5 / std::sin(0.5)},
      {"negative virtual angle: the pivot's distance", 0, 0, -0.5, 1, -0.5, -0.5, 4.5},
      {"wheel lock", 1, -3, 0.6, 1, std::atan2(5, lockReach), 0.6, std::hypot(4.5, lockReach)},
      {"no wheel lock", 1, -3, 0, -75, 0, 0, 0},
  };
  for (int32_t type : {-22, -25, -26}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + " " + std::to_string(type));
      unit.AxleTypeFront = type;
      unit.FrontAxlePivotOffset = 0.5;
      unit.MaxArticulationAngle = 0;
      unit.AutoCalcSteering = c.autoCalc;
      unit.AutoCalcType = c.type;
      unit.MaxVirtualSteeringAngle = c.angle;
      unit.UserMaxLockAngle = c.angle;
      double cutin = 0, radius = 0, angle = 0;
      ASSERT_EQ(CalculateUnitSteeringLimits(library, &unit, kMetres, 0, &cutin, &radius, &angle), c.status);
      if (c.status != 1) continue;
      EXPECT_NEAR(angle, c.virtualAngle, 1e-12);
      EXPECT_NEAR(unit.CalculatedMaxWheelAngle, c.wheel, 1e-12);
      EXPECT_NEAR(radius, c.radius, 1e-9);
      EXPECT_NEAR(cutin, 5, 1e-12);
    }
    // From the kerb radius the pivot gives no wheel angle, and the radius is
    // the smallest of the axles' sqrt(L^2 - (pivot - x)^2) less half the
    // track, L the turning centre's distance across.
    unit.AutoCalcSteering = 1;
    unit.AutoCalcType = -1;
    double radius = 0, angle = 0;
    ASSERT_EQ(CalculateUnitSteeringLimits(library, &unit, kMetres, 0, nullptr, &radius, &angle), 1);
    const double across = 5 / std::tan(angle);
    EXPECT_NEAR(radius, std::sqrt(across * across - 0.25) - 1.25, 1e-9);
    EXPECT_EQ(unit.CalculatedMaxWheelAngle, -1e38);
  }
  // The wheel-lock rule knows no other steered group than wheels that turn
  // and groups that pivot.
  unit.AxleTypeFront = -23;
  unit.AutoCalcType = -3;
  unit.UserMaxLockAngle = 0.6;
  EXPECT_EQ(CalculateUnitSteeringLimits(library, &unit, kMetres, 0, nullptr, nullptr, nullptr), -1);
}

}  // namespace drv_turn_circle_test
}  // namespace
