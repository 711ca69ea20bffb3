#pragma once
// Services built on the polyline intersections and feet: the first crossing
// of two polylines, a polyline's first loop, the side of a polyline a point
// lies on; points at a distance along a polyline, the order of points and
// vertices along it, and small read-only inspections. Then the editing
// functions that rewrite a polyline in place or build one from parts of
// others.
//
// Plan distances; distances along arcs are arc lengths. A segment vertex
// output is the vertex at which the segment holding the point starts. Only
// the list's own links are walked: the closing segment of a polyline closed
// by its flag is not walked here. Apart from RemovesPLineFirstLoop, only the
// editing functions change a polyline.
//
// TwoPointsOnSameSideOfPolyline, PolylineToPolylineNearPoints,
// NearestPointOnLineListToPoint, GetPointsFromsPline,
// PointOnPolylineAtStraightLineDistanceFromExistingPoint,
// MaximumDistance2PolylinePoints, NearestVertexOnPolylineSection and
// WritePolylineToFile are services of the function table, declared in
// Slots.h. WritePolylineToFile writes one line per vertex ("%20.12f" for x, y
// and z, "%16.12f" for the bulge unless left out; spaces or commas between)
// to the file the caller names, emptied first unless appending; an appended
// polyline ends with "EndOfPolyline n", n counting such lines in the process.
// It returns false whatever happens.
//
// SetPolylineMinDistanceToOtherPolyline (fixed, adjustable, minDistance,
// projectionLimitDistance, adjustablePlineOnLeftSide), CentrePolylineOf2Polylines
// (polyline1, polyline2, centre out) and PolylineEndToCircleJoinArc (polyline,
// at start, circle centre and radius, anticlockwise (optional), arc start,
// mid and end out, straight out) are services of the function table too:
// - the first pushes each adjustable vertex that lies within minDistance of
//   the fixed polyline (across it: within twice projectionLimitDistance;
//   with minDistance 0: within projectionLimitDistance) out to minDistance
//   on the requested side, then drops the reversals and up to 17 loops the
//   pushes made; true when a vertex moved;
// - the second walks the polyline whose first vertex lies over the other
//   and appends the mid point of each vertex and its foot on the other
//   (the centre result is reset, not released); false when neither first
//   vertex lies over the other;
// - the third gives the arc that leaves the polyline's end tangentially and
//   touches the circle, or a straight join where the circle touches the end's
//   tangent line.
#include <cstdint>

#include "dwg/DWG_Predicates.h"
#include "lib_dwg.h"

// ------------------------------------------------- crossings and loops

// The one crossing of two whole polylines found first (forwards, limit 1),
// with the start vertices of the two segments; false unless exactly one
// point came back (one pair of segments can give two).
bool FirstIntersectionOf2sPLines(const sPLine* polyLine1, const sPLine* polyLine2, sPoint* point,
                                 sPLineVertex** segmentVertex1, sPLineVertex** segmentVertex2);
// Cuts out the first loop the section (null: first, last) makes with the
// polyline: the vertex after the first crossing's segment moves to the
// crossing and the vertices up to the segment that comes back to it go.
// Meant for straight segments: the moved vertex keeps its bulge.
bool RemovesPLineFirstLoop(sPLine* polyline, sPLineVertex* startVertex, sPLineVertex* endVertex);

// ------------------------------------------------- a point near a polyline

// True when the squared plan distance to the last vertex exceeds that to the
// first.
bool PointNearersPLineStart(const sPLine* polyline, const sPoint* point);
// On which side of the polyline the point lies: 0 left (or on the tangent
// line beyond the on-distance), 1 within onDistance of its foot, 2 right. A
// window larger than the on-distance limits the search to the section in the
// square point +- windowHalfSize (the whole polyline when no vertex is in it).
bool FindsPLineSectionNearPoint(const sPLine* polyline, const sPoint* point, double windowHalfSize, double onDistance,
                                int32_t* side);
// The point lies within onDistance of polyline A, or between A and B (the
// feet on them lie on opposite sides of it).
bool FindVertexRangeNearPoint(const sPLine* polylineA, const sPLine* polylineB, const sPoint* point,
                              double windowHalfSize, double onDistance);

