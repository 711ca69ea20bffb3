// Standard stepping of a section: a plain loop of steps of the steered unit,
// or, where another unit leads, a loop of steps of the leading unit that
// corrects over-steered steps with the steered unit and re-searches the
// steering to the target; after each step the limits, the section budget and
// the stop conditions are checked.
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "drv/DRV_PATH.h"
#include "drv/DRV_PATHCMD.h"
#include "drv/DRV_SectionSteps.h"
#include "lib_geom.h"

namespace {

// Drives one section of a path by taking steps until its length is used up, a stop condition is
// met or a step fails. CalculateStandardSectionSteps prepares the flags and the length, then
// chooses PlainLoop or CalculateLeadUnitSectionSteps; both pass each result to DriveSteeredStep,
// which judges the path's last point and counts met stops in a counter shared with the loop.
// MarkSectionResult then closes the section and hands its end point to the next one. The steering
// for a steered step travels in RequestedSteeringAngle, so it must be set before the step is
// taken.
constexpr double kOverSteerTolerance = 1e-6;
// Thirty-one halvings shrink the first bracket by a factor of about two billion, which bounds the
// search when no probe settles it.
constexpr int32_t kMostBisections = 31;

// Any value other than kReverse counts as forwards, so the result can index Modes and Location.
int32_t DirectionOf(const PathSection* section) { return section->Direction == kReverse ? kReverse : kForwards; }

// Null without a model, and the mode entry itself may be null, so the caller tests the result
// before reading it.
const CalculatedModelMode* ModeOf(const PathSection* section) {
  return section->Model ? section->Model->Modes[DirectionOf(section)] : nullptr;
}

// The finite check runs before anyone reads the new point. It throws, so a caller of the loops
// below needs a handler like the one in CalculateStandardSectionSteps.
int32_t Step(PathHeader* path, PathSection* section, int32_t driveMode, double length) {
  const int32_t status = TakePathStep(path, section, driveMode, length, 1);
  RequireFiniteStep(path);
  return status;
}

// The drive mode is fixed at 0 because the limited angle is meant for a step of the steered unit,
// even when the lead-unit loop asks for it.
double Limited(PathHeader* path, PathSection* section, double angle) {
  return RestrictRequestedSteeringAngle(path, section->Model, section, 0, DirectionOf(section), 0, 0, angle);
}

// Drops the last step and takes it again with the steered unit.
int32_t Retake(PathHeader* path, PathSection* section, double length) {
  // The drop comes first so that the new step starts from the point before the rejected one.
  // Pointers to the dropped point are stale afterwards, and the caller must have set the requested
  // steering already.
  DropLastPathStep(path, section);
  return Step(path, section, 0, length);
}

// The section test keeps the loop from eating into an earlier section's points if the anchor is
// not met.
void DropStepsAfter(PathHeader* path, PathSection* section, PathPoint* anchor) {
  while (LastPoint(path) != anchor && LastPoint(path)->Section == section) DropLastPathStep(path, section);
}

double SteeredWheels(PathHeader* path, PathSection* section, PathPoint* point) {
  return GetSteeredWheelsBearing(path, section, point);
}

// The aim error and the aiming steering of a two-unit vehicle at its last
// point.
void AimOf(PathHeader* path, PathSection* section, double* error, double* steering) {
  const PathPoint* point = LastPoint(path);
  const UnitLocation* u = UnitLocationsOf(point);
  const SpineUnit* first = SpineUnitOf(path, 0);
  const sPoint& line = point->Location[DirectionOf(section)];
  // The error is the wanted articulation less the present one, wrapped: an aim of 0.30 with the
  // units 0.25 apart leaves 0.05.
  const double aim = CalcAimAngleToPoint(u[1].Angle, u[1].EFCutInPtOffset, &u[1].Point, &line, &section->RequestedPoint);
  *error = modAngle(aim - modAngle(u[0].Angle - u[1].Angle));
  // Both lengths passed on are measured from the first unit's cut-in offset at this point, so they
  // are worked out anew after each step.
  const double c0 = u[0].EFCutInPtOffset;
  *steering = CalcSteeringAngleToPoint(u[1].Angle, u[1].EFCutInPtOffset, first->RearCouplingOffset - c0,
                                       c0 - first->EFSteeredAxleOffset, &u[1].Point, &line, &section->RequestedPoint);
}

bool TargetReached(PathHeader* path, PathSection* section) {
  int32_t reached = 0;
  double fraction = 0;
  return IsTargetPointReached(nullptr, LastPoint(path), section, &reached, &fraction, 0) == 1;
}

// The two-unit steering search of the lead-unit loop; the status of the last
// step it took.
int32_t TwoUnitSearch(PathHeader* path, PathSection* section, double step, double previous, int32_t status) {
  ++SteppingTrace().TwoUnitSearches;
  PathPoint* start = section->StartPoint;
  // 1. Where the steering last had the other sign.
  PathPoint* turn = start;
  // Zero steering matches neither sign, and the start point is not examined; without a match the
  // turn stays at the start. With previous = 0.1 and steps of -0.2, -0.1, 0.1 and -0.3, the walk
  // begins at 0.1 and stops at -0.1.
  for (PathPoint* p = PreviousPoint(LastPoint(path)); p && p != start; p = PreviousPoint(p)) {
    if ((previous < 0 && p->PhysicalSteeringAngle > 0) || (previous > 0 && p->PhysicalSteeringAngle < 0)) {
      turn = p;
      break;
    }
  }
  // 2. Back off until a probe from the anchor stops improving.
  PathPoint* anchor = LastPoint(path);
  double s1 = anchor->PhysicalSteeringAngle;
  int32_t outcome = 0;
  while (anchor != start && PreviousPoint(anchor)) {
    anchor = PreviousPoint(anchor);
    // Read before the drop, which removes this point. Probes only add points behind the former
    // anchor, so this is still a step of the original drive and forms one end of the bracket.
    if (NextPoint(anchor)) s1 = NextPoint(anchor)->PhysicalSteeringAngle;
    DropStepsAfter(path, section, anchor);
    // At the turn nothing is probed; the steps behind it are gone, so the bisection below has no
    // second end and is skipped.
    if (anchor == turn) break;
    status = ProbeTrailerAimSteps(path, section, step, &outcome);
    if (outcome == 2) break;
  }
  // 3., 4. Bisect the steering between the last step dropped and the probe.
  if (NextPoint(anchor)) {
    // The half-width keeps its sign, so adding it moves towards the original steering and
    // subtracting it towards the probe's. With 0.4 and 0.2, mid is 0.3 and half is 0.1; outcome 2
    // then gives 0.35, outcome 1 gives 0.25.
    double mid = (s1 + NextPoint(anchor)->PhysicalSteeringAngle) / 2;
    double half = s1 - mid;
    for (int32_t pass = 0; pass < kMostBisections; ++pass) {
      // Each pass starts again from the anchor. The steps of the final pass stay on the path as
      // the result of the search.
      DropStepsAfter(path, section, anchor);
      section->RequestedSteeringAngle = Limited(path, section, mid);
      status = Step(path, section, 0, step);
      if (TargetReached(path, section)) break;
      status = ProbeTrailerAimSteps(path, section, step, &outcome);
      if (outcome == 2) {
        half /= 2;
        mid += half;
      } else if (outcome == 1) {
        half /= 2;
        mid -= half;
      } else {
        break;
      }
    }
  }
  return status;
}

int32_t PlainLoop(PathHeader* path, PathSection* section, double length) {
  const double step = section->Model->StorageIntervalInDU;
  double remaining = length;
  int32_t stops = 0;
  int32_t status = 1;
  while (remaining != 0 && status == 1) {
    // The last step is cut to what is left, so a length of 25 with a step of 10 is driven as 10,
    // 10 and 5, and the remainder becomes exactly zero. The step must be positive or the loop
    // would not advance; the caller has checked that.
    const double length1 = std::min(step, remaining);
    const int32_t result = Step(path, section, 0, length1);
    remaining = std::max(0.0, remaining - length1);
    // The remainder is reduced beforehand because the length stop is recognised by a remainder of
    // zero.
    status = DriveSteeredStep(path, section, 0, &stops, remaining, result);
    if (stops != 0) break;
  }
  return status;
}

}  // namespace

