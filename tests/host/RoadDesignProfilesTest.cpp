// Road-design profiles read by the engine: levels and grades at the station
// of a point, and a profile read in its profile view.
#include <gtest/gtest.h>

#include "RoadDesignFixture.h"
#include "host/landrix/net/LANDRIX_HostAccess.h"
#include "host/landrix/net/LANDRIX_Profiles.h"
#include "lib_dwg.h"

namespace {

using road_design_test::RoadDesignTest;

class RoadDesignProfileTest : public RoadDesignTest {
 protected:
  void SetUp() override {
    RoadDesignTest::SetUp();
    roadId_ = AddAlignment(u"Road A", 50);
    landrix::LndcAlignment* road = nullptr;
    ASSERT_EQ(kvdbOpenObject(road, roadId_, Kv::kForWrite), Kv::eOk);
    auto* profile = landrix::LndcProfile::createByLayout(u"Road A Design", *road);
    profile->addFixedTangent({0, 100}, {50, 101});
    profileId_ = Add(profile);
    road->addProfile(profileId_);
    road->close();
    SetIdentifier(&road_, roadId_, 0);
    SetIdentifier(&profile_, profileId_, 0);
  }

  // Adds a profile view of the road with that exaggeration.
  void AddView(double exaggeration) {
    auto* view = new landrix::LndcProfileView();
    view->setAlignment(roadId_);
    view->setOrigin({0, -80, 0});
    view->setDatum(95);
    view->setEndStation(50);
    view->setExaggeration(exaggeration);
    const KvDbObjectId viewId = Add(view);
    landrix::LndcAlignment* road = nullptr;
    ASSERT_EQ(kvdbOpenObject(road, roadId_, Kv::kForWrite), Kv::eOk);
    road->addProfileView(viewId);
    road->close();
  }

  KvDbObjectId roadId_, profileId_;
  CADObjectIdentifier road_{}, profile_{};
};

TEST_F(RoadDesignProfileTest, ElevationAndGradeAtTheStationOfAPointTowardsTheTarget) {
  const struct {
    const char* Name;
    sPoint Point, Target;
    double Elevation, Grade;
  } cases[] = {
      {"on the road, target ahead", {25, 0, 0}, {30, 0, 0}, 100.5, 0.02},
      {"beside the road, target ahead", {25, 7, 0}, {40, -3, 0}, 100.5, 0.02},
      {"target behind", {25, 0, 0}, {10, 0, 0}, 100.5, -0.02},
      {"beyond the end: the end station", {60, 2, 0}, {70, 0, 0}, 101, 0.02},
      {"before the start: the start station", {-5, 0, 0}, {10, 0, 0}, 100, 0.02},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    double elevation = 0, grade = 0;
    ASSERT_EQ(GetProfileElevationAtPoint(settings_, &road_, &profile_, &c.Point, &c.Target, &elevation, &grade), 1);
    EXPECT_NEAR(elevation, c.Elevation, 1e-9);
    EXPECT_NEAR(grade, c.Grade, 1e-12);
  }
  const sPoint point{25, 0, 0};
  double elevation = 7, grade = 7;
  CADObjectIdentifier none{};
  EXPECT_EQ(GetProfileElevationAtPoint(settings_, &road_, &none, &point, &point, &elevation, &grade), -1);
  EXPECT_EQ(elevation, 0);
  EXPECT_EQ(grade, 0);
}

TEST_F(RoadDesignProfileTest, AProfileReadInItsViewWithTheViewsScale) {
  AddView(1);
  sPLine line;
  double factor = 0;
  bool scalingError = true, multipleViews = true;
  ASSERT_TRUE(ExtractAlignmentFromLandrixProfile(profileId_, &line, &factor, &scalingError, &multipleViews));
  EXPECT_EQ(factor, 1);
  EXPECT_FALSE(scalingError);
  EXPECT_FALSE(multipleViews);
  int count = 0;
  for (const sPLineVertex* v = line.FirstVertex; v; v = v->Next) ++count;
  EXPECT_EQ(count, 200);  // stations 0, 0.25 ... 49.75
  ASSERT_NE(line.FirstVertex, nullptr);
  EXPECT_NEAR(line.FirstVertex->y, -80 + 5, 1e-9);
  EXPECT_NEAR(line.LastVertex->x, 49.75, 1e-9);
  sPLine::Drop(&line);
}

TEST_F(RoadDesignProfileTest, ExaggeratedOrSeveralViewsAreReported) {
  AddView(10);
  sPLine line;
  double factor = 0;
  bool scalingError = false, multipleViews = true;
  ASSERT_TRUE(ExtractAlignmentFromLandrixProfile(profileId_, &line, &factor, &scalingError, &multipleViews));
  EXPECT_TRUE(scalingError);
  EXPECT_FALSE(multipleViews);
  sPLine::Drop(&line);
  AddView(1);
  ASSERT_TRUE(ExtractAlignmentFromLandrixProfile(profileId_, nullptr, &factor, &scalingError, &multipleViews));
  EXPECT_TRUE(multipleViews);
  // Every view is measured: the first, distorted one sets the error even
  // though the points come from the last, undistorted one.
  EXPECT_TRUE(scalingError);
}

// With several views the points come from the last view alone, once: its
// 200 stations 0, 0.25 ... 49.75 at its own vertical scale.
TEST_F(RoadDesignProfileTest, OfSeveralViewsTheLastGivesThePointsOnce) {
  const struct {
    const char* Name;
    std::vector<double> Views;  // exaggerations, first to last
    double FirstY;              // y of the first point: -80 + (100 - 95) x the last view's exaggeration
    bool ScalingError;
  } cases[] = {
      {"distorted first, plain last", {10, 1}, -75, true},
      {"plain first, distorted last", {1, 10}, -30, true},
      {"both plain", {1, 1}, -75, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TearDown();
    SetUp();
    for (const double exaggeration : c.Views) AddView(exaggeration);
    sPLine line;
    double factor = 0;
    bool scalingError = !c.ScalingError, multipleViews = false;
    ASSERT_TRUE(ExtractAlignmentFromLandrixProfile(profileId_, &line, &factor, &scalingError, &multipleViews));
    EXPECT_TRUE(multipleViews);
    EXPECT_EQ(scalingError, c.ScalingError);
    EXPECT_EQ(factor, 1);
    int count = 0;
    for (const sPLineVertex* v = line.FirstVertex; v; v = v->Next) ++count;
    EXPECT_EQ(count, 200);
    ASSERT_NE(line.FirstVertex, nullptr);
    EXPECT_NEAR(line.FirstVertex->y, c.FirstY, 1e-9);
    sPLine::Drop(&line);
  }
}

}  // namespace
