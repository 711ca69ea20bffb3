// The table of component kinds that object-map entries place, and the helpers
// shared by the store members of every kind.
#include "db/DB_ComponentStore.h"

#include <iterator>

#include "clay/CLAY_Messages.h"
#include "db/DB_Components.h"

namespace {

constexpr char kSource[] = "..\\db\\DB_ComponentStore";
constexpr int32_t kCopyOfMessage = 10416;  // "Copy of"

// Releases a text by copying null over it. The __LINE__ here is this helper's own, so the position
// passed on is the same whichever release function called it.
void Free(sChar** text) { CopyTosChar(kSource, __LINE__, text, nullptr); }

// The text returned still belongs to the record, so it must not be used once the record's header
// texts have been dropped.
template <typename R>
const sChar* HeaderName(const void* record) {
  return static_cast<const R*>(record)->General.Name;
}

// The release functions give up what a record holds but not the record's own memory, and return 1
// in every case.
int32_t ReleaseVehicleGroup(void* record) {
  auto* group = static_cast<VehicleGroup*>(record);
  DropComponentHeaderText(&group->General);
  Free(&group->GUID);
  return 1;
}

int32_t ReleaseVehicle(void* record) {
  auto* vehicle = static_cast<Vehicle*>(record);
  DropComponentHeaderText(&vehicle->General);
  Free(&vehicle->IDCode);
  Free(&vehicle->LibraryIDCode);
  Free(&vehicle->GUID);
  // Iterates by reference so that the record's own text pointers are released, not those of a
  // copied property.
  for (VehicleProperty& property : vehicle->Properties) Free(&property.Text);
  return 1;
}

// The attribute loop takes the list's head again on each pass, so it ends only because
// DropObjectAttrib unlinks the entry it is given.
int32_t ReleaseUnit(void* record) {
  auto* unit = static_cast<Unit*>(record);
  DropComponentHeaderText(&unit->General);
  Free(&unit->BlockName);
  while (unit->Attributes.Head) DropObjectAttrib(static_cast<ObjectAttrib*>(unit->Attributes.Head));
  return 1;
}

int32_t ReleaseShape(void* record) {
  Free(&static_cast<Shape*>(record)->Text);
  return 1;
}

int32_t ReleaseShapeGroup(void* record) {
  auto* group = static_cast<ShapeGroup*>(record);
  Free(&group->Name);
  Free(&group->Group);
  return 1;
}

// For kinds with no texts to give up; it keeps the release column of the table filled, so that no
// row holds null there.
int32_t ReleaseNothing(void*) { return 1; }

// Adapts a typed clone function to the untyped signature the table needs. CloneFn is a template
// argument, so each instantiation is a plain function whose address fits a table row.
template <typename R, int32_t (*CloneFn)(const R*, LibraryFileDetails*, R**, int32_t, int32_t)>
int32_t CloneRenaming(const void* record, LibraryFileDetails* destination, void** copy, int32_t reuse,
                      int32_t rename) {
  // A typed local is needed because a void** cannot be passed as an R**. It starts as null, so the
  // caller's pointer is overwritten even when the clone fails without making a record.
  R* made = nullptr;
  const int32_t status = CloneFn(static_cast<const R*>(record), destination, &made, reuse, rename);
  if (copy) *copy = made;
  return status;
}

// Same adapter for clone functions that take no rename argument; the caller's rename value is
// ignored.
template <typename R, int32_t (*CloneFn)(const R*, LibraryFileDetails*, R**, int32_t)>
int32_t CloneKeepingName(const void* record, LibraryFileDetails* destination, void** copy, int32_t reuse,
                         int32_t) {
  R* made = nullptr;
  const int32_t status = CloneFn(static_cast<const R*>(record), destination, &made, reuse);
  if (copy) *copy = made;
  return status;
}

// Each row gives the struct id, the library list that holds the kind, the name reader, the clone
// adapter and the release function. The name reader is null for exactly the kinds whose clone
// ignores renaming, so test it before calling.
const ComponentKind kKinds[] = {
    {kStructIdVehicleGroup, &LibraryFileDetails::VehicleGroups, HeaderName<VehicleGroup>,
     CloneRenaming<VehicleGroup, CloneVehicleGroup>, ReleaseVehicleGroup},
    {kStructIdVehicle, &LibraryFileDetails::Vehicles, HeaderName<Vehicle>, CloneRenaming<Vehicle, CloneVehicle>,
     ReleaseVehicle},
    {kStructIdUnit, &LibraryFileDetails::Units, HeaderName<Unit>, CloneRenaming<Unit, CloneUnit>, ReleaseUnit},
    {kStructIdAxle, &LibraryFileDetails::Axles, nullptr, CloneKeepingName<Axle, CloneAxle>, ReleaseNothing},
    {kStructIdAxleGroup, &LibraryFileDetails::AxleGroups, nullptr, CloneKeepingName<AxleGroup, CloneAxleGroup>,
     ReleaseNothing},
    {kStructIdCoupling, &LibraryFileDetails::Couplings, nullptr, CloneKeepingName<Coupling, CloneCoupling>,
     ReleaseNothing},
    {kStructIdShape, &LibraryFileDetails::Shapes, nullptr, CloneKeepingName<Shape, CloneShape>, ReleaseShape},
    {kStructIdShapeGroup, &LibraryFileDetails::ShapeGroups, nullptr,
     CloneKeepingName<ShapeGroup, CloneShapeGroup>, ReleaseShapeGroup},
    {kStructIdLinkage, &LibraryFileDetails::Linkages, nullptr, CloneKeepingName<Linkage, CloneLinkage>,
     ReleaseNothing},
};

}  // namespace