// A step whose numbers are not finite ends the section through the guard.
void RequireFiniteStep(const PathHeader* path) {
  const PathPoint* point = LastPoint(path);
  if (!point) return;
  bool finite = std::isfinite(point->PhysicalSteeringAngle) && std::isfinite(point->VirtualSteeringAngle) &&
                std::isfinite(point->StepLengthInDU);
  const UnitLocation* units = UnitLocationsOf(point);
  for (int32_t i = 0; i <= UnitCountOf(path) && finite; ++i)
    finite = std::isfinite(units[i].Point.x) && std::isfinite(units[i].Point.y) && std::isfinite(units[i].Angle) &&
             std::isfinite(units[i].EFCutInPtOffset);
  if (!finite) throw std::domain_error("path step is not finite");
}

StandardSteppingTrace& SteppingTrace() {
  // One instance serves the whole process and its counters only grow, so a watcher compares the
  // values before and after a run.
  static StandardSteppingTrace trace;
  return trace;
}

int32_t CalculateStandardSectionSteps(PathHeader* path, PathSection* section, int32_t passTarget) {
  if (!path || !section || !section->Model || !path->SpineVehicle) return -1;
  try {
    // Cleared first, so marks from an earlier run, or a failure passed on by a preceding section,
    // do not colour this one.
    section->StatusFlags = 0;
    PathModel* model = section->Model;
    // The model's values are worked out with its first section only; later sections of the same
    // model rely on that one having been stepped before them.
    if (model->FirstSection == section) CalculateModelValues(path, model);
    // A model without a step length (from stored data) cannot be stepped.
    if (!(model->StorageIntervalInDU > 0) || model->StorageInterval <= 0) {
      section->StatusFlags |= kSectionFailed;
      return -1;
    }
    if (section->StopFlags & kStopBearingToTarget) {
      // The bearing is taken once, from the first unit's place at the section's start, and is not
      // renewed as the vehicle moves.
      const sPoint& from = UnitLocationsOf(section->StartPoint)[0].Point;
      section->RequestedBearing =
          std::atan2(section->RequestedPoint.y - from.y, section->RequestedPoint.x - from.x);
      section->StatusFlags |= kSectionBearingToTarget;
    } else if (section->StopFlags & kStopSteeredHeading) {
      section->StatusFlags |= kSectionHeadingStop;
    }
    int32_t status = 1;
    double length = section->RequestedLengthInDU;
    if (section->Command == kCommandTargetPoint) {
      section->StatusFlags |= kSectionTargetSearch;
      section->StopFlags |= kStopTargetPoint;
      section->DriveMode = 1;
      // A target search has no length of its own, so the model's section budget takes its place:
      // 100 steps of 50 allow 5000.
      length = model->MaxPathSectionSteps * model->StorageIntervalInDU;
      int32_t notExact = 0;
      status = SteerToTargetPoint(path, section, 1, section->StartPoint, passTarget ? &notExact : nullptr);
      if (passTarget) section->StopFlags |= kStopPassTarget;
      if (status != 1) section->StatusFlags |= kSectionFailed;
    }
    // Without a length no step is taken, and the section is left before MarkSectionResult runs.
    if (length <= 0) return status;
    section->StopFlags |= kStopLength;
    const SpineVehicle* vehicle = path->SpineVehicle;
    // In reverse the last unit leads. With three units that is index 2, so drive mode 1 with unit
    // 0 steered goes to the lead-unit loop, while the same vehicle driving forwards takes the
    // plain loop.
    const int32_t lead = section->Direction == kReverse ? vehicle->NumberOfSpines - 1 : 0;
    const bool plain =
        section->DriveMode == 0 || (section->DriveMode == 1 && vehicle->SteeredSpineUnit == lead);
    if (status == 1) {
      if (plain) {
        status = PlainLoop(path, section, length);
      } else {
        int32_t stops = 0;
        status = CalculateLeadUnitSectionSteps(path, section, &length, &stops, 1);
      }
    }
    return MarkSectionResult(path, section, status);
  } catch (...) {
    // The section fails alone: its successors keep their state.
    section->StatusFlags |= kSectionFailed;
    return -1;
  }
}

