// The CLAY start over a root of known folders of its own: folders, the
// product-location file, the ini files, the locale, the access test, the
// default drawing settings from the settings export file, and a second start.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Main.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Reports.h"
#include "clay/CLAY_sChar.h"
#include "clay/CLAY_Text.h"
#include "db/DB_DataFiles.h"
#include "db/DB_Library.h"
#include "DrawingSettings.h"
#include "EngineFixture.h"
#include "host/common/HOST_Engine.h"
#include "host/common/HOST_Services.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace {
namespace clay_start_test {

namespace fs = std::filesystem;
using testing_support::CommandLineCapture;
using testing_support::TempDir;
using testing_support::U16;
using testing_support::U8;

using testing_support::ReadBytes;

namespace {

// Source name handed, together with __LINE__, to the calls below that allocate records and
// strings.
constexpr char kTest[] = "ClayStartTest";

// The module folder that the product details give the start (it holds
// BRDL.ini).
std::u16string& ModuleFolderOfTest() {
  // Kept outside the fixture because the start takes TestProductDetails as a plain function, which
  // cannot carry a fixture object. SetUp fills the folder and the start reads it through that
  // function.
  static std::u16string folder;
  return folder;
}

// The module folder is written after the standard details so that the test's folder is the one
// that stands. Settings must already point at a record when the start calls this.
void TestProductDetails() {
  SetDBXProductDetails();
  CopyText(Settings->ModuleFolder, 512, ModuleFolderOfTest());
}

// Counts line feeds, so a CR LF pair counts once and a last line without an ending is not counted.
int32_t CountLines(const fs::path& path) {
  const std::string text = ReadBytes(path);
  int32_t lines = 0;
  for (char c : text) lines += c == '\n';
  return lines;
}

// The length test must come first: for a shorter text the unsigned subtraction would wrap and
// compare would throw for a position past the end.
bool EndsWith(const std::u16string& text, const std::u16string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The engine's paths can hold backslashes, so they are brought to the platform's form before a
// test compares them with a std::filesystem path.
std::u16string Native(const char16_t* path) { return U16(platform::NativePath(path)); }

// SetUp prepares folders but does not start the engine, so a test can place its ini and settings
// files first. Files under root_ outlast a ShutDown while the engine's record does not, and most
// tests here use that: start, write files with the running engine, shut down, start again and look
// at what was read.
class ClayStartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // This has to precede the first start, since the start derives its folders from the
    // known-folder root.
    platform::SetKnownFolderRoot(root_.path().u16string());
    fs::create_directories(Bin());
    // The trailing slash is part of the value, because relative product locations are appended
    // directly to this folder.
    ModuleFolderOfTest() = U16(Bin().string() + "/");
  }
  // Runs also after a test that has already shut down and after a start that returned -1, so
  // ShutDown has to bear being called in both states.
  void TearDown() override { ShutDown(); }

  int32_t Start() {
    // Emptied here so that the captured text belongs to the latest start alone, also in tests that
    // start several times.
    CommandLineCapture().clear();
    return InitialiseCoreModules(1, u"", testing_support::RegisterTestHostServices, TestProductDetails);
  }
  // The assertion ends this helper but not the calling test, so a test goes on after a failed
  // restart and reports its own mismatches too.
  void Restart() {
    ShutDown();
    ASSERT_EQ(Start(), 1);
  }

  fs::path Bin() const { return root_.path() / "bin"; }
  fs::path UserSettings() const { return root_.path() / "AppData/Roaming/Brindel/Pathora/Settings"; }
  fs::path DocumentsSettings() const { return root_.path() / "Documents/My Pathora Data/Settings"; }
  // Creates the parent folder first, because tests write ini files before a start has made any
  // folders. The value takes effect at the next start, so a test that changes a setting calls this
  // before Start.
  void Ini(const fs::path& file, const char16_t* section, const char16_t* key, const std::u16string& value) {
    fs::create_directories(file.parent_path());
    ASSERT_TRUE(platform::WritePrivateProfileString(section, key, value, U16(file.string())));
  }

