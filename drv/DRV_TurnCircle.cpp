// The turning-circle fit of a spine unit and the steering angle of a
// vehicle for a radius. A turning radius is quoted against the outer wheels
// (kerb to kerb), the outer body (wall to wall), the inner wheels or body,
// or the centre of the steered axle; the fit finds where the unit's centre of
// turn must lie for that reference to follow a circle of the radius.
// A pass allocates nothing.
#include "drv/DRV_TurnCircle.h"

#include <algorithm>
#include <cmath>

#include "db/DB_ObjectMap.h"
#include "drv/DRV_PATH.h"
#include "drv/DRV_SPINEVH.h"
#include "drv/DRV_ShapeOutlines.h"
#include "lib_geom.h"

namespace {

// Bounds the search for a unit's cut-in offset: a pair of X0 and Y that has not settled after this
// many passes is reported as kCannotTurn.
constexpr int32_t kMostPasses = 32;
// Relative to X0, not a length: at X0 = 5 the next offset may differ by at most 0.000005.
constexpr double kConverged = 1e-6;
constexpr int32_t kCannotTurn = -50;
// The axle loops count from 1, so this is the last slot they may index, whatever count a unit
// states.
constexpr int32_t kMostAxles = kSpineAxleSlots - 1;

// Fail is optional in the state, so every place that sets it has to allow for null.
void SetFail(TurnCircleFitState& fit) {
  if (fit.Fail) *fit.Fail = 1;
}
bool Outer(const TurnCircleFitState& fit) { return fit.Kind == TurnCircleOuter; }

// The direction from a circle's (or arc's) centre to its critical point;
// false when nothing is tested (the fail flag set where the kind asks).
bool CriticalDirection(TurnCircleFitState& fit, const sPoint& centre, double radius, double* theta) {
  // At the limiting Y the two circles touch, their centres R - radius apart for Outer and R +
  // radius apart otherwise. The distance dx along the unit is then one side of a right triangle
  // with that hypotenuse, which gives the direction without knowing Y.
  const double dx = std::fabs(fit.X0 - centre.x);
  if (!Outer(fit)) {
    // The circle lies so far along the unit that it cannot reach the turning circle at any Y, so
    // it sets no limit and this is no failure.
    if (dx > fit.R + radius) return false;
    const double a = std::acos(dx / (fit.R + radius));
    *theta = centre.x < fit.X0 ? a : kPi - a;
  } else {
    // Here no Y brings the whole circle inside, so an Outer fit fails at once.
    if (dx > fit.R - radius) {
      SetFail(fit);
      return false;
    }
    // With R = 10, radius = 1 and dx = 4.5 the cosine is 0.5 and the angle 60 degrees; a circle on
    // the low-x side of X0 gets the mirrored 120 degrees.
    const double a = std::acos(dx / (fit.R - radius));
    *theta = centre.x >= fit.X0 ? a : kPi - a;
  }
  *theta = FullTurnAngle(*theta);
  return true;
}

// Hands the outline elements met by a shape walk to the matching element tests. It keeps a
// reference to the caller's state, so it must not outlive it; the results gather in that state's
// Value and Fail.
class FitSink final : public ShapeOutlineSink {
 public:
  explicit FitSink(TurnCircleFitState& fit) : fit_(fit) {}
  void OutlineVertex(bool first, const sPoint& point) override { FitOutlineVertexToTurnCircle(fit_, first, point); }
  void Circle(const sPoint& centre, double radius) override { FitCircleToTurnCircle(fit_, centre, radius); }
  void Arc(const sPoint& centre, double radius, double start, double end) override {
    FitArcToTurnCircle(fit_, centre, radius, start, end);
  }
  // A shape without an outline cannot be shown to fit.
  void NoOutline() override { SetFail(fit_); }
  // Only an Outer fit has to prove that a shape is inside; for the other kinds this adds no limit.
  void Nowhere() override {
    if (Outer(fit_)) SetFail(fit_);
  }

