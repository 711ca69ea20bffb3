// The drive command's loop, the placement of a new vehicle and the script
// and line drives, reached through the drive command's slot as the
// dispatcher reaches them, with test doubles in the slots of the services
// they call and script answers for the prompts and jigs.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "DrawingSettings.h"
#include "ExtensionFixture.h"
#include "FollowPts.h"
#include "SpineVehicle.h"
#include "VehicleSelection.h"
#include "kovex/host.h"
#include "kovex/kved.h"
#include "platform/text.h"

namespace {
namespace host_drive_command_test {

namespace {

using extension_test::Called;
using extension_test::Calls;
using extension_test::ExtensionTest;
using extension_test::SlotDouble;

// Same value as IDNO in the Windows message box API, so code that asks a yes/no question takes the
// answer of BoxDouble as a press of No.
constexpr int32_t kIdNo = 7;

// Turns a null text into "none", since building a std::string from a null pointer is undefined. A
// message box without a format text is therefore recorded as "Box 10570 16 none".
std::string Text(const char16_t* text) { return text ? platform::Utf16ToUtf8(text) : std::string("none"); }
// Six significant digits keep recorded calls comparable as plain strings: 0.78539816 becomes
// "0.785398", the form the view step test looks for.
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}
// Counts by prefix: rfind with position 0 can match at the start of the call and nowhere else.
// "FollowPointList" thus also counts an entry "FollowPointList line", while the longer text leaves
// out a call made without a usable line.
int32_t CountCalls(const std::string& start) {
  int32_t n = 0;
  for (const std::string& call : Calls()) n += call.rfind(start, 0) == 0;
  return n;
}
// The transcript keeps growing through a test, so a count covers all commands run since it was
// last cleared. Tests that run the command in a loop and check one pass at a time call
// ClearTranscript first.
int32_t CountInTranscript(const std::u16string& text) {
  int32_t n = 0;
  const std::u16string& all = kovex::Transcript();
  for (size_t at = all.find(text); at != std::u16string::npos; at = all.find(text, at + 1)) ++n;
  return n;
}

// The message boxes: each recorded with its text id, type and first format
// text; answered No.
int32_t BoxDouble(WindowHandle, int32_t id, int32_t, int32_t type, const char16_t* text1, const char16_t*) {
  Calls().push_back("Box " + std::to_string(id) + " " + std::to_string(type) + " " + Text(text1));
  return kIdNo;
}
// The 0 returned here ends the command, so a test sees how the selection was asked for without a
// vehicle having to be chosen.
int32_t SelectVehicleDouble(VehicleSelection* choice) {
  Calls().push_back("SelectVehicle leave " + std::to_string(choice->LeaveOutDefault));
  return 0;
}
// Answers success, so a drive that is wrongly let through would go on; the recorded entry is what
// shows that the path was opened.
int32_t OpenDouble(PathHeader* path) {
  Calls().push_back(std::string("Open ") + (path ? "path" : "none"));
  return 1;
}
int32_t ZoomDouble(int32_t mode, double value, PathHeader* path) {
  Calls().push_back("Zoom " + std::to_string(mode) + " " + Number(value) + (path ? " path" : " none"));
  return 1;
}
// A picked line of two points.
int32_t TwoPointPick(int32_t forVerticalClearance, int32_t, const char16_t*, int32_t promptId, int32_t errorId,
                     int32_t*, LinkedList* points, sPoint* picked, PathHeader**, CADObjectIdentifier* object,
                     char16_t*) {
  // The suffix " object" tells whether the caller passed a place for the identity of the picked
  // object, which sets the vertical clearance pick apart from one that has no use for it.
  Calls().push_back("Pick " + std::to_string(forVerticalClearance) + " " + std::to_string(promptId) + " " +
                    std::to_string(errorId) + (object ? " object" : ""));
  // Builds the doubly linked list (0,0,0) then (10,0,0). The first node becomes both Head and
  // Tail; the second is linked behind the old Tail before Tail moves on, so the order of those
  // assignments matters.
  for (double x : {0.0, 10.0}) {
    auto* node = static_cast<FollowPts*>(AllocateMemory(kStructIdFollowPts, sizeof(FollowPts), __FILE__, __LINE__));
    node->Point = {x, 0, 0};
    node->Header.Owner = points;
    if (!points->Head) {
      points->Head = points->Tail = node;
    } else {
      static_cast<FollowPts*>(points->Tail)->Header.Next = node;
      node->Header.Previous = points->Tail;
      points->Tail = node;
    }
  }
  *picked = {5, 1, 0};
  // The line was picked from a host object of its own.
  if (object) {
    *object = CADObjectIdentifier{};
    // Present and the first identity byte act as a marker: ClearanceDouble looks for exactly these
    // two values, which shows that the identity travels from the pick to the engine unchanged.
    object->Present = kCADObjectIdentityBytes;
    object->Identity[0] = 0x5a;
  }
  return 1;
}
// The suffix " line" needs two different end nodes, so a list of one point, where first and last
// are the same node, would be recorded without it.
int32_t FollowDouble(PathHeader**, void*, FollowPts* first, FollowPts* last, sPoint*) {
  Calls().push_back(std::string("FollowPointList") + (first && last && first != last ? " line" : ""));
  return 1;
}
// Records two separate facts: " all" when vehicle, both ends and the picked point were handed
// over, and " picked object" when the identity carries the marker set by TwoPointPick. A missing
// argument thus shows up as a shorter text.
int32_t ClearanceDouble(PathHeader**, void* vehicle, FollowPts* first, FollowPts* last, sPoint* picked,
                        const CADObjectIdentifier* object) {
  Calls().push_back(std::string("VerticalClearancePointList") + (vehicle && first && last && picked ? " all" : "") +
                    (object && object->Present == kCADObjectIdentityBytes && object->Identity[0] == 0x5a
                         ? " picked object"
                         : ""));
  return 1;
}
int32_t RedrawDouble(PathHeader*) {
  Calls().push_back("Redraw");
  return 1;
}

// Gives each test a known starting state and puts back what would leak into the next one.
// AddVehiclePath goes through the real selection and path creation, so tests call it before they
// put doubles in the slots it may need.
class DriveCommandTest : public ExtensionTest {
 protected:
  // A path of the named vehicle in the drawing, at the origin heading east.
  PathHeader* AddVehiclePath(const char16_t* vehicleName) {
    VehicleSelection vehicle{};
    // The answer must be queued before SelectVehicle runs, because the selection prompt reads it
    // from there. Either step failing gives a null path, which callers check with ASSERT_NE.
    Answer({vehicleName});
    if (SelectVehicle(&vehicle) != 1) return nullptr;
    PathHeader* path = nullptr;
    if (CreatePathInDrawing(&path, &vehicle, 0, 0, 0) != 1) return nullptr;
    return path;
  }
  void SetUp() override {
    ExtensionTest::SetUp();
    // With 0 the loop asks for its later steps at the command line menu, which Answer can serve.
    // Tests that want dialogs there set 2 or 16 themselves.
    Settings->ActiveSystemSettings.ShowDialogs = 0;
    // Saves the whole array, terminator included, because a test may overwrite the default vehicle
    // name in the shared settings; TearDown copies it back.
    std::copy(std::begin(Settings->ActiveSystemSettings.DefaultVehicleName),
              std::end(Settings->ActiveSystemSettings.DefaultVehicleName), defaultName_);
  }
  void TearDown() override {
    // The dispatcher closes the undo group of a command; the tests call the
    // services without it.
    EndUndoBlock();
    std::copy(std::begin(defaultName_), std::end(defaultName_), Settings->ActiveSystemSettings.DefaultVehicleName);
    ExtensionTest::TearDown();
  }

