// Copying records of the internal drawing, for undo snapshots, explode, block
// clones and merges. Within one drawing a copy shares the table records; into
// another drawing layers, line types, fonts and blocks are mapped through the
// merge links, else by name.
#include <algorithm>

#include "EntityFunctions.h"
#include "Slots.h"
#include "clay/CLAY_Registry.h"
#include "dwg/DWG_Drawing.h"

namespace {

constexpr char kSource[] = "..\\dwg\\DWG_EntityCopy";

// Reads the drawing a record belongs to. The record must not be null, and comparing two results is
// how the copy routines tell a copy within one drawing from one across drawings.
const DwgEntityDrawing* DrawingOf(const void* record) { return static_cast<const DwgRecord*>(record)->Drawing; }

// The record of `destination` that stands for a table record of `source`:
// the record itself within one drawing, else its merge target, else the
// destination's record of the same name; null when there is none.
template <typename T>
T* MapTableRecord(T* record, const DwgEntityDrawing* destination, const DwgEntityDrawing* source,
                  T* (*find)(const DwgEntityDrawing*, const char16_t*)) {
  // A null result has two causes, no source record or no counterpart, and callers that treat them
  // differently must test the source themselves.
  if (!record) return nullptr;
  if (destination == source) return record;
  // The merge link goes before the name, so a record merged into one of another name is still
  // found.
  if (record->MergeTarget) return static_cast<T*>(record->MergeTarget);
  return find(destination, DwgTableRecordName(record));
}

// The destination is passed by address so that its pointer can be replaced. __LINE__ is that of
// this helper, whichever text is copied.
void CopyText(sChar** destination, const sChar* source) { CopysChars(kSource, __LINE__, destination, source); }

// Copies the settings and the current attributes and font only. The lists of blocks, layers and
// other records are not touched, so a caller that needs them must clone them one by one.
void CopyDrawing(DwgEntityDrawing* to, const DwgEntityDrawing* from) {
  // This is the Drawing field of the drawing record, not the record itself. When
  // CloneDrawingEntity has set it to the source's drawing, the two compare equal and the current
  // layer, line type and font are shared instead of looked up.
  const DwgEntityDrawing* toDrawing = DrawingOf(to);
  const DwgEntityDrawing* fromDrawing = DrawingOf(from);
  to->FileDate = from->FileDate;
  CopyDwgEntityAttribs(toDrawing, &to->CurrentAttribs, fromDrawing, &from->CurrentAttribs);
  // Unlike a text entity's font, the current font becomes null when the other drawing has no
  // counterpart.
  to->CurrentFont = MapTableRecord(from->CurrentFont, toDrawing, fromDrawing, FindDwgFont);
  to->DrawingUnits = from->DrawingUnits;
  to->UnitsPerDrawingUnit = from->UnitsPerDrawingUnit;
  to->LineTypeScaleFactor = from->LineTypeScaleFactor;
  to->AllowEditingOfImportedData = from->AllowEditingOfImportedData;
  to->AllowSelectionOfImportedData = from->AllowSelectionOfImportedData;
  to->DrawImportedDataInSingleColour = from->DrawImportedDataInSingleColour;
  to->DontDrawLineWeights = from->DontDrawLineWeights;
  to->ExportOnlyNonImportedData = from->ExportOnlyNonImportedData;
  to->DXFOutDecimalPlaces = from->DXFOutDecimalPlaces;
  to->DXFFormat = from->DXFFormat;
  to->NewLayerColourPen = from->NewLayerColourPen;
  to->AutoRepeatCreateCmds = from->AutoRepeatCreateCmds;
  to->ReuseLastPoint = from->ReuseLastPoint;
  to->LastTextHeight = from->LastTextHeight;
  to->LastTextAngle = from->LastTextAngle;
  to->PointSize = from->PointSize;
  to->PointSymbol = from->PointSymbol;
}

// Copies the block's head only; its entities are not cloned here.
void CopyBlock(DwgEntityBlock* to, const DwgEntityBlock* from) {
  to->OriginPoint = from->OriginPoint;
  CopyText(&to->BlockName, from->BlockName);
  CopyText(&to->XrefPath, from->XrefPath);
  CopyText(&to->Description, from->Description);
}

void CopyLayer(DwgLayer* to, const DwgLayer* from) {
  to->RGB = from->RGB;
  to->LineWeight = from->LineWeight;
  to->StandardFlags = from->StandardFlags;
  to->Flags = from->Flags;
  CopyText(&to->LayerName, from->LayerName);
  // A source layer without a line type leaves the destination's alone, but one whose line type has
  // no counterpart sets it to null.
  if (from->LineType) to->LineType = MapTableRecord(from->LineType, DrawingOf(to), DrawingOf(from), FindDwgLineType);
}

void CopyLineType(DwgLineType* to, const DwgLineType* from) {
  to->PatternLength = from->PatternLength;
  to->StandardFlags = from->StandardFlags;
  to->AlignmentCode = from->AlignmentCode;
  // The clamp bounds the stored count and, through it, the copy of SubLength below, so it must
  // come first. A count of -1 becomes 0 and copies nothing; one above kDwgLineTypeElements is cut
  // to it.
  to->NumElements = std::clamp(from->NumElements, 0, kDwgLineTypeElements);
  CopyText(&to->LineTypeName, from->LineTypeName);
  CopyText(&to->Description, from->Description);
  std::copy_n(from->SubLength, to->NumElements, to->SubLength);
}

void CopyView(DwgEntityView* to, const DwgEntityView* from) {
  CopyText(&to->ViewName, from->ViewName);
  to->ViewCenter = from->ViewCenter;
  to->ViewHeight = from->ViewHeight;
  to->ViewTwist = from->ViewTwist;
  to->ZoomCount = from->ZoomCount;
  to->ZoomPosition = from->ZoomPosition;
  // Copies the entries below the current position, held within the array: at position 3 these are
  // entries 0 to 2. Later entries keep what the destination had.
  std::copy_n(from->ZoomHistory, std::clamp(from->ZoomPosition, 0, kDwgZoomHistoryEntries), to->ZoomHistory);
  to->ObjectSnapModes = from->ObjectSnapModes;
  to->OrthoEnabled = from->OrthoEnabled;
  to->ShowTabletPoints = from->ShowTabletPoints;
  to->SnapEnabled = from->SnapEnabled;
  to->SnapBase = from->SnapBase;
  to->SnapSpacingX = from->SnapSpacingX;
  to->SnapSpacingY = from->SnapSpacingY;
  to->GridEnabled = from->GridEnabled;
  to->GridBase = from->GridBase;
  to->GridSpacingX = from->GridSpacingX;
  to->GridSpacingY = from->GridSpacingY;
  to->LimitsMinX = from->LimitsMinX;
  to->LimitsMaxX = from->LimitsMaxX;
  to->LimitsMinY = from->LimitsMinY;
  to->LimitsMaxY = from->LimitsMaxY;
  // The plot values by assignment, the texts as texts of their own.
  DwgEntityPlotSettings& plot = to->PlotSettings;
  // The two arrays that follow must name the same texts in the same order, as they are paired by
  // index. A new text in the plot settings has to be added to both and the count 9 raised, or the
  // assignment leaves its pointer shared with the source.
  const DwgEntityPlotSettings& source = from->PlotSettings;
  sChar** texts[] = {&plot.TitleLine1, &plot.TitleLine2, &plot.TitleLine3, &plot.ClientLine1, &plot.ClientLine2,
                     &plot.DrawingNo,  &plot.PreparedBy, &plot.CheckedBy,  &plot.Notes};
  const sChar* sourceTexts[] = {source.TitleLine1,  source.TitleLine2, source.TitleLine3,
                                source.ClientLine1, source.ClientLine2, source.DrawingNo,
                                source.PreparedBy,  source.CheckedBy,  source.Notes};
  sChar* kept[9];
  // The destination's own pointers are saved because the assignment below overwrites the whole
  // structure with the source's. Putting them back before CopyText keeps that call from working on
  // the source's texts.
  for (int32_t i = 0; i < 9; ++i) kept[i] = *texts[i];
  plot = source;
  for (int32_t i = 0; i < 9; ++i) {
    *texts[i] = kept[i];
    CopyText(texts[i], sourceTexts[i]);
  }
}

void CopyInsert(DwgEntityBlockInsert* to, const DwgEntityBlockInsert* from) {
  to->InsertPoint = from->InsertPoint;
  to->ScaleX = from->ScaleX;
  to->ScaleY = from->ScaleY;
  to->ScaleZ = from->ScaleZ;
  to->RotationAngleXY = from->RotationAngleXY;
  // The insert refers to a block and never copies it. LoadedBlockID is only set when no block is
  // found, and is 0 if the source had none either.
  to->Block = MapTableRecord(from->Block, DrawingOf(to), DrawingOf(from), FindDwgBlock);
  // A block not in the destination yet is named by its number until the
  // merge resolves it.
  if (!to->Block) to->LoadedBlockID = from->Block ? from->Block->LoadedID : 0;
}

void CopyTextEntity(DwgEntityText* to, const DwgEntityText* from) {
  CopyText(&to->Text, from->Text);
  // Within one drawing the font is copied as it is, none included; into
  // another a font without a counterpart leaves the destination's.
  if (DrawingOf(to) == DrawingOf(from))
    to->TextFont = from->TextFont;
  else if (DwgEntityFont* font = MapTableRecord(from->TextFont, DrawingOf(to), DrawingOf(from), FindDwgFont))
    to->TextFont = font;
  to->InsertPoint = from->InsertPoint;
  to->JustificationPoint = from->JustificationPoint;
  to->Angle = from->Angle;
  to->Height = from->Height;
  to->WidthFactor = from->WidthFactor;
  to->UpsideDown = from->UpsideDown;
  to->Backwards = from->Backwards;
  to->ObliqueAngle = from->ObliqueAngle;
  to->StandardFlags = from->StandardFlags;
  to->VerticalAlignment = from->VerticalAlignment;
  to->HorizontalAlignment = from->HorizontalAlignment;
}

// Proxies and hatches hold entities of their own: each is cloned into the
// copy.
void CopyContents(void* to, const void* from, int32_t flag) {
  // Only the list is read; the const is cast away because DwgContainerEntities takes a plain
  // pointer.
  const LinkedList* source = DwgContainerEntities(const_cast<void*>(from));
  // The copy becomes the owner of each clone. CloneDrawingEntity leads back to CopyEntity, so a
  // container inside a container is copied to its full depth.
  for (auto* entity = static_cast<const DwgEntity*>(source->Head); entity; entity = NextDwgRecord(entity))
    CloneDrawingEntity(nullptr, to, entity, flag);
}

// Both records must be of the same kind, since the casts go by the source's kind alone;
// CopyDwgEntity has tested this.
void CopyEntity(DwgEntity* to, const DwgEntity* from, int32_t flag) {
  // Without the flag the copy keeps the imported mark it already has, which for a clone is the one
  // it was made with.
  if (flag) to->Attribs.ImportedData = from->Attribs.ImportedData;
  CopyDwgEntityAttribs(DrawingOf(to), &to->Attribs, DrawingOf(from), &from->Attribs);
  switch (DwgKindOf(from)) {
    case kStructIdDwgEntityBlockInsert:
      CopyInsert(static_cast<DwgEntityBlockInsert*>(to), static_cast<const DwgEntityBlockInsert*>(from));
      break;
    case kStructIdDwgEntityCircle: {
      auto* a = static_cast<DwgEntityCircle*>(to);
      auto* b = static_cast<const DwgEntityCircle*>(from);
      a->Center = b->Center;
      a->Radius = b->Radius;
      break;
    }
    case kStructIdDwgEntityArc: {
      auto* a = static_cast<DwgEntityArc*>(to);
      auto* b = static_cast<const DwgEntityArc*>(from);
      a->Center = b->Center;
      a->Radius = b->Radius;
      a->StartAngle = b->StartAngle;
      a->EndAngle = b->EndAngle;
      break;
    }
    case kStructIdDwgEntityPoint:
      static_cast<DwgEntityPoint*>(to)->Center = static_cast<const DwgEntityPoint*>(from)->Center;
      break;
    case kStructIdDwgEntityLine: {
      auto* a = static_cast<DwgEntityLine*>(to);
      auto* b = static_cast<const DwgEntityLine*>(from);
      a->StartPt = b->StartPt;
      a->EndPt = b->EndPt;
      break;
    }
    case kStructIdDwgEntityEllipse: {
      auto* a = static_cast<DwgEntityEllipse*>(to);
      auto* b = static_cast<const DwgEntityEllipse*>(from);
      a->Center = b->Center;
      a->MajorAxisEndPt = b->MajorAxisEndPt;
      a->MinorToMajorAxisRatio = b->MinorToMajorAxisRatio;
      a->StartAngle = b->StartAngle;
      a->EndAngle = b->EndAngle;
      break;
    }
    case kStructIdDwgEntityPLine: {
      auto* a = static_cast<DwgEntityPLine*>(to);
      CopysPline(&a->PLine, &static_cast<const DwgEntityPLine*>(from)->PLine, kSource, __LINE__, true, nullptr,
                 nullptr);
      // The extents are worked out afresh from the copied vertices, so this must follow
      // CopysPline.
      CalcDwgPLineExtents(a);
      break;
    }
    case kStructIdDwgEntityText:
      CopyTextEntity(static_cast<DwgEntityText*>(to), static_cast<const DwgEntityText*>(from));
      break;
    case kStructIdDwgEntityProxy:
    case kStructIdDwgEntityHatch: CopyContents(to, from, flag); break;
    default:
      if (IsDwgExternalKind(DwgKindOf(from))) {
        // A registered kind copies its own data through its handler. Without a handler only the
        // common attributes set above are copied.
        DwgExternalEntityFunctions* kind = FindExternalFuncFromObject(from);
        if (kind && kind->CloneFunc) CallEntityHandler<CloneHandlerFn>(kind->CloneFunc, to, from, flag);
      }
      break;
  }
}

}  // namespace

