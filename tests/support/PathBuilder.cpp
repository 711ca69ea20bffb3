/*
 * Creates paths against one set of drawing settings, drives them and works out steering angles for
 * given circles. PathDrawing records each path it makes in a list, which decides what its
 * destructor drops. A path needs its vehicle before DrivePath or SteeringForRadius can do anything
 * useful with it.
 */
#include "PathBuilder.h"

#include <algorithm>
#include <cmath>

#include "DrawingSettings.h"
#include "Slots.h"
#include "clay/CLAY_Units.h"
#include "db/DB_Records.h"
#include "drv/DRV_PATH.h"

namespace testing_support {

namespace {
constexpr int32_t kMetres = 12;  // the scaling unit of metres
}

PathDrawing::PathDrawing() {
  settings_ = AllocateDrawingSettings(&owner_, 0);
  ScalingUnitDetails* metres = nullptr;
  // Without settings, NewPath later returns null instead of failing here.
  if (settings_ && FindScalingUnitFromID(kMetres, &metres) == 1) {
    settings_->DrawingUnits = metres;
    settings_->UnitsPerDrawingUnit = 1;
  }
}

PathDrawing::~PathDrawing() {
  // Paths go before the settings they were created with.
  for (PathHeader*& path : paths_) DropPath(&path);
  paths_.clear();
  ReleaseDrawingSettings(&settings_);
}

PathHeader* PathDrawing::NewPath(int32_t internal, int32_t number) {
  PathHeader* path = nullptr;
  if (!settings_ || CreatePath(internal, number, 0.0, 0, settings_, &path) != 1) return nullptr;
  if (path) paths_.push_back(path);
  return path;
}

PathHeader* PathDrawing::NewPath(LibraryFileDetails* library, const ObjectMapEntry* vehicle) {
  PathHeader* path = vehicle ? NewPath() : nullptr;
  if (path && SetPathVehicle(path, library, vehicle->General.ID) != 1) {
    Drop(path);
    return nullptr;
  }
  return path;
}

void PathDrawing::Drop(PathHeader* path) {
  for (PathHeader*& held : paths_)
    if (held == path) DropPath(&held);
  // Removes the slot only because DropPath, given the held pointer by reference, leaves it null.
  std::erase(paths_, nullptr);
}

void PathDrawing::Forget(PathHeader* path) { std::erase(paths_, path); }

int32_t DrivePath(PathHeader* path, std::initializer_list<DriveLeg> legs) {
  if (!path || !path->SpineVehicle) return -1;
  for (const DriveLeg& leg : legs) {
    PathSection* section = CreatePathSection(path, nullptr, nullptr);
    // Sections appended for earlier legs stay on the path.
    if (!section) return -1;
    section->Command = kCommandSteered;
    section->DriveMode = 0;
    section->Direction = leg.Direction;
    section->RequestedSteeringAngle = leg.Steering;
    section->RequestedLengthInDU = leg.Length;
  }
  return RecalculatePath(path, nullptr, 0, 0, 0, 0);
}

double SteeringForRadius(const PathHeader* path, double radius) {
  if (!path || !path->SpineVehicle || radius == 0) return 0;
  // A negative index falls back to the first unit.
  const int32_t steered = std::max(path->SpineVehicle->SteeredSpineUnit, 0);
  const SpineUnit& unit = SpineUnitsOf(path->SpineVehicle)[steered];
  // With offsets 6 apart, radius 12 gives asin(0.5), about 0.524, and radius -12 gives -0.524.
  // Radius 3 gives 2, clamped to 1, so the angle is a quarter turn rather than NaN.
  const double ratio = (unit.EFAxleOffset - unit.EFSteeredAxleOffset) / std::fabs(radius);
  return std::copysign(std::asin(std::clamp(ratio, -1.0, 1.0)), radius);
}

}  // namespace testing_support
