// Geometry of one polyline segment and of the joint at a vertex.
#include "dwg/DWG_Segments.h"

#include <algorithm>
#include <cmath>

#include "dwg/DWG_BulgeArcs.h"
#include "dwg/DWG_Intersections.h"
#include "dwg/DWG_Vectors.h"
#include "lib_geom.h"

namespace {

// The unit end tangent of the segment ending at the vertex and the unit
// start tangent of the one leaving it (zero where a segment has no tangent).
sPoint IncomingTangent(const sPLineVertex* vertex) {
  // The tangent call writes nothing when it fails, so this zero is what the caller then receives;
  // its result is left unread for that reason. The vertex must have a previous one: the callers in
  // this file test the link first.
  sPoint t{0.0, 0.0, 0.0};
  const sPLineVertex* previous = vertex->Previous;
  PolylineSegmentTangentSPoint(&previous->Point, &vertex->Point, previous->Bulge, false, &t);
  return t;
}

// Counterpart of IncomingTangent, with the same zero on failure. It reads the next vertex without
// a test, so callers check that link before they come here.
sPoint OutgoingTangent(const sPLineVertex* vertex) {
  sPoint t{0.0, 0.0, 0.0};
  PolylineSegmentTangentSPoint(&vertex->Point, &vertex->Next->Point, vertex->Bulge, true, &t);
  return t;
}

// The next vertex must exist. The length belongs to the segment that starts at this vertex,
// because the vertex holds that segment's bulge.
double SegmentLength(const sPLineVertex* vertex) {
  return BulgeArcLength(&vertex->Point, &vertex->Next->Point, vertex->Bulge);
}

// Whether walking a segment of that bulge in the given direction turns
// counter-clockwise (or goes straight).
bool TurnsCounterClockwise(double bulge, bool reverseDirection) {
  // Walking a curve backwards swaps its turning side: a bulge of -0.5 taken in reverse becomes 0.5
  // and turns counter-clockwise. A zero bulge passes in both directions, since -0.0 >= 0.0 holds.
  return bulge * (reverseDirection ? -1.0 : 1.0) >= 0.0;
}


// The chord from a to b, of unit length unless it has none.
void UnitChordOf(const sPLineVertex* a, const sPLineVertex* b, double* x, double* y) {
  *x = b->x - a->x;
  *y = b->y - a->y;
  const double length = std::sqrt(*x * *x + *y * *y);
  // Coinciding points leave both components at zero instead of dividing by zero; SegmentBulgeAngle
  // relies on getting finite numbers here.
  if (length > 0.0) {
    *x /= length;
    *y /= length;
  }
}

}  // namespace

bool LengthOfsPLineSegment(const sPLineVertex* startVertex, double* length) {
  // The output may be null, in which case the call only tells whether the vertex has a segment. It
  // is zeroed before the tests so that a failure leaves a defined value.
  if (length) *length = 0.0;
  if (!startVertex || !startVertex->Next) return false;
  if (length) *length = SegmentLength(startVertex);
  return true;
}

bool PolylineSegmentLength(const sPoint* startPoint, const sPoint* endPoint, double bulge, double* length) {
  *length = BulgeArcLength(startPoint, endPoint, bulge);
  return true;
}

// Sums the segment lengths along the next links. The same vertex given as start and end makes an
// empty section: length 0 and true.
bool LengthOfsPlineSection(const sPLine* polyline, const sPLineVertex* sectionStartVertex,
                           const sPLineVertex* sectionEndVertex, double* sectionLength) {
  if (!sectionLength) return false;
  *sectionLength = 0.0;
  // Both vertices are checked against the polyline before the walk. With membership settled,
  // running out of links can only mean that the end vertex was already behind the start.
  if (!polyline || !sectionStartVertex || !sectionEndVertex || !sPLine::VertexBelongs(polyline, sectionStartVertex) ||
      !sPLine::VertexBelongs(polyline, sectionEndVertex))
    return false;
  // The sum is kept apart from the output, so a walk that fails halfway leaves 0 there and not a
  // partial length.
  double sum = 0.0;
  for (const sPLineVertex* v = sectionStartVertex; v != sectionEndVertex; v = v->Next) {
    if (!v->Next) return false;  // the end lies before the start
    sum += SegmentLength(v);
  }
  *sectionLength = sum;
  return true;
}