int32_t CopyDwgEntityAttribs(const DwgEntityDrawing* destinationDrawing, DwgEntityAttribs* destination,
                             const DwgEntityDrawing* sourceDrawing, const DwgEntityAttribs* source) {
  // A missing side is no error here: nothing is copied and the result is still 1.
  if (!destination || !source) return 1;
  destination->RGB = source->RGB;
  destination->ColourMode = source->ColourMode;
  destination->LineTypeMode = source->LineTypeMode;
  destination->LineWeightMode = source->LineWeightMode;
  destination->LineTypeScale = source->LineTypeScale;
  destination->LineWeight = source->LineWeight;
  // Within one drawing the pointers are taken as they are, so a null layer or line type is copied
  // too. Across drawings a null in the source leaves the destination's record in place.
  if (destinationDrawing == sourceDrawing) {
    destination->Layer = source->Layer;
    destination->LineType = source->LineType;
    return 1;
  }
  // A layer without a counterpart leaves the destination's; a line type
  // without one leaves none.
  if (DwgLayer* layer = MapTableRecord(source->Layer, destinationDrawing, sourceDrawing, FindDwgLayer))
    destination->Layer = layer;
  if (source->LineType)
    destination->LineType = MapTableRecord(source->LineType, destinationDrawing, sourceDrawing, FindDwgLineType);
  return 1;
}

