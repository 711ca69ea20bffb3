// The slot table as data, for walking it at run time.
#include "Slots.h"

const SlotDescription kSlotTable[] = {
#define SLOT(n, owner, name, failure) {n, SlotOwner::owner, SlotFailure::failure, #name, false},
#define SLOTF(n, owner, name, failure, result, params, args) {n, SlotOwner::owner, SlotFailure::failure, #name, true},
#define SLOTV(n, owner, name, failure, ...) {n, SlotOwner::owner, SlotFailure::failure, #name, true},
#include "SlotTable.inc"
#undef SLOT
#undef SLOTF
#undef SLOTV
};
const int32_t kSlotTableSize = static_cast<int32_t>(sizeof kSlotTable / sizeof kSlotTable[0]);
