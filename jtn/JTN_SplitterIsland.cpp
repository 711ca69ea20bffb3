// The splitter island of a roundabout arm: its corners and their test, its
// kerbs, outline and crown line; the crossing through it is further down.
#include "jtn/JTN_SplitterIsland.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <numbers>
#include <vector>

#include "JunctionAccessors.h"
#include "Slots.h"
#include "dwg/DWG_Drawing.h"
#include "dwg/DWG_PolyLinePointFunctions.h"
#include "dwg/DWG_PolylineJoins.h"
#include "dwg/DWG_pline.h"
#include "jtn/JTN_ADJUST.h"
#include "jtn/JTN_CalcHelpers.h"
#include "jtn/JTN_CallRecord.h"
#include "jtn/JTN_InnerDefinitionLine.h"
#include "jtn/JTN_Utility.h"
#include "jtn/JTN_Validate.h"
#include "lib_geom.h"

namespace {

constexpr char kFile[] = "..\\jtn\\JTN_SplitterIsland";
constexpr double kHalfTurn = std::numbers::pi / 2;

// A polyline on the stack, emptied when it goes.
struct OwnedLine {
  sPLine line{};
  OwnedLine() = default;
  OwnedLine(const OwnedLine&) = delete;
  OwnedLine& operator=(const OwnedLine&) = delete;
  ~OwnedLine() { DropsPLineVertexList(&line); }
  sPLine* operator&() { return &line; }
};

double Side(const Junction* junction) { return DrivingSideSign(junction); }

sPoint Polar(const sPoint& p, double length, double angle) {
  return sPoint{p.x + length * std::cos(angle), p.y + length * std::sin(angle), 0};
}

double Bearing(const sPoint& from, const sPoint& to) { return CalcAngle(&from, &to); }

// The point moved the length towards the target (itself when they meet).
sPoint Towards(const sPoint& from, const sPoint& to, double length) {
  const double d = Distance2D(&from, &to);
  if (!(d > 0)) return sPoint{from.x, from.y, 0};
  return sPoint{from.x + (to.x - from.x) * length / d, from.y + (to.y - from.y) * length / d, 0};
}

sPoint Flat(const sPoint& p) { return sPoint{p.x, p.y, 0}; }

double Millimetre(const Junction* junction) { return CorvaldCadEntity::_1mm(junction); }

void CopyLine(sPLine* to, const sPLine* from) {
  DropsPLineVertexList(to);
  if (from && from->FirstVertex) CopysPline(to, from, kFile, __LINE__, false, nullptr, nullptr);
}

// The line offset to its left by the distance (negative: to its right).
bool OffsetLeft(const sPLine* line, double distance, sPLine* out) {
  DropsPLineVertexList(out);
  if (!sPLine::IsALine(line)) return false;
  if (distance == 0) {
    CopyLine(out, line);
    return true;
  }
  return OffsetsPLine(out, line, distance) == 1 && sPLine::IsALine(out);
}

bool FirstCrossing(const sPLine* a, const sPLine* b, sPoint* point) {
  if (!sPLine::IsALine(a) || !sPLine::IsALine(b)) return false;
  OwnedLine hits;
  Intersect2sPLines(&hits, a, b, nullptr, nullptr, false, nullptr, nullptr, false, 0);
  if (!hits.line.FirstVertex) return false;
  *point = Flat(hits.line.FirstVertex->Point);
  return true;
}

// Where the line p1-p2 (a finite segment) crosses the polyline: the first
// crossing along the polyline, or with last the final one.
bool SegmentCrossing(const sPLine* line, const sPoint& p1, const sPoint& p2, sPoint* point, bool last = false) {
  if (!sPLine::IsALine(line)) return false;
  OwnedLine hits;
  IntersectsPLineAndLine(&hits, line, &p1, &p2, false, nullptr, nullptr);
  const sPLineVertex* v = last ? hits.line.LastVertex : hits.line.FirstVertex;
  if (!v) return false;
  *point = Flat(v->Point);
  return true;
}

// The polyline's point nearest the point, with its distance along the line
// and the start vertex of its segment.
bool Project(const sPLine* line, const sPoint& point, sPoint* foot, double* along, sPLineVertex** vertex,
             double* tangent = nullptr) {
  if (!line || !line->FirstVertex) return false;
  sPoint f{};
  double distance = 0, a = 0, t = 0;
  sPLineVertex* v = nullptr;
  if (MinDistanceTosPLine(line, &point, &f, &distance, &v, &a, &t) != 1) return false;
  if (foot) *foot = Flat(f);
  if (along) *along = a;
  if (vertex) *vertex = v;
  if (tangent) *tangent = t;
  return true;
}

double DistanceToLine(const sPLine* line, const sPoint& point) {
  sPoint foot{};
  if (!Project(line, point, &foot, nullptr, nullptr)) return 0;
  return Distance2D(&foot, &point);
}

// Cuts the polyline at its point nearest the point, keeping the start or
// the end; the cut end lies on the line.
void CutAtProjection(sPLine* line, const sPoint& point, bool keepStart) {
  sPoint foot{};
  if (!Project(line, point, &foot, nullptr, nullptr)) return;
  TrimPolylineAtPoint(line, &foot, keepStart, true);
}

// Appends the vertices of the part, leaving out its first vertex where it
// repeats the line's last.
void Join(sPLine* line, const sPLine* part, double tolerance) {
  for (const sPLineVertex* v = part ? part->FirstVertex : nullptr; v; v = v->Next) {
    if (v == part->FirstVertex && line->LastVertex && Distance2D(&line->LastVertex->Point, &v->Point) <= tolerance) {
      line->LastVertex->Bulge = v->Bulge;
      continue;
    }
    AppendVertexCopy(line, v);
  }
}

// The fillet of the corner as one bulge arc at the end of the polyline,
// starting on its last vertex when that lies on the fillet's start; nothing
// for a fillet of 1 mm or less.
void AppendCornerFillet(const Junction* junction, const JunctionIslandCorner& corner, sPLine* line) {
  if (!(corner.FilletRadius > Millimetre(junction))) return;
  OwnedLine arc;
  if (AppendBulgeArc(&corner.TangentPointA, &corner.TangentPointB, &corner.Centre, corner.FilletRadius, &arc,
                     nullptr, false) != 1)
    return;
  Join(line, &arc, Millimetre(junction) / 100);
}

// The station of a point on a work line: the vertex at its projection,
// inserted where needed; the line's first vertex when none is found.
struct Station {
  sPLineVertex* vertex = nullptr;
  double along = 0;
  sPoint foot{};
  bool found = false;
};

Station StationOf(const Junction* junction, sPLine* line, const sPoint& point) {
  Station s;
  s.vertex = line->FirstVertex;
  sPLineVertex* segment = nullptr;
  if (!Project(line, point, &s.foot, &s.along, &segment)) return s;
  sPLineVertex* start = segment && segment->Previous ? segment->Previous : segment;
  if (sPLineVertex* v = InsertVertexAtPointNear(line, &s.foot, start, Millimetre(junction))) {
    s.vertex = v;
    s.found = true;
  }
  return s;
}

// The part of the work line between two distances along it, offset to its
// left by a distance that varies linearly between listed stations (given by
// their distances along the line, in order) and stays at the end values
// beyond them; each vertex moves along the mean normal of its two segments.
void OffsetBetweenStations(const sPLine* work, const double* stations, const double* offsets, int32_t count,
                           double from, double to, sPLine* out) {
  DropsPLineVertexList(out);
  if (count < 1) return;
  auto offsetAt = [&](double along) {
    if (along <= stations[0]) return offsets[0];
    for (int32_t i = 1; i < count; ++i) {
      if (along <= stations[i]) {
        const double span = stations[i] - stations[i - 1];
        const double t = span > 0 ? (along - stations[i - 1]) / span : 1.0;
        return offsets[i - 1] + (offsets[i] - offsets[i - 1]) * t;
      }
    }
    return offsets[count - 1];
  };
  const double slack = 1e-9 * std::max(1.0, std::fabs(to));
  double along = 0;
  for (const sPLineVertex* v = work->FirstVertex; v; v = v->Next) {
    if (v->Previous) along += Distance2D(&v->Previous->Point, &v->Point);
    if (along < from - slack) continue;
    if (along > to + slack) break;
    double half = 0;
    const double direction = VertexOffsetDirection(v->Previous, v, v->Next, &half);
    const double c = std::cos(half);
    const double d = offsetAt(along) / (std::fabs(c) > 1e-9 ? c : 1.0);
    const sPoint moved{v->x + d * std::cos(direction), v->y + d * std::sin(direction), 0};
    AppendPolylineVertex(out, &moved, false);
  }
}

// The whole work line so offset, cut at the projections of two points; the
// cut ends go to *from and *to.
bool OffsetKerb(const sPLine* work, const double* stations, const double* offsets, int32_t count,
                const sPoint& cutStart, const sPoint& cutEnd, sPLine* out, sPoint* from, sPoint* to) {
  OffsetBetweenStations(work, stations, offsets, count, 0, sPLineLength(work, nullptr), out);
  if (!sPLine::IsALine(out)) return false;
  CutAtProjection(out, cutStart, false);
  CutAtProjection(out, cutEnd, true);
  if (!sPLine::IsALine(out)) return false;
  *from = Flat(out->FirstVertex->Point);
  *to = Flat(out->LastVertex->Point);
  return true;
}

// The straight kerb between two fillet circles (centres p and q, radii fp
// and fq) on the side `toward` of the line p -> q: the line from beyond p to
// beyond q, offset so that it touches both circles' neighbourhoods, cut at
// the projections of the centres. The cut ends go to *from and *to.
void FreeKerb(const Junction* junction, const JunctionArm* arm, const sPoint& p, double fp, const sPoint& q, double fq,
              double toward, sPLine* out, sPoint* from, sPoint* to) {
  const double D = Distance2D(&p, &q);
  const double e = (fq - fp) / 4;
  const double theta = Bearing(q, p);
  // Along q -> p the far end is beyond p; the kerb runs from p's end to q's.
  const sPoint start = Polar(Polar(p, D / 4, theta), fp - e, theta + toward * kHalfTurn);
  const sPoint end = Polar(Polar(q, D / 4, theta + std::numbers::pi), e + fq, theta + toward * kHalfTurn);
  OwnedLine line;
  AppendLineVertices(&start, &end, GetArmScaledLength(junction, arm), &line);
  CutAtProjection(&line, p, false);
  CutAtProjection(&line, q, true);
  if (!sPLine::IsALine(&line)) return;
  *from = Flat(line.line.FirstVertex->Point);
  *to = Flat(line.line.LastVertex->Point);
  Join(out, &line, Millimetre(junction) / 100);
}

// The centre of the arc of radius r touching the fillet circles (p, fp) and
// (q, fq) from outside, on the side `toward` of the line p -> q. False when
// no such circle exists (the fillets overlap or coincide, or the radius is
// too small to reach both).
bool KerbArcCentre(const sPoint& p, double fp, const sPoint& q, double fq, double r, double toward, sPoint* centre) {
  const double D = Distance2D(&p, &q);
  if (!(D > 0) || r <= (D - fp - fq) / 2) return false;
  const double b = r + fp, a = r + fq;
  const double c = (b * b + D * D - a * a) / (2 * D * b);
  if (!(c >= -1 && c <= 1)) return false;
  const double beta = std::acos(c);
  *centre = Polar(p, b, Bearing(p, q) + toward * beta);
  return std::isfinite(centre->x) && std::isfinite(centre->y);
}

void ArcKerb(const Junction* junction, const JunctionArm* arm, const sPoint& start, const sPoint& end,
             const sPoint& centre, sPLine* out) {
  OwnedLine arc;
  AppendArcVertices(&start, &end, &centre, GetArmScaledLength(junction, arm), &arc, 0.0, false, 0, false, 0.0);
  Join(out, &arc, Millimetre(junction) / 100);
}

// What one calculation carries from the corners to the outline.
struct IslandContext {
  Junction* junction;
  JunctionArm* arm;
  JunctionArmSplitterIsland* island;
  double s;
  sPoint noseAlignmentPoint{};
  bool noseAlignmentPointFound = false;
  // The island length the nose was placed at (0 when none applies).
  double islandLength = 0;
};

JunctionIslandCorner& Corner(JunctionArmSplitterIsland* island, int32_t index) { return island->Corners[index]; }

const sPLine* EntryLine(const JunctionArm* arm) { return &arm->Entry.CalculatedLines.InnerDefinitionLine; }
const sPLine* ExitLine(const JunctionArm* arm) { return &arm->Exit.CalculatedLines.InnerDefinitionLine; }

bool TwoCornerNose(const JunctionArmSplitterIsland* island) { return !(island->Flags & kIslandSingleNose); }

// The nose corner the exit kerb ends at.
JunctionIslandCorner& ExitNose(JunctionArmSplitterIsland* island) {
  return Corner(island, TwoCornerNose(island) ? kIslandSecondNoseCorner : kIslandNoseCorner);
}

// ---------------------------------------------------------------------------
// Kerb sides

// The hold section of a side: the work line at the nose offset between two
// stations.
bool HoldSection(const sPLine* work, const Station& a, const Station& b, double offset, sPLine* out) {
  DropsPLineVertexList(out);
  if (!(b.along > a.along)) return false;
  const double stations[1] = {a.along};
  const double offsets[1] = {offset};
  OffsetBetweenStations(work, stations, offsets, 1, a.along, b.along, out);
  return sPLine::IsALine(out);
}

void BuildEntryKerb(IslandContext& c) {
  JunctionArmSplitterIsland* island = c.island;
  sPLine* work = &island->ConstructionLines[kIslandEntryWorkLine];
  sPLine* kerb = &island->EntryKerb.Line;
  if (!sPLine::IsALine(work)) return;
  JunctionIslandCorner& nose = Corner(island, kIslandNoseCorner);
  JunctionIslandCorner& corner = Corner(island, kIslandEntryCorner);
  const Station vN = StationOf(c.junction, work, nose.Centre);
  const Station vE = StationOf(c.junction, work, corner.Centre);
  const Station vF = StationOf(c.junction, work, c.arm->Entry.IntersectPoints.PointF);
  // The nose offset holds as far as PointF only where PointF lies between
  // the nose and the corner; past the corner a hold would run the kerb
  // beyond its own fillet and back.
  const bool hold = vF.found && vF.along > vN.along && vF.along < vE.along;
  const double oN = nose.OffsetB, oE = corner.OffsetA;
  const double fN = nose.FilletRadius, fE = corner.FilletRadius;
  int32_t mode = SplitterIslandKerbMode(c.arm, kIslandSideEntry);
  if (mode == kIslandKerbOffset) {
    double stations[3], offsets[3];
    int32_t n = 0;
    auto add = [&](const Station& st, double o) {
      stations[n] = st.along;
      offsets[n++] = o * c.s;
    };
    add(vN, oN);
    if (hold && oN > oE) add(vF, oN);
    add(vE, oE);
    OffsetKerb(work, stations, offsets, n, nose.Centre, corner.Centre, kerb, &nose.TangentPointB,
               &corner.TangentPointA);
    return;
  }
  // Free and arc modes start from P: the nose centre, or with a hold the
  // end of the hold section moved into the island by the nose fillet.
  sPoint P = nose.Centre;
  if (hold && HoldSection(work, vN, vF, oN * c.s, kerb)) {
    const sPoint last = Flat(kerb->LastVertex->Point);
    const sPoint& arcCentre = c.arm->Entry.IntersectPoints.PointAArcCentre;
    P = mode == kIslandKerbArc ? Polar(last, fN, Bearing(arcCentre, nose.Centre))
                               : Polar(last, fN, Bearing(arcCentre, last));
    sPoint foot{};
    nose.TangentPointB = Project(work, nose.Centre, &foot, nullptr, nullptr) ? Towards(nose.Centre, foot, fN)
                                                                               : Flat(kerb->FirstVertex->Point);
  } else {
    DropsPLineVertexList(kerb);
  }
  const bool holding = sPLine::IsALine(kerb);
  sPoint arcCentre{};
  if (mode == kIslandKerbArc &&
      KerbArcCentre(P, fN, corner.Centre, fE, island->EntryKerb.Radius, -c.s, &arcCentre)) {
    const sPoint start = holding ? Flat(kerb->LastVertex->Point) : Towards(P, arcCentre, fN);
    const sPoint end = Towards(corner.Centre, arcCentre, fE);
    ArcKerb(c.junction, c.arm, start, end, arcCentre, kerb);
    if (!holding) nose.TangentPointB = start;
    corner.TangentPointA = end;
    return;
  }
  mode = kIslandKerbFree;
  sPoint from{}, to{};
  FreeKerb(c.junction, c.arm, P, fN, corner.Centre, fE, c.s, kerb, &from, &to);
  if (!holding) nose.TangentPointB = from;
  corner.TangentPointA = to;
}

void BuildExitKerb(IslandContext& c) {
  JunctionArmSplitterIsland* island = c.island;
  sPLine* work = &island->ConstructionLines[kIslandExitWorkLine];
  sPLine* kerb = &island->ExitKerb.Line;
  if (!sPLine::IsALine(work)) return;
  JunctionIslandCorner& nose = ExitNose(island);
  JunctionIslandCorner& corner = Corner(island, kIslandExitCorner);
  const Station vX = StationOf(c.junction, work, corner.Centre);
  const Station vN = StationOf(c.junction, work, nose.Centre);
  const Station vF = StationOf(c.junction, work, c.arm->Exit.IntersectPoints.PointF);
  const bool hold = vF.found && vF.along < vN.along && vF.along > vX.along;
  const double oN = nose.OffsetA, oX = corner.OffsetB;
  const double fN = nose.FilletRadius, fX = corner.FilletRadius;
  const int32_t mode = SplitterIslandKerbMode(c.arm, kIslandSideExit);
  if (mode == kIslandKerbOffset) {
    double stations[3], offsets[3];
    int32_t n = 0;
    auto add = [&](const Station& st, double o) {
      stations[n] = st.along;
      offsets[n++] = o * c.s;
    };
    add(vX, oX);
    if (hold && oN > oX) add(vF, oN);
    add(vN, oN);
    OffsetKerb(work, stations, offsets, n, corner.Centre, nose.Centre, kerb, &corner.TangentPointB,
               &nose.TangentPointA);
    return;
  }
  DropsPLineVertexList(kerb);
  sPoint P = nose.Centre;
  if (hold) P = Polar(vF.foot, fN + oN, Bearing(c.arm->Exit.IntersectPoints.PointAArcCentre, vF.foot));
  sPoint arcCentre{}, end{};
  if (mode == kIslandKerbArc && KerbArcCentre(corner.Centre, fX, P, fN, island->ExitKerb.Radius, -c.s, &arcCentre)) {
    const sPoint start = Towards(corner.Centre, arcCentre, fX);
    end = Towards(P, arcCentre, fN);
    ArcKerb(c.junction, c.arm, start, end, arcCentre, kerb);
    corner.TangentPointB = start;
  } else {
    FreeKerb(c.junction, c.arm, corner.Centre, fX, P, fN, c.s, kerb, &corner.TangentPointB, &end);
  }
  nose.TangentPointA = end;
  OwnedLine section;
  if (hold && HoldSection(work, vF, vN, oN * c.s, &section)) {
    Join(kerb, &section, Millimetre(c.junction) / 100);
    sPoint foot{};
    if (Project(work, nose.Centre, &foot, nullptr, nullptr)) nose.TangentPointA = Towards(nose.Centre, foot, fN);
  }
}

// The station of a corner on the island's edge; where there is none, the
// start of the edge's nearest segment, and the offset the corner's fillet
// gives there.
double EdgeStation(const IslandContext& c, sPLine* edge, const JunctionIslandCorner& corner, double* offset) {
  const Station st = StationOf(c.junction, edge, corner.Centre);
  if (st.found) return st.along;
  sPoint foot{};
  sPLineVertex* segment = nullptr;
  if (!Project(edge, corner.Centre, &foot, nullptr, &segment) || !segment) return 0;
  const sPoint moved =
      corner.FilletRadius > 1e-4 ? Towards(corner.Centre, foot, corner.FilletRadius) : Flat(corner.Centre);
  *offset = Distance2D(&moved, &foot);
  return PolylineLengthToVertex(edge->FirstVertex, segment);
}

void BuildRoundelEndKerb(IslandContext& c) {
  JunctionArmSplitterIsland* island = c.island;
  sPLine* kerb = &island->ICDKerb.Line;
  JunctionIslandCorner& entry = Corner(island, kIslandEntryCorner);
  JunctionIslandCorner& exit = Corner(island, kIslandExitCorner);
  const double fE = entry.FilletRadius, fX = exit.FilletRadius;
  int32_t mode = SplitterIslandKerbMode(c.arm, kIslandSideRoundelEnd);
  if (mode == kIslandKerbOffset) {
    OwnedLine edge;
    BuildSplitterIslandEdge(c.junction, c.arm, &edge, 0);
    if (!sPLine::IsALine(&edge)) return;
    double oE = entry.OffsetB, oX = exit.OffsetA;
    const double stations[2] = {EdgeStation(c, &edge, entry, &oE), EdgeStation(c, &edge, exit, &oX)};
    const double offsets[2] = {oE * c.s, oX * c.s};
    OffsetKerb(&edge, stations, offsets, 2, entry.Centre, exit.Centre, kerb, &entry.TangentPointB,
               &exit.TangentPointA);
    return;
  }
  DropsPLineVertexList(kerb);
  sPoint arcCentre{};
  if (mode == kIslandKerbArc &&
      KerbArcCentre(entry.Centre, fE, exit.Centre, fX, island->ICDKerb.Radius, -c.s, &arcCentre)) {
    entry.TangentPointB = Towards(entry.Centre, arcCentre, fE);
    exit.TangentPointA = Towards(exit.Centre, arcCentre, fX);
    ArcKerb(c.junction, c.arm, entry.TangentPointB, exit.TangentPointA, arcCentre, kerb);
    return;
  }
  mode = kIslandKerbFree;
  // The common tangent of the two fillet circles on the roundabout side;
  // fillets within 10 mm of each other give the line parallel to the
  // centres' line.
  const double theta = Bearing(entry.Centre, exit.Centre);
  const double D = Distance2D(&entry.Centre, &exit.Centre);
  double normal = theta - c.s * kHalfTurn;
  if (std::fabs(fE - fX) >= 10 * Millimetre(c.junction) && D > std::fabs(fE - fX)) {
    const double phi = std::acos((fE - fX) / D);
    normal = theta - c.s * phi;
  }
  const sPoint t0 = Polar(entry.Centre, fE, normal);
  const sPoint t1 = Polar(exit.Centre, fX, normal);
  AppendLineVertices(&t0, &t1, GetArmScaledLength(c.junction, c.arm), kerb);
  entry.TangentPointB = t0;
  exit.TangentPointA = t1;
}

// Shown on request: the corners round the island from the nose, each
// centre with spokes to its two tangent points, joined centre to centre.
// The exit-side nose corner is shown wherever the nose was set out at an
// island length, also when it narrowed there to a single nose.
void AppendCornerConstruction(IslandContext& c) {
  if (!(c.junction->DiagnosticSwitches & kDiagnosticIslandCorners)) return;
  sPLine* line = NextDiagnosticLine(c.junction);
  if (!line) return;
  DropsPLineVertexList(line);
  auto corner = [&](const JunctionIslandCorner& k) {
    for (const sPoint* p : {&k.Centre, &k.TangentPointA, &k.Centre, &k.TangentPointB, &k.Centre}) {
      const sPoint flat = Flat(*p);
      AppendPolylineVertex(line, &flat, false);
    }
  };
  corner(Corner(c.island, kIslandNoseCorner));
  corner(Corner(c.island, kIslandEntryCorner));
  corner(Corner(c.island, kIslandExitCorner));
  if (c.islandLength > 0) corner(Corner(c.island, kIslandSecondNoseCorner));
}

void BuildOutline(IslandContext& c) {
  JunctionArmSplitterIsland* island = c.island;
  sPLine* crown = &island->ConstructionLines[kIslandCrownLine];
  DropsPLineVertexList(crown);
  if (!IsJunctionBeingDragged(c.junction)) BuildSplitterIslandCrownLine(c.junction, c.arm, nullptr);
  AppendCornerFillet(c.junction, Corner(island, kIslandEntryCorner), &island->EntryKerb.Line);
  AppendCornerFillet(c.junction, Corner(island, kIslandExitCorner), &island->ICDKerb.Line);
  JunctionIslandCorner& nose = Corner(island, kIslandNoseCorner);
  JunctionIslandCorner& second = Corner(island, kIslandSecondNoseCorner);
  sPLine* exitKerb = &island->ExitKerb.Line;
  if (TwoCornerNose(island)) {
    if (nose.FilletRadius + second.FilletRadius > 0) {
      const double delta = c.noseAlignmentPointFound ? Bearing(c.arm->IntersectPoint, c.noseAlignmentPoint)
                                                     : c.arm->BlendPointAngle + std::numbers::pi;
      nose.TangentPointA = Polar(nose.Centre, nose.FilletRadius, delta);
      second.TangentPointB = Polar(second.Centre, second.FilletRadius, delta);
      AppendCornerFillet(c.junction, second, exitKerb);
      AppendCornerFillet(c.junction, nose, exitKerb);
    } else {
      if (const sPLineVertex* first = island->EntryKerb.Line.FirstVertex) AppendPolylineVertex(exitKerb, &first->Point, false);
      nose.TangentPointA = nose.TangentPointB = Flat(nose.Centre);
      second.TangentPointA = second.TangentPointB = Flat(second.Centre);
    }
  } else if (!(island->Flags & kIslandSquareNose)) {
    AppendCornerFillet(c.junction, nose, exitKerb);
  }
  sPLine* outline = &island->KerbLine0;
  DropsPLineVertexList(outline);
  const double tolerance = Millimetre(c.junction) / 100;
  Join(outline, &island->EntryKerb.Line, tolerance);
  Join(outline, &island->ICDKerb.Line, tolerance);
  Join(outline, exitKerb, tolerance);
  // The last vertex repeats the first where the nose closes on it.
  if (sPLine::Vertexes(outline) > 2 &&
      Distance2D(&outline->LastVertex->Point, &outline->FirstVertex->Point) <= tolerance)
    DropVerticesFrom(outline->LastVertex, true);
  if (sPLine::IsALine(outline)) outline->Closed = 1;
  AppendCornerConstruction(c);
}

// Step 8 of the corners: the nose's width and its kind.
void PlaceNose(IslandContext& c, double L) {
  JunctionArmSplitterIsland* island = c.island;
  JunctionArm* arm = c.arm;
  JunctionIslandCorner& nose = Corner(island, kIslandNoseCorner);
  JunctionIslandCorner& second = Corner(island, kIslandSecondNoseCorner);
  const sPLine* entryLine = EntryLine(arm);
  const sPLine* exitLine = ExitLine(arm);
  double w2 = 0;
  sPoint q1{}, q2{};
  if (L <= 0) {
    island->Flags |= kIslandSingleNose;
    const sPoint& entryH = arm->Entry.IntersectPoints.PointH1;
    const sPoint& exitH = arm->Exit.IntersectPoints.PointH1;
    const bool entryFarther =
        Distance2DSQRD(&entryH, &c.junction->Location) > Distance2DSQRD(&exitH, &c.junction->Location);
    const double w = entryFarther ? DistanceToLine(exitLine, entryH) : DistanceToLine(entryLine, exitH);
    w2 = w * w;
  } else {
    second.FilletRadius = nose.FilletRadius;
    const double r = L - nose.FilletRadius;
    const double d =
        SplitterIslandWidthAtDistance(c.junction, arm, r, &q1, &q2, &c.noseAlignmentPoint, nullptr);
    c.noseAlignmentPointFound = d > 0;
    if (d < nose.OffsetB + nose.FilletRadius + second.OffsetA + second.FilletRadius) {
      island->Flags |= kIslandSingleNose;
      nose.OffsetA = d - (2 * nose.FilletRadius + nose.OffsetB);
      if (nose.OffsetA < 0) {
        nose.OffsetB += nose.OffsetA;
        nose.OffsetA = 0;
      }
      nose.OffsetA = std::max(0.0, nose.OffsetA);
      nose.OffsetB = std::max(0.0, nose.OffsetB);
      w2 = 0;
    }
  }
  const double s = c.s;
  if (TwoCornerNose(island)) {
    PlaceSplitterCornerOnCrossLine(&nose, entryLine, nose.OffsetB + nose.FilletRadius, s, &q1, &q2);
    PlaceSplitterCornerOnCrossLine(&second, exitLine, second.FilletRadius + second.OffsetA, -s, &q2, &q1);
    return;
  }
  // A square nose fits where its two corners take no more than the width,
  // a width of 0 included (corners of no size then still square it off).
  const double f = nose.FilletRadius;
  const double square = 2 * f + nose.OffsetA + second.OffsetB;
  if (square * square <= w2 && exitLine->FirstVertex && entryLine->FirstVertex) {
    nose.Centre = Polar(exitLine->FirstVertex->Point, nose.OffsetA + f, arm->BlendPointAngle - s * kHalfTurn);
    second.Centre = Polar(entryLine->FirstVertex->Point, second.OffsetB + f, arm->BlendPointAngle + s * kHalfTurn);
    island->Flags |= kIslandSquareNose;
    return;
  }
  if (PlaceSplitterCornerCentre(c.junction, arm, &nose, exitLine, -s, entryLine, s, 0)) {
    second.Centre = nose.Centre;
    return;
  }
  const double gap = arm->RoadCentreGapWidth;
  if (!PlaceSplitterCornerCentre(c.junction, arm, &nose, exitLine, -s, entryLine, s, gap)) return;
  // The two centres either side of the alignment, half the gap out.
  sPoint m{};
  sPLineVertex* v = nullptr;
  if (!Project(&arm->AdjustedAlignment, nose.Centre, &m, nullptr, &v) || !v) return;
  const sPLineVertex* before = v->Previous ? v->Previous : v;
  const sPLineVertex* after = v->Next ? v->Next : v;
  if (before == after) return;
  const double theta = Bearing(before->Point, after->Point);
  nose.Centre = Polar(m, gap / 2, theta + s * kHalfTurn);
  second.Centre = Polar(m, gap / 2, theta - s * kHalfTurn);
}

void FallbackPolygon(JunctionArmSplitterIsland* island) {
  sPLine* polygon = &island->KerbLine1;
  DropsPLineVertexList(polygon);
  AppendPolylineVertex(polygon, &island->Corners[kIslandEntryCorner].Centre, false);
  AppendPolylineVertex(polygon, &island->Corners[kIslandNoseCorner].Centre, false);
  if (TwoCornerNose(island)) AppendPolylineVertex(polygon, &island->Corners[kIslandSecondNoseCorner].Centre, false);
  AppendPolylineVertex(polygon, &island->Corners[kIslandExitCorner].Centre, false);
  AppendPolylineVertex(polygon, &island->Corners[kIslandEntryCorner].Centre, false);
  polygon->Closed = 1;
}

bool IslandValuesFinite(const JunctionArmSplitterIsland& island) {
  bool finite = std::isfinite(island.IslandLength) && std::isfinite(island.EntryKerb.Radius) &&
                std::isfinite(island.ExitKerb.Radius) && std::isfinite(island.ICDKerb.Radius);
  for (const JunctionIslandCorner& c : island.Corners)
    finite = finite && std::isfinite(c.OffsetA) && std::isfinite(c.OffsetB) && std::isfinite(c.FilletRadius);
  return finite;
}

bool HasNoEntry(const JunctionArm* arm) {
  return (arm->Flags & kArmNoEntry) || JunctionArm::EffectiveTotalEntryLanes(arm, false) < 1;
}
bool HasNoExit(const Junction* junction, const JunctionArm* arm) {
  return (arm->Flags & kArmNoExit) || JunctionArm::EffectiveTotalExitLanes(arm, junction, false) < 1;
}

}  // namespace

