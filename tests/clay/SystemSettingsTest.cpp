/*
 * Checks how one settings block is filled from a system ini, a user ini and a product ini. The
 * fixture points the shared Settings record at files in a temporary folder and applies the key
 * defaults; a test then writes ini text, calls Read and looks at the stored block. Reading does
 * not start from a clean block: for a number of keys a missing entry leaves what the field already
 * held, so tests preset fields first and order matters. The derived fixture at the end adds
 * message boxes and a UI module for the access test, which writes a count to the user ini and
 * reads it back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "EngineFixture.h"
#include "clay/CLAY_Colours.h"
#include "clay/CLAY_Ini.h"
#include "clay/CLAY_Messages.h"
#include "clay/CLAY_SystemSettings.h"
#include "clay/CLAY_Text.h"
#include "platform/dialogs.h"
#include "platform/folders.h"

using testing_support::EngineTest;
using testing_support::TempDir;
using testing_support::U16;
using testing_support::U8;

namespace {

// Binary mode keeps the "\r\n" ends and single bytes such as 0xF3 exactly as the tests spell them.
// The stream is a temporary that closes at the end of the statement, so the text is on disk before
// the next read. Opening truncates, so a second call for the same path replaces the earlier text
// instead of adding to it.
void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Guards the table that drives both the defaults and the reading: a name entered twice fails the
// set insertion, and a field offset outside the key-driven part of the block fails the comparison
// with LineTypes.
TEST(SettingKeyTableTest, EveryKeyOnceWithAFieldInsideTheBlock) {
  std::set<std::u16string> seen;
  int32_t texts = 0;
  for (int32_t i = 0; i < SystemSettingKeyCount(); ++i) {
    const SettingKey& key = SystemSettingKeys()[i];
    // The file and the section are part of the name because one key may stand in both files:
    // EnableAutoloadLibraries is read from [System Settings] of the system ini and from [Autoload]
    // of the user ini. A null Section marks the per-user section, whose real name depends on the
    // login and so cannot be in the table.
    const std::u16string name = DecimalText(static_cast<int>(key.File)) + u"/" +
                                (key.Section ? key.Section : u"<user>") + u"/" + key.Key;
    EXPECT_TRUE(seen.insert(name).second) << U8(name);
    // The switch has no field in the block to check; its result shows up in
    // Settings->HiddenTestingMode.
    if (key.Kind == SettingKind::TestingSwitch) continue;
    EXPECT_LT(key.Field, offsetof(SystemSettings, LineTypes)) << U8(name);
    if (key.Kind == SettingKind::Text) {
      ++texts;
      // Capacity counts char16_t units including the terminator, so a field of 250 holds at most
      // 249 characters.
      EXPECT_TRUE(key.Capacity == 512 || key.Capacity == 250 || key.Capacity == 50) << U8(name);
      // Field is a byte offset, so the capacity is scaled first: a text of 50 units takes 100
      // bytes, and its end may touch LineTypes but not pass it.
      EXPECT_LE(key.Field + key.Capacity * sizeof(char16_t), offsetof(SystemSettings, LineTypes));
    }
  }
  // The system ini: 66 keys of [System Settings] (the explorer column pairs
  // as one entry), its 38 window keys and 2 texts, 17 keys of the other
  // sections and the per-user section; the user ini: the testing switch, 6
  // [System Settings] keys, the 11 [Autoload] switches and 11 [ArcadyLink]
  // keys.
  EXPECT_EQ(SystemSettingKeyCount(), 152);
  EXPECT_EQ(texts, 14);
}

class SystemSettingsTest : public EngineTest {
 protected:
  // The paths must be in place before the defaults are applied, because some defaults come from
  // them: LibraryDirectory takes PublicLibraryDir, and the pass phrase is looked up in BRDL.ini
  // under ModuleFolder.
  void SetUp() override {
    EngineTest::SetUp();
    const std::string root = dir_.path().string();
    CopyText(Settings->INIFileDir, 512, U16(root + "/settings/"));
    CopyText(Settings->UserINIFile, 512, U16(root + "/settings/ORV.INI"));
    CopyText(Settings->SystemINIFile, 512, U16(root + "/settings/swpa230.INI"));
    // The per-user section is looked up in the current system ini, which starts out as the same
    // file that Read passes; one test below separates the two.
    Settings->CurrentSystemINIFile = Settings->SystemINIFile;
    CopyText(Settings->ModuleFolder, 512, U16(root + "/module/"));
    CopyText(Settings->PublicLibraryDir, 512, U16(root + "/public/Pathora/Library"));
    // The folder exists but holds no ini yet, so a test that writes none reads with its files
    // absent.
    std::filesystem::create_directories(dir_.path() / "settings");
    ApplySystemSettingsKeyDefaults(&Stored());
  }
  // Returns a reference into the shared record, so one taken before Read shows the values after
  // it.
  static SystemSettings& Stored() { return Settings->StoredSystemSettings; }
  // Each call replaces the whole system ini; keys from an earlier call in the same test are gone.
  void System(const std::string& text) { WriteFile(dir_.path() / "settings" / "swpa230.INI", text); }
  void User(const std::string& text) { WriteFile(dir_.path() / "settings" / "ORV.INI", text); }
  void Product(const std::string& text) { WriteFile(dir_.path() / "module" / "BRDL.ini", text); }
  // Only the system ini is passed; the user ini is found through Settings->UserINIFile. A failed
  // ASSERT here returns from Read alone, and the test body goes on. Fields are not reset first, so
  // results of an earlier Read can persist.
  static void Read() { ASSERT_EQ(ReadSettingsFromINIFile(Settings->SystemINIFile), 1); }
  TempDir dir_;
};

// SetUp has already applied the defaults, so the first part looks at the block before any reading
// takes place.
TEST_F(SystemSettingsTest, DefaultsOfTheKeyTable) {
  const SystemSettings& s = Stored();
  EXPECT_EQ(s.EnableAutoloadLibraries, 1);
  for (int32_t flags : s.AutoLoadDataTypeFlags) EXPECT_EQ(flags, 63);
  EXPECT_EQ(s.ForceEntitiesToTopOnUpdate, 1);
  EXPECT_EQ(s.ShowDialogs, -1);
  EXPECT_EQ(s.FollowSegmentLength, 2500000);
  EXPECT_EQ(s.ClearanceDistance, -500000);
  EXPECT_EQ(s.LinkFlags, 514);
  EXPECT_EQ(s.ActivePathSnapFlags, 15);
  EXPECT_EQ(s.UseNoneTrigEnvCode, 3);
  EXPECT_EQ(s.ManualDriveControlBKColour, GetRGBColour(5));
  EXPECT_EQ(s.ManualDriveControlFGColour, GetRGBColour(1));
  EXPECT_EQ(s.ManualDriveControlTrailsColour, GetRGBColour(5));
  // The conversion to a string makes this a comparison of text; the bare array would be compared
  // by address.
  EXPECT_EQ(std::u16string(s.LinkApplicationName), u"Arcady");
  EXPECT_EQ(std::u16string(s.RegistryExtension), u".ARC7");
  EXPECT_EQ(std::u16string(s.MinVersion), u"7.1.0.0");
  EXPECT_EQ(std::u16string(s.LinkServerAddress), u"127.0.0.1:9050");
  EXPECT_EQ(std::u16string(s.LibraryDirectory), std::u16string(Settings->PublicLibraryDir));
  EXPECT_EQ(std::u16string(s.SharedDataDirectory), u"");
  EXPECT_EQ(s.MaxTrailerSlope, 0.0);
  // The zero at column 4 matters beyond its own value: it is what ends the reading of columns when
  // the ini names none.
  const int32_t columns[6] = {-1, 1, 2, 11, 0, 0};
  for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(s.ExplorerColumn[i], columns[i]) << i;
  // No ini file at all: the defaults stay, and LinkFlags gains and loses its bits.
  Read();
  EXPECT_EQ(Stored().FollowSegmentLength, 2500000);
  // Reading sets bit 128 and clears bit 256. The default 514 is 512 + 2, so it has no 256 to lose
  // and becomes 514 + 128 = 642.
  EXPECT_EQ(Stored().LinkFlags, 642);
  EXPECT_EQ(Settings->HiddenTestingMode, 0);
}

// Every whole-number key of both ini files takes its own default, whatever
// the field held before.
TEST_F(SystemSettingsTest, EveryWholeNumberKeyTakesItsDefault) {
  SystemSettings& s = Stored();
  // Holding the address of the field lets one table serve twice: to spoil every listed field and
  // then to check it.
  struct Case {
    const char* Key;
    int32_t* Field;
    int32_t Want;
  };
// The name is used once as text for the failure message and once as the member, so the two cannot
// drift apart. W is the short form for a default of 0.
#define K(name, want) {#name, &s.name, want}
#define W(name) {#name, &s.name, 0}
  const Case cases[] = {
      K(EnableAutoloadLibraries, 1), K(RegisterCommands, 1), K(LoadMenuOnStartUp, 1), K(AutoSaveLibraryChanges, 0),
      K(UserUILanguageID, 0), K(LibrarySortedColumn, 0), K(LibrarySortAscendingOrder, 1), K(ShowDiagram, 1),
      K(ViewAutoPanDistance, 50000), K(ViewAutoRotateFollowingAutoPan, 0), K(ViewAutoRotateBearing, 2),
      K(ViewAutoPanFollowingAutoRotate, 0), K(MouseWheelFunctionsNeedCtrlKey, 0), K(ManualDriveSwapButtons, 0),
      K(ManualDriveHoldToDrive, 0), K(ManualDriveLinearSpeed, 0), K(ManualDriveLinearSteering, 0),
      K(ManualDriveControlBKColour, GetRGBColour(5)), K(ManualDriveControlFGColour, GetRGBColour(1)),
      K(ManualDriveControlTrailsColour, GetRGBColour(5)), K(ManualDriveControlInitialPosition, 5),
      K(ManualDriveAutoUndoDistance, 2500000), K(ManualDriveShowTrail, 0), K(DriveShowReportAOutlinesFlags, 1),
      K(DriveShowReportBOutlinesFlags, 0), K(ClearanceDistance, -500000), K(LimitSteeringMode, 0),
      K(LimitSteeringRadius, 0), K(LimitSteeringRadiusBasis, 0), K(FrontOverturnDistance, -1000000),
      K(SideOverturnDistance, -1000000), K(FastDraw, 1), K(AutoDriveMinFakeGripDistance, 2000000),
      K(CatsWhiskersShow, 0), K(CatsWhiskersSectionStartShow, 1), K(CatsWhiskersSectionStartPercent1, -80000),
      K(CatsWhiskersSectionStartPercent2, 100000), K(CatsWhiskersSectionEndShow, 1),
      K(CatsWhiskersSectionEndPercent1, -80000), K(CatsWhiskersSectionEndPercent2, 100000), K(DriveSnap, 1),
      K(FollowOptimisePoints, 1), K(FollowPreTurn, 1), K(FollowDirection, 2), K(FollowPosition, 0), K(FollowMode, 1),
      K(FollowSegmentLength, 2500000), K(FollowMinSegmentLength, 500000), K(FollowEditablePath, 0),
      K(GuidedDirection, 2), K(DefaultVehicleOMID, 0), K(SkipDisplayProxyVariableMessage, 0),
      K(AlwaysSkipParkingRowSideSelection, 0), K(OneClickSelect, 0), K(MSUseObjectHandles, 0),
      // The windows of the user interface.
      W(LibraryExplorerX), W(LibraryExplorerY), W(LibraryExplorerWidth), W(LibraryExplorerHeight), W(PBBExplorerX),
      W(PBBExplorerY), W(PBBExplorerWidth), W(PBBExplorerHeight), W(VehicleDiagramX), W(VehicleDiagramY),
      W(VehicleDiagramWidth), W(VehicleDiagramHeight), W(ManualDriveControlX), W(ManualDriveControlY),
      W(ManualDriveControlHeight), W(ManualDriveControlWidth), W(ValuePromptX), W(ValuePromptY), W(OutlinePromptX),
      W(OutlinePromptY), W(IntroductionDialogX), W(IntroductionDialogY), W(CommandDriveOptionsX),
      W(CommandDriveOptionsY), W(CommandPositionOptionsX), W(CommandPositionOptionsY), W(CommandEditOptionsX),
      W(CommandEditOptionsY), W(AnimationDriveControlX), W(AnimationDriveControlY), W(CameraControlX),
      W(CameraControlY), W(ParkingBayPropertiesX), W(ParkingBayPropertiesY), W(ParkingRowPropertiesX),
      W(ParkingRowPropertiesY), W(ParkingIslandPropertiesX), W(ParkingIslandPropertiesY),
      // The other sections of the system ini.
      K(ActivePathSnapFlags, 15), W(JunctionDiagramX), W(JunctionDiagramY), W(JunctionDiagramWidth),
      W(JunctionDiagramHeight), W(JunctionDiagramOptions), W(DefaultJunctionStandardID),
      W(DefaultParkingLayoutStandardID), W(DefaultBoardingBridgeDefintionID), W(AirportStandDiagramX),
      W(AirportStandDiagramY), W(AirportStandDiagramWidth), W(AirportStandDiagramHeight), K(ShowDialogs, -1),
      // The user ini.
      K(CachedSharedDataDirectory, 1), K(ForceEntitiesToTopOnUpdate, 1), K(UseNoneTrigEnvCode, 3),
      K(LinkRetryInterval, 3000), K(MaxConnectAttempts, 4), K(LinkWaitInterval, 2000), K(LinkFlags, 514),
  };
#undef K
#undef W
  // SetUp has left the defaults in place, so without this step a key that the second call skipped
  // would still look right. 777 is not the wanted value of any case.
  for (const Case& c : cases) *c.Field = 777;
  // The widths are an array and do not fit the table of single fields, so they are spoiled and
  // checked on their own.
  for (int32_t& width : s.ExplorerColumnWidth) width = 777;
  ApplySystemSettingsKeyDefaults(&s);
  for (const Case& c : cases) EXPECT_EQ(*c.Field, c.Want) << c.Key;
  for (int32_t i = 0; i < kExplorerColumnCount; ++i) EXPECT_EQ(s.ExplorerColumnWidth[i], 0) << i;
  for (int32_t i = 5; i < kExplorerColumnCount; ++i) EXPECT_EQ(s.ExplorerColumn[i], 0) << i;
}

// The choice is made key by key, not file by file: flag 3 stands in both files and takes the
// user's 5, flag 4 stands only in the system ini and keeps 9, and flag 0 stands in neither and
// stays at the default 63.
TEST_F(SystemSettingsTest, UserAutoloadSwitchesBeatTheSystemIni) {
  System("[System Settings]\r\nEnableAutoloadLibraries=1\r\nAutoLoadDataTypeFlags3=7\r\nAutoLoadDataTypeFlags4=9\r\n");
  User("[Autoload]\r\nEnableAutoloadLibraries=0\r\nAutoLoadDataTypeFlags3=5\r\n");
  Read();
  EXPECT_EQ(Stored().EnableAutoloadLibraries, 0);
  EXPECT_EQ(Stored().AutoLoadDataTypeFlags[3], 5);
  EXPECT_EQ(Stored().AutoLoadDataTypeFlags[4], 9);
  EXPECT_EQ(Stored().AutoLoadDataTypeFlags[0], 63);
}

// Each key is read from its own file only: the same key in the other file
// changes nothing.
TEST_F(SystemSettingsTest, EachKeyIsReadFromItsOwnFile) {
  // Mostly user ini keys put in the wrong file, with values that differ from their defaults, so
  // that a wrong read would show. LimitSteeringRadius=77 does belong here and proves that the file
  // was read at all.
  System("[System Settings]\r\nUseNoneTrigEnvCode=5\r\nForceEntitiesToTopOnUpdate=0\r\nCachedSharedDataDirectory=0\r\n"
         "OneClickSelect=1\r\nMSUseObjectHandles=1\r\nRegisterCommands=0\r\nLoadMenuOnStartUp=0\r\n"
         "LimitSteeringRadius=77\r\nMaxTrailerSlope=4.5\r\nLibraryDirectory=C:\\System\r\n"
         "[ArcadyLink]\r\nLinkRetryInterval=5\r\nMinVersion=9.9\r\n");
  // The reverse: system ini keys in the user ini. The first four contradict the system ini, whose
  // values must win, and FastDraw=0 stands only here, so its default of 1 must stay.
  User("[System Settings]\r\nOneClickSelect=0\r\nMSUseObjectHandles=0\r\nRegisterCommands=1\r\nLoadMenuOnStartUp=1\r\n"
       "FastDraw=0\r\n");
  Read();
  const SystemSettings& s = Stored();
  const struct {
    const char* Key;
    int32_t Got, Want;
  } cases[] = {
      {"UseNoneTrigEnvCode", s.UseNoneTrigEnvCode, 3},
      {"ForceEntitiesToTopOnUpdate", s.ForceEntitiesToTopOnUpdate, 1},
      {"CachedSharedDataDirectory", s.CachedSharedDataDirectory, 1},
      {"OneClickSelect", s.OneClickSelect, 1},
      {"MSUseObjectHandles", s.MSUseObjectHandles, 1},
      {"RegisterCommands", s.RegisterCommands, 0},
      {"LoadMenuOnStartUp", s.LoadMenuOnStartUp, 0},
      {"LimitSteeringRadius", s.LimitSteeringRadius, 77},
      {"FastDraw", s.FastDraw, 1},
      {"LinkRetryInterval", s.LinkRetryInterval, 3000},
  };
  for (const auto& c : cases) EXPECT_EQ(c.Got, c.Want) << c.Key;
  EXPECT_EQ(s.MaxTrailerSlope, 0.0);
  EXPECT_EQ(std::u16string(s.LibraryDirectory), std::u16string(Settings->PublicLibraryDir));
  EXPECT_EQ(std::u16string(s.MinVersion), u"7.1.0.0");
}

// Reading leaves these fields alone when their keys are missing, even where the preset is not the
// default: FollowMode keeps 77 although its default is 1. Not all keys work this way; the trailer
// slope and the pass phrase, tested below, fall back to a default instead.
TEST_F(SystemSettingsTest, MissingKeysKeepThePresetValues) {
  Stored().FollowMode = 77;
  // U+0141 does not fit into one byte, so this also checks that a kept text is not narrowed on the
  // way.
  CopyText(Stored().DefaultVehicleName, 250, u"Bus \u0141");
  Stored().DefaultJunctionStandardID = 12;
  // One key in each of two sections is present, which shows that the file was read while its other
  // keys were missing.
  System("[System Settings]\r\nFollowPreTurn=0\r\n[Junction]\r\nJunctionDiagramX=40\r\n");
  Read();
  EXPECT_EQ(Stored().FollowMode, 77);
  EXPECT_EQ(std::u16string(Stored().DefaultVehicleName), u"Bus \u0141");
  EXPECT_EQ(Stored().DefaultJunctionStandardID, 12);
  EXPECT_EQ(Stored().FollowPreTurn, 0);
  EXPECT_EQ(Stored().JunctionDiagramX, 40);
}

TEST_F(SystemSettingsTest, TextsAreUnescapedAndCutToTheirFields) {
  // 300 characters are more than the field of 250 can take, so 249 and the terminator remain.
  const std::string longName(300, 'n');
  // In the ini an ampersand starts an escape: "& 141" is a four-place hex code padded with a space
  // and gives U+0141, while "&&" gives one ampersand. The byte 0xF3 is read as U+00F3. The literal
  // is split after \xF3 because the following d is a hex digit and would otherwise be taken into
  // the escape.
  System("[System Settings]\r\nDefaultVehicleName=" + longName + "\r\nDefaultVehicleLibrary=C:\\& 141\xF3" +
         "d\\lib.ktl\r\n[Parking]\r\nDefaultParkingLayoutStandardFile=P&&R.kts\r\n");
  User("[ArcadyLink]\r\nLinkApplicationName=" + std::string(60, 'a') + "\r\nLinkServerAddress=10.0.0.2:9\r\n"
       "[System Settings]\r\nSharedDataDirectory=\\\\server\\share\r\nCachedSharedDataDirectory=0\r\n");
  Read();
  EXPECT_EQ(std::u16string(Stored().DefaultVehicleName), U16(longName.substr(0, 249)));
  EXPECT_EQ(std::u16string(Stored().DefaultVehicleLibrary), u"C:\\\u0141\u00F3d\\lib.ktl");
  EXPECT_EQ(std::u16string(Stored().DefaultParkingLayoutStandardFile), u"P&R.kts");
  // The 60 characters written are cut to 49, as this field has 50 units.
  EXPECT_EQ(std::u16string(Stored().LinkApplicationName), std::u16string(49, u'a'));
  EXPECT_EQ(std::u16string(Stored().LinkServerAddress), u"10.0.0.2:9");
  EXPECT_EQ(std::u16string(Stored().SharedDataDirectory), u"\\\\server\\share");
  // The record's own copy of the shared-folder keys follows.
  EXPECT_EQ(std::u16string(Settings->SharedDataDirectory), u"\\\\server\\share");
  EXPECT_EQ(Settings->CachedSharedDataDirectory, 0);
}

// The folders and files the settings name resolve their "%NAME%"
// references when read: the machine's and the user's data folders as mapped
// (here under the test's folder root), so that settings written with them
// name the same files in a copied root. Other texts keep theirs, and so
// does a reference that names nothing.
TEST_F(SystemSettingsTest, FoldersAndFilesResolveTheirFolderReferences) {
  const std::string root = U8(platform::KnownFolderRoot());
  // Stops here if there is no root, since the expected paths below are all built from it.
  ASSERT_FALSE(root.empty());
  // DefaultVehicleName is a plain text rather than a path, so its reference must survive
  // unchanged. The last entry has a single percent sign with no partner, which must not be taken
  // for the start of a reference.
  System("[System Settings]\r\nDefaultVehicleLibrary=%APPDATA%\\Brindel\\v.KTL\r\n"
         "DefaultVehicleName=%PROGRAMDATA%\r\n"
         "[Junction]\r\nDefaultJunctionStandardFile=%PROGRAMDATA%\\Brindel\\Library\\j.KTJ\r\n"
         "[Parking]\r\nDefaultParkingLayoutStandardFile=%PATHORA_NOT_A_NAME%\\p.KTS\r\n"
         "[BoardingBridge]\r\nDefaultBoardingBridgeLibraryFile=C:\\100%\\b.KTB\r\n");
  // The mixed case of %ProgramData% checks that the name is matched without regard to case. The
  // 600 letters make the second value longer than its field even before the reference is resolved.
  User("[System Settings]\r\nLibraryDirectory=%ProgramData%\\Lib\r\nSharedDataDirectory=%PROGRAMDATA%" +
       std::string(600, 's') + "\r\n");
  Read();
  // Only the reference is replaced; the rest of the value keeps its backslashes, hence the mixed
  // separators.
  EXPECT_EQ(U8(Stored().DefaultVehicleLibrary), root + "/AppData/Roaming\\Brindel\\v.KTL");
  EXPECT_EQ(U8(Stored().DefaultJunctionStandardFile), root + "/ProgramData\\Brindel\\Library\\j.KTJ");
  EXPECT_EQ(U8(Stored().LibraryDirectory), root + "/ProgramData\\Lib");
  EXPECT_EQ(std::u16string(Stored().DefaultVehicleName), u"%PROGRAMDATA%");
  EXPECT_EQ(std::u16string(Stored().DefaultParkingLayoutStandardFile), u"%PATHORA_NOT_A_NAME%\\p.KTS");
  EXPECT_EQ(std::u16string(Stored().DefaultBoardingBridgeLibraryFile), u"C:\\100%\\b.KTB");
  // Resolved and then cut to the field, as a long text read is.
  const std::string shared = U8(Stored().SharedDataDirectory);
  // 512 units less the terminator.
  EXPECT_EQ(shared.size(), 511u);
  // A search by rfind from position 0 can match only at the start, so this tests a prefix. The
  // letters follow the folder directly because the ini value has no separator there.
  EXPECT_EQ(shared.rfind(root + "/ProgramData" + "sss", 0), 0u);
}

// For each index the column is read before its width, and a zero column is stored and then ends
// the loop, so neither its own width nor any later pair is read.
TEST_F(SystemSettingsTest, ExplorerColumnsStopAtTheFirstZero) {
  // A preset that differs from both 0 and the 77 in the file, so that an unread width can be told
  // from one that was read or reset.
  Stored().ExplorerColumnWidth[0] = 5;
  System("[System Settings]\r\nExplorerColumn0=0\r\nExplorerColumnWidth0=77\r\nExplorerColumn1=4\r\n");
  Read();
  EXPECT_EQ(Stored().ExplorerColumn[0], 0);
  EXPECT_EQ(Stored().ExplorerColumnWidth[0], 5);  // not read
  EXPECT_EQ(Stored().ExplorerColumn[1], 1);       // not read either

  // Without a zero the loop ends after column 31.
  std::string all = "[System Settings]\r\n";
  // Values of i + 1 keep every column from being zero, so only the loop's own limit can end it:
  // column 31 gets 32 and width 31 gets 131. The file goes on to index 33, beyond that limit.
  for (int i = 0; i < 34; ++i)
    all += "ExplorerColumn" + std::to_string(i) + "=" + std::to_string(i + 1) + "\r\nExplorerColumnWidth" +
           std::to_string(i) + "=" + std::to_string(100 + i) + "\r\n";
  System(all);
  Read();
  EXPECT_EQ(Stored().ExplorerColumn[31], 32);
  EXPECT_EQ(Stored().ExplorerColumnWidth[31], 131);
  EXPECT_EQ(Stored().ExplorerColumn[4], 5);
  // The defaults stop at column 4, whose default is 0; a width without its
  // key is 0 whatever its neighbour's key holds.
  ApplySystemSettingsKeyDefaults(&Stored());
  // The defaults have just set the widths of the previous read back to 0 and the columns to -1, 1,
  // 2, 11, 0. Columns 1 and 3 are nonzero, so 45 and 60 are read; column 4 is zero, so the loop
  // ends before the 70.
  System("[System Settings]\r\nExplorerColumnWidth1=45\r\nExplorerColumnWidth3=60\r\nExplorerColumnWidth4=70\r\n");
  Read();
  EXPECT_EQ(Stored().ExplorerColumnWidth[1], 45);
  EXPECT_EQ(Stored().ExplorerColumnWidth[2], 0);
  EXPECT_EQ(Stored().ExplorerColumnWidth[3], 60);
  EXPECT_EQ(Stored().ExplorerColumnWidth[4], 0);
}

TEST_F(SystemSettingsTest, LinkFlagsAndTrailerSlope) {
  // A null text means that the key is absent and the preset 514 is used. Bits other than 128 and
  // 256 pass through: 385 is 256 + 128 + 1 and becomes 129, while 256 loses its only bit and gains
  // 128.
  const struct {
    const char* linkFlags;
    int32_t expected;
  } flags[] = {{nullptr, 642}, {"256", 128}, {"0", 128}, {"514", 642}, {"385", 129}};
  for (const auto& c : flags) {
    SCOPED_TRACE(c.linkFlags ? c.linkFlags : "no key");
    // Reading writes its result back to this field, so it is set anew to keep one case from
    // feeding the next.
    Stored().LinkFlags = 514;
    // The file is written even for the absent key, as empty text, to remove the key of the
    // previous case.
    User(c.linkFlags ? std::string("[ArcadyLink]\r\nLinkFlags=") + c.linkFlags + "\r\n" : "");
    Read();
    EXPECT_EQ(Stored().LinkFlags, c.expected);
  }
  // Unlike the link flags, an absent key gives 0.0 and not the preset. So does text that yields no
  // finite number: "nan", "abc" and "1e999", which is beyond the range of a double.
  const struct {
    const char* text;
    double expected;
  } slopes[] = {{nullptr, 0.0}, {"", 0.0}, {"0.000000", 0.0}, {"2.5", 2.5}, {"-1.25", -1.25}, {"nan", 0.0},
                {"1e999", 0.0}, {"abc", 0.0}};
  for (const auto& c : slopes) {
    SCOPED_TRACE(c.text ? c.text : "no key");
    // 9.0 is not an expected result of any case, so a slope left untouched by Read would show.
    Stored().MaxTrailerSlope = 9.0;
    User(c.text ? std::string("[System Settings]\r\nMaxTrailerSlope=") + c.text + "\r\n" : "");
    Read();
    EXPECT_EQ(Stored().MaxTrailerSlope, c.expected);
  }
}

// The section name is matched without regard to case and blanks around the key and value are
// ignored, but the value itself must match and the key must stand in the testing section.
TEST_F(SystemSettingsTest, HiddenTestingSwitch) {
  const struct {
    const char* ini;
    int32_t expected;
  } cases[] = {{"[Testing]\r\n67608=80796\r\n", 1},
               {"[TESTING]\r\n67608=80796\r\n", 1},
               {"[testing]\r\n67608 = 80796 \r\n", 1},
               {"[Testing]\r\n67608=80797\r\n", 0},
               {"[Testing]\r\n67608=\r\n", 0},
               {"[System Settings]\r\n67608=80796\r\n", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ini);
    // Read does not clear the mode when the switch is absent, so a 1 from an earlier case would
    // carry over.
    Settings->HiddenTestingMode = 0;
    User(c.ini);
    Read();
    EXPECT_EQ(Settings->HiddenTestingMode, c.expected);
  }
  // Nothing but the switch clears or sets it.
  Settings->HiddenTestingMode = 1;
  // The user ini of the last case is still in place and has no testing section, so the 1 must
  // outlive the read.
  Read();
  EXPECT_EQ(Settings->HiddenTestingMode, 1);
}

TEST_F(SystemSettingsTest, ShowDialogsComesFromTheUsersSectionOfTheCurrentSystemIni) {
  char16_t section[256];
  BuildUserINISection(section, 256);
  EXPECT_EQ(std::u16string(section), u"USER:tester");
  // Both sections are in one file with different values, so the two reads below differ only in the
  // login name: "tester" picks 130, and an empty name drops the colon and picks 6.
  System("[USER:tester]\r\nShowDialogs=130\r\n[USER]\r\nShowDialogs=6\r\n");
  Read();
  EXPECT_EQ(Stored().ShowDialogs, 130);
  services_.loginName.clear();
  BuildUserINISection(section, 256);
  EXPECT_EQ(std::u16string(section), u"USER");
  Read();
  EXPECT_EQ(Stored().ShowDialogs, 6);

  // The documents copy of the system ini is the current one: the per-user
  // section is read there, everything else from the file given.
  const std::string documents = (dir_.path() / "documents" / "swpa230.INI").string();
  // FastDraw=0 is the counter-check: it stands in the current system ini but not in the file given
  // to Read, so the default 1 must remain.
  WriteFile(documents, "[USER]\r\nShowDialogs=8\r\n[System Settings]\r\nFastDraw=0\r\n");
  CopyText(Settings->MyDocumentsSystemINIFile, 512, U16(documents));
  Settings->CurrentSystemINIFile = Settings->MyDocumentsSystemINIFile;
  Read();
  EXPECT_EQ(Stored().ShowDialogs, 8);
  EXPECT_EQ(Stored().FastDraw, 1);
}

// The per-user section is "USER:" and at most 250 characters of the login
// name: a longer name reads the section of its first 250 characters.
TEST_F(SystemSettingsTest, TheUsersSectionKeepsAtMost250CharactersOfTheLoginName) {
  // Sections for 250 and 249 letters stand side by side, so the value read tells at which length
  // the name was cut.
  System("[USER:" + std::string(250, 'n') + "]\r\nShowDialogs=7\r\n[USER:" + std::string(249, 'n') +
         "]\r\nShowDialogs=5\r\n");
  const struct {
    size_t login;
    int32_t showDialogs;
  } cases[] = {{249, 5}, {250, 7}, {251, 7}, {400, 7}, {248, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.login);
    services_.loginName = std::u16string(c.login, u'n');
    // Without this the 7 read for 400 letters could still be there when 248 letters find no
    // section.
    Stored().ShowDialogs = -1;
    Read();
    EXPECT_EQ(Stored().ShowDialogs, c.showDialogs);
  }
}

TEST_F(SystemSettingsTest, ThePassPhraseDefaultsToTheMakersFile) {
  // The product file is created only now, after SetUp applied the defaults, so they have to be
  // applied again to pick up the phrase.
  Product("[ArcadyLink]\r\nLinkServerPublicKey=fixture phrase\r\n");
  ApplySystemSettingsKeyDefaults(&Stored());
  EXPECT_EQ(std::u16string(Stored().LinkServerPublicKey), u"fixture phrase");
  // Empties the field so that the phrase seen next must come from Read and not from the defaults
  // applied above.
  std::memset(Stored().LinkServerPublicKey, 0, sizeof Stored().LinkServerPublicKey);
  Read();
  EXPECT_EQ(std::u16string(Stored().LinkServerPublicKey), u"fixture phrase");
  // An entry in the user ini takes precedence over the product file.
  User("[ArcadyLink]\r\nLinkServerPublicKey=user phrase\r\n");
  Read();
  EXPECT_EQ(std::u16string(Stored().LinkServerPublicKey), u"user phrase");
  // A missing entry gives an empty default.
  User("");
  Product("[ArcadyLink]\r\nOther=1\r\n");
  // The field still holds "user phrase" at this point. With the key in neither file, Read replaces
  // it with the empty default instead of keeping it.
  Read();
  EXPECT_EQ(std::u16string(Stored().LinkServerPublicKey), u"");
  ApplySystemSettingsKeyDefaults(&Stored());
  EXPECT_EQ(std::u16string(Stored().LinkServerPublicKey), u"");
  // The phrase never reaches the command line.
  Product("[ArcadyLink]\r\nLinkServerPublicKey=fixture phrase\r\n");
  // The phrase is loaded again first, so the search below looks for a text that is really in the
  // settings.
  Read();
  EXPECT_EQ(testing_support::CommandLineCapture().find(u"fixture phrase"), std::u16string::npos);
}

// Runs without the fixture, on the BRDL.ini in the build's output folder rather than on one
// written by a test.
TEST(ShippedProductFileTest, BesideTheModulesWithThePassPhrase) {
  const std::u16string path = U16(PATHORA_BIN_DIR) + u"/BRDL.ini";
  char16_t phrase[50] = u"";
  // The call returns the number of characters copied. The default is empty, so a count above 0 can
  // only come from the file.
  EXPECT_GT(QZGetPrivateProfileString(u"ArcadyLink", u"LinkServerPublicKey", u"", phrase, 50, path.c_str()), 0);
  char16_t folder[8] = u"x";
  // Here the default is "x", so an absent key would give a count of 1. A result of 0 means that
  // the key is present and empty.
  EXPECT_EQ(QZGetPrivateProfileString(u"Settings", u"ProductApplicationDataDir", u"x", folder, 8, path.c_str()), 0);
}

class AccessTestTest : public SystemSettingsTest {
 protected:
  void SetUp() override {
    SystemSettingsTest::SetUp();
    MessageBoxesAllowed = true;
    // Only the address matters: it gives the settings a non-null module without loading one.
    Settings->UIModule = &uiModuleToken_;
  }
  // Both values outlive the fixture object, so they are put back before the base is torn down;
  // otherwise later tests would see boxes allowed and a pointer to a destroyed member.
  void TearDown() override {
    MessageBoxesAllowed = false;
    Settings->UIModule = nullptr;
    SystemSettingsTest::TearDown();
  }
  char uiModuleToken_ = 0;
};

// The return value is a success sign and not the count: it is 1 on every call here while the count
// in the file goes from absent to 1 and then to 2.
TEST_F(AccessTestTest, WritesTheNextCountAndReadsItBack) {
  EXPECT_EQ(ReadAccessTest(), 1);
  EXPECT_EQ(QZGetPrivateProfileInt(u"Testing", u"AccessTest", 0, Settings->UserINIFile), 1);
  EXPECT_EQ(ReadAccessTest(), 1);
  EXPECT_EQ(QZGetPrivateProfileInt(u"Testing", u"AccessTest", 0, Settings->UserINIFile), 2);
  // The largest count steps on to the smallest instead of overflowing.
  User("[Testing]\r\nAccessTest=2147483647\r\n");
  EXPECT_EQ(ReadAccessTest(), 1);
  EXPECT_EQ(QZGetPrivateProfileInt(u"Testing", u"AccessTest", 0, Settings->UserINIFile), INT32_MIN);
  EXPECT_TRUE(services_.boxes.empty());
}

TEST_F(AccessTestTest, AnUnwritableUserIniStopsWithTheAccessMessage) {
  // A folder that is a regular file cannot be written, even by root.
  WriteFile(dir_.path() / "blocked", "not a folder");
  // The trailing slash is needed because the message quotes the folder text just as it is stored.
  const std::u16string folder = U16((dir_.path() / "blocked").string()) + u"/";
  CopyText(Settings->INIFileDir, 512, folder);
  CopyText(Settings->UserINIFile, 512, folder + u"ORV.INI");
  EXPECT_EQ(ReadAccessTest(), -1);
  // Ends the test unless there is exactly one box, as the next lines index into the list.
  ASSERT_EQ(services_.boxes.size(), 1u);
  EXPECT_EQ(services_.boxes[0].Text, u"Users of Pathora need full access rights to the directory " + folder);
  EXPECT_EQ(services_.boxes[0].Type, static_cast<uint32_t>(platform::MB_OK | platform::MB_ICONSTOP));
}

}  // namespace
