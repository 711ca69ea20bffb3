// The driving script: decoding lines into their values and descriptions,
// and runs of a drawing's script on a path made from a given vehicle, with
// the host services the run calls recorded.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "PathTestSupport.h"
#include "ScriptCommands.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Settings.h"
#include "clay/CLAY_Text.h"
#include "drv/DRV_Script.h"
#include "lib_geom.h"

using namespace library_builder;
using namespace path_testing;

namespace {

// Radians in one degree. Multiplying by it turns the degrees of a script line into the radians the
// values hold; dividing by it, as the measures of the stop conditions do, goes back to degrees.
constexpr double kDegree = kPi / 180;

// Fetches a message by its number, so the tests compare with whatever text the message table holds
// instead of repeating the wording. The callers here leave the argument null and get the message
// without an inserted text.
std::u16string MessageText(int32_t id, const char16_t* a = nullptr) {
  char16_t text[1024];
  GetQZCoreString(id, text, static_cast<int32_t>(sizeof text), a, nullptr, nullptr, nullptr);
  return text;
}

// Decoding alone: a line goes in, the values and the description come out, and no path or run is
// involved. The tests read both results from the members after each Decode.
class ScriptDecodeTest : public PathTest {
 protected:
  int32_t Decode(const char16_t* line) {
    // Starts from zeroed values. Otherwise a field that this line does not set would still show
    // what the line before it left, and the zeros expected in the tables would prove nothing.
    values_ = ScriptCommandValues{};
    return DecodeScriptCommand(settings_, line, description_, kScriptDescriptionChars, &values_);
  }
  ScriptCommandValues values_{};
  char16_t description_[kScriptDescriptionChars] = {};
};

// Decodes drive lines into their numeric fields. Blanks around the line and the case of its
// letters make no difference, as the first two cases show with equal results.
TEST_F(ScriptDecodeTest, DriveLines) {
  struct Case {
    const char16_t* Line;
    int32_t Status;
    // 0 for a line starting with F, 1 for R.
    int32_t Direction;
    // From the second letter: 1 for H, 2 for L, 3 for R, 4 for C.
    int32_t TurnMode;
    int32_t TurnCondition;
    // In radians, negative after an R prefix: "R30" gives -30 degrees. A side with nothing after
    // it gives pi.
    double TurnAngle;
    // A whole number of millionths of the unit written: "C20" gives 20 x 1,000,000 = 20000000.
    int32_t TurnRadius;
    // 0 without a stop, 1 for a distance, 2 for the wheels' angle, 4 for a unit's angle, 5 for an
    // articulation.
    int32_t StopCondition;
    double StopAngle;
    // 1 when a B makes the stop angle a bearing to reach, 0 when it is an angle to turn through.
    int32_t StopBearing;
    int32_t StopUnitA;
    // In millionths, as the radius is: "D5" gives 5000000. It stays 0 when the stop is not a
    // distance.
    int32_t DriveDistance;
  };
  // After L or R a first bare number is the turn and a second one the distance: "F L 90 20" turns
  // by half pi and stops after 20. With the turn alone, as in "F L -360", the same angle, folded
  // by modAngle, serves as turn and as stop.
  const Case cases[] = {
      {u"f c 10", 1, 0, 4, 0, 0, 0, 1, 0, 0, 0, 10000000},
      {u"  F C 10  ", 1, 0, 4, 0, 0, 0, 1, 0, 0, 0, 10000000},
      {u"F L 90 20", 1, 0, 2, 1, kHalfPi, 0, 1, 0, 0, 0, 20000000},
      // A turn without a stop becomes a wheel-bearing stop.
      {u"F L B90", 1, 0, 2, 1, kHalfPi, 0, 2, kHalfPi, 1, 0, 0},
      {u"F L", 1, 0, 2, 5, kPi, 0, 0, 0, 0, 0, 0},
      {u"R R", 1, 1, 3, 5, kPi, 0, 0, 0, 0, 0, 0},
      {u"F H W45", 1, 0, 1, 0, 0, 0, 2, 45 * kDegree, 0, 0, 0},
      {u"F C U1 B90", 1, 0, 4, 0, 0, 0, 4, kHalfPi, 1, 1, 0},
      {u"F L C20 10", 1, 0, 2, 4, 0, 20000000, 1, 0, 0, 0, 10000000},
      {u"F R I20 D5", 1, 0, 3, 3, 0, 20000000, 1, 0, 0, 0, 5000000},
      {u"F L O12 5", 1, 0, 2, 2, 0, 12000000, 1, 0, 0, 0, 5000000},
      // A steering angle turns at that angle until the stop.
      {u"F L S15 10", 1, 0, 2, 5, 15 * kDegree, 0, 1, 0, 0, 0, 10000000},
      {u"R R S10 D5", 1, 1, 3, 5, 10 * kDegree, 0, 1, 0, 0, 0, 5000000},
      {u"F L R30 D5", 1, 0, 2, 1, -30 * kDegree, 0, 1, 0, 0, 0, 5000000},
      {u"F L -360", 1, 0, 2, 1, modAngle(-2 * kPi), 0, 2, modAngle(-2 * kPi), 0, 0, 0},
      {u"F L 360", 1, 0, 2, 1, modAngle(2 * kPi), 0, 2, modAngle(2 * kPi), 0, 0, 0},
      // An articulation stop without an angle is no error.
      {u"F C A2", 1, 0, 4, 0, 0, 0, 5, 0, 0, 2, 0},
      {u"F C U1", 1, 0, 4, 0, 0, 0, 4, 0, 0, 1, 0},
  };
  for (const Case& c : cases) {
    // The trace takes a narrow string, so each UTF-16 unit is narrowed to one char. That loses
    // nothing here because the lines hold plain ASCII.
    SCOPED_TRACE(std::string(c.Line, c.Line + std::char_traits<char16_t>::length(c.Line)));
    ASSERT_EQ(Decode(c.Line), c.Status);
    EXPECT_EQ(values_.CommandCode, kScriptDrive);
    EXPECT_EQ(values_.DriveDirection, c.Direction);
    EXPECT_EQ(values_.TurnMode, c.TurnMode);
    EXPECT_EQ(values_.TurnCondition, c.TurnCondition);
    // Angles pass through a conversion from degrees and need a tolerance; radii and distances are
    // whole millionths and are compared exactly.
    EXPECT_NEAR(values_.TurnAngle, c.TurnAngle, 1e-12);
    EXPECT_EQ(values_.TurnRadius, c.TurnRadius);
    EXPECT_EQ(values_.StopCondition, c.StopCondition);
    EXPECT_NEAR(values_.StopAngle, c.StopAngle, 1e-12);
    EXPECT_EQ(values_.StopBearing, c.StopBearing);
    EXPECT_EQ(values_.StopUnitA, c.StopUnitA);
    EXPECT_EQ(values_.DriveDistance, c.DriveDistance);
  }
}

// What the user reads of a drive line: the direction, the turn and the stop.
TEST_F(ScriptDecodeTest, DriveLineDescriptions) {
  struct Case {
    const char16_t* Line;
    const char16_t* Description;
  };
  // Pairs that differ by one letter show what it selects: W45 is an increase of 45 degrees while
  // WB45 is a bearing to reach, and I5 measures to the chassis while IB5 measures to the body.
  const Case cases[] = {
      {u"F C 10", u"Drive forward using current steering settings for a distance of 10m"},
      {u"R R", u"Reverse turn right"},
      {u"F L 90 D20", u"Drive forward turn left 90deg for a distance of 20m"},
      {u"F L B90", u"Drive forward turn left onto a UCS bearing of 90deg"},
      {u"F H W45", u"Drive forward with hands off until the wheel bearing has increased by 45deg"},
      {u"F H WB45", u"Drive forward with hands off until the wheel bearing reaches a UCS bearing of 45deg"},
      {u"F L C20 10", u"Drive forward turn left using a centre line radius of 20m for a distance of 10m"},
      {u"F R IB5", u"Drive forward turn right using an inside body radius of 5m"},
      {u"F R I5", u"Drive forward turn right using an inside chassis radius of 5m"},
      {u"F R OB5", u"Drive forward turn right using an outside body radius of 5m"},
      {u"F R O5", u"Drive forward turn right using an outside chassis radius of 5m"},
      {u"F L S-20", u"Drive forward turn left using a steering angle of -20deg"},
      {u"R C A2:1 30", u"Reverse using current steering settings stop when the angle between units 2 and 1 reaches 30deg"},
      {u"R C A2 30", u"Reverse using current steering settings stop when unit 2 reaches an angle of 30deg"},
      {u"F C TB90", u"Drive forward using current steering settings until the lead vehicle spine angle reaches a UCS "
                    u"bearing of 90deg"},
      {u"F C T90", u"Drive forward using current steering settings until the lead vehicle spine angle angle has "
                   u"increased by 90deg"},
      {u"F C U1 B90", u"Drive forward using current steering settings stop when unit 1 reaches a UCS bearing of 90deg"},
      {u"F C U1 90", u"Drive forward using current steering settings stop when unit 1 angle has increased by 90deg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Line, c.Line + std::char_traits<char16_t>::length(c.Line)));
    ASSERT_EQ(Decode(c.Line), 1);
    EXPECT_EQ(std::u16string(description_), c.Description);
  }
}

// Each line here is refused with -1. The reason is looked for in the message text, in the
// description, or in both, depending on which columns are filled.
TEST_F(ScriptDecodeTest, Errors) {
  struct Case {
    const char16_t* Line;
    int32_t Message;      // in MessageText, 0: none
    int32_t Description;  // the description is this message alone, 0: not checked
  };
  // The limit of a whole turn is inclusive: 360 and -360 decode in the drive table, while
  // 360.000001 is refused. A distance must be above zero, so 0 and -0.5 give the same message.
  const Case cases[] = {
      {u"F", 10597, 0},
      {u"X", 0, 10597},
      {u"A 0 20", 10578, 0},
      {u"F L 400", 10444, 0},
      {u"F L -361", 10444, 0},
      // Just beyond a whole turn either way, and after "R", which negates.
      {u"F L 360.000001", 10444, 0},
      {u"F L R-360.000001", 10444, 0},
      {u"F C -0.5", 10447, 0},
      {u"F C U0 B90", 10578, 0},
      {u"F C 0", 10447, 0},
      {u"F L C0", 10446, 0},
      {u"F L C", 10445, 0},
      {u"H", 10445, 0},
      {u"P", 10445, 10592},
      {u"F C C20", 0, 10604},
      {u"F L D5 W10", 0, 10616},
      {u"F C Q", 10597, 0},
      {u"F C A", 10445, 0},
      {u"F C A0 20", 10578, 0},
      {u"F C A2:-1 20", 10578, 0},
      {u"F C U", 10445, 0},
      // A "B" promises a bearing; a ":" promises a second unit.
      {u"F C U1 B", 10445, 0},
      {u"F C A2:", 10445, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Line, c.Line + std::char_traits<char16_t>::length(c.Line)));
    EXPECT_EQ(Decode(c.Line), -1);
    // A 0 means that the case makes no claim about this text, not that the text is empty.
    if (c.Message) {
      EXPECT_EQ(std::u16string(values_.MessageText), MessageText(c.Message));
    }
    if (c.Description) {
      EXPECT_EQ(std::u16string(description_), MessageText(c.Description));
    }
  }
}

// Decodes the lines that do not drive. The argument text comes back in capitals whatever the case
// in the line, which is why "truck" is expected as "TRUCK" in both the values and the description.
TEST_F(ScriptDecodeTest, OtherLines) {
  struct Case {
    const char16_t* Line;
    int32_t Code;
    // 1 when the argument is a question mark, so that the value has to come from the user.
    int32_t AskUser;
    // Set by articulation lines; -1 stands for a line that names no unit, as "A ?" does.
    int32_t UnitNumber;
    double Angle;
    const char16_t* Argument;
    const char16_t* Description;
  };
  // Decoding does not judge everything. "S" without an angle and "U parsecs" are accepted and
  // merely described as [Unknown]; an unknown unit is refused when the line is run, as the refusal
  // test shows with "U XYZ".
  const Case cases[] = {
      {u"", kScriptIgnored, 0, 0, 0, u"", u""},
      {u"; a note", kScriptIgnored, 0, 0, 0, u"", u"Comment line"},
      {u"A ?", kScriptArticulation, 1, -1, 0, u"", u"Prompt for the articulation angles"},
      {u"A 1 ?", kScriptArticulation, 1, 1, 0, u"", u"Prompt for the articulation angle for unit 1"},
      {u"A 2 R30", kScriptArticulation, 0, 2, -30 * kDegree, u"", u"Set the articulation angle for unit 2 to -30deg"},
      {u"A 2", kScriptArticulation, 0, 2, 0, u"", u"Set the articulation angle for unit 2 to 0"},
      {u"H ?", kScriptHeading, 1, 0, 0, u"", u"Prompt for the start heading"},
      {u"H 90", kScriptHeading, 0, 0, kHalfPi, u"", u"Set the start heading to 90deg in UCS"},
      {u"S ?", kScriptSteering, 1, 0, 0, u"", u"Prompt for the steering angle"},
      {u"S L10", kScriptSteering, 0, 0, 10 * kDegree, u"", u"Set the steering angle to 10deg"},
      {u"S", kScriptSteering, 0, 0, 0, u"", u"Set the steering angle to [Unknown]"},
      {u"E hello", kScriptEcho, 0, 0, 0, u"HELLO", u"Echo prompt : HELLO"},
      {u"V ?", kScriptNewPathWithVehicle, 1, 0, 0, u"", u"Start a new path and prompt for a vehicle"},
      {u"V truck", kScriptNewPathWithVehicle, 0, 0, 0, u"TRUCK", u"Start a new path using vehicle [TRUCK]"},
      // A "?" is only a question as the argument's first character.
      {u"V A?B", kScriptNewPathWithVehicle, 0, 0, 0, u"A?B", u"Start a new path using vehicle [A?B]"},
      {u"U ft", kScriptUnits, 0, 0, 0, u"FT", u"Set the units to feet (ft)"},
      {u"U parsecs", kScriptUnits, 0, 0, 0, u"PARSECS", u"Set the units to [Unknown]"},
      {u"N", kScriptNewPathFromCurrent, 0, 0, 0, u"", u"Start a new path based upon the current path"},
      {u"L ?", kScriptLoadDefaults, 1, 0, 0, u"", u"Prompt for a defaults file"},
      {u"L my.ktx", kScriptLoadDefaults, 0, 0, 0, u"MY.KTX", u"Load defaults from the file [MY.KTX]"},
      {u"P ?", kScriptStartPosition, 1, 0, 0, u"", u"Prompt for the start position"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Line, c.Line + std::char_traits<char16_t>::length(c.Line)));
    ASSERT_EQ(Decode(c.Line), 1);
    EXPECT_EQ(values_.CommandCode, c.Code);
    EXPECT_EQ(values_.AskUser, c.AskUser);
    EXPECT_EQ(values_.UnitNumber, c.UnitNumber);
    EXPECT_NEAR(values_.CommandAngle, c.Angle, 1e-12);
    EXPECT_EQ(std::u16string(values_.ArgumentText), c.Argument);
    EXPECT_EQ(std::u16string(description_), c.Description);
  }
  ASSERT_EQ(Decode(u"P 3.5, -2"), 1);
  // An exact comparison is sound here because 3.5 and -2 have exact binary values.
  EXPECT_EQ(values_.StartPosition.x, 3.5);
  EXPECT_EQ(values_.StartPosition.y, -2);
  EXPECT_EQ(std::u16string(description_), u"Set the start position to 3.5, -2 in UCS");
}

