#pragma once
// The few 3D operations of the kernel: the normal of three points, the foot
// of a point on a plane, the crossing of two 3D lines, and the tests between
// a horizontal line and a planar face with four corners. A face is given by
// its corners face0 to face3 in order; its plane is that of the first three.
#include <cstdint>

#include "lib_dwg.h"

// The unit normal (p1 - p0) x (p2 - p0); zero for points in a line.
void ThreePointNormal(const sPoint* p0, const sPoint* p1, const sPoint* p2, sPoint* normal);
// The foot of the point on the plane (optional output); false when the three
// plane points lie in a line.
bool ProjectPointOntoPlane(const sPoint* planeP0, const sPoint* planeP1, const sPoint* planeP2, const sPoint* point,
                           sPoint* projectedPoint);
// True when the point lies in the plane: the normal of (planeP0, planeP1,
// point) is that of the plane or its opposite (within 1e-12), or the point
// lies on the line planeP0-planeP1.
bool PointIsWithinPlane(const sPoint* point, const sPoint* planeP0, const sPoint* planeP1, const sPoint* planeP2);
// The point of the infinite horizontal line at which the plane has the
// line's height (z that of lineP0); false for a line that is not horizontal
// or runs parallel to the plane.
bool HorizontalLineIntersectWithPlane(const sPoint* lineP0, const sPoint* lineP1, const sPoint* planeP0,
                                      const sPoint* planeP1, const sPoint* planeP2, sPoint* intersectPoint);
// True when the point lies inside the face in plan; its z is not compared.
bool PointIsWithin3DFaceZWithin(const sPoint* faceP0, const sPoint* faceP1, const sPoint* faceP2,
                                const sPoint* faceP3, const sPoint* point);
// The points (0 to 2, into an array of two) where the horizontal segment
// crosses the face; 0 when the line's height lies outside the face's.
int32_t HorizontalLineIntersectWith3DFace(const sPoint* lineP0, const sPoint* lineP1, const sPoint* faceP0,
                                          const sPoint* faceP1, const sPoint* faceP2, const sPoint* faceP3,
                                          sPoint* intersectPoints);
// The crossing of two 3D lines (each an array of two points): 0 none
// (parallel or skew by 1e-6 or more), 1 outside both segments, 2 within
// exactly one, 3 within both.
int32_t Intersect2Lines3D(const sPoint* l0, const sPoint* l1, sPoint* intersect);
// The line projected onto the face's plane and cut to the face's edges;
// false when it meets fewer than two edges.
bool ProjectLineOnto3DFace(const sPoint* lineP0, const sPoint* lineP1, const sPoint* faceP0, const sPoint* faceP1,
                           const sPoint* faceP2, const sPoint* faceP3, sPoint* projectedLineP0,
                           sPoint* projectedLineP1);
