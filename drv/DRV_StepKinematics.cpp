// The kinematics of one step: the centre of turn of a unit, the heading at
// the end of an arc, placing trailing units, the path line points, the cut-in
// offsets of a point, the steering and articulation the model allows, and the
// step itself (TakePathStep): the driven unit moves along its arc, the units
// ahead of it and behind it are dragged after it, and the limits are checked.
#include <math.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "drv/DRV_PATH.h"
#include "drv/DRV_PATHCMD.h"
#include "drv/DRV_SPINEVH.h"
#include "lib_geom.h"

namespace {

// Up to this steering a unit counts as straight, because a radius of offset / sin q would grow
// without bound. It is also where the bisection for the tangential steering stops.
constexpr double kStraight = 1e-11;
constexpr double kSettledHeading = 1e-4;

bool SameDirection(double a, double b) { return std::fabs(modAngle(a - b)) <= kSameDirection; }

double Clamp(double value, double limit) { return std::clamp(value, -limit, limit); }

// The cosine and sine of an angle. sincos gives the same bits as std::cos
// and std::sin of it (optimising compilers pair them into it anyway) for
// about the work of one of them.
struct Turn {
  double Cos;
  double Sin;
};

Turn TurnOf(double angle) {
  Turn turn;
  ::sincos(angle, &turn.Sin, &turn.Cos);
  return turn;
}

// The arithmetic of VectorEnd with the turn given.
sPoint Ahead(const sPoint& from, double length, const Turn& turn) {
  return sPoint{from.x + length * turn.Cos, from.y + length * turn.Sin, from.z};
}

sPoint Ahead(const sPoint& from, double length, double angle) { return Ahead(from, length, TurnOf(angle)); }

// The turns of the last few headings worked out. A step's steering search
// tries many steerings from the same previous heading; a step works out
// each unit's new heading's turn for its trailing unit and wants it again
// for the path line points and for the next step's arcs, between which the
// other units' headings are asked for. The driven unit's new heading (the
// end of the last arc stepped, or the one the drive hands in) has an entry
// of its own, so that a search's tries never push out the heading they
// start from; the other headings asked for are kept, the latest first, in
// three entries, a heading found left where it is. Every entry is valid
// from the start: +0 turns by cos 1, sin +0, which is sincos's answer.
struct KeptTurns {
  // Keys are the headings' bit patterns, so a hit gives exactly the bits that sincos would: -0 and
  // +0 are kept apart, as their sines differ in sign.
  uint64_t ArcKey = 0;
  Turn ArcValue = {1.0, 0.0};
  uint64_t Key[3] = {0, 0, 0};
  Turn Value[3] = {{1.0, 0.0}, {1.0, 0.0}, {1.0, 0.0}};
};

thread_local KeptTurns kept;

// Puts a heading's turn first, dropping the oldest.
[[gnu::noinline]] Turn KeepNewTurn(double heading, uint64_t key) {
  KeptTurns& k = kept;
  k.Key[2] = k.Key[1];
  k.Value[2] = k.Value[1];
  k.Key[1] = k.Key[0];
  k.Value[1] = k.Value[0];
  k.Key[0] = key;
  k.Value[0] = TurnOf(heading);
  return k.Value[0];
}

inline Turn HeadingTurn(double heading) {
  const uint64_t key = std::bit_cast<uint64_t>(heading);
  const KeptTurns& k = kept;
  if (k.Key[0] == key) return k.Value[0];
  if (k.ArcKey == key) return k.ArcValue;
  if (k.Key[1] == key) return k.Value[1];
  if (k.Key[2] == key) return k.Value[2];
  return KeepNewTurn(heading, key);
}

// The turn of the driven unit's new heading, worked out by sincos (so the
// same bits as HeadingTurn's).
inline Turn KeepArcEndTurn(double heading, const Turn& turn) {
  kept.ArcKey = std::bit_cast<uint64_t>(heading);
  kept.ArcValue = turn;
  return turn;
}

double Bearing(const sPoint& from, const sPoint& to) { return std::atan2(to.y - from.y, to.x - from.x); }

const CalculatedModelMode* ModeOf(const PathModel* model, int32_t direction) {
  return model ? model->Modes[direction == kReverse ? kReverse : kForwards] : nullptr;
}

// The unit a drive mode moves: 0 the steered unit, 1 the leading unit of the
// direction; -1 for any other mode.
int32_t DrivenUnit(const PathHeader* path, int32_t driveMode, int32_t direction) {
  const SpineVehicle* vehicle = path->SpineVehicle;
  if (!vehicle) return -1;
  if (driveMode == 0) return vehicle->SteeredSpineUnit;
  if (driveMode == 1) return direction == kReverse ? vehicle->NumberOfSpines - 1 : 0;
  return -1;
}

// The centre of the perpendicular bisector of S-T with the perpendicular to
// h at the point `along` ahead of P: 0 with the centre.
int32_t AimCentre(double heading, double along, const sPoint* p, const sPoint* target, const sPoint* start,
                  sPoint* centre) {
  const double g = Bearing(*start, *target);
  sPoint mid;
  CalcMidPt(start, target, &mid);
  const double b = std::fabs(along) + 10;
  const sPoint mid2 = Ahead(mid, b, g + kHalfPi);
  const sPoint q = Ahead(*p, along, heading);
  const sPoint q2 = Ahead(q, b, heading + kHalfPi);
  return CalcIntersectionPt(&mid, &mid2, &q, &q2, centre);
}

}  // namespace

// The speed in the model's own units times their factor, or times 1 where no units are set.
// Reverse is negative, so a speed of 5 with a factor of 1000 gives -5000 there. A missing model
// gives 0.
double SignedSpeed(const PathModel* model, int32_t direction) {
  if (!model) return 0;
  const PathModelSteering& s = model->Steering[direction == kReverse ? kReverse : kForwards];
  const double v = s.SpeedInUnits * (s.SpeedUnits ? s.SpeedUnits->Factor : 1.0);
  return direction == kReverse ? -v : v;
}


// ---------------------------------------------------------------------------
// Geometry

int32_t CalcCenterOfTurn(double offset, const UnitLocation* location, const sPoint* point, sPoint* centre) {
  // The unit's point and its new place are equally far from the centre of turn, and the centre
  // lies square to the unit's axis at the cut-in point, `offset` along it. So it is where the
  // bisector of the move meets that perpendicular. The answer is 0 when there is a centre and
  // nonzero when there is none.
  if (!location || !point || !centre) return 1;
  const double g = Bearing(*point, location->Point);
  // A point on the unit's axis gives no centre.
  if (SameDirection(location->Angle, g) || SameDirection(location->Angle, g + kPi)) return 1;
  sPoint mid;
  CalcMidPt(&location->Point, point, &mid);
  const double b = std::fabs(offset) + 10;
  const sPoint mid2 = Ahead(mid, b, g + kHalfPi);
  const sPoint p = Ahead(location->Point, offset, location->Angle);
  const sPoint p2 = Ahead(p, b, location->Angle + kHalfPi);
  return CalcIntersectionPt(&mid, &mid2, &p, &p2, centre);
}

// ArcEndHeading without flags, with the point `offset` ahead of P given.
double HeadingAtArcEnd(double heading, const sPoint* p, const sPoint& ahead, const sPoint* q) {
  // The chord's middle and the point `ahead` both see the line from P to the centre of turn under
  // a right angle, so all four lie on one circle. On it the angle at `ahead` between P and the
  // middle is half the turn, and that is also the angle between the heading and the bearing from
  // the middle to `ahead`. A bearing 0.1 off the heading thus means a turn of 0.2.
  sPoint mid;
  CalcMidPt(p, q, &mid);
  return modAngle(heading + 2 * modAngle(Bearing(mid, ahead) - heading));
}

// With a flag set the offset is not used and the unit's own point is taken to move along the
// heading: the chord then leaves the heading by half the turn. FinishPathStep asks for this, among
// other cases, where the cut-in lies almost on the coupling.
double ArcEndHeading(double heading, double offset, const sPoint* p, const sPoint* q, int32_t flag1, int32_t flag2) {
  if (!(flag1 || flag2)) return HeadingAtArcEnd(heading, p, Ahead(*p, offset, HeadingTurn(heading)), q);
  return modAngle(heading + 2 * modAngle(Bearing(*p, *q) - heading));
}

