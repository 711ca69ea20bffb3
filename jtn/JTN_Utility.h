#pragma once
// The junction engine's polyline toolkit and small constructions. Every
// derived line of a roundabout (definition lines, kerbs, islands, markings,
// paths) is a polyline built vertex by vertex with these operations: arcs go
// in as densely sampled vertices rather than bulges unless an operation says
// otherwise, bearings are plan radians anticlockwise from the x axis, lengths
// drawing units. All are free functions over the caller's data; none keeps
// state or reports to the user, and a null polyline, point or vertex gives
// the operation's failure value without touching anything.
//
// Also here: the fixed lengths of a junction in drawing units, the arm's
// blend point and GetNextArm (slot 1485: junction, arm, flag mask; declared
// in Slots.h): the next arm in table order (cyclic, among the first
// GetArmCount entries) whose Flags have none of the mask's bits, the arm
// itself when the walk comes round to it; one pass over the table, so an arm
// that is not in it gets the first qualifying arm after the end of the walk
// or null.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Junctions.h"

class cSpline;
struct DwgEntityPLine;

// Sampling an arc or a line never makes more points than this, however small
// the step a drawing asks for.
inline constexpr int32_t kJunctionMaxSamples = 200000;

// ---------------------------------------------------------------------------
// Fixed lengths in a junction's drawing units (s = the length scale, 0 taken
// as 1). For a null junction the helpers answer the number of millimetres.

double JunctionLength5mm(const CorvaldCadEntity* junction);
double JunctionLength50mm(const CorvaldCadEntity* junction);
double JunctionLength300mm(const CorvaldCadEntity* junction);
double JunctionLength1ft(const CorvaldCadEntity* junction);  // 304.8 mm

// ---------------------------------------------------------------------------
// Building polylines

// Samples the arc from start to end round the centre. direction: |k| < 0.1
// the short way; k > 0 clockwise (the sweep is minus the anticlockwise sweep's
// complement), k < 0 anticlockwise. Equal bearings with fullCircle give a
// whole turn. n = trunc(|sweep| (r0 + r1) / 2 / maxChord), at least 2; the
// points i = firstIndex .. n-1 at radius r0 + (r1 - r0) i / n + radialOffset
// are appended (prepended), each skipped when the polyline's end vertex
// (first when prepending) lies within maxChord / 1000 of it; then the end
// point at r1 + radialOffset, always. Returns n + 1, or firstIndex for a
// missing point or polyline.
int32_t AppendArcVertices(const sPoint* start, const sPoint* end, const sPoint* centre, double maxChord,
                          sPLine* polyline, double direction, bool prepend, int32_t firstIndex, bool fullCircle,
                          double radialOffset);

// The short-way arc of the radius about the centre from start to end as one
// bulge segment: start with the bulge, end with 0; prepended, the end vertex
// comes first with the negated bulge and the start after it, so the list
// still reads along the arc. The polyline and the mid-point output are
// optional. 1, or -1 when the arc cannot be formed (radius not above 0, an end
// on the centre).
int32_t AppendBulgeArc(const sPoint* start, const sPoint* end, const sPoint* centre, double radius, sPLine* polyline,
                       sPoint* midPoint, bool prepend);

// n = trunc(length / step), at least 2: the n points i length / n (i = 0 ..
// n-1) from start towards end, then the end. Returns n + 1 (0 for missing
// input).
int32_t AppendLineVertices(const sPoint* start, const sPoint* end, double step, sPLine* polyline);

