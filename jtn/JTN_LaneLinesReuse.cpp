// A side's lane-divider lines kept for a build from the same (see
// JTN_LaneLinesReuse.h).
#include "jtn/JTN_LaneLinesReuse.h"

namespace {

// Doubles and points are compared through SameBits and the integers by value, with no tolerance
// anywhere. A field added to Values has to be compared here too, or Restore would hand back
// dividers built from a different value of it.
bool Same(const LaneLinesReuse::Values& a, const LaneLinesReuse::Values& b) {
  return SameBits(a.LaneWidth, b.LaneWidth) && SameBits(a.RoadLaneWidth, b.RoadLaneWidth) && a.Lanes == b.Lanes &&
         a.Kind == b.Kind && a.RoadLanes == b.RoadLanes && a.Sign == b.Sign && a.FlareLane == b.FlareLane &&
         SameBits(a.Centre, b.Centre) && SameBits(a.InnerStart, b.InnerStart) && SameBits(a.PointA, b.PointA) &&
         SameBits(a.PointH1, b.PointH1) && SameBits(a.PointBArcCentre, b.PointBArcCentre);
}

}  // namespace

void LaneLinesReuse::Keep(const Values& values, const sPLine* base, const std::vector<sPoint>& nearest,
                          const JunctionArmLane (&lanes)[kArmLanes], const std::vector<Pinch>& pinches,
                          int32_t withPoints) {
  // A null base line only clears kept_. The older members stay behind it, out of reach, because
  // Restore tests kept_ before it gives anything back.
  kept_ = base != nullptr;
  if (!kept_) return;
  values_ = values;
  base_.Keep(base);
  nearest_ = nearest;
  for (int32_t k = 0; k < kArmLanes; ++k) lines_[k].Keep(&lanes[k].LaneMarkingLine);
  pinches_ = pinches;
  withPoints_ = withPoints;
}

bool LaneLinesReuse::Restore(const Values& values, const sPLine* base, const std::vector<sPoint>& nearest,
                             JunctionArmLane (&lanes)[kArmLanes], std::vector<Pinch>* pinches,
                             int32_t* withPoints) const {
  // Only dividers built with every base vertex's nearest point (the walk
  // asks for all but the last's) can be built from the same again.
  const size_t baseVertices = base_.Vertices().size();
  // A base line of 5 vertices needs exactly 4 kept nearest points. The caller's list may be
  // longer, as only the kept count is compared below.
  if (!kept_ || !base || baseVertices == 0 || nearest_.size() + 1 != baseVertices || !Same(values, values_) ||
      nearest.size() < nearest_.size() || !base_.Matches(base))
    return false;
  for (size_t k = 0; k < nearest_.size(); ++k)
    if (!SameBits(nearest[k], nearest_[k])) return false;
  // Every lane is checked before the first is filled, so a refusal never leaves some of them with
  // lines.
  for (const JunctionArmLane& lane : lanes)
    if (lane.LaneMarkingLine.FirstVertex) return false;
  for (int32_t k = 0; k < kArmLanes; ++k) lines_[k].AppendTo(&lanes[k].LaneMarkingLine);
  *pinches = pinches_;
  *withPoints = withPoints_;
  return true;
}
