// Bays on straight row segments: one side on its own, both sides in common
// columns, both sides staggered by half a bay, one column across the row
// line, and bays alternating between the sides.
#include <algorithm>
#include <cmath>
#include <vector>

#include "lib_geom.h"
#include "prk/PRK_Layout.h"
#include "prk/PRK_Recalc.h"
#include "Slots.h"

namespace {

// Moves in plan only; the result keeps the z of the starting point.
sPoint Along(const sPoint& from, double angle, double distance) {
  return {from.x + distance * std::cos(angle), from.y + distance * std::sin(angle), from.z};
}

// The frame of one side on a segment: bay direction, which end the first
// side line is, the width direction and the reference line.
struct SideFrame {
  // Alpha is the direction of the segment and Beta that of the bay lines, so At measures along the
  // segment even when the bays are slanted.
  double Alpha = 0;
  double Beta = 0;
  int32_t FirstEnd = 0;
  double WidthDirection = 0;
  sPoint Origin{};
  sPoint At(double position) const { return Along(Origin, Alpha, position); }
};

// Builds the frame from the vertex angle and the side's offset. An offset of up to a right angle
// either way gives FirstEnd 1: the first side line is then the one farther along the segment and
// the width runs back from it. A larger offset gives 0 and a width that runs forward. LayOutRun
// and PlaceAt rely on this when they choose the corner.
SideFrame FrameOf(const ParkingRowDetails* row, int32_t side, const ParkingVertexDetails* vertex, bool onRowLine) {
  SideFrame frame;
  frame.Alpha = GetParkingVertexAngle(vertex);
  const double offset = row->Sides[side].BayDirectionOffset;
  frame.Beta = modAngle(frame.Alpha + offset);
  frame.FirstEnd = std::fabs(offset) <= kHalfPi ? 1 : 0;
  if (row->BayPathEdgeMode == 1) {
    // The width is square to the bay here, and the sign is picked so that it still runs back for
    // FirstEnd 1 and forward for 0. With Alpha 0 and an offset of 60 degrees, side 0 gets 60 + 90
    // = 150 degrees, backwards; with 120 degrees it gets 120 - 90 = 30, forwards.
    const bool plus = (frame.FirstEnd == 1 && side == 0) || (frame.FirstEnd == 0 && side == 1);
    frame.WidthDirection = plus ? frame.Beta + kHalfPi : frame.Beta - kHalfPi;
  } else {
    frame.WidthDirection = frame.FirstEnd == 0 ? frame.Alpha : frame.Alpha - kPi;
  }
  // Side 0 lies to the left of the segment direction and side 1 to the right, each beyond the
  // footpath. Bays that straddle the row line are measured from the line itself, so they take no
  // footpath depth.
  const double footpath = onRowLine ? 0 : GetRowPathDepth(row);
  frame.Origin = Along(vertex->Point, side == 0 ? frame.Alpha + kHalfPi : frame.Alpha - kHalfPi, footpath);
  return frame;
}

// One counted bay of a run with its zones after sharing.
struct RunBay {
  // Index counts from 1 and runs separately for each side. Before and After start as the bay's own
  // zones and ShareZones may shorten Before; Shared records that it did so.
  int32_t Side = 0;
  int32_t Index = 0;
  ParkingBayValues Values;
  double Before = 0;
  double After = 0;
  int32_t Shared = 0;
};

// Zones of a bay next to the previous one of its side: a shared zone
// between two sharing bays is kept once. `remembered` carries the previous
// bay's zone after (0 when it does not share).
void ShareZones(RunBay* bay, double* remembered, bool sharing) {
  bay->Before = bay->Values.FirstZoneAlongRow;
  bay->After = bay->Values.SecondZoneAlongRow;
  // Clearing the memory here keeps a later sharing bay from deducting a zone across a bay that
  // does not share.
  if (!sharing || !bay->Values.SharedZone) {
    *remembered = 0;
    return;
  }
  // Only the overlap is dropped, and the previous bay keeps its zone whole. After a zone of 0.5, a
  // zone before of 0.5 becomes 0 and one of 0.8 becomes 0.3.
  if (*remembered != 0 && bay->Before != 0) {
    bay->Before = std::max(0.0, bay->Before - *remembered);
    bay->Shared = 1;
  }
  *remembered = bay->After;
}

// The length the bay uses up along the row, with its zones as they stand after sharing, so
// ShareZones has to run first.
double Total(const RunBay& bay) { return bay.Values.WidthAlongRow + bay.Before + bay.After; }

// A bay narrower than the row's tolerance ends a run, or leaves its side out of an aligned column.
bool WideEnough(const ParkingRowDetails* row, const RunBay& bay) {
  return bay.Values.WidthAlongRow >= ParkingTolerance(row);
}

// How a run of bays along one reference line is put down.
enum class RunKind { Side, Centred, Alternating };

// Made counts the bays really created, not those that were found to fit. NextSide differs from the
// start side only after an alternating run.
struct RunResult {
  int32_t Made = 0;
  int32_t NextSide = 0;
};

// The side routine and its two members on the row line: count the bays
// that fit strictly, share the leftover length, place them.
RunResult LayOutRun(ParkingRowDetails* row, ParkingVertexDetails* vertex, RunKind kind, int32_t startSide,
                    int32_t* bayCount, const double* start = nullptr) {
  RunResult result;
  result.NextSide = startSide;
  ParkingVertexDetails* next = NextParkingVertex(vertex);
  if (!next) return result;
  double startClearance = 0;
  double endClearance = 0;
  if (kind == RunKind::Side) {
    startClearance = ParkingSegmentStartClearance(row, startSide, vertex);
    endClearance = ParkingSegmentEndClearance(row, startSide, next);
  } else {
    // A bay on the row line reaches to both sides, so the larger clearance of the two applies at
    // each end.
    for (int32_t s = 0; s < 2; ++s) {
      startClearance = std::max(startClearance, ParkingSegmentStartClearance(row, s, vertex));
      endClearance = std::max(endClearance, ParkingSegmentEndClearance(row, s, next));
    }
  }
  // A given start replaces only the clearance at the start; the one at the end still holds.
  if (start) startClearance = *start;
  double remaining = GetParkingSegmentLength(vertex) - startClearance - endClearance;
  std::vector<RunBay> bays;
  double remembered = 0;
  int32_t stretchable = 0;
  int32_t side = kind == RunKind::Side ? startSide : (kind == RunKind::Centred ? 0 : startSide);
  while (static_cast<int32_t>(bays.size()) < kMaxParkingBaysPerRun) {
    RunBay bay;
    const int32_t k = static_cast<int32_t>(bays.size()) + 1;
    bay.Side = side;
    // Bays 1 and 2 of an alternating run are both number 1 of their own side, bays 3 and 4 both
    // number 2, and so on.
    bay.Index = kind == RunKind::Alternating ? (k + 1) / 2 : k;
    GetParkingBayValues(row, side, vertex->Number, bay.Index, &bay.Values);
    double kept = remembered;
    // Neighbours in an alternating run belong to opposite sides, so their zones are never merged.
    ShareZones(&bay, &kept, kind != RunKind::Alternating);
    const double total = Total(bay);
    // The test is strict: on a length of 18, bays of 3 stop at five, because the last 3 is not
    // more than 3. A bay without length also ends the run.
    if (!WideEnough(row, bay) || total <= 0 || !(remaining > total)) break;
    remembered = kept;
    remaining -= total;
    if (bay.Values.Stretch) ++stretchable;
    bays.push_back(bay);
    if (kind == RunKind::Alternating) side ^= 1;
  }
  const bool islandShare = IslandTakesShare(row, vertex);
  // The leftover is split between the stretching bays, the end of the run and, when the island
  // takes part, its start. On a length of 20, six stretching bays of 3 leave 2, so each share is 2
  // / 7, or 2 / 8 with the island.
  const double share = std::max(0.0, remaining) / (stretchable + 1 + (islandShare ? 1 : 0));
  double p = startClearance + (islandShare ? share : 0);
  const bool onRowLine = kind != RunKind::Side;
  for (const RunBay& bay : bays) {
    const SideFrame frame = FrameOf(row, bay.Side, vertex, onRowLine);
    const double width = bay.Values.WidthAlongRow + (bay.Values.Stretch ? share : 0);
    ParkingBayPlacement placement;
    placement.VertexBayNumber = bay.Index;
    placement.BayType = bay.Values.BayType;
    placement.BayDirection = frame.Beta;
    placement.FirstEnd = frame.FirstEnd;
    placement.WidthDirection = frame.WidthDirection;
    placement.WidthAlongRow = width;
    placement.StartZone = bay.Before;
    placement.SharedZone = bay.Shared;
    placement.EndZone = bay.After;
    placement.ZoneDepth = bay.Values.ZoneDepth;
    // From here p passes over the zone before, the bay and the zone after, in that order, so each
    // bay starts where the last one's zone ended.
    p += bay.Before;
    const bool centred = kind == RunKind::Side && row->Sides[bay.Side].CentredBays;
    if (centred) {
      placement.FromReference = 1;
      placement.Reference = frame.At(p + width / 2);
      p += width;
    } else if (frame.FirstEnd == 1) {
      // The first side line is at the far end of the bay, so p moves on before the corner is
      // taken; in the other case the corner is taken first.
      p += width;
      placement.Corner = frame.At(p);
    } else {
      placement.Corner = frame.At(p);
      p += width;
    }
    // The corner becomes a reference on the row line, from which AddParkingRowBay steps back half
    // the bay's length so that the bay lies across the line. The width then follows the segment
    // whatever the edge mode.
    if (onRowLine) {
      placement.FromReference = 1;
      placement.AcrossRowLine = 1;
      placement.Reference = placement.Corner;
      placement.WidthDirection = frame.FirstEnd == 1 ? frame.Alpha - kPi : frame.Alpha;
    }
    if (AddParkingRowBay(row, bay.Side, vertex, placement, bayCount)) ++result.Made;
    p += bay.After;
  }
  // The side opposite the last bay that fitted, which lets a caller carry the alternation on into
  // the next segment.
  if (kind == RunKind::Alternating && !bays.empty()) result.NextSide = bays.back().Side ^ 1;
  return result;
}

bool BothEnabled(const ParkingRowDetails* row) { return row->Sides[0].Enabled && row->Sides[1].Enabled; }

// Half-open, so a bay cannot start exactly at End, and a range whose clearances use up the whole
// segment contains nothing.
struct Range {
  double Start = 0;
  double End = 0;
  bool Contains(double position) const { return Start <= position && position < End; }
};

// Gives the usable stretch of each side as distances from the vertex. Both callers check first
// that there is a next vertex.
void SideRanges(const ParkingRowDetails* row, const ParkingVertexDetails* vertex, Range ranges[2]) {
  const ParkingVertexDetails* next = NextParkingVertex(vertex);
  const double length = GetParkingSegmentLength(vertex);
  for (int32_t s = 0; s < 2; ++s) {
    ranges[s].Start = ParkingSegmentStartClearance(row, s, vertex);
    ranges[s].End = length - ParkingSegmentEndClearance(row, s, next);
  }
}

// Places a bay of the aligned or staggered layout from the middle of its width on the side's
// reference line. The width comes separately from the bay because it may include a share of the
// leftover.
void PlaceAt(ParkingRowDetails* row, ParkingVertexDetails* vertex, const RunBay& bay, double width, double centre,
             bool fromReference, int32_t* bayCount) {
  const SideFrame frame = FrameOf(row, bay.Side, vertex, false);
  ParkingBayPlacement placement;
  placement.VertexBayNumber = bay.Index;
  placement.BayType = bay.Values.BayType;
  placement.BayDirection = frame.Beta;
  placement.FirstEnd = frame.FirstEnd;
  placement.WidthDirection = frame.WidthDirection;
  placement.WidthAlongRow = width;
  placement.StartZone = bay.Before;
  placement.SharedZone = bay.Shared;
  placement.EndZone = bay.After;
  placement.ZoneDepth = bay.Values.ZoneDepth;
  if (fromReference) {
    placement.FromReference = 1;
    placement.Reference = frame.At(centre);
  } else {
    placement.Corner = frame.At(frame.FirstEnd == 1 ? centre + width / 2 : centre - width / 2);
  }
  AddParkingRowBay(row, bay.Side, vertex, placement, bayCount);
}

}  // namespace

