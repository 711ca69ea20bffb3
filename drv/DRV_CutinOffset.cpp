// The cut-in offset of a spine unit: the x of the point of its centre line
// that moves along its heading without sliding sideways, so that the unit's
// centre of turn lies on the normal through it. With one fixed axle group it
// is the effective fixed axle; when a second group steers in proportion to
// the first (a linkage table) it moves towards the effective steered axle by
// the proportion of the two angles, cut back where the linked wheels reach
// their own limit. Called for every unit at every step: nothing here
// allocates or looks anything up in the library.
#include <algorithm>
#include <cmath>

#include "drv/DRV_PATH.h"
#include "drv/DRV_SPINEVH.h"
#include "lib_geom.h"

namespace {

constexpr int32_t kAngleEntry = -2;
constexpr int32_t kProportionalAngle = -1;
constexpr int32_t kProportionalTangent = -2;
constexpr int32_t kFixedOffset = -3;
constexpr int32_t kInterpolate = -2;
constexpr int32_t kMostLinkages = kSpineLinkageSlots - 1;
constexpr int32_t kMostAxles = kSpineAxleSlots - 1;
constexpr int32_t kLimitPasses = 31;
constexpr double kConverged = 0.000001;

bool ForwardsScope(int32_t scope) { return scope == -12 || scope == -11; }

// The share of the wheelbase by which a proportion moves the cut-in point:
// v / (v + 1), and for -1 (where that divides by zero) v / 0.0001.
double ShareOf(double v) { return v == -1 ? v / 0.0001 : v / (v + 1); }

// a / b for lengths, a right angle's tangent for b = 0.
double Steepness(double a, double b) {
  if (b != 0) return a / b;
  return a > 0 ? std::tan(kHalfPi) : 0;
}

// Brackets of a key among the entries of one kind: the first entry starts
// both; a later entry below the key raises the lower bracket (and the upper
// one with it), one above the key lowers the upper bracket. `strict` keeps
// the earlier of equal keys below.
struct Brackets {
  const SpineLinkage* Lower = nullptr;
  const SpineLinkage* Upper = nullptr;

  void Take(const SpineLinkage& entry, double SpineLinkage::*key, double value, bool strict, bool fits) {
    if (!Lower) {
      Lower = Upper = &entry;
      return;
    }
    if (!fits) return;
    const double k = entry.*key;
    auto atLeast = [&](const SpineLinkage* bracket) { return strict ? k > bracket->*key : k >= bracket->*key; };
    // An entry equal to the key is no lower bracket: a step begins just
    // past its entry's key. It is an upper one, so that an interpolated
    // proportion reaches its value there rather than dropping back to the
    // entry before (a table ending at the full-lock angle would otherwise
    // fall back exactly at full lock).
    if (k < value) {
      if (atLeast(Lower)) {
        if (atLeast(Upper)) Upper = &entry;
        Lower = &entry;
      }
    } else if (Upper->*key > k || Upper->*key < value) {
      Upper = &entry;
      if (Lower->*key > k) Lower = &entry;
    }
  }

  // The proportion at x, stepped or interpolated towards the upper bracket.
  double Proportion(double SpineLinkage::*key, double x) const {
    const double low = Lower->*key;
    const double high = Upper->*key;
    if (Lower->IncrementType == kInterpolate && high != low)
      return Lower->Proportion + (std::fabs(x) - low) / (high - low) * (Upper->Proportion - Lower->Proportion);
    return Lower->Proportion;
  }
};

// Cuts the cut-in point back while the linked wheels turn beyond their
// limit, until it settles.
double LimitLinkedWheels(const SpineUnit& u, int32_t basis, double angle, double linkedAngle, double fixed,
                         double wheelbase, double cutin) {
  if (!u.LinkedWheelAngleLimited || linkedAngle == 0 || !(std::fabs(cutin) > std::fabs(cutin) * kConverged))
    return cutin;
  for (int32_t pass = 0; pass < kLimitPasses; ++pass) {
    linkedAngle =
        LimitLinkedWheelAngle(&u, cutin, std::fabs(wheelbase), linkedAngle, u.MaxLinkedWheelAngle, u.RearSteered);
    double ratio = 0;
    if (angle != 0) ratio = basis == kProportionalAngle ? linkedAngle / angle : std::tan(linkedAngle) / std::tan(angle);
    const double next = fixed - ShareOf(ratio) * wheelbase;
    const bool settled = std::fabs(next - cutin) <= std::fabs(next) * kConverged;
    cutin = next;
    if (settled) break;
  }
  return cutin;
}

}  // namespace

