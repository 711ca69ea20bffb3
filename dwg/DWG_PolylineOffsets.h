#pragma once
// Polyline offsets: the parallel of a polyline at a signed distance (true
// offset arcs for bulge segments, mitred corners between straight pieces,
// round joins where an offset arc no longer meets its neighbour, optional
// removal of the loops of tight inside bends, closure of closed polylines),
// the offset whose distance varies along the polyline, and the small vertex
// helpers they build with.
//
// A positive distance lies to the right of the direction of travel: the
// offset side of a segment is its right-hand unit normal (t.y, -t.x). The
// offset of a bulge segment of radius r about centre C is the arc about C of
// radius |r| + distance for a counter-clockwise arc (bulge > 0) and
// |r| - distance for a clockwise one.
//
// Consecutive source vertices closer than kOffsetCoincidence in plan are one
// vertex for the whole operation: of the segments that meet there, those of
// no length vanish and the one that leaves the run keeps its own bulge,
// whichever of the run's vertices carries it. Results are plan geometry with
// z 0, except where OffsetsPLineSection is asked to keep the levels.
//
// CreateOffsetsPline and CreateVariableOffsetsPline are services of the
// function table, declared in Slots.h:
// - CreateOffsetsPline (offset out, source, distance, removeLoops,
//   simplifyBeforeOffsetting, removeSpikes): the result, passed empty, gets
//   the offset; removeLoops cuts the loops that short segments on the inside
//   of bends make, and then no point of the offset lies nearer the source
//   than the distance: where sharp kinks leave the cuts in doubt the offset
//   is the boundary of the region the source sweeps (OffsetBoundaryPline),
//   refused when that is not one piece. simplifyBeforeOffsetting offsets a
//   simplified copy, and removeSpikes offsets a copy without its spikes and
//   then drops the result's. False for fewer than two distinct vertices, for
//   a corner that cannot be made (two straight pieces turning back on each
//   other, an arc offset past its centre, a round join that does not touch
//   both pieces), for an offset of a single point and whenever the result's
//   vertex count does not add up; the result then keeps what was built. A
//   closed source gives a closed offset.
// - CreateVariableOffsetsPline (offset out, source, table, entries,
//   removeLoops, simplifyBeforeOffsetting): the offset from the first to the
//   last table vertex, its distance given at the table's vertices and
//   interpolated by length between them; arcs of more than half a circle
//   under unequal distances become points one length unit apart (at most a
//   million). The table's vertices must be the source's; corner radii are
//   filleted on the offset. simplifyBeforeOffsetting is accepted and not used.
#include <cstdint>

#include "lib_dwg.h"

inline constexpr double kOffsetCoincidence = 1e-4;

// One entry of the distance table of CreateVariableOffsetsPline.
struct sPlineVariableOffsetPoint {
  sPLineVertex* vertex;  // a vertex of the source polyline
  double offset;         // signed distance at that vertex, right-hand positive
  double cornerRadius;   // > 0 asks for a fillet of that radius on the offset corner
  bool cornerFilleted;   // out: the fillet was made
};

// Appends a vertex at the point (x, y, z) with the bulge, unless the
// polyline's last vertex lies within the tolerance of the point in both x and
// y: that vertex is then returned unchanged. A tolerance <= 0 always appends.
// Null for a null polyline or point, or when no vertex could be made.
sPLineVertex* NewsPLineVertexIfApart(sPLine* polyline, const sPoint* point, double bulge, double tolerance);

// The first vertex after the vertex that lies at least kOffsetCoincidence
// from it in plan; null when there is none.
sPLineVertex* NextDistinctsPLineVertex(const sPLineVertex* vertex);
// The nearest vertex before the vertex that lies at least kOffsetCoincidence
// from it in plan; null when there is none.
sPLineVertex* PreviousDistinctsPLineVertex(const sPLineVertex* vertex);

