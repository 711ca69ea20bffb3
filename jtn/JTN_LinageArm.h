#pragma once
// The generators of the arm and slip-lane marking kinds (100 to 131, 230 to
// 235), found by type.
#include <cstdint>

#include "jtn/JTN_LinageGenerate.h"

LinageGenerator FindArmKindGenerator(int32_t type);

// The point at a distance along the polyline from its first vertex (plan
// chords); false when the distance is negative or beyond its end.
bool PointAtDistanceAlongLinage(const sPLine* polyline, double distance, sPoint* at);
