/*
 * Gives the program its access to the machine through one replaceable Services object. Free
 * functions such as UtcNow and SetCursor forward to CurrentServices(), which returns the object
 * set by InstallServices or, when none is set, a shared DefaultServices. The defaults need no
 * window: message boxes are printed and answered at once, the cursor is merely remembered, and the
 * time, login name and executable path come from the system. The default command line is whatever
 * SetCommandLine stored before. Message box answers and date text are worked out here too, without
 * going through the services.
 */
#include "platform/services.h"

#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

#include "platform/clock.h"
#include "platform/cursor.h"
#include "platform/dialogs.h"
#include "platform/process.h"
#include "platform/shell.h"
#include "platform/text.h"

namespace platform {

namespace {
// A static inside the function is constructed on first use, so it is ready even for code that runs
// during static initialisation.
std::u16string& StoredCommandLine() {
  static std::u16string commandLine;
  return commandLine;
}
// Not owned: whoever installs an object must keep it alive until it is replaced. Null selects the
// default services.
Services* installed = nullptr;
// The standard wait cursor has a fixed identity; headless it is only a token.
char waitCursorToken;
}  // namespace

Services::~Services() = default;

bool Services::AltKeyDown() { return false; }
bool Services::ControlKeyDown() { return false; }
// Starts nothing: the request is printed, for example as "[open a.txt]", and reported as done. An
// empty target is refused.
bool Services::ShellOpen(std::u16string_view verb, std::u16string_view target) {
  if (target.empty()) return false;
  // Printed as it stands: never a format, never a command line.
  const std::string line = "[" + Utf16ToUtf8(verb) + " " + Utf16ToUtf8(target) + "]\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
  return true;
}
bool ShellOpen(std::u16string_view verb, std::u16string_view target) {
  return CurrentServices().ShellOpen(verb, target);
}
bool AltKeyDown() { return CurrentServices().AltKeyDown(); }
bool ControlKeyDown() { return CurrentServices().ControlKeyDown(); }

std::u16string DefaultServices::HostExecutablePath() {
  char buffer[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  // readlink writes no terminator, so the length has to come from its result.
  return Utf8ToUtf16(std::string_view(buffer, static_cast<size_t>(n)));
}

std::u16string DefaultServices::CommandLine() { return StoredCommandLine(); }

// Does not wait for a user; the answer is that of the default button encoded in the type.
int32_t DefaultServices::MessageBox(WindowHandle, std::u16string_view text, std::u16string_view caption,
                                    uint32_t type) {
  std::printf("[%s] %s\n", Utf16ToUtf8(caption).c_str(), Utf16ToUtf8(text).c_str());
  std::fflush(stdout);
  return DefaultMessageBoxAnswer(type);
}

// Returns the cursor it replaces, so that a caller can put it back afterwards.
CursorHandle DefaultServices::SetCursor(CursorHandle cursor) {
  CursorHandle previous = cursor_;
  cursor_ = cursor;
  return previous;
}

CursorHandle DefaultServices::CurrentCursor() { return cursor_; }

SystemTime DefaultServices::UtcNow() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  // Taken from the same reading as the seconds, so the two belong together; 1234567 ms leaves 567.
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  return SystemTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                    static_cast<int32_t>(ms)};
}

// The steady clock does not jump when the system time is set. Its starting point is arbitrary, so
// only differences between two readings mean anything.
int64_t DefaultServices::PerformanceCounter() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Must match the counter's unit, nanoseconds: a difference of 2500000 ticks is 2.5 ms.
int64_t DefaultServices::PerformanceFrequency() { return 1000000000; }

std::u16string DefaultServices::LoginName() {
  // The account of the process; a name longer than the 250 characters that
  // callers keep counts as none, as a fixed buffer would refuse it.
  constexpr size_t kMostCharacters = 250;
  struct passwd entry {};
  struct passwd* found = nullptr;
  char buffer[4096];
  // An account without an entry gives a result of 0 with found left null, so both are tested. The
  // name lies in the local buffer and must be converted before returning.
  if (::getpwuid_r(::geteuid(), &entry, buffer, sizeof buffer, &found) != 0 || !found || !found->pw_name)
    return {};
  std::u16string name = Utf8ToUtf16(found->pw_name);
  if (name.size() > kMostCharacters) return {};
  return name;
}

