// The DRV module's self-test suite.
#include "clay/selftest/CLAY_UnitTests.h"

int32_t RunDRVUnitTests(int32_t* result, uint32_t* /*started*/, int32_t* /*passed*/, int32_t* /*failed*/,
                        const char16_t* /*rootFolder*/, const char16_t* /*outputFolder*/, const char16_t* /*options*/) {
  PrintUnitTestMessage(u"Starting DRV Unit tests\n");
  PrintUnitTestMessage(u"Finishing DRV Unit tests\n");
  return *result;
}
