/*
 * Runs the edit commands of a path as a loop over Mode, the number of the current step; 1 and 2
 * end it. Each turn of acquire checks the guards, sets prompt and base point, and then either acts
 * at once or drags a display copy. During a drag sampler turns the cursor into Sampled or
 * SampledAngle and update applies that to the shown path; after it the change is committed and the
 * next mode chosen. BuildMenu fills MenuModes, which translates positions both for the menu and
 * for keywords typed during a drag. Two-part edits hand their first point on through
 * TransformBase.
 */
#include "host/krx/KRX_EditJig.h"

#include <numbers>

#include "Grips.h"
#include "Paths.h"
#include "Reports.h"
#include "host/krx/KRX_Input.h"
#include "host/krx/KRX_ObjectOps.h"
#include "host/krx/KRX_PickJig.h"

namespace {

constexpr int32_t kStructIdPath = 203;
constexpr int32_t kSelectPathPrompt = 365;
constexpr int32_t kNotAPathError = 403;
constexpr int32_t kMenuPrompt = 375;
constexpr int32_t kGuidedVehicleMessage = 10570;
constexpr int32_t kVerticalClearanceMessage = 10593;
// Shares its value with the finished state of Mode, so choosing it in the menu ends the loop.
constexpr int32_t kFinish = 1;
// What the user-interface module's outline hook draws while an outline is placed.
constexpr int16_t kOutlinePlacement = 2063;

std::u16string TextOfId(int32_t id) {
  char16_t text[kJigTextChars] = {};
  GetString(id, text, kJigTextChars, nullptr, nullptr, nullptr, nullptr);
  return text;
}

// The modes that need the cursor. A mode found neither here nor in NoDrag ends the command as not
// done, so a new step has to be added to one of the two.
bool Drags(int32_t mode) {
  switch (mode) {
    case 0: case 2023: case 2026: case 2029: case 2032: case 2040: case 2041: case 2042: case 2043: case 2044:
    case 4010: case 4040: case 4041: case 4042: case 4050: case 4052: case 4080: case 4082:
      return true;
    default: return false;
  }
}

// The modes whose work is complete once the switch in acquire has run. They are committed without
// a drag.
bool NoDrag(int32_t mode) {
  switch (mode) {
    case 1107: case 2000: case 2001: case 2006: case 2007: case 2008: case 2060: case 2061: case 2062: case 2063:
    case 2100: case 4020: case 4030: case 4060:
      return true;
    default: return mode >= 2010 && mode <= 2016;
  }
}

// Null when the pick does not succeed; callers have to test for it.
PathHeader* SelectPath() {
  CorvaldCadEntity* picked = nullptr;
  const std::u16string prompt = TextOfId(kSelectPathPrompt), error = TextOfId(kNotAPathError);
  if (UserSelectCorvaldCadEntity(kStructIdPath, prompt.c_str(), error.c_str(), &picked, nullptr) != 1) return nullptr;
  return AsPathRecord(picked);
}

// The angles are pi/4 radians, 45 degrees, one way and the other. The first two steps pass no path
// to Zoom.
void RunViewStep(int32_t mode, PathHeader* path) {
  switch (mode) {
    case 2010: Zoom(3, 0.5, nullptr); break;
    case 2011: Zoom(3, 2.0, nullptr); break;
    case 2012: Zoom(2, 0.0, path); break;
    case 2013: Zoom(1, 0.0, path); break;
    case 2014: Zoom(1, 0.7853981633974483, path); break;
    case 2015: Zoom(1, -0.7853981633974483, path); break;
    case 2016: Zoom(5, 0.0, path); break;
    default: break;
  }
}

// Callers cast the result to the type of the kind they asked for, which holds only because the
// StructID is compared here.
SubReport_Header* ActiveReportOfKind(const PathHeader* path, int32_t kind) {
  SubReport_Header* active = path ? path->ActiveSubReport : nullptr;
  return active && active->Header.StructID == kind ? active : nullptr;
}

// Modes 2023 and 2026 look for the profile, other modes for the steering graph. When the active
// report is of another kind or there is none, the drag starts from the point of unit 0.
KvGePoint3d GraphPosition(const PathHeader* path, int32_t mode) {
  if (SubReport_Header* active = ActiveReportOfKind(path, mode == 2023 || mode == 2026 ? kSubReportProfile
                                                                                         : kSubReportSteeringGraph)) {
    if (active->Header.StructID == kSubReportProfile) {
      auto* profile = static_cast<SubReport_Profile*>(active);
      return PickReportPosition(path, profile->BasePoint, profile->DisplayFlags);
    }
    auto* graph = static_cast<SubReport_SteeringGraph*>(active);
    return PickReportPosition(path, graph->BasePoint, graph->DisplayFlags);
  }
  return UnitPointAtFirst(path, 0);
}

int32_t Trim(PathHeader* path, bool toStart) {
  PathPoint* point = nullptr;
  const int32_t result = SelectPathPoint(path, path, nullptr, 0, &point);
  // A pick that succeeds without giving a point also ends here, with nothing deleted.
  if (result != 1 || !point) return result;
  // The undo snapshot is kept before anything is deleted.
  if (toStart)
    DeleteFromStartOfPath(path, point, 1);
  else
    DeleteToEndOfPath(path, point, 1);
  // Written to the drawing before the redraw, so the path is stored in its shortened form first.
  WritePathToDrawing(path, 1);
  RedrawPath(path);
  return result;
}

}  // namespace

