#pragma once
// The accessors of the junction and arm records that need nothing but the
// records: lane counts with flare and slip lanes, flags, the reading forms of
// the arm's working alignment, lengths given as ratios of the outside radius,
// and navigation round the arm table. Every junction module and the filing
// read and change these values through them. A null arm or junction gives
// the fallback named, never a failure; the effective lane counts are never
// below 1, so a caller can divide by them.
//
// The arm table: the first n entries are in use, n being the number of the 16
// entries whose arm pointer is set (GetArmCount).
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Junctions.h"
#include "Slots.h"

// A polyline counts as holding a line here when its first and last vertex
// are different vertices (a single vertex is no line).
inline bool JunctionPolylineHasLine(const sPLine* polyline) {
  return polyline && polyline->FirstVertex && polyline->FirstVertex != polyline->LastVertex;
}

// 100 m in the object's drawing units; without an object a plain number of
// millimetres (100,000), as the other fixed lengths are given.
inline double JunctionLength100m(const CorvaldCadEntity* object) { return 100.0 * CorvaldCadEntity::_1m(object); }

// ---------------------------------------------------------------------------
// Radii of a roundabout

inline double JunctionRoundabout::OutsideETWRadius(const ::Junction* junction) {
  const JunctionRoundabout* r = AsRoundabout(junction);
  if (!r) return 0.0;
  const int32_t lanes = std::clamp(r->CirculatoryLanes, 1, kOutsideRadiusLanes);
  double radius = r->CentreIslandDiameter * 0.5 + r->ApronWidth + r->InsideLaneOffset;
  for (int32_t i = 0; i < lanes; ++i) radius += r->CirculatoryLaneWidths[i];
  return radius;
}

// ---------------------------------------------------------------------------
// Arm table

// The number of the 16 table entries whose arm pointer is set; 0 without
// junction.
inline int32_t GetArmCount(const Junction* junction) {
  if (!junction) return 0;
  int32_t count = 0;
  for (int32_t i = 0; i < kJunctionMaxArms; ++i)
    if (junction->ArmTable[i].Arm) ++count;
  return count;
}

// The nearest arm before `arm` in table order (cyclic, among the first
// GetArmCount entries) whose Flags have none of the mask's bits; the arm
// itself when the walk comes round to it. Every entry is visited at most
// once, so for an arm not in the table the result is null when none
// qualifies. Null without junction or arms.
inline JunctionArm* GetPreviousArm(const Junction* junction, const JunctionArm* arm, int32_t mask) {
  const int32_t n = GetArmCount(junction);
  if (n == 0) return nullptr;
  int32_t i = n;
  for (int32_t k = 0; arm && k < n; ++k)
    if (junction->ArmTable[k].Arm == arm) {
      i = k;
      break;
    }
  for (int32_t visited = 0; visited < n; ++visited) {
    i = (i == 0 ? n : i) - 1;
    JunctionArm* candidate = junction->ArmTable[i].Arm;
    if (!candidate) continue;
    if ((candidate->Flags & mask) == 0 || candidate == arm) return candidate;
  }
  return nullptr;
}

inline JunctionArm* JunctionArm::GetPrecedingEntryArm(const JunctionArm* arm, const ::Junction* junction) {
  if (!arm || !junction) return nullptr;
  return GetPreviousArm(junction, arm, kPrecedingEntryArmMask);
}

// The nearest following arm that takes leaving traffic (slot GetNextArm).
inline JunctionArm* JunctionArm::GetNextExitArm(const JunctionArm* arm, const ::Junction* junction) {
  if (!arm || !junction) return nullptr;
  return CallService<slot::GetNextArm>(const_cast<::Junction*>(junction), const_cast<JunctionArm*>(arm),
                                       kNextExitArmMask);
}

