// Construction helpers of the junction calculation (see JTN_CalcHelpers.h).
#include "jtn/JTN_CalcHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "JunctionAccessors.h"
#include "Slots.h"
#include "Units.h"
#include "DrawingSettings.h"
#include "clay/CLAY_Memory.h"
#include "drv/DRV_TransitionCurve.h"
#include "dwg/DWG_BulgeArcs.h"
#include "dwg/DWG_Drawing.h"
#include "dwg/DWG_Circles.h"
#include "dwg/DWG_Intersections.h"
#include "dwg/DWG_PolylineWalk.h"
#include "dwg/DWG_pline.h"
#include "jtn/JTN_ArmLines.h"
#include "jtn/JTN_Standards.h"
#include "jtn/JTN_Utility.h"
#include "lib_geom.h"

namespace {

constexpr char kFile[] = "JTN_CalcHelpers";
constexpr double kDefaultArcSegmentMillimetres = 300.0;
constexpr double kSpeedLimitMicrometresPerSecond = 44444444.44444444;  // 160 km/h
constexpr int32_t kSpeedUnitKind = 2;

double Direction(const sPoint* from, const sPoint* to) { return std::atan2(to->y - from->y, to->x - from->x); }

// The length of the polyline from a vertex to its end.
double LengthFrom(const sPLine* line, const sPLineVertex* vertex) { return sPLineLength(line, vertex); }

sPoint Towards(const sPoint* from, double length, double angle) {
  return sPoint{from->x + length * std::cos(angle), from->y + length * std::sin(angle), from->z};
}

// The tightest-arc search screens its vertices only on lines with more of
// them than this; the vertices screened are those whose circle's estimate
// is over this factor times the smallest estimate (about 0.05 % wider in
// radius), and whose far point lies clear of the line's end by this part of
// the span. Estimates and measured circles agree to this part, or the
// screening is dropped: the screening's margin is a thousand times that.
// (They agree to about 1e-13; a wider margin only measured more of the
// circles that keep near the smallest while a path circulates the island.)
constexpr size_t kScreenedTightestArcVertices = 16;
constexpr double kScreenFactor = 1.001;
constexpr double kScreenEndMargin = 1e-9;
constexpr double kScreenAgreement = 1e-6;
// A chord closer to the x axis than this (as the sine of the angle) has a
// bisector so near upright that the measured circle, found through the
// bisectors' slopes, may stray from the true one by more than the screening
// allows: such a vertex is always measured.
constexpr double kUprightBisector = 1e-6;

// The squared radius of the circle through each of the first `tried`
// vertices and the points half the span and the span along the line from
// it, estimated from the points found through running sums of the lengths
// and the circumradius of the triangle: |ab| |bc| |ca| / (2 |ab x ac|); not
// a number where two of the points meet or where a chord's bisector stands
// almost upright. False, with nothing estimated, for a line with a segment
// that is not straight.
bool EstimateArcRadii(const std::vector<const sPLineVertex*>& vertices, const std::vector<double>& lengths,
                      size_t tried, double span, std::vector<double>* estimates) {
  const size_t n = vertices.size();
  for (size_t i = 0; i + 1 < n; ++i)
    if (!BulgeIsStraight(vertices[i]->Bulge)) return false;
  std::vector<double> along;
  along.reserve(n);
  along.push_back(0.0);
  for (size_t i = 1; i < n; ++i) along.push_back(along[i - 1] + lengths[i - 1]);
  // The point `target` along the line from the first vertex; the segment
  // index only moves forward, as the targets do.
  auto pointAt = [&](size_t* segment, double target) {
    size_t& i = *segment;
    while (i + 1 < n && along[i + 1] < target) ++i;
    const sPLineVertex* v = vertices[i];
    if (i + 1 >= n || !(lengths[i] > 0.0)) return v->Point;
    const sPLineVertex* w = vertices[i + 1];
    const double t = std::min(1.0, std::max(0.0, (target - along[i]) / lengths[i]));
    return sPoint{v->x + (w->x - v->x) * t, v->y + (w->y - v->y) * t, 0.0};
  };
  estimates->clear();
  estimates->reserve(tried);
  size_t midSegment = 0, farSegment = 0;
  for (size_t at = 0; at < tried; ++at) {
    const sPoint a = vertices[at]->Point;
    const sPoint b = pointAt(&midSegment, along[at] + span / 2.0);
    const sPoint c = pointAt(&farSegment, along[at] + span);
    const double abx = b.x - a.x, aby = b.y - a.y, acx = c.x - a.x, acy = c.y - a.y;
    const double bcx = c.x - b.x, bcy = c.y - b.y;
    const double cross = abx * acy - aby * acx;
    const double ab2 = abx * abx + aby * aby, bc2 = bcx * bcx + bcy * bcy, ac2 = acx * acx + acy * acy;
    if (aby * aby <= kUprightBisector * kUprightBisector * ab2 ||
        bcy * bcy <= kUprightBisector * kUprightBisector * bc2) {
      estimates->push_back(std::numeric_limits<double>::quiet_NaN());
      continue;
    }
    estimates->push_back(ab2 * bc2 * ac2 / (4.0 * cross * cross));
  }
  return true;
}

void SetSegment(sPLine* line, const sPoint* a, const sPoint* b) {
  sPLine::Drop(line);
  sPLine::Add(line, a);
  sPLine::Add(line, b);
}

}  // namespace

int32_t NearestSegmentVertexIndex(const sPLine* line, const sPoint* point, sPoint* nearest) {
  sPoint found{};
  double distance = 0.0;
  sPLineVertex* vertex = nullptr;
  if (!line || !line->FirstVertex ||
      MinDistanceTosPLine(line, point, &found, &distance, &vertex, nullptr, nullptr) != 1 || !vertex)
    return -1;
  if (nearest) *nearest = found;
  int32_t index = 0;
  for (const sPLineVertex* v = line->FirstVertex; v && v != vertex; v = v->Next) ++index;
  return index;
}

double GetArmScaledLength(const Junction* junction, const JunctionArm* arm) {
  // An unset length would give arcs without a chord limit.
  const double millimetres =
      arm && arm->ArcSegmentLength > 0.0 ? arm->ArcSegmentLength : kDefaultArcSegmentMillimetres;
  return millimetres * 1000.0 * CorvaldCadEntity::LengthScale(junction);
}

