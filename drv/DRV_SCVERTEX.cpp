// The track of a section: a picked line (FollowPts nodes) sampled in chords
// of one step, and the searches along such a track for the point at a given
// distance from a centre behind or ahead of it.
#include <math.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

#include "FollowPts.h"
#include "drv/DRV_FOLLOW.h"
#include "drv/DRV_FollowWindow.h"
#include "drv/DRV_GUIDED.h"
#include "lib_geom.h"

namespace {

// Samples closer than this beyond the last one are left out.
constexpr double kSpacingTolerance = 1e-4;
constexpr double kOnArcSlack = 1e-12;

double NormaliseAngle2Pi(double angle) {
  while (angle < 0) angle += kTwoPi;
  while (angle > kTwoPi) angle -= kTwoPi;
  return angle;
}

// 1 when the bearing d lies on the arc from a to c, anticlockwise for s >= 0.
bool IsAngleOnArc(double s, double a, double c, double d) {
  const double start = s >= 0 ? a : c;
  const double end = s >= 0 ? c : a;
  const double span = NormaliseAngle2Pi(end - start);
  const double offset = NormaliseAngle2Pi(d - start);
  return offset <= span + kOnArcSlack || offset >= kTwoPi - kOnArcSlack;
}

}  // namespace

double DistanceToLine(const sPoint* p0, const sPoint* p1, const sPoint* q, int32_t clamp, double* position) {
  const double length = Distance2D(p0, p1);
  double along = 0;
  double distance = 0;
  if (length == 0) {
    distance = Distance2D(p0, q);
  } else {
    const double ux = (p1->x - p0->x) / length;
    const double uy = (p1->y - p0->y) / length;
    along = (q->x - p0->x) * ux + (q->y - p0->y) * uy;
    distance = std::fabs(-(q->x - p0->x) * uy + (q->y - p0->y) * ux);
    if (clamp && along < 0) {
      along = 0;
      distance = Distance2D(p0, q);
    } else if (clamp && along > length) {
      along = length;
      distance = Distance2D(p1, q);
    }
  }
  if (position) *position = along;
  return distance;
}

namespace {

SegmentArc ArcOfSegment(const sPoint* p0, const sPoint* p1, double bulge) {
  SegmentArc arc{};
  const double alpha = std::atan(std::fabs(bulge));
  arc.Radius = (Distance2D(p0, p1) / 2) / std::sin(2 * alpha);
  arc.Sign = bulge < 0 ? -1.0 : 1.0;
  VectorEnd(p0, arc.Radius, BearingOfLine(*p0, *p1) + arc.Sign * (kHalfPi - 2 * alpha), &arc.Centre);
  arc.Start = BearingOfLine(arc.Centre, *p0);
  arc.End = BearingOfLine(arc.Centre, *p1);
  return arc;
}

// The length along the arc from its start to a bearing on it.
double ArcLengthTo(const SegmentArc& arc, double bearing) {
  return NormaliseAngle2Pi((NormaliseAngle2Pi(bearing) - NormaliseAngle2Pi(arc.Start)) * arc.Sign) * arc.Radius;
}

// DistanceToSegment of a bulged segment of some length, with its arc.
double DistanceToArc(const sPoint* p0, const sPoint* p1, const SegmentArc& arc, const sPoint* q, double* position) {
  const double fromCentre = Distance2D(&arc.Centre, q);
  double along = 0;
  double distance = 0;
  const double bearing = BearingOfLine(arc.Centre, *q);
  if (fromCentre > 0 && IsAngleOnArc(arc.Sign, arc.Start, arc.End, NormaliseAngle2Pi(bearing))) {
    distance = std::fabs(arc.Radius - fromCentre);
    along = ArcLengthTo(arc, bearing);
  } else {
    const double toStart = Distance2D(p0, q);
    const double toEnd = Distance2D(p1, q);
    distance = std::min(toStart, toEnd);
    along = toEnd < toStart ? ArcLengthTo(arc, arc.End) : 0;
  }
  if (position) *position = along;
  return distance;
}

}  // namespace

double DistanceToSegment(const sPoint* p0, const sPoint* p1, double bulge, const sPoint* q, double* position) {
  if (bulge == 0 || Distance2D(p0, p1) == 0) return DistanceToLine(p0, p1, q, 1, position);
  return DistanceToArc(p0, p1, ArcOfSegment(p0, p1, bulge), q, position);
}

void ShapeOfSegment(const sPoint* p0, const sPoint* p1, double bulge, SegmentShape* out) {
  out->P0 = *p0;
  out->P1 = *p1;
  out->Bulge = bulge;
  out->Length = Distance2D(p0, p1);
  out->Arc = bulge != 0 && out->Length != 0 ? ArcOfSegment(p0, p1, bulge) : SegmentArc{};
}

int32_t PointsAtDistanceOnSegment(const sPoint* p0, const sPoint* p1, double bulge, const sPoint* q, double r,
                                  sPoint* forward, sPoint* backward, int32_t* forwardFound, int32_t* backwardFound,
                                  double* forwardPosition, double* backwardPosition) {
  SegmentShape shape;
  ShapeOfSegment(p0, p1, bulge, &shape);
  return PointsAtDistanceOnShape(shape, q, r, forward, backward, forwardFound, backwardFound, forwardPosition,
                                 backwardPosition);
}

