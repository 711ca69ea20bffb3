// The lines of a roundabout's road surface that are built only to be handed
// to the host: the roundel arcs between two arms and the cut-back ends of a
// line.
#include <algorithm>
#include <cmath>

#include "JunctionAccessors.h"
#include "Slots.h"
#include "dwg/DWG_BulgeArcs.h"
#include "jtn/JTN_RoadSurfaceElevations.h"
#include "jtn/JTN_Utility.h"
#include "lib_geom.h"

namespace {

// Arm ends closer than this on the arc's circle make the arc a full circle.
constexpr double kFullCircleMillimetres = 10.0;

sPoint AtBearing(const sPoint& centre, double radius, double bearing) {
  return sPoint{centre.x + radius * std::cos(bearing), centre.y + radius * std::sin(bearing), centre.z};
}

}  // namespace

int32_t BuildInterArmBulgeArc(Junction* junction, JunctionArm* E, double radius, sPLine* output) {
  if (!junction || !E || !output) return -1;
  const JunctionArm* X = JunctionArm::GetNextExitArm(E, junction);
  if (!X) X = E;
  const sPoint& C = junction->Location;
  const double a = std::atan2(E->IntersectPoint.y - C.y, E->IntersectPoint.x - C.x);
  const double b = std::atan2(X->IntersectPoint.y - C.y, X->IntersectPoint.x - C.x);
  const sPoint S = AtBearing(C, radius, a);
  const sPoint T = AtBearing(C, radius, b);
  const bool mirrored = junction->HostData.DrivingConvention == 2;
  const double s = mirrored ? -1.0 : 1.0;
  if (Distance2D(&S, &T) < kFullCircleMillimetres * CorvaldCadEntity::_1mm(junction)) {
    // Two half circles, the second from the point opposite the first.
    sPLine::Add(output, S.x, S.y, S.z, s);
    const sPoint half = AtBearing(C, radius, a + kPi);
    sPLine::Add(output, half.x, half.y, half.z, s);
    sPLine::Add(output, T.x, T.y, T.z, 0.0);
    return 1;
  }
  const double mid = mirrored ? ClockWiseMidAngle(b, a) : ClockWiseMidAngle(a, b);
  const sPoint M = AtBearing(C, radius, mid);
  double bulge = 0.0;
  Calc3PointBulge(&S, &M, &T, true, &bulge);
  sPLine::Add(output, S.x, S.y, S.z, bulge);
  sPLine::Add(output, T.x, T.y, T.z, 0.0);
  return 1;
}

double InterArmChordRadius(const Junction* junction, const JunctionArm* E) {
  if (!junction) return 0.0;
  const double outside = JunctionRoundabout::OutsideETWRadius(junction);
  if (!E || SurfaceConstructionMode(junction) != kSurfaceModeIslandToIsland) return outside;
  const JunctionArm* X = JunctionArm::GetNextExitArm(E, junction);
  if (!X || !InterArmChordClear(junction, E, X)) return outside;
  return DistanceToLine2D(&junction->Location, &E->Entry.IntersectPoints.PointA, &X->Exit.IntersectPoints.PointA);
}

int32_t ShortenPolylineEnds(sPLine* polyline, double x) {
  if (!polyline || !polyline->FirstVertex || !polyline->FirstVertex->Next) return -1;
  x = std::min(x, sPLineLength(polyline, nullptr) / 3.0);
  const sPoint first = polyline->FirstVertex->Point;
  const sPoint last = polyline->LastVertex->Point;
  const double d = Distance2D(&first, &last);
  if (!(d > 0.0) || !(x > 0.0)) return 1;
  const sPoint u{(last.x - first.x) / d, (last.y - first.y) / d, 0.0};
  const sPoint start{first.x + x * u.x, first.y + x * u.y, first.z};
  const sPoint end{last.x - x * u.x, last.y - x * u.y, last.z};
  TrimPolylineAtPoint(polyline, &start, false, true);
  TrimPolylineAtPoint(polyline, &end, true, true);
  return 1;
}

