#pragma once
// The spine vehicle (struct id 201): the drivable form of one library
// vehicle, a straight spine per rigid unit with the positions of its
// couplings, axles and pivots along it, its limits and extents. Lengths are
// drawing units (library micrometres times DBUToDUFactor) except a unit's
// OffsetAdjustment, which is in library units; angles are radians; times
// seconds. The vehicle is one allocation: the vehicle fields, then
// NumberOfSpines SpineUnit records in spine order (SpineUnitsOf).
//
// The records live here because the library (db) reads a spine vehicle built
// for a unit when it places the default driver and wing mirror, below the
// module that builds it (drv/DRV_SPINEVH).
#include <cstdint>

#include "CorvaldCadEntity.h"
#include "StructHeader.h"
#include "sPoint.h"

struct ObjectMapEntry;
struct sChar;

constexpr int16_t kStructIdSpineVehicle = 201;

constexpr int32_t kSpineTextChars = 250;
constexpr int32_t kSpineAxleSlots = 21;      // slots 1..20 hold axles
constexpr int32_t kSpineSubaxleSlots = 21;   // entries 1..20 hold spacings
constexpr int32_t kSpineLinkageSlots = 33;   // slots 1..32 hold linkages
constexpr int32_t kSpineGuidedAxles = 4;
constexpr int32_t kForwards = 0;
constexpr int32_t kReverse = 1;

// One axle of a unit's front or rear list.
struct SpineAxle {
  sPoint Offset;  // the axle centre: x along the unit, y, z
  int32_t Type;
  int32_t Category;
  double Factor;
  double Track;
  int32_t TotalSubaxles;
  double SubaxleSpacing[kSpineSubaxleSlots];
  int32_t TotalBogieAxles;
  double BogieAxleSpacing;
  double BogiePivotOffset;
  double StubAxleLength;
  int32_t TotalWheels;
  int32_t WheelPlacement;
  double TyreDiameter;
  double TyreWidth;
  int32_t Flags;  // bit 0 self-steering; bit 2 raised; bits 3 and 4 the friction factor forwards / in reverse
  int32_t PotentialZeroLinkage;
  double WheelSpacing;
  double FrictionFactor;
  sChar* Text1;
  sChar* Text2;
  // The wheel block of the 3D animation model and whether it came from a
  // block file (not filed).
  CADObjectIdentifier Animation3dBlockID;
  int32_t Animation3dOutsideBlock;
};

// One entry of a unit's linkage table.
struct SpineLinkage {
  int32_t Basis;
  int32_t Scope;
  double Speed;
  double Angle;
  double Proportion;
  int32_t ProportionBasis;
  int32_t IncrementType;
};