// Turns a placement into a bay with two side lines. The width along the row is reduced to the
// width square to the bay, and the side's depth is divided by the sine to get the line lengths.
// Returns null for a missing row or vertex, a side other than 0 or 1, or when no bay can be
// created.
ParkingBayDetails* AddParkingRowBay(ParkingRowDetails* row, int32_t side, ParkingVertexDetails* vertex,
                                    const ParkingBayPlacement& placement, int32_t* bayCount) {
  if (!row || !vertex || side < 0 || side > 1) return nullptr;
  const ParkingSideDetails& details = row->Sides[side];
  const double sine = details.SinBayAngle;
  const double cosine = details.CosBayAngle;
  const double w = placement.WidthAlongRow;
  // With a bay angle of 30 degrees, a width of 5 along the row is 2.5 square to the bay. A zero
  // sine leaves the width as it is, and divided() likewise skips the division.
  const double l = sine != 0 ? w * sine : w;
  const int32_t mode = GetParkingRowLayoutMode(row);
  // In these modes a bay reaches over both sides, so the two depths are added. The choice depends
  // on the row's layout mode, not on the placement.
  const bool spanning =
      mode == kParkingModeCentred || mode == kParkingModeAlternateFrom0 || mode == kParkingModeAlternateFrom1;
  const double depth = spanning ? row->Sides[0].SideDepth + row->Sides[1].SideDepth : details.SideDepth;
  auto divided = [sine](double value) { return sine != 0 ? value / sine : value; };
  const double m = divided(depth + (details.CentredBays ? l * cosine / 2 : 0));
  double second = m;
  // The second line starts square to the first, already l * cosine deeper, and must end at the
  // same depth. With depth 5, 30 degrees and l 2.5, the first line is 5 / 0.5 = 10 and the second
  // (5 - 2.165) / 0.5 = 5.67. A centred bay splits the difference, half added to one line and half
  // taken off the other.
  if (row->BayPathEdgeMode == 1)
    second = std::max(0.0, divided(depth - (details.CentredBays ? l * cosine / 2 : l * cosine)));
  // Counted before the bay is created, so a failed creation still raises the count.
  if (bayCount) ++*bayCount;
  ParkingBayDetails* bay = CreateParkingBayDetails(row);
  if (!bay) return nullptr;
  bay->Vertex = vertex;
  bay->Side = &row->Sides[side];
  bay->BayType = placement.BayType;
  bay->BayTypeID = placement.BayType ? placement.BayType->ID : 0;
  bay->VertexBayNumber = placement.VertexBayNumber;
  bay->SafetyZoneDepth = placement.ZoneDepth;
  bay->SideLines[0].SafetyZoneCurbWidth = placement.StartZone;
  bay->SideLines[0].SafetyZoneShaired = placement.SharedZone;
  bay->SideLines[1].SafetyZoneCurbWidth = placement.EndZone;
  if (placement.SharedZone) {
    // The neighbour that shares the zone must be marked on its facing line too. Where the sides
    // are placed in turn, the bay just before belongs to the other side, so the one before that is
    // taken.
    auto* previous = static_cast<ParkingBayDetails*>(bay->Header.Previous);
    if (previous && ParkingBaySide(previous) != side) previous = static_cast<ParkingBayDetails*>(previous->Header.Previous);
    if (previous) previous->SideLines[1].SafetyZoneShaired = 1;
  }
  sPoint start = placement.Corner;
  if (placement.FromReference) {
    // Across the row line the start goes back half the length along the bay; otherwise it goes
    // back half the width, which puts the reference in the middle.
    start = placement.AcrossRowLine ? Along(placement.Reference, placement.BayDirection, -m / 2)
                                    : Along(placement.Reference, placement.WidthDirection, -l / 2);
  }
  // With the frames built above, SideLines[0] ends up as the line nearer the start of the segment
  // for either value of FirstEnd, matching the start zone stored on it.
  const int32_t first = placement.FirstEnd ? 1 : 0;
  ParkingBaySideLine& a = bay->SideLines[first];
  ParkingBaySideLine& b = bay->SideLines[1 - first];
  a.Point = start;
  a.Angle = placement.BayDirection;
  a.Length = m;
  b.Point = Along(start, placement.WidthDirection, row->BayPathEdgeMode == 1 ? l : w);
  b.Angle = placement.BayDirection;
  b.Length = second;
  return bay;
}

