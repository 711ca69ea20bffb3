// A roundabout's arm that never joins it: given up in the add-arm dialog, or
// refused by the junction, the arm the engine made for the picked line is
// handed back to the engine and freed; an arm of the junction is not freed
// that way. The engine's own services run: the making and the freeing of
// arms are only watched on their way through the function table.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DrawingSettings.h"
#include "DriveTranscript.h"
#include "ExtensionFixture.h"
#include "Junctions.h"
#include "host/krx/KRX_ObjectJig.h"
#include "host/krx/KRX_ObjectOps.h"
#include "kovex/host.h"
#include "kovex/kvdb.h"
#include "kovex/kvdbents.h"

namespace {

using drive_testing::Shown;
using extension_test::ExtensionTest;
using extension_test::SlotDouble;

using CreateArmFn = int32_t (*)(CorvaldCadEntity*, JunctionArm**, const char16_t*, const char16_t*);
using DropArmFn = int32_t (*)(JunctionArm**);

// The engine's services, as the function table held them before the test.
CreateArmFn engineCreate = nullptr;
DropArmFn engineDrop = nullptr;
// What went through them, in order: "made", "freed", "kept" (refused),
// "nothing" (no arm given).
std::vector<std::string> armEvents;
int32_t armsMade = 0, armsFreed = 0;

int32_t WatchedCreate(CorvaldCadEntity* junction, JunctionArm** arm, const char16_t* key, const char16_t* suffix) {
  const int32_t result = engineCreate(junction, arm, key, suffix);
  if (result == 1 && arm && *arm) {
    armEvents.push_back("made");
    ++armsMade;
  }
  return result;
}
int32_t WatchedDrop(JunctionArm** arm) {
  const bool given = arm && *arm;
  const int32_t result = engineDrop(arm);
  const bool freed = given && result == 1 && !*arm;
  armEvents.push_back(!given ? "nothing" : freed ? "freed" : "kept");
  if (freed) ++armsFreed;
  return result;
}

class ArmNotAddedIsFreedTest : public ExtensionTest {
 protected:
  void SetUp() override {
    ExtensionTest::SetUp();
    armEvents.clear();
    armsMade = armsFreed = 0;
    engineCreate = reinterpret_cast<CreateArmFn>(*SlotCell(Settings, slot::CreateJunctionArm));
    engineDrop = reinterpret_cast<DropArmFn>(*SlotCell(Settings, slot::DropUnlinkedJunctionArm));
    ASSERT_NE(engineCreate, nullptr);
    ASSERT_NE(engineDrop, nullptr);
    create_ = std::make_unique<SlotDouble>(slot::CreateJunctionArm, WatchedCreate);
    drop_ = std::make_unique<SlotDouble>(slot::DropUnlinkedJunctionArm, WatchedDrop);
    AddRoad({30, 0}, {160, 0});
    AddRoad({0, 30}, {0, 160});
    ASSERT_EQ(CreateJunction(0, CurrentDrawingSettingsPtr(), &record_, kJunctionKindRoundabout, nullptr), 1);
    // No standard: a 30 m island, a 2 m apron and one 10 m lane round it.
    JunctionRoundabout* roundabout = AsRoundabout(record_);
    ASSERT_NE(roundabout, nullptr);
    roundabout->CentreIslandDiameter = 30;
    roundabout->ApronWidth = 2;
    roundabout->InsideLaneOffset = 0;
    roundabout->CirculatoryLanes = 1;
    roundabout->CirculatoryLaneWidths[0] = 10;
    // In the drawing, which frees it when it closes.
    ASSERT_EQ(InsertCorvaldCadEntityIntoDwgOrSaveUndoData(record_), 1);
  }
  void TearDown() override {
    drop_.reset();
    create_.reset();
    ExtensionTest::TearDown();
  }
  void AddRoad(const KvGePoint2d& from, const KvGePoint2d& to) {
    auto* line = new KvDbPolyline;
    line->addVertexAt(0, from);
    line->addVertexAt(1, to);
    KvDbObjectId id;
    ASSERT_EQ(InsertEntityIntoModelSpaceAndClose(Drawing(), line, id), 0);
  }
  int32_t ArmsOfTheJunction() const {
    int32_t n = 0;
    for (const void* item = AsJunction(record_)->Arms.Head; item; item = HeaderOf(item)->Next) ++n;
    return n;
  }
  // The arms made and still held by nobody: neither in the junction nor
  // given back.
  int32_t ArmsAdrift() const { return armsMade - armsFreed - ArmsOfTheJunction(); }

