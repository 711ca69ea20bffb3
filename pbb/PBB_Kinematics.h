#pragma once
// Boarding-bridge kinematics and the docking of aircraft.
//
// A bridge is posed in an array of kBoardingBridgePoseSlots slots: slot 0 is
// the first leg, turned from the bridge base (Location, CillAngle,
// CillHeight); each slot's next child is the following leg of its head or,
// for the cab leg, its cab buffer; the leg after which a second head
// branches also has a second child. The bridge's own slots hold its parked
// or edited pose; each docked-bridge slot of an aircraft holds the pose of
// that bridge docked to it.
#include <cstdint>

#include "AirportStands.h"

struct PathHeader;
struct VehicleSelection;

// Links the slots to the legs of the bridge's definition copy (pose values
// are kept; the links, leg pointers and buffer marks are set anew). At most
// kBoardingBridgePoseSlots slots are linked; legs that do not fit, and legs
// after the cab leg of a bridge without a pending second head, are not
// posed. The number of slots used; -1 for a missing argument.
int32_t BuildBoardingBridgePoseChain(AirportStand* stand, AirportStandBoardingBridge* bridge,
                                     BoardingBridgeLegPose* slots);
// The parked length and angles into the slot and its subtree. 1.
int32_t SetParkedLegPoses(AirportStand* stand, AirportStandBoardingBridge* bridge, BoardingBridgeLegPose* first);
// Forward kinematics of the slot and its subtree from its parent's height,
// absolute angle and point. 1.
int32_t ComputeLegPositions(AirportStand* stand, AirportStandBoardingBridge* bridge, BoardingBridgeLegPose* slot,
                            double baseHeight, double baseAngle, const sPoint* basePoint);
// The chain on the slots (null: the bridge's own), then the positions from
// the bridge base. 1; -1 for a missing argument.
int32_t PoseBoardingBridge(AirportStand* stand, AirportStandBoardingBridge* bridge, BoardingBridgeLegPose* slots);
// The chain on the bridge's own slots (and on the array when it is another),
// the parked pose into the array and its positions. 1.
int32_t BuildBridgeFromDefinition(AirportStand* stand, AirportStandBoardingBridge* bridge,
                                  BoardingBridgeLegPose* slots);
// Turns and extends the slot's leg (a buffer slot: its buffer) towards the
// target within its limits, then recomputes its subtree. 1.
int32_t AimBoardingBridgeLeg(AirportStand* stand, AirportStandBoardingBridge* bridge, BoardingBridgeLegPose* slot,
                             const sPoint* target);
// One more update; every bridge's chain relinked and posed from its base
// with its current values; every aircraft docked. 1; -1 without a stand.
int32_t RecalculateAirportStand(AirportStand* stand);
// Docks the aircraft below the given item (no line: every line; no stop
// point: each of the line's; no aircraft: each of the stop point's). 1.
int32_t DockStandAircraft(AirportStand* stand, AirportStandCentreLine* line, AirportStandStopPoint* stop,
                          AirportStandAircraft* aircraft);
// Re-parks the slots from the bridge base and brings the cab buffer to the
// point from the direction: the cab leg aimed at the point moved back by
// the buffer's length, the buffer turned to point at it. 1.
int32_t DockBridgeAtPoint(AirportStand* stand, AirportStandBoardingBridge* bridge, BoardingBridgeLegPose* slots,
                          const sPoint* point, double direction);
// A new aircraft (not linked) from a one-unit aircraft of a vehicle library:
// texts and attributes of the vehicle, plan outlines (simple outline,
// wheels, and the safety zone of a single closed body outline) in polar form
// about the vehicle's datum. Null for another vehicle, a vehicle that
// cannot be built or without memory.
AirportStandAircraft* BuildAircraftDockOutline(AirportStand* stand, const VehicleSelection* vehicle);
// The outlines of one component of the path's vehicle added to the
// aircraft, each with the data type; a component of the body also adds the
// safety zone of a single closed outline. 1, or -1 when no model was built.
int32_t DockAircraftOutlineFromPath(AirportStandAircraft* aircraft, PathHeader* path, int16_t dataType,
                                    int32_t component);