TEST_F(ScriptDecodeTest, LineTextIsDataAndIsCutToItsRecord) {
  // Placeholders in a line's text are not expanded again.
  ASSERT_EQ(Decode(u"E %1 %2 %%"), 1);
  EXPECT_EQ(std::u16string(description_), u"Echo prompt : %1 %2 %%");
  // Past the record's length the line is not read.
  std::u16string line = u"F C ";
  // Pads the line with blanks to kScriptLineChars - 1 characters, the most that fit beside the
  // terminator. The "10" added next therefore starts at the first position that is no longer read.
  line += std::u16string(kScriptLineChars - 1 - line.size(), u' ');
  line += u"10";
  EXPECT_EQ(Decode(line.c_str()), 1);
  // Had the distance been read, the stop condition would be 1, as it is for "F C 10".
  EXPECT_EQ(values_.StopCondition, 0);
  std::u16string echo = u"E " + std::u16string(5000, u'x');
  ASSERT_EQ(Decode(echo.c_str()), 1);
  // One character of the record goes to the terminator and two to the leading "E "; the rest is
  // filled with the echoed text.
  EXPECT_EQ(std::u16string(values_.ArgumentText).size(), static_cast<size_t>(kScriptLineChars - 1 - 2));
}

// ---------------------------------------------------------------------------
// Runs

