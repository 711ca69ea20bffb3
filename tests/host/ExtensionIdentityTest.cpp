// What the interactive extension tells the engine about itself and its host
// when it loads: its own details, the start switch read off the host's
// command line, the run mode it takes over from the object enabler, the
// road-design services it leaves alone in the plain host, and the message of
// a load that finds no object enabler beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ExtensionFixture.h"
#include "ExtensionLoadFixture.h"
#include "Slots.h"
#include "TestSupport.h"
#include "kovex/host.h"
#include "kovex/kved.h"
#include "kovex/kvrx.h"
#include "platform/folders.h"
#include "platform/module.h"
#include "platform/process.h"
#include "platform/registry.h"

namespace {

namespace fs = std::filesystem;
using extension_test::BoundRecord;
using testing_support::U16;
using testing_support::U8;

using ExtensionIdentityTest = extension_load::ExtensionLoadTest;
using extension_load::kBin;
using extension_load::kExtension;
using extension_load::kObjectEnabler;

// The details the engine reads of the extension: every out-value is filled
// only when asked for, and the version is the product's 19.1.1515 of
// 3 October 2019, whatever the host.
TEST_F(ExtensionIdentityTest, TheExtensionsDetailsAreItsOwnVersionAndPlace) {
  ASSERT_TRUE(kvrxDynamicLinker()->loadModule(kExtension, false));
  Settings = BoundRecord();
  ASSERT_NE(Settings, nullptr);
  EXPECT_EQ(HOSTKRXSystemSize(), 64);
  EXPECT_EQ(HOSTKRXSystemDebug(), 0);

  char16_t name[256] = u"x", svn[256] = u"x", date[64] = u"x", time[64] = u"x", location[1024] = u"x";
  int32_t main = 0, sub = 0, build = 0, beta = -1, size = 0, debug = -1;
  ASSERT_EQ(GetHOSTKRXDetails(name, &main, &sub, &build, &beta, &size, &debug, svn, date, time, location), 1);
  EXPECT_EQ(std::u16string(name), u"Brindel Landrix 2019");
  EXPECT_EQ(main, 19);
  EXPECT_EQ(sub, 1);
  EXPECT_EQ(build, 1515);
  EXPECT_EQ(beta, 0);
  // Size and debug are those of the object enabler's host layer.
  EXPECT_EQ(size, HOSTSystemSize());
  EXPECT_EQ(debug, HOSTSystemDebug());
  EXPECT_EQ(std::u16string(svn), u"");
  EXPECT_EQ(std::u16string(date), u"Oct  3 2019");
  EXPECT_EQ(std::u16string(time), u"06:08:41");
  EXPECT_EQ(fs::path(U8(location)).filename(), "swpc230_KRX.krx");
  EXPECT_EQ(std::u16string(Settings->ModulePath), std::u16string(location));

  // Nothing asked for: nothing written, still 1.
  EXPECT_EQ(GetHOSTKRXDetails(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr),
            1);
  EXPECT_EQ(Settings->VersionMain, 19);
  EXPECT_EQ(Settings->BuildDate, 20191003);
  EXPECT_EQ(std::u16string(Settings->HostProduct), u"Brindel Landrix");
  EXPECT_EQ(Settings->HostProductCode, 1);
  EXPECT_EQ(Settings->HostSDK, 3);
  EXPECT_EQ(Settings->HostVersionMain, 23);
  EXPECT_EQ(Settings->HostVersionSub, 0);
}

// The start switch: "-pl" or "/pl" at the very start of the command line, or
// after a blank outside any quoted argument, in any case; a longer word that
// begins with the switch counts too.
TEST_F(ExtensionIdentityTest, TheStartSwitchCountsOnlyOutsideQuotesAfterABlank) {
  const struct {
    const char16_t* CommandLine;
    int32_t Switch;
  } cases[] = {
      {u"-pl kovex", 1},
      {u"/PL", 1},
      {u"kovex /pl", 1},
      {u"kovex -plot", 1},
      {u"kovex \"a b\" /pl", 1},
      {u"kovex \"C:\\work /pl\"", 0},
      {u"kovex a-pl", 0},
      {u"kovex\t/pl", 0},
      {u"kovex \"x\" \"y /pl\"", 0},
      {u"kovex -p l", 0},
  };
  for (const auto& c : cases) {
    platform::SetCommandLine(c.CommandLine);
    ASSERT_TRUE(kvrxDynamicLinker()->loadModule(kExtension, false));
    GlobalVariables* record = BoundRecord();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->CommandLinePLSwitch, c.Switch) << U8(c.CommandLine);
    Unload();
  }
}

// Run mode 1 is the object enabler's mode for a process without the
// interactive extension; binding the record ends it. Other modes stay.
TEST_F(ExtensionIdentityTest, RunModeOneEndsWhenTheExtensionBindsTheRecord) {
  for (const int32_t before : {1, 0, 2}) {
    ASSERT_TRUE(kvrxDynamicLinker()->loadModule(kObjectEnabler, false));
    GlobalVariables* record = BoundRecord();
    ASSERT_NE(record, nullptr);
    record->RunMode = before;
    ASSERT_TRUE(kvrxDynamicLinker()->loadModule(kExtension, false));
    EXPECT_EQ(record->RunMode, before == 1 ? 0 : before) << before;
    Unload();
  }
}

