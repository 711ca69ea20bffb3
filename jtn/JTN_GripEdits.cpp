// What a drag of one roundabout grip means.
#include "jtn/JTN_GripEdits.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "JunctionAccessors.h"
#include "JunctionStandards.h"
#include "Slots.h"
#include "agencode/AGENCODE_HeadUpDisplay.h"
#include "dwg/DWG_PolylineWalk.h"
#include "jtn/JTN_ADJUST.h"
#include "jtn/JTN_ArmLines.h"
#include "jtn/JTN_CalcHelpers.h"
#include "jtn/JTN_DRAW.h"
#include "jtn/JTN_Deflection.h"
#include "jtn/JTN_InnerDefinitionLine.h"
#include "jtn/JTN_SplitterIsland.h"
#include "jtn/JTN_Standards.h"
#include "jtn/JTN_Utility.h"
#include "lib_dwg.h"
#include "lib_geom.h"

namespace {

// Roundabout limits, in metres.
constexpr double kMostIslandDiameter = 500;
constexpr double kMostApronWidth = 25;
constexpr double kMostInsideLaneOffset = 10;
constexpr double kMostCurbOffset = 10;
constexpr double kMostLaneWidth = 25;
constexpr double kLeastOnlyLaneWidth = 0.25;
// The ray the kerb grip's drag is measured along, in metres.
constexpr double kKerbRay = 100;
// Cross slope: 1 % per metre of reach beyond 1.5 m, the reach counted up to
// 12 m.
constexpr double kSlopeStart = 1.5;
constexpr double kSlopeReach = 12;
constexpr double kMostYieldAngle = 135 * kPi / 180;
// The drag of a nearside radius grip is geared: a metre of drag is 8 m of
// radius.
constexpr double kNearsideGearing = 8;

// The surface flag that marks a cross slope set by the user.
constexpr int32_t kSurfaceCrossSlopeSet = 0x8;
// Arm calculation flags a deflection change makes stale, and the island's.
constexpr int32_t kDeflectionStale = 0x1 | 0x2 | 0x800;
constexpr int32_t kIslandCornersStale = 0x38;
// A taper's drag dimension shows its ratio too (0x1000: a second value).
constexpr int32_t kTaperDimensionFlags = 4147 | 0x30;
// The HUD settings' second word: the table is being dragged.
constexpr int32_t kHudDragging = 0x4;

double Metre(const Junction* junction) { return CorvaldCadEntity::_1m(junction); }

JunctionRoundabout* Roundabout(Junction* junction) {
  JunctionRoundabout* r = AsRoundabout(junction);
  return r && r->Type == kJunctionKindRoundabout ? r : nullptr;
}

bool Finite(const sPoint* p) { return p && std::isfinite(p->x) && std::isfinite(p->y); }

// The widths of the first n circulatory lanes, n taken as 1-4.
double LaneWidths(const JunctionRoundabout* r, int32_t count) {
  double sum = 0;
  for (int32_t i = 0; i < count && i < kCirculatoryLaneWidths; ++i) sum += r->CirculatoryLaneWidths[i];
  return sum;
}
int32_t CountedLanes(const JunctionRoundabout* r) { return std::clamp(r->CirculatoryLanes, 1, 4); }

// The foot of p on the line through a along direction `angle`, as the
// signed distance from a.
double AlongLine(const sPoint& a, double angle, const sPoint& p) {
  return (p.x - a.x) * std::cos(angle) + (p.y - a.y) * std::sin(angle);
}
// The signed distance of p to the left of the line through a along `angle`.
double LeftOfLine(const sPoint& a, double angle, const sPoint& p) {
  return -(p.x - a.x) * std::sin(angle) + (p.y - a.y) * std::cos(angle);
}

sPoint Along(const sPoint& p, double angle, double distance) {
  return sPoint{p.x + distance * std::cos(angle), p.y + distance * std::sin(angle), p.z};
}

// While the junction is dragged and its dimensions show, the handler's
// dimensions are added; otherwise the drag dimensions are cleared.
template <typename F>
void Dimensions(Junction* junction, F&& add) {
  if (IsJunctionBeingDragged(junction) && IsDimensionElementShownWhileDragging(junction))
    add();
  else
    ClearGripDimensions(junction);
}

// The direction of an arm's approach: along the last segment of its adjusted
// alignment, towards the centre.
bool ApproachDirection(const Junction* junction, const JunctionArm* arm, double* angle) {
  const sPLine* line = &arm->AdjustedAlignment;
  if (sPLine::IsEmpty(line) || !line->FirstVertex->Next) {
    if (Distance2D(&arm->BlendPoint, &junction->Location) <= 0) return false;
    *angle = CalcAngle(&arm->BlendPoint, &junction->Location);
    return true;
  }
  const sPLineVertex* last = line->LastVertex;
  const sPLineVertex* before = last->Previous;
  if (!before || Distance2D(&before->Point, &last->Point) <= 0) return false;
  *angle = CalcAngle(&before->Point, &last->Point);
  return true;
}

// A linear dimension on the ray from the centre at `angle`, between the two
// distances from the centre, showing their difference.
void RadialDimension(JunctionRoundabout* r, double angle, double from, double to) {
  const sPoint a = Along(r->Location, angle, from);
  const sPoint b = Along(r->Location, angle, to);
  SetGripDimensionLinear(r, 0, &a, &b, to - from, nullptr, 51, nullptr);
}

// Every circulatory lane that counts in the inscribed radius, innermost
// first, each from its inner to its outer edge.
void LaneWidthDimensions(JunctionRoundabout* r, double angle) {
  double edge = r->CentreIslandDiameter / 2 + r->ApronWidth + r->InsideLaneOffset;
  for (int32_t i = 0; i < CountedLanes(r); ++i) {
    RadialDimension(r, angle, edge, edge + r->CirculatoryLaneWidths[i]);
    edge += r->CirculatoryLaneWidths[i];
  }
}

// The carriageway and apron beyond the island, shown on the far side of the
// centre so that it stays clear of the dimensions at the cursor.
void RingOppositeDimension(JunctionRoundabout* r, double angle) {
  RadialDimension(r, angle + kPi, r->CentreIslandDiameter / 2, JunctionRoundabout::OutsideETWRadius(r));
}

}  // namespace

