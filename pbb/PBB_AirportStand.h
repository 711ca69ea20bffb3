#pragma once
// The airport stand record (struct id 1420) with its centre lines (1421) and
// their stop points (1422). Only the fields in use so far are declared.
#include <cstdint>

#include "StructHeader.h"
#include "host/common/HOST_CorvaldCadEntity.h"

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

// DropAirportStand (slot 1346) frees a stand with its centre lines and nulls
// the pointer; CloneAirportStand (slot 1349) copies a stand (so far the
// plain values of its head); DrawAirportStand (slot 1366) draws nothing yet.
// All are declared in Slots.h.
