// The steps of the interactive object commands, run as the dispatcher and
// the engine's design commands run them: the generic edits of a path with
// their prompts and points, the selection of the object and the text shown
// when the drawing holds none, the engine's tests of a roundabout or stand
// step and their texts, the steps that run again once a point is accepted,
// the updater's moves and turns, and the results of the general object jig.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "AirportStands.h"
#include "DrawingSettings.h"
#include "DriveTranscript.h"
#include "ExtensionFixture.h"
#include "InteractiveCommandData.h"
#include "Junctions.h"
#include "host/krx/KRX_ObjectJig.h"
#include "host/krx/KRX_ObjectOps.h"
#include "kovex/host.h"
#include "kovex/kvdb.h"
#include "kovex/kved.h"

namespace {
namespace host_object_command_steps_test {

namespace {

using drive_testing::DrivenPath;
using drive_testing::PathsInDrawing;
using drive_testing::Shown;
using extension_test::Calls;
using extension_test::ExtensionTest;
using extension_test::SlotDouble;

constexpr double kPi = std::numbers::pi;

// Where a path's vehicle stands at its start: the lead unit's point and
// angle (from front to rear).
struct Standing {
  double X, Y, Angle;
};
Standing StartOf(const PathHeader* path) {
  const PathPoint* first = FirstPoint(path);
  return {first->Location[0].x, first->Location[0].y, UnitLocationsOf(first)[0].Angle};
}
void ExpectStanding(const PathHeader* path, const Standing& want, const char* name) {
  const Standing got = StartOf(path);
  EXPECT_NEAR(got.X, want.X, 1e-6) << name;
  EXPECT_NEAR(got.Y, want.Y, 1e-6) << name;
  EXPECT_NEAR(std::remainder(got.Angle - want.Angle, 2 * kPi), 0, 1e-9) << name;
}

// Whether the texts stand on the command line in this order.
bool ShownInOrder(const std::vector<std::u16string>& texts) {
  const std::u16string& all = kovex::Transcript();
  size_t at = 0;
  for (const std::u16string& text : texts) {
    at = all.find(text, at);
    if (at == std::u16string::npos) return false;
    at += text.size();
  }
  return true;
}

CorvaldCadEntity* AsEntity(PathHeader* path) { return reinterpret_cast<CorvaldCadEntity*>(path); }

class ObjectCommandStepsTest : public ExtensionTest {
 protected:
  void SetUp() override {
    ExtensionTest::SetUp();
    kovex::ScriptLines().clear();
    dialogs_ = Settings->ActiveSystemSettings.ShowDialogs;
    Settings->ActiveSystemSettings.ShowDialogs = 0;
  }
  void TearDown() override {
    kovex::ScriptLines().clear();
    Settings->ActiveSystemSettings.ShowDialogs = dialogs_;
    ExtensionTest::TearDown();
  }
  static int32_t Run(CorvaldCadEntity* object, int32_t code) {
    return _impStartInteractiveCommandInHost(CurrentDrawingSettingsPtr(), object, code);
  }

