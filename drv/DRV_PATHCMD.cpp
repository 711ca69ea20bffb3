// The command layer of a path: the one-character commands that change its
// start, steering, unit headings, direction and targets; the recalculation
// that re-drives every section from a given one; the hand-over of a section
// to the stepping of its command; the removal of the last step; the merging
// of short target sections; and placing a path at a point and heading.
#include <algorithm>
#include <array>
#include <cmath>

#include "clay/CLAY_Text.h"
#include "clay/CLAY_sChar.h"
#include "drv/DRV_PATH.h"
#include "drv/DRV_PATHCMD.h"
#include "drv/DRV_SectionSteps.h"
#include "lib_geom.h"
#include "platform/clock.h"

namespace {

// Changes to a path enter through PathCommand, which edits the first point or a section and, where
// the geometry is affected, runs RecalculatePath. That drives the sections in list order through
// CalculateSectionSteps, which picks a stepper from the tables filled by RegisterSectionStepping,
// so steppers must be registered before a path that needs them is driven. The first failing
// section stops the drive, and the failed flag is set on it and on those behind it. If short
// sections were seen before a failed drive, OptimizePath may merge them and the drive is tried
// once more.
constexpr char kSource[] = "..\\drv\\DRV_PATHCMD";
// Bit in ControlEntity::Flags; entries without it are passed over when a section's controlling
// object is looked up by ID.
constexpr int32_t kControllingLink = 2;

// The stepping of each command that has one of its own, and of
// vertical-clearance paths; the drives register theirs.
std::array<SectionStepper, kCommandVertical + 1> steppers{};
// Null until registered; until then CalculateSectionSteps answers -1 for vertical-clearance
// sections.
SectionStepper verticalStepper = nullptr;

// During a drag OptimizePath neither asks nor reports: it goes straight to merging.
bool ShowsMessages(const PathHeader* path) { return !path->DragInProgress; }

void PrintMessage(int32_t id, const char16_t* insert = nullptr) {
  char16_t text[512];
  if (GetQZCoreString(id, text, sizeof text, insert, nullptr, nullptr, nullptr) != 1) return;
  DisplayCADText(text);
  DisplayCADText(u"\n");
}

// The section a target command works on: the last one while it is fresh or
// has no command yet, else a new one at the end.
PathSection* CurrentSection(PathHeader* path) {
  PathSection* last = LastSection(path);
  if (last && ((last->StatusFlags & kSectionFresh) || last->Command == kCommandNone)) return last;
  return CreatePathSection(path, nullptr, nullptr);
}

// Changed angles of the first point must reach its spine points before the drive, because the
// later points are built on them. Linked objects are not updated from here.
int32_t RestartFromFirst(PathHeader* path) {
  CalculateSpinePointsFromAngles(path, FirstPoint(path), 1);
  return RecalculatePath(path, nullptr, 1, 0, 0, 0);
}

// The plan distance a section drives to its target, for the optimisation.
double TargetLength(const PathSection* section) {
  // A requested length other than zero wins over the measured distance. The fallback -1 means that
  // no start is known: RecalculatePath then ignores the section, and OptimizePath counts it as
  // length 0.
  if (section->RequestedLengthInDU != 0) return section->RequestedLengthInDU;
  const sPoint* from = nullptr;
  // In reverse the distance is measured from the second path line point. Without a start point,
  // the target of the section before stands in for it.
  if (section->StartPoint)
    from = &section->StartPoint->Location[section->Direction == kReverse ? 1 : 0];
  else if (const PathSection* before = PreviousSection(section))
    from = &before->RequestedPoint;
  return from ? Distance2D(from, &section->RequestedPoint) : -1;
}

// Step 2 of a recalculation: the objects this path controls are brought up
// to date instead; true when any was.
bool UpdateLinkedObjects(PathHeader* path, PathSection* from, int32_t* status) {
  HostInterfaceData& host = path->HostData;
  DrawingSettings* settings = host.DrawingSettings;
  if (!settings || !host.ControlEntities.Head || host.UpdateGuard || host.IsInternal) return false;
  // An update that leads back into this path's recalculation finds the guard set and drives the
  // sections normally instead of recursing. The function must not return before the guard is
  // cleared again below.
  host.UpdateGuard = 1;
  for (void* item = host.ControlEntities.Head; item; item = HeaderOf(item)->Next)
    static_cast<ControlEntity*>(item)->Marked = 0;
  PathSection* first = from ? from : FirstSection(path);
  // Starting from the ID of the section before means that a run of sections under one object is
  // looked up just where it begins. With 7 before and then 7, 7, 9, 9, 7, the lookups are for 9
  // and for the last 7.
  int32_t previous = first && PreviousSection(first) ? PreviousSection(first)->ControllingObjectData.ID : 0;
  for (PathSection* section = first; section; section = NextSection(section)) {
    const int32_t id = section->ControllingObjectData.ID;
    if (id != previous) {
      for (void* item = host.ControlEntities.Head; item; item = HeaderOf(item)->Next) {
        auto* entry = static_cast<ControlEntity*>(item);
        if ((entry->Flags & kControllingLink) && entry->ID == id) {
          entry->Marked = 1;
          break;
        }
      }
    }
    previous = id;
  }
  // Updating is kept apart from marking, so an entry named by several runs of sections is still
  // handled once.
  bool updated = false;
  for (void* item = host.ControlEntities.Head; item; item = HeaderOf(item)->Next) {
    auto* entry = static_cast<ControlEntity*>(item);
    if (!entry->Marked) continue;
    entry->Marked = 0;
    for (void* object = settings->Objects.Head; object; object = HeaderOf(object)->Next) {
      auto* core = static_cast<CorvaldCadEntity*>(object);
      if (HeaderOf(object)->StructID != entry->ObjectType || core->HostData.ID != entry->ObjectID) continue;
      // An erased object does not end the search; the first live match does, even if it is skipped
      // below as the path itself or its current controller.
      if (IsCorvaldCadEntityErased(core, 0) > 0) continue;
      // Neither the path itself nor the object whose change the path is
      // following now is updated again from here.
      if (object != path && object != path->CurrentController) {
        // The linked objects' update is not built yet: its slot stays empty.
        const int32_t result = CallSlot<slot::UpdateControlEntities, int32_t>(core, int32_t{4},
                                                                             static_cast<const sMatrix*>(nullptr));
        // A host layer without the service updates nothing.
        if (result != kStatusNotAvailable) {
          *status = result;
          updated = true;
        }
      }
      break;
    }
  }
  host.UpdateGuard = 0;
  return updated;
}

// Step 7 of a recalculation: drives the sections from `from` on.
int32_t DriveSections(PathHeader* path, PathSection* from, int32_t option) {
  PathDropLocationDetails(path, from);
  // Old flags are cleared here just when the start point is sound. With a faulty start the loop
  // below does not run, and a section that has a command ends up failed with status -1.
  if (from->StartPoint && !(from->StartPoint->StatusFlags & kPointErrors)) from->StatusFlags = 0;
  int32_t status = 1;
  PathSection* section = from;
  while (section && status == 1 && section->Command != kCommandNone && !(section->StatusFlags & kSectionFailed) &&
         section->StartPoint && !(section->StartPoint->StatusFlags & kPointErrors)) {
    section->StatusFlags = 0;
    status = CalculateSectionSteps(path, section, option);
    if (status == 1) section = NextSection(section);
  }
  // The section pointer moves past the end when the last section succeeded; after a failure it
  // still points at the culprit.
  if (!section) return status;
  // A section without a command is a normal end of the drive, not a failure.
  if (status == 1 && section->Command == kCommandNone) {
    section->StatusFlags = 0;
    return status;
  }
  // A section that cannot be driven fails the drive.
  if (status == 1) status = -1;
  // The sections behind have no valid start any more, so they fail with it.
  for (PathSection* s = section; s; s = NextSection(s)) s->StatusFlags |= kSectionFailed;
  return status;
}

}  // namespace

