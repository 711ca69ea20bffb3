// The stubs that an extension carries, compiled into this test program, which
// then reaches the engine of a loaded object enabler as an extension does:
// through the record that the binding hands over.
#include "Slots.h"

#include "SlotStubsEveryOwner.inc"

GlobalVariables* Settings = nullptr;