 private:
  TurnCircleFitState& fit_;
};

// The Y at which a point on the unit's axis lies on the circle.
void FitAxisPoint(TurnCircleFitState& fit, double x, bool* failed) {
  const double dx = std::fabs(fit.X0 - x);
  if (fit.R > dx) {
    // A point on the axis has no offset across, so its limit is the plain root: R = 10 and dx = 6
    // give Y = 8.
    const double u = std::sqrt(fit.R2 - dx * dx);
    if (!Outer(fit))
      *fit.Value = std::max(*fit.Value, u);
    else if (u <= 0)
      *failed = true;
    else
      *fit.Value = std::min(*fit.Value, u);
  } else if (Outer(fit)) {
    *failed = true;
  }
}

// A neighbour's coupling radius: the Y at which the coupling lies at that
// distance from the centre. A radius shorter than the coupling's distance
// along the unit cannot be met: it fails an Outer fit.
void FitCouplingRadius(TurnCircleFitState& fit, double radius, double along, bool* failed) {
  // The coupling lies on the unit's axis, so its radius, its distance along and Y form a right
  // triangle: radius 10 and along 6 give Y = 8. The result joins the other limits as a minimum or
  // maximum, so a stricter wheel or body limit still wins.
  const double square = radius * radius - along * along;
  if (square < 0) {
    if (Outer(fit)) *failed = true;
    return;
  }
  const double u = std::sqrt(square);
  *fit.Value = Outer(fit) ? std::min(*fit.Value, u) : std::max(*fit.Value, u);
}

}  // namespace

// Turns one point into a limit on Y. With R = 10, dx = 6 and the point 1 off the axis, the root f
// is 8: an Outer fit needs Y of at most 7, since the point lies on the far side from the centre of
// turn, and an Inner fit needs at least 9, since it lies on the near side.
void FitPointToTurnCircle(TurnCircleFitState& fit, const sPoint& point) {
  if (!std::isfinite(point.x) || !std::isfinite(point.y)) {
    if (Outer(fit)) SetFail(fit);
    return;
  }
  const double dx = std::fabs(fit.X0 - point.x);
  const double e = std::fabs(point.y);
  // A point at dx of R or more cannot be inside the circle whatever Y is: that fails an Outer fit
  // and leaves an Inner one without a new limit.
  if (fit.R > dx) {
    const double f = std::sqrt(fit.R2 - dx * dx);
    if (Outer(fit)) {
      // Zero or less would put the centre of turn on the unit's axis or beyond it, which counts as
      // a failure when there is a flag to record it.
      const double v = f - e;
      if (v <= 0 && fit.Fail)
        *fit.Fail = 1;
      else
        *fit.Value = std::min(*fit.Value, v);
    } else {
      *fit.Value = std::max(*fit.Value, f + e);
    }
  } else if (Outer(fit)) {
    SetFail(fit);
  }
}

// Vertices must arrive in outline order, because each call pairs its point with the one stored by
// the call before. An Outer fit needs the vertices alone: the farthest point of a straight edge is
// one of its ends.
void FitOutlineVertexToTurnCircle(TurnCircleFitState& fit, bool firstVertex, const sPoint& point) {
  FitPointToTurnCircle(fit, point);
  // Outside a circle an edge can come nearer to the centre than its ends:
  // where it crosses the centre's line.
  const sPoint& previous = fit.Previous;
  // The comparisons are strict because a vertex exactly at X0 has already been tested as a point;
  // unequal x also keeps the division below defined.
  if (fit.Kind == TurnCircleInner && !firstVertex && point.x != previous.x &&
      ((previous.x < fit.X0 && fit.X0 < point.x) || (point.x < fit.X0 && fit.X0 < previous.x))) {
    // Interpolates the edge at X0: from (1, 2) to (5, 4) with X0 = 3 this gives y = 4 - 0.5 * 2 =
    // 3.
    const double y = point.y - (point.y - previous.y) / (point.x - previous.x) * (point.x - fit.X0);
    FitPointToTurnCircle(fit, {fit.X0, y, 0});
  }
  // Stored for every kind and also for the first vertex, so that the next edge has its start.
  fit.Previous = point;
}

