// Where a driven path's grips stand and what their moves set, worked by
// hand for a rigid truck driven east along the x axis (each unit's angle,
// from front to rear, is pi): the trim grips stand 8 steps to the right of
// the ends, the steering grip turns the wheels by the angle the cursor
// makes at the steered axle, a body grip turns its unit, and the graph
// rotation grips turn the graph to the cursor's bearing (snapped to 45
// degrees by the snap grip); an overturn grip dropped where it stands keeps
// its distance.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "PathTestSupport.h"
#include "Reports.h"
#include "drv/DRV_PathGrips.h"

namespace {
namespace drv_path_grip_places_test {

using namespace library_builder;
using namespace path_testing;

namespace {

constexpr double kPi = std::numbers::pi;

double Turned(double angle) { return std::remainder(angle, 2 * kPi); }

class PathGripPlacesTest : public PathTest {
 protected:
  void SetUp() override {
    PathTest::SetUp();
    path_ = NewPath(library_, AddRigidTruck(library_).Vehicle);
    ASSERT_NE(path_, nullptr);
    step_ = FirstModel(path_)->StorageIntervalInDU;
    ASSERT_NEAR(step_, 0.25, 1e-12);
    ASSERT_EQ(PathCommand(path_, '`', 0, 0, 20, 0, 0, nullptr), 1);
    ASSERT_NEAR(Turned(UnitLocationsOf(FirstPoint(path_))[0].Angle - kPi), 0, 1e-9);
    ASSERT_NEAR(Turned(UnitLocationsOf(LastPoint(path_))[0].Angle - kPi), 0, 1e-9);
  }
  DwgEntityGrip* Grip(int32_t type, int32_t number) {
    DefinePathGrips(path_, 0.0, nullptr);
    for (void* g = path_->HostData.GripList.Grips.Head; g; g = HeaderOf(g)->Next) {
      auto* grip = static_cast<DwgEntityGrip*>(g);
      if (grip->Type == type && grip->Number == number) return grip;
    }
    return nullptr;
  }

