// The internal-drawing sink: the draw-context sink that turns each primitive a
// drawer emits into an entity of a container of the internal drawing, with
// its layer, line type, line weight and colour modes taken from the
// primitive's display attributes. Turning-template pages draw a driven path
// into an internal drawing through it.
#include <cmath>
#include <cstring>

#include "DoFuncData.h"
#include "DrawingSettings.h"
#include "LineDetails.h"
#include "Slots.h"
#include "clay/CLAY_Styles.h"
#include "clay/CLAY_Text.h"
#include "clay/CLAY_sChar.h"
#include "dwg/DWG_Drawing.h"
#include "lib_geom.h"

namespace {

constexpr char kSource[] = "..\\dwg\\DWG_DrawingSink";
constexpr int32_t kLayerNameChars = 1024;
constexpr int32_t kLineTypeNameChars = 520;
// Arc segments are drawn with 128 points to the full turn, and two more.
constexpr double kArcPointsPerTurn = 128.0;
constexpr double kTextWidthPerHeight = 0.9;

// Attribute flags of the display attributes.
constexpr int16_t kColourByBlock = 0x01;
constexpr int16_t kColourByLayer = 0x02;
constexpr int16_t kLineTypeByBlock = 0x10;
constexpr int16_t kLineTypeByLayer = 0x20;
constexpr int16_t kLineWeightByBlock = 0x40;
constexpr int16_t kLineWeightByLayer = 0x80;

bool IsEntityKind(int32_t kind) {
  return (kind >= kStructIdDwgEntityViewInsert && kind <= kStructIdDwgEntityHatch) || IsDwgExternalKind(kind);
}

// The path's own lines are left out of exploded output unless the drawing
// keeps them.
bool DropsPathItem(const DoFuncData* context) {
  return context->Settings && context->Settings->PlotConstructionLines == 0 && context->PathItems;
}

int16_t Mode(int16_t flags, int16_t byBlock, int16_t byLayer) {
  if (flags & byLayer) return kDwgModeByLayer;
  if (flags & byBlock) return kDwgModeByBlock;
  return kDwgModeOwn;
}

// An arc segment as one closed outline: side 1, the arc from its start to
// its end, side 2, and back to side 1.
DwgEntityPLine* ArcSegment(const DoFuncData* context, void* container) {
  DwgEntityPLine* pline = NewDwgPLine(container);
  if (!pline) return nullptr;
  sPLine& line = pline->PLine;
  const double sweep = ClockWiseAngleBetween(context->SegmentStartAngle, context->SegmentEndAngle);
  const int32_t points = 2 + static_cast<int32_t>(sweep * kArcPointsPerTurn / (2.0 * kPi));
  const sPoint& centre = context->SegmentCentre;
  line.Add(&context->SegmentSide1);
  for (int32_t i = 0; i < points; ++i) {
    const double angle = context->SegmentStartAngle + sweep * i / (points - 1);
    line.Add(centre.x + context->SegmentRadius * std::cos(angle), centre.y + context->SegmentRadius * std::sin(angle),
             centre.z);
  }
  line.Add(&context->SegmentSide2);
  line.Add(&context->SegmentSide1);
  line.Closed = 1;
  CalcDwgPLineExtents(pline);
  return pline;
}

DwgEntity* MakeEntity(const DoFuncData* context, void* container) {
  switch (context->PrimitiveKind) {
    case kPrimitiveArc: {
      DwgEntityArc* arc = NewDwgArc(container);
      if (arc) {
        arc->Center = context->ArcCentre;
        arc->Radius = context->ArcRadius;
        arc->StartAngle = context->ArcStartAngle;
        arc->EndAngle = context->ArcEndAngle;
      }
      return arc;
    }
    case kPrimitiveArcSegment: return ArcSegment(context, container);
    case kPrimitiveCircle: {
      DwgEntityCircle* circle = NewDwgCircle(container);
      if (circle) {
        circle->Center = context->CircleCentre;
        circle->Radius = context->CircleRadius;
      }
      return circle;
    }
    case kPrimitiveText: {
      if (!context->TextString || !context->TextString[0]) return nullptr;
      DwgEntityText* text = NewDwgText(container);
      if (!text) return nullptr;
      CopyTosChar(kSource, __LINE__, &text->Text, context->TextString);
      text->InsertPoint = context->TextPosition;
      text->Angle = context->TextAngle;
      text->Height = context->TextHeight;
      if (context->TextWidth != 0.0 && context->TextHeight != 0.0)
        text->WidthFactor = context->TextWidth / (static_cast<double>(TextLength(context->TextString)) * text->Height *
                                                  kTextWidthPerHeight);
      return text;
    }
    case kPrimitivePolyline: {
      if (sPLine::IsEmpty(context->PolyLine)) return nullptr;
      DwgEntityPLine* pline = NewDwgPLine(container);
      if (!pline) return nullptr;
      // Only the vertices are taken, every segment straight: drawers hand
      // their arcs over as chords or as arc primitives, and a bulge left in
      // a scratch polyline is no part of what was drawn.
      for (const sPLineVertex* v = context->PolyLine->FirstVertex; v; v = v->Next)
        pline->PLine.Add(v->x, v->y, v->z);
      pline->PLine.Closed = context->Closed ? 1 : 0;
      CalcDwgPLineExtents(pline);
      return pline;
    }
    default: return nullptr;
  }
}

// The layer of the element in hand, by name; a missing one is made when
// asked, else the entity keeps the current layer.
void TakeLayer(DoFuncData* context, DwgEntityDrawing* drawing, DwgEntity* entity, int32_t createLayers) {
  char16_t name[kLayerNameChars] = {};
  if (context->LayerNameCallback)
    context->LayerNameCallback(context, name);
  else if (context->CoreObject)
    GetLayerName(nullptr, static_cast<PathHeader*>(context->CoreObject), nullptr, nullptr, context->CurrentAttributes,
                 name);
  name[kLayerNameChars - 1] = u'\0';
  if (!name[0]) return;
  DwgLayer* layer = FindDwgLayer(drawing, name);
  if (!layer && createLayers) {
    layer = NewDwgLayer(drawing);
    if (layer) CopyTosChar(kSource, __LINE__, &layer->LayerName, name);
    if (layer && !layer->LayerName) {
      DropDwgEntity(layer);
      layer = nullptr;
    }
  }
  if (layer) entity->Attribs.Layer = layer;
}

void TakeAttributes(DoFuncData* context, DwgEntityDrawing* drawing, DwgEntity* entity) {
  EntityAttribDetails* attributes = context->CurrentAttributes;
  if (!attributes) return;
  DwgEntityAttribs& a = entity->Attribs;
  a.RGB = attributes->RGB;
  a.ColourMode = Mode(attributes->AttribFlags, kColourByBlock, kColourByLayer);
  a.LineTypeMode = Mode(attributes->AttribFlags, kLineTypeByBlock, kLineTypeByLayer);
  a.LineWeightMode = Mode(attributes->AttribFlags, kLineWeightByBlock, kLineWeightByLayer);
  if (attributes->LineType) {
    char16_t name[kLineTypeNameChars] = {};
    GetLineTypeDescription(attributes->LineType, name, static_cast<int32_t>(sizeof name));
    if (DwgLineType* lineType = GetStandardDwgLineType(drawing, name)) a.LineType = lineType;
    double scale = 1.0;
    if (IsEntityKind(DwgKindOf(context->ParentEntity)))
      scale = static_cast<const DwgEntity*>(context->ParentEntity)->Attribs.LineTypeScale;
    if (attributes->LineTypeScale > 0) scale *= attributes->LineTypeScale / 1000.0;
    a.LineTypeScale = static_cast<float>(scale);
  }
  if (!attributes->LineWeight) attributes->LineWeight = FindMatchingLineWeight(context->Settings, attributes->LineWeightID);
  if (attributes->LineWeight) a.LineWeight = static_cast<int16_t>(attributes->LineWeight->Value);
}

}  // namespace

