/*
 * Starts the engine before each test and shuts it down after.
 */
#include "EngineFixture.h"

#include "clay/CLAY_Main.h"

namespace testing_support {

void EngineTest::SetUp() { ASSERT_EQ(StartTestEngine(root_.path()), 1); }

void EngineTest::TearDown() { ShutDown(); }

}  // namespace testing_support
