// Reversing a tractor with trailers onto a bearing or to a point. The turn is
// built from a steady jack-knife: with the tractor steered at a fixed angle
// the trailer settles at a fixed articulation and the vehicle reverses about
// one centre. Steer into it, hold the circle for a computed arc, straighten
// and reverse on; the arc or the switch point is found by trial drives that
// section snapshots take back. Only the articulation of units 0 and 1 is
// steered. The section is driven in place; the plan stays empty.
#include <algorithm>
#include <cmath>

#include "clay/CLAY_Memory.h"
#include "drv/DRV_Manoeuvre.h"
#include "drv/DRV_PATHCMD.h"
#include "drv/DRV_SectionSteps.h"
#include "lib_geom.h"

namespace {

// Caps the two fixed-point loops in CalcJackknifeSetPoint; they normally leave earlier, once the
// cut-in changes by less than a hundredth of a step.
constexpr int32_t kSetPointEvaluations = 17;
// Halvings of the bracket around a switch point. In SwitchSearch the last correction is 1/131072
// of the bracket's length, because x starts at half of it and f is halved 16 times more.
constexpr int32_t kSwitchBisections = 16;
// Each approach pass drives the whole turn again with all its trials, so this bounds the cost of
// PlanArticulatedReverse.
constexpr int32_t kApproachPasses = 4;

double StepLength(const PathSection* section) { return section->Model->StorageIntervalInDU; }
// Signed difference of heading, unit 0 less unit 1. It is positive when the tractor points
// counter-clockwise of the trailer, and the steering code works with its sign as well as its size.
double Articulation(PathPoint* point) {
  const UnitLocation* u = UnitLocationsOf(point);
  return modAngle(u[0].Angle - u[1].Angle);
}
const sPoint& Reverse(const PathPoint* point) { return point->Location[kReverse]; }
double BearingTo(const sPoint& from, const sPoint& to) { return std::atan2(to.y - from.y, to.x - from.x); }

// Takes one step at the section's RequestedSteeringAngle, so the caller must set that first. The
// finite check runs even when the step reports a failure.
int32_t CheckedStep(PathHeader* path, PathSection* section, double length) {
  ++ManoeuvreTracing().TrialSteps;
  const int32_t status = TakePathStep(path, section, 0, length, 1);
  RequireFiniteStep(path);
  return status;
}

// Cut-in offset of a unit at a steering or articulation angle when reversing: the model's reverse
// speed is passed negated, with a factor of 1 when it has no units. The path scale brings the
// result to the same measure as the coupling offset it is compared with.
double Cutin(PathHeader* path, PathSection* section, int32_t unit, double steering) {
  const PathModel* model = section->Model;
  const PathModelSteering& reverse = model->Steering[kReverse];
  const double speed = -(reverse.SpeedInUnits * (reverse.SpeedUnits ? reverse.SpeedUnits->Factor : 1.0));
  double cutin = 0;
  CutinOffset(SpineUnitOf(path, unit), speed, model, section->RequestedRearSteering, &cutin, steering, 0);
  return cutin * PathScale(path);
}

// Entry checks shared by the drives at an articulation: -1 once the section
// or its last point has failed.
bool EntryFails(PathHeader* path, PathSection* section) {
  // An error on the last point is carried over to the section. From then on these drives refuse to
  // start until the section's status flags are cleared, as the probe and the turn do before their
  // trials.
  section->StatusFlags &= ~kSectionFresh;
  if (LastPoint(path)->StatusFlags & kPointErrors) section->StatusFlags |= kSectionFailed;
  return (section->StatusFlags & kSectionFailed) != 0;
}

// Drops points from the end of the path until `keep` is last. It never goes past the section's own
// points, and it gives up when a drop removes nothing, which would otherwise loop for ever.
void DropTo(PathHeader* path, PathSection* section, PathPoint* keep) {
  while (LastPoint(path) != keep && LastPoint(path)->Section == section) {
    PathPoint* before = LastPoint(path);
    DropLastPathStep(path, section);
    if (LastPoint(path) == before) break;
  }
}

}  // namespace

