#pragma once
// Airport stand records: the stand (struct id 1420) with its centre lines
// (1421) and their stop points (1422), a drawing object of a drawing; and
// boarding-bridge library files (struct id 1400), as the pools of the
// drawing settings hold them. Only the fields in use so far are declared.
// The slot services (CreateAirportStand, DropAirportStand, CloneAirportStand,
// DrawAirportStand, NewBoardingBridgeLibraryFile,
// DropBoardingBridgeLibraryFile) are declared in Slots.h.
#include <cstdint>

#include "CorvaldCadEntity.h"
#include "StructHeader.h"

struct sChar;

constexpr int32_t kStructIdAirportStand = 1420;
constexpr int32_t kStructIdAirportStandCentreLine = 1421;
constexpr int32_t kStructIdAirportStandStopPoint = 1422;

struct AirportStandStopPoint {  // struct id 1422
  StructHeader Header;
  int16_t DrawFlags;
  int16_t UniqueID;  // unique within the centre line's stop points, from 1
};

struct AirportStandCentreLine {  // struct id 1421
  StructHeader Header;
  int16_t DrawFlags;
  int16_t UniqueID;  // unique within the stand's centre lines, from 1
  LinkedList StopPoints;
};

// Starts as every CorvaldCadEntity does.
struct AirportStand {  // struct id 1420
  StructHeader Header;
  HostInterfaceData HostData;
  LinkedList CentreLines;
};

constexpr int32_t kStructIdBoardingBridgeLibraryFile = 1400;
constexpr int32_t kBoardingBridgePathChars = 512;

struct BoardingBridgeLibraryFile {  // struct id 1400
  StructHeader Header;
  sChar* Name;
  char16_t FilePath[kBoardingBridgePathChars];
  int32_t AccessLevel;  // above 1: open for editing
};
