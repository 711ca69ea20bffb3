// Links between objects: a controller names what it controls, the controlled
// object keeps one back link; host objects are linked by their identifier.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <numbers>
#include <thread>

#include "CommandDetails.h"
#include "CorvaldCadEntity.h"
#include "DrawingSettings.h"
#include "EntityFunctions.h"
#include "EngineFixture.h"
#include "Slots.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Matrix.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Registry.h"
#include "db/DB_StdObject.h"
#include "dwg/DWG_Drawing.h"

namespace {

int32_t undoRecords = 0;
int32_t refreshes = 0;

// A kind of object that only these tests register, with handlers that
// record what reached them.
constexpr int16_t kTestKind = 9601;

// Stands in for the record check: the record names itself and is a path or
// of the test kind.
CorvaldCadEntity* IsPath(void* record) {
  auto* object = static_cast<CorvaldCadEntity*>(record);
  const int16_t kind = object->Header.StructID;
  return object->Header.Self == record && (kind == 203 || kind == kTestKind) ? object : nullptr;
}
// Whether another thread finds the section held.
bool HeldElsewhere(platform::CriticalSection& section) {
  bool held = false;
  std::thread other([&] {
    held = !section.TryEnter();
    if (!held) section.Leave();
  });
  other.join();
  return held;
}

bool linkLockHeld = false;
int32_t RecordUndo(void*) {
  linkLockHeld = HeldElsewhere(LinkCorvaldCadEntitiesLock());
  return ++undoRecords, 1;
}
int32_t Refresh(void*) { return ++refreshes, 1; }

class ControlLinksTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    undoRecords = refreshes = 0;
    StoreSlot<slot::VoidIsValidCorvaldCadEntity>(Settings, IsPath);
    StoreSlot<slot::OpenCorvaldCadEntityForEdit>(Settings, RecordUndo);
    StoreSlot<slot::SaveCorvaldCadEntityToDrawing>(Settings, Refresh);
    for (int32_t i = 0; i < 2; ++i) {
      CorvaldCadEntity& path = paths_[i];
      path.Header.StructID = 203;
      path.Header.Self = &path;
      path.HostData.ID = i + 1;
    }
  }
  void TearDown() override {
    for (CorvaldCadEntity& path : paths_) {
      ReleaseListMemory(path.HostData.ControlEntities.Head, nullptr, __FILE__, __LINE__);
      path.HostData.ControlEntities = LinkedList();
    }
    EngineTest::TearDown();
  }
  static int32_t Count(const CorvaldCadEntity& object) { return CountLListElements(&object.HostData.ControlEntities); }
  static ControlEntity* First(const CorvaldCadEntity& object) {
    return static_cast<ControlEntity*>(object.HostData.ControlEntities.Head);
  }

  CorvaldCadEntity paths_[2] = {};
};

TEST_F(ControlLinksTest, AHostObjectIsLinkedOnceByItsIdentifier) {
  CADObjectIdentifier line{};
  line.Present = kCADObjectIdentityBytes;
  std::memset(line.Identity, 7, sizeof line.Identity);
  CADObjectIdentifier other = line;
  other.Identity[0] = 8;
  const int32_t id = GetControllingObjectIDFromCADObjectID(&paths_[0], &line);
  EXPECT_EQ(id, 1);
  EXPECT_EQ(GetControllingObjectIDFromCADObjectID(&paths_[0], &line), id);
  EXPECT_EQ(Count(paths_[0]), 1);
  EXPECT_EQ(First(paths_[0])->Flags, 13);
  EXPECT_EQ(GetControllingObjectIDFromCADObjectID(&paths_[0], &other), 2);

  // No identifier, an empty one, or no object of the five kinds: 0.
  CADObjectIdentifier empty{};
  CorvaldCadEntity section{};
  section.Header.StructID = 205;
  section.Header.Self = &section;
  EXPECT_EQ(GetControllingObjectIDFromCADObjectID(&paths_[0], &empty), 0);
  EXPECT_EQ(GetControllingObjectIDFromCADObjectID(&paths_[0], nullptr), 0);
  EXPECT_EQ(GetControllingObjectIDFromCADObjectID(&section, &line), 0);
  EXPECT_EQ(Count(paths_[0]), 2);
}

