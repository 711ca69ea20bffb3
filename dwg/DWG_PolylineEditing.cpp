// Editing polylines in place or building them from parts of others:
// densifying, trimming, copying, dropping, joining, splitting arcs, filleting
// corners, removing spikes and reversals, thinning ends, pushing vertices out
// of a circle, and a text dump.
#include "dwg/DWG_PolylineEditing.h"

#include <cmath>
#include <cstdio>
#include <string_view>

#include "clay/CLAY_Units.h"
#include "dwg/DWG_BulgeArcs.h"
#include "dwg/DWG_Intersections.h"
#include "dwg/DWG_PolyLinePointFunctions.h"
#include "dwg/DWG_PolylineOffsets.h"
#include "dwg/DWG_PolylineParts.h"
#include "dwg/DWG_PolylineSimplify.h"
#include "dwg/DWG_Segments.h"
#include "dwg/DWG_TangentArcs.h"
#include "dwg/DWG_Vectors.h"
#include "dwg/DWG_pline.h"
#include "lib_geom.h"
#include "platform/textfile.h"

using polyline_parts::Mutable;
using polyline_parts::Reaches;
using polyline_parts::Append;

namespace {

constexpr char kSource[] = "..\\dwg\\DWG_PolylineFunctions";

constexpr double kJoinCoincidence = 1e-8;     // end points that are one point
// Compared with the cosine of the turn: 1 runs straight on, 0 is a right angle and -1 turns
// straight back, so anything below this value counts as a spike.
constexpr double kSpikeCosine = -0.9961946;   // a turn back of more than 175 degrees
// Used through its cosine, about -0.9397; a pair of chords whose dot product is lower doubles back
// on itself.
constexpr double kReversalAngle = 2.792526803190927;  // 160 degrees
constexpr double kSmoothJoinCosine = 0.961262;        // 16 degrees
constexpr double kNearestVertexEnough = 1e-10;
// In radians, compared with what is left of the sweep after the whole pieces are taken out.
constexpr double kRemainderSweep = 1e-8;      // a remainder of a split arc worth a piece
constexpr double kSpikeTolerance = 1e-6;      // near duplicates before a spike pass
// Upper bound on the passes, so that the clean-up ends even when each pass still finds something
// to drop.
constexpr int32_t kSpikeRounds = 1001;
constexpr double kUnitDotSlack = 1e-8;        // rounding of a product of two unit vectors
constexpr double kFilletMaxStepMillimetres = 250.0;
constexpr double kFilletToleranceMillimetres = 0.1;
constexpr size_t kWritePathChars = 32768;     // the longest path a file can be written to

// The bulge given belongs to the segment that leaves the new vertex. The bulge of the vertex
// before it stays as it was, so a caller that cuts an arc has to set that one itself. Null when no
// vertex could be made.
sPLineVertex* InsertAfter(sPLine* polyline, sPLineVertex* after, const sPoint& point, double bulge) {
  sPLineVertex* v = NewsPLineInsertedVertex(polyline, after, kSource, __LINE__);
  if (!v) return nullptr;
  v->Point = point;
  v->Bulge = bulge;
  return v;
}

// The unit plan chord a -> b; zero for a chord without length.
sPoint UnitChord(const sPoint* a, const sPoint* b) {
  sPoint u;
  sPointVector2DN(&u, a, b);
  return u;
}

// The cosine of the turn at the vertex between the unit chords in and out.
double TurnCosine(const sPLineVertex* vertex) {
  // Both neighbours are dereferenced without a test, so the caller makes sure they exist. A chord
  // without length gives 0, which reads as a right angle and hides a spike until near duplicates
  // are gone.
  const sPoint in = UnitChord(&vertex->Previous->Point, &vertex->Point);
  const sPoint out = UnitChord(&vertex->Point, &vertex->Next->Point);
  return sPointDotProduct2D(&in, &out);
}

// The first and last vertex have only one neighbour and are never spikes. The turn is taken
// between plan chords; bulges are not looked at.
bool IsSpike(const sPLineVertex* vertex) {
  return vertex->Previous && vertex->Next && TurnCosine(vertex) < kSpikeCosine;
}

// The vertex of the list at exactly the point's x and y.
const sPLineVertex* ListVertexAt(const sPLine* list, const sPoint* point) {
  // Exact comparison without a tolerance: it matches only coordinates that were copied unchanged
  // from this same list.
  for (const sPLineVertex* v = list->FirstVertex; v; v = v->Next)
    if (v->x == point->x && v->y == point->y) return v;
  return nullptr;
}

// Of the vertices from `from` up to and including `to`, the one nearest the
// point in plan (the first of equals); one closer than 1e-10 ends the search.
sPLineVertex* NearestVertexBetween(sPLineVertex* from, const sPLineVertex* to, const sPoint* point) {
  // A null `to` lets the search run to the end of the list, and a null `from` gives null. The
  // strict comparison below is what keeps the first of equals.
  sPLineVertex* best = nullptr;
  double bestDistance = 0.0;
  for (sPLineVertex* v = from; v; v = v->Next) {
    const double d = Distance2D(&v->Point, point);
    if (!best || d < bestDistance) {
      best = v;
      bestDistance = d;
      if (d < kNearestVertexEnough) break;
    }
    if (v == to) break;
  }
  return best;
}

// The join of a vertex to a densified arc's end point is smooth when they
// coincide or the chord at the vertex and the step to the arc point turn by
// less than 16 degrees.
bool SmoothJoin(const sPoint* chordFrom, const sPoint* chordTo, const sPoint* stepFrom, const sPoint* stepTo,
                bool haveChord, const sPoint* vertex, const sPoint* arcPoint) {
  // Tested first because coinciding points leave a step too short to have a direction, and because
  // this is the only way to pass at an end of the polyline, where there is no chord.
  if (sPointToleranceCheck2D(arcPoint, vertex, kJoinCoincidence)) return true;
  if (!haveChord) return false;
  const sPoint chord = UnitChord(chordFrom, chordTo);
  const sPoint step = UnitChord(stepFrom, stepTo);
  return sPointDotProduct2D(&chord, &step) > kSmoothJoinCosine;
}

// Thins from one end inward. When the neighbour q of p is closer than the length, q is dropped and
// the vertex after it moves midway between p and the one beyond, so two vertices become one. With
// length 5, x = 0, 1, 2, 10 becomes 0, 5, 10: 1 is dropped and 2 moves to 5. The walk goes on to
// the far end unless `once` is set.
bool ThinEnd(sPLine* polyline, double length, bool fromStart, bool once, const sPoint* arcCentre, double arcRadius) {
  if (!polyline) return false;
  const int32_t count = sPLine::Vertexes(polyline);
  if (count < 3) return true;
  auto inward = [fromStart](sPLineVertex* v) { return fromStart ? v->Next : v->Previous; };
  sPLineVertex* p = fromStart ? polyline->FirstVertex : polyline->LastVertex;
  // With three vertices there is nothing beyond to take a mid point with, so the end vertex itself
  // is dropped and the middle one becomes the new end.
  if (count == 3) {
    if (Distance2D(&p->Point, &inward(p)->Point) < length) DropsPLineVertex(p);
    return true;
  }
  sPLineVertex* q = inward(p);
  while (q) {
    if (Distance2D(&p->Point, &q->Point) < length) {
      sPLineVertex* s = inward(q);
      sPLineVertex* beyond = s ? inward(s) : nullptr;
      // Close to the far end one of the two may be missing; the short pair is then left alone and
      // the walk runs out.
      if (s && beyond) {
        DropsPLineVertex(q);
        sPoint mid, normal;
        // With an arc centre the moved vertex is put on the arc; the chord's mid point serves when
        // there is no centre or the arc mid point cannot be found.
        if (!arcCentre || !sPointArcMidPoint(arcCentre, arcRadius, &p->Point, &beyond->Point, &mid))
          LineMidPointAndNormal2D(&p->Point, &beyond->Point, &mid, &normal);
        s->x = mid.x;
        s->y = mid.y;
        s->z = (p->z + beyond->z) / 2.0;
        // The moved vertex no longer starts the segment its bulge described, so the segment to the
        // vertex beyond becomes straight.
        s->Bulge = 0.0;
        if (once) break;
        // Together with the step below this makes the vertex beyond the next p, so a vertex just
        // moved is not measured again.
        q = beyond;
      }
    }
    p = q;
    q = inward(q);
  }
  return true;
}

}  // namespace

