#pragma once
// The driving path (PathHeader, struct id 203) and the drive settings of a
// path (PathModel, struct id 204): steering and articulation limits,
// stepping, the two directions' steering entries and path-unit offsets, and
// the dynamics settings. Every DrawingSettings holds a PathModel as the
// default of new paths. CreatePath is a slot service, declared in Slots.h.
#include <cstdint>

#include "CorvaldCadEntity.h"
#include "StructHeader.h"

struct ScalingUnitDetails;

constexpr int32_t kStructIdPathHeader = 203;
constexpr int32_t kStructIdPathModel = 204;

// A driving path. Starts as every CorvaldCadEntity does; only the fields in
// use so far are declared.
struct PathHeader {  // struct id 203
  StructHeader Header;  // links the path into its drawing's object list
  HostInterfaceData HostData;
};

// Steering of one direction of travel (forwards, reverse).
struct PathModelSteering {
  int32_t SelectedMode;
  double SpeedInUnits;
  ScalingUnitDetails* SpeedUnits;
  double LtoLDistanceInUnits;  // lock-to-lock distance
  ScalingUnitDetails* LtoLUnits;
};

// The offset of the path from a unit of the vehicle, per direction.
struct PathModelUnitOffset {
  int32_t PathUnitOffsetType;
  int32_t PathUnitNumber;
  int32_t PathUnitOffsetX;
  int32_t PathUnitOffsetY;
  int32_t PathUnitOffsetZ;
  int32_t PathUnitOffsetLeft;
  int32_t PathUnitOffsetRight;
  int32_t PathUnitOffsetDirection;
  int32_t PathUnitOffsetTypePosition;
};

struct PathModel {  // struct id 204
  StructHeader Header;
  int32_t LimitSteeringMode;
  int32_t LimitSteeringLockRatePercent;
  int32_t LimitSteeringPercent;
  int32_t LimitSteeringAngle;
  int32_t LimitSteeringRadius;
  int32_t LimitSteeringRadiusBasis;
  int32_t LimitArticMode;
  int32_t LimitArticPercent;
  int32_t LimitArticAngle;
  int32_t StorageInterval;
  int32_t MaxDriveToError;
  int32_t MaxPathSectionLength;
  int32_t MaxOverturnAngle;
  PathModelSteering Steering[2];
  PathModelUnitOffset UnitOffset[2];
  // The steering overrides the user allowed; bit 4 of the non-directional
  // flags asks for manual secondary steering.
  int32_t OneOffOverrideFlags;
  int32_t NonDirectionalOverrideFlags;
  int32_t DirectionalOverrideFlags;
  int32_t ForwardOverrideFlags;
  int32_t ReverseOverrideFlags;
  int32_t LimitForDynamics;
  int32_t DynamicsReference;
  int32_t DynamicsContext;
  int32_t DynamicsFlags;
  int32_t DynamicsSideFrictionFactor;
  int32_t DynamicsSuperElevation;
  int32_t DynamicsMinSpeed;
  int32_t DynamicsMinRadius;
};
