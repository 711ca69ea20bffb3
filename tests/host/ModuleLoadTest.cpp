// The object enabler and the interactive extension as the host loads them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "GlobalVariables.h"
#include "Slots.h"
#include "TestSupport.h"
#include "kovex/host.h"
#include "kovex/kvrx.h"
#include "platform/folders.h"
#include "platform/module.h"
#include "platform/process.h"

namespace fs = std::filesystem;
using testing_support::FakeServices;
using testing_support::TempDir;
using testing_support::U16;

namespace {

const fs::path kBin = PATHORA_BIN_DIR;

void Copy(const fs::path& from, const fs::path& to) { fs::copy_file(from, to, fs::copy_options::overwrite_existing); }

// Loads a copy of the object enabler from `folder` and answers its init
// message; unloads it again when it accepted.
int32_t InitObjectEnablerIn(const fs::path& folder) {
  Copy(kBin / "swpa230_DBX.dbx", folder / "swpa230_DBX.dbx");
  void* module = platform::LoadModule(U16((folder / "swpa230_DBX.dbx").string()));
  EXPECT_NE(module, nullptr) << testing_support::U8(platform::LastModuleError());
  if (!module) return -1;
  auto entry = reinterpret_cast<KvRxEntryPointFn>(platform::FindExport(module, "kvrxEntryPoint"));
  KvRxAppPacket packet{module};
  const int32_t result = entry(kInitAppMsg, &packet);
  if (result == kRetOK) entry(kUnloadAppMsg, &packet);
  platform::FreeModule(module);
  return result;
}

class ObjectEnablerLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kovex::ClearTranscript();
    kovex::SetObjectDBXRegistryKey(kovex::DefaultObjectDBXRegistryKey());
    services_.hostPath = u"/opt/kovex/bin/kovex";
    // The engine's known folders lie in this test's own folder.
    platform::SetKnownFolderRoot(U16((dir_.path() / "root").string()));
  }
  void TearDown() override { kovex::SetObjectDBXRegistryKey(kovex::DefaultObjectDBXRegistryKey()); }
  FakeServices services_;
  TempDir dir_;
};

TEST_F(ObjectEnablerLoadTest, LoadsInTheCadHostAndRegistersItsClasses) {
  EXPECT_EQ(InitObjectEnablerIn(dir_.path()), kRetOK);
  // Unloading removed the derived classes; the base class stays.
  EXPECT_TRUE(kvrxIsClassRegistered(u"swpaCorvaldGeneralEntity"));
  EXPECT_FALSE(kvrxIsClassRegistered(u"swpaPathData"));
}

TEST_F(ObjectEnablerLoadTest, RefusesAnotherHostRelease) {
  kovex::SetObjectDBXRegistryKey(u"Software\\Kovex\\Kovex\\R22.0\\KVX-4001:409\\ObjectDBX");
  EXPECT_EQ(InitObjectEnablerIn(dir_.path()), kRetError);
  kovex::SetObjectDBXRegistryKey(u"software\\kovex\\r23.0\\objectdbx");  // compared in upper case
  EXPECT_EQ(InitObjectEnablerIn(dir_.path()), kRetOK);
}

TEST_F(ObjectEnablerLoadTest, RefusesForeignCadProducts) {
  for (const char16_t* host : {u"C:\\Program Files\\ustation.exe\\kovex.exe", u"/opt/tools/MOSS.EXE",
                               u"/usr/local/bin/powergeopak"}) {
    services_.hostPath = host;
    EXPECT_EQ(InitObjectEnablerIn(dir_.path()), kRetError) << testing_support::U8(host);
  }
  services_.hostPath = u"/home/mossman/bin/kovex";  // a folder that merely contains a name
  EXPECT_EQ(InitObjectEnablerIn(dir_.path()), kRetOK);
}

TEST_F(ObjectEnablerLoadTest, SiblingOfAnotherMajorOrMinorVersionRefuses) {
  struct Case {
    const char* sibling;  // fixture copied in as "ui.dll", or none
    const char16_t* host;
    int32_t result;
  };
  const Case cases[] = {
      {"fixture_version_19_0.dll", u"/opt/kovex/bin/kovex", kRetError},
      {"fixture_version_19_0.dll", u"C:\\Kovex\\kvcoreconsole.exe", kRetError},
      {"fixture_version_19_1.dll", u"/opt/kovex/bin/kovex", kRetOK},  // another build passes
      {nullptr, u"/opt/kovex/bin/kovex", kRetOK},                      // a missing sibling passes
      {"fixture_version_19_0.dll", u"/opt/other/bin/viewer", kRetOK},  // not checked outside the CAD host
  };
  for (const Case& c : cases) {
    TempDir folder;
    if (c.sibling) Copy(kBin / c.sibling, folder.path() / "ui.dll");
    services_.hostPath = c.host;
    kovex::ClearTranscript();
    EXPECT_EQ(InitObjectEnablerIn(folder.path()), c.result) << (c.sibling ? c.sibling : "none");
    const bool refused = kovex::Transcript().find(u"failed to load as the object enabler is a different version") !=
                         std::u16string::npos;
    EXPECT_EQ(refused, c.result == kRetError);
    if (refused) {
      EXPECT_NE(kovex::Transcript().find(u"Please update Brindel Pathora to the latest service pack.\n"),
                std::u16string::npos);
    }
  }
}

