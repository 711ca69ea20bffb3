// Arm preparation, intersection, ordering and naming (see JTN_ArmOrder.h).
#include "jtn/JTN_ArmOrder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "JunctionAccessors.h"
#include "Slots.h"
#include "Units.h"
#include "clay/CLAY_sChar.h"
#include "dwg/DWG_Circles.h"
#include "dwg/DWG_Intersections.h"
#include "jtn/JTN_ADJUST.h"
#include "jtn/JTN_Standards.h"
#include "jtn/JTN_ArmLines.h"
#include "jtn/JTN_Utility.h"
#include "jtn/JTN_Validate.h"
#include "lib_geom.h"

namespace {

// Micrometres, so it must be multiplied by the junction's length scale before it is compared with
// drawing lengths.
constexpr double kOuterRadiusMicrometres = 500000000.0;  // 500 m beyond the outside edge
// Largest turn allowed between a kept or fixed blend point's own angle and its direction to the
// centre; beyond it IntersectJunctionArms drops the arm.
constexpr double kFixedBlendPointLimit = 100.0 * kDegreesToRadians;
constexpr double kCloseArmLimit = 0.2617993877991494;  // 15 degrees
// Keeps the base arm first in the sort: an arm whose angle falls short of the base by rounding
// alone would otherwise wrap to almost a full turn and land at the other end of the order.
constexpr double kSortNudge = kPi / 1800.0;            // 0.1 degree
constexpr int32_t kSectors = 16;
constexpr int32_t kWarningLabelCapacity = 100;

double Direction(const sPoint* from, const sPoint* to) { return std::atan2(to->y - from->y, to->x - from->x); }

// Directions from the centre in [0, 2 pi).
double DirectionFromCentre(const Junction* junction, const sPoint* point) {
  double a = Direction(&junction->Location, point);
  if (a < 0.0) a += kTwoPi;
  // A tiny negative angle, such as -1e-17, rounds to exactly 2 pi when the full turn is added;
  // answering 0 keeps the range half open.
  return a >= kTwoPi ? 0.0 : a;
}

// Limits a caller's count to the table's bounds, so a negative count means no slots and one that
// is too large cannot read past the end.
int32_t UsedSlots(const Junction* junction, int32_t n) {
  return std::clamp(n, 0, kJunctionMaxArms);
}

// Only marks the arm: it keeps its table slot until DropCloseJunctionArms closes the gap, and it
// stays in the junction's arm list. A message id of 0 leaves an earlier message standing.
void DropArm(JunctionArm* arm, int32_t messageId) {
  arm->Flags |= kArmExcluded;
  if (messageId) arm->CalculationMessageId = messageId;
}

// The angle is held twice, in the arm and in its table slot. SortJunctionArms reads the arm's copy
// and GetLargestJunctionGapIndex the slot's, so both must change together. The slot must hold an
// arm.
void RefreshAngle(Junction* junction, int32_t slot) {
  JunctionArm* arm = junction->ArmTable[slot].Arm;
  arm->ArmAngle = GetArmAngle(junction, arm);
  junction->ArmTable[slot].RotationAngle = arm->ArmAngle;
}

bool HasEntry(const JunctionArm* arm) { return JunctionArm::EntryAllowed(arm); }
bool HasExit(const JunctionArm* arm) { return JunctionArm::ExitAllowed(arm); }

// Lengths of the standard's arm values in the junction's drawing units.
double StandardScale(const Junction* junction) { return CorvaldCadEntity::LengthScale(junction); }

// Fills a value only when it is not yet positive, so a width already set wins over the standard.
// Without a standard the target stays as it is.
void DefaultFromStandard(const Junction* junction, const DesignStandardsValue* value, double* target) {
  if (!junction->Standard || *target > 0.0) return;
  const double scale = StandardScale(junction);
  GetDesignStandardsValueDouble(junction->Standard, value, kValueDefaultSet, target, &scale);
}

}  // namespace

// ---------------------------------------------------------------- preparing

