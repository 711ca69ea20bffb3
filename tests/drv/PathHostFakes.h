#pragma once
// The host's path services as the line drives use them, faked for the tests:
// a new path is made in the test's drawing with the test's vehicle (and a
// change of its spine vehicle, to show a rule), a deleted path is dropped.
// Installed for the lifetime of the object.
#include <functional>

#include "Paths.h"
#include "Slots.h"

struct VehicleSelection;

namespace path_testing {

struct PathHostCalls {
  LibraryFileDetails* Library = nullptr;
  int32_t VehicleID = 0;
  DrawingSettings* Settings = nullptr;
  std::function<void(PathHeader*)> Change;  // applied to the new path's vehicle
  int32_t Creations = 0;
  int32_t Number = -1;
  int32_t Vertical = -1;
  int32_t Interactive = -1;
  int32_t Deletions = 0;
};

inline PathHostCalls& HostCalls() {
  static PathHostCalls calls;
  return calls;
}

inline int32_t FakeCreatePathInDrawing(PathHeader** path, const VehicleSelection*, int32_t number, int32_t vertical,
                                       int32_t interactive) {
  PathHostCalls& host = HostCalls();
  ++host.Creations;
  host.Number = number;
  host.Vertical = vertical;
  host.Interactive = interactive;
  *path = nullptr;
  if (CreatePath(0, number, 0.0, vertical, host.Settings, path) != 1) return -1;
  if (SetPathVehicle(*path, host.Library, host.VehicleID) != 1) return -1;
  if (host.Change) host.Change(*path);
  return 1;
}

inline int32_t FakeDeleteCorvaldCadEntity(CorvaldCadEntity** object) {
  ++HostCalls().Deletions;
  DropPath(reinterpret_cast<PathHeader**>(object));
  return 1;
}

class PathHostFakes {
 public:
  PathHostFakes(LibraryFileDetails* library, DrawingSettings* settings) {
    HostCalls() = PathHostCalls{};
    HostCalls().Library = library;
    HostCalls().Settings = settings;
    *SlotCell(::Settings, slot::CreatePathInDrawing) = reinterpret_cast<SlotFn>(&FakeCreatePathInDrawing);
    StoreSlot<slot::DeleteCorvaldCadEntity>(::Settings, FakeDeleteCorvaldCadEntity);
  }
  ~PathHostFakes() {
    *SlotCell(::Settings, slot::CreatePathInDrawing) = nullptr;
    ClearSlot<slot::DeleteCorvaldCadEntity>(::Settings);
    HostCalls() = PathHostCalls{};
  }
  PathHostFakes(const PathHostFakes&) = delete;
  PathHostFakes& operator=(const PathHostFakes&) = delete;
};

}  // namespace path_testing