// One point stands for the whole circle: the one that touches the turning circle at the limiting
// Y.
void FitCircleToTurnCircle(TurnCircleFitState& fit, const sPoint& centre, double radius) {
  double theta = 0;
  if (CriticalDirection(fit, centre, radius, &theta)) FitPointToTurnCircle(fit, PointOnCircle(centre, radius, theta));
}

void FitArcToTurnCircle(TurnCircleFitState& fit, const sPoint& centre, double radius, double startAngle,
                        double endAngle) {
  double theta = 0;
  // The full circle is judged first; when it yields no direction the arc's ends are not tested
  // either.
  if (!CriticalDirection(fit, centre, radius, &theta)) return;
  // Both ends are brought to the same range as theta, which CriticalDirection has already
  // normalised, so that the three can be compared.
  const double a1 = FullTurnAngle(startAngle);
  const double a2 = FullTurnAngle(endAngle);
  // When the touching point of the full circle is not on the arc, the limit comes from one of the
  // arc's ends, so both are tested.
  if (ArcHolds(a1, a2, theta)) {
    FitPointToTurnCircle(fit, PointOnCircle(centre, radius, theta));
  } else {
    FitPointToTurnCircle(fit, PointOnCircle(centre, radius, a1));
    FitPointToTurnCircle(fit, PointOnCircle(centre, radius, a2));
  }
}

void FitArcSegmentToTurnCircle(TurnCircleFitState& fit, const sPoint& position, double radius, double width,
                               double direction, double includedAngle) {
  FitSink sink(fit);
  WalkArcSegmentOutline(position, radius, width, direction, includedAngle, sink);
}

void FitAxleToTurnCircle(const SpineUnit& unit, const SpineAxle& axle, int32_t groupKind, double pivotOffset,
                         int32_t bodies, TurnCircleFitState& fit) {
  // An axle left out sets no limit at all, for Outer and Inner fits alike.
  if (RaisedAxleLeftOut(unit, axle, bodies)) return;
  const double xa = axle.Offset.x;
  const double track = axle.Track;
  const double effective = GetEffectiveSpineAxleTrack(&axle);
  const double tyre = axle.TyreWidth;
  switch (groupKind) {
    case -23:
    case -29:
      // Flags of 0 tests the single point at half the track; otherwise a disc of half the tyre
      // width round half the effective track is tested.
      if (axle.Flags == 0)
        FitPointToTurnCircle(fit, {xa, track / 2, 0});
      else
        FitCircleToTurnCircle(fit, {xa, effective / 2, 0}, tyre / 2);
      return;
    case -21:
      // The disc reaches out to half the track: track 2.5 and effective track 2.1 give a centre at
      // 1.05, a radius of 0.2 and an outer edge at 1.25.
      FitCircleToTurnCircle(fit, {xa, effective / 2, 0}, (track - effective) / 2);
      return;
    case -22:
    case -25:
    case -26: {  // the wheels turn with the group about its pivot
      // Works in the group's own frame first: m is the distance across at which a point this far
      // from the pivot lies on the circle, and half the track taken off or added gives the pivot's
      // distance from the centre of turn.
      const double along = xa - pivotOffset;
      const double square = fit.R2 - along * along;
      if (square < 0) {
        // The axle is farther from its pivot than R, so its wheels cannot be inside the circle; an
        // Inner fit gets no limit from it.
        if (Outer(fit)) SetFail(fit);
        return;
      }
      const double m = std::sqrt(square);
      const double dx = std::fabs(fit.X0 - pivotOffset);
      const double reach = Outer(fit) ? m - track / 2 : m + track / 2;
      if (reach > dx) {
        // Back in the unit's frame the pivot's distance becomes Y. For Outer with R = 10, axle at
        // the pivot, track 2 and dx = 5.4, reach is 9 and y is the root of 81 - 29.16, which is
        // 7.2.
        const double y = std::sqrt(reach * reach - dx * dx);
        *fit.Value = Outer(fit) ? std::min(*fit.Value, y) : std::max(*fit.Value, y);
      } else {
        *fit.Value = std::max(*fit.Value, 0.0);
      }
      return;
    }
    case -30: FitCircleToTurnCircle(fit, {xa, 0, 0}, track / 2); return;
    case -31: FitCircleToTurnCircle(fit, {xa, effective / 2, 0}, track / 2); return;
    default: SetFail(fit); return;  // no wheel test (-32, -33 among them): cannot be shown to fit
  }
}

