// The slot table as data, for walking it at run time.
#include "Slots.h"

const SlotDescription kSlotTable[] = {
#define SLOTF(n, owner, name, failure, result, params, args) {n, SlotOwner::owner, SlotFailure::failure, #name},
#define SLOTV(n, owner, name, failure, ...) {n, SlotOwner::owner, SlotFailure::failure, #name},
#include "SlotTable.inc"
#undef SLOTF
#undef SLOTV
};
const int32_t kSlotTableSize = static_cast<int32_t>(sizeof kSlotTable / sizeof kSlotTable[0]);
