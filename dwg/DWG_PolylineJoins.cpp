// Line fillets and polyline joins: the fillet between two segments, end
// extensions and the join of two polylines where they meet.
#include "dwg/DWG_PolylineJoins.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "dwg/DWG_BulgeArcs.h"
#include "dwg/DWG_PolylineOffsets.h"
#include "dwg/DWG_PolylineParts.h"
#include "dwg/DWG_Projections.h"
#include "dwg/DWG_Segments.h"
#include "dwg/DWG_Vectors.h"
#include "dwg/DWG_pline.h"
#include "lib_geom.h"

using polyline_parts::Mutable;
using polyline_parts::Append;

// ------------------------------------------------------------ line fillets

double cross2(sPoint u, sPoint w) { return u.x * w.y - u.y * w.x; }

// The cosine alone gives an unsigned angle, so a caller that needs a direction of turn must take
// the sign from cross2, as LineFillet does.
double dot2(sPoint u, sPoint w) {
  const double lengths = std::sqrt(u.x * u.x + u.y * u.y) * std::sqrt(w.x * w.x + w.y * w.y);
  // Without this exit a zero vector would divide 0 by 0 and pass a NaN on to acos.
  if (lengths == 0.0) return 0.0;
  // Rounding can take the cosine of parallel vectors a hair past 1.
  return std::acos(std::clamp((u.x * w.x + u.y * w.y) / lengths, -1.0, 1.0));
}

// The coefficients are not normalised: (a, b) is as long as the segment. (0,0) -> (10,0) gives a =
// 0, b = -10, c = 0. Coincident points give all zeros, the case linetopoint and pointperp test
// for.
void linecoef(double* a, double* b, double* c, sPoint p1, sPoint p2) {
  *a = p2.y - p1.y;
  *b = p1.x - p2.x;
  *c = p1.y * p2.x - p2.y * p1.x;
}

double linetopoint(double a, double b, double c, sPoint p) {
  // Dividing by the length of (a, b) turns the line equation into a true distance. For (0,0) ->
  // (10,0) the point (5,-2) gives 20 / 10 = 2, positive because it lies on the right.
  const double length = std::sqrt(a * a + b * b);
  if (length == 0.0) return 0.0;
  return (a * p.x + b * p.y + c) / length;
}

void pointperp(double* x, double* y, double a, double b, double c, sPoint p) {
  const double d = a * a + b * b;
  if (d == 0.0) {
    *x = *y = 0.0;
    return;
  }
  // The perpendicular through p is a y - b x = l. The foot solves that together with a x + b y =
  // -c, and d is the determinant of the pair.
  const double l = a * p.y - b * p.x;
  *x = (-a * c - l * b) / d;
  *y = (l * a - b * c) / d;
}