int32_t FitShapeGroupToTurnCircle(LibraryFileDetails* library, const SpineUnit& unit, double scale,
                                  ObjectMapEntry* groupEntry, TurnCircleFitState& fit) {
  if (fit.R <= 0) {
    SetFail(fit);
    return -1;
  }
  // The state is shared by all groups of a pass, so the last vertex of an earlier outline is
  // cleared before a new group starts.
  fit.Previous = {0, 0, 0};
  FitSink sink(fit);
  return WalkShapeGroupOutlines(library, unit, scale, groupEntry, sink);
}

// X0 and Y depend on each other: Y is fitted for a given X0, while X0 follows from the steering
// angle that Y implies. The solver therefore alternates between the two until X0 stops moving.
int32_t SolveUnitTurnCircle(LibraryFileDetails* library, SpineUnit* unit, double scale, double speed, int32_t bodies,
                            int32_t allGroups, int32_t fitKind, double radius, double* frontCouplingRadius,
                            double* rearCouplingRadius, double* x0Out, double* yOut) {
  if (!unit || radius == 0) return kCannotTurn;
  SpineUnit& u = *unit;
  double x0 = 0;
  // The first X0 is taken at a steering angle of 30 degrees, merely a starting value for the
  // passes below.
  if (CutinOffset(&u, speed, nullptr, 0, &x0, kPi / 6, 1) != 1) return kCannotTurn;
  // Without bodies the object map is not consulted and only couplings and axles set limits.
  ObjectMapEntry* unitEntry = bodies ? GetSpineUnitsOMEntry(library, &u) : nullptr;
  for (int32_t pass = 0; pass < kMostPasses; ++pass) {
    // Each pass starts again from the radius, since limits found for the previous X0 no longer
    // hold; Outer tests lower this value and Inner tests raise it.
    double y = radius;
    if (fitKind == TurnCircleSteeredAxle) {
      const double l = std::fabs(x0 - u.EFSteeredAxleOffset);
      // Written as a negation so that a distance that is not a number is refused too.
      if (!(radius > l)) return kCannotTurn;
      y = std::sqrt(radius * radius - l * l);
    } else {
      // Two flags collect failures: the element tests set fail through the state, the coupling and
      // axis tests set failed. Both must be looked at before y is used.
      int32_t fail = 0;
      bool failed = false;
      TurnCircleFitState fit;
      fit.Kind = fitKind;
      fit.R = radius;
      fit.R2 = radius * radius;
      fit.X0 = x0;
      fit.Fail = &fail;
      fit.Value = &y;
      // Tied to the neighbours at the couplings.
      if (rearCouplingRadius && *rearCouplingRadius != 0)
        FitCouplingRadius(fit, *rearCouplingRadius, u.RearCouplingOffset - x0, &failed);
      // The front coupling is at the unit's datum, x = 0, so its distance along from the centre of
      // turn is X0 itself. A radius of 0 means that no neighbour ties the unit here.
      if (frontCouplingRadius && *frontCouplingRadius != 0) FitCouplingRadius(fit, *frontCouplingRadius, x0, &failed);
      for (int32_t k = 1; k <= std::min(u.TotalAxlesFront, kMostAxles); ++k)
        FitAxleToTurnCircle(u, u.FrontAxles[k], u.AxleTypeFront, u.FrontAxlePivotOffset, bodies, fit);
      for (int32_t k = 1; k <= std::min(u.TotalAxlesRear, kMostAxles); ++k)
        FitAxleToTurnCircle(u, u.RearAxles[k], u.AxleTypeRear, u.RearAxlePivotOffset, bodies, fit);
      if (bodies) {
        if (radius <= 0) {
          failed = true;
        } else {
          // The callback returns whether the fit still holds, as further groups cannot undo a
          // failure.
          ForEachBodyShapeGroup(library, unitEntry, allGroups, [&](ObjectMapEntry* group) {
            FitShapeGroupToTurnCircle(library, u, scale, group, fit);
            return fail == 0;
          });
          // The unit's axis is tested at the datum and at the rear coupling in addition to the
          // drawn shapes.
          FitAxisPoint(fit, 0, &failed);
          FitAxisPoint(fit, u.RearCouplingOffset, &failed);
        }
      }
      if (fail || failed) return kCannotTurn;
    }
    // The steering angle that points the steered axle's wheels square to the line from the centre
    // of turn: 6 along and 8 across give about 36.9 degrees.
    const double theta = std::atan2(std::fabs(x0 - u.EFSteeredAxleOffset), y);
    double next = 0;
    if (CutinOffset(&u, speed, nullptr, 0, &next, theta, 1) != 1) return kCannotTurn;
    // The comparison includes equality so that an offset of exactly 0 that stays 0 counts as
    // settled. On success the X0 that y was fitted for is returned, not the next one.
    if (std::fabs(x0) * kConverged >= std::fabs(next - x0)) {
      // The coupling radii are input until this point and are overwritten only on success: X0 = 6
      // and y = 8 give a front radius of 10.
      if (frontCouplingRadius) *frontCouplingRadius = std::sqrt(x0 * x0 + y * y);
      if (rearCouplingRadius) {
        const double back = u.RearCouplingOffset - x0;
        *rearCouplingRadius = std::sqrt(y * y + back * back);
      }
      if (x0Out) *x0Out = x0;
      if (yOut) *yOut = y;
      return 1;
    }
    x0 = next;
  }
  return kCannotTurn;
}