DwgEntity* ExplodeDwgEntityCopy(DoFuncData* context, int32_t createLayers, int32_t recordUndo) {
  if (!context) return nullptr;
  void* container = context->TargetDrawing;
  DwgEntity* entity = nullptr;
  if (!DropsPathItem(context) && DwgContainerEntities(container))
    entity = MakeEntity(context, container);
  context->PrimitiveKind = kPrimitiveNone;
  if (!entity) return nullptr;
  DwgEntityDrawing* drawing = entity->Drawing;
  if (recordUndo) SaveEntityForUndo(entity, 1);
  TakeAttributes(context, drawing, entity);
  TakeLayer(context, drawing, entity, createLayers);
  return entity;
}

int32_t DwgDrawingSink(DoFuncData* context) {
  ExplodeDwgEntityCopy(context, 1, 1);
  return 1;
}

int32_t ExpandDwgPathIntoDwgDrawing(PathHeader* path, int32_t keepEnvelopePoints, int32_t systemReportsOnly,
                                    void* container) {
  if (!path) return 1;
  DoFuncData context;
  context.EmitPrimitive = &DwgDrawingSink;
  context.CoreObject = path;
  context.EntityObject = path;
  context.TargetDrawing = container;
  context.RebuildOutline = 1;
  context.KeepEnvelopePoints = keepEnvelopePoints;
  context.SystemReportsOnly = systemReportsOnly;
  return CallService<slot::ProcessReports>(&context);
}
