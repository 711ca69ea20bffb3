// The CLAY start: the product and user data folders, the measurement system
// and driving side from the user's locale, the ini files, the event log, the
// system settings and the autoload list (before the engine modules
// register); then the access test of the user ini and the default drawing
// settings from the settings export file (after they registered).
#include "clay/CLAY_Start.h"

#include <cstring>
#include <string>

#include "clay/CLAY_EventLog.h"
#include "clay/CLAY_Ini.h"
#include "clay/CLAY_LibraryKinds.h"
#include "clay/CLAY_Messages.h"
#include "clay/CLAY_Reports.h"
#include "clay/CLAY_Settings.h"
#include "clay/CLAY_SystemSettings.h"
#include "clay/CLAY_Text.h"
#include "clay/CLAY_Utilities.h"
#include "DrawingSettings.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/locale.h"
#include "platform/paths.h"

namespace {

using platform::JoinPath;

// The default main reports record the start's own source.
constexpr char kMainSource[] = "..\\clay\\CLAY_MAIN";
constexpr int32_t kPathChars = 512;

constexpr char16_t kProductName[] = u"Pathora";
constexpr char16_t kMakerName[] = u"Brindel";
constexpr char16_t kSettingsFolder[] = u"Settings";
constexpr char16_t kLibraryFolder[] = u"Library";
constexpr char16_t kUserIniName[] = u"ORV.INI";
constexpr char16_t kSettingsSection[] = u"Settings";
constexpr char16_t kSystemSettingsSection[] = u"System Settings";

constexpr int32_t kLoadingMessage = 10568;  // "Loading %1.  Please wait..."
constexpr int32_t kLoadedMessage = 10570;   // "%1 loaded."
constexpr int32_t kAccessRightsMessage = 10068;

// The countries whose traffic keeps left, by the code the locale gives. 874
// is kept as it always was; Thailand's own code, 66, is what the locale
// answers there.
constexpr int32_t kLeftHandTrafficCountries[] = {44, 61, 852, 91, 62, 353, 81, 254, 853,
                                                 60, 960, 64, 92, 65, 27, 874, 66, 263};

// The four built-in main reports: their names and the lines they record.
struct DefaultReportName {
  int32_t Message;
  int32_t Line;
};
constexpr DefaultReportName kDefaultReports[] = {{10571, 1597}, {10572, 1601}, {10573, 1621}, {10574, 1641}};

void Store(char16_t* field, const std::u16string& text) { CopyText(field, kPathChars, text); }

// Creates the folder when it is missing; failures are silent (later file
// operations report their own).
std::u16string Made(const std::u16string& folder) {
  if (!folder.empty() && !platform::DirectoryExists(folder)) platform::CreateFolder(folder);
  return folder;
}

// The folder of that name in a folder, created when it is missing.
std::u16string MadeIn(const std::u16string& folder, std::u16string_view name) { return Made(JoinPath(folder, name)); }

// A product-location key of BRDL.ini in the module folder, as a folder: a
// value starting with two dots lies in the module folder as it is; one dot
// and a separator, in the module folder without those two characters; any
// other leading dot means the module folder itself; anything else is taken
// as it is. Empty when the key is empty.
std::u16string ProductLocation(GlobalVariables* g, const char16_t* key) {
  const std::u16string file = JoinPath(g->ModuleFolder, u"BRDL.ini");
  char16_t value[kPathChars];
  QZGetPrivateProfileString(kSettingsSection, key, u"", value, kPathChars, file.c_str());
  DirTrim(value);
  const std::u16string text(value);
  if (text.empty()) return text;
  const std::u16string module(g->ModuleFolder);
  if (text.size() >= 2 && text[0] == u'.' && text[1] == u'.') return Made(module + text);
  if (text.size() >= 2 && text[0] == u'.' && (text[1] == u'\\' || text[1] == u'/'))
    return Made(module + text.substr(2));
  if (text[0] == u'.') return Made(module);
  return Made(text);
}

// "My Pathora Data" in the user's documents.
std::u16string DocumentsDataPath() {
  return JoinPath(platform::KnownFolderPath(platform::KnownFolder::Documents),
                  u"My " + std::u16string(kProductName) + u" Data");
}
std::u16string DocumentsDataFolder() { return Made(DocumentsDataPath()); }

bool DrivesOnTheLeft(int32_t country) {
  for (int32_t code : kLeftHandTrafficCountries)
    if (code == country) return true;
  return false;
}

// Prints a message of the start on the host's command line (nothing shows
// while no host layer provides that service).
void PrintStartMessage(int32_t id, bool lineFeedAfter) {
  char16_t text[512];
  GetQZCoreString(id, text, sizeof text, kProductName, nullptr, nullptr, nullptr);
  std::u16string line = u"\n" + std::u16string(text);
  if (lineFeedAfter) line += u"\n";
  DisplayCADText(line.c_str());
}

}  // namespace