sPLineVertex* AppendPointVertex(sPLine* polyline, double x, double y, double z);
// Copies x, y, z and the bulge.
sPLineVertex* AppendVertexCopy(sPLine* polyline, const sPLineVertex* vertex);
sPLineVertex* PrependVertexCopy(sPLine* polyline, const sPLineVertex* vertex);
// The point with bulge 0; with marker, a square marker of half-size 0.5
// follows it.
sPLineVertex* AppendPolylineVertex(sPLine* polyline, const sPoint* point, bool marker);
sPLineVertex* PrependPolylineVertex(sPLine* polyline, const sPoint* point);
// A closed square of half-size h round the last vertex, ending back on it;
// nothing without a last vertex or for |h| <= 1e-11.
void AppendSquareMarker(sPLine* polyline, double halfSize);
// Copies of the source's vertices (x, y, z, bulge as stored), first to last
// or last to first. 1 (-1 for missing input).
int32_t AppendPolylineVertices(sPLine* target, const sPLine* source, bool forward);
// A new drawing polyline record (tracked, struct id 834) holding the source
// with every bulge arc and every long straight segment sampled at the chord;
// all its vertices are straight. A closed source's closing segment is
// sampled once. Null for an empty source.
DwgEntityPLine* ExpandPolylineArcs(const sPLine* polyline, double maxChord);
// The samples of AppendArcVertices and AppendLineVertices pushed onto a
// spline's point list instead (no short-way or full-circle forms, no
// minimum count for the arc). They return the number of points pushed.
int32_t AppendArcPointsToSpline(const sPoint* start, const sPoint* end, const sPoint* centre, double maxChord,
                                cSpline* spline, double direction);
int32_t AppendLinePointsToSpline(const sPoint* start, const sPoint* end, double step, cSpline* spline);

// ---------------------------------------------------------------------------
// Removing and cutting

// Forward: the vertex and every vertex after it go (the whole polyline with
// its blocks when it is the first); backward: it and every vertex before it
// (the whole polyline when it is the last).
void DropVerticesFrom(sPLineVertex* vertex, bool forward);

// Cuts at the polyline's point nearest the point: keeping the start drops
// everything after the nearest segment's start vertex (that vertex too when
// the point lies at it) and with insert appends the point; keeping the end
// drops that vertex and everything before it and with insert prepends the
// point. True when the polyline had a nearest segment.
bool TrimPolylineAtPoint(sPLine* polyline, const sPoint* point, bool keepStart, bool insert);
// The same at the first crossing with the infinite line; false for none.
bool TrimPolylineAtLineIntersection(sPLine* polyline, const sPoint* lineStart, const sPoint* lineEnd,
                                    bool keepStart, bool insert);
// The same at the first crossing with the cutter, else with the second
// cutter (optional); false when neither crosses.
bool TrimPolylineAtIntersection(sPLine* polyline, const sPLine* cutter, const sPLine* secondCutter, bool keepStart,
                                bool insert);
// Walking from the start (or the end), where the polyline leaves the side of
// the circle it begins on (outside, or inside with the inside flag): the
// vertices beyond the crossing go, and with insert the crossing point is
// added at the cut end. False when the first vertex is already on the far
// side or there is no crossing.
bool TrimPolylineAtCircle(sPLine* polyline, const sPoint* centre, double radius, bool fromStart, bool inside,
                          bool insert);
// Extends the line straight along its last segment by the length, sampled at
// the step; returns the vertices added (0 for no line or length <= 0).
int32_t ExtendPolylineEndStraight(sPLine* polyline, double length, double step);
// Keeps the first vertex, each vertex at which the sum of squared segment
// lengths since the last kept reaches spacing^2, and the last. 1 (-1 for no
// polyline).
int32_t ThinPolylineBySpacing(sPLine* polyline, double spacing);

// ---------------------------------------------------------------------------
// Searching and measuring

// Sum of the plan chords from the first vertex forward to the second (or the
// end).
double PolylineLengthToVertex(const sPLineVertex* from, const sPLineVertex* to);
// Distance along the polyline to its point nearest the point; -1 when there
// is none.
double DistanceAlongPolylineToPoint(const sPLine* polyline, const sPoint* point);
// The polyline's point nearest p, with (each when asked) the distance along
// the polyline to it, its direction there and its distance from p; false
// for an empty polyline.
bool NearestOnPolyline(const sPLine* polyline, const sPoint& p, sPoint* foot, double* along = nullptr,
                       double* tangent = nullptr, double* distance = nullptr);
