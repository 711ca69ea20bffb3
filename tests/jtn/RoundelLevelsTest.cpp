// The designed level of a roundabout's roundel band by band, the plane
// lean, the crown-line bands, and the surface inputs taken from a plane
// ground (or an outside profile) with the flags that keep given values and
// the samples that cannot be had.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "EngineFixture.h"
#include "JunctionAccessors.h"
#include "PathBuilder.h"
#include "RoundaboutFixture.h"
#include "Slots.h"
#include "TerrainFake.h"
#include "jtn/JTN_RoadSurfaceElevations.h"

namespace {
namespace jtn_roundel_levels_test {

namespace {

using junction_fixture::FourArmRoundabout;
using junction_fixture::kMetre;
using testing_support::ArmAt;
using testing_support::EngineTest;
using testing_support::OwnedJunction;
using testing_support::PathDrawing;

constexpr double kPi = std::numbers::pi;

class RoundelLevelsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    drawing_ = std::make_unique<PathDrawing>();
    junction_ = FourArmRoundabout(drawing_->Settings(), false);
    Junction* j = junction_.get();
    j->CurbOffset = 0.5 * kMetre;
    JunctionSurfaceValues& s = j->Surface;
    s.LevelFlags = kSurfaceLevelsOn;
    s.Flags = 0;  // crown lines off
    s.ElevationAtCenter = 100 * kMetre;
    s.ApronCrossSlope = 0.02;
    s.CrownToICDCrossSlope = 0.025;
    s.ApronToCrownCrossSlope = 0.01;
    s.InterCrownCrossSlope = 0.005;
    s.Fraction[0] = 0.5;
    s.Fraction[1] = 0.2;
  }
  void TearDown() override {
    ClearSlot<slot::GetProfileElevationAtPoint>(::Settings);
    junction_.reset();
    drawing_.reset();
    EngineTest::TearDown();
  }
  double LevelAt(double x, double y) {
    const sPoint p{x * kMetre, y * kMetre, 0};
    return CalcElevationOnRoundelPoint(junction_.get(), &p, 0) / kMetre;
  }
  std::unique_ptr<PathDrawing> drawing_;
  OwnedJunction junction_;
};

// Island radius 15, apron to 17, outside edge 27, kerb line 27.5.
TEST_F(RoundelLevelsTest, EachBandFallsOverThePartCovered) {
  struct Case {
    const char* name;
    int32_t crownFlags;
    double radius;
    double level;
  };
  const Case cases[] = {
      {"central island", 0, 10, 100},
      {"inside the apron", 0, 16, 99.98},
      {"inside the outer band", 0, 22, 99.835},
      {"beyond the kerb line", 0, 30, 99.6975},
      {"far beyond", 0, 100, 99.6975},
      // One crown band of half the 10 m carriageway, then 5.5 m outer.
      {"crown band", 0x1, 20, 99.93},
      {"beyond one crown", 0x1, 30, 99.96 - 0.05 - 0.1375},
      // A secondary crown at 0.2: 2 m at 0.01, then 3 m at 0.005.
      {"secondary crown", 0x1 | 0x4, 30, 99.96 - 0.02 - 0.015 - 0.1375},
      // Island to island: only the apron and the outer band.
      {"island to island", 0x1 | 0x8, 30, 99.6975},
      {"crown lines off", 0x4, 30, 99.6975},
  };
  for (const Case& c : cases) {
    junction_->Surface.Flags = c.crownFlags;
    EXPECT_NEAR(RoundelElevationAt(junction_.get(), c.radius * kMetre, 1.0) / kMetre, c.level, 1e-9) << c.name;
    // The same through the point service, in any direction.
    EXPECT_NEAR(LevelAt(c.radius * std::cos(2.0), c.radius * std::sin(2.0)), c.level, 1e-9) << c.name;
  }
}

TEST_F(RoundelLevelsTest, APlaneCrossSlopeLeansTheWholeRoundel) {
  junction_->Surface.LevelFlags |= kSurfacePlaneCrossSlope;
  junction_->Surface.CrossSlope = 0.01;
  junction_->Surface.CrossSlopeDirection = 0;
  EXPECT_NEAR(LevelAt(10, 0), 99.9, 1e-9);
  EXPECT_NEAR(LevelAt(-10, 0), 100.1, 1e-9);
  EXPECT_NEAR(LevelAt(0, 10), 100, 1e-9);
  EXPECT_NEAR(LevelAt(0, 0), 100, 1e-9);
  // Without the flag the lean is not applied.
  junction_->Surface.LevelFlags = kSurfaceLevelsOn;
  EXPECT_NEAR(LevelAt(10, 0), 100, 1e-9);
}

TEST_F(RoundelLevelsTest, NoLevelsWithLevelsOffOrForAnIntersection) {
  junction_->Surface.LevelFlags = 0;
  EXPECT_EQ(LevelAt(22, 0), 0);
  EXPECT_EQ(RoundelElevationAt(junction_.get(), 22 * kMetre, 0), 0);
  junction_->Surface.LevelFlags = kSurfaceLevelsOn;
  junction_->Type = kJunctionKindIntersection;
  EXPECT_EQ(LevelAt(22, 0), 0);
  junction_->Type = kJunctionKindRoundabout;
  EXPECT_EQ(CalcElevationOnRoundelPoint(nullptr, &junction_->Location, 0), 0);
  EXPECT_EQ(CalcElevationOnRoundelPoint(junction_.get(), nullptr, 0), 0);
}

TEST_F(RoundelLevelsTest, ABandStepNeedsWidthSlopeAndAPointBeyondItsStart) {
  EXPECT_EQ(CrossSlopeBandStep(0, 3, 2, 0.5), -1);
  EXPECT_EQ(CrossSlopeBandStep(0, 1, 2, 0.5), -0.5);
  EXPECT_EQ(CrossSlopeBandStep(0, 3, 2, -0.5), 1);
  EXPECT_EQ(CrossSlopeBandStep(0, 3, 0, 0.5), 0);
  EXPECT_EQ(CrossSlopeBandStep(0, 3, -2, 0.5), 0);
  EXPECT_EQ(CrossSlopeBandStep(0, 0, 2, 0.5), 0);
  EXPECT_EQ(CrossSlopeBandStep(0, 3, 2, 0), 0);
}

TEST_F(RoundelLevelsTest, CirculatoryLaneCentres) {
  double r = 0;
  ASSERT_TRUE(CirculatoryLaneCentreRadius(junction_.get(), 0, &r));
  EXPECT_EQ(r, 19.5 * kMetre);
  ASSERT_TRUE(CirculatoryLaneCentreRadius(junction_.get(), 1, &r));
  EXPECT_EQ(r, 24.5 * kMetre);
  for (int32_t lane : {-1, 2, 16}) EXPECT_FALSE(CirculatoryLaneCentreRadius(junction_.get(), lane, &r)) << lane;
  EXPECT_FALSE(CirculatoryLaneCentreRadius(junction_.get(), 0, nullptr));
}

// ---------------------------------------------------------------------------
// Surface inputs from the ground

int32_t gProfileCalls = 0;
int32_t FakeProfile(DrawingSettings*, const CADObjectIdentifier*, const CADObjectIdentifier*, const sPoint*,
                    const sPoint*, double* level, double* grade) {
  ++gProfileCalls;
  *level = 7 * kMetre;
  *grade = 0.03;
  return 1;
}

int32_t NoGround(DoFuncData*, CorvaldCadEntity*, int32_t, int32_t, const sPoint*, double*, double, int32_t) {
  return -1;
}

class GroundLevelsTest : public RoundelLevelsTest {
 protected:
  void SetUp() override {
    RoundelLevelsTest::SetUp();
    junction_->HostData.SurfaceCADObjectID.Present = 1;
    junction_->Surface.ElevationAtCenter = 1;
    junction_->Surface.CrossSlopeDirection = 0.25;
  }
  // The plane z = 50 m + 0.01 x.
  static path_testing::AnalyticTerrain Plane() {
    path_testing::AnalyticTerrain t;
    t.Base = 50 * kMetre;
    t.SlopeX = 0.01;
    return t;
  }
  JunctionArm* East() { return ArmAt(junction_.get(), 0); }
  JunctionArm* West() { return ArmAt(junction_.get(), 2); }
};

TEST_F(GroundLevelsTest, ThePlaneGivesTheCentreTheLowDirectionAndEachArmsLevelAndGrade) {
  path_testing::TerrainFake terrain(Plane());
  ASSERT_EQ(SampleSurfaceLevelsFromGround(junction_.get()), 1);
  EXPECT_NEAR(junction_->Surface.ElevationAtCenter, 50 * kMetre, 1e-6);
  EXPECT_NEAR(junction_->Surface.CrossSlopeDirection, kPi, 1e-12);
  // The east arm's blend point is 40 m out and it heads west, downhill.
  EXPECT_NEAR(East()->ElevationAtStart, 50.4 * kMetre, 1e-3);
  EXPECT_NEAR(East()->GradeAtStart, 0.01, 1e-9);
  EXPECT_NEAR(West()->ElevationAtStart, 49.6 * kMetre, 1e-3);
  EXPECT_NEAR(West()->GradeAtStart, -0.01, 1e-9);
  EXPECT_NEAR(ArmAt(junction_.get(), 1)->GradeAtStart, 0, 1e-9);
  // A negative cross slope turns the direction round.
  junction_->Surface.CrossSlope = -0.02;
  ASSERT_EQ(SampleSurfaceLevelsFromGround(junction_.get()), 1);
  EXPECT_NEAR(std::fabs(junction_->Surface.CrossSlopeDirection), 0, 1e-12);
}

// On the plane z = 50 m + 0.01 x the lowest ground round any circle about
// the centre lies due west (pi). A junction that is no roundabout has none
// by the roundabout's own rule (0), and its own lowest ground all the same.
TEST_F(GroundLevelsTest, TheLowestGroundOfAJunctionThatIsNoRoundabout) {
  path_testing::TerrainFake terrain(Plane());
  Junction* j = junction_.get();
  EXPECT_NEAR(RoundaboutLowestGroundDirection(j), kPi, 1e-12);
  EXPECT_NEAR(JunctionLowestGroundDirection(j), kPi, 1e-12);
  const int32_t kept = HeaderOf(j)->StructID;
  HeaderOf(j)->StructID = kStructIdJunctionIntersection;
  j->Type = kJunctionKindIntersection;
  bool found = true;
  EXPECT_EQ(RoundaboutLowestGroundDirection(j, &found), 0);
  EXPECT_FALSE(found);
  EXPECT_NEAR(JunctionLowestGroundDirection(j, &found), kPi, 1e-12);
  EXPECT_TRUE(found);
  HeaderOf(j)->StructID = kept;
  j->Type = kJunctionKindRoundabout;
}

TEST_F(GroundLevelsTest, FlagsKeepTheGivenValues) {
  path_testing::TerrainFake terrain(Plane());
  junction_->Surface.LevelFlags |= kSurfaceKeepCentreLevel | kSurfaceKeepCrossSlopeDirection;
  East()->ElevationFlags = kArmKeepGivenGrade;
  East()->ElevationAtStart = 3;
  East()->GradeAtStart = 0.5;
  ASSERT_EQ(SampleSurfaceLevelsFromGround(junction_.get()), 1);
  EXPECT_EQ(junction_->Surface.ElevationAtCenter, 1);
  EXPECT_EQ(junction_->Surface.CrossSlopeDirection, 0.25);
  EXPECT_EQ(East()->ElevationAtStart, 3);
  EXPECT_EQ(East()->GradeAtStart, 0.5);
  EXPECT_NEAR(West()->GradeAtStart, -0.01, 1e-9);  // the others still follow the ground
}

TEST_F(GroundLevelsTest, AGroundStepOf10mBesideOneSampleLeavesTheOthersGrade) {
  // East arm: blend point x = 40, samples at 39 (ahead) and 41 (behind).
  for (double stepAt : {41.0, 39.0}) {
    path_testing::AnalyticTerrain t = Plane();
    t.RidgeFrom = (stepAt - 0.25) * kMetre;
    t.RidgeTo = (stepAt + 0.25) * kMetre;
    t.RidgeHeight = 10.02 * kMetre;  // 10 m or more from the level at the blend point
    path_testing::TerrainFake terrain(t);
    ASSERT_EQ(SampleSurfaceLevelsFromGround(junction_.get()), 1);
    EXPECT_NEAR(East()->GradeAtStart, 0.01, 1e-9) << stepAt;
  }
  // A step just under 10 m still counts.
  path_testing::AnalyticTerrain t = Plane();
  t.RidgeFrom = 40.75 * kMetre;
  t.RidgeTo = 41.25 * kMetre;
  t.RidgeHeight = 9 * kMetre;
  path_testing::TerrainFake terrain(t);
  ASSERT_EQ(SampleSurfaceLevelsFromGround(junction_.get()), 1);
  EXPECT_NEAR(East()->GradeAtStart, (0.01 + (50.41 + 9 - 50.4)) / 2, 1e-9);
}

TEST_F(GroundLevelsTest, BothProfileReferencesTakeTheProfileAndAFailingOneFallsBack) {
  path_testing::TerrainFake terrain(Plane());
  East()->AlignmentCADObjectID.Present = 1;
  East()->ProfileCADObjectID.Present = 1;
  West()->AlignmentCADObjectID.Present = 1;  // only one reference: the ground
  // No profile service: the ground.
  ASSERT_EQ(SampleSurfaceLevelsFromGround(junction_.get()), 1);
  EXPECT_NEAR(East()->GradeAtStart, 0.01, 1e-9);
  gProfileCalls = 0;
  StoreSlot<slot::GetProfileElevationAtPoint>(::Settings, FakeProfile);
  ASSERT_EQ(SampleSurfaceLevelsFromGround(junction_.get()), 1);
  EXPECT_EQ(gProfileCalls, 1);
  EXPECT_EQ(East()->ElevationAtStart, 7 * kMetre);
  EXPECT_EQ(East()->GradeAtStart, 0.03);
  EXPECT_NEAR(West()->GradeAtStart, -0.01, 1e-9);
}

TEST_F(GroundLevelsTest, SamplesThatCannotBeHadKeepTheStoredValues) {
  StoreSlot<slot::GetGroundElevationAtPoint>(::Settings, NoGround);
  East()->ElevationAtStart = 3;
  East()->GradeAtStart = 0.5;
  ASSERT_EQ(SampleSurfaceLevelsFromGround(junction_.get()), 1);
  EXPECT_EQ(junction_->Surface.ElevationAtCenter, 1);
  EXPECT_EQ(junction_->Surface.CrossSlopeDirection, 0.25);
  EXPECT_EQ(East()->ElevationAtStart, 3);
  EXPECT_EQ(East()->GradeAtStart, 0.5);
  ClearSlot<slot::GetGroundElevationAtPoint>(::Settings);
  // The slot empty altogether: the same.
  ASSERT_EQ(SampleSurfaceLevelsFromGround(junction_.get()), 1);
  EXPECT_EQ(junction_->Surface.ElevationAtCenter, 1);
}

TEST_F(GroundLevelsTest, NothingIsSampledWithLevelsOffOrWithoutASurface) {
  path_testing::TerrainFake terrain(Plane());
  junction_->Surface.LevelFlags = 0;
  EXPECT_EQ(SampleSurfaceLevelsFromGround(junction_.get()), -1);
  EXPECT_EQ(SampleSurfaceLevelsFromGround(nullptr), -1);
  junction_->Surface.LevelFlags = kSurfaceLevelsOn;
  junction_->HostData.SurfaceCADObjectID.Present = 0;
  EXPECT_EQ(SampleSurfaceLevelsFromGround(junction_.get()), 1);
  EXPECT_EQ(junction_->Surface.ElevationAtCenter, 1);
}

}  // namespace

}  // namespace jtn_roundel_levels_test
}  // namespace
