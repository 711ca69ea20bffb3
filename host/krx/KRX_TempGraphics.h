#pragma once
// Engine primitives drawn as the host's temporary vectors, and the vehicle
// at a path position highlighted with them.
#include <cstdint>

#include "DoFuncData.h"
#include "Slots.h"

// The colour pair a temporary-graphics context carries in its sink data:
// colour -1 draws in exclusive-or ink.
struct TemporaryInk {
  int32_t Colour;
  int32_t Highlight;
};

// The emit callback of temporary graphics: the primitive in hand as vectors
// in the ink of the context's sink data (none: colour 7, not highlighted).
// The primitive kind is cleared after each call. 1.
int32_t HostDoGRDraw(DoFuncData* context);

// The vehicle of the path at its current position as temporary vectors:
// in exclusive-or ink, or in the pen nearest the path-highlight colour. 1.
int32_t _impHighlightPathPosition(PathHeader* path, int32_t useSimpleWheels, int32_t drawInXorMode,
                                  int32_t highlight, void* dataSet);
