#pragma once
// The operations common to the engine records of drawing objects that are
// not function-table services (those are declared in Slots.h).
#include <cstdint>

#include "CorvaldCadEntity.h"
#include "platform/lock.h"

// The first object of the drawing's list, other than `excluded`, of that
// struct id (0 any) carrying `number` that is not erased; null when none.
CorvaldCadEntity* FindCorvaldCadEntityByNumber(DrawingSettings* settings, const CorvaldCadEntity* excluded,
                                               int32_t structId, int32_t number);

// The two process-wide locks of the links between objects, made when the
// module is loaded: making a link (LinkCorvaldCadEntities) and passing a
// change on (UpdateControlEntities) each run as one unit.
platform::CriticalSection& LinkCorvaldCadEntitiesLock();
platform::CriticalSection& UpdateControlEntitiesLock();

// A new link at the end of the object's list with the flags, numbered one
// past the largest number there (1 for an empty list); null when no memory.
ControlEntity* AppendControlEntity(CorvaldCadEntity* object, int16_t flags);

// The audit exceptions of an object's host data; the host stores them in its
// slots (519, 518, 517). Dropping one frees its twelve texts and nulls the
// pointer; dropping a list empties it; cloning frees the destination's
// records first, then appends a copy of each source record with texts of its
// own. Each answers 1, also for null arguments.
int32_t _impDropAuditException(AuditException** audit);
int32_t _impDropAuditExceptionList(LinkedList* list);
int32_t _impCloneAuditExceptionList(LinkedList* destination, const LinkedList* source);
