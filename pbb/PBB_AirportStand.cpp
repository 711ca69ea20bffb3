// Making an airport stand in a drawing.
#include "AirportStands.h"

#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "DrawingSettings.h"
#include "Slots.h"

namespace {
constexpr char kSource[] = "..\\pbb\\PBB_AirportStand";
}  // namespace

int32_t CreateAirportStand(int32_t, DrawingSettings* settings, AirportStand** stand) {
  if (!stand) return -1;
  *stand = nullptr;
  if (!settings) return -1;
  auto* created = AllocateRecord<AirportStand>(kStructIdAirportStand, kSource, __LINE__);
  if (!created) return -1;
  created->HostData.DrawingSettings = settings;
  AddToLList(created, &settings->Objects);
  *stand = created;
  return 1;
}