bool PrepareRoundaboutCalculation(Junction* junction) {
  // Must run before IntersectJunctionArms, which tests the arms against the inner and outer radii
  // set here.
  JunctionRoundabout* r = AsRoundabout(junction);
  if (!r) return false;
  if (r->CirculatoryLanes < 2) r->CirculatoryLanes = 1;
  // The lane count itself may exceed the width array; only the part that the array can hold is
  // walked.
  const int32_t lanes = std::min(r->CirculatoryLanes, kCirculatoryLaneWidths);
  const double scale = CorvaldCadEntity::LengthScale(junction);
  for (int32_t i = 0; i < lanes; ++i) {
    double& width = r->CirculatoryLaneWidths[i];
    if (width <= 0.0 && junction->Standard)
      GetDesignStandardsValueDouble(junction->Standard, &junction->Standard->Island.CirculatoryLaneWidth[i],
                                    kValueDefaultSet, &width, &scale);
    // The standard is asked first, then the next lane inwards lends its width. Going from the
    // inside out lets one width spread: 5, 0, 0 with three lanes and no standard becomes 5, 5, 5.
    // The innermost lane has no neighbour to borrow from and may stay without a width.
    if (width <= 0.0 && i > 0) width = r->CirculatoryLaneWidths[i - 1];
  }
  const double outside = JunctionRoundabout::OutsideETWRadius(junction) + junction->CurbOffset;
  // These two circles bound where an arm's blend point may lie: one and a half times the outside
  // radius at the near end, and 500 m beyond that radius at the far end.
  junction->FastestPathSettings.InnerRadius = outside * 1.5;
  junction->FastestPathSettings.OuterRadius = outside + kOuterRadiusMicrometres * scale;
  // Keeps the first fraction the larger of the two.
  if (junction->Surface.Fraction[1] > junction->Surface.Fraction[0])
    std::swap(junction->Surface.Fraction[0], junction->Surface.Fraction[1]);
  for (void* item = junction->Arms.Head; item; item = HeaderOf(item)->Next) {
    auto* arm = static_cast<JunctionArm*>(item);
    for (JunctionArmSideValues* side : {&arm->Entry, &arm->Exit}) {
      ArmDistanceICRRatio::CalculateLinkedValue(&side->SplitterRoundelRadius, junction, arm);
      ArmDistanceICRRatio::CalculateLinkedValue(&side->SplitterStartRadius, junction, arm);
      ArmDistanceICRRatio::CalculateLinkedValue(&side->OuterRoundelRadius, junction, arm);
      ArmDistanceICRRatio::CalculateLinkedValue(&side->OuterStartRadius, junction, arm);
    }
    ArmDistanceICRRatio::CalculateLinkedValue(&arm->ConstructionTriangleWidth, junction, arm);
    ArmDistanceICRRatio::CalculateLinkedValue(&arm->ConstructionTriangleLength, junction, arm);
    ArmDistanceICRRatio::CalculateLinkedValue(&arm->ConstructionTriangleStartOffset, junction, arm);
    ArmDistanceICRRatio::CalculateLinkedValue(&arm->ConstructionTriangleICDOffset, junction, arm);
    ArmDistanceICRRatio::CalculateLinkedValue(&arm->EntryExitRadius, junction, arm);
  }
  return true;
}

// Gives each lane without a width that of the nearest inner lane that has one: 4, 0, 5, 0 becomes
// 4, 4, 5, 5. Only an exact zero counts as missing; a negative width ends the walk and fails. On
// failure, outer lanes handled before the bad one keep their filled widths: 0, 4, 0 answers -1 but
// leaves 0, 4, 4.
int32_t ValidateRoundelLaneWidths(CorvaldCadEntity* record) {
  JunctionRoundabout* r = AsRoundabout(record);
  if (!r) return -1;
  for (int32_t i = kCirculatoryLaneWidths - 1; i >= 0; --i) {
    int32_t k = i;
    double width = r->CirculatoryLaneWidths[k];
    while (width == 0.0 && k > 0) width = r->CirculatoryLaneWidths[--k];
    if (width <= 0.0) return -1;
    r->CirculatoryLaneWidths[i] = width;
  }
  return 1;
}

