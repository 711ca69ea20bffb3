/*
 * Places a new vehicle through a loop over Mode in acquire. createPath makes the path object
 * first; then each round builds the prompt, prepares the mode and either drags, does a one-off
 * step such as a zoom or a copied start, or asks the options dialog, until Mode is 1 (accepted) or
 * 2 (ended). In a drag, sampler reads a point or an angle, update applies it to the shown path,
 * and acquire turns the drag's result into the next mode. Inserted tells whether a placement was
 * committed; with the result it decides if the object is kept or deleted.
 */
#include "host/krx/KRX_PositionJig.h"

#include <string>

#include "DrawingSettings.h"
#include "Paths.h"
#include "SpineVehicle.h"
#include "VehicleSelection.h"
#include "host/krx/KRX_ObjectOps.h"
#include "host/krx/KRX_PickJig.h"
#include "kovex/kved.h"

namespace {

constexpr int32_t kStructIdPath = 203;

// The outlines a path shows while it is driven.
int32_t DriveOutlineFlags() { return Settings ? Settings->ActiveSystemSettings.DriveShowReportAOutlinesFlags : 0; }
constexpr int32_t kOptionsPrompt = 347;
constexpr int32_t kPickUnitPrompt = 362;
constexpr int32_t kNotAnotherPathText = 364;
constexpr int32_t kSelectPathPrompt = 365;
constexpr int32_t kStartOfPathPrompt = 614;
constexpr int32_t kEndOfPathPrompt = 612;
// The keyword option that accepts the vehicle.
constexpr int32_t kAccept = 1;

// Mode 0 drags too, but update has no case for it: the vehicle keeps its start and a click just
// leads to the options.
bool Drags(int32_t mode) { return mode == 0 || (mode >= 2040 && mode <= 2044); }
// The range has to match the cases of RunViewStep. acquire runs a mode inside it and goes back to
// the remembered mode; a mode that no case handles goes to the options dialog.
bool IsViewStep(int32_t mode) { return mode >= 2010 && mode <= 2016; }

// The view steps of the drive menus: zoom mode, value, with the path.
void RunViewStep(int32_t mode, PathHeader* path) {
  switch (mode) {
    case 2010: Zoom(3, 0.5, nullptr); break;
    case 2011: Zoom(3, 2.0, nullptr); break;
    case 2012: Zoom(2, 0.0, path); break;
    case 2013: Zoom(1, 0.0, path); break;
    // The value is pi / 4, so 2014 and 2015 pass 45 degrees with opposite signs.
    case 2014: Zoom(1, 0.7853981633974483, path); break;
    case 2015: Zoom(1, -0.7853981633974483, path); break;
    case 2016: Zoom(5, 0.0, path); break;
    default: break;
  }
}

std::u16string VehicleStatus(const PathHeader* path) {
  std::u16string text = u"Vehicle = ";
  if (path && path->SpineVehicle) text += path->SpineVehicle->VehicleName;
  return text;
}

}  // namespace

// Modes 1100 and 1101 share a bit. With mode 1102, for example, acquire tests ShowDialogs & 8; a
// mode outside the table gives 0, and the first placement then ends without the options.
int32_t PositionAskMoreBit(int32_t driveMode) {
  switch (driveMode) {
    case 1102: return 8;
    case 1100:
    case 1101: return 16;
    case 1105: return 32;
    case 1112: return 64;
    default: return 0;
  }
}

int32_t PositionVehicleCommand(PathHeader** path, VehicleSelection* vehicle, int32_t driveMode) {
  // Cleared before the checks, so the caller holds no stale path after the -1 return either.
  if (path) *path = nullptr;
  if (!path || !vehicle) return -1;
  HostVariableGuard ortho(u"ORTHOMODE");
  ortho.Set(KvEdValue{int16_t{0}});
  swpaPathPositionJig jig;
  return jig.acquire(path, vehicle, driveMode);
}

int32_t swpaPathPositionJig::createPath(VehicleSelection* vehicle) {
  PathHeader* made = nullptr;
  // The path's object is made once for the placement, with its vehicle, on
  // its base layer.
  if (CreatePathInDrawing(&made, vehicle, 0, 0, 1) != 1 || !made) return -1;
  Path = made;
  // While it is placed the vehicle shows the outlines a drive shows.
  Path->DragReportFlags[0] = DriveOutlineFlags();
  // Nothing is committed yet; an object still in this state at the end of acquire is deleted.
  Inserted = 0;
  return 1;
}

