#pragma once
// The host entity of each core object (path, parking row, airport stand,
// junction): made when an object has none, refreshed when it has one,
// recorded for undo before the object changes, and kept at the top of the
// draw order.
#include <cstdint>

#include "kovex/kvdb.h"

struct CorvaldCadEntity;

// Puts the entity at the top of the draw order of its database's current
// space; nothing when the system settings switch this off, the entity does
// not open or the space has no draw-order table.
void MoveToTopOfDrawOrder(const KvDbObjectId& id);

// The services take any pointer and act only on the five core records; all
// answer 1.
int32_t _impSaveCorvaldCadEntityToDrawing(void* object);
int32_t _impOpenCorvaldCadEntityForEdit(void* object);
int32_t _impInsertCorvaldCadEntityIntoDwgOrSaveUndoData(CorvaldCadEntity* object);
