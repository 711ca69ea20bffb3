/*
 * Fills the block of system settings from several ini files by walking one table, whose rows give
 * the section, the key, the file, the kind of value and the byte offset of the field. Setting
 * defaults and reading are separate passes: integers and ordinary texts fall back on what the
 * field already holds, so the defaults must be in place before the first read, and a second read
 * from another file changes only those keys that the file has. Where two rows name the same field,
 * the later row wins. The values land in the stored block of the global record; making them active
 * is left to the caller. A separate test finds out whether the user ini can be written.
 */
#include "clay/CLAY_SystemSettings.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "clay/CLAY_Ini.h"
#include "clay/CLAY_Messages.h"
#include "clay/CLAY_Text.h"
#include "clay/CLAY_Utilities.h"
#include "platform/dialogs.h"
#include "platform/folders.h"
#include "platform/profile.h"

namespace {

// The section names are part of the ini format: after a change here, entries in existing files
// would no longer be found and their settings would fall back.
constexpr char16_t kSystemSettings[] = u"System Settings";
constexpr char16_t kAutoload[] = u"Autoload";
constexpr char16_t kTesting[] = u"Testing";
constexpr char16_t kJunction[] = u"Junction";
constexpr char16_t kSettingsSection[] = u"Settings";
constexpr char16_t kParking[] = u"Parking";
constexpr char16_t kBoardingBridge[] = u"BoardingBridge";
constexpr char16_t kArcadyLink[] = u"ArcadyLink";
// Null marks a row whose section is known only at run time; ReadKey puts the user's own section in
// its place.
constexpr char16_t* kUserSection = nullptr;

// Appended to the module folder without a separator, so the folder text has to end with one.
constexpr char16_t kProductFileName[] = u"BRDL.ini";
// Five characters of prefix, 250 of name and the terminator make 256.
constexpr int32_t kUserSectionChars = 256;  // "USER:" and a login name of up to 250 characters

// Packed RGB of the colour numbers 5 (blue) and 1 (red).
constexpr int32_t kBlue = 0xFF0000;
// Red is the low byte and blue the high one, the reverse of the RRGGBB notation of web colours.
constexpr int32_t kRed = 0x0000FF;

// The closing 0 ends the list: ReadExplorerColumns stops at the first column that is 0, so these
// defaults give four columns.
constexpr int32_t kExplorerColumnDefaults[] = {-1, 1, 2, 11, 0};

// The member name serves twice, as the text of the ini key and as the field's offset, so renaming
// a member of SystemSettings also renames its key in users' files. The member must be an int32_t,
// because it is written through IntField.
#define KEY_INT(file, section, name, value)                                                                 \
  {section, u"" #name, SettingFile::file, SettingKind::Int, value, nullptr, 0, offsetof(SystemSettings, name), \
   SettingDefault::Value}
// One element of the flags array. The index is both pasted into the key and turned into an offset:
// index 3 gives the key AutoLoadDataTypeFlags3 and a field 12 bytes into the array. It must be
// passed as a plain digit, since the # operator takes the argument as it is spelled.
#define KEY_FLAGS(file, section, index)                                                              \
  {section,                                                                                          \
   u"AutoLoadDataTypeFlags" #index,                                                                  \
   SettingFile::file,                                                                                \
   SettingKind::Int,                                                                                 \
   63,                                                                                               \
   nullptr,                                                                                          \
   0,                                                                                                \
   offsetof(SystemSettings, AutoLoadDataTypeFlags) + (index) * sizeof(int32_t),                      \
   SettingDefault::Value}
// The capacity comes from sizeof the member and counts characters with the terminator, so the
// member must be a char16_t array and not a pointer. The last argument names where the default
// comes from; the text given here counts only when that is Value.
#define KEY_TEXT(file, section, name, text, from)                                                \
  {section,                                                                                      \
   u"" #name,                                                                                    \
   SettingFile::file,                                                                            \
   SettingKind::Text,                                                                            \
   0,                                                                                            \
   text,                                                                                         \
   static_cast<int32_t>(sizeof(SystemSettings::name) / sizeof(char16_t)),                        \
   offsetof(SystemSettings, name),                                                               \
   SettingDefault::from}
// For rows whose key or kind does not follow from the member name; the key is spelled out, so it
// stays the same when the field is renamed.
#define KEY_SPECIAL(file, section, key, kind, value, field) \
  {section, key, SettingFile::file, SettingKind::kind, value, nullptr, 0, offsetof(SystemSettings, field), SettingDefault::Value}

// The table uses this twice, for the system ini and later for the user ini. Both runs write the
// same ten fields, so a flag in the user ini replaces the one from the system ini, and a flag
// missing there leaves it standing.
#define KEY_FLAGS_9_TO_0(file, section)                                                                   \
  KEY_FLAGS(file, section, 9), KEY_FLAGS(file, section, 8), KEY_FLAGS(file, section, 7),                  \
      KEY_FLAGS(file, section, 6), KEY_FLAGS(file, section, 5), KEY_FLAGS(file, section, 4),              \
      KEY_FLAGS(file, section, 3), KEY_FLAGS(file, section, 2), KEY_FLAGS(file, section, 1),              \
      KEY_FLAGS(file, section, 0)

// clang-format off
const SettingKey kKeys[] = {
    // 1. Library autoload in the system ini.
    KEY_INT(Given, kSystemSettings, EnableAutoloadLibraries, 1),
    KEY_FLAGS_9_TO_0(Given, kSystemSettings),
    // 2. The hidden testing switch in the user ini.
    // It sets a field of the record, not of the block.
    {kTesting, u"67608", SettingFile::User, SettingKind::TestingSwitch, 0, nullptr, 0, 0, SettingDefault::Value},
    // 3. The per-user section of the current system ini.
    KEY_INT(CurrentSystem, kUserSection, ShowDialogs, -1),
    // 4. Folders and start-up switches.
    KEY_TEXT(User, kSystemSettings, SharedDataDirectory, u"", Value),
    KEY_INT(User, kSystemSettings, CachedSharedDataDirectory, 1),
    KEY_INT(Given, kSystemSettings, RegisterCommands, 1),
    KEY_INT(Given, kSystemSettings, LoadMenuOnStartUp, 1),
    KEY_INT(Given, kSystemSettings, AutoSaveLibraryChanges, 0),
    KEY_TEXT(User, kSystemSettings, LibraryDirectory, u"", PublicLibraryDir),
    // 5. The user's own autoload switches win over the system ini's.
    KEY_INT(User, kAutoload, EnableAutoloadLibraries, 1),
    KEY_FLAGS_9_TO_0(User, kAutoload),
    // 6. The rest of the system ini.
    KEY_INT(Given, kSystemSettings, UserUILanguageID, 0),
    KEY_INT(Given, kSystemSettings, LibrarySortedColumn, 0),
    KEY_INT(Given, kSystemSettings, LibrarySortAscendingOrder, 1),
    KEY_SPECIAL(Given, kSystemSettings, u"ExplorerColumn", ExplorerColumns, 0, ExplorerColumn),
    KEY_INT(Given, kSystemSettings, ShowDiagram, 1),
    KEY_INT(Given, kSystemSettings, ViewAutoPanDistance, 50000),
    KEY_INT(Given, kSystemSettings, ViewAutoRotateFollowingAutoPan, 0),
    KEY_INT(Given, kSystemSettings, ViewAutoRotateBearing, 2),
    KEY_INT(Given, kSystemSettings, ViewAutoPanFollowingAutoRotate, 0),
    KEY_INT(Given, kSystemSettings, MouseWheelFunctionsNeedCtrlKey, 0),
    KEY_INT(Given, kSystemSettings, ManualDriveSwapButtons, 0),
    KEY_INT(Given, kSystemSettings, ManualDriveHoldToDrive, 0),
    KEY_INT(Given, kSystemSettings, ManualDriveLinearSpeed, 0),
    KEY_INT(Given, kSystemSettings, ManualDriveLinearSteering, 0),
    KEY_INT(Given, kSystemSettings, ManualDriveControlBKColour, kBlue),
    KEY_INT(Given, kSystemSettings, ManualDriveControlFGColour, kRed),
    KEY_INT(Given, kSystemSettings, ManualDriveControlTrailsColour, kBlue),
    KEY_INT(Given, kSystemSettings, ManualDriveControlInitialPosition, 5),
    KEY_INT(Given, kSystemSettings, ManualDriveAutoUndoDistance, 2500000),
    KEY_INT(Given, kSystemSettings, ManualDriveShowTrail, 0),
    KEY_INT(Given, kSystemSettings, DriveShowReportAOutlinesFlags, 1),
    KEY_INT(Given, kSystemSettings, DriveShowReportBOutlinesFlags, 0),
    KEY_INT(Given, kSystemSettings, ClearanceDistance, -500000),
    KEY_INT(Given, kSystemSettings, LimitSteeringMode, 0),
    KEY_INT(Given, kSystemSettings, LimitSteeringRadius, 0),
    KEY_INT(Given, kSystemSettings, LimitSteeringRadiusBasis, 0),
    KEY_INT(Given, kSystemSettings, FrontOverturnDistance, -1000000),
    KEY_INT(Given, kSystemSettings, SideOverturnDistance, -1000000),
    KEY_INT(Given, kSystemSettings, FastDraw, 1),
    KEY_INT(Given, kSystemSettings, AutoDriveMinFakeGripDistance, 2000000),
    KEY_INT(Given, kSystemSettings, CatsWhiskersShow, 0),
    KEY_INT(Given, kSystemSettings, CatsWhiskersSectionStartShow, 1),
    KEY_INT(Given, kSystemSettings, CatsWhiskersSectionStartPercent1, -80000),
    KEY_INT(Given, kSystemSettings, CatsWhiskersSectionStartPercent2, 100000),
    KEY_INT(Given, kSystemSettings, CatsWhiskersSectionEndShow, 1),
    KEY_INT(Given, kSystemSettings, CatsWhiskersSectionEndPercent1, -80000),
    KEY_INT(Given, kSystemSettings, CatsWhiskersSectionEndPercent2, 100000),
    KEY_INT(Given, kSystemSettings, DriveSnap, 1),
    KEY_INT(Given, kSystemSettings, FollowOptimisePoints, 1),
    KEY_INT(Given, kSystemSettings, FollowPreTurn, 1),
    KEY_INT(Given, kSystemSettings, FollowDirection, 2),
    KEY_INT(Given, kSystemSettings, FollowPosition, 0),
    KEY_INT(Given, kSystemSettings, FollowMode, 1),
    KEY_INT(Given, kSystemSettings, FollowSegmentLength, 2500000),
    KEY_INT(Given, kSystemSettings, FollowMinSegmentLength, 500000),
    KEY_INT(Given, kSystemSettings, FollowEditablePath, 0),
    KEY_INT(Given, kSystemSettings, GuidedDirection, 2),
    KEY_INT(Given, kSystemSettings, DefaultVehicleOMID, 0),
    KEY_INT(Given, kSystemSettings, SkipDisplayProxyVariableMessage, 0),
    KEY_INT(Given, kSystemSettings, AlwaysSkipParkingRowSideSelection, 0),
    KEY_INT(Given, kSystemSettings, LibraryExplorerX, 0),
    KEY_INT(Given, kSystemSettings, LibraryExplorerY, 0),
    KEY_INT(Given, kSystemSettings, LibraryExplorerWidth, 0),
    KEY_INT(Given, kSystemSettings, LibraryExplorerHeight, 0),
    KEY_INT(Given, kSystemSettings, PBBExplorerX, 0),
    KEY_INT(Given, kSystemSettings, PBBExplorerY, 0),
    KEY_INT(Given, kSystemSettings, PBBExplorerWidth, 0),
    KEY_INT(Given, kSystemSettings, PBBExplorerHeight, 0),
    KEY_INT(Given, kSystemSettings, VehicleDiagramX, 0),
    KEY_INT(Given, kSystemSettings, VehicleDiagramY, 0),
    KEY_INT(Given, kSystemSettings, VehicleDiagramWidth, 0),
    KEY_INT(Given, kSystemSettings, VehicleDiagramHeight, 0),
    KEY_INT(Given, kSystemSettings, ManualDriveControlX, 0),
    KEY_INT(Given, kSystemSettings, ManualDriveControlY, 0),
    KEY_INT(Given, kSystemSettings, ManualDriveControlHeight, 0),
    KEY_INT(Given, kSystemSettings, ManualDriveControlWidth, 0),
    KEY_INT(Given, kSystemSettings, ValuePromptX, 0),
    KEY_INT(Given, kSystemSettings, ValuePromptY, 0),
    KEY_INT(Given, kSystemSettings, OutlinePromptX, 0),
    KEY_INT(Given, kSystemSettings, OutlinePromptY, 0),
    KEY_INT(Given, kSystemSettings, IntroductionDialogX, 0),
    KEY_INT(Given, kSystemSettings, IntroductionDialogY, 0),
    KEY_INT(Given, kSystemSettings, CommandDriveOptionsX, 0),
    KEY_INT(Given, kSystemSettings, CommandDriveOptionsY, 0),
    KEY_INT(Given, kSystemSettings, CommandPositionOptionsX, 0),
    KEY_INT(Given, kSystemSettings, CommandPositionOptionsY, 0),
    KEY_INT(Given, kSystemSettings, CommandEditOptionsX, 0),
    KEY_INT(Given, kSystemSettings, CommandEditOptionsY, 0),
    KEY_INT(Given, kSystemSettings, AnimationDriveControlX, 0),
    KEY_INT(Given, kSystemSettings, AnimationDriveControlY, 0),
    KEY_INT(Given, kSystemSettings, CameraControlX, 0),
    KEY_INT(Given, kSystemSettings, CameraControlY, 0),
    KEY_INT(Given, kSystemSettings, ParkingBayPropertiesX, 0),
    KEY_INT(Given, kSystemSettings, ParkingBayPropertiesY, 0),
    KEY_INT(Given, kSystemSettings, ParkingRowPropertiesX, 0),
    KEY_INT(Given, kSystemSettings, ParkingRowPropertiesY, 0),
    KEY_INT(Given, kSystemSettings, ParkingIslandPropertiesX, 0),
    KEY_INT(Given, kSystemSettings, ParkingIslandPropertiesY, 0),
    KEY_TEXT(Given, kSystemSettings, DefaultVehicleLibrary, u"", Value),
    KEY_TEXT(Given, kSystemSettings, DefaultVehicleName, u"", Value),
    KEY_INT(Given, kJunction, JunctionDiagramX, 0),
    KEY_INT(Given, kJunction, JunctionDiagramY, 0),
    KEY_INT(Given, kJunction, JunctionDiagramWidth, 0),
    KEY_INT(Given, kJunction, JunctionDiagramHeight, 0),
    KEY_INT(Given, kJunction, JunctionDiagramOptions, 0),
    KEY_INT(Given, kJunction, DefaultJunctionStandardID, 0),
    KEY_TEXT(Given, kJunction, DefaultJunctionStandardFile, u"", Value),
    KEY_INT(Given, kSettingsSection, ActivePathSnapFlags, 15),
    KEY_INT(Given, kParking, DefaultParkingLayoutStandardID, 0),
    KEY_TEXT(Given, kParking, DefaultParkingLayoutStandardFile, u"", Value),
    KEY_INT(Given, kBoardingBridge, DefaultBoardingBridgeDefintionID, 0),
    KEY_TEXT(Given, kBoardingBridge, DefaultBoardingBridgeLibraryFile, u"", Value),
    KEY_INT(Given, kBoardingBridge, AirportStandDiagramX, 0),
    KEY_INT(Given, kBoardingBridge, AirportStandDiagramY, 0),
    KEY_INT(Given, kBoardingBridge, AirportStandDiagramWidth, 0),
    KEY_INT(Given, kBoardingBridge, AirportStandDiagramHeight, 0),
    // 7. The link to the roundabout-capacity program, in the user ini. Its
    // pass phrase is not built in: its default is the maker's BRDL.ini entry.
    KEY_TEXT(User, kArcadyLink, LinkServerAppPath, u"", Value),
    KEY_TEXT(User, kArcadyLink, LinkApplicationName, u"Arcady", Value),
    KEY_TEXT(User, kArcadyLink, RegistryKey, u"", Value),
    KEY_TEXT(User, kArcadyLink, RegistryExtension, u".ARC7", Value),
    KEY_TEXT(User, kArcadyLink, MinVersion, u"7.1.0.0", Value),
    KEY_TEXT(User, kArcadyLink, LinkServerAddress, u"127.0.0.1:9050", Value),
    KEY_INT(User, kArcadyLink, LinkRetryInterval, 3000),
    KEY_INT(User, kArcadyLink, MaxConnectAttempts, 4),
    KEY_INT(User, kArcadyLink, LinkWaitInterval, 2000),
    KEY_SPECIAL(User, kArcadyLink, u"LinkFlags", LinkFlags, 514, LinkFlags),
    KEY_TEXT(User, kArcadyLink, LinkServerPublicKey, nullptr, ProductFile),
    // 8. Last switches.
    KEY_INT(User, kSystemSettings, ForceEntitiesToTopOnUpdate, 1),
    KEY_INT(Given, kSystemSettings, OneClickSelect, 0),
    KEY_INT(Given, kSystemSettings, MSUseObjectHandles, 0),
    KEY_INT(User, kSystemSettings, UseNoneTrigEnvCode, 3),
    KEY_SPECIAL(User, kSystemSettings, u"MaxTrailerSlope", Decimal, 0, MaxTrailerSlope),
};
// clang-format on

int32_t* IntField(SystemSettings* block, size_t offset) {
  // The offset is in bytes, hence the step through char*. Nothing checks the type: the row's kind
  // must match the member that the offset points to.
  return reinterpret_cast<int32_t*>(reinterpret_cast<char*>(block) + offset);
}
// Gives the start of the array only; callers must pass the row's Capacity along to bound the
// write.
char16_t* TextField(SystemSettings* block, size_t offset) {
  return reinterpret_cast<char16_t*>(reinterpret_cast<char*>(block) + offset);
}
// Used for rows of the Decimal kind, whose member must be a double.
double* DoubleField(SystemSettings* block, size_t offset) {
  return reinterpret_cast<double*>(reinterpret_cast<char*>(block) + offset);
}

// The maker's entry for a key in BRDL.ini of the module folder ("" when the
// file or the entry is missing).
void ProductFileText(const SettingKey& key, char16_t* text, int32_t capacity) {
  // Terminated first, so that the caller gets an empty text even when there is no global record.
  // The capacity must be at least 1.
  text[0] = u'\0';
  if (!Settings) return;
  const std::u16string path = std::u16string(Settings->ModuleFolder) + kProductFileName;
  QZGetPrivateProfileString(key.Section, key.Key, u"", text, capacity, path.c_str());
}

// The text of 0.0 as the number formatter prints it with all its decimals.
std::u16string ZeroDecimalText() { return FormatDouble(0.0, 0, -1, false, nullptr); }

// Reads a number as text, because the integer reader would lose the decimals. A missing key yields
// the formatted zero and returns early as 0.0. Unlike the integer keys, it does not fall back on
// the field's present value, so each read without the key sets the setting to 0.0.
double ReadDecimal(const SettingKey& key, const char16_t* file) {
  const std::u16string zero = ZeroDecimalText();
  char16_t text[64];
  QZGetPrivateProfileString(key.Section, key.Key, zero.c_str(), text, 64, file);
  if (!text[0] || zero == text) return 0.0;
  std::string narrow;
  // strtod needs narrow text. A character outside ASCII becomes a question mark, at which the
  // conversion stops, so the digits before it still count.
  for (const char16_t* c = text; *c; ++c) narrow += *c < 0x80 ? static_cast<char>(*c) : '?';
  const double value = std::strtod(narrow.c_str(), nullptr);
  // strtod also accepts words such as inf and nan, and gives infinity for an overflow such as
  // 1e999; none of these may reach the settings, so they become 0.0.
  return std::isfinite(value) ? value : 0.0;
}

// Reads the columns and their widths as numbered keys, each falling back on the value in the
// block. With the defaults -1, 1, 2, 11, 0 and no entries in the file, four columns are read with
// their widths and the fifth ends the loop.
void ReadExplorerColumns(SystemSettings* block, const SettingKey& key, const char16_t* file) {
  for (int32_t i = 0; i < kExplorerColumnCount; ++i) {
    block->ExplorerColumn[i] =
        QZGetIndexedPrivateProfileInt(key.Section, u"ExplorerColumn", i, u"", block->ExplorerColumn[i], file);
    // A column of 0 closes the list. Its width and the entries after it are not read and keep what
    // they held, so code that walks the columns has to stop at the 0 as well.
    if (block->ExplorerColumn[i] == 0) break;
    block->ExplorerColumnWidth[i] = QZGetIndexedPrivateProfileInt(key.Section, u"ExplorerColumnWidth", i, u"",
                                                                  block->ExplorerColumnWidth[i], file);
  }
}

// The folders and files the settings name: a "%NAME%" reference in them
// (%PROGRAMDATA%, %APPDATA%, ...) is resolved when they are read, so that
// settings written for one machine's folders name the same files wherever
// those folders lie.
constexpr size_t kPathFields[] = {
    offsetof(SystemSettings, SharedDataDirectory),         offsetof(SystemSettings, LibraryDirectory),
    offsetof(SystemSettings, DefaultVehicleLibrary),       offsetof(SystemSettings, DefaultJunctionStandardFile),
    offsetof(SystemSettings, DefaultParkingLayoutStandardFile),
    offsetof(SystemSettings, DefaultBoardingBridgeLibraryFile),
};

// Picks out the path fields by their offset, so a new folder or file setting needs an entry in
// kPathFields to have its references resolved. Other texts, such as the link's pass phrase, may
// contain a percent sign and must stay as written.
void ResolvePath(const SettingKey& key, char16_t* field) {
  bool path = false;
  for (const size_t offset : kPathFields) path = path || offset == key.Field;
  // Without a percent sign there is nothing to resolve, and the field is left untouched.
  if (!path || std::u16string_view(field).find(u'%') == std::u16string_view::npos) return;
  // Cut to the field as every text read is.
  CopyText(field, static_cast<size_t>(key.Capacity), platform::ExpandEnvironmentStrings(field));
}

// Reads one row into the block. The defaults in the row itself are not used here, apart from the
// product file case; the field's present value is the fallback. The global record must exist,
// which ReadSettingsFromINIFile checks before its loop.
void ReadKey(SystemSettings* block, const SettingKey& key, const char16_t* givenFile, const char16_t* userSection) {
  const char16_t* file = givenFile;
  // The user ini is taken from the record and not from the caller, so its path must be stored
  // before any settings are read, as PrepareClayStart does.
  if (key.File == SettingFile::User) file = Settings->UserINIFile;
  // The current system ini can differ from the given file once the settings are kept in the
  // documents folder; while none is set, the given file serves.
  if (key.File == SettingFile::CurrentSystem && Settings->CurrentSystemINIFile)
    file = Settings->CurrentSystemINIFile;
  // Only the integer, link flags, text and testing kinds use this resolved section. The decimal
  // and column readers take the section from the row, so their rows must name one.
  const char16_t* section = key.Section ? key.Section : userSection;

  switch (key.Kind) {
    // Passing the present value as the default is what layers the files: with
    // EnableAutoloadLibraries=0 in the system ini and no such key in the user ini, the later user
    // row reads back 0 and keeps it.
    case SettingKind::Int: {
      int32_t* field = IntField(block, key.Field);
      *field = QZGetPrivateProfileInt(section, key.Key, *field, file);
      break;
    }
    // Whatever the file says, bit 0x80 ends up set and bit 0x100 cleared. The default 514 is
    // 0x202, which becomes 0x282, or 642. Repeating the read changes nothing further, but a block
    // that has only had its defaults applied still holds 514.
    case SettingKind::LinkFlags: {
      int32_t* field = IntField(block, key.Field);
      *field = (QZGetPrivateProfileInt(section, key.Key, *field, file) | 0x80) & ~0x100;
      break;
    }
    case SettingKind::Text: {
      char16_t* field = TextField(block, key.Field);
      // For this source the fallback is fetched anew from the product file on each read, and the
      // field's present value is ignored. An entry in the user ini wins over it.
      if (key.DefaultFrom == SettingDefault::ProductFile) {
        char16_t fallback[kSettingsPathChars];
        // Limited to the smaller of the local buffer and the field, so that neither can be
        // overrun.
        ProductFileText(key, fallback, key.Capacity < kSettingsPathChars ? key.Capacity : kSettingsPathChars);
        QZGetPrivateProfileString(section, key.Key, fallback, field, key.Capacity, file);
      } else {
        // The escaped copy of the default is taken before the field is
        // overwritten.
        QZGetPrivateProfileString(section, key.Key, field, field, key.Capacity, file);
      }
      // Done after the read, so a fallback text has its references resolved as well as a text from
      // the file.
      ResolvePath(key, field);
      break;
    }
    case SettingKind::Decimal:
      *DoubleField(block, key.Field) = ReadDecimal(key, file);
      break;
    case SettingKind::ExplorerColumns:
      ReadExplorerColumns(block, key, file);
      break;
    // The mode is only ever switched on here: a missing key or another value leaves it as it was,
    // so a second read cannot turn it off.
    case SettingKind::TestingSwitch: {
      char16_t text[64];
      QZGetPrivateProfileString(section, key.Key, u"", text, 64, file);
      if (CompareTextNoCase(text, u"80796") == 0) Settings->HiddenTestingMode = 1;
      break;
    }
  }
}

}  // namespace

