// The object commands that end at once (explode, the report wizard, the
// junction editor, the property dialogs of rows, stands and junctions), and
// the general object jig's rules for a cursor move that changes nothing on
// the screen: a grip pick that stays on the grip in hand, and a row whose
// extension preview stays at the same end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "AirportStands.h"
#include "DrawingSettings.h"
#include "DriveTranscript.h"
#include "EntityFunctions.h"
#include "ExtensionFixture.h"
#include "Grips.h"
#include "InteractiveCommandData.h"
#include "Junctions.h"
#include "Parking.h"
#include "host/krx/KRX_ObjectJig.h"
#include "host/krx/KRX_ObjectOps.h"
#include "host/krx/KRX_ParkingCommands.h"
#include "kovex/host.h"
#include "kovex/kvdb.h"
#include "kovex/kved.h"

namespace {

using drive_testing::DrivenPath;
using drive_testing::PathsInDrawing;
using drive_testing::Shown;
using extension_test::Calls;
using extension_test::ExtensionTest;
using extension_test::SlotDouble;

CorvaldCadEntity* AsEntity(void* record) { return static_cast<CorvaldCadEntity*>(record); }

// The dialogs of the user-interface module, recorded with what they were
// given; each answers `dialogAnswer`.
int32_t dialogAnswer = 1;
std::string Pointer(const void* p) { return p ? "object" : "none"; }
int32_t EditJunctionDouble(WindowHandle owner, int32_t type, int32_t number, int32_t option, void* extra) {
  Calls().push_back("EditJunction " + Pointer(owner) + " " + std::to_string(type) + " " + std::to_string(number) +
                    " " + std::to_string(option) + " " + Pointer(extra));
  return dialogAnswer;
}
int32_t EditStandDouble(WindowHandle owner, int32_t number, int32_t page) {
  Calls().push_back("EditStand " + Pointer(owner) + " " + std::to_string(number) + " " + std::to_string(page));
  return dialogAnswer;
}
const void* rowShown = nullptr;
int32_t RowPropertiesDouble(int32_t modal, ParkingRowDetails* row, int32_t*) {
  rowShown = row;
  Calls().push_back("ShowParkingRowPropertiesDialog " + std::to_string(modal));
  return dialogAnswer;
}
int32_t ConfigurePathDouble(WindowHandle owner, PathHeader* path, int32_t code) {
  Calls().push_back("ConfigurePath " + Pointer(owner) + " " + Pointer(path) + " " + std::to_string(code));
  return dialogAnswer;
}
// The save of an object to its host object, passed on to the host's own.
SlotFn hostSave = nullptr;
int32_t SaveWatched(void* object) {
  Calls().push_back("save");
  return reinterpret_cast<int32_t (*)(void*)>(hostSave)(object);
}

class ObjectEditStepsTest : public ExtensionTest {
 protected:
  void SetUp() override {
    ExtensionTest::SetUp();
    kovex::ScriptLines().clear();
    dialogAnswer = 1;
    rowShown = nullptr;
  }
  void TearDown() override {
    kovex::ScriptLines().clear();
    ExtensionTest::TearDown();
  }
  static int32_t Run(CorvaldCadEntity* object, int32_t code) {
    return _impStartInteractiveCommandInHost(CurrentDrawingSettingsPtr(), object, code);
  }
  // The one object of the host's current selection, or null.
  static CorvaldCadEntity* Selected() {
    int32_t count = 0;
    CorvaldCadEntity* object = GetCurrentSelectionSetCorvaldCadEntity(0, &count);
    return count == 1 ? object : nullptr;
  }
  // The first record of a kind in the working drawing.
  static CorvaldCadEntity* FirstOfKind(int16_t kind) {
    for (void* item = CurrentDrawingSettingsPtr()->Objects.Head; item; item = static_cast<StructHeader*>(item)->Next)
      if (AsEntity(item)->Header.StructID == kind && IsCorvaldCadEntityErased(AsEntity(item), 0) != 1)
        return AsEntity(item);
    return nullptr;
  }
};

// Explode: the path's host object goes, and the command ends without an
// object to save or select. Without a given
// object it asks for the object to explode.
TEST_F(ObjectEditStepsTest, ExplodeLeavesNoObjectBehind) {
  const struct {
    const char* Name;
    bool Given;
  } cases[] = {{"given", true}, {"picked", false}};
  for (const auto& c : cases) {
    PathHeader* path = DrivenPath(u"Car");
    ASSERT_NE(path, nullptr) << c.Name;
    const KvDbObjectId host = HostObjectIdOf(AsEntity(path));
    ASSERT_FALSE(host.isNull()) << c.Name;
    kovex::ScriptLines().clear();
    kovex::ClearTranscript();
    if (!c.Given) Answer({u"L"});
    EXPECT_EQ(Run(c.Given ? AsEntity(path) : nullptr, 4030), 1) << c.Name << "\n" << Shown();
    EXPECT_TRUE(host.isErased()) << c.Name;
    EXPECT_TRUE(PathsInDrawing().empty()) << c.Name;
    EXPECT_EQ(GetInteractiveCommandDataPtr()->Object, nullptr) << c.Name;
    EXPECT_EQ(Selected(), nullptr) << c.Name;
    EXPECT_EQ(drive_testing::CountInTranscript(u"Select the object to explode: "), c.Given ? 0 : 1)
        << c.Name << "\n" << Shown();
    EXPECT_TRUE(kovex::ScriptLines().empty()) << c.Name;
  }
}

// The report wizard does nothing and answers 1: nothing is asked, the path
// stays where it is, and it ends the command selected.
TEST_F(ObjectEditStepsTest, TheReportWizardStepDoesNothingAndEndsWithTheObjectSelected) {
  PathHeader* path = DrivenPath(u"Car");
  ASSERT_NE(path, nullptr);
  const PathPoint* first = FirstPoint(path);
  const sPoint before = first->Location[0];
  kovex::ScriptLines().clear();
  kovex::ClearTranscript();
  EXPECT_EQ(Run(AsEntity(path), 4070), 1) << Shown();
  EXPECT_EQ(kovex::Transcript(), u"");
  EXPECT_EQ(FirstPoint(path)->Location[0].x, before.x);
  EXPECT_EQ(FirstPoint(path)->Location[0].y, before.y);
  EXPECT_EQ(PathsInDrawing().size(), 1u);
  EXPECT_EQ(Selected(), AsEntity(path));
}

// The junction editor's answer is the command's; the roundabout is not
// saved to the drawing after it, and ends the command selected.
TEST_F(ObjectEditStepsTest, TheJunctionEditorsAnswerIsTheCommandsAndTheObjectIsNotSavedAfter) {
  CorvaldCadEntity* roundabout = nullptr;
  ASSERT_EQ(CreateJunction(0, CurrentDrawingSettingsPtr(), &roundabout, kJunctionKindRoundabout, nullptr), 1);
  InsertCorvaldCadEntityIntoDwgOrSaveUndoData(roundabout);
  const int32_t number = roundabout->HostData.ID;
  hostSave = *SlotCell(Settings, slot::SaveCorvaldCadEntityToDrawing);
  SlotDouble save(slot::SaveCorvaldCadEntityToDrawing, SaveWatched);
  SlotDouble editor(slot::EditJunction, EditJunctionDouble);
  const std::string edited = "EditJunction none 20 " + std::to_string(number) + " 0 none";
  for (const int32_t answer : {1, 0}) {
    Calls().clear();
    MakeCurrentSelectionSetEqualCorvaldCadEntity(nullptr);
    dialogAnswer = answer;
    EXPECT_EQ(Run(roundabout, 5006), answer);
    const auto at = std::find(Calls().begin(), Calls().end(), edited);
    ASSERT_NE(at, Calls().end()) << answer;
    EXPECT_EQ(std::count(Calls().begin(), Calls().end(), edited), 1) << answer;
    EXPECT_EQ(std::find(at, Calls().end(), "save"), Calls().end()) << answer;
    EXPECT_EQ(Selected(), roundabout) << answer;
  }
  // Another step that ends at once, the report wizard, saves the roundabout
  // as it ends.
  Calls().clear();
  EXPECT_EQ(Run(roundabout, 4070), 1);
  EXPECT_NE(std::find(Calls().begin(), Calls().end(), "save"), Calls().end());
}

// Properties opens the kind's own dialog with the object's number (a row's
// modal dialog with the row, a path's property pages at page 4060) and
// answers 1 whatever the dialog answers; the object, selected as the
// command is given it, stays the selection.
TEST_F(ObjectEditStepsTest, PropertiesOpensThePathsPagesAt4060) {
  SlotDouble pages(slot::ConfigurePath, ConfigurePathDouble);
  PathHeader* path = DrivenPath(u"Car");
  ASSERT_NE(path, nullptr);
  kovex::ScriptLines().clear();
  for (const int32_t answer : {1, 0}) {
    Calls().clear();
    dialogAnswer = answer;
    MakeCurrentSelectionSetEqualCorvaldCadEntity(AsEntity(path));
    EXPECT_EQ(Run(AsEntity(path), 4060), 1) << answer;
    EXPECT_EQ(Calls(), (std::vector<std::string>{"ConfigurePath none object 4060"})) << answer;
    EXPECT_EQ(Selected(), AsEntity(path)) << answer;
  }
}

TEST_F(ObjectEditStepsTest, PropertiesOfAJunctionOpenTheJunctionEditorAtItsNumber) {
  SlotDouble editor(slot::EditJunction, EditJunctionDouble);
  CorvaldCadEntity* roundabout = nullptr;
  CorvaldCadEntity* intersection = nullptr;
  ASSERT_EQ(CreateJunction(0, CurrentDrawingSettingsPtr(), &roundabout, kJunctionKindRoundabout, nullptr), 1);
  ASSERT_EQ(CreateJunction(0, CurrentDrawingSettingsPtr(), &intersection, kJunctionKindIntersection, nullptr), 1);
  InsertCorvaldCadEntityIntoDwgOrSaveUndoData(roundabout);
  InsertCorvaldCadEntityIntoDwgOrSaveUndoData(intersection);
  const struct {
    const char* Name;
    CorvaldCadEntity* Object;
    std::string Want;
  } junctions[] = {
      {"roundabout", roundabout, "EditJunction none 20 " + std::to_string(roundabout->HostData.ID) + " 0 none"},
      {"intersection", intersection, "EditJunction none 21 " + std::to_string(intersection->HostData.ID) + " 0 none"},
  };
  for (const auto& c : junctions) {
    for (const int32_t answer : {1, 0}) {
      Calls().clear();
      dialogAnswer = answer;
      MakeCurrentSelectionSetEqualCorvaldCadEntity(c.Object);
      EXPECT_EQ(Run(c.Object, 4060), 1) << c.Name << " " << answer;
      EXPECT_EQ(Calls(), std::vector<std::string>{c.Want}) << c.Name << " " << answer;
      EXPECT_EQ(Selected(), c.Object) << c.Name << " " << answer;
    }
  }
}

TEST_F(ObjectEditStepsTest, PropertiesOfAStandOpenItsEditorAtItsNumber) {
  SlotDouble stand(slot::EditStand, EditStandDouble);
  OpenExampleDrawing("stand.dxf");
  CorvaldCadEntity* object = FirstOfKind(kStructIdAirportStand);
  ASSERT_NE(object, nullptr);
  for (const int32_t answer : {1, 0}) {
    Calls().clear();
    dialogAnswer = answer;
    MakeCurrentSelectionSetEqualCorvaldCadEntity(object);
    EXPECT_EQ(Run(object, 4060), 1) << answer;
    EXPECT_EQ(Calls(), (std::vector<std::string>{"EditStand none " + std::to_string(object->HostData.ID) + " 0"}))
        << answer;
    EXPECT_EQ(Selected(), object) << answer;
  }
}

TEST_F(ObjectEditStepsTest, PropertiesOfARowOpenItsDialogModally) {
  SlotDouble rows(slot::ShowParkingRowPropertiesDialog, RowPropertiesDouble);
  OpenExampleDrawing("parking.dxf");
  CorvaldCadEntity* object = FirstOfKind(kStructIdParkingRowDetails);
  ASSERT_NE(object, nullptr);
  for (const int32_t answer : {1, 0}) {
    Calls().clear();
    rowShown = nullptr;
    dialogAnswer = answer;
    MakeCurrentSelectionSetEqualCorvaldCadEntity(object);
    EXPECT_EQ(Run(object, 4060), 1) << answer;
    EXPECT_EQ(Calls(), (std::vector<std::string>{"ShowParkingRowPropertiesDialog 1"})) << answer;
    EXPECT_EQ(rowShown, static_cast<const void*>(object)) << answer;
    EXPECT_EQ(Selected(), object) << answer;
  }
}

// ---------------------------------------------------------------------------
// The jig's no-change rules, counted as the host's drag counts the samples it
// draws again.

int32_t AcceptAll(void*, void*, int32_t, const sPoint*, int32_t, double) { return 1; }

// A cursor move to the point, as the host's script writes it.
std::u16string MoveTo(double x, double y) {
  char text[80];
  std::snprintf(text, sizeof text, ":move %.6f,%.6f", x, y);
  return std::u16string(text, text + std::char_traits<char>::length(text));
}

// Runs the general jig over a record's host object with an updater.
int32_t Drag(CorvaldCadEntity* record, ObjectUpdaterFn updater, void* data, int32_t* accepted, sPoint* selected) {
  KvDbEntity* entity = nullptr;
  if (kvdbOpenObject(entity, HostObjectIdOf(record), Kv::kForRead) != Kv::eOk) return -99;
  const int32_t result =
      StartSwpaCorvaldGeneralJig(data, updater, entity, 1, u"Where: ", nullptr, nullptr, nullptr, accepted, selected);
  entity->close();
  return result;
}

// With its grips shown, a path whose grip in hand is the one at the second
// target (40,10) is not drawn again while the cursor stays nearest that
// grip; the first sample is always drawn, and so is every sample nearest to
// another grip. Without grips shown every move is drawn.
TEST_F(ObjectEditStepsTest, AGripPickThatStaysOnTheGripInHandChangesNothing) {
  PathHeader* path = DrivenPath(u"Car", {{20, 0, 0}, {40, 10, 0}});
  ASSERT_NE(path, nullptr);
  CorvaldCadEntity* record = AsEntity(path);
  DwgExternalEntityFunctions* kind = FindExternalFuncFromID(record->Header.StructID);
  ASSERT_NE(kind, nullptr);
  ASSERT_NE(kind->DefineGripsFunc, nullptr);
  ReleaseDwgEntityGripList(&record->HostData.GripList);
  CallEntityHandler<DefineGripsHandlerFn>(kind->DefineGripsFunc, static_cast<void*>(record), 0.0,
                                          &record->HostData.GripList);
  const sPoint end{40, 10, 0};
  DwgEntityGrip* inHand = SelectDwgEntityGrip(&record->HostData.GripList, &end, 0.0);
  ASSERT_NE(inHand, nullptr);
  ASSERT_EQ(inHand->Point.x, 40);
  ASSERT_EQ(inHand->Point.y, 10);
  const sPoint start{0, 0, 0};
  DwgEntityGrip* other = SelectDwgEntityGrip(&record->HostData.GripList, &start, 0.0);
  ASSERT_NE(other, nullptr);
  ASSERT_NE(other, inHand);
  const std::u16string nearOther = MoveTo(other->Point.x + 0.1, other->Point.y);
  const struct {
    const char* Name;
    uint8_t Shown;
    int32_t Updates;
  } cases[] = {{"grips shown", 1, 2}, {"grips hidden", 0, 4}};
  for (const auto& c : cases) {
    record->HostData.GripEditActive = c.Shown;
    record->HostData.CurrentGrip = inHand;
    kovex::ScriptLines().clear();
    Answer({u":move 40.1,10", u":move 40,10.2", nearOther, u":move 40.2,10", u"^C"});
    int32_t accepted = -1;
    EXPECT_EQ(Drag(record, AcceptAll, nullptr, &accepted, nullptr), 0) << c.Name;
    EXPECT_EQ(kovex::LastDrag().samples, 4) << c.Name;
    EXPECT_EQ(kovex::LastDrag().updates, c.Updates) << c.Name;
  }
  record->HostData.GripEditActive = 0;
  record->HostData.CurrentGrip = nullptr;
  ReleaseDwgEntityGripList(&record->HostData.GripList);
}

// A row previewing an extension from row A (60 m east from the origin) is
// drawn again only when the cursor goes to the other end: the preview
// stands at the last vertex only when the point is strictly nearer to it, so
// a cursor half way (x = 30) shows the first end. A click where nothing
// needs drawing still takes the point where it was made.
TEST_F(ObjectEditStepsTest, ARowsExtensionPreviewIsDrawnAgainOnlyAtTheOtherEnd) {
  OpenExampleDrawing("parking.dxf");
  ParkingRowDetails* row = nullptr;
  for (void* item = CurrentDrawingSettingsPtr()->Objects.Head; item; item = static_cast<StructHeader*>(item)->Next) {
    if (AsEntity(item)->Header.StructID != kStructIdParkingRowDetails) continue;
    auto* candidate = reinterpret_cast<ParkingRowDetails*>(item);
    const auto* first = static_cast<const ParkingVertexDetails*>(candidate->Vertices.Head);
    if (first && first->Point.x == 0 && first->Point.y == 0 && !row) row = candidate;
  }
  ASSERT_NE(row, nullptr);
  const auto* first = static_cast<const ParkingVertexDetails*>(row->Vertices.Head);
  const auto* last = static_cast<const ParkingVertexDetails*>(row->Vertices.Tail);
  ASSERT_EQ(last->Point.x, 60);
  ASSERT_EQ(last->Point.y, 0);
  ASSERT_NE(first, last);
  row->CreatePreviewMode = 1;
  row->PreviewPoint = {10, 5, 0};
  ParkingRowCommandData data{};
  data.Step = 7025;
  data.Row = row;
  Settings->RedrawRequest = 0;
  // Drawn: the first sample; the move to the last end; the move half way
  // (the first end again). Not drawn: a move at the same first end, one at
  // the same last end, a move to another point half way and the click half
  // way. Were half way the last end, the move there would not be drawn.
  Answer({u":move 20,5", u":move 25,5", u":move 50,5", u":move 55,-5", u":move 30,7", u":move 30,-7", u"30,1"});
  int32_t accepted = -1;
  sPoint selected{-1, -1, -1};
  EXPECT_EQ(Drag(AsEntity(row), UpdateParkingRowObjectBeingEdited, &data, &accepted, &selected), 1) << Shown();
  EXPECT_EQ(kovex::LastDrag().samples, 7);
  EXPECT_EQ(kovex::LastDrag().updates, 3);
  EXPECT_EQ(accepted, 1);
  EXPECT_EQ(selected.x, 30);
  EXPECT_EQ(selected.y, 1);
  // The accepted point reaches the row itself.
  EXPECT_EQ(row->PreviewPoint.x, 30);
  EXPECT_EQ(row->PreviewPoint.y, 1);
  row->CreatePreviewMode = 0;
}

}  // namespace