// Finds the steering and articulation at which both units turn about one centre. The coupling lies
// at f from that centre, the hypotenuse of c0/tan(theta) and coupling - c0, and the trailer
// settles where sin(phi) = c1/f. With c0 = 4, tan(theta) = 0.5, the coupling at c0 and c1 = 4, f
// is 8 and phi is 30 degrees. Fewer than two units give -1 and leave the outputs alone.
int32_t CalcJackknifeSetPoint(PathHeader* path, PathSection* section, double* steering, double* articulation) {
  if (!path || !section || !section->Model || UnitCountOf(path) < 2) return -1;
  PathModel* model = section->Model;
  const double step = StepLength(section);
  const SpineUnit* unit0 = SpineUnitOf(path, 0);
  const double coupling = unit0->RearCouplingOffset * PathScale(path);
  double theta = RestrictRequestedSteeringAngle(path, model, section, 0, kReverse, 0, 1, 0.66);
  double c0 = Cutin(path, section, 0, theta);
  const double f = std::sqrt(std::pow(c0 / std::tan(theta), 2) + std::pow(coupling - c0, 2));
  double c1 = Cutin(path, section, 1, kPi / 4);
  double phi = kPi / 4;
  // With f at or below c1 the arcsine has no solution. The angle then stays at its first guess and
  // the c1 >= f test below takes over.
  if (f > c1) {
    phi = std::asin(c1 / f);
    // The cut-in depends on the angle and the angle on the cut-in, so the two are evaluated in
    // turn until the cut-in settles.
    for (int32_t i = 0; i < kSetPointEvaluations; ++i) {
      const double next = Cutin(path, section, 1, phi);
      if (std::fabs(next - c1) < step / 100) break;
      // Stored before the limit test, so that a cut-in that has outgrown f is still seen by the c1
      // >= f test after the loop.
      c1 = next;
      if (next >= f) break;
      phi = std::asin(next / f);
    }
  }
  // Articulation is held to 0.66 of the smaller of 90 degrees and the model's limit: a limit of 60
  // degrees allows 39.6.
  const double most = 0.66 * std::min(kHalfPi, UnitsMaxArticulationAngle(path, model, 1, 0));
  if (c1 >= f || phi > most) {
    // The trailer cannot settle there: take the steady state from the
    // articulation instead.
    phi = most;
    c1 = Cutin(path, section, 1, most);
    // The same triangle solved backwards: c1/sin(most) is the coupling's distance from the centre,
    // and taking off the lengthwise part leaves the squared radius of unit 0. With c1 = 3,
    // sin(most) = 0.6 and coupling - c0 = 3, that is 25 - 9 = 16, so r is 4.
    const double square = std::pow(c1 / std::sin(most), 2) - std::pow(coupling - c0, 2);
    // No circle fits when the coupling lies outside it: keep the steering.
    if (square > 0) {
      const double r = std::sqrt(square);
      const double firstTheta = theta;
      const double firstC0 = c0;
      theta = std::atan(c0 / r);
      for (int32_t i = 0; i < kSetPointEvaluations; ++i) {
        const double next = Cutin(path, section, 0, theta);
        if (std::fabs(next - c0) < step / 100) break;
        c0 = next;
        // Ends the iteration when the cut-in grows to the hypotenuse c0/sin(theta) of the first
        // solution; theta then keeps its value from the pass before.
        if (next >= firstC0 / std::sin(firstTheta)) break;
        theta = std::atan(next / r);
      }
    }
  }
  // Only sizes are returned. The caller gives both angles the sign of its turn side.
  if (steering) *steering = std::fabs(theta);
  if (articulation) *articulation = std::fabs(phi);
  return 1;
}

// Drives at a fixed steering until the articulation meets the target, crosses it or proves unable
// to reach it; exactly one of the three flags ends as 1. `expected` is the sign the error has
// while the target is still ahead. The driven points stay on the path, so a caller that only wants
// the verdict must restore a snapshot.
int32_t StepToArticulation(PathHeader* path, PathSection* section, double length, double steering, double target,
                           int32_t expected, int32_t* sign, int32_t* cannotReach, int32_t* crossed,
                           int32_t* reached) {
  int32_t cannot = 0;
  int32_t over = 0;
  int32_t met = 0;
  section->RequestedSteeringAngle = steering;
  double e = Articulation(LastPoint(path)) - target;
  int32_t status = 1;
  // Both the angle and the wheels must already be there; an articulation that merely passes
  // through the target with other steering still has to be driven.
  if (e == 0 && LastPoint(path)->PhysicalSteeringAngle == steering) {
    met = 1;
  } else {
    // Bounded by the section's step count: a ramp that neither settles nor
    // moves on cannot run on.
    const int32_t most = 2 * std::max(1, section->Model->MaxPathSectionSteps);
    for (int32_t i = 0; i < most; ++i) {
      const double p = e;
      status = CheckedStep(path, section, length);
      if (status != 1) {
        cannot = 1;
        break;
      }
      PathPoint* last = LastPoint(path);
      e = Articulation(last) - target;
      // The verdict falls on the step in which the wheels arrive at the requested angle. An error
      // still on the expected side then means the switch came too early, and one on the other side
      // that it came too late.
      if (last->PhysicalSteeringAngle == steering) {
        if (fsign(e) == 0)
          met = 1;
        else if (fsign(e) == expected)
          cannot = 1;
        else
          over = 1;
      } else if (fsign(e) != expected) {
        // The target was passed while the wheels were still turning.
        over = 1;
      } else if (std::fabs(e) >= std::fabs(p)) {
        // The wheels are still turning but the error no longer shrinks, so driving on at this
        // steering leads away from the target.
        cannot = 1;
      }
      if (cannot || over || met) break;
    }
    // Running out of steps counts as not reaching, so the caller tries a later switch.
    if (!(cannot || over || met)) cannot = 1;
  }
  if (sign) *sign = fsign(e);
  if (cannotReach) *cannotReach = cannot;
  if (crossed) *crossed = over;
  if (reached) *reached = met;
  return status;
}

