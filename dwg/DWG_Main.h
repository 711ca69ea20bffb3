#pragma once
// Registration of the DWG module and the display defaults of the internal
// drawing.
#include <cstdint>

#include "GlobalVariables.h"
#include "StructHeader.h"

// The colour that imported entities take when a drawing draws imported data
// in one colour.
constexpr int32_t kImportedDataColour = 12;

struct DwgScreenSettings {  // struct id 799
  StructHeader Header;
  int32_t Colours[13];  // packed RGB; [kImportedDataColour] is the imported-data grey
  int32_t Values[13];
};

// Checks the binding triple, stores the module's slots and finds or makes the
// display defaults (the rule of clay/CLAY_Main.h); 1 or -1.
int32_t InitialiseDWGModule(int32_t systemSize, int32_t version, int32_t check, GlobalVariables* record);
