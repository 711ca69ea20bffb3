// The self-test protocol, its runner and the core module's own tests.
#include "clay/selftest/CLAY_UnitTests.h"

#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "clay/CLAY_LibraryKinds.h"
#include "clay/CLAY_Messages.h"
#include "platform/binaryfile.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace {

// Prints and counts self-tests, and runs them. A test goes from StartUnitTest through optional
// SubUnitTest calls to EndUnitTest, all working on the same four values through pointers: result,
// started, passed and failed. RunORVEngineUnitTests owns these values, prepares the output folder,
// runs the tests defined here, then the module suites and last the acceptance suite held in this
// variable, which must be registered before the run. Messages are built by a printf-like formatter
// whose arguments carry their own type, so a mismatch between format and argument still prints
// something.
UnitTestSuiteFn acceptanceSuite = nullptr;

// ---------------------------------------------------------------------------
// Formatting

void AppendNarrow(std::u16string& out, const char* text) {
  if (text) out += platform::Utf8ToUtf16(text);
}

// One conversion of a format: its flags, width and precision as given, and
// the conversion letter.
struct Conversion {
  std::string Flags;
  // -1 means not given. For the precision this differs from 0: "%.0f" prints no decimals, while
  // "%f" prints six.
  int32_t Width = -1;
  int32_t Precision = -1;
  char Letter = 0;
};

// Rebuilds a printf specification with the length that fits the value actually passed. "%05d"
// arrives as flags "0" and width 5, and with length "ll" becomes "%05lld".
std::string NumberSpec(const Conversion& c, const char* length, char letter) {
  std::string spec = "%" + c.Flags;
  if (c.Width >= 0) spec += std::to_string(c.Width);
  if (c.Precision >= 0) spec += "." + std::to_string(c.Precision);
  return spec + length + letter;
}

// Prints one argument by the conversion letter where its type allows, otherwise by its own type. A
// null argument, meaning the format asks for more than was given, adds nothing.
void AppendArgument(std::u16string& out, const Conversion& c, const UnitTestArg* arg) {
  if (!arg) return;
  // snprintf cuts longer results to 127 characters, so a large width cannot run over the buffer.
  char buffer[128];
  buffer[0] = '\0';
  switch (c.Letter) {
    case 's':
      // Texts are appended whole; flags, width and precision have no effect on them. A null text
      // adds nothing.
      if (arg->kind == UnitTestArg::Wide) {
        if (arg->w) out += arg->w;
        return;
      }
      if (arg->kind == UnitTestArg::Narrow) {
        AppendNarrow(out, arg->n);
        return;
      }
      break;  // a number prints as its own kind
    case 'f':
    case 'e':
    case 'g': {
      // Integers are converted so that they match the double that these letters expect. A text
      // argument prints as 0.
      const double value = arg->kind == UnitTestArg::Real       ? arg->d
                           : arg->kind == UnitTestArg::Signed   ? static_cast<double>(arg->s)
                           : arg->kind == UnitTestArg::Unsigned ? static_cast<double>(arg->u)
                                                                : 0.0;
      std::snprintf(buffer, sizeof buffer, NumberSpec(c, "", c.Letter).c_str(), value);
      AppendNarrow(out, buffer);
      return;
    }
    default: {  // d i u x
      // A text under an integer letter goes to the fallback below and is printed as text.
      if (arg->kind == UnitTestArg::Wide || arg->kind == UnitTestArg::Narrow) break;
      const bool unsignedLetter = c.Letter == 'u' || c.Letter == 'x';
      if (unsignedLetter) {
        // Values are widened to 64 bits to match the "ll" length. A signed -1 under "%u" therefore
        // prints as 18446744073709551615.
        const unsigned long long value = arg->kind == UnitTestArg::Unsigned ? arg->u
                                         : arg->kind == UnitTestArg::Signed ? static_cast<unsigned long long>(arg->s)
                                                                            : static_cast<unsigned long long>(arg->d);
        std::snprintf(buffer, sizeof buffer, NumberSpec(c, "ll", c.Letter).c_str(), value);
      } else {
        const long long value = arg->kind == UnitTestArg::Signed     ? arg->s
                                : arg->kind == UnitTestArg::Unsigned ? static_cast<long long>(arg->u)
                                                                     : static_cast<long long>(arg->d);
        std::snprintf(buffer, sizeof buffer, NumberSpec(c, "ll", 'd').c_str(), value);
      }
      AppendNarrow(out, buffer);
      return;
    }
  }
  // An argument of another kind than the conversion asks for.
  switch (arg->kind) {
    case UnitTestArg::Wide:
      if (arg->w) out += arg->w;
      break;
    case UnitTestArg::Narrow:
      AppendNarrow(out, arg->n);
      break;
    case UnitTestArg::Real:
      std::snprintf(buffer, sizeof buffer, "%f", arg->d);
      AppendNarrow(out, buffer);
      break;
    case UnitTestArg::Signed:
      std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(arg->s));
      AppendNarrow(out, buffer);
      break;
    case UnitTestArg::Unsigned:
      std::snprintf(buffer, sizeof buffer, "%llu", static_cast<unsigned long long>(arg->u));
      AppendNarrow(out, buffer);
      break;
  }
}

