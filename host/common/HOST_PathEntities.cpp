// Paths in the drawing: making a path with its entity, opening and closing
// its edits, redrawing, highlighting and rebuilding its layers.
#include "host/common/HOST_PathEntities.h"

#include <cmath>
#include <string>

#include "clay/CLAY_Main.h"
#include "clay/CLAY_Reports.h"
#include "clay/CLAY_sChar.h"
#include "clay/CLAY_Text.h"
#include "db/DB_Library.h"
#include "DrawingSettings.h"
#include "host/common/HOST_Layers.h"
#include "host/common/HOST_ObjectClasses.h"
#include "host/common/HOST_ObjectIds.h"
#include "host/common/HOST_Services.h"
#include "kovex/kvdbents.h"
#include "kovex/kvdbsymtb.h"
#include "Paths.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "Reports.h"
#include "SpineVehicle.h"
#include "Styles.h"
#include "VehicleSelection.h"

namespace {

// Links path records to the swpaPathData entities that show them. A new path passes through
// entity, vehicle, scale check and base layer before it is appended to the current space, and only
// then is the entity's id stored in the record. Later calls start from the record, open its entity
// with OpenPathEntity and close it again before calling another function that opens it. The
// record's InEdit flag is shared by them: placing a path and opening an edit set it, closing an
// edit and recovering the layers clear it.
constexpr char kSource[] = "..\\host\\common\\HOST_PathEntities";
constexpr int32_t kStructIdPath = 203;

}  // namespace