int32_t ProcessRoundaboutRadiusGrip(Junction* junction, int32_t number, const sPoint* start, const sPoint* point) {
  JunctionRoundabout* r = Roundabout(junction);
  if (!r || !Finite(point)) return -1;
  const double m = Metre(r);
  const double d = Distance2D(&r->Location, point);
  const double R = JunctionRoundabout::OutsideETWRadius(r);
  switch (number) {
    case 0:
      r->Location = *point;
      break;
    case 1:
      r->CentreIslandDiameter =
          std::max(0.0, 2 * (d - r->ApronWidth - r->InsideLaneOffset - LaneWidths(r, CountedLanes(r))));
      Dimensions(r, [&] {
        const double angle = CalcAngle(&r->Location, point);
        RadialDimension(r, angle, 0, JunctionRoundabout::OutsideETWRadius(r));
        RingOppositeDimension(r, angle);
        LaneWidthDimensions(r, angle);
      });
      break;
    case 2:
      r->CentreIslandDiameter = std::min(2 * d, kMostIslandDiameter * m);
      Dimensions(r, [&] {
        const double angle = CalcAngle(&r->Location, point);
        RadialDimension(r, angle, 0, r->CentreIslandDiameter / 2);
        RingOppositeDimension(r, angle);
      });
      break;
    case 3:
      r->ApronWidth = std::clamp(d - r->CentreIslandDiameter / 2, 0.0, kMostApronWidth * m);
      Dimensions(r, [&] {
        const double angle = CalcAngle(&r->Location, point);
        RadialDimension(r, angle, r->CentreIslandDiameter / 2, r->CentreIslandDiameter / 2 + r->ApronWidth);
        RingOppositeDimension(r, angle);
        LaneWidthDimensions(r, angle);
      });
      break;
    case 4:
      r->InsideLaneOffset = std::clamp(d - r->CentreIslandDiameter / 2 - r->ApronWidth, 0.0, kMostInsideLaneOffset * m);
      Dimensions(r, [&] {
        const double inner = r->CentreIslandDiameter / 2 + r->ApronWidth;
        RadialDimension(r, CalcAngle(&r->Location, point), inner, inner + r->InsideLaneOffset);
      });
      break;
    case 5: {
      const double previousOffset = r->CurbOffset;
      double offset = 0;
      if (!r->ArmTable[0].Arm || !Finite(start)) {
        offset = d - R;
      } else {
        // The grip stands CurbOffset beyond the kerb; the drag is read along
        // the ray from the centre through it.
        const double ray = CalcAngle(&r->Location, start);
        const double kerb = Distance2D(&r->Location, start) - r->CurbOffset;
        const double foot = std::min(AlongLine(r->Location, ray, *point), kKerbRay * m);
        offset = foot - kerb;
      }
      r->CurbOffset = std::clamp(offset, 0.0, kMostCurbOffset * m);
      Dimensions(r, [&] {
        if (!r->ArmTable[0].Arm || !Finite(start)) {
          RadialDimension(r, CalcAngle(&r->Location, point), R, R + r->CurbOffset);
          return;
        }
        const double kerb = Distance2D(&r->Location, start) - previousOffset;
        RadialDimension(r, CalcAngle(&r->Location, start), kerb, kerb + r->CurbOffset);
      });
      break;
    }
    default:
      return -1;
  }
  r->RecalculationState = 0;
  return 1;
}

int32_t ProcessCirculatoryLaneGrip(Junction* junction, int32_t lane, const sPoint* point) {
  JunctionRoundabout* r = Roundabout(junction);
  if (!r || !Finite(point) || lane < 0 || lane >= kCirculatoryLaneWidths) return -1;
  const double m = Metre(r);
  const double inner = r->CentreIslandDiameter / 2 + r->ApronWidth + r->InsideLaneOffset + LaneWidths(r, lane);
  const bool onlyLane = r->CirculatoryLanes <= 1;
  double width = std::min(Distance2D(&r->Location, point) - inner, kMostLaneWidth * m);
  width = std::max(width, onlyLane ? kLeastOnlyLaneWidth * m : 0.0);
  if (width == 0 && !onlyLane && lane < r->CirculatoryLanes) {
    // A lane dragged to nothing is taken away; the lanes outside it move in.
    for (int32_t i = lane; i + 1 < kCirculatoryLaneWidths; ++i) r->CirculatoryLaneWidths[i] = r->CirculatoryLaneWidths[i + 1];
    r->CirculatoryLaneWidths[kCirculatoryLaneWidths - 1] = 0;
    --r->CirculatoryLanes;
  } else {
    r->CirculatoryLaneWidths[lane] = width;
  }
  Dimensions(r, [&] { LaneWidthDimensions(r, CalcAngle(&r->Location, point)); });
  r->RecalculationState = 0;
  return 1;
}

int32_t ProcessRoundelCrossSlopeGrip(Junction* junction, const sPoint* point) {
  JunctionRoundabout* r = Roundabout(junction);
  if (!r || !Finite(point)) return -1;
  const double m = Metre(r);
  const double d = Distance2D(&r->Location, point);
  r->Surface.CrossSlopeDirection = CalcAngle(&r->Location, point);
  r->Surface.CrossSlope = std::max(0.0, (std::min(d, kSlopeReach * m) - kSlopeStart * m) / m * 0.01);
  r->Surface.LevelFlags |= kSurfaceCrossSlopeSet;
  if (!Settings || Settings->HostProductCode == 0) return -1;
  r->RecalculationState = 0;
  return 1;
}

int32_t ProcessArmAlignmentVertexGrip(Junction* junction, int32_t number, const sPoint* point) {
  if (!junction || !Finite(point) || number < 0) return -1;
  int32_t n = 0;
  for (void* item = junction->Arms.Head; item; item = HeaderOf(item)->Next) {
    auto* arm = static_cast<JunctionArm*>(item);
    sPLine* line = JunctionArm::ActiveAlignment(arm, junction);
    for (sPLineVertex* v = line ? line->FirstVertex : nullptr; v; v = v->Next, ++n) {
      if (n != number) continue;
      v->x = point->x;
      v->y = point->y;
      v->z = point->z;
      arm->CalculationFlags &= 0x40;
      junction->RecalculationState = 0;
      return 1;
    }
  }
  return -1;
}

