#pragma once
// The system clock in UTC and the high-resolution performance counter.
#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace platform {

struct SystemTime {
  int32_t Year, Month, Day, Hour, Minute, Second, Milliseconds;
};

PLATFORM_API SystemTime UtcNow();

// The time as the C library's asctime formats it, "Www Mmm dd hh:mm:ss
// yyyy" (without its line feed); empty for a date that cannot be formatted.
PLATFORM_API std::u16string AsctimeText(const SystemTime& time);

// A monotonic counter and its ticks per second.
PLATFORM_API int64_t PerformanceCounter();
PLATFORM_API int64_t PerformanceFrequency();

}  // namespace platform