class ScriptRunTest;
ScriptRunTest* running = nullptr;

// Runs whole scripts against host services that record what they are asked. A test queues lines
// with Script, calls StartScriptCommand to go to the first line, then calls Next until the run
// ends, pauses or fails.
class ScriptRunTest : public PathTest {
 protected:
  void SetUp() override {
    PathTest::SetUp();
    running = this;
    StoreSlot<slot::CreatePathInDrawing>(Settings, CreateInDrawing);
    StoreSlot<slot::WritePathToDrawing>(Settings, WriteToDrawing);
    StoreSlot<slot::MarkSubCommandForUndo>(Settings, MarkUndo);
    // By default the user chooses no vehicle, so a "V ?" line fails unless Next is given one.
    // Tests that need a choice store their own function over this one.
    StoreSlot<slot::SelectVehicle>(Settings, NoVehicleChosen);
    truck_.Library = library_;
    // The selection names the truck by library and ID, not by pointer; FindEntry turns it back
    // into the entry when the path is created.
    truck_.VehicleID = AddRigidTruck(library_).Vehicle->General.ID;
    // The captured text is shared between tests, so it is emptied before this one looks for
    // messages in it.
    testing_support::CommandLineCapture().clear();
  }
  void TearDown() override {
    // Cleared before the base class takes its parts down, so that running does not point at a
    // fixture that is being dismantled.
    running = nullptr;
    PathTest::TearDown();
  }
  // Stands in for the host's creation of a path in the drawing: it makes the path from the chosen
  // vehicle and hands it back through the pointer. Null arguments or a path that could not be made
  // answer -1.
  static int32_t CreateInDrawing(PathHeader** path, const VehicleSelection* creator, int32_t, int32_t, int32_t) {
    if (!path || !creator) return -1;
    *path = running->NewPath(creator->Library, running->FindEntry(creator));
    if (!*path) return -1;
    // Steering without rate limits: a steered section turns at once.
    for (PathModelSteering& s : FirstModel(*path)->Steering) s.SelectedMode = 0;
    // The steering modes were changed just above, so the model's values are worked out again
    // before the path is driven.
    CalculateModelValues(*path, FirstModel(*path));
    if (running->rearSteered_) SpineUnitOf(*path, 0)->RearSteered = 1;
    return 1;
  }
  // Draws nothing. It counts the write and keeps its update flag, from which the tests tell how
  // often, and in which way, the run brought the drawing up to date.
  static int32_t WriteToDrawing(PathHeader*, int32_t update) {
    ++running->writes_;
    running->writeFlags_.push_back(update);
    return 1;
  }
  static int32_t MarkUndo(int32_t code) {
    running->undoMarks_.push_back(code);
    return 1;
  }
  static int32_t NoVehicleChosen(VehicleSelection*) { return -1; }
  // Copies a path for the "N" line by cloning its data into a newly made one. It is not stored in
  // SetUp; the test that uses "N" stores it. The object handed in must be a path, since it is cast
  // without a check.
  static int32_t CopyEntity(CorvaldCadEntity** copy, CorvaldCadEntity* object, int32_t renumber) {
    PathHeader* path = running->NewPath();
    if (!path || ClonePathData(path, reinterpret_cast<PathHeader*>(object), 1, 0, renumber) != 1) return -1;
    *copy = reinterpret_cast<CorvaldCadEntity*>(path);
    return 1;
  }

