#pragma once
// Brings the engine up on the static record for a test and takes it down
// again, capturing what the engine prints on the host's command line.
#include <gtest/gtest.h>

#include <string>

#include "Slots.h"
#include "TestSupport.h"

namespace testing_support {

// Everything printed through slot 0 while a capture is installed.
std::u16string& CommandLineCapture();
int32_t CaptureDisplayCADText(const char16_t* text);

// A host-services registrar for tests: the object enabler's own services plus
// the command-line capture in slot 0 (which an extension would fill).
void RegisterTestHostServices();

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  FakeServices services_;
  // Every known folder of the run lies under this folder.
  TempDir root_;
};

}  // namespace testing_support
