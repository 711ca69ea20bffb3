#pragma once
// The line a vehicle's front should follow through a corridor given by two
// edge polylines: the corridor is cut into cross-section slices, uneven
// stretches are repaired, and each slice's centre is shifted towards the
// outside of a bend in proportion to the bend and the vehicle's steering
// rate, kept a clearance from the second edge and smoothed. The request is
// a VehiclePathData (drv/DRV_TransitionCurve.h). The slot services
// (CreateVehiclePathInCorridor, ResetVehiclePathData, CreateSlicedPathData)
// are declared in Slots.h.
//
// Lengths are drawing units (the defaults are micrometres times the scale of
// the request's Header), angles radians.
#include <cstdint>

#include "drv/DRV_TransitionCurve.h"

// Slicing is capped at this many slices; a corridor that would need more is
// sliced whole with a longer slice.
constexpr uint32_t kMostCorridorSlices = 10000;

// Cuts the corridor between the two edges into slices (the request's slice
// array, a previous one freed first); the number of slices, 0 when the
// edges give none.
uint32_t SliceCorridor(VehiclePathData* data, const sPLine* first, const sPLine* second);

// The distance of the shifted centre from the first edge of a slice of
// width w: half the width less the width times the bend (b x c, clamped to
// -0.5..0.5), times the scale's first value when given, and no farther than
// the clearance from the second edge when that is given.
double CorridorCentreOffset(double width, double bend, double factor, const double* scale, const double* clearance);
