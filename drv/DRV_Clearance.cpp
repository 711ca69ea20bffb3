// The 3D clearance results a path keeps: only what the path records need of
// them so far (freeing, copying and the staleness mark); the analysis that
// fills them belongs to the clearance drive.
#include "clay/CLAY_Memory.h"
#include "drv/DRV_PATH.h"

namespace {
constexpr char kSource[] = "..\\drv\\DRV_Clearance";
}  // namespace

void MarkClearanceStale(PathHeader* path) {
  if (path && path->ClearanceData) path->ClearanceData->Changed = 1;
}

int32_t DropPathClearanceData(PathHeader* path) {
  if (!path || !path->ClearanceData) return 1;
  ReleaseMemory(path->ClearanceData, kSource, __LINE__);
  path->ClearanceData = nullptr;
  return 1;
}

int32_t CopyPathClearanceData(PathHeader* destination, const PathHeader* source) {
  if (!destination || destination == source) return 1;
  DropPathClearanceData(destination);
  if (!source || !source->ClearanceData) return 1;
  auto* copy = AllocateRecord<PathClearanceData>(kStructIdPathClearanceData, kSource, __LINE__);
  if (!copy) return -1;
  CopyListStruct(copy, source->ClearanceData);
  copy->Header.Parent = destination;
  destination->ClearanceData = copy;
  return 1;
}
