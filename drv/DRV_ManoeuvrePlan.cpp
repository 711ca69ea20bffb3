// Manoeuvre planning for a vehicle with one steered end: with the steered end
// leading the vehicle turns at full lock until its steered wheels point along
// the target bearing (optionally swinging out and overshooting first); with
// it trailing the vehicle turns until straightening would leave it on the
// bearing. A target point adds a straight approach whose length is searched
// so that the drive passes the point as closely as it can. Every trial is
// taken back: the path and the section end as they began.
#include <algorithm>
#include <cmath>

#include "drv/DRV_Manoeuvre.h"
#include "drv/DRV_PATHCMD.h"
#include "lib_geom.h"

namespace {

// The pass caps bound the two approach searches. When a cap is reached, the plan of the last build
// stays in place, however far it still ends from the point.
constexpr int32_t kLeadingApproachPasses = 24;
constexpr int32_t kTrailingApproachPasses = 32;
constexpr int32_t kBisections = 32;
constexpr int32_t kReachSteps = 1000;
// An angle below this counts as zero, both for the steering still to be unwound and for the
// heading error left after a turn.
constexpr double kSettled = 1e-4;

// Whatever is not kReverse counts as forwards, so the result can index a point's Location array.
int32_t DirectionOf(const PathSection* section) { return section->Direction == kReverse ? kReverse : kForwards; }
double StepLength(const PathSection* section) { return section->Model->StorageIntervalInDU; }
const sPoint& LocationOf(const PathSection* section, const PathPoint* point) {
  return point->Location[DirectionOf(section)];
}
double Wheels(PathHeader* path, PathSection* section) {
  return GetSteeredWheelsBearing(path, section, LastPoint(path));
}
sPoint AxlePoint(PathHeader* path, PathPoint* point) {
  sPoint out{};
  GetSteeredAxlePoint(path, nullptr, point, &out);
  return out;
}
double BearingTo(const sPoint& from, const sPoint& to) { return std::atan2(to.y - from.y, to.x - from.x); }
bool ToPoint(const PathSection* section) { return section->Command == kCommandPointBearing; }
// Reads StopFlags, so the planners call it before they zero that field.
bool FitPoint(const PathSection* section) {
  return section->Command == kCommandPointBearing ||
         (section->StopFlags & (kStopTargetPoint | kStopPassTarget | kStopBearingToTarget)) != 0;
}

// Side 1 (positive steering) or 2 from an aim angle and the direction.
int32_t SideFromAim(double r, int32_t direction) {
  // Reverse mirrors the choice: an aim angle of 0.3 gives side 1 forwards and side 2 in reverse.
  // Dead ahead, at 0, falls to side 1 forwards and side 2 in reverse.
  if (direction == kForwards) return r < 0 ? 2 : 1;
  return r < 0 ? 1 : 2;
}

// The sign of the resulting request carries the side from here on. The leading builder reads it
// for its step marks and negates it for the overturns.
void SetFullLock(PathHeader* path, PathSection* section, int32_t side) {
  section->RequestedSteeringAngle = RestrictRequestedSteeringAngle(
      path, section->Model, section, section->DriveMode, DirectionOf(section), 0, 1, side == 1 ? 1.0 : -1.0);
}

int32_t ChosenSide(const PathSection* section) {
  // The two low bits hold the user's choice. 0 leaves the side to the planner, 1 is side 1, and
  // both 2 and 3 give side 2.
  const int32_t flags = section->RequestedDriveFlags & 3;
  return flags == 0 ? 0 : (flags == 1 ? 1 : 2);
}

// Drives `length` in trial chunks of the step length from `budget`; the
// length actually driven comes back.
double DriveChunks(PathHeader* path, PathSection* section, double length, int32_t* status) {
  // The driven length is measured on the path instead of being taken from the request, so it is
  // still right when a chunk fails early. With a length of zero or less, status is left as the
  // caller set it, which is why callers start it at 1.
  const double from = LastPoint(path)->DistanceFromStartofPathInDU;
  double left = length;
  const double step = StepLength(section);
  while (left > 0) {
    *status = DriveTrialChunk(path, section, 0, &left, step);
    if (*status != 1) break;
  }
  return LastPoint(path)->DistanceFromStartofPathInDU - from;
}

// The overturn lead-in: the fewest steps after which reversing the lock
// swings the steered axle out by the requested reach, bounded by the budget
// left in steps.
int32_t LeadInSteps(PathHeader* path, PathSection* section, double budget, double limit) {
  const double step = StepLength(section);
  // Bounds the linear search. With a budget of 10 and a step of 0.5, n can run up to 21, one past
  // the 20 whole steps; DriveLeadIn stops by itself once the budget is used up.
  const double most = std::floor(budget / step);
  int32_t n = 0;
  for (;;) {
    ++ManoeuvreTracing().LeadInProbes;
    double reach = 0;
    const int32_t status = ProbeOverturnReach(path, section, n, limit, &reach);
    // The wanted reach is capped at twice the remaining budget, so a short budget does not search
    // for a swing it has no room for: with budget 3 and limit 10, a reach of 6 is enough. A failed
    // probe also ends the search and keeps the current n.
    if (reach >= std::min(2 * budget, limit) || status != 1) break;
    ++n;
    if (n > most) break;
  }
  return n;
}

// Drives up to n chunks of the step length from the budget.
int32_t DriveLeadIn(PathHeader* path, PathSection* section, int32_t n, double* budget) {
  int32_t status = 1;
  // The caller's budget is handed straight to the trial chunks, so it shrinks as the lead-in is
  // driven. With n at 0 nothing is driven and the status is 1.
  for (int32_t i = 0; i < n && *budget > 0; ++i) {
    status = DriveTrialChunk(path, section, 0, budget, StepLength(section));
    if (status != 1) break;
  }
  return status;
}

}  // namespace

