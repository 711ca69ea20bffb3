// A side's lane-divider lines kept for a build from the same (see
// JTN_LaneLinesReuse.h).
#include "jtn/JTN_LaneLinesReuse.h"

#include <bit>
#include <cstdint>

namespace {

bool Same(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }
bool Same(const sPoint& a, const sPoint& b) { return Same(a.x, b.x) && Same(a.y, b.y) && Same(a.z, b.z); }

bool Same(const LaneLinesReuse::Values& a, const LaneLinesReuse::Values& b) {
  return Same(a.LaneWidth, b.LaneWidth) && Same(a.RoadLaneWidth, b.RoadLaneWidth) && a.Lanes == b.Lanes &&
         a.Kind == b.Kind && a.RoadLanes == b.RoadLanes && a.Sign == b.Sign && a.FlareLane == b.FlareLane &&
         Same(a.Centre, b.Centre) && Same(a.InnerStart, b.InnerStart) && Same(a.PointA, b.PointA) &&
         Same(a.PointH1, b.PointH1) && Same(a.PointBArcCentre, b.PointBArcCentre);
}

}  // namespace

void LaneLinesReuse::Keep(const Values& values, const sPLine* base, const std::vector<sPoint>& nearest,
                          const JunctionArmLane (&lanes)[kArmLanes], const std::vector<Pinch>& pinches,
                          int32_t withPoints) {
  kept_ = base != nullptr;
  if (!kept_) return;
  values_ = values;
  base_.clear();
  for (const sPLineVertex* v = base->FirstVertex; v; v = v->Next) base_.push_back(v->Point);
  nearest_ = nearest;
  lines_.assign(kArmLanes, {});
  for (int32_t k = 0; k < kArmLanes; ++k)
    for (const sPLineVertex* v = lanes[k].LaneMarkingLine.FirstVertex; v; v = v->Next)
      lines_[static_cast<size_t>(k)].push_back({v->x, v->y, v->z, v->Bulge});
  pinches_ = pinches;
  withPoints_ = withPoints;
}

bool LaneLinesReuse::Restore(const Values& values, const sPLine* base, const std::vector<sPoint>& nearest,
                             JunctionArmLane (&lanes)[kArmLanes], std::vector<Pinch>* pinches,
                             int32_t* withPoints) const {
  // Only dividers built with every base vertex's nearest point (the walk
  // asks for all but the last's) can be built from the same again.
  if (!kept_ || !base || base_.empty() || nearest_.size() + 1 != base_.size() || !Same(values, values_) ||
      nearest.size() < nearest_.size())
    return false;
  size_t i = 0;
  for (const sPLineVertex* v = base->FirstVertex; v; v = v->Next, ++i)
    if (i == base_.size() || !Same(v->Point, base_[i])) return false;
  if (i != base_.size()) return false;
  for (size_t k = 0; k < nearest_.size(); ++k)
    if (!Same(nearest[k], nearest_[k])) return false;
  for (const JunctionArmLane& lane : lanes)
    if (lane.LaneMarkingLine.FirstVertex) return false;
  for (int32_t k = 0; k < kArmLanes; ++k)
    for (const Vertex& v : lines_[static_cast<size_t>(k)]) sPLine::Add(&lanes[k].LaneMarkingLine, v.X, v.Y, v.Z, v.Bulge);
  *pinches = pinches_;
  *withPoints = withPoints_;
  return true;
}
