// Polyline helpers of the junction calculation and the interim arm
// constructions (see JTN_ArmLines.h).
#include "jtn/JTN_ArmLines.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "JunctionAccessors.h"
#include "Slots.h"
#include "dwg/DWG_BulgeArcs.h"
#include "dwg/DWG_Circles.h"
#include "dwg/DWG_Intersections.h"
#include "dwg/DWG_PolylineEditing.h"
#include "dwg/DWG_PolylineOffsets.h"
#include "dwg/DWG_SegmentBoxes.h"
#include "dwg/DWG_pline.h"
#include "jtn/JTN_ADJUST.h"
#include "jtn/JTN_CalcHelpers.h"
#include "jtn/JTN_OuterDefinitionLine.h"
#include "jtn/JTN_Utility.h"
#include "lib_geom.h"

namespace {

constexpr char kFile[] = "JTN_Utility";
constexpr int32_t kMaxArcVertices = 3600;
constexpr int32_t kMaxSortedOffsets = 50;

// Replaces the polyline's vertices by those of `from`, which is dropped.
void TakeVertices(sPLine* polyline, sPLine* from) {
  CopysPline(polyline, from, kFile, __LINE__, true, nullptr, nullptr);
  sPLine::Drop(from);
}

// The bulge of the part of an arc segment between two of its points.
double PartBulge(const sPLineVertex* segment, const sPoint* from, const sPoint* to) {
  if (!segment || !segment->Next || BulgeIsStraight(segment->Bulge)) return 0.0;
  double bulge = 0.0;
  if (!TrimmedBulgeArcBulge(&segment->Point, &segment->Next->Point, segment->Bulge, from, to, &bulge, 1e-9))
    return 0.0;
  return bulge;
}

bool TrimAt(sPLine* polyline, sPLineVertex* segment, const sPoint* point, bool keepStart, bool addPoint) {
  if (!polyline || !segment) return false;
  if (keepStart) {
    const sPLineVertex* next = segment->Next;
    const sPoint end = next ? next->Point : segment->Point;
    const double bulge = next ? PartBulge(segment, &segment->Point, point) : 0.0;
    (void)end;
    DropsPLineVerticesAfter(polyline, segment);
    segment->Bulge = addPoint ? bulge : 0.0;
    if (addPoint) sPLine::Add(polyline, point);
    if (polyline->LastVertex) polyline->LastVertex->Bulge = 0.0;
    return true;
  }
  sPLine rest;
  if (addPoint) {
    const double bulge = segment->Next ? PartBulge(segment, point, &segment->Next->Point) : 0.0;
    sPLine::Add(&rest, point, bulge);
  }
  for (const sPLineVertex* v = segment->Next; v; v = v->Next) sPLine::Add(&rest, &v->Point, v->Bulge);
  TakeVertices(polyline, &rest);
  return true;
}

double Direction(const sPoint* from, const sPoint* to) { return std::atan2(to->y - from->y, to->x - from->x); }

// How much farther round than the likeliest vertex's deviation a vertex
// must lie to be passed over, in radians, and the allowance on the cosines
// compared: both far above the rounding of a direction, a difference of
// directions and a cosine (some 1e-15).
constexpr double kBearingPassMargin = 1e-9;
constexpr double kBearingCosineMargin = 1e-12;

}  // namespace

// --------------------------------------------------------------- polylines

bool CutPolylineAtPoint(sPLine* polyline, const sPoint* point, bool keepStart, bool addPoint) {
  if (!polyline || !polyline->FirstVertex || !point) return false;
  sPoint nearest{};
  double distance = 0.0;
  sPLineVertex* segment = nullptr;
  if (MinDistanceTosPLine(polyline, point, &nearest, &distance, &segment, nullptr, nullptr) != 1 || !segment)
    return false;
  return TrimAt(polyline, segment, &nearest, keepStart, addPoint);
}

bool CutPolylineAtPoint(sPLine* polyline, const sPLineNearestIndex& index, const sPoint* point, bool keepStart,
                        bool addPoint) {
  if (!polyline || !polyline->FirstVertex || !point) return false;
  sPoint nearest{};
  double distance = 0.0;
  sPLineVertex* segment = nullptr;
  if (MinDistanceTosPLine(index, point, &nearest, &distance, &segment, nullptr, nullptr) != 1 || !segment)
    return false;
  return TrimAt(polyline, segment, &nearest, keepStart, addPoint);
}

