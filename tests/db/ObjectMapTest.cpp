// The object map: adding and storing entries, validation and its caches,
// the iterators, the lookups and the offsets from datums.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "LibraryBuilder.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Text.h"
#include "clay/CLAY_sChar.h"
#include "db/DB_Components.h"
#include "db/DB_ObjectMap.h"

namespace {
namespace db_object_map_test {

using library_builder::AddVehicle;
using library_builder::Library;
using library_builder::Ordered;
using library_builder::Place;
using testing_support::EngineTest;

namespace {

// Passed together with the line number to the allocation and text calls made by these tests.
constexpr char kTest[] = "ObjectMapTest";

// Reads the orders in the sequence the caller lists the entries, not in map order, so a test sees
// how each entry it holds was renumbered.
std::vector<int32_t> Orders(const std::vector<ObjectMapEntry*>& entries) {
  std::vector<int32_t> orders;
  for (const ObjectMapEntry* entry : entries) orders.push_back(entry->ObjectOrder);
  return orders;
}

// Collects what GetNextChild yields, handing each child back to get the next; null starts the
// walk. A null parent asks for the entries at the top level. Ordered does the same job for the
// ordered iterator, and several tests compare the two.
std::vector<ObjectMapEntry*> Children(LibraryFileDetails* library, void* parent) {
  std::vector<ObjectMapEntry*> children;
  for (ObjectMapEntry* child = GetNextChild(library, parent, nullptr); child;
       child = GetNextChild(library, parent, child))
    children.push_back(child);
  return children;
}

class ObjectMapTest : public EngineTest {};

// The counts the please-wait indicator is moved to.
std::vector<int32_t> indicatorCounts;
// The engine hands the callback nothing but the count, so the counts are kept at namespace scope.
// A test has to clear them before the run it measures.
int32_t RecordIndicatorCount(int32_t count) {
  indicatorCounts.push_back(count);
  return 1;
}
int32_t CloseIndicator() { return 1; }

TEST_F(ObjectMapTest, AddingAtTheLibraryAndBeforeAnEntry) {
  Library library;
  std::vector<ObjectMapEntry*> roots;
  for (int i = 0; i < 3; ++i) roots.push_back(AddVehicle(library, library));
  EXPECT_EQ(Orders(roots), (std::vector<int32_t>{1, 2, 3}));
  // The new entry takes the order of its anchor, and the siblings from there on move up by one: 1,
  // 2, 3 becomes 1, 3, 4 with the new entry at 2.
  ObjectMapEntry* before = AddObjectToObjectMap(library, roots[1], kMapBefore, GetDefaultVehicle(library));
  ASSERT_NE(before, nullptr);
  EXPECT_EQ(before->ObjectOrder, 2);
  // A ParentOMID of 0 marks an entry at the top level.
  EXPECT_EQ(before->ParentOMID, 0);
  EXPECT_EQ(Orders(roots), (std::vector<int32_t>{1, 3, 4}));
  // The library as anchor, first.
  ObjectMapEntry* first = AddObjectToObjectMap(library, library, kMapFirstChild, GetDefaultVehicle(library));
  EXPECT_EQ(first->ObjectOrder, 1);
  // All roots move up by one, from 1, 3, 4 to 2, 4, 5. The 3 left out belongs to the entry
  // inserted earlier.
  EXPECT_EQ(Orders(roots), (std::vector<int32_t>{2, 4, 5}));

  // What a new entry holds.
  const Vehicle* vehicle = library_builder::RecordOf<Vehicle>(roots[0]);
  EXPECT_EQ(roots[0]->ObjectID, vehicle->General.ID);
  EXPECT_EQ(roots[0]->ObjectStructID, kStructIdVehicle);
  EXPECT_EQ(roots[0]->ObjectStatus, -1);
  EXPECT_EQ(roots[0]->Direction, -2);
  EXPECT_EQ(roots[0]->MyFeatureID, -102);
  EXPECT_EQ(roots[0]->FromFeatureID, -102);
  EXPECT_EQ(roots[0]->FromOMID, 0);
  EXPECT_EQ(roots[0]->General.UseCount, 1);
  // The record draws its ID from the library's counter first and the entry draws the next one, so
  // an entry's ID is one above that of the record made for it.
  EXPECT_EQ(roots[0]->General.ID, vehicle->General.ID + 1);
}

TEST_F(ObjectMapTest, AddingBelowAnEntry) {
  Library library;
  ObjectMapEntry* vehicle = AddVehicle(library, library);
  ObjectMapEntry* a = library_builder::AddUnit(library, vehicle, true);
  ObjectMapEntry* b = library_builder::AddUnit(library, vehicle, false);
  EXPECT_EQ(Orders({a, b}), (std::vector<int32_t>{1, 2}));
  // Inserting as first child gives the new entry order 1 and pushes a and b from 1, 2 to 2, 3.
  ObjectMapEntry* first = AddObjectToObjectMap(library, vehicle, kMapFirstChild, GetDefaultUnit(library, 0));
  EXPECT_EQ(first->ObjectOrder, 1);
  EXPECT_EQ(first->ParentOMID, vehicle->General.ID);
  EXPECT_EQ(Orders({a, b}), (std::vector<int32_t>{2, 3}));
  // Behind b, which now stands at 3, the new entry gets 4 and no sibling has to move.
  ObjectMapEntry* after = AddObjectToObjectMap(library, b, kMapAfter, GetDefaultUnit(library, 0));
  EXPECT_EQ(after->ObjectOrder, 4);
  EXPECT_EQ(Ordered(library, vehicle), (std::vector<ObjectMapEntry*>{first, a, b, after}));

  // Refused: an unknown relation, an anchor that is no entry, a library not
  // open in full; nothing changes.
  const int32_t counter = library->CurrentIDCounter;
  Unit* unit = GetDefaultUnit(library, 0);
  // Making the unit draws an ID by itself, so the refusals are measured against the counter as it
  // stands after that, not against the earlier value.
  const int32_t afterUnit = library->CurrentIDCounter;
  EXPECT_EQ(AddObjectToObjectMap(library, vehicle, 7, unit), nullptr);
  // The library serves as anchor for a place among its children, but it has no siblings to be put
  // before.
  EXPECT_EQ(AddObjectToObjectMap(library, library, kMapBefore, unit), nullptr);
  // The unit is a record and not an entry of the map, so it cannot be an anchor.
  EXPECT_EQ(AddObjectToObjectMap(library, unit, kMapLastChild, unit), nullptr);
  EXPECT_EQ(AddObjectToObjectMap(library, vehicle, kMapLastChild, nullptr), nullptr);
  // Comes after the other refusals, since in this mode the call is refused whatever its arguments
  // are and would hide their reasons.
  library->AccessMode = kAccessReadOnly;
  EXPECT_EQ(AddObjectToObjectMap(library, vehicle, kMapLastChild, unit), nullptr);
  EXPECT_EQ(library->CurrentIDCounter, afterUnit);
  EXPECT_GT(afterUnit, counter);
  EXPECT_EQ(Orders({first, a, b, after}), (std::vector<int32_t>{1, 2, 3, 4}));
}

TEST_F(ObjectMapTest, ANewEntryIsFoundBeforeAndAfterValidation) {
  Library library;
  ObjectMapEntry* vehicle = AddVehicle(library, library);
  // The map is made current first, so that the addition below is what turns it stale.
  ASSERT_EQ(ValidateObjectMap(library), 1);
  ObjectMapEntry* unit = library_builder::AddUnit(library, vehicle, true);
  ASSERT_FALSE(ObjectMapIsCurrent(library));
  // With a stale tree the iterators go through the entry list instead, so the new unit is found
  // although no tree link leads to it yet. The same two questions are asked again after validation
  // and must get the same answers.
  EXPECT_EQ(Ordered(library, vehicle), std::vector<ObjectMapEntry*>{unit});
  EXPECT_EQ(Children(library, vehicle), std::vector<ObjectMapEntry*>{unit});
  ASSERT_EQ(ValidateObjectMap(library), 1);
  ASSERT_TRUE(ObjectMapIsCurrent(library));
  // Validation sets these links from the stored parent IDs; until then they do not include the new
  // unit.
  EXPECT_EQ(vehicle->FirstChild, unit);
  EXPECT_EQ(unit->Parent, vehicle);
  EXPECT_EQ(library->FirstVehicleEntry, vehicle);
  EXPECT_EQ(Ordered(library, vehicle), std::vector<ObjectMapEntry*>{unit});
  EXPECT_EQ(Children(library, vehicle), std::vector<ObjectMapEntry*>{unit});
  EXPECT_EQ(Children(library, nullptr), std::vector<ObjectMapEntry*>{vehicle});
}

TEST_F(ObjectMapTest, SiblingsOfOneOrderAreAllVisitedInListOrder) {
  Library library;
  ObjectMapEntry* vehicle = AddVehicle(library, library);
  std::vector<ObjectMapEntry*> units;
  for (int16_t order : {9, 5, 2, 5}) {
    units.push_back(library_builder::AddUnit(library, vehicle, false));
    // The orders are written directly, because adding through the map would number the units 1 to
    // 4 and leave no ties.
    units.back()->ObjectOrder = order;
  }
  // Sorted by order this is 2, 5, 5, 9. The two units of order 5 keep the sequence of the list,
  // units[1] before units[3]. A walk that only looked for an order greater than the last one would
  // lose the second of them.
  const std::vector<ObjectMapEntry*> expected{units[2], units[1], units[3], units[0]};
  EXPECT_EQ(Ordered(library, vehicle), expected);  // from the list
  ASSERT_EQ(ValidateObjectMap(library), 1);
  EXPECT_EQ(Ordered(library, vehicle), expected);  // from the tree
}

TEST_F(ObjectMapTest, ActiveOnlyAndKindFilters) {
  Library library;
  ObjectMapEntry* vehicle = AddVehicle(library, library);
  ObjectMapEntry* tractor = library_builder::AddUnit(library, vehicle, true);
  ObjectMapEntry* front = library_builder::AddCoupling(library, tractor, -2);
  ObjectMapEntry* group = library_builder::AddAxleGroup(library, tractor, -1);
  ObjectMapEntry* rear = library_builder::AddCoupling(library, tractor, -3);
  // Takes the front coupling out of use, so the active-only walks must pass over it while the
  // others still return it.
  front->ObjectStatus = -2;
  // The stale pass has to come first, since validation in the second pass makes the tree current.
  for (bool validated : {false, true}) {
    SCOPED_TRACE(validated);
    if (validated) {
      ASSERT_EQ(ValidateObjectMap(library), 1);
    }
    // The third argument picks a kind, with 0 for any kind; the fourth, when 1, leaves out entries
    // that are not active.
    EXPECT_EQ(Ordered(library, tractor, 0, 1), (std::vector<ObjectMapEntry*>{group, rear}));
    EXPECT_EQ(Ordered(library, tractor, kStructIdCoupling), (std::vector<ObjectMapEntry*>{front, rear}));
    EXPECT_EQ(Ordered(library, tractor, kStructIdCoupling, 1), (std::vector<ObjectMapEntry*>{rear}));
  }
}

TEST_F(ObjectMapTest, ValidationDeletesEntriesWithoutRecordsAndRepeatedRows) {
  Library library;
  ObjectMapEntry* vehicle = AddVehicle(library, library);
  ObjectMapEntry* kept = library_builder::AddUnit(library, vehicle, true);
  ObjectMapEntry* lost = library_builder::AddUnit(library, vehicle, false);
  Unit* shared = library_builder::RecordOf<Unit>(kept);
  // A second entry for one record is no duplicate: both entries stay, and the record's use count
  // comes to 2.
  ObjectMapEntry* second = AddObjectToObjectMap(library, vehicle, kMapLastChild, shared);
  // Only the record is marked, not its entry. The use count of 5 must not keep the entry alive:
  // the deleted flag decides.
  library_builder::RecordOf<Unit>(lost)->General.Deleted = 1;
  library_builder::RecordOf<Unit>(lost)->General.UseCount = 5;

  // Categories: the second of one ID and kind goes; of another kind stays.
  for (int32_t kind : {103, 103, 105}) {
    auto* row = AllocateRecord<ObjectCategory>(kStructIdObjectCategory, kTest, __LINE__);
    row->General.ID = 4321;
    row->RelatedStructID = kind;
    AddToLList(row, &library->Categories);
  }
  ASSERT_EQ(ValidateObjectMap(library), 1);
  EXPECT_EQ(kept->General.Deleted, 0);
  EXPECT_EQ(second->General.Deleted, 0);
  EXPECT_EQ(shared->General.UseCount, 2);
  EXPECT_EQ(lost->General.Deleted, 1);
  EXPECT_EQ(library_builder::RecordOf<Unit>(lost), nullptr);
  EXPECT_EQ(Ordered(library, vehicle), (std::vector<ObjectMapEntry*>{kept, second}));
  std::vector<int16_t> deleted;
  // Rows of other IDs are passed over, so only the three added above are compared.
  for (void* item = library->Categories.Head; item; item = HeaderOf(item)->Next)
    if (static_cast<ObjectCategory*>(item)->General.ID == 4321)
      deleted.push_back(static_cast<ObjectCategory*>(item)->General.Deleted);
  EXPECT_EQ(deleted, (std::vector<int16_t>{0, 1, 0}));

  // A kind no entry may map turns the result, and the entry goes.
  ObjectMapEntry* odd = AddObjectToObjectMap(library, vehicle, kMapLastChild, shared);
  // The kind is overwritten after the entry was added properly, so it is validation that meets it
  // and not the adding.
  odd->ObjectStructID = 110;
  // The result is -1, yet the entry is still deleted: a bad entry is dealt with as well as
  // reported.
  EXPECT_EQ(ValidateObjectMap(library), -1);
  EXPECT_EQ(odd->General.Deleted, 1);
}

TEST_F(ObjectMapTest, AnOrphanIsFoundByItsOMIDAndOnNoLevel) {
  Library library;
  ObjectMapEntry* vehicle = AddVehicle(library, library);
  ObjectMapEntry* unit = library_builder::AddUnit(library, vehicle, true);
  ObjectMapEntry* orphan = library_builder::AddUnit(library, vehicle, false);
  // Points the entry at a parent ID that no entry has.
  orphan->ParentOMID = 987654;
  ASSERT_EQ(ValidateObjectMap(library), 1);
  // The lookup goes by the entry's own ID and needs no parent.
  EXPECT_EQ(FindObjectMapStruct(library, orphan->General.ID), orphan);
  // Covers the top level, asked for both as null and as the library, and the two entries that
  // could have children, with both iterators.
  for (void* parent : std::vector<void*>{nullptr, library.get(), vehicle, unit}) {
    for (ObjectMapEntry* child : Children(library, parent)) EXPECT_NE(child, orphan);
    for (ObjectMapEntry* child : Ordered(library, parent)) EXPECT_NE(child, orphan);
  }
}

TEST_F(ObjectMapTest, StaleCachesFindOnlyLiveEntries) {
  Library library;
  ObjectMapEntry* vehicle = AddVehicle(library, library);
  ObjectMapEntry* unit = library_builder::AddUnit(library, vehicle, true);
  ObjectMapEntry* copy = nullptr;
  ASSERT_EQ(CopyObjectMapEntry(unit, library, &copy), 1);
  // PreviousID ties the copy to the entry it was made from; the copy's own ID is the one the
  // counter handed out last.
  EXPECT_EQ(copy->General.PreviousID, unit->General.ID);
  EXPECT_EQ(copy->General.ID, library->CurrentIDCounter);
  ASSERT_EQ(ValidateObjectMap(library), 1);
  // These two lookups make sure that both indexes exist before the entries are marked as deleted.
  ASSERT_EQ(FindObjectMapStruct(library, unit->General.ID), unit);
  ASSERT_EQ(FindPreviousIDObjectMapStruct(library, unit->General.ID), copy);
  // Deleted without the counter moving: the indexes are not rebuilt, and
  // still find nothing deleted.
  unit->General.Deleted = 1;
  copy->General.Deleted = 1;
  EXPECT_EQ(FindObjectMapStruct(library, unit->General.ID), nullptr);
  EXPECT_EQ(FindPreviousIDObjectMapStruct(library, unit->General.ID), nullptr);
  EXPECT_EQ(FindObjectMapStruct(library, vehicle->General.ID), vehicle);
  EXPECT_EQ(FindObjectMapStruct(nullptr, vehicle->General.ID), nullptr);
}

// The OMID index is kept while the map is current and its counter stands;
// while the tree is stale every lookup builds it again from the list.
TEST_F(ObjectMapTest, WhileTheTreeIsStaleEveryLookupRebuildsTheIndex) {
  Library library;
  ObjectMapEntry* first = AddVehicle(library, library);
  ObjectMapEntry* second = AddVehicle(library, library);
  ASSERT_EQ(ValidateObjectMap(library), 1);
  // The flag serves as a probe. An index built while it is set leaves the second entry out, so
  // whether the entry is found once the flag is cleared tells if the index was built again.
  second->General.Deleted = 1;
  ASSERT_EQ(FindObjectMapStruct(library, first->General.ID), first);  // built without the second
  second->General.Deleted = 0;
  EXPECT_EQ(FindObjectMapStruct(library, second->General.ID), nullptr);  // current: the index is kept

  // Adding an entry moves the ID counter, which makes the map stale; the same probe is then
  // repeated.
  AddVehicle(library, library);
  ASSERT_FALSE(ObjectMapIsCurrent(library));
  second->General.Deleted = 1;
  ASSERT_EQ(FindObjectMapStruct(library, first->General.ID), first);
  second->General.Deleted = 0;
  EXPECT_EQ(FindObjectMapStruct(library, second->General.ID), second);  // stale: built again
}

TEST_F(ObjectMapTest, LookupsFindEveryEntryAndNothingElse) {
  Library library;
  std::vector<ObjectMapEntry*> entries;
  // Each vehicle takes two IDs, one for the record and one for the entry, so the entry IDs lie two
  // apart.
  for (int i = 0; i < 37; ++i) entries.push_back(AddVehicle(library, library));  // IDs with gaps between
  ASSERT_EQ(ValidateObjectMap(library), 1);
  for (ObjectMapEntry* entry : entries) {
    EXPECT_EQ(FindObjectMapStruct(library, entry->General.ID), entry);
    EXPECT_EQ(FindObjectMapStruct(library, entry->General.ID - 1), nullptr);  // a vehicle's ID
  }
  // Covers zero, a negative ID, an ID below the first entry, one just past the last, and both ends
  // of the int32_t range.
  for (int32_t missing : {0, -5, 1, entries.back()->General.ID + 1, INT32_MAX, INT32_MIN})
    EXPECT_EQ(FindObjectMapStruct(library, missing), nullptr) << missing;

  // Of several copies of one entry, a live one is found.
  ObjectMapEntry* copies[3] = {};
  // The three copies share one PreviousID, so the lookup below has to get past the two deleted
  // ones to the live one.
  for (ObjectMapEntry*& copy : copies) ASSERT_EQ(CopyObjectMapEntry(entries[5], library, &copy), 1);
  ASSERT_EQ(ValidateObjectMap(library), 1);
  copies[0]->General.Deleted = 1;
  copies[1]->General.Deleted = 1;
  EXPECT_EQ(FindPreviousIDObjectMapStruct(library, entries[5]->General.ID), copies[2]);
  EXPECT_EQ(FindPreviousIDObjectMapStruct(library, entries[6]->General.ID), nullptr);
}

TEST_F(ObjectMapTest, ALockedTreeKeepsTheIteratorsOnIt) {
  Library library;
  ObjectMapEntry* vehicle = AddVehicle(library, library);
  ObjectMapEntry* unit = library_builder::AddUnit(library, vehicle, true);
  ASSERT_EQ(ValidateObjectMap(library), 1);
  // Added after validation, so the entry is in the list but not in the tree.
  ObjectMapEntry* added = library_builder::AddUnit(library, vehicle, false);
  // The lock makes the iterators stay on the tree although it is stale, so the added unit remains
  // unseen until the lock is lifted.
  library->TreeLocked = 1;
  EXPECT_EQ(Children(library, vehicle), std::vector<ObjectMapEntry*>{unit});
  EXPECT_EQ(Ordered(library, vehicle), std::vector<ObjectMapEntry*>{unit});
  library->TreeLocked = 0;
  EXPECT_EQ(Children(library, vehicle), (std::vector<ObjectMapEntry*>{unit, added}));
  EXPECT_EQ(OptionalObjectMapRebuild(library), 1);
  EXPECT_TRUE(ObjectMapIsCurrent(library));
  // Dropping the caches makes the map count as not current although no entry has changed, and
  // clears the link to the first root.
  EXPECT_EQ(RemoveObjectMapCaches(library), 1);
  EXPECT_FALSE(ObjectMapIsCurrent(library));
  EXPECT_EQ(library->FirstRootEntry, nullptr);
  EXPECT_EQ(ForceObjectMapRebuild(library), 1);
  EXPECT_EQ(library->FirstRootEntry, vehicle);
}

TEST_F(ObjectMapTest, StoringAnEditedEntry) {
  Library library;
  ObjectMapEntry* vehicle = AddVehicle(library, library);
  ObjectMapEntry* unit = library_builder::AddUnit(library, vehicle, true);
  Unit* record = library_builder::RecordOf<Unit>(unit);

  // An existing entry is updated in place; an order of 0 keeps its own.
  ObjectMapEntry edited = *unit;
  edited.DistanceX = 1234;
  edited.FromOMID = vehicle->General.ID;
  edited.ObjectOrder = 0;
  edited.ObjectStatus = -2;
  int32_t omid = 0;
  EXPECT_EQ(GetUpdatedObjectMapEntry(library, &edited, record, &omid), unit);
  EXPECT_EQ(omid, unit->General.ID);
  EXPECT_EQ(unit->DistanceX, 1234);
  EXPECT_EQ(unit->ObjectOrder, 1);
  EXPECT_EQ(unit->ObjectStatus, -2);
  // The entry had a use count of 1 when it was added, and this store brings it to 2.
  EXPECT_EQ(unit->General.UseCount, 2);

  // A new one becomes the last child of its parent.
  ObjectMapEntry fresh{};
  fresh.ParentOMID = vehicle->General.ID;
  fresh.DistanceX = 77;
  ObjectMapEntry* made = GetUpdatedObjectMapEntry(library, &fresh, GetDefaultUnit(library, 0), &omid);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->ObjectOrder, 2);
  EXPECT_EQ(made->DistanceX, 77);
  EXPECT_EQ(omid, made->General.ID);
  // Without a record the entry goes.
  ObjectMapEntry gone = *made;
  // A null record means removal. The entry is returned all the same, with its deleted flag set and
  // its link to the record cleared.
  EXPECT_EQ(GetUpdatedObjectMapEntry(library, &gone, nullptr, &omid), made);
  EXPECT_EQ(made->General.Deleted, 1);
  EXPECT_EQ(made->ObjectID, 0);
  EXPECT_EQ(made->MappedRecord, nullptr);
  // Refused: no entry, a new root, a library not open in full.
  EXPECT_EQ(GetUpdatedObjectMapEntry(library, nullptr, record, &omid), nullptr);
  EXPECT_EQ(omid, 0);
  // ID and parent are both 0, which would ask for a new entry at the top level; this call does not
  // make one.
  ObjectMapEntry root{};
  EXPECT_EQ(GetUpdatedObjectMapEntry(library, &root, record, &omid), nullptr);
  library->AccessMode = kAccessReadOnly;
  EXPECT_EQ(GetUpdatedObjectMapEntry(library, &fresh, record, &omid), nullptr);
}

TEST_F(ObjectMapTest, SortedWalkByName) {
  Library library;
  ObjectMapEntry* vehicle = AddVehicle(library, library);
  std::vector<ObjectMapEntry*> units;
  // The names are added out of order, and two of them differ only in case.
  for (const char16_t* name : {u"beta", u"Alpha", u"gamma", u"ALPHA"}) {
    units.push_back(library_builder::AddUnit(library, vehicle, false));
    CopyTosChar(kTest, __LINE__, &library_builder::RecordOf<Unit>(units.back())->General.Name, name);
  }
  std::vector<std::u16string> names;
  int32_t steps = 0;
  // The step limit ends the loop if the walk should go round in circles; the size check below then
  // fails instead of the test hanging.
  for (ObjectMapEntry* child = GetNextSortedChild(library, vehicle, 0, 0, nullptr); child && steps < 10;
       child = GetNextSortedChild(library, vehicle, 0, 0, child), ++steps)
    names.push_back(sCharString(library_builder::RecordOf<Unit>(child)->General.Name));
  ASSERT_EQ(names.size(), 4u);
  EXPECT_EQ(CompareTextNoCase(names[0].c_str(), u"alpha"), 0);
  EXPECT_EQ(CompareTextNoCase(names[1].c_str(), u"alpha"), 0);
  // Which of the two spellings comes first is left open. That they differ shows both units were
  // visited, and not one of them twice.
  EXPECT_NE(names[0], names[1]);
  EXPECT_EQ(names[2], u"beta");
  EXPECT_EQ(names[3], u"gamma");
}

TEST_F(ObjectMapTest, ParentLevelsAreFoundUpTheTree) {
  Library library;
  const auto v = library_builder::AddArticulatedVehicle(library);
  // Asks only for axles, starting with null, so this is the first axle of the trailer's rear
  // group.
  ObjectMapEntry* axle = GetNextOrderedChild(library, v.TrailerRear, 0, kStructIdAxle, nullptr);
  ASSERT_NE(axle, nullptr);
  // The map is stale; the walk validates it first.
  EXPECT_EQ(GetParentLevelDetails(kStructIdUnit, axle), v.Trailer);
  EXPECT_EQ(GetParentLevelDetails(kStructIdVehicle, axle), v.Vehicle);
  // The search begins with the entry itself, so an entry of the wanted kind is its own answer.
  EXPECT_EQ(GetParentLevelDetails(kStructIdAxle, axle), axle);
  // No level above an axle is a shape, so the walk runs out at the top and gives null.
  EXPECT_EQ(GetParentLevelDetails(kStructIdShape, axle), nullptr);
}

TEST_F(ObjectMapTest, OffsetsAreSummedAlongTheDatumChain) {
  Library library;
  ObjectMapEntry* vehicle = AddVehicle(library, library);
  std::vector<ObjectMapEntry*> chain;
  for (int i = 0; i < 25; ++i) {
    chain.push_back(library_builder::AddUnit(library, vehicle, false));
    // Each unit is measured from the one before it, with x growing by 1000 from unit to unit and y
    // and z the same for all. From chain[2] the sum is 3000 + 2000 + 1000 = 6000 in x and 3 x 10 =
    // 30 in y.
    Place(chain.back(), 1000 * (i + 1), i == 0 ? nullptr : chain[static_cast<size_t>(i - 1)], 10, -1);
  }
  sPoint offset{};
  EXPECT_EQ(CalcOffsetFromDatum(library, chain[0], &offset, 2.0), 1);
  EXPECT_EQ(offset.x, 2000);
  EXPECT_EQ(offset.y, 20);
  EXPECT_EQ(offset.z, -2);
  EXPECT_EQ(CalcOffsetFromDatum(library, chain[2], &offset, 1.0), 1);
  // 6000 and not 8000: the offset is set afresh by each call and does not add to what it held.
  EXPECT_EQ(offset.x, 6000);
  EXPECT_EQ(offset.y, 30);
  EXPECT_EQ(CalcOffsetFromDatum(library, chain[24], &offset, 1.0), -1);
  // At most twenty steps: nineteen reach the datum; the twentieth step is
  // summed and then refused, though it reached the datum; a longer chain
  // stops after its twentieth step.
  struct Steps {
    size_t from;
    int32_t status;
    double x;
  };
  // From 19, twenty distances add up to 210000. From 20, all twenty-one are summed to 231000, but
  // the status is -1. From 21, the sum stops before chain[0], so its 1000 is absent: 253000 - 1000
  // = 252000.
  for (const Steps& c : {Steps{19, 1, 1000.0 * (20 * 21 / 2)}, Steps{20, -1, 1000.0 * (21 * 22 / 2)},
                         Steps{21, -1, 1000.0 * (22 * 23 / 2 - 1)}}) {
    SCOPED_TRACE(c.from);
    EXPECT_EQ(CalcOffsetFromDatum(library, chain[c.from], &offset, 1.0), c.status);
    EXPECT_EQ(offset.x, c.x);
  }
  // A FromOMID of 0 breaks the chain at once.
  chain[1]->FromOMID = 0;
  EXPECT_EQ(CalcOffsetFromDatum(library, chain[1], &offset, 1.0), -1);
  // The entry's own distance is summed before the break is noticed, so the offset holds 2000 in
  // spite of the status -1.
  EXPECT_EQ(offset.x, 2000);
  EXPECT_EQ(CalcOffsetFromDatum(library, nullptr, &offset, 1.0), -1);
  // Without an entry the offset is cleared, so the 2000 of the call before is gone.
  EXPECT_EQ(offset.x, 0);
}

TEST_F(ObjectMapTest, OffsetsFromTheSpineDatumLeaveTheFrontReferenceOut) {
  for (bool validated : {false, true}) {
    SCOPED_TRACE(validated);
    // Each pass needs a new library, because the body changes the coupling's status and may
    // validate the map.
    Library library;
    ObjectMapEntry* vehicle = AddVehicle(library, library);
    ObjectMapEntry* unit = library_builder::AddUnit(library, vehicle, false);
    ObjectMapEntry* group = Place(library_builder::AddAxleGroup(library, unit, -1), 0);
    ObjectMapEntry* coupling = Place(library_builder::AddCoupling(library, unit, -2), 2000000, group);
    ObjectMapEntry* rear = Place(library_builder::AddAxleGroup(library, unit, -2), 9000000, group);
    // The group is the datum for the coupling and the rear group, so its own distance enters the
    // rear's sum: 9000000 + 500000, scaled by 0.001, is 9500.
    group->DistanceX = 500000;
    if (validated) {
      ASSERT_EQ(ValidateObjectMap(library), 1);
    }
    sPoint offset{};
    // The active front coupling is the reference.
    EXPECT_EQ(CalcOffsetFromSpineDatum(library, unit->General.ID, rear, &offset, 0.001, nullptr), 1);
    // What is taken off is the coupling's own distance, 2000 after scaling, and not the 2500 it
    // would have when summed through the group.
    EXPECT_DOUBLE_EQ(offset.x, 9500 - 2000);
    // Not in use: the front axle group is.
    coupling->ObjectStatus = -2;
    const sPoint adjustment{100, 20, 3};
    EXPECT_EQ(CalcOffsetFromSpineDatum(library, unit->General.ID, rear, &offset, 0.001, &adjustment), 1);
    // The front group's 500 is now taken off. The adjustment is scaled like the distances, so its
    // 100 adds 0.1 here and its 20 gives the 0.02 in y.
    EXPECT_DOUBLE_EQ(offset.x, 9500 - 500 + 0.1);
    EXPECT_DOUBLE_EQ(offset.y, 0.02);
    // A unit that is not there: no reference.
    EXPECT_EQ(CalcOffsetFromSpineDatum(library, 424242, rear, &offset, 0.001, nullptr), 1);
    EXPECT_DOUBLE_EQ(offset.x, 9500);
  }
}

TEST_F(ObjectMapTest, ValidationMovesThePleaseWaitIndicatorOverEntriesAndVertexLists) {
  // The user-interface module's indicator serves the engine.
  StoreSlot<slot::UIUpdatePleaseWaitDialog>(Settings, RecordIndicatorCount);
  StoreSlot<slot::UIKillPleaseWaitDialog>(Settings, CloseIndicator);
  Library library;
  Shape* shape = CreateShape(library);
  for (int16_t number = 1; number <= 40; ++number) NewVertexList(library, shape->General.ID, number, 1);
  ObjectMapEntry* vehicle = AddVehicle(library, library);
  for (int i = 0; i < 39; ++i) library_builder::AddUnit(library, vehicle, false);
  // The expected counts rest on exactly 40 entries, the vehicle and its 39 units, and on 40 vertex
  // lists, so both are checked before the run.
  ASSERT_EQ(CountLListElements(&library->ObjectMap), 40);
  ASSERT_EQ(CountLListElements(&library->Vertices), 40);

  // Every 32 steps the count is 40 + 60 x (steps + 1) / total. A stale map
  // walks its 40 entries twice and its 40 vertex lists once: total 121.
  struct Case {
    const char* what;
    bool current;
    std::vector<int32_t> counts;
  };
  // The 121 is 40 + 40 + 40 + 1, and 40 + 60 x 33 / 121 = 56.4 gives 56. A current map has 40 + 1
  // = 41, and 40 + 60 x 33 / 41 = 88.3 gives 88. The order matters: the stale run leaves the map
  // current for the second case.
  const Case cases[] = {
      {"stale: 33, 65 and 97 of 121", false, {56, 72, 88}},
      {"current: the entries once, 33 of 41", true, {88}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(ObjectMapIsCurrent(library), c.current);
    indicatorCounts.clear();
    SetObjectMapProgressShown(true);
    const int32_t result = ValidateObjectMap(library);
    // Switched off before the result is asserted, since a failed assertion leaves the test at once
    // and would leave the progress display on.
    SetObjectMapProgressShown(false);
    ASSERT_EQ(result, 1);
    EXPECT_EQ(indicatorCounts, c.counts);
  }
}

TEST_F(ObjectMapTest, VertexListsAreChainedByNumber) {
  Library library;
  Shape* line = CreateShape(library);
  Shape* other = CreateShape(library);
  auto add = [&](int32_t shape, int16_t number, int32_t points) {
    VertexList* list = NewVertexList(library, shape, number, points);
    for (int32_t i = 0; i < points; ++i) PointsOf(list)[i] = {number, i, 0};
    return list;
  };
  // The lists are added as 3, 1, 2, so a chain in the order of adding would be noticed.
  VertexList* third = add(line->General.ID, 3, 2);
  VertexList* firstList = add(line->General.ID, 1, 1);
  add(other->General.ID, 1, 4);
  VertexList* second = add(line->General.ID, 2, 3);
  VertexList* unnumbered = add(line->General.ID, 0, 1);
  add(987654, 1, 1);  // a list whose shape is missing
  // The list with an unknown shape does not turn the result.
  ASSERT_EQ(ForceObjectMapRebuild(library), 1);
  EXPECT_EQ(line->FirstVertexList, firstList);
  EXPECT_EQ(firstList->NextInShape, second);
  EXPECT_EQ(second->NextInShape, third);
  EXPECT_EQ(third->NextInShape, nullptr);
  // A list numbered 0 stays out of the chain, and its point is not counted: the total is 1 + 3 + 2
  // = 6, not 7.
  EXPECT_EQ(unnumbered->NextInShape, nullptr);
  EXPECT_EQ(line->PointCount, 6);
  EXPECT_EQ(other->PointCount, 4);
}

}  // namespace

}  // namespace db_object_map_test
}  // namespace
