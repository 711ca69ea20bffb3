// The maintain pass of the host objects a product object controls, the
// hand-over of one controlled object to its kind's handler, the control
// links, the layers of new controlled objects and the controlled polylines
// with their line-design data.
#include "host/landrix/net/LANDRIX_Maintain.h"

#include <cmath>
#include <exception>

#include "CADAlignmentControl.h"
#include "CorvaldCadEntity.h"
#include "GlobalVariables.h"
#include "Junctions.h"
#include "Slots.h"
#include "Styles.h"
#include "host/krx/KRX_Lists.h"
#include "host/landrix/net/LANDRIX_Controlled.h"
#include "host/landrix/net/LANDRIX_CorridorRules.h"
#include "host/landrix/net/LANDRIX_Corridors.h"
#include "host/landrix/net/LANDRIX_HostAccess.h"
#include "host/landrix/net/LANDRIX_LaneTurnArrows.h"
#include "host/landrix/net/LANDRIX_MaintainedAlignment.h"
#include "host/landrix/net/LANDRIX_MaintainedCorridor.h"
#include "host/landrix/net/LANDRIX_SignBlocks.h"
#include "host/landrix/net/LANDRIX_SignHandlers.h"
#include "kovex/kvdbents.h"
#include "kovex/kvdbsymtb.h"
#include "landrix/landrix.h"
#include "lib_dwg.h"
#include "platform/dialogs.h"

namespace {

constexpr char kUnitMaintain[] = "HOST\\KRX\\MaintainControlled";

// UI texts: the progress of a pass, objects that could not be erased, a
// problem the engine reports.
constexpr int32_t kMaintainProgressText = 1082;
constexpr int32_t kEraseFailedMessage = 1084;
constexpr int32_t kEngineProblemMessage = 1085;

// A new link, and one the pass may delete when it is not confirmed.
constexpr int16_t kNewLinkFlags = kControlLinkLinked | kControlLinkMaintained | kControlLinkErasable;

// Bulges of a kept polyline may differ by the allowable angle error.
constexpr double kAllowableBulgeError = 0.0017453292519943296;

// The surface-level flags of a roundabout (its LevelFlags word; the crown-line
// settings are a word of their own): its road-surface lines are kept as
// road-design alignments; and those alignments are locked.
constexpr int32_t kSurfaceAlignments = 0x100;
constexpr int32_t kSurfaceAlignmentsLocked = 0x200;
// The roundabout's corridor has a top surface.
constexpr int32_t kSurfaceTopSurface = 0x10000;
// The object's design surface was set from its corridor's top surface.
constexpr int32_t kDesignSurfaceFromCorridor = 0x1;

// The top surface of the owned corridor: its link confirmed, or the
// surface made (or an existing "Top" surface taken) and linked; a
// roundabout without a design surface takes it as its design surface.
void MaintainCorridorTopSurface(CorvaldCadEntity* entity) {
  KvDbObjectId topId;
  ControlEntity* link = FindControlEntity(entity, 0, kTopSurfaceLinkKey, 0, 0, &topId);
  if (link && !topId.isNull()) {
    UpdateNamedControlEntity(entity, 0, kTopSurfaceLinkKey, 0, 0, &link, topId, true);
    return;
  }
  const ControlEntity* corridor = FindOwnedCorridorLink(entity);
  const KvDbObjectId corridorId = corridor ? IdOfIdentifier(&corridor->CADObjectID) : KvDbObjectId{};
  if (corridorId.isNull()) return;
  const KvDbObjectId surface = CreateUpdateLandrixCorridorTopSurfaces(corridorId);
  if (surface.isNull()) return;
  UpdateNamedControlEntity(entity, 0, kTopSurfaceLinkKey, 0, 0, &link, surface, true);
  HostInterfaceData& host = entity->HostData;
  if (IdOfIdentifier(&host.SurfaceCADObjectID).isNull()) {
    SetIdentifier(&host.SurfaceCADObjectID, surface, kRoadDesignSurfaceKind);
    host.SurfaceFlags |= kDesignSurfaceFromCorridor;
  }
}

// The application name of the line-design program's data.
constexpr char16_t kLineDesignApplication[] = u"TLPS";
constexpr int16_t kXDataApplication = 1001;
constexpr int16_t kXDataText = 1000;

ControlEntity* FirstLink(CorvaldCadEntity* entity) {
  return static_cast<ControlEntity*>(entity->HostData.ControlEntities.Head);
}
ControlEntity* NextLink(const ControlEntity* link) { return static_cast<ControlEntity*>(link->Header.Next); }

}  // namespace

