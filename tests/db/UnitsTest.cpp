// Units: their default, datums, the default driver position, the fix-ups
// after reading older data and the conversion of legacy unit descriptions.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "EngineFixture.h"
#include "LibraryBuilder.h"
#include "SpineVehicle.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Text.h"
#include "clay/CLAY_sChar.h"
#include "db/DB_Components.h"
#include "db/DB_FileReadPaths.h"
#include "db/DB_Stream.h"

using library_builder::Library;
using library_builder::Ordered;
using library_builder::Place;
using library_builder::RecordOf;
using testing_support::EngineTest;

namespace {

// Allocation and release calls take this tag together with a line number, so each block made here
// carries this test's name.
constexpr char kTest[] = "UnitsTest";

// A spine vehicle of one unit, filled by hand as the spine build would.
SpineVehicle* NewSpine(LibraryFileDetails* library, int32_t unitOMID) {
  // The block is sized for the vehicle's header plus one unit, and SpineUnitsOf gives access to
  // that unit. Whoever receives the spine owns it: it goes back through FakeDropSpineVehicle or,
  // where no slot is involved, through ReleaseMemory.
  auto* spine = static_cast<SpineVehicle*>(AllocateMemory(kStructIdSpineVehicle, SpineVehicleBytes(1), kTest, __LINE__));
  spine->Header.Parent = library;
  spine->NumberOfSpines = 1;
  spine->DBUToDUFactor = 1.0;
  SpineUnitsOf(spine)[0].UnitOMID = unitOMID;
  return spine;
}

// Stand-ins of the spine build's slots.
struct SpineSlots {
  // Copied into the spine unit by FakeValidateSpineUnit; -4 makes the pilot test take the rear
  // group as the steered one.
  int32_t primarySteering = -1;
  // Returned by FakeValidateSpineUnit. A value other than 1, such as the 7 used below, shows
  // whether the engine hands the slot's result on.
  int32_t status = 1;
  // Copied into the unit by FakeBuildSpineVehicle. With 300 here, a linkage proportion of 2000
  // given as a length ends as -2300.
  double efSteeredAxleOffset = 0;
  int32_t rearSteered = 0;
  // When false, the built spine names unit -7, so a search of the spine for the vehicle's real
  // unit finds nothing.
  bool unitFound = true;
  // Counts the spines given back, so that a test can tell that the engine drops what it was
  // handed.
  int32_t drops = 0;
} spineSlots;

// The engine calls this through an untyped slot, so the parameter list has to match the slot's
// call exactly. The spine is handed over even when the status reports something other than 1, and
// the caller still has to drop it.
int32_t FakeValidateSpineUnit(LibraryFileDetails* library, int32_t unitOMID, SpineVehicle** spine, int32_t, int32_t) {
  *spine = NewSpine(library, unitOMID);
  // The spine unit's steering and the status returned are set separately, so a test can combine an
  // odd status with usable data.
  SpineUnitsOf(*spine)[0].PrimarySteering = spineSlots.primarySteering;
  return spineSlots.status;
}
// Builds a spine for whichever vehicle is asked for, from the first unit in the vehicle's order;
// further units are left out. A vehicle without units gives the same id, -7, as a unit that is not
// found, and the result is still 1.
int32_t FakeBuildSpineVehicle(int32_t, LibraryFileDetails* library, int32_t vehicleOMID, double, int32_t,
                              SpineVehicle** spine, int32_t*, int32_t) {
  // One spine unit: the vehicle's first unit.
  ObjectMapEntry* vehicle = FindObjectMapStruct(library, vehicleOMID);
  ObjectMapEntry* unit = GetNextOrderedChild(library, vehicle, 0, kStructIdUnit, nullptr);
  *spine = NewSpine(library, spineSlots.unitFound && unit ? unit->General.ID : -7);
  SpineUnitsOf(*spine)[0].EFSteeredAxleOffset = spineSlots.efSteeredAxleOffset;
  SpineUnitsOf(*spine)[0].RearSteered = spineSlots.rearSteered;
  return 1;
}
// Releases the block that NewSpine allocated and counts the call. The spine must not be touched
// afterwards.
int32_t FakeDropSpineVehicle(SpineVehicle* spine) {
  ++spineSlots.drops;
  ReleaseMemory(spine, kTest, __LINE__);
  return 1;
}

// Writes straight into the slot table of the global Settings, so the change outlasts the test
// unless TearDown clears it. Casting through void* drops the signature, and the compiler can no
// longer check that a function fits its slot.
void SetSlot(int32_t number, void* function) { *SlotCell(Settings, number) = reinterpret_cast<SlotFn>(function); }

// Tests that reach the spine build call InstallSpineSlots first. SetUp resets the values the fakes
// answer with, and TearDown empties the slots whether or not the test had filled them.
class UnitsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The values are shared by the whole file. Without this reset, a status of 7 or a cleared
    // unitFound would carry over into the next test.
    spineSlots = SpineSlots{};
  }
  void TearDown() override {
    // The slots are emptied while the base fixture is still set up, since SetSlot works through
    // Settings.
    for (int32_t number : {slot::ValidateSpineUnit, slot::BuildSpineVehicle, slot::DropSpineVehicle})
      SetSlot(number, nullptr);
    EngineTest::TearDown();
  }
  void InstallSpineSlots() {
    SetSlot(slot::ValidateSpineUnit, reinterpret_cast<void*>(FakeValidateSpineUnit));
    SetSlot(slot::BuildSpineVehicle, reinterpret_cast<void*>(FakeBuildSpineVehicle));
    SetSlot(slot::DropSpineVehicle, reinterpret_cast<void*>(FakeDropSpineVehicle));
  }
};

// Runs the same checks for a tractor (1) and a trailer (0). The two differ in their type, their
// datum and the front axle flag, which equals the argument; the remaining defaults are the same
// for both.
TEST_F(UnitsTest, DefaultTractorAndTrailer) {
  Library library;
  for (int32_t tractor : {1, 0}) {
    SCOPED_TRACE(tractor);
    const Unit* unit = GetDefaultUnit(library, tractor);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->General.TypeID, tractor ? -1 : -2);
    EXPECT_EQ(unit->DatumID, tractor ? -1 : -2);
    EXPECT_EQ(unit->FrontAxle, tractor);
    EXPECT_EQ(unit->RearAxle, 1);
    EXPECT_EQ(unit->Flags, 1);
    EXPECT_EQ(unit->LockToLockTimeFwd, 4000);
    EXPECT_EQ(unit->LockToLockTimeRev, 4000);
    EXPECT_EQ(unit->SecondarySteeringLtoLTime, 8000);
    EXPECT_EQ(unit->KerbTurnBasis, -2);
    EXPECT_EQ(unit->WallTurnBasis, -5);
    EXPECT_EQ(unit->AutoCalcSteering, 1);
    EXPECT_EQ(unit->AutoCalcType, -1);
    EXPECT_EQ(unit->AutoCalcEFA, 1);
    EXPECT_EQ(unit->AutoCalcERA, 1);
    EXPECT_EQ(unit->MinManualLinkage, -1);
    EXPECT_EQ(unit->MaxManualLinkage, 1);
    EXPECT_EQ(unit->DefaultTemplateTransitionType, 3);
    EXPECT_EQ(sCharString(unit->General.Name), u"(Unnamed)");
    // The counter holds the last id given out, so a match straight after the call shows that the
    // unit took a fresh id.
    EXPECT_EQ(unit->General.ID, library->CurrentIDCounter);
    // The record counts one use although it has not been put into the object map yet.
    EXPECT_EQ(unit->General.UseCount, 1);
  }
}

