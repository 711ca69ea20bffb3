#pragma once
// How a user edits a stand: its grips and what dragging each one changes,
// the steps of the stand commands (prepared once, then applied at cursor
// positions, then tidied up), unique item names, and the transformation of
// a stand by a matrix. The slot services (DefineAirportStandGrips,
// MoveAirportStandGrip, StartBoardingBridgeCommand, CreateAirportStandInDrawing,
// AirportStandProcessSimpleCommand, TidyUpAirportStandCommand,
// AddBoardingBridgeStopLine, GetUniqueName) are declared in Slots.h.
#include <cstdint>

#include "AirportStands.h"

struct sMatrix;

// Grip types of a stand (a negative type is the first grip of its kind;
// moves act on the absolute type).
constexpr int32_t kStandGripStand = 0;
constexpr int32_t kStandGripBridge = 10;
constexpr int32_t kStandGripLeg = 11;
constexpr int32_t kStandGripLine = 20;
constexpr int32_t kStandGripService = 30;

// The name of a grip kind in the usage event ("MoveStand" ... "None").
const char16_t* StandGripKindName(int32_t type);

// A new centre line between two points, from the one nearer the stand's
// origin, at least one stop marker long, with one stop point; both copied
// from the templates when given. With templates 1; without, the stand-line
// dialog decides: OK 1, else the new line goes and 0. -1 for a missing
// argument.
int32_t AddStandCentreLine(AirportStand* stand, const sPoint* first, const sPoint* second,
                           const AirportStandCentreLine* lineTemplate, const AirportStandStopPoint* stopTemplate);

// The stand with everything placed on it carried by the matrix: its host
// data, origin, bridges (bases, cill angles, slot angles and points),
// services and centre lines (stop points and aircraft are relative to their
// line); then the objects it controls are told (kind 1). 1; -1 without a
// stand or matrix.
int32_t TransformStand(AirportStand* stand, const sMatrix* matrix);
// A translation by to - from (x, y and z); 1.
int32_t MoveAirportStand(AirportStand* stand, const sPoint* from, const sPoint* to);
// A plan rotation by the angle (radians) about the base point; 1.
int32_t RotateAirportStand(AirportStand* stand, const sPoint* base, double angle);
