#pragma once
// Builds small vehicle libraries for tests and benchmarks through the
// library's own services: default records placed under one another in the
// object map, at distances from a datum entry; and drivable vehicles of
// explicit dimensions (micrometres, thousandths of a degree): a rigid truck,
// a tractor with one or two semi-trailers, a tractor with a full trailer on a
// drawbar, a two-unit tram.
#include <cstdint>
#include <vector>

#include "Slots.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "db/DB_Library.h"
#include "db/DB_ObjectMap.h"
#include "db/DB_Components.h"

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


// ---------------------------------------------------------------------------
// Drivable vehicles

// An axle group of a type at x from an entry (a datum without one); its
// axles are placed one by one (EvenlySpaced off).
inline ObjectMapEntry* AddGroup(LibraryFileDetails* library, ObjectMapEntry* unit, int32_t position, int32_t type,
                                int32_t x, const ObjectMapEntry* from = nullptr, int32_t classification = -2,
                                int32_t category = -2) {
  AxleGroup* group = GetDefaultAxleGroup(library, 0, position, 0);
  if (!group) return nullptr;
  group->General.TypeID = type;
  group->General.ClassificationID = classification;
  group->General.CategoryID = category;
  group->EvenlySpaced = 0;
  group->TotalAxles = 0;
  return Place(AddObjectToObjectMap(library, unit, kMapLastChild, group), x, from);
}

struct Wheels {
  int32_t Track = 2500000;
  int32_t Count = 2;
  int32_t TyreDiameter = 1000000;
  int32_t TyreWidth = 300000;
};

// An axle at x from its group.
inline ObjectMapEntry* AddAxleAt(LibraryFileDetails* library, ObjectMapEntry* group, int32_t x,
                                 const Wheels& wheels = {}) {
  auto* groupRecord = RecordOf<AxleGroup>(group);
  Axle* axle = GetDefaultAxle(library, groupRecord ? groupRecord->General.TypeID : -23);
  if (!axle) return nullptr;
  axle->Track = wheels.Track;
  axle->TotalWheels = wheels.Count;
  axle->WheelPlacement = -41;
  axle->TyreDiameter = wheels.TyreDiameter;
  axle->TyreWidth = wheels.TyreWidth;
  if (groupRecord) ++groupRecord->TotalAxles;
  return Place(AddObjectToObjectMap(library, group, kMapLastChild, axle), x, group);
}

// A coupling at x from an entry; its height is its own (z).
inline ObjectMapEntry* AddCouplingAt(LibraryFileDetails* library, ObjectMapEntry* unit, int32_t position, int32_t x,
                                     const ObjectMapEntry* from = nullptr, int32_t height = 0) {
  ObjectMapEntry* entry = AddCoupling(library, unit, position);
  if (!entry) return nullptr;
  RecordOf<Coupling>(entry)->HeightAsPrecedingUnit = 0;
  return Place(entry, x, from, 0, height);
}

// A rectangular body outline from x (its front) along the unit, centred.
inline ObjectMapEntry* AddBody(LibraryFileDetails* library, ObjectMapEntry* unit, const ObjectMapEntry* datum,
                               int32_t front, int32_t length, int32_t width) {
  ObjectMapEntry* group = Place(AddShapeGroup(library, unit, -2), 0, datum);
  Place(AddShape(library, group, -41, length, width), front, group);
  return group;
}

// A driver-steered unit: kerb-to-kerb radius, lock-to-lock times.
inline void MakeSteered(ObjectMapEntry* unit, int32_t kerbRadius) {
  Unit* record = RecordOf<Unit>(unit);
  record->General.TypeID = -1;
  record->DatumID = -1;
  record->AutoCalcSteering = 1;
  record->AutoCalcType = -1;
  record->KerbTurnRadius = kerbRadius;
}

inline ObjectMapEntry* AddTrailerUnit(LibraryFileDetails* library, ObjectMapEntry* vehicle, int32_t type = -2) {
  ObjectMapEntry* unit = AddUnit(library, vehicle, false);
  if (unit) RecordOf<Unit>(unit)->General.TypeID = type;
  return unit;
}

