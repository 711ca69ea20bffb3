// Crown stations, cross-slope transition points and the Diroraduv crown
// lines of a roundabout's arm pairs.
//
// On an approach road the crown lies on the road's centre; on the
// circulatory carriageway on a circle. The Diroraduv construction bends the
// approach crown from the inner definition line towards the side where the
// traffic enters or leaves, and carries it into the circulatory crown on a
// smooth curve.
#include <algorithm>
#include <cmath>
#include <vector>

#include "JunctionAccessors.h"
#include "Slots.h"
#include "dwg/DWG_BulgeArcs.h"
#include "dwg/DWG_PolyLinePointFunctions.h"
#include "dwg/DWG_PolylineEditing.h"
#include "dwg/DWG_PolylineOffsets.h"
#include "dwg/DWG_PolylineWalk.h"
#include "dwg/DWG_Segments.h"
#include "dwg/DWG_Splines.h"
#include "jtn/JTN_InnerDefinitionLine.h"
#include "jtn/JTN_RoadSurfaceElevations.h"
#include "jtn/JTN_Utility.h"
#include "lib_dwg.h"
#include "lib_geom.h"

namespace {

constexpr int32_t kArmDroppedFlag = 0x2;
constexpr int32_t kCrownTableCapacity = 100;
constexpr double kInsertTolerance = 1e-6;
constexpr double kSplineRatio = 0.4;

JunctionArmSideValues& SideOf(JunctionArm* arm, int32_t side) { return side == kEntrySide ? arm->Entry : arm->Exit; }
const JunctionArmSideValues& SideOf(const JunctionArm* arm, int32_t side) {
  return side == kEntrySide ? arm->Entry : arm->Exit;
}

bool SideAbsent(const JunctionArm* arm, int32_t side) {
  return (arm->Flags & (side == kEntrySide ? kArmNoEntry : kArmNoExit)) != 0;
}

bool Mirrored(const Junction* junction) { return junction->HostData.DrivingConvention == 2; }

double SegmentBearing(const sPLineVertex* v) {
  if (!v) return 0.0;
  if (v->Next) return CalcAngle(&v->Point, &v->Next->Point);
  if (v->Previous) return CalcAngle(&v->Previous->Point, &v->Point);
  return 0.0;
}

// The point at the distance along the line from its first vertex and the
// line's direction there.
bool PointAlong(const sPLine* line, double distance, sPoint* point, double* bearing) {
  sPLineVertex* segment = nullptr;
  if (!PointAtDistanceAlongsPLine(line, distance, point, &segment, false) || !segment) return false;
  double tangent = SegmentBearing(segment);
  if (segment->Next && segment->Bulge != 0.0)
    PointOnBulgeArcTangentAngle(&segment->Point, &segment->Next->Point, segment->Bulge, point, &tangent);
  if (bearing) *bearing = tangent;
  return true;
}

// The station of the point's projection along the line from its start.
bool StationOf(const sPLine* line, const sPoint* point, double* station) {
  return GetPointOnPolylineStation(line, point, station, nullptr, false, nullptr);
}

// The spline from P leaving along dP to Q arriving along dQ, appended at
// points about `step` apart: a Bezier curve over P, P + step uP,
// P + e r uP, Q - e r uQ, Q - step uQ, Q (e = |PQ|). False, nothing added,
// when P and Q are not more than a step apart.
bool AppendLinkSpline(const Junction* junction, sPLine* line, double step, const sPoint& P, double dP,
                      const sPoint& Q, double dQ, double ratio) {
  const double e = Distance2D(&P, &Q);
  if (!line || !(step > 0.0) || !(e > step)) return false;
  const double px = std::cos(dP), py = std::sin(dP), qx = std::cos(dQ), qy = std::sin(dQ);
  const sPoint control[6] = {P,
                             {P.x + step * px, P.y + step * py, P.z},
                             {P.x + e * ratio * px, P.y + e * ratio * py, P.z},
                             {Q.x - e * ratio * qx, Q.y - e * ratio * qy, Q.z},
                             {Q.x - step * qx, Q.y - step * qy, Q.z},
                             Q};
  const int32_t n = static_cast<int32_t>(std::min<double>(e / step, kJunctionMaxSamples));
  cBezierSpline spline(CorvaldCadEntity::LengthScale(junction));
  if (!spline.MakeSpline(n, control, 6, -1)) return false;
  for (int32_t i = 0; i < spline.GetSplinePointCount(); ++i)
    if (const sPoint* p = spline.GetSplinePoint(i)) AppendPointVertex(line, p->x, p->y, p->z);
  return true;
}

// The vertex of the line nearest the point.
sPLineVertex* NearestVertex(const sPLine* line, const sPoint* point) {
  sPLineVertex* v = nullptr;
  double d = 0.0;
  if (!line || !line->FirstVertex || !NearestVertexOnPolylineSection(point, line, nullptr, nullptr, nullptr, &v, &d))
    return nullptr;
  return v;
}

// Cuts the line at its point nearest p, keeping its start and ending on p.
void CutKeepingStart(sPLine* line, const sPoint* p, bool insert) { TrimPolylineAtPoint(line, p, true, insert); }

// The crown line of one side: the inner definition line offset from the
// crown's start station towards the side's crown fraction of the way from
// PointA to PointB, ending in a spline onto the crown circle.
void BuildSideCrownLine(Junction* junction, JunctionArm* arm, int32_t side, double R, double k, sPLine* line) {
  JunctionArmSideValues& values = SideOf(arm, side);
  const JunctionArmIntersectPoints& ip = values.IntersectPoints;
  const sPLine* inner = &values.CalculatedLines.InnerDefinitionLine;
  if (!sPLine::IsALine(inner)) return;
  const bool used = !SideAbsent(arm, side) && DiroraduvCrownMode(junction);
  sPLineVertex* vs = NearestVertex(inner, &ip.PointH1);
  if (!vs) return;
  if (used) {
    double& offset = arm->CrownOffsets[side];
    offset = LimitCrownOffset(arm, &ip, arm->CrownFractions[side], offset);
    // The crown starts the offset back along the inner line, at the vertex
    // that begins the segment holding that point (not the vertex short of
    // it); a walk off the line's start begins it at the first vertex, one
    // off its end at the last.
    sPLineVertex* back = nullptr;
    double along = 0.0;
    sPoint at{};
    GetPointAlongOnsPLine(inner, vs, 0.0, 0, 0, -offset, &back, &along, &at, nullptr);
    vs = back ? back : (offset > 0.0 ? inner->FirstVertex : inner->LastVertex);
  }
  const double m = used ? arm->CrownFractions[side] : 1.0 / 3.0;
  const sPoint Q = InterpolatePoint(&ip.PointA, &ip.PointB, m);
  sPLineVertex* ve = nullptr;
  double dQ = 0.0;
  if (MinDistanceTosPLine(inner, &Q, nullptr, &dQ, &ve, nullptr, nullptr) != 1 || !ve) return;
  const double sign = side == kEntrySide ? 1.0 : -1.0;
  sPlineVariableOffsetPoint table[kCrownTableCapacity] = {};
  int32_t count = 0;
  table[count++].vertex = inner->FirstVertex;
  BuildVariableCrownOffsets(table, kCrownTableCapacity, &count, vs, 0.0, ve, sign * k * dQ);
  if (count < 2 || !CreateVariableOffsetsPline(line, inner, table, count, false, false)) return;
  if (!line->LastVertex || !line->LastVertex->Previous) return;
  const sPoint ps = line->LastVertex->Point;
  const double t0 = CalcAngle(&line->LastVertex->Previous->Point, &ps);
  DropsPLineLastVertex(line);
  const sPoint& C = junction->Location;
  const double AB = Distance2D(&ip.PointA, &ip.PointB);
  const double W = JunctionRoundabout::OutsideETWRadius(junction) - RoundaboutApronRadius(junction);
  const double F = junction->Surface.Fraction[0];
  const double alpha = side == kEntrySide ? SignedAngleAtCentre(&ip.PointB, &ip.PointBArcCentre, &C)
                                          : SignedAngleAtCentre(&ip.PointBArcCentre, &ip.PointB, &C);
  const double lean = (AB > 0.0 ? alpha * m * 1.25 * W / AB : 0.0) + 2.0 * (2.0 / 3.0 - F) * alpha;
  const double beta = CalcAngle(&C, &ip.PointB) + sign * lean;
  const sPoint end{C.x + R * std::cos(beta), C.y + R * std::sin(beta), 0.0};
  AppendLinkSpline(junction, line, JunctionLength300mm(junction), ps, t0, end, beta + sign * k * kPi / 2.0,
                   kSplineRatio);
}

// Where the crown line crosses the outside edge: the point and a vertex
// placed there, when it crosses exactly once.
void MarkOutsideEdgeCrossing(Junction* junction, sPLine* line, sPoint* point, sPLineVertex** vertex) {
  *vertex = nullptr;
  *point = sPoint{};
  if (!sPLine::IsALine(line)) return;
  sPLine crossings;
  const int32_t n =
      IntersectsPLineAndCircle(&crossings, line, &junction->Location, JunctionRoundabout::OutsideETWRadius(junction),
                               nullptr, nullptr);
  if (n == 1 && crossings.FirstVertex) {
    *point = crossings.FirstVertex->Point;
    *vertex = InsertsPLineVertexAtProjectedPoint(line, point, CorvaldCadEntity::_1mm(junction), nullptr, false);
  }
  sPLine::Drop(&crossings);
}

bool FirstCrossing(const sPLine* a, const sPLine* b, sPoint* point) {
  sPLine crossings;
  const int32_t n = Intersect2sPLines(&crossings, a, b, nullptr, nullptr, false, nullptr, nullptr, false, 0);
  const bool found = n > 0 && crossings.FirstVertex;
  if (found) *point = crossings.FirstVertex->Point;
  sPLine::Drop(&crossings);
  return found;
}

// The line offset in parallel by d (positive to the right).
bool ParallelOffset(const sPLine* line, double d, sPLine* output) {
  if (!sPLine::IsALine(line)) return false;
  sPlineVariableOffsetPoint table[2] = {};
  table[0].vertex = line->FirstVertex;
  table[0].offset = d;
  table[1].vertex = line->LastVertex;
  table[1].offset = d;
  return CreateVariableOffsetsPline(output, line, table, 2, false, false);
}

}  // namespace