int32_t TrimPathToStart(PathHeader* path) { return Trim(path, true); }
int32_t TrimPathToEnd(PathHeader* path) { return Trim(path, false); }

int32_t _impEditPathCommand(int32_t subCommand, PathHeader* path) {
  if (!path) path = SelectPath();
  if (!path) return -1;
  OpenPathForEdit(path);
  // The snapshot is taken before the jig runs, so that it holds the path as it was before the
  // first step.
  SavePathUndoData(path);
  swpaPathEditJig jig;
  // The run's own answer: 1 done, 0 given up (a cancel, or a step this jig
  // has none for), -1 failed. A driving script goes on only after a 1, so a
  // cancel must not be reported as done.
  const int32_t result = jig.acquire(subCommand, path);
  // Closes jig.Path and not the local path, because the run may have moved on to a copy or another
  // path, or set it to null after deleting or exploding.
  ClosePathAfterEdit(jig.Path);
  return result;
}

void swpaPathEditJig::BuildMenu() {
  int32_t number = 1;
  StartJigPrompt(kMenuPrompt, &number, KeyWords, Prompt);
  AppendJigText(Prompt, u"[");
  const bool editing = Path != nullptr;
  // Undo is offered from a count of 3 upwards, the same limit as in the drive menu.
  const bool undo = Settings && Settings->UndoTransactionCount > 2;
  // The menu rows: text id, the mode the choice starts, whether it is offered now, and whether it
  // is the default. Turning a unit needs at least two units, and finishing is offered even without
  // a path.
  const struct {
    int32_t Text, Mode;
    bool Allowed, Default;
  } options[] = {
      {376, 4041, editing, false},
      {870, 2040, editing, false},
      {871, 2044, editing, false},
      {872, 2043, editing, false},
      {877, 2041, editing && UnitCountOf(Path) > 1, false},
      {377, 2060, editing, false},
      {378, 2061, editing, false},
      {379, 4050, editing, false},
      {380, 4010, editing, false},
      {381, 4020, editing, false},
      {382, 4030, editing, false},
      {878, 4060, editing, false},
      {879, 2000, undo, false},
      {880, kFinish, true, true},
  };
  // Positions that get no option keep -1, which the readers of MenuModes take as no valid choice.
  for (int32_t& mode : MenuModes) mode = -1;
  for (const auto& option : options) {
    // The returned position is the index into MenuModes. One outside the array is not stored.
    const int32_t at = AddJigOption(option.Text, option.Allowed, option.Default, &number, KeyWords, Prompt);
    if (at >= 1 && at < static_cast<int32_t>(std::size(MenuModes))) MenuModes[at] = option.Mode;
  }
  AppendJigText(Prompt, u"]:");
}