int32_t CopyDwgEntity(void* destination, const void* source, int32_t flag) {
  const int32_t kind = DwgKindOf(source);
  // Kinds must match because the code below casts both records by this one value. A mismatch or a
  // kind that is no record gives -1 and leaves the destination unchanged.
  if (!destination || !source || DwgKindOf(destination) != kind || !IsDwgRecordKind(kind)) return -1;
  if (destination == source) return 1;
  switch (kind) {
    case kStructIdDwgEntityDrawing:
      CopyDrawing(static_cast<DwgEntityDrawing*>(destination), static_cast<const DwgEntityDrawing*>(source));
      return 1;
    case kStructIdDwgEntityView:
      CopyView(static_cast<DwgEntityView*>(destination), static_cast<const DwgEntityView*>(source));
      return 1;
    // These kinds count as copied although nothing is taken over.
    case kStructIdDwgEntityProxyBlock:
    case kStructIdDwgObject: return 1;
    default: break;
  }
  // Drawings and views have returned by now. Table records keep their imported mark in
  // DwgTableRecord and entities in their attributes, so each branch handles the flag itself.
  if (IsDwgTableKind(kind)) {
    auto* to = static_cast<DwgTableRecord*>(destination);
    if (flag) to->ImportedData = static_cast<const DwgTableRecord*>(source)->ImportedData;
    switch (kind) {
      case kStructIdDwgEntityBlock:
        CopyBlock(static_cast<DwgEntityBlock*>(destination), static_cast<const DwgEntityBlock*>(source));
        break;
      case kStructIdDwgLayer: CopyLayer(static_cast<DwgLayer*>(destination), static_cast<const DwgLayer*>(source)); break;
      case kStructIdDwgLineType:
        CopyLineType(static_cast<DwgLineType*>(destination), static_cast<const DwgLineType*>(source));
        break;
      case kStructIdDwgEntityFont:
        CopyText(&static_cast<DwgEntityFont*>(destination)->FontName,
                 static_cast<const DwgEntityFont*>(source)->FontName);
        break;
      default: break;
    }
    return 1;
  }
  // Whatever record kind is left is treated as an entity, so a new kind that is not one needs a
  // case of its own above.
  CopyEntity(static_cast<DwgEntity*>(destination), static_cast<const DwgEntity*>(source), flag);
  return 1;
}

