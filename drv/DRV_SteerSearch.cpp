// The search for the steering that takes a section to its target point:
// trial drives of a steering from the start (on a local point, without
// touching the path), halving the steering step towards the target, and the
// tests of whether a step reached or passed the target.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "drv/DRV_PATH.h"
#include "drv/DRV_PATHCMD.h"
#include "dwg/DWG_Circles.h"
#include "lib_geom.h"

namespace {

// Caps the halvings of one round. A search that closes in on zero needs this cap: the steering and
// its step then shrink together, so the test for a step below rounding does not end it.
constexpr int32_t kMostTrials = 128;

double Bearing(const sPoint& from, const sPoint& to) { return std::atan2(to.y - from.y, to.x - from.x); }

sPoint Ahead(const sPoint& from, double length, double angle) {
  sPoint out;
  VectorEnd(&from, length, angle, &out);
  return out;
}

int32_t DirectionOf(const PathSection* section) { return section->Direction == kReverse ? kReverse : kForwards; }

// The path line point of a unit location for a direction's mode.
sPoint LineOf(const CalculatedModelMode* mode, const UnitLocation& at) {
  const sPolarPoint offset{mode->PathLocationPointLength, mode->PathLocationPointXYAngle, 0, 0};
  sPoint out;
  OffsetPolarToPoint2D(&at.Point, at.Angle, &offset, &out);
  return out;
}

// Whether a step from `there` to `here` (seen backwards along beta) passed
// the target, at distance a from `here`; with the fraction of the step at
// which it was abreast. A step that did not move passes nothing.
bool Abreast(const sPoint& here, const sPoint& there, double beta, const sPoint& target, double a,
             double* fraction) {
  // Both tests look along the line of travel: f is small when `here` lies beyond the target, h
  // when `there` lies before it. For a step from (0,0) to (10,0) and a target at (7,1), a is about
  // 3.16 and cos f about 0.949, so 3 of the 10 units lie past the target and the fraction is 0.7.
  const double m = Distance2D(&here, &there);
  if (m == 0) return false;
  const double f = modAngle(modAngle(beta + kPi) - Bearing(target, here));
  const double h = modAngle(Bearing(target, there) - beta);
  if (std::fabs(f) > kHalfPi || std::fabs(h) >= kHalfPi) return false;
  if (fraction) *fraction = (m - std::fabs(std::cos(f) * a)) / m;
  return true;
}

// A point record of the path's size on the stack of a trial drive.
class LocalPoint {
 public:
  // Doubles hold the record so that it is aligned for its double members. The division rounds down
  // and the 1 makes up the rest, so 100 bytes get 13 doubles. A copy of a LocalPoint would still
  // point into the first one's storage, so hand on get() and keep the object alive meanwhile.
  explicit LocalPoint(PathHeader* path) : bytes_(static_cast<size_t>(PathPointBytes(UnitCountOf(path)))) {
    storage_.assign(bytes_ / sizeof(double) + 1, 0.0);
    point_ = reinterpret_cast<PathPoint*>(storage_.data());
    point_->Header.StructID = kStructIdPathPoint;
    point_->Header.Size = static_cast<int32_t>(bytes_);
    point_->Header.Parent = path;
  }
  PathPoint* get() const { return point_; }
  UnitLocation* units() const { return UnitLocationsOf(point_); }

 private:
  size_t bytes_;
  std::vector<double> storage_;
  PathPoint* point_ = nullptr;
};

}  // namespace

// ---------------------------------------------------------------------------
// Reaching the target

