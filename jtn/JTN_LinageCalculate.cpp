// The marking driver: every line of the junction standard's marking entries
// rebuilt for each arm and for the junction, the junction-wide lines checked
// against their entries, pieces handed to the kinds they belong to and the
// open polylines simplified; and the polyline operations of the generators.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "DrawingSettings.h"
#include "GlobalVariables.h"
#include "JunctionAccessors.h"
#include "JunctionStandards.h"
#include "Slots.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "jtn/JTN_Linage.h"
#include "jtn/JTN_LinageGenerate.h"
#include "jtn/JTN_LinageArm.h"
#include "jtn/JTN_LinageCirculatory.h"
#include "jtn/JTN_Utility.h"
#include "lib_geom.h"

namespace {

constexpr char kSource[] = "..\\jtn\\JTN_LinageCalculate";
constexpr int32_t kMessageMarkingError = 11480;  // "Roundel Road Marking Error %1 on '%2'"

bool IsDeleted(const DesignStandard_Linage* entry) { return (entry->Flags & kLinageDeleted) != 0; }

// Derived lines of the last run go, every line's transition point is
// cleared.
void DropDerivedLines(Junction* junction) {
  for (void* item = junction->Linage.Lines.Head; item;) {
    // The successor is read before the drop, since a derived line leaves the list and is dropped
    // below and its header can no longer be followed.
    void* next = HeaderOf(item)->Next;
    auto* line = static_cast<Linage*>(item);
    line->TransitionPointSet = 0;
    if (line->Flags & kLinageDerived) {
      RemoveFromList(line);
      DropLinage(line);
    }
    item = next;
  }
}

// A snapshot of the line pointers. CutSpiralPieces walks it while it splits lines, so a line added
// to the list meanwhile is not visited. The pointers hold only as long as no line in the snapshot
// is dropped.
std::vector<Linage*> Lines(Junction* junction) {
  std::vector<Linage*> lines;
  for (void* item = junction->Linage.Lines.Head; item; item = HeaderOf(item)->Next)
    lines.push_back(static_cast<Linage*>(item));
  return lines;
}

// Works on the finished pieces of visible lines of type 204, so it has to run after the
// generators. A cut that reports success is followed at once by a split, which hands the cut
// pieces on before another cut looks at the line.
void CutSpiralPieces(Junction* junction) {
  for (Linage* line : Lines(junction)) {
    if (line->Type != 204 || !(line->Flags & kLinageVisible)) continue;
    if (line->SubType == 105 && (line->Options & kLinageEntryPathPiece)) {
      if (CutLinageEntryPath(junction, line)) SplitLinageByItemType(line);
    } else if (line->SubType == 107) {
      // The two options are independent. With both set, the lane transition cut works on what the
      // entry path cut and its split have left on the line.
      if ((line->Options & kLinageEntryPathPiece) && CutLinageEntryPath(junction, line)) SplitLinageByItemType(line);
      if ((line->Options & kLinageLaneTransitionPiece) && CutLinageLaneTransition(junction, line))
        SplitLinageByItemType(line);
    }
  }
}

// Open, unhatched polylines are reduced to arcs and long straights; hatch
// outlines keep every vertex so that the hatch matches its outline.
void SimplifyLines(Junction* junction) {
  // The tolerances below are written in millimetres, and this factor turns them into the units of
  // the junction's drawing.
  const double mm = CorvaldCadEntity::_1mm(junction);
  const double sine = std::sin(0.5 * std::numbers::pi / 180.0);
  for (void* item = junction->Linage.Lines.Head; item; item = HeaderOf(item)->Next) {
    auto* line = static_cast<Linage*>(item);
    for (void* p = line->Polylines.Head; p; p = HeaderOf(p)->Next) {
      auto* piece = static_cast<LinagePolyline*>(p);
      if ((piece->Flags & kLinagePieceHatched) || sPLine::IsClosed(&piece->PLine) || !sPLine::IsALine(&piece->PLine))
        continue;
      SimplifysPLine(&piece->PLine, 100 * mm, 250 * mm, sine, nullptr, nullptr, 15000 * mm, 0.0);
    }
  }
}

// Limits are stored as integers in a finer unit than the line's value. A percentage limit of 50000
// with the factor 0.001 is compared as 50.
double Limit(int32_t value, double factor) { return static_cast<double>(value) * factor; }

// The value against the entry's limits: 0 inside, `below` or `below + 1`.
int32_t RangeCode(double value, const DesignStandardsValue& limits, double factor, int32_t below) {
  // An end whose bit is not set is not tested, and a value equal to a limit counts as inside. With
  // `below` 8, a value under the minimum gives 8 and one over the maximum gives 9.
  if ((limits.ValueBits & kValueMinimumSet) && value < Limit(limits.MinValue, factor)) return below;
  if ((limits.ValueBits & kValueMaximumSet) && value > Limit(limits.MaxValue, factor)) return below + 1;
  return 0;
}

// Works in two steps: the code is turned into its reason text, then the reason and the line's name
// fill %1 and %2 of the marking error message. A line without a name is reported with an empty
// one.
void ReportInvalidLine(const Linage* line, int32_t code) {
  char16_t reason[512] = {};
  GetQZCoreString(LinageCheckMessage(code), reason, sizeof reason, nullptr, nullptr, nullptr, nullptr);
  const std::u16string name = sCharPtr(line->Name) ? sCharPtr(line->Name) : u"";
  // The name comes from the standard file: it goes in as text, never as a
  // format.
  char16_t text[2048] = {};
  GetQZCoreString(kMessageMarkingError, text, sizeof text, reason, name.c_str(), nullptr, nullptr);
  DisplayCADText(text);
}

}  // namespace

