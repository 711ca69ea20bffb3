// The spine vehicle as a path files it: the vehicle's header and every unit
// by value, so that a path read back drives and draws with the vehicle it
// was made with, whatever became of the library vehicle. Its values go flat
// into the path's record (in JSON the per-unit keys collect into arrays).
//
// One function template per record files both directions (DB_Filer.h); the
// reader takes what older data held instead and repairs it as it goes.
#include <algorithm>

#include "SpineVehicle.h"
#include "db/DB_Filer.h"
#include "db/DB_PathFiling.h"

namespace {

// Data versions at which the spine block changed.
constexpr int64_t kV303 = 303;
// These numbers are fixed by the data already filed: changing one would make the reader expect a
// field where old data has none, or pass over one that is there.
constexpr int64_t kV304 = 304;
constexpr int64_t kV305 = 305;
constexpr int64_t kV410 = 410;
constexpr int64_t kV420 = 420;
constexpr int64_t kV501 = 501;
constexpr int64_t kV503 = 503;
constexpr int64_t kV601 = 601;
constexpr int64_t kV703 = 703;
constexpr int64_t kV751 = 751;
constexpr int64_t kV755 = 755;
constexpr int64_t kV802 = 802;
constexpr int64_t kV80300 = 80300;
constexpr int64_t kV80400 = 80400;
constexpr int64_t kV87500 = 87500;
constexpr int64_t kV103000 = 103000;
constexpr int64_t kV160011 = 160011;
constexpr int64_t kV160029 = 160029;

// Reading and writing both refuse a vehicle outside 1..1023 units, so none is filed that the
// reader would turn down for its count.
constexpr int32_t kMaxSpineUnits = 1023;
// What a unit's record holds: axles 1..20 a side, linkages 1..32, four
// guided axles, the spacings of 21 sub-axles.
constexpr int32_t kMaxAxles = kSpineAxleSlots - 1;
// Axles and linkages are filed from slot 1, so the greatest count is one less than the slots. For
// sub-axles it is the slot count itself, since n sub-axles have only n - 1 spacings, in slots 1 to
// n - 1.
constexpr int32_t kMaxLinkages = kSpineLinkageSlots - 1;
constexpr int32_t kMaxSubaxles = kSpineSubaxleSlots;

// The filer with the record's key (under which old values are read) and
// whether the path is a vertical-clearance path.
template <typename Base>
class SpineFiler : public Base {
 public:
  template <typename Stream>
  SpineFiler(Stream* stream, const char16_t* key, bool vertical) : Base(stream), key_(key), vertical_(vertical) {}
  bool Vertical() const { return vertical_; }
  using Base::Dropped;
  using Base::DroppedDouble;
  // The form without a key takes the record's own key; the using lines above keep the base's keyed
  // forms visible, which this overload would otherwise hide.
  int32_t Dropped() { return Base::Dropped(key_); }
  double DroppedDouble() { return Base::DroppedDouble(key_); }
  // Stops at the first failure instead of going on with a stream that is no longer good.
  void DropDoubles(int32_t n) {
    for (int32_t i = 0; i < n && this->Good(); ++i) DroppedDouble();
  }
  void DropPoint() {
    sPoint dropped{};
    this->Point(key_, dropped);
  }

