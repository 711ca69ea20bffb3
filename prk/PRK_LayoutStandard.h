#pragma once
// Parking layout standard files (struct id 1250), as the pools of the drawing
// settings hold them, and parking layout zones (struct id 1262). The slot
// services (NewParkingLayoutStandardFile, DropParkingLayoutStandardFile,
// NewParkingLayoutZone, DropParkingLayoutZone) are declared in Slots.h.
#include <cstdint>

#include "Slots.h"

constexpr int32_t kStructIdParkingLayoutStandardFile = 1250;
constexpr int32_t kStructIdParkingLayoutZone = 1262;
constexpr int32_t kParkingPathChars = 512;

struct ParkingLayoutStandardFile {  // struct id 1250
  StructHeader Header;
  sChar* Name;
  char16_t FilePath[kParkingPathChars];
  LinkedList Standards;
  int32_t AccessLevel;
  int32_t LoadedAccessLevel;
  int32_t Changed;
};

struct ParkingLayoutZone {  // struct id 1262
  StructHeader Header;
  int32_t ID;
  sChar* Name;
};
