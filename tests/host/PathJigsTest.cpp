// The path jigs over real paths of the example vehicles: the click drive's
// drag jig, the pick of path points with the nearest point of a path, and
// the path edit jig; reached through their slots with script answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "DrawingSettings.h"
#include "DrivenPathTest.h"
#include "ExtensionFixture.h"
#include "FollowPts.h"
#include "Reports.h"
#include "SpineVehicle.h"
#include "VehicleSelection.h"
#include "host/krx/KRX_AnimationView.h"
#include "host/krx/KRX_ObjectJig.h"
#include "host/krx/KRX_PickJig.h"
#include "kovex/display.h"
#include "kovex/girecording.h"
#include "kovex/host.h"
#include "kovex/kved.h"
#include "platform/text.h"

namespace {

using extension_test::Called;
using extension_test::Calls;
using extension_test::ExtensionTest;
using extension_test::SlotDouble;

constexpr double kPi = std::numbers::pi;

using extension_test::CountInTranscript;
using extension_test::Transcript;

int16_t HostInt(const char16_t* name) {
  KvEdValue value;
  kvedGetVar(name, value);
  return std::get<int16_t>(value);
}

int32_t BoxDouble(WindowHandle, int32_t id, int32_t, int32_t, const char16_t*, const char16_t*) {
  Calls().push_back("Box " + std::to_string(id));
  return 1;
}

class PathJigsTest : public extension_test::DrivenPathTest {
 protected:
  static int32_t CountSections(const PathHeader* path) {
    int32_t n = 0;
    for (PathSection* s = FirstSection(path); s; s = NextSection(s)) ++n;
    return n;
  }
};

// ---------------------------------------------------------------------------
// The drag jig

// A picked line of the points given to LinePick.
std::vector<sPoint>& LinePoints() {
  static std::vector<sPoint> points;
  return points;
}
int32_t LinePick(int32_t, int32_t, const char16_t*, int32_t, int32_t, int32_t*, LinkedList* points, sPoint* picked,
                 PathHeader**, CADObjectIdentifier*, char16_t*) {
  for (const sPoint& p : LinePoints()) {
    auto* node = static_cast<FollowPts*>(AllocateMemory(kStructIdFollowPts, sizeof(FollowPts), __FILE__, __LINE__));
    node->Point = p;
    node->Header.Owner = points;
    if (!points->Head) {
      points->Head = points->Tail = node;
    } else {
      static_cast<FollowPts*>(points->Tail)->Header.Next = node;
      node->Header.Previous = points->Tail;
      points->Tail = node;
    }
  }
  *picked = {5, 5, 0};
  return 1;
}

TEST_F(PathJigsTest, APickedLineGivesTheBearingOfItsNearestSegmentBackwards) {
  PathHeader* path = AddDrivenPath(u"Car", {});
  ASSERT_NE(path, nullptr);
  SlotDouble pick(slot::UserSelectObjectToFollow, LinePick);
  const struct {
    std::vector<sPoint> Line;
    double Bearing;
  } cases[] = {
      {{{0, 0, 0}, {10, 0, 0}}, kPi},
      // (5,5) lies 5 from both segments: the earlier one wins.
      {{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, kPi},
      {{{10, 10, 0}, {10, 0, 0}, {0, 0, 0}}, kPi / 2},
  };
  for (const auto& c : cases) {
    LinePoints() = c.Line;
    Settings->PickedDriveBearingActive = 0;
    Settings->DriveBearingPickState = 0;
    kovex::ClearTranscript();
    Answer({u"LineBearing", u""});
    EXPECT_EQ(DriveCommand(1100, path), 1);
    EXPECT_NEAR(Settings->PickedDriveBearing, c.Bearing, 1e-12);
    EXPECT_EQ(Settings->PickedDriveBearingActive, 1);
    EXPECT_EQ(Settings->DriveBearingPickState, 1);
    // Back to the bearing drive after the pick.
    EXPECT_EQ(CountInTranscript(u"[ShowTutorPage] 1101"), 1) << Transcript();
  }
}

TEST_F(PathJigsTest, APathWithoutSectionsHasNoDropOption) {
  PathHeader* path = AddDrivenPath(u"Car", {});
  ASSERT_NE(path, nullptr);
  Settings->UndoTransactionCount = 3;
  Answer({u"^C"});
  EXPECT_EQ(DriveCommand(1100, path), 1);
  EXPECT_EQ(CountInTranscript(u"Reports/Undo/<eXit>]:"), 1) << Transcript();

  PathHeader* driven = AddDrivenPath(u"Car", {{20, 0, 0}});
  ASSERT_NE(driven, nullptr);
  kovex::ClearTranscript();
  // The options shift: "Undo" is the eleventh keyword with a section.
  Answer({u"^C"});
  EXPECT_EQ(DriveCommand(1100, driven), 1);
  EXPECT_EQ(CountInTranscript(u"Reports/DropLast/Undo/<eXit>]:"), 1) << Transcript();
}

// The click handler found a unit's end under the click: unit number 0.
int32_t ClickOnUnitEnd(PathHeader*, const sPoint*, int32_t*, int32_t*, int32_t* end, int32_t*) {
  *end = 0;
  Calls().push_back("Click ortho " + std::to_string(HostInt(u"ORTHOMODE")));
  return 5;
}

TEST_F(PathJigsTest, EnterWhileAdjustingAUnitGoesBackToDriving) {
  PathHeader* path = AddDrivenPath(u"Car", {});
  ASSERT_NE(path, nullptr);
  SlotDouble click(slot::CommonClickDriveHandler, ClickOnUnitEnd);
  Answer({u"1,0", u"", u""});
  EXPECT_EQ(DriveCommand(1100, path), 1);
  EXPECT_EQ(CountInTranscript(u"[ShowTutorPage] 1108"), 1) << Transcript();
  EXPECT_EQ(CountInTranscript(u"[ShowTutorPage] 1100"), 2) << Transcript();
}

// A click that leaves the path's last point in an error.
int32_t ClickEndingInError(PathHeader* path, const sPoint*, int32_t*, int32_t*, int32_t* end, int32_t*) {
  *end = -1;
  if (PathPoint* last = LastPoint(path)) last->StatusFlags |= kPointSectionTooLong;
  return 5;
}

TEST_F(PathJigsTest, AClickThatLeavesThePathInAnErrorIsTheCommandsFailureWhileTheDriveGoesOn) {
  PathHeader* path = AddDrivenPath(u"Car", {{20, 0, 0}});
  ASSERT_NE(path, nullptr);
  SlotDouble click(slot::CommonClickDriveHandler, ClickEndingInError);
  Answer({u"30,0", u""});
  // The drive step itself ends normally, so the drive loop offers its menu;
  // the host is told of the error the click left.
  EXPECT_EQ(DriveCommand(1100, path), 1);
  EXPECT_EQ(CountInTranscript(u": Error - Section too long\n"), 1) << Transcript();
}

TEST_F(PathJigsTest, OrthoIsOffWhileDraggingAndBackAfterACancel) {
  PathHeader* path = AddDrivenPath(u"Car", {});
  ASSERT_NE(path, nullptr);
  SlotDouble click(slot::CommonClickDriveHandler, ClickOnUnitEnd);
  ASSERT_EQ(kvedSetVar(u"ORTHOMODE", KvEdValue{int16_t{1}}), kKvNormal);
  Answer({u":move 3,3", u"^C"});
  EXPECT_EQ(DriveCommand(1100, path), 1);
  EXPECT_TRUE(Called("Click ortho 0"));
  EXPECT_EQ(HostInt(u"ORTHOMODE"), 1);
}

TEST_F(PathJigsTest, UndoEndsTheDrag) {
  PathHeader* path = AddDrivenPath(u"Car", {{20, 0, 0}});
  ASSERT_NE(path, nullptr);
  Settings->UndoTransactionCount = 3;
  Answer({u"Undo"});
  EXPECT_EQ(DriveCommand(1100, path), 1);
  EXPECT_EQ(CountInTranscript(u"Drive ["), 1);
}

TEST_F(PathJigsTest, AnAnswerTheDragCannotTakeEndsItSaidSo) {
  PathHeader* path = AddDrivenPath(u"Car", {});
  ASSERT_NE(path, nullptr);
  const struct {
    std::u16string Answer, Text;
  } cases[] = {
      {u"no such word", u"The drag Option is kOther\n"},
  };
  for (const auto& c : cases) {
    kovex::ClearTranscript();
    Answer({c.Answer});
    // The drive goes on to its menu: the command itself succeeds.
    EXPECT_EQ(DriveCommand(1100, path), 1);
    EXPECT_EQ(CountInTranscript(c.Text), 1) << Transcript();
    EXPECT_EQ(CountInTranscript(u"Drive ["), 1);
  }
}

TEST_F(PathJigsTest, ADriveOnAPathWithoutItsObjectFails) {
  // A path record the drawing does not show.
  PathHeader* path = nullptr;
  ASSERT_EQ(CreatePath(0, 0, 0.0, 0, CurrentDrawingSettingsPtr(), &path), 1);
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(DriveCommand(1100, path), -1);
  EXPECT_EQ(CountInTranscript(u"Drive ["), 0);
  DropPath(&path);
}

TEST_F(PathJigsTest, TheAngleBaseComesBackAfterAnAngleStep) {
  PathHeader* path = AddDrivenPath(u"Articulated 21 m", {{20, 0, 0}});
  ASSERT_NE(path, nullptr);
  ASSERT_EQ(kvedSetVar(u"ANGBASE", KvEdValue{0.5}), kKvNormal);
  // A cancel gives the edit up (0); a value is taken (1).
  const struct {
    std::u16string Answer;
    int32_t Result;
  } cases[] = {{u"^C", 0}, {u"5", 1}};
  for (const auto& [answer, expected] : cases) {
    Answer({answer});
    EXPECT_EQ(EditPathCommand(2043, path), expected) << platform::Utf16ToUtf8(answer);
    KvEdValue base;
    ASSERT_EQ(kvedGetVar(u"ANGBASE", base), kKvNormal);
    EXPECT_DOUBLE_EQ(std::get<double>(base), 0.5) << platform::Utf16ToUtf8(answer);
  }
}

SpineVehicle*& VehicleToGuide() {
  static SpineVehicle* vehicle = nullptr;
  return vehicle;
}
// A click that turns the vehicle into a guided one (as a library change
// would between two steps).
int32_t ClickMakingGuided(PathHeader*, const sPoint*, int32_t*, int32_t*, int32_t*, int32_t*) {
  if (VehicleToGuide()) VehicleToGuide()->SpineVehicleCapability = 4;
  return 5;
}

TEST_F(PathJigsTest, TheDragJigRefusesAGuidedVehicleAndEnds) {
  PathHeader* path = AddDrivenPath(u"Car", {});
  ASSERT_NE(path, nullptr);
  SlotDouble box(slot::DisplayMsgBox, BoxDouble);
  SlotDouble click(slot::CommonClickDriveHandler, ClickMakingGuided);
  VehicleToGuide() = path->SpineVehicle;
  Answer({u"4,0"});
  EXPECT_EQ(DriveCommand(1100, path), 1);
  EXPECT_EQ(Calls(), std::vector<std::string>{"Box 10570"});
  EXPECT_EQ(CountInTranscript(u"Drive ["), 1);
  path->SpineVehicle->SpineVehicleCapability = 0;
  VehicleToGuide() = nullptr;
}

// The values typed into the drive's value prompt shape its step to a
// bearing: a length ends the step there, the overturn lengths and the rear
// steering go with it, and the overturn angle is the drive model's; each is
// held to its bounds.
TEST_F(PathJigsTest, TheValuePromptShapesAStepToABearing) {
  PathHeader* path = AddDrivenPath(u"Car", {{20, 0, 0}});
  ASSERT_NE(path, nullptr);
  const int32_t sections = CountSections(path);
  const double rearBefore = LastSection(path)->RequestedRearSteering;
  const int32_t overturnBefore = LastModel(path)->MaxOverturnAngle;
  const struct {
    const char* Name;
    std::vector<std::pair<int32_t, double>> Values;
    double Length;
    bool LengthStop;
    double Side, Forward, Rear;
    int32_t Overturn;
  } cases[] = {
      {"a bearing alone", {}, 0, false, 0, 0, rearBefore, overturnBefore},
      {"with a length, overturns and rear steering",
       {{600, 5}, {700, 2}, {701, 3}, {900, 0.25}, {501, 30}}, 5, true, 2, 3, 0.25, 30000},
      {"beyond their bounds", {{600, -4}, {700, -1}, {900, 7}, {501, 500}}, 0, false, 0, 0, 1, 90000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    KillValuePromptDialog();
    SetValuePromptValue(300, 90);  // north
    SetValuePromptValue(302, 1);
    for (const auto& [id, value] : c.Values) SetValuePromptValue(id, value);
    InteractiveDriveHandlerResetPath(path, sections);
    int32_t command = 1100, direction = 0;
    const sPoint picked{40, 20, 0};
    PathSection* section = nullptr;
    ASSERT_EQ(InteractiveDriveHandler(path, &command, &direction, &picked, &section), 1);
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->Command, 3);
    EXPECT_EQ(section->RequestedLengthInDU, c.Length);
    EXPECT_EQ((section->StopFlags & 0x001) != 0, c.LengthStop);
    EXPECT_EQ(section->RequestedSideOverturnInDU, c.Side);
    EXPECT_EQ(section->RequestedForwardOverturnInDU, c.Forward);
    EXPECT_EQ(section->RequestedRearSteering, c.Rear);
    EXPECT_EQ(section->Model->MaxOverturnAngle, c.Overturn);
    if (c.LengthStop) {
      // The engine stops the step at its length.
      EXPECT_GT(section->TotalLengthInDU, 0);
      EXPECT_LE(section->TotalLengthInDU, c.Length + 1e-6);
    }
  }
  KillValuePromptDialog();
  LastModel(path)->MaxOverturnAngle = overturnBefore;
}

// Where the picked point lies beside a car that ends at (20, 0) heading east
// decides the direction of the step: more than 135 degrees off the heading
// turns it to reverse, within 45 degrees back to forwards, in between it
// stays; within sqrt(10) drive-to tolerances of the end nothing is driven.
// Each step starts where the driven path ends, however often it is redone.
TEST_F(PathJigsTest, TheDriveHandlerTakesItsDirectionFromWhereThePointLies) {
  PathHeader* path = AddDrivenPath(u"Car", {{20, 0, 0}});
  ASSERT_NE(path, nullptr);
  const int32_t kept = CountSections(path);
  const double tolerance = LastModel(path)->MaxDriveToErrorInDU;
  ASSERT_GT(tolerance, 0);
  const struct {
    const char* Name;
    double Degrees, Distance;
    int32_t In, Out;
    bool Driven;
  } cases[] = {
      {"ahead", 0, 20, 1, 0, true},
      {"behind", 180, 20, 0, 1, true},
      {"44 degrees off", 44, 20, 1, 0, true},
      {"46 degrees off", 46, 20, 1, 1, true},
      {"134 degrees off", -134, 20, 0, 0, true},
      {"136 degrees off", -136, 20, 0, 1, true},
      {"3.1 tolerances from the end", 180, 3.1 * tolerance, 0, 0, false},
      {"3.2 tolerances from the end", 0, 3.2 * tolerance, 1, 0, true},
  };
  KillValuePromptDialog();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    InteractiveDriveHandlerResetPath(path, kept);
    ASSERT_EQ(CountSections(path), kept);
    EXPECT_NEAR(UnitLocationsOf(LastPoint(path))[0].Point.x, 20, 1e-9);
    const double a = c.Degrees * kPi / 180;
    const sPoint picked{20 + c.Distance * std::cos(a), c.Distance * std::sin(a), 0};
    int32_t command = 1100, direction = c.In;
    PathSection* section = nullptr;
    ASSERT_EQ(InteractiveDriveHandler(path, &command, &direction, &picked, &section), 1);
    EXPECT_EQ(direction, c.Out);
    if (c.Driven) {
      ASSERT_NE(section, nullptr);
      EXPECT_EQ(section, LastSection(path));
      EXPECT_EQ(CountSections(path), kept + 1);
      EXPECT_EQ(section->Direction, c.Out);
      ASSERT_NE(section->StartPoint, nullptr);
      EXPECT_NEAR(UnitLocationsOf(section->StartPoint)[0].Point.x, 20, 1e-9);
    } else {
      EXPECT_EQ(section, nullptr);
      EXPECT_EQ(CountSections(path), kept);
    }
    // The heading east and the straight last section are written back.
    double heading = -1, turn = -1;
    ASSERT_EQ(GetValuePromptValue(301, &heading), 1);
    ASSERT_EQ(GetValuePromptValue(201, &turn), 1);
    if (!c.Driven) {
      EXPECT_NEAR(heading, 90, 1e-9);
      EXPECT_NEAR(turn, 0, 1e-9);
    }
  }
  // A fresh section without a command at the end is the one the step drives.
  InteractiveDriveHandlerResetPath(path, kept);
  PathSection* fresh = CreatePathSection(path, nullptr, nullptr);
  ASSERT_NE(fresh, nullptr);
  const sPoint ahead{40, 0, 0};
  int32_t command = 1100, direction = 1;
  PathSection* section = nullptr;
  ASSERT_EQ(InteractiveDriveHandler(path, &command, &direction, &ahead, &section), 1);
  EXPECT_EQ(section, fresh);
  EXPECT_EQ(CountSections(path), kept + 1);
  EXPECT_EQ(fresh->Direction, 0);
  InteractiveDriveHandlerResetPath(path, kept);
  KillValuePromptDialog();
}

// What the drive handler asked the engine for: the command character of a
// path command (0 for a step calculated directly) with the section's
// command, requested bearing, point and flags at that moment.
struct AskedStep {
  int32_t Character;
  int32_t Command;
  double Bearing;
  sPoint Point;
  int32_t StopFlags, DriveFlags;
};
std::vector<AskedStep>& AskedSteps() {
  static std::vector<AskedStep> steps;
  return steps;
}
int32_t PathCommandWatched(PathHeader*, int32_t command, int32_t, double, double x, double y, double,
                           void* section) {
  const auto* s = static_cast<const PathSection*>(section);
  AskedSteps().push_back({command, s ? s->Command : -1, s ? s->RequestedBearing : 0, {x, y, 0}, 0, 0});
  return 1;
}
int32_t StepsWatched(PathHeader*, PathSection* s, int32_t) {
  AskedSteps().push_back({0, s->Command, s->RequestedBearing, s->RequestedPoint, s->StopFlags, s->RequestedDriveFlags});
  return 1;
}

// What the step to a point picked at (40, 10) from a car ending at (20, 0)
// heading east asks for: the click drive and a typed ToPoint drive to the
// point; the bearing drive drives to the point and the bearing of its
// picked line (north); a bearing, steer or relative angle typed (the latest
// choice of the value prompt) makes a step to that bearing that stops when
// it passes the point; ToLine hands the drive over to the line pick.
TEST_F(PathJigsTest, TheDriveHandlerAsksForTheStepTheValuePromptChose) {
  PathHeader* path = AddDrivenPath(u"Car", {{20, 0, 0}});
  ASSERT_NE(path, nullptr);
  const int32_t kept = CountSections(path);
  const sPoint picked{40, 10, 0};
  const struct {
    const char* Name;
    int32_t Mode;
    bool LinePicked;  // a line of bearing north picked for the bearing drive
    std::vector<std::u16string> Typed;
    int32_t CommandOut;
    int32_t Character;  // -1 nothing asked
    int32_t SectionCommand;
    double Bearing;
  } cases[] = {
      {"click drive", 1100, true, {}, 1100, '`', 0, 0},
      {"bearing drive on a picked line", 1101, true, {}, 1101, 'a', 0, kPi / 2},
      {"ToPoint in the bearing drive", 1101, true, {u"ToPoint"}, 1101, '`', 0, 0},
      {"a bearing typed after ToPoint", 1100, false, {u"ToPoint", u"Bearing 0"}, 1100, 0, 3, kPi / 2},
      {"ToPoint typed after a bearing", 1100, false, {u"Bearing 0", u"ToPoint"}, 1100, '`', 0, 0},
      {"steer half a turn", 1101, true, {u"Steer 180"}, 1101, 0, 3, kPi},
      {"relative to the pick", 1100, false, {u"Relative 0"}, 1100, 0, 3, std::atan2(10.0, 20.0)},
      {"ToLine", 1101, false, {u"ToLine"}, 1115, -1, 0, 0},
  };
  SlotDouble command(slot::PathCommand, PathCommandWatched);
  SlotDouble steps(slot::CalculateSectionSteps, StepsWatched);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    KillValuePromptDialog();
    std::vector<std::u16string> answers = c.Typed;
    answers.push_back(u"OK");
    Answer(answers);
    ASSERT_EQ(ShowValuePromptDialog(nullptr, c.Mode), 1);
    Settings->PickedDriveBearingActive = c.LinePicked ? 1 : 0;
    Settings->PickedDriveBearing = kPi / 2;
    InteractiveDriveHandlerResetPath(path, kept);
    AskedSteps().clear();
    int32_t mode = c.Mode, direction = 0;
    PathSection* section = nullptr;
    ASSERT_EQ(InteractiveDriveHandler(path, &mode, &direction, &picked, &section), 1);
    EXPECT_EQ(mode, c.CommandOut);
    if (c.Character < 0) {
      EXPECT_TRUE(AskedSteps().empty());
      EXPECT_EQ(section, nullptr);
      continue;
    }
    ASSERT_EQ(AskedSteps().size(), 1u);
    const AskedStep& asked = AskedSteps()[0];
    EXPECT_EQ(asked.Character, c.Character);
    EXPECT_EQ(asked.Point.x, 40);
    EXPECT_EQ(asked.Point.y, 10);
    if (c.Character == 0) {
      EXPECT_EQ(asked.Command, c.SectionCommand);
      EXPECT_EQ(asked.StopFlags, 0x100);
      EXPECT_EQ(asked.DriveFlags & 16, 16);
    }
    if (c.Character != '`') {
      EXPECT_NEAR(std::remainder(asked.Bearing - c.Bearing, 2 * kPi), 0, 1e-12);
    }
  }
  Settings->PickedDriveBearingActive = 0;
  InteractiveDriveHandlerResetPath(path, kept);
  KillValuePromptDialog();
}

