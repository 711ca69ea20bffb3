#pragma once
// The drive settings of a path (PathModel, struct id 204) and the working
// values each model derives per direction of travel (CalculatedModelMode,
// struct id 209). Every DrawingSettings embeds a PathModel as the default of
// new paths, so this header stays free of the path records themselves
// (Paths.h).
//
// Stored settings are internal units: micrometres, thousandths of a degree,
// hundredths of a percent. A limit stored negative is switched off and keeps
// its magnitude for when it is switched on again; the mode bit sets say which
// limits apply. Derived values are drawing units and radians.
#include <cstdint>

#include "StructHeader.h"

struct PathSection;
struct ScalingUnitDetails;

constexpr int32_t kStructIdPathHeader = 203;
constexpr int32_t kStructIdPathModel = 204;
constexpr int32_t kStructIdCalculatedModelMode = 209;

// LimitSteeringMode bits.
constexpr int32_t kLimitSteeringPercent = 1;
constexpr int32_t kLimitSteeringAngle = 2;
constexpr int32_t kLimitSteeringRadius = 4;
constexpr int32_t kLimitSteeringLockRate = 8;
// LimitArticMode bits.
constexpr int32_t kLimitArticPercent = 1;
constexpr int32_t kLimitArticAngle = 2;
// Bit 1 of the override flags: the steering may jump where the flag set
// allows it; bit 4 of the non-directional flags asks for manual secondary
// steering.
constexpr int32_t kOverrideInstantSteering = 1;
constexpr int32_t kManualSecondarySteering = 4;

// Steering of one direction of travel (forwards, reverse).
struct PathModelSteering {
  int32_t SelectedMode;  // 0 unlimited, 1 speed and lock-to-lock time, 2 lock-to-lock distance, 3 tangential
  double SpeedInUnits;
  ScalingUnitDetails* SpeedUnits;
  double LtoLDistanceInUnits;  // distance driven from lock to lock
  ScalingUnitDetails* LtoLUnits;
};

// The point of the vehicle that traces the path line, per direction.
struct PathModelUnitOffset {
  int32_t PathUnitOffsetType;
  int32_t PathUnitNumber;  // derived: 0 forwards, the last unit in reverse
  int32_t PathUnitOffsetX;
  int32_t PathUnitOffsetY;
  int32_t PathUnitOffsetZ;
  int32_t PathUnitOffsetLeft;
  int32_t PathUnitOffsetRight;
  int32_t PathUnitOffsetDirection;     // 1 subtracts Left from the lateral offset, 2 adds Right
  int32_t PathUnitOffsetTypePosition;  // 10: the wheel and body-corner types take the negative side
};

// The working values of one direction.
struct CalculatedModelMode {  // struct id 209; Header.Parent: the path
  StructHeader Header;
  int32_t SelectedMode;  // filed copy of the model's selection
  double MaxStepAngularRate;  // radians per StorageIntervalInDU driven; 2 pi unlimited
  int32_t CalculationMode;    // the selection, 0 when its rate came out 0
  double MaxLockAngle;
  double MaxLtoLAngle;
  double SteeringLockRate;
  double DynamicsSideFrictionFactor;
  double DynamicsSuperElevation;
  double DynamicsMinSpeed;
  double DynamicsMinRadius;    // drawing units
  double DynamicsRadiusOffset;  // drawing units
  double MinCenterLineRadius;   // drawing units, at the limited lock
  double MaximumLockFactor;     // the share of MaxLockAngle that the limits allow
  double PathLocationPointLength;
  double PathLocationPointXYAngle;
  double PathLocationPointXZAngle;
  double PathLocationPointYZAngle;
  int32_t UnitSlots;  // entries of EFCutInPtOffset: the unit count plus one
  // followed by double EFCutInPtOffset[UnitSlots] (EFCutInPtOffsetsOf)
};

inline int32_t CalculatedModelModeBytes(int32_t units) {
  return static_cast<int32_t>(sizeof(CalculatedModelMode) + sizeof(double) * static_cast<size_t>(units + 1));
}
inline double* EFCutInPtOffsetsOf(CalculatedModelMode* mode) { return reinterpret_cast<double*>(mode + 1); }

struct PathModel {  // struct id 204; Header.Parent: the path (none for a drawing's default)
  StructHeader Header;
  // Stored settings, from LimitSteeringMode to DynamicsRadiusOffset.
  int32_t LimitSteeringMode;
  int32_t LimitSteeringLockRatePercent;
  int32_t LimitSteeringPercent;
  int32_t LimitSteeringAngle;
  int32_t LimitSteeringRadius;
  int32_t LimitSteeringRadiusBasis;  // -1 inner wheels, -2 outer wheels, -3 steered axle, -4 inner body, -5 outer body
  int32_t LimitArticMode;
  int32_t LimitArticPercent;
  int32_t LimitArticAngle;
  int32_t StorageInterval;  // the step length
  int32_t MaxDriveToError;
  int32_t MaxPathSectionLength;
  int32_t MaxOverturnAngle;
  PathModelSteering Steering[2];      // kForwards, kReverse
  PathModelUnitOffset UnitOffset[2];  // kForwards, kReverse
  int32_t OneOffOverrideFlags;
  int32_t NonDirectionalOverrideFlags;
  int32_t DirectionalOverrideFlags;
  int32_t ForwardOverrideFlags;
  int32_t ReverseOverrideFlags;
  int32_t FirstParckedUnit;  // library units driven; those behind are parked (0: all driven)
  int32_t LimitForDynamics;
  int32_t DynamicsReference;
  int32_t DynamicsContext;
  int32_t DynamicsFlags;
  int32_t DynamicsSideFrictionFactor;
  int32_t DynamicsSuperElevation;
  int32_t DynamicsMinSpeed;
  int32_t DynamicsMinRadius;
  int32_t DynamicsRadiusOffset;
  // Derived, kept current by CalculateModelValues; never copied or compared.
  PathSection* FirstSection;
  int32_t MaxPathSectionSteps;
  double StorageIntervalInDU;
  double MaxDriveToErrorInDU;
  int32_t LastActiveSpineUnit;
  CalculatedModelMode* Modes[2];  // kForwards, kReverse
};
