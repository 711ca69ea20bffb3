#pragma once
// The junction module's own services on junction design standard files; the
// records are in Junctions.h.
#include <cstdint>

#include "Junctions.h"

// Frees a standard or a group of a file with its name and clears the
// pointer; 1.
int32_t DropJunctionStandardItem(void** item);

// Registers the junction-standard kind of library file
// (clay/CLAY_LibraryKinds.h); JTN's registration does it. 1.
int32_t RegisterJunctionStandardKind();