bool PolylineSegmentPointAtDistance(const sPLineVertex* startVertex, double distance, bool reverseDirection,
                                    sPoint* point) {
  if (!startVertex || distance < 0.0) return false;
  // Answered before any neighbour is looked up, so distance 0 succeeds even at a vertex with no
  // segment in the walking direction.
  if (distance == 0.0) {
    *point = startVertex->Point;
    return true;
  }
  const sPLineVertex* other = reverseDirection ? startVertex->Previous : startVertex->Next;
  if (!other) return false;
  // Distance is measured from startVertex in both directions, but bulge and length are stored with
  // the vertex where the segment begins in list order. Walking in reverse, that is the previous
  // vertex.
  const sPLineVertex* segmentStart = reverseDirection ? other : startVertex;
  const double bulge = segmentStart->Bulge;
  const double length = SegmentLength(segmentStart);
  if (distance < length) {
    if (BulgeIsStraight(bulge)) {
      // The length exceeds a positive distance here, so the division is sound. Over a segment from
      // (0, 0) to (10, 0), distance 4 gives f = 0.4 and the point (4, 0). Height is not
      // interpolated: z is that of startVertex.
      const double f = distance / length;
      *point = sPoint{startVertex->x + f * (other->x - startVertex->x), startVertex->y + f * (other->y - startVertex->y),
                      startVertex->z};
      return true;
    }
    sPoint centre;
    double r;
    CircleFromsPLineSegmentEndPointsAndBulge(&segmentStart->Point, &segmentStart->Next->Point, bulge, &centre, &r);
    // Only the size of the radius is used from here on; the turning side comes from the bulge's
    // sign and the walking direction.
    r = std::fabs(r);
    // Arc length over radius is the angle to turn about the centre. Distance 5 on a radius of 10
    // is 0.5 radians, applied as -0.5 when the walk turns clockwise.
    const double phi = distance / r;
    return EvalArc2D(&startVertex->Point, r, &centre, TurnsCounterClockwise(bulge, reverseDirection) ? phi : -phi,
                     point);
  }
  // A distance equal to the length also arrives here, so the far vertex is copied exactly, its z
  // included, and not rebuilt by interpolation or rotation.
  if (std::fabs(length - distance) < kTolOnBulgeCircle) {
    *point = other->Point;
    return true;
  }
  return false;
}

bool DistancePointOnPolylineSegmentToEnd(const sPoint* existingPoint, const sPLineVertex* startVertex,
                                         bool reverseDirection, double* distance) {
  if (!startVertex || !startVertex->Next) return false;
  const sPLineVertex* target = reverseDirection ? startVertex : startVertex->Next;
  const double bulge = startVertex->Bulge;
  // On a straight segment this is the plain plan distance to the target end. It has no sign, so it
  // cannot tell a point within the segment from one beyond the target.
  if (BulgeIsStraight(bulge)) {
    *distance = Distance2D(existingPoint, &target->Point);
    return true;
  }
  // Settled before any angle is taken: right at the target, rounding could turn an angle of nearly
  // 0 into nearly a full turn, and the distance into almost the whole circumference. The tolerance
  // is compared with a squared distance.
  if (Distance2DSQRD(existingPoint, &target->Point) <= kTolCoincident) {
    *distance = 0.0;
    return true;
  }
  sPoint centre;
  double r;
  if (!CircleFromsPLineSegmentEndPointsAndBulge(&startVertex->Point, &startVertex->Next->Point, bulge, &centre, &r))
    return false;
  double a = ArcPointAngle(existingPoint, &centre, &target->Point);
  // A clockwise walk covers the rest of the full turn. An angle of 5.5 becomes about 0.783, which
  // on a radius of 10 makes a distance of about 7.83.
  if (!TurnsCounterClockwise(bulge, reverseDirection)) a = kTwoPi - a;
  *distance = a * std::fabs(r);
  return true;
}