double GetArmSampledReach(const Junction* junction, const JunctionArm* arm) {
  if (!junction) return 0.0;
  double blend = std::max(junction->FastestPathSettings.InnerRadius, 0.0);
  if (arm && ((arm->Flags & kArmBlendPointFixed) || (arm->CalculationFlags & kArmBlendPointSearched)))
    blend = std::max(blend, Distance2D(&arm->BlendPoint, &junction->Location));
  return blend + 2 * JunctionArmSearchLength(junction, arm);
}

double GetPhysicalDistancemm(const CorvaldCadEntity* object, double millimetres) {
  return millimetres * 1000.0 * CorvaldCadEntity::LengthScale(object);
}

bool IsJunctionBeingDragged(const Junction* junction) {
  return junction && (junction->HostData.IsDragging || junction->HostData.GripEditActive);
}

sPLine* NextDiagnosticLine(Junction* junction) {
  if (!junction || junction->DiagnosticLineCount < 0 || junction->DiagnosticLineCount >= kJunctionDiagnosticLines)
    return nullptr;
  return &junction->DiagnosticLines[junction->DiagnosticLineCount++];
}

void ClearDiagnosticLines(Junction* junction) {
  if (!junction) return;
  for (sPLine& line : junction->DiagnosticLines) sPLine::Drop(&line);
  junction->DiagnosticLineCount = 0;
}

void CopyToDiagnosticLine(Junction* junction, const sPLine* line) {
  if (!junction || !line || !(junction->DiagnosticSwitches & kDiagnosticKeepLines)) return;
  if (sPLine* slot = NextDiagnosticLine(junction))
    CopysPline(slot, line, kFile, __LINE__, false, nullptr, nullptr);
}

bool PointAtDistanceAlongPolyline(const sPLine* line, double x, int32_t sign, sPoint* point, double* angle) {
  if (!line || !line->LastVertex) return false;
  double walked = 0.0;
  for (const sPLineVertex* v = line->LastVertex; v && v->Previous; v = v->Previous) {
    const sPLineVertex* before = v->Previous;
    walked += Distance2D(&before->Point, &v->Point);
    if (walked < x) continue;
    sPoint p{};
    if (!PointAtDistanceAlongsPLine(line, x, &p, nullptr, true)) return false;
    if (point) *point = p;
    if (angle) *angle = sign * kHalfPi + Direction(&v->Point, &before->Point);
    return true;
  }
  return false;
}

int32_t FindTightestArcOnPolyline(const sPLine* line, double* radius, sPoint* middle, sPoint* centre, double span,
                                  const sPLineVertex* startVertex, const sPLineVertex* endVertex, double limit,
                                  const sPoint* limitCentre) {
  if (!sPLine::IsALine(line) || !(span > 0.0)) return -1;
  const sPLineVertex* end = endVertex ? endVertex : line->LastVertex;
  // The length from each vertex of the walk to the line's end, summed once:
  // asking the line for it at every vertex made the search quadratic in the
  // line's length.
  const sPLineVertex* first = startVertex ? startVertex : line->FirstVertex;
  std::vector<const sPLineVertex*> vertices;
  std::vector<double> lengths;
  size_t count = 0;
  for (const sPLineVertex* v = first; v; v = v->Next) ++count;
  vertices.reserve(count);
  lengths.reserve(count);
  for (const sPLineVertex* v = first; v; v = v->Next) {
    vertices.push_back(v);
    // A straight segment's length as the line gives it, without the call.
    lengths.push_back(v->Next && BulgeIsStraight(v->Bulge) ? Distance2D(&v->Point, &v->Next->Point)
                                                           : sPLineVertexLength(line, v));
  }
  std::vector<double> remaining = lengths;
  double endLength = -1.0;
  for (size_t i = remaining.size(); i-- > 1;) remaining[i - 1] += remaining[i];
  for (size_t i = 0; i < vertices.size(); ++i)
    if (vertices[i] == end) endLength = remaining[i];
  if (endLength < 0.0) endLength = LengthFrom(line, end);  // the end lies before the start
  // The direction of each straight segment, taken the first time a walk
  // ends on it rather than at every such walk.
  struct Heading {
    double cos, sin;
    int8_t state;  // 0 not yet taken, 1 straight, -1 an arc or the line's end
  };
  // Only the states start cleared: few headings are ever taken, and a
  // heading is written whole before it is read.
  std::vector<int8_t> states(vertices.size(), 0);
  const std::unique_ptr<Heading[]> directions(new Heading[vertices.size()]);
  auto headingOf = [&](size_t i) -> const Heading& {
    Heading& h = directions[i];
    if (states[i] == 0) {
      const sPLineVertex* v = vertices[i];
      h = Heading{0.0, 0.0, -1};
      if (i + 1 < vertices.size() && BulgeIsStraight(v->Bulge)) {
        const double angle = CalcAngle(&v->Point, &v->Next->Point);
        h = Heading{std::cos(angle), std::sin(angle), 1};
      }
      states[i] = h.state;
    }
    return h;
  };
  // The point a distance along the line from a vertex, as the line's own
  // walk finds it: the lengths of the segments taken off the distance one by
  // one until the rest falls within a segment (or the line ends).
  auto pointAlong = [&](size_t from, double distance, sPoint* point) {
    double need = distance;
    size_t i = from;
    while (!(need <= lengths[i]) && i + 1 < vertices.size()) {
      need -= lengths[i];
      ++i;
    }
    const sPLineVertex* v = vertices[i];
    const Heading& h = headingOf(i);
    if (h.state < 0) return GetPointOnsPLineVertex(line, v, need, 0, point, nullptr) == 1;
    *point = sPoint{v->x + need * h.cos, v->y + need * h.sin, v->z};
    return true;
  };
  // The vertices tried: from the first while the far point lies on the
  // line, up to the end vertex or the first that lies less than a span
  // before it (whose far point runs on past it).
  const size_t n = vertices.size();
  size_t tried = 0;
  for (size_t at = 0; at < n; ++at) {
    if (remaining[at] < span) break;  // the far point cannot be found
    tried = at + 1;
    const sPLineVertex* v = vertices[at];
    if (v == end || !v->Next || remaining[at] - endLength < span) break;
  }
  bool found = false;
  double best = 0.0;
  sPoint bestMiddle{}, bestCentre{};
  const bool limited = limitCentre && limit != 0.0;
  // One vertex's circle and whether it counts; false when its points cannot
  // be found.
  struct Circle {
    double r2;
    sPoint middle, centre;
    bool counts;
  };
  auto measure = [&](size_t at, Circle* circle) {
    const sPLineVertex* v = vertices[at];
    sPoint far{}, mid{};
    if (!pointAlong(at, span, &far) || !pointAlong(at, span / 2.0, &mid)) return false;
    sPoint k{};
    const double r2 = Circle3PRadiusSQRD(&v->Point, &mid, &far, &k);
    bool counts = std::isfinite(r2);
    if (counts && limited) {
      const double outside = PointInCircle(limitCentre, std::fabs(limit), &k);
      if (limit > 0.0 && outside <= 0.0) counts = false;
      if (limit < 0.0 && outside > 0.0) counts = false;
    }
    *circle = Circle{r2, mid, k, counts};
    return true;
  };
  // One vertex's circle, as the winner so far or not; false when its points
  // cannot be found, which ends the search.
  auto tryVertex = [&](size_t at, double* r2Out) {
    Circle circle{};
    if (!measure(at, &circle)) return false;
    if (r2Out) *r2Out = circle.r2;
    if (circle.counts && (!found || circle.r2 < best)) {
      found = true;
      best = circle.r2;
      bestMiddle = circle.middle;
      bestCentre = circle.centre;
    }
    return true;
  };
  auto agrees = [](double r2, double estimate) {
    return !std::isfinite(estimate) || std::fabs(r2 - estimate) <= kScreenAgreement * estimate;
  };
  // Most circles of a long line are far wider than its tightest one, and
  // measuring each (two walks and the circle's construction) is most of the
  // search. Estimates of every circle screen them: one whose estimate is
  // well over the smallest estimate of a circle that counts cannot win, so
  // it is not measured; the rest are, in order, as before, and give the same
  // winner. Screening needs a line of straight segments that is not closed
  // (the walks then never fail) and vertices whose far point stays clear of
  // the line's end. Without a centre limit every circle counts, the smallest
  // estimate's among them; with one, circles are measured from the smallest
  // estimate up until one counts. An estimate that disagrees with its
  // measured radius, or a walk that fails, puts the screening in doubt: then
  // every vertex is measured after all.
  std::vector<double> estimates;
  bool screened = tried > kScreenedTightestArcVertices && !line->Closed &&
                  EstimateArcRadii(vertices, lengths, tried, span, &estimates);
  double smallest = std::numeric_limits<double>::infinity();
  if (screened) {
    for (size_t at = 0; at < tried; ++at)
      if (estimates[at] < smallest) smallest = estimates[at];
    screened = smallest > 0.0 && std::isfinite(smallest);
  }
  bool doubtful = false;
  if (screened && limited) {
    std::vector<size_t> rising;
    rising.reserve(tried);
    for (size_t at = 0; at < tried; ++at)
      if (std::isfinite(estimates[at])) rising.push_back(at);
    std::stable_sort(rising.begin(), rising.end(),
                     [&](size_t a, size_t b) { return estimates[a] < estimates[b]; });
    doubtful = true;  // until a circle that counts is measured
    for (size_t at : rising) {
      Circle circle{};
      if (!measure(at, &circle) || !agrees(circle.r2, estimates[at])) break;
      if (circle.counts) {
        smallest = estimates[at];
        doubtful = false;
        break;
      }
    }
  }
  if (screened && !doubtful) {
    const double clear = span * (1.0 + kScreenEndMargin);
    for (size_t at = 0; at < tried; ++at) {
      if (estimates[at] > kScreenFactor * smallest && remaining[at] > clear) continue;
      double r2 = 0.0;
      // A walk that fails (near the line's end) ends the search before the
      // smallest estimate may have been measured.
      if (!tryVertex(at, &r2)) {
        doubtful = true;
        break;
      }
      if (!agrees(r2, estimates[at])) doubtful = true;
    }
  }
  if (!screened || doubtful) {
    found = false;
    for (size_t at = 0; at < tried; ++at)
      if (!tryVertex(at, nullptr)) break;
  }
  if (!found) return -1;
  if (best > 0.0 && radius) *radius = std::sqrt(best);
  if (middle) *middle = bestMiddle;
  if (centre) *centre = bestCentre;
  return 1;
}

