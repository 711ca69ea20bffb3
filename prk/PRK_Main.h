#pragma once
// Registration of the PRK module (its identification and shut-down services
// are slot services, declared in Slots.h).
#include <cstdint>

#include "GlobalVariables.h"

// Checks the binding triple, stores the module's slots and makes its further
// registrations (the rule of clay/CLAY_Main.h); 1 or -1.
int32_t InitialisePRKModule(int32_t systemSize, int32_t version, int32_t check, GlobalVariables* record);

// Registers the parking-standard kind of library file
// (clay/CLAY_LibraryKinds.h); the registration above does it. 1.
int32_t RegisterParkingStandardKind();