void swpaPathPositionJig::BuildOptions() {
  int32_t number = 1;
  StartJigPrompt(kOptionsPrompt, &number, KeyWords, Prompt);
  AppendJigText(Prompt, u"[");
  const bool multiUnit = UnitCountOf(Path) > 1;
  const bool undo = Settings && Settings->UndoTransactionCount > 3;
  const struct {
    int32_t Text, Mode;
    bool Allowed, Default;
  } options[] = {
      {348, 2040, true, false},
      {349, 2044, Inserted != 0, false},
      {350, 2043, Inserted != 0, false},
      {351, 2041, Inserted != 0 && multiUnit, false},
      {616, 1308, PathsAtStart, false},
      {617, 1309, PathsAtStart, false},
      {618, 1310, PathsAtStart, false},
      {619, 2010, true, false},
      {620, 2011, true, false},
      {622, 4060, Inserted != 0, false},
      {623, 2007, Inserted != 0, false},
      {829, 2000, Inserted != 0 && undo, false},
      {361, kAccept, true, true},
  };
  // A drag reports a chosen option by its number, which acquire looks up in this table. The
  // numbers are given out anew for each prompt, so the old modes are cleared; -1 marks a number
  // without an option.
  for (int32_t& mode : OptionModes) mode = -1;
  for (const auto& option : options) {
    // Slot 0 stays unused, so the 16 slots hold 15 options. One numbered beyond that would be
    // shown, but choosing it would end the command as an unexpected result.
    const int32_t at = AddJigOption(option.Text, option.Allowed, option.Default, &number, KeyWords, Prompt);
    if (at >= 1 && at < static_cast<int32_t>(std::size(OptionModes))) OptionModes[at] = option.Mode;
  }
  AppendJigText(Prompt, u"]:");
}

void swpaPathPositionJig::Commit() {
  Inserted = 1;
  CommitAndRedraw(true, false);
}

bool swpaPathPositionJig::CopyStartFrom(PathHeader* other, PathPoint* point) {
  if (!other || other == Path || !point) return false;
  // The mark comes before the start is changed, and while Mode still holds the copy command;
  // acquire sets Mode to 0 only after the return.
  MarkSubCommandForUndo(Mode);
  Inserted = 1;
  SetPathStartSettingsFromPathPoint(Path, point);
  CommitAndRedraw(false, false);
  return true;
}

// Path becomes null with the deletion, so a second call does nothing and the end of acquire skips
// its work on the object.
void swpaPathPositionJig::DiscardObject() {
  if (!Path) return;
  Path->InEdit = 0;
  CorvaldCadEntity* record = reinterpret_cast<CorvaldCadEntity*>(Path);
  DeleteCorvaldCadEntity(&record);
  Path = nullptr;
}

bool swpaPathPositionJig::AskOptions(int32_t* result) {
  int32_t chosen = 0;
  PathHeader* replacement = nullptr;
  const int32_t answer = GetCommandPathPositionOption(nullptr, DriveMode, Path, &replacement, &chosen);
  *result = answer;
  // Another answer than 1 becomes the result of acquire, and Mode 2 stands for a command that
  // ended without acceptance.
  if (answer != 1) {
    Mode = 2;
    return false;
  }
  if (replacement && replacement != Path) {
    // Another vehicle: the object of this one goes.
    DiscardObject();
    // The replacement counts as placed, so it can be accepted even if the first vehicle was never
    // put down.
    Path = replacement;
    Inserted = 1;
    CommitAndRedraw(false, false);
  }
  Mode = chosen;
  return true;
}