  // Walks the library's object map for the entry with the chosen ID and answers null when there is
  // none. The selection's library must be set.
  const ObjectMapEntry* FindEntry(const VehicleSelection* choice) {
    for (void* item = choice->Library->ObjectMap.Head; item; item = HeaderOf(item)->Next) {
      auto* entry = static_cast<ObjectMapEntry*>(item);
      if (entry->General.ID == choice->VehicleID) return entry;
    }
    return nullptr;
  }
  // Appends the lines to the script in the settings. It does not replace what is there, so a test
  // that runs several scripts has to release the earlier lines first or they would run ahead of
  // the new ones.
  void Script(std::initializer_list<const char16_t*> lines) {
    for (const char16_t* line : lines) {
      auto* record = AllocateRecord<ScriptCommandDetails>(kStructIdScriptCommandDetails, __FILE__, __LINE__);
      CopyText(record->Command, kSettingsCommandChars, line);
      AddToLList(record, &settings_->ScriptCommands);
    }
  }
  // Runs the script on from its current line. The answer is 1 when the run reached its end, 3 when
  // it waits for the user, and -1 when it failed. The path pointer goes both ways: the run may
  // fill it in or exchange it for a new path.
  int32_t Next(PathHeader** path, const VehicleSelection* vehicle = nullptr) {
    // Kind and code are cleared so that a test does not read those of an earlier call.
    kind_ = 0;
    code_ = 0;
    return NextScriptCommand(settings_, path, vehicle, &kind_, &code_);
  }
  // A live reference, not a copy: text printed after the call shows up in it too.
  const std::u16string& Printed() { return testing_support::CommandLineCapture(); }

