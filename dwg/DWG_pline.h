#pragma once
// Polyline list operations and measures that are not services of the
// function table (the others, NewsPLineVertex, CopysPline, ReversesPLine,
// sPLineLength, MinDistanceTosPLine ..., are declared in Slots.h).
//
// Every operation that makes vertices stops when a vertex block cannot be
// allocated (the allocator has already told the user) and then returns -1.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "lib_dwg.h"

// Appends copies (x, y, z, bulge) of the second polyline's vertices. With
// reverse set they are taken from its last vertex backwards, each with the
// negated bulge of its source's predecessor (the segment run backwards) and
// the copy of the first vertex with 0; a closing segment is not carried over.
// 1 when there is nothing to do (same polyline, a null one, an empty second).
int32_t AppendsPLineVertices(sPLine* PLine, const sPLine* SecondPLine, bool reverse);

// Appends copies (x, y, z, bulge) of the second polyline's vertices from
// startVertex up to, but not including, endVertex (null: its first and last
// vertex); when the two are the same vertex, from it to the last vertex.
// -1 for the same polyline, a null or empty one, a vertex not in the second
// polyline, or an end vertex before the start.
int32_t AppendsPLineVertexRange(sPLine* PLine, const sPLine* SecondPLine, const sPLineVertex* startVertex,
                                const sPLineVertex* endVertex);

// Inserts copies (x, y, z, bulge) of the second polyline's vertices, in their
// own order, in front of the first vertex.
int32_t PrependsPLineVertices(sPLine* PLine, const sPLine* SecondPLine);

// Inserts a chain of Count zeroed vertices, linked one after another, after
// the given vertex of the polyline (in front of the first vertex when null),
// as Count calls of NewsPLineInsertedVertex would but in one splice; with
// Points, the i-th vertex of the chain is at Points[i]. The chain's first
// vertex, or null with the polyline unchanged when Count < 1, the vertex is
// not the polyline's, or a vertex block cannot be allocated.
sPLineVertex* InsertsPLineVertexChain(sPLine* PLine, sPLineVertex* PreceedingVertex, int32_t Count, const char* File,
                                     int32_t LineNo, const sPoint* Points = nullptr);

// Drops the vertices from first to last (reached from first by following
// Next) as DropsPLineVertex drops each, in one splice. 1, or -1 with nothing
// changed when last does not follow first or a vertex of the run is not in
// first's polyline.
int32_t DropsPLineVertexRun(sPLineVertex* first, sPLineVertex* last);

// Of two vertices, the one nearer the point in plan (A on a tie); a missing
// vertex yields the other, a null point none.
sPLineVertex* CloserVertexToPoint(const sPoint* point, sPLineVertex* A, sPLineVertex* B);

// The direction in which a vertex moves when its polyline is offset to the
// left: square to both neighbouring chords (the left normal of the one chord
// there is; pi/2 without neighbours), with the half turn between the incoming
// chord and that direction (optional; 0 with fewer than two neighbours). A
// vertex offset by d lies d / cos(half turn) along the direction. Where the
// polyline turns back on itself there is no such direction: the left normal
// of the incoming chord is given, with a half turn of 0. A null vertex yields 0.
double sPLineVertexBisectorAngle(const sPLineVertex* previous, const sPLineVertex* vertex, const sPLineVertex* next,
                                 double* halfTurn);

// Releases the polyline's vertices and vertex blocks and zeroes its header,
// Closed included; nothing for a null polyline.
void ResetPolyline(sPLine* polyline);

// How many chunks of vertex blocks long polylines hold now (every chunk is
// given back with the last block of its polyline): for checking that the
// pool releases them.
int64_t LiveVertexChunks();

// MinDistanceTosPLine offering every segment in turn, the length along
// summed as it goes: the plain form of the search, which the faster ones
// answer as, to the last bit and on ties too.
int32_t MinDistanceTosPLineEverySegment(const sPLine* PLine, const sPoint* Point, sPoint* ClosestPointIn,
                                        double* MinDistanceIn, sPLineVertex** ClosestVertexIn, double* DistanceAlong,
                                        double* TangentAngle);

// A box's margin for the round-off of the feet computed inside it, relative
// to the size of its coordinates: far below any length the engine measures,
// far above a double's last bits at the coordinates it meets. A search's
// bound is loosened by as much.
inline constexpr double kNearestBoxMargin = 1e-9;

