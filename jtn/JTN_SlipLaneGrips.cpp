// Slip-lane grips: grip points, shown rules and moves.
#include "jtn/JTN_SlipLaneGrips.h"

#include <algorithm>
#include <cmath>

#include "JunctionAccessors.h"
#include "Slots.h"
#include "dwg/DWG_Intersections.h"
#include "dwg/DWG_PolyLinePointFunctions.h"
#include "dwg/DWG_PolylineEditing.h"
#include "dwg/DWG_PolylineWalk.h"
#include "dwg/DWG_Segments.h"
#include "jtn/JTN_ADJUST.h"
#include "jtn/JTN_Accessors.h"
#include "jtn/JTN_CalcHelpers.h"
#include "jtn/JTN_Calculate.h"
#include "jtn/JTN_DRAW.h"
#include "jtn/JTN_RoadSurfaceElevations.h"
#include "jtn/JTN_SlipLanes.h"
#include "jtn/JTN_Utility.h"

namespace {

double Mm(const Junction* junction) { return CorvaldCadEntity::_1mm(junction); }

// One half of a slip lane with the values its grips use.
struct Half {
  Junction* junction = nullptr;
  JunctionArm* owner = nullptr;
  JunctionArm* carrier = nullptr;
  JunctionArmSideValues* side = nullptr;
  bool entry = true;
  double sign = 1;
  double W = 0, D = 0, island = 0;
  JunctionArmCalculatedLines& Lines() const { return side->CalculatedLines; }
  sPLine* L() const { return &side->CalculatedLines.OuterDefinitionLine; }
  sPLine* I() const { return &side->CalculatedLines.SlipLaneInnerDefinitionLine; }
  sPLine* U() const { return &side->CalculatedLines.SlipLaneOuterDefinitionLine; }
};

// The half of the arm's side. Grips need a usable slip lane; the lane lines,
// built while the other half may not be yet, ask only for the owner's slip
// lanes (requireUsable false).
bool Resolve(const Junction* junction, const JunctionArm* arm, int32_t side, Half* h, bool requireUsable = true) {
  if (!junction || !arm) return false;
  h->junction = const_cast<Junction*>(junction);
  h->carrier = const_cast<JunctionArm*>(arm);
  h->entry = side == kSlipLaneEntrySide;
  h->owner = h->entry ? h->carrier : JunctionArm::GetPrecedingEntryArm(arm, junction);
  if (!h->owner || !JunctionArm::HasSlipLanes(h->owner)) return false;
  if (requireUsable && !IsSlipLaneUsable(junction, arm, side)) return false;
  h->side = h->entry ? &h->carrier->Entry : &h->carrier->Exit;
  const JunctionArmSlipLane& s = h->owner->SlipLane;
  h->sign = (h->entry == (junction->HostData.DrivingConvention != 2)) ? 1.0 : -1.0;
  h->W = s.General.InnerLaneWidth + (s.General.SlipLaneType != 0 ? s.General.OuterLaneWidth : 0.0);
  h->island = s.Curve.hasSlipLaneIsland ? (h->entry ? s.Curve.EntryIslandWidth : s.Curve.ExitIslandWidth) : 0.0;
  h->D = s.Curve.InnerCurbOffset + junction->CurbOffset + h->island;
  return true;
}

// The chainage of a point's foot on a line from its first vertex.
bool Station(const sPLine* line, const sPoint& point, double* station, sPoint* foot = nullptr) {
  sPoint projected{};
  sPLineVertex* segment = nullptr;
  if (!sPLine::IsALine(line) ||
      !ProjectPointOntoPolylineOrNearVertex(line, &point, false, &projected, &segment, nullptr, nullptr))
    return false;
  double value = 0;
  if (!GetPointOnPolylineStation(line, &projected, &value, segment, false, nullptr)) return false;
  *station = value;
  if (foot) *foot = projected;
  return true;
}

bool At(const sPLine* line, double station, sPoint* point) {
  sPLineVertex* segment = nullptr;
  return sPLine::IsALine(line) && PointAtDistanceAlongsPLine(line, station, point, &segment, false);
}

// The unit normal of the line near the point, turned to the half's side:
// away from the main carriageway, across the slip lane.
bool Normal(const Half& h, const sPLine* line, const sPoint& point, sPoint* normal) {
  sPoint foot{};
  sPLineVertex* segment = nullptr;
  if (!sPLine::IsALine(line) ||
      !ProjectPointOntoPolylineOrNearVertex(line, &point, false, &foot, &segment, nullptr, nullptr) || !segment)
    return false;
  sPoint tangent{};
  if (!PolylineSegmentTangent(segment, &tangent)) return false;
  // To the right of the line's direction for the right-hand entry half.
  *normal = sPoint{tangent.y * h.sign, -tangent.x * h.sign, 0};
  return true;
}

// The other unit normal: back towards the junction (from a slip lane's
// line towards its island and the main carriageway, from its outer kerb
// towards the lane).
bool Inward(const Half& h, const sPLine* line, const sPoint& point, sPoint* normal) {
  if (!Normal(h, line, point, normal)) return false;
  *normal = sPoint{-normal->x, -normal->y, 0};
  return true;
}

double Length(const sPLine* line) { return sPLine::IsALine(line) ? sPLineLength(line, nullptr) : 0.0; }

// The half's line L moved by the distance across it, to the slip lane's
// side; a copy of L for a distance of 0.
bool OffsetOfL(const Half& h, double distance, sPLine* out) {
  sPLine::Drop(out);
  if (!sPLine::IsALine(h.L())) return false;
  if (distance == 0) {
    for (const sPLineVertex* v = h.L()->FirstVertex; v; v = v->Next) sPLine::Add(out, v->x, v->y, v->z, v->Bulge);
  } else if (!CreateOffsetsPline(out, h.L(), h.sign * distance, true, true, true)) {
    sPLine::Drop(out);
    return false;
  }
  return sPLine::IsALine(out);
}

// The crossing of `line` with the straight through `through` along `direction`, 100 m to each side.
bool CrossAlong(const Half& h, const sPLine* line, const sPoint& through, const sPoint& direction, sPoint* out) {
  const double reach = 100000 * Mm(h.junction);
  const sPoint a{through.x - direction.x * reach, through.y - direction.y * reach, 0};
  const sPoint b{through.x + direction.x * reach, through.y + direction.y * reach, 0};
  sPLine found;
  const int32_t count = sPLine::IsALine(line) ? IntersectsPLineAndLine(&found, line, &a, &b, false, nullptr, nullptr) : 0;
  const bool ok = count > 0 && found.FirstVertex;
  if (ok) *out = found.FirstVertex->Point;
  sPLine::Drop(&found);
  return ok;
}

sPoint Plus(const sPoint& p, const sPoint& d, double k) { return sPoint{p.x + d.x * k, p.y + d.y * k, p.z}; }
double Dot(const sPoint& a, const sPoint& b) { return a.x * b.x + a.y * b.y; }
sPoint Minus(const sPoint& a, const sPoint& b) { return sPoint{a.x - b.x, a.y - b.y, 0}; }
double Distance(const sPoint& a, const sPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The unit vector from the junction centre to the half's AC.
bool Outward(const Half& h, sPoint* n) {
  const sPoint& ac = h.Lines().SLPointAC;
  const double d = Distance(ac, h.junction->Location);
  if (d <= 0) return false;
  *n = sPoint{(ac.x - h.junction->Location.x) / d, (ac.y - h.junction->Location.y) / d, 0};
  return true;
}

// Drag dimension flags: arrow heads at both ends, and the format's second
// value (the ratio) filled in.
constexpr int32_t kDimensionArrows = 0x1 | 0x2;
constexpr int32_t kDimensionWithRatio = 0x1000;
// Drag dimension kinds: a straight one, and one along a line.
constexpr int32_t kDimensionStraight = 1;
constexpr int32_t kDimensionAlongLine = 4;

// The kinds whose value is a length along one of the slip lane's lines.
bool MeasuredAlongLine(int32_t kind) {
  return (kind >= kGripSlipLaneTaperLength && kind <= kGripSlipLaneAcceleration) ||
         (kind >= kGripSlipLaneTransitionEnd && kind <= kGripSlipLaneCustomElevation);
}

// Dimension 4 shows the new value from `from` to `to` while the junction is
// dragged and its dimensions are shown while dragging: along `line` (the
// part between the two points' feet) for the kinds measured along a line,
// straight for the others; with a ratio the text gives it too. Otherwise
// dimension 4 is cleared.
bool SetDragDimension(Junction* junction, int32_t kind, const sPoint& from, const sPoint& to, const sPLine* line,
                      double value, const double* ratio) {
  CorvaldDimension& dimension = junction->DragDimensions[kSlipLaneGripDimension];
  ClearGripDimensions(junction, kSlipLaneGripDimension);
  if (!IsJunctionBeingDragged(junction) || !IsDimensionElementShownWhileDragging(junction)) return false;
  const bool along = MeasuredAlongLine(kind);
  sPLine piece;
  if (along && sPLine::IsALine(line)) {
    for (const sPLineVertex* v = line->FirstVertex; v; v = v->Next) sPLine::Add(&piece, v->x, v->y, v->z, v->Bulge);
    double a = 0, b = 0;
    const bool ordered = !Station(line, from, &a) || !Station(line, to, &b) || a <= b;
    const sPoint& first = ordered ? from : to;
    const sPoint& last = ordered ? to : from;
    if (!TrimsPLineBetweenPoints(&piece, &first, &last, Mm(junction))) sPLine::Drop(&piece);
  }
  const double shown = value / CorvaldCadEntity::_1m(junction);
  const int32_t flags = kDimensionArrows | (ratio ? kDimensionWithRatio : 0);
  const int32_t result =
      SetDimension(&dimension, along ? kDimensionAlongLine : kDimensionStraight, flags, &from, &to, nullptr, &shown,
                   ratio ? u"%.2f (1:%.1f)" : u"%.2f", along ? &piece : nullptr, ratio);
  sPLine::Drop(&piece);
  return result == 1;
}

// The level values of the half (the owner's, entry or exit).
double& RegionTransition(const Half& h) {
  JunctionArmSlipLaneElevations& e = h.owner->SlipLane.Elevations;
  return h.entry ? e.EntryTranstionDistance : e.ExitTranstionDistance;
}
double& CurveTransition(const Half& h) {
  JunctionArmSlipLaneElevations& e = h.owner->SlipLane.Elevations;
  return h.entry ? e.EntryCurveTranstionDistance : e.ExitCurveTranstionDistance;
}
double& ElevationOffset(const Half& h) {
  JunctionArmSlipLaneElevations& e = h.owner->SlipLane.Elevations;
  return h.entry ? e.EntryElevationAdjustmentOffset : e.ExitElevationAdjustmentOffset;
}

// Where the half's level transitions lie on its outer definition line U,
// as chainages of U (both halves' U run from the arm's far end towards the
// slip lane's middle): the region transition from the merge vertex to its
// end, the curve transition from its start to the curve vertex. They are
// the level vertices the slip lane's levels are built on, found on the
// outer line joined from both halves and brought back onto this half's U.
struct Transitions {
  double Merge = 0, Region = 0, CurveTransition = 0, Curve = 0;
};

bool FindTransitions(const Half& h, Transitions* t) {
  sPLine inner, outer;
  SlipLaneLevelVertices v;
  sPLineVertex* vertex = nullptr;
  const bool found =
      JoinSlipLaneHalves(h.junction, h.owner, &JunctionArmCalculatedLines::SlipLaneInnerDefinitionLine, &inner) &&
      JoinSlipLaneHalves(h.junction, h.owner, &JunctionArmCalculatedLines::SlipLaneOuterDefinitionLine, &outer) &&
      (h.entry ? ApplySlipLaneKerbLevelsEntry(h.junction, h.carrier, &inner, &outer, &vertex, &v)
               : ApplySlipLaneKerbLevelsExit(h.junction, h.carrier, &inner, &outer, &vertex, &v)) &&
      Station(h.U(), v.Merge->Point, &t->Merge) && Station(h.U(), v.Region->Point, &t->Region) &&
      Station(h.U(), v.CurveTransition->Point, &t->CurveTransition) && Station(h.U(), v.Curve->Point, &t->Curve);
  sPLine::Drop(&inner);
  sPLine::Drop(&outer);
  return found;
}

// The point of the line at the chainage, moved 1 ft across it to the
// half's side.
bool Across(const Half& h, const sPLine* line, double station, sPoint* point) {
  sPoint at{}, n{};
  if (!At(line, station, &at) || !Normal(h, line, at, &n)) return false;
  *point = Plus(at, n, JunctionLength1ft(h.junction));
  return true;
}

bool TransitionEndPoint(const Half& h, const Transitions& t, sPoint* point) {
  return Across(h, h.U(), t.Region, point);
}
bool CurveTransitionEndPoint(const Half& h, const Transitions& t, sPoint* point) {
  sPoint region{};
  if (!Across(h, h.U(), t.CurveTransition, point)) return false;
  // Kept clear of the region grip so that both can be picked.
  const double clear = 250 * Mm(h.junction);
  if (TransitionEndPoint(h, t, &region) && Distance(*point, region) < clear) {
    sPoint at{}, n{};
    if (!At(h.U(), t.CurveTransition, &at) || !Normal(h, h.U(), at, &n)) return false;
    *point = Plus(at, n, clear + JunctionLength1ft(h.junction));
  }
  return true;
}

// The flare's start on the half (the grip of kind 952): where the road
// gives up lanes to the slip lane, where the line across L at GL meets U
// (U's start when it does not); else GL, unless GL lies within 250 mm of
// L's start, where the point 250 mm across L from its start keeps the grip
// clear of the line's end. The lanes given up are the road's approach (or
// departure) lanes less those that go on to the roundabout: one always
// does, so a road of one lane gives up none.
bool FlareStartPoint(const Half& h, sPoint* point) {
  const JunctionArmCalculatedLines& c = h.Lines();
  const double mm = Mm(h.junction);
  const int32_t diverted =
      h.entry ? JunctionArm::TotalApproachLanes(h.owner) - JunctionArm::EffectiveTotalApproachLanes(h.owner)
              : JunctionArm::TotalDepartLanes(h.carrier) - JunctionArm::EffectiveTotalDepartLanes(h.carrier, h.junction);
  sPoint n{};
  double x0 = 0;
  if (diverted > 0 && Normal(h, h.L(), c.SLPointGL, &n)) {
    if (!CrossAlong(h, h.U(), c.SLPointGL, n, point)) {
      if (!h.U()->FirstVertex) return false;
      *point = h.U()->FirstVertex->Point;
    }
    return true;
  }
  if (Station(h.L(), c.SLPointGL, &x0) && x0 > 250 * mm) {
    *point = c.SLPointGL;
    return true;
  }
  if (!h.L()->FirstVertex || !Normal(h, h.L(), h.L()->FirstVertex->Point, &n)) return false;
  *point = Plus(h.L()->FirstVertex->Point, n, 250 * mm);
  return true;
}

// Where the flare reaches its full width on U (the grip of kind 953): U
// across L from FE.
bool FlareLengthPoint(const Half& h, sPoint* point) {
  sPoint n{};
  return Normal(h, h.L(), h.Lines().SLPointFE, &n) && CrossAlong(h, h.U(), h.Lines().SLPointFE, n, point);
}

// The island-width grip: on the island's slip-lane edge (L moved out by the
// kerb offset and the island width) across from where the island's nose
// has its full width, the inner kerb offset on from TS (stations of L from
// its start: x0 + gap + T + the inner kerb offset). A nose rounded by two
// fillets moves it on by the nose radius; without an inner kerb offset,
// where the nose is square or one arc, by 250 mm, clear of the nose.
bool IslandWidthPoint(const Half& h, sPoint* point) {
  const JunctionArmSlipLane& s = h.owner->SlipLane;
  if (!s.Curve.hasSlipLaneIsland) return false;
  const double g = s.Curve.InnerCurbOffset, v = h.island;
  const double radius = h.entry ? s.Curve.EntryIslandRadius : s.Curve.ExitIslandRadius;
  const double ratio = h.entry ? s.Entry.EntryInnerTaperLengthRatio : s.Exit.ExitInnerTaperLengthRatio;
  const double gap = h.entry ? s.Entry.EntryGapLength : s.Exit.ExitGapLength;
  double x0 = 0;
  if (!Station(h.L(), h.Lines().SLPointGL, &x0)) return false;
  double t = (h.junction->CurbOffset + g + v) * std::max(ratio, 0.001) + gap + std::max(x0, 0.0) + g;
  if (v >= 2 * radius) t += radius;
  if (g <= 0 && (radius == 0 || radius > v / 2)) t += 250 * Mm(h.junction);
  sPoint onL{};
  sPLine edge;
  const bool found = At(h.L(), t, &onL) && OffsetOfL(h, h.junction->CurbOffset + v, &edge) &&
                     ProjectPointOntoPolylineOrNearVertex(&edge, &onL, false, point, nullptr, nullptr, nullptr);
  sPLine::Drop(&edge);
  return found;
}

// The lane-width grips: out from AC, away from the junction's centre, by the
// inner lane width (960) or the whole width (961). A lane of 250 mm or less
// would put its grip on top of the one before it (AC's, or the inner
// lane's), so the grip moves 250 mm back along the lane's edge: I moved by
// the inner lane width (960, two slip lanes), U (961).
bool LaneWidthPoint(const Half& h, int32_t kind, sPoint* point) {
  const JunctionArmSlipLane& s = h.owner->SlipLane;
  const JunctionArmCalculatedLines& c = h.Lines();
  const double clear = 250 * Mm(h.junction);
  const bool two = s.General.SlipLaneType != 0;
  sPoint n{};
  if (!Outward(h, &n)) return false;
  if (kind == kGripSlipLaneInnerLaneWidth) {
    // With one slip lane the inner lane is the whole width.
    const double width = two ? s.General.InnerLaneWidth : h.W;
    *point = Plus(c.SLPointAC, n, width);
    if (!two || s.General.InnerLaneWidth > clear) return true;
    sPLine edge;
    double at = 0;
    bool moved = false;
    if (s.General.InnerLaneWidth == 0) {
      for (const sPLineVertex* v = h.I()->FirstVertex; v; v = v->Next) sPLine::Add(&edge, v->x, v->y, v->z, v->Bulge);
    } else if (sPLine::IsALine(h.I())) {
      CreateOffsetsPline(&edge, h.I(), h.sign * s.General.InnerLaneWidth, true, false, true);
    }
    if (Station(&edge, *point, &at)) moved = At(&edge, std::max(at - clear, 0.0), point);
    sPLine::Drop(&edge);
    return moved;
  }
  *point = Plus(c.SLPointAC, n, h.W);
  if ((two ? s.General.OuterLaneWidth : h.W) > clear) return true;
  double at = 0;
  return Station(h.U(), *point, &at) && At(h.U(), std::max(at - clear, 0.0), point);
}

}  // namespace

bool GetSlipLaneFlareStartPoint(const Junction* junction, const JunctionArm* arm, int32_t side, sPoint* point) {
  Half h;
  return point && Resolve(junction, arm, side, &h, false) && FlareStartPoint(h, point);
}

bool GetSlipLaneFlareLengthPoint(const Junction* junction, const JunctionArm* arm, int32_t side, sPoint* point) {
  Half h;
  return point && Resolve(junction, arm, side, &h, false) && FlareLengthPoint(h, point);
}

int32_t SlipLaneGripTip(int32_t kind, int32_t side) {
  switch (kind) {
    case kGripSlipLaneIslandWidth: return side == kSlipLaneEntrySide ? 11725 : 11726;
    case kGripSlipLaneMaxIslandWidth: return 11727;
    case kGripSlipLaneInnerKerbOffset: return 11728;
    case kGripSlipLaneOuterKerbOffset: return 11729;
    case kGripSlipLaneInnerLaneWidth: return 11730;
    case kGripSlipLaneOuterLaneWidth: return 11731;
    case kGripSlipLaneTransitionEnd: return side == kSlipLaneEntrySide ? 11980 : 11981;
    case kGripSlipLaneCurveTransitionEnd: return side == kSlipLaneEntrySide ? 11982 : 11983;
    case kGripSlipLaneCustomElevation: return side == kSlipLaneEntrySide ? 11987 : 11988;
    default: return kind >= kGripSlipLaneTaperLength && kind <= kGripSlipLaneAcceleration ? 11719 + kind - 950 : 0;
  }
}

bool IsSlipLaneGripShown(const Junction* junction, const JunctionArm* arm, int32_t side, int32_t kind) {
  Half h;
  if (!Resolve(junction, arm, side, &h)) return false;
  const JunctionArmSlipLane& s = h.owner->SlipLane;
  const bool island = s.Curve.hasSlipLaneIsland != 0;
  switch (kind) {
    case kGripSlipLaneTaperLength: return h.D > 0;
    case kGripSlipLaneGapLength:
    case kGripSlipLaneFlareStart:
    case kGripSlipLaneFlareLength: return true;
    case kGripSlipLaneDeceleration: return h.entry;
    case kGripSlipLaneAcceleration: return !h.entry;
    case kGripSlipLaneIslandWidth: return island;
    case kGripSlipLaneMaxIslandWidth: return h.entry && island && !JunctionArm::SlipLaneMiddleCurveIsArcOnly(h.owner);
    case kGripSlipLaneInnerKerbOffset:
    case kGripSlipLaneOuterKerbOffset:
    case kGripSlipLaneInnerLaneWidth: return h.entry;
    case kGripSlipLaneOuterLaneWidth: return h.entry && s.General.SlipLaneType != 0;
    case kGripSlipLaneTransitionEnd: {
      const double armSlope = h.entry ? h.carrier->CrownToEntrySideCrossSlope : h.carrier->CrownToExitSideCrossSlope;
      const double region = h.entry ? s.Elevations.EntryRegionCrossSlope : s.Elevations.ExitRegionCrossSlope;
      return IsJunctionElementVisible(junction, kSlipLaneKerbLevelsElement) && region != armSlope;
    }
    case kGripSlipLaneCurveTransitionEnd: {
      const double region = h.entry ? s.Elevations.EntryRegionCrossSlope : s.Elevations.ExitRegionCrossSlope;
      const double curve = h.entry ? s.Elevations.EntryCurveCrossSlope : s.Elevations.ExitCurveCrossSlope;
      return IsJunctionElementVisible(junction, kSlipLaneKerbLevelsElement) && region != curve;
    }
    case kGripSlipLaneCustomElevation:
      return IsJunctionElementVisible(junction, kSlipLaneElevationsElement) && ElevationOffset(h) > 0;
    default: return false;
  }
}

bool GetSlipLaneGripPoint(const Junction* junction, const JunctionArm* arm, int32_t side, int32_t kind, sPoint* point) {
  Half h;
  if (!point || !Resolve(junction, arm, side, &h)) return false;
  const JunctionArmCalculatedLines& c = h.Lines();
  const JunctionArmSlipLane& s = h.owner->SlipLane;
  const double mm = Mm(junction);
  switch (kind) {
    case kGripSlipLaneTaperLength: *point = c.SLPointTS; return true;
    case kGripSlipLaneGapLength: *point = c.SLPointMerge; return true;
    case kGripSlipLaneFlareStart: return FlareStartPoint(h, point);
    case kGripSlipLaneFlareLength: return FlareLengthPoint(h, point);
    case kGripSlipLaneDeceleration:
    case kGripSlipLaneAcceleration: {
      double ts = 0;
      if (!Station(h.I(), c.SLPointTS, &ts)) return false;
      const double region =
          h.entry ? s.Entry.EntryDecelerationRegionLength : s.Exit.ExitAccelerationRegionLength;
      return At(h.I(), std::min(ts + region, Length(h.I())), point);
    }
    case kGripSlipLaneIslandWidth: return IslandWidthPoint(h, point);
    case kGripSlipLaneMaxIslandWidth: {
      // On the island's kerb at the slip lane's middle: the inner kerb
      // offset back from AC towards the junction.
      sPoint n{};
      if (!h.I()->LastVertex || !Inward(h, h.I(), h.I()->LastVertex->Point, &n)) return false;
      *point = Plus(c.SLPointAC, n, s.Curve.InnerCurbOffset);
      return true;
    }
    case kGripSlipLaneInnerKerbOffset:
      return At(h.I(), std::max(Length(h.I()) - 1500 * mm, 0.0), point);
    case kGripSlipLaneOuterKerbOffset:
      return At(&h.side->CalculatedLines.OuterCurbLine,
                std::max(Length(&h.side->CalculatedLines.OuterCurbLine) - 1500 * mm, 0.0), point);
    case kGripSlipLaneInnerLaneWidth:
    case kGripSlipLaneOuterLaneWidth: return LaneWidthPoint(h, kind, point);
    case kGripSlipLaneTransitionEnd:
    case kGripSlipLaneCurveTransitionEnd: {
      Transitions t;
      if (!FindTransitions(h, &t)) return false;
      return kind == kGripSlipLaneTransitionEnd ? TransitionEndPoint(h, t, point)
                                                : CurveTransitionEndPoint(h, t, point);
    }
    case kGripSlipLaneCustomElevation:
      return Across(h, h.I(), std::max(Length(h.I()) - ElevationOffset(h), 0.0), point);
    default: return false;
  }
}

namespace {

// Where the line from 1 mm inside the point towards the junction's centre
// first crosses the island's kerb: the owner's entry kerb, else the exit
// arm's exit kerb. The two halves of a calculated island kerb both end at
// the corner, on the main carriageway's side, a few millimetres either side
// of that line (each is its half's edge moved by the kerb offset): where
// neither crosses it, the last segment of each, carried on, meets it where
// the two halves' kerbs would meet.
bool IslandKerbCrossing(const Half& h, const sPoint& point, sPoint* crossing) {
  const sPoint centre = h.junction->Location;
  const double d = Distance(point, centre);
  if (!(d > Mm(h.junction))) return false;
  const sPoint in{(centre.x - point.x) / d, (centre.y - point.y) / d, 0};
  const sPoint start = Plus(point, in, Mm(h.junction));
  const JunctionArm* exitArm = JunctionArm::GetNextExitArm(h.owner, h.junction);
  const sPLine* kerbs[] = {&h.owner->Entry.CalculatedLines.SlipLaneIslandCurbLine,
                           exitArm ? &exitArm->Exit.CalculatedLines.SlipLaneIslandCurbLine : nullptr};
  for (const sPLine* kerb : kerbs) {
    if (!kerb || !sPLine::IsALine(kerb)) continue;
    sPLine found;
    const int32_t count = IntersectsPLineAndLine(&found, kerb, &start, &centre, false, nullptr, nullptr);
    bool any = false;
    for (const sPLineVertex* v = found.FirstVertex; v && count > 0; v = v->Next)
      if (!any || Distance(v->Point, start) < Distance(*crossing, start)) {
        *crossing = v->Point;
        any = true;
      }
    sPLine::Drop(&found);
    if (any) return true;
  }
  const double reach = Distance(start, centre);
  for (const sPLine* kerb : kerbs) {
    if (!kerb || !sPLine::IsALine(kerb)) continue;
    const sPLineVertex* last = kerb->LastVertex;
    const sPLineVertex* before = last->Previous;
    sPoint hits[2] = {};
    const int32_t count = IntersectLineAndExtendedPolylineSegment(&before->Point, &last->Point, before->Bulge, &start,
                                                                  &centre, hits, &start);
    if (count < 1) continue;
    const double along = Dot(Minus(hits[0], start), in);
    if (along < 0 || along > reach) continue;
    *crossing = hits[0];
    return true;
  }
  return false;
}

int32_t MoveSlipLaneGrip(Junction* junction, JunctionArm* arm, int32_t kind, const sPoint* before, sPoint* dragged) {
  if (!junction || !arm || !before || !dragged) return -1;
  const bool armItself = kind >= kGripSlipLaneMaxIslandWidth && kind <= kGripSlipLaneOuterLaneWidth;
  const int32_t side =
      armItself || JunctionPointIsInsideSide(junction, arm, before) ? kSlipLaneEntrySide : kSlipLaneExitSide;
  Half h;
  if (!Resolve(junction, arm, side, &h)) return -1;
  JunctionArmSlipLane& s = h.owner->SlipLane;
  const JunctionArmCalculatedLines& c = h.Lines();
  const double mm = Mm(junction);
  switch (kind) {
    case kGripSlipLaneTaperLength:
    case kGripSlipLaneGapLength: {
      double at = 0, merge = 0, gl = 0;
      sPoint foot{};
      if (!Station(h.L(), *dragged, &at, &foot) || !Station(h.L(), c.SLPointMerge, &merge) ||
          !Station(h.L(), c.SLPointGL, &gl))
        return -1;
      if (kind == kGripSlipLaneGapLength) {
        // Upstream of GL the gap closes at GL.
        const double gap = at < gl ? 0.0 : at - gl;
        *dragged = at < gl ? c.SLPointGL : foot;
        (h.entry ? s.Entry.EntryGapLength : s.Exit.ExitGapLength) = gap;
        SetDragDimension(junction, kind, c.SLPointGL, *dragged, h.L(), gap, nullptr);
        return 1;
      }
      const double d = at < merge ? 0.0 : at - merge;
      *dragged = at < merge ? c.SLPointMerge : foot;
      double ratio = 0;
      if (h.D > 0) {
        ratio = d / h.D;
        (h.entry ? s.Entry.EntryInnerTaperLengthRatio : s.Exit.ExitInnerTaperLengthRatio) = ratio;
      }
      SetDragDimension(junction, kind, c.SLPointMerge, *dragged, h.L(), d, &ratio);
      return 1;
    }
    case kGripSlipLaneFlareStart: {
      double at = 0;
      sPoint foot{};
      if (!Station(&h.carrier->AdjustedAlignment, *dragged, &at, &foot)) return -1;
      const double value = std::max(Length(&h.carrier->AdjustedAlignment) - at, 0.0);
      (h.entry ? s.Entry.EntryDistanceFromRoundel : s.Exit.ExitDistanceFromRoundel) = value;
      *dragged = foot;
      // Measured along the alignment from the point to its end.
      const sPLine* alignment = &h.carrier->AdjustedAlignment;
      SetDragDimension(junction, kind, foot, alignment->LastVertex->Point, alignment, value, nullptr);
      return 1;
    }
    case kGripSlipLaneFlareLength: {
      double at = 0, gl = 0;
      sPoint foot{};
      if (!Station(h.L(), *dragged, &at, &foot) || !Station(h.L(), c.SLPointGL, &gl)) return -1;
      const double flare = at <= gl ? 0.0 : at - gl;
      *dragged = at <= gl ? c.SLPointGL : foot;
      const double across = junction->CurbOffset + h.W + s.Curve.InnerCurbOffset + h.island;
      const double ratio = across > 0 ? flare / across : 0.0;
      (h.entry ? s.Entry.EntryOuterFlareLengthRatio : s.Exit.ExitOuterFlareLengthRatio) = ratio;
      SetDragDimension(junction, kind, c.SLPointGL, *dragged, h.L(), flare, &ratio);
      return 1;
    }
    case kGripSlipLaneDeceleration:
    case kGripSlipLaneAcceleration: {
      // Along O, L moved out by D: I leaves O after TE, O runs on.
      sPLine O;
      double at = 0, ts = 0, was = 0;
      sPoint foot{};
      const bool found = OffsetOfL(h, h.D, &O) && Station(&O, *dragged, &at, &foot) &&
                         Station(&O, c.SLPointTS, &ts) && Station(&O, *before, &was);
      if (found) {
        const bool crossed = (at - ts) * (was - ts) < 0;
        const double value = crossed ? 0.0 : std::fabs(at - ts);
        *dragged = crossed ? c.SLPointTS : foot;
        (h.entry ? s.Entry.EntryDecelerationRegionLength : s.Exit.ExitAccelerationRegionLength) = value;
        SetDragDimension(junction, kind, c.SLPointTS, *dragged, &O, value, nullptr);
      }
      sPLine::Drop(&O);
      return found ? 1 : -1;
    }
    case kGripSlipLaneIslandWidth: {
      // Measured from B, the grip's foot on the main carriageway's kerb
      // line, along the line from B through the grip to 50 m beyond it.
      if (!s.Curve.hasSlipLaneIsland) return -1;
      sPLine kerb;
      sPoint B{}, end{};
      const bool onKerb = OffsetOfL(h, junction->CurbOffset, &kerb) &&
                          ProjectPointOntoPolylineOrNearVertex(&kerb, before, false, &B, nullptr, nullptr, nullptr);
      sPLine::Drop(&kerb);
      if (!onKerb) return -1;
      const double reach = 50000 * mm;
      const double out = Distance(*before, B);
      if (h.island > 0 && out > 0) {
        end = Plus(*before, sPoint{(before->x - B.x) / out, (before->y - B.y) / out, 0}, reach);
      } else {
        // No width: across L, 50 m past the grip's foot on L.
        sPoint n{}, foot{};
        if (!Normal(h, h.L(), *before, &n) ||
            !ProjectPointOntoPolylineOrNearVertex(h.L(), before, false, &foot, nullptr, nullptr, nullptr))
          return -1;
        end = Plus(foot, n, reach);
      }
      const double length = Distance(end, B);
      if (!(length > 0)) return -1;
      const sPoint u{(end.x - B.x) / length, (end.y - B.y) / length, 0};
      const double width = std::clamp(Dot(Minus(*dragged, B), u), 0.0, length);
      *dragged = Plus(B, u, width);
      (h.entry ? s.Curve.EntryIslandWidth : s.Curve.ExitIslandWidth) = width;
      SetDragDimension(junction, kind, B, *dragged, nullptr, width, nullptr);
      return 1;
    }
    case kGripSlipLaneMaxIslandWidth: {
      // The grip stands on the island's kerb at the slip lane's middle; B is
      // where the line from just inside it to the junction's centre meets
      // the island's kerb again, on the main carriageway's side. The width
      // is measured from B outwards, never below B.
      if (!s.Curve.hasSlipLaneIsland) return -1;
      const sPoint centre = junction->Location;
      sPoint B = *before;
      if (s.Curve.MaxIslandWidth > mm && !IslandKerbCrossing(h, *before, &B)) return -1;
      const double d = Distance(B, centre);
      sPoint u{};
      if (d > 0) {
        u = sPoint{(B.x - centre.x) / d, (B.y - centre.y) / d, 0};
      } else if (!Outward(h, &u)) {
        return -1;
      }
      const double width = std::max(Dot(Minus(*dragged, B), u), 0.0);
      *dragged = Plus(B, u, width);
      s.Curve.MaxIslandWidth = width;
      SetDragDimension(junction, kind, B, *dragged, nullptr, width, nullptr);
      return 1;
    }
    case kGripSlipLaneInnerKerbOffset:
    case kGripSlipLaneOuterKerbOffset: {
      // P, the grip, stands on I (958) or on the outer kerb (959); the kerb
      // offset is measured from B, the current offset back towards the
      // junction from P: the island's kerb for 958, U for 959, both of which
      // stay where they are when the offset changes. A point dragged past B
      // (more than 1 mm) gives 0 at B; the offset goes no further than 10 m.
      const sPLine* line = kind == kGripSlipLaneInnerKerbOffset ? h.I() : &h.side->CalculatedLines.OuterCurbLine;
      double& value = kind == kGripSlipLaneInnerKerbOffset ? s.Curve.InnerCurbOffset : s.Curve.OuterCurbOffset;
      sPoint P{}, n{};
      if (!At(line, std::max(Length(line) - 1500 * mm, 0.0), &P) || !Inward(h, line, P, &n)) return -1;
      const sPoint B = Plus(P, n, value);
      const double v = Dot(Minus(*dragged, B), n);
      const double limit = 10000 * mm;
      const double offset = v < mm ? std::min(std::fabs(v), limit) : 0.0;
      *dragged = v < mm ? Plus(B, n, std::clamp(v, -limit, limit)) : B;
      value = offset;
      SetDragDimension(junction, kind, B, *dragged, nullptr, offset, nullptr);
      return 1;
    }
    case kGripSlipLaneInnerLaneWidth:
    case kGripSlipLaneOuterLaneWidth: {
      // Out from AC (or, for the outer of two lanes, from the inner lane's
      // edge) away from the junction's centre; a point more than 1 mm on the
      // centre's side gives 0 there.
      sPoint n{};
      if (!Outward(h, &n)) return -1;
      const bool outer = kind == kGripSlipLaneOuterLaneWidth && s.General.SlipLaneType != 0;
      const sPoint B = outer ? Plus(c.SLPointAC, n, s.General.InnerLaneWidth) : c.SLPointAC;
      double& value = outer ? s.General.OuterLaneWidth : s.General.InnerLaneWidth;
      const double v = Dot(Minus(*dragged, B), n);
      const double width = v > -mm ? std::fabs(v) : 0.0;
      *dragged = v > -mm ? Plus(B, n, v) : B;
      value = width;
      SetDragDimension(junction, kind, B, *dragged, nullptr, width, nullptr);
      return 1;
    }
    case kGripSlipLaneTransitionEnd:
    case kGripSlipLaneCurveTransitionEnd: {
      // The region transition is measured on from the merge vertex and
      // stops at the curve transition's grip; the curve transition back
      // from the curve vertex, stopping at the region transition's grip.
      Transitions t;
      double at = 0;
      if (!FindTransitions(h, &t) || !Station(h.U(), *dragged, &at)) return -1;
      const bool region = kind == kGripSlipLaneTransitionEnd;
      const double anchor = region ? t.Merge : t.Curve;
      if (region)
        at = std::max(std::min(at, t.CurveTransition), anchor);
      else
        at = std::min(std::max(at, t.Region), anchor);
      const double value = std::fabs(at - anchor);
      sPoint from{}, to{};
      if (!At(h.U(), anchor, &from) || !At(h.U(), at, &to)) return -1;
      (region ? RegionTransition(h) : CurveTransition(h)) = value;
      *dragged = to;
      SetDragDimension(junction, kind, from, to, h.U(), value, nullptr);
      return 1;
    }
    case kGripSlipLaneCustomElevation: {
      // Measured back from I's end; it reaches no further than Merge.
      double at = 0, merge = 0;
      sPoint foot{};
      if (!Station(h.I(), *dragged, &at, &foot)) {
        if (!h.I()->LastVertex) return -1;
        at = Length(h.I());
        foot = h.I()->LastVertex->Point;
      }
      if (Station(h.I(), c.SLPointMerge, &merge) && at < merge) {
        at = merge;
        if (!At(h.I(), at, &foot)) return -1;
      }
      const double value = std::max(Length(h.I()) - at, 0.0);
      ElevationOffset(h) = value;
      *dragged = foot;
      sPoint end{};
      if (h.I()->LastVertex) end = h.I()->LastVertex->Point;
      SetDragDimension(junction, kind, foot, end, h.I(), value, nullptr);
      return 1;
    }
    default: return -1;
  }
}

}  // namespace

int32_t ProcessSlipLaneGrip(Junction* junction, JunctionArm* arm, int32_t kind, const sPoint* before,
                            sPoint* dragged) {
  const int32_t result = MoveSlipLaneGrip(junction, arm, kind, before, dragged);
  // Only the slip lane's own values changed: the recalculation this move
  // starts may keep what they cannot reach.
  if (result == 1) junction->RecalculationState |= kStateSlipLaneEdit;
  return result;
}
