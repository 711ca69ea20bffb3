#pragma once
// The junction module's own services on junctions; the records are in
// Junctions.h.
#include <cstdint>

#include "Junctions.h"

// Inserts midpoints into the long segments of a junction's arms, as a
// junction read from a data file needs; 1. A junction without arms needs
// nothing.
int32_t SubdivideLongArmSegments(CorvaldCadEntity* junction);