bool CrownLinesEnabled(const Junction* junction) {
  return junction && (junction->Surface.Flags & kSurfaceCrownOn) != 0;
}

bool IslandToIslandCrown(const Junction* junction) {
  return CrownLinesEnabled(junction) && (junction->Surface.Flags & kSurfaceCrownIslandToIsland) != 0;
}

bool DiroraduvCrownMode(const Junction* junction) {
  return CrownLinesEnabled(junction) && (junction->Surface.Flags & kSurfaceCrownDiroraduv) &&
         !(junction->Surface.Flags & kSurfaceCrownIslandToIsland);
}

double RoundaboutApronRadius(const Junction* junction) {
  const JunctionRoundabout* r = AsRoundabout(junction);
  return r ? r->CentreIslandDiameter / 2.0 + r->ApronWidth : 0.0;
}

double CrownRadius(const Junction* junction, double fraction) {
  const double apron = RoundaboutApronRadius(junction);
  return apron + fraction * (JunctionRoundabout::OutsideETWRadius(junction) - apron);
}

bool GetArmSideCrownStation(const Junction* junction, const JunctionArm* arm, int32_t side, sPoint* station,
                            double* direction) {
  if (!junction || !arm || !station) return false;
  const JunctionArmSideValues& values = SideOf(arm, side);
  const sPLine* inner = &values.CalculatedLines.InnerDefinitionLine;
  sPLineVertex* v = nullptr;
  if (MinDistanceTosPLine(inner, &values.IntersectPoints.PointH1, nullptr, nullptr, &v, nullptr, nullptr) != 1 ||
      !v)
    return false;
  *station = v->Point;
  if (direction) *direction = SegmentBearing(v);
  if (SideAbsent(arm, side) || !DiroraduvCrownMode(junction)) return true;
  const sPLine* alignment = &arm->AdjustedAlignment;
  double c = 0.0, a = 0.0;
  sPoint s{};
  if (!StationOf(alignment, &v->Point, &c) || !PointAlong(alignment, c - arm->CrownOffsets[side], &s, &a))
    return true;
  const double ten = CorvaldCadEntity::_10m(junction);
  const double nx = std::cos(a + kPi / 2.0), ny = std::sin(a + kPi / 2.0);
  const sPoint from{s.x + ten * nx, s.y + ten * ny, 0.0};
  const sPoint to{s.x - ten * nx, s.y - ten * ny, 0.0};
  sPLine crossings;
  if (IntersectsPLineAndLine(&crossings, inner, &from, &to, false, nullptr, nullptr) > 0 && crossings.FirstVertex) {
    *station = crossings.FirstVertex->Point;
    double tangent = 0.0;
    if (direction && MinDistanceTosPLine(inner, station, nullptr, nullptr, nullptr, nullptr, &tangent) == 1)
      *direction = tangent;
  }
  sPLine::Drop(&crossings);
  return true;
}

