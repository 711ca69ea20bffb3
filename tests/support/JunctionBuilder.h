#pragma once
// Junctions for tests: a roundabout or intersection of a drawing made by the
// engine's own CreateJunction, CreateJunctionArm and AddJunctionArm, its arms
// on straight alignments coming in from given directions, its arm table in a
// chosen order, and on request everything a calculated and edited junction
// owns (every kind of owned polyline, text, list and head-up display text),
// so that a copy or a drop has something of each kind to get right.
//
// Lengths are given in metres and converted by the junction's length scale,
// so the builder works in a drawing of any unit.
#include <cstdint>
#include <memory>
#include <vector>

#include "Junctions.h"

struct DrawingSettings;

namespace testing_support {

// Drops a junction with DropJunction.
struct JunctionDropper {
  void operator()(Junction* junction) const;
};
using OwnedJunction = std::unique_ptr<Junction, JunctionDropper>;

// Where the builder puts an arm at direction a (radians from the x axis, seen
// from the centre): its alignment runs from 100 m out to 20 m out; its
// adjusted alignment from the blend point, 40 m out, to the intersect point,
// 20 m out.
constexpr double kArmStartMetres = 100.0;
constexpr double kArmBlendMetres = 40.0;
constexpr double kArmIntersectMetres = 20.0;

class JunctionBuilder {
 public:
  explicit JunctionBuilder(DrawingSettings* settings, int32_t kind = kJunctionKindRoundabout)
      : settings_(settings), kind_(kind) {}

  // One arm per direction (degrees from the x axis, seen from the centre),
  // in list order; their ArmIndex is 1, 2, ... in that order.
  JunctionBuilder& Arms(std::vector<double> degrees) {
    degrees_ = std::move(degrees);
    return *this;
  }
  // The arm table: the arms at these list positions, in this order (by
  // default the list order).
  JunctionBuilder& TableOrder(std::vector<int32_t> listPositions) {
    table_ = std::move(listPositions);
    return *this;
  }
  // The arm at the list position gets slip lanes of the type.
  JunctionBuilder& SlipLane(int32_t listPosition, int32_t type) {
    slipArm_ = listPosition;
    slipType_ = type;
    return *this;
  }
  // Fills every kind of owned part: per arm its texts, calculated, crossing,
  // island, surface, stripe, fastest-path, user-level and offset lines and
  // head-up display texts; for the junction its head-up display texts,
  // diagnostic and conflict lines, a drag dimension, two design vehicles
  // ("Bus", "Car"), a warning, one sign location with a sign, one marking
  // with a polyline, one sight line with a splay line and an area, and one
  // sight-line option.
  JunctionBuilder& Furnished() {
    furnished_ = true;
    return *this;
  }

  // A roundabout ready for the calculation: island 30 m, apron 2 m, no
  // inside offset, two circulatory lanes of 5 m, kerb offset 0.5 m; arms of
  // two 3.5 m lanes each way with a 2 m centre gap, splitter roundels of
  // 10 m aimed at the outer circulatory lane, outer-edge roundels of 20 m,
  // an entry-exit radius of 15 m and the standard arc segment length.
  JunctionBuilder& Calculable() {
    calculable_ = true;
    return *this;
  }

  // The junction; null when the engine refused to make it.
  OwnedJunction Build() const;

 private:
  DrawingSettings* settings_;
  int32_t kind_;
  std::vector<double> degrees_;
  std::vector<int32_t> table_;
  int32_t slipArm_ = -1;
  int32_t slipType_ = 0;
  bool furnished_ = false;
  bool calculable_ = false;
};

// The arm at a position of the junction's arm list, or null.
JunctionArm* ArmAt(const Junction* junction, int32_t listPosition);

// A straight polyline from a to b (metres times the scale given).
void AddLine(sPLine* line, double scale, double ax, double ay, double bx, double by);

// The slip lane the tests and benchmarks use: one 4 m lane joining after a
// 20 m region and 5 m gap, 60 m from the roundel, taper ratio 10, flare ratio
// 1, the inner kerb 0.5 m off, curves of 20, 30 and 20 m (m: the junction's
// metre).
inline void SetSampleSlipLane(JunctionArmSlipLane& s, double m) {
  s.General.InnerLaneWidth = 4 * m;
  s.Entry.EntryNewLaneNumber = s.Exit.ExitNewLaneNumber = 1;
  s.Entry.EntryDecelerationRegionLength = s.Exit.ExitAccelerationRegionLength = 20 * m;
  s.Entry.EntryGapLength = s.Exit.ExitGapLength = 5 * m;
  s.Entry.EntryDistanceFromRoundel = s.Exit.ExitDistanceFromRoundel = 60 * m;
  s.Entry.EntryInnerTaperLengthRatio = s.Exit.ExitInnerTaperLengthRatio = 10;
  s.Entry.EntryOuterFlareLengthRatio = s.Exit.ExitOuterFlareLengthRatio = 1;
  s.Curve.InnerCurbOffset = 0.5 * m;
  s.Curve.EntryRadius = s.Curve.ExitRadius = 20 * m;
  s.Curve.MiddleRadius = 30 * m;
}

}  // namespace testing_support
