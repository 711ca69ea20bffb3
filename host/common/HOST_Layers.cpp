// Layers of the objects' drawings.
#include "host/common/HOST_Layers.h"

#include "clay/CLAY_Text.h"
#include "host/common/HOST_ObjectClasses.h"

char16_t* GetPathLayerName(PathHeader*, swpaPathData* entity, char16_t* name) {
  if (!name) return name;
  CopyText(name, kLayerNameChars, entity ? entity->layer() : std::u16string());
  return name;
}

int32_t CreatePathLayer(PathHeader*, swpaPathData* entity, KvDbObjectId& layerId, const char16_t*) {
  if (!entity || entity->layerId().isNull()) return -1;
  layerId = entity->layerId();
  return 1;
}

int32_t PathObjCreateReportLayers(PathHeader*, swpaPathData* entity, int32_t) { return entity ? 1 : -1; }