// ---------------------------------------------------------------------------
// The island

bool CalculateSplitterIsland(Junction* junction, JunctionArm* arm) {
  RecordJunctionCall("CalculateSplitterIsland");
  if (!junction || !arm || junction->Type != kJunctionKindRoundabout) return false;
  JunctionArmSplitterIsland* island = &arm->SplitterIsland;
  for (sPLine* line : {&island->EntryKerb.Line, &island->ExitKerb.Line, &island->ICDKerb.Line, &island->KerbLine0,
                       &island->KerbLine1})
    DropsPLineVertexList(line);
  for (sPLine& line : island->ConstructionLines) DropsPLineVertexList(&line);
  if (HasNoEntry(arm) || HasNoExit(junction, arm)) return true;

  island->Flags &= ~(kIslandTooNarrow | kIslandCornersInvalid | 0x1000);
  JunctionIslandCorner& entry = Corner(island, kIslandEntryCorner);
  JunctionIslandCorner& exit = Corner(island, kIslandExitCorner);
  const double fit = entry.FilletRadius + entry.OffsetA + exit.OffsetB + exit.FilletRadius +
                     std::max(entry.FilletRadius, exit.FilletRadius);
  // Values that are not numbers (a damaged drawing) build nothing.
  if (!(Distance2D(&arm->Entry.IntersectPoints.PointA, &arm->Exit.IntersectPoints.PointA) >= fit) ||
      !IslandValuesFinite(*island)) {
    island->Flags |= kIslandTooNarrow;
    return false;
  }
  const double R = JunctionRoundabout::OutsideETWRadius(junction);
  double L = std::max(0.0, island->IslandLength);
  if (L > 0 && Distance2D(&arm->BlendPoint, &junction->Location) < R + L) L = 0;

  IslandContext c{junction, arm, island, Side(junction)};
  c.islandLength = L;
  sPLine* edge = &island->ConstructionLines[kIslandRoundelEdgeLine];
  BuildSplitterIslandEdge(junction, arm, edge, 2);
  PlaceSplitterCornerCentre(junction, arm, &entry, EntryLine(arm), c.s, edge, c.s, 0);
  PlaceSplitterCornerCentre(junction, arm, &exit, edge, c.s, ExitLine(arm), -c.s, 0);
  island->Flags &= ~(kIslandSingleNose | kIslandSquareNose);
  island->Flags2 &= ~kIslandCornersPlaced;
  PlaceNose(c, L);
  island->Flags2 |= kIslandCornersPlaced;
  if (!ValidateSplitterIsland(junction, arm, TwoCornerNose(island))) {
    island->Flags |= kIslandCornersInvalid;
    FallbackPolygon(island);
    return false;
  }

  CopyLine(&island->ConstructionLines[kIslandEntryWorkLine], EntryLine(arm));
  sPLine* exitWork = &island->ConstructionLines[kIslandExitWorkLine];
  CopyLine(exitWork, ExitLine(arm));
  if (sPLine::IsALine(exitWork)) ReversesPLine(exitWork);
  BuildEntryKerb(c);
  BuildRoundelEndKerb(c);
  BuildExitKerb(c);
  BuildOutline(c);
  return true;
}