int32_t ProcessArmDeflectionGrip(Junction* junction, JunctionArm* arm, const sPoint* point) {
  JunctionRoundabout* r = Roundabout(junction);
  if (!r || !arm || !Finite(point)) return -1;
  double approach = 0;
  if (!ApproachDirection(r, arm, &approach)) return -1;
  double deflection = LeftOfLine(r->Location, approach, *point) * DrivingSideSign(r);
  const double limit = GetMaxArmDeflection(r, arm);
  if (limit >= 0 && std::fabs(deflection) > limit) deflection = std::copysign(limit, deflection);
  const double before = arm->Deflection;
  arm->Deflection = deflection;
  sPoint target{};
  if (!CalculateArmTargetPoint(r, arm, &target)) {
    arm->Deflection = before;
    return -1;
  }
  arm->CalculationFlags &= ~kDeflectionStale;
  arm->SplitterIsland.Flags &= ~kIslandCornersStale;
  r->RecalculationState = 0;
  Dimensions(r, [&] {
    const sPoint foot = Along(r->Location, approach + kPi / 2 * DrivingSideSign(r), deflection);
    SetGripDimensionLinear(r, 0, &r->Location, &foot, std::fabs(deflection), nullptr, 26, nullptr);
    const double R = JunctionRoundabout::OutsideETWRadius(r);
    const sPoint back = Along(foot, approach + kPi, 1.5 * R);
    SetGripDimensionLinear(r, 0, &foot, &back, 1.5 * R, nullptr, 0, nullptr);
  });
  return 1;
}

int32_t ProcessArmDeviationGrip(Junction* junction, JunctionArm* arm, const sPoint* point) {
  JunctionRoundabout* r = Roundabout(junction);
  if (!r || !arm || !Finite(point)) return -1;
  sPoint p = *point;
  const double outer = r->FastestPathSettings.OuterRadius;
  const double reach = Distance2D(&r->Location, &p);
  if (outer > 0 && reach > outer) p = Along(r->Location, CalcAngle(&r->Location, &p), outer);
  const sPLine* alignment = JunctionArm::ActiveAlignment(arm);
  if (sPLine::IsEmpty(alignment) || !alignment->FirstVertex->Next) return -1;
  double distance = 0, blendAt = 0, pointAt = 0;
  sPoint nearest{};
  MinDistanceTosPLine(alignment, &arm->BlendPoint, &nearest, &distance, nullptr, &blendAt, nullptr);
  MinDistanceTosPLine(alignment, &p, &nearest, &distance, nullptr, &pointAt, nullptr);
  if (pointAt <= blendAt) {
    AdjustJunctionArmBlendPoint(r, arm, &p);
    arm->DeviationPointOffset = 0;
  } else {
    const double R = JunctionRoundabout::OutsideETWRadius(r);
    const double most = std::max(0.0, Distance2D(&r->Location, &arm->BlendPoint) - 2 * (R + r->CurbOffset));
    arm->DeviationPointOffset = std::min(pointAt - blendAt, most);
  }
  UpdateArmDeviationPoint(r, arm);
  Dimensions(r, [&] {
    SetGripDimensionLinear(r, 0, &arm->BlendPoint, &arm->DeviationPoint, arm->DeviationPointOffset, nullptr, 51,
                           nullptr);
  });
  return 1;
}

int32_t ProcessArmStraightSectionGrip(Junction* junction, JunctionArm* arm, const sPoint* point) {
  if (!junction || !arm || !Finite(point)) return -1;
  const sPLine* line = &arm->AdjustedAlignment;
  if (sPLine::IsEmpty(line) || !line->LastVertex->Previous) return -1;
  const sPoint a = line->LastVertex->Previous->Point;
  const sPoint b = line->LastVertex->Point;
  if (!(Distance2D(&a, &b) > 0)) return -1;
  // Measured from the segment's start towards the centre.
  double length = std::max(0.0, AlongLine(a, CalcAngle(&a, &b), *point));
  if (arm->ExtendStraightSection && (arm->SplitterCalculationMode == 1 || arm->SplitterCalculationMode == 2))
    length = std::max(0.0, length - ArmDistanceICRRatio::Length(&arm->ConstructionTriangleLength, junction, arm));
  arm->StraightSectionAdditionalLength = length;
  Dimensions(junction, [&] { SetGripDimensionLinear(junction, 0, &a, point, length, nullptr, 51, nullptr); });
  return 1;
}

int32_t ProcessArmRoadWidthGrip(Junction* junction, JunctionArm* arm, bool exitSide, bool control,
                                const sPoint* point) {
  if (!junction || !arm || !Finite(point)) return -1;
  // Across the arm at the blend point; the side's yield line tells which
  // side of the axis the side lies on.
  const double across = arm->BlendPointAngle + kPi / 2;
  const double foot = AlongLine(arm->BlendPoint, across, *point);
  const JunctionArmSideValues& side = exitSide ? arm->Exit : arm->Entry;
  double sideSign = 0;
  if (!sPLine::IsEmpty(&side.CalculatedLines.YieldLine))
    sideSign = AlongLine(arm->BlendPoint, across, side.CalculatedLines.YieldLine.FirstVertex->Point) >= 0 ? 1 : -1;
  double w = 0;
  if (sideSign == 0 || foot * sideSign >= 0) w = std::max(0.0, std::fabs(foot) - arm->RoadCentreGapWidth / 2);
  const double width = w / JunctionArm::EffectiveTotalApproachLanes(arm);
  (exitSide ? arm->Exit : arm->Entry).RoadLaneWidth = width;
  if (control) (exitSide ? arm->Entry : arm->Exit).RoadLaneWidth = width;
  Dimensions(junction, [&] {
    const sPoint at = Along(arm->BlendPoint, across, foot);
    SetGripDimensionLinear(junction, 0, &arm->BlendPoint, &at, w, nullptr, 51, nullptr);
  });
  return 1;
}

int32_t ProcessArmCentralGapGrip(Junction* junction, JunctionArm* arm, const sPoint* start, bool control,
                                 const sPoint* point) {
  if (!junction || !arm || !Finite(point) || !Finite(start)) return -1;
  if (sPLine::IsEmpty(&arm->Alignment)) return -1;
  sPoint axis{};
  double distance = 0;
  MinDistanceTosPLine(&arm->Alignment, start, &axis, &distance, nullptr, nullptr, nullptr);
  const double along = Distance2D(&arm->BlendPoint, &axis) > 0 ? CalcAngle(&arm->BlendPoint, &axis) : arm->BlendPointAngle;
  const double gap = 2 * std::fabs(AlongLine(axis, along + kPi / 2, *point));
  const double change = gap - arm->RoadCentreGapWidth;
  arm->RoadCentreGapWidth = gap;
  if (!control) {
    // The overall road keeps its width: the lanes give up what the gap takes.
    arm->Entry.RoadLaneWidth -= change / 2 / JunctionArm::EffectiveTotalApproachLanes(arm);
    arm->Exit.RoadLaneWidth -= change / 2 / JunctionArm::EffectiveTotalDepartLanes(arm, junction);
  }
  Dimensions(junction, [&] {
    const sPoint a = Along(axis, along + kPi / 2, gap / 2), b = Along(axis, along - kPi / 2, gap / 2);
    SetGripDimensionLinear(junction, 0, &a, &b, gap, nullptr, 51, nullptr);
  });
  return 1;
}