bool CutPolylineAtCrossing(sPLine* polyline, const sPLine* other, bool keepStart, bool addPoint) {
  sPoint crossing{};
  sPLineVertex* segment = FindPolylineIntersectionVertex(polyline, other, &crossing, true, true, nullptr);
  return segment && TrimAt(polyline, segment, &crossing, keepStart, addPoint);
}

bool CutPolylineAtSegmentCrossing(sPLine* polyline, const sPoint* a, const sPoint* b, bool keepStart,
                                    bool addPoint) {
  sPoint crossing{};
  sPLineVertex* segment = FirstPolylineLineCrossing(polyline, a, b, &crossing);
  return segment && TrimAt(polyline, segment, &crossing, keepStart, addPoint);
}

sPLineVertex* FindPolylineIntersectionVertex(const sPLine* a, const sPLine* b, sPoint* point, bool forwardA,
                                             bool forwardB, sPLineVertex** vertexB) {
  if (!sPLine::IsALine(a) || !b || !b->FirstVertex) return nullptr;
  auto step = [](sPLineVertex* v, bool forward) { return forward ? v->Next : v->Previous; };
  // b's segments in walking order, {t, u}: a's long lines meet b's in few
  // places, so most of b is passed over a run at a time. A crossing lies
  // within both segments' ranges give or take the slack of the test.
  SegmentBoxes segments(2.0 * kSlopeTolerance);
  sPLineVertex* first = forwardB ? b->FirstVertex : b->LastVertex;
  for (sPLineVertex* t = first; t; t = step(t, forwardB)) {
    sPLineVertex* u = step(t, forwardB);
    if (!u) {
      if (!b->Closed || t == first) break;
      u = first;
    }
    segments.Add(t, u);
  }
  // A segment is named by its start vertex in walking order.
  for (sPLineVertex* s = forwardA ? a->FirstVertex : a->LastVertex; s; s = step(s, forwardA)) {
    sPLineVertex* e = step(s, forwardA);
    if (!e) break;
    const bool found = segments.Search(SegmentBoxes::Of(s->Point, e->Point, 0.0), [&](const SegmentBoxes::Segment& g) {
      sPLineVertex* t = g.Start;
      sPLineVertex* u = g.End;
      const int32_t sideT = SideOfLine(&s->Point, &e->Point, &t->Point);
      const int32_t sideU = SideOfLine(&s->Point, &e->Point, &u->Point);
      if (sideT == sideU && sideT != 0) return false;
      sPoint crossing{};
      if (LinesIntersectWithinLength(&s->Point, &e->Point, &t->Point, &u->Point, &crossing) != 1) return false;
      crossing.z = s->z;
      if (point) *point = crossing;
      if (vertexB) *vertexB = forwardB ? t : u;
      return true;
    });
    if (found) return forwardA ? s : e;
  }
  return nullptr;
}

