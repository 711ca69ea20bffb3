// Axles, axle groups, couplings and linkages: their defaults, the default
// dimensions and their identity.
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "LibraryBuilder.h"
#include "db/DB_Components.h"

using library_builder::Library;
using library_builder::Place;
using library_builder::RecordOf;
using testing_support::EngineTest;

namespace {

// Adds nothing to EngineTest. The tests that need records each make their own Library, so a record
// created or changed in one test cannot be found by another.
class RunningGearTest : public EngineTest {};

// The table pins how the category is picked. Vehicle type -18 gives -22 at either end, and -5 goes
// by position alone: -26 in front, -29 at the rear. The other types give -23 at the rear whatever
// the tractor flag is, and only their front depends on it: 1 gives -21, 0 gives -25. So (0, -1,
// -3) must come back as -25.
TEST_F(RunningGearTest, DefaultAxleGroupsByVehicleAndPosition) {
  // The rows fill this by position: the label, the three arguments in the order
  // GetDefaultAxleGroup takes them after the library, then the three expected numbers. Reordering
  // the fields would compile and silently test something else, since all six are int32_t.
  struct Case {
    const char* what;
    int32_t tractor, position, vehicleType;
    int32_t type, category, classification;
  };
  const Case cases[] = {
      {"tram, front of a tractor", 1, -1, -18, -22, -1, -1},
      {"tram, rear of a trailer", 0, -2, -18, -22, -1, -1},
      {"aircraft front", 1, -1, -5, -26, -2, -2},
      {"aircraft rear", 1, -2, -5, -29, -2, -2},
      {"tractor front", 1, -1, -3, -21, -2, -2},
      {"trailer front", 0, -1, -3, -25, -2, -2},
      {"rear", 0, -2, -3, -23, -2, -2},
      {"type 0, tractor front", 1, -1, 0, -21, -2, -2},
      {"type 0, trailer front", 0, -1, 0, -25, -2, -2},
      {"type 0, rear", 1, -2, 0, -23, -2, -2},
      {"articulated, tractor front", 1, -1, -2, -21, -2, -2},
      {"articulated, trailer front", 0, -1, -2, -25, -2, -2},
  };
  // Shared by all rows on purpose. The fifth and eighth rows expect the same category and
  // position, yet each must give a record with a use count of 1 at the tail of the list, so a call
  // adds a new group and does not hand back an equal one made earlier.
  Library library;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const AxleGroup* group = GetDefaultAxleGroup(library, c.tractor, c.position, c.vehicleType);
    // Fatal, because the lines below dereference the pointer. A null ends the whole test, so the
    // remaining rows are not tried.
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->General.TypeID, c.type);
    EXPECT_EQ(group->General.CategoryID, c.category);
    EXPECT_EQ(group->General.ClassificationID, c.classification);
    // The position asked for is kept in the record, whereas the tractor flag shows up only through
    // the category chosen.
    EXPECT_EQ(group->Position, c.position);
    EXPECT_EQ(group->TotalAxles, 1);
    EXPECT_EQ(group->MaxSteeringAxle, 1);
    EXPECT_EQ(group->Identical, 1);
    EXPECT_EQ(group->EvenlySpaced, 1);
    EXPECT_EQ(group->General.Status, -1);
    EXPECT_EQ(group->AngleLimited, 0);
    EXPECT_EQ(group->MaxSteeringAngle, 0);
    EXPECT_EQ(group->MaxSteeringSpeed, 0);
    EXPECT_EQ(group->Spacing, 0);
    EXPECT_EQ(group->DrawbarLength, 0);
    EXPECT_EQ(group->PivotOffset, 0);
    EXPECT_EQ(group->SecondarySteeringFlags, 0);
    EXPECT_EQ(group->General.UseCount, 1);
    EXPECT_NE(group->General.DateStamp, 0);
    // Compares addresses: the group returned is the library's own last record and not a copy, so a
    // caller that changes it changes the library.
    EXPECT_EQ(library->AxleGroups.Tail, group);
  }
}

