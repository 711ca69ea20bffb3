#pragma once
// The transition curve: the curve a path's vehicle traces when it turns at
// full lock from a start heading until its steered wheels point along a
// target bearing. The corridor and linked-drive builders hand a
// VehiclePathData record to their vehicle-path builder, which calls the
// record's callback as often as it needs.
#include <cstdint>

#include "Paths.h"
#include "lib_dwg.h"

struct VehiclePathData;
using TransitionCurveFunction = int32_t (*)(VehiclePathData* data);

// What the vehicle-path builder works with; only the fields of the
// transition curve so far.
struct VehiclePathData {
  PathHeader* Path = nullptr;                         // read: the vehicle, library and settings copied
  TransitionCurveFunction TransitionCurve = nullptr;  // the callback the builder calls
  sPoint StartPoint{};                                // read: where the lead unit starts
  double StartHeading = 0;                            // read: direction of travel at the start
  double TargetBearing = 0;                           // read: the heading that ends the curve
  sPoint EndPoint{};                                  // written: where the lead unit stops
  sPLine Trace;                                       // written: the lead unit's point at every step
};

// Drives a scratch copy of the record's path at full lock towards the side
// of the target bearing; the stepping's status (1: driven to its end), or
// -1 when the record or its path is missing or the scratch path cannot be
// made. The trace and the end point show the curve as far as it was driven.
int32_t TransitionCurveCallback(VehiclePathData* data);
