#pragma once
// The per-drawing settings record. One exists per host database (reference
// counted); the global record embeds one more as the defaults of new drawings.
#include <cstdint>

#include "StructHeader.h"

struct DrawingSettings {  // struct id 500
  StructHeader Header;
  int32_t UsedCounter;
  int32_t DrivingConvention;  // 1 right-hand traffic, 2 left-hand traffic
  // The drawing's engine records: paths, parking rows, airport stands and
  // junctions.
  LinkedList Objects;
};