// Worked case: (0,0) -> (10,0) and (10,0) -> (10,10) with r = 2 give det = 100 and d1 = d2 = -5.
// The shifted constants are 20 and -80, the centre is (8,2) and the tangent points are (8,0) and
// (10,2). The start angle is -pi/2 and the sweep +pi/2.
int32_t LineFillet(const sPoint* p1, sPoint* p2, sPoint* p3, const sPoint* p4, double r, sPoint* Center, double* pa,
                   double* aa) {
  if (!p1 || !p2 || !p3 || !p4 || !Center || !pa || !aa) return 0;
  // The slack grows with the radius and serves the parallel, side and segment length tests below.
  const double e = r / 100000.0;
  double a1, b1, c1, a2, b2, c2;
  linecoef(&a1, &b1, &c1, *p1, *p2);
  linecoef(&a2, &b2, &c2, *p3, *p4);
  // This is the product of both segment lengths and the sine of the angle between them, so it
  // nears 0 for parallel lines and for very short segments. It also divides the centre formula, so
  // it must be tested first.
  const double det = b2 * a1 - a2 * b1;
  if (std::fabs(det) <= e) return 0;
  // Each segment's midpoint stands for the side of the other line on which that segment lies. A
  // midpoint on the other line gives no side to move towards, hence the exit on d1 and d2.
  const sPoint mid2{(p3->x + p4->x) / 2.0, (p3->y + p4->y) / 2.0, 0.0};
  const sPoint mid1{(p1->x + p2->x) / 2.0, (p1->y + p2->y) / 2.0, 0.0};
  const double d1 = linetopoint(a1, b1, c1, mid2);
  const double d2 = linetopoint(a2, b2, c2, mid1);
  if (std::fabs(d1) <= e || std::fabs(d2) <= e) return 0;
  // Each line moved by r towards the other segment: their crossing is the
  // centre of the one circle on the side of each line where the other lies.
  const double c1r = c1 - std::sqrt(a1 * a1 + b1 * b1) * (d1 > 0.0 ? r : -r);
  const double c2r = c2 - std::sqrt(a2 * a2 + b2 * b2) * (d2 > 0.0 ? r : -r);
  const sPoint centre{(c2r * b1 - c1r * b2) / det, (c1r * a2 - c2r * a1) / det, 0.0};
  sPoint t1{0.0, 0.0, 0.0}, t2{0.0, 0.0, 0.0};
  pointperp(&t1.x, &t1.y, a1, b1, c1, centre);
  pointperp(&t2.x, &t2.y, a2, b2, c2, centre);
  const sPoint u{t1.x - centre.x, t1.y - centre.y, 0.0};
  const sPoint w{t2.x - centre.x, t2.y - centre.y, 0.0};
  const double start = std::atan2(u.y, u.x);
  // dot2 yields at most pi, so the arc is the shorter way round from t1 to t2; the cross product
  // then gives its direction.
  double sweep = dot2(u, w);
  if (cross2(u, w) < 0.0) sweep = -sweep;
  if (sweep == 0.0) return 0;
  const double length1 = Distance2DSQRD(p1, p2) + e;
  const double length2 = Distance2DSQRD(p3, p4) + e;
  // t1 and t2 lie on the segments' lines, so a point nearer to both ends than the segment is long
  // must be between them. The outputs are written only after this and the finite test, which keeps
  // a failed call free of changes.
  if (!(Distance2DSQRD(p1, &t1) < length1 && Distance2DSQRD(p2, &t1) < length1 && Distance2DSQRD(p3, &t2) < length2 &&
        Distance2DSQRD(p4, &t2) < length2))
    return 0;
  // An arc that cannot be measured leaves the segments as they were.
  if (!std::isfinite(start) || !std::isfinite(sweep)) return 0;
  *p2 = t1;
  *p3 = t2;
  *Center = centre;
  *pa = start;
  *aa = sweep;
  return 1;
}

// ------------------------------------------------------------ polyline joins

namespace {

constexpr double kJoinTrimTolerance = 1e-6;  // trimming where the meeting point lies on one polyline only

bool WithinTolerance(const sPoint* a, const sPoint* b, double tolerance) {
  return sPointToleranceCheck2D(a, b, tolerance);
}

// The point of the polyline nearest the point, when it lies within the
// tolerance (or 1e-8 more).
bool NearPointWithin(const sPLine* polyline, const sPoint* point, double tolerance, sPoint* near,
                     const sPLineVertex** segment) {
  double distance = DBL_MAX;
  sPoint found{0.0, 0.0, 0.0};
  const sPLineVertex* s = NearestPointOnsPLineWithEnds(polyline, point, tolerance, &found, &distance);
  // The extra 1e-8 matters for near misses: a crossing with a curve offset by the tolerance lies
  // right at that distance, where rounding could otherwise reject it. DBL_MAX means that no point
  // was found at all.
  if (distance == DBL_MAX || !LessThanOrEqualTolCheck(distance, tolerance)) return false;
  if (near) *near = found;
  if (segment) *segment = s;
  return true;
}

// The crossings of two polylines; the first or the last in the list.
bool CrossingOf(const sPLine* a, const sPLine* b, bool last, sPoint* point) {
  sPLine crossings;
  const int32_t count = Intersect2sPLines(&crossings, a, b, nullptr, nullptr, false, nullptr, nullptr, false, 0);
  const bool found = count > 0 && crossings.FirstVertex;
  // The point is copied out before Drop gives up the list that holds it.
  if (found) *point = last ? crossings.LastVertex->Point : crossings.FirstVertex->Point;
  crossings.Drop();
  return found;
}

// A near miss: the first crossing of a with b offset by +tolerance, else by
// -tolerance.
bool NearMissOf(const sPLine* a, const sPLine* b, double tolerance, sPoint* point) {
  // The +tolerance side wins whenever it has a crossing; the two sides are not compared. The point
  // found lies on a and on the offset, so it is off b itself.
  for (const double side : {tolerance, -tolerance}) {
    sPLine offset;
    const bool made = CreateOffsetsPline(&offset, b, side, false, false, false);
    const bool found = made && CrossingOf(a, &offset, false, point);
    offset.Drop();
    if (found) return true;
  }
  return false;
}

// The bulge is passed apart from the vertex so that a trimmed arc can be given its new value.
bool CopyVertex(sPLine* result, const sPLineVertex* vertex, double bulge) {
  return NewsPLineVertexIfApart(result, &vertex->Point, bulge, 0.0) != nullptr;
}

}  // namespace