TEST_F(ControlLinksTest, AFiledIdentifierOfAnotherByteCountNamesTheSameHostObject) {
  // A link read from a file that held 16 identity bytes, the rest zero.
  CADObjectIdentifier filed{};
  filed.Present = 16;
  std::memset(filed.Identity, 5, 16);
  ASSERT_EQ(GetControllingObjectIDFromCADObjectID(&paths_[0], &filed), 1);
  // The host's identifier of the same object carries the full count.
  CADObjectIdentifier fresh = filed;
  fresh.Present = kCADObjectIdentityBytes;
  EXPECT_EQ(GetControllingObjectIDFromCADObjectID(&paths_[0], &fresh), 1);
  EXPECT_EQ(Count(paths_[0]), 1);
}

TEST_F(ControlLinksTest, ObjectsAreLinkedBothWaysOnce) {
  CorvaldCadEntity& controller = paths_[0];
  CorvaldCadEntity& controlled = paths_[1];
  ControlEntity* back = LinkCorvaldCadEntities(&controller, &controlled, 0);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Flags, 2);
  EXPECT_EQ(back->ObjectType, 203);
  EXPECT_EQ(back->ObjectID, 1);
  ASSERT_EQ(Count(controller), 1);
  EXPECT_EQ(First(controller)->Flags, 1);
  EXPECT_EQ(First(controller)->ObjectID, 2);
  EXPECT_EQ(undoRecords, 1);
  EXPECT_EQ(refreshes, 1);
  EXPECT_TRUE(linkLockHeld);  // the link was made as one unit
  // Again: the same back link, nothing added, nothing recorded.
  EXPECT_EQ(LinkCorvaldCadEntities(&controller, &controlled, 0), back);
  EXPECT_EQ(Count(controller), 1);
  EXPECT_EQ(Count(controlled), 1);
  EXPECT_EQ(undoRecords, 1);
}

TEST_F(ControlLinksTest, ABackLinkOnlyLeavesTheControllerAlone) {
  ControlEntity* back = LinkCorvaldCadEntities(&paths_[0], &paths_[1], 1);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(Count(paths_[0]), 0);
  EXPECT_EQ(Count(paths_[1]), 1);
  EXPECT_EQ(undoRecords, 0);
  CorvaldCadEntity section{};
  section.Header.StructID = 205;
  section.Header.Self = &section;
  EXPECT_EQ(LinkCorvaldCadEntities(&paths_[0], &section, 0), nullptr);
}

TEST_F(ControlLinksTest, AnIdentifierIsLookedForOnlyAmongEntriesThatControl) {
  // An entry that names the host object without controlling it (as a change
  // reactor's entry, flags 14) is not the link asked for: a new one is made.
  CADObjectIdentifier line{};
  line.Present = kCADObjectIdentityBytes;
  std::memset(line.Identity, 3, sizeof line.Identity);
  ControlEntity* reactor = AppendControlEntity(&paths_[0], 14);
  ASSERT_NE(reactor, nullptr);
  reactor->CADObjectID = line;
  EXPECT_EQ(GetControllingObjectIDFromCADObjectID(&paths_[0], &line), 2);
  ASSERT_EQ(Count(paths_[0]), 2);
  const auto* made = static_cast<ControlEntity*>(HeaderOf(First(paths_[0]))->Next);
  EXPECT_EQ(made->Flags, 13);
  EXPECT_EQ(GetControllingObjectIDFromCADObjectID(&paths_[0], &line), 2);
  EXPECT_EQ(Count(paths_[0]), 2);
}

// ---------------------------------------------------------------------------
// Passing a change on

