#pragma once
// Projections of points onto lines.
#include "lib_dwg.h"

// 3D perpendicular distance from the point to the infinite line; 0 for a line
// of zero length. The line is two points, or an array of two.
double ProjectedPointOntoLineDistance(const sPoint* startPoint, const sPoint* endPoint, const sPoint* point);
double ProjectedPointOntoLineDistance(const sPoint* line, const sPoint* point);