// The 0-based position of the first table entry that holds the arm; 16 when
// no entry holds it (or for a null arm); 0 without junction.
inline int32_t JunctionArm::JunctionArmOrderActualIndex(const JunctionArm* arm, const ::Junction* junction) {
  if (!junction) return 0;
  for (int32_t i = 0; arm && i < kJunctionMaxArms; ++i)
    if (junction->ArmTable[i].Arm == arm) return i;
  return kJunctionMaxArms;
}

// ---------------------------------------------------------------------------
// Lane counts

inline int32_t JunctionArm::EntryLanesValue(const JunctionArm* arm) { return arm ? arm->Entry.Lanes : 0; }
inline int32_t JunctionArm::ExitLanesValue(const JunctionArm* arm) { return arm ? arm->Exit.Lanes : 0; }
inline int32_t JunctionArm::TotalApproachLanes(const JunctionArm* arm) { return arm ? arm->Entry.RoadLanes : 0; }
inline int32_t JunctionArm::TotalDepartLanes(const JunctionArm* arm) { return arm ? arm->Exit.RoadLanes : 0; }

inline int32_t JunctionArm::TotalEntryLanes(const JunctionArm* arm, bool withFlare) {
  if (!arm) return 0;
  return arm->Entry.Lanes + (withFlare ? arm->Entry.IntersectPoints.FlareLane : 0);
}

inline int32_t JunctionArm::TotalExitLanes(const JunctionArm* arm, bool withFlare) {
  if (!arm) return 0;
  return arm->Exit.Lanes + (withFlare ? arm->Exit.IntersectPoints.FlareLane : 0);
}

// 0 unless the arm has slip lanes; then 1 for slip-lane type 0, 2 for type
// 1, 0 for any other type.
inline int32_t JunctionArm::NumberOfSlipLanes(const JunctionArm* arm) {
  if (!arm || (arm->Flags & kArmHasSlipLanes) == 0) return 0;
  switch (arm->SlipLane.General.SlipLaneType) {
    case 0: return 1;
    case 1: return 2;
    default: return 0;
  }
}

namespace junction_detail {
// The slip lanes that do not become a lane of their own: the slip lanes less
// the new lane number, kept between 0 and the slip lanes (the lane number
// comes from the record).
inline int32_t DivertedSlipLanes(int32_t slipLanes, int32_t newLaneNumber) {
  if (slipLanes <= 0) return 0;
  return std::clamp(slipLanes - std::clamp(newLaneNumber, 0, slipLanes), 0, slipLanes);
}
}  // namespace junction_detail

inline int32_t JunctionArm::NumberOfEntryDivertedSlipLanes(const JunctionArm* arm) {
  if (!arm) return 0;
  return junction_detail::DivertedSlipLanes(NumberOfSlipLanes(arm), arm->SlipLane.Entry.EntryNewLaneNumber);
}

// The exit of an arm receives the slip lane of the preceding entry arm.
inline int32_t JunctionArm::NumberOfExitDivertedSlipLanes(const JunctionArm* arm, const ::Junction* junction) {
  const JunctionArm* previous = GetPrecedingEntryArm(arm, junction);
  if (!previous) return 0;
  return junction_detail::DivertedSlipLanes(NumberOfSlipLanes(previous), previous->SlipLane.Exit.ExitNewLaneNumber);
}

inline int32_t JunctionArm::EffectiveTotalEntryLanes(const JunctionArm* arm, bool withFlare) {
  return std::max(TotalEntryLanes(arm, withFlare) - NumberOfEntryDivertedSlipLanes(arm), 1);
}

inline int32_t JunctionArm::EffectiveTotalExitLanes(const JunctionArm* arm, const ::Junction* junction,
                                                    bool withFlare) {
  return std::max(TotalExitLanes(arm, withFlare) - NumberOfExitDivertedSlipLanes(arm, junction), 1);
}

inline int32_t JunctionArm::EffectiveTotalApproachLanes(const JunctionArm* arm) {
  return std::max(TotalApproachLanes(arm) - NumberOfEntryDivertedSlipLanes(arm), 1);
}