// The table is constant and lasts as long as the program, so callers may keep the pointer; its
// length comes from SystemSettingKeyCount.
const SettingKey* SystemSettingKeys() { return kKeys; }
int32_t SystemSettingKeyCount() { return static_cast<int32_t>(sizeof kKeys / sizeof kKeys[0]); }

// Puts the table's defaults into a block, the counterpart of ReadSettingsFromINIFile, which relies
// on them for missing keys. Run after a read, it would discard the values read. It accepts any
// block, not just the one in the global record, and does nothing for null.
void ApplySystemSettingsKeyDefaults(SystemSettings* block) {
  if (!block) return;
  for (const SettingKey& key : kKeys) {
    switch (key.Kind) {
      case SettingKind::Int:
      case SettingKind::LinkFlags:
        *IntField(block, key.Field) = key.DefaultInt;
        break;
      case SettingKind::Text: {
        char16_t* field = TextField(block, key.Field);
        // Two sources depend on the record: the product file needs the module folder, and the
        // library folder must already hold its final path, because it is copied now and not looked
        // up later. Without a record both give an empty text.
        if (key.DefaultFrom == SettingDefault::ProductFile)
          ProductFileText(key, field, key.Capacity);
        else if (key.DefaultFrom == SettingDefault::PublicLibraryDir)
          CopyText(field, static_cast<size_t>(key.Capacity), Settings ? Settings->PublicLibraryDir : u"");
        else
          CopyText(field, static_cast<size_t>(key.Capacity), key.DefaultText ? key.DefaultText : u"");
        break;
      }
      case SettingKind::Decimal:
        *DoubleField(block, key.Field) = 0.0;
        break;
      case SettingKind::ExplorerColumns:
        for (int32_t i = 0; i < kExplorerColumnCount; ++i) {
          // The table of defaults has five entries, so the test keeps the index inside it; further
          // columns get 0.
          block->ExplorerColumn[i] = i < 5 ? kExplorerColumnDefaults[i] : 0;
          block->ExplorerColumnWidth[i] = 0;
        }
        break;
      // The row has no field in the block. Its offset is 0, so writing a default through it would
      // overwrite the start of the block.
      case SettingKind::TestingSwitch:
        break;
    }
  }
}