// A rigid truck measured from its front axle: an Ackerman front axle, a fixed
// rear axle a wheelbase behind it, optionally a rectangular body.
struct RigidTruckDimensions {
  int32_t Wheelbase = 5000000;
  Wheels AxleWheels;
  int32_t KerbRadius = 11000000;
  int32_t BodyFront = 0;  // from the front axle; a body of length 0 is left out
  int32_t BodyLength = 0;
  int32_t BodyWidth = 0;
};
struct RigidTruck {
  ObjectMapEntry* Vehicle;
  ObjectMapEntry* Unit;
  ObjectMapEntry* Front;
  ObjectMapEntry* FrontAxle;
  ObjectMapEntry* Rear;
  ObjectMapEntry* RearAxle;
};

inline RigidTruck AddRigidTruck(LibraryFileDetails* library, const RigidTruckDimensions& dims = {},
                                void* parent = nullptr) {
  RigidTruck t{};
  t.Vehicle = AddVehicle(library, parent, -3, u"Rigid truck");
  t.Unit = AddUnit(library, t.Vehicle, true);
  MakeSteered(t.Unit, dims.KerbRadius);
  t.Front = AddGroup(library, t.Unit, -1, -21, 0);
  t.FrontAxle = AddAxleAt(library, t.Front, 0, dims.AxleWheels);
  t.Rear = AddGroup(library, t.Unit, -2, -23, dims.Wheelbase, t.Front);
  t.RearAxle = AddAxleAt(library, t.Rear, 0, dims.AxleWheels);
  if (dims.BodyLength != 0) AddBody(library, t.Unit, t.Front, dims.BodyFront, dims.BodyLength, dims.BodyWidth);
  return t;
}

// A side elevation of a box: a rectangle from the ground clearance to the
// height over the body's length (from `front` along the unit), both values
// also the unit's own, so that neither counts as a default.
inline ObjectMapEntry* AddBoxElevation(LibraryFileDetails* library, ObjectMapEntry* unit,
                                       const ObjectMapEntry* datum, int32_t front, int32_t length,
                                       int32_t groundClearance, int32_t height) {
  ObjectMapEntry* group = Place(AddShapeGroup(library, unit, -4), 0, datum);
  Place(AddShape(library, group, -41, length, height - groundClearance), front, group,
        (groundClearance + height) / 2);
  if (Unit* record = RecordOf<Unit>(unit)) {
    record->OverallHeight = height;
    record->GroundClearance = groundClearance;
  }
  return group;
}

// A box vehicle: a rigid truck whose body is a box, a rectangle in plan and
// in side elevation.
struct BoxVehicleDimensions {
  int32_t Wheelbase = 5000000;
  int32_t BodyFront = -1500000;  // from the front axle
  int32_t BodyLength = 8000000;
  int32_t BodyWidth = 2500000;
  int32_t GroundClearance = 250000;
  int32_t Height = 3000000;
};

inline RigidTruck AddBoxVehicle(LibraryFileDetails* library, const BoxVehicleDimensions& dims = {},
                               void* parent = nullptr) {
  RigidTruckDimensions truck;
  truck.Wheelbase = dims.Wheelbase;
  truck.BodyFront = dims.BodyFront;
  truck.BodyLength = dims.BodyLength;
  truck.BodyWidth = dims.BodyWidth;
  RigidTruck t = AddRigidTruck(library, truck, parent);
  AddBoxElevation(library, t.Unit, t.Front, dims.BodyFront, dims.BodyLength, dims.GroundClearance, dims.Height);
  return t;
}

