// Undo and redo of the internal drawing, as the editing layer drives them:
// set the command number, record each change before making it, undo, redo.
#include <gtest/gtest.h>

#include <vector>

#include "DrawingTestSupport.h"

namespace {

using namespace drawing_test;

// Checks how changes to the internal drawing are recorded, undone and redone. A test sets the
// command number, calls SaveEntityForUndo with 1 for a creation, 2 for a change or 3 for a
// deletion, then runs UndoLastCommand and RedoLastUndo and compares the undo list, the redo list
// and the live records. A changed entity of the model space comes back as another record at the
// end of its list, so a test must fetch it again, while layers, views and the drawing are restored
// in place and keep their address. A creation is recorded after the entity is made, a change
// before it.
class UndoTest : public DrawingTest {
 protected:
  void Command(int16_t number, int16_t id = 0) {
    drawing_->UndoCommandNumber = number;
    drawing_->CurrentCommandID = id;
  }
  std::vector<DwgRecord*> Undo() const { return Records(drawing_->UndoList); }
  std::vector<DwgRecord*> Redo() const { return Records(drawing_->RedoList); }
  std::vector<DwgEntity*> World() const { return Records<DwgEntity>(world_->Entities); }
};

TEST_F(UndoTest, OneSnapshotPerRecordPerCommandHoldingTheStateBeforeIt) {
  DwgEntityCircle* circle = NewCircle(world_, P(0, 0), 1);
  Command(7);
  // Each pass saves before it changes the radius, but only the first save of the command stores
  // anything. The snapshot therefore holds 1, not 2 or 3.
  for (double radius : {2.0, 3.0, 4.0}) {
    SaveEntityForUndo(circle, 2);
    circle->Radius = radius;
  }
  ASSERT_EQ(Undo().size(), 1u);
  auto* snapshot = static_cast<DwgEntityCircle*>(static_cast<void*>(Undo()[0]));
  EXPECT_EQ(snapshot->Link, circle);
  EXPECT_EQ(snapshot->Radius, 1.0);
  EXPECT_EQ(OpOf(snapshot), 2);
  EXPECT_EQ(World().size(), 1u);  // the snapshot is in no container
  EXPECT_EQ(drawing_->Modified, 1);

  // Other records of the same command do not hide the first snapshot.
  SaveEntityForUndo(NewCircle(world_, P(5, 5), 1), 1);
  // The newest undo record now belongs to the other circle, so the search for an earlier snapshot
  // has to look past it. The count goes from 1 to 2, not to 3.
  SaveEntityForUndo(circle, 2);
  EXPECT_EQ(Undo().size(), 2u);

  Command(8);
  SaveEntityForUndo(circle, 2);
  ASSERT_EQ(Undo().size(), 3u);
  // Command 8 starts from what command 7 left, so its own snapshot holds the radius 4.
  EXPECT_EQ(static_cast<DwgEntityCircle*>(static_cast<void*>(Undo()[2]))->Radius, 4.0);
}

TEST_F(UndoTest, ACommandUndoneAndRecordedAgainUnderItsNumberTakesAFreshSnapshot) {
  DwgEntityCircle* circle = NewCircle(world_, P(0, 0), 1);
  Command(3);
  SaveEntityForUndo(circle, 2);
  circle->Radius = 2;
  ASSERT_EQ(UndoLastCommand(drawing_), 1);
  // After the undo another record stands in the model space, so the circle is looked up again;
  // `circle` no longer points to the live one.
  DwgEntityCircle* live = static_cast<DwgEntityCircle*>(static_cast<void*>(World().back()));
  ASSERT_EQ(live->Radius, 1.0);
  // The undo has used up the first snapshot of command 3. If the number alone decided, nothing
  // would be stored here and the radius 1 could not come back a second time.
  SaveEntityForUndo(live, 2);  // the same number again
  live->Radius = 5;
  ASSERT_EQ(Undo().size(), 1u);
  EXPECT_EQ(Undo()[0]->Link, live);
  EXPECT_EQ(UndoLastCommand(drawing_), 1);
  EXPECT_EQ(static_cast<DwgEntityCircle*>(static_cast<void*>(World().back()))->Radius, 1.0);
}

TEST_F(UndoTest, UndoingACreationTakesTheEntityOutAndRedoPutsItBackLast) {
  DwgEntityLine* first = NewLine(world_, P(0, 0), P(1, 0));
  Command(1, 41);
  DwgEntityLine* line = NewLine(world_, P(0, 0), P(2, 0));
  SaveEntityForUndo(line, 1);
  ASSERT_EQ(Undo().size(), 1u);
  // A creation has no earlier state to copy, so the undo record is a bare object that links to the
  // line.
  EXPECT_EQ(DwgKindOf(Undo()[0]), kStructIdDwgObject);
  EXPECT_EQ(GetLastUndoCommandID(drawing_, 0), 41);
  NewLine(world_, P(5, 0), P(6, 0));  // made outside the command

  EXPECT_EQ(UndoLastCommand(drawing_), 1);
  EXPECT_EQ(World().size(), 2u);
  EXPECT_TRUE(Undo().empty());
  ASSERT_EQ(Redo().size(), 1u);
  EXPECT_EQ(Redo()[0], line);
  // The line itself waits in the redo list, tagged like a deleted record (3), so redo handles it
  // as one to put back.
  EXPECT_EQ(OpOf(line), 3);
  EXPECT_EQ(GetLastUndoCommandID(drawing_, 1), 41);

  EXPECT_EQ(RedoLastUndo(drawing_), 1);
  ASSERT_EQ(World().size(), 3u);
  EXPECT_EQ(World()[0], first);
  // Redo appends: the line was second before the undo and comes back third, behind the one made
  // outside the command.
  EXPECT_EQ(World()[2], line);
  // A live record carries no undo tag and no command ID; both are cleared when it leaves the redo
  // list.
  EXPECT_EQ(line->UndoTag, 0);
  EXPECT_EQ(line->CommandID, 0);
  ASSERT_EQ(Undo().size(), 1u);
  EXPECT_EQ(DwgKindOf(Undo()[0]), kStructIdDwgObject);
  EXPECT_EQ(OpOf(Undo()[0]), 1);
  EXPECT_EQ(Undo()[0]->Link, line);
  EXPECT_EQ(Undo()[0]->CommandID, 41);
}

TEST_F(UndoTest, ALayerIsRestoredInPlaceSoThatItsEntitiesKeepIt) {
  DwgLayer* walls = NewLayer(u"WALLS");
  walls->RGB = 0x0000FF;
  DwgEntityLine* line = NewLine(world_, P(0, 0), P(1, 0));
  line->Attribs.Layer = walls;
  // Counted before the change, because a restore that added the snapshot to the table would show
  // as one layer more.
  const size_t layers = Records(drawing_->Layers).size();
  Command(2);
  SaveEntityForUndo(walls, 2);
  walls->RGB = 0x00FF00;

  EXPECT_EQ(UndoLastCommand(drawing_), 1);
  EXPECT_EQ(line->Attribs.Layer, walls);
  EXPECT_EQ(walls->RGB, 0x0000FF);
  EXPECT_EQ(FindDwgLayer(drawing_, u"WALLS"), walls);
  EXPECT_EQ(Records(drawing_->Layers).size(), layers);
  ASSERT_EQ(Redo().size(), 1u);
  // The layer never leaves its table. The redo list holds a copy of its changed state that links
  // to it.
  EXPECT_EQ(Redo()[0]->Link, walls);

  EXPECT_EQ(RedoLastUndo(drawing_), 1);
  EXPECT_EQ(walls->RGB, 0x00FF00);
  EXPECT_EQ(Records(drawing_->Layers).size(), layers);
}

TEST_F(UndoTest, TheDrawingItselfIsRestoredInPlaceWithItsCurrentRecords) {
  DwgLayer* zero = drawing_->CurrentAttribs.Layer;
  DwgLayer* walls = NewLayer(u"WALLS");
  Command(4);
  SaveEntityForUndo(drawing_, 2);
  drawing_->CurrentAttribs.Layer = walls;
  drawing_->LastTextHeight = 9;
  EXPECT_EQ(UndoLastCommand(drawing_), 1);
  EXPECT_EQ(drawing_->CurrentAttribs.Layer, zero);
  EXPECT_EQ(drawing_->LastTextHeight, 1.0);
  EXPECT_EQ(RedoLastUndo(drawing_), 1);
  EXPECT_EQ(drawing_->CurrentAttribs.Layer, walls);
  EXPECT_EQ(drawing_->LastTextHeight, 9.0);
  // Deleting the drawing from itself is not recorded.
  SaveEntityForUndo(drawing_, 3);
  // The one record is that of the redone change; the refused deletion added none.
  EXPECT_EQ(Undo().size(), 1u);
}

TEST_F(UndoTest, AChangedCircleComesBackAsANewRecordAndOlderRecordsFollowIt) {
  Command(1);
  DwgEntityCircle* circle = NewCircle(world_, P(0, 0), 1);
  SaveEntityForUndo(circle, 1);
  DwgEntityLine* line = NewLine(world_, P(0, 0), P(1, 1));
  Command(2);
  SaveEntityForUndo(circle, 2);
  circle->Radius = 5;

  EXPECT_EQ(UndoLastCommand(drawing_), 1);
  ASSERT_EQ(World().size(), 2u);
  // The circle was made first but now stands behind the line, since a restored entity goes to the
  // end of the list.
  EXPECT_EQ(World()[0], line);
  auto* restored = static_cast<DwgEntityCircle*>(static_cast<void*>(World()[1]));
  EXPECT_NE(restored, circle);
  EXPECT_EQ(restored->Radius, 1.0);
  EXPECT_EQ(restored->UndoTag, 0);
  ASSERT_EQ(Undo().size(), 1u);
  EXPECT_EQ(Undo()[0]->Link, restored);  // the creation now names the new record
  ASSERT_EQ(Redo().size(), 1u);
  EXPECT_EQ(static_cast<void*>(Redo()[0]), static_cast<void*>(circle));  // the old one is the snapshot
  EXPECT_EQ(Redo()[0]->Link, restored);

  // Undoing the creation removes the circle that now stands.
  EXPECT_EQ(UndoLastCommand(drawing_), 1);
  ASSERT_EQ(World().size(), 1u);
  // Two commands were undone, so two redos are needed: the first brings the circle back, the
  // second gives it the radius 5 again. A third finds nothing and returns 0.
  EXPECT_EQ(RedoLastUndo(drawing_), 1);
  EXPECT_EQ(RedoLastUndo(drawing_), 1);
  ASSERT_EQ(World().size(), 2u);
  EXPECT_EQ(static_cast<DwgEntityCircle*>(static_cast<void*>(World()[1]))->Radius, 5.0);
  EXPECT_EQ(RedoLastUndo(drawing_), 0);
}

TEST_F(UndoTest, DeletedRecordsGoBackToTheirContainerOrTable) {
  DwgLayer* walls = NewLayer(u"WALLS");
  DwgEntityBlock* door = NewBlock(u"DOOR");
  DwgEntityCircle* inBlock = NewCircle(door, P(0, 0), 1);
  // A second circle makes the order visible: `inBlock` starts as the head of the block and is the
  // tail once it has come back.
  NewCircle(door, P(2, 0), 1);
  Command(6);
  for (void* record : std::vector<void*>{inBlock, walls}) {
    SaveEntityForUndo(record, 3);
    // A deletion moves the record itself into the undo list, as its new owner shows, so the
    // pointer stays good and undo can return the same record.
    EXPECT_EQ(HeaderOf(record)->Owner, &drawing_->UndoList);
  }
  EXPECT_EQ(FindDwgLayer(drawing_, u"WALLS"), nullptr);
  // The result is the number of records taken back, here the circle and the layer of one command.
  EXPECT_EQ(UndoLastCommand(drawing_), 2);
  EXPECT_EQ(FindDwgLayer(drawing_, u"WALLS"), walls);
  EXPECT_EQ(door->Entities.Tail, inBlock);
  ASSERT_EQ(Redo().size(), 2u);
  // Undoing a deletion leaves a creation (1) for redo, which takes the record out again.
  for (DwgRecord* record : Redo()) EXPECT_EQ(OpOf(record), 1);
  EXPECT_EQ(RedoLastUndo(drawing_), 2);
  EXPECT_EQ(FindDwgLayer(drawing_, u"WALLS"), nullptr);
  EXPECT_EQ(Undo().size(), 2u);
}

TEST_F(UndoTest, RecordingAfterAnUndoFreesTheRedoList) {
  EXPECT_EQ(UndoLastCommand(drawing_), 0);
  EXPECT_EQ(RedoLastUndo(drawing_), 0);
  EXPECT_EQ(GetLastUndoCommandID(drawing_, 0), 0);
  Command(1);
  DwgEntityLine* line = NewLine(world_, P(0, 0), P(1, 0));
  SaveEntityForUndo(line, 1);
  EXPECT_EQ(UndoLastCommand(drawing_), 1);
  Command(2);
  SaveEntityForUndo(NewLine(world_, P(0, 0), P(3, 0)), 1);
  EXPECT_TRUE(Redo().empty());  // the undone line went with it
  EXPECT_EQ(RedoLastUndo(drawing_), 0);
  EXPECT_EQ(World().size(), 1u);
}

TEST_F(UndoTest, OnlyFourteenBitsOfTheCommandNumberCount) {
  Command(0);
  SaveEntityForUndo(NewLine(world_, P(0, 0), P(1, 0)), 1);
  Command(16384);
  SaveEntityForUndo(NewLine(world_, P(0, 0), P(2, 0)), 1);
  Command(-1);
  SaveEntityForUndo(NewLine(world_, P(0, 0), P(3, 0)), 3);
  ASSERT_EQ(Undo().size(), 3u);
  // The tag holds the operation in its two low bits and the command number above them. Number 0
  // with operation 1 gives 1; 16384 is 2 to the 14th, which falls out of the 16 bits and gives 1
  // too; -1 with operation 3 sets every bit, 0xFFFF.
  EXPECT_EQ(Undo()[0]->UndoTag, 1);
  EXPECT_EQ(Undo()[1]->UndoTag, 1);
  EXPECT_EQ(static_cast<uint16_t>(Undo()[2]->UndoTag), 0xFFFFu);
  // Numbers 0 and 16384 are one command.
  EXPECT_EQ(UndoLastCommand(drawing_), 1);
  // The record of command -1 was the newest and went first; this call takes back both records
  // tagged with number 0.
  EXPECT_EQ(UndoLastCommand(drawing_), 2);
}

TEST_F(UndoTest, TheZoomHistoryKeepsTheLast23Zooms) {
  Command(9);
  for (int32_t i = 1; i <= 30; ++i) {
    world_->ViewHeight = i;
    world_->ViewCenter = P(i, -i);
    SaveCurrentZoomSettingsForUndo(world_);
  }
  EXPECT_EQ(world_->ZoomCount, 23);
  EXPECT_EQ(world_->ZoomPosition, 23);
  // 30 zooms go into 23 places, so the oldest 7 drop out and the first place holds zoom 8.
  EXPECT_EQ(world_->ZoomHistory[0].ViewHeight, 8.0);
  EXPECT_EQ(world_->ZoomHistory[22].ViewHeight, 30.0);
  EXPECT_TRUE(Near(world_->ZoomHistory[22].ViewCenter, P(30, -30)));
  EXPECT_EQ(Undo().size(), 1u);  // one snapshot of the view in the command

  // A count read from a file beyond the history stays inside it.
  world_->ZoomCount = 1000;
  SaveCurrentZoomSettingsForUndo(world_);
  EXPECT_EQ(world_->ZoomCount, 23);
  EXPECT_EQ(world_->ZoomHistory[22].ViewHeight, 30.0);

  // Undo brings the view's zooms back in place.
  EXPECT_EQ(UndoLastCommand(drawing_), 1);
  EXPECT_EQ(WorldViewPtr(drawing_), world_);
  // The snapshot was taken before the first zoom of the command was stored, when the count was
  // still 0.
  EXPECT_EQ(world_->ZoomCount, 0);
}

TEST_F(UndoTest, TheKindOfAWrappedObjectHearsOfItComingBack) {
  EnableCloningAndUndo();
  DwgExternalEntity* wrapper = NewWrapped(world_);
  CoreOf(wrapper)->HostData.ID = 1;
  Command(1);
  SaveEntityForUndo(wrapper, 2);
  CoreOf(wrapper)->HostData.ID = 2;
  ASSERT_EQ(Calls().size(), 1u);
  EXPECT_EQ(Calls()[0].Name, "clone");
  EXPECT_EQ(Calls()[0].Flag, 1234);

  Calls().clear();
  EXPECT_EQ(UndoLastCommand(drawing_), 1);
  auto* live = static_cast<DwgExternalEntity*>(static_cast<void*>(World().back()));
  EXPECT_NE(live, wrapper);
  EXPECT_EQ(CoreOf(live)->HostData.ID, 1);
  // The snapshot's core is cloned for the live record before the snapshot is dropped, and the kind
  // hears of the undo last, with the live core in hand.
  ASSERT_EQ(Calls().size(), 3u);
  EXPECT_EQ(Calls()[0].Name, "clone");
  EXPECT_EQ(Calls()[0].Flag, 1234);
  EXPECT_EQ(Calls()[1].Name, "drop");  // the snapshot's copy
  EXPECT_EQ(Calls()[2].Name, "undo");
  EXPECT_EQ(Calls()[2].Record, live->EngineRecord);
  EXPECT_EQ(Calls()[2].Flag, 2);

  Command(2);
  SaveEntityForUndo(live, 3);
  Calls().clear();
  EXPECT_EQ(UndoLastCommand(drawing_), 1);
  // A deleted wrapper comes back as itself, so nothing is cloned or dropped and the only call is
  // the undo notice with operation 3.
  ASSERT_EQ(Calls().size(), 1u);
  EXPECT_EQ(Calls()[0].Name, "undo");
  EXPECT_EQ(Calls()[0].Record, live->EngineRecord);
  EXPECT_EQ(Calls()[0].Flag, 3);
}

}  // namespace
