#pragma once
// A tracked record whose payload is left as the heap gives it: only the
// header is zeroed and filled. For large records whose every slot the caller
// writes before it is read (a polyline's vertex block, taken a vertex at a
// time), where zero-filling the whole block would cost more than the work
// done with it. Released with ReleaseMemory like any record; the allocation
// failure hook and report are those of AllocateMemory.
#include <cstdint>

void* AllocateMemoryUnfilled(int32_t structId, int32_t size, const char* file, int32_t line);
