// The operations common to the engine records of drawing objects (paths,
// parking rows, airport stands, roundabouts and intersections): kind tests
// and mappings, erased tests, numbering, attaching to a drawing's settings,
// copying the host-data block and dropping a record by its kind.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#include "AirportStands.h"
#include "CommandDetails.h"
#include "DrawingSettings.h"
#include "EntityFunctions.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Matrix.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_sChar.h"
#include "CorvaldCadEntity.h"
#include "db/DB_StdObject.h"
#include "dwg/DWG_Drawing.h"
#include "Junctions.h"
#include "Parking.h"
#include "Paths.h"
#include "Slots.h"
#include "Units.h"
#include "Visibility.h"
#include "platform/lock.h"

namespace {

constexpr char kSource[] = "..\\db\\DB_StdObject";

// The kinds of drawing objects and the kinds of their internal-drawing
// wrappers. Roundabouts and intersections share one wrapper kind and are
// numbered apart.
constexpr int16_t kPathKind = 203;
constexpr int16_t kParkingRowKind = 1100;
constexpr int16_t kStandKind = 1420;
constexpr int16_t kRoundaboutKind = 1500;
constexpr int16_t kIntersectionKind = 1506;

struct KindPair {
  int16_t core;
  int16_t wrapper;
};
constexpr KindPair kKinds[] = {
    {kPathKind, 900}, {kParkingRowKind, 901}, {kStandKind, 902}, {kRoundaboutKind, 904}, {kIntersectionKind, 904},
};

bool IsCoreKind(int32_t kind) {
  for (const KindPair& pair : kKinds)
    if (pair.core == kind) return true;
  return false;
}

[[maybe_unused]] void ReleaseChain(LinkedList* list) {
  ReleaseListMemory(list->Head, nullptr, kSource, __LINE__);
  *list = LinkedList();
}

bool Erased(CorvaldCadEntity* object) { return IsCorvaldCadEntityErased(object, 0) > 0; }

// The lowest number from 1 that no other object of the kind in the drawing
// carries; erased objects do not count.
int32_t LowestFreeNumber(const CorvaldCadEntity* object, const DrawingSettings* settings) {
  const int16_t kind = object->Header.StructID;
  // One walk of the drawing: the numbers taken, then the lowest gap. Only
  // numbers up to the count of objects can be the answer, so a flag each
  // suffices (asking object by object for every candidate number made
  // numbering the n-th object of a kind cost n * n).
  std::vector<int32_t> taken;
  for (void* item = settings->Objects.Head; item; item = HeaderOf(item)->Next) {
    auto* other = static_cast<CorvaldCadEntity*>(item);
    if (other == object || other->Header.StructID != kind) continue;
    if (Erased(other)) continue;
    taken.push_back(other->HostData.ID);
  }
  std::vector<char> used(taken.size() + 2, 0);
  for (int32_t number : taken)
    if (number >= 1 && static_cast<size_t>(number) < used.size()) used[static_cast<size_t>(number)] = 1;
  for (size_t number = 1; number < used.size(); ++number)
    if (!used[number]) return static_cast<int32_t>(number);
  return INT32_MAX;
}

// Gives a copied record's text field a string of its own.
void OwnText(sChar** text) {
  const sChar* shared = *text;
  *text = nullptr;
  if (shared) CopysChars(kSource, __LINE__, text, shared);
}

// Appends to `to` a copy of every record of `from` (payload copied, by the
// source's own size and struct id) and lets `texts` give each copy its own
// strings.
template <typename Record, typename Texts>
void CloneList(LinkedList* to, const LinkedList* from, Texts texts) {
  for (const void* item = from->Head; item; item = HeaderOf(item)->Next) {
    auto* copy = static_cast<Record*>(
        AllocateMemory(HeaderOf(item)->StructID, HeaderOf(item)->Size, kSource, __LINE__));
    if (!copy) return;
    CopyListStruct(copy, item);
    texts(copy);
    AddToLList(copy, to);
  }
}

// The record whose host data the block is.
CorvaldCadEntity* RecordOfHostData(const HostInterfaceData* block) {
  return reinterpret_cast<CorvaldCadEntity*>(reinterpret_cast<uintptr_t>(block) -
                                             offsetof(CorvaldCadEntity, HostData));
}

// The visibility objects of `from` as new records of `to`; when one cannot
// be made, the copies made so far go and no more are made.
void CloneVisibilities(LinkedList* to, const LinkedList* from) {
  for (const void* item = from->Head; item; item = HeaderOf(item)->Next) {
    CorvaldVisibility* copy = nullptr;
    if (CallService<slot::NewVisibility>(&copy, HeaderOf(item)->StructID, static_cast<const CorvaldVisibility*>(item),
                                         kSource, __LINE__) != 1 ||
        !copy) {
      CallService<slot::DropVisibilityList>(to);
      return;
    }
    AddToLList(copy, to);
  }
}

// The twelve texts of an audit exception.
template <typename Audit, typename Each>
void ForEachAuditText(Audit* a, Each each) {
  for (auto* text : {&a->ResultValues, &a->ResultValues2, &a->ResultValues3, &a->ResultValues3Sub1,
                     &a->ResultValues3Sub2, &a->Justification, &a->JustifiedBy, &a->JustifiedDate, &a->ApprovedBy,
                     &a->ApprovedDate, &a->Comments, &a->Computer})
    each(text);
}

}  // namespace

