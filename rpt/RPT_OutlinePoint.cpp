// Placing outline points at a path point: the frames of the units, of the
// path point and of the drawing origin, the attach modes, and the wheel
// angle of an axle at the step.
#include "rpt/RPT_OutlinePoint.h"

#include <math.h>

#include <algorithm>
#include <bit>
#include <cmath>

#include "Slots.h"
#include "drv/DRV_PATHCMD.h"
#include "lib_geom.h"

namespace {

// A centre of turn this close to the element's origin gives no wheel angle.
constexpr double kCentreAtOrigin = 1e-10;

// Axle kinds the wheel rule tells apart.
constexpr int32_t kAxleAckerman = -21;
constexpr int32_t kAxlePivoted = -22;
constexpr int32_t kAxleFixed = -23;
constexpr int32_t kAxleSelfSteering = -29;
constexpr int32_t kAxleBogie = -30;
constexpr int32_t kAxleMultiple = -31;
constexpr int32_t kAxleGuided = -32;

// Axle Flags of the locking rule.
constexpr int32_t kAxleLocked = 0x1;
constexpr int32_t kAxleLockable = 0x2;
constexpr int32_t kAxleForwards = 0x8;
constexpr int32_t kAxleReverse = 0x10;

constexpr int32_t kBogieFollows = -1;  // AxleClassification: the wheels follow the bogie angle

int32_t DirectionOf(const PathPoint* point) { return point->Section ? point->Section->Direction : kForwards; }

// The cosine and sine of one angle. sincos gives the same bits as std::cos
// and std::sin of the angle (optimising compilers pair them into it anyway)
// for about the work of one of them.
struct Turn {
  double Cos;
  double Sin;
};

Turn TurnOf(double angle) {
  Turn turn;
  ::sincos(angle, &turn.Sin, &turn.Cos);
  return turn;
}

// The angles turned lately for one use, each kept in a slot its bits pick.
// A polyline's origin and the direction its axle height moves it are the
// same for all its vertices at a step, and the envelope asks for the
// vertices of many polylines in turn.
class TurnCache {
 public:
  const Turn& Of(double angle) {
    const uint64_t key = std::bit_cast<uint64_t>(angle);
    Entry& entry = entries_[(key ^ (key >> 17) ^ (key >> 34)) % kSize];
    if (!entry.Used || entry.Key != key) {
      entry.Used = true;
      entry.Key = key;
      entry.Value = TurnOf(angle);
    }
    return entry.Value;
  }

