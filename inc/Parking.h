#pragma once
// Parking records: the parking row (ParkingRowDetails, struct id 1100), a
// drawing object of a drawing; parking layout standard files (struct id
// 1250), as the pools of the drawing settings hold them, with their
// standards (1251) and groups (1261); and parking layout zones (1262). The
// slot services (CreateParkingRow, DropParkingRow, CloneParkingRow,
// DrawParkingRow, GetParkingRowLayerName, NewParkingLayoutStandardFile,
// DropParkingLayoutStandardFile, NewParkingLayoutStandard,
// DropParkingLayoutStandard, NewParkingLayoutStandardGroup,
// ValidateParkingStandardFile, NewParkingLayoutZone, DropParkingLayoutZone)
// are declared in Slots.h.
#include <cstdint>

#include "CorvaldCadEntity.h"
#include "StructHeader.h"

struct sChar;

constexpr int32_t kStructIdParkingRowDetails = 1100;

// Starts as every CorvaldCadEntity does; only the fields in use so far are
// declared.
struct ParkingLayoutStandard;

struct ParkingRowDetails {  // struct id 1100
  StructHeader Header;  // links the row into its drawing's object list
  HostInterfaceData HostData;
  ParkingLayoutStandard* Standard;  // the standard the row is laid out by; a row without one is not drawn
};

constexpr int32_t kStructIdParkingLayoutStandardFile = 1250;
constexpr int32_t kStructIdParkingLayoutStandard = 1251;
constexpr int32_t kStructIdParkingLayoutStandardGroup = 1261;
constexpr int32_t kStructIdParkingLayoutZone = 1262;
constexpr int32_t kParkingPathChars = 512;

struct ParkingLayoutStandardFile {  // struct id 1250
  StructHeader Header;
  sChar* Name;
  char16_t FilePath[kParkingPathChars];
  LinkedList Standards;  // ParkingLayoutStandard
  int32_t AccessLevel;
  int32_t LoadedAccessLevel;
  int32_t Changed;
  LinkedList Groups;  // ParkingLayoutStandardGroup
  int32_t IDCounter;  // the last number given to a standard or group of the file
};

// A parking layout standard; only the fields in use so far are declared.
struct ParkingLayoutStandard {  // struct id 1251
  StructHeader Header;
  ParkingLayoutStandardFile* File;
  int32_t ID;
  int32_t ParentID;  // the group it lies in, or 0 for the file
  sChar* Name;
};

struct ParkingLayoutStandardGroup {  // struct id 1261
  StructHeader Header;
  ParkingLayoutStandardFile* File;
  int32_t ID;
  int32_t ParentID;
  sChar* Name;
};

struct ParkingLayoutZone {  // struct id 1262
  StructHeader Header;
  int32_t ID;
  sChar* Name;
};
