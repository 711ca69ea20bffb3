// The component store: default vehicles and groups, copy-on-write, copies of
// subtrees within and across libraries, deletion and the search for an
// identical vehicle.
#include <gtest/gtest.h>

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
namespace db_component_store_test {

using library_builder::AddArticulatedVehicle;
using library_builder::Library;
using library_builder::Ordered;
using library_builder::Place;
using library_builder::RecordOf;
using testing_support::EngineTest;

namespace {

// Stands where __FILE__ would go in the allocating calls below, paired there with __LINE__.
constexpr char kTest[] = "ComponentStoreTest";

// Works for entries of any component kind, because it reads the name through the header the mapped
// record begins its stamp with and not through the record's own type. The entry must be non-null
// and must have a mapped record.
std::u16string NameOf(const ObjectMapEntry* entry) {
  return sCharString(static_cast<const ComponentHeader*>(StampOf(entry->MappedRecord))->Name);
}

// Adds no state of its own: each test builds its own libraries, so IDs, use counts and lists start
// fresh. The tests look at two levels that are easy to confuse. An ObjectMapEntry is a place in a
// library's tree, and its MappedRecord is the component that several places may share. Both carry
// a General.ID; the omid values are IDs of entries, not of records.
class ComponentStoreTest : public EngineTest {};

TEST_F(ComponentStoreTest, DefaultGroupsAreSharedAndDefaultVehiclesNever) {
  Library library;
  VehicleGroup* first = GetDefaultVehicleGroup(library);
  VehicleGroup* second = GetDefaultVehicleGroup(library);
  EXPECT_EQ(first, second);
  // The second call handed out the same record and counted another use, so there are two uses but
  // one element in the list.
  EXPECT_EQ(first->General.UseCount, 2);
  EXPECT_EQ(CountLListElements(&library->VehicleGroups), 1);
  EXPECT_EQ(sCharString(first->General.Name), u"(Unnamed)");

  Vehicle* a = GetDefaultVehicle(library);
  Vehicle* b = GetDefaultVehicle(library);
  // Must stop the test here if it fails: the later comparisons of ID and GUID mean nothing when
  // both pointers name one record.
  ASSERT_NE(a, b);
  EXPECT_NE(a->General.ID, b->General.ID);
  EXPECT_EQ(a->General.TypeID, -3);
  EXPECT_EQ(a->General.Status, -1);
  EXPECT_EQ(a->General.UseCount, 1);
  EXPECT_EQ(sCharString(a->General.Name), u"(Unnamed)");
  // The text form of a GUID without braces: 32 hexadecimal digits and 4 hyphens make 36
  // characters.
  EXPECT_EQ(sCharLen(a->GUID), 36);
  EXPECT_NE(sCharString(a->GUID), sCharString(b->GUID));
}

TEST_F(ComponentStoreTest, IdenticalBodyPartsTakeAMissingTextAsEmpty) {
  // A text emptied by an edit keeps its record; a copy read back from a file
  // has none. Both are the empty text.
  Library library;
  ShapeGroup* group = GetDefaultShapeGroup(library, -2);
  Shape* shape = GetDefaultShape(library, -3, 0, -1);
  shape->General.TypeID = -41;
  // Writing a text and then the empty one leaves an allocated, empty text behind. The assertion
  // guards that premise; with a null pointer on both sides the searches below would compare like
  // with like and show nothing.
  for (sChar** text : {&group->Group, &shape->Text}) {
    CopyTosChar(kTest, __LINE__, text, u"Idle");
    CopyTosChar(kTest, __LINE__, text, u"");
    ASSERT_NE(*text, nullptr);
  }
  // A plain struct copy shares its text pointers with the stored record. Setting the copy's
  // pointer to null leaves the stored text alone, and nothing may be released through the copy.
  ShapeGroup groupRead = *group;
  groupRead.Group = nullptr;
  EXPECT_EQ(FindMatchingShapeGroupID(library, &groupRead), group->General.ID);
  Shape shapeRead = *shape;
  shapeRead.Text = nullptr;
  // The ID found is that of the stored shape, so a null text on one side and an empty one on the
  // other count as equal.
  EXPECT_EQ(FindMatchingShapeID(library, &shapeRead), shape->General.ID);
}

TEST_F(ComponentStoreTest, StoringAnEditedRecordCopyOnWrite) {
  Library library;
  // A shared record that is edited stays as it was, one use lighter; a new
  // record takes the edit.
  Axle* shared = GetDefaultAxle(library, -23);
  // The count is set by hand to stand for two holders. It decides the path: with more than one use
  // the edit must not show in the record the other holder still reads.
  shared->General.UseCount = 2;
  // The edit is made on a copy outside the library. The copy keeps the header of the shared
  // record, which is the call's only tie to the record it came from.
  Axle edited = *shared;
  edited.Track = 1900000;
  // Read just before the call, so that counter + 1 below shows exactly one ID was drawn, for the
  // new record.
  int32_t counter = library->CurrentIDCounter;
  int32_t id = 0;
  Axle* made = GetUpdatedAxle(library, &edited, &id);
  ASSERT_NE(made, nullptr);
  EXPECT_NE(made, shared);
  EXPECT_EQ(id, counter + 1);
  EXPECT_EQ(made->General.ID, id);
  EXPECT_EQ(made->Track, 1900000);
  EXPECT_EQ(made->General.UseCount, 1);
  // One of the two uses has moved to the new record: 2 becomes 1 here, and the new record starts
  // at 1.
  EXPECT_EQ(shared->General.UseCount, 1);
  EXPECT_EQ(shared->Track, 0);

  // An edit of a shared record that equals a third record joins it.
  Axle* twice = GetDefaultAxle(library, -23);
  twice->General.UseCount = 2;
  edited = *twice;
  edited.Track = 1900000;
  counter = library->CurrentIDCounter;
  // The edit now equals the record made above, so that one is returned. Its count goes from 1 to
  // 2, the count of the record left behind from 2 to 1, and no ID is drawn.
  EXPECT_EQ(GetUpdatedAxle(library, &edited, &id), made);
  EXPECT_EQ(id, made->General.ID);
  EXPECT_EQ(made->General.UseCount, 2);
  EXPECT_EQ(twice->General.UseCount, 1);
  EXPECT_EQ(library->CurrentIDCounter, counter);

  // A record used once is changed in place.
  Axle* single = GetDefaultAxle(library, -29);
  edited = *single;
  edited.Track = 2100000;
  EXPECT_EQ(GetUpdatedAxle(library, &edited, &id), single);
  EXPECT_EQ(single->Track, 2100000);
  // Stored in place, the record comes back with a count of 0, whereas the newly made record above
  // came back with 1. Code that handles both results must not assume the same count.
  EXPECT_EQ(single->General.UseCount, 0);

  // Preset to a value other than 0, so that the check below shows the call writes the ID even when
  // there is no record to store.
  id = 9;
  EXPECT_EQ(GetUpdatedAxle(library, nullptr, &id), nullptr);
  EXPECT_EQ(id, 0);
}

TEST_F(ComponentStoreTest, AnUnchangedCopyOfARecordUsedOnceIsStoredInPlace) {
  Library library;
  Unit* unit = GetDefaultUnit(library, 1);
  CopyTosChar(kTest, __LINE__, &unit->General.Name, u"Cab");
  const int32_t id = unit->General.ID;
  Unit edited = *unit;
  // The struct copy still points at the unit's own attributes and texts. The list and each text to
  // be rewritten are detached first, so that the calls below build the copy's own data and leave
  // the unit's alone.
  edited.Attributes = LinkedList();
  edited.General.Name = nullptr;
  CopyTosChar(kTest, __LINE__, &edited.General.Name, u"CAB");  // only the letter case differs
  edited.BlockName = nullptr;
  CopyTosChar(kTest, __LINE__, &edited.BlockName, u"cab3d");
  auto* attribute = AllocateRecord<ObjectAttrib>(kStructIdObjectAttrib, kTest, __LINE__);
  CopyTosChar(kTest, __LINE__, &attribute->Data.Name, u"Beacon");
  AddToLList(attribute, &edited.Attributes);
  // These pointers still belong to the unit. They are cleared and not released, because
  // DropComponentHeaderText is called on the copy's header at the end and must not reach the
  // unit's texts.
  for (sChar** text : {&edited.General.Description, &edited.General.Source, &edited.General.Notes,
                       &edited.General.PictureFilename, &edited.General.PlanPictureFilename,
                       &edited.General.ElevationPictureFilename, &edited.General.WebSite})
    *text = nullptr;

  int32_t stored = 0;
  EXPECT_EQ(GetUpdatedUnit(library, &edited, &stored), unit);
  EXPECT_EQ(stored, id);
  EXPECT_EQ(unit->General.UseCount, 0);
  // The stored name keeps its own letter case although the copy says CAB. The block name and the
  // attribute do read as in the copy.
  EXPECT_EQ(sCharString(unit->General.Name), u"Cab");
  EXPECT_EQ(sCharString(unit->BlockName), u"cab3d");
  ASSERT_EQ(CountLListElements(&unit->Attributes), 1);
  const auto* copied = static_cast<ObjectAttrib*>(unit->Attributes.Head);
  // The attribute was duplicated, not moved: the one allocated here still belongs to the test.
  EXPECT_NE(copied, attribute);
  EXPECT_EQ(sCharString(copied->Data.Name), u"Beacon");

  // The edited copy lives on the stack, so its attribute, header texts and block name have to be
  // released by hand, each by its own call.
  DropObjectAttrib(attribute);
  DropComponentHeaderText(&edited.General);
  CopyTosChar(kTest, __LINE__, &edited.BlockName, nullptr);
}

TEST_F(ComponentStoreTest, ACopyRenamedIntoItsOwnLibraryIsNeverTheSource) {
  Library library;
  const auto v = AddArticulatedVehicle(library);
  int32_t omid = 0;
  // Parent 0 places the copy at the top of the map and order -1 puts it last. The final two
  // arguments ask for reuse of identical records and for a new name.
  ASSERT_EQ(CopyObjectTreeObject(library, v.Vehicle->General.ID, library, 0, -1, &omid, 1, 1), 1);
  ObjectMapEntry* copy = FindObjectMapStruct(library, omid);
  ASSERT_NE(copy, nullptr);
  // With reuse on, the source itself would be an identical record in the same library. The rename
  // applies to the top level and forces a new record there.
  EXPECT_NE(copy->MappedRecord, v.Vehicle->MappedRecord);
  EXPECT_EQ(NameOf(copy), u"Copy of Artic");
  EXPECT_EQ(RecordOf<Vehicle>(copy)->General.PreviousID, RecordOf<Vehicle>(v.Vehicle)->General.ID);
  // The levels below keep their names, and, reused, their records.
  const std::vector<ObjectMapEntry*> units = Ordered(library, copy, kStructIdUnit);
  ASSERT_EQ(units.size(), 2u);
  EXPECT_EQ(NameOf(units[0]), u"(Unnamed)");
  EXPECT_EQ(units[0]->MappedRecord, v.Tractor->MappedRecord);
  // The source is the one root so far, at order 1, so a copy placed last gets 2.
  EXPECT_EQ(copy->ObjectOrder, 2);
  EXPECT_EQ(library->Modified, 1);
}

TEST_F(ComponentStoreTest, ACopyReusesAnIdenticalVehicleUnlessRenamed) {
  Library source;
  Library destination;
  const auto v = AddArticulatedVehicle(source);
  Vehicle* vehicle = RecordOf<Vehicle>(v.Vehicle);
  // A text field and a text inside an array are both filled, so that the checks below can tell
  // copied texts from shared pointers in either place.
  CopyTosChar(kTest, __LINE__, &vehicle->IDCode, u"A-7");
  vehicle->Properties[0].PropertyID = 3;
  CopyTosChar(kTest, __LINE__, &vehicle->Properties[0].Text, u"13.6 m");
  destination->CurrentUserID = 77;
  const int32_t counter = destination->CurrentIDCounter;

  // The first copy is a new record of the destination with texts of its own.
  Vehicle* first = nullptr;
  ASSERT_EQ(CloneVehicle(vehicle, destination, &first, 1, 0), 1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->General.ID, counter + 1);
  EXPECT_EQ(first->General.PreviousID, vehicle->General.ID);
  EXPECT_EQ(first->General.UserID, 77);
  EXPECT_EQ(first->General.Library, destination.get());
  // The pointers must differ while the texts agree: a shared pointer would tie the copy to memory
  // the source library owns.
  EXPECT_NE(first->IDCode, vehicle->IDCode);
  EXPECT_EQ(sCharString(first->IDCode), u"A-7");
  EXPECT_NE(first->Properties[0].Text, vehicle->Properties[0].Text);
  EXPECT_EQ(sCharString(first->Properties[0].Text), u"13.6 m");

  // Copied again with reuse, the identical record is the copy.
  first->General.PreviousID = 0;
  Vehicle* second = nullptr;
  ASSERT_EQ(CloneVehicle(vehicle, destination, &second, 1, 0), 1);
  EXPECT_EQ(second, first);
  // The field was zeroed before the call, so this value was written by it: a reused record is also
  // marked with the source it was last matched to.
  EXPECT_EQ(first->General.PreviousID, vehicle->General.ID);
  EXPECT_EQ(CountLListElements(&destination->Vehicles), 1);

  // Renamed, it is a record of its own.
  Vehicle* renamed = nullptr;
  // Reuse is still asked for, but the rename outweighs it, and the list grows from one vehicle to
  // two.
  ASSERT_EQ(CloneVehicle(vehicle, destination, &renamed, 1, 1), 1);
  EXPECT_NE(renamed, first);
  EXPECT_EQ(sCharString(renamed->General.Name), u"Copy of Artic");
  EXPECT_EQ(CountLListElements(&destination->Vehicles), 2);

  // Without a destination library nothing is copied: a failed status.
  EXPECT_EQ(CloneVehicle(vehicle, nullptr, &renamed, 1, 0), -1);
}

TEST_F(ComponentStoreTest, CopiesAreRefusedBelowThemselvesAndIntoLibrariesNotOpenInFull) {
  Library library;
  const auto v = AddArticulatedVehicle(library);
  // Starts at 5 so that the 0 expected after the refusals shows the output is cleared and not just
  // left alone.
  int32_t omid = 5;
  const int32_t counter = library->CurrentIDCounter;
  // The trailer lies inside the subtree being copied. The calls after it try the source as its own
  // parent, the whole map (source 0) into itself, an unknown source and an unknown parent.
  EXPECT_EQ(CopyObjectTreeObject(library, v.Vehicle->General.ID, library, v.Trailer->General.ID, -1, &omid, 0, 0), -1);
  EXPECT_EQ(CopyObjectTreeObject(library, v.Vehicle->General.ID, library, v.Vehicle->General.ID, -1, &omid, 0, 0), -1);
  EXPECT_EQ(CopyObjectTreeObject(library, 0, library, 0, -1, &omid, 0, 0), -1);
  EXPECT_EQ(CopyObjectTreeObject(library, 424242, library, 0, -1, &omid, 0, 0), -1);
  EXPECT_EQ(CopyObjectTreeObject(library, v.Vehicle->General.ID, library, 424242, -1, &omid, 0, 0), -1);
  EXPECT_EQ(omid, 0);
  // The refusals come before any ID is drawn, so a refused copy leaves no gap in the numbering.
  EXPECT_EQ(library->CurrentIDCounter, counter);

  Library target;
  for (int32_t mode : {kAccessReadOnly, kAccessNone}) {
    SCOPED_TRACE(mode);
    target->AccessMode = mode;
    EXPECT_EQ(CopyObjectTreeObject(library, v.Vehicle->General.ID, target, 0, -1, &omid, 0, 0), -1);
    // The status alone would not show a copy that was begun and then given up; the map must still
    // be empty.
    EXPECT_EQ(target->ObjectMap.Head, nullptr);
  }
  // A negative source copies nothing.
  target->AccessMode = kAccessFull;
  // The status is 1 although nothing was copied, so a caller cannot take 1 as proof that a new
  // entry exists.
  EXPECT_EQ(CopyObjectTreeObject(library, -1, target, 0, -1, &omid, 0, 0), 1);
  EXPECT_EQ(target->ObjectMap.Head, nullptr);
}

TEST_F(ComponentStoreTest, CopiesTakeTheirOrderAmongTheSiblings) {
  Library library;
  ObjectMapEntry* group = library_builder::AddVehicleGroup(library);
  std::vector<ObjectMapEntry*> vehicles;
  // The gap between 2 and 5 keeps the cases apart: last place is the highest order plus one, 5 + 1
  // = 6, and not the number of siblings plus one, which would be 4.
  for (int16_t order : {1, 2, 5}) {
    vehicles.push_back(library_builder::AddVehicle(library, group));
    vehicles.back()->ObjectOrder = order;
  }
  ObjectMapEntry* source = library_builder::AddVehicle(library, library, -3, u"Source");
  int32_t omid = 0;
  ASSERT_EQ(CopyObjectTreeObject(library, source->General.ID, library, group->General.ID, -1, &omid, 0, 0), 1);
  EXPECT_EQ(FindObjectMapStruct(library, omid)->ObjectOrder, 6);

  // At a sibling's order: after that sibling, the later ones moved up.
  ASSERT_EQ(CopyObjectTreeObject(library, source->General.ID, library, group->General.ID, 2, &omid, 0, 0), 1);
  ObjectMapEntry* placed = FindObjectMapStruct(library, omid);
  // Two siblings now hold order 2, the old one and the copy. Their place in the chain settles
  // which comes first, so the walk below is checked as well as the numbers.
  EXPECT_EQ(placed->ObjectOrder, 2);
  EXPECT_EQ(vehicles[0]->ObjectOrder, 1);
  EXPECT_EQ(vehicles[1]->ObjectOrder, 2);
  EXPECT_EQ(vehicles[2]->ObjectOrder, 6);
  const std::vector<ObjectMapEntry*> walk = Ordered(library, group);
  // Three vehicles and the two copies made so far.
  ASSERT_EQ(walk.size(), 5u);
  EXPECT_EQ(walk[0], vehicles[0]);
  EXPECT_EQ(walk[1], vehicles[1]);
  EXPECT_EQ(walk[2], placed);
  EXPECT_EQ(walk[3], vehicles[2]);

  // At an order no sibling holds: nothing moves.
  ASSERT_EQ(CopyObjectTreeObject(library, source->General.ID, library, group->General.ID, 4, &omid, 0, 0), 1);
  // Order 4 was free, so the copy takes it as given and the siblings at 2 and 6 keep theirs.
  EXPECT_EQ(FindObjectMapStruct(library, omid)->ObjectOrder, 4);
  EXPECT_EQ(placed->ObjectOrder, 2);
  EXPECT_EQ(vehicles[2]->ObjectOrder, 6);
}

TEST_F(ComponentStoreTest, CopyingAWholeMapPlacesEveryRootInTurn) {
  Library source;
  Library destination;
  AddArticulatedVehicle(source, nullptr, u"One");
  AddArticulatedVehicle(source, nullptr, u"Two");
  ObjectMapEntry* group = library_builder::AddVehicleGroup(destination);
  int32_t omid = 0;
  // Source 0 stands for the whole map. Order -1 is applied to each root in turn, so the first one
  // copied gets 1 and the next gets 2.
  ASSERT_EQ(CopyObjectTreeObject(source, 0, destination, group->General.ID, -1, &omid, 0, 0), 1);
  // The root chain runs against the order the roots were added in.
  const std::vector<ObjectMapEntry*> copies = Ordered(destination, group);
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_EQ(NameOf(copies[0]), u"Two");
  EXPECT_EQ(copies[0]->ObjectOrder, 1);
  EXPECT_EQ(NameOf(copies[1]), u"One");
  EXPECT_EQ(copies[1]->ObjectOrder, 2);
  // With several roots copied, the one ID returned is that of the last.
  EXPECT_EQ(omid, copies[1]->General.ID);
  EXPECT_EQ(Ordered(destination, copies[1], kStructIdUnit).size(), 2u);
}

TEST_F(ComponentStoreTest, CopiesAcrossLibrariesKeepBuiltInRowsAndMapTheirOwnByName) {
  Library source;
  Library destination;
  ObjectCategory row{};
  row.General.ID = 1;
  row.RelatedStructID = kStructIdVehicle;
  CopyText(row.Text, kReferenceTextChars, u"Heritage");
  const auto v = AddArticulatedVehicle(source);
  Vehicle* vehicle = RecordOf<Vehicle>(v.Vehicle);
  // A first row in the destination, so that the IDs of the two differ.
  ObjectCategory other = row;
  CopyText(other.Text, kReferenceTextChars, u"Other");
  GetMatchingCategoryID(destination, &other);
  // The category is a row of the source library's own, so its ID means nothing in the destination.
  // The classification set next, -2, is a built-in row and must arrive unchanged.
  vehicle->General.CategoryID = GetMatchingCategoryID(source, &row);
  vehicle->General.ClassificationID = -2;
  int32_t omid = 0;
  ASSERT_EQ(CopyObjectTreeObject(source, v.Vehicle->General.ID, destination, 0, -1, &omid, 0, 0), 1);
  const Vehicle* copy = RecordOf<Vehicle>(FindObjectMapStruct(destination, omid));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->General.TypeID, -2);
  EXPECT_EQ(copy->General.ClassificationID, -2);
  const ObjectCategory* mapped = FindCategoryStruct(destination, copy->General.CategoryID);
  ASSERT_NE(mapped, nullptr);
  // The IDs differ while the text agrees, which shows the row was looked up by its text and not
  // carried over by number.
  EXPECT_NE(copy->General.CategoryID, vehicle->General.CategoryID);
  EXPECT_EQ(std::u16string(mapped->Text), u"Heritage");
  // Both the library pointer and the header's parent must name the destination; either one left on
  // the source would lead out of the library that now holds the record.
  EXPECT_EQ(copy->General.Library, destination.get());
  EXPECT_EQ(copy->Header.Parent, destination.get());
}

TEST_F(ComponentStoreTest, LinksInsideACopiedSubtreeLeadToTheCopies) {
  Library library;
  const auto v = AddArticulatedVehicle(library);
  ObjectMapEntry* trailerBody = Ordered(library, v.Trailer, kStructIdShapeGroup)[0];
  trailerBody->FromOMID = v.FifthWheel->General.ID;  // outside the trailer
  // A link that stays inside the trailer, as opposed to the one above that leads out of it. The
  // copy has to treat the two differently.
  v.TrailerRear->LinkedToOMID = v.Kingpin->General.ID;
  ObjectMapEntry* target = library_builder::AddVehicle(library, library);
  int32_t omid = 0;
  ASSERT_EQ(CopyObjectTreeObject(library, v.Trailer->General.ID, library, target->General.ID, -1, &omid, 0, 0), 1);
  ObjectMapEntry* trailer = FindObjectMapStruct(library, omid);
  ASSERT_NE(trailer, nullptr);
  EXPECT_EQ(trailer->ParentOMID, target->General.ID);
  const std::vector<ObjectMapEntry*> parts = Ordered(library, trailer);
  ASSERT_EQ(parts.size(), 3u);
  ObjectMapEntry* kingpin = parts[0];
  ObjectMapEntry* rear = parts[1];
  ObjectMapEntry* body = parts[2];
  // The kingpin is measured from itself, so its copy must name the copy's own ID and not that of
  // the original.
  EXPECT_EQ(kingpin->FromOMID, kingpin->General.ID);
  EXPECT_EQ(rear->FromOMID, kingpin->General.ID);
  EXPECT_EQ(rear->LinkedToOMID, kingpin->General.ID);
  EXPECT_EQ(rear->DistanceX, 9000000);
  // The fifth wheel was not copied, so this link has no counterpart and becomes 0 instead of
  // pointing back into the source tree.
  EXPECT_EQ(body->FromOMID, 0);
  EXPECT_EQ(Ordered(library, rear, kStructIdAxle).size(), 1u);
}

TEST_F(ComponentStoreTest, DeletingAVehicleLeavesWhatOthersShare) {
  Library library;
  const auto v = AddArticulatedVehicle(library);
  ObjectMapEntry* other = library_builder::AddVehicle(library, library);
  // Puts the trailer's existing record under the other vehicle: a second entry, but no second
  // record.
  ObjectMapEntry* sharedUnit = AddObjectToObjectMap(library, other, kMapLastChild, v.Trailer->MappedRecord);
  ASSERT_NE(sharedUnit, nullptr);
  ASSERT_EQ(ValidateObjectMap(library), 1);
  Unit* trailer = RecordOf<Unit>(v.Trailer);
  Unit* tractor = RecordOf<Unit>(v.Tractor);
  ASSERT_EQ(trailer->General.UseCount, 2);
  const int32_t counter = library->CurrentIDCounter;

  EXPECT_EQ(DeleteObjectTreeObject(library, v.Vehicle->General.ID), 1);
  // The delete draws one ID and moves the validated counter along with it, so the map counts as
  // current without another validation.
  EXPECT_TRUE(ObjectMapIsCurrent(library));
  EXPECT_EQ(library->CurrentIDCounter, counter + 1);
  EXPECT_EQ(library->ValidatedIDCounter, counter + 1);
  // The record loses the use that went with the deleted vehicle, 2 to 1, and survives. The tractor
  // had no other holder and is marked deleted.
  EXPECT_EQ(trailer->General.Deleted, 0);
  EXPECT_EQ(trailer->General.UseCount, 1);
  EXPECT_EQ(tractor->General.Deleted, 1);
  EXPECT_EQ(RecordOf<Vehicle>(v.Vehicle)->General.Deleted, 1);
  // Entries and records are still readable after the delete, because it marks them and does not
  // release them. Lookup by ID, the vehicle chain and the ordered walks all pass over what is
  // marked.
  EXPECT_EQ(v.Vehicle->General.Deleted, 1);
  EXPECT_EQ(v.Kingpin->General.Deleted, 1);
  EXPECT_EQ(FindObjectMapStruct(library, v.Vehicle->General.ID), nullptr);
  EXPECT_EQ(library->FirstVehicleEntry, other);
  EXPECT_EQ(library->FirstVehicleEntry->NextVehicleEntry, nullptr);
  EXPECT_EQ(Ordered(library, library), std::vector<ObjectMapEntry*>{other});
  EXPECT_EQ(Ordered(library, other), std::vector<ObjectMapEntry*>{sharedUnit});
  EXPECT_EQ(library->Modified, 1);
}

// Entries that name each other as parent make no subtree that ends: the
// delete refuses them instead of walking the circle, and deletes nothing.
TEST_F(ComponentStoreTest, AParentCycleIsRefusedRatherThanWalkedForever) {
  Library library;
  ObjectMapEntry* a = library_builder::AddVehicle(library, library);
  ObjectMapEntry* b = library_builder::AddVehicle(library, library);
  // Following the parents from a now gives b, a, b and so on, without ever reaching the library.
  a->ParentOMID = b->General.ID;
  b->ParentOMID = a->General.ID;
  EXPECT_EQ(DeleteObjectTreeObject(library, a->General.ID), -1);
  EXPECT_EQ(a->General.Deleted, 0);
  EXPECT_EQ(b->General.Deleted, 0);
}

TEST_F(ComponentStoreTest, DeletingNeedsFullAccessOrTheOverride) {
  struct Case {
    const char* what;
    int32_t mode;
    int32_t override;
    int32_t status;
  };
  // The override lifts a read-only library to one that may delete, but does nothing for a library
  // without access.
  const Case cases[] = {
      {"full access", kAccessFull, 0, 1},
      {"read only", kAccessReadOnly, 0, -1},
      {"read only with the override", kAccessReadOnly, 1, 1},
      {"no access, override or not", kAccessNone, 1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Library library;
    ObjectMapEntry* vehicle = library_builder::AddVehicle(library, library);
    library->AccessMode = c.mode;
    library->DeleteOverride = c.override;
    EXPECT_EQ(DeleteObjectTreeObject(library, vehicle->General.ID), c.status);
    // The mark must agree with the status: a refused delete leaves the entry as it was.
    EXPECT_EQ(vehicle->General.Deleted, c.status == 1 ? 1 : 0);
  }
  Library library;
  // Source 0 means the whole map to a copy, but a delete refuses it, so a zero ID cannot empty a
  // library.
  EXPECT_EQ(DeleteObjectTreeObject(library, 0), -1);
  EXPECT_EQ(DeleteObjectTreeObject(library, 424242), -1);
}

TEST_F(ComponentStoreTest, AVehicleExistsWhateverItsCodesGuidAndFlags) {
  Library library;
  Library other;
  const auto v = AddArticulatedVehicle(library);
  // An unlike vehicle goes in first, so the search has to pass over a candidate before it reaches
  // the match.
  library_builder::AddVehicle(other, other, -3, u"Something else");
  int32_t omid = 0;
  ASSERT_EQ(CopyObjectTreeObject(library, v.Vehicle->General.ID, other, 0, -1, &omid, 0, 0), 1);
  Vehicle* copy = RecordOf<Vehicle>(FindObjectMapStruct(other, omid));
  CopyTosChar(kTest, __LINE__, &copy->IDCode, u"X-1");
  CopyTosChar(kTest, __LINE__, &copy->GUID, u"another");
  copy->Flags = 0x40;
  int32_t found = 0;
  // This search takes an entry, compares the tree below it too and returns an entry ID.
  // FindMatchingVehicleID further down takes a bare record and returns a record ID.
  EXPECT_EQ(VehicleExists(v.Vehicle, other, &found), 1);
  EXPECT_EQ(found, omid);

  // A text emptied by an edit is the same text as one never given: the
  // source's tractor keeps an empty Notes and code, the copy has none.
  Unit* tractor = RecordOf<Unit>(v.Tractor);
  Vehicle* vehicle = RecordOf<Vehicle>(v.Vehicle);
  for (sChar** text : {&tractor->General.Notes, &tractor->BlockName, &vehicle->General.Source}) {
    CopyTosChar(kTest, __LINE__, text, u"Spare");
    CopyTosChar(kTest, __LINE__, text, u"");
    ASSERT_NE(*text, nullptr);
  }
  EXPECT_EQ(VehicleExists(v.Vehicle, other, &found), 1);
  EXPECT_EQ(found, omid);
  const Unit* copiedTractor = RecordOf<Unit>(Ordered(other, FindObjectMapStruct(other, omid), kStructIdUnit)[0]);
  // The same comparison the other way round: here the stored record holds the empty texts and the
  // one searched for lacks them.
  EXPECT_EQ(FindMatchingUnitID(library, copiedTractor), tractor->General.ID);
  // Code, GUID and flags are made equal to the copy's before the record search, which leaves an
  // empty text against a missing one as the difference under test.
  CopyTosChar(kTest, __LINE__, &vehicle->IDCode, u"X-1");
  CopyTosChar(kTest, __LINE__, &vehicle->GUID, u"another");
  vehicle->Flags = 0x40;
  CopyTosChar(kTest, __LINE__, &copy->LibraryIDCode, u"L");
  CopyTosChar(kTest, __LINE__, &copy->LibraryIDCode, u"");
  EXPECT_EQ(FindMatchingVehicleID(other, vehicle), copy->General.ID);

  // A unit that differs makes it another vehicle.
  ObjectMapEntry* copiedTrailer = Ordered(other, FindObjectMapStruct(other, omid), kStructIdUnit)[1];
  // The vehicle records still match; the change sits one level down, in the copy's second unit.
  RecordOf<Unit>(copiedTrailer)->KerbTurnRadius = 12345;
  EXPECT_EQ(VehicleExists(v.Vehicle, other, &found), 0);
  // Held the copy's ID from the search before, so 0 shows that a failed search clears it.
  EXPECT_EQ(found, 0);
}

}  // namespace

}  // namespace db_component_store_test
}  // namespace