// Finds the centre of the circle that joins start and target and is square to the heading at `a`
// ahead of P, then the steering of the axle `b` ahead of P from c over its distance to that
// centre. The sign follows the target's side. It answers 0 for a target straight ahead or behind,
// and when the lines do not meet.
double CalcSteeringAngleToPoint(double heading, double a, double b, double c, const sPoint* p, const sPoint* target,
                                const sPoint* start) {
  const double g = Bearing(*start, *target);
  if (SameDirection(heading, g) || SameDirection(heading, g + kPi)) return 0;
  sPoint centre;
  if (AimCentre(heading, a, p, target, start, &centre) != 0) return 0;
  const sPoint axle = Ahead(*p, b, heading);
  const double distance = Distance2D(&centre, &axle);
  const double angle = std::atan(c / distance);
  return modAngle(g - heading) < 0 ? -angle : angle;
}

double CalcAimAngleToPoint(double heading, double a, const sPoint* p, const sPoint* target, const sPoint* start) {
  const double g = Bearing(*start, *target);
  if (SameDirection(heading, g) || SameDirection(heading, g + kPi)) return 0;
  sPoint centre;
  if (AimCentre(heading, a, p, target, start, &centre) != 0) return 0;
  const double distance = Distance2D(&centre, p);
  if (distance == 0) return 0;
  const double angle = std::asin(std::clamp(a / distance, -1.0, 1.0));
  return modAngle(g - heading) < 0 ? -angle : angle;
}

// Writes only the point of the next unit, from this unit's point, angle and cut-in; the next
// unit's angle is left to the caller. So units have to be placed from front to back. `turn`, when
// given, must hold the cosine and sine of location->Angle, which are then kept for HeadingTurn.
int32_t PlaceTrailingUnit(const SpineUnit* unit, int32_t first, double steering, const UnitLocation* before,
                          const UnitLocation* location, UnitLocation* next, const double* turn) {
  if (!unit || !location || !next) return 1;
  // A unit's heading is the one its next step's cut-in arc starts from
  // (ArcEndHeading) and the one its path line point turns by, so its turn
  // is kept for those.
  next->Point = Ahead(location->Point, unit->RearCouplingOffset,
                      turn ? KeepArcEndTurn(location->Angle, Turn{turn[0], turn[1]}) : HeadingTurn(location->Angle));
  if (unit->RearCouplingLength == 0) return 1;
  const double q = first || !before ? steering : modAngle(before->Angle - location->Angle);
  const double d = location->EFCutInPtOffset - unit->EFSteeredAxleOffset;
  double e = 0;
  if (unit->RearCouplingOffset != d && q != 0) {
    // k is the radius of the turn at the cut-in point. With k = 6000 and the cut-in 600 beyond the
    // coupling, the coupling's rear part swings by atan(600 / 6000), about 0.0997, off the unit's
    // axis. With d = 0 the radius is 0 and the part stays in line.
    const double k = d / std::tan(q);
    if (k != 0) e = std::atan((location->EFCutInPtOffset - unit->RearCouplingOffset) / k);
  }
  next->Point = Ahead(next->Point, unit->RearCouplingLength, location->Angle + e);
  return 1;
}

int32_t CalculatePathPointLocations(PathPoint* point) {
  PathHeader* path = point ? PathOf(point) : nullptr;
  const int32_t units = UnitCountOf(path);
  if (!path || units == 0) return 1;
  const UnitLocation* locations = UnitLocationsOf(point);
  if (path->VerticalClearance) {
    point->Location[0] = Ahead(locations[0].Point, SpineUnitOf(path, 0)->EFSteeredAxleOffset, locations[0].Angle);
    point->Location[1] = point->Location[0];
    return 1;
  }
  const PathModel* model = point->Model ? point->Model : FirstModel(path);
  if (!model) return 1;
  for (int32_t d : {kForwards, kReverse}) {
    const CalculatedModelMode* mode = model->Modes[d];
    const int32_t u = std::clamp(model->UnitOffset[d].PathUnitNumber, 0, units - 1);
    const double length = mode ? mode->PathLocationPointLength : 0;
    const double heading = locations[u].Angle;
    // OffsetPolarToPoint2D's arithmetic. A point straight ahead of the unit
    // (the usual case) turns by the heading, whose turn the step has just
    // worked out for the unit's trailing one.
    const double angle = heading + (mode ? mode->PathLocationPointXYAngle : 0);
    const Turn turn =
        std::bit_cast<uint64_t>(angle) == std::bit_cast<uint64_t>(heading) ? HeadingTurn(heading) : TurnOf(angle);
    const sPoint& base = locations[u].Point;
    point->Location[d] = sPoint{base.x + length * turn.Cos, base.y + length * turn.Sin, 0.0};
  }
  return 1;
}

int32_t CalculateCutInOffsets(PathHeader* path, PathPoint* point) {
  const int32_t units = UnitCountOf(path);
  if (!path || !point || units == 0) return 1;
  const PathSection* section = point->Section;
  const PathSection* first = FirstSection(path);
  const int32_t d = section ? section->Direction : (first ? first->Direction : kForwards);
  const double rear = section ? section->RequestedRearSteering : 0;
  const PathModel* model = point->Model ? point->Model : FirstModel(path);
  const double v = SignedSpeed(model, d);
  // A path's first point has no step behind it and serves as its own predecessor: angles and old
  // offsets are then read from the point itself.
  const PathPoint* before = PreviousPoint(point) ? PreviousPoint(point) : point;
  const UnitLocation* b = UnitLocationsOf(before);
  UnitLocation* p = UnitLocationsOf(point);
  const int32_t s = path->SpineVehicle->SteeredSpineUnit;
  for (int32_t i = 0; i < units; ++i) {
    const SpineUnit* unit = SpineUnitOf(path, i);
    // Most units need no angle: their fixed axle is the cut-in.
    if (FixedAxleCutin(*unit, v, model, &p[i].EFCutInPtOffset)) continue;
    double angle = 0;
    // The angle is the one that bends the turn at this unit: the steering for the steered unit,
    // the articulation to the unit ahead for units behind it, and to the unit behind for units
    // ahead of it. It comes from the point before, as the new angles are not known yet. Without a
    // steered unit it stays 0.
    if (s >= 0) {
      if (i == s)
        angle = before->PhysicalSteeringAngle;
      else if (i > s)
        angle = modAngle(b[i - 1].Angle - b[i].Angle);
      else
        angle = modAngle(b[i].Angle - b[i + 1].Angle);
    }
    p[i].EFCutInPtOffset = b[i].EFCutInPtOffset;
    CutinOffset(unit, v, model, rear, &p[i].EFCutInPtOffset, angle, 1);
  }
  return 1;
}

PathPoint* GetFreePathPointWithCutIns(PathHeader* path, PathSection* section) {
  PathPoint* point = GetFreePathPoint(path, section);
  if (point) CalculateCutInOffsets(path, point);
  return point;
}

// Needs the angles and cut-ins of the units and the point of the first one; it fills in the other
// points. Each unit is placed from the one before it, so the order is front to back. The last call
// writes the entry after the last unit, its rear end: a record holds one location more than there
// are units.
int32_t CalculateSpinePointsFromAngles(PathHeader* path, PathPoint* point, int32_t recalculateLocations) {
  const int32_t units = UnitCountOf(path);
  if (!path || !point || units == 0) return 1;
  UnitLocation* l = UnitLocationsOf(point);
  PlaceTrailingUnit(SpineUnitOf(path, 0), 1, point->PhysicalSteeringAngle, nullptr, &l[0], &l[1]);
  for (int32_t i = 1; i < units; ++i) PlaceTrailingUnit(SpineUnitOf(path, i), 0, 0, &l[i - 1], &l[i], &l[i + 1]);
  if (recalculateLocations) CalculatePathPointLocations(point);
  return 1;
}

