#pragma once
// The engine of the object enabler as one whole: its modules, in start and
// shut-down order, and the core start that brings them up.
#include <cstdint>

#include "clay/CLAY_Main.h"

// The engine modules after CLAY: the registrations in start order (DB, DRV,
// DWG, JTN, PBB, PRK, RPT, VIZ) and the shut-downs in shut-down order (DRV,
// PBB, JTN, PRK, RPT, VIZ, DB, DWG).
const EngineModules& ObjectEnablerModules();

// Starts the engine on the static record: zeroes it, stores the host
// services (registrar), the host description and the version block, calls the
// product-details callback and registers CLAY and the engine modules in
// order. 1, or -1 when a registration refuses (the rest are not called). The
// two function arguments may be null.
int32_t InitialiseCoreModules(int32_t hostProductCode, const char16_t* hostDescription,
                              void (*hostServicesRegistrar)(), void (*productDetailsCallback)());
