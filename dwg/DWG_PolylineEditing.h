#pragma once
// The editing functions that rewrite a polyline in place or build one from
// parts of others.
//
// Plan distances; distances along arcs are arc lengths. A segment vertex
// output is the vertex at which the segment holding the point starts. Only
// the list's own links are walked: the closing segment of a polyline closed
// by its flag is not walked here.
//
// WritePolylineToFile is a service of the function table, declared in
// Slots.h. It writes one line per vertex ("%20.12f" for x, y and z, "%16.12f"
// for the bulge unless left out; spaces or commas between) to the file the
// caller names, emptied first unless appending; an appended polyline ends
// with "EndOfPolyline n", n counting such lines in the process. It returns
// false whatever happens.
#include <cstdint>

#include "dwg/DWG_Predicates.h"
#include "lib_dwg.h"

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
// tolerance along the segment serves). Each foot is the nearest one, so a
// line that turns back past a point is cut on the pass the point lies on.
// False when neither foot was found.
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