int32_t _impDropAuditException(AuditException** audit) {
  if (!audit || !*audit) return 1;
  ForEachAuditText(*audit, [](sChar** text) {
    ReleaseMemory(*text, kSource, __LINE__);
    *text = nullptr;
  });
  ReleaseMemory(*audit, kSource, __LINE__);
  *audit = nullptr;
  return 1;
}

int32_t _impDropAuditExceptionList(LinkedList* list) {
  if (!list) return 1;
  // Freed along the chain: a list copied with its block may hold records
  // whose owner is the original list.
  for (void* item = list->Head; item;) {
    auto* audit = static_cast<AuditException*>(item);
    item = HeaderOf(item)->Next;
    _impDropAuditException(&audit);
  }
  *list = LinkedList();
  return 1;
}

int32_t _impCloneAuditExceptionList(LinkedList* destination, const LinkedList* source) {
  if (!destination) return 1;
  _impDropAuditExceptionList(destination);
  if (!source) return 1;
  CloneList<AuditException>(destination, source, [](AuditException* a) { ForEachAuditText(a, OwnText); });
  return 1;
}

// Identifier of a record as a drawing object, or null.
CorvaldCadEntity* VoidIsValidCorvaldCadEntity(void* record) {
  if (!record || !IsCoreKind(HeaderOf(record)->StructID)) return nullptr;
  return static_cast<CorvaldCadEntity*>(record);
}

int32_t GetDwgEntityStructIDforCorvaldCadEntityStructID(int32_t structId) {
  for (const KindPair& pair : kKinds)
    if (pair.core == structId) return pair.wrapper;
  return 0;
}

int32_t GetDwgEntityStructIDforCorvaldCadEntity(const CorvaldCadEntity* object) {
  return object ? GetDwgEntityStructIDforCorvaldCadEntityStructID(object->Header.StructID) : 0;
}

int32_t GetCorvaldCadEntityStructIDforDwgEntity(const DwgEntity* entity) {
  if (!entity) return 0;
  // The first core kind of a wrapper kind answers (a junction wrapper gives
  // the roundabout's kind).
  for (const KindPair& pair : kKinds)
    if (pair.wrapper == entity->Header.StructID) return pair.core;
  return 0;
}

CorvaldCadEntity* GetCorvaldCadEntityformDwgEntity(DwgEntity* entity, int32_t structId) {
  const int32_t core = GetCorvaldCadEntityStructIDforDwgEntity(entity);
  if (core == 0 || (structId != 0 && structId != core)) return nullptr;
  return static_cast<CorvaldCadEntity*>(static_cast<DwgExternalEntity*>(entity)->EngineRecord);
}

int32_t IsCorvaldCadEntityActive(CorvaldCadEntity* object) {
  return IsCorvaldCadEntityErased(object, 0) == 0 ? 1 : 0;
}

int32_t CorvaldCadEntityExistsInDrawing(DrawingSettings* settings, int32_t structId) {
  if (!settings) return 0;
  for (void* item = settings->Objects.Head; item; item = HeaderOf(item)->Next) {
    auto* object = static_cast<CorvaldCadEntity*>(item);
    if (structId != 0 && object->Header.StructID != structId) continue;
    if (!Erased(object)) return 1;
  }
  return 0;
}

