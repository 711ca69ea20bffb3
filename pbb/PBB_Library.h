#pragma once
// Boarding-bridge libraries beyond their slot services (declared in
// Slots.h): the contents of a definition, the default definition of the
// settings, and the limit levels of a joint.
#include <cstdint>

#include "AirportStands.h"

// Frees what a definition owns (its nine texts and every leg with its
// buffer name) and empties its leg list; the record stays. 1.
int32_t ReleaseBoardingBridgeDefinitionContents(BoardingBridgeDefinition* definition);

// The definition the settings [BoardingBridge] name: its library found among
// the open library files by path (any letter case) or read, and made the
// current library. A library that cannot be read, or an id that is not a
// definition of it, resets both settings (written back to the system ini)
// and gives null; so does an empty library path.
BoardingBridgeDefinition* GetDefaultBoardingBridgeDefinition();

// The effective bound of a limit (maximum when the flag is set): 0 without
// a level; the physical bound when it is defined; else the recommended one,
// widened by the preferred one when both are defined; else the preferred
// one.
int32_t GetBoardingBridgeLimitValue(const BoardingBridgeLimit* limit, int32_t maximum);
// The bound of the highest defined level from `level` down to 1, else the
// physical bound; 0 without a level.
int32_t GetBoardingBridgeLimitLevelValue(const BoardingBridgeLimit* limit, int32_t maximum, int32_t level);
// 1 when a leg of the definition defines the level (0-2) in its length,
// horizontal or vertical limits or, on a cab leg, in its buffer's; else 0.
int32_t BoardingBridgeDefinitionHasLimitLevel(const BoardingBridgeDefinition* definition, int32_t level);
// Defines the level (0-2) with the smaller value as its minimum and the
// larger as its maximum; 1, or 0 for another level.
int32_t SetBoardingBridgeLimit(BoardingBridgeLimit* limit, int32_t level, int32_t value1, int32_t value2);