void RegisterSectionStepping(int32_t command, SectionStepper stepper) {
  // A later registration for the same command replaces the earlier one, and a command outside the
  // table is silently ignored.
  if (command == kSteppingVertical)
    verticalStepper = stepper;
  else if (command >= 0 && command < static_cast<int32_t>(steppers.size()))
    steppers[static_cast<size_t>(command)] = stepper;
}

// ---------------------------------------------------------------------------
// Commands

int32_t PathCommand(PathHeader* path, int32_t command, int32_t longParam, double doubleParam, double x, double y,
                    double z, void* sectionOrText) {
  // The last parameter is a text for '4' and '5' and a section for ']', '`' and 'a'; the other
  // commands ignore it. A result of 1 also covers a request that changes nothing, which returns
  // before any drive.
  if (!path) return -1;
  PathPoint* first = FirstPoint(path);
  switch (command) {
    case '4':
    case '5': {
      sChar** field = command == '4' ? &path->HostData.Title : &path->HostData.Comment;
      CopyTosChar(kSource, __LINE__, field, static_cast<const char16_t*>(sectionOrText));
      return 1;
    }
    case '<': {
      if (!first) return -1;
      UnitLocation& unit0 = UnitLocationsOf(first)[0];
      // The target is meant for one of the two path line points, while the stored position is unit
      // 0's reference point. The offset between them is kept: with the line point at (10, 0), the
      // unit at (7, 0) and the target (20, 5), the unit goes to (17, 5).
      const sPoint& from = first->Location[longParam ? 1 : 0];
      sPolarPoint offset{Distance2D(&from, &unit0.Point), std::atan2(unit0.Point.y - from.y, unit0.Point.x - from.x),
                         0, 0};
      const sPoint target{x, y, z};
      sPoint moved;
      OffsetPolarToPoint2D(&target, 0, &offset, &moved);
      moved.z = z;
      if (moved.x == unit0.Point.x && moved.y == unit0.Point.y && moved.z == unit0.Point.z) return 1;
      unit0.Point = moved;
      return RestartFromFirst(path);
    }
    case '=': {
      if (!first) return -1;
      // The request is limited before it is compared, so asking for more than the limit while
      // already at the limit does not drive the path again.
      const double steering =
          RestrictRequestedSteeringAngle(path, FirstModel(path), nullptr, 0, kForwards, 0, longParam, doubleParam);
      if (steering == first->PhysicalSteeringAngle) return 1;
      first->PhysicalSteeringAngle = steering;
      first->VirtualSteeringAngle = steering;
      return RestartFromFirst(path);
    }
    case '>': {
      if (!first) return -1;
      const int32_t units = UnitCountOf(path);
      const int32_t a = longParam;
      if (a < 0 || a >= units) return -1;
      UnitLocation* locations = UnitLocationsOf(first);
      double h = modAngle(doubleParam);
      const PathModel* model = FirstModel(path);
      double most = SpineUnitOf(path, a)->MaxArticulationAngle;
      // Unit 0 has no unit ahead to articulate against, and a maximum of 0 means that the unit has
      // no limit.
      if (a > 0 && most != 0 && model && model->LimitArticMode != 0) {
        // Whole degrees, as the articulation limit of a step counts them.
        const double limit =
            (model->LimitArticMode & kLimitArticAngle) ? std::fabs((model->LimitArticAngle / 1000) * kPi / 180) : 0;
        if (model->LimitArticMode & kLimitArticPercent) {
          // The percentage is stored in hundredths, so 8000 of a maximum of 1.0 rad gives 0.8. An
          // angle limit of 45 degrees, 0.785 rad, is smaller and would replace it.
          most = std::fabs(model->LimitArticPercent / 10000.0) * most;
          if (limit != 0 && limit <= most) most = limit;
        } else {
          most = limit;
        }
        const double p = locations[a - 1].Angle;
        // The articulation is the normalised difference from the unit ahead. With p = 0.2, most =
        // 0.5 and h = 1.0 it is 0.8, so h is pulled back to 0.7.
        const double r = modAngle(h - p);
        if (r > most) h = p + most;
        if (r < -most) h = p - most;
      }
      const double delta = h - locations[a].Angle;
      if (delta == 0) return 1;
      // Units behind turn by the same amount, so just the joint in front of unit a changes its
      // articulation. With a = 0 the whole vehicle turns as one.
      for (int32_t i = a; i < units; ++i) locations[i].Angle = modAngle(locations[i].Angle + delta);
      return RestartFromFirst(path);
    }
    case 'Z': {
      if (!LastPoint(path)) return -1;
      PathSection* last = LastSection(path);
      // A section already driven the other way keeps its direction, and a new one is added for the
      // change. Nothing is driven here; the direction counts from the next recalculation.
      if (!last || !((last->StatusFlags & kSectionFresh) || last->Command == kCommandNone ||
                     last->Direction == longParam))
        last = CreatePathSection(path, nullptr, nullptr);
      if (!last) return -1;
      last->Direction = longParam;
      return 1;
    }
    case ']':
    case '`':
    case 'a': {
      if (!first) return -1;
      auto* section = static_cast<PathSection*>(sectionOrText);
      if (!section) section = CurrentSection(path);
      if (!section) return -1;
      // Asks for the target option, which RecalculatePath honours just for a forward section at
      // the end of the path; a bearing drives without it.
      int32_t option = 1;
      if (command == ']') {
        if (section->RequestedBearing == doubleParam) return 1;
        section->RequestedBearing = modAngle(doubleParam);
        section->Command = kCommandBearing;
        section->StopFlags = kStopBearing;
        option = 0;
      } else {
        const sPoint point{x, y, z};
        // A section without a command has no target yet, whatever its
        // point holds: a target at the origin must still be set.
        if (section->Command != kCommandNone && section->RequestedPoint.x == x && section->RequestedPoint.y == y &&
            section->RequestedPoint.z == z)
          return 1;
        section->RequestedPoint = point;
        if (command == 'a') {
          section->Command = kCommandPointBearing;
        } else if (section->Command == kCommandPointBearing) {
          // The turn side chosen for the old target must not be forced on the new one.
          section->RequestedDriveFlags &= ~(kDriveTurnLeft | kDriveTurnRight);
        } else if (section->Command == kCommandBearing) {
          // A bearing section given a point keeps its heading and gains the point, unless its flag
          // holds it to the bearing alone.
          if (!(section->RequestedDriveFlags & kDriveStaysBearing)) section->Command = kCommandPointBearing;
        } else {
          section->Command = kCommandTargetPoint;
        }
        section->DriveMode = 1;
        section->StopFlags = kStopTargetPoint;
      }
      // A non-zero longParam stores the target without driving, which leaves the recalculation to
      // the caller.
      if (longParam != 0) return 1;
      return RecalculatePath(path, section, 1, option, 0, 0);
    }
    default:
      return -1;
  }
}