TEST_F(RunningGearTest, DefaultAxlesCouplingsAndLinkages) {
  Library library;
  // The argument is the kind of group the axle is for, not the axle's own type: -29 and -21 are
  // categories that the axle group test expects. -29 and -33 must both give the undercarriage
  // layout, and -21 stands for the rest.
  for (int32_t type : {-29, -33, -21}) {
    SCOPED_TRACE(type);
    const Axle* axle = GetDefaultAxle(library, type);
    // Wheel count and placement are the only checked fields that vary with the argument: 4 wheels
    // with placement -46 for an undercarriage, 2 wheels with -41 otherwise.
    const bool undercarriage = type != -21;
    EXPECT_EQ(axle->TotalWheels, undercarriage ? 4 : 2);
    EXPECT_EQ(axle->WheelPlacement, undercarriage ? -46 : -41);
    // The same for all three arguments, so the number passed in must not end up in TypeID.
    EXPECT_EQ(axle->General.TypeID, -23);
    EXPECT_EQ(axle->TotalSubaxles, 2);
    EXPECT_EQ(axle->TotalBogieAxles, 1);
    EXPECT_EQ(axle->General.CategoryID, -1);
    EXPECT_EQ(axle->General.ClassificationID, -1);
    EXPECT_EQ(axle->General.Status, -1);
    EXPECT_EQ(axle->General.UseCount, 1);
    EXPECT_EQ(axle->Track, 0);
    // Entry 1 is the first spacing in use, as entry 0 is ignored when axles are compared. With two
    // sub-axles it is also the last.
    EXPECT_EQ(axle->SubaxleSpacing[1], 0);
    EXPECT_EQ(axle->StubAxleLength, 0);
    EXPECT_EQ(axle->TyreDiameter, 0);
    EXPECT_EQ(axle->Flags, 0);
    EXPECT_EQ(axle->WheelSpacing, 0);
    EXPECT_EQ(axle->BogieAxleSpacing, 0);
    EXPECT_EQ(library->Axles.Tail, axle);
  }
  // The last argument comes back as the coupling's position.
  const Coupling* coupling = GetDefaultCoupling(library, 0, -3);
  EXPECT_EQ(coupling->Position, -3);
  EXPECT_EQ(coupling->Capability, -11);
  // A default coupling starts with status -2, unlike the default axle, axle group and linkage,
  // which start with -1. Status takes part in matching, so a coupling given -1 no longer matches a
  // default one.
  EXPECT_EQ(coupling->General.Status, -2);
  // The horizontal limit is set and switched on by AngleLimited, while the vertical and twist
  // values stay 0.
  EXPECT_EQ(coupling->Horizontal, 90000);
  EXPECT_EQ(coupling->AngleLimited, 1);
  EXPECT_EQ(coupling->HeightAsPrecedingUnit, 1);
  EXPECT_EQ(coupling->General.TypeID, -1);  // generic
  EXPECT_EQ(coupling->General.CategoryID, -1);
  EXPECT_EQ(coupling->General.ClassificationID, -1);
  EXPECT_EQ(coupling->Vertical, 0);
  EXPECT_EQ(coupling->Twist, 0);
  EXPECT_EQ(coupling->MaxLoadWeight, 0);
  EXPECT_EQ(coupling->General.UseCount, 1);
  const Linkage* linkage = GetDefaultLinkage(library, -1);
  EXPECT_EQ(linkage->General.TypeID, -1);
  EXPECT_EQ(linkage->Basis, -2);
  EXPECT_EQ(linkage->Scope, -11);
  // The full proportion is 1000 and not 1 or 100; the axle group test below steps it to 999 to
  // make the smallest difference.
  EXPECT_EQ(linkage->Proportion, 1000);
  EXPECT_EQ(linkage->ProportionBasis, -2);
  EXPECT_EQ(linkage->IncrementType, -2);
  EXPECT_EQ(linkage->General.CategoryID, -1);
  EXPECT_EQ(linkage->General.ClassificationID, -1);
  EXPECT_EQ(linkage->General.Status, -1);
  EXPECT_EQ(linkage->Speed, 0);
  EXPECT_EQ(linkage->Angle, 0);
  EXPECT_EQ(linkage->General.UseCount, 1);
}

