#pragma once
// The attribute block of one drawable component of a report: whether it is
// drawn, and its display attributes for forward and for reverse travel.
#include <cstdint>

#include "clay/CLAY_Styles.h"

struct ShapeOutlines;

struct ReportAttribDetails {
  int32_t ReportFlags;                 // bit 0: enabled
  EntityAttribDetails Attributes[2];   // forward, reverse
  uint8_t OutlineDirty;                // the cached outline must be rebuilt before use
  ShapeOutlines* CachedOutline;        // owned by the block
};
