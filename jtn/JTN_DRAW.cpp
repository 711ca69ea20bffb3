// The head-up display table's record operations and the junction's drag
// dimensions.
#include "jtn/JTN_DRAW.h"

#include <cstring>

#include "Junctions.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_sChar.h"
#include "jtn/JTN_CallRecord.h"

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