// A path whose target is dragged by its grip is drawn fast when the setting
// asks for it: the section driven again and the next, not the whole path.
TEST_F(PathJigsTest, APathDraggedByItsGripIsDrawnFastWhenTheSettingAsks) {
  PathHeader* path = AddDrivenPath(u"Car", {{20, 0, 0}, {40, 10, 0}, {60, 0, 0}, {80, 10, 0}});
  ASSERT_NE(path, nullptr);
  const int32_t fastBefore = Settings->ActiveSystemSettings.FastDraw;
  size_t drawn[2] = {0, 0};
  for (const int32_t fast : {0, 1}) {
    Settings->ActiveSystemSettings.FastDraw = fast;
    // The last target's grip, moved, the move given up, and Enter.
    Answer({u"80,10", u":move 80,13", u"^C", u""});
    _impStartInteractiveCommandInHost(CurrentDrawingSettingsPtr(), reinterpret_cast<CorvaldCadEntity*>(path), 4040);
    drawn[fast] = kovex::LastCapture().points().size();
    kovex::ScriptLines().clear();
  }
  Settings->ActiveSystemSettings.FastDraw = fastBefore;
  EXPECT_GT(drawn[1], 0u);
  EXPECT_LT(drawn[1], drawn[0]);
  EXPECT_EQ(path->HostData.FastDrawing, 0);
}

