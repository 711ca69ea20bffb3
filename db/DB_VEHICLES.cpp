// Vehicles (struct id 102), and the operations on whole subtrees of a map:
// copying a subtree into a library, deleting one, and asking whether a
// library holds an identical vehicle.
#include <algorithm>
#include <vector>

#include "db/DB_ComponentStore.h"
#include "db/DB_Components.h"
#include "db/DB_ObjectMap.h"

namespace {

constexpr char kSource[] = "..\\db\\DB_VEHICLES";
constexpr int32_t kUnnamedMessage = 10025;  // "(Unnamed)"
// Subtrees are walked at most this deep: a map read from a file may hold a
// cycle of parents.
constexpr int32_t kMaxTreeDepth = 64;

// Decides whether a clone may reuse a stored vehicle. Unlike the test for vehicle groups it
// includes the GUID, so two default vehicles with the same name remain different. VehiclesMatch is
// the looser test, which leaves out GUID, codes and flags but compares the units below.
bool SameVehicle(LibraryFileDetails* library, const Vehicle* stored, const Vehicle* vehicle) {
  return stored->General.Status == vehicle->General.Status && stored->Flags == vehicle->Flags &&
         ComponentHeaderTextEqual(&stored->General, &vehicle->General) == 1 &&
         SameRecordText(stored->IDCode, vehicle->IDCode) &&
         SameRecordText(stored->LibraryIDCode, vehicle->LibraryIDCode) && SameRecordText(stored->GUID, vehicle->GUID) &&
         ReferencesMatch(library, stored->General, component_store::LibraryOf(vehicle, library), vehicle->General,
                         kStructIdVehicle);
}

// Passed to component_store::Clone to give the new record its own texts. A text field added to
// Vehicle must be added here as well, or two records would share one text.
void DuplicateVehicleTexts(Vehicle* made) {
  CloneComponentHeaderText(&made->General, &made->General);
  for (sChar** text : {&made->IDCode, &made->LibraryIDCode, &made->GUID})
    CopyListStructsChars(kSource, __LINE__, text, *text);
  for (VehicleProperty& property : made->Properties)
    CopyListStructsChars(kSource, __LINE__, &property.Text, property.Text);
}

// The live entries with the parent OMID, in list order.
std::vector<ObjectMapEntry*> LiveChildrenInList(LibraryFileDetails* library, int32_t parentOMID) {
  std::vector<ObjectMapEntry*> children;
  // Scans the whole list by ParentOMID and does not use the sibling chains, so it also works while
  // these are out of date. The result is a snapshot, which lets callers add or delete entries
  // while they go through it.
  for (void* item = library->ObjectMap.Head; item; item = HeaderOf(item)->Next) {
    auto* entry = static_cast<ObjectMapEntry*>(item);
    if (!entry->General.Deleted && entry->ParentOMID == parentOMID) children.push_back(entry);
  }
  return children;
}

// Takes an entry out of a singly linked chain.
template <typename Next>
void Unchain(ObjectMapEntry** first, ObjectMapEntry* entry, Next next) {
  // Walks the addresses of the links, not the entries, so that the first entry needs no case of
  // its own. An entry that is not in the chain leaves everything as it was.
  for (ObjectMapEntry** link = first; *link; link = &((*link)->*next))
    if (*link == entry) {
      *link = entry->*next;
      entry->*next = nullptr;
      return;
    }
}

// Copies the subtree of a source entry as a child (or root, without a
// parent) of the destination; the new entry goes to made.
int32_t CopyObjectTreeEntry(LibraryFileDetails* source, ObjectMapEntry* sourceEntry, LibraryFileDetails* destination,
                            ObjectMapEntry* parent, int32_t order, int32_t reuse, int32_t rename,
                            ObjectMapEntry** made, int32_t depth) {
  // Cleared first, so that a caller can tell a failure before the entry was made from one further
  // down in the subtree.
  if (made) *made = nullptr;
  // The root is at depth 0, so 65 levels can be copied; an entry at depth 65 fails the copy.
  if (depth > kMaxTreeDepth) return -1;
  const ComponentKind* kind = FindComponentKind(sourceEntry->ObjectStructID);
  void* record = MappedRecordOf(source, sourceEntry);
  if (!kind || !record) return -1;
  void* copy = nullptr;
  // The record comes before the map entry, so a failed clone leaves no entry without a record.
  // With reuse the clone may hand back a record the destination already had.
  if (kind->Clone(record, destination, &copy, reuse, rename) != 1 || !copy) return -1;
  ObjectMapEntry* entry = nullptr;
  if (CopyObjectMapEntry(sourceEntry, destination, &entry) != 1) return -1;
  entry->DrivenCounter = 0;
  // The parent is kept twice: as an OMID, which LiveChildrenInList compares, and as pointers for
  // the chains.
  entry->ParentOMID = parent ? parent->General.ID : 0;
  ObjectMapEntry** first = parent ? &parent->FirstChild : &destination->FirstRootEntry;
  entry->Parent = parent;
  // Entries go in at the head, so the chain runs opposite to the order of copying. The place among
  // siblings is told by ObjectOrder, not by the chain.
  entry->NextSibling = *first;
  *first = entry;
  // The entry was copied from the source and must now name the destination's record, whose ID can
  // differ from the source's.
  entry->ObjectID = StampOf(copy)->ID;
  entry->ObjectStructID = kind->StructID;
  entry->ObjectOrder = static_cast<int16_t>(order);
  entry->MappedRecord = copy;
  // VehicleExists walks this chain when the map is current, so a new vehicle has to be linked into
  // it.
  if (kind->StructID == kStructIdVehicle) {
    entry->NextVehicleEntry = destination->FirstVehicleEntry;
    destination->FirstVehicleEntry = entry;
  }
  destination->Modified = 1;
  // Reported before the children are copied: if one of them fails, the caller gets the error and
  // still learns of this entry.
  if (made) *made = entry;
  // Only a unit passes the rename on (to nothing that takes it).
  const int32_t renameBelow = kind->StructID == kStructIdUnit ? rename : 0;
  // Children are numbered anew from 1 in their source order: orders 3, 7 and 9 become 1, 2 and 3.
  int32_t childOrder = 0;
  int32_t status = 1;
  ForEachOrderedChild(source, sourceEntry, 0, [&](ObjectMapEntry* child) {
    // The walk cannot be stopped from inside, so after a failure the remaining children are passed
    // over. Copies already made stay in the destination.
    if (status == 1)
      status = CopyObjectTreeEntry(source, child, destination, entry, ++childOrder, reuse, renameBelow, nullptr,
                                   depth + 1);
  });
  return status;
}

// Deletes an entry's subtree depth first, each entry after its children;
// the records lose one use each and go when no other entry holds them.
int32_t DeleteObjectTreeEntry(LibraryFileDetails* library, ObjectMapEntry* entry, int32_t depth) {
  // An entry already deleted counts as success, so the two passes over the children below may meet
  // the same one.
  if (entry->General.Deleted) return 1;
  if (depth > kMaxTreeDepth) return -1;
  // Read once before anything changes, so that the chains are either used throughout this call or
  // not at all.
  const bool current = ObjectMapIsCurrent(library);
  // Reading NextSibling after the recursive call relies on two things: the deleted child's record
  // is still there, and the recursion does not alter the sibling chain. DeleteObjectTreeObject
  // unchains just the top entry, at the end.
  if (current)
    for (ObjectMapEntry* child = entry->FirstChild; child; child = child->NextSibling)
      if (!child->General.Deleted && child != entry) {
        const int32_t status = DeleteObjectTreeEntry(library, child, depth + 1);
        if (status != 1) return status;
      }
  // The second pass takes the live children that the chains did not show, and all of them when the
  // map is not current. The test against the entry itself stops one that names itself as its
  // parent.
  for (ObjectMapEntry* child : LiveChildrenInList(library, entry->General.ID))
    if (child != entry) {
      const int32_t status = DeleteObjectTreeEntry(library, child, depth + 1);
      if (status != 1) return status;
    }
  if (entry->ObjectStructID == kStructIdVehicle && current)
    Unchain(&library->FirstVehicleEntry, entry, &ObjectMapEntry::NextVehicleEntry);
  // The record is looked up through the entry, so it is stamped before the entry itself is
  // deleted.
  if (void* record = MappedRecordOf(library, entry)) SetRowUpdateStamps(library, record, kStampDelete);
  // An entry is held by nothing but its parent: releasing it deletes it.
  if (entry->General.UseCount > 1) entry->General.UseCount = 1;
  SetRowUpdateStamps(library, entry, kStampDelete);
  return 1;
}

}  // namespace

