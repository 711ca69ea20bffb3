#pragma once
// The grips of a roundabout's slip lanes (kinds 950-964): where each grip
// stands on its half of the slip lane, when it is shown, and how a dragged
// point becomes the new value of the owning entry arm, with its snapping and
// limits and the drag dimension shown meanwhile.
//
// Sides are those of jtn/JTN_SlipLanes.h: 1 the entry half on the owner's
// entry side, 0 the exit half on the exit arm's exit side (whose owner is
// that arm's preceding entry arm).
#include <cstdint>

#include "Junctions.h"

inline constexpr int32_t kGripSlipLaneTaperLength = 950;
inline constexpr int32_t kGripSlipLaneGapLength = 951;
inline constexpr int32_t kGripSlipLaneFlareStart = 952;
inline constexpr int32_t kGripSlipLaneFlareLength = 953;
inline constexpr int32_t kGripSlipLaneDeceleration = 954;
inline constexpr int32_t kGripSlipLaneAcceleration = 955;
inline constexpr int32_t kGripSlipLaneIslandWidth = 956;
inline constexpr int32_t kGripSlipLaneMaxIslandWidth = 957;
inline constexpr int32_t kGripSlipLaneInnerKerbOffset = 958;
inline constexpr int32_t kGripSlipLaneOuterKerbOffset = 959;
inline constexpr int32_t kGripSlipLaneInnerLaneWidth = 960;
inline constexpr int32_t kGripSlipLaneOuterLaneWidth = 961;
// The slip lane's levels: where its region cross-slope transition ends, where
// its curve transition ends, and its custom elevation point.
inline constexpr int32_t kGripSlipLaneTransitionEnd = 962;
inline constexpr int32_t kGripSlipLaneCurveTransitionEnd = 963;
inline constexpr int32_t kGripSlipLaneCustomElevation = 964;
// The display elements that show the level grips: the kerb levels
// (962, 963) and the custom slip-lane elevations (964).
inline constexpr int32_t kSlipLaneKerbLevelsElement = 20044;
inline constexpr int32_t kSlipLaneElevationsElement = 20047;
// The drag dimension a slip-lane grip fills.
inline constexpr int32_t kSlipLaneGripDimension = 4;

// Whether the grip of the kind is shown on the arm's half (the half's owner
// has slip lanes that are usable, and the kind's own condition holds).
bool IsSlipLaneGripShown(const Junction* junction, const JunctionArm* arm, int32_t side, int32_t kind);
// The grip's point on the arm's half; false when it cannot be found.
bool GetSlipLaneGripPoint(const Junction* junction, const JunctionArm* arm, int32_t side, int32_t kind, sPoint* point);
// Where the half's flare starts (the point of the grip of kind 952) and
// where it reaches its full width on the half's outer definition line (the
// point of kind 953), from the half's own lines: the other half need not be
// built yet. False without an owner with slip lanes or when the lines do not
// give the point.
bool GetSlipLaneFlareStartPoint(const Junction* junction, const JunctionArm* arm, int32_t side, sPoint* point);
bool GetSlipLaneFlareLengthPoint(const Junction* junction, const JunctionArm* arm, int32_t side, sPoint* point);
// The tooltip message of the kind on the half.
int32_t SlipLaneGripTip(int32_t kind, int32_t side);
// Applies a drag of the grip of the kind on the arm from `before` (the
// grip's point before the drag, which tells the half) to *dragged, which
// snaps where the kind says. 1 when a value was written, -1 when the half's
// owner is missing, has no slip lanes or no usable slip lane, or the kind
// cannot be applied. Kinds 957-961 act on the arm itself, always as the
// entry half.
int32_t ProcessSlipLaneGrip(Junction* junction, JunctionArm* arm, int32_t kind, const sPoint* before,
                            sPoint* dragged);
