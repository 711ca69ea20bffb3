#pragma once
// Polyline offsets and the small vertex helpers they build with.
#include "lib_dwg.h"

// Appends a vertex at the point (x, y, z) with the bulge, unless the
// polyline's last vertex lies within the tolerance of the point in both x and
// y: that vertex is then returned unchanged. A tolerance <= 0 always appends.
// Null for a null polyline or point, or when no vertex could be made.
sPLineVertex* NewsPLineVertexIfApart(sPLine* polyline, const sPoint* point, double bulge, double tolerance);