// The record of the loaded object enabler, through its binding export.
GlobalVariables* BoundRecord() {
  void* module = kvrxDynamicLinker()->getModuleHandle(u"swpa230_DBX.dbx");
  if (!module) return nullptr;
  using Bind = int32_t (*)(int32_t, int32_t, int32_t, GlobalVariables**);
  auto bind = reinterpret_cast<Bind>(platform::FindExport(module, "DLLSettingsPointer"));
  GlobalVariables* record = nullptr;
  return bind && bind(kSystemSize, kInterfaceVersion, kGlobalDataCheck, &record) == 1 ? record : nullptr;
}

class ExtensionLoadTest : public ObjectEnablerLoadTest {};

TEST_F(ExtensionLoadTest, ExtensionBindsTheEngineAndShowsItsVersion) {
  ASSERT_TRUE(kvrxDynamicLinker()->loadModule(U16((kBin / "swpc230_KRX.krx").string()), true));
  EXPECT_NE(kovex::Transcript().find(u"19.01.1515(20191003)"), std::u16string::npos);
  GlobalVariables* record = BoundRecord();
  ASSERT_NE(record, nullptr);
  EXPECT_NE(record->SlotsLow[0], nullptr);
  EXPECT_NE(record->UIModule, nullptr);
  EXPECT_EQ(std::u16string(record->ModuleName), u"swpc230_KRX.krx");
  EXPECT_EQ(std::u16string(record->ModuleStub), u"swpc230");
  EXPECT_EQ(record->ConsoleHost, 0);

  EXPECT_TRUE(kvrxDynamicLinker()->unloadModule(u"swpc230_KRX.krx", true));
  EXPECT_EQ(kvrxDynamicLinker()->getModuleHandle(u"swpa230_DBX.dbx"), nullptr);
}

// The unit services of the core, called as an extension calls them: through
// its stubs, over the record of the loaded object enabler.
TEST_F(ExtensionLoadTest, UnitServicesAnswerThroughTheExtensionsStubs) {
  ASSERT_TRUE(kvrxDynamicLinker()->loadModule(U16((kBin / "swpc230_KRX.krx").string()), true));
  Settings = BoundRecord();
  ASSERT_NE(Settings, nullptr);
  constexpr int32_t kLength = 1;
  constexpr int32_t kMillimetres = 10, kMetres = 12, kFeet = 21;
  constexpr int32_t kFeetOldNameId = 519;

  int32_t position = 0;
  ScalingUnitDetails* unit = nullptr;
  EXPECT_EQ(EnumerateUnitsByType(&position, kLength, &unit), kStatusOk);
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->UnitID, kMillimetres);
  EXPECT_EQ(position, 1);
  EXPECT_EQ(FindScalingUnitFromID(kFeet, &unit), kStatusOk);
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->UnitID, kFeet);
  EXPECT_EQ(ScalingUnitIsMetric(unit), kStatusFailed);
  ASSERT_EQ(FindScalingUnitFromID(kMetres, &unit), kStatusOk);
  EXPECT_EQ(ScalingUnitIsMetric(unit), kStatusOk);
  EXPECT_EQ(FindUnitIDByOldUINameResourceID(kFeetOldNameId), kFeet);

  EXPECT_TRUE(kvrxDynamicLinker()->unloadModule(u"swpc230_KRX.krx", true));
  Settings = nullptr;
  EXPECT_EQ(FindUnitIDByOldUINameResourceID(kFeetOldNameId), kStatusNotAvailable);
}

