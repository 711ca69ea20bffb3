// The head-up display table's record operations and the junction's drag
// dimensions.
#include "jtn/JTN_DRAW.h"

#include <cstring>

#include "Junctions.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_sChar.h"
#include "jtn/JTN_CallRecord.h"
#include "DoFuncData.h"
#include "Styles.h"
#include "jtn/JTN_CalcHelpers.h"
#include "jtn/JTN_DrawAttributes.h"
#include "rpt/RPT_DrawContext.h"

namespace {

constexpr char kSource[] = "..\\jtn\\JTN_DRAW";

}  // namespace

bool InitHeadUpDisplay(cHeadUpDisplay* table) {
  if (!table) return false;
  table->Columns = kHudColumns;
  table->Lines = kHudLines;
  table->CellTable = table->Cells;
  table->ColumnStyleTable = table->ColumnStyles;
  table->ColumnPointTable = table->ColumnPoints;
  return true;
}

bool CopyHeadUpDisplay(cHeadUpDisplay* copy, const cHeadUpDisplay* source) {
  if (!copy || !source) return false;
  if (copy == source) return true;
  std::memcpy(static_cast<void*>(copy), source, sizeof *copy);
  copy->Context = nullptr;
  for (int32_t i = 0; i < kHudCells; ++i) {
    copy->Cells[i].Text = nullptr;
    if (source->Cells[i].Text) CopysChars(kSource, __LINE__, &copy->Cells[i].Text, source->Cells[i].Text);
  }
  InitHeadUpDisplay(copy);
  return true;
}

void ClearJunctionHUD(cHeadUpDisplay* table) {
  if (!table) return;
  for (cHeadUpDisplayCell& cell : table->Cells)
    if (cell.Text) ReleaseMemory(cell.Text, kSource, __LINE__);
  std::memset(static_cast<void*>(table->Cells), 0, sizeof table->Cells);
  std::memset(table->ColumnStyles, 0, sizeof table->ColumnStyles);
  std::memset(static_cast<void*>(table->ColumnPoints), 0, sizeof table->ColumnPoints);
  table->HudFlags &= kHudKeptFlags;
  table->FirstPass = 0;
  table->BackgroundColour = 0;
  table->FrameColour = 0;
  std::memset(static_cast<void*>(table->Outline), 0, sizeof table->Outline);
  table->OutlineLastColumn = -1;
  table->OutlineLastLine = -1;
  table->Context = nullptr;
  InitHeadUpDisplay(table);
}

void ClearGripDimensions(Junction* junction, int32_t n) {
  if (!junction || n < 0 || n >= kJunctionDragDimensions) return;
  CorvaldDimension& dimension = junction->DragDimensions[n];
  dimension.DimensionType = 0;
  DropsPLineVertexList(&dimension.Polyline);
}

void UpdateJunctionHud(Junction*, JunctionArm* arm) {
  RecordJunctionCall(arm ? "UpdateJunctionHud(arm)" : "UpdateJunctionHud");
}

void ClearJunctionMarkers(Junction*, int32_t) { RecordJunctionCall("ClearJunctionMarkers"); }

void AddJunctionMarker(Junction*, int32_t, const sPoint*) { RecordJunctionCall("AddJunctionMarker"); }

double BuildStripePolyline(Junction*, const JunctionArmStripeSet* stripes, const sPLine*, const sPLine*, const sPLine*,
                           const JunctionArmIntersectPoints*, int32_t) {
  RecordJunctionCall("BuildStripePolyline");
  return stripes ? stripes->InnerOffset : 0.0;
}

// ---------------------------------------------------------------------------
// Drawing an element of the junction's display style

namespace {
// Attribute flags of a style element: shown, shown while dragged.
constexpr int16_t kElementShown = 0x1;
constexpr int16_t kElementShownDragged = 0x4;
}  // namespace

const StyleAttrib* IsJunctionElementVisible(const Junction* junction, int32_t elementId) {
  if (!junction || elementId < 1) return nullptr;
  const StyleAttrib* attribute = GetReportStyleAttrib(junction->HostData.DrawingSettings,
                                                      const_cast<Junction*>(junction), elementId);
  if (!attribute) return nullptr;
  const int16_t flag = IsJunctionBeingDragged(junction) ? kElementShownDragged : kElementShown;
  return (attribute->Flags & flag) ? attribute : nullptr;
}

int32_t SetJunctionElementAttributes(DoFuncData* context, Junction* junction, int32_t elementId,
                                     int32_t colourOverride, EntityAttribDetails* attributes) {
  if (!attributes) return 1;
  SetJunctionComponentAttributes(attributes, junction, elementId);
  if (colourOverride < 0) attributes->RGB = -colourOverride;
  if (context) context->CurrentAttributes = attributes;
  return 1;
}

int32_t DrawElementPolyline(DoFuncData* context, Junction* junction, const JunctionArm* arm, int32_t elementId,
                            int32_t colourOverride, const sPLine* polyline) {
  if (context && context->Abort) return 0;
  if (!context || sPLine::IsEmpty(polyline)) return 1;
  sPLine chords;
  const sPLine* drawn = polyline;
  if (sPLine::HasBulges(polyline)) {
    sPLineRemoveBulges(polyline, &chords, GetArmScaledLength(junction, arm));
    chords.Closed = polyline->Closed;
    drawn = &chords;
  }
  EntityAttribDetails attributes{};
  EntityAttribDetails* previous = context->CurrentAttributes;
  if (elementId > 0) SetJunctionElementAttributes(context, junction, elementId, colourOverride, &attributes);
  context->PolyLine = const_cast<sPLine*>(drawn);
  context->Closed = drawn->Closed ? 1 : 0;
  context->PrimitiveKind = kPrimitivePolyline;
  const int32_t status = EmitContextPrimitive(context);
  context->PolyLine = nullptr;
  context->PrimitiveKind = kPrimitiveNone;
  if (elementId > 0) context->CurrentAttributes = previous;
  DropsPLineVertexList(&chords);
  return status == 0 && context->Abort ? 0 : 1;
}
