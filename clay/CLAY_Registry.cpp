/*
 * Keeps the handler records of object kinds on one list in the global Settings record:
 * registration appends, lookups search linearly from the head, and release empties the list.
 */
#include "clay/CLAY_Registry.h"

#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"

namespace {
DwgExternalEntityFunctions* Next(DwgExternalEntityFunctions* record) {
  return static_cast<DwgExternalEntityFunctions*>(record->Header.Next);
}
}  // namespace

DwgExternalEntityFunctions* FindExternalFuncFromID(int32_t structId) {
  if (!Settings) return nullptr;
  for (auto* record = static_cast<DwgExternalEntityFunctions*>(Settings->ObjectKindRegistry.Head); record;
       record = Next(record)) {
    // Either id matches, so a record registered with 10 and 20 is found by both; if several
    // records match, the earliest registered wins.
    if (record->DwgStructID == structId || record->CoreStructID == structId) return record;
  }
  return nullptr;
}

DwgExternalEntityFunctions* FindExternalFuncFromObject(const void* record) {
  if (!record) return nullptr;
  return FindExternalFuncFromID(HeaderOf(record)->StructID);
}

DwgExternalEntityFunctions* RegisterEntityKind(int32_t dwgStructId, int32_t coreStructId, int32_t nameMessageId,
                                               const char* file, int32_t line) {
  if (!Settings) return nullptr;
  // The modules register twice in one start; the kind keeps its first record.
  for (auto* record = static_cast<DwgExternalEntityFunctions*>(Settings->ObjectKindRegistry.Head); record;
       record = Next(record)) {
    // Only the core id decides: a repeat call with another dwgStructId or name gets the first
    // record back unchanged.
    if (record->CoreStructID == coreStructId) return record;
  }
  auto* record = AllocateRecord<DwgExternalEntityFunctions>(999, file, line);
  if (!record) return nullptr;
  AddToLList(record, &Settings->ObjectKindRegistry);
  record->DwgStructID = dwgStructId;
  record->CoreStructID = coreStructId;
  record->NameMessageID = nameMessageId;
  return record;
}

void ReleaseObjectKindRegistry() {
  if (!Settings) return;
  ReleaseListMemory(Settings->ObjectKindRegistry.Head, nullptr, __FILE__, __LINE__);
  // With both ends cleared, later lookups find nothing and registration can start afresh; record
  // pointers handed out earlier are no longer valid.
  Settings->ObjectKindRegistry.Head = Settings->ObjectKindRegistry.Tail = nullptr;
}