// Reads a small number of a format (at most 3 digits: widths and precisions
// of protocol lines are small).
int32_t ReadSmallNumber(const char16_t*& p) {
  // Digits after the third are skipped but not counted, so "12345" gives 123 and reading goes on
  // after the 5. This also keeps the value far from overflowing.
  int32_t value = 0;
  for (int32_t digits = 0; *p >= u'0' && *p <= u'9'; ++p)
    if (digits++ < 3) value = value * 10 + (*p - u'0');
  return value;
}

// ---------------------------------------------------------------------------
// The core tests

const char16_t* LanguageCode(int32_t number) {
  // Stands in an empty text for a language without a code, since the result is joined to file
  // names and messages.
  const char16_t* code = LanguageCodeFromNumber(number);
  return code ? code : u"";
}

// The characters after each "%" of a text, at most ten.
std::u16string PlaceholderCharacters(const char16_t* text) {
  std::u16string found;
  // Each "%" is looked at by itself, so "%1 of %2" gives "12", while the pair in "100%% of" gives
  // two characters, "%" and a space.
  for (const char16_t* p = text; p && *p && found.size() < 10; ++p)
    if (*p == u'%') found += p[1];  // the terminator when the text ends in "%"
  return found;
}

const std::u16string& EntryEnd() {
  // The line that closes each entry of a findings file; built once and reused.
  static const std::u16string end = std::u16string(85, u'_') + u"\r\n";
  return end;
}

// The kinds the autoload tests load, in their order.
struct AutoloadTestKind {
  const char16_t* Title;
  int32_t LibraryType;
};
constexpr AutoloadTestKind kAutoloadTestKinds[] = {
    {u"AutoLoad Junction Standards Test", kLibraryTypeJunction},
    {u"AutoLoad parking Standards Test", kLibraryTypeParking},
    {u"AutoLoad Vehicle Library Test", kLibraryTypeVehicle},
};

// The languages of the translation check, in their order.
constexpr int32_t kTranslationLanguages[] = {1, 11, 12, 9, 4, 3, 14, 6, 2, 7, 13, 8, 10, 15};
constexpr int32_t kReferenceLanguage = 5;  // US English
constexpr int32_t kMessageLanguages = 15;

// The module suites in the order of a run, each reached through its slot.
template <int N>
int32_t CallSuite(int32_t* result, uint32_t* started, int32_t* passed, int32_t* failed, const char16_t* root,
                  const char16_t* output, const char16_t* options) {
  return CallService<N>(result, started, passed, failed, root, output, options);
}
constexpr UnitTestSuiteFn kModuleSuites[] = {
    CallSuite<slot::RunDBUnitTests>,  CallSuite<slot::RunDRVUnitTests>, CallSuite<slot::RunDWGUnitTests>,
    CallSuite<slot::RunJTNUnitTests>, CallSuite<slot::RunPBBUnitTests>, CallSuite<slot::RunPRKUnitTests>,
    CallSuite<slot::RunRPTUnitTests>, CallSuite<slot::RunVIZUnitTests>,
};

}  // namespace

// Holds one suite only: a later call replaces the earlier one, and null turns the acceptance tests
// off.
void RegisterAcceptanceUnitTests(UnitTestSuiteFn suite) { acceptanceSuite = suite; }

