// Manoeuvre stepping: the hands-off drive, the replay of a planner's plan
// with the standard per-step checks, and the pieces the planners share (the
// plan record, section snapshots that take trial drives back, and the trial
// drive helpers).
#include "drv/DRV_Manoeuvre.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "clay/CLAY_Memory.h"
#include "drv/DRV_PATHCMD.h"
#include "drv/DRV_SectionSteps.h"
#include "lib_geom.h"

namespace {

// Drives a path section either with the steered wheels held on one heading or by replaying a plan
// of steps. DriveManoeuvre is the registered entry; it catches exceptions around a worker that
// picks the hands-off drive or a planner, and ExecutePlan then drives the planned steps. The
// snapshot, plan and trial functions are for building such a plan: trial steps are really added to
// the path, recorded, and later dropped again. All of them share the path's last point, which
// moves with every step taken or dropped, so values needed from it must be read before a drop.
int32_t DirectionOf(const PathSection* section) { return section->Direction == kReverse ? kReverse : kForwards; }

double StepLength(const PathSection* section) { return section->Model->StorageIntervalInDU; }

// A step with the articulation check on, as the stored path takes it.
int32_t CheckedStep(PathHeader* path, PathSection* section, double length) {
  const int32_t status = TakePathStep(path, section, 0, length, 1);
  RequireFiniteStep(path);
  return status;
}

// The side or forward overturn grip: the wheel of unit 0's first front axle
// on the side of the mark, where the step begins.
sPoint OverturnGrip(PathHeader* path, int32_t mark) {
  // Must run before the step is taken, as it reads the unit's place from the path's current last
  // point.
  const UnitLocation& unit0 = UnitLocationsOf(LastPoint(path))[0];
  const SpineAxle& axle = SpineUnitOf(path, 0)->FrontAxles[1];
  sPoint p;
  VectorEnd(&unit0.Point, axle.Offset.x, unit0.Angle, &p);
  sPoint grip;
  // The offset runs at a right angle to the unit. With a track of 2.0, a negative mark gives -1.0
  // and a positive one 1.0, so the sign picks the wheel.
  VectorEnd(&p, mark < 0 ? -axle.Track / 2 : axle.Track / 2, unit0.Angle + kHalfPi, &grip);
  return grip;
}

// Command 8: the steered wheels keep the heading they had at the start.
int32_t DriveHandsOff(PathHeader* path, PathSection* section) {
  const SpineVehicle* vehicle = path->SpineVehicle;
  const SpineUnit* steered = SpineUnitOf(path, vehicle->SteeredSpineUnit);
  // The steered wheels have to lead: a front-steered unit passes only forwards, a rear-steered one
  // only in reverse. The direction is compared with 0 or 1, so the direction constants must keep
  // those values.
  if ((steered->RearSteered ? 1 : 0) != DirectionOf(section)) {
    section->StatusFlags = kSectionFailed;
    return -1;
  }
  // The heading is read once, before the first step, and marked as already reached, so the steps
  // hold it instead of turning towards it.
  section->RequestedBearing = GetSteeredWheelsBearing(path, section, LastPoint(path));
  section->StatusFlags = kSectionBearingReached;
  // A requested length of 0 means none was given, and the model's own limit applies.
  double left = section->RequestedLengthInDU != 0 ? section->RequestedLengthInDU : SectionBudget(section);
  const double step = StepLength(section);
  int32_t status = 1;
  int32_t stops = 0;
  while (left > 0) {
    // The last step is shortened to fit: 2.5 left with a step of 1.0 gives steps of 1.0, 1.0 and
    // 0.5.
    const double d = std::min(left, step);
    left = std::max(0.0, left - d);
    if (d != 0) {
      const int32_t result = CheckedStep(path, section, d);
      status = DriveSteeredStep(path, section, 0, &stops, 1.0, result);
    }
    if (status != 1 || stops != 0) break;
  }
  return status;
}

// Replays a plan with the full checks. Only the plan's last step may stop on
// the settled steering of a bearing section: an earlier step at full lock
// settles as soon as the lock is reached, which is not where it should end.
int32_t ExecutePlan(PathHeader* path, PathSection* section, const ManoeuvrePlan& plan, double overturnAngle) {
  // Clears the overturn flags of an earlier drive, so that the grips are recorded afresh below.
  // The pass-target stop is removed for good, unlike the bearing stop, which is put back after
  // each step.
  section->RequestedDriveFlags &= ~(0x04 | 0x08 | 0x20);
  section->StatusFlags = 0;
  section->StopFlags &= ~kStopPassTarget;
  // Here the length counts only when its stop flag is set; with the flag set and a length of 0,
  // nothing is driven.
  double left = (section->StopFlags & kStopLength) ? section->RequestedLengthInDU : SectionBudget(section);
  const double step = StepLength(section);
  int32_t status = 1;
  int32_t stops = 0;
  int32_t lastStep = 0;
  while (lastStep + 1 < kManoeuvreSteps && plan.Steps[lastStep + 1].StepActive) ++lastStep;
  bool sideGrip = false;
  double e = 0;
  int32_t i = 0;
  for (; i < kManoeuvreSteps && left > 0 && status == 1 && plan.Steps[i].StepActive; ++i) {
    const ManoeuvreStep& s = plan.Steps[i];
    // A hold or turn set for the previous step must not carry over into this one.
    section->StatusFlags &= ~(kSectionBearingReached | kSectionHeadingStop);
    // The mark's sign gives the side and its size the kind, 1 for side and 2 for forward. The
    // drive flag set with each grip also keeps later steps of the same kind from overwriting it.
    if (overturnAngle != 0 && s.OverturnMark != 0) {
      if (s.OverturnMark < 0) section->RequestedDriveFlags |= 0x20;
      const int32_t kind = std::abs(s.OverturnMark);
      if (kind == 1 && !(section->RequestedDriveFlags & 0x08)) {
        section->RequestedDriveFlags |= 0x08;
        section->RequestedSideOverturnGripPoint = OverturnGrip(path, s.OverturnMark);
        section->RequestedSideOverturnGripLineAngle = GetSteeredWheelsBearing(path, section, LastPoint(path));
        sideGrip = true;
      } else if (kind == 2 && !(section->RequestedDriveFlags & 0x04)) {
        section->RequestedDriveFlags |= 0x04;
        section->RequestedForwardOverturnGripPoint = OverturnGrip(path, s.OverturnMark);
        // Read before the step's own bearing is stored below, so this is the bearing in force up
        // to now. Moving the assignment up would change the line.
        section->RequestedForwardOverturnGripLineAngle = section->RequestedBearing;
      }
    }
    section->RequestedSteeringAngle = s.StepSteeringAngle;
    section->RequestedBearing = s.StepBearing;
    if (s.HoldBearing)
      section->StatusFlags |= kSectionBearingReached;
    else if (s.TurnToBearing)
      section->StatusFlags |= kSectionHeadingStop;
    // Planned ends are measured from the start of the path, so the length comes from where the
    // drive really is. An end at 12.0 from 9.5 with 2.0 left gives 2.0; an end already passed
    // gives 0.
    e = std::max(0.0, std::min(left, s.EndDistanceInDU - LastPoint(path)->DistanceFromStartofPathInDU));
    left -= e;
    const int32_t stopFlags = section->StopFlags;
    if (i != lastStep) section->StopFlags &= ~kStopBearing;
    while (e > 0 && stops == 0 && status == 1) {
      const double d = std::min(e, step);
      e = std::max(0.0, e - d);
      if (d != 0) {
        const int32_t result = CheckedStep(path, section, d);
        status = DriveSteeredStep(path, section, 0, &stops, 1.0, result);
      }
    }
    section->StopFlags = stopFlags;
    if (stops != 0) {
      // The break skips the loop's own increment, so it is done here to leave i on the step after
      // the one that stopped.
      ++i;
      break;
    }
  }
  if (sideGrip)
    section->RequestedSideOverturnGripLineAngle = GetSteeredWheelsBearing(path, section, section->StartPoint);
  // The point is marked only when the whole plan was driven: nothing remains of the current step
  // and no active step follows.
  if (e == 0 && (i >= kManoeuvreSteps || !plan.Steps[i].StepActive)) LastPoint(path)->StatusFlags |= kPointLengthDriven;
  return status;
}

// Exceptions are left to DriveManoeuvre, which turns them into a failed section.
int32_t DriveManoeuvreGuarded(PathHeader* path, PathSection* section, int32_t passTarget) {
  PathModel* model = section->Model;
  // Sections sharing a model use the values worked out for its first section. This must come
  // before the step length is tested below.
  if (model->FirstSection == section) CalculateModelValues(path, model);
  const SpineVehicle* vehicle = path->SpineVehicle;
  // A model without a step length, or a vehicle without a steered unit,
  // cannot be stepped.
  if (!(model->StorageIntervalInDU > 0) || model->MaxPathSectionSteps <= 0 || vehicle->SteeredSpineUnit < 0 ||
      vehicle->SteeredSpineUnit >= vehicle->NumberOfSpines) {
    section->StatusFlags |= kSectionFailed;
    return MarkSectionResult(path, section, -1);
  }
  int32_t status = 1;
  if (section->Command == kCommandHandsOff) {
    status = DriveHandsOff(path, section);
    section->RequestedPoint = LastPoint(path)->Location[DirectionOf(section)];
  } else {
    ManoeuvrePlan plan;
    // A zeroed plan has no active first step, so a planner that adds nothing leaves nothing to
    // replay and its own status stands.
    std::memset(static_cast<void*>(&plan), 0, sizeof plan);
    const bool rearSteered = SpineUnitOf(path, vehicle->SteeredSpineUnit)->RearSteered != 0;
    const bool reverse = DirectionOf(section) == kReverse;
    double overturn = 0;
    // The order matters: a rear-steered vehicle of several units in reverse goes to the
    // articulated planner, not the steer-leading one. The last branch is left with rear-steered
    // vehicles going forwards and single front-steered units in reverse.
    if (!rearSteered && !reverse) {
      // The model holds thousandths of a degree: 45000 becomes 45 degrees, about 0.785 radians.
      // The other branches leave 0, which switches the overturn grips off in ExecutePlan.
      overturn = std::fabs(modAngle(model->MaxOverturnAngle / 1000.0 * kPi / 180));
      status = PlanManoeuvreSteerLeading(path, section, overturn, &plan);
    } else if (reverse && vehicle->NumberOfSpines >= 2) {
      status = PlanArticulatedReverse(path, section, &plan);
    } else if (rearSteered && reverse) {
      status = PlanManoeuvreSteerLeading(path, section, 0, &plan);
    } else {
      status = PlanManoeuvreSteerTrailing(path, section, &plan);
    }
    // Once a plan has a step, the status of the replay replaces that of the planner.
    if (plan.Steps[0].StepActive) {
      status = ExecutePlan(path, section, plan, overturn);
      if (passTarget) section->RequestedPoint = LastPoint(path)->Location[DirectionOf(section)];
    }
  }
  MarkSectionResult(path, section, status);
  return status;
}

}  // namespace

