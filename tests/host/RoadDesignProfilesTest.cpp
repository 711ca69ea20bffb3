// Road-design profiles read by the engine: levels and grades at the station
// of a point, and a profile read in its profile view.
#include <gtest/gtest.h>

#include "FollowPts.h"
#include "RoadDesignFixture.h"
#include "host/krx/KRX_Input.h"
#include "host/landrix/net/LANDRIX_HostAccess.h"
#include "host/landrix/net/LANDRIX_Profiles.h"
#include "lib_dwg.h"

namespace {
namespace host_road_design_profiles_test {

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

// ---------------------------------------------------------------------------
// Picking the line of a vertical-clearance drive

int32_t RecordBox(WindowHandle, int32_t id, int32_t, int32_t, const char16_t*, const char16_t*) {
  extension_test::Calls().push_back("Box " + std::to_string(id));
  return 1;
}

class ProfilePickTest : public RoadDesignProfileTest {
 protected:
  void SetUp() override {
    RoadDesignProfileTest::SetUp();
    kovex::SetView({25, -75}, 40);
  }
  void TearDown() override {
    ReleaseFollowPoints(&points_);
    RoadDesignProfileTest::TearDown();
  }
  // Picks with the line drives' outputs: 1 picked, 0 given up.
  int32_t Pick(int32_t forVerticalClearance) {
    SelectObjectOutputs outputs;
    outputs.Option = &option_;
    outputs.FollowPoints = &points_;
    outputs.PickedPoint = &picked_;
    outputs.PickedObject = &object_;
    outputs.PickedObjectHasProfiles = &hasProfiles_;
    outputs.PickedObjectName = &name_;
    return UserSelectObject(forVerticalClearance, 0, nullptr, 0, 0, 0, nullptr, outputs);
  }
  std::vector<sPoint> Points() const {
    std::vector<sPoint> points;
    for (auto* node = static_cast<const FollowPts*>(points_.Head); node; node = NextFollowPts(node))
      points.push_back(node->Point);
    return points;
  }
  LinkedList points_{};
  sPoint picked_{};
  CADObjectIdentifier object_{};
  int32_t option_ = 0, hasProfiles_ = 0;
  std::u16string name_;
  extension_test::SlotDouble boxes_{slot::DisplayMsgBox, RecordBox};
};

// The profile runs in its view from (0, -75) at station 0 to (49.75,
// -74.005) at station 49.75, rising 0.02 a station: picked nearer its end,
// it is followed from the end.
TEST_F(ProfilePickTest, AProfileIsFollowedFromTheEndNearerThePick) {
  AddView(1);
  const struct {
    const char16_t* Pick;
    double FirstX, FirstY, LastX, LastY;
  } cases[] = {
      {u"5,-74.9", 0, -75, 49.75, -74.005},
      {u"45,-74.1", 49.75, -74.005, 0, -75},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing_support::U8(c.Pick));
    Answer({c.Pick});
    ASSERT_EQ(Pick(1), 1);
    const std::vector<sPoint> points = Points();
    ASSERT_EQ(points.size(), 200u);
    EXPECT_NEAR(points.front().x, c.FirstX, 1e-9);
    EXPECT_NEAR(points.front().y, c.FirstY, 1e-9);
    EXPECT_NEAR(points.back().x, c.LastX, 1e-9);
    EXPECT_NEAR(points.back().y, c.LastY, 1e-9);
    EXPECT_EQ(IdOfIdentifier(&object_), profileId_);
  }
  EXPECT_TRUE(extension_test::Calls().empty());
}

// A profile shown in two views, or drawn in a view exaggerated ten times,
// is refused with its message box and the pick is asked again. Each road
// runs 50 east, its profile rising from 100 to 101, its views' datum 95:
// at station 5 the profile lies 5.1 times the exaggeration above a view's
// origin.
TEST_F(ProfilePickTest, AProfileInSeveralViewsOrExaggeratedIsRefused) {
  kovex::SetView({25, -150}, 200);
  const struct {
    const char16_t* Road;
    double OriginY;
    std::vector<double> Views;
    const char16_t* Pick;
    const char* Box;
  } cases[] = {
      {u"Road B", -120, {1, 1}, u"5,-114.9", "Box 761"},
      {u"Road C", -240, {10}, u"5,-189", "Box 760"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing_support::U8(c.Road));
    const KvDbObjectId roadId = AddAlignment(c.Road, 50);
    landrix::LndcAlignment* road = nullptr;
    ASSERT_EQ(kvdbOpenObject(road, roadId, Kv::kForWrite), Kv::eOk);
    auto* profile = landrix::LndcProfile::createByLayout(std::u16string(c.Road) + u" Design", *road);
    profile->addFixedTangent({0, 100}, {50, 101});
    road->addProfile(Add(profile));
    for (double exaggeration : c.Views) {
      auto* view = new landrix::LndcProfileView();
      view->setAlignment(roadId);
      view->setOrigin({0, c.OriginY, 0});
      view->setDatum(95);
      view->setEndStation(50);
      view->setExaggeration(exaggeration);
      road->addProfileView(Add(view));
    }
    road->close();
    extension_test::Calls().clear();
    Answer({c.Pick, u"^C"});
    EXPECT_EQ(Pick(1), 0);
    EXPECT_EQ(extension_test::Calls(), std::vector<std::string>{c.Box}) << testing_support::U8(kovex::Transcript());
    EXPECT_EQ(points_.Head, nullptr);
  }
}

// An alignment picked for a drive gives its line, its name and that it has
// profiles; for a vertical clearance it is no line to follow.
TEST_F(ProfilePickTest, AnAlignmentGivesItsNameAndHasProfiles) {
  kovex::SetView({25, 0}, 40);
  Answer({u"20,0"});
  ASSERT_EQ(Pick(0), 1);
  const std::vector<sPoint> points = Points();
  ASSERT_GE(points.size(), 2u);
  EXPECT_NEAR(points.front().x, 0, 1e-9);
  EXPECT_NEAR(points.back().x, 50, 1e-9);
  EXPECT_NEAR(points.back().y, 0, 1e-9);
  EXPECT_EQ(hasProfiles_, 1);
  EXPECT_EQ(name_, u"Road A");
  Answer({u"20,0", u"^C"});
  EXPECT_EQ(Pick(1), 0);
  EXPECT_EQ(hasProfiles_, 0);
  EXPECT_EQ(name_, u"");
}

}  // namespace

}  // namespace host_road_design_profiles_test
}  // namespace