  // A settings export file of settings that `prepare` fills (written by the
  // running engine).
  void WriteSettingsFile(const fs::path& path, void (*prepare)(DrawingSettings*)) {
    char owner = 0;
    DrawingSettings* settings = AllocateDrawingSettings(&owner, 0);
    ASSERT_NE(settings, nullptr);
    prepare(settings);
    fs::create_directories(path.parent_path());
    // Expected and not asserted, so that a failed write still reaches the release of the settings
    // below.
    EXPECT_EQ(WriteOutExportedData(settings, U16(path.string()).c_str(), 0, 1, 0), 1);
    ReleaseDrawingSettings(&settings);
  }

  testing_support::FakeServices services_;
  TempDir root_;
};

// The title works as a marker: a later start whose defaults show it must have read the file that
// carried it.
void Titled(DrawingSettings* settings, const char16_t* title) {
  CopyText(settings->ProjectTitle, kDrawingSettingsNameChars, title);
}

// Takes an untyped pointer because the list's Head and Tail are untyped; the caller has to pass a
// MainReport.
std::u16string ReportTitle(const void* report) { return sCharString(static_cast<const MainReport*>(report)->Title); }

TEST_F(ClayStartTest, FreshRootGetsTheProductAndUserFolders) {
  ASSERT_EQ(Start(), 1);
  const fs::path root = root_.path();
  for (const char* folder :
       {"ProgramData/Brindel/Pathora 2019", "AppData/Roaming/Brindel/Pathora/CachedData",
        "AppData/Roaming/Brindel/Pathora/Menus", "AppData/Roaming/Brindel/Pathora/Settings",
        "Public/Documents/Pathora/Library", "Documents/My Pathora Data/Library", "Documents/My Pathora Data/Settings"})
    EXPECT_TRUE(fs::is_directory(root / folder)) << folder;
  // The product's library folder is only named.
  EXPECT_EQ(Native(Settings->ProductLibraryDir), U16((root / "ProgramData/Brindel/Pathora 2019/Library").string()));
  // Checked on disk because the previous line compares nothing but the path. A test that needs
  // this folder has to create it.
  EXPECT_FALSE(fs::exists(root / "ProgramData/Brindel/Pathora 2019/Library"));

  EXPECT_EQ(Native(Settings->INIFileDir), U16(UserSettings().string() + "/"));
  EXPECT_EQ(Native(Settings->UserINIFile), U16((UserSettings() / "ORV.INI").string()));
  // The start itself writes this counter as its proof that the ini can be written. The file did
  // not exist before, so the count is 1 and the whole file can be compared.
  EXPECT_EQ(ReadBytes(UserSettings() / "ORV.INI"), "[Testing]\r\nAccessTest=1\r\n");
  EXPECT_TRUE(EndsWith(Settings->SystemINIFile, u"swpa230.INI"));
  // With no UseMyDocumentsFolder in the ini, the current ini and the active settings export are
  // those of the ini folder; the documents-folder test below shows the other choice.
  EXPECT_EQ(Settings->CurrentSystemINIFile, Settings->SystemINIFile);
  EXPECT_TRUE(EndsWith(Settings->SettingsExportPath, u"swpa230.KTX"));
  EXPECT_EQ(Settings->ActiveSettingsExport, Settings->SettingsExportPath);
  EXPECT_EQ(Native(Settings->EventLogPath), U16((UserSettings() / "log.csv").string()));
  EXPECT_EQ(Native(Settings->LastEventLogPath), U16((UserSettings() / "lastlog.csv").string()));
  EXPECT_EQ(Native(Settings->MyDocumentsSystemINIFile), U16((DocumentsSettings() / "swpa230.INI").string()));
}

TEST_F(ClayStartTest, ThePrintedStartLinesReachTheHostsCommandLine) {
  ASSERT_EQ(Start(), 1);
  // The whole text is compared, so an additional message during a normal start would fail here as
  // well.
  EXPECT_EQ(CommandLineCapture(), u"\nLoading Pathora.  Please wait...\nPathora loaded.\n");
}

TEST_F(ClayStartTest, ProductLocationFormsOfTheProductFile) {
  const std::u16string module = ModuleFolderOfTest();
  const std::u16string absolute = U16((root_.path() / "elsewhere").string());
  struct Case {
    std::u16string Value;
    std::u16string Folder;
  };
  // With the module folder bin/, "..\data" is appended unresolved and so lands in the root's data
  // folder. A leading ".\" or "./" is dropped, giving bin/data. A dot followed by a name gives the
  // module folder alone, and an absolute path is taken as it is.
  const Case cases[] = {
      {u"..\\data", module + u"..\\data"}, {u".\\data", module + u"data"}, {u"./data", module + u"data"},
      {u".data", module},                  {absolute, absolute},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.Value));
    // The product file is read during the start, so the value is replaced before Start, and the
    // row ends with a ShutDown to let the next one start afresh.
    Ini(Bin() / "BRDL.ini", u"Settings", u"ProductApplicationDataDir", c.Value);
    ASSERT_EQ(Start(), 1);
    EXPECT_EQ(std::u16string(Settings->ProductApplicationDataDir), c.Folder);
    EXPECT_TRUE(platform::DirectoryExists(c.Folder));
    ShutDown();
  }
  // Confirms with the file system's own view where the relative forms ended up: one beside bin and
  // one inside it.
  EXPECT_TRUE(fs::is_directory(root_.path() / "data"));
  EXPECT_TRUE(fs::is_directory(Bin() / "data"));
}