// ------------------------------------------------- points along

// The point at a distance along the polyline from its first vertex, or with
// fromEnd from its last; the end itself within 1e-6. False past the end and
// for negative distances. Outputs are cleared first.
bool PointAtDistanceAlongsPLine(const sPLine* polyline, double distance, sPoint* point, sPLineVertex** segmentVertex,
                                bool fromEnd);
// The same, but a distance beyond the polyline's length goes on straight
// along the end tangent (extended set, z 0; the segment vertex the last
// segment's start from the start, the first vertex from the end).
bool PointAtDistanceAlongsPLineOrExtension(const sPLine* polyline, double distance, sPoint* point,
                                           sPLineVertex** segmentVertex, bool* extended, bool fromEnd);
// The point a signed distance along from a point on the vertex's segment
// (backwards for a negative distance); false past either end.
bool PointAtDistanceFromPointAlongsPLine(const sPoint* point, const sPLineVertex* segmentVertex, double distance,
                                         sPoint* pointFound, sPLineVertex** segmentFoundPointIsIn);

// ------------------------------------------------- order along

// Which of two points comes first along the polyline: reversed is set when
// the second does. Their feet (best foot, else the nearest vertex) and
// segment vertices are returned.
bool TwoPointsOrderOnsPLine(const sPLine* polyline, const sPoint* point1, const sPoint* point2, bool* reversed,
                            sPoint* projectedPoint1, sPoint* projectedPoint2, sPLineVertex** segmentVertex1,
                            sPLineVertex** segmentVertex2);
// As TwoPointsOrderOnsPLine when both points are given. A missing point stands
// for the polyline's first (point 1) or last point (point 2): the outputs
// take that point and the given one unprojected, and the result is false.
bool TwoPointsOrderOnsPLineOrEnds(const sPLine* polyline, const sPoint* point1, const sPoint* point2,
                                  sPoint* projectedPoint1, sPoint* projectedPoint2, sPLineVertex** segmentVertex1,
                                  sPLineVertex** segmentVertex2, bool* reversed);
// secondComesFirst is set when vertex B is met before vertex A walking from
// the first vertex; false when they are the same or one is not met.
bool sPLineVertexOrder(const sPLine* polyline, const sPLineVertex* vertexA, const sPLineVertex* vertexB,
                       bool* secondComesFirst);
// B lies at or after A on their common polyline: by stations when the
// polyline carries them, else by walking on from A.
bool sPLineVertexIsAtOrAfter(const sPLineVertex* vertexA, const sPLineVertex* vertexB);
// The first vertex from start up to end (null: the last) whose segment holds
// the point.
bool FindsPLineSegmentContainingPoint(const sPLineVertex* startVertex, const sPLineVertex* endVertex,
                                      const sPoint* point, sPLineVertex** segmentVertex);

// ------------------------------------------------- inspections

bool GetsPLineEndPoint(const sPLine* polyline, bool fromEnd, sPoint* point);
// The unit tangent at the start of the first segment, or at the end of the
// last one.
bool GetsPLineEndTangent(const sPLine* polyline, bool atEnd, sPoint* tangent);
// At the vertex (or, at an end, its neighbour): the unit tangents at the
// start of the segment before it and of the segment from it.
bool GetsPLineVertexTangents(const sPLineVertex* vertex, sPoint* tangentBefore, sPoint* tangentAfter);
// The plan extents, arcs included, and the vertex at which each extreme was
// first reached; the vertex outputs are optional.
bool GetsPLineExtents(const sPLine* polyline, double* minX, double* maxX, double* minY, double* maxY,
                      sPLineVertex** minXVertex, sPLineVertex** maxXVertex, sPLineVertex** minYVertex,
                      sPLineVertex** maxYVertex);
bool GetsPLineYRange(const sPLine* polyline, double* minY, double* maxY, sPLineVertex** minYVertex,
                     sPLineVertex** maxYVertex);
