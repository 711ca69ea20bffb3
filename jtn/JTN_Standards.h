#pragma once
// Junction design standard files (LibraryStandardFile, struct id 1510), as
// the pools of the drawing settings hold them, with their standards (1503
// roundabout, 1507 intersection) and groups (1511). The slot services
// (NewJunctionStandardFile, DropJunctionStandardFile, NewJunctionStandard,
// NewJunctionStandardGroup, ValidateJunctionStandardFile) are declared in
// Slots.h.
#include <cstdint>

#include "Slots.h"

constexpr int32_t kStructIdJunctionStandardFile = 1510;
constexpr int32_t kStructIdJunctionStandardRoundabout = 1503;
constexpr int32_t kStructIdJunctionStandardIntersection = 1507;
constexpr int32_t kStructIdJunctionStandardGroup = 1511;
constexpr int32_t kJunctionStandardPathChars = 512;

struct LibraryStandardFile {  // struct id 1510
  StructHeader Header;
  sChar* Name;
  char16_t FilePath[kJunctionStandardPathChars];
  int32_t LoadFailed;
  int32_t AccessLevel;
  int32_t LoadedAccessLevel;
  int32_t Changed;
  // Its groups and standards, in file order.
  LinkedList Items;
  int32_t IDCounter;  // the last number given to one of them
  int32_t Flags;      // 0x1000: standards were renumbered
};

// A junction design standard (struct id 1503 or 1507); only the fields in
// use so far are declared.
struct JunctionStandard {
  StructHeader Header;
  LibraryStandardFile* File;
  int32_t ID;
  int32_t ParentID;  // the group it lies in, or 0 for the file
  sChar* Name;
};

struct JunctionStandardGroup {  // struct id 1511
  StructHeader Header;
  LibraryStandardFile* File;
  int32_t ID;
  int32_t ParentID;
  sChar* Name;
};

// Frees a standard or a group of a file with its name and clears the
// pointer; 1.
int32_t DropJunctionStandardItem(void** item);