// Codes 1 to 15 map to 11463 plus the code, so 12 gives 11475. Code 18 breaks the run: it takes
// 11479, the number after that of 15. Other codes, 0 included, have no message and give 0.
int32_t LinageCheckMessage(int32_t code) {
  switch (code) {
    case 1: return 11464;
    case 2: return 11465;
    case 3: return 11466;
    case 4: return 11467;
    case 5: return 11468;
    case 6: return 11469;
    case 7: return 11470;
    case 8: return 11471;
    case 9: return 11472;
    case 10: return 11473;
    case 11: return 11474;
    case 12: return 11475;
    case 13: return 11476;
    case 14: return 11477;
    case 15: return 11478;
    case 18: return 11479;
    default: return 0;
  }
}

// Returns the code of the first test that fails, or 0 when the line passes. The tests on the
// record come first because the range checks below read its junction and its standard entry.
int32_t CheckLinageValues(const Linage* line) {
  if (!line || !line->Standard) return 18;
  if (line->Type < 1 || line->Type > 236) return 1;
  if (line->SubType > 138) return 2;
  if (line->EntityLevel < 0 || line->EntityLevel > 3) return 3;
  const Junction* junction = AsJunction(line->Junction);
  if (!junction) return 4;
  if (line->StandardID == 0) return 6;
  // Without drawing settings the limits are not tested, and the line passes on the checks above
  // alone.
  if (!junction->HostData.DrawingSettings) return 0;
  const DesignStandard_Linage* entry = line->Standard;
  const double scale = CorvaldCadEntity::LengthScale(junction);
  // Angle limits are in thousandths of a degree and the line's offset is in radians: 90000 becomes
  // pi / 2.
  const double angle = std::numbers::pi / 180000.0;
  // Each range owns a pair of codes, the first for too small and the second for too large: 8 and
  // 9, 10 and 11, 12 and 13, 14 and 15.
  if (int32_t code = RangeCode(line->Percent, entry->Percent, 0.001, 8)) return code;
  if (int32_t code = RangeCode(line->LongitudinalOffset, entry->LongitudinalOffset, scale, 10)) return code;
  if (int32_t code = RangeCode(line->LateralOffset, entry->LateralOffset, scale, 12)) return code;
  if (int32_t code = RangeCode(line->AngularOffset, entry->AngularOffset, angle, 14)) return code;
  return 0;
}

int32_t CalculateLinage(CorvaldCadEntity* record) {
  Junction* junction = AsRoundabout(record);
  if (!junction) return -1;
  return GenerateJunctionLinage(junction);
}

// Returns 1 on success. Any other result of the two generating passes is returned at once, leaving
// the lines built so far in place and the hatches, cuts and simplification undone.
int32_t GenerateJunctionLinage(Junction* junction) {
  if (!junction || !junction->Standard) return -1;
  // Has to come first: this run splits lines again, and derived lines kept from the last run would
  // stand beside the new ones.
  DropDerivedLines(junction);
  int32_t result = DispatchLinageTypes(junction);
  if (result == 1) result = GenerateJunctionLevelLinage(junction);
  if (result != 1) return result;
  if (AsRoundabout(junction)) BuildLinageEntryPathHatches(junction);
  CutSpiralPieces(junction);
  // Simplifying comes last, so that the hatches and cuts above still work on the full set of
  // vertices.
  if ((junction->Linage.Flags & kLinageSimplify) && ::Settings && ::Settings->HostProductCode != 0)
    SimplifyLines(junction);
  return 1;
}

