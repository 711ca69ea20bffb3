#pragma once
// Large stretches of memory straight from the system, for pools that grow
// by megabytes: the system hands them out in large pages where it can, so
// that filling them costs one fault per large page instead of one per small
// page.
#include <cstddef>

#include "platform/platform.h"

namespace platform {

// The size a large stretch is made a multiple of, and aligned to.
inline constexpr size_t kLargePageBytes = size_t{2} << 20;

// A zeroed stretch of `bytes` (rounded up to kLargePageBytes), aligned to
// kLargePageBytes and untouched (the system maps it in as it is written);
// null when the system has none. Given back only with ReleaseLargeMemory.
PLATFORM_API void* ReserveLargeMemory(size_t bytes);
// Gives back a stretch made by ReserveLargeMemory with the same size.
PLATFORM_API void ReleaseLargeMemory(void* memory, size_t bytes);

}  // namespace platform