// Brings the vehicle to an articulation with the wheels at a given steering. It drives at full
// lock, one step at a time, and after each step tries out the switch to the final steering; when a
// trial crosses the target, the length of the last lock step is bisected. `budget` is lowered by
// the distance driven. A budget of 0, or a vehicle already within 1e-4 of both angles, returns 1
// with nothing driven.
int32_t SteerToArticulation(PathHeader* path, PathSection* section, double steering, double target, double* budget) {
  if (!path || !section || !budget || !LastPoint(path)) return -1;
  if (*budget == 0) return 1;
  if (EntryFails(path, section)) return -1;
  PathPoint* start = LastPoint(path);
  if (std::fabs(Articulation(start) - target) < 1e-4 && std::fabs(steering - start->PhysicalSteeringAngle) < 1e-4)
    return 1;
  const double step = StepLength(section);
  SectionSnapshot h{};
  SectionSnapshot p{};
  SectionSnapshot g{};
  SaveSectionSnapshot(path, section, &h);
  double lock = RestrictRequestedSteeringAngle(path, section->Model, section, 0, section->Direction, 0, 1, 1.0);
  // One step is tried at each lock, and the side that brings the articulation nearer to the target
  // is kept.
  section->RequestedSteeringAngle = lock;
  CheckedStep(path, section, step);
  const double withLock = Articulation(LastPoint(path));
  RestoreSectionSnapshot(path, section, &h);
  section->RequestedSteeringAngle = -lock;
  CheckedStep(path, section, step);
  const double againstLock = Articulation(LastPoint(path));
  RestoreSectionSnapshot(path, section, &h);
  if (std::fabs(withLock - target) > std::fabs(againstLock - target)) lock = -lock;
  int32_t b = 0;
  // With an expected sign of 0 the first step that leaves an error ends this drive, so b records
  // the side of the target from which the articulation starts. The loop below treats a change from
  // that sign as a crossing.
  StepToArticulation(path, section, step, steering, target, 0, &b, nullptr, nullptr, nullptr);
  RestoreSectionSnapshot(path, section, &h);
  // Full lock until switching to the steering brings the articulation to
  // its target.
  int32_t status = 1;
  int32_t cannot = 0;
  int32_t crossed = 0;
  int32_t reached = 0;
  bool switchSearch = false;
  while (status == 1) {
    // p is the state before the lock step and g the state after it. When the trial from g crosses
    // the target, the switch belongs somewhere within that one step.
    SaveSectionSnapshot(path, section, &p);
    section->RequestedSteeringAngle = lock;
    status = CheckedStep(path, section, step);
    if (status != 1) break;
    SaveSectionSnapshot(path, section, &g);
    StepToArticulation(path, section, step, steering, target, b, nullptr, &cannot, &crossed, &reached);
    // The trial that reached the target is left on the path as the result; one that fell short is
    // taken back to g, which keeps only the lock step.
    if (reached) break;
    if (crossed) {
      switchSearch = true;
      break;
    }
    RestoreSectionSnapshot(path, section, &g);
    // The lock drive may overrun the budget by part of a step here; the excess is cut off below.
    if (LastPoint(path)->DistanceFromStartofPathInDU - start->DistanceFromStartofPathInDU > *budget) break;
  }
  if (switchSearch && LastPoint(path) != start) {
    // Bisects the length c of the lock step taken from p. With a step of 1, c starts at 0.5; a
    // crossing shortens it to 0.25, and falling short after that lengthens it to 0.375.
    double c = step / 2;
    double e = c;
    for (int32_t pass = 0; pass < kSwitchBisections && status == 1; ++pass) {
      e /= 2;
      RestoreSectionSnapshot(path, section, &p);
      section->RequestedSteeringAngle = lock;
      status = CheckedStep(path, section, c);
      StepToArticulation(path, section, step, steering, target, b, nullptr, &cannot, &crossed, &reached);
      // The last pass keeps its drive as it is, since no further drive would use a corrected
      // length.
      if (reached || pass == kSwitchBisections - 1) break;
      if (cannot)
        c += e;
      else if (crossed)
        c -= e;
    }
  }
  // Cut to the budget.
  const double from = start->DistanceFromStartofPathInDU;
  double driven = LastPoint(path)->DistanceFromStartofPathInDU - from;
  if (driven > *budget) {
    // Points past the budget are dropped, and the rest is driven as one short step at the steering
    // of the first point dropped beyond it. From 0 with steps of 1 and a budget of 3.4, the points
    // at 5 and 4 go, and 0.4 is driven at the steering of the point at 4.
    double steeringDropped = LastPoint(path)->PhysicalSteeringAngle;
    while (LastPoint(path) != start && LastPoint(path)->DistanceFromStartofPathInDU - from > *budget) {
      steeringDropped = LastPoint(path)->PhysicalSteeringAngle;
      PathPoint* before = LastPoint(path);
      DropLastPathStep(path, section);
      if (LastPoint(path) == before) break;
    }
    const double rest = *budget - (LastPoint(path)->DistanceFromStartofPathInDU - from);
    if (rest > 0) {
      section->RequestedSteeringAngle = steeringDropped;
      status = CheckedStep(path, section, rest);
    }
    driven = LastPoint(path)->DistanceFromStartofPathInDU - from;
  }
  *budget = std::max(0.0, *budget - driven);
  ReleaseSectionSnapshot(&g);
  ReleaseSectionSnapshot(&p);
  ReleaseSectionSnapshot(&h);
  return status;
}

// Drives a length with steering and articulation both held. Unit 1's angle is set from unit 0's
// instead of being worked out from the movement, so the articulation cannot drift; the vehicle
// should therefore have been brought to these angles by SteerToArticulation first. A length of 0
// or less drives nothing and returns 1.
int32_t DriveAtArticulation(PathHeader* path, PathSection* section, double steering, double articulation,
                            double length) {
  if (!path || !section || !LastPoint(path)) return -1;
  if (EntryFails(path, section)) return -1;
  const int32_t units = UnitCountOf(path);
  double left = length;
  int32_t status = 1;
  while (status == 1 && left > 0) {
    const double d = std::min(StepLength(section), left);
    PathPoint* previous = LastPoint(path);
    section->RequestedSteeringAngle = steering;
    // The point before the step takes the steering too, so that both ends of the step carry the
    // same angle.
    previous->PhysicalSteeringAngle = steering;
    PathPoint* point = GetFreePathPointWithCutIns(path, section);
    if (!point) return -1;
    UnitLocation* p = UnitLocationsOf(point);
    UnitLocation* b = UnitLocationsOf(previous);
    ++ManoeuvreTracing().TrialSteps;
    status = StepSteeredUnit(path, section, nullptr, 0, d, previous, &b[0], point, &p[0], &p[1], nullptr);
    point->PhysicalSteeringAngle = point->VirtualSteeringAngle = steering;
    point->DriveModeUsed = 0;
    p[1].Angle = p[0].Angle - articulation;
    // The units behind take their old angles for now, so that the spine points can be laid out.
    // Their own step is worked out afterwards from the new position of the unit in front, and the
    // locations are then calculated again.
    for (int32_t i = 2; i < units; ++i) p[i].Angle = b[i].Angle;
    CalculateSpinePointsFromAngles(path, point, 1);
    // The units behind the second follow it as they do on any step.
    for (int32_t i = 2; i < units; ++i) {
      if (CalculateSecondarySteeringStep(section, previous, point, i, SpineUnitOf(path, i), p[i].EFCutInPtOffset,
                                         &b[i], p) != 1)
        break;
    }
    if (units > 2) CalculatePathPointLocations(point);
    RequireFiniteStep(path);
    // These steps do not go through TakePathStep, so the section's count and length and the
    // point's distance along the path are kept up here.
    ++section->TotalSteps;
    section->TotalLengthInDU =
        section->TotalSteps == 1 ? point->StepLengthInDU : section->TotalLengthInDU + point->StepLengthInDU;
    point->DistanceFromStartofPathInDU = previous->DistanceFromStartofPathInDU + point->StepLengthInDU;
    // The length actually stepped is taken off, not the length asked for. A step that moves
    // nothing would never use up the rest, so it ends the loop.
    left = std::max(0.0, left - point->StepLengthInDU);
    if (point->StepLengthInDU <= 0) break;
  }
  return status;
}