double LimitCrownOffset(const JunctionArm* arm, const JunctionArmIntersectPoints* points, double fraction,
                        double offset) {
  if (!arm || !points || !sPLine::IsALine(&arm->AdjustedAlignment)) return offset;
  const double L = sPLineLength(&arm->AdjustedAlignment, nullptr);
  const double d = Distance2D(&points->PointA, &points->PointB);
  double c = 0.0;
  if (!StationOf(&arm->AdjustedAlignment, &points->PointH1, &c)) return offset;
  if (d * fraction > L - (c - offset)) return c - (L - d * fraction);
  return offset;
}

bool GetArmSideTransitionPoint(Junction* junction, JunctionArm* arm, int32_t side, sPoint* point,
                               double* fromStart, double* toEnd, double* direction) {
  if (!junction || !arm || (arm->Flags & kArmDroppedFlag) || SideAbsent(arm, side)) return false;
  sPLine* alignment = &arm->AdjustedAlignment;
  if (!alignment->FirstVertex) return false;
  const JunctionArmSideValues& values = SideOf(arm, side);
  sPoint reference = values.IntersectPoints.PointF;
  if (arm->SplitterCalculationMode != 0) ArmSplitterTriangleApex(junction, arm, &reference);
  const int32_t mode = side == kEntrySide ? arm->EntryTransitionMode : arm->ExitTransitionMode;
  const double distance = side == kEntrySide ? arm->EntryTransitionDistance : arm->ExitTransitionDistance;
  const double L = sPLineLength(alignment, nullptr);
  sPoint at{};
  double end = 0.0;
  switch (mode) {
    case 0:
      at = alignment->FirstVertex->Point;
      end = L;
      break;
    case 1:
    case 2:
    case 3: {
      // The exit side's station outside the Diroraduv mode is the vertex
      // nearest PointH1, as for the entry side, so that mode 2 has a point
      // there too.
      sPoint station = reference;
      if (mode == 2) GetArmSideCrownStation(junction, arm, side, &station, nullptr);
      const sPoint& target = mode == 1 ? arm->DeviationPoint : mode == 2 ? station : reference;
      sPLineVertex* segment = nullptr;
      if (!ProjectPointOntoPolylineOrNearVertex(alignment, &target, false, &at, &segment, nullptr, nullptr))
        return false;
      end = LengthFromPointTosPLineEnd(alignment, &at, kInsertTolerance);
      break;
    }
    case 4: {
      sPLineVertex* segment = nullptr;
      if (!(distance >= 0.0) || !PointAtDistanceAlongsPLine(alignment, distance, &at, &segment, true)) return false;
      end = distance;
      break;
    }
    default:
      return false;
  }
  if (point) *point = at;
  if (toEnd) *toEnd = end;
  if (fromStart) *fromStart = mode == 0 ? 0.0 : std::max(0.0, sPLineLength(alignment, nullptr) - end);
  // The alignment's direction at the point takes a search of the whole
  // alignment: only when it is asked for.
  if (direction) {
    double tangent = 0.0;
    MinDistanceTosPLine(alignment, &at, nullptr, nullptr, nullptr, nullptr, &tangent);
    *direction = tangent;
  }
  return true;
}

