// The markings of an arm: nearside and offside lines, splitter outline and
// central hatch, road centre, lane lines, yield line and yield-lane pieces,
// rumble strips and speed stripes, and the slip-lane lines. Nearly every one
// is an offset copy of a line the arm calculation built, cut at the yield
// line or a defining point, and split around the arm's crossing on request.
#include <cmath>

#include "JunctionAccessors.h"
#include "Slots.h"
#include "clay/CLAY_Lists.h"
#include "jtn/JTN_ADJUST.h"
#include "jtn/JTN_ArmLines.h"
#include "jtn/JTN_Crossovers.h"
#include "jtn/JTN_InnerDefinitionLine.h"
#include "jtn/JTN_Linage.h"
#include "jtn/JTN_LinageArm.h"
#include "jtn/JTN_LinageGenerate.h"
#include "jtn/JTN_Utility.h"
#include "lib_geom.h"

namespace {

constexpr char kSource[] = "..\\jtn\\JTN_LinageArm";

// s: -1 when driving on the left.
double Sign(const Junction* junction) { return DrivingSideSign(junction); }
bool DrivesOnLeft(const Junction* junction) { return DrivingSideSign(junction) < 0; }

// The base line offset by the distance (a plain copy for 0) into the item.
bool OffsetInto(LinagePolyline* item, const sPLine* base, double distance) {
  if (!item || !sPLine::IsALine(base)) return false;
  if (distance != 0) {
    if (CreateOffsetsPline(&item->PLine, base, distance, true, false, false) && sPLine::IsALine(&item->PLine))
      return true;
    DropsPLineVertexList(&item->PLine);
    return false;
  }
  CopyListStructsPline(&item->PLine, base, kSource, __LINE__, false);
  return sPLine::IsALine(&item->PLine);
}

// A new item holding the offset base line; null when there is nothing.
LinagePolyline* OffsetItem(const sPLine* base, double distance) {
  LinagePolyline* item = NewLinagePolyline();
  if (item && !OffsetInto(item, base, distance)) {
    DropLinagePolyline(item);
    return nullptr;
  }
  return item;
}

void CutAtYieldLine(LinagePolyline* item, const JunctionArmSideValues& side) {
  TrimPolylineAtLineOrPoint(&item->PLine, &side.CalculatedLines.YieldLine, 1, true, &side.IntersectPoints.PointB);
}

void CutAtProjection(LinagePolyline* item, const sPoint& point, bool keepStart) {
  sPoint projected = point;
  if (ProjectPointOntoPolylineOrNearVertex(&item->PLine, &point, true, &projected, nullptr, nullptr, nullptr))
    TrimPolylineAtPoint(&item->PLine, &projected, keepStart, true);
}

void SetSide(LinagePolyline* item, bool on) {
  if (item && on) item->Flags |= kLinagePieceSide;
}

LinageOutcome EntryNearside(Junction* junction, JunctionArm* arm, Linage* line) {
  LinagePolyline* item =
      OffsetItem(&arm->Entry.CalculatedLines.OuterDefinitionLine, -Sign(junction) * line->LateralOffset);
  if (!item) return LinageOutcome::Kept;
  if (JunctionArm::HasSlipLanes(arm)) CutAtProjection(item, arm->Entry.CalculatedLines.SLPointMerge, false);
  CutAtYieldLine(item, arm->Entry);
  SetSide(item, !DrivesOnLeft(junction));
  AddLinagePieceAtCrossing(line, item, arm, &arm->Entry.Crossing);
  return LinageOutcome::Kept;
}

LinageOutcome ExitNearside(Junction* junction, JunctionArm* arm, Linage* line) {
  LinagePolyline* item =
      OffsetItem(&arm->Exit.CalculatedLines.OuterDefinitionLine, Sign(junction) * line->LateralOffset);
  if (!item) return LinageOutcome::Kept;
  if (JunctionArm::HasSlipLanes(JunctionArm::GetPrecedingEntryArm(arm, junction)))
    CutAtProjection(item, arm->Exit.CalculatedLines.SLPointMerge, false);
  TrimPolylineAtLineOrPoint(&item->PLine, nullptr, 0, true, &arm->Exit.IntersectPoints.PointB);
  SetSide(item, DrivesOnLeft(junction));
  AddLinagePieceAtCrossing(line, item, arm, &arm->Exit.Crossing);
  return LinageOutcome::Kept;
}

// The offside lines follow the inner definition line up to the yield point.
LinageOutcome Offside(Junction* junction, JunctionArm* arm, Linage* line, int32_t sideIndex) {
  sPLine inner;
  GetInnerDefinitionLine(junction, arm, sideIndex, &inner);
  const double k = sideIndex == 0 ? Sign(junction) : -Sign(junction);
  LinagePolyline* item = OffsetItem(&inner, k * line->LateralOffset);
  DropsPLineVertexList(&inner);
  if (!item) return LinageOutcome::Kept;
  SetSide(item, sideIndex == 0 ? DrivesOnLeft(junction) : !DrivesOnLeft(junction));
  AddLinagePieceAtCrossing(line, item, arm, sideIndex == 0 ? &arm->Entry.Crossing : &arm->Exit.Crossing);
  return LinageOutcome::Kept;
}
LinageOutcome EntryOffside(Junction* j, JunctionArm* a, Linage* l) { return Offside(j, a, l, 0); }
LinageOutcome ExitOffside(Junction* j, JunctionArm* a, Linage* l) { return Offside(j, a, l, 1); }

LinageOutcome RoadCentre(Junction* junction, JunctionArm* arm, Linage* line) {
  if (arm->RoadCentreGapWidth > 0) return LinageOutcome::Kept;
  LinagePolyline* item = OffsetItem(&arm->AdjustedAlignment, Sign(junction) * line->LateralOffset);
  if (!item) return LinageOutcome::Kept;
  if (JunctionArm::EntryAllowed(arm))
    TrimPolylineAtLineOrPoint(&item->PLine, nullptr, 0, true, &arm->Entry.IntersectPoints.PointH1);
  else if (JunctionArm::ExitAllowed(arm))
    TrimPolylineAtLineOrPoint(&item->PLine, nullptr, 0, true, &arm->Exit.IntersectPoints.PointH1);
  if (line->LongitudinalOffset > 0) {
    const double length = sPLineLength(&item->PLine, nullptr);
    sPoint cut{};
    if (length > line->LongitudinalOffset &&
        PointAtDistanceAlongLinage(&item->PLine, length - line->LongitudinalOffset, &cut))
      TrimPolylineAtPoint(&item->PLine, &cut, true, true);
  }
  if (sPLine::IsALine(&item->PLine)) AddToLList(item, &line->Polylines);
  else DropLinagePolyline(item);
  return LinageOutcome::Kept;
}

// The lane records of a side in the order their lines are marked: with
// lanes on both sides of the carriageway, from the last lane line down to
// the first; else every record.
template <typename F>
void ForEachLaneLine(const JunctionArm* arm, const JunctionArmSideValues& side, bool twoSided, int32_t lanes, F f) {
  if (twoSided) {
    for (int32_t i = std::min(lanes - 2, kArmLanes - 1); i >= 0; --i) f(side.CalculatedLines.Lanes[i].LaneMarkingLine);
  } else {
    for (const JunctionArmLane& lane : side.CalculatedLines.Lanes) f(lane.LaneMarkingLine);
  }
}

LinageOutcome EntryLanes(Junction* junction, JunctionArm* arm, Linage* line) {
  const bool twoSided = (arm->Flags & kArmEntryLanesTwoSided) != 0;
  ForEachLaneLine(arm, arm->Entry, twoSided, JunctionArm::EffectiveTotalEntryLanes(arm, true), [&](const sPLine& lane) {
    LinagePolyline* item = OffsetItem(&lane, -Sign(junction) * line->LateralOffset);
    if (!item) return;
    ExtendPolylineEnd(&item->PLine, arm->Entry.LaneWidth);
    CutAtYieldLine(item, arm->Entry);
    AddLinagePieceAtCrossing(line, item, arm, &arm->Entry.Crossing);
  });
  return LinageOutcome::Kept;
}

LinageOutcome ExitLanes(Junction* junction, JunctionArm* arm, Linage* line) {
  const bool twoSided = (arm->Flags & kArmExitLanesTwoSided) != 0;
  const int32_t lanes = JunctionArm::EffectiveTotalExitLanes(arm, junction, true);
  ForEachLaneLine(arm, arm->Exit, twoSided, lanes, [&](const sPLine& lane) {
    LinagePolyline* item = OffsetItem(&lane, Sign(junction) * line->LateralOffset);
    if (!item) return;
    ExtendPolylineEnd(&item->PLine, arm->Exit.LaneWidth);
    if (sPLine::IsALine(&arm->Exit.CalculatedLines.YieldLine)) {
      CutAtYieldLine(item, arm->Exit);
    } else {
      TrimPolylineAtLineIntersection(&item->PLine, &arm->Exit.IntersectPoints.PointA,
                                     &arm->Exit.IntersectPoints.PointB, true, true);
    }
    AddLinagePieceAtCrossing(line, item, arm, &arm->Exit.Crossing);
  });
  return LinageOutcome::Kept;
}

LinageOutcome YieldLine(Junction* junction, JunctionArm* arm, Linage* line) {
  const JunctionArmCalculatedLines& lines = arm->Entry.CalculatedLines;
  const double offset = Sign(junction) * line->LongitudinalOffset;
  LinagePolyline* item = OffsetItem(&lines.YieldLine, offset);
  if (!item) return LinageOutcome::Kept;
  if (offset != 0) {
    TrimPolylineAtLineOrPoint(&item->PLine, &lines.OuterDefinitionLine, 0, true, nullptr);
    TrimPolylineAtLineOrPoint(&item->PLine, &lines.InnerDefinitionLine, 0, false, nullptr);
  }
  AddToLList(item, &line->Polylines);
  return LinageOutcome::Kept;
}

// Where the line from P along d (length L) meets the polyline: the piece
// P-X is added.
void AddYieldLanePiece(Linage* line, const sPLine* target, const sPoint& p, const sPoint& d, double length) {
  const sPoint end{p.x + d.x * length, p.y + d.y * length, p.z};
  sPLine found;
  IntersectsPLineAndLine(&found, target, &p, &end, false, nullptr, nullptr);
  if (found.FirstVertex) {
    if (LinagePolyline* item = AddLinagePolyline(line)) {
      sPLine::Add(&item->PLine, &p);
      sPLine::Add(&item->PLine, &found.FirstVertex->Point);
    }
  }
  DropsPLineVertexList(&found);
}

LinageOutcome YieldLane(Junction*, JunctionArm* arm, Linage* line) {
  sPoint p = arm->Entry.IntersectPoints.PointA;
  const sPoint q = arm->Entry.IntersectPoints.PointB;
  const double pq = std::hypot(q.x - p.x, q.y - p.y);
  if (!(pq > 0)) return LinageOutcome::Kept;
  const sPoint d{(q.x - p.x) / pq, (q.y - p.y) / pq, 0};
  const double length = 1.1 * pq;
  const bool forward = arm->Entry.FlareLaneLength > 0;
  for (int32_t k = 0; k < kArmLanes; ++k) {
    const sPLine& lane = arm->Entry.CalculatedLines.Lanes[forward ? k : kArmLanes - 1 - k].LaneMarkingLine;
    if (!sPLine::IsALine(&lane)) continue;
    // The lane line drawn on by L from its end at the yield line (the
    // lines run in towards the junction), so that it reaches the line
    // across the entry.
    sPLine extended;
    CopyListStructsPline(&extended, &lane, kSource, __LINE__, false);
    ExtendPolylineEnd(&extended, length);
    AddYieldLanePiece(line, &extended, p, d, length);
    DropsPLineVertexList(&extended);
    p = lane.LastVertex->Point;
  }
  AddYieldLanePiece(line, &arm->Entry.CalculatedLines.OuterDefinitionLine, p, d, length);
  return LinageOutcome::Kept;
}

LinageOutcome Stripes(Junction* junction, JunctionArm* arm, Linage* line, const JunctionArmStripeSet& set) {
  if (!junction || !arm) return LinageOutcome::Kept;
  for (int32_t i = 0; i < kArmStripes; ++i) {
    const uint32_t map = static_cast<uint32_t>(i < 32 ? set.StripeDisabledMap0 : set.StripeDisabledMap1);
    if (map & (1u << (i % 32))) continue;
    if (LinagePolyline* item = AddLinagePolyline(line))
      CopyListStructsPline(&item->PLine, &set.Stripes[i], kSource, __LINE__, false);
  }
  return LinageOutcome::Kept;
}
LinageOutcome RumbleStrips(Junction* j, JunctionArm* a, Linage* l) { return Stripes(j, a, l, a->RumbleStrip); }
LinageOutcome SpeedStripes(Junction* j, JunctionArm* a, Linage* l) { return Stripes(j, a, l, a->SpeedStriping); }

// The outline of the splitter: the entry's inner line, the arc between the
// two yield points round the centre, the exit's inner line back, closed. An
// arm with a road centre gap has its two inner lines apart all the way out
// and the outline takes them whole; without a gap both lines run along the
// alignment out to the arm's end, one on the other, and the splitter only
// begins at the nose where they part, so the outline starts there.
LinagePolyline* SplitterOutline(Junction* junction, JunctionArm* arm) {
  if (!junction || !arm) return nullptr;
  sPLine entry, exit;
  if (arm->RoadCentreGapWidth > 0) {
    GetInnerDefinitionLine(junction, arm, 0, &entry);
    GetInnerDefinitionLine(junction, arm, 1, &exit);
  } else {
    GetInnerDefinitionLineSection(junction, arm, 0, &entry);
    GetInnerDefinitionLineSection(junction, arm, 1, &exit);
  }
  LinagePolyline* item = nullptr;
  if (sPLine::IsALine(&entry) && sPLine::IsALine(&exit) && (item = NewLinagePolyline())) {
    AppendPolylineVertices(&item->PLine, &entry, true);
    const sPoint& entryPoint = arm->Entry.IntersectPoints.PointA;
    const sPoint& exitPoint = arm->Exit.IntersectPoints.PointA;
    const double chord = JunctionLength300mm(junction);
    // An arm without a splitter at the circle has its entry and exit meet
    // at one point, and there is no arc between them: asked to run round
    // from a point to itself the arc would make a whole turn, and the
    // outline would take in the whole circle.
    if (Distance2D(&entryPoint, &exitPoint) > chord / 1000)
      AppendArcAroundCentre(item, &entryPoint, &exitPoint, &junction->Location, Sign(junction), chord);
    AppendPolylineVertices(&item->PLine, &exit, false);
    const sPoint first = item->PLine.FirstVertex->Point;
    const sPoint last = item->PLine.LastVertex->Point;
    if (first.x != last.x || first.y != last.y) sPLine::Add(&item->PLine, &first);
  }
  DropsPLineVertexList(&entry);
  DropsPLineVertexList(&exit);
  return item;
}

LinageOutcome ArmSplitter(Junction* junction, JunctionArm* arm, Linage* line) {
  if (LinagePolyline* item = SplitterOutline(junction, arm)) AddToLList(item, &line->Polylines);
  return LinageOutcome::Kept;
}

// The kerb, interrupted where the island's crossing passes: the vertices up
// to the kerb's point nearest `before`, that point, the two crossing points,
// the kerb's point nearest `after` and the vertices after it.
void AppendInterruptedKerb(sPLine* out, const sPLine* kerb, const sPoint& before, const sPoint& firstCross,
                           const sPoint& secondCross, const sPoint& after) {
  sPoint a{}, b{};
  sPLineVertex* va = nullptr;
  sPLineVertex* vb = nullptr;
  double da = 0, db = 0;
  MinDistanceTosPLine(kerb, &before, &a, &da, &va, nullptr, nullptr);
  MinDistanceTosPLine(kerb, &after, &b, &db, &vb, nullptr, nullptr);
  if (!va || !vb) {
    AppendPolylineVertices(out, kerb, true);
    return;
  }
  for (const sPLineVertex* v = kerb->FirstVertex; v; v = v->Next) {
    sPLine::Add(out, &v->Point);
    if (v == va) break;
  }
  sPLine::Add(out, &a);
  sPLine::Add(out, &firstCross);
  sPLine::Add(out, &secondCross);
  sPLine::Add(out, &b);
  for (const sPLineVertex* v = vb->Next; v; v = v->Next) sPLine::Add(out, &v->Point);
}

void IslandHole(JunctionArm* arm, LinagePolyline* hole) {
  const JunctionArmSplitterIsland& island = arm->SplitterIsland;
  const JunctionIslandCrossing& crossing = island.Crossing;
  const bool interrupted = (arm->Flags & kArmHasCrossings) && crossing.Type != 0;
  const JunctionArmCrossing& entry = arm->Entry.Crossing;
  const JunctionArmCrossing& exit = arm->Exit.Crossing;
  const bool entryCut = interrupted && entry.InnerLine.FirstVertex && entry.OuterLine.FirstVertex &&
                        !(crossing.Flags & (0x10 | 0x20));
  const bool exitCut =
      interrupted && exit.InnerLine.FirstVertex && exit.OuterLine.FirstVertex && !(crossing.Flags & (0x40 | 0x80));
  if (entryCut)
    AppendInterruptedKerb(&hole->PLine, &island.EntryKerb.Line, crossing.IntersectPoints[1],
                          entry.OuterLine.FirstVertex->Point, entry.InnerLine.FirstVertex->Point,
                          crossing.IntersectPoints[0]);
  else
    AppendPolylineVertices(&hole->PLine, &island.EntryKerb.Line, true);
  AppendPolylineVertices(&hole->PLine, &island.ICDKerb.Line, true);
  if (exitCut)
    AppendInterruptedKerb(&hole->PLine, &island.ExitKerb.Line, crossing.IntersectPoints[2],
                          exit.InnerLine.FirstVertex->Point, exit.OuterLine.FirstVertex->Point,
                          crossing.IntersectPoints[3]);
  else
    AppendPolylineVertices(&hole->PLine, &island.ExitKerb.Line, true);
  if (sPLine::IsEmpty(&hole->PLine)) {
    for (const sPLine* kerb : {&island.EntryKerb.Line, &island.ICDKerb.Line, &island.ExitKerb.Line})
      AppendPolylineVertices(&hole->PLine, kerb, true);
  }
}

LinageOutcome CentralHatch(Junction* junction, JunctionArm* arm, Linage* line) {
  LinagePolyline* item = SplitterOutline(junction, arm);
  if (!item) return LinageOutcome::Kept;
  item->PLine.Closed = 1;
  const int32_t element = GetLinageHatchElement(104);
  if (element > 0) item->Flags |= kLinagePieceHatched;
  item->HatchStyle = element;
  item->HatchShadeFactor = 0.5;
  item->HatchOffsetAngle =
      CalcAngle(&arm->Entry.IntersectPoints.PointA, &arm->Exit.IntersectPoints.PointA) + line->AngularOffset;
  AddToLList(item, &line->Polylines);
  if (!(arm->Flags & kArmHasSplitterIsland)) return LinageOutcome::Kept;
  if (LinagePolyline* hole = NewLinagePolyline()) {
    IslandHole(arm, hole);
    if (sPLine::IsALine(&hole->PLine)) {
      hole->Flags |= kLinagePieceHole;
      hole->PLine.Closed = 1;
      AddToLList(hole, &line->Polylines);
    } else {
      DropLinagePolyline(hole);
    }
  }
  return LinageOutcome::Kept;
}

// The slip-lane kinds mark a slip lane of the arm (entry kinds) or of the
// arm before it (exit kinds); without one their line goes.
bool HasItsSlipLane(const Junction* junction, const JunctionArm* arm, bool entry) {
  return JunctionArm::HasSlipLanes(entry ? arm : JunctionArm::GetPrecedingEntryArm(arm, junction));
}

LinageOutcome DropLine(Linage* line) {
  RemoveFromList(line);
  DropLinage(line);
  return LinageOutcome::Dropped;
}

LinageOutcome SlipLaneNearside(Junction* junction, JunctionArm* arm, Linage* line, bool entry) {
  if (!HasItsSlipLane(junction, arm, entry)) return DropLine(line);
  const JunctionArmSideValues& side = entry ? arm->Entry : arm->Exit;
  const double k = entry ? -Sign(junction) : Sign(junction);
  if (LinagePolyline* item = OffsetItem(&side.CalculatedLines.SlipLaneOuterDefinitionLine, k * line->LateralOffset)) {
    SetSide(item, entry ? !DrivesOnLeft(junction) : DrivesOnLeft(junction));
    AddToLList(item, &line->Polylines);
  }
  return LinageOutcome::Kept;
}
LinageOutcome SlipEntryNearside(Junction* j, JunctionArm* a, Linage* l) { return SlipLaneNearside(j, a, l, true); }
LinageOutcome SlipExitNearside(Junction* j, JunctionArm* a, Linage* l) { return SlipLaneNearside(j, a, l, false); }

LinageOutcome SlipLaneSeparator(Junction* junction, JunctionArm* arm, Linage* line, bool entry) {
  if (!HasItsSlipLane(junction, arm, entry)) return DropLine(line);
  const JunctionArmSideValues& side = entry ? arm->Entry : arm->Exit;
  const double k = entry ? Sign(junction) : -Sign(junction);
  for (const JunctionArmLane& lane : side.CalculatedLines.SlipLaneLanes)
    if (LinagePolyline* item = OffsetItem(&lane.LaneMarkingLine, k * line->LateralOffset))
      AddToLList(item, &line->Polylines);
  return LinageOutcome::Kept;
}
LinageOutcome SlipEntrySeparator(Junction* j, JunctionArm* a, Linage* l) { return SlipLaneSeparator(j, a, l, true); }
LinageOutcome SlipExitSeparator(Junction* j, JunctionArm* a, Linage* l) { return SlipLaneSeparator(j, a, l, false); }

// From the merge point back along the slip lane's inner edge, ending on the
// main carriageway's nearside line.
LinageOutcome SlipLaneOffside(Junction* junction, JunctionArm* arm, Linage* line, bool entry) {
  if (!HasItsSlipLane(junction, arm, entry)) return DropLine(line);
  const JunctionArmSideValues& side = entry ? arm->Entry : arm->Exit;
  const double k = entry ? Sign(junction) : -Sign(junction);
  LinagePolyline* item = OffsetItem(&side.CalculatedLines.SlipLaneInnerDefinitionLine, k * line->LateralOffset);
  if (!item) return LinageOutcome::Kept;
  const sPoint merge = side.CalculatedLines.SLPointMerge;
  TrimPolylineAtLineOrPoint(&item->PLine, nullptr, 0, false, &merge);
  ReversesPLine(&item->PLine);
  LinagePolyline* outer = OffsetItem(&side.CalculatedLines.OuterDefinitionLine, -k * line->LateralOffset);
  if (outer) {
    sPoint closest = merge;
    double distance = 0;
    MinDistanceTosPLine(&outer->PLine, &merge, &closest, &distance, nullptr, nullptr, nullptr);
    sPLine::Add(&item->PLine, &closest);
    DropLinagePolyline(outer);
  }
  SetSide(item, entry ? !DrivesOnLeft(junction) : DrivesOnLeft(junction));
  AddToLList(item, &line->Polylines);
  return LinageOutcome::Kept;
}
LinageOutcome SlipEntryOffside(Junction* j, JunctionArm* a, Linage* l) { return SlipLaneOffside(j, a, l, true); }
LinageOutcome SlipExitOffside(Junction* j, JunctionArm* a, Linage* l) { return SlipLaneOffside(j, a, l, false); }

}  // namespace