 private:
  // Only the pointer is kept, so the key must outlive the filer.
  const char16_t* key_;
  bool vertical_;
};

// A count of the data that must lie within 0..most: a bad one fails the
// read (and reads as 0); the writer files what the record holds. The count
// of entries that follow.
template <typename F>
int32_t Count(F& io, const char16_t* key, int32_t& value, int32_t most) {
  // The writer's bound applies to a copy: a record that says 25 where 20 is the most files 20 and
  // is followed by 20 entries, while the record itself still says 25.
  int32_t count = F::kReading ? 0 : std::clamp(value, 0, most);
  io.Long(key, count);
  if (!F::kReading) return count;
  // Read back, 25 against a limit of 20 fails the stream and leaves 0, so the loops that go by the
  // count do not index past their arrays.
  if (io.Good() && (count < 0 || count > most)) io.Fail();
  value = io.Good() ? count : 0;
  return value;
}

// A legacy list of body vertices: a flag, and while it is not 0 a long,
// three doubles and the next flag; all dropped.
template <typename F>
void DropVertexList(F& io) {
  // In the writer this does nothing, so no legacy list is ever filed.
  if constexpr (F::kReading) {
    int32_t more = io.Dropped();
    // The flags 1, 1, 0 pass over two vertices. The check for a good stream ends the loop when the
    // data breaks off in the middle of a list.
    while (more != 0 && io.Good()) {
      io.Dropped();
      io.DropDoubles(3);
      more = io.Dropped();
    }
  }
}

// Files one axle. The side's category and the rear flag are not filed here: they only supply the
// category and friction factor that data before 755 lacks.
template <typename F>
void AxleFields(F& io, SpineAxle& axle, int32_t sideCategory, bool rear) {
  io.Point(u"Offset", axle.Offset);
  io.Long(u"Type", axle.Type);
  if (!io.Older(kV755))
    io.Long(u"Category", axle.Category);
  else
    axle.Category = sideCategory;
  io.Double(u"Factor", axle.Factor);
  io.Distance(u"Track", axle.Track);
  if (!io.Older(kV501)) {
    // The record holds 21 sub-axles: a larger count keeps 20 spacings and
    // passes over the others.
    int32_t total = F::kReading ? 0 : std::clamp(axle.TotalSubaxles, 0, kMaxSubaxles);
    io.Long(u"TotalSubaxles", total);
    // A negative total would skip the loop and be stored as it is, so it fails the read instead.
    if (F::kReading && io.Good() && total < 0) return io.Fail();
    // A total of 25 keeps spacings 1 to 20 and reads 21 to 24 only to drop them, so that
    // TotalWheels is then read from its right place; the axle ends with 21 sub-axles.
    for (int32_t i = 1; i < total && io.Good(); ++i) {
      if (i < kMaxSubaxles)
        io.Distance(u"SubaxleSpacing", axle.SubaxleSpacing[i]);
      else
        io.DroppedDouble(u"SubaxleSpacing");
    }
    if (F::kReading) axle.TotalSubaxles = std::min(total, kMaxSubaxles);
  } else {
    // Data before 501 has neither a total nor spacings, so the axle gets 2 sub-axles and its
    // spacings are left alone.
    axle.TotalSubaxles = 2;
  }
  io.Long(u"TotalWheels", axle.TotalWheels);
  io.Long(u"WheelPlacement", axle.WheelPlacement);
  // The obsolete value still takes up its place in old data, and binary data has no keys to skip
  // by, so it must be read here, just before the diameter.
  if (io.Older(kV420)) io.Dropped(u"ObsoleteCalcTyreDia");
  io.Distance(u"TyreDiameter", axle.TyreDiameter);
  if (io.Older(kV420)) io.Dropped(u"ObsoleteCalcTyreWidth");
  io.Distance(u"TyreWidth", axle.TyreWidth);
  io.Long(u"Flags", axle.Flags);
  if (io.Older(kV751)) {
    // The order matters: the old value shrinks to 0 or 1 before the separate flag behind it is
    // added as 0x4. A 7 followed by a flag that is not 0 becomes 1, then 5, and with the 0x18
    // below 0x1D.
    if (axle.Flags != 0) axle.Flags = 1;
    if (io.Dropped() != 0) axle.Flags |= 0x4;
  }
  // Also reaches data from 751 up to 755, whose flags are otherwise kept as filed.
  if (io.Older(kV755)) axle.Flags |= 0x18;
  if (!io.Older(kV755))
    io.Double(u"FrictionFactor", axle.FrictionFactor);
  else
    axle.FrictionFactor = rear ? 1.0 : 0;
  io.Long(u"PotentialZeroLinkage", axle.PotentialZeroLinkage);
  if (!io.Older(kV420)) io.Distance(u"WheelSpacing", axle.WheelSpacing);
  if (!io.Older(kV802)) io.Distance(u"StubAxleLength", axle.StubAxleLength);
  if (!io.Older(kV80400)) {
    io.Long(u"TotalBogieAxles", axle.TotalBogieAxles);
    io.Distance(u"BogieAxleSpacing", axle.BogieAxleSpacing);
    io.Distance(u"BogiePivotOffset", axle.BogiePivotOffset);
  } else {
    axle.TotalBogieAxles = 1;
  }
}

// Files one unit in both directions. The order of the calls is the binary layout, where keys are
// ignored, so a new field needs its own version test, and moving a line makes existing data
// unreadable. Values that older data lacks are filled in on the spot, often from fields read just
// before.
template <typename F>
void UnitFields(F& io, SpineUnit& unit) {
  if constexpr (F::kReading) unit.UnitEntry = nullptr;  // looked up again from UnitOMID
  io.Long(u"UnitOMID", unit.UnitOMID);
  io.Long(u"UnitType", unit.UnitType);
  if (!io.Older(kV305)) {
    io.Long(u"UnitCategoryID", unit.UnitCategoryID);
    // Categories -8 and -17 are both taken as -9 on reading; the writer files the category as it
    // stands.
    if (F::kReading && (unit.UnitCategoryID == -8 || unit.UnitCategoryID == -17)) unit.UnitCategoryID = -9;
  }
  // Older data has one more point ahead of the adjustment, which must be taken off the stream
  // first.
  if (io.Older(kV160011)) io.DropPoint();
  io.Point(u"OffsetAdjustment", unit.OffsetAdjustment);
  // Before 410 there was only a yes or no for the front axle: anything but 0 becomes -1, and 0
  // becomes -4.
  if (!io.Older(kV410))
    io.Long(u"PrimarySteering", unit.PrimarySteering);
  else
    unit.PrimarySteering = io.Dropped(u"PrimaryAxleFront") != 0 ? -1 : -4;
  io.Long(u"PhysicalFrontCoupling", unit.PhysicalFrontCoupling);
  io.Long(u"PhysicalRearCoupling", unit.PhysicalRearCoupling);
  io.Distance(u"FrontCouplingHeight", unit.FrontCouplingHeight);
  io.Distance(u"RearCouplingHeight", unit.RearCouplingHeight);
  io.Distance(u"RearCouplingOffset", unit.RearCouplingOffset);
  if (!io.Older(kV503)) io.Distance(u"RearCouplingLength", unit.RearCouplingLength);
  io.Long(u"VirtualFrontCoupling", unit.VirtualFrontCoupling);
  io.Long(u"VirtualRearCoupling", unit.VirtualRearCoupling);
  if (!io.Older(kV410)) {
    io.Long(u"SteerableFrontCoupling", unit.SteerableFrontCoupling);
    io.Long(u"SteerableRearCoupling", unit.SteerableRearCoupling);
  }
  io.Double(u"MaxArticulationAngle", unit.MaxArticulationAngle);
  if (!io.Older(kV601)) io.Double(u"MaxVerticalArticulationAngle", unit.MaxVerticalArticulationAngle);
  io.Distance(u"FrontGuidOffset", unit.FrontGuidOffset);
  io.Distance(u"FrontGuidWidth", unit.FrontGuidWidth);
  if (!io.Older(kV501)) io.Distance(u"FrontGuidRange", unit.FrontGuidRange);
  io.Distance(u"RearGuidOffset", unit.RearGuidOffset);
  io.Distance(u"RearGuidWidth", unit.RearGuidWidth);
  if (!io.Older(kV501)) io.Distance(u"RearGuidRange", unit.RearGuidRange);
  // Four doubles that stood here before 703 are read past to reach the axle offsets.
  if (io.Older(kV703)) io.DropDoubles(4);
  io.Distance(u"MinFrontAxleOffset", unit.MinFrontAxleOffset);
  io.Distance(u"MaxFrontAxleOffset", unit.MaxFrontAxleOffset);
  io.Distance(u"MinRearAxleOffset", unit.MinRearAxleOffset);
  io.Distance(u"MaxRearAxleOffset", unit.MaxRearAxleOffset);
  io.Distance(u"RearAxlePivotOffset", unit.RearAxlePivotOffset);
  io.Distance(u"FrontAxlePivotOffset", unit.FrontAxlePivotOffset);
  if (!io.Older(kV601)) {
    io.Distance(u"RearAxlePivotHeight", unit.RearAxlePivotHeight);
    io.Distance(u"FrontAxlePivotHeight", unit.FrontAxlePivotHeight);
  }
  if (io.Older(kV802)) io.DropDoubles(2);
  io.Distance(u"EFSteeredAxleOffset", unit.EFSteeredAxleOffset);
  io.Distance(u"EFAxleOffset", unit.EFAxleOffset);
  if (!io.Older(kV755)) {
    io.Distance(u"EFSteeredAxleOffsetReverse", unit.EFSteeredAxleOffsetReverse);
    io.Distance(u"EFAxleOffsetReverse", unit.EFAxleOffsetReverse);
  } else {
    // Older data has one pair of offsets for both directions, so reversing takes over the forward
    // values just read.
    unit.EFSteeredAxleOffsetReverse = unit.EFSteeredAxleOffset;
    unit.EFAxleOffsetReverse = unit.EFAxleOffset;
  }
  io.Long(u"RearSteered", unit.RearSteered);
  if (!io.Older(kV410)) io.Double(u"MaxVirtualSteeringAngle", unit.MaxVirtualSteeringAngle);
  io.Long(u"AutoCalcSteering", unit.AutoCalcSteering);
  io.Long(u"AutoCalcType", unit.AutoCalcType);
  if (!io.Older(kV303)) {
    io.Double(u"CalculatedMaxWheelAngle", unit.CalculatedMaxWheelAngle);
    io.Distance(u"CalculatedEFAO", unit.CalculatedEFAO);
    io.Distance(u"CalculatedERAO", unit.CalculatedERAO);
    io.Long(u"TurnBasis", unit.TurnBasis);
    io.Double(u"TurnSpeed", unit.TurnSpeed);
  }
  if (!io.Older(kV410)) {
    io.Double(u"CalculatedMaxVirtualWheelAngle", unit.CalculatedMaxVirtualWheelAngle);
  } else if (unit.AutoCalcSteering == 0) {
    // A unit from before 410 without automatic steering is switched to it with type -3; one that
    // already had it keeps the type it was filed with.
    unit.AutoCalcSteering = 1;
    unit.AutoCalcType = -3;
  }
  io.Distance(u"TurnRadius", unit.TurnRadius);
  io.Double(u"UserMaxLockAngle", unit.UserMaxLockAngle);
  io.Double(u"LtoLTime[FORWARDS]", unit.LtoLTime[kForwards]);
  io.Double(u"LtoLTime[REVERSE]", unit.LtoLTime[kReverse]);
  io.Long(u"VariableLinkedSteering", unit.VariableLinkedSteering);
  if (!io.Older(kV80300)) {
    io.Double(u"ForwardsLinkageOverrideMaxSpeed", unit.ForwardsLinkageOverrideMaxSpeed);
    io.Double(u"ReverseLinkageOverrideMaxSpeed", unit.ReverseLinkageOverrideMaxSpeed);
    io.Distance(u"LinkageOverrideMinECO", unit.LinkageOverrideMinECO);
    io.Distance(u"LinkageOverrideMaxECO", unit.LinkageOverrideMaxECO);
  }
  if (!io.Older(kV87500)) {
    io.Double(u"MaxVirtualSecondarySteeringAngle", unit.MaxVirtualSecondarySteeringAngle);
    io.Double(u"SecondarySteeringLtoLTime", unit.SecondarySteeringLtoLTime);
  }
  if (!io.Older(kV160029)) {
    io.Long(u"UnitNo", unit.UnitNo);
    io.Long(u"SteeringLimitedByOtherFactors", unit.SteeringLimitedByOtherFactors);
    io.Long(u"LinkedWheelAngleLimited", unit.LinkedWheelAngleLimited);
    io.Double(u"MaxLinkedWheelAngle", unit.MaxLinkedWheelAngle);
    io.Distance(u"MaxFrontTrack", unit.MaxFrontTrack);
    io.Distance(u"MaxRearTrack", unit.MaxRearTrack);
    io.Distance(u"CalculatedWallToWallRadius", unit.CalculatedWallToWallRadius);
    io.Distance(u"CalculatedKerbToKerbRadius", unit.CalculatedKerbToKerbRadius);
    io.Long(u"SpeedDependentLinkage", unit.SpeedDependentLinkage);
    // The guided axles are counted from 0, unlike the linkages and axles below, which start at 1.
    const int32_t guided = Count(io, u"NumberOfGuidedAxles", unit.NumberOfGuidedAxles, kSpineGuidedAxles);
    for (int32_t i = 0; i < guided && io.Good(); ++i) {
      io.Distance(u"GuidedAxlePivotOffset", unit.GuidedAxlePivotOffset[i]);
      io.Distance(u"GuidedAxleGuidRange", unit.GuidedAxleGuidRange[i]);
      io.Long(u"GuidedAxleUnitNumber", unit.GuidedAxleUnitNumber[i]);
      io.Long(u"GuidedAxleRearFlag", unit.GuidedAxleRearFlag[i]);
    }
  }
  // Even when this count fails the calls below still run, but the loops do nothing, and the caller
  // learns of the failure from the stream's status.
  const int32_t linkages = Count(io, u"TotalLinkages", unit.TotalLinkages, kMaxLinkages);
  for (int32_t i = 1; i <= linkages && io.Good(); ++i) {
    SpineLinkage& linkage = unit.Linkages[i];
    io.Long(u"Basis", linkage.Basis);
    io.Long(u"Scope", linkage.Scope);
    io.Double(u"Speed", linkage.Speed);
    io.Double(u"Angle", linkage.Angle);
    io.Double(u"Proportion", linkage.Proportion);
    io.Long(u"ProportionBasis", linkage.ProportionBasis);
    io.Long(u"IncrementType", linkage.IncrementType);
  }
  // The count stands here, but the lists it belongs to come near the end of the unit, so it is
  // kept until then.
  const int32_t bodies = io.Older(kV305) ? io.Dropped(u"TotalBodies") : 0;
  io.Distance(u"EFNoseLength", unit.EFNoseLength);
  // Both counts come well before the axles themselves, because the active counts, types and
  // categories of both sides lie in between.
  const int32_t front = Count(io, u"TotalAxlesFront", unit.TotalAxlesFront, kMaxAxles);
  const int32_t rear = Count(io, u"TotalAxlesRear", unit.TotalAxlesRear, kMaxAxles);
  io.Long(u"ActiveAxlesFront", unit.ActiveAxlesFront);
  io.Long(u"ActiveAxlesRear", unit.ActiveAxlesRear);
  io.Long(u"AxleTypeFront", unit.AxleTypeFront);
  io.Long(u"AxleTypeRear", unit.AxleTypeRear);
  if (!io.Older(kV420)) {
    io.Long(u"AxleClassificationFront", unit.AxleClassificationFront);
    io.Long(u"AxleClassificationRear", unit.AxleClassificationRear);
    io.Long(u"AxleCategoryFront", unit.AxleCategoryFront);
    io.Long(u"AxleCategoryRear", unit.AxleCategoryRear);
  } else {
    // These must be set before the axles are read: AxleFields gives the side's category to each
    // axle of older data, so axles from before 420 get -2.
    unit.AxleClassificationFront = unit.AxleClassificationRear = -2;
    unit.AxleCategoryFront = unit.AxleCategoryRear = -2;
  }
  for (int32_t i = 1; i <= front && io.Good(); ++i)
    AxleFields(io, unit.FrontAxles[i], unit.AxleCategoryFront, false);
  for (int32_t i = 1; i <= rear && io.Good(); ++i)
    AxleFields(io, unit.RearAxles[i], unit.AxleCategoryRear, true);
  if (!io.Older(kV305)) {
    io.Distance(u"BodyMaxX", unit.BodyMaxX);
    io.Distance(u"BodyMinX", unit.BodyMinX);
    io.Distance(u"BodyMaxY", unit.BodyMaxY);
    io.Distance(u"BodyMinY", unit.BodyMinY);
    io.Distance(u"BodyLength", unit.BodyLength);
    io.Distance(u"BodyWidth", unit.BodyWidth);
  }
  if (!io.Older(kV501)) {
    io.Distance(u"OverallMaxX", unit.OverallMaxX);
    io.Distance(u"OverallMinX", unit.OverallMinX);
    io.Distance(u"OverallMaxY", unit.OverallMaxY);
    io.Distance(u"OverallMinY", unit.OverallMinY);
    io.Distance(u"OverallLength", unit.OverallLength);
    io.Distance(u"OverallWidth", unit.OverallWidth);
  } else if (!io.Older(kV305)) {
    // Data from 305 up to 501 has only the body's extents, which then stand for the overall ones.
    // Before 305 neither is filed, and both are left as they were in the record.
    unit.OverallMaxX = unit.BodyMaxX;
    unit.OverallMinX = unit.BodyMinX;
    unit.OverallMaxY = unit.BodyMaxY;
    unit.OverallMinY = unit.BodyMinY;
    unit.OverallLength = unit.BodyLength;
    unit.OverallWidth = unit.BodyWidth;
  }
  if (!io.Older(kV305)) {
    io.Distance(u"AxleCenterLine", unit.AxleCenterLine);
    io.Distance(u"FrontOverhang", unit.FrontOverhang);
    io.Distance(u"WheelBase", unit.WheelBase);
    io.Distance(u"RearOverhang", unit.RearOverhang);
  }
  // Data from 305 up to 420 holds exactly one vertex list per unit here, whatever its number of
  // bodies.
  if (!io.Older(kV305) && io.Older(kV420)) DropVertexList(io);
  // Only version 304 has a list for each body: a TotalBodies of 2 means two lists to pass over.
  // Before 304 the count is read, but no lists follow it.
  if (io.Version() == kV304)
    for (int32_t i = 0; i < bodies && io.Good(); ++i) DropVertexList(io);
  // A vertical-clearance path has these four values in older data too, so the kind of path must be
  // known before the units are read. Other old paths get both default flags set to 1 and their
  // amounts left alone.
  if (!io.Older(kV103000) || io.Vertical()) {
    io.Long(u"DefaultBodyAmountAboveCoupling", unit.DefaultBodyAmountAboveCoupling);
    io.Distance(u"BodyAmountAboveCoupling", unit.BodyAmountAboveCoupling);
    io.Long(u"DefaultBodyAmountBelowCoupling", unit.DefaultBodyAmountBelowCoupling);
    io.Distance(u"BodyAmountBelowCoupling", unit.BodyAmountBelowCoupling);
  } else {
    unit.DefaultBodyAmountAboveCoupling = 1;
    unit.DefaultBodyAmountBelowCoupling = 1;
  }
  if (!io.Older(kV751)) io.Text(u"Animation3dBlockName", unit.Animation3dBlockName);
}

// The vehicle's header after its unit count, then every unit.
template <typename F>
void SpineVehicleFields(F& io, SpineVehicle& vehicle) {
  // The unit count is not among these fields. Both the count and the room for the units must be in
  // place before this runs, as the loop at the end goes by NumberOfSpines.
  io.Long(u"VehicleOMID", vehicle.VehicleOMID);
  io.Text(u"VehicleIDCode", vehicle.VehicleIDCode, kSpineTextChars);
  io.Text(u"LibraryIDCode", vehicle.LibraryIDCode, kSpineTextChars);
  io.Text(u"VehicleName", vehicle.VehicleName, kSpineTextChars);
  io.Long(u"SpineVehicleType", vehicle.SpineVehicleType);
  if (!io.Older(kV420))
    io.Long(u"SpineVehicleCapability", vehicle.SpineVehicleCapability);
  else
    vehicle.SpineVehicleCapability = 1;
  // The arrangement is not filed: it is what the build made of the axle
  // groups, and the capability carries it.
  vehicle.ArrangementCode = vehicle.SpineVehicleCapability;
  io.Distance(u"DBUToDUFactor", vehicle.DBUToDUFactor);
  io.Long(u"OverallUnitType", vehicle.OverallUnitType);
  if (!io.Older(kV420)) {
    io.Distance(u"OverallLength", vehicle.OverallLength);
    io.Distance(u"OverallWidth", vehicle.OverallWidth);
  }
  io.Long(u"SteeredSpineUnit", vehicle.SteeredSpineUnit);
  io.Long(u"GuidSpineUnit", vehicle.GuidSpineUnit);
  // Older data holds other values here, a row of three longs and six doubles in this order. They
  // are dropped, and the pilot offsets stay as the record had them.
  if (io.Older(kV755)) {
    io.Dropped();
    io.Dropped();
    io.DropDoubles(3);
    io.Dropped();
    io.DropDoubles(3);
  } else {
    io.Distance(u"PilotOffsetX", vehicle.PilotOffsetX);
    io.Distance(u"PilotOffsetY", vehicle.PilotOffsetY);
    io.Distance(u"PilotOffsetZ", vehicle.PilotOffsetZ);
  }
  if constexpr (F::kReading) vehicle.VehicleEntry = nullptr;
  SpineUnit* units = SpineUnitsOf(&vehicle);
  for (int32_t i = 0; i < vehicle.NumberOfSpines && io.Good(); ++i) UnitFields(io, units[i]);
}

}  // namespace

