// Records of the internal drawing: the drawing, its tables and containers,
// the entities' constructors, lookups by name, release by kind and the repair
// of references after a drawing has been read.
#include "dwg/DWG_Drawing.h"

#include <limits>

#include "EntityFunctions.h"
#include "Slots.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Registry.h"
#include "clay/CLAY_Text.h"
#include "clay/CLAY_sChar.h"

namespace {
// Handed along with __LINE__ to the allocation, release and text-copy calls, so that each of them
// carries its place in the source.
constexpr char kSource[] = "..\\dwg\\DWG_Drawing";

// WorldViewPtr both looks the view up and names it by this text, so a drawing read with a
// different name here would get a second world view.
constexpr char16_t kWorldViewName[] = u"**WORLD**";
constexpr char16_t kDefaultLayerName[] = u"0";
constexpr char16_t kDefaultFontName[] = u"Arial";
// All three colour bytes are full, so the value is the same whichever end red is stored at.
constexpr int32_t kWhite = 0xFFFFFF;
constexpr int32_t kNewLayerFlags = kDwgLayerOn | kDwgLayerPlotted;
// Bits 0 to 10 are set except bit 2 (0x7FF less 0x004).
constexpr int32_t kNewViewTitleFlags = 0x7FB;
constexpr double kGridSpacing = 10.0;
constexpr int32_t kLengthUnitKind = 1;

// Takes the address of the field so that the pointer can be cleared with the memory; a second call
// on the same field then does nothing.
void FreeText(sChar** text) {
  if (!text || !*text) return;
  ReleaseMemory(*text, kSource, __LINE__);
  *text = nullptr;
}

// Ends only because DropDwgEntity unlinks the head before freeing it, so Head moves on each time
// round. Hatches and proxies hold lists of their own, so this recurses through ReleaseByKind as
// deep as they are nested.
void DropEntityList(LinkedList* list) {
  // Each drop takes the record out of the list.
  while (list->Head) DropDwgEntity(list->Head);
}

// A new table record of `drawing`, appended to its list.
template <typename T>
T* NewTableRecord(DwgEntityDrawing* drawing, int16_t structId, LinkedList DwgEntityDrawing::*list, int32_t line) {
  // The list is passed as a pointer to member, so one template serves the different tables and the
  // drawing can be tested for null before its list is touched. The struct id must belong to T,
  // because later code picks its casts by the record's kind.
  if (!drawing) return nullptr;
  T* record = AllocateRecord<T>(structId, kSource, line);
  if (!record) return nullptr;
  record->Drawing = drawing;
  AddToLList(record, &(drawing->*list));
  return record;
}

// The first record of a table whose name equals `name`, ignoring case.
template <typename T>
T* FindByName(const LinkedList& list, sChar* T::*nameField, const char16_t* name) {
  // A null name matches nothing, not even a record without a name. Where several records share a
  // name, the earliest in the list is found.
  if (!name) return nullptr;
  for (auto* record = static_cast<T*>(list.Head); record; record = NextDwgRecord(record))
    if (CompareTextNoCase(sCharPtr(record->*nameField), name) == 0) return record;
  return nullptr;
}

// Names a new record; a record that cannot take its name is dropped.
template <typename T>
T* Named(T* record, sChar* T::*nameField, const char16_t* name) {
  // Accepts null so that the result of a NewDwg... call can be passed straight in, with a failed
  // allocation falling through as null.
  if (!record) return nullptr;
  CopyTosChar(kSource, __LINE__, &(record->*nameField), name);
  // An empty field after the copy is the sign of failure. The record is already linked into its
  // table by then, so it goes through DropDwgEntity, which unlinks it as well as freeing it.
  if (!(record->*nameField)) {
    DropDwgEntity(record);
    return nullptr;
  }
  return record;
}

// A new entity in the container `owner`, with the drawing's current
// attributes.
template <typename T>
T* NewEntity(void* owner, int16_t structId, int32_t line) {
  if (!owner) return nullptr;
  T* entity = AllocateRecord<T>(structId, kSource, line);
  if (!entity) return nullptr;
  // The owner is an untyped pointer, so it is read as a DwgRecord only once its kind is known to
  // be one. For other owners the entity has no drawing and takes no current attributes.
  DwgEntityDrawing* drawing = IsDwgRecordKind(DwgKindOf(owner)) ? static_cast<DwgRecord*>(owner)->Drawing : nullptr;
  entity->Drawing = drawing;
  entity->Owner = owner;
  // An owner that is no container (a layer, say) is still recorded as Owner, but the entity then
  // stands in no list and the caller holds the only pointer to it.
  if (LinkedList* list = DwgContainerEntities(owner)) AddToLList(entity, list);
  // Set before the copy of the current attributes, so that an entity without a drawing also starts
  // with a line type scale of 1.
  entity->Attribs.LineTypeScale = 1.0f;
  if (drawing) CopyDwgEntityAttribs(drawing, &entity->Attribs, drawing, &drawing->CurrentAttribs);
  return entity;
}

// NewDwgDrawing runs this after the standard content is made, and that order matters for
// NewLayerColourPen: making the default layer moves the pen on, and the reset to 0 here lets the
// next new layer start at pen 1.
void SetDrawingDefaults(DwgEntityDrawing* drawing) {
  drawing->Drawing = drawing;
  drawing->Modified = 0;
  drawing->FileDate = GetTodaysDwgDate();
  DwgEntityAttribs& current = drawing->CurrentAttribs;
  current.ColourMode = kDwgModeByLayer;
  current.LineTypeMode = kDwgModeByLayer;
  current.LineWeightMode = kDwgModeByLayer;
  current.RGB = kWhite;
  current.LineWeight = 0;
  current.LineTypeScale = 1.0f;
  // Settings may be null, in which case measurement system 1 is used.
  drawing->DrawingUnits = FindDefaultUnit(kLengthUnitKind, Settings ? Settings->MeasurementSystem : 1);
  drawing->UnitsPerDrawingUnit = 1.0;
  drawing->LineTypeScaleFactor = 1.0f;
  drawing->AllowEditingOfImportedData = 0;
  drawing->AllowSelectionOfImportedData = 1;
  drawing->DrawImportedDataInSingleColour = 0;
  drawing->DontDrawLineWeights = 0;
  drawing->ExportOnlyNonImportedData = 0;
  drawing->DXFOutDecimalPlaces = 16;
  drawing->DXFFormat = 0;
  drawing->NewLayerColourPen = 0;
  drawing->AutoRepeatCreateCmds = 0;
  drawing->ReuseLastPoint = 0;
  // New texts take this as their height, so it must not start at 0; NewDwgText puts 1.0 back if it
  // finds 0.
  drawing->LastTextHeight = 1.0;
  drawing->LastTextAngle = 0.0;
  drawing->PointSize = 0.25;
  drawing->PointSymbol = 35;
  drawing->UndoCommandNumber = 0;
  drawing->CurrentCommandID = 0;
}

// An entity's references after reading: the current line type and layer for
// missing ones, an insert's block by number or name, a text's font.
void ResolveDwgEntityReferences(DwgEntityDrawing* drawing, DwgEntity* entity) {
  // The current line type and layer must be in place before this runs; ResetDWGAttribPointers
  // fills them first. References that are already set are left alone.
  if (!entity->Attribs.LineType) entity->Attribs.LineType = drawing->CurrentLineType();
  if (!entity->Attribs.Layer) entity->Attribs.Layer = drawing->CurrentLayer();
  switch (DwgKindOf(entity)) {
    case kStructIdDwgEntityBlockInsert: {
      auto* insert = static_cast<DwgEntityBlockInsert*>(entity);
      if (insert->Block) break;
      // An insert with a number is looked up by number alone, and its name counts only when the
      // number is 0. If no block has the number, Block stays null and the number is kept, so a
      // later call can try again.
      if (insert->LoadedBlockID != 0) {
        for (auto* block = static_cast<DwgEntityBlock*>(drawing->Blocks.Head); block; block = NextDwgRecord(block)) {
          if (block->LoadedID == insert->LoadedBlockID) {
            insert->Block = block;
            // Cleared once the pointer is found, since the number has done its work; the break
            // below leaves only the loop over the blocks.
            insert->LoadedBlockID = 0;
            break;
          }
        }
      } else {
        insert->Block = FindDwgBlock(drawing, sCharPtr(insert->BlockName));
      }
      break;
    }
    case kStructIdDwgEntityText: {
      auto* text = static_cast<DwgEntityText*>(entity);
      if (!text->TextFont) text->TextFont = drawing->CurrentFont;
      break;
    }
    default: break;
  }
}

// Walks just the list it is given, in list order, and does not go down into entities that hold
// lists themselves.
void ResolveListReferences(DwgEntityDrawing* drawing, const LinkedList& list) {
  for (auto* entity = static_cast<DwgEntity*>(list.Head); entity; entity = NextDwgRecord(entity))
    ResolveDwgEntityReferences(drawing, entity);
}

// Frees what the view owns, not the view record, which DropDwgEntity frees afterwards. ViewBlock
// is left out on purpose of ownership: the block belongs to the drawing's Blocks table, and the
// view merely points to it.
void ReleaseViewContents(DwgEntityView* view) {
  ReleaseDwgEntityGripList(&view->GripList);
  ReleaseDwgEntityGripList(&view->SelectedGripList);
  DropEntityList(&view->TransientEntities);
  FreeText(&view->ViewName);
  DwgEntityPlotSettings& plot = view->PlotSettings;
  for (sChar** text : {&plot.TitleLine1, &plot.TitleLine2, &plot.TitleLine3, &plot.ClientLine1, &plot.ClientLine2,
                       &plot.DrawingNo, &plot.PreparedBy, &plot.CheckedBy, &plot.Notes})
    FreeText(text);
  ReleaseMemory(view->EditData, kSource, __LINE__);
  // Cleared at once so that the view does not keep a pointer to freed memory while the rest of it
  // is released.
  view->EditData = nullptr;
  DropEntityList(&view->Entities);
}

// Frees what a record owns, by kind. A kind the model does not know goes to
// its registered drop handler.
void ReleaseByKind(void* record) {
  // Neither unlinks nor frees the record itself; DropDwgEntity does both after this returns. A new
  // kind that owns text or a list needs a case here, or what it owns is not freed with it.
  switch (DwgKindOf(record)) {
    case kStructIdDwgEntityBlock: {
      auto* block = static_cast<DwgEntityBlock*>(record);
      FreeText(&block->BlockName);
      FreeText(&block->XrefPath);
      FreeText(&block->Description);
      DropEntityList(&block->Entities);
      // Views showing this block would otherwise keep a pointer to freed memory. With ViewBlock
      // null, GetViewFirstEntity goes back to the view's own entities. When a whole drawing is
      // dropped the views go first, so this loop finds none.
      if (DwgEntityDrawing* drawing = block->Drawing) {
        for (auto* view = static_cast<DwgEntityView*>(drawing->Views.Head); view; view = NextDwgRecord(view))
          if (view->ViewBlock == block) view->ViewBlock = nullptr;
      }
      break;
    }
    case kStructIdDwgLayer: FreeText(&static_cast<DwgLayer*>(record)->LayerName); break;
    case kStructIdDwgLineType: {
      auto* lineType = static_cast<DwgLineType*>(record);
      FreeText(&lineType->LineTypeName);
      FreeText(&lineType->Description);
      break;
    }
    case kStructIdDwgEntityFont: {
      // The host's text-measuring service would be handed the font here to
      // drop its measuring data; no deliverable provides that service, so
      // MeasureData is never set.
      auto* font = static_cast<DwgEntityFont*>(record);
      FreeText(&font->FontName);
      FreeText(&font->KovexFontFileName);
      FreeText(&font->KovexBigFontFileName);
      FreeText(&font->Font);
      break;
    }
    case kStructIdDwgEntityView: ReleaseViewContents(static_cast<DwgEntityView*>(record)); break;
    case kStructIdDwgEntityViewInsert: {
      auto* insert = static_cast<DwgEntityViewInsert*>(record);
      FreeText(&insert->ViewName);
      FreeText(&insert->BlockName);
      break;
    }
    case kStructIdDwgEntityBlockInsert: FreeText(&static_cast<DwgEntityBlockInsert*>(record)->BlockName); break;
    // The vertices are released by their own function and not by DropEntityList.
    case kStructIdDwgEntityPLine: DropsPLineVertexList(&static_cast<DwgEntityPLine*>(record)->PLine); break;
    case kStructIdDwgEntityText: FreeText(&static_cast<DwgEntityText*>(record)->Text); break;
    // Proxies and hatches are containers too: their entities are dropped one by one, each through
    // ReleaseByKind again.
    case kStructIdDwgEntityProxy: DropEntityList(&static_cast<DwgEntityProxy*>(record)->Entities); break;
    case kStructIdDwgEntityHatch: DropEntityList(&static_cast<DwgEntityHatch*>(record)->Entities); break;
    // These kinds have nothing to free here and are listed to keep them from the handler lookup
    // under default. A drawing's contents are released by DropDwgDrawingData, and a proxy block's
    // data lies in the same allocation as its record.
    case kStructIdDwgEntityDrawing:
    case kStructIdDwgEntityProxyBlock:
    case kStructIdDwgObject:
    case kStructIdDwgEntityCircle:
    case kStructIdDwgEntityArc:
    case kStructIdDwgEntityPoint:
    case kStructIdDwgEntityLine:
    case kStructIdDwgEntityEllipse: break;
    default:
      // The handler runs while the record is still linked and allocated, so it can read the
      // record. It must not free the record, because DropDwgEntity does that next.
      if (DwgExternalEntityFunctions* kind = FindExternalFuncFromObject(record); kind && kind->DropFunc)
        CallEntityHandler<DropHandlerFn>(kind->DropFunc, record);
      break;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Containers

LinkedList* DwgContainerEntities(void* container) {
  // Decides which kinds count as containers: NewEntity, LinkDwgEntityToOwner and
  // GetFirstSubDwgEntity all go by the answer, and null means the record holds no entities. A
  // container kind added here also needs its list dropped in ReleaseByKind.
  switch (DwgKindOf(container)) {
    case kStructIdDwgEntityBlock: return &static_cast<DwgEntityBlock*>(container)->Entities;
    case kStructIdDwgEntityView: return &static_cast<DwgEntityView*>(container)->Entities;
    case kStructIdDwgEntityProxy: return &static_cast<DwgEntityProxy*>(container)->Entities;
    case kStructIdDwgEntityHatch: return &static_cast<DwgEntityHatch*>(container)->Entities;
    default: return nullptr;
  }
}

// Null means either that the record is no container or that its list is empty; callers cannot tell
// the two apart.
DwgEntity* GetFirstSubDwgEntity(void* container) {
  LinkedList* list = DwgContainerEntities(container);
  return list ? static_cast<DwgEntity*>(list->Head) : nullptr;
}

// A view that shows a block yields the block's entities in place of its own. If that block is
// empty the result is null, even when the view's own list has entities.
DwgEntity* GetViewFirstEntity(DwgEntityView* view) {
  if (DwgKindOf(view) != kStructIdDwgEntityView) return nullptr;
  if (view->ViewBlock) return static_cast<DwgEntity*>(view->ViewBlock->Entities.Head);
  return static_cast<DwgEntity*>(view->Entities.Head);
}

// For an entity whose Owner is already set; an owner that is no container leaves it unlinked.
// There is no check for an entity that is already in a list, so the caller must pass one that is
// not.
void LinkDwgEntityToOwner(DwgEntity* entity) {
  if (!entity) return;
  if (LinkedList* list = DwgContainerEntities(entity->Owner)) AddToLList(entity, list);
}

// ---------------------------------------------------------------------------
// The drawing

DwgEntityDrawing* NewDwgDrawing(int32_t withStandardContent) {
  auto* drawing = AllocateRecord<DwgEntityDrawing>(kStructIdDwgEntityDrawing, kSource, __LINE__);
  if (!drawing) return nullptr;
  // The drawing is its own Drawing, so code that reads that field from a record also works when
  // the record is the drawing itself.
  drawing->Drawing = drawing;
  if (withStandardContent) {
    bool made = WorldViewPtr(drawing) != nullptr;
    // The line type comes before the layer because NewDwgLayer gives a new layer the current line
    // type. Without standard content these pointers are not filled here; ResetDWGAttribPointers
    // can do it after reading.
    drawing->CurrentLineType() = GetStandardDwgLineType(drawing, u"CONTINUOUS");
    drawing->CurrentLayer() = GetDefaultDwgLayer(drawing);
    drawing->CurrentFont = GetDefaultDwgFont(drawing);
    EnsureStandardDwgLineTypes(drawing);
    // A new drawing must end up with exactly five line types, so a change to the standard set has
    // to change this number too, or every drawing with standard content is refused.
    made = made && drawing->CurrentLineType() && drawing->CurrentLayer() && drawing->CurrentFont &&
           CountLListElements(&drawing->LineTypes) == 5;
    if (!made) {
      // One missing piece gives up the whole drawing, together with whatever was already made, so
      // the caller gets either a complete drawing or null.
      DropDwgDrawing(&drawing);
      return nullptr;
    }
  }
  SetDrawingDefaults(drawing);
  return drawing;
}

// Empties the drawing but keeps its record, so the same drawing can be filled again. The result is
// 1 in every case, null included.
int32_t DropDwgDrawingData(DwgEntityDrawing* drawing) {
  if (!drawing) return 1;
  // The order counts: views go before blocks, so that releasing a block finds no view left to
  // detach, and both go before the line types, layers and fonts that their entities refer to.
  for (LinkedList* list : {&drawing->UndoList, &drawing->RedoList, &drawing->Views, &drawing->Blocks,
                           &drawing->LineTypes, &drawing->Layers, &drawing->Fonts, &drawing->ProxyBlocks})
    DropEntityList(list);
  ReleaseDwgUndoIndex(drawing);
  // The current layer, line type and font were records in the tables just emptied. Cleared, they
  // count as missing, and ResetDWGAttribPointers can find or make new ones.
  drawing->CurrentLayer() = nullptr;
  drawing->CurrentLineType() = nullptr;
  drawing->CurrentFont = nullptr;
  return 1;
}

// The contents must go while the record still exists, since the lists are rooted in it. The
// caller's pointer is set to null, so a repeated call returns at once.
int32_t DropDwgDrawing(DwgEntityDrawing** drawing) {
  if (!drawing || !*drawing) return 1;
  DropDwgDrawingData(*drawing);
  ReleaseDrawingSettings(&(*drawing)->Settings);
  ReleaseMemory(*drawing, kSource, __LINE__);
  *drawing = nullptr;
  return 1;
}

// Finds the view or makes it, so repeated calls give the same view. Null means that there is no
// drawing or that the view could not be made or named.
DwgEntityView* WorldViewPtr(DwgEntityDrawing* drawing) {
  if (!drawing) return nullptr;
  if (DwgEntityView* view = FindDwgView(drawing, kWorldViewName)) return view;
  return Named(NewDwgView(drawing), &DwgEntityView::ViewName, kWorldViewName);
}

DwgLayer* GetDefaultDwgLayer(DwgEntityDrawing* drawing) {
  if (!drawing) return nullptr;
  if (DwgLayer* layer = FindDwgLayer(drawing, kDefaultLayerName)) return layer;
  DwgLayer* layer = Named(NewDwgLayer(drawing), &DwgLayer::LayerName, kDefaultLayerName);
  if (!layer) return nullptr;
  // Replaces the current line type and the pen colour that NewDwgLayer has just given the layer.
  // The drawing's pen counter has still moved on by one.
  layer->LineType = GetContinuousDwgLineType(drawing);
  layer->RGB = kWhite;
  return layer;
}

DwgEntityFont* GetDefaultDwgFont(DwgEntityDrawing* drawing) {
  if (!drawing) return nullptr;
  if (DwgEntityFont* font = FindDwgFont(drawing, kDefaultFontName)) return font;
  DwgEntityFont* font = Named(NewDwgFont(drawing), &DwgEntityFont::FontName, kDefaultFontName);
  // Whether the font is kept depends on FontName alone, which Named has checked; the result of
  // this second copy is not looked at.
  if (font) CopyTosChar(kSource, __LINE__, &font->Font, kDefaultFontName);
  return font;
}

// ---------------------------------------------------------------------------
// Tables

DwgEntityBlock* NewDwgBlock(DwgEntityDrawing* drawing) {
  return NewTableRecord<DwgEntityBlock>(drawing, kStructIdDwgEntityBlock, &DwgEntityDrawing::Blocks, __LINE__);
}

DwgLineType* NewDwgLineType(DwgEntityDrawing* drawing) {
  return NewTableRecord<DwgLineType>(drawing, kStructIdDwgLineType, &DwgEntityDrawing::LineTypes, __LINE__);
}

DwgEntityFont* NewDwgFont(DwgEntityDrawing* drawing) {
  return NewTableRecord<DwgEntityFont>(drawing, kStructIdDwgEntityFont, &DwgEntityDrawing::Fonts, __LINE__);
}

DwgLayer* NewDwgLayer(DwgEntityDrawing* drawing) {
  auto* layer = NewTableRecord<DwgLayer>(drawing, kStructIdDwgLayer, &DwgEntityDrawing::Layers, __LINE__);
  if (!layer) return nullptr;
  layer->Flags = kNewLayerFlags;
  layer->LineType = drawing->CurrentLineType();
  // Successive new layers cycle through the pens 1 to 15. The last pen comes
  // from the file the drawing was read from, so it may be any number.
  int32_t pen = static_cast<int32_t>((static_cast<uint32_t>(drawing->NewLayerColourPen) + 1u) & 15u);
  // The mask leaves 0 to 15 and 0 is turned into 1: pen 14 gives 15, and 15 gives 16 & 15 = 0,
  // hence 1. The sum is unsigned because a stored 2147483647 would overflow a signed one; here it
  // becomes 0x80000000, masks to 0 and gives pen 1.
  if (pen == 0) pen = 1;
  drawing->NewLayerColourPen = pen;
  layer->RGB = GetRGBFromKovexPen(pen);
  return layer;
}

// The view comes back without a name but already in the Views table; WorldViewPtr, for one, names
// it through Named.
DwgEntityView* NewDwgView(DwgEntityDrawing* drawing) {
  auto* view = NewTableRecord<DwgEntityView>(drawing, kStructIdDwgEntityView, &DwgEntityDrawing::Views, __LINE__);
  if (!view) return nullptr;
  view->SnapSpacingX = view->SnapSpacingY = kGridSpacing;
  view->GridSpacingX = view->GridSpacingY = kGridSpacing;
  view->PlotSettings.TitleFlags = kNewViewTitleFlags;
  view->PlotSettings.Date = kDwgDateFile;
  return view;
}

DwgEntityProxyBlock* NewDwgProxyBlock(DwgEntityDrawing* drawing, int32_t byteCount) {
  constexpr int32_t kRecordSize = static_cast<int32_t>(sizeof(DwgEntityProxyBlock));
  // Record and data share one allocation whose size is an int32_t, so the byte count is limited to
  // what still fits after the record's own size. A count of 0 is allowed and gives a record with
  // no data behind it.
  if (!drawing || byteCount < 0 || byteCount > std::numeric_limits<int32_t>::max() - kRecordSize) return nullptr;
  auto* block = static_cast<DwgEntityProxyBlock*>(
      AllocateMemory(kStructIdDwgEntityProxyBlock, kRecordSize + byteCount, kSource, __LINE__));
  if (!block) return nullptr;
  block->Drawing = drawing;
  // Records how many bytes follow the record; filling them is left to the caller.
  block->DataLength = byteCount;
  AddToLList(block, &drawing->ProxyBlocks);
  return block;
}

// This and the other lookups by name give null for a null drawing or name. The drawing is taken as
// const, yet the record found may be changed.
DwgEntityBlock* FindDwgBlock(const DwgEntityDrawing* drawing, const char16_t* name) {
  return drawing ? FindByName(drawing->Blocks, &DwgEntityBlock::BlockName, name) : nullptr;
}

DwgLayer* FindDwgLayer(const DwgEntityDrawing* drawing, const char16_t* name) {
  return drawing ? FindByName(drawing->Layers, &DwgLayer::LayerName, name) : nullptr;
}

DwgLineType* FindDwgLineType(const DwgEntityDrawing* drawing, const char16_t* name) {
  return drawing ? FindByName(drawing->LineTypes, &DwgLineType::LineTypeName, name) : nullptr;
}

DwgEntityFont* FindDwgFont(const DwgEntityDrawing* drawing, const char16_t* name) {
  return drawing ? FindByName(drawing->Fonts, &DwgEntityFont::FontName, name) : nullptr;
}

DwgEntityView* FindDwgView(const DwgEntityDrawing* drawing, const char16_t* name) {
  return drawing ? FindByName(drawing->Views, &DwgEntityView::ViewName, name) : nullptr;
}

// Covers the kinds that are looked up by name; other kinds give an empty text and not null, so the
// result can be compared without a test.
const char16_t* DwgTableRecordName(const void* record) {
  switch (DwgKindOf(record)) {
    case kStructIdDwgEntityBlock: return sCharPtr(static_cast<const DwgEntityBlock*>(record)->BlockName);
    case kStructIdDwgLayer: return sCharPtr(static_cast<const DwgLayer*>(record)->LayerName);
    case kStructIdDwgLineType: return sCharPtr(static_cast<const DwgLineType*>(record)->LineTypeName);
    case kStructIdDwgEntityFont: return sCharPtr(static_cast<const DwgEntityFont*>(record)->FontName);
    case kStructIdDwgEntityView: return sCharPtr(static_cast<const DwgEntityView*>(record)->ViewName);
    default: return u"";
  }
}

// ---------------------------------------------------------------------------
// Entities

DwgEntityBlockInsert* NewDwgBlockInsert(void* owner) {
  auto* insert = NewEntity<DwgEntityBlockInsert>(owner, kStructIdDwgEntityBlockInsert, __LINE__);
  // Full size on each axis. Block is not set here; the caller sets it, or ResetDWGAttribPointers
  // finds it from the number or name.
  if (insert) insert->ScaleX = insert->ScaleY = insert->ScaleZ = 1.0;
  return insert;
}

DwgEntityCircle* NewDwgCircle(void* owner) {
  return NewEntity<DwgEntityCircle>(owner, kStructIdDwgEntityCircle, __LINE__);
}

DwgEntityArc* NewDwgArc(void* owner) { return NewEntity<DwgEntityArc>(owner, kStructIdDwgEntityArc, __LINE__); }

DwgEntityPoint* NewDwgPoint(void* owner) {
  return NewEntity<DwgEntityPoint>(owner, kStructIdDwgEntityPoint, __LINE__);
}

DwgEntityLine* NewDwgLine(void* owner) { return NewEntity<DwgEntityLine>(owner, kStructIdDwgEntityLine, __LINE__); }

DwgEntityPLine* NewDwgPLine(void* owner) {
  return NewEntity<DwgEntityPLine>(owner, kStructIdDwgEntityPLine, __LINE__);
}

DwgEntityText* NewDwgText(void* owner) {
  auto* text = NewEntity<DwgEntityText>(owner, kStructIdDwgEntityText, __LINE__);
  if (!text) return nullptr;
  // The width factor holds for each new text, while the height of 1.0 on the next line stays only
  // if the text has no drawing to take one from.
  text->WidthFactor = 0.4;
  text->Height = 1.0;
  if (DwgEntityDrawing* drawing = text->Drawing) {
    // A height of 0 is mended in the drawing as well as for this text: 0 becomes 1.0 in both,
    // while a stored 2.5 is simply passed on.
    if (drawing->LastTextHeight == 0.0) drawing->LastTextHeight = 1.0;
    text->TextFont = drawing->CurrentFont;
    text->Height = drawing->LastTextHeight;
    text->Angle = drawing->LastTextAngle;
  }
  return text;
}

DwgEntityEllipse* NewDwgEllipse(void* owner) {
  return NewEntity<DwgEntityEllipse>(owner, kStructIdDwgEntityEllipse, __LINE__);
}

DwgEntityHatch* NewDwgHatch(void* owner) {
  return NewEntity<DwgEntityHatch>(owner, kStructIdDwgEntityHatch, __LINE__);
}

DwgEntityProxy* NewDwgProxy(void* owner) {
  return NewEntity<DwgEntityProxy>(owner, kStructIdDwgEntityProxy, __LINE__);
}

DwgExternalEntity* NewDwgExternalEntity(void* owner, int32_t kind) {
  // Checked before the cast to int16_t. The kind becomes the record's struct id, by which
  // ReleaseByKind later finds the registered drop handler.
  if (!IsDwgExternalKind(kind)) return nullptr;
  return NewEntity<DwgExternalEntity>(owner, static_cast<int16_t>(kind), __LINE__);
}

// ---------------------------------------------------------------------------
// Release

int32_t DropDwgEntity(void* record) {
  if (!record) return 1;
  // The order is fixed: contents are released while the record is whole, then it is unlinked,
  // which needs its links, and only then is its memory freed. Table records and entities both go
  // this way.
  ReleaseByKind(record);
  RemoveFromList(record);
  ReleaseMemory(record, kSource, __LINE__);
  return 1;
}

// Leaves the list empty but does not free the LinkedList itself, which belongs to the caller.
void DropDwgPLineList(LinkedList* list) {
  if (!list) return;
  DropEntityList(list);
}

// ---------------------------------------------------------------------------
// References after reading

int32_t ResetDWGAttribPointers(DwgEntityDrawing* drawing) {
  if (!drawing) return 1;
  // The current records come first because everything below falls back on them, and the line type
  // precedes the layer because a default layer made here takes it up. Only missing references are
  // filled, so a second call changes nothing that is already set.
  if (!drawing->CurrentLineType()) drawing->CurrentLineType() = GetContinuousDwgLineType(drawing);
  if (!drawing->CurrentLayer()) drawing->CurrentLayer() = GetDefaultDwgLayer(drawing);
  if (!drawing->CurrentFont) drawing->CurrentFont = GetDefaultDwgFont(drawing);
  for (auto* layer = static_cast<DwgLayer*>(drawing->Layers.Head); layer; layer = NextDwgRecord(layer))
    if (!layer->LineType) layer->LineType = drawing->CurrentLineType();
  // Entities live in blocks and in views, so both tables are walked. An insert may refer to a
  // block later in the table, which works because the whole table has been read by now.
  for (auto* block = static_cast<DwgEntityBlock*>(drawing->Blocks.Head); block; block = NextDwgRecord(block))
    ResolveListReferences(drawing, block->Entities);
  for (auto* view = static_cast<DwgEntityView*>(drawing->Views.Head); view; view = NextDwgRecord(view))
    ResolveListReferences(drawing, view->Entities);
  return 1;
}