// Answers where the vehicle would end if it straightened from an earlier point, optionally after
// driving `length` at `steering`. It works on a copy of the point at the end of the path and then
// restores the snapshot, so the driven path remains. Outputs may be null and are written only when
// the result is 1; `nearest` is a squared distance.
int32_t ProbeStraightenFromPoint(PathHeader* path, PathSection* section, PathPoint* from, double length,
                                 double steering, double* trailerAngle, sPoint* reverseLocation,
                                 const sPoint* target, double* nearest) {
  if (!path || !section || !from || !LastPoint(path)) return -1;
  SectionSnapshot snapshot{};
  SaveSectionSnapshot(path, section, &snapshot);
  // An earlier failure would make SteerToArticulation refuse, and the section's own stop
  // conditions should not cut the trial short.
  section->StatusFlags = 0;
  section->StopFlags = 0;
  PathPoint* copy = GetFreePathPoint(path, section);
  int32_t status = -1;
  if (copy) {
    PathModel* model = copy->Model;
    const int32_t saved = copy->SavedSectionFlags;
    CopyListStruct(copy, from);
    // The copy brings along the model, section and saved flags of `from`, so those of the new
    // point are put back.
    copy->Model = model;
    copy->Section = section;
    copy->SavedSectionFlags = saved;
    status = 1;
    if (length != 0) {
      section->RequestedSteeringAngle = steering;
      status = CheckedStep(path, section, length);
    }
    // The probe spends a budget of its own, never the caller's.
    double budget = SectionBudget(section);
    if (status == 1) status = SteerToArticulation(path, section, 0, 0, &budget);
    if (status == 1) {
      DriveAtArticulation(path, section, 0, 0, StepLength(section));
      PathPoint* last = LastPoint(path);
      if (trailerAngle) *trailerAngle = UnitLocationsOf(last)[1].Angle;
      if (reverseLocation) *reverseLocation = Reverse(last);
      if (target && nearest) {
        double best = -1;
        for (PathPoint* q = copy; q; q = NextPoint(q)) {
          const double d = Distance2DSQRD(target, &Reverse(q));
          if (best < 0 || d < best) best = d;
        }
        *nearest = best;
      }
    }
  }
  RestoreSectionSnapshot(path, section, &snapshot);
  ReleaseSectionSnapshot(&snapshot);
  return status;
}

// Crosses the endless line through start and end with the circle about `centre` through `target`.
// `angle` is how far the line must turn about the centre to carry the crossing onto the target,
// and `distance` runs from `end` to the crossing, negative when it lies back towards `start`. It
// returns -1 when the two points coincide or the line misses the circle.
int32_t CircleLineCrossing(const sPoint* start, const sPoint* end, const sPoint* centre, const sPoint* target,
                           int32_t counterClockwise, double* angle, double* distance, int32_t* within) {
  if (!start || !end || !centre || !target) return -1;
  const double r = Distance2D(target, centre);
  const double a0 = BearingTo(*centre, *target);
  const double dx = end->x - start->x;
  const double dy = end->y - start->y;
  const double a = dx * dx + dy * dy;
  if (a == 0) return -1;
  const double ox = start->x - centre->x;
  const double oy = start->y - centre->y;
  const double b = 2 * (dx * ox + dy * oy);
  const double c = ox * ox + oy * oy - r * r;
  const double disc = b * b - 4 * a * c;
  if (disc < 0) return -1;
  const double root = std::sqrt(disc);
  bool chosen = false;
  sPoint best{};
  double bestW = 0;
  for (double t : {(-b - root) / (2 * a), (-b + root) / (2 * a)}) {
    const sPoint at{start->x + t * dx, start->y + t * dy, 0};
    // Bearings are measured counter-clockwise from the target and wrapped to 0 up to a full turn.
    // With the target at 0 degrees and crossings at 90 and 270, the counter-clockwise case picks
    // 90; the clockwise case picks 270 and reports 360 - 270 = 90.
    double w = std::fmod(BearingTo(*centre, at) - a0, kTwoPi);
    if (w < 0) w += kTwoPi;
    if (!chosen || (counterClockwise ? w < bestW : w > bestW)) {
      best = at;
      bestW = w;
      chosen = true;
    }
  }
  if (angle) *angle = counterClockwise ? bestW : kTwoPi - bestW;
  double s = Distance2D(end, &best);
  if ((best.x - end->x) * dx + (best.y - end->y) * dy < 0) s = -s;
  if (distance) *distance = s;
  // Within means between start and end: a line of length 6 whose crossing lies 1 before its end
  // gives -1 and passes, while a crossing 2 beyond the end does not.
  if (within) *within = s <= 0 && std::sqrt(a) >= std::fabs(s) ? 1 : 0;
  return 1;
}

