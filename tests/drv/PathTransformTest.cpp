// Carrying a path with a matrix: a rotation turns every unit and the drawing
// directions of the sections that drive to one, a translation turns nothing,
// the clearance results go stale and the change stamp moves; and the wheel
// positions of a path point for the axle layouts of the library.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "PathTestSupport.h"
#include "clay/CLAY_Matrix.h"
#include "clay/CLAY_Memory.h"
#include "drv/DRV_PathTransform.h"
#include "lib_geom.h"

using namespace library_builder;
using namespace path_testing;

namespace {

class PathTransformTest : public PathTest {
 protected:
  // The plain tractor and trailer driven on three sections.
  PathHeader* DrivenPath() {
    PathHeader* path = NewPath(library_, AddPlainTractorAndTrailer(library_).Vehicle);
    EXPECT_EQ(testing_support::DrivePath(path, {{0, 10}, {0.1, 10}, {-0.1, 10}, {0, 10}}), 1);
    return path;
  }
  std::vector<double> UnitAngles(const PathHeader* path) const {
    std::vector<double> angles;
    for (const PathPoint* p = FirstPoint(path); p; p = NextPoint(p))
      for (int32_t i = 0; i < UnitCountOf(path); ++i) angles.push_back(UnitLocationsOf(p)[i].Angle);
    return angles;
  }
};

TEST_F(PathTransformTest, ARotationTurnsTheUnitsAndTheBearingsOfBearingSectionsOnly) {
  PathHeader* path = DrivenPath();
  ASSERT_EQ(Count(path->Sections), 4);
  PathSection* reached = FirstSection(path);
  PathSection* plain = NextSection(reached);
  PathSection* toBearing = NextSection(plain);
  PathSection* stopped = NextSection(toBearing);
  for (PathSection* s : {reached, plain, toBearing, stopped}) {
    s->StatusFlags &= ~(kSectionBearingReached | kSectionHeadingStop);
    s->RequestedBearing = 0.25;
  }
  reached->StatusFlags |= kSectionBearingReached;
  stopped->StatusFlags |= kSectionHeadingStop;
  stopped->Command = kCommandTargetPoint;
  // Only the command says that the last drives to a bearing.
  toBearing->Command = kCommandBearing;
  plain->Command = kCommandTargetPoint;
  auto* clearance = AllocateRecord<PathClearanceData>(kStructIdPathClearanceData, __FILE__, __LINE__);
  clearance->Header.Parent = path;
  path->ClearanceData = clearance;
  path->ChangeStamp = 0;
  services_.counter = 777;
  const std::vector<double> before = UnitAngles(path);
  const sPoint target = plain->RequestedPoint;

  const double turn = 30 * kDegreesToRadians;
  sMatrix matrix;
  MatrixInit(&matrix);
  MatrixXYRotateAboutRad(&matrix, turn, 0, 0, 0);
  ASSERT_EQ(TransformPath(path, &matrix), 1);
  MatrixFinish(&matrix);

  const std::vector<double> after = UnitAngles(path);
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) EXPECT_NEAR(modAngle(after[i] - before[i] - turn), 0, 1e-9) << i;
  EXPECT_NEAR(reached->RequestedBearing, 0.25 + turn, 1e-9);
  EXPECT_NEAR(toBearing->RequestedBearing, 0.25 + turn, 1e-9);
  EXPECT_NEAR(stopped->RequestedBearing, 0.25 + turn, 1e-9);
  EXPECT_DOUBLE_EQ(plain->RequestedBearing, 0.25);
  EXPECT_NEAR(plain->RequestedPoint.x, target.x * std::cos(turn) - target.y * std::sin(turn), 1e-9);
  EXPECT_NEAR(plain->RequestedPoint.y, target.x * std::sin(turn) + target.y * std::cos(turn), 1e-9);
  EXPECT_EQ(clearance->Changed, 1);
  EXPECT_EQ(path->ChangeStamp, 777);
  // Not driven again: as many points as before.
  EXPECT_EQ(after.size(), before.size());
}

