#pragma once
// Grip editing of a parking row. DefineParkingRowGrips and
// MoveParkingRowGrip are slot services, declared in Slots.h.
#include <cstdint>

#include "Parking.h"

// Grip kinds (the grip's Type).
constexpr int32_t kRowGripChangeDirection = 1;
constexpr int32_t kRowGripAddVertex = 2;
constexpr int32_t kRowGripExtendRow = 3;
constexpr int32_t kRowGripIslandBothSides = 4;
constexpr int32_t kRowGripIslandThisSide = 5;
constexpr int32_t kRowGripBayAngle = 6;
constexpr int32_t kRowGripAdjustVertex = 7;
constexpr int32_t kRowGripInsertVertex = 8;
constexpr int32_t kRowGripVertexCurve = 9;
constexpr int32_t kRowGripMoveRow = 10;

// The name the usage event gives a grip kind; "None" for any other.
const char16_t* ParkingRowGripName(int32_t type);

// The direction of the segment from `vertex` to `next` at its start
// (atStart) or, turned by pi, at its end; along the arc of a bulged segment.
double AngleOfRowEnd(const ParkingVertexDetails* vertex, const ParkingVertexDetails* next, bool atStart);
