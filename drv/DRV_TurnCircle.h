#pragma once
// The turning-circle fit: where a unit's centre of turn must lie so that its
// wheels (and, when bodies count, its body shapes) keep inside or outside a
// circle of a given radius, or so that its steered axle follows it; and from
// the steered unit's centre of turn the steering angle.
//
// Every test works in the unit frame (x from the unit's datum towards the
// rear, y across, drawing units). The centre of turn is (X0, -Y): X0 the
// unit's cut-in offset, Y >= 0 its distance from the unit's axis; points are
// tested by |y|, whichever side they lie on.
#include <cstdint>

#include "SpineVehicle.h"
#include "sPoint.h"

struct LibraryFileDetails;
struct ObjectMapEntry;

// What the fit keeps.
enum TurnCircleFit : int32_t {
  TurnCircleOuter = 2,        // every point inside the circle: the largest admissible Y
  TurnCircleInner = 3,        // every point outside: the smallest admissible Y
  TurnCircleSteeredAxle = 4,  // the steered axle's centre on the circle
};

// The accumulator of one fit pass.
struct TurnCircleFitState {
  int32_t Kind = TurnCircleOuter;
  double R = 0;
  double R2 = 0;
  double X0 = 0;
  int32_t* Fail = nullptr;  // set to 1 when the unit cannot fit (optional)
  double* Value = nullptr;  // the Y admitted so far
  sPoint Previous{0, 0, 0};  // the previous outline vertex
};

// The element tests. A point with a coordinate that is not a number (from a
// degenerate dimension) fails an Outer fit and is passed over otherwise.
void FitPointToTurnCircle(TurnCircleFitState& fit, const sPoint& point);
void FitOutlineVertexToTurnCircle(TurnCircleFitState& fit, bool firstVertex, const sPoint& point);
void FitCircleToTurnCircle(TurnCircleFitState& fit, const sPoint& centre, double radius);
void FitArcToTurnCircle(TurnCircleFitState& fit, const sPoint& centre, double radius, double startAngle,
                        double endAngle);
void FitArcSegmentToTurnCircle(TurnCircleFitState& fit, const sPoint& position, double radius, double width,
                               double direction, double includedAngle);

// One axle's wheels, by the kind of its group and the group's pivot.
void FitAxleToTurnCircle(const SpineUnit& unit, const SpineAxle& axle, int32_t groupKind, double pivotOffset,
                         int32_t bodies, TurnCircleFitState& fit);

// The active shapes of a shape group: 1, -1 when R <= 0 (the fit fails),
// -41 when a shape's place cannot be resolved.
int32_t FitShapeGroupToTurnCircle(LibraryFileDetails* library, const SpineUnit& unit, double scale,
                                  ObjectMapEntry* groupEntry, TurnCircleFitState& fit);

// The centre of turn (X0, Y) of one unit for a circle: 1, or -50 when the
// unit cannot turn on it. The coupling radii, when given and not 0, tie the
// unit to its neighbours; they receive the unit's own on success.
int32_t SolveUnitTurnCircle(LibraryFileDetails* library, SpineUnit* unit, double scale, double speed, int32_t bodies,
                            int32_t allGroups, int32_t fitKind, double radius, double* frontCouplingRadius,
                            double* rearCouplingRadius, double* x0, double* y);

// One unit of a vehicle solved at a speed; for the steered unit also its
// steering angle (when asked for).
int32_t SolveUnitSteeringForTurnCircleAtSpeed(LibraryFileDetails* library, SpineVehicle* vehicle, int32_t unitIndex,
                                              double speed, int32_t fitKind, int32_t bodies, double radius,
                                              double* angle, double* frontCouplingRadius,
                                              double* rearCouplingRadius);

// The steering angle of a vehicle for a circle, its units solved as a chain
// that agrees at every coupling: 1, -1 without a steered unit, or the first
// failing unit's status; the angle is written only on success.
int32_t SolveVehicleSteeringForTurnCircle(LibraryFileDetails* library, SpineVehicle* vehicle, double speed,
                                          int32_t fitKind, int32_t bodies, double radius, double* angle);