double VertexSegmentLength(const sPLineVertex* vertex, const sPLineVertex* next) {
  if (!vertex || !next) return 0.0;
  double length = 0.0;
  if (!PolylineSegmentLength(&vertex->Point, &next->Point, vertex->Bulge, &length)) return 0.0;
  return length;
}

int32_t BuildVariableCrownOffsets(sPlineVariableOffsetPoint* table, int32_t capacity, int32_t* count,
                                  sPLineVertex* start, double a, sPLineVertex* end, double b) {
  if (!table || !count || !start || !end || capacity <= 0) return count ? *count : 0;
  double D = 0.0;
  for (const sPLineVertex* v = start; v && v != end; v = v->Next) D += VertexSegmentLength(v, v->Next);
  auto add = [&](sPLineVertex* vertex, double offset) {
    table[*count] = sPlineVariableOffsetPoint{};
    table[*count].vertex = vertex;
    table[*count].offset = offset;
    ++*count;
  };
  if (*count < capacity) add(start, a);
  double s = 0.0;
  int32_t passed = 0;
  for (sPLineVertex* v = start; v && v != end && v->Next && *count < capacity; v = v->Next) {
    s += VertexSegmentLength(v, v->Next);
    sPLineVertex* reached = v->Next;
    if (reached == end) break;
    if (++passed % 3 == 0 && D > 0.0) add(reached, std::pow(s / D, 1.5) * (b - a));
  }
  if (*count < capacity - 1) add(end, b);
  // Ordered along the base line: vertex addresses follow the pooled blocks,
  // not the line, and the offset runs from the first to the last entry.
  struct Keyed {
    uint64_t Key;
    sPlineVariableOffsetPoint Entry;
  };
  std::vector<Keyed> keyed(static_cast<size_t>(*count));
  for (int32_t i = 0; i < *count; ++i) keyed[static_cast<size_t>(i)] = Keyed{SortKeyFromVertex(table[i].vertex), table[i]};
  int32_t n = *count;
  SortUniqueByVertexKey(keyed.data(), &n, start->PLine);
  for (int32_t i = 0; i < n; ++i) table[i] = keyed[static_cast<size_t>(i)].Entry;
  for (int32_t i = n; i < *count; ++i) table[i] = sPlineVariableOffsetPoint{};
  *count = n;
  return n;
}

