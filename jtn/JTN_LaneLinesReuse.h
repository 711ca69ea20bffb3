#pragma once
// A side's lane-divider lines kept with everything they were built from, for
// a later build of them from the same.
#include <cstdint>
#include <vector>

#include "Junctions.h"
#include "jtn/JTN_KeptLine.h"

// An entry's lane lines are built again when the road surface's edge stands
// in for its outer definition line; where the nearest outer points of the
// lane base line come out the same on the edge (OuterNearestReuse), so do the
// dividers, as every other value they are built from is the same. The lines
// kept are given back only when the values, the base line and the nearest
// points are all as they were, bit for bit, with the narrowings the build
// reported (to be reported again) and the number of dividers with points.
class LaneLinesReuse {
 public:
  // Every value the dividers are built from, but the base line and the
  // nearest outer points of its vertices.
  struct Values {
    double LaneWidth, RoadLaneWidth;
    int32_t Lanes, Kind, RoadLanes, Sign, FlareLane;
    sPoint Centre, InnerStart, PointA, PointH1, PointBArcCentre;
  };
  // A divider (1-based) reported narrowed, and where.
  struct Pinch {
    int32_t Lane;
    sPoint At;
  };

  // Keeps the dividers just built into `lanes`.
  void Keep(const Values& values, const sPLine* base, const std::vector<sPoint>& nearest,
            const JunctionArmLane (&lanes)[kArmLanes], const std::vector<Pinch>& pinches, int32_t withPoints);
  // The kept dividers into `lanes` (each empty) when built from the same;
  // false, `lanes` untouched, otherwise.
  bool Restore(const Values& values, const sPLine* base, const std::vector<sPoint>& nearest,
               JunctionArmLane (&lanes)[kArmLanes], std::vector<Pinch>* pinches, int32_t* withPoints) const;

 private:
  bool kept_ = false;
  Values values_{};
  KeptLine base_;
  std::vector<sPoint> nearest_;
  KeptLine lines_[kArmLanes];
  std::vector<Pinch> pinches_;
  int32_t withPoints_ = 0;
};