// At the ends it returns the given points themselves, in between the path's scratch point, which
// the next call overwrites. A caller must not keep or change the result as if it were its own.
PathPoint* CalculateIntermediatePPt(PathHeader* path, PathPoint* first, PathPoint* last, double ratio) {
  if (!first) return last;
  if (!last || ratio <= 0) return first;
  if (ratio >= 1) return last;
  const int32_t units = UnitCountOf(path);
  if (!path || units == 0) return first;
  if (!path->ScratchPoint) path->ScratchPoint = GetFreeFloatingPathPoint(path);
  PathPoint* p = path->ScratchPoint;
  if (!p) return first;
  p->Header.Parent = path;
  p->Section = last->Section;
  p->Model = last->Model;
  // Angles blend along the shorter way round: half way between 3.1 and -3.1
  // is pi, not 0.
  auto blend = [ratio](double a, double b) { return modAngle(a + modAngle(b - a) * ratio); };
  p->PhysicalSteeringAngle = first->PhysicalSteeringAngle +
                             (last->PhysicalSteeringAngle - first->PhysicalSteeringAngle) * ratio;
  p->VirtualSteeringAngle = first->VirtualSteeringAngle +
                            (last->VirtualSteeringAngle - first->VirtualSteeringAngle) * ratio;
  const UnitLocation* f = UnitLocationsOf(first);
  const UnitLocation* l = UnitLocationsOf(last);
  UnitLocation* out = UnitLocationsOf(p);
  // Angles are blended for the units, but a point only for the first. Blending each point by
  // itself would change the distances between couplings, so the others are placed anew from the
  // blended angles. Cut-ins come unblended from the first point.
  for (int32_t i = 0; i <= units; ++i) {
    out[i].Angle = blend(f[i].Angle, l[i].Angle);
    out[i].EFCutInPtOffset = f[i].EFCutInPtOffset;
  }
  out[0].Point = {f[0].Point.x + (l[0].Point.x - f[0].Point.x) * ratio,
                  f[0].Point.y + (l[0].Point.y - f[0].Point.y) * ratio,
                  f[0].Point.z + (l[0].Point.z - f[0].Point.z) * ratio};
  CalculateSpinePointsFromAngles(path, p, 1);
  return p;
}

// ---------------------------------------------------------------------------
// Limits

double UnitsMaxArticulationAngle(PathHeader* path, PathModel* model, int32_t unitIndex, int32_t ignoreLimits) {
  // An answer of pi means no limit: it is given for an index out of range, for a unit without a
  // limit, and for a limit that comes out as 0 or as pi and more.
  const int32_t units = UnitCountOf(path);
  if (!path || unitIndex < 0 || unitIndex >= units) return kPi;
  if (!model) model = FirstModel(path);
  const SpineUnit* unit = SpineUnitOf(path, unitIndex);
  const double value = path->VerticalClearance ? unit->MaxVerticalArticulationAngle : unit->MaxArticulationAngle;
  if (value == 0) return kPi;
  double answer = value;
  if (!ignoreLimits && model && model->LimitArticMode != 0) {
    // The angle limit counts whole degrees: 30.5 degrees limits to 30.
    const double limit = std::fabs((model->LimitArticAngle / 1000) * kPi / 180);
    const double b = (model->LimitArticMode & kLimitArticAngle) ? std::min(value, limit) : value;
    answer = b;
    if (model->LimitArticMode & kLimitArticPercent) {
      // The percentage is held in hundredths: 5000 leaves half of the unit's own angle, so 1.2
      // becomes 0.6. When both limits apply the smaller one wins, except that an angle limit of 0
      // gives way to the percentage.
      const double percent = std::fabs(model->LimitArticPercent / 10000.0 * value);
      answer = b == 0 ? percent : std::min(b, percent);
    }
  }
  return answer == 0 || answer >= kPi ? kPi : answer;
}

// Has two uses: with `percent` the value is a fraction of the allowed angle, otherwise an angle to
// be clamped to it. Either way the result is within a quarter turn to each side, and 0 for a
// vehicle without a steered unit.
double RestrictRequestedSteeringAngle(PathHeader* path, PathModel* model, PathSection*, int32_t unitSelector,
                                      int32_t direction, int32_t virtualLock, int32_t percent, double value) {
  if (!path || !path->SpineVehicle || path->SpineVehicle->SteeredSpineUnit < 0) return 0;
  if (!model) model = FirstModel(path);
  const int32_t steered = path->SpineVehicle->SteeredSpineUnit;
  double allowed = 0;
  bool articulated = false;
  if (unitSelector != 0) {
    // When the driven unit is not the steered one, it is steered through its joint. A joint goes
    // by the number of its rear unit, so the first unit's joint is that of unit 1.
    const int32_t end = unitSelector == 1 && direction == kReverse ? UnitCountOf(path) - 1 : 0;
    if (steered != end) {
      // Steered through the articulation of the leading unit.
      articulated = true;
      allowed = std::min(UnitsMaxArticulationAngle(path, model, std::max(end, 1), virtualLock), kHalfPi);
    }
  }
  if (!articulated) {
    const CalculatedModelMode* mode = ModeOf(model, direction);
    if (mode) allowed = virtualLock ? mode->MaxLockAngle : mode->MaximumLockFactor * mode->MaxLockAngle;
  }
  double result = 0;
  if (percent) {
    // A fraction may overdrive the lock by up to half: a value of 2 counts as 1.5, so 0.6 allowed
    // gives 0.9.
    if (value > 0) result = std::min(value, 1.5) * allowed;
    if (value < 0) result = std::max(value, -1.5) * allowed;
  } else {
    result = Clamp(modAngle(value), allowed);
  }
  return Clamp(result, kHalfPi);
}

int32_t CalcMaxLocakAngle(PathHeader* path, PathPoint* point, double* angle, int32_t virtualLock) {
  if (!path || !angle) return 1;
  if (!point) point = LastPoint(path);
  // A point in a section answers for that section's model and direction; without one the first
  // model's forwards mode is asked. A vehicle that has no steered unit gets 0 in both cases, and
  // the return value is 1 whatever the outcome.
  if (point && point->Section) {
    PathSection* section = point->Section;
    *angle = RestrictRequestedSteeringAngle(path, section->Model, section, 0, section->Direction, virtualLock, 1,
                                            1.0);
    return 1;
  }
  *angle = 0;
  if (!path->SpineVehicle || path->SpineVehicle->SteeredSpineUnit < 0) return 1;
  const CalculatedModelMode* mode = ModeOf(FirstModel(path), kForwards);
  if (mode) *angle = Clamp(virtualLock ? mode->MaxLockAngle : mode->MaximumLockFactor * mode->MaxLockAngle, kHalfPi);
  return 1;
}

int32_t IsInstantSteeringAllowed(PathHeader* path, PathSection* section) {
  if (!path || !section || !section->Model) return 1;
  const PathModel* model = section->Model;
  const int32_t d = section->Direction == kReverse ? kReverse : kForwards;
  const CalculatedModelMode* mode = model->Modes[d];
  if (!mode || mode->CalculationMode <= 0) return 1;
  const PathPoint* first = FirstPoint(path);
  const PathPoint* last = LastPoint(path);
  if (first && (first == last || NextPoint(first) == last))
    return (model->NonDirectionalOverrideFlags & kOverrideInstantSteering) ||
                   (model->OneOffOverrideFlags & kOverrideInstantSteering)
               ? 1
               : 0;
  const PathSection* previous = PreviousSection(section);
  if (!previous) return 0;
  // Past this line an override counts only for the section's first step: the path's last point is
  // then the section's start or, with the new point already in the path, the one after it.
  if (!last || (last != section->StartPoint && PreviousPoint(last) != section->StartPoint)) return 0;
  if (model != previous->Model && (model->OneOffOverrideFlags & kOverrideInstantSteering)) return 1;
  const int32_t directional = d == kForwards ? model->ForwardOverrideFlags : model->ReverseOverrideFlags;
  if (section->Direction != previous->Direction && (model->DirectionalOverrideFlags & kOverrideInstantSteering) &&
      (directional & kOverrideInstantSteering))
    return 1;
  return 0;
}

