// The outer definition lines of roundabout arm sides (see
// JTN_OuterDefinitionLine.h).
#include "jtn/JTN_OuterDefinitionLine.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "JunctionAccessors.h"
#include "Slots.h"
#include "clay/CLAY_sChar.h"
#include "dwg/DWG_BulgeArcs.h"
#include "dwg/DWG_Circles.h"
#include "dwg/DWG_Drawing.h"
#include "dwg/DWG_PolyLinePointFunctions.h"
#include "dwg/DWG_PolylineEditing.h"
#include "dwg/DWG_PolylineWalk.h"
#include "dwg/DWG_TangentArcs.h"
#include "dwg/DWG_pline.h"
#include "jtn/JTN_ADJUST.h"
#include "jtn/JTN_ArmLines.h"
#include "jtn/JTN_CalcHelpers.h"
#include "jtn/JTN_InnerDefinitionLine.h"
#include "jtn/JTN_Utility.h"
#include "jtn/JTN_Validate.h"
#include "jtn/JTN_VehiclePath.h"
#include "lib_geom.h"

namespace {

constexpr char kFile[] = "..\\jtn\\JTN_OuterDefinitionLine";
// The angle unit of the double arc's continuation past the near point.
constexpr double kTenDegrees = 0.17453292519943295;

bool RightHand(const Junction* junction) { return DrivingSideSign(junction) == 1; }

// A polyline on the stack, emptied when it goes.
struct OwnedLine {
  sPLine line{};
  OwnedLine() = default;
  OwnedLine(const OwnedLine&) = delete;
  OwnedLine& operator=(const OwnedLine&) = delete;
  ~OwnedLine() { DropsPLineVertexList(&line); }
  sPLine* operator&() { return &line; }
};

bool ApartBy(const sPoint& a, const sPoint& b, double length) {
  return std::fabs(a.x - b.x) >= length || std::fabs(a.y - b.y) >= length;
}

sPoint Unit(const sPoint& from, const sPoint& to) {
  const double dx = to.x - from.x, dy = to.y - from.y;
  const double d = std::hypot(dx, dy);
  return d > 0 ? sPoint{dx / d, dy / d, 0} : sPoint{};
}

sPoint Along(const sPoint& p, double length, const sPoint& unit) {
  return sPoint{p.x + length * unit.x, p.y + length * unit.y, 0};
}

void CopyLine(sPLine* to, const sPLine* from) {
  DropsPLineVertexList(to);
  CopysPline(to, from, kFile, __LINE__, false, nullptr, nullptr);
}

JunctionArmSideValues* SideOf(JunctionArm* arm, bool entry) { return entry ? &arm->Entry : &arm->Exit; }

// The side sign: +1 for the entry with right-hand traffic; the outer side of
// a line running towards the roundabout lies at sigma x width to its right.
int32_t SideSign(const Junction* junction, bool entry) { return DrivingSideSign(junction) * (entry ? 1 : -1); }

// The offset of the base from wa at its first vertex to we at its last (and
// at the listed extra vertices), on the side's outer side. The loops that a
// sharp bend of the base leaves on the inside of the offset are cut out: an
// inner line that steps out at the splitter nose would otherwise give an
// outer line that doubles back metres long, and the roundel arc, found
// along the line, would be set out from that backward piece on the wrong
// side of the arm.
bool OffsetBetween(sPLine* out, const sPLine* base, sPLineVertex* const* vertices, const double* offsets, int32_t n,
                   double closeness) {
  return VariableOffsetBetweenVertices(out, base, vertices, offsets, n, closeness, nullptr, kOffsetRemoveLoops) > 0 &&
         JunctionPolylineHasLine(out);
}

// Where the line, moved sideways by the offset (positive to the right of
// its direction), first reaches the circle of the outside edge of the
// circulatory carriageway widened by the offset: walking each segment's
// parallel from the line's start. A parallel per segment needs no loop
// removal, which on a long finely sampled line costs far more than the walk.
bool RoundelCentreAlongLine(const Junction* junction, const sPLine* line, double offset, sPoint* out) {
  const double radius = JunctionRoundabout::OutsideETWRadius(junction) + std::fabs(offset);
  const sPoint& c = junction->Location;
  for (const sPLineVertex* v = line->FirstVertex; v && v->Next; v = v->Next) {
    const sPoint u = Unit(v->Point, v->Next->Point);
    if (u.x == 0 && u.y == 0) continue;
    const sPoint a{v->x + offset * u.y, v->y - offset * u.x, 0};
    const sPoint b{v->Next->x + offset * u.y, v->Next->y - offset * u.x, 0};
    // |a + t (b - a) - c| = radius, the first t in [0, 1] where the walk
    // crosses the circle.
    const double dx = b.x - a.x, dy = b.y - a.y, fx = a.x - c.x, fy = a.y - c.y;
    const double qa = dx * dx + dy * dy, qb = 2 * (fx * dx + fy * dy), qc = fx * fx + fy * fy - radius * radius;
    const double disc = qb * qb - 4 * qa * qc;
    if (qa <= 0 || disc < 0) continue;
    const double root = std::sqrt(disc);
    for (double t : {(-qb - root) / (2 * qa), (-qb + root) / (2 * qa)}) {
      if (t >= 0 && t <= 1) {
        *out = sPoint{a.x + t * dx, a.y + t * dy, 0};
        return true;
      }
    }
  }
  return false;
}

// The side's construction round its two outer points.
class ArmOuterLineConstruction {
 public:
  ArmOuterLineConstruction(Junction* junction, JunctionArm* arm, bool entry, bool reportWarnings, double wa,
                           double we)
      : junction_(junction), arm_(arm), entry_(entry), reportWarnings_(reportWarnings), wa_(wa), we_(we) {
    valid_ = GetInnerDefinitionLine(junction, arm, entry ? 0 : 1, &inner_) == 1 &&
             GetArmInnerOffsetAlignment(junction, arm, entry, &alignment_) && JunctionPolylineHasLine(&alignment_);
  }