// Shared with the other polyline code through polyline_parts. Null when no vertex could be made,
// which callers use to end their loops.
sPLineVertex* polyline_parts::Append(sPLine* polyline, double x, double y, double z, double bulge) {
  sPLineVertex* v = NewsPLineVertex(polyline, kSource, __LINE__);
  if (!v) return nullptr;
  v->x = x;
  v->y = y;
  v->z = z;
  v->Bulge = bulge;
  return v;
}

// Walks round the circle from the from point in equal angles and closes with the exact to point.
// The direction only chooses the sense of turning. Radius 100, step 10 and a quarter circle give
// steps of 0.1 radian: vertices at 0 to 1.5 radians, 16 of them, then the to point as the 17th.
bool AddArcPointsTosPLine(const sPoint* centre, const sPoint* fromPoint, const sPoint* toPoint,
                          const sPoint* direction, double stepLength, sPLine* polyline, double tolerance, bool keep,
                          sPLineVertex** firstNewVertex) {
  if (!polyline || !centre || !fromPoint || !toPoint || !direction) return false;
  // The old vertices go before the step, the radius and the to point are checked, so a refusal
  // further down returns an emptied polyline when `keep` is not set.
  if (!keep) DropsPLineVertexList(polyline);
  // When appending to a polyline that already ends at the from point, that point is not written
  // twice; the walk then starts one step further on.
  const bool repeatFrom = !(keep && tolerance > 0.0 && polyline->LastVertex &&
                            sPointToleranceCheck2D(&polyline->LastVertex->Point, fromPoint, tolerance));
  // Written as a negated comparison so that a NaN is refused together with zero and negative
  // steps.
  if (!(stepLength > 0.0)) return false;
  sPoint v{fromPoint->x - centre->x, fromPoint->y - centre->y, 0.0};
  const double r = std::sqrt(v.x * v.x + v.y * v.y);
  // A from point on the centre has no circle to walk round.
  if (!(r > 0.0)) return false;
  // The to point has to lie on the circle through the from point, or the walk would end beside it.
  // The comparison is strict, so a tolerance of 0 refuses every input.
  if (!(std::fabs(Distance2D(toPoint, centre) - r) < tolerance)) return false;
  double step = stepLength / r;
  // The sign of the cross product of radius and direction gives the sense: positive turns
  // anticlockwise, negative clockwise.
  if (v.x * direction->y - v.y * direction->x < 0.0) step = -step;

  if (!repeatFrom) v = VectorFromVectorPlusAngle(&v, step);
  sPLineVertex* first = nullptr;
  // At least one vertex is added before the distance is looked at. The loop ends once a vertex
  // lies less than a step from the to point in a straight line; a step along the arc cannot jump
  // over that stretch, which reaches a full step to either side of the point.
  for (;;) {
    sPLineVertex* added = Append(polyline, centre->x + v.x, centre->y + v.y, 0.0, 0.0);
    if (!added) break;
    if (!first) first = added;
    v = VectorFromVectorPlusAngle(&v, step);
    if (!(Distance2D(&added->Point, toPoint) >= stepLength)) break;
  }
  if (!polyline->LastVertex) return false;
  sPLineVertex* last = polyline->LastVertex;
  // A walk that ends almost on the to point would leave a tiny last segment, so its last vertex is
  // exchanged for the exact point.
  const bool replaceLast = sPointToleranceCheck2D(&last->Point, toPoint, tolerance);
  if (replaceLast) DropsPLineVertex(last);
  // Only this vertex carries a level, that of the to point; the walked vertices have z 0.
  sPLineVertex* end = Append(polyline, toPoint->x, toPoint->y, toPoint->z, 0.0);
  // The end point takes the place of a first point that was dropped for it.
  if (replaceLast && first == last) first = end;
  if (firstNewVertex && first) *firstNewVertex = first;
  return true;
}