CorvaldCadEntity* FindCorvaldCadEntityByNumber(DrawingSettings* settings, const CorvaldCadEntity* excluded,
                                               int32_t structId, int32_t number) {
  if (!settings) return nullptr;
  for (void* item = settings->Objects.Head; item; item = HeaderOf(item)->Next) {
    auto* object = static_cast<CorvaldCadEntity*>(item);
    if (object == excluded || (structId != 0 && object->Header.StructID != structId)) continue;
    if (object->HostData.ID == number && !Erased(object)) return object;
  }
  return nullptr;
}

int32_t SetUniqueObjectNumber(CorvaldCadEntity* object) {
  if (!object || !IsCoreKind(object->Header.StructID)) return -1;
  const DrawingSettings* settings = object->HostData.DrawingSettings;
  if (!settings) return -1;
  object->HostData.ID = LowestFreeNumber(object, settings);
  return 1;
}

int32_t SetHostDataDrawingScaleData(CorvaldCadEntity* object, int32_t internal, int32_t number,
                                    DrawingSettings* settings, double extraScale) {
  if (!object || !IsCoreKind(object->Header.StructID)) return -1;
  HostInterfaceData& host = object->HostData;
  host.DrawingSettings = settings;
  host.IsInternal = internal ? 1 : 0;
  if (settings) {
    host.SurfaceFlags = settings->SurfaceFlags;
    host.SurfaceCADObjectID = settings->SurfaceCADObjectID;
    host.EGSurfaceCADObjectID = settings->EGSurfaceCADObjectID;
    host.DrivingConvention = static_cast<int16_t>(settings->DrivingConvention);
    host.DrawingUnits = settings->DrawingUnits;
    host.LayeringConvention = static_cast<int16_t>(settings->LayeringConvention);
    host.LevelNumber = settings->LevelNumber;
    // A drawing without a unit scale counts as one unit per drawing unit, so
    // that the factors stay finite.
    double c = settings->UnitsPerDrawingUnit != 0 ? settings->UnitsPerDrawingUnit : 1.0;
    if (Settings && Settings->HostProductCode == 5) {
      if (settings->DrawingUnitsPerMasterUnit == 0) {
        // Only a positive, finite answer of the host is kept; without one
        // the settings stay unfilled, so that the host is asked again the
        // next time rather than a stand-in becoming the drawing's value.
        const double answer = CurrentDrawingUORPerMasterUnit();
        if (std::isfinite(answer) && answer > 0) settings->DrawingUnitsPerMasterUnit = answer;
      }
      if (settings->DrawingUnitsPerMasterUnit != 0) c /= settings->DrawingUnitsPerMasterUnit;
    }
    if (extraScale != 0) c /= extraScale;
    const double factor = settings->DrawingUnits ? settings->DrawingUnits->Factor : 1.0;
    host.UnitToDUFactor = c != 0 ? 1 / c : 1;
    host.DBUToDUFactorDistance = c != 0 && factor != 0 ? 1 / (c * factor) : 1;
  }
  if (internal)
    host.ID = -1;
  else if (number != 0)
    host.ID = number;
  else if (settings)
    host.ID = LowestFreeNumber(object, settings);
  return 1;
}

int32_t CloneHostDataGripList(HostInterfaceData* destination, const HostInterfaceData* source) {
  if (!destination || !source || destination == source) return 1;
  const void* sourceRecord = RecordOfHostData(source);
  void* destinationRecord = RecordOfHostData(destination);
  destination->CurrentGrip = nullptr;
  for (const void* item = source->GripList.Grips.Head; item; item = HeaderOf(item)->Next) {
    const auto* grip = static_cast<const DwgEntityGrip*>(item);
    void* owner = grip->Entity == sourceRecord ? destinationRecord : grip->Entity;
    DwgEntityGrip* copy = NewDwgEntityGrip(&destination->GripList, owner, grip->Type, grip->Number, &grip->Point,
                                           grip->TipID, sCharPtr(grip->TipText));
    if (!copy) break;
    copy->DragObject = grip->DragObject;
    copy->Selected = grip->Selected;
    copy->Show = grip->Show;
    copy->AnchorPoint = grip->AnchorPoint;
    copy->AnchorFlag = grip->AnchorFlag;
    copy->GripCode = grip->GripCode;
    copy->GlyphType = grip->GlyphType;
    copy->GlyphAngle = grip->GlyphAngle;
    for (int32_t i = 0; i < kGripDimItems; ++i) copy->Dims[i] = grip->Dims[i];
    if (grip == source->CurrentGrip) destination->CurrentGrip = copy;
  }
  // The copy's list is marked changed by the grips added to it, not by the
  // source's mark: it tells whoever holds the copy that its list was rebuilt.
  return 1;
}