// The functions need no library and scale a base length by a factor. Vehicle type -1 (rail) is
// looked at before the axle category, so a nosewheel category -26 with -1 gets the rail spacing of
// 705000 and not 930000. Twin-wheel spacing works out at twice the width of one wheel in each
// kind: 63000 and 126000 for rail, 300000 and 600000 for a nosewheel.
TEST_F(RunningGearTest, DefaultDimensions) {
  struct Case {
    const char* what;
    // Both are double because a shared width need not be whole: 1000000 over 11 wheels is
    // 90909.09.
    double got, expected;
  };
  // The width is a fixed share of the base until the wheels together exceed it, and then the base
  // divided by their number. Rail takes 0.063, so on a base of 2000000 a wheel is 126000 wide:
  // fifteen need 1890000 and fit, sixteen would need 2016000 and get 125000 each. A single wheel
  // takes the whole base, except on rail.
  const Case cases[] = {
      {"one wheel takes the base", DefaultWheelWidth(-23, -2, 2000000, 1), 2000000},
      {"four wheels fit", DefaultWheelWidth(-23, -2, 2000000, 4), 200000},
      {"twenty wheels share the base", DefaultWheelWidth(-23, -2, 1000000, 20), 50000},
      {"rail, ten wheels", DefaultWheelWidth(-23, -1, 2000000, 10), 126000},
      {"undercarriage width", DefaultWheelWidth(-29, -5, 1000000, 4), 40000},
      {"nosewheel spacing of axles", DefaultAxleSpacing(-26, -5, 1000000), 930000},
      {"rail spacing of axles, before the nosewheel", DefaultAxleSpacing(-26, -1, 1000000), 705000},
      {"undercarriage spacing of axles", DefaultAxleSpacing(-33, -5, 1000000), 150000},
      {"other spacing of axles", DefaultAxleSpacing(-21, -3, 1000000), 525000},
      {"nosewheel with one wheel", DefaultWheelDiameter(-26, -5, 1000000, 1), 1240000},
      {"nosewheel with two wheels", DefaultWheelDiameter(-26, -5, 1000000, 2), 620000},
      {"other wheel diameter", DefaultWheelDiameter(-21, -3, 1000000, 2), 350000},
      {"rail twin-wheel spacing", DefaultWheelSpacing(-23, -1, 1000000), 126000},
      {"sub-axle spacing", DefaultSubaxleSpacing(0, 0, 1000000), 1100000},
      {"a coupling over the axles", DefaultCouplingHeight(-2, 0, 1, 1000000, 0), 1000000},
      {"rail: half the wheel over the axles too", DefaultCouplingHeight(-1, 0, 1, 1000000, 0), 500000},
      {"away from the axles", DefaultCouplingHeight(-2, 0, 0, 1000000, 0), 500000},
      {"rail away from the axles", DefaultCouplingHeight(-1, 0, 0, 1000000, 0), 500000},
      // Each cell of the four cases, base 1,000,000.
      {"rail spacing of an undercarriage's axles", DefaultAxleSpacing(-29, -1, 1000000), 705000},
      {"fixed undercarriage spacing of axles", DefaultAxleSpacing(-29, -5, 1000000), 150000},
      {"rail wheel diameter", DefaultWheelDiameter(-23, -1, 1000000, 2), 470000},
      {"rail: one wheel is not doubled", DefaultWheelDiameter(-26, -1, 1000000, 1), 470000},
      {"undercarriage wheel diameter", DefaultWheelDiameter(-33, -5, 1000000, 4), 100000},
      {"nosewheel twin-wheel spacing", DefaultWheelSpacing(-26, -5, 1000000), 600000},
      {"undercarriage twin-wheel spacing", DefaultWheelSpacing(-29, -5, 1000000), 80000},
      {"other twin-wheel spacing", DefaultWheelSpacing(-23, -2, 1000000), 200000},
      {"rail: one wheel does not take the base", DefaultWheelWidth(-23, -1, 1000000, 1), 63000},
      {"single nosewheel takes the base", DefaultWheelWidth(-26, -5, 1000000, 1), 1000000},
      {"nosewheel pair", DefaultWheelWidth(-26, -5, 1000000, 2), 300000},
      {"single undercarriage wheel takes the base", DefaultWheelWidth(-33, -5, 1000000, 1), 1000000},
      // Wheels that exactly fill the base keep their width; one more shares it.
      {"nine wheels fit", DefaultWheelWidth(-23, -2, 1000000, 9), 100000},
      {"ten wheels fill the base", DefaultWheelWidth(-23, -2, 1000000, 10), 100000},
      {"eleven wheels share the base", DefaultWheelWidth(-23, -2, 1000000, 11), 1000000.0 / 11},
      {"rail, fifteen wheels fit", DefaultWheelWidth(-23, -1, 2000000, 15), 126000},
      {"rail, sixteen wheels share the base", DefaultWheelWidth(-23, -1, 2000000, 16), 125000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A tolerance is needed since factors such as 0.063 have no exact binary form; it is tiny
    // beside the values, so a wrong factor still fails.
    EXPECT_NEAR(c.got, c.expected, 1e-6);
  }
  // This angle is separate from the 90000 that a default coupling holds in Horizontal; changing
  // one does not call for changing the other.
  EXPECT_EQ(DefaultCouplingArticAngle(), 10000);
}

TEST_F(RunningGearTest, AxlesAreIdenticalUpToTheirSubaxleCount) {
  Library library;
  // The default axle is already in the library's list, which is what lets the search find it.
  // Changes made through this pointer change the record searched.
  Axle* stored = GetDefaultAxle(library, -23);
  // With a count of 3, entries 1 and 2 are compared: entry 0 is skipped and the count itself is
  // the end.
  stored->TotalSubaxles = 3;
  stored->SubaxleSpacing[1] = 100;
  stored->SubaxleSpacing[2] = 200;
  Axle other = *stored;
  // The search must return the stored record's ID, so the copy's own is cleared. That also shows
  // the ID takes no part in the comparison.
  other.General.ID = 0;
  other.SubaxleSpacing[3] = 999;  // beyond the count
  other.SubaxleSpacing[0] = 999;  // not used
  EXPECT_EQ(FindMatchingAxleID(library, &other), stored->General.ID);
  // Entry 2 is the last one inside the count, so a difference of one there must be noticed; 0
  // means that no axle matches.
  other.SubaxleSpacing[2] = 201;
  EXPECT_EQ(FindMatchingAxleID(library, &other), 0);
  other.SubaxleSpacing[2] = 200;
  // All compared spacings agree again, but the counts are now 500 and 3, which is enough to tell
  // the axles apart.
  other.TotalSubaxles = 500;  // a count beyond the record compares the record
  EXPECT_EQ(FindMatchingAxleID(library, &other), 0);
  stored->TotalSubaxles = 500;
  EXPECT_EQ(FindMatchingAxleID(library, &other), 0);  // entry 3 differs
  // The last difference in the compared entries goes, and the axles match although entry 0 of the
  // copy still holds 999.
  other.SubaxleSpacing[3] = 0;
  EXPECT_EQ(FindMatchingAxleID(library, &other), stored->General.ID);
}

// A coupling is identical to a stored one when its status, every field, its
// weight and its references agree; one of them apart, it is another coupling.
TEST_F(RunningGearTest, CouplingsAreIdenticalFieldByField) {
  Library library;
  Coupling* stored = GetDefaultCoupling(library, 0, -3);
  Coupling other = *stored;
  other.General.ID = 0;
  EXPECT_EQ(FindMatchingCouplingID(library, &other), stored->General.ID);
  // One unit of weight is enough to make another coupling. It is put back before the status
  // changes, so that each refusal has a single cause.
  other.MaxLoadWeight = 1;
  EXPECT_EQ(FindMatchingCouplingID(library, &other), 0);
  other.MaxLoadWeight = 0;
  other.General.Status = -1;
  EXPECT_EQ(FindMatchingCouplingID(library, &other), 0);
}

TEST_F(RunningGearTest, AxleGroupsMatchWithTheirAxlesLinkagesAndPlaces) {
  // Two libraries, so that the groups can be equal only by content: no record or map entry is
  // shared between them.
  Library a, b;
  // Builds the same tree in each library: a vehicle, its unit, and a group holding two axles and a
  // linkage. It returns the group's entry, from which the children are reached.
  auto build = [](LibraryFileDetails* library) {
    ObjectMapEntry* vehicle = library_builder::AddVehicle(library, library);
    ObjectMapEntry* unit = library_builder::AddUnit(library, vehicle, true);
    ObjectMapEntry* group = Place(library_builder::AddAxleGroup(library, unit, -1), 0);
    library_builder::AddAxle(library, group);
    Place(library_builder::AddAxle(library, group), -1300000, group);
    AddObjectToObjectMap(library, group, kMapLastChild, GetDefaultLinkage(library, -1));
    return group;
  };
  ObjectMapEntry* left = build(a);
  ObjectMapEntry* right = build(b);
  EXPECT_TRUE(AxleGroupsMatch(a, left, b, right));
  // A null start gives the first axle and passing that one back gives the next, so two calls are
  // needed to reach the second axle.
  ObjectMapEntry* second = GetNextOrderedChild(b, right, 0, kStructIdAxle, nullptr);
  second = GetNextOrderedChild(b, right, 0, kStructIdAxle, second);
  // A raised axle is still one of the group's axles: with the second axle
  // raised in both groups, they still match axle for axle.
  ObjectMapEntry* mine = GetNextOrderedChild(a, left, 0, kStructIdAxle, nullptr);
  mine = GetNextOrderedChild(a, left, 0, kStructIdAxle, mine);
  mine->ObjectStatus = -2;
  second->ObjectStatus = -2;
  EXPECT_TRUE(AxleGroupsMatch(a, left, b, right));
  // Moves the axle on the left only and later, once that is undone, on the right only, so the
  // comparison has to notice a move from either side.
  mine->DistanceX = -1400000;
  EXPECT_FALSE(AxleGroupsMatch(a, left, b, right));
  mine->DistanceX = -1300000;
  second->DistanceX = -1400000;
  EXPECT_FALSE(AxleGroupsMatch(a, left, b, right));
  second->DistanceX = -1300000;
  // The places agree again, so the linkage's proportion, 999 against the default 1000, is the only
  // difference left.
  RecordOf<Linkage>(GetNextOrderedChild(b, right, 0, kStructIdLinkage, nullptr))->Proportion = 999;
  EXPECT_FALSE(AxleGroupsMatch(a, left, b, right));
}

// Couplings and linkages match on their own fields and on where their map
// entries place them: the along-distance, direction and the two features;
// the lateral distance takes no part.
TEST_F(RunningGearTest, CouplingsAndLinkagesMatchFieldByField) {
  // The entries a case may change. The coupling hangs from the unit and the linkage from the
  // group, which the last check relies on.
  struct Built {
    ObjectMapEntry* coupling;
    ObjectMapEntry* group;
    ObjectMapEntry* linkage;
  };
  auto build = [](LibraryFileDetails* library) {
    ObjectMapEntry* vehicle = library_builder::AddVehicle(library, library);
    ObjectMapEntry* unit = library_builder::AddUnit(library, vehicle, true);
    ObjectMapEntry* group = Place(library_builder::AddAxleGroup(library, unit, -1), 0);
    library_builder::AddAxle(library, group);
    ObjectMapEntry* coupling = Place(library_builder::AddCoupling(library, unit, -3), 3200000, group);
    ObjectMapEntry* linkage = AddObjectToObjectMap(library, group, kMapLastChild, GetDefaultLinkage(library, -1));
    return Built{coupling, group, linkage};
  };
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas in the table cannot capture and must reach
    // everything through Built.
    void (*change)(const Built&);
    bool match;
  };
  const Case cases[] = {
      {"as built", [](const Built&) {}, true},
      {"the coupling's lateral place", [](const Built& b) { b.coupling->DistanceY = 50; }, true},
      {"the coupling's along place", [](const Built& b) { b.coupling->DistanceX = 3200001; }, false},
      {"the coupling's direction", [](const Built& b) { b.coupling->Direction = -1; }, false},
      {"the coupling's own feature", [](const Built& b) { b.coupling->MyFeatureID = -101; }, false},
      {"the coupling's from feature", [](const Built& b) { b.coupling->FromFeatureID = -101; }, false},
      {"the coupling's pitch limit", [](const Built& b) { RecordOf<Coupling>(b.coupling)->Vertical = 1; }, false},
      {"the coupling's load", [](const Built& b) { RecordOf<Coupling>(b.coupling)->MaxLoadWeight = 1; }, false},
      {"the linkage's type number", [](const Built& b) { RecordOf<Linkage>(b.linkage)->General.TypeID = -2; },
       false},
      {"the linkage's angle", [](const Built& b) { RecordOf<Linkage>(b.linkage)->Angle = 1; }, false},
      {"the linkage's place", [](const Built& b) { b.linkage->FromFeatureID = -101; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Fresh libraries for each row, so that one row's change cannot carry over into the next.
    Library a, b;
    const Built left = build(a);
    const Built right = build(b);
    c.change(right);
    const bool couplings = CouplingsMatch(a, left.coupling, b, right.coupling);
    const bool linkages = LinkagesMatch(a, left.linkage, b, right.linkage);
    EXPECT_EQ(couplings && linkages, c.match);
    // The group's result must follow its linkage alone. With the coupling moved to 3200001 the
    // couplings differ, but the groups still match; with the linkage's angle set to 1 the groups
    // differ too.
    EXPECT_EQ(AxleGroupsMatch(a, left.group, b, right.group), linkages);
  }
}

}  // namespace
