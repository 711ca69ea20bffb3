// Slip-lane grips: grip points, shown rules and moves.
#include "jtn/JTN_SlipLaneGrips.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "JunctionAccessors.h"
#include "dwg/DWG_PolyLinePointFunctions.h"
#include "dwg/DWG_PolylineWalk.h"
#include "dwg/DWG_Segments.h"
#include "jtn/JTN_Accessors.h"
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

bool Resolve(const Junction* junction, const JunctionArm* arm, int32_t side, Half* h) {
  if (!junction || !arm) return false;
  h->junction = const_cast<Junction*>(junction);
  h->carrier = const_cast<JunctionArm*>(arm);
  h->entry = side == kSlipLaneEntrySide;
  h->owner = h->entry ? h->carrier : JunctionArm::GetPrecedingEntryArm(arm, junction);
  if (!h->owner || !JunctionArm::HasSlipLanes(h->owner) || !IsSlipLaneUsable(junction, arm, side)) return false;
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

// The unit normal of the line near the point, turned to the half's side.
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

double Length(const sPLine* line) { return sPLine::IsALine(line) ? sPLineLength(line, nullptr) : 0.0; }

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

bool SetDragDimension(Junction* junction, const sPoint& from, const sPoint& to, double value, double ratio,
                      bool withRatio) {
  CorvaldDimension& dimension = junction->DragDimensions[kSlipLaneGripDimension];
  if (!junction->HostData.IsDragging) {
    ClearGripDimensions(junction, kSlipLaneGripDimension);
    return false;
  }
  ClearGripDimensions(junction, kSlipLaneGripDimension);
  dimension.DimensionType = 1;
  dimension.StartPoint = from;
  dimension.EndPoint = to;
  dimension.Value = value / CorvaldCadEntity::_1m(junction);
  dimension.ExtraValue = ratio;
  const char16_t* format = withRatio ? u"%.2f (1:%.1f)" : u"%.2f";
  std::u16string(format).copy(dimension.Format, kDimensionFormatChars - 1);
  return true;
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

}  // namespace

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
    case kGripSlipLaneFlareStart: {
      const int32_t diverted = h.entry ? JunctionArm::NumberOfEntryDivertedSlipLanes(h.owner)
                                       : JunctionArm::NumberOfExitDivertedSlipLanes(arm, junction);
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
    case kGripSlipLaneFlareLength: {
      sPoint n{};
      return Normal(h, h.L(), c.SLPointFE, &n) && CrossAlong(h, h.U(), c.SLPointFE, n, point);
    }
    case kGripSlipLaneDeceleration:
    case kGripSlipLaneAcceleration: {
      double ts = 0;
      if (!Station(h.I(), c.SLPointTS, &ts)) return false;
      const double region =
          h.entry ? s.Entry.EntryDecelerationRegionLength : s.Exit.ExitAccelerationRegionLength;
      return At(h.I(), std::min(ts + region, Length(h.I())), point);
    }
    case kGripSlipLaneIslandWidth: {
      sPoint n{};
      if (!Normal(h, h.L(), c.SLPointMerge, &n)) return false;
      *point = Plus(c.SLPointMerge, n, junction->CurbOffset + h.island);
      return true;
    }
    case kGripSlipLaneMaxIslandWidth: {
      sPoint n{};
      if (!h.I()->LastVertex || !Normal(h, h.I(), h.I()->LastVertex->Point, &n)) return false;
      *point = Plus(c.SLPointAC, n, s.Curve.InnerCurbOffset);
      return true;
    }
    case kGripSlipLaneInnerKerbOffset:
      return At(h.I(), std::max(Length(h.I()) - 1500 * mm, 0.0), point);
    case kGripSlipLaneOuterKerbOffset:
      return At(&h.side->CalculatedLines.OuterCurbLine,
                std::max(Length(&h.side->CalculatedLines.OuterCurbLine) - 1500 * mm, 0.0), point);
    case kGripSlipLaneInnerLaneWidth:
    case kGripSlipLaneOuterLaneWidth: {
      sPoint n{};
      if (!Outward(h, &n)) return false;
      // With one slip lane the single width grip stands at the outer lane's
      // point.
      const double width = kind == kGripSlipLaneInnerLaneWidth && s.General.SlipLaneType != 0
                               ? s.General.InnerLaneWidth
                               : h.W;
      *point = Plus(c.SLPointAC, n, width);
      return true;
    }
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
        SetDragDimension(junction, c.SLPointGL, *dragged, gap, 0, false);
        return 1;
      }
      const double d = at < merge ? 0.0 : at - merge;
      *dragged = at < merge ? c.SLPointMerge : foot;
      double ratio = 0;
      if (h.D > 0) {
        ratio = d / h.D;
        (h.entry ? s.Entry.EntryInnerTaperLengthRatio : s.Exit.ExitInnerTaperLengthRatio) = ratio;
      }
      SetDragDimension(junction, c.SLPointMerge, *dragged, d, ratio, true);
      return 1;
    }
    case kGripSlipLaneFlareStart: {
      double at = 0;
      sPoint foot{};
      if (!Station(&h.carrier->AdjustedAlignment, *dragged, &at, &foot)) return -1;
      const double value = std::max(Length(&h.carrier->AdjustedAlignment) - at, 0.0);
      (h.entry ? s.Entry.EntryDistanceFromRoundel : s.Exit.ExitDistanceFromRoundel) = value;
      *dragged = foot;
      SetDragDimension(junction, foot, foot, value, 0, false);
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
      SetDragDimension(junction, c.SLPointGL, *dragged, flare, ratio, true);
      return 1;
    }
    case kGripSlipLaneDeceleration:
    case kGripSlipLaneAcceleration: {
      double at = 0, ts = 0, was = 0;
      sPoint foot{};
      if (!Station(h.I(), *dragged, &at, &foot) || !Station(h.I(), c.SLPointTS, &ts) ||
          !Station(h.I(), *before, &was))
        return -1;
      const bool crossed = (at - ts) * (was - ts) < 0;
      const double value = crossed ? 0.0 : std::fabs(at - ts);
      *dragged = crossed ? c.SLPointTS : foot;
      (h.entry ? s.Entry.EntryDecelerationRegionLength : s.Exit.ExitAccelerationRegionLength) = value;
      SetDragDimension(junction, c.SLPointTS, *dragged, value, 0, false);
      return 1;
    }
    case kGripSlipLaneIslandWidth: {
      sPoint n{};
      if (!s.Curve.hasSlipLaneIsland || !Normal(h, h.L(), c.SLPointMerge, &n)) return -1;
      const sPoint base = Plus(c.SLPointMerge, n, junction->CurbOffset);
      const double width = std::max(Dot(Minus(*dragged, base), n), 0.0);
      *dragged = Plus(base, n, width);
      (h.entry ? s.Curve.EntryIslandWidth : s.Curve.ExitIslandWidth) = width;
      SetDragDimension(junction, base, *dragged, width, 0, false);
      return 1;
    }
    case kGripSlipLaneInnerKerbOffset:
    case kGripSlipLaneOuterKerbOffset:
    case kGripSlipLaneMaxIslandWidth:
    case kGripSlipLaneInnerLaneWidth:
    case kGripSlipLaneOuterLaneWidth: {
      // A value measured across: from the base B along the direction n, not
      // below 0 (the point then snaps to B) and, for the kerb offsets, not
      // beyond 10 m.
      sPoint p{}, n{}, base{};
      double* value = nullptr;
      double limit = -1;
      if (kind == kGripSlipLaneInnerKerbOffset || kind == kGripSlipLaneOuterKerbOffset) {
        const sPLine* line = kind == kGripSlipLaneInnerKerbOffset ? h.I() : &h.side->CalculatedLines.OuterCurbLine;
        if (!At(line, std::max(Length(line) - 1500 * mm, 0.0), &p) || !Normal(h, line, p, &n)) return -1;
        value = kind == kGripSlipLaneInnerKerbOffset ? &s.Curve.InnerCurbOffset : &s.Curve.OuterCurbOffset;
        // The kerb lies across the line from the lane: the grip's point P
        // stands on the line and the offset is measured from it outwards.
        n = sPoint{-n.x, -n.y, 0};
        base = p;
        limit = 10000 * mm;
      } else if (kind == kGripSlipLaneMaxIslandWidth) {
        if (!s.Curve.hasSlipLaneIsland || !Outward(h, &n)) return -1;
        base = c.SLPointAC;
        value = &s.Curve.MaxIslandWidth;
      } else {
        if (!Outward(h, &n)) return -1;
        const bool outer = kind == kGripSlipLaneOuterLaneWidth && s.General.SlipLaneType != 0;
        base = outer ? Plus(c.SLPointAC, n, s.General.InnerLaneWidth) : c.SLPointAC;
        value = outer ? &s.General.OuterLaneWidth : &s.General.InnerLaneWidth;
      }
      double v = Dot(Minus(*dragged, base), n);
      if (v < 1 * mm) v = 0;
      if (limit > 0) v = std::min(v, limit);
      *dragged = Plus(base, n, v);
      *value = v;
      SetDragDimension(junction, base, *dragged, v, 0, false);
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
      SetDragDimension(junction, from, to, value, 0, false);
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
      SetDragDimension(junction, foot, end, value, 0, false);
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
