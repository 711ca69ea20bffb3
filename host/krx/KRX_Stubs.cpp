// The extension reaches every engine service, and the host services of the
// other layers, through the stubs of the function table.
#include "Slots.h"

#include "SlotStubsEveryOwner.inc"