// ---------------------------------------------------------------------------
// Steered end leading

int32_t PlanManoeuvreSteerLeading(PathHeader* path, PathSection* section, double overturnAngle, ManoeuvrePlan* plan) {
  if (!path || !section || !plan || !LastPoint(path)) return -1;
  ClearManoeuvrePlan(plan);
  // Only a vehicle steered on its first unit can be planned here. The plan has been cleared by
  // now, so the caller is left with an empty one and a failed section.
  if (path->SpineVehicle->SteeredSpineUnit != 0) {
    section->StatusFlags |= kSectionFailed;
    return -1;
  }
  // Snapshot a holds the state on entry and is put back at the end. Snapshot b is saved once the
  // side and the full lock are set, so that each further pass starts from the same point with that
  // choice already made.
  SectionSnapshot a{};
  SectionSnapshot b{};
  SaveSectionSnapshot(path, section, &a);
  // Command and StopFlags are evaluated here because StopFlags is zeroed just below, and FitPoint
  // depends on it.
  const bool toPoint = ToPoint(section);
  const bool fitPoint = FitPoint(section);
  double target = section->RequestedBearing;
  section->StatusFlags = 0;
  section->StopFlags = 0;
  int32_t side = ChosenSide(section);
  if (side == 0) {
    const double h = Wheels(path, section);
    if (fitPoint) {
      // The aim angle runs from the bearing of the steered wheels to the line from the steered
      // axle to the point; its sign picks the side.
      const double r = modAngle(BearingTo(AxlePoint(path, LastPoint(path)), section->RequestedPoint) - h);
      side = SideFromAim(r, DirectionOf(section));
    } else {
      side = modAngle(section->RequestedBearing - h) >= 0 ? 1 : 2;
    }
  }
  SetFullLock(path, section, side);
  SaveSectionSnapshot(path, section, &b);
  PathPoint* start = LastPoint(path);
  // Copied before the first build, because the search compares where the point lay from the start
  // with where it lies from the end of each trial.
  const sPoint startLocation = LocationOf(section, start);
  const double startHeading = GetSteeredWheelsBearing(path, section, start);
  BuildManoeuvreSteerLeading(path, section, 0, fitPoint, toPoint, &target, overturnAngle, plan);
  if (fitPoint) {
    const sPoint aim = section->RequestedPoint;
    const int32_t side0 = SideOfBearing(&startLocation, startHeading, &aim);
    double u = 0;
    double f = 0;
    // Searches the approach length u. If the point has changed sides, u is kept as lower bound f
    // and grows by the miss; otherwise u shrinks by the miss, or is halved towards f once f is
    // non-zero. For example, a side change at u = 3 with a miss of 0.5 gives f = 3 and u = 3.5; if
    // the side then matches again, the next u is 3.25.
    for (int32_t pass = 0; pass < kLeadingApproachPasses; ++pass) {
      const sPoint& at = LocationOf(section, LastPoint(path));
      const double err = Distance2D(&aim, &at);
      if (err < section->Model->MaxDriveToErrorInDU) break;
      const int32_t now = SideOfBearing(&at, Wheels(path, section), &aim);
      if (now != side0) {
        f = u;
        u += err;
      } else if (f == 0) {
        u -= err;
        // A negative approach cannot be driven, so the plan of the last build is kept.
        if (u <= 0) break;
      } else {
        u = (u + f) / 2;
      }
      ++ManoeuvreTracing().ApproachPasses;
      RestoreSectionSnapshot(path, section, &b);
      // toPoint is passed as 0 here: the first build has written the bearing it found into target,
      // and the later passes turn onto that fixed bearing while only the approach length varies.
      BuildManoeuvreSteerLeading(path, section, u, fitPoint, 0, &target, overturnAngle, plan);
    }
  }
  // Takes back the last trial together with the changed flags, steering and bearing. The plan is
  // what remains of the search.
  RestoreSectionSnapshot(path, section, &a);
  ReleaseSectionSnapshot(&b);
  ReleaseSectionSnapshot(&a);
  return 1;
}