// The vertices with a bulge from start up to and including end (null: the
// last).
int32_t CountsPLineArcSegments(const sPLineVertex* startVertex, const sPLineVertex* endVertex);
// False when two consecutive vertices lie closer than the length in plan.
bool sPLineHasNoShortSegment(const sPLine* polyline, double length);
// False when a chord and the next one (the same chord again at the end) point
// against each other.
bool sPLineHasNoReversals(const sPLine* polyline);
// Where the lines of two straight segments meet, inside the segments or not.
bool IntersectsPLineSegmentLines(const sPLineVertex* vertex1, const sPLineVertex* vertex2, sPoint* point);

// ------------------------------------------------- editing
//
// A vertex lies within a tolerance t of a point when |dx| < t and |dy| < t.
// Vertices made here come zeroed: every field not stated is 0. Densified
// points are straight vertices: a densified arc is a chain of chords. A
// routine that fails after it has begun to change the polyline leaves what it
// changed: TrimsPLineBetweenPoints its inserted vertices, FilletsPLineCorner
// its two tangent-point vertices, AddArcPointsTosPLine and
// AddLinePointsTosPLine an emptied polyline. Where a vertex cannot be
// allocated a densifying loop ends early and the end point is still appended.

// Points along the arc about the centre from the from point to the to point,
// a step length apart along the arc; the direction vector gives the sense of
// travel at the from point. Without keep the polyline is emptied first; with
// keep, a from point repeating the polyline's last vertex (within the
// tolerance) is not added again. The to point ends the polyline (a last
// point within the tolerance of it gives way to it). False for a step that is
// not positive, a from point on the centre, or a to point that does not lie
// on the circle within the tolerance (so a tolerance of 0 always fails).
// firstNewVertex (optional) receives the first vertex added.
bool AddArcPointsTosPLine(const sPoint* centre, const sPoint* fromPoint, const sPoint* toPoint,
                          const sPoint* direction, double stepLength, sPLine* polyline, double tolerance, bool keep,
                          sPLineVertex** firstNewVertex);
// Points along the line from the from point (with its z), a step length
// apart, then the to point. Without keep the polyline is emptied first; with
// keep and a tolerance above 0 a from point repeating the last vertex is not
// added again. False when the step exceeds the line's length.
bool AddLinePointsTosPLine(const sPoint* fromPoint, const sPoint* toPoint, double stepLength, sPLine* polyline,
                           bool keep, double tolerance);
// Keeps the part between the feet of the two points (either may be null: that
// end stays), inserting vertices at the feet (an existing vertex within the
// tolerance along the segment serves). False when neither foot was found.
bool TrimsPLineBetweenPoints(sPLine* polyline, const sPoint* startPoint, const sPoint* endPoint, double tolerance);
// Drops every vertex before the first kept (null: the first) and, when the
// last kept (null: the last) follows it, every vertex after that.
bool TrimsPLineToVertices(sPLine* polyline, sPLineVertex* firstKept, sPLineVertex* lastKept);
// Appends to the destination the part of the source between the feet of the
// two points (each searched in the window point +- windowHalfSize and
// required on a straight segment, its z read off that segment): the first
// foot, the source's vertices after its segment up to and including the
// second foot's segment vertex, then the second foot, each only when it lies
// apart from the destination's last vertex by the tolerance, all straight.
// False when the second foot's segment does not follow the first's.
// firstCopied (optional) receives the first foot's vertex.
bool CopysPLineBetweenPoints(const sPLine* source, const sPoint* point1, const sPoint* point2, double windowHalfSize,
                             double tolerance, sPLine* destination, sPLineVertex** firstCopied);
bool DropsPLineLastVertex(sPLine* polyline);
// Drops the vertices from first to last inclusive (null: the first, the
// last); false when either is not the polyline's, last precedes first, or
// nothing was dropped.
bool DropsPLineVertexRange(sPLine* polyline, sPLineVertex* first, sPLineVertex* last);
bool DropsPLineVerticesAfter(sPLine* polyline, sPLineVertex* vertex);
bool DropsPLineVertexChecked(sPLine* polyline, sPLineVertex* vertex);
// Replaces the vertices strictly between A and B (B at or after A) by copies
// (point and bulge) of the points polyline's vertices; true when any was
// inserted.
bool ReplacesPLineSection(sPLine* polyline, sPLineVertex* vertexA, sPLineVertex* vertexB, const sPLine* points);
// The result (emptied first; neither A nor B) becomes A followed by B run
// backwards, when their last vertices lie within the tolerance; a point
// shared within 1e-8 appears once. jointVertex (optional) receives the
// result's last vertex before B was appended.
bool JoinsPLinesAtEnds(const sPLine* polylineA, const sPLine* polylineB, double tolerance, sPLine* result,
                       sPLineVertex** jointVertex);
