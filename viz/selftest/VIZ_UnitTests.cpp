// The VIZ module's self-test suite: it has no tests of its own yet, and
// prints only its opening and closing lines.
#include "clay/selftest/CLAY_UnitTests.h"

int32_t RunVIZUnitTests(int32_t* /*result*/, uint32_t* /*started*/, int32_t* /*passed*/, int32_t* /*failed*/,
                        const char16_t* /*rootFolder*/, const char16_t* /*outputFolder*/, const char16_t* /*options*/) {
  PrintUnitTestMessage(u"Starting VIZ Unit tests\n");
  PrintUnitTestMessage(u"Finishing VIZ Unit tests\n");
  return 1;
}
