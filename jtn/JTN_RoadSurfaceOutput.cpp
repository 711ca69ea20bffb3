// The lines of a roundabout's road surface that are built only to be handed
// to the host: the roundel arcs between two arms and the cut-back ends of a
// line, and their hand-over to the host.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

#include "JunctionAccessors.h"
#include "CADAlignmentControl.h"
#include "Slots.h"
#include "dwg/DWG_BulgeArcs.h"
#include "dwg/DWG_PolyLinePointFunctions.h"
#include "dwg/DWG_PolylineEditing.h"
#include "dwg/DWG_PolylineLevels.h"
#include "dwg/DWG_PolylineOffsets.h"
#include "jtn/JTN_CalcHelpers.h"
#include "jtn/JTN_CallRecord.h"
#include "jtn/JTN_RoadSurfaceElevations.h"
#include "jtn/JTN_SplitterIsland.h"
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

namespace {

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

// ---------------------------------------------------------------------------
// The inter-arm alignment of the Diroraduv crown mode

namespace {

// The unit normal of the alignment's last segment, to the right of its
// direction for right-hand traffic and to the left for left-hand traffic.
bool EndNormal(const sPLine& alignment, bool mirrored, sPoint* normal) {
  const sPLineVertex* last = alignment.LastVertex;
  if (!last || !last->Previous) return false;
  const double dx = last->x - last->Previous->x, dy = last->y - last->Previous->y;
  const double d = std::hypot(dx, dy);
  if (!(d > 0.0)) return false;
  *normal = mirrored ? sPoint{-dy / d, dx / d, 0.0} : sPoint{dy / d, -dx / d, 0.0};
  return true;
}

// The crossing in the list nearest the point.
sPoint NearestCrossing(const sPLine& crossings, const sPoint& point) {
  const sPLineVertex* best = crossings.FirstVertex;
  for (const sPLineVertex* v = crossings.FirstVertex; v; v = v->Next)
    if (Distance2DSQRD(&v->Point, &point) < Distance2DSQRD(&best->Point, &point)) best = v;
  return best->Point;
}

// The tangent of the circle about the centre at the point, turning the
// same way round the centre as the direction does at the reference point.
sPoint TangentTurningLike(const sPoint& centre, const sPoint& at, const sPoint& reference, const sPoint& direction) {
  const double turn = (reference.x - centre.x) * direction.y - (reference.y - centre.y) * direction.x;
  const sPoint radial{at.x - centre.x, at.y - centre.y, 0.0};
  return turn >= 0.0 ? sPoint{-radial.y, radial.x, 0.0} : sPoint{radial.y, -radial.x, 0.0};
}

// Cuts the corner at the vertex: a new vertex `distance` from it along the
// line (backwards or forwards) takes its place, and the vertices passed on
// the way go with it. Null when the line is shorter than that.
sPLineVertex* CutCornerAt(sPLine* line, sPLineVertex* vertex, bool forward, double distance) {
  sPLineVertex* from = vertex;
  double walked = 0.0;
  for (;;) {
    sPLineVertex* to = forward ? from->Next : from->Previous;
    if (!to) return nullptr;
    const double d = Distance2D(&from->Point, &to->Point);
    if (walked + d > distance) {
      const double t = (distance - walked) / d;
      const sPoint at{from->x + (to->x - from->x) * t, from->y + (to->y - from->y) * t, from->z};
      sPLineVertex* made = InsertsPLineVertexAtPoint(line, forward ? from : to, &at, 0.0);
      if (!made) return nullptr;
      // Drop the corner vertex and the ones between it and the new vertex.
      for (sPLineVertex* v = vertex; v && v != made;) {
        sPLineVertex* next = forward ? v->Next : v->Previous;
        DropsPLineVertex(v);
        v = next;
      }
      return made;
    }
    walked += d;
    from = to;
  }
}

}  // namespace

bool BuildDiroraduvInterArmAlignment(Junction* junction, JunctionArm* E, double e, sPLine* output) {
  if (!junction || !E || !output) return false;
  JunctionArm* X = JunctionArm::GetNextExitArm(E, junction);
  if (!X) X = E;
  const sPLine& crownLevels = E->SurfaceConstruction.ConstructionElevatedDiroraduvCrownline;
  const sPLineVertex* eEnd = E->AdjustedAlignment.LastVertex;
  const sPLineVertex* xEnd = X->AdjustedAlignment.LastVertex;
  if (!eEnd || !xEnd || sPLine::IsEmpty(&crownLevels)) return false;
  const sPoint& O = junction->Location;
  const double mm = CorvaldCadEntity::_1mm(junction);
  const double h = 250.0 * mm;
  const bool mirrored = junction->HostData.DrivingConvention == 2;

  sPLine crossings;
  const int32_t count = IntersectsPLineAndCircle(&crossings, &E->SurfaceConstruction.ConstructionDiroraduvCrownLine,
                                                 &O, JunctionRoundabout::OutsideETWRadius(junction), nullptr, nullptr);
  sPoint nE{}, nX{};
  const bool normals = EndNormal(E->AdjustedAlignment, mirrored, &nE) && EndNormal(X->AdjustedAlignment, mirrored, &nX);
  if (count != 2 || CountPolylineVertices(&crossings) != 2 || !normals) {
    crossings.Drop();
    return false;
  }
  const double m4 = 4000.0 * mm;
  const sPoint aheadE{eEnd->x + m4 * nE.x, eEnd->y + m4 * nE.y, 0.0};
  const sPoint behindX{xEnd->x - m4 * nX.x, xEnd->y - m4 * nX.y, 0.0};
  const sPoint D1 = NearestCrossing(crossings, aheadE);
  const sPoint D2 = NearestCrossing(crossings, behindX);
  crossings.Drop();

  // Round from E's end to D1, along the crown line to D2, round to X's end.
  sPLine::Drop(output);
  if (!AddArcPointsTosPLine(&O, &eEnd->Point, &D1, &nE, h, output, mm, false, nullptr) ||
      !DropsPLineLastVertex(output))
    return false;
  sPLineVertex* d1 = nullptr;
  if (!CopysPLineBetweenPoints(&crownLevels, &D1, &D2, h, 0.1 * mm, output, &d1) || !d1) return false;
  const double d1Level = d1->z;
  const double crownEndLevel = output->LastVertex->z;
  if (!DropsPLineLastVertex(output) || !output->LastVertex) return false;
  sPLineVertex* beforeSecondArc = output->LastVertex;
  const sPoint tangentD2 = TangentTurningLike(O, D2, xEnd->Point, nX);
  if (!AddArcPointsTosPLine(&O, &D2, &xEnd->Point, &tangentD2, h, output, mm, true, nullptr)) return false;
  sPLineVertex* d2 = beforeSecondArc->Next;
  if (!d2 || !d2->Next || !d1->Previous) return false;

  // The corners at D1 and D2 are cut 50 mm back. The arc's last step
  // before D1 may be shorter than that: the cut then takes the vertices it
  // passes with it rather than leave a stub.
  const double cut = 50.0 * mm;
  sPLineVertex* join1 = CutCornerAt(output, d1, false, cut);
  if (!join1) return false;
  join1->z = d1Level;
  sPLineVertex* join2 = CutCornerAt(output, d2, true, cut);
  if (!join2) return false;

  // Offset: the part on the circle through the middle vertex moves radially,
  // the pieces that lead to it are offset sideways.
  const double magnitude = std::fabs(e);
  const sPLineVertex* middle = sPLine::GetVertex(output, sPLine::Vertexes(output) / 2);
  if (!middle) return false;
  sPLineVertex* first = join1->Next;
  sPLineVertex* last = join2->Previous;
  if (magnitude > 0.0 &&
      (OffsetsPLineVerticesOnCircle(output, -magnitude, &O, Distance2D(&middle->Point, &O), 20.0 * mm, &first,
                                    &last) != 1 ||
       !first || !last))
    return false;
  double side = mirrored ? magnitude : -magnitude;
  if (e > 0.0) side = -side;
  sPLineVertex* beforeJoin1 = join1->Previous;
  sPLineVertex* afterJoin2 = join2->Next;
  if (magnitude > 0.0) {
    if (first->Previous != join1 && OffsetsPLineSection(output, side, join1, first->Previous, true) != 1)
      return false;
    if (last->Next != join2 && OffsetsPLineSection(output, side, last->Next, join2, true) != 1) return false;
  }
  join1 = beforeJoin1->Next;
  join2 = afterJoin2->Previous;
  sPLineVertex* afterFirstJoin = join1->Next;
  sPLineVertex* beforeSecondJoin = join2->Previous;
  if (!afterFirstJoin || !beforeSecondJoin || afterFirstJoin == join2) return false;
  DropsPLineVertex(join1);
  DropsPLineVertex(join2);

  // Levels: the roundel's at the two ends, the crown's where the crown line
  // is left and joined, by distance between.
  afterFirstJoin->z = d1Level;
  beforeSecondJoin->z = crownEndLevel;
  output->FirstVertex->z = CalcElevationOnRoundelPoint(junction, &output->FirstVertex->Point, 0);
  output->LastVertex->z = CalcElevationOnRoundelPoint(junction, &output->LastVertex->Point, 0);
  InterpolatesPLineZBetweenVertices(output, output->FirstVertex, afterFirstJoin);
  return InterpolatesPLineZBetweenVertices(output, beforeSecondJoin, output->LastVertex);
}

// ---------------------------------------------------------------------------
// The crown lines of a splitter island

namespace {

constexpr int32_t kArmHasSplitterIsland = 0x4;
// Island Flags that leave an island without crown lines: too narrow,
// fallback corners, and the bit the corner check sets with them.
constexpr int32_t kIslandNoCrownLines = 0x1c00;

// The crossing of the line with the other that lies farthest from (or
// nearest to) the point; false when they do not cross.
bool CrossingByDistance(const sPLine* line, const sPLine* other, const sPoint& point, bool farthest, sPoint* out) {
  sPLine found;
  Intersect2sPLines(&found, line, other, nullptr, nullptr, false, nullptr, nullptr, false, 0);
  const sPLineVertex* best = nullptr;
  for (const sPLineVertex* v = found.FirstVertex; v; v = v->Next) {
    if (!best) {
      best = v;
      continue;
    }
    const double d = Distance2DSQRD(&v->Point, &point), b = Distance2DSQRD(&best->Point, &point);
    if (farthest ? d > b : d < b) best = v;
  }
  if (best) *out = best->Point;
  found.Drop();
  return best != nullptr;
}

}  // namespace

int32_t BuildIslandCrownLines(Junction* junction, JunctionArm* arm, sPLine* crown, sPLine* inner, sPLine* outer) {
  if (!junction || !arm || !crown || !inner || !outer) return -1;
  sPLine::Drop(crown);
  sPLine::Drop(inner);
  sPLine::Drop(outer);
  const JunctionArmSplitterIsland& island = arm->SplitterIsland;
  const sPLine& line = island.ConstructionLines[kIslandCrownLine];
  if (!(arm->Flags & kArmHasSplitterIsland) || !(island.Flags2 & kIslandCornersPlaced) ||
      (island.Flags & kIslandNoCrownLines) || CountPolylineVertices(&line) < 2)
    return 1;
  const double foot = JunctionLength1ft(junction);
  if (CountPolylineVertices(&island.KerbLine0) < 2 || CountPolylineVertices(&island.KerbLine1) < 2) {
    AppendPolylineVertices(crown, &line, true);
    ShortenPolylineEnds(crown, foot);
    return 1;
  }
  // A crossing divides the island: each half's crown line ends at the kerb
  // of its own half.
  const sPoint& O = junction->Location;
  AppendPolylineVertices(outer, &line, true);
  sPoint cut{};
  if (CrossingByDistance(&line, &island.KerbLine0, O, true, &cut)) TrimPolylineAtPoint(outer, &cut, false, true);
  AppendPolylineVertices(inner, &line, true);
  if (CrossingByDistance(&line, &island.KerbLine1, O, false, &cut)) TrimPolylineAtPoint(inner, &cut, true, true);
  ShortenPolylineEnds(inner, foot);
  ShortenPolylineEnds(outer, foot);
  return 1;
}

// ---------------------------------------------------------------------------
// Handing the surface lines to the host

namespace {

// What each of an arm's surface lines is called and keyed by on the host
// side. The host keys its objects by the id, so ids and order are fixed;
// %1 stands for the junction's name and %2 for the arm's.
struct SurfaceLineRow {
  int32_t Id;
  int32_t Kind;
  const char16_t* Name;
};
constexpr SurfaceLineRow kSurfaceLineRows[] = {
    {2001, kControlAlignedPolyline, u"%1 %2 Center Alignment"},
    {2002, kControlAlignedPolyline, u"%1 %2 Inter Arm Alignment"},
    {2004, kControlAlignedPolyline, u"%1 %2 Roundel Inter Arm Line"},
    {2005, kControlAlignedPolyline, u"%1 %2 Roundel Inter Arm Crown"},
    {2006, kControlAlignedPolyline, u"%1 %2 Roundel Inter Arm Secondary Crown"},
    {2007, kControlAlignedPolyline, u"%1 %2 Roundel Inter Arm Apron"},
    {2008, kControlAlignedPolyline, u"%1 %2 Roundel Inter Arm Island"},
    {2009, kControlAlignedPolyline, u"%1 %2 Roundel Inter Arm Centre"},
    {2051, kControlAlignedPolyline, u"%1 %2 Diroraduv Crown Entry"},
    {2052, kControlAlignedPolyline, u"%1 %2 Diroraduv Crown Inter Arm"},
    {2053, kControlAlignedPolyline, u"%1 %2 Diroraduv Crown Exit"},
    {2012, kControlAlignedPolyline, u"%1 %2 Outer ETW Entry"},
    {2013, kControlAlignedPolyline, u"%1 %2 Outer ETW Inter Arm"},
    {2014, kControlAlignedPolyline, u"%1 %2 Outer ETW Exit"},
    {2015, kControlAlignedPolyline, u"%1 %2 Outer Curb Entry"},
    {2016, kControlAlignedPolyline, u"%1 %2 Outer Curb Inter Arm"},
    {2017, kControlAlignedPolyline, u"%1 %2 Outer Curb Exit"},
    {2020, kControlAlignedPolyline, u"%1 %2 Slip Lane Outer Curb"},
    {2030, kControlAlignedPolyline, u"%1 %2 Slip Lane Inner ETW"},
    {2040, kControlAlignedPolyline, u"%1 %2 Slip Lane Outer ETW"},
    {2060, kControlPolyline, u"%1 %2 Island Curb"},
    {2061, kControlPolyline, u"%1 %2 Island Curb Inner"},
    {2062, kControlPolyline, u"%1 %2 Island Curb Outer"},
    {2065, kControlPolyline, u"%1 %2 Island Crown"},
    {2066, kControlPolyline, u"%1 %2 Island Crown Inner"},
    {2067, kControlPolyline, u"%1 %2 Island Crown Outer"},
};
static_assert(std::size(kSurfaceLineRows) == kSurfaceLineRowCount);

// Row positions in the table.
enum SurfaceRow : int32_t {
  kRowCentre, kRowInterArm, kRowRoundelLine, kRowRoundelCrown, kRowRoundelSecondary, kRowRoundelApron,
  kRowRoundelIsland, kRowRoundelCentre, kRowCrownEntry, kRowCrownInterArm, kRowCrownExit, kRowEtwEntry,
  kRowEtwInterArm, kRowEtwExit, kRowKerbEntry, kRowKerbInterArm, kRowKerbExit, kRowSlipKerb, kRowSlipInner,
  kRowSlipOuter, kRowIslandKerb, kRowIslandKerbInner, kRowIslandKerbOuter, kRowIslandCrown, kRowIslandCrownInner,
  kRowIslandCrownOuter
};

// The arm flags of an arm that has no lines: being freed, or left out.
constexpr int32_t kArmWithoutLines = kArmBeingFreed | kArmExcluded;

bool AllLevelsZero(const sPLine* line) {
  for (const sPLineVertex* v = line->FirstVertex; v; v = v->Next)
    if (v->z != 0.0) return false;
  return true;
}

const char16_t* TextOf(const sChar* text) {
  const char16_t* p = text ? sCharPtr(text) : nullptr;
  return p ? p : u"";
}

// All items' lines are the items' own; freed when the arm's output is done.
struct ArmSurfaceLines {
  SurfaceLineItem Items[kSurfaceLineRowCount]{};
  ArmSurfaceLines() {
    for (int32_t i = 0; i < kSurfaceLineRowCount; ++i) {
      Items[i].Kind = kSurfaceLineRows[i].Kind;
      Items[i].UniqueID = kSurfaceLineRows[i].Id;
      Items[i].Name = kSurfaceLineRows[i].Name;
      Items[i].SimplifyIfFlat = true;
    }
  }
  ~ArmSurfaceLines() {
    for (SurfaceLineItem& item : Items) item.Line.Drop();
  }
  ArmSurfaceLines(const ArmSurfaceLines&) = delete;
  ArmSurfaceLines& operator=(const ArmSurfaceLines&) = delete;
  sPLine* Line(int32_t row) { return &Items[row].Line; }
  void Activate(int32_t row, bool on) { Items[row].Active = on; }
};

// Builds the arm's rows; `smallestChord` is the least inter-arm chord
// radius of the roundabout.
void BuildArmSurfaceLines(Junction* junction, JunctionArm* E, double smallestChord, ArmSurfaceLines* out) {
  const double mm = CorvaldCadEntity::_1mm(junction);
  const JunctionArmSurfaceConstruction& s = E->SurfaceConstruction;
  const bool diroraduv = DiroraduvCrownMode(junction);
  const bool slip = JunctionArm::HasSlipLanes(E);

  out->Activate(kRowCentre, true);
  SplitLineAtArmPoints(junction, E, false, nullptr, nullptr, &s.ConstructionElevatedAlignment,
                       out->Line(kRowCentre), nullptr, nullptr, nullptr, nullptr);

  out->Activate(kRowInterArm, true);
  sPLine* interArm = out->Line(kRowInterArm);
  const double step = 300.0 * mm, radialOffset = -25.0 * mm;
  switch (SurfaceConstructionMode(junction)) {
    case kSurfaceModeIslandToIsland:
      if (AppendIslandToIslandLineWithLevels(junction, E, step, radialOffset, interArm, false))
        SetRoundelLevelsFrom(junction, interArm, nullptr);
      break;
    case kSurfaceModeDiroraduv:
      BuildDiroraduvInterArmAlignment(junction, E, radialOffset, interArm);
      break;
    default:
      if (AppendInterArmArcWithLevels(junction, E, step, radialOffset, interArm, false))
        SetRoundelLevelsFrom(junction, interArm, nullptr);
      break;
  }

  // The edge is cut where the crown line is, so that their pieces meet.
  sPoint start{}, end{};
  const sPoint* edgeStart = nullptr;
  const sPoint* edgeEnd = nullptr;
  if (diroraduv) {
    out->Activate(kRowCrownEntry, true);
    out->Activate(kRowCrownInterArm, true);
    out->Activate(kRowCrownExit, true);
    sPoint a{}, b{};
    SplitLineAtArmPoints(junction, E, true, nullptr, nullptr, &s.ConstructionElevatedDiroraduvCrownline,
                         out->Line(kRowCrownEntry), out->Line(kRowCrownInterArm), nullptr, &a, &b);
    if (sPLine::IsALine(&s.ConstructionElevatedDiroraduvCrownline)) {
      start = a;
      end = b;
      edgeStart = &start;
      edgeEnd = &end;
    }
  }
  const sPLine* edge = slip ? &s.ConstructionElevatedOuterETW : &s.ConstructionElevatedOuterKerb;
  out->Activate(slip ? kRowEtwEntry : kRowKerbEntry, true);
  out->Activate(slip ? kRowEtwInterArm : kRowKerbInterArm, true);
  SplitLineAtArmPoints(junction, E, true, edgeStart, edgeEnd, edge, out->Line(slip ? kRowEtwEntry : kRowKerbEntry),
                       out->Line(slip ? kRowEtwInterArm : kRowKerbInterArm), nullptr, nullptr, nullptr);

  // The roundel arcs.
  const double W0 = RoundaboutApronRadius(junction);
  const double W1 = JunctionRoundabout::OutsideETWRadius(junction);
  const JunctionRoundabout* r = AsRoundabout(junction);
  if (!CrownLinesEnabled(junction)) {
    out->Activate(kRowRoundelLine, true);
    BuildInterArmBulgeArc(junction, E, W0 + (W1 - W0) / 2.0, out->Line(kRowRoundelLine));
  } else if (IslandToIslandCrown(junction)) {
    out->Activate(kRowRoundelLine, true);
    const double F = std::min(smallestChord, W1);
    BuildInterArmBulgeArc(junction, E, W0 + (F - W0) / 2.0, out->Line(kRowRoundelLine));
  } else {
    out->Activate(kRowRoundelCrown, true);
    BuildInterArmBulgeArc(junction, E, CrownRadius(junction, junction->Surface.Fraction[0]),
                          out->Line(kRowRoundelCrown));
    if (junction->Surface.Flags & kSurfaceCrownSecondary) {
      out->Activate(kRowRoundelSecondary, true);
      BuildInterArmBulgeArc(junction, E, CrownRadius(junction, junction->Surface.Fraction[1]),
                            out->Line(kRowRoundelSecondary));
    }
  }
  if (r && r->ApronWidth > mm) {
    out->Activate(kRowRoundelApron, true);
    BuildInterArmBulgeArc(junction, E, W0, out->Line(kRowRoundelApron));
  }
  if (r && r->CentreIslandDiameter / 2.0 > 10.0 * mm) {
    out->Activate(kRowRoundelIsland, true);
    BuildInterArmBulgeArc(junction, E, r->CentreIslandDiameter / 2.0, out->Line(kRowRoundelIsland));
  } else {
    out->Activate(kRowRoundelCentre, true);
    BuildInterArmBulgeArc(junction, E, 10.0 * mm, out->Line(kRowRoundelCentre));
  }

  // The exit pieces come from the arm whose pair ends here.
  JunctionArm* A = JunctionArm::GetPrecedingEntryArm(E, junction);
  const bool exitSlip = A ? JunctionArm::HasSlipLanes(A) : slip;
  out->Activate(exitSlip ? kRowEtwExit : kRowKerbExit, true);
  if (A) {
    const JunctionArmSurfaceConstruction& a = A->SurfaceConstruction;
    const sPoint* aStart = nullptr;
    const sPoint* aEnd = nullptr;
    sPoint p{}, q{};
    if (diroraduv) {
      SplitLineAtArmPoints(junction, A, true, nullptr, nullptr, &a.ConstructionElevatedDiroraduvCrownline, nullptr,
                           nullptr, out->Line(kRowCrownExit), &p, &q);
      if (sPLine::IsALine(&a.ConstructionElevatedDiroraduvCrownline)) {
        aStart = &p;
        aEnd = &q;
      }
    }
    SplitLineAtArmPoints(junction, A, true, aStart, aEnd,
                         exitSlip ? &a.ConstructionElevatedOuterETW : &a.ConstructionElevatedOuterKerb, nullptr,
                         nullptr, out->Line(exitSlip ? kRowEtwExit : kRowKerbExit), nullptr, nullptr);
    for (int32_t row : {kRowCrownExit, kRowEtwExit, kRowKerbExit})
      if (!sPLine::IsEmpty(out->Line(row))) ReversesPLine(out->Line(row));
  }

  for (int32_t row : {kRowSlipKerb, kRowSlipInner, kRowSlipOuter}) out->Activate(row, slip);
  if (slip) {
    AppendPolylineVertices(out->Line(kRowSlipKerb), &s.ConstructionElevatedOuterKerb, true);
    AppendPolylineVertices(out->Line(kRowSlipInner), &s.ConstructionElevatedSlipLaneInnerLine, true);
    AppendPolylineVertices(out->Line(kRowSlipOuter), &s.ConstructionElevatedSlipLaneOuterLine, true);
  }

  // The splitter island: whole, or cut in two by its crossing.
  BuildIslandCrownLines(junction, E, out->Line(kRowIslandCrown), out->Line(kRowIslandCrownInner),
                        out->Line(kRowIslandCrownOuter));
  const JunctionArmSplitterIsland& island = E->SplitterIsland;
  const bool whole = CountPolylineVertices(&island.KerbLine0) >= 2;
  const bool divided = whole && CountPolylineVertices(&island.KerbLine1) >= 2;
  out->Activate(kRowIslandKerb, whole && !divided);
  out->Activate(kRowIslandCrown, whole && !divided);
  out->Activate(kRowIslandKerbInner, divided);
  out->Activate(kRowIslandKerbOuter, divided);
  out->Activate(kRowIslandCrownInner, divided);
  out->Activate(kRowIslandCrownOuter, divided);
  AppendPolylineVertices(out->Line(divided ? kRowIslandKerbInner : kRowIslandKerb), &island.KerbLine0, true);
  if (divided) AppendPolylineVertices(out->Line(kRowIslandKerbOuter), &island.KerbLine1, true);
}

}  // namespace

std::u16string SurfaceLineName(const char16_t* pattern, const char16_t* junctionName, const char16_t* armName) {
  std::u16string name;
  if (!pattern) return name;
  // One pass: a name that itself holds %1 or %2 stays as it is.
  for (const char16_t* p = pattern; *p && name.size() < kSurfaceLineNameChars; ++p) {
    if (p[0] == u'%' && (p[1] == u'1' || p[1] == u'2')) {
      const char16_t* insert = p[1] == u'1' ? junctionName : armName;
      for (const char16_t* q = insert; q && *q && name.size() < kSurfaceLineNameChars; ++q) name += *q;
      ++p;
      continue;
    }
    name += *p;
  }
  return name;
}

int32_t SimplifyFlatSurfaceLine(Junction* junction, sPLine* line) {
  if (!line) return -1;
  const double mm = CorvaldCadEntity::_1mm(junction);
  SimplifysPLine(line, 50.0 * mm, 250.0 * mm, std::sin(0.5 * kPi / 180.0), nullptr, nullptr, 15000.0 * mm, 0.0);
  return 1;
}

bool OutputSurfaceLineItems(Junction* junction, JunctionArm* arm, SurfaceLineItem* items, int32_t count,
                            int32_t control, void* progress) {
  if (!junction || (!items && count > 0)) return false;
  const char16_t* junctionName = TextOf(junction->HostData.Title);
  const char16_t* armName = arm ? TextOf(arm->Name) : u"";
  for (int32_t i = 0; i < count; ++i) {
    SurfaceLineItem& item = items[i];
    if (!item.Active || item.Kind == 0 || sPLine::IsEmpty(&item.Line)) continue;
    sPLine simplified;
    sPLine* line = &item.Line;
    if (item.SimplifyIfFlat && AllLevelsZero(&item.Line) &&
        CopysPline(&simplified, &item.Line, "JTN_RoadSurfaceOutput", __LINE__, true, nullptr, nullptr) == 1) {
      SimplifyFlatSurfaceLine(junction, &simplified);
      line = &simplified;
    }
    const std::u16string name = SurfaceLineName(item.Name, junctionName, armName);
    CADAlignmentControl record{};
    record.Kind = item.Kind;
    record.UniqueID = item.UniqueID;
    record.Name = name.c_str();
    record.Line = line;
    record.UserData = arm ? arm->ArmIndex + 1 : 0;
    const int32_t answer = MaintainControlledSubEntity(junction, control, progress, &record);
    simplified.Drop();
    if (answer != 1) return false;
  }
  return true;
}

int32_t OutputRoadSurfaceLines(Junction* junction, int32_t control, void* progress) {
  if (!junction || !IsRoundaboutWithinRoundel2(junction)) return -1;
  // The begin record's answer is not the batch's: a host without the
  // service refuses it, and then refuses the first line too.
  CADAlignmentControl begin{};
  begin.Kind = kControlBatchStart;
  MaintainControlledSubEntity(junction, control, progress, &begin);
  int32_t n = 0;
  while (n < kJunctionMaxArms && junction->ArmTable[n].Arm) ++n;
  auto usable = [](const JunctionArm* arm) { return arm && !(arm->Flags & kArmWithoutLines); };
  double smallestChord = JunctionRoundabout::OutsideETWRadius(junction);
  for (int32_t i = 0; i < n; ++i)
    if (const JunctionArm* arm = junction->ArmTable[i].Arm; usable(arm))
      smallestChord = std::min(smallestChord, InterArmChordRadius(junction, arm));
  for (int32_t i = 0; i < n; ++i) {
    JunctionArm* arm = junction->ArmTable[i].Arm;
    if (!usable(arm)) continue;
    ArmSurfaceLines lines;
    BuildArmSurfaceLines(junction, arm, smallestChord, &lines);
    // A refused line leaves the batch open: closing it would have the host
    // rebuild its corridor from a batch that is only partly handed over.
    if (!OutputSurfaceLineItems(junction, arm, lines.Items, kSurfaceLineRowCount, control, progress)) return -1;
  }
  CADAlignmentControl end{};
  end.Kind = kControlBatchEnd;
  return MaintainControlledSubEntity(junction, control, progress, &end) == 1 ? 1 : -1;
}

int32_t OutputRoadSurfaceLinesIfRoundabout(CorvaldCadEntity* record, int32_t control, void* progress) {
  RecordJunctionCall("OutputRoadSurfaceLinesIfRoundabout");
  Junction* junction = AsJunction(record);
  if (!record) return -1;
  if (IsCorvaldCadEntityErased(record, 1) > 0) return 1;
  const int32_t kind = JunctionKind(record);
  if (kind != kJunctionKindRoundabout && kind != kJunctionKindIntersection) return 1;
  if (kind == kJunctionKindIntersection || !junction) return -1;
  return OutputRoadSurfaceLines(junction, control, progress);
}
