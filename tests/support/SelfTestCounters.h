// The counters a self-test suite reports into, as the runner keeps them.
#pragma once

#include <cstdint>

#include "clay/selftest/CLAY_UnitTests.h"

namespace testing_support {

struct SelfTestCounters {
  int32_t result = 1;
  uint32_t started = 0;
  int32_t passed = 0;
  int32_t failed = 0;
  UnitTestCounters View() { return {&result, &started, &passed, &failed}; }
};

}  // namespace testing_support
