// Host object ids kept in engine records.
#include "host/common/HOST_ObjectIds.h"

#include "host/common/HOST_Filers.h"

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