// ---------------------------------------------------------------------------
// Recalculation

int32_t RecalculatePath(PathHeader* path, PathSection* section, int32_t reset, int32_t targetOption,
                        int32_t interactive, int32_t updateLinked) {
  if (!path) return 1;
  // Done before the linked objects get their turn, so the results are stale even when that path
  // returns early.
  MarkClearanceStale(path);
  int32_t status = 1;
  if (!targetOption && !interactive && updateLinked && UpdateLinkedObjects(path, section, &status)) return status;
  path->ChangeStamp = platform::PerformanceCounter();
  ++path->HostData.UpdateCounter;
  PathSection* from = section ? section : FirstSection(path);
  // No step creates the first point, so its cut-ins and line points are refreshed here. The test
  // for a missing section comes later so that a path without sections gets this too.
  if (from == FirstSection(path)) {
    if (PathPoint* first = FirstPoint(path)) {
      CalculateCutInOffsets(path, first);
      CalculatePathPointLocations(first);
    }
  }
  if (!from) return 1;
  // An interactive drive forces option 1. Otherwise the caller's option passes just for a last
  // section driven forwards; a change in the middle of the path drives with 0.
  const int32_t option = interactive ? 1 : (from == LastSection(path) && from->Direction == kForwards ? targetOption : 0);
  bool optimise = false;
  if (reset) {
    // A reset sends the sections from here on back to their requested points, whatever command an
    // earlier drive left. Bearing and hands-off sections keep a heading to meet as well, except
    // that a flagged bearing section stays a pure bearing.
    for (PathSection* s = from; s; s = NextSection(s)) {
      const int32_t c = s->Command;
      if (c == 2 || c == 5 || c == 6 || c == 7 || c > kCommandNoStepping) {
        s->Command = kCommandTargetPoint;
        s->StopFlags = kStopTargetPoint;
      } else if (c == kCommandBearing) {
        if (!(s->RequestedDriveFlags & kDriveStaysBearing)) s->Command = kCommandPointBearing;
        s->StopFlags = kStopTargetPoint;
      } else if (c == kCommandHandsOff) {
        s->Command = kCommandPointBearing;
        s->StopFlags = kStopTargetPoint;
      }
      if (s != LastSection(path) && s->Model && s->Command != kCommandNone) {
        // Four storage intervals count as short: with an interval of 0.5, a section of 1.8
        // qualifies and one of 2.1 does not. The last section is left out because merging would
        // not remove it.
        const double reach = 4 * s->Model->StorageIntervalInDU;
        const double length = TargetLength(s);
        if (length >= 0 && length <= reach) optimise = true;
      }
    }
  }
  status = DriveSections(path, from, option);
  const bool failed = status != 1 || (LastSection(path) && (LastSection(path)->StatusFlags & kSectionFailed));
  // Merging is a remedy for a failed drive; short sections that drive well stay as they are. The
  // second drive runs even if the merge was declined, and its status is final.
  if (optimise && reset && failed) {
    PathDropLocationDetails(path, from);
    OptimizePath(path, from, 4.0);
    status = DriveSections(path, from, option);
  }
  return status;
}

