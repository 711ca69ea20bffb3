#pragma once
// The object-kind handler registry: one DwgExternalEntityFunctions record per
// kind of drawing object, in registration order.
#include <cstdint>

#include "EntityFunctions.h"
#include "Slots.h"

// The record of a struct id (drawing-entity kind or object kind) of a record.
DwgExternalEntityFunctions* FindExternalFuncFromObject(const void* record);

// The handler record of a kind: the one already registered for the object
// kind, or a new one appended to the registry with its identity fields set.
// Null when the record cannot be allocated or no record exists.
DwgExternalEntityFunctions* RegisterEntityKind(int32_t dwgStructId, int32_t coreStructId, int32_t nameMessageId,
                                               const char* file, int32_t line);

// Frees every handler record and empties the registry.
void ReleaseObjectKindRegistry();