TEST_F(ClayStartTest, TheFirstUserIniMovesTheIniFolder) {
  const fs::path moved = root_.path() / "SharedSettings";
  Ini(UserSettings() / "ORV.INI", u"Settings", u"INIFileDir", U16(moved.string()));
  // The log is switched on in the moved ini alone, so a log file shows that the second ini was
  // read after the first had named its folder.
  Ini(moved / "ORV.INI", u"Settings", u"EventLogEnabled", u"1");
  ASSERT_EQ(Start(), 1);
  // The ini value has no trailing separator; the start adds it.
  EXPECT_EQ(Native(Settings->INIFileDir), U16(moved.string() + "/"));
  EXPECT_EQ(Native(Settings->UserINIFile), U16((moved / "ORV.INI").string()));
  EXPECT_TRUE(EndsWith(Native(Settings->SystemINIFile), u"SharedSettings/swpa230.INI"));
  // The second ini is the user ini: it enabled the log and holds the test.
  EXPECT_NE(ReadBytes(moved / "ORV.INI").find("AccessTest=1"), std::string::npos);
  // The first ini merely points onward. The access counter must not be written to it.
  EXPECT_EQ(ReadBytes(UserSettings() / "ORV.INI").find("AccessTest"), std::string::npos);
  // The log stays in the user's settings folder.
  EXPECT_EQ(ReadBytes(UserSettings() / "log.csv").rfind("Time, File,Line,Debug,Data 1,Data 2,Data 3,Data 4\r\n", 0), 0u);
  EXPECT_FALSE(fs::exists(moved / "log.csv"));
}

TEST_F(ClayStartTest, UnitsAndDrivingSideFollowTheLocale) {
  struct Case {
    const char16_t* Measure;  // null: the query fails
    int32_t Country;          // 0: the query fails
    int32_t Units;
    int32_t DrivingConvention;
  };
  // Units are 2 for imperial and 1 for metric; the convention is 2 for left-hand driving and 1 for
  // right-hand. The two queries count separately: in the row without a measure, country 61 still
  // gives left-hand driving.
  const Case cases[] = {
      {u"1", 1, 2, 1},      // US measure in the United States: imperial, right-hand
      {u"0", 44, 1, 2},     // metric in the United Kingdom: left-hand
      {u"0", 0, 1, 1},      // no country: the default side stays
      {nullptr, 61, 1, 2},  // no measurement system: metric
      {u"0", 66, 1, 2},     // Thailand, by the code its locale answers
      {u"0", 49, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Country);
    services_.measurementAnswers = c.Measure != nullptr;
    // The empty text is a filler for the null row; the answer flag set just before makes the query
    // fail.
    services_.measurement = c.Measure ? c.Measure : u"";
    services_.countryAnswers = c.Country != 0;
    services_.country = c.Country;
    ASSERT_EQ(Start(), 1);
    EXPECT_EQ(Settings->MeasurementSystem, c.Units);
    EXPECT_EQ(Settings->DefaultDrawingSettings.DrivingConvention, c.DrivingConvention);
    // The default drawing's unit has to follow the measurement system: ID 21 for imperial and 12
    // for metric.
    EXPECT_EQ(Settings->DefaultDrawingSettings.DrawingUnits->UnitID, c.Units == 2 ? 21 : 12);
    ShutDown();
  }
}