// The longest drive a section may take: 500 steps of 0.25 give 125. A missing section or model
// gives 0, so loops that run on this length do not start.
double SectionBudget(const PathSection* section) {
  if (!section || !section->Model) return 0;
  return section->Model->MaxPathSectionSteps * section->Model->StorageIntervalInDU;
}

// One trace serves all paths, so the trial steps of different drives add up in it.
ManoeuvreTrace& ManoeuvreTracing() {
  static ManoeuvreTrace trace;
  return trace;
}

// Missing input returns -1 without marking the section; a failure by exception also sets its
// failed flag.
int32_t DriveManoeuvre(PathHeader* path, PathSection* section, int32_t passTarget) {
  if (!path || !section || !section->Model || !path->SpineVehicle || !LastPoint(path)) return -1;
  int32_t status = -1;
  try {
    status = DriveManoeuvreGuarded(path, section, passTarget);
  } catch (...) {
    section->StatusFlags |= kSectionFailed;
    status = -1;
  }
  // If the last point is still the start point, the failed section added no step, so its overturn
  // grip flags are taken back.
  if ((section->StatusFlags & kSectionFailed) && LastPoint(path) == section->StartPoint)
    section->RequestedDriveFlags &= ~(0x04 | 0x08);
  return status;
}

void RegisterManoeuvreStepping() {
  RegisterSectionStepping(kCommandBearing, DriveManoeuvre);
  RegisterSectionStepping(kCommandPointBearing, DriveManoeuvre);
  RegisterSectionStepping(kCommandHandsOff, DriveManoeuvre);
}

