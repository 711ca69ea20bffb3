// Layers of the objects' drawings.
#include "host/common/HOST_Layers.h"

#include "clay/CLAY_Text.h"
#include "host/common/HOST_ObjectClasses.h"
#include "kovex/kvdbsymtb.h"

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

int32_t CreateLayerFromStyle(KvDbDatabase* database, CorvaldCadEntity*, int32_t, ReportingStyle*, StyleAttrib*,
                             const char16_t* layerName, KvDbObjectId& id) {
  id = KvDbObjectId{};
  KvDbLayerTable* layers = nullptr;
  if (!database || !layerName || database->getLayerTable(layers, Kv::kForWrite) != Kv::eOk) return 1;
  auto* layer = new KvDbLayerTableRecord();
  if (layer->setName(layerName) != Kv::eOk || layers->add(id, layer) != Kv::eOk) {
    // A refused name makes no layer.
    delete layer;
    id = KvDbObjectId{};
  } else {
    layer->close();
  }
  layers->close();
  return 1;
}
