// Making a junction in a drawing.
#include "jtn/JTN_Junction.h"

#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "db/DB_HostData.h"
#include "DrawingSettings.h"
#include "Slots.h"

namespace {

constexpr char kSource[] = "..\\jtn\\JTN_Junction";

template <typename T>
T* NewJunction(int32_t structId, int32_t kind, DrawingSettings* settings) {
  auto* created = AllocateRecord<T>(structId, kSource, __LINE__);
  if (!created) return nullptr;
  created->Type = kind;
  created->HostData.DrawingSettings = settings;
  AddToLList(created, &settings->Objects);
  return created;
}

}  // namespace

int32_t CreateJunction(int32_t, DrawingSettings* settings, CorvaldCadEntity** junction, int32_t kind, void*) {
  if (!junction) return -1;
  *junction = nullptr;
  if (!settings) return -1;
  void* created = nullptr;
  if (kind == kJunctionKindRoundabout)
    created = NewJunction<JunctionRoundabout>(kStructIdJunctionRoundabout, kind, settings);
  else if (kind == kJunctionKindIntersection)
    created = NewJunction<JunctionIntersection>(kStructIdJunctionIntersection, kind, settings);
  if (!created) return -1;
  *junction = static_cast<CorvaldCadEntity*>(created);
  return 1;
}

int32_t SubdivideLongArmSegments(CorvaldCadEntity*) { return 1; }

// A junction owns nothing beyond its head yet, so the common drop frees it.
int32_t DropJunction(CorvaldCadEntity** junction) {
  if (!junction || !*junction) return 1;
  if (JunctionKind(*junction) == 0) return -1;
  return DropCorvaldCadEntityData(junction);
}

int32_t CloneJunction(CorvaldCadEntity* destination, const CorvaldCadEntity* source, int32_t, int32_t, int32_t) {
  if (!destination || !source || destination == source) return -1;
  const int32_t kind = JunctionKind(source);
  if (kind == 0 || JunctionKind(destination) != kind) return -1;
  return CopyHostDataValues(&destination->HostData, &source->HostData);
}