// Places vertices a step apart along the line and ends with the exact to point. A length of 10
// with step 3 gives 0, 3, 6, 9 and 10. The walked vertices keep the from point's level; only the
// last has that of the to point.
bool AddLinePointsTosPLine(const sPoint* fromPoint, const sPoint* toPoint, double stepLength, sPLine* polyline,
                           bool keep, double tolerance) {
  if (!polyline || !fromPoint || !toPoint) return false;
  if (!keep) DropsPLineVertexList(polyline);
  const bool repeatFrom = !(keep && tolerance > 0.0 && polyline->LastVertex &&
                            sPointToleranceCheck2D(&polyline->LastVertex->Point, fromPoint, tolerance));
  const double length = Distance2D(fromPoint, toPoint);
  // A step equal to the length is still accepted. As in the arc version, the polyline has already
  // been emptied here when `keep` is not set.
  if (stepLength > length) return false;
  const double k = stepLength / length;
  const double dx = (toPoint->x - fromPoint->x) * k;
  const double dy = (toPoint->y - fromPoint->y) * k;
  double x = fromPoint->x, y = fromPoint->y;
  if (!repeatFrom) {
    x += dx;
    y += dy;
  }
  for (;;) {
    if (!Append(polyline, x, y, fromPoint->z, 0.0)) break;
    x += dx;
    y += dy;
    // On while the next point still lies before the to point.
    if (!((x - toPoint->x) * dx + (y - toPoint->y) * dy < 0.0)) break;
  }
  if (!polyline->FirstVertex) return false;
  return Append(polyline, toPoint->x, toPoint->y, toPoint->z, 0.0) != nullptr;
}

// Turns each point into a vertex at its foot and then cuts the polyline back to those vertices. A
// point that is null or finds no foot leaves its end untrimmed; only when neither gives a vertex
// is the call refused.
bool TrimsPLineBetweenPoints(sPLine* polyline, const sPoint* startPoint, const sPoint* endPoint, double tolerance) {
  if (!polyline || !polyline->FirstVertex) return false;
  auto vertexAt = [&](const sPoint* point) -> sPLineVertex* {
    if (!point) return nullptr;
    sPoint foot;
    sPLineVertex* segment = nullptr;
    // The nearest foot, not the first: a pass square to the point but far
    // from it would cut the line where the caller's point is not.
    if (!ProjectPointOntoPolyline(polyline, point, false, &foot, &segment, nullptr, nullptr) || !segment)
      return nullptr;
    return InsertsPLineVertexAtPoint(polyline, segment, &foot, tolerance);
  };
  // One after the other: the second projection has to see the polyline with the first foot already
  // inserted, so that its segment vertex is up to date.
  sPLineVertex* first = vertexAt(startPoint);
  sPLineVertex* last = vertexAt(endPoint);
  if (!first && !last) return false;
  return TrimsPLineToVertices(polyline, first, last);
}

// A null vertex stands for the polyline's own end on that side, so passing only one trims only one
// end.
bool TrimsPLineToVertices(sPLine* polyline, sPLineVertex* firstKept, sPLineVertex* lastKept) {
  if (!polyline) return false;
  if (!firstKept) firstKept = polyline->FirstVertex;
  if (!lastKept) lastKept = polyline->LastVertex;
  // The front is cut by dropping first vertices until `firstKept` is met; a vertex of another
  // polyline would never be met and the whole list would go.
  if (!firstKept || !sPLine::VertexBelongs(polyline, firstKept) || !sPLine::VertexBelongs(polyline, lastKept))
    return false;
  while (polyline->FirstVertex != firstKept) DropsPLineVertex(polyline->FirstVertex);
  // A last vertex before the first is never met: the end stays.
  if (Reaches(firstKept, lastKept))
    while (lastKept->Next) DropsPLineVertex(lastKept->Next);
  return true;
}