namespace {

// Cuts the start (or end) offset and the entry (or exit) offset to the room
// of a carriageway r wide; on a tie the first named changes.
void ClampPair(double r, double* first, double* second) {
  const double t = 0.85 * r;
  *first = std::min(*first, t);
  *second = std::min(*second, t);
  if (r <= *first + *second) {
    if (*first >= *second)
      *first = t - *second;
    else
      *second = t - *first;
  }
}

}  // namespace

void ClampFastestLineOffsets(const Junction* junction, const JunctionArm* entryArm, const JunctionArm* exitArm,
                             JunctionFastestLineSettings* out) {
  if (!junction || !out) return;
  *out = junction->FastestLine;
  const JunctionRoundabout* roundabout = AsRoundabout(junction);
  if (roundabout) {
    double island = roundabout->CentreIslandDiameter / 2.0;
    if (out->CalculationType & 0x2) island += roundabout->ApronWidth;
    const double w = JunctionRoundabout::OutsideETWRadius(junction) + junction->CurbOffset - island;
    out->IslandOffset = std::min(out->IslandOffset, 0.85 * w);
    const double c = std::max(out->EntryOffset, out->ExitOffset);
    if (w <= out->IslandOffset + c) out->IslandOffset = std::max(0.0, 0.85 * w - c);
  }
  if (entryArm && JunctionArm::EntryAllowed(entryArm)) {
    const JunctionArmIntersectPoints& p = entryArm->Entry.IntersectPoints;
    const double r = std::min(JunctionArm::TotalApproachLanes(entryArm) * entryArm->Entry.RoadLaneWidth,
                              Distance2D(&p.PointA, &p.PointB));
    ClampPair(r, &out->StartOffset, &out->EntryOffset);
  }
  if (exitArm && JunctionArm::ExitAllowed(exitArm)) {
    const JunctionArmIntersectPoints& p = exitArm->Exit.IntersectPoints;
    const double r = std::min(JunctionArm::TotalDepartLanes(exitArm) * exitArm->Exit.RoadLaneWidth,
                              Distance2D(&p.PointA, &p.PointB));
    ClampPair(r, &out->EndOffset, &out->ExitOffset);
  }
  out->StartOffset = std::max(0.0, out->StartOffset);
  out->EntryOffset = std::max(0.0, out->EntryOffset);
  out->EndOffset = std::max(0.0, out->EndOffset);
  out->ExitOffset = std::max(0.0, out->ExitOffset);
}