bool DistancesPointOnPolylineSegmentToEnds(const sPoint* existingPoint, const sPLineVertex* startVertex,
                                           double* distanceToStart, double* distanceToEnd) {
  // The reversed walk ends at the segment's start, so it yields the first distance, and the
  // forward walk yields the second.
  if (!DistancePointOnPolylineSegmentToEnd(existingPoint, startVertex, true, distanceToStart)) return false;
  return DistancePointOnPolylineSegmentToEnd(existingPoint, startVertex, false, distanceToEnd);
}

bool PolylineSegmentStartToEndPointDirection(const sPLineVertex* segmentStartVertex, const sPoint* startPoint,
                                             const sPoint* endPoint, bool* reverseDirection) {
  double fromStart, fromEnd;
  // Both points are measured to the segment's end and the one with less left lies further on. With
  // 7 left at startPoint and 3 at endPoint the direction is forward; equal distances count as
  // reversed.
  if (!DistancePointOnPolylineSegmentToEnd(startPoint, segmentStartVertex, false, &fromStart)) return false;
  DistancePointOnPolylineSegmentToEnd(endPoint, segmentStartVertex, false, &fromEnd);
  *reverseDirection = !(fromEnd < fromStart);
  return true;
}

bool SelectPolylineSegmentPointDirectionBased(const sPLineVertex* segmentStartVertex, const sPoint* firstPoint,
                                              const sPoint* secondPoint, const sPoint* existingPointOnSegment,
                                              bool reverseDirection, sPoint* point) {
  double d0, d1, d2;
  // All three values are distances still to go in the walking direction, so a smaller one means
  // further ahead. With d0 = 8, d1 = 5 and d2 = 2 both candidates lie ahead, and the first is
  // chosen because the walk reaches it sooner.
  if (!DistancePointOnPolylineSegmentToEnd(existingPointOnSegment, segmentStartVertex, reverseDirection, &d0) ||
      !DistancePointOnPolylineSegmentToEnd(firstPoint, segmentStartVertex, reverseDirection, &d1) ||
      !DistancePointOnPolylineSegmentToEnd(secondPoint, segmentStartVertex, reverseDirection, &d2))
    return false;
  // The comparison is strict: a candidate with exactly as much left as the existing point is not
  // ahead of it.
  const bool firstAhead = d1 < d0;
  const bool secondAhead = d2 < d0;
  const sPoint* chosen;
  if (firstAhead && secondAhead)
    chosen = d1 > d2 ? firstPoint : secondPoint;  // more left to go: met first
  else if (firstAhead)
    chosen = firstPoint;
  else if (secondAhead)
    chosen = secondPoint;
  else
    return false;
  *point = *chosen;
  return true;
}