int32_t CloneHostInterfaceData(HostInterfaceData* destination, const HostInterfaceData* source) {
  if (!destination || !source || destination == source) return 1;
  *destination = *source;
  // The copy owns none of the source's lists, records and strings.
  destination->AuditResults = LinkedList();
  destination->WarningSymbols = LinkedList();
  destination->ControlEntities = LinkedList();
  destination->Visibilities = LinkedList();
  destination->VisibilityOptions = LinkedList();
  destination->FurtherRecords = LinkedList();
  destination->GripList = DwgEntityGripList{};
  destination->CurrentGrip = nullptr;
  destination->GripsCurrent = 0;
  destination->InternalDrawing = nullptr;
  CloneVisibilities(&destination->Visibilities, &source->Visibilities);
  CloneList<JunctionVisibilityOption>(&destination->VisibilityOptions, &source->VisibilityOptions,
                                      [](JunctionVisibilityOption*) {});
  CloneList<void>(&destination->FurtherRecords, &source->FurtherRecords, [](void*) {});
  for (sChar** text : {&destination->Title, &destination->Comment, &destination->Draftsman,
                       &destination->Description, &destination->Notes, &destination->StatusText,
                       &destination->ExternalID})
    OwnText(text);
  CloneHostDataGripList(destination, source);
  _impCloneAuditExceptionList(&destination->AuditResults, &source->AuditResults);
  CloneWarningSymbolList(&destination->WarningSymbols, &source->WarningSymbols);
  CloneList<ControlEntity>(&destination->ControlEntities, &source->ControlEntities, [](ControlEntity* c) {
    OwnText(&c->Options);
    OwnText(&c->ObjectGUID);
  });
  if (source->GripEditActive) destination->InJig = 1;
  return 1;
}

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
    case kStructIdJunctionRoundabout:
    case kStructIdJunctionIntersection: {
      // A junction frees its arms and lists itself; without the junction
      // module, or for a record too small to be a junction, only its head
      // can go.
      if (CallService<slot::DropJunction>(object) == 1) return 1;
      break;
    }
    case kStructIdParkingRowDetails: {
      // A row frees its records itself; without the parking module, or for
      // a record too small to be a row, only its head can go.
      if (CallService<slot::DropParkingRow>(reinterpret_cast<ParkingRowDetails**>(object)) == 1) return 1;
      break;
    }
    case kStructIdAirportStand: {
      // The stand's own module frees what a stand holds; the stand gives back
      // its use of the drawing's settings as a path does.
      CallService<slot::DropAirportStandData>(reinterpret_cast<AirportStand*>(record));
      record->HostData.WrapperEntity = nullptr;
      DrawingSettings* settings = record->HostData.DrawingSettings;
      ReleaseDrawingSettings(&settings);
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

// The two process-wide locks, made at load: a link is made, and a change is
// passed on, as one unit even when the host re-enters from a notification.
// Both are re-entrant: an update recurses on its own thread through the
// kinds' handlers.
struct LinkLockTag {};
struct UpdateLockTag {};
platform::CriticalSection& linkLock = LinkCorvaldCadEntitiesLock();
platform::CriticalSection& updateLock = UpdateControlEntitiesLock();

// Set while a change is being passed on; with the visited bits of the
// objects it stops loops of mutual links.
int32_t updateInProgress = 0;

constexpr int16_t kVisited = 0x1;
constexpr int16_t kUpdateFailed = 0x2;

ControlEntity* FirstLink(const CorvaldCadEntity* object) {
  return static_cast<ControlEntity*>(object->HostData.ControlEntities.Head);
}
ControlEntity* NextLink(const ControlEntity* link) { return static_cast<ControlEntity*>(link->Header.Next); }


// Two identifiers name the same host object when both are present and their
// identity bytes agree; how many bytes a file said it held (the presence
// count) is not part of the identity.
bool SameHostObject(const CADObjectIdentifier& a, const CADObjectIdentifier& b) {
  return a.Present != 0 && b.Present != 0 && std::memcmp(a.Identity, b.Identity, sizeof a.Identity) == 0;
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

platform::CriticalSection& LinkCorvaldCadEntitiesLock() { return platform::KeptCriticalSection<LinkLockTag>(); }
platform::CriticalSection& UpdateControlEntitiesLock() { return platform::KeptCriticalSection<UpdateLockTag>(); }

ControlEntity* AppendControlEntity(CorvaldCadEntity* object, int16_t flags) {
  if (!object) return nullptr;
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

int32_t GetControllingObjectIDFromCADObjectID(CorvaldCadEntity* record, const CADObjectIdentifier* identifier) {
  CorvaldCadEntity* object = CoreRecordOf(record);
  if (!object || !identifier || identifier->Present == 0) return 0;
  for (ControlEntity* link = FirstLink(object); link; link = NextLink(link))
    if ((link->Flags & kLinkControls) && SameHostObject(link->CADObjectID, *identifier)) return link->ID;
  ControlEntity* link = AppendControlEntity(object, kLinkControls | kLinkHostObject | kLinkErasedWithObject);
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
    if (ControlEntity* link = AppendControlEntity(controller, kLinkControls)) {
      link->ObjectType = controlled->Header.StructID;
      link->ObjectID = controlled->HostData.ID;
    }
    CallService<slot::SaveCorvaldCadEntityToDrawing>(controller);
  }
  ControlEntity* back = FindLink(controlled, kLinkControlledBy, controller);
  if (!back && (back = AppendControlEntity(controlled, kLinkControlledBy))) {
    back->ObjectType = controller->Header.StructID;
    back->ObjectID = controller->HostData.ID;
  }
  return back;
}

namespace {

// Takes an entry out of its object's list and frees it with its texts.
void UnlinkAndFree(ControlEntity* link) {
  RemoveFromList(link);
  for (sChar** text : {&link->Options, &link->ObjectGUID}) {
    ReleaseMemory(*text, kSource, __LINE__);
    *text = nullptr;
  }
  ReleaseMemory(link, kSource, __LINE__);
}

// The back link in `controlled`'s list naming the controller by kind and
// number.
ControlEntity* BackLinkTo(const CorvaldCadEntity* controlled, const CorvaldCadEntity* controller) {
  return FindLink(controlled, kLinkControlledBy, controller);
}

// Passes the change of `object` on to one object it controls, through the
// controlled kind's handlers.
void UpdateControlled(CorvaldCadEntity* object, ControlEntity* link, int32_t reactorType, const sMatrix* transform) {
  DrawingSettings* settings = object->HostData.DrawingSettings;
  CorvaldCadEntity* controlled = FindCorvaldCadEntityByNumber(settings, object, link->ObjectType, link->ObjectID);
  if (!controlled) {
    UnlinkAndFree(link);
    return;
  }
  const int16_t stamp = Settings ? Settings->CommandStamp : 0;
  if (stamp != 0 && controlled->HostData.LastUpdateStamp == stamp) return;
  DwgExternalEntityFunctions* kind = FindExternalFuncFromID(controlled->Header.StructID);
  if (!kind || (!kind->ControllingObjectChangedFunc && !kind->TransformFunc)) return;
  ControlEntity* back = BackLinkTo(controlled, object);
  if (!back) {
    UnlinkAndFree(link);
    return;
  }
  CallService<slot::OpenCorvaldCadEntityForEdit>(controlled);
  if (kind->IsLinkedToFunc &&
      CallEntityHandler<IsLinkedToHandlerFn>(kind->IsLinkedToFunc, static_cast<void*>(controlled), back) != 1) {
    UnlinkAndFree(back);
    UnlinkAndFree(link);
    CallService<slot::SaveCorvaldCadEntityToDrawing>(controlled);
    return;
  }
  int32_t result = 0;
  if (transform) {
    if (kind->TransformFunc)
      result = CallEntityHandler<TransformHandlerFn>(kind->TransformFunc, static_cast<void*>(controlled), transform);
  } else if (kind->ControllingObjectChangedFunc) {
    result = CallEntityHandler<ControllingObjectChangedHandlerFn>(
        kind->ControllingObjectChangedFunc, static_cast<void*>(object), static_cast<void*>(controlled), back,
        reactorType);
  }
  if (result != 1) controlled->HostData.LinkedFlags |= kUpdateFailed;
  controlled->HostData.LinkedFlags |= kVisited;
  CallService<slot::SaveCorvaldCadEntityToDrawing>(controlled);
}

}  // namespace

int32_t UpdateControlEntities(CorvaldCadEntity* record, int32_t reactorType, const sMatrix* transform) {
  platform::ScopedLock lock(updateLock);
  CorvaldCadEntity* object = CoreRecordOf(record);
  if (!object) return 1;
  HostInterfaceData& host = object->HostData;
  if (host.IsInternal || host.InJig || host.IsDragging || !host.ControlEntities.Head || !host.DrawingSettings)
    return 1;
  // Reached again in this pass: a loop of links ends here.
  if (updateInProgress && (host.LinkedFlags & kVisited)) return -1;
  ControlEntity* first = FirstLink(object);
  while (first && !(first->Flags & kLinkControls)) first = NextLink(first);
  if (!first) return 1;
  if (host.InHostTransform) {
    // The host is still moving the object: its caller passes the change on
    // once the transform is done.
    host.DrawingSettings->UpdatesPending = 1;
    host.UpdatePending = 1;
    host.PendingReactorType = static_cast<int16_t>(reactorType);
    host.PendingTransformSet = transform ? 1 : 0;
    if (transform)
      for (int32_t row = 0; row < 4; ++row)
        for (int32_t column = 0; column < 4; ++column)
          host.PendingTransform[row][column] = transform->Levels[transform->Level][4 * row + column];
    return 1;
  }
  const int32_t wasInProgress = updateInProgress;
  updateInProgress = 1;
  if (!wasInProgress)
    for (void* item = host.DrawingSettings->Objects.Head; item; item = HeaderOf(item)->Next)
      static_cast<CorvaldCadEntity*>(item)->HostData.LinkedFlags &= ~kVisited;
  host.LinkedFlags |= kVisited;
  // Handling an entry may free it, and the pass it starts further on may
  // free others of this list (a back link that an object down the chain
  // finds broken) or add to it: each time the list is walked afresh from
  // the first entry that passes changes on, to the first entry not handled
  // yet, so that no freed entry is read.
  std::vector<const ControlEntity*> handled;
  for (;;) {
    ControlEntity* link = first;
    if (!handled.empty()) {
      link = FirstLink(object);
      while (link && !(link->Flags & kLinkControls)) link = NextLink(link);
      while (link && std::find(handled.begin(), handled.end(), link) != handled.end()) link = NextLink(link);
    }
    if (!link) break;
    handled.push_back(link);
    if ((link->Flags & (kLinkControls | kLinkHostObject | kLinkErasedWithObject)) == kLinkControls)
      UpdateControlled(object, link, reactorType, transform);
  }
  updateInProgress = wasInProgress;
  // A pass that went through its links answers -1, as a pass stopped by a
  // loop does; 1 is kept for objects that had nothing to pass on or whose
  // change waits for the host.
  return -1;
}

int32_t TransformControllingObjectData(const sMatrix* matrix, CommandDetails* data) {
  if (!matrix || !data || data->ID == 0) return 1;
  if (data->Flags & 0x1) MatrixTransformAngle(matrix, &data->Point, &data->Value);
  if (data->Flags & 0x3) MatrixTransformPt(matrix, &data->Point);
  return 1;
}

int32_t TransformHostInterfaceData(HostInterfaceData* hostData, const sMatrix* matrix) {
  if (!hostData || !matrix) return 1;
  for (void* item = hostData->WarningSymbols.Head; item; item = HeaderOf(item)->Next) {
    auto* symbol = static_cast<WarningSymbol*>(item);
    for (sPoint* point : {&symbol->Location, &symbol->Associate, &symbol->DisplayLocation, &symbol->GripLocation})
      MatrixTransformPt(matrix, point);
  }
  return 1;
}