TEST_F(ClayStartTest, AUserIniThatCannotBeWrittenStopsTheStart) {
  // A settings export file that the failed start must not read.
  ASSERT_EQ(Start(), 1);
  // The file is written while the first, successful start is still running, because exporting
  // needs the engine. Its title would betray a later read.
  WriteSettingsFile(UserSettings() / "swpa230.KTX", [](DrawingSettings* s) { Titled(s, u"From the file"); });
  ShutDown();
  // The ini file left by the first start has to go before a folder of the same name can be
  // created.
  fs::remove(UserSettings() / "ORV.INI");
  // A folder in the file's place blocks the write whatever rights the test runs with, which a
  // read-only mark might not do.
  fs::create_directories(UserSettings() / "ORV.INI");  // a folder where the file should be

  EXPECT_EQ(Start(), -1);
  // A refused start still leaves the record in place, so its folder can be named in the expected
  // message and its defaults can be inspected.
  ASSERT_NE(Settings, nullptr);
  const std::u16string message = u"Users of Pathora need full access rights to the directory " +
                                 std::u16string(Settings->INIFileDir);
  EXPECT_NE(CommandLineCapture().find(message), std::u16string::npos) << U8(CommandLineCapture());
  // Neither the file's title nor any report may be present: the start has to end before it reads
  // the export file and also before it builds its own four reports.
  EXPECT_NE(std::u16string(Settings->DefaultDrawingSettings.ProjectTitle), u"From the file");
  EXPECT_EQ(Settings->DefaultDrawingSettings.MainReports.Head, nullptr);
  // The modules were registered once, inside the CLAY start.
  EXPECT_EQ(CountLListElements(&Settings->ObjectKindRegistry), 4);
}

TEST_F(ClayStartTest, SettingsKeptInTheDocumentsFolder) {
  ASSERT_EQ(Start(), 1);
  // Two files with different titles stand in the two folders, so the title found after the next
  // start tells which one was read.
  WriteSettingsFile(UserSettings() / "swpa230.KTX", [](DrawingSettings* s) { Titled(s, u"Ini folder"); });
  WriteSettingsFile(DocumentsSettings() / "swpa230.KTX", [](DrawingSettings* s) { Titled(s, u"Documents"); });
  ShutDown();
  // Written after the shut-down, so that the next start is the first to see the switch.
  Ini(UserSettings() / "ORV.INI", u"Settings", u"UseMyDocumentsFolder", u"1");

  ASSERT_EQ(Start(), 1);
  EXPECT_EQ(Settings->CurrentSystemINIFile, Settings->MyDocumentsSystemINIFile);
  EXPECT_EQ(Settings->ActiveSettingsExport, Settings->MyDocumentsSettingsExportPath);
  EXPECT_EQ(std::u16string(Settings->DefaultDrawingSettings.ProjectTitle), u"Documents");

  // Without the documents copy the ini folder's file is read.
  ShutDown();
  // The switch stays on and the ini folder's file is still there, so this start exercises the
  // fallback from one folder to the other.
  fs::remove(DocumentsSettings() / "swpa230.KTX");
  ASSERT_EQ(Start(), 1);
  EXPECT_EQ(std::u16string(Settings->DefaultDrawingSettings.ProjectTitle), u"Ini folder");
}