int32_t ProcessArmNearsideRadiusGrip(Junction* junction, JunctionArm* arm, bool exitSide, const sPoint* start,
                                     const sPoint* point) {
  JunctionRoundabout* r = Roundabout(junction);
  if (!r || !arm || !Finite(point) || !Finite(start)) return -1;
  JunctionArmSideValues& side = exitSide ? arm->Exit : arm->Entry;
  const sPoint& yield = side.IntersectPoints.YieldOuterETWIntersect;
  const sPoint& icd = side.IntersectPoints.OuterETWICDIntersect;
  if (!(Distance2D(&yield, &icd) > 0) || !(Distance2D(&yield, start) > 0)) return -1;
  // The point must lie on the grip's side of the line through the yield
  // point square to the line joining the two points.
  const double joining = CalcAngle(&yield, &icd);
  if (AlongLine(yield, joining, *point) <= 0) return -1;
  const double ray = CalcAngle(&yield, start);
  const double present = ArmDistanceICRRatio::Length(&side.OuterRoundelRadius, r, arm);
  const double foot = AlongLine(yield, ray, *point);
  double s = std::fabs(foot - Distance2D(&yield, start));
  if (foot > present) s = -s;
  double radius = std::max(0.0, present + kNearsideGearing * s);
  if (side.IntersectPoints.FlareLane > 0 || side.FlareLaneLength > 0) radius = std::max(radius, present);
  ArmDistanceICRRatio::SetFromDistance(&side.OuterRoundelRadius, r, radius);
  Dimensions(r, [&] { SetGripDimensionLinear(r, 0, &yield, point, radius, nullptr, 50, nullptr); });
  return 1;
}

int32_t ProcessArmYieldLineGrip(Junction* junction, JunctionArm* arm, const sPoint* point) {
  if (!junction || !arm || !Finite(point)) return -1;
  const sPLine* yield = &arm->Entry.CalculatedLines.YieldLine;
  if (sPLine::IsEmpty(yield)) return -1;
  sPoint foot{};
  double distance = 0;
  MinDistanceTosPLine(yield, point, &foot, &distance, nullptr, nullptr, nullptr);
  const sPoint& f1 = arm->Entry.IntersectPoints.PointF1;
  const double toCentre = CalcAngle(&foot, &junction->Location);
  const double toF1 = CalcAngle(&foot, &f1);
  const double angle = std::min(std::fabs(modAngle(toF1 - toCentre)), kMostYieldAngle);
  arm->Entry.CalculatedLines.YieldLineAngle = angle;
  Dimensions(junction, [&] {
    SetGripDimensionThreePoint(junction, 0, &junction->Location, &foot, &f1, angle * 180 / kPi, nullptr, 64);
  });
  return 1;
}

int32_t ProcessSplitterTriangleGrip(Junction* junction, JunctionArm* arm, int32_t kind, const sPoint* point) {
  if (!junction || !arm || !Finite(point)) return -1;
  if (arm->SplitterCalculationMode != 1 && arm->SplitterCalculationMode != 2) return -1;
  if (sPLine::IsEmpty(&arm->AdjustedAlignment)) return -1;
  sPoint corners[3] = {};
  if (!ArmSplitterTriangle(junction, arm, &corners[0], &corners[1], &corners[2], false)) return -1;
  // corners[0] is the apex; the base runs from corners[1] to corners[2].
  const sPoint base{(corners[1].x + corners[2].x) / 2, (corners[1].y + corners[2].y) / 2, 0};
  if (!(Distance2D(&base, &corners[0]) > 0)) return -1;
  const double axis = CalcAngle(&base, &corners[0]);
  const double m = Metre(junction);
  const double across = LeftOfLine(base, axis, *point) * DrivingSideSign(junction);
  const double halfWidth = ArmDistanceICRRatio::Length(&arm->ConstructionTriangleWidth, junction, arm) / 2;
  switch (kind) {
    case 320:
      ArmDistanceICRRatio::SetFromDistance(&arm->ConstructionTriangleLength, junction,
                                           std::clamp(std::fabs(AlongLine(base, axis, *point)), 1 * m, 500 * m));
      break;
    case 321:
      if (arm->SplitterCalculationMode != 2) return -1;
      ArmDistanceICRRatio::SetFromDistance(&arm->ConstructionTriangleStartOffset, junction,
                                           std::clamp(across, -halfWidth, halfWidth));
      break;
    case 322:
      ArmDistanceICRRatio::SetFromDistance(&arm->ConstructionTriangleWidth, junction,
                                           std::clamp(2 * std::fabs(across), 0.1 * m, 100 * m));
      break;
    case 323:
      ArmDistanceICRRatio::SetFromDistance(&arm->ConstructionTriangleICDOffset, junction,
                                           std::clamp(across, -halfWidth, halfWidth));
      break;
    default:
      return -1;
  }
  return 1;
}

int32_t ProcessHudGrip(Junction* junction, JunctionArm* arm, int32_t kind, const sPoint* point) {
  if (!junction || !Finite(point)) return -1;
  const bool armTable = kind == 312 || kind == 313 || kind == 316 || kind == 317;
  if (armTable && !arm) return -1;
  cHeadUpDisplay* table = armTable ? &arm->HeadUpDisplay : &junction->HUD.Display;
  bool changed = false;
  switch (kind) {
    case 310:
    case 312:
      changed = MoveHudGrip(table, point);
      break;
    case 311:
    case 313:
      changed = ZoomHudGrip(table, point, CorvaldCadEntity::_1mm(junction));
      break;
    case 314:
    case 316:
      changed = RotateHudGrip(table, point, false);
      break;
    case 315:
    case 317:
      changed = RotateHudGrip(table, point, true);
      break;
    default:
      return -1;
  }
  if (changed && kind == 312) {
    // The table's place relative to its arm, so that it follows the arm.
    const sPoint& f1 = arm->Entry.IntersectPoints.PointF1;
    const sPoint& icd = arm->Entry.IntersectPoints.OuterETWICDIntersect;
    const double reach = Distance2D(&f1, &icd);
    if (reach > 0) {
      table->Ratio = Distance2D(&f1, &table->Location) / reach;
      table->OffsetAngle = modAngle(CalcAngle(&f1, &table->Location) - CalcAngle(&f1, &icd));
    }
  }
  if (IsJunctionBeingDragged(junction))
    junction->HUD.Flags2 |= kHudDragging;
  else
    junction->HUD.Flags2 &= ~kHudDragging;
  UpdateJunctionHud(junction, armTable ? arm : nullptr);
  return changed ? 1 : -1;
}

