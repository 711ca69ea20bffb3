// Links from a core object to a host object (a line, a polyline) that
// defines it: the object's entity becomes a persistent reactor of the host
// object, so the host tells it when that object is modified.
#include "CorvaldCadEntity.h"
#include "Slots.h"
#include "clay/CLAY_sChar.h"
#include "db/DB_StdObject.h"
#include "host/common/HOST_ChangeReactors.h"
#include "host/common/HOST_ObjectIds.h"
#include "kovex/kvdb.h"

namespace {
constexpr char kSource[] = "..\\host\\common\\HOST_ChangeReactors";
// Controls a host object named by its identifier, erased with the object.
constexpr int16_t kHostObjectLinkFlags = 0x2 | 0x4 | 0x8;
}  // namespace

int32_t _impAddCadObjectChangeReactor(CorvaldCadEntity* object, const CADObjectIdentifier* identifier,
                                      int32_t objectType, int32_t objectId, int32_t data, const char16_t* options,
                                      const char16_t* objectGuid) {
  if (!object || !identifier) return 1;
  KvDbObjectId hostId;
  KvDbObjectId entityId;
  if (GetCADObjectId(identifier, hostId) != 1 || GetCADObjectId(&object->HostData.OwningEntityId, entityId) != 1)
    return 1;
  KvDbObject* host = nullptr;
  if (kvdbOpenObject(host, hostId, Kv::kForRead) != Kv::eOk) return 1;
  if (ControlEntity* link = AppendControlEntity(object, kHostObjectLinkFlags)) {
    link->ObjectType = static_cast<int16_t>(objectType);
    link->ObjectID = objectId;
    link->Data = data;
    link->CADObjectID = *identifier;
    CopyTosChar(kSource, __LINE__, &link->Options, options);
    CopyTosChar(kSource, __LINE__, &link->ObjectGUID, objectGuid);
    if (!host->hasPersistentReactor(entityId)) {
      link->ReactorAttached = 1;
      if (host->upgradeOpen() == Kv::eOk) host->addPersistentReactor(entityId);
    }
  }
  host->close();
  return 1;
}