// Walking from the vertex and summing chords, the start vertex of the
// segment in which the distance is reached, or the last vertex reached; the
// vertex itself for a distance not above 0.
sPLineVertex* VertexAtDistanceAlong(sPLineVertex* vertex, double distance, bool forward);
// The first vertex within the distance of the point (on it counts).
sPLineVertex* FindVertexWithinDistance(const sPLine* polyline, const sPoint* point, double distance);
// Walks while vertices come nearer the point (vertices within 0.1 of the
// best so far are passed over); stores the nearest; 1 when it moved.
int32_t AdvanceToNearestVertex(sPLineVertex** vertex, const sPoint* point, bool forward);
// The vertex seen from the base point at the smallest angle to the direction
// point (first found on ties, walking from the end with fromEnd); the output
// is its point, or with intersect and a following vertex the crossing of the
// line base-direction with that vertex's segment line. False for an empty
// polyline or no output.
bool FindVertexNearestDirection(const sPLine* polyline, const sPoint* base, const sPoint* direction, sPoint* output,
                                bool intersect, bool fromEnd);
sPLineVertex* FindVertexNearestDirection(const sPLine* polyline, const sPoint* base, const sPoint* direction,
                                         bool fromEnd);
// The x and y ranges of a line, to pass over without the test the segments
// that cannot cross it within both lengths: LinesIntersectWithinLength's
// crossing lies within both segments' ranges, give or take its slack, and
// Apart allows for that and for far more than the rounding of the crossing.
struct CrossingRanges {
  CrossingRanges(const sPoint& start, const sPoint& end);
  // Never for a point that is not a number, nor for a line with one.
  bool Apart(const sPoint& a, const sPoint& b) const {
    return (a.x + clear < minX && b.x + clear < minX) || (a.x - clear > maxX && b.x - clear > maxX) ||
           (a.y + clear < minY && b.y + clear < minY) || (a.y - clear > maxY && b.y - clear > maxY);
  }
  double minX, maxX, minY, maxY, clear;
};

// The vertex at which a walk (forward from the first, or backward from the
// last) enters the first segment meeting the line: its infinite line, or
// with bounded within both. Writes the point (optional).
sPLineVertex* FindSegmentCrossingLine(const sPLine* polyline, const sPoint* lineStart, const sPoint* lineEnd,
                                      sPoint* output, bool forward, bool bounded);
// The vertex at which the walk enters the first segment that crosses a
// segment of the other (whose ends lie on different sides of it, and within
// both); each segment, a closed polyline's closing one included, is tested
// once. Writes the point and the other's segment vertex (both optional).
sPLineVertex* FindFirstPolylineCrossing(const sPLine* polyline, const sPLine* other, sPoint* output, bool forward,
                                        bool otherForward, sPLineVertex** otherVertex);
// The first crossing of the polyline with the line through the point along
// the bearing (100,000 each way), else the polyline end nearer the point;
// writes the polyline's point nearest it and returns its plan distance from
// the reference point (-1 for missing input).
double IntersectPolylineWithRay(const sPLine* polyline, const sPoint* reference, double bearing, const sPoint* point,
                                sPoint* output);
// The bearing pointing out of the start (second vertex to first) or the end
// (second-last to last); 0 for fewer than two vertices.
double GetPolylineEndDirection(const sPLine* polyline, bool start);

// Sort records: the first member is the 64-bit key. Numeric keys compare as
// unsigned integers, so non-negative doubles sort by value.
inline uint64_t SortKeyFromDouble(double value) { return std::bit_cast<uint64_t>(value); }
inline uint64_t SortKeyFromVertex(const sPLineVertex* vertex) {
  return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(vertex));
}

namespace junction_detail {
// Removes every record whose key equals its predecessor's, moving the tail
// down and zeroing the freed records; true when one went.
template <typename Record>
bool DropRepeatedKeys(Record* records, int32_t* count) {
  int32_t kept = 1;
  for (int32_t i = 1; i < *count; ++i)
    if (records[i].Key != records[kept - 1].Key) records[kept++] = records[i];
  const bool removed = kept < *count;
  for (int32_t i = kept; i < *count; ++i) std::memset(static_cast<void*>(&records[i]), 0, sizeof(Record));
  *count = kept;
  return removed;
}
// The position of each key's vertex along the polyline, in one walk from
// its first vertex; keys not on it come after, in key order.
std::vector<uint64_t> VertexRanks(const sPLine* polyline, const std::vector<uint64_t>& keys);
}  // namespace junction_detail