int32_t IsTargetPointReached(PathPoint* previous, PathPoint* point, PathSection* section, int32_t* reached,
                             double* fraction, int32_t radius) {
  // A return of 1 has two meanings, told apart by `reached`: 1 when the point is within the
  // drive-to error, where `fraction` is left unwritten, and 0 when the step went past abreast of
  // the target, where `fraction` says how far along.
  if (reached) *reached = 0;
  if (!point || !section || !section->Model) return 0;
  const int32_t d = DirectionOf(section);
  const PathModel* model = section->Model;
  const sPoint& here = point->Location[d];
  const double a = Distance2D(&here, &section->RequestedPoint);
  if (a <= model->MaxDriveToErrorInDU) {
    if (reached) *reached = 1;
    return 1;
  }
  // A target further off than this window is not tested, so a step that passes it at a distance
  // does not count. The window is two storage intervals, widened on request to the smallest centre
  // line radius for a forwards drive of the path's last section.
  double window = 2 * model->StorageIntervalInDU;
  const PathHeader* path = PathOf(point);
  if (radius && d == kForwards && path && section == LastSection(path) && model->Modes[kForwards])
    window = std::max(window, model->Modes[kForwards]->MinCenterLineRadius);
  if (a >= window) return 0;
  if (!previous) previous = PreviousPoint(point);
  if (!previous) return 0;
  const sPoint& there = previous->Location[d];
  return Abreast(here, there, Bearing(here, there), section->RequestedPoint, a, fraction) ? 1 : 0;
}

// Unlike IsTargetPointReached this accepts a target well to the side: the window is a turning
// radius, and it is asked only when f and the previous virtual steering have the same sign and the
// section's bearing is not reached yet. A point within the drive-to error counts as passed with
// fraction 1.
int32_t IsTargetPointPassed(PathPoint* previous, PathPoint* point, PathSection* section, double* fraction) {
  if (!point || !section || !section->Model) return 0;
  const int32_t d = DirectionOf(section);
  const PathModel* model = section->Model;
  const sPoint& here = point->Location[d];
  const double a = Distance2D(&here, &section->RequestedPoint);
  if (a <= model->MaxDriveToErrorInDU) {
    if (fraction) *fraction = 1;
    return 1;
  }
  if (!previous) previous = PreviousPoint(point);
  if (!previous) return 0;
  const PathHeader* path = PathOf(point);
  const CalculatedModelMode* mode = model->Modes[d];
  double window = std::max(mode ? mode->MinCenterLineRadius : 0, section->RequestedRadius);
  const int32_t units = UnitCountOf(path);
  if ((point->StatusFlags & kPointSteeringSettled) && units > 0) {
    const int32_t u = d == kReverse ? units - 1 : 0;
    sPoint centre;
    if (CalcCenterOfTurn(UnitLocationsOf(point)[u].EFCutInPtOffset, &UnitLocationsOf(previous)[u],
                         &UnitLocationsOf(point)[u].Point, &centre) == 0)
      window = std::max(window, Distance2D(&here, &centre));
  }
  const sPoint& there = previous->Location[d];
  double beta = Bearing(here, there);
  const double f = modAngle(modAngle(beta + kPi) - Bearing(section->RequestedPoint, here));
  if (fsign(f) == fsign(previous->VirtualSteeringAngle)) {
    if (!(section->StatusFlags & kSectionBearingReached) && a > window) return 0;
  } else if (const PathPoint* earlier = PreviousPoint(previous)) {
    // Seen along the step before.
    beta = Bearing(there, earlier->Location[d]);
  }
  if (!Abreast(here, there, beta, section->RequestedPoint, a, fraction)) return 0;
  // Seen along another step's direction, the way past the target can come out longer than this
  // step: 12 past on a step of 10 gives -0.2, which is taken as the step's start.
  if (fraction) *fraction = std::max(0.0, *fraction);
  return 1;
}

// ---------------------------------------------------------------------------
// Trial drives