int32_t SnapLevelPointToVertexArc(const sPoint* P, const sPLineVertex* V, sPoint* output) {
  if (!P || !V || !output || !V->Previous || !V->Next) return -1;
  const sPLineVertex* A = V->Previous;
  const sPLineVertex* N = V->Next;
  sPoint centre{};
  double radius = 0.0, startAngle = 0.0, endAngle = 0.0;
  sPoint at{};
  if (ThreePointArcCentreRadiusAngles(&A->Point, &V->Point, &N->Point, &centre, &radius, &startAngle, &endAngle,
                                      nullptr) &&
      radius > 0.0 && Distance2D(P, &centre) > 0.0) {
    const double bearing = std::atan2(P->y - centre.y, P->x - centre.x);
    at = sPoint{centre.x + radius * std::cos(bearing), centre.y + radius * std::sin(bearing), 0.0};
  } else {
    // Collinear neighbours: the nearest point of the segment between them,
    // in plan.
    const sPoint a{A->x, A->y, 0.0}, n{N->x, N->y, 0.0}, p{P->x, P->y, 0.0};
    NearestPointOnLine(&a, &n, 1, &p, &at, nullptr);
  }
  at.z = A->z;
  const double span = Distance2D(&A->Point, &N->Point);
  if (span > 0.0 && N->z != A->z) at.z = A->z + Distance2D(&A->Point, &at) * (N->z - A->z) / span;
  *output = at;
  return 1;
}

namespace {

// The vertex of the line nearest the point, from `from` up to and with
// `to` (null: the end); the first found on a tie.
const sPLineVertex* NearestVertexBetween(const sPLineVertex* from, const sPLineVertex* to, const sPoint& point) {
  const sPLineVertex* best = nullptr;
  double bestD = 0.0;
  for (const sPLineVertex* v = from; v; v = v->Next) {
    const double d = Distance2DSQRD(&v->Point, &point);
    if (!best || d < bestD) {
      best = v;
      bestD = d;
    }
    if (v == to) break;
  }
  return best;
}

void CopyVertex(sPLine* output, const sPLineVertex* v) {
  sPLineVertex* copy = sPLine::Add(output, v->x, v->y, v->z, v->Bulge);
  if (copy) {
    copy->UserPtr = v->UserPtr;
    copy->UserData1 = v->UserData1;
    copy->UserData2 = v->UserData2;
  }
}

void CopyPoint(sPLine* output, const sPoint& p, const sPLineVertex* like) {
  sPLineVertex* copy = sPLine::Add(output, p.x, p.y, p.z, like->Bulge);
  if (copy) {
    copy->UserPtr = like->UserPtr;
    copy->UserData1 = like->UserData1;
    copy->UserData2 = like->UserData2;
  }
}

}  // namespace

int32_t SplitLineAtArmPoints(Junction* junction, JunctionArm* E, bool snap, const sPoint* start, const sPoint* end,
                             const sPLine* source, sPLine* before, sPLine* between, sPLine* after, sPoint* startOut,
                             sPoint* endOut) {
  if (!junction || !E || !source || !source->FirstVertex || !source->FirstVertex->Next) return 1;
  const JunctionArm* X = JunctionArm::GetNextExitArm(E, junction);
  if (!X) X = E;
  const sPoint B = start ? *start : E->IntersectPoint;
  const sPoint C = end ? *end : X->IntersectPoint;
  const sPLineVertex* VB = nullptr;
  const sPLineVertex* VC = nullptr;
  if (E != X) {
    VB = NearestVertexBetween(source->FirstVertex, nullptr, B);
    VC = NearestVertexBetween(VB, nullptr, C);
  } else {
    // One arm: the line runs out and back past the same point, so the two
    // split vertices are searched either side of the point opposite it.
    const JunctionRoundabout* r = AsRoundabout(junction);
    const double reach = (r ? r->InsideLaneOffset : 0.0) + RoundaboutApronRadius(junction);
    const sPoint& O = junction->Location;
    const double opposite = std::atan2(B.y - O.y, B.x - O.x) + kPi;
    const sPoint far{O.x + reach * std::cos(opposite), O.y + reach * std::sin(opposite), 0.0};
    const sPLineVertex* M = NearestVertexBetween(source->FirstVertex, nullptr, far);
    VB = NearestVertexBetween(source->FirstVertex, M, B);
    VC = NearestVertexBetween(M, nullptr, C);
  }
  sPoint b = VB->Point, c = VC->Point;
  if (snap) {
    sPoint snapped{};
    if (SnapLevelPointToVertexArc(&B, VB, &snapped) == 1) b = snapped;
    if (SnapLevelPointToVertexArc(&C, VC, &snapped) == 1) c = snapped;
  }
  if (startOut) *startOut = b;
  if (endOut) *endOut = c;
  if (before && VB != source->FirstVertex) {
    for (const sPLineVertex* v = source->FirstVertex; v != VB; v = v->Next) CopyVertex(before, v);
    CopyPoint(before, b, VB);
  }
  if (between && VB != VC) {
    CopyPoint(between, b, VB);
    for (const sPLineVertex* v = VB->Next; v && v != VC; v = v->Next) CopyVertex(between, v);
    CopyPoint(between, c, VC);
  }
  if (after) {
    CopyPoint(after, c, VC);
    for (const sPLineVertex* v = VC->Next; v; v = v->Next) CopyVertex(after, v);
  }
  return 1;
}