// Each pass renews the steering if a correction changed it, steps by the leading unit, repairs a
// step that broke a limit and then has the result checked. The stop count and the remaining length
// belong to the caller and are updated in place.
int32_t CalculateLeadUnitSectionSteps(PathHeader* path, PathSection* section, double* remaining, int32_t* stops,
                                      int32_t research) {
  if (!path || !section || !remaining || !stops) return -1;
  ++SteppingTrace().LeadUnitLoops;
  const double savedSteer = section->RequestedSteeringAngle;
  const double step = section->Model->StorageIntervalInDU;
  const CalculatedModelMode* mode = ModeOf(section);
  // Turning too fast is a reason for a correction only when the mode has a calculation mode above
  // zero.
  const bool rateLimited = mode && mode->CalculationMode > 0;
  bool pending = false;
  bool searched = false;
  bool seen = false;
  double lastSteer = 0;
  if (*stops != 0) return 1;
  int32_t status = 1;
  while (*remaining != 0 && status == 1) {
    // A correction in the pass before overwrote the requested steering. It is searched again from
    // the present end of the path, or put back to the value the section came with.
    if (pending) {
      if (research) {
        const int32_t found = SteerToTargetPoint(path, section, 1, LastPoint(path), nullptr);
        if (found != 1) {
          *stops = 1;
          return found;
        }
      } else {
        section->RequestedSteeringAngle = savedSteer;
      }
      pending = false;
    }
    int32_t result = Step(path, section, 1, step);
    PathPoint* point = LastPoint(path);
    // The first step only supplies a sign to compare with. The searched flag is never cleared, so
    // one call makes at most one two-unit search.
    if (!seen || searched) {
      seen = true;
      lastSteer = point->PhysicalSteeringAngle;
    } else if (UnitCountOf(path) == 2) {
      const double previous = lastSteer;
      lastSteer = point->PhysicalSteeringAngle;
      if ((point->StatusFlags & (kPointOverSteered | kPointTurnedTooFast)) && rateLimited &&
          fsign(lastSteer) != fsign(previous)) {
        result = TwoUnitSearch(path, section, step, previous, result);
        pending = true;
        searched = true;
      }
    }
    // The search may have dropped the point held here, so the last point is fetched again.
    point = LastPoint(path);
    if ((point->StatusFlags & kPointOverSteered) || ((point->StatusFlags & kPointTurnedTooFast) && rateLimited)) {
      section->RequestedSteeringAngle = Limited(path, section, point->PhysicalSteeringAngle);
      // The length is read before Retake drops the point. The new step is at most half as long and
      // never longer than the interval: with an interval of 60, a dropped 100 becomes 50 and a
      // dropped 150 becomes 60.
      const double dropped = point->StepLengthInDU;
      result = Retake(path, section, std::min(0.5 * dropped, step));
      pending = true;
    }
    // After a correction the shortened step is what gets charged. The clamp turns 3 left less a
    // step of 10 into 0 rather than -7, which the loop's test for exactly zero needs.
    point = LastPoint(path);
    *remaining = std::max(0.0, *remaining - point->StepLengthInDU);
    status = DriveSteeredStep(path, section, point->DriveModeUsed, stops, *remaining, result);
    if (*stops != 0) return status;
  }
  return status;
}

