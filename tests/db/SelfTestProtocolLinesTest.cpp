// The lines the data and drawing suites print, in full and in their order,
// when every test passes and when the output folder refuses them; and the
// acceptance tests' file types, their order, their read failures and the
// results file of a drawing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DrawingSettings.h"
#include "EngineFixture.h"
#include "Parking.h"
#include "SelfTestCounters.h"
#include "Slots.h"
#include "db/selftest/DB_UnitTests.h"
#include "dwg/DWG_Drawing.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_sChar.h"

using testing_support::EngineTest;
using testing_support::ReadBytes;
using testing_support::U16;

namespace {

namespace fs = std::filesystem;

using Counters = testing_support::SelfTestCounters;
using Suite = int32_t (*)(int32_t*, uint32_t*, int32_t*, int32_t*, const char16_t*, const char16_t*,
                          const char16_t*);

class SelfTestProtocolLinesTest : public EngineTest {
 protected:
  // Runs a suite into an output folder; what it printed.
  static std::string Run(Suite suite, Counters* c, const std::string& output) {
    testing::internal::CaptureStdout();
    suite(&c->result, &c->started, &c->passed, &c->failed, u"", U16(output).c_str(), u"");
    return testing::internal::GetCapturedStdout();
  }
  static void WriteLineDrawing(const fs::path& file, bool dxf) {
    DwgEntityDrawing* drawing = NewDwgDrawing(1);
    ASSERT_NE(drawing, nullptr);
    if (!drawing->Settings) drawing->Settings = AllocateDrawingSettings(drawing, 0);
    DwgEntityLine* line = NewDwgLine(WorldViewPtr(drawing));
    line->StartPt = {2, 1, 0};
    line->EndPt = {12, 5, 0};
    fs::create_directories(file.parent_path());
    EXPECT_EQ(dxf ? WriteDXF(drawing, U16(file.string()).c_str())
                  : WriteOutDwgEntityDrawing(drawing, U16(file.string()).c_str()),
              1);
    DropDwgDrawing(&drawing);
  }
};

int32_t DbSuite(int32_t* r, uint32_t* s, int32_t* p, int32_t* f, const char16_t* root, const char16_t* out,
                const char16_t* o) {
  return RunDBUnitTests(r, s, p, f, root, out, o);
}
int32_t DwgSuite(int32_t* r, uint32_t* s, int32_t* p, int32_t* f, const char16_t* root, const char16_t* out,
                 const char16_t* o) {
  return CallService<slot::RunDWGUnitTests>(r, s, p, f, root, out, o);
}

TEST_F(SelfTestProtocolLinesTest, TheDataSuitePrintsItsFourTestsInOrder) {
  const std::string output = (root_.path() / "out").string();
  fs::create_directories(output);
  Counters c;
  const std::string out = Run(DbSuite, &c, output);
  EXPECT_EQ(out,
            "Starting DB Unit tests\n"
            "starting test 1: Settings File Format write-read test\n"
            "Created Test Settings Filename:- " + output + "\\Settings190010.ktx\n"
            "finished test: PASSED\n"
            "starting test 2: Write Default Drawing Settings to JSON file Test\n"
            "finished test: PASSED\n"
            "starting test 3: Write JSON Drawing Settings to JSON file Test\n"
            "finished test: PASSED\n"
            "starting test 4: Compare JSON format Drawing Settings\n"
            "finished test: PASSED\n"
            "Finishing DB Unit tests\n");
  EXPECT_EQ(c.result, 1);
  EXPECT_EQ(c.started, 4u);
  EXPECT_EQ(c.passed, 4);
  EXPECT_EQ(c.failed, 0);
}

// An output folder that does not exist: the settings file cannot be
// written, no temporary file can be made, and the comparison of two files
// that cannot be read is no match. Every test fails; the suite runs on to
// its last line.
TEST_F(SelfTestProtocolLinesTest, TheDataSuiteFailsEachTestWhereNothingCanBeWritten) {
  const std::string output = (root_.path() / "missing").string();
  Counters c;
  const std::string out = Run(DbSuite, &c, output);
  const std::string file = output + "\\Settings190010.ktx";
  EXPECT_EQ(out,
            "Starting DB Unit tests\n"
            "starting test 1: Settings File Format write-read test\n"
            "Created Test Settings Filename:- " + file + "\n"
            "Settings Failed to write:- " + file + "\n"
            "finished test: FAILED\n"
            "starting test 2: Write Default Drawing Settings to JSON file Test\n"
            "finished test: FAILED\n"
            "starting test 3: Write JSON Drawing Settings to JSON file Test\n"
            "finished test: FAILED\n"
            "starting test 4: Compare JSON format Drawing Settings\n"
            "finished test: FAILED\n"
            "Finishing DB Unit tests\n");
  EXPECT_EQ(c.result, -1);
  EXPECT_EQ(c.passed, 0);
  EXPECT_EQ(c.failed, 4);
}

// A settings file that cannot be deleted (a folder of that name, not
// empty) fails the first test before anything is written; the JSON tests
// still pass.
TEST_F(SelfTestProtocolLinesTest, ASettingsFileThatStaysFailsOnlyTheFirstTest) {
  const fs::path output = root_.path() / "out";
  fs::create_directories(output / "Settings190010.ktx");
  std::ofstream(output / "Settings190010.ktx" / "kept") << "x";
  Counters c;
  const std::string out = Run(DbSuite, &c, output.string());
  const std::string file = output.string() + "\\Settings190010.ktx";
  EXPECT_NE(out.find("Created Test Settings Filename:- " + file + "\nSettings Failed to delete:- " + file +
                     "\nfinished test: FAILED\nstarting test 2: "),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("Settings Failed to write"), std::string::npos) << out;
  EXPECT_EQ(c.passed, 3);
  EXPECT_EQ(c.failed, 1);
  EXPECT_EQ(c.result, -1);
}

// The host's current drawing, while a case has one open.
int32_t currentDatabase = 0;
bool drawingOpen = false;
void* CurrentDatabase() { return drawingOpen ? &currentDatabase : nullptr; }

// The suite's settings records are new ones: the current drawing's own
// settings are neither read into nor emptied of their pools.
TEST_F(SelfTestProtocolLinesTest, TheDataSuiteLeavesTheCurrentDrawingsSettingsAlone) {
  drawingOpen = true;
  StoreSlot<slot::GetCurrentCADDwgDatabasePtr>(Settings, CurrentDatabase);
  DrawingSettings* drawing = AllocateDrawingSettings(&currentDatabase, 0);
  ASSERT_NE(drawing, nullptr);
  ParkingLayoutStandard* standard =
      NewParkingLayoutStandard(drawing->ParkingStandardPool, nullptr, drawing, nullptr);
  ASSERT_NE(standard, nullptr);
  CopyTosChar(__FILE__, __LINE__, &standard->Name, u"Used by the drawing's rows");
  const int32_t driving = Settings->DefaultDrawingSettings.DrivingConvention == 2 ? 1 : 2;
  drawing->DrivingConvention = driving;

  const std::string output = (root_.path() / "out").string();
  fs::create_directories(output);
  Counters c;
  Run(DbSuite, &c, output);
  EXPECT_EQ(c.passed, 4);
  EXPECT_EQ(drawing->DrivingConvention, driving);
  ASSERT_NE(drawing->ParkingStandardPool, nullptr);
  ASSERT_EQ(CountLListElements(&drawing->ParkingStandardPool->Items), 1);
  const auto* kept = static_cast<const ParkingLayoutStandard*>(drawing->ParkingStandardPool->Items.Head);
  EXPECT_EQ(sCharString(kept->Name), u"Used by the drawing's rows");
  drawingOpen = false;
  ReleaseDrawingSettings(&drawing);
}

TEST_F(SelfTestProtocolLinesTest, TheDrawingSuiteWritesAndReadsAnEmptyDrawing) {
  const std::string output = (root_.path() / "out").string();
  fs::create_directories(output);
  Counters c;
  const std::string out = Run(DwgSuite, &c, output);
  EXPECT_EQ(out,
            "Starting DWG Unit tests\n"
            "starting test 1: Empty CorvaldCAD Dwg File Format write-read test\n"
            "Created Test Empty Drawing Filename:- " + output + "\\EmptyDWG190010.cvc\n"
            "finished test: PASSED\n"
            "Finishing DWG Unit tests\n");
  EXPECT_EQ(c.passed, 1);
  EXPECT_EQ(c.failed, 0);
  EXPECT_TRUE(fs::exists(fs::path(output) / "EmptyDWG190010.cvc"));
}

TEST_F(SelfTestProtocolLinesTest, TheDrawingSuiteReportsAFileItCannotDeleteOrWrite) {
  struct Case {
    const char* name;
    bool blocked;  // a folder of the file's name, not empty, in the output folder
    const char* line;
  };
  const Case cases[] = {
      {"a file that stays", true, "Empty Drawing Failed to delete:- "},
      {"no output folder", false, "Empty Drawing Failed to write:- "},
  };
  for (const Case& t : cases) {
    const fs::path output = root_.path() / t.name;
    if (t.blocked) {
      fs::create_directories(output / "EmptyDWG190010.cvc");
      std::ofstream(output / "EmptyDWG190010.cvc" / "kept") << "x";
    }
    Counters c;
    const std::string out = Run(DwgSuite, &c, output.string());
    const std::string file = output.string() + "\\EmptyDWG190010.cvc";
    EXPECT_NE(out.find(std::string(t.line) + file + "\nfinished test: FAILED\nFinishing DWG Unit tests\n"),
              std::string::npos)
        << t.name << "\n" << out;
    EXPECT_EQ(out.find("Failed to read"), std::string::npos) << t.name << "\n" << out;
    EXPECT_EQ(c.failed, 1) << t.name;
    EXPECT_EQ(c.result, -1) << t.name;
  }
}

// The folder is walked once for each type, KTX, DXF and CVC in that order,
// whatever order the files lie in.
TEST_F(SelfTestProtocolLinesTest, TheAcceptanceTypesAreWalkedInTheirOrder) {
  const fs::path root = root_.path() / "Public" / "Pathora" / "Library";
  const fs::path acceptance = root_.path() / "Public" / "Test" / "AcceptanceTest";
  fs::create_directories(root);
  WriteLineDrawing(acceptance / "a.cvc", false);
  WriteLineDrawing(acceptance / "b.dxf", true);
  DrawingSettings* settings = AllocateDrawingSettings(nullptr, 0);
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(WriteOutExportedData(settings, U16((acceptance / "c.ktx").string()).c_str(), 0, 1, 0), 1);
  ReleaseDrawingSettings(&settings);

  Counters c;
  testing::internal::CaptureStdout();
  RunAcceptanceTests(&c.result, &c.started, &c.passed, &c.failed, U16(root.string()).c_str(), u"", u"");
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string folder = root.string() + "\\..\\..\\Test\\AcceptanceTest";
  const std::string native = acceptance.string() + "/";
  size_t at = 0;
  const std::vector<std::string> lines = {
       std::string("starting test 1: Starting old Format And Entity Recalculation Tests\n"),
        "Checking old Format KTX And Entity Recalculation Tests on Folder " + folder + "\n",
        "Starting old Format KTX And Entity Recalculation Tests on File " + native + "c.ktx\n",
        std::string("sub test 1.1: Processed File finished test: PASSED\n"),
        "Checking old Format DXF And Entity Recalculation Tests on Folder " + folder + "\n",
        "Starting old Format DXF And Entity Recalculation Tests on File " + native + "b.dxf\n",
        std::string("sub test 1.2: Processed File finished test: PASSED\n"),
        "Checking old Format CVC And Entity Recalculation Tests on Folder " + folder + "\n",
        "Starting old Format CVC And Entity Recalculation Tests on File " + native + "a.cvc\n",
        std::string("sub test 1.3: Processed File finished test: PASSED\n"), std::string("finished test: PASSED\n")};
  for (const std::string& line : lines) {
    const size_t found = out.find(line, at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << out;
    at = found + line.size();
  }
  // The export file holds settings and no drawing object: a world view
  // without entities, which passes.
  EXPECT_NE(out.find("Failed due to no Entities in world view\n"), std::string::npos) << out;
  EXPECT_EQ(c.started, 1u);
  EXPECT_EQ(c.passed, 1);
  EXPECT_EQ(c.failed, 0);
  EXPECT_EQ(c.result, 1);
}

// A file of a known type that does not read fails with its type's line,
// and the acceptance test still ends passed (the file failed as a sub test).
TEST_F(SelfTestProtocolLinesTest, AFileThatDoesNotReadFailsWithItsTypesLine) {
  struct Case {
    const char16_t* type;
    const char* line;
  };
  const Case cases[] = {
      {u"CVC", "Drawing Failed to read:- "},
      {u"KTX", "Exported File Failed to read:- "},
      {u"DXF", "DXF File Failed to read:- "},
  };
  const fs::path file = root_.path() / "broken.bin";
  std::ofstream(file, std::ios::binary) << "neither a drawing nor an export file";
  for (const Case& t : cases) {
    Counters c;
    uint32_t sub = 0;
    testing::internal::CaptureStdout();
    const int32_t got = RunAcceptanceTestOnFile(c.View(), &sub, t.type, U16(file.string()).c_str(), u"");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(got, -1) << t.line << "\n" << out;
    EXPECT_NE(out.find(t.line + file.string() + "\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("Starting Tests On DwgEntity Drawing"), std::string::npos) << out;
    EXPECT_NE(out.find("sub test 0.1: Processed File finished test: FAILED\n"), std::string::npos) << out;
    EXPECT_EQ(c.failed, 1) << t.line;
    EXPECT_EQ(c.result, -1) << t.line;
  }
}

// The results file of a drawing holding one line from (2, 1) to (12, 5):
// one entity, its extents, and the line's three grips (its middle and its
// two ends). The options are printed as given.
TEST_F(SelfTestProtocolLinesTest, TheResultsFileOfALineHoldsItsCountsAndExtents) {
  const fs::path file = root_.path() / "Line.CVC";
  WriteLineDrawing(file, false);
  Counters c;
  uint32_t sub = 0;
  testing::internal::CaptureStdout();
  EXPECT_EQ(RunAcceptanceTestOnFile(c.View(), &sub, u"CVC", U16(file.string()).c_str(), u"Output"), 1);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.rfind("Options [Output] \nStarting old Format CVC And Entity Recalculation Tests on File " +
                          file.string() + "\nStarting Tests On DwgEntity Drawing\nFinishing Tests On DwgEntity Drawing\n"
                          "Finishing old Format CVC And Entity Recalculation Tests on File " + file.string() + "\n",
                      0),
            0u)
      << out;
  EXPECT_EQ(ReadBytes(root_.path() / "Line.CVC.results.txt"),
            "FileName:   Line.CVC\n"
            "Entities in DWG:   1\n"
            "Extents in DWG:   MinX 2.000000, MinY 1.000000, MaxX 12.000000, MaxY 5.000000\n"
            "Grips in DWG:   3\n");
  EXPECT_EQ(c.failed, 0);
}

}  // namespace

namespace {

// The report and sight-line suites print their two banner lines and test
// nothing.
TEST_F(SelfTestProtocolLinesTest, TheReportAndSightLineSuitesPrintOnlyTheirBanners) {
  struct Case {
    Suite suite;
    const char* lines;
  };
  const Case cases[] = {
      {[](int32_t* r, uint32_t* s, int32_t* p, int32_t* f, const char16_t* root, const char16_t* out,
          const char16_t* o) { return CallService<slot::RunRPTUnitTests>(r, s, p, f, root, out, o); },
       "Starting RPT Unit tests\nFinishing RPT Unit tests\n"},
      {[](int32_t* r, uint32_t* s, int32_t* p, int32_t* f, const char16_t* root, const char16_t* out,
          const char16_t* o) { return CallService<slot::RunVIZUnitTests>(r, s, p, f, root, out, o); },
       "Starting VIZ Unit tests\nFinishing VIZ Unit tests\n"},
  };
  for (const Case& t : cases) {
    Counters c;
    EXPECT_EQ(Run(t.suite, &c, (root_.path() / "out").string()), t.lines);
    EXPECT_EQ(c.started, 0u);
    EXPECT_EQ(c.passed, 0);
    EXPECT_EQ(c.failed, 0);
    EXPECT_EQ(c.result, 1);
  }
}

}  // namespace