 private:
  char16_t defaultName_[kSettingsNameChars] = {};
};

TEST_F(DriveCommandTest, DrivesTheVehicleCannotTakeAreRefusedBeforeThePathIsOpened) {
  PathHeader* path = AddVehiclePath(u"Car");
  ASSERT_NE(path, nullptr);
  // The doubles go in after the path has been made, so that only the calls of the drive command
  // itself are recorded.
  SlotDouble box(slot::DisplayMsgBox, BoxDouble);
  SlotDouble open(slot::OpenPathForEdit, OpenDouble);
  // Pairs a drive with a capability value that rules it out. Three of the drives share the text
  // 10570; drive 1111 is refused with 10573 when no capability is set at all.
  const struct {
    int32_t SubCommand, Capability;
    std::string Box;
  } cases[] = {
      {1100, 4, "Box 10570 16 none"}, {1101, 8, "Box 10570 16 none"}, {1105, 4, "Box 10570 16 none"},
      {1111, 0, "Box 10573 16 none"},
  };
  for (const auto& c : cases) {
    Calls().clear();
    path->SpineVehicle->SpineVehicleCapability = c.Capability;
    EXPECT_EQ(DriveCommand(c.SubCommand, path), -1) << c.SubCommand;
    // Comparing the whole list, not just looking for the box, also proves that OpenDouble was not
    // called: an "Open path" entry would make the lists differ.
    EXPECT_EQ(Calls(), std::vector<std::string>{c.Box}) << c.SubCommand;
  }
  path->SpineVehicle->SpineVehicleCapability = 0;
}

TEST_F(DriveCommandTest, AVerticalClearancePathRefusesADriveInTheLoopWhichThenEnds) {
  PathHeader* path = AddVehiclePath(u"Car");
  ASSERT_NE(path, nullptr);
  SlotDouble box(slot::DisplayMsgBox, BoxDouble);
  SlotDouble pick(slot::UserSelectObjectToFollow, TwoPointPick);
  SlotDouble follow(slot::FollowPointList, FollowDouble);
  path->VerticalClearance = 1;
  // The refusal keeps the status at 1; given by the caller, the step is the
  // only one.
  EXPECT_EQ(DriveCommand(1105, path), 1);
  // The pick and follow doubles record their calls too, so a list holding just the box means the
  // refusal came before the user was asked for a line.
  EXPECT_EQ(Calls(), std::vector<std::string>{"Box 10593 16 none"});
  path->VerticalClearance = 0;
}

TEST_F(DriveCommandTest, DecliningTheDefaultVehicleLeavesItOutOfTheSelection) {
  // basic_string::copy writes the three characters without a terminator, hence the explicit zero
  // at index 3. Without it the rest of an earlier, longer name would remain attached.
  std::u16string(u"Car").copy(Settings->ActiveSystemSettings.DefaultVehicleName, 3);
  Settings->ActiveSystemSettings.DefaultVehicleName[3] = 0;
  SlotDouble box(slot::DisplayMsgBox, BoxDouble);
  SlotDouble select(slot::SelectVehicle, SelectVehicleDouble);
  // With no path and a default vehicle set, box 118 offers "Car". BoxDouble says No, the selection
  // is then asked with LeaveOutDefault at 1, and its 0 becomes the result of the command.
  EXPECT_EQ(DriveCommand(1111, nullptr), 0);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"Box 118 36 Car", "SelectVehicle leave 1"}));
}