struct Updates {
  int32_t changed[2] = {};      // update handler calls per object
  int32_t transformed[2] = {};  // transform handler calls per object
  int32_t innerResults[4] = {};
  int32_t inner = 0;
  int32_t answer = 1;  // what the handlers answer
  int32_t linkTest = 1;
  bool passOn = false;  // the update handler passes the change on, as the kinds do
  double matrixEntry = 0;
  const CorvaldCadEntity* erased = nullptr;
  CorvaldCadEntity* objects = nullptr;
  bool lockHeldDuringUpdate = false;
};
Updates updates;

int32_t IndexOf(const void* object) { return static_cast<const CorvaldCadEntity*>(object) == updates.objects ? 0 : 1; }
int32_t Changed(void*, void* controlled, ControlEntity* back, int32_t reactorType) {
  EXPECT_EQ(back->Flags & 0x2, 0x2);
  EXPECT_EQ(reactorType, 4);
  ++updates.changed[IndexOf(controlled)];
  updates.lockHeldDuringUpdate = HeldElsewhere(UpdateControlEntitiesLock());
  if (updates.passOn && updates.inner < 4)
    updates.innerResults[updates.inner++] =
        UpdateControlEntities(static_cast<CorvaldCadEntity*>(controlled), reactorType, nullptr);
  return updates.answer;
}
int32_t Transformed(void* controlled, const sMatrix* matrix) {
  ++updates.transformed[IndexOf(controlled)];
  updates.matrixEntry = matrix->Levels[matrix->Level][3];
  return updates.answer;
}
int32_t LinkHolds(void*, ControlEntity*) { return updates.linkTest; }
int32_t ErasedOne(CorvaldCadEntity* object, int32_t) { return object == updates.erased ? 1 : 0; }

class ControlUpdatesTest : public ControlLinksTest {
 protected:
  void SetUp() override {
    ControlLinksTest::SetUp();
    updates = Updates();
    updates.objects = objects_;
    StoreSlot<slot::IsCorvaldCadEntityErased>(Settings, ErasedOne);
    kind_ = RegisterEntityKind(961, kTestKind, 0, __FILE__, __LINE__);
    ASSERT_NE(kind_, nullptr);
    kind_->ControllingObjectChangedFunc = reinterpret_cast<EntityHandlerFn>(Changed);
    kind_->TransformFunc = reinterpret_cast<EntityHandlerFn>(Transformed);
    for (int32_t i = 0; i < 2; ++i) {
      CorvaldCadEntity& object = objects_[i];
      object.Header.StructID = kTestKind;
      object.Header.Self = &object;
      object.HostData.ID = i + 1;
      object.HostData.DrawingSettings = &drawing_;
      AddToLList(&object, &drawing_.Objects);
    }
    ASSERT_NE(LinkCorvaldCadEntities(&objects_[0], &objects_[1], 0), nullptr);
    undoRecords = refreshes = 0;
  }
  void TearDown() override {
    for (CorvaldCadEntity& object : objects_) {
      ReleaseListMemory(object.HostData.ControlEntities.Head, nullptr, __FILE__, __LINE__);
      object.HostData.ControlEntities = LinkedList();
      RemoveFromList(&object);
    }
    ControlLinksTest::TearDown();
  }

  DwgExternalEntityFunctions* kind_ = nullptr;
  DrawingSettings drawing_{};
  CorvaldCadEntity objects_[2] = {};
};

