#pragma once
// Tracked records: every engine record is one zero-filled heap block that
// starts with a StructHeader (AllocateMemory, ReleaseMemory and
// ReleaseListMemory are declared with the function table in Slots.h).
#include <cstdint>

#include "Slots.h"

// Copies a record's payload over another record of the same size, keeping the
// destination's header. Records of different sizes are left alone.
void CopyListStruct(void* destination, const void* source);

// Number of struct names that GetNameOfStruct knows.
int32_t StructNameCount();

// Test hook: when set, an allocation for which it answers true fails as if the
// heap were exhausted.
using AllocationFailureHook = bool (*)(int32_t structId, int32_t size);
void SetAllocationFailureHook(AllocationFailureHook hook);

// Test hook: when set, it sees every record just before it is freed.
using ReleaseObserverHook = void (*)(const void* record);
void SetReleaseObserverHook(ReleaseObserverHook hook);

// Allocates a record of type T with its struct id, recording the caller.
template <typename T>
inline T* AllocateRecord(int32_t structId, const char* file, int32_t line) {
  return static_cast<T*>(AllocateMemory(structId, static_cast<int32_t>(sizeof(T)), file, line));
}
