#pragma once
// The spine vehicle: the drivable form of a library vehicle (SpineVehicle,
// SpineUnit, SpineAxle, SpineLinkage). The records are shared with the
// library, which reads a unit's spine for its default driver and wing-mirror
// positions (inc/SpineVehicle.h); the build, its checks, the cut-in offsets
// and the extents of a unit belong here. The slot services (BuildSpineVehicle,
// ValidateSpineUnit, CutinOffset, GetEffectiveSpineAxleTrack ...) are declared
// in Slots.h.
#include <cstdint>

#include "PathModel.h"
#include "Slots.h"
#include "SpineVehicle.h"

// Library angles are thousandths of a degree.
constexpr double kLibraryAngleUnitsPerRadian = 57295.77951308232;
inline double LibraryAngleToRadians(double thousandths) { return thousandths / kLibraryAngleUnitsPerRadian; }

// Why a build refused a vehicle or unit. The engine holds no texts for them.
namespace spine_code {
inline constexpr int32_t kDatumBroken = -41;               // a datum offset cannot be worked out
inline constexpr int32_t kSecondSteeredGroup = -42;        // steered group on a vehicle already steered
inline constexpr int32_t kLinkedToForeignPart = -43;       // the linked entry is not a coupling or group of the unit
inline constexpr int32_t kLinkedToNothing = -44;           // the linked entry does not exist
inline constexpr int32_t kTooManyLinkages = -45;           // more than 32 linkages
inline constexpr int32_t kSecondAxleGroup = -46;           // a second front or rear axle group
inline constexpr int32_t kSecondCoupling = -47;            // a second front or rear coupling
inline constexpr int32_t kCouplingPosition = -48;          // a coupling neither at the front nor the rear
inline constexpr int32_t kBothGroupsFixed = -49;           // both axle groups fixed
inline constexpr int32_t kCannotTurn = -50;                // no cut-in offset, angle or turning circle
inline constexpr int32_t kNoLockToLockTime = -52;          // the steered unit's lock-to-lock time is 0
inline constexpr int32_t kSecondLinkedGroup = -53;         // a second linked axle group
inline constexpr int32_t kNoRearTyreContact = -54;
inline constexpr int32_t kNoFrontTyreContact = -55;
inline constexpr int32_t kNoUnits = -56;                   // a vehicle without units
inline constexpr int32_t kNoFrontCoupling = -57;           // a unit after the first without a front coupling
inline constexpr int32_t kNoRearCoupling = -58;            // a unit before the last without a rear coupling
inline constexpr int32_t kWheelAngleAboveRight = -59;      // maximum wheel angle above 90 degrees
inline constexpr int32_t kVirtualAngleAboveRight = -60;    // maximum virtual angle above 90 degrees
inline constexpr int32_t kLinkedToFixedRear = -61;         // a linked group's partner is a fixed rear group
inline constexpr int32_t kLinkedToFixedFront = -62;        // ... a fixed front group
inline constexpr int32_t kSteerableCouplingOtherEnd = -63; // steerable coupling on a unit steered by its other one
inline constexpr int32_t kSteerableCouplingSteered = -64;  // steerable coupling on a vehicle steered elsewhere
inline constexpr int32_t kFixedWithSteerableCoupling = -65;
inline constexpr int32_t kGroupsNotGuided = -66;           // no fixed group, no linkage, not all guided
inline constexpr int32_t kNoTractor = -67;
inline constexpr int32_t kSecondTractor = -68;
inline constexpr int32_t kGuidedAfterSteered = -69;        // a guided group behind a non-guided one
inline constexpr int32_t kSteeredNotTractor = -70;         // a driver-steered group on a unit that is no tractor
inline constexpr int32_t kTractorNotSteered = -71;
inline constexpr int32_t kSteerableCouplingNotTractor = -72;
inline constexpr int32_t kSteeredEndWithoutAxles = -73;
inline constexpr int32_t kNoVirtualAngle = -74;
inline constexpr int32_t kSecondaryLimitMissing = -75;     // secondary steering without a linked wheel limit
inline constexpr int32_t kGuidedFixedGroup = -76;          // a guided fixed or Ackerman group of several axles
inline constexpr int32_t kNoAxles = -78;
inline constexpr int32_t kSingleWheelNotTrack = -79;
inline constexpr int32_t kWheelsWiderThanTrack = -80;
inline constexpr int32_t kPendelNotSymmetric = -81;
inline constexpr int32_t kBogieNotSymmetric = -82;
inline constexpr int32_t kTramFrontBehindRear = -83;
inline constexpr int32_t kTramGap = -84;
inline constexpr int32_t kTramLastWithoutRear = -86;
inline constexpr int32_t kAllFrontSelfSteering = -87;
inline constexpr int32_t kAllRearSelfSteering = -88;
inline constexpr int32_t kCouplingTypes = -89;
inline constexpr int32_t kFrontCouplingCapability = -90;
inline constexpr int32_t kRearCouplingCapability = -91;
inline constexpr int32_t kFrontLinkagesNotTaken = -93;
inline constexpr int32_t kRearLinkagesNotTaken = -94;
inline constexpr int32_t kCouplingTooHigh = -95;
inline constexpr int32_t kCouplingTooLow = -96;
inline constexpr int32_t kFrontAxleBehindRear = -97;
inline constexpr int32_t kShortWheelbase = -98;
inline constexpr int32_t kSecondSecondarySteering = -99;
}  // namespace spine_code

// ---------------------------------------------------------------------------
// Vehicle and unit build

// What a build reads once for the whole vehicle.
struct SpineBuildSettings {
  double MaxTrailerSlope;  // degrees; 0: coupling heights must match
};
SpineBuildSettings CurrentSpineBuildSettings();

