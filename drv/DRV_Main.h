#pragma once
// Registration of the DRV module (its identification and shut-down services
// are slot services, declared in Slots.h).
#include <cstdint>

#include "GlobalVariables.h"

// Checks the binding triple, stores the module's slots and makes its further
// registrations (the rule of clay/CLAY_Main.h); 1 or -1.
int32_t InitialiseDRVModule(int32_t systemSize, int32_t version, int32_t check, GlobalVariables* record);

// Registers the answers the report records ask of a path's vehicle.
void RegisterReportVehicle();
