#pragma once
// A plan polyline read once into points and running lengths, for the
// measures the sight lines take along lane paths, definition lines and
// vehicle paths: points at a distance (straight on beyond either end),
// nearest positions, tangents and the crossings with segments, other paths
// and circles. Bulge arcs are sampled at the chord given.
#include <cstdint>
#include <vector>

#include "lib_dwg.h"

class SightPath {
 public:
  SightPath() = default;
  SightPath(const sPLine* line, double chord);

  bool Usable() const { return points_.size() >= 2; }
  bool Empty() const { return points_.empty(); }
  size_t Size() const { return points_.size(); }
  const std::vector<sPoint>& Points() const { return points_; }
  double Length() const { return lengths_.empty() ? 0.0 : lengths_.back(); }
  // The length along the path up to vertex i.
  double LengthAt(size_t i) const { return lengths_[i]; }

  // The point at the distance from the start, carried straight on along the
  // end segments beyond either end; the tangent bearing there.
  sPoint At(double distance, double* direction = nullptr) const;
  double TangentAt(double distance) const;
  // The distance along the path of the point nearest p, that point and the
  // index of the nearest vertex.
  double Nearest(const sPoint& p, sPoint* on = nullptr) const;
  size_t NearestVertex(const sPoint& p) const;

  void Reverse();
  // A vertex beyond the last one, along the last segment.
  void Extend(double length);
  void Append(const sPoint& p);

  // The first crossing, in path order, with the segment a-b; its distance
  // along the path and the point.
  bool FirstSegmentCrossing(const sPoint& a, const sPoint& b, double* along, sPoint* at) const;
  // The first crossing with the other path, in this path's order.
  bool FirstCrossing(const SightPath& other, double* along, sPoint* at) const;
  // The distances along the path at which it meets the circle, in path order
  // (at most kMostCrossings).
  std::vector<double> CircleCrossings(const sPoint& centre, double radius) const;

  // Writes the points into the polyline (emptied first).
  void ToPLine(sPLine* out) const;

  static constexpr size_t kMostCrossings = 50;

 private:
  void Rebuild();
  std::vector<sPoint> points_;
  std::vector<double> lengths_;
};

// Plan helpers.
double PlanDistance(const sPoint& a, const sPoint& b);
double Bearing(const sPoint& from, const sPoint& to);
sPoint PolarPoint(const sPoint& origin, double bearing, double distance);
sPoint MidPoint(const sPoint& a, const sPoint& b);
// The crossings of the infinite line through a and b with the circle, as
// parameters t of a + t (b - a), smaller first; their number (0-2).
int32_t LineCircleParameters(const sPoint& a, const sPoint& b, const sPoint& centre, double radius, double t[2]);
// The crossing of segments a-b and c-d: parameter along a-b.
bool SegmentCrossing(const sPoint& a, const sPoint& b, const sPoint& c, const sPoint& d, double* t);
// The angle brought into (-pi, pi].
double NormalisedAngle(double angle);
