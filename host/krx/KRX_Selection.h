#pragma once
// The host's current selection as the engine reads it (the gripped set, else
// the pick-first set), and the pick of a line to follow as a host service.
#include <cstdint>

#include "Slots.h"

// The system's objects of a kind (0: any) in the current selection, the last
// one counted when there is one; null (with message 409) when there are
// several. `selectedCount` receives the count.
CorvaldCadEntity* _impGetCurrentSelectionSetCorvaldCadEntity(int32_t structId, int32_t* selectedCount);
// The selected path: 1 with the path or null; -1 (message 341, null) when
// several are selected.
int32_t _impGetCurrentSelectionSetPath(PathHeader** path);
// The selected paths into the caller's 50 slots from the start, at most 49
// of them, so that one stays empty. 1.
int32_t _impGetCurrentSelectionSetMultiplePaths(PathHeader** paths);
// Empties the gripped and the pick-first sets. 1.
int32_t _impDropCurrentSelectionSet(int32_t queueCommand);
// Makes the object that shows the record the gripped set (null: empties both
// sets); -1 when the record has no object.
int32_t _impMakeCurrentSelectionSetEqualCorvaldCadEntity(CorvaldCadEntity* object);
// The pick of a line to follow (a block's name goes into a buffer of
// kPickedBlockNameChars characters).
int32_t _impUserSelectObjectToFollow(int32_t forVerticalClearance, int32_t forBodyImport, const char16_t* options,
                                     int32_t promptId, int32_t errorTextId, int32_t* option, LinkedList* followPts,
                                     sPoint* pickedPoint, PathHeader** pickedPath, CADObjectIdentifier* pickedObject,
                                     char16_t* pickedBlockName);
inline constexpr int32_t kPickedBlockNameChars = 256;