// Walks the format once, copying plain text and handing each conversion the next argument. "%d of
// %ls" with 3 and "ten" gives "3 of ten". A null format gives an empty text.
std::u16string FormatUnitTestText(const char16_t* format, const UnitTestArg* args, size_t count) {
  std::u16string out;
  size_t next = 0;
  for (const char16_t* p = format; p && *p; ++p) {
    if (*p != u'%') {
      out += *p;
      continue;
    }
    // Remembers where the conversion began, so that an unknown one can be put back in full.
    const char16_t* start = p++;
    if (*p == u'%') {
      out += u'%';
      continue;
    }
    Conversion c;
    while (*p == u'-' || *p == u'+' || *p == u' ' || *p == u'0' || *p == u'#') c.Flags += static_cast<char>(*p++);
    // A leading zero was already taken as a flag, so "%08x" leaves 8 as the width.
    if (*p >= u'0' && *p <= u'9') c.Width = ReadSmallNumber(p);
    if (*p == u'.') {
      ++p;
      c.Precision = ReadSmallNumber(p);
    }
    while (*p == u'l' || *p == u'h' || *p == u'L') ++p;
    // Length letters were skipped just above, because NumberSpec chooses its own. That is why
    // "%li" can take a 32-bit counter.
    switch (*p) {
      case u'd':
      case u'i':
      case u'u':
      case u'x':
      case u'f':
      case u'e':
      case u'g':
      case u's':
        c.Letter = static_cast<char>(*p);
        AppendArgument(out, c, next < count ? &args[next] : nullptr);
        // Counted even when no argument was left, so all later conversions come out empty too.
        ++next;
        break;
      default:  // not a conversion: the text stays as it is
        out.append(start, static_cast<size_t>(p - start));
        // The format ended inside a conversion. Going on would let the loop step past the
        // terminator.
        if (!*p) return out;
        out += *p;
        break;
    }
  }
  return out;
}

// Writes UTF-8 bytes and flushes each time, so lines already printed are not lost in the buffer if
// a later test ends the process.
void WriteUnitTestText(const std::u16string& text) {
  const std::string bytes = platform::Utf16ToUtf8(text);
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fflush(stdout);
}

// Counts and announces a test. Callers run the test's body only on 1; the -1 for a missing counter
// makes them skip it.
int32_t StartUnitTest(uint32_t* started, const char16_t* title, const char16_t* /*options*/) {
  if (!started) return -1;
  *started += 1;
  PrintUnitTestMessage(u"starting test %li: %ls\n", *started, title ? title : u"");
  return 1;
}

// Reports one step of a test, numbered "4.1", "4.2" and so on for test 4. A failed step raises the
// failed count at once; a passed step is printed but not added to the passed count.
int32_t SubUnitTest(int32_t* result, uint32_t testNumber, int32_t* failed, uint32_t* subTest, const char16_t* title,
                    int32_t pass) {
  if (!result || !failed || !subTest) return -1;
  *subTest += 1;
  PrintUnitTestMessage(pass ? u"sub test %li.%li: %ls finished test: PASSED\n"
                            : u"sub test %li.%li: %ls finished test: FAILED\n",
                       testNumber, *subTest, title ? title : u"");
  // Returns the state of the whole run, so a passed step can still give -1 after an earlier
  // failure.
  if (pass) return *result;
  *failed += 1;
  *result = -1;
  return -1;
}

// Closes a test. Result only ever moves to -1 here and is not set back by later passes, so at the
// end it tells whether anything failed.
int32_t EndUnitTest(int32_t* result, int32_t* passed, int32_t* failed, int32_t pass) {
  if (!result || !passed || !failed) return -1;
  if (pass) {
    PrintUnitTestMessage(u"finished test: PASSED\n");
    *passed += 1;
    return *result;
  }
  PrintUnitTestMessage(u"finished test: FAILED\n");
  *failed += 1;
  *result = -1;
  return -1;
}

int32_t EndUnitTestWith(const UnitTestCounters& c, bool pass) {
  return EndUnitTest(c.Result, c.Passed, c.Failed, pass ? 1 : 0);
}

// Adds up all bytes modulo 2^32. The order of the bytes plays no part: 1, 2, 3 and 3, 2, 1 both
// give 6. An empty file gives 0, and a file that cannot be opened or read gives 0xFFFFFFFF.
uint32_t GenerateFileChecksum(const char16_t* fileName) {
  if (!fileName) return 0xFFFFFFFFu;
  platform::BinaryFile file = platform::BinaryFile::OpenForReading(fileName);
  if (!file.IsOpen()) return 0xFFFFFFFFu;
  uint32_t sum = 0;
  unsigned char buffer[65536];
  for (;;) {
    const int64_t n = file.Read(buffer, sizeof buffer);
    if (n < 0) return 0xFFFFFFFFu;
    if (n == 0) break;
    for (int64_t i = 0; i < n; ++i) sum += buffer[i];
  }
  return sum;
}