TEST_F(DriveCommandTest, AStepGivenByTheCallerRunsOnce) {
  PathHeader* path = AddVehiclePath(u"Car");
  ASSERT_NE(path, nullptr);
  SlotDouble pick(slot::UserSelectObjectToFollow, TwoPointPick);
  SlotDouble follow(slot::FollowPointList, FollowDouble);
  // Given by the caller: one step, no menu.
  EXPECT_EQ(DriveCommand(1105, path), 1);
  EXPECT_EQ(CountCalls("FollowPointList line"), 1);
  EXPECT_EQ(CountInTranscript(u"Drive option "), 0);
}

// The dialog that chooses the drive step: the codes to answer in turn, then
// finish (1).
std::vector<int32_t>& DialogCodes() {
  // Slot doubles are plain functions and cannot capture a test's locals, so the queue lives in a
  // function static. Codes not consumed would carry over into a later test; assigning the whole
  // vector replaces them.
  static std::vector<int32_t> codes;
  return codes;
}
int32_t DriveOptionDouble(WindowHandle, PathHeader*, int32_t* subCommand) {
  if (DialogCodes().empty()) {
    *subCommand = 1;
  } else {
    *subCommand = DialogCodes().front();
    DialogCodes().erase(DialogCodes().begin());
  }
  Calls().push_back("DriveOption " + std::to_string(*subCommand));
  return 1;
}

