// Step kinematics against closed forms: a rigid unit on an exact arc, the
// steady state of articulated vehicles on a circle (r^2 = R^2 - L^2 + c^2
// unit by unit), the convergence of the trailer's path with the step; and
// the kernel of one step: the steering the model allows, the settled mark,
// the rate limit, the bearing stop, the target tests.
#include <gtest/gtest.h>
#include <math.h>

#include <bit>
#include <cmath>
#include <iterator>
#include <limits>
#include <utility>
#include <vector>

#include "PathTestSupport.h"
#include "drv/DRV_CriticalPoints.h"
#include "dwg/DWG_Circles.h"
#include "lib_geom.h"

namespace {
namespace drv_step_kinematics_test {

using namespace library_builder;
using namespace path_testing;

namespace {

uint64_t Bits(double value) { return std::bit_cast<uint64_t>(value); }

// Where a step's trial arcs start: at the origin heading back, far out, and
// heading nearly half a turn either way.
struct TrialPlace {
  sPoint axle;
  double heading;
};
constexpr TrialPlace kTrialPlaces[] = {
    {{0, 0, 0}, kPi}, {{1.5e5, -2.5e5, 3}, 0.3}, {{-40, 12, 0}, -2.9}, {{7, 7, 0}, 3.1}};

sPoint Along(const UnitLocation& unit, double offset) {
  sPoint out;
  VectorEnd(&unit.Point, offset, unit.Angle, &out);
  return out;
}

class StepKinematicsTest : public PathTest {
 protected:
  // The model of the closed forms: no steering-rate limit, long sections.
  void Prepare(PathHeader* path, int32_t step) {
    PathModel* model = FirstModel(path);
    for (PathModelSteering& s : model->Steering) s.SelectedMode = 0;
    model->MaxPathSectionLength = 2000000000;
    model->StorageInterval = step;
    ASSERT_EQ(CalculateModelValues(path, model), 1);
  }
  // Drives a steered section of `steps` steps at the steering, from the
  // steering set at the start; the status.
  int32_t DriveSteered(PathHeader* path, double steering, double length) {
    EXPECT_EQ(PathCommand(path, '=', 0, steering, 0, 0, 0, nullptr), 1);
    PathSection* section = CreatePathSection(path, nullptr, nullptr);
    section->Command = kCommandSteered;
    section->DriveMode = 0;
    section->RequestedSteeringAngle = steering;
    section->RequestedLengthInDU = length;
    return RecalculatePath(path, section, 0, 0, 0, 0);
  }
  TractorSemiTrailer AddTractorAndTrailer() { return AddPlainTractorAndTrailer(library_); }

