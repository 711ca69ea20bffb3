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
// Both work lists are fixed arrays allocated once per builder, and the edge
// lines' runs (JTN_ChordCrossings.h) are made once per build before it, so
// the refinement itself never allocates. The edge lines are not owned and
// must outlive the builder's Build.
#include <cstdint>
#include <memory>

#include "Junctions.h"

class cSpline;
class ChordCrossingRuns;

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
  // A circle the evaluated path keeps out of (a radius of 0 or less: none).
  // A build whose spline dips into it by more than the tolerance is made
  // again through a point just outside the circle at the deepest dip, up to
  // a few times. A path still inside after that, or one that runs across
  // line B between its ends, is refused: it went round the wrong side of the
  // circle or through a line it must keep. A refused build is tried once more
  // through a point just beyond the middle of line B, which takes a near
  // U-turn the long way round.
  void SetKeepOut(const sPoint* centre, double radius, double tolerance);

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
  // The same crossings of a forward walk, on a line held as runs: those the
  // walk above finds, in the same order and to the bit. A first vertex that
  // is not one of the runs' line walks that line as above.
  bool CollectChordCrossings(const ChordCrossingRuns& runs, const sPLineVertex* first, const sPLineVertex* stop,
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
  // One build; `seeded` starts the refinement from a point beyond the
  // middle of line B as well as the two end points.
  bool BuildOnce(int32_t mode, double factorA, double factorB, double tension, bool seeded);
  // The output spline through the path points, with the extension points
  // at both ends; false when it cannot be made or evaluated.
  bool MakeOutput(const RoundaboutPathPoint* path, int32_t count, double factorA, double factorB, double tension);
  // The evaluated point deepest inside the keep-out circle by more than the
  // tolerance; -1 when none is.
  int32_t DeepestKeepOutDip() const;
  // Whether the evaluated path, between its start and end points, runs
  // across line B by more than a tenth of the extension unit.
  bool RunsBeyondLineB(const sPoint& start, const sPoint& end) const;
  bool Refine(const sPLineVertex* startA, const sPLineVertex* endA, const sPLineVertex* startB,
              const sPLineVertex* endB);
  // A forward walk from the vertex at `from` of the runs' line.
  bool CollectAlongRuns(const ChordCrossingRuns& runs, int32_t from, const sPLineVertex* stop,
                        const sPLineVertex* lineKey, const sPoint* p, const sPoint* q);
  // A forward walk on whichever edge line's runs hold `first` (the plain
  // walk outside a build).
  bool CollectForward(const sPLineVertex* first, const sPLineVertex* stop, const sPLineVertex* lineKey,
                      const sPoint* p, const sPoint* q);

  int32_t mode_ = 0;
  const sPLine* lineA_ = nullptr;
  const sPLine* lineB_ = nullptr;
  cSpline* base_ = nullptr;
  cSpline* output_ = nullptr;
  double spacing_ = 0;
  double step_ = 0;
  double extension_ = 0;
  double scale_ = 1;
  sPoint keepOutCentre_{};
  double keepOutRadius_ = 0;
  double keepOutTolerance_ = 0;
  // Whether the last build was refused for the way it went round the circle.
  bool refused_ = false;
  int32_t passes_ = 0;
  // The edge lines' runs while a build refines its path.
  const ChordCrossingRuns* runsA_ = nullptr;
  const ChordCrossingRuns* runsB_ = nullptr;
  std::unique_ptr<ChordCrossing[]> crossings_;
  int32_t crossingCount_ = 0;
  std::unique_ptr<RoundaboutPathPoint[]> points_;
  int32_t pointCount_ = 0;
};

// Whether the box with opposite corners a and b straddles the lines of
// sight from the eye to its corners, c = (b.x, a.y) and d = (a.x, b.y)
// being the other two: false when b, seen along eye-d, lies on the same
// side as c seen along eye-a; otherwise true when b, seen along eye-c, lies
// on another side than d seen along eye-a. So true for an eye inside the
// box and false for one outside it, whichever corners a and b are.
bool BoxCornersStraddle(const sPoint* a, const sPoint* b, const sPoint* eye);