// Sorts ascending by key (the first of equal keys stays first) and removes
// repeated keys; 1 when one was removed, 0 otherwise and for counts 0 and 1.
template <typename Record>
int32_t SortUniqueByKey(Record* records, int32_t* count) {
  if (!records || !count || *count <= 1) return 0;
  std::stable_sort(records, records + *count, [](const Record& a, const Record& b) { return a.Key < b.Key; });
  return junction_detail::DropRepeatedKeys(records, count) ? 1 : 0;
}

// The vertex-keyed form: keys are vertices of the polyline and sort by their
// position along it, not by address (vertices come from pooled blocks and a
// free list, so their addresses follow no order of the line); repeats of a
// vertex are removed.
template <typename Record>
int32_t SortUniqueByVertexKey(Record* records, int32_t* count, const sPLine* polyline) {
  if (!records || !count || *count <= 1) return 0;
  std::vector<uint64_t> keys(static_cast<size_t>(*count));
  for (int32_t i = 0; i < *count; ++i) keys[static_cast<size_t>(i)] = records[i].Key;
  const std::vector<uint64_t> ranks = junction_detail::VertexRanks(polyline, keys);
  std::vector<int32_t> order(static_cast<size_t>(*count));
  for (int32_t i = 0; i < *count; ++i) order[static_cast<size_t>(i)] = i;
  std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
    return ranks[static_cast<size_t>(a)] < ranks[static_cast<size_t>(b)];
  });
  std::vector<Record> sorted(static_cast<size_t>(*count));
  for (int32_t i = 0; i < *count; ++i) sorted[static_cast<size_t>(i)] = records[order[static_cast<size_t>(i)]];
  for (int32_t i = 0; i < *count; ++i) records[i] = sorted[static_cast<size_t>(i)];
  return junction_detail::DropRepeatedKeys(records, count) ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Angles and point tests

// The crossing of the circle on P1-P2 (plan, z 0): with d1, d2 the signed
// distances from the circle, P1 outside and P2 inside or on interpolate;
// else P1 within 0.001 of the circle; else P2 within 0.001 gives the one of
// the two with the smaller signed distance; else false. The output is
// cleared first.
bool CircleCrossingOnSegment(const sPoint* centre, double radius, const sPoint* p1, const sPoint* p2,
                             sPoint* output);
// The two points where the tangents from the point touch the circle, at
// bearings a - phi and a + phi from the centre (phi = arccos(r / d)). False,
// outputs untouched, for a radius not above 0 or a point not outside.
bool TangentPointsToCircle(const sPoint* centre, double radius, const sPoint* point, sPoint* first, sPoint* second);
// bearing(centre -> B) - bearing(centre -> A) reduced to (-pi, pi).
double SignedAngleAtCentre(const sPoint* a, const sPoint* b, const sPoint* centre);
// The signed difference from the first angle to the second in (-pi, pi].
double AngleDifference(double first, double second);
// The turn at the vertex in [0, pi]; 0 at an end vertex.
double VertexDeflectionAngle(const sPLineVertex* vertex);
// The left normal of the mean direction at the vertex (either neighbour may
// be null); the half-deflection output gets (incoming bearing - mean).
double VertexOffsetDirection(const sPLineVertex* previous, const sPLineVertex* vertex, const sPLineVertex* next,
                             double* halfDeflection);
bool PointInTriangle(const sPoint* point, const sPoint* a, const sPoint* b, const sPoint* c);
// In the wedge at the apex between the directions to A and B, and no farther
// from the apex than A.
bool PointInWedge(const sPoint* point, const sPoint* a, const sPoint* b, const sPoint* apex);
sPoint InterpolatePoint(const sPoint* from, const sPoint* to, double fraction);

// ---------------------------------------------------------------------------
// Constructions