// A tractor measured from its front axle with a fifth wheel (or a towing
// hitch) behind it.
struct TractorDimensions {
  int32_t Wheelbase = 3800000;
  int32_t CouplingOffset = 3200000;  // from the front axle
  int32_t CouplingHeight = 1200000;
  int32_t KerbRadius = 8000000;
  Wheels AxleWheels;
  int32_t BodyFront = -1400000;
  int32_t BodyLength = 6000000;
  int32_t BodyWidth = 2500000;
};
struct Tractor {
  ObjectMapEntry* Unit;
  ObjectMapEntry* Front;
  ObjectMapEntry* Rear;
  ObjectMapEntry* Coupling;
};

inline Tractor AddTractor(LibraryFileDetails* library, ObjectMapEntry* vehicle, const TractorDimensions& dims = {}) {
  Tractor t{};
  t.Unit = AddUnit(library, vehicle, true);
  MakeSteered(t.Unit, dims.KerbRadius);
  t.Front = AddGroup(library, t.Unit, -1, -21, 0);
  AddAxleAt(library, t.Front, 0, dims.AxleWheels);
  t.Rear = AddGroup(library, t.Unit, -2, -23, dims.Wheelbase, t.Front);
  AddAxleAt(library, t.Rear, 0, dims.AxleWheels);
  t.Coupling = AddCouplingAt(library, t.Unit, -3, dims.CouplingOffset, t.Front, dims.CouplingHeight);
  if (dims.BodyLength != 0) AddBody(library, t.Unit, t.Front, dims.BodyFront, dims.BodyLength, dims.BodyWidth);
  return t;
}

// A semi-trailer measured from its kingpin: a fixed rear group of equal
// axles, optionally a fifth wheel of its own for a second trailer.
struct SemiTrailerDimensions {
  int32_t RearGroup = 8300000;  // the group's middle from the kingpin
  int32_t Axles = 3;
  int32_t AxleSpacing = 1300000;
  Wheels AxleWheels;
  int32_t BodyFront = -1000000;
  int32_t BodyLength = 13600000;
  int32_t BodyWidth = 2550000;
  int32_t FifthWheel = 0;  // from the kingpin; 0: none
};
struct SemiTrailer {
  ObjectMapEntry* Unit;
  ObjectMapEntry* Kingpin;
  ObjectMapEntry* Rear;
  ObjectMapEntry* FifthWheel;
};

inline SemiTrailer AddSemiTrailer(LibraryFileDetails* library, ObjectMapEntry* vehicle,
                                  const SemiTrailerDimensions& dims = {}) {
  SemiTrailer s{};
  s.Unit = AddTrailerUnit(library, vehicle);
  s.Kingpin = AddCouplingAt(library, s.Unit, -2, 0);
  RecordOf<Coupling>(s.Kingpin)->HeightAsPrecedingUnit = 1;
  s.Rear = AddGroup(library, s.Unit, -2, -23, dims.RearGroup, s.Kingpin);
  const int32_t first = -(dims.Axles - 1) * dims.AxleSpacing / 2;
  for (int32_t i = 0; i < dims.Axles; ++i) AddAxleAt(library, s.Rear, first + i * dims.AxleSpacing, dims.AxleWheels);
  if (dims.FifthWheel != 0) s.FifthWheel = AddCouplingAt(library, s.Unit, -3, dims.FifthWheel, s.Kingpin, 1200000);
  if (dims.BodyLength != 0) AddBody(library, s.Unit, s.Kingpin, dims.BodyFront, dims.BodyLength, dims.BodyWidth);
  return s;
}

struct TractorSemiTrailer {
  ObjectMapEntry* Vehicle;
  struct Tractor Tractor;
  SemiTrailer Trailer;
};

inline TractorSemiTrailer AddTractorSemiTrailer(LibraryFileDetails* library, const TractorDimensions& tractor = {},
                                                const SemiTrailerDimensions& trailer = {}, void* parent = nullptr) {
  TractorSemiTrailer v{};
  v.Vehicle = AddVehicle(library, parent, -2, u"Tractor and semi-trailer");
  v.Tractor = AddTractor(library, v.Vehicle, tractor);
  v.Trailer = AddSemiTrailer(library, v.Vehicle, trailer);
  return v;
}

