#pragma once
// The nearest points of a base line's vertices on an outer line, kept from
// one build of a side's lane lines for a later build of the same lines
// against another outer line.
#include <cstddef>
#include <vector>

#include "jtn/JTN_KeptLine.h"
#include "lib_dwg.h"

// An entry's lane lines are built twice in one recalculation: against its
// outer definition line, and again against the road surface's edge, which
// runs along that line first and on round the corner. Every vertex of the
// lane base line asks for its nearest point on the outer line each time.
//
// The nearest-point search (MinDistanceTosPLine, with or without its index)
// offers the line's segments in order and keeps the first best (a later
// vertex at an equal distance wins). Two lines whose first segments are the
// same, vertex for vertex, offer the same candidates up to where they part.
// When the rest of each line (its own segments after the shared ones) lies
// farther from a point than the answer kept for it, the answer was found in
// the shared part and no later segment of either line can displace it: the
// search on the other line gives the same point, bit for bit.
//
// "Farther" is judged by boxes holding every point a segment can offer (its
// two vertices, its foot: between the vertices for a straight segment, on
// its circle for an arc), widened far beyond the round-off of a computed
// foot, and against the answer's squared distance loosened as the index
// loosens its bound. A box with a NaN in it, a closed line or a point asked
// about that is not the kept one, and the answer is searched for as before.
class OuterNearestReuse {
 public:
  // Keeps the answers: answers[i] is the nearest point on `outer` of the
  // i-th vertex of `base` (as many answers as were asked for).
  void Keep(const sPLine* outer, const sPLine* base, const std::vector<sPoint>& answers);

  // The kept answers that hold on `outer` for the first vertices of `base`,
  // in a row from the first vertex: the nearest points MinDistanceTosPLine
  // would give there. Empty when nothing is kept or the first does not hold.
  std::vector<sPoint> Answers(const sPLine* outer, const sPLine* base) const;

  bool Empty() const { return answers_.empty(); }

 private:
  bool closed_ = false;
  KeptLine outer_;
  std::vector<sPoint> queries_;
  std::vector<sPoint> answers_;
};