// Length along a circle between two bearings; `swap` exchanges them, which measures the other way
// round.
double ArcLengthClockwise(double radius, int32_t swap, double a, double b) {
  return radius * (swap ? ClockWiseAngleBetween(b, a) : ClockWiseAngleBetween(a, b));
}

// The result is how far along from p the foot lies, not how far the target is from the line.
// TrimToTarget uses it as the length of its cut step.
double DistanceToNearestOnSegment(const PathPoint* p, const PathPoint* q, const sPoint* target) {
  if (!p || !q || !target) return 0;
  sPoint foot;
  NearestPointOnLine(&Reverse(p), &Reverse(q), 1, target, &foot, nullptr);
  return Distance2D(&Reverse(p), &foot);
}

namespace {

// The state a reversing turn shares between its steps.
struct ReverseTurn {
  PathHeader* Path;
  PathSection* Section;
  SectionSnapshot Start;  // S0
  // Last point before the turn; distances along the entry are counted from it.
  PathPoint* Q0;
  double Bearing;  // d
  // Steering and articulation of the jack-knife, both negated when the turn side is 2.
  double Theta;
  double Phi;
  sPoint Ps;  // the trailer when straightening at once
  // The trailer's heading when straightening at once. With Ps it is the reference for the side
  // tests.
  double G;
  // Belongs to the caller and is lowered by the final drives only; trials use budgets of their
  // own.
  double* Budget;
  double Step;
};

bool StopsAtHeading(const ReverseTurn& t) { return (t.Section->StopFlags & kStopSteeredHeading) != 0; }

// Drives the switch: into the jack-knife for sigma, then straight.
void SwitchDrive(ReverseTurn& t, double sigma, bool bearing) {
  PathHeader* path = t.Path;
  PathSection* section = t.Section;
  sigma = std::min(sigma, *t.Budget);
  *t.Budget = std::max(0.0, *t.Budget - sigma);
  RestoreSectionSnapshot(path, section, &t.Start);
  // sigma serves as the budget of the entry, which is therefore cut off where the search put the
  // switch. The drives that follow on sigma only do something if the entry ended before using it
  // up.
  SteerToArticulation(path, section, t.Theta, t.Phi, &sigma);
  const double d1 = std::min(sigma, t.Step);
  sigma -= d1;
  DriveAtArticulation(path, section, t.Theta, t.Phi, d1);
  SteerToArticulation(path, section, 0, 0, &sigma);
  const double d2 = std::max(0.0, sigma - std::min(sigma, t.Step));
  if (bearing && StopsAtHeading(t)) return;
  DriveAtArticulation(path, section, 0, 0, d2);
  SteerToArticulation(path, section, 0, 0, t.Budget);
  DriveAtArticulation(path, section, 0, 0, *t.Budget);
  *t.Budget = 0;
}

// Where along the entry to switch so that straightening ends on the target
// line (a point) or on the bearing; false when no point of the trial does.
bool SwitchSearch(ReverseTurn& t, bool toPoint, double* sigma) {
  // Probes a straightening from each point of the trial drive until the result changes side, then
  // bisects between the last point before the change and the first after it. The trial's points
  // must still be on the path, so this has to run before the start snapshot is restored.
  PathHeader* path = t.Path;
  PathSection* section = t.Section;
  const sPoint aim = section->RequestedPoint;
  const int32_t side0 = SideOfBearing(&t.Ps, t.G, &aim);
  double u = modAngle(t.G - t.Bearing);
  PathPoint* g = t.Q0;
  PathPoint* found = nullptr;
  double a = 0;
  sPoint p{};
  for (PathPoint* d = NextPoint(t.Q0); d; d = NextPoint(d)) {
    // A point whose probe fails moves neither end of the bracket.
    if (ProbeStraightenFromPoint(path, section, d, 0, 0, &a, &p, nullptr, nullptr) != 1) continue;
    bool same = false;
    if (toPoint) {
      same = SideOfBearing(&p, a, &aim) == side0;
    } else {
      const double v = modAngle(a - t.Bearing);
      same = fsign(v) == fsign(u);
      if (same) u = v;
    }
    if (!same) {
      found = d;
      break;
    }
    g = d;
  }
  if (!found) return false;
  // Straightening from this point already meets the bearing, so no bisection is needed.
  if (std::fabs(a - t.Bearing) < 1e-5) {
    *sigma = found->DistanceFromStartofPathInDU - t.Q0->DistanceFromStartofPathInDU;
    return true;
  }
  // x is a distance past g and f its correction. With Q0 at 4, g at 10 and found at 12, x starts
  // at 1; the same side makes it 1.5, the other side then 1.25, which gives a sigma of 10 - 4 +
  // 1.25 = 7.25.
  double x = (found->DistanceFromStartofPathInDU - g->DistanceFromStartofPathInDU) / 2;
  double f = x;
  for (int32_t pass = 0; pass < kSwitchBisections; ++pass) {
    f /= 2;
    // The partial step uses the steering of the point that followed g, to retrace the step first
    // driven there.
    ProbeStraightenFromPoint(path, section, g, x, found->PhysicalSteeringAngle, &a, &p, nullptr, nullptr);
    if (toPoint) {
      x += SideOfBearing(&p, a, &aim) == side0 ? f : -f;
    } else {
      const double v = modAngle(a - t.Bearing);
      if (fsign(v) != fsign(u)) {
        x -= f;
      } else {
        u = v;
        x += f;
      }
    }
  }
  *sigma = g->DistanceFromStartofPathInDU - t.Q0->DistanceFromStartofPathInDU + x;
  return true;
}

// Holds the circle for an arc, then straightens and reverses on for `after`.
void CircleDrive(ReverseTurn& t, double arc, double after) {
  PathHeader* path = t.Path;
  PathSection* section = t.Section;
  RestoreSectionSnapshot(path, section, &t.Start);
  SteerToArticulation(path, section, t.Theta, t.Phi, t.Budget);
  // The arc was measured from a point one step past the end of the entry, so that step is added. A
  // budget that is too small shortens the arc.
  const double x = std::min(arc + t.Step, *t.Budget);
  *t.Budget -= x;
  DriveAtArticulation(path, section, t.Theta, t.Phi, x);
  SteerToArticulation(path, section, 0, 0, t.Budget);
  const double y = std::min(after, *t.Budget);
  *t.Budget -= y;
  DriveAtArticulation(path, section, 0, 0, y);
}

// Cuts the drive where it passes nearest to the target.
void TrimToTarget(ReverseTurn& t) {
  // Finds the driven point nearest to the target, then the nearest place on the steps beside it.
  // Everything behind that place is dropped, and a last partial step ends on it.
  PathHeader* path = t.Path;
  PathSection* section = t.Section;
  const sPoint aim = section->RequestedPoint;
  PathPoint* best = t.Q0;
  double bestDistance = Distance2DSQRD(&aim, &Reverse(t.Q0));
  for (PathPoint* q = NextPoint(t.Q0); q; q = NextPoint(q)) {
    const double d = Distance2DSQRD(&aim, &Reverse(q));
    if (d < bestDistance) {
      best = q;
      bestDistance = d;
    }
  }
  PathPoint* keep = best;
  double a = 0;
  double steering = 0;
  // The starting point has no step of this turn before it, so only the one after it is considered;
  // with nothing driven the path stays as it is.
  if (best == t.Q0) {
    if (PathPoint* next = NextPoint(best)) {
      a = DistanceToNearestOnSegment(best, next, &aim);
      steering = next->PhysicalSteeringAngle;
    }
  } else if (best == LastPoint(path)) {
    PathPoint* previous = PreviousPoint(best);
    a = DistanceToNearestOnSegment(previous, best, &aim);
    steering = best->PhysicalSteeringAngle;
    // The foot lies on the step that leads to the last point, so that step is dropped and retaken
    // shorter.
    keep = previous;
  } else {
    PathPoint* previous = PreviousPoint(best);
    PathPoint* next = NextPoint(best);
    sPoint first;
    sPoint second;
    NearestPointOnLine(&Reverse(previous), &Reverse(best), 1, &aim, &first, nullptr);
    NearestPointOnLine(&Reverse(best), &Reverse(next), 1, &aim, &second, nullptr);
    // The nearest point joins two steps and the foot may lie on either, so the one closer to the
    // target decides which point is kept.
    if (Distance2D(&second, &aim) > Distance2D(&first, &aim)) {
      keep = previous;
      a = Distance2D(&Reverse(previous), &first);
    } else {
      a = Distance2D(&Reverse(best), &second);
    }
  }
  // A foot at the far end of the kept point's step (to rounding) is the next
  // point as driven: retaking that whole step with another steering would
  // only move it off the target.
  if (PathPoint* next = NextPoint(keep);
      next && a > 0 && a >= Distance2D(&Reverse(keep), &Reverse(next)) * (1 - 1e-9)) {
    keep = next;
    a = 0;
  }
  DropTo(path, section, keep);
  if (a != 0 && LastPoint(path) == keep) {
    section->RequestedSteeringAngle = steering;
    CheckedStep(path, section, a);
  }
}

}  // namespace