bool ValidateSplitterIsland(Junction* junction, JunctionArm* arm, bool twoCornerNose) {
  if (!junction || !arm || junction->Type != kJunctionKindRoundabout) return false;
  JunctionArmSplitterIsland* island = &arm->SplitterIsland;
  const JunctionIslandCorner& entry = island->Corners[kIslandEntryCorner];
  const JunctionIslandCorner& exit = island->Corners[kIslandExitCorner];
  const JunctionIslandCorner& nose = island->Corners[kIslandNoseCorner];
  const JunctionIslandCorner& second = island->Corners[kIslandSecondNoseCorner];
  const sPLine* entryLine = EntryLine(arm);
  const sPLine* exitLine = ExitLine(arm);
  const sPoint& entryArc = arm->Entry.IntersectPoints.PointAArcCentre;
  const sPoint& exitArc = arm->Exit.IntersectPoints.PointAArcCentre;
  auto outsideEntry = [&](const sPoint& p) { return TwoPointsOnSameSideOfPolyline(entryLine, &p, &entryArc); };
  auto outsideExit = [&](const sPoint& p) { return TwoPointsOnSameSideOfPolyline(exitLine, &p, &exitArc); };
  const double R = JunctionRoundabout::OutsideETWRadius(junction);
  const double c2 = Distance2DSQRD(&junction->Location, &nose.Centre);
  auto within = [&](double radius) { return radius > 0 && c2 < radius * radius; };
  auto alignmentDistance = [&](const sPoint& p) { return DistanceToLine(&arm->AdjustedAlignment, p); };
  auto lineDistance2 = [&](const sPLine* line, const sPoint& p) {
    sPoint foot{};
    return Project(line, p, &foot, nullptr, nullptr) ? Distance2DSQRD(&foot, &p) : 0.0;
  };
  auto square = [](double v) { return v * v; };

  int32_t status = 0;
  if (nose.OffsetA < 0) status = 0x10;
  else if (nose.OffsetB < 0) status = 0x20;
  else if (entry.OffsetA < 0) status = 0x01;
  else if (exit.OffsetB < 0) status = 0x08;
  else if (entry.OffsetB < -entry.FilletRadius) status = 0x02;
  else if (exit.OffsetA < -exit.FilletRadius) status = 0x04;
  else if (outsideEntry(entry.Centre) || outsideExit(entry.Centre)) status = 0x41;
  else if (outsideEntry(exit.Centre) || outsideExit(exit.Centre)) status = 0x88;
  else if (outsideEntry(nose.Centre)) status = 0x120;
  else if (outsideExit(nose.Centre)) status = 0x110;
  else if (twoCornerNose && outsideEntry(second.Centre)) status = 0x120;
  else if (twoCornerNose && outsideExit(second.Centre)) status = 0x110;
  else if (c2 <= R * R) status = 0x30;
  else if (within(R + entry.OffsetB)) status = 0x32;
  else if (within(R + exit.OffsetA)) status = 0x34;
  else if (within(R + entry.OffsetB + entry.FilletRadius)) status = 0x70;
  else if (within(R + exit.OffsetA + exit.FilletRadius)) status = 0xB0;
  else if (within(R + 2 * entry.FilletRadius + entry.OffsetB)) status = 0x70;
  else if (within(R + 2 * exit.FilletRadius + exit.OffsetA)) status = 0xB0;
  else if (nose.FilletRadius + nose.OffsetB + second.OffsetA + second.FilletRadius >
           entry.OffsetA + entry.FilletRadius + exit.OffsetB + exit.FilletRadius + alignmentDistance(entry.Centre) +
               alignmentDistance(exit.Centre))
    status = 0x130;
  else if (lineDistance2(exitLine, entry.Centre) < square(exit.FilletRadius + exit.OffsetB) ||
           lineDistance2(entryLine, exit.Centre) < square(entry.OffsetA + entry.FilletRadius))
    status = entry.FilletRadius + entry.OffsetB <= exit.FilletRadius + exit.OffsetB ? 0x88 : 0x41;
  island->Status = status;
  return status == 0;
}