// Gives null without a library as well as for an ID that is not found.
Vehicle* FindVehicleStruct(LibraryFileDetails* library, int32_t id) {
  return library ? component_store::FindLive<Vehicle>(library->Vehicles, id) : nullptr;
}

int32_t FindMatchingVehicleID(LibraryFileDetails* library, const Vehicle* vehicle) {
  return library ? component_store::FindIdenticalID(library, library->Vehicles, vehicle, SameVehicle) : 0;
}

Vehicle* GetDefaultVehicle(LibraryFileDetails* library) {
  if (!library) return nullptr;
  auto* vehicle = AllocateRecord<Vehicle>(kStructIdVehicle, kSource, __LINE__);
  if (!vehicle) return nullptr;
  CoreResourceIDTosChar(kSource, __LINE__, &vehicle->General.Name, kUnnamedMessage);
  GetsCharGUID(&vehicle->GUID);
  component_store::SetDefaultReferences(&vehicle->General, -3);  // rigid vehicle
  // Every default vehicle is a vehicle of its own.
  return component_store::StoreNew(library, &library->Vehicles, vehicle);
}

// The rules of reuse and rename are those of component_store::Clone; this supplies the vehicle's
// list, its search for an identical record and the duplication of its texts.
int32_t CloneVehicle(const Vehicle* vehicle, LibraryFileDetails* destination, Vehicle** copy, int32_t reuse,
                     int32_t rename) {
  if (!destination) return -1;
  return component_store::Clone(vehicle, destination, &destination->Vehicles, kStructIdVehicle, copy, reuse, rename,
                                FindMatchingVehicleID, DuplicateVehicleTexts, kSource, __LINE__);
}