  ~ArmOuterLineConstruction() {
    DropsPLineVertexList(&inner_);
    DropsPLineVertexList(&alignment_);
  }
  ArmOuterLineConstruction(const ArmOuterLineConstruction&) = delete;
  ArmOuterLineConstruction& operator=(const ArmOuterLineConstruction&) = delete;

  bool IsValid() const { return valid_; }

  // The far and near outer points: the two reference points moved square
  // off the inner line by wa and we.
  bool GetOuterPoints(sPoint* far, sPoint* near) {
    if (!valid_) return false;
    const JunctionArmIntersectPoints& p = SideOf(arm_, entry_)->IntersectPoints;
    sPoint x{}, y{};
    bool pair = false;
    const int32_t mode = arm_->OuterETWCalculationMode;
    if (arm_->SplitterCalculationMode != 0) {
      ArmSplitterConstruction construction(junction_, arm_, entry_, false);
      if (mode == 2) {
        sPoint start{};
        bool usedLine = false, startsBefore = false;
        if (construction.GetTriangle(&x, nullptr) &&
            construction.TangentArc(nullptr, &start, nullptr, nullptr, nullptr, &usedLine, &startsBefore) &&
            !usedLine && !startsBefore) {
          pair = true;
          const double outside = JunctionRoundabout::OutsideETWRadius(junction_);
          y = Distance2D(&start, &junction_->Location) < outside ? p.PointA : start;
        }
      } else {
        pair = construction.SplitterCorner(&x, &y) && Distance2D(&x, &y) >= 100 * CorvaldCadEntity::_1mm(junction_);
      }
    } else {
      x = p.PointH;
      y = mode == 2 ? p.PointF : p.PointA;
      pair = true;
    }
    if (!pair) {
      if (reportWarnings_) {
        const sPoint at = FailurePoint();
        AddArmWarningAtPoint(junction_, arm_,
                             static_cast<int16_t>(kWarningEntryOuterStraightFailed + (entry_ ? 0 : 1)), &at);
      }
      return false;
    }
    far_ = Square(x, wa_);
    near_ = Square(y, we_);
    if (far) *far = far_;
    if (near) *near = near_;
    return true;
  }

  // Where the offset alignment meets the straight line through the outer
  // points: the corner (mode 1), or the start arc of OuterETWStartRadius
  // (mode 3). offsetPoint on the offset line, linePoint on the straight.
  bool OuterCorner(sPoint* offsetPoint, sPoint* linePoint, sPoint* centre, sPoint* direction) {
    if (!valid_) return false;
    OwnedLine offset;
    sPLineVertex* ends[2] = {alignment_.FirstVertex, alignment_.LastVertex};
    const int32_t sigma = SideSign(junction_, entry_);
    const double offsets[2] = {-sigma * wa_, -sigma * we_};
    if (!OffsetBetween(&offset, &alignment_, ends, offsets, 2, CorvaldCadEntity::_1mm(junction_) / 10)) return false;
    sPoint a{}, b{};
    Extended(&a, &b);
    OwnedLine crossings;
    sPoint corner{};
    if (IntersectsPLineAndLine(&crossings, &offset, &a, &b, false, nullptr, nullptr) > 0 && crossings.line.FirstVertex) {
      corner = crossings.line.FirstVertex->Point;
      for (const sPLineVertex* v = crossings.line.FirstVertex; v; v = v->Next)
        if (Distance2DSQRD(&v->Point, &far_) < Distance2DSQRD(&corner, &far_)) corner = v->Point;
    } else {
      // The far point lies on the offset line itself when the approach and
      // the entry are equally wide there: the straight leaves the line at
      // that point, where a crossing search may see only a touch.
      double gap = 0;
      if (MinDistanceTosPLine(&offset, &far_, nullptr, &gap, nullptr, nullptr, nullptr) != 1 ||
          gap > CorvaldCadEntity::_1mm(junction_))
        return false;
      corner = far_;
    }
    corner.z = 0;
    *offsetPoint = *linePoint = *centre = corner;
    *direction = sPoint{};
    if (arm_->OuterETWCalculationMode == 3) {
      const bool flag = RightHand(junction_) != entry_;
      const double radius = ArmDistanceICRRatio::Length(&SideOf(arm_, entry_)->OuterStartRadius, junction_, arm_);
      sPoint c{}, k{}, m{};
      double bearing = 0;
      if (CircleTangentToLineAndPolyline(&a, &b, &offset, flag, flag, &near_, radius, &c, &k, &m, &bearing)) {
        *centre = c;
        *offsetPoint = k;
        *linePoint = m;
        *direction = sPoint{std::cos(bearing), std::sin(bearing), 0};
      }
    }
    return true;
  }

  // The roundel arc from the straight line onto the outside edge of the
  // circulatory carriageway; false when only the straight tangent from the
  // near point was found (start = far point).
  bool RoundelArc(sPoint* start, sPoint* end, sPoint* centre, sPoint* direction) {
    sPoint a{}, b{};
    Extended(&a, &b);
    const double outside = JunctionRoundabout::OutsideETWRadius(junction_);
    const double radius = ArmDistanceICRRatio::Length(&SideOf(arm_, entry_)->OuterRoundelRadius, junction_, arm_);
    const bool flag = RightHand(junction_) != entry_;
    if (radius > 0 && ArcTangentToCircleAndLine(&a, &b, &junction_->Location, outside, flag, true, &far_, radius,
                                                 centre, start, end, direction))
      return true;
    *start = far_;
    sPoint t1{}, t2{};
    if (LineFromPointTangentsToCircle(&junction_->Location, outside, &near_, &t1, &t2)) {
      const sPoint& c = junction_->Location;
      const double qx = c.x - far_.x, qy = c.y - far_.y;
      const bool clockwise = RightHand(junction_) == entry_;
      const sPoint reference = clockwise ? sPoint{c.x + qy, c.y - qx, 0} : sPoint{c.x - qy, c.y + qx, 0};
      *end = Distance2DSQRD(&t1, &reference) <= Distance2DSQRD(&t2, &reference) ? t1 : t2;
    } else {
      *end = near_;
    }
    *direction = Unit(*start, *end);
    return false;
  }