bool PlaceSplitterCornerCentre(Junction*, JunctionArm*, JunctionIslandCorner* corner, const sPLine* lineA,
                               double signA, const sPLine* lineB, double signB, double extraGap) {
  if (!corner) return false;
  OwnedLine a, b;
  if (!OffsetLeft(lineA, (corner->OffsetA + corner->FilletRadius + extraGap / 2) * signA, &a) ||
      !OffsetLeft(lineB, (corner->OffsetB + corner->FilletRadius + extraGap / 2) * signB, &b))
    return false;
  sPoint p{};
  if (!FirstCrossing(&a, &b, &p)) return false;
  corner->Centre = p;
  return true;
}

bool PlaceSplitterCornerOnCrossLine(JunctionIslandCorner* corner, const sPLine* line, double distance, double sign,
                                    const sPoint* p1, const sPoint* p2) {
  if (!corner || !p1 || !p2) return false;
  if (distance == 0) {
    corner->Centre = Flat(*p1);
    return false;
  }
  OwnedLine offset;
  if (!OffsetLeft(line, distance * sign, &offset)) return false;
  sPoint p{};
  if (!SegmentCrossing(&offset, *p1, *p2, &p)) return false;
  corner->Centre = p;
  return true;
}

double SplitterIslandWidthAtDistance(Junction* junction, JunctionArm* arm, double distance, sPoint* entryPoint,
                                     sPoint* exitPoint, sPoint* alignmentPoint, sPLine* debugLine) {
  if (!junction || !arm || !(distance > 0)) return 0;
  if (debugLine) {
    DropsPLineVertexList(debugLine);
    sPLineFromCircle(debugLine, &arm->IntersectPoint, distance, 360, true);
  }
  OwnedLine hits;
  IntersectsPLineAndCircle(&hits, &arm->AdjustedAlignment, &arm->IntersectPoint, distance, nullptr, nullptr);
  if (!hits.line.FirstVertex) return 0;
  const sPoint P = Flat(hits.line.FirstVertex->Point);
  if (alignmentPoint) *alignmentPoint = P;
  double tangent = 0;
  if (!Project(&arm->AdjustedAlignment, P, nullptr, nullptr, nullptr, &tangent)) return 0;
  const sPoint a = Polar(P, 1000 * distance, tangent + kHalfTurn);
  const sPoint b = Polar(P, 1000 * distance, tangent - kHalfTurn);
  sPoint q1{}, q2{};
  if (!SegmentCrossing(EntryLine(arm), a, b, &q1) || !SegmentCrossing(ExitLine(arm), a, b, &q2)) return 0;
  if (entryPoint) *entryPoint = q1;
  if (exitPoint) *exitPoint = q2;
  return Distance2D(&q1, &q2);
}

int32_t ProcessSplitterTailGrip(Junction* junction, JunctionArm* arm, double distance, const sPoint* point,
                                sPoint* centre) {
  if (!point || !centre || !std::isfinite(point->x) || !std::isfinite(point->y) || !std::isfinite(distance))
    return -1;
  sPoint q1{}, q2{};
  const double width = SplitterIslandWidthAtDistance(junction, arm, distance, &q1, &q2, nullptr, nullptr);
  if (!(width > 0)) return -1;
  // The foot's share of the way from the entry side to the exit side.
  const double t = ((point->x - q1.x) * (q2.x - q1.x) + (point->y - q1.y) * (q2.y - q1.y)) / (width * width);
  if (t < 0 || t > 1) return -1;
  *centre = sPoint{q1.x + t * (q2.x - q1.x), q1.y + t * (q2.y - q1.y), 0};
  return 1;
}