bool FindPolylineVertexNearestBearing(const sPLine* polyline, const sPoint* p, const sPoint* q, sPoint* out,
                                      bool crossing, bool fromEnd) {
  if (!polyline || !polyline->FirstVertex || !p || !q || !out) return false;
  const double wanted = Direction(p, q);
  auto deviationOf = [&](const sPLineVertex* v) { return std::fabs(modAngle(Direction(p, &v->Point) - wanted)); };
  // The cosine of the angle a vertex makes with the bearing, from a dot
  // product: far cheaper than its direction. The vertex that makes the
  // largest gives a deviation the winner cannot exceed; a vertex whose
  // cosine puts it clearly farther round than that (by far more than the
  // rounding of either measure) cannot be the winner and is not measured.
  // A cosine that is not a number passes nothing over.
  const double wx = std::cos(wanted), wy = std::sin(wanted);
  auto cosineOf = [&](const sPLineVertex* v) {
    const double dx = v->x - p->x, dy = v->y - p->y;
    return (dx * wx + dy * wy) / std::sqrt(dx * dx + dy * dy);
  };
  const sPLineVertex* start = fromEnd ? polyline->LastVertex : polyline->FirstVertex;
  const sPLineVertex* likeliest = nullptr;
  double largest = 0.0;
  for (const sPLineVertex* v = start; v; v = fromEnd ? v->Previous : v->Next) {
    const double c = cosineOf(v);
    if (c > largest || (!likeliest && c == c)) {
      likeliest = v;
      largest = c;
    }
  }
  double passOver = -std::numeric_limits<double>::infinity();
  if (likeliest) {
    const double reach = deviationOf(likeliest) + kBearingPassMargin;
    if (reach < kPi) passOver = std::cos(reach) - kBearingCosineMargin;
  }
  const sPLineVertex* best = nullptr;
  double bestDeviation = 0.0;
  for (const sPLineVertex* v = start; v; v = fromEnd ? v->Previous : v->Next) {
    // The first vertex is the first best, whatever its deviation.
    if (best && cosineOf(v) < passOver) continue;
    const double deviation = deviationOf(v);
    if (!best || deviation < bestDeviation) {
      best = v;
      bestDeviation = deviation;
    }
  }
  if (!crossing || !best->Next) {
    *out = best->Point;
    return true;
  }
  sPoint x{};
  if (CalcIntersectionPt(p, q, &best->Point, &best->Next->Point, &x) == 0)
    *out = x;
  else
    *out = best->Point;
  return true;
}

bool SortedPolylineIntersections(sPLine* out, const sPLine* source, sPLineVertex* const* vertices,
                                 const double* offsets, int32_t count, double tolerance) {
  if (!out || !sPLine::IsALine(source) || !vertices || !offsets || count < 2) return false;
  (void)tolerance;
  struct Entry {
    int32_t position;
    sPLineVertex* vertex;
    double offset;
  };
  std::vector<Entry> entries;
  for (int32_t i = 0; i < count && static_cast<int32_t>(entries.size()) < kMaxSortedOffsets; ++i) {
    int32_t position = 0;
    const sPLineVertex* v = source->FirstVertex;
    while (v && v != vertices[i]) {
      v = v->Next;
      ++position;
    }
    if (!v) continue;  // not a vertex of the source
    if (std::any_of(entries.begin(), entries.end(), [&](const Entry& e) { return e.vertex == vertices[i]; }))
      continue;
    entries.push_back({position, vertices[i], offsets[i]});
  }
  if (entries.size() < 2) return false;
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& x, const Entry& y) { return x.position < y.position; });
  std::vector<sPlineVariableOffsetPoint> points;
  for (const Entry& e : entries) points.push_back({e.vertex, -e.offset, 0.0, false});
  sPLine::Drop(out);
  return CreateVariableOffsetsPline(out, source, points.data(), static_cast<int32_t>(points.size()), true, false) &&
         out->FirstVertex;
}

void AppendPointIfNew(sPLine* polyline, const sPoint* point, bool smooth) {
  if (!polyline || !point) return;
  (void)smooth;
  if (polyline->LastVertex && polyline->LastVertex->x == point->x && polyline->LastVertex->y == point->y) return;
  if (polyline->LastVertex) polyline->LastVertex->Bulge = 0.0;
  sPLine::Add(polyline, point);
}

void AppendPolylinePoints(sPLine* destination, const sPLine* source, bool reversed) {
  if (!destination || !source || !source->FirstVertex) return;
  AppendsPLineVertices(destination, source, reversed);
}

void AppendArcPoints(const sPoint* start, const sPoint* end, const sPoint* centre, double chordLimit,
                       sPLine* polyline, int32_t sign) {
  if (!start || !end || !centre || !polyline || !(chordLimit > 0.0)) return;
  const double radius = Distance2D(centre, start);
  const double a0 = Direction(centre, start);
  const double a1 = Direction(centre, end);
  // Sign -1 runs through increasing angles (counter-clockwise), +1 through
  // decreasing ones.
  double sweep = sign < 0 ? ClockWiseAngleBetween(a0, a1) : -ClockWiseAngleBetween(a1, a0);
  AppendPointIfNew(polyline, start, false);
  if (radius <= 0.0) {
    AppendPointIfNew(polyline, end, false);
    return;
  }
  // Chords of length 2 r sin(step / 2) no longer than the limit.
  const double ratio = std::min(1.0, chordLimit / (2.0 * radius));
  const double maxStep = 2.0 * std::asin(ratio);
  int32_t steps = maxStep > 0.0 ? static_cast<int32_t>(std::ceil(std::fabs(sweep) / maxStep)) : 1;
  steps = std::clamp(steps, 1, kMaxArcVertices);
  const double endRadius = Distance2D(centre, end);
  for (int32_t i = 1; i < steps; ++i) {
    const double t = static_cast<double>(i) / steps;
    const double r = radius + (endRadius - radius) * t;
    const sPoint p{centre->x + r * std::cos(a0 + sweep * t), centre->y + r * std::sin(a0 + sweep * t), start->z};
    AppendPointIfNew(polyline, &p, false);
  }
  AppendPointIfNew(polyline, end, false);
}

