#pragma once
// Records of the internal drawing model.
#include <cstdint>

#include "StructHeader.h"
#include "lib_dwg.h"

inline constexpr int16_t kStructIdDwgEntityPLine = 834;

// A polyline entity of the internal drawing (struct id 834), allocated with
// AllocateMemory. Code names its members, never their offsets: the entity's
// common part and attributes join it later.
struct DwgEntityPLine {
  StructHeader Header;
  sPLine PLine;
};
