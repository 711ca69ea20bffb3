// Dropping the engine record of a drawing object by its kind.
#include "AirportStands.h"

#include <cstring>

#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "CorvaldCadEntity.h"
#include "Junctions.h"
#include "Parking.h"
#include "Paths.h"
#include "Slots.h"
#include "platform/lock.h"

namespace {

constexpr char kSource[] = "..\\db\\DB_StdObject";

void ReleaseChain(LinkedList* list) {
  ReleaseListMemory(list->Head, nullptr, kSource, __LINE__);
  *list = LinkedList();
}

}  // namespace

int32_t DropCorvaldCadEntityData(CorvaldCadEntity** object) {
  if (!object || !*object) return 1;
  CorvaldCadEntity* record = *object;
  switch (record->Header.StructID) {
    case kStructIdPathHeader: {
      // A path frees what it holds itself; without the simulation module
      // only its head can go.
      const int32_t dropped = CallService<slot::DropPath>(reinterpret_cast<PathHeader**>(object));
      if (dropped != kStatusNotAvailable) return dropped;
      break;
    }
    case kStructIdParkingRowDetails:
    case kStructIdJunctionRoundabout:
    case kStructIdJunctionIntersection:
      break;
    case kStructIdAirportStand: {
      auto* stand = reinterpret_cast<AirportStand*>(record);
      for (void* line = stand->CentreLines.Head; line; line = HeaderOf(line)->Next)
        ReleaseChain(&static_cast<AirportStandCentreLine*>(line)->StopPoints);
      ReleaseChain(&stand->CentreLines);
      break;
    }
    default:
      return -1;
  }
  DropHostInterfaceData(&record->HostData);
  RemoveFromList(record);
  ReleaseMemory(record, kSource, __LINE__);
  *object = nullptr;
  return 1;
}

// ---------------------------------------------------------------------------
// Links between objects: a controller's entry (flags bit 0) names each object
// it controls, and the controlled object keeps a back link (flags bit 1).

namespace {

constexpr int16_t kLinkControls = 0x1;
constexpr int16_t kLinkControlledBy = 0x2;
constexpr int16_t kLinkHostObject = 0x4;
constexpr int16_t kLinkErasedWithObject = 0x8;

struct LinkLockTag {};
// Made at load: a link is made as one unit even when the host re-enters
// from a notification.
platform::CriticalSection& linkLock = platform::KeptCriticalSection<LinkLockTag>();

ControlEntity* FirstLink(const CorvaldCadEntity* object) {
  return static_cast<ControlEntity*>(object->HostData.ControlEntities.Head);
}
ControlEntity* NextLink(const ControlEntity* link) { return static_cast<ControlEntity*>(link->Header.Next); }

// A new entry at the end of the object's list, numbered one past the largest.
ControlEntity* AppendLink(CorvaldCadEntity* object, int16_t flags) {
  int16_t largest = 0;
  for (ControlEntity* link = FirstLink(object); link; link = NextLink(link))
    if (link->ID > largest) largest = link->ID;
  auto* link = AllocateRecord<ControlEntity>(kStructIdControlEntity, kSource, __LINE__);
  if (!link) return nullptr;
  link->ID = static_cast<int16_t>(largest + 1);
  link->Flags = flags;
  AddToLList(link, &object->HostData.ControlEntities);
  return link;
}

bool SameHostObject(const CADObjectIdentifier& a, const CADObjectIdentifier& b) {
  return a.Present != 0 && a.Present == b.Present && std::memcmp(a.Identity, b.Identity, sizeof a.Identity) == 0;
}

// The entry of `object`'s list with the flag bit that names `other`.
ControlEntity* FindLink(const CorvaldCadEntity* object, int16_t flag, const CorvaldCadEntity* other) {
  for (ControlEntity* link = FirstLink(object); link; link = NextLink(link))
    if ((link->Flags & flag) && link->ObjectType == other->Header.StructID && link->ObjectID == other->HostData.ID)
      return link;
  return nullptr;
}

CorvaldCadEntity* CoreRecordOf(void* record) {
  return record ? CallService<slot::VoidIsValidCorvaldCadEntity>(record) : nullptr;
}

}  // namespace

int32_t GetControllingObjectIDFromCADObjectID(CorvaldCadEntity* record, const CADObjectIdentifier* identifier) {
  CorvaldCadEntity* object = CoreRecordOf(record);
  if (!object || !identifier || identifier->Present == 0) return 0;
  for (ControlEntity* link = FirstLink(object); link; link = NextLink(link))
    if ((link->Flags & kLinkControls) && SameHostObject(link->CADObjectID, *identifier)) return link->ID;
  ControlEntity* link = AppendLink(object, kLinkControls | kLinkHostObject | kLinkErasedWithObject);
  if (!link) return 0;
  link->CADObjectID = *identifier;
  return link->ID;
}

ControlEntity* LinkCorvaldCadEntities(CorvaldCadEntity* controllerRecord, CorvaldCadEntity* controlledRecord,
                                      int32_t backLinkOnly) {
  CorvaldCadEntity* controller = CoreRecordOf(controllerRecord);
  CorvaldCadEntity* controlled = CoreRecordOf(controlledRecord);
  if (!controller || !controlled) return nullptr;
  platform::ScopedLock lock(linkLock);
  if (!backLinkOnly && !FindLink(controller, kLinkControls, controlled)) {
    CallService<slot::OpenCorvaldCadEntityForEdit>(controller);
    if (ControlEntity* link = AppendLink(controller, kLinkControls)) {
      link->ObjectType = controlled->Header.StructID;
      link->ObjectID = controlled->HostData.ID;
    }
    CallService<slot::SaveCorvaldCadEntityToDrawing>(controller);
  }
  ControlEntity* back = FindLink(controlled, kLinkControlledBy, controller);
  if (!back && (back = AppendLink(controlled, kLinkControlledBy))) {
    back->ObjectType = controller->Header.StructID;
    back->ObjectID = controller->HostData.ID;
  }
  return back;
}