// Compares by content across two libraries: header texts, status, references and then the units
// below each entry. A record that is missing or not a vehicle gives false.
bool VehiclesMatch(LibraryFileDetails* library, ObjectMapEntry* entry, LibraryFileDetails* other,
                   ObjectMapEntry* otherEntry) {
  const auto* a = static_cast<const Vehicle*>(MappedRecordOf(library, entry));
  const auto* b = static_cast<const Vehicle*>(MappedRecordOf(other, otherEntry));
  if (!a || !b || HeaderOf(a)->StructID != kStructIdVehicle || HeaderOf(b)->StructID != kStructIdVehicle)
    return false;
  return ComponentHeaderTextEqual(&a->General, &b->General) == 1 && a->General.Status == b->General.Status &&
         ReferencesMatch(library, a->General, other, b->General, kStructIdVehicle) &&
         ChildrenMatch(library, entry, other, otherEntry, kStructIdUnit, UnitsMatch);
}

// Answers 1 or 0; missing arguments give 0, not an error. otherOMID receives the first match, or 0
// if there is none.
int32_t VehicleExists(ObjectMapEntry* vehicleEntry, LibraryFileDetails* other, int32_t* otherOMID) {
  if (otherOMID) *otherOMID = 0;
  if (!vehicleEntry || !other) return 0;
  LibraryFileDetails* library = vehicleEntry->General.Library;
  // Both maps are brought up to date because matching goes down into the children on both sides.
  BringObjectMapUpToDate(library);
  BringObjectMapUpToDate(other);
  // Shared by the two searches below, so that both skip deleted entries and report the OMID alike.
  auto matches = [&](ObjectMapEntry* candidate) {
    if (candidate->General.Deleted || !VehiclesMatch(library, vehicleEntry, other, candidate)) return false;
    if (otherOMID) *otherOMID = candidate->General.ID;
    return true;
  };
  // The update above may leave the map not current. Then the vehicle chain is not used and the
  // whole list is searched for vehicles instead.
  if (ObjectMapIsCurrent(other)) {
    for (ObjectMapEntry* candidate = other->FirstVehicleEntry; candidate; candidate = candidate->NextVehicleEntry)
      if (matches(candidate)) return 1;
  } else {
    for (void* item = other->ObjectMap.Head; item; item = HeaderOf(item)->Next) {
      auto* candidate = static_cast<ObjectMapEntry*>(item);
      if (candidate->ObjectStructID == kStructIdVehicle && matches(candidate)) return 1;
    }
  }
  return 0;
}