// The plan box (least x, least y, greatest x, greatest y) about every point
// a nearest-point search can offer from one segment: its start, its end
// (none for an open polyline's last vertex), and on an arc every point of
// the circle the search works the arc's foot out on (none for a straight
// segment), widened by far more than the round-off of a foot computed
// inside it. A coordinate that is not finite may leave a box that is.
inline void NearestOfferBox(const sPoint& start, const sPoint* end, const sPoint* centre, double radius, double* box) {
  auto grow = [box](double x0, double y0, double x1, double y1) {
    box[0] = std::min(box[0], x0);
    box[1] = std::min(box[1], y0);
    box[2] = std::max(box[2], x1);
    box[3] = std::max(box[3], y1);
  };
  box[0] = box[2] = start.x;
  box[1] = box[3] = start.y;
  // An arc's end lies on its circle, within far less than the margin.
  if (centre) {
    const double r = std::fabs(radius);
    grow(centre->x - r, centre->y - r, centre->x + r, centre->y + r);
  } else if (end) {
    grow(end->x, end->y, end->x, end->y);
  }
  const double size = std::max({std::fabs(box[0]), std::fabs(box[1]), std::fabs(box[2]), std::fabs(box[3])});
  const double margin = kNearestBoxMargin * (1.0 + size);
  box[0] -= margin;
  box[1] -= margin;
  box[2] += margin;
  box[3] += margin;
}
// The squared plan distance from (px, py) to such a box, 0 inside it: no
// point in the box lies nearer as Distance2DSQRD works it out (each
// difference is at least the box's, and rounding keeps that order). A box
// with a NaN in it lies at no distance. Without branches: a question asks
// it of many boxes, and which side of one the point lies on is hard to
// foretell.
inline double NearestBoxDistanceSquared(const double* box, double px, double py) {
  auto larger = [](double a, double b) { return a > b ? a : b; };
  const double dx = larger(larger(box[0] - px, px - box[2]), 0.0);
  const double dy = larger(larger(box[1] - py, py - box[3]), 0.0);
  return dx * dx + dy * dy;
}

// A polyline prepared for many nearest-point questions: its segments' plan
// boxes, in runs of kRun and groups of kRun runs, and the length along
// before each. The answers are
// MinDistanceTosPLine's, to the last bit and on ties too; only segments
// whose box lies beyond a bound the winner cannot exceed are passed over.
// The polyline must stay as it is while the index is used, and one index
// answers one question at a time (it keeps where the last answer lay).
class sPLineNearestIndex {
 public:
  explicit sPLineNearestIndex(const sPLine* pline);
  static constexpr size_t kRun = 16;
  // kRun boxes side by side, each bound on its own array, so that a
  // question measures all of them in one pass the compiler runs in vector
  // lanes; the places past the last box are empty boxes.
  struct Boxes {
    double MinX[kRun], MinY[kRun], MaxX[kRun], MaxY[kRun];
  };

 private:
  struct Segment {
    sPLineVertex* Vertex;
    const sPLineVertex* End;  // null for an open polyline's last vertex
    double Along;  // its box is in segmentBoxes_
  };
  struct Run {
    double Box[4];
  };
  const sPLine* pline_;
  std::vector<Segment> segments_;
  std::vector<Run> runs_;
  std::vector<Run> groups_;  // boxes of kRun runs each
  std::vector<Boxes> segmentBoxes_;  // for each run, its segments' boxes
  std::vector<Boxes> runBoxes_;      // for each group, its runs' boxes
  // The segment of the last answer, the point it answered and how far from
  // that point a question counts as near (the answer's distance and a few
  // of its segment's lengths, squared). A question asked near the last, as
  // questions along a line are, finds its winner near the last one: the
  // vertices about that bound it at once. Only the speed depends on it.
  mutable size_t hint_ = SIZE_MAX;
  mutable double hintX_ = 0.0, hintY_ = 0.0, hintD2_ = 0.0;
  friend int32_t MinDistanceTosPLine(const sPLineNearestIndex& index, const sPoint* Point, sPoint* ClosestPointIn,
                                     double* MinDistanceIn, sPLineVertex** ClosestVertexIn, double* DistanceAlong,
                                     double* TangentAngle);
};

// MinDistanceTosPLine over the index's polyline, with the same outputs.
int32_t MinDistanceTosPLine(const sPLineNearestIndex& index, const sPoint* Point, sPoint* ClosestPointIn,
                            double* MinDistanceIn, sPLineVertex** ClosestVertexIn, double* DistanceAlong,
                            double* TangentAngle);
