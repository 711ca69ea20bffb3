#pragma once
// The parts of the junction and arm records that own vertex lists, as one
// place names them: the visitors below list every polyline an arm owns, so
// that its copy, its freeing and its filing cannot miss one; the fastest
// paths and the surface construction lines are emptied here, and the
// polyline items of the conflict and sight-line lists (DwgEntityPLine
// records) are copied and freed here. The junction stream and the junction
// and visibility modules use them alike.
#include <cstdint>

#include "Junctions.h"

struct DwgEntityPLine;

// Empties the Path polylines of the arm's 16 fastest-path records; nothing
// else of the records changes. Nothing for a null arm.
void FreeArmFastestPaths(JunctionArm* arm);

// Releases the vertex lists of the ten surface construction lines and leaves
// each empty. Nothing for null.
void DropJunctionArmSurfaceConstruction(JunctionArmSurfaceConstruction* construction);

// A new polyline item (struct id 834, not in any list) whose polyline holds
// copies of the source's vertices (point, bulge and user values of each) and
// its closed flag; an empty item for a null source; null when it cannot be
// allocated or the source is not a polyline item.
DwgEntityPLine* CloneJunctionPolylineItem(const DwgEntityPLine* source);

// Appends to `destination` a copy of every item of `source`, in order; an
// item that cannot be copied is left out. 1; -1 for a missing list.
int32_t CloneJunctionPolylineList(LinkedList* destination, const LinkedList* source);

// Frees every item of the list (its polyline and the record) and empties it.
void DropJunctionPolylineList(LinkedList* list);

// The visitors call f with the same polyline of each record given (one
// record to free or file its lines, two to copy them): f(line) or
// f(destinationLine, sourceLine).

// The eight named lines and the lane records' two lines (16 lanes, then the
// 2 slip-lane lanes) of one side's calculated lines.
template <typename F, typename... Lines>
void ForEachCalculatedLine(F&& f, Lines&... lines) {
  f(lines.InnerDefinitionLine...);
  f(lines.OuterDefinitionLine...);
  f(lines.YieldLine...);
  f(lines.CentreLine...);
  f(lines.OuterCurbLine...);
  f(lines.SlipLaneInnerDefinitionLine...);
  f(lines.SlipLaneOuterDefinitionLine...);
  f(lines.SlipLaneIslandCurbLine...);
  for (int32_t i = 0; i < kArmLanes; ++i) {
    f(lines.Lanes[i].CalculatedAlignment...);
    f(lines.Lanes[i].LaneMarkingLine...);
  }
  for (int32_t i = 0; i < kArmSlipLaneLanes; ++i) {
    f(lines.SlipLaneLanes[i].CalculatedAlignment...);
    f(lines.SlipLaneLanes[i].LaneMarkingLine...);
  }
}

template <typename F, typename... Construction>
void ForEachSurfaceConstructionLine(F&& f, Construction&... c) {
  f(c.ConstructionEntryDiroraduvCrownLine...);
  f(c.ConstructionExitDiroraduvCrownLine...);
  f(c.ConstructionAlignment...);
  f(c.ConstructionDiroraduvCrownLine...);
  f(c.ConstructionElevatedSlipLaneOuterLine...);
  f(c.ConstructionElevatedSlipLaneInnerLine...);
  f(c.ConstructionElevatedAlignment...);
  f(c.ConstructionElevatedOuterETW...);
  f(c.ConstructionElevatedOuterKerb...);
  f(c.ConstructionElevatedDiroraduvCrownline...);
}

// Every polyline an arm owns: the drawn, adjusted, user-level and offset
// alignments, both sides' calculated lines and crossing lines, the splitter
// island's kerb, crossing and construction lines, the surface construction
// lines, both stripe sets and the fastest paths.
template <typename F, typename... Arm>
void ForEachArmPolyline(F&& f, Arm&... arm) {
  f(arm.Alignment...);
  f(arm.AdjustedAlignment...);
  f(arm.OffsetAlignment...);
  f(arm.UserDefinedElevations...);
  ForEachCalculatedLine(f, arm.Entry.CalculatedLines...);
  f(arm.Entry.Crossing.InnerLine...);
  f(arm.Entry.Crossing.OuterLine...);
  ForEachCalculatedLine(f, arm.Exit.CalculatedLines...);
  f(arm.Exit.Crossing.InnerLine...);
  f(arm.Exit.Crossing.OuterLine...);
  f(arm.SplitterIsland.EntryKerb.Line...);
  f(arm.SplitterIsland.ExitKerb.Line...);
  f(arm.SplitterIsland.ICDKerb.Line...);
  for (int32_t i = 0; i < kIslandConstructionLines; ++i) f(arm.SplitterIsland.ConstructionLines[i]...);
  f(arm.SplitterIsland.KerbLine0...);
  f(arm.SplitterIsland.KerbLine1...);
  f(arm.SplitterIsland.Crossing.InnerLine...);
  f(arm.SplitterIsland.Crossing.OuterLine...);
  ForEachSurfaceConstructionLine(f, arm.SurfaceConstruction...);
  for (int32_t i = 0; i < kArmStripes; ++i) f(arm.RumbleStrip.Stripes[i]...);
  for (int32_t i = 0; i < kArmStripes; ++i) f(arm.SpeedStriping.Stripes[i]...);
  for (int32_t i = 0; i < kArmFastestPaths; ++i) f(arm.FastestLines[i].Path...);
}
