// Making a parking row in a drawing.
#include "Parking.h"

#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Styles.h"
#include "clay/CLAY_Text.h"
#include "db/DB_HostData.h"
#include "DoFuncData.h"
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

// A row owns nothing beyond its head yet, so the common drop frees it.
int32_t DropParkingRow(ParkingRowDetails** row) {
  if (!row || !*row) return 1;
  if ((*row)->Header.StructID != kStructIdParkingRowDetails) return -1;
  auto* object = reinterpret_cast<CorvaldCadEntity*>(*row);
  const int32_t result = DropCorvaldCadEntityData(&object);
  *row = reinterpret_cast<ParkingRowDetails*>(object);
  return result;
}

int32_t CloneParkingRow(ParkingRowDetails* destination, const ParkingRowDetails* source, int32_t, int32_t,
                        int32_t) {
  if (!destination || !source || destination == source) return -1;
  destination->Standard = source->Standard;
  return CopyHostDataValues(&destination->HostData, &source->HostData);
}

int32_t DrawParkingRow(ParkingRowDetails* row, DoFuncData* context) {
  if (!row || !context) return -1;
  return context->Abort ? 0 : 1;
}

int32_t GetParkingRowLayerName(DoFuncData* context, char16_t* layerName, void*) {
  if (!layerName) return -1;
  layerName[0] = u'\0';
  const EntityAttribDetails* attributes = context ? context->CurrentAttributes : nullptr;
  if (!attributes || sCharLen(attributes->LayerName) == 0) return -1;
  CopyText(layerName, kStyleLayerNameChars, sCharPtr(attributes->LayerName));
  return 1;
}