// Builds the name of the ini section that holds one user's own settings: the login name jo gives
// USER:jo, and an empty login name gives plain USER without the colon. With a null buffer or a
// capacity below 1 nothing is written.
void BuildUserINISection(char16_t* section, int32_t capacity) {
  if (!section || capacity < 1) return;
  const std::u16string login = platform::LoginName();
  CopyText(section, static_cast<size_t>(capacity), login.empty() ? u"USER" : u"USER:" + login);
}

// Returns 1 in every case, even without a global record, so the result does not tell whether a
// file was found. PrepareClayStart may call it twice, first for the system ini and then for the
// one in the documents folder, which then overrides the first key by key.
int32_t ReadSettingsFromINIFile(const char16_t* systemIniPath) {
  if (!Settings) return 1;
  const char16_t* given = systemIniPath ? systemIniPath : u"";
  char16_t userSection[kUserSectionChars];
  BuildUserINISection(userSection, kUserSectionChars);
  // Only the stored block is written. The active block changes when the caller copies this one
  // over it, as PrepareClayStart does after each read.
  SystemSettings* block = &Settings->StoredSystemSettings;
  // The table order is also the reading order, which the user's autoload switches depend on: their
  // rows must come after those of the system ini.
  for (const SettingKey& key : kKeys) ReadKey(block, key, given, userSection);
  // The record keeps its own copy of the shared-folder keys for the autoload.
  CopyText(Settings->SharedDataDirectory, kSettingsPathChars, block->SharedDataDirectory);
  // Taken once the whole table has been read, so the record gets the final values, with the
  // references in the folder already resolved.
  Settings->CachedSharedDataDirectory = block->CachedSharedDataDirectory;
  return 1;
}