TEST_F(DriveCommandTest, AStepChosenInTheDialogIsFollowedByTheMenu) {
  PathHeader* path = AddVehiclePath(u"Car");
  ASSERT_NE(path, nullptr);
  SlotDouble pick(slot::UserSelectObjectToFollow, TwoPointPick);
  SlotDouble follow(slot::FollowPointList, FollowDouble);
  SlotDouble option(slot::GetCommandDriveOption, DriveOptionDouble);
  // Sub command 0 takes its first step, 1105, from the dialog. The next choice comes from the
  // prompt, where "eXit" ends the loop after a single menu.
  DialogCodes() = {1105};
  Answer({u"eXit"});
  EXPECT_EQ(DriveCommand(0, path), 1);
  EXPECT_EQ(CountCalls("FollowPointList line"), 1);
  EXPECT_EQ(CountInTranscript(u"Drive option "), 1);
}

TEST_F(DriveCommandTest, TheMenuOffersWhatTheStateAllows) {
  SlotDouble pick(slot::UserSelectObjectToFollow, TwoPointPick);
  SlotDouble follow(slot::FollowPointList, FollowDouble);
  SlotDouble option(slot::GetCommandDriveOption, DriveOptionDouble);
  // No path (the engine's follow is a double): the drive options and leave.
  DialogCodes() = {1105};
  // Without a path the vehicle prompt comes first, so "Car" is consumed there and "eXit" is left
  // for the menu.
  Answer({u"Car", u"eXit"});
  EXPECT_EQ(DriveCommand(0, nullptr), 1);
  EXPECT_EQ(CountInTranscript(u"Drive option Click/Bearing/Manual/Follow/Guided/Script/Templates/<eXit>"), 1)
      << platform::Utf16ToUtf8(kovex::Transcript());

  PathHeader* path = AddVehiclePath(u"Car");
  ASSERT_NE(path, nullptr);
  for (const int32_t undoMarks : {2, 3}) {
    kovex::ClearTranscript();
    // Sets the count directly instead of making real undo steps. The limit lies between the two
    // values: at 2 the menu has no Undo, at 3 it has.
    Settings->UndoTransactionCount = undoMarks;
    DialogCodes() = {1105};
    Answer({u"eXit"});
    EXPECT_EQ(DriveCommand(0, path), 1);
    // Neither text contains the other, since one has "New/<eXit>" and the other "New/Undo/<eXit>",
    // so a count of 1 tells the two menus apart.
    const std::u16string menu = undoMarks == 2
                                    ? u"Templates/Properties/Model/New/<eXit>"
                                    : u"Templates/Properties/Model/New/Undo/<eXit>";
    EXPECT_EQ(CountInTranscript(menu), 1) << platform::Utf16ToUtf8(kovex::Transcript());
  }
}

TEST_F(DriveCommandTest, TemplatesOnlyRedrawAndAViewStepZoomsAndGoesOn) {
  PathHeader* path = AddVehiclePath(u"Car");
  ASSERT_NE(path, nullptr);
  SlotDouble pick(slot::UserSelectObjectToFollow, TwoPointPick);
  SlotDouble follow(slot::FollowPointList, FollowDouble);
  SlotDouble option(slot::GetCommandDriveOption, DriveOptionDouble);
  SlotDouble redraw(slot::RedrawPath, RedrawDouble);
  SlotDouble zoom(slot::Zoom, ZoomDouble);
  DialogCodes() = {1105};
  Answer({u"Templates", u"eXit"});
  EXPECT_EQ(DriveCommand(0, path), 1);
  EXPECT_EQ(CountCalls("FollowPointList"), 1);
  // The menu appears once after the drive and once more after Templates, while the follow count
  // stays at 1: the choice goes back to the menu without repeating the last drive.
  EXPECT_EQ(CountInTranscript(u"Drive option "), 2);
  const int32_t redraws = CountCalls("Redraw");
  EXPECT_GE(redraws, 2);

  // The view step from the dialog, then finish.
  Calls().clear();
  // With 2 the step after the zoom is asked for in the dialog again instead of at the prompt. The
  // calls therefore start with code 2014 and end with code 1, which the empty queue gives.
  Settings->ActiveSystemSettings.ShowDialogs = 2;
  DialogCodes() = {2014};
  EXPECT_EQ(DriveCommand(0, path), 1);
  EXPECT_EQ(Calls()[0], "DriveOption 2014");
  // The value is pi/4 to six digits, and " path" shows that the zoom was given the path being
  // driven.
  EXPECT_TRUE(Called("Zoom 1 0.785398 path"));
  EXPECT_EQ(Calls().back(), "DriveOption 1");
  EXPECT_EQ(CountCalls("FollowPointList"), 0);
}

