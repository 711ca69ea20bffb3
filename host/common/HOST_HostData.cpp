// The undo record of a path: its entity is opened for write, which makes the
// host record its undo; the calls are counted.
#include <cstdint>

#include "Paths.h"
#include "host/common/HOST_ObjectClasses.h"
#include "host/common/HOST_ObjectIds.h"
#include "host/common/HOST_Services.h"

namespace {
int32_t pathUndoSaves = 0;
}  // namespace

int32_t _impSavePathUndoData(PathHeader* path) {
  ++pathUndoSaves;
  KvDbObjectId id;
  if (!path || GetCADObjectId(&path->HostData.OwningEntityId, id) != 1) return 1;
  swpaPathData* entity = nullptr;
  if (kvdbOpenObject(entity, id, Kv::kForWrite) != Kv::eOk) return 1;
  entity->SaveUndoData();
  entity->close();
  return 1;
}

int32_t PathUndoSaves() { return pathUndoSaves; }