// The result (zeroed, not released) becomes the closed outline corner 3,
// corner 4, corner 2, corner 1, corner 3.
bool sPLineFromsRect(const sRect* rect, sPLine* result);
// Cuts the arc of the vertex into pieces of the maximum sweep (the last piece
// takes the rest). The number of pieces; 1 when the arc is within the sweep;
// 0 for a straight vertex, a sweep outside (0, 2 pi) or one so small that the
// pieces cannot be counted.
int32_t SplitsPLineArcByAngle(sPLine* polyline, sPLineVertex* vertex, double maximumSweep);
// Replaces the sharpest corner at or just before the vertex by points of the
// arc of the radius that touches both legs.
bool FilletsPLineCorner(sPLine* polyline, sPLineVertex* vertex, double radius);
// Drops every vertex at which the chords turn back by more than 175 degrees;
// the number dropped.
int32_t DropsPLineSpikes(sPLine* polyline);
// Near duplicates (1e-6) and spikes, repeated until no spike is left (at most
// 1,001 rounds); true when anything was dropped.
bool SimplifiesAndDropsPLineSpikes(sPLine* polyline);
// Where three straight vertices p, q, r turn back by more than 160 degrees,
// drops r, unless r is the end vertex (null: the last); true when any was
// dropped.
bool DropsPLineReversals(sPLine* polyline, sPLineVertex* startVertex, sPLineVertex* endVertex);
// The first vertex after the vertex where the chords turn back by more than
// 175 degrees; null when none.
sPLineVertex* FindsPLineSpikeAfterVertex(const sPLineVertex* vertex);
// The first vertex from the start (or back from the end) whose incoming and
// outgoing tangents have a dot product below the threshold.
bool FindSharpVertexOnsPLine(const sPLine* polyline, bool fromStart, double threshold, sPLineVertex** vertex);
// Of count / 2 vertices from the vertex on and count / 2 - 1 before it, the
// one with the largest deflection; false when none deflects.
bool FindsPLineSharpestVertexNear(const sPLineVertex* vertex, int32_t count, sPLineVertex** sharpest, double* angle);
// Thins the vertices closer than the length, walking in from one end (the
// first vertex, or the last): a vertex near its outer neighbour goes and the
// next one moves to the mid point of its neighbours, straight, with their
// mean z; with once set, only the first. On three vertices only the end
// vertex goes. True.
bool ThinsPLineEnd(sPLine* polyline, double length, bool fromStart, bool once);
// The same with the mid points taken on the arc of the centre and radius.
bool ThinsPLineEndOnArc(sPLine* polyline, double length, bool fromStart, bool once, const sPoint* arcCentre,
                        double arcRadius);
// Moves every vertex closer than radius + clearance to the centre out to that
// distance along its radius (z kept); a vertex on the centre stays. With
// stopAfterFirstRun the walk ends at the first vertex outside once one has
// moved. True when any moved.
bool PushsPLineVerticesOutOfCircle(const sPoint* centre, double radius, sPLine* polyline, double clearance,
                                   bool stopAfterFirstRun);
// Each running extreme that the box improves (strictly) takes the box's value
// and its tag output the tag.
void UpdateExtentsWithTags(const sPoint* minPoint, const sPoint* maxPoint, sPLineVertex* tag, double* minX,
                           double* maxX, double* minY, double* maxY, sPLineVertex** minXTag, sPLineVertex** maxXTag,
                           sPLineVertex** minYTag, sPLineVertex** maxYTag);
void UpdateXRangeWithTags(const sPoint* minPoint, const sPoint* maxPoint, sPLineVertex* tag, double* minX,
                          double* maxX, sPLineVertex** minXTag, sPLineVertex** maxXTag);