int32_t CalculateSectionSteps(PathHeader* path, PathSection* section, int32_t option) {
  if (!path) return -1;
  path->HostData.LinkedFlags |= 4 | 8;
  // Without a section the last one is driven.
  if (!section) section = LastSection(path);
  if (!section) {
    SetPathStatusText(path, 0);
    return -1;
  }
  const PathPoint* last = LastPoint(path);
  // A step cannot be built on a missing start or on a point that broke a limit.
  if (!section->StartPoint || (last && (last->StatusFlags & kPointErrors))) {
    section->StatusFlags |= kSectionFailed;
    return -1;
  }
  const int32_t command = section->Command;
  const CalculatedModelMode* reverse = section->Model ? section->Model->Modes[kReverse] : nullptr;
  int32_t status = -1;
  // Tested first, so a vertical-clearance path uses its own stepper whatever the section's command
  // or direction.
  if (path->VerticalClearance || command == kCommandVertical) {
    status = verticalStepper ? verticalStepper(path, section, option) : -1;
  } else if (section->Direction == kReverse && reverse && reverse->CalculationMode == 3) {
    PrintMessage(10567);
    status = -1;
  } else if (command == kCommandNoStepping) {
    // Driven as it is: the next section starts where the path now ends.
    if (PathSection* next = NextSection(section)) next->StartPoint = LastPoint(path);
    status = 1;
  } else if (command == kCommandGuided || command == kCommandFollow || command == kCommandBearing ||
             command == kCommandPointBearing || command == kCommandHandsOff) {
    // Drives whose stepping is not there fail their sections.
    const SectionStepper stepper = steppers[static_cast<size_t>(command)];
    status = stepper ? stepper(path, section, option) : -1;
    // Flagged here too because a direct caller does not go through DriveSections, which would
    // otherwise do it.
    if (!stepper) section->StatusFlags |= kSectionFailed;
  } else {
    status = CalculateStandardSectionSteps(path, section, option);
  }
  SetPathStatusText(path, 0);
  return status;
}