// What each refresh of the status text found on its path: whether it was
// the real path or the shown copy, and its fast drawing and section to draw.
struct StatusSeen {
  bool Real;
  bool Fast;
  bool Section;      // a section to draw is set
  bool LastSection;  // and it is the path's last section
};
PathHeader*& RealPath() {
  static PathHeader* path = nullptr;
  return path;
}
std::vector<StatusSeen>& StatusesSeen() {
  static std::vector<StatusSeen> seen;
  return seen;
}
int32_t StatusWatched(PathHeader* path, int32_t) {
  StatusesSeen().push_back({path == RealPath(), path->HostData.FastDrawing != 0, path->FastDrawSection != nullptr,
                            path->FastDrawSection && path->FastDrawSection == LastSection(path)});
  return 1;
}

// With fast drawing on, a click drive's drag shows its copy drawn fast from
// the section the step drove (its last); the real path, which the click
// updates, is drawn whole and keeps no section to draw.
TEST_F(PathJigsTest, AClickDriveDrawsItsCopyFastFromTheDrivenSectionAndTheRealPathWhole) {
  PathHeader* path = AddDrivenPath(u"Car", {{20, 0, 0}});
  ASSERT_NE(path, nullptr);
  const int32_t fastBefore = Settings->ActiveSystemSettings.FastDraw;
  Settings->ActiveSystemSettings.FastDraw = 1;
  RealPath() = path;
  StatusesSeen().clear();
  {
    SlotDouble status(slot::SetPathStatusText, StatusWatched);
    Answer({u":move 40,5", u"40,5", u""});
    EXPECT_EQ(DriveCommand(1100, path), 1);
  }
  Settings->ActiveSystemSettings.FastDraw = fastBefore;
  RealPath() = nullptr;
  int32_t copies = 0, reals = 0;
  for (size_t i = 0; i < StatusesSeen().size(); ++i) {
    SCOPED_TRACE(i);
    const StatusSeen& seen = StatusesSeen()[i];
    if (seen.Real) {
      ++reals;
      EXPECT_FALSE(seen.Fast);
      EXPECT_FALSE(seen.Section);
    } else {
      ++copies;
      EXPECT_TRUE(seen.Fast);
      EXPECT_TRUE(seen.LastSection);
    }
  }
  EXPECT_GE(copies, 1);
  EXPECT_GE(reals, 1);
  EXPECT_EQ(path->FastDrawSection, nullptr);
}