int32_t CalcSecondaryOrLinkedVirtualSteeringAngle(PathHeader* path, PathPoint* point, int32_t unitIndex,
                                                  int32_t noLimit, int32_t* limited, double* angle,
                                                  int32_t* noCentre, sPoint* centre) {
  // The outputs other than `centre` get their values for nothing found first, so an early return
  // leaves them defined, and each may be null. The result is 1 for a unit with linkages and -1 for
  // one without; whether there is a centre is told by noCentre.
  if (limited) *limited = 0;
  if (noCentre) *noCentre = 1;
  if (angle) *angle = 0;
  const int32_t units = UnitCountOf(path);
  if (!path || !point || unitIndex < 0 || unitIndex >= units) return -1;
  const SpineUnit* unit = SpineUnitOf(path, unitIndex);
  const UnitLocation& here = UnitLocationsOf(point)[unitIndex];
  int32_t result = 1;
  if (unit->TotalLinkages == 0) {
    result = -1;
  } else {
    sPoint c;
    bool found = false;
    const PathPoint* before = PreviousPoint(point);
    const PathPoint* after = NextPoint(point);
    if (before) {
      const UnitLocation& b = UnitLocationsOf(before)[unitIndex];
      found = CalcCenterOfTurn(b.EFCutInPtOffset, &b, &here.Point, &c) == 0;
    } else if (after) {
      found = CalcCenterOfTurn(here.EFCutInPtOffset, &here, &UnitLocationsOf(after)[unitIndex].Point, &c) == 0;
    } else {
      double q = 0;
      if (unitIndex == path->SpineVehicle->SteeredSpineUnit)
        q = point->PhysicalSteeringAngle;
      else if (unitIndex != 0)
        q = modAngle(here.Angle - UnitLocationsOf(point)[unitIndex - 1].Angle);
      if (q != 0) {
        const sPoint cut = Ahead(here.Point, here.EFCutInPtOffset, here.Angle);
        const double d = std::fabs(here.EFCutInPtOffset - unit->EFSteeredAxleOffset);
        c = Ahead(cut, d / std::tan(q), here.Angle - kHalfPi);
        found = true;
      }
    }
    if (found) {
      const sPoint e = Ahead(here.Point, unit->EFAxleOffset, here.Angle);
      // Wheels that roll about the centre stand square to the line from it, so the angle is what u
      // lacks to a quarter turn: u = 1.5 gives -0.0708 and u = -1.5 gives 0.0708.
      const double u = modAngle(here.Angle - Bearing(c, e));
      if (angle) *angle = u < 0 ? u + kHalfPi : u - kHalfPi;
      if (noCentre) *noCentre = 0;
      if (centre) *centre = c;
    }
  }
  // A unit whose secondary steering is being worked has its angle on record. That replaces the
  // geometric one, also when no centre was found, unless the caller asks for no limit.
  if (!noLimit && unit->MaxVirtualSecondarySteeringAngle != 0 && (point->StatusFlags & kPointSecondaryBits)) {
    if (angle) *angle = point->VirtualSecondarySteeringAngle;
    if (limited) *limited = 1;
  }
  return result;
}

// ---------------------------------------------------------------------------
// One step

void ResetStepWork(PathHeader* path, PathSection* section, StepWork* work) {
  if (!work) return;
  std::memset(static_cast<void*>(work), 0, sizeof *work);
  work->Path = path;
  work->Section = section;
  work->CachedSteering = section ? section->RequestedSteeringAngle : 0;
}

namespace {

// The end of the steered axle's arc: it turns about a centre at d / sin q
// from it.
sPoint SteeredAxleArcEnd(const sPoint& previousAxle, double heading, double length, double steering,
                         double offset) {
  // Turning q with the offset's sign gives r the sign of the steering, whichever side of the axle
  // the cut-in lies on. t0 is the direction of travel at the start and length / r the turn, so a
  // length of 5 on a radius of 10 turns by 0.5. The steering must not be 0.
  const double q = offset < 0 ? -steering : steering;
  const double r = offset / std::sin(q);
  const double t0 = q + kPi + heading;
  const double t1 = t0 + length / r;
  const Turn start = TurnOf(t0);
  const Turn end = TurnOf(t1);
  return {previousAxle.x + r * (end.Sin - start.Sin), previousAxle.y + r * (start.Cos - end.Cos), 0};
}

}  // namespace

int32_t ArcStep(PathSection* section, StepWork* work, const SpineUnit* unit, const UnitLocation* previous,
                const sPoint* previousAxle, double length, double steering, double offset, UnitLocation* location,
                sPoint* axle) {
  // The steered axle moves first and the unit follows: its new heading comes from the axle's
  // chord, and its point is set from the axle's new place. The cut-in offset in `location` is left
  // as it is. On -1 the location is not written, but the arc has been counted.
  if (work) ++work->ArcCount;
  sPoint a;
  if (section && (section->StatusFlags & kSectionBearingReached)) {
    a = Ahead(*previousAxle, std::fabs(length), section->RequestedBearing);
  } else if (std::fabs(steering) <= kStraight) {
    // A unit's angle points from its front to its rear, so a forwards step, whose length is
    // positive, goes against it.
    a = Ahead(*previousAxle, -length, previous->Angle);
  } else {
    // With the cut-in on the steered axle (d = 0) there is no centre.
    if (offset == 0) return -1;
    a = SteeredAxleArcEnd(*previousAxle, previous->Angle, length, steering, offset);
  }
  location->Angle = ArcEndHeading(previous->Angle, offset, previousAxle, &a, 0, 0);
  const Turn turn = TurnOf(location->Angle);
  KeepArcEndTurn(location->Angle, turn);
  location->Point = Ahead(a, -unit->EFSteeredAxleOffset, turn);
  if (axle) *axle = a;
  return 1;
}

void StartArcTrials(const PathSection* section, StepWork* work, const SpineUnit* unit, const UnitLocation* previous,
                    const sPoint* previousAxle, double length, double offset, ArcTrials* out,
                    const double* headingTurn) {
  // Works out once what trials of different steerings from one place share: the straight end, the
  // point at the cut-in and the heading's turn. headingTurn, if given, must be the cosine and sine
  // of previous->Angle. The trials keep the pointer to the work, so the work must outlive them.
  out->Work = work;
  out->AxleOffset = unit->EFSteeredAxleOffset;
  out->Heading = previous->Angle;
  out->Length = length;
  out->Offset = offset;
  out->PreviousAxle = *previousAxle;
  const Turn heading = headingTurn ? Turn{headingTurn[0], headingTurn[1]} : TurnOf(previous->Angle);
  out->BearingReached = section && (section->StatusFlags & kSectionBearingReached);
  out->Straight = out->BearingReached ? Ahead(*previousAxle, std::fabs(length), section->RequestedBearing)
                                      : Ahead(*previousAxle, -length, heading);
  out->Ahead = Ahead(*previousAxle, offset, heading);
  out->HeadingCos = heading.Cos;
  out->HeadingSin = heading.Sin;
}

bool ArcTrialLanes(const ArcTrials& trials, int32_t count, const double* steering, UnitLocation* location,
                   sPoint* axle, double* cosine, double* sine) {
  // All or nothing: it answers false before it counts or writes anything, so a caller can then
  // take the same steerings one by one through ArcTrial. That happens for a bearing drive, an
  // offset of 0, a count out of range, and a steering that is nearly straight or NaN. `axle` may
  // be null, `cosine` and `sine` may not.
  if (count < 1 || count > kArcTrialLanes || trials.BearingReached || trials.Offset == 0) return false;
  for (int32_t k = 0; k < count; ++k)
    if (!(std::fabs(steering[k]) > kStraight)) return false;
  if (trials.Work) trials.Work->ArcCount += count;
  // SteeredAxleArcEnd, HeadingAtArcEnd and the point's placing, a stage at a time.
  const double offset = trials.Offset;
  const sPoint& p = trials.PreviousAxle;
  double r[kArcTrialLanes], t0[kArcTrialLanes], t1[kArcTrialLanes], angle[kArcTrialLanes];
  Turn start[kArcTrialLanes], end[kArcTrialLanes], turn[kArcTrialLanes];
  sPoint a[kArcTrialLanes];
  for (int32_t k = 0; k < count; ++k) {
    const double q = offset < 0 ? -steering[k] : steering[k];
    r[k] = offset / std::sin(q);
    t0[k] = q + kPi + trials.Heading;
  }
  for (int32_t k = 0; k < count; ++k) t1[k] = t0[k] + trials.Length / r[k];
  for (int32_t k = 0; k < count; ++k) start[k] = TurnOf(t0[k]);
  for (int32_t k = 0; k < count; ++k) end[k] = TurnOf(t1[k]);
  for (int32_t k = 0; k < count; ++k)
    a[k] = {p.x + r[k] * (end[k].Sin - start[k].Sin), p.y + r[k] * (start[k].Cos - end[k].Cos), 0};
  for (int32_t k = 0; k < count; ++k) angle[k] = HeadingAtArcEnd(trials.Heading, &p, trials.Ahead, &a[k]);
  for (int32_t k = 0; k < count; ++k) turn[k] = TurnOf(angle[k]);
  for (int32_t k = 0; k < count; ++k) {
    location[k].Angle = angle[k];
    location[k].Point = Ahead(a[k], -trials.AxleOffset, turn[k]);
    if (axle) axle[k] = a[k];
    cosine[k] = turn[k].Cos;
    sine[k] = turn[k].Sin;
  }
  return true;
}