// ---------------------------------------------------------------------------
// Vehicle paths through a roundabout
//
// A request (JunctionPathData, drv/DRV_TransitionCurve.h) to drive from a
// lane of one arm's entry to a lane of an arm's exit becomes a corridor of
// two edge lines: edge 1 on the inner-definition-line side of the lanes
// (towards the island while circulating), edge 2 on the outer side. Each
// starts as an edge of the entry lane, is carried round the circulatory
// carriageway by the circulating builders below and ends as the matching
// edge of the exit lane. The corridor routine (CreateVehiclePathInCorridor)
// then places the vehicle's centre line in it. JunctionCalculateVehiclePath
// (slot 1391, declared in Slots.h) answers 1 when a path was made, else -1.
//
// Lanes are counted from the side's inner definition line (lane 0). The
// driving direction is the direction of travel round the island:
// anticlockwise for driving side 1, clockwise for driving side 2.

struct DwgEntityPLine;
struct JunctionPathData;
struct Linage;
struct LinagePolyline;

// Marking kind and sub-kind of the circulatory spiral a path may follow.
inline constexpr int32_t kSpiralMarkingType = 204;
inline constexpr int32_t kSpiralMarkingSubType = 107;
// Arms the walks round the island pass over: left out, dropped, no entry,
// and those the sight-line walk skips.
inline constexpr int32_t kCirculatingArmMask = 5123;
// The walks round the island never take more steps than an arm table holds,
// nor more arcs than go round it once in 30 degree steps.
inline constexpr int32_t kMostCirculatingArcs = 12;

// DiagnosticSwitches: show the vehicle-path corridor, and with it the path.
inline constexpr int32_t kDiagnosticPathCorridor = 0x400;
inline constexpr int32_t kDiagnosticPathCorridorAndPath = 0x800;
// Junction Flags: the construction polylines are kept between calls.
inline constexpr int32_t kJunctionKeepConstruction = 0x100000;
// Arm Flags: lane edges measured from the inner definition line (entry,
// exit); lane widths by equal division of PointA-PointB (entry, exit).
inline constexpr int32_t kArmEntryEdgesFromInner = 0x10000;
inline constexpr int32_t kArmExitEdgesFromInner = 0x80000;
inline constexpr int32_t kArmEntryEqualLanes = 0x8000;
inline constexpr int32_t kArmExitEqualLanes = 0x40000;

// The working record of one path, shared by the circulating builders.
struct CirculatingPathContext {
  JunctionRoundabout* Roundabout = nullptr;
  JunctionArm* EntryArm = nullptr;
  JunctionArm* ExitArm = nullptr;
  JunctionPathData* Request = nullptr;
  // Entry edge 1, entry edge 2, exit edge 1, exit edge 2; all run towards
  // the junction.
  sPLine* EntryEdge1 = nullptr;
  sPLine* EntryEdge2 = nullptr;
  sPLine* ExitEdge1 = nullptr;
  sPLine* ExitEdge2 = nullptr;
  int32_t EntryLanes = 0;  // B
  int32_t ExitLanes = 0;   // C
  double Step = 0;         // S, the entry arm's chord step
  double LinkRatio = 0.55;
  double OuterLaneFactor = 0.994;
  int32_t CirculatingLane = 0;  // K
  int32_t LaneDifference = 0;   // B - C
  bool EntryLaneLast = false;
  bool ExitLaneLast = false;
  bool OutermostLane = false;
  bool SameEnd = false;
  bool ArmsInOrder = false;
  double SweptAngle = 0;  // J
  int32_t ArmMask = kCirculatingArmMask;
  Linage* Marking = nullptr;
  LinagePolyline* MarkingPart = nullptr;
  // The marking part with its arcs sampled at the step: a stored marking is
  // simplified into arcs, and the builders look points up on the part
  // segment by segment, which on a chord across an arc lands on the wrong
  // side of the island. Made by the marked builder, released by the path.
  DwgEntityPLine* MarkingLine = nullptr;
  bool MarkingPointFound = false;
  bool MarkingFollowed = false;
};

