#pragma once
// The nearest point of a polyline's stretch, from a start vertex to the
// line's end, for many points in turn.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "lib_dwg.h"

// A polyline from a start vertex on to its end, with each segment's values
// that do not depend on the point asked about worked out once: a side's
// centre line asks for the nearest outer point of every other inner vertex.
// NearestPoint gives what MinDistanceTosPLineBetweenVertex gives as its
// closest point (to the line's end), with the same arithmetic and the same
// order of comparisons, so that ties fall as they fall there.
//
// Each segment also keeps a box holding every point it can offer (its two
// vertices, and its foot: a straight segment's lies between the vertices, an
// arc's on its circle), widened by far more than the round-off of a computed
// foot; runs of segments keep the box about theirs. A segment whose box lies
// farther than the best point found so far is passed over: the squared
// distance to a point in the box, computed as Distance2DSQRD computes it,
// cannot be smaller than the one computed to the box (each difference is at
// least the box's, and rounding keeps that order), so it could never win.
// A box with a NaN or an infinity in it is never passed over.
//
// The segments about the one the last point was nearest to are looked at
// first, for a bound: the least squared distance among the points they
// offer. The answer is no farther than that, and a point farther than the
// answer cannot change which point wins (the winner is the first point at
// the least distance, or the last vertex at it), so the boxes farther than
// the bound are passed over too.
class NearestOnStretch {
 public:
  // The vertices must outlive the object and stay unchanged.
  explicit NearestOnStretch(const sPLineVertex* start);

  // What MinDistanceTosPLineBetweenVertex(start, nullptr, point, ...) gives
  // as its closest point.
  sPoint NearestPoint(const sPoint* point);

 private:
  static constexpr size_t kRun = 8;
  // Bulges at or below this count as straight: the polyline searches' own
  // threshold, so that a segment is an arc exactly when it is one there.
  static constexpr double kStraightBulge = 1e-4;
  static constexpr double kInfinity = std::numeric_limits<double>::infinity();
  struct Box {
    double box[4];  // least x, least y, greatest x, greatest y
  };
  struct Segment {
    const sPLineVertex* from;
    const sPLineVertex* to;
    bool arc;
    sPoint centre;  // an arc's
    double radius;
    double dx, dy, lengthSquared;  // a straight segment's
    double box[4];
  };
  // Hands the points a segment offers a point to `foot` (the foot on it,
  // where the point projects onto it) and `vertex` (its ends), in the order
  // NearestPoint compares them, each worked out as it is there.
  template <typename Foot, typename Vertex>
  static void Offer(const Segment& s, const sPoint* point, Foot&& foot, Vertex&& vertex);
  static double LeastOffered(const Segment& s, const sPoint* point);

  const sPLineVertex* start_;
  std::vector<Segment> segments_;
  std::vector<Box> runs_;
  size_t hint_ = SIZE_MAX;  // the segment the last answer came from
};