inline int32_t JunctionArm::EffectiveTotalDepartLanes(const JunctionArm* arm, const ::Junction* junction) {
  return std::max(TotalDepartLanes(arm) - NumberOfExitDivertedSlipLanes(arm, junction), 1);
}

inline int32_t* JunctionArm::EntryLanesValuePtr(JunctionArm* arm) { return arm ? &arm->Entry.Lanes : nullptr; }
inline int32_t* JunctionArm::ExitLanesValuePtr(JunctionArm* arm) { return arm ? &arm->Exit.Lanes : nullptr; }
inline int32_t* JunctionArm::ApproachLanesValuePtr(JunctionArm* arm) {
  return arm ? &arm->Entry.RoadLanes : nullptr;
}
inline int32_t* JunctionArm::DepartLanesValuePtr(JunctionArm* arm) { return arm ? &arm->Exit.RoadLanes : nullptr; }

inline void JunctionArm::SetEntryLanesValue(JunctionArm* arm, int32_t lanes) {
  if (arm) arm->Entry.Lanes = lanes;
}
inline void JunctionArm::SetExitLanesValue(JunctionArm* arm, int32_t lanes) {
  if (arm) arm->Exit.Lanes = lanes;
}
inline void JunctionArm::SetApproachLanesValue(JunctionArm* arm, int32_t lanes) {
  if (arm) arm->Entry.RoadLanes = lanes;
}
inline void JunctionArm::SetDepartLanesValue(JunctionArm* arm, int32_t lanes) {
  if (arm) arm->Exit.RoadLanes = lanes;
}
inline void JunctionArm::SetSlipLaneEntryNewLaneNumberValue(JunctionArm* arm, int32_t number) {
  if (arm) arm->SlipLane.Entry.EntryNewLaneNumber = number;
}
inline void JunctionArm::SetSlipLaneExitNewLaneNumberValue(JunctionArm* arm, int32_t number) {
  if (arm) arm->SlipLane.Exit.ExitNewLaneNumber = number;
}

// ---------------------------------------------------------------------------
// Flags

inline bool JunctionArm::HasSlipLanes(const JunctionArm* arm) { return arm && (arm->Flags & kArmHasSlipLanes); }
inline void JunctionArm::SetHasSlipLanes(JunctionArm* arm, bool on) {
  if (arm) arm->Flags = on ? arm->Flags | kArmHasSlipLanes : arm->Flags & ~kArmHasSlipLanes;
}
inline bool JunctionArm::EntryAllowed(const JunctionArm* arm) { return arm && !(arm->Flags & kArmNoEntry); }
inline bool JunctionArm::ExitAllowed(const JunctionArm* arm) { return arm && !(arm->Flags & kArmNoExit); }
inline bool JunctionArm::SlipLaneMiddleCurveIsArcOnly(const JunctionArm* arm) {
  return arm && (arm->Flags2 & kArmSlipLaneMiddleArcOnly);
}
inline void JunctionArm::SetSlipLaneMiddleCurveIsArcOnly(JunctionArm* arm, bool on) {
  if (arm) arm->Flags2 = on ? arm->Flags2 | kArmSlipLaneMiddleArcOnly : arm->Flags2 & ~kArmSlipLaneMiddleArcOnly;
}

// ---------------------------------------------------------------------------
// Alignment

inline sPLine* JunctionArm::GetOffsetAlignment(JunctionArm* arm) { return arm ? &arm->OffsetAlignment : nullptr; }

// The offset alignment when it holds a line and the arm is offset, else the
// drawn alignment; null without arm. It builds nothing (the building form is
// the junction module's).
inline const sPLine* JunctionArm::ActiveAlignment(const JunctionArm* arm) {
  if (!arm) return nullptr;
  if (arm->AlignmentOffset != 0 && JunctionPolylineHasLine(&arm->OffsetAlignment)) return &arm->OffsetAlignment;
  return &arm->Alignment;
}

