/*
 * Runs an interactive pick of a path point, or of a position for a profile or steering graph
 * report, and returns 1 when accepted, 0 when cancelled and -1 on failure. The entry functions
 * settle which path is used, switch off the host's drawing aids and start the jig. Its acquire
 * loop builds the prompt, runs a drag and either ends or changes mode by the keyword chosen.
 * During a drag, sampler turns the cursor into a point of the base path and update shows the
 * result on a display copy. Points are always looked up on the base path, while the preview is
 * drawn from the shown path, which may be another one.
 */
#include "host/krx/KRX_PickJig.h"

#include <cmath>

#include "Paths.h"
#include "Reports.h"
#include "SpineVehicle.h"
#include "host/krx/KRX_Input.h"
#include "host/krx/KRX_ObjectOps.h"

namespace {

constexpr int32_t kStructIdPath = 203;
constexpr int32_t kNotAPathText = 404;
constexpr int32_t kPointPrompt = 347;
constexpr int32_t kGraphPrompt = 397;
// Shares one table with the zoom modes 2 to 4 and the pick modes from 1308 up, so its value must
// stay clear of both.
constexpr int32_t kAccept = 1;

double Distance2(const sPoint& a, const sPoint& b) {
  return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}

// The position of a graph or profile report, absolute or from the path's
// first point.
KvGePoint3d ReportPosition(const PathHeader* path, const double base[3], int32_t flags) {
  KvGePoint3d at{base[0], base[1], base[2]};
  // Flag 8 makes the stored base an offset from the path's first point; a path without points
  // falls back to absolute coordinates.
  if ((flags & 8) && FirstPoint(path)) {
    const sPoint& first = UnitLocationsOf(FirstPoint(path))[0].Point;
    at.x += first.x;
    at.y += first.y;
  }
  return at;
}

// The inverse of ReportPosition in plan. With flag 8 and a first point at (100,50), a cursor at
// (130,70) is stored as (30,20), and reading it back gives (130,70). Height is dropped.
void SetReportPosition(const PathHeader* path, double base[3], int32_t flags, const KvGePoint3d& at) {
  base[0] = at.x;
  base[1] = at.y;
  base[2] = 0;
  if ((flags & 8) && FirstPoint(path)) {
    const sPoint& first = UnitLocationsOf(FirstPoint(path))[0].Point;
    base[0] -= first.x;
    base[1] -= first.y;
  }
}

// Runs the pick with a selected shown path; the object opened around it.
int32_t RunPick(PathHeader* shown, int32_t drawFlags, PathHeader* base, PathPoint** point, sPoint* sampled) {
  swpaPathPickJig jig;
  const int32_t result = jig.acquire(shown, drawFlags, base);
  // The picked point belongs to the base path, not to the display copy, so it stays usable once
  // the copy is gone. Both outputs are filled even after a cancel, so callers should look at the
  // result first.
  if (point) *point = jig.Picked;
  if (sampled) *sampled = {jig.Sampled.x, jig.Sampled.y, jig.Sampled.z};
  FlushCADGraphics();
  return result;
}

// ORTHOMODE, SNAPMODE and OSMODE are off for a pick and come back after it.
struct PickModes {
  // The guards are members and so are constructed before this body runs; each one holds its
  // variable for the lifetime of the object.
  PickModes() {
    ortho.Set(KvEdValue{int16_t{0}});
    snap.Set(KvEdValue{int16_t{0}});
    osnap.Set(KvEdValue{int16_t{0}});
  }
  HostVariableGuard ortho{u"ORTHOMODE"}, snap{u"SNAPMODE"}, osnap{u"OSMODE"};
};

}  // namespace

int32_t _impSelectPathPoint(PathHeader* path, PathHeader* displayPath, const char16_t* prompt, int32_t drawFlags,
                            PathPoint** point) {
  if (point) *point = nullptr;
  // Without a path the user selects one first; no selection, or an object that is no path, ends
  // with -1. This happens before the drawing aids are switched off.
  if (!path) {
    CorvaldCadEntity* picked = nullptr;
    char16_t error[kJigTextChars] = {};
    GetString(kNotAPathText, error, kJigTextChars, nullptr, nullptr, nullptr, nullptr);
    if (UserSelectCorvaldCadEntity(kStructIdPath, prompt, error, &picked, nullptr) != 1 || !picked) return -1;
    path = AsPathRecord(picked);
    if (!path) return -1;
  }
  int32_t result;
  {
    PickModes modes;
    // The display path is only what is previewed; the point comes from the path itself. The inner
    // block ends the guards before the mark is cleared.
    result = RunPick(displayPath ? displayPath : path, drawFlags, path, point, nullptr);
  }
  // The pick is over: no point of the path stands marked any longer.
  path->MarkedPathPoint = nullptr;
  return result;
}