// Looks inwards for a width as ValidateRoundelLaneWidths does, but stores nothing in the
// roundabout. Once the arguments pass, *width is written even when the answer is -1, so callers
// must test the result and not the value.
int32_t GetRoundelLaneWidth(CorvaldCadEntity* record, int32_t lane, double* width) {
  const JunctionRoundabout* r = AsRoundabout(record);
  if (!r || !width || lane < 0 || lane >= kCirculatoryLaneWidths) return -1;
  int32_t k = lane;
  double value = r->CirculatoryLaneWidths[k];
  while (value == 0.0 && k > 0) value = r->CirculatoryLaneWidths[--k];
  *width = value;
  return value > 0.0 ? 1 : -1;
}

double GetCirculatoryLaneOuterRadius(const Junction* junction, int32_t outermostLanesLeftOut) {
  const JunctionRoundabout* r = AsRoundabout(junction);
  if (!r) return 0.0;
  double radius = r->CentreIslandDiameter * 0.5 + r->ApronWidth + r->InsideLaneOffset;
  const int32_t lanes = std::min(r->CirculatoryLanes - outermostLanesLeftOut, kCirculatoryLaneWidths);
  for (int32_t i = 0; i < lanes; ++i) radius += r->CirculatoryLaneWidths[i];
  return radius;
}

bool PrepareJunctionArm(Junction* junction, JunctionArm* arm) {
  if (!junction || !arm) {
    if (arm) arm->CalculationError = kArmErrorOther;
    return false;
  }
  // Results of an arm that was dropped before are discarded so that it is computed afresh. This
  // must be tested before the next statement clears the flag.
  if (arm->Flags & kArmExcluded) arm->CalculationFlags = 0;
  arm->Flags &= ~kArmExcluded;
  const sPLine* active = JunctionArm::ActiveAlignment(arm, junction);
  if (!active || sPLine::Vertexes(active) < 2) {
    arm->CalculationError = kArmErrorNoAlignment;
    return false;
  }
  const double millimetre = CorvaldCadEntity::_1mm(junction);
  // A splitter roundel radius that is not positive is raised to one millimetre, so the steps after
  // this get a radius above zero.
  for (JunctionArmSideValues* side : {&arm->Entry, &arm->Exit})
    if (ArmDistanceICRRatio::Length(&side->SplitterRoundelRadius, junction, arm) <= 0.0)
      ArmDistanceICRRatio::SetFromDistance(&side->SplitterRoundelRadius, junction, millimetre);
  const JunctionStandard* standard = junction->Standard;
  // A side without effective lanes gets a lane count of zero and its widths are left alone;
  // otherwise missing widths come from the standard and at least one road lane is assumed.
  if (JunctionArm::EffectiveTotalEntryLanes(arm, false) < 1) {
    arm->Entry.Lanes = 0;
  } else {
    // The standard is tested here as well as in the helper because the address of one of its
    // members is formed before the helper can look at it.
    if (standard) DefaultFromStandard(junction, &standard->Arm.Entry.LaneWidth, &arm->Entry.LaneWidth);
    arm->Entry.RoadLanes = std::max(arm->Entry.RoadLanes, 1);
    if (standard) DefaultFromStandard(junction, &standard->Arm.Entry.RoadLaneWidth, &arm->Entry.RoadLaneWidth);
  }
  if (JunctionArm::EffectiveTotalExitLanes(arm, junction, false) < 1) {
    arm->Exit.Lanes = 0;
  } else {
    if (standard) DefaultFromStandard(junction, &standard->Arm.Exit.LaneWidth, &arm->Exit.LaneWidth);
    arm->Exit.RoadLanes = std::max(arm->Exit.RoadLanes, 1);
    if (standard) DefaultFromStandard(junction, &standard->Arm.Exit.RoadLaneWidth, &arm->Exit.RoadLaneWidth);
  }
  if (arm->RoadCentreGapWidth < 0.0) arm->RoadCentreGapWidth = 0.0;
  return true;
}

// ---------------------------------------------------------------- intersect

