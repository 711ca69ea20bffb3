#pragma once
// One side of a swept envelope: the candidate outline points tracked from
// path point to path point, and the side polyline whose vertices carry the
// candidates lying on them. Shared by the angle-based algorithm
// (RPT_EnvelopeCandidates.cpp) and the no-trigonometry algorithm
// (RPT_EnvelopeNoTrig.cpp); the engine that calls them is RPT_Envelope.h.
//
// Sides: 2 is the vehicle's left (y >= 0 in the neutral pose, where every
// unit faces world +x), 3 its right. The side polyline runs from the rear of
// the vehicle at the span's start towards the direction of travel; a vertex's
// UserPtr is the first candidate attached to it, its UserData1 the keep mark
// of the no-trigonometry edge pass.
//
// A unit's heading here is its UnitLocation::Angle, which points from its
// front to its rear.
#include <cstdint>
#include <vector>

#include "DoFuncData.h"
#include "Paths.h"
#include "ShapeOutlines.h"

constexpr int16_t kStructIdEnvelopePointLocation = 601;

// Positions that differ by no more than this squared distance are unmoved.
inline constexpr double kEnvelopeUnmovedSquared = 1e-20;

// One candidate at one position (record name 601; the records of one side
// computation live in one block).
struct EnvelopePointLocation {
  EnvelopePointLocation* Next;  // next candidate in its position list
  EnvelopePointLocation* Twin;  // the same candidate in the other list
  double TravelDirection;       // angle-based: direction of the last movement
  double AngleToHeading;        // angle-based: |that direction - unit heading|
  int32_t Forward;   // angle-based: moving rearwards along the unit; no-trigonometry: the span reverses
  int32_t Sideways;  // angle-based: moving across the unit (75 to 105 degrees)
  EnvelopePointLocation* NextOfUnit;  // next candidate of the same unit in the list
  int32_t SequenceNumber;
  int32_t UnitIndex;  // the unit of the outline polyline, -1 none
  int32_t OnCutinBand;  // the edge to NextOfUnit lies in the unit's cut-in band
  int32_t CutinSide;    // minus the sign of y of that edge when both ends share it, else 0
  EnvelopePointLocation* UnitListNext;  // selection lists; also the free list
  EnvelopePointLocation* UnitListPrev;
  EnvelopePointLocation* EdgeTo[2];  // outline neighbours with larger x (selection)
  int32_t Hidden;
  ShapePolyLine* OutlinePolyline;
  int32_t VertexIndex;
  sPoint Position;  // of the outline vertex at the current path point
  sPoint FarPoint;  // no-trigonometry: a far point on the unit heading through Position
  EnvelopePointLocation* MovedNext;  // moved-candidates chain
  int32_t InMovedChain;              // already on that chain
  sPLineVertex* EnvelopeVertex;      // the vertex it is attached to
  EnvelopePointLocation* NextAttached;
  int32_t NextOfUnitFirst;  // no-trigonometry: NextOfUnit's vertex came first along the envelope last time
};

// The number of squared-gap thresholds of a side: the bridging ratio's
// whole part is bounded by 4096, 13 binary digits.
inline constexpr int32_t kGapThresholds = 13;

// The working state of one side computation.
struct EnvelopeSide {
  DoFuncData* Context;
  ShapeOutlines* Model;
  PathHeader* Path;
  int32_t Side;  // 2 or 3
  int32_t Sign;  // -1 side 2, +1 side 3 (the outer sign)
  sPLine* Line;  // the context's EnvelopeLine1 (side 2) or EnvelopeLine2 (side 3)
  int32_t Fast;
  double Step;
  double Prune;
  double PruneSquared;
  double Bridge;
  double BridgeSquared;
  double MinSpacingSquared;
  EnvelopePointLocation* Block;
  EnvelopePointLocation* Free;
  int32_t HasEdges;
  int32_t Count;
  EnvelopePointLocation* Lists[2];
  // The squared gaps at which the bridging ratio reaches 2^k (k = 0 ..
  // 12), less and more a margin; set for the bridge length
  // GapThresholdsBridge (0: not set).
  double GapThresholdsBridge = 0;
  double GapBelow[kGapThresholds];
  double GapAbove[kGapThresholds];
  std::vector<sPoint> GapPoints;  // scratch of SubdivideEnvelopeGap
  std::vector<sPLineVertex*> EdgeRunEnds;  // scratch of the no-trigonometry edge pass
};

// The total vertex count of the model's outline polylines.
int32_t CountOutlineVertices(const ShapeOutlines* model);

