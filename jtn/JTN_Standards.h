#pragma once
// Junction design standard files (LibraryStandardFile, struct id 1510), as
// the pools of the drawing settings hold them. The slot services
// (NewJunctionStandardFile, DropJunctionStandardFile) are declared in Slots.h.
#include <cstdint>

#include "Slots.h"

constexpr int32_t kStructIdJunctionStandardFile = 1510;
constexpr int32_t kJunctionStandardPathChars = 512;

struct LibraryStandardFile {  // struct id 1510
  StructHeader Header;
  sChar* Name;
  char16_t FilePath[kJunctionStandardPathChars];
  int32_t LoadFailed;
  int32_t AccessLevel;
  int32_t LoadedAccessLevel;
  int32_t Changed;
};
