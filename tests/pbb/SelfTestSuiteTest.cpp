/*
 * Runs the PBB self-test suite without and then with a boarding bridge library file, checking the
 * return value, the printed report and the result code.
 */
#include <gtest/gtest.h>

#include <string>

#include "EngineFixture.h"
#include "Slots.h"
#include "pbb/PBB_Library.h"

using testing_support::EngineTest;

namespace {

class PbbSelfTestSuiteTest : public EngineTest {};

TEST_F(PbbSelfTestSuiteTest, PassesOnlyWithoutABoardingBridgeFile) {
  // The case without a file must come first, as nothing in the loop removes the file made for the
  // second.
  for (const bool withFile : {false, true}) {
    if (withFile) NewBoardingBridgeLibraryFile(nullptr, u"Bridges");
    int32_t result = 1, passed = 0, failed = 0;
    uint32_t started = 0;
    testing::internal::CaptureStdout();
    // The call returns 1 even when the suite fails; only result tells, with 1 or -1.
    EXPECT_EQ(RunPBBUnitTests(&result, &started, &passed, &failed, u"", u"", u""), 1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, std::string("Starting PBB Unit tests\nstarting test 1: Boarding Bridge Standard File Count Test\n"
                               "finished test: ") +
                       (withFile ? "FAILED" : "PASSED") + "\nFinishing PBB Unit tests\n");
    EXPECT_EQ(result, withFile ? -1 : 1);
  }
}

}  // namespace