// Returns true when the loop should run the new Mode. On false the edit is over, with Mode at 1
// for finished or 2 for given up or failed, and *result holds the answer for the caller.
bool swpaPathEditJig::NextFromMenu(bool oneShot, int32_t* result) {
  // A one-step run does not ask again; it ends as done.
  if (oneShot) {
    Mode = 1;
    *result = 1;
    return false;
  }
  // Bit 4 of ShowDialogs selects the edit dialog; the drive loop tests bit 2 for its own.
  if (Settings && (Settings->ActiveSystemSettings.ShowDialogs & 4)) {
    int32_t chosen = 0;
    PathHeader* path = Path;
    if (GetCommandEditOption(nullptr, &path, &chosen) == 0) {
      Mode = 2;
      *result = 0;
      return false;
    }
    // The dialog gets the pointer by address and may change it, so it is read back before the
    // commit.
    Path = path;
    if (Path) CommitAndRedraw(false, true);
    Mode = chosen;
    if (Mode == 1) *result = 1;
    return Mode != 1;
  }
  BuildMenu();
  int32_t chosen = 0;
  const int32_t answer = UserSelectCommand(KeyWords, Prompt, &chosen);
  // A position without a mode behind it counts as a failure, -1; an answer other than 1 counts as
  // given up, 0. Both leave Mode at 2.
  if (answer != 1 || chosen < 1 || chosen >= static_cast<int32_t>(std::size(MenuModes)) || MenuModes[chosen] < 0) {
    Mode = 2;
    *result = answer == 1 ? -1 : 0;
    return false;
  }
  Mode = MenuModes[chosen];
  if (Mode == kFinish) *result = 1;
  return Mode != kFinish;
}

