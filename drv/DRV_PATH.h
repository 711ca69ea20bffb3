#pragma once
// The driving module's own part of the path records (Paths.h): the pools of
// points, one per vehicle unit count in blocks of 512 (PointBuffer, 207, held
// by a PathPointBufferHolder, 211, listed in the global record) that are
// given back by whole runs; and the path operations without a slot.
#include <cstdint>

#include "Paths.h"
#include "StructHeader.h"

constexpr int32_t kStructIdPointBuffer = 207;
constexpr int32_t kStructIdPathPointBufferHolder = 211;
constexpr int32_t kPointsPerBuffer = 512;

// The pool of points of one vehicle unit count (struct id 211), kept for the
// process in the global record's FreeFloatingPathPoints list.
struct PathPointBufferHolder {
  StructHeader Header;
  int32_t UnitCount;
  void* FreePoints;   // linked through the points' header Next
  LinkedList Buffers;  // PointBuffer blocks
};

// A block of kPointsPerBuffer points (struct id 207); Header.Parent: its
// holder. The points follow the header.
struct PointBuffer {
  StructHeader Header;
};

// ---------------------------------------------------------------------------
// Operations without a slot

// As GetFreePathPoint, then the point's cut-in offsets.
PathPoint* GetFreePathPointWithCutIns(PathHeader* path, PathSection* section);
// Gives a run of points (already unlinked, chained through their header
// Next from `first`) back to the pools of their unit count; 1.
int32_t ReleasePathPointRun(PathPoint* first);
// Gives every point after `point` back to the pool; `point` becomes the last
// point. Without a point every point goes.
void DropPointsAfter(PathHeader* path, PathPoint* point);
// Heading of the steered wheels (the steered unit's heading turned by the
// steering, plus pi forwards).
double GetSteeredWheelsBearing(PathHeader* path, PathSection* section, PathPoint* point);
// The point on unit 0's axis at its effective steered-axle offset; 1.
int32_t GetSteeredAxlePoint(PathHeader* path, PathModel* model, PathPoint* point, sPoint* out);
// Leaves the sharing ring; the last path of a ring frees the vehicle and its
// private library; 1.
int32_t ReleasePathVehicle(PathHeader* path);
// Frees what a path read replaces: points, sections, models, controlling
// data, clearance results, reports and (unless shared) the vehicle with its
// library. Registered with the path filing.
int32_t DropPathContentsForRead(PathHeader* path);
int32_t CopyControllingObjectData(CommandDetails* destination, const CommandDetails* source);
int32_t ReleaseControllingObjectData(CommandDetails* record);
// Frees the section's line vertices, texts and controlling-object text; 1.
int32_t ReleasePathSectionData(PathSection* section);
// Unlink and free a model with its calculated modes, a section with its
// data.
void FreePathModel(PathModel* model);
void FreePathSection(PathSection* section);
// Marks the clearance results stale.
void MarkClearanceStale(PathHeader* path);
// 1 when the path has clearance results that are not stale and were found
// against the surface the path names now, else -1.
int32_t PathClearanceDataIsValid(PathHeader* path);
// Replaces the destination's clearance data by a copy of the source's; 1.
int32_t CopyPathClearanceData(PathHeader* destination, const PathHeader* source);
// The start vertex of the polyline segment nearest to the point (a tie goes
// to the later segment); none for a line of fewer than two vertices.
sPLineVertex* FindNearestPLineSegment(const sPLine* line, const sPoint* point);
// Places unit 0's reference point at the point facing the heading with
// straight steering; 1.
int32_t PositionPathAtPoint(PathHeader* path, const sPoint* point, double heading);
// Removes the path's last point when it belongs to the section; 1.
int32_t DropLastPathStep(PathHeader* path, PathSection* section);