// ---------------------------------------------------------------------------
// Plans

int32_t ClearManoeuvrePlan(ManoeuvrePlan* plan) {
  // Clearing the first step is enough, because a plan is read only up to its first inactive step.
  if (plan) plan->Steps[0] = ManoeuvreStep{};
  return 1;
}

// Records the section's present steering and bearing with the path's present end, so call it after
// driving the step and before changing the request. A full plan gives -1.
int32_t AddManoeuvreStep(PathHeader* path, PathSection* section, ManoeuvrePlan* plan, int32_t* cursor,
                         int32_t holdBearing, int32_t turnToBearing, int32_t overturnMark) {
  if (!path || !section || !plan || !cursor || *cursor < 0 || *cursor >= kManoeuvreSteps) return -1;
  ManoeuvreStep& step = plan->Steps[*cursor];
  step.StepActive = 1;
  step.OverturnMark = overturnMark;
  step.HoldBearing = holdBearing;
  step.TurnToBearing = turnToBearing;
  step.StepSteeringAngle = section->RequestedSteeringAngle;
  step.StepBearing = section->RequestedBearing;
  step.EndDistanceInDU = LastPoint(path) ? LastPoint(path)->DistanceFromStartofPathInDU : 0;
  ++*cursor;
  // Keeps an inactive step behind the last one, as readers stop there. A full plan has no room for
  // it and is bounded by its size.
  if (*cursor < kManoeuvreSteps) plan->Steps[*cursor] = ManoeuvreStep{};
  return 1;
}

