#pragma once
// The engine's built-in self-tests: the protocol every suite prints through
// (StartUnitTest, SubUnitTest, EndUnitTest and PrintUnitTestMessage), the
// runner that an outside test host calls (RunORVEngineUnitTests), the core
// tests of this module and the helpers the module suites share. The slot
// services are declared in Slots.h.
//
// A run shares four counters, owned by the runner and handed down by
// reference: the result (1, set to -1 by the first failure and never set
// back), the number of the last test started, and the passed and failed
// counts.
#include <cstdint>
#include <string>
#include <type_traits>

#include "Slots.h"

struct CoreStringRow;

// A module's suite, with the counters, the root folder, the output folder
// and the options of the run.
using UnitTestSuiteFn = int32_t (*)(int32_t* result, uint32_t* started, int32_t* passed, int32_t* failed,
                                    const char16_t* rootFolder, const char16_t* outputFolder,
                                    const char16_t* options);

// The suite that runs after every module's own (the acceptance tests); the
// module that owns it hands it over when it registers. A second hand-over
// replaces the first; null forgets it (shut-down does).
void RegisterAcceptanceUnitTests(UnitTestSuiteFn suite);

// Stores the runner, the protocol and the checksum into their slots.
void RegisterClayUnitTests(GlobalVariables* g);

// ---------------------------------------------------------------------------
// Printing. A protocol line is a printf-style format with its arguments. The
// format is always the caller's own text: names and titles from data are
// arguments, never part of a format. Conversions: %d %i %u %x (with l, ll or
// h), %f (with width and precision), %s and %ls (any text argument), %%.
// An argument of the wrong kind prints as its own kind; a missing one prints
// nothing.
struct UnitTestArg {
  enum Kind { Signed, Unsigned, Real, Wide, Narrow } kind;
  int64_t s = 0;
  uint64_t u = 0;
  double d = 0;
  const char16_t* w = nullptr;
  const char* n = nullptr;
};

template <typename T>
UnitTestArg MakeUnitTestArg(const T& value) {
  UnitTestArg arg{UnitTestArg::Signed};
  if constexpr (std::is_same_v<T, std::u16string>) {
    arg.kind = UnitTestArg::Wide;
    arg.w = value.c_str();
  } else if constexpr (std::is_convertible_v<T, const char16_t*>) {
    arg.kind = UnitTestArg::Wide;
    arg.w = value;
  } else if constexpr (std::is_convertible_v<T, const char*>) {
    arg.kind = UnitTestArg::Narrow;
    arg.n = value;
  } else if constexpr (std::is_floating_point_v<T>) {
    arg.kind = UnitTestArg::Real;
    arg.d = static_cast<double>(value);
  } else if constexpr (std::is_integral_v<T> && std::is_unsigned_v<T>) {
    arg.kind = UnitTestArg::Unsigned;
    arg.u = value;
  } else {
    static_assert(std::is_integral_v<T> || std::is_enum_v<T>, "a protocol argument is a number or a text");
    arg.s = static_cast<int64_t>(value);
  }
  return arg;
}

// The formatted text (what PrintUnitTestMessage writes).
std::u16string FormatUnitTestText(const char16_t* format, const UnitTestArg* args, size_t count);
// Writes the text to standard output as UTF-8 and flushes it.
void WriteUnitTestText(const std::u16string& text);

template <typename... Args>
std::u16string FormatUnitTestMessage(const char16_t* format, const Args&... args) {
  const UnitTestArg list[] = {MakeUnitTestArg(args)..., UnitTestArg{UnitTestArg::Signed}};
  return FormatUnitTestText(format, list, sizeof...(Args));
}

template <typename... Args>
void PrintUnitTestMessage(const char16_t* format, const Args&... args) {
  WriteUnitTestText(FormatUnitTestMessage(format, args...));
}

// ---------------------------------------------------------------------------
// What the suites share.

// The counters of a run, as the suites receive them.
struct UnitTestCounters {
  int32_t* Result;
  uint32_t* Started;
  int32_t* Passed;
  int32_t* Failed;
};

// Ends a test with its pass flag: EndUnitTest through the counters.
int32_t EndUnitTestWith(const UnitTestCounters& c, bool pass);

// Whether two files hold the same bytes, read whole: 1 equal, 0 different,
// -1 when either cannot be read (a status of its own, never "equal"). A
// byte sum cannot tell two files apart whose bytes are the same in another
// order; the suites compare this way instead.
int32_t CompareFilesByteForByte(const char16_t* first, const char16_t* second);

// A new empty file of a unique name in the output folder (created there
// exclusively, so no other file is taken over); "" when none can be made.
// The caller deletes it on every path (TemporaryUnitTestFile does).
std::u16string CreateUnitTestTemporaryFile(const char16_t* outputFolder, const char16_t* prefix);

// A temporary file of a test that is deleted when the test leaves it.
class TemporaryUnitTestFile {
 public:
  TemporaryUnitTestFile(const char16_t* outputFolder, const char16_t* prefix)
      : path_(CreateUnitTestTemporaryFile(outputFolder, prefix)) {}
  ~TemporaryUnitTestFile();
  TemporaryUnitTestFile(const TemporaryUnitTestFile&) = delete;
  TemporaryUnitTestFile& operator=(const TemporaryUnitTestFile&) = delete;
  const char16_t* Path() const { return path_.c_str(); }
  bool Made() const { return !path_.empty(); }

 private:
  std::u16string path_;
};

// The output folder of a run: the folder cut just before its first "AppData"
// followed by "AppData\UTTest" (without "AppData", the folder's own
// "UTTest"), then the sub-folder when one is given. Made with its parents;
// "" when it cannot be made. The sub-folder is one plain name: one holding a
// separator or naming "." or ".." is refused ("").
std::u16string MakeUnitTestOutputFolder(const char16_t* appDataFolder, const char16_t* subFolder);

// ---------------------------------------------------------------------------
// The core tests (each prints its protocol lines).

// The autoload tests of the junction standards, parking standards and vehicle
// libraries.
void RunAutoloadUnitTests(const UnitTestCounters& c, const char16_t* options);
// The message-table order test and the translation check, which writes its
// findings per language into the output folder.
void RunMessageTableUnitTests(const UnitTestCounters& c, const char16_t* outputFolder, const char16_t* options);

// The translation check of one table against the reference table: the text
// of its findings ("" for none).
std::u16string TranslationFindings(const CoreStringRow* reference, int32_t referenceCount, const CoreStringRow* rows,
                                   int32_t count);
