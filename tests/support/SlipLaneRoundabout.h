#pragma once
// A roundabout whose first listed arm owns a slip lane, run through the
// calculation steps up to the give-way lines, for the tests of the slip
// lane's curves, kerbs and joins; and the plan distance from a point to a
// polyline's segments they measure with.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "DrawingTest.h"
#include "EngineFixture.h"
#include "JunctionBuilder.h"
#include "PathBuilder.h"
#include "tests/jtn/RoundaboutSteps.h"

namespace testing_support {

// The plan distance from the point to the nearest segment of the line (a
// line of one vertex or none: 1e300).
inline double DistanceToLine(const sPLine& line, const sPoint& p) {
  double best = 1e300;
  for (const sPLineVertex* v = line.FirstVertex; v && v->Next; v = v->Next) {
    const double dx = v->Next->x - v->x, dy = v->Next->y - v->y;
    const double l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? ((p.x - v->x) * dx + (p.y - v->y) * dy) / l2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    best = std::min(best, std::hypot(v->x + t * dx - p.x, v->y + t * dy - p.y));
  }
  return best;
}

class SlipLaneRoundaboutTest : public DrawingTest {
 protected:
  void TearDown() override {
    junction_.reset();
    standard_.reset();
    DrawingTest::TearDown();
  }
  // The calculable roundabout (JunctionBuilder) with arms in the directions
  // given, a blank standard attached and the steps run up to the give-way
  // lines; its first listed arm, the owner, gets the sample slip lane (one
  // 4 m lane without island, SetSampleSlipLane) with islands of at most 3 m.
  JunctionArm* MakeWithSlipLane(std::vector<double> degrees) {
    junction_ = JunctionBuilder(drawing_->Settings()).Calculable().Arms(std::move(degrees)).SlipLane(0, 0).Build();
    standard_ = roundabout_steps::AttachBlankStandard(junction_.get());
    m_ = CorvaldCadEntity::_1m(junction_.get());
    roundabout_steps::RunStepsToYieldLines(junction_.get());
    JunctionArm* owner = ArmAt(junction_.get(), 0);
    SetSampleSlipLane(owner->SlipLane, m_);
    owner->SlipLane.Curve.MaxIslandWidth = 3 * m_;
    return owner;
  }
  OwnedJunction junction_;
  roundabout_steps::OwnedStandard standard_;
  double m_ = 1;
};

}  // namespace testing_support
