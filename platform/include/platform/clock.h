#pragma once
// The system clock in UTC.
#include <cstdint>

#include "platform/platform.h"

namespace platform {

struct SystemTime {
  int32_t Year, Month, Day, Hour, Minute, Second, Milliseconds;
};

PLATFORM_API SystemTime UtcNow();

}  // namespace platform
