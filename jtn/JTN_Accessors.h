#pragma once
// The junction accessors that use the polyline kernel (the arm's alignment
// forms are members of JunctionArm, declared with the record). GetNextArm
// (slot 1485) lives with the polyline toolkit (jtn/JTN_Utility.h).
//
// Each helper answers false for a null junction or arm unless said
// otherwise; s is the junction's length scale.
#include <cstdint>

#include "Junctions.h"

// The angle between the arms A and B seen through the centre: g = pi -
// |asin z|, z the cross product of the unit vectors from A's intersect point
// to the centre and from the centre to B's; 2 pi - g when the turn is to the
// driving side. Between pi/2 and 3 pi/2: arms 60 and 120 degrees apart give
// the same value.
bool JunctionAngleBetweenArms(const Junction* junction, const JunctionArm* a, const JunctionArm* b, double* angle);

// The unit plan vector halfway between the directions from the centre to the
// arm and to its next exit arm (towardsNext) or its preceding entry arm;
// false when that arm is missing.
bool JunctionArmBisector(const Junction* junction, const JunctionArm* arm, bool towardsNext, sPoint* bisector);

// Whether the point's side of the line (near the point when the window is
// larger than the tolerance) is the driving side exactly when drivingSide
// asks; true within the tolerance of the line, when the point does not
// project onto it, and for a null junction or line.
bool JunctionIsOnDrivingSide(const Junction* junction, bool drivingSide, const sPLine* line, const sPoint* point,
                             double window, double tolerance);

// The point lies on the driving side of the arm's adjusted alignment (right
// for right-hand traffic, else left or on it).
bool JunctionPointIsInsideSide(const Junction* junction, const JunctionArm* arm, const sPoint* point);

// The point lies on the side's outer definition line (within 1 mm) or
// between it and the inner one, near the point (a window of 3 x lanes x road
// lane width).
bool JunctionPointNearArmLanes(const Junction* junction, const JunctionArm* arm, bool entrySide,
                               const sPoint* point);

// A junction record, and with checkErased one whose host entity is not
// erased (a missing host service counts as erased).
bool IsActiveJunction(const CorvaldCadEntity* object, bool checkErased);

// Halves, once, every straight segment of at least 2 ft (609,600 x s) of the
// alignments of the arms in the first table entries (as many as the arm list
// holds); arcs stay whole. A junction read from a data file needs it. 1.
int32_t SubdivideLongArmSegments(CorvaldCadEntity* junction);