int32_t swpaPathEditJig::acquire(int32_t subCommand, PathHeader* path) {
  Path = path;
  // Nothing has been changed yet at this point, so a path that does not open ends the run with no
  // cleanup.
  if (!ObjectOpens()) return -1;
  // These guards span the whole run, while those for the snap settings are made anew in each turn.
  HostVariableGuard angleBase(u"ANGBASE"), angleDirection(u"ANGDIR");
  kvedSSSetFirst(nullptr, nullptr);
  HighlightPath(Path, 1);
  // A caller's own sub-command runs without the menu. Sub-command 0 asks for the first step
  // instead of running mode 0.
  const bool oneShot = subCommand != 0;
  // A report left active by an earlier run must not become the target of a graph or profile drag.
  Path->ActiveSubReport = nullptr;
  Mode = subCommand;
  int32_t result = 1;
  bool showMenu = subCommand == 0;
  while (Mode != 1 && Mode != 2) {
    if (Path) Path->HostData.GripsCurrent = 0;
    ShowTutorPage(nullptr, Mode);
    if (Path) SetPathStatusText(Path, 1);
    if (showMenu) {
      showMenu = false;
      if (!NextFromMenu(false, &result)) break;
      continue;
    }
    // Rebuilt in each turn, because a step may have changed the path or the undo count, and with
    // them the positions that a keyword typed during the drag refers to.
    BuildMenu();
    HostVariableGuard snap(u"SNAPMODE"), osnap(u"OSMODE");
    // The guards of the start and grip edits.
    const bool startEdit = Mode == 1107 || Mode == 2040 || Mode == 2041 || Mode == 2043 || Mode == 2044 ||
                           Mode == 4040 || Mode == 4041;
    if (startEdit && IsGuidedVehicle(Path)) {
      ShowStopBox(kGuidedVehicleMessage);
      if (!NextFromMenu(oneShot, &result)) break;
      continue;
    }
    // Mode 2100 is refused in addition here, for a path that is itself a vertical clearance.
    if ((startEdit || Mode == 2100) && Path && Path->VerticalClearance) {
      ShowStopBox(kVerticalClearanceMessage);
      if (!NextFromMenu(oneShot, &result)) break;
      continue;
    }
    bool finish = false;
    switch (Mode) {
      case 0:
        BasePoint = UnitPointAtFirst(Path, 0);
        Cursor = 0;
        break;
      case 1107:
        MarkSubCommandForUndo(1107);
        // The snapshot comes before the section is dropped; taken afterwards it would hold the
        // path already shortened.
        SavePathUndoData(Path);
        PathDropSection(Path, LastSection(Path), 1);
        break;
      case 2000:
        SubCommandUndo();
        if (!Path) DropCADTempGraphics();
        FlushCADGraphics();
        break;
      case 2001:
        // The current path is closed before another one is picked. The one picked becomes Path for
        // the rest of the run and is the one closed at the end.
        ClosePathAfterEdit(Path);
        if (PathHeader* other = SelectPath()) {
          Path = other;
          OpenPathForEdit(Path);
        }
        break;
      case 2006:
      case 2007:
      case 4060: ConfigurePath(nullptr, Path, Mode); break;
      case 2008: SelectPathPoint(Path, Path, nullptr, 0, nullptr); break;
      case 2026:
      case 2032:
        // Makes the profile or the steering graph the active report first; the modes below move
        // the report that is already active.
        SetActiveGraphOrProfileReport(Path, Mode == 2026 ? kSubReportProfile : kSubReportSteeringGraph);
        [[fallthrough]];
      case 2023:
      case 2029:
        StartJigPrompt(386, nullptr, nullptr, Prompt);
        BasePoint = GraphPosition(Path, Mode);
        // Grid and object snap are off while a report is dragged, so that it follows the cursor
        // freely. Both are restored after the drag.
        snap.Set(KvEdValue{int16_t{0}});
        osnap.Set(KvEdValue{int16_t{0}});
        break;
      case 2040:
        StartJigPrompt(388, nullptr, nullptr, Prompt);
        BasePoint = UnitPointAtFirst(Path, 0);
        break;
      case 2041:
        // With one or two units there is nothing to pick: the last unit is taken, number 1 of two
        // or 0 of one, and the turning step follows at once. With three or more the user picks the
        // unit first.
        if (UnitCountOf(Path) <= 2) {
          Mode = 2042;
          UnitNumber = UnitCountOf(Path) - 1;
        } else {
          StartJigPrompt(362, nullptr, nullptr, Prompt);
          BasePoint = UnitPointAtFirst(Path, 0);
          Cursor = 8;
          break;
        }
        [[fallthrough]];
      case 2042:
        // The number may be left over from an earlier step or be -1 after a grip edit, so it is
        // brought into the path's range before use.
        UnitNumber = ClampUnitNumber(Path, UnitNumber);
        StartJigPrompt(401, nullptr, nullptr, Prompt);
        BasePoint = UnitPointAtFirst(Path, UnitNumber);
        SetAngleBaseForUnit(Path, UnitNumber);
        Cursor = 0;
        break;
      case 2043:
        StartJigPrompt(384, nullptr, nullptr, Prompt);
        BasePoint = SteeredAxlePoint(Path);
        SetAngleBaseForSteering(Path);
        break;
      case 2044:
        StartJigPrompt(383, nullptr, nullptr, Prompt);
        BasePoint = UnitPointAtFirst(Path, 0);
        break;
      case 2060: TrimPathToStart(Path); break;
      case 2061: TrimPathToEnd(Path); break;
      case 2062: HandlePathExportCommand(Path); break;
      case 2063: {
        // While the outline is placed, the user-interface module draws the
        // path as the placement shows it.
        Path->OutlineValueCode = kOutlinePlacement;
        ShowOutlinePromptDialog(Path);
        PathPoint* picked = nullptr;
        // Each successful pick applies the outline and commits it; the first pick that does not
        // return 1 ends the placement.
        while (SelectPathPoint(Path, Path, nullptr, 0, &picked) == 1) {
          UpdatePathBasedOnOutlineValue(Path, picked);
          // The placement code is cleared for the commit, so that the path is redrawn in its
          // normal form, and set again for the next pick.
          Path->OutlineValueCode = 0;
          CommitAndRedraw(false, true);
          Path->OutlineValueCode = kOutlinePlacement;
          picked = nullptr;
        }
        // Must be cleared whichever way the picking ended, or the path would go on being drawn as
        // in a placement.
        Path->OutlineValueCode = 0;
        KillOutlinePromptDialog();
        break;
      }
      case 2100:
        MarkSubCommandForUndo(2100);
        SavePathUndoData(Path);
        CheckPathClearance(Path, 1);
        break;
      case 4010: {
        // The original is closed before it is copied. After a successful copy Path is the new
        // record, so the drag and the commit act on the copy and the original stays where it was.
        ClosePathAfterEdit(Path);
        CorvaldCadEntity* copy = nullptr;
        if (CopyCorvaldCadEntity(&copy, reinterpret_cast<CorvaldCadEntity*>(Path), 1) == 1 && AsPathRecord(copy)) {
          Path = AsPathRecord(copy);
        }
        OpenPathForEdit(Path);
        StartJigPrompt(385, nullptr, nullptr, Prompt);
        BasePoint = UnitPointAtFirst(Path, 0);
        break;
      }
      case 4020:
      case 4030: {
        CorvaldCadEntity* record = reinterpret_cast<CorvaldCadEntity*>(Path);
        Path->InEdit = 0;
        if (Mode == 4020)
          DeleteCorvaldCadEntity(&record);
        else
          ExplodeCorvaldCadEntity(&record);
        // The record is gone, so the pointer is cleared: the cleanup at the end and the caller's
        // closing must not use it.
        Path = nullptr;
        finish = true;
        break;
      }
      case 4040:
      case 4041:
        StartJigPrompt(390, nullptr, nullptr, Prompt);
        BasePoint = UnitPointAtFirst(Path, 0);
        // Cleared before the list is released, because it points at a grip in that list. The list
        // is then built again from the path as it now stands.
        Path->HostData.CurrentGrip = nullptr;
        ReleaseDwgEntityGripList(&Path->HostData.GripList);
        DefinePathGrips(Path, 0.0, &Path->HostData.GripList);
        break;
      case 4042:
      case 4052:
        StartJigPrompt(387, nullptr, nullptr, Prompt);
        // The point that update stored during the first part of the edit: the grip picked in 4040
        // or 4041, or the base point picked in 4050.
        BasePoint = TransformBase;
        break;
      case 4050:
        StartJigPrompt(389, nullptr, nullptr, Prompt);
        BasePoint = UnitPointAtFirst(Path, 0);
        break;
      case 4080:
        StartJigPrompt(392, nullptr, nullptr, Prompt);
        BasePoint = UnitPointAtFirst(Path, 0);
        break;
      case 4082:
        StartJigPrompt(391, nullptr, nullptr, Prompt);
        // The centre picked in step 4080.
        BasePoint = TransformBase;
        break;
      default:
        if (Mode >= 2010 && Mode <= 2016) RunViewStep(Mode, Path);
        break;
    }
    if (finish) {
      Mode = 1;
      result = 1;
      break;
    }
    if (!NoDrag(Mode) && !Drags(Mode)) {
      // A sub-command without a step of its own (the ground profile) changes
      // nothing and ends as not done.
      Mode = 2;
      result = 0;
      break;
    }
    Force = 1;
    DragStatus dragged = kNormal;
    if (Drags(Mode) && Path) {
      // While a unit is being picked, the copy shows only the start of the path.
      StartOnly = Mode == 2041;
      // Without a display copy the drag cannot run, so the step ends as failed and the path keeps
      // its state.
      if (!MakeDisplayCopy()) {
        Mode = 2;
        result = -1;
        break;
      }
      dragged = RunDrag();
      // Steps 2042 and 2043 work with an angle base of their own, so the guarded values are
      // applied again after each drag and not only at the end of the run.
      angleBase.Reapply();
      angleDirection.Reapply();
      DropDisplayCopy();
    } else if (NoDrag(Mode) && Path) {
      CommitAndRedraw(false, true);
    }
    // Restored before the commit and the next prompt, so that later picks work with the user's
    // snap settings.
    snap.Restore();
    osnap.Restore();
    if (dragged == kNormal) {
      switch (Mode) {
        case 1107: case 2005: case 2006: case 2007: case 4060:
        case 2010: case 2011: case 2012: case 2013: case 2014: case 2015: case 2016:
          if (Path) CommitAndRedraw(false, true);
          // Set when the property pages were opened from within a drag. If 4060 is typed during
          // 2040, the run shows the pages and then comes back to 2040 without the menu.
          if (RememberedMode) {
            Mode = RememberedMode;
            RememberedMode = 0;
            continue;
          }
          // A break here would leave only the switch, so the end of the run is reached by a jump.
          if (!NextFromMenu(oneShot, &result)) goto leave;
          continue;
        case 2023: case 2026: case 2029: case 2032: case 2040: case 2043: case 2044: case 4010: case 4052:
        case 4082:
          CommitAndRedraw(true, true);
          if (!NextFromMenu(oneShot, &result)) goto leave;
          continue;
        // The picked unit is in UnitNumber by now; the next turn of the loop turns it.
        case 2041: Mode = 2042; continue;
        case 2042:
          CommitAndRedraw(true, true);
          // With three or more units the run goes back to picking, so several units can be turned
          // one after another. It ends by a keyword, an empty answer or a cancel.
          if (UnitCountOf(Path) > 2) {
            Mode = 2041;
            continue;
          }
          if (!NextFromMenu(oneShot, &result)) goto leave;
          continue;
        case 4040:
        case 4041: Mode = 4042; continue;
        case 4042:
          CommitAndRedraw(true, true);
          // Forgets the unit and goes back to picking a grip, so grips can be moved repeatedly
          // without the menu in between.
          UnitNumber = -1;
          Mode = 4041;
          continue;
        // The first point only set TransformBase and changed nothing in the path, so there is
        // nothing to commit before the second part. The same holds for 4080.
        case 4050: Mode = 4052; continue;
        case 4080: Mode = 4082; continue;
        case 2062: case 4020: case 4030:
          Mode = 1;
          result = 1;
          goto leave;
        default:
          if (!NextFromMenu(oneShot, &result)) goto leave;
          continue;
      }
    } else if (dragged == kNull) {
      // An empty answer during a report drag deactivates the report before the next step is
      // chosen.
      if ((Mode == 2023 || Mode == 2029 || Mode == 2032) && Path) Path->ActiveSubReport = nullptr;
      if (!NextFromMenu(oneShot, &result)) break;
    } else if (dragged == kCancel) {
      Mode = 2;
      result = 0;
    } else if (dragged >= 1 && dragged < static_cast<int32_t>(std::size(MenuModes)) && MenuModes[dragged] >= 0) {
      if (MenuModes[dragged] == kFinish) {
        Mode = 1;
        result = 1;
      } else {
        // Only the property pages return to the interrupted step; other choices replace it.
        if (MenuModes[dragged] == 4060) RememberedMode = Mode;
        Mode = MenuModes[dragged];
      }
    } else {
      PrintUnexpectedDragResult(dragged, false);
      Mode = 2;
      result = -1;
    }
  }
leave:
  if (Path) {
    Path->Positioning = 0;
    HighlightPath(Path, 1);
    RedrawPath(Path);
    SetPathStatusText(Path, 1);
    Path->ActiveSubReport = nullptr;
    // As above, the pointer into the grip list is cleared before the list is released.
    Path->HostData.CurrentGrip = nullptr;
    ReleaseDwgEntityGripList(&Path->HostData.GripList);
  }
  MakeCurrentSelectionSetEqualCorvaldCadEntity(reinterpret_cast<CorvaldCadEntity*>(Path));
  FlushCADGraphics();
  return result;
}