// Returns 1 in every case, also when the side is disabled or no bay fits; the count tells whether
// bays were added.
int32_t LayoutSideBaysOnStraight(ParkingRowDetails* row, int32_t side, ParkingVertexDetails* vertex,
                                 int32_t* bayCount) {
  if (!row || !vertex || side < 0 || side > 1 || !row->Sides[side].Enabled) return 1;
  LayOutRun(row, vertex, RunKind::Side, side, bayCount);
  return 1;
}

int32_t LayoutCentredBaysOnStraight(ParkingRowDetails* row, ParkingVertexDetails* vertex, int32_t* bayCount) {
  if (!row || !vertex) return 1;
  LayOutRun(row, vertex, RunKind::Centred, 0, bayCount);
  return 1;
}

// Lays a run from a given distance along the segment instead of the start clearance. The side must
// be enabled even for a centred run, although that run takes its bay values from side 0. A start
// that is not finite places nothing.
int32_t LayoutBaysOnStraightFrom(ParkingRowDetails* row, int32_t side, bool centred, ParkingVertexDetails* vertex,
                                 double start, int32_t* bayCount) {
  if (!row || !vertex || side < 0 || side > 1 || !row->Sides[side].Enabled || !std::isfinite(start)) return 1;
  LayOutRun(row, vertex, centred ? RunKind::Centred : RunKind::Side, centred ? 0 : side, bayCount, &start);
  return 1;
}