TEST_F(DriveCommandTest, NewWithoutTheVehicleInTheLibraryFails) {
  PathHeader* path = AddVehiclePath(u"Car");
  ASSERT_NE(path, nullptr);
  SlotDouble option(slot::GetCommandDriveOption, DriveOptionDouble);
  const int32_t id = path->SpineVehicle->VehicleOMID;
  // An id that the library does not hold makes New fail with -1 before any placement. The real id
  // is kept and put back once the command has returned.
  path->SpineVehicle->VehicleOMID = 987654;
  DialogCodes() = {2002};
  EXPECT_EQ(DriveCommand(0, path), -1);
  path->SpineVehicle->VehicleOMID = id;
}

TEST_F(DriveCommandTest, NewPlacesAnotherVehicleOfTheKindAndOffersTheMenu) {
  PathHeader* path = AddVehiclePath(u"Car");
  ASSERT_NE(path, nullptr);
  SlotDouble option(slot::GetCommandDriveOption, DriveOptionDouble);
  DialogCodes() = {2002};
  // The new vehicle placed at (3,3) heading east, then the menu of the loop
  // that replaced the first one.
  Answer({u"3,3", u"13,3", u"eXit"});
  EXPECT_EQ(DriveCommand(0, path), 1);
  EXPECT_EQ(CountInTranscript(u"Position vehicle "), 2) << platform::Utf16ToUtf8(kovex::Transcript());
  EXPECT_EQ(CountInTranscript(u"Drive option "), 1);
  int32_t paths = 0;
  // Erased entities can still be in the object list, so the walk skips them; what remains is the
  // first path and the one New placed.
  for (void* item = CurrentDrawingSettingsPtr()->Objects.Head; item; item = HeaderOf(item)->Next)
    paths += IsCorvaldCadEntityErased(static_cast<CorvaldCadEntity*>(item), 0) == 0;
  EXPECT_EQ(paths, 2);
}

// The placement's options dialog: recorded, accepting.
int32_t PositionOptionDouble(WindowHandle, int32_t driveMode, PathHeader* path, PathHeader** newPath, int32_t* mode) {
  Calls().push_back("PositionOption " + std::to_string(driveMode) + (path ? " path" : " none"));
  // Offers no other path in exchange and sets the mode to 1, so the placement goes on with the
  // vehicle it already has.
  if (newPath) *newPath = nullptr;
  *mode = 1;
  return 1;
}

// Counts the drawing's objects that are not erased. A cancelled placement may leave an erased
// entry in the list, which must not count as a path.
int32_t CountPaths() {
  int32_t n = 0;
  for (void* item = CurrentDrawingSettingsPtr()->Objects.Head; item; item = HeaderOf(item)->Next)
    n += IsCorvaldCadEntityErased(static_cast<CorvaldCadEntity*>(item), 0) == 0;
  return n;
}

TEST_F(DriveCommandTest, EnterBeforeTheFirstClickPlacesTheVehicleWhereItStands) {
  SlotDouble option(slot::GetCommandPathPositionOption, PositionOptionDouble);
  // "Car" answers the vehicle prompt and the empty texts stand for Enter. No point is given, so
  // the path that is counted afterwards stands where it was created.
  Answer({u"Car", u"", u""});
  EXPECT_EQ(DriveCommand(1100, nullptr), 1);
  EXPECT_EQ(CountCalls("PositionOption 1100 path"), 1);
  EXPECT_EQ(CountPaths(), 1);
}

// The placement's options dialog, noting the outlines the placed path shows.
int32_t OutlinesAtOptionsDouble(WindowHandle, int32_t, PathHeader* path, PathHeader** newPath, int32_t* mode) {
  // A missing path is recorded as -1, which cannot be mistaken for a path whose outline flags are
  // 0.
  Calls().push_back("Outlines " + std::to_string(path ? path->DragReportFlags[0] : -1));
  if (newPath) *newPath = nullptr;
  *mode = 1;
  return 1;
}