  VehicleSelection truck_{};
  bool rearSteered_ = false;  // the paths made are steered at the rear
  int32_t writes_ = 0;
  std::vector<int32_t> writeFlags_;  // each write's update flag, in order
  std::vector<int32_t> undoMarks_;
  int32_t kind_ = 0;
  // What a paused run is waiting for, as a script command code.
  int32_t code_ = 0;
};

// A complete run. Heading 90 points along +y, so 10 m straight from the origin ends at (0, 10),
// and the left turn of 20 m radius starts there.
TEST_F(ScriptRunTest, ARunCreatesPlacesAndDrivesAPath) {
  Script({u"V ?", u"P 0,0", u"H 90", u"F C 10", u"F L C20 10", u"e done"});
  ASSERT_EQ(StartScriptCommand(settings_), 1);
  // Starting the script leaves exactly one undo mark, before any line has run.
  EXPECT_EQ(undoMarks_, std::vector<int32_t>{kScriptUndoMark});
  PathHeader* path = nullptr;
  // "V ?" would ask the user, but the vehicle passed in answers it, so the run goes through to the
  // end without a pause.
  ASSERT_EQ(Next(&path, &truck_), 1);
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(settings_->CurrentScriptLine, nullptr);
  const PathPoint* first = FirstPoint(path);
  EXPECT_NEAR(Distance(first->Location[0], {0, 0, 0}), 0, 1e-9);
  PathSection* straight = FirstSection(path);
  PathSection* turn = NextSection(straight);
  ASSERT_NE(turn, nullptr);
  // The first point of the turn's section is where the straight one ended.
  const PathPoint* end = turn->StartPoint;
  EXPECT_NEAR(end->Location[0].x, 0, 1e-9);
  EXPECT_NEAR(end->Location[0].y, 10, 1e-9);
  // The radius section: every steered-axle point on one circle of 20 m.
  std::vector<sPoint> axles;
  for (PathPoint* p = NextPoint(const_cast<PathPoint*>(end)); p; p = NextPoint(p)) {
    sPoint a{};
    GetSteeredAxlePoint(path, nullptr, p, &a);
    axles.push_back(a);
  }
  // Three points are the least that fix a circle.
  ASSERT_GE(axles.size(), 3u);
  const sPoint& a = axles.front();
  const sPoint& b = axles[axles.size() / 2];
  const sPoint& c = axles.back();
  // Four times the signed area of the triangle a, b, c. It is the divisor of the centre's formula
  // and would be 0 if the axle had moved in a straight line.
  const double d = 2 * (a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y));
  auto sq = [](const sPoint& q) { return q.x * q.x + q.y * q.y; };
  const sPoint centre{(sq(a) * (b.y - c.y) + sq(b) * (c.y - a.y) + sq(c) * (a.y - b.y)) / d,
                      (sq(a) * (c.x - b.x) + sq(b) * (a.x - c.x) + sq(c) * (b.x - a.x)) / d, 0};
  // The centre was fitted to three points, which makes those equally distant but says nothing of
  // the distance. Checking each point against 20 proves both the radius and that the points
  // between lie on the same circle.
  for (const sPoint& p : axles) EXPECT_NEAR(Distance(p, centre), 20, 20e-9);
  EXPECT_NE(Printed().find(MessageText(10582) + MessageText(10601) + u" for a distance of 10m"), std::u16string::npos);
  EXPECT_NE(Printed().find(u"DONE\n"), std::u16string::npos);
  EXPECT_NE(Printed().find(MessageText(10642)), std::u16string::npos);
  EXPECT_GT(writes_, 0);
  // Each drive line and the end of the run bring the drawing object up to
  // date with the path.
  EXPECT_EQ(writeFlags_, (std::vector<int32_t>{1, 1, 1}));
}

TEST_F(ScriptRunTest, ALineThatNeedsTheUserPausesTheRun) {
  Script({u"V ?", u"S ?", u"E after"});
  ASSERT_EQ(StartScriptCommand(settings_), 1);
  PathHeader* path = nullptr;
  ASSERT_EQ(Next(&path, &truck_), 3);
  EXPECT_EQ(kind_, 14);
  EXPECT_EQ(code_, kScriptSteering);
  ASSERT_NE(settings_->CurrentScriptLine, nullptr);
  // The run has already moved past "S ?", so the next call goes on with the echo instead of asking
  // again.
  EXPECT_EQ(std::u16string(settings_->CurrentScriptLine->Command), u"E after");
  EXPECT_EQ(Printed().find(u"AFTER"), std::u16string::npos);
  EXPECT_EQ(Next(&path), 1);
  EXPECT_NE(Printed().find(u"AFTER"), std::u16string::npos);
}

// The path is made with the vehicle given to the run, or without one with
// the vehicle the user chooses; either way the run then waits on the same
// line for the path's place.
TEST_F(ScriptRunTest, ADriveLineWithoutAPathCreatesOneAndAsksForItsPlace) {
  // Static because a lambda that becomes a plain function pointer cannot capture a local variable.
  static VehicleSelection chosen;
  chosen = truck_;
  StoreSlot<slot::SelectVehicle>(Settings, +[](VehicleSelection* choice) -> int32_t {
    *choice = chosen;
    return 1;
  });
  for (const bool given : {true, false}) {
    SCOPED_TRACE(given ? "the given vehicle" : "the chosen vehicle");
    testing_support::CommandLineCapture().clear();
    ReleaseScriptCommands(&settings_->ScriptCommands);
    Script({u"F C 5"});
    ASSERT_EQ(StartScriptCommand(settings_), 1);
    PathHeader* path = nullptr;
    ASSERT_EQ(Next(&path, given ? &truck_ : nullptr), 3);
    // The path exists although the run has paused: the vehicle was settled, and just the place is
    // still open.
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(code_, kScriptStartPosition);
    // The same line again.
    EXPECT_EQ(settings_->CurrentScriptLine, settings_->ScriptCommands.Head);
    // This is the message of a vehicle that could not be put in the drawing, so neither way of
    // choosing one may show it.
    EXPECT_EQ(Printed().find(MessageText(10633)), std::u16string::npos);
  }
}