  // A rigid truck (cut-in point 5 behind its datum, heading pi) steered
  // tangentially, its path line point on its steered axle `axle` behind the
  // datum, and a target-point section driven in direction `d` from its first
  // point; null without the tangential mode.
  struct OnAxle {
    PathHeader* Path = nullptr;
    PathModel* Model = nullptr;
    PathPoint* Start = nullptr;
    PathSection* Section = nullptr;
  };
  OnAxle TangentialTruck(int32_t d, double axle) {
    OnAxle t;
    t.Path = NewPath(library_, AddRigidTruck(library_).Vehicle);
    t.Model = FirstModel(t.Path);
    for (PathModelSteering& s : t.Model->Steering) s.SelectedMode = 3;
    EXPECT_EQ(CalculateModelValues(t.Path, t.Model), 1);
    CalculatedModelMode* mode = t.Model->Modes[d];
    EXPECT_TRUE(mode && mode->CalculationMode == 3);
    if (!mode || mode->CalculationMode != 3) return {};
    SpineUnitOf(t.Path, 0)->EFSteeredAxleOffset = axle;
    mode->PathLocationPointLength = axle;
    mode->PathLocationPointXYAngle = 0;
    t.Start = FirstPoint(t.Path);
    EXPECT_EQ(UnitLocationsOf(t.Start)[0].Angle, kPi);
    EXPECT_EQ(UnitLocationsOf(t.Start)[0].EFCutInPtOffset, 5);
    t.Start->Location[d] = {-axle, 0, 0};
    t.Section = CreatePathSection(t.Path, nullptr, nullptr);
    t.Section->Command = kCommandTargetPoint;
    t.Section->Direction = d;
    return t;
  }
};

// ---------------------------------------------------------------------------
// Closed forms

class ExactArcTest : public StepKinematicsTest, public ::testing::WithParamInterface<int32_t> {};

TEST_P(ExactArcTest, RigidUnitKeepsOneCentre) {
  PathHeader* path = NewPath(library_, AddRigidTruck(library_).Vehicle);
  Prepare(path, GetParam());
  const double step = GetParam() * kMetres;
  ASSERT_EQ(DriveSteered(path, 0.3, 1000 * step), 1);
  ASSERT_EQ(Count(path->Points), 1001);
  // The centre from three cut-in points far apart.
  std::vector<const PathPoint*> points;
  for (PathPoint* p = FirstPoint(path); p; p = NextPoint(p)) points.push_back(p);
  const sPoint k0 = Along(UnitLocationsOf(points[0])[0], 5);
  const sPoint k1 = Along(UnitLocationsOf(points[37])[0], 5);
  const sPoint k2 = Along(UnitLocationsOf(points[71])[0], 5);
  sPoint centre;
  Circle3PRadius(&k0, &k1, &k2, &centre);
  for (const PathPoint* p : points) {
    const UnitLocation& unit = UnitLocationsOf(p)[0];
    EXPECT_NEAR(Distance(Along(unit, 0), centre), 16.919317, 1e-9 * 16.919317 + 1e-6);
    EXPECT_NEAR(Distance(Along(unit, 0), centre), 5 / std::sin(0.3), 1e-9 * 16.92);
    EXPECT_NEAR(Distance(Along(unit, 5), centre), 5 / std::tan(0.3), 1e-9 * 16.17);
    EXPECT_EQ(p->PhysicalSteeringAngle, 0.3);
  }
  // Turning left: the centre lies to the left of the start (+y).
  EXPECT_GT(centre.y, 0);
  EXPECT_NEAR(LastPoint(path)->DistanceFromStartofPathInDU, 1000 * step, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Steps, ExactArcTest, ::testing::Values(250000, 1000000));

class SteadyStateTest : public StepKinematicsTest, public ::testing::WithParamInterface<int32_t> {
 protected:
  // Drives four circles of the steered axle at steering asin(4.2 / 14); the
  // centre of that circle.
  sPoint FourCircles(PathHeader* path) {
    Prepare(path, GetParam());
    const double steering = std::asin(4.2 / 14);
    EXPECT_EQ(DriveSteered(path, steering, 4 * kTwoPi * 14), 1);
    const PathPoint* last = LastPoint(path);
    const PathPoint* a = PreviousPoint(PreviousPoint(PreviousPoint(last)));
    const PathPoint* b = PreviousPoint(PreviousPoint(PreviousPoint(a)));
    const sPoint s0 = Along(UnitLocationsOf(last)[0], 0);
    const sPoint s1 = Along(UnitLocationsOf(a)[0], 0);
    const sPoint s2 = Along(UnitLocationsOf(b)[0], 0);
    sPoint centre;
    Circle3PRadius(&s0, &s1, &s2, &centre);
    EXPECT_NEAR(Distance(s0, centre), 14, 1e-9);
    return centre;
  }
};

TEST_P(SteadyStateTest, TractorAndSemiTrailer) {
  PathHeader* path = NewPath(library_, AddTractorAndTrailer().Vehicle);
  const sPoint centre = FourCircles(path);
  const UnitLocation* u = UnitLocationsOf(LastPoint(path));
  EXPECT_NEAR(Distance(Along(u[0], 4.2), centre), 13.355149, 1e-6);
  EXPECT_NEAR(Distance(u[1].Point, centre), 13.368620, 1e-6);  // the hitch
  EXPECT_NEAR(Distance(Along(u[1], 9.0), centre), 9.885343, 1e-6);

  // The turn radii of the vehicle at that point: the inner wheel is the
  // trailer's, half a track inside its axle.
  double outer = 0, inner = 0;
  ASSERT_EQ(GetVehicleTurnRadii(path, LastPoint(path), nullptr, nullptr, 0, 14, &outer, &inner, nullptr, nullptr),
            1);
  EXPECT_NEAR(inner, Distance(Along(u[1], 9.0), centre) - 1.25, 1e-6);
}

TEST_P(SteadyStateTest, TractorAndTwoSemiTrailers) {
  TractorDimensions tractor;
  tractor.Wheelbase = 4200000;
  tractor.CouplingOffset = 3600000;
  const ObjectMapEntry* vehicle = AddVehicle(library_, nullptr, -6, u"Double");
  AddTractor(library_, const_cast<ObjectMapEntry*>(vehicle), tractor);
  SemiTrailerDimensions lead;
  lead.RearGroup = 7500000;
  lead.Axles = 1;
  lead.FifthWheel = 8300000;
  AddSemiTrailer(library_, const_cast<ObjectMapEntry*>(vehicle), lead);
  SemiTrailerDimensions last;
  last.RearGroup = 8000000;
  last.Axles = 1;
  AddSemiTrailer(library_, const_cast<ObjectMapEntry*>(vehicle), last);
  PathHeader* path = NewPath(library_, vehicle);
  ASSERT_EQ(UnitCountOf(path), 3);
  const sPoint centre = FourCircles(path);
  const UnitLocation* u = UnitLocationsOf(LastPoint(path));
  EXPECT_NEAR(Distance(Along(u[1], 7.5), centre), 11.066616, 1e-6);
  EXPECT_NEAR(Distance(Along(u[2], 8.0), centre), 7.688303, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Steps, SteadyStateTest, ::testing::Values(250000, 1000000));

TEST_F(StepKinematicsTest, TrailerPathConvergesWithTheStep) {
  // From straight into the circle: the trailer axle after 22 m.
  auto trailerAxle = [&](int32_t step) {
    PathHeader* path = NewPath(library_, AddTractorAndTrailer().Vehicle);
    Prepare(path, step);
    EXPECT_EQ(DriveSteered(path, std::asin(4.2 / 14), 22), 1);
    const sPoint axle = Along(UnitLocationsOf(LastPoint(path))[1], 9.0);
    Drop(path);
    return axle;
  };
  const sPoint reference = trailerAxle(10000);
  double previous = 0;
  for (int32_t step : {1000000, 500000, 250000}) {
    SCOPED_TRACE(step);
    const double difference = Distance(trailerAxle(step), reference);
    if (previous != 0) {
      EXPECT_GE(previous / difference, 3);
    }
    previous = difference;
  }
  EXPECT_LT(previous, 1e-3);
}

// ---------------------------------------------------------------------------
// The kernel

TEST_F(StepKinematicsTest, RestrictedSteering) {
  PathHeader* path = NewPath(library_, AddTractorAndTrailer().Vehicle);
  PathModel* model = FirstModel(path);
  CalculatedModelMode* mode = model->Modes[kForwards];
  struct Case {
    double Lock;
    int32_t Percent;
    double Value;
    double Allowed;
  };
  const Case cases[] = {
      {0.6, 0, 3.5, -0.6},      // 3.5 normalises to about -2.78
      {0.6, 0, 0.25, 0.25},
      {0.6, 1, 1.0, 0.6},
      {0.6, 1, -2.0, -0.9},     // at most 1.5 times the lock
      {1.2, 1, -2.0, -kHalfPi},  // and never beyond a right angle
      {1.2, 1, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Value);
    mode->MaxLockAngle = c.Lock;
    mode->MaximumLockFactor = 1;
    EXPECT_DOUBLE_EQ(RestrictRequestedSteeringAngle(path, model, nullptr, 0, kForwards, 0, c.Percent, c.Value),
                     c.Allowed);
  }
  // Led by the trailer in reverse: steered through the articulation.
  const double articulation = UnitsMaxArticulationAngle(path, model, 1, 0);
  EXPECT_DOUBLE_EQ(RestrictRequestedSteeringAngle(path, model, nullptr, 1, kReverse, 0, 1, 1.0),
                   std::min(articulation, kHalfPi));
}

TEST_F(StepKinematicsTest, ArticulationLimits) {
  PathHeader* path = NewPath(library_, AddTractorAndTrailer().Vehicle);
  PathModel* model = FirstModel(path);
  SpineUnitOf(path, 1)->MaxArticulationAngle = 80 * kDegreesToRadians;
  struct Case {
    int32_t Mode;
    int32_t Angle;
    int32_t Percent;
    double Limit;
  };
  const Case cases[] = {
      {0, 30000, 5000, 80 * kDegreesToRadians},
      {kLimitArticAngle, 30500, 5000, 30 * kDegreesToRadians},  // whole degrees: not 30.5
      {kLimitArticPercent, 30000, -5000, 40 * kDegreesToRadians},
      {kLimitArticAngle | kLimitArticPercent, 30000, 5000, 30 * kDegreesToRadians},
      {kLimitArticAngle, 200000, 5000, 80 * kDegreesToRadians},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Mode);
    model->LimitArticMode = c.Mode;
    model->LimitArticAngle = c.Angle;
    model->LimitArticPercent = c.Percent;
    EXPECT_NEAR(UnitsMaxArticulationAngle(path, model, 1, 0), c.Limit, 1e-12);
    EXPECT_NEAR(UnitsMaxArticulationAngle(path, model, 1, 1), 80 * kDegreesToRadians, 1e-12);
  }
  // No limit on a unit without a maximum, or for a unit that is none.
  SpineUnitOf(path, 1)->MaxArticulationAngle = 0;
  EXPECT_EQ(UnitsMaxArticulationAngle(path, model, 1, 0), kPi);
  EXPECT_EQ(UnitsMaxArticulationAngle(path, model, 5, 0), kPi);
}

TEST_F(StepKinematicsTest, SettledStepsAndTheMeanSteeringOfARateLimitedStep) {
  PathHeader* path = NewPath(library_, AddRigidTruck(library_).Vehicle);
  PathModel* model = FirstModel(path);
  PathSection* section = CreatePathSection(path, nullptr, nullptr);
  section->Command = kCommandSteered;
  section->RequestedSteeringAngle = 0;
  // The steering equals the request: settled, unless a heading stop is asked.
  ASSERT_EQ(TakePathStep(path, section, 0, 0.25, 1), 1);
  EXPECT_TRUE(LastPoint(path)->StatusFlags & kPointSteeringSettled);
  section->StatusFlags = kSectionHeadingStop;
  section->RequestedBearing = 2;
  ASSERT_EQ(TakePathStep(path, section, 0, 0.25, 1), 1);
  EXPECT_FALSE(LastPoint(path)->StatusFlags & kPointSteeringSettled);
  section->StatusFlags = 0;

  // A rate-limited step turns the wheels by length x rate / step at most
  // and drives the mean of the old and new steering.
  const CalculatedModelMode& mode = *model->Modes[kForwards];
  ASSERT_EQ(mode.CalculationMode, 1);
  section->RequestedSteeringAngle = 0.5;
  const PathPoint* before = LastPoint(path);
  const double heading = UnitLocationsOf(before)[0].Angle;
  ASSERT_EQ(TakePathStep(path, section, 0, 0.1, 1), 1);
  const PathPoint* after = LastPoint(path);
  const double turned = 0.1 * mode.MaxStepAngularRate / model->StorageIntervalInDU;
  ASSERT_LT(turned, 0.5);
  EXPECT_NEAR(after->PhysicalSteeringAngle, turned, 1e-15);
  EXPECT_FALSE(after->StatusFlags & kPointSteeringSettled);
  EXPECT_NEAR(modAngle(UnitLocationsOf(after)[0].Angle - heading), 0.1 * std::sin(turned / 2) / 5, 1e-12);
}

// Under a steering-rate limit the wheels may only be set at once where the
// user asked for it: at the start of the path, at a change of model, at a
// change of direction.
TEST_F(StepKinematicsTest, WhenTheSteeringMayBeSetAtOnce) {
  enum Where { kStart, kSecondSection, kLaterInTheSection, kFirstSectionLater };
  struct Case {
    const char* name;
    Where where;
    bool rateLimit;
    bool newModel;
    bool reverse;
    int32_t oneOff, nonDirectional, directional, forwardFlags, reverseFlags;
    int32_t allowed;
  };
  const Case cases[] = {
      {"no rate limit", kLaterInTheSection, false, false, false, 0, 0, 0, 0, 0, 1},
      {"at the start, not asked", kStart, true, false, false, 0, 0, 0, 0, 0, 0},
      {"at the start, asked for every section", kStart, true, false, false, 0, 1, 0, 0, 0, 1},
      {"at the start, asked once", kStart, true, false, false, 1, 0, 0, 0, 0, 1},
      {"later in the first section, asked", kFirstSectionLater, true, false, false, 1, 1, 1, 1, 1, 0},
      {"a next section on the same model", kSecondSection, true, false, false, 1, 1, 0, 0, 0, 0},
      {"a next section on a new model, asked once", kSecondSection, true, true, false, 1, 0, 0, 0, 0, 1},
      {"a next section on a new model, not asked", kSecondSection, true, true, false, 0, 1, 0, 0, 0, 0},
      {"reversing after forwards, asked for reverse", kSecondSection, true, false, true, 0, 0, 1, 0, 1, 1},
      {"reversing after forwards, asked for forwards", kSecondSection, true, false, true, 0, 0, 1, 1, 0, 0},
      {"reversing after forwards, the direction not asked", kSecondSection, true, false, true, 0, 0, 0, 1, 1, 0},
      {"a later step of the next section", kLaterInTheSection, true, true, true, 1, 1, 1, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PathHeader* path = NewPath(library_, AddRigidTruck(library_).Vehicle);
    PathModel* model = FirstModel(path);
    for (PathModelSteering& s : model->Steering) s.SelectedMode = c.rateLimit ? 1 : 0;
    ASSERT_EQ(CalculateModelValues(path, model), 1);
    PathSection* first = CreatePathSection(path, nullptr, nullptr);
    first->Command = kCommandSteered;
    PathSection* section = first;
    if (c.where != kStart) {
      ASSERT_EQ(TakePathStep(path, first, 0, 0.25, 1), 1);
      ASSERT_EQ(TakePathStep(path, first, 0, 0.25, 1), 1);
    }
    if (c.where == kSecondSection || c.where == kLaterInTheSection) {
      section = CreatePathSection(path, nullptr, nullptr);
      section->Command = kCommandSteered;
      section->StartPoint = LastPoint(path);
      section->Direction = c.reverse ? kReverse : kForwards;
      if (c.newModel) {
        PathModel* added = CreatePathModel(path, model);
        ASSERT_NE(added, nullptr);
        added->FirstSection = section;
        section->Model = added;
        ASSERT_EQ(CalculateModelValues(path, added), 1);
      }
      if (c.where == kLaterInTheSection) {
        ASSERT_EQ(TakePathStep(path, section, 0, 0.25, 1), 1);
        ASSERT_EQ(TakePathStep(path, section, 0, 0.25, 1), 1);
      }
    }
    PathModel* m = section->Model;
    m->OneOffOverrideFlags = c.oneOff;
    m->NonDirectionalOverrideFlags = c.nonDirectional;
    m->DirectionalOverrideFlags = c.directional;
    m->ForwardOverrideFlags = c.forwardFlags;
    m->ReverseOverrideFlags = c.reverseFlags;
    EXPECT_EQ(IsInstantSteeringAllowed(path, section), c.allowed);
    Drop(path);
  }
}

TEST_F(StepKinematicsTest, SeveralUnitsInReverseDriveTheNewSteering) {
  PathHeader* path = NewPath(library_, AddTractorAndTrailer().Vehicle);
  PathSection* section = CreatePathSection(path, nullptr, nullptr);
  section->Command = kCommandSteered;
  section->Direction = kReverse;
  section->RequestedSteeringAngle = 0.5;
  const CalculatedModelMode& mode = *FirstModel(path)->Modes[kReverse];
  ASSERT_EQ(mode.CalculationMode, 1);
  const double heading = UnitLocationsOf(LastPoint(path))[0].Angle;
  ASSERT_EQ(TakePathStep(path, section, 0, 0.1, 1), 1);
  const PathPoint* after = LastPoint(path);
  const double turned = 0.1 * mode.MaxStepAngularRate / FirstModel(path)->StorageIntervalInDU;
  EXPECT_NEAR(after->PhysicalSteeringAngle, turned, 1e-15);
  EXPECT_NEAR(std::fabs(modAngle(UnitLocationsOf(after)[0].Angle - heading)), 0.1 * std::sin(turned) / 4.2, 1e-12);
}

TEST_F(StepKinematicsTest, RateCheckToleratesRounding) {
  PathHeader* path = NewPath(library_, AddRigidTruck(library_).Vehicle);
  PathModel* model = FirstModel(path);
  PathSection* section = CreatePathSection(path, nullptr, nullptr);
  section->Command = kCommandSteered;
  GetFreePathPoint(path, nullptr);  // the last point is not the section's second: no jump allowed
  ASSERT_EQ(TakePathStep(path, section, 0, 0.25, 1), 1);
  PathPoint* point = LastPoint(path);
  PathPoint* before = PreviousPoint(point);
  const double allowed =
      point->StepLengthInDU * model->Modes[kForwards]->MaxStepAngularRate / model->StorageIntervalInDU;
  struct Case {
    double Beyond;
    int32_t Status;
  };
  for (const Case& c : {Case{0.5e-11, 1}, Case{2e-11, -1}}) {
    SCOPED_TRACE(c.Beyond);
    point->StatusFlags = 0;
    point->VirtualSteeringAngle = before->PhysicalSteeringAngle + allowed + c.Beyond;
    EXPECT_EQ(FinishPathStep(section, 0, 0, 0, 1, 1, 0, before, point), c.Status);
    EXPECT_EQ((point->StatusFlags & kPointTurnedTooFast) != 0, c.Status == -1);
  }
}

TEST_F(StepKinematicsTest, SteeredWheelsStopOnTheBearing) {
  PathHeader* path = NewPath(library_, AddRigidTruck(library_).Vehicle);
  Prepare(path, 250000);
  PathCommand(path, '=', 0, 0.3, 0, 0, 0, nullptr);
  PathSection* section = CreatePathSection(path, nullptr, nullptr);
  section->Command = kCommandSteered;
  section->RequestedSteeringAngle = 0.3;
  section->StatusFlags = kSectionHeadingStop;
  // The wheels point at 0.3 and turn by about 0.015 a step.
  section->RequestedBearing = 0.31;
  ASSERT_EQ(TakePathStep(path, section, 0, 0.25, 1), 1);
  PathPoint* point = LastPoint(path);
  EXPECT_TRUE(section->StatusFlags & kSectionBearingReached);
  EXPECT_NEAR(GetSteeredWheelsBearing(path, section, point), 0.31, 1e-12);
  // The steered axle ran straight along the bearing.
  const sPoint start = Along(UnitLocationsOf(FirstPoint(path))[0], 0);
  const sPoint end = Along(UnitLocationsOf(point)[0], 0);
  EXPECT_NEAR(std::atan2(end.y - start.y, end.x - start.x), 0.31, 1e-12);
}

TEST_F(StepKinematicsTest, TargetPointTests) {
  PathHeader* path = NewPath(library_, AddRigidTruck(library_).Vehicle);
  PathSection* section = CreatePathSection(path, nullptr, nullptr);
  section->Command = kCommandSteered;
  ASSERT_EQ(TakePathStep(path, section, 0, 0.25, 1), 1);
  PathPoint* point = LastPoint(path);
  const sPoint here = point->Location[0];
  struct Case {
    const char* Name;
    double Ahead;
    int32_t Result;
    int32_t Reached;
    double Fraction;
  };
  const Case cases[] = {
      {"exactly two steps ahead", 0.5, 0, 0, -1},
      {"within the error", 0.00005, 1, 1, -1},
      {"passed, a fifth of the step back", -0.05, 1, 0, 0.8},
      {"a step ahead", 0.25, 0, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    section->RequestedPoint = {here.x + c.Ahead, here.y, 0};
    int32_t reached = -1;
    double fraction = -1;
    EXPECT_EQ(IsTargetPointReached(nullptr, point, section, &reached, &fraction, 0), c.Result);
    EXPECT_EQ(reached, c.Reached);
    EXPECT_NEAR(fraction, c.Fraction, 1e-12);
  }
  // A step that did not move passes nothing.
  section->RequestedPoint = {here.x - 0.05, here.y, 0};
  PreviousPoint(point)->Location[0] = here;
  int32_t reached = -1;
  EXPECT_EQ(IsTargetPointReached(nullptr, point, section, &reached, nullptr, 0), 0);
  EXPECT_EQ(IsTargetPointPassed(nullptr, point, section, nullptr), 0);
}

TEST_F(StepKinematicsTest, TargetStraightAheadNeedsNoSteering) {
  PathHeader* path = NewPath(library_, AddRigidTruck(library_).Vehicle);
  PathSection* section = CreatePathSection(path, nullptr, nullptr);
  section->Command = kCommandTargetPoint;
  section->RequestedPoint = {20, 0, 0};
  section->RequestedSteeringAngle = 0.2;
  EXPECT_EQ(SteerToTargetPoint(path, section, 1, FirstPoint(path), nullptr), 1);
  EXPECT_EQ(section->RequestedSteeringAngle, 0);
  // The search leaves the section as it found it otherwise.
  EXPECT_EQ(section->Command, kCommandTargetPoint);
  EXPECT_EQ(Count(path->Points), 1);
}

// A tangential turn with the path line point on the steered axle: the axle
// runs on the circle of radius d / sin(theta) that touches its start heading,
// and the wheels keep to that circle's tangent. The truck's cut-in point lies
// 5 behind its steered axle: for 0.3 the circle's radius is 5 / sin 0.3,
// about the centre abreast of the start on the left.
TEST_F(StepKinematicsTest, ATangentialStepKeepsTheSteeredAxleOnItsCircle) {
  PathHeader* path = NewPath(library_, AddRigidTruck(library_).Vehicle);
  PathModel* model = FirstModel(path);
  for (PathModelSteering& s : model->Steering) s.SelectedMode = 3;
  ASSERT_EQ(CalculateModelValues(path, model), 1);
  const CalculatedModelMode& mode = *model->Modes[kForwards];
  ASSERT_EQ(mode.CalculationMode, 3);
  ASSERT_EQ(mode.PathLocationPointLength, SpineUnitOf(path, 0)->EFSteeredAxleOffset);
  PathSection* section = CreatePathSection(path, nullptr, nullptr);
  section->Command = kCommandSteered;
  section->RequestedSteeringAngle = 0.3;
  const UnitLocation start = UnitLocationsOf(FirstPoint(path))[0];
  ASSERT_EQ(start.Angle, kPi);  // facing +x from the origin
  const double r = 5 / std::sin(0.3);
  double driven = 0;
  for (int32_t i = 0; i < 8; ++i) {
    ASSERT_EQ(TakePathStep(path, section, 0, 0.5, 1), 1);
    driven += 0.5;
    const PathPoint* p = LastPoint(path);
    const UnitLocation& u = UnitLocationsOf(p)[0];
    const sPoint axle = Along(u, 0);
    const double turn = driven / r;
    EXPECT_NEAR(axle.x, r * std::sin(turn), 1e-9);
    EXPECT_NEAR(axle.y, r - r * std::cos(turn), 1e-9);
    // The wheels along the circle's tangent there.
    EXPECT_NEAR(modAngle(u.Angle + kPi + p->PhysicalSteeringAngle), turn, 1e-12);
    EXPECT_EQ(p->VirtualSteeringAngle, p->PhysicalSteeringAngle);
  }
}

// Tangential steering towards a target with the path line point on the
// steered axle: asin(d / r), r the radius of the circle through the target
// touching the travel direction at the axle. Here the steered axle stands
// 8 behind the unit's point and its cut-in point 5, so d = -3; the target 20
// ahead of the axle and 10 to the left gives r = (20^2 + 10^2) / (2 * 10) = 25.
TEST_F(StepKinematicsTest, TangentialSteeringTowardsATargetFromTheSteeredAxle) {
  const OnAxle truck = TangentialTruck(kForwards, 8);
  ASSERT_NE(truck.Section, nullptr);
  PathHeader* path = truck.Path;
  PathPoint* start = truck.Start;
  PathSection* section = truck.Section;
  section->RequestedPoint = {12, 10, 0};
  EXPECT_EQ(SteerToTargetPoint(path, section, 0, start, nullptr), 1);
  EXPECT_NEAR(section->RequestedSteeringAngle, std::asin(-3.0 / 25), 1e-12);
  // The same target on the right: the steering changes sign.
  section->RequestedPoint = {12, -10, 0};
  EXPECT_EQ(SteerToTargetPoint(path, section, 0, start, nullptr), 1);
  EXPECT_NEAR(section->RequestedSteeringAngle, -std::asin(-3.0 / 25), 1e-12);
}

// Reversing with the path line point on the steered axle, 2 behind the
// datum, 3 ahead of the cut-in point: a target 2 back and 2 aside of the
// axle lies on a circle of radius (2^2 + 2^2) / (2 x 2) = 2 that touches the
// travel at the axle, tighter than the 3 no steering can turn inside. Only a
// forwards search may accept the miss: in reverse the search fails, says
// nothing of a miss and leaves the steering as it was.
TEST_F(StepKinematicsTest, AReverseTangentialTurnTooTightForTheLockFails) {
  const OnAxle truck = TangentialTruck(kReverse, 2);
  ASSERT_NE(truck.Section, nullptr);
  PathHeader* path = truck.Path;
  PathPoint* start = truck.Start;
  PathSection* section = truck.Section;
  for (const double side : {1.0, -1.0}) {
    SCOPED_TRACE(side);
    section->RequestedPoint = {-4, 2 * side, 0};
    section->RequestedSteeringAngle = 0.123;
    int32_t notExact = -1;
    EXPECT_EQ(SteerToTargetPoint(path, section, 0, start, &notExact), -1);
    EXPECT_EQ(notExact, 0);
    EXPECT_EQ(section->RequestedSteeringAngle, 0.123);
  }
}

// Forwards the same: the axle 8 ahead of the datum, 3 ahead of the cut-in
// point; a target 2 on and 2 aside of the axle lies on a circle of radius 2,
// tighter than the 3. No steering reaches it: without the not-exact output
// the search fails and keeps the steering; with it, the search takes the full
// lock towards the target's side and says it misses.
TEST_F(StepKinematicsTest, AForwardsTangentialTurnTooTightForTheLockTakesTheLock) {
  const OnAxle truck = TangentialTruck(kForwards, 8);
  ASSERT_NE(truck.Section, nullptr);
  PathHeader* path = truck.Path;
  PathPoint* start = truck.Start;
  PathSection* section = truck.Section;
  const double lock = RestrictRequestedSteeringAngle(path, truck.Model, section, 0, kForwards, 0, 1, 1.0);
  for (const double side : {1.0, -1.0}) {
    SCOPED_TRACE(side);
    section->RequestedPoint = {-6, 2 * side, 0};
    section->RequestedSteeringAngle = 0.123;
    EXPECT_EQ(SteerToTargetPoint(path, section, 0, start, nullptr), -1);
    EXPECT_EQ(section->RequestedSteeringAngle, 0.123);
    int32_t notExact = -1;
    EXPECT_EQ(SteerToTargetPoint(path, section, 0, start, &notExact), 1);
    EXPECT_EQ(notExact, 1);
    EXPECT_DOUBLE_EQ(section->RequestedSteeringAngle, side * lock);
  }
}

// A tangential turn with the path line point between the steered axle and
// the cut-in point, 2 behind the axle: for 0.3 the point keeps to a circle of
// radius^2 = 3^2 + (5 / tan 0.3)^2 through its start and its place after a
// first straight step, centred on the left. Each step drives the arc of the
// steering the step before found and then searches the steering that brings
// the point onto the circle one step further on; so the truck moves on at
// every step.
TEST_F(StepKinematicsTest, ATangentialTurnOfAPathLinePointOffTheAxleKeepsToItsCircle) {
  PathHeader* path = NewPath(library_, AddRigidTruck(library_).Vehicle);
  PathModel* model = FirstModel(path);
  for (PathModelSteering& s : model->Steering) s.SelectedMode = 3;
  ASSERT_EQ(CalculateModelValues(path, model), 1);
  CalculatedModelMode& mode = *model->Modes[kForwards];
  ASSERT_EQ(mode.CalculationMode, 3);
  ASSERT_EQ(SpineUnitOf(path, 0)->EFSteeredAxleOffset, 0);
  mode.PathLocationPointLength = 2;
  PathPoint* start = FirstPoint(path);
  ASSERT_EQ(UnitLocationsOf(start)[0].Angle, kPi);
  ASSERT_EQ(UnitLocationsOf(start)[0].EFCutInPtOffset, 5);
  start->Location[kForwards] = {-2, 0, 0};
  PathSection* section = CreatePathSection(path, nullptr, nullptr);
  section->Command = kCommandSteered;
  section->RequestedSteeringAngle = 0.3;
  const double radiusSquared = 9 + std::pow(5 / std::tan(0.3), 2);
  struct Step {
    double x, y;      // the truck's point after the step
    double steering;  // found for the next step
  };
  // Worked out step by step from the arc of a steered axle and the halving
  // of the steering.
  const Step steps[] = {
      {0.5, 0, 0.046757676707773},
      {0.999397093819776, 0.024537472188990, 0.086188474907361},
  };
  for (const Step& step : steps) {
    ASSERT_EQ(TakePathStep(path, section, 0, 0.5, 1), 1);
    const PathPoint* p = LastPoint(path);
    const UnitLocation& u = UnitLocationsOf(p)[0];
    EXPECT_NEAR(u.Point.x, step.x, 1e-9);
    EXPECT_NEAR(u.Point.y, step.y, 1e-9);
    EXPECT_NEAR(p->PhysicalSteeringAngle, step.steering, 1e-9);
    EXPECT_NEAR(section->StepWork.TangentRadiusSquared, radiusSquared, 1e-9);
  }
  EXPECT_NEAR(section->StepWork.TangentCentre.x, -1.75, 1e-9);
  EXPECT_NEAR(section->StepWork.TangentCentre.y, std::sqrt(radiusSquared - 0.0625), 1e-9);
  // The second step's path line point lies on the circle.
  EXPECT_NEAR(Distance2DSQRD(&LastPoint(path)->Location[kForwards], &section->StepWork.TangentCentre), radiusSquared,
              1e-6);
}

// Tangential steering towards a target with the path line point 7 behind
// the truck's point, 2 behind its cut-in point: one straight step of the
// storage interval (1) moves the point from (-7, 0) to (-6, 0); the circle
// through both and a target chosen on the circle about (-6.5, 10) has
// radius^2 = 100.25. The cut-in point then runs at sqrt(100.25 - 2^2) from
// the centre and the steering is atan(5 / sqrt(96.25)).
TEST_F(StepKinematicsTest, TangentialSteeringTowardsATargetFromAPointBehindTheCutIn) {
  PathHeader* path = NewPath(library_, AddRigidTruck(library_).Vehicle);
  PathModel* model = FirstModel(path);
  for (PathModelSteering& s : model->Steering) s.SelectedMode = 3;
  ASSERT_EQ(CalculateModelValues(path, model), 1);
  CalculatedModelMode& mode = *model->Modes[kForwards];
  ASSERT_EQ(mode.CalculationMode, 3);
  mode.PathLocationPointLength = 7;
  model->StorageIntervalInDU = 1;
  PathPoint* start = FirstPoint(path);
  ASSERT_EQ(UnitLocationsOf(start)[0].EFCutInPtOffset, 5);
  start->Location[kForwards] = {-7, 0, 0};
  PathSection* section = CreatePathSection(path, nullptr, nullptr);
  section->Command = kCommandTargetPoint;
  const double expected = std::atan(5 / std::sqrt(96.25));
  ASSERT_LT(expected, mode.MaxLockAngle);
  for (const double side : {1.0, -1.0}) {
    SCOPED_TRACE(side);
    section->RequestedPoint = {0.5, side * (10 - std::sqrt(51.25)), 0};
    EXPECT_EQ(SteerToTargetPoint(path, section, 0, start, nullptr), 1);
    EXPECT_NEAR(section->RequestedSteeringAngle, side * expected, 1e-12);
  }
}

TEST_F(StepKinematicsTest, GeometryOfTurnsAndTrailingUnits) {
  const UnitLocation unit{{0, 0, 0}, kPi, 0, 0, 0, 5, {}, 0, 0};
  sPoint centre{7, 7, 7};
  // Straight ahead or behind the unit: no centre.
  for (const sPoint q : {sPoint{-3, 0, 0}, sPoint{4, 0, 0}}) {
    EXPECT_EQ(CalcCenterOfTurn(5, &unit, &q, &centre), 1);
    EXPECT_EQ(centre.x, 7);
  }
  // The unit's point turned by 0.2 about (5, 10): the centre lies on the
  // normal to the axis at the offset, x = 5.
  const sPoint q{5 - 5 * std::cos(0.2) + 10 * std::sin(0.2), 10 - 5 * std::sin(0.2) - 10 * std::cos(0.2), 0};
  ASSERT_EQ(CalcCenterOfTurn(-5, &unit, &q, &centre), 0);
  EXPECT_NEAR(centre.x, 5, 1e-9);
  EXPECT_NEAR(centre.y, 10, 1e-9);

  // A coupling of no length: the next unit starts on the coupling point.
  SpineUnit spine{};
  spine.RearCouplingOffset = 3;
  UnitLocation next{};
  PlaceTrailingUnit(&spine, 1, 0.3, nullptr, &unit, &next);
  EXPECT_NEAR(next.Point.x, -3, 1e-12);
  EXPECT_NEAR(next.Point.y, 0, 1e-12);

  // A coupling 2 long swings with the turn: the steered axle on the datum,
  // the cut-in 5 behind it, steering atan 0.5: the centre of turn lies
  // 5 / 0.5 = 10 aside, and the coupling, 2 short of the cut-in, turns off
  // the heading by atan(2 / 10).
  spine.RearCouplingLength = 2;
  PlaceTrailingUnit(&spine, 1, std::atan(0.5), nullptr, &unit, &next);
  EXPECT_NEAR(next.Point.x, -3 - 2 / std::sqrt(1.04), 1e-12);
  EXPECT_NEAR(next.Point.y, -0.4 / std::sqrt(1.04), 1e-12);
}

// The linked steering of a lone point: the centre of turn lies abreast of
// the cut-in point, d / tan q to the right of the heading with d the
// cut-in's distance from the steered axle; a linked axle turns to stand
// square to that centre. The unit's point at the origin, its steered axle
// on it, the cut-in 5 on and the linked axle 10 on along the heading; at
// q = 45 degrees the centre lies 5 aside from the cut-in, so the linked
// axle, 5 beyond the cut-in, turns by 45 degrees, whatever the heading.
TEST_F(StepKinematicsTest, ALinkedAxleOfALonePointTurnsSquareToTheCentreOfTurn) {
  PathHeader* path = NewPath(library_, AddRigidTruck(library_).Vehicle);
  SpineUnit* unit = SpineUnitOf(path, 0);
  unit->TotalLinkages = 1;
  unit->EFSteeredAxleOffset = 0;
  unit->EFAxleOffset = 10;
  PathPoint* point = FirstPoint(path);
  point->PhysicalSteeringAngle = kPi / 4;
  for (const double heading : {0.0, 0.5, -2.5}) {
    SCOPED_TRACE(heading);
    UnitLocation& here = UnitLocationsOf(point)[0];
    here.Point = {0, 0, 0};
    here.Angle = heading;
    here.EFCutInPtOffset = 5;
    int32_t limited = -1, noCentre = -1;
    double angle = 0;
    sPoint centre{};
    EXPECT_EQ(CalcSecondaryOrLinkedVirtualSteeringAngle(path, point, 0, 1, &limited, &angle, &noCentre, &centre), 1);
    EXPECT_NEAR(angle, kPi / 4, 1e-12);
    EXPECT_EQ(noCentre, 0);
    EXPECT_EQ(limited, 0);
    // (5, -5) turned by the heading.
    EXPECT_NEAR(centre.x, 5 * std::cos(heading) + 5 * std::sin(heading), 1e-12);
    EXPECT_NEAR(centre.y, 5 * std::sin(heading) - 5 * std::cos(heading), 1e-12);
  }
  // No steering: no centre, no angle.
  point->PhysicalSteeringAngle = 0;
  int32_t noCentre = -1;
  double angle = 1;
  EXPECT_EQ(CalcSecondaryOrLinkedVirtualSteeringAngle(path, point, 0, 1, nullptr, &angle, &noCentre, nullptr), 1);
  EXPECT_EQ(angle, 0);
  EXPECT_EQ(noCentre, 1);
}

TEST_F(StepKinematicsTest, IntermediatePointTurnsTheShortWayRound) {
  PathHeader* path = NewPath(library_, AddTractorAndTrailer().Vehicle);
  PathPoint* first = FirstPoint(path);
  PathPoint* second = GetFreePathPoint(path, nullptr);
  for (int32_t i = 0; i <= 2; ++i) {
    UnitLocationsOf(first)[i].Angle = 3.1;
    UnitLocationsOf(second)[i].Angle = -3.1;
  }
  UnitLocationsOf(second)[0].Point = {1, 0, 0};
  const PathPoint* middle = CalculateIntermediatePPt(path, first, second, 0.5);
  ASSERT_EQ(middle, path->ScratchPoint);
  EXPECT_NEAR(std::fabs(UnitLocationsOf(middle)[0].Angle), kPi, 1e-12);
  EXPECT_NEAR(UnitLocationsOf(middle)[0].Point.x, 0.5, 1e-12);
  EXPECT_EQ(CalculateIntermediatePPt(path, first, second, 0), first);
  EXPECT_EQ(CalculateIntermediatePPt(path, first, second, 1), second);
}

TEST_F(StepKinematicsTest, ArticulationIsCheckedOnStepsOfTheSteeredUnit) {
  PathHeader* path = NewPath(library_, AddTractorAndTrailer().Vehicle);
  PathModel* model = FirstModel(path);
  SpineUnitOf(path, 1)->MaxArticulationAngle = kHalfPi;
  model->LimitArticMode = kLimitArticAngle;
  model->LimitArticAngle = 30000;
  Prepare(path, 250000);
  const double lock = RestrictRequestedSteeringAngle(path, model, nullptr, 0, kForwards, 0, 1, 1.0);
  EXPECT_EQ(DriveSteered(path, lock, 50), -1);
  const PathPoint* last = LastPoint(path);
  EXPECT_TRUE(last->StatusFlags & kPointOverArticulated);
  const UnitLocation* u = UnitLocationsOf(last);
  EXPECT_GT(std::fabs(modAngle(u[0].Angle - u[1].Angle)), 30 * kDegreesToRadians);
  EXPECT_LT(last->DistanceFromStartofPathInDU, 50);
}

TEST_F(StepKinematicsTest, ArcWithTheCutInOnTheSteeredAxleIsRefused) {
  PathHeader* path = NewPath(library_, AddRigidTruck(library_).Vehicle);
  SpineUnit* unit = SpineUnitOf(path, 0);
  UnitLocation from{{0, 0, 0}, kPi, 0, 0, 0, 0, {}, 0, 0};
  UnitLocation to = from;
  const sPoint axle{0, 0, 0};
  EXPECT_EQ(ArcStep(nullptr, nullptr, unit, &from, &axle, 0.25, 0.3, 0, &to, nullptr), -1);
  // Through a step: the point stays where the vehicle stood, flagged.
  unit->EFSteeredAxleOffset = unit->EFAxleOffset;
  PathSection* section = CreatePathSection(path, nullptr, nullptr);
  section->Command = kCommandSteered;
  section->RequestedSteeringAngle = 0.3;
  FirstPoint(path)->PhysicalSteeringAngle = 0.3;
  EXPECT_EQ(TakePathStep(path, section, 0, 0.25, 1), -1);
  const PathPoint* point = LastPoint(path);
  EXPECT_TRUE(point->StatusFlags & kPointInternalError);
  EXPECT_TRUE(std::isfinite(UnitLocationsOf(point)[0].Point.x));
  EXPECT_EQ(UnitLocationsOf(point)[0].Point.x, UnitLocationsOf(FirstPoint(path))[0].Point.x);
}

}  // namespace

// The kinematics take an angle's cosine and sine from one sincos, and reuse
// turns worked out by sincos where std::cos and std::sin were asked for:
// that holds only while glibc's sincos gives the bits of both, which it is
// built to (one table of angles: signed zeros, tiny, every quadrant, the
// ends of modAngle's range, far from the origin and huge, where the
// argument reduction differs). The angles pass through a volatile so that
// no compiler folds the calls.
TEST(TurnBits, SincosGivesTheBitsOfCosAndSin) {
  const double angles[] = {0.0,      -0.0,    1e-300,     -4.9e-324, 1e-9,   0.25,     0.7853981633974483,
                           1.0,      -1.5,    kHalfPi,    2.5,       -2.9,   kPi,      -kPi,
                           3.1,      4.0,     kTwoPi,     -7.5,      12.6,   100.25,   -1234.5678,
                           1.5e5,    -2.5e5,  3.0e7,      1e9 + 0.5, 1e15,   -1e22,    1.7e308,
                           std::nextafter(kPi, 0.0),      std::nextafter(kHalfPi, 4.0)};
  for (const double angle : angles) {
    volatile double hidden = angle;
    const double a = hidden;
    double sine = 2, cosine = 2;
    ::sincos(a, &sine, &cosine);
    EXPECT_EQ(Bits(cosine), Bits(std::cos(a))) << a;
    EXPECT_EQ(Bits(sine), Bits(std::sin(a))) << a;
  }
}

// A point's path line points are the polar offsets of their units' places
// (OffsetPolarToPoint2D) bit for bit, whichever headings' turns the step
// worked out before: along a driven tractor and semi-trailer, on points
// taken in any order, and with a path line point off the unit's axis.
TEST_F(StepKinematicsTest, PathLinePointsAreTheUnitsPolarOffsets) {
  PathHeader* path = NewPath(library_, AddTractorAndTrailer().Vehicle);
  Prepare(path, 250000);
  ASSERT_EQ(DriveSteered(path, 0.3, 40), 1);
  PathModel* model = FirstModel(path);
  std::vector<PathPoint*> points;
  for (PathPoint* p = FirstPoint(path); p; p = NextPoint(p)) points.push_back(p);
  ASSERT_GT(points.size(), 100u);
  int32_t compared = 0;
  auto check = [&](PathPoint* point) {
    for (const int32_t d : {kForwards, kReverse}) {
      const CalculatedModelMode* mode = model->Modes[d];
      ASSERT_NE(mode, nullptr);
      const UnitLocation& unit = UnitLocationsOf(point)[model->UnitOffset[d].PathUnitNumber];
      const sPolarPoint offset{mode->PathLocationPointLength, mode->PathLocationPointXYAngle, 0, 0};
      sPoint expected;
      OffsetPolarToPoint2D(&unit.Point, unit.Angle, &offset, &expected);
      EXPECT_EQ(Bits(point->Location[d].x), Bits(expected.x));
      EXPECT_EQ(Bits(point->Location[d].y), Bits(expected.y));
      EXPECT_EQ(Bits(point->Location[d].z), Bits(expected.z));
      ++compared;
    }
  };
  // As the drive left them.
  for (PathPoint* point : points) check(point);
  // Again, from the last point back and in strides, with the points' units
  // heading elsewhere in between.
  for (const double tilt : {0.0, 0.3}) {
    model->Modes[kForwards]->PathLocationPointXYAngle = tilt;
    for (const size_t stride : {1u, 7u}) {
      for (size_t start = 0; start < stride; ++start) {
        for (size_t i = start; i < points.size(); i += stride) {
          PathPoint* point = points[points.size() - 1 - i];
          ASSERT_EQ(CalculatePathPointLocations(point), 1);
          check(point);
        }
      }
    }
  }
  EXPECT_GT(compared, 2 * static_cast<int32_t>(points.size()));
  Drop(path);
}

// A steering search tries many steerings from one place through ArcTrial,
// which works out the parts that do not depend on the steering once: every
// try must give ArcStep's location, axle and answer bit for bit (straight on
// within the straight limit, on the bearing reached, with the cut-in ahead
// of or behind the steered axle, forwards and in reverse, far from the
// origin), with the cosine and sine of the heading it ends on.
TEST_F(StepKinematicsTest, ArcTrialsStepAsArcStepDoes) {
  PathHeader* path = NewPath(library_, AddRigidTruck(library_).Vehicle);
  const SpineUnit* unit = SpineUnitOf(path, 0);
  PathSection* section = CreatePathSection(path, nullptr, nullptr);
  section->RequestedBearing = 0.7;
  const double steerings[] = {0, 1e-12, -1e-12, 1e-9, -3e-7, 1e-3, 0.1, -0.3, 0.6};
  int32_t compared = 0;
  for (const bool bearingReached : {false, true}) {
    if (bearingReached)
      section->StatusFlags |= kSectionBearingReached;
    else
      section->StatusFlags &= ~kSectionBearingReached;
    for (const TrialPlace& place : kTrialPlaces) {
      for (const double length : {0.25, -0.25, 2.0}) {
        for (const double offset : {-4.2, 3.1, 0.0}) {
          UnitLocation from{place.axle, place.heading, 0, 0, 0, 0, {}, 0, 0};
          StepWork byStep{}, byTrial{};
          ArcTrials trials;
          StartArcTrials(section, &byTrial, unit, &from, &place.axle, length, offset, &trials);
          for (const double steering : steerings) {
            SCOPED_TRACE(testing::Message() << "bearing reached " << bearingReached << ", heading " << place.heading
                                            << ", length " << length << ", offset " << offset << ", steering "
                                            << steering);
            UnitLocation stepped = from, tried = from;
            sPoint steppedAxle{-1, -1, -1}, triedAxle{-1, -1, -1};
            double cosine = 2, sine = 2;
            const int32_t expected =
                ArcStep(section, &byStep, unit, &from, &place.axle, length, steering, offset, &stepped, &steppedAxle);
            ASSERT_EQ(ArcTrial(trials, steering, &tried, &triedAxle, &cosine, &sine), expected);
            EXPECT_EQ(byTrial.ArcCount, byStep.ArcCount);
            for (const auto& [a, b] : {std::pair{stepped.Point.x, tried.Point.x}, {stepped.Point.y, tried.Point.y},
                                       {stepped.Point.z, tried.Point.z}, {stepped.Angle, tried.Angle},
                                       {steppedAxle.x, triedAxle.x}, {steppedAxle.y, triedAxle.y},
                                       {steppedAxle.z, triedAxle.z}})
              EXPECT_EQ(Bits(a), Bits(b));
            if (expected == 1) {
              EXPECT_EQ(Bits(cosine), Bits(std::cos(tried.Angle)));
              EXPECT_EQ(Bits(sine), Bits(std::sin(tried.Angle)));
            }
            ++compared;
          }
        }
      }
    }
  }
  EXPECT_EQ(compared, 2 * 4 * 3 * 3 * 9);
  Drop(path);
}

// Tries stepped side by side give each lane ArcTrial's bits: the location,
// the axle and the heading's cosine and sine, for one to three lanes of
// steerings (tiny, moderate, a hard lock, of either sign), both cut-in
// sides, forwards and in reverse, far from the origin too; the arc count
// grows by the lanes. Where a lane would not take the arc (a steering within
// the straight limit, no cut-in offset, the bearing reached) nothing is done.
TEST_F(StepKinematicsTest, TriesSideBySideStepAsArcTrialDoes) {
  PathHeader* path = NewPath(library_, AddRigidTruck(library_).Vehicle);
  const SpineUnit* unit = SpineUnitOf(path, 0);
  PathSection* section = CreatePathSection(path, nullptr, nullptr);
  const double lanes[][kArcTrialLanes] = {
      {1e-9, 0, 0}, {-3e-7, 2e-7, 0}, {1e-3, 0.1, -0.3}, {0.6, -0.6, 1e-10}, {0.05, 0.05 + 1e-7, 0.05 - 1e-7}};
  const int32_t counts[] = {1, 2, 3, 3, 3};
  int32_t compared = 0;
  for (const TrialPlace& place : kTrialPlaces) {
    for (const double length : {0.25, -0.25}) {
      for (const double offset : {-4.2, 3.1}) {
        UnitLocation from{place.axle, place.heading, 0, 0, 0, 0, {}, 0, 0};
        StepWork work{};
        ArcTrials trials;
        StartArcTrials(section, &work, unit, &from, &place.axle, length, offset, &trials);
        for (size_t i = 0; i < std::size(lanes); ++i) {
          SCOPED_TRACE(testing::Message() << "heading " << place.heading << ", length " << length << ", offset "
                                          << offset << ", lanes " << i);
          UnitLocation side[kArcTrialLanes] = {from, from, from};
          sPoint sideAxle[kArcTrialLanes];
          double cosine[kArcTrialLanes], sine[kArcTrialLanes];
          const int32_t before = work.ArcCount;
          ASSERT_TRUE(ArcTrialLanes(trials, counts[i], lanes[i], side, sideAxle, cosine, sine));
          EXPECT_EQ(work.ArcCount, before + counts[i]);
          for (int32_t k = 0; k < counts[i]; ++k) {
            UnitLocation alone = from;
            sPoint axle{};
            double c = 0, s = 0;
            ASSERT_EQ(ArcTrial(trials, lanes[i][k], &alone, &axle, &c, &s), 1);
            for (const auto& [a, b] :
                 {std::pair{alone.Point.x, side[k].Point.x}, {alone.Point.y, side[k].Point.y},
                  {alone.Point.z, side[k].Point.z}, {alone.Angle, side[k].Angle}, {axle.x, sideAxle[k].x},
                  {axle.y, sideAxle[k].y}, {axle.z, sideAxle[k].z}, {c, cosine[k]}, {s, sine[k]}})
              EXPECT_EQ(Bits(a), Bits(b));
            ++compared;
          }
        }
      }
    }
  }
  EXPECT_EQ(compared, 4 * 2 * 2 * 12);
  UnitLocation from{{1, 2, 0}, 0.5, 0, 0, 0, 0, {}, 0, 0};
  UnitLocation side[kArcTrialLanes];
  sPoint sideAxle[kArcTrialLanes];
  double cosine[kArcTrialLanes], sine[kArcTrialLanes];
  ArcTrials trials;
  StartArcTrials(section, nullptr, unit, &from, &from.Point, 0.25, 3.1, &trials);
  const double straight[] = {0.1, 1e-12};
  EXPECT_FALSE(ArcTrialLanes(trials, 2, straight, side, sideAxle, cosine, sine));
  StartArcTrials(section, nullptr, unit, &from, &from.Point, 0.25, 0.0, &trials);
  EXPECT_FALSE(ArcTrialLanes(trials, 1, straight, side, sideAxle, cosine, sine));
  section->StatusFlags |= kSectionBearingReached;
  StartArcTrials(section, nullptr, unit, &from, &from.Point, 0.25, 3.1, &trials);
  EXPECT_FALSE(ArcTrialLanes(trials, 1, straight, side, sideAxle, cosine, sine));
  Drop(path);
}

// A caller that stepped a location knows its heading's cosine and sine: the
// trailing unit placed with them, and trials started from them, are those
// worked out from the heading, bit for bit (headings in every quadrant, a
// unit with and without a coupling length, a steering and none, forwards
// and in reverse, far from the origin too).
TEST_F(StepKinematicsTest, AKnownTurnPlacesAndStartsAsTheHeadingDoes) {
  PathHeader* path = NewPath(library_, AddTractorSemiTrailer(library_).Vehicle);
  PathSection* section = CreatePathSection(path, nullptr, nullptr);
  SpineUnit coupled{};
  coupled.RearCouplingOffset = -1.2;
  coupled.RearCouplingLength = 6.5;
  coupled.EFSteeredAxleOffset = 0.4;
  SpineUnit bare{};
  bare.RearCouplingOffset = 2.5;
  const SpineUnit* units[] = {SpineUnitOf(path, 0), SpineUnitOf(path, 1), &coupled, &bare};
  const sPoint points[] = {{0, 0, 0}, {1.5e5, -2.5e5, 3}, {-40, 12, 0}};
  const double headings[] = {0, 0.3, 2.2, -2.9, -1.1, kPi};
  int32_t compared = 0;
  for (const SpineUnit* unit : units) {
    for (const sPoint& point : points) {
      for (const double heading : headings) {
        for (const double steering : {0.0, 0.25, -0.4}) {
          SCOPED_TRACE(testing::Message() << "heading " << heading << ", steering " << steering);
          UnitLocation from{point, heading, 0, 0, 0, 3.1, {}, 0, 0};
          double turn[2];
          ::sincos(heading, &turn[1], &turn[0]);
          UnitLocation worked{}, given{};
          PlaceTrailingUnit(unit, 1, steering, nullptr, &from, &worked);
          PlaceTrailingUnit(unit, 1, steering, nullptr, &from, &given, turn);
          EXPECT_EQ(Bits(worked.Point.x), Bits(given.Point.x));
          EXPECT_EQ(Bits(worked.Point.y), Bits(given.Point.y));
          for (const double length : {0.25, -0.25}) {
            ArcTrials a, b;
            StartArcTrials(section, nullptr, unit, &from, &point, length, 3.1 - steering, &a);
            StartArcTrials(section, nullptr, unit, &from, &point, length, 3.1 - steering, &b, turn);
            for (const auto& [x, y] : {std::pair{a.Straight.x, b.Straight.x}, {a.Straight.y, b.Straight.y},
                                       {a.Ahead.x, b.Ahead.x}, {a.Ahead.y, b.Ahead.y},
                                       {a.HeadingCos, b.HeadingCos}, {a.HeadingSin, b.HeadingSin}})
              EXPECT_EQ(Bits(x), Bits(y));
          }
          ++compared;
        }
      }
    }
  }
  EXPECT_EQ(compared, 4 * 3 * 6 * 3);
  Drop(path);
}

// An estimated try lands within its stated error of the stepped one: the
// axle's end, the unit's point and a point off the unit (straight ahead, and
// at an angle), for steerings from straight to a hard lock, both cut-in
// sides, forwards and in reverse, far from the origin too. Where the stepped
// arc is ill-conditioned (a small steering) its own rounding, d / sin q times
// a few units in the last place, is allowed for too. The error stays far
// below a millimetre, so a wrong sign or term cannot hide in it. On the
// bearing reached or with no cut-in offset there is no estimate.
TEST_F(StepKinematicsTest, AnEstimatedTryLiesWithinItsErrorOfTheSteppedOne) {
  PathHeader* path = NewPath(library_, AddRigidTruck(library_).Vehicle);
  const SpineUnit* unit = SpineUnitOf(path, 0);
  PathSection* section = CreatePathSection(path, nullptr, nullptr);
  constexpr double u = std::numeric_limits<double>::epsilon();
  const double steerings[] = {0, 1e-12, 1e-3, -0.02, 0.1, -0.3, 0.6, 0.9};
  struct Guide {
    double length, angle;
  };
  const Guide guides[] = {{6.5, 0}, {3, 0.4}, {0, 0}};
  int32_t compared = 0;
  for (const TrialPlace& place : kTrialPlaces) {
    for (const double length : {0.25, -0.25, 2.0}) {
      for (const double offset : {-4.2, 3.1}) {
        UnitLocation from{place.axle, place.heading, 0, 0, 0, 0, {}, 0, 0};
        ArcTrials trials;
        StartArcTrials(section, nullptr, unit, &from, &place.axle, length, offset, &trials);
        for (const double steering : steerings) {
          UnitLocation tried = from;
          sPoint axle{};
          double cosine = 0, sine = 0;
          ASSERT_EQ(ArcTrial(trials, steering, &tried, &axle, &cosine, &sine), 1);
          for (const Guide& guide : guides) {
            SCOPED_TRACE(testing::Message() << "heading " << place.heading << ", length " << length << ", offset "
                                            << offset << ", steering " << steering << ", guide " << guide.length
                                            << " at " << guide.angle);
            ArcEstimate e;
            ASSERT_TRUE(EstimateArcTrial(trials, steering, guide.length, std::cos(guide.angle),
                                         std::sin(guide.angle), &e));
            const double bearing = tried.Angle + guide.angle;
            const sPoint exactGuide{tried.Point.x + guide.length * std::cos(bearing),
                                    tried.Point.y + guide.length * std::sin(bearing), 0};
            const double radius = std::fabs(steering) > 1e-11 ? std::fabs(offset / std::sin(steering)) : 0;
            const double size = std::fabs(place.axle.x) + std::fabs(place.axle.y) + 10;
            const double stepped = 64 * u * (size + radius);
            EXPECT_LT(e.Error, 1e-12 * size);
            for (const auto& [estimated, exact] :
                 {std::pair{e.Axle, axle}, {e.Point, tried.Point}, {e.Guide, exactGuide}}) {
              EXPECT_LE(std::fabs(estimated.x - exact.x), e.Error + stepped);
              EXPECT_LE(std::fabs(estimated.y - exact.y), e.Error + stepped);
            }
            ++compared;
          }
        }
      }
    }
  }
  EXPECT_EQ(compared, 4 * 3 * 2 * 8 * 3);
  ArcEstimate e;
  UnitLocation from{{1, 2, 0}, 0.5, 0, 0, 0, 0, {}, 0, 0};
  ArcTrials trials;
  StartArcTrials(section, nullptr, unit, &from, &from.Point, 0.25, 0.0, &trials);
  EXPECT_FALSE(EstimateArcTrial(trials, 0.1, 5, 1, 0, &e));
  section->StatusFlags |= kSectionBearingReached;
  StartArcTrials(section, nullptr, unit, &from, &from.Point, 0.25, 3.1, &trials);
  EXPECT_FALSE(EstimateArcTrial(trials, 0.1, 5, 1, 0, &e));
  Drop(path);
}

// The kept frames give EstimateArcTrial's estimate bit for bit: each
// steering asked from several places and headings in turn (a kept frame
// turned into place), then with another arc length or offset (a frame of its
// own, not the kept one of the same steering), more steerings than are kept
// at once, and the cases where the estimate does not apply (a steering
// beyond its series, no cut-in offset, the bearing reached), which stay so
// when asked again.
TEST_F(StepKinematicsTest, KeptEstimateFramesEstimateAsEachTryAlone) {
  PathHeader* path = NewPath(library_, AddRigidTruck(library_).Vehicle);
  const SpineUnit* unit = SpineUnitOf(path, 0);
  PathSection* section = CreatePathSection(path, nullptr, nullptr);
  const double steerings[] = {0, -0.0, 0.35, -0.35, 0.175, -0.0875, 1e-9, 0.9, -1.4};
  const double pointAngle = 0.4;
  ArcEstimateFrames frames(3, std::cos(pointAngle), std::sin(pointAngle));
  int32_t compared = 0, estimated = 0;
  for (int32_t round = 0; round < 2; ++round) {
    for (const double steering : steerings) {
      for (const double length : {0.25, -0.25}) {
        for (const double offset : {-4.2, 3.1, 0.0}) {
          for (const bool reached : {false, true}) {
            if (reached)
              section->StatusFlags |= kSectionBearingReached;
            else
              section->StatusFlags &= ~kSectionBearingReached;
            for (const TrialPlace& place : kTrialPlaces) {
              SCOPED_TRACE(testing::Message() << "heading " << place.heading << ", length " << length << ", offset "
                                              << offset << ", steering " << steering << ", reached " << reached);
              UnitLocation from{place.axle, place.heading, 0, 0, 0, 0, {}, 0, 0};
              ArcTrials trials;
              StartArcTrials(section, nullptr, unit, &from, &place.axle, length, offset, &trials);
              ArcEstimate alone{}, kept{};
              const bool a = EstimateArcTrial(trials, steering, 3, std::cos(pointAngle), std::sin(pointAngle), &alone);
              ASSERT_EQ(frames.Estimate(trials, steering, &kept), a);
              ++compared;
              if (!a) continue;
              ++estimated;
              for (const auto& [x, y] :
                   {std::pair{alone.Axle.x, kept.Axle.x}, {alone.Axle.y, kept.Axle.y}, {alone.Point.x, kept.Point.x},
                    {alone.Point.y, kept.Point.y}, {alone.Guide.x, kept.Guide.x}, {alone.Guide.y, kept.Guide.y},
                    {alone.Error, kept.Error}})
                EXPECT_EQ(Bits(x), Bits(y));
            }
          }
        }
      }
    }
  }
  section->StatusFlags &= ~kSectionBearingReached;
  EXPECT_EQ(compared, 2 * 9 * 2 * 3 * 2 * 4);
  // No cut-in offset, the bearing reached and the steering beyond the
  // series estimate nothing.
  EXPECT_EQ(estimated, 2 * 8 * 2 * 2 * 4);
  Drop(path);
}

}  // namespace drv_step_kinematics_test
}  // namespace