int32_t BuildManoeuvreSteerLeading(PathHeader* path, PathSection* section, double approach, int32_t fitPoint,
                                   int32_t toPoint, double* targetBearing, double overturnAngle,
                                   ManoeuvrePlan* plan) {
  if (!path || !section || !targetBearing || !plan) return -1;
  // The sign of the lock at entry marks the steps. It is taken once, because the overturns flip
  // the requested steering later.
  const int32_t g = section->RequestedSteeringAngle < 0 ? -1 : 1;
  const double step = StepLength(section);
  int32_t cursor = 0;
  ClearManoeuvrePlan(plan);
  // Approach, overturns, turn and final run share this one budget. Setting it to 0 is also how a
  // phase keeps the later ones from driving.
  double budget = SectionBudget(section);
  section->StopFlags = 0;
  section->RequestedBearing = *targetBearing;
  int32_t status = 1;
  // Approach: straight on along the steered wheels.
  if (approach != 0) {
    // The lock is kept and put back after the approach, since the overturns and the main turn take
    // their direction from it.
    const double steering = section->RequestedSteeringAngle;
    section->RequestedBearing = Wheels(path, section);
    section->StatusFlags = (section->StatusFlags | kSectionBearingReached) & ~(kSectionHeadingStop | kSectionBearingToTarget);
    const double driven = DriveChunks(path, section, approach, &status);
    AddManoeuvreStep(path, section, plan, &cursor, 1, 0, g);
    section->RequestedSteeringAngle = steering;
    section->RequestedBearing = *targetBearing;
    // Charges what was really driven and clamps at 0. An approach that uses up the budget makes
    // turnEnded true below, and the turning phases are skipped.
    budget = std::max(0.0, budget - driven);
  }
  bool turnEnded = budget == 0;
  // Side overturn: swing out to the other side first.
  if (!turnEnded && status == 1 && overturnAngle != 0 && section->RequestedSideOverturnInDU > 0) {
    const double s0 = section->RequestedSteeringAngle;
    const int32_t flags = section->StatusFlags;
    section->StatusFlags = kSectionHeadingStop;
    section->RequestedSteeringAngle = -s0;
    const double h = Wheels(path, section);
    // The swing goes against the main turn. With s0 positive, wheels at 1.0 and an overturn angle
    // of 0.4, the lock is negative and the bearing to swing to is 0.6.
    section->RequestedBearing = -s0 > 0 ? modAngle(h + overturnAngle) : modAngle(h - overturnAngle);
    // The lock is already reversed at this point. The probe reverses it again by itself, so it
    // measures the swing out followed by the return on the main turn's lock.
    const int32_t n = LeadInSteps(path, section, budget, section->RequestedSideOverturnInDU);
    status = DriveLeadIn(path, section, n, &budget);
    // Added before the lock and bearing are put back, because the step is filled from the section
    // as it was driven.
    AddManoeuvreStep(path, section, plan, &cursor, 0, 1, g);
    section->RequestedSteeringAngle = s0;
    section->StatusFlags = flags;
    section->RequestedBearing = *targetBearing;
  }
  // Main turn at full lock until the steered wheels reach the bearing (or,
  // to a point, the line to it).
  if (!turnEnded && budget != 0 && status == 1) {
    section->StatusFlags &= ~(kSectionBearingReached | kSectionHeadingStop | kSectionBearingToTarget);
    section->StatusFlags |= toPoint ? kSectionBearingToTarget : kSectionHeadingStop;
    // Counts sign changes of the wheels' bearing. The third one ends the loop, so a vehicle that
    // keeps circling without meeting its bearing does not use up the whole budget.
    int32_t guard = 3;
    double previous = Wheels(path, section);
    while (guard != 0 && budget != 0 && !(section->StatusFlags & kSectionBearingReached)) {
      const double h = Wheels(path, section);
      if (fsign(h) != fsign(previous)) --guard;
      previous = h;
      status = DriveTrialChunk(path, section, 0, &budget, step);
      if (status != 1) break;
    }
    // When turning to a point, the bearing is known only now. It is handed back through
    // targetBearing for the later passes, and it must be read before the last step is dropped.
    if (toPoint) *targetBearing = section->RequestedBearing = Wheels(path, section);
    if (section->StatusFlags & kSectionBearingReached) {
      // The step that reached the bearing is taken back, and the final run or the overturn starts
      // from the point before it. Its length is credited first, because it is read from the point
      // that the drop removes.
      budget += LastPoint(path)->StepLengthInDU;
      DropLastPathStep(path, section);
    } else {
      budget = 0;
    }
    AddManoeuvreStep(path, section, plan, &cursor, 0, 0, g);
    turnEnded = guard == 0 || budget == 0 || status != 1;
  } else {
    turnEnded = true;
  }
  // Forward overturn: overshoot the bearing and turn back.
  if (!turnEnded && overturnAngle != 0 && section->RequestedForwardOverturnInDU > 0) {
    const int32_t flags = section->StatusFlags;
    const double bearing = section->RequestedBearing;
    section->StatusFlags = kSectionHeadingStop;
    const double h = Wheels(path, section);
    // The overshoot continues in the direction of the turn: with positive steering and wheels at
    // 1.5, an overturn angle of 0.3 gives 1.8. The lock is reversed after the step is recorded, so
    // the final run turns back onto the saved bearing.
    section->RequestedBearing =
        section->RequestedSteeringAngle > 0 ? modAngle(h + overturnAngle) : modAngle(h - overturnAngle);
    const int32_t n = LeadInSteps(path, section, budget, section->RequestedForwardOverturnInDU);
    status = DriveLeadIn(path, section, n, &budget);
    AddManoeuvreStep(path, section, plan, &cursor, 0, 1, 2 * g);
    section->RequestedSteeringAngle = -section->RequestedSteeringAngle;
    section->RequestedBearing = bearing;
    section->StatusFlags = flags;
  }
  // Final run onto the bearing.
  if (!turnEnded && budget != 0 && status == 1) {
    section->StatusFlags &= ~(kSectionBearingReached | kSectionHeadingStop | kSectionBearingToTarget);
    // Wheels exactly on the bearing hold it; with any difference, the run first turns onto it.
    section->StatusFlags |= section->RequestedBearing == Wheels(path, section) ? kSectionBearingReached
                                                                             : kSectionHeadingStop;
    // The whole remaining budget is driven. When a point is to be fitted, the trim below shortens
    // the result to the nearest approach.
    DriveChunks(path, section, budget, &status);
    budget = 0;
    AddManoeuvreStep(path, section, plan, &cursor, 0, 1, 2 * g);
  }
  if (fitPoint) {
    const sPoint aim = section->RequestedPoint;
    return TrimToNearestApproach(path, section, &aim, plan);
  }
  return status;
}

