#pragma once
// Paths in the drawing: a path's core record and the host entity that shows
// it are made, opened for edit, closed, redrawn, highlighted and recorded for
// undo here; the drive commands reach these services through the function
// table.
#include <cstdint>

#include "kovex/kvdb.h"

class swpaPathData;
struct DrawingSettings;
struct PathHeader;
struct VehicleSelection;

// Prompts of the user-interface module asked while a path is made.
inline constexpr int32_t kPromptVehicleSmallForScale = 106;
inline constexpr int32_t kPromptVehicleLargeForScale = 107;
inline constexpr int32_t kMessageVehicleNotAttached = 108;

// A new path entity with its core path (requested number, 0 for the lowest
// free one; vertical clearance) and the selected vehicle, on its base layer
// and open for write; null when the vehicle cannot be attached, the user
// cancels the base-layer prompt or no base layer can be had (the entity is
// then deleted). Interactive calls may ask the user.
swpaPathData* CreatePathObject(const VehicleSelection* selection, int32_t number, int32_t verticalClearance,
                               int32_t interactive);
// Appends the entity to the current space (model or paper) of the host's
// working database; true with its id.
bool InsertObjectIntoDrawing(KvDbEntity* entity, KvDbObjectId& id);

int32_t _impCreatePathInDrawing(PathHeader** path, const VehicleSelection* selection, int32_t number,
                                int32_t verticalClearance, int32_t interactive);
int32_t _impInsertPathIntoDrawing(PathHeader* path);
int32_t _impWritePathToDrawing(PathHeader* path, int32_t update);
// What the path write service was asked: the calls and the arguments of the
// last one (the drive commands' tests check it was made).
struct PathInDrawingCalls {
  int32_t Writes = 0;
  PathHeader* Written = nullptr;
  int32_t WriteUpdate = 0;
};
const PathInDrawingCalls& PathsInDrawingCalls();
int32_t _impOpenPathForEdit(PathHeader* path);
int32_t _impClosePathAfterEdit(PathHeader* path);
int32_t _impRedrawPath(PathHeader* path);
int32_t _impHighlightPath(PathHeader* path, int32_t on);
int32_t _impRecoverPathLayersAndLinetypes(PathHeader* path);
int32_t _impRecoverAllPathsLayersAndLinetypes(DrawingSettings* settings);
