#pragma once
// The spine values the outline builder draws from, read one way everywhere:
// axle counts bounded by the axle slots, the axle group, steering reference
// and coupling positions of a unit (unit frame, x towards the rear).
#include <algorithm>
#include <cstdint>

#include "SpineVehicle.h"

struct LibraryFileDetails;

// The axles of one end, 1 .. count in the spine's slots.
inline int32_t AxleCount(const SpineUnit& u, bool front) {
  const int32_t n = front ? u.TotalAxlesFront : u.TotalAxlesRear;
  return std::clamp(n, 0, kSpineAxleSlots - 1);
}
inline const SpineAxle* AxlesOf(const SpineUnit& u, bool front) { return front ? u.FrontAxles : u.RearAxles; }

// Where an axle group acts: its pivot.
inline double FrontGroupX(const SpineUnit& u) { return u.FrontAxlePivotOffset; }
inline double RearGroupX(const SpineUnit& u) { return u.RearAxlePivotOffset; }
inline int32_t GroupKind(const SpineUnit& u, bool front) { return front ? u.AxleTypeFront : u.AxleTypeRear; }
inline double GroupX(const SpineUnit& u, bool front) { return front ? FrontGroupX(u) : RearGroupX(u); }
inline int32_t WheelStyleOf(const SpineUnit& u, bool front) { return front ? u.FrontWheelStyle : u.RearWheelStyle; }

inline bool HasFrontCoupling(const SpineUnit& u) { return u.PhysicalFrontCoupling || u.VirtualFrontCoupling; }
inline bool HasRearCoupling(const SpineUnit& u) { return u.PhysicalRearCoupling || u.VirtualRearCoupling; }

// The steering symbols stand on the steered axle group and are as long as
// half its widest track.
inline double SteeringReferenceX(const SpineUnit& u) { return u.RearSteered ? RearGroupX(u) : FrontGroupX(u); }
inline double SteeringSymbolLength(const SpineUnit& u) {
  return (u.RearSteered ? u.MaxRearTrack : u.MaxFrontTrack) / 2;
}

// The library unit's overall height, scaled (0 when unknown).
double UnitHeight(LibraryFileDetails* library, const SpineUnit& u, double scale);
