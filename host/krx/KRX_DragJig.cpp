/*
 * Runs the interactive drive of a path as a loop over Mode, which ends at 1 (finished) or 2
 * (cancelled or failed). DragDriveCommand hands the path to acquire, and each pass there rebuilds
 * the options, carries out the mode and, where the mode needs pointing, runs a drag on a display
 * copy. During the drag sampler reads the cursor and update applies the trial step to the shown
 * path. update also leaves UnitNumber and Mode behind, and acquire chooses the next mode from them
 * and the drag's answer.
 */
#include "host/krx/KRX_DragJig.h"

#include <cmath>
#include <numbers>

#include "FollowPts.h"
#include "Paths.h"
#include "host/krx/KRX_AnimationView.h"
#include "host/krx/KRX_Input.h"
#include "host/krx/KRX_ObjectOps.h"

namespace {

constexpr int32_t kDrivePrompt = 367;
constexpr int32_t kLineBearingText = 370;
constexpr int32_t kPickLinePrompt = 443;
constexpr int32_t kNoLineError = 444;
constexpr int32_t kGuidedVehicleMessage = 10570;
constexpr int32_t kFinish = 1;
constexpr int32_t kClickHandled = 5;

// Modes that wait for pointing; the others do their work at once and count as answered with
// kNormal.
bool Drags(int32_t mode) { return mode == 0 || mode == 1100 || mode == 1101 || mode == 1108 || mode == 1109; }

// Chosen as an option, one of these stores the interrupted mode in RememberedMode, so that acquire
// can go back to it.
bool RemembersMode(int32_t mode) {
  switch (mode) {
    case 1107: case 2000: case 2006: case 2007: case 2010: case 2011: case 2012: case 4060: return true;
    default: return false;
  }
}

// Drops the preset bearing and the pick state; PickedDriveBearing and its active flag stay as they
// are.
void ClearBearingPick() {
  if (!Settings) return;
  Settings->PresetDriveBearingAdjust = 0;
  Settings->PresetDriveBearingActive = 0;
  Settings->DriveBearingPickState = 0;
}

// Squared distance, enough for comparing. The foot point is held within the segment: for (13,4)
// against (0,0)-(10,0), t is 1.3, cut to 1, which gives 9 + 16 = 25. A segment of no length is
// measured at its start.
double Distance2ToSegment(const sPoint& p, const sPoint& a, const sPoint& b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length2 = dx * dx + dy * dy;
  double t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0;
  t = t < 0 ? 0 : t > 1 ? 1 : t;
  const double x = a.x + t * dx - p.x, y = a.y + t * dy - p.y;
  return x * x + y * y;
}

int32_t CountSections(const PathHeader* path) {
  int32_t count = 0;
  for (PathSection* s = path ? FirstSection(path) : nullptr; s; s = NextSection(s)) ++count;
  return count;
}

}  // namespace

// Fails for fewer than two points. The bearing runs from the segment's second point back to its
// first, so (0,0)-(10,0) gives pi.
bool BearingOfNearestSegment(const LinkedList* points, const sPoint& picked, double* bearing) {
  const auto* first = points ? static_cast<const FollowPts*>(points->Head) : nullptr;
  if (!first || !NextFollowPts(first)) return false;
  const FollowPts* nearest = first;
  const double dx = first->Point.x - picked.x, dy = first->Point.y - picked.y;
  double best = dx * dx + dy * dy;
  for (const FollowPts* p = first; NextFollowPts(p); p = NextFollowPts(p)) {
    const double d = Distance2ToSegment(picked, p->Point, NextFollowPts(p)->Point);
    // Strictly less, so at a shared corner the earlier segment wins: with (0,0), (10,0), (10,10)
    // and a pick at (12,-1) both segments are 5 away and the first one gives the bearing.
    if (d < best) {
      best = d;
      nearest = p;
    }
  }
  const FollowPts* next = NextFollowPts(nearest);
  if (!next) return false;
  if (bearing) *bearing = std::atan2(nearest->Point.y - next->Point.y, nearest->Point.x - next->Point.x);
  return true;
}