sPLineVertex* NearestPointOnsPLineWithEnds(const sPLine* polyline, const sPoint* point, double tolerance,
                                           sPoint* nearest, double* distance) {
  if (distance) *distance = DBL_MAX;
  if (!polyline || !point || !polyline->FirstVertex) return nullptr;
  const sPLineVertex* first = polyline->FirstVertex;
  const sPLineVertex* last = polyline->LastVertex;
  // An end within tolerance beats a closer foot. With tolerance 0.1 on (0,0) -> (10,0), the point
  // (0.05,0.02) snaps to (0,0), although its foot (0.05,0) is nearer. The last vertex starts no
  // segment, so its predecessor is returned.
  for (const sPLineVertex* end : {first, last}) {
    if (!WithinTolerance(&end->Point, point, tolerance)) continue;
    if (nearest) *nearest = end->Point;
    if (distance) *distance = Distance2D(&end->Point, point);
    return Mutable(end == first ? first : last->Previous);
  }
  double best = DBL_MAX;
  sPoint bestPoint{0.0, 0.0, 0.0};
  const sPLineVertex* bestSegment = nullptr;
  for (const sPLineVertex* v = first; v && v->Next; v = v->Next) {
    const sPLineVertex* next = v->Next;
    sPoint foot;
    bool accepted;
    // The projection can land beyond the segment's ends, so each foot must also pass the test that
    // it lies on the segment or arc.
    if (BulgeIsStraight(v->Bulge))
      accepted = ProjectedPointOntoLine(&v->Point, &next->Point, point, &foot) &&
                 sPointIsOnFiniteLine(&v->Point, &next->Point, &foot);
    else
      accepted = ProjectedPointOntoBulgeArc(&v->Point, &next->Point, v->Bulge, point, &foot) &&
                 PointLiesOnBulgeArc(&v->Point, &next->Point, v->Bulge, &foot);
    if (!accepted) continue;
    const double d = Distance2D(&foot, point);
    if (d < best) {
      best = d;
      bestPoint = foot;
      bestSegment = v;
    }
  }
  // With no accepted foot, nearest is left untouched and distance stays at DBL_MAX, which
  // NearPointWithin relies on.
  if (!bestSegment) return nullptr;
  if (nearest) *nearest = bestPoint;
  if (distance) *distance = best;
  return Mutable(bestSegment);
}

