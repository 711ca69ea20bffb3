// Path points come from pools, one per vehicle unit count, in blocks of 512:
// a point is never freed, it moves between a path's point list and its
// pool's free list, and a cut path gives its tail back as one run.
#include <cstring>

#include "GlobalVariables.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "drv/DRV_PATH.h"

namespace {

constexpr char kSource[] = "..\\drv\\DRV_PointPool";

PathPointBufferHolder* FindHolder(int32_t units) {
  if (!Settings) return nullptr;
  for (void* item = Settings->FreeFloatingPathPoints.Head; item; item = HeaderOf(item)->Next) {
    auto* holder = static_cast<PathPointBufferHolder*>(item);
    if (holder->UnitCount == units) return holder;
  }
  return nullptr;
}

PathPointBufferHolder* HolderFor(int32_t units) {
  if (PathPointBufferHolder* holder = FindHolder(units)) return holder;
  if (!Settings) return nullptr;
  auto* holder = AllocateRecord<PathPointBufferHolder>(kStructIdPathPointBufferHolder, kSource, __LINE__);
  if (!holder) return nullptr;
  holder->UnitCount = units;
  AddToLList(holder, &Settings->FreeFloatingPathPoints);
  return holder;
}

// Adds one block to the holder and pushes its points onto the free list.
bool Refill(PathPointBufferHolder* holder) {
  const int32_t pointBytes = PathPointBytes(holder->UnitCount);
  const int64_t bytes = static_cast<int64_t>(sizeof(PointBuffer)) + static_cast<int64_t>(pointBytes) * kPointsPerBuffer;
  if (bytes > INT32_MAX) return false;
  auto* block = static_cast<PointBuffer*>(
      AllocateMemory(kStructIdPointBuffer, static_cast<int32_t>(bytes), kSource, __LINE__));
  if (!block) return false;
  block->Header.Parent = holder;
  AddToLList(block, &holder->Buffers);
  char* first = reinterpret_cast<char*>(block + 1);
  for (int32_t i = kPointsPerBuffer - 1; i >= 0; --i) {
    auto* point = reinterpret_cast<PathPoint*>(first + static_cast<size_t>(i) * pointBytes);
    point->Header.Size = pointBytes;
    point->Header.Next = holder->FreePoints;
    holder->FreePoints = point;
  }
  return true;
}

}  // namespace

PathPoint* GetFreeFloatingPathPoint(PathHeader* path) {
  if (!path || !path->SpineVehicle) return nullptr;
  const int32_t units = UnitCountOf(path);
  if (!path->PointPool || path->PointPool->UnitCount != units) path->PointPool = HolderFor(units);
  PathPointBufferHolder* holder = path->PointPool;
  if (!holder) return nullptr;
  if (!holder->FreePoints && !Refill(holder)) return nullptr;
  auto* point = static_cast<PathPoint*>(holder->FreePoints);
  holder->FreePoints = point->Header.Next;
  const int32_t bytes = PathPointBytes(units);
  std::memset(static_cast<void*>(point), 0, static_cast<size_t>(bytes));
  point->Header.StructID = kStructIdPathPoint;
  point->Header.Size = bytes;
  point->Header.Self = point;
  point->Header.SourceFile = kSource;
  point->Header.SourceLine = __LINE__;
  return point;
}

PathPoint* GetFreePathPoint(PathHeader* path, PathSection* section) {
  PathPoint* point = GetFreeFloatingPathPoint(path);
  if (!point) return nullptr;
  AddToLList(point, &path->Points);
  point->Header.Parent = path;
  point->Section = section;
  point->Model = section ? section->Model : FirstModel(path);
  if (section) {
    if (!section->StartPoint) section->StartPoint = point;
    point->SavedSectionFlags = section->StatusFlags;
  }
  return point;
}

int32_t ReleasePathPointRun(PathPoint* first) {
  // Points of one unit count go back in one splice; a run whose points were
  // made for another vehicle than the path's now (the vehicle changed) goes
  // back to the pool of their own count, so that none is lost.
  PathPoint* point = first;
  while (point) {
    const int32_t units = PathPointUnitCount(point);
    PathPoint* last = point;
    while (last->Header.Next && PathPointUnitCount(static_cast<PathPoint*>(last->Header.Next)) == units) {
      last->Header.Owner = nullptr;
      last = static_cast<PathPoint*>(last->Header.Next);
    }
    last->Header.Owner = nullptr;
    PathPoint* rest = static_cast<PathPoint*>(last->Header.Next);
    PathPointBufferHolder* holder = FindHolder(units);
    if (holder) {
      last->Header.Next = holder->FreePoints;
      holder->FreePoints = point;
    }
    point = rest;
  }
  return 1;
}

void DropPointsAfter(PathHeader* path, PathPoint* point) {
  if (!path) return;
  PathPoint* first = point ? NextPoint(point) : FirstPoint(path);
  if (!first) return;
  // Cut the list after the point in one step.
  if (point) {
    point->Header.Next = nullptr;
    path->Points.Tail = point;
  } else {
    path->Points = LinkedList();
  }
  first->Header.Previous = nullptr;
  ReleasePathPointRun(first);
}