  const sPLine* Inner() const { return &inner_; }

  // Where a side whose outer points cannot be found reports it: PointH
  // moved by wa square off the inner line, as a far outer point would be,
  // or PointH itself when there is no inner line to measure from. No far
  // outer point is computed on that path; a warning at one never set would
  // stand at the drawing's origin.
  sPoint FailurePoint() const {
    const sPoint& h = SideOf(arm_, entry_)->IntersectPoints.PointH;
    if (!JunctionPolylineHasLine(&inner_)) return sPoint{h.x, h.y, 0};
    return Square(h, wa_);
  }

 private:
  // The point moved square off the inner line at its nearest point, to the
  // side's outer side.
  sPoint Square(const sPoint& point, double width) const {
    double tangent = 0;
    sPoint nearest{};
    MinDistanceTosPLine(&inner_, &point, &nearest, nullptr, nullptr, nullptr, &tangent);
    const double bearing = tangent - SideSign(junction_, entry_) * std::numbers::pi / 2;
    return sPoint{point.x + width * std::cos(bearing), point.y + width * std::sin(bearing), 0};
  }

  void Extended(sPoint* a, sPoint* b) const {
    const sPoint u = Unit(far_, near_);
    const double reach = JunctionLength100m(junction_);
    *a = Along(far_, -reach, u);
    *b = Along(near_, reach, u);
  }

