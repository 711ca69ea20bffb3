#pragma once
// Links of core objects to the host objects that control them.
#include <cstdint>

struct CADObjectIdentifier;
struct CorvaldCadEntity;

// Appends to the object's links one to the host object (flags 14, the next
// number, the caller's kind, number, value and texts) and attaches the
// object's entity as a persistent reactor of the host object unless it is
// one already. Nothing is linked when the object or the identifier is
// missing, either names no host object or the host object does not open.
// Always 1 (slot 554).
int32_t _impAddCadObjectChangeReactor(CorvaldCadEntity* object, const CADObjectIdentifier* identifier,
                                      int32_t objectType, int32_t objectId, int32_t data, const char16_t* options,
                                      const char16_t* objectGuid);
