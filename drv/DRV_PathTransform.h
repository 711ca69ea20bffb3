#pragma once
// Carrying a path with a matrix, as moving, rotating or mirroring its object
// (or an object it follows) does, without driving it again; and the place,
// steer and height of one wheel of a path point. The slot services
// (TransformPath, GetWheelInfo) are declared in Slots.h.
#include <cstdint>

#include "Paths.h"

struct sMatrix;

// One point of a path: both path line points and every unit location, each
// angle turned with it; stamps the path's change stamp; 1.
int32_t TransformPathPoint(PathHeader* path, PathPoint* point, const sMatrix* matrix);
// One section's requested data: its controlling record and line, the
// requested angles that are drawing directions, its target and its overturn
// grips; stamps the path's change stamp; 1.
int32_t TransformPathSection(PathHeader* path, PathSection* section, const sMatrix* matrix);