// Despite its name it also writes: it raises a counter in the user ini and reads it back. With 7
// in the file it writes 8 and expects 8; if the write failed, it reads 7 again, shows the message
// and returns -1. A fixed value would not do, since one left by an earlier run would match without
// any write. Without a global record it returns -1 and shows nothing. CompleteClayStartSteps gives
// up the start on any result but 1.
int32_t ReadAccessTest() {
  if (!Settings) return -1;
  const char16_t* file = Settings->UserINIFile;
  // A missing counter counts as 0, so the first successful run leaves 1 in the file.
  const int32_t count = QZGetPrivateProfileInt(kTesting, u"AccessTest", 0, file);
  // The counter comes from a file: step past the largest value by wrapping.
  const int32_t next = static_cast<int32_t>(static_cast<uint32_t>(count) + 1u);
  QZWritePrivateProfileInt(kTesting, u"AccessTest", next, file);
  // The default of -1 differs from the 1 expected on a first run, so a file that could not be
  // created fails the test too.
  if (QZGetPrivateProfileInt(kTesting, u"AccessTest", -1, file) == next) return 1;
  // The message is given the ini folder, not the file name, as that is where the user needs write
  // access.
  MessageBoxById(nullptr, 10068, 0, platform::MB_OK | platform::MB_ICONSTOP, Settings->INIFileDir, nullptr);
  return -1;
}