int32_t ProbeOverturnReach(PathHeader* path, PathSection* section, int32_t leadIn, double limit, double* reach) {
  if (!path || !section || !reach || !LastPoint(path)) return -1;
  SectionSnapshot snapshot{};
  SaveSectionSnapshot(path, section, &snapshot);
  const double step = StepLength(section);
  // The wheels' bearing and the axle position at entry define the line from which the swing is
  // measured.
  const double b = Wheels(path, section);
  const sPoint p0 = AxlePoint(path, LastPoint(path));
  auto take = [&]() {
    ++ManoeuvreTracing().TrialSteps;
    return TakePathStep(path, section, 0, step, 0);
  };
  // The direction in which the axle first moves off the line.
  int32_t status = take();
  if (status == 1) status = take();
  sPoint p1 = AxlePoint(path, LastPoint(path));
  DropLastPathStep(path, section);
  DropLastPathStep(path, section);
  // The sign of this angle tells on which side of the line the axle moves off. The two steps used
  // to find it have been taken back.
  const double a0 = modAngle(BearingTo(p0, p1) - b);
  if (leadIn != 0) {
    for (int32_t i = 0; i < leadIn; ++i) {
      status = take();
      if (status != 1) break;
    }
  } else {
    status = take();
    if (status == 1) status = take();
    DropLastPathStep(path, section);
    DropLastPathStep(path, section);
  }
  // Reverse the lock and measure how far out the axle swings.
  section->RequestedSteeringAngle = -section->RequestedSteeringAngle;
  // The lead-in may have changed the flags, so the ones from entry are put back before the return
  // swing. The bearing is moved by half a circle so that this swing does not aim at the overturn
  // bearing again.
  section->StatusFlags = snapshot.SectionCopy.StatusFlags;
  section->RequestedBearing = modAngle(section->RequestedBearing + kPi);
  const sPoint now = AxlePoint(path, LastPoint(path));
  *reach = DistanceToBearing(&p0, b, &now);
  double a = a0;
  // Follows the axle until the distance from the line stops growing, the limit is passed, the axle
  // crosses to the other side, a step fails or the step cap is reached. Distances of 0.2, 0.5, 0.6
  // and 0.55 under a limit of 1 leave a reach of 0.6.
  for (int32_t i = 0; i < kReachSteps && fsign(a) == fsign(a0) && status == 1; ++i) {
    status = take();
    p1 = AxlePoint(path, LastPoint(path));
    const double m = DistanceToBearing(&p0, b, &p1);
    a = modAngle(BearingTo(p0, p1) - b);
    if (m == 0 || m < *reach) break;
    *reach = m;
    // The distance is stored before this test, so the lead-in search sees a reach above its limit
    // and stops.
    if (m > limit) break;
  }
  RestoreSectionSnapshot(path, section, &snapshot);
  ReleaseSectionSnapshot(&snapshot);
  return status;
}