bool BuildCrossingLines(JunctionArmCrossing* crossing, const sPLine* a, const sPLine* b, const sPLine* c,
                        int32_t sideSign, double* angle, const double* angleOverride) {
  if (!crossing || !(crossing->Offset >= 0.0) || !(crossing->Width > 0.0)) return false;
  sPoint p{};
  double direction = 0.0;
  if (!PointAtDistanceAlongPolyline(a, crossing->Offset, sideSign, &p, &direction) &&
      !PointAtDistanceAlongPolyline(c, crossing->Offset, sideSign, &p, &direction)) {
    direction = 0.0;
    if (a && a->LastVertex)
      p = a->LastVertex->Point;
    else if (c && c->LastVertex)
      p = c->LastVertex->Point;
  }
  // A direction given (an exit crossing turned to run on from its entry's)
  // is the one the crossing is built at.
  if (angleOverride) direction = *angleOverride;
  if (angle) *angle = direction;
  const double scale = crossing->LengthScale != 0.0 ? crossing->LengthScale : 1.0;
  const double length = 1000000000.0 * scale;  // long enough to cross any carriageway
  const double across = direction - sideSign * crossing->Angle;
  const sPoint far = Towards(&p, length, across);
  sPoint innerEnd{};
  if (!FirstPolylineLineCrossing(b, &p, &far, &innerEnd)) {
    sPLine::Drop(&crossing->InnerLine);
    sPLine::Drop(&crossing->OuterLine);
    return false;
  }
  SetSegment(&crossing->InnerLine, &p, &innerEnd);
  const sPoint q = Towards(&p, crossing->Width, across - sideSign * kHalfPi);
  const sPoint q0 = Towards(&q, -length, across);
  const sPoint q1 = Towards(&q, length, across);
  sPoint start{}, end{};
  const bool hasStart = FirstPolylineLineCrossing(a, &q0, &q1, &start) || FirstPolylineLineCrossing(c, &q0, &q1, &start);
  if (!hasStart) {
    sPLine::Drop(&crossing->OuterLine);
    return true;
  }
  if (!FirstPolylineLineCrossing(b, &q0, &q1, &end) && !FirstPolylineLineCrossing(c, &q0, &q1, &end)) {
    sPLine::Drop(&crossing->InnerLine);
    sPLine::Drop(&crossing->OuterLine);
    return false;
  }
  SetSegment(&crossing->OuterLine, &start, &end);
  return true;
}

bool BuildContinuationCrossing(Junction* junction, JunctionArm* arm) {
  if (!junction || !arm) return false;
  const JunctionArmCrossing& entry = arm->Entry.Crossing;
  if (entry.Type == 0 || !sPLine::IsALine(&entry.InnerLine) || !sPLine::IsALine(&entry.OuterLine)) return false;
  const sPLine* inner = &arm->Exit.CalculatedLines.InnerDefinitionLine;
  const sPLine* outer = &arm->Exit.CalculatedLines.OuterDefinitionLine;
  const double d = 20.0 * JunctionRoundabout::OutsideETWRadius(junction);
  const sPoint* innerFirst = &entry.InnerLine.FirstVertex->Point;
  const sPoint* innerLast = &entry.InnerLine.LastVertex->Point;
  const double u = Direction(innerLast, innerFirst);
  const double sgn = junction->HostData.DrivingConvention == 2 ? -1.0 : 1.0;
  sPoint points[4];
  bool found[4] = {false, false, false, false};
  const sPoint beyond = Towards(innerFirst, d, u);
  found[0] = FirstPolylineLineCrossing(inner, innerLast, &beyond, &points[0]) != nullptr;
  if (found[0]) {
    found[1] = FirstPolylineLineCrossing(outer, innerLast, &beyond, &points[1]) != nullptr;
    const sPoint* outerFirst = &entry.OuterLine.FirstVertex->Point;
    const sPoint* outerLast = &entry.OuterLine.LastVertex->Point;
    const sPoint outerBeyond = Towards(outerFirst, d, Direction(outerLast, outerFirst));
    found[2] = FirstPolylineLineCrossing(inner, outerLast, &outerBeyond, &points[2]) != nullptr;
    found[3] = FirstPolylineLineCrossing(outer, outerLast, &outerBeyond, &points[3]) != nullptr;
  } else {
    const sPoint* a = &arm->Exit.IntersectPoints.PointA;
    points[0] = *a;
    found[0] = true;
    const sPoint ahead = Towards(a, d, u);
    found[1] = FirstPolylineLineCrossing(outer, a, &ahead, &points[1]) != nullptr;
    const sPoint shifted = Towards(a, entry.Width, u + sgn * kHalfPi);
    const sPoint from = Towards(&shifted, -d, u);
    const sPoint to = Towards(&shifted, d, u);
    found[2] = FirstPolylineLineCrossing(inner, &from, &to, &points[2]) != nullptr;
    found[3] = FirstPolylineLineCrossing(outer, &from, &to, &points[3]) != nullptr;
  }
  if (!(found[0] && found[1] && found[2] && found[3])) return false;
  SetSegment(&arm->Exit.Crossing.InnerLine, &points[0], &points[1]);
  SetSegment(&arm->Exit.Crossing.OuterLine, &points[2], &points[3]);
  return true;
}

void UpdateCrossingGripPoints(JunctionArmCrossing* crossing) {
  if (!crossing || !crossing->InnerLine.FirstVertex) return;
  const sPoint* first = &crossing->InnerLine.FirstVertex->Point;
  const sPoint* last = &crossing->InnerLine.LastVertex->Point;
  CalcMidPt(first, last, &crossing->InnerGripPoint);
  if (crossing->OuterLine.FirstVertex) {
    const sPoint across = Towards(&crossing->InnerGripPoint, 1.0, Direction(first, last) + kHalfPi);
    sPoint x{};
    if (CalcIntersectionPt(&crossing->OuterLine.FirstVertex->Point, &crossing->OuterLine.LastVertex->Point,
                           &crossing->InnerGripPoint, &across, &x) == 0)
      crossing->OuterGripPoint = x;
  }
  crossing->AngleGripPoint = *last;
}

