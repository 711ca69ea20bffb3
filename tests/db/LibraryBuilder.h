#pragma once
// Builds small vehicle libraries for tests and benchmarks through the
// library's own services: default records placed under one another in the
// object map, at distances from a datum entry.
#include <cstdint>
#include <vector>

#include "Slots.h"
#include "db/DB_Library.h"
#include "db/DB_ObjectMap.h"

namespace library_builder {

// A library in memory, closed at the end.
class Library {
 public:
  explicit Library(int32_t dbType = kLibraryInMemoryPool, const char16_t* name = u"Test") {
    CreateLibraryDatabaseInMemory(nullptr, dbType, name, &library_);
  }
  ~Library() {
    if (library_) CloseLibraryDatabase(nullptr, &library_);
  }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
  LibraryFileDetails* get() const { return library_; }
  LibraryFileDetails* operator->() const { return library_; }
  operator LibraryFileDetails*() const { return library_; }

 private:
  LibraryFileDetails* library_ = nullptr;
};

// The children of a parent (the library: the roots) of one kind (0 any),
// active ones only when asked, in ObjectOrder.
inline std::vector<ObjectMapEntry*> Ordered(LibraryFileDetails* library, void* parent, int32_t structID = 0,
                                            int32_t activeOnly = 0) {
  std::vector<ObjectMapEntry*> children;
  for (ObjectMapEntry* child = GetNextOrderedChild(library, parent, activeOnly, structID, nullptr);
       child && children.size() < 1000; child = GetNextOrderedChild(library, parent, activeOnly, structID, child))
    children.push_back(child);
  return children;
}

template <typename R>
R* RecordOf(const ObjectMapEntry* entry) {
  return entry ? static_cast<R*>(entry->MappedRecord) : nullptr;
}

// Places an entry at distances from another entry; without one the entry is
// a datum (its distances are from itself).
inline ObjectMapEntry* Place(ObjectMapEntry* entry, int32_t x, const ObjectMapEntry* from = nullptr, int32_t y = 0,
                             int32_t z = 0) {
  if (!entry) return nullptr;
  entry->DistanceX = x;
  entry->DistanceY = y;
  entry->DistanceZ = z;
  entry->FromOMID = from ? from->General.ID : entry->General.ID;
  return entry;
}

// Each adds a default record as the last child of the parent (the library
// itself for the root) and returns its entry.
inline ObjectMapEntry* AddVehicleGroup(LibraryFileDetails* library) {
  return AddObjectToObjectMap(library, library, kMapLastChild, GetDefaultVehicleGroup(library));
}

inline ObjectMapEntry* AddVehicle(LibraryFileDetails* library, void* parent, int32_t vehicleType = -3,
                                  const char16_t* name = nullptr) {
  Vehicle* vehicle = GetDefaultVehicle(library);
  if (!vehicle) return nullptr;
  vehicle->General.TypeID = vehicleType;
  if (name) CopyTosChar(__FILE__, __LINE__, &vehicle->General.Name, name);
  return AddObjectToObjectMap(library, parent ? parent : library, kMapLastChild, vehicle);
}

inline ObjectMapEntry* AddUnit(LibraryFileDetails* library, ObjectMapEntry* vehicle, bool tractor) {
  return AddObjectToObjectMap(library, vehicle, kMapLastChild, GetDefaultUnit(library, tractor ? 1 : 0));
}

inline ObjectMapEntry* AddAxleGroup(LibraryFileDetails* library, ObjectMapEntry* unit, int32_t position,
                                    bool tractor = true, int32_t vehicleType = -3) {
  return AddObjectToObjectMap(library, unit, kMapLastChild,
                              GetDefaultAxleGroup(library, tractor ? 1 : 0, position, vehicleType));
}

inline ObjectMapEntry* AddAxle(LibraryFileDetails* library, ObjectMapEntry* group, int32_t track = 2000000) {
  Axle* axle = GetDefaultAxle(library, -23);
  if (!axle) return nullptr;
  axle->Track = track;
  ObjectMapEntry* entry = AddObjectToObjectMap(library, group, kMapLastChild, axle);
  return Place(entry, 0, group);
}

inline ObjectMapEntry* AddCoupling(LibraryFileDetails* library, ObjectMapEntry* unit, int32_t position) {
  return AddObjectToObjectMap(library, unit, kMapLastChild, GetDefaultCoupling(library, 0, position));
}

inline ObjectMapEntry* AddShapeGroup(LibraryFileDetails* library, ObjectMapEntry* unit, int32_t groupType = -2) {
  return AddObjectToObjectMap(library, unit, kMapLastChild, GetDefaultShapeGroup(library, groupType));
}

inline ObjectMapEntry* AddShape(LibraryFileDetails* library, ObjectMapEntry* group, int32_t shapeType,
                                int32_t length = 0, int32_t width = 0) {
  Shape* shape = GetDefaultShape(library, -3, 0, -1);
  if (!shape) return nullptr;
  shape->General.TypeID = shapeType;
  shape->Dim1 = length;
  shape->Dim2 = width;
  return AddObjectToObjectMap(library, group, kMapLastChild, shape);
}

// A tractor with a semi-trailer: the tractor measured from its front axle
// group (rear group 3.8 m behind, fifth wheel 3.2 m behind), the trailer from
// its kingpin (rear group 9 m behind); each unit with a rectangular body.
struct ArticulatedVehicle {
  ObjectMapEntry* Vehicle;
  ObjectMapEntry* Tractor;
  ObjectMapEntry* TractorFront;
  ObjectMapEntry* TractorRear;
  ObjectMapEntry* FifthWheel;
  ObjectMapEntry* Trailer;
  ObjectMapEntry* Kingpin;
  ObjectMapEntry* TrailerRear;
};

inline ArticulatedVehicle AddArticulatedVehicle(LibraryFileDetails* library, void* parent = nullptr,
                                                const char16_t* name = u"Artic") {
  ArticulatedVehicle v{};
  v.Vehicle = AddVehicle(library, parent, -2, name);
  v.Tractor = AddUnit(library, v.Vehicle, true);
  v.TractorFront = Place(AddAxleGroup(library, v.Tractor, -1), 0);
  AddAxle(library, v.TractorFront);
  v.TractorRear = Place(AddAxleGroup(library, v.Tractor, -2), 3800000, v.TractorFront);
  AddAxle(library, v.TractorRear);
  v.FifthWheel = Place(AddCoupling(library, v.Tractor, -3), 3200000, v.TractorFront);
  ObjectMapEntry* body = Place(AddShapeGroup(library, v.Tractor), 0, v.TractorFront);
  Place(AddShape(library, body, -41, 6000000, 2500000), -1400000, body);
  v.Trailer = AddUnit(library, v.Vehicle, false);
  v.Kingpin = Place(AddCoupling(library, v.Trailer, -2), 0);
  v.TrailerRear = Place(AddAxleGroup(library, v.Trailer, -2, false), 9000000, v.Kingpin);
  AddAxle(library, v.TrailerRear);
  ObjectMapEntry* box = Place(AddShapeGroup(library, v.Trailer), 0, v.Kingpin);
  Place(AddShape(library, box, -41, 13600000, 2550000), -1000000, box);
  return v;
}

// A rigid truck of one unit measured from its front axle group: the rear
// group 5 m behind it, a rectangular body 9 m long from 1.5 m ahead of it.
struct RigidTruck {
  ObjectMapEntry* Vehicle;
  ObjectMapEntry* Unit;
  ObjectMapEntry* Front;
  ObjectMapEntry* Rear;
  ObjectMapEntry* Body;
};

inline RigidTruck AddRigidTruck(LibraryFileDetails* library, void* parent = nullptr,
                                const char16_t* name = u"Rigid truck") {
  RigidTruck t{};
  t.Vehicle = AddVehicle(library, parent, -3, name);
  t.Unit = AddUnit(library, t.Vehicle, true);
  t.Front = Place(AddAxleGroup(library, t.Unit, -1), 0);
  AddAxle(library, t.Front);
  t.Rear = Place(AddAxleGroup(library, t.Unit, -2), 5000000, t.Front);
  AddAxle(library, t.Rear);
  t.Body = Place(AddShapeGroup(library, t.Unit), 0, t.Front);
  Place(AddShape(library, t.Body, -41, 9000000, 2500000), -1500000, t.Body);
  return t;
}

}  // namespace library_builder
