#pragma once
// Engine start-up and shut-down: the core start, the CLAY start, the module
// registrations and the binding of other deliverables to the record.
#include <cstdint>

#include "Slots.h"
#include "kovex/kovex.h"

// Starts the engine on the static record: zeroes it, stores the host
// services (registrar), the host description and the version block, calls the
// product-details callback and registers CLAY and the eight engine modules in
// order. 1, or -1 when a registration refuses.
int32_t InitialiseCoreModules(int32_t hostProductCode, const char16_t* hostDescription,
                              void (*hostServicesRegistrar)(), void (*productDetailsCallback)());

// The registration of each module: checks the binding triple, stamps the
// version, stores the module's slots and its further registrations. 1 or -1.
int32_t InitialiseCLAYModule(int32_t systemSize, int32_t version, int32_t check, GlobalVariables* record);
int32_t InitialiseDBModule(int32_t systemSize, int32_t version, int32_t check, GlobalVariables* record);
int32_t InitialiseDRVModule(int32_t systemSize, int32_t version, int32_t check, GlobalVariables* record);
int32_t InitialiseDWGModule(int32_t systemSize, int32_t version, int32_t check, GlobalVariables* record);
int32_t InitialiseJTNModule(int32_t systemSize, int32_t version, int32_t check, GlobalVariables* record);
int32_t InitialisePBBModule(int32_t systemSize, int32_t version, int32_t check, GlobalVariables* record);
int32_t InitialisePRKModule(int32_t systemSize, int32_t version, int32_t check, GlobalVariables* record);
int32_t InitialiseRPTModule(int32_t systemSize, int32_t version, int32_t check, GlobalVariables* record);
int32_t InitialiseVIZModule(int32_t systemSize, int32_t version, int32_t check, GlobalVariables* record);

// Hands the record to another deliverable (the extensions): stores the current
// record pointer into *record and answers 1 when the caller's triple matches,
// else -1 after a message box naming the mismatch.
KOVEX_EXPORT int32_t DLLSettingsPointer(int32_t systemSize, int32_t version, int32_t check,
                                        GlobalVariables** record);

// Asked before a library file of the old format is converted; always 1.
int32_t CanImportLegacyLibrary();

// The static record of the object enabler.
GlobalVariables* StaticGlobalVariables();

// Process flag of the object enabler: the wait cursor may be changed.
extern bool WaitCursorEnabled;

// Observes the module shut-downs as ShutDown runs them (for checking their
// order); null to stop observing.
using ShutDownObserver = void (*)(const char16_t* module);
void SetShutDownObserver(ShutDownObserver observer);
void NotifyShutDown(const char16_t* module);
