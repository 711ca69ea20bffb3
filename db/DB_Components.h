#pragma once
// The component kinds of a vehicle library and the members of their store
// that have no slot (the slot members, such as GetUpdatedAxle or
// GetDefaultUnit, are declared in Slots.h).
//
// Create: a zeroed record with the next ID at the end of the kind's list,
//   no stamps, no use.
// Find...Struct: the first live record with the ID, or null.
// FindMatching...ID: the ID of the first live record identical to the given
//   one (its references compared by row, so it may come from another
//   library), or 0.
// Clone...: copies a record into a library (reuse: an identical record of
//   the destination serves); status 1, -1 without a record or library.
// ...Match: whether two map entries (each of its own library) place equal
//   records with equal subtrees.
#include <cstdint>

#include "Slots.h"
#include "db/DB_Library.h"

// Vehicle groups (101).
VehicleGroup* FindVehicleGroupStruct(LibraryFileDetails* library, int32_t id);
int32_t FindMatchingVehicleGroupID(LibraryFileDetails* library, const VehicleGroup* group);

// Vehicles (102).
Vehicle* FindVehicleStruct(LibraryFileDetails* library, int32_t id);
int32_t FindMatchingVehicleID(LibraryFileDetails* library, const Vehicle* vehicle);
int32_t CloneVehicle(const Vehicle* vehicle, LibraryFileDetails* destination, Vehicle** copy, int32_t reuse,
                     int32_t rename);
bool VehiclesMatch(LibraryFileDetails* library, ObjectMapEntry* entry, LibraryFileDetails* other,
                   ObjectMapEntry* otherEntry);

// Units (103).
Unit* CreateUnit(LibraryFileDetails* library);
Unit* FindUnitStruct(LibraryFileDetails* library, int32_t id);
int32_t CloneUnit(const Unit* unit, LibraryFileDetails* destination, Unit** copy, int32_t reuse, int32_t rename);
bool UnitsMatch(LibraryFileDetails* library, ObjectMapEntry* entry, LibraryFileDetails* other,
                ObjectMapEntry* otherEntry);
// The default eye height of a unit category, in micrometres.
int32_t DefaultEyeHeight(int32_t categoryID);

// Axles (104).
Axle* CreateAxle(LibraryFileDetails* library);
Axle* FindAxleStruct(LibraryFileDetails* library, int32_t id);
int32_t CloneAxle(const Axle* axle, LibraryFileDetails* destination, Axle** copy, int32_t reuse);
bool AxlesMatch(LibraryFileDetails* library, ObjectMapEntry* entry, LibraryFileDetails* other,
                ObjectMapEntry* otherEntry);

// Axle groups (105).
AxleGroup* CreateAxleGroup(LibraryFileDetails* library);
AxleGroup* FindAxleGroupStruct(LibraryFileDetails* library, int32_t id);
int32_t CloneAxleGroup(const AxleGroup* group, LibraryFileDetails* destination, AxleGroup** copy, int32_t reuse);
bool AxleGroupsMatch(LibraryFileDetails* library, ObjectMapEntry* entry, LibraryFileDetails* other,
                     ObjectMapEntry* otherEntry);

// Couplings (106).
Coupling* CreateCoupling(LibraryFileDetails* library);
Coupling* FindCouplingStruct(LibraryFileDetails* library, int32_t id);
int32_t FindMatchingCouplingID(LibraryFileDetails* library, const Coupling* coupling);
int32_t CloneCoupling(const Coupling* coupling, LibraryFileDetails* destination, Coupling** copy, int32_t reuse);
bool CouplingsMatch(LibraryFileDetails* library, ObjectMapEntry* entry, LibraryFileDetails* other,
                    ObjectMapEntry* otherEntry);

// Shapes (107).
Shape* FindShapeStruct(LibraryFileDetails* library, int32_t id);
bool ShapesMatch(LibraryFileDetails* library, ObjectMapEntry* entry, LibraryFileDetails* other,
                 ObjectMapEntry* otherEntry);

// Shape groups (108).
ShapeGroup* FindShapeGroupStruct(LibraryFileDetails* library, int32_t id);
bool ShapeGroupsMatch(LibraryFileDetails* library, ObjectMapEntry* entry, LibraryFileDetails* other,
                      ObjectMapEntry* otherEntry);

// Linkages (109).
Linkage* CreateLinkage(LibraryFileDetails* library);
Linkage* FindLinkageStruct(LibraryFileDetails* library, int32_t id);
int32_t FindMatchingLinkageID(LibraryFileDetails* library, const Linkage* linkage);
int32_t CloneLinkage(const Linkage* linkage, LibraryFileDetails* destination, Linkage** copy, int32_t reuse);
bool LinkagesMatch(LibraryFileDetails* library, ObjectMapEntry* entry, LibraryFileDetails* other,
                   ObjectMapEntry* otherEntry);

// Vertex lists (116).
// A zeroed one-point list at the end of the library's vertex list.
VertexList* CreateVertexList(LibraryFileDetails* library);
// A list of that many points (1 + further) for the shape, appended.
VertexList* NewVertexList(LibraryFileDetails* library, int32_t shapeID, int16_t number, int32_t points);
// An exact copy for the shape, appended to the destination's vertex list.
VertexList* CloneVertexList(const VertexList* list, LibraryFileDetails* destination, int32_t shapeID);
bool VertexListsMatch(LibraryFileDetails* library, const Shape* shape, LibraryFileDetails* other,
                      const Shape* otherShape);
// Chains the library's lists of a shape onto it (ascending by Number) and
// counts its points, as the map validation does for every shape.
void ChainShapeVertexLists(LibraryFileDetails* library, Shape* shape);

// ---------------------------------------------------------------------------
// The kinds that object-map entries place, by struct id.

struct ComponentKind {
  int16_t StructID;
  LinkedList LibraryFileDetails::*List;
  // The record's name (its header Name), or null for kinds without one.
  const sChar* (*Name)(const void* record);
  // Copies a record into a library; rename is taken by vehicle groups,
  // vehicles and units.
  int32_t (*Clone)(const void* record, LibraryFileDetails* destination, void** copy, int32_t reuse,
                   int32_t rename);
  // Frees what a record owns (texts, attributes), not the record.
  RecordReleaseFn ReleaseOwned;
};

// The kind of a struct id (101-109), or null.
const ComponentKind* FindComponentKind(int32_t structID);
// All nine kinds.
const ComponentKind* ComponentKinds(int32_t* count);

// The record an entry maps: its cached record, else the live record of its
// kind and ID in the library; null when there is none.
void* MappedRecordOf(LibraryFileDetails* library, const ObjectMapEntry* entry);
// The same when the record is of the kind (R may be const), else null.
template <typename R>
R* MappedRecordAs(LibraryFileDetails* library, const ObjectMapEntry* entry, int16_t structID) {
  void* record = entry ? MappedRecordOf(library, entry) : nullptr;
  return record && HeaderOf(record)->StructID == structID ? static_cast<R*>(record) : nullptr;
}

// Whether the children of two entries that place records of one kind match
// pairwise in ObjectOrder and are equally many.
bool ChildrenMatch(LibraryFileDetails* library, ObjectMapEntry* entry, LibraryFileDetails* other,
                   ObjectMapEntry* otherEntry, int32_t structID,
                   bool (*match)(LibraryFileDetails*, ObjectMapEntry*, LibraryFileDetails*, ObjectMapEntry*));
// The map-entry fields that the compare members of running gear and shapes
// take part in: DistanceX, Direction, MyFeatureID, FromFeatureID.
bool PlacementsMatch(const ObjectMapEntry* a, const ObjectMapEntry* b);