TEST_F(DriveCommandTest, AVehicleBeingPlacedShowsTheDrivesOutlinesAndKeepsNoneAfter) {
  SlotDouble option(slot::GetCommandPathPositionOption, OutlinesAtOptionsDouble);
  // The setting must reach DragReportFlags[0] while the vehicle is being placed, which the double
  // notes as "Outlines 5", and the flag must be 0 again once the command has finished.
  Settings->ActiveSystemSettings.DriveShowReportAOutlinesFlags = 5;
  Answer({u"Car", u"", u""});
  EXPECT_EQ(DriveCommand(1100, nullptr), 1);
  EXPECT_EQ(Calls(), std::vector<std::string>{"Outlines 5"});
  auto* path = AsPathRecord(CurrentDrawingSettingsPtr()->Objects.Head);
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(path->DragReportFlags[0], 0);
}

TEST_F(DriveCommandTest, TheHeadingAcceptsTheVehicleUnlessTheDriveAsksForMore) {
  SlotDouble option(slot::GetCommandPathPositionOption, PositionOptionDouble);
  // With 0 the click for the heading finishes the placement; with 16 the options dialog comes up
  // once more before it does. The drawing is not emptied between the passes, so two paths stand at
  // the end.
  for (const int32_t dialogs : {0, 16}) {
    Calls().clear();
    Settings->ActiveSystemSettings.ShowDialogs = dialogs;
    Answer({u"Car", u":move 5,5", u"0,0", u":move 5,0", u"10,0", u""});
    EXPECT_EQ(DriveCommand(1100, nullptr), 1) << dialogs;
    EXPECT_EQ(CountCalls("PositionOption"), dialogs ? 1 : 0) << dialogs;
  }
  EXPECT_EQ(CountPaths(), 2);
}

TEST_F(DriveCommandTest, StartsOfOtherPathsAreOfferedWhenTheDrawingHeldPaths) {
  for (const bool held : {false, true}) {
    if (held) {
      ASSERT_NE(AddVehiclePath(u"Car"), nullptr);
    }
    kovex::ClearTranscript();
    Answer({u"Car", u"^C"});
    EXPECT_EQ(DriveCommand(1100, nullptr), 0);
    // In the first pass the vehicle being placed is the sole path, and it must not count as one
    // whose start can be picked. In the second pass a path was there beforehand, so the choices
    // appear.
    EXPECT_EQ(CountInTranscript(u"StartOfPath/EndOfPath/PointOnPath"), held ? 1 : 0)
        << platform::Utf16ToUtf8(kovex::Transcript());
  }
  // The cancelled placement left no path behind.
  EXPECT_EQ(CountPaths(), 1);
}

int32_t OrientingLocation(PathHeader* path, const sPoint* point, int32_t* snapped) {
  // Moves the path to the clicked point and reports through snapped that the heading is settled as
  // well. The heading prompt is then left out, so the test finds one "Position vehicle " instead
  // of two.
  MoveCorvaldCadEntityViaPoints(reinterpret_cast<CorvaldCadEntity*>(path), nullptr, point);
  *snapped = 1;
  return 1;
}

TEST_F(DriveCommandTest, AStartThatFixesTheHeadingAcceptsAtOnce) {
  SlotDouble location(slot::CommonInitalPathLocationHandler, OrientingLocation);
  Answer({u"Car", u"3,4", u""});
  EXPECT_EQ(DriveCommand(1100, nullptr), 1);
  EXPECT_EQ(CountInTranscript(u"Position vehicle "), 1);
  EXPECT_EQ(CountPaths(), 1);
}

// Scripts and line drives.

std::vector<int32_t>& ScriptAnswers() {
  static std::vector<int32_t> answers;
  return answers;
}
int32_t StartScriptDouble(DrawingSettings*) {
  Calls().push_back("StartScript");
  return 1;
}
// Each line: 3 asks for the edit 2044; the run reports 1 at the end.
int32_t NextScriptDouble(DrawingSettings* settings, PathHeader**, const VehicleSelection*, int32_t* kind, int32_t* code) {
  // An empty queue answers 1, the end of the script. CurrentScriptLine is then set to the
  // settings' own address while answers remain: it is good for a null check alone and must not be
  // read as a script line.
  const int32_t answer = ScriptAnswers().empty() ? 1 : ScriptAnswers().front();
  if (!ScriptAnswers().empty()) ScriptAnswers().erase(ScriptAnswers().begin());
  Calls().push_back("NextScript " + std::to_string(answer));
  *kind = 14;
  *code = 2044;
  // A line is left while answers are.
  settings->CurrentScriptLine =
      ScriptAnswers().empty() ? nullptr : reinterpret_cast<ScriptCommandDetails*>(settings);
  return answer;
}
std::vector<int32_t>& EditAnswers() {
  static std::vector<int32_t> answers;
  return answers;
}
int32_t EditDouble(int32_t subCommand, PathHeader*) {
  const int32_t answer = EditAnswers().empty() ? 1 : EditAnswers().front();
  if (!EditAnswers().empty()) EditAnswers().erase(EditAnswers().begin());
  Calls().push_back("Edit " + std::to_string(subCommand) + " " + std::to_string(answer));
  return answer;
}

