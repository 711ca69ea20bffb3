#pragma once
// A calculated four-arm roundabout for the tests of what rests on its
// geometry (vehicle paths, lane positions, flares): island 30 m, apron 2 m,
// two circulatory lanes of 5 m (outside radius 27 m), arms of two 3.5 m
// lanes each way coming in from the east, north, west and south (arm ids 1
// to 4 in that order). Variants: one-lane arms with three circulatory
// lanes, and the mirror across the x axis with left-hand traffic (arm k of
// the mirror is the mirror image of arm k).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "EngineFixture.h"
#include "JunctionAccessors.h"
#include "JunctionBuilder.h"
#include "PathBuilder.h"
#include "RoundaboutSteps.h"
#include "Slots.h"
#include "jtn/JTN_ADJUST.h"

namespace calculated_roundabout {

enum Arm : int32_t { kEast = 1, kNorth = 2, kWest = 3, kSouth = 4 };

// Further changes to the arms before the calculation.
using Adjustment = std::function<void(Junction*, double metre)>;

class CalculatedRoundaboutTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    drawing_ = std::make_unique<testing_support::PathDrawing>();
  }
  void TearDown() override {
    junction_.reset();
    standard_.reset();
    drawing_.reset();
    EngineTest::TearDown();
  }

  // oneLane: one lane each way, no centre gap, three circulatory lanes.
  JunctionRoundabout* Make(bool mirrored = false, bool oneLane = false, const Adjustment& adjust = {}) {
    const std::vector<double> degrees =
        mirrored ? std::vector<double>{0, -90, -180, -270} : std::vector<double>{0, 90, 180, 270};
    junction_ = testing_support::JunctionBuilder(drawing_->Settings()).Calculable().Arms(degrees).Build();
    if (!junction_) return nullptr;
    standard_ = roundabout_steps::AttachBlankStandard(junction_.get());
    junction_->HostData.DrawingSettings = drawing_->Settings();
    junction_->HostData.DrivingConvention = mirrored ? 2 : 1;
    m_ = CorvaldCadEntity::_1m(junction_.get());
    JunctionRoundabout* r = AsRoundabout(junction_.get());
    if (oneLane) {
      r->CirculatoryLanes = 3;
      r->CirculatoryLaneWidths[2] = 5 * m_;
      for (void* item = junction_->Arms.Head; item; item = HeaderOf(item)->Next) {
        auto* arm = static_cast<JunctionArm*>(item);
        arm->Entry.Lanes = arm->Exit.Lanes = 1;
        arm->Entry.RoadLanes = arm->Exit.RoadLanes = 1;
        arm->RoadCentreGapWidth = 0;
      }
    }
    if (adjust) adjust(junction_.get(), m_);
    if (RecalculateJunction(junction_.get(), 0) != 1) return nullptr;
    return r;
  }

  JunctionArm* ArmById(int32_t id) const { return FindArmById(junction_.get(), id); }

  std::unique_ptr<testing_support::PathDrawing> drawing_;
  testing_support::OwnedJunction junction_;
  roundabout_steps::OwnedStandard standard_;
  double m_ = 1;
};

inline sPoint Mirror(const sPoint& p) { return sPoint{p.x, -p.y, p.z}; }

inline double Radius(const sPoint& p) { return std::hypot(p.x, p.y); }

inline std::vector<sPoint> Points(const sPLine& line) {
  std::vector<sPoint> points;
  for (const sPLineVertex* v = line.FirstVertex; v; v = v->Next) points.push_back(v->Point);
  return points;
}

}  // namespace calculated_roundabout