// The offset of the straight segment A -> B (A's bulge 0): both ends moved by
// distance along the right-hand unit normal, z 0. False for an arc or for
// ends that are one vertex.
bool OffsetLineSegment(const sPLineVertex* A, const sPLineVertex* B, double distance, sPoint* start, sPoint* end);
// The circle of the offset of the arc A -> B: the source centre and the
// offset radius; false for a straight segment or a radius below 0.
bool OffsetArcSegmentCircle(const sPLineVertex* A, const sPLineVertex* B, double distance, sPoint* centre,
                            double* radius);
// The bulge from start to end on the circle of that radius about the centre,
// turning the way A's arc does: the minor arc unless only the major one has
// that centre (within 1e-4 of its radius). False for a radius <= 0 or a chord
// longer than the diameter.
bool OffsetArcBulge(const sPLineVertex* A, const sPoint* centre, const sPoint* start, const sPoint* end,
                    double radius, double* bulge);
// The bulge of the round join from P to Q about C that continues the travel
// tangent T; false (bulge untouched) when P, Q and C give no arc.
bool OffsetJoinArcBulge(const sPoint* P, const sPoint* Q, const sPoint* C, const sPoint* T, double* bulge);

// The corner at B between the offsets of A -> B and of the segment that
// leaves B, C the next distinct vertex of B. Vertices closer than
// kOffsetCoincidence are one: the segment that leaves B's run starts at its
// last vertex (C's previous), with that vertex's bulge, and the segments
// within the run vanish. P receives the corner (the end of A -> B's offset);
// R1, R2 and the centres the offset circles of the arc pieces (0 for a
// straight piece); where the pieces no longer meet next to an arc, a round
// join of radius |distance| about the pivot runs from P to Q and the join
// flag is set. The pivot is B, or the run's last vertex where that one lies
// on both pieces' lines or circles. False when there is no C, a piece cannot
// be offset, two straight pieces are parallel without touching, or the round
// join does not touch both pieces exactly once.
struct sOffsetCorner {
  sPoint P;
  double R1;
  double R2;
  sPoint C1;
  sPoint C2;
  bool join;
  sPoint Q;
  sPoint pivot;
};
bool OffsetVertexJoin(const sPLineVertex* A, const sPLineVertex* B, double distance, sOffsetCorner* corner);

// Drops the result's last vertex when the source's last segment and the
// result's last segment are both straight and run against each other, and
// the same at the start. The number dropped (0 to 2).
int32_t DropReversedOffsetEnds(sPLine* result, const sPLineVertex* sourceFirst, const sPLineVertex* sourceLast);
// Closes the offset of a closed source: the corners at the source's last and
// first vertex, else the crossing of the end tangents of a straight first
// and last piece; then the pieces that the new corners left behind are
// trimmed. False for a zero distance, an empty polyline or a result that is
// already closed.
bool CloseOffsetsPline(sPLine* result, double distance, const sPLine* source);

// Replaces the section from start to end (null: the first, the last vertex)
// by its offset (loops removed). With keepLevels the offset vertices take the
// section's z values in order, the last one repeating. 1 when the section
// was replaced, else 0 with the polyline unchanged.
int32_t OffsetsPLineSection(sPLine* polyline, double distance, sPLineVertex* startVertex, sPLineVertex* endVertex,
                            bool keepLevels);
// Moves the run of vertices from *first to *last (null: the first, the last
// vertex) that lie on the circle (|d^2 - radius^2| < tolerance^2) radially
// onto the circle of radius + offset; the scan ends at the first vertex off
// the circle after one on it. *first receives the first moved vertex, *last
// the last. Needs tolerance < |offset| and radius > 0. 1 when any moved.
int32_t OffsetsPLineVerticesOnCircle(sPLine* polyline, double offset, const sPoint* centre, double radius,
                                     double tolerance, sPLineVertex** firstVertex, sPLineVertex** lastVertex);

// Fillets the corner at each entry's vertex (that belongs to the polyline
// and asks for a radius) and sets the entry's corner-filleted flag; the
// number made.
int32_t FilletsPLineVariableOffsetCorners(sPLine* polyline, sPlineVariableOffsetPoint* variableOffsets,
                                          int32_t numberOfVariableOffsets);
