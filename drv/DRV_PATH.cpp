// Path records: making a path, giving it its vehicle, models, sections and
// first point, the working values of a model, the path line point of each
// direction, the bearings of a point, the vehicle sharing ring, copying a
// path's data into another and freeing a path.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "DynamicsValues.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Units.h"
#include "clay/CLAY_sChar.h"
#include "db/DB_Library.h"
#include "db/DB_ObjectMap.h"
#include "drv/DRV_CriticalPoints.h"
#include "drv/DRV_PATH.h"
#include "drv/DRV_PATHCMD.h"
#include "drv/DRV_SPINEVH.h"
#include "drv/DRV_TurnCircle.h"
#include "lib_geom.h"

namespace {

// Passed together with __LINE__ to the memory and text calls below, so that each call carries its
// place in the source.
constexpr char kSource[] = "..\\drv\\DRV_PATH";

// A missing unit counts as a factor of 1, so the value passes through unscaled instead of becoming
// 0 or failing on a null pointer.
double UnitFactor(const ScalingUnitDetails* unit) { return unit ? unit->Factor : 1.0; }

// The signed design speed of a direction, in internal speed units.
double ModelSpeed(const PathModel* model, int32_t direction) {
  // A direction other than kReverse reads the forward settings, so the index stays within the two
  // records.
  const PathModelSteering& s = model->Steering[direction == kReverse ? kReverse : kForwards];
  const double v = s.SpeedInUnits * UnitFactor(s.SpeedUnits);
  return direction == kReverse ? -v : v;
}

// Gives the working record of one direction, making or replacing it when it is missing or too
// small. A record made for 2 units has 3 slots: it still serves a vehicle of 1 or 2 units, but 3
// units need 4 slots and a new record. The old record is then freed, so a pointer fetched earlier
// must not be kept across a change of vehicle. Returns null when memory runs out.
CalculatedModelMode* ModeFor(PathHeader* path, PathModel* model, int32_t direction) {
  const int32_t units = UnitCountOf(path);
  // A reference to the model's own slot: assigning to it below stores the new record in the model.
  CalculatedModelMode*& mode = model->Modes[direction];
  if (mode && mode->UnitSlots >= units + 1) return mode;
  // A vehicle of more units than the mode was made for needs a larger one;
  // the filed selection goes with it.
  const int32_t selected = mode ? mode->SelectedMode : model->Steering[direction].SelectedMode;
  // Released before the new allocation, which overwrites the slot in any case. If that allocation
  // fails the slot holds null, not the freed record.
  if (mode) ReleaseMemory(mode, kSource, __LINE__);
  mode = static_cast<CalculatedModelMode*>(
      AllocateMemory(kStructIdCalculatedModelMode, CalculatedModelModeBytes(units), kSource, __LINE__));
  if (!mode) return nullptr;
  mode->Header.Parent = path;
  mode->UnitSlots = units + 1;
  mode->SelectedMode = selected;
  return mode;
}

// The largest track of a unit's front (or rear) axles, halved.
double HalfTrack(const SpineUnit& unit, bool front) {
  // Axles are counted from 1 and slot 0 is skipped, so the highest usable index is one below the
  // slot count. A unit without axles at this end gives 0.
  const int32_t count = std::min(front ? unit.TotalAxlesFront : unit.TotalAxlesRear, kSpineAxleSlots - 1);
  const SpineAxle* axles = front ? unit.FrontAxles : unit.RearAxles;
  double largest = 0;
  for (int32_t i = 1; i <= count; ++i) largest = std::max(largest, axles[i].Track);
  return largest / 2;
}

// The dynamics limit of one direction: fills the mode's dynamics values and
// narrows its lock factor.
void ApplyDynamics(PathHeader* path, PathModel* model, int32_t d, CalculatedModelMode* mode, double s) {
  // Runs after the other lock limits of CalculateModelValues and needs MaxLockAngle and
  // MaximumLockFactor already set in the mode. The argument s is the path scale, which turns the
  // model's lengths into drawing units.
  const PathModelSteering& steering = model->Steering[d];
  const ScalingUnitDetails* lengthUnit = path->HostData.DrawingUnits;
  DynamicsRecommendation recommended{};
  // Both the return value and the Found field must agree before the table's radius may serve.
  const bool found = GetRecommendedDynamicsValues(model->DynamicsReference, model->DynamicsContext,
                                                  steering.SpeedInUnits, steering.SpeedUnits, lengthUnit,
                                                  &recommended) == 1 &&
                     recommended.Found != 0;
  // A recommendation serves wherever the flags ask for it and a table is
  // named: one that holds nothing for the speed gives its empty values (no
  // limit), not the model's own. Whether it was found decides only whether
  // its radius or one computed from the speed serves.
  const bool table = model->DynamicsReference != -21;
  // Set as soon as one of the three values comes from the model. A table radius belongs to the
  // table's own friction and superelevation, so with a mixed set the radius is computed instead.
  // With flags 1 and 8, for instance, friction comes from the table, superelevation and speed from
  // the model, and the radius is computed.
  bool ownUsed = false;
  auto pick = [&](int32_t bit, double fromTable, double own) {
    if (table && (model->DynamicsFlags & bit)) return fromTable;
    ownUsed = true;
    return own;
  };
  // The model stores friction and superelevation in thousandths: 150 stands for 0.15. The table
  // values are taken as they are.
  mode->DynamicsSideFrictionFactor =
      pick(1, recommended.SideFrictionFactor, model->DynamicsSideFrictionFactor / 1000.0);
  // The table gives two superelevations and the larger one is used.
  mode->DynamicsSuperElevation = pick(2, std::max(recommended.SuperElevation[0], recommended.SuperElevation[1]),
                                      model->DynamicsSuperElevation / 1000.0);
  mode->DynamicsMinSpeed =
      pick(4, recommended.MinSpeed, DBLongToDouble(model->DynamicsMinSpeed, UnitFactor(steering.SpeedUnits)));
  if (model->DynamicsFlags & 8) {
    // Below the minimum speed the radius becomes 0, which the test further down reads as no limit.
    if (steering.SpeedInUnits >= mode->DynamicsMinSpeed) {
      double radius = 0;
      if (found && !ownUsed) {
        // Without a table radius and without a speed unit the radius stays 0, so again nothing is
        // limited.
        radius = recommended.MinRadius;
      } else if (steering.SpeedUnits) {
        radius = CalculateDynamicsMinRadius(nullptr, steering.SpeedInUnits, *steering.SpeedUnits,
                                            mode->DynamicsSideFrictionFactor, mode->DynamicsSuperElevation, 0);
      }
      mode->DynamicsMinRadius = radius * s * UnitFactor(lengthUnit);
    } else {
      mode->DynamicsMinRadius = 0;
    }
  } else {
    mode->DynamicsMinRadius = model->DynamicsMinRadius * s;
  }
  mode->DynamicsRadiusOffset = model->DynamicsRadiusOffset * s;
  // The small tolerance lets a speed equal to the minimum count as fast enough even when unit
  // conversion has left a rounding difference.
  const bool fastEnough = steering.SpeedInUnits > mode->DynamicsMinSpeed ||
                          std::fabs(steering.SpeedInUnits - mode->DynamicsMinSpeed) <= 1e-11;
  // The dynamics values are filled by now whatever happens next; what is skipped here is the
  // narrowing of the lock, which needs a radius, enough speed and a point on the path.
  if (mode->DynamicsMinRadius == 0 || !fastEnough || !LastPoint(path)) return;
  // The flags choose which turning circle the radius applies to, and flag 0x10 wins over 0x20.
  // With a radius of 20 and an offset of 1.5 the outer circle is asked for 18.5, the steered axle
  // for 20 and the inner circle for 21.5.
  int32_t kind = TurnCircleOuter;
  double radius = mode->DynamicsMinRadius - mode->DynamicsRadiusOffset;
  if (model->DynamicsFlags & 0x10) {
    kind = TurnCircleSteeredAxle;
    radius = mode->DynamicsMinRadius;
  } else if (model->DynamicsFlags & 0x20) {
    kind = TurnCircleInner;
    radius = mode->DynamicsMinRadius + mode->DynamicsRadiusOffset;
  }
  double angle = 0;
  CalcSteeringAngle(path, model, d, 2, kind, 0, radius, &angle, 0);
  // A lock of 0 would make the ratio below a division by zero.
  if (mode->MaxLockAngle == 0) return;
  const double ratio = std::fabs(angle) / mode->MaxLockAngle;
  // The factor can go down here but not up: an angle of 0.3 against a lock of 0.6 gives 0.5, while
  // a factor already at 0.4 stays. A ratio of 0 means that no angle was found and is not taken as
  // a lock of 0.
  if (ratio != 0) mode->MaximumLockFactor = std::min(mode->MaximumLockFactor, ratio);
}

// The steering-rate limit of one direction.
void StepRate(const PathHeader* path, const PathModel* model, int32_t d, CalculatedModelMode* mode) {
  // Spreads a turn of the steering over the storage steps it takes, giving the largest change of
  // angle per step. It reads MaxLtoLAngle and SteeringLockRate, so CalculateModelValues must have
  // set those for a steered vehicle first.
  const PathModelSteering& steering = model->Steering[d];
  const bool steered = path->SpineVehicle && path->SpineVehicle->SteeredSpineUnit >= 0;
  // A full turn per step stands for unlimited. It remains for a vehicle without a steered unit and
  // for selected modes other than 1 and 2.
  double rate = kTwoPi;
  if (steered && (steering.SelectedMode == 1 || steering.SelectedMode == 2)) {
    // A zero divisor (no distance from lock to lock, a speed of 0) counts as
    // a zero rate: unlimited, like the system's own zero rate.
    double steps = 0;
    // Mode 2 counts the steps in the distance from lock to lock: 6 at an interval of 0.5 is 12
    // steps, so a full swing of 1.2 radians allows 0.1 per step. Mode 1 counts the steps covered
    // in one unit of time: a speed of 10 gives 20 steps, so a lock rate of 0.4 allows 0.02 per
    // step.
    if (steering.SelectedMode == 2)
      steps = steering.LtoLDistanceInUnits * UnitFactor(steering.LtoLUnits) / model->StorageInterval;
    else
      steps = std::fabs(steering.SpeedInUnits * UnitFactor(steering.SpeedUnits)) / model->StorageInterval;
    const double turn = steering.SelectedMode == 2 ? mode->MaxLtoLAngle : mode->SteeringLockRate;
    // A storage interval of 0 makes the step count infinite or not a number; the finite test turns
    // that into a zero rate too.
    rate = steps != 0 && std::isfinite(steps) ? turn / steps : 0;
    if (rate == 0 || !std::isfinite(rate)) {
      // Mode 0 records that no rate applies. GetVehiclesBearing tests this field when it decides
      // whether the steering angle counts.
      mode->CalculationMode = 0;
      rate = kTwoPi;
    } else if ((model->LimitSteeringMode & kLimitSteeringLockRate) && model->LimitSteeringLockRatePercent != 0 &&
               model->LimitSteeringLockRatePercent < 10000) {
      // The percentage is held in hundredths, so 2500 leaves a quarter of the rate. A value of 0,
      // or of 10000 and more, leaves the rate as computed, and an unlimited rate is not reduced at
      // all.
      rate *= model->LimitSteeringLockRatePercent / 10000.0;
    }
  }
  // Stored in radians per storage step, not per unit of time or length.
  mode->MaxStepAngularRate = rate;
}

// Turns the model's count of library units still active into a count of spine units. With spine
// units of library ids 5, 5, 7 a value of 1 gives 2, because both spine units of id 5 go together,
// and a value of 2 gives 3. A value of 0 or less means that nothing is parked.
int32_t ActiveUnits(const PathHeader* path, const PathModel* model) {
  const int32_t units = UnitCountOf(path);
  if (model->FirstParckedUnit <= 0) return units;
  // Null for a path without units. It is not read then, since the loop breaks at its first count
  // and the result is 0.
  const SpineUnit* spine = units > 0 ? SpineUnitsOf(path->SpineVehicle) : nullptr;
  int32_t count = 0;
  for (int32_t i = 0; i < model->FirstParckedUnit; ++i) {
    ++count;
    if (count >= units) break;
    // Spine units of one library unit count as one.
    while (count < units && spine[count].UnitOMID == spine[count - 1].UnitOMID) ++count;
  }
  return std::min(count, units);
}

}  // namespace