// Settings kept in the documents folder need "My Pathora Data" there: when it
// cannot be made (a file stands in its place) the start ends with message
// 10068 naming that folder with its trailing separator, and -1, before the
// settings file is read.
TEST_F(ClayStartTest, ADocumentsFolderThatCannotBeMadeStopsTheStart) {
  ASSERT_EQ(Start(), 1);
  WriteSettingsFile(UserSettings() / "swpa230.KTX", [](DrawingSettings* s) { Titled(s, u"From the file"); });
  ShutDown();
  Ini(UserSettings() / "ORV.INI", u"Settings", u"UseMyDocumentsFolder", u"1");
  // The first start has filled this folder, and a plain remove fails on a folder with contents.
  fs::remove_all(root_.path() / "Documents/My Pathora Data");
  // The unnamed stream closes at the end of the statement, so the file is complete on disk before
  // the start meets it.
  std::ofstream(root_.path() / "Documents/My Pathora Data") << "not a folder";

  EXPECT_EQ(Start(), -1);
  ASSERT_NE(Settings, nullptr);
  // Built from the platform's folder path with backslashes and not from root_, because the message
  // carries the path in the engine's form.
  const std::u16string folder =
      platform::KnownFolderPath(platform::KnownFolder::Documents) + u"\\My Pathora Data\\";
  EXPECT_NE(CommandLineCapture().find(u"Users of Pathora need full access rights to the directory " + folder),
            std::u16string::npos)
      << U8(CommandLineCapture());
  // As with the unwritable ini, the title and the empty report list show that the start stopped
  // before reading the file and before making default reports.
  EXPECT_NE(std::u16string(Settings->DefaultDrawingSettings.ProjectTitle), u"From the file");
  EXPECT_EQ(Settings->DefaultDrawingSettings.MainReports.Head, nullptr);
}

TEST_F(ClayStartTest, WithoutASettingsFileTheDefaultsGetFourReports) {
  ASSERT_EQ(Start(), 1);
  const DrawingSettings& defaults = Settings->DefaultDrawingSettings;
  std::vector<const MainReport*> reports;
  // The links live in the header of each record, so the walk goes through HeaderOf; list order is
  // the order checked below.
  for (void* r = defaults.MainReports.Head; r; r = HeaderOf(r)->Next) reports.push_back(static_cast<MainReport*>(r));
  ASSERT_EQ(reports.size(), 4u);
  EXPECT_EQ(ReportTitle(reports[0]), u"Body and Chassis Envelopes");
  EXPECT_EQ(ReportTitle(reports[1]), u"Spaced Vehicle Outlines");
  EXPECT_EQ(ReportTitle(reports[2]), u"Hatched Body Envelope");
  EXPECT_EQ(ReportTitle(reports[3]), u"Clearance Envelope");
  EXPECT_EQ(std::string(reports[1]->Title->Header.SourceFile), "..\\clay\\CLAY_MAIN");
  // The title's header keeps the source name and line handed to the call that made it, so this
  // number is fixed by an argument and not by the place of the code.
  EXPECT_EQ(reports[1]->Title->Header.SourceLine, 1601);
  // The first stays as copied; the others are switched off and show what
  // their names say on the body outline (group -2) and hide the chassis
  // envelope where they hatch or space the body.
  EXPECT_EQ(reports[0]->Flags & 1, 1);
  for (int32_t i = 1; i < 4; ++i) EXPECT_EQ(reports[i]->Flags & 1, 0) << i;
  // Both conditions are needed, since the record type alone does not say which shape group an
  // outline report draws. Returns null when no sub-report fits.
  auto body = [](const MainReport* report) -> SubReport_Header* {
    for (void* s = report->SubReports.Head; s; s = HeaderOf(s)->Next) {
      auto* sub = static_cast<SubReport_Header*>(s);
      if (sub->Header.StructID == kSubReportOutlineWithLoci && sub->ShapeGroupTypeID == -2) return sub;
    }
    return nullptr;
  };
  auto chassis = [](const MainReport* report) -> SubReport_Header* {
    for (void* s = report->SubReports.Head; s; s = HeaderOf(s)->Next)
      if (HeaderOf(s)->StructID == kSubReportChassis) return static_cast<SubReport_Header*>(s);
    return nullptr;
  };
  // The checks below use both results without looking for null, so a missing sub-report has to
  // stop the test here.
  for (const MainReport* report : reports) ASSERT_TRUE(body(report) && chassis(report));
  // Spaced outlines are on when their attributes are enabled; the flag word's
  // bit 0 stays what it was copied as.
  EXPECT_EQ(body(reports[0])->SpacedOutlineAttributes.ReportFlags & 1, 0);
  EXPECT_EQ(body(reports[1])->SpacedOutlineAttributes.ReportFlags & 1, 1);
  EXPECT_EQ(body(reports[1])->SpacedOutlineFlags, body(reports[0])->SpacedOutlineFlags);
  EXPECT_EQ(EnvelopesOf(body(reports[2]))->EnvelopeFlags & 0x8, 0x8);
  EXPECT_EQ(EnvelopesOf(body(reports[3]))->EnvelopeOffset1Attributes.ReportFlags & 1, 1);
  // The first report is the unchanged pattern. Its offset envelope being off shows that the fourth
  // report's was switched on after copying.
  EXPECT_EQ(EnvelopesOf(body(reports[0]))->EnvelopeOffset1Attributes.ReportFlags & 1, 0);
  EXPECT_EQ(EnvelopesOf(chassis(reports[0]))->EnvelopeAttributes.ReportFlags & 1, 1);
  EXPECT_EQ(EnvelopesOf(chassis(reports[1]))->EnvelopeAttributes.ReportFlags & 1, 0);
  EXPECT_EQ(EnvelopesOf(chassis(reports[2]))->EnvelopeAttributes.ReportFlags & 1, 0);
  EXPECT_EQ(EnvelopesOf(chassis(reports[3]))->EnvelopeAttributes.ReportFlags & 1, 1);
  EXPECT_EQ(defaults.VehiclePool, nullptr);
}

