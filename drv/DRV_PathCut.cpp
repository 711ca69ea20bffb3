// Cutting a path: forgetting the computed state of sections, removing
// sections, cutting the path back from its end or from its start (with undo
// data for the host), and taking a point's state as the path's start.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Reports.h"
#include "clay/CLAY_sChar.h"
#include "drv/DRV_PATH.h"
#include "drv/DRV_PATHCMD.h"
#include "lib_geom.h"
#include "platform/clock.h"

namespace {

constexpr char kSource[] = "..\\drv\\DRV_PathCut";
constexpr int32_t kBogie = -1;

// Recounts a section's steps and length over the points after its start.
void Recount(PathSection* section) {
  section->TotalSteps = 0;
  section->TotalLengthInDU = 0;
  if (!section->StartPoint) return;
  for (PathPoint* p = NextPoint(section->StartPoint); p && p->Section == section; p = NextPoint(p)) {
    ++section->TotalSteps;
    section->TotalLengthInDU += p->StepLengthInDU;
  }
}

// Where a guided or followed section's line is cut at a point: the guide
// point of the guiding unit, or the path line point.
bool GuidePoint(PathHeader* path, const PathSection* section, const PathPoint* point, sPoint* guide) {
  if (section->Command == kCommandFollow) {
    *guide = point->Location[section->Direction == kReverse ? 1 : 0];
    return true;
  }
  const int32_t units = UnitCountOf(path);
  const SpineUnit* spine = units > 0 ? SpineUnitsOf(path->SpineVehicle) : nullptr;
  const bool forwards = section->Direction != kReverse;
  for (int32_t k = 0; k < units; ++k) {
    const int32_t i = forwards ? k : units - 1 - k;
    const SpineUnit& unit = spine[i];
    const bool frontBogie = unit.AxleClassificationFront == kBogie;
    const bool rearBogie = unit.AxleClassificationRear == kBogie;
    if (!frontBogie && !rearBogie) continue;
    const double offset = (forwards && frontBogie) || (!forwards && !rearBogie) ? unit.FrontGuidOffset
                                                                                 : unit.RearGuidOffset;
    const UnitLocation& location = UnitLocationsOf(point)[i];
    VectorEnd(&location.Point, offset, location.Angle, guide);
    return true;
  }
  return false;
}

// Cuts a guided or followed section's line where the path is cut: at its end
// the end of the nearest segment takes the guide point and later vertices
// go; at its start the start of that segment does and earlier ones go.
void TrimControllingLine(PathHeader* path, PathSection* section, const PathPoint* point, bool atEnd) {
  if (section->Command != kCommandGuided && section->Command != kCommandFollow) return;
  sPLine* line = &section->ControllingPLine;
  if (!line->FirstVertex) return;
  sPoint guide;
  if (!GuidePoint(path, section, point, &guide)) return;
  sPLineVertex* start = FindNearestPLineSegment(line, &guide);
  if (!start) return;
  if (atEnd) {
    sPLineVertex* end = start->Next;
    end->x = guide.x;
    end->y = guide.y;
    end->z = guide.z;
    while (end->Next) DropsPLineVertex(end->Next);
  } else {
    start->x = guide.x;
    start->y = guide.y;
    start->z = guide.z;
    while (line->FirstVertex != start) DropsPLineVertex(line->FirstVertex);
  }
}

}  // namespace

