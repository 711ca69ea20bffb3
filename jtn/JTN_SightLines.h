#pragma once
// The sight lines of a junction.
#include <cstdint>

struct CorvaldCadEntity;

// Recalculates the junction's sight lines (the visibility service). The
// sight-line construction is not built yet: the call is recorded and
// answers 1.
int32_t CalculateVisibility(CorvaldCadEntity* junction);

// ValidateJunctionVisibility (slot 1416, declared in Slots.h): binds every
// sight line of the junction to it again after a read or a copy: its owner,
// its length unit (the junction's 1 mm when not positive), its arm by
// ArmIndex and its rule by StandardID in the design standard's list, each
// only where not bound yet. Nothing is removed: a record whose arm or rule
// is not found keeps no pointer. 1, or -1 without a junction.

// ---------------------------------------------------------------------------
// The host objects a junction controls (MaintainJunctionContolledEntities,
// slot 1411: junction, mode, progress record) and the sight-line browsing
// (ProcessVisibilityNavigation, slot 1414: unread drawing settings,
// junction, sub-command); both declared in Slots.h.
//
// The upkeep rebuilds the surface construction lines when they are not
// current, then hands the road-surface lines, the signage, the markings and
// the lane turn arrows to the host, in that order, whatever each answers;
// 1, or -1 without a junction.
#include <string_view>

struct CorvaldVisibility;
struct Junction;

// The steps of the upkeep, in their order; a test may put its own in.
struct ControlledEntityOutputs {
  int32_t (*SurfaceConstruction)(Junction* junction);
  int32_t (*RoadSurface)(Junction* junction, int32_t mode, void* progress);
  int32_t (*Signage)(Junction* junction, int32_t mode, void* progress);
  int32_t (*Markings)(Junction* junction, int32_t mode, void* progress);
  int32_t (*TurnArrows)(Junction* junction, int32_t mode, void* progress);
};
ControlledEntityOutputs DefaultControlledEntityOutputs();
void SetControlledEntityOutputs(const ControlledEntityOutputs& outputs);

// Sub-commands of the browsing: previous and next record of the current
// record's standard, previous and next record.
inline constexpr int32_t kVisibilityPreviousSameStandard = 5031;
inline constexpr int32_t kVisibilityNextSameStandard = 5032;
inline constexpr int32_t kVisibilityPrevious = 5033;
inline constexpr int32_t kVisibilityNext = 5034;
// CorvaldVisibility Flags: the record the browsing stands on.
inline constexpr int32_t kVisibilityCurrent = 0x1;
// The junction's pending sight-line flags (VisibilityOptionFlags of its
// host data): recalculate before browsing; set after a step.
inline constexpr int32_t kVisibilityRecalculateFirst = 0x10;
inline constexpr int32_t kVisibilityNavigated = 0x4;
// Junction Flags2 and arm Flags2 bits the browsing sets so that the current
// sight line is drawn.
inline constexpr int32_t kJunctionSightLinesDrawn = 0x2;
inline constexpr int32_t kJunctionSightLinesShown = 0x4;
inline constexpr int32_t kArmSightLinesShown = 0x4;

// The order of the browsing: by ArmIndex, then by name as a user's list
// orders names (platform::CompareStringsLocale unless a test sets another).
using VisibilityNameComparison = int (*)(std::u16string_view a, std::u16string_view b);
void SetVisibilityNameComparison(VisibilityNameComparison compare);
bool CompareVisibilityRecords(const CorvaldVisibility* a, const CorvaldVisibility* b);
