#pragma once
// The junction recalculation: the one call every change of a junction ends
// in (RecalculateJunction, slot 1377, declared in Slots.h), the section
// driver and the roundabout calculation in their fixed order of steps.
//
// Skip flags (the argument of RecalculateJunction; 0 calculates everything)
// are below; 0x2 counts only with 0x200, 0x4 and 0x8 only with 0x1.
//
// RecalculationState of the junction (not filed): 0x1 the arm geometry is up
// to date, so the arm steps are skipped; 0x4 the fastest paths are
// calculated; 0x20 the surface construction lines are up to date.
#include <cstdint>

#include "Junctions.h"

inline constexpr int32_t kSkipHudAndR1 = 0x1;
inline constexpr int32_t kSkipSurfaceLines = 0x2;
inline constexpr int32_t kSkipCapacityValues = 0x4;
inline constexpr int32_t kSkipFastestPaths = 0x8;
inline constexpr int32_t kSkipStripes = 0x10;
inline constexpr int32_t kSkipSignage = 0x20;
inline constexpr int32_t kSkipMarkings = 0x40;
inline constexpr int32_t kSkipDesignCheck = 0x80;
inline constexpr int32_t kSkipSightLines = 0x100;
inline constexpr int32_t kSkipQuantities = 0x200;

inline constexpr int32_t kStateArmGeometry = 0x1;
inline constexpr int32_t kStateFastestPaths = 0x4;
inline constexpr int32_t kStateSurfaceLines = 0x20;
// Set by a slip-lane grip move: only slip-lane values changed since the
// last calculation. While the junction is dragged the next calculation
// then keeps what no slip-lane value reaches (the fastest paths and the
// stripes, and the arm lines while kStateArmLinesAsBuilt holds); the bit is
// cleared by every calculation.
inline constexpr int32_t kStateSlipLaneEdit = 0x40;
// Set when the arm lines up to the yield lines (the arm table, definition
// lines, crossovers, yield and lane lines) are as those steps built them
// and they raised no warning: a slip-lane grip dragged then keeps them too.
// Cleared when an arm-geometry run starts and when the surface step builds
// a yield line again.
inline constexpr int32_t kStateArmLinesAsBuilt = 0x80;
// Set when the outer kerbs of the sides that no slip lane reaches, and
// their corner joins, are as the last run built them and raised no
// warning: kept with the arm lines. Cleared as kStateArmLinesAsBuilt is,
// and by the surface step.
inline constexpr int32_t kStatePlainKerbsAsBuilt = 0x100;

// Junction Flags of the calculation.
inline constexpr int32_t kJunctionCalculationDisabled = 0x1;
inline constexpr int32_t kJunctionCalculating = 0x100000;
inline constexpr int32_t kJunctionArmGeometryRun = 0x200000;
inline constexpr int32_t kJunctionCapacityStale = 0x400000;
inline constexpr int32_t kJunctionSightLinesDue = 0x4000000;
inline constexpr int32_t kJunctionSignageDue = 0x8000000;
inline constexpr int32_t kJunctionMarkingsDue = 0x10000000;

// ArcadyFlags of a roundabout and its ArcadyLinkState.
inline constexpr int32_t kArcadyLinkEnabled = 0x1;
inline constexpr int32_t kArcadySendAsked = 0x800000;
inline constexpr int32_t kArcadyGeometrySent = 0x1000000;
inline constexpr int32_t kArcadyRecalculated = 0x8000000;
inline constexpr int32_t kArcadySuppressSend = 0x10000000;
inline constexpr int32_t kArcadyConstructSent = 0x1;

// The capacity-link state word of the global record.
inline constexpr int32_t kCapacityLinkOn = 0x1;
inline constexpr int32_t kCapacityLinkSendWhileDragged = 0x2;
inline constexpr int32_t kCapacityLinkRestricted = 0x20;
inline constexpr int32_t kCapacityLinkMarkers = 0x100;
// The drawing's link flags: sends allowed while the link restricts them.
inline constexpr int32_t kDrawingLinkSendAllowed = 0x80;

// The marker kind of the capacity link.
inline constexpr int32_t kMarkerCapacityLink = 4;

// -1 for a null junction or an intersection; else the result of
// CalculateRoundabout. The sight lines, signage, markings and design check
// follow for every kind.
int32_t CalculateJunctionSections(CorvaldCadEntity* junction, int32_t skipFlags);
// -1 for anything but a roundabout; 1 when calculated (or calculation is
// disabled); an arm's failure status (-100, -102, -104, -106) otherwise.
int32_t CalculateRoundabout(CorvaldCadEntity* junction, int32_t skipFlags);
// Hands the roundabout to the capacity-program link: its construct unless
// the link holds it already, then its geometry.
void SendJunctionToCapacityLink(CorvaldCadEntity* junction, int32_t geometry);
// Frees every polyline item of a vehicle-conflict list; the list is empty.
void DropVehicleConflictList(LinkedList* list);
