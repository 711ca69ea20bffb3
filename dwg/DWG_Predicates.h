#pragma once
// Orientation and segment predicates, the quadrilateral sRect, and CRC-32.
//
// The predicates are exact sign tests on the computed cross products: no
// tolerance anywhere, and a NaN reads as collinear. Callers that need a
// tolerance apply it themselves. Orientation values: 1 counter-clockwise
// (left), -1 clockwise (right), 0 collinear.
//
// The bulge routines of this family (CalcVertexBulge, Calc3PointBulge,
// Calc2PointCentreBulge, GetBulgeAngleFromVertex, CalcArcCentre) are
// services of the function table and are declared in Slots.h.
#include <cstdint>

#include "lib_dwg.h"
#include "lib_geom.h"

// A quadrilateral: a base point kept for the owner, and four corners. Its
// sides are 1-2, 2-4, 4-3 and 3-1; its diagonals 1-4 and 2-3.
struct sRect {
  sPoint BasePoint;
  sPoint Corner1;
  sPoint Corner2;
  sPoint Corner3;
  sPoint Corner4;
};

// SideOfLine and SideOfBearing are inline in lib_geom.h.

// 1 when segment a-b crosses segment c-d. An end point exactly on the other
// segment's line counts when the other end is off it; collinear segments
// never cross.
int32_t FastLinesIntersect(const sPoint* a, const sPoint* b, const sPoint* c, const sPoint* d);

// 1 inside or on the boundary; the corners go round the figure in order.
int32_t IsPointInParallelogram(const sPoint* Point, const sPoint* Corner1, const sPoint* Corner2,
                               const sPoint* Corner3, const sPoint* Corner4);
int32_t IsPointInTriangle(const sPoint* Point, const sPoint* Corner1, const sPoint* Corner2, const sPoint* Corner3);

// True when the point lies between each pair of opposite sides (a point on a
// side is inside, one on a side's extension is not).
bool PointInRectangle(const sRect* rect, const sPoint* point);

// True when the two quadrilaterals overlap. embedded (optional) is set to 1
// when rect2 lies wholly inside rect1, 2 when rect1 lies inside rect2, else 0.
bool RectanglesOverlap(const sRect* rect1, const sRect* rect2, int32_t* embedded);

// Standard reflected CRC-32 (polynomial 0xEDB88320, the one of zlib and PNG).
// UpdateCRC32 runs the un-complemented value in place over the bytes and
// returns its complement; start the running value at 0xFFFFFFFF.
uint32_t UpdateCRC32(uint32_t* value, const void* bytes, int32_t length);
uint32_t CalcCRC32(const void* bytes, int32_t length);
