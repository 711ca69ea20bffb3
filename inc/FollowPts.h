#pragma once
// One node of a line picked in the drawing for a line drive (FollowPts,
// struct id 600). The interactive extension makes the nodes from the picked
// object's vertices, along the part that is to be followed, and links them
// in order through their record headers; the line drives (follow, guided,
// vertical clearance) receive the first and the last node.
#include <cstdint>

#include "StructHeader.h"
#include "sPoint.h"

constexpr int16_t kStructIdFollowPts = 600;

struct FollowPts {
  StructHeader Header;  // Next and Previous link the nodes along the line
  int16_t Closed;  // the last node of a closed line carries 1
  double Bulge;  // of the arc to the next node: tan(included angle / 4), positive anticlockwise; 0 straight
  sPoint Point;
};

inline FollowPts* NextFollowPts(const FollowPts* node) {
  return node ? static_cast<FollowPts*>(node->Header.Next) : nullptr;
}
inline FollowPts* PreviousFollowPts(const FollowPts* node) {
  return node ? static_cast<FollowPts*>(node->Header.Previous) : nullptr;
}