  Junction* junction_;
  JunctionArm* arm_;
  bool entry_;
  bool reportWarnings_;
  double wa_;
  double we_;
  bool valid_ = false;
  sPLine inner_{};
  sPLine alignment_{};
  sPoint far_{};
  sPoint near_{};
};

bool SingleArcFallback(Junction* junction, JunctionArm* arm, bool entry, double we, double wa) {
  JunctionArmSideValues* side = SideOf(arm, entry);
  return CalculateOuterLineSingleArc(junction, arm, &side->IntersectPoints, &side->CalculatedLines.OuterDefinitionLine,
                                     &side->CalculatedLines.InnerDefinitionLine, we, wa,
                                     ArmDistanceICRRatio::Length(&side->OuterRoundelRadius, junction, arm),
                                     SideSign(junction, entry), nullptr);
}

// A requested construction that could not be made: the side is marked and
// gets the single arc instead.
bool FallBackToSingleArc(Junction* junction, JunctionArm* arm, bool entry, double we, double wa) {
  SideOf(arm, entry)->IntersectPoints.OuterConstructionFallback = 1;
  return SingleArcFallback(junction, arm, entry, we, wa);
}

// Modes 1 and 3.
bool OuterLineWithStraight(Junction* junction, JunctionArm* arm, bool entry, double we, double wa) {
  JunctionArmSideValues* side = SideOf(arm, entry);
  DropsPLineVertexList(&side->CalculatedLines.OuterDefinitionLine);
  const double step = JunctionLength300mm(junction);
  const double close = CorvaldCadEntity::_1mm(junction);
  OwnedLine w;
  if (!BuildOuterOffsetLine(junction, arm, entry, &w, we, wa)) return FallBackToSingleArc(junction, arm, entry, we, wa);
  ArmOuterLineConstruction construction(junction, arm, entry, true, wa, we);
  sPoint far{}, near{};
  if (!construction.GetOuterPoints(&far, &near)) {
    const sPoint at = construction.FailurePoint();
    AddOuterDefinitionWarning(junction, arm, entry, kOuterWarningConstruction, &at);
    return FallBackToSingleArc(junction, arm, entry, we, wa);
  }
  sPoint k{}, m{}, startCentre{}, startDirection{};
  if (!construction.OuterCorner(&k, &m, &startCentre, &startDirection)) {
    AddOuterDefinitionWarning(junction, arm, entry, kOuterWarningConstruction, &far);
    return FallBackToSingleArc(junction, arm, entry, we, wa);
  }
  if (TrimsPLineBetweenPoints(&w, nullptr, &k, close) && ApartBy(k, m, step))
    AddArcPointsTosPLine(&startCentre, &k, &m, &startDirection, DefinitionArcStep(&startCentre, &k, step), &w, close, true, nullptr);
  // On past the near point; the roundel arc cuts the overshoot off.
  const sPoint beyond = Along(near, JunctionLength100m(junction), Unit(far, near));
  if (!AddLinePointsTosPLine(&m, &beyond, DefinitionLineStep(&m, &beyond, step), &w, true, close)) AppendPolylineVertex(&w, &near, false);

  sPoint r0{}, r1{}, c{}, direction{};
  const bool arc = construction.RoundelArc(&r0, &r1, &c, &direction);
  const bool position = Distance2D(&r0, &r1) < Distance2D(&r1, &m) &&
                        (m.x - r1.x) * (r0.x - r1.x) + (m.y - r1.y) * (r0.y - r1.y) > 0;
  const bool accepted = arc && position;
  if (accepted) {
    TrimsPLineBetweenPoints(&w, nullptr, &r0, close);
    AddArcPointsTosPLine(&c, &r0, &r1, &direction, DefinitionArcStep(&c, &r0, step), &w, close, true, nullptr);
    CopyLine(&side->CalculatedLines.OuterDefinitionLine, &w);
  }
  side->IntersectPoints.PointBArcCentre = c;
  side->IntersectPoints.OuterETWICDIntersect = r1;
  side->IntersectPoints.OuterArcPoints[0] = r0;
  side->IntersectPoints.OuterArcPoints[1] = r1;
  if (accepted) return true;
  if (!arc && position)
    AddOuterDefinitionWarning(junction, arm, entry, kOuterWarningRoundelArc, &near);
  else
    AddOuterDefinitionWarning(junction, arm, entry, kOuterWarningDeviation, &m);
  return FallBackToSingleArc(junction, arm, entry, we, wa);
}

// Mode 2.
bool OuterLineDoubleArc(Junction* junction, JunctionArm* arm, bool entry, double we, double wa) {
  JunctionArmSideValues* side = SideOf(arm, entry);
  DropsPLineVertexList(&side->CalculatedLines.OuterDefinitionLine);
  const double step = JunctionLength300mm(junction);
  const double close = CorvaldCadEntity::_1mm(junction);
  const int32_t sigma = SideSign(junction, entry);
  ArmOuterLineConstruction construction(junction, arm, entry, true, wa, we);
  sPoint far{}, near{};
  if (!construction.GetOuterPoints(&far, &near)) {
    const sPoint at = construction.FailurePoint();
    AddOuterDefinitionWarning(junction, arm, entry, kOuterWarningConstruction, &at);
    return FallBackToSingleArc(junction, arm, entry, we, wa);
  }
  OwnedLine w;
  bool made = BuildOuterOffsetLine(junction, arm, entry, &w, we, wa);
  if (made) {
    // The start arc: from W's point abreast of the far point, through the
    // near point and on by a tenth of a turn scaled by how far along the
    // arm the near point lies.
    sPoint cut{};
    double tangent = 0;
    MinDistanceTosPLine(&w, &far, &cut, nullptr, nullptr, nullptr, &tangent);
    made = TrimsPLineBetweenPoints(&w, nullptr, &cut, close);
    sPoint centre{};
    const double rho = made ? Circle2PAndTangentRadius(&near, &cut, tangent, &centre) : 0;
    // A near point on the tangent itself gives a circle of no useful size
    // (the start arc would be a straight of unbounded reach).
    const double largest = 1000 * JunctionRoundabout::OutsideETWRadius(junction);
    if (made && rho > 0 && std::isfinite(rho) && rho < largest) {
      ArmDistanceICRRatio::SetFromDistance(&side->OuterStartRadius, junction, rho);
      const double d1 = Distance2D(&far, &side->IntersectPoints.PointA);
      const double d2 = Distance2D(&far, &near);
      sPoint end{};
      const sPoint direction{std::cos(tangent), std::sin(tangent), 0};
      made = d2 > 0 && EvalArc2D(&near, rho, &centre, -sigma * (d1 / d2) * kTenDegrees, &end) &&
             AddArcPointsTosPLine(&centre, &cut, &end, &direction, DefinitionArcStep(&centre, &cut, step), &w, close, true, nullptr);
    } else if (made && rho >= largest) {
      // The near point lies on the line's own tangent: the start arc is a
      // straight, run on past the near point as far again as the far point
      // lies from PointA so that the roundel arc finds its touching point.
      // The stored start radius stays as it was: no circle was found.
      const double d1 = Distance2D(&far, &side->IntersectPoints.PointA);
      const sPoint beyond = Along(near, d1, Unit(cut, near));
      made = AddLinePointsTosPLine(&cut, &beyond, DefinitionLineStep(&cut, &beyond, step), &w, true, close);
    } else {
      made = false;
    }
  }
  bool roundel = false;
  if (made) {
    const double outside = JunctionRoundabout::OutsideETWRadius(junction);
    const double radius = ArmDistanceICRRatio::Length(&side->OuterRoundelRadius, junction, arm);
    sPoint c{};
    if (radius > 0 && RoundelCentreAlongLine(junction, &w, sigma * radius, &c)) {
      sPoint t{};
      MinDistanceTosPLine(&w, &c, &t, nullptr, nullptr, nullptr, nullptr);
      const double bearing = std::atan2(c.y - junction->Location.y, c.x - junction->Location.x);
      const sPoint edge{junction->Location.x + outside * std::cos(bearing),
                        junction->Location.y + outside * std::sin(bearing), 0};
      TrimsPLineBetweenPoints(&w, nullptr, &t, close);
      AppendArcVertices(&t, &edge, &c, DefinitionArcStep(&c, &t, step), &w, 0, false, 0, false, 0);
      side->IntersectPoints.PointBArcCentre = c;
      side->IntersectPoints.OuterETWICDIntersect = edge;
      side->IntersectPoints.OuterArcPoints[0] = t;
      side->IntersectPoints.OuterArcPoints[1] = edge;
      CopyLine(&side->CalculatedLines.OuterDefinitionLine, &w);
      roundel = true;
    } else {
      AddOuterDefinitionWarning(junction, arm, entry, kOuterWarningRoundelArc, &far);
    }
  } else {
    AddOuterDefinitionWarning(junction, arm, entry, kOuterWarningConstruction, &far);
  }
  if (roundel) return true;
  return FallBackToSingleArc(junction, arm, entry, we, wa);
}

}  // namespace

void AddOuterDefinitionWarning(Junction* junction, JunctionArm* arm, bool entry, int32_t kind, const sPoint* point) {
  int16_t base = 0;
  if (kind == kOuterWarningRoundelArc) base = kWarningEntryOuterSplitterArcFailed;
  if (kind == kOuterWarningConstruction) base = kWarningEntryOuterArcFailed;
  if (kind == kOuterWarningDeviation) {
    if (arm && arm->OuterETWCalculationMode == 1) base = kWarningEntryOuterLineArcDeviation;
    if (arm && arm->OuterETWCalculationMode == 3) base = kWarningEntryOuterArcLineArcDeviation;
  }
  if (base == 0) return;
  AddArmWarningAtPoint(junction, arm, static_cast<int16_t>(base + (entry ? 0 : 1)), point);
}