double PolylineLengthToPoint(const sPLine* polyline, const sPoint* point) {
  if (!polyline || !point) return 0.0;
  double along = 0.0;
  if (MinDistanceTosPLine(polyline, point, nullptr, nullptr, nullptr, &along, nullptr) != 1) return 0.0;
  return along;
}

double TangentPointsFromPoint(const sPoint* point, const sPoint* centre, double radius, sPoint* t1, sPoint* t2) {
  if (!point || !centre) return -1.0;
  const double d = Distance2D(point, centre);
  if (!(d > radius) || radius < 0.0) return -1.0;
  const double tangent = std::sqrt(d * d - radius * radius);
  const double base = Direction(centre, point);
  const double spread = std::acos(radius / d);
  if (t1) *t1 = sPoint{centre->x + radius * std::cos(base - spread), centre->y + radius * std::sin(base - spread), 0};
  if (t2) *t2 = sPoint{centre->x + radius * std::cos(base + spread), centre->y + radius * std::sin(base + spread), 0};
  return tangent;
}

sPLineVertex* FirstPolylineLineCrossing(const sPLine* polyline, const sPoint* a, const sPoint* b, sPoint* point) {
  if (!sPLine::IsALine(polyline) || !a || !b) return nullptr;
  const CrossingRanges ranges(*a, *b);
  for (sPLineVertex* v = polyline->FirstVertex; v && v->Next; v = v->Next) {
    if (ranges.Apart(v->Point, v->Next->Point)) continue;
    sPoint crossing{};
    if (LinesIntersectWithinLength(&v->Point, &v->Next->Point, a, b, &crossing) != 1) continue;
    crossing.z = v->z;
    if (point) *point = crossing;
    return v;
  }
  return nullptr;
}

sPLineVertex* FirstPolylineCircleCrossing(const sPLine* polyline, const sPoint* centre, double radius,
                                          sPoint* point) {
  if (!sPLine::IsALine(polyline) || !centre || !(radius > 0.0)) return nullptr;
  for (sPLineVertex* v = polyline->FirstVertex; v && v->Next; v = v->Next) {
    sPoint points[2];
    bool onLine[2] = {false, false};
    const int32_t found = IntersectLineAndCircle(&v->Point, &v->Next->Point, centre, radius, points, onLine);
    const sPoint* best = nullptr;
    for (int32_t i = 0; i < found; ++i)
      if (onLine[i] && (!best || Distance2DSQRD(&v->Point, &points[i]) < Distance2DSQRD(&v->Point, best)))
        best = &points[i];
    if (!best) continue;
    if (point) *point = sPoint{best->x, best->y, v->z};
    return v;
  }
  return nullptr;
}

// ------------------------------------------------------- arm constructions

int32_t GetArmOuterLinePoint(Junction* junction, JunctionArm* arm, JunctionArmSideValues* side, int32_t lane) {
  if (!junction || !arm || !side || lane < 0 || lane >= kArmLanes) return 0;
  // The flare lane's divider: without it a flared side has one lane line
  // fewer than lanes less one, and its lane centre lines and arrows have
  // no line to stand between.
  if (!(side->FlareLaneLength > 0) || side->IntersectPoints.FlareLane < 1) return 0;
  sPLine* line = &side->CalculatedLines.Lanes[lane].LaneMarkingLine;
  sPLine::Drop(line);
  if (GetArmFlareLaneBoundary(junction, arm, side, line) == 1 && sPLine::IsALine(line)) return 1;
  sPLine::Drop(line);
  return 0;
}