int32_t SteerTrialDrive(PathHeader* path, PathSection* section, int32_t driveMode, PathPoint* start, int32_t* code,
                        int32_t* noSecondSign, int32_t* side) {
  // Tells by `code` how the drive ended: 1 for a hit, 2 and 3 for a miss to either side, which on
  // a circle means that the target lies inside or outside it. The section serves as the working
  // record and is put back before the returns that follow its change, so a caller sees only the
  // outputs.
  if (!path || !section || !start || !section->StartPoint || !section->Model || !path->SpineVehicle) return -1;
  const SpineVehicle* vehicle = path->SpineVehicle;
  const int32_t s = vehicle->SteeredSpineUnit;
  if (s < 0) return -1;
  const int32_t units = vehicle->NumberOfSpines;
  const int32_t d = DirectionOf(section);
  const int32_t c = driveMode == 0 ? s : (driveMode == 1 ? (d == kReverse ? units - 1 : 0) : -1);
  // The trial works out only the driven unit and the coupling behind it, not units ahead of it, so
  // the driven unit has to be the leading one of the direction.
  if (c != (d == kReverse ? units - 1 : 0)) return -1;
  if (c == s) driveMode = 0;
  PathModel* model = section->Model;
  const CalculatedModelMode* mode = model->Modes[d];
  if (!mode) return -1;

  // 1. The section as a steered drive, put back at the end.
  const PathSection saved = *section;
  // With the flags cleared StepSteeredUnit neither follows a bearing nor looks for one to cross,
  // so the trial shows what the requested steering alone does.
  section->Command = kCommandSteered;
  section->StatusFlags = 0;
  section->StopFlags = 0;
  auto restore = [&]() { std::memcpy(static_cast<void*>(section), &saved, sizeof saved); };

  // 2. Two local points that take turns as the step's start and end.
  LocalPoint one(path);
  LocalPoint two(path);
  PathPoint* from = one.get();
  PathPoint* to = two.get();
  for (PathPoint* p : {from, to}) {
    p->Section = section;
    p->Model = model;
  }
  from->PhysicalSteeringAngle = start->PhysicalSteeringAngle;
  from->VirtualSteeringAngle = start->VirtualSteeringAngle;
  from->Location[0] = start->Location[0];
  from->Location[1] = start->Location[1];
  UnitLocationsOf(from)[c] = UnitLocationsOf(start)[c];
  UnitLocationsOf(from)[c + 1] = UnitLocationsOf(start)[c + 1];
  StepWork work;
  ResetStepWork(path, section, &work);

  // 3. Step until the target is reached or passed, or the steering settles.
  const SpineUnit* unit = SpineUnitOf(path, c);
  const double speed = SignedSpeed(model, d);
  const int64_t most = 2 * static_cast<int64_t>(std::max(model->MaxPathSectionSteps, 0)) + 1;
  int32_t status = 1;
  bool stepped = false;
  for (int64_t n = 0; n < most; ++n) {
    UnitLocation* next = UnitLocationsOf(to);
    next[c].EFCutInPtOffset = UnitLocationsOf(from)[c].EFCutInPtOffset;
    const double input = c == s ? from->PhysicalSteeringAngle : from->VirtualSteeringAngle;
    CutinOffset(unit, speed, model, section->RequestedRearSteering, &next[c].EFCutInPtOffset, input, 1);
    double steering = 0;
    to->StatusFlags = 0;
    status = StepSteeredUnit(path, section, &work, driveMode, model->StorageIntervalInDU, from,
                             &UnitLocationsOf(from)[c], to, &next[c], &next[c + 1], &steering);
    if (status != 1) break;
    // The steered unit's wheels take the step's steering.
    if (c == s && !work.TangentCircleSet) to->PhysicalSteeringAngle = to->VirtualSteeringAngle;
    to->Location[d] = LineOf(mode, next[c]);
    stepped = true;
    // After the swap `from` is the point just placed and `to` the one before it, which is why the
    // test below passes `to` as the previous point. The same holds after the loop.
    std::swap(from, to);
    int32_t reached = 0;
    double fraction = 0;
    if (Distance2D(&from->Location[d], &section->RequestedPoint) <= model->MaxDriveToErrorInDU) break;
    if (IsTargetPointReached(to, from, section, &reached, &fraction, 0) == 1) break;
    if (work.TangentCircleSet || (from->StatusFlags & kPointSteeringSettled)) break;
    if (model->MaxPathSectionSteps == 0) break;
  }
  // 4. The miss of the last trial step.
  if (model->MaxPathSectionSteps <= 0 || status != 1 || !stepped) {
    restore();
    return status != 1 ? status : -1;
  }
  const UnitLocation& last = UnitLocationsOf(from)[c];
  const sPoint& line = from->Location[d];
  const sPoint& target = section->RequestedPoint;
  // On a circle the miss is the target's distance from the centre less the radius: a target 12
  // from the centre of a circle of 10 gives 2, outside, code 3. Without a centre it is the
  // target's distance to the side of the unit's heading.
  double miss = 0;
  if (work.TangentCircleSet) {
    miss = Distance2D(&target, &work.TangentCentre) - std::sqrt(work.TangentRadiusSquared);
  } else {
    sPoint centre;
    if (CalcCenterOfTurn(last.EFCutInPtOffset, &UnitLocationsOf(to)[c], &last.Point, &centre) == 0)
      miss = Distance2D(&target, &centre) - Distance2D(&line, &centre);
    else
      miss = Distance2D(&line, &target) * std::sin(modAngle(Bearing(target, line) - last.Angle));
  }
  if (code) *code = std::fabs(miss) <= model->MaxDriveToErrorInDU / 25 ? 1 : (miss <= 0 ? 2 : 3);
  if (side) *side = modAngle(Bearing(target, line) - last.Angle) > 0 ? 1 : 0;
  if (noSecondSign) *noSecondSign = (from->StatusFlags & kPointSteeringSettled) || work.TangentCircleSet ? 1 : 0;
  // 5.
  restore();
  return 1;
}