int32_t DragDriveCommand(PathHeader** path, int32_t subCommand) {
  if (!path || !*path) return -1;
  HostVariableGuard ortho(u"ORTHOMODE");
  ortho.Set(KvEdValue{int16_t{0}});
  swpaPathDragJig jig;
  jig.Path = *path;
  if (!jig.ObjectOpens()) return -1;
  // Finished, cancelled or ended by an unexpected answer, the drive goes on
  // to its menu; only a path that cannot be worked on is a failure.
  jig.acquire(*path, subCommand);
  return 1;
}

// OptionModes ties an option's position in the prompt to its mode, and acquire looks up the drag's
// answer in it. Positions without an option stay -1, which acquire treats as an unexpected answer.
void swpaPathDragJig::BuildOptions() {
  int32_t number = 1;
  StartJigPrompt(kDrivePrompt, &number, KeyWords, Prompt);
  AppendJigText(Prompt, u"[");
  const bool undo = Settings && Settings->UndoTransactionCount > 2;
  const struct {
    int32_t Text, Mode;
    bool Allowed, Default;
  } options[] = {
      {368, 1100, true, false},  {830, 1101, true, false}, {370, 1115, true, false},
      {604, 2010, true, false},  {606, 2011, true, false}, {608, 2012, true, false},
      {837, 2007, true, false},  {838, 4060, true, false}, {371, 2006, true, false},
      {372, 1107, FirstSection(Path) != nullptr, false},   {850, 2000, undo, false},
      {610, kFinish, true, true},
  };
  for (int32_t& mode : OptionModes) mode = -1;
  for (const auto& option : options) {
    const int32_t at = AddJigOption(option.Text, option.Allowed, option.Default, &number, KeyWords, Prompt);
    if (at >= 1 && at < static_cast<int32_t>(std::size(OptionModes))) OptionModes[at] = option.Mode;
  }
  AppendJigText(Prompt, u"]:");
}

// The old preset and pick state go first, so a pick that fails leaves the state at 0. The follow
// points are released whatever the outcome.
void swpaPathDragJig::PickLineBearing() {
  KillValuePromptDialog();
  ClearBearingPick();
  LinkedList points{};
  sPoint picked{};
  int32_t option = 0;
  PathHeader* pickedPath = nullptr;
  const int32_t result = UserSelectObjectToFollow(0, 0, nullptr, kPickLinePrompt, kNoLineError, &option, &points,
                                                  &picked, &pickedPath, nullptr, nullptr);
  double bearing = 0;
  if (result == 1 && BearingOfNearestSegment(&points, picked, &bearing) && Settings) {
    Settings->PickedDriveBearingActive = 1;
    Settings->PickedDriveBearing = bearing;
    Settings->DriveBearingPickState = 1;
  }
  ReleaseFollowPoints(&points);
}