// ---------------------------------------------------------------------------
// Steered end trailing

int32_t ProbeStraightenedHeading(PathHeader* path, PathSection* section, double* heading, sPoint* location) {
  if (!path || !section || !LastPoint(path)) return -1;
  SectionSnapshot snapshot{};
  SaveSectionSnapshot(path, section, &snapshot);
  section->StatusFlags &= ~(kSectionHeadingStop | kSectionBearingToTarget);
  section->StopFlags = kStopLength;
  section->RequestedSteeringAngle = 0;
  double left = SectionBudget(section);
  // The vehicle goes on turning while its steering unwinds, so the drive runs until the wheels are
  // practically straight. If the budget runs out or a chunk fails, the heading at that point is
  // reported and the result is still 1.
  while (left != 0 && std::fabs(LastPoint(path)->PhysicalSteeringAngle) > kSettled) {
    if (DriveTrialChunk(path, section, 0, &left, StepLength(section)) != 1) break;
  }
  PathPoint* last = LastPoint(path);
  const double angle = UnitLocationsOf(last)[0].Angle;
  // Forwards, the unit's angle is turned by half a circle; in reverse it is used as it is. An
  // angle of 0.5 thus gives about -2.64 forwards. It has to be read before the restore, which
  // takes the trial points back.
  if (heading) *heading = modAngle(DirectionOf(section) == kReverse ? angle : angle + kPi);
  if (location) *location = LocationOf(section, last);
  RestoreSectionSnapshot(path, section, &snapshot);
  ReleaseSectionSnapshot(&snapshot);
  return 1;
}