// ---------------------------------------------------------------------------
// Path points// ---------------------------------------------------------------------------
// Path points

TEST_F(PathJigsTest, TheNearestPointOfAPathByTestMode) {
  PathHeader* path = AddDrivenPath(u"Car", {{20, 0, 0}, {40, 10, 0}});
  ASSERT_NE(path, nullptr);
  ASSERT_EQ(CountSections(path), 2);
  PathSection* second = NextSection(FirstSection(path));
  ASSERT_NE(second->StartPoint, nullptr);
  const struct {
    int32_t Mode;
    sPoint Test;
    PathPoint* Expected;
  } cases[] = {
      {1, {40, 10, 0}, FirstPoint(path)},
      {2, {0, 0, 0}, LastPoint(path)},
      {4, {21, 1, 0}, second->StartPoint},
      {4, {-5, 0, 0}, FirstSection(path)->StartPoint ? FirstSection(path)->StartPoint : FirstPoint(path)},
      {5, {45, 12, 0}, LastPoint(path)},
  };
  for (const auto& c : cases) {
    PathPoint* point = nullptr;
    PathSection* section = nullptr;
    sPoint on{};
    EXPECT_EQ(ClosestPointOnPath(path, c.Mode, 0, &c.Test, &on, &section, &point), 1);
    EXPECT_EQ(point, c.Expected) << c.Mode;
    if (point) {
      EXPECT_EQ(section, point->Section) << c.Mode;
    }
  }
  // A point in the middle of the first section is one of its own.
  PathPoint* point = nullptr;
  const sPoint middle{10, 0, 0};
  ClosestPointOnPath(path, 5, 0, &middle, nullptr, nullptr, &point);
  ASSERT_NE(point, nullptr);
  EXPECT_EQ(point->Section, FirstSection(path));
}