bool ExtendsPLineEnd(sPLine* result, const sPLine* polyline, double length, bool atStart) {
  // The result is reset before the polyline is read, so the two must not be the same object.
  if (!result || !polyline || result == polyline) return false;
  ResetPolyline(result);
  const sPLineVertex* first = polyline->FirstVertex;
  if (!first || !first->Next) return false;
  sPoint direction;
  if (!atStart) {
    const sPLineVertex* end = polyline->LastVertex;
    if (!PolylineSegmentTangentSPoint(&end->Previous->Point, &end->Point, end->Previous->Bulge, false, &direction))
      return false;
    // The far tip is the last vertex here and the first vertex for a start extension;
    // FindsPLinesMeetingPoint reads the tips from those places. An end at (4,0) with direction
    // (1,0) and length 3 gives (4,0), (7,0).
    const sPoint ahead{end->x + length * direction.x, end->y + length * direction.y, 0.0};
    return Append(result, end->x, end->y, 0.0, 0.0) && Append(result, ahead.x, ahead.y, 0.0, 0.0);
  }
  if (!PolylineSegmentTangentSPoint(&first->Point, &first->Next->Point, first->Bulge, true, &direction)) return false;
  const sPoint behind{first->x - length * direction.x, first->y - length * direction.y, 0.0};
  return Append(result, behind.x, behind.y, 0.0, 0.0) && Append(result, first->x, first->y, 0.0, 0.0);
}

bool FindsPLinesMeetingPoint(sPoint* point, bool* onFirst, bool* onSecond, const sPLine* first, const sPLine* second,
                             double extensionLength, double tolerance) {
  if (!point || !onFirst || !onSecond || !first || !second) return false;
  const sPLineVertex* firstEnd = first->LastVertex;
  const sPLineVertex* secondStart = second->FirstVertex;
  if (!firstEnd || !secondStart) return false;
  // Both extensions live until the Drop calls at the end, so the search below must not return
  // early.
  sPLine endExtension, startExtension;
  const bool haveEnd = ExtendsPLineEnd(&endExtension, first, extensionLength, false);
  const bool haveStart = ExtendsPLineEnd(&startExtension, second, extensionLength, true);
  bool found = false;
  auto take = [&](const sPoint& at, bool a, bool b) {
    *point = at;
    *onFirst = a;
    *onSecond = b;
    found = true;
  };

  // End on start, directly or across an extension.
  if (firstEnd->Previous && secondStart->Next) {
    // Only the tip of an extension is compared here. If the extension overshoots the start, the
    // later near and crossing tests have to find the meeting point.
    if (WithinTolerance(&firstEnd->Point, &secondStart->Point, tolerance))
      take(firstEnd->Point, true, true);
    else if (haveEnd && WithinTolerance(&endExtension.LastVertex->Point, &secondStart->Point, tolerance))
      take(secondStart->Point, false, true);
    else if (haveStart && WithinTolerance(&startExtension.FirstVertex->Point, &firstEnd->Point, tolerance))
      take(firstEnd->Point, true, false);
  }
  // The end, or its extension, near the second polyline.
  if (!found && firstEnd->Previous) {
    sPoint near;
    // The point taken is the one on the second polyline, so onFirst is false even though the first
    // one's end is within tolerance. The join then puts this point in place of that end.
    if (NearPointWithin(second, &firstEnd->Point, tolerance, &near, nullptr))
      take(near, false, true);
    else if (haveEnd && NearPointWithin(second, &endExtension.LastVertex->Point, tolerance, &near, nullptr))
      take(near, false, true);
  }
  sPoint at;
  // From here on the first success settles the point and its flags, so reordering these tests
  // changes which meeting point is chosen when several exist.
  if (!found && CrossingOf(first, second, true, &at)) take(at, true, true);
  if (!found && haveEnd && CrossingOf(&endExtension, second, true, &at)) take(at, false, true);
  if (!found && haveStart && CrossingOf(first, &startExtension, true, &at)) take(at, true, false);
  if (!found && haveEnd && haveStart && CrossingOf(&endExtension, &startExtension, true, &at)) take(at, false, false);
  if (!found && NearMissOf(first, second, tolerance, &at)) take(at, true, true);
  if (!found && haveStart && NearMissOf(first, &startExtension, tolerance, &at)) take(at, true, false);
  if (!found && haveEnd && NearMissOf(&endExtension, second, tolerance, &at)) take(at, false, true);
  endExtension.Drop();
  startExtension.Drop();
  return found;
}