bool BuildOuterOffsetLine(Junction* junction, JunctionArm* arm, bool entry, sPLine* output, double we, double wa) {
  if (!junction || !arm || !output) return false;
  OwnedLine base;
  const bool made = arm->OuterETWCalculationMode == 2 ? GetInnerDefinitionLine(junction, arm, entry ? 0 : 1, &base) == 1
                                                      : GetArmInnerOffsetAlignment(junction, arm, entry, &base);
  if (!made || !JunctionPolylineHasLine(&base)) return false;
  const int32_t sigma = SideSign(junction, entry);
  sPLineVertex* ends[2] = {base.line.FirstVertex, base.line.LastVertex};
  const double offsets[2] = {-sigma * wa, -sigma * we};
  return OffsetBetween(output, &base, ends, offsets, 2, CorvaldCadEntity::_1mm(junction) / 10);
}

bool CalculateOuterLineSingleArc(Junction* junction, JunctionArm* arm, JunctionArmIntersectPoints* p, sPLine* outer,
                                 const sPLine* inner, double we, double wa, double roundelRadius, int32_t sigma,
                                 bool* fallback) {
  if (!junction || !arm || !p || !outer || !inner) return false;
  DropsPLineVertexList(outer);
  const double close = CorvaldCadEntity::_1mm(junction);
  const double bearing = std::atan2(p->PointAArcCentre.y - p->PointA.y, p->PointAArcCentre.x - p->PointA.x);
  p->PointB = sPoint{p->PointA.x + we * std::cos(bearing), p->PointA.y + we * std::sin(bearing), 0};

  if (JunctionPolylineHasLine(inner)) {
    sPLineVertex* vertices[4];
    double offsets[4];
    int32_t n = 0;
    vertices[n] = inner->FirstVertex;
    offsets[n++] = -sigma * wa;
    if (sPLineVertex* nose = FindVertexWithinDistance(inner, &p->PointH1, close)) {
      vertices[n] = nose;
      offsets[n++] = -sigma * wa;
    }
    sPLineVertex* atA = nullptr;
    double best = 0;
    for (sPLineVertex* v = inner->FirstVertex; v; v = v->Next) {
      const double d = Distance2DSQRD(&v->Point, &p->PointA);
      if (!atA || d < best) {
        atA = v;
        best = d;
      }
    }
    vertices[n] = atA;
    offsets[n++] = -sigma * we;
    vertices[n] = inner->LastVertex;
    offsets[n++] = -sigma * we;
    // Pairs listed in the line's order, each vertex once.
    struct Entry {
      uint64_t Key;
      double offset;
    } entries[4];
    for (int32_t i = 0; i < n; ++i) entries[i] = {SortKeyFromVertex(vertices[i]), offsets[i]};
    SortUniqueByVertexKey(entries, &n, inner);
    for (int32_t i = 0; i < n; ++i) {
      vertices[i] = reinterpret_cast<sPLineVertex*>(static_cast<uintptr_t>(entries[i].Key));
      offsets[i] = entries[i].offset;
    }
    if (!OffsetBetween(outer, inner, vertices, offsets, n, close / 10)) DropsPLineVertexList(outer);
  }

  // The roundel arc's centre, off the outer line by its radius on the far
  // side from the carriageway and that far outside the outside edge.
  sPoint edge{}, centre{};
  sPLineVertex* answer = nullptr;
  // The outer line's vertex nearest the roundel centre is wanted only where
  // the touching point falls at the line's end; the search waits till then.
  bool answerNearCentre = false;
  if (RoundelCentreAlongLine(junction, outer, sigma * roundelRadius, &centre)) {
    p->PointBArcCentre = centre;
    answerNearCentre = true;
    const double outside = JunctionRoundabout::OutsideETWRadius(junction);
    const double bearing = std::atan2(centre.y - junction->Location.y, centre.x - junction->Location.x);
    edge = sPoint{junction->Location.x + outside * std::cos(bearing), junction->Location.y + outside * std::sin(bearing),
                  0};
  } else {
    answer = FindKerbRadiusArcCentre(junction, arm, p, outer, sigma, 0.0, roundelRadius, &edge, &centre);
  }
  p->OuterETWICDIntersect = edge;
  if (!outer->FirstVertex) {
    p->OuterArcPoints[0] = sPoint{};
    p->OuterArcPoints[1] = p->OuterETWICDIntersect;
    if (fallback) *fallback = false;
    return true;
  }
  // The touching point: the centre's foot on the line, else the line's
  // vertex nearest the centre, its last vertex included, which is where a
  // centre beyond the line's end projects (the touching point then lies at
  // or beyond the end).
  sPoint t{};
  sPLineVertex* segment = nullptr;
  if (!ProjectPointOntoPolyline(outer, &p->PointBArcCentre, false, &t, &segment, nullptr, nullptr)) {
    double best = 0;
    for (const sPLineVertex* v = outer->FirstVertex; v; v = v->Next) {
      const double d = Distance2DSQRD(&v->Point, &p->PointBArcCentre);
      if (v == outer->FirstVertex || d < best) {
        best = d;
        t = v->Point;
      }
    }
  }
  const bool atEnd = Distance2D(&t, &outer->LastVertex->Point) <= close;
  if (atEnd && answerNearCentre) MinDistanceTosPLine(outer, &centre, nullptr, nullptr, &answer, nullptr, nullptr);
  if (atEnd && answer) t = answer->Point;
  t.z = 0;
  TrimPolylineAtPoint(outer, &t, true, true);
  ThinsPLineEnd(outer, JunctionLength300mm(junction), false, false);
  if (!outer->FirstVertex) AppendPolylineVertex(outer, &t, false);
  if (Distance2D(&t, &p->OuterETWICDIntersect) <= close) {
    // The touching point already lies on the outside edge: an arc of no
    // length would only repeat it, so the line just ends on the edge.
    DropsPLineLastVertex(outer);
    AppendPolylineVertex(outer, &p->OuterETWICDIntersect, false);
  } else {
    AppendArcVertices(&t, &p->OuterETWICDIntersect, &p->PointBArcCentre,
                      DefinitionArcStep(&p->PointBArcCentre, &t, GetArmScaledLength(junction, arm)), outer, 0,
                      false, 0, false, 0);
  }
  p->OuterArcPoints[0] = t;
  p->OuterArcPoints[1] = p->OuterETWICDIntersect;
  if (fallback) *fallback = atEnd;
  return !atEnd;
}