int32_t DropLastPathStep(PathHeader* path, PathSection* section) {
  PathPoint* last = path ? LastPoint(path) : nullptr;
  // The path's first point is kept, since it holds the start position and is not a step.
  if (!last || !section || last->Section != section || !PreviousPoint(last)) return 1;
  // Brings back the flags from before the step, so a failure caused by that step goes with it.
  section->StatusFlags = last->SavedSectionFlags;
  --section->TotalSteps;
  // With no step left the length is set to exactly 0, which leaves no rounding remainder from the
  // subtractions.
  if (section->TotalSteps <= 0) {
    section->TotalSteps = 0;
    section->TotalLengthInDU = 0;
  } else {
    section->TotalLengthInDU -= last->StepLengthInDU;
  }
  // Must come last: the point goes back to the pool here, and its flags and step length were still
  // needed above.
  DropPointsAfter(path, PreviousPoint(last));
  return 1;
}

// ---------------------------------------------------------------------------
// Short sections

int32_t OptimizePath(PathHeader* path, PathSection* section, double factor) {
  // A grip move keeps the sections it is editing.
  if (!path || path->GripMove) return 1;
  if (ShowsMessages(path)) {
    int32_t answer = 0;
    AskManualOptimize(&answer);
    if (answer != 0) return 1;
    PrintMessage(10441);
  }
  PathSection* from = section ? section : FirstSection(path);
  // Lengths are taken before anything is dropped, because a section's start can depend on the
  // target of its neighbour, which merging changes.
  for (PathSection* s = from; s; s = NextSection(s)) {
    s->OptimiseLength = 0;
    if (s->Model && s->Command != kCommandNone) s->OptimiseLength = std::max(0.0, TargetLength(s));
  }
  int32_t dropped = 0;
  PathSection* start = from;
  while (start && start != LastSection(path)) {
    // The run: sections of one direction and one model.
    PathSection* runLast = start;
    while (NextSection(runLast) && NextSection(runLast)->Direction == start->Direction &&
           NextSection(runLast)->Model == start->Model)
      runLast = NextSection(runLast);
    const double b = start->Model ? start->Model->StorageIntervalInDU : 0;
    double sum = 0;
    PathSection* s = start;
    while (s && s != runLast) {
      // With b = 0.5 and factor 4 a section is short up to 2, and dropping goes on while the sum
      // is below 7. After four dropped sections of 2 the sum is 8, so the fifth is kept and the
      // sum starts again, which stops a long row of short sections from vanishing entirely.
      const bool isShort = s->OptimiseLength <= b * factor && sum < 3.5 * factor * b;
      if (!isShort) {
        sum = 0;
        s = NextSection(s);
        continue;
      }
      PathSection* next = NextSection(s);
      if (s != start) {
        sum += s->OptimiseLength;
        PathDropSection(path, s, 0);
        ++dropped;
        s = next;
        continue;
      }
      // The run's first section takes over its successor, unless that is
      // the run's last, which stays.
      if (next == runLast) break;
      // The longer of the two decides the command, while the target is the later one. The merged
      // section is then tested again: 1 and 1.5 become 2.5, which is over a limit of 2, so it
      // takes no more.
      if (next->OptimiseLength > s->OptimiseLength) {
        s->Command = next->Command;
        s->StopFlags = next->StopFlags;
        s->StatusFlags = next->StatusFlags;
      }
      s->RequestedPoint = next->RequestedPoint;
      s->OptimiseLength += next->OptimiseLength;
      sum += next->OptimiseLength;
      PathDropSection(path, next, 0);
      ++dropped;
    }
    // Still a valid link, because the loop above does not drop runLast.
    start = NextSection(runLast);
  }
  if (ShowsMessages(path)) PrintMessage(10440, DecimalText(dropped).c_str());
  return 1;
}

// ---------------------------------------------------------------------------
// Placing

int32_t PositionPathAtPoint(PathHeader* path, const sPoint* point, double heading) {
  if (!path || !point) return 1;
  // Unit headings are stored opposite to the direction faced, hence the half turn. Turning unit 0
  // carries the trailing units along.
  PathCommand(path, '>', 0, heading + kPi, 0, 0, 0, nullptr);
  const PathModel* model = FirstModel(path);
  const CalculatedModelMode* mode = model ? model->Modes[kForwards] : nullptr;
  // Without a calculated forward mode the offset is zero, and the given point is used as it is.
  const sPolarPoint offset{mode ? mode->PathLocationPointLength : 0, mode ? mode->PathLocationPointXYAngle : 0, 0, 0};
  sPoint target;
  OffsetPolarToPoint2D(point, heading + kPi, &offset, &target);
  target.z = point->z;
  MoveCorvaldCadEntityViaPoints(reinterpret_cast<CorvaldCadEntity*>(path), nullptr, &target);
  // Straightens the steering after the move, so a drive started by this command begins at the new
  // place. If the steering is already straight, the command returns without driving.
  PathCommand(path, '=', 0, 0, 0, 0, 0, nullptr);
  return 1;
}