// A run that is handed a path extends it: the lines that would place, turn or steer it at the
// start have no effect. After "N" the run works on a copy, which does take its own heading.
TEST_F(ScriptRunTest, ARunOnAnExistingPathSkipsPositioningUntilANewPath) {
  StoreSlot<slot::CopyCorvaldCadEntity>(Settings, CopyEntity);
  Script({u"V ?", u"P 5,5", u"H 0", u"S 10", u"F C 2", u"N", u"H 45", u"F C 1"});
  PathHeader* original = NewPath(library_, FindEntry(&truck_));
  PathHeader* path = original;
  // Place and heading are noted before the run, to be compared with the original afterwards.
  const sPoint start = FirstPoint(original)->Location[0];
  const double heading = UnitLocationsOf(FirstPoint(original))[0].Angle;
  ASSERT_EQ(StartScriptCommand(settings_), 1);
  ASSERT_EQ(Next(&path), 1);
  const std::u16string& printed = Printed();
  EXPECT_NE(printed.find(MessageText(10638)), std::u16string::npos);
  int32_t skips = 0;
  for (size_t at = printed.find(MessageText(10636)); at != std::u16string::npos;
       at = printed.find(MessageText(10636), at + 1))
    ++skips;
  // "H 45" comes after "N" and takes effect, so it is not among the skipped lines.
  EXPECT_EQ(skips, 3);
  // The extended path kept its place, heading and steering and was driven;
  // the copy after "N" took the new heading.
  EXPECT_NEAR(Distance(FirstPoint(original)->Location[0], start), 0, 1e-12);
  EXPECT_EQ(UnitLocationsOf(FirstPoint(original))[0].Angle, heading);
  EXPECT_EQ(FirstPoint(original)->PhysicalSteeringAngle, 0);
  EXPECT_NEAR(FirstSection(original)->TotalLengthInDU, 2, 1e-9);
  // The run has exchanged the caller's pointer for the copy, while the original is still there to
  // be checked.
  ASSERT_NE(path, original);
  // A unit's angle points from its front to its rear, so the heading is half a turn away: for
  // heading 45 the angle is 225 degrees, less 180 gives 45.
  EXPECT_NEAR(modAngle(UnitLocationsOf(FirstPoint(path))[0].Angle - kPi), 45 * kDegree, 1e-12);
  EXPECT_NEAR(LastSection(path)->TotalLengthInDU, 1, 1e-9);
}

// A drive line stops where its condition is met: a heading, a wheel bearing
// or an articulation reached within the turn of the last step, never before.
TEST_F(ScriptRunTest, DriveLinesStopWhereTheirConditionIsMet) {
  VehicleSelection artic{library_, AddTractorSemiTrailer(library_).Vehicle->General.ID};
  // What a condition measures at a point, in degrees.
  auto heading = [](const PathPoint* p, int32_t unit) {
    // Half a turn is added because a unit's angle runs from front to rear while a heading runs
    // forwards.
    return modAngle(UnitLocationsOf(p)[unit].Angle + kPi) / kDegree;
  };
  auto wheels = [](const PathPoint* p) {
    // The wheels' bearing is the lead unit's heading plus the steering angle at that point.
    return modAngle(UnitLocationsOf(p)[0].Angle + kPi + p->PhysicalSteeringAngle) / kDegree;
  };
  // The articulation stop weighs the trailer's heading against the
  // tractor's one step before.
  auto articulation = [](const PathPoint* p) {
    return std::fabs(modAngle(UnitLocationsOf(p)[1].Angle - UnitLocationsOf(PreviousPoint(p))[0].Angle)) / kDegree;
  };
  struct Case {
    const char16_t* Line;
    bool Artic;
    std::function<double(const PathPoint*)> Measure;
    double Reached;
    int32_t Flag;
  };
  // The vehicle starts at heading 90, and stops without a B count from there: "F L T90" ends at 90
  // + 90 = 180, "F R T45" at 90 - 45 = 45 and "F L W60" at 90 + 60 = 150. With a B the number is
  // the bearing itself, as in 135.
  const Case cases[] = {
      {u"F L T90", false, [&](const PathPoint* p) { return heading(p, 0); }, 180, kPointUnitHeadingReached},
      {u"F R T45", false, [&](const PathPoint* p) { return heading(p, 0); }, 45, kPointUnitHeadingReached},
      {u"F L TB135", false, [&](const PathPoint* p) { return heading(p, 0); }, 135, kPointUnitHeadingReached},
      {u"F L W60", false, wheels, 150, kPointHeadingReached},
      {u"F L U1 B150", true, [&](const PathPoint* p) { return heading(p, 1); }, 150, kPointUnitHeadingReached},
      {u"F L A1 20", true, articulation, 20, kPointArticulationStop},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Line, c.Line + std::char_traits<char16_t>::length(c.Line)));
    ReleaseScriptCommands(&settings_->ScriptCommands);
    Script({u"V ?", u"P 0,0", u"H 90", c.Line});
    ASSERT_EQ(StartScriptCommand(settings_), 1);
    PathHeader* path = nullptr;
    ASSERT_EQ(Next(&path, c.Artic ? &artic : &truck_), 1);
    ASSERT_NE(path, nullptr);
    const PathSection* section = LastSection(path);
    const PathPoint* last = LastPoint(path);
    // The articulation measure at the last point but one looks back one point further, so the
    // section needs several steps for the comparison below.
    ASSERT_GT(section->TotalSteps, 3);
    EXPECT_TRUE(last->StatusFlags & c.Flag);
    EXPECT_EQ(last->StatusFlags & kPointErrors, 0);
    // Reached at the last step and not at the one before.
    const double before = std::remainder(c.Measure(PreviousPoint(last)) - c.Reached, 360);
    const double now = std::remainder(c.Measure(last) - c.Reached, 360);
    // Both offsets are signed and lie within half a turn of the target. A small difference between
    // them rules out a change of sign that comes from wrapping round on the far side of the
    // circle.
    EXPECT_LT(std::fabs(now - before), 5);
    // Offsets of opposite sign, or one of zero, mean that the target was met within the last step.
    // The small allowance covers rounding when a step lands on it.
    EXPECT_LE(before * now, 1e-12) << before << " " << now;
  }
}