int32_t SolveUnitSteeringForTurnCircleAtSpeed(LibraryFileDetails* library, SpineVehicle* vehicle, int32_t unitIndex,
                                              double speed, int32_t fitKind, int32_t bodies, double radius,
                                              double* angle, double* frontCouplingRadius,
                                              double* rearCouplingRadius) {
  if (!vehicle || unitIndex < 0 || unitIndex >= vehicle->NumberOfSpines) return -1;
  SpineUnit& unit = SpineUnitsOf(vehicle)[unitIndex];
  double x0 = 0;
  double y = 0;
  const int32_t status = SolveUnitTurnCircle(library, &unit, vehicle->DBUToDUFactor, speed, bodies, 0, fitKind,
                                             radius, frontCouplingRadius, rearCouplingRadius, &x0, &y);
  // For any other unit, or after a failure, the angle is left as the caller had it.
  if (status == 1 && angle && unitIndex == vehicle->SteeredSpineUnit)
    *angle = std::atan2(std::fabs(x0 - unit.EFSteeredAxleOffset), y);
  return status;
}

int32_t SolveVehicleSteeringForTurnCircle(LibraryFileDetails* library, SpineVehicle* vehicle, double speed,
                                          int32_t fitKind, int32_t bodies, double radius, double* angle) {
  if (!vehicle || vehicle->SteeredSpineUnit < 0) return -1;
  const int32_t steered = vehicle->SteeredSpineUnit;
  double delta = 0;
  // Fixes the arguments shared by every unit; note that it takes front and rear before the
  // steering angle, while the function it calls takes the angle first.
  auto solve = [&](int32_t index, double* front, double* rear, double* steering) {
    return SolveUnitSteeringForTurnCircleAtSpeed(library, vehicle, index, speed, fitKind, bodies, radius, steering,
                                                 front, rear);
  };
  int32_t status = 1;
  // Only the steered unit matters for this kind; the other units are not solved and cannot refuse
  // the radius.
  if (fitKind == TurnCircleSteeredAxle) {
    status = solve(steered, nullptr, nullptr, &delta);
  } else {
    // Behind the steered unit, from the last unit forwards: each hands its
    // front coupling's radius to the rear coupling of the unit ahead.
    double fromBehind = 0;
    // With four units and unit 1 steered the order is 3, 2, then 0 and at last 1. The first
    // failure ends the chain.
    for (int32_t i = vehicle->NumberOfSpines - 1; i > steered && status == 1; --i) {
      // The 0 leaves the front coupling untied, so it only receives this unit's own radius.
      double front = 0;
      double rear = fromBehind;
      status = solve(i, &front, &rear, nullptr);
      fromBehind = front;
    }
    // Ahead of it, from the first unit back.
    double fromAhead = 0;
    // When the first unit is steered this loop does not run and fromAhead stays 0, which leaves
    // the steered unit's front untied.
    for (int32_t i = 0; i < steered && status == 1; ++i) {
      double front = fromAhead;
      double rear = 0;
      status = solve(i, &front, &rear, nullptr);
      fromAhead = rear;
    }
    // The steered unit comes last because it must meet the radii from both sides at once.
    if (status == 1) status = solve(steered, &fromAhead, &fromBehind, &delta);
  }
  if (status != 1) return status;
  if (angle) *angle = delta;
  return 1;
}