// A positive sourceOMID copies that subtree, 0 copies all live roots of the source, and a negative
// one copies nothing and gives 1 once the arguments have passed. parentOMID 0 makes the copies
// roots, and order -1 puts them after the existing siblings. A failure partway leaves the copies
// made so far in the destination.
int32_t CopyObjectTreeObject(LibraryFileDetails* source, int32_t sourceOMID, LibraryFileDetails* destination,
                             int32_t parentOMID, int32_t order, int32_t* newOMID, int32_t reuse, int32_t rename) {
  if (newOMID) *newOMID = 0;
  // Only a library open in full may take copies (one whose password was
  // not given may not either).
  if (!source || !destination || destination->AccessMode != kAccessFull) return -1;
  ObjectMapEntry* sourceEntry = nullptr;
  if (sourceOMID > 0 && !(sourceEntry = FindObjectMapStruct(source, sourceOMID))) return -1;
  ObjectMapEntry* parent = nullptr;
  if (parentOMID != 0 && !(parent = FindObjectMapStruct(destination, parentOMID))) return -1;
  // Within one library the whole map cannot be copied into itself, and a subtree cannot go below
  // one of its own entries. The walk goes from the new parent upwards and is bounded by steps in
  // case the parents form a cycle.
  if (source == destination) {
    if (sourceOMID == 0) return -1;
    // Not below itself.
    int32_t steps = 0;
    for (const ObjectMapEntry* up = parent; up && steps < kMaxTreeDepth;
         up = FindObjectMapStruct(destination, up->ParentOMID), ++steps)
      if (up == sourceEntry) return -1;
  }
  // Stands after the checks, so that bad arguments give -1 even when there is nothing to copy.
  if (sourceOMID < 0) return 1;

  // From here a PreviousID in the destination marks an entry of this copy.
  for (void* item = destination->ObjectMap.Head; item; item = HeaderOf(item)->Next) {
    // Values left by an earlier copy would make old entries look like part of this one when the
    // links are redirected below.
    static_cast<ObjectMapEntry*>(item)->General.PreviousID = 0;
    static_cast<ObjectMapEntry*>(item)->MoveUpMark = 0;
  }
  destination->PreviousIDIndexCounter = 0;
  BringObjectMapUpToDate(source);
  BringObjectMapUpToDate(destination);

  // Taken before copying, so that the copies are not among the siblings that get moved up.
  const std::vector<ObjectMapEntry*> siblings = LiveChildrenInList(destination, parentOMID);
  const bool explicitOrder = order != -1;
  int32_t first = order;
  // Without a given order the copies follow the highest one: siblings at 4 and 7 give 8, and no
  // siblings give 1.
  if (!explicitOrder) {
    first = 1;
    for (const ObjectMapEntry* sibling : siblings) first = std::max<int32_t>(first, sibling->ObjectOrder + 1);
  } else {
    bool taken = false;
    for (const ObjectMapEntry* sibling : siblings) taken = taken || sibling->ObjectOrder == order;
    // The sibling that holds the order keeps it; the copies come after it.
    if (taken)
      for (ObjectMapEntry* sibling : siblings)
        if (sibling->ObjectOrder > order) sibling->MoveUpMark = 1;
  }

  std::vector<ObjectMapEntry*> roots;
  if (sourceEntry) {
    roots.push_back(sourceEntry);
  } else {
    for (ObjectMapEntry* root = source->FirstRootEntry; root; root = root->NextSibling)
      if (!root->General.Deleted) roots.push_back(root);
  }
  // A source with no live roots ends with this 1 and no copies.
  int32_t status = 1;
  int32_t copied = 0;
  ObjectMapEntry* last = nullptr;
  for (ObjectMapEntry* root : roots) {
    ObjectMapEntry* made = nullptr;
    status = CopyObjectTreeEntry(source, root, destination, parent, first + copied, reuse, rename, &made, 0);
    // Tested apart from status, because a root whose children failed exists all the same and takes
    // up an order.
    if (made) {
      last = made;
      ++copied;
    }
    if (status != 1) break;
  }

  // Links inside the copies lead to the copies; links out of them go.
  ForceObjectMapRebuild(destination);
  for (void* item = destination->ObjectMap.Head; item; item = HeaderOf(item)->Next) {
    auto* entry = static_cast<ObjectMapEntry*>(item);
    if (entry->General.PreviousID == 0) continue;
    for (int32_t* link : {&entry->FromOMID, &entry->LinkedToOMID}) {
      // PreviousID holds the source's OMID. If source entry 12 was copied as 40, a copied link to
      // 12 finds the entry with PreviousID 12 and becomes 40; a link to an entry that was not
      // copied becomes 0.
      const ObjectMapEntry* target = *link != 0 ? FindPreviousIDObjectMapStruct(destination, *link) : nullptr;
      *link = target ? target->General.ID : 0;
    }
  }
  // Waits until the number of copies is known. With siblings at 1, 2 and 3, order 2 and two
  // copies, the copies get 2 and 3, the sibling at 2 stays and the one at 3 moves to 5.
  if (explicitOrder && copied > 0)
    for (ObjectMapEntry* sibling : siblings)
      if (sibling->MoveUpMark) {
        sibling->ObjectOrder = static_cast<int16_t>(sibling->ObjectOrder + copied);
        sibling->MoveUpMark = 0;
        SetRowUpdateStamps(destination, sibling, kStampChanged);
      }
  ValidateObjectMap(destination);
  // When several roots were copied this is the last of them.
  if (newOMID && last) *newOMID = last->General.ID;
  return status;
}