int32_t GetLinkageProportion(const SpineUnit* unit, double speed, double steeringAngle, int32_t* basis,
                             double* proportion) {
  if (!unit) return -1;
  auto answer = [&](int32_t b, double p) {
    if (basis) *basis = b;
    if (proportion) *proportion = p;
    return 1;
  };
  if (unit->VariableLinkedSteering != 1) return answer(0, 0);
  const int32_t total = std::min(unit->TotalLinkages, kMostLinkages);
  if (total <= 0) return -1;
  const double a = std::fabs(steeringAngle);
  const double v = std::fabs(speed);
  const bool forwards = speed >= 0;
  Brackets angles;
  Brackets speeds;
  for (int32_t i = 1; i <= total; ++i) {
    const SpineLinkage& entry = unit->Linkages[i];
    const bool fits = ForwardsScope(entry.Scope) == forwards;
    if (entry.Basis == kAngleEntry)
      angles.Take(entry, &SpineLinkage::Angle, a, false, fits);
    else if (unit->SpeedDependentLinkage)
      speeds.Take(entry, &SpineLinkage::Speed, v, true, fits);
  }
  double p = 1.0;
  int32_t b = kProportionalTangent;
  if (angles.Lower) {
    const double x = angles.Lower->Angle > a ? angles.Lower->Angle : std::min(angles.Upper->Angle, a);
    p = angles.Proportion(&SpineLinkage::Angle, x);
    b = angles.Lower->ProportionBasis;
    if (b == kFixedOffset) return answer(b, p);
  }
  if (speeds.Lower) {
    // In reverse the lower bracket's factor applies.
    const double x = speeds.Lower->Speed > speed ? speeds.Lower->Speed : std::min(speeds.Upper->Speed, speed);
    p *= speeds.Proportion(&SpineLinkage::Speed, x);
  }
  return answer(b, p);
}

double LimitLinkedWheelAngle(const SpineUnit* unit, double cutin, double wheelbase, double linkedAngle, double limit,
                             int32_t rearSteered) {
  if (!unit || linkedAngle == 0) return linkedAngle;
  const SpineUnit& u = *unit;
  // The linked group's distance of the centre of turn.
  const double r = std::fabs(std::fabs(wheelbase) - std::fabs(cutin)) / std::tan(linkedAngle);
  const bool front = rearSteered == 1;
  const int32_t type = front ? u.AxleTypeFront : u.AxleTypeRear;
  const SpineAxle* axles = front ? u.FrontAxles : u.RearAxles;
  const int32_t count = std::min(front ? u.TotalAxlesFront : u.TotalAxlesRear, kMostAxles);
  // The tangent of the steepest wheel; turns to either side alike.
  double steepest = 0;
  if (type == -21 || type == -32) {
    for (int32_t k = 1; k <= count; ++k) {
      const double across = std::fabs(r - GetEffectiveSpineAxleTrack(&axles[k]) / 2);
      steepest = std::max(steepest, Steepness(std::fabs(axles[k].Offset.x - cutin), across));
    }
  } else {
    double pivot = front ? u.FrontAxlePivotOffset : u.RearAxlePivotOffset;
    if (type == -30) {
      const SpineAxle& last = axles[count];
      const double half = (last.TotalBogieAxles - 1) * last.BogieAxleSpacing / 2;
      pivot = last.Offset.x + (front ? -half : half) + last.BogiePivotOffset;
    }
    steepest = r == 0 ? std::tan(kHalfPi) : Steepness(std::fabs(pivot - cutin), std::fabs(r));
  }
  const double wheelAngle = std::atan(steepest);
  return wheelAngle > limit ? linkedAngle * limit / wheelAngle : linkedAngle;
}