void IntersectJunctionArms(Junction* junction, int32_t n) {
  // Works slot by slot and never moves a slot: a failing arm is only marked as dropped, so slot
  // numbers hold for the whole loop. The order is set afterwards from the angles refreshed here.
  JunctionRoundabout* roundabout = AsRoundabout(junction);
  if (!roundabout) return;
  const double metre = CorvaldCadEntity::_1m(junction);
  const sPoint* centre = &junction->Location;
  const double innerRadius = junction->FastestPathSettings.InnerRadius;
  const double outerRadius = junction->FastestPathSettings.OuterRadius;
  for (int32_t i = 0; i < UsedSlots(junction, n); ++i) {
    JunctionArm* arm = junction->ArmTable[i].Arm;
    if (!arm) continue;
    // Each run judges the arm anew, so an earlier exclusion does not carry over.
    arm->Flags &= ~(kArmExcluded | kArmIntersectCleared);
    // Only the bits in the mask survive, and the tests below see nothing else of the earlier
    // calculation.
    arm->CalculationFlags &= kCalcKeptByIntersect;
    arm->HUDValues.ArcadyType = roundabout->ArcadyType;
    if ((arm->CalculationFlags & kCalcBlendPointKept) || (arm->Flags & kArmBlendPointFixed)) {
      const double toCentre = Direction(&arm->BlendPoint, centre);
      // Written as a negated comparison so that an angle that is not a number also drops the arm.
      // The difference is reduced first, so 350 against 10 degrees counts as 20, not 340.
      if (!(std::fabs(modAngle(arm->BlendPointAngle - toCentre)) < kFixedBlendPointLimit)) {
        DropArm(arm, 0);
        continue;
      }
    }
    // An alignment that is still valid is reused: the arm skips the construction and the distance
    // checks below and only has its angle refreshed.
    if (sPLine::Vertexes(&arm->AdjustedAlignment) >= 2 && (arm->CalculationFlags & kCalcAlignmentValid)) {
      RefreshAngle(junction, i);
      continue;
    }
    if (!CalculateArmAlignmentIfRoundabout(junction, arm, 1)) continue;
    bool close = false;
    // Compares with earlier slots only, so of two arms meeting the roundabout within a metre of
    // each other the later one goes.
    for (int32_t k = 0; k < i && !close; ++k) {
      const JunctionArm* earlier = junction->ArmTable[k].Arm;
      close = earlier && Distance2D(&earlier->IntersectPoint, &arm->IntersectPoint) < metre;
    }
    if (close) {
      RefreshAngle(junction, i);
      DropArm(arm, 0);
      continue;
    }
    // The alignment runs from the far end towards the roundabout: the first vertex is the distant
    // end and the last the near one.
    const sPLineVertex* first = arm->AdjustedAlignment.FirstVertex;
    const sPLineVertex* last = arm->AdjustedAlignment.LastVertex;
    // A positive answer means outside the circle. If even the near end lies outside, no part of
    // the arm's end is in reach and it goes whatever its blend point; otherwise only a fixed blend
    // point is refused, as it may not be moved.
    if (PointInCircle(centre, outerRadius, &arm->BlendPoint) > 0.0) {
      if (PointInCircle(centre, outerRadius, &last->Point) > 0.0) {
        DropArm(arm, kMessageAlignmentStartTooFar);
        continue;
      }
      if (arm->Flags & kArmBlendPointFixed) {
        DropArm(arm, kMessageBlendPointTooFar);
        continue;
      }
    }
    // The mirror case, with the blend point inside the inner circle. If the far end is inside too,
    // the alignment is too short to leave the circle; a fixed point is refused, and a free one is
    // moved outwards below.
    if (PointInCircle(centre, innerRadius, &arm->BlendPoint) < 0.0) {
      if (PointInCircle(centre, innerRadius, &first->Point) < 0.0) {
        DropArm(arm, kMessageAlignmentStartTooClose);
        continue;
      }
      if (arm->Flags & kArmBlendPointFixed) {
        DropArm(arm, kMessageBlendPointTooClose);
        continue;
      }
      sPoint crossing{};
      if (!FirstPolylineCircleCrossing(&arm->AdjustedAlignment, centre, innerRadius, &crossing)) {
        DropArm(arm, kMessageBlendPointError);
        continue;
      }
      // The crossing is the first one met from the far end, so the blend point comes to lie on the
      // inner circle itself.
      arm->BlendPoint = crossing;
    }
    // The construction triangle's length is needed as extra straight only when the arm asks for it
    // and its splitter is calculated in mode 1 or 2.
    const double straight = arm->ExtendStraightSection &&
                                    (arm->SplitterCalculationMode == 1 || arm->SplitterCalculationMode == 2)
                                ? arm->ConstructionTriangleLength.Distance
                                : 0.0;
    // The straight between the two points must hold the triangle and the additional length: with
    // 10 and 5 asked for, a distance of 14 drops the arm and 15 keeps it.
    if (Distance2D(&arm->IntersectPoint, &arm->DeviationPoint) < straight + arm->StraightSectionAdditionalLength) {
      DropArm(arm, kMessageStraightSectionTooShort);
      continue;
    }
    // The entry and exit results were built on the former alignment, so they are marked for
    // rebuilding.
    arm->CalculationFlags &= ~(kCalcEntryLinesValid | kCalcExitLinesValid | kCalcEntryBodyValid | kCalcExitBodyValid);
    RefreshAngle(junction, i);
  }
}