TEST_F(ClayStartTest, TheSettingsFileReplacesTheDefaultsWithoutItsPools) {
  ASSERT_EQ(Start(), 1);
  // The lambda captures nothing, which lets it convert to the plain function pointer that
  // WriteSettingsFile takes. The reports that the new settings already hold are released first, so
  // the file contains the two added below and no others.
  WriteSettingsFile(UserSettings() / "swpa230.KTX", [](DrawingSettings* s) {
    Titled(s, u"From the file");
    while (auto* report = static_cast<MainReport*>(s->MainReports.Head)) ReleaseMainReport(&report);
    for (const char16_t* title : {u"Mine A", u"Mine B"}) {
      // Receives the addresses of the list's head and tail and adds at the end, so "Mine A" is
      // expected at the head and "Mine B" at the tail after reading back.
      MainReport* report = AddMainReport(1, s, nullptr, &s->MainReports.Head, &s->MainReports.Tail, nullptr);
      CopyTosChar(kTest, __LINE__, &report->Title, title);
    }
    // Contents that the defaults then own until the shut-down frees them.
    auto* command = AllocateRecord<ScriptCommandDetails>(kStructIdScriptCommandDetails, kTest, __LINE__);
    CopyText(command->Command, kSettingsCommandChars, u"DRIVE");
    AddToLList(command, &s->ScriptCommands);
    CopyTosChar(kTest, __LINE__, &s->SurfaceName, u"Ground");
    CopyTosChar(kTest, __LINE__, &s->ArcadyFilePath, u"C:\\Capacity\\Site.arc8");
  });
  ShutDown();
  ASSERT_EQ(Start(), 1);
  const DrawingSettings& defaults = Settings->DefaultDrawingSettings;
  EXPECT_EQ(std::u16string(defaults.ProjectTitle), u"From the file");
  // Two, not four or six: reports from the file take the place of the start's own and are not
  // added to them.
  ASSERT_EQ(CountLListElements(&defaults.MainReports), 2);
  EXPECT_EQ(ReportTitle(defaults.MainReports.Head), u"Mine A");
  EXPECT_EQ(ReportTitle(defaults.MainReports.Tail), u"Mine B");
  EXPECT_EQ(CountLListElements(&defaults.ScriptCommands), 1);
  // A lower bound, because this test adds no zones itself and leaves their exact number open.
  EXPECT_GE(CountLListElements(&defaults.ParkingLayoutZones), 1);
  EXPECT_EQ(sCharString(defaults.SurfaceName), u"Ground");
  // The vehicle, parking, boarding bridge and junction pools must stay null in the defaults
  // although the rest of the file's settings were taken over.
  EXPECT_EQ(defaults.VehiclePool, nullptr);
  EXPECT_EQ(defaults.ParkingStandardPool, nullptr);
  EXPECT_EQ(defaults.BoardingBridgePool, nullptr);
  EXPECT_EQ(defaults.JunctionStandardPool, nullptr);
}