int32_t LayoutAlternatingBaysOnStraight(ParkingRowDetails* row, ParkingVertexDetails* vertex, int32_t* bayCount,
                                        int32_t retry, int32_t startSide, int32_t* nextStartSide) {
  if (nextStartSide) *nextStartSide = startSide;
  if (!row || !vertex) return 1;
  const RunResult result = LayOutRun(row, vertex, RunKind::Alternating, startSide & 1, bayCount);
  if (result.Made > 0) {
    if (nextStartSide) *nextStartSide = result.NextSide;
    return 1;
  }
  // The second attempt passes retry 0, so the other side is tried once and the recursion ends. If
  // that places nothing either, nextStartSide is left at the side tried last.
  if (retry == 1) return LayoutAlternatingBaysOnStraight(row, vertex, bayCount, 0, (startSide & 1) ^ 1, nextStartSide);
  return 1;
}

// Counts columns first and places them afterwards, because the share of the leftover is known only
// once all columns are counted. A column is as wide as its wider bay and takes the larger zones of
// the two, so facing bays share one centre.
int32_t LayoutAlignedBaysOnStraight(ParkingRowDetails* row, ParkingVertexDetails* vertex, int32_t* bayCount) {
  if (!row || !vertex || !NextParkingVertex(vertex) || !BothEnabled(row)) return 1;
  Range ranges[2];
  SideRanges(row, vertex, ranges);
  struct Column {
    double Start = 0;
    double Length = 0;
    double Before = 0;
    double Width = 0;
    bool Has[2] = {false, false};
    RunBay Bays[2];
    bool Stretch = false;
  };
  std::vector<Column> columns;
  double position = std::min(ranges[0].Start, ranges[1].Start);
  const double end = std::max(ranges[0].End, ranges[1].End);
  double remembered[2] = {0, 0};
  int32_t counts[2] = {0, 0};
  int32_t stretchable = 0;
  while (static_cast<int32_t>(columns.size()) < kMaxParkingBaysPerRun) {
    Column column;
    column.Start = position;
    double before = 0;
    double width = 0;
    double after = 0;
    // Works on a copy, so that a side without a bay in this column keeps its remembered zone.
    double kept[2] = {remembered[0], remembered[1]};
    bool stretch = true;
    for (int32_t s = 0; s < 2; ++s) {
      // A side whose range does not contain the column's start sits this column out, and the other
      // side may fill it alone.
      if (!ranges[s].Contains(position)) continue;
      RunBay& bay = column.Bays[s];
      bay.Side = s;
      bay.Index = counts[s] + 1;
      GetParkingBayValues(row, s, vertex->Number, bay.Index, &bay.Values);
      ShareZones(&bay, &kept[s], true);
      if (!WideEnough(row, bay)) continue;
      column.Has[s] = true;
      before = std::max(before, bay.Before);
      width = std::max(width, bay.Values.WidthAlongRow);
      after = std::max(after, bay.After);
      // A column grows only if every bay in it may stretch; otherwise facing bays would no longer
      // grow alike.
      stretch = stretch && bay.Values.Stretch;
    }
    column.Length = before + width + after;
    // A length of zero means that neither side had a usable bay; going on would never move the
    // position.
    if (column.Length <= 0 || !(position + column.Length < end)) break;
    column.Before = before;
    column.Width = width;
    column.Stretch = stretch;
    for (int32_t s = 0; s < 2; ++s)
      if (column.Has[s]) {
        ++counts[s];
        remembered[s] = kept[s];
      }
    if (stretch) ++stretchable;
    position += column.Length;
    columns.push_back(column);
  }
  if (columns.empty()) return 1;
  const bool islandShare = IslandTakesShare(row, vertex);
  const double share = std::max(0.0, end - position) / (stretchable + 1 + (islandShare ? 1 : 0));
  const bool fromReference = row->Sides[0].CentredBays != 0;
  // Side 0 is placed completely before side 1, so bays that follow each other here are neighbours
  // on the same side, as the marking of shared zones expects.
  for (int32_t s = 0; s < 2; ++s) {
    double shift = islandShare ? share : 0;
    for (const Column& column : columns) {
      const double grow = column.Stretch ? share : 0;
      // With bays of 2.5 and 3, no zones and no growth, the first column runs from 0 to 3 and both
      // centres are at 1.5; the narrower bay covers 0.25 to 2.75.
      const double centre = column.Start + shift + column.Before + (column.Width + grow) / 2;
      // Added before the check for a bay, so a column this side skips still pushes its later bays
      // on and the two sides stay in line.
      shift += grow;
      if (!column.Has[s]) continue;
      const RunBay& bay = column.Bays[s];
      PlaceAt(row, vertex, bay, bay.Values.WidthAlongRow + grow, centre, fromReference, bayCount);
    }
  }
  return 1;
}