// ---------------------------------------------------------------- order

void SortJunctionArms(Junction* junction, int32_t n) {
  if (!junction) return;
  n = UsedSlots(junction, n);
  // Stays 0 when the base arm's index finds no arm; the angles are then sorted from the zero
  // direction.
  double base = 0.0;
  if (junction->BaseArmIndex >= 1) {
    if (const JunctionArm* arm = FindArmById(junction, junction->BaseArmIndex)) base = arm->ArmAngle;
  } else if (const auto* first = static_cast<const JunctionArm*>(junction->Arms.Head)) {
    // The choice is stored, so later sorts start from the same arm even if the list's head
    // changes.
    junction->BaseArmIndex = first->ArmIndex;
    base = first->ArmAngle;
  }
  const bool leftHand = junction->HostData.DrivingConvention == 2;
  const double nudge = (leftHand ? -1.0 : 1.0) * kSortNudge;
  for (int32_t i = 0; i < n; ++i) {
    JunctionArmTableEntry& entry = junction->ArmTable[i];
    if (!entry.Arm) continue;
    // For right-hand driving the base arm gets 0.1 degree and comes first in rising order. For
    // left-hand driving it gets -0.1, wrapped to 359.9, and comes first in falling order.
    double angle = modAngle(entry.Arm->ArmAngle - base) + nudge;
    if (angle < 0.0) angle += kTwoPi;
    entry.CalculationAngle = angle;
  }
  // The exact angles, ties in slot order: a comparison that calls nearly
  // equal angles equal in one pair and ordered in another is no ordering.
  std::stable_sort(junction->ArmTable, junction->ArmTable + n,
                   [leftHand](const JunctionArmTableEntry& a, const JunctionArmTableEntry& b) {
                     return leftHand ? a.CalculationAngle > b.CalculationAngle
                                     : a.CalculationAngle < b.CalculationAngle;
                   });
  // Names are given from the sorted table, since ties between arms are settled by slot order.
  AssignArmNameIndexes(junction);
}