// Appends the foot of point1, the source vertices after it up to the start of the second foot's
// segment, and the foot of point2. That segment has to come after the first foot's segment. Copies
// get bulge 0, so an arc between the feet becomes its chord.
bool CopysPLineBetweenPoints(const sPLine* source, const sPoint* point1, const sPoint* point2, double windowHalfSize,
                             double tolerance, sPLine* destination, sPLineVertex** firstCopied) {
  if (!source || !point1 || !point2 || !destination || destination == source) return false;
  // The foot of a point on a straight segment, with the segment's level there.
  auto straightFoot = [&](const sPoint* point, sPoint* foot, sPLineVertex** segment) {
    *segment = nullptr;
    // Feet on arc segments are refused: the level below is interpolated along a straight line
    // between the segment's ends.
    if (!ProjectPointOntoPolylineOrNearVertexNear(source, point, false, windowHalfSize, foot, segment) || !*segment ||
        !BulgeIsStraight((*segment)->Bulge))
      return false;
    if ((*segment)->Next) foot->z = ZValuePointOn3DLine(&(*segment)->Point, &(*segment)->Next->Point, foot->x, foot->y);
    return true;
  };
  sPoint foot1, foot2;
  sPLineVertex *segment1, *segment2;
  if (!straightFoot(point1, &foot1, &segment1)) return false;
  sPLineVertex* first = NewsPLineVertexIfApart(destination, &foot1, 0.0, tolerance);
  if (!first) return false;
  if (firstCopied) *firstCopied = first;
  // Looked up after the first foot has been appended, so a false from here on leaves the
  // destination with what was copied until then.
  if (!straightFoot(point2, &foot2, &segment2)) return false;
  const sPLineVertex* v = segment1->Next;
  for (; v; v = v->Next) {
    if (!NewsPLineVertexIfApart(destination, &v->Point, 0.0, tolerance)) return false;
    if (v == segment2) break;
  }
  if (!v) return false;  // the second foot's segment does not follow the first's
  return NewsPLineVertexIfApart(destination, &foot2, 0.0, tolerance) != nullptr;
}

bool DropsPLineLastVertex(sPLine* polyline) {
  if (!polyline || !polyline->LastVertex) return false;
  DropsPLineVertex(polyline->LastVertex);
  return true;
}

// Both ends of the range are dropped as well, and null stands for the polyline's first or last
// vertex; with both null the polyline is emptied.
bool DropsPLineVertexRange(sPLine* polyline, sPLineVertex* first, sPLineVertex* last) {
  if (!polyline || !polyline->FirstVertex) return false;
  if (!first) first = polyline->FirstVertex;
  if (!last) last = polyline->LastVertex;
  // Reaches matters as much as belonging: with `last` before `first` the loop would never meet it
  // and would drop everything to the end.
  if (!sPLine::VertexBelongs(polyline, first) || !sPLine::VertexBelongs(polyline, last) || !Reaches(first, last))
    return false;
  bool dropped = false;
  for (sPLineVertex* v = first; v;) {
    // Read before the drop, because the vertex is not to be touched afterwards.
    sPLineVertex* next = v->Next;
    const bool wasLast = v == last;
    DropsPLineVertex(v);
    dropped = true;
    if (wasLast) break;
    v = next;
  }
  return dropped;
}

bool DropsPLineVerticesAfter(sPLine* polyline, sPLineVertex* vertex) {
  if (!sPLine::VertexBelongs(polyline, vertex)) return false;
  while (vertex->Next) DropsPLineVertex(vertex->Next);
  return true;
}

// DropsPLineVertex takes only the vertex and cannot tell which list it is in, so membership is
// tested here first.
bool DropsPLineVertexChecked(sPLine* polyline, sPLineVertex* vertex) {
  if (!sPLine::VertexBelongs(polyline, vertex)) return false;
  DropsPLineVertex(vertex);
  return true;
}

// Exchanges the vertices strictly between A and B for copies of the points, bulges included. A and
// B stay, and so does A's own bulge, which now describes the segment to the first new vertex. An
// empty points list still drops the old vertices but returns false. The polyline cannot be its own
// source, since the copying loop would walk the vertices it is changing.
bool ReplacesPLineSection(sPLine* polyline, sPLineVertex* vertexA, sPLineVertex* vertexB, const sPLine* points) {
  if (!points || points == polyline || !sPLine::VertexBelongs(polyline, vertexA) ||
      !sPLine::VertexBelongs(polyline, vertexB) || !Reaches(vertexA, vertexB))
    return false;
  // Nothing lies strictly between a vertex and itself: the points then go in
  // after it and nothing is dropped.
  if (vertexA != vertexB)
    while (vertexA->Next && vertexA->Next != vertexB) DropsPLineVertex(vertexA->Next);
  bool inserted = false;
  sPLineVertex* after = vertexA;
  for (const sPLineVertex* p = points->FirstVertex; p; p = p->Next) {
    sPLineVertex* v = InsertAfter(polyline, after, p->Point, p->Bulge);
    if (!v) break;
    // Each copy goes in after the one before it, which keeps the points in their order.
    after = v;
    inserted = true;
  }
  return inserted;
}

// The two polylines have to meet at their last vertices. The result is reset only after this is
// checked, so a refusal for the arguments or the gap leaves it untouched.
bool JoinsPLinesAtEnds(const sPLine* polylineA, const sPLine* polylineB, double tolerance, sPLine* result,
                       sPLineVertex** jointVertex) {
  if (!polylineA || !polylineB || !result || result == polylineA || result == polylineB) return false;
  const sPLineVertex* endA = polylineA->LastVertex;
  const sPLineVertex* endB = polylineB->LastVertex;
  if (!endA || !endB || !sPointToleranceCheck2D(&endA->Point, &endB->Point, tolerance)) return false;
  ResetPolyline(result);
  if (CopysPline(result, polylineA, kSource, __LINE__, false, nullptr, nullptr) != 1) return false;
  // The shared point then comes from B.
  if (sPointToleranceCheck2D(&endA->Point, &endB->Point, kJoinCoincidence)) DropsPLineLastVertex(result);
  // When the shared point was dropped this is A's vertex before it, or null if A had no other.
  // Ends further apart than 1e-8 but within the tolerance are both kept, with a short segment
  // bridging them, and the joint is then A's own end.
  if (jointVertex) *jointVertex = result->LastVertex;
  return AppendsPLineVertices(result, polylineB, true) == 1;
}

