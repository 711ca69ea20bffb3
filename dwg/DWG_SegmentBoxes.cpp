// Segment boxes for crossing searches over long polylines (see DWG_SegmentBoxes.h).
#include "dwg/DWG_SegmentBoxes.h"

#include <algorithm>
#include <cmath>

namespace {

// Far below any length the engine measures, far above a double's last bits
// at the coordinates it meets.
constexpr double kRoundOff = 1e-9;

}  // namespace

SegmentBoxes::Box SegmentBoxes::Of(const sPoint& a, const sPoint& b, double slack) {
  const double size = std::max({std::fabs(a.x), std::fabs(a.y), std::fabs(b.x), std::fabs(b.y)});
  const double margin = slack + kRoundOff * (1.0 + size);
  return {std::min(a.x, b.x) - margin, std::min(a.y, b.y) - margin, std::max(a.x, b.x) + margin,
          std::max(a.y, b.y) + margin};
}

void SegmentBoxes::Add(sPLineVertex* start, sPLineVertex* end) {
  const Box box = Of(start->Point, end->Point, slack_);
  if (segments_.size() % kRun == 0) {
    runs_.push_back(box);
  } else {
    Box& run = runs_.back();
    run = {std::min(run.x0, box.x0), std::min(run.y0, box.y0), std::max(run.x1, box.x1), std::max(run.y1, box.y1)};
  }
  segments_.push_back({start, end, box});
}