// Fills unit `unitIndex` (1-based) of the vehicle from the library unit of
// the entry, and the drawbar unit at `drawbarIndex` (1-based, 0 none) in
// front of it. Status 1 or a build code; in tolerant mode only -41 and -75
// (and a failed datum) end the build.
int32_t BuildSpineUnit(LibraryFileDetails* library, SpineVehicle* vehicle, int32_t drawbarIndex, int32_t unitIndex,
                       ObjectMapEntry* unitEntry, int32_t tolerant, int32_t drivingConvention);
int32_t BuildSpineUnit(const SpineBuildSettings& settings, LibraryFileDetails* library, SpineVehicle* vehicle,
                       int32_t drawbarIndex, int32_t unitIndex, ObjectMapEntry* unitEntry, int32_t tolerant,
                       int32_t drivingConvention);

// The x where an end's axles act: the outermost axle of a group that is not
// fixed (unless any type is set), else the mean of the axles weighted by
// their tyre contact (raised axles nothing, self-steering axles their
// friction factor in the directions their flags name).
double EffectiveAxleOffset(const SpineUnit* unit, int32_t front, int32_t reverse, int32_t anyType);

// The steered unit's maximum wheel angle, its steered-axle radius and its
// maximum virtual angle (radians), written into the unit and the outputs.
int32_t CalculateUnitSteeringLimits(LibraryFileDetails* library, SpineUnit* unit, double factor, double speed,
                                    double* cutin, double* radius, double* virtualAngle);

// Places the axles of a group with EvenlySpaced set at equal spacing from
// its first axle, rewriting their map entries in place; 1.
int32_t PositionEvenlySpacedAxles(LibraryFileDetails* library, ObjectMapEntry* groupEntry);

// Writes one entry of a vehicle's Properties table when enabled; 1.
int32_t SetVehicleProperty(int32_t enabled, ObjectMapEntry* vehicleEntry, int16_t propertyID, int16_t valueKind,
                           double value, uint8_t extra, const char16_t* text);

// ---------------------------------------------------------------------------
// Cut-in offsets

// The linkage table's proportion (and how it applies) at a speed and angle:
// 1, or -1 when linked steering with a table has no entries.
int32_t GetLinkageProportion(const SpineUnit* unit, double speed, double steeringAngle, int32_t* basis,
                             double* proportion);

// Whether the driver's manual linkage position overrides a unit's linkage
// table at a speed (speed >= 0 forwards): forwards only where the model asks
// for manual secondary steering and the unit's override has a range (and no
// secondary steering of its own) up to its speed limit, in reverse up to the
// unit's reverse limit (below 0: no limit).
inline bool ForwardsLinkageOverride(const SpineUnit& u, double speed, const PathModel* model) {
  return model && (model->NonDirectionalOverrideFlags & kManualSecondarySteering) &&
         u.LinkageOverrideMaxECO != u.LinkageOverrideMinECO && u.MaxVirtualSecondarySteeringAngle == 0 &&
         speed > 0 && (u.ForwardsLinkageOverrideMaxSpeed < 0 || u.ForwardsLinkageOverrideMaxSpeed > speed);
}
inline bool ReverseLinkageOverride(const SpineUnit& u, double speed) {
  return speed < 0 && (u.ReverseLinkageOverrideMaxSpeed < 0 || u.ReverseLinkageOverrideMaxSpeed > -speed);
}

// CutinOffset's answer where it needs no angle: a unit without a linkage
// table and with no override in force turns about its effective fixed axle
// of the direction of travel. False (and `cutin` untouched) otherwise.
inline bool FixedAxleCutin(const SpineUnit& u, double speed, const PathModel* model, double* cutin) {
  if (u.VariableLinkedSteering == 1 || ReverseLinkageOverride(u, speed) || ForwardsLinkageOverride(u, speed, model))
    return false;
  *cutin = speed >= 0 ? u.EFAxleOffset : u.EFAxleOffsetReverse;
  return true;
}

// The range of a unit's cut-in offset in one direction, for steering angles
// up to the largest: at 0, at the largest and at every linkage entry's
// angle below it; 1.
int32_t CutinOffsetRange(const SpineUnit* unit, double speed, double largestAngle, double* largest,
                         double* smallest);

// The linked virtual angle, cut back so that no wheel of the linked group
// turns beyond the limit.
double LimitLinkedWheelAngle(const SpineUnit* unit, double cutin, double wheelbase, double linkedAngle, double limit,
                             int32_t rearSteered);

// ---------------------------------------------------------------------------
// Extents

// The body and overall extents, overhangs and wheelbase of a unit; 1.
int32_t CalculateSpineUnitBodyExtents(LibraryFileDetails* library, SpineUnit* unit, double factor);
// The same for every unit of a vehicle, from the last to the first; 1.
int32_t CalculateSpineVehicleExtents(LibraryFileDetails* library, SpineVehicle* vehicle);

// A box of (min x, min y, max x, max y) that the first item sets and later
// ones widen.
struct ExtentsBox {
  bool Empty = true;
  double MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
  void Add(double x, double y);
};

// Widens the box by the active shapes of a shape group; 1.
int32_t AddShapeGroupExtents(ObjectMapEntry* groupEntry, const SpineUnit* unit, double factor, ExtentsBox* box);
// Widens the box by an arc from start to end (radians, counter-clockwise); 1.
int32_t AddArcExtents(const sPoint* centre, double radius, double startAngle, double endAngle, ExtentsBox* box);
// The box of a unit's active shape groups of one type: 1, or -1 (a zero box)
// when the unit has no such shape.
int32_t GetShapeGroupExtents(LibraryFileDetails* library, SpineUnit* unit, double factor, int32_t groupType,
                             double* minX, double* minY, double* maxX, double* maxY);