bool sPLineFromsRect(const sRect* rect, sPLine* result) {
  if (!rect || !result) return false;
  sPLine::Zap(result);
  // Corners 3 and 2 are taken as opposite, and so are 4 and 1. The first corner is repeated as a
  // fifth vertex besides setting the flag, so that code walking only the links also meets the
  // closing side.
  for (const sPoint* corner : {&rect->Corner3, &rect->Corner4, &rect->Corner2, &rect->Corner1, &rect->Corner3})
    if (!Append(result, corner->x, corner->y, corner->z, 0.0)) return false;
  result->Closed = 1;
  return true;
}

// Returns the number of pieces: 1 when the arc already fits, 0 when it is refused. A half circle
// (bulge 1) cut at 1 radian gives three pieces of 1 radian, each with bulge tan(0.25), about
// 0.255, and a last one of about 0.142 radian.
int32_t SplitsPLineArcByAngle(sPLine* polyline, sPLineVertex* vertex, double maximumSweep) {
  if (!polyline || !vertex || !(maximumSweep > 0.0) || !(maximumSweep < kTwoPi) || vertex->Bulge == 0.0 ||
      !sPLine::VertexBelongs(polyline, vertex))
    return 0;
  // A bulge is the tangent of a quarter of the arc's sweep, with the sign giving the sense of
  // turning.
  const double sweep = 4.0 * std::atan(vertex->Bulge);
  if (std::fabs(sweep) <= maximumSweep) return 1;
  const double pieces = std::fabs(sweep) / maximumSweep;
  // A sweep too small for the pieces to be counted cannot be cut.
  if (!(pieces < 1e9)) return 0;
  const int32_t whole = static_cast<int32_t>(std::floor(pieces));
  const bool remainder = std::fabs(std::fmod(sweep, maximumSweep)) > kRemainderSweep;
  const sPLineVertex* end = vertex->Next;
  sPoint centre;
  double radius = 0.0;
  if (!end || !CircleFromsPLineSegmentEndPointsAndBulge(&vertex->Point, &end->Point, vertex->Bulge, &centre, &radius))
    return whole;
  radius = std::fabs(radius);
  // Without a remainder the last whole piece ends at the arc's own end and needs no cut: a half
  // circle at a quarter turn has two whole pieces and one cut.
  const int32_t cuts = remainder ? whole : whole - 1;
  const double step = std::copysign(maximumSweep, sweep);
  const double pieceBulge = std::copysign(std::tan(maximumSweep / 4.0), vertex->Bulge);
  const sPoint start{vertex->x - centre.x, vertex->y - centre.y, 0.0};
  sPLineVertex* previous = vertex;
  int32_t made = 0;
  for (int32_t i = 1; i <= cuts; ++i) {
    // Turned from the arc's start each time instead of from the previous cut, so rounding does not
    // build up along the arc.
    const sPoint turned = VectorFromVectorPlusAngle(&start, step * i);
    sPLineVertex* cut =
        InsertAfter(polyline, previous, sPoint{centre.x + turned.x, centre.y + turned.y, 0.0}, pieceBulge);
    if (!cut) break;
    previous->Bulge = pieceBulge;
    // The rest of the arc, until the next cut takes its share.
    double minor = 0.0, major = 0.0;
    // The smaller of the two arcs is enough. A longer rest gets its bulge overwritten by the next
    // cut, and the last piece is never more than a half circle: it is at most one maximum sweep
    // and also at most a full turn less one.
    if (BulgeFrom2PointsAndRadius(&minor, &major, &cut->Point, &end->Point, radius))
      cut->Bulge = std::copysign(minor, pieceBulge);
    previous = cut;
    ++made;
  }
  return made + 1;
}

