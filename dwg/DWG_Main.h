#pragma once
// Registration of the DWG module and the display defaults of the internal
// drawing.
#include <cstdint>

#include "GlobalVariables.h"
#include "StructHeader.h"

struct DwgScreenSettings {  // struct id 799
  StructHeader Header;
  int32_t Colours[13];  // packed RGB; [7] and [12] are the imported-data grey
  int32_t Values[13];
};

// Checks the binding triple, stores the module's slots and finds or makes the
// display defaults (the rule of clay/CLAY_Main.h); 1 or -1.
int32_t InitialiseDWGModule(int32_t systemSize, int32_t version, int32_t check, GlobalVariables* record);
