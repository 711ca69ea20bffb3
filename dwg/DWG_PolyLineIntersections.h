#pragma once
// Where a polyline with bulge arcs meets another polyline, itself, a finite
// line, a circle or an arc through three points.
//
// Every routine appends its results to a polyline the caller supplies, one
// straight vertex per point (Bulge 0, Station 0). Vertices already in that
// polyline take part in the duplicate and coincident passes, which can lower
// the count returned: Intersect2sPLines keeps one point of every group
// within 1e-6 (in x and y) of each other, the first found, wherever they
// lie in the list; the other routines drop a point within 1e-6 of the one
// before it. What a result vertex carries besides its point:
// - Intersect2sPLines: UserData1 / UserData2 the 0-based indexes of the two
//   segments (-1 when unknown, or too large for the 16-bit field), z that of
//   the straight segment's start involved (0 when both segments are arcs);
// - IntersectsPLineAndLine: UserPtr the segment's start vertex, and
//   UserData1 a crossing class (see there) when extra information is asked;
// - IntersectsPLineAndCircle, IntersectsPLineAnd3PointArc: UserPtr the
//   segment's start vertex.
// The user pointers hand back vertices of the caller's polyline; the
// routines themselves never change the polylines they search.
//
// Sections: a start and an end vertex (null: the first and the last) that
// must belong to the polyline, else the routine returns 0 without results.
// The segments examined start at each vertex from the start up to and
// including the end vertex (whose own segment counts when it has a
// successor). The closing segment of a polyline closed by its flag belongs to
// no section: only a polyline that repeats its first point at its end has its
// closing segment intersected.
//
// The four slot routines (Intersect2sPLines, IntersectsPLineAndCircle,
// IntersectsPLineAnd3PointArc, IntersectsPLineAndLine) are declared in
// Slots.h.
#include <cstdint>
#include <vector>

#include "lib_dwg.h"

// A plan box over a run of consecutive vertices of one polyline. A fresh box
// has no vertices, Min (DBL_MAX, DBL_MAX, 0) and Max (-DBL_MAX, -DBL_MAX, 0).
struct sPLineChunkBox {
  const sPLineVertex* FirstVertex;  // the run's first vertex in walking order
  const sPLineVertex* LastVertex;   // its last
  sPoint Min;
  sPoint Max;
};

inline constexpr int32_t kIntersectionChunkTarget = 16;    // chunks Intersect2sPLines aims for
inline constexpr int32_t kIntersectionChunkCapacity = 18;  // boxes it keeps

void InitsPLineChunkBox(sPLineChunkBox* box);
// Vertices per chunk for a section walked from start towards end (through
// the previous links when backwards): n / k rounded, with k the target for
// sections of 50 vertices or more and 4 below that; a result below 2 means
// one chunk of all n vertices.
int32_t sPLineChunkSize(int32_t targetChunkCount, const sPLineVertex* startVertex, const sPLineVertex* endVertex,
                        bool backwards);
// Cuts the section into boxes of that many vertices; a vertex at a boundary
// closes one box and opens the next. Once the box before the last one is
// open, that box takes all remaining vertices. Returns the number of boxes.
int32_t BuildsPLineChunkBoxes(const sPLineVertex* startVertex, const sPLineVertex* endVertex, int32_t verticesPerChunk,
                              bool backwards, sPLineChunkBox* boxes, int32_t capacity);
// A straight vertex, or one without a successor, adds its point; an arc
// vertex with a successor adds its segment's BulgeSegmentBox.
void ExtendChunkBoxBySegment(const sPLineVertex* vertex, sPLineChunkBox* box);
void InflatesPLineChunkBoxes(sPLineChunkBox* boxes, int32_t count, double distance);

// The boxes of two straight segments overlap, edges included, no tolerance.
bool SegmentBoxesOverlap(const sPoint* segmentStart, const sPoint* segmentEnd, const sPoint* otherStart,
                         const sPoint* otherEnd);
// A box that holds the arc of a vertex and its next vertex: it spans both
// ends and the ends moved by the sagitta vector s = (b/2)(d.y, -d.x), d the
// chord. An arc of more than half a circle reaches past its chord's ends:
// its box spans M +- (b/2)d and M + s +- (b/2)d, M the chord's mid point.
// Conservative, and free of trigonometry.
void BulgeSegmentBox(const sPLineVertex* vertex, const sPLineVertex* nextVertex, sPoint* minPoint, sPoint* maxPoint);
// False unless both vertices have successors; else whether the straight
// segment's box meets the arc's BulgeSegmentBox.
bool LineArcSegmentBoxesOverlap(const sPLineVertex* straightVertex, const sPLineVertex* arcVertex);
// The plan box of the arc start -> mid -> end on its circle.
void ThreePointArcExtents(const sPoint* start, const sPoint* mid, const sPoint* end, const sPoint* centre,
                          double radius, sPoint* minPoint, sPoint* maxPoint);
// The point lies on the mid point's side of the chord start -> end, or on
// the chord's line.
bool PointOnArcSideOfChord(const sPoint* start, const sPoint* mid, const sPoint* end, const sPoint* point);