int32_t SplitterIslandKerbMode(const JunctionArm* arm, int32_t side) {
  if (!arm) return -1;
  const JunctionArmSplitterIsland& island = arm->SplitterIsland;
  int32_t bit = 0;
  double radius = 0;
  switch (side) {
    case kIslandSideEntry: bit = kIslandEntryKerbShaped; radius = island.EntryKerb.Radius; break;
    case kIslandSideExit: bit = kIslandExitKerbShaped; radius = island.ExitKerb.Radius; break;
    case kIslandSideRoundelEnd: bit = kIslandRoundelKerbShaped; radius = island.ICDKerb.Radius; break;
    default: return kIslandKerbOffset;
  }
  if (!(island.Flags & bit)) return kIslandKerbFree;
  return radius > 0 ? kIslandKerbArc : kIslandKerbOffset;
}

void BuildSplitterIslandCrownLine(Junction* junction, JunctionArm* arm, sPLine* debugLine) {
  if (!junction || !arm) return;
  JunctionArmSplitterIsland* island = &arm->SplitterIsland;
  sPLine* crown = &island->ConstructionLines[kIslandCrownLine];
  DropsPLineVertexList(crown);
  const sPLine* entry = &island->EntryKerb.Line;
  if (!entry->FirstVertex || !island->ExitKerb.Line.FirstVertex) return;
  OwnedLine reversed;
  CopyLine(&reversed, &island->ExitKerb.Line);
  if (sPLine::IsALine(&reversed)) ReversesPLine(&reversed);
  // Both kerbs now run from the nose towards the roundabout; the crown takes
  // the midpoints of points an equal step along each, at least 1 m apart and
  // never more than the sampling limit of a line.
  const double metre = 1000 * Millimetre(junction);
  const double longest = std::max(sPLineLength(entry, nullptr), sPLineLength(&reversed, nullptr));
  const double step = std::max(metre, longest / kMaxDefinitionLineSamples);
  const sPLineVertex* a = entry->FirstVertex;
  const sPLineVertex* b = reversed.line.FirstVertex;
  sPoint pa = Flat(a->Point), pb = Flat(b->Point);
  // Moves the point the length along its line; false when the line ends.
  auto advance = [](const sPLineVertex*& v, sPoint& p, double length) {
    while (v && v->Next) {
      const double left = Distance2D(&p, &v->Next->Point);
      if (length <= left) {
        p = Towards(p, Flat(v->Next->Point), length);
        return true;
      }
      length -= left;
      v = v->Next;
      p = Flat(v->Point);
    }
    return false;
  };
  for (;;) {
    const sPoint mid{(pa.x + pb.x) / 2, (pa.y + pb.y) / 2, 0};
    AppendPolylineVertex(crown, &mid, false);
    if (debugLine) {
      AppendPolylineVertex(debugLine, &pa, false);
      AppendPolylineVertex(debugLine, &pb, false);
    }
    if (!advance(a, pa, step) || !advance(b, pb, step)) break;
  }
  if (!(island->Flags & kIslandSquareNose) && sPLine::IsALine(crown)) {
    const double outward = Bearing(crown->FirstVertex->Next->Point, crown->FirstVertex->Point);
    const sPoint before = Polar(crown->FirstVertex->Point, island->Corners[kIslandNoseCorner].FilletRadius, outward);
    PrependPolylineVertex(crown, &before);
  }
  if (sPLine::IsALine(crown)) {
    const sPoint& last = crown->LastVertex->Point;
    const sPoint ray = Polar(last, 250 * metre, Bearing(crown->LastVertex->Previous->Point, last));
    sPoint hit{};
    if (SegmentCrossing(&island->ICDKerb.Line, last, ray, &hit)) AppendPolylineVertex(crown, &hit, false);
  }
}

void ApplySplitterIslandDefaults(Junction* junction, JunctionArm* arm) {
  if (!arm) return;
  const double scale = junction ? CorvaldCadEntity::LengthScale(junction) : 1.0;
  const double half = 500000 * scale, fillet = 200000 * scale;
  JunctionArmSplitterIsland& island = arm->SplitterIsland;
  island.Flags = kIslandNewArmFlags;
  for (JunctionIslandCorner& corner : island.Corners) {
    corner.OffsetA = corner.OffsetB = half;
    corner.FilletRadius = 0;
  }
  island.Corners[kIslandEntryCorner].FilletRadius = fillet;
  island.Corners[kIslandExitCorner].FilletRadius = fillet;
  island.EntryKerb.Radius = island.ExitKerb.Radius = island.ICDKerb.Radius = 0;
  const JunctionStandard* standard = junction ? junction->Standard : nullptr;
  if (!standard) return;
  auto set = [&](const DesignStandardsValue& value, std::initializer_list<double*> targets) {
    if (!(value.ValueBits & kValueDefaultSet)) return;
    for (double* target : targets) *target = value.DefaultValue * scale;
  };
  JunctionIslandCorner* c = island.Corners;
  set(standard->SplitterIsland.Length, {&island.IslandLength});
  const DesignStandard_JunctionArmIslandKerb* k = standard->IslandKerbs;
  set(k[0].Radius, {&island.EntryKerb.Radius});
  set(k[0].StartOffset, {&c[kIslandNoseCorner].OffsetB, &c[kIslandSecondNoseCorner].OffsetB});
  set(k[0].EndOffset, {&c[kIslandEntryCorner].OffsetA});
  set(k[0].FilletRadius, {&c[kIslandEntryCorner].FilletRadius});
  set(k[1].Radius, {&island.ExitKerb.Radius});
  set(k[1].StartOffset, {&c[kIslandNoseCorner].OffsetA, &c[kIslandSecondNoseCorner].OffsetA});
  set(k[1].EndOffset, {&c[kIslandExitCorner].OffsetB});
  set(k[1].FilletRadius, {&c[kIslandExitCorner].FilletRadius});
  set(k[2].Radius, {&island.ICDKerb.Radius});
  set(k[2].StartOffset, {&c[kIslandExitCorner].OffsetA});
  set(k[2].EndOffset, {&c[kIslandEntryCorner].OffsetB});
  set(k[2].FilletRadius, {&c[kIslandNoseCorner].FilletRadius});
}

