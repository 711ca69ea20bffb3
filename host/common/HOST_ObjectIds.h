#pragma once
// The engine's copies of host object ids (CADObjectIdentifier): an
// identifier keeps the host's entity name of the object, valid while the
// host runs.
#include <cstdint>

#include "CorvaldCadEntity.h"
#include "kovex/kvdb.h"

// The host id that a present identifier names; 1, or -1 when the identifier
// is empty or the host cannot turn its name into an id (the output is then
// left alone).
int32_t GetCADObjectId(const CADObjectIdentifier* identifier, KvDbObjectId& id);
// Clears the identifier, then stores the name the host gives for the id;
// -1 for a null identifier, else 1 (the identifier stays empty when the host
// gives no name).
int32_t SetCADObjectIdfromObjectId(CADObjectIdentifier* identifier, const KvDbObjectId& id);
// The same with the object's own id.
int32_t SetCADObjectIdfromObject(CADObjectIdentifier* identifier, const KvDbObject* object);