// ------------------------------------------------- circles against a line and a polyline

// The centre of the circle of the radius that touches both the line and the
// polyline: the crossing of the line offset by the radius (to its left with
// lineSide set, else its right) with the polyline offset by the radius (to
// its left with polylineSide set, else its right); of several, the one
// nearest the near point. False for a radius <= 0, a line without length,
// an offset that cannot be made or no crossing.
bool CircleCentreTangentToLineAndsPLine(const sPoint* lineStart, const sPoint* lineEnd, const sPLine* polyline,
                                        bool lineSide, bool polylineSide, const sPoint* nearPoint, double radius,
                                        sPoint* centre);

// ------------------------------------------------- line fillets
//
// A line a x + b y + c = 0 through p1 and p2 has (a, b) = (p2.y - p1.y,
// p1.x - p2.x), the right-hand normal of the direction p1 -> p2.

double cross2(sPoint u, sPoint w);  // u.x w.y - u.y w.x
// The angle between the two vectors in [0, pi]; 0 when either has no length.
double dot2(sPoint u, sPoint w);
void linecoef(double* a, double* b, double* c, sPoint p1, sPoint p2);
// Signed distance of p from the line, positive on its right; 0 for a = b = 0.
double linetopoint(double a, double b, double c, sPoint p);
// The foot of the perpendicular from p on the line; (0, 0) for a = b = 0.
void pointperp(double* x, double* y, double a, double b, double c, sPoint p);
// The fillet of radius r from the segment p1 -> p2 to the segment p3 -> p4:
// on success p2 and p3 move to the tangent points (z 0) and Center, pa (the
// start angle at the first tangent point) and aa (the signed sweep,
// counter-clockwise positive) are set; 1. 0, with nothing changed, for
// parallel segments, a segment touching the other's line, a tangent point
// beyond its segment or an arc that cannot be measured.
int32_t LineFillet(const sPoint* p1, sPoint* p2, sPoint* p3, const sPoint* p4, double r, sPoint* Center, double* pa,
                   double* aa);

// ------------------------------------------------- polyline joins
//
// Within a tolerance t means |dx| < t and |dy| < t.

// The result (released first) becomes the first polyline followed by the
// second, joined where they meet (FindsPLinesMeetingPoint): trimmed at the
// meeting point where it lies on them, run on straight to it where it lies
// on an extension. False when they do not meet or an arc cannot be trimmed
// (the result then keeps what was built).
bool JoinsPLinesAtMeetingPoint(sPLine* result, const sPLine* first, const sPLine* second, double extensionLength,
                               double tolerance);
// Where the end of the first polyline meets the start of the second, tried
// in this order: end on start (directly or across a straight extension of
// extensionLength); the end (or its extension) near the second; the last
// crossing of the two; the last crossing of an extension with the other
// polyline or of the two extensions; a near miss (a crossing with the second
// offset by +-tolerance), of the polylines and then of the extensions.
// onFirst / onSecond say whether the point lies on each polyline or on its
// extension.
bool FindsPLinesMeetingPoint(sPoint* point, bool* onFirst, bool* onSecond, const sPLine* first, const sPLine* second,
                             double extensionLength, double tolerance);
// The result (released first) becomes the straight extension of the last
// segment beyond the end, or of the first segment before the start, both
// running in the polyline's direction; false for fewer than two vertices.
bool ExtendsPLineEnd(sPLine* result, const sPLine* polyline, double length, bool atStart);
// The segment holding the point of the polyline nearest the point: the first
// vertex when it lies within the tolerance of the point, else the last
// vertex's segment when that one does, else the nearest foot on a segment
// (first found on ties). nearest and distance (from the largest double) are
// optional. Null when nothing was found.
sPLineVertex* NearestPointOnsPLineWithEnds(const sPLine* polyline, const sPoint* point, double tolerance,
                                           sPoint* nearest, double* distance);

// ------------------------------------------------- clearance, centre lines and end joins

