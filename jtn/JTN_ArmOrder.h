#pragma once
// The first steps of a roundabout's calculation: completing its circulatory
// values and each arm's lane values, intersecting the arms' alignments with
// the roundabout, putting the arm table into angular order, naming the arms
// by compass sector and removing arms that were dropped or come too close
// to the next one; and the small queries about the arm order.
//
// Slot services, declared in Slots.h:
// - GetLargestJunctionGap (1384: junction, out direction): as
//   GetLargestJunctionGapIndex without the slot index.
// - GetJunctionArmName (1393: arm, out text, capacity): the arm's Name, a
//   blank and its compass word in brackets ("Arm 1 (North)"; an arm without
//   a sector "Arm 1 "), cut to the capacity and to 200 characters; -1 for a
//   null arm or text.
// - CheckArmNameIndex (1394: junction, mode): at the first table arm with
//   mode 2 or without a sector, mode 0 answers -1 and any other mode names
//   the arms (AssignArmNameIndexes) and answers 1; else 1.
// - ValidateRoundelLaneWidths (1460: junction): every circulatory lane
//   width of 0 takes the width of the nearest lane inside it; -1 when a
//   lane has none to take (lanes done by then keep their new widths).
// - GetRoundelLaneWidth (1461: junction, lane n, out width): lane n's width,
//   or that of the nearest lane inside it with one; -1 (nothing written) for
//   n of 16 or more or when no lane gives a positive width.
#include <cstdint>

#include "Junctions.h"
#include "jtn/JTN_Utility.h"  // kArmBlendPointFixed

constexpr int32_t kArmNameCapacity = 200;

// JunctionArm Flags bits of the calculation.
constexpr int32_t kArmWarningWaiting = 0x200;
constexpr int32_t kArmNoExitPassOver = 0x2000;
constexpr int32_t kArmIntersectCleared = 0x4000000;
// JunctionArm CalculationFlags bits.
constexpr int32_t kCalcAlignmentValid = 0x2;
constexpr int32_t kCalcEntryLinesValid = 0x4;
constexpr int32_t kCalcExitLinesValid = 0x8;
constexpr int32_t kCalcEntryBodyValid = 0x10;
constexpr int32_t kCalcExitBodyValid = 0x20;
constexpr int32_t kCalcKeptByIntersect = 0x40;
constexpr int32_t kCalcBlendPointKept = 0x8000;

// The arm calculation statuses.
constexpr int32_t kArmErrorNoAlignment = -102;
constexpr int32_t kArmErrorOther = -100;

// Message ids of dropped arms.
constexpr int32_t kMessageAlignmentStartTooFar = 10989;
constexpr int32_t kMessageBlendPointTooFar = 10990;
constexpr int32_t kMessageAlignmentStartTooClose = 10986;
constexpr int32_t kMessageBlendPointTooClose = 10987;
constexpr int32_t kMessageBlendPointError = 10988;
constexpr int32_t kMessageStraightSectionTooShort = 11742;
constexpr int32_t kMessageArmTooNearNext = 11952;

// Completes the circulatory values: at least one lane, missing lane widths
// from the standard or the lane inside, InnerRadius 1.5 R and OuterRadius
// R + 500 m (R the outside radius plus the kerb offset), the crown fractions
// in order and every arm's ratio-led lengths. False for null or anything but
// a roundabout.
bool PrepareRoundaboutCalculation(Junction* junction);
// Completes the arm's lane values; false, with CalculationError -102, when
// its active alignment has fewer than two vertices.
bool PrepareJunctionArm(Junction* junction, JunctionArm* arm);

double GetCirculatoryLaneOuterRadius(const Junction* junction, int32_t outermostLanesLeftOut);

// The "Intersect" step over the first n table slots: each arm's adjusted
// alignment, blend point and angle, or the arm dropped (Flags 0x2) with the
// reason's message id.
void IntersectJunctionArms(Junction* junction, int32_t n);
// The "Sort Order" step: the first n slots in angular order from the base
// arm (counter-clockwise, clockwise in left-hand traffic), then named.
void SortJunctionArms(Junction* junction, int32_t n);
void AssignArmNameIndexes(Junction* junction);
// Removes dropped arms from the first *count slots, dropping (11952) an arm
// less than 15 degrees before the next one, and reports waiting warnings.
void DropCloseJunctionArms(Junction* junction, int32_t* count);

// The direction of the middle of the largest gap between neighbouring arms
// and the slot it follows; 1 when a direction was written, else -1.
int32_t GetLargestJunctionGapIndex(const Junction* junction, double* direction, int32_t* slotIndex);

int32_t CountJunctionArms(const Junction* junction);
// The arm after `arm` (among the first n slots, n 0 meaning the arm list's
// count) that traffic entering at it can leave by; null when none.
JunctionArm* FindNextExitArm(const Junction* junction, const JunctionArm* arm, int32_t n);
// The arm whose entry (exit with exitSide) PointA lies strictly nearest the
// point; the earlier slot on ties.
JunctionArm* FindNearestArm(const Junction* junction, const sPoint* point, int32_t n, bool exitSide);
bool CompareArmAngle(const Junction* junction, const JunctionArm* a, const JunctionArm* b, double* sweep);
double AngleBetweenPointsAtCentre(const Junction* junction, const sPoint* p, const sPoint* q, double* angleP,
                                  double* angleQ);
