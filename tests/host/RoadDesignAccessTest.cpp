// The road-design host's access: which host is the road-design edition and
// what it stores, the reading of the road-design drawing settings, the type
// services, exceptions turned into log lines, and the registry and file
// pieces.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "DrawingSettings.h"
#include "ExtensionFixture.h"
#include "RoadDesignFixture.h"
#include "NamedCadObject.h"
#include "Slots.h"
#include "TestSupport.h"
#include "host/landrix/net/LANDRIX_HostAccess.h"
#include "kovex/host.h"
#include "kovex/kvrx.h"
#include "landrix/landrix.h"
#include "platform/folders.h"
#include "platform/registry.h"

namespace {
namespace host_road_design_access_test {

namespace {

namespace fs = std::filesystem;
using extension_test::BoundRecord;
using extension_test::SlotDouble;
using road_design_test::kRoadDesignKey;
using road_design_test::RoadDesignTest;
using testing_support::U16;
using testing_support::U8;

// The build passes this directory in as a macro. Both modules are loaded from here, and SetUp also
// writes it into the installation registry.
const fs::path kBin = PATHORA_BIN_DIR;

// The host's editions: the extension loaded under each product key.
class RoadDesignEditionTest : public ::testing::Test {
 protected:
  // The edition test also calls this by hand between product keys, so it has to work on the state
  // TearDown has just left as well as on a fresh process.
  void SetUp() override {
    services_.hostPath = u"/opt/kovex/bin/kovex";
    platform::SetKnownFolderRoot(U16((dir_.path() / "root").string()));
    kovex::ResetEditor();
    kovex::WriteInstallationRegistry(U16(kBin.string()));
  }
  void TearDown() override {
    // The extension goes before the object enabler, the reverse of the load order. Each loop
    // repeats until the linker no longer finds the module, which also covers a test that an ASSERT
    // ended early with modules still loaded.
    while (kvrxDynamicLinker()->getModuleHandle(u"swpc230_KRX.krx"))
      kvrxDynamicLinker()->unloadModule(u"swpc230_KRX.krx", false);
    while (kvrxDynamicLinker()->getModuleHandle(u"swpa230_DBX.dbx"))
      kvrxDynamicLinker()->unloadModule(u"swpa230_DBX.dbx", false);
    // The pointer was bound while the enabler was loaded, so it must not outlive the unloading
    // above.
    Settings = nullptr;
    // The product key lives outside the fixture. Left in place, it would decide the edition for
    // whichever test runs next.
    kovex::SetProductKey(u"");
    kovex::ResetEditor();
    platform::RegistryClear();
  }
  testing_support::FakeServices services_;
  testing_support::TempDir dir_;
};

// Each key gets a complete load and unload. The second key differs from the first only in letter
// case, so matching the edition has to ignore case.
TEST_F(RoadDesignEditionTest, OnlyTheRoadDesignEditionStoresItsServicesAndFlags) {
  const struct {
    const char16_t* Key;
    bool RoadDesign;
  } keys[] = {{u"Software\\Kovex\\Kovex\\R23.0\\KOVEX-2000:409", true},
              {u"Software\\Kovex\\Kovex\\R23.0\\kovex-2000:409", true},
              {u"Software\\Kovex\\Kovex\\R23.0\\KOVEX-1001:409", false}};
  for (const auto& key : keys) {
    SCOPED_TRACE(U8(key.Key));
    kovex::SetProductKey(key.Key);
    // This is asked before either module is loaded, so the answer cannot depend on anything the
    // extension sets up.
    EXPECT_EQ(AmIRunningLandrix(), key.RoadDesign);
    // The object enabler first, so that the record is known before the
    // extension stores its services.
    ASSERT_TRUE(kvrxDynamicLinker()->loadModule(U16((kBin / "swpa230_DBX.dbx").string()), false));
    Settings = BoundRecord();
    ASSERT_NE(Settings, nullptr);
    // The baseline is taken between the two loads, so that a difference below can only come from
    // loading the extension.
    const int32_t flagsBefore = Settings->HostFlags;
    ASSERT_TRUE(kvrxDynamicLinker()->loadModule(U16((kBin / "swpc230_KRX.krx").string()), false));
    // 0x401 is the two bits 0x400 and 0x1. They are added to what was there: flags of 0x10 would
    // become 0x411, and under the third key they would stay 0x10.
    EXPECT_EQ(Settings->HostFlags, key.RoadDesign ? (flagsBefore | 0x401) : flagsBefore);
    EXPECT_EQ(Settings->RunningInLandrix, key.RoadDesign ? 1 : 0);
    // The road-design services answer in the road-design edition only.
    DrawingSettings* settings = CurrentDrawingSettingsPtr();
    // No road-design document is set up here, so the result is only compared with -11, the answer
    // when the service is absent. Under the first two keys any other result will do.
    const int32_t extracted = ExtractDrawingDetailsFromDrawing(settings, 1, 0);
    EXPECT_EQ(extracted == -11, !key.RoadDesign);
    // Every edition lists and names by kind. Surfaces are listed into an
    // emptied list, also where the surface list itself is missing (-11) or
    // the drawing is no road-design drawing (-1).
    EXPECT_EQ(NameCadObjectOfType(settings, kCadObjectSurface, nullptr, nullptr), -11);
    LinkedList surfaces;
    // The list starts with one entry so that the null Head below proves it was emptied, not merely
    // never filled.
    ASSERT_TRUE(AppendNamedCadObject(&surfaces, u"Left over", KvDbObjectId{}, kRoadDesignSurfaceKind, "test", 1));
    EXPECT_EQ(ListCadObjectsOfType(settings, kCadObjectSurface, &surfaces), key.RoadDesign ? -1 : -11);
    EXPECT_EQ(surfaces.Head, nullptr);
    DropNamedCadObjectLList(&surfaces);
    // Only the extension is unloaded. The enabler stays, so the record behind Settings can still
    // be read to see that the host part is marked as down and its service gone, whatever the key.
    kvrxDynamicLinker()->unloadModule(u"swpc230_KRX.krx", false);
    EXPECT_EQ(Settings->ModuleDown[kDownHOSTLANDRIX], 1);
    EXPECT_EQ(ExtractDrawingDetailsFromDrawing(settings, 1, 0), -11);
    // The next key needs modules loaded afresh, because the services are stored while the
    // extension loads. After the last key, SetUp leaves a state that the framework's own TearDown
    // can take down again.
    TearDown();
    SetUp();
  }
}

// Callers compare the returned pointer itself with the settings' fields, so these checks rely on a
// unit being one shared record, not an equal copy.
ScalingUnitDetails* Unit(int32_t kind, const char16_t* abbreviation) {
  return FindUnitFromAbreviation(kind, abbreviation);
}

TEST_F(RoadDesignTest, DrawingSettingsComeFromTheRoadDesignDocument) {
  ScalingUnitDetails* const metres = Unit(1, u"m");
  ScalingUnitDetails* const feet = Unit(1, u"ft");
  ScalingUnitDetails* const mph = Unit(2, u"mph");
  ScalingUnitDetails* const kmh = Unit(2, u"km/h");
  ASSERT_TRUE(metres && feet && mph && kmh);
  // Unit type 2 means metres and 30 feet; speeds 185 and 190 give km/h, 191 and 196 mph; driving 0
  // becomes convention 1 and driving 1 becomes 2. The last row uses codes outside these sets, and
  // each must leave its own field alone.
  const struct {
    const char* Name;
    int32_t UnitType, SpeedUnit, Driving;
    ScalingUnitDetails* Length;  // null: unchanged
    ScalingUnitDetails* Speed;   // null: unchanged
    int32_t Convention;          // 0: unchanged
  } cases[] = {
      {"metres, km/h (185), right-hand", 2, 185, 0, metres, kmh, 1},
      {"feet, mph (196), left-hand", 30, 196, 1, feet, mph, 2},
      {"feet, mph (191)", 30, 191, 0, feet, mph, 1},
      {"metres, km/h (190)", 2, 190, 1, metres, kmh, 2},
      {"unknown unit type, speed and direction", 7, 200, 5, nullptr, nullptr, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    SetDocument(c.UnitType, c.SpeedUnit, c.Driving);
    // Values the settings cannot have had before, so that "unchanged" shows.
    ScalingUnitDetails* const sentinelLength = c.Length == metres ? feet : metres;
    ScalingUnitDetails* const sentinelSpeed = c.Speed == kmh ? mph : kmh;
    settings_->DrawingUnits = settings_->LibraryUnits = settings_->ReportingUnits = sentinelLength;
    settings_->LibrarySpeedUnits = settings_->ReportingSpeedUnits = sentinelSpeed;
    // A successful read writes 1.0 here and 1 or 2 as the convention, so 0.5 and 7 can only remain
    // if nothing was written.
    settings_->UnitsPerDrawingUnit = 0.5;
    settings_->DrivingConvention = 7;
    // The call returns 1 for the last row too: unknown codes are skipped and do not count as a
    // failure.
    ASSERT_EQ(ExtractDrawingDetailsFromDrawing(settings_, 1, 1), 1);
    ScalingUnitDetails* const length = c.Length ? c.Length : sentinelLength;
    EXPECT_EQ(settings_->DrawingUnits, length);
    EXPECT_EQ(settings_->LibraryUnits, length);
    EXPECT_EQ(settings_->ReportingUnits, length);
    // The scale is reset to 1.0 only together with a recognised length unit; otherwise the old
    // scale stays with the old unit.
    EXPECT_EQ(settings_->UnitsPerDrawingUnit, c.Length ? 1.0 : 0.5);
    EXPECT_EQ(settings_->LibrarySpeedUnits, c.Speed ? c.Speed : sentinelSpeed);
    EXPECT_EQ(settings_->ReportingSpeedUnits, c.Speed ? c.Speed : sentinelSpeed);
    EXPECT_EQ(settings_->DrivingConvention, c.Convention ? c.Convention : 7);
  }
}

// The last argument forces the read; when it is 0, UseHostDrawingSettings decides. The call
// returns 1 either way, so only the driving convention shows whether anything was read: 7 means
// no, 2 means yes.
TEST_F(RoadDesignTest, SettingsAreReadOnlyWhenForcedOrWanted) {
  SetDocument(30, 196, 1);
  settings_->DrivingConvention = 7;
  settings_->UseHostDrawingSettings = 0;
  EXPECT_EQ(ExtractDrawingDetailsFromDrawing(settings_, 1, 0), 1);
  EXPECT_EQ(settings_->DrivingConvention, 7);
  settings_->UseHostDrawingSettings = 1;
  EXPECT_EQ(ExtractDrawingDetailsFromDrawing(settings_, 1, 0), 1);
  EXPECT_EQ(settings_->DrivingConvention, 2);
  // A drawing without "Root" is no road-design drawing.
  KvDbDictionary* names = nullptr;
  ASSERT_EQ(Drawing()->getNamedObjectsDictionary(names, Kv::kForWrite), Kv::eOk);
  ASSERT_EQ(names->remove(u"Root"), Kv::eOk);
  // The dictionary was opened for writing and has to be closed before the calls below look into
  // the drawing again.
  names->close();
  EXPECT_FALSE(IsDrawingALandrixDrawing(Drawing()));
  settings_->DrivingConvention = 7;
  // Even a forced read returns 1 here. A drawing that is not a road-design drawing is a normal
  // case with nothing to read, not an error.
  EXPECT_EQ(ExtractDrawingDetailsFromDrawing(settings_, 1, 1), 1);
  EXPECT_EQ(settings_->DrivingConvention, 7);
}

// Before a command works on a road-design drawing, the dispatcher's check
// reads the road-design document's settings into the drawing's, whatever
// the drawing's own choice: feet, mph and left-hand traffic here.
TEST_F(RoadDesignTest, TheCommandCheckReadsTheRoadDesignSettingsEvenWhenNotWanted) {
  SetDocument(30, 196, 1);
  settings_->UseHostDrawingSettings = 0;
  settings_->DrivingConvention = 7;
  settings_->UnitsPerDrawingUnit = 0.5;
  // Success alone would not show that a read took place, so the sentinels 7 and 0.5 set above must
  // have been replaced as well.
  EXPECT_EQ(PreCommandHostEnviromentCheck(), 1);
  EXPECT_EQ(settings_->DrivingConvention, 2);
  EXPECT_EQ(settings_->UnitsPerDrawingUnit, 1.0);
  ASSERT_NE(settings_->DrawingUnits, nullptr);
  EXPECT_EQ(settings_->DrawingUnits, settings_->ReportingUnits);
  EXPECT_EQ(settings_->LibrarySpeedUnits, settings_->ReportingSpeedUnits);
  ScalingUnitDetails* feet = nullptr;
  // The unit is looked up by its id this time, not by its abbreviation, and must lead to the same
  // record the settings point to.
  ASSERT_EQ(FindScalingUnitFromID(21, &feet), kStatusOk);
  EXPECT_EQ(settings_->DrawingUnits, feet);
}

TEST_F(RoadDesignTest, NoDrawingOrPaperSpaceRefuseWithTheirMessages) {
  // Settings of a drawing that is gone.
  void* const owner = settings_->OwnerDatabase;
  // The owner is taken away for one call only and put back at once, because the rest of the test
  // needs the drawing.
  settings_->OwnerDatabase = nullptr;
  EXPECT_EQ(ExtractDrawingDetailsFromDrawing(settings_, 1, 1), -1);
  settings_->OwnerDatabase = owner;
  EXPECT_NE(kovex::Transcript().find(u"There is no drawing"), std::u16string::npos) << U8(kovex::Transcript());
  // Without clearing, the search for the paper space message would also run over the text of the
  // first refusal.
  kovex::ClearTranscript();
  // Paper space, for a command that works in model space only.
  settings_->UseHostDrawingSettings = 0;
  Drawing()->setTilemode(false);
  // With tile mode off the drawing is in paper space. A second argument of 0 refuses that, while 1
  // accepts it; back in model space, 0 passes too.
  EXPECT_EQ(ExtractDrawingDetailsFromDrawing(settings_, 0, 0), -1);
  EXPECT_NE(kovex::Transcript().find(u"paper space"), std::u16string::npos) << U8(kovex::Transcript());
  EXPECT_EQ(ExtractDrawingDetailsFromDrawing(settings_, 1, 0), 1);
  Drawing()->setTilemode(true);
  EXPECT_EQ(ExtractDrawingDetailsFromDrawing(settings_, 0, 0), 1);
}

std::vector<std::u16string> logged;
// Each call adds exactly five entries: the place as "file:line", then the four texts. A null text
// is stored as "(null)", so the positions stay fixed and the tests can index them.
int32_t LogDouble(const char* file, int32_t line, const char16_t* text0, const char16_t* text1,
                  const char16_t* text2, const char16_t* text3) {
  logged.push_back(U16(file) + u":" + U16(std::to_string(line)));
  for (const char16_t* text : {text0, text1, text2, text3}) logged.push_back(text ? text : u"(null)");
  return 1;
}

TEST_F(RoadDesignTest, AnExceptionBecomesOneLogLineAndChangesNothing) {
  SetDocument(30, 196, 1);
  settings_->DrivingConvention = 7;
  logged.clear();
  SlotDouble log(slot::EventLog, LogDouble);
  // The throw is armed after SetDocument, so that it is met by the read under test and not by the
  // preparation.
  landrix::ThrowOnNext(u"settings");
  const size_t boxes = services_->boxes.size();
  EXPECT_EQ(ExtractDrawingDetailsFromDrawing(settings_, 1, 1), -1);
  // Five entries are exactly one log call; a second one would make ten.
  ASSERT_EQ(logged.size(), 5u);
  // The place includes the line number the service passes to the log, so this text has to change
  // whenever that number does.
  EXPECT_EQ(logged[0], u"HOST\\LANDRIX\\net\\DrawingData:177");
  EXPECT_EQ(logged[1], u".Net Exception called");
  EXPECT_NE(logged[2].find(logged[3]), std::u16string::npos);  // the full text holds the message
  EXPECT_NE(logged[3].find(u"settings"), std::u16string::npos);
  EXPECT_FALSE(logged[4].empty());
  EXPECT_EQ(settings_->DrivingConvention, 7);
  // The failure shows only in the log and the return value: no message box appears, and the
  // transaction must be finished on the exception path too.
  EXPECT_EQ(services_->boxes.size(), boxes);
  EXPECT_EQ(kvTransactionManager()->numActiveTransactions(), 0);
}

TEST_F(RoadDesignTest, TypeServicesAnswerByKind) {
  LinkedList list;
  int sentinel = 0;
  // Both ends point at a plain int, not a list node, so the unsupported kinds must return without
  // walking, freeing or emptying the list. The surface kind, in contrast, empties it first.
  list.Head = list.Tail = &sentinel;
  for (const int32_t type : {kCadObjectAlignment, kCadObjectProfile, 7}) {
    SCOPED_TRACE(type);
    EXPECT_EQ(ListCadObjectsOfType(settings_, type, &list), -11);
    EXPECT_EQ(list.Head, &sentinel);
  }
  CADObjectIdentifier id{};
  char16_t name[64] = {};
  EXPECT_EQ(NameCadObjectOfType(settings_, kCadObjectAlignment, &id, name), -11);
  // The codes are matched exactly and not as a range: 150 lies between two supported codes and is
  // still refused.
  for (const int32_t type : {100, 200, 300, 400, 500}) EXPECT_EQ(HostSupportsCadObjectsOfType(type), 1);
  for (const int32_t type : {0, 150, 600}) EXPECT_EQ(HostSupportsCadObjectsOfType(type), -11);
}

// This test has no fixture to clean up after it, so it clears the registry itself at the end.
TEST(RoadDesignPieces, RegistryValuesAreCutAndFallBack) {
  platform::RegistryKey key = 0;
  ASSERT_EQ(platform::RegistryOpenKey(platform::RegistryRoot::kLocalMachine, u"Software\\Test\\Road", true, &key),
            platform::kRegistrySuccess);
  platform::RegistrySetString(key, u"Long", std::u16string(3000, u'x'));
  platform::RegistrySetString(key, u"Short", u"value");
  platform::RegistryCloseKey(key);
  const auto root = platform::RegistryRoot::kLocalMachine;
  // 2,048 bytes hold 1,023 characters and the terminator.
  EXPECT_EQ(ReadRegistryValue(root, u"Software\\Test\\Road", u"Long", nullptr).size(), 1023u);
  EXPECT_EQ(ReadRegistryValue(root, u"Software\\Test\\Road", u"Short", u"d"), u"value");
  EXPECT_EQ(ReadRegistryValue(root, u"Software\\Test\\Road", u"Missing", u"d"), u"d");
  // Here the key itself is missing, not just the value, and a null default yields an empty string.
  EXPECT_EQ(ReadRegistryValue(root, u"Software\\Test\\None", u"Short", nullptr), u"");
  platform::RegistryClear();
}

TEST(RoadDesignPieces, DrawingPathPieces) {
  // The directory runs up to the last separator of either kind, and the file name from there to
  // the last dot, so "road.v2.dwg" loses only ".dwg". The second argument is then appended to each
  // piece, and is all that remains for an empty path.
  const struct {
    const char16_t* Path;
    const char16_t* Dir;
    const char16_t* File;
  } cases[] = {
      {u"C:\\Drawings\\road.v2.dwg", u"C:\\Drawings\\stub", u"road.v2stub"},
      {u"/home/u/road.dxf", u"/home/u/stub", u"roadstub"},
      {u"C:\\mixed/dir\\road", u"C:\\mixed/dir\\stub", u"roadstub"},
      {u"road.dxf", u"stub", u"roadstub"},
      {u"", u"stub", u"stub"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.Path));
    EXPECT_EQ(DrawingDirOf(c.Path, u"stub"), c.Dir);
    EXPECT_EQ(DrawingFileNameOf(c.Path, u"stub"), c.File);
  }
  // The axes are compared one by one: b is about 0.173 away in a straight line, yet passes with
  // 0.0999 on each axis. The limit itself is outside, so c fails at exactly 0.1.
  const sPoint a{0, 0, 0}, b{0.0999, -0.0999, 0.0999}, c{0.1, 0, 0};
  EXPECT_TRUE(sPointToleranceCheck(&a, &b, 0.1));
  EXPECT_FALSE(sPointToleranceCheck(&a, &c, 0.1));
}

}  // namespace

}  // namespace host_road_design_access_test
}  // namespace