TEST_F(ScriptRunTest, RefusalsAndAborts) {
  struct Case {
    const char16_t* Line;
    int32_t Shown;  // a message the run shows
    int32_t Then;   // and the abort message, 0: none
    // The writes of the path to the drawing, each by its update flag: a
    // refused drive lets go of the path before anything is written; any
    // other failure still brings the object up to date with what was done.
    std::vector<int32_t> Writes;
  };
  // A refused drive line shows its reason and then the abort message and writes nothing; an
  // unknown unit or an unreadable line shows one message and still causes one write with flag 1.
  const Case cases[] = {
      {u"R H W45", 10624, 10640, {}},
      {u"F L C1", 10629, 10640, {}},
      {u"U XYZ", 10635, 0, {1}},
      {u"F C A1 30", 10626, 10640, {}},
      {u"F C U2 B90", 10627, 10640, {}},
      {u"X", 10632, 0, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Line, c.Line + std::char_traits<char16_t>::length(c.Line)));
    testing_support::CommandLineCapture().clear();
    ReleaseListMemory(settings_->ScriptCommands.Head, nullptr, __FILE__, __LINE__);
    // The list is reset after its records are freed; otherwise its head would still point at freed
    // memory when Script appends the next lines.
    settings_->ScriptCommands = LinkedList();
    Script({u"V ?", c.Line, u"E never"});
    ASSERT_EQ(StartScriptCommand(settings_), 1);
    // The flags pile up over the cases of the loop, so they are emptied before each run.
    writeFlags_.clear();
    PathHeader* path = nullptr;
    EXPECT_EQ(Next(&path, &truck_), -1);
    EXPECT_EQ(writeFlags_, c.Writes);
    const std::u16string& printed = Printed();
    // Just the start of the message is compared, because what follows can hold text from the run,
    // such as the line's number and its words.
    const size_t at = printed.find(MessageText(c.Shown).substr(0, 18));
    EXPECT_NE(at, std::u16string::npos);
    if (c.Then) {
      // The search starts where the reason was found, so the abort message has to come after it.
      EXPECT_NE(printed.find(MessageText(c.Then).substr(0, 20), at), std::u16string::npos);
    }
    // The echo after the refused line must not appear: a failure ends the run and does not go on
    // with the next line.
    EXPECT_EQ(printed.find(u"NEVER"), std::u16string::npos);
    EXPECT_EQ(settings_->CurrentScriptLine, nullptr);
  }
  // The syntax error names the line's position and its text.
  EXPECT_NE(Printed().find(u"line 2 [X]"), std::u16string::npos);
}

// A bearing turn asks the stepping for its side: 1 to the left, 2 to the
// right. A steering-angle turn steps one section at that angle of the
// wheels: positive to the left, negated to the right.
TEST_F(ScriptRunTest, ATurnIsDrivenOnItsSide) {
  struct Case {
    const char16_t* Line;
    int32_t Command;
    int32_t Flags;     // the side's two bits, for a bearing turn
    double Steering;   // the wheels' angle, for a steering-angle turn
  };
  // The same side is shown twice, in two forms: as flag 1 or 2 for a bearing turn, and as the sign
  // of the angle for a steered one, where "S10" to the right becomes -10 degrees.
  for (const Case& c : {Case{u"F L 60", kCommandBearing, 1, 0}, Case{u"F R 60", kCommandBearing, 2, 0},
                        Case{u"F L S10 5", kCommandSteered, 0, 10 * kDegree},
                        Case{u"F R S10 5", kCommandSteered, 0, -10 * kDegree}}) {
    SCOPED_TRACE(std::string(c.Line, c.Line + std::char_traits<char16_t>::length(c.Line)));
    ReleaseScriptCommands(&settings_->ScriptCommands);
    Script({u"V ?", u"P 0,0", u"H 90", c.Line});
    ASSERT_EQ(StartScriptCommand(settings_), 1);
    PathHeader* path = nullptr;
    ASSERT_EQ(Next(&path, &truck_), 1);
    ASSERT_NE(path, nullptr);
    const PathSection* section = LastSection(path);
    EXPECT_EQ(section->Command, c.Command);
    if (c.Command == kCommandBearing) {
      // The stepping adds its own marks above the side's two bits.
      EXPECT_EQ(section->RequestedDriveFlags & 3, c.Flags);
    } else {
      EXPECT_NEAR(section->RequestedSteeringAngle, c.Steering, 1e-12);
      EXPECT_NEAR(section->TotalLengthInDU, 5, 1e-9);
    }
  }
}

