#pragma once
// The line-type and line-weight records that display attributes name. Each
// DrawingSettings keeps a list of each (and one of its drawing's layers); the active system settings keep the
// process-wide lists used when no drawing settings are given.
#include <cstdint>

#include "StructHeader.h"

constexpr int32_t kLineTypeNameChars = 260;
constexpr int32_t kLineWeightNameChars = 20;

struct LineTypeDetails {  // struct id 302
  StructHeader Header;
  int32_t StandardID;                 // 0: known by its name only; else a standard line type (1-3)
  char16_t Name[kLineTypeNameChars];  // the host's name; empty for a standard line type
  int32_t External;                   // 1: comes from a referenced drawing (the host name holds "|")
};

// One layer of a drawing as listed into its settings (struct id 304).
constexpr int32_t kLayerDetailsNameChars = 260;
struct LayerDetails {
  StructHeader Header;
  char16_t Name[kLayerDetailsNameChars];  // at most 259 characters and the terminator
};

struct LineWeightDetails {  // struct id 303
  StructHeader Header;
  int32_t LineWeightID;                 // 0-25
  char16_t Name[kLineWeightNameChars];
  int32_t Value;                        // hundredths of a millimetre; -3 the host default, -1 by layer
};