TEST_F(DriveCommandTest, AScriptGoesOnOnlyWhileItsPathEditsSucceed) {
  PathHeader* path = AddVehiclePath(u"Car");
  ASSERT_NE(path, nullptr);
  SlotDouble start(slot::StartScriptCommand, StartScriptDouble);
  SlotDouble next(slot::NextScriptCommand, NextScriptDouble);
  SlotDouble edit(slot::EditPathCommand, EditDouble);
  // The first 3 leads to an edit that gives 1, so the script goes on; the second leads to an edit
  // that gives 0, which stops it and becomes the result. The third 3 stays in the queue, unread.
  ScriptAnswers() = {3, 3, 3};
  EditAnswers() = {1, 0};
  EXPECT_EQ(DriveCommand(1355, path), 0);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"StartScript", "NextScript 3", "Edit 2044 1", "NextScript 3",
                                                "Edit 2044 0"}));
  // An answer was still queued when the script stopped, so the double left a non-null pointer that
  // is no real script line. It is cleared before later code can follow it.
  CurrentDrawingSettingsPtr()->CurrentScriptLine = nullptr;
}

TEST_F(DriveCommandTest, AFollowWithoutAPathPlacesTheVehicleOnlyWhenTheSettingsAskForIt) {
  SlotDouble pick(slot::UserSelectObjectToFollow, TwoPointPick);
  SlotDouble follow(slot::FollowPointList, FollowDouble);
  const int32_t before = Settings->ActiveSystemSettings.FollowPosition;
  for (const int32_t position : {0, 1}) {
    kovex::ClearTranscript();
    Calls().clear();
    Settings->ActiveSystemSettings.FollowPosition = position;
    // When the vehicle is not placed, the "^C" of that pass may go unread; clearing the queue
    // keeps it from answering the first prompt of the next pass.
    kovex::ScriptLines().clear();
    Answer({u"Car", u"^C"});
    const int32_t result = DriveCommand(1105, nullptr);
    EXPECT_EQ(CountInTranscript(u"Position vehicle "), position) << position;
    // A cancelled placement ends the drive before the engine is asked.
    EXPECT_EQ(CountCalls("FollowPointList"), position ? 0 : 1) << position;
    EXPECT_EQ(result, position ? 0 : 1);
  }
  Settings->ActiveSystemSettings.FollowPosition = before;
}

TEST_F(DriveCommandTest, TheVerticalClearanceDrivePicksForClearanceAndHandsTheLineOn) {
  SlotDouble pick(slot::UserSelectObjectToFollow, TwoPointPick);
  SlotDouble clearance(slot::VerticalClearancePointList, ClearanceDouble);
  Answer({u"Car"});
  EXPECT_EQ(DriveCommand(1114, nullptr), 1);
  // The 1 in the pick entry says it was made for vertical clearance, with prompt 417 and error
  // text 418. The second entry shows the line and the object's identity arriving at the engine.
  EXPECT_EQ(Calls(),
            (std::vector<std::string>{"Pick 1 417 418 object", "VerticalClearancePointList all picked object"}));
}

int32_t UnreadableScript(DrawingSettings*, const char16_t* name) {
  Calls().push_back("LoadScript " + Text(name));
  return -1;
}

TEST_F(DriveCommandTest, AScriptThatCannotBeLoadedIsSaidSo) {
  SlotDouble load(slot::LoadScript, UnreadableScript);
  // The blanks around the name are there on purpose: the loader must receive "missing.scr" without
  // them.
  Answer({u"  missing.scr "});
  EXPECT_EQ(DriveCommand(1104, nullptr), -1);
  EXPECT_EQ(Calls(), std::vector<std::string>{"LoadScript missing.scr"});
  EXPECT_EQ(CountInTranscript(u"The script file could not be loaded."), 1);
}