// Gives arms distinct indexes among sixteen compass sectors of 22.5 degrees, counted from angle 0
// through increasing angles. The arms are read up to the first empty slot, so the table must have
// no gaps. An arm that finds all sectors taken keeps the index it had.
void AssignArmNameIndexes(Junction* junction) {
  if (!junction) return;
  struct Candidate {
    JunctionArm* arm;
    int32_t sector;
    double deviation;  // signed, from the sector's direction
  };
  std::vector<Candidate> candidates;
  for (int32_t i = 0; i < kJunctionMaxArms && junction->ArmTable[i].Arm; ++i) {
    JunctionArm* arm = junction->ArmTable[i].Arm;
    const double angle = arm->ArmAngle;
    // Half a sector is added so that each sector is centred on its direction: 100 degrees gives
    // 111.25 / 22.5 = 4.9, sector 4, which is centred on 90 degrees.
    int32_t sector = static_cast<int32_t>(std::floor(std::fmod(angle + kPi / 16.0, kTwoPi) * kSectors / kTwoPi));
    // A negative angle gives a negative sector, as the remainder keeps its sign: -30 degrees gives
    // -1, which becomes 15.
    sector = ((sector % kSectors) + kSectors) % kSectors;
    // Measured across 0: an arm at 359 degrees is 1 degree short of East.
    const double deviation = modAngle(angle - sector * kPi / 8.0);
    candidates.push_back({arm, sector, deviation});
  }
  // The arms closest to their sector's direction choose first, so in a clash the arm that fits
  // worse gives way.
  std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    return std::fabs(a.deviation) < std::fabs(b.deviation);
  });
  std::array<JunctionArm*, kSectors> table{};
  for (const Candidate& c : candidates) {
    // A displaced arm moves to the side it already leans to. Adding 15 modulo 16 is one step back
    // without a negative index.
    const int32_t step = c.deviation < 0.0 ? kSectors - 1 : 1;
    int32_t sector = c.sector;
    for (int32_t tries = 0; tries < kSectors && table[sector]; ++tries) sector = (sector + step) % kSectors;
    if (!table[sector]) table[sector] = c.arm;
  }
  // Arms in odd sectors move to a free cardinal or intercardinal neighbour.
  for (int32_t pass = 0; pass < kSectors; ++pass) {
    bool moved = false;
    for (int32_t j = 1; j < kSectors; j += 2) {
      if (!table[j]) continue;
      // The neighbour whose number is a multiple of four, a cardinal direction, is tried first:
      // sector 1 tries 0 then 2, sector 3 tries 4 then 2, and sector 15 wraps to 0 before trying
      // 14.
      const bool downFirst = (j % 4) == 1;
      const int32_t first = downFirst ? j - 1 : (j + 1) % kSectors;
      const int32_t second = downFirst ? j + 1 : j - 1;
      for (int32_t target : {first, second}) {
        if (table[target]) continue;
        table[target] = table[j];
        table[j] = nullptr;
        moved = true;
        break;
      }
    }
    if (!moved) break;
  }
  for (int32_t k = 0; k < kSectors; ++k)
    if (table[k]) table[k]->ArmNameIndex = k;
}

// Mode 0 only reports, with -1 when an arm lacks an index; mode 2 renames as soon as there is an
// arm; other modes rename when an index is missing. One call names the whole table, so the loop
// ends there.
int32_t CheckArmNameIndex(CorvaldCadEntity* record, int32_t mode) {
  Junction* junction = AsJunction(record);
  if (!junction) return 1;
  for (int32_t i = 0; i < kJunctionMaxArms; ++i) {
    const JunctionArm* arm = junction->ArmTable[i].Arm;
    if (!arm) continue;
    if (mode == 2 || arm->ArmNameIndex < 0) {
      if (mode == 0) return -1;
      AssignArmNameIndexes(junction);
      return 1;
    }
  }
  return 1;
}

int32_t GetJunctionArmName(JunctionArm* arm, char16_t* text, int32_t capacity) {
  if (!arm || !text || capacity < 1) return -1;
  std::u16string suffix;
  if (arm->ArmNameIndex >= 0) {
    char16_t direction[64] = {};
    ArmCompassDirectionText(arm, direction, 64);
    if (direction[0]) suffix = u"(" + std::u16string(direction) + u")";
  }
  std::u16string name = arm->Name ? sCharText(arm->Name) : u"";
  // The name is text, never a format: it is joined, not formatted.
  std::u16string result = name + u" " + suffix;
  // One place is kept for the terminator: a capacity of 10 leaves at most 9 characters, and longer
  // text is cut.
  const size_t limit = static_cast<size_t>(std::min(capacity - 1, kArmNameCapacity));
  if (result.size() > limit) result.resize(limit);
  std::copy(result.begin(), result.end(), text);
  text[result.size()] = u'\0';
  return 1;
}

