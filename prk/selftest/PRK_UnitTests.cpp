// The PRK module's self-test suite.
#include "clay/selftest/CLAY_UnitTests.h"

int32_t RunPRKUnitTests(int32_t* /*result*/, uint32_t* /*started*/, int32_t* /*passed*/, int32_t* /*failed*/,
                        const char16_t* /*rootFolder*/, const char16_t* /*outputFolder*/, const char16_t* /*options*/) {
  PrintUnitTestMessage(u"Starting PRK Unit tests\n");
  PrintUnitTestMessage(u"Finishing PRK Unit tests\n");
  return 1;
}