// The probe leaves its steps on the path, and the caller drops them when it wants another try. The
// return value is the last step's status only when the target is reached; otherwise it is 1 and
// the outcome tells what happened.
int32_t ProbeTrailerAimSteps(PathHeader* path, PathSection* section, double stepLength, int32_t* outcome) {
  int32_t result = 4;
  int32_t status = 1;
  double f = 0;
  double e = 0;
  AimOf(path, section, &f, &e);
  // Widened to 64 bits so that doubling a large step budget cannot overflow. A negative budget
  // counts as zero and still allows one pass.
  const int64_t passes = 2 * static_cast<int64_t>(std::max(section->Model->MaxPathSectionSteps, 0)) + 1;
  bool improved = false;
  for (int64_t pass = 0; pass < passes; ++pass) {
    section->RequestedSteeringAngle = Limited(path, section, e);
    status = Step(path, section, 0, stepLength);
    if (TargetReached(path, section)) {
      if (outcome) *outcome = 3;
      return status;
    }
    double next = 0;
    AimOf(path, section, &next, &e);
    if (section->TotalSteps >= 2 * section->Model->MaxPathSectionSteps) {
      result = 4;
      break;
    }
    // The narrow band around zero keeps rounding noise from passing as a change of sign; an error
    // going from -0.02 to 0.01 ends with outcome 1.
    if ((f < -1e-11 && next > 1e-11) || (f > 1e-11 && next < -1e-11)) {
      result = 1;
      break;
    }
    // An unchanged error counts as no improvement. Errors of 0.05, 0.03 and 0.04 end with outcome
    // 2, while 0.05 followed by 0.06 ends with 4.
    if (std::fabs(next) + 1e-11 > std::fabs(f)) {
      result = improved ? 2 : 4;
      break;
    }
    f = next;
    improved = true;
  }
  if (outcome) *outcome = result;
  return 1;
}

