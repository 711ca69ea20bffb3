#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clay/CLAY_LibraryKinds.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Main.h"
#include "clay/CLAY_Registry.h"
#include "clay/CLAY_Text.h"
#include "db/DB_Main.h"
#include "drv/DRV_Main.h"
#include "dwg/DWG_Main.h"
#include "EngineFixture.h"
#include "EntityFunctions.h"
#include "host/common/HOST_Services.h"
#include "jtn/JTN_Main.h"
#include "prk/PRK_Main.h"

using testing_support::EngineTest;

namespace {

class StartupTest : public EngineTest {};

TEST_F(StartupTest, CoreStartStampsTheRecordAndFillsTheSlots) {
  EXPECT_EQ(std::u16string(Settings->VersionText), u"19.01.1515(20191003)");
  EXPECT_EQ(Settings->VersionDiffers, 0);
  EXPECT_EQ(Settings->BuildDate, 20191003);
  EXPECT_EQ(Settings->CoreStarted, 1);
  EXPECT_EQ(Settings->HostFlags & 1, 1);
  EXPECT_EQ(std::u16string(Settings->ModuleName), u"swpa230_DBX.dbx");
  EXPECT_EQ(std::u16string(Settings->HostDescription), u"Kovex DBX");
  EXPECT_EQ(Settings->HostVersionMain, 23);
  EXPECT_EQ(Settings->HostVersionSub, 0);
  EXPECT_EQ(Settings->HostProductCode, 1);
  EXPECT_EQ(Settings->HostSDK, 3);
  EXPECT_EQ(Settings->HostSupports3DAnimation, 1);
  EXPECT_EQ(std::u16string(Settings->ModuleStub), u"swpa230");
  // Identification of every module through its slots.
  for (int32_t first : {747, 599, 878, 901, 992, 1260, 1336, 1368, 1486, 427})
    EXPECT_EQ(reinterpret_cast<int32_t (*)()>(*SlotCell(Settings, first))(), kSystemSize) << first;
  char16_t name[50];
  int32_t build = 0;
  ASSERT_EQ((CallSlot<slot::GetJTNDetails, int32_t>(name, nullptr, nullptr, &build, nullptr, nullptr, nullptr, nullptr,
                                     nullptr, nullptr, nullptr)),
            1);
  EXPECT_EQ(std::u16string(name), u"JTN");
  EXPECT_EQ(build, 1515);
  EXPECT_EQ(Settings->JTNRegistered, 1);
}

TEST_F(StartupTest, HandlerRegistryFindsEachKindOnce) {
  // The CLAY start registered every module once before the core start did it
  // again: each kind still has exactly one record.
  EXPECT_EQ(CountLListElements(&Settings->ObjectKindRegistry), 4);
  DwgExternalEntityFunctions* path = FindExternalFuncFromID(900);
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(path, FindExternalFuncFromID(203));
  EXPECT_EQ(path->NameMessageID, 10529);
  EXPECT_EQ(path->Header.StructID, 999);
  EXPECT_EQ(std::string(path->Header.SourceFile), "..\\drv\\DRV_DWGCODE");
  EXPECT_EQ(path->Header.SourceLine, 503);
  EXPECT_EQ(FindExternalFuncFromID(1506), nullptr);
  StructHeader row{};
  row.StructID = 1100;
  ASSERT_NE(FindExternalFuncFromObject(&row), nullptr);
  EXPECT_EQ(FindExternalFuncFromObject(&row)->DwgStructID, 901);

  // A third registration run adds nothing.
  InitialiseDRVModule(kSystemSize, kInterfaceVersion, kGlobalDataCheck, Settings);
  EXPECT_EQ(CountLListElements(&Settings->ObjectKindRegistry), 4);
  ShutDown();
  EXPECT_EQ(FindExternalFuncFromID(900), nullptr);
}

TEST_F(StartupTest, EachLibraryKindIsRegisteredOnceByItsModule) {
  struct Kind {
    int32_t Type;
    const char16_t* Extension;
  };
  const Kind expected[] = {{kLibraryTypeVehicle, u"KTL"},
                           {kLibraryTypeParking, u"KTS"},
                           {kLibraryTypeBoardingBridge, u"KTB"},
                           {kLibraryTypeJunction, u"KTJ"}};
  auto expectKinds = [&] {
    int32_t count = 0;
    const LibraryKind* const* kinds = LibraryKinds(&count);
    ASSERT_EQ(count, 4);
    for (int32_t i = 0; i < count; ++i) {
      EXPECT_EQ(kinds[i]->Type, expected[i].Type);
      EXPECT_EQ(std::u16string(kinds[i]->Extension), expected[i].Extension);
    }
  };
  expectKinds();
  // A third registration run adds nothing.
  InitialisePRKModule(kSystemSize, kInterfaceVersion, kGlobalDataCheck, Settings);
  expectKinds();
  ShutDown();
  EXPECT_EQ(FindLibraryKind(kLibraryTypeVehicle), nullptr);
}

TEST_F(StartupTest, DisplayDefaultsAreMadeOnceAndFilled) {
  DwgScreenSettings* screen = Settings->DwgScreenSettings;
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(std::string(screen->Header.SourceFile), "..\\dwg\\DWG_MAIN");
  EXPECT_EQ(screen->Header.SourceLine, 343);
  EXPECT_EQ(screen->Colours[7], 0x646464);
  EXPECT_EQ(screen->Values[9], 100);
  screen->Colours[7] = 0;
  InitialiseDWGModule(kSystemSize, kInterfaceVersion, kGlobalDataCheck, Settings);
  EXPECT_EQ(Settings->DwgScreenSettings, screen);
  EXPECT_EQ(screen->Colours[7], 0x646464);
}

std::vector<std::u16string> shutDownOrder;
void RecordShutDown(const char16_t* module) { shutDownOrder.emplace_back(module); }

TEST_F(StartupTest, ShutDownRunsTheModulesInOrderAndClearsTheRecordPointer) {
  shutDownOrder.clear();
  SetShutDownObserver(RecordShutDown);
  GlobalVariables* record = Settings;
  EXPECT_EQ(ShutDown(), 1);
  SetShutDownObserver(nullptr);
  EXPECT_EQ(shutDownOrder,
            (std::vector<std::u16string>{u"DRV", u"PBB", u"JTN", u"PRK", u"RPT", u"VIZ", u"DB", u"DWG"}));
  EXPECT_EQ(Settings, nullptr);
  // Every module ends its shut-down alike. Its down flag is set: an extension
  // keeps its own pointer to the record, and its stubs must find every module
  // that is down unavailable, DWG's too. Its shut-down slot is cleared: the
  // shut-down cannot run a second time through the table, JTN's, PBB's and
  // PRK's too.
  for (int32_t flag : {kDownCLAY, kDownDRV, kDownPBB, kDownJTN, kDownPRK, kDownRPT, kDownVIZ, kDownDB, kDownDWG})
    EXPECT_EQ(record->ModuleDown[flag], 1) << flag;
  for (int32_t slot : {754, 996, 904, 676, 882, 1489, 1263, 1339, 1371})
    EXPECT_EQ(*SlotCell(record, slot), nullptr) << slot;
  EXPECT_EQ(record->DwgScreenSettings, nullptr);
  EXPECT_EQ(ShutDown(), 1);
}

TEST_F(StartupTest, SecondClayStartOnlyLogs) {
  GlobalVariables* record = Settings;
  void* registry = record->ObjectKindRegistry.Head;
  EXPECT_EQ(InitialiseCLAYModule(kSystemSize, kInterfaceVersion, kGlobalDataCheck, record), 1);
  EXPECT_EQ(record->ObjectKindRegistry.Head, registry);
}

// The user-interface module is loaded once: a held handle answers 1 without a
// load; a module folder without UI.dll answers -1 after its message.
TEST_F(StartupTest, UserInterfaceModuleLoadsOnce) {
  int32_t held = 0;
  Settings->UIModule = &held;
  EXPECT_EQ(LoadUIModule(), 1);
  EXPECT_EQ(Settings->UIModule, &held);
  Settings->UIModule = nullptr;

  CopyText(Settings->ModuleFolder, 512, root_.path().u16string() + u"/");
  testing_support::CommandLineCapture().clear();
  EXPECT_EQ(LoadUIModule(), -1);
  EXPECT_EQ(Settings->UIModule, nullptr);
  EXPECT_NE(testing_support::CommandLineCapture().find(u"Load fail: UI.dll not found"), std::u16string::npos);
}

TEST(StartupFailureTest, RefusedRegistrationEndsTheCoreStart) {
  testing_support::FakeServices services;
  // A record whose CLAY flag check fails stops before the engine modules.
  EXPECT_EQ(InitialiseCLAYModule(kSystemSize - 1, kInterfaceVersion, kGlobalDataCheck, StaticGlobalVariables()), -1);
  EXPECT_EQ(Settings, StaticGlobalVariables());
  ShutDown();
  EXPECT_EQ(Settings, nullptr);
}

}  // namespace