bool CalculateArmOuterDefinitionLine(Junction* junction, JunctionArm* arm, JunctionArmSideValues* side) {
  if (!junction || !arm || !side || (side != &arm->Entry && side != &arm->Exit)) return false;
  const bool entry = side == &arm->Entry;
  side->IntersectPoints.FlareLane = 0;
  if (!side->CalculatedLines.InnerDefinitionLine.FirstVertex) return false;
  const int32_t n = entry ? JunctionArm::EffectiveTotalEntryLanes(arm, false)
                          : JunctionArm::EffectiveTotalExitLanes(arm, junction, false);
  if (n <= 0 || (arm->Flags & (entry ? kArmNoEntry : kArmNoExit))) {
    ClearSideCalculatedLines(&side->CalculatedLines);
    return true;
  }
  if (side->FlareLaneLength > 0) {
    side->IntersectPoints.FlareLane = 1;
    // A flare lane needs room for one lane more than the side has on the
    // circulatory carriageway; without it the flare goes, and so do its
    // stored length (the line drawn is the one filed).
    const JunctionRoundabout* r = AsRoundabout(junction);
    const double ring = r ? (2 * JunctionRoundabout::OutsideETWRadius(junction) - r->CentreIslandDiameter) / 2 : 0;
    if ((n + 1) * side->LaneWidth > ring) {
      side->FlareLaneLength = 0;
      side->IntersectPoints.FlareLane = 0;
    }
  }
  const int32_t m = entry ? JunctionArm::EffectiveTotalApproachLanes(arm)
                          : JunctionArm::EffectiveTotalDepartLanes(arm, junction);
  const double f = side->FlareLaneLength > 0 ? side->FlareLaneWidth : 0;
  const double we = n * side->LaneWidth + f;
  const double wa = m * side->RoadLaneWidth + f;
  // A roundel arc whose touching point falls at or beyond the line's end
  // (in the single arc asked for, or in the single arc a failed
  // construction falls back to) leaves a line that does not touch its arc:
  // the side fails, and warning 23 says the radius is too small.
  bool ok = false;
  side->IntersectPoints.OuterConstructionFallback = 0;
  switch (arm->OuterETWCalculationMode) {
    case 0:
      ok = SingleArcFallback(junction, arm, entry, we, wa);
      side->IntersectPoints.OuterConstructionFallback = ok ? 0 : 1;
      break;
    case 1:
    case 3:
      ok = OuterLineWithStraight(junction, arm, entry, we, wa);
      break;
    case 2:
      ok = OuterLineDoubleArc(junction, arm, entry, we, wa);
      break;
    default:
      ok = false;
  }
  if (!ok) {
    // The warning's message speaks of the entry whichever side failed, and
    // so does its side text.
    char16_t label[128] = {};
    char16_t sideText[64] = {};
    FormatArmWarningLabel(arm, kWarningLabelEntry, 0, label, 128, sideText, 64, nullptr, 0);
    WarningSymbol* symbol = nullptr;
    AddWarningSymbol(&junction->Warnings, 0, kWarningOuterLineFailed, static_cast<int16_t>(arm->ArmIndex), 0, label,
                     sideText, nullptr, nullptr, nullptr, nullptr, nullptr, &side->IntersectPoints.PointB, nullptr,
                     &junction->HostData, &symbol);
    if (symbol) {
      symbol->DisplayLocation = side->IntersectPoints.PointB;
      symbol->GripLocation = side->IntersectPoints.PointB;
    }
  }
  return ok;
}

// ---------------------------------------------------------------------------
// Flare lanes

namespace {

bool IsEntrySide(const JunctionArm* arm, const JunctionArmSideValues* side) { return side == &arm->Entry; }

// The side's lane count without flare lanes.
int32_t SideLanes(const Junction* junction, const JunctionArm* arm, bool entry) {
  return entry ? JunctionArm::EffectiveTotalEntryLanes(arm, false)
               : JunctionArm::EffectiveTotalExitLanes(arm, junction, false);
}

// The approach (entry) or departure (exit) lane count.
int32_t RoadSideLanes(const Junction* junction, const JunctionArm* arm, bool entry) {
  return entry ? JunctionArm::EffectiveTotalApproachLanes(arm) : JunctionArm::EffectiveTotalDepartLanes(arm, junction);
}

double TaperLength(const JunctionArmSideValues* side) {
  return side->FlareLaneWidth * side->FlareLaneTaperLengthRatio;
}

// The flare length, never beyond the side's inner line.
double ClampedFlareLength(const sPLine* inner, const JunctionArmSideValues* side) {
  return std::min(side->FlareLaneLength, PolylineLengthToVertex(inner->FirstVertex, nullptr));
}

// The point moved square to the segment's direction towards the outer side.
sPoint MovedOutwards(const sPoint& p, double bearing, int32_t sigma, double distance) {
  const double a = bearing - sigma * std::numbers::pi / 2;
  return sPoint{p.x + distance * std::cos(a), p.y + distance * std::sin(a), p.z};
}

// The bearing of the segment a point lies on: from the segment's start
// vertex to the next, or at the last vertex from the previous one.
double SegmentBearingAt(const sPLineVertex* vertex) {
  if (!vertex) return 0;
  if (vertex->Next) return std::atan2(vertex->Next->y - vertex->y, vertex->Next->x - vertex->x);
  if (vertex->Previous) return std::atan2(vertex->y - vertex->Previous->y, vertex->x - vertex->Previous->x);
  return 0;
}

}  // namespace