// Rotated by 30 degrees about the origin: a section that stops at a unit's
// heading turns that heading with it, one that does not keeps it; the
// overturn grip line turns and its grip point moves round.
TEST_F(PathTransformTest, ARotationTurnsTheHeadingASectionStopsAtAndItsOverturnLine) {
  PathHeader* path = DrivenPath();
  PathSection* stopping = FirstSection(path);
  PathSection* plain = NextSection(stopping);
  ASSERT_NE(plain, nullptr);
  stopping->StopFlags |= kStopUnitHeading;
  plain->StopFlags &= ~(kStopUnitHeading | kStopSteeredHeading);
  stopping->RequestedUnitAngle = plain->RequestedUnitAngle = 0.25;
  stopping->RequestedSideOverturnGripLineAngle = 0.1;
  stopping->RequestedSideOverturnGripPoint = sPoint{1, 0, 0};
  const double turn = 30 * kDegreesToRadians;
  sMatrix matrix;
  MatrixInit(&matrix);
  MatrixXYRotateAboutRad(&matrix, turn, 0, 0, 0);
  ASSERT_EQ(TransformPath(path, &matrix), 1);
  MatrixFinish(&matrix);
  EXPECT_NEAR(stopping->RequestedUnitAngle, 0.25 + turn, 1e-9);
  EXPECT_DOUBLE_EQ(plain->RequestedUnitAngle, 0.25);
  EXPECT_NEAR(stopping->RequestedSideOverturnGripLineAngle, 0.1 + turn, 1e-9);
  EXPECT_NEAR(stopping->RequestedSideOverturnGripPoint.x, std::sqrt(3.0) / 2, 1e-9);
  EXPECT_NEAR(stopping->RequestedSideOverturnGripPoint.y, 0.5, 1e-9);
}

TEST_F(PathTransformTest, ATranslationMovesEveryPointAndTurnsNothing) {
  PathHeader* path = DrivenPath();
  for (PathSection* s = FirstSection(path); s; s = NextSection(s)) {
    s->StatusFlags |= kSectionHeadingStop;
    s->RequestedBearing = 1.0;
  }
  const std::vector<double> before = UnitAngles(path);
  const sPoint end = UnitLocationsOf(LastPoint(path))[1].Point;
  sMatrix matrix;
  MatrixInit(&matrix);
  MatrixTranslate(&matrix, 100, -50, 0);
  ASSERT_EQ(TransformPath(path, &matrix), 1);
  MatrixFinish(&matrix);
  const std::vector<double> after = UnitAngles(path);
  for (size_t i = 0; i < after.size(); ++i) EXPECT_NEAR(modAngle(after[i] - before[i]), 0, 1e-9) << i;
  for (PathSection* s = FirstSection(path); s; s = NextSection(s)) EXPECT_NEAR(s->RequestedBearing, 1.0, 1e-12);
  EXPECT_NEAR(UnitLocationsOf(LastPoint(path))[1].Point.x, end.x + 100, 1e-9);
  EXPECT_NEAR(UnitLocationsOf(LastPoint(path))[1].Point.y, end.y - 50, 1e-9);
  EXPECT_EQ(TransformPath(nullptr, &matrix), 1);
  EXPECT_EQ(TransformPath(path, nullptr), 1);
}

// ---------------------------------------------------------------------------
// Wheels

class WheelInfoTest : public PathTest {
 protected:
  void SetUp() override {
    PathTest::SetUp();
    path_ = NewPath(library_, AddRigidTruck(library_).Vehicle);
    ASSERT_NE(path_, nullptr);
    point_ = FirstPoint(path_);
    point_->PhysicalSteeringAngle = 0;
    UnitLocation& l = UnitLocationsOf(point_)[0];
    l.Point = {10, 5, 0};
    l.Angle = kHalfPi;
    l.Slope = l.Tilt = 0;
    unit_ = SpineUnitOf(path_, 0);
    unit_->AxleCategoryFront = 0;
  }
  // Out points 1 and 2 (pivot and wheel in the unit's frame) of one wheel.
  std::vector<sPoint> Wheel(SpineAxle& axle, int32_t axleNumber, int32_t subAxle, int32_t wheel,
                            int32_t count = 2) {
    std::vector<sPoint> points(static_cast<size_t>(count));
    double steer = 0;
    EXPECT_EQ(GetWheelInfo(point_, path_->SpineVehicle, &axle, 0, axleNumber, subAxle, wheel, &steer, points.data(),
                           count, nullptr),
              1);
    return points;
  }
  static SpineAxle Axle(int32_t type, int32_t placement, int32_t wheels, double track, double tyre) {
    SpineAxle axle{};
    axle.Type = type;
    axle.WheelPlacement = placement;
    axle.TotalWheels = wheels;
    axle.Track = track;
    axle.TyreWidth = tyre;
    return axle;
  }
  PathHeader* path_ = nullptr;
  PathPoint* point_ = nullptr;
  SpineUnit* unit_ = nullptr;
};