// Rounds the corner in steps: find it, insert the tangent points on both legs, construct the arc,
// choose the vertices it runs between, turn it into points, check that both joins are smooth, and
// only then replace what lies between. The arc ends up as short straight segments, not as a bulge.
bool FilletsPLineCorner(sPLine* polyline, sPLineVertex* vertex, double radius) {
  // The predecessor is required because its own predecessor is read as a candidate below.
  if (!polyline || !vertex || !(radius > 0.0) || !sPLine::VertexBelongs(polyline, vertex) || !vertex->Previous)
    return false;
  // The corner: the sharpest of the vertex, its predecessor and the one before.
  sPLineVertex* corner = nullptr;
  double deflection = 0.0;
  for (sPLineVertex* candidate : {vertex->Previous, vertex, vertex->Previous->Previous}) {
    const double angle = SegmentBulgeAngle(candidate);
    // Strictly greater, starting from 0: a run without any turn leaves no corner, and on equal
    // angles the predecessor wins over the vertex.
    if (angle > deflection) {
      deflection = angle;
      corner = candidate;
    }
  }
  if (!corner || !corner->Previous || !corner->Next) return false;
  sPoint tangentIn, tangentOut;
  PolylineSegmentTangent(corner->Previous, corner, false, &tangentIn);
  PolylineSegmentTangent(corner, corner->Next, false, &tangentOut);

  // The tangent points lie where the circle of the tangent length about the
  // corner meets the two legs.
  const double tangentLength = radius / std::tan((kPi - deflection) / 2.0);
  sPLine hits;
  const int32_t found = IntersectsPLineAndCircle(&hits, polyline, &corner->Point, tangentLength, nullptr, nullptr);
  sPoint point1, point2;
  const sPLineVertex* hit1 = nullptr;
  const sPLineVertex* hit2 = nullptr;
  // Two hits are taken in list order as the way in and the way out. With more, the circle also
  // meets other parts of the polyline, and the ones picked are searched for from the corner back
  // along the incoming leg and forward along the outgoing one.
  if (found == 2) {
    hit1 = hits.FirstVertex;
    hit2 = hit1 ? hit1->Next : nullptr;
  } else if (found > 2) {
    const sPoint back{-tangentIn.x, -tangentIn.y, 0.0};
    if (FindNearestIntersectPointInListToVector(&hits, found, &corner->Point, &back, &point1, nullptr))
      hit1 = ListVertexAt(&hits, &point1);
    if (FindNearestIntersectPointInListToVector(&hits, found, &corner->Point, &tangentOut, &point2, nullptr))
      hit2 = ListVertexAt(&hits, &point2);
  }
  // Each hit carries the vertex that starts the segment it lies on. This and the points are read
  // now because the hits are dropped a few lines further down.
  sPLineVertex* segment1 = hit1 ? static_cast<sPLineVertex*>(hit1->UserPtr) : nullptr;
  sPLineVertex* segment2 = hit2 ? static_cast<sPLineVertex*>(hit2->UserPtr) : nullptr;
  if (hit1) point1 = hit1->Point;
  if (hit2) point2 = hit2->Point;
  DropsPLineVertexList(&hits);
  if (!sPLine::VertexBelongs(polyline, segment1) || !sPLine::VertexBelongs(polyline, segment2)) return false;
  sPLineVertex* tangent1 = InsertAfter(polyline, segment1, point1, 0.0);
  if (!tangent1) return false;
  // With both hits on one segment the second has to follow the first tangent point; inserted after
  // the segment's start it would land in front of it. From here on a refusal leaves the inserted
  // points in the polyline.
  sPLineVertex* tangent2 = InsertAfter(polyline, segment2 == segment1 ? tangent1 : segment2, point2, 0.0);
  if (!tangent2 || !tangent1->Next || !tangent2->Next) return false;

  // Both tangent points must lead to the corner the right way.
  sPoint meet;
  // The legs are extended to where they meet, which need not be the corner vertex: where the
  // corner is made of several short segments, the meeting point lies outside them.
  if (Intersect2Lines2D(&tangent1->Point, &tangent1->Next->Point, &tangent2->Point, &tangent2->Next->Point, &meet) ==
      0)
    return false;
  const sPoint u1 = UnitChord(&tangent1->Point, &meet);
  const sPoint u2 = UnitChord(&meet, &tangent2->Point);
  // A product of at least 0.5 allows up to 60 degrees between the leg's direction at the corner
  // and the way to the meeting point; a meeting point behind the tangent point gives a negative
  // one.
  const double d1 = sPointDotProduct2D(&tangentIn, &u1);
  const double d2 = sPointDotProduct2D(&tangentOut, &u2);
  // Both are products of unit vectors: rounding can take a perfect match a
  // hair past 1, on either leg.
  if (!(d1 >= 0.5 && d1 <= 1.0 + kUnitDotSlack) || !(d2 >= 0.5 && d2 <= 1.0 + kUnitDotSlack)) return false;

  sPoint centre, arcStart, arcMid, arcEnd;
  if (!ArcFromIntersectingLinesAndRadius(&meet, &tangent1->Point, &tangent2->Point, radius, &centre, &arcStart,
                                         &arcMid, &arcEnd))
    return false;

  // The vertices the arc runs between.
  sPLineVertex* from = NearestVertexBetween(polyline->FirstVertex, corner, &arcStart);
  sPLineVertex* to = NearestVertexBetween(corner, nullptr, &arcEnd);
  if (!from || !to) return false;
  // A vertex short of the arc gives way to its neighbour, unless it is the
  // arc's end point itself, which rounding may put a hair either side.
  const sPoint beforeStart{arcStart.x - from->x, arcStart.y - from->y, 0.0};
  // A negative product means the vertex lies past the arc's start along the incoming leg, so going
  // from it to the arc would double back.
  if (sPointDotProduct2D(&tangentIn, &beforeStart) < 0.0 && from->Previous &&
      !sPointToleranceCheck2D(&from->Point, &arcStart, kJoinCoincidence))
    from = from->Previous;
  const sPoint afterEnd{to->x - arcEnd.x, to->y - arcEnd.y, 0.0};
  if (sPointDotProduct2D(&tangentIn, &afterEnd) < 0.0 && to->Next &&
      !sPointToleranceCheck2D(&to->Point, &arcEnd, kJoinCoincidence))
    to = to->Next;

  // Only the direction counts: it tells the arc walk which way round the circle to go.
  const sPoint travel{tangent1->Next->x - tangent1->x, tangent1->Next->y - tangent1->y, 0.0};
  // A tenth of the radius is a turn of 0.1 radian per segment, capped for large arcs. In a drawing
  // in millimetres, radius 1000 gives steps of 100 and radius 5000 gives 250 instead of 500.
  const double step = std::fmin(0.1 * radius, ScaleToDrawingUnits(kFilletMaxStepMillimetres, nullptr));
  const double tolerance = ScaleToDrawingUnits(kFilletToleranceMillimetres, nullptr);
  sPLine arc;
  bool done = AddArcPointsTosPLine(&centre, &arcStart, &arcEnd, &travel, step, &arc, tolerance, false, nullptr);
  if (done) {
    const sPLineVertex* arcFirst = arc.FirstVertex;
    const sPLineVertex* arcLast = arc.LastVertex;
    // Checked before anything is dropped: the chord into `from` has to run on smoothly to the
    // arc's first point, and the arc's last point on to the chord leaving `to`.
    done = SmoothJoin(from->Previous ? &from->Previous->Point : nullptr, &from->Point, &from->Point,
                      &arcFirst->Point, from->Previous != nullptr, &from->Point, &arcFirst->Point) &&
           SmoothJoin(&to->Point, to->Next ? &to->Next->Point : nullptr, &arcLast->Point, &to->Point,
                      to->Next != nullptr, &to->Point, &arcLast->Point);
  }
  if (done) done = sPLine::VertexBelongs(polyline, from) && sPLine::VertexBelongs(polyline, to) && Reaches(from, to);
  if (done) {
    while (from->Next && from->Next != to) DropsPLineVertex(from->Next);
    // Set again only once an arc vertex has really gone in, so the result tells that the corner
    // was replaced.
    done = false;
    sPLineVertex* after = from;
    for (const sPLineVertex* p = arc.FirstVertex; p; p = p->Next) {
      after = InsertAfter(polyline, after, p->Point, p->Bulge);
      if (!after) break;
      done = true;
    }
  }
  DropsPLineVertexList(&arc);
  return done;
}