namespace {

constexpr double kSeriesReach = 1.25;  // the series below hold to the last place up to this angle

// sin(x) / x and cos(x) from x squared, |x| at most kSeriesReach: the Taylor
// series, cut where the next term is below a unit in the last place, summed
// in pairs of terms (Estrin's scheme) so that the sum waits on few products
// in turn.
double SinOverX(double x2) {
  constexpr double f3 = 6.0, f5 = f3 * 20, f7 = f5 * 42, f9 = f7 * 72, f11 = f9 * 110, f13 = f11 * 156,
                   f15 = f13 * 210, f17 = f15 * 272, f19 = f17 * 342;
  const double x4 = x2 * x2, x8 = x4 * x4;
  const double a0 = 1 - x2 * (1 / f3), a1 = 1 / f5 - x2 * (1 / f7), a2 = 1 / f9 - x2 * (1 / f11),
               a3 = 1 / f13 - x2 * (1 / f15), a4 = 1 / f17 - x2 * (1 / f19);
  return (a0 + x4 * a1) + x8 * ((a2 + x4 * a3) + x8 * a4);
}

double CosOf(double x2) {
  constexpr double f2 = 2.0, f4 = f2 * 12, f6 = f4 * 30, f8 = f6 * 56, f10 = f8 * 90, f12 = f10 * 132,
                   f14 = f12 * 182, f16 = f14 * 240, f18 = f16 * 306, f20 = f18 * 380;
  const double x4 = x2 * x2, x8 = x4 * x4;
  const double a0 = 1 - x2 * (1 / f2), a1 = 1 / f4 - x2 * (1 / f6), a2 = 1 / f8 - x2 * (1 / f10),
               a3 = 1 / f12 - x2 * (1 / f14), a4 = 1 / f16 - x2 * (1 / f18);
  return (a0 + x4 * a1) + x8 * ((a2 + x4 * a3) + x8 * (a4 + x4 * (1 / f20)));
}

}  // namespace

// The arc of ArcTrial written in the previous heading's frame about the
// previous axle, where it is well conditioned for every steering: the axle
// moves along the chord 2 r sin(l / 2r) = l sin(x) / x, x = l sin q / 2d,
// at q + x from straight back, and the heading turns by twice the angle of
// the point ahead of the axle seen from the chord's middle, whose cosine and
// sine come from that point's offsets without an arctangent. Nothing of it
// depends on where the step starts or on its heading: that is
// PlaceArcEstimate's turn into place.
bool EstimateArcFrame(double offset, double length, double axleOffset, double steering, double pointLength,
                      double pointCos, double pointSin, ArcEstimateFrame* out) {
  constexpr double u = std::numeric_limits<double>::epsilon();
  // False says only that the estimate does not hold here; ArcTrial may still have an answer, as it
  // does for a straight step with an offset of 0.
  if (offset == 0) return false;
  double q = offset < 0 ? -steering : steering;
  if (std::fabs(steering) <= kStraight) q = 0;
  if (!(std::fabs(q) <= kSeriesReach)) return false;
  // The angle q + x from the sines and cosines of q and x, so that the
  // series of x need not wait on those of q + x.
  const double q2 = q * q;
  const double sinQ = q * SinOverX(q2), cosQ = CosOf(q2);
  // Half the angle that the step turns by. An offset of 3000, a length of 300 and sin q = 0.5 give
  // 0.5 * 300 / 6000 = 0.025, a turn of 0.05.
  const double x = sinQ * (length / (2 * offset));
  if (!(std::fabs(x) <= kSeriesReach)) return false;
  const double x2 = x * x;
  const double sinXOverX = SinOverX(x2);
  const double chord = length * sinXOverX;
  const double sinX = x * sinXOverX, cosX = CosOf(x2);
  const double cosPhi = cosQ * cosX - sinQ * sinX, sinPhi = sinQ * cosX + cosQ * sinX;
  const double ax = -chord * cosPhi, ay = -chord * sinPhi;
  // The point ahead of the previous axle seen from the chord's middle.
  const double mx = offset - ax / 2, my = -ay / 2;
  const double m2 = mx * mx + my * my;
  const double size = std::fabs(offset) + std::fabs(chord);
  // When the middle of the chord comes close to the point ahead, the direction between them is
  // mostly rounding. A straight step of 4 with an offset of -2 has its middle exactly there (mx =
  // -2 + 2 = 0) and is refused. The limit is a quarter of offset and chord together.
  if (!(m2 >= size * size / 16)) return false;
  const double inverse = 1 / m2;
  // The double angle from the offsets of its half: cos 2t = (mx * mx - my * my) / m2 and sin 2t =
  // 2 * mx * my / m2, so no square root is needed either.
  const double turnCos = (mx * mx - my * my) * inverse, turnSin = 2 * mx * my * inverse;
  const double px = ax - axleOffset * turnCos, py = ay - axleOffset * turnSin;
  const double gx = px + pointLength * (turnCos * pointCos - turnSin * pointSin);
  const double gy = py + pointLength * (turnCos * pointSin + turnSin * pointCos);
  out->Axle = {ax, ay, 0};
  out->Point = {px, py, 0};
  out->Guide = {gx, gy, 0};
  // Each step above rounds by a few units in the last place of its size; the
  // turn's by those of the middle's offsets over their length. Bounded here
  // some eight times over, with the frame's sums.
  const double lever = std::fabs(axleOffset) + std::fabs(pointLength);
  // The lever carries the turn's rounding out to the unit's point and the guide point. It is
  // weighted by the square of size over the middle's distance, so the bound grows as the step
  // nears the limit tested above.
  const double inFrame = 256 * u * (size + lever * (1 + size * size * inverse));
  out->Error = 2 * inFrame + 8 * u * (std::fabs(gx) + std::fabs(gy) + std::fabs(px) + std::fabs(py));
  return true;
}

bool EstimateArcTrial(const ArcTrials& trials, double steering, double pointLength, double pointCos, double pointSin,
                      ArcEstimate* out) {
  if (trials.BearingReached) return false;
  ArcEstimateFrame frame;
  return EstimateArcFrame(trials.Offset, trials.Length, trials.AxleOffset, steering, pointLength, pointCos, pointSin,
                          &frame) &&
         PlaceArcEstimate(trials, frame, out);
}

void ArcEstimateFrames::Drop(const ArcTrials& trials) {
  offset_ = std::bit_cast<uint64_t>(trials.Offset);
  length_ = std::bit_cast<uint64_t>(trials.Length);
  axleOffset_ = std::bit_cast<uint64_t>(trials.AxleOffset);
  entries_ = 0;
  next_ = 0;
}

const ArcEstimateFrames::Entry* ArcEstimateFrames::Add(const ArcTrials& trials, double steering) {
  // The entries form a ring: once all are filled the oldest is overwritten, so the pointer
  // returned holds only until its place comes round again. entries_ follows next_ upwards; the
  // wrap to 0 sets it to kEntries, and the max holds it there. A steering without an estimate is
  // stored too, with Applies false.
  Entry& e = entry_[next_];
  next_ = (next_ + 1) % kEntries;
  entries_ = std::max(entries_, next_ == 0 ? kEntries : next_);
  e.Steering = std::bit_cast<uint64_t>(steering);
  e.Applies = EstimateArcFrame(trials.Offset, trials.Length, trials.AxleOffset, steering, pointLength_, pointCos_,
                               pointSin_, &e.Frame);
  return &e;
}

int32_t ArcTrial(const ArcTrials& trials, double steering, UnitLocation* location, sPoint* axle, double* cosine,
                 double* sine) {
  // The same arc as ArcStep, from the values that StartArcTrials prepared, but the kept turns are
  // not touched: the new heading's turn goes to the caller, who can hand it to PlaceTrailingUnit.
  // On -1 nothing but the count has changed.
  if (trials.Work) ++trials.Work->ArcCount;
  sPoint a;
  if (trials.BearingReached || std::fabs(steering) <= kStraight) {
    a = trials.Straight;
  } else {
    if (trials.Offset == 0) return -1;
    a = SteeredAxleArcEnd(trials.PreviousAxle, trials.Heading, trials.Length, steering, trials.Offset);
  }
  location->Angle = HeadingAtArcEnd(trials.Heading, &trials.PreviousAxle, trials.Ahead, &a);
  const Turn turn = TurnOf(location->Angle);
  location->Point = Ahead(a, -trials.AxleOffset, turn);
  if (axle) *axle = a;
  *cosine = turn.Cos;
  *sine = turn.Sin;
  return 1;
}