// Table records and views are made in the drawing, entities in the owner, so the caller must pass
// the one that suits the source's kind. Only the lack of both is refused here.
void* CloneDrawingEntity(DwgEntityDrawing* drawing, void* owner, const void* source, int32_t flag) {
  if (!source || (!drawing && !owner)) return nullptr;
  const int32_t kind = DwgKindOf(source);
  void* made = nullptr;
  switch (kind) {
    case kStructIdDwgEntityDrawing: {
      DwgEntityDrawing* copy = NewDwgDrawing(0);
      // A copy made for a drawing (its undo snapshot) belongs to it, so that
      // its current layer, line type and font stay the drawing's records.
      if (copy && drawing) copy->Drawing = drawing;
      made = copy;
      break;
    }
    case kStructIdDwgEntityBlock: made = NewDwgBlock(drawing); break;
    // A copied layer is made as any new layer is, so it takes the next pen of
    // the cycle; its colour then comes from the source.
    case kStructIdDwgLayer: made = NewDwgLayer(drawing); break;
    case kStructIdDwgLineType: made = NewDwgLineType(drawing); break;
    case kStructIdDwgEntityFont: made = NewDwgFont(drawing); break;
    case kStructIdDwgEntityView: made = NewDwgView(drawing); break;
    case kStructIdDwgEntityBlockInsert: made = NewDwgBlockInsert(owner); break;
    case kStructIdDwgEntityCircle: made = NewDwgCircle(owner); break;
    case kStructIdDwgEntityArc: made = NewDwgArc(owner); break;
    case kStructIdDwgEntityPoint: made = NewDwgPoint(owner); break;
    case kStructIdDwgEntityLine: made = NewDwgLine(owner); break;
    case kStructIdDwgEntityPLine: made = NewDwgPLine(owner); break;
    case kStructIdDwgEntityText: made = NewDwgText(owner); break;
    case kStructIdDwgEntityEllipse: made = NewDwgEllipse(owner); break;
    case kStructIdDwgEntityProxy: made = NewDwgProxy(owner); break;
    case kStructIdDwgEntityHatch: made = NewDwgHatch(owner); break;
    default:
      // An outside kind without a clone function is not made at all, so the caller gets null
      // instead of an entity with attributes but no data.
      if (IsDwgExternalKind(kind)) {
        DwgExternalEntityFunctions* functions = FindExternalFuncFromObject(source);
        if (functions && functions->CloneFunc) made = NewDwgExternalEntity(owner, kind);
      }
      break;
  }
  // The record was made from the source's kind, so the kinds agree and the copy's result is not
  // looked at. A kind that makes nothing returns null, which callers must expect.
  if (made) CopyDwgEntity(made, source, flag);
  return made;
}

// The copy keeps the Drawing field that NewDwgDrawing gave it, unlike a clone made for a drawing.
// If that differs from the source's, CopyDrawing looks for the current layer, line type and font
// by merge link or name.
DwgEntityDrawing* CloneDwgDrawing(const DwgEntityDrawing* source) {
  if (!source) return NewDwgDrawing(1);
  DwgEntityDrawing* copy = NewDwgDrawing(0);
  if (copy) CopyDwgEntity(copy, source, 1);
  return copy;
}