void DropControlLink(ControlEntity* link) {
  if (!link) return;
  StructHeader* header = HeaderOf(link);
  if (LinkedList* list = header->Owner) {
    if (header->Previous)
      HeaderOf(header->Previous)->Next = header->Next;
    else
      list->Head = header->Next;
    if (header->Next)
      HeaderOf(header->Next)->Previous = header->Previous;
    else
      list->Tail = header->Previous;
  }
  header->Owner = nullptr;
  header->Next = header->Previous = nullptr;
  CopyTosChar(kUnitMaintain, __LINE__, &link->Options, nullptr);
  CopyTosChar(kUnitMaintain, __LINE__, &link->ObjectGUID, nullptr);
  ReleaseMemory(link, kUnitMaintain, __LINE__);
}

namespace {

bool IsJunction(const CorvaldCadEntity* entity) {
  const int32_t id = entity->Header.StructID;
  return id == kStructIdJunctionRoundabout || id == kStructIdJunctionIntersection;
}

// Whether an entity's layer is locked: the host refuses to change or erase
// what lies on it.
bool OnLockedLayer(const KvDbObject* object) {
  const KvDbEntity* entity = KvDbEntity::cast(object);
  if (!entity) return false;
  PassObject<KvDbLayerTableRecord> layer(entity->layerId(), Kv::kForRead);
  return layer && layer->isLocked();
}

enum class Sweep { kDrop, kEraseFailed };

// What becomes of an unconfirmed link's object at the end of a pass: gone
// already (or never there) drops the link; erased drops it; one that stays
// (on a locked layer, open elsewhere, refusing) keeps its link, so that a
// later pass tries again and the object is never left uncontrolled.
Sweep EraseUnconfirmed(const ControlEntity* link) {
  const KvDbObjectId id = IdOfIdentifier(&link->CADObjectID);
  PassObject<KvDbObject> object(id, Kv::kForRead, true);
  if (!object) {
    // Open elsewhere, it is still there; unknown, it is gone.
    PassObject<KvDbObject> probe(id, Kv::kForNotify, true);
    return probe && !probe->isErased() ? Sweep::kEraseFailed : Sweep::kDrop;
  }
  if (object->isErased()) return Sweep::kDrop;
  if (OnLockedLayer(object.get()) || !object.Upgrade()) return Sweep::kEraseFailed;
  return object->erase() == Kv::eOk ? Sweep::kDrop : Sweep::kEraseFailed;
}

// The objects of the links left unconfirmed are erased; true when one of
// them could not be.
bool SweepUnconfirmedLinks(CorvaldCadEntity* entity) {
  bool failed = false;
  for (ControlEntity* link = FirstLink(entity); link;) {
    ControlEntity* next = NextLink(link);
    const bool sweep =
        link->Unconfirmed && (link->Flags & kControlLinkErasable) && (link->Flags & kControlLinkLinked);
    if (sweep) {
      switch (EraseUnconfirmed(link)) {
        case Sweep::kDrop:
          DropControlLink(link);
          break;
        case Sweep::kEraseFailed:
          failed = true;
          break;
      }
    }
    link = next;
  }
  return failed;
}

// The messages at the end of a pass; none for a quiet pass or without a
// user to see them.
void ShowPassMessages(CorvaldCadEntity* entity, const KovexMaintainedEntityData& data, bool eraseFailed) {
  HostInterfaceData& host = entity->HostData;
  const bool silent = host.QuietMaintain || (Settings && (Settings->CommandLinePLSwitch || Settings->ConsoleHost));
  if (silent) {
    host.QuietMaintain = 0;
    return;
  }
  if (eraseFailed) {
    if (!host.EraseWarningShown) {
      host.EraseWarningShown = 1;
      DisplayMsgBox(nullptr, kEraseFailedMessage, 0, static_cast<int32_t>(platform::MB_ICONWARNING), nullptr,
                    nullptr);
    }
  } else {
    host.EraseWarningShown = 0;
  }
  if (data.ErrorType != 0 && data.ErrorText)
    DisplayMsgBox(nullptr, kEngineProblemMessage, 0, static_cast<int32_t>(platform::MB_ICONWARNING),
                  sCharPtr(data.ErrorText), nullptr);
}

// The work of a pass, inside its transaction.
void RunPass(CorvaldCadEntity* entity, int32_t control, KovexMaintainedEntityData* data) {
  for (ControlEntity* link = FirstLink(entity); link; link = NextLink(link)) link->Unconfirmed = 1;
  _impInitalizeHostProgressBarFromResourceId(&data->Progress, kMaintainProgressText);
  // The engine counts first, so that the progress has its total before any
  // object is touched, then hands the objects over.
  data->Progress.First = 1;
  MaintainJunctionContolledEntities(entity, control, data);
  data->Progress.First = 0;
  MaintainJunctionContolledEntities(entity, control, data);
  const bool eraseFailed = SweepUnconfirmedLinks(entity);
  ShowPassMessages(entity, *data, eraseFailed);
}

int32_t CountPolylineVertices(const sPLine* line) { return sPLine::Vertexes(line); }

}  // namespace