int32_t SetPathStartSettingsFromPathPoint(PathHeader* path, PathPoint* point) {
  PathPoint* first = path ? FirstPoint(path) : nullptr;
  if (!first || !point || point == first) return 1;
  const PathHeader* other = PathOf(point);
  const int32_t units = UnitCountOf(path);
  if (other == path || (other && other->SpineVehicle == path->SpineVehicle)) {
    first->PhysicalSteeringAngle = point->PhysicalSteeringAngle;
    first->VirtualSteeringAngle = point->VirtualSteeringAngle;
    first->VirtualSecondarySteeringAngle = point->VirtualSecondarySteeringAngle;
    first->StatusFlags = point->StatusFlags;
    first->Location[0] = point->Location[0];
    first->Location[1] = point->Location[1];
    std::copy_n(UnitLocationsOf(point), units + 1, UnitLocationsOf(first));
    return 1;
  }
  // Another vehicle: its position and headings, unit by unit.
  const UnitLocation* from = UnitLocationsOf(point);
  const int32_t fromUnits = PathPointUnitCount(point);
  UnitLocation* to = UnitLocationsOf(first);
  to[0].Point = from[0].Point;
  double angle = 0;
  for (int32_t i = 0; i <= units; ++i) {
    if (i < fromUnits) angle = from[i].Angle;
    to[i].Angle = angle;
  }
  CalculateSpinePointsFromAngles(path, first, 1);
  // The start is taken once the first point holds it; how far the path then
  // drives from it is the path's own state (its sections and error bits).
  PathCommand(path, '=', 0, point->PhysicalSteeringAngle, 0, 0, 0, nullptr);
  return 1;
}

int32_t PathDropLocationDetails(PathHeader* path, PathSection* section) {
  if (!path) return 1;
  PathSection* s = section ? section : FirstSection(path);
  if (!s) return 1;
  if (s->StartPoint && s->StartPoint != LastPoint(path)) DropPointsAfter(path, s->StartPoint);
  const PathPoint* last = LastPoint(path);
  const PathSection* before = PreviousSection(s);
  const bool failed = !s->StartPoint || (last && (last->StatusFlags & kPointErrors)) ||
                      (before && (before->StatusFlags & kSectionFailed));
  for (PathSection* t = s; t; t = NextSection(t)) {
    t->StatusFlags = failed ? kSectionFailed : 0;
    t->TotalSteps = 0;
    t->TotalLengthInDU = 0;
    if (t != s) t->StartPoint = nullptr;
  }
  return 1;
}

int32_t PathDropSection(PathHeader* path, PathSection* section, int32_t recalculate) {
  if (!path) return 1;
  PathSection* s = section ? section : FirstSection(path);
  if (!s) return 1;
  MarkClearanceStale(path);
  const bool wasFirst = s == FirstSection(path);
  PathSection* before = PreviousSection(s);
  PathSection* next = NextSection(s);
  PathModel* model = s->Model;
  if (model && model->FirstSection == s) {
    if (next && next->Model == model) {
      model->FirstSection = next;
    } else if (model != FirstModel(path)) {
      // The model had no other section. The first model stays while the
      // path lives: its first point refers to it.
      FreePathModel(model);
    } else {
      model->FirstSection = nullptr;
    }
  }
  ReleasePathSectionData(s);
  if (path->EditedSection == s) path->EditedSection = nullptr;
  PathDropLocationDetails(path, before ? before : FirstSection(path));
  RemoveFromList(s);
  ReleaseMemory(s, kSource, __LINE__);
  if (wasFirst) {
    if (PathSection* first = FirstSection(path)) first->StartPoint = FirstPoint(path);
    if (PathPoint* point = FirstPoint(path)) point->Model = FirstModel(path);
  }
  if (recalculate) return RecalculatePath(path, before, 1, 0, 0, 0);
  return 1;
}

int32_t PathDropSectionToEnd(PathHeader* path, PathSection* section) {
  if (!path) return 1;
  PathSection* s = section ? section : FirstSection(path);
  if (!s) return 1;
  PathDropLocationDetails(path, s);
  if (!PreviousSection(s) && FirstModel(path)) FirstModel(path)->FirstSection = nullptr;
  // Models that start in the dropped sections go with them (after the
  // sections, which refer to them).
  std::vector<PathModel*> models;
  for (PathSection* t = s; t; t = NextSection(t))
    if (t->Model && t->Model->FirstSection == t && t->Model != FirstModel(path)) models.push_back(t->Model);
  while (s) {
    PathSection* next = NextSection(s);
    FreePathSection(s);
    s = next;
  }
  for (PathModel* model : models) FreePathModel(model);
  return 1;
}

