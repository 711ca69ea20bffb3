// The extension's start-up and unload as the host runs them: the host
// details it reports, a console host, its demand-load entry and commands in
// the host's registry, and its services after it is gone.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ExtensionFixture.h"
#include "ExtensionLoadFixture.h"
#include "host/krx/KRX_HostServices.h"
#include "Slots.h"
#include "TestSupport.h"
#include "kovex/host.h"
#include "kovex/kved.h"
#include "kovex/kvrx.h"
#include "platform/folders.h"
#include "platform/registry.h"

namespace {

namespace fs = std::filesystem;
using extension_test::BoundRecord;
using testing_support::U16;
using testing_support::U8;

using extension_load::kBin;
using extension_load::kExtension;
using extension_load::kObjectEnabler;

class ExtensionStartTest : public extension_load::ExtensionLoadTest {
 protected:
  // The object enabler loaded on its own first, so that the record can be
  // set before the extension starts; the test's own load keeps it.
  GlobalVariables* LoadObjectEnabler() {
    EXPECT_TRUE(kvrxDynamicLinker()->loadModule(kObjectEnabler, false));
    Settings = BoundRecord();
    return Settings;
  }
};

TEST_F(ExtensionStartTest, HostDetailsNameTheHostAndItsVariant) {
  ASSERT_TRUE(kvrxDynamicLinker()->loadModule(kExtension, false));
  Settings = BoundRecord();
  ASSERT_NE(Settings, nullptr);
  char16_t details[kHostCadDetailsChars] = {};
  int32_t code = -1;
  ASSERT_EQ(GetHOSTCADDetails(details, &code), 1);
  EXPECT_EQ(std::u16string(details),
            u"Kovex Version (KovexVer): 23.0\nKovex Release: 23.0\nKovex Reg Key: "
            u"Software\\Kovex\\Kovex\\R23.0\\KOVEX-1001:409");
  EXPECT_EQ(code, 1001);

  const struct {
    const char16_t* Key;
    int32_t Code;
  } keys[] = {{u"Software\\Kovex\\Kovex\\R23.0\\KOVEX-A012:409", 10012},
              {u"Software\\Kovex\\Kovex\\R23.0\\KOVEX-z7:409", 260007},
              {u"Software\\Kovex\\Kovex\\R23.0\\ACAD-1001:409", 0},
              {u"Software\\Kovex\\Kovex\\R23.0\\KOVEX-:409", 0},
              {u"Software\\Kovex\\Kovex\\R23.0\\KOVEX-99999999999999999999:409", 0}};
  for (const auto& key : keys) {
    kovex::SetProductKey(key.Key);
    ASSERT_EQ(GetHOSTCADDetails(details, &code), 1);
    EXPECT_EQ(code, key.Code) << U8(key.Key);
    EXPECT_NE(std::u16string(details).find(std::u16string(u"Kovex Reg Key: ") + key.Key), std::u16string::npos);
  }
  // A release too long for the text is cut to its 1,024 characters.
  kovex::SetProductKey(u"");
  platform::RegistryKey product = 0;
  ASSERT_EQ(platform::RegistryOpenKey(platform::RegistryRoot::kLocalMachine, kvrxProductKey(), true, &product),
            platform::kRegistrySuccess);
  platform::RegistrySetString(product, u"Release", std::u16string(5000, u'9'));
  platform::RegistryCloseKey(product);
  details[kHostCadDetailsChars - 1] = u'x';
  ASSERT_EQ(GetHOSTCADDetails(details, nullptr), 1);
  EXPECT_EQ(details[kHostCadDetailsChars - 1], u'\0');
  EXPECT_EQ(std::u16string(details).size(), static_cast<size_t>(kHostCadDetailsChars - 1));
}

// A console host shows no banner and queues no ribbon command, even when the
// ribbon is to be shown at start.
TEST_F(ExtensionStartTest, ConsoleHostStartsWithoutBannerOrRibbon) {
  const struct {
    const char16_t* Host;
    bool Interactive;
  } hosts[] = {{u"/opt/kovex/bin/kovex", true}, {u"C:\\Kovex\\kvcoreconsole.exe", false}};
  for (const auto& host : hosts) {
    services_.hostPath = host.Host;
    kovex::ClearTranscript();
    ASSERT_NE(LoadObjectEnabler(), nullptr);
    Settings->ShowRibbonAtStart = 1;
    ASSERT_TRUE(kvrxDynamicLinker()->loadModule(kExtension, false));
    const std::u16string& transcript = kovex::Transcript();
    EXPECT_EQ(transcript.find(u"is loaded") != std::u16string::npos, host.Interactive) << U8(transcript);
    EXPECT_EQ(transcript.find(u"Command: _lndcShowPathoraRibbon") != std::u16string::npos, host.Interactive)
        << U8(transcript);
    EXPECT_EQ(Settings->ConsoleHost, host.Interactive ? 0 : 1);
    TearDown();
  }
}

// Unloading marks the services down before the commands go: a command that
// arrives meanwhile gets -11, and afterwards no stub reaches the extension.
TEST_F(ExtensionStartTest, NothingReachesTheExtensionOnceItUnloads) {
  ASSERT_NE(LoadObjectEnabler(), nullptr);
  ASSERT_TRUE(kvrxDynamicLinker()->loadModule(kExtension, false));
  void* extension = kvrxDynamicLinker()->getModuleHandle(u"swpc230_KRX.krx");
  Settings->LastCommandResult = 0;
  bool ran = false;
  kovex::SetUnloadHook([&](void* module) {
    if (module != extension) return;
    ran = kovex::RunCommand(u"lndcAboutPathora");
  });
  EXPECT_TRUE(kvrxDynamicLinker()->unloadModule(u"swpc230_KRX.krx", false));
  EXPECT_TRUE(ran);
  EXPECT_EQ(Settings->LastCommandResult, kStatusNotAvailable);
  EXPECT_EQ(CommandHandler(10, 1105, 0.0), kStatusNotAvailable);
  EXPECT_EQ(GetHostDocumentWindow(), nullptr);
  EXPECT_FALSE(kvedHasCommand(u"lndcDriveFollow"));
  // No slot of the record points into the released module.
  EXPECT_EQ(*SlotCell(Settings, slot::CommandHandler), nullptr);
  Settings->UIDown = 1;
  EXPECT_EQ(std::u16string(GetProductTitle(0)), u"Brindel Pathora");
}

// The extension's demand-load entry: its load reasons follow the record's
// two switches; its commands are listed so that the host loads it for them.
TEST_F(ExtensionStartTest, DemandLoadEntryListsTheCommands) {
  const struct {
    int32_t OnProxy, OnCommand;
    uint32_t Reasons;
  } cases[] = {{0, 0, 10}, {1, 0, 11}, {0, 1, 14}, {1, 1, 15}};
  const std::u16string entry = kvrxProductKey() + u"\\Applications\\SWPA_Swepton";
  for (const auto& c : cases) {
    ASSERT_NE(LoadObjectEnabler(), nullptr);
    Settings->DemandLoadOnProxy = c.OnProxy;
    Settings->DemandLoadOnCommand = c.OnCommand;
    ASSERT_TRUE(kvrxDynamicLinker()->loadModule(kExtension, false));
    platform::RegistryKey key = 0;
    ASSERT_EQ(platform::RegistryOpenKey(platform::RegistryRoot::kLocalMachine, entry, false, &key),
              platform::kRegistrySuccess);
    uint32_t reasons = 0, managed = 0;
    std::u16string loader, description, local;
    EXPECT_EQ(platform::RegistryGetNumber(key, u"LOADCTRLS", &reasons), platform::kRegistrySuccess);
    EXPECT_EQ(reasons, c.Reasons);
    EXPECT_EQ(platform::RegistryGetString(key, u"LOADER", &loader), platform::kRegistrySuccess);
    EXPECT_EQ(fs::path(U8(loader)).filename(), "swpc230_KRX.krx");
    EXPECT_EQ(platform::RegistryGetString(key, u"DESCRIPTION", &description), platform::kRegistrySuccess);
    EXPECT_EQ(description, u"Brindel Pathora");
    EXPECT_EQ(platform::RegistryGetNumber(key, u"MANAGED", &managed), platform::kRegistrySuccess);
    EXPECT_EQ(managed, 1u);
    platform::RegistryKey groups = 0, commands = 0;
    ASSERT_EQ(platform::RegistryOpenSubKey(key, u"Groups", false, &groups), platform::kRegistrySuccess);
    EXPECT_EQ(platform::RegistryGetString(groups, u"lndc", &local), platform::kRegistrySuccess);
    ASSERT_EQ(platform::RegistryOpenSubKey(key, u"Commands", false, &commands), platform::kRegistrySuccess);
    EXPECT_EQ(platform::RegistryGetString(commands, u"lndcDriveFollow", &local), platform::kRegistrySuccess);
    EXPECT_EQ(local, u"DriveFollow");
    uint32_t listed = 0;
    for (std::u16string name; platform::RegistryEnumValue(commands, listed, &name) == platform::kRegistrySuccess;)
      ++listed;
    EXPECT_EQ(listed, 122u);
    platform::RegistryCloseKey(groups);
    platform::RegistryCloseKey(commands);
    platform::RegistryCloseKey(key);
    // The object enabler's own entry stands beside it, still loading the
    // object enabler on proxy detection.
    ASSERT_EQ(platform::RegistryOpenKey(platform::RegistryRoot::kLocalMachine,
                                        kvrxProductKey() + u"\\Applications\\SWPA_Swepton_DBX", false, &key),
              platform::kRegistrySuccess);
    EXPECT_EQ(platform::RegistryGetNumber(key, u"LOADCTRLS", &reasons), platform::kRegistrySuccess);
    EXPECT_EQ(reasons, 1u);
    EXPECT_EQ(platform::RegistryGetString(key, u"LOADER", &loader), platform::kRegistrySuccess);
    EXPECT_EQ(fs::path(U8(loader)).filename(), "swpa230_DBX.dbx");
    platform::RegistryCloseKey(key);
    if (c.OnCommand) {
      // With the extension gone, its command loads it again.
      EXPECT_TRUE(kvrxDynamicLinker()->unloadModule(u"swpc230_KRX.krx", false));
      kovex::ForgetDemandLoads();
      EXPECT_TRUE(kovex::RunCommand(u"lndcAboutPathora"));
      EXPECT_NE(kvrxDynamicLinker()->getModuleHandle(u"swpc230_KRX.krx"), nullptr);
    }
    TearDown();
    // The registry as the installation leaves it: no extension's entry.
    platform::RegistryDeleteTree(platform::RegistryRoot::kLocalMachine, entry);
    kovex::WriteInstallationRegistry(U16(kBin.string()));
  }
}

TEST_F(ExtensionStartTest, DeletingATreeWithoutANameTouchesNothing) {
  platform::RegistryKey applications = 0;
  ASSERT_EQ(platform::RegistryOpenKey(platform::RegistryRoot::kLocalMachine, kvrxProductKey() + u"\\Applications",
                                      false, &applications),
            platform::kRegistrySuccess);
  EXPECT_EQ(platform::RegistryDeleteTree(applications, u""), platform::kRegistryBadKey);
  std::u16string name;
  EXPECT_EQ(platform::RegistryEnumKey(applications, 0, &name), platform::kRegistrySuccess);
  EXPECT_EQ(name, u"SWPA_Swepton_DBX");
  platform::RegistryCloseKey(applications);
}

}  // namespace
