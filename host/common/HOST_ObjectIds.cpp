// Host object ids kept in engine records, and the erased test of the objects
// that show engine records.
#include "host/common/HOST_ObjectIds.h"

#include <cstring>

#include "host/common/HOST_Filers.h"
#include "Slots.h"

int32_t _impClearCADObjectId(CADObjectIdentifier* identifier) {
  if (!identifier) return -1;
  *identifier = CADObjectIdentifier{};
  return 1;
}

int32_t _impCopyCADObjectId(CADObjectIdentifier* destination, const CADObjectIdentifier* source) {
  if (!destination || !source) return _impClearCADObjectId(destination);
  *destination = *source;
  return 1;
}

int32_t _impCompairCADObjectIds(const CADObjectIdentifier* a, const CADObjectIdentifier* b) {
  if (a == b) return 1;
  if (!a || !b) return 0;
  const bool presentA = a->Present != 0;
  const bool presentB = b->Present != 0;
  if (!presentA || !presentB) return presentA == presentB ? 1 : 0;
  // The kind a caller recorded is not part of the identity.
  return std::memcmp(a->Identity, b->Identity, sizeof a->Identity) == 0 ? 1 : 0;
}

int32_t GetCADObjectId(const CADObjectIdentifier* identifier, KvDbObjectId& id) {
  if (!identifier || identifier->Present == 0) return -1;
  const KvDbObjectId named = ObjectIdOfIdentifier(identifier);
  if (named.isNull()) return -1;
  id = named;
  return 1;
}

int32_t SetCADObjectIdfromObjectId(CADObjectIdentifier* identifier, const KvDbObjectId& id) {
  if (!identifier) return -1;
  StoreObjectIdInIdentifier(id, identifier);
  return 1;
}

int32_t SetCADObjectIdfromObject(CADObjectIdentifier* identifier, const KvDbObject* object) {
  if (!identifier) return -1;
  return SetCADObjectIdfromObjectId(identifier, object ? object->objectId() : KvDbObjectId{});
}

int32_t GetPathObjectId(const CorvaldCadEntity* object, KvDbObjectId& id) {
  id = KvDbObjectId{};
  if (!object) return -1;
  KvDbObjectId named;
  if (GetCADObjectId(&object->HostData.OwningEntityId, named) != 1) return -1;
  id = named;
  return 1;
}

int32_t GetCorvaldCadEntityObjectId(CorvaldCadEntity* object, KvDbObjectId& id) {
  id = KvDbObjectId{};
  return GetPathObjectId(VoidIsValidCorvaldCadEntity(object), id);
}

int32_t _impIsCorvaldCadEntityErased(CorvaldCadEntity* object, int32_t openCountsAsPresent) {
  if (!VoidIsValidCorvaldCadEntity(object)) return 1;
  // A record that no host entity shows yet (made by the engine, not yet
  // placed) is not erased: engine callers number and export such records.
  KvDbObjectId id;
  if (object->HostData.OwningEntityId.Present == 0) return 0;
  if (GetCorvaldCadEntityObjectId(object, id) != 1) return 1;
  KvDbObject* entity = nullptr;
  const Kv::ErrorStatus status = kvdbOpenObject(entity, id, Kv::kForRead, true);
  if (status == Kv::eOk) {
    const int32_t erased = entity->isErased() ? 1 : 0;
    entity->close();
    return erased;
  }
  // An entity open in a conflicting mode is in use, so present when the
  // caller counts that as present.
  if (openCountsAsPresent != 0 && (status == Kv::eWasOpenForWrite || status == Kv::eWasOpenForRead ||
                                   status == Kv::eWasOpenForNotify))
    return 0;
  return 1;
}
