/*
 * Runs the engine's built-in self-test suites inside GoogleTest and checks what they count, print
 * and leave on disk. Drawings are first written below the fixture's temporary folder with the
 * engine's own writers. The suite then runs with standard output captured, and its counters, text
 * and result files are compared with what the case expects. Acceptance files are tried both
 * through the folder walk and one at a time, and the data suite is also checked for leaving the
 * global default settings unchanged.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "DrawingSettings.h"
#include "EngineFixture.h"
#include "SelfTestCounters.h"
#include "Slots.h"
#include "db/selftest/DB_UnitTests.h"
#include "dwg/DWG_Drawing.h"

using testing_support::EngineTest;
using testing_support::ReadBytes;
using testing_support::U16;

namespace {

namespace fs = std::filesystem;

using Counters = testing_support::SelfTestCounters;

// Both helpers check that their own write succeeded, so a broken writer is reported as such and
// not only as a puzzling suite result.
class SelfTestSuitesTest : public EngineTest {
 protected:
  // A drawing file: a DXF with a line, or an exported drawing whose world
  // view holds a line, nothing, or a polyline without vertices (an entity
  // that has no grips).
  enum class Content { Line, Nothing, EmptyPolyline };
  // The dxf flag picks the format, not the file's extension, and missing parent folders are made.
  // It returns void because ASSERT_NE needs that; a failed assertion leaves only this helper and
  // the calling test goes on.
  static void WriteDrawing(const fs::path& file, Content content, bool dxf) {
    DwgEntityDrawing* drawing = NewDwgDrawing(1);
    ASSERT_NE(drawing, nullptr);
    // Settings are allocated only if the new drawing came without any.
    if (!drawing->Settings) drawing->Settings = AllocateDrawingSettings(drawing, 0);
    DwgEntityView* world = WorldViewPtr(drawing);
    if (content == Content::Line) {
      DwgEntityLine* line = NewDwgLine(world);
      line->StartPt = {0, 0, 0};
      line->EndPt = {10, 0, 0};
    } else if (content == Content::EmptyPolyline) {
      NewDwgPLine(world);
    }
    fs::create_directories(file.parent_path());
    const int32_t written = dxf ? WriteDXF(drawing, U16(file.string()).c_str())
                                : WriteOutDwgEntityDrawing(drawing, U16(file.string()).c_str());
    EXPECT_EQ(written, 1) << file;
    DropDwgDrawing(&drawing);
  }
  // The settings as a JSON export, for comparing them.
  static std::string SettingsJson(DrawingSettings* settings, const fs::path& file) {
    // The export is read back whole, so two calls can be compared as text and a change in any
    // exported setting shows.
    EXPECT_EQ(WriteOutExportedData(settings, U16(file.string()).c_str(), 0, 1, 1), 1);
    return ReadBytes(file);
  }
};

TEST_F(SelfTestSuitesTest, AcceptanceWalkTestsDrawingsOfEachTypeOnly) {
  // The walk starts two folders above the root, in Test/AcceptanceTest. The root therefore has to
  // lie two levels below Public for the walk to reach the drawings written here.
  const fs::path root = root_.path() / "Public" / "Pathora" / "Library";
  const fs::path acceptance = root_.path() / "Public" / "Test" / "AcceptanceTest";
  fs::create_directories(root);
  // One extension in capitals and one in small letters, the second a folder deeper: both must be
  // found.
  WriteDrawing(acceptance / "X.DXF", Content::Line, true);
  WriteDrawing(acceptance / "deeper" / "y.dxf", Content::Line, true);
  // A text file that no handler would read; and a link to a folder of
  // drawings, which the walk does not follow.
  std::ofstream(acceptance / "notes.txt") << "not a drawing";
  WriteDrawing(root_.path() / "elsewhere" / "Z.DXF", Content::Line, true);
  fs::create_directory_symlink(root_.path() / "elsewhere", acceptance / "link");

  Counters c;
  testing::internal::CaptureStdout();
  RunAcceptanceTests(&c.result, &c.started, &c.passed, &c.failed, U16(root.string()).c_str(), u"", u"output");
  const std::string out = testing::internal::GetCapturedStdout();

  EXPECT_EQ(c.result, 1) << out;
  // The walk counts as one test however many files it meets; the two drawings appear as sub tests
  // 1.1 and 1.2.
  EXPECT_EQ(c.started, 1u);
  EXPECT_EQ(c.passed, 1);
  EXPECT_NE(out.find("sub test 1.1: Processed File finished test: PASSED"), std::string::npos) << out;
  EXPECT_NE(out.find("sub test 1.2: Processed File finished test: PASSED"), std::string::npos) << out;
  // A third sub test would mean that the text file or the drawing behind the link had been taken
  // up.
  EXPECT_EQ(out.find("sub test 1.3"), std::string::npos) << out;
  EXPECT_EQ(out.find("notes.txt"), std::string::npos) << out;
  EXPECT_EQ(out.find("Z.DXF"), std::string::npos) << out;
  // The results files lie beside the drawings: "OUTPUT" is asked in any case.
  const std::string results = ReadBytes(acceptance / "X.DXF.results.txt");
  // Searching backwards from position 0 can match only at the start, so this is a test of the
  // beginning of the file. It stops before the number of grips, which is left open.
  EXPECT_EQ(results.rfind("FileName:   X.DXF\nEntities in DWG:   1\nExtents in DWG:   MinX 0.000000, MinY 0.000000, "
                          "MaxX 10.000000, MaxY 0.000000\nGrips in DWG:   ",
                          0),
            0u)
      << results;
  EXPECT_TRUE(fs::exists(acceptance / "deeper" / "y.dxf.results.txt"));
  EXPECT_FALSE(fs::exists(acceptance / "notes.txt.results.txt"));
}

TEST_F(SelfTestSuitesTest, AcceptanceWalkIsBoundedInDepthAndFileSize) {
  const fs::path root = root_.path() / "Public" / "Pathora" / "Library";
  const fs::path acceptance = root_.path() / "Public" / "Test" / "AcceptanceTest";
  fs::create_directories(root);
  // A file over the size bound (sparse: it takes no room), and a drawing
  // below more folders than the walk descends.
  fs::create_directories(acceptance);
  // One byte is written so that the file exists and can be resized, here to one byte over the
  // bound.
  std::ofstream(acceptance / "big.DXF").put('0');
  fs::resize_file(acceptance / "big.DXF", kAcceptanceMaxFileBytes + 1);
  fs::path deep = acceptance;
  // Runs once more than the depth bound, because the loop includes it: a bound of 3 would give
  // four nested folders.
  for (int32_t level = 0; level <= kAcceptanceMaxDepth; ++level) deep /= "d";
  // A readable drawing, so only its depth can keep it from being processed.
  WriteDrawing(deep / "deep.DXF", Content::Line, true);

  Counters c;
  testing::internal::CaptureStdout();
  RunAcceptanceTests(&c.result, &c.started, &c.passed, &c.failed, U16(root.string()).c_str(), u"", u"");
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("File too large, skipped:- "), std::string::npos) << out;
  EXPECT_NE(out.find("Folder too deep, not searched:- "), std::string::npos) << out;
  EXPECT_EQ(out.find("Processed File"), std::string::npos) << out;
  // Files and folders passed over for their size or depth are reported but do not count as
  // failures.
  EXPECT_EQ(c.result, 1);
}

TEST_F(SelfTestSuitesTest, OneAcceptanceFilePerCase) {
  struct Case {
    const char* name;
    const char16_t* type;
    Content content;
    int32_t expected;
    const char* line;
  };
  // The text and the outcome can disagree: an empty world view prints a line beginning with
  // "Failed" and still passes, while an entity without grips does fail.
  const Case cases[] = {
      {"a drawing", u"CVC", Content::Line, 1, "Finishing Tests On DwgEntity Drawing"},
      {"no entities", u"CVC", Content::Nothing, 1, "Failed due to no Entities in world view\n"},
      {"an entity without grips", u"CVC", Content::EmptyPolyline, -1, "Entity has no grips\n"},
      {"a type without a handler", u"TXT", Content::Line, -1, "Skipped TXT No Handler\n"},
  };
  for (const Case& t : cases) {
    const fs::path file = root_.path() / "case.cvc";
    // Each row overwrites the same file. In the last row it is a readable drawing, refused only
    // because the type passed is TXT.
    WriteDrawing(file, t.content, false);
    Counters c;
    uint32_t sub = 0;
    testing::internal::CaptureStdout();
    const int32_t got = RunAcceptanceTestOnFile(c.View(), &sub, t.type, U16(file.string()).c_str(), u"");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(got, t.expected) << t.name << "\n" << out;
    EXPECT_NE(out.find(t.line), std::string::npos) << t.name << "\n" << out;
    EXPECT_EQ(c.failed, t.expected == 1 ? 0 : 1) << t.name;
    // The sub test number goes up even when the type has no handler.
    EXPECT_EQ(sub, 1u) << t.name;
    // Without "OUTPUT" no results file is made.
    EXPECT_FALSE(fs::exists(root_.path() / "case.cvc.results.txt")) << t.name;
  }
}

TEST_F(SelfTestSuitesTest, DataSuitePassesAndLeavesTheGlobalDefaultsAsTheyWere) {
  // Taken before the suite runs and compared with a second export afterwards, since the defaults
  // are global and a change would reach later code.
  const std::string before = SettingsJson(&Settings->DefaultDrawingSettings, root_.path() / "before.json");
  const fs::path output = root_.path() / "out";
  // The suite does not pass without an existing output folder, so it is made first.
  fs::create_directories(output);
  Counters c;
  testing::internal::CaptureStdout();
  EXPECT_EQ(RunDBUnitTests(&c.result, &c.started, &c.passed, &c.failed, u"", U16(output.string()).c_str(), u""), 1);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(c.result, 1) << out;
  EXPECT_EQ(c.passed, 4) << out;
  EXPECT_EQ(SettingsJson(&Settings->DefaultDrawingSettings, root_.path() / "after.json"), before);
  // The named test file stays; the temporary ones are gone.
  int32_t files = 0;
  for (const auto& entry : fs::directory_iterator(output)) {
    ++files;
    EXPECT_EQ(entry.path().filename(), "Settings190010.ktx");
  }
  // Without the count, an empty folder would pass the loop above unchecked.
  EXPECT_EQ(files, 1);
}

}  // namespace
