// The host's side of paths: making a path in the working drawing, bringing
// its drawing object up to date, recording its undo state. The stand-in host
// has no path objects yet: it makes the engine's path in the working
// drawing's settings and records what it was asked.
#include <cstdint>

#include "Paths.h"
#include "VehicleSelection.h"
#include "host/common/HOST_Services.h"

namespace {
int32_t pathUndoSaves = 0;
PathInDrawingCalls calls;
}  // namespace

int32_t _impSavePathUndoData(PathHeader*) {
  ++pathUndoSaves;
  return 1;
}

int32_t PathUndoSaves() { return pathUndoSaves; }

int32_t _impCreatePathInDrawing(PathHeader** path, const VehicleSelection* selection, int32_t number,
                                int32_t verticalClearance, int32_t interactive) {
  ++calls.Creations;
  calls.Number = number;
  calls.VerticalClearance = verticalClearance;
  calls.Interactive = interactive;
  if (!path) return -1;
  *path = nullptr;
  DrawingSettings* settings = CurrentDrawingSettingsPtr();
  if (!selection || !settings) return -1;
  PathHeader* created = nullptr;
  if (CreatePath(0, number, 0.0, verticalClearance, settings, &created) != 1 || !created) return -1;
  if (SetPathVehicle(created, selection->Library, selection->VehicleID) != 1) {
    DropPath(&created);
    return -1;
  }
  *path = created;
  return 1;
}

int32_t _impWritePathToDrawing(PathHeader* path, int32_t update) {
  ++calls.Writes;
  calls.Written = path;
  calls.WriteUpdate = update;
  return 1;
}

const PathInDrawingCalls& PathsInDrawingCalls() { return calls; }