double BuildStripePolyline(Junction* junction, const JunctionArmStripeSet* stripes, const sPLine* innerLine,
                           const sPLine* outerLine, const sPLine*, const JunctionArmIntersectPoints*, int32_t sign) {
  if (!junction || !stripes || !std::isfinite(stripes->OuterOffset) || stripes->OuterOffset < 0) return -1;
  if (sPLine::IsEmpty(innerLine) || sPLine::IsEmpty(outerLine)) return -1;
  const double m = Metre(junction);
  const double mm = CorvaldCadEntity::_1mm(junction);
  const double s = sign < 0 ? -1 : 1;
  // A stripe at offset t, back from the inner line's yield end, reaches the
  // outer line.
  auto meets = [&](double t) {
    sPoint p{};
    double direction = 0;
    if (!PointAtDistanceAlongPolyline(innerLine, t, 0, &p, &direction)) return false;
    const sPoint end = Along(p, direction + s * kPi / 2 - s * stripes->Angle, 40 * m);
    sPoint hit{};
    return FirstPolylineLineCrossing(outerLine, &p, &end, &hit) != nullptr;
  };
  double low = 0, high = stripes->OuterOffset;
  for (int32_t i = 0; i < 64 && high - low > mm; ++i) {
    const double middle = (low + high) / 2;
    if (meets(middle))
      high = middle;
    else
      low = middle;
  }
  return high + mm;
}

namespace {

constexpr double kMostCrossingAngle = 45 * kPi / 180;
constexpr int32_t kCrossingsStale = 0x1000;
constexpr int32_t kPreviewCrossings = 0x8;
// Arm Flags: the arm's splitter island, which may carry a crossing.
constexpr int32_t kArmIslandCrossing = 0x4;
constexpr int32_t kLinkSendSuppressed = 0x10000000;

// The length of a polyline.
double LineLength(const sPLine* line) {
  double length = 0;
  for (const sPLineVertex* v = line->FirstVertex; v && v->Next; v = v->Next) length += Distance2D(&v->Point, &v->Next->Point);
  return length;
}

// How far along the line its nearest point to p lies, and the line's
// direction there.
bool FootAlong(const sPLine* line, const sPoint& p, double* along, double* direction) {
  if (sPLine::IsEmpty(line) || !line->FirstVertex->Next) return false;
  sPoint foot{};
  double distance = 0, tangent = 0;
  sPLineVertex* vertex = nullptr;
  if (MinDistanceTosPLine(line, &p, &foot, &distance, &vertex, along, &tangent) != 1) return false;
  if (direction) *direction = tangent;
  return true;
}

}  // namespace

int32_t ProcessArmCrossingGrip(Junction* junction, JunctionArm* arm, int32_t kind, bool control, const sPoint* point) {
  if (!junction || !arm || !Finite(point)) return -1;
  const bool exitSide = kind >= 150;
  JunctionArmSideValues& side = exitSide ? arm->Exit : arm->Entry;
  JunctionArmCrossing& crossing = side.Crossing;
  // Without the side's own crossing an island crossing's lines stand in for
  // its lines: its offset and width are read where the island crossing lies.
  const JunctionIslandCrossing& island = arm->SplitterIsland.Crossing;
  const bool own = (arm->Flags & kArmHasCrossings) && crossing.Type > 0;
  const bool islandForm = !own && (arm->Flags & kArmIslandCrossing) && island.Type != 0 &&
                          !sPLine::IsEmpty(&island.InnerLine) && !sPLine::IsEmpty(&island.OuterLine);
  if (!own && (!islandForm || kind % 10 == 2)) return -1;
  const sPoint innerEdge = !islandForm ? crossing.InnerGripPoint
                           : exitSide  ? island.InnerLine.LastVertex->Point
                                       : island.InnerLine.FirstVertex->Point;
  const sPLine* line = &side.CalculatedLines.InnerDefinitionLine;
  double along = 0, direction = 0;
  if (!FootAlong(line, *point, &along, &direction)) return -1;
  const double s = (junction->HostData.DrivingConvention == 2 ? 1.0 : -1.0) * (exitSide ? -1.0 : 1.0);
  switch (kind % 10) {
    case 0: {
      // The crossing's lines meet L at the crossing's angle: the point is
      // carried onto L along them, not straight across.
      const sPLine* across = islandForm ? &island.InnerLine : &crossing.InnerLine;
      if (!sPLine::IsEmpty(across) && across->FirstVertex->Next &&
          Distance2D(&across->FirstVertex->Point, &across->LastVertex->Point) > 0) {
        const double angle = CalcAngle(&across->FirstVertex->Point, &across->LastVertex->Point);
        const double reach = LineLength(line) + Distance2D(point, &line->FirstVertex->Point);
        const sPoint a = Along(*point, angle, -reach), b = Along(*point, angle, reach);
        sPoint hit{};
        if (FirstPolylineLineCrossing(line, &a, &b, &hit)) FootAlong(line, hit, &along, nullptr);
      }
      crossing.Offset = std::max(0.0, along);
      break;
    }
    case 1: {
      // Across the crossing from its inner edge; a point short of the edge
      // gives the standard's narrowest crossing.
      const double across = AlongLine(innerEdge, direction, *point);
      if (across <= 0) {
        double least = 0;
        const JunctionStandard* standard = junction->Standard;
        const int context = 1;
        const double scale = CorvaldCadEntity::LengthScale(junction);
        const int32_t type = std::clamp(crossing.Type, 1, kArmCrossingEntries) - 1;
        if (standard && (GetDesignStandardsValueDouble(&context, &standard->Crossings[type].Width, kValueMinimumSet,
                                                       &least, &scale) != 1 ||
                         least <= 0))
          GetDesignStandardsValueDouble(&context, &standard->Crossings[type].Width, kValueDefaultSet, &least, &scale);
        crossing.Width = std::max(0.0, least);
      } else {
        crossing.Width = across;
      }
      break;
    }
    case 2: {
      if (sPLine::IsEmpty(&crossing.InnerLine)) return -1;
      const sPoint start = crossing.InnerLine.FirstVertex->Point;
      const sPoint end = crossing.InnerLine.LastVertex->Point;
      const double base = CalcAngle(&start, &end) - crossing.Angle;
      double angle = s * modAngle(CalcAngle(&start, point) - base);
      if (std::fabs(angle) >= kMostCrossingAngle) angle = std::copysign(kMostCrossingAngle, angle);
      crossing.Angle = std::clamp(angle, -kMostCrossingAngle, kMostCrossingAngle);
      break;
    }
    default:
      return -1;
  }
  if (control && !exitSide && (arm->Flags & kArmHasCrossings) && arm->Exit.Crossing.Type > 0) {
    arm->Exit.Crossing.Offset = crossing.Offset;
    arm->Exit.Crossing.Width = crossing.Width;
    arm->Exit.Crossing.Angle = crossing.Angle;
  }
  arm->CalculationFlags &= ~kCrossingsStale;
  junction->RecalculationState &= ~0x1;
  if (IsJunctionBeingDragged(junction))
    arm->PreviewFlags |= kPreviewCrossings;
  else
    arm->PreviewFlags &= ~kPreviewCrossings;
  Dimensions(junction, [&] {
    if (!sPLine::IsEmpty(line))
      SetGripDimensionLinear(junction, 0, &line->FirstVertex->Point, point, crossing.Offset, nullptr, 51, nullptr);
  });
  return 1;
}