struct TractorTwoSemiTrailers {
  ObjectMapEntry* Vehicle;
  struct Tractor Tractor;
  SemiTrailer First;
  SemiTrailer Second;
};

inline TractorTwoSemiTrailers AddTractorTwoSemiTrailers(LibraryFileDetails* library, void* parent = nullptr) {
  TractorTwoSemiTrailers v{};
  v.Vehicle = AddVehicle(library, parent, -6, u"Tractor and two semi-trailers");
  v.Tractor = AddTractor(library, v.Vehicle);
  SemiTrailerDimensions lead;
  lead.RearGroup = 6000000;
  lead.Axles = 2;
  lead.BodyLength = 8500000;
  lead.FifthWheel = 6500000;
  v.First = AddSemiTrailer(library, v.Vehicle, lead);
  v.Second = AddSemiTrailer(library, v.Vehicle);
  return v;
}

// A tractor with a towing hitch and a full trailer: a drawbar of two axles
// (a common pivot at the group, 3 m behind the towing eye) in front of the
// trailer body, and a fixed rear group.
struct FullTrailerDimensions {
  int32_t DrawbarPivot = 3000000;  // from the towing eye
  int32_t DrawbarAxleSpacing = 1200000;
  int32_t RearGroup = 9000000;  // from the towing eye
  Wheels AxleWheels;
};
struct TractorFullTrailer {
  ObjectMapEntry* Vehicle;
  struct Tractor Tractor;
  ObjectMapEntry* Trailer;
  ObjectMapEntry* Eye;
  ObjectMapEntry* Drawbar;
  ObjectMapEntry* DrawbarFirstAxle;
  ObjectMapEntry* DrawbarSecondAxle;
  ObjectMapEntry* Rear;
};

inline TractorFullTrailer AddTractorFullTrailer(LibraryFileDetails* library, const FullTrailerDimensions& dims = {},
                                                void* parent = nullptr) {
  TractorFullTrailer v{};
  v.Vehicle = AddVehicle(library, parent, -3, u"Tractor and full trailer");
  TractorDimensions hitch;
  hitch.CouplingOffset = 5000000;
  hitch.CouplingHeight = 800000;
  v.Tractor = AddTractor(library, v.Vehicle, hitch);
  v.Trailer = AddTrailerUnit(library, v.Vehicle);
  v.Eye = AddCouplingAt(library, v.Trailer, -2, 0);
  RecordOf<Coupling>(v.Eye)->HeightAsPrecedingUnit = 1;
  v.Drawbar = AddGroup(library, v.Trailer, -1, -25, dims.DrawbarPivot, v.Eye);
  RecordOf<AxleGroup>(v.Drawbar)->DrawbarArtAng = 60000;
  v.DrawbarFirstAxle = AddAxleAt(library, v.Drawbar, -dims.DrawbarAxleSpacing / 2, dims.AxleWheels);
  v.DrawbarSecondAxle = AddAxleAt(library, v.Drawbar, dims.DrawbarAxleSpacing / 2, dims.AxleWheels);
  v.Rear = AddGroup(library, v.Trailer, -2, -23, dims.RearGroup, v.Eye);
  AddAxleAt(library, v.Rear, 0, dims.AxleWheels);
  AddBody(library, v.Trailer, v.Eye, dims.DrawbarPivot - 1000000, 9000000, 2500000);
  return v;
}

// A tram of two guided units on rail wheels: the first on a front and a
// rear bogie, the second hung on the first's rear coupling with a rear bogie
// of its own. Bogies of two axles 1.8 m apart about their pivots.
struct Tram {
  ObjectMapEntry* Vehicle;
  ObjectMapEntry* First;
  ObjectMapEntry* FirstFront;
  ObjectMapEntry* FirstRear;
  ObjectMapEntry* Joint;
  ObjectMapEntry* Second;
  ObjectMapEntry* SecondFront;
  ObjectMapEntry* SecondRear;
};