// ---------------------------------------------------------------------------
// Creation

int32_t CreatePath(int32_t internal, int32_t number, double extraScale, int32_t verticalClearance,
                   DrawingSettings* settings, PathHeader** path) {
  // The caller's pointer is cleared before anything else can fail, so every return of -1 past this
  // test leaves it null.
  if (!path) return -1;
  *path = nullptr;
  if (!settings) return -1;
  auto* created = AllocateRecord<PathHeader>(kStructIdPathHeader, kSource, __LINE__);
  if (!created) return -1;
  // The path holds one use of its drawing's settings; DropPath gives it back.
  if (FindDrawingSettings(settings->OwnerDatabase) == settings) ++settings->UsedCounter;
  created->HostData.DrawingSettings = settings;
  // The drawing's list of objects now links the path; DropPath takes it out again.
  AddToLList(created, &settings->Objects);
  // Any nonzero argument is stored as 1.
  created->VerticalClearance = verticalClearance ? 1 : 0;
  SetPathGraphicsAttribTypeFlags(&created->Graphics);
  // A path that shares its vehicle with no other is a ring of one, linked to itself.
  // ReleasePathVehicle recognises a sole owner by this.
  created->NextSharer = created;
  created->PreviousSharer = created;
  // The cast hands the path over as a general entity, so the leading fields of PathHeader must
  // keep the layout of that type.
  SetHostDataDrawingScaleData(reinterpret_cast<CorvaldCadEntity*>(created), internal, number, settings, extraScale);
  created->ControllingObjectData.ID = 0;
  *path = created;
  return 1;
}