TEST_F(ControlUpdatesTest, MutualLinksUpdateEachOtherOnceAndStop) {
  ASSERT_NE(LinkCorvaldCadEntities(&objects_[1], &objects_[0], 0), nullptr);
  refreshes = 0;
  updates.passOn = true;
  // A changes: B is updated and passes its change back to A, whose own pass
  // ends there because A was reached already. A pass that went through its
  // links answers -1 as well.
  EXPECT_EQ(UpdateControlEntities(&objects_[0], 4, nullptr), -1);
  EXPECT_EQ(updates.changed[1], 1);
  EXPECT_EQ(updates.changed[0], 1);
  ASSERT_EQ(updates.inner, 2);
  // In the order the calls ended: A's second pass stopped, B's went through.
  EXPECT_EQ(updates.innerResults[0], -1);
  EXPECT_EQ(updates.innerResults[1], -1);
  EXPECT_EQ(objects_[0].HostData.LinkedFlags & 0x2, 0);
  EXPECT_EQ(objects_[1].HostData.LinkedFlags & 0x2, 0);
  EXPECT_EQ(refreshes, 2);
  // The pass is over: the next change goes through again, from B this time.
  updates = Updates{.passOn = true, .objects = objects_};
  // The visited marks of the first pass were cleared: A passes the change on
  // once more before B stops it.
  EXPECT_EQ(UpdateControlEntities(&objects_[1], 4, nullptr), -1);
  EXPECT_EQ(updates.changed[0], 1);
  EXPECT_EQ(updates.changed[1], 1);
  EXPECT_EQ(updates.inner, 2);
}