int32_t StepSteeredUnit(PathHeader* path, PathSection* section, StepWork* work, int32_t driveMode, double length,
                        PathPoint* previous, const UnitLocation* previousLocation, PathPoint* point,
                        UnitLocation* location, UnitLocation* after, double* steering) {
  // Places the driven unit at its new angle and point, and the coupling behind it.
  // location->EFCutInPtOffset must be set beforehand, since the arc is built on it. On -1 `point`
  // may already be partly written.
  if (!path || !section || !previous || !point || !previousLocation || !location) return -1;
  const int32_t d = section->Direction == kReverse ? kReverse : kForwards;
  const int32_t e = DrivenUnit(path, driveMode, d);
  const SpineVehicle* vehicle = path->SpineVehicle;
  if (e < 0 || !section->StartPoint || !vehicle || vehicle->SteeredSpineUnit < 0) return -1;
  const int32_t s = vehicle->SteeredSpineUnit;
  const SpineUnit& u = *SpineUnitOf(path, e);
  const PathModel* model = section->Model;
  const CalculatedModelMode* mode = ModeOf(model, d);
  if (!model || !mode) return -1;
  if (!work) work = &section->StepWork;
  // 1. The work belongs to one steering of one section of one path.
  if (work->Path != path || work->Section != section || section->RequestedSteeringAngle != work->CachedSteering ||
      previous == section->StartPoint || section->ResetStepWork) {
    // Work kept from another steering, section or path would carry its tangent circle into this
    // drive. A step from the section's start point begins anew for the same reason.
    ResetStepWork(path, section, work);
    section->ResetStepWork = 0;
  }
  ++work->StepCount;
  if (d == kReverse && mode->CalculationMode == 3) return -1;

  point->StatusFlags = 0;
  double f = driveMode != 0 ? previous->VirtualSteeringAngle : previous->PhysicalSteeringAngle;
  double g = 0;
  bool tangential = false;
  const double requested = section->RequestedSteeringAngle;
  // Picks g, the steering held through this step, and the point's steering at its end. A driven
  // unit that is not the steered one, an unchanged request or an instant-steering override takes
  // the request at once; mode 3 is left to the tangential branches; the rest turn at a limited
  // rate.
  auto chooseSteering = [&]() {
    g = 0;
    tangential = false;
    if (section->StatusFlags & kSectionBearingReached) return;
    if (f == requested || IsInstantSteeringAllowed(path, section) || e != s) {
      point->VirtualSteeringAngle = g = requested;
      if (!(section->StatusFlags & kSectionHeadingStop)) point->StatusFlags = kPointSteeringSettled;
    } else if (mode->CalculationMode == 3) {
      tangential = true;
    } else {
      // The rate is per storage interval, so half an interval at a rate of 0.05 allows 0.025. From
      // 0.1 towards 0.3 the step then ends at 0.125 and drives its arc with the mean, 0.1125. In
      // reverse with several units it drives with the end value.
      const double h = length * mode->MaxStepAngularRate / model->StorageIntervalInDU;
      const double moved = requested > f ? std::min(requested, f + h) : std::max(requested, f - h);
      point->VirtualSteeringAngle = moved;
      g = vehicle->NumberOfSpines > 1 && d == kReverse ? moved : (f + moved) / 2;
    }
  };
  chooseSteering();
  if (steering) *steering = g;
  // The unit's heading is the last step's arc end: its turn is kept.
  const sPoint a = Ahead(previousLocation->Point, u.EFSteeredAxleOffset, HeadingTurn(previousLocation->Angle));
  point->StepLengthInDU = std::fabs(length);
  const double l = d == kReverse ? -length : length;

  const Turn lineTurn = TurnOf(mode->PathLocationPointXYAngle);
  const double x0 = mode->PathLocationPointLength * lineTurn.Cos;
  const double y0 = mode->PathLocationPointLength * lineTurn.Sin;
  const bool lineOnAxle = mode->PathLocationPointLength == u.EFSteeredAxleOffset &&
                          mode->PathLocationPointXYAngle == 0 && mode->PathLocationPointXZAngle == 0 &&
                          mode->PathLocationPointYZAngle == 0;
  auto lineOf = [&](const UnitLocation& at) {
    const sPolarPoint offset{mode->PathLocationPointLength, mode->PathLocationPointXYAngle, 0, 0};
    sPoint out;
    OffsetPolarToPoint2D(&at.Point, at.Angle, &offset, &out);
    return out;
  };
  // The direction in which the steered wheels roll over the ground. Angles point to the rear, so
  // forwards adds pi, and rear-steered wheels count the steering the other way.
  auto wheelsBearing = [&](const UnitLocation& at, double steer) {
    double h = u.RearSteered ? at.Angle - steer : at.Angle + steer;
    if (d == kForwards) h += kPi;
    return modAngle(h);
  };

  // The second pass runs only when the first one crossed the bearing sought. It repeats the step
  // from the same start in bearing mode, and that mode leaves the loop before the crossing test.
  for (int32_t pass = 0; pass < 2; ++pass) {
    const double dd = location->EFCutInPtOffset - u.EFSteeredAxleOffset;
    sPoint axle;
    if (tangential && lineOnAxle) {
      // The path line point is the steered axle itself here, so the axle runs on the circle at
      // once. Its radius is the one that the requested steering holds in a steady turn, r = dd /
      // sin theta.
      const double theta = requested;
      const double alpha = previousLocation->Angle + kPi + previous->VirtualSteeringAngle;
      double turn = 0;
      if (std::fabs(theta) <= kStraight) {
        axle = Ahead(a, l, alpha);
      } else {
        if (dd == 0) return -1;
        const double r = dd / std::sin(theta);
        const sPoint centre = Ahead(a, r, alpha + kHalfPi);
        turn = l / r;
        axle = Ahead(centre, r, alpha - kHalfPi + turn);
      }
      location->Angle = ArcEndHeading(previousLocation->Angle, dd, &a, &axle, 0, 0);
      // The steering is what is left of the travel direction after the unit's own turn. With a
      // steering of 0.1 at heading 1.0, a turn of 0.05 and a new heading of 1.02, it is 0.1 + 1.0
      // + 0.05 - 1.02 = 0.13.
      point->PhysicalSteeringAngle = point->VirtualSteeringAngle =
          modAngle(previous->VirtualSteeringAngle + previousLocation->Angle + turn - location->Angle);
      if (steering) *steering = point->PhysicalSteeringAngle;
      location->Point = Ahead(axle, -u.EFSteeredAxleOffset, location->Angle);
    } else if (tangential) {
      const double theta = requested == 0 ? 1e-13 : requested;
      if (work->ArcCount == 0 && work->TangentCircleSet == 0) {
        // This is the circle on which the path line point runs once the requested steering holds.
        // With dd = 4, tan theta = 0.5, y0 = 0 and the line point 6 from the cut-in, e0 is 8 and
        // the squared radius 36 + 64 = 100.
        const double e0 = theta >= 0 ? y0 + dd / std::tan(theta) : dd / std::tan(theta) - y0;
        const double along = location->EFCutInPtOffset - x0;
        work->TangentRadiusSquared = along * along + e0 * e0;
        work->TangentCircleSet = 1;
        if (ArcStep(section, work, &u, previousLocation, &a, l, f, dd, location, &axle) != 1) return -1;
        const sPoint oldLine = lineOf(*previousLocation);
        const sPoint newLine = lineOf(*location);
        sPoint mid;
        CalcMidPt(&oldLine, &newLine, &mid);
        // The centre lies on the bisector of the line point's first move, at the height that puts
        // both ends on the circle: a radius of 10 and half a chord of 6 give 8. The max keeps the
        // root defined when the chord is longer than the circle is wide.
        const double half = Distance2D(&oldLine, &newLine) / 2;
        const double rise = std::sqrt(std::max(0.0, work->TangentRadiusSquared - half * half));
        const double chord = Bearing(oldLine, newLine);
        const bool right = d == kForwards ? theta <= 0 : theta >= 0;
        work->TangentCentre = Ahead(mid, rise, chord + (right ? -kHalfPi : kHalfPi));
        work->CachedStepLength = l;
        work->CachedLocation = *location;
        work->CachedAxlePoint = axle;
      } else {
        // A later step drives on from where the step before it ended (the
        // first step's arc end would hold the unit there), with the steering
        // that step found.
        if (ArcStep(section, work, &u, previousLocation, &a, l, f, dd, location, &axle) != 1) return -1;
      }
      // The steering that keeps the path line point on the circle.
      const UnitLocation start = *location;
      const sPoint startAxle = Ahead(start.Point, u.EFSteeredAxleOffset, start.Angle);
      double steer = 0;
      // Bisects for the steering with which one more step from the new place ends on the circle:
      // outside it the steering grows to theta's side, inside it shrinks. From pi / 4 down to
      // 1e-11 that takes 37 arcs, and the steps add up to less than a quarter turn. Only the
      // steering is taken over; the unit stays where this step put it.
      double step = std::copysign(kPi / 4, theta);
      UnitLocation trial = start;
      while (std::fabs(step) >= kStraight) {
        trial.EFCutInPtOffset = start.EFCutInPtOffset;
        if (ArcStep(section, work, &u, &start, &startAxle, l, steer, dd, &trial, nullptr) != 1) return -1;
        const sPoint line = lineOf(trial);
        const double f2 = Distance2DSQRD(&line, &work->TangentCentre);
        steer += work->TangentRadiusSquared < f2 ? step : -step;
        step /= 2;
      }
      point->PhysicalSteeringAngle = point->VirtualSteeringAngle = steer;
      if (steering) *steering = steer;
    } else {
      if (ArcStep(section, work, &u, previousLocation, &a, l, g, dd, location, &axle) != 1) return -1;
      if (section->StatusFlags & kSectionBearingReached) {
        // In bearing mode the steering is an outcome: the angle between the bearing the axle
        // follows and the way the unit now faces. At 1e-4 or less it is set to 0 and the steering
        // is flagged as settled.
        const double facing = d == kForwards ? location->Angle + kPi : location->Angle;
        double error = u.RearSteered ? modAngle(facing - section->RequestedBearing)
                                     : modAngle(section->RequestedBearing - facing);
        if (std::fabs(error) <= kSettledHeading) {
          error = 0;
          point->StatusFlags |= kPointSteeringSettled;
        }
        point->VirtualSteeringAngle = error;
        if (driveMode == 0) point->PhysicalSteeringAngle = error;
      }
    }
    if (section->StatusFlags & kSectionBearingReached) break;
    // Did the steered wheels cross the bearing over this step?
    const double newSteer = driveMode == 0 && !tangential ? point->VirtualSteeringAngle : point->PhysicalSteeringAngle;
    const double before = wheelsBearing(*previousLocation, previous->PhysicalSteeringAngle);
    const double now = wheelsBearing(*location, newSteer);
    bool crossed = false;
    if (section->StatusFlags & kSectionBearingToTarget) {
      const double r0 = modAngle(before - Bearing(a, section->RequestedPoint));
      const double r1 = modAngle(now - Bearing(axle, section->RequestedPoint));
      // A change of sign alone would also show where the difference jumps from 3.1 to -3.1, with
      // the wheels facing away. Asking for both to be within a quarter turn leaves crossings such
      // as 0.02 to -0.01.
      crossed = fsign(r0) != fsign(r1) && std::fabs(r0) < kHalfPi && std::fabs(r1) < kHalfPi;
      if (crossed) section->RequestedBearing = Bearing(a, section->RequestedPoint);
    } else if (section->StatusFlags & kSectionHeadingStop) {
      const double r0 = modAngle(before - section->RequestedBearing);
      const double r1 = modAngle(now - section->RequestedBearing);
      crossed = fsign(r0) != fsign(r1) && std::fabs(r0) < kHalfPi && std::fabs(r1) < kHalfPi;
    }
    if (!crossed) break;
    // Repeat the step in bearing mode so that it ends on the bearing.
    section->StatusFlags |= kSectionBearingReached;
    point->StatusFlags = 0;
    f = driveMode != 0 ? previous->VirtualSteeringAngle : previous->PhysicalSteeringAngle;
    chooseSteering();
  }
  PlaceTrailingUnit(&u, 1, point->VirtualSteeringAngle, nullptr, location, after);
  return 1;
}