// Draws a circle of radius distance about the existing point and cuts it with the segment's line
// or with the full circle of its arc. Of the up to two hits, usable marks those that belong to the
// segment itself; a choice is made only when both do.
bool PointOnPolylineSegmentAtDistanceFromAPoint(const sPoint* existingPoint, const sPLineVertex* segmentStartVertex,
                                                double distance, bool reverseDirection, sPoint* point,
                                                const sPoint* nearPoint, sPoint* secondPoint) {
  if (!segmentStartVertex || !segmentStartVertex->Next) return false;
  const sPoint* start = &segmentStartVertex->Point;
  const sPoint* end = &segmentStartVertex->Next->Point;
  const double bulge = segmentStartVertex->Bulge;
  sPoint candidates[2];
  bool usable[2] = {false, false};
  int32_t n;
  const bool arc = !BulgeIsStraight(bulge);
  if (arc) {
    sPoint centre;
    double r;
    if (!CircleFromsPLineSegmentEndPointsAndBulge(start, end, bulge, &centre, &r)) return false;
    r = std::fabs(r);
    const double toCentre = Distance2D(&centre, existingPoint);
    // Two circles meet only if this distance lies between the difference and the sum of the other
    // two lengths. With the centre 10 away and a radius of 4, distances from 6 to 14 can be
    // reached.
    if (distance > toCentre + r || distance < std::fabs(toCentre - r)) return false;
    n = IntersectCircleAndCircle(&centre, r, existingPoint, distance, candidates);
    // The hits lie on the whole circle, so each one must still be tested against the part that the
    // segment covers.
    for (int32_t i = 0; i < n; ++i) usable[i] = PointLiesOnBulgeArc(start, end, bulge, &candidates[i]);
  } else {
    n = IntersectLineAndCircle(start, end, existingPoint, distance, candidates, usable);
  }
  if (n == 2 && usable[0] && usable[1]) {
    int32_t pick;
    if (nearPoint) {
      pick = Distance2DSQRD(&candidates[0], nearPoint) < Distance2DSQRD(&candidates[1], nearPoint) ? 0 : 1;
      *point = candidates[pick];
    } else {
      if (!SelectPolylineSegmentPointDirectionBased(segmentStartVertex, &candidates[0], &candidates[1], existingPoint,
                                                    reverseDirection, point))
        return false;
      // The selection hands back a point and not its index, so the index is recovered by
      // comparison; it is needed to name the other candidate.
      pick = sPointToleranceCheck2D(point, &candidates[0], kTolOnCentre) ? 0 : 1;
    }
    if (arc && secondPoint) *secondPoint = candidates[1 - pick];
    return true;
  }
  // With fewer than two usable hits there is nothing to choose: the first usable one is taken
  // without consulting nearPoint or reverseDirection, and secondPoint is not written.
  for (int32_t i = 0; i < n; ++i)
    if (usable[i]) {
      *point = candidates[i];
      return true;
    }
  return false;
}

bool PointLiesOnPolylineSegment(const sPoint* startPoint, const sPoint* endPoint, double arcBulge,
                                const sPoint* pointToTest) {
  if (!BulgeIsStraight(arcBulge))
    return PointLiesOnBulgeCircle(startPoint, endPoint, arcBulge, pointToTest) &&
           PointLiesOnBulgeArc(startPoint, endPoint, arcBulge, pointToTest);
  const double px = pointToTest->x - startPoint->x, py = pointToTest->y - startPoint->y;
  const double ex = endPoint->x - startPoint->x, ey = endPoint->y - startPoint->y;
  double c = px * ey - py * ex;
  // Far from the start the cross product grows with the lengths: compare the
  // sine of the angle instead.
  if (std::fabs(c) > kTolCollinear) c /= std::sqrt(px * px + py * py) * std::sqrt(ex * ex + ey * ey);
  // Written as a negated comparison so that a value that is not a number is rejected too.
  if (!(std::fabs(c) < kTolCollinear)) return false;
  // The sine only places the point on the endless line; this keeps it between the two ends.
  return sPointIsOnFiniteLine(startPoint, endPoint, pointToTest);
}

bool PolylineSegmentTangentSPoint(const sPoint* segmentStartPoint, const sPoint* segmentEndPoint, double bulge,
                                  bool startPoint, sPoint* segmentTangentAtAnEndPoint) {
  // The result is built in a local and copied out only on success. IncomingTangent,
  // OutgoingTangent and the join methods depend on this: the zero they preset survives a failure.
  sPoint t;
  if (!BulgeIsStraight(bulge)) {
    if (!PointOnBulgeArcTangentVector(segmentStartPoint, segmentEndPoint, bulge,
                                      startPoint ? segmentStartPoint : segmentEndPoint, &t))
      return false;
  } else {
    // A chord has one direction throughout, so startPoint matters only for arcs.
    t = sPoint{segmentEndPoint->x - segmentStartPoint->x, segmentEndPoint->y - segmentStartPoint->y, 0.0};
  }
  sPointNormalize(&t);
  *segmentTangentAtAnEndPoint = t;
  return true;
}