// Reverses onto a bearing or, with `toPoint`, to a point. Two trials frame the choice:
// straightening at once, and straightening after the full jack-knife. If the goal lies between
// their results the switch falls within the entry and is searched for; otherwise the circle is
// held for a computed arc. Each trial is taken back before the final drive. When no switch is
// found, the start is restored and kSectionBearingToTarget set, with the status still 1.
int32_t DriveArticulatedReverseTurn(PathHeader* path, PathSection* section, int32_t toPoint, int32_t fitPoint,
                                    double* budget) {
  if (!path || !section || !budget || !LastPoint(path) || UnitCountOf(path) < 2) return -1;
  if (EntryFails(path, section)) return -1;
  ReverseTurn t{};
  t.Path = path;
  t.Section = section;
  t.Budget = budget;
  t.Step = StepLength(section);
  SaveSectionSnapshot(path, section, &t.Start);
  t.Q0 = LastPoint(path);
  t.Bearing = section->RequestedBearing;
  section->StatusFlags = 0;
  section->StopFlags = 0;
  const sPoint aim = section->RequestedPoint;
  // 2. Straightening at once.
  double trial = SectionBudget(section);
  SteerToArticulation(path, section, 0, 0, &trial);
  t.Ps = UnitLocationsOf(LastPoint(path))[1].Point;
  t.G = UnitLocationsOf(LastPoint(path))[1].Angle;
  RestoreSectionSnapshot(path, section, &t.Start);
  // 3. The turn side.
  int32_t h = section->RequestedDriveFlags & 3;
  if (h == 3) h = 1;
  // No side was asked for, so it is worked out. An aim counter-clockwise of the straightened
  // trailer's heading, say at 30 degrees with the heading at 0, gives 2; for a bearing, a
  // requested one clockwise of the vehicle's gives 2.
  if (h == 0) {
    if (fitPoint) {
      h = modAngle(BearingTo(t.Ps, aim) - t.G) >= 0 ? 2 : 1;
    } else {
      const double r = modAngle(section->RequestedBearing - GetVehiclesBearing(path, section, LastPoint(path), 1));
      h = r < 0 ? 2 : 1;
    }
  }
  const int32_t counterClockwise = h != 2 ? 1 : 0;
  // 4. Into the jack-knife.
  CalcJackknifeSetPoint(path, section, &t.Theta, &t.Phi);
  if (h == 2) {
    t.Theta = -t.Theta;
    t.Phi = -t.Phi;
  }
  trial = SectionBudget(section);
  int32_t status = SteerToArticulation(path, section, t.Theta, t.Phi, &trial);
  if (status == 1) {
    // 5. The circle the jack-knife turns on.
    DriveAtArticulation(path, section, t.Theta, t.Phi, t.Step);
    PathPoint* circlePoint = LastPoint(path);
    const UnitLocation& u0 = UnitLocationsOf(circlePoint)[0];
    const SpineUnit* unit0 = SpineUnitOf(path, 0);
    const double c = u0.EFCutInPtOffset;
    // The radius takes the sign of the steering, which puts the centre on the matching side. An
    // offset of 4 with tan 0.5 gives 8, laid off clockwise of unit 0's heading, and a negative
    // steering puts it on the other side.
    const double r0 = std::fabs(c - unit0->EFSteeredAxleOffset) / std::tan(circlePoint->PhysicalSteeringAngle);
    sPoint k;
    VectorEnd(&u0.Point, c, u0.Angle, &k);
    sPoint centre;
    VectorEnd(&k, r0, u0.Angle - kHalfPi, &centre);
    sPoint axle;
    GetSteeredAxlePoint(path, nullptr, circlePoint, &axle);
    // Radius of the steered axle's circle; angles about the centre are turned into drive lengths
    // with it.
    const double w = Distance2D(&centre, &axle);
    const double alpha = BearingTo(centre, Reverse(circlePoint));
    // 6., 7. Straightening after the entry.
    trial = SectionBudget(section);
    const int32_t straightened = SteerToArticulation(path, section, 0, 0, &trial);
    if (straightened != 1) {
      RestoreSectionSnapshot(path, section, &t.Start);
      section->StatusFlags |= kSectionBearingToTarget;
      status = straightened;
    } else {
      DriveAtArticulation(path, section, 0, 0, t.Step);
      const sPoint e = Reverse(LastPoint(path));
      const double eps = UnitLocationsOf(LastPoint(path))[1].Angle;
      const double se = Distance2D(&e, &centre);
      double sigma = 0;
      if (toPoint) {
        const double b = Distance2D(&aim, &centre);
        if (b <= t.Step / 100) {
          // The target is the turning centre: only the entry is driven.
          RestoreSectionSnapshot(path, section, &t.Start);
          SteerToArticulation(path, section, t.Theta, t.Phi, budget);
        } else if (w >= b) {
          // Inside the steered axle's circle: hold the circle to its bearing.
          const double arc = ArcLengthClockwise(w, counterClockwise, alpha, BearingTo(centre, aim));
          RestoreSectionSnapshot(path, section, &t.Start);
          SteerToArticulation(path, section, t.Theta, t.Phi, budget);
          const double x = std::min(arc + t.Step, *budget);
          *budget -= x;
          DriveAtArticulation(path, section, t.Theta, t.Phi, x);
        } else if (SideOfBearing(&e, eps, &aim) != SideOfBearing(&t.Ps, t.G, &aim)) {
          if (SwitchSearch(t, true, &sigma)) {
            SwitchDrive(t, sigma, false);
          } else {
            RestoreSectionSnapshot(path, section, &t.Start);
            section->StatusFlags |= kSectionBearingToTarget;
          }
        } else {
          double angle = 0;
          double s = 0;
          bool crossing = true;
          // The straightened drive ends farther out than the target, so the crossing is looked for
          // along its steps. If none holds it, the last crossing computed on an extended step is
          // used.
          if (se > b) {
            for (PathPoint* q = circlePoint; q && NextPoint(q); q = NextPoint(q)) {
              int32_t within = 0;
              double qa = 0;
              double qs = 0;
              if (CircleLineCrossing(&Reverse(q), &Reverse(NextPoint(q)), &centre, &aim, counterClockwise, &qa, &qs,
                                     &within) != 1)
                continue;
              angle = qa;
              s = qs;
              if (within) break;
            }
          } else {
            sPoint q;
            // The drive ends inside the target's circle, so its last heading is extended: a line
            // one step long ending at e, with s counted onward from e.
            VectorEnd(&e, -t.Step, eps, &q);
            crossing = CircleLineCrossing(&q, &e, &centre, &aim, counterClockwise, &angle, &s, nullptr) == 1;
          }
          // Holding the circle for `angle` longer turns the whole straightened drive about the
          // centre until it runs through the target. The extra step after s matches the straight
          // step already driven before e was read.
          if (crossing) CircleDrive(t, angle * w, fitPoint && s >= 0 ? s + t.Step : SectionBudget(section));
        }
      } else if (std::fabs(t.G - t.Bearing) < 1e-5) {
        // Straightening at once already meets the bearing.
        RestoreSectionSnapshot(path, section, &t.Start);
        SteerToArticulation(path, section, 0, 0, budget);
        DriveAtArticulation(path, section, 0, 0, *budget);
        *budget = 0;
      } else {
        // Tests whether the bearing lies between the headings of the two trials. The ends are
        // exchanged with the turn side, because the headings then run the other way.
        const int32_t inside =
            h == 2 ? ClockWiseAngleInside(t.G, eps, t.Bearing) : ClockWiseAngleInside(eps, t.G, t.Bearing);
        if (!inside) {
          RestoreSectionSnapshot(path, section, &t.Start);
          SteerToArticulation(path, section, t.Theta, t.Phi, budget);
          // Beyond the full entry, the heading still missing equals the angle to turn about the
          // centre: 30 degrees at a radius of 10 is an arc of 5.24.
          const double arc = ArcLengthClockwise(w, counterClockwise, eps, t.Bearing);
          const double x = std::min(arc + t.Step, *budget);
          *budget -= x;
          DriveAtArticulation(path, section, t.Theta, t.Phi, x);
          SteerToArticulation(path, section, 0, 0, budget);
          if (!StopsAtHeading(t)) {
            DriveAtArticulation(path, section, 0, 0, *budget);
            *budget = 0;
          }
        } else if (SwitchSearch(t, false, &sigma)) {
          SwitchDrive(t, sigma, true);
        } else {
          RestoreSectionSnapshot(path, section, &t.Start);
          section->StatusFlags |= kSectionBearingToTarget;
        }
      }
    }
  }
  if (fitPoint) TrimToTarget(t);
  ReleaseSectionSnapshot(&t.Start);
  return status;
}