// Replaces the path's vehicle and prepares the path for driving. The old vehicle is released
// first, so after a failure the path has no usable spine. Reports, a model and a point are added
// to whatever the path already holds, not exchanged for it.
int32_t SetPathVehicle(PathHeader* path, LibraryFileDetails* library, int32_t vehicleOMID) {
  if (!path) return 1;
  DrawingSettings* settings = path->HostData.DrawingSettings;
  if (!library && settings) library = settings->VehiclePool;
  ReleasePathVehicle(path);
  int32_t vehicleId = vehicleOMID;
  const int32_t internal = path->HostData.IsInternal;
  // An internal path borrows the given library, while another path gets an in-memory library of
  // its own holding just this vehicle. ReleasePathVehicle uses the same flag to decide whether the
  // library is closed.
  if (internal) {
    if (library && !ObjectMapIsCurrent(library)) ValidateObjectMap(library);
    path->VehicleData = library;
  } else {
    if (CreateLibraryDatabaseInMemory(nullptr, kLibraryInMemoryPool, nullptr, &path->VehicleData) != 1 ||
        !path->VehicleData)
      return -1;
    // The copied vehicle can have another id in the new library. The id is received in vehicleId,
    // and the spine is built from that one.
    const int32_t copied = CopyObjectTreeObject(library, vehicleOMID, path->VehicleData, 0, -1, &vehicleId, 0, 0);
    if (copied != 1) return copied;
  }
  const int32_t built = BuildSpineVehicle(internal, path->VehicleData, vehicleId, PathScale(path), 0,
                                          &path->SpineVehicle, nullptr, path->HostData.DrivingConvention);
  if (built != 1) return built;

  if (settings) {
    CopyPathGraphics(1, settings, &path->Graphics, &settings->DefaultPathGraphicSettings);
    for (void* item = settings->MainReports.Head; item; item = HeaderOf(item)->Next) {
      // Each main report of the drawing is copied, so later changes to the path's reports leave
      // the drawing's own list alone.
      MainReport* copy = AddMainReport(1, settings, path, &path->MainReports.Head, &path->MainReports.Tail,
                                       static_cast<const MainReport*>(item));
      if (!copy || !path->VerticalClearance) continue;
      // A side view has no chassis; its own outline is the profile one.
      for (void* sub = copy->SubReports.Head; sub; sub = HeaderOf(sub)->Next) {
        auto* subReport = static_cast<SubReport_Header*>(sub);
        if (subReport->Header.StructID == kSubReportChassis) subReport->Flags &= ~1;
        if (subReport->ShapeGroupTypeID == -4) subReport->Flags |= 1;
      }
    }
  }
  // Points carry a location for each unit and one more, so the scratch point is fetched after the
  // spine has been built.
  if (!path->ScratchPoint) path->ScratchPoint = GetFreeFloatingPathPoint(path);
  // With no model yet the base is null and the drawing's default settings serve. The path may
  // still be without a point here, so the limits that need one are worked out again further down.
  CreatePathModel(path, LastModel(path));

  PathPoint* first = GetFreePathPoint(path, nullptr);
  if (first) {
    UnitLocation* units = UnitLocationsOf(first);
    // The loop includes the entry after the last unit, which holds the rear end of the vehicle. An
    // angle of pi points to the rear: GetVehiclesBearing adds pi for forward travel, so the
    // vehicle starts on bearing 0.
    for (int32_t i = 0; i <= UnitCountOf(path); ++i) units[i].Angle = kPi;
    // The cut-in offsets first: the model's smallest centre-line radius is
    // measured from them.
    CalculateCutInOffsets(path, first);
    // Repeats the calculation now that the path has a point, which the radius limit, the dynamics
    // limit and the centre-line radius all need.
    CalculateModelValues(path, FirstModel(path));
    // Last, since the positions of the units are derived from the angles set above.
    CalculateSpinePointsFromAngles(path, first, 1);
  }
  return built;
}

// Appends a model whose settings come from the base, else from the last model of the path, else
// from the drawing's defaults. The model is returned even when its working values could not all be
// calculated.
PathModel* CreatePathModel(PathHeader* path, PathModel* base) {
  if (!path) return nullptr;
  auto* model = AllocateRecord<PathModel>(kStructIdPathModel, kSource, __LINE__);
  if (!model) return nullptr;
  model->Header.Parent = path;
  // Read before the new model is linked in; afterwards the last model would be the new one itself,
  // and it would be copied onto itself.
  PathModel* previous = LastModel(path);
  AddToLList(model, &path->Models);
  const PathModel* source = base ? base : previous;
  if (!source && path->HostData.DrawingSettings) source = &path->HostData.DrawingSettings->DefaultModelSettings;
  if (source) CopyModelSettings(model, source);
  CalculateModelValues(path, model);
  return model;
}

// ---------------------------------------------------------------------------
// Working values

int32_t CalculateModelValues(PathHeader* path, PathModel* model) {
  // Derives everything that depends on the settings, the scale, the vehicle and the last point, so
  // it has to run again when one of these changes. Returns -1 when there is no step length or a
  // mode could not be allocated.
  if (!path || !model) return 1;
  const double s = PathScale(path);
  int32_t status = 1;
  model->StorageIntervalInDU = model->StorageInterval * s;
  model->MaxDriveToErrorInDU = model->MaxDriveToError * s;
  if (model->StorageInterval <= 0) {
    // Stored data without a step length: no section can be stepped.
    model->MaxPathSectionSteps = 0;
    // The calculation goes on after this, so the lock limits and offsets are still filled; the
    // caller learns of the missing step length from the result.
    status = -1;
  } else {
    // Rounded to the nearest whole step: a length of 100 at an interval of 0.3 gives 333.
    model->MaxPathSectionSteps =
        static_cast<int32_t>(static_cast<double>(model->MaxPathSectionLength / model->StorageInterval) + 0.5);
  }
  // Writes the inherited value into the model itself and must come before the active units are
  // counted. If the model before parks from 1, a model with 0 or 2 becomes 1 as well. Models after
  // this one keep their values until they are calculated themselves.
  if (PathModel* before = PreviousModel(model); before && before->FirstParckedUnit > 0) {
    // Units once parked stay parked.
    model->FirstParckedUnit = model->FirstParckedUnit <= 0 ? before->FirstParckedUnit
                                                          : std::min(model->FirstParckedUnit, before->FirstParckedUnit);
  }
  model->LastActiveSpineUnit = ActiveUnits(path, model);

  SpineVehicle* vehicle = path->SpineVehicle;
  const int32_t steered = vehicle ? vehicle->SteeredSpineUnit : -1;
  PathPoint* last = LastPoint(path);
  for (int32_t d : {kForwards, kReverse}) {
    CalculatedModelMode* mode = ModeFor(path, model, d);
    if (!mode) return -1;
    // Starts from the selected mode on each run; StepRate sets it back to 0 when no usable rate
    // results.
    mode->CalculationMode = model->Steering[d].SelectedMode;
    mode->SteeringLockRate = 0;
    mode->MaxLockAngle = 0;
    // A factor of 1 means the full lock. Starting again from 1 lets a limit that has been lifted
    // since the last run disappear.
    mode->MaximumLockFactor = 1;
    const double v = ModelSpeed(model, d);
    if (steered >= 0) {
      SpineUnit& unit = SpineUnitsOf(vehicle)[steered];
      // The virtual lock at this speed; the unit's own record stays as built.
      SpineUnit work = unit;
      double virtualAngle = unit.UserMaxLockAngle;
      CalculateUnitSteeringLimits(path->VehicleData, &work, vehicle->DBUToDUFactor, v, nullptr, nullptr,
                                  &virtualAngle);
      mode->MaxLockAngle = virtualAngle;
      // Limits combine by taking the smallest, so their order does not matter and none can widen
      // another.
      auto narrow = [&](double ratio) { mode->MaximumLockFactor = std::min(mode->MaximumLockFactor, ratio); };
      // Limits against a lock of 0 leave the factor alone.
      // The angle limit counts whole degrees: 30.5 degrees limits to 30.
      if ((model->LimitSteeringMode & kLimitSteeringAngle) && mode->MaxLockAngle != 0)
        narrow(std::fabs((model->LimitSteeringAngle / 1000) * kPi / 180 / mode->MaxLockAngle));
      if ((model->LimitSteeringMode & kLimitSteeringRadius) && last && mode->MaxLockAngle != 0) {
        int32_t kind = TurnCircleInner;
        int32_t bodies = 0;
        // Values -2 and -5 measure the outer circle, -3 the steered axle and all others the inner
        // circle. Values -4 and -5 also ask for the measurement with bodies set to 1.
        switch (model->LimitSteeringRadiusBasis) {
          case -2: kind = TurnCircleOuter; break;
          case -3: kind = TurnCircleSteeredAxle; break;
          case -4: bodies = 1; break;
          case -5: kind = TurnCircleOuter; bodies = 1; break;
          default: break;
        }
        // Starts at the full lock: if the call leaves the angle as it is, the ratio is 1 and
        // nothing is narrowed.
        double angle = mode->MaxLockAngle;
        CalcSteeringAngle(path, model, d, 2, kind, bodies, model->LimitSteeringRadius * s, &angle, 0);
        narrow(std::fabs(angle / mode->MaxLockAngle));
      }
      // Held in hundredths of a percent with the sign ignored: 7500 and -7500 both limit the lock
      // to 0.75 of its full angle.
      if (model->LimitSteeringMode & kLimitSteeringPercent) narrow(std::abs(model->LimitSteeringPercent) / 10000.0);
      if (model->LimitForDynamics) ApplyDynamics(path, model, d, mode, s);
      if (last) {
        // Comes after all limits, because the radius must reflect the final factor and not the
        // full lock.
        const double lock = mode->MaximumLockFactor * mode->MaxLockAngle;
        // The distance from the steered axle to the cut-in point, divided by the sine of the lock:
        // a distance of 5 at 30 degrees gives a radius of 10. A lock of 0 keeps the plain distance
        // instead of dividing by zero.
        double radius = std::fabs(unit.EFSteeredAxleOffset - UnitLocationsOf(last)[steered].EFCutInPtOffset);
        if (lock != 0) radius /= std::sin(lock);
        mode->MinCenterLineRadius = radius;
      }
      mode->MaxLtoLAngle = 2 * mode->MaxLockAngle;
      // The forward time from lock to lock serves both directions. A lock of 0.6 makes a swing of
      // 1.2, which over a time of 4 gives a rate of 0.3. A time of 0 counts as a full turn, in
      // effect no limit.
      mode->SteeringLockRate = unit.LtoLTime[kForwards] == 0 ? kTwoPi : mode->MaxLtoLAngle / unit.LtoLTime[kForwards];
    }
    StepRate(path, model, d, mode);
  }
  // Stores its results in the mode records, which the loop above has made.
  CalculatePathPointOffsets(path, model);
  path->HostData.LinkedFlags |= 4 | 8;
  return status;
}