int32_t swpaPathPositionJig::acquire(PathHeader** path, VehicleSelection* vehicle, int32_t driveMode) {
  DriveMode = driveMode;
  // Decides whether a first placement that ends with the heading goes on to the options or is
  // accepted at once.
  const bool askMore =
      Settings && (Settings->ActiveSystemSettings.ShowDialogs & PositionAskMoreBit(driveMode)) != 0 &&
      PositionAskMoreBit(driveMode) != 0;
  *path = nullptr;
  // Looked up before createPath adds an object of this kind; afterwards the new path itself would
  // count, and the options that copy from another path would be offered in a drawing without one.
  PathsAtStart = CorvaldCadEntityExistsInDrawing(CurrentDrawingSettingsPtr(), kStructIdPath) == 1;
  HostVariableGuard angleBase(u"ANGBASE"), angleDirection(u"ANGDIR");
  StartUndoBlock();
  if (createPath(vehicle) != 1) return -1;
  UnitNumber = -1;
  Path->Positioning = 1;
  Mode = 2040;
  OrientationFixed = 0;
  bool firstPlacement = true;
  int32_t result = 1;
  while (Mode != 1 && Mode != 2) {
    ShowTutorPage(nullptr, Mode);
    // The unit number lives only from the pick in 2041 to the turn in 2042; each other mode drops
    // it, so the next 2041 asks again.
    if (Mode != 2042) UnitNumber = -1;
    BuildOptions();
    // Read anew in each round, because the options dialog can replace Path with another vehicle.
    const int32_t units = UnitCountOf(Path);
    bool goToOptions = false;
    // Prepare the mode.
    switch (Mode) {
      case 0:
      case 2040:
      case 2044:
        BasePoint = UnitPointAtFirst(Path, 0);
        Cursor = Mode == 0 ? 8 : 0;
        Controls = 138;
        break;
      case 2043:
        BasePoint = SteeredAxlePoint(Path);
        SetAngleBaseForSteering(Path);
        Cursor = 0;
        break;
      case 2041:
        // A pick is needed only with more than two units. With two, the choice is clear:
        // UnitNumber is -1 here, becomes 2 - 1 = 1, and the case runs on into 2042.
        if (UnitNumber <= 0 && units > 2) {
          StartJigPrompt(kPickUnitPrompt, nullptr, nullptr, Prompt);
          BasePoint = UnitPointAtFirst(Path, 0);
          Cursor = 8;
          break;
        }
        Mode = 2042;
        if (UnitNumber < 0) UnitNumber = units - 1;
        [[fallthrough]];
      case 2042:
        UnitNumber = ClampUnitNumber(Path, UnitNumber);
        BasePoint = UnitPointAtFirst(Path, UnitNumber);
        SetAngleBaseForUnit(Path, UnitNumber);
        Cursor = 0;
        break;
      case 1308:
      case 1309: {
        kv_name picked = {0, 0};
        KvGePoint3d at;
        char16_t prompt[kJigTextChars] = {};
        GetString(Mode == 1308 ? kStartOfPathPrompt : kEndOfPathPrompt, prompt, kJigTextChars, nullptr, nullptr,
                  nullptr, nullptr);
        bool taken = false;
        if (kvedEntSel(prompt, picked, at) == kKvNormal) {
          KvDbObjectId id;
          KvDbEntity* object = nullptr;
          if (kvdbGetObjectId(id, picked) == Kv::eOk && kvdbOpenObject(object, id, Kv::kForRead) == Kv::eOk) {
            PathHeader* other = AsPathRecord(CoreRecordOfEntity(object));
            object->close();
            if (other && other != Path)
              taken = CopyStartFrom(other, Mode == 1308 ? FirstPoint(other) : LastPoint(other));
          }
        }
        // Without a usable path the drag that was interrupted is resumed.
        if (!taken) {
          DisplayCADResourceIDText(kNotAnotherPathText);
          Mode = RememberedMode;
          continue;
        }
        // A start copied from another path is a placement: the options follow.
        Mode = 0;
        goToOptions = true;
        break;
      }
      case 1310: {
        PathHeader* other = nullptr;
        PathPoint* point = nullptr;
        char16_t prompt[kJigTextChars] = {};
        GetString(kSelectPathPrompt, prompt, kJigTextChars, nullptr, nullptr, nullptr, nullptr);
        // Only the result 1 counts: after Enter, point may still hold the last one sampled, and it
        // must not be copied.
        const bool taken = SelectPathPointForPathPos(Path, prompt, &other, &point) == 1 && CopyStartFrom(other, point);
        Mode = taken ? 0 : RememberedMode;
        if (taken) {
          goToOptions = true;
          break;
        }
        continue;
      }
      case 2000:
        SubCommandUndo();
        if (Inserted) CommitAndRedraw(false, false);
        Mode = RememberedMode;
        continue;
      case 2005:
        Mode = RememberedMode;
        continue;
      case 2007:
      case 4060:
        ConfigurePath(nullptr, Path, Mode);
        if (Inserted) CommitAndRedraw(false, false);
        Mode = RememberedMode;
        continue;
      default:
        if (IsViewStep(Mode)) {
          RunViewStep(Mode, Path);
          Mode = RememberedMode;
          continue;
        }
        // A mode without a case of its own would leave nothing to drag, so the user is asked
        // again.
        goToOptions = true;
        break;
    }
    if (!goToOptions) {
      Force = 1;
      if (!Drags(Mode)) continue;
      if (!MakeDisplayCopy()) {
        result = -1;
        Mode = 2;
        break;
      }
      if (PathHeader* shown = ShownPath(); shown != Path) shown->DragReportFlags[0] = DriveOutlineFlags();
      const bool status = Mode >= 2040 && Mode <= 2044;
      if (status) DisplayCADStatus(-1, VehicleStatus(Path).c_str());
      const DragStatus dragged = RunDrag();
      if (status) DisplayCADStatus(-1, nullptr);
      angleBase.Reapply();
      angleDirection.Reapply();
      DropDisplayCopy();
      // Interpret the result.
      if (dragged == kNormal) {
        switch (Mode) {
          case 2040:
            Commit();
            // The location handler may settle the heading along with the position, and the vehicle
            // is then finished. Otherwise a first placement goes on to the heading (2044), and a
            // later move returns to the options.
            if (OrientationFixed) {
              Mode = 1;
              result = 1;
            } else if (firstPlacement) {
              Mode = 2044;
            } else {
              goToOptions = true;
            }
            break;
          case 2041: Mode = 2042; break;
          case 2042:
            // With three or more units the user goes on to pick the next one, until Enter or
            // another option leaves the mode.
            Commit();
            if (units > 2)
              Mode = 2041;
            else
              goToOptions = true;
            break;
          case 2043:
            Commit();
            goToOptions = true;
            break;
          case 2044:
            Commit();
            if (firstPlacement && !askMore) {
              Mode = 1;
              result = 1;
            } else {
              goToOptions = true;
            }
            break;
          default:
            if (Inserted) CommitAndRedraw(false, false);
            goToOptions = true;
            break;
        }
      } else if (dragged == kNull) {
        // Enter leads to the options, also before the first placement; the step below then commits
        // the vehicle where it stands.
        if (Inserted || firstPlacement) {
          goToOptions = true;
        } else {
          Mode = 2;
          result = 0;
        }
      } else if (dragged == kCancel) {
        Mode = 2;
        result = 0;
      } else if (dragged >= 1 && dragged < static_cast<int32_t>(std::size(OptionModes)) &&
                 OptionModes[dragged] >= 0) {
        if (OptionModes[dragged] == kAccept) {
          Mode = 1;
          result = 1;
        } else {
          // One-off steps such as a zoom return to this mode when they are done.
          RememberedMode = Mode;
          Mode = OptionModes[dragged];
        }
      } else {
        PrintUnexpectedDragResult(dragged, false);
        Mode = 2;
        result = -1;
      }
    }
    if (goToOptions) {
      // The options: a vehicle never placed is placed where it stands.
      if (firstPlacement && Mode == 2040) Commit();
      firstPlacement = false;
      if (!AskOptions(&result)) break;
      if (Mode == 1) result = 1;
    }
  }
  // The dialog can answer 1 and still choose mode 2, which counts as cancelled.
  if (result == 1 && Mode == 2) result = 0;
  // The marks of the placement come off before the last commit, so the kept object does not carry
  // them into the drive.
  if (Path) {
    Path->HostData.IsDragging = 0;
    Path->HostData.InJig = 0;
    Path->Positioning = 0;
    Path->DragReportFlags[0] = 0;
  }
  // The object survives only when it was placed and accepted. One never placed is deleted, and a
  // result of 1 turns into -1; one placed but then cancelled or failed is deleted with its result
  // unchanged.
  if (!Inserted) {
    DiscardObject();
    if (result == 1) result = -1;
  } else if (result == 1) {
    CommitAndRedraw(false, false);
  } else {
    DiscardObject();
  }
  if (result != 1) Path = nullptr;
  MakeCurrentSelectionSetEqualCorvaldCadEntity(reinterpret_cast<CorvaldCadEntity*>(Path));
  FlushCADGraphics();
  *path = Path;
  StartUndoBlock();
  return result;
}