// The console records its command line with every argument quoted, so that
// an argument (or the program's path) starting "/pl" is no "-pl" switch.
TEST_F(ExtensionLoadTest, OnlyAnUnquotedSwitchMarksTheHostStartedWithIt) {
  const std::u16string before = platform::CommandLine();
  const std::vector<std::u16string> arguments = {u"/pl/bin/kovex", u"--root", u"/pl root", u"-s", u"a\" /pl"};
  const struct {
    std::u16string commandLine;
    int32_t startedWithSwitch;
  } cases[] = {
      {kovex::QuotedCommandLine(arguments), 0},
      {u"/opt/kovex/bin/kovex --root /pl/root", 1},
  };
  for (const auto& c : cases) {
    platform::SetCommandLine(c.commandLine);
    ASSERT_TRUE(kvrxDynamicLinker()->loadModule(U16((kBin / "swpc230_KRX.krx").string()), true));
    GlobalVariables* record = BoundRecord();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->CommandLinePLSwitch, c.startedWithSwitch) << testing_support::U8(c.commandLine);
    EXPECT_TRUE(kvrxDynamicLinker()->unloadModule(u"swpc230_KRX.krx", true));
  }
  EXPECT_EQ(kovex::QuotedCommandLine({u"a b", u"say \"hi\""}), u"\"a b\" \"say \"\"hi\"\"\"");
  platform::SetCommandLine(before);
}

TEST_F(ExtensionLoadTest, RefusedExtensionLeavesNoSlotsBehind) {
  // Without the user-interface module the extension refuses after it stored
  // its services.
  Copy(kBin / "swpc230_KRX.krx", dir_.path() / "swpc230_KRX.krx");
  Copy(kBin / "swpa230_DBX.dbx", dir_.path() / "swpa230_DBX.dbx");
  EXPECT_FALSE(kvrxDynamicLinker()->loadModule(U16((dir_.path() / "swpc230_KRX.krx").string()), true));
  ASSERT_FALSE(services_.boxes.empty());
  EXPECT_EQ(services_.boxes.back().Text, u"UI failed to initalize");
  EXPECT_NE(kovex::Transcript().find(u"Load fail: UI.dll not found"), std::u16string::npos);

  GlobalVariables* record = BoundRecord();  // the object enabler stays loaded
  ASSERT_NE(record, nullptr);
  for (int32_t slot : {0, 430, 431, 432, 435}) {
    const SlotFn cell = slot < 10 ? record->SlotsLow[slot] : record->SlotsHigh[slot - kSlotsHighFirst];
    EXPECT_EQ(cell, nullptr) << slot;
  }
  EXPECT_NE(std::u16string(record->ModuleName), u"swpc230_KRX.krx");
  EXPECT_TRUE(kvrxDynamicLinker()->unloadModule(u"swpa230_DBX.dbx", false));
}

// The extension's own check of its siblings, before it loads the object
// enabler: any of them of another major or minor version refuses the load
// with the two lines, whichever sibling it is; another build of the same
// version, or a sibling that is not there, passes on to the next step (here
// the user-interface module, which is no real one in this folder).
TEST_F(ExtensionLoadTest, ASiblingOfAnotherVersionStopsTheExtensionBeforeTheObjectEnabler) {
  const struct {
    const char* Fixture;  // copied in under the sibling's name, or none
    const char* Sibling;
    bool Refused;
  } cases[] = {
      {"fixture_version_19_0.dll", "swpc230_KRX.dll", true},
      {"fixture_version_19_0.dll", "swpa230_KRX.krx", true},
      {"fixture_version_19_0.dll", "swpc230_CRX.dll", true},
      {"fixture_version_19_0.dll", "ui.dll", true},
      {"fixture_version_19_1.dll", "ui.dll", false},
      {nullptr, "ui.dll", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Fixture ? c.Fixture : "none") + " as " + c.Sibling);
    TempDir folder;
    Copy(kBin / "swpc230_KRX.krx", folder.path() / "swpc230_KRX.krx");
    Copy(kBin / "swpa230_DBX.dbx", folder.path() / "swpa230_DBX.dbx");
    if (c.Fixture) Copy(kBin / c.Fixture, folder.path() / c.Sibling);
    kovex::ClearTranscript();
    services_.boxes.clear();
    EXPECT_FALSE(kvrxDynamicLinker()->loadModule(U16((folder.path() / "swpc230_KRX.krx").string()), false));
    const std::u16string& transcript = kovex::Transcript();
    const bool told =
        transcript.find(u"Brindel Pathora failed to load as the object enabler is a different version.\n"
                        u"Please update Brindel Pathora to the latest service pack.\n") != std::u16string::npos;
    EXPECT_EQ(told, c.Refused) << testing_support::U8(transcript);
    if (c.Refused) {
      EXPECT_TRUE(services_.boxes.empty());
      EXPECT_EQ(kvrxDynamicLinker()->getModuleHandle(u"swpa230_DBX.dbx"), nullptr);
    } else {
      ASSERT_FALSE(services_.boxes.empty());
      EXPECT_EQ(services_.boxes.back().Text, u"UI failed to initalize");
    }
    while (kvrxDynamicLinker()->getModuleHandle(u"swpa230_DBX.dbx"))
      kvrxDynamicLinker()->unloadModule(u"swpa230_DBX.dbx", false);
  }
}

}  // namespace