// ---------------------------------------------------------------------------
// Snapshots

int32_t ClearSectionSnapshot(SectionSnapshot* snapshot) {
  // Only forgets the saved point; use ReleaseSectionSnapshot when the snapshot still holds one.
  if (snapshot) std::memset(static_cast<void*>(snapshot), 0, sizeof *snapshot);
  return 1;
}

int32_t SaveSectionSnapshot(PathHeader* path, PathSection* section, SectionSnapshot* snapshot) {
  if (!path || !section || !snapshot || !LastPoint(path)) return -1;
  if (snapshot->SavedPoint) ReleaseSectionSnapshot(snapshot);
  ClearSectionSnapshot(snapshot);
  // The copy call is given no length, so the header, just zeroed, must state the size first.
  snapshot->SectionCopy.Header.Size = HeaderOf(section)->Size;
  CopyListStruct(&snapshot->SectionCopy, section);
  // If no free point is to be had, SavedPoint stays null and a later restore does nothing.
  PathPoint* saved = GetFreeFloatingPathPoint(path);
  if (!saved) return -1;
  CopyListStruct(saved, LastPoint(path));
  snapshot->SavedPoint = saved;
  snapshot->OwnerPath = path;
  snapshot->LastPointAtSave = LastPoint(path);
  return 1;
}

// An empty snapshot, or one from another path, changes nothing and still returns 1. The snapshot
// is kept, so several trials can be taken back to the same state before it is released.
int32_t RestoreSectionSnapshot(PathHeader* path, PathSection* section, SectionSnapshot* snapshot) {
  if (!path || !section || !snapshot || !snapshot->SavedPoint || snapshot->OwnerPath != path) return 1;
  for (;;) {
    PathPoint* last = LastPoint(path);
    // Dropping ends at the point that was last when saved, and never goes past the path's first
    // point or into another section.
    if (!last || last == snapshot->LastPointAtSave || last == FirstPoint(path) || last->Section != section) break;
    DropLastPathStep(path, section);
    if (LastPoint(path) == last) break;  // nothing could be dropped
  }
  // Copied back after the drops, which work on the section themselves and would otherwise alter
  // the restored values.
  CopyListStruct(section, &snapshot->SectionCopy);
  if (PathPoint* last = LastPoint(path)) CopyListStruct(last, snapshot->SavedPoint);
  return 1;
}

int32_t ReleaseSectionSnapshot(SectionSnapshot* snapshot) {
  if (!snapshot) return 1;
  PathPoint* saved = snapshot->SavedPoint;
  PathHeader* path = snapshot->OwnerPath;
  if (saved && path && path->SpineVehicle && PathPointUnitCount(saved) == UnitCountOf(path)) {
    // The call below releases a run of points, so the links are cut to make this a run of one.
    saved->Header.Next = nullptr;
    saved->Header.Previous = nullptr;
    ReleasePathPointRun(saved);
  }
  ClearSectionSnapshot(snapshot);
  return 1;
}

// ---------------------------------------------------------------------------
// Trial drives

int32_t DriveTrialChunk(PathHeader* path, PathSection* section, int32_t driveMode, double* remaining,
                        double chunk) {
  if (!path || !section || !remaining) return -1;
  // The remaining length is reduced even if the step then fails. With 0.7 left and chunks of 0.5,
  // the calls drive 0.5, then 0.2, then nothing.
  const double c = std::min(chunk, *remaining);
  *remaining = std::max(0.0, *remaining - c);
  if (c == 0) return 1;
  ++ManoeuvreTracing().TrialSteps;
  const int32_t status = TakePathStep(path, section, driveMode, c, 0);
  RequireFiniteStep(path);
  return status;
}