// In the plain host the road-design surface services are not stored and the
// record is not marked as running in the road-design edition.
TEST_F(ExtensionIdentityTest, ThePlainHostGetsNoRoadDesignServices) {
  ASSERT_TRUE(kvrxDynamicLinker()->loadModule(kObjectEnabler, false));
  GlobalVariables* record = BoundRecord();
  ASSERT_NE(record, nullptr);
  const int32_t flagsBefore = record->HostFlags;
  const int32_t roadDesignSlots[] = {583, 584, 585, 586, 590, 591, 592, 593, 594, 595};
  SlotFn before[std::size(roadDesignSlots)];
  for (size_t i = 0; i < std::size(roadDesignSlots); ++i) before[i] = *SlotCell(record, roadDesignSlots[i]);
  ASSERT_TRUE(kvrxDynamicLinker()->loadModule(kExtension, false));
  for (size_t i = 0; i < std::size(roadDesignSlots); ++i)
    EXPECT_EQ(*SlotCell(record, roadDesignSlots[i]), before[i]) << roadDesignSlots[i];
  EXPECT_EQ(record->HostFlags & 0x400, 0);
  EXPECT_EQ(record->HostFlags, flagsBefore);
  EXPECT_EQ(record->RunningInLandrix, 0);
  // The services of the extension itself are there.
  EXPECT_NE(*SlotCell(record, slot::CommandHandler), nullptr);
  EXPECT_NE(*SlotCell(record, slot::GetDrawingExtents), nullptr);
}

// An extension whose folder holds no object enabler says so and refuses.
TEST_F(ExtensionIdentityTest, AnExtensionWithoutItsObjectEnablerRefusesWithItsMessage) {
  fs::copy_file(kBin / "swpc230_KRX.krx", dir_.path() / "swpc230_KRX.krx");
  EXPECT_FALSE(kvrxDynamicLinker()->loadModule(U16((dir_.path() / "swpc230_KRX.krx").string()), false));
  ASSERT_FALSE(services_.boxes.empty());
  EXPECT_EQ(services_.boxes.back().Text, u"swpa230_DBX failed to load");
  EXPECT_EQ(services_.boxes.back().Caption, u"Brindel Pathora");
  EXPECT_EQ(kvrxDynamicLinker()->getModuleHandle(u"swpc230_KRX.krx"), nullptr);
}

// The demand-load entry an earlier installation left is removed, under both
// roots, before the new one is written, but only in a host whose product key
// names a Kovex variant ("kovex-"); the new entry is written in any host.
TEST_F(ExtensionIdentityTest, AnEarlierEntryIsClearedOnlyUnderAKovexVariantKey) {
  const struct {
    const char16_t* Key;
    bool Cleared;
  } cases[] = {{u"Software\\Kovex\\Kovex\\R23.0\\KOVEX-1001:409", true},
               {u"Software\\Kovex\\Kovex\\R23.0\\KVX-4001:409", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.Key));
    kovex::SetProductKey(c.Key);
    const std::u16string entry = std::u16string(c.Key) + u"\\Applications\\SWPA_Swepton";
    for (const auto root : {platform::RegistryRoot::kLocalMachine, platform::RegistryRoot::kCurrentUser}) {
      platform::RegistryKey key = 0;
      ASSERT_EQ(platform::RegistryOpenKey(root, entry + u"\\Stale\\Deeper", true, &key), platform::kRegistrySuccess);
      platform::RegistrySetString(key, u"Left", u"by an earlier installation");
      platform::RegistryCloseKey(key);
    }
    ASSERT_TRUE(kvrxDynamicLinker()->loadModule(kExtension, false));
    for (const auto root : {platform::RegistryRoot::kLocalMachine, platform::RegistryRoot::kCurrentUser}) {
      platform::RegistryKey key = 0;
      const bool stale = platform::RegistryOpenKey(root, entry + u"\\Stale", false, &key) == platform::kRegistrySuccess;
      if (stale) platform::RegistryCloseKey(key);
      EXPECT_EQ(stale, !c.Cleared) << static_cast<int32_t>(root);
    }
    platform::RegistryKey commands = 0;
    ASSERT_EQ(platform::RegistryOpenKey(platform::RegistryRoot::kLocalMachine, entry + u"\\Commands", false, &commands),
              platform::kRegistrySuccess);
    std::u16string local;
    EXPECT_EQ(platform::RegistryGetString(commands, u"lndcDriveFollow", &local), platform::kRegistrySuccess);
    EXPECT_EQ(local, u"DriveFollow");
    platform::RegistryCloseKey(commands);
    Unload();
    kovex::ForgetDemandLoads();
    platform::RegistryClear();
    kovex::WriteInstallationRegistry(U16(kBin.string()));
  }
}

// The record keeps the host's main window, which owns the engine's boxes
// from then on; a refused load shows its box over the same window.
TEST_F(ExtensionIdentityTest, TheHostsMainWindowOwnsTheRecordsBoxesAndTheRefusals) {
  KvDbDatabase* drawing = kovex::NewDocument();
  ASSERT_NE(drawing, nullptr);
  void* mainWindow = kvedGetMainWindow();
  ASSERT_NE(mainWindow, nullptr);
  ASSERT_TRUE(kvrxDynamicLinker()->loadModule(kExtension, false));
  GlobalVariables* record = BoundRecord();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->CadWindow, mainWindow);
  Unload();

  fs::copy_file(kBin / "swpc230_KRX.krx", dir_.path() / "swpc230_KRX.krx");
  services_.boxes.clear();
  EXPECT_FALSE(kvrxDynamicLinker()->loadModule(U16((dir_.path() / "swpc230_KRX.krx").string()), false));
  ASSERT_EQ(services_.boxes.size(), 1u);
  EXPECT_EQ(services_.boxes[0].Text, u"swpa230_DBX failed to load");
  EXPECT_EQ(services_.boxes[0].Owner, mainWindow);
  kovex::CloseDocument(drawing);
}

}  // namespace