// Reads the count by itself, ahead of the vehicle, so that the caller can make a record with room
// for that many units before ReadSpineVehicleFromStream fills it. After any failure *units is 0.
int32_t ReadSpineUnitCountFromStream(ReadStreamDetails* reader, int32_t* units) {
  if (units) *units = 0;
  if (!reader) return -1;
  if (reader->Status != 1) return reader->Status;
  int32_t count = 0;
  if (ReadLongFromStream(reader, u"NumberOfSpines", &count) != 1) return reader->Status;
  // A vehicle without units is refused like one with too many, and the bad status stops the later
  // reads of the stream as well.
  if (count < 1 || count > kMaxSpineUnits) {
    reader->Status = -1;
    return -1;
  }
  if (units) *units = count;
  return reader->Status;
}

// Fills the vehicle the path already has; it makes none. If the stream fails midway the units read
// so far stay in it, so the vehicle is only complete when the status is 1.
int32_t ReadSpineVehicleFromStream(ReadStreamDetails* reader, const char16_t* key, PathHeader* path) {
  if (!reader) return -1;
  if (reader->Status != 1) return reader->Status;
  if (!path || !path->SpineVehicle) {
    reader->Status = -1;
    return -1;
  }
  // VerticalClearance must already have been read into the path, because it decides which fields
  // are expected in older data.
  SpineFiler<StreamIn> io(reader, key, path->VerticalClearance != 0);
  SpineVehicleFields(io, *path->SpineVehicle);
  return reader->Status;
}