// The last vertex of the adjusted alignment: where the arm meets the
// roundabout.
inline bool JunctionArm::AlignmentPointAtIntersect(const JunctionArm* arm, sPoint* point) {
  if (!arm || !point || !arm->AdjustedAlignment.LastVertex) return false;
  *point = arm->AdjustedAlignment.LastVertex->Point;
  return true;
}

// ---------------------------------------------------------------------------
// Distances given as ratios of the outside radius

inline double ArmDistanceICRRatio::Length(const ArmDistanceICRRatio* value, const Junction* junction,
                                          const JunctionArm* arm) {
  if (!value) return 0.0;
  if (junction && arm && arm->UseConstructionRatios)
    return value->Ratio * JunctionRoundabout::OutsideETWRadius(junction);
  return value->Distance;
}

inline void ArmDistanceICRRatio::CalculateLinkedValue(ArmDistanceICRRatio* value, const Junction* junction,
                                                      const JunctionArm* arm) {
  if (!value || !junction || !arm) return;
  const double radius = JunctionRoundabout::OutsideETWRadius(junction);
  if (arm->UseConstructionRatios)
    value->Distance = value->Ratio * radius;
  else
    value->Ratio = radius != 0 ? value->Distance / radius : 0.0;
}

inline void ArmDistanceICRRatio::SetFromDistance(ArmDistanceICRRatio* value, const Junction* junction,
                                                 double distance) {
  if (!value || !junction) return;
  const double radius = JunctionRoundabout::OutsideETWRadius(junction);
  value->Distance = distance;
  value->Ratio = radius != 0 ? distance / radius : 0.0;
}

inline void ArmDistanceICRRatio::SetFromRatio(ArmDistanceICRRatio* value, const Junction* junction, double ratio) {
  if (!value || !junction) return;
  value->Ratio = ratio;
  value->Distance = JunctionRoundabout::OutsideETWRadius(junction) * ratio;
}

// ---------------------------------------------------------------------------
// Other values

inline double JunctionArmSideValues::CurbTaperLength(const JunctionArmSideValues* side, const Junction* junction) {
  if (!side) return 0.0;
  if (junction) return std::fabs(junction->CurbOffset - side->CurbOffset) * side->CurbTaperLengthRatio;
  return side->CurbTaperLengthRatio * side->CurbOffset;
}

// The radius the splitter roundel aims at, by the arm's SplitterTargetMode:
// 0 the island, 2 the inside edge of the circulatory carriageway, 3 the
// outside edge less the outermost lane's width (the lane chosen by
// CirculatoryLanes, kept within the 16 widths), 1 and any other mode the
// apron. 0.0 without junction or arm and for an intersection.
inline double JunctionArm::SplitterRoundelTargetRadius(const JunctionArm* arm, const ::Junction* junction) {
  const JunctionRoundabout* r = AsRoundabout(junction);
  if (!arm || !r) return 0.0;
  const double island = r->CentreIslandDiameter * 0.5;
  const double apron = island + r->ApronWidth;
  switch (arm->SplitterTargetMode) {
    case 0:
      return island;
    case 2:
      return apron + r->InsideLaneOffset;
    case 3: {
      const int32_t lane = std::clamp(r->CirculatoryLanes - 1, 0, kCirculatoryLaneWidths - 1);
      return JunctionRoundabout::OutsideETWRadius(r) - r->CirculatoryLaneWidths[lane];
    }
    default:
      return apron;
  }
}

inline int32_t JunctionArmStripeSet::UsedStripes(const JunctionArmStripeSet* set) {
  if (!set) return 0;
  int32_t used = 0;
  while (used < kArmStripes && set->Stripes[used].FirstVertex) ++used;
  return used;
}

// Stores a head-up display value's text in place: at most 32 UTF-16 units,
// a longer text cut there, always terminated. A null text empties it.
inline void SetHUDDataValueText(HUDDataValue* value, const char16_t* text) {
  if (!value) return;
  int32_t length = 0;
  while (text && length < kHudDataTextUnits && text[length]) {
    value->DisplayText[length] = text[length];
    ++length;
  }
  value->DisplayText[length] = u'\0';
}