void BuildSplitterIslandEdge(const Junction* junction, const JunctionArm* arm, sPLine* out, int32_t kind) {
  if (!junction || !arm || !out) return;
  const sPoint* entryICD = &arm->Entry.IntersectPoints.OuterETWICDIntersect;
  const sPoint* exitICD = &arm->Exit.IntersectPoints.OuterETWICDIntersect;
  const sPoint* entryA = &arm->Entry.IntersectPoints.PointA;
  const sPoint* exitA = &arm->Exit.IntersectPoints.PointA;
  double bulge = 0.0;
  switch (kind) {
    case 0: {
      const double sweep = modAngle(SignedAngleAtCentre(entryICD, exitICD, &junction->Location));
      AppendArcPoints(entryICD, exitICD, &junction->Location, GetPhysicalDistancemm(junction, 100.0), out,
                        sweep >= 0 ? -1 : 1);
      break;
    }
    case 1:
      Calc3PointBulge(entryA, &arm->IntersectPoint, exitA, true, &bulge);
      sPLine::Add(out, entryA, bulge);
      sPLine::Add(out, exitA);
      break;
    case 2:
      Calc3PointBulge(entryICD, entryA, exitICD, true, &bulge);
      sPLine::Add(out, entryICD, bulge);
      sPLine::Add(out, exitICD);
      break;
    default:
      break;
  }
}

void ClearSideCalculatedLines(JunctionArmCalculatedLines* lines) {
  if (!lines) return;
  sPLine::Drop(&lines->InnerDefinitionLine);
  sPLine::Drop(&lines->OuterDefinitionLine);
  sPLine::Drop(&lines->CentreLine);
  for (JunctionArmLane& lane : lines->Lanes) sPLine::Drop(&lane.LaneMarkingLine);
}

sPLineVertex* FindKerbRadiusArcCentre(const Junction* junction, const JunctionArm* arm,
                                      JunctionArmIntersectPoints* points, const sPLine* kerb, int32_t sign,
                                      double offset, double radius, sPoint* point, sPoint* centre) {
  if (!junction || !arm || !points || !sPLine::IsALine(kerb)) return nullptr;
  const double d = offset + radius;
  const double r = JunctionRoundabout::OutsideETWRadius(junction);
  const sPoint* c = &junction->Location;
  sPLine shifted;
  CreateOffsetsPline(&shifted, kerb, d * sign, true, false, false);
  sPoint arcCentre{};
  bool found = FirstPolylineCircleCrossing(&shifted, c, r + d, &arcCentre) != nullptr;
  sPLine::Drop(&shifted);
  if (!found && PointInCircle(c, r + d, &arm->BlendPoint) > 0.0) {
    sPoint hits[2];
    bool onLine[2];
    const int32_t n = IntersectLineAndCircle(&points->PointA, &points->PointAArcCentre, c, r + d, hits, onLine);
    if (n > 0) {
      const sPoint* best = &hits[0];
      if (n > 1 && Distance2DSQRD(&hits[1], &points->PointAArcCentre) <= Distance2DSQRD(&hits[0], &points->PointAArcCentre))
        best = &hits[1];
      arcCentre = *best;
      found = true;
    }
  }
  if (!found) {
    sPoint i1{}, i2{};
    const sPoint* first = &kerb->FirstVertex->Point;
    if (CircleIntersect(c, r + d, first, d, Distance2D(c, first), &i1, &i2) > 0) {
      const sPoint* last = &kerb->LastVertex->Point;
      arcCentre = Distance2DSQRD(&i1, last) < Distance2DSQRD(&i2, last) ? i1 : i2;
    } else {
      arcCentre = *c;
    }
  }
  points->PointBArcCentre = arcCentre;
  if (centre) *centre = arcCentre;
  sPLineVertex* vertex = nullptr;
  MinDistanceTosPLine(kerb, &arcCentre, nullptr, nullptr, &vertex, nullptr, nullptr);
  if (point) *point = Towards(c, r, Direction(c, &arcCentre));
  return vertex;
}

sPLineVertex* FindKerbRadiusArcCentreForSide(const Junction* junction, const JunctionArm* arm,
                                             JunctionArmSideValues* side, int32_t sign, double offset, double radius,
                                             sPoint* point, sPoint* centre) {
  if (!side) return nullptr;
  return FindKerbRadiusArcCentre(junction, arm, &side->IntersectPoints, &side->CalculatedLines.OuterDefinitionLine,
                                 sign, offset, radius, point, centre);
}

bool IsRoundaboutWithinRoundel2(const Junction* junction) {
  if (!junction) return false;
  const double limit = 0.55 * 2.0 * (JunctionRoundabout::OutsideETWRadius(junction) + junction->CurbOffset);
  for (int32_t i = 0; i < kJunctionMaxArms && junction->ArmTable[i].Arm; ++i) {
    const JunctionArm* arm = junction->ArmTable[i].Arm;
    if (Distance2D(&arm->Entry.IntersectPoints.PointA, &arm->Entry.IntersectPoints.PointB) > limit) return false;
    if (Distance2D(&arm->Exit.IntersectPoints.PointA, &arm->Exit.IntersectPoints.PointB) > limit) return false;
  }
  return true;
}

bool IsRoundaboutWithinRoundel(const Junction* junction) {
  return junction && junction->Type == kJunctionKindRoundabout && IsRoundaboutWithinRoundel2(junction);
}

int32_t CalcDesignVehicleSweptRadius(const JunctionDesignVehicle* vehicle, double* outerRadius, double* innerRadius,
                                     int32_t mode) {
  if (!vehicle || !outerRadius || !innerRadius) return -1;
  const double b = vehicle->TractorWheelbase + vehicle->FrontOverhang;
  const double e = vehicle->OverallWidth / 2.0;
  const double trailer = vehicle->TrailerWheelbase;
  const double drawbar = vehicle->DrawbarLength;
  const double kingpin = vehicle->KingpinOffset;
  if (mode == 0) {
    const double ri = *innerRadius;
    double d = e + ri;
    if (trailer != 0.0) {
      double g = std::sqrt(trailer * trailer + (e + ri) * (e + ri));
      if (drawbar != 0.0) g = std::sqrt(drawbar * drawbar + g * g);
      d = std::sqrt(std::max(0.0, g * g - kingpin * kingpin));
    }
    *outerRadius = std::sqrt((e + d) * (e + d) + b * b);
    return 1;
  }
  const double ro = *outerRadius;
  if (b >= ro) return -1;
  const double t = std::sqrt(ro * ro - b * b) - e;
  if (trailer == 0.0 && drawbar == 0.0) {
    *innerRadius = t - e;
    return 1;
  }
  double h = std::sqrt(kingpin * kingpin + t * t);
  if (drawbar != 0.0) {
    if (drawbar < h) {
      h = std::sqrt(h * h - drawbar * drawbar);
    } else {
      *innerRadius = h - e;
      return -1;
    }
  }
  if (trailer == 0.0) {
    *innerRadius = h - e;
    return 1;
  }
  if (h > trailer) {
    *innerRadius = std::sqrt(h * h - trailer * trailer) - e;
    return 1;
  }
  return -1;
}