// The settings export file is read for its settings alone: drawing objects
// filed beside them stay out of the defaults.
TEST_F(ClayStartTest, ObjectsFiledBesideTheSettingsStayOutOfTheDefaults) {
  ASSERT_EQ(Start(), 1);
  char owner = 0;
  DrawingSettings* settings = AllocateDrawingSettings(&owner, 0);
  ASSERT_NE(settings, nullptr);
  Titled(settings, u"With objects");
  ParkingRowDetails* row = nullptr;
  AirportStand* stand = nullptr;
  ASSERT_EQ(CreateParkingRow(0, settings, &row), 1);
  ASSERT_EQ(CreateAirportStand(0, settings, &stand), 1);
  // Makes sure that both objects were in the settings when the file was written; without this, the
  // count of 0 at the end could pass for the wrong reason.
  ASSERT_EQ(CountLListElements(&settings->Objects), 2);
  fs::create_directories(UserSettings());
  EXPECT_EQ(WriteOutExportedData(settings, U16((UserSettings() / "swpa230.KTX").string()).c_str(), 0, 1, 0), 1);
  while (auto* object = static_cast<CorvaldCadEntity*>(settings->Objects.Head)) DropCorvaldCadEntityData(&object);
  // The objects were dropped one by one from the head of the list just before, so the settings are
  // released with an empty object list.
  ReleaseDrawingSettings(&settings);
  ShutDown();

  ASSERT_EQ(Start(), 1);
  const DrawingSettings& defaults = Settings->DefaultDrawingSettings;
  EXPECT_EQ(std::u16string(defaults.ProjectTitle), u"With objects");
  EXPECT_EQ(CountLListElements(&defaults.Objects), 0);
}

// A settings record set of a later version than this build.
int32_t WriteNewerSettings(WriteStreamDetails* writer, const char16_t*, DrawingSettings*, int32_t) {
  // Nothing but the version is written, so the refusal has to rest on this one value. A reader
  // that went on would find neither a title nor reports.
  return WriteLongToStream(writer, u"DataVersion", 190011);
}

TEST_F(ClayStartTest, ANewerSettingsFileIsRefusedOnceAndTheDefaultsStay) {
  ASSERT_EQ(Start(), 1);
  char owner = 0;
  DrawingSettings* settings = AllocateDrawingSettings(&owner, 0);
  // The usual set of export functions with one replaced: the file around the settings is written
  // as normal, and only the settings record set differs.
  ExportDataFunctions functions = OwnerExportDataFunctions();
  functions.WriteSettings = WriteNewerSettings;
  ASSERT_EQ(WriteOutExportedDataWith(functions, settings, U16((UserSettings() / "swpa230.KTX").string()).c_str(), 0,
                                     1, 0),
            1);
  ReleaseDrawingSettings(&settings);
  ShutDown();

  ASSERT_EQ(Start(), 1);
  const std::u16string message = u"Your Pathora settings file contains data produced in a newer version of Pathora.";
  const std::u16string& printed = CommandLineCapture();
  const size_t first = printed.find(message);
  // Must stop the test when the message is absent: npos + 1 wraps to 0, and the next search would
  // then begin at the start of the text.
  ASSERT_NE(first, std::u16string::npos) << U8(printed);
  EXPECT_EQ(printed.find(message, first + 1), std::u16string::npos);
  // The refusal does not end the start; it returns 1 and the defaults keep the four reports made
  // without a settings file.
  EXPECT_EQ(CountLListElements(&Settings->DefaultDrawingSettings.MainReports), 4);
  EXPECT_EQ(ReportTitle(Settings->DefaultDrawingSettings.MainReports.Head), u"Body and Chassis Envelopes");
}

