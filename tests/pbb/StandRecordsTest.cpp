// Stands and their items: creation, numbering, lookup, copies and frees.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "dwg/DWG_Drawing.h"
#include "tests/pbb/StandTestSupport.h"

namespace {

using namespace stand_testing;

// Exercises the life of airport stands in a drawing: creation, numbering, lookup by number,
// cloning and release. The fixture makes stands through NewStand, which records them so that
// TearDown can drop whatever a test leaves alive. A second fixture builds one fully populated
// stand, and the copy and drop tests take it apart. Allocation failures are simulated by a flag
// and a hook, which teardown resets so that one test's failures do not reach the next.
bool failNextStand = false;
// Fails allocations of the stand record alone, so other allocations still succeed. The flag is not
// used up by one failure: it keeps failing stands until TearDown clears it.
bool FailStand(int32_t structId, int32_t) { return failNextStand && structId == kStructIdAirportStand; }

class StandRecordsTest : public StandTest {
 protected:
  void TearDown() override {
    // The hook goes before the base teardown, which drops the stands and then the drawing, so that
    // work runs with normal allocation.
    SetAllocationFailureHook(nullptr);
    failNextStand = false;
    StandTest::TearDown();
  }
};

TEST_F(StandRecordsTest, ANewStandIsNumberedTitledAndJoinsItsDrawing) {
  AirportStand* stand = NewStand();
  ASSERT_NE(stand, nullptr);
  EXPECT_EQ(stand->HostData.ID, 1);
  EXPECT_EQ(Text(stand->HostData.Title), u"Stand 1");
  // Lengths are stored in micrometres: 1000000 times the factor 1e-6 checked below is 1 metre.
  EXPECT_EQ(stand->StopPointMarkerLength, 1000000);
  EXPECT_EQ(stand->HostData.DrawingSettings, settings_);
  EXPECT_DOUBLE_EQ(StandDistanceFactor(stand), 1e-6);
  EXPECT_EQ(settings_->Objects.Tail, stand);
  EXPECT_EQ(Text(NewStand()->HostData.Title), u"Stand 2");
}

TEST_F(StandRecordsTest, CreatingRefusesWhatItCannotDoAndLeavesAHeldStand) {
  AirportStand* held = NewStand();
  AirportStand* out = held;
  // The pointer already holds a stand, so the call answers 1 and keeps it; the count of 1 shows
  // that no second stand was made.
  EXPECT_EQ(CreateAirportStand(0, settings_, &out), 1);
  EXPECT_EQ(out, held);
  EXPECT_EQ(CountLListElements(&settings_->Objects), 1);

  // No place for the stand: nothing is made, and the caller hears of it.
  EXPECT_EQ(CreateAirportStand(0, settings_, nullptr), -1);
  EXPECT_EQ(CountLListElements(&settings_->Objects), 1);
  // Cleared because a held stand would be answered with 1, as above, and the two refusals that
  // follow would not be reached.
  out = nullptr;
  EXPECT_EQ(CreateAirportStand(0, nullptr, &out), -1);
  EXPECT_EQ(out, nullptr);
  failNextStand = true;
  SetAllocationFailureHook(FailStand);
  EXPECT_EQ(CreateAirportStand(0, settings_, &out), -1);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(CountLListElements(&settings_->Objects), 1);
}

TEST_F(StandRecordsTest, AStandHoldsItsDrawingsSettingsUntilItIsDropped) {
  const int32_t before = settings_->UsedCounter;
  AirportStand* stand = NewStand();
  EXPECT_EQ(settings_->UsedCounter, before + 1);
  // Drop passes the fixture's own slot to DropAirportStand, not this local pointer, which must not
  // be used afterwards.
  Drop(stand);
  EXPECT_EQ(settings_->UsedCounter, before);
  EXPECT_EQ(settings_->Objects.Head, nullptr);
}

// Dropping or freeing nothing is done at once: every drop and free answers
// 1, whatever it is given.
TEST_F(StandRecordsTest, DroppingOrFreeingNothingAnswersOne) {
  // Captured by reference, so that &none is a valid pointer to an empty slot, a different case
  // from passing no pointer at all.
  AirportStand* none = nullptr;
  const struct Row {
    const char* name;
    std::function<int32_t()> drop;
  } rows[] = {
      {"a stand's contents", [] { return DropAirportStandData(nullptr); }},
      {"a stand through no pointer", [] { return DropAirportStand(nullptr); }},
      {"a stand through a pointer to none", [&none] { return DropAirportStand(&none); }},
      {"a bridge", [] { return FreeStandBridge(nullptr); }},
      {"a centre line", [] { return FreeStandCentreLine(nullptr); }},
      {"a stop point", [] { return FreeStandStopPoint(nullptr); }},
      {"a service", [] { return FreeStandService(nullptr); }},
      {"an aircraft", [] { return FreeStandAircraft(nullptr); }},
  };
  for (const Row& row : rows) EXPECT_EQ(row.drop(), 1) << row.name;
}

TEST_F(StandRecordsTest, NewNumbersFollowTheLargestOfTheList) {
  struct Case {
    const char* name;
    std::vector<int16_t> ids;
    int32_t result;
    int16_t expected;
  };
  // Each row gives the numbers already in the list, then the expected answer and number. With 1,
  // 32767, 2 and 4 the next would be 32768, which int16 cannot hold, so the gap at 3 is taken;
  // with -3, 0 and 32767 the search starts at 1.
  const Case cases[] = {
      {"empty", {}, 1, 1},
      {"after the largest", {1, 5, 2}, 1, 6},
      {"past the int16 range the lowest free", {1, 32767, 2, 4}, 1, 3},
      {"the lowest free is positive", {-3, 0, 32767}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LinkedList list;
    for (int16_t id : c.ids) {
      auto* item = AllocateRecord<AirportStandService>(kStructIdAirportStandService, kFile, __LINE__);
      item->UniqueID = id;
      AddToLList(item, &list);
    }
    // Lives on the stack and is numbered without being linked: SetNextUniqueID leaves joining the
    // list to the caller, so the release below frees the allocated items alone.
    AirportStandService added{};
    EXPECT_EQ(SetNextUniqueID(&added, &list), c.result);
    EXPECT_EQ(added.UniqueID, c.expected);
    ReleaseListMemory(list.Head, nullptr, kFile, __LINE__);
  }
}

TEST_F(StandRecordsTest, AListHoldingEveryNumberRefusesANewItem) {
  LinkedList list;
  // The counter is 32 bits wide because an int16_t could never pass 32767 to end the loop.
  for (int32_t id = 1; id <= 32767; ++id) {
    auto* item = AllocateRecord<AirportStandItemHead>(kStructIdAirportStandService, kFile, __LINE__);
    item->UniqueID = static_cast<int16_t>(id);
    AddToLList(item, &list);
  }
  AirportStandService added{};
  // A marker value: still finding 77 afterwards shows that a refusal leaves the item's number
  // untouched.
  added.UniqueID = 77;
  EXPECT_EQ(SetNextUniqueID(&added, &list), -1);
  EXPECT_EQ(added.UniqueID, 77);
  ReleaseListMemory(list.Head, nullptr, kFile, __LINE__);
}

TEST_F(StandRecordsTest, LookupByNumberNeverFindsNumberZero) {
  AirportStand* stand = NewStand();
  AirportStandCentreLine* first = AddCentreLine(stand, {}, 0, 10);
  AirportStandCentreLine* second = AddCentreLine(stand, {}, 0, 10);
  // Overwrites the number given at creation, so that an item numbered 0 really is in the list and
  // the null answer comes from the lookup's rule, not from a missing item.
  first->UniqueID = 0;
  EXPECT_EQ(FindStandItemByUniqueID(&stand->CentreLines, 0), nullptr);
  EXPECT_EQ(FindStandItemByUniqueID(&stand->CentreLines, second->UniqueID), second);
  EXPECT_EQ(FindStandItemByUniqueID(&stand->CentreLines, 9), nullptr);
  EXPECT_EQ(FindStandItemByUniqueID(&stand->Services, 1), nullptr);
  // Attributes are found the same way.
  AirportStandAircraft* aircraft = AddAircraft(AddStopPoint(second, 5));
  AddDoor(aircraft, 1, 1);
  AirportStandObjectAttrib* door = AddDoor(aircraft, 2, 2);
  EXPECT_EQ(door->UniqueID, 2);
  EXPECT_EQ(FindStandItemByUniqueID(&aircraft->Attributes, 2), door);
}

// A stand with one item of every kind: a service, a centre line with a stop
// point holding an aircraft (two outlines, a door served by the bridge), and
// a bridge of three legs.
class FullStandTest : public StandRecordsTest {
 protected:
  // The order matters: the door assignment needs the numbers of both the bridge and the door, and
  // the recalculation comes last because it works out the docked bridges from all of these.
  AirportStand* FullStand() {
    AirportStand* stand = NewStand();
    CopyTosChar(kFile, __LINE__, &stand->Terminal, u"T2");
    CopyTosChar(kFile, __LINE__, &stand->GateNumber, u"24");
    CopyTosChar(kFile, __LINE__, &stand->Marking.ApronText, u"24L");
    auto* service = Append<AirportStandService>(kStructIdAirportStandService, &stand->Services, stand);
    CopyTosChar(kFile, __LINE__, &service->Name, u"Fuel");
    service->MaxDistance = Metres(20);
    // Three legs: a fixed one of 5 m, one parked at 15 m that ranges from 10 to 40 m, and a cab
    // leg of 3 m with a 1 m buffer. The last two may turn 90 degrees either way.
    bridge_ = AddBridge(stand, {{0, 5, 0}, {0, 15, 0, Physical(Metres(10), Metres(40)), Physical(Degrees(-90), Degrees(90))},
                                {kLegCabBuffer, 3, 0, Physical(0, Metres(100)), Physical(Degrees(-90), Degrees(90)), 1}});
    CopyTosChar(kFile, __LINE__, &bridge_->Name, u"Bridge A");
    AirportStandCentreLine* line = AddCentreLine(stand, {30, -20, 0}, kHalfPi, 60);
    CopyTosChar(kFile, __LINE__, &line->Name, u"Line 1");
    AirportStandAircraft* aircraft = AddAircraft(AddStopPoint(line, 30));
    CopyTosChar(kFile, __LINE__, &aircraft->Name, u"Jet");
    for (int16_t type : {kOutlineSimple, kOutlineSafetyZone}) {
      // The vertexes are part of the outline's own allocation, so its size depends on their number
      // and Append, which allocates by type, does not serve here.
      auto* outline = static_cast<AirportStandAircraftOutline*>(
          AllocateMemory(kStructIdAirportStandAircraftOutline, AircraftOutlineBytes(3), kFile, __LINE__));
      outline->DataType = type;
      outline->NumberOfVertexes = 3;
      // Gives (0, 10), (0.5, 11) and (1, 12); the clone test looks for the last Distance, 12.
      for (int32_t i = 0; i < 3; ++i) VertexesOf(outline)[i] = {0.5 * i, 10.0 + i};
      AddToLList(outline, &aircraft->Outlines);
    }
    AirportStandObjectAttrib* door = AddDoor(aircraft, -5, 2);
    CopyTosChar(kFile, __LINE__, &door->Data.Name, u"L1");
    aircraft->Doors[0] = {door->UniqueID, bridge_->UniqueID, 0, 0};
    RecalculateAirportStand(stand);
    return stand;
  }
  // Takes the first aircraft of the first stop point on the first centre line, without null
  // checks, so the stand must come from FullStand or be a copy of such a stand.
  static AirportStandAircraft* AircraftOf(AirportStand* stand) {
    auto* line = static_cast<AirportStandCentreLine*>(stand->CentreLines.Head);
    return static_cast<AirportStandAircraft*>(static_cast<AirportStandStopPoint*>(line->StopPoints.Head)->Aircraft.Head);
  }
  // Owned by the stand that FullStand last built; it dangles once that stand is dropped.
  AirportStandBoardingBridge* bridge_ = nullptr;
};

TEST_F(FullStandTest, ACloneSharesNothingWithItsSource) {
  AirportStand* source = FullStand();
  // Makes sure the source has a valid docked bridge, without which the checks on the copy would
  // prove little.
  ASSERT_EQ(AircraftOf(source)->DockedBridges[4].Valid, 1);
  AirportStand* copy = NewStand();
  // The copy's own number, 2, is kept because this clone call replaces it with the source's
  // number, 1.
  const int32_t number = copy->HostData.ID;
  ASSERT_EQ(CloneAirportStand(copy, source, 1, 0, 0), 1);
  EXPECT_EQ(copy->HostData.ID, source->HostData.ID);
  EXPECT_NE(copy->HostData.ID, number);
  Drop(source);

  // Everything the copy holds is its own: it is read, posed and copied again
  // after the source is gone.
  EXPECT_EQ(Text(copy->Terminal), u"T2");
  EXPECT_EQ(Text(copy->Marking.ApronText), u"24L");
  auto* bridge = static_cast<AirportStandBoardingBridge*>(copy->Bridges.Head);
  ASSERT_NE(bridge, nullptr);
  EXPECT_EQ(Text(bridge->Name), u"Bridge A");
  EXPECT_EQ(CountLListElements(&bridge->Definition.Legs), 3);
  // Poses point at legs, so a clone has to redirect them to its own legs; a pointer copied as it
  // stood would lead into the dropped source.
  EXPECT_EQ(bridge->Poses[2].Leg, bridge->Definition.Legs.Tail);
  EXPECT_EQ(Text(static_cast<AirportStandService*>(copy->Services.Head)->Name), u"Fuel");
  AirportStandAircraft* aircraft = AircraftOf(copy);
  EXPECT_EQ(Text(aircraft->Name), u"Jet");
  EXPECT_EQ(CountLListElements(&aircraft->Outlines), 2);
  EXPECT_DOUBLE_EQ(VertexesOf(static_cast<AirportStandAircraftOutline*>(aircraft->Outlines.Tail))[2].Distance, 12);
  EXPECT_EQ(Text(static_cast<AirportStandObjectAttrib*>(aircraft->Attributes.Head)->Data.Name), u"L1");
  // The docked poses hold leg pointers too, and need the same redirection. The last leg is at
  // index 3 here, but at index 2 in the bridge's own poses.
  EXPECT_EQ(aircraft->DockedBridges[4].Poses[3].Leg, bridge->Definition.Legs.Tail);
  EXPECT_EQ(RecalculateAirportStand(copy), 1);
  EXPECT_EQ(aircraft->DockedBridges[4].Valid, 1);
  AirportStand* again = NewStand();
  EXPECT_EQ(CloneAirportStand(again, copy, 1, 0, 1), 1);
  EXPECT_EQ(Text(AircraftOf(again)->Name), u"Jet");
  // Renumbered: the lowest number no other stand of the drawing carries.
  EXPECT_NE(again->HostData.ID, copy->HostData.ID);
}

TEST_F(FullStandTest, AnAircraftCopiedToAStandWithoutItsBridgeLosesTheDockedBridge) {
  AirportStand* source = FullStand();
  AirportStand* other = NewStand();
  // Allocated directly and never linked to a stop point, so no stand frees it and the test must do
  // so at the end.
  auto* copy = AllocateRecord<AirportStandAircraft>(kStructIdAirportStandAircraft, kFile, __LINE__);
  ASSERT_EQ(CopyStandAircraft(other, copy, AircraftOf(source)), 1);
  // DockedDoors is carried over, while the bridge number and every leg pointer are cleared, since
  // they would refer to a bridge the other stand does not have.
  EXPECT_EQ(copy->DockedBridges[4].DockedDoors, 1);
  EXPECT_EQ(copy->DockedBridges[4].BridgeUniqueID, 0);
  for (const BoardingBridgeLegPose& slot : copy->DockedBridges[4].Poses) EXPECT_EQ(slot.Leg, nullptr);
  FreeStandAircraft(copy);
}

TEST_F(FullStandTest, DroppingAStandHeldByAWrapperLeavesTheWrapperWithoutCoreObject) {
  AirportStand* stand = FullStand();
  auto* wrapper = AllocateRecord<DwgExternalEntity>(kStructIdDwgEntitySweptonAirportStand, kFile, __LINE__);
  wrapper->EngineRecord = stand;
  // The link runs both ways: the stand needs this pointer to find the wrapper and clear its
  // EngineRecord. The wrapper itself outlives the stand, and the test releases it.
  stand->HostData.WrapperEntity = wrapper;
  Drop(stand);
  EXPECT_EQ(wrapper->EngineRecord, nullptr);
  ReleaseMemory(wrapper, kFile, __LINE__);
}

TEST_F(FullStandTest, TheCommonDropFreesAStandThroughItsModule) {
  AirportStand* stand = FullStand();
  const int32_t before = settings_->UsedCounter;
  // The common drop bypasses the fixture, so its slot is emptied first; otherwise TearDown would
  // drop the freed stand again.
  for (AirportStand*& held : stands_)
    if (held == stand) held = nullptr;
  auto* object = reinterpret_cast<CorvaldCadEntity*>(stand);
  EXPECT_EQ(DropCorvaldCadEntityData(&object), 1);
  EXPECT_EQ(object, nullptr);
  // The count was read while the stand still held the settings, so giving up that hold leaves one
  // less.
  EXPECT_EQ(settings_->UsedCounter, before - 1);
  EXPECT_EQ(settings_->Objects.Head, nullptr);
}

}  // namespace