bool PointAtDistanceAlongLinage(const sPLine* polyline, double distance, sPoint* at) {
  if (!polyline || !at || distance < 0) return false;
  double walked = 0;
  for (const sPLineVertex* v = polyline->FirstVertex; v && v->Next; v = v->Next) {
    const double step = std::hypot(v->Next->x - v->x, v->Next->y - v->y);
    if (walked + step >= distance) {
      const double f = step > 0 ? (distance - walked) / step : 0;
      *at = sPoint{v->x + f * (v->Next->x - v->x), v->y + f * (v->Next->y - v->y), v->z + f * (v->Next->z - v->z)};
      return true;
    }
    walked += step;
  }
  return false;
}

LinageGenerator FindArmKindGenerator(int32_t type) {
  struct Row {
    int32_t Type;
    LinageGenerator Generate;
  };
  static constexpr Row kRows[] = {
      {100, EntryNearside},     {101, ExitNearside},     {103, ArmSplitter},        {104, CentralHatch},
      {106, EntryOffside},      {107, ExitOffside},      {110, RoadCentre},         {111, EntryLanes},
      {112, ExitLanes},         {113, YieldLine},        {114, YieldLane},          {130, RumbleStrips},
      {131, SpeedStripes},      {230, SlipEntryNearside}, {231, SlipExitNearside},  {232, SlipEntrySeparator},
      {233, SlipExitSeparator}, {234, SlipEntryOffside}, {235, SlipExitOffside},
  };
  for (const Row& row : kRows)
    if (row.Type == type) return row.Generate;
  return nullptr;
}