int32_t ProcessArmStripeGrip(Junction* junction, JunctionArm* arm, int32_t kind, const sPoint* point) {
  if (!junction || !arm || !Finite(point)) return -1;
  const bool rumble = kind >= 160 && kind <= 164;
  if (!rumble && !(kind >= 170 && kind <= 174)) return -1;
  JunctionArmStripeSet& set = rumble ? arm->RumbleStrip : arm->SpeedStriping;
  const sPLine* line = &arm->Entry.CalculatedLines.InnerDefinitionLine;
  double along = 0;
  if (!FootAlong(line, *point, &along, nullptr)) return -1;
  const double m = Metre(junction);
  const double mm = CorvaldCadEntity::_1mm(junction);
  const double length = LineLength(line);
  // Offsets run back from the line's yield end.
  const double t = std::max(0.0, length - along);
  const double least = 0.3 * m;
  const double s = junction->HostData.DrivingConvention == 2 ? 1.0 : -1.0;
  const double fit = std::max(0.0, BuildStripePolyline(junction, &set, line, &arm->Entry.CalculatedLines.OuterDefinitionLine,
                                                       &arm->Entry.CalculatedLines.YieldLine, &arm->Entry.IntersectPoints,
                                                       DrivingSideSign(junction)));
  switch (kind % 10) {
    case 0:
      if (set.OuterOffset - set.OuterSpacing - set.InnerSpacing + 1 * m < 0) break;
      set.InnerOffset = std::max(t, fit);
      break;
    case 1:
      set.InnerSpacing = std::max(least, t - set.InnerOffset);
      break;
    case 2:
      set.OuterSpacing = std::max(least, set.OuterOffset - t);
      break;
    case 3:
      set.OuterOffset = std::min(t, length - mm);
      set.InnerOffset = set.OuterOffset - set.Length;
      if (set.InnerOffset <= fit) {
        set.InnerOffset = fit;
        set.OuterOffset = fit + set.Length;
      }
      break;
    case 4: {
      const sPLine& first = set.Stripes[0];
      if (sPLine::IsEmpty(&first) || !first.FirstVertex->Next) return -1;
      const double stripe = CalcAngle(&first.FirstVertex->Point, &first.FirstVertex->Next->Point);
      const double turn = modAngle(CalcAngle(&first.FirstVertex->Point, point) - stripe);
      set.Angle = std::clamp(set.Angle - s * turn, -kMostCrossingAngle, kMostCrossingAngle);
      break;
    }
    default:
      return -1;
  }
  const bool dragged = IsJunctionBeingDragged(junction);
  const int32_t stale = rumble ? 0x2000 : 0x4000;
  const int32_t preview = rumble ? 0x40 : 0x80;
  arm->CalculationFlags &= ~stale;
  if (dragged)
    arm->PreviewFlags |= preview;
  else
    arm->PreviewFlags &= ~preview;
  junction->RecalculationState &= ~0x1;
  if (JunctionRoundabout* r = AsRoundabout(junction)) r->ArcadyFlags |= kLinkSendSuppressed;
  if (dragged)
    junction->HUD.Flags2 |= kHudDragging;
  else
    junction->HUD.Flags2 &= ~kHudDragging;
  return 1;
}

namespace {

// The entry's inner definition line up to its PointA, where it meets the
// circulatory carriageway, and how far back from there the point's foot
// lies.
bool EntryInnerFoot(Junction* junction, JunctionArm* arm, const sPoint& p, sPLine* inner, double* back,
                    sPoint* foot) {
  if (GetInnerDefinitionLine(junction, arm, 0, inner) != 1 || !inner->FirstVertex->Next) return false;
  double distance = 0, tangent = 0, along = 0;
  sPLineVertex* vertex = nullptr;
  if (MinDistanceTosPLine(inner, &p, foot, &distance, &vertex, &along, &tangent) != 1) return false;
  *back = std::max(0.0, LineLength(inner) - along);
  return true;
}

}  // namespace

int32_t ProcessArmFlareGrip(Junction* junction, JunctionArm* arm, int32_t kind, const sPoint* point) {
  if (!junction || !arm || !Finite(point) || (kind != 130 && kind != 132)) return -1;
  JunctionArmSideValues& entry = arm->Entry;
  sPLine inner;
  double back = 0;  // from where the line meets the circulatory carriageway
  sPoint foot{};
  if (!EntryInnerFoot(junction, arm, *point, &inner, &back, &foot)) {
    DropsPLineVertexList(&inner);
    return -1;
  }
  const double length = LineLength(&inner);
  int32_t result = 1;
  if (kind == 130) {
    entry.FlareLaneLength = std::clamp(back, 0.0, length);
    Dimensions(junction, [&] {
      SetGripDimensionLinear(junction, 0, &inner.LastVertex->Point, &foot, entry.FlareLaneLength, u"%.2f", 51,
                             nullptr);
    });
  } else if (entry.FlareLaneWidth > 0) {
    // The taper runs on from the flare's end; a point short of it gives the
    // shortest taper rather than none.
    const double taper = back > entry.FlareLaneLength ? back - entry.FlareLaneLength : 0.001 * entry.FlareLaneWidth;
    entry.FlareLaneTaperLengthRatio = taper / entry.FlareLaneWidth;
    Dimensions(junction, [&] {
      sPoint start{};
      sPLineVertex* segment = nullptr;
      if (PointAtDistanceAlongsPLine(&inner, std::min(entry.FlareLaneLength, length), &start, &segment, true)) {
        // The taper's length with its ratio to the flare's width as the
        // text's second value.
        const double ratio = entry.FlareLaneTaperLengthRatio;
        SetDimensionArray(junction->DragDimensions, kJunctionDragDimensions, 1, kTaperDimensionFlags, &start, &foot,
                          nullptr, &taper, u"%.2f (1:%.1f)", nullptr, &ratio);
      }
    });
  } else {
    result = -1;
  }
  DropsPLineVertexList(&inner);
  return result;
}