int32_t TriangularNumber(int32_t n) {
  if (n < 1) return 0;
  return static_cast<int32_t>(static_cast<int64_t>(n) * (n + 1) / 2);
}

int32_t FormatJunctionValue(const Junction* junction, double value, char16_t* out, int32_t size, int32_t messageId) {
  if (!out || size < 2) return -1;
  const ScalingUnitDetails* unit = nullptr;
  if (junction && junction->HostData.DrawingSettings) unit = junction->HostData.DrawingSettings->ReportingSpeedUnits;
  if (!unit) unit = FindDefaultUnit(kSpeedUnitKind, 1);
  const double factor = unit && unit->Factor > 0.0 ? unit->Factor : 1.0;
  char number[64];
  int32_t result = 1;
  if (value * factor < 0.0) {
    std::snprintf(number, sizeof number, "< 0");
    result = -1;
  } else if (value * factor > kSpeedLimitMicrometresPerSecond) {
    std::snprintf(number, sizeof number, "> %.0f", kSpeedLimitMicrometresPerSecond / factor);
    result = -1;
  } else {
    std::snprintf(number, sizeof number, "%.2f", value);
  }
  const std::u16string numberText(number, number + std::char_traits<char>::length(number));
  char16_t unitName[64] = {};
  if (unit) GetUnitDescription(unit, unitName, 64);
  const int32_t capacity = size / 2;
  if (messageId > 0) {
    GetQZCoreString(messageId, out, capacity * 2, numberText.c_str(), unitName, nullptr, nullptr);
  } else {
    std::u16string text = numberText + u" " + unitName;
    if (static_cast<int32_t>(text.size()) > capacity - 1) text.resize(capacity - 1);
    std::copy(text.begin(), text.end(), out);
    out[text.size()] = u'\0';
  }
  return result;
}

void CalculateJunctionTestVehiclePath(Junction* junction) {
  JunctionRoundabout* roundabout = AsRoundabout(junction);
  if (!roundabout || !(junction->DiagnosticSwitches & kDiagnosticTestVehiclePath)) return;
  // The junction keeps no arms of its own for the test path, and arm id 0
  // names no arm: the path runs from lane 0 of the first arm in table order
  // that takes entering traffic to lane 0 of the next arm that takes
  // leaving traffic.
  JunctionArm* entry = nullptr;
  for (int32_t i = 0; i < kJunctionMaxArms && !entry; ++i) {
    JunctionArm* arm = junction->ArmTable[i].Arm;
    if (!arm) break;
    if (!(arm->Flags & (kArmExcluded | kArmNoEntry))) entry = arm;
  }
  JunctionArm* exit = entry ? GetNextArm(junction, entry, kTestPathExitMask) : nullptr;
  if (!entry || !exit) return;
  JunctionPathData request;
  sPLine route;
  request.Roundabout = roundabout;
  request.EntryArm = entry->ArmIndex;
  request.ExitArm = exit->ArmIndex;
  request.Corridor.CentreLine = &route;
  // The corridor's edges go to the diagnostic lines unless the switches ask
  // for the path alone; the path follows them.
  request.Corridor.ShowConstruction = (junction->DiagnosticSwitches & kDiagnosticTestPathQuiet) ? 0 : 1;
  if (JunctionCalculateVehiclePath(&request) == 1)
    if (sPLine* line = NextDiagnosticLine(junction)) CopysPline(line, &route, kFile, __LINE__, false, nullptr, nullptr);
  sPLine::Drop(&route);
}

namespace {

// The vertex of a side's inner line from which a fastest-line offset starts:
// stepping back from the yield vertex while the length stepped stays below
// the distance; the first vertex when the distance is not positive or no
// step stays below it. *stepped says whether a step was taken.
sPLineVertex* RangeStart(const sPLine* inner, sPLineVertex* yieldVertex, double distance, bool* stepped) {
  if (stepped) *stepped = false;
  if (!inner || !inner->FirstVertex) return nullptr;
  if (!(distance > 0.0) || !yieldVertex) return inner->FirstVertex;
  double length = 0.0;
  sPLineVertex* v = yieldVertex;
  bool moved = false;
  while (v->Previous) {
    const double next = length + Distance2D(&v->Previous->Point, &v->Point);
    if (!(next < distance)) break;
    length = next;
    v = v->Previous;
    moved = true;
  }
  if (stepped) *stepped = moved;
  // A distance shorter than the first step back starts at the first vertex
  // as no distance does: never at the yield vertex itself, which would leave
  // the offset a single vertex to run through.
  return moved ? v : inner->FirstVertex;
}

// A boundary is built in the item it is handed out in, rather than built
// aside and copied into a new item; the copy took the points and user values
// of each vertex but not its user pointer, and so is the item handed out.
DwgEntityPLine* NewEmptyPolylineItem() {
  return AllocateRecord<DwgEntityPLine>(kStructIdPolylineItem, kFile, __LINE__);
}

DwgEntityPLine* HandOut(DwgEntityPLine* item) {
  for (sPLineVertex* v = item->PLine.FirstVertex; v; v = v->Next) v->UserPtr = nullptr;
  return item;
}

void ReleasePolylineItem(DwgEntityPLine* item) {
  if (!item) return;
  sPLine::Drop(&item->PLine);
  ReleaseMemory(item, kFile, __LINE__);
}

double Sgn(const Junction* junction) { return junction->HostData.DrivingConvention == 2 ? -1.0 : 1.0; }

}  // namespace

struct FastestPathBoundaryPieces::Piece {
  static constexpr int32_t kMostVertices = 3;
  const sPLine* source = nullptr;
  int32_t count = 0;
  sPLineVertex* vertices[kMostVertices] = {};
  double offsets[kMostVertices] = {};
  double tolerance = 0.0;
  sPLine line;  // its vertices name it as their owner: a piece never moves
  ~Piece() { sPLine::Drop(&line); }
  bool Matches(const sPLine* s, sPLineVertex* const* v, const double* o, int32_t n, double t) const {
    if (s != source || n != count || t != tolerance) return false;
    for (int32_t i = 0; i < n; ++i)
      if (v[i] != vertices[i] || !SameBits(o[i], offsets[i])) return false;
    return true;
  }
  // Offsets alike to the bit: a zero of either sign, or a value that is not
  // a number, may offset differently from one that compares equal to it.
  static bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
};

