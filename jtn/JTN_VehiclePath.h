#pragma once
// The roundabout through-path builder: a smooth path between two corridor
// edge lines through a roundabout (the fastest path between an entry and an
// exit).
//
// The path starts and ends next to edge line B. It begins as a straight
// chord between those two points; every stretch of either edge line that a
// chord cuts through (entering and leaving the corridor side on the same
// line) bends the path: the vertex of that stretch farthest from the chord,
// pushed one step further out, becomes a new path point. Passes repeat until
// one adds nothing, the point list is full, or the same state keeps coming
// back. The points, with lead-in and lead-out points along B's end
// segments, are the control points of a spline whose evaluation is the path.
//
// Both work lists are fixed arrays allocated once per builder, so the
// refinement itself never allocates. The edge lines are not owned and must
// outlive the builder's Build.
#include <cstdint>
#include <memory>

#include "Junctions.h"

class cSpline;

// One place where a chord crosses an edge line.
struct ChordCrossing {
  const sPLineVertex* Vertex;  // first vertex of the crossed segment
  sPoint Point;                // the crossing
  double Distance;             // running distance along the walk: the sort key
  const sPLineVertex* LineKey; // the vertex the walk along its line began at
};

// One point of the path under construction.
struct RoundaboutPathPoint {
  sPoint Point;
  double Key;                  // distance along its edge line from the line key: the sort key
  const sPLineVertex* Vertex;  // the edge-line vertex the point came from, or null
  const sPLineVertex* LineKey; // null for the start and end points
  uint8_t Fixed;               // 1 for the start and end points: never pruned
};

class RoundaboutPath {
 public:
  static constexpr int32_t kCapacity = 50;

  // lengthScale: drawing units per micrometre (0 is taken as 1).
  explicit RoundaboutPath(double lengthScale);
  ~RoundaboutPath();
  RoundaboutPath(const RoundaboutPath&) = delete;
  RoundaboutPath& operator=(const RoundaboutPath&) = delete;

  // The edge lines (a null line keeps the one stored), the distance between
  // evaluated path points, the step S by which apex points stand clear of
  // their line and the unit E of the lead-in and lead-out points.
  void SetInputs(const sPLine* lineA, const sPLine* lineB, double spacing, double step, double extensionUnit);

  // Builds the path. mode picks the spline (0 control polygon only, 1
  // Bezier, 2 interpolated Bezier with the tension (0.35 when 0 or less), 3
  // cubic end condition 3, 4 cubic natural, 6 cubic with factorA and factorB
  // as end diagonals, any other cubic end condition 2). False, and no
  // output, when an edge line has fewer than two vertices or is too short
  // for a step beyond its end pair, when fewer than two path points exist,
  // or when the spline cannot be made or evaluated.
  bool Build(int32_t mode, double factorA, double factorB, double tension);

  // Append the evaluated path (or the control points of the last evaluated
  // build) to the polyline; false when there is nothing to append.
  bool AppendPathTo(sPLine* polyline, bool marker) const;
  bool AppendControlPointsTo(sPLine* polyline, bool marker) const;
  // Appends the output points to another spline; false when there are none.
  bool CopyPathToSpline(cSpline* spline) const;
  // The tightest bend of the output; false without output or bend.
  bool HasMinimumRadiusPoint(double* radius, sPoint* point, sPoint* centre, double sampleLength) const;

  // The building blocks, each usable on its own.
  // Appends a crossing (the vertex's own point when point is null) unless
  // the list is full.
  bool AddCrossing(const sPLineVertex* vertex, const sPoint* point, double distance, const sPLineVertex* lineKey);
  // Refused when the list is full, or for an unfixed point whose vertex an
  // unfixed point of the list already has.
  bool AddPathPoint(const sPoint* point, double key, const sPLineVertex* vertex, const sPLineVertex* lineKey,
                    bool fixed);
  // The crossings of the chord p-q along the line from `first` (walks
  // starting at `stop` end the search); true when any was found.
  bool CollectChordCrossings(const sPLineVertex* first, const sPLineVertex* stop, bool forward,
                             const sPLineVertex* lineKey, const sPoint* p, const sPoint* q);
  // The vertex from `from` up to `to` farthest from the chord p-q measured
  // square to it, with its foot on the chord; null when there is none.
  static const sPLineVertex* FarthestVertexFromChord(const sPLineVertex* from, const sPLineVertex* to,
                                                     const sPoint* p, const sPoint* q, sPoint* foot);
  // Bends the path round the stretch between two crossings of one line:
  // the apex pushed out by S, keyed by its distance along the line.
  bool AddApexPoint(const ChordCrossing* first, const ChordCrossing* second, const sPLineVertex* lineKey);
  // Flags 1 drop repeated points of one vertex, 2 drop middle points whose
  // neighbours' chord crosses nothing; true when anything was removed.
  bool PrunePathPoints(int32_t flags);
  // Sum of x + y + z of every path point over (count + 1).
  double PathSignature() const;
  // Sorts the path points by key; equal keys keep their order.
  void SortPathPoints();

  int32_t PathPointCount() const { return pointCount_; }
  const RoundaboutPathPoint* PathPoint(int32_t i) const {
    return i >= 0 && i < pointCount_ ? &points_[i] : nullptr;
  }
  int32_t CrossingCount() const { return crossingCount_; }
  const ChordCrossing* Crossing(int32_t i) const {
    return i >= 0 && i < crossingCount_ ? &crossings_[i] : nullptr;
  }
  void ClearCrossings() { crossingCount_ = 0; }
  int32_t Mode() const { return mode_; }
  // Refinement passes of the last build.
  int32_t Passes() const { return passes_; }
  const cSpline* Output() const { return output_; }
  const cSpline* Base() const { return base_; }

 private:
  void RemovePathPoint(int32_t i);
  bool Refine(const sPLineVertex* startA, const sPLineVertex* endA, const sPLineVertex* startB,
              const sPLineVertex* endB);

  int32_t mode_ = 0;
  const sPLine* lineA_ = nullptr;
  const sPLine* lineB_ = nullptr;
  cSpline* base_ = nullptr;
  cSpline* output_ = nullptr;
  double spacing_ = 0;
  double step_ = 0;
  double extension_ = 0;
  double scale_ = 1;
  int32_t passes_ = 0;
  std::unique_ptr<ChordCrossing[]> crossings_;
  int32_t crossingCount_ = 0;
  std::unique_ptr<RoundaboutPathPoint[]> points_;
  int32_t pointCount_ = 0;
};
