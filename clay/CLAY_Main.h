#pragma once
// Engine start-up and shut-down: the CLAY start, the rule of the module
// registrations, ShutDown and the binding of other deliverables to the
// record. The core start, which knows every module, is the object enabler's
// (host/common/HOST_Engine.h).
#include <cstdint>
#include <span>

#include "kovex/kovex.h"
#include "Slots.h"

// The registration of a module (the CLAY start's and every engine module's):
// checks the binding triple (system size, interface version, check value),
// stamps the version, stores the module's slots and makes its further
// registrations. 1 or -1.
//
// The registrations run twice in one start (once inside the CLAY start, once
// by the core start), and a test may run one again. The rule for all of them:
// the slots are stored on every run (with the same values); what a module
// adds besides its slots (handler records of its object kinds, its library
// kinds, its display defaults) is found or made, never made twice.
using ModuleRegistration = int32_t (*)(int32_t systemSize, int32_t version, int32_t check, GlobalVariables* record);
// The shut-down of an engine module; 1.
using ModuleShutDown = int32_t (*)();

// The engine modules that the CLAY start registers and ShutDown takes down,
// handed over by the layer that links them all before the core start: the
// registrations in start order, the shut-downs in shut-down order.
struct EngineModules {
  std::span<const ModuleRegistration> StartOrder;
  std::span<const ModuleShutDown> ShutDownOrder;
};
void SetEngineModules(const EngineModules& modules);

int32_t InitialiseCLAYModule(int32_t systemSize, int32_t version, int32_t check, GlobalVariables* record);

// The end of every engine module's shut-down: the module's down flag is set,
// so that no holder of the record (an extension keeps its own pointer) reaches
// a module that is down, and the module's shut-down slot is cleared, so that
// it cannot run a second time through the table.
template <int ShutDownSlot>
void EndModuleShutDown(GlobalVariables* record, ModuleDownFlag module) {
  if (!record) return;
  record->ModuleDown[module] = 1;
  ClearSlot<ShutDownSlot>(record);
}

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