inline ObjectMapEntry* AddBogie(LibraryFileDetails* library, ObjectMapEntry* unit, int32_t position, int32_t x,
                                const ObjectMapEntry* from = nullptr) {
  const Wheels rail{1435000, 2, 700000, 100000};
  ObjectMapEntry* group = AddGroup(library, unit, position, -22, x, from, -1, -1);
  AddAxleAt(library, group, -900000, rail);
  AddAxleAt(library, group, 900000, rail);
  return group;
}

inline Tram AddTram(LibraryFileDetails* library, void* parent = nullptr) {
  Tram t{};
  t.Vehicle = AddVehicle(library, parent, -18, u"Tram");
  t.First = AddTrailerUnit(library, t.Vehicle, -6);
  t.FirstFront = AddBogie(library, t.First, -1, 0);
  t.FirstRear = AddBogie(library, t.First, -2, 12000000, t.FirstFront);
  t.Joint = AddCouplingAt(library, t.First, -3, 15000000, t.FirstFront);
  AddBody(library, t.First, t.FirstFront, -3000000, 18000000, 2650000);
  t.Second = AddTrailerUnit(library, t.Vehicle, -6);
  t.SecondFront = AddCouplingAt(library, t.Second, -2, 0);
  RecordOf<Coupling>(t.SecondFront)->HeightAsPrecedingUnit = 1;
  t.SecondRear = AddBogie(library, t.Second, -2, 10000000, t.SecondFront);
  AddBody(library, t.Second, t.SecondFront, 0, 13000000, 2650000);
  return t;
}


// A tram of guided modules (vehicle type -18, every unit a tram unit), each
// given by its length to its rear coupling and its guides: none, a single
// guided axle (range 0) or a bogie of two axles `Range` apart about its
// pivot. The first module is measured from its datum, the others from their
// front coupling; a module without guides is carried by its neighbours.
struct TramGuide {
  bool Present = false;
  int32_t X = 0;
  int32_t Range = 0;
};
struct TramModule {
  int32_t Length = 10000000;
  TramGuide Front;
  TramGuide Rear;
};

inline ObjectMapEntry* AddGuide(LibraryFileDetails* library, ObjectMapEntry* unit, int32_t position,
                                const TramGuide& guide, const ObjectMapEntry* from) {
  if (!guide.Present) return nullptr;
  if (guide.Range > 0) {
    const Wheels rail{1435000, 2, 700000, 100000};
    ObjectMapEntry* group = AddGroup(library, unit, position, -22, guide.X, from, -1, -1);
    AddAxleAt(library, group, -guide.Range / 2, rail);
    AddAxleAt(library, group, guide.Range / 2, rail);
    return group;
  }
  ObjectMapEntry* group = AddGroup(library, unit, position, -21, guide.X, from, -1, -1);
  AddAxleAt(library, group, 0, Wheels{1435000, 2, 700000, 100000});
  return group;
}

inline ObjectMapEntry* AddGuidedTram(LibraryFileDetails* library, const std::vector<TramModule>& modules,
                                     void* parent = nullptr) {
  ObjectMapEntry* vehicle = AddVehicle(library, parent, -18, u"Guided tram");
  for (size_t i = 0; i < modules.size(); ++i) {
    const TramModule& m = modules[i];
    ObjectMapEntry* unit = AddTrailerUnit(library, vehicle, -6);
    ObjectMapEntry* front = nullptr;
    if (i > 0) {
      front = AddCouplingAt(library, unit, -2, 0);
      RecordOf<Coupling>(front)->HeightAsPrecedingUnit = 1;
    }
    AddGuide(library, unit, -1, m.Front, front);
    AddGuide(library, unit, -2, m.Rear, front);
    if (i + 1 < modules.size()) AddCouplingAt(library, unit, -3, m.Length, front);
  }
  return vehicle;
}

// ---------------------------------------------------------------------------
// Shapes of explicit dimensions

// A shape's dimensions as filed (micrometres, thousandths of a degree).
struct ShapeDims {
  int32_t Dim[16] = {};
  int32_t TextHeight = 0;
  int32_t Flags = 0;
  const char16_t* Text = nullptr;
};