sPLineVertex* InsertVertexAtPointNear(sPLine* polyline, const sPoint* point, sPLineVertex* start, double tolerance) {
  if (!polyline || !point || !polyline->FirstVertex) return nullptr;
  sPLineVertex* v = start && sPLine::VertexBelongs(polyline, start) ? start : polyline->FirstVertex;
  for (; v; v = v->Next) {
    const double d = Distance2D(point, &v->Point);
    if (d <= tolerance) return v;
    if (!v->Next) return nullptr;
    if (d < Distance2D(&v->Point, &v->Next->Point))
      if (sPLineVertex* inserted = InsertsPLineVertexAtPoint(polyline, v, point, tolerance)) return inserted;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// The crossing through the island

namespace {

// One bend of a crossing kerb; without a fillet all four points are the
// bend itself.
struct CrossingCorner {
  sPoint point{};
  sPoint tangentA{};  // on the segment before the bend (the outline at an end)
  sPoint tangentB{};  // on the segment after the bend
  sPoint centre{};
  double radius = 0;
  bool filleted = false;
};

// The radii a division may use: entry (the ends), internal and external.
struct CrossingRadii {
  double entry = 0, internal = 0, external = 0;
};

sPoint Head(const sPLine* line) { return Flat(line->FirstVertex->Point); }
sPoint Tail(const sPLine* line) { return Flat(line->LastVertex->Point); }

bool Complete(const JunctionArmCrossing& crossing) {
  return sPLine::IsALine(&crossing.InnerLine) && sPLine::IsALine(&crossing.OuterLine);
}

void SetLine(sPLine* line, std::initializer_list<sPoint> points) {
  DropsPLineVertexList(line);
  for (const sPoint& p : points) AppendPolylineVertex(line, &p, false);
}

void AddCrossingWarning(Junction* junction, const JunctionArm* arm, int16_t test, int32_t side) {
  char16_t label[256] = {};
  char16_t sideText[64] = {};
  FormatArmWarningLabel(arm, side, 0, label, 256, sideText, 64, nullptr, 0);
  WarningSymbol* symbol = nullptr;
  AddWarningSymbol(&junction->Warnings, 0, test, static_cast<int16_t>(arm->ArmIndex), 0, label, sideText, nullptr,
                   nullptr, nullptr, nullptr, nullptr, &arm->IntersectPoint, nullptr, &junction->HostData, &symbol);
  if (symbol) {
    symbol->DisplayLocation = arm->IntersectPoint;
    symbol->GripLocation = arm->IntersectPoint;
  }
}

// A radius warning once per arm, at the crossing's first kerb point.
void AddRadiusWarning(Junction* junction, const JunctionArm* arm, int16_t test) {
  const int16_t id = static_cast<int16_t>(arm->ArmIndex);
  if (FindWarningSymbol(&junction->Warnings, test, id, 0, nullptr) == 1) return;
  const sPoint& at = arm->SplitterIsland.Crossing.IntersectPoints[0];
  char16_t label[256] = {};
  FormatArmWarningLabel(arm, -1, 0, label, 256, nullptr, 0, nullptr, 0);
  WarningSymbol* symbol = nullptr;
  AddWarningSymbol(&junction->Warnings, 0, test, id, 0, label, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                   &at, nullptr, &junction->HostData, &symbol);
  if (symbol) {
    symbol->DisplayLocation = at;
    symbol->GripLocation = at;
  }
}

// The crossing of the infinite lines a1-a2 and b1-b2.
bool LineCrossing(const sPoint& a1, const sPoint& a2, const sPoint& b1, const sPoint& b2, sPoint* point) {
  const double det = (a2.x - a1.x) * (b2.y - b1.y) - (a2.y - a1.y) * (b2.x - b1.x);
  const double scale = Distance2D(&a1, &a2) * Distance2D(&b1, &b2);
  if (!(std::fabs(det) > 1e-12 * scale)) return false;
  const double t = ((b1.x - a1.x) * (b2.y - b1.y) - (b1.y - a1.y) * (b2.x - b1.x)) / det;
  *point = sPoint{a1.x + t * (a2.x - a1.x), a1.y + t * (a2.y - a1.y), 0};
  return true;
}

// Whether the point lies beyond the crossing's head: on the other side of
// the perpendicular through the head than the crossing's last vertex.
bool BeyondHead(const sPLine* line, const sPoint& point) {
  const sPoint head = Head(line), tail = Tail(line);
  const double dx = tail.x - head.x, dy = tail.y - head.y;
  const double side = (point.x - head.x) * dx + (point.y - head.y) * dy;
  return side < 0;
}

// The signed side of the point from the line a -> b (positive to the left).
double SideOf(const sPoint& a, const sPoint& b, const sPoint& p) {
  return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

// The segment p1-p2, lengthened by d at both ends, crosses the line exactly
// once, within d of one of its ends.
bool SegmentMeetsLineNearEnd(const sPoint& p1, const sPoint& p2, double d, const sPLine* line) {
  const double angle = Bearing(p1, p2);
  const sPoint a = Polar(p1, d, angle + std::numbers::pi), b = Polar(p2, d, angle);
  OwnedLine hits;
  IntersectsPLineAndLine(&hits, line, &a, &b, false, nullptr, nullptr);
  if (sPLine::Vertexes(&hits.line) != 1) return false;
  const sPoint& x = hits.line.FirstVertex->Point;
  return Distance2D(&x, &p1) <= d || Distance2D(&x, &p2) <= d;
}

struct Division {
  Junction* junction;
  JunctionArm* arm;
  JunctionIslandCrossing* crossing;
  double s;
  bool refugeInner = false;  // the inner kerb's first bend is nearer the arm's intersect point
};

// The fillet of the radius at a bend between the segment from `before` into
// the bend and the segment out of it towards `after`; each is lengthened by
// 10 m at its far end and 3 m past the bend.
bool FilletAt(const Division& d, const sPoint& before, const sPoint& bend, const sPoint& after, double radius,
              CrossingCorner* corner) {
  corner->point = corner->tangentA = corner->tangentB = corner->centre = bend;
  corner->radius = 0;
  corner->filleted = false;
  if (!(radius > 0)) return false;
  const double metre = 1000 * Millimetre(d.junction);
  const double in = Bearing(before, bend), out = Bearing(bend, after);
  const sPoint p1 = Polar(before, 10 * metre, in + std::numbers::pi);
  sPoint p2 = Polar(bend, 3 * metre, in);
  sPoint p3 = Polar(bend, 3 * metre, out + std::numbers::pi);
  const sPoint p4 = Polar(after, 10 * metre, out);
  sPoint centre{};
  double start = 0, sweep = 0;
  if (LineFillet(&p1, &p2, &p3, &p4, radius, &centre, &start, &sweep) != 1) return false;
  corner->tangentA = Flat(p2);
  corner->tangentB = Flat(p3);
  corner->centre = centre;
  corner->radius = radius;
  corner->filleted = true;
  return true;
}

double TangentLength(const CrossingCorner& c, bool before) {
  return Distance2D(&c.point, before ? &c.tangentA : &c.tangentB);
}

// A kerb line across the island with its corners: the ends where it meets
// the outline, the bends between.
struct CrossingKerb {
  OwnedLine line;                     // the kerb's points from the entry kerb to the exit kerb
  sPoint outlineDirectionStart{};     // unit direction of the outline piece kept at the start
  sPoint outlineDirectionEnd{};       // and at the end
  std::vector<CrossingCorner> corners;
  bool inner = true;
};

// Builds a kerb (inner or outer) from its crossing line: trimmed, offset
// away from the crossing and cut with the island's entry and exit kerbs.
bool BuildCrossingKerb(Division& d, bool inner, CrossingKerb* kerb) {
  JunctionArmSplitterIsland& island = d.arm->SplitterIsland;
  JunctionIslandCrossing& crossing = *d.crossing;
  const double e = 10000 * Millimetre(d.junction);
  OwnedLine copy;
  CopyLine(&copy, inner ? &crossing.InnerLine : &crossing.OuterLine);
  if (crossing.Type != 2 && sPLine::Vertexes(&copy) > 3) {
    DropVerticesFrom(copy.line.LastVertex, true);
    DropVerticesFrom(copy.line.FirstVertex, false);
  }
  if (!sPLine::IsALine(&copy)) return false;
  kerb->inner = inner;
  sPLine* line = &kerb->line;
  DropsPLineVertexList(line);
  if (!CreateOffsetsPline(line, &copy, (inner ? d.s : -d.s) * crossing.KerbOffset, false, false, false) ||
      !sPLine::IsALine(line))
    CopyLine(line, &copy);
  if (crossing.Type != 2) {
    sPLineVertex* first = line->FirstVertex;
    first->Point = Polar(first->Point, e, Bearing(first->Next->Point, first->Point));
    sPLineVertex* last = line->LastVertex;
    last->Point = Polar(last->Point, e, Bearing(last->Previous->Point, last->Point));
  }
  // Inner kerb: the last crossing with the entry kerb and the first with the
  // exit kerb; outer kerb: the first with the entry kerb and the last with
  // the exit kerb, each in the order along the island kerb.
  auto crossingAlong = [&](const sPLine* islandKerb, bool lastAlong, sPoint* point) {
    OwnedLine hits;
    Intersect2sPLines(&hits, islandKerb, line, nullptr, nullptr, false, nullptr, nullptr, false, 0);
    bool found = false;
    double best = 0;
    for (const sPLineVertex* v = hits.line.FirstVertex; v; v = v->Next) {
      const double along = DistanceAlongPolylineToPoint(islandKerb, &v->Point);
      if (!found || (lastAlong ? along > best : along < best)) {
        best = along;
        *point = Flat(v->Point);
        found = true;
      }
    }
    return found;
  };
  sPoint a{}, b{};
  if (!crossingAlong(&island.EntryKerb.Line, inner, &a)) {
    crossing.Flags |= kIslandCrossingMissesEntryKerb;
    return false;
  }
  if (!crossingAlong(&island.ExitKerb.Line, !inner, &b)) {
    crossing.Flags |= kIslandCrossingMissesExitKerb;
    return false;
  }
  // The line from A to B: its ends moved onto the island kerbs, dropping the
  // vertices beyond them. A direct crossing's bend that lies outside the
  // island, on the carriageway side of the kerb it enters by, goes with them.
  TrimPolylineAtPoint(line, &a, false, true);
  TrimPolylineAtPoint(line, &b, true, true);
  if (!sPLine::IsALine(line)) {
    // The kerb meets the exit kerb before it leaves the entry kerb: nothing
    // of it lies in the island, which cannot be divided along it.
    crossing.Flags |= kIslandCrossingFallback;
    return false;
  }
  line->FirstVertex->Point = a;
  line->LastVertex->Point = b;
  return true;
}

// The bends of a kerb with their fillets. The outline direction at each end
// points along the piece of outline the kerb's island keeps.
void BuildIslandCrossingCorners(Division& d, CrossingKerb* kerb, const sPLine* outline, const CrossingRadii& radii) {
  JunctionIslandCrossing& crossing = *d.crossing;
  const sPLine* line = &kerb->line;
  kerb->corners.clear();
  std::vector<sPoint> points;
  for (const sPLineVertex* v = line->FirstVertex; v; v = v->Next) points.push_back(Flat(v->Point));
  // A small entry radius leaves out a bend closer to the end than it.
  if (crossing.EntryCornerRadius < 50 * Millimetre(d.junction) && points.size() > 3) {
    if (Distance2D(&points[1], &points[0]) < crossing.EntryCornerRadius) points.erase(points.begin() + 1);
    const size_t m = points.size();
    if (m > 3 && Distance2D(&points[m - 2], &points[m - 1]) < crossing.EntryCornerRadius)
      points.erase(points.begin() + static_cast<std::ptrdiff_t>(m - 2));
  }
  // A straight or direct crossing whose bend lies within 50 mm of where the
  // kerb leaves the outline would leave a segment too short to fillet: the
  // bend goes and the kerb still ends on the outline.
  if (crossing.Type == 1 || crossing.Type == 2) {
    const double close = 50 * Millimetre(d.junction);
    if (points.size() > 2 && Distance2D(&points[1], &points[0]) < close) points.erase(points.begin() + 1);
    const size_t m = points.size();
    if (m > 2 && Distance2D(&points[m - 2], &points[m - 1]) < close)
      points.erase(points.begin() + static_cast<std::ptrdiff_t>(m - 2));
  }
  const size_t n = points.size();
  if (n < 2) return;
  double tangent = 0;
  auto outlineDirection = [&](const sPoint& at, bool forward) {
    Project(outline, at, nullptr, nullptr, nullptr, &tangent);
    return forward ? tangent : tangent + std::numbers::pi;
  };
  // The inner kerb keeps the outline after its start (towards the
  // roundabout) and before its end; the outer kerb the reverse.
  const double startOut = outlineDirection(points.front(), kerb->inner);
  const double endOut = outlineDirection(points.back(), !kerb->inner);
  const double metre = 1000 * Millimetre(d.junction);
  CrossingCorner first;
  FilletAt(d, Polar(points.front(), metre, startOut), points.front(), points[1], radii.entry, &first);
  kerb->corners.push_back(first);
  const bool own = kerb->inner == d.refugeInner;
  for (size_t i = 1; i + 1 < n; ++i) {
    // The first bend takes the kerb's own radius, the second the other.
    const double r = (own == (i == 1)) ? radii.internal : radii.external;
    CrossingCorner bend;
    FilletAt(d, points[i - 1], points[i], points[i + 1], r, &bend);
    kerb->corners.push_back(bend);
  }
  CrossingCorner last;
  FilletAt(d, points[n - 2], points.back(), Polar(points.back(), metre, endOut), radii.entry, &last);
  kerb->corners.push_back(last);
  kerb->outlineDirectionStart = sPoint{std::cos(startOut), std::sin(startOut), 0};
  kerb->outlineDirectionEnd = sPoint{std::cos(endOut), std::sin(endOut), 0};
}

bool CheckIslandCrossingCorners(const Division& d, const CrossingKerb& kerb) {
  const JunctionArmSplitterIsland& island = d.arm->SplitterIsland;
  const JunctionIslandCrossing& crossing = *d.crossing;
  const std::vector<CrossingCorner>& c = kerb.corners;
  if (c.size() < 2) return false;
  const double half = 500 * Millimetre(d.junction);
  if (crossing.Type == 2 && kerb.inner && c.size() == 3 && DistanceToLine(&island.ICDKerb.Line, c[1].point) < half)
    return false;
  if (crossing.Type == 3 && c.size() == 4) {
    if (kerb.inner) {
      if (SegmentMeetsLineNearEnd(c[0].point, c[1].point, half, &island.ExitKerb.Line) ||
          SegmentMeetsLineNearEnd(c[2].point, c[3].point, half, &island.EntryKerb.Line) ||
          SegmentMeetsLineNearEnd(c[1].point, c[2].point, half, &island.ICDKerb.Line))
        return false;
    } else {
      if (Distance2D(&c[0].point, &c[1].point) < half || Distance2D(&c[2].point, &c[3].point) < half) return false;
      const sPLine* exitKerb = &island.ExitKerb.Line;
      const sPLine* entryKerb = &island.EntryKerb.Line;
      if (!TwoPointsOnSameSideOfPolyline(exitKerb, &c[0].point, &c[1].point) ||
          !TwoPointsOnSameSideOfPolyline(entryKerb, &c[2].point, &c[3].point))
        return false;
      if (SegmentMeetsLineNearEnd(c[0].point, c[1].point, half, exitKerb) ||
          SegmentMeetsLineNearEnd(c[2].point, c[3].point, half, entryKerb))
        return false;
    }
  }
  const JunctionIslandCorner& nose = island.Corners[kIslandNoseCorner];
  const JunctionIslandCorner& exitNose =
      (island.Flags & kIslandSingleNose) ? nose : island.Corners[kIslandSecondNoseCorner];
  const sPoint r1 = kerb.inner ? island.Corners[kIslandEntryCorner].TangentPointA : nose.TangentPointB;
  const sPoint r2 = kerb.inner ? island.Corners[kIslandExitCorner].TangentPointB : exitNose.TangentPointA;
  const sPoint& a = c.front().point;
  const sPoint& b = c.back().point;
  if (SideOf(a, b, r1) * SideOf(a, b, r2) < 0) return false;
  if (!kerb.inner && Distance2D(&a, &b) < Distance2D(&r1, &r2)) return false;
  return true;
}

// Tests the fillets of a kerb against each other, the crossing line and
// the island's own corners; a radius that does not fit is zeroed in radii
// (for this calculation only) and its warning collected.
void CheckIslandCrossingCornerRadii(const Division& d, CrossingKerb* kerb, const sPoint& endPointA,
                                    const sPoint& endPointB, const sPLine* crossingLine, CrossingRadii* radii,
                                    std::vector<int16_t>* warnings) {
  std::vector<CrossingCorner>& c = kerb->corners;
  const size_t n = c.size();
  if (n < 2) return;
  const bool own = kerb->inner == d.refugeInner;
  auto overlap = [&](size_t i, size_t j) {
    return c[i].filleted && c[j].filleted &&
           Distance2D(&c[i].point, &c[j].point) < TangentLength(c[i], false) + TangentLength(c[j], true);
  };
  auto warn = [&](int16_t id) {
    if (std::find(warnings->begin(), warnings->end(), id) == warnings->end()) warnings->push_back(id);
  };
  const int16_t entryAndOwn = own ? kWarningIslandEntryAndInternalRadii : kWarningIslandEntryAndExternalRadii;
  const int16_t entryAndOther = own ? kWarningIslandEntryAndExternalRadii : kWarningIslandEntryAndInternalRadii;
  if (n == 2) {
    if (overlap(0, 1)) {
      radii->entry = 0;
      warn(kWarningIslandEntryCornerRadius);
    }
  } else if (n == 3) {
    if (overlap(0, 1) || overlap(1, 2)) {
      radii->entry = 0;
      (own ? radii->internal : radii->external) = 0;
      warn(entryAndOwn);
    }
  } else {
    if (overlap(0, 1)) {
      radii->entry = 0;
      warn(entryAndOwn);
    }
    if (overlap(1, 2)) {
      radii->internal = radii->external = 0;
      warn(kWarningIslandInternalAndExternalRadii);
    }
    if (overlap(n - 2, n - 1)) {
      radii->entry = 0;
      warn(entryAndOther);
    }
  }
  // An internal fillet that reaches over the crossing line.
  for (size_t i = 1; i + 1 < n; ++i) {
    if (!c[i].filleted || !sPLine::IsALine(crossingLine)) continue;
    if (DistanceToLine(crossingLine, c[i].centre) < c[i].radius) {
      const bool internal = own == (i == 1);
      (internal ? radii->internal : radii->external) = 0;
      warn(internal ? kWarningIslandInternalRadiusCrossesCrossing : kWarningIslandExternalRadiusCrossesCrossing);
    }
  }
  // An end fillet that runs past the island corner's own fillet.
  auto pastCorner = [&](const CrossingCorner& corner, const sPoint& onOutline, const sPoint& reference) {
    return corner.filleted && Distance2D(&corner.point, &onOutline) > Distance2D(&corner.point, &reference);
  };
  if (pastCorner(c.front(), c.front().tangentA, endPointA) || pastCorner(c.back(), c.back().tangentB, endPointB)) {
    radii->entry = 0;
    warn(kWarningIslandEntryCornerRadius);
  }
}

// The kerb with its fillets as bulge arcs, from the outline at its start to
// the outline at its end.
void FilletIslandCrossingKerb(Division& d, CrossingKerb* kerb, const CrossingRadii& radii, const sPLine* outline,
                              sPLine* out) {
  DropsPLineVertexList(out);
  // Rebuilt with the radii that fit.
  BuildIslandCrossingCorners(d, kerb, outline, radii);
  const std::vector<CrossingCorner>& c = kerb->corners;
  if (c.size() < 2) return;
  const double tolerance = Millimetre(d.junction) / 100;
  auto arc = [&](const CrossingCorner& corner) {
    OwnedLine piece;
    if (AppendBulgeArc(&corner.tangentA, &corner.tangentB, &corner.centre, corner.radius, &piece, nullptr, false) == 1)
      Join(out, &piece, tolerance);
    else
      AppendPolylineVertex(out, &corner.point, false);
  };
  const CrossingCorner& first = c.front();
  if (first.filleted) {
    // At the start the fillet runs from the outline onto the kerb.
    arc(first);
  } else {
    AppendPolylineVertex(out, &first.point, false);
  }
  for (size_t i = 1; i + 1 < c.size(); ++i) {
    if (c[i].filleted)
      arc(c[i]);
    else
      AppendPolylineVertex(out, &c[i].point, false);
  }
  const CrossingCorner& last = c.back();
  if (last.filleted)
    arc(last);
  else
    AppendPolylineVertex(out, &last.point, false);
}

// The vertex of the outline at the point, inserted where needed.
sPLineVertex* OutlineVertexAt(const Junction* junction, sPLine* outline, const sPoint& point) {
  sPoint foot{};
  sPLineVertex* segment = nullptr;
  if (!Project(outline, point, &foot, nullptr, &segment) || !segment) return nullptr;
  if (sPLineVertex* v = InsertsPLineVertexAtPoint(outline, segment, &foot, Millimetre(junction) / 10)) return v;
  return segment;
}

}  // namespace

bool CalculateSplitterIslandCrossing(Junction* junction, JunctionArm* arm) {
  RecordJunctionCall("CalculateSplitterIslandCrossing");
  if (!junction || !arm || junction->Type != kJunctionKindRoundabout) return false;
  JunctionIslandCrossing& crossing = arm->SplitterIsland.Crossing;
  DropsPLineVertexList(&crossing.InnerLine);
  DropsPLineVertexList(&crossing.OuterLine);
  crossing.Flags = 0;
  const bool definitionLines = sPLine::IsALine(EntryLine(arm)) && sPLine::IsALine(ExitLine(arm));
  const JunctionArmCrossing& entry = arm->Entry.Crossing;
  const JunctionArmCrossing& exit = arm->Exit.Crossing;
  const bool entryMissing = !definitionLines || !Complete(entry);
  const bool exitMissing = !definitionLines || !Complete(exit);
  // Without its entry half the crossing through the island cannot be made
  // at all: the exit half is reported as well.
  if (entryMissing) AddCrossingWarning(junction, arm, 310, 0);
  if (exitMissing || entryMissing) AddCrossingWarning(junction, arm, 311, 1);
  if (entryMissing || exitMissing) return false;

  const sPoint ei = Head(&entry.InnerLine), eo = Head(&entry.OuterLine);
  const sPoint xi = Head(&exit.InnerLine), xo = Head(&exit.OuterLine);
  const sPoint* ip = crossing.IntersectPoints;
  bool found = false;
  bool carried = false;
  auto typeOne = [&] {
    SetLine(&crossing.InnerLine, {ei, ip[0], ip[2], xi});
    SetLine(&crossing.OuterLine, {eo, ip[1], ip[3], xo});
    carried = true;
  };
  switch (crossing.Type) {
    case 1:
      found = FindIslandCrossingKerbPoints(junction, arm);
      if (found) typeOne();
      break;
    case 2: {
      found = FindIslandCrossingKerbPoints(junction, arm);
      if (!found) break;
      const double R = JunctionRoundabout::OutsideETWRadius(junction);
      sPoint x1{}, x2{};
      const bool meets =
          LineCrossing(ei, Tail(&entry.InnerLine), xi, Tail(&exit.InnerLine), &x1) &&
          LineCrossing(eo, Tail(&entry.OuterLine), xo, Tail(&exit.OuterLine), &x2) &&
          Distance2DSQRD(&x1, &junction->Location) >= R * R && Distance2DSQRD(&x2, &junction->Location) >= R * R &&
          BeyondHead(&entry.InnerLine, x1) && BeyondHead(&exit.InnerLine, x1) && BeyondHead(&entry.OuterLine, x2) &&
          BeyondHead(&exit.OuterLine, x2);
      if (meets) {
        SetLine(&crossing.InnerLine, {ei, x1, xi});
        SetLine(&crossing.OuterLine, {eo, x2, xo});
        carried = true;
      } else {
        typeOne();
      }
      break;
    }
    case 3: {
      found = FindIslandCrossingKerbPoints(junction, arm);
      if (!found || !(crossing.RefugeWidth > 0)) break;
      const sPoint& c = junction->Location;
      // One crossing must lie wholly nearer the junction than the other:
      // its far edge nearer than the other's near edge. Crossings side by
      // side get no refuge.
      auto nearer = [&](int32_t i, int32_t j) { return Distance2D(&ip[i], &c) < Distance2D(&ip[j], &c); };
      const bool a = nearer(1, 2);  // the entry crossing is the nearer
      const bool b = nearer(3, 0);  // the exit crossing is
      if (a == b) break;
      const JunctionArmSplitterIsland& island = arm->SplitterIsland;
      // The refuge's centre line: from the middle of the island across the
      // nearer crossing to the middle across the farther one.
      auto middle = [&](const sPoint& p, const sPLine* otherKerb, sPoint* m) {
        OwnedLine hits;
        IntersectsPLineAndCircle(&hits, otherKerb, &c, Distance2D(&p, &c), nullptr, nullptr);
        if (!hits.line.FirstVertex) return false;
        const sPoint q = Flat(hits.line.FirstVertex->Point);
        *m = sPoint{(p.x + q.x) / 2, (p.y + q.y) / 2, 0};
        return true;
      };
      const sPoint p1 = a ? ip[0] : ip[2];
      const sPoint p2 = b ? ip[1] : ip[3];
      sPoint m1{}, m2{};
      if (!middle(p1, a ? &island.ExitKerb.Line : &island.EntryKerb.Line, &m1) ||
          !middle(p2, b ? &island.ExitKerb.Line : &island.EntryKerb.Line, &m2) || Distance2D(&m1, &m2) <= 0)
        break;
      const double s = Side(junction);
      const double phi = Bearing(m1, m2);
      const double w = crossing.RefugeWidth / 2;
      sPoint* r = crossing.RefugePoints;
      r[0] = Polar(m1, w, phi + s * kHalfTurn);
      r[1] = Polar(m2, w, phi + s * kHalfTurn);
      r[2] = Polar(m1, w, phi - s * kHalfTurn);
      r[3] = Polar(m2, w, phi - s * kHalfTurn);
      // Each refuge point slides along its refuge side to the line across
      // the refuge through its kerb point.
      const double across = 2 * JunctionRoundabout::OutsideETWRadius(junction);
      auto slide = [&](int32_t refuge, int32_t point) {
        const sPoint& k = ip[point];
        const sPoint far = Polar(k, across, phi + kHalfTurn);
        const sPoint sideStart = refuge < 2 ? r[0] : r[2];
        const sPoint sideEnd = refuge < 2 ? r[1] : r[3];
        sPoint x{};
        if (LineCrossing(sideStart, sideEnd, k, far, &x)) r[refuge] = x;
      };
      if (!b) {
        slide(2, 0), slide(0, 1), slide(3, 2), slide(1, 3);
        SetLine(&crossing.InnerLine, {ei, ip[0], r[2], r[3], ip[2], xi});
        SetLine(&crossing.OuterLine, {eo, ip[1], r[0], r[1], ip[3], xo});
        crossing.Flags |= kIslandCrossingRefugeEntryNearer;
      } else {
        slide(1, 0), slide(3, 1), slide(0, 2), slide(2, 3);
        SetLine(&crossing.InnerLine, {ei, ip[0], r[1], r[0], ip[2], xi});
        SetLine(&crossing.OuterLine, {eo, ip[1], r[3], r[2], ip[3], xo});
      }
      carried = true;
      break;
    }
    default:
      break;
  }
  if (!carried) {
    SetLine(&crossing.InnerLine, {ei, xi});
    SetLine(&crossing.OuterLine, {eo, xo});
    crossing.Flags |= kIslandCrossingFallback;
    crossing.Flags &= ~kIslandCrossingRefugeEntryNearer;
    return false;
  }
  if (found) DivideSplitterIsland(junction, arm);
  // A division that failed has left its bit: the island stays whole.
  return (crossing.Flags & kIslandDivisionFailed) == 0;
}

bool FindIslandCrossingKerbPoints(Junction* junction, JunctionArm* arm) {
  if (!junction || !arm) return false;
  JunctionArmSplitterIsland& island = arm->SplitterIsland;
  JunctionIslandCrossing& crossing = island.Crossing;
  const double e = 40 * JunctionRoundabout::OutsideETWRadius(junction);
  const sPLine* lines[4] = {&arm->Entry.Crossing.InnerLine, &arm->Entry.Crossing.OuterLine,
                            &arm->Exit.Crossing.InnerLine, &arm->Exit.Crossing.OuterLine};
  const JunctionIslandCorner& nose = island.Corners[kIslandNoseCorner];
  const JunctionIslandCorner& exitNose = TwoCornerNose(&island) ? island.Corners[kIslandSecondNoseCorner] : nose;
  for (int32_t i = 0; i < 4; ++i) {
    const int32_t bit = 0x10 << i;
    crossing.Flags |= bit;
    if (!sPLine::IsALine(lines[i])) continue;
    const bool entrySide = i < 2;
    const sPoint head = Head(lines[i]), tail = Tail(lines[i]);
    const double angle = Bearing(head, tail);
    const sPoint a = Polar(head, e, angle + std::numbers::pi), b = Polar(tail, e, angle);
    const sPoint& c1 = entrySide ? island.Corners[kIslandEntryCorner].Centre : island.Corners[kIslandExitCorner].Centre;
    const sPoint& c2 = entrySide ? nose.Centre : exitNose.Centre;
    if (LinesIntersectWithinLength(&a, &b, &c1, &c2, nullptr) != 1) continue;
    sPoint point{};
    if (!SegmentCrossing(entrySide ? &island.EntryKerb.Line : &island.ExitKerb.Line, a, b, &point)) continue;
    crossing.IntersectPoints[i] = point;
    crossing.Flags &= ~bit;
  }
  return (crossing.Flags & kIslandCrossingPointsMissing) == 0;
}

void DivideSplitterIsland(Junction* junction, JunctionArm* arm) {
  if (!junction || !arm) return;
  JunctionArmSplitterIsland& island = arm->SplitterIsland;
  JunctionIslandCrossing& crossing = island.Crossing;
  if (sPLine::IsEmpty(&crossing.InnerLine) || sPLine::IsEmpty(&crossing.OuterLine)) return;
  DropsPLineVertexList(&island.KerbLine1);
  // An outline without vertices has none to divide at.
  if (!sPLine::IsALine(&island.KerbLine0)) {
    crossing.Flags |= kIslandCrossingFallback;
    return;
  }
  Division d{junction, arm, &crossing, Side(junction)};
  CrossingKerb inner, outer;
  if (!BuildCrossingKerb(d, true, &inner)) return;
  if (crossing.Type == 3 && sPLine::Vertexes(&inner.line) >= 3) {
    const sPoint& second = inner.line.line.FirstVertex->Next->Point;
    const sPoint& lastButOne = inner.line.line.LastVertex->Previous->Point;
    d.refugeInner = Distance2DSQRD(&second, &arm->IntersectPoint) < Distance2DSQRD(&lastButOne, &arm->IntersectPoint);
  }
  if (!BuildCrossingKerb(d, false, &outer)) return;
  const sPLine* outline = &island.KerbLine0;
  const CrossingRadii asked{crossing.EntryCornerRadius, crossing.InternalCornerRadius, crossing.ExternalCornerRadius};
  std::vector<int16_t> warnings;
  CrossingRadii innerRadii = asked, outerRadii = asked;
  const JunctionIslandCorner& nose = island.Corners[kIslandNoseCorner];
  const JunctionIslandCorner& exitNose = TwoCornerNose(&island) ? island.Corners[kIslandSecondNoseCorner] : nose;
  BuildIslandCrossingCorners(d, &inner, outline, asked);
  if (!CheckIslandCrossingCorners(d, inner)) {
    crossing.Flags |= kIslandCrossingCornersInvalid;
    return;
  }
  CheckIslandCrossingCornerRadii(d, &inner, island.Corners[kIslandEntryCorner].TangentPointA,
                                 island.Corners[kIslandExitCorner].TangentPointB, &crossing.InnerLine, &innerRadii,
                                 &warnings);
  BuildIslandCrossingCorners(d, &outer, outline, asked);
  if (!CheckIslandCrossingCorners(d, outer)) {
    crossing.Flags |= kIslandCrossingCornersInvalid;
    return;
  }
  CheckIslandCrossingCornerRadii(d, &outer, nose.TangentPointB, exitNose.TangentPointA, &crossing.OuterLine,
                                 &outerRadii, &warnings);
  for (int16_t id : warnings) AddRadiusWarning(junction, arm, id);
  const CrossingRadii used{std::min(innerRadii.entry, outerRadii.entry),
                           std::min(innerRadii.internal, outerRadii.internal),
                           std::min(innerRadii.external, outerRadii.external)};
  OwnedLine innerKerb, outerKerb;
  FilletIslandCrossingKerb(d, &inner, used, outline, &innerKerb);
  FilletIslandCrossingKerb(d, &outer, used, outline, &outerKerb);
  if (!sPLine::IsALine(&innerKerb) || !sPLine::IsALine(&outerKerb)) {
    crossing.Flags |= kIslandCrossingFallback;
    return;
  }
  // The outline with vertices where the kerbs leave it; the piece between
  // the inner kerb's ends is the island on the junction side, the rest
  // outside the outer kerb's ends the island on the approach side.
  OwnedLine o;
  CopyLine(&o, outline);
  o.line.Closed = 0;
  AppendPolylineVertex(&o, &o.line.FirstVertex->Point, false);
  sPLineVertex* va = OutlineVertexAt(junction, &o, innerKerb.line.FirstVertex->Point);
  sPLineVertex* vb = OutlineVertexAt(junction, &o, innerKerb.line.LastVertex->Point);
  sPLineVertex* vc = OutlineVertexAt(junction, &o, outerKerb.line.FirstVertex->Point);
  sPLineVertex* vd = OutlineVertexAt(junction, &o, outerKerb.line.LastVertex->Point);
  auto rank = [&](const sPLineVertex* v) {
    int32_t i = 0;
    for (const sPLineVertex* w = o.line.FirstVertex; w; w = w->Next, ++i)
      if (w == v) return i;
    return -1;
  };
  const int32_t ra = rank(va), rb = rank(vb), rc = rank(vc), rd = rank(vd);
  if (ra < 0 || rb < 0 || rc < 0 || rd < 0 || !(rc <= ra && ra < rb && rb <= rd)) {
    crossing.Flags |= kIslandCrossingFallback;
    return;
  }
  const double tolerance = Millimetre(junction) / 100;
  OwnedLine junctionSide, approachSide;
  for (const sPLineVertex* v = va; v; v = v->Next) {
    AppendVertexCopy(&junctionSide, v);
    if (v == vb) break;
  }
  junctionSide.line.LastVertex->Bulge = 0;
  OwnedLine reversed;
  CopyLine(&reversed, &innerKerb);
  ReversesPLine(&reversed);
  Join(&junctionSide, &reversed, tolerance);
  if (Distance2D(&junctionSide.line.LastVertex->Point, &junctionSide.line.FirstVertex->Point) <= tolerance)
    DropVerticesFrom(junctionSide.line.LastVertex, true);
  for (const sPLineVertex* v = o.line.FirstVertex; v; v = v->Next) {
    AppendVertexCopy(&approachSide, v);
    if (v == vc) break;
  }
  approachSide.line.LastVertex->Bulge = 0;
  Join(&approachSide, &outerKerb, tolerance);
  OwnedLine rest;
  for (const sPLineVertex* v = vd; v; v = v->Next) AppendVertexCopy(&rest, v);
  Join(&approachSide, &rest, tolerance);
  if (Distance2D(&approachSide.line.LastVertex->Point, &approachSide.line.FirstVertex->Point) <= tolerance)
    DropVerticesFrom(approachSide.line.LastVertex, true);
  CopyLine(&island.KerbLine0, &junctionSide);
  CopyLine(&island.KerbLine1, &approachSide);
  island.KerbLine0.Closed = 1;
  island.KerbLine1.Closed = 1;
}