bool GetArmFlareLanePoint(Junction* junction, JunctionArm* arm, JunctionArmSideValues* side, sPoint* point) {
  if (!junction || !arm || !side) return false;
  const bool entry = IsEntrySide(arm, side);
  OwnedLine inner;
  if (GetInnerDefinitionLine(junction, arm, entry ? 0 : 1, &inner.line) != 1) return false;
  const double flare = ClampedFlareLength(&inner.line, side);
  if (!(flare > 0)) return false;
  sPoint at{};
  sPLineVertex* segment = nullptr;
  if (point && PointAtDistanceAlongsPLine(&inner.line, TaperLength(side) + flare, &at, &segment, true))
    *point = MovedOutwards(at, SegmentBearingAt(segment), SideSign(junction, entry),
                           RoadSideLanes(junction, arm, entry) * side->RoadLaneWidth);
  return true;
}

bool CalculateArmFlareLaneDefinitionLine(Junction* junction, JunctionArm* arm, JunctionArmSideValues* side) {
  if (!junction || !arm || !side) return false;
  const bool entry = IsEntrySide(arm, side);
  OwnedLine inner;
  if (GetInnerDefinitionLine(junction, arm, entry ? 0 : 1, &inner.line) != 1) return true;
  const sPLine* i = &inner.line;
  const double flare = ClampedFlareLength(i, side);
  if (!(flare > 0)) return true;
  const int32_t sigma = SideSign(junction, entry);
  const double wf = side->FlareLaneWidth;
  const double taper = wf * side->FlareLaneTaperLengthRatio;
  const double wa = RoadSideLanes(junction, arm, entry) * side->RoadLaneWidth;
  if (!(wf > 0)) {
    // A flare without width is reported, naming the arm and its entry the
    // way the design check does; its line is still built, with a taper of
    // no length.
    sPoint at = side->IntersectPoints.PointA;
    GetArmFlareLanePoint(junction, arm, side, &at);
    char16_t label[128] = {};
    char16_t sideText[64] = {};
    FormatArmWarningLabel(arm, kWarningLabelEntry, 0, label, 128, sideText, 64, nullptr, 0);
    WarningSymbol* symbol = nullptr;
    AddWarningSymbol(&junction->Warnings, 0, kWarningEntryFlareLaneWidth, static_cast<int16_t>(arm->ArmIndex), 0,
                     label, sideText, nullptr, nullptr, nullptr, nullptr, nullptr, &at, nullptr, &junction->HostData,
                     &symbol);
    if (symbol) {
      symbol->DisplayLocation = at;
      symbol->GripLocation = at;
    }
  }
  sPLineVertex* nearA = nullptr;
  double best = 0;
  for (sPLineVertex* v = i->FirstVertex; v; v = v->Next) {
    const double d = Distance2DSQRD(&v->Point, &side->IntersectPoints.PointA);
    if (!nearA || d < best) {
      nearA = v;
      best = d;
    }
  }
  sPLineVertex* v1 = VertexAtDistanceAlong(nearA, flare, false);
  if (!v1) return false;
  sPLineVertex* v2 = taper > 0 ? VertexAtDistanceAlong(v1, taper, false) : v1;
  if (v2 == i->FirstVertex && v2->Next) v2 = v2->Next;

  sPLine* outer = &side->CalculatedLines.OuterDefinitionLine;
  if (!sPLine::IsALine(outer)) return false;
  sPoint p{};
  double distance = 0;
  sPLineVertex* segment = nullptr;
  if (MinDistanceTosPLine(outer, &v1->Point, &p, &distance, &segment, nullptr, nullptr) != 1 || !segment) return false;
  const double bearing = std::atan2(segment->y - v1->y, segment->x - v1->x);
  const double reach = CorvaldCadEntity::_10m(junction);
  const sPoint cutA{p.x - reach * std::cos(bearing), p.y - reach * std::sin(bearing), 0};
  const sPoint cutB{p.x + reach * std::cos(bearing), p.y + reach * std::sin(bearing), 0};
  OwnedLine kept;
  CopysPline(&kept.line, outer, kFile, __LINE__, false, nullptr, nullptr);
  TrimPolylineAtLineIntersection(&kept.line, &cutA, &cutB, false, true);
  if (!sPLine::IsALine(&kept.line)) return false;

  // The approach edge up to the taper start, then the taper to the flare's
  // full width and the kept part of the outer line. Like the outer line, the
  // approach edge is cut free of the loops an inner line stepping out at the
  // splitter nose would leave in it.
  OwnedLine approach;
  sPLineVertex* listed[2] = {i->FirstVertex, v2};
  const double offsets[2] = {-sigma * wa, -sigma * wa};
  if (v2 == i->FirstVertex ||
      VariableOffsetBetweenVertices(&approach.line, i, listed, offsets, 2, 0.0, nullptr, kOffsetRemoveLoops) <= 0 ||
      !sPLine::IsALine(&approach.line))
    return false;
  DropsPLineVertexList(outer);
  JoinsPLines(outer, &approach.line, false, false);

  sPLineVertex* f = kept.line.FirstVertex;
  sPLineVertex* t = outer->LastVertex;
  side->IntersectPoints.FlareLaneStartPoint = f->Point;
  side->IntersectPoints.FlareLaneTaperStartPoint = t->Point;
  double tDirection = 0;
  if (t->Previous) {
    tDirection = std::atan2(t->y - t->Previous->y, t->x - t->Previous->x);
  } else {
    sPLineVertex* at = nullptr;
    MinDistanceTosPLine(i, &t->Point, nullptr, nullptr, &at, nullptr, &tDirection);
  }
  const sPLineVertex* w = f->Next;
  while (w && Distance2D(&w->Point, &f->Point) < CorvaldCadEntity::_1mm(junction) / 10) w = w->Next;
  if (w) {
    const sPoint tPoint = t->Point;
    const double fDirection = std::atan2(w->y - f->y, w->x - f->x);
    const double ratio = 0.55;
    DropsPLineLastVertex(outer);
    FitSplineThroughPoints(outer, CorvaldCadEntity::LengthScale(junction), GetArmScaledLength(junction, arm), &tPoint,
                           tDirection, &f->Point, fDirection, &ratio, nullptr, nullptr);
  }
  // The taper ends where the kept part begins: that point once, also where
  // the cut that began the kept part fell on one of its vertices.
  const double repeat = CorvaldCadEntity::_1mm(junction) / 10;
  while (sPLineVertex* first = kept.line.FirstVertex) {
    const sPLineVertex* joined = outer->LastVertex;
    if (!first->Next || !joined || Distance2D(&joined->Point, &first->Point) >= repeat) break;
    DropVerticesFrom(first, false);
  }
  JoinsPLines(outer, &kept.line, false, false);
  side->IntersectPoints.OuterArcPoints[0] = side->IntersectPoints.FlareLaneStartPoint;
  side->IntersectPoints.OuterArcPoints[1] = outer->LastVertex->Point;
  return true;
}