TEST_F(PathJigsTest, ACursorInAVisibleSteeringGraphPicksThePointOfItsColumn) {
  PathHeader* path = AddDrivenPath(u"Car", {{20, 0, 0}, {40, 10, 0}});
  ASSERT_NE(path, nullptr);
  ASSERT_EQ(SetActiveGraphOrProfileReport(path, kSubReportSteeringGraph), 1);
  auto* graph = static_cast<SubReport_SteeringGraph*>(path->ActiveSubReport);
  ASSERT_NE(graph, nullptr);
  // The graph stands well below the path, unturned.
  graph->DisplayFlags &= ~8;
  graph->BasePoint[0] = 0;
  graph->BasePoint[1] = -200;
  graph->Rotation = 0;
  sPoint c[4], zero{};
  ASSERT_EQ(CalcSubReportCorners(path, graph, &c[0], &c[1], &c[2], &c[3]), 1);
  ASSERT_EQ(CalcGraphZeroPoint(path, graph, &zero), 1);
  // The column of a point in the middle of the path, half-way up the graph.
  int32_t count = 0;
  for (PathPoint* p = FirstPoint(path); p; p = static_cast<PathPoint*>(p->Header.Next)) ++count;
  PathPoint* middle = FirstPoint(path);
  for (int32_t i = 0; i < count / 2; ++i) middle = static_cast<PathPoint*>(middle->Header.Next);
  ASSERT_NE(middle, nullptr);
  const double minY = std::min({c[0].y, c[1].y, c[2].y, c[3].y}), maxY = std::max({c[0].y, c[1].y, c[2].y, c[3].y});
  const sPoint cursor{zero.x + graph->ScaleX * middle->DistanceFromStartofPathInDU, (minY + maxY) / 2, 0};
  ASSERT_GT(cursor.x, std::min({c[0].x, c[1].x, c[2].x, c[3].x}));
  ASSERT_LT(cursor.x, std::max({c[0].x, c[1].x, c[2].x, c[3].x}));
  PathPoint* picked = nullptr;
  ClosestPointOnPath(path, 5, 0, &cursor, nullptr, nullptr, &picked);
  EXPECT_EQ(picked, middle);
  // Half-way between two columns, both points are as near: the earlier one is
  // kept, a later point takes its place only when strictly nearer.
  const auto* next = static_cast<PathPoint*>(middle->Header.Next);
  ASSERT_NE(next, nullptr);
  const double left = zero.x + graph->ScaleX * middle->DistanceFromStartofPathInDU;
  const double right = zero.x + graph->ScaleX * next->DistanceFromStartofPathInDU;
  const sPoint between{(left + right) / 2, cursor.y, 0};
  ASSERT_LT(left, right);
  ASSERT_EQ(between.x - left, right - between.x);
  PathPoint* tie = nullptr;
  ClosestPointOnPath(path, 5, 0, &between, nullptr, nullptr, &tie);
  EXPECT_EQ(tie, middle);
  // In plan another point is nearer: the graph hidden, that one is taken.
  graph->Flags &= ~1;
  PathPoint* inPlan = nullptr;
  ClosestPointOnPath(path, 5, 0, &cursor, nullptr, nullptr, &inPlan);
  EXPECT_NE(inPlan, middle);
}

TEST_F(PathJigsTest, WithAProfileBeingPlacedThePickMovesItAndOffersOnlyTheViewSteps) {
  PathHeader* path = AddDrivenPath(u"Car", {{20, 0, 0}});
  ASSERT_NE(path, nullptr);
  ASSERT_EQ(SetActiveGraphOrProfileReport(path, kSubReportProfile), 1);
  sPoint picked{};
  Answer({u":move 5,5", u"7,8"});
  EXPECT_EQ(SelectProfilePoint(path, nullptr, nullptr, 0, &picked), 1);
  EXPECT_EQ(picked.x, 7);
  EXPECT_EQ(picked.y, 8);
  EXPECT_EQ(CountInTranscript(u"Place the graph [ZoomIn/ZoomOut/Pan/<Accept>]:"), 1) << Transcript();
}

TEST_F(PathJigsTest, TheStartOfASectionIsSoughtOnlyUpToTheFirstNotDriven) {
  PathHeader* path = AddDrivenPath(u"Car", {{20, 0, 0}, {40, 10, 0}, {60, 10, 0}});
  ASSERT_NE(path, nullptr);
  ASSERT_EQ(CountSections(path), 3);
  PathSection* second = NextSection(FirstSection(path));
  PathSection* third = NextSection(second);
  ASSERT_NE(third->StartPoint, nullptr);
  const sPoint at = UnitLocationsOf(third->StartPoint)[0].Point;
  const std::u16string click = platform::Utf8ToUtf16(std::to_string(at.x) + "," + std::to_string(at.y));
  PathPoint* picked = nullptr;
  Answer({u"StartOfSection", u":move " + click, click});
  ASSERT_EQ(SelectPathPoint(path, nullptr, nullptr, 0, &picked), 1);
  EXPECT_EQ(picked, third->StartPoint);
  // The second section not driven yet: the third is not looked at.
  PathPoint* start = second->StartPoint;
  second->StartPoint = nullptr;
  Answer({u"StartOfSection", u":move " + click, click});
  ASSERT_EQ(SelectPathPoint(path, nullptr, nullptr, 0, &picked), 1);
  second->StartPoint = start;
  EXPECT_NE(picked, third->StartPoint);
  EXPECT_TRUE(picked == FirstSection(path)->StartPoint || picked == FirstPoint(path));
}

TEST_F(PathJigsTest, APickRestoresTheDrawingModes) {
  PathHeader* path = AddDrivenPath(u"Car", {{20, 0, 0}});
  ASSERT_NE(path, nullptr);
  for (const char16_t* name : {u"ORTHOMODE", u"SNAPMODE", u"OSMODE"})
    ASSERT_EQ(kvedSetVar(name, KvEdValue{int16_t{1}}), kKvNormal);
  PathPoint* point = nullptr;
  Answer({u":move 10,0", u"10,0"});
  EXPECT_EQ(SelectPathPoint(path, nullptr, nullptr, 0, &point), 1);
  ASSERT_NE(point, nullptr);
  EXPECT_EQ(HostInt(u"ORTHOMODE"), 1);
  EXPECT_EQ(HostInt(u"SNAPMODE"), 1);
  EXPECT_EQ(HostInt(u"OSMODE"), 1);
  // Cancelled: nothing picked, the modes back all the same.
  Answer({u"^C"});
  EXPECT_EQ(SelectPathPoint(path, nullptr, nullptr, 0, &point), 0);
  EXPECT_EQ(HostInt(u"ORTHOMODE"), 1);
}

// Without a path the user selects one first, and its points are picked; a
// selection that gives no path is the pick's failure.
TEST_F(PathJigsTest, WithoutAPathThePickSelectsOneFirst) {
  PathHeader* path = AddDrivenPath(u"Car", {{20, 0, 0}});
  ASSERT_NE(path, nullptr);
  PathPoint* point = nullptr;
  Answer({u"L", u"EndOf", u":move 0,0", u"0,0"});
  EXPECT_EQ(SelectPathPoint(nullptr, nullptr, u"Select a path: ", 0, &point), 1) << Transcript();
  EXPECT_EQ(point, LastPoint(path));
  Answer({u"^C"});
  EXPECT_EQ(SelectPathPoint(nullptr, nullptr, u"Select a path: ", 0, &point), -1) << Transcript();
  EXPECT_EQ(point, nullptr);
}

// ---------------------------------------------------------------------------
// The edit jig

int32_t CountPaths() {
  int32_t n = 0;
  for (void* item = CurrentDrawingSettingsPtr()->Objects.Head; item; item = HeaderOf(item)->Next)
    n += IsCorvaldCadEntityErased(static_cast<CorvaldCadEntity*>(item), 0) == 0;
  return n;
}