int32_t ProcessIslandRefugeGrip(Junction* junction, JunctionArm* arm, int32_t kind, const sPoint* point) {
  if (!junction || !arm || !Finite(point) || (kind != 301 && kind != 302)) return -1;
  JunctionIslandCrossing& crossing = arm->SplitterIsland.Crossing;
  // The grip stands on one side of the refuge; the width is read from the
  // refuge's other side, so that the side in hand follows the cursor while
  // the refuge stays centred on its axis.
  const sPoint* other = kind == 301 ? &crossing.RefugePoints[2] : &crossing.RefugePoints[0];
  if (!(Distance2D(&other[0], &other[1]) > 0)) return -1;
  const double direction = CalcAngle(&other[0], &other[1]);
  const double d = std::fabs(LeftOfLine(other[0], direction, *point));
  crossing.RefugeWidth = std::max(0.0, 2 * d - crossing.RefugeWidth);
  arm->CalculationFlags &= ~0x800;
  junction->RecalculationState &= ~0x1;
  Dimensions(junction, [&] {
    const sPoint foot = Along(other[0], direction, AlongLine(other[0], direction, *point));
    SetGripDimensionLinear(junction, 0, &foot, point, crossing.RefugeWidth, u"%.3f", 51, nullptr);
  });
  return 1;
}

int32_t ProcessArmSplitterRadiusGrip(Junction* junction, JunctionArm* arm, bool exitSide, const sPoint* start,
                                     const sPoint* point) {
  if (!junction || !arm || !Finite(point) || !Finite(start)) return -1;
  JunctionArmSideValues& side = exitSide ? arm->Exit : arm->Entry;
  const JunctionArmIntersectPoints& p = side.IntersectPoints;
  // A point across the arm's axis from the side means nothing for it.
  if (!(Distance2D(&arm->IntersectPoint, &junction->Location) > 0) || !(Distance2D(&p.PointH1, start) > 0)) return -1;
  const double axis = CalcAngle(&arm->IntersectPoint, &junction->Location);
  const double sideOfGrip = LeftOfLine(arm->IntersectPoint, axis, p.OuterETWICDIntersect);
  const double sideOfPoint = LeftOfLine(arm->IntersectPoint, axis, *point);
  if (sideOfGrip * sideOfPoint < 0) return -1;
  // The drag is geared: a small move of the grip towards the nose makes a
  // large change of the radius.
  constexpr double kSplitterGearing = 44;
  const double o = Distance2D(&p.PointH1, &p.PointF1);
  const double t = AlongLine(p.PointH1, CalcAngle(&p.PointH1, start), *point);
  const double old = ArmDistanceICRRatio::Length(&side.SplitterRoundelRadius, junction, arm);
  const bool flared = p.FlareLane > 0 || side.FlareLaneLength > 0;
  const int32_t lanes = (exitSide ? JunctionArm::EffectiveTotalExitLanes(arm, junction, false)
                                  : JunctionArm::EffectiveTotalEntryLanes(arm, false)) +
                        (flared ? 1 : 0);
  const double radius = std::max(std::fabs(kSplitterGearing * (o - t) + old), lanes * side.LaneWidth);
  // The radius is kept only where the splitter's arc can be built with it.
  const ArmDistanceICRRatio before = side.SplitterRoundelRadius;
  ArmDistanceICRRatio::SetFromDistance(&side.SplitterRoundelRadius, junction, radius);
  if (arm->SplitterCalculationMode == 1 || arm->SplitterCalculationMode == 2) {
    ArmSplitterConstruction construction(junction, arm, !exitSide, false);
    sPoint centre{}, from{}, to{}, direction{};
    double built = 0;
    bool line = false, early = false;
    if (!construction.IsValid() || !construction.TangentArc(&centre, &from, &to, &direction, &built, &line, &early) ||
        line)
      side.SplitterRoundelRadius = before;
  }
  Dimensions(junction, [&] {
    const double shown = ArmDistanceICRRatio::Length(&side.SplitterRoundelRadius, junction, arm);
    SetGripDimensionLinear(junction, 0, &p.PointH1, point, shown, nullptr, 50, nullptr);
  });
  return 1;
}

namespace {

// The arm that follows in the arm table, round to the first; null when the
// arm is the only one.
const JunctionArm* NextTableArm(const Junction* junction, const JunctionArm* arm) {
  int32_t slot = -1, count = 0;
  for (int32_t n = 0; n < kJunctionMaxArms && junction->ArmTable[n].Arm; ++n, ++count)
    if (junction->ArmTable[n].Arm == arm) slot = n;
  if (slot < 0 || count < 2) return nullptr;
  return junction->ArmTable[(slot + 1) % count].Arm;
}

}  // namespace

int32_t ProcessArmInterArmRadiusGrip(Junction* junction, JunctionArm* arm, const sPoint* start, const sPoint* point) {
  if (!junction || !arm || !Finite(point) || !Finite(start)) return -1;
  sPoint apex{}, centre{};
  if (GetArmYieldPoint(junction, arm, DrivingSideSign(junction), &apex, &centre) != 1) return -1;
  if (!(Distance2D(&centre, start) > 0)) return -1;
  const double present = ArmDistanceICRRatio::Length(&arm->EntryExitRadius, junction, arm);
  const double reach = AlongLine(centre, CalcAngle(&centre, start), *point);
  const double change = std::fabs(reach - Distance2D(&centre, start));
  double radius = reach < present ? present + change : present - change;
  // Never so tight that the kerb radii on either side could not meet it.
  radius = std::max(radius, ArmDistanceICRRatio::Length(&arm->Entry.OuterRoundelRadius, junction, arm) / 10);
  if (const JunctionArm* next = NextTableArm(junction, arm))
    radius = std::max(radius, ArmDistanceICRRatio::Length(&next->Exit.OuterRoundelRadius, junction, next) / 10);
  ArmDistanceICRRatio::SetFromDistance(&arm->EntryExitRadius, junction, radius);
  Dimensions(junction, [&] { SetGripDimensionLinear(junction, 0, &centre, point, radius, nullptr, 50, nullptr); });
  return 1;
}