int32_t DispatchLinageTypes(Junction* junction) {
  if (!junction || !junction->Standard) return -1;
  const int32_t arms = GetArmCount(junction);
  const LinkedList& entries = junction->Standard->JunctionLinageStandard.Entries;
  for (int32_t i = 0; i < arms && i < kJunctionMaxArms; ++i) {
    JunctionArm* arm = junction->ArmTable[i].Arm;
    // The first empty slot ends the walk, so the arm table has to be filled from the front without
    // gaps.
    if (!arm) break;
    for (const void* item = entries.Head; item; item = HeaderOf(item)->Next) {
      const auto* entry = static_cast<const DesignStandard_Linage*>(item);
      if (IsDeleted(entry)) continue;
      const LinageTypeRow* row = FindLinageTypeRow(entry->Type, entry->SubType);
      if (!row || !row->PerArm) continue;
      Linage* line = nullptr;
      // For slip-lane types a missing line just skips the entry, while for the other types it ends
      // the whole run with -1.
      if (entry->Type >= 230 && entry->Type <= 235) {
        line = FindOrCreateSlipLaneLinage(junction, arm, entry, kSource, __LINE__);
        if (!line) continue;
      } else {
        line = FindOrCreateArmLinage(junction, arm, entry, true, kSource, __LINE__);
        if (!line) return -1;
      }
      // Old pieces go before the visibility test, so a line that has been hidden ends up empty
      // instead of keeping its last drawing.
      DropLinagePolylines(line);
      if (!(line->Flags & kLinageVisible)) continue;
      // Only type 204 chooses its generator by subtype, and it takes the line's own subtype, not
      // that of the entry.
      const int32_t kind = entry->Type == 204 ? line->SubType : 0;
      if (LinageGenerator generate = FindArmLinageGenerator(entry->Type, kind))
        if (generate(junction, arm, line) == LinageOutcome::Dropped) continue;
      if (SplitLinageByItemType(line) != 1) return -1;
    }
  }
  return 1;
}