// Compares neighbouring slots only, so the table must already be sorted by angle. It also removes
// arms that earlier steps dropped, closes the gaps and hands back the new count.
void DropCloseJunctionArms(Junction* junction, int32_t* count) {
  if (!junction || !count) return;
  int32_t n = UsedSlots(junction, *count);
  for (int32_t i = 0; i < n;) {
    JunctionArm* arm = junction->ArmTable[i].Arm;
    // The index wraps with the shrinking count, so the last arm is checked against whichever arm
    // is now first.
    JunctionArm* next = junction->ArmTable[(i + 1) % n].Arm;
    // Across 0 as well: arms at 359 and 1 degrees are 2 degrees apart.
    if (n > 1 && arm && next && arm != next && std::fabs(modAngle(arm->ArmAngle - next->ArmAngle)) < kCloseArmLimit)
      DropArm(arm, kMessageArmTooNearNext);
    if (!arm || (arm->Flags & kArmExcluded)) {
      if (arm) arm->CalculationFlags = 0;
      // The index stays put after the shift, so the arm moved into this slot is checked next. With
      // neighbours at 0, 10 and 20 degrees, 0 goes because of 10, then 10 because of 20.
      for (int32_t k = i; k + 1 < n; ++k) junction->ArmTable[k] = junction->ArmTable[k + 1];
      junction->ArmTable[n - 1] = JunctionArmTableEntry{};
      --n;
      continue;
    }
    // Reached only by arms that stay. Clearing the flag afterwards keeps a later run from adding
    // the same symbol again.
    if (arm->Flags & kArmWarningWaiting) {
      char16_t label[kWarningLabelCapacity] = {};
      FormatArmWarningLabel(arm, kWarningLabelNoSide, 0, label, kWarningLabelCapacity, nullptr, 0, nullptr,
                            0);
      AddWarningSymbol(&junction->Warnings, 0, 0, static_cast<int16_t>(arm->CalculationMessageId),
                       static_cast<int16_t>(arm->ArmIndex), label, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr, &arm->IntersectPoint, nullptr, &junction->HostData, nullptr);
      arm->Flags &= ~kArmWarningWaiting;
    }
    ++i;
  }
  *count = n;
}

// ---------------------------------------------------------------- queries

int32_t GetLargestJunctionGapIndex(const Junction* junction, double* direction, int32_t* slotIndex) {
  if (!AsRoundabout(junction) || !direction) return -1;
  int32_t m = 0;
  while (m < kJunctionMaxArms && junction->ArmTable[m].Arm) ++m;
  const double s = junction->HostData.DrivingConvention == 2 ? -1.0 : 1.0;
  const sPoint* centre = &junction->Location;
  if (m == 0) return -1;
  // A single arm has no gap to measure, so the direction opposite to it is given; *slotIndex is
  // left unset in this case.
  if (m == 1) {
    *direction = modAngle(junction->ArmTable[0].RotationAngle - kPi);
    return 1;
  }
  double best = 0.0;
  int32_t result = -1;
  for (int32_t i = 0; i < m; ++i) {
    const JunctionArm* a = junction->ArmTable[i].Arm;
    const JunctionArm* b = junction->ArmTable[(i + 1) % m].Arm;
    double g = SignedAngleAtCentre(&a->IntersectPoint, &b->IntersectPoint, centre);
    // With two arms both gaps share the same end points, so they must be told apart by turning one
    // way only. Signed angles of 90 and -90 become 90 and 270, and the second wins.
    if (m == 2)
      while (g < 0.0) g += kTwoPi;
    // Only a strictly larger gap replaces the best, so equal gaps keep the earlier slot. If no gap
    // is above zero the answer stays -1 and *direction is not written.
    if (!(std::fabs(g) > best)) continue;
    best = std::fabs(g);
    const double rotation = modAngle(junction->ArmTable[i].RotationAngle);
    *direction = m == 2 ? rotation + g / 2.0 : rotation + s * std::fabs(modAngle(std::fabs(g) / 2.0));
    if (slotIndex) *slotIndex = i;
    result = 1;
  }
  return result;
}

int32_t GetLargestJunctionGap(CorvaldCadEntity* record, double* direction) {
  return GetLargestJunctionGapIndex(AsJunction(record), direction, nullptr);
}

int32_t CountJunctionArms(const Junction* junction) {
  if (!junction) return 0;
  int32_t count = 0;
  // The bound ends the count should the list run in a circle.
  for (const void* item = junction->Arms.Head; item && count < 1000000; item = HeaderOf(item)->Next) ++count;
  return count;
}

