#pragma once
// Stands and their items: creation of bridges, copies, frees, the item
// numbers and the revalidation of the pose slots after a copy or a read.
// The slot services (CreateAirportStand, DropAirportStand,
// DropAirportStandData, CloneAirportStand) are declared in Slots.h.
#include <cstdint>

#include "AirportStands.h"

// A new bridge at the base point: numbered over the stand's bridges,
// appended, with the template's Name, CillAngle and CillHeight (none given:
// no name, 0 and 0), a copy of the definition (none given: an empty one),
// its pose chain built and posed parked. 1; -1 without a stand or base point,
// when the stand holds the most bridges it can number, or without memory.
int32_t CreateBoardingBridge(AirportStand* stand, const AirportStandBoardingBridge* templateBridge,
                             const BoardingBridgeDefinition* definition, const sPoint* base);

// Copies of items into a fresh destination record (allocated by the caller,
// linked or not): the payload with texts of its own and copies of what the
// item owns. A copied aircraft's docked slots are revalidated against the
// bridges of the stand (a slot naming no bridge of it is cleared). 1; -1 for
// a missing argument.
int32_t CopyStandCentreLine(AirportStand* stand, AirportStandCentreLine* destination,
                            const AirportStandCentreLine* source);
int32_t CopyStandStopPoint(AirportStand* stand, AirportStandStopPoint* destination,
                           const AirportStandStopPoint* source);
int32_t CopyStandService(AirportStand* stand, AirportStandService* destination, const AirportStandService* source);
int32_t CopyStandAircraft(AirportStand* stand, AirportStandAircraft* destination,
                          const AirportStandAircraft* source);

// Unlink and free an item with everything it owns; 1 (also for null).
int32_t FreeStandBridge(AirportStandBoardingBridge* bridge);
int32_t FreeStandCentreLine(AirportStandCentreLine* line);
int32_t FreeStandStopPoint(AirportStandStopPoint* stop);
int32_t FreeStandService(AirportStandService* service);
int32_t FreeStandAircraft(AirportStandAircraft* aircraft);

// The item of a list (stand items 1421-1424, or aircraft attributes 1432)
// with the id; null for id 0, an empty list or no such item.
void* FindStandItemByUniqueID(const LinkedList* list, int32_t id);

// Numbers a new item (or attribute) one past the largest UniqueID of the
// list (1 for an empty list); past the int16 range the lowest unused
// positive number. 1; -1 (the id left alone) when every number is taken or
// for a missing argument.
int32_t SetNextUniqueID(void* item, const LinkedList* list);

// Relinks every bridge's own pose chain to its definition copy, then
// revalidates every aircraft's docked slots (as CopyStandAircraft does). 1.
int32_t RelinkStandPoses(AirportStand* stand);
// The same for the docked slots of one aircraft.
int32_t RevalidateDockedBridges(AirportStand* stand, AirportStandAircraft* aircraft);