FastestPathBoundaryPieces::FastestPathBoundaryPieces() = default;
FastestPathBoundaryPieces::~FastestPathBoundaryPieces() = default;

bool FastestPathBoundaryPieces::Offset(sPLine* out, const sPLine* source, sPLineVertex* const* vertices,
                                       const double* offsets, int32_t count, double tolerance) {
  if (!out || !vertices || !offsets || count < 0 || count > Piece::kMostVertices)
    return SortedPolylineIntersections(out, source, vertices, offsets, count, tolerance);
  for (const std::unique_ptr<Piece>& piece : pieces_)
    if (piece->Matches(source, vertices, offsets, count, tolerance))
      return CopysPline(out, &piece->line, kFile, __LINE__, true, nullptr, nullptr) == 1 && out->FirstVertex;
  // Only a piece that was made is kept: a failure is rare, and asking again
  // leaves the output as the first failure left it.
  if (!SortedPolylineIntersections(out, source, vertices, offsets, count, tolerance)) return false;
  auto piece = std::make_unique<Piece>();
  piece->source = source;
  piece->count = count;
  std::copy(vertices, vertices + count, piece->vertices);
  std::copy(offsets, offsets + count, piece->offsets);
  piece->tolerance = tolerance;
  if (CopysPline(&piece->line, out, kFile, __LINE__, true, nullptr, nullptr) == 1) pieces_.push_back(std::move(piece));
  return true;
}

const sPLine* FastestPathBoundaryPieces::KeptPiece(const sPLine* source, sPLineVertex* const* vertices,
                                                   const double* offsets, int32_t count, double tolerance) {
  if (!vertices || !offsets || count < 0 || count > Piece::kMostVertices) return nullptr;
  for (const std::unique_ptr<Piece>& piece : pieces_)
    if (piece->Matches(source, vertices, offsets, count, tolerance))
      return piece->line.FirstVertex ? &piece->line : nullptr;
  auto piece = std::make_unique<Piece>();
  if (!SortedPolylineIntersections(&piece->line, source, vertices, offsets, count, tolerance)) return nullptr;
  piece->source = source;
  piece->count = count;
  std::copy(vertices, vertices + count, piece->vertices);
  std::copy(offsets, offsets + count, piece->offsets);
  piece->tolerance = tolerance;
  pieces_.push_back(std::move(piece));
  return pieces_.back()->line.FirstVertex ? &pieces_.back()->line : nullptr;
}

sPLineVertex* FastestPathBoundaryPieces::YieldVertex(const Junction* junction, const JunctionArm* arm,
                                                     const JunctionArmSideValues* side) {
  for (const auto& [kept, vertex] : yields_)
    if (kept == side) return vertex;
  sPLineVertex* vertex = GetInnerDefinitionLineVertexAtPoint(junction, arm, side);
  yields_.emplace_back(side, vertex);
  return vertex;
}

sPLineVertex* FastestPathBoundaryPieces::NearestVertex(const sPLine* line, const sPLineVertex* to) {
  for (const Nearest& kept : nearest_)
    if (kept.line == line && kept.to == to) return kept.vertex;
  sPLineVertex* vertex = nullptr;
  if (MinDistanceTosPLine(line, &to->Point, nullptr, nullptr, &vertex, nullptr, nullptr) != 1) vertex = nullptr;
  nearest_.push_back(Nearest{line, to, vertex});
  return vertex;
}

DwgEntityPLine* BuildFastestPathInnerBoundary(Junction* junction, JunctionArm* entryArm, JunctionArm* exitArm,
                                              double chord, FastestPathBoundaryPieces* pieces) {
  const JunctionRoundabout* r = AsRoundabout(junction);
  if (!r || !junction->Standard || !entryArm || !exitArm) return nullptr;
  const sPLine* entryInner = &entryArm->Entry.CalculatedLines.InnerDefinitionLine;
  const sPLine* exitInner = &exitArm->Exit.CalculatedLines.InnerDefinitionLine;
  if (!sPLine::IsALine(entryInner) || !sPLine::IsALine(exitInner)) return nullptr;
  JunctionFastestLineSettings o{};
  ClampFastestLineOffsets(junction, entryArm, exitArm, &o);
  const double sgn = Sgn(junction);
  const double tolerance = 0.1 * CorvaldCadEntity::_1mm(junction);
  auto yieldOf = [&](JunctionArm* arm, JunctionArmSideValues* side) {
    return pieces ? pieces->YieldVertex(junction, arm, side) : GetInnerDefinitionLineVertexAtPoint(junction, arm, side);
  };
  sPLineVertex* entryYield = yieldOf(entryArm, &entryArm->Entry);
  sPLineVertex* exitYield = yieldOf(exitArm, &exitArm->Exit);
  sPLineVertex* entryVertices[2] = {RangeStart(entryInner, entryYield, o.StartDistanceFromIntersect, nullptr),
                                    entryYield};
  sPLineVertex* exitVertices[2] = {RangeStart(exitInner, exitYield, o.EndDistanceFromIntersect, nullptr), exitYield};
  const double entryOffsets[2] = {-o.StartOffset * sgn, -o.StartOffset * sgn};
  const double exitOffsets[2] = {o.EndOffset * sgn, o.EndOffset * sgn};
  DwgEntityPLine* item = NewEmptyPolylineItem();
  if (!item) return nullptr;
  sPLine* entry = &item->PLine;
  // The exit side's piece is only read: a kept one serves as it is.
  sPLine exitMade;
  const sPLine* exit = nullptr;
  bool built = false;
  if (pieces) {
    built = pieces->Offset(entry, entryInner, entryVertices, entryOffsets, 2, tolerance) &&
            (exit = pieces->KeptPiece(exitInner, exitVertices, exitOffsets, 2, tolerance)) != nullptr;
  } else {
    built = SortedPolylineIntersections(entry, entryInner, entryVertices, entryOffsets, 2, tolerance) &&
            SortedPolylineIntersections(&exitMade, exitInner, exitVertices, exitOffsets, 2, tolerance);
    exit = &exitMade;
  }
  DwgEntityPLine* result = nullptr;
  if (built) {
    double radius = r->CentreIslandDiameter / 2.0 + o.IslandOffset;
    if (o.CalculationType & 0x2) radius += r->ApronWidth;
    const sPoint entryEnd = entry->LastVertex->Point;
    const sPoint exitEnd = exit->LastVertex->Point;
    sPoint a1{}, a2{}, b1{}, b2{};
    TangentPointsFromPoint(&entryEnd, &junction->Location, radius, &a1, &a2);
    TangentPointsFromPoint(&exitEnd, &junction->Location, radius, &b1, &b2);
    const bool leftHand = junction->HostData.DrivingConvention == 2;
    const sPoint t1 = leftHand ? a1 : a2;
    const sPoint t2 = leftHand ? b2 : b1;
    sPoint meet{};
    if (LinesIntersectWithinLength(&entryEnd, &t1, &exitEnd, &t2, &meet) == 1) {
      AppendPointIfNew(entry, &meet, false);
    } else {
      AppendPointIfNew(entry, &t1, false);
      AppendArcPoints(&t1, &t2, &junction->Location, chord, entry, static_cast<int32_t>(-sgn));
    }
    AppendPolylinePoints(entry, exit, true);
    if (sPLine::Vertexes(entry) > 2) {
      DropsPLineVertex(entry->FirstVertex);
      DropsPLineVertex(entry->LastVertex);
      result = HandOut(item);
    }
  }
  sPLine::Drop(&exitMade);
  if (!result) ReleasePolylineItem(item);
  return result;
}