// Appends a new entity to the model space of the database and closes it;
// its id, or the null id (the entity then deleted) when it was refused.
KvDbObjectId AppendToModelSpaceAndClose(KvDbDatabase* database, KvDbEntity* entity) {
  KvDbObjectId id;
  if (database) {
    PassObject<KvDbBlockTableRecord> model(database->modelSpaceId(), Kv::kForWrite);
    if (model && model->appendKvDbEntity(id, entity) != Kv::eOk) id = KvDbObjectId{};
  }
  if (id.isNull()) {
    delete entity;
    return id;
  }
  entity->close();
  return id;
}

void MoveToTopOfModelSpace(KvDbDatabase* database, const KvDbObjectId& id) {
  if (!database) return;
  PassObject<KvDbBlockTableRecord> model(database->modelSpaceId(), Kv::kForRead);
  KvDbSortentsTable* order = nullptr;
  if (model && model->getSortentsTable(order, Kv::kForWrite, true) == Kv::eOk) {
    order->moveToTop({id});
    order->close();
  }
}

// ---------------------------------------------------------------------------
// Progress

void AddMaintainSteps(KovexMaintainedEntityData* pass, int32_t steps) {
  if (!pass || steps <= 0) return;
  if (MaintainPassCounting(pass))
    pass->Progress.TotalSteps += steps;
  else
    _impUpdateHostProgressBar(&pass->Progress, steps);
}

bool MaintainPassCounting(const KovexMaintainedEntityData* pass) { return pass && pass->Progress.First == 1; }

// ---------------------------------------------------------------------------
// The pass

int32_t _impMaintainControlledEntities(CorvaldCadEntity* object, int32_t control) {
  CorvaldCadEntity* entity = object ? VoidIsValidCorvaldCadEntity(object) : nullptr;
  if (!entity || control != 1) return -1;
  HostInterfaceData& host = entity->HostData;
  if (host.MaintainInProgress || !host.DrawingSettings || IdOfIdentifier(&host.OwningEntityId).isNull()) return -1;
  if (host.ForceMaintain) {
    host.ForceMaintain = 0;
    host.SkipNextMaintain = 0;
  } else if (host.SkipNextMaintain) {
    host.SkipNextMaintain = 0;
    host.NeedsMaintenance = 0;
    return 1;
  } else if (host.LinkedFlags & kLinkedFlagMaintenanceSuspended) {
    return 1;
  }
  // Only a junction's engine hands controlled objects over, and so only a
  // junction's links can be confirmed. The links of other objects (a path
  // that follows a road-design alignment) name objects the user made:
  // sweeping them would erase those.
  if (!IsJunction(entity)) {
    host.NeedsMaintenance = 0;
    return 1;
  }
  host.MaintainInProgress = 1;
  host.NeedsMaintenance = 0;
  HourGlassCursorOn();
  KvTransactionManager* transactions = kvTransactionManager();
  const bool started = transactions->startTransaction() != nullptr;
  KovexMaintainedEntityData data{};
  int32_t result = -1;
  try {
    RunPass(entity, control, &data);
    if (started) transactions->endTransaction();
    result = 1;
  } catch (const landrix::Exception& ex) {
    HandleDotNETExceptionAndAbortTransaction(kUnitMaintain, __LINE__, 1, ex, started ? transactions : nullptr);
  } catch (const std::exception&) {
    // Nothing of a pass that failed stays: its transaction is taken back.
    if (started && transactions->numActiveTransactions() > 0) transactions->abortTransaction();
  }
  CopyTosChar(kUnitMaintain, __LINE__, &data.ErrorText, nullptr);
  _impCloseHostProgressBar(&data.Progress);
  HourGlassCursorOff();
  host.NeedsMaintenance = 0;
  host.MaintainInProgress = 0;
  return result;
}

