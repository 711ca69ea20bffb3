#pragma once
// Parking layout standards: standards files with their tree of groups and
// standards, the global pool and the drawing pools, the eight kinds of
// sub-record of a standard, the built-in default standard, the repair of the
// id links after reading, the default standard named in the ini file and the
// lookups by GUID and by path. The slot services are declared in Slots.h;
// these are the module's own.
#include <cstdint>

#include "Parking.h"

// Copies an attribute set into a drawing: element number, colour, line-type
// scale and line-weight value; the line type becomes the drawing's matching
// one (a copy is added when it has none), the line weight the drawing's
// record for the value; the layer number is kept only for the host product 5.
// 1; -1 for a missing set.
int32_t CopyEntityAttribDetailsToDrawing(DrawingSettings* settings, NamedEntityAttribDetails* destination,
                                         const NamedEntityAttribDetails* source);

// The standard that the ini's [Parking] keys name, reading its file into the
// global pool when no file of the pool has that path; its file becomes the
// pool's current file. A file that cannot be read, or an id that names no
// standard of it, clears both keys in memory and in the ini so that the
// lookup is not repeated; null then, and for an empty file key.
ParkingLayoutStandard* GetDefaultParkingLayoutStandard();

// The first standard of the global pool, file by file and in each file's
// order, whose GUID is the text (case-sensitive); null when none is.
ParkingLayoutStandard* FindParkingStandardInPoolsByGUID(const char16_t* guid);

// The global pool's current file (none when the pool is empty).
ParkingLayoutStandardFile* CurrentParkingStandardFile();