namespace {

// Where the circle of radius r about q crosses a segment's line or arc,
// before the test that a crossing lies on the segment: along the line at
// Middle -+ Half from P0 (Ux, Uy its direction), or on the arc at the
// bearings Middle -+ Half from its centre. False where the circle does not
// reach the segment, whose distance is DistanceToLine's (clamped) or
// DistanceToArc's, the same bits from the same differences and bearing that
// place the crossings.
struct ShapeCrossing {
  double Middle, Half;
  double Ux, Uy;
};

bool CrossShape(const SegmentShape& shape, const sPoint* q, double r, ShapeCrossing* out) {
  const sPoint* p0 = &shape.P0;
  const sPoint* p1 = &shape.P1;
  const double length = shape.Length;
  if (length == 0 || r < 0) return false;
  if (shape.Bulge == 0) {
    const double ux = (p1->x - p0->x) / length;
    const double uy = (p1->y - p0->y) / length;
    const double v = (q->x - p0->x) * ux + (q->y - p0->y) * uy;
    const double f = std::fabs(-(q->x - p0->x) * uy + (q->y - p0->y) * ux);
    const double reach = v < 0 ? Distance2D(p0, q) : v > length ? Distance2D(p1, q) : f;
    if (r < reach || r < f) return false;
    *out = {v, std::sqrt(r * r - f * f), ux, uy};
    return true;
  }
  const SegmentArc& arc = shape.Arc;
  const double radius = arc.Radius;
  const double f = Distance2D(&arc.Centre, q);
  const double phi = BearingOfLine(arc.Centre, *q);
  const double reach = f > 0 && IsAngleOnArc(arc.Sign, arc.Start, arc.End, NormaliseAngle2Pi(phi))
                           ? std::fabs(radius - f)
                           : std::min(Distance2D(p0, q), Distance2D(p1, q));
  if (r < reach || f == 0) return false;
  const double g = (f + radius + r) / 2;
  if (r > g || radius > g || f > g) return false;
  *out = {phi, 2 * std::asin(std::sqrt(std::max(0.0, (g - f) * (g - radius) / (f * radius)))) * arc.Sign, 0, 0};
  return true;
}

// The crossing `l` along a straight segment, when it lies on it.
bool LineCrossing(const SegmentShape& shape, const ShapeCrossing& c, double l, sPoint* out) {
  if (!(l >= 0 && l <= shape.Length)) return false;
  const sPoint& p0 = shape.P0;
  *out = sPoint{p0.x + l * c.Ux, p0.y + l * c.Uy, p0.z + (shape.P1.z - p0.z) * l / shape.Length};
  return true;
}

// The crossing at a bearing from the arc's centre, when it lies on the arc;
// the bearing brought into a whole turn. VectorEnd's arithmetic (sincos
// gives std::cos's and std::sin's bits).
bool ArcCrossing(const SegmentShape& shape, double bearing, double* b, sPoint* out) {
  const SegmentArc& arc = shape.Arc;
  *b = NormaliseAngle2Pi(bearing);
  if (!IsAngleOnArc(arc.Sign, arc.Start, arc.End, *b)) return false;
  double cosine, sine;
  ::sincos(*b, &sine, &cosine);
  *out = sPoint{arc.Centre.x + arc.Radius * cosine, arc.Centre.y + arc.Radius * sine, shape.P0.z};
  return true;
}

}  // namespace

int32_t PointsAtDistanceOnShape(const SegmentShape& shape, const sPoint* q, double r, sPoint* forward,
                                sPoint* backward, int32_t* forwardFound, int32_t* backwardFound,
                                double* forwardPosition, double* backwardPosition) {
  *forward = *backward = sPoint{};
  *forwardFound = *backwardFound = 0;
  *forwardPosition = *backwardPosition = 0;
  ShapeCrossing c;
  if (!CrossShape(shape, q, r, &c)) return 1;
  struct Side {
    double at;
    sPoint* out;
    int32_t* found;
    double* position;
  };
  for (const Side& side : {Side{c.Middle + c.Half, forward, forwardFound, forwardPosition},
                           Side{c.Middle - c.Half, backward, backwardFound, backwardPosition}}) {
    if (shape.Bulge == 0) {
      if (!LineCrossing(shape, c, side.at, side.out)) continue;
      *side.position = side.at;
    } else {
      double b = 0;
      if (!ArcCrossing(shape, side.at, &b, side.out)) continue;
      *side.position = ArcLengthTo(shape.Arc, b);
    }
    *side.found = 1;
  }
  return 1;
}

int32_t PointAtDistanceOnShape(const SegmentShape& shape, const sPoint* q, double r, bool ahead, sPoint* out) {
  *out = sPoint{};
  ShapeCrossing c;
  if (!CrossShape(shape, q, r, &c)) return 0;
  const double at = ahead ? c.Middle + c.Half : c.Middle - c.Half;
  double b = 0;
  return (shape.Bulge == 0 ? LineCrossing(shape, c, at, out) : ArcCrossing(shape, at, &b, out)) ? 1 : 0;
}

