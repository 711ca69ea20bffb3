// The transition curve: a scratch copy of a rigid truck's path turned at full
// lock from a start point and heading until its steered wheels point along
// the target bearing; the source path untouched, the trace and end point,
// a short budget, refusals.
#include <gtest/gtest.h>

#include <cmath>

#include "PathTestSupport.h"
#include "drv/DRV_TransitionCurve.h"
#include "lib_geom.h"

using namespace library_builder;
using namespace path_testing;

namespace {

class TransitionCurveTest : public PathTest {
 protected:
  void SetUp() override {
    PathTest::SetUp();
    path_ = NewPath(library_, AddRigidTruck(library_).Vehicle);
    ASSERT_NE(path_, nullptr);
    data_.Path = path_;
    data_.TraceCallback = TransitionCurveCallback;
    data_.TraceStart = {10, 5, 0};
    data_.TraceStartHeading = 0;
    data_.TraceEndHeading = kHalfPi;
  }
  void TearDown() override {
    data_.Trace.Drop();
    PathTest::TearDown();
  }
  std::vector<sPoint> Trace() const {
    std::vector<sPoint> points;
    for (const sPLineVertex* v = data_.Trace.FirstVertex; v; v = v->Next) points.push_back(v->Point);
    return points;
  }
  PathHeader* path_ = nullptr;
  VehiclePathData data_;
};

TEST_F(TransitionCurveTest, AQuarterTurnToTheLeft) {
  const int32_t points = Count(path_->Points);
  const int32_t objects = Count(settings_->Objects);
  const sPoint sourceStart = UnitLocationsOf(FirstPoint(path_))[0].Point;
  ASSERT_EQ(data_.TraceCallback(&data_), 1);
  const std::vector<sPoint> trace = Trace();
  ASSERT_GT(trace.size(), 10u);
  EXPECT_DOUBLE_EQ(trace.front().x, 10);
  EXPECT_DOUBLE_EQ(trace.front().y, 5);
  EXPECT_DOUBLE_EQ(data_.TraceEnd.x, trace.back().x);
  EXPECT_DOUBLE_EQ(data_.TraceEnd.y, trace.back().y);
  // Turned left: ahead and to the left of the start.
  EXPECT_GT(trace.back().x, 10);
  EXPECT_GT(trace.back().y, 5);
  // The source path is as it was; the scratch path is gone.
  EXPECT_EQ(Count(path_->Points), points);
  EXPECT_EQ(Count(path_->Sections), 0);
  EXPECT_EQ(Count(settings_->Objects), objects);
  EXPECT_DOUBLE_EQ(UnitLocationsOf(FirstPoint(path_))[0].Point.x, sourceStart.x);
  // A second call replaces the trace.
  ASSERT_EQ(data_.TraceCallback(&data_), 1);
  EXPECT_EQ(Trace().size(), trace.size());
}

// The scratch path is gone after the call, so the steered wheels are seen
// through the trace: the lead unit's last step runs along its steered wheels,
// which then point along the target bearing. A target on the vehicle's axis
// is turned towards at full lock to the right.
TEST_F(TransitionCurveTest, TheCurveEndsWithTheSteeredWheelsAlongTheBearing) {
  const struct {
    const char* name;
    double bearing;
    bool left;
  } cases[] = {
      {"quarter turn left", kHalfPi, true},
      {"quarter turn right", -kHalfPi, false},
      {"eighth turn left", kHalfPi / 2, true},
      {"three eighths left", 3 * kHalfPi / 2, true},
      {"slight turn right", -0.3, false},
      {"straight behind, on the axis", kPi, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    data_.TraceEndHeading = c.bearing;
    ASSERT_EQ(data_.TraceCallback(&data_), 1);
    const std::vector<sPoint> trace = Trace();
    ASSERT_GE(trace.size(), 3u);
    const sPoint& a = trace[trace.size() - 2];
    const sPoint& b = trace.back();
    EXPECT_NEAR(modAngle(std::atan2(b.y - a.y, b.x - a.x) - c.bearing), 0, 1e-4);
    // Turned to the target's side from the first step on.
    EXPECT_EQ(trace[1].y > 5, c.left);
    EXPECT_EQ(b.y > 5, c.left);
  }
}

// The curve starts along the heading it is given, whatever the heading of
// the source path, and turns to the side the bearing lies on from there.
TEST_F(TransitionCurveTest, TheCurveLeavesAlongTheGivenStartHeading) {
  const struct {
    const char* name;
    double heading;
    double turn;  // of the target bearing from the heading
  } cases[] = {
      {"north-west, a quarter turn left", 2.0, kHalfPi},
      {"north-west, a quarter turn right", 2.0, -kHalfPi},
      {"south, an eighth turn left", -kHalfPi, kHalfPi / 2},
      // Heading west the units point along +x exactly, so a target straight
      // behind lies exactly on the vehicle's axis: turned to the right.
      {"west, the target straight behind on the axis", kPi, -kPi},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    data_.TraceStartHeading = c.heading;
    data_.TraceEndHeading = modAngle(c.heading + c.turn);
    ASSERT_EQ(data_.TraceCallback(&data_), 1);
    const std::vector<sPoint> trace = Trace();
    ASSERT_GE(trace.size(), 3u);
    EXPECT_DOUBLE_EQ(trace.front().x, 10);
    EXPECT_DOUBLE_EQ(trace.front().y, 5);
    // The first step runs along the heading, turned by at most a step's arc.
    const double first = std::atan2(trace[1].y - trace[0].y, trace[1].x - trace[0].x);
    EXPECT_LT(std::fabs(modAngle(first - c.heading)), 0.05);
    // It ends with the wheels along the bearing, on the bearing's side.
    const sPoint& a = trace[trace.size() - 2];
    const sPoint& b = trace.back();
    EXPECT_NEAR(modAngle(std::atan2(b.y - a.y, b.x - a.x) - data_.TraceEndHeading), 0, 1e-4);
    const double aside = -std::sin(c.heading) * (b.x - 10) + std::cos(c.heading) * (b.y - 5);
    EXPECT_EQ(aside > 0, c.turn > 0);
  }
}

// A budget of 2 m is eight steps of 0.25 m: the eighth step uses it up, which
// fails the section as too long before the bearing is reached; the trace
// holds the start and the eight points driven.
TEST_F(TransitionCurveTest, AShortBudgetEndsWhereItRanOut) {
  FirstModel(path_)->MaxPathSectionLength = 2000000;  // 2 m
  CalculateModelValues(path_, FirstModel(path_));
  ASSERT_EQ(FirstModel(path_)->StorageIntervalInDU, 0.25);
  EXPECT_EQ(data_.TraceCallback(&data_), -1);
  const std::vector<sPoint> trace = Trace();
  ASSERT_GT(trace.size(), 1u);
  EXPECT_LE(trace.size(), 10u);
  EXPECT_EQ(trace.size(), 9u);
  EXPECT_DOUBLE_EQ(trace.front().x, 10);
  EXPECT_DOUBLE_EQ(trace.front().y, 5);
  EXPECT_DOUBLE_EQ(data_.TraceEnd.x, trace.back().x);
  EXPECT_DOUBLE_EQ(data_.TraceEnd.y, trace.back().y);
}

TEST_F(TransitionCurveTest, Refusals) {
  EXPECT_EQ(TransitionCurveCallback(nullptr), -1);
  VehiclePathData none;
  EXPECT_EQ(TransitionCurveCallback(&none), -1);
  // A path without a vehicle gives no copy to drive: no trace, the end at
  // the start.
  data_.Path = NewPath();
  data_.TraceEnd = {1, 2, 3};
  EXPECT_EQ(TransitionCurveCallback(&data_), -1);
  EXPECT_TRUE(data_.Trace.IsEmpty());
  EXPECT_DOUBLE_EQ(data_.TraceEnd.x, 10);
  EXPECT_DOUBLE_EQ(data_.TraceEnd.y, 5);
}

}  // namespace