int32_t PlanManoeuvreSteerTrailing(PathHeader* path, PathSection* section, ManoeuvrePlan* plan) {
  if (!path || !section || !plan || !LastPoint(path)) return -1;
  ClearManoeuvrePlan(plan);
  if (path->SpineVehicle->SteeredSpineUnit != 0) {
    section->StatusFlags |= kSectionFailed;
    return -1;
  }
  SectionSnapshot a{};
  SectionSnapshot b{};
  SaveSectionSnapshot(path, section, &a);
  const bool toPoint = ToPoint(section);
  const bool fitPoint = FitPoint(section);
  double target = section->RequestedBearing;
  section->StatusFlags = 0;
  section->StopFlags = 0;
  int32_t side = ChosenSide(section);
  if (side == 0) {
    if (fitPoint) {
      double heading = 0;
      sPoint p{};
      // The side is judged from where the vehicle would be once straightened, not from where it
      // stands, because it still turns while the steering unwinds.
      ProbeStraightenedHeading(path, section, &heading, &p);
      side = SideFromAim(modAngle(BearingTo(p, section->RequestedPoint) - heading), DirectionOf(section));
    } else {
      const double bearing = GetVehiclesBearing(path, section, LastPoint(path), 1);
      side = modAngle(section->RequestedBearing - bearing) >= 0 ? 1 : 2;
    }
  }
  SetFullLock(path, section, side);
  SaveSectionSnapshot(path, section, &b);
  PathPoint* start = LastPoint(path);
  const sPoint startLocation = LocationOf(section, start);
  const double startAngle = UnitLocationsOf(start)[0].Angle;
  BuildManoeuvreSteerTrailing(path, section, 0, fitPoint, toPoint, &target, plan);
  if (fitPoint) {
    const sPoint aim = section->RequestedPoint;
    // The sign of this angle records on which side of the vehicle's first unit the point lay at
    // the start.
    const double d0 = modAngle(BearingTo(startLocation, aim) - startAngle);
    double u = 0;
    for (int32_t pass = 0; pass < kTrailingApproachPasses; ++pass) {
      PathPoint* last = LastPoint(path);
      const double err = Distance2D(&aim, &LocationOf(section, last));
      if (err < section->Model->MaxDriveToErrorInDU) break;
      const double d = modAngle(BearingTo(LocationOf(section, last), aim) - UnitLocationsOf(last)[0].Angle);
      // A changed sign lengthens the approach by the miss, an unchanged one shortens it. From u =
      // 0, a miss of 5 on the other side gives 5, and a following miss of 1 on the original side
      // gives 4. Unlike the leading search, no lower bound is kept.
      if (fsign(d) != fsign(d0)) {
        u += err;
      } else {
        u -= err;
        if (u <= 0) break;
      }
      ++ManoeuvreTracing().ApproachPasses;
      RestoreSectionSnapshot(path, section, &b);
      // As in the leading planner, later passes get toPoint as 0 and reuse the bearing that the
      // first build left in target.
      BuildManoeuvreSteerTrailing(path, section, u, fitPoint, 0, &target, plan);
    }
  }
  ReleaseSectionSnapshot(&b);
  RestoreSectionSnapshot(path, section, &a);
  ReleaseSectionSnapshot(&a);
  return 1;
}

