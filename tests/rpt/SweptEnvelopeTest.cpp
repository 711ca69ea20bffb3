// The swept envelope against ground truth: a rigid body driven in steady
// state round a circle and along a straight, both point algorithms, driven
// forwards and in reverse through the same poses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "CaptureSink.h"
#include "EngineFixture.h"
#include "EnvelopeFixture.h"
#include "rpt/RPT_Envelope.h"

namespace {

using namespace envelope_fixture;

constexpr double kStep = 0.25 * kMetre;
constexpr double kRadius = 10.75 * kMetre;

// Steady state on a circle about the origin, turning left: the rear axle's
// middle on the radius, the unit tangent; `degrees` of travel from (0, -R).
std::vector<Pose> CirclePoses(double degrees) {
  std::vector<Pose> poses;
  const double dphi = kStep / kRadius;
  const int32_t steps = static_cast<int32_t>(std::floor(degrees * kDegreesToRadians / dphi));
  for (int32_t i = 0; i <= steps; ++i) {
    const double phi = -kHalfPi + i * dphi;
    poses.push_back(RigidPose(kRadius * std::cos(phi), kRadius * std::sin(phi), phi + kHalfPi));
  }
  return poses;
}

std::vector<Pose> StraightPoses(double metres) {
  std::vector<Pose> poses;
  const int32_t steps = static_cast<int32_t>(std::lround(metres * kMetre / kStep));
  for (int32_t i = 0; i <= steps; ++i) poses.push_back(RigidPose(i * kStep, 0, 0));
  return poses;
}

struct Drive {
  const char* Name;
  int32_t Mode;
  int32_t Reverse;
};

class SweptEnvelopeTest : public testing_support::EngineTest, public ::testing::WithParamInterface<Drive> {
 protected:
  // The joined closed line of the poses driven as the parameter says.
  std::vector<sPoint> Envelope(std::vector<Pose> poses) {
    const Drive drive = GetParam();
    if (drive.Reverse) std::reverse(poses.begin(), poses.end());
    SyntheticPath path(poses, drive.Reverse, kStep);
    Outline outline;
    outline.Add(0, Body());
    outline.Finish();
    DoFuncData context;
    path.Prepare(&context);
    EXPECT_EQ(CalcEnvelopeSpan(&context, outline.model, path.section, nullptr, drive.Mode), 1);
    CachedEnvelopeLine* base = path.Base();
    EXPECT_NE(base, nullptr);
    if (!base) return {};
    EXPECT_TRUE(sPLine::IsClosed(&base->Line));
    return Vertices(base->Line);
  }
};

TEST_P(SweptEnvelopeTest, ACircleIsBoundedByTheOuterFrontAndInnerRearCorners) {
  const std::vector<sPoint> line = Envelope(CirclePoses(270));
  ASSERT_GT(line.size(), 20u);
  const double outer = 13 * kMetre;
  const double inner = 9.5 * kMetre;
  int32_t onOuter = 0;
  int32_t onInner = 0;
  for (const sPoint& p : line) {
    const double r = std::hypot(p.x, p.y);
    EXPECT_LE(r, outer + 1.0) << p.x << "," << p.y;
    // Degrees of travel from the start (0, -R).
    double travel = (std::atan2(p.y, p.x) + kHalfPi) * kRadiansToDegrees;
    if (travel < 0) travel += 360;
    if (travel < 45 || travel > 225) continue;
    const bool isOuter = std::fabs(r - outer) <= 1000.0;
    const bool isInner = std::fabs(r - inner) <= 1000.0;
    EXPECT_TRUE(isOuter || isInner) << "r = " << r / kMetre << " m at " << travel << " degrees";
    onOuter += isOuter;
    onInner += isInner;
  }
  EXPECT_GT(onOuter, 0);
  EXPECT_GT(onInner, 0);
}

TEST_P(SweptEnvelopeTest, AStraightSweepsTheRectangleOfTheBody) {
  const std::vector<sPoint> line = Envelope(StraightPoses(20));
  ASSERT_GE(line.size(), 4u);
  // The body spans x from 0 to 25 m (its front leads the datum by 5 m).
  const double minX = 0;
  const double maxX = 25 * kMetre;
  const double half = 1.25 * kMetre;
  for (const sPoint& p : line) {
    const bool onEnd = std::fabs(p.x - minX) <= 1.0 || std::fabs(p.x - maxX) <= 1.0;
    const bool onSide = std::fabs(std::fabs(p.y) - half) <= 1.0;
    EXPECT_TRUE((onEnd && std::fabs(p.y) <= half + 1.0) || (onSide && p.x >= minX - 1.0 && p.x <= maxX + 1.0))
        << p.x << "," << p.y;
  }
  EXPECT_NEAR(Area(line), 62.5 * kMetre * kMetre, 1e8);
}

INSTANTIATE_TEST_SUITE_P(Modes, SweptEnvelopeTest,
                         ::testing::Values(Drive{"AngleBasedForwards", kEnvelopeModeOriginal, 0},
                                           Drive{"AngleBasedReverse", kEnvelopeModeOriginal, 1},
                                           Drive{"NoTrigForwards", kEnvelopeModeNoTrig, 0},
                                           Drive{"NoTrigReverse", kEnvelopeModeNoTrig, 1}),
                         [](const ::testing::TestParamInfo<Drive>& info) { return std::string(info.param.Name); });

}  // namespace
