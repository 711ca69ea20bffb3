#pragma once
// The parking row (ParkingRowDetails, struct id 1100), a drawing object of a
// drawing. CreateParkingRow (slot 1264) is declared in Slots.h.
#include <cstdint>

#include "StructHeader.h"
#include "host/common/HOST_CorvaldCadEntity.h"

constexpr int32_t kStructIdParkingRowDetails = 1100;

// Starts as every CorvaldCadEntity does; only the fields in use so far are
// declared.
struct ParkingRowDetails {  // struct id 1100
  StructHeader Header;  // links the row into its drawing's object list
  HostInterfaceData HostData;
};