// Walks along the segment by half a bay at a time, switching sides at each step, then drops the
// last bay of each side and shares what is left. With bays of 3 on both sides from 0, side 0
// starts at 0, 3, 6 and side 1 at 1.5, 4.5, 7.5.
int32_t LayoutStaggeredBaysOnStraight(ParkingRowDetails* row, ParkingVertexDetails* vertex, int32_t* bayCount) {
  if (!row || !vertex || !NextParkingVertex(vertex) || !BothEnabled(row)) return 1;
  Range ranges[2];
  SideRanges(row, vertex, ranges);
  struct Step {
    double Position = 0;
    RunBay Bay;
  };
  std::vector<Step> steps;
  int32_t side = ranges[1].Start < ranges[0].Start ? 1 : 0;
  double position = std::min(ranges[0].Start, ranges[1].Start);
  const double end = std::max(ranges[0].End, ranges[1].End);
  double remembered[2] = {0, 0};
  int32_t counts[2] = {0, 0};
  int32_t empty = 0;
  int32_t lastSide = -1;
  double lastHalf = 0;
  while (static_cast<int32_t>(steps.size()) < kMaxParkingBaysPerRun && position < end) {
    if (ranges[side].Contains(position)) {
      Step step;
      step.Bay.Side = side;
      step.Bay.Index = counts[side] + 1;
      GetParkingBayValues(row, side, vertex->Number, step.Bay.Index, &step.Bay.Values);
      ShareZones(&step.Bay, &remembered[side], true);
      if (!WideEnough(row, step.Bay)) break;
      // The other side had no bay in between, so only half of this side's last bay has been
      // passed; the other half is added to keep the two from overlapping.
      if (lastSide == side) position += lastHalf;
      step.Position = position;
      ++counts[side];
      lastHalf = Total(step.Bay) / 2;
      position += lastHalf;
      lastSide = side;
      empty = 0;
      // When neither side's range contains the position the walk must stop, since the position
      // moves only when a bay is counted.
      steps.push_back(step);
    } else if (++empty >= 2) {
      break;
    }
    side ^= 1;
  }
  // Each side's last counted bay is not placed: it is the one that may run
  // past the side's usable length.
  int32_t lastOf[2] = {-1, -1};
  // With bays at 0, 1.5, 3 and 4.5 on alternate sides, the last two are dropped and those at 0 and
  // 1.5 remain. A side with a single counted bay therefore gets none.
  for (int32_t i = 0; i < static_cast<int32_t>(steps.size()); ++i) lastOf[steps[i].Bay.Side] = i;
  // These point into steps, which must not grow or be reordered from here on.
  std::vector<const Step*> placed;
  int32_t stretchable = 0;
  double reached = std::min(ranges[0].Start, ranges[1].Start);
  for (int32_t i = 0; i < static_cast<int32_t>(steps.size()); ++i) {
    if (i == lastOf[steps[i].Bay.Side]) continue;
    placed.push_back(&steps[i]);
    if (steps[i].Bay.Values.Stretch) ++stretchable;
    // Bays of the two sides overlap along the row, so the end reached is the farthest end of a
    // placed bay, not the sum of their lengths.
    reached = std::max(reached, steps[i].Position + Total(steps[i].Bay));
  }
  if (placed.empty()) return 1;
  const bool islandShare = IslandTakesShare(row, vertex);
  const double share = std::max(0.0, end - reached) / (stretchable + 1 + (islandShare ? 1 : 0));
  const bool fromReference = row->Sides[0].CentredBays != 0;
  // A bay that grows pushes on only the bays of its own side, so that each
  // side's bays go on abutting as they were counted and keep their half-bay
  // offset from the other side's.
  double shift[2] = {islandShare ? share : 0, islandShare ? share : 0};
  for (const Step* step : placed) {
    const RunBay& bay = step->Bay;
    const double width = bay.Values.WidthAlongRow + (bay.Values.Stretch ? share : 0);
    PlaceAt(row, vertex, bay, width, step->Position + shift[bay.Side] + bay.Before + width / 2, fromReference,
            bayCount);
    // Raised after placing, so a bay's own growth widens it in place and moves only the later bays
    // of its side.
    if (bay.Values.Stretch) shift[bay.Side] += share;
  }
  return 1;
}