// Gives -1 for an unknown OMID or missing access before anything is changed. After that the status
// comes from the recursive deletion.
int32_t DeleteObjectTreeObject(LibraryFileDetails* library, int32_t omid) {
  if (!library || omid <= 0) return -1;
  ObjectMapEntry* entry = FindObjectMapStruct(library, omid);
  if (!entry) return -1;
  // Full access, or read only with the override; never without access.
  const bool allowed = library->AccessMode == kAccessFull ||
                       (library->AccessMode == kAccessReadOnly && library->DeleteOverride != 0);
  if (!allowed) return -1;
  BringObjectMapUpToDate(library);
  const bool current = ObjectMapIsCurrent(library);
  const int32_t status = DeleteObjectTreeEntry(library, entry, 0);
  // Done after the recursion and just when the chains were current at the start. The recursion
  // took vehicles out of the vehicle chain, but the top entry still hangs in its parent's or the
  // library's chain of siblings.
  if (current) {
    if (entry->Parent)
      Unchain(&entry->Parent->FirstChild, entry, &ObjectMapEntry::NextSibling);
    else
      Unchain(&library->FirstRootEntry, entry, &ObjectMapEntry::NextSibling);
  }
  // The map stays current: nothing was added.
  ++library->CurrentIDCounter;
  // Both counters go up by one, so the difference between them is what it was before the deletion.
  ++library->ValidatedIDCounter;
  library->Modified = 1;
  return status;
}