int32_t swpaPathDragJig::acquire(PathHeader* path, int32_t subCommand) {
  Path = path;
  // Refused before Positioning is set, so there is nothing to put back. Past this point every way
  // out must go through the closing steps below the loop.
  if (!ObjectOpens()) return -1;
  Path->Positioning = 1;
  HostVariableGuard angleBase(u"ANGBASE"), angleDirection(u"ANGDIR");
  kvedSSSetFirst(nullptr, nullptr);
  HighlightPath(Path, 1);
  // A drive that continues a path starts in the direction of its last section; a path without
  // sections starts with 0.
  ActiveDirection = LastSection(Path) ? LastSection(Path)->Direction : 0;
  Mode = subCommand;
  UnitNumber = -1;
  int32_t result = 1;
  while (Mode != 1 && Mode != 2) {
    ShowTutorPage(nullptr, Mode);
    SetPathStatusText(Path, 1);
    BuildOptions();
    bool drags = Drags(Mode);
    switch (Mode) {
      case 1100:
      case 1101:
        if (IsGuidedVehicle(Path)) {
          ShowStopBox(kGuidedVehicleMessage);
          // Without a drag, mode 0 falls to the default case of the switch on the answer, which
          // ends the drive with 1.
          Mode = 0;
          drags = false;
          break;
        }
        BasePoint = UnitPointAtLast(Path, 0);
        Cursor = 0;
        Controls = 138;
        ShowValuePromptDialog(nullptr, Mode);
        break;
      case 0:
        BasePoint = UnitPointAtFirst(Path, 0);
        Cursor = 7;
        break;
      case 1107:
        MarkSubCommandForUndo(1107);
        SavePathUndoData(Path);
        PathDropSection(Path, LastSection(Path), 1);
        CommitAndRedraw(false, true);
        break;
      case 1108:
      case 1109:
        // UnitNumber 0 moves the whole path by a point, while a number n from 1 up turns the unit
        // with index n - 1 by an angle.
        if (UnitNumber != 0) {
          SetAngleBaseForUnit(Path, UnitNumber - 1);
          BasePoint = UnitPointAtLast(Path, UnitNumber - 1 < 0 ? 0 : UnitNumber - 1);
        } else {
          BasePoint = UnitPointAtLast(Path, 0);
        }
        Cursor = 0;
        KillValuePromptDialog();
        break;
      case 1115: PickLineBearing(); break;
      case 2000:
        SubCommandUndo();
        CommitAndRedraw(false, true);
        break;
      case 2006:
      case 2007:
      case 4060:
        ConfigurePath(nullptr, Path, Mode);
        CommitAndRedraw(false, true);
        break;
      case 2010: Zoom(3, 0.5, nullptr); break;
      case 2011: Zoom(3, 2.0, nullptr); break;
      case 2012: Zoom(2, 0.0, Path); break;
      default: break;
    }
    Force = 1;
    DragStatus dragged = kNormal;
    if (drags) {
      // update resets the shown path to this count before each trial, so it must be taken before
      // the drag adds sections.
      SectionsAtStart = CountSections(Path);
      if (!MakeDisplayCopy()) {
        result = -1;
        Mode = 2;
        // Leaves the loop, not a switch, so the closing steps still run.
        break;
      }
      dragged = RunDrag();
      // Done before the answer is examined, so a cancelled drag gets it as well as a finished one.
      angleBase.Reapply();
      angleDirection.Reapply();
      DropDisplayCopy();
    }
    if (dragged == kNormal) {
      // A committed step that leaves the path in an error is the drive's
      // failure, told at the click that made it.
      switch (Mode) {
        case 1108:
          CommitAndRedraw(true, true);
          ReportDriveEndingInError(Path);
          Mode = 1100;
          break;
        case 1109:
          CommitAndRedraw(true, true);
          ReportDriveEndingInError(Path);
          Mode = 1101;
          break;
        case 1100:
          // The click fell on a unit: nothing is committed yet, and the next pass moves or turns
          // that unit until a second click commits it.
          if (UnitNumber >= 0) {
            Mode = 1108;
          } else {
            CommitAndRedraw(true, true);
            ReportDriveEndingInError(Path);
          }
          break;
        case 1101:
          if (UnitNumber >= 0) {
            Mode = 1109;
          } else {
            CommitAndRedraw(true, true);
            ReportDriveEndingInError(Path);
            // A preset bearing serves one committed step and must not steer the next.
            ClearBearingPick();
          }
          break;
        case 1115: Mode = 1101; break;
        default:
          // A zoom chosen in 1101 ends here with Mode 2010 and goes back to 1101. Without a
          // remembered mode the drive finishes.
          if (RememberedMode && RemembersMode(Mode) && Mode != 2000) {
            Mode = RememberedMode;
          } else {
            Mode = 1;
            result = 1;
          }
          break;
      }
    } else if (dragged == kNull) {
      // A null answer while a unit is held only lets go of it and returns to the drive mode; in
      // other modes it finishes the drive.
      if (Mode == 1108 || Mode == 1109) {
        Mode = Mode == 1108 ? 1100 : 1101;
        UnitNumber = -1;
        CommitAndRedraw(false, true);
      } else {
        Mode = 1;
        result = 1;
      }
    } else if (dragged == kCancel) {
      Mode = 2;
      result = 0;
    } else if (dragged >= 1 && dragged < static_cast<int32_t>(std::size(OptionModes)) &&
               OptionModes[dragged] >= 0) {
      const int32_t chosen = OptionModes[dragged];
      if (chosen == kFinish) {
        Mode = 1;
        result = 1;
      } else {
        // Must come before Mode is overwritten, or the interrupted mode is lost.
        if (RemembersMode(chosen)) RememberedMode = Mode;
        Mode = chosen;
      }
    } else {
      PrintUnexpectedDragResult(dragged, false);
      Mode = 2;
      result = -1;
    }
  }
  KillValuePromptDialog();
  Path->Positioning = 0;
  HighlightPath(Path, 1);
  RedrawPath(Path);
  MakeCurrentSelectionSetEqualCorvaldCadEntity(reinterpret_cast<CorvaldCadEntity*>(Path));
  FlushCADGraphics();
  SetPathStatusText(Path, 1);
  return result;
}