 private:
  struct Entry {
    uint64_t Key = 0;
    bool Used = false;
    Turn Value = {};
  };
  static constexpr uint64_t kSize = 64;
  Entry entries_[kSize] = {};
};

thread_local TurnCache originTurns;
thread_local TurnCache liftTurns;

// The arithmetic of OffsetPolarToPoint2D and VectorEnd with the turn given.
sPoint Place(const sPoint& base, const Turn& turn, double length) {
  return sPoint{base.x + length * turn.Cos, base.y + length * turn.Sin, 0.0};
}

sPoint Place(const sPoint& base, double heading, const sPolarPoint& local) {
  return Place(base, TurnOf(heading + local.angle), local.length);
}

sPoint Ahead(const sPoint& base, double length, const Turn& turn) {
  return sPoint{base.x + length * turn.Cos, base.y + length * turn.Sin, base.z};
}

sPoint Ahead(const sPoint& base, double length, double angle) { return Ahead(base, length, TurnOf(angle)); }

double Bearing(const sPoint& from, const sPoint& to) { return std::atan2(to.y - from.y, to.x - from.x); }

bool AxleLocked(const SpineAxle& axle, int32_t direction) {
  const int32_t allowed = direction == kForwards ? kAxleForwards : kAxleReverse;
  if (direction != kForwards && direction != kReverse) return false;
  if (axle.Flags & kAxleLocked) return !(axle.Flags & allowed);
  if (axle.Flags & kAxleLockable) return (axle.Flags & allowed) != 0;
  return false;
}

// The bogie angle of a side whose wheels follow it, or the unit heading.
double SideHeading(const SpineUnit& unit, const UnitLocation& at, bool front) {
  if (front) return unit.AxleClassificationFront == kBogieFollows ? modAngle(at.Angle + at.FrontBogieAngle) : at.Angle;
  return unit.AxleClassificationRear == kBogieFollows ? modAngle(at.Angle + at.RearBogieAngle) : at.Angle;
}

// The sum of the spacings between the sub-axles of a multiple axle.
double SubaxleSpan(const SpineAxle& axle) {
  double sum = 0;
  for (int32_t i = 1; i < axle.TotalSubaxles && i < kSpineSubaxleSlots; ++i) sum += axle.SubaxleSpacing[i];
  return sum;
}

double BogieHalfSpan(const SpineAxle& axle) { return (axle.TotalBogieAxles - 1) * axle.BogieAxleSpacing / 2; }

// The steepest ratio of the linked-wheel limit over the axles of one side of
// a unit: c the cut-in distance, e the distance from the cut-in point to the
// centre of turn.
double SteepestRatio(const SpineUnit& unit, bool front, double c, double e) {
  const SpineAxle* axles = front ? unit.FrontAxles : unit.RearAxles;
  const int32_t count = std::min(front ? unit.TotalAxlesFront : unit.TotalAxlesRear, kSpineAxleSlots - 1);
  const double pivot = front ? unit.FrontAxlePivotOffset : unit.RearAxlePivotOffset;
  double steepest = 0;
  for (int32_t n = 1; n <= count; ++n) {
    const SpineAxle& axle = axles[n];
    const double x = axle.Offset.x;
    double o = 0;
    if ((axle.Type == kAxleBogie || axle.Type == kAxlePivoted) && e == 0) {
      o = std::tan(kHalfPi);
    } else if (axle.Type == kAxleMultiple) {
      o = std::fabs(x - c) / (e - SubaxleSpan(axle) / 2);
    } else if (axle.Type == kAxlePivoted) {
      o = std::fabs(pivot - c) / e;
    } else if (axle.Type == kAxleBogie) {
      o = std::fabs(BogieHalfSpan(axle) + x + axle.BogiePivotOffset - c) / e;
    } else {
      o = std::fabs(x - c) / (e - (axle.Track - axle.TyreWidth) / 2);
    }
    steepest = std::max(steepest, std::fabs(o));
  }
  return steepest;
}

// The axle's reference position along the unit, from which its lateral
// distance to the cut-in point is taken.
double AxleReference(const SpineUnit& unit, const SpineAxle& axle, bool front) {
  switch (axle.Type) {
    case kAxleGuided:
    case kAxleMultiple:
    case kAxleSelfSteering:
    case kAxleFixed:
    case kAxleAckerman:
      return axle.Offset.x;
    case kAxleBogie:
      return front ? axle.Offset.x - BogieHalfSpan(axle) + axle.BogiePivotOffset
                   : axle.Offset.x + BogieHalfSpan(axle) + axle.BogiePivotOffset;
    default:
      return front ? unit.FrontAxlePivotOffset : unit.RearAxlePivotOffset;
  }
}

// The steering angle of a unit as its cut-in offset is computed at a point:
// the wheels of the steered unit, the articulation towards the steered unit
// for the others.
double CutinAngle(const PathHeader* path, const UnitLocation* at, int32_t index, double steering) {
  const int32_t steered = path->SpineVehicle->SteeredSpineUnit;
  if (steered < 0) return 0;
  if (index == steered) return steering;
  if (index > steered) return modAngle(at[index - 1].Angle - at[index].Angle);
  return modAngle(at[index].Angle - at[index + 1].Angle);
}

// The heading of the wheels of axle n (1-based, front axles first) of unit
// `index` at the point; O the element's origin.
double WheelAngle(const PathPoint* point, const PathHeader* path, int32_t index, int32_t n, const sPoint& o) {
  const SpineUnit& unit = *SpineUnitOf(path, index);
  const UnitLocation* at = UnitLocationsOf(point);
  const UnitLocation& l = at[index];
  const double h = l.Angle;
  const bool front = n <= unit.TotalAxlesFront;
  const int32_t slot = front ? n : n - unit.TotalAxlesFront;
  if (slot < 1 || slot >= kSpineAxleSlots || slot > (front ? unit.TotalAxlesFront : unit.TotalAxlesRear)) return h;
  const SpineAxle& axle = front ? unit.FrontAxles[slot] : unit.RearAxles[slot];
  const int32_t direction = DirectionOf(point);
  const bool locked = AxleLocked(axle, direction);
  const double s = point->PhysicalSteeringAngle;
  const int32_t steered = path->SpineVehicle->SteeredSpineUnit;
  const bool isSteered = index == steered;
  const PathModel* model = point->Model ? point->Model : FirstModel(path);

  // The cut-in distance and the point on the unit's axis at it.
  double c = l.EFCutInPtOffset;
  if (unit.LinkedWheelAngleLimited)
    CutinOffset(&unit, SignedSpeed(model, direction), model, point->Section ? point->Section->RequestedRearSteering : 0,
                &c, CutinAngle(path, at, index, s), 1);
  sPoint p = Ahead(l.Point, c, h);

  // The centre of turn and the articulation.
  sPoint centre{};
  bool hasCentre = false;
  double a = 0;
  bool secondary = false;
  const int32_t units = UnitCountOf(path);
  if (isSteered) {
    if (s != 0) {
      centre = Ahead(p, std::fabs(c - unit.EFSteeredAxleOffset) / std::tan(s), h - kHalfPi);
      hasCentre = true;
    }
  } else if (!locked && unit.MaxVirtualSecondarySteeringAngle != 0 && (point->StatusFlags & kPointSecondaryBits)) {
    secondary = true;
    c = 0;
    p = l.Point;
    a = point->VirtualSecondarySteeringAngle;
    if (a != 0) {
      centre = Ahead(l.Point, unit.EFAxleOffset / std::tan(a), h - kHalfPi);
      hasCentre = true;
    }
  } else if (const PathPoint* other = PreviousPoint(point) ? PreviousPoint(point) : NextPoint(point)) {
    hasCentre = CalcCenterOfTurn(c, &UnitLocationsOf(other)[index], &l.Point, &centre) == 0;
    if (index > 0)
      a = modAngle(at[index - 1].Angle - h);
    else if (units > 1)
      a = modAngle(h - at[index + 1].Angle);
  } else {
    const bool behindSteered = index > steered;
    const int32_t adjacent = behindSteered ? index - 1 : index + 1;
    if (adjacent >= 0 && adjacent < units) {
      const UnitLocation& next = at[adjacent];
      const sPoint q = Ahead(next.Point, next.EFCutInPtOffset, next.Angle);
      hasCentre = CalcBearingsIntersectionPt(&p, h - kHalfPi, &q, next.Angle - kHalfPi, &centre) == 0;
      a = behindSteered ? modAngle(next.Angle - h) : modAngle(h - next.Angle);
    }
  }
  if (!hasCentre) a = 0;

  // The limit of linked wheels, on the side the unit does not steer with.
  const bool limitedSide = front == (unit.RearSteered != 0);
  double g = 1;
  if (hasCentre && unit.LinkedWheelAngleLimited && (isSteered ? s : a) != 0 && limitedSide) {
    const double limit = std::atan(SteepestRatio(unit, front, c, Distance2D(&p, &centre)));
    if (limit > unit.MaxLinkedWheelAngle) g = unit.MaxLinkedWheelAngle / limit;
  }

  // The wheel's turn: its lateral distance to the cut-in point against its
  // distance from the centre. A wheel further aside than the centre is far
  // would ask asin for more than a quarter turn: it turns a quarter turn.
  const double reach = hasCentre ? Distance2D(&o, &centre) : 0;
  const double d = c - AxleReference(unit, axle, front);
  double w = reach > kCentreAtOrigin ? std::asin(std::clamp(d / reach, -1.0, 1.0)) : 0;
  if (axle.Flags & kAxleLocked) w *= 1 - axle.FrictionFactor;
  if (unit.LinkedWheelAngleLimited && limitedSide) w *= g;

  if (locked) return h;
  if (front ? unit.AxleClassificationFront == kBogieFollows : unit.AxleClassificationRear == kBogieFollows)
    return SideHeading(unit, l, front);
  if (isSteered) {
    if (s == 0 || reach <= kCentreAtOrigin) return h;
    return s > 0 ? h + w : h - w;
  }
  if (a == 0) return h;
  if (secondary) {
    const double turned = modAngle(h + kHalfPi - (Bearing(o, centre) - h));
    return SideOfLine(&centre, &l.Point, &at[index + 1].Point) < 0 ? turned + kPi : turned;
  }
  return SideOfLine(&centre, &l.Point, &p) < 0 ? h + w : h - w;
}

}  // namespace