// Joins two polylines at their first crossing: the first keeps its part up
// to it, the second's part from it follows. 1, or 0 when they do not cross.
int32_t JoinPolylinesAtIntersection(sPLine* first, sPLine* second, double tolerance);
// When the last vertex and the target are equally far from the centre
// (squared distances within tolerance^2), appends the short arc to the
// target with points no more than the tolerance apart (the last vertex not
// repeated, the target last); false otherwise or when the arc cannot be
// formed.
bool ExtendPolylineEndWithArc(sPLine* polyline, const sPoint* target, const sPoint* centre, double tolerance);
// The most entries the listed offsets take.
inline constexpr int32_t kMaxListedOffsets = 50;
inline constexpr int32_t kOffsetRemoveLoops = 0x2;
// A line offset from listed vertices by listed offsets (positive to the
// left). With a base polyline: the variable offset of the base between the
// listed vertices that belong to it. Without: a mitred walk from vertices[0]
// towards vertices[count - 1] with the offset interpolated between pairs;
// the second output (optional) gets the moved points while a pair is active.
// flags bit 0: an end vertex takes its one neighbour's direction; bit 1
// (with a base): the loops that a sharp bend of the base makes on the
// inside of the offset are cut out. 0, output untouched, for a count below 2
// or above 50; otherwise the offset's result.
int32_t VariableOffsetBetweenVertices(sPLine* output, const sPLine* base, sPLineVertex* const* vertices,
                                      const double* offsets, int32_t count, double closeness, sPLine* secondOutput,
                                      int32_t flags);
// The circle of the radius touching the line A-B (on its left with
// lineLeft) and the polyline (on its left with polylineLeft), nearest the
// reference point: centre, tangent points on polyline and line, and the
// polyline's direction at its tangent point. False for a radius not above 0
// or when a step fails.
bool CircleTangentToLineAndPolyline(const sPoint* lineStart, const sPoint* lineEnd, const sPLine* polyline,
                                    bool lineLeft, bool polylineLeft, const sPoint* reference, double radius,
                                    sPoint* centre, sPoint* polylineTangent, sPoint* lineTangent,
                                    double* polylineDirection);
// Copies the first polyline until a vertex lies within the distance of the
// second's start, then the second; reports the last copied vertex within
// the distance of the mark point. 1 (-1 for missing input).
int32_t JoinPolylinesWithinDistance(sPLine* output, const sPLine* first, const sPLine* second, double distance,
                                    const sPoint* mark, sPLineVertex** markedVertex);
// The arm's BlendPoint becomes the vertex's point with CalculationFlags
// 0x8000 and BlendPointAngle the alignment's direction there.
bool SetArmBlendPoint(const Junction* junction, JunctionArm* arm, const sPLineVertex* vertex);

// CalculationFlags of an arm.
inline constexpr int32_t kArmApproachMeetsCircle = 0x2;
inline constexpr int32_t kArmBlendPointSearched = 0x8000;

// ---------------------------------------------------------------------------
// The arm's approach alignment
//
// The part of an arm's drawn alignment near the roundabout is replaced by an
// approach of the engine's own: from the blend point along the drawn line to
// the deviation point, then a spline onto the outside circle of the
// circulatory carriageway (radius R), which it meets at IntersectPoint. The
// result is the arm's AdjustedAlignment.

// Arm Flags that choose the approach.
inline constexpr int32_t kArmInvalid = 0x2;
inline constexpr int32_t kArmBlendPointFixed = 0x100;
inline constexpr int32_t kArmApproachBSpline = 0x100000;
inline constexpr int32_t kArmApproachCubic1 = 0x200000;
inline constexpr int32_t kArmApproachCubic2 = 0x400000;
inline constexpr int32_t kArmApproachCubic3 = 0x800000;
// Arm Flags2: the approach is built from deflection arcs.
inline constexpr int32_t kArmDeflectionApproach = 0x80;
// Messages of an arm whose approach fails.
inline constexpr int32_t kMessageArmMissesCircle = 10985;    // "Roundabout Arm does not intersect with Inscribed Circle"
inline constexpr int32_t kMessageArmRadiusTooSmall = 11342;  // "Invalid Arm Alignment (minimum radius too small)"

// The arm's sampling step in drawing units: its chord length, 300 mm
// unless the arm sets one.
double ArmSamplingStep(const Junction* junction, const JunctionArm* arm);