  CorvaldCadEntity* record_ = nullptr;
  std::unique_ptr<SlotDouble> create_, drop_;
};

// The centre at the origin; the east road picked and its arm given up in the
// dialog, then the north road picked and its arm taken: the first arm is
// freed before the next line is asked for, the second is the junction's.
TEST_F(ArmNotAddedIsFreedTest, AnArmGivenUpInTheDialogIsFreed) {
  Answer({u"0,0", u"120,0", u"cancel", u"0,120", u"ok", u"^C"});
  EXPECT_EQ(_impStartInteractiveCommandInHost(CurrentDrawingSettingsPtr(), record_, 5004), 0) << Shown();
  EXPECT_EQ(armEvents, (std::vector<std::string>{"made", "freed", "made"})) << Shown();
  EXPECT_EQ(ArmsOfTheJunction(), 1);
  EXPECT_EQ(ArmsAdrift(), 0);
  EXPECT_EQ(drive_testing::CountInTranscript(u"[ShowAddJunctionArmDialog] a new arm"), 2) << Shown();
}

// The east road picked twice: the second arm's blend point, 10 m from the
// first's (120,0), lies within the 25 m the junction keeps between arms, so
// the junction refuses it and it is freed; the first arm stays.
TEST_F(ArmNotAddedIsFreedTest, AnArmTheJunctionRefusesIsFreed) {
  Answer({u"0,0", u"120,0", u"ok", u"130,0", u"ok", u"^C"});
  EXPECT_EQ(_impStartInteractiveCommandInHost(CurrentDrawingSettingsPtr(), record_, 5004), 0) << Shown();
  EXPECT_EQ(armEvents, (std::vector<std::string>{"made", "made", "freed"})) << Shown();
  EXPECT_EQ(ArmsOfTheJunction(), 1);
  EXPECT_EQ(ArmsAdrift(), 0);
  EXPECT_EQ(drive_testing::CountInTranscript(
                u"Cannot add new roundabout arm - alignment too close to existing arm blend point"),
            1)
      << Shown();
  const auto* arm = static_cast<const JunctionArm*>(AsJunction(record_)->Arms.Head);
  ASSERT_NE(arm, nullptr);
  EXPECT_NEAR(arm->BlendPoint.x, 120, 1e-9);
  EXPECT_NEAR(arm->BlendPoint.y, 0, 1e-9);
}

// The service frees only what no junction holds: an arm of the junction, and
// a record that is no arm, are refused and left as they are; nothing given
// is no work.
TEST_F(ArmNotAddedIsFreedTest, AnArmOfTheJunctionIsNotFreedByTheService) {
  Answer({u"0,0", u"120,0", u"ok", u"^C"});
  EXPECT_EQ(_impStartInteractiveCommandInHost(CurrentDrawingSettingsPtr(), record_, 5004), 0) << Shown();
  ASSERT_EQ(ArmsOfTheJunction(), 1);
  auto* held = static_cast<JunctionArm*>(AsJunction(record_)->Arms.Head);
  JunctionArm* given = held;
  EXPECT_EQ(DropUnlinkedJunctionArm(&given), -1);
  EXPECT_EQ(given, held);
  EXPECT_EQ(ArmsOfTheJunction(), 1);
  EXPECT_EQ(static_cast<JunctionArm*>(AsJunction(record_)->Arms.Head), held);

  auto* notAnArm = reinterpret_cast<JunctionArm*>(record_);
  EXPECT_EQ(DropUnlinkedJunctionArm(&notAnArm), -1);
  EXPECT_EQ(notAnArm, reinterpret_cast<JunctionArm*>(record_));

  JunctionArm* none = nullptr;
  EXPECT_EQ(DropUnlinkedJunctionArm(&none), 1);
  EXPECT_EQ(DropUnlinkedJunctionArm(nullptr), 1);
  EXPECT_EQ(armEvents, (std::vector<std::string>{"made", "kept", "kept", "nothing", "nothing"}));
}

// An arm made for the junction and never added is freed by the service,
// which clears the caller's pointer.
TEST_F(ArmNotAddedIsFreedTest, AnArmNeverAddedIsFreedByTheService) {
  JunctionArm* arm = nullptr;
  ASSERT_EQ(CreateJunctionArm(record_, &arm, nullptr, nullptr), 1);
  ASSERT_NE(arm, nullptr);
  EXPECT_EQ(DropUnlinkedJunctionArm(&arm), 1);
  EXPECT_EQ(arm, nullptr);
  EXPECT_EQ(ArmsOfTheJunction(), 0);
  EXPECT_EQ(ArmsAdrift(), 0);
}

}  // namespace