DwgEntityPLine* BuildFastestPathOuterBoundary(Junction* junction, JunctionArm* entryArm, JunctionArm* exitArm,
                                              double chord, FastestPathBoundaryPieces* pieces) {
  if (!AsRoundabout(junction) || !entryArm || !exitArm) return nullptr;
  sPLine* entryKerb = &entryArm->Entry.CalculatedLines.OuterDefinitionLine;
  sPLine* exitKerb = &exitArm->Exit.CalculatedLines.OuterDefinitionLine;
  if (!sPLine::IsALine(entryKerb) || !sPLine::IsALine(exitKerb)) return nullptr;
  JunctionFastestLineSettings o{};
  ClampFastestLineOffsets(junction, entryArm, exitArm, &o);
  const double sgn = Sgn(junction);
  const double tolerance = 0.1 * CorvaldCadEntity::_1mm(junction);
  const double kerbShift = (o.CalculationType & 0x8) ? sgn * junction->CurbOffset : 0.0;
  const double mean = (o.EntryOffset + o.ExitOffset) / 2.0;

  auto part = [&](JunctionArm* arm, JunctionArmSideValues* side, sPLine* kerb, double distance, double offset,
                  double endOffset, sPLine* out) {
    sPLineVertex* first = kerb->FirstVertex;
    bool stepped = false;
    const sPLine* inner = &side->CalculatedLines.InnerDefinitionLine;
    sPLineVertex* yield =
        pieces ? pieces->YieldVertex(junction, arm, side) : GetInnerDefinitionLineVertexAtPoint(junction, arm, side);
    sPLineVertex* reached = RangeStart(inner, yield, distance, &stepped);
    if (stepped && reached) {
      sPLineVertex* near = nullptr;
      if (pieces)
        near = pieces->NearestVertex(kerb, reached);
      else if (MinDistanceTosPLine(kerb, &reached->Point, nullptr, nullptr, &near, nullptr, nullptr) != 1)
        near = nullptr;
      if (near) first = near;
    }
    sPLineVertex* atB = sPLine::GetVertex(kerb, side->IntersectPoints.PointBVertex);
    if (!atB) atB = kerb->LastVertex;
    sPLineVertex* vertices[3] = {first, atB, kerb->LastVertex};
    const double offsets[3] = {offset, offset, endOffset};
    return pieces ? pieces->Offset(out, kerb, vertices, offsets, 3, tolerance)
                  : SortedPolylineIntersections(out, kerb, vertices, offsets, 3, tolerance);
  };
  DwgEntityPLine* item = NewEmptyPolylineItem();
  if (!item) return nullptr;
  sPLine& entry = item->PLine;
  sPLine exit;
  DwgEntityPLine* result = nullptr;
  const bool built = part(entryArm, &entryArm->Entry, entryKerb, o.StartDistanceFromIntersect,
                          o.EntryOffset * sgn - kerbShift, mean * sgn, &entry) &&
                     part(exitArm, &exitArm->Exit, exitKerb, o.EndDistanceFromIntersect,
                          -o.ExitOffset * sgn + kerbShift, -mean * sgn, &exit);
  if (built) {
    if (Distance2D(&entry.LastVertex->Point, &exit.LastVertex->Point) > 3.0 * chord) {
      CutPolylineAtSegmentCrossing(&entry, &entryArm->Entry.IntersectPoints.PointA,
                                     &entryArm->Entry.IntersectPoints.PointB, true, true);
      CutPolylineAtSegmentCrossing(&exit, &exitArm->Exit.IntersectPoints.PointA,
                                     &exitArm->Exit.IntersectPoints.PointB, true, true);
      const double q = JunctionRoundabout::OutsideETWRadius(junction) - mean;
      auto toward = [&](const sPoint* reference) {
        const sPoint p = Towards(&junction->Location, q, Direction(&junction->Location, reference));
        AppendPointIfNew(&entry, &p, false);
      };
      const int32_t n = GetArmCount(junction);
      int32_t slot = JunctionArm::JunctionArmOrderActualIndex(entryArm, junction);
      if (!entryArm->CrossoverDone) toward(&entryArm->Entry.IntersectPoints.OuterETWICDIntersect);
      const JunctionArm* previous = entryArm;
      bool previousIntermediate = false;
      for (int32_t steps = 0; n > 0 && slot < n && steps < n; ++steps) {
        slot = (slot + 1) % n;
        JunctionArm* g = junction->ArmTable[slot].Arm;
        if (!g || g == exitArm) break;
        if (!previous->CrossoverDone) {
          if (previousIntermediate) {
            sPoint middle{};
            CalcMidPt(&previous->Entry.IntersectPoints.OuterETWICDIntersect,
                      &g->Exit.IntersectPoints.OuterETWICDIntersect, &middle);
            toward(&middle);
          }
          toward(&g->Exit.IntersectPoints.OuterETWICDIntersect);
        }
        toward(&g->Exit.IntersectPoints.PointA);
        toward(&g->Entry.IntersectPoints.PointA);
        if (!g->CrossoverDone) toward(&g->Entry.IntersectPoints.OuterETWICDIntersect);
        previous = g;
        previousIntermediate = true;
      }
      if (!previous->CrossoverDone) toward(&exitArm->Exit.IntersectPoints.OuterETWICDIntersect);
    }
    AppendPolylinePoints(&entry, &exit, true);
    result = HandOut(item);
  }
  sPLine::Drop(&exit);
  if (!result) ReleasePolylineItem(item);
  return result;
}