// For a roundabout, CalculateArmApproachAlignment; false otherwise.
bool CalculateArmAlignmentIfRoundabout(Junction* junction, JunctionArm* arm, int32_t unused);
// Builds the approach; an arm whose approach misses the circle gets Flags
// 0x2 and message 10985, one with an arc under 5 m message 11342. True when
// the approach is valid.
bool CalculateArmApproachAlignment(Junction* junction, JunctionArm* arm);
bool BuildArmApproachSpline(Junction* junction, JunctionArm* arm);
bool BuildArmDeflectionAlignment(Junction* junction, JunctionArm* arm);
// The deviation point DeviationPointOffset along the drawn alignment from
// the blend point (straight on past its end), with its direction; the blend
// point itself for offset 0. 1, or 0 when the blend point cannot be placed.
int32_t UpdateArmDeviationPoint(Junction* junction, JunctionArm* arm);
bool GetArmDeviationPoint(Junction* junction, JunctionArm* arm, sPoint* point, double* direction);
// The approach spline's second control point: the deviation point moved
// along its direction by 3/4 of (its distance from the centre - the island
// radius). The origin without junction or arm.
sPoint GetArmApproachControlPoint(Junction* junction, JunctionArm* arm);
// AdjustedAlignment = the blend point, the drawn line's points every step,
// the deviation point.
bool RebuildArmAlignmentStart(Junction* junction, JunctionArm* arm);
// Walks the drawn alignment from its end back to the search ring
// (InnerRadius to the search length beyond OuterRadius) for the blend
// point. True when the search ended.
bool FindArmBlendPoint(Junction* junction, JunctionArm* arm);
// The spline alone: aimed at the bearing and distance from the centre, or at
// the target for the given deflection; writes where it enters the circle,
// the deviation point and its first segment's direction. False when it has
// no point outside the circle before its first inside.
bool EvaluateArmApproachSpline(Junction* junction, JunctionArm* arm, double bearing, double distance,
                               sPoint* crossing, sPoint* deviationPoint, sPoint* startDirection,
                               const double* deflection);
// The drawn alignment itself, sampled from the blend point to the circle.
bool BuildArmAlignmentToCircle(Junction* junction, JunctionArm* arm);

// The approach points of an arm of older data, from its filed target angle
// a and length b: points[0] the approach point, points[1] the base point
// and points[2] the unit direction there, with the given deflection (the
// arm's own when null). Not built yet: false, so that an arm read from such
// data keeps the deflection it was filed with.
bool CalculateArmApproachPoints(Junction* junction, JunctionArm* arm, double a, double b, sPoint points[3],
                                const double* deflection);

// Closes the gap between the ends of two lines with an arc round the centre,
// split at its middle M: the arc from P to M goes onto the first polyline
// and the arc from Q to M onto the second (each the short way, sampled at
// 300 mm), so both end on M. M lies at the mean of the two radii, half the
// angle PCQ from P, clockwise for turning direction t < 0 and anticlockwise
// for t > 0; t = 0 takes the driving side (clockwise unless it drives on
// the left). P and Q closer than 0.0001 need nothing; closer than 0.01 the
// second line's last point is appended to the first when both are given,
// and nothing is appended to a single line. False when P, Q or C is missing
// or neither polyline is given.
bool AppendArcHalvesRoundCentre(Junction* junction, sPLine* first, sPLine* second, const sPoint* P, const sPoint* Q,
                                const sPoint* C, double t);

// A copy of the polyline in `output` with every corner between two straight
// segments rounded by an arc of the radius, where both segments are long
// enough to hold the arc's tangent lengths (a corner whose neighbours are
// too short stays sharp). False, and nothing in output, for a missing or
// empty polyline or a radius not above 0.
bool ArcFilletPolyline(const sPLine* polyline, double radius, sPLine* output);

// The fillet of the radius from the polyline into the segment lineStart ->
// lineEnd. The polyline's straight segments are tried from its last towards
// its first; the first whose fillet with the segment touches both within
// their lengths gives the fillet's centre, its tangent point on the polyline
// (onPolyline, with the vertex that starts that segment in *segment) and on
// the segment (onLine). False, the outputs untouched, when none does
// (missing input, a radius not above 0, parallel lines).
bool FilletLineAndPolyline(const sPoint* lineStart, const sPoint* lineEnd, const sPLine* polyline, double radius,
                           sPoint* centre, sPoint* onPolyline, sPoint* onLine, sPLineVertex** segment);