// Appends the Bezier link from P (leaving along bearing dP) to Q (arriving
// along bearing dQ): control points P, P + a uP, P + e r uP, Q - e r uQ,
// Q - a uQ, Q (e = |PQ|, r the ratio or 0.35), evaluated at trunc(e / a)
// points. The handles (optional) receive P, P + e r uP and Q, Q - e r uQ.
// 1, or -1 without polyline or points, for a step not above 0 or when e is
// not above it.
int32_t FitSplineThroughPoints(sPLine* polyline, double lengthScale, double step, const sPoint* p, double directionP,
                               const sPoint* q, double directionQ, const double* ratio, sPLine* handle1,
                               sPLine* handle2);
// The radius of the inner edge of circulatory lane n (0 the apron's edge),
// never beyond the outer edge of the first 1..4 lanes. 0 without roundabout.
double CirculatoryLaneRadius(const Junction* junction, int32_t n);
// The circle through the polyline's last vertex and the two before it (with
// x not 0, the points x and 2x back along it): its radius, the centre
// written; 0, nothing written, when there is no such circle.
double CircleThroughPolylineEnd(const sPLine* polyline, double x, sPoint* centre);
// Cuts the polyline at its first crossing with the line; a line that misses
// cuts at the polyline's point nearest its first vertex (fallback >= 1) or
// last vertex (fallback < 0), or fails (fallback 0); without a line, at the
// point nearest the point. keep 1 keeps the part before the cut. The cut
// point is inserted.
bool TrimPolylineAtLine(sPLine* polyline, const sPLine* line, int32_t fallback, int32_t keep, const sPoint* point);

// The two edge lines of one lane of a side (lines and key points of the
// side). widthMode 2 (or a side with flare lanes) measures from the inner
// line; sign is the side's sign; farOffset moves the last lane's outer edge
// and startOffset lane 0's inner edge at the side's start. Always true.
bool BuildLaneEdgeLines(const JunctionArmCalculatedLines* lines, const JunctionArmIntersectPoints* points, int32_t lane,
                        int32_t widthMode, double laneWidth, int32_t laneCount, double flareLength, double taperLength,
                        double roadLaneWidth, int32_t roadLanes, int32_t sign, double farOffset, double startOffset,
                        sPLine* edge1, sPLine* edge2);
// The edges of a lane of the arm's entry (or exit) side out of lanes, with
// the side's own widths, flare and lane-edge mode.
void BuildArmSideLaneEdges(const Junction* junction, const JunctionArm* arm, bool entry, int32_t lane, int32_t lanes,
                           double startOffset, sPLine* edge1, sPLine* edge2);
// With a context given, it receives the path's working values (its edge
// pointers cleared, since the edges go with the call).
bool BuildJunctionVehiclePath(JunctionPathData* request, CirculatingPathContext* contextOut = nullptr);
// The circulatory lane a path keeps to: by the lane counts B and C, the
// entry and exit lane, the roundabout's circulatory lanes and the swept
// angle J.
int32_t PathCirculatingLane(int32_t b, int32_t c, int32_t entryLane, int32_t exitLane, int32_t lanes, double sweep);

// Releases the sampled marking part the marked builder left in the context
// (BuildJunctionVehiclePath does so itself).
void ReleaseCirculatingMarkingLine(CirculatingPathContext* context);
// The circulating builders: edge 1 (marked, else geometric) and edge 2.
bool BuildMarkedCirculatingEdge(CirculatingPathContext* context);
bool BuildGeometricCirculatingEdge(CirculatingPathContext* context);
bool BuildCirculatingSecondEdge(CirculatingPathContext* context);
bool BuildMarkedSecondEdge(CirculatingPathContext* context);

// The first visible marking line of the kind that belongs to the arm; null
// for none.
Linage* FindArmLinage(const Junction* junction, const JunctionArm* arm, int32_t type, int32_t subType);
// The line's part a path follows: its first hidden copy, or its only
// polyline when that stands alone without flags; null for none.
LinagePolyline* FirstFlaggedLinagePart(const Linage* line);