TEST_F(PathJigsTest, TheArticulationOfATwoUnitVehicleGoesStraightToItsLastUnit) {
  PathHeader* path = AddDrivenPath(u"Articulated 21 m", {});
  ASSERT_NE(path, nullptr);
  ASSERT_EQ(UnitCountOf(path), 2);
  Answer({u"10"});
  EXPECT_EQ(EditPathCommand(2041, path), 1);
  const UnitLocation* units = UnitLocationsOf(FirstPoint(path));
  EXPECT_NEAR(std::remainder(units[1].Angle - units[0].Angle, 2 * kPi), 10 * kPi / 180, 1e-9);
  EXPECT_EQ(CountInTranscript(u"Articulation angle: "), 1) << Transcript();
  EXPECT_EQ(CountInTranscript(u"Pick the unit to articulate"), 0);
}

TEST_F(PathJigsTest, MoveDrawsItsFirstRubberBandFromTheLeadUnitAndMovesByThePointsGiven) {
  // A two-unit vehicle, so that the lead unit's point and the trailer's
  // differ; a real host draws the first rubber band from the lead unit.
  PathHeader* path = AddDrivenPath(u"Articulated 21 m", {{30, 10, 0}});
  ASSERT_NE(path, nullptr);
  ASSERT_EQ(UnitCountOf(path), 2);
  const sPoint lead = UnitLocationsOf(FirstPoint(path))[0].Point;
  const sPoint trailer = UnitLocationsOf(FirstPoint(path))[1].Point;
  ASSERT_GT(std::hypot(lead.x - trailer.x, lead.y - trailer.y), 1.0);
  Answer({u"5,5", u"15,10", u""});
  EditPathCommand(4050, path);
  // The second step's rubber band runs from the first point given; the step
  // before it is the first.
  const std::vector<kovex::DragRecord>& drags = kovex::DragHistory();
  size_t second = drags.size();
  while (second > 0 && !(drags[second - 1].rubberBand && drags[second - 1].rubberBandBase.x == 5 &&
                         drags[second - 1].rubberBandBase.y == 5))
    --second;
  ASSERT_GE(second, 2u) << Transcript();
  const kovex::DragRecord& first = drags[second - 2];
  ASSERT_TRUE(first.rubberBand);
  EXPECT_DOUBLE_EQ(first.rubberBandBase.x, lead.x);
  EXPECT_DOUBLE_EQ(first.rubberBandBase.y, lead.y);
  // The path moves by the difference of the two points.
  const sPoint moved = UnitLocationsOf(FirstPoint(path))[0].Point;
  EXPECT_NEAR(moved.x, lead.x + 10, 1e-9);
  EXPECT_NEAR(moved.y, lead.y + 5, 1e-9);
}

TEST_F(PathJigsTest, AfterAGripMoveTheEditPicksAGripAgainUntilEnter) {
  PathHeader* path = AddDrivenPath(u"Car", {{20, 0, 0}});
  ASSERT_NE(path, nullptr);
  // The grip at the path's end, moved; Enter at the next pick ends the
  // command given as one step.
  Answer({u"20,0", u"25,0", u""});
  EXPECT_EQ(EditPathCommand(4041, path), 1);
  EXPECT_EQ(CountInTranscript(u"[ShowTutorPage] 4041"), 2) << Transcript();
  EXPECT_EQ(CountInTranscript(u"[ShowTutorPage] 4042"), 1) << Transcript();
}

// The placement's options dialog: recorded, accepting the vehicle.
int32_t AcceptingPositionOption(WindowHandle, int32_t driveMode, PathHeader* path, PathHeader** newPath, int32_t* mode) {
  Calls().push_back("PositionOption " + std::to_string(driveMode) + (path ? " path" : " none"));
  if (newPath) *newPath = nullptr;
  *mode = 1;
  return 1;
}

TEST_F(PathJigsTest, AStartCopiedFromAnotherPathLeadsToThePlacementOptions) {
  ASSERT_NE(AddDrivenPath(u"Car", {{20, 0, 0}}), nullptr);
  SlotDouble option(slot::GetCommandPathPositionOption, AcceptingPositionOption);
  // The other path is picked halfway along; the options dialog then accepts
  // the vehicle placed at its start.
  KvEdValue pickBox;
  kvedGetVar(u"PICKBOX", pickBox);
  ASSERT_EQ(kvedSetVar(u"PICKBOX", KvEdValue{int16_t{40}}), kKvNormal);
  Answer({u"Car", u"StartOfPath", u"10,0"});
  EXPECT_EQ(DriveCommand(1100, nullptr), 1) << Transcript();
  kvedSetVar(u"PICKBOX", pickBox);
  EXPECT_EQ(CountInTranscript(u"That is not another path."), 0) << Transcript();
  EXPECT_EQ(Calls(), std::vector<std::string>{"PositionOption 1100 path"});
  EXPECT_EQ(CountPaths(), 2);
}

TEST_F(PathJigsTest, DeletingFromTheMenuEndsWithNoPathSelected) {
  PathHeader* path = AddDrivenPath(u"Car", {{20, 0, 0}});
  ASSERT_NE(path, nullptr);
  PickFirst({path});
  Answer({u"Delete"});
  EXPECT_EQ(EditPathCommand(0, path), 1);
  EXPECT_EQ(CountPaths(), 0);
  kv_name gripped = {0, 0}, pickFirst = {0, 0};
  kvedSSGetFirst(gripped, pickFirst);
  int32_t length = 0;
  if (pickFirst[0]) kvedSSLength(pickFirst, length);
  EXPECT_EQ(length, 0);
  if (gripped[0]) kvedSSFree(gripped);
  if (pickFirst[0]) kvedSSFree(pickFirst);
}

int32_t EditOptionDouble(WindowHandle, PathHeader**, int32_t* mode) {
  Calls().push_back("EditOption");
  *mode = 0;
  return 0;
}

TEST_F(PathJigsTest, TheEditDialogStandsInForTheMenu) {
  PathHeader* path = AddDrivenPath(u"Car", {{20, 0, 0}});
  ASSERT_NE(path, nullptr);
  Settings->ActiveSystemSettings.ShowDialogs = 4;
  SlotDouble option(slot::GetCommandEditOption, EditOptionDouble);
  // The dialog's 0 cancels the command.
  EXPECT_EQ(EditPathCommand(0, path), 0);
  EXPECT_EQ(Calls(), std::vector<std::string>{"EditOption"});
  EXPECT_EQ(CountInTranscript(u"Edit path "), 0);
}

TEST_F(PathJigsTest, StartAndGripEditsRefuseGuidedVehiclesAndVerticalClearancePaths) {
  PathHeader* path = AddDrivenPath(u"Car", {{20, 0, 0}});
  ASSERT_NE(path, nullptr);
  SlotDouble box(slot::DisplayMsgBox, BoxDouble);
  const struct {
    int32_t SubCommand, Capability, Vertical;
    std::string Box;
  } cases[] = {
      {2040, 4, 0, "Box 10570"}, {4040, 8, 0, "Box 10570"}, {2040, 0, 1, "Box 10593"},
      {4040, 0, 1, "Box 10593"}, {2100, 0, 1, "Box 10593"},
  };
  for (const auto& c : cases) {
    Calls().clear();
    path->SpineVehicle->SpineVehicleCapability = c.Capability;
    path->VerticalClearance = c.Vertical;
    EXPECT_EQ(EditPathCommand(c.SubCommand, path), 1);
    EXPECT_EQ(Calls(), std::vector<std::string>{c.Box}) << c.SubCommand;
  }
  path->SpineVehicle->SpineVehicleCapability = 0;
  path->VerticalClearance = 0;
}

