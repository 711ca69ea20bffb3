// The test host reaches the engine only through the stubs of the function
// table.
#include "Slots.h"

#include "SlotStubsEveryOwner.inc"
