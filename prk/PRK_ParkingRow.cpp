// Making a parking row in a drawing.
#include "Parking.h"

#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "DrawingSettings.h"
#include "Slots.h"

namespace {
constexpr char kSource[] = "..\\prk\\PRK_ParkingRow";
}  // namespace

int32_t CreateParkingRow(int32_t, DrawingSettings* settings, ParkingRowDetails** row) {
  if (!row) return -1;
  *row = nullptr;
  if (!settings) return -1;
  auto* created = AllocateRecord<ParkingRowDetails>(kStructIdParkingRowDetails, kSource, __LINE__);
  if (!created) return -1;
  created->HostData.DrawingSettings = settings;
  AddToLList(created, &settings->Objects);
  *row = created;
  return 1;
}