// Drops one spike at a time and looks again from a little before it, since the removal may create
// a new spike. Each round removes a vertex, so the loop ends. Returns the number dropped.
int32_t DropsPLineSpikes(sPLine* polyline) {
  if (!polyline) return 0;
  int32_t dropped = 0;
  sPLineVertex* from = polyline->FirstVertex;
  while (from) {
    sPLineVertex* spike = from;
    while (spike && !IsSpike(spike)) spike = spike->Next;
    if (!spike) break;
    // Resume a few vertices back: dropping the spike turns its neighbours.
    sPLineVertex* resume = spike->Previous;
    sPLineVertex* back = spike;
    int32_t steps = 0;
    while (steps < 4 && back->Previous) {
      back = back->Previous;
      ++steps;
    }
    // With fewer than four vertices in front, the spike's predecessor serves. That misses nothing,
    // because a drop changes the turn only at the two neighbours.
    if (steps == 4) resume = back;
    DropsPLineVertex(spike);
    ++dropped;
    from = resume;
  }
  return dropped;
}

// The two clean-ups feed each other. Going from (0,0) to (10,0) and back to (0,0) has a spike in
// the middle; dropping it leaves the same point twice, which the next round removes. Duplicates go
// first because a chord without length hides a spike.
bool SimplifiesAndDropsPLineSpikes(sPLine* polyline) {
  if (!polyline) return false;
  bool changed = false;
  for (int32_t round = 0; round < kSpikeRounds; ++round) {
    if (DropsPLineNearDuplicates(polyline, kSpikeTolerance, nullptr, nullptr) > 0) changed = true;
    if (DropsPLineSpikes(polyline) == 0) break;
    changed = true;
  }
  return changed;
}

// Looks at three vertices p, q, r and drops r when the way turns back at q by more than 160
// degrees, so the far point q stays. From (0,0), (10,0), (5,0), (5,5) the third goes, and the turn
// at (10,0) is then 135 degrees and is kept. Neither end of the section is dropped.
bool DropsPLineReversals(sPLine* polyline, sPLineVertex* startVertex, sPLineVertex* endVertex) {
  if (!polyline || !polyline->FirstVertex) return false;
  if (!startVertex) startVertex = polyline->FirstVertex;
  if (!endVertex) endVertex = polyline->LastVertex;
  if (!sPLine::VertexBelongs(polyline, startVertex) || !sPLine::VertexBelongs(polyline, endVertex) ||
      !Reaches(startVertex, endVertex))
    return false;
  const double reversal = std::cos(kReversalAngle);
  bool dropped = false;
  sPLineVertex* p = startVertex;
  while (p && p != endVertex) {
    sPLineVertex* q = p->Next;
    sPLineVertex* r = q && q != endVertex ? q->Next : nullptr;
    // The segment leaving r has to be straight as well, because dropping r joins q directly to the
    // vertex after it.
    if (r && r != endVertex && BulgeIsStraight(p->Bulge) && BulgeIsStraight(q->Bulge) && BulgeIsStraight(r->Bulge)) {
      const sPoint in = UnitChord(&p->Point, &q->Point);
      const sPoint out = UnitChord(&q->Point, &r->Point);
      if (sPointDotProduct2D(&in, &out) < reversal) {
        DropsPLineVertex(r);
        // After a drop p steps back one vertex, as the new chord from q may itself form a
        // reversal. At the section's start it stays and the same p is tested again.
        dropped = true;
        // The walk may not leave the section it was given.
        if (p != startVertex && p->Previous) p = p->Previous;
        continue;
      }
    }
    p = q;
  }
  return dropped;
}

// The given vertex itself is not tested, so passing the last result in again continues the search.
sPLineVertex* FindsPLineSpikeAfterVertex(const sPLineVertex* vertex) {
  if (!vertex) return nullptr;
  for (sPLineVertex* v = vertex->Next; v; v = v->Next)
    if (IsSpike(v)) return v;
  return nullptr;
}

// Stops at the first vertex below the threshold in walking order, which need not be the sharpest
// one.
bool FindSharpVertexOnsPLine(const sPLine* polyline, bool fromStart, double threshold, sPLineVertex** vertex) {
  if (vertex) *vertex = nullptr;
  if (!polyline) return false;
  for (sPLineVertex* v = fromStart ? polyline->FirstVertex : polyline->LastVertex; v;
       v = fromStart ? v->Next : v->Previous) {
    if (PolylineVertexSegmentsDotProduct(v) < threshold) {
      if (vertex) *vertex = v;
      return true;
    }
  }
  return false;
}

// Looks at count / 2 vertices from the given one onward and count / 2 - 1 before it: a count of 6
// covers the vertex, two after and two before. A count below 2 covers none and returns false, as
// does a run without any turn. On equal angles the first one offered stays.
bool FindsPLineSharpestVertexNear(const sPLineVertex* vertex, int32_t count, sPLineVertex** sharpest, double* angle) {
  if (!vertex) return false;
  const sPLineVertex* best = nullptr;
  double bestAngle = 0.0;
  auto offer = [&](const sPLineVertex* v) {
    const double a = SegmentBulgeAngle(v);
    if (a > bestAngle) {
      bestAngle = a;
      best = v;
    }
  };
  int32_t i = 0;
  for (const sPLineVertex* v = vertex; v && i < count / 2; v = v->Next, ++i) offer(v);
  i = 0;
  for (const sPLineVertex* v = vertex->Previous; v && i < count / 2 - 1; v = v->Previous, ++i) offer(v);
  if (!best) return false;
  if (sharpest) *sharpest = Mutable(best);
  if (angle) *angle = bestAngle;
  return true;
}