namespace {

// The sign carries the direction: a speed of 5 with a unit factor of 2 gives 10 forwards and -10
// in reverse. Missing units count as factor 1, a missing model as standstill.
double DesignSpeed(const PathModel* model, int32_t direction) {
  if (!model) return 0;
  const PathModelSteering& s = model->Steering[direction == kReverse ? kReverse : kForwards];
  const double v = s.SpeedInUnits * (s.SpeedUnits ? s.SpeedUnits->Factor : 1.0);
  return direction == kReverse ? -v : v;
}

}  // namespace

int32_t SolveUnitSteeringForTurnCircle(PathHeader* path, PathModel* model, int32_t direction, int32_t unitIndex,
                                       int32_t fitKind, int32_t bodies, double radius, double* angle,
                                       double* frontCouplingRadius, double* rearCouplingRadius) {
  if (!path || !path->SpineVehicle) return -1;
  // Only the design speed is drawn from the model, so a path without one is solved at speed 0.
  if (!model) model = FirstModel(path);
  return SolveUnitSteeringForTurnCircleAtSpeed(path->VehicleData, path->SpineVehicle, unitIndex,
                                               DesignSpeed(model, direction), fitKind, bodies, radius, angle,
                                               frontCouplingRadius, rearCouplingRadius);
}

int32_t CalcSteeringAngle(PathHeader* path, PathModel* model, int32_t direction, int32_t side, int32_t fitKind,
                          int32_t bodies, double radius, double* angle, int32_t restrict) {
  if (!path || !path->SpineVehicle || path->SpineVehicle->SteeredSpineUnit < 0) return -1;
  if (!model) model = FirstModel(path);
  double delta = 0;
  const int32_t status = SolveVehicleSteeringForTurnCircle(path->VehicleData, path->SpineVehicle,
                                                           DesignSpeed(model, direction), fitKind, bodies, radius,
                                                           &delta);
  if (status != 1) return status;
  if (restrict) {
    // An angle the vehicle's limits would change is refused.
    if (RestrictRequestedSteeringAngle(path, model, nullptr, 0, direction, 0, 0, delta) != delta) return -1;
  } else if (delta == 0) {
    return -1;
  }
  // The solved angle is never negative; side 3 alone turns it negative.
  if (angle) *angle = side == 3 ? -delta : delta;
  return 1;
}