// Returns the object replaced, so that a temporary installation can be undone by installing that
// again.
Services* InstallServices(Services* services) {
  Services* previous = installed;
  installed = services;
  return previous;
}

Services& CurrentServices() {
  static DefaultServices machine;
  return installed ? *installed : machine;
}

std::u16string HostExecutablePath() { return CurrentServices().HostExecutablePath(); }
std::u16string CommandLine() { return CurrentServices().CommandLine(); }
void SetCommandLine(std::u16string_view commandLine) { StoredCommandLine() = commandLine; }

int32_t ShowMessageBox(WindowHandle owner, std::u16string_view text, std::u16string_view caption,
                       uint32_t type) {
  return CurrentServices().MessageBox(owner, text, caption, type);
}

int32_t DefaultMessageBoxAnswer(uint32_t type) {
  // Rows follow the button set in the low four bits, columns the default button. Sets with fewer
  // than three buttons repeat their last one, so every column holds a valid answer. Type 0x103
  // picks row 3, column 1: IDNO.
  static const int32_t buttons[6][3] = {{IDOK, IDOK, IDOK},         {IDOK, IDCANCEL, IDCANCEL},
                                        {IDABORT, IDRETRY, IDIGNORE}, {IDYES, IDNO, IDCANCEL},
                                        {IDYES, IDNO, IDNO},         {IDRETRY, IDCANCEL, IDCANCEL}};
  uint32_t kind = type & 0xF;
  if (kind > 5) kind = 0;
  const uint32_t which = (type & MB_DEFBUTTON3) ? 2 : (type & MB_DEFBUTTON2) ? 1 : 0;
  return buttons[kind][which];
}

// A result of 0 means that the word is none of the known answers.
int32_t ParseMessageBoxAnswer(std::u16string_view word) {
  const std::u16string w = AsciiLower(word);
  if (w == u"ok") return IDOK;
  if (w == u"cancel") return IDCANCEL;
  if (w == u"abort") return IDABORT;
  if (w == u"retry") return IDRETRY;
  if (w == u"ignore") return IDIGNORE;
  if (w == u"yes") return IDYES;
  if (w == u"no") return IDNO;
  return 0;
}

CursorHandle WaitCursor() { return &waitCursorToken; }
CursorHandle SetCursor(CursorHandle cursor) { return CurrentServices().SetCursor(cursor); }
CursorHandle CurrentCursor() { return CurrentServices().CurrentCursor(); }
SystemTime UtcNow() { return CurrentServices().UtcNow(); }
int64_t PerformanceCounter() { return CurrentServices().PerformanceCounter(); }
int64_t PerformanceFrequency() { return CurrentServices().PerformanceFrequency(); }

}  // namespace platform

namespace platform {

// Uses the layout of asctime without its line feed, as in "Thu Jan  1 00:00:00 1970". A field out
// of range gives an empty text.
std::u16string AsctimeText(const SystemTime& time) {
  if (time.Month < 1 || time.Month > 12 || time.Day < 1 || time.Day > 31 || time.Hour < 0 || time.Hour > 23 ||
      time.Minute < 0 || time.Minute > 59 || time.Second < 0 || time.Second > 60 || time.Year < 1 ||
      time.Year > 9999)
    return {};
  std::tm tm{};
  tm.tm_year = time.Year - 1900;
  tm.tm_mon = time.Month - 1;
  tm.tm_mday = time.Day;
  tm.tm_hour = time.Hour;
  tm.tm_min = time.Minute;
  tm.tm_sec = time.Second;
  // The weekday follows from the date.
  const std::time_t seconds = ::timegm(&tm);
  // The text is built from this normalised date, not from the input: 30 February 2023 passes the
  // range check and comes out as 2 March.
  std::tm normal{};
  if (seconds == static_cast<std::time_t>(-1) || !gmtime_r(&seconds, &normal)) return {};
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char text[64];
  std::snprintf(text, sizeof text, "%s %s %2d %02d:%02d:%02d %d", kDays[normal.tm_wday], kMonths[normal.tm_mon],
                normal.tm_mday, normal.tm_hour, normal.tm_min, normal.tm_sec, normal.tm_year + 1900);
  return Utf8ToUtf16(text);
}

}  // namespace platform