KvEdJig::DragStatus swpaPathEditJig::sampler() {
  // Stays in force for a mode without sampling, so such a drag ends at once as cancelled.
  DragStatus status = kCancel;
  switch (Mode) {
    case 2044: status = SampleHeading(); break;
    case 0: case 2023: case 2026: case 2029: case 2032: case 2040: case 2041: case 4010: case 4042: case 4050:
    case 4052: case 4080:
      status = SamplePoint();
      break;
    case 4040:
    case 4041: {
      const bool forced = Forced();
      PrepareSample();
      KvGePoint3d cursor;
      status = acquirePoint(cursor, BasePoint);
      if (status == kNormal && Path) {
        // Height is dropped: grips are looked up and stored in plan, at z = 0.
        const sPoint at{cursor.x, cursor.y, 0};
        // With a grip at the cursor the sample jumps to the grip's own point, so the base point
        // handed on to the move lies exactly on the grip.
        if (DwgEntityGrip* grip = SelectDwgEntityGrip(&Path->HostData.GripList, &at, 0.0))
          cursor = {grip->Point.x, grip->Point.y, 0};
        // Compared after the jump to the grip, so moving about near one grip counts as no change.
        // A forced sample is passed on even when the point is the same.
        if (!forced && cursor.x == Sampled.x && cursor.y == Sampled.y)
          status = kNoChange;
        else
          Sampled = {cursor.x, cursor.y, 0};
      }
      ClearRedrawRequest();
      break;
    }
    case 2042:
    case 2043:
    case 4082: status = SampleAngle(); break;
    default: ClearRedrawRequest(); break;
  }
  return status;
}