// A pick that answers `gShortPickAnswer` with `gShortPickPoints` points.
int32_t gShortPickAnswer = 1;
// Both globals steer ShortPick, which as a slot function takes no extra arguments. They are set
// before each DriveCommand call that uses it.
int32_t gShortPickPoints = 1;
int32_t ShortPick(int32_t, int32_t, const char16_t*, int32_t, int32_t, int32_t*, LinkedList* points, sPoint*,
                  PathHeader**, CADObjectIdentifier*, char16_t*) {
  Calls().push_back("Pick");
  for (int32_t i = 0; i < gShortPickPoints; ++i) {
    auto* node = static_cast<FollowPts*>(AllocateMemory(kStructIdFollowPts, sizeof(FollowPts), __FILE__, __LINE__));
    node->Point = {static_cast<double>(i), 0, 0};
    node->Header.Owner = points;
    // Previous is read from Tail before Tail moves to the new node; for the first node it takes
    // the list's own starting Tail. With a count of 0 the list is left as the caller passed it.
    node->Header.Previous = points->Tail;
    if (points->Tail)
      static_cast<FollowPts*>(points->Tail)->Header.Next = node;
    else
      points->Head = node;
    points->Tail = node;
  }
  return gShortPickAnswer;
}
// Follow and guided drives share this double, and the clearance one, which needs its own
// signature, records the same word, so one expected list fits all three drives.
int32_t LineDriveDouble(PathHeader**, void*, FollowPts*, FollowPts*, sPoint*) {
  Calls().push_back("Drive");
  return 1;
}
int32_t ClearanceLineDouble(PathHeader**, void*, FollowPts*, FollowPts*, sPoint*, const CADObjectIdentifier*) {
  Calls().push_back("Drive");
  return 1;
}
int32_t LineSettingsDouble(WindowHandle, PathHeader*) {
  Calls().push_back("Settings");
  return 1;
}

// A line of fewer than two points cannot be driven along: the drive fails
// even when the pick itself succeeded (answering the pick's 1 would report
// a drive that never ran as done); a cancelled pick gives its own answer.
// Neither asks for settings or calls the engine.
TEST_F(DriveCommandTest, ALineOfFewerThanTwoPointsIsNotDriven) {
  SlotDouble pick(slot::UserSelectObjectToFollow, ShortPick);
  SlotDouble follow(slot::FollowPointList, LineDriveDouble);
  SlotDouble guided(slot::GuidedPointList, LineDriveDouble);
  SlotDouble clearance(slot::VerticalClearancePointList, ClearanceLineDouble);
  SlotDouble followSettings(slot::GetFollowSettings, LineSettingsDouble);
  SlotDouble guidedSettings(slot::GetGuidedSettings, LineSettingsDouble);
  struct Case {
    int32_t answer, points, expected;
  };
  // Reads as pick answer, points, expected result. {1, 1, -1} is a pick that succeeded with too
  // short a line; {0, 2, 0} is a cancelled pick that stays cancelled although two points had been
  // collected.
  const Case cases[] = {{1, 0, -1}, {1, 1, -1}, {0, 0, 0}, {-1, 1, -1}, {0, 2, 0}};
  // Follow, guided and vertical-clearance drives.
  for (const Case& c : cases) {
    for (const int32_t drive : {1105, 1111, 1114}) {
      SCOPED_TRACE(std::to_string(drive) + ": " + std::to_string(c.answer) + " " + std::to_string(c.points));
      Calls().clear();
      kovex::ScriptLines().clear();
      gShortPickAnswer = c.answer;
      gShortPickPoints = c.points;
      Answer({u"Car"});
      EXPECT_EQ(DriveCommand(drive, nullptr), c.expected);
      EXPECT_EQ(Calls(), std::vector<std::string>{"Pick"});
    }
  }
  // Two points do reach the engine.
  Calls().clear();
  kovex::ScriptLines().clear();
  gShortPickAnswer = 1;
  gShortPickPoints = 2;
  Answer({u"Car"});
  EXPECT_EQ(DriveCommand(1111, nullptr), 1);
  // The order matters as well: the line is picked first, the settings are asked for once it is
  // known to be long enough, and the engine runs last.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"Pick", "Settings", "Drive"}));
}

}  // namespace

}  // namespace host_drive_command_test
}  // namespace
