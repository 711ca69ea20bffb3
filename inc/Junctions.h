#pragma once
// Junction records: junctions as drawing objects, roundabouts
// (JunctionRoundabout, struct id 1500) and intersections
// (JunctionIntersection, struct id 1506), both starting as every
// CorvaldCadEntity does and then carrying their kind; and junction design
// standard files (LibraryStandardFile, struct id 1510), as the pools of the
// drawing settings hold them, with their standards (1503 roundabout, 1507
// intersection) and groups (1511). Only the fields in use so far are
// declared. The slot services (CreateJunction, NewJunctionStandardFile,
// DropJunctionStandardFile, NewJunctionStandard, NewJunctionStandardGroup,
// ValidateJunctionStandardFile) are declared in Slots.h.
#include <cstdint>

#include "CorvaldCadEntity.h"
#include "StructHeader.h"

struct sChar;

constexpr int32_t kStructIdJunctionRoundabout = 1500;
constexpr int32_t kStructIdJunctionIntersection = 1506;

// The kinds of junction, as CreateJunction takes them and data files carry
// them ahead of a junction's record set.
constexpr int32_t kJunctionKindRoundabout = 20;
constexpr int32_t kJunctionKindIntersection = 21;

struct JunctionRoundabout {  // struct id 1500
  StructHeader Header;  // links the junction into its drawing's object list
  HostInterfaceData HostData;
  int32_t Type;  // kJunctionKindRoundabout
};

struct JunctionIntersection {  // struct id 1506
  StructHeader Header;
  HostInterfaceData HostData;
  int32_t Type;  // kJunctionKindIntersection
};

// The kind of a junction record (20 or 21); 0 for anything else.
inline int32_t JunctionKind(const CorvaldCadEntity* junction) {
  if (!junction) return 0;
  if (junction->Header.StructID == kStructIdJunctionRoundabout)
    return reinterpret_cast<const JunctionRoundabout*>(junction)->Type;
  if (junction->Header.StructID == kStructIdJunctionIntersection)
    return reinterpret_cast<const JunctionIntersection*>(junction)->Type;
  return 0;
}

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