// A trailer measured from its kingpin: rear group 9 m, rear coupling 10 m
// and body 1 m ahead, no front axle group.
struct Trailer {
  ObjectMapEntry* Unit;
  ObjectMapEntry* Kingpin;
  ObjectMapEntry* Rear;
  ObjectMapEntry* Hitch;
  ObjectMapEntry* Body;
};
// Distances are in millionths of a metre and grow towards the rear, so the body ahead of the
// kingpin has a negative one. The parts are placed from the kingpin, which makes each DistanceX
// also the offset from the trailer's datum.
Trailer AddTrailer(LibraryFileDetails* library) {
  Trailer t{};
  ObjectMapEntry* vehicle = library_builder::AddVehicle(library, library);
  t.Unit = library_builder::AddUnit(library, vehicle, false);
  t.Kingpin = Place(library_builder::AddCoupling(library, t.Unit, -2), 0);
  t.Rear = Place(library_builder::AddAxleGroup(library, t.Unit, -2, false), 9000000, t.Kingpin);
  t.Hitch = Place(library_builder::AddCoupling(library, t.Unit, -3), 10000000, t.Kingpin);
  t.Body = Place(library_builder::AddShapeGroup(library, t.Unit), -1000000, t.Kingpin);
  return t;
}

// Datum ids are not the type ids of the parts: datum -5 finds the coupling of type -3, and datum
// -4 the axle group of type -2. Datum 0 and a null unit both give 0 instead of an id.
TEST_F(UnitsTest, ReferenceDatumsByDatumID) {
  Library library;
  const Trailer t = AddTrailer(library);
  // AddTrailer makes no front axle group, so datum -1 needs one added here.
  ObjectMapEntry* front = library_builder::AddAxleGroup(library, t.Unit, -1, false);
  EXPECT_EQ(GetReferenceDatumOMID(library, t.Unit, -5), t.Hitch->General.ID);
  EXPECT_EQ(GetReferenceDatumOMID(library, t.Unit, -4), t.Rear->General.ID);
  EXPECT_EQ(GetReferenceDatumOMID(library, t.Unit, -2), t.Kingpin->General.ID);
  EXPECT_EQ(GetReferenceDatumOMID(library, t.Unit, -1), front->General.ID);
  EXPECT_EQ(GetReferenceDatumOMID(library, t.Unit, 0), 0);
  EXPECT_EQ(GetReferenceDatumOMID(library, nullptr, -2), 0);
  // Of several, the last one walked.
  ObjectMapEntry* second = library_builder::AddCoupling(library, t.Unit, -3);
  // The second rear coupling comes later in the walk and replaces the first as the answer; the
  // search does not stop at its first match.
  EXPECT_EQ(GetReferenceDatumOMID(library, t.Unit, -5), second->General.ID);
}

// The offset is found by following FromOMID from part to part. A result of -1 reports a chain that
// cannot be followed, and must reach the caller instead of being taken for an offset.
TEST_F(UnitsTest, TheDatumOffsetPassesABrokenChainOn) {
  Library library;
  const Trailer t = AddTrailer(library);
  sPoint offset{};
  // The trailer's datum is its kingpin, its own spine datum.
  EXPECT_EQ(ReferenceDatumOffsetFromSpineDatum(library, t.Unit, &offset, 1.0, nullptr), 1);
  EXPECT_EQ(offset.x, 0);
  // The datum id is written directly into the record, so the parts stay measured from the kingpin.
  // The rear group is now the datum, and its distance of 9,000,000 becomes the offset.
  RecordOf<Unit>(t.Unit)->DatumID = -4;
  EXPECT_EQ(ReferenceDatumOffsetFromSpineDatum(library, t.Unit, &offset, 1.0, nullptr), 1);
  EXPECT_EQ(offset.x, 9000000);
  // An id of 0 refers to no entry, which cuts the chain between the rear group and the kingpin.
  t.Rear->FromOMID = 0;
  EXPECT_EQ(ReferenceDatumOffsetFromSpineDatum(library, t.Unit, &offset, 1.0, nullptr), -1);
  // A coupling is passed where a unit is expected, and this is answered with -1 as well.
  EXPECT_EQ(ReferenceDatumOffsetFromSpineDatum(library, t.Kingpin, &offset, 1.0, nullptr), -1);
}

// The new datum lies 9,000,000 behind the old one, and that amount comes off each distance: the
// rear group goes from 9,000,000 to 0, the kingpin from 0 to -9,000,000, the hitch from 10,000,000
// to 1,000,000 and the body from -1,000,000 to -10,000,000.
TEST_F(UnitsTest, ChangingTheDatumReExpressesWhatTheUnitHas) {
  Library library;
  const Trailer t = AddTrailer(library);
  ASSERT_EQ(ChangeReferenceDatumID(library, t.Unit, -4), 1);
  EXPECT_EQ(RecordOf<Unit>(t.Unit)->DatumID, -4);
  struct Expected {
    ObjectMapEntry* entry;
    int32_t x;
  };
  for (const Expected& e : {Expected{t.Rear, 0}, Expected{t.Kingpin, -9000000}, Expected{t.Hitch, 1000000},
                            Expected{t.Body, -10000000}}) {
    // For the rear group this means being measured from itself, which is how a datum is marked as
    // the end of the chain.
    EXPECT_EQ(e.entry->FromOMID, t.Rear->General.ID);
    EXPECT_EQ(e.entry->DistanceX, e.x);
    sPoint offset{};
    // Following the chain has to give the same value as the stored distance, since each part is
    // now one step from the datum.
    EXPECT_EQ(CalcOffsetFromDatum(library, e.entry, &offset, 1.0), 1);
    EXPECT_EQ(offset.x, e.x);
  }

  // A datum the unit does not have: nothing changes.
  EXPECT_EQ(ChangeReferenceDatumID(library, t.Unit, -1), -41);
  EXPECT_EQ(RecordOf<Unit>(t.Unit)->DatumID, -4);
  EXPECT_EQ(t.Kingpin->FromOMID, t.Rear->General.ID);
  // A broken chain is reported; what could be worked out is.
  t.Body->FromOMID = 0;
  // The result is the same -41 as for a missing datum, but here the unit has been partly changed:
  // the hitch is back at 1,000,000 + 9,000,000 from the kingpin, while the body keeps its cut
  // chain. A caller cannot tell the two outcomes apart by the result alone.
  EXPECT_EQ(ChangeReferenceDatumID(library, t.Unit, -2), -41);
  EXPECT_EQ(t.Hitch->FromOMID, t.Kingpin->General.ID);
  EXPECT_EQ(t.Hitch->DistanceX, 10000000);
  EXPECT_EQ(t.Body->FromOMID, 0);
}

