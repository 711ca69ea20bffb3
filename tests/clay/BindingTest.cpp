/*
 * Checks how a module binds to the host's shared GlobalVariables record. The size, version and
 * check triple that the caller passes decides between 1 and -1, and a refusal leaves a text in the
 * message boxes, on the captured command line or in both. The fixture tests read those texts from
 * the state that EngineTest supplies and reach the record through the global Settings. The
 * remaining tests cover the version, beta and build date that stamping and registration leave in
 * the record, and the text built from them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clay/CLAY_Main.h"
#include "clay/CLAY_Messages.h"
#include "clay/CLAY_Version.h"
#include "db/DB_Main.h"
#include "drv/DRV_Main.h"
#include "dwg/DWG_Main.h"
#include "EngineFixture.h"
#include "jtn/JTN_Main.h"
#include "pbb/PBB_Main.h"
#include "prk/PRK_Main.h"
#include "rpt/RPT_Main.h"
#include "viz/VIZ_Main.h"

using testing_support::CommandLineCapture;
using testing_support::EngineTest;

namespace {

// A test that does not call AllowWindows gets its refusal texts on the command line, so the two
// kinds of test look for the message in different places.
class BindingTest : public EngineTest {
 protected:
  // Conditions under which a real window is shown.
  void AllowWindows() {
    MessageBoxesAllowed = true;
    // The handle is the number 1 and belongs to no loaded module. It has to be non-null for a
    // window to be shown, and TearDown takes it out again.
    Settings->UIModule = reinterpret_cast<ModuleHandle>(1);
  }
  void TearDown() override {
    // Both switches are reset before the base class tears down, so that its work runs without
    // windows and without the made-up handle in the record. Settings is tested first because it is
    // a global pointer that can be null.
    MessageBoxesAllowed = false;
    if (Settings) Settings->UIModule = nullptr;
    EngineTest::TearDown();
  }
};

TEST(BindingBeforeStartTest, HandsOutNullWithARightTriple) {
  // The pointer starts at address 8 so that the null afterwards proves that the call wrote to it.
  // The result is still 1: the triple alone decides it, even when there is no record to hand out
  // yet.
  GlobalVariables* record = reinterpret_cast<GlobalVariables*>(8);
  EXPECT_EQ(DLLSettingsPointer(kSystemSize, kInterfaceVersion, kGlobalDataCheck, &record), 1);
  EXPECT_EQ(record, nullptr);
}

TEST_F(BindingTest, TripleDecidesTheBinding) {
  AllowWindows();
  struct Case {
    int32_t size, version, check, result;
    const char16_t* box;
  };
  // A version one below the host's binds and one above is refused. The last row is wrong in all
  // three values and reports the size, which shows that the size is judged before the other two.
  const Case cases[] = {
      {kSystemSize, kInterfaceVersion, kGlobalDataCheck, 1, nullptr},
      {kSystemSize, kInterfaceVersion - 1, kGlobalDataCheck, 1, nullptr},
      {kSystemSize, kInterfaceVersion + 1, kGlobalDataCheck, -1, u"Load fail: DBX Version does not match hosts"},
      {kSystemSize, kInterfaceVersion, kGlobalDataCheck - 8, -1, u"Load fail: DBX Global Data does not match hosts"},
      {32, kInterfaceVersion + 1, kGlobalDataCheck - 8, -1, u"Load fail: DBX System Size does not match hosts"},
  };
  for (const Case& c : cases) {
    // The boxes pile up over the rows, so the list is emptied to let the count of one below speak
    // for this row alone.
    services_.boxes.clear();
    GlobalVariables* record = nullptr;
    EXPECT_EQ(DLLSettingsPointer(c.size, c.version, c.check, &record), c.result);
    EXPECT_EQ(record, Settings) << "the pointer is handed out whatever the checks say";
    // A null text marks a row that binds; such a row must leave no box at all.
    if (!c.box) {
      EXPECT_TRUE(services_.boxes.empty());
      continue;
    }
    // Asserted, not merely expected, because the next two lines index the list.
    ASSERT_EQ(services_.boxes.size(), 1u);
    EXPECT_EQ(services_.boxes[0].Text, c.box);
    EXPECT_EQ(services_.boxes[0].Caption, u"Brindel Pathora");
  }
}

TEST_F(BindingTest, MessageRoutesToTheCommandLineWithoutWindows) {
  AllowWindows();
  // A console host outranks AllowWindows: the same refusal that gave a box in the test above now
  // goes to the command line, with a line feed added to the text.
  Settings->ConsoleHost = 1;
  GlobalVariables* record = nullptr;
  EXPECT_EQ(DLLSettingsPointer(kSystemSize, kInterfaceVersion + 1, kGlobalDataCheck, &record), -1);
  EXPECT_TRUE(services_.boxes.empty());
  EXPECT_EQ(CommandLineCapture(), u"Load fail: DBX Version does not match hosts\n");
}

TEST_F(BindingTest, ModuleRegistrationsReportTheirMismatch) {
  struct Case {
    // The registrations share this signature and take the record itself, where DLLSettingsPointer
    // takes the address of a pointer to fill.
    int32_t (*registration)(int32_t, int32_t, int32_t, GlobalVariables*);
    int32_t size, version, check;
    const char16_t* printed;
  };
  // The rows pin the order of the checks. With 64, 1901 and 0 the size and version pass and the
  // data block is reported; with 63, 1901 and 0, or 64, 2000 and 0, the module is called out of
  // date although the check value is wrong too. The space after ":-" is absent in some texts and
  // has to match exactly.
  const Case cases[] = {
      {InitialiseDBModule, kSystemSize, kInterfaceVersion + 1, kGlobalDataCheck, u"Load Aborted:- DB.DLL is out of date."},
      {InitialiseDBModule, 64, 1901, 0, u"Load Aborted:- Global data block size mismatch in DB"},
      {InitialisePRKModule, 63, 1901, 0, u"Load Aborted:-PRK.DLL is out of date."},
      {InitialiseJTNModule, 64, 1901, 0, u"Load Aborted:- Global data block size mismatch in JTN"},
      {InitialiseDWGModule, 64, 2000, 0, u"Load Aborted:- DWG.DLL is out of date."},
      {InitialiseDRVModule, 64, 1902, kGlobalDataCheck, u"Load Aborted:- DRV.DLL is out of date."},
      {InitialiseDRVModule, 64, 1901, 0, u"Load Aborted:- Global data block size mismatch in DRV"},
      {InitialiseRPTModule, 65, 1901, kGlobalDataCheck, u"Load Aborted:- RPT.DLL is out of date."},
      {InitialiseRPTModule, 64, 1901, 0, u"Load Aborted:- Global data block size mismatch in RPT"},
      {InitialisePRKModule, 64, 1901, 0, u"Load Aborted:- Global data block size mismatch in PRK"},
      {InitialiseJTNModule, 64, 1902, kGlobalDataCheck, u"Load Aborted:- JTN.DLL is out of date."},
      {InitialisePBBModule, 64, 1902, kGlobalDataCheck, u"Load Aborted:-PBB.DLL is out of date."},
      {InitialisePBBModule, 64, 1901, 0, u"Load Aborted:- Global data block size mismatch in PBB"},
  };
  for (const Case& c : cases) {
    // The capture is one string that keeps growing, so it is emptied to compare this row's text as
    // a whole.
    CommandLineCapture().clear();
    EXPECT_EQ(c.registration(c.size, c.version, c.check, Settings), -1);
    EXPECT_EQ(CommandLineCapture(), c.printed);
  }
}

// A lower interface version binds; the registration stores the record it is
// given before any check, also when it then refuses.
TEST_F(BindingTest, ModuleRegistrationsTakeALowerVersionAndStoreTheRecordFirst) {
  // Registration overwrites the global Settings, so the engine's record is kept here and put back
  // after each round; otherwise TearDown would work on the wrong record.
  GlobalVariables* record = Settings;
  for (auto registration : {InitialiseDBModule, InitialiseDRVModule, InitialiseDWGModule, InitialiseJTNModule,
                            InitialisePBBModule, InitialisePRKModule, InitialiseRPTModule, InitialiseVIZModule}) {
    EXPECT_EQ(registration(64, 1900, kGlobalDataCheck, record), 1);
    // Static storage makes the record zero-filled and keeps it valid for as long as Settings may
    // point at it.
    static GlobalVariables other{};
    // Cleared first, so that finding &other afterwards proves that the refused call stored it.
    Settings = nullptr;
    EXPECT_EQ(registration(64, 1901, 0, &other), -1);
    EXPECT_EQ(Settings, &other);
    Settings = record;
  }
}

// Each module names itself through its details service: name, version 19.1
// build 1515 beta 0, size 64, debug 0, no revision text, the build date and
// the module's own build time.
TEST_F(BindingTest, EachModuleReportsItsDetails) {
  using Details = int32_t (*)(char16_t*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, char16_t*,
                              char16_t*, char16_t*, char16_t*);
  struct Case {
    Details details;
    const char16_t* name;
    const char16_t* buildTime;
  };
  const Case cases[] = {{GetCLAYDetails, u"CLAY", u"06:05:51"}, {GetDBDetails, u"DB", u"06:06:07"},
                        {GetDRVDetails, u"DRV", u"06:06:18"},   {GetDWGDetails, u"DWG", u"06:06:23"},
                        {GetJTNDetails, u"JTN", u"06:06:32"},   {GetPBBDetails, u"PBB", u"06:06:40"},
                        {GetPRKDetails, u"PRK", u"06:06:42"},   {GetRPTDetails, u"RPT", u"06:06:47"},
                        {GetVIZDetails, u"VIZ", u"06:06:48"}};
  for (const Case& c : cases) {
    // The revision starts as "x" so that the empty text expected below proves a write. The other
    // buffers start without contents and rely on the call to fill them.
    char16_t name[50], revision[50] = u"x", date[50], time[50], location[512];
    int32_t main = -1, sub = -1, build = -1, beta = -1, size = -1, debug = -1;
    ASSERT_EQ(c.details(name, &main, &sub, &build, &beta, &size, &debug, revision, date, time, location), 1);
    EXPECT_EQ(std::u16string(name), c.name);
    EXPECT_EQ(std::u16string(time), c.buildTime) << testing_support::U8(c.name);
    // Two spaces stand before the 3: this is the form of __DATE__, which pads a one-digit day with
    // a space.
    EXPECT_EQ(std::u16string(date), u"Oct  3 2019");
    EXPECT_EQ(std::u16string(revision), u"");
    EXPECT_EQ((std::vector<int32_t>{main, sub, build, beta, size, debug}),
              (std::vector<int32_t>{19, 1, 1515, 0, 64, 0}));
    // Every output may be left out.
    EXPECT_EQ(c.details(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                        nullptr),
              1);
  }
}

// CLAY reports one refusal twice, with different texts: the box carries the "Load fail" wording
// and the command line the "Load Aborted" wording, even though windows are allowed.
TEST_F(BindingTest, ClayRefusalShowsItsBoxAndMessage) {
  AllowWindows();
  EXPECT_EQ(InitialiseCLAYModule(kSystemSize, kInterfaceVersion + 1, kGlobalDataCheck, Settings), -1);
  ASSERT_EQ(services_.boxes.size(), 1u);
  EXPECT_EQ(services_.boxes[0].Text, u"Load fail: CLAY Version does not match hosts");
  EXPECT_EQ(CommandLineCapture(), u"Load Aborted:-CLAY.DLL is out of date.");
}

TEST(VersionStampingTest, RecordKeepsTheHighestVersion) {
  struct Case {
    int32_t main, sub, build, differs;
    int32_t wantMain, wantSub, wantBuild;
  };
  // Main, sub and build are compared in that order. Thus 19.0.9000 loses to 19.1.1515 because the
  // sub version settles it before the larger build number counts.
  const Case cases[] = {
      {19, 1, 1515, 0, 19, 1, 1515},  // the same build: nothing differs
      {19, 1, 1600, 1, 19, 1, 1600},  // a later build of ours is kept
      {19, 1, 1400, 1, 19, 1, 1515},
      {20, 0, 0, 1, 20, 0, 0},        // a later major version is kept whole
      {19, 0, 9000, 1, 19, 1, 1515},  // an earlier minor takes ours
  };
  for (const Case& c : cases) {
    // The rows share one static record, so each field that an earlier row may have changed is set
    // anew.
    GlobalVariables* record = StaticGlobalVariables();
    record->VersionMain = c.main;
    record->VersionSub = c.sub;
    record->VersionBuild = c.build;
    // Beta and build date equal those of this build, which leaves the version numbers as the sole
    // cause of a difference.
    record->Beta = 0;
    record->BuildDate = 20191003;
    record->VersionDiffers = 0;
    StampVersion(record);
    EXPECT_EQ(record->VersionDiffers, c.differs) << c.main << "." << c.sub << "." << c.build;
    EXPECT_EQ(record->VersionMain, c.wantMain);
    EXPECT_EQ(record->VersionSub, c.wantSub);
    EXPECT_EQ(record->VersionBuild, c.wantBuild);
    // Stamping again changes nothing more.
    const int32_t build = record->VersionBuild;
    StampVersion(record);
    EXPECT_EQ(record->VersionBuild, build);
  }
  // Tests that run without the fixture may count on a null Settings, as the one that expects a
  // null record before a start does.
  Settings = nullptr;
}

// The record keeps the larger beta number and the later build date of the
// parts that bound to it; a second registration of the same module changes
// nothing further.
TEST_F(BindingTest, RegistrationKeepsTheLargerBetaAndTheLaterBuildDate) {
  struct Case {
    int32_t beta, buildDate;
    int32_t wantBeta, wantBuildDate;
    const char16_t* text;
  };
  // This build has beta 0 and date 20191003. In the first row beta 3 wins and adds "Beta" to the
  // text; in the second the later 20200101 stays; in the third 20190101 gives way to 20191003.
  const Case cases[] = {
      {3, 20191003, 3, 20191003, u"19.01.1515Beta(20191003)"},
      {0, 20200101, 0, 20200101, u"19.01.1515(20200101)"},
      {0, 20190101, 0, 20191003, u"19.01.1515(20191003)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.buildDate);
    // The version is set to this build's own, so VersionDiffers can become 1 through the beta
    // number or the date alone.
    Settings->VersionMain = 19;
    Settings->VersionSub = 1;
    Settings->VersionBuild = 1515;
    Settings->Beta = c.beta;
    Settings->BuildDate = c.buildDate;
    Settings->VersionDiffers = 0;
    ASSERT_EQ(InitialiseDBModule(kSystemSize, kInterfaceVersion, kGlobalDataCheck, Settings), 1);
    EXPECT_EQ(Settings->VersionDiffers, 1);
    EXPECT_EQ(Settings->Beta, c.wantBeta);
    EXPECT_EQ(Settings->BuildDate, c.wantBuildDate);
    EXPECT_EQ(std::u16string(Settings->VersionText), c.text);
    // A copy is needed, since the second registration may write the text in the record again.
    const std::u16string text(Settings->VersionText);
    ASSERT_EQ(InitialiseDBModule(kSystemSize, kInterfaceVersion, kGlobalDataCheck, Settings), 1);
    EXPECT_EQ(Settings->VersionMain, 19);
    EXPECT_EQ(Settings->VersionSub, 1);
    EXPECT_EQ(Settings->VersionBuild, 1515);
    EXPECT_EQ(Settings->Beta, c.wantBeta);
    EXPECT_EQ(Settings->BuildDate, c.wantBuildDate);
    EXPECT_EQ(std::u16string(Settings->VersionText), text);
  }
}

TEST(VersionTextTest, BuildVersionNumberAndBuildDate) {
  char16_t text[64];
  // Sub and build are padded to two digits, so 1 gives 01 and 5 gives 05. A date of 0 leaves out
  // the bracketed part, and the last call shows that beta 2 adds the word without its number.
  BuildVersionNumber(19, 1, 1515, 0, 0, 20191003, text);
  EXPECT_EQ(std::u16string(text), u"19.01.1515(20191003)");
  BuildVersionNumber(19, 1, 0, 0, 0, 0, text);
  EXPECT_EQ(std::u16string(text), u"19.01.00 Dev");
  BuildVersionNumber(19, 1, 5, 2, 1, 0, text);
  EXPECT_EQ(std::u16string(text), u"19.01.05Beta Debug");
  EXPECT_EQ(GetBuildDate("Oct  3 2019"), 20191003);
  // The number is year * 10000 + month * 100 + day. An unknown month counts as 0, giving 20190003,
  // and a text that ends after the month has year and day 0, so "Oct" gives 10 * 100 = 1000.
  EXPECT_EQ(GetBuildDate("Xyz  3 2019"), 20190003);
  EXPECT_EQ(GetBuildDate("Oct"), 1000);
}

}  // namespace