// The listed distances of the outline that placements go to.
std::vector<int32_t> ListedOutlines(const PathHeader* path, int32_t* flags) {
  std::vector<int32_t> listed;
  for (auto* report = static_cast<MainReport*>(path->MainReports.Head); report;
       report = static_cast<MainReport*>(report->Header.Next))
    for (auto* sub = static_cast<SubReport_Header*>(report->SubReports.Head); sub;
         sub = static_cast<SubReport_Header*>(sub->Header.Next)) {
      if (sub->Header.StructID != kSubReportOutlineWithLoci && sub->Header.StructID != kSubReportOutlineWithoutLoci)
        continue;
      *flags = sub->DiscreteOutlineFlags;
      for (auto* o = static_cast<SubReportDiscreteOffset*>(sub->DiscreteOffsets.Head); o;
           o = static_cast<SubReportDiscreteOffset*>(o->Header.Next))
        listed.push_back(o->DiscreteOffset);
      return listed;
    }
  return listed;
}

TEST_F(PathJigsTest, EachPlacedOutlineIsListedOnceAtItsDistance) {
  PathHeader* path = AddDrivenPath(u"Car", {{20, 0, 0}});
  ASSERT_NE(path, nullptr);
  int32_t flags = 0;
  ASSERT_TRUE(ListedOutlines(path, &flags).empty());
  // Two points picked in turn, the first again, then Enter.
  Answer({u":move 15,0", u"15,0", u":move 10,0", u"10,0", u"15,0", u""});
  EXPECT_EQ(EditPathCommand(2063, path), 1);
  const std::vector<int32_t> listed = ListedOutlines(path, &flags);
  ASSERT_EQ(listed.size(), 2u) << Transcript();
  // Listed in the path's stored units, as far along as the picks.
  EXPECT_NEAR(listed[0] * PathScale(path), 10, 0.5);
  EXPECT_NEAR(listed[1] * PathScale(path), 15, 0.5);
  EXPECT_NE(flags & 0x8000, 0);
  EXPECT_EQ(path->OutlineValueCode, 0);
  // No outline is placed at the start, nor without a path or a point.
  EXPECT_EQ(UpdatePathBasedOnOutlineValue(path, FirstPoint(path)), -1);
  EXPECT_EQ(UpdatePathBasedOnOutlineValue(nullptr, LastPoint(path)), -1);
  EXPECT_EQ(UpdatePathBasedOnOutlineValue(path, nullptr), -1);
  EXPECT_EQ(ListedOutlines(path, &flags).size(), 2u);
}

int32_t TrimDouble(PathHeader*, PathPoint* point, int32_t saveUndo) {
  Calls().push_back(std::string("Trim ") + (point ? "point" : "none") + " undo " + std::to_string(saveUndo));
  return 1;
}

TEST_F(PathJigsTest, ATrimKeepsTheUndoSnapshotBeforeDeleting) {
  PathHeader* path = AddDrivenPath(u"Car", {{20, 0, 0}});
  ASSERT_NE(path, nullptr);
  SlotDouble toEnd(slot::DeleteToEndOfPath, TrimDouble);
  SlotDouble fromStart(slot::DeleteFromStartOfPath, TrimDouble);
  for (const int32_t subCommand : {2060, 2061}) {
    Calls().clear();
    Answer({u":move 10,0", u"10,0"});
    EXPECT_EQ(EditPathCommand(subCommand, path), 1);
    EXPECT_EQ(Calls(), std::vector<std::string>{"Trim point undo 1"}) << subCommand;
  }
  // A pick given up trims nothing.
  Calls().clear();
  Answer({u"^C"});
  EXPECT_EQ(EditPathCommand(2061, path), 1);
  EXPECT_TRUE(Calls().empty());
}

int32_t UndoDataDouble(PathHeader*) {
  Calls().push_back("SaveUndo");
  return 1;
}

TEST_F(PathJigsTest, TheGroundProfileStepChangesNothingButTheUndoSnapshot) {
  PathHeader* path = AddDrivenPath(u"Car", {{20, 0, 0}});
  ASSERT_NE(path, nullptr);
  SlotDouble undo(slot::SavePathUndoData, UndoDataDouble);
  const double length = LastPoint(path)->DistanceFromStartofPathInDU;
  Answer({u"5,5"});
  // Nothing was done: the command ends with 0.
  EXPECT_EQ(EditPathCommand(2090, path), 0);
  EXPECT_EQ(Calls(), std::vector<std::string>{"SaveUndo"});
  EXPECT_EQ(LastPoint(path)->DistanceFromStartofPathInDU, length);
  // The answer was not taken.
  ASSERT_FALSE(kovex::ScriptLines().empty());
  kovex::ScriptLines().clear();
}

// ---------------------------------------------------------------------------
// The positioning flag and the marked path point

// The path a drive or placement works on, and its positioning flag as each
// click, start move or options question found it.
PathHeader*& WatchedPath() {
  static PathHeader* path = nullptr;
  return path;
}
std::vector<int32_t>& PositioningSeen() {
  static std::vector<int32_t> seen;
  return seen;
}
int32_t ClickWatchingPositioning(PathHeader*, const sPoint*, int32_t*, int32_t*, int32_t* end, int32_t*) {
  *end = -1;
  PositioningSeen().push_back(WatchedPath()->Positioning);
  return 5;
}
int32_t OptionWatchingPositioning(WindowHandle, int32_t, PathHeader* path, PathHeader** newPath, int32_t* mode) {
  WatchedPath() = path;
  PositioningSeen().push_back(path ? path->Positioning : -1);
  if (newPath) *newPath = nullptr;
  *mode = 1;
  return 1;
}