namespace {

// Makes a hidden layer usable again: unlocked, on and thawed. True when it
// was off or frozen, so that the graphics must be regenerated.
bool ShowLayer(const KvDbObjectId& layerId) {
  KvDbLayerTableRecord* layer = nullptr;
  if (kvdbOpenObject(layer, layerId, Kv::kForRead) != Kv::eOk) return false;
  // Read before the flags are changed, since it is also the answer: a layer that was only locked
  // gets unlocked but asks for no regeneration.
  const bool hidden = layer->isOff() || layer->isFrozen();
  if ((hidden || layer->isLocked()) && layer->upgradeOpen() == Kv::eOk) {
    layer->setIsLocked(false);
    layer->setIsOff(false);
    layer->setIsFrozen(false);
  }
  layer->close();
  return hidden;
}

// The base layer of a new entity (steps common to creating and inserting):
// the entity goes on the current layer, its base layer is found or made and
// shown, the entity takes it with line type and colour by layer and the
// working drawing's line-type scale, and the report layers are made. False
// when the prompt was cancelled or no base layer could be had.
bool PlaceOnBaseLayer(swpaPathData* entity, PathHeader* path, DrawingSettings* settings, bool prompt) {
  auto* database = static_cast<KvDbDatabase*>(_impGetCurrentCADDwgDatabasePtr());
  if (database) entity->setLayer(database->clayer());
  char16_t name[kLayerNameChars] = {};
  GetPathLayerName(path, entity, name);
  if (prompt) {
    const std::u16string before = name;
    // The service edits the name in place, and an answer other than 1 abandons the placement
    // before any layer is made.
    if (CallService<slot::PromptForBaseLayerName>(settings, name) != 1) return false;
    // The buffer comes back from the service, so its end is forced before it is compared and
    // copied as a string.
    name[kLayerNameChars - 1] = u'\0';
    // Only a changed name goes into the record; accepting the proposed one leaves
    // Graphics.LayerName as it was.
    if (before != name) CopyTosChar(kSource, __LINE__, &path->Graphics.LayerName, name);
  }
  KvDbObjectId layerId;
  if (CreatePathLayer(path, entity, layerId, name) != 1) return false;
  entity->setLayer(layerId);
  if (database) {
    entity->setLinetype(database->byLayerLinetype());
    entity->setLinetypeScale(database->celtscale());
  }
  entity->setColorIndex(256);
  PathObjCreateReportLayers(path, entity, 1);
  // A freshly placed path counts as being edited. Creation leaves it so, while insertion clears
  // the flag again through the layer recovery.
  path->InEdit = 1;
  if (ShowLayer(layerId)) CallService<slot::RegenCADGraphics>();
  return true;
}

// The overall width of the path's vehicle; 0 without one.
double VehicleWidth(const PathHeader* path) {
  return path && path->SpineVehicle ? path->SpineVehicle->OverallWidth : 0.0;
}

// Asks the user about a vehicle that looks too small or too large for the
// view; true when the user changed the scale.
bool ScaleChanged(const PathHeader* path, DrawingSettings* settings) {
  double viewHeight = 0, pixelHeight = 0, gripSize = 0, twist = 0;
  int32_t planView = 0;
  if (CallService<slot::GetHostCadViewDetails>(&viewHeight, &pixelHeight, &planView, &gripSize, &twist) != 1)
    return false;
  const double width = VehicleWidth(path);
  int32_t prompt = 0;
  // With a view height of 300, a width below 3 gives the small prompt and one above 200 the large
  // prompt; from 3 to 200 nothing is asked. A path without a vehicle has width 0 and so counts as
  // small in any view of positive height.
  if (width < viewHeight / 100.0)
    prompt = kPromptVehicleSmallForScale;
  else if (width > viewHeight * 2.0 / 3.0)
    prompt = kPromptVehicleLargeForScale;
  if (!prompt) return false;
  return CallService<slot::ConfirmScale>(nullptr, settings, prompt, 0) == 1;
}

void ReportCreation(const VehicleSelection* selection) {
  // Declared outside the condition because the values array keeps a pointer into it until the call
  // below is done; without a library an empty name is sent.
  std::u16string file;
  if (selection->Library) file = platform::FileNameOf(selection->Library->FilePath);
  const char16_t* keys[] = {u"ORV.STANDARD", u"ORV.OBJTYPE"};
  const char16_t* values[] = {file.c_str(), u"Vehicle"};
  CallService<slot::LogDesktopAnalyticsWayPoint>(u"ORV.CREATEENTITY", u"ORV.CREATEENTITY_STATE", keys, values, 2);
}

void ResetLayerNumbers(EntityAttribDetails& attributes) {
  attributes.LayerNumber = 0;
  attributes.LineTypeNumber = 0;
}
void ResetLayerNumbers(ReportAttribDetails& block) {
  for (EntityAttribDetails& attributes : block.Attributes) ResetLayerNumbers(attributes);
}

// Forgets the layers and line types every attribute block of the path's
// reports was given, so that they are found or made again.
void ResetReportLayerNumbers(PathHeader* path) {
  PathGraphicDetails& graphics = path->Graphics;
  for (ReportAttribDetails* block :
       {&graphics.PathAttributes, &graphics.ErroredPathAttributes, &graphics.WarningSymbolAttributes,
        &graphics.PathMaximumAttributes, &graphics.TowLineAttributes, &graphics.SectionMarkerAttributes,
        &graphics.ModelMarkerAttributes, &graphics.NoseAttributes})
    ResetLayerNumbers(*block);
  // Main reports form a linked list, and each holds its own list of sub reports, so both levels
  // are walked through the common header.
  for (void* main = path->MainReports.Head; main; main = HeaderOf(main)->Next) {
    for (void* item = static_cast<MainReport*>(main)->SubReports.Head; item; item = HeaderOf(item)->Next) {
      auto* sub = static_cast<SubReport_Header*>(item);
      ResetLayerNumbers(sub->DiscreteOutlineAttributes);
      ResetLayerNumbers(sub->SpacedOutlineAttributes);
      if (SubReportEnvelopes* envelopes = EnvelopesOf(sub))
        for (ReportAttribDetails* block : {&envelopes->LociAttributes, &envelopes->EnvelopeAttributes,
                                           &envelopes->EnvelopeOffset1Attributes, &envelopes->EnvelopeOffset2Attributes})
          ResetLayerNumbers(*block);
      // The struct id is tested before the cast, as the steering graph blocks are reached through
      // that sub report type alone.
      if (sub->Header.StructID == kSubReportSteeringGraph)
        for (int32_t i = 0; i < kSteeringGraphBlockCount; ++i)
          ResetLayerNumbers(*SteeringGraphBlocks(static_cast<SubReport_SteeringGraph*>(sub), i));
    }
  }
}

}  // namespace

// Builds an entity with its record, vehicle and layers, but does not add it to the drawing. The
// caller receives it still open and must either append and close it or delete it. Null comes back
// for a missing selection, missing settings, a failed step or a cancelled prompt, and the entity
// of that attempt is then already deleted.
swpaPathData* CreatePathObject(const VehicleSelection* selection, int32_t number, int32_t verticalClearance,
                               int32_t interactive) {
  DrawingSettings* settings = CurrentDrawingSettingsPtr();
  auto* database = static_cast<KvDbDatabase*>(_impGetCurrentCADDwgDatabasePtr());
  if (!selection || !settings) return nullptr;
  bool checkScale = settings->AutoCheckScale && interactive;
  // Runs at most twice: a changed scale discards the first entity and builds another from the
  // start under the new scale.
  for (;;) {
    auto* entity = new swpaPathData();
    if (entity->CreatePathDataInDrawing(number, verticalClearance, database) != 1) {
      delete entity;
      return nullptr;
    }
    PathHeader* path = entity->Path();
    if (CallService<slot::SetPathVehicle>(path, selection->Library, selection->VehicleID) != 1) {
      if (interactive)
        CallService<slot::DisplayMsgBox>(nullptr, kMessageVehicleNotAttached, 0, platform::MB_ICONSTOP, nullptr,
                                         nullptr);
      delete entity;
      return nullptr;
    }
    if (checkScale) {
      // Cleared before asking, so the second pass does not question the user again.
      checkScale = false;
      if (ScaleChanged(path, settings)) {
        delete entity;
        continue;
      }
    }
    if (!PlaceOnBaseLayer(entity, path, settings, settings->LayeringPromptMode && interactive)) {
      delete entity;
      return nullptr;
    }
    ReportCreation(selection);
    return entity;
  }
}

