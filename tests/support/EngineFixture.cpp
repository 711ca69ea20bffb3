#include "EngineFixture.h"

#include "clay/CLAY_Main.h"
#include "host/common/HOST_Services.h"
#include "platform/folders.h"

namespace testing_support {

std::u16string& CommandLineCapture() {
  static std::u16string text;
  return text;
}

int32_t CaptureDisplayCADText(const char16_t* text) {
  CommandLineCapture() += text ? text : u"";
  return 1;
}

void RegisterTestHostServices() {
  RegisterHostServices();
  StoreSlot<slot::DisplayCADText>(Settings, CaptureDisplayCADText);
}

void EngineTest::SetUp() {
  platform::SetKnownFolderRoot(root_.path().u16string());
  CommandLineCapture().clear();
  ASSERT_EQ(InitialiseCoreModules(1, u"", RegisterTestHostServices, SetDBXProductDetails), 1);
  // What the start printed is not the test's.
  CommandLineCapture().clear();
}

void EngineTest::TearDown() { ShutDown(); }

}  // namespace testing_support