// Calls the function with a spine made by hand, so no slots are needed. The three cases cover the
// eye height by category, the fallback height and a lateral place that has already been set.
TEST_F(UnitsTest, DefaultDriverPosition) {
  Library library;
  ObjectMapEntry* vehicle = library_builder::AddVehicle(library, library);
  ObjectMapEntry* unit = library_builder::AddUnit(library, vehicle, true);
  Place(library_builder::AddAxleGroup(library, unit, -1), 0);
  SpineVehicle* spine = NewSpine(library, unit->General.ID);
  // A factor other than 1 shows which lengths are scaled. The overhang of 700 is divided by 0.5
  // and counts as 1,400, while the adjustment of 1000 counts as it is, written as 500 / 0.5 below.
  // Together, x is 1,500,000 - 1,000 - 1,400 = 1,497,600.
  spine->DBUToDUFactor = 0.5;
  // This refers into the spine's own block and is valid until the spine is released at the end of
  // the test.
  SpineUnit& first = SpineUnitsOf(spine)[0];
  first.OffsetAdjustment = {1000, 0, 0};
  first.FrontOverhang = 700;
  struct Case {
    const char* what;
    int32_t category;
    int32_t pilotY;
    sPoint expected;
  };
  const Case cases[] = {
      {"a double decker's driver", -25, 0, {1500000 - 500 / 0.5 - 700 / 0.5, 600000, 1920000}},
      {"a category without a height of its own", -44, 0, {1497600, 600000, 1200000}},
      {"a lateral place that is set stays", -25, 750000, {1497600, 123, 1920000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Unit* record = RecordOf<Unit>(unit);
    record->General.CategoryID = c.category;
    record->DistanceY = c.pilotY;
    // The 123 shows whether y is written: a DistanceY of 0 in the record brings the default
    // 600,000, and any other case, here 750,000, leaves the caller's value alone.
    sPoint position{0, 123, 0};
    ASSERT_EQ(CalculateDefaultDriverPosition(unit, spine, &position), 1);
    EXPECT_DOUBLE_EQ(position.x, c.expected.x);
    EXPECT_DOUBLE_EQ(position.y, c.expected.y);
    EXPECT_DOUBLE_EQ(position.z, c.expected.z);
  }
  ReleaseMemory(spine, kTest, __LINE__);
}

// Checks three categories with heights of their own, then -44 and 1001, which both come out at
// 1,200,000, the height the driver position test uses for a category without an entry.
TEST_F(UnitsTest, EyeHeightsOfTheTable) {
  EXPECT_EQ(DefaultEyeHeight(-57), 1100000);
  EXPECT_EQ(DefaultEyeHeight(-46), 12500000);
  EXPECT_EQ(DefaultEyeHeight(-78), 1400000);
  EXPECT_EQ(DefaultEyeHeight(-44), 1200000);
  EXPECT_EQ(DefaultEyeHeight(1001), 1200000);
}

// A legacy unit description.
OldSweptonUnit Legacy(bool tractor, int32_t share, std::vector<int32_t> positions) {
  // The figures set below come back in the tests: 12,000,000 as the kerb turn radius, 40,000 as
  // the steering limit, 8,000,000 as a trailer's distance from coupling to rear axle, and 500,000
  // as what the rear coupling lies ahead of that axle.
  OldSweptonUnit legacy{};
  CopyText(legacy.UnitName, kOldSweptonNameChars, tractor ? u"Tractor" : u"Trailer");
  legacy.IsTractor = tractor ? 1 : 0;
  legacy.TurnRadius = 12000000;
  legacy.SteeringAngle = 40000;
  legacy.FrontSteeringShare = share;
  legacy.LockToLockTime = 5000;
  legacy.CouplingToRearAxle = 8000000;
  legacy.RearCouplingAhead = 500000;
  // Counts all the positions given, while the loop below stops at the size of the table.
  legacy.AxleCount = static_cast<int32_t>(positions.size());
  for (size_t i = 0; i < positions.size() && i < kOldSweptonMaxAxles; ++i) {
    // The legacy axle table starts at 1, so position i goes to slot i + 1 and slot 0 stays zero.
    // Positions grow towards the front, the opposite of DistanceX in the object map.
    legacy.Axles[i + 1].Position = positions[i];
    // Each axle gets a track of its own, so that it can be recognised after sorting: 2,000,002 is
    // the third position given.
    legacy.Axles[i + 1].Track = 2000000 + static_cast<int32_t>(i);
    legacy.Axles[i + 1].TyreDiameter = 1000000;
    legacy.Axles[i + 1].TyreWidth = 300000;
  }
  return legacy;
}

// A point of a legacy outline; `figure` 1 starts a new figure.
struct OutlinePoint {
  double x, y, z;
  int32_t figure;
};

// The unit made of a legacy tractor (one axle at 4 m) with this outline,
// drawn in `mode`.
ObjectMapEntry* UnitWithLegacyOutline(Library& library, int32_t mode, const std::vector<OutlinePoint>& outline) {
  // The axles stand at 4,000,000 and 0. The front one becomes the unit's datum, which is why the
  // expected distances of the shapes contain + 4,000,000.
  OldSweptonUnit legacy = Legacy(true, 0, {4000000, 0});
  legacy.OutlineMode = mode;
  LinkedList vertices;
  for (const OutlinePoint& p : outline) {
    // Each vertex is a record of its own, linked through its header in the order of the outline;
    // that order decides which edges the figure has.
    auto* vertex = AllocateRecord<OldSweptonVertex>(kStructIdOldSweptonVertex, kTest, __LINE__);
    vertex->x = p.x;
    vertex->y = p.y;
    vertex->z = p.z;
    vertex->FigureFlag = p.figure;
    AddToLList(vertex, &vertices);
  }
  legacy.Outline = static_cast<OldSweptonVertex*>(vertices.Head);
  ObjectMapEntry* entry = GetUnitBasedOnOldSweptonUnit(library, &legacy);
  // The vertices belong to this helper and are gone before the caller looks at the unit, so the
  // conversion must have copied whatever it needs from them.
  ReleaseListMemory(vertices.Head, nullptr, kTest, __LINE__);
  return entry;
}

// The positions are given out of order. Sorted from the front they are 4,000,000, 0 and
// -1,300,000, with gaps of 4,000,000 and 1,300,000, so one axle goes to the front group and two to
// the rear group.
TEST_F(UnitsTest, LegacyTractorSplitsItsAxlesAtTheWidestGap) {
  Library library;
  const OldSweptonUnit legacy = Legacy(true, 0, {0, 4000000, -1300000});
  ObjectMapEntry* entry = GetUnitBasedOnOldSweptonUnit(library, &legacy);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->ParentOMID, 0);
  EXPECT_EQ(entry->FromOMID, entry->General.ID);
  const Unit* unit = RecordOf<Unit>(entry);
  EXPECT_EQ(sCharString(unit->General.Name), u"Tractor");
  EXPECT_EQ(unit->EFAOffset, 0);
  // Measured from the front axle back to the foremost rear axle, 4,000,000 - 0. The middle of the
  // rear group would be at 4,650,000.
  EXPECT_EQ(unit->ERAOffset, 4000000);
  EXPECT_EQ(unit->DatumID, -1);
  EXPECT_EQ(unit->Direction, -1);  // of the pilot position
  EXPECT_EQ(unit->KerbTurnRadius, 12000000);
  EXPECT_EQ(std::u16string(FindCategoryStruct(library, unit->General.CategoryID)->Text), u"Brindel");

  const std::vector<ObjectMapEntry*> parts = Ordered(library, entry);
  ASSERT_EQ(parts.size(), 5u);  // front coupling, front group, body, rear group, rear coupling
  ObjectMapEntry* front = parts[1];
  ObjectMapEntry* rear = parts[3];
  EXPECT_EQ(parts[0]->ObjectStatus, -2);  // a tractor's front coupling is not in use
  EXPECT_EQ(parts[0]->FromOMID, front->General.ID);
  EXPECT_EQ(RecordOf<AxleGroup>(front)->TotalAxles, 1);
  EXPECT_EQ(RecordOf<AxleGroup>(front)->General.TypeID, -23);  // no share of the steering
  EXPECT_EQ(front->FromOMID, front->General.ID);
  EXPECT_EQ(RecordOf<AxleGroup>(rear)->TotalAxles, 2);
  EXPECT_EQ(rear->DistanceX, 4000000);
  EXPECT_EQ(rear->FromOMID, front->General.ID);
  const std::vector<ObjectMapEntry*> rearAxles = Ordered(library, rear, kStructIdAxle);
  ASSERT_EQ(rearAxles.size(), 2u);
  EXPECT_EQ(rearAxles[0]->DistanceX, 0);
  // Axle distances restart at their group: 0 - (-1,300,000) = 1,300,000, not 5,300,000 from the
  // front axle.
  EXPECT_EQ(rearAxles[1]->DistanceX, 1300000);
  // The third axle given is the last from the front, and its own dimensions moved with it.
  EXPECT_EQ(RecordOf<Axle>(rearAxles[1])->Track, 2000002);
  const std::vector<ObjectMapEntry*> frontAxles = Ordered(library, front, kStructIdAxle);
  EXPECT_EQ(frontAxles.size(), 1u);
  // Every axle is measured from its own group, feature to feature (-102).
  for (const auto& [group, axles] : {std::pair{front, frontAxles}, std::pair{rear, rearAxles}})
    for (const ObjectMapEntry* axle : axles) {
      EXPECT_EQ(axle->FromOMID, group->General.ID);
      EXPECT_EQ(axle->MyFeatureID, -102);
      EXPECT_EQ(axle->FromFeatureID, -102);
    }
  // The rear coupling is placed from the datum: the rear axle's 4,000,000 less the 500,000 it lies
  // ahead of that axle.
  EXPECT_EQ(parts[4]->DistanceX, 4000000 - 500000);
  sPoint offset{};
  EXPECT_EQ(CalcOffsetFromDatum(library, parts[4], &offset, 1.0), 1);
}

// The share is the front's part of the steering in thousandths. From 500 up to 999 the groups are
// linked, the front with 1000 * share / (1000 - share) and the rear with the inverse, both cut to
// whole numbers: 600 gives 1500 and 666, 501 gives 1004 and 996. Below 500 and at 1000 there is no
// linkage.
TEST_F(UnitsTest, LegacySteeringShares) {
  struct Case {
    const char* what;
    int32_t share;
    int32_t frontType, frontLimit, rearType, rearLimit;
    int32_t frontProportion, rearProportion;  // 0: no linkage
  };
  // A front limit of -1 starts above 500, so 500 and 501 lie on either side of that step. A group
  // without a share has type -23, and its limit is 0 for the front and -1 for the rear.
  const Case cases[] = {
      {"mostly the front steers, linked", 600, -21, -1, -21, 40000, 1500, 666},
      {"mostly the rear steers", 400, -21, 40000, -21, 40000, 0, 0},
      {"only the front steers", 1000, -21, -1, -23, -1, 0, 0},
      {"only the rear steers: a fixed front group", 0, -23, 0, -21, 40000, 0, 0},
      {"half on the front: linked, the front limited", 500, -21, 40000, -21, 40000, 1000, 1000},
      {"just over half: the front not limited", 501, -21, -1, -21, 40000, 1004, 996},
      {"all but a thousandth on the front", 999, -21, -1, -21, 40000, 999000, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a new library, so the groups and linkages found belong to this case alone.
    Library library;
    const OldSweptonUnit legacy = Legacy(true, c.share, {4000000, 0, -1300000});
    ObjectMapEntry* entry = GetUnitBasedOnOldSweptonUnit(library, &legacy);
    ASSERT_NE(entry, nullptr);
    const std::vector<ObjectMapEntry*> groups = Ordered(library, entry, kStructIdAxleGroup);
    ASSERT_EQ(groups.size(), 2u);
    const AxleGroup* front = RecordOf<AxleGroup>(groups[0]);
    const AxleGroup* rear = RecordOf<AxleGroup>(groups[1]);
    EXPECT_EQ(front->General.TypeID, c.frontType);
    EXPECT_EQ(front->MaxSteeringAngle, c.frontLimit);
    EXPECT_EQ(rear->General.TypeID, c.rearType);
    EXPECT_EQ(rear->MaxSteeringAngle, c.rearLimit);
    const std::vector<ObjectMapEntry*> frontLinks = Ordered(library, groups[0], kStructIdLinkage);
    const std::vector<ObjectMapEntry*> rearLinks = Ordered(library, groups[1], kStructIdLinkage);
    ASSERT_EQ(frontLinks.size(), c.frontProportion ? 1u : 0u);
    ASSERT_EQ(rearLinks.size(), c.rearProportion ? 1u : 0u);
    if (c.frontProportion) {
      EXPECT_EQ(RecordOf<Linkage>(frontLinks[0])->Proportion, c.frontProportion);
      EXPECT_EQ(RecordOf<Linkage>(rearLinks[0])->Proportion, c.rearProportion);
      // Linked groups refer to each other, so either one leads to the other.
      EXPECT_EQ(groups[0]->LinkedToOMID, groups[1]->General.ID);
      EXPECT_EQ(groups[1]->LinkedToOMID, groups[0]->General.ID);
    } else {
      EXPECT_EQ(groups[0]->LinkedToOMID, 0);
    }
  }
}

// Later readers of the library see ids and order numbers, so both are checked. The share of 600 is
// chosen because it gives both groups a linkage, and the positions are again out of order.
TEST_F(UnitsTest, LegacyPartsAreOrderedAsTheyAreMade) {
  Library library;
  // Taken before the conversion, since the ids of the two groups are counted from here.
  const int32_t counter = library->CurrentIDCounter;
  const OldSweptonUnit legacy = Legacy(true, 600, {0, -1300000, 4000000});
  ObjectMapEntry* entry = GetUnitBasedOnOldSweptonUnit(library, &legacy);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->ObjectOrder, 1);
  EXPECT_EQ(entry->AngleLimited, 1);
  // The two groups take the first two ids reserved.
  ObjectMapEntry* front = FindObjectMapStruct(library, counter + 1);
  ObjectMapEntry* rear = FindObjectMapStruct(library, counter + 2);
  ASSERT_NE(front, nullptr);
  ASSERT_NE(rear, nullptr);
  const std::vector<ObjectMapEntry*> parts = Ordered(library, entry);
  ASSERT_EQ(parts.size(), 5u);
  EXPECT_EQ(parts[1], front);
  EXPECT_EQ(parts[3], rear);
  // Coupling, group, its linkage and axle, body, group, its linkage and two
  // axles, coupling: one running order.
  const std::vector<ObjectMapEntry*> made = {parts[0],
                                             front,
                                             Ordered(library, front, kStructIdLinkage)[0],
                                             Ordered(library, front, kStructIdAxle)[0],
                                             parts[2],
                                             rear,
                                             Ordered(library, rear, kStructIdLinkage)[0],
                                             Ordered(library, rear, kStructIdAxle)[0],
                                             Ordered(library, rear, kStructIdAxle)[1],
                                             parts[4]};
  // ObjectOrder does not restart at 1 under each parent: the numbers 1 to 10 run through the
  // groups and what they contain.
  for (size_t i = 0; i < made.size(); ++i) EXPECT_EQ(made[i]->ObjectOrder, static_cast<int32_t>(i + 1)) << i;
  EXPECT_EQ(Ordered(library, front, kStructIdAxle)[0]->Direction, -1);
  EXPECT_EQ(Ordered(library, rear, kStructIdAxle)[1]->Direction, -2);
  EXPECT_EQ(parts[4]->DistanceX, 4000000 - 500000);

  // A maker's unit has no steering limit; half the steering on the front
  // links the groups in equal proportion.
  OldSweptonUnit maker = Legacy(true, 500, {4000000, 0});
  // The steering angle of 40,000 from Legacy is still in the description, yet both groups end with
  // a limit of 0. Without a maker's name the same share of 500 gives 40,000 for both.
  CopyText(maker.MakerName, kOldSweptonNameChars, u"brdl");
  const std::vector<ObjectMapEntry*> groups =
      Ordered(library, GetUnitBasedOnOldSweptonUnit(library, &maker), kStructIdAxleGroup);
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(RecordOf<AxleGroup>(groups[0])->MaxSteeringAngle, 0);
  EXPECT_EQ(RecordOf<AxleGroup>(groups[1])->MaxSteeringAngle, 0);
  EXPECT_EQ(RecordOf<Linkage>(Ordered(library, groups[0], kStructIdLinkage)[0])->Proportion, 1000);
  EXPECT_EQ(RecordOf<Linkage>(Ordered(library, groups[1], kStructIdLinkage)[0])->Proportion, 1000);

  // One axle: no front axles, the rear group at the datum.
  const OldSweptonUnit single = Legacy(true, 0, {700000});
  ObjectMapEntry* one = GetUnitBasedOnOldSweptonUnit(library, &single);
  // Both offsets are the single axle's position as given, 700,000, not a distance between two
  // axles.
  EXPECT_EQ(RecordOf<Unit>(one)->EFAOffset, 700000);
  EXPECT_EQ(RecordOf<Unit>(one)->ERAOffset, 700000);
  const std::vector<ObjectMapEntry*> oneGroups = Ordered(library, one, kStructIdAxleGroup);
  ASSERT_EQ(oneGroups.size(), 2u);
  // The front group is still made, empty, so code that walks a unit's groups has to accept one
  // without axles.
  EXPECT_EQ(RecordOf<AxleGroup>(oneGroups[0])->TotalAxles, 0);
  EXPECT_EQ(oneGroups[1]->DistanceX, 0);
}

// Follows an outline through its split into figures, each of which becomes one shape. A rectangle
// keeps its measurements and no vertex lists; a line keeps one list entry for each vertex.
TEST_F(UnitsTest, LegacyOutlinesOfSeveralFigures) {
  struct Case {
    const char* what;
    int32_t mode;
    std::vector<OutlinePoint> outline;
    std::vector<int32_t> types;       // of the shapes, in order
    std::vector<int32_t> lists;       // vertex lists of each
    std::vector<int32_t> distances;   // DistanceX of each; a = 4,000,000, v = 0
    int32_t length, width;            // of the rectangle
  };
  // In the first case the closing vertex starts a figure but makes no shape of its own. In the
  // second, the flags split nine vertices into 5, 3 and 1. The last two test how near the end must
  // come to the start: gaps of 0.00005 and 0.00009 still close the figure, while 0.0002 leaves a
  // line of five vertices.
  const Case cases[] = {
      {"closed by a vertex that starts a figure, first edge along x",
       0,
       {{0, 0, 0, 0}, {-6e6, 0, 0, 0}, {-6e6, 2.5e6, 0, 0}, {0, 2.5e6, 0, 0}, {0, 0, 0, 1}},
       {-41},
       {0},
       {0 - 6000000 + 4000000},
       6000000,
       2500000},
      {"a rectangle, a line of three, a line of one",
       5,
       {{0, 0, 0, 0}, {0, 1e6, 0, 0}, {-2e6, 1e6, 0, 0}, {-2e6, 0, 0, 0}, {0, 0, 0, 0}, {5, 5, 5, 1}, {6, 6, 6, 0},
        {7, 7, 7, 0}, {8, 8, 8, 1}},
       {-41, -42, -42},
       {0, 3, 1},
       {-2000000 + 4000000, 4000000, 4000000},
       2000000,
       1000000},
      {"closed within a ten-thousandth",
       5,
       {{0, 0, 0, 0}, {0, 1e6, 0, 0}, {-2e6, 1e6, 0, 0}, {-2e6, 0, 0, 0}, {0.00005, 0, 0.00009, 0}},
       {-41},
       {0},
       {-2000000 + 4000000},
       2000000,
       1000000},
      {"not closed",
       5,
       {{0, 0, 0, 0}, {0, 1e6, 0, 0}, {-2e6, 1e6, 0, 0}, {-2e6, 0, 0, 0}, {0.0002, 0, 0, 0}},
       {-42},
       {5},
       {4000000},
       0,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Library library;
    ObjectMapEntry* entry = UnitWithLegacyOutline(library, c.mode, c.outline);
    ASSERT_NE(entry, nullptr);
    ObjectMapEntry* body = Ordered(library, entry, kStructIdShapeGroup)[0];
    const std::vector<ObjectMapEntry*> shapes = Ordered(library, body, kStructIdShape);
    ASSERT_EQ(shapes.size(), c.types.size());
    for (size_t i = 0; i < shapes.size(); ++i) {
      SCOPED_TRACE(i);
      const Shape* shape = RecordOf<Shape>(shapes[i]);
      EXPECT_EQ(shape->General.TypeID, c.types[i]);
      EXPECT_EQ(shapes[i]->ObjectOrder, static_cast<int32_t>(i + 1));
      // A rectangle is placed by its lowest x plus the front axle's 4,000,000, so -6,000,000 gives
      // -2,000,000. A line is placed at 4,000,000 and its vertices carry the shape.
      EXPECT_EQ(shapes[i]->DistanceX, c.distances[i]);
      EXPECT_EQ(shapes[i]->MyFeatureID, c.types[i] == -41 ? -61 : -81);
      // Rectangles and lines alike are placed from the body's group.
      EXPECT_EQ(shapes[i]->Direction, -2);
      EXPECT_EQ(shapes[i]->FromOMID, body->General.ID);
      EXPECT_EQ(shapes[i]->FromFeatureID, -102);
      std::vector<int16_t> numbers;
      // Vertex lists of the whole library hang in one chain, so those of this shape are picked out
      // by its id.
      for (void* item = library->Vertices.Head; item; item = HeaderOf(item)->Next)
        if (static_cast<VertexList*>(item)->ShapeID == shape->General.ID)
          numbers.push_back(static_cast<VertexList*>(item)->Number);
      ASSERT_EQ(numbers.size(), static_cast<size_t>(c.lists[i]));
      // The numbers start at 1 and follow the chain without gaps.
      for (size_t n = 0; n < numbers.size(); ++n) EXPECT_EQ(numbers[n], static_cast<int16_t>(n + 1));
      if (c.types[i] == -41) {
        // Dim1 is the extent along x and Dim2 the one along y, whichever edge the outline starts
        // with.
        EXPECT_EQ(shape->Dim1, c.length);
        EXPECT_EQ(shape->Dim2, c.width);
      }
    }
  }
}

// Uses single figures to show what makes a rectangle. The second case lowers one corner from
// 2,500,000 to 2,400,000, which tilts an edge; the third has the same points as the first but mode
// 0, and both end as a line of five vertices.
TEST_F(UnitsTest, LegacyOutlinesBecomeRectanglesOrLines) {
  struct Case {
    const char* what;
    int32_t mode;
    std::vector<OutlinePoint> outline;
    int32_t shapeType;
    int32_t vertexLists;
  };
  const Case cases[] = {
      {"a closed axis-parallel figure", 5,
       {{0, 0, 0, 0}, {0, 2500000, 0, 0}, {-6000000, 2500000, 0, 0}, {-6000000, 0, 0, 0}, {0, 0, 0, 0}}, -41, 0},
      {"one slanted edge", 5,
       {{0, 0, 0, 0}, {0, 2500000, 0, 0}, {-6000000, 2400000, 0, 0}, {-6000000, 0, 0, 0}, {0, 0, 0, 0}}, -42, 5},
      {"without the relaxed test", 0,
       {{0, 0, 0, 0}, {0, 2500000, 0, 0}, {-6000000, 2500000, 0, 0}, {-6000000, 0, 0, 0}, {0, 0, 0, 0}}, -42, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Library library;
    ObjectMapEntry* entry = UnitWithLegacyOutline(library, c.mode, c.outline);
    ASSERT_NE(entry, nullptr);
    const std::vector<ObjectMapEntry*> bodies = Ordered(library, entry, kStructIdShapeGroup);
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(sCharString(RecordOf<ShapeGroup>(bodies[0])->Name), u"Body");
    const std::vector<ObjectMapEntry*> shapes = Ordered(library, bodies[0], kStructIdShape);
    ASSERT_EQ(shapes.size(), 1u);
    const Shape* shape = RecordOf<Shape>(shapes[0]);
    EXPECT_EQ(shape->General.TypeID, c.shapeType);
    int32_t lists = 0;
    for (void* item = library->Vertices.Head; item; item = HeaderOf(item)->Next)
      if (static_cast<VertexList*>(item)->ShapeID == shape->General.ID) ++lists;
    EXPECT_EQ(lists, c.vertexLists);
    if (c.shapeType == -41) {
      EXPECT_EQ(shape->Dim1, 6000000);
      EXPECT_EQ(shape->Dim2, 2500000);
      // The lowest x, -6,000,000, plus the front axle's 4,000,000 gives -2,000,000.
      EXPECT_EQ(shapes[0]->DistanceX, 0 - 6000000 + 4000000 + 0);
    } else {
      EXPECT_EQ(shapes[0]->DistanceX, 4000000);
    }
  }
}

// The axle count has to lie between 1 and 20. A refused description must leave no trace: no id
// used up and nothing added to the object map.
TEST_F(UnitsTest, LegacyUnitsOutsideTheAxleTableAreRefused) {
  Library library;
  for (int32_t count : {0, 21, -3}) {
    SCOPED_TRACE(count);
    OldSweptonUnit legacy = Legacy(false, 0, {0});
    // Overwrites the count after Legacy has filled one axle, so the count alone is what gets
    // refused.
    legacy.AxleCount = count;
    const int32_t counter = library->CurrentIDCounter;
    EXPECT_EQ(GetUnitBasedOnOldSweptonUnit(library, &legacy), nullptr);
    EXPECT_EQ(library->CurrentIDCounter, counter);
    EXPECT_EQ(library->ObjectMap.Head, nullptr);
  }
  // Twenty axles fill the table: a trailer with all of them in its rear group.
  std::vector<int32_t> twenty;
  // Equal steps of 100,000 from 0 to -1,900,000 leave no widest gap; the last axle then lies
  // 1,900,000 behind the first.
  for (int32_t i = 0; i < 20; ++i) twenty.push_back(-100000 * i);
  const OldSweptonUnit full = Legacy(false, 0, twenty);
  ObjectMapEntry* fullEntry = GetUnitBasedOnOldSweptonUnit(library, &full);
  ASSERT_NE(fullEntry, nullptr);
  const std::vector<ObjectMapEntry*> fullGroups = Ordered(library, fullEntry, kStructIdAxleGroup);
  ASSERT_EQ(fullGroups.size(), 1u);
  EXPECT_EQ(RecordOf<AxleGroup>(fullGroups[0])->TotalAxles, 20);
  const std::vector<ObjectMapEntry*> fullAxles = Ordered(library, fullGroups[0], kStructIdAxle);
  ASSERT_EQ(fullAxles.size(), 20u);
  EXPECT_EQ(fullAxles[19]->DistanceX, 1900000);

  // A trailer: measured from its front coupling, which is in use.
  const OldSweptonUnit trailer = Legacy(false, 0, {0, -1300000});
  ObjectMapEntry* entry = GetUnitBasedOnOldSweptonUnit(library, &trailer);
  ASSERT_NE(entry, nullptr);
  const std::vector<ObjectMapEntry*> parts = Ordered(library, entry);
  ASSERT_EQ(parts.size(), 4u);  // front coupling, body, rear group, rear coupling
  EXPECT_EQ(parts[0]->ObjectStatus, -1);
  EXPECT_EQ(parts[0]->FromOMID, parts[0]->General.ID);
  EXPECT_EQ(parts[2]->FromOMID, parts[0]->General.ID);
  // A trailer's rear group takes its distance from the description's coupling to rear axle length,
  // not from the axle positions, which are 0 and -1,300,000 here.
  EXPECT_EQ(parts[2]->DistanceX, 8000000);
  EXPECT_EQ(RecordOf<Unit>(entry)->ERAOffset, 8000000);
  // The "Brindel" rows are added once.
  ObjectMapEntry* again = GetUnitBasedOnOldSweptonUnit(library, &trailer);
  // Converting the same description again leads to the record of the first conversion instead of a
  // second copy.
  EXPECT_EQ(again->MappedRecord, entry->MappedRecord);
  int32_t rows = 0;
  for (void* item = library->Categories.Head; item; item = HeaderOf(item)->Next)
    rows += CompareTextNoCase(static_cast<ObjectCategory*>(item)->Text, u"Brindel") == 0;
  EXPECT_EQ(rows, 1);
}

// Calls three repairs directly, one after the other on the same library, so each part sets the
// values it depends on before its call.
TEST_F(UnitsTest, FixUpsOfDatumsWheelsAndDrawbars) {
  Library library;
  const auto v = library_builder::AddArticulatedVehicle(library);
  ObjectMapEntry* car = library_builder::AddVehicle(library, library, -4);
  ObjectMapEntry* carUnit = library_builder::AddUnit(library, car, true);
  ObjectMapEntry* carAxles = Place(library_builder::AddAxleGroup(library, carUnit, -1), 0);

  // A coupling that is the datum is in use.
  v.Kingpin->ObjectStatus = -2;
  EXPECT_EQ(ValidateDatums(library), 1);
  EXPECT_EQ(v.Kingpin->ObjectStatus, -1);

  // Wheel categories by the vehicle's type, for every vehicle: small vans
  // and cars take aircraft wheels too; a group shared with a vehicle walked
  // later takes that one's.
  ObjectMapEntry* van = library_builder::AddVehicle(library, library, -8);
  ObjectMapEntry* vanUnit = library_builder::AddUnit(library, van, true);
  ObjectMapEntry* vanAxles = Place(library_builder::AddAxleGroup(library, vanUnit, -1), 0);
  ObjectMapEntry* saloon = library_builder::AddVehicle(library, library, -7);
  ObjectMapEntry* saloonUnit = library_builder::AddUnit(library, saloon, true);
  ObjectMapEntry* saloonAxles = Place(library_builder::AddAxleGroup(library, saloonUnit, -1), 0);
  ObjectMapEntry* rigid = library_builder::AddVehicle(library, library, -3);
  ObjectMapEntry* rigidUnit = library_builder::AddUnit(library, rigid, true);
  // The rigid vehicle's unit now holds the same axle group record as the saloon. The rigid comes
  // later in the walk, so its -2 replaces the -5 that the saloon's type would give.
  AddObjectToObjectMap(library, rigidUnit, kMapLastChild, saloonAxles->MappedRecord);
  // Clearing the categories makes sure that the values checked below were written by the call.
  for (ObjectMapEntry* group : {v.TractorFront, carAxles, vanAxles, saloonAxles})
    RecordOf<AxleGroup>(group)->General.CategoryID = 0;
  EXPECT_EQ(SetAxleGroupWheelTypes(library), 1);
  EXPECT_EQ(RecordOf<AxleGroup>(v.TractorFront)->General.CategoryID, -2);
  EXPECT_EQ(RecordOf<AxleGroup>(carAxles)->General.CategoryID, -5);
  EXPECT_EQ(RecordOf<AxleGroup>(vanAxles)->General.CategoryID, -5);
  EXPECT_EQ(RecordOf<AxleGroup>(saloonAxles)->General.CategoryID, -2);

  // A front drawbar's pivot moves the rear parts of data before 601 once,
  // of data before 701 twice, of newer data not at all.
  ObjectMapEntry* drawbar = Place(library_builder::AddAxleGroup(library, v.Trailer, -1, false), 0, v.Kingpin);
  // This is the amount by which the parts behind the drawbar are expected to move, so 100 means
  // one shift and 200 means two.
  RecordOf<AxleGroup>(drawbar)->PivotOffset = 100;
  ObjectMapEntry* hitch = Place(library_builder::AddCoupling(library, v.Trailer, -3), 500, v.Kingpin);
  ObjectMapEntry* body = Ordered(library, v.Trailer, kStructIdShapeGroup)[0];
  struct Shift {
    int32_t version, shift;
  };
  // Only the size of the version counts, not its sign: -650 shifts like 650 and -700 like 700. The
  // pairs 600 and 601, and 700 and 701, lie on either side of the steps.
  for (const Shift& c : {Shift{600, 100}, Shift{-650, 200}, Shift{601, 200}, Shift{700, 200}, Shift{-700, 200},
                         Shift{701, 0}, Shift{800, 0}}) {
    const int32_t version = c.version;
    SCOPED_TRACE(version);
    ReadStreamDetails reader{};
    reader.Status = 1;
    reader.DataVersion = version;
    // The repair adds to the stored distance, so the three parts go back to 0 before each version;
    // otherwise the shifts would pile up.
    v.TrailerRear->DistanceX = 0;
    hitch->DistanceX = 0;
    body->DistanceX = 0;
    EXPECT_EQ(ValidateDrawbars(&reader, library), 1);
    const int32_t shift = c.shift;
    EXPECT_EQ(v.TrailerRear->DistanceX, shift);
    EXPECT_EQ(hitch->DistanceX, shift);
    EXPECT_EQ(body->DistanceX, shift);
  }
}

// In the old data the pilot's distance is counted from the steered axle group, and the repair
// turns it into one from the unit's datum. The spine slot tells which group steers.
TEST_F(UnitsTest, PilotLocationsOfOldDataAreMeasuredFromTheSteering) {
  InstallSpineSlots();
  Library library;
  const auto v = library_builder::AddArticulatedVehicle(library);
  Unit* tractor = RecordOf<Unit>(v.Tractor);
  Unit* trailer = RecordOf<Unit>(v.Trailer);
  tractor->DistanceX = 1000;
  trailer->DistanceX = 1000;
  v.TractorFront->DistanceX = 250;
  // The 7 has to come back as the result, while the location is still converted and the spine
  // still dropped.
  spineSlots.status = 7;
  EXPECT_EQ(ValidatePilotLocations(library), 7);
  // Steered at the front, the pilot sits 1000 ahead of a group that lies at 250, which gives -750.
  EXPECT_EQ(tractor->DistanceX, 250 - 1000);
  EXPECT_EQ(tractor->Direction, -2);
  EXPECT_EQ(tractor->FromFeatureID, -102);
  EXPECT_EQ(trailer->DistanceX, 1000);  // only tractors
  EXPECT_EQ(spineSlots.drops, 1);

  // Steered at the rear: measured forwards from the rear group.
  spineSlots.primarySteering = -4;
  spineSlots.status = 1;
  // The first call overwrote the distance, so the old value is restored before the second.
  tractor->DistanceX = 1000;
  EXPECT_EQ(ValidatePilotLocations(library), 1);
  // With rear steering the old distance is added: 1000 + 3,800,000 + 250 = 3,801,250, where the
  // last two place the rear group.
  EXPECT_EQ(tractor->DistanceX, 1000 + 3800000 + 250);
}

// Goes through ValidateLibrary, which decides by the data's version whether the repair runs.
// Direction serves as the sign of it: cleared before each pass, it becomes -2 only if the
// locations were fixed. Versions count by size, so -600 acts like 600.
TEST_F(UnitsTest, OnlyDataBefore601HasItsPilotLocationsFixed) {
  InstallSpineSlots();
  Library library;
  const auto v = library_builder::AddArticulatedVehicle(library);
  Unit* tractor = RecordOf<Unit>(v.Tractor);
  for (int32_t version : {600, -600, 601, -601}) {
    SCOPED_TRACE(version);
    tractor->Direction = 0;
    ReadStreamDetails reader{};
    reader.Status = 1;
    reader.DataVersion = version;
    ValidateLibrary(&reader, library);
    EXPECT_EQ(tractor->Direction, version == 600 || version == -600 ? -2 : 0);
  }
}

// One pass makes three repairs: a missing angle entry, the flags of the linked group and a
// proportion given as a length. A second pass then checks what happens when the spine lacks the
// unit.
TEST_F(UnitsTest, LinkagesOfOldDataAreCompleted) {
  InstallSpineSlots();
  Library library;
  const auto v = library_builder::AddArticulatedVehicle(library);
  // The tractor's groups share one record with another vehicle's, and the
  // front group's steering is linked by a speed table.
  ObjectMapEntry* other = library_builder::AddVehicle(library, library);
  ObjectMapEntry* otherUnit = library_builder::AddUnit(library, other, true);
  // With two users, the record may not be changed in place, or the other vehicle would get this
  // one's flags too.
  AddObjectToObjectMap(library, otherUnit, kMapLastChild, v.TractorFront->MappedRecord);
  v.TractorFront->LinkedToOMID = v.TractorRear->General.ID;
  Linkage* speed = GetDefaultLinkage(library, -1);
  speed->Basis = -1;
  AddObjectToObjectMap(library, v.TractorFront, kMapLastChild, speed);
  Linkage* offset = GetDefaultLinkage(library, -1);
  // Both linkages have basis -1, so the group has no angle entry of basis -2 until the repair adds
  // one.
  offset->Basis = -1;
  offset->ProportionBasis = -3;
  offset->Proportion = 2000;
  AddObjectToObjectMap(library, v.TractorFront, kMapLastChild, offset);
  AxleGroup* shared = RecordOf<AxleGroup>(v.TractorFront);
  spineSlots.efSteeredAxleOffset = 300;
  spineSlots.rearSteered = 1;

  ReadStreamDetails reader{};
  reader.Status = 1;
  reader.DataVersion = 600;
  EXPECT_EQ(ValidateLinkages(library, &reader), 1);
  EXPECT_EQ(reader.Status, 1);
  // The pass has to leave the object tree unlocked and the map up to date, although it added an
  // entry and replaced a record.
  EXPECT_EQ(library->TreeLocked, 0);
  EXPECT_TRUE(ObjectMapIsCurrent(library));
  // An angle entry is added beside the speed table.
  const std::vector<ObjectMapEntry*> links = Ordered(library, v.TractorFront, kStructIdLinkage);
  ASSERT_EQ(links.size(), 3u);
  EXPECT_EQ(RecordOf<Linkage>(links[2])->Basis, -2);
  // The linked group's flags are set on a record of its own.
  const AxleGroup* own = RecordOf<AxleGroup>(v.TractorFront);
  EXPECT_NE(own, shared);
  EXPECT_EQ(own->SecondarySteeringFlags, 5);
  EXPECT_EQ(shared->SecondarySteeringFlags, 0);
  // A proportion given as a length is measured from the steered axle.
  EXPECT_EQ(offset->Proportion, -2000 - 300);
  EXPECT_GE(spineSlots.drops, 1);

  // A unit the spine does not hold fails the read.
  spineSlots.unitFound = false;
  // Marks the proportion as a length once more, so that the second pass needs the spine again.
  offset->ProportionBasis = -3;
  reader.DataVersion = 80000;
  // The result is still 1; the failure shows in the reader's status alone, so a caller has to look
  // at that too.
  EXPECT_EQ(ValidateLinkages(library, &reader), 1);
  EXPECT_EQ(reader.Status, -1);
  // The second pass starts with the angle entry already in place and ends with 7, bits 0, 1 and 2,
  // where the first ended with 5.
  EXPECT_EQ(own->SecondarySteeringFlags, 7);
}

TEST_F(UnitsTest, OldLinkageRepairsStopAtTheirVersions) {
  // A front group linked to the rear one, steered by a speed table alone:
  // data below 701 gains an angle entry, data below 87,500 the flags of the
  // speed table (bits 0 and 2).
  struct Case {
    int32_t version;
    size_t linkages;
    int32_t flags;
  };
  // Each step is tested from both sides: 700 and 701 for the added angle entry, 87,499 and 87,500
  // for the flags. Version 700 gets both repairs, 87,500 neither.
  for (const Case& c : {Case{700, 2, 5}, Case{701, 1, 5}, Case{87499, 1, 5}, Case{87500, 1, 0}}) {
    SCOPED_TRACE(c.version);
    // The repair changes the linkages and flags, so every version starts from a newly built
    // vehicle.
    Library library;
    const auto v = library_builder::AddArticulatedVehicle(library);
    v.TractorFront->LinkedToOMID = v.TractorRear->General.ID;
    Linkage* speed = GetDefaultLinkage(library, -1);
    speed->Basis = -1;
    AddObjectToObjectMap(library, v.TractorFront, kMapLastChild, speed);
    ReadStreamDetails reader{};
    reader.Status = 1;
    reader.DataVersion = c.version;
    EXPECT_EQ(ValidateLinkages(library, &reader), 1);
    EXPECT_EQ(reader.Status, 1);
    EXPECT_EQ(Ordered(library, v.TractorFront, kStructIdLinkage).size(), c.linkages);
    EXPECT_EQ(RecordOf<AxleGroup>(v.TractorFront)->SecondarySteeringFlags, c.flags);
  }
}

}  // namespace
