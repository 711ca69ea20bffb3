#pragma once
// The hand-made four-arm roundabout at scale 1 (RoundaboutFixture.h), not
// calculated, for the head-up display tables: no maximum-radius or
// deflection lines unless a case asks, and each arm's second entry point on
// the arm's intersect point with its first half as far out again, so that
// an arm table has a direction to stand in.
#include <gtest/gtest.h>

#include <memory>

#include "EngineFixture.h"
#include "JunctionAccessors.h"
#include "JunctionBuilder.h"
#include "PathBuilder.h"
#include "RoundaboutFixture.h"

namespace hud_fixture {

class HudRoundaboutTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    drawing_ = std::make_unique<testing_support::PathDrawing>();
    junction_ = junction_fixture::FourArmRoundabout(drawing_->Settings(), false);
    ASSERT_TRUE(junction_);
    j_ = junction_.get();
    j_->HUD.Flags2 = 0;
    for (int32_t i = 0; i < 4; ++i) {
      JunctionArm* arm = testing_support::ArmAt(j_, i);
      arm->Entry.IntersectPoints.PointB = arm->IntersectPoint;
      arm->Entry.IntersectPoints.PointH1 = sPoint{arm->IntersectPoint.x * 1.5, arm->IntersectPoint.y * 1.5, 0};
    }
  }
  void TearDown() override {
    junction_.reset();
    drawing_.reset();
    EngineTest::TearDown();
  }

  std::unique_ptr<testing_support::PathDrawing> drawing_;
  testing_support::OwnedJunction junction_;
  Junction* j_ = nullptr;
};

}  // namespace hud_fixture
