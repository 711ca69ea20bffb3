// The user-interface module reaches the engine and the host layers through the
// stubs of every slot.
#include "Slots.h"

#include "SlotStubsEveryOwner.inc"

GlobalVariables* Settings = nullptr;