// One rigid unit of the spine.
struct SpineUnit {
  int32_t UnitNo;    // the library unit's place in the vehicle, from 1
  int32_t UnitOMID;  // 0 for a drawbar unit
  ObjectMapEntry* UnitEntry;  // cache; not filed
  int32_t UnitType;
  int32_t UnitCategoryID;
  sPoint OffsetAdjustment;  // library units
  int32_t PrimarySteering;
  int32_t PhysicalFrontCoupling;
  int32_t PhysicalRearCoupling;
  double FrontCouplingHeight;
  double RearCouplingHeight;
  double RearCouplingOffset;
  double RearCouplingLength;
  int32_t VirtualFrontCoupling;
  int32_t VirtualRearCoupling;
  int32_t SteerableFrontCoupling;
  int32_t SteerableRearCoupling;
  double MaxArticulationAngle;
  double MaxVerticalArticulationAngle;
  int32_t SteeringLimitedByOtherFactors;
  int32_t LinkedWheelAngleLimited;
  double MaxLinkedWheelAngle;
  double FrontGuidOffset;
  double FrontGuidWidth;
  double FrontGuidRange;
  double RearGuidOffset;
  double RearGuidWidth;
  double RearGuidRange;
  int32_t NumberOfGuidedAxles;
  double GuidedAxlePivotOffset[kSpineGuidedAxles];
  double GuidedAxleGuidRange[kSpineGuidedAxles];
  int32_t GuidedAxleUnitNumber[kSpineGuidedAxles];
  int32_t GuidedAxleRearFlag[kSpineGuidedAxles];
  double MinFrontAxleOffset;
  double MaxFrontAxleOffset;
  double MinRearAxleOffset;
  double MaxRearAxleOffset;
  double MaxFrontTrack;
  double MaxRearTrack;
  double RearAxlePivotOffset;
  double FrontAxlePivotOffset;
  double RearAxlePivotHeight;
  double FrontAxlePivotHeight;
  double EFAxleOffset;
  double EFAxleOffsetReverse;
  double CalculatedMaxWheelAngle;
  double CalculatedMaxVirtualWheelAngle;
  double CalculatedEFAO;
  double CalculatedERAO;
  double CalculatedWallToWallRadius;
  double CalculatedKerbToKerbRadius;
  int32_t RearSteered;
  double EFSteeredAxleOffset;
  double EFSteeredAxleOffsetReverse;
  double MaxVirtualSteeringAngle;
  int32_t AutoCalcSteering;
  int32_t AutoCalcType;
  double TurnRadius;
  int32_t TurnBasis;
  double TurnSpeed;
  double UserMaxLockAngle;
  double LtoLTime[2];  // kForwards, kReverse
  int32_t VariableLinkedSteering;
  double MaxVirtualSecondarySteeringAngle;
  double SecondarySteeringLtoLTime;
  double ForwardsLinkageOverrideMaxSpeed;
  double ReverseLinkageOverrideMaxSpeed;
  double LinkageOverrideMinECO;
  double LinkageOverrideMaxECO;
  int32_t TotalLinkages;
  SpineLinkage Linkages[kSpineLinkageSlots];
  int32_t SpeedDependentLinkage;
  double EFNoseLength;
  int32_t TotalAxlesFront;
  int32_t TotalAxlesRear;
  int32_t ActiveAxlesFront;
  int32_t ActiveAxlesRear;
  int32_t AxleTypeFront;
  int32_t AxleTypeRear;
  int32_t AxleClassificationFront;
  int32_t AxleClassificationRear;
  int32_t AxleCategoryFront;
  int32_t AxleCategoryRear;
  SpineAxle FrontAxles[kSpineAxleSlots];
  SpineAxle RearAxles[kSpineAxleSlots];
  double OverallMaxX;
  double OverallMinX;
  double OverallMaxY;
  double OverallMinY;
  double OverallLength;
  double OverallWidth;
  double BodyMaxX;
  double BodyMinX;
  double BodyMaxY;
  double BodyMinY;
  double BodyLength;
  double BodyWidth;
  double AxleCenterLine;
  double FrontOverhang;
  double WheelBase;
  double RearOverhang;
  int32_t DefaultBodyAmountAboveCoupling;
  double BodyAmountAboveCoupling;
  int32_t DefaultBodyAmountBelowCoupling;
  double BodyAmountBelowCoupling;
  sChar* Animation3dBlockName;
  sChar* FurtherText;
  // How the outlines draw the tyres of each end: -1 offset tyres with their
  // rims, -2 detailed tyres, anything else plain rectangles. The library
  // keeps no style, so a built spine draws plain tyres.
  int32_t FrontWheelStyle;
  int32_t RearWheelStyle;
  // Side view. The built-in default drawing of the unit (0 none), the height
  // of its datum above the ground, and the sizes its drawing is stretched to
  // at the cutlines; a locked height keeps the drawing's own. The library
  // keeps none of these yet, so a built spine has them 0.
  int32_t DefaultElevationID;
  double BaseHeight;
  double TargetFrontLength;
  double TargetMiddleLength;
  double TargetRearLength;
  double TargetUpperHeight;
  double TargetLowerHeight;
  int32_t UpperHeightLocked;
  int32_t LowerHeightLocked;
  // The body block of the 3D animation model and whether it came from a
  // block file (not filed).
  CADObjectIdentifier Animation3dBlockID;
  int32_t Animation3dOutsideBlock;
};

struct SpineVehicle {  // struct id 201; Header.Parent: the library it was built from
  StructHeader Header;
  int32_t SpineVehicleType;
  int32_t SpineVehicleCapability;
  int32_t VehicleOMID;  // -1 for a single-unit test vehicle
  ObjectMapEntry* VehicleEntry;  // cache; not filed
  double DBUToDUFactor;
  char16_t VehicleIDCode[kSpineTextChars];
  char16_t LibraryIDCode[kSpineTextChars];
  char16_t VehicleName[kSpineTextChars];
  int32_t NumberOfSpines;
  int32_t OverallUnitType;
  double OverallLength;
  double OverallWidth;
  int32_t SteeredSpineUnit;  // -1 none
  int32_t GuidSpineUnit;
  double PilotOffsetX;
  double PilotOffsetY;
  double PilotOffsetZ;
  // 1 for a plain vehicle (bit 0 also enables the steering marks; 0x4 and 0x8
  // mark special axle-group arrangements: guided groups). The build and the
  // reader of a filed vehicle set it from SpineVehicleCapability; 0 (a vehicle
  // put together by hand) makes the envelope treat the vehicle as special.
  int32_t ArrangementCode;
};

// The bytes of a spine vehicle of that many units.
inline int32_t SpineVehicleBytes(int32_t units) {
  return static_cast<int32_t>(sizeof(SpineVehicle) + sizeof(SpineUnit) * static_cast<size_t>(units));
}
// The units, which follow the vehicle fields.
inline SpineUnit* SpineUnitsOf(SpineVehicle* vehicle) { return reinterpret_cast<SpineUnit*>(vehicle + 1); }
inline const SpineUnit* SpineUnitsOf(const SpineVehicle* vehicle) {
  return reinterpret_cast<const SpineUnit*>(vehicle + 1);
}