// Works like the path point pick but hands back the last sampled cursor position instead of a
// point of the path.
int32_t _impSelectProfilePoint(PathHeader* path, PathHeader* displayPath, const char16_t* prompt, int32_t drawFlags,
                               sPoint* picked) {
  if (!path) {
    CorvaldCadEntity* selected = nullptr;
    char16_t error[kJigTextChars] = {};
    GetString(kNotAPathText, error, kJigTextChars, nullptr, nullptr, nullptr, nullptr);
    if (UserSelectCorvaldCadEntity(kStructIdPath, prompt, error, &selected, nullptr) != 1 || !selected) return -1;
    path = AsPathRecord(selected);
    if (!path) return -1;
  }
  PickModes modes;
  return RunPick(displayPath ? displayPath : path, drawFlags, path, nullptr, picked);
}

// Here the base path is always selected by the user, and the shown path is previewed at its
// points. The base path is handed out before the drag, so it is set even when the drag is
// cancelled.
int32_t SelectPathPointForPathPos(PathHeader* shown, const char16_t* prompt, PathHeader** basePath,
                                  PathPoint** point) {
  if (basePath) *basePath = nullptr;
  if (point) *point = nullptr;
  CorvaldCadEntity* picked = nullptr;
  char16_t error[kJigTextChars] = {};
  GetString(kNotAPathText, error, kJigTextChars, nullptr, nullptr, nullptr, nullptr);
  if (UserSelectCorvaldCadEntity(kStructIdPath, prompt, error, &picked, nullptr) != 1 || !AsPathRecord(picked))
    return -1;
  PathHeader* base = AsPathRecord(picked);
  if (basePath) *basePath = base;
  PickModes modes;
  return RunPick(shown, 0, base, point, nullptr);
}

void swpaPathPickJig::BuildOptions() {
  int32_t number = 1;
  // In the two report modes a position is wanted, so the four options that choose a path point are
  // not allowed; the zooms and accept remain.
  const bool graph = Mode == 2023 || Mode == 2029;
  StartJigPrompt(graph ? kGraphPrompt : kPointPrompt, &number, KeyWords, Prompt);
  AppendJigText(Prompt, u"[");
  const struct {
    int32_t Text, Mode;
    bool Allowed, Default;
  } options[] = {
      {398, 1319, !graph, false}, {352, 1308, !graph, false}, {353, 1309, !graph, false},
      {354, 1310, !graph, false}, {355, 2, true, false},      {356, 3, true, false},
      {357, 4, true, false},      {374, kAccept, true, true},
  };
  // Entries left at -1 mark numbers without an option, which acquire then treats as an unexpected
  // result.
  for (int32_t& mode : OptionModes) mode = -1;
  for (const auto& option : options) {
    const int32_t at = AddJigOption(option.Text, option.Allowed, option.Default, &number, KeyWords, Prompt);
    // The option's number is the index, and the drag returns that same number as its status, which
    // leads acquire back to the mode.
    if (at >= 1 && at < static_cast<int32_t>(std::size(OptionModes))) OptionModes[at] = option.Mode;
  }
  AppendJigText(Prompt, u"]:");
}

int32_t swpaPathPickJig::acquire(PathHeader* shownPath, int32_t drawFlags, PathHeader* basePath) {
  Path = shownPath;
  BasePath = basePath;
  if (!ObjectOpens() || !MakeDisplayCopy()) return -1;
  PathHeader* copy = ShownPath();
  // These edits reshape the path, so they are made only on a real copy and never on the path
  // itself.
  if (copy && copy != Path) {
    // The copy shows the outlines asked for, else those a drive shows.
    copy->DragReportFlags[0] =
        drawFlags != 0 ? drawFlags : Settings ? Settings->ActiveSystemSettings.DriveShowReportAOutlinesFlags : 0;
    // The copy shows the vehicle at one position: its start, with one
    // section not driven yet that carries the direction of the point picked.
    if (FirstSection(copy)) PathDropSectionToEnd(copy, FirstSection(copy));
    CreatePathSection(copy, nullptr, nullptr);
  }
  const SubReport_Header* active = shownPath->ActiveSubReport;
  // The active report of the shown path decides what is being placed: a profile, a steering graph
  // or, with neither, the path at its nearest point.
  Mode = active && active->Header.StructID == kSubReportProfile          ? 2023
         : active && active->Header.StructID == kSubReportSteeringGraph ? 2029
                                                                         : 1310;
  RememberedMode = Mode;
  int32_t result = 0;
  for (;;) {
    BuildOptions();
    // Zooms are done between drags and then give way to the last pick mode: a zoom chosen in 1308
    // returns to 1308, not to the starting mode.
    if (Mode == 2 || Mode == 3 || Mode == 4) {
      if (Mode == 2) Zoom(3, 0.5, nullptr);
      if (Mode == 3) Zoom(3, 2.0, nullptr);
      if (Mode == 4) Zoom(2, 0.0, copy);
      Mode = RememberedMode;
      continue;
    }
    if (copy && FirstPoint(copy)) BasePoint = UnitPointAtFirst(copy, 0);
    Cursor = 0;
    Controls = 138;
    Force = 1;
    if (copy && copy != Path) copy->Positioning = 1;
    const DragStatus dragged = RunDrag();
    if (dragged == kNormal) {
      if (Mode == 1308 || Mode == 1309 || Mode == 1310 || Mode == 1319 || Mode == 2023 || Mode == 2029) {
        result = 1;
        break;
      }
      Mode = 0;
    } else if (dragged == kNull || dragged == kCancel) {
      result = 0;
      break;
    } else if (dragged >= 1 && dragged < static_cast<int32_t>(std::size(OptionModes)) &&
               OptionModes[dragged] >= 0) {
      // Accept ends the pick with whatever point or position the last good sample left.
      if (OptionModes[dragged] == kAccept) {
        result = 1;
        break;
      }
      // Only pick modes are remembered; storing a zoom here would make the loop repeat that zoom
      // without end.
      if (OptionModes[dragged] >= 1308) RememberedMode = OptionModes[dragged];
      Mode = OptionModes[dragged];
    } else {
      PrintUnexpectedDragResult(dragged, true);
      result = -1;
      break;
    }
  }
  DropDisplayCopy();
  FlushCADGraphics();
  return result;
}