  PathHeader* path_ = nullptr;
  double step_ = 0;
};

// 8 steps of 250 mm is 2 m, at the unit's angle + 90 degrees: pi + pi/2
// points south. The start's glyph points along the drive (pi + pi), the
// end's against it (pi).
TEST_F(PathGripPlacesTest, TrimGripsStandEightStepsToTheRightOfTheEnds) {
  const struct {
    int32_t Type;
    const PathPoint* Point;
    double Glyph;
  } cases[] = {{kTrimPathStartGrip, FirstPoint(path_), 0}, {kTrimPathEndGrip, LastPoint(path_), kPi}};
  for (const auto& c : cases) {
    const DwgEntityGrip* grip = Grip(c.Type, 0);
    ASSERT_NE(grip, nullptr) << c.Type;
    const sPoint& front = c.Point->Location[0];
    EXPECT_NEAR(grip->Point.x, front.x, 1e-9) << c.Type;
    EXPECT_NEAR(grip->Point.y, front.y - 2.0, 1e-9) << c.Type;
    EXPECT_NEAR(grip->AnchorPoint.x, front.x, 1e-9) << c.Type;
    EXPECT_NEAR(grip->AnchorPoint.y, front.y, 1e-9) << c.Type;
    EXPECT_NEAR(Turned(grip->GlyphAngle - c.Glyph), 0, 1e-9) << c.Type;
  }
}

// The steered axle lies EFSteeredAxleOffset behind the steered unit's
// location (westward here). A cursor at a bearing b from it steers by
// b - pi - pi = b (normalised): 0.2 left, -0.3 right.
TEST_F(PathGripPlacesTest, TheSteeringGripSteersByTheCursorsBearingFromTheSteeredAxle) {
  const int32_t s = path_->SpineVehicle->SteeredSpineUnit;
  ASSERT_GE(s, 0);
  for (const double bearing : {0.2, -0.3}) {
    const UnitLocation& location = UnitLocationsOf(FirstPoint(path_))[s];
    const double back = SpineUnitOf(path_, s)->EFSteeredAxleOffset;
    const sPoint axle{location.Point.x - back, location.Point.y, 0};
    // The grip as the host hands it back (the move needs only its kind).
    DwgEntityGrip grip{};
    grip.Type = kNosePointGrip;
    grip.Number = 1;
    grip.Point = axle;
    const sPoint to{axle.x + 3 * std::cos(bearing), axle.y + 3 * std::sin(bearing), 0};
    EXPECT_EQ(MovePathGrip(path_, &grip, &to), 1);
    EXPECT_NEAR(FirstPoint(path_)->PhysicalSteeringAngle, bearing, 1e-9) << bearing;
    EXPECT_NEAR(FirstPoint(path_)->VirtualSteeringAngle, bearing, 1e-9) << bearing;
  }
}

// The body grip of unit 1 (Number 1): the arm of RearCouplingOffset L
// along the unit's angle (pi) plus the drag (0, L) points at 3 pi / 4.
TEST_F(PathGripPlacesTest, TheBodyGripTurnsItsUnitToTheDraggedArm) {
  const double arm = SpineUnitOf(path_, 0)->RearCouplingOffset;
  ASSERT_GT(arm, 0);
  DwgEntityGrip* grip = Grip(kBodyAngleGrip, 1);
  ASSERT_NE(grip, nullptr);
  const sPoint to{grip->Point.x, grip->Point.y + arm, 0};
  EXPECT_EQ(MovePathGrip(path_, grip, &to), 1);
  EXPECT_NEAR(Turned(UnitLocationsOf(FirstPoint(path_))[0].Angle - 0.75 * kPi), 0, 1e-9);
}

// The body grip of the lead unit carries one angle dimension (id 7, scale
// 1) about the first point's location 0, from 180 degrees, with limits of 0
// either side, and nothing more: no flags.
TEST_F(PathGripPlacesTest, TheLeadUnitsBodyGripCarriesItsAngleDimension) {
  const DwgEntityGrip* grip = Grip(kBodyAngleGrip, 1);
  ASSERT_NE(grip, nullptr);
  const DwgEntityGripDim& dim = grip->Dims[0];
  EXPECT_EQ(dim.DimID, 7);
  EXPECT_EQ(dim.DimKind, kGripDimAngle);
  const sPoint& centre = UnitLocationsOf(FirstPoint(path_))[0].Point;
  EXPECT_NEAR(dim.DimPoint.x, centre.x, 1e-12);
  EXPECT_NEAR(dim.DimPoint.y, centre.y, 1e-12);
  EXPECT_NEAR(Turned(dim.DimAngle - kPi), 0, 1e-12);
  EXPECT_EQ(dim.DimMin, 0);
  EXPECT_EQ(dim.DimMax, 0);
  EXPECT_EQ(dim.DimValue, 1.0);
  EXPECT_EQ(dim.DimFlags, 0);
  EXPECT_EQ(grip->Dims[1].DimKind, 0);
}

// Behind the lead unit each body grip turns its unit about the coupling in
// front of it: the trailer's grip (Number 2) stands at location 2 and its
// angle dimension is centred at location 1, measured from the tractor's
// angle (location 0's), within the trailer's articulation limit either side.
TEST_F(PathGripPlacesTest, ATrailersBodyGripTurnsItAboutTheHitchFromTheTractorsAngle) {
  PathHeader* path = NewPath(library_, AddPlainTractorAndTrailer(library_).Vehicle);
  ASSERT_NE(path, nullptr);
  ASSERT_EQ(UnitCountOf(path), 2);
  // The tractor faces south (angle pi/2: its rear lies north), the trailer
  // is turned half a radian further.
  UnitLocation* at = UnitLocationsOf(FirstPoint(path));
  at[0].Angle = kPi / 2;
  at[1].Angle = kPi / 2 + 0.5;
  // The trailer may swing 70 degrees either way.
  const double limit = 70 * kPi / 180;
  SpineUnitOf(path, 1)->MaxArticulationAngle = limit;
  DefinePathGrips(path, 0.0, nullptr);
  const DwgEntityGrip* grip = nullptr;
  for (void* g = path->HostData.GripList.Grips.Head; g; g = HeaderOf(g)->Next) {
    const auto* candidate = static_cast<const DwgEntityGrip*>(g);
    if (candidate->Type == kBodyAngleGrip && candidate->Number == 2) grip = candidate;
  }
  ASSERT_NE(grip, nullptr);
  EXPECT_NEAR(grip->Point.x, at[2].Point.x, 1e-12);
  EXPECT_NEAR(grip->Point.y, at[2].Point.y, 1e-12);
  // The glyph stands square to the trailer: a quarter turn past its angle.
  EXPECT_NEAR(Turned(grip->GlyphAngle - (kPi + 0.5)), 0, 1e-12);
  const DwgEntityGripDim& dim = grip->Dims[0];
  EXPECT_EQ(dim.DimKind, kGripDimAngle);
  EXPECT_NEAR(dim.DimPoint.x, at[1].Point.x, 1e-12);
  EXPECT_NEAR(dim.DimPoint.y, at[1].Point.y, 1e-12);
  EXPECT_NEAR(Turned(dim.DimAngle - kPi / 2), 0, 1e-12);
  EXPECT_EQ(dim.DimMin, -limit);
  EXPECT_EQ(dim.DimMax, limit);
  EXPECT_EQ(dim.DimValue, 1.0);
  EXPECT_EQ(grip->Dims[1].DimKind, 0);
  Drop(path);
}

// Overturn grips of a section whose overturn line runs east (angle 0) from
// (10, 0) with a distance of 2: half the truck's length (6 / 2 = 3) along
// the line, and for the side overturn the distance across it, to the right
// (angle - 90 degrees: south) unless bit 0x20 turns it to the left. A grip
// dropped where it stands keeps the distance 2; one dragged a metre further
// out gives 3. The exit grip stands on the line; its move reads the distance
// from the line moved out by the present distance.
TEST_F(PathGripPlacesTest, OverturnGripsStandWhereTheirMovesReadTheDistance) {
  ASSERT_EQ(path_->SpineVehicle->OverallLength, 6);
  PathSection* section = FirstSection(path_);
  const struct {
    const char* Name;
    int32_t Flags;  // side 0x8, exit 0x4, left 0x20
    double X, Y, Glyph;
    double OutY;  // a metre further out than the grip
  } cases[] = {
      {"side, right", 0x8, 13, -2, -kPi / 2, -3},
      {"side, left", 0x8 | 0x20, 13, 2, kPi / 2, 3},
      {"exit, right", 0x4, 13, 0, -kPi / 2, -1},
      {"exit, left", 0x4 | 0x20, 13, 0, kPi / 2, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const bool side = (c.Flags & 0x8) != 0;
    double& distance = side ? section->RequestedSideOverturnInDU : section->RequestedForwardOverturnInDU;
    section->RequestedDriveFlags = (section->RequestedDriveFlags & ~(0x4 | 0x8 | 0x20)) | c.Flags;
    section->RequestedSideOverturnGripPoint = section->RequestedForwardOverturnGripPoint = {10, 0, 0};
    section->RequestedSideOverturnGripLineAngle = section->RequestedForwardOverturnGripLineAngle = 0;
    distance = 2;
    DwgEntityGrip* grip = Grip(kOverTurnGrip, 0);
    ASSERT_NE(grip, nullptr);
    EXPECT_NEAR(grip->Point.x, c.X, 1e-9);
    EXPECT_NEAR(grip->Point.y, c.Y, 1e-9);
    EXPECT_NEAR(Turned(grip->GlyphAngle - c.Glyph), 0, 1e-9);
    const sPoint here = grip->Point;
    EXPECT_EQ(MovePathGrip(path_, grip, &here), 1);
    EXPECT_NEAR(distance, 2, 1e-9);
    grip = Grip(kOverTurnGrip, 0);
    ASSERT_NE(grip, nullptr);
    const sPoint out{c.X, c.OutY, 0};
    EXPECT_EQ(MovePathGrip(path_, grip, &out), 1);
    EXPECT_NEAR(distance, 3, 1e-9);
  }
}

// From the graph's first corner: the first rotation grip takes the bearing
// to the cursor, the second that bearing less 90 degrees; the snap grips
// round to the nearest 45 degrees.
TEST_F(PathGripPlacesTest, GraphRotationGripsTurnTheGraphToTheCursor) {
  ASSERT_EQ(SetActiveGraphOrProfileReport(path_, kSubReportSteeringGraph), 1);
  auto* graph = static_cast<SubReport_SteeringGraph*>(path_->ActiveSubReport);
  ASSERT_NE(graph, nullptr);
  constexpr double kDegree = kPi / 180;
  const struct {
    int32_t Type, Number;
    double BearingDegrees, RotationDegrees;
  } cases[] = {
      {kRotateGraphGrip, 0, 30, 30},      {kRotateGraphGrip, 1, 100, 10},  {kSnapRotateGraphGrip, 0, 50, 45},
      {kSnapRotateGraphGrip, 1, 160, 90}, {kSnapRotateGraphGrip, 0, 70, 90},
  };
  for (const auto& c : cases) {
    graph->Rotation = 0;
    const DwgEntityGrip* corner = Grip(-kAdjustGraphGrip, 0);
    ASSERT_NE(corner, nullptr);
    const sPoint c0 = corner->Point;
    DwgEntityGrip* grip = Grip(c.Type, c.Number);
    ASSERT_NE(grip, nullptr) << c.Type << " " << c.Number;
    const double b = c.BearingDegrees * kDegree;
    const sPoint to{c0.x + 4 * std::cos(b), c0.y + 4 * std::sin(b), 0};
    EXPECT_EQ(MovePathGrip(path_, grip, &to), 1);
    EXPECT_NEAR(Turned(graph->Rotation - c.RotationDegrees * kDegree), 0, 1e-9)
        << c.Type << " " << c.Number << " " << c.BearingDegrees;
  }
  graph->Rotation = 0;
}

// The graph's sizing and rotation grips carry glyphs turned by the bearing
// a from its first corner c0 (the move grip) to c1 (the height grip): the
// width grip (at c3) at a - 90 degrees, the height grip at a; each pair of
// rotation and snap grips, on the sides from c0 to c3 and to c1, at a and
// a + 90 degrees. The graph is turned by 30 degrees so that no bearing is
// along an axis.
TEST_F(PathGripPlacesTest, GraphGripsStandOnItsSidesWithGlyphsAlongThem) {
  ASSERT_EQ(SetActiveGraphOrProfileReport(path_, kSubReportSteeringGraph), 1);
  auto* graph = static_cast<SubReport_SteeringGraph*>(path_->ActiveSubReport);
  ASSERT_NE(graph, nullptr);
  graph->Rotation = kPi / 6;
  // Each look-up defines the grips afresh: the corners are copied out.
  const DwgEntityGrip* corner = Grip(-kAdjustGraphGrip, 0);
  ASSERT_NE(corner, nullptr);
  const sPoint c0 = corner->Point;
  corner = Grip(kAdjustGraphGrip, 3);
  ASSERT_NE(corner, nullptr);
  const sPoint c1 = corner->Point;
  corner = Grip(kAdjustGraphGrip, 1);
  ASSERT_NE(corner, nullptr);
  const sPoint c3 = corner->Point;
  const double a = std::atan2(c1.y - c0.y, c1.x - c0.x);
  // The rotation grips stand half-way from c0 to c3 and to c1, the snap
  // grips a quarter of the way.
  auto from0 = [&](const sPoint& to, double share) {
    return sPoint{c0.x + (to.x - c0.x) * share, c0.y + (to.y - c0.y) * share, 0};
  };
  const struct {
    int32_t Type, Number, Glyph;
    double Angle;
    sPoint At;
  } cases[] = {
      {kAdjustGraphGrip, 1, 4, a - kPi / 2, c3},
      {kAdjustGraphGrip, 3, 4, a, c1},
      {kRotateGraphGrip, 0, 5, a, from0(c3, 0.5)},
      {kRotateGraphGrip, 1, 5, a + kPi / 2, from0(c1, 0.5)},
      {kSnapRotateGraphGrip, 0, 6, a, from0(c3, 0.25)},
      {kSnapRotateGraphGrip, 1, 6, a + kPi / 2, from0(c1, 0.25)},
  };
  for (const auto& c : cases) {
    const DwgEntityGrip* grip = Grip(c.Type, c.Number);
    ASSERT_NE(grip, nullptr) << c.Type << " " << c.Number;
    EXPECT_EQ(grip->GlyphType, c.Glyph) << c.Type << " " << c.Number;
    EXPECT_NEAR(Turned(grip->GlyphAngle - c.Angle), 0, 1e-9) << c.Type << " " << c.Number;
    EXPECT_NEAR(grip->Point.x, c.At.x, 1e-9) << c.Type << " " << c.Number;
    EXPECT_NEAR(grip->Point.y, c.At.y, 1e-9) << c.Type << " " << c.Number;
  }
  graph->Rotation = 0;
}

}  // namespace

}  // namespace drv_path_grip_places_test
}  // namespace