// Example: (0,0) -> (10,0) and (8,-5) -> (8,5) cross at (8,0), on both. The result is (0,0),
// (8,0), (8,5): the tail of the first and the head of the second are cut off.
bool JoinsPLinesAtMeetingPoint(sPLine* result, const sPLine* first, const sPLine* second, double extensionLength,
                               double tolerance) {
  if (!result || !first || !second || result == first || result == second) return false;
  ResetPolyline(result);
  sPoint meet;
  bool onFirst = false, onSecond = false;
  if (!FindsPLinesMeetingPoint(&meet, &onFirst, &onSecond, first, second, extensionLength, tolerance)) return false;

  const sPLineVertex* segment1 = nullptr;
  const sPLineVertex* segment2 = nullptr;
  // The search returns only a point, so the segment to cut is looked up again here. The copy loop
  // below stops only on reaching segment1, so it must be a vertex of the first polyline.
  if (onFirst && (!NearPointWithin(first, &meet, tolerance, nullptr, &segment1) || !segment1)) return false;
  if (onSecond && (!NearPointWithin(second, &meet, tolerance, nullptr, &segment2) || !segment2)) return false;
  // A point flagged as on both may be off one of them by up to the tolerance, so trimming has to
  // allow for as much.
  const double trimTolerance = onFirst && onSecond ? tolerance : kJoinTrimTolerance;

  // The first polyline up to the meeting point.
  if (onFirst) {
    for (const sPLineVertex* v = first->FirstVertex; v != segment1; v = v->Next)
      if (!CopyVertex(result, v, v->Bulge)) return false;
    double bulge = segment1->Bulge;
    bool keep = true;
    // A bulge is the tangent of a quarter of the arc's angle, so a shortened arc needs a new one:
    // a half circle of bulge 1 cut at its middle becomes about 0.414. A straight segment keeps its
    // value.
    if (!BulgeIsStraight(bulge)) {
      keep = segment1->Next &&
             TrimmedBulgeArcBulge(&segment1->Point, &segment1->Next->Point, segment1->Bulge, &segment1->Point, &meet,
                                  &bulge, trimTolerance);
      // Where the point lies on both, an arc that cannot be trimmed fails the join.
      if (!keep && onSecond) return false;
    }
    if (keep && !CopyVertex(result, segment1, bulge)) return false;
  } else {
    for (const sPLineVertex* v = first->FirstVertex; v; v = v->Next) {
      // An end this close to the meeting point is replaced by it, which avoids a tiny extra
      // segment.
      if (!v->Next && onSecond && WithinTolerance(&v->Point, &meet, tolerance)) break;
      if (!CopyVertex(result, v, v->Bulge)) return false;
    }
  }
  // The joint starts with bulge 0, so what follows runs straight unless a trimmed arc of the
  // second polyline sets it below.
  sPLineVertex* joint = NewsPLineVertexIfApart(result, &meet, 0.0, 0.0);
  if (!joint) return false;

  // The second polyline from the meeting point on.
  if (!onSecond) {
    // The meeting point lies before the second polyline's start, so all its vertices follow and
    // the joint leads straight to the first of them.
    for (const sPLineVertex* v = second->FirstVertex; v; v = v->Next)
      if (!CopyVertex(result, v, v->Bulge)) return false;
    return true;
  }
  // The joint takes the place of segment2's start vertex and so carries the bulge of the remaining
  // arc. If trimming fails while the point is off the first polyline, the joint stays straight.
  if (!BulgeIsStraight(segment2->Bulge) && segment2->Next) {
    double bulge = 0.0;
    if (TrimmedBulgeArcBulge(&segment2->Point, &segment2->Next->Point, segment2->Bulge, &meet,
                             &segment2->Next->Point, &bulge, trimTolerance))
      joint->Bulge = bulge;
    else if (onFirst)
      return false;
  }
  for (const sPLineVertex* v = segment2->Next; v; v = v->Next)
    if (!CopyVertex(result, v, v->Bulge)) return false;
  return true;
}