// Leaves its answer in section->RequestedSteeringAngle and returns 1. When it fails after trying
// steerings, the old value is put back. With `notExact` given, a forwards drive may instead end
// with the last steering tried or with the lock, and *notExact is then 1.
int32_t SteerToTargetPoint(PathHeader* path, PathSection* section, int32_t driveMode, PathPoint* start,
                           int32_t* notExact) {
  if (!path || !section || !section->Model || !start) return -1;
  ResetStepWork(path, section, &section->StepWork);
  const double saved = section->RequestedSteeringAngle;
  if (notExact) *notExact = 0;
  const int32_t d = DirectionOf(section);
  PathModel* model = section->Model;
  const CalculatedModelMode* mode = model->Modes[d];
  if (!mode) return -1;
  const double allowed = RestrictRequestedSteeringAngle(path, model, section, driveMode, d, 0, 1, 1.0);
  const bool mayMiss = notExact && d == kForwards;

  if ((section->StatusFlags & kSectionBearingReached) || mode->CalculationMode != 3) {
    int32_t code = 0;
    int32_t noSecond = 0;
    int32_t side = 0;
    // Straight ahead is tried first: it may hit already, and it tells which side to steer to and
    // whether the other sign gets a round.
    section->RequestedSteeringAngle = 0;
    int32_t status = SteerTrialDrive(path, section, driveMode, start, &code, &noSecond, &side);
    if (status != 1) {
      section->RequestedSteeringAngle = saved;
      return status;
    }
    if (code == 1) return 1;
    const double first = side ? 1.0 : -1.0;
    for (int32_t round = 0; round < (noSecond ? 1 : 2); ++round) {
      const double sign = round == 0 ? first : -first;
      // Starting at half the allowed steering and halving the step keeps the trials between zero
      // and the lock. With 0.8 allowed the first trial is 0.4; code 2 (target inside the circle)
      // tightens it to 0.6, and a code 3 after that eases it to 0.5.
      double steering = sign * allowed / 2;
      double step = steering;
      for (int32_t trial = 0; trial < kMostTrials; ++trial) {
        section->RequestedSteeringAngle = steering;
        status = SteerTrialDrive(path, section, driveMode, start, &code, nullptr, nullptr);
        if (status != 1) {
          section->RequestedSteeringAngle = saved;
          return status;
        }
        if (code == 1) return 1;
        step /= 2;
        const double next = steering + (code == 2 ? step : -step);
        // A step below the steering's rounding leaves it as it is: every
        // trial left would drive this trial again and miss the same way
        // (the step only shrinks), so the round ends here as it would after
        // them.
        if (next == steering) break;
        steering = next;
      }
    }
    if (mayMiss) {
      *notExact = 1;
      return status;
    }
    section->RequestedSteeringAngle = saved;
    return -1;
  }

  // Tangential turns: the circle that the path line point must keep to.
  const int32_t units = UnitCountOf(path);
  const int32_t s = path->SpineVehicle->SteeredSpineUnit;
  const int32_t c = driveMode == 0 ? s : (driveMode == 1 ? (d == kReverse ? units - 1 : 0) : -1);
  if (s != 0 || c != 0) return -1;
  const SpineUnit& unit = *SpineUnitOf(path, 0);
  const UnitLocation& b = UnitLocationsOf(start)[0];
  const double x0 = mode->PathLocationPointLength * std::cos(mode->PathLocationPointXYAngle);
  const double y0 = mode->PathLocationPointLength * std::sin(mode->PathLocationPointXYAngle);
  if (d == kForwards ? !(b.EFCutInPtOffset < x0) : !(b.EFCutInPtOffset > x0)) return -1;
  const double dd = b.EFCutInPtOffset - unit.EFSteeredAxleOffset;
  const sPoint axle = Ahead(b.Point, unit.EFSteeredAxleOffset, b.Angle);
  const double limit = model->StorageIntervalInDU * 1e8;
  bool capped = false;
  // The lock comes back as a magnitude; the sign is settled at the end. cap(kPi) asks for more
  // than the lock can be, since RestrictRequestedSteeringAngle gives at most a quarter turn, and
  // so marks the steering as capped.
  auto cap = [&](double angle) {
    if (std::fabs(angle) > std::fabs(allowed)) {
      capped = true;
      return std::fabs(allowed);
    }
    return angle;
  };
  double steering = 0;
  double travel = modAngle(b.Angle + (d == kForwards ? kPi : 0) + start->VirtualSteeringAngle);
  sPoint lineStart = start->Location[d];
  const bool onAxle = mode->PathLocationPointLength == unit.EFSteeredAxleOffset && mode->PathLocationPointXYAngle == 0;
  if (onAxle) {
    sPoint centre;
    const double r = Circle2PAndTangentRadius(&section->RequestedPoint, &axle, travel, &centre);
    if (r >= limit)
      steering = 0;
    // Forwards the cut-in point lies behind the axle (d < 0): a circle
    // tighter than |d| has no steering of its own and takes the lock.
    else if (r != 0 && std::fabs(dd) / r <= 1)
      steering = cap(std::asin(dd / r));
    else
      steering = cap(kPi);
  } else {
    // Off the axle one storage step is driven with the start's steering, to learn how the line
    // point moves. The circle then goes through the target and the line point's places before and
    // after that step.
    UnitLocation moved = b;
    sPoint movedAxle;
    const double l = d == kReverse ? -model->StorageIntervalInDU : model->StorageIntervalInDU;
    if (ArcStep(section, &section->StepWork, &unit, &b, &axle, l, start->VirtualSteeringAngle, dd, &moved,
                &movedAxle) != 1)
      return -1;
    const sPoint lineNext = LineOf(mode, moved);
    sPoint centre;
    const double rr = Circle3PRadius(&section->RequestedPoint, &lineStart, &lineNext, &centre);
    const double dx = b.EFCutInPtOffset - x0;
    if (rr < dx) {
      steering = cap(kPi);
    } else {
      // The centre lies on the perpendicular through the cut-in point, which is dx along from the
      // line point. With rr = 10, dx = 6 and y0 = 0 it is 8 out; a dd of 15 then puts it 17 from
      // the axle, and the steering is asin(15 / 17), about 1.08.
      const double dy = std::sqrt(rr * rr - dx * dx) - y0;
      const double e = std::sqrt(dy * dy + dd * dd);
      if (e >= limit)
        steering = 0;
      else if (e > 0 && dd / e <= 1)
        steering = cap(std::asin(dd / e));
      else
        steering = cap(kPi);
    }
  }
  if (capped) {
    if (!mayMiss) {
      section->RequestedSteeringAngle = saved;
      return -1;
    }
    *notExact = 1;
  }
  const double w = modAngle(Bearing(lineStart, section->RequestedPoint) - travel);
  if ((d == kForwards && w < 0) || (d == kReverse && w > 0)) steering = -steering;
  section->RequestedSteeringAngle = steering;
  return 1;
}
