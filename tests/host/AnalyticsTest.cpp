// Usage analytics: what the analytics library (the recording stand-in) is
// told, in order, as the extension registers, brackets commands and sends
// way points.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ExtensionFixture.h"
#include "analytics/bwc3.h"
#include "host/krx/KRX_Analytics.h"
#include "kovex/host.h"
#include "kovex/kved.h"
#include "kovex/kvrx.h"
#include "platform/folders.h"

namespace {
namespace host_analytics_test {

namespace fs = std::filesystem;
using extension_test::ExtensionTest;
using testing_support::U16;
using testing_support::U8;

namespace {

const fs::path kBin = PATHORA_BIN_DIR;

// Copies the recorded calls as UTF-8, in call order, so that whole lists can be compared and
// printed on failure.
std::vector<std::string> Recorded() {
  std::vector<std::string> lines;
  for (const std::u16string& line : bwc3::RecordedCalls()) lines.push_back(U8(line));
  return lines;
}

class AnalyticsTest : public ExtensionTest {
 protected:
  void SetUp() override {
    ExtensionTest::SetUp();
    // Each test starts unregistered, with the library initialised and
    // accepting.
    ShutdownDesktopAnalytics();
    bwc3::ResetRecorder();
  }
  // The shutdown comes before the reset because it can record an unregister call itself, which the
  // reset then wipes.
  void TearDown() override {
    ShutdownDesktopAnalytics();
    bwc3::ResetRecorder();
    ExtensionTest::TearDown();
  }
  // Reads the module folder from Settings, so it can be called only while Settings is bound.
  static std::string ConfigFile() { return U8(Settings->ModuleFolder) + "BWU/BWUConfig.xml"; }
};

// The follow command of the main road: the first report registers the
// add-in, the command's start and end bracket the path's creation, and the
// end names the handle its start returned.
TEST_F(AnalyticsTest, TheFollowCommandIsBracketedByItsStartAndEnd) {
  OpenExampleDrawing("road.dxf");
  Settings->ActiveSystemSettings.ShowDialogs = 0;
  // The answers are queued before the command runs, since it asks for the vehicle and the point
  // while it is running.
  Answer({u"Rigid truck", u"15,0"});
  kvedCommandS({u"DriveFollow"});
  const std::vector<std::string> expected = {
      "register " + ConfigFile() + " -> 1",
      "start ORV.COMMAND ORV.COMMAND_STATE [ORV.MAIN_COMMAND=1:Drive, ORV.SUB_COMMAND=1:DriveFollow] -> 1",
      "reached ORV.CREATEENTITY ORV.CREATEENTITY_STATE [ORV.STANDARD=1:Example Vehicles.KTL, ORV.OBJTYPE=1:Vehicle]",
      "end 1",
  };
  // The whole list is compared, so an extra, missing or reordered call fails too.
  EXPECT_EQ(Recorded(), expected);
}

TEST_F(AnalyticsTest, TypedAttributesReachTheLibraryInListOrderWithoutUnknownTypes) {
  // The constructors tag a value only as text or integer. The boolean and the double therefore
  // start as integers and get their type and value by hand below.
  std::vector<WaypointAttribute> attributes = {{u"A.TEXT", u"kerb"}, {u"A.BOOL", 0}, {u"A.INT", 42}, {u"A.DOUBLE", 0},
                                               {u"A.NONE", 7}};
  attributes[1].ValueType = WaypointAttribute::kBool;
  attributes[1].Value.Bool = true;
  attributes[3].ValueType = WaypointAttribute::kDouble;
  attributes[3].Value.Double = 2.5;
  // Type 0 is none of the known kinds: the attribute must drop out of the list without spoiling
  // the others or the call.
  attributes[4].ValueType = 0;
  EXPECT_EQ(LogDesktopAnalyticsWayPointAttributes(u"ORV.TEST", u"ORV.TEST_STATE", attributes), 1);
  // No startup was asked for, so the first line is the registration that the way point set off.
  ASSERT_EQ(Recorded().size(), 2u);
  EXPECT_EQ(Recorded()[1],
            "reached ORV.TEST ORV.TEST_STATE [A.TEXT=1:kerb, A.BOOL=2:true, A.INT=3:42, A.DOUBLE=4:2.500000]");
}

TEST_F(AnalyticsTest, AttributeNamesAndTextsAreCutToTheirAreas) {
  const std::u16string longName(100, u'N'), longText(1000, u't');
  const WaypointAttribute attribute(longName.c_str(), longText.c_str());
  // One character of each area is kept for the terminating zero, so the longest text is the area's
  // size less one.
  EXPECT_EQ(std::u16string(attribute.Name), longName.substr(0, kAttributeNameChars - 1));
  EXPECT_EQ(std::u16string(attribute.Value.Text), longText.substr(0, kAttributeTextChars - 1));
  const WaypointAttribute number(longName.c_str(), -3);
  EXPECT_EQ(number.ValueType, WaypointAttribute::kInt);
  EXPECT_EQ(number.Value.Int, -3);
}

TEST_F(AnalyticsTest, AnEndWithoutAStartedWayPointSendsNothing) {
  EXPECT_EQ(StartupDesktopAnalytics(), 1);
  // -1 is what a handle holds when no start has filled it, so an end can follow a failed start
  // without a check by the caller.
  EXPECT_EQ(LogDesktopAnalyticsCommandEnd(-1), -1);
  // The one line is the registration from the startup.
  EXPECT_EQ(Recorded().size(), 1u);
}

// A registration the library refuses is not asked again while the extension
// stays loaded: every service answers -1 and nothing more is sent.
TEST_F(AnalyticsTest, ARefusedRegistrationIsNotRetried) {
  bwc3::SetRegistrationAnswer(0);
  int32_t handle = -1;
  // This call makes the one attempt to register; the calls after it must answer from the
  // remembered refusal.
  EXPECT_EQ(LogDesktopAnalyticsCommandStart(10, 1105, u"Drive", u"DriveFollow", &handle), -1);
  EXPECT_EQ(handle, -1);
  EXPECT_EQ(StartupDesktopAnalytics(), -1);
  const char16_t* keys[] = {u"K"};
  const char16_t* values[] = {u"V"};
  EXPECT_EQ(LogDesktopAnalyticsWayPoint(u"ORV.X", u"ORV.X_STATE", keys, values, 1), -1);
  // 3 could be a real handle, so the -1 comes from the refusal and not from the check of the
  // handle.
  EXPECT_EQ(LogDesktopAnalyticsCommandEnd(3), -1);
  EXPECT_EQ(ShutdownDesktopAnalytics(), -1);
  // One register line and no unregister: a refused add-in has nothing to take back at shutdown.
  EXPECT_EQ(Recorded(), std::vector<std::string>{"register " + ConfigFile() + " -> 0"});
}

TEST_F(AnalyticsTest, AnUninitialisedLibraryIsNeverCalled) {
  // Unlike a refusal, this must stop even the attempt to register, so the record stays empty. The
  // reset in TearDown makes the library initialised again for later tests.
  bwc3::SetInitialized(false);
  int32_t handle = -1;
  const char16_t* keys[] = {u"K"};
  const char16_t* values[] = {u"V"};
  EXPECT_EQ(StartupDesktopAnalytics(), -1);
  EXPECT_EQ(LogDesktopAnalyticsCommandStart(10, 1105, u"Drive", u"DriveFollow", &handle), -1);
  EXPECT_EQ(LogDesktopAnalyticsCommandEnd(1), -1);
  EXPECT_EQ(LogDesktopAnalyticsWayPoint(u"ORV.X", u"ORV.X_STATE", keys, values, 1), -1);
  EXPECT_EQ(ShutdownDesktopAnalytics(), -1);
  EXPECT_TRUE(Recorded().empty());
}

// The extension loaded over an object enabler that is loaded already: its
// unload unregisters the add-in and puts back what the five slots held, and
// a new load registers again.
class AnalyticsLoadTest : public ::testing::Test {
 protected:
  // This fixture loads the modules itself, so it sets up the host services and the folder root
  // that the extension fixture would otherwise be expected to provide.
  void SetUp() override {
    services_.hostPath = u"/opt/kovex/bin/kovex";
    platform::SetKnownFolderRoot(U16((dir_.path() / "root").string()));
    kovex::ClearTranscript();
    bwc3::ResetRecorder();
  }
  void TearDown() override { bwc3::ResetRecorder(); }
  testing_support::FakeServices services_;
  testing_support::TempDir dir_;
};

TEST_F(AnalyticsLoadTest, UnloadUnregistersAndANewLoadRegistersAgain) {
  // The enabler goes first and stays loaded throughout: the record with the slots must outlive
  // each unload of the extension to be compared afterwards.
  ASSERT_TRUE(kvrxDynamicLinker()->loadModule(U16((kBin / "swpa230_DBX.dbx").string()), false));
  GlobalVariables* record = extension_test::BoundRecord();
  ASSERT_NE(record, nullptr);
  const int32_t slots[] = {slot::StartupDesktopAnalytics, slot::ShutdownDesktopAnalytics,
                           slot::LogDesktopAnalyticsWayPoint, slot::LogDesktopAnalyticsCommandStart,
                           slot::LogDesktopAnalyticsCommandEnd};
  std::vector<SlotFn> before;
  // Taken before the extension is loaded, so these are the values each unload has to put back.
  for (int32_t n : slots) before.push_back(*SlotCell(record, n));

  for (int load = 1; load <= 2; ++load) {
    ASSERT_TRUE(kvrxDynamicLinker()->loadModule(U16((kBin / "swpc230_KRX.krx").string()), false));
    // The test's own Settings pointer is bound by hand for the service calls, and cleared again
    // once the extension is gone.
    Settings = record;
    for (int32_t n : slots) EXPECT_NE(*SlotCell(record, n), nullptr) << n;
    int32_t handle = -1;
    // The way point handle is 1 in both rounds, while the registration's number goes up from 1 to
    // 2.
    EXPECT_EQ(LogDesktopAnalyticsCommandStart(1, 0, u"Settings", u"", &handle), 1);
    EXPECT_EQ(LogDesktopAnalyticsCommandEnd(handle), 1);
    EXPECT_TRUE(kvrxDynamicLinker()->unloadModule(u"swpc230_KRX.krx", false));
    Settings = nullptr;
    // Comparing with the earlier values, not with null, also covers slots that the enabler had
    // filled.
    for (size_t i = 0; i < std::size(slots); ++i) EXPECT_EQ(*SlotCell(record, slots[i]), before[i]) << slots[i];
  }
  const std::vector<std::string> recorded = Recorded();
  // Each round records register, start, end and unregister, so two rounds make 8 lines, with the
  // unregister calls at 3 and 7. The size is asserted because the lines below index into the list.
  ASSERT_EQ(recorded.size(), 8u);
  EXPECT_EQ(recorded[0].rfind("register ", 0), 0u);
  EXPECT_EQ(recorded[3], "unregister 1");
  EXPECT_EQ(recorded[4].rfind("register ", 0), 0u);
  EXPECT_EQ(recorded[7], "unregister 2");
  EXPECT_TRUE(kvrxDynamicLinker()->unloadModule(u"swpa230_DBX.dbx", false));
}

}  // namespace

}  // namespace host_analytics_test
}  // namespace