namespace {

// The line an island corner is offset from on one side: the copy of the
// side's inner definition line the island was last built on, else the
// side's stored line.
const sPLine* IslandSideLine(const JunctionArm* arm, bool exitSide) {
  const sPLine* work = &arm->SplitterIsland.ConstructionLines[exitSide ? kIslandExitWorkLine : kIslandEntryWorkLine];
  if (sPLine::IsALine(work)) return work;
  return &(exitSide ? arm->Exit : arm->Entry).CalculatedLines.InnerDefinitionLine;
}

// Keeps the centre at least `least` inside the island from the side's line
// (moving it straight across when it is nearer or beyond) and answers its
// distance from the line then; false without a line.
bool KeepInsideLine(const JunctionArm* arm, bool exitSide, double least, sPoint* centre, double* distance) {
  const sPLine* line = IslandSideLine(arm, exitSide);
  if (!sPLine::IsALine(line)) return false;
  sPoint foot{};
  double d = 0, along = 0, tangent = 0;
  sPLineVertex* vertex = nullptr;
  if (MinDistanceTosPLine(line, centre, &foot, &d, &vertex, &along, &tangent) != 1) return false;
  // The island lies on the side of the line where the arm's axis is.
  const double inside = LeftOfLine(foot, tangent, arm->IntersectPoint) < 0 ? -1.0 : 1.0;
  const double signedDistance = inside * LeftOfLine(foot, tangent, *centre);
  if (signedDistance < least) *centre = Along(*centre, tangent + inside * kPi / 2, least - signedDistance);
  *distance = std::max(signedDistance, least);
  return true;
}

}  // namespace

int32_t ProcessIslandFilletGrip(Junction* junction, JunctionArm* arm, int32_t kind, bool control, const sPoint* point) {
  JunctionRoundabout* r = Roundabout(junction);
  if (!r || !arm || !Finite(point)) return -1;
  JunctionArmSplitterIsland& island = arm->SplitterIsland;
  const bool single = island.Flags & kIslandSingleNose;
  int32_t index = -1;
  switch (kind) {
    case 200: index = kIslandEntryCorner; break;
    case 201: index = kIslandExitCorner; break;
    case 203: index = single ? kIslandNoseCorner : -1; break;
    case 204: index = single ? -1 : kIslandNoseCorner; break;
    case 205: index = single ? -1 : kIslandSecondNoseCorner; break;
    default: break;
  }
  if (index < 0) return -1;
  // The two tail corners share one radius, as the island builds them.
  if (kind == 204 || kind == 205)
    island.Corners[kIslandSecondNoseCorner].FilletRadius = island.Corners[kIslandNoseCorner].FilletRadius;
  JunctionIslandCorner& corner = island.Corners[index];
  const double f = std::max(0.0, corner.FilletRadius);
  const double R = JunctionRoundabout::OutsideETWRadius(r);
  const sPoint& O = r->Location;
  const bool tail = kind >= 203;
  sPoint c = *point;
  if (tail && control) {
    // The island's length instead: to the point's foot on the adjusted
    // alignment, the point kept clear of the roundabout by two fillets.
    const sPLine* alignment = &arm->AdjustedAlignment;
    if (!sPLine::IsALine(alignment)) return -1;
    const double reach = R + 2 * f;
    const double from = Distance2D(&c, &O);
    if (from < reach) {
      if (!(from > 0)) return -1;
      c = Along(O, CalcAngle(&O, &c), reach);
    }
    sPoint foot{};
    double d = 0;
    MinDistanceTosPLine(alignment, &c, &foot, &d, nullptr, nullptr, nullptr);
    island.IslandLength = Distance2D(&arm->IntersectPoint, &foot) + f;
    if (kind == 203) island.Corners[kIslandSecondNoseCorner].OffsetA = corner.OffsetA;
    Dimensions(junction, [&] {
      SetGripDimensionLinear(junction, 0, &arm->IntersectPoint, &foot, island.IslandLength, u"%.3f", 51, nullptr);
    });
  }
  if (kind == 204 || kind == 205) {
    // The tail corners sit on the tail line, one radius short of the
    // island's length: the fillet follows the cursor across that line.
    sPoint onTail{};
    if (ProcessSplitterTailGrip(junction, arm, island.IslandLength - f, &c, &onTail) == 1) c = onTail;
  }
  if (!(tail && control && kind == 203)) {
    // The fillet stays outside the circulatory carriageway...
    double fromCentre = Distance2D(&c, &O);
    if (fromCentre < R + f) {
      if (!(fromCentre > 0)) return -1;
      c = Along(O, CalcAngle(&O, &c), R + f);
      fromCentre = R + f;
    }
    // ... and inside the island's lines; each offset is the fillet's
    // clearance from its line (from the carriageway's edge at the
    // roundabout end).
    const bool entryLine = kind == 200 || kind == 203 || kind == 204;
    const bool exitLine = kind == 201 || kind == 203 || kind == 205;
    double toEntry = 0, toExit = 0;
    if (entryLine && !KeepInsideLine(arm, false, f, &c, &toEntry)) return -1;
    if (exitLine && !KeepInsideLine(arm, true, f, &c, &toExit)) return -1;
    fromCentre = Distance2D(&c, &O);
    const double roundel = std::max(0.0, fromCentre - R - f);
    switch (kind) {
      case 200:
        corner.OffsetA = toEntry - f;
        corner.OffsetB = roundel;
        break;
      case 201:
        corner.OffsetA = roundel;
        corner.OffsetB = toExit - f;
        break;
      case 203:
        corner.OffsetA = toExit - f;
        corner.OffsetB = toEntry - f;
        break;
      case 204:
        corner.OffsetB = toEntry - f;
        break;
      default:
        corner.OffsetA = toExit - f;
        break;
    }
    corner.OffsetA = std::max(0.0, corner.OffsetA);
    corner.OffsetB = std::max(0.0, corner.OffsetB);
    Dimensions(junction, [&] {
      SetGripDimensionLinear(junction, 0, &O, &c, fromCentre - R, u"%.3f", 51, nullptr);
    });
  }
  island.Flags &= ~kIslandCornersStale;
  arm->CalculationFlags &= ~0x800;
  junction->RecalculationState &= ~0x1;
  return 1;
}