// Appends to the space that is current in the drawing. On success the entity stays open and the
// caller has to close it; on failure it still belongs to the caller.
bool InsertObjectIntoDrawing(KvDbEntity* entity, KvDbObjectId& id) {
  auto* database = static_cast<KvDbDatabase*>(_impGetCurrentCADDwgDatabasePtr());
  if (!entity || !database) return false;
  KvDbBlockTableRecord* space = nullptr;
  if (kvdbOpenObject(space, database->currentSpaceId(), Kv::kForWrite) != Kv::eOk) return false;
  const bool appended = space->appendKvDbEntity(id, entity) == Kv::eOk;
  space->close();
  return appended;
}

namespace {
// Tally of _impWritePathToDrawing calls with the arguments of the latest one; the path is kept as
// a bare pointer and is not owned.
PathInDrawingCalls calls;
}  // namespace

const PathInDrawingCalls& PathsInDrawingCalls() { return calls; }

int32_t _impCreatePathInDrawing(PathHeader** path, const VehicleSelection* selection, int32_t number,
                                int32_t verticalClearance, int32_t interactive) {
  if (!path) return -1;
  *path = nullptr;
  swpaPathData* entity = CreatePathObject(selection, number, verticalClearance, interactive);
  if (!entity) return -1;
  KvDbObjectId id;
  if (!InsertObjectIntoDrawing(entity, id)) {
    // A refused entity is not in the drawing: nothing may name it.
    delete entity;
    return -1;
  }
  PathHeader* created = entity->Path();
  // Stored after the append has succeeded, so the record names only an entity that the drawing
  // holds.
  SetCADObjectIdfromObject(&created->HostData.OwningEntityId, entity);
  // From here the database owns the entity, so it is closed and not deleted; the caller goes on
  // with the record.
  entity->close();
  *path = created;
  return 1;
}

// Gives an existing record a new entity. The user is not prompted, so settings may be null:
// PlaceOnBaseLayer reads them only for the prompt.
int32_t _impInsertPathIntoDrawing(PathHeader* path) {
  if (!path) return -1;
  DrawingSettings* settings = path->HostData.DrawingSettings ? path->HostData.DrawingSettings
                                                             : CurrentDrawingSettingsPtr();
  auto* entity = new swpaPathData();
  entity->AdoptRecord(reinterpret_cast<CorvaldCadEntity*>(path), static_cast<KvDbDatabase*>(_impGetCurrentCADDwgDatabasePtr()));
  KvDbObjectId id;
  if (!PlaceOnBaseLayer(entity, path, settings, false) || !InsertObjectIntoDrawing(entity, id)) {
    // The path stays the caller's: only the entity goes.
    entity->ReleaseRecord();
    delete entity;
    return -1;
  }
  // The recovery below finds the entity through the record, so the id must be stored first, and
  // the entity closed so that it can be opened for write again.
  SetCADObjectIdfromObject(&path->HostData.OwningEntityId, entity);
  entity->close();
  return _impRecoverPathLayersAndLinetypes(path);
}

// Every call is tallied, even one with a null path or with update 0, which does nothing else. The
// answer is 1 in all cases.
int32_t _impWritePathToDrawing(PathHeader* path, int32_t update) {
  ++calls.Writes;
  calls.Written = path;
  calls.WriteUpdate = update;
  if (!update || !path) return 1;
  if (swpaPathData* entity = OpenPathEntity(path, Kv::kForWrite)) {
    PathObjCreateReportLayers(path, entity, 1);
    // Closed before the redraw, which opens the same entity for read.
    entity->close();
  }
  _impRedrawPath(path);
  return 1;
}

