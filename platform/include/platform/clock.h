#pragma once
// The system clock in UTC and the high-resolution performance counter.
#include <cstdint>

#include "platform/platform.h"

namespace platform {

struct SystemTime {
  int32_t Year, Month, Day, Hour, Minute, Second, Milliseconds;
};

PLATFORM_API SystemTime UtcNow();

// A monotonic counter and its ticks per second.
PLATFORM_API int64_t PerformanceCounter();
PLATFORM_API int64_t PerformanceFrequency();

}  // namespace platform
