#pragma once
// Registration of the DWG module and the display defaults of the internal
// drawing.
#include <cstdint>

#include "StructHeader.h"

struct DwgScreenSettings {  // struct id 799
  StructHeader Header;
  int32_t Colours[13];  // packed RGB; [7] and [12] are the imported-data grey
  int32_t Values[13];
};