int32_t CutinOffset(const SpineUnit* unit, double speed, const PathModel* model, double manualLinkage,
                    double* cutin, double steeringAngle, int32_t limitLinkedWheels) {
  if (!unit) return -1;
  const SpineUnit& u = *unit;
  const bool forwards = speed >= 0;
  const double fixed = forwards ? u.EFAxleOffset : u.EFAxleOffsetReverse;
  const double steered = forwards ? u.EFSteeredAxleOffset : u.EFSteeredAxleOffsetReverse;
  // Without a linkage table or an override the unit turns about its fixed
  // axle whatever the angle (the usual case, every unit at every step).
  double fixedCutin = 0;
  if (FixedAxleCutin(u, speed, model, &fixedCutin)) {
    if (cutin) *cutin = fixedCutin;
    return 1;
  }
  // The driver's manual linkage position overrides the table.
  const bool forwardsOverride = ForwardsLinkageOverride(u, speed, model);
  const bool reverseOverride = ReverseLinkageOverride(u, speed);
  const double wheelbase = fixed - steered;
  const double angle = modAngle(steeringAngle);
  int32_t basis = 0;
  double proportion = 0;
  if (GetLinkageProportion(&u, speed, angle, &basis, &proportion) != 1) return -1;
  auto limited = [&](double linkedAngle, double c) {
    return limitLinkedWheels ? LimitLinkedWheels(u, basis, angle, linkedAngle, fixed, wheelbase, c) : c;
  };
  int32_t status = 1;
  double c = fixed;
  if (forwardsOverride || reverseOverride) {
    if (angle != 0) {
      const double share =
          (u.LinkageOverrideMaxECO - u.LinkageOverrideMinECO) * manualLinkage + u.LinkageOverrideMinECO;
      c = limited(share * angle, fixed - ShareOf(share) * wheelbase);
    }
  } else if (u.VariableLinkedSteering == 1) {
    if (basis == kFixedOffset) {
      c = u.RearSteered == 1 ? steered - proportion : steered + proportion;
    } else if (proportion == 0) {
      c = fixed;
    } else if (basis == kProportionalAngle || basis == kProportionalTangent) {
      const double linkedAngle =
          basis == kProportionalAngle ? proportion * angle : std::atan(std::tan(angle) * proportion);
      c = limited(linkedAngle, fixed - ShareOf(proportion) * wheelbase);
    } else {
      status = -1;
      c = 0;
    }
  }
  if (cutin) *cutin = c;
  return status;
}

int32_t CutinOffsetRange(const SpineUnit* unit, double speed, double largestAngle, double* largest,
                         double* smallest) {
  if (!unit) return 1;
  double high = 0;
  CutinOffset(unit, speed, nullptr, 0, &high, 0, 1);
  double low = high;
  auto widen = [&](double angle) {
    double c = high;
    CutinOffset(unit, speed, nullptr, 0, &c, angle, 1);
    high = std::max(high, c);
    low = std::min(low, c);
  };
  widen(largestAngle);
  for (int32_t i = 1; i <= std::min(unit->TotalLinkages, kMostLinkages); ++i) {
    const double angle = unit->Linkages[i].Angle;
    if (angle != 0 && angle < largestAngle) widen(angle);
  }
  if (largest) *largest = high;
  if (smallest) *smallest = low;
  return 1;
}

int32_t CalcMinAndMaxCutinOffset(PathHeader* path, PathModel* model, int32_t direction, int32_t unitIndex,
                                 double* largest, double* smallest) {
  if (!path || !path->SpineVehicle || unitIndex < 0 || unitIndex >= UnitCountOf(path)) return 1;
  if (!model) model = FirstModel(path);
  if (!model) return 1;
  const PathModelSteering& steering = model->Steering[direction == kReverse ? kReverse : kForwards];
  double speed = steering.SpeedInUnits * (steering.SpeedUnits ? steering.SpeedUnits->Factor : 1.0);
  if (direction == kReverse) speed = -speed;
  // The largest angle the unit turns by: full lock for the steered unit,
  // its articulation limit for the others.
  const double angle =
      unitIndex == path->SpineVehicle->SteeredSpineUnit
          ? RestrictRequestedSteeringAngle(path, model, nullptr, 0, direction, 0, 1, 1.0)
          : UnitsMaxArticulationAngle(path, model, unitIndex, 0);
  return CutinOffsetRange(SpineUnitOf(path, unitIndex), speed, angle, largest, smallest);
}
