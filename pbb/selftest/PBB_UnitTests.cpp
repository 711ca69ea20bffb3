// The stand module's self-test suite: no boarding-bridge standard file may be
// loaded when it runs (the product ships none).
#include "clay/selftest/CLAY_UnitTests.h"

int32_t RunPBBUnitTests(int32_t* result, uint32_t* started, int32_t* passed, int32_t* failed,
                        const char16_t* /*rootFolder*/, const char16_t* /*outputFolder*/, const char16_t* options) {
  const UnitTestCounters c{result, started, passed, failed};
  PrintUnitTestMessage(u"Starting PBB Unit tests\n");
  if (StartUnitTest(started, u"Boarding Bridge Standard File Count Test", options) == 1)
    EndUnitTestWith(c, Settings && Settings->BoardingBridgeLibraries.Head == nullptr);
  PrintUnitTestMessage(u"Finishing PBB Unit tests\n");
  return 1;
}