int32_t GetArmFlareLaneBoundary(Junction* junction, JunctionArm* arm, JunctionArmSideValues* side, sPLine* out) {
  if (!junction || !arm || !side || !out) return 0;
  const bool entry = IsEntrySide(arm, side);
  const double flare = side->FlareLaneLength;
  if (!(flare > 0)) return 0;
  OwnedLine inner;
  if (GetInnerDefinitionLine(junction, arm, entry ? 0 : 1, &inner.line) != 1) return 0;
  const sPLine* i = &inner.line;
  const int32_t n = SideLanes(junction, arm, entry);
  const int32_t sigma = SideSign(junction, entry);
  const double road = -sigma * n * side->RoadLaneWidth;
  std::vector<sPLineVertex*> listed{i->FirstVertex};
  std::vector<double> offsets{road};
  sPLineVertex* taperStart = VertexAtDistanceAlong(i->LastVertex, TaperLength(side) + flare, false);
  if (taperStart && taperStart != i->FirstVertex && taperStart != i->LastVertex) {
    listed.push_back(taperStart);
    offsets.push_back(road);
  }
  listed.push_back(i->LastVertex);
  offsets.push_back(-sigma * n * side->LaneWidth);
  DropsPLineVertexList(out);
  VariableOffsetBetweenVertices(out, i, listed.data(), offsets.data(), static_cast<int32_t>(listed.size()), 0.0,
                                nullptr, kOffsetRemoveLoops);
  if (!sPLine::IsALine(out)) return 0;
  // The boundary ends on the entry's give-way line (the exit's
  // PointA-PointB); short of it, it runs on straight by five lanes, and
  // stops on the line when that reaches it.
  auto endOnLine = [&]() {
    if (entry) {
      const sPLine* yield = &side->CalculatedLines.YieldLine;
      return yield->FirstVertex && TrimPolylineAtIntersection(out, yield, nullptr, true, true);
    }
    sPoint x{};
    if (!FindSegmentCrossingLine(out, &side->IntersectPoints.PointA, &side->IntersectPoints.PointB, &x, true, true))
      return false;
    return TrimPolylineAtPoint(out, &x, true, true);
  };
  if (!endOnLine()) {
    const sPLineVertex* last = out->LastVertex;
    const double a = std::atan2(last->y - last->Previous->y, last->x - last->Previous->x);
    const double d = 5 * side->LaneWidth;
    sPLine::Add(out, last->x + d * std::cos(a), last->y + d * std::sin(a), last->z);
    endOnLine();
  }
  return 1;
}

bool GetArmEntryExitTaperPoint(const Junction* junction, const JunctionArm* arm, const JunctionArmSideValues* side,
                               sPoint* point) {
  if (!junction || !arm || !side || !point) return false;
  auto* j = const_cast<Junction*>(junction);
  auto* a = const_cast<JunctionArm*>(arm);
  auto* s = const_cast<JunctionArmSideValues*>(side);
  const bool entry = IsEntrySide(arm, side);
  OwnedLine inner;
  if (GetInnerDefinitionLine(j, a, entry ? 0 : 1, &inner.line) != 1 || !sPLine::IsALine(&inner.line)) return false;
  const sPLine* i = &inner.line;
  const int32_t n = SideLanes(junction, arm, entry);
  const int32_t sigma = SideSign(junction, entry);
  const double flare = side->FlareLaneLength;
  if (flare > 0) {
    sPoint x = i->FirstVertex->Point;
    sPLineVertex* segment = i->FirstVertex;
    sPoint at{};
    sPLineVertex* found = nullptr;
    if (PointAtDistanceAlongsPLine(i, flare, &at, &found, true)) {
      x = at;
      segment = found;
    }
    const sPoint across = MovedOutwards(x, SegmentBearingAt(segment), sigma, n * side->LaneWidth + side->FlareLaneWidth);
    *point = across;
    OwnedLine boundary;
    if (GetArmFlareLaneBoundary(j, a, s, &boundary.line) == 1) {
      sPLine ray, hits;
      sPLine::Add(&ray, &x);
      sPLine::Add(&ray, &across);
      if (Intersect2sPLines(&hits, &ray, &boundary.line, nullptr, nullptr, false, nullptr, nullptr, false, 0) > 0 &&
          hits.FirstVertex)
        *point = hits.FirstVertex->Point;
      sPLine::Drop(&ray);
      sPLine::Drop(&hits);
    }
    return true;
  }
  *point = MovedOutwards(i->LastVertex->Point, SegmentBearingAt(i->LastVertex), sigma, n * side->LaneWidth);
  return true;
}