int32_t PrepareClayStart(GlobalVariables* g) {
  // Product and user data folders.
  std::u16string product = ProductLocation(g, u"ProductApplicationDataDir");
  if (product.empty())
    product = MadeIn(MadeIn(Made(platform::KnownFolderPath(platform::KnownFolder::CommonAppData)), kMakerName),
                     std::u16string(kProductName) + u" 2019");
  Store(g->ProductApplicationDataDir, product);
  std::u16string user = ProductLocation(g, u"UserApplicationDataDir");
  if (user.empty()) {
    char16_t appData[kPathChars];
    CopyText(appData, kPathChars, platform::ExpandEnvironmentStrings(u"%APPDATA%"));
    user = MadeIn(MadeIn(Made(appData), kMakerName), kProductName);
  }
  Store(g->UserApplicationDataDir, user);

  // Library folders.
  Store(g->ProductLibraryDir, JoinPath(g->ProductApplicationDataDir, kLibraryFolder));
  Store(g->PublicLibraryDir,
        MadeIn(MadeIn(platform::KnownFolderPath(platform::KnownFolder::PublicDocuments), kProductName), kLibraryFolder));
  Store(g->MyDocumentsLibraryDir, MadeIn(DocumentsDataFolder(), kLibraryFolder));

  // Units and driving side from the user's locale.
  std::u16string measure;
  if (!platform::LocaleMeasurement(&measure)) measure = u"0";
  g->MeasurementSystem = !measure.empty() && measure[0] == u'1' ? 2 : 1;
  SetSystemDefaults(g->MeasurementSystem);
  int32_t country = 0;
  if (platform::LocaleCountry(&country) && DrivesOnTheLeft(country)) g->DefaultDrawingSettings.DrivingConvention = 2;

  // Defaults that the ini files may override.
  g->StoredSystemSettings.LoadMenuOnStartUp = 1;
  g->StoredSystemSettings.RegisterCommands = 1;
  g->StoredSystemSettings.UserUILanguageID = 0;

  Store(g->CachedDataDir, MadeIn(user, u"CachedData"));
  Store(g->MenusDir, MadeIn(user, u"Menus"));

  // The user ini, which may move the ini folder.
  const std::u16string settingsFolder = JoinPath(user, kSettingsFolder);
  Store(g->UserINIFile, JoinPath(settingsFolder, kUserIniName));
  char16_t iniFolder[kPathChars];
  QZGetPrivateProfileString(kSettingsSection, u"INIFileDir", settingsFolder.c_str(), iniFolder, kPathChars,
                            g->UserINIFile);
  std::u16string iniDir(iniFolder);
  if (iniDir.empty() || (iniDir.back() != u'\\' && iniDir.back() != u'/')) iniDir += u"\\";
  Made(iniDir.substr(0, iniDir.size() - 1));
  CopyText(g->INIFileDir, kPathChars, iniDir);
  Store(g->UserINIFile, JoinPath(iniDir, kUserIniName));

  // The event log stays in the user's settings folder, wherever the ini
  // files are.
  Made(settingsFolder);
  Store(g->EventLogPath, JoinPath(settingsFolder, u"log.csv"));
  Store(g->LastEventLogPath, JoinPath(settingsFolder, u"lastlog.csv"));
  if (g->EventLogEnabled == 0)
    g->EventLogEnabled = QZGetPrivateProfileInt(kSettingsSection, u"EventLogEnabled", 0, g->UserINIFile);
  InitialiseEventLog();
  g->DisableMemoryCache = QZGetPrivateProfileInt(kSettingsSection, u"DisableMemoryCache", 0, g->UserINIFile);
  g->UseMyDocumentsFolder = QZGetPrivateProfileInt(kSettingsSection, u"UseMyDocumentsFolder", 0, g->UserINIFile);

  // The system settings.
  Store(g->SystemINIFile, JoinPath(iniDir, std::u16string(g->ModuleStub) + u".INI"));
  g->CurrentSystemINIFile = g->SystemINIFile;
  ReadSettingsFromINIFile(g->SystemINIFile);
  LoadAutoloadLibraryListFromINIFile();
  std::memcpy(static_cast<void*>(&g->ActiveSystemSettings), &g->StoredSystemSettings, sizeof(SystemSettings));

  PrintStartMessage(kLoadingMessage, false);

  const std::u16string documentsSettings = MadeIn(DocumentsDataFolder(), kSettingsFolder);
  Store(g->MyDocumentsSystemINIFile, JoinPath(documentsSettings, std::u16string(g->ModuleStub) + u".INI"));
  if (g->UseMyDocumentsFolder) {
    g->CurrentSystemINIFile = g->MyDocumentsSystemINIFile;
    ReadSettingsFromINIFile(g->MyDocumentsSystemINIFile);
    std::memcpy(static_cast<void*>(&g->ActiveSystemSettings), &g->StoredSystemSettings, sizeof(SystemSettings));
    LoadUILanugageResorces(1);
  }
  LoadUILanugageResorces(1);
  AddMissingDefaultReportStyles(&g->DefaultDrawingSettings);
  return 1;
}

