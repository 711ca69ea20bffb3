/*
 * Lets a test script what the platform reports: the installed fake reads its public fields on each
 * call, so a test can change an answer midway, and it logs message boxes and cursors there. The
 * temporary folders and the file and text helpers work without the fake.
 */
#include "TestSupport.h"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "platform/dialogs.h"
#include "platform/text.h"

namespace testing_support {

// previous_ is the last member declared, so the answers are initialised before the object is
// installed. Nested fakes must end in reverse order, or a destroyed one is reinstalled.
FakeServices::FakeServices() : previous_(platform::InstallServices(this)) {}
FakeServices::~FakeServices() { platform::InstallServices(previous_); }

std::u16string FakeServices::HostExecutablePath() {
  return hostPath.empty() ? platform::DefaultServices::HostExecutablePath() : hostPath;
}

int32_t FakeServices::MessageBox(platform::WindowHandle owner, std::u16string_view text, std::u16string_view caption,
                                 uint32_t type) {
  // Recorded before an answer is picked, so boxes given the default are logged too.
  boxes.push_back({std::u16string(text), std::u16string(caption), type, owner});
  if (answers.empty()) return platform::DefaultMessageBoxAnswer(type);
  const int32_t answer = answers.front();
  answers.pop_front();
  return answer;
}

platform::CursorHandle FakeServices::SetCursor(platform::CursorHandle cursor) {
  cursorsSet.push_back(cursor);
  return platform::DefaultServices::SetCursor(cursor);
}

platform::SystemTime FakeServices::UtcNow() { return now; }
int64_t FakeServices::PerformanceCounter() { return counter; }
int64_t FakeServices::PerformanceFrequency() { return frequency; }
std::u16string FakeServices::LoginName() { return loginName; }
std::u16string FakeServices::ComputerName() { return computerName; }

void FakeServices::RandomBytes(uint8_t* bytes, size_t count) {
  // The sequence runs on across calls and wraps from 255 to 0.
  for (size_t i = 0; i < count; ++i) bytes[i] = nextRandomByte++;
}

bool FakeServices::LocaleMeasurement(std::u16string* text) {
  if (!measurementAnswers) return false;
  if (text) *text = measurement;
  return true;
}

bool FakeServices::LocaleCountry(int32_t* code) {
  if (!countryAnswers) return false;
  if (code) *code = country;
  return true;
}

TempDir::TempDir() {
  static std::atomic<int> counter{0};
  const char* base = std::getenv("TMPDIR");
  // The process id separates parallel test programs, the counter folders within one: process 812
  // gets 812-0, then 812-1.
  path_ = std::filesystem::path(base && *base ? base : "/tmp") /
          ("pathora-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  // An earlier process with the same id may have left its folder behind.
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::u16string U16(const std::string& text) { return platform::Utf8ToUtf16(text); }
std::string U8(const std::u16string& text) { return platform::Utf16ToUtf8(text); }

}  // namespace testing_support