int32_t _impOpenPathForEdit(PathHeader* path) {
  swpaPathData* entity = OpenPathEntity(path, Kv::kForRead);
  if (!entity) return 1;
  const KvDbObjectId layerId = entity->layerId();
  entity->close();
  // Done before the InEdit test, so a path already in edit still gets its layer shown.
  if (ShowLayer(layerId)) CallService<slot::RegenCADGraphics>();
  if (path->InEdit) return 1;
  // Set ahead of the redraw, so that the redraw runs with the new state.
  path->InEdit = 1;
  _impRedrawPath(path);
  CallService<slot::FlushCADGraphics>();
  CallService<slot::SetPathStatusText>(path, 1);
  return 1;
}

int32_t _impClosePathAfterEdit(PathHeader* path) {
  if (!path || !path->InEdit) return 1;
  path->InEdit = 0;
  _impRedrawPath(path);
  CallService<slot::FlushCADGraphics>();
  return 1;
}

namespace {

// Expects an entity open for read and leaves it so. Recording the change needs write access, and
// when the upgrade is refused the mark is skipped.
void MarkModified(KvDbEntity* entity) {
  if (entity->upgradeOpen() != Kv::eOk) return;
  entity->recordGraphicsModified();
  entity->downgradeOpen();
}

bool IsLayoutBlock(const std::u16string& name) {
  // Folding the case lets a name such as *Model_Space match; the whole name must agree, not just
  // its start.
  const std::u16string upper = platform::AsciiUpper(name);
  return upper == u"*MODEL_SPACE" || upper == u"*PAPER_SPACE";
}

}  // namespace

// The block that holds the entity decides the way: in a layout it is marked and drawn, in a block
// definition its inserts are marked instead, and with no block to open the entity is only marked.
int32_t _impRedrawPath(PathHeader* path) {
  swpaPathData* entity = OpenPathEntity(path, Kv::kForRead);
  if (!entity) return 1;
  KvDbBlockTableRecord* block = nullptr;
  if (entity->blockId().isNull() || kvdbOpenObject(block, entity->blockId(), Kv::kForRead) != Kv::eOk) {
    MarkModified(entity);
  } else if (IsLayoutBlock(block->getName())) {
    block->close();
    MarkModified(entity);
    entity->draw();
  } else {
    // Inside a block definition: every insert of the block in model space.
    std::vector<KvDbObjectId> inserts = block->getBlockReferenceIds();
    block->close();
    KvDbDatabase* database = entity->database();
    KvDbBlockTableRecord* model = nullptr;
    if (!database || kvdbOpenObject(model, database->modelSpaceId(), Kv::kForRead) != Kv::eOk) {
      MarkModified(entity);
    } else {
      const KvDbObjectId modelId = model->objectId();
      model->close();
      for (const KvDbObjectId& id : inserts) {
        KvDbEntity* insert = nullptr;
        // An insert that cannot be opened for write is passed over and the rest are still marked.
        if (kvdbOpenObject(insert, id, Kv::kForWrite) != Kv::eOk) continue;
        if (insert->blockId() == modelId) insert->recordGraphicsModified();
        insert->close();
      }
    }
  }
  entity->close();
  return 1;
}

int32_t _impHighlightPath(PathHeader* path, int32_t on) {
  swpaPathData* entity = OpenPathEntity(path, Kv::kForRead);
  if (!entity) return 1;
  if (on)
    entity->highlight();
  else
    entity->unhighlight();
  entity->close();
  return 1;
}

int32_t _impRecoverPathLayersAndLinetypes(PathHeader* path) {
  swpaPathData* entity = OpenPathEntity(path, Kv::kForWrite);
  if (!entity) return -1;
  // Emptied before the layers are rebuilt, because this list is filed as hard pointers with the
  // entity and would carry the earlier entries along.
  entity->RemoveAllRequiredObjects();
  ResetReportLayerNumbers(path);
  const int32_t result = PathObjCreateReportLayers(path, entity, 1);
  // Must come before the write below, which opens the entity for write itself.
  entity->close();
  path->InEdit = 0;
  _impWritePathToDrawing(path, 1);
  return result;
}

int32_t _impRecoverAllPathsLayersAndLinetypes(DrawingSettings* settings) {
  if (!settings) settings = CurrentDrawingSettingsPtr();
  if (!settings) return 1;
  for (auto* object = static_cast<CorvaldCadEntity*>(settings->Objects.Head); object;) {
    // Taken before the recovery, so that the walk does not depend on the object afterwards.
    auto* next = static_cast<CorvaldCadEntity*>(object->Header.Next);
    // The struct id is checked before the cast to PathHeader. With 0 as second argument, an entity
    // open in a conflicting mode counts as erased and its path is skipped.
    if (object->Header.StructID == kStructIdPath && !_impIsCorvaldCadEntityErased(object, 0))
      _impRecoverPathLayersAndLinetypes(reinterpret_cast<PathHeader*>(object));
    object = next;
  }
  return 1;
}