int32_t CalculateOutlinePoint(const PathPoint* point, const sPolarPoint* location, int32_t attach, int32_t subIndex,
                              int32_t unitIndex, const sPolarPoint* local, sPoint* world) {
  if (!point || !location || !local || !world) return -1;
  const PathHeader* path = PathOf(point);
  const int32_t units = std::min(UnitCountOf(path), PathPointUnitCount(point));
  if (unitIndex == kFrameOrigin) {
    *world = Place(path ? path->DrawingOrigin : sPoint{}, 0, *local);
    return 1;
  }
  if (units <= 0 || unitIndex < kFramePathPoint || unitIndex >= units) return -1;
  const UnitLocation* at = UnitLocationsOf(point);
  const int32_t direction = DirectionOf(point) == kReverse ? kReverse : kForwards;

  sPoint result{};
  const UnitLocation* l = nullptr;
  if (unitIndex == kFramePathPoint) {
    // The path line point of the direction, turned as the unit that traces it.
    const PathModel* model = point->Model ? point->Model : FirstModel(path);
    const int32_t traced = std::clamp(model ? model->UnitOffset[direction].PathUnitNumber : 0, 0, units - 1);
    l = &at[traced];
    result = Place(point->Location[direction], l->Angle, *local);
  } else {
    l = &at[unitIndex];
    const double h = l->Angle;
    if (attach == kAttachCutIn) {
      result = Place(Ahead(l->Point, l->EFCutInPtOffset, originTurns.Of(h)), h, *local);
    } else {
      const sPoint o = Place(l->Point, originTurns.Of(h + location->angle), location->length);
      double angle = h;
      const SpineUnit& unit = *SpineUnitOf(path, unitIndex);
      if (attach == kAttachFixed) {
        angle = 0;
      } else if (attach == kAttachSteering || (attach > 0 && location->length == 0)) {
        if (unitIndex == path->SpineVehicle->SteeredSpineUnit)
          angle = unit.RearSteered ? h - point->PhysicalSteeringAngle : h + point->PhysicalSteeringAngle;
        else
          angle = SideHeading(unit, *l, attach == kAttachSteering || attach <= unit.TotalAxlesFront);
      } else if (attach > 0) {
        angle = WheelAngle(point, path, unitIndex, attach, o);
      }
      result = Place(o, angle, *local);
    }
  }
  if (subIndex >= 0 && subIndex < 5)
    result = Ahead(result, l->AxleHeightAdjustment[subIndex], liftTurns.Of(l->Angle + kHalfPi));
  *world = result;
  return 1;
}

int32_t CalculateOutlineVertexPoint(const PathPoint* point, const ShapePolyLine* polyline, int32_t vertex,
                                    sPoint* world) {
  if (!polyline || vertex < 0 || vertex >= polyline->VertexCount) return -1;
  const ReportVertexPoint& v = VerticesOf(polyline)[vertex];
  return CalculateOutlinePoint(point, &polyline->Location, polyline->Attach, polyline->SubIndex, v.UnitFrame,
                               &v.Offset, world);
}