int32_t CreateSectionVertexListUsingFollowPts(PathHeader* path, int32_t direction, int32_t reversed,
                                              FollowPts* first, FollowPts* last, double lengthBound) {
  if (!path || !first || !last) return 1;
  PathSection* section = LastSection(path);
  const PathPoint* lastPoint = LastPoint(path);
  if (!section || !lastPoint) return 1;
  const PathModel* model = lastPoint->Model ? lastPoint->Model : LastModel(path);
  const double step = model ? model->StorageIntervalInDU : 0;
  const double spacing = step / 50;
  sPLine* track = &section->ControllingPLine;
  sPLine::Drop(track);
  if (reversed)
    section->RequestedDriveFlags |= kDriveTrackReversed;
  else
    section->RequestedDriveFlags &= ~kDriveTrackReversed;
  (void)direction;

  const FollowPts* start = reversed ? last : first;
  const FollowPts* end = reversed ? first : last;
  sPoint c = start->Point;
  sPoint previous = c;
  sPLine::Add(track, &c);

  // The number of segment tests the length bound allows; none when it does
  // not fit a 32-bit count.
  const double bound = lengthBound > 0 ? lengthBound : 1.0;
  const double n = spacing > 0 ? std::trunc(bound * 1e9 / PathScale(path) / spacing) : 0;
  const bool limited = n <= static_cast<double>(std::numeric_limits<int32_t>::max());
  int64_t tests = 0;

  if (step > 0) {
    // The segment from p to its next node (forwards), or from p's
    // predecessor to p (reversed).
    const FollowPts* p = start;
    while (p != end && (!limited || tests < static_cast<int64_t>(n))) {
      const FollowPts* a = reversed ? PreviousFollowPts(p) : p;
      const FollowPts* b = reversed ? p : NextFollowPts(p);
      if (!a || !b) break;
      ++tests;
      sPoint fwd, bwd;
      int32_t fwdFound, bwdFound;
      double fwdAt, bwdAt;
      PointsAtDistanceOnSegment(&a->Point, &b->Point, a->Bulge, &c, step, &fwd, &bwd, &fwdFound, &bwdFound, &fwdAt,
                                &bwdAt);
      const bool found = reversed ? bwdFound : fwdFound;
      if (!found) {
        p = reversed ? a : b;
        // A node list that closes on itself without reaching the other end
        // node is walked once.
        if (p == start) break;
        continue;
      }
      c = reversed ? bwd : fwd;
      if (Distance2D(&c, &previous) + kSpacingTolerance >= spacing) {
        sPLine::Add(track, &c);
        previous = c;
      }
    }
  }
  if (start != end && Distance2D(&end->Point, &previous) + kSpacingTolerance >= spacing)
    sPLine::Add(track, &end->Point);
  return 1;
}

int32_t FindTrackPointBehind(sPLineVertex* from, const sPoint* centre, double distance, sPLineVertex** outVertex,
                             sPoint* outPoint, double* outBearing) {
  *outVertex = nullptr;
  if (!from || !centre) return 1;
  sPLineVertex* x = from->Next ? from->Next : from;
  while (x && Distance2D(&x->Point, centre) < distance) x = x->Previous;
  for (; x; x = x->Previous) {
    sPLineVertex* y = x->Next;
    if (!y) continue;
    if (Distance2D(&y->Point, centre) > Distance2D(&x->Point, centre)) continue;
    sPoint fwd, bwd;
    int32_t fwdFound, bwdFound;
    double fwdAt, bwdAt;
    PointsAtDistanceOnSegment(&y->Point, &x->Point, 0, centre, distance, &fwd, &bwd, &fwdFound, &bwdFound, &fwdAt,
                              &bwdAt);
    if (!fwdFound) continue;
    *outVertex = y;
    *outPoint = fwd;
    if (outBearing) *outBearing = CalcAngle(&x->Point, &y->Point);
    return 1;
  }
  return 1;
}

int32_t FindTrackPointAhead(sPLineVertex* from, const sPoint* centre, double distance, sPLineVertex** outVertex,
                            sPoint* outPoint) {
  *outVertex = nullptr;
  if (!from || !centre) return 1;
  // The search starts with the segment that ends at the vertex: the centre
  // lies on it, so a point found there and on every later segment lies
  // ahead of the centre, never behind it.
  for (sPLineVertex* x = from; x && x->Previous; x = x->Next) {
    sPLineVertex* p = x->Previous;
    sPoint fwd, bwd;
    int32_t fwdFound, bwdFound;
    double fwdAt, bwdAt;
    PointsAtDistanceOnSegment(&p->Point, &x->Point, 0, centre, distance, &fwd, &bwd, &fwdFound, &bwdFound, &fwdAt,
                              &bwdAt);
    if (!fwdFound) continue;
    *outVertex = p;
    *outPoint = fwd;
    return 1;
  }
  return 1;
}