bool PolylineSegmentTangent(const sPLineVertex* vertex, const sPLineVertex* endVertex, bool startPoint,
                            sPoint* segmentTangentAtAnEndPoint) {
  if (!vertex) return false;
  if (endVertex)
    return PolylineSegmentTangentSPoint(&vertex->Point, &endVertex->Point, vertex->Bulge, startPoint,
                                        segmentTangentAtAnEndPoint);
  // Without an end vertex startPoint is ignored: the answer concerns the end of the previous
  // segment, which is why the previous vertex's bulge is used.
  const sPLineVertex* previous = vertex->Previous;
  if (!previous) {
    // No segment ends at a first vertex: nothing to report.
    sPointZero(segmentTangentAtAnEndPoint);
    return false;
  }
  return PolylineSegmentTangentSPoint(&previous->Point, &vertex->Point, previous->Bulge, false,
                                      segmentTangentAtAnEndPoint);
}

bool PolylineSegmentTangent(const sPLineVertex* vertex, sPoint* segmentTangentAtAnEndPoint) {
  if (!vertex) return false;
  if (vertex->Next)
    return PolylineSegmentTangentSPoint(&vertex->Point, &vertex->Next->Point, vertex->Bulge, false,
                                        segmentTangentAtAnEndPoint);
  if (vertex->Previous)
    return PolylineSegmentTangentSPoint(&vertex->Previous->Point, &vertex->Point, vertex->Previous->Bulge, false,
                                        segmentTangentAtAnEndPoint);
  sPointZero(segmentTangentAtAnEndPoint);
  return false;
}

bool PolylineSegmentPointTangentSPoint(const sPoint* segmentStart, const sPoint* segmentEnd, double segmentBulge,
                                       const sPoint* pointOnSegment, sPoint* segmentTangentAtPoint) {
  sPointZero(segmentTangentAtPoint);
  // The result is not brought to unit length, and a straight segment ignores pointOnSegment.
  // Callers that need a unit vector normalise it themselves or use PolylineSegmentPointTangentN.
  if (!BulgeIsStraight(segmentBulge))
    return PointOnBulgeArcTangentVector(segmentStart, segmentEnd, segmentBulge, pointOnSegment, segmentTangentAtPoint);
  *segmentTangentAtPoint = sPoint{segmentEnd->x - segmentStart->x, segmentEnd->y - segmentStart->y, 0.0};
  return true;
}

bool PolylineSegmentPointTangent(const sPLineVertex* vertex, const sPLineVertex* nextVertex, const sPoint* point,
                                 sPoint* tangentAtPoint) {
  if (!vertex || !nextVertex) return false;
  return PolylineSegmentPointTangentSPoint(&vertex->Point, &nextVertex->Point, vertex->Bulge, point, tangentAtPoint);
}

bool PolylineSegmentPointTangentN(const sPLineVertex* vertex, const sPLineVertex* nextVertex, const sPoint* point,
                                  sPoint* tangentAtPoint) {
  if (!PolylineSegmentPointTangent(vertex, nextVertex, point, tangentAtPoint)) return false;
  sPointNormalize(tangentAtPoint);
  return true;
}

bool PolylineSegmentNormal(const sPLineVertex* vertex, const sPLineVertex* endVertex, bool startPoint, bool rhs,
                           sPoint* segmentNormalAtAnEndPoint) {
  // Unlike PolylineSegmentTangent, a missing end vertex is a failure here and does not fall back
  // on the previous segment.
  if (!vertex || !endVertex) return false;
  sPoint t;
  if (!PolylineSegmentTangentSPoint(&vertex->Point, &endVertex->Point, vertex->Bulge, startPoint, &t)) return false;
  VectorNormal2D(&t, rhs, segmentNormalAtAnEndPoint, false);
  return true;
}

