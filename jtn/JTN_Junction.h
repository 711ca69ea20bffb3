#pragma once
// The junction module's own services on junctions; the records are in
// Junctions.h.
#include <cstdint>

#include "Junctions.h"

// DropJunction (slot 1375) frees a junction and nulls the pointer (-1 for a
// record of another kind). CloneJunction (slot 1374) copies a junction into
// another of the same kind (-1 otherwise): so far the plain values of the
// head. Both are declared in Slots.h.

// Inserts midpoints into the long segments of a junction's arms, as a
// junction read from a data file needs; 1. A junction without arms needs
// nothing.
int32_t SubdivideLongArmSegments(CorvaldCadEntity* junction);
