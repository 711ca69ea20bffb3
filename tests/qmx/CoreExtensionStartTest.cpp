// The core extension's start-up and unload as the host runs them: the
// services it stores in the plain and the road-design host, its demand-load
// entry, the quiet start, and living beside the interactive extension.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CoreExtensionFixture.h"
#include "host/qmx/QMX_Import.h"
#include "kovex/host.h"
#include "kovex/kved.h"
#include "kovex/kvrx.h"
#include "platform/registry.h"

namespace {

namespace fs = std::filesystem;
using namespace core_extension_test;
using testing_support::U16;
using testing_support::U8;

// The 33 slots whose services the core extension brings, the maintain pass
// among them, and the road-design services it adds inside the road-design
// host.
const int32_t kCoreSlots[] = {0,   430, 431, 432, 438, 439, 444, 452, 453, 454, 455, 456, 474, 478, 488, 492, 503,
                              521, 523, 524, 525, 528, 529, 539, 540, 550, 552, 553, 557, 558, 559, 560, 561};
const int32_t kRoadDesignSlots[] = {583, 584, 585, 586, 590, 591, 592, 593, 594, 595};

std::vector<SlotFn> Cells(const std::vector<int32_t>& slots) {
  std::vector<SlotFn> cells;
  for (int32_t n : slots) cells.push_back(*SlotCell(Settings, n));
  return cells;
}

using CoreExtensionStartTest = CoreExtensionTest;

TEST_F(CoreExtensionStartTest, PlainHostGetsTheCoreServicesAndNothingShown) {
  ASSERT_NE(LoadObjectEnabler(), nullptr);
  Settings->ShowRibbonAtStart = 1;
  const int32_t flags = Settings->HostFlags;
  const std::vector<int32_t> untouched = {583, 584, 585, 586, 590, 591, 592, 593, 594, 595, 563, 531, 473};
  const std::vector<SlotFn> before = Cells(untouched);
  ASSERT_TRUE(LoadModule(kCore));

  const std::u16string& transcript = kovex::Transcript();
  EXPECT_NE(transcript.find(u"swpc230_CRX.dll loaded."), std::u16string::npos) << U8(transcript);
  EXPECT_EQ(transcript.find(u"is loaded"), std::u16string::npos) << U8(transcript);  // no banner
  EXPECT_EQ(transcript.find(u"_lndcShowPathoraRibbon"), std::u16string::npos) << U8(transcript);
  EXPECT_FALSE(kvedHasCommand(u"lndcDriveFollow"));
  EXPECT_FALSE(kvedHasCommand(u"lndcCRXTest"));
  for (int32_t n : kCoreSlots) EXPECT_EQ(ModuleOf(*SlotCell(Settings, n)), kCore) << n;
  // Slots outside its list (the commands' 531 among them) and the
  // host-capability word stay as they were.
  EXPECT_EQ(Cells(untouched), before);
  EXPECT_EQ(Settings->HostFlags, flags);

  char16_t buildTime[64] = {};
  ASSERT_EQ(GetHOSTKRXDetails(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              buildTime, nullptr),
            1);
  EXPECT_EQ(std::u16string(buildTime), u"06:07:23");
}

TEST_F(CoreExtensionStartTest, RoadDesignHostGetsItsTenServices) {
  kovex::SetProductKey(kRoadDesignKey);
  ASSERT_NE(LoadObjectEnabler(), nullptr);
  ASSERT_TRUE(LoadModule(kCore));
  for (int32_t n : kRoadDesignSlots) EXPECT_EQ(ModuleOf(*SlotCell(Settings, n)), kCore) << n;
  EXPECT_EQ(Settings->HostFlags & 0x401, 0x401);
}

// With only the core extension loaded the stubs of the interactive
// extension's own services (its menu, its commands, the command handler)
// answer that the service is not available; its host release is there.
TEST_F(CoreExtensionStartTest, AloneItLeavesTheInteractiveServicesUnavailable) {
  ASSERT_NE(LoadObjectEnabler(), nullptr);
  ASSERT_TRUE(LoadModule(kCore));
  EXPECT_EQ(LoadCADMenu(), kStatusNotAvailable);
  EXPECT_EQ(UnLoadCADMenu(), kStatusNotAvailable);
  EXPECT_EQ(InitializeCommands(), kStatusNotAvailable);
  EXPECT_EQ(CommandHandler(10, 1105, 0.0), kStatusNotAvailable);
  Settings->HostVersionMain = 0;
  EXPECT_EQ(SetHostVersionAndSerialNumbers(), 1);
  EXPECT_EQ(Settings->HostVersionMain, 23);
}

// The entry lets the host load the module on demand; it lists no command.
TEST_F(CoreExtensionStartTest, DemandLoadEntryWithoutCommands) {
  const struct {
    int32_t OnProxy, OnCommand;
    uint32_t Reasons;
  } cases[] = {{0, 0, 10}, {1, 0, 11}, {0, 1, 14}, {1, 1, 15}};
  const std::u16string entry = kvrxProductKey() + u"\\Applications\\SWPA_Swepton_CRX";
  for (const auto& c : cases) {
    // An entry of an earlier installation goes first.
    platform::RegistryKey stale = 0;
    ASSERT_EQ(platform::RegistryOpenKey(platform::RegistryRoot::kLocalMachine, entry + u"\\Stale", true, &stale),
              platform::kRegistrySuccess);
    platform::RegistryCloseKey(stale);
    ASSERT_NE(LoadObjectEnabler(), nullptr);
    Settings->DemandLoadOnProxy = c.OnProxy;
    Settings->DemandLoadOnCommand = c.OnCommand;
    ASSERT_TRUE(LoadModule(kCore));
    platform::RegistryKey key = 0, sub = 0;
    ASSERT_EQ(platform::RegistryOpenKey(platform::RegistryRoot::kLocalMachine, entry, false, &key),
              platform::kRegistrySuccess);
    uint32_t reasons = 0, managed = 0;
    std::u16string description, loader, group;
    EXPECT_EQ(platform::RegistryGetNumber(key, u"LOADCTRLS", &reasons), platform::kRegistrySuccess);
    EXPECT_EQ(reasons, c.Reasons);
    EXPECT_EQ(platform::RegistryGetNumber(key, u"MANAGED", &managed), platform::kRegistrySuccess);
    EXPECT_EQ(managed, 1u);
    EXPECT_EQ(platform::RegistryGetString(key, u"DESCRIPTION", &description), platform::kRegistrySuccess);
    EXPECT_EQ(description, u"Brindel Pathora");
    EXPECT_EQ(platform::RegistryGetString(key, u"LOADER", &loader), platform::kRegistrySuccess);
    EXPECT_NE(loader.find(u"swpc230_CRX.dll"), std::u16string::npos) << U8(loader);
    ASSERT_EQ(platform::RegistryOpenSubKey(key, u"Groups", false, &sub), platform::kRegistrySuccess);
    EXPECT_EQ(platform::RegistryGetString(sub, u"lndc", &group), platform::kRegistrySuccess);
    platform::RegistryCloseKey(sub);
    EXPECT_NE(platform::RegistryOpenSubKey(key, u"Commands", false, &sub), platform::kRegistrySuccess);
    EXPECT_NE(platform::RegistryOpenSubKey(key, u"Stale", false, &sub), platform::kRegistrySuccess);
    platform::RegistryCloseKey(key);
    TearDown();
    SetUp();
  }
}

// Loaded after the interactive extension, the core extension takes over the
// common slots; unloaded, it gives them back and leaves the interactive
// extension's commands and services working.
TEST_F(CoreExtensionStartTest, BesideTheInteractiveExtension) {
  ASSERT_NE(LoadObjectEnabler(), nullptr);
  ASSERT_TRUE(LoadModule(kInteractive));
  ASSERT_TRUE(LoadModule(kCore));
  for (int32_t n : kCoreSlots) EXPECT_EQ(ModuleOf(*SlotCell(Settings, n)), kCore) << n;
  EXPECT_EQ(ModuleOf(*SlotCell(Settings, slot::CommandHandler)), kInteractive);

  ASSERT_TRUE(kvrxDynamicLinker()->unloadModule(kCore, false));
  for (int32_t n : kCoreSlots) EXPECT_EQ(ModuleOf(*SlotCell(Settings, n)), kInteractive) << n;
  EXPECT_EQ(Settings->ModuleDown[kDownHOSTKRX], 0);
  EXPECT_TRUE(kvedHasCommand(u"lndcDriveFollow"));
  Settings->LastCommandResult = 0;
  EXPECT_TRUE(kovex::RunCommand(u"lndcAboutPathora"));
  EXPECT_NE(Settings->LastCommandResult, kStatusNotAvailable);
}

// Alone, its unload takes its services down and releases its load of the
// object enabler.
TEST_F(CoreExtensionStartTest, UnloadedAloneItsServicesAreDown) {
  kovex::SetProductKey(kRoadDesignKey);
  ASSERT_NE(LoadObjectEnabler(), nullptr);
  ASSERT_TRUE(LoadModule(kCore));
  ASSERT_TRUE(kvrxDynamicLinker()->unloadModule(kCore, false));
  EXPECT_EQ(Settings->ModuleDown[kDownHOSTKRX], 1);
  EXPECT_EQ(Settings->ModuleDown[kDownHOSTLANDRIX], 1);
  EXPECT_EQ(DisplayCADText(u"x"), kStatusNotAvailable);
  for (int32_t n : kCoreSlots) EXPECT_NE(ModuleOf(*SlotCell(Settings, n)), kCore) << n;
  for (int32_t n : kRoadDesignSlots) EXPECT_NE(ModuleOf(*SlotCell(Settings, n)), kCore) << n;
  // The test's own load of the object enabler is the last one.
  ASSERT_TRUE(kvrxDynamicLinker()->unloadModule(kObjectEnabler, false));
  EXPECT_EQ(kvrxDynamicLinker()->getModuleHandle(kObjectEnabler), nullptr);
  Settings = nullptr;
}

// Without the user-interface module the load is refused with its load-failure
// box
// and every slot is left as it was.
TEST_F(CoreExtensionStartTest, RefusedWithoutTheUserInterfaceLeavesTheSlots) {
  for (const char* file : {"swpc230_CRX.dll", "swpa230_DBX.dbx"})
    fs::copy_file(kBin / file, dir_.path() / file);
  EXPECT_FALSE(kvrxDynamicLinker()->loadModule(U16((dir_.path() / "swpc230_CRX.dll").string()), true));
  ASSERT_FALSE(services_.boxes.empty());
  EXPECT_EQ(services_.boxes.back().Text, u"UI failed to initalize");
  Settings = BoundRecord();
  ASSERT_NE(Settings, nullptr);
  for (int32_t n : {0, 430, 431, 432, 523}) EXPECT_EQ(*SlotCell(Settings, n), nullptr) << n;
}

// A sibling module of another major or minor version refuses the load with
// the service-pack lines, before the object enabler is loaded or any slot is
// touched; another build of the same version loads.
TEST_F(CoreExtensionStartTest, SiblingOfAnotherVersionRefusesTheLoad) {
  const struct {
    const char* sibling;
    bool loads;
  } cases[] = {{"fixture_version_19_0.dll", false}, {"fixture_version_19_1.dll", true}};
  for (const auto& c : cases) {
    testing_support::TempDir folder;
    for (const char* file : {"swpc230_CRX.dll", "swpa230_DBX.dbx"}) fs::copy_file(kBin / file, folder.path() / file);
    fs::copy_file(kBin / c.sibling, folder.path() / "ui.dll");
    kovex::ClearTranscript();
    const bool loaded = kvrxDynamicLinker()->loadModule(U16((folder.path() / "swpc230_CRX.dll").string()), true);
    const std::u16string& transcript = kovex::Transcript();
    const bool refused =
        transcript.find(u"Brindel Pathora failed to load as the object enabler is a different version.\n"
                        u"Please update Brindel Pathora to the latest service pack.\n") != std::u16string::npos;
    if (!c.loads) {
      EXPECT_FALSE(loaded) << c.sibling;
      EXPECT_TRUE(refused) << U8(transcript);
      EXPECT_EQ(kvrxDynamicLinker()->getModuleHandle(kObjectEnabler), nullptr);
    } else {
      // Past the version check the copied user-interface fixture is no user
      // interface, so the load stops later, without the version lines.
      EXPECT_FALSE(refused) << U8(transcript);
      if (loaded) kvrxDynamicLinker()->unloadModule(kCore, false);
    }
    if (kvrxDynamicLinker()->getModuleHandle(kObjectEnabler)) kvrxDynamicLinker()->unloadModule(kObjectEnabler, false);
    Settings = nullptr;
  }
}

// The road-design host asks which interface the import speaks; the version
// it announced is kept whatever the answer.
TEST_F(CoreExtensionStartTest, InterfaceVersionIsAnsweredAndKept) {
  ASSERT_NE(LoadObjectEnabler(), nullptr);
  ASSERT_TRUE(LoadModule(kCore));
  using Version = bool (*)(int32_t, int32_t*, int32_t*, int32_t*);
  auto version = reinterpret_cast<Version>(
      kvrxDynamicLinker()->getSymbolAddress(kvrxDynamicLinker()->getModuleHandle(kCore), "orvInterOp_version"));
  ASSERT_NE(version, nullptr);
  EXPECT_NE(kvrxDynamicLinker()->getSymbolAddress(kvrxDynamicLinker()->getModuleHandle(kCore),
                                                  "orvInterOp_handleRoundabout"),
            nullptr);
  const struct {
    int32_t Announced;
    bool Accepted;
  } cases[] = {{0, true}, {1, true}, {2, false}};
  for (const auto& c : cases) {
    int32_t orv = 0, build = 0, interface = 0;
    EXPECT_EQ(version(c.Announced, &orv, &build, &interface), c.Accepted) << c.Announced;
    EXPECT_EQ(orv, 1901);
    EXPECT_EQ(build, 1515);
    EXPECT_EQ(interface, 1);
    EXPECT_EQ(Settings->ModelExchangeInterfaceVersion, c.Announced);
  }
  EXPECT_TRUE(version(1, nullptr, nullptr, nullptr));
}

}  // namespace