// Hands off and bearing turns steer the front wheels towards a heading; a
// vehicle steered at the rear is refused them, forwards as well.
TEST_F(ScriptRunTest, BearingTurnsAreRefusedOnARearSteeredVehicle) {
  // Must be set before the run, since the path reads it when "V ?" creates it.
  rearSteered_ = true;
  for (const char16_t* line : {u"F L 60", u"F H W45"}) {
    SCOPED_TRACE(std::string(line, line + std::char_traits<char16_t>::length(line)));
    testing_support::CommandLineCapture().clear();
    ReleaseScriptCommands(&settings_->ScriptCommands);
    Script({u"V ?", u"P 0,0", u"H 90", line, u"E never"});
    ASSERT_EQ(StartScriptCommand(settings_), 1);
    PathHeader* path = nullptr;
    EXPECT_EQ(Next(&path, &truck_), -1);
    const std::u16string& printed = Printed();
    EXPECT_NE(printed.find(MessageText(10625)), std::u16string::npos);
    EXPECT_EQ(printed.find(u"NEVER"), std::u16string::npos);
  }
  // A steered turn remains open to it.
  ReleaseScriptCommands(&settings_->ScriptCommands);
  // The vehicle is still steered at the rear here, so this run shows that the refusal depends on
  // the kind of turn and not on the vehicle alone.
  Script({u"V ?", u"P 0,0", u"H 90", u"F C 10"});
  ASSERT_EQ(StartScriptCommand(settings_), 1);
  PathHeader* path = nullptr;
  EXPECT_EQ(Next(&path, &truck_), 1);
}

TEST_F(ScriptRunTest, UnitsAreFoundCaseBlind) {
  Script({u"V ?", u"U ft", u"F C 10"});
  ASSERT_EQ(StartScriptCommand(settings_), 1);
  PathHeader* path = nullptr;
  ASSERT_EQ(Next(&path, &truck_), 1);
  // The 10 on the line is now in feet: 10 x 0.3048 = 3.048 in the drawing's units.
  EXPECT_NEAR(LastSection(path)->TotalLengthInDU, 3.048, 1e-9);
}

TEST_F(ScriptRunTest, NoScriptOrNoVehicle) {
  // There are no lines yet, so the script cannot start at all.
  EXPECT_EQ(StartScriptCommand(settings_), -1);
  EXPECT_NE(Printed().find(MessageText(10630)), std::u16string::npos);
  Script({u"V ?", u"F C 1"});
  ASSERT_EQ(StartScriptCommand(settings_), 1);
  PathHeader* path = nullptr;
  EXPECT_EQ(Next(&path), -1);
  EXPECT_NE(Printed().find(MessageText(10634)), std::u16string::npos);
  EXPECT_EQ(path, nullptr);
}

TEST_F(ScriptRunTest, AChosenVehicleThatCannotBePlacedStopsTheRun) {
  // The user picks the truck, but the drawing takes no path of it.
  static VehicleSelection chosen;
  chosen = truck_;
  StoreSlot<slot::SelectVehicle>(Settings, +[](VehicleSelection* choice) -> int32_t {
    *choice = chosen;
    return 1;
  });
  // Replaces the fixture's creation for this test, so the vehicle is chosen but no path comes of
  // it.
  StoreSlot<slot::CreatePathInDrawing>(
      Settings, +[](PathHeader**, const VehicleSelection*, int32_t, int32_t, int32_t) -> int32_t { return -1; });
  Script({u"V ?", u"F C 1"});
  ASSERT_EQ(StartScriptCommand(settings_), 1);
  PathHeader* path = nullptr;
  EXPECT_EQ(Next(&path), -1);
  EXPECT_NE(Printed().find(MessageText(10633)), std::u16string::npos);
  // The two failures are told apart: 10634 belongs to a run that finds no vehicle, 10633 to one
  // whose vehicle cannot be placed.
  EXPECT_EQ(Printed().find(MessageText(10634)), std::u16string::npos);
  EXPECT_EQ(path, nullptr);
}

TEST_F(ScriptRunTest, AVehicleNamedByALineIsFoundCaseBlind) {
  ASSERT_NE(settings_->VehiclePool, nullptr);
  // A vehicle named in a line is looked up in the settings' pool, so the truck is added there as
  // well as to the fixture's own library.
  AddRigidTruck(settings_->VehiclePool);
  struct Case {
    const char16_t* Line;
    int32_t Status;
  };
  for (const Case& c : {Case{u"v rigid truck", 1}, Case{u"V NO SUCH VEHICLE", -1}}) {
    SCOPED_TRACE(std::string(c.Line, c.Line + std::char_traits<char16_t>::length(c.Line)));
    testing_support::CommandLineCapture().clear();
    ReleaseListMemory(settings_->ScriptCommands.Head, nullptr, __FILE__, __LINE__);
    settings_->ScriptCommands = LinkedList();
    Script({c.Line, u"F C 5"});
    ASSERT_EQ(StartScriptCommand(settings_), 1);
    PathHeader* path = nullptr;
    // No vehicle is passed in, so the name in the line is the one source for it.
    EXPECT_EQ(Next(&path), c.Status);
    if (c.Status == 1) {
      ASSERT_NE(path, nullptr);
      EXPECT_NEAR(LastSection(path)->TotalLengthInDU, 5, 1e-9);
    } else {
      // An unknown name ends with the same message as a user who chooses no vehicle.
      EXPECT_NE(Printed().find(MessageText(10634)), std::u16string::npos);
    }
  }
}

}  // namespace