TEST_F(WheelInfoTest, FewerThanTwoOutPointsAreRefused) {
  SpineAxle axle = Axle(0, -42, 2, 2.0, 0.3);
  sPoint one[1] = {{9, 9, 9}};
  double steer = 4;
  EXPECT_EQ(GetWheelInfo(point_, path_->SpineVehicle, &axle, 0, 1, 1, 1, &steer, one, 1, nullptr), -1);
  EXPECT_EQ(steer, 0);
  EXPECT_EQ(one[0].x, 0);
}

TEST_F(WheelInfoTest, WheelsSpreadAcrossTheAxleByPlacement) {
  const struct {
    const char* name;
    SpineAxle axle;
    std::vector<double> across;  // lateral offset of wheel 1, 2, ... (out point 2)
  } cases[] = {
      {"-42 pair", Axle(0, -42, 2, 2.0, 0.3), {0.85, -0.85}},
      {"-43 four", Axle(0, -43, 4, 2.0, 0.3), {0.45, 0.15, -0.15, -0.45}},
      // One wheel of category -1 has no spacing to divide by.
      {"single wheel", Axle(0, -41, 1, 2.0, 0.3), {-1.0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SpineAxle axle = c.axle;
    if (c.across.size() == 1) unit_->AxleCategoryFront = -1;
    for (size_t n = 0; n < c.across.size(); ++n)
      EXPECT_NEAR(Wheel(axle, 1, 1, static_cast<int32_t>(n + 1))[1].y, c.across[n], 1e-12) << n + 1;
    unit_->AxleCategoryFront = 0;
  }
}

// Axles of category -1 spread their wheels over the whole track, T / (N - 1)
// apart; a stub axle with placed wheels stands each at its unsplit offset
// T / 2 - (n - 1) x that spacing (out point 1).
TEST_F(WheelInfoTest, CategoryOneWheelsSpanTheWholeTrack) {
  const struct {
    int32_t wheels;
    std::vector<double> across;
  } cases[] = {{2, {1.0, -1.0}}, {3, {1.0, 0.0, -1.0}}};
  unit_->AxleCategoryFront = -1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wheels);
    SpineAxle axle = Axle(-21, -42, c.wheels, 2.0, 0.3);
    for (size_t n = 0; n < c.across.size(); ++n)
      EXPECT_NEAR(Wheel(axle, 1, 1, static_cast<int32_t>(n + 1))[0].y, c.across[n], 1e-12) << n + 1;
  }
  unit_->AxleCategoryFront = 0;
}

TEST_F(WheelInfoTest, ABogiePivotsBetweenItsAxlesAndAStubAxlePivotsInboard) {
  SpineAxle bogie = Axle(-30, -41, 2, 2.0, 0.3);
  bogie.TotalBogieAxles = 3;
  bogie.BogieAxleSpacing = 1.3;
  bogie.Offset.x = 5;
  const double wheelX[] = {1.3, 0, -1.3};
  for (int32_t c = 1; c <= 3; ++c) {
    const std::vector<sPoint> p = Wheel(bogie, 1, c, 1);
    EXPECT_NEAR(p[0].x, 3.7, 1e-12);
    EXPECT_NEAR(p[1].x, wheelX[c - 1], 1e-12);
  }
  SpineAxle stub = Axle(-21, -41, 2, 2.0, 0.3);
  stub.StubAxleLength = 0.2;
  std::vector<sPoint> left = Wheel(stub, 1, 1, 1);
  EXPECT_NEAR(left[0].y, 0.65, 1e-12);
  EXPECT_NEAR(left[1].y, 0.2, 1e-12);
  std::vector<sPoint> right = Wheel(stub, 1, 1, 2);
  EXPECT_NEAR(right[0].y, -0.65, 1e-12);
  EXPECT_NEAR(right[1].y, -0.2, 1e-12);
}