int32_t DeleteToEndOfPath(PathHeader* path, PathPoint* point, int32_t saveUndo) {
  if (!path || !point) return 1;
  if (saveUndo) SavePathUndoData(path);
  PathSection* section = point->Section;
  PathSection* after = section ? NextSection(section) : FirstSection(path);
  if (after) PathDropSectionToEnd(path, after);
  MarkClearanceStale(path);
  if (point != LastPoint(path)) {
    DropPointsAfter(path, point);
    if (section) {
      section->RequestedPoint = point->Location[section->Direction == kReverse ? 1 : 0];
      Recount(section);
      section->RequestedLengthInDU = section->TotalLengthInDU;
      section->StatusFlags = 0;
      TrimControllingLine(path, section, point, true);
    }
  }
  path->ChangeStamp = platform::PerformanceCounter();
  SetPathStatusText(path, 0);
  return 1;
}

int32_t DeleteFromStartOfPath(PathHeader* path, PathPoint* point, int32_t saveUndo) {
  if (!path || !point || point == FirstPoint(path) || !PreviousPoint(point)) return 1;
  if (saveUndo) SavePathUndoData(path);
  MarkClearanceStale(path);
  PathPoint* first = FirstPoint(path);
  const sPoint moved{point->Location[0].x - first->Location[0].x, point->Location[0].y - first->Location[0].y,
                     point->Location[0].z - first->Location[0].z};
  const double distance = point->DistanceFromStartofPathInDU;
  ShiftSubReportDiscreteOffsets(path, &moved, distance);
  if (point == LastPoint(path)) {
    SetPathStartSettingsFromPathPoint(path, point);
    return DeleteToEndOfPath(path, first, 0);
  }
  PathSection* section = point->Section;
  if (section && section != FirstSection(path)) {
    PathSection* before = PreviousSection(section);
    if (before)
      CopyControllingObjectData(&path->ControllingObjectData, &before->ControllingObjectData);
    else
      path->ControllingObjectData.ID = 0;
    while (FirstSection(path) != section) FreePathSection(FirstSection(path));
  }
  if (section) {
    PathModel* model = section->Model;
    if (model) {
      model->FirstSection = section;
      if (model != FirstModel(path)) {
        while (FirstModel(path) != model) FreePathModel(FirstModel(path));
      }
    }
    point->Section = nullptr;
    point->StepLengthInDU = 0;
    section->StartPoint = point;
    Recount(section);
    section->RequestedLengthInDU = section->TotalLengthInDU;
  }
  const double start = point->DistanceFromStartofPathInDU;
  for (PathPoint* p = point; p; p = NextPoint(p)) p->DistanceFromStartofPathInDU -= start;
  // Only the line of the section that now starts here is cut: every later
  // section follows a line of its own, which the cut does not reach.
  if (section) TrimControllingLine(path, section, point, false);
  // The points before the new start go back in one run.
  PathPoint* run = FirstPoint(path);
  PreviousPoint(point)->Header.Next = nullptr;
  point->Header.Previous = nullptr;
  path->Points.Head = point;
  ReleasePathPointRun(run);
  CalculateCutInOffsets(path, point);
  path->ChangeStamp = platform::PerformanceCounter();
  SetPathStatusText(path, 0);
  return 1;
}

int32_t PathUndo(PathHeader* path, int32_t distance) {
  PathPoint* point = path ? LastPoint(path) : nullptr;
  if (!point) return 1;
  double left = distance * PathScale(path);
  while (PreviousPoint(point) && left > 0) {
    left -= PreviousPoint(point)->StepLengthInDU;
    point = PreviousPoint(point);
  }
  return DeleteToEndOfPath(path, point, 1);
}

sPLineVertex* FindNearestPLineSegment(const sPLine* line, const sPoint* point) {
  if (!line || !point) return nullptr;
  sPLineVertex* best = nullptr;
  double bestDistance = 0;
  for (sPLineVertex* v = line->FirstVertex; v && v->Next; v = v->Next) {
    const double d = DistanceToLine2DSQRD(&v->Point, &v->Next->Point, 1, point);
    if (!best || d <= bestDistance) {
      best = v;
      bestDistance = d;
    }
  }
  return best;
}