KvEdJig::DragStatus swpaPathDragJig::sampler() {
  DragStatus status = kCancel;
  switch (Mode) {
    case 1100:
    case 1101: status = SamplePoint(); break;
    case 0:
      status = SamplePoint();
      if (status == kNormal) status = kNoChange;
      break;
    case 1108:
    case 1109: status = UnitNumber != 0 ? SampleAngle() : SamplePoint(); break;
    // Holds between update's switch to 1115 and the keyword that ends the drag; cursor moves in
    // that time are reported as no change.
    case 1115:
      status = SamplePoint();
      if (status == kNormal) status = kNoChange;
      break;
    default: ClearRedrawRequest(); break;
  }
  SetDisplayFlags(true);
  return status;
}

bool swpaPathDragJig::update() {
  PathHeader* path = ShownPath();
  if (!path) return false;
  bool noFastDraw = false;
  PathSection* drawn = nullptr;
  if (Mode == 1100 || Mode == 1101) {
    // A display copy takes the real path's steering angles before each trial, so one trial's
    // steering does not carry over into the next.
    if (path != Path && FirstPoint(path) && FirstPoint(Path)) {
      FirstPoint(path)->PhysicalSteeringAngle = FirstPoint(Path)->PhysicalSteeringAngle;
      FirstPoint(path)->VirtualSteeringAngle = FirstPoint(Path)->VirtualSteeringAngle;
    }
    InteractiveDriveHandlerResetPath(path, SectionsAtStart);
    const sPoint at{Sampled.x, Sampled.y, 0};
    int32_t next = Mode, end = -1, snapped = 0;
    const int32_t handled = CommonClickDriveHandler(path, &at, &ActiveDirection, &next, &end, &snapped);
    // The value from the last trial before the click is what acquire reads to tell a grabbed unit
    // (0 or more) from a plain drive step (-1).
    UnitNumber = end;
    noFastDraw = snapped != 0;
    if (handled != kClickHandled) {
      int32_t command = Mode;
      InteractiveDriveHandler(path, &command, &ActiveDirection, &at, &drawn);
      if (command == 1115) Mode = 1115;
    }
    if (Mode == 1115) {
      char16_t text[kJigTextChars] = {}, keyword[kJigTextChars] = {};
      // BuildOptions uses the same text for option 1115, so the keyword sent is one the prompt
      // knows; the two must change together.
      GetString(kLineBearingText, text, kJigTextChars, nullptr, nullptr, nullptr, nullptr);
      MakeKeyWordFromOption(text, keyword);
      // The keyword ends the running drag with the line pick.
      SendToKOVEX(std::u16string(keyword) + u"\n");
    } else {
      Force = 0;
    }
  } else if (Mode == 1108 || Mode == 1109) {
    const int32_t units = UnitCountOf(path);
    if (UnitNumber == 0) {
      const sPoint to{Sampled.x, Sampled.y, 0};
      MoveCorvaldCadEntityViaPoints(reinterpret_cast<CorvaldCadEntity*>(path), nullptr, &to);
    } else if (UnitNumber == 1) {
      PathCommand(path, '>', 0, TurnWithinOneTurn(SampledAngle + std::numbers::pi), 0, 0, 0, nullptr);
    } else if (UnitNumber >= 2 && UnitNumber <= units) {
      // The sampled angle counts from the unit ahead: for UnitNumber 3 the unit with index 2 gets
      // the angle of index 1 plus the sample, so 0.5 and 0.25 make 0.75. A number above the unit
      // count turns nothing.
      PathCommand(path, '>', UnitNumber - 1, TurnWithinOneTurn(UnitAngleAtFirst(path, UnitNumber - 2) + SampledAngle),
                  0, 0, 0, nullptr);
    }
  }
  // A snapped trial is drawn in full. Otherwise a display copy draws fast from the section the
  // handler returned, or from its last section if there was none.
  if (noFastDraw) {
    path->HostData.FastDrawing = 0;
    path->HostData.IsDragging = 0;
    path->FastDrawSection = nullptr;
  } else {
    SetDisplayFlags(path != Path);
    if (path != Path) path->FastDrawSection = drawn ? drawn : LastSection(path);
  }
  SetPathStatusText(path, 1);
  return true;
}