// 1 for equal, 0 for different, -1 when a file cannot be read, so the result must not be used as a
// plain true or false. Both files are held in memory at once.
int32_t CompareFilesByteForByte(const char16_t* first, const char16_t* second) {
  if (!first || !second) return -1;
  const auto a = platform::ReadWholeFile(first);
  const auto b = platform::ReadWholeFile(second);
  if (!a || !b) return -1;
  return *a == *b ? 1 : 0;
}

// An empty result means that no file was made, which covers a missing folder as well. The
// destructor below takes an empty path as nothing to delete.
std::u16string CreateUnitTestTemporaryFile(const char16_t* outputFolder, const char16_t* prefix) {
  if (!outputFolder || !*outputFolder || !platform::DirectoryExists(outputFolder)) return u"";
  return platform::CreateUniqueTemporaryFile(outputFolder, prefix ? prefix : u"UT");
}

TemporaryUnitTestFile::~TemporaryUnitTestFile() {
  if (!path_.empty()) platform::DeleteFile(path_);
}

// Places the folder beside the application's data: "D:\data\AppData\Local\App" leads to
// "D:\data\AppData\UTTest". A path without "AppData" gets UTTest below itself. An empty result
// means the folder could not be made.
std::u16string MakeUnitTestOutputFolder(const char16_t* appDataFolder, const char16_t* subFolder) {
  if (!appDataFolder || !*appDataFolder) return u"";
  const std::u16string from(appDataFolder);
  const size_t cut = from.find(u"AppData");
  std::u16string folder =
      cut == std::u16string::npos ? platform::JoinPath(from, u"UTTest") : from.substr(0, cut) + u"AppData\\UTTest";
  // The folders above the output folder are made as the shell makes them.
  std::u16string made;
  // Runs one step past the last character so that the full path is handled like its parents. Each
  // separator gives a longer prefix: "D:", "D:\data" and so on. Failures on the way are not looked
  // at; the check after the loop decides.
  for (size_t i = 0; i <= folder.size(); ++i) {
    if (i < folder.size() && folder[i] != u'\\' && folder[i] != u'/') continue;
    made = folder.substr(0, i);
    if (!made.empty() && !platform::DirectoryExists(made)) platform::CreateFolder(made);
  }
  if (!platform::DirectoryExists(folder)) return u"";
  if (subFolder && *subFolder) {
    // Only a single folder name is accepted, so the output stays directly below UTTest. A name
    // such as "a\b" or ".." gives an empty result.
    const std::u16string name(subFolder);
    if (name.find_first_of(u"\\/") != std::u16string::npos || name == u"." || name == u"..") return u"";
    folder = platform::JoinPath(folder, name);
    if (!platform::DirectoryExists(folder)) platform::CreateFolder(folder);
    if (!platform::DirectoryExists(folder)) return u"";
  }
  return folder;
}

// Each kind starts one test but ends it twice, once for an empty pool before loading and once for
// a filled one after. Passed and failed together therefore grow faster than started.
void RunAutoloadUnitTests(const UnitTestCounters& c, const char16_t* options) {
  if (!Settings) return;
  Settings->ActiveSystemSettings.EnableAutoloadLibraries = 1;
  for (int32_t& flags : Settings->ActiveSystemSettings.AutoLoadDataTypeFlags) flags = 63;
  for (const AutoloadTestKind& kind : kAutoloadTestKinds) {
    if (StartUnitTest(c.Started, kind.Title, options) != 1) continue;
    const LibraryKind* library = FindLibraryKind(kind.LibraryType);
    // Has to be read before AutoloadLibraries fills the pool. A pool that already holds files
    // fails this first check, and an unknown library kind fails both.
    const bool emptyBefore = library && (Settings->*library->Pool).Head == nullptr;
    EndUnitTestWith(c, emptyBefore);
    AutoloadLibraries(kind.LibraryType, 1, 1);
    const bool loaded = library && (Settings->*library->Pool).Head != nullptr;
    EndUnitTestWith(c, loaded);
  }
}