bool swpaPathEditJig::update() {
  PathHeader* path = ShownPath();
  if (!path) return false;
  // The copy is filled again from Path at each update, so a change applies to the original state
  // and does not add up. With base (0,0) and samples (5,0) and then (7,0), the copy stands at 7
  // and not at 12.
  if (path != Path) {
    path->HostData.InJig = 1;
    ClonePathData(path, Path, StartOnly ? 0 : 1, 1, 0);
    // Removes the sections from the first one on, which leaves the vehicle at its start.
    if (StartOnly && FirstSection(path)) PathDropSectionToEnd(path, FirstSection(path));
  }
  bool dragFlags = true;
  const sPoint at{Sampled.x, Sampled.y, 0};
  switch (Mode) {
    case 2023:
    case 2026:
      // When no report of this kind is active there is nothing to move, and the path is shown as
      // it is.
      if (auto* profile = static_cast<SubReport_Profile*>(ActiveReportOfKind(path, kSubReportProfile)))
        SetPickReportPosition(path, profile->BasePoint, profile->DisplayFlags, Sampled);
      break;
    case 2029:
    case 2032:
      if (auto* graph = static_cast<SubReport_SteeringGraph*>(ActiveReportOfKind(path, kSubReportSteeringGraph)))
        SetPickReportPosition(path, graph->BasePoint, graph->DisplayFlags, Sampled);
      break;
    case 2040:
    case 4010:
      MoveCorvaldCadEntityViaPoints(reinterpret_cast<CorvaldCadEntity*>(path), nullptr, &at);
      dragFlags = Mode != 2040;
      break;
    case 2041:
      // Kept for step 2042, which turns this unit.
      UnitNumber = NearestUnitToPoint(path, Sampled);
      // The copy shows the outlines a drive shows, where the unit is picked.
      if (path != Path && Settings)
        path->DragReportFlags[0] = Settings->ActiveSystemSettings.DriveShowReportAOutlinesFlags;
      break;
    case 2042: SetUnitAngle(path, UnitNumber, SampledAngle); break;
    case 2043: SetInitialSteering(path, SampledAngle); break;
    case 2044: SetInitialHeading(path, SampledAngle); break;
    case 4040:
    case 4041:
      // Holds the grip's own point when the sampler found one, and becomes the base point of step
      // 4042.
      TransformBase = Sampled;
      Path->HostData.CurrentGrip = SelectDwgEntityGrip(&Path->HostData.GripList, &at, 0.0);
      dragFlags = false;
      break;
    case 4042: {
      // The grip at the jig's base point, on the path being changed.
      if (!path->HostData.GripList.Grips.Head) DefinePathGrips(path, 0.0, &path->HostData.GripList);
      const sPoint from{BasePoint.x, BasePoint.y, 0};
      // The grip is found again by its position, because CurrentGrip of Path points into the list
      // of Path and not into that of the copy.
      if (DwgEntityGrip* grip = SelectDwgEntityGrip(&path->HostData.GripList, &from, 0.0)) {
        path->HostData.CurrentGrip = grip;
        MovePathGrip(path, grip, &at);
      }
      break;
    }
    case 4050:
    // Only remembers the point; the path stays as it is until the second part of the move or
    // rotation.
    case 4080: TransformBase = Sampled; break;
    case 4052: {
      const sPoint from{TransformBase.x, TransformBase.y, 0};
      // Moves from the stored base point to the cursor, so the shift is the difference between the
      // two, not a jump to the cursor.
      MoveCorvaldCadEntityViaPoints(reinterpret_cast<CorvaldCadEntity*>(path), &from, &at);
      dragFlags = false;
      break;
    }
    case 4082: {
      const sPoint about{TransformBase.x, TransformBase.y, 0};
      RotateCorvaldCadEntity(reinterpret_cast<CorvaldCadEntity*>(path), &about, SampledAngle);
      dragFlags = false;
      break;
    }
    default: break;
  }
  if (dragFlags) {
    SetDisplayFlags(path != Path);
    if (Mode != 4042 && path != Path) path->FastDrawSection = FirstSection(path);
  } else {
    // Whole-path moves, rotations and grip picks are shown without the drag display, so flags left
    // from an earlier step are cleared.
    path->HostData.IsDragging = 0;
    path->HostData.FastDrawing = 0;
  }
  SetPathStatusText(path, 1);
  // The forced first sample has been shown; from here a sample has to differ from the last one to
  // cause a redraw.
  Force = 0;
  return true;
}