// The points (up to two) where two segments meet, as Intersect2sPLines
// finds them for a pair: straight segments within both (or touching end to
// end), a straight segment and an arc, two arcs, in the order the kernel
// gives them. z is that of the straight segment's start (the first one's
// when both are straight, the end vertex's at a shared end), 0 for two arcs.
int32_t IntersectPolylineSegments(const sPoint* start1, const sPoint* end1, double bulge1, const sPoint* start2,
                                  const sPoint* end2, double bulge2, sPoint* points);

// Drops every vertex that repeats its predecessor within the tolerance in x
// and y, when it is straight; the predecessor is then compared again with its
// new successor. Returns the number dropped.
int32_t DropsPLineCoincidentVertices(sPLine* polyline, double tolerance);
// Drops every later vertex with exactly the x and y of an earlier one.
int32_t DropsPLineDuplicatePoints(sPLine* polyline);
// Drops every vertex that lies within the tolerance (in x and y, strictly) of
// an earlier vertex that stays, wherever it is in the list; a tolerance of 0
// asks for exact equality. The order of the rest is kept. Returns the number
// dropped. Close to linear: the points are bucketed, not compared pairwise.
int32_t DropsPLinePointsNearEarlierOnes(sPLine* polyline, double tolerance);

// The section of the polyline inside the window (edges included): the first
// vertex inside from the start and the last inside from the end; when that is
// one vertex, its predecessor and successor (or itself where one is missing).
bool FindsPLineSectionInWindow(const sPLine* polyline, const sPoint* windowMinXMaxY, const sPoint* windowMaxXMinY,
                               sPLineVertex** firstVertex, sPLineVertex** lastVertex);
// Intersect2sPLines (forwards, no limit) and IntersectsPLineAndLine on the
// sections inside the square point +- halfSize. Segments that cross the
// window with both ends outside it are not examined. 0 for a half size that
// is not positive or a polyline without a vertex in the window.
int32_t Intersect2sPLinesNearPoint(sPLine* polyLineIntersections, const sPLine* polyLine1, const sPLine* polyLine2,
                                   const sPoint* point, double halfSize);
int32_t IntersectsPLineAndLineNearPoint(sPLine* polyLineIntersections, const sPLine* polyLine,
                                        const sPoint* lineStartPoint, const sPoint* lineEndPoint,
                                        bool additionalIntersectInfoRequired, const sPoint* point, double halfSize);

// A run of consecutive segments of one polyline and the plan box of their
// end points, for asking many finite lines against a polyline that does not
// change meanwhile: a line whose box misses a run's box meets none of its
// straight segments. A run holding an arc (whose crossings are found to a
// tolerance, not within a box) or a coordinate that is not a number is
// examined by every line.
struct sPLineSegmentRun {
  const sPLineVertex* FirstVertex;  // the start vertex of the run's first segment
  int32_t Segments;
  bool AlwaysExamined;
  double MinX, MinY, MaxX, MaxY;
};
// The polyline's segments (every vertex with a successor, first to last) in
// runs of segmentsPerRun (at least 1), the last run holding the rest.
std::vector<sPLineSegmentRun> sPLineSegmentRuns(const sPLine* polyline, int32_t segmentsPerRun);
// The line's box misses the run's, and the run need not be examined.
bool LinePassesSegmentRun(const sPLineSegmentRun& run, const sPoint* lineStartPoint, const sPoint* lineEndPoint);
// IntersectsPLineAndLine over the whole polyline, without the extra
// information, through the polyline's runs: the same points in the same
// order, from the runs the line's box meets.
int32_t IntersectsPLineAndLineInRuns(sPLine* polyLineIntersections, const sPLine* polyLine,
                                     const std::vector<sPLineSegmentRun>& runs, const sPoint* lineStartPoint,
                                     const sPoint* lineEndPoint);

// The segment start vertices named by an Intersect2sPLines result.
bool GetIntersectSegmentVertices(const sPLineVertex* intersection, const sPLine* polyLine1, const sPLine* polyLine2,
                                 sPLineVertex** segmentVertex1, sPLineVertex** segmentVertex2);

int32_t GetVertexUserData1(const sPLineVertex* vertex);  // 0 for a null vertex
void SetVertexUserData1(sPLineVertex* vertex, int32_t value);

// How Intersect2sPLines pairs the segments of two overlapping chunk boxes:
// every segment of the one against every segment of the other, or only the
// pairs whose segment boxes meet, found by a sweep over the sorted boxes.
// Both visit the same pairs in the same order and give the same results and
// the same cut-off at the limit; Automatic sweeps where a box pair holds many
// segments (Intersect2sPLines itself).
enum class sPLinePairSearch { Automatic, EveryPair, Sweep };
int32_t Intersect2sPLinesWithPairSearch(sPLine* polyLineIntersections, const sPLine* polyLine1, const sPLine* polyLine2,
                                        const sPLineVertex* startVertexPolyLine1,
                                        const sPLineVertex* endVertexPolyLine1, bool goBackwardsPolyline1,
                                        const sPLineVertex* startVertexPolyLine2,
                                        const sPLineVertex* endVertexPolyLine2, bool goBackwardsPolyline2,
                                        int32_t intersectionsLimitCount, sPLinePairSearch pairSearch);
