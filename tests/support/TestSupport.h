#pragma once
// Shared fixtures of the test programs and benchmarks: fake platform
// services, temporary folders and file contents.
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/services.h"

namespace testing_support {

struct RecordedBox {
  std::u16string Text;
  std::u16string Caption;
  uint32_t Type;
  platform::WindowHandle Owner = nullptr;
};

// Platform services that record message boxes and cursor changes and answer
// with chosen values. Installed for the lifetime of the object.
class FakeServices : public platform::DefaultServices {
 public:
  FakeServices();
  ~FakeServices() override;
  FakeServices(const FakeServices&) = delete;
  FakeServices& operator=(const FakeServices&) = delete;

  std::u16string HostExecutablePath() override;
  int32_t MessageBox(platform::WindowHandle owner, std::u16string_view text, std::u16string_view caption,
                     uint32_t type) override;
  platform::CursorHandle SetCursor(platform::CursorHandle cursor) override;
  platform::SystemTime UtcNow() override;
  int64_t PerformanceCounter() override;
  int64_t PerformanceFrequency() override;
  std::u16string LoginName() override;
  std::u16string ComputerName() override;
  bool LocaleMeasurement(std::u16string* text) override;
  bool LocaleCountry(int32_t* code) override;
  // A fixed sequence: each byte handed out is one more than the last.
  void RandomBytes(uint8_t* bytes, size_t count) override;
  bool AltKeyDown() override { return altDown; }
  bool ControlKeyDown() override { return controlDown; }
  // Shell requests are recorded ("verb target"), never printed or started.
  bool ShellOpen(std::u16string_view verb, std::u16string_view target) override {
    shellRequests.push_back(std::u16string(verb) + u" " + std::u16string(target));
    return !target.empty();
  }

  std::u16string hostPath;                 // empty: the real executable
  std::vector<RecordedBox> boxes;          // every box shown, in order
  std::deque<int32_t> answers;             // next answers (default button when empty)
  std::vector<platform::CursorHandle> cursorsSet;
  platform::SystemTime now{2026, 12, 12, 9, 5, 3, 7};
  int64_t counter = 0;             // performance counter value
  int64_t frequency = 10000000;    // its ticks per second
  std::u16string loginName = u"tester";  // empty: no login name
  std::u16string computerName = u"testbench";  // empty: no computer name
  // The locale's answers: metric measure and the United States by default;
  // a failed query when the flag is cleared.
  std::u16string measurement = u"0";
  bool measurementAnswers = true;
  int32_t country = 1;
  bool countryAnswers = true;
  uint8_t nextRandomByte = 0;
  bool altDown = false;      // the Alt key held
  bool controlDown = false;  // the Ctrl key held
  std::vector<std::u16string> shellRequests;

 private:
  platform::Services* previous_;
};

// A fresh folder under the system's temporary folder, removed at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The bytes of a file; empty when it cannot be read.
std::string ReadBytes(const std::filesystem::path& path);

std::u16string U16(const std::string& text);
std::string U8(const std::u16string& text);

}  // namespace testing_support