int32_t RetakeLastStep(PathHeader* path, PathSection* section, double* budget, double length) {
  if (!path || !section || !budget || !LastPoint(path)) return -1;
  // The retaken step uses the steering of the dropped one, so only its length differs; the
  // section's own request is put back at the end.
  const double saved = section->RequestedSteeringAngle;
  PathPoint* last = LastPoint(path);
  *budget += last->StepLengthInDU;
  section->RequestedSteeringAngle = last->PhysicalSteeringAngle;
  DropLastPathStep(path, section);
  // The dropped length has been given back first: a budget of 3.0 and a last step of 1.0 make 4.0,
  // and a new length of 0.4 leaves 3.6.
  const double c = std::min(length, *budget);
  *budget = std::max(0.0, *budget - c);
  int32_t status = 1;
  if (c != 0) {
    ++ManoeuvreTracing().TrialSteps;
    status = TakePathStep(path, section, 0, c, 0);
    RequireFiniteStep(path);
  }
  section->RequestedSteeringAngle = saved;
  return status;
}

int32_t TrimToNearestApproach(PathHeader* path, PathSection* section, const sPoint* target, ManoeuvrePlan* plan) {
  if (!path || !section || !target || !section->StartPoint) return -1;
  const int32_t d = DirectionOf(section);
  // 1. The nearest segment end; after 25 segments without improvement only a
  // clear improvement counts, so that a later, barely nearer pass does not
  // win over the real approach.
  PathPoint* best = nullptr;
  double bestDistance = 0;
  int32_t since = 0;
  for (PathPoint* point = NextPoint(section->StartPoint); point; point = NextPoint(point)) {
    PathPoint* previous = PreviousPoint(point);
    const double distance = DistanceToLine2DSQRD(&previous->Location[d], &point->Location[d], 1, target);
    ++since;
    // The count restarts at each new best. The 24 segments after it win by being nearer at all;
    // from the 25th on, the gain must exceed 1.0.
    if (!best || (distance < bestDistance && (since < 25 || bestDistance - distance > 1.0))) {
      best = point;
      bestDistance = distance;
      since = 0;
    }
  }
  int32_t status = 1;
  if (best) {
    // 3. Back to the best point.
    while (LastPoint(path) != best && LastPoint(path)->Section == section) {
      // Remembered to notice a drop that removed nothing, which would otherwise loop for ever.
      PathPoint* before = LastPoint(path);
      DropLastPathStep(path, section);
      if (LastPoint(path) == before) break;
    }
    // 4. Cut its segment at the foot of the perpendicular.
    PathPoint* previous = PreviousPoint(best);
    if (best != section->StartPoint && previous && LastPoint(path) == best) {
      sPoint foot;
      NearestPointOnLine(&previous->Location[d], &best->Location[d], 1, target, &foot, nullptr);
      const double s = Distance2D(&previous->Location[d], &best->Location[d]);
      if (s != 0) {
        const double saved = section->RequestedSteeringAngle;
        section->RequestedSteeringAngle = best->PhysicalSteeringAngle;
        const double dropped = best->StepLengthInDU;
        // The foot's share of the straight segment is applied to the driven length: 0.6 along a
        // segment of 0.8, with a step of 1.0, gives 0.75. It never exceeds the old step.
        const double length = std::min(Distance2D(&previous->Location[d], &foot) / s * dropped, dropped);
        DropLastPathStep(path, section);
        // A foot at the segment's beginning gives 0, and the step then simply stays dropped.
        if (length != 0) {
          ++ManoeuvreTracing().TrialSteps;
          status = TakePathStep(path, section, 0, length, 0);
          RequireFiniteStep(path);
        }
        section->RequestedSteeringAngle = saved;
      }
    }
  }
  // 5. Cut the plan where the drive now ends.
  if (plan && plan->Steps[0].EndDistanceInDU != 0) {
    const double at = LastPoint(path)->DistanceFromStartofPathInDU;
    int32_t i = 0;
    // With ends at 5, 9 and 14 and the drive now at 7, this stops at the second step; its end
    // becomes 7 and the third is cleared. An end of 0 counts as no step.
    while (i + 1 < kManoeuvreSteps && at > plan->Steps[i].EndDistanceInDU &&
           plan->Steps[i + 1].EndDistanceInDU != 0)
      ++i;
    if (plan->Steps[i].EndDistanceInDU == 0 && i > 0) --i;
    plan->Steps[i].EndDistanceInDU = at;
    if (i + 1 < kManoeuvreSteps) plan->Steps[i + 1] = ManoeuvreStep{};
  }
  return status;
}