// Chooses the candidates of a side in the neutral pose held by the path's
// scratch point (or takes the choice cached in the model), taking records
// from the free list; the result list is sorted by x. 1.
int32_t SelectEnvelopeCandidates(DoFuncData* context, ShapeOutlines* model, int32_t side, double minSpacingSquared,
                                 EnvelopePointLocation** freeList, EnvelopePointLocation** result,
                                 int32_t* hasEdges);

// Sets up a side computation: constants, record block, selection, the twin
// list and the per-unit links. 1, or -1 when the block could not be had.
int32_t BeginEnvelopeSide(EnvelopeSide* work, DoFuncData* context, ShapeOutlines* model, PathPoint* start,
                          int32_t side);
// Frees the record block.
void EndEnvelopeSide(EnvelopeSide* work);

// The world position of a candidate's outline vertex at a path point; false
// (position kept) when no transform answered.
bool LocateEnvelopeCandidate(PathPoint* point, EnvelopePointLocation* candidate);
// The heading of a candidate's unit at a point (unit 0 for unitless outlines).
double EnvelopeUnitHeading(const PathPoint* point, const EnvelopePointLocation* candidate);

// The path points a span visits after its start: every point up to and
// including the end, or every second one in fast drawing (never skipping the
// end nor the path's last point). Null when done.
PathPoint* NextEnvelopeStep(const EnvelopeSide* work, PathPoint* current, PathPoint* end);

// Attaches a candidate to a vertex (unlinking it from its present one); a
// null vertex leaves it detached and reports the lost point.
void AttachEnvelopePoint(EnvelopePointLocation* candidate, sPLineVertex* vertex);
// Unlinks a candidate from its vertex without reporting anything.
void DetachEnvelopePoint(EnvelopePointLocation* candidate);
// The current record of a candidate takes its twin's place on its vertex.
void TakeOverAttachment(EnvelopePointLocation* current, EnvelopePointLocation* previous);
// The deepest subdivision bridging asks for (EnvelopeGapDepth's bound).
inline constexpr int32_t kDeepestEnvelopeGap = 13;
// Inserts 2^depth - 1 evenly spaced vertices between a and its successor b.
void SubdivideEnvelopeGap(EnvelopeSide* work, sPLineVertex* a, sPLineVertex* b, int32_t depth);
// Sets the thresholds by which EnvelopeGapDepth tells most depths without a
// root; it measures every gap until they are set for the side's bridge.
void SetEnvelopeGapThresholds(EnvelopeSide* work);
// The subdivision depth for a gap of the given squared length; 0 when no
// bridging is due.
int32_t EnvelopeGapDepth(const EnvelopeSide* work, const sPLineVertex* a, const sPLineVertex* b);
// Sorted insertion into a unit group of the selection.
void InsertEnvelopeCandidate(EnvelopePointLocation** groupHead, EnvelopePointLocation* candidate, int32_t side);

// Pushes a candidate onto the moved-candidates chain (once).
void PushMovedCandidate(EnvelopeSide* work, EnvelopePointLocation* candidate);
// Empties the moved-candidates chain.
void ClearMovedCandidates(EnvelopeSide* work);
// Deletes a vertex of the side polyline, attaching its candidates to
// `forwardTarget` (Forward ones) or `otherTarget`, the other one when the
// chosen target is null, and pushing them onto the moved chain.
void DeleteEnvelopeVertex(EnvelopeSide* work, sPLineVertex* vertex, sPLineVertex* forwardTarget,
                          sPLineVertex* otherTarget);
// Deletes the run of vertices from `first` to `last` (reached from first
// towards the polyline's start when towardStart is set, else towards its
// end) as DeleteEnvelopeVertex deletes each in that order; neither target
// may lie in the run.
void DeleteEnvelopeRun(EnvelopeSide* work, sPLineVertex* first, sPLineVertex* last, int32_t towardStart,
                       sPLineVertex* forwardTarget, sPLineVertex* otherTarget);
// A new vertex after `after` (at the head when null) or before `before`.
sPLineVertex* InsertEnvelopeVertexAfter(EnvelopeSide* work, sPLineVertex* after);
sPLineVertex* InsertEnvelopeVertexBefore(EnvelopeSide* work, sPLineVertex* before);

// Of two attached candidates of one outline edge, the one whose envelope
// vertex comes first along the envelope polyline; null when their vertices
// are not on one polyline.
EnvelopePointLocation* FirstAlongEnvelope(EnvelopePointLocation* u, EnvelopePointLocation* x);
// The same answer, looking first behind u's vertex or ahead of it as told.
EnvelopePointLocation* FirstAlongEnvelopeLooking(EnvelopePointLocation* u, EnvelopePointLocation* x,
                                                 bool behindFirst);