int32_t WriteSpineVehicleToStream(WriteStreamDetails* writer, const char16_t* key, PathHeader* path) {
  if (!writer) return -1;
  if (writer->Status != 1) return writer->Status;
  SpineVehicle* vehicle = path ? path->SpineVehicle : nullptr;
  // A path is filed with its vehicle; one without cannot be read back.
  if (!vehicle || vehicle->NumberOfSpines < 1 || vehicle->NumberOfSpines > kMaxSpineUnits) {
    writer->Status = -1;
    return -1;
  }
  // Written first, and outside the shared template, to match ReadSpineUnitCountFromStream, which
  // takes the count before the vehicle exists.
  WriteLongToStream(writer, u"NumberOfSpines", vehicle->NumberOfSpines);
  SpineFiler<StreamOut> io(writer, key, path->VerticalClearance != 0);
  SpineVehicleFields(io, *vehicle);
  return writer->Status;
}

// Works out the whole vehicle's length and width from its units laid out in a straight line, each
// moved along x by the rear coupling offsets of the units ahead of it. A vehicle without units
// gets 0 for both.
void SetSpineVehicleOverallSize(SpineVehicle* vehicle) {
  if (!vehicle) return;
  double offset = 0;
  double minX = 0;
  double maxX = 0;
  double minY = 0;
  double maxY = 0;
  const SpineUnit* units = SpineUnitsOf(vehicle);
  for (int32_t i = 0; i < vehicle->NumberOfSpines; ++i) {
    const SpineUnit& unit = units[i];
    // The extents start at 0, so the origin of the first unit is always inside them. With units of
    // -4000..1000 and -9000..500 and a first coupling offset of -3000, the second spans
    // -12000..-2500 and the length is 1000 + 12000 = 13000.
    minX = std::min(minX, unit.OverallMinX + offset);
    maxX = std::max(maxX, unit.OverallMaxX + offset);
    minY = std::min(minY, unit.OverallMinY);
    maxY = std::max(maxY, unit.OverallMaxY);
    // Added after the unit has been measured, so a unit's coupling moves only those behind it and
    // the last one has no effect. There is no such shift in y.
    offset += unit.RearCouplingOffset;
  }
  vehicle->OverallLength = maxX - minX;
  vehicle->OverallWidth = maxY - minY;
}
