#pragma once
// Explode of the system's objects into plain host entities.
#include <cstdint>
#include <vector>

#include "kovex/kvdb.h"

class KvDbEntity;
class KvDbHatch;
struct DoFuncData;

// What ExplodeSink works with: the set to fill, the explode's result and
// the exploded entity.
struct ExplodeSinkData {
  std::vector<KvDbEntity*>* Set;
  Kv::ErrorStatus Status;
  const KvDbEntity* Entity;
};

// Makes the host entity (and, for a closed filled polyline, its "SOLID"
// hatch) of the primitive in hand, with the database defaults and then the
// source's properties; an arc segment first appends its sides (and their
// hatch) to `set` when given, and drops them without one. 1.
int32_t ConvertPrimitiveToEntity(DoFuncData* context, const KvDbEntity* source, KvDbEntity** entity,
                                 KvDbHatch** hatch, std::vector<KvDbEntity*>* set);
// Gives a new entity the layer, line type, line-type scale, colour and line
// weight the element would be drawn with. 1.
int32_t CopyEntityProperties(DoFuncData* context, const KvDbEntity* source, KvDbEntity* entity);
// The sink: the path's own lines are dropped when the drawing keeps none in
// exploded output; every other primitive becomes entities of the set. 1.
int32_t ExplodeSink(DoFuncData* context);
