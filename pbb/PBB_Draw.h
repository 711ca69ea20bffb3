#pragma once
// The drawing of an airport stand (DrawAirportStand is a slot service,
// declared in Slots.h): the origin and its label, the bridges parked, the
// centre lines with their stop lines and the aircraft docked there with the
// bridges docked to them, and the service points with their rings. Every
// component takes the display attributes of its entry in the stand's
// reporting style.
#include <cstdint>

#include "AirportStands.h"

struct DoFuncData;

// Component ids of a stand's reporting style.
constexpr int32_t kStandComponentOrigin = 10000;
constexpr int32_t kStandComponentParkedBridge = 10101;
constexpr int32_t kStandComponentLine = 10200;
constexpr int32_t kStandComponentStopLine = 10202;
constexpr int32_t kStandComponentStopLabel = 10203;
constexpr int32_t kStandComponentDockedBridge = 10301;
constexpr int32_t kStandComponentAircraftOutline = 10400;
constexpr int32_t kStandComponentAircraftAttributes = 10420;
constexpr int32_t kStandComponentService = 10800;
constexpr int32_t kStandComponentServiceLabel = 10801;
constexpr int32_t kStandComponentServiceMaximum = 10802;
constexpr int32_t kStandComponentServiceMaximumWarning = 10803;
constexpr int32_t kStandComponentServiceMinimumWarning = 10804;
constexpr int32_t kStandComponentServiceMinimum = 10805;
constexpr int32_t kStandComponentLabel = 10900;

// The component that draws an aircraft attribute of the type.
int32_t StandAttributeComponent(int32_t attributeType);

// How many tunnel outlines a slot's leg draws: a cab buffer from its buffer's
// length limits, a leg of no box sections from its length limits, a leg of
// one box section one, a leg of more box sections none. From limits: 1 when
// they define no level, else from the spread of the effective bounds, at
// least 2 and never more than kMostTunnelOutlines.
constexpr int32_t kMostTunnelOutlines = 64;
int32_t TunnelOutlineCount(const BoardingBridgeLegPose* slot);