// One link A -> B, then something about B or the link; what reached B and
// which entries are left.
TEST_F(ControlUpdatesTest, StaleOrSettledLinksAreSkippedOrRemoved) {
  struct Case {
    const char* name;
    void (*arrange)(CorvaldCadEntity* objects);
    int32_t updatesOfB;
    int32_t entriesOfA, entriesOfB;
    int32_t refreshesOfB;
  };
  const Case cases[] = {
      {"a plain update", [](CorvaldCadEntity*) {}, 1, 1, 1, 1},
      {"B was erased", [](CorvaldCadEntity* o) { updates.erased = &o[1]; }, 0, 0, 1, 0},
      {"B was updated in this command",
       [](CorvaldCadEntity* o) {
         Settings->CommandStamp = 7;
         o[1].HostData.LastUpdateStamp = 7;
       },
       0, 1, 1, 0},
      {"B lost its back link",
       [](CorvaldCadEntity* o) {
         ReleaseListMemory(o[1].HostData.ControlEntities.Head, nullptr, __FILE__, __LINE__);
         o[1].HostData.ControlEntities = LinkedList();
       },
       0, 0, 0, 0},
      {"B's link test says the link no longer holds",
       [](CorvaldCadEntity*) {
         updates.linkTest = -1;
         FindExternalFuncFromID(kTestKind)->IsLinkedToFunc = reinterpret_cast<EntityHandlerFn>(LinkHolds);
       },
       0, 0, 0, 1},
      {"B's link test holds", [](CorvaldCadEntity*) {
         FindExternalFuncFromID(kTestKind)->IsLinkedToFunc = reinterpret_cast<EntityHandlerFn>(LinkHolds);
       },
       1, 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    c.arrange(objects_);
    EXPECT_EQ(UpdateControlEntities(&objects_[0], 4, nullptr), -1);
    EXPECT_EQ(updates.changed[1], c.updatesOfB);
    EXPECT_EQ(Count(objects_[0]), c.entriesOfA);
    EXPECT_EQ(Count(objects_[1]), c.entriesOfB);
    EXPECT_EQ(refreshes, c.refreshesOfB);
  }
}

// Which entries pass a change on (flags masked with 13 equal to 1) and which
// command stamps hold it back (only a non-zero stamp equal to the object's).
TEST_F(ControlUpdatesTest, OnlyLinksToObjectsPassTheChangeOnOncePerCommand) {
  struct Case {
    const char* name;
    int16_t flags;
    int16_t commandStamp, lastUpdateOfB;
    int32_t updatesOfB;
  };
  const Case cases[] = {
      {"no command stamp: B's equal stamp 0 does not count", 0x1, 0, 0, 1},
      {"B updated in the previous command", 0x1, 7, 6, 1},
      {"B updated in this command", 0x1, 7, 7, 0},
      {"also a back link (0x2): still passes on", 0x3, 0, 0, 1},
      {"with a datum point (0x20): still passes on", 0x21, 0, 0, 1},
      {"names a host object (0x4)", 0x5, 0, 0, 0},
      {"erased with the object (0x8)", 0x9, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    First(objects_[0])->Flags = c.flags;
    Settings->CommandStamp = c.commandStamp;
    objects_[1].HostData.LastUpdateStamp = c.lastUpdateOfB;
    EXPECT_EQ(UpdateControlEntities(&objects_[0], 4, nullptr), -1);
    EXPECT_EQ(updates.changed[1], c.updatesOfB);
    Settings->CommandStamp = 0;
  }
}

// A ring of three links A -> B -> C -> A whose last link C finds broken: the
// change travels from A to B and on to C; C drops its link to A and A's
// back link, an entry that A's own pass has still to come to.
int32_t ringUpdates[3] = {};
CorvaldCadEntity* ring[3] = {};
int32_t RingIndex(const void* object) {
  for (int32_t i = 0; i < 3; ++i)
    if (ring[i] == object) return i;
  return -1;
}
int32_t RingChanged(void*, void* controlled, ControlEntity*, int32_t reactorType) {
  ++ringUpdates[RingIndex(controlled)];
  UpdateControlEntities(static_cast<CorvaldCadEntity*>(controlled), reactorType, nullptr);
  return 1;
}
int32_t RingLinkHolds(void* controlled, ControlEntity*) { return controlled == ring[0] ? -1 : 1; }

TEST_F(ControlUpdatesTest, ALinkDroppedFurtherOnInTheRingLeavesTheFirstPassWhole) {
  CorvaldCadEntity third{};
  third.Header.StructID = kTestKind;
  third.Header.Self = &third;
  third.HostData.ID = 3;
  third.HostData.DrawingSettings = &drawing_;
  AddToLList(&third, &drawing_.Objects);
  ring[0] = &objects_[0];
  ring[1] = &objects_[1];
  ring[2] = &third;
  std::fill(std::begin(ringUpdates), std::end(ringUpdates), 0);
  ASSERT_NE(LinkCorvaldCadEntities(&objects_[1], &third, 0), nullptr);
  ASSERT_NE(LinkCorvaldCadEntities(&third, &objects_[0], 0), nullptr);
  ASSERT_EQ(Count(objects_[0]), 2);  // A -> B, then the back link from C
  kind_->ControllingObjectChangedFunc = reinterpret_cast<EntityHandlerFn>(RingChanged);
  kind_->IsLinkedToFunc = reinterpret_cast<EntityHandlerFn>(RingLinkHolds);
  undoRecords = refreshes = 0;

  EXPECT_EQ(UpdateControlEntities(&objects_[0], 4, nullptr), -1);
  EXPECT_EQ(ringUpdates[0], 0);
  EXPECT_EQ(ringUpdates[1], 1);
  EXPECT_EQ(ringUpdates[2], 1);
  // A keeps its link to B; C keeps only its back link from B.
  ASSERT_EQ(Count(objects_[0]), 1);
  EXPECT_EQ(First(objects_[0])->Flags, 1);
  EXPECT_EQ(Count(objects_[1]), 2);
  ASSERT_EQ(Count(third), 1);
  EXPECT_EQ(First(third)->Flags, 2);
  // B, C and A recorded for undo; B and C refreshed after their updates, A
  // after losing its link.
  EXPECT_EQ(undoRecords, 3);
  EXPECT_EQ(refreshes, 3);

  ReleaseListMemory(third.HostData.ControlEntities.Head, nullptr, __FILE__, __LINE__);
  third.HostData.ControlEntities = LinkedList();
  RemoveFromList(&third);
  kind_->IsLinkedToFunc = nullptr;
}

// B's update links A to C as well: A's pass, still walking its list, reaches
// the new link and updates C.
int32_t LinkOnwards(void*, void* controlled, ControlEntity*, int32_t) {
  ++ringUpdates[RingIndex(controlled)];
  if (controlled == ring[1]) LinkCorvaldCadEntities(ring[0], ring[2], 0);
  return 1;
}

TEST_F(ControlUpdatesTest, ALinkAddedDuringThePassIsReachedByIt) {
  CorvaldCadEntity third{};
  third.Header.StructID = kTestKind;
  third.Header.Self = &third;
  third.HostData.ID = 3;
  third.HostData.DrawingSettings = &drawing_;
  AddToLList(&third, &drawing_.Objects);
  ring[0] = &objects_[0];
  ring[1] = &objects_[1];
  ring[2] = &third;
  std::fill(std::begin(ringUpdates), std::end(ringUpdates), 0);
  kind_->ControllingObjectChangedFunc = reinterpret_cast<EntityHandlerFn>(LinkOnwards);

  EXPECT_EQ(UpdateControlEntities(&objects_[0], 4, nullptr), -1);
  EXPECT_EQ(ringUpdates[0], 0);
  EXPECT_EQ(ringUpdates[1], 1);
  EXPECT_EQ(ringUpdates[2], 1);
  EXPECT_EQ(Count(objects_[0]), 2);

  ReleaseListMemory(third.HostData.ControlEntities.Head, nullptr, __FILE__, __LINE__);
  third.HostData.ControlEntities = LinkedList();
  RemoveFromList(&third);
}

TEST_F(ControlUpdatesTest, APassHoldsItsLockFromStartToEnd) {
  EXPECT_EQ(UpdateControlEntities(&objects_[0], 4, nullptr), -1);
  EXPECT_TRUE(updates.lockHeldDuringUpdate);
  EXPECT_FALSE(HeldElsewhere(UpdateControlEntitiesLock()));
  EXPECT_FALSE(HeldElsewhere(LinkCorvaldCadEntitiesLock()));
}

TEST_F(ControlUpdatesTest, AFailedUpdateIsOnlyRecordedOnTheControlledObject) {
  updates.answer = -1;
  EXPECT_EQ(UpdateControlEntities(&objects_[0], 4, nullptr), -1);
  EXPECT_EQ(objects_[1].HostData.LinkedFlags & 0x3, 0x3);
  // Without an update entry a change without a transform fails the same way.
  objects_[1].HostData.LinkedFlags = 0;
  updates.answer = 1;
  kind_->ControllingObjectChangedFunc = nullptr;
  EXPECT_EQ(UpdateControlEntities(&objects_[0], 4, nullptr), -1);
  EXPECT_EQ(objects_[1].HostData.LinkedFlags & 0x2, 0x2);
}

TEST_F(ControlUpdatesTest, ATransformTravelsThroughTheTransformEntry) {
  sMatrix move;
  MatrixInit(&move);
  MatrixTranslate(&move, 5, 0, 0);
  EXPECT_EQ(UpdateControlEntities(&objects_[0], 1, &move), -1);
  EXPECT_EQ(updates.transformed[1], 1);
  EXPECT_EQ(updates.changed[1], 0);
  EXPECT_EQ(updates.matrixEntry, 5);
}

TEST_F(ControlUpdatesTest, DuringAHostTransformTheUpdateWaits) {
  sMatrix move;
  MatrixInit(&move);
  MatrixTranslate(&move, 5, 6, 0);
  HostInterfaceData& host = objects_[0].HostData;
  host.InHostTransform = 1;
  EXPECT_EQ(UpdateControlEntities(&objects_[0], 1, &move), 1);
  EXPECT_EQ(updates.transformed[1] + updates.changed[1], 0);
  EXPECT_EQ(drawing_.UpdatesPending, 1);
  EXPECT_EQ(host.UpdatePending, 1);
  EXPECT_EQ(host.PendingReactorType, 1);
  EXPECT_EQ(host.PendingTransformSet, 1);
  EXPECT_EQ(host.PendingTransform[0][3], 5);
  EXPECT_EQ(host.PendingTransform[1][3], 6);
  // Without a transform nothing of one is kept.
  EXPECT_EQ(UpdateControlEntities(&objects_[0], 4, nullptr), 1);
  EXPECT_EQ(host.PendingTransformSet, 0);
  EXPECT_EQ(host.PendingReactorType, 4);
}

TEST_F(ControlUpdatesTest, ObjectsThatPassNothingOnAnswerAtOnce) {
  // Dragged, internal or controlling nothing: no handler is reached.
  for (uint8_t HostInterfaceData::*state : {&HostInterfaceData::InJig, &HostInterfaceData::IsDragging,
                                            &HostInterfaceData::IsInternal}) {
    objects_[0].HostData.*state = 1;
    EXPECT_EQ(UpdateControlEntities(&objects_[0], 4, nullptr), 1);
    objects_[0].HostData.*state = 0;
  }
  EXPECT_EQ(UpdateControlEntities(&objects_[1], 4, nullptr), 1);  // B only has its back link
  EXPECT_EQ(UpdateControlEntities(nullptr, 4, nullptr), 1);
  EXPECT_EQ(updates.changed[0] + updates.changed[1], 0);
}

// ---------------------------------------------------------------------------
// Moving what the host data and a path keep of their controllers

TEST(ControllingDataTest, TheFlagsChooseWhatTurns) {
  sMatrix turn;
  MatrixInit(&turn);
  MatrixXYRotateAboutDeg(&turn, 90, 0, 0, 0);
  struct Case {
    int16_t present, flags;
    double angle, x, y;
  };
  // The point (1, 0) at angle 0, turned a quarter about the origin.
  const Case cases[] = {
      {1, 0x0, 0, 1, 0},            // neither bit: nothing moves
      {1, 0x1, std::numbers::pi / 2, 0, 1},  // bit 0: the angle, then the point
      {1, 0x2, 0, 0, 1},            // bit 1: the point only
      {0, 0x3, 0, 1, 0},            // no data
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    CommandDetails data{};
    data.ID = c.present;
    data.Flags = c.flags;
    data.Point = {1, 0, 0};
    EXPECT_EQ(TransformControllingObjectData(&turn, &data), 1);
    EXPECT_NEAR(data.Value, c.angle, 1e-9);
    EXPECT_NEAR(data.Point.x, c.x, 1e-9);
    EXPECT_NEAR(data.Point.y, c.y, 1e-9);
  }
}

TEST_F(ControlLinksTest, EveryPointOfEveryWarningSymbolMoves) {
  HostInterfaceData& host = paths_[0].HostData;
  for (int32_t i = 0; i < 2; ++i) {
    auto* symbol = AllocateRecord<WarningSymbol>(123, __FILE__, __LINE__);
    ASSERT_NE(symbol, nullptr);
    symbol->Location = {1, 1, 0};
    symbol->Associate = {2, 2, 0};
    symbol->DisplayLocation = {3, 3, 0};
    symbol->GripLocation = {4, 4, 0};
    AddToLList(symbol, &host.WarningSymbols);
  }
  sMatrix move;
  MatrixInit(&move);
  MatrixTranslate(&move, 10, 20, 0);
  EXPECT_EQ(TransformHostInterfaceData(&host, &move), 1);
  for (void* item = host.WarningSymbols.Head; item; item = HeaderOf(item)->Next) {
    const auto* symbol = static_cast<WarningSymbol*>(item);
    double expected = 1;
    for (const sPoint& point : {symbol->Location, symbol->Associate, symbol->DisplayLocation, symbol->GripLocation}) {
      EXPECT_EQ(point.x, 10 + expected);
      EXPECT_EQ(point.y, 20 + expected);
      ++expected;
    }
  }
  ReleaseListMemory(host.WarningSymbols.Head, nullptr, __FILE__, __LINE__);
  host.WarningSymbols = LinkedList();
}

}  // namespace