// Compares one language with the reference table and returns the report as text, empty when there
// is nothing to report. Entries follow the order of the reference; IDs found only in the
// translation are not reported.
std::u16string TranslationFindings(const CoreStringRow* reference, int32_t referenceCount, const CoreStringRow* rows,
                                   int32_t count) {
  std::unordered_map<int32_t, const char16_t*> translated;
  // Rows without a text are left out and so show up as missing. When an ID occurs twice, the first
  // text counts.
  for (int32_t i = 0; i < count && rows; ++i)
    if (rows[i].Text) translated.emplace(rows[i].Id, rows[i].Text);
  std::u16string out;
  for (int32_t i = 0; i < referenceCount && reference; ++i) {
    const CoreStringRow& row = reference[i];
    if (!row.Text) continue;
    const auto found = translated.find(row.Id);
    if (found == translated.end()) {
      out += FormatUnitTestMessage(u"Missing String, ID: %d\n\r", row.Id);
      out += FormatUnitTestMessage(u"ENU String: %ls\n\r", row.Text);
      out += EntryEnd();
      continue;
    }
    const std::u16string text(found->second);
    // Such an entry goes on to the placeholder check as well, so one ID can appear twice in the
    // report.
    if (text.find(u"Â«") != std::u16string::npos && text.find(u"Â»") != std::u16string::npos) {
      out += FormatUnitTestMessage(u"Automatic Translated String, ID: %ld\n\r", row.Id);
      out += FormatUnitTestMessage(u"String:     %ls\n\r", text);
      out += FormatUnitTestMessage(u"ENU String: %ls\n\r", row.Text);
      out += EntryEnd();
    }
    // Only the characters behind the "%" signs are compared, not their order, since a translation
    // may need "%2 - %1" where the reference has "%1 - %2".
    const std::u16string want = PlaceholderCharacters(row.Text);
    const std::u16string have = PlaceholderCharacters(text.c_str());
    const char16_t* finding = nullptr;
    if (want.size() != have.size()) {
      // Accepts a translation that writes one "%%" where the reference has no percent sign.
      // PlaceholderCharacters gives exactly two characters for such a pair.
      const bool escapedPercent = want.empty() && have.size() == 2 && text.find(u"%%") != std::u16string::npos;
      if (!escapedPercent) finding = u"%% count mismatch, ID: %ld\n\r";
    } else if (!want.empty()) {
      for (char16_t ch : want)
        if (have.find(ch) == std::u16string::npos) finding = u"%% match error, ID: %ld\n\r";
    }
    if (!finding) continue;
    // The finding is itself a format, in which "%%" prints as a single "%".
    out += FormatUnitTestMessage(finding, row.Id);
    out += FormatUnitTestMessage(u"String:     %ls\n\r", text);
    out += FormatUnitTestMessage(u"ENU String: %ls\n\r", row.Text);
    out += EntryEnd();
  }
  return out;
}

