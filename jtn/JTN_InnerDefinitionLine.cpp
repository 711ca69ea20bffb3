// The splitter triangle of a roundabout arm and the splitter construction of
// one side: the tangent arc onto the target circle, the join of the
// triangle's side with the offset alignment and the splitter corner.
#include "jtn/JTN_InnerDefinitionLine.h"

#include <cmath>

#include "JunctionAccessors.h"
#include "Slots.h"
#include "clay/CLAY_sChar.h"
#include "dwg/DWG_Drawing.h"
#include "dwg/DWG_TangentArcs.h"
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