void BuildDiroraduvCrownLines(Junction* junction, JunctionArm* E, JunctionArm* X, double R) {
  if (!junction || !E || !X) return;
  JunctionArmSurfaceConstruction& s = E->SurfaceConstruction;
  sPLine* entry = &s.ConstructionEntryDiroraduvCrownLine;
  sPLine* exit = &s.ConstructionExitDiroraduvCrownLine;
  const bool mirrored = Mirrored(junction);
  const double k = mirrored ? -1.0 : 1.0;
  const double h = JunctionLength300mm(junction);
  const sPoint& C = junction->Location;
  // The offsets are built into empty lines: lines of an earlier build go
  // first, or their vertex blocks would be lost.
  sPLine::Drop(entry);
  sPLine::Drop(exit);
  s.CrownEtwVertex[kEntrySide] = s.CrownEtwVertex[kExitSide] = nullptr;
  BuildSideCrownLine(junction, E, kEntrySide, R, k, entry);
  BuildSideCrownLine(junction, X, kExitSide, R, k, exit);
  if (!sPLine::IsALine(entry) || !sPLine::IsALine(exit)) return;

  sPLine join;
  sPoint crossing{};
  bool joinByArc = true;
  const bool cross = FirstCrossing(entry, exit, &crossing);
  if (cross && Distance2D(&crossing, &C) > R) {
    const double d = 0.4 * (JunctionRoundabout::OutsideETWRadius(junction) + junction->CurbOffset);
    sPLine entryOffset, exitOffset;
    sPoint meet{};
    if (ParallelOffset(entry, k * d, &entryOffset) && ParallelOffset(exit, -k * d, &exitOffset) &&
        FirstCrossing(&entryOffset, &exitOffset, &meet)) {
      CutKeepingStart(entry, &meet, false);
      CutKeepingStart(exit, &meet, false);
      if (entry->LastVertex && exit->LastVertex && Distance2D(&entry->LastVertex->Point, &exit->LastVertex->Point) > h)
        AppendArcVertices(&entry->LastVertex->Point, &exit->LastVertex->Point, &meet, h, &join, k, false, 0, false,
                          0.0);
    }
    sPLine::Drop(&entryOffset);
    sPLine::Drop(&exitOffset);
    DropsPLineLastVertex(entry);
    DropsPLineLastVertex(exit);
    joinByArc = false;
  } else if (cross) {
    CutKeepingStart(entry, &crossing, true);
    CutKeepingStart(exit, &crossing, true);
  }
  if (joinByArc && entry->LastVertex && exit->LastVertex &&
      Distance2D(&entry->LastVertex->Point, &exit->LastVertex->Point) > h) {
    AppendArcVertices(&entry->LastVertex->Point, &exit->LastVertex->Point, &C, h, &join, -k, false, 0, false, 0.0);
    DropsPLineLastVertex(entry);
    DropsPLineLastVertex(exit);
  }

  // The exit side's crossing lives beside the line it points into, so that
  // dropping E's lines never leaves X naming a freed vertex.
  MarkOutsideEdgeCrossing(junction, entry, &s.CrownEtwPoint[kEntrySide], &s.CrownEtwVertex[kEntrySide]);
  MarkOutsideEdgeCrossing(junction, exit, &s.CrownEtwPoint[kExitSide], &s.CrownEtwVertex[kExitSide]);

  sPLine* combined = &s.ConstructionDiroraduvCrownLine;
  sPLine::Drop(combined);
  AppendPolylineVertices(combined, entry, true);
  if (E == X && !join.FirstVertex && entry->LastVertex && exit->LastVertex) {
    sPLine arc;
    AppendArcVertices(&entry->LastVertex->Point, &exit->LastVertex->Point, &C, h, &arc, mirrored ? 1.0 : -1.0,
                      false, 0, false, 0.0);
    for (const sPLineVertex* v = arc.FirstVertex; v; v = v->Next)
      if (v != arc.FirstVertex && v != arc.LastVertex) AppendVertexCopy(&join, v);
    sPLine::Drop(&arc);
  }
  AppendPolylineVertices(combined, &join, true);
  AppendPolylineVertices(combined, exit, false);
  sPLine::Drop(&join);
}
