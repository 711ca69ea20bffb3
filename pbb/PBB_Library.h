#pragma once
// Boarding-bridge library files (struct id 1400), as the pools of the drawing
// settings hold them. The slot services (NewBoardingBridgeLibraryFile,
// DropBoardingBridgeLibraryFile) are declared in Slots.h.
#include <cstdint>

#include "Slots.h"

constexpr int32_t kStructIdBoardingBridgeLibraryFile = 1400;
constexpr int32_t kBoardingBridgePathChars = 512;

struct BoardingBridgeLibraryFile {  // struct id 1400
  StructHeader Header;
  sChar* Name;
  char16_t FilePath[kBoardingBridgePathChars];
};