int32_t CalculateSecondarySteeringStep(PathSection* section, PathPoint* previous, PathPoint* point, int32_t i,
                                       const SpineUnit* unit, double cutin, const UnitLocation* c,
                                       UnitLocation* locations) {
  // The unit's front point in `locations` must already be placed. This gives the unit its angle,
  // in the steered case also its cut-in, and then places the point of the unit behind it. `c` is
  // the same unit before the step.
  PathHeader* path = PathOf(point);
  UnitLocation& dl = locations[i];
  const double m = unit->MaxVirtualSecondarySteeringAngle;
  if (m != 0) {
    point->StatusFlags &= ~kPointSecondaryBits;
    const PathModel* model = section->Model;
    if (section->Direction == kForwards && unit->LinkageOverrideMinECO == unit->LinkageOverrideMaxECO && model) {
      double target = 0;
      double from = 0;
      const bool previousBits = (previous->StatusFlags & kPointSecondaryBits) != 0;
      if (model->NonDirectionalOverrideFlags & kManualSecondarySteering) {
        point->StatusFlags |= kPointSecondarySteering;
        // The request runs from 0 to 1 with its middle at 0.5: 0.75 with m = 0.6 gives 0.6 * 2 *
        // 0.25 = 0.3, and 0 and 1 give the full angle to either side.
        target = m * 2 * (section->RequestedRearSteering - 0.5);
        if (previousBits)
          from = previous->VirtualSecondarySteeringAngle;
        else
          CalcSecondaryOrLinkedVirtualSteeringAngle(path, previous, i, 0, nullptr, &from, nullptr, nullptr);
      } else if (previousBits &&
                 !(previous->Section == section && (previous->StatusFlags & kPointSecondaryOnTarget))) {
        // When manual steering has ended, the unit is let back at the same limited rate to the
        // angle it would take by following freely. The flags carry this from step to step until
        // the target has been reached within the same section.
        point->StatusFlags |= kPointSecondarySteering | kPointSecondaryFree;
        from = previous->VirtualSecondarySteeringAngle;
        CalcSecondaryOrLinkedVirtualSteeringAngle(path, previous, i, 1, nullptr, &target, nullptr, nullptr);
      }
      if (point->StatusFlags & kPointSecondarySteering) {
        const PathModelSteering& forwards = model->Steering[kForwards];
        double most = 0;
        if (point->StepLengthInDU != 0) {
          if (unit->SecondarySteeringLtoLTime == 0 || forwards.SpeedInUnits == 0) {
            most = 4 * m;
          } else {
            const double speed = forwards.SpeedInUnits * (forwards.SpeedUnits ? forwards.SpeedUnits->Factor : 1.0);
            // The time of the step as a share of the time from lock to lock, times the full range
            // 2 * m: a step that takes 0.5 out of 6 with m = 0.6 allows 0.1.
            most = (point->StepLengthInDU / PathScale(path)) / speed * 2 * m / unit->SecondarySteeringLtoLTime;
          }
        }
        double v = std::clamp(target, from - most, from + most);
        point->VirtualSecondarySteeringAngle = v;
        if (v == target) point->StatusFlags |= kPointSecondaryOnTarget;
        // Where the unit's rear axles now point.
        const double t = Bearing(c->Point, dl.Point);
        const double w = modAngle(t - (c->Angle + kPi));
        const double a = EffectiveAxleOffset(unit, 0, 0, 1);
        const double f = unit->EFAxleOffset;
        if (v != 0 && f != 0 && f != a) v = std::atan(a / (f / std::tan(v)));
        const sPoint x = Ahead(c->Point, a, c->Angle);
        sPoint z;
        bool placed = false;
        // The centre of turn is where the perpendicular to the front point's move meets the one to
        // the rear wheels. When move and wheels are within 1e-4 of parallel there is no useful
        // centre, and the unit keeps its heading and cut-in.
        if (std::fabs(w - v) > 1e-4 &&
            CalcBearingsIntersectionPt(&c->Point, t + kHalfPi, &x, modAngle(v + c->Angle - kTwoPi) + kHalfPi, &z) == 0) {
          const double rz = Distance2D(&z, &x);
          const double small = std::floor(std::fabs(path->SpineVehicle ? point->Model->StorageIntervalInDU / 500 : 0));
          if (std::fabs(std::fabs(w) - kHalfPi) <= 1e-4 || rz < small) {
            dl.Angle = Bearing(dl.Point, x);
            dl.EFCutInPtOffset = a;
          } else {
            // The front point's turn about z is given to the axle point x as well, and the line
            // between the two new places is the new heading. The cut-in is then the foot of the
            // perpendicular from z on that line.
            const double turned = modAngle(Bearing(z, dl.Point) - Bearing(z, c->Point));
            const sPoint moved = Ahead(z, rz, Bearing(z, x) + turned);
            dl.Angle = Bearing(dl.Point, moved);
            sPoint foot;
            NearestPointOnBearing(&dl.Point, dl.Angle, 0, &z, &foot);
            dl.EFCutInPtOffset = Distance2DAlongBearing(&dl.Point, dl.Angle, &foot);
          }
          placed = true;
        }
        if (!placed) {
          dl.Angle = c->Angle;
          dl.EFCutInPtOffset = c->EFCutInPtOffset;
        }
      }
    }
  }
  if (m == 0 || !(point->StatusFlags & kPointSecondaryBits)) {
    point->VirtualSecondarySteeringAngle = 0;
    // The trailer follows its cut-in point.
    dl.Angle = ArcEndHeading(c->Angle, cutin, &c->Point, &dl.Point, 0, 0);
  }
  PlaceTrailingUnit(unit, 0, 0, &locations[i - 1], &dl, &locations[i + 1]);
  return 1;
}