JunctionArm* FindNextExitArm(const Junction* junction, const JunctionArm* arm, int32_t n) {
  if (!junction || !arm) return nullptr;
  // Zero asks for the junction's own count, taken from the arm list and then limited to the table.
  if (n == 0) n = CountJunctionArms(junction);
  n = UsedSlots(junction, n);
  if (n == 0) return nullptr;
  int32_t i = n;
  for (int32_t k = 0; k < n; ++k)
    if (junction->ArmTable[k].Arm == arm) {
      i = k;
      break;
    }
  int32_t slot = (i + 1) % n;
  JunctionArm* reached = junction->ArmTable[slot].Arm;
  // Passes over an arm only when it has no exit lanes and also carries the flag. The step limit
  // ends the walk at the starting arm at the latest, and with a single arm the next exit is that
  // arm itself.
  for (int32_t steps = 0; steps < n - 1 && reached &&
                          JunctionArm::EffectiveTotalExitLanes(reached, junction, false) < 1 &&
                          (reached->Flags & kArmNoExitPassOver);
       ++steps) {
    slot = (slot + 1) % n;
    reached = junction->ArmTable[slot].Arm;
  }
  if (!reached || (reached->Flags & kArmNoExitPassOver)) return nullptr;
  // Traffic cannot cut across the island from this entry to that exit.
  const JunctionRoundabout* r = AsRoundabout(junction);
  if (r) {
    sPoint hits[2];
    bool onLine[2];
    if (IntersectLineAndCircle(&arm->Entry.IntersectPoints.PointA, &reached->Exit.IntersectPoints.PointA,
                               &junction->Location, r->CentreIslandDiameter / 2.0, hits, onLine) > 0)
      return nullptr;
  }
  return reached;
}

// Considers only arms open on the wanted side. Squared distances order the arms as true distances
// would and save the root; equal distances keep the earlier slot.
JunctionArm* FindNearestArm(const Junction* junction, const sPoint* point, int32_t n, bool exitSide) {
  if (!junction || !point) return nullptr;
  JunctionArm* best = nullptr;
  double bestDistance = 0.0;
  for (int32_t i = 0; i < UsedSlots(junction, n); ++i) {
    JunctionArm* arm = junction->ArmTable[i].Arm;
    if (!arm || !(exitSide ? HasExit(arm) : HasEntry(arm))) continue;
    const sPoint* a = exitSide ? &arm->Exit.IntersectPoints.PointA : &arm->Entry.IntersectPoints.PointA;
    const double d = Distance2DSQRD(a, point);
    if (!best || d < bestDistance) {
      best = arm;
      bestDistance = d;
    }
  }
  return best;
}

// Compares two sweeps from arm a to arm b: between the arm angles, and between a's entry and b's
// exit points. True when the points lie closer together than the arms. The same arm answers true
// at once and leaves *sweep untouched.
bool CompareArmAngle(const Junction* junction, const JunctionArm* a, const JunctionArm* b, double* sweep) {
  if (!junction || !a || !b) return false;
  if (a->ArmIndex == b->ArmIndex) return true;
  const double pa = DirectionFromCentre(junction, &a->Entry.IntersectPoints.OuterETWICDIntersect);
  const double pb = DirectionFromCentre(junction, &b->Exit.IntersectPoints.OuterETWICDIntersect);
  double c, d;
  // Left-hand driving swaps the operands of both sweeps; swapping only one would compare angles
  // measured in opposite directions.
  if (junction->HostData.DrivingConvention == 2) {
    c = ClockWiseAngleBetween(b->ArmAngle, a->ArmAngle);
    d = ClockWiseAngleBetween(pb, pa);
  } else {
    c = ClockWiseAngleBetween(a->ArmAngle, b->ArmAngle);
    d = ClockWiseAngleBetween(pa, pb);
  }
  if (sweep) *sweep = c;
  return c > d;
}

// The two optional outputs are the reduced directions from the centre in the order of the
// arguments; only the returned sweep swaps them for left-hand driving. When an argument is missing
// the answer is 0 and neither output is written.
double AngleBetweenPointsAtCentre(const Junction* junction, const sPoint* p, const sPoint* q, double* angleP,
                                  double* angleQ) {
  if (!junction || !p || !q) return 0.0;
  const double a = modAngle(Direction(&junction->Location, p));
  const double b = modAngle(Direction(&junction->Location, q));
  if (angleP) *angleP = a;
  if (angleQ) *angleQ = b;
  return junction->HostData.DrivingConvention == 2 ? ClockWiseAngleBetween(b, a) : ClockWiseAngleBetween(a, b);
}