// The mode decides what the cursor means: a point for moving or picking a unit, an angle for
// articulation and steering, a heading for 2044. Another mode samples nothing and reports cancel.
KvEdJig::DragStatus swpaPathPositionJig::sampler() {
  DragStatus status = kCancel;
  switch (Mode) {
    case 0:
    case 2040:
    case 2041: status = SamplePoint(); break;
    case 2042:
    case 2043: status = SampleAngle(); break;
    case 2044: status = SampleHeading(); break;
    default: ClearRedrawRequest(); break;
  }
  SetDisplayFlags(true);
  return status;
}

// Works on the shown path, which may be a display copy instead of Path. Without a path it returns
// false and leaves Force set.
bool swpaPathPositionJig::update() {
  PathHeader* path = ShownPath();
  if (!path) return false;
  switch (Mode) {
    case 2040: {
      // Overwritten with each sampled point, so acquire sees whether the heading was settled at
      // the last position, not at an earlier one.
      int32_t fixed = 0;
      const sPoint at{Sampled.x, Sampled.y, Sampled.z};
      CommonInitalPathLocationHandler(path, &at, &fixed);
      OrientationFixed = fixed;
      break;
    }
    // Moves nothing; it only notes the unit nearest the cursor for 2042 to turn.
    case 2041: UnitNumber = NearestUnitToPoint(path, Sampled); break;
    case 2042: SetUnitAngle(path, UnitNumber, SampledAngle); break;
    case 2043: SetInitialSteering(path, SampledAngle); break;
    case 2044: SetInitialHeading(path, SampledAngle); break;
    default: break;
  }
  Force = 0;
  if (path != Path) path->HostData.IsDragging = 1;
  return true;
}