KvEdJig::DragStatus swpaPathPickJig::sampler() {
  PathPoint* before = Picked;
  const bool forced = Forced();
  PrepareSample();
  KvGePoint3d cursor;
  DragStatus status = acquirePoint(cursor, BasePoint);
  // Compared before Sampled is overwritten, since afterwards the cursor would always seem unmoved.
  const bool moved = cursor.x != Sampled.x || cursor.y != Sampled.y;
  if (status == kNormal) Sampled = {cursor.x, cursor.y, 0};
  // A report follows the cursor itself, so only a still cursor counts as no change, unless a
  // redraw is forced.
  if (status == kNormal && (Mode == 2023 || Mode == 2029) && !moved && !forced) status = kNoChange;
  if (status == kNormal && BasePath) {
    const sPoint at{Sampled.x, Sampled.y, 0};
    switch (Mode) {
      case 1310: ClosestPointOnPath(BasePath, 5, 0, &at, nullptr, nullptr, &Picked); break;
      case 1309: Picked = LastPoint(BasePath); break;
      case 1308: Picked = FirstPoint(BasePath); break;
      case 1319: {
        PathPoint* chosen = nullptr;
        double best = 0;
        for (PathSection* s = FirstSection(BasePath); s && s->StartPoint; s = NextSection(s)) {
          const double d = Distance2(s->StartPoint->Location[s->Direction == 1 ? 1 : 0], at);
          if (!chosen || d < best) {
            chosen = s->StartPoint;
            best = d;
          }
        }
        Picked = chosen ? chosen : FirstPoint(BasePath);
        break;
      }
      default: break;
    }
    // A path pick changes only when another point is found: moving the cursor nearer to the same
    // point causes no redraw.
    if (Mode != 2023 && Mode != 2029 && Picked == before && !forced) status = kNoChange;
  }
  ClearRedrawRequest();
  SetDisplayFlags(true);
  return status;
}

bool swpaPathPickJig::update() {
  PathHeader* copy = ShownPath();
  if (!copy) return false;
  switch (Mode) {
    case 1308:
    case 1309:
    case 1310:
    case 1319:
      // Before any point has been found there is nothing to place, but the copy is still
      // displayed.
      if (!Picked) break;
      Force = 0;
      copy->MarkedPathPoint = Picked;
      SetPathStartSettingsFromPathPoint(copy, Picked);
      // The vehicle stands at the point as it was driven there: a point of a
      // reversing section shows a reversing vehicle. The path itself is never
      // changed here.
      if (PathPoint* start = FirstPoint(copy); start && copy != Path) {
        PathSection* first = FirstSection(copy);
        if (Picked->Section && first) {
          first->Direction = Picked->Section->Direction;
          // The start is tied to the copy's own section, which only takes over the direction; the
          // picked point's section belongs to the base path.
          start->Section = first;
        } else {
          start->Section = nullptr;
        }
      }
      break;
    case 2023:
    case 2029: {
      Force = 0;
      SubReport_Header* active = copy->ActiveSubReport;
      // The report's type is checked again on the copy because the casts below rely on it; on a
      // mismatch nothing moves.
      if (Mode == 2023 && active && active->Header.StructID == kSubReportProfile) {
        auto* profile = static_cast<SubReport_Profile*>(active);
        SetReportPosition(copy, profile->BasePoint, profile->DisplayFlags, Sampled);
      } else if (Mode == 2029 && active && active->Header.StructID == kSubReportSteeringGraph) {
        auto* graph = static_cast<SubReport_SteeringGraph*>(active);
        SetReportPosition(copy, graph->BasePoint, graph->DisplayFlags, Sampled);
      }
      break;
    }
    default: break;
  }
  SetDisplayFlags(true);
  return true;
}

// Makes the file-local conversion available to other files, so that reading and writing a position
// follow the same rule.
KvGePoint3d PickReportPosition(const PathHeader* path, const double base[3], int32_t flags) {
  return ReportPosition(path, base, flags);
}

void SetPickReportPosition(const PathHeader* path, double base[3], int32_t flags, const KvGePoint3d& at) {
  SetReportPosition(path, base, flags, at);
}