// Limits are judged before stops, so a step that breaks one returns -1 without adding to the
// count. A step that already failed is handed back unchecked.
int32_t DriveSteeredStep(PathHeader* path, PathSection* section, int32_t driveMode, int32_t* stops, double remaining,
                         int32_t stepResult) {
  if (*stops != 0) {
    PathDropLocationDetails(path, section);
    section->StatusFlags |= kSectionFailed;
    return stepResult;
  }
  if (stepResult != 1) return stepResult;
  PathPoint* point = LastPoint(path);
  PathPoint* first = FirstPoint(path);
  PathModel* model = section->Model;
  const int32_t d = DirectionOf(section);
  // Where instant steering is allowed, the path's very first point takes over the steering of the
  // first step, so the drive does not begin with a steering change.
  if (PreviousPoint(point) == first && section->StartPoint == first && IsInstantSteeringAllowed(path, section))
    first->PhysicalSteeringAngle = point->PhysicalSteeringAngle;
  const double limit = RestrictRequestedSteeringAngle(path, model, section, driveMode, d, 0, 1, 1.0);
  const bool bearingMode = (section->StatusFlags & kSectionBearingReached) != 0;
  // The tolerance lets rounding pass: with a limit of 0.6, 0.6000005 is accepted and 0.600002 is
  // not. Once the bearing is reached this limit is not applied.
  if (!bearingMode && std::fabs(point->PhysicalSteeringAngle) > limit + kOverSteerTolerance) {
    point->StatusFlags |= kPointOverSteered;
    return -1;
  }
  // The step count may reach twice the budget, which leaves room for halved corrections, while the
  // length is held to the budget itself.
  if (section->TotalSteps >= 2 * model->MaxPathSectionSteps ||
      section->TotalLengthInDU >= model->MaxPathSectionSteps * model->StorageIntervalInDU) {
    point->StatusFlags |= kPointSectionTooLong;
    return -1;
  }
  int32_t status = stepResult;
  auto arrived = [&](PathPoint* at) {
    at->StatusFlags |= kPointTargetReached;
    section->RequestedLengthInDU = section->TotalLengthInDU;
  };
  // The last step again with the steered unit, cut to a fraction.
  auto cut = [&](double fraction, bool checkLimit) {
    // The steering is copied from the point because a lead-unit step may have ended with another
    // angle than the requested one. The captured point is then replaced, since the retake dropped
    // the old one.
    section->RequestedSteeringAngle = point->PhysicalSteeringAngle;
    status = Retake(path, section, fraction * point->StepLengthInDU);
    point = LastPoint(path);
    if (checkLimit && !bearingMode && std::fabs(point->PhysicalSteeringAngle) > limit) {
      point->StatusFlags |= kPointOverSteered;
      status = -1;
    }
    return status == 1;
  };
  const int32_t flags = section->StopFlags;
  if ((flags & kStopLength) && remaining == 0) {
    ++*stops;
    point->StatusFlags |= kPointLengthDriven;
  }
  // Both conditions can count for one step, so callers test the stop count for nonzero, not for
  // one.
  if (flags & kStopBearing) {
    if (point->StatusFlags & kPointSteeringSettled) ++*stops;
    if (point->StatusFlags & kPointHeadingReached) ++*stops;
  }
  if (flags & kStopTargetPoint) {
    int32_t reached = 0;
    double fraction = -1;
    // If the target lies within the step, the step is cut to the returned fraction: 0.3 of a step
    // of 10 leaves 3. The stop counts even if the shortened step fails.
    if (IsTargetPointReached(nullptr, point, section, &reached, &fraction, 1) == 1) {
      ++*stops;
      if (reached)
        arrived(point);
      else if (cut(fraction, true))
        arrived(point);
    }
  }
  if ((flags & kStopPassTarget) && !(point->StatusFlags & kPointTargetReached)) {
    double fraction = -1;
    if (IsTargetPointPassed(nullptr, point, section, &fraction) == 1) {
      ++*stops;
      if (cut(fraction, false)) {
        // The requested point moves to where the vehicle really passed, so the stored target
        // agrees with the driven path.
        section->RequestedPoint = point->Location[d];
        arrived(point);
      } else {
        section->RequestedPoint = point->Location[d];
      }
    } else if (section->StatusFlags & kSectionBearingReached) {
      const double toTarget = std::atan2(section->RequestedPoint.y - point->Location[d].y,
                                         section->RequestedPoint.x - point->Location[d].x);
      // More than a quarter turn between the wheels' bearing and the direction to the target means
      // the target now lies behind.
      if (std::fabs(modAngle(toTarget - SteeredWheels(path, section, point))) > kHalfPi) {
        section->RequestedPoint = point->Location[d];
        arrived(point);
        ++*stops;
      }
    }
  }
  if ((flags & kStopBearingToTarget) && (section->StatusFlags & kSectionBearingReached)) {
    arrived(point);
    ++*stops;
  }
  // Fetched only now because a cut above may have replaced the last point.
  PathPoint* before = PreviousPoint(point);
  if ((flags & kStopSteeredHeading) && before) {
    bool met = false;
    if (section->StatusFlags & kSectionBearingReached) {
      met = std::fabs(modAngle(section->RequestedUnitAngle - section->RequestedBearing)) <= 1e-11;
    } else {
      const double was = modAngle(SteeredWheels(path, section, before) - section->RequestedUnitAngle);
      const double now = modAngle(SteeredWheels(path, section, point) - section->RequestedUnitAngle);
      // Only a crossing of the heading itself: the difference also changes
      // sign where it wraps at pi, with the wheels pointing away from it.
      met = fsign(was) != fsign(now) && std::fabs(was) < kHalfPi && std::fabs(now) < kHalfPi;
    }
    if (met) {
      ++*stops;
      point->StatusFlags |= kPointHeadingReached;
    }
  }
  const int32_t units = UnitCountOf(path);
  const int32_t a = section->RequestedUnitA;
  const int32_t b = section->RequestedUnitB;
  if ((flags & kStopUnitHeading) && before && a >= 0 && a < units) {
    // The unit's angle is turned by half a circle before it is compared. Crossings from either
    // side count, such as -0.02 to 0.01, while the quarter-turn bounds keep out the jump where the
    // difference wraps.
    const double was = modAngle(UnitLocationsOf(before)[a].Angle + kPi - section->RequestedUnitAngle);
    const double now = modAngle(UnitLocationsOf(point)[a].Angle + kPi - section->RequestedUnitAngle);
    if (std::fabs(was) < kHalfPi && std::fabs(now) < kHalfPi &&
        ((was >= -1e-11 && now <= 1e-11) || (was <= 1e-11 && now >= -1e-11))) {
      ++*stops;
      point->StatusFlags |= kPointUnitHeadingReached;
    }
  }
  if ((flags & kStopArticulation) && before && a >= 0 && a < units && b >= 0 && b < units) {
    const double angle = modAngle(UnitLocationsOf(point)[a].Angle - UnitLocationsOf(before)[b].Angle);
    if (std::fabs(angle) >= std::fabs(section->RequestedUnitAngle)) {
      ++*stops;
      point->StatusFlags |= kPointArticulationStop;
    }
  }
  return status;
}

