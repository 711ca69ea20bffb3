/*
 * Checks the engine's own self-test machinery: the start and finish protocol with its counters,
 * the file comparison helpers, the output folder rules, the message table checks and the runner
 * that strings the suites together. Most tests capture standard output around a call and compare
 * the text and counters afterwards, since the printed protocol is itself the result under test.
 * Some replace the message rows of a language, which outlast the call, so TearDown clears them
 * before the next test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "EngineFixture.h"
#include "Slots.h"
#include "clay/CLAY_Messages.h"
#include "SelfTestCounters.h"
#include "clay/selftest/CLAY_UnitTests.h"

using testing_support::EngineTest;
using testing_support::U16;
using testing_support::U8;

namespace {

namespace fs = std::filesystem;

using Counters = testing_support::SelfTestCounters;

class UnitTestProtocolTest : public EngineTest {
 protected:
  void TearDown() override {
    // Withdraws rows set by a test; otherwise LandedTablesPassAndLeaveNoFindings would check those
    // instead of the tables the engine brings along.
    for (int32_t language = 1; language <= 15; ++language) SetLanguageMessageRows(language, nullptr, 0);
    EngineTest::TearDown();
  }
  // Can be called repeatedly: an existing folder is kept with its contents, so a second call finds
  // what a run has written.
  fs::path Output() {
    const fs::path folder = root_.path() / "out";
    fs::create_directories(folder);
    return folder;
  }
};

TEST_F(UnitTestProtocolTest, AFailedSubTestFailsTheRunWhileTheProtocolGoesOn) {
  Counters c;
  testing::internal::CaptureStdout();
  StartUnitTest(&c.started, u"first", u"");
  EndUnitTest(&c.result, &c.passed, &c.failed, 1);
  StartUnitTest(&c.started, u"second", u"");
  // Numbers the sub tests within one test. SubUnitTest raises it before printing, so the first is
  // shown as 2.1, with the 2 taken from the started counter.
  uint32_t sub = 0;
  const int32_t passedSub = SubUnitTest(&c.result, c.started, &c.failed, &sub, u"W", 1);
  const int32_t failedSub = SubUnitTest(&c.result, c.started, &c.failed, &sub, u"X", 0);
  EndUnitTest(&c.result, &c.passed, &c.failed, 1);
  StartUnitTest(&c.started, u"third", u"");
  // This test passes by itself, yet EndUnitTest returns the shared result, which the failed sub
  // test set to -1 for the rest of the run. The passed counter still goes up, hence three passes
  // beside one failure.
  const int32_t last = EndUnitTest(&c.result, &c.passed, &c.failed, 1);
  const std::string out = testing::internal::GetCapturedStdout();

  EXPECT_EQ(passedSub, 1);
  EXPECT_EQ(failedSub, -1);
  EXPECT_EQ(last, -1);  // the result stays failed
  EXPECT_EQ(c.result, -1);
  EXPECT_EQ(c.started, 3u);
  EXPECT_EQ(c.passed, 3);  // a sub test counts no pass
  EXPECT_EQ(c.failed, 1);
  EXPECT_EQ(out,
            "starting test 1: first\nfinished test: PASSED\n"
            "starting test 2: second\nsub test 2.1: W finished test: PASSED\n"
            "sub test 2.2: X finished test: FAILED\nfinished test: PASSED\n"
            "starting test 3: third\nfinished test: PASSED\n");
}

TEST_F(UnitTestProtocolTest, ChecksumIsTheByteSumOrMinusOne) {
  const fs::path file = root_.path() / "bytes.bin";
  {
    std::ofstream out(file, std::ios::binary);
    out.put(1).put(2).put(static_cast<char>(255));
  }
  // 1 + 2 + 255 = 258 shows two things: bytes count as unsigned, since a signed 255 would add -1
  // and give 2, and the sum is not cut to eight bits.
  EXPECT_EQ(GenerateFileChecksum(U16(file.string()).c_str()), 258u);
  EXPECT_EQ(GenerateFileChecksum(U16((root_.path() / "missing.bin").string()).c_str()), 0xFFFFFFFFu);
  // Through the slot, as outside callers reach it.
  EXPECT_EQ((CallService<slot::GenerateFileChecksum>(U16(file.string()).c_str())), 258u);
}

TEST_F(UnitTestProtocolTest, FilesCompareByTheirBytesNotTheirSum) {
  struct Case {
    const char* name;
    std::string first, second;
    bool makeSecond;
    int32_t expected;
  };
  // "abc" and "cba" both sum to 97 + 98 + 99 = 294, so a comparison by checksum would call them
  // equal. The results are 1 for equal, 0 for different and -1 when a file can't be read.
  const Case cases[] = {
      {"same bytes", "abc", "abc", true, 1},
      {"same sum in another order", "abc", "cba", true, 0},
      {"missing file", "abc", "", false, -1},
  };
  for (const Case& t : cases) {
    const fs::path a = root_.path() / "a.txt", b = root_.path() / "b.txt";
    // The second file of the case before must go, or the missing-file case would find it.
    fs::remove(b);
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // comparison opens the file.
    std::ofstream(a, std::ios::binary) << t.first;
    if (t.makeSecond) std::ofstream(b, std::ios::binary) << t.second;
    EXPECT_EQ(CompareFilesByteForByte(U16(a.string()).c_str(), U16(b.string()).c_str()), t.expected) << t.name;
  }
}

TEST_F(UnitTestProtocolTest, TitlesFromDataAreNeverFormats) {
  testing::internal::CaptureStdout();
  uint32_t started = 0;
  StartUnitTest(&started, u"100%s %ls %d%n", u"");
  // Only the first argument is a format. The %x passed as a value prints as it stands, and 2.5 is
  // padded to five characters, " 2.50". Here %ls takes a 16-bit string and %s a narrow one.
  PrintUnitTestMessage(u"[%ls] [%5.2f] [%li] [%s]\n", u"%x", 2.5, -7, "narrow");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "starting test 1: 100%s %ls %d%n\n[%x] [ 2.50] [-7] [narrow]\n");
}

TEST_F(UnitTestProtocolTest, OutputFolderIsCutBeforeAppDataAndNeverALibraryFolder) {
  const std::string base = root_.path().string();
  struct Case {
    std::string from;
    const char16_t* sub;
    std::string expected;  // "" when refused
  };
  // The path is cut before "AppData", and "AppData/UTTest" with the sub-folder is put in its
  // place. Without an "AppData" part, "UTTest" goes below the path given. A sub-folder that climbs
  // with ".." is refused with an empty result.
  const Case cases[] = {
      {base + "/AppData/Roaming/Brindel/Pathora", u"", base + "/AppData/UTTest"},
      {base + "/AppData/Roaming/Brindel/Pathora", u"ci", base + "/AppData/UTTest/ci"},
      {base + "/Users/Library", u"", base + "/Users/Library/UTTest"},
      {base + "/AppData/Roaming", u"../escape", ""},
      {base + "/AppData/Roaming", u"..", ""},
  };
  for (const Case& t : cases) {
    const std::u16string made = MakeUnitTestOutputFolder(U16(t.from).c_str(), t.sub);
    if (t.expected.empty()) {
      EXPECT_EQ(made, u"") << t.from;
      continue;
    }
    ASSERT_FALSE(made.empty()) << t.from;
    std::string native = U8(made);
    // Both separators are accepted in the result, as the paths are compared by the folder they
    // name.
    for (char& ch : native)
      if (ch == '\\') ch = '/';
    EXPECT_EQ(fs::path(native).lexically_normal(), fs::path(t.expected).lexically_normal());
    EXPECT_TRUE(fs::is_directory(t.expected));
  }
  EXPECT_FALSE(fs::exists(root_.path() / "escape"));
}

TEST_F(UnitTestProtocolTest, UnsortedAndDuplicatedTablesFailTheOrderTest) {
  static const CoreStringRow kUnsorted[] = {{10001, u"one"}, {10003, u"three"}, {10002, u"two"}};
  // Id 10002 stands three times, but just its first repeat, "again", is reported; "more" must not
  // produce a second line.
  static const CoreStringRow kDuplicated[] = {{10001, u"one"}, {10002, u"two"}, {10002, u"again"}, {10002, u"more"}};
  struct Case {
    const char* name;
    const CoreStringRow* rows;
    int32_t count;
    const char* line;
  };
  const Case cases[] = {
      {"unsorted", kUnsorted, 3, "In FRA/CoreResourcesDefinition.h: [two-(10002)] is not sorted\n"},
      {"duplicated", kDuplicated, 4, "In FRA/CoreResourcesDefinition.h: [again-(10002)] is duplicatd\n"},
  };
  for (const Case& t : cases) {
    SetLanguageMessageRows(2, t.rows, t.count);
    Counters c;
    testing::internal::CaptureStdout();
    RunMessageTableUnitTests(c.View(), U16(Output().string()).c_str(), u"");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(t.line), std::string::npos) << t.name << "\n" << out;
    // One finding per duplicated table: its search ends there.
    EXPECT_EQ(out.find("is duplicatd", out.find("is duplicatd") + 1), std::string::npos) << t.name;
    // The finding for FRA, language 2, follows the title line directly, so language 1 before it
    // had nothing to report.
    EXPECT_NE(out.find("starting test 1: CLAY Resource String Test\nIn FRA"), std::string::npos) << t.name;
    EXPECT_EQ(c.failed, 1) << t.name;
    EXPECT_EQ(c.result, -1) << t.name;
  }
}

// A table that fails ends the test: the languages after it are not checked,
// and every unsorted row of the failing table is named.
TEST_F(UnitTestProtocolTest, AFailedTableLeavesTheLaterLanguagesUnchecked) {
  // Two rows are lower than the row before them: 10002 after 10003, and 10004 after 10005. Both
  // must be named, so the check can't stop at the first.
  static const CoreStringRow kTwiceUnsorted[] = {{10003, u"c"}, {10002, u"b"}, {10005, u"e"}, {10004, u"d"}};
  static const CoreStringRow kUnsorted[] = {{10002, u"two"}, {10001, u"one"}};
  SetLanguageMessageRows(1, kTwiceUnsorted, 4);
  SetLanguageMessageRows(2, kUnsorted, 2);
  Counters c;
  testing::internal::CaptureStdout();
  RunMessageTableUnitTests(c.View(), U16(Output().string()).c_str(), u"");
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("In ENG/CoreResourcesDefinition.h: [b-(10002)] is not sorted\n"
                     "In ENG/CoreResourcesDefinition.h: [d-(10004)] is not sorted\n"
                     "finished test: FAILED\n"),
            std::string::npos)
      << out;
  // Language 2 is unsorted as well, so the absence of its line shows that the test ended with
  // language 1.
  EXPECT_EQ(out.find("In FRA"), std::string::npos) << out;
  EXPECT_EQ(c.failed, 1);
  EXPECT_EQ(c.passed, 1);  // the translation check always passes
}

TEST_F(UnitTestProtocolTest, TranslationFindingsPerCase) {
  const std::string rule = std::string(85, '_') + "\r\n";
  struct Case {
    const char* name;
    const char16_t* reference;
    const char16_t* translation;  // null: the id is missing
    std::string expected;
  };
  // The number of placeholders is compared first, then which ones they are: "%2 de %1" passes
  // because order is free, while "%1 de %3" has the right count but a wrong member. A doubled %%
  // is a literal percent and doesn't count. The marks of an automatic translation are two
  // characters each, which become four bytes in UTF-8.
  const Case cases[] = {
      {"one placeholder for two", u"%1 of %2", u"%1 de",
       "% count mismatch, ID: 10005\n\rString:     %1 de\n\rENU String: %1 of %2\n\r" + rule},
      {"swapped placeholders", u"%1 of %2", u"%2 de %1", ""},
      {"escaped percent", u"100 percent", u"100 %%", ""},
      {"placeholder not in the translation", u"%1 of %2", u"%1 de %3",
       "% match error, ID: 10005\n\rString:     %1 de %3\n\rENU String: %1 of %2\n\r" + rule},
      {"automatic translation", u"Road", u"\u00C2\u00ABRoute\u00C2\u00BB",
       "Automatic Translated String, ID: 10005\n\rString:     \xC3\x82\xC2\xABRoute\xC3\x82\xC2\xBB\n\r"
       "ENU String: Road\n\r" +
           rule},
      {"missing id", u"Road", nullptr, "Missing String, ID: 10005\n\rENU String: Road\n\r" + rule},
  };
  for (const Case& t : cases) {
    const CoreStringRow reference[] = {{10005, t.reference}};
    // A missing id is built as a table with a different id, 10006, so the lookup of 10005 finds no
    // row.
    const CoreStringRow translated[] = {{t.translation ? 10005 : 10006, t.translation ? t.translation : u"x"}};
    EXPECT_EQ(U8(TranslationFindings(reference, 1, translated, 1)), t.expected) << t.name;
  }
}

TEST_F(UnitTestProtocolTest, TranslationCheckWritesOnlyLanguagesWithFindings) {
  static const CoreStringRow kEnglish[] = {{10005, u"%1 of %2"}};
  static const CoreStringRow kFrench[] = {{10005, u"%1 de"}};
  const fs::path out = Output();
  // A file of an earlier run of a language that now has no findings goes.
  std::ofstream(out / "ORVDEUResourcesErrors.txt") << "stale";
  // All fifteen languages first get the same rows, which leaves no findings; only then does
  // language 2 get its own. In the other order the loop would overwrite the French row.
  for (int32_t language = 1; language <= 15; ++language) SetLanguageMessageRows(language, kEnglish, 1);
  SetLanguageMessageRows(2, kFrench, 1);
  Counters c;
  testing::internal::CaptureStdout();
  RunMessageTableUnitTests(c.View(), U16(out.string()).c_str(), u"");
  testing::internal::GetCapturedStdout();
  // Findings go to a file and don't fail the run: both tests count as passed although French lacks
  // a placeholder.
  EXPECT_EQ(c.result, 1);
  EXPECT_EQ(c.passed, 2);
  int32_t files = 0;
  for (const auto& entry : fs::directory_iterator(out)) {
    ++files;
    EXPECT_EQ(entry.path().filename(), "ORVFRAResourcesErrors.txt");
  }
  EXPECT_EQ(files, 1);
  const std::string text = testing_support::ReadBytes(out / "ORVFRAResourcesErrors.txt");
  // Searching backwards from position 0 can match only at the start, so this checks that the file
  // begins with the finding.
  EXPECT_EQ(text.rfind("% count mismatch, ID: 10005\n\r", 0), 0u) << text;
}

TEST_F(UnitTestProtocolTest, LandedTablesPassAndLeaveNoFindings) {
  Counters c;
  testing::internal::CaptureStdout();
  RunMessageTableUnitTests(c.View(), U16(Output().string()).c_str(), u"");
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(c.result, 1) << out;
  EXPECT_EQ(c.passed, 2);
  // The second call to Output leaves the folder as the run left it, so any findings file would
  // still be there.
  EXPECT_TRUE(fs::is_empty(Output()));
}

TEST_F(UnitTestProtocolTest, AutoloadTestsCountTwiceEach) {
  Counters c;
  testing::internal::CaptureStdout();
  RunAutoloadUnitTests(c.View(), u"");
  const std::string out = testing::internal::GetCapturedStdout();
  // Nothing to load here: each kind passes its empty check and fails its
  // loaded check.
  EXPECT_EQ(c.started, 3u);
  // One start is followed by two finishes, one for the empty check and one for the loaded check.
  // Three kinds thus give three starts, three passes and three failures.
  EXPECT_EQ(c.passed, 3);
  EXPECT_EQ(c.failed, 3);
  EXPECT_NE(out.find("starting test 1: AutoLoad Junction Standards Test\nfinished test: PASSED\n"
                     "finished test: FAILED\n"),
            std::string::npos)
      << out;
}

TEST_F(UnitTestProtocolTest, RunnerRunsEverySuiteInOrderAndEndsFailedWithoutData) {
  testing::internal::CaptureStdout();
  // Through the slot, as the test host calls it.
  const int32_t result = CallService<slot::RunORVEngineUnitTests>(u"sub", u"");
  const std::string out = testing::internal::GetCapturedStdout();
  // Without libraries the autoload tests fail: a failure anywhere gives -1,
  // and every suite still runs, in its order, the acceptance tests last.
  EXPECT_EQ(result, -1);
  size_t at = 0;
  for (const char* line : {"Starting CLAY Unit tests\n", "Finishing CLAY Unit tests\n", "Starting DB Unit tests\n",
                           "Finishing DB Unit tests\n", "Starting DRV Unit tests\n", "Finishing DRV Unit tests\n",
                           "Starting DWG Unit tests\n", "Finishing DWG Unit tests\n", "Starting JTN Unit tests\n",
                           "Finishing JTN Unit tests\n", "Starting PBB Unit tests\n", "Finishing PBB Unit tests\n",
                           "Starting PRK Unit tests\n", "Finishing PRK Unit tests\n", "Starting RPT Unit tests\n",
                           "Finishing RPT Unit tests\n", "Starting VIZ Unit tests\n", "Finishing VIZ Unit tests\n",
                           ": Starting old Format And Entity Recalculation Tests\n"}) {
    // Each search begins at the line found before, so a suite that runs out of order is not found
    // and the test stops there.
    const size_t found = out.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << "\n" << out;
    at = found;
  }
  // The output folder lies beside the user's application data, never in a
  // library folder.
  std::string userData = U8(Settings->UserApplicationDataDir);
  for (char& ch : userData)
    if (ch == '\\') ch = '/';
  // Keeps the part in front of "AppData" and builds the expected folder below it. If the name were
  // absent, find would return npos and substr would keep the whole path.
  const fs::path expected = fs::path(userData.substr(0, userData.find("AppData"))) / "AppData" / "UTTest" / "sub";
  EXPECT_TRUE(fs::is_directory(expected)) << expected;
}

// A library folder in an "AppData" tree takes the run's output folder into
// that tree: cut before "AppData", then "AppData/UTTest" and the sub-folder.
TEST_F(UnitTestProtocolTest, RunnerPutsItsOutputInTheLibraryFoldersAppDataTree) {
  const fs::path tree = root_.path() / "Shared";
  const std::string library = (tree / "AppData" / "Local" / "Brindel" / "Library").string();
  fs::create_directories(library);
  char16_t* held = Settings->ActiveSystemSettings.LibraryDirectory;
  // A copy, not a view: the buffer is overwritten below and has to be restored from this text.
  const std::u16string before(held);
  const std::u16string wanted = U16(library);
  // Strictly less leaves room for the terminator. It is an ASSERT because the copy that follows
  // would otherwise write past the array.
  ASSERT_LT(wanted.size(), std::size(Settings->ActiveSystemSettings.LibraryDirectory));
  std::copy(wanted.begin(), wanted.end(), held);
  held[wanted.size()] = u'\0';
  testing::internal::CaptureStdout();
  CallService<slot::RunORVEngineUnitTests>(u"lib", u"");
  testing::internal::GetCapturedStdout();
  // Restored before the checks, so the shared settings are back in place whatever they find.
  std::copy(before.begin(), before.end(), held);
  held[before.size()] = u'\0';
  EXPECT_TRUE(fs::is_directory(tree / "AppData" / "UTTest" / "lib"));
  // The run's folder must not appear inside the library folder itself.
  EXPECT_FALSE(fs::exists(fs::path(library) / "UTTest"));
}

}  // namespace
