// The splitter triangle of a roundabout arm and the splitter construction of
// one side: the tangent arc onto the target circle, the join of the
// triangle's side with the offset alignment and the splitter corner.
#include "jtn/JTN_InnerDefinitionLine.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "JunctionAccessors.h"
#include "Slots.h"
#include "clay/CLAY_sChar.h"
#include "dwg/DWG_BulgeArcs.h"
#include "dwg/DWG_Drawing.h"
#include "dwg/DWG_PolyLinePointFunctions.h"
#include "dwg/DWG_PolylineEditing.h"
#include "dwg/DWG_pline.h"
#include "dwg/DWG_TangentArcs.h"
#include "jtn/JTN_CalcHelpers.h"
#include "jtn/JTN_Utility.h"
#include "lib_geom.h"

namespace {

bool TriangleMode(const JunctionArm* arm) {
  return arm->SplitterCalculationMode == 1 || arm->SplitterCalculationMode == 2;
}

bool RightHandTraffic(const Junction* junction) { return junction->HostData.DrivingConvention != 2; }

sPoint Along(const sPoint& p, double distance, const sPoint& direction) {
  return sPoint{p.x + distance * direction.x, p.y + distance * direction.y, 0};
}

sPoint UnitPlan(const sPoint& from, const sPoint& to) {
  sPoint v{to.x - from.x, to.y - from.y, 0};
  const double length = std::hypot(v.x, v.y);
  if (length > 0) {
    v.x /= length;
    v.y /= length;
  }
  return v;
}

bool ApexOf(Junction* junction, const JunctionArm* arm, sPoint* point, bool addWarnings) {
  double length = ArmDistanceICRRatio::Length(&arm->ConstructionTriangleLength, junction, arm);
  if (!(length > 0)) {
    // A triangle of no length would fold onto its base: a foot keeps the
    // construction going, and the design check is told.
    length = JunctionLength1ft(junction);
    if (addWarnings && junction) {
      sPoint at{};
      if (JunctionArm::AlignmentPointAtIntersect(arm, &at))
        AddArmWarningAtPoint(junction, arm, kWarningSplitterTriangleLength, &at);
    }
  }
  sPoint p{}, n{};
  if (!JunctionArm::PointAndNormalAlongAlignmentFromIntersect(arm, junction, length, &p, &n, nullptr)) return false;
  const double offset = ArmDistanceICRRatio::Length(&arm->ConstructionTriangleStartOffset, junction, arm);
  if (point) *point = Along(p, offset, n);
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// The triangle

void AddArmWarningAtPoint(Junction* junction, const JunctionArm* arm, int16_t testId, const sPoint* point) {
  if (!junction || !arm || testId == 0 || !point) return;
  WarningSymbol* symbol = nullptr;
  AddWarningSymbol(&junction->Warnings, 0, testId, static_cast<int16_t>(arm->ArmIndex), 0, sCharText(arm->Name),
                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, point, nullptr, &junction->HostData, &symbol);
  if (symbol) {
    symbol->DisplayLocation = *point;
    symbol->GripLocation = *point;
  }
}

bool ArmSplitterTriangleApex(const Junction* junction, const JunctionArm* arm, sPoint* point) {
  if (!junction || !arm || !TriangleMode(arm)) return false;
  return ApexOf(const_cast<Junction*>(junction), arm, point, false);
}

bool ArmSplitterTriangleBasePoint(Junction* junction, JunctionArm* arm, bool entrySide, sPoint* point,
                                  bool addWarnings) {
  if (!junction || !arm) return false;
  sPoint a{}, n{};
  if (!JunctionArm::AlignmentPointAtIntersect(arm, &a) ||
      !JunctionArm::AlignmentNormalAtIntersectToEntrySide(arm, junction, &n))
    return false;
  const sPoint centre = Along(a, ArmDistanceICRRatio::Length(&arm->ConstructionTriangleICDOffset, junction, arm), n);
  double width = ArmDistanceICRRatio::Length(&arm->ConstructionTriangleWidth, junction, arm);
  if (!(width > 0)) {
    width = JunctionLength1ft(junction);
    if (addWarnings) AddArmWarningAtPoint(junction, arm, kWarningSplitterTriangleWidth, &centre);
  }
  if (point) *point = Along(centre, (entrySide ? 0.5 : -0.5) * width, n);
  return true;
}

bool ArmSplitterTriangle(Junction* junction, JunctionArm* arm, sPoint* apex, sPoint* entryBasePoint,
                         sPoint* exitBasePoint, bool addWarnings) {
  if (!junction || !arm || !TriangleMode(arm)) return false;
  bool made = true;
  if (apex) made = ApexOf(junction, arm, apex, addWarnings) && made;
  if (entryBasePoint) made = ArmSplitterTriangleBasePoint(junction, arm, true, entryBasePoint, addWarnings) && made;
  if (exitBasePoint) made = ArmSplitterTriangleBasePoint(junction, arm, false, exitBasePoint, addWarnings) && made;
  return made;
}

// ---------------------------------------------------------------------------
// The construction of one side

ArmSplitterConstruction::ArmSplitterConstruction(Junction* junction, JunctionArm* arm, bool entry,
                                                 bool reportWarnings)
    : junction_(junction), arm_(arm), entry_(entry), reportWarnings_(reportWarnings) {
  Rebuild();
}

bool ArmSplitterConstruction::Rebuild() {
  valid_ = junction_ && arm_ &&
           ArmSplitterTriangle(junction_, arm_, &apex_, entry_ ? &basePoint_ : nullptr,
                               entry_ ? nullptr : &basePoint_, reportWarnings_);
  return valid_;
}

bool ArmSplitterConstruction::SideFlag() const { return RightHandTraffic(junction_) != entry_; }

const JunctionArmSideValues& ArmSplitterConstruction::Side() const { return entry_ ? arm_->Entry : arm_->Exit; }

bool ArmSplitterConstruction::GetTriangle(sPoint* apex, sPoint* basePoint) const {
  if (!valid_) return false;
  if (apex) *apex = apex_;
  if (basePoint) *basePoint = basePoint_;
  return true;
}

bool ArmSplitterConstruction::TangentArc(sPoint* arcCentre, sPoint* arcStart, sPoint* arcEnd, sPoint* startDirection,
                                         double* radius, bool* usedLine, bool* startsBeforeOuterPoint) {
  if (!valid_) return false;
  bool lineUsed = false;
  if (usedLine) *usedLine = false;
  if (startsBeforeOuterPoint) *startsBeforeOuterPoint = false;
  const double r = ArmDistanceICRRatio::Length(&Side().SplitterRoundelRadius, junction_, arm_);
  const double target = JunctionArm::SplitterRoundelTargetRadius(arm_, junction_);
  const sPoint& centre = junction_->Location;
  sPoint c{}, start{}, end{}, direction{};
  if (!(r > 0 && ArcTangentToCircleAndLine(&apex_, &basePoint_, &centre, target, SideFlag(), true, &apex_, r, &c,
                                           &start, &end, &direction))) {
    lineUsed = true;
    if (usedLine) *usedLine = true;
    sPoint a{}, b{};
    if (!LineFromPointTangentsToCircle(&centre, target, &basePoint_, &a, &b)) return false;
    // The tangent on the side of the arm the construction belongs to: the
    // centre moved a quarter turn of (centre - apex) towards that side.
    const double qx = centre.x - apex_.x, qy = centre.y - apex_.y;
    const bool clockwise = RightHandTraffic(junction_) == entry_;
    const sPoint reference = clockwise ? sPoint{centre.x + qy, centre.y - qx, 0} : sPoint{centre.x - qy, centre.y + qx, 0};
    end = Distance2DSQRD(&a, &reference) <= Distance2DSQRD(&b, &reference) ? a : b;
    start = basePoint_;
    start.z = 0;
    direction = UnitPlan(start, end);
  }
  if ((start.x - apex_.x) * direction.x + (start.y - apex_.y) * direction.y < 0) {
    // A straight tangent has no arc to slide along the alignment.
    if (lineUsed) return false;
    sPLine crossings;
    const int32_t n = IntersectsPLineAndCircle(&crossings, &arm_->AdjustedAlignment, &c, r, nullptr, nullptr);
    bool found = false;
    double best = 0;
    for (const sPLineVertex* v = n > 0 ? crossings.FirstVertex : nullptr; v; v = v->Next) {
      const double d2 = Distance2DSQRD(&v->Point, &apex_);
      if (!found || d2 < best) {
        found = true;
        best = d2;
        start = sPoint{v->x, v->y, 0};
      }
    }
    DropsPLineVertexList(&crossings);
    if (!found) return false;
    if (startsBeforeOuterPoint) *startsBeforeOuterPoint = true;
    if (reportWarnings_)
      AddArmWarningAtPoint(junction_, arm_,
                           entry_ ? kWarningEntrySplitterStartsBeforeTriangle : kWarningExitSplitterStartsBeforeTriangle,
                           &start);
  }
  if (!lineUsed) {
    if (arcCentre) *arcCentre = c;
    if (radius) *radius = r;
  }
  if (arcStart) *arcStart = start;
  if (arcEnd) *arcEnd = end;
  if (startDirection) *startDirection = direction;
  return true;
}

bool ArmSplitterConstruction::TriangleLineJoin(sPoint* joinCentre, sPoint* alignmentPoint, sPoint* trianglePoint,
                                               sPoint* alignmentDirection, double* joinRadius, const sPLine* line) {
  if (!valid_) return false;
  sPLine own;
  if (!line) {
    GetArmInnerOffsetAlignment(junction_, arm_, entry_, &own);
    line = &own;
  }
  bool found = false;
  if (arm_->SplitterCalculationMode == 2) {
    const double r = ArmDistanceICRRatio::Length(&Side().SplitterStartRadius, junction_, arm_);
    const sPoint u = UnitPlan(apex_, basePoint_);
    const double reach = JunctionLength100m(junction_);
    const sPoint from = Along(apex_, -reach, u);
    const sPoint to = Along(basePoint_, reach, u);
    sPoint centre{}, onLine{}, onTriangle{};
    double direction = 0;
    found = CircleTangentToLineAndPolyline(&from, &to, line, SideFlag(), SideFlag(), &apex_, r, &centre, &onLine,
                                           &onTriangle, &direction);
    if (found) {
      if (joinCentre) *joinCentre = centre;
      if (alignmentPoint) *alignmentPoint = onLine;
      if (trianglePoint) *trianglePoint = onTriangle;
      if (alignmentDirection) *alignmentDirection = sPoint{std::cos(direction), std::sin(direction), 0};
      if (joinRadius) *joinRadius = r;
    }
  } else {
    sPoint x{};
    found = IntersectLineWithPolylineNearest(junction_, line, &apex_, &basePoint_, &x);
    if (joinCentre) *joinCentre = x;
    if (alignmentPoint) *alignmentPoint = x;
    if (trianglePoint) *trianglePoint = x;
    if (alignmentDirection) *alignmentDirection = sPoint{};
    if (joinRadius) *joinRadius = 0;
  }
  DropsPLineVertexList(&own);
  return found;
}

bool ArmSplitterConstruction::SplitterCorner(sPoint* nosePoint, sPoint* nearPoint) {
  if (!valid_ || !TriangleMode(arm_)) return false;
  sPoint s{};
  bool usedLine = false, startsBefore = false;
  if (!TangentArc(nullptr, &s, nullptr, nullptr, nullptr, &usedLine, &startsBefore)) return false;
  sPoint splitter = s;
  sPoint joined{};
  if (!startsBefore && TriangleLineJoin(nullptr, nullptr, &joined, nullptr, nullptr, nullptr)) {
    splitter = joined;
    if ((basePoint_.x - apex_.x) * (s.x - joined.x) + (basePoint_.y - apex_.y) * (s.y - joined.y) < 0) splitter = s;
  }
  const JunctionArmIntersectPoints& points = Side().IntersectPoints;
  if (nosePoint) *nosePoint = arm_->SplitterCalculationMode == 1 ? points.PointH : splitter;
  if (nearPoint) {
    const double outside = JunctionRoundabout::OutsideETWRadius(junction_);
    *nearPoint = Distance2D(&s, &junction_->Location) < outside ? points.PointA : s;
  }
  return true;
}

bool GetArmInnerOffsetAlignment(const Junction* junction, const JunctionArm* arm, bool entry, sPLine* output) {
  if (!junction || !arm || !output) return false;
  const double gap = arm->RoadCentreGapWidth;
  if (gap > 0) {
    const double side = entry == RightHandTraffic(junction) ? 1.0 : -1.0;
    return CreateOffsetsPline(output, &arm->AdjustedAlignment, side * gap / 2, false, true, false);
  }
  return CopysPline(output, &arm->AdjustedAlignment, "..\\jtn\\JTN_InnerDefinitionLine", __LINE__, false, nullptr,
                    nullptr) == 1;
}

bool IntersectLineWithPolylineNearest(const Junction* junction, const sPLine* polyline, const sPoint* lineStart,
                                      const sPoint* lineEnd, sPoint* output) {
  if (!lineStart || !lineEnd) return true;
  const sPoint u = UnitPlan(*lineStart, *lineEnd);
  const sPoint end = Along(*lineEnd, CorvaldCadEntity::_10m(junction), u);
  sPoint best = *lineStart;
  if (polyline) {
    sPLine crossings;
    const int32_t n = IntersectsPLineAndLine(&crossings, polyline, lineStart, &end, false, nullptr, nullptr);
    double bestD2 = 0;
    bool found = false;
    for (const sPLineVertex* v = n > 0 ? crossings.FirstVertex : nullptr; v; v = v->Next) {
      const double d2 = Distance2DSQRD(&v->Point, lineStart);
      if (!found || d2 < bestD2) {
        found = true;
        bestD2 = d2;
        best = v->Point;
      }
    }
    DropsPLineVertexList(&crossings);
  }
  if (output) *output = best;
  return true;
}

// ---------------------------------------------------------------------------
// Inner definition lines

double DefinitionArcStep(const sPoint* centre, const sPoint* onArc, double step) {
  if (!centre || !onArc) return step;
  const double circle = 2 * std::numbers::pi * Distance2D(centre, onArc);
  return std::isfinite(circle) ? std::max(step, circle / kMaxDefinitionLineSamples) : step;
}

double DefinitionLineStep(const sPoint* from, const sPoint* to, double step) {
  if (!from || !to) return step;
  const double length = Distance2D(from, to);
  return std::isfinite(length) ? std::max(step, length / kMaxDefinitionLineSamples) : step;
}

namespace {

constexpr char kInnerFile[] = "..\\jtn\\JTN_InnerDefinitionLine";

JunctionArmSideValues* SideOf(JunctionArm* arm, bool entry) { return entry ? &arm->Entry : &arm->Exit; }

bool ArmHasSide(const JunctionArm* arm, bool entry) {
  return !(arm->Flags & (entry ? kArmNoEntry : kArmNoExit));
}

// Two points apart by at least the length in x or in y: a piece that short
// is not worth a construction of its own.
bool ApartBy(const sPoint& a, const sPoint& b, double length) {
  return std::fabs(a.x - b.x) >= length || std::fabs(a.y - b.y) >= length;
}

// The point of the line's first vertex within the tolerance of the point, or
// null.
const sPLineVertex* VertexAt(const sPLine* line, const sPoint& point, double tolerance) {
  for (const sPLineVertex* v = line->FirstVertex; v; v = v->Next)
    if (Distance2DSQRD(&v->Point, &point) <= tolerance * tolerance) return v;
  return nullptr;
}

// The simplified offset alignment keeps long straight segments whole; the
// junction's lines are sampled at the arm's chord, which the steps after
// this one walk vertex by vertex. At most kMaxDivisions points a segment;
// none farther from the centre than the reach (an arm's far straight run
// keeps its ends only).
constexpr int32_t kMaxDivisions = 20000;

// The division points i / n of the segment a-b that may lie within the
// reach of the centre: [first, last], widened by a margin far above the
// round-off of a point and its distance, so that every point left out lies
// beyond the reach however it is computed. False when none may.
bool WithinReachSpan(const sPoint& a, const sPoint& b, const sPoint& centre, double reach, int32_t n, int32_t* first,
                     int32_t* last) {
  const double dx = b.x - a.x, dy = b.y - a.y, fx = a.x - centre.x, fy = a.y - centre.y;
  const double size = std::fabs(a.x) + std::fabs(a.y) + std::fabs(b.x) + std::fabs(b.y) + std::fabs(centre.x) +
                      std::fabs(centre.y) + std::fabs(reach);
  const double r = reach + 1e-9 * size;
  const double qa = dx * dx + dy * dy, qb = 2 * (fx * dx + fy * dy), qc = fx * fx + fy * fy - r * r;
  // A reach small beside the coordinates, or no length: walked whole.
  if (!(qa > 0) || !(reach > 1e-3 * size) || !std::isfinite(qa + qb + qc)) return true;
  const double disc = qb * qb - 4 * qa * qc;
  if (disc < 0) return false;
  const double root = std::sqrt(disc);
  // The roots widened well beyond the quadratic's own round-off, which the
  // margin of the radius keeps small.
  const double slack = 1e-6 + 1e-8 * size / std::sqrt(qa);
  const double t0 = (-qb - root) / (2 * qa) - slack, t1 = (-qb + root) / (2 * qa) + slack;
  if (t1 < 0 || t0 > 1) return false;
  *first = std::max(*first, static_cast<int32_t>(std::floor(std::max(t0, 0.0) * n)));
  *last = std::min(*last, static_cast<int32_t>(std::ceil(std::min(t1, 1.0) * n)));
  return true;
}

void DivideLongSegments(sPLine* line, double step, const sPoint& centre, double reach) {
  if (!(step > 0)) return;
  for (sPLineVertex* v = line->FirstVertex; v && v->Next; v = v->Next) {
    if (!BulgeIsStraight(v->Bulge)) continue;
    sPLineVertex* next = v->Next;
    const double length = Distance2D(&v->Point, &next->Point);
    const int32_t n = static_cast<int32_t>(std::min<double>(kMaxDivisions, std::floor(length / step)));
    sPLineVertex* at = v;
    const sPoint a = v->Point, b = next->Point;
    // Only the stretch of the segment near the reach's circle can hold a
    // point within it: a long far run is not walked point by point.
    int32_t first = 1, last = n - 1;
    if (n > 1 && !WithinReachSpan(a, b, centre, reach, n, &first, &last)) first = n;
    for (int32_t i = first; i <= last && i < n; ++i) {
      const double t = static_cast<double>(i) / n;
      const sPoint p{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)};
      if (Distance2D(&p, &centre) > reach) continue;  // on the segment: the shape is unchanged
      sPLineVertex* added = NewsPLineInsertedVertex(line, at, kInnerFile, __LINE__);
      if (!added) return;
      added->x = p.x;
      added->y = p.y;
      added->z = p.z;
      added->Bulge = 0;
      at = added;
    }
    v = at;
  }
}

void CopyLine(sPLine* to, const sPLine* from) {
  DropsPLineVertexList(to);
  CopysPline(to, from, kInnerFile, __LINE__, false, nullptr, nullptr);
}

}  // namespace

void UpdateInnerDefinitionPoints(Junction* junction, JunctionArm* arm, JunctionArmSideValues* side,
                                 ArmSplitterConstruction* construction, const sPLine* line) {
  if (!junction || !arm || !side || !construction || !line) return;
  if (line->LastVertex) side->IntersectPoints.PointA = line->LastVertex->Point;
  sPoint alignmentPoint{};
  if (!construction->TriangleLineJoin(nullptr, &alignmentPoint, nullptr, nullptr, nullptr, line)) return;
  if (side == &arm->Exit) {
    ArmSplitterConstruction entry(junction, arm, true, false);
    sPoint entryPoint{};
    if (entry.TriangleLineJoin(nullptr, &entryPoint, nullptr, nullptr, nullptr, line)) {
      const sPoint& centre = junction->Location;
      const sPoint nose =
          Distance2DSQRD(&entryPoint, &centre) > Distance2DSQRD(&alignmentPoint, &centre) ? entryPoint : alignmentPoint;
      for (JunctionArmSideValues* s : {&arm->Entry, &arm->Exit}) {
        s->IntersectPoints.PointH = nose;
        s->IntersectPoints.PointH1 = nose;
      }
    }
  }
  // The arc once more, for its points only: its warnings were given when the
  // line was made.
  ArmSplitterConstruction quiet(junction, arm, side == &arm->Entry, false);
  sPoint centre{}, start{};
  if (quiet.TangentArc(&centre, &start, nullptr, nullptr, nullptr, nullptr, nullptr)) {
    side->IntersectPoints.PointF1 = start;
    side->IntersectPoints.PointF = start;
    side->IntersectPoints.PointAArcCentre = centre;
  }
}

bool CalculateArmInnerDefinitionLineFromPoints(Junction* junction, JunctionArm* arm, bool entry) {
  if (!junction || !arm) return false;
  JunctionArmSideValues* side = SideOf(arm, entry);
  JunctionArmIntersectPoints& p = side->IntersectPoints;
  const double h = GetArmScaledLength(junction, arm);
  sPLine line;
  if (!GetArmInnerOffsetAlignment(junction, arm, entry, &line)) {
    DropsPLineVertexList(&line);
    return false;
  }
  DivideLongSegments(&line, h, junction->Location, GetArmSampledReach(junction, arm));
  TrimPolylineAtPoint(&line, &p.PointF1, true, false);
  while (line.LastVertex && Distance2DSQRD(&line.LastVertex->Point, &p.PointF1) < h * h)
    DropVerticesFrom(line.LastVertex, true);
  // The offset alignment is simplified: a cut without the point would lose
  // the whole of a long straight segment before PointF1, and the arc would
  // then start far back along the arm. The arc starts at PointF1 itself
  // whenever the line ends farther from it than a sampling step.
  if (!line.LastVertex || Distance2DSQRD(&line.LastVertex->Point, &p.PointF1) >= h * h)
    AppendPolylineVertex(&line, &p.PointF1, false);
  const sPoint from = line.LastVertex->Point;
  // An arc from a point to itself would only repeat the point (PointF1 is
  // PointA on a splitter line along the arm's centre line).
  const double step = DefinitionArcStep(&p.PointAArcCentre, &p.PointA, h);
  if (Distance2D(&from, &p.PointA) > step / 1000.0)
    AppendArcVertices(&from, &p.PointA, &p.PointAArcCentre, step, &line, 0, false, 0, false, 0);
  CopyLine(&side->CalculatedLines.InnerDefinitionLine, &line);
  DropsPLineVertexList(&line);
  // The stored line goes on round the same circle to its point nearest the
  // junction centre.
  const double r = Distance2D(&p.PointAArcCentre, &p.PointA);
  const double towards = std::atan2(junction->Location.y - p.PointAArcCentre.y,
                                    junction->Location.x - p.PointAArcCentre.x);
  const sPoint target{p.PointAArcCentre.x + r * std::cos(towards), p.PointAArcCentre.y + r * std::sin(towards), 0};
  // Where PointA already is that point there is nothing to go on round.
  if (Distance2D(&p.PointA, &target) > step / 1000.0)
    AppendArcVertices(&p.PointA, &target, &p.PointAArcCentre, step, &side->CalculatedLines.InnerDefinitionLine, 0,
                      false, 0, false, 0);
  return true;
}

namespace {

// Modes 1 and 2: the side's line round the splitter triangle.
bool SplitterInnerLine(Junction* junction, JunctionArm* arm, bool entry) {
  JunctionArmSideValues* side = SideOf(arm, entry);
  ArmSplitterConstruction construction(junction, arm, entry, true);
  sPoint arcCentre{}, s{}, e{}, startDirection{};
  double radius = 0;
  bool usedLine = false, startsBefore = false;
  if (!construction.TangentArc(&arcCentre, &s, &e, &startDirection, &radius, &usedLine, &startsBefore)) return false;
  sPoint apex{}, base{};
  if (!construction.GetTriangle(&apex, &base)) return false;
  sPLine line;
  if (!GetArmInnerOffsetAlignment(junction, arm, entry, &line)) {
    DropsPLineVertexList(&line);
    return false;
  }
  DivideLongSegments(&line, GetArmScaledLength(junction, arm), junction->Location, GetArmSampledReach(junction, arm));
  const double step = JunctionLength300mm(junction);
  const double close = CorvaldCadEntity::_1mm(junction);
  const double tolerance = 100 * close;
  const bool rightHand = RightHandTraffic(junction);
  const int32_t mode = arm->SplitterCalculationMode;

  // The splitter section: the line leaves the alignment at q.
  sPoint q = s;
  bool section = false;
  bool joined = false;
  if (!startsBefore && mode == 2) {
    sPoint joinCentre{}, a1{}, t1{}, alignmentDirection{};
    double joinRadius = 0;
    if (construction.TriangleLineJoin(&joinCentre, &a1, &t1, &alignmentDirection, &joinRadius, &line)) {
      bool holds = true;
      if ((base.x - apex.x) * (s.x - t1.x) + (base.y - apex.y) * (s.y - t1.y) < 0) {
        // The arc onto the roundabout starts before the join ends: the join
        // is bent to end where that arc starts, when it nearly does already.
        holds = false;
        const double d = Distance2D(&s, &joinCentre);
        if (d > 0) {
          const sPoint onCircle{joinCentre.x + joinRadius * (s.x - joinCentre.x) / d,
                                joinCentre.y + joinRadius * (s.y - joinCentre.y) / d, 0};
          if (Distance2D(&onCircle, &s) < tolerance) {
            t1 = s;
            sPoint moved{};
            if (CentreOfArcThrough2Points(&a1, &s, rightHand == entry ? -joinRadius : joinRadius, &moved)) {
              joinCentre = moved;
              holds = true;
              AddArmWarningAtPoint(junction, arm,
                                   entry ? kWarningEntryInnerJoinMeetsArc : kWarningExitInnerJoinMeetsArc, &a1);
            }
          }
        }
      }
      if (holds && ApartBy(a1, t1, step)) {
        TrimsPLineBetweenPoints(&line, nullptr, &a1, close);
        if (line.LastVertex && line.LastVertex->Previous) {
          const sPoint& last = line.LastVertex->Point;
          const sPoint& before = line.LastVertex->Previous->Point;
          if (std::fabs(last.x - before.x) < tolerance && std::fabs(last.y - before.y) < tolerance)
            DropsPLineVertex(line.LastVertex->Previous);
        }
        section = AddArcPointsTosPLine(&joinCentre, &a1, &t1, &alignmentDirection, DefinitionArcStep(&joinCentre, &a1, step), &line, close, true, nullptr);
        q = t1;
        joined = true;
      }
    }
  }
  if (!joined) {
    if (!startsBefore) IntersectLineWithPolylineNearest(junction, &line, &apex, &base, &q);
    section = TrimsPLineBetweenPoints(&line, nullptr, &q, close);
    if (mode == 2) {
      const double qx = (junction->Location.x - apex.x) / 4, qy = (junction->Location.y - apex.y) / 4;
      const sPoint at = entry != rightHand ? sPoint{apex.x - qy, apex.y + qx, 0} : sPoint{apex.x + qy, apex.y - qx, 0};
      AddArmWarningAtPoint(junction, arm, entry ? kWarningEntryInnerJoinArcMissing : kWarningExitInnerJoinArcMissing, &at);
    }
  }
  if (!section) {
    DropsPLineVertexList(&line);
    return false;
  }

  // The approach section: straight on to the arc start, then the arc (or its
  // straight replacement) onto the target circle.
  bool ok = true;
  if (ApartBy(q, s, step)) ok = AddLinePointsTosPLine(&q, &s, DefinitionLineStep(&q, &s, step), &line, true, close);
  if (ok && ApartBy(s, e, step)) {
    if (usedLine) {
      ok = AddLinePointsTosPLine(&s, &e, DefinitionLineStep(&s, &e, step), &line, true, close);
      AddArmWarningAtPoint(junction, arm,
                           entry ? kWarningEntryInnerArcReplacedByLine : kWarningExitInnerArcReplacedByLine, &s);
    } else if (ApartBy(s, arcCentre, step)) {
      ok = AddArcPointsTosPLine(&arcCentre, &s, &e, &startDirection, DefinitionArcStep(&arcCentre, &s, step), &line, close, true, nullptr);
    }
  }
  if (!ok) {
    DropsPLineVertexList(&line);
    return false;
  }

  CopyLine(&side->CalculatedLines.InnerDefinitionLine, &line);
  // Cut where the line crosses the outside edge of the circulatory
  // carriageway: from the start of the arc on, else anywhere.
  const bool result =
      CutInnerLineAtCircle(&line, &junction->Location, JunctionRoundabout::OutsideETWRadius(junction), &s, close);
  UpdateInnerDefinitionPoints(junction, arm, side, &construction, &line);
  DropsPLineVertexList(&line);
  return result;
}

}  // namespace

bool CutInnerLineAtCircle(sPLine* line, const sPoint* centre, double radius, const sPoint* arcStart,
                          double tolerance) {
  if (!line || !centre || !sPLine::IsALine(line)) return false;
  const sPLineVertex* from = arcStart ? VertexAt(line, *arcStart, tolerance) : nullptr;
  sPLine crossings;
  int32_t count = from ? IntersectsPLineAndCircle(&crossings, line, centre, radius, from, nullptr) : 0;
  if (count <= 0) {
    DropsPLineVertexList(&crossings);
    count = IntersectsPLineAndCircle(&crossings, line, centre, radius, nullptr, nullptr);
  }
  bool result = false;
  if (count == 1 && crossings.FirstVertex) {
    // Cut on the segment the crossing was found on: a foot looked up
    // afresh can land on an earlier segment where the line turns sharply.
    const sPoint cut = crossings.FirstVertex->Point;
    auto* segment = static_cast<sPLineVertex*>(crossings.FirstVertex->UserPtr);
    sPLineVertex* end = segment && sPLine::VertexBelongs(line, segment)
                            ? InsertsPLineVertexAtPoint(line, segment, &cut, tolerance)
                            : nullptr;
    result = end ? TrimsPLineToVertices(line, nullptr, end) : TrimsPLineBetweenPoints(line, nullptr, &cut, tolerance);
  }
  DropsPLineVertexList(&crossings);
  return result;
}

bool CalculateArmInnerDefinitionLine(Junction* junction, JunctionArm* arm, JunctionArmSideValues* side) {
  if (!junction || !arm || !side || (side != &arm->Entry && side != &arm->Exit)) return false;
  const bool entry = side == &arm->Entry;
  switch (arm->SplitterCalculationMode) {
    case 0:
      return CalculateArmInnerDefinitionLineFromPoints(junction, arm, entry);
    case 1:
    case 2:
      return SplitterInnerLine(junction, arm, entry);
    default:
      // A mode this construction does not know (from a damaged or newer
      // drawing) keeps the line the side had.
      return false;
  }
}

namespace {

// A copy of the side's inner definition line, cut at its PointA when asked;
// 1, or -1 (the copy empty) for a side the arm has not or a line of no length.
int32_t CopyInnerDefinitionLine(CorvaldCadEntity* junction, JunctionArm* arm, int32_t sideIndex, bool cutAtPointA,
                                sPLine* out) {
  if (!out) return -1;
  DropsPLineVertexList(out);
  if (!junction || !arm) return -1;
  const bool entry = sideIndex == 0;
  if (!ArmHasSide(arm, entry)) return -1;
  const JunctionArmSideValues* side = entry ? &arm->Entry : &arm->Exit;
  AppendsPLineVertices(out, &side->CalculatedLines.InnerDefinitionLine, false);
  if (cutAtPointA && JunctionPolylineHasLine(out))
    TrimPolylineAtPoint(out, &side->IntersectPoints.PointA, true, true);
  return JunctionPolylineHasLine(out) ? 1 : -1;
}

}  // namespace

int32_t GetInnerDefinitionLine(CorvaldCadEntity* junction, JunctionArm* arm, int32_t sideIndex, sPLine* out) {
  return CopyInnerDefinitionLine(junction, arm, sideIndex, true, out);
}

int32_t CopyArmSideInnerLineToNeighbour(Junction* junction, JunctionArm* arm, int32_t sideIndex, sPLine* out) {
  return CopyInnerDefinitionLine(junction, arm, sideIndex, false, out);
}

bool GetInnerDefinitionLineSection(Junction* junction, JunctionArm* arm, int32_t sideIndex, sPLine* out) {
  if (GetInnerDefinitionLine(junction, arm, sideIndex, out) != 1) return false;
  const sPoint* nose = nullptr;
  if (!ArmHasSide(arm, true)) {
    nose = &arm->Exit.IntersectPoints.PointH1;
  } else if (!ArmHasSide(arm, false)) {
    nose = &arm->Entry.IntersectPoints.PointH1;
  } else {
    const sPoint& entryNose = arm->Entry.IntersectPoints.PointH1;
    const sPoint& exitNose = arm->Exit.IntersectPoints.PointH1;
    nose = Distance2DSQRD(&entryNose, &junction->Location) > Distance2DSQRD(&exitNose, &junction->Location)
               ? &entryNose
               : &exitNose;
  }
  TrimPolylineAtPoint(out, nose, false, true);
  return JunctionPolylineHasLine(out);
}

namespace {

sPLineVertex* SegmentNearest(const JunctionArm* arm, const JunctionArmSideValues* side, const sPoint& point) {
  if (!arm || !side || (side != &arm->Entry && side != &arm->Exit)) return nullptr;
  if (!ArmHasSide(arm, side == &arm->Entry)) return nullptr;
  const sPLine* line = &side->CalculatedLines.InnerDefinitionLine;
  if (!line->FirstVertex) return nullptr;
  // The stored line runs on past PointA (its copy was taken before the cut
  // at the outside edge), so the point usually lies inside a segment: the
  // answer is that segment's start vertex, the one at or before the point,
  // never the segment's far end however near it lies.
  sPLineVertex* segment = nullptr;
  if (MinDistanceTosPLine(line, &point, nullptr, nullptr, &segment, nullptr, nullptr) != 1) return nullptr;
  return segment;
}

}  // namespace

sPLineVertex* GetInnerDefinitionLineVertexAtPoint(const Junction*, const JunctionArm* arm,
                                                  const JunctionArmSideValues* side) {
  return side ? SegmentNearest(arm, side, side->IntersectPoints.PointA) : nullptr;
}

sPLineVertex* GetInnerDefinitionLineVertexAtPoint2(const Junction*, const JunctionArm* arm,
                                                   const JunctionArmSideValues* side) {
  return side ? SegmentNearest(arm, side, side->IntersectPoints.PointH1) : nullptr;
}