// The foot of the point on the segments of the section from start to end
// (null: the first, the last vertex), accepted within the tolerance of a
// segment's ends and, with a direction filter, only where the polyline runs
// along the filter: the nearest (earliest on ties), or the first found. With
// extend set and a section given, a point beyond the polyline's first or last
// vertex may take its foot on the straight extension there.
bool NearestProjectionOntoPolylineSection(const sPoint* point, const sPLine* polyline, const sPLineVertex* startVertex,
                                          const sPLineVertex* endVertex, const sPoint* directionFilter,
                                          double tolerance, sPoint* foot, sPLineVertex** segmentVertex,
                                          bool firstFound, bool extend);
// How SetPolylineMinDistanceToOtherPolyline finds the foot of each vertex on
// a chunk of the fixed polyline: by trying every segment of the chunk, or
// through a tree of the chunk's segment boxes. Both give the same foot (the
// strictly nearest accepted one, the earliest segment on ties);
// SetPolylineMinDistanceToOtherPolyline itself uses the tree.
enum class sPLineFootSearch { EverySegment, SegmentTree };
bool SetPolylineMinDistanceToOtherPolylineWithFootSearch(const sPLine* fixedPolyLine, sPLine* adjustablePolyLine,
                                                         double minDistance, double projectionLimitDistance,
                                                         bool adjustablePlineOnLeftSide, sPLineFootSearch footSearch);
// The first of B's first count + 1 segments onto which A's first vertex
// projects within 1 mm in drawing units; false for an empty polyline or a
// negative count.
bool FindsPLineSegmentUnderFirstVertex(const sPLine* polylineA, const sPLine* polylineB, int32_t count,
                                       sPLineVertex** segmentVertex);

// ------------------------------------------------- levels
//
// Levels are the vertices' z. Chainages come from the stored stations when
// the polyline carries them, otherwise from the segment lengths.

// Levels between A and B (null: the first, the last vertex) interpolated by
// chainage from A's to B's. False, with the levels unchanged, when B does not
// follow A or both lie at the same chainage.
bool InterpolatesPLineZBetweenVertices(sPLine* polyline, sPLineVertex* vertexA, sPLineVertex* vertexB);
bool SetsPLineZ(sPLine* polyline, double level);
// Every level becomes the most common of the first ten (the earliest of
// equals; a value met more than five times wins at once).
bool SetsPLineZToCommonValue(sPLine* polyline);
// Copies the levels of A onto B's section from B1 to B2 (each inserted at
// the foot of P1 / P2 when null): vertex by vertex while B's vertices lie
// within the tolerance of A's, then from A's nearest vertex running the same
// way. False when the section cannot be found or the walk runs off B.
bool MatchsPLineSectionToOther(const sPLine* polylineA, sPLine* polylineB, double tolerance, sPLineVertex** vertexB1,
                               sPLineVertex** vertexB2, const sPoint* point1, const sPoint* point2);
// Levels of the section from start to end where lines from its vertices
// along the direction cross the road profile S -> G: on the straight grade
// from T to G by plan fraction, on the vertical curve from the sphere of
// radius R about K. True when at least one level came from the sphere.
bool SetsPLineSectionZ(sPLine* polyline, sPLineVertex* startVertex, sPLineVertex* endVertex, const sPoint* curveStart,
                       const sPoint* tangentPoint, const sPoint* gradeEnd, double sphereRadius,
                       const sPoint* sphereCentre, const sPoint* direction);
// The vertical circle of radius R that touches the grade g at P and bends
// towards Q, and the point T where the grade from Q touches it. The outputs
// but the centre are optional; direction (optional) is set to the plan
// direction P -> Q, normalised. False for R <= 0, Q on the grade's slope,
// Q inside the circle or P and Q at one plan point.
bool GradedTangentPoints3D(const sPoint* P, double gradient, double radius, const sPoint* Q, sPoint* centre,
                           sPoint* tangentPoint, sPoint* planeNormal, sPoint* curveNormal, sPoint* direction);
// The radius (made 1e-6 smaller) of the circle through A and B that touches
// the grade at A; false for A = B or B on the grade through A.
bool GradedCircleRadius3D(const sPoint* A, double gradient, const sPoint* B, double* radius);