const ComponentKind* FindComponentKind(int32_t structID) {
  for (const ComponentKind& kind : kKinds)
    if (kind.StructID == structID) return &kind;
  return nullptr;
}

const ComponentKind* ComponentKinds(int32_t* count) {
  if (count) *count = static_cast<int32_t>(std::size(kKinds));
  return kKinds;
}

// A record already mapped on the entry wins, even with a null library and without a check of its
// deleted flag. Otherwise the library's list for the entry's kind is searched by id. The result is
// not stored in the entry, so a later call searches again.
void* MappedRecordOf(LibraryFileDetails* library, const ObjectMapEntry* entry) {
  if (!entry) return nullptr;
  if (entry->MappedRecord) return entry->MappedRecord;
  const ComponentKind* kind = FindComponentKind(entry->ObjectStructID);
  if (!library || !kind) return nullptr;
  for (void* item = (library->*kind->List).Head; item; item = HeaderOf(item)->Next) {
    const RecordStamp* stamp = StampOf(item);
    // Deleted records can still be in the list; one with the wanted id is passed over and the
    // search goes on.
    if (!stamp->Deleted && stamp->ID == entry->ObjectID) return item;
  }
  return nullptr;
}

// Compares with plain equality, without a tolerance. A null on either side is a mismatch, even
// when both are null.
bool PlacementsMatch(const ObjectMapEntry* a, const ObjectMapEntry* b) {
  return a && b && a->DistanceX == b->DistanceX && a->Direction == b->Direction &&
         a->MyFeatureID == b->MyFeatureID && a->FromFeatureID == b->FromFeatureID;
}

// Walks both entries' children of one kind in step, so the same children in another order do not
// match. With three children against two, the third pass finds b null, the loop ends and the
// result is false; two entries without such children match.
bool ChildrenMatch(LibraryFileDetails* library, ObjectMapEntry* entry, LibraryFileDetails* other,
                   ObjectMapEntry* otherEntry, int32_t structID,
                   bool (*match)(LibraryFileDetails*, ObjectMapEntry*, LibraryFileDetails*, ObjectMapEntry*)) {
  // Null as the last argument asks for the first child; passing the previous child moves on from
  // it.
  ObjectMapEntry* a = GetNextOrderedChild(library, entry, 0, structID, nullptr);
  ObjectMapEntry* b = GetNextOrderedChild(other, otherEntry, 0, structID, nullptr);
  while (a && b) {
    if (!match(library, a, other, b)) return false;
    a = GetNextOrderedChild(library, entry, 0, structID, a);
    b = GetNextOrderedChild(other, otherEntry, 0, structID, b);
  }
  return !a && !b;
}

namespace component_store {

// Puts the message text and a space before the source's name, so "Truck" becomes "Copy of Truck",
// and copying that gives "Copy of Copy of Truck". The new name is built whole before it is
// assigned, so header and source may be the same.
void RenameAsCopy(ComponentHeader* header, const ComponentHeader* source) {
  char16_t copyOf[64];
  GetQZCoreString(kCopyOfMessage, copyOf, static_cast<int32_t>(sizeof copyOf), nullptr, nullptr, nullptr, nullptr);
  std::u16string name(copyOf);
  name += u' ';
  name += sCharString(source->Name);
  CopyTosChar(kSource, __LINE__, &header->Name, name.c_str());
}

}  // namespace component_store