// ---------------------------------------------------------------------------
// One controlled object

int32_t _impMaintainControlledSubEntity(CorvaldCadEntity* master, int32_t, void* vptr, CADAlignmentControl* data) {
  CorvaldCadEntity* entity = master ? VoidIsValidCorvaldCadEntity(master) : nullptr;
  if (!entity || !entity->HostData.DrawingSettings || !data) return 1;
  const KvDbObjectId owningEntityId = IdOfIdentifier(&entity->HostData.OwningEntityId);
  if (owningEntityId.isNull()) return 1;
  auto* pass = static_cast<KovexMaintainedEntityData*>(vptr);
  const double oneMetre = CorvaldCadEntity::_1m(entity);
  // A line of fewer than two vertices, or longer than any junction's, is
  // no object to keep: the record is left out of both passes, and an object
  // an earlier pass made for it goes with the other unconfirmed ones.
  if (data->Line && (!sPLine::IsALine(data->Line) ||
                     sPLineLength(data->Line, nullptr) > kMaxControlledLineKilometres * 1000.0 * oneMetre))
    return 1;
  if (MaintainPassCounting(pass)) {
    const int32_t vertices = CountPolylineVertices(data->Line);
    if (!data->Line)
      pass->Progress.TotalSteps += 2;
    else
      pass->Progress.TotalSteps += data->Kind == kControlPolyline ? vertices : 10 * vertices;
    return 1;
  }
  PassObject<KvDbObject> owner(owningEntityId, Kv::kForRead);
  if (!owner) return 1;
  KvDbDatabase* database = owner->database();
  const bool roadDesign = database && IsDrawingALandrixDrawing(database);
  const double allowableError = CorvaldCadEntity::_1mm(entity);
  KvDbObjectId controlledId;
  ControlEntity* link =
      FindControlEntity(entity, data->UserData, data->UniqueID, data->SubPartID, data->SubPartCount, &controlledId);
  switch (data->Kind) {
    case kControlSignContainer:
      HandleMaintainedSignContainerBlock(data, pass, allowableError, kAllowableErrorAngle, entity, link, database,
                                         owningEntityId, controlledId);
      break;
    case kControlSignPost:
      HandleMaintainedSignPost(data, pass, allowableError, entity, link, database, owningEntityId, controlledId);
      break;
    case kControlSignBlock:
      HandleMaintainedSignBlockInsert(data, pass, allowableError, kAllowableErrorAngle, entity, link, database,
                                      owningEntityId, controlledId);
      break;
    case kControlPolyline:
      HandleMaintainedPolyLine(data, pass, kLayerRulePolylines, allowableError, entity, link, database,
                               owningEntityId, controlledId);
      break;
    case kControlAlignedPolyline:
      if (const JunctionRoundabout* roundabout = AsRoundabout(entity);
          roundabout && roadDesign && (roundabout->Surface.LevelFlags & kSurfaceAlignments)) {
        const bool locked = (roundabout->Surface.LevelFlags & kSurfaceAlignmentsLocked) != 0;
        HandleMaintainedAlignment(data, pass, allowableError, entity, locked, link, database, owningEntityId,
                                  controlledId);
        HandleMaintainedCorridor(data, pass, allowableError, entity, database, owningEntityId);
      }
      break;
    case kControlBatchEnd:
      if (roadDesign) {
        DropOwnedCorridorEmptyBaselines(entity);
        RebuildOwnedCorridorIfUpdateDisabledAutoRebuild(entity);
        if (const JunctionRoundabout* roundabout = AsRoundabout(entity);
            roundabout && (roundabout->Surface.LevelFlags & kSurfaceTopSurface))
          MaintainCorridorTopSurface(entity);
      }
      break;
    case kControlLaneTurnArrow:
      HandleMaintainedLaneTurnArrow(data, pass, allowableError, kAllowableErrorAngle, entity, link, database,
                                    owningEntityId, controlledId);
      break;
    default:
      break;
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Control links

int32_t UpdateNamedControlEntity(CorvaldCadEntity* entity, int32_t userData, int32_t uniqueId, int32_t subPartId,
                                 int32_t subPartCount, ControlEntity** linkInOut, const KvDbObjectId& objectId,
                                 bool deleteIfNotUsed) {
  if (!entity) return -1;
  ControlEntity* link = linkInOut ? *linkInOut : nullptr;
  if (!link) {
    int16_t largest = 0;
    for (ControlEntity* other = FirstLink(entity); other; other = NextLink(other))
      if (other->ID > largest) largest = other->ID;
    link = static_cast<ControlEntity*>(
        AllocateMemory(kStructIdControlEntity, static_cast<int32_t>(sizeof(ControlEntity)), kUnitMaintain, 174));
    if (!link) return -1;
    link->ID = static_cast<int16_t>(largest + 1);
    link->Flags = static_cast<int16_t>(kNewLinkFlags | (deleteIfNotUsed ? kControlLinkDeleteIfNotConfirmed : 0));
    link->ObjectType = static_cast<int16_t>(uniqueId);
    link->ObjectID = subPartId;
    link->ObjectIndex = subPartCount;
    link->Data = userData;
    AppendToList(&entity->HostData.ControlEntities, link);
  }
  link->Unconfirmed = 0;
  SetIdentifier(&link->CADObjectID, objectId, 0);
  if (linkInOut) *linkInOut = link;
  return 1;
}

int32_t UpdateControlEntity(const CADAlignmentControl* data, CorvaldCadEntity* entity, ControlEntity** link,
                            const KvDbObjectId& objectId, bool deleteIfNotUsed) {
  if (!data) return -1;
  return UpdateNamedControlEntity(entity, data->UserData, data->UniqueID, data->SubPartID, data->SubPartCount, link,
                                  objectId, deleteIfNotUsed);
}

ControlEntity* FindControlEntity(CorvaldCadEntity* entity, int32_t userData, int32_t uniqueId, int32_t subPartId,
                                 int32_t subPartCount, KvDbObjectId* controlledObjectId) {
  if (controlledObjectId) *controlledObjectId = KvDbObjectId{};
  if (!entity) return nullptr;
  // Links of bit 0x2 alone (a host object that defines the junction, such
  // as an arm's line) carry neither maintained bit and are never taken.
  for (ControlEntity* link = FirstLink(entity); link; link = NextLink(link)) {
    if (!(link->Flags & kControlLinkLinked) || !(link->Flags & (kControlLinkMaintained | kControlLinkErasable)))
      continue;
    if (link->ObjectType != static_cast<int16_t>(uniqueId) || link->ObjectID != subPartId ||
        link->ObjectIndex != subPartCount || link->Data != userData)
      continue;
    if (controlledObjectId) {
      const KvDbObjectId id = IdOfIdentifier(&link->CADObjectID);
      if (PassObject<KvDbObject>(id, Kv::kForRead)) *controlledObjectId = id;
    }
    return link;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// Layers

int32_t GetNewControlledEntityLayer(CorvaldCadEntity* entity, KvDbDatabase* database,
                                    const KvDbObjectId& owningLayerId, int32_t ruleId, KvDbObjectId* layerId,
                                    std::u16string* layerName) {
  if (!entity || !database || !layerId || !layerName) return -1;
  layerName->clear();
  *layerId = owningLayerId;
  StyleLayerProperties properties{};
  if (GetStyleLayerProperties(entity, ruleId, &properties, entity->HostData.DrawingSettings) == 1) {
    properties.LayerName[kStyleLayerNameChars - 1] = u'\0';
    *layerName = CleanControlledLayerName(properties.LayerName);
    PassObject<KvDbLayerTable> layers(database->layerTableId(), Kv::kForRead);
    if (!layers) return -1;
    KvDbObjectId found;
    if (layers->getAt(*layerName, found) == Kv::eOk) {
      *layerId = found;
      return 1;
    }
    if (!layers.Upgrade()) return -1;
    auto* layer = new KvDbLayerTableRecord();
    if (layer->setName(*layerName) != Kv::eOk) {
      delete layer;
      return -1;
    }
    // A component the style does not show gets a layer that shows nothing.
    // The layer properties count every component that makes a layer as
    // shown; the component's own flag says whether it is.
    const StyleAttrib* component = GetReportStyleAttrib(entity->HostData.DrawingSettings, entity, ruleId);
    const bool shown = component ? (component->Flags & 0x1) != 0 : (properties.Flags & 0x1) != 0;
    if (!shown) {
      layer->setIsOff(true);
      layer->setIsFrozen(true);
    }
    if (properties.Colour != -1) {
      const auto rgb = static_cast<uint32_t>(properties.Colour);
      layer->setColor(KvCmColor::fromRgb(static_cast<uint8_t>(rgb & 0xFF), static_cast<uint8_t>((rgb >> 8) & 0xFF),
                                         static_cast<uint8_t>((rgb >> 16) & 0xFF)));
    }
    KvDbObjectId added;
    if (layers->add(added, layer) != Kv::eOk) {
      delete layer;
      return -1;
    }
    layer->close();
    *layerId = added;
    return 1;
  }
  PassObject<KvDbLayerTableRecord> owning(owningLayerId, Kv::kForRead);
  if (!owning) return -1;
  *layerName = owning->getName().substr(0, kMaxLayerNameChars);
  return 1;
}

// ---------------------------------------------------------------------------
// Polylines

namespace {

// Whether the light polyline is the record's line within the tolerances.
bool PolylineUpToDate(const KvDbPolyline& polyline, const sPLine* line, double allowableError) {
  if (polyline.isClosed() != (line->Closed != 0)) return false;
  if (static_cast<int32_t>(polyline.numVerts()) != sPLine::Vertexes(line)) return false;
  uint32_t i = 0;
  for (const sPLineVertex* v = line->FirstVertex; v; v = v->Next, ++i) {
    const KvDbPolylineVertex& kept = polyline.vertices()[i];
    if (std::fabs(kept.point.x - v->x) > allowableError || std::fabs(kept.point.y - v->y) > allowableError ||
        std::fabs(kept.bulge - v->Bulge) > kAllowableBulgeError)
      return false;
  }
  return true;
}

void RewritePolyline(KvDbPolyline* polyline, const sPLine* line, KovexMaintainedEntityData* pass) {
  for (uint32_t i = polyline->numVerts(); i-- > 1;) polyline->removeVertexAt(i);
  const sPLineVertex* first = line->FirstVertex;
  if (polyline->numVerts() == 0) {
    polyline->addVertexAt(0, KvGePoint2d{first->x, first->y}, first->Bulge, -1, -1);
  } else {
    polyline->setPointAt(0, KvGePoint2d{first->x, first->y});
    polyline->setBulgeAt(0, first->Bulge);
  }
  uint32_t index = 1;
  for (const sPLineVertex* v = first->Next; v; v = v->Next) {
    polyline->addVertexAt(index++, KvGePoint2d{v->x, v->y}, v->Bulge, -1, -1);
    AddMaintainSteps(pass, 1);
  }
  polyline->setClosed(line->Closed != 0);
}

}  // namespace

int32_t HandleMaintainedPolyLine(CADAlignmentControl* data, KovexMaintainedEntityData* pass, int32_t layerRule,
                                 double allowableError, CorvaldCadEntity* entity, ControlEntity* link,
                                 KvDbDatabase* database, const KvDbObjectId& owningEntityId,
                                 const KvDbObjectId& controlledObjectId) {
  if (!data || !data->Line || !entity || !database) return 1;
  const sPLine* line = data->Line;
  if (link && !controlledObjectId.isNull()) {
    PassObject<KvDbPolyline> polyline(controlledObjectId, Kv::kForRead);
    if (polyline) {
      bool kept = true;
      if (!PolylineUpToDate(*polyline.get(), line, allowableError)) {
        kept = !OnLockedLayer(polyline.get()) && polyline.Upgrade();
        if (kept) RewritePolyline(polyline.get(), line, pass);
      }
      // A polyline that could not be rewritten stays unconfirmed; the next
      // pass tries again.
      if (kept) UpdateControlEntity(data, entity, &link, controlledObjectId, false);
      return 1;
    }
  }
  KvDbObjectId owningLayer;
  {
    PassObject<KvDbEntity> owner(owningEntityId, Kv::kForRead);
    if (!owner) return 1;
    owningLayer = owner->layerId();
  }
  KvDbObjectId layerId;
  std::u16string layerName;
  if (GetNewControlledEntityLayer(entity, database, owningLayer, layerRule, &layerId, &layerName) != 1) return 1;
  auto* polyline = new KvDbPolyline();
  polyline->setDatabaseDefaults(database);
  polyline->setLayer(layerId);
  uint32_t index = 0;
  for (const sPLineVertex* v = line->FirstVertex; v; v = v->Next) {
    polyline->addVertexAt(index++, KvGePoint2d{v->x, v->y}, v->Bulge, -1, -1);
    AddMaintainSteps(pass, 1);
  }
  polyline->setClosed(line->Closed != 0);
  if (!line->Closed) AttachTLProXData(data, polyline);
  const KvDbObjectId created = AppendToModelSpaceAndClose(database, polyline);
  if (created.isNull()) return 1;
  UpdateControlEntity(data, entity, &link, created, false);
  return 1;
}

// ---------------------------------------------------------------------------
// Line-design data

int32_t AttachTLProXData(CADAlignmentControl* data, KvDbEntity* entity) {
  if (!data || !entity) return -1;
  if (!KvDbPolyline::cast(entity) && !KvDb2dPolyline::cast(entity)) return -1;
  const std::u16string parameters(data->LineDesignParameters,
                                  std::char_traits<char16_t>::length(data->LineDesignParameters) <
                                          static_cast<size_t>(kCADAlignmentControlTextChars)
                                      ? std::char_traits<char16_t>::length(data->LineDesignParameters)
                                      : static_cast<size_t>(kCADAlignmentControlTextChars - 1));
  const std::vector<std::u16string> texts =
      LineDesignTexts(data->LineDesignVersion, parameters, data->LineDesignFlags);
  if (texts.empty()) return -1;
  // The application is registered before its data is attached.
  if (KvDbDatabase* database = entity->database() ? entity->database() : kvdbWorkingDatabase()) {
    PassObject<KvDbRegAppTable> applications(database->regAppTableId(), Kv::kForRead);
    if (applications && !applications->has(kLineDesignApplication) && applications.Upgrade())
      applications->add(std::u16string(kLineDesignApplication));
  }
  auto kept = entity->keptGroups() ? std::make_unique<KvDbKeptGroups>(*entity->keptGroups())
                                   : std::make_unique<KvDbKeptGroups>();
  std::vector<KvDbKeptGroups::Item> extended;
  // Another program's data stays; the line-design data is replaced.
  bool ours = false;
  for (const KvDbKeptGroups::Item& item : kept->extendedData) {
    if (item.code == kXDataApplication) {
      const auto* name = std::get_if<std::u16string>(&item.value);
      ours = name && *name == kLineDesignApplication;
    }
    if (!ours) extended.push_back(item);
  }
  extended.push_back({kXDataApplication, std::u16string(kLineDesignApplication)});
  for (const std::u16string& text : texts) extended.push_back({kXDataText, text});
  kept->extendedData = std::move(extended);
  entity->setKeptGroups(std::move(kept));
  const std::u16string& first = texts.front();
  const size_t n = first.size() < kMaxLineDesignXDataChars ? first.size() : kMaxLineDesignXDataChars - 1;
  first.copy(data->LineDesignXData, n);
  data->LineDesignXData[n] = u'\0';
  return 1;
}

std::vector<std::u16string> LineDesignDataOf(const KvDbObject* object) {
  std::vector<std::u16string> texts;
  if (!object || !object->keptGroups()) return texts;
  bool ours = false;
  for (const KvDbKeptGroups::Item& item : object->keptGroups()->extendedData) {
    const auto* text = std::get_if<std::u16string>(&item.value);
    if (item.code == kXDataApplication)
      ours = text && *text == kLineDesignApplication;
    else if (ours && item.code == kXDataText && text)
      texts.push_back(*text);
  }
  return texts;
}

bool LayerUsable(const KvDbObjectId& layerId) {
  PassObject<KvDbLayerTableRecord> layer(layerId, Kv::kForRead);
  return layer && !layer->isLocked();
}
