#pragma once
// A test of the engine: brings it up on the static record for the test and
// takes it down again, capturing what it prints on the host's command line
// (EngineRun.h).
#include <gtest/gtest.h>

#include "EngineRun.h"
#include "TestSupport.h"

namespace testing_support {

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  FakeServices services_;
  // Every known folder of the run lies under this folder.
  TempDir root_;
};

}  // namespace testing_support