// Drives the reverse and marks the section and its last point with the outcome. Unit 0 must be the
// steered unit without rear steering, and at least one trailer is needed; otherwise the section is
// marked failed and -1 returned.
int32_t PlanArticulatedReverse(PathHeader* path, PathSection* section, ManoeuvrePlan* plan) {
  if (!path || !section || !plan || !LastPoint(path)) return -1;
  ClearManoeuvrePlan(plan);
  const SpineVehicle* vehicle = path->SpineVehicle;
  if (vehicle->SteeredSpineUnit != 0 || SpineUnitOf(path, 0)->RearSteered || vehicle->NumberOfSpines < 2) {
    section->StatusFlags |= kSectionFailed;
    return -1;
  }
  SectionSnapshot start{};
  SaveSectionSnapshot(path, section, &start);
  PathPoint* q0 = LastPoint(path);
  const bool toPoint = section->Command == kCommandPointBearing;
  const bool fitPoint =
      toPoint || (section->StopFlags & (kStopTargetPoint | kStopPassTarget | kStopBearingToTarget)) != 0;
  double length = (section->StopFlags & kStopLength) ? section->RequestedLengthInDU : SectionBudget(section);
  const sPoint aim = section->RequestedPoint;
  const double error = section->Model->MaxDriveToErrorInDU;
  const int32_t last = vehicle->NumberOfSpines - 1;
  int32_t status = DriveArticulatedReverseTurn(path, section, toPoint, fitPoint, &length);
  // A turn to a bearing that must stop at a point: search a straight
  // approach before it. A turn that used up its budget (one that reverses on
  // along the bearing) leaves nothing to drive the approach with: the passes
  // would only take the turn back, so the turn stands as driven.
  if (status == 1 && fitPoint && !toPoint && length > 0) {
    // Signed angle from the last unit's heading to the line towards the target. Its sign tells on
    // which side the target lies, and a change from the start means the turn went past it.
    auto offAim = [&](PathPoint* p) {
      return modAngle(BearingTo(Reverse(p), aim) - UnitLocationsOf(p)[last].Angle);
    };
    const double d0 = offAim(q0);
    double sum = 0;
    for (int32_t pass = 0; pass < kApproachPasses; ++pass) {
      const double err = Distance2D(&aim, &Reverse(LastPoint(path)));
      if (err < error) {
        LastPoint(path)->StatusFlags |= kPointTargetReached;
        break;
      }
      // The straight approach grows by the remaining miss when the side has changed and shrinks by
      // it when not. Misses of 6 after a change and then 2 without one give approaches of 6 and 4;
      // a sum of 0 or less ends the search.
      if (fsign(offAim(LastPoint(path))) != fsign(d0)) {
        sum += err;
      } else {
        sum -= err;
        if (sum <= 0) break;
      }
      ++ManoeuvreTracing().ApproachPasses;
      RestoreSectionSnapshot(path, section, &start);
      // `length` is now what the first turn left of the budget, since the turn lowers it in place.
      // With 50 left and a sum of 6, the approach gets 6 and the turn 44.
      double rest = std::max(0.0, length - sum);
      double straight = std::min(length, sum);
      // Straightening takes its distance out of `straight`, so the drive after it covers only what
      // remains of the approach.
      status = SteerToArticulation(path, section, 0, 0, &straight);
      if (status == 1) status = DriveAtArticulation(path, section, 0, 0, straight);
      if (status == 1 && rest != 0) status = DriveArticulatedReverseTurn(path, section, toPoint, fitPoint, &rest);
      if (status != 1) break;
    }
  }
  section->StatusFlags &= ~kSectionFresh;
  if (status != 1) section->StatusFlags |= kSectionFailed;
  PathPoint* end = LastPoint(path);
  if (end->StatusFlags & kPointErrors) {
    section->StatusFlags |= kSectionFailed;
  } else {
    // Both marks depend only on where the drive ended, not on which stop was asked for.
    if (std::fabs(modAngle(UnitLocationsOf(end)[1].Angle - section->RequestedBearing)) < 1e-4)
      end->StatusFlags |= kPointHeadingReached;
    if (Distance2D(&Reverse(end), &aim) < error) end->StatusFlags |= kPointTargetReached;
  }
  ClearManoeuvrePlan(plan);
  ReleaseSectionSnapshot(&start);
  return status;
}