bool PolylineSegmentNormal(const sPLineVertex* vertex, bool startPoint, bool rhs, sPoint* segmentNormalAtAnEndPoint) {
  if (!vertex || !vertex->Next) return false;
  const sPLineVertex* end = vertex->Next;
  // Points this close give a chord with no direction, or one made of rounding, so the segment is
  // taken on to the vertex after. The bulge read is still that of the first vertex.
  if (sPointToleranceCheck2D(&end->Point, &vertex->Point, kTolEndPointMatch)) {
    end = end->Next;
    if (!end) return false;
  }
  return PolylineSegmentNormal(vertex, end, startPoint, rhs, segmentNormalAtAnEndPoint);
}

bool PolylineSegmentPointNormal(const sPLineVertex* vertex, const sPLineVertex* endVertex,
                                const sPoint* pointOnSegment, bool rhs, sPoint* segmentNormalAtPoint) {
  sPoint t;
  if (!PolylineSegmentPointTangent(vertex, endVertex, pointOnSegment, &t)) return false;
  // On an arc the tangent is as long as the radius; normalising it first gives the normal unit
  // length.
  sPointNormalize(&t);
  VectorNormal2D(&t, rhs, segmentNormalAtPoint, false);
  return true;
}

bool PolylineVertexTangent(const sPLineVertex* vertex, sPoint* vertexTangent) {
  vertexTangent->z = 0.0;
  if (!vertex) return false;
  // Both tangents have unit length, so neither segment outweighs the other and the sum halves the
  // turn: (1, 0) and (0, 1) add to (1, 1), normalised to about (0.707, 0.707).
  if (vertex->Previous && vertex->Next) {
    const sPoint in = IncomingTangent(vertex);
    const sPoint out = OutgoingTangent(vertex);
    sPointVectorAdd(vertexTangent, &in, &out);
    sPointNormalize(vertexTangent);
  } else if (vertex->Previous) {
    *vertexTangent = IncomingTangent(vertex);
  } else if (vertex->Next) {
    *vertexTangent = OutgoingTangent(vertex);
  } else {
    // A lone vertex has no direction.
    sPointZero(vertexTangent);
    return false;
  }
  return true;
}

bool PolylineVertexTangentAngle(const sPLineVertex* vertex, double* vertexAngle) {
  sPoint t;
  const bool ok = PolylineVertexTangent(vertex, &t);
  *vertexAngle = ok ? VectorAngle(&t) : 0.0;
  return ok;
}

bool PolylineVertexNormalAngle(const sPLineVertex* vertex, bool leftSideOfCurve, double* vertexAngle) {
  sPoint t;
  if (!PolylineVertexTangent(vertex, &t)) {
    *vertexAngle = 0.0;
    return false;
  }
  // The tangent turned by a quarter: travelling along (1, 0), the left normal is (0, 1) and the
  // right one (0, -1).
  const sPoint normal = leftSideOfCurve ? sPoint{-t.y, t.x, 0.0} : sPoint{t.y, -t.x, 0.0};
  *vertexAngle = VectorAngle(&normal);
  return true;
}

bool PolylineVertexJoinAngle(const sPoint* previousVertexPoint, double previousVertexBulge, const sPoint* vertexPoint,
                             double vertexBulge, const sPoint* nextVertexPoint, double* angle) {
  // Preset to zero because the results of the two calls below are not read. Both tangents point in
  // the direction of travel, so straight on gives angle 0 and a square corner pi/2.
  sPoint in{0.0, 0.0, 0.0}, out{0.0, 0.0, 0.0};
  PolylineSegmentTangentSPoint(previousVertexPoint, vertexPoint, previousVertexBulge, false, &in);
  PolylineSegmentTangentSPoint(vertexPoint, nextVertexPoint, vertexBulge, true, &out);
  sPointNormalize2D(&in);
  sPointNormalize2D(&out);
  // Two unit vectors of a straight run can have a dot product a rounding
  // error above 1, whose arc cosine is NaN.
  *angle = std::acos(std::clamp(sPointDotProduct2D(&in, &out), -1.0, 1.0));
  return true;
}

