#pragma once
// A polyline's segments in the order a search walks them, each with its plan
// box, and the boxes of runs of kRun of them. A search for the segments that
// can meet another segment visits, in walking order, only those whose box
// meets that segment's box, passing over a run at a time the parts of a long
// line that lie apart. The boxes are widened so that a test with a slack
// (a crossing accepted within `slack` beyond a segment's ends) never meets a
// segment whose box was passed over; the answers are the plain walk's.
// The polyline must stay as it is while the boxes are used.
#include <cstddef>
#include <vector>

#include "lib_dwg.h"

class SegmentBoxes {
 public:
  static constexpr size_t kRun = 16;

  struct Box {
    double x0, y0, x1, y1;
    bool Meets(const Box& o) const { return x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1; }
  };
  struct Segment {
    sPLineVertex* Start;
    sPLineVertex* End;
    Box Bounds;
  };

  // The chord's box widened by the slack and by a margin for round-off.
  static Box Of(const sPoint& a, const sPoint& b, double slack);

  explicit SegmentBoxes(double slack) : slack_(slack) {}
  // The next segment of the walk.
  void Add(sPLineVertex* start, sPLineVertex* end);
  size_t Size() const { return segments_.size(); }

  // Calls visit(segment) for every segment whose box meets the box, in
  // walking order, until visit answers true; true when it did.
  template <typename Visit>
  bool Search(const Box& box, Visit&& visit) const {
    for (size_t r = 0; r < runs_.size(); ++r) {
      if (!runs_[r].Meets(box)) continue;
      const size_t last = (r + 1) * kRun < segments_.size() ? (r + 1) * kRun : segments_.size();
      for (size_t i = r * kRun; i < last; ++i)
        if (segments_[i].Bounds.Meets(box) && visit(segments_[i])) return true;
    }
    return false;
  }

 private:
  double slack_;
  std::vector<Segment> segments_;
  std::vector<Box> runs_;
};
