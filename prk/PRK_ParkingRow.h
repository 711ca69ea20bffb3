#pragma once
// The parking row (ParkingRowDetails, struct id 1100), a drawing object of a
// drawing. CreateParkingRow (slot 1264) is declared in Slots.h.
#include <cstdint>

#include "StructHeader.h"
#include "host/common/HOST_CorvaldCadEntity.h"

struct ParkingLayoutStandard;

constexpr int32_t kStructIdParkingRowDetails = 1100;

// Starts as every CorvaldCadEntity does; only the fields in use so far are
// declared.
struct ParkingRowDetails {  // struct id 1100
  StructHeader Header;  // links the row into its drawing's object list
  HostInterfaceData HostData;
  ParkingLayoutStandard* Standard;  // the standard the row is laid out by; a row without one is not drawn
};

// DropParkingRow (slot 1265) frees a row and nulls the pointer;
// CloneParkingRow (slot 1266) copies a row (so far the plain values of its
// head and its standard); DrawParkingRow (slot 1269) draws nothing yet;
// GetParkingRowLayerName (slot 1328) gives the layer name that the
// attributes in hand carry (1), else an empty name (-1). All are declared in
// Slots.h.