int32_t CompleteClayStartSteps(GlobalVariables* g) {
  PrintStartMessage(kLoadedMessage, true);
  if (ReadAccessTest() != 1) return -1;

  const std::u16string documents = DocumentsDataPath();
  if (g->UseMyDocumentsFolder) {
    Made(documents);
    if (!platform::DirectoryExists(documents)) {
      MessageBoxById(nullptr, kAccessRightsMessage, 0, platform::MB_OK | platform::MB_ICONSTOP,
                     JoinPath(documents, u"").c_str(), nullptr);
      return -1;
    }
    MadeIn(documents, kSettingsFolder);
  }

  g->DebugGroundClearanceFlags = QZGetPrivateProfileInt(kSystemSettingsSection, u"DebugGroundClearanceFlags",
                                                        g->DebugGroundClearanceFlags, g->UserINIFile);
  g->NeverUseNearSurfaceZWhenOffSurface =
      QZGetPrivateProfileInt(kSystemSettingsSection, u"NeverUseNearSurfaceZWhenOffSurface",
                             g->NeverUseNearSurfaceZWhenOffSurface, g->UserINIFile);

  // The default drawing settings from the settings export file.
  const std::u16string exportName = std::u16string(g->ModuleStub) + u".KTX";
  Store(g->SettingsExportPath, JoinPath(g->INIFileDir, exportName));
  Store(g->MyDocumentsSettingsExportPath, JoinPath(JoinPath(documents, kSettingsFolder), exportName));
  const char16_t* readFrom = g->SettingsExportPath;
  if (g->UseMyDocumentsFolder) {
    g->ActiveSettingsExport = g->MyDocumentsSettingsExportPath;
    if (platform::FileExists(g->MyDocumentsSettingsExportPath)) readFrom = g->MyDocumentsSettingsExportPath;
  } else {
    g->ActiveSettingsExport = g->SettingsExportPath;
  }
  DrawingSettings* defaults = &g->DefaultDrawingSettings;
  int32_t legacy = 0;
  CallService<slot::ReadInExportedData>(defaults, readFrom, &legacy, 0, 1, 1, 1, 0, 0, 0, 0);

  // The defaults keep no pools.
  DropDrawingPools(defaults);

  if (!defaults->MainReports.Head) {
    int32_t index = 0;
    for (const DefaultReportName& name : kDefaultReports) {
      ++index;
      MainReport* report = AddMainReport(0, defaults, nullptr, &defaults->MainReports.Head,
                                         &defaults->MainReports.Tail, &defaults->DefaultMainReportSettings);
      if (!report) continue;
      CoreResourceIDTosChar(kMainSource, name.Line, &report->Title, name.Message);
      SetDefaultMainReportDisplayFlags(report, index);
    }
  }
  CopyDefaultReportColoursToInternalReport();

  // The libraries and standards of the autoload list and its folders join
  // the global pools now that the readers are registered; silently, as no
  // host layer shows a window yet.
  AutoloadLibraries(0, 0, 1);
  return 1;
}