// Finds, for each direction, the point of the vehicle that follows the path line and stores it in
// the mode as a length and an angle from the unit's own origin. Forwards it lies on the first
// unit, in reverse on the last. A path without units is left unchanged.
int32_t CalculatePathPointOffsets(PathHeader* path, PathModel* model) {
  if (!path || !model) return 1;
  const int32_t units = UnitCountOf(path);
  if (units == 0) return 1;
  SpineVehicle* vehicle = path->SpineVehicle;
  const int32_t steered = vehicle->SteeredSpineUnit;
  model->UnitOffset[kForwards].PathUnitNumber = 0;
  model->UnitOffset[kReverse].PathUnitNumber = units - 1;
  // The pilot's types need the steered unit at the end that leads.
  int32_t& forwardType = model->UnitOffset[kForwards].PathUnitOffsetType;
  if ((forwardType == 30 || forwardType == 31) && steered != 0) forwardType = 10;
  int32_t& reverseType = model->UnitOffset[kReverse].PathUnitOffsetType;
  if ((reverseType == 30 || reverseType == 31) && steered != units - 1) reverseType = 20;

  // The point at which the critical points of types 50 to 53 are measured: the first point of the
  // path, or for a later model the point where its first section starts.
  PathPoint* reference = FirstPoint(path);
  if (model != FirstModel(path) && model->FirstSection)
    reference = model->FirstSection->StartPoint ? model->FirstSection->StartPoint : LastPoint(path);
  const double s = PathScale(path);
  for (int32_t d : {kForwards, kReverse}) {
    const PathModelUnitOffset& offset = model->UnitOffset[d];
    const SpineUnit& unit = SpineUnitsOf(vehicle)[offset.PathUnitNumber];
    const double side = offset.PathUnitOffsetTypePosition == 10 ? -1.0 : 1.0;
    double x = 0;
    double y = 0;
    // x runs along the unit and y across it. The vehicle's own measures are used as they stand,
    // while lengths from the model settings are multiplied by the scale. An unlisted type leaves
    // the unit's origin.
    switch (offset.PathUnitOffsetType) {
      case 10: x = unit.BodyMinX; break;
      case 11: x = unit.MinFrontAxleOffset; break;
      case 12: x = unit.MinFrontAxleOffset; y = side * HalfTrack(unit, true); break;
      case 14: x = unit.CalculatedEFAO; break;
      case 20: x = unit.BodyMaxX; break;
      case 21: x = unit.MaxRearAxleOffset; break;
      case 22: x = unit.MinRearAxleOffset; y = side * HalfTrack(unit, false); break;
      case 23: x = unit.RearCouplingOffset; break;
      case 24: x = unit.CalculatedERAO; break;
      case 30: x = vehicle->PilotOffsetX; y = vehicle->PilotOffsetY; break;
      case 31: x = vehicle->PilotOffsetX; break;
      case 40: x = offset.PathUnitOffsetX * s; y = offset.PathUnitOffsetY * s; break;
      case 50:
      case 51:
      case 52:
      case 53: {
        // Without a steered unit there are no critical points to ask for, and x and y stay 0.
        if (steered < 0) break;
        CriticalPoints record;
        const int32_t type = offset.PathUnitOffsetType;
        CalcUnitCriticalPointsAtPoint(path, reference, steered, type >= 52 ? 1 : 0, 0, &record);
        // Types 50 and 52 take the inner point, 51 and 53 the outer; 52 and 53 differ from the
        // other two by the 1 passed in the call above.
        const sPoint& critical = (type == 50 || type == 52) ? record.InnerPoint : record.OuterPoint;
        x = critical.x;
        y = offset.PathUnitOffsetTypePosition == 10 ? critical.y : -critical.y;
        break;
      }
      default: break;
    }
    // The sideways shift is added to the chosen point and not set in its place. Left lowers y and
    // right raises it: 0.5 to the left at a scale of 1000 takes 500 off y.
    if (offset.PathUnitOffsetDirection == 1) y -= offset.PathUnitOffsetLeft * s;
    if (offset.PathUnitOffsetDirection == 2) y += offset.PathUnitOffsetRight * s;
    // Fetched here again, so that this calculation also works when called apart from
    // CalculateModelValues. A direction without a record is skipped.
    CalculatedModelMode* mode = ModeFor(path, model, d);
    if (!mode) continue;
    sPolarPoint polar;
    XYZToPolar(x, y, 0, &polar);
    mode->PathLocationPointLength = polar.length;
    mode->PathLocationPointXYAngle = polar.angle;
    mode->PathLocationPointXZAngle = 0;
    mode->PathLocationPointYZAngle = 0;
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Sections

PathSection* CreatePathSection(PathHeader* path, PathSection* after, PathPoint* splitPoint) {
  // Works in two ways. With a section in after, the new one is inserted behind it, either
  // splitting it at a point or doubling its target; without one, it is appended to the path and
  // uses the last model. The split point has no effect when after is null.
  if (!path) return nullptr;
  auto* section = AllocateRecord<PathSection>(kStructIdPathSection, kSource, __LINE__);
  if (!section) return nullptr;
  section->Header.Parent = path;
  if (after) {
    InsertIntoLListAfterNode(section, after, &path->Sections);
    if (splitPoint) {
      section->StartPoint = splitPoint;
      // The later half takes over the old target, so this must be read before the earlier half
      // gets the split point as its new target.
      section->RequestedPoint = after->RequestedPoint;
      // The leading end is the target: entry 0 forwards, and in reverse the entry after the last
      // unit, which is the rear end.
      const int32_t entry = after->Direction == kReverse ? UnitCountOf(path) : 0;
      after->RequestedPoint = UnitLocationsOf(splitPoint)[entry].Point;
    } else {
      // Without a split both sections ask for the same target. No start point is set in this case.
      section->RequestedPoint = after->RequestedPoint;
      PathDropLocationDetails(path, after);
    }
    section->Model = after->Model;
    section->StatusFlags = kSectionFresh;
    section->RequestedRearSteering = after->RequestedRearSteering;
    section->Command = kCommandTargetPoint;
    section->StopFlags = kStopTargetPoint;
  } else {
    // Read before the section is linked in, since afterwards the last section is the new one.
    PathSection* previous = LastSection(path);
    AddToLList(section, &path->Sections);
    PathModel* model = LastModel(path);
    section->Model = model;
    // The first section appended under a model becomes the model's first;
    // CalculatePathPointOffsets takes its reference point from there.
    if (model && !model->FirstSection) model->FirstSection = section;
    // After a failed section there is no valid place to start from, so the new one is marked as
    // failed too and gets no start point.
    if (previous && (previous->StatusFlags & kSectionFailed)) {
      section->StatusFlags = kSectionFailed | kSectionFresh;
    } else {
      section->StatusFlags = kSectionFresh;
      section->StartPoint = LastPoint(path);
    }
    section->RequestedRearSteering = previous ? previous->RequestedRearSteering : 0;
  }
  // Looked up after linking, so it is the true neighbour in both ways of working. It passes on the
  // failed mark, the direction and the drive mode; the first section of a path starts forwards in
  // drive mode 1.
  PathSection* before = PreviousSection(section);
  if (before && (before->StatusFlags & kSectionFailed)) section->StatusFlags |= kSectionFailed;
  section->Direction = before ? before->Direction : kForwards;
  section->DriveMode = before ? before->DriveMode : 1;
  section->ResetStepWork = 1;
  return section;
}

// ---------------------------------------------------------------------------
// Bearings

double GetVehiclesBearing(PathHeader* path, PathSection* section, PathPoint* point, int32_t steeringRate) {
  // The direction in which the leading part of the vehicle moves. Missing data gives 0, which
  // cannot be told apart from a real bearing of 0.
  if (!path || !section || !point || !path->SpineVehicle) return 0;
  const SpineVehicle* vehicle = path->SpineVehicle;
  const int32_t d = section->Direction;
  const int32_t s = vehicle->SteeredSpineUnit;
  // Forwards the steered unit decides, in reverse the last one. Without a steered unit the index
  // is -1 and unit 0 is used below.
  const int32_t u = d == kReverse ? vehicle->NumberOfSpines - 1 : s;
  const UnitLocation* units = UnitLocationsOf(point);
  double heading = units[u < 0 ? 0 : u].Angle;
  if (s >= 0 && u == s) {
    const SpineUnit& unit = SpineUnitsOf(vehicle)[s];
    // The steering angle matters only where the steered wheels go first: front steering forwards,
    // or rear steering in reverse.
    const bool leads = (d == kForwards && unit.RearSteered == 0) || (d == kReverse && unit.RearSteered != 0);
    const CalculatedModelMode* mode = section->Model ? section->Model->Modes[d] : nullptr;
    // With a steering rate in use and calculation mode 0 the wheels' angle is left out and the
    // body's own angle serves. A missing model counts as steering included.
    if (leads && (steeringRate == 0 || !section->Model || (mode && mode->CalculationMode > 0)))
      heading = unit.RearSteered ? units[s].Angle - point->PhysicalSteeringAngle
                                 : units[s].Angle + point->PhysicalSteeringAngle;
  }
  // Unit angles point to the rear, so forward travel is the opposite way: an angle of pi with a
  // steering angle of 0.1 comes out as a bearing of 0.1.
  return d == kReverse ? heading : modAngle(heading + kPi);
}

// Unlike GetVehiclesBearing, this includes the steering angle in both directions and whichever end
// leads. A missing section counts as forwards, and a vehicle without a steered unit gives 0.
double GetSteeredWheelsBearing(PathHeader* path, PathSection* section, PathPoint* point) {
  if (!path || !point || !path->SpineVehicle || path->SpineVehicle->SteeredSpineUnit < 0) return 0;
  const int32_t s = path->SpineVehicle->SteeredSpineUnit;
  const SpineUnit& unit = SpineUnitsOf(path->SpineVehicle)[s];
  const double angle = UnitLocationsOf(point)[s].Angle;
  double heading = unit.RearSteered ? angle - point->PhysicalSteeringAngle : angle + point->PhysicalSteeringAngle;
  if (!section || section->Direction == kForwards) heading += kPi;
  return modAngle(heading);
}

// Measures the steered axle's offset from the first unit's point along that unit's angle. The
// result is 1 even when something is missing and nothing was written, so the caller must give the
// output a value beforehand.
int32_t GetSteeredAxlePoint(PathHeader* path, PathModel*, PathPoint* point, sPoint* out) {
  if (!path || !point || !out || !path->SpineVehicle) return 1;
  const UnitLocation& unit0 = UnitLocationsOf(point)[0];
  VectorEnd(&unit0.Point, SpineUnitOf(path, 0)->EFSteeredAxleOffset, unit0.Angle, out);
  return 1;
}

// ---------------------------------------------------------------------------
// The vehicle and its sharing ring

int32_t ReleasePathVehicle(PathHeader* path) {
  // Takes the path out of its sharing ring. The spine is freed only by the last path in the ring;
  // before that the path just lets go of it, since the others still use it.
  if (!path) return 1;
  // A link that was never set counts as pointing to the path itself.
  PathHeader* next = path->NextSharer ? path->NextSharer : path;
  PathHeader* previous = path->PreviousSharer ? path->PreviousSharer : path;
  if (next == path) {
    // The spine goes before the library it was built from. The library of an internal path is
    // borrowed and stays open.
    if (path->SpineVehicle) DropSpineVehicle(path->SpineVehicle);
    if (path->VehicleData && !path->HostData.IsInternal) CloseLibraryDatabase(nullptr, &path->VehicleData);
  } else {
    // Joins the two neighbours: in a ring of A, B and C, releasing B leaves A and C linked to each
    // other.
    previous->NextSharer = next;
    next->PreviousSharer = previous;
  }
  // Back to a ring of one without a vehicle, so that a second call finds nothing left to free.
  path->NextSharer = path;
  path->PreviousSharer = path;
  path->SpineVehicle = nullptr;
  path->VehicleData = nullptr;
  return 1;
}

// Copies the record with a text of its own. A null source empties the destination, and copying a
// record onto itself is skipped, because the release below would destroy the source.
int32_t CopyControllingObjectData(CommandDetails* destination, const CommandDetails* source) {
  if (!destination || destination == source) return 1;
  ReleaseControllingObjectData(destination);
  if (!source) return 1;
  // The header belongs to the destination and is put back after the whole record has been
  // overwritten.
  StructHeader header = destination->Header;
  *destination = *source;
  destination->Header = header;
  // After the record copy this pointer is the source's text. It is cleared before the text is
  // copied, so that the two records do not end up sharing one string.
  destination->Options = nullptr;
  CopysChars(kSource, __LINE__, &destination->Options, source->Options);
  return 1;
}

// Empties the record but keeps its header. The text is freed first, because clearing the memory
// would lose the pointer to it.
int32_t ReleaseControllingObjectData(CommandDetails* record) {
  if (!record) return 1;
  CopyTosChar(kSource, __LINE__, &record->Options, nullptr);
  StructHeader header = record->Header;
  std::memset(static_cast<void*>(record), 0, sizeof *record);
  record->Header = header;
  return 1;
}

// Frees the model with both mode records. Sections hold pointers to their model, so they must be
// gone or moved to another model first; DropSectionsAndModels keeps to that order.
void FreePathModel(PathModel* model) {
  if (!model) return;
  for (CalculatedModelMode*& mode : model->Modes) {
    ReleaseMemory(mode, kSource, __LINE__);
    mode = nullptr;
  }
  RemoveFromList(model);
  ReleaseMemory(model, kSource, __LINE__);
}

// Frees a section and what it owns. Points refer to their section, and the callers here drop the
// points beforehand.
void FreePathSection(PathSection* section) {
  if (!section) return;
  auto* path = static_cast<PathHeader*>(section->Header.Parent);
  // The path must not keep pointing to a freed section. The structure id is checked first, so the
  // field is touched only when the parent really is a path.
  if (path && path->Header.StructID == kStructIdPathHeader && path->EditedSection == section)
    path->EditedSection = nullptr;
  ReleasePathSectionData(section);
  RemoveFromList(section);
  ReleaseMemory(section, kSource, __LINE__);
}

// Frees the outline, the texts and the controlling object, but leaves the section itself in its
// list.
int32_t ReleasePathSectionData(PathSection* section) {
  if (!section) return 1;
  sPLine::Drop(&section->ControllingPLine);
  CopyTosChar(kSource, __LINE__, &section->Title, nullptr);
  CopyTosChar(kSource, __LINE__, &section->Comment, nullptr);
  ReleaseControllingObjectData(&section->ControllingObjectData);
  return 1;
}

// ---------------------------------------------------------------------------
// Copying and freeing

namespace {

// Gives every point of the path and its scratch point back to the pools.
void DropAllPoints(PathHeader* path) {
  // With no point given, the whole run of the path's points is dropped.
  DropPointsAfter(path, nullptr);
  if (path->ScratchPoint) {
    // The scratch point is released as a run of one; cutting the link keeps any point after it out
    // of the release.
    path->ScratchPoint->Header.Next = nullptr;
    ReleasePathPointRun(path->ScratchPoint);
    path->ScratchPoint = nullptr;
  }
}

// Sections go first, since each still points to its model.
void DropSectionsAndModels(PathHeader* path) {
  while (PathSection* section = FirstSection(path)) FreePathSection(section);
  while (PathModel* model = FirstModel(path)) FreePathModel(model);
}

void DropReports(PathHeader* path) {
  ReleasePathGraphics(&path->Graphics);
  while (void* head = path->MainReports.Head) {
    auto* report = static_cast<MainReport*>(head);
    ReleaseMainReport(&report);
    // If the release has left the report at the head, it is unlinked and freed here; otherwise the
    // loop would find the same report again and not end.
    if (path->MainReports.Head == head) {
      RemoveFromList(head);
      ReleaseMemory(head, kSource, __LINE__);
    }
  }
  // Both pointed into the reports just freed.
  path->ActiveMainReport = nullptr;
  path->ActiveSubReport = nullptr;
}

// The copy of a point's state into another point of the same unit count:
// steering, status, step, distance, drive mode, locations and per unit the
// point, angle, cut-in, axle heights and bogie angles (not the ground).
void CopyPointState(PathPoint* to, const PathPoint* from, int32_t units) {
  to->StatusFlags = from->StatusFlags;
  to->StepLengthInDU = from->StepLengthInDU;
  to->DistanceFromStartofPathInDU = from->DistanceFromStartofPathInDU;
  to->PhysicalSteeringAngle = from->PhysicalSteeringAngle;
  to->VirtualSteeringAngle = from->VirtualSteeringAngle;
  to->VirtualSecondarySteeringAngle = from->VirtualSecondarySteeringAngle;
  to->DriveModeUsed = from->DriveModeUsed;
  to->Location[0] = from->Location[0];
  to->Location[1] = from->Location[1];
  const UnitLocation* source = UnitLocationsOf(from);
  UnitLocation* target = UnitLocationsOf(to);
  // Runs one past the last unit to include the rear end entry, so both points must have room for
  // units + 1 locations.
  for (int32_t i = 0; i <= units; ++i) {
    target[i].Point = source[i].Point;
    target[i].Angle = source[i].Angle;
    target[i].EFCutInPtOffset = source[i].EFCutInPtOffset;
    std::memcpy(target[i].AxleHeightAdjustment, source[i].AxleHeightAdjustment, sizeof target[i].AxleHeightAdjustment);
    target[i].FrontBogieAngle = source[i].FrontBogieAngle;
    target[i].RearBogieAngle = source[i].RearBogieAngle;
  }
}

// A text field of a copied record gets a string of its own.
void OwnText(sChar** field, const sChar* source) {
  *field = nullptr;
  // The field still held the source's pointer from the record copy. It was cleared just above, so
  // a source without a text leaves null.
  if (source) CopysChars(kSource, __LINE__, field, source);
}

// Two wrapped paths are in the same drawing when their wrappers have the same parent. A path
// without a wrapper gives false.
bool WrappedInSameDrawing(const PathHeader* a, const PathHeader* b) {
  const DwgExternalEntity* wa = a->HostData.WrapperEntity;
  const DwgExternalEntity* wb = b->HostData.WrapperEntity;
  return wa && wb && HeaderOf(wa)->Parent == HeaderOf(wb)->Parent;
}

// A vehicle of the destination's own: a new pool library holding a copy of
// the source's vehicle tree, and a copy of the source's spine remapped to it.
int32_t CopyVehicle(PathHeader* destination, const PathHeader* source) {
  // A source without a vehicle is no failure: the destination simply stays without one.
  if (!source->VehicleData || !source->SpineVehicle) return 1;
  if (CreateLibraryDatabaseInMemory(nullptr, kLibraryInMemoryPool, nullptr, &destination->VehicleData) != 1 ||
      !destination->VehicleData)
    return -1;
  int32_t vehicleId = 0;
  const int32_t copied = CopyObjectTreeObject(source->VehicleData, source->SpineVehicle->VehicleOMID,
                                              destination->VehicleData, 0, -1, &vehicleId, 0, 0);
  if (copied != 1) return copied;
  // The size may be stored with a negative sign; its absolute value is the length of the record,
  // units included.
  const int32_t bytes = std::abs(source->SpineVehicle->Header.Size);
  auto* spine = static_cast<SpineVehicle*>(AllocateMemory(kStructIdSpineVehicle, bytes, kSource, __LINE__));
  if (!spine) return -1;
  CopyListStruct(spine, source->SpineVehicle);
  spine->Header.Parent = destination->VehicleData;
  spine->VehicleOMID = vehicleId;
  // This entry, like those of the units below, belongs to the source's library. It is cleared so
  // that the copy does not reach into a library that may be closed before it.
  spine->VehicleEntry = nullptr;
  SpineUnit* units = SpineUnitsOf(spine);
  for (int32_t i = 0; i < spine->NumberOfSpines; ++i) {
    SpineUnit& unit = units[i];
    unit.UnitEntry = nullptr;
    if (unit.UnitOMID > 0) {
      // Looks up the copied unit by the id it had in the source and takes over its new id. A unit
      // that is not found gets 0.
      const ObjectMapEntry* entry = FindPreviousIDObjectMapStruct(destination->VehicleData, unit.UnitOMID);
      unit.UnitOMID = entry ? entry->General.ID : 0;
    }
    // The texts are the copy's own.
    const SpineUnit& from = SpineUnitsOf(source->SpineVehicle)[i];
    OwnText(&unit.Animation3dBlockName, from.Animation3dBlockName);
    OwnText(&unit.FurtherText, from.FurtherText);
    for (int32_t k = 0; k < kSpineAxleSlots; ++k) {
      OwnText(&unit.FrontAxles[k].Text1, from.FrontAxles[k].Text1);
      OwnText(&unit.FrontAxles[k].Text2, from.FrontAxles[k].Text2);
      OwnText(&unit.RearAxles[k].Text1, from.RearAxles[k].Text1);
      OwnText(&unit.RearAxles[k].Text2, from.RearAxles[k].Text2);
    }
  }
  // Attached last, so the destination does not hold a spine that is only partly remapped.
  destination->SpineVehicle = spine;
  return 1;
}

}  // namespace

// Empties the path but keeps the record, its place in the drawing and its host data, so it can be
// filled again. The points go before the sections they refer to, and the vehicle goes last.
int32_t DropPathContentsForRead(PathHeader* path) {
  if (!path) return 1;
  DropAllPoints(path);
  DropSectionsAndModels(path);
  ReleaseControllingObjectData(&path->ControllingObjectData);
  DropPathClearanceData(path);
  DropReports(path);
  ReleasePathVehicle(path);
  return 1;
}

// Makes the destination a copy of the source, discarding what it held. Without copySections it
// receives just the first model and the first point. Returns 1, or the failure of the vehicle
// copy; in that case it stops with reports, models and points already dropped.
int32_t ClonePathData(PathHeader* destination, PathHeader* source, int32_t copySections, int32_t shareVehicle,
                      int32_t renumber) {
  if (!destination || !source || destination == source) return 1;
  PathHeader* d = destination;
  const PathHeader* s = source;
  DropAllPoints(d);
  DropSectionsAndModels(d);
  DropReports(d);
  ReleasePathVehicle(d);
  CopyPathClearanceData(d, s);
  // The head; the copy keeps its own drawing, wrapper and kind of drawing.
  DrawingSettings* settings = d->HostData.DrawingSettings;
  // These three are saved before the host data is dropped and replaced, and put back afterwards.
  DwgExternalEntity* wrapper = d->HostData.WrapperEntity;
  const uint8_t internal = d->HostData.IsInternal;
  DropHostInterfaceData(&d->HostData);
  CloneHostInterfaceData(&d->HostData, &s->HostData);
  d->HostData.DrawingSettings = settings;
  d->HostData.WrapperEntity = wrapper;
  d->HostData.IsInternal = internal;
  if (renumber) SetUniqueObjectNumber(reinterpret_cast<CorvaldCadEntity*>(d));
  d->VerticalClearance = s->VerticalClearance;
  CopyControllingObjectData(&d->ControllingObjectData, &s->ControllingObjectData);

  const bool dWrapped = d->HostData.WrapperEntity != nullptr;
  const bool sWrapped = s->HostData.WrapperEntity != nullptr;
  // An internal destination shares whenever one of the two paths is wrapped, even without being
  // asked. Otherwise sharing needs the request, and both paths wrapped in the same drawing or
  // neither wrapped. A wrapped and an unwrapped path outside that first case get separate
  // vehicles.
  const bool share = ((dWrapped || sWrapped) && d->HostData.IsInternal) ||
                     (WrappedInSameDrawing(d, s) && shareVehicle) || (!dWrapped && !sWrapped && shareVehicle);
  int32_t status = 1;
  if (share) {
    // Puts the destination directly behind the source: a ring of A and B with A as source becomes
    // A, D, B. The old next link is read before it is overwritten, and a source on its own ends in
    // a ring of two.
    PathHeader* after = source;
    PathHeader* next = after->NextSharer ? after->NextSharer : after;
    d->NextSharer = next;
    d->PreviousSharer = after;
    next->PreviousSharer = d;
    after->NextSharer = d;
    d->SpineVehicle = s->SpineVehicle;
    d->VehicleData = s->VehicleData;
  } else {
    status = CopyVehicle(d, s);
    // Without a vehicle the points below could not be given locations, so the copying ends here.
    if (status != 1) return status;
  }

  int32_t index = 0;
  int32_t activeIndex = -1;
  for (void* item = s->MainReports.Head; item; item = HeaderOf(item)->Next, ++index) {
    MainReport* copy = AddMainReport(1, settings, d, &d->MainReports.Head, &d->MainReports.Tail,
                                     static_cast<const MainReport*>(item));
    if (item != s->ActiveMainReport || !copy) continue;
    d->ActiveMainReport = copy;
    activeIndex = index;
  }
  // The active sub-report is found by walking both lists in step, as the pointer itself belongs to
  // the source. If the copied list is shorter, none is active.
  if (activeIndex >= 0 && s->ActiveMainReport && s->ActiveSubReport) {
    // The sub-report at the same place in the copied report.
    void* from = s->ActiveMainReport->SubReports.Head;
    void* to = d->ActiveMainReport->SubReports.Head;
    while (from && to && from != s->ActiveSubReport) {
      from = HeaderOf(from)->Next;
      to = HeaderOf(to)->Next;
    }
    d->ActiveSubReport = from && to ? static_cast<SubReport_Header*>(to) : nullptr;
  }
  // Fetched now that the copy has its vehicle and the number of units is settled.
  d->ScratchPoint = GetFreeFloatingPathPoint(d);
  d->HideTowLine = s->HideTowLine;
  d->ReportDrawState = s->ReportDrawState;
  d->DragReportFlags[0] = s->DragReportFlags[0];
  d->DragReportFlags[1] = s->DragReportFlags[1];
  CopyPathGraphics(1, settings, &d->Graphics, &s->Graphics);

  const int32_t units = UnitCountOf(d);
  for (PathModel* model = FirstModel(s); model; model = NextModel(model)) {
    PathModel* copy = CreatePathModel(d, model);
    if (!copy) break;
    if (model == FirstModel(s)) {
      // The first point is copied before any section exists. The model's values are then
      // calculated again, since its creation came too early for the limits that need a point.
      if (const PathPoint* first = FirstPoint(s); first && units > 0) {
        if (PathPoint* point = GetFreePathPoint(d, nullptr)) CopyPointState(point, first, units);
        CalculateModelValues(d, copy);
      }
    }
    // Without sections the first model is enough, so the loop ends after it.
    if (!copySections) break;
    for (PathSection* section = FirstSection(s); section; section = NextSection(section)) {
      // The whole section list is walked once for each model, so the copies come out grouped by
      // model in the order of the models.
      if (section->Model != model) continue;
      // Sets the start point from the copy's own last point, as the source's start point belongs
      // to the other path. The fields given defaults here are overwritten below.
      PathSection* made = CreatePathSection(d, nullptr, nullptr);
      if (!made) break;
      made->Model = copy;
      if (!copy->FirstSection) copy->FirstSection = made;
      made->StatusFlags = section->StatusFlags;
      made->StopFlags = section->StopFlags;
      made->DriveMode = section->DriveMode;
      made->Command = section->Command;
      made->TotalSteps = section->TotalSteps;
      made->TotalLengthInDU = section->TotalLengthInDU;
      made->Direction = section->Direction;
      made->RequestedRearSteering = section->RequestedRearSteering;
      made->RequestedLengthInDU = section->RequestedLengthInDU;
      made->RequestedSteeringAngle = section->RequestedSteeringAngle;
      made->RequestedBearing = section->RequestedBearing;
      made->RequestedRadius = section->RequestedRadius;
      made->RequestedUnitA = section->RequestedUnitA;
      made->RequestedUnitB = section->RequestedUnitB;
      made->RequestedUnitAngle = section->RequestedUnitAngle;
      made->RequestedPoint = section->RequestedPoint;
      made->RequestedDriveFlags = section->RequestedDriveFlags;
      made->RequestedSideOverturnInDU = section->RequestedSideOverturnInDU;
      made->RequestedSideOverturnGripPoint = section->RequestedSideOverturnGripPoint;
      made->RequestedSideOverturnGripLineAngle = section->RequestedSideOverturnGripLineAngle;
      made->RequestedForwardOverturnInDU = section->RequestedForwardOverturnInDU;
      made->RequestedForwardOverturnGripPoint = section->RequestedForwardOverturnGripPoint;
      made->RequestedForwardOverturnGripLineAngle = section->RequestedForwardOverturnGripLineAngle;
      // Title, comment, controlling object and outline are copied in depth, so either path can be
      // freed without harming the other.
      CopysChars(kSource, __LINE__, &made->Title, section->Title);
      CopysChars(kSource, __LINE__, &made->Comment, section->Comment);
      CopyControllingObjectData(&made->ControllingObjectData, &section->ControllingObjectData);
      CopyListStructsPline(&made->ControllingPLine, &section->ControllingPLine, kSource, __LINE__, true);
      made->ControllingPLineStartOffset = section->ControllingPLineStartOffset;
      made->ControllingPLineEndOffset = section->ControllingPLineEndOffset;
      if (units == 0) continue;
      for (PathPoint* point = FirstPoint(s); point; point = NextPoint(point)) {
        // Goes through all points of the source and keeps those of this section, which preserves
        // their order along the path.
        if (point->Section != section) continue;
        PathPoint* copyPoint = GetFreePathPoint(d, made);
        if (!copyPoint) break;
        CopyPointState(copyPoint, point, units);
        // Not part of CopyPointState, so it is carried over separately for the points of a
        // section.
        copyPoint->SavedSectionFlags = point->SavedSectionFlags;
      }
    }
  }
  return status;
}

// Frees the path and everything it owns. The caller's pointer is cleared at the start; a null
// reference or an already cleared pointer gives -1.
int32_t DropPath(PathHeader** reference) {
  if (!reference || !*reference) return -1;
  PathHeader* path = *reference;
  *reference = nullptr;
  // The wrapper belongs to the host drawing, so the link is cut before the host data is dropped.
  path->HostData.WrapperEntity = nullptr;
  DropHostInterfaceData(&path->HostData);
  DropAllPoints(path);
  DropSectionsAndModels(path);
  ReleaseControllingObjectData(&path->ControllingObjectData);
  DropPathClearanceData(path);
  // The records of the 3D animation model (its references stay with the
  // host drawing).
  for (void* item = path->AnimationObjects.Head; item;) {
    // Read before the record is freed, as the link lies inside it.
    void* next = HeaderOf(item)->Next;
    ReleaseMemory(item, kSource, __LINE__);
    item = next;
  }
  path->AnimationObjects = LinkedList{};
  DropReports(path);
  ReleasePathVehicle(path);
  // The path leaves the drawing's object list before its use of the settings is given back,
  // because that list is part of the settings.
  RemoveFromList(path);
  DrawingSettings* settings = path->HostData.DrawingSettings;
  ReleaseDrawingSettings(&settings);
  ReleaseMemory(path, kSource, __LINE__);
  return 1;
}

// ---------------------------------------------------------------------------
// Overrides a vehicle permits

int32_t WhatModelOverridesAreAllowed(PathHeader* path, int32_t* oneOff, int32_t* nonDirectional,
                                     int32_t* directional) {
  // Collects three sets of bits from the vehicle. Without a path the answer is general: everything
  // directional and the one nondirectional bit. A path without a vehicle permits nothing.
  int32_t a = 0;
  int32_t b = 0;
  int32_t c = 0;
  if (!path) {
    b |= 1;
    c |= 0xf;
  } else if (const SpineVehicle* vehicle = path->SpineVehicle) {
    // A steered unit sets bit 1 in all three sets.
    if (vehicle->SteeredSpineUnit >= 0) {
      a |= 1;
      b |= 1;
      c |= 1;
    }
    const SpineUnit* units = SpineUnitsOf(vehicle);
    for (int32_t i = 0; i < vehicle->NumberOfSpines; ++i) {
      const SpineUnit& unit = units[i];
      for (int32_t front = 0; front < 2; ++front) {
        // Same counting as in HalfTrack: axles start at 1 and the count is capped to the slots
        // available.
        const int32_t count = std::min(front ? unit.TotalAxlesFront : unit.TotalAxlesRear, kSpineAxleSlots - 1);
        const SpineAxle* axles = front ? unit.FrontAxles : unit.RearAxles;
        for (int32_t k = 1; k <= count; ++k) {
          // One axle with the flag anywhere in the vehicle is enough to permit the override. An
          // unsteered vehicle with plain axles and one linked unit ends with 0, 0 and 8.
          if (axles[k].Flags & 4) c |= 2;
          if (axles[k].Flags & 1) c |= 4;
        }
      }
      if (unit.TotalLinkages > 0) c |= 8;
    }
  }
  // Each output is optional; a null pointer skips it.
  if (oneOff) *oneOff = a;
  if (nonDirectional) *nonDirectional = b;
  if (directional) *directional = c;
  return 1;
}