 private:
  int32_t dialogs_ = 0;
};

// A car at the origin heading east, moved and turned by the generic edits:
// each asks with its own prompts, a base point first and then a drag from
// it; a cancel at either leaves the car where it was, and Enter at the drag
// ends the edit as done without moving it.
TEST_F(ObjectCommandStepsTest, MoveAndRotateTakeABasePointAndThenTheirDrag) {
  const struct {
    const char* Name;
    int32_t Code;
    std::vector<std::u16string> Answers;
    int32_t Result;
    std::vector<std::u16string> Prompts;
    Standing Want;
  } cases[] = {
      {"move", 4050, {u"5,5", u":move 9,0", u"15,-5"}, 1, {u"Base point of the move: ", u"Move to: "}, {10, -10, kPi}},
      {"rotate a quarter turn", 4080, {u"-10,0", u"-10,10"}, 1,
       {u"Base point of the rotation: ", u"Rotation angle: "}, {-10, 10, 1.5 * kPi}},
      {"rotate a half turn", 4080, {u"-10,0", u"-20,0"}, 1, {u"Base point of the rotation: ", u"Rotation angle: "},
       {-20, 0, 0}},
      {"move given up at its base point", 4050, {u"^C"}, 0, {u"Base point of the move: "}, {0, 0, kPi}},
      {"move given up while dragging", 4050, {u"5,5", u":move 9,9", u"^C"}, 0,
       {u"Base point of the move: ", u"Move to: "}, {0, 0, kPi}},
      {"Enter at the drag", 4050, {u"5,5", u":move 9,9", u""}, 1, {u"Base point of the move: ", u"Move to: "},
       {0, 0, kPi}},
  };
  for (const auto& c : cases) {
    PathHeader* path = DrivenPath(u"Car");
    ASSERT_NE(path, nullptr) << c.Name;
    kovex::ScriptLines().clear();
    Answer(c.Answers);
    EXPECT_EQ(Run(AsEntity(path), c.Code), c.Result) << c.Name << "\n" << Shown();
    ExpectStanding(path, c.Want, c.Name);
    EXPECT_TRUE(ShownInOrder(c.Prompts)) << c.Name << "\n" << Shown();
    EXPECT_TRUE(kovex::ScriptLines().empty()) << c.Name;
    EXPECT_FALSE(InteractiveChainRunning()) << c.Name;
  }
}

// A grip edit picks a grip, then moves it, then picks again, until Enter
// (done) or Escape at a pick (not done); Escape while a grip moves goes
// back to picking. Both steps drag with the grip edit's one prompt, which
// names its steps.
TEST_F(ObjectCommandStepsTest, AGripEditAlternatesPickingAndMovingUntilEnterOrEscape) {
  const struct {
    const char* Name;
    std::vector<std::u16string> Answers;
    int32_t Result, Prompts;
  } cases[] = {
      {"a move, then Enter", {u"40,10", u":move 40,12", u"40,14", u""}, 1, 3},
      {"a move given up, then Enter", {u"40,10", u":move 40,12", u"^C", u""}, 1, 3},
      {"a move given up, then Escape", {u"40,10", u"^C", u"^C"}, 0, 3},
      {"Escape at the first pick", {u"^C"}, 0, 1},
      {"two moves", {u"40,10", u"40,14", u"40,14", u"40,18", u""}, 1, 5},
  };
  for (const auto& c : cases) {
    PathHeader* path = DrivenPath(u"Car", {{20, 0, 0}, {40, 10, 0}});
    ASSERT_NE(path, nullptr) << c.Name;
    kovex::ResetEditor();
    kovex::ClearTranscript();
    Answer(c.Answers);
    EXPECT_EQ(Run(AsEntity(path), 4040), c.Result) << c.Name << "\n" << Shown();
    // Each drag asked once (a prompt whose answer comes after status lines
    // is printed again, so the transcript is no count of them).
    const std::u16string prompt =
        u"\nGrip edit - pick the object, then a grip of it, then the grip's new place (Enter ends): ";
    int32_t asked = 0;
    for (const kovex::DragRecord& drag : kovex::DragHistory()) asked += drag.prompt == prompt ? 1 : 0;
    EXPECT_EQ(asked, c.Prompts) << c.Name << "\n" << Shown();
    EXPECT_EQ(static_cast<int32_t>(kovex::DragHistory().size()), c.Prompts) << c.Name;
    EXPECT_TRUE(kovex::ScriptLines().empty()) << c.Name;
    // The chain ends with the grips put away.
    EXPECT_EQ(AsEntity(path)->HostData.GripEditActive, 0) << c.Name;
    EXPECT_EQ(AsEntity(path)->HostData.CurrentGrip, nullptr) << c.Name;
  }
}

// Copy: the copy is an object of its own in the drawing, dragged by its
// start to the click; the copied path stays. Escape takes the copy away
// again and leaves the copied path as it was.
TEST_F(ObjectCommandStepsTest, ACopyIsPlacedByItsStartAndEscapeTakesItAway) {
  const struct {
    const char* Name;
    std::u16string Click;
    int32_t Result;
    size_t Paths;
  } cases[] = {
      {"placed", u"20,5", 1, 2},
      {"given up", u"^C", 0, 1},
  };
  for (const auto& c : cases) {
    for (PathHeader* path : PathsInDrawing()) {
      CorvaldCadEntity* gone = AsEntity(path);
      DeleteCorvaldCadEntity(&gone);
    }
    PathHeader* original = DrivenPath(u"Car");
    ASSERT_NE(original, nullptr) << c.Name;
    kovex::ScriptLines().clear();
    Answer({u":move 12,3", c.Click});
    EXPECT_EQ(Run(AsEntity(original), 4010), c.Result) << c.Name << "\n" << Shown();
    EXPECT_TRUE(ShownInOrder({u"Place the copy: "})) << c.Name << "\n" << Shown();
    const std::vector<PathHeader*> paths = PathsInDrawing();
    ASSERT_EQ(paths.size(), c.Paths) << c.Name;
    ExpectStanding(original, {0, 0, kPi}, c.Name);
    if (c.Paths == 2) {
      PathHeader* copy = paths[0] == original ? paths[1] : paths[0];
      ExpectStanding(copy, {20, 5, kPi}, c.Name);
      // The copy is shown by a host object of its own.
      EXPECT_NE(std::memcmp(&AsEntity(copy)->HostData.OwningEntityId, &AsEntity(original)->HostData.OwningEntityId,
                            sizeof(CADObjectIdentifier)),
                0)
          << c.Name;
    }
  }
}

// Without an object the command selects one of its group's kind, or says
// that the drawing holds none and answers 0. Here the drawing holds one
// path: a generic edit picks it ("L", the last object), a roundabout, stand
// or parking-row step finds none of its kind.
TEST_F(ObjectCommandStepsTest, WithoutAnObjectTheCommandSelectsOneOfItsKindOrSaysThereIsNone) {
  const struct {
    const char* Name;
    int32_t Code;
    std::u16string Shown;
    int32_t Result;
    size_t Paths;
  } cases[] = {
      {"roundabout step", 5012, u"There is no roundabout in this drawing.", 0, 1},
      {"stand step", 6011, u"There is no airport stand in this drawing.", 0, 1},
      {"parking-row step", 7005, u"There is no parking row in this drawing.", 0, 1},
      {"delete", 4020, u"Select the object to delete: ", 1, 0},
  };
  for (const auto& c : cases) {
    if (PathsInDrawing().empty()) {
      ASSERT_NE(DrivenPath(u"Car"), nullptr) << c.Name;
    }
    kovex::ScriptLines().clear();
    kovex::ClearTranscript();
    Answer({u"L"});
    EXPECT_EQ(Run(nullptr, c.Code), c.Result) << c.Name << "\n" << Shown();
    EXPECT_TRUE(ShownInOrder({c.Shown})) << c.Name << "\n" << Shown();
    EXPECT_EQ(PathsInDrawing().size(), c.Paths) << c.Name;
    kovex::ScriptLines().clear();
  }
  // With no object at all, a generic edit says so too.
  ASSERT_TRUE(PathsInDrawing().empty());
  kovex::ClearTranscript();
  EXPECT_EQ(Run(nullptr, 4050), 0);
  EXPECT_TRUE(ShownInOrder({u"There is no Brindel Pathora object in this drawing."})) << Shown();
}

// ---------------------------------------------------------------------------
// Roundabout and stand steps, with the engine's step tests and applies
// recorded and answered.

CorvaldCadEntity* watched = nullptr;
std::map<int32_t, int32_t> testAnswers;  // a test's code -> its answer (1 when not listed)

std::string Fixed1(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", v);
  return text;
}
int32_t JunctionStepDouble(CorvaldCadEntity* junction, int32_t code, const sPoint* at, int32_t testMode) {
  if (junction != watched) return 1;
  Calls().push_back((testMode ? "test " : "apply ") + std::to_string(code) + " " + Fixed1(at->x) + "," +
                    Fixed1(at->y));
  const auto answer = testAnswers.find(code);
  return testMode && answer != testAnswers.end() ? answer->second : 1;
}
int32_t StandStepDouble(InteractiveCommandData*, AirportStand* stand, int32_t code, const sPoint* at,
                        int32_t testMode) {
  return JunctionStepDouble(reinterpret_cast<CorvaldCadEntity*>(stand), code, at, testMode);
}
int32_t RecalculateDouble(CorvaldCadEntity* junction, int32_t mode) {
  if (junction == watched) Calls().push_back("recalculate " + std::to_string(mode));
  return 1;
}
int32_t MessageDouble(int32_t id) {
  Calls().push_back("message " + std::to_string(id));
  return 1;
}
int32_t InsertDouble(CorvaldCadEntity* object) {
  if (object == watched) Calls().push_back("into the drawing");
  return 1;
}

class RoundaboutStepsTest : public ObjectCommandStepsTest {
 protected:
  void SetUp() override {
    ObjectCommandStepsTest::SetUp();
    testAnswers.clear();
    watched = nullptr;
    ASSERT_EQ(CreateJunction(0, CurrentDrawingSettingsPtr(), &roundabout_, kJunctionKindRoundabout, nullptr), 1);
    InsertCorvaldCadEntityIntoDwgOrSaveUndoData(roundabout_);
    watched = roundabout_;
  }
  void TearDown() override {
    watched = nullptr;
    testAnswers.clear();
    ObjectCommandStepsTest::TearDown();
  }
  CorvaldCadEntity* roundabout_ = nullptr;
  SlotDouble step_{slot::JunctionProcessSimpleCommand, JunctionStepDouble};
  SlotDouble recalculate_{slot::RecalculateJunction, RecalculateDouble};
  SlotDouble message_{slot::DisplayCADMsg, MessageDouble};
};

// A step the engine's test refuses shows the test's text, answers 0 and
// changes nothing (the roundabout is not even snapshot for undo). Steps
// that need an approach test for one first (5012).
TEST_F(RoundaboutStepsTest, ARefusedStepShowsItsTestsText) {
  const struct {
    int32_t Code, Refused;
    std::vector<std::string> Want;
  } cases[] = {
      {5012, 5012, {"test 5012 0.0,0.0", "message 5342"}},
      {5013, 5012, {"test 5012 0.0,0.0", "message 5342"}},
      {5013, 5013, {"test 5012 0.0,0.0", "test 5013 0.0,0.0", "message 5350"}},
      {5015, 5015, {"test 5015 0.0,0.0", "message 5346"}},
      {5022, 5022, {"test 5012 0.0,0.0", "test 5022 0.0,0.0", "message 5350"}},
      {5024, 5024, {"test 5024 0.0,0.0", "message 5347"}},
      {5025, 5025, {"test 5012 0.0,0.0", "test 5025 0.0,0.0", "message 5350"}},
      {5026, 5026, {"test 5026 0.0,0.0", "message 5343"}},
      {5027, 5027, {"test 5012 0.0,0.0", "test 5027 0.0,0.0", "message 5350"}},
      {5029, 5029, {"test 5029 0.0,0.0", "message 5359"}},
      {5035, 5035, {"test 5012 0.0,0.0", "test 5035 0.0,0.0", "message 5350"}},
      {5036, 5036, {"test 5036 0.0,0.0", "message 5760"}},
  };
  SlotDouble insert(slot::InsertCorvaldCadEntityIntoDwgOrSaveUndoData, InsertDouble);
  for (const auto& c : cases) {
    Calls().clear();
    testAnswers = {{c.Refused, 0}};
    EXPECT_EQ(Run(roundabout_, c.Code), 0) << c.Code;
    EXPECT_EQ(Calls(), c.Want) << c.Code;
  }
}

// An accepted point of a roundabout step runs the step again, tests and
// all, until the user cancels: the two ends of rumble strips and of speed
// striping go back to their start step. The accepted point reaches the
// roundabout itself, which is then recalculated.
TEST_F(RoundaboutStepsTest, AnAcceptedStepRunsAgainUntilCancelled) {
  const struct {
    int32_t Code;
    std::vector<std::string> Want;
  } cases[] = {
      {5015, {"test 5015 0.0,0.0", "apply 5015 10.0,-4.0", "recalculate 0", "test 5015 0.0,0.0"}},
      {5022,
       {"test 5012 0.0,0.0", "test 5022 0.0,0.0", "apply 5022 10.0,-4.0", "recalculate 0", "test 5012 0.0,0.0",
        "test 5022 0.0,0.0"}},
      {5023, {"apply 5023 10.0,-4.0", "recalculate 0", "test 5012 0.0,0.0", "test 5022 0.0,0.0"}},
      {5028, {"apply 5028 10.0,-4.0", "recalculate 0", "test 5012 0.0,0.0", "test 5027 0.0,0.0"}},
      {5036, {"test 5036 0.0,0.0", "apply 5036 10.0,-4.0", "recalculate 0", "test 5036 0.0,0.0"}},
  };
  for (const auto& c : cases) {
    Calls().clear();
    kovex::ScriptLines().clear();
    Answer({u"10,-4", u"^C"});
    EXPECT_EQ(Run(roundabout_, c.Code), 0) << c.Code << "\n" << Shown();
    EXPECT_EQ(Calls(), c.Want) << c.Code;
    EXPECT_TRUE(kovex::ScriptLines().empty()) << c.Code;
  }
}

// The updater on a roundabout: a step the engine applies marks the
// junction as drawn dragged (bit 4 of its second flag word) while it is
// dragged and clears the mark otherwise, then recalculates it; an object
// waiting for its placement waits no more.
TEST_F(RoundaboutStepsTest, TheUpdaterMarksADraggedJunctionAndRecalculatesIt) {
  auto* junction = static_cast<Junction*>(roundabout_);
  InteractiveCommandData data{};
  data.SubCommand = 5012;
  data.Object = roundabout_;
  const sPoint at{3, 4, 0};
  const struct {
    const char* Name;
    uint8_t Dragging;
    uint32_t FlagsBefore, FlagsAfter;
  } cases[] = {
      {"dragged", 1, 0x1, 0x5},
      {"placed", 0, 0x5, 0x1},
  };
  for (const auto& c : cases) {
    Calls().clear();
    roundabout_->HostData.IsDragging = c.Dragging;
    roundabout_->HostData.InJig = 1;
    junction->Flags2 = c.FlagsBefore;
    EXPECT_EQ(UpdateObjectBeingEdited(&data, roundabout_, 1, &at, 0, 0.0), 1) << c.Name;
    EXPECT_EQ(static_cast<uint32_t>(junction->Flags2), c.FlagsAfter) << c.Name;
    EXPECT_EQ(roundabout_->HostData.InJig, 0) << c.Name;
    EXPECT_EQ(Calls(), (std::vector<std::string>{"apply 5012 3.0,4.0", "recalculate 0"})) << c.Name;
  }
  roundabout_->HostData.IsDragging = 0;
  junction->Flags2 = 0;
  // Without a record nothing is applied.
  EXPECT_EQ(UpdateObjectBeingEdited(&data, nullptr, 1, &at, 0, 0.0), -1);
}

// A stand step the engine's test refuses: the test's text where it has
// one, nothing shown where it has none; 0 either way.
class StandStepsTest : public ObjectCommandStepsTest {
 protected:
  void SetUp() override {
    ObjectCommandStepsTest::SetUp();
    OpenExampleDrawing("stand.dxf");
    for (void* item = CurrentDrawingSettingsPtr()->Objects.Head; item && !stand_;
         item = static_cast<StructHeader*>(item)->Next)
      if (static_cast<CorvaldCadEntity*>(item)->Header.StructID == kStructIdAirportStand)
        stand_ = static_cast<CorvaldCadEntity*>(item);
    ASSERT_NE(stand_, nullptr);
    testAnswers.clear();
    watched = stand_;
  }
  void TearDown() override {
    watched = nullptr;
    testAnswers.clear();
    ObjectCommandStepsTest::TearDown();
  }
  CorvaldCadEntity* stand_ = nullptr;
  SlotDouble step_{slot::AirportStandProcessSimpleCommand, StandStepDouble};
  SlotDouble message_{slot::DisplayCADMsg, MessageDouble};
};

TEST_F(StandStepsTest, ARefusedStandStepShowsItsTestsTextIfAny) {
  const struct {
    int32_t Code;
    std::vector<std::string> Want;
  } cases[] = {
      {6005, {"test 6005 0.0,0.0"}},
      {6006, {"test 6006 0.0,0.0"}},
      {6007, {"test 6007 0.0,0.0"}},
      {6008, {"test 6008 0.0,0.0", "message 11509"}},
      {6009, {"test 6009 0.0,0.0"}},
      {6010, {"test 6010 0.0,0.0", "message 11509"}},
      {6011, {"test 6011 0.0,0.0"}},
      {6012, {"test 6012 0.0,0.0", "message 11511"}},
      {6013, {"test 6013 0.0,0.0", "message 11511"}},
      {6014, {"test 6014 0.0,0.0", "message 11509"}},
      {6015, {"test 6015 0.0,0.0", "message 11512"}},
      {6016, {"test 6016 0.0,0.0"}},
      {6017, {"test 6017 0.0,0.0", "message 11510"}},
  };
  SlotDouble insert(slot::InsertCorvaldCadEntityIntoDwgOrSaveUndoData, InsertDouble);
  for (const auto& c : cases) {
    Calls().clear();
    testAnswers = {{c.Code, 0}};
    EXPECT_EQ(Run(stand_, c.Code), 0) << c.Code;
    EXPECT_EQ(Calls(), c.Want) << c.Code;
  }
}

// A stand step that drags from the command's base point starts its rubber
// band there; one that does not has no base point.
TEST_F(StandStepsTest, StandStepsDragFromTheBasePointWhereTheyTakeOne) {
  const struct {
    int32_t Code;
    bool FromBase;
  } cases[] = {{6009, true}, {6016, true}, {6003, false}};
  for (const auto& c : cases) {
    GetInteractiveCommandDataPtr()->BasePoint = {7, 8, 0};
    Calls().clear();
    kovex::ScriptLines().clear();
    Answer({u":move 20,20", u"^C"});
    // A new stand given up goes again: 6003 is run on a stand of its own.
    CorvaldCadEntity* object = stand_;
    if (c.Code == 6003) {
      AirportStand* made = nullptr;
      ASSERT_EQ(CopyCorvaldCadEntity(reinterpret_cast<CorvaldCadEntity**>(&made), stand_, 1), 1);
      object = reinterpret_cast<CorvaldCadEntity*>(made);
    }
    EXPECT_EQ(Run(object, c.Code), 0) << c.Code;
    const kovex::DragRecord& drag = kovex::LastDrag();
    EXPECT_EQ(drag.rubberBand, c.FromBase) << c.Code;
    if (c.FromBase) {
      EXPECT_EQ(drag.rubberBandBase.x, 7) << c.Code;
      EXPECT_EQ(drag.rubberBandBase.y, 8) << c.Code;
    }
  }
  GetInteractiveCommandDataPtr()->BasePoint = {};
}

// ---------------------------------------------------------------------------
// The updater's moves and turns, applied to a car at the origin heading
// east.

TEST_F(ObjectCommandStepsTest, TheUpdaterMovesAndTurnsTheObjectByItsStep) {
  const struct {
    const char* Name;
    int32_t Code;
    sPoint Base, Point;
    int32_t ValueValid;
    double Value;
    Standing Want;
  } cases[] = {
      {"copy placed by its start", 4011, {50, 50, 0}, {7, -3, 0}, 0, 0, {7, -3, kPi}},
      {"moved from the base point", 4052, {1, 1, 0}, {4, 5, 0}, 0, 0, {3, 4, kPi}},
      {"turned towards the point", 4082, {-10, 0, 0}, {-10, -10, 0}, 0, 0, {-10, -10, 0.5 * kPi}},
      {"turned by the value given", 4082, {-10, 0, 0}, {-10, -10, 0}, 1, 0.5 * kPi, {-10, 10, 1.5 * kPi}},
  };
  for (const auto& c : cases) {
    PathHeader* path = DrivenPath(u"Car");
    ASSERT_NE(path, nullptr) << c.Name;
    InteractiveCommandData data{};
    data.SubCommand = c.Code;
    data.BasePoint = c.Base;
    data.Object = AsEntity(path);
    EXPECT_EQ(UpdateObjectBeingEdited(&data, path, 1, &c.Point, c.ValueValid, c.Value), 1) << c.Name;
    ExpectStanding(path, c.Want, c.Name);
  }
}

// ---------------------------------------------------------------------------
// The general object jig, run over a car with an updater of the test's own.

struct UpdaterCall {
  void* Record;
  int32_t PointValid;
  sPoint Point;
  int32_t ValueValid;
  double Value;
  int16_t Ortho;
  uint8_t InJig, Dragging;  // the record's jig-copy and dragging flags
};
std::vector<UpdaterCall>& UpdaterCalls() {
  static std::vector<UpdaterCall> calls;
  return calls;
}
int32_t RecordingUpdater(void*, void* record, int32_t pointValid, const sPoint* point, int32_t valueValid,
                         double value) {
  KvEdValue ortho;
  int16_t mode = -1;
  if (kvedGetVar(u"ORTHOMODE", ortho) == kKvNormal)
    if (const int16_t* v = std::get_if<int16_t>(&ortho)) mode = *v;
  const HostInterfaceData& host = static_cast<CorvaldCadEntity*>(record)->HostData;
  UpdaterCalls().push_back({record, pointValid, *point, valueValid, value, mode, host.InJig, host.IsDragging});
  return 1;
}

class GeneralJigTest : public ObjectCommandStepsTest {
 protected:
  void SetUp() override {
    ObjectCommandStepsTest::SetUp();
    UpdaterCalls().clear();
    path_ = DrivenPath(u"Car");
    ASSERT_NE(path_, nullptr);
    kovex::ScriptLines().clear();
  }
  void TearDown() override {
    UpdaterCalls().clear();
    ObjectCommandStepsTest::TearDown();
  }
  // Runs the jig over the car's host object.
  int32_t Drag(int32_t mode, const char16_t* prompt, const char16_t* options, int32_t* option,
               int32_t* accepted, sPoint* selected) {
    KvDbEntity* entity = nullptr;
    if (kvdbOpenObject(entity, HostObjectIdOf(AsEntity(path_)), Kv::kForRead) != Kv::eOk) return -99;
    const int32_t result =
        StartSwpaCorvaldGeneralJig(nullptr, RecordingUpdater, entity, mode, prompt, options, option, nullptr,
                                   accepted, selected);
    entity->close();
    return result;
  }
  PathHeader* path_ = nullptr;
};

// A click is accepted and applied to the object itself, last; Enter is
// done but not accepted and touches only the display copy; Escape answers
// 0; a keyword answers 1 with its place in the list when the caller takes
// an option, else -1. The drag runs with ortho mode off and puts it back.
TEST_F(GeneralJigTest, ItsResultsByTheAnswerGiven) {
  const struct {
    const char* Name;
    std::vector<std::u16string> Answers;
    bool TakesOption;
    int32_t Result, Accepted, Option;
    bool RecordLast;  // the last updater call was on the object itself
    bool SaysUnclaimed;  // the command line names the keyword nobody takes
  } cases[] = {
      {"click", {u":move 1,2", u"3,4"}, false, 1, 1, -1, true, false},
      {"Enter", {u":move 1,2", u""}, false, 1, 0, -1, false, false},
      {"Escape", {u":move 1,2", u"^C"}, false, 0, 0, -1, false, false},
      {"keyword with an option", {u":move 1,2", u"Right"}, true, 1, 0, 2, false, false},
      {"keyword without an option", {u":move 1,2", u"Right"}, false, -1, 0, -1, false, true},
  };
  KvEdValue ortho;
  ASSERT_EQ(kvedGetVar(u"ORTHOMODE", ortho), kKvNormal);
  ASSERT_EQ(kvedSetVar(u"ORTHOMODE", KvEdValue{int16_t{1}}), kKvNormal);
  for (const auto& c : cases) {
    UpdaterCalls().clear();
    kovex::ScriptLines().clear();
    kovex::ClearTranscript();
    Answer(c.Answers);
    int32_t accepted = -1, option = -1;
    sPoint selected{-1, -1, -1};
    EXPECT_EQ(Drag(1, u"Where to: ", u"Left Right", c.TakesOption ? &option : nullptr, &accepted, &selected),
              c.Result)
        << c.Name;
    EXPECT_EQ(accepted, c.Accepted) << c.Name;
    EXPECT_EQ(option, c.TakesOption ? c.Option : -1) << c.Name;
    EXPECT_EQ(kovex::Transcript().find(u"The drag status is 2\n") != std::u16string::npos, c.SaysUnclaimed)
        << c.Name;
    ASSERT_FALSE(UpdaterCalls().empty()) << c.Name;
    // Every sample reaches the updater as a point, on the display copy
    // while the drag runs (ortho off); an accepted point reaches the object
    // after it.
    EXPECT_NE(UpdaterCalls().front().Record, static_cast<void*>(path_)) << c.Name;
    for (const UpdaterCall& call : UpdaterCalls()) {
      EXPECT_EQ(call.PointValid, 1) << c.Name;
      EXPECT_EQ(call.ValueValid, 0) << c.Name;
      if (call.Record != static_cast<void*>(path_)) {
        EXPECT_EQ(call.Ortho, 0) << c.Name;
        // The copy is refilled from the object before each sample: a
        // private record marked as a jig copy being dragged.
        EXPECT_EQ(call.InJig, 1) << c.Name;
        EXPECT_EQ(call.Dragging, 1) << c.Name;
      }
    }
    EXPECT_EQ(UpdaterCalls().back().Record == static_cast<void*>(path_), c.RecordLast) << c.Name;
    const sPoint want = c.Accepted ? sPoint{3, 4, 0} : sPoint{1, 2, 0};
    EXPECT_EQ(selected.x, want.x) << c.Name;
    EXPECT_EQ(selected.y, want.y) << c.Name;
    EXPECT_EQ(selected.z, 0) << c.Name;
    KvEdValue now;
    ASSERT_EQ(kvedGetVar(u"ORTHOMODE", now), kKvNormal);
    EXPECT_EQ(std::get<int16_t>(now), 1) << c.Name;
  }
  kvedSetVar(u"ORTHOMODE", ortho);
}

// The prompt stands on a line of its own without its trailing line
// breaks; the keyword list goes to the host as given, with no change of
// cursor and the input controls 138.
TEST_F(GeneralJigTest, ThePromptGoesOnALineOfItsOwn) {
  Answer({u"^C"});
  int32_t accepted = -1;
  EXPECT_EQ(Drag(1, u"Where to:\r\n\n", u"Left Right", nullptr, &accepted, nullptr), 0);
  const kovex::DragRecord& drag = kovex::LastDrag();
  EXPECT_EQ(drag.prompt, u"\nWhere to:");
  EXPECT_EQ(drag.keywords, u"Left Right");
  EXPECT_EQ(drag.cursor, 0);
  EXPECT_EQ(drag.controls, 138);
}

// An angle sample reaches the updater as a value; as a heading it is taken
// from the drawing's angle base (ANGBASE a quarter turn: 30 degrees typed is
// 120 degrees).
TEST_F(GeneralJigTest, AnglesAndHeadingsReachTheUpdaterAsValues) {
  KvEdValue base;
  ASSERT_EQ(kvedGetVar(u"ANGBASE", base), kKvNormal);
  ASSERT_EQ(kvedSetVar(u"ANGBASE", KvEdValue{0.5 * kPi}), kKvNormal);
  const struct {
    const char* Name;
    int32_t Mode;
    double Want;
  } cases[] = {
      {"angle", 2, kPi / 6},
      {"heading", 3, 2 * kPi / 3},
  };
  for (const auto& c : cases) {
    UpdaterCalls().clear();
    kovex::ScriptLines().clear();
    Answer({u"30"});
    int32_t accepted = -1;
    EXPECT_EQ(Drag(c.Mode, u"Angle: ", nullptr, nullptr, &accepted, nullptr), 1) << c.Name;
    EXPECT_EQ(accepted, 1) << c.Name;
    ASSERT_FALSE(UpdaterCalls().empty()) << c.Name;
    const UpdaterCall& last = UpdaterCalls().back();
    EXPECT_EQ(last.Record, static_cast<void*>(path_)) << c.Name;
    EXPECT_EQ(last.PointValid, 0) << c.Name;
    EXPECT_EQ(last.ValueValid, 1) << c.Name;
    EXPECT_NEAR(last.Value, c.Want, 1e-12) << c.Name;
  }
  kvedSetVar(u"ANGBASE", base);
}

// A sampler mode that is neither a point, an angle nor a heading samples
// nothing: the drag ends at once as cancelled and the updater is never
// called.
TEST_F(GeneralJigTest, AModeWithoutASamplerEndsAsCancelled) {
  for (const int32_t mode : {0, 4}) {
    UpdaterCalls().clear();
    kovex::ScriptLines().clear();
    Answer({u"30", u"3,4"});
    int32_t accepted = -1;
    EXPECT_EQ(Drag(mode, u"Where to: ", nullptr, nullptr, &accepted, nullptr), 0) << mode;
    EXPECT_EQ(accepted, 0) << mode;
    EXPECT_TRUE(UpdaterCalls().empty()) << mode;
  }
}

}  // namespace

}  // namespace host_object_command_steps_test
}  // namespace