// A shape of a type at (x, y) from its group.
inline ObjectMapEntry* AddShapeAt(LibraryFileDetails* library, ObjectMapEntry* group, int32_t shapeType, int32_t x,
                                  int32_t y, const ShapeDims& dims) {
  ObjectMapEntry* entry = AddShape(library, group, shapeType);
  Shape* shape = RecordOf<Shape>(entry);
  if (!shape) return nullptr;
  for (int32_t i = 0; i < 16; ++i) shape->*kShapeDims[i] = dims.Dim[i];
  shape->TextHeight = dims.TextHeight;
  shape->Flags = dims.Flags;
  if (dims.Text) CopyTosChar(__FILE__, __LINE__, &shape->Text, dims.Text);
  return Place(entry, x, group, y);
}

// A line shape through the points, in one vertex list, at (x, y) from its
// group.
inline ObjectMapEntry* AddLineShape(LibraryFileDetails* library, ObjectMapEntry* group, int32_t x, int32_t y,
                                    const std::vector<VertexPoint>& points) {
  ObjectMapEntry* entry = AddShapeAt(library, group, -42, x, y, ShapeDims{});
  Shape* shape = RecordOf<Shape>(entry);
  if (!shape || points.empty()) return entry;
  VertexList* list = NewVertexList(library, shape->General.ID, 1, static_cast<int32_t>(points.size()));
  if (!list) return entry;
  for (size_t i = 0; i < points.size(); ++i) PointsOf(list)[i] = points[i];
  ChainShapeVertexLists(library, shape);
  return entry;
}

// An aircraft (vehicle kind -5): one steered unit on a nose gear at its
// datum and a main gear behind it, its body group one line shape of the
// given outline (micrometres, nose towards -x).
struct Aircraft {
  ObjectMapEntry* Vehicle;
  ObjectMapEntry* Unit;
  ObjectMapEntry* Body;
  ObjectMapEntry* Outline;
};

inline Aircraft AddAircraft(LibraryFileDetails* library, const std::vector<VertexPoint>& outline,
                            int32_t mainGear = 15000000) {
  Aircraft a{};
  a.Vehicle = AddVehicle(library, nullptr, -5, u"Aircraft");
  a.Unit = AddUnit(library, a.Vehicle, true);
  MakeSteered(a.Unit, 30000000);
  ObjectMapEntry* nose = AddGroup(library, a.Unit, -1, -21, 0);
  AddAxleAt(library, nose, 0);
  ObjectMapEntry* main = AddGroup(library, a.Unit, -2, -23, mainGear, nose);
  AddAxleAt(library, main, 0, Wheels{6000000, 2, 1200000, 400000});
  a.Body = Place(AddShapeGroup(library, a.Unit, -2), 0, nose);
  a.Outline = AddLineShape(library, a.Body, 0, 0, outline);
  return a;
}

// An attribute of a unit (an aircraft's door, say) of a type, at (x, y) from
// the vehicle's datum (micrometres), facing the angle (thousandths of a
// degree); appended to the unit's attributes.
inline ObjectAttrib* AddAttribute(ObjectMapEntry* unit, int32_t type, int32_t x, int32_t y, int32_t angle,
                                  const char16_t* name) {
  Unit* record = RecordOf<Unit>(unit);
  if (!record) return nullptr;
  auto* attribute = AllocateRecord<ObjectAttrib>(kStructIdObjectAttrib, __FILE__, __LINE__);
  if (!attribute) return nullptr;
  attribute->Data.ObjectAttribTypeID = type;
  attribute->Data.x = x;
  attribute->Data.y = y;
  attribute->Data.Angle = angle;
  if (name) CopyTosChar(__FILE__, __LINE__, &attribute->Data.Name, name);
  attribute->Header.Parent = record;
  AddToLList(attribute, &record->Attributes);
  return attribute;
}

}  // namespace library_builder