// The counterpart of DispatchLinageTypes for entries whose type row is not per arm. Lines are
// found or created with a null arm, and the generators get a null arm too.
int32_t GenerateJunctionLevelLinage(Junction* junction) {
  if (!junction || !junction->Standard) return -1;
  const LinkedList& entries = junction->Standard->JunctionLinageStandard.Entries;
  for (const void* item = entries.Head; item; item = HeaderOf(item)->Next) {
    const auto* entry = static_cast<const DesignStandard_Linage*>(item);
    if (IsDeleted(entry)) continue;
    const LinageTypeRow* row = FindLinageTypeRow(entry->Type, entry->SubType);
    if (!row || row->PerArm) continue;
    Linage* line = FindOrCreateArmLinage(junction, nullptr, entry, true, kSource, __LINE__);
    if (!line) return -1;
    DropLinagePolylines(line);
    if (!(line->Flags & kLinageVisible)) continue;
    // A failed check is only reported. The line is still generated with the values it has.
    if (const int32_t code = CheckLinageValues(line)) ReportInvalidLine(line, code);
    if (LinageGenerator generate = FindJunctionLinageGenerator(entry->Type, entry->SubType))
      generate(junction, nullptr, line);
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Shared polyline operations

namespace {

sPoint NearestPoint(const sPLine* polyline, const sPoint* point) {
  // Preset to the point itself, which is what the caller gets if the search writes no result.
  sPoint nearest = *point;
  double distance = 0;
  MinDistanceTosPLine(polyline, point, &nearest, &distance, nullptr, nullptr, nullptr);
  return nearest;
}

// `at` is written only when a crossing is found. CrossingPart relies on this: it loads its
// fallback point first and ignores the return value.
bool FirstCrossing(const sPLine* polyline, const sPLine* line, sPoint* at) {
  sPLine found;
  const int32_t n = Intersect2sPLines(&found, polyline, line, nullptr, nullptr, false, nullptr, nullptr, false, 0);
  const bool any = n > 0 && found.FirstVertex;
  if (any) *at = found.FirstVertex->Point;
  DropsPLineVertexList(&found);
  return any;
}

// The part of the item that stops at the cut line (or the fallback point),
// pulled back along the item by `pull` (negative: pushed on).
LinagePolyline* CrossingPart(const LinagePolyline* item, const sPLine* cut, const sPoint& fallback, double pull,
                             bool keepStart, int32_t code) {
  // The part is a full copy, hatch settings included, and the item itself stays untouched, so
  // SplitLinageAtCrossing can cut it once for each side. The caller owns the result.
  LinagePolyline* part = NewLinagePolyline();
  if (!part) return nullptr;
  part->Flags = item->Flags;
  part->HatchStyle = item->HatchStyle;
  part->HatchShadeFactor = item->HatchShadeFactor;
  part->HatchOffsetAngle = item->HatchOffsetAngle;
  CopyListStructsPline(&part->PLine, &item->PLine, kSource, __LINE__, false);
  sPoint x = fallback;
  FirstCrossing(&part->PLine, cut, &x);
  // The fallback may lie off the item, so the point is brought onto it before it is measured along
  // and trimmed at.
  x = NearestPoint(&part->PLine, &x);
  if (pull != 0) {
    const double s = DistanceAlongPolylineToPoint(&part->PLine, &x);
    sPoint moved;
    // The pull works away from the crossing on both sides. With the cut at 30 along the item and a
    // pull of 2, the part before ends at 28 and the part after starts at 32. If the moved position
    // falls off the item, the cut stays where it was.
    if (s >= 0 && PointAtDistanceAlongLinage(&part->PLine, s + (keepStart ? -pull : pull), &moved)) x = moved;
  }
  TrimPolylineAtPoint(&part->PLine, &x, keepStart, true);
  if (code != 0) {
    part->SegmentCode = code;
  }
  return part;
}

// Writes a straight line of two vertices from the edge's first and last points, each moved
// outwards; vertices in between are ignored. An edge from (0,0) to (4,0) with direction 0 and
// length 4 becomes (-4,0) to (8,0). The edge must have vertices.
void ExtendedEdge(const sPLine* edge, double direction, double length, sPLine* out) {
  const sPoint a = edge->FirstVertex->Point;
  const sPoint b = edge->LastVertex->Point;
  const double c = std::cos(direction), s = std::sin(direction);
  sPLine::Add(out, a.x - length * c, a.y - length * s, a.z);
  sPLine::Add(out, b.x + length * c, b.y + length * s, b.z);
}

}  // namespace

// The code after the crossing is one lower than the code before it: type 110 gives -136 and then
// -137. A result of 0 makes CrossingPart leave the segment code alone.
int32_t LinageCrossingCode(int32_t type, bool after) {
  switch (type) {
    case 100:
    case 101: return after ? -131 : -130;
    case 106:
    case 107: return after ? -133 : -132;
    case 110: return after ? -137 : -136;
    case 111:
    case 112: return after ? -135 : -134;
    default: return 0;
  }
}

// A line with vertices takes precedence, and `point` is then ignored even if the line misses the
// polyline. `point` serves only when the line is null or empty. A false return from the checks in
// here leaves the polyline uncut.
bool TrimPolylineAtLineOrPoint(sPLine* polyline, const sPLine* line, int32_t fallback, bool keepStart,
                               const sPoint* point) {
  if (!sPLine::IsALine(polyline)) return false;
  sPoint cut{};
  if (line && line->FirstVertex) {
    if (!FirstCrossing(polyline, line, &cut)) {
      // When the line misses, `fallback` decides: 0 gives up, a positive value cuts nearest the
      // line's first vertex, a negative one nearest its last.
      if (fallback == 0) return false;
      const sPoint end = fallback > 0 ? line->FirstVertex->Point : line->LastVertex->Point;
      cut = NearestPoint(polyline, &end);
    }
  } else {
    if (!point) return false;
    cut = NearestPoint(polyline, point);
  }
  return TrimPolylineAtPoint(polyline, &cut, keepStart, true);
}

// Adds one vertex in the direction of the last segment, at the same height. A last segment from
// (0,0) to (3,4) extended by 10 ends at (9,12).
void ExtendPolylineEnd(sPLine* polyline, double length) {
  if (!(length > 0) || !sPLine::IsALine(polyline)) return;
  const sPLineVertex* last = polyline->LastVertex;
  const sPLineVertex* before = last->Previous;
  const double d = std::hypot(last->x - before->x, last->y - before->y);
  // Two coinciding last vertices give no direction, and the division below would fail, so the
  // polyline is left as it is.
  if (!(d > 0)) return;
  sPLine::Add(polyline, last->x + (last->x - before->x) / d * length, last->y + (last->y - before->y) / d * length,
              last->z);
}

// False means that nothing was added and the item can still be used whole. True means that cut
// copies were added to the line. The item stays the caller's in both cases.
bool SplitLinageAtCrossing(Linage* line, const LinagePolyline* item, const JunctionArmCrossing* crossing,
                           double scale) {
  if (!line || !item || !crossing || !crossing->OuterLine.FirstVertex) return false;
  const sPoint first = crossing->OuterLine.FirstVertex->Point;
  const sPoint last = crossing->OuterLine.LastVertex->Point;
  const double d = CalcAngle(&first, &last);
  // The edges are lengthened by the outer edge's own length at each end, so that a marking passing
  // beside the crossing's ends is still cut.
  const double n = std::hypot(last.x - first.x, last.y - first.y);
  sPLine outer, inner;
  ExtendedEdge(&crossing->OuterLine, d, n, &outer);
  const bool hasInner = crossing->InnerLine.FirstVertex != nullptr;
  if (hasInner) ExtendedEdge(&crossing->InnerLine, d, n, &inner);
  // The line's longitudinal offset serves here as the clearance between the marking and the
  // crossing on either side.
  const double pull = line->LongitudinalOffset * scale;
  LinagePolyline* before = CrossingPart(item, &outer, last, pull, true, LinageCrossingCode(line->Type, false));
  // Without an inner edge both parts are cut at the outer one, and the gap comes from the
  // clearance alone: an offset of 0.5 leaves a gap of 1.
  const sPoint innerLast = hasInner ? crossing->InnerLine.LastVertex->Point : last;
  LinagePolyline* after =
      CrossingPart(item, hasInner ? &inner : &outer, innerLast, pull, false, LinageCrossingCode(line->Type, true));
  DropsPLineVertexList(&outer);
  DropsPLineVertexList(&inner);
  if (before) AddToLList(before, &line->Polylines);
  if (after) AddToLList(after, &line->Polylines);
  return true;
}

// The sign of `chord` reverses the direction: -0.3 with direction 1 runs like 0.3 with direction
// -1. A zero chord appends nothing.
void AppendArcAroundCentre(LinagePolyline* item, const sPoint* start, const sPoint* end, const sPoint* centre,
                           double direction, double chord) {
  if (!item || !start || !end || !centre || chord == 0) return;
  const double sign = chord > 0 ? 1.0 : -1.0;
  AppendArcVertices(start, end, centre, std::fabs(chord), &item->PLine, sign * direction, false, 0, false, 0.0);
}

// The new record is on no list. It has to be added to a line's polylines or given to
// DropLinagePolyline.
LinagePolyline* NewLinagePolyline() {
  return AllocateRecord<LinagePolyline>(kStructIdLinagePolyline, kSource, __LINE__);
}

// With a null line the piece is still returned, but it is attached to nothing and belongs to the
// caller.
LinagePolyline* AddLinagePolyline(Linage* line) {
  LinagePolyline* item = NewLinagePolyline();
  if (item && line) AddToLList(item, &line->Polylines);
  return item;
}

// The vertices go before the record that holds them. The piece is not unlinked here, so it must
// not be on a list any more.
void DropLinagePolyline(LinagePolyline* item) {
  if (!item) return;
  DropsPLineVertexList(&item->PLine);
  ReleaseMemory(item, kSource, __LINE__);
}

// Takes over the item: given a line, it is either added whole or replaced by its cut copies and
// released. Callers must not touch it afterwards.
void AddLinagePieceAtCrossing(Linage* line, LinagePolyline* item, const JunctionArm* arm,
                              const JunctionArmCrossing* crossing) {
  if (!line || !item) return;
  if (arm && (arm->Flags & kArmHasCrossings) && (line->Options & kLinageSplitAtCrossing) &&
      SplitLinageAtCrossing(line, item, crossing, 1.0)) {
    DropLinagePolyline(item);
    return;
  }
  AddToLList(item, &line->Polylines);
}

// Types 200 to 229 go to the circulatory kinds, with 204 looked up by subtype; everything else,
// slip lanes included, goes to the arm table. A type unknown there gives null, and
// DispatchLinageTypes then leaves the line without new pieces.
LinageGenerator FindArmLinageGenerator(int32_t type, int32_t subType) {
  return type == 204 ? FindCirculatoryLaneGenerator(subType) : type >= 200 && type < 230 ? FindCirculatoryKindGenerator(type) : FindArmKindGenerator(type);
}

LinageGenerator FindJunctionLinageGenerator(int32_t type, int32_t subType) {
  return FindRoundelKindGenerator(type, subType);
}