bool ThinsPLineEnd(sPLine* polyline, double length, bool fromStart, bool once) {
  return ThinEnd(polyline, length, fromStart, once, nullptr, 0.0);
}

bool ThinsPLineEndOnArc(sPLine* polyline, double length, bool fromStart, bool once, const sPoint* arcCentre,
                        double arcRadius) {
  return ThinEnd(polyline, length, fromStart, once, arcCentre, arcRadius);
}

// Moves each vertex that is too close straight away from the centre until it is radius plus
// clearance from it. With radius 4, clearance 1 and the centre at the origin, (3,0) goes to (5,0).
// Only vertices are measured, not the segments between them; levels and bulges stay.
bool PushsPLineVerticesOutOfCircle(const sPoint* centre, double radius, sPLine* polyline, double clearance,
                                   bool stopAfterFirstRun) {
  if (!centre || !polyline || !(radius > 0.0) || !(clearance >= 0.0)) return false;
  const double reach = radius + clearance;
  bool moved = false;
  for (sPLineVertex* v = polyline->FirstVertex; v; v = v->Next) {
    const double d = Distance2D(centre, &v->Point);
    if (d < reach) {
      // A vertex on the centre has no direction to move in.
      if (d > 0.0) {
        v->x = centre->x + (v->x - centre->x) * reach / d;
        v->y = centre->y + (v->y - centre->y) * reach / d;
        moved = true;
      }
    } else if (stopAfterFirstRun && moved) {
      // The first vertex outside after a push ends the run, so a later part of the polyline that
      // enters the circle again is left as it is.
      break;
    }
  }
  return moved;
}

bool WritePolylineToFile(const sPLine* polyLine, const char16_t* file, bool append, bool spaceSeparated,
                         bool dontWriteBulge) {
  // Starts at 0 and is shared by all files written in append mode, so the numbers in one file need
  // not follow on; after the largest value it starts again at 0.
  static int32_t polylinesEnded = 0;  // numbers the appended polylines of the process
  if (!polyLine || !polyLine->FirstVertex || !file) return false;
  size_t length = 0;
  while (length < kWritePathChars && file[length]) ++length;
  // No terminator within the limit is treated like an empty name, and nothing is opened.
  if (length == 0 || length == kWritePathChars) return false;
  platform::TextFile out = platform::TextFile::OpenForWriting(std::u16string_view(file, length), append);
  if (!out.IsOpen()) return false;
  // Wide enough for four of the largest doubles in full.
  char line[1600];
  for (const sPLineVertex* v = polyLine->FirstVertex; v; v = v->Next) {
    if (dontWriteBulge)
      std::snprintf(line, sizeof line, spaceSeparated ? "%20.12f %20.12f %20.12f\n" : "%20.12f,%20.12f,%20.12f\n",
                    v->x, v->y, v->z);
    else
      std::snprintf(line, sizeof line,
                    spaceSeparated ? "%20.12f %20.12f %20.12f %16.12f\n" : "%20.12f,%20.12f,%20.12f,%16.12f\n", v->x,
                    v->y, v->z, v->Bulge);
    out.WriteAndFlush(line);
  }
  if (append) {
    std::snprintf(line, sizeof line, "EndOfPolyline %d\n", static_cast<int>(polylinesEnded));
    out.WriteAndFlush(line);
    polylinesEnded = polylinesEnded == INT32_MAX ? 0 : polylinesEnded + 1;
  }
  out.Close();
  return false;
}

// Widens the ranges to take in one box and notes which vertex widened each side. The ranges are
// read as well as written, so the caller sets them before the first call. Any output may be null;
// a null limit also leaves its tag alone.
void UpdateExtentsWithTags(const sPoint* minPoint, const sPoint* maxPoint, sPLineVertex* tag, double* minX,
                           double* maxX, double* minY, double* maxY, sPLineVertex** minXTag, sPLineVertex** maxXTag,
                           sPLineVertex** minYTag, sPLineVertex** maxYTag) {
  UpdateXRangeWithTags(minPoint, maxPoint, tag, minX, maxX, minXTag, maxXTag);
  if (!minPoint || !maxPoint) return;
  // Strictly smaller, so when several boxes share a limit the tag stays with the first of them.
  if (minY && minPoint->y < *minY) {
    *minY = minPoint->y;
    if (minYTag) *minYTag = tag;
  }
  if (maxY && maxPoint->y > *maxY) {
    *maxY = maxPoint->y;
    if (maxYTag) *maxYTag = tag;
  }
}

// The x half of the extents, usable by itself. The smallest and largest x are tested
// independently, so one box can set both tags, as the first one does when the range starts out
// inverted.
void UpdateXRangeWithTags(const sPoint* minPoint, const sPoint* maxPoint, sPLineVertex* tag, double* minX,
                          double* maxX, sPLineVertex** minXTag, sPLineVertex** maxXTag) {
  if (!minPoint || !maxPoint) return;
  if (minX && minPoint->x < *minX) {
    *minX = minPoint->x;
    if (minXTag) *minXTag = tag;
  }
  if (maxX && maxPoint->x > *maxX) {
    *maxX = maxPoint->x;
    if (maxXTag) *maxXTag = tag;
  }
}
