#pragma once
// The roundabout path builder: a smooth line between two boundary lines
// through a roundabout (the fastest path between an entry and an exit).
//
// This form builds the mid-line of the two boundaries (each sample of the
// entry boundary paired with its nearest point on the exit boundary) and
// smooths it by repeated neighbour averaging that keeps both ends; the
// smoothing mode and its gamma and tension values are kept for the full
// spline smoothing, which takes the same calls.
#include <cstdint>

#include "Junctions.h"

class cRoundaboutPathBuilder {
 public:
  // lengthScale: drawing units per micrometre (0 taken as 1).
  explicit cRoundaboutPathBuilder(double lengthScale);
  ~cRoundaboutPathBuilder();
  cRoundaboutPathBuilder(const cRoundaboutPathBuilder&) = delete;
  cRoundaboutPathBuilder& operator=(const cRoundaboutPathBuilder&) = delete;

  // The two boundaries (copied), how far the path may reach beyond them
  // (for the spline smoothing; this form keeps within them), the sampling
  // step along the entry boundary and the narrowest gap between the
  // boundaries that still counts.
  void SetBoundaries(const sPLine* exitBoundary, const sPLine* entryBoundary, double reach, double step,
                     double minimumGap);
  // Builds the smoothed line; true when it has two vertices or more.
  bool Smooth(int32_t mode, double gammaX, double gammaY, double tension);
  // Appends the smoothed line (or the unsmoothed mid-line, the construction
  // line) to out; false when there is none.
  bool GetPath(sPLine* out) const;
  bool GetConstructionLine(sPLine* out) const;

 private:
  double scale_;
  double step_ = 0;
  double minimumGap_ = 0;
  sPLine exit_;
  sPLine entry_;
  sPLine middle_;
  sPLine path_;
};
