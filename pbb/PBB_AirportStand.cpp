// Making an airport stand in a drawing.
#include "AirportStands.h"

#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "db/DB_HostData.h"
#include "DoFuncData.h"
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

// The common drop frees a stand with its centre lines and stop points.
int32_t DropAirportStand(AirportStand** stand) {
  if (!stand || !*stand) return 1;
  if ((*stand)->Header.StructID != kStructIdAirportStand) return -1;
  auto* object = reinterpret_cast<CorvaldCadEntity*>(*stand);
  const int32_t result = DropCorvaldCadEntityData(&object);
  *stand = reinterpret_cast<AirportStand*>(object);
  return result;
}

int32_t CloneAirportStand(AirportStand* destination, const AirportStand* source, int32_t, int32_t, int32_t) {
  if (!destination || !source || destination == source) return -1;
  return CopyHostDataValues(&destination->HostData, &source->HostData);
}

int32_t DrawAirportStand(DoFuncData* context, AirportStand* stand) {
  if (!context || !stand) return -1;
  return context->Abort ? 0 : 1;
}