void RunMessageTableUnitTests(const UnitTestCounters& c, const char16_t* outputFolder, const char16_t* options) {
  if (StartUnitTest(c.Started, u"CLAY Resource String Test", options) == 1) {
    bool pass = true;
    // Stops after the first language with an error, so later tables are not examined until that
    // one is put right.
    for (int32_t language = 1; language <= kMessageLanguages && pass; ++language) {
      const CoreStringRow* rows = nullptr;
      const int32_t count = GetLanguageStringTable(language, &rows);
      // Tables with fewer than two rows cannot be out of order or hold duplicates.
      if (count <= 1 || !rows) continue;
      const char16_t* code = LanguageCode(language);
      for (int32_t i = 1; i < count; ++i) {
        // Equal neighbours pass here and are left to the duplicate search. For IDs 5, 3, 3 the
        // first 3 is reported as unsorted and the second as duplicated.
        if (rows[i].Id >= rows[i - 1].Id) continue;
        PrintUnitTestMessage(u"In %ls/CoreResourcesDefinition.h: [%ls-(%d)] is not sorted\n", code,
                             rows[i].Text ? rows[i].Text : u"", rows[i].Id);
        pass = false;
      }
      // The first id met a second time ends the search of this table.
      std::unordered_map<int32_t, int32_t> seen;
      for (int32_t i = 0; i < count; ++i) {
        if (seen.emplace(rows[i].Id, i).second) continue;
        PrintUnitTestMessage(u"In %ls/CoreResourcesDefinition.h: [%ls-(%d)] is duplicatd\n", code,
                             rows[i].Text ? rows[i].Text : u"", rows[i].Id);
        pass = false;
        break;
      }
    }
    EndUnitTestWith(c, pass);
  }

  // An informative check: the findings go to one file per language, and the test ends as passed
  // whatever they contain.
  if (StartUnitTest(c.Started, u"CLAY Resource String Translation Check Test", options) == 1) {
    const CoreStringRow* reference = nullptr;
    const int32_t referenceCount = GetLanguageStringTable(kReferenceLanguage, &reference);
    for (int32_t language : kTranslationLanguages) {
      const CoreStringRow* rows = nullptr;
      const int32_t count = GetLanguageStringTable(language, &rows);
      const std::u16string findings = TranslationFindings(reference, referenceCount, rows, count);
      if (!outputFolder || !*outputFolder) continue;
      const std::u16string file = platform::JoinPath(
          outputFolder, std::u16string(u"ORV") + LanguageCode(language) + u"ResourcesErrors.txt");
      // A language without findings leaves no file (nor one of an earlier run).
      platform::DeleteFile(file);
      if (findings.empty()) continue;
      platform::BinaryFile out = platform::BinaryFile::CreateForWriting(file);
      const std::string bytes = platform::Utf16ToUtf8(findings);
      // Opening, writing and closing are tried in turn and share one message. Close counts too, as
      // data may fail to reach the disk only then.
      if (!out.IsOpen() || !out.Write(bytes.data(), static_cast<int64_t>(bytes.size())) || !out.Close())
        PrintUnitTestMessage(u"Failed to write:- %ls\n", file);
    }
    EndUnitTestWith(c, true);
  }
}

// Returns 1 when nothing failed and -1 otherwise, including when Settings is missing or the output
// folder could not be made.
int32_t RunORVEngineUnitTests(const char16_t* outputSubFolder, const char16_t* options) {
  if (!Settings) return -1;
  const std::u16string root(Settings->ActiveSystemSettings.LibraryDirectory);
  // The output folder lies in the "AppData" tree of the library folder. A
  // library folder outside such a tree gives no place for it (its own would
  // put the test files where the libraries load from): the user's
  // application data serves there.
  const char16_t* outputFrom =
      root.find(u"AppData") != std::u16string::npos ? root.c_str() : Settings->UserApplicationDataDir;
  const std::u16string output = MakeUnitTestOutputFolder(outputFrom, outputSubFolder);
  const char16_t* opts = options ? options : u"";
  int32_t result = 1;
  uint32_t started = 0;
  int32_t passed = 0;
  int32_t failed = 0;
  // The tests here get the counters in this bundle and the module suites get the same addresses
  // one by one, so test numbers continue through the whole run.
  const UnitTestCounters c{&result, &started, &passed, &failed};
  if (output.empty()) {
    PrintUnitTestMessage(u"Failed to make the output folder for:- %ls\n", outputSubFolder ? outputSubFolder : u"");
    result = -1;
  }

  PrintUnitTestMessage(u"Starting CLAY Unit tests\n");
  // The autoload tests expect empty pools, so they come before suites that may load libraries
  // themselves.
  RunAutoloadUnitTests(c, opts);
  // With an empty output path the table checks still run, but no findings files are written.
  RunMessageTableUnitTests(c, output.c_str(), opts);
  PrintUnitTestMessage(u"Finishing CLAY Unit tests\n");

  // The module suites work in the output folder only: without one they do
  // not run.
  if (!output.empty()) {
    // The return values are not used: a suite reports a failure through the shared result and
    // counters.
    for (UnitTestSuiteFn suite : kModuleSuites) suite(&result, &started, &passed, &failed, root.c_str(), output.c_str(), opts);
    if (acceptanceSuite) acceptanceSuite(&result, &started, &passed, &failed, root.c_str(), output.c_str(), opts);
  }
  return result;
}

// Puts the runner and the protocol functions into slots of the given table, the same kind of route
// by which the runner reaches the module suites.
void RegisterClayUnitTests(GlobalVariables* g) {
  STORE_SLOT(g, RunORVEngineUnitTests);
  STORE_SLOT(g, StartUnitTest);
  STORE_SLOT(g, SubUnitTest);
  STORE_SLOT(g, EndUnitTest);
  STORE_SLOT(g, GenerateFileChecksum);
}