bool PolylineVertexJoinTangentialSPoint(const sPoint* previousVertexPoint, const sPoint* vertexPoint,
                                        const sPoint* nextVertexPoint, double previousVertexBulge,
                                        double vertexBulge) {
  sPoint in{0.0, 0.0, 0.0}, out{0.0, 0.0, 0.0};
  PolylineSegmentTangentSPoint(previousVertexPoint, vertexPoint, previousVertexBulge, false, &in);
  PolylineSegmentTangentSPoint(vertexPoint, nextVertexPoint, vertexBulge, true, &out);
  // Parallel alone would also accept a segment that doubles back on the one before; the last
  // argument asks for the same sense as well.
  return SPointParallelVectors2D(&in, &out, true);
}

bool PolylineVertexJoinTangential(const sPLineVertex* joinVertex) {
  // The first and last vertex of the list have a segment on one side only, so they never count as
  // a tangential join.
  if (!joinVertex || !joinVertex->Previous || !joinVertex->Next) return false;
  return PolylineVertexJoinTangentialSPoint(&joinVertex->Previous->Point, &joinVertex->Point,
                                            &joinVertex->Next->Point, joinVertex->Previous->Bulge, joinVertex->Bulge);
}

double PolylineVertexSegmentsDotProduct(const sPLineVertex* vertex) {
  if (!vertex) return 0.0;
  if (!vertex->Previous || !vertex->Next) return 1.0;
  const sPoint in = IncomingTangent(vertex);
  const sPoint out = OutgoingTangent(vertex);
  // This is the cosine of the turn: 1 straight on, 0 at a right angle, -1 when the line turns
  // back.
  return sPointDotProduct2D(&in, &out);
}

bool JoinedVerticesContinuous(const sPLineVertex* vertexA, const sPLineVertex* vertexB) {
  if (!vertexA || !vertexB || !vertexA->Previous || !vertexB->Next) return false;
  const sPoint tA = IncomingTangent(vertexA);
  const sPoint tB = OutgoingTangent(vertexB);
  // A negative product means a turn of more than a right angle between the two directions; exactly
  // a right angle still passes.
  if (sPointDotProduct2D(&tA, &tB) < 0.0) return false;
  const sPoint gap{vertexB->x - vertexA->x, vertexB->y - vertexA->y, 0.0};
  // The gap is projected on A's direction. With A at (0, 0) heading along (1, 0), B at (2, 5) is
  // accepted and B at (-1, 0) is not. Coinciding vertices give 0 and pass, and sideways offset is
  // not limited.
  return sPointDotProduct2D(&gap, &tA) >= 0.0;
}

double GradientChangeAtPolylineVertex(const sPLineVertex* vertex) {
  if (!vertex || !vertex->Previous || !vertex->Next) return 0.0;
  const sPLineVertex* previous = vertex->Previous;
  const sPLineVertex* next = vertex->Next;
  // Positive at a crest, negative in a dip. Heights 0, 1, 1 with both segments 10 long give 0.1 -
  // 0 = 0.1.
  return (vertex->z - previous->z) / SegmentLength(previous) - (next->z - vertex->z) / SegmentLength(vertex);
}

bool SetVertexZAverage2Adjacent(sPLine* polyline, sPLineVertex* vertex) {
  (void)polyline;  // the vertex's own links name its neighbours
  if (!vertex || !vertex->Previous || !vertex->Next) return false;
  // A plain mean, not weighted by the segment lengths: neighbours at 10 and 14 give 12 even when
  // one is much nearer.
  vertex->z = (vertex->Previous->z + vertex->Next->z) / 2.0;
  return true;
}

double SegmentBulgeAngle(const sPLineVertex* vertex) {
  // An end vertex reports the same 0 as one that runs straight on, so the value alone does not
  // tell them apart.
  if (!vertex || !vertex->Previous || !vertex->Next) return 0.0;
  double inX, inY, outX, outY;
  UnitChordOf(vertex->Previous, vertex, &inX, &inY);
  UnitChordOf(vertex, vertex->Next, &outX, &outY);
  // Rounding can take the product of two unit chords a hair past 1.
  return std::acos(std::clamp(inX * outX + inY * outY, -1.0, 1.0));
}