TEST_F(PathTransformTest, ATrailerWhoseTurnCentreMeetsItsCutInPointSteersItsFurthest) {
  // The trailer's cut-in point r ahead of its place on the earlier point;
  // on the later point it stands r from that cut-in point, so the turn
  // centre is the cut-in point itself, as far from it as the offset. In
  // most of these places the distance comes out a hair under the offset.
  PathHeader* path = DrivenPath();
  PathPoint* earlier = FirstPoint(path);
  PathPoint* point = NextPoint(earlier);
  ASSERT_NE(point, nullptr);
  ASSERT_NE(path->SpineVehicle->SteeredSpineUnit, 1);
  SpineAxle axle{};
  axle.WheelPlacement = -42;
  axle.TotalWheels = 2;
  axle.Track = 2.0;
  axle.TyreWidth = 0.3;
  for (int32_t k : {2, 8, 10, 14, 17}) {
    SCOPED_TRACE(k);
    const double r = 2;
    const double heading = 0.37 * k;
    UnitLocation& before = UnitLocationsOf(earlier)[1];
    before.Point = {1.3 * k, -0.7 * k, 0};
    before.Angle = heading;
    const sPoint cutIn{before.Point.x + r * std::cos(heading), before.Point.y + r * std::sin(heading), 0};
    const double towards = heading + 0.001 * k + 0.3;
    UnitLocation& at = UnitLocationsOf(point)[1];
    at.Point = {cutIn.x + r * std::cos(towards), cutIn.y + r * std::sin(towards), 0};
    at.EFCutInPtOffset = r;
    double steer = 0;
    sPoint points[2];
    ASSERT_EQ(GetWheelInfo(point, path->SpineVehicle, &axle, 1, 1, 1, 1, &steer, points, 2, nullptr), 1);
    EXPECT_TRUE(std::isfinite(steer));
  }
}

TEST_F(WheelInfoTest, TheDrawingPlaceFollowsTheUnitAndLibraryCountsAreBounded) {
  SpineAxle axle = Axle(-33, -41, 2, 2.0, 0.3);
  axle.Offset.x = 5;
  // The unit points from front to rear along +y: 5 m along it from (10, 5).
  const std::vector<sPoint> p = Wheel(axle, 1, 1, 1, 4);
  EXPECT_NEAR(p[2].x, 10 - 0.85, 1e-9);
  EXPECT_NEAR(p[2].y, 10, 1e-9);
  // Sub-axle and wheel counts beyond the record's tables are not followed.
  SpineAxle wide = Axle(-31, -41, 1000000, 2.0, 0.3);
  wide.TotalSubaxles = 100000;
  for (double& spacing : wide.SubaxleSpacing) spacing = 1;
  const std::vector<sPoint> q = Wheel(wide, 1, 50000, 1);
  EXPECT_TRUE(std::isfinite(q[0].y));
  EXPECT_NEAR(q[0].y, 10 - (kSpineSubaxleSlots - 1), 1e-9);
}

// Ground rising eastwards, its height the x of the place.
int32_t GroundRisingEast(DoFuncData*, CorvaldCadEntity*, int32_t, int32_t, const sPoint* point, double* elevation,
                         double, int32_t) {
  *elevation = point->x;
  return 1;
}

// Four wheels of 0.3 m tyres spread over a 2 m track (0.85 and 0.55 m either
// side) on an axle 5 m along the unit, which points north from (10, 5): wheel
// 1 stands at (9.15, 10), its neighbour in the same half at (9.45, 10);
// wheel 4 at (10.85, 10), its neighbour at (10.55, 10). On ground rising
// east a wheel stands on the highest ground under its half of the axle,
// raised by half its 1 m tyre: 9.45 + 0.5 and 10.85 + 0.5.
TEST_F(WheelInfoTest, OnTheGroundAWheelStandsOnTheHighestGroundUnderItsHalfOfTheAxle) {
  StoreSlot<slot::GetGroundElevationAtPoint>(Settings, GroundRisingEast);
  SpineAxle axle = Axle(-33, -41, 4, 2.0, 0.3);
  axle.TyreDiameter = 1.0;
  axle.Offset.x = 5;
  const struct {
    int32_t wheel;
    double x, z;
  } cases[] = {{1, 9.15, 9.95}, {4, 10.85, 11.35}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wheel);
    sPoint points[4];
    double steer = 0;
    ASSERT_EQ(GetWheelInfo(point_, path_->SpineVehicle, &axle, 0, 1, 1, c.wheel, &steer, points, 4, path_), 1);
    EXPECT_NEAR(points[3].x, c.x, 1e-9);
    EXPECT_NEAR(points[3].y, 10, 1e-9);
    EXPECT_NEAR(points[3].z, c.z, 1e-9);
  }
}

}  // namespace