int32_t FinishPathStep(PathSection* section, int32_t driveMode, int32_t c, int32_t check, int32_t steeringDone,
                       int32_t force, double, PathPoint* previous, PathPoint* point) {
  // Completes a step whose driven unit c, with the point behind it, StepSteeredUnit has placed. A
  // broken limit gives -1 with a flag on the point, but the point stays placed and its length is
  // counted; nothing is put back here.
  PathHeader* path = PathOf(point);
  const SpineVehicle* vehicle = path->SpineVehicle;
  const int32_t units = vehicle->NumberOfSpines;
  const int32_t s = vehicle->SteeredSpineUnit;
  UnitLocation* p = UnitLocationsOf(point);
  const UnitLocation* b = UnitLocationsOf(previous);
  int32_t status = 1;

  // 1. The units ahead of the driven one are dragged by their rear coupling.
  for (int32_t i = c; i >= 1; --i) {
    // The loop goes from the driven unit to the front, as each unit is set from the one behind it:
    // the coupling is at p[i].Point, and the unit's own point lies |r| from it against the new
    // angle.
    const SpineUnit& ahead = *SpineUnitOf(path, i - 1);
    const double e = p[i - 1].EFCutInPtOffset;
    const double r = ahead.RearCouplingOffset;
    const double dd = e - r;
    double angle = 0;
    if (std::fabs(e / 100) > std::fabs(dd) || dd > 0)
      angle = ArcEndHeading(b[i - 1].Angle, dd, &b[i].Point, &p[i].Point, 1, 0);
    else
      angle = ArcEndHeading(b[i - 1].Angle, dd, &b[i].Point, &p[i].Point, 0, 0);
    p[i - 1].Angle = angle;
    p[i - 1].Point = Ahead(p[i].Point, -std::fabs(r), angle);
  }
  // 2. The units behind it follow.
  bool internal = false;
  // Runs front to back, because each call places the point that the next unit's call starts from.
  for (int32_t i = c + 1; i < units; ++i) {
    if (CalculateSecondarySteeringStep(section, previous, point, i, SpineUnitOf(path, i), p[i].EFCutInPtOffset, &b[i],
                                       p) != 1) {
      point->StatusFlags |= kPointInternalError;
      internal = true;
      break;
    }
  }
  if (!internal) {
    // 3. The steering the step gave the steered unit.
    if (s >= 0 && steeringDone && c == s) {
      point->PhysicalSteeringAngle = point->VirtualSteeringAngle;
    } else if (s >= 0) {
      // The step did not steer this unit directly, so its wheels' angle is read back from its
      // motion about its centre of turn: the sine is the cut-in's distance from the axle over the
      // centre's distance. The min holds the quotient within asin's range, and angles under 5e-5
      // count as straight.
      const SpineUnit& steered = *SpineUnitOf(path, s);
      const sPoint oldAxle = Ahead(b[s].Point, steered.EFSteeredAxleOffset, b[s].Angle);
      const sPoint newAxle = Ahead(p[s].Point, steered.EFSteeredAxleOffset, p[s].Angle);
      sPoint centre;
      double angle = 0;
      if (CalcCenterOfTurn(b[s].EFCutInPtOffset, &b[s], &p[s].Point, &centre) == 0) {
        const double e = Distance2D(&centre, &oldAxle);
        if (e != 0) {
          angle = std::asin(std::min(1.0, std::fabs(b[s].EFCutInPtOffset - steered.EFSteeredAxleOffset) / e));
          const sPoint along = Ahead(b[s].Point, 1000, b[s].Angle);
          if (SideOfLine(&centre, &b[s].Point, &along) > 0) angle = -angle;
          if (std::fabs(angle) < 5e-5) angle = 0;
        }
      }
      point->PhysicalSteeringAngle = angle;
      // The step's length is the path of the steered axle.
      const double chord = Bearing(oldAxle, newAxle);
      sPoint pivot;
      const bool straight = SameDirection(chord, p[s].Angle) || SameDirection(chord, p[s].Angle + kPi);
      if (straight || CalcCenterOfTurn(p[s].EFCutInPtOffset, &b[s], &p[s].Point, &pivot) != 0) {
        point->StepLengthInDU = Distance2D(&oldAxle, &newAxle);
      } else {
        // The length is taken along the arc, not the chord: a turn of 0.5 at a radius of 10 counts
        // 5, where the chord is about 4.95.
        const double turned = modAngle(Bearing(pivot, newAxle) - Bearing(pivot, oldAxle));
        point->StepLengthInDU = std::fabs(Distance2D(&pivot, &newAxle) * turned);
      }
    }
    point->DriveModeUsed = driveMode;
    // 5. The limits.
    if (force || !steeringDone || c != s) {
      const CalculatedModelMode* mode = ModeOf(section->Model, section->Direction);
      const double limit = s >= 0 && mode ? Clamp(mode->MaximumLockFactor * mode->MaxLockAngle, kHalfPi) : 0;
      if (std::fabs(point->PhysicalSteeringAngle) > limit) {
        point->StatusFlags |= kPointOverSteered;
        status = -1;
      } else if (mode && mode->CalculationMode != 3 && !IsInstantSteeringAllowed(path, section)) {
        const double allowed = point->StepLengthInDU * mode->MaxStepAngularRate / section->Model->StorageIntervalInDU;
        // The change allowed grows with the step's length, a full storage interval allowing the
        // whole rate. The 1e-11 keeps rounding from failing a step that is exactly at the limit.
        if (std::fabs(point->PhysicalSteeringAngle - previous->PhysicalSteeringAngle) > allowed + 1e-11) {
          point->StatusFlags |= kPointTurnedTooFast;
          status = -1;
        }
      }
    }
    // The articulation is checked whenever asked, also for steps of the
    // steered unit, whose steering checks are left out above.
    if (check) {
      for (int32_t j = units - 1; j >= 1 && status == 1; --j) {
        if (std::fabs(modAngle(p[j - 1].Angle - p[j].Angle)) > UnitsMaxArticulationAngle(path, section->Model, j, 0)) {
          point->StatusFlags |= kPointOverArticulated;
          status = -1;
        }
      }
    }
  }
  // 6.
  CalculatePathPointLocations(point);
  // The first step replaces the total and later ones add to it. This relies on TakePathStep
  // raising TotalSteps only after this call.
  if (section->TotalSteps == 0)
    section->TotalLengthInDU = point->StepLengthInDU;
  else
    section->TotalLengthInDU += point->StepLengthInDU;
  point->DistanceFromStartofPathInDU = previous->DistanceFromStartofPathInDU + point->StepLengthInDU;
  return internal ? -1 : status;
}

int32_t TakePathStep(PathHeader* path, PathSection* section, int32_t driveMode, double length, int32_t check) {
  if (!path || !section || !path->SpineVehicle) return -1;
  const int32_t d = section->Direction == kReverse ? kReverse : kForwards;
  const int32_t steered = path->SpineVehicle->SteeredSpineUnit;
  int32_t k = driveMode;
  int32_t c = DrivenUnit(path, k, d);
  if (k == 1 && c == steered) k = 0;
  // Taken before the new point is asked for, so that it is the point the step starts from.
  PathPoint* previous = LastPoint(path);
  PathPoint* point = GetFreePathPointWithCutIns(path, section);
  if (!previous || !point) return -1;
  // Until the step places it, the point stands where the vehicle stood: a
  // refused step leaves the vehicle in place, flagged.
  const int32_t units = UnitCountOf(path);
  for (int32_t i = 0; i <= units; ++i) {
    UnitLocationsOf(point)[i].Point = UnitLocationsOf(previous)[i].Point;
    UnitLocationsOf(point)[i].Angle = UnitLocationsOf(previous)[i].Angle;
  }
  point->Location[0] = previous->Location[0];
  point->Location[1] = previous->Location[1];
  point->DistanceFromStartofPathInDU = previous->DistanceFromStartofPathInDU;
  if (k != 0 && k != 1) {
    point->StatusFlags = kPointInternalError;
    return -1;
  }
  double steering = 0;
  int32_t status = -1;
  if (c >= 0)
    status = StepSteeredUnit(path, section, nullptr, k, length, previous, &UnitLocationsOf(previous)[c], point,
                             &UnitLocationsOf(point)[c], &UnitLocationsOf(point)[c + 1], &steering);
  if (status == 1)
    status = FinishPathStep(section, k, c, check, 1, 0, steering, previous, point);
  else
    point->StatusFlags |= kPointInternalError;
  ++section->TotalSteps;
  return status;
}
