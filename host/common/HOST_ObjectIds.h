#pragma once
// The engine's copies of host object ids (CADObjectIdentifier): an
// identifier keeps the host's entity name of the object, valid while the
// host runs.
#include <cstdint>

#include "CorvaldCadEntity.h"
#include "kovex/kvdb.h"

// Zeroes the identifier, its whole name included; -1 for null (slot 551).
int32_t _impClearCADObjectId(CADObjectIdentifier* identifier);
// Copies every field; with either side null the destination is cleared and
// the clear's answer returned (slot 451).
int32_t _impCopyCADObjectId(CADObjectIdentifier* destination, const CADObjectIdentifier* source);
// 1 when both name the same object (or are both empty, or are one pointer),
// else 0; the recorded kind is not compared (slot 450).
int32_t _impCompairCADObjectIds(const CADObjectIdentifier* a, const CADObjectIdentifier* b);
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
// The id of the host entity that shows the object; 1, else -1 with a null id.
int32_t GetPathObjectId(const CorvaldCadEntity* object, KvDbObjectId& id);
// The same for a record that must be one of the five object kinds.
int32_t GetCorvaldCadEntityObjectId(CorvaldCadEntity* object, KvDbObjectId& id);
// 1 when the object counts as erased: not an object kind, a named entity that
// is erased or cannot be opened (a record no entity shows yet is not); an entity open in a conflicting
// mode counts as present when `openCountsAsPresent` is non-zero (slot 493).
int32_t _impIsCorvaldCadEntityErased(CorvaldCadEntity* object, int32_t openCountsAsPresent);