TEST_F(PathJigsTest, ADrivenPathIsMarkedPositioningOnlyWhileTheDragJigRuns) {
  PathHeader* path = AddDrivenPath(u"Car", {});
  ASSERT_NE(path, nullptr);
  WatchedPath() = path;
  SlotDouble click(slot::CommonClickDriveHandler, ClickWatchingPositioning);
  const struct {
    const char* name;
    std::vector<std::u16string> answers;
  } cases[] = {
      {"finished", {u"30,0", u""}},
      {"cancelled", {u":move 3,3", u"^C"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PositioningSeen().clear();
    Answer(c.answers);
    EXPECT_EQ(DriveCommand(1100, path), 1);
    ASSERT_FALSE(PositioningSeen().empty());
    EXPECT_EQ(PositioningSeen(), std::vector<int32_t>(PositioningSeen().size(), 1));
    EXPECT_EQ(path->Positioning, 0);
  }
  WatchedPath() = nullptr;
}

TEST_F(PathJigsTest, APlacedVehicleIsMarkedPositioningUntilThePlacementEnds) {
  ASSERT_NE(AddDrivenPath(u"Car", {{20, 0, 0}}), nullptr);
  SlotDouble option(slot::GetCommandPathPositionOption, OptionWatchingPositioning);
  PositioningSeen().clear();
  WatchedPath() = nullptr;
  KvEdValue pickBox;
  kvedGetVar(u"PICKBOX", pickBox);
  ASSERT_EQ(kvedSetVar(u"PICKBOX", KvEdValue{int16_t{40}}), kKvNormal);
  Answer({u"Car", u"StartOfPath", u"10,0"});
  EXPECT_EQ(DriveCommand(1100, nullptr), 1) << Transcript();
  kvedSetVar(u"PICKBOX", pickBox);
  // Asked while placing: still positioning; accepted: no longer.
  EXPECT_EQ(PositioningSeen(), std::vector<int32_t>{1});
  ASSERT_NE(WatchedPath(), nullptr);
  EXPECT_EQ(WatchedPath()->Positioning, 0);
  WatchedPath() = nullptr;
}

TEST_F(PathJigsTest, LeavingThePathEditClearsThePositioningFlag) {
  PathHeader* path = AddDrivenPath(u"Car", {{20, 0, 0}});
  ASSERT_NE(path, nullptr);
  const struct {
    const char* name;
    int32_t subCommand;
    std::vector<std::u16string> answers;
  } cases[] = {
      {"after a grip move", 4041, {u"20,0", u"25,0", u""}},
      {"cancelled at the menu", 0, {u"^C"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    path->Positioning = 1;
    Answer(c.answers);
    EditPathCommand(c.subCommand, path);
    EXPECT_EQ(path->Positioning, 0);
  }
}

// What the pick's copy was when its start was moved to a picked point:
// its positioning flag and its marked path point.
struct StartMove {
  int32_t Positioning;
  PathPoint* Marked;
  PathPoint* Picked;
};
std::vector<StartMove>& StartMoves() {
  static std::vector<StartMove> moves;
  return moves;
}
int32_t StartMoveWatched(PathHeader* path, PathPoint* point) {
  StartMoves().push_back({path->Positioning, path->MarkedPathPoint, point});
  return 1;
}

TEST_F(PathJigsTest, APickedPointIsMarkedOnTheShownCopyAndUnmarkedOnThePathAfter) {
  PathHeader* path = AddDrivenPath(u"Car", {{20, 0, 0}});
  ASSERT_NE(path, nullptr);
  SlotDouble move(slot::SetPathStartSettingsFromPathPoint, StartMoveWatched);
  StartMoves().clear();
  // A mark left from before: the pick of a path point clears it.
  path->MarkedPathPoint = FirstPoint(path);
  PathPoint* picked = nullptr;
  Answer({u":move 10,0", u"10,0"});
  ASSERT_EQ(SelectPathPoint(path, nullptr, nullptr, 0, &picked), 1);
  ASSERT_NE(picked, nullptr);
  ASSERT_FALSE(StartMoves().empty());
  for (const StartMove& m : StartMoves()) {
    EXPECT_EQ(m.Positioning, 1);
    EXPECT_EQ(m.Marked, m.Picked);
  }
  EXPECT_EQ(StartMoves().back().Picked, picked);
  EXPECT_EQ(path->MarkedPathPoint, nullptr);
  EXPECT_EQ(path->Positioning, 0);
  // Cancelled at once: nothing picked, the mark cleared all the same.
  path->MarkedPathPoint = FirstPoint(path);
  Answer({u"^C"});
  EXPECT_EQ(SelectPathPoint(path, nullptr, nullptr, 0, &picked), 0);
  EXPECT_EQ(path->MarkedPathPoint, nullptr);
}

// The copy's first section and first point as each move of its start found
// them: what the pick before left.
struct CopyStart {
  int32_t Direction;
  bool Attached;  // the first point belongs to the first section
  bool Detached;  // the first point belongs to no section
};
std::vector<CopyStart>& CopyStarts() {
  static std::vector<CopyStart> starts;
  return starts;
}
int32_t CopyStartWatched(PathHeader* copy, PathPoint*) {
  const PathSection* first = FirstSection(copy);
  const PathPoint* start = FirstPoint(copy);
  CopyStarts().push_back({first ? first->Direction : -1, first && start->Section == first, !start->Section});
  return 1;
}

// A car driven forwards to (20, 0) and back to (10, 0): the vehicle shown
// at a picked point stands as it was driven there, reversing at the end,
// forwards at (5, 0), and at the start of the path it belongs to no section.
TEST_F(PathJigsTest, AVehicleShownAtAPickedPointIsDrivenAsThePathWasThere) {
  PathHeader* path = AddDrivenPath(u"Car", {{20, 0, 0}});
  ASSERT_NE(path, nullptr);
  PathSection* back = CreatePathSection(path, nullptr, nullptr);
  ASSERT_NE(back, nullptr);
  back->Direction = 1;
  ASSERT_EQ(PathCommand(path, '`', 0, 0, 10, 0, 0, back), 1);
  ASSERT_EQ(LastPoint(path)->Section, back);
  SlotDouble move(slot::SetPathStartSettingsFromPathPoint, CopyStartWatched);
  CopyStarts().clear();
  PathPoint* picked = nullptr;
  // Each move shows what the pick before it left: the nearest point to
  // (1, 1) (forwards), the end (reversing), the start, the point nearest to
  // (5, 0) (forwards) and the end again.
  Answer({u":move 1,1", u"EndOf", u":move 1,2", u"StartOf", u":move 1,3", u"PointOn", u":move 5,0", u"EndOf",
          u":move 1,4", u""});
  EXPECT_EQ(SelectPathPoint(path, nullptr, nullptr, 0, &picked), 0);
  ASSERT_EQ(CopyStarts().size(), 5u);
  const struct {
    int32_t Direction;
    bool Attached, Detached;
  } left[] = {{0, true, false}, {1, true, false}, {1, false, true}, {0, true, false}};
  for (size_t i = 0; i < std::size(left); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(CopyStarts()[i + 1].Direction, left[i].Direction);
    EXPECT_EQ(CopyStarts()[i + 1].Attached, left[i].Attached);
    EXPECT_EQ(CopyStarts()[i + 1].Detached, left[i].Detached);
  }
  // The path itself keeps its start free of sections.
  EXPECT_EQ(FirstPoint(path)->Section, nullptr);
  EXPECT_EQ(FirstSection(path)->Direction, 0);
}

TEST_F(PathJigsTest, PlacingAProfileLeavesThePathsMarkedPointAlone) {
  PathHeader* path = AddDrivenPath(u"Car", {{20, 0, 0}});
  ASSERT_NE(path, nullptr);
  ASSERT_EQ(SetActiveGraphOrProfileReport(path, kSubReportProfile), 1);
  PathPoint* mark = LastPoint(path);
  path->MarkedPathPoint = mark;
  sPoint placed{};
  Answer({u":move 5,5", u"7,8"});
  EXPECT_EQ(SelectProfilePoint(path, nullptr, nullptr, 0, &placed), 1);
  EXPECT_EQ(path->MarkedPathPoint, mark);
  path->MarkedPathPoint = nullptr;
}

}  // namespace
