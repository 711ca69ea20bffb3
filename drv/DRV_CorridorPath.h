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

// The repairs and reworkings of a request's slice array (its Slices and
// Count), each over slices s..e of a bend run; each answers whether it
// changed a slice.
//
// The outer edge (the longer one between s and e) is kept within the arc
// about the crossing of its left normals at s and e whose radius runs from
// that at s to that at e by the share of the turn; a point beyond it is
// pulled onto it.
bool FitOuterEdgeArc(VehiclePathData* data, uint32_t s, uint32_t e);
// Widens the run (s back, e on, a slice at a time) until the longer edge's
// arc radius reaches `least`, and pulls the centres that lie outside the arc
// through the centres at s and e onto it, the edges placed about them again.
bool FitMinimumRadiusArc(VehiclePathData* data, uint32_t* s, uint32_t* e, double least);
// Replaces the centres before the run's end by the curve the request's
// TraceCallback traces from a start before s towards the heading at e; the
// run's end may move on to where the curve meets the centre line.
bool FitTransitionCurve(VehiclePathData* data, uint32_t s, uint32_t* e);
// Widens the corridor through its bends: from half-way before a bend to
// half-way after it (no farther than five vehicle lengths of the request's
// path) the half width runs along the walked edge from that at the ramp's
// start to that at its end.
bool WidenBends(VehiclePathData* data);
// Drops the slice after each slice that it crosses, or whose two edge steps
// from it are both shorter than half the slice length.
void RemoveCrossedSlices(VehiclePathData* data);