TEST_F(ClayStartTest, ASecondClayStartOnlyWritesItsLogLine) {
  // The log has to be on, because the added line is the one visible trace of the second call.
  Ini(UserSettings() / "ORV.INI", u"Settings", u"EventLogEnabled", u"1");
  ASSERT_EQ(Start(), 1);
  const fs::path log = UserSettings() / "log.csv";
  const int32_t lines = CountLines(log);
  // A full start would raise the AccessTest counter in this file, so unchanged bytes prove that
  // the second call skipped that work.
  const std::string ini = ReadBytes(UserSettings() / "ORV.INI");
  EXPECT_EQ(InitialiseCLAYModule(kSystemSize, kInterfaceVersion, kGlobalDataCheck, Settings), 1);
  EXPECT_EQ(CountLines(log), lines + 1);
  const std::string text = ReadBytes(log);
  EXPECT_NE(text.rfind(",..\\clay\\CLAY_MAIN,1671,,1\r\n"), std::string::npos);
  EXPECT_EQ(ReadBytes(UserSettings() / "ORV.INI"), ini);
}

TEST_F(ClayStartTest, ASecondStartKeepsTheFirstLog) {
  Ini(UserSettings() / "ORV.INI", u"Settings", u"EventLogEnabled", u"1");
  ASSERT_EQ(Start(), 1);
  // Read before the shut-down. The equality below therefore also requires that shutting down adds
  // no line to the log.
  const std::string first = ReadBytes(UserSettings() / "log.csv");
  Restart();
  EXPECT_EQ(ReadBytes(UserSettings() / "lastlog.csv"), first);
  // The counter in the same ini goes from 1 to 2, which shows that the restart was a full one,
  // unlike the repeated CLAY call in the test above.
  EXPECT_NE(ReadBytes(UserSettings() / "ORV.INI").find("AccessTest=2"), std::string::npos);
}

// The start loads the libraries that autoload finds in its folders (here a
// vehicle library in the product's library folder), unless the user ini
// switches autoload off; the log shows the library read.
TEST_F(ClayStartTest, TheStartAutoloadsTheLibrariesOfItsFolders) {
  Ini(UserSettings() / "ORV.INI", u"Settings", u"EventLogEnabled", u"1");
  ASSERT_EQ(Start(), 1);
  const fs::path library = root_.path() / "ProgramData/Brindel/Pathora 2019/Library/Start Vehicles.KTL";
  // The start names the product's library folder without making it, so the test creates it before
  // writing the library.
  fs::create_directories(library.parent_path());
  LibraryFileDetails* made = nullptr;
  ASSERT_EQ(CreateLibraryDatabaseInMemory(nullptr, kLibraryInMemoryPool, u"Start Vehicles", &made), 1);
  ASSERT_EQ(WriteOutVehicleLibrary(made, U16(library.string()).c_str()), 1);
  // The library is closed before the shut-down, so the one counted later can have come from the
  // file alone.
  CloseLibraryDatabase(nullptr, &made);
  ShutDown();

  struct Case {
    const char* name;
    const char16_t* enabled;  // the user ini's switch; null: not set
    int32_t libraries;
  };
  // The order of the rows matters: the second writes its switch to the ini, where it stays, so the
  // default has to be tried first.
  const Case cases[] = {{"autoload by default", nullptr, 1}, {"switched off by the user", u"0", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.enabled) Ini(UserSettings() / "ORV.INI", u"Autoload", u"EnableAutoloadLibraries", c.enabled);
    ASSERT_EQ(Start(), 1);
    EXPECT_EQ(CountLListElements(&Settings->LibraryDatabases), c.libraries);
    // Guards the use of Head, which is null in the row that loads nothing.
    if (c.libraries == 1) {
      const auto* loaded = static_cast<const LibraryFileDetails*>(Settings->LibraryDatabases.Head);
      EXPECT_TRUE(EndsWith(loaded->FilePath, u"Start Vehicles.KTL"));
      EXPECT_NE(ReadBytes(UserSettings() / "log.csv").find("Start Vehicles.KTL,1\r\n"), std::string::npos);
    }
    ShutDown();
  }
}

}  // namespace

}  // namespace clay_start_test
}  // namespace