// Angle-based bridging and insertion.
void BridgeEnvelopeGap(EnvelopeSide* work, sPLineVertex* a, sPLineVertex* b);
sPLineVertex* AddEnvelopePoint(EnvelopeSide* work, EnvelopePointLocation* candidate, sPLineVertex* near,
                               int32_t after);
// A candidate that moved, its TravelDirection, Forward and Sideways set, is
// placed on the side polyline from the vertex v its previous position was
// attached to: Forward ones walk towards the polyline's start, the others
// towards its end, deleting each run of vertices whose bearing to them turns
// to the side's outer sign, until a vertex lies abeam or behind them, near
// them, or they move sideways; there they become a new vertex when its
// bearing turns that way too (or the walk ran off the line), else they are
// attached to it.
void PlaceMovedCandidateOriginal(EnvelopeSide* work, EnvelopePointLocation* c, sPLineVertex* v);
// The angle-based edge pass over a position list: between the vertices of
// two candidates joined by an outline edge (NextOfUnit), the runs of
// vertices lying beyond that edge on the side's outer sign go.
void EnvelopeEdgePassOriginal(EnvelopeSide* work, EnvelopePointLocation* list);

// The two point algorithms: one side of the span from start to end (end null:
// the path's last point) into the context's side polyline. 1, or -1 when the
// record block could not be had.
int32_t CalcEnvelopeSideOriginal(DoFuncData* context, ShapeOutlines* model, PathPoint* start, PathPoint* end,
                                 int32_t side);
// Diagnostics of the no-trigonometry algorithm (flag 0x40 of the global
// envelope-diagnosis flags for side 3, 0x80 for side 2, after the last point).
int32_t DrawEnvelopeCandidates(EnvelopeSide* work, EnvelopePointLocation* list);
int32_t DrawEnvelopeCross(DoFuncData* context, const sPoint* at, double radius, int32_t vertical);
int32_t CalcEnvelopeSideNoTrig(DoFuncData* context, ShapeOutlines* model, PathPoint* start, PathPoint* end,
                               int32_t side, int32_t direction);
// Marks, before the first point, the candidates of the side whose outline
// edge to the next candidate of their unit lies in the unit's cut-in band
// (OnCutinBand), with the side of the unit the edge lies on (CutinSide).
void MarkEnvelopeCutinBand(EnvelopeSide* work, PathPoint* start, int32_t direction);
// Deletes the vertices from `start` up to, not including, `end`, walking
// towards the line's start (towardStart set) or its end; Forward candidates
// of the deleted vertices go to the vertex that followed `start` (towards the
// start) or to `end` (towards the end), the others to `end` or to the vertex
// that preceded `start`. Then the gaps on both sides of `end` are bridged.
void RemoveEnvelopeRun(EnvelopeSide* work, sPLineVertex* start, sPLineVertex* end, int32_t towardStart);
// One moved candidate of the no-trigonometry algorithm, its twin (at
// `previous`) having hung on v: its direction flag and far point (headings:
// the unit headings at the point as direction vectors), the walk from v to
// the first vertex not beyond it, the runs of vertices on the outer side of
// its movement removed, and the candidate added as a new vertex when it lies
// outside, else hung on that vertex.
void PlaceMovedCandidateNoTrig(EnvelopeSide* work, EnvelopePointLocation* c, sPLineVertex* v, const sPoint& previous,
                               const std::vector<sPoint>& headings, bool reversing);
// The no-trigonometry edge pass over the outline edge from u to its
// NextOfUnit: the vertices between their two vertices that lie inside the
// edge go, a run at a time, and the vertex before each run loses its keep
// mark.
void EnvelopeEdgeNoTrig(EnvelopeSide* work, EnvelopePointLocation* u);
// Bridges the gap from a to its successor b; then a moved candidate on a
// that is not Forward walks towards b, and a Forward one on b towards a,
// while its vertex lies beyond its position seen from its far point.
void BridgeEnvelopeGapNoTrig(EnvelopeSide* work, sPLineVertex* a, sPLineVertex* b);
// Both sides (2, then 3) of the no-trigonometry algorithm stepped together:
// the same two polylines as the two sides one after the other. 1, or -1
// when a record block could not be had (then neither side is computed).
int32_t CalcEnvelopeBothSidesNoTrig(DoFuncData* context, ShapeOutlines* model, PathPoint* start, PathPoint* end,
                                    int32_t direction);
