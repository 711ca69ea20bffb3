// The used-entity scan: before a drawing is exported or merged, the records
// it really uses (layers, line types, fonts, blocks and the entities of its
// views) get the used mark, the CommandID of live records.
#include "DoFuncData.h"
#include "EntityFunctions.h"
#include "Slots.h"
#include "clay/CLAY_Registry.h"
#include "dwg/DWG_Drawing.h"

namespace {

constexpr int16_t kUsed = 1;
constexpr int32_t kViewScanDepth = 63;
constexpr int32_t kNonImportedViewScanDepth = 64;

bool IsMarked(const DwgRecord* record) { return record && record->CommandID != 0; }

void Mark(DwgRecord* record) {
  if (record) record->CommandID = kUsed;
}

// The entity's line type, its layer and the layer's line type.
void MarkAttributes(DwgEntity* entity) {
  Mark(entity->Attribs.LineType);
  if (DwgLayer* layer = entity->Attribs.Layer) {
    Mark(layer);
    Mark(layer->LineType);
  }
}

template <typename T>
void SetMarks(const LinkedList& list, int16_t value) {
  for (auto* record = static_cast<T*>(list.Head); record; record = NextDwgRecord(record)) record->CommandID = value;
}

// Each primitive becomes a temporary entity of the scanned entity's
// container, which is marked and freed at once.
int32_t UsedAttributesSink(DoFuncData* context) {
  if (!context) return 1;
  void* target = context->TargetDrawing;
  if (!target && IsDwgExternalKind(DwgKindOf(context->ParentEntity)))
    context->TargetDrawing = static_cast<DwgEntity*>(context->ParentEntity)->Owner;
  if (DwgEntity* passing = ExplodeDwgEntityCopy(context, 0, 0)) {
    MarkAttributes(passing);
    DropDwgEntity(passing);
  }
  context->TargetDrawing = target;
  return 1;
}

void MarkDrawingCurrents(DwgEntityDrawing* drawing) {
  Mark(drawing->CurrentFont);
  Mark(drawing->CurrentLayer());
  Mark(drawing->CurrentLineType());
}

}  // namespace

int32_t ClearUsedDwgEntityFlags(DwgEntityDrawing* drawing, int32_t value) {
  if (!drawing) return 1;
  const auto mark = static_cast<int16_t>(value);
  SetMarks<DwgLayer>(drawing->Layers, mark);
  SetMarks<DwgLineType>(drawing->LineTypes, mark);
  SetMarks<DwgEntityFont>(drawing->Fonts, mark);
  SetMarks<DwgEntityBlock>(drawing->Blocks, mark);
  SetMarks<DwgEntityView>(drawing->Views, mark);
  for (auto* block = static_cast<DwgEntityBlock*>(drawing->Blocks.Head); block; block = NextDwgRecord(block))
    SetMarks<DwgEntity>(block->Entities, mark);
  for (auto* view = static_cast<DwgEntityView*>(drawing->Views.Head); view; view = NextDwgRecord(view))
    SetMarks<DwgEntity>(view->Entities, mark);
  return 1;
}

int32_t IdentifyUsedDwgEntity(int32_t depth, DwgEntity* entity) {
  if (!entity) return 1;
  Mark(entity);
  MarkAttributes(entity);
  switch (DwgKindOf(entity)) {
    case kStructIdDwgEntityBlockInsert: {
      // A block is scanned once, however many inserts reach it.
      DwgEntityBlock* block = static_cast<DwgEntityBlockInsert*>(entity)->Block;
      if (block && !IsMarked(block)) {
        Mark(block);
        IdentifyUsedDwgEntityList(depth, static_cast<DwgEntity*>(block->Entities.Head));
      }
      break;
    }
    case kStructIdDwgEntityText: Mark(static_cast<DwgEntityText*>(entity)->TextFont); break;
    default:
      // A wrapped core object draws through its kind's used-attribute scan;
      // each primitive becomes a passing entity whose layer and line type
      // are marked.
      if (IsDwgExternalKind(DwgKindOf(entity))) {
        DwgExternalEntityFunctions* kind = FindExternalFuncFromObject(entity);
        if (kind && kind->IdentifyUsedFunc)
          CallEntityHandler<IdentifyUsedHandlerFn>(kind->IdentifyUsedFunc, entity, &UsedAttributesSink,
                                                   depth);
      }
      break;
  }
  return 1;
}

int32_t IdentifyUsedDwgEntityList(int32_t depth, DwgEntity* first) {
  if (depth <= 0) return 1;
  for (DwgEntity* entity = first; entity; entity = NextDwgRecord(entity)) IdentifyUsedDwgEntity(depth - 1, entity);
  return 1;
}

int32_t IdentifyUsedDwgEntities(DwgEntityDrawing* drawing, int32_t value) {
  if (!drawing) return 1;
  ClearUsedDwgEntityFlags(drawing, value);
  if (value != 0) return 1;  // everything counts as used
  for (auto* view = static_cast<DwgEntityView*>(drawing->Views.Head); view; view = NextDwgRecord(view))
    for (auto* entity = static_cast<DwgEntity*>(view->Entities.Head); entity; entity = NextDwgRecord(entity))
      IdentifyUsedDwgEntity(kViewScanDepth, entity);
  MarkDrawingCurrents(drawing);
  return 1;
}

int32_t IdentifyUsedNonImportedDwgEntities(DwgEntityDrawing* drawing, int32_t value) {
  if (!drawing) return 1;
  ClearUsedDwgEntityFlags(drawing, value);
  if (value != 0) return 1;
  for (auto* view = static_cast<DwgEntityView*>(drawing->Views.Head); view; view = NextDwgRecord(view))
    for (auto* entity = static_cast<DwgEntity*>(view->Entities.Head); entity; entity = NextDwgRecord(entity))
      if (entity->Attribs.ImportedData == 0) IdentifyUsedDwgEntity(kNonImportedViewScanDepth, entity);
  MarkDrawingCurrents(drawing);
  Mark(FindDwgLayer(drawing, u"0"));
  return 1;
}
