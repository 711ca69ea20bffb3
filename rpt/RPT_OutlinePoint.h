#pragma once
// Placing a point of a vehicle outline model (ShapeOutlines.h) at one
// computed step of a path. An element keeps its points in the frame of a
// unit (or of the path point, or of the path's fixed drawing origin) with an
// attach mode that says how it follows the vehicle: turned with the unit,
// with its steering, kept at a fixed orientation, placed at the unit's
// cut-in point, or turned as the wheels of one of its axles turn. Wheels
// turn about the unit's centre of turn at the step, limited where the unit's
// linked wheel angle is; a wheel whose axle is locked for the direction of
// travel keeps the unit heading.
//
// The slot service CalculateOutlineVertexPoint is declared in Slots.h: it
// places vertex `vertex` of a polyline with the polyline's location, attach
// and sub-index and the vertex's frame; 1, or -1 for a vertex that is not
// the polyline's.
#include <cstdint>

#include "Paths.h"
#include "ShapeOutlines.h"

// The world point of `local`, a point of an element whose origin in the unit
// frame is `location`; `unitIndex` a 0-based unit of the point's vehicle,
// kFramePathPoint or kFrameOrigin; `subIndex` 0-4 moves the result sideways
// by that axle height adjustment of the unit. 1; -1 without a point, a
// location or a local point, or for a unit the point does not have.
int32_t CalculateOutlinePoint(const PathPoint* point, const sPolarPoint* location, int32_t attach, int32_t subIndex,
                              int32_t unitIndex, const sPolarPoint* local, sPoint* world);
