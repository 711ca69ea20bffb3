#pragma once
// A side's centre line kept with what it was built from, for a later build
// of it from the same lines.
#include <cstdint>
#include <vector>

#include "Junctions.h"
#include "jtn/JTN_KeptLine.h"

// The entry's centre line is built with its lane lines, and built again when
// the road surface's edge makes the lane lines be built again: from the
// side's inner and outer definition lines, the outer line's vertex of PointB,
// the first point of the yield line and the drawing's length scale, none of
// which that rebuild's yield line changes unless its first point moves. The
// line kept is given back only when every one of those is as it was, bit for
// bit; a side without a yield line is never kept.
class SideCentreLineReuse {
 public:
  // Keeps the side's centre line, just built, with what it was built from.
  void Keep(const Junction* junction, const JunctionArmSideValues* side);
  // The kept centre line as the side's (which must be empty), when the side's
  // lines and values are those it was built from; false, the side as it
  // was, otherwise.
  bool Restore(const Junction* junction, JunctionArmSideValues* side) const;

 private:
  bool kept_ = false;
  double scale_ = 0.0;
  int32_t pointBVertex_ = 0;
  sPoint yieldStart_{};
  KeptLine inner_, outer_, centre_;
};
