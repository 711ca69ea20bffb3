// Path maximum markers: the peaks of the steering and of the articulation
// along a path, and the wedges, radius lines, arrowheads and crosses that
// mark them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "CaptureSink.h"
#include "DrawingSettings.h"
#include "EngineFixture.h"
#include "EnvelopeFixture.h"
#include "rpt/RPT_PathMaxima.h"
#include "SpineVehicle.h"
#include "Units.h"

namespace {

using envelope_fixture::Pose;
using envelope_fixture::SyntheticPath;
using testing_support::CaptureSink;

// The points of a captured polyline, as the capture writes them.
std::string PointsOf(const std::string& line) {
  const size_t begin = line.find("poly ") + 5;
  return line.substr(begin, line.find(" closed") - begin);
}

// The n-th point (from 0) of a captured polyline.
std::string PointOf(const std::string& line, int32_t n) {
  std::string points = PointsOf(line);
  for (int32_t i = 0; i < n; ++i) points = points.substr(points.find(' ') + 1);
  return points.substr(0, points.find(' '));
}

// Two units, the front one steered, facing +x (headings point rearwards);
// step i lies at x = 10 i with the given steering, the rear unit turned by
// the given articulation.
std::vector<Pose> Poses(const std::vector<double>& steering, const std::vector<double>& articulation = {}) {
  std::vector<Pose> poses;
  for (size_t i = 0; i < steering.size(); ++i) {
    Pose pose;
    UnitLocation front{};
    front.Point = sPoint{10.0 * double(i), 0, 0};
    front.Angle = kPi;
    front.EFCutInPtOffset = 4;
    UnitLocation rear = front;
    rear.Point.x -= 6;
    rear.Angle = modAngle(kPi + (i < articulation.size() ? articulation[i] : 0.0));
    pose.Units = {front, rear};
    pose.Steering = steering[i];
    poses.push_back(pose);
  }
  return poses;
}

class PathMaximaTest : public testing_support::EngineTest {
 protected:
  // A context drawing the path with its maximum attributes into the capture.
  void Prepare(SyntheticPath& path, DoFuncData* context) {
    path.vehicle->SteeredSpineUnit = 0;
    path.vehicle->OverallWidth = 2.5;
    SpineUnitsOf(path.vehicle)[0].EFSteeredAxleOffset = 0;
    block_.Attributes[0].RGB = 0xff;
    block_.Attributes[1].RGB = 0xff00;
    context->CoreObject = path.path;
    context->Attributes = &block_;
    sink_.Attach(context);
  }
  ReportAttribDetails block_{};
  CaptureSink sink_;
};

TEST_F(PathMaximaTest, EachRunOfOneSignIsMarkedAtItsPeak) {
  struct Case {
    const char* name;
    std::vector<double> steering;
    std::vector<std::string> axles;  // the marked steps' axle points
  };
  const Case cases[] = {
      {"a peak in each run", {0.2, 0.3, -0.2, -0.1}, {"(10,0,0)", "(20,0,0)"}},
      {"a run still rising at the end", {0.1, 0.2}, {"(10,0,0)"}},
      {"a peak on the first step", {-0.4, -0.1}, {"(0,0,0)"}},
      {"equal values keep the first", {0.3, 0.3}, {"(0,0,0)"}},
      {"within the threshold", {0.005, -0.01, 0.0, 0.01}, {}},
  };
  for (const Case& c : cases) {
    SyntheticPath path(Poses(c.steering), kForwards, 10.0);
    DoFuncData context;
    sink_ = CaptureSink();
    Prepare(path, &context);
    EXPECT_EQ(DrawPathMaximumMarkers(&context, 0, kMaximumSteering), 1) << c.name;
    std::vector<std::string> axles;
    for (const std::string& line : sink_.Lines()) axles.push_back(PointOf(line, 1));
    EXPECT_EQ(axles, c.axles) << c.name;
  }
}

TEST_F(PathMaximaTest, MarkersAreSizedByTheVehiclesWidth) {
  // tan(steering) = 0.5: the turn centre lies 8 to the left of the cut-in
  // point 4 behind the axle.
  SyntheticPath path(Poses({std::atan(0.5)}), kForwards, 10.0);
  DoFuncData context;
  Prepare(path, &context);
  const PathPoint* step = FirstPoint(path.path);
  sPoint centre{};
  ASSERT_EQ(CalcTurnCentrePoint(&context, step, &centre), 1);
  EXPECT_NEAR(centre.x, -4.0, 1e-9);
  EXPECT_NEAR(centre.y, 8.0, 1e-9);

  EXPECT_EQ(DrawPathMaximumMarker(&context, step, 0, kMaximumSteering), 1);
  EXPECT_EQ(DrawPathMaximumMarker(&context, step, 0, kMaximumRadius), 1);
  const double u = std::atan2(8.0, -4.0);
  const auto point = [](double x, double y) {
    return "(" + testing_support::Rounded(x) + "," + testing_support::Rounded(y) + ",0)";
  };
  const std::vector<std::string> expected = {
      // the wedge, radius 1.25, opening from straight ahead by the steering
      point(1.25, 0) + " (0,0,0) " + point(1.25 * std::cos(std::atan(0.5)), 1.25 * std::sin(std::atan(0.5))),
      // the radius line, whole, and its arrowhead (arms 0.5) at the axle
      "(0,0,0) (-4,8,0)",
      point(0.5 * std::cos(u - kPi / 6), 0.5 * std::sin(u - kPi / 6)) + " (0,0,0) " +
          point(0.5 * std::cos(u + kPi / 6), 0.5 * std::sin(u + kPi / 6)),
      // the cross, 0.5 across, at the centre
      "(-3.75,8,0) (-4.25,8,0)",
      "(-4,8.25,0) (-4,7.75,0)",
  };
  ASSERT_EQ(sink_.Lines().size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(PointsOf(sink_.Lines()[i]), expected[i]) << i;
    EXPECT_NE(sink_.Lines()[i].find("closed=0"), std::string::npos);
    EXPECT_NE(sink_.Lines()[i].find("pair=1"), std::string::npos);
    EXPECT_NE(sink_.Lines()[i].find("rgb=0xff "), std::string::npos);
  }
}

TEST_F(PathMaximaTest, ALeaderLongerThanItsLimitIsCutAndItsArrowTurnsRound) {
  SyntheticPath path(Poses({std::atan(0.5)}), kForwards, 10.0);
  DoFuncData context;
  Prepare(path, &context);
  // The limit is in drawing units: half a unit each makes it half as long.
  ScalingUnitDetails half{};
  half.Factor = 0.5;
  DrawingSettings settings{};
  settings.DrawingUnits = &half;
  settings.UnitsPerDrawingUnit = 1.0;
  context.Settings = &settings;
  const sPoint axle{0, 0, 0}, centre{-4, 8, 0};
  int32_t shortened = 0;
  EXPECT_EQ(DrawMaximumLeader(&context, nullptr, &axle, &centre, Distance2D(&axle, &centre), &shortened), 1);
  EXPECT_EQ(shortened, 1);
  EXPECT_EQ(PointsOf(sink_.Lines().back()), "(0,0,0) (-2,4,0)");
  EXPECT_EQ(DrawMaximumLeader(&context, nullptr, &axle, &centre, 0.0, &shortened), 1);
  EXPECT_EQ(shortened, 0);
  EXPECT_EQ(PointsOf(sink_.Lines().back()), "(0,0,0) (-4,8,0)");
  EXPECT_EQ(DrawMaximumLeader(&context, nullptr, &axle, nullptr, 1.0, &shortened), 1);
  EXPECT_EQ(sink_.Lines().size(), 2u);

  // The radius line: its arrowhead points away from the centre.
  sink_ = CaptureSink();
  sink_.Attach(&context);
  DrawMaximumRadiusLine(&context, nullptr, &axle, &centre);
  const double u = std::atan2(8.0, -4.0) + kPi;
  EXPECT_EQ(PointOf(sink_.Lines()[1], 0), "(" + testing_support::Rounded(0.5 * std::cos(u - kPi / 6)) + "," +
                                              testing_support::Rounded(0.5 * std::sin(u - kPi / 6)) + ",0)");
  // A line with an arrowhead at each end.
  sink_ = CaptureSink();
  sink_.Attach(&context);
  context.Settings = nullptr;
  EXPECT_EQ(DrawMaximumArrowLine(&context, nullptr, &axle, &centre), 1);
  ASSERT_EQ(sink_.Lines().size(), 3u);
  EXPECT_EQ(PointOf(sink_.Lines()[1], 1), "(0,0,0)");
  EXPECT_EQ(PointOf(sink_.Lines()[2], 1), "(-4,8,0)");
  // The arms of the far end's arrowhead point back along the line, towards
  // the axle: u = atan2(0 - 8, 0 - (-4)).
  const double back = std::atan2(-8.0, 4.0);
  for (int32_t arm : {0, 2}) {
    const double t = back + (arm == 0 ? -kPi / 6 : kPi / 6);
    EXPECT_EQ(PointOf(sink_.Lines()[2], arm), "(" + testing_support::Rounded(-4 + 0.5 * std::cos(t)) + "," +
                                                   testing_support::Rounded(8 + 0.5 * std::sin(t)) + ",0)")
        << arm;
  }
}

// The radius line's limit is its own length: in drawing units of one
// internal unit each the line is whole and its arrowhead at the axle points
// to the centre, whatever the length (the square of a root may come out an
// ulp below or above the squared length it was taken from); in half units it
// is cut to half and the arrowhead turns round.
TEST_F(PathMaximaTest, ARadiusLineIsCutOnlyInDrawingUnitsSmallerThanOne) {
  SyntheticPath path(Poses({std::atan(0.5)}), kForwards, 10.0);
  DoFuncData context;
  Prepare(path, &context);
  struct Case {
    const char* name;
    double factor;
    sPoint centre;
    bool cut;
  };
  const Case cases[] = {{"whole units", 1.0, {0.37, -1.13, 0}, false},
                        {"whole units, another length", 1.0, {-4, 8, 0}, false},
                        {"whole units, a third", 1.0, {2.22, -3.39, 0}, false},
                        {"half units", 0.5, {0.37, -1.13, 0}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScalingUnitDetails unit{};
    unit.Factor = c.factor;
    DrawingSettings settings{};
    settings.DrawingUnits = &unit;
    settings.UnitsPerDrawingUnit = 1.0;
    context.Settings = &settings;
    sink_ = CaptureSink();
    sink_.Attach(&context);
    const sPoint axle{0, 0, 0};
    EXPECT_EQ(DrawMaximumRadiusLine(&context, nullptr, &axle, &c.centre), 1);
    ASSERT_EQ(sink_.Lines().size(), 4u);
    const double k = c.cut ? 0.5 : 1.0;
    EXPECT_EQ(PointOf(sink_.Lines()[0], 1),
              "(" + testing_support::Rounded(k * c.centre.x) + "," + testing_support::Rounded(k * c.centre.y) + ",0)");
    const double u = std::atan2(c.centre.y, c.centre.x) + (c.cut ? kPi : 0.0);
    EXPECT_EQ(PointOf(sink_.Lines()[1], 0), "(" + testing_support::Rounded(0.5 * std::cos(u - kPi / 6)) + "," +
                                                testing_support::Rounded(0.5 * std::sin(u - kPi / 6)) + ",0)");
  }
  context.Settings = nullptr;
}

TEST_F(PathMaximaTest, ArticulationIsMarkedAtCouplingsInTheDirectionsAttributes) {
  SyntheticPath path(Poses({0, 0, 0}, {0.1, 0.4, 0.2}), kReverse, 10.0);
  DoFuncData context;
  Prepare(path, &context);
  EXPECT_EQ(DrawPathMaximumMarkers(&context, 1, kMaximumArticulation), 1);
  ASSERT_EQ(sink_.Lines().size(), 1u);
  // At the rear unit of the second step, from the front unit's heading.
  EXPECT_EQ(PointOf(sink_.Lines()[0], 1), "(4,0,0)");
  EXPECT_EQ(PointOf(sink_.Lines()[0], 0), "(2.75,0,0)");
  EXPECT_NE(sink_.Lines()[0].find("rgb=0xff00 "), std::string::npos);  // driven in reverse

  // No coupling ahead of the first unit or behind the last.
  const PathPoint* step = FirstPoint(path.path);
  double value = 0;
  for (int32_t unit : {0, 2}) {
    EXPECT_EQ(GetPathMaximumAngle(&context, step, unit, kMaximumArticulation, &value), -1) << unit;
    EXPECT_EQ(DrawPathMaximumMarker(&context, step, unit, kMaximumArticulation), -1) << unit;
    EXPECT_EQ(DrawPathMaximumMarkers(&context, unit, kMaximumArticulation), 1) << unit;
  }
  EXPECT_EQ(GetPathMaximumAngle(&context, step, 1, kMaximumArticulation, nullptr), -1);
  EXPECT_EQ(sink_.Lines().size(), 1u);
}

// A marker takes the attributes of its step's direction before it asks
// for a value: a kind without markers still leaves them set.
TEST_F(PathMaximaTest, AMarkerTakesItsStepsDirectionBeforeItsKindIsTold) {
  SyntheticPath path(Poses({0.2, 0.3}), kReverse, 10.0);
  DoFuncData context;
  Prepare(path, &context);
  for (int32_t kind : {kMaximumArrowLine1, kMaximumArticulation}) {
    context.CurrentAttributes = nullptr;
    EXPECT_EQ(DrawPathMaximumMarker(&context, NextPoint(FirstPoint(path.path)), 0, kind), -1) << kind;
    EXPECT_EQ(context.CurrentAttributes, &block_.Attributes[1]) << kind;
  }
  EXPECT_TRUE(sink_.Lines().empty());
}

TEST_F(PathMaximaTest, KindsWithoutValuesAndStraightStepsMarkNothing) {
  SyntheticPath path(Poses({0.0, 0.3, 0.2}), kForwards, 10.0);
  DoFuncData context;
  Prepare(path, &context);
  const PathPoint* straight = FirstPoint(path.path);
  sPoint centre{};
  EXPECT_EQ(CalcTurnCentrePoint(&context, straight, &centre), -1);
  EXPECT_EQ(DrawPathMaximumMarker(&context, straight, 0, kMaximumRadius), 1);
  double value = 0;
  for (int32_t kind : {kMaximumArrowLine1, kMaximumArrowLine2, kMaximumArrowLine3, 0}) {
    EXPECT_EQ(GetPathMaximumAngle(&context, straight, 0, kind, &value), -1) << kind;
    EXPECT_EQ(DrawPathMaximumMarker(&context, straight, 0, kind), -1) << kind;
    EXPECT_EQ(DrawPathMaximumMarkers(&context, 0, kind), 1) << kind;
  }
  // The stage's step hands its status on and draws nothing.
  for (int32_t status : {1, 0, -1, 7}) EXPECT_EQ(PathMaximumStep(status, &context, kMaximumSteering), status);
  EXPECT_TRUE(sink_.Lines().empty());

  // A vehicle without a steered unit has no steering to mark.
  path.vehicle->SteeredSpineUnit = -1;
  EXPECT_EQ(DrawPathMaximumMarkers(&context, 0, kMaximumSteering), 1);
  EXPECT_EQ(DrawPathMaximumMarker(&context, NextPoint(straight), 0, kMaximumRadius), -1);
  path.vehicle->SteeredSpineUnit = 2;  // beyond the units
  EXPECT_EQ(CalcSteeredAxlePoint(&context, straight, &centre), -1);
  EXPECT_TRUE(sink_.Lines().empty());

  // A refused first line of the cross ends it.
  path.vehicle->SteeredSpineUnit = 0;
  sink_.StopAt(1);
  EXPECT_EQ(DrawMaximumCross(&context, &centre), 0);
  EXPECT_EQ(sink_.Calls(), 1);
}

}  // namespace