int32_t MarkSectionResult(PathHeader* path, PathSection* section, int32_t status) {
  const PathPoint* last = LastPoint(path);
  // An error flag on the last point fails the section even when the status is 1.
  if (status != 1 || (last && (last->StatusFlags & kPointErrors))) section->StatusFlags |= kSectionFailed;
  if (PathSection* next = NextSection(section)) {
    if (section->StatusFlags & kSectionFailed) {
      // Successors would start from a point that was not properly reached, so the failure is
      // passed down the whole chain.
      for (PathSection* s = next; s; s = NextSection(s)) s->StatusFlags |= kSectionFailed;
    } else {
      next->StartPoint = LastPoint(path);
    }
  } else if (section->Command != kCommandTargetPoint && section->Command != kCommandPointBearing && last) {
    // For the last section the point reached becomes the requested one, unless its command brought
    // a target of its own.
    section->RequestedPoint = last->Location[DirectionOf(section)];
  }
  return status;
}

// Takes one step by the leading unit with a single correction, for callers that run their own
// loop. The requested steering is restored at the end, so the correction does not leak into the
// caller's next step.
int32_t TakeADraggingUnitStep(PathHeader* path, PathSection* section, double* remaining) {
  if (!path || !section || !section->Model || !remaining) return -1;
  const double saved = section->RequestedSteeringAngle;
  const double step = section->Model->StorageIntervalInDU;
  int32_t status = TakePathStep(path, section, 1, step, 1);
  PathPoint* point = LastPoint(path);
  if (point && (point->StatusFlags & (kPointOverSteered | kPointTurnedTooFast))) {
    section->RequestedSteeringAngle = Limited(path, section, point->PhysicalSteeringAngle);
    const double dropped = point->StepLengthInDU;
    DropLastPathStep(path, section);
    status = TakePathStep(path, section, 0, std::min(0.5 * dropped, step), 1);
  }
  section->RequestedSteeringAngle = saved;
  if (const PathPoint* last = LastPoint(path)) *remaining = std::max(0.0, *remaining - last->StepLengthInDU);
  return status;
}