int32_t BuildManoeuvreSteerTrailing(PathHeader* path, PathSection* section, double approach, int32_t fitPoint,
                                    int32_t toPoint, double* targetBearing, ManoeuvrePlan* plan) {
  if (!path || !section || !targetBearing || !plan) return -1;
  const double step = StepLength(section);
  const double half = section->Model->MaxDriveToErrorInDU / 2;
  // Squared, because it is compared with a squared distance: a drive-to error of 10 gives 5 and
  // then 25.
  const double tolerance = half * half;
  int32_t cursor = 0;
  ClearManoeuvrePlan(plan);
  double budget = SectionBudget(section);
  section->StopFlags = 0;
  int32_t status = 1;
  if (approach != 0) {
    const double steering = section->RequestedSteeringAngle;
    section->StatusFlags &= ~(kSectionHeadingStop | kSectionBearingToTarget);
    // The approach is driven with the steering at 0, and the lock is put back afterwards for the
    // turn.
    section->RequestedSteeringAngle = 0;
    const double driven = DriveChunks(path, section, approach, &status);
    AddManoeuvreStep(path, section, plan, &cursor, 0, 0, 0);
    section->RequestedSteeringAngle = steering;
    budget = std::max(0.0, budget - driven);
  }
  if (budget != 0 && status == 1) {
    const sPoint aim = section->RequestedPoint;
    double a = 0;
    sPoint p{};
    ProbeStraightenedHeading(path, section, &a, &p);
    // u is the signed gap between the aim and the straightened heading one step earlier, and v in
    // the loop is the gap now. The turn is complete where the gap passes through zero.
    double u = modAngle((toPoint ? BearingTo(p, aim) : *targetBearing) - a);
    int32_t guard = 3;
    while (budget != 0 && status == 1) {
      const double previousA = a;
      ProbeStraightenedHeading(path, section, &a, &p);
      if (fsign(a) != fsign(previousA)) --guard;
      double v = 0;
      if (toPoint) {
        *targetBearing = BearingTo(LocationOf(section, LastPoint(path)), aim);
        v = modAngle(BearingTo(p, aim) - a);
      } else {
        v = modAngle(*targetBearing - a);
      }
      // Both gaps must be under a quarter circle. A change from 0.05 to -0.03 is a real crossing,
      // while one from 3.1 to -3.1 is merely the angle wrapping round on the far side.
      if (fsign(u) != fsign(v) && std::fabs(u) < kHalfPi && std::fabs(v) < kHalfPi) {
        // The straightened vehicle has just swung past its aim: find the
        // length of the last step at which it meets it.
        if (!toPoint) {
          // The first guess interpolates between the two gaps: 0.05 and -0.03 give 0.625 of the
          // step. If the heading is still off by kSettled or more, the halving below starts afresh
          // from half a step.
          status = RetakeLastStep(path, section, &budget, std::fabs(u) / (std::fabs(u) + std::fabs(v)) * step);
          ProbeStraightenedHeading(path, section, &a, nullptr);
          double w = modAngle(*targetBearing - a);
          double k = step / 2;
          double b = step / 2;
          for (int32_t pass = 0; pass < kBisections && std::fabs(w) >= kSettled; ++pass) {
            // Halved before use, so the trial lengths close in on the crossing: with a step of 1
            // the first is 0.5, the next 0.75 or 0.25, then an eighth further either way. A gap
            // with the sign of u means the turn is still too short.
            b /= 2;
            status = RetakeLastStep(path, section, &budget, k);
            ProbeStraightenedHeading(path, section, &a, nullptr);
            w = modAngle(*targetBearing - a);
            if (fsign(w) == fsign(u)) {
              u = w;
              k += b;
            } else {
              k -= b;
            }
          }
        } else {
          double k = step / 2;
          double b = step / 2;
          // For a point, the test is how far the line along the straightened heading passes from
          // it, not an angle. The first value comes from the probe after the full step.
          double e = DistanceToBearingSQRD(&p, a, &aim);
          for (int32_t pass = 0; pass < kBisections && e >= tolerance; ++pass) {
            b /= 2;
            status = RetakeLastStep(path, section, &budget, k);
            ProbeStraightenedHeading(path, section, &a, &p);
            v = modAngle(BearingTo(p, aim) - a);
            if (fsign(v) != fsign(u)) {
              k -= b;
            } else {
              u = v;
              k += b;
            }
            e = DistanceToBearingSQRD(&p, a, &aim);
          }
          *targetBearing = a;
        }
        break;
      }
      // The step is driven after the crossing test, so the next round compares the gap before it
      // with the gap after it.
      status = DriveTrialChunk(path, section, 0, &budget, step);
      u = v;
      // After three sign changes of the heading the turn is given up, and the vehicle straightens
      // from wherever it has got to.
      if (guard == 0) break;
    }
    // Recorded whether the turn met its aim or ran out of budget; the steering is still at the
    // lock here, before the straightening below sets it to 0.
    AddManoeuvreStep(path, section, plan, &cursor, 0, 0, 0);
    // Straighten and run on.
    if (budget != 0 && status == 1) {
      section->StatusFlags &= ~(kSectionHeadingStop | kSectionBearingToTarget);
      section->RequestedSteeringAngle = 0;
      // Uses up the rest of the budget, so the plan has enough length beyond the turn for the trim
      // to find the nearest approach to the point.
      DriveChunks(path, section, budget, &status);
      budget = 0;
      AddManoeuvreStep(path, section, plan, &cursor, 0, 0, 0);
    }
  }
  if (fitPoint) {
    const sPoint aim = section->RequestedPoint;
    return TrimToNearestApproach(path, section, &aim, plan);
  }
  return status;
}
