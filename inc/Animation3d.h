#pragma once
// The 3D animation of paths: the camera the animation passes in for each
// frame, the block references of a path's vehicle model, and the layers the
// animation changed. None of them is filed.
#include <cstdint>

#include "CorvaldCadEntity.h"
#include "StructHeader.h"
#include "sPoint.h"

constexpr int32_t kStructIdInsertedAnimationObjectData = 430;
constexpr int32_t kStructIdModifiedAnimationObjectData = 431;
constexpr int32_t kStructIdAnimationCamera = 432;

// Camera modes.
constexpr int32_t kCameraTracking = 1;
constexpr int32_t kCameraDriversEye = 2;
constexpr int32_t kCameraFixed = 3;
constexpr int32_t kCameraNone = 4;
constexpr int32_t kCameraSightLine = 5;
constexpr int32_t kCameraFixedToo = 6;

// Camera options.
constexpr int32_t kCameraMirrorViewWhenReversing = 0x1;
constexpr int32_t kCameraDefaultMirrorIsPassengerMirror = 0x2;

// A path's animation flags.
constexpr int32_t kAnimationLookAlongPath = 32;
constexpr int32_t kAnimationMirrorWhenReversing = 64;
constexpr int32_t kAnimationMirrorInUse = 128;
constexpr int32_t kAnimationPassengerMirror = 256;
constexpr int32_t kAnimationLookLeft = 512;
constexpr int32_t kAnimationLookRight = 1024;
constexpr int32_t kAnimationViewFlags = 32 | 64 | 128 | 256 | 512 | 1024;

// The camera of one frame, filled by the animation (distances in metres,
// the lens in millimetres).
struct AnimationCamera {  // struct id 432
  StructHeader Header;
  int32_t CameraMode;
  // 1 the vehicle; 2 straight ahead; 3 along the path; 4, 5 none; 6, 7 a
  // sight-line target; 8 a drawing object's point; 9 45 degrees left; 10 45
  // degrees right.
  int32_t TargetKind;
  // 1 front of the unit (the driver's eye for the first), 2 middle, 3 rear.
  int32_t VehicleTargetPoint;
  sPoint Heading;  // written: the unit vector of the unit's heading
  sPoint CameraLocation;
  sPoint TargetPoint;
  int32_t Unit;
  int32_t Options;
  double DistanceBehind;
  double SideOffset;
  double Height;
  double LensLength;
  double LookAheadDistance;  // 20 by default
  // 1: the next frame takes the tracking offsets from CameraLocation.
  uint8_t DeriveOffsets;
};

// One block reference of a path's vehicle model.
struct InsertedAnimationObjectData {  // struct id 430
  StructHeader Header;
  CADObjectIdentifier ObjectID;  // the block reference
  int32_t Unit;
  int32_t Axle;  // -1 for a body
  int32_t AxleGroup;
  int32_t Wheel;
  // Polar offset of the reference from the unit's location, relative to the
  // unit's angle (drawing units, radians).
  double OffsetDistance;
  double OffsetBearing;
  // The wheel's own offset and bearing.
  double WheelOffset;
  double WheelBearing;
  int32_t Mirrored;
  CADObjectIdentifier BlockID;
  int32_t OutsideBlock;
};

// A layer the animation changed, with its state before.
struct ModifiedAnimationObjectData {  // struct id 431
  StructHeader Header;
  CADObjectIdentifier LayerID;
  int32_t WasOff;
  int32_t WasFrozen;
  int32_t WasHidden;
  int32_t WasLocked;
};
