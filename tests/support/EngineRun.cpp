/*
 * Runs the engine for tests under a folder root of their own, with command-line output collected
 * in one string shared by the whole process. Starting sets the root first, then initialises the
 * core modules with the test's services.
 */
#include "EngineRun.h"

#include "clay/CLAY_Main.h"
#include "clay/CLAY_Text.h"
#include "host/common/HOST_Engine.h"
#include "host/common/HOST_Services.h"
#include "platform/folders.h"
#include "platform/text.h"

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
  // Stored after the host's own services, so that the capture is what remains in the slot.
  StoreSlot<slot::DisplayCADText>(Settings, CaptureDisplayCADText);
}

int32_t StartTestEngine(const std::filesystem::path& root) {
  platform::SetKnownFolderRoot(root.u16string());
  CommandLineCapture().clear();
  const int32_t result = InitialiseCoreModules(1, u"", RegisterTestHostServices, SetDBXProductDetails);
  // What the start printed is not the caller's.
  CommandLineCapture().clear();
  return result;
}

EngineRun::EngineRun() : result_(StartTestEngine(root_.path())) {}
EngineRun::~EngineRun() { ShutDown(); }

EventLogCapture::EventLogCapture() : path_(folder_.path() / "log.csv") {
  CopyText(Settings->EventLogPath, 512, platform::Utf8ToUtf16(path_.string()));
  Settings->EventLogEnabled = 1;
}

EventLogCapture::~EventLogCapture() {
  // Settings may be null by now, so it is checked before logging is switched off.
  if (Settings) Settings->EventLogEnabled = 0;
}

std::string EventLogCapture::Text() const { return ReadBytes(path_); }

}  // namespace testing_support
