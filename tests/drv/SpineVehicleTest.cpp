// The vehicle build: spine units per library unit and drawbar, the checks
// across units, explorer mode and the vehicle's properties, the one-unit
// test vehicle, and the library's services that build spines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <utility>

#include "EngineFixture.h"
#include "LibraryBuilder.h"
#include "SpineTestSupport.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_sChar.h"
#include "db/DB_Components.h"
#include "db/DB_Stream.h"

namespace {
namespace drv_spine_vehicle_test {

using namespace library_builder;
using spine_testing::Spine;
using testing_support::EngineTest;

namespace {

class SpineVehicleTest : public EngineTest {
 protected:
  void TearDown() override {
    SetAllocationFailureHook(nullptr);
    EngineTest::TearDown();
  }
};

const VehicleProperty* PropertyOf(const ObjectMapEntry* vehicle, int16_t id) {
  for (const VehicleProperty& p : RecordOf<Vehicle>(vehicle)->Properties)
    if (p.PropertyID == id) return &p;
  return nullptr;
}

TEST_F(SpineVehicleTest, EveryBuilderVehicleBuilds) {
  Library library;
  struct Case {
    const char* what;
    ObjectMapEntry* vehicle;
    int32_t spines;
    int32_t capability;
  };
  const Case cases[] = {
      {"rigid truck", AddRigidTruck(library).Vehicle, 1, 1},
      {"tractor and semi-trailer", AddTractorSemiTrailer(library).Vehicle, 2, 1},
      {"tractor and full trailer", AddTractorFullTrailer(library).Vehicle, 3, 1},
      {"tractor and two semi-trailers", AddTractorTwoSemiTrailers(library).Vehicle, 3, 1},
      {"tram", AddTram(library).Vehicle, 2, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Spine spine;
    int32_t erroneous = 0;
    EXPECT_EQ(spine.Build(library, c.vehicle, 1.0, 0, &erroneous), 1);
    ASSERT_NE(spine.get(), nullptr);
    EXPECT_EQ(erroneous, 0);
    EXPECT_EQ(spine->NumberOfSpines, c.spines);
    EXPECT_EQ(spine->SpineVehicleCapability, c.capability);
    // Plain vehicles are arranged as 1, guided ones carry 0x4/0x8.
    EXPECT_EQ(spine->ArrangementCode, c.capability);
    EXPECT_EQ(spine->VehicleOMID, c.vehicle->General.ID);
    EXPECT_EQ(spine->Header.StructID, kStructIdSpineVehicle);
    EXPECT_GT(spine->OverallLength, 0);
  }
}

TEST_F(SpineVehicleTest, ADrawbarTrailerHangsOnADrawbarUnitOfItsOwn) {
  Library library;
  const auto v = AddTractorFullTrailer(library);
  CopyTosChar("test", __LINE__, &RecordOf<Unit>(v.Trailer)->BlockName, u"Trailer 3D");
  Spine spine;
  ASSERT_EQ(spine.Build(library, v.Vehicle), 1);
  ASSERT_EQ(spine->NumberOfSpines, 3);
  EXPECT_EQ(sCharString(spine.Unit(2).Animation3dBlockName), u"Trailer 3D");
  EXPECT_EQ(spine.Unit(0).UnitNo, 1);
  EXPECT_EQ(spine.Unit(1).UnitNo, 2);
  EXPECT_EQ(spine.Unit(2).UnitNo, 2);
  EXPECT_EQ(spine->SteeredSpineUnit, 0);

  // The drawbar: from the towing eye to the pivot 3 m behind it, its axles
  // (1.2 m apart about the pivot) as rear axles, the last one first.
  const SpineUnit& drawbar = spine.Unit(1);
  EXPECT_EQ(drawbar.UnitOMID, 0);
  EXPECT_EQ(drawbar.AxleTypeFront, -27);
  EXPECT_EQ(drawbar.AxleTypeRear, -23);
  ASSERT_EQ(drawbar.TotalAxlesRear, 2);
  EXPECT_DOUBLE_EQ(drawbar.RearAxles[1].Offset.x, 3600000);
  EXPECT_DOUBLE_EQ(drawbar.RearAxles[2].Offset.x, 2400000);
  EXPECT_DOUBLE_EQ(drawbar.RearCouplingOffset, 3000000);
  EXPECT_DOUBLE_EQ(drawbar.EFAxleOffset, 3000000);
  EXPECT_EQ(drawbar.PhysicalFrontCoupling, 1);
  EXPECT_EQ(drawbar.VirtualRearCoupling, 1);

  // The body is measured from the pivot and keeps no front axles.
  const SpineUnit& body = spine.Unit(2);
  EXPECT_EQ(body.UnitOMID, v.Trailer->General.ID);
  EXPECT_EQ(body.TotalAxlesFront, 0);
  EXPECT_EQ(body.VirtualFrontCoupling, 1);
  EXPECT_DOUBLE_EQ(body.OffsetAdjustment.x, -3000000);
  ASSERT_EQ(body.TotalAxlesRear, 1);
  EXPECT_DOUBLE_EQ(body.RearAxles[1].Offset.x, 6000000);
  EXPECT_DOUBLE_EQ(body.EFSteeredAxleOffset, 0);
  EXPECT_DOUBLE_EQ(body.EFAxleOffset, 6000000);
  EXPECT_NEAR(body.MaxArticulationAngle, 60 * std::numbers::pi / 180, 1e-12);
}

// A drawbar whose wheels turn (-32) keeps its axles on the trailer body;
// the drawbar unit is a bar from the towing eye to the pivot 3 m behind it,
// turning about its rear end and steered at its front.
TEST_F(SpineVehicleTest, ADrawbarWithTurningWheelsLeavesItsAxlesOnTheTrailer) {
  Library library;
  const auto v = AddTractorFullTrailer(library);
  RecordOf<AxleGroup>(v.Drawbar)->General.TypeID = -32;
  Spine spine;
  ASSERT_EQ(spine.Build(library, v.Vehicle), 1);
  ASSERT_EQ(spine->NumberOfSpines, 3);
  const SpineUnit& drawbar = spine.Unit(1);
  EXPECT_EQ(drawbar.AxleTypeFront, -27);
  EXPECT_EQ(drawbar.AxleTypeRear, -23);
  EXPECT_EQ(drawbar.TotalAxlesRear, 0);
  EXPECT_DOUBLE_EQ(drawbar.RearCouplingOffset, 3000000);
  EXPECT_DOUBLE_EQ(drawbar.EFAxleOffset, 3000000);
  EXPECT_DOUBLE_EQ(drawbar.EFSteeredAxleOffset, 0);
  // The body, measured from the pivot, holds the drawbar's axles at the front.
  const SpineUnit& body = spine.Unit(2);
  EXPECT_EQ(body.AxleTypeFront, -32);
  ASSERT_EQ(body.TotalAxlesFront, 2);
  EXPECT_DOUBLE_EQ(body.FrontAxles[1].Offset.x, -600000);
  EXPECT_DOUBLE_EQ(body.FrontAxles[2].Offset.x, 600000);
  EXPECT_DOUBLE_EQ(body.EFSteeredAxleOffset, 0);
  EXPECT_DOUBLE_EQ(body.EFAxleOffset, 6000000);
}

int32_t allocationsOfSpines = 0;
bool CountSpineAllocations(int32_t structId, int32_t) {
  if (structId == kStructIdSpineVehicle) ++allocationsOfSpines;
  return false;
}
bool RefuseSpineAllocations(int32_t structId, int32_t) { return structId == kStructIdSpineVehicle; }

TEST_F(SpineVehicleTest, NothingIsMadeOfAnUnknownVehicleOrOneWithoutUnits) {
  Library library;
  SpineVehicle placeholder{};
  SpineVehicle* spine = &placeholder;
  EXPECT_EQ(BuildSpineVehicle(0, library, 424242, 1.0, 0, &spine, nullptr, 1), -1);
  EXPECT_EQ(spine, &placeholder);

  ObjectMapEntry* empty = AddVehicle(library, nullptr);
  allocationsOfSpines = 0;
  SetAllocationFailureHook(CountSpineAllocations);
  spine = nullptr;
  int32_t erroneous = 0;
  EXPECT_EQ(BuildSpineVehicle(0, library, empty->General.ID, 1.0, 0, &spine, &erroneous, 1), -56);
  EXPECT_EQ(spine, nullptr);
  EXPECT_EQ(allocationsOfSpines, 0);
  // Explorer mode too reports nothing of it.
  EXPECT_EQ(BuildSpineVehicle(1, library, empty->General.ID, 1.0, 0, &spine, &erroneous, 1), -56);
  EXPECT_EQ(spine, nullptr);
}

TEST_F(SpineVehicleTest, AVehicleThatCannotBeAllocatedFails) {
  Library library;
  const auto truck = AddRigidTruck(library);
  SetAllocationFailureHook(RefuseSpineAllocations);
  SpineVehicle* spine = nullptr;
  EXPECT_EQ(BuildSpineVehicle(0, library, truck.Vehicle->General.ID, 1.0, 0, &spine, nullptr, 1), -1);
  EXPECT_EQ(spine, nullptr);
  EXPECT_EQ(ValidateSpineUnit(library, truck.Unit->General.ID, &spine, 0, 1), -1);
  EXPECT_EQ(spine, nullptr);
}

TEST_F(SpineVehicleTest, EffectiveAxlesOfASemiTrailer) {
  Library library;
  // Three equal axles at 7.0, 8.3 and 9.6 m behind the kingpin, in mm.
  const auto v = AddTractorSemiTrailer(library);
  Spine spine;
  ASSERT_EQ(spine.Build(library, v.Vehicle, 0.001), 1);
  const SpineUnit& trailer = spine.Unit(1);
  EXPECT_DOUBLE_EQ(trailer.EFSteeredAxleOffset, 0);
  EXPECT_DOUBLE_EQ(trailer.EFAxleOffset, 8300);
  EXPECT_DOUBLE_EQ(trailer.MinRearAxleOffset, 7000);
  EXPECT_DOUBLE_EQ(trailer.MaxRearAxleOffset, 9600);

  // Raised, the middle axle neither weighs nor widens the range.
  Ordered(library, v.Trailer.Rear, kStructIdAxle)[1]->ObjectStatus = -2;
  Ordered(library, v.Trailer.Rear, kStructIdAxle)[0]->DistanceX = -1000000;
  ASSERT_EQ(spine.Build(library, v.Vehicle, 0.001), 1);
  const SpineUnit& raised = spine.Unit(1);
  EXPECT_DOUBLE_EQ(raised.EFAxleOffset, (7300 + 9600) / 2.0);
  EXPECT_DOUBLE_EQ(raised.MinRearAxleOffset, 7300);
  EXPECT_DOUBLE_EQ(raised.MaxRearAxleOffset, 9600);
  EXPECT_EQ(raised.RearAxles[2].Flags & 4, 4);
}

TEST_F(SpineVehicleTest, ASelfSteeringAxleWeighsByItsFrictionInTheDirectionsItsFlagsName) {
  Library library;
  SemiTrailerDimensions dims;
  dims.Axles = 0;
  dims.RearGroup = 6000000;
  const auto v = AddTractorSemiTrailer(library, {}, dims);
  AddAxleAt(library, v.Trailer.Rear, 0);
  Axle* self = RecordOf<Axle>(AddAxleAt(library, v.Trailer.Rear, 1200000));
  self->Flags = 1 | 8;
  self->SelfSteeredFrictionFactor = 50;
  Spine spine;
  ASSERT_EQ(spine.Build(library, v.Vehicle, 0.001), 1);
  EXPECT_DOUBLE_EQ(spine.Unit(1).EFAxleOffset, 6400);
  EXPECT_DOUBLE_EQ(spine.Unit(1).EFAxleOffsetReverse, 6600);
  EXPECT_DOUBLE_EQ(spine.Unit(1).RearAxles[2].FrictionFactor, 0.5);
}

TEST_F(SpineVehicleTest, AnAckermanFrontGroupSteersAtItsFrontmostAxle) {
  Library library;
  const auto v = AddTractorSemiTrailer(library);
  AddAxleAt(library, v.Tractor.Front, -1400000);
  Spine spine;
  ASSERT_EQ(spine.Build(library, v.Vehicle), 1);
  const SpineUnit& tractor = spine.Unit(0);
  ASSERT_EQ(tractor.TotalAxlesFront, 2);
  EXPECT_DOUBLE_EQ(tractor.MinFrontAxleOffset, -1400000);
  EXPECT_DOUBLE_EQ(tractor.EFSteeredAxleOffset, -1400000);
  EXPECT_DOUBLE_EQ(tractor.EFAxleOffset, 3800000);
}

TEST_F(SpineVehicleTest, AxlesOfEqualOrderAllReachTheSpine) {
  Library library;
  const auto v = AddTractorSemiTrailer(library);
  const auto axles = Ordered(library, v.Trailer.Rear, kStructIdAxle);
  for (ObjectMapEntry* axle : axles) axle->ObjectOrder = 1;
  Spine spine;
  ASSERT_EQ(spine.Build(library, v.Vehicle), 1);
  EXPECT_EQ(spine.Unit(1).TotalAxlesRear, 3);
}

// ---------------------------------------------------------------------------
// Build codes

// What a case builds: a vehicle, or a unit's test vehicle (tolerant or not).
struct Built {
  ObjectMapEntry* Entry;
  bool Unit = false;
  int32_t Tolerant = 0;
};

Built TwoTractors(LibraryFileDetails* library) {
  ObjectMapEntry* vehicle = AddVehicle(library, nullptr, -2);
  AddTractor(library, vehicle);
  const Tractor second = AddTractor(library, vehicle);
  AddCouplingAt(library, second.Unit, -2, -500000, second.Front, 1200000);
  return {vehicle};
}

Built LoneSemiTrailer(LibraryFileDetails* library) {
  ObjectMapEntry* vehicle = AddVehicle(library, nullptr, -2);
  AddSemiTrailer(library, vehicle);
  return {vehicle};
}

Built TramWithAGap(LibraryFileDetails* library) {
  ObjectMapEntry* vehicle = AddVehicle(library, nullptr, -18);
  ObjectMapEntry* first = AddTrailerUnit(library, vehicle, -6);
  ObjectMapEntry* front = AddBogie(library, first, -1, 0);
  AddCouplingAt(library, first, -3, 8000000, front);
  ObjectMapEntry* second = AddTrailerUnit(library, vehicle, -6);
  ObjectMapEntry* joint = AddCouplingAt(library, second, -2, 0);
  AddBogie(library, second, -2, 10000000, joint);
  return {vehicle};
}

Built PendelWithUnequalSpacings(LibraryFileDetails* library) {
  const auto truck = AddRigidTruck(library);
  // Guided, so that the group does not steer the vehicle a second time.
  RecordOf<AxleGroup>(truck.Rear)->General.TypeID = -31;
  RecordOf<AxleGroup>(truck.Rear)->General.ClassificationID = -1;
  Axle* axle = RecordOf<Axle>(truck.RearAxle);
  axle->TotalSubaxles = 4;
  axle->SubaxleSpacing[1] = 500;
  axle->SubaxleSpacing[3] = 600;
  return {truck.Vehicle};
}

// A semi-trailer unit whose one axle carries the given wheels.
Built TrailerOnWheels(LibraryFileDetails* library, int32_t track, int32_t wheels, int32_t width) {
  SemiTrailerDimensions dims;
  dims.Axles = 1;
  dims.AxleWheels = {track, wheels, 1000, width};
  return {AddTractorSemiTrailer(library, {}, dims).Trailer.Unit, true};
}

// A trailer whose only axle is raised: no tyre of its rear end touches the
// ground.
Built TrailerOnARaisedAxle(LibraryFileDetails* library) {
  SemiTrailerDimensions dims;
  dims.Axles = 1;
  const auto v = AddTractorSemiTrailer(library, {}, dims);
  Ordered(library, v.Trailer.Rear, kStructIdAxle)[0]->ObjectStatus = -2;
  return {v.Trailer.Unit, true};
}

// A semi-trailer whose group of three rear axles is guided, of the type.
Built GuidedGroupOfThree(LibraryFileDetails* library, int32_t type) {
  const auto v = AddTractorSemiTrailer(library);
  RecordOf<AxleGroup>(v.Trailer.Rear)->General.ClassificationID = -1;
  RecordOf<AxleGroup>(v.Trailer.Rear)->General.TypeID = type;
  return {v.Trailer.Unit, true};
}

// A trailer whose front coupling stands 50 above the tractor's, its axle
// 6,000 behind the kingpin.
Built RaisedKingpin(LibraryFileDetails* library, double maxTrailerSlope) {
  Settings->ActiveSystemSettings.MaxTrailerSlope = maxTrailerSlope;
  TractorDimensions tractor;
  tractor.CouplingHeight = 1200;
  SemiTrailerDimensions trailer;
  trailer.Axles = 1;
  trailer.RearGroup = 6000;
  const auto v = AddTractorSemiTrailer(library, tractor, trailer);
  RecordOf<Coupling>(v.Trailer.Kingpin)->HeightAsPrecedingUnit = 0;
  v.Trailer.Kingpin->DistanceZ = 1250;
  return {v.Vehicle};
}

Built SecondarySteeringWithoutLimit(LibraryFileDetails* library, int32_t tolerant) {
  const auto truck = AddRigidTruck(library);
  RecordOf<Unit>(truck.Unit)->SteeringOverrideFlags = 0x20;
  return {truck.Unit, true, tolerant};
}

// A tractor and semi-trailer whose units both steer a second time, each
// through an Ackerman group with a linked wheel limit: the tractor's rear
// group linked to its front one, an axle group ahead of the trailer's fixed
// one. `both` false: only the tractor is marked as steering a second time.
Built SecondarySteeredUnits(LibraryFileDetails* library, bool both) {
  const TractorSemiTrailer v = AddTractorSemiTrailer(library);
  AxleGroup* rear = RecordOf<AxleGroup>(v.Tractor.Rear);
  rear->General.TypeID = -21;
  rear->SecondarySteeringFlags = 1 | 2;
  rear->MaxSteeringAngle = 20000;
  v.Tractor.Rear->LinkedToOMID = v.Tractor.Front->General.ID;
  Linkage* linkage = GetDefaultLinkage(library, -1);
  linkage->Proportion = -200;
  AddObjectToObjectMap(library, v.Tractor.Rear, kMapLastChild, linkage);
  RecordOf<Unit>(v.Tractor.Unit)->SteeringOverrideFlags = 0x20;
  ObjectMapEntry* front = AddGroup(library, v.Trailer.Unit, -1, -21, 2000000, v.Trailer.Kingpin);
  AddAxleAt(library, front, 0);
  RecordOf<AxleGroup>(front)->SecondarySteeringFlags = 1;
  RecordOf<AxleGroup>(front)->MaxSteeringAngle = 20000;
  if (both) RecordOf<Unit>(v.Trailer.Unit)->SteeringOverrideFlags = 0x20;
  return {v.Vehicle};
}

Built TwoFrontGroups(LibraryFileDetails* library, int32_t tolerant) {
  const auto truck = AddRigidTruck(library);
  ObjectMapEntry* second = AddGroup(library, truck.Unit, -1, -21, -1000000, truck.Front);
  AddAxleAt(library, second, 0);
  return {truck.Unit, true, tolerant};
}

Built DatumPartMissing(LibraryFileDetails* library, int32_t tolerant) {
  const auto truck = AddRigidTruck(library);
  RecordOf<Unit>(truck.Unit)->DatumID = -2;  // a front coupling it lacks
  return {truck.Unit, true, tolerant};
}

// A rear Ackerman group linked to the front one by more linkages than a
// spine unit holds.
Built TooManyLinkages(LibraryFileDetails* library, int32_t tolerant) {
  const auto truck = AddRigidTruck(library);
  AxleGroup* rear = RecordOf<AxleGroup>(truck.Rear);
  rear->General.TypeID = -21;
  rear->SecondarySteeringFlags = 1 | 2;
  truck.Rear->LinkedToOMID = truck.Front->General.ID;
  for (int32_t i = 0; i < 33; ++i) {
    Linkage* linkage = GetDefaultLinkage(library, -1);
    linkage->Angle = 1000 * i;
    linkage->Proportion = -200;
    AddObjectToObjectMap(library, truck.Rear, kMapLastChild, linkage);
  }
  return {truck.Unit, true, tolerant};
}

// A tractor steered through an active steerable front coupling, carried by
// one guided rail bogie at its front or its rear end and by no axles at the
// other end.
Built CouplingSteeredOnOneBogie(LibraryFileDetails* library, bool bogieAtRear) {
  ObjectMapEntry* vehicle = AddVehicle(library, nullptr, -3);
  ObjectMapEntry* unit = AddUnit(library, vehicle, true);
  Unit* record = RecordOf<Unit>(unit);
  record->General.TypeID = -1;
  record->DatumID = -2;
  record->AutoCalcSteering = 0;
  record->MaxVirtualSteeringAngle = 30000;
  record->LockToLockTimeFwd = record->LockToLockTimeRev = 4000;
  ObjectMapEntry* hitch = AddCouplingAt(library, unit, -2, 0);
  Coupling* coupling = RecordOf<Coupling>(hitch);
  coupling->General.TypeID = -4;
  coupling->Capability = -13;
  coupling->Horizontal = 30000;
  AddBogie(library, unit, bogieAtRear ? -2 : -1, 6000000, hitch);
  return {unit, true, 0};
}

// A rigid truck whose front or rear Ackerman group is linked to the other,
// steered, one by two linkages; the linked group's linkages are taken when
// the unit's AutoCalcEFA (front) or AutoCalcERA (rear) says so.
ObjectMapEntry* LinkedTruck(LibraryFileDetails* library, bool frontLinked, int32_t take) {
  const auto truck = AddRigidTruck(library);
  RecordOf<AxleGroup>(truck.Rear)->General.TypeID = -21;
  ObjectMapEntry* linked = frontLinked ? truck.Front : truck.Rear;
  const ObjectMapEntry* steered = frontLinked ? truck.Rear : truck.Front;
  RecordOf<AxleGroup>(linked)->SecondarySteeringFlags = 1;
  linked->LinkedToOMID = steered->General.ID;
  for (int32_t i = 0; i < 2; ++i) {
    Linkage* linkage = GetDefaultLinkage(library, -1);
    linkage->Angle = 10000 * (i + 1);
    linkage->Proportion = -200;
    AddObjectToObjectMap(library, linked, kMapLastChild, linkage);
  }
  Unit* unit = RecordOf<Unit>(truck.Unit);
  (frontLinked ? unit->AutoCalcEFA : unit->AutoCalcERA) = take;
  // Effective axles given by hand where they are not worked out.
  unit->EFAOffset = 0;
  unit->ERAOffset = RigidTruckDimensions{}.Wheelbase;
  return truck.Unit;
}

// Linkages of a linked group are either taken (variable ratio, 1) or only
// counted (2), which a strict build refuses; a rear group keeps the 1 of
// linkages taken before it.
TEST_F(SpineVehicleTest, LinkedGroupsTakeTheirLinkagesOrAreRefused) {
  struct Case {
    const char* what;
    bool frontLinked;
    int32_t take;
    bool frontTakenBefore;
    int32_t status;  // of a strict build
    int32_t variable;
    int32_t primary;
  };
  const Case cases[] = {
      {"front group, linkages taken", true, 1, false, 1, 1, -4},
      {"front group, linkages not taken", true, 0, false, -93, 2, -4},
      {"rear group, linkages taken", false, 1, false, 1, 1, -1},
      {"rear group, linkages not taken", false, 0, false, -94, 2, -1},
      {"rear group not taken after a front group taken", false, 0, true, -53, 1, -4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Library library;
    ObjectMapEntry* unit = LinkedTruck(library, c.frontLinked, c.take);
    if (c.frontTakenBefore) {
      // The front group linked to the rear one as well, its linkages taken.
      const auto groups = Ordered(library, unit, kStructIdAxleGroup);
      ObjectMapEntry* front = groups[0];
      RecordOf<AxleGroup>(front)->SecondarySteeringFlags = 1;
      front->LinkedToOMID = groups[1]->General.ID;
      AddObjectToObjectMap(library, front, kMapLastChild, GetDefaultLinkage(library, -1));
      RecordOf<Unit>(unit)->AutoCalcEFA = 1;
    }
    Spine spine;
    EXPECT_EQ(spine.BuildUnit(library, unit), c.status);
    // A tolerant build goes on past the refusals.
    spine.BuildUnit(library, unit, 1);
    ASSERT_NE(spine.get(), nullptr);
    EXPECT_EQ(spine.Unit(0).VariableLinkedSteering, c.variable);
    EXPECT_EQ(spine.Unit(0).PrimarySteering, c.primary);
    EXPECT_EQ(spine.Unit(0).TotalLinkages, 2);
  }
}

TEST_F(SpineVehicleTest, BuildCodes) {
  struct Case {
    const char* what;
    Built (*make)(LibraryFileDetails*);
    int32_t status;
    int32_t erroneousUnit;
  };
  const Case cases[] = {
      {"two tractors", TwoTractors, -68, 0},
      {"no tractor", LoneSemiTrailer, -67, 0},
      {"one tractor, two units steering a second time",
       [](LibraryFileDetails* l) { return SecondarySteeredUnits(l, true); }, -99, 0},
      {"one tractor, one unit steering a second time",
       [](LibraryFileDetails* l) { return SecondarySteeredUnits(l, false); }, 1, 0},
      {"a tram unit without front group behind one without rear group", TramWithAGap, -84, 2},
      {"pendel sub-axles 500, 0, 600", PendelWithUnequalSpacings, -81, 1},
      {"one wheel of 300 on a track of 400", [](LibraryFileDetails* l) { return TrailerOnWheels(l, 400, 1, 300); },
       -79, 0},
      {"one wheel as wide as the track", [](LibraryFileDetails* l) { return TrailerOnWheels(l, 300, 1, 300); }, 1,
       0},
      {"two wheels of 300 on a track of 500", [](LibraryFileDetails* l) { return TrailerOnWheels(l, 500, 2, 300); },
       -80, 0},
      {"a rear end on a raised axle only", TrailerOnARaisedAxle, -54, 0},
      // A guided group of several axles may not be fixed or Ackerman.
      {"three guided fixed axles", [](LibraryFileDetails* l) { return GuidedGroupOfThree(l, -23); }, -76, 0},
      {"three guided Ackerman axles", [](LibraryFileDetails* l) { return GuidedGroupOfThree(l, -21); }, -76, 0},
      {"three guided axles of type -29", [](LibraryFileDetails* l) { return GuidedGroupOfThree(l, -29); }, -76, 0},
      {"two wheels of 250 filling a track of 500", [](LibraryFileDetails* l) { return TrailerOnWheels(l, 500, 2, 250); },
       1, 0},
      {"kingpin 50 above the fifth wheel, no slope allowed", [](LibraryFileDetails* l) { return RaisedKingpin(l, 0); },
       -95, 2},
      {"kingpin 50 above the fifth wheel over 6,000 within 5 degrees",
       [](LibraryFileDetails* l) { return RaisedKingpin(l, 5); }, 1, 0},
      {"kingpin 50 above the fifth wheel over 6,000 beyond 0.4 degrees",
       [](LibraryFileDetails* l) { return RaisedKingpin(l, 0.4); }, -95, 2},
      {"secondary steering without a linked wheel limit",
       [](LibraryFileDetails* l) { return SecondarySteeringWithoutLimit(l, 0); }, -75, 0},
      {"the same, tolerant", [](LibraryFileDetails* l) { return SecondarySteeringWithoutLimit(l, 1); }, -75, 0},
      {"two front axle groups", [](LibraryFileDetails* l) { return TwoFrontGroups(l, 0); }, -46, 0},
      {"a datum the unit lacks", [](LibraryFileDetails* l) { return DatumPartMissing(l, 0); }, -41, 0},
      {"the same, tolerant", [](LibraryFileDetails* l) { return DatumPartMissing(l, 1); }, 1, 0},
      {"33 linkages", [](LibraryFileDetails* l) { return TooManyLinkages(l, 0); }, -45, 0},
      {"33 linkages, tolerant", [](LibraryFileDetails* l) { return TooManyLinkages(l, 1); }, 1, 0},
      // Steered through the front coupling with no front axles: no guided
      // group carries that end.
      {"coupling-steered, a guided bogie at the rear only",
       [](LibraryFileDetails* l) { return CouplingSteeredOnOneBogie(l, true); }, -66, 0},
      {"coupling-steered, a guided bogie at the front only",
       [](LibraryFileDetails* l) { return CouplingSteeredOnOneBogie(l, false); }, -73, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Library library;
    Settings->ActiveSystemSettings.MaxTrailerSlope = 0;
    const Built built = c.make(library);
    Spine spine;
    int32_t erroneous = 0;
    const int32_t status = built.Unit ? spine.BuildUnit(library, built.Entry, built.Tolerant)
                                      : spine.Build(library, built.Entry, 1.0, 0, &erroneous);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(erroneous, c.erroneousUnit);
  }
}

TEST_F(SpineVehicleTest, ATolerantBuildAppendsTheAxlesOfASecondGroup) {
  Library library;
  const Built built = TwoFrontGroups(library, 1);
  Spine spine;
  ASSERT_EQ(spine.BuildUnit(library, built.Entry, 1), 1);
  const SpineUnit& unit = spine.Unit(0);
  ASSERT_EQ(unit.TotalAxlesFront, 2);
  EXPECT_DOUBLE_EQ(unit.FrontAxles[2].Offset.x - unit.FrontAxles[1].Offset.x, -1000000);
}

TEST_F(SpineVehicleTest, ATolerantBuildKeepsWhatFits) {
  Library library;
  Built built = TooManyLinkages(library, 1);
  Spine spine;
  ASSERT_EQ(spine.BuildUnit(library, built.Entry, 1), 1);
  EXPECT_EQ(spine.Unit(0).TotalLinkages, 32);
  EXPECT_EQ(spine.Unit(0).VariableLinkedSteering, 1);
  EXPECT_EQ(spine.Unit(0).PrimarySteering, -1);
  EXPECT_DOUBLE_EQ(spine.Unit(0).Linkages[32].Angle, 31 * std::numbers::pi / 180);
  EXPECT_DOUBLE_EQ(spine.Unit(0).Linkages[32].Proportion, -0.2);
  // Without its datum part the driver is placed from the spine datum.
  built = DatumPartMissing(library, 1);
  ASSERT_EQ(spine.BuildUnit(library, built.Entry, 1), 1);
  EXPECT_DOUBLE_EQ(spine->PilotOffsetZ, DefaultEyeHeight(RecordOf<Unit>(built.Entry)->General.CategoryID));
}

TEST_F(SpineVehicleTest, ADrawbarSlopesOverItsOwnLength) {
  Library library;
  const auto v = AddTractorFullTrailer(library);
  // The towing eye 1 cm above the hitch, 3 m ahead of the drawbar's pivot.
  RecordOf<Coupling>(v.Eye)->HeightAsPrecedingUnit = 0;
  v.Eye->DistanceZ = 810000;
  Spine spine;
  Settings->ActiveSystemSettings.MaxTrailerSlope = 0;
  EXPECT_EQ(spine.Build(library, v.Vehicle), -95);
  Settings->ActiveSystemSettings.MaxTrailerSlope = 0.5;
  EXPECT_EQ(spine.Build(library, v.Vehicle), 1);
  EXPECT_DOUBLE_EQ(spine.Unit(1).FrontCouplingHeight, 810000);
  EXPECT_DOUBLE_EQ(spine.Unit(2).FrontCouplingHeight, 810000);
  Settings->ActiveSystemSettings.MaxTrailerSlope = 0.1;
  EXPECT_EQ(spine.Build(library, v.Vehicle), -95);
  Settings->ActiveSystemSettings.MaxTrailerSlope = 0;
}

TEST_F(SpineVehicleTest, AHighIdCounterSeedsTheGeneratorWithoutOverflow) {
  Library library;
  const auto truck = AddRigidTruck(library);
  library->CurrentIDCounter = 2000000000;
  Spine spine;
  EXPECT_EQ(spine.Build(library, truck.Vehicle), 1);
}

TEST_F(SpineVehicleTest, ZeroSubaxleSpacingsRepeatAndMirrorTheFirst) {
  Library library;
  const auto truck = AddRigidTruck(library);
  Axle* axle = RecordOf<Axle>(truck.RearAxle);
  axle->TotalSubaxles = 4;
  axle->SubaxleSpacing[1] = 500;
  Spine spine;
  ASSERT_EQ(spine.Build(library, truck.Vehicle, 2.0), 1);
  const SpineAxle& built = spine.Unit(0).RearAxles[1];
  EXPECT_EQ(built.TotalSubaxles, 4);
  for (int32_t i = 1; i <= 3; ++i) EXPECT_DOUBLE_EQ(built.SubaxleSpacing[i], 1000) << i;
}

TEST_F(SpineVehicleTest, ListsLongerThanTheRecordHoldsAreRefused) {
  Library library;
  SemiTrailerDimensions dims;
  dims.Axles = 21;
  dims.AxleSpacing = 100000;
  const auto v = AddTractorSemiTrailer(library, {}, dims);
  Spine spine;
  EXPECT_EQ(spine.BuildUnit(library, v.Trailer.Unit), -1);
  // A tolerant build leaves the extra axles out.
  EXPECT_EQ(spine.BuildUnit(library, v.Trailer.Unit, 1), 1);
  EXPECT_EQ(spine.Unit(0).TotalAxlesRear, 20);

  Axle* axle = RecordOf<Axle>(Ordered(library, v.Trailer.Rear, kStructIdAxle)[0]);
  axle->TotalSubaxles = 40;
  Ordered(library, v.Trailer.Rear, kStructIdAxle)[20]->General.Deleted = 1;
  library->CurrentIDCounter++;
  EXPECT_EQ(spine.BuildUnit(library, v.Trailer.Unit), -1);
  EXPECT_EQ(spine.BuildUnit(library, v.Trailer.Unit, 1), 1);
  EXPECT_EQ(spine.Unit(0).RearAxles[1].TotalSubaxles, 21);
}

TEST_F(SpineVehicleTest, LongNamesAreCut) {
  Library library;
  const auto truck = AddRigidTruck(library);
  const std::u16string name(400, u'n');
  CopyTosChar("test", __LINE__, &RecordOf<Vehicle>(truck.Vehicle)->General.Name, name.c_str());
  Spine spine;
  ASSERT_EQ(spine.Build(library, truck.Vehicle), 1);
  EXPECT_EQ(std::u16string(spine->VehicleName), name.substr(0, 249));
}

// ---------------------------------------------------------------------------
// Explorer mode, capability and properties

TEST_F(SpineVehicleTest, ExplorerModeReportsSuccessWithThePropertiesSoFar) {
  Library library;
  const Built built = TwoTractors(library);
  Spine spine;
  EXPECT_EQ(spine.Build(library, built.Entry, 1.0, 1), 1);
  // A check after the unit loop leaves the capability as it was.
  EXPECT_EQ(spine->SpineVehicleCapability, 1);
  const VehicleProperty* units = PropertyOf(built.Entry, 16);
  ASSERT_NE(units, nullptr);
  EXPECT_EQ(units->Value, 2);
  const VehicleProperty* type = PropertyOf(built.Entry, 17);
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(type->Value, -2);
  EXPECT_EQ(sCharString(type->Text), u"Articulated vehicle");
  ASSERT_NE(PropertyOf(built.Entry, 2), nullptr);
  EXPECT_GT(PropertyOf(built.Entry, 2)->Value, 0);
  // Without explorer mode nothing is written.
  Library other;
  const Built quiet = TwoTractors(other);
  EXPECT_EQ(spine.Build(other, quiet.Entry), -68);
  EXPECT_EQ(PropertyOf(quiet.Entry, 16), nullptr);
}

// A group's axle count is kept as its file (a library, or a drawing's path)
// filed it; the counts the properties add up stay within the int32 range.
TEST_F(SpineVehicleTest, AxleCountsOfAnyFiledSizeAddUpWithinRange) {
  Library library;
  ObjectMapEntry* vehicle = AddVehicle(library, nullptr, -2);
  const Tractor tractor = AddTractor(library, vehicle);
  RecordOf<AxleGroup>(tractor.Front)->TotalAxles = INT32_MAX;
  RecordOf<AxleGroup>(tractor.Rear)->TotalAxles = 3;
  Spine spine;
  spine.Build(library, vehicle, 1.0, 1);
  ASSERT_NE(PropertyOf(vehicle, 3), nullptr);
  EXPECT_EQ(PropertyOf(vehicle, 3)->Value, INT32_MAX);
  ASSERT_NE(PropertyOf(vehicle, 5), nullptr);
  EXPECT_EQ(PropertyOf(vehicle, 5)->Value, INT32_MAX);  // 2^31 - 1 + 3, held to the range
}

// The steered unit's turning radii in the vehicle's properties: the radius
// the steering is worked out from stays as the user gave it, the other one
// is calculated (11 wall to wall, 12 kerb to kerb).
TEST_F(SpineVehicleTest, TheGivenTurningRadiusStaysAndTheOtherIsCalculated) {
  struct Case {
    const char* what;
    int32_t autoCalc;
    int32_t type;
    int16_t given;  // the property holding the user's radius, 0 none
  };
  const Case cases[] = {
      {"from the virtual steering angle", 0, -1, 0},
      {"from the kerb-to-kerb radius", 1, -1, 12},
      {"from the wall-to-wall radius", 1, -2, 11},
      {"from the wheels' lock", 1, -3, 0},
  };
  constexpr int32_t kKerb = 11000000;
  constexpr int32_t kWall = 12500000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Library library;
    RigidTruckDimensions dims;
    dims.KerbRadius = kKerb;
    dims.BodyFront = -1400000;
    dims.BodyLength = 9000000;
    dims.BodyWidth = 2500000;
    const auto truck = AddRigidTruck(library, dims);
    Unit* unit = RecordOf<Unit>(truck.Unit);
    unit->AutoCalcSteering = c.autoCalc;
    unit->AutoCalcType = c.type;
    unit->WallTurnRadius = kWall;
    unit->MaxVirtualSteeringAngle = 30000;
    AxleGroup* front = RecordOf<AxleGroup>(truck.Front);
    front->AngleLimited = 1;
    front->MaxSteeringAngle = 40000;
    Spine spine;
    ASSERT_EQ(spine.Build(library, truck.Vehicle, 1.0, 1), 1);
    const VehicleProperty* wall = PropertyOf(truck.Vehicle, 11);
    const VehicleProperty* kerb = PropertyOf(truck.Vehicle, 12);
    ASSERT_NE(wall, nullptr);
    ASSERT_NE(kerb, nullptr);
    // Calculated radii are those of the spine unit.
    const SpineUnit& steered = spine.Unit(0);
    EXPECT_EQ(wall->Value, c.given == 11 ? kWall : static_cast<int32_t>(steered.CalculatedWallToWallRadius));
    EXPECT_EQ(kerb->Value, c.given == 12 ? kKerb : static_cast<int32_t>(steered.CalculatedKerbToKerbRadius));
    // The body swings wider than the kerbside wheels.
    EXPECT_GT(wall->Value, kerb->Value);
    EXPECT_GT(kerb->Value, 0);
  }
}

// The nose of a unit steered at its front axles is as long as the widest of
// those axles' tracks; an aircraft's is three eighths of the distance from
// its steered axle to its effective axle (here the 5 m wheelbase), 1.875 m.
// It is held negative.
TEST_F(SpineVehicleTest, TheSteeredUnitsNoseIsItsWidestFrontTrackOrAnAircraftsWheelbaseShare) {
  struct Case {
    const char* what;
    int32_t type;  // of the vehicle record
    double nose;
  };
  for (const Case& c : {Case{"truck", -3, -2400000}, Case{"aircraft", -5, -1875000}}) {
    SCOPED_TRACE(c.what);
    Library library;
    RigidTruckDimensions dims;
    dims.AxleWheels.Track = 2400000;
    const auto truck = AddRigidTruck(library, dims);
    RecordOf<Vehicle>(truck.Vehicle)->General.TypeID = c.type;
    // A wider rear axle does not count: it is not steered.
    RecordOf<Axle>(truck.RearAxle)->Track = 2600000;
    Spine spine;
    ASSERT_EQ(spine.Build(library, truck.Vehicle), 1);
    ASSERT_EQ(spine.Unit(0).PrimarySteering, -1);
    EXPECT_DOUBLE_EQ(spine.Unit(0).EFNoseLength, c.nose);
  }
}

TEST_F(SpineVehicleTest, TheCapabilityIsZeroAfterAUnitFailsOrAGuidedGroupFollows) {
  Library library;
  // A guided trailer bogie behind the tractor's steered groups.
  const auto v = AddTractorSemiTrailer(library);
  RecordOf<AxleGroup>(v.Trailer.Rear)->General.ClassificationID = -1;
  RecordOf<AxleGroup>(v.Trailer.Rear)->General.TypeID = -22;
  Spine spine;
  int32_t erroneous = 0;
  EXPECT_EQ(spine.Build(library, v.Vehicle, 1.0, 0, &erroneous), -69);
  EXPECT_EQ(erroneous, 2);
  EXPECT_EQ(spine->SpineVehicleCapability, 0);
  EXPECT_EQ(spine.Build(library, v.Vehicle, 1.0, 1, &erroneous), 1);
  EXPECT_EQ(spine->SpineVehicleCapability, 0);

  // A unit that fails.
  RecordOf<AxleGroup>(v.Trailer.Rear)->General.ClassificationID = -2;
  RecordOf<AxleGroup>(v.Trailer.Rear)->General.TypeID = -23;
  Axle* axle = RecordOf<Axle>(Ordered(library, v.Trailer.Rear, kStructIdAxle)[0]);
  axle->TotalWheels = 1;
  EXPECT_EQ(spine.Build(library, v.Vehicle, 1.0, 0, &erroneous), -79);
  EXPECT_EQ(spine->SpineVehicleCapability, 0);
}

TEST_F(SpineVehicleTest, CouplingsAreCheckedAcrossUnitsAndTheFirstFailingUnitReported) {
  Library library;
  // The middle trailer has no fifth wheel, the last no kingpin.
  const auto v = AddTractorTwoSemiTrailers(library);
  v.First.FifthWheel->ObjectStatus = -2;
  v.Second.Kingpin->ObjectStatus = -2;
  Spine spine;
  int32_t erroneous = 0;
  EXPECT_EQ(spine.Build(library, v.Vehicle, 1.0, 0, &erroneous), -58);
  EXPECT_EQ(erroneous, 2);

  // A kingpin on a towing hitch.
  v.First.FifthWheel->ObjectStatus = -1;
  v.Second.Kingpin->ObjectStatus = -1;
  RecordOf<Coupling>(v.First.FifthWheel)->General.TypeID = -3;
  RecordOf<Coupling>(v.Second.Kingpin)->General.TypeID = -2;
  EXPECT_EQ(spine.Build(library, v.Vehicle, 1.0, 0, &erroneous), -89);
  EXPECT_EQ(erroneous, 3);
  // A generic coupling goes with any.
  RecordOf<Coupling>(v.Second.Kingpin)->General.TypeID = -1;
  EXPECT_EQ(spine.Build(library, v.Vehicle), 1);
}

TEST_F(SpineVehicleTest, PropertyValuesAndTheTableLimit) {
  Library library;
  ObjectMapEntry* vehicle = AddVehicle(library, nullptr);
  EXPECT_EQ(SetVehicleProperty(1, vehicle, 5, 3, 3.0e9, 0, u"big"), 1);
  EXPECT_EQ(PropertyOf(vehicle, 5)->Value, 0);
  SetVehicleProperty(1, vehicle, 5, 3, -1234.9, 1, nullptr);
  EXPECT_EQ(PropertyOf(vehicle, 5)->Value, -1234);
  EXPECT_EQ(PropertyOf(vehicle, 5)->Extra, 1);
  EXPECT_EQ(sCharString(PropertyOf(vehicle, 5)->Text), u"");
  for (int16_t id = 100; id < 130; ++id) SetVehicleProperty(1, vehicle, id, 2, id, 0, nullptr);
  // 31 in use: the 32nd id finds no room, an id in use is overwritten.
  SetVehicleProperty(1, vehicle, 200, 2, 1, 0, nullptr);
  EXPECT_EQ(PropertyOf(vehicle, 200), nullptr);
  EXPECT_EQ(RecordOf<Vehicle>(vehicle)->Properties[kVehiclePropertySlots - 1].PropertyID, 0);
  SetVehicleProperty(1, vehicle, 129, 2, 7, 0, nullptr);
  EXPECT_EQ(PropertyOf(vehicle, 129)->Value, 7);
  // Disabled, or on an entry that is no vehicle: nothing.
  SetVehicleProperty(0, vehicle, 129, 2, 8, 0, nullptr);
  EXPECT_EQ(PropertyOf(vehicle, 129)->Value, 7);
}

// The axle layout of a rigid truck in its properties (library units): its
// Ackerman front group of two axles at 0 and 1,400,000 ahead, its rear axle
// 5,000,000 behind the first, every track 2,500,000.
// The lengths are written in library units whatever scale the vehicle is
// built at; a scale of 0 counts as 1.
TEST_F(SpineVehicleTest, AxleLayoutProperties) {
  struct Case {
    int16_t id;
    int32_t value;
  };
  const Case cases[] = {
      {3, 2},        {4, 1},        {5, 3},        // the tractor's axles, front, rear and together
      {14, 5000000},  // the last front axle to the first rear axle
      {15, 6400000},  // the first front axle to the last rear axle
      {20, 2500000}, {21, 2500000},  // the widest tracks
  };
  for (double factor : {1.0, 2.0, 0.0}) {
    SCOPED_TRACE(factor);
    Library library;
    const auto truck = AddRigidTruck(library);
    AddAxleAt(library, truck.Front, -1400000);
    Spine spine;
    ASSERT_EQ(spine.Build(library, truck.Vehicle, factor, 1), 1);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.id);
      const VehicleProperty* property = PropertyOf(truck.Vehicle, c.id);
      ASSERT_NE(property, nullptr);
      EXPECT_EQ(property->Value, c.value);
    }
  }
}

TEST_F(SpineVehicleTest, EvenlySpacedAxlesArePlacedInTheMap) {
  Library library;
  const auto v = AddTractorSemiTrailer(library);
  for (int32_t position : {-2, -1}) {
    SCOPED_TRACE(position);
    AxleGroup* group = RecordOf<AxleGroup>(v.Trailer.Rear);
    group->Position = position;
    group->EvenlySpaced = 1;
    group->Spacing = 1300000;
    const auto axles = Ordered(library, v.Trailer.Rear, kStructIdAxle);
    axles[0]->DistanceX = 77;
    axles[2]->DistanceY = 5;
    EXPECT_EQ(PositionEvenlySpacedAxles(library, v.Trailer.Rear), 1);
    const int32_t sign = position == -1 ? -1 : 1;
    EXPECT_EQ(axles[0]->DistanceX, 77);
    EXPECT_EQ(axles[1]->DistanceX, sign * 1300000);
    EXPECT_EQ(axles[2]->DistanceX, sign * 2600000);
    EXPECT_EQ(axles[2]->DistanceY, 0);
    EXPECT_EQ(axles[2]->MyFeatureID, -102);
  }
}

TEST_F(SpineVehicleTest, ALastUnitWithoutRearCouplingOrAxlesEndsAMetreBehind) {
  Library library;
  ObjectMapEntry* vehicle = AddVehicle(library, nullptr, -3);
  AddTractor(library, vehicle);
  ObjectMapEntry* towbar = AddTrailerUnit(library, vehicle, -5);
  RecordOf<Coupling>(AddCouplingAt(library, towbar, -2, 0))->HeightAsPrecedingUnit = 1;
  Spine spine;
  ASSERT_EQ(spine.Build(library, vehicle, 0.001), 1);
  EXPECT_DOUBLE_EQ(spine.Unit(1).RearCouplingOffset, 1.0);
}

TEST_F(SpineVehicleTest, TheEffectiveTrackOfAnAxleByItsWheels) {
  struct Case {
    const char* what;
    int32_t type, category, placement, wheels, subaxles;
    double track, tyre, stub;
    int32_t flags;
    double expected;
  };
  const Case cases[] = {
      {"pendel: the sub-axle spacings", -31, -3, -41, 4, 4, 2000, 300, 50, 0, 1500},
      {"pendel of one sub-axle", -31, -3, -41, 4, 1, 2000, 300, 50, 0, 0},
      {"rail wheels: the track", -22, -1, -41, 2, 1, 1435, 100, 0, 0, 1435},
      {"evenly spaced, one wheel", -23, -3, -42, 1, 1, 2000, 300, 0, 0, 0},
      {"evenly spaced", -23, -3, -42, 3, 1, 2000, 300, 0, 0, 1700},
      {"placement -43", -23, -3, -43, 4, 1, 2000, 300, 0, 0, 900},
      {"at the wheel spacing", -23, -3, -46, 4, 1, 2000, 300, 0, 0, 1700},
      {"Ackerman", -21, -3, -41, 4, 1, 2000, 300, 50, 0, 1300},
      {"drawbar, wheels turn", -32, -3, -41, 3, 1, 2000, 300, 50, 0, 1300},
      {"fixed, self-steering", -23, -3, -41, 4, 1, 2000, 300, 50, 1, 1300},
      {"fixed", -23, -3, -41, 4, 1, 2000, 300, 50, 0, 1700},
      // Any wheel count a file may hold: (2^31 - 1 + 1) / 2 wheels a side.
      {"Ackerman, the largest count", -21, -3, -41, INT32_MAX, 1, 2000, 300, 50, 0, 2000 - 1073741824.0 * 300 - 100},
      {"placement -43, the smallest count", -23, -3, -43, INT32_MIN, 1, 2000, 300, 0, 0, -2147483649.0 * 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SpineAxle axle{};
    axle.Type = c.type;
    axle.Category = c.category;
    axle.WheelPlacement = c.placement;
    axle.TotalWheels = c.wheels;
    axle.TotalSubaxles = c.subaxles;
    for (int32_t i = 1; i < c.subaxles; ++i) axle.SubaxleSpacing[i] = 500;
    axle.Track = c.track;
    axle.TyreWidth = c.tyre;
    axle.StubAxleLength = c.stub;
    axle.Flags = c.flags;
    EXPECT_DOUBLE_EQ(GetEffectiveSpineAxleTrack(&axle), c.expected);
  }
}

TEST_F(SpineVehicleTest, CapabilitiesAndMapEntriesOfASpine) {
  Library library;
  const auto tram = AddTram(library);
  const auto truck = AddRigidTruck(library);
  int32_t rearSteered = 9;
  int32_t secondary = 9;
  // A tram has no steered unit: not rear steered.
  EXPECT_EQ(GetVehicleCapabilities(tram.Vehicle, &rearSteered, &secondary), 1);
  EXPECT_EQ(rearSteered, 0);
  EXPECT_EQ(secondary, 0);
  RecordOf<Unit>(truck.Unit)->LockToLockTimeFwd = 0;
  EXPECT_EQ(GetVehicleCapabilities(truck.Vehicle, &rearSteered, &secondary), 0);

  Spine spine;
  ASSERT_EQ(spine.Build(library, tram.Vehicle), 1);
  spine->VehicleEntry = nullptr;
  spine.Unit(1).UnitEntry = nullptr;
  EXPECT_EQ(GetSpineVehiclesOMEntry(library, spine.get()), tram.Vehicle);
  EXPECT_EQ(spine->VehicleEntry, tram.Vehicle);
  EXPECT_EQ(GetSpineUnitsOMEntry(library, &spine.Unit(1)), tram.Second);
  EXPECT_EQ(spine.Unit(1).UnitEntry, tram.Second);
  spine.Unit(1).UnitOMID = 424242;
  spine.Unit(1).UnitEntry = nullptr;
  EXPECT_EQ(GetSpineUnitsOMEntry(library, &spine.Unit(1)), nullptr);
}

// ---------------------------------------------------------------------------
// The library's services that build spines

TEST_F(SpineVehicleTest, PilotLocationsOfOldDataAreMeasuredFromTheRealSteering) {
  Library library;
  const auto truck = AddRigidTruck(library);
  Unit* unit = RecordOf<Unit>(truck.Unit);
  unit->DistanceX = 1000;
  truck.Front->DistanceX = 250;
  EXPECT_EQ(ValidatePilotLocations(library), 1);
  EXPECT_EQ(unit->DistanceX, 250 - 1000);
}

TEST_F(SpineVehicleTest, OldLinkageOffsetsAreMeasuredFromTheRealSteeredAxle) {
  Library library;
  const auto v = AddTractorSemiTrailer(library);
  // The tractor's spine datum half a metre ahead of its steered axle.
  AddCouplingAt(library, v.Tractor.Unit, -2, -500000, v.Tractor.Front);
  Linkage* offset = GetDefaultLinkage(library, -1);
  offset->ProportionBasis = -3;
  offset->Proportion = 2000;
  AddObjectToObjectMap(library, v.Tractor.Front, kMapLastChild, offset);
  ReadStreamDetails reader{};
  reader.Status = 1;
  reader.DataVersion = 80000;
  EXPECT_EQ(ValidateLinkages(library, &reader), 1);
  EXPECT_EQ(reader.Status, 1);
  EXPECT_EQ(offset->Proportion, 2000 - 500000);
}

TEST_F(SpineVehicleTest, TheWingMirrorIsPlacedByTheRealSpine) {
  Library library;
  TractorDimensions dims;
  const auto v = AddTractorSemiTrailer(library, dims);
  ObjectMapEntry* body = Ordered(library, v.Tractor.Unit, kStructIdShapeGroup)[0];
  ObjectMapEntry* mirror = Place(AddShape(library, body, -61), 0, body);
  Spine spine;
  ASSERT_EQ(spine.BuildUnit(library, v.Tractor.Unit), 1);
  Shape drawn{};
  sPoint position{9, 9, 9};
  ASSERT_EQ(CalculateDefaultValues(RecordOf<Shape>(mirror), mirror, spine.get(), &drawn, &position), 1);
  // The body starts 1.4 m ahead of the front axle: the default driver sits
  // 0.1 m behind it, his eye 0.6 m off the centre line of the 2.5 m cab, so
  // the mirror 0.65 m ahead of him, beside the cab.
  EXPECT_NEAR(position.x, 100000 - 650000, 1e-6);
  EXPECT_NEAR(position.y, 150000 + 1250000, 1e-6);
  EXPECT_EQ(position.z, 0);
}

}  // namespace

// The coupling-type check reads every coupling, inactive ones too: a rear
// coupling records its type, every other coupling of a later unit must match
// the type last recorded, and a unit without a rear coupling passes the
// recorded type on to the unit behind it.
TEST_F(SpineVehicleTest, CouplingTypesCarryOverInactiveCouplingsAndUnitsWithoutARearCoupling) {
  struct Case {
    const char* what;
    int32_t fifthWheelPosition;  // the middle trailer's rear coupling, made inactive
    int32_t fifthWheelType;
    int32_t secondKingpinType;
    int32_t status;
    int32_t erroneous;
  };
  // The tractor's fifth wheel and the middle trailer's kingpin are type -3.
  const Case cases[] = {
      // The inactive fifth wheel records -2, so a kingpin of -2 matches; the
      // missing active rear coupling is what fails, after the type check.
      {"inactive rear coupling of another type, matching kingpin", -3, -2, -2, -58, 0},
      {"inactive rear coupling of another type, kingpin of the tractor's type", -3, -2, -3, -89, 3},
      // Moved to the front, the inactive coupling is checked against the
      // tractor's -3 and the middle trailer has no rear coupling: -3 goes on.
      {"inactive front coupling of the tractor's type, kingpin of it", -2, -3, -3, -58, 0},
      {"inactive front coupling of the tractor's type, kingpin of another", -2, -3, -2, -89, 3},
      {"inactive front coupling of another type", -2, -2, -3, -89, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Library library;
    const auto v = AddTractorTwoSemiTrailers(library);
    RecordOf<Coupling>(v.Tractor.Coupling)->General.TypeID = -3;
    RecordOf<Coupling>(v.First.Kingpin)->General.TypeID = -3;
    v.First.FifthWheel->ObjectStatus = -2;
    RecordOf<Coupling>(v.First.FifthWheel)->Position = c.fifthWheelPosition;
    RecordOf<Coupling>(v.First.FifthWheel)->General.TypeID = c.fifthWheelType;
    RecordOf<Coupling>(v.Second.Kingpin)->General.TypeID = c.secondKingpinType;
    Spine spine;
    int32_t erroneous = 0;
    EXPECT_EQ(spine.Build(library, v.Vehicle, 1.0, 0, &erroneous), c.status);
    if (c.status == -89) {
      EXPECT_EQ(erroneous, c.erroneous);
    }
  }
}

// A unit's rear coupling may stand before its front coupling among its
// records: the front coupling is still held against the rear coupling of the
// unit ahead, and the unit's own rear coupling against the unit behind.
TEST_F(SpineVehicleTest, ACouplingOrderWithTheRearFirstChecksTheFrontAgainstTheUnitAhead) {
  struct Case {
    const char* what;
    int32_t kingpinType;  // the middle trailer's front coupling
    int32_t status;
    int32_t erroneous;
  };
  // The tractor's fifth wheel is type -3, the middle trailer's own fifth
  // wheel and the last trailer's kingpin -2.
  const Case cases[] = {
      {"kingpin of the tractor's type", -3, 1, 0},
      {"kingpin of the middle trailer's own rear type", -2, -89, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Library library;
    const auto v = AddTractorTwoSemiTrailers(library);
    RecordOf<Coupling>(v.Tractor.Coupling)->General.TypeID = -3;
    RecordOf<Coupling>(v.First.Kingpin)->General.TypeID = c.kingpinType;
    RecordOf<Coupling>(v.First.FifthWheel)->General.TypeID = -2;
    RecordOf<Coupling>(v.Second.Kingpin)->General.TypeID = -2;
    std::swap(v.First.Kingpin->ObjectOrder, v.First.FifthWheel->ObjectOrder);
    ASSERT_EQ(Ordered(library, v.First.Unit, kStructIdCoupling).front(), v.First.FifthWheel);
    Spine spine;
    int32_t erroneous = 0;
    EXPECT_EQ(spine.Build(library, v.Vehicle, 1.0, 0, &erroneous), c.status);
    EXPECT_EQ(erroneous, c.erroneous);
  }
}

}  // namespace drv_spine_vehicle_test
}  // namespace
