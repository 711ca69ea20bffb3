// The five standard line types of every internal drawing, and the effective
// colour, line type and line weight of an entity drawn inside a chain of
// inserts.
#include <cmath>

#include "Slots.h"
#include "clay/CLAY_Text.h"
#include "clay/CLAY_sChar.h"
#include "dwg/DWG_Drawing.h"
#include "dwg/DWG_Main.h"

namespace {
constexpr char kSource[] = "..\\dwg\\DWG_LineTypes";

// Elements in thousandths of a drawing unit: dash positive, gap negative,
// dot 0.
struct StandardLineType {
  const char16_t* Name;
  const char16_t* Description;
  int32_t Count;
  // Count tells how many entries are in use; the rest of the array is zero, which on its own would
  // read as dots.
  int32_t Elements[kDwgLineTypeElements];
};
// CONTINUOUS has to stay the first row, because GetContinuousDwgLineType and the test in
// GetStandardDwgLineType both pick it by index 0.
constexpr StandardLineType kStandardLineTypes[] = {
    {u"CONTINUOUS", u"_______________________", 0, {}},
    {u"DASHED", u"__ __ __ __ __ __ __ __", 2, {250, -125}},
    {u"DOT", u". . . . . . . . . . . .", 2, {0, -125}},
    {u"DASHDOT", u"__ . __ . __ . __ . __ ", 4, {250, -125, 0, -125}},
    {u"DIVIDE", u"____ . . ____ . . ____ ", 6, {250, -125, 0, -125, 0, -125}},
};
constexpr int32_t kStandardLineTypeCount = sizeof kStandardLineTypes / sizeof kStandardLineTypes[0];
static_assert(kStandardLineTypeCount == 5);

const StandardLineType* FindStandard(const char16_t* name) {
  for (const StandardLineType& row : kStandardLineTypes)
    if (CompareTextNoCase(row.Name, name) == 0) return &row;
  return nullptr;
}

DwgLineType* MakeStandard(DwgEntityDrawing* drawing, const StandardLineType& row) {
  DwgLineType* lineType = NewDwgLineType(drawing);
  if (!lineType) return nullptr;
  CopyTosChar(kSource, __LINE__, &lineType->LineTypeName, row.Name);
  CopyTosChar(kSource, __LINE__, &lineType->Description, row.Description);
  // A line type with either text still null is dropped, so the caller gets a complete one or null.
  if (!lineType->LineTypeName || !lineType->Description) {
    DropDwgEntity(lineType);
    return nullptr;
  }
  lineType->NumElements = row.Count;
  // The pattern length adds gaps as positive lengths, and dots add nothing: DASHDOT gives 0.25 +
  // 0.125 + 0 + 0.125 = 0.5, and CONTINUOUS gives 0.
  float pattern = 0.0f;
  for (int32_t i = 0; i < row.Count; ++i) {
    lineType->SubLength[i] = static_cast<float>(row.Elements[i]) / 1000.0f;
    pattern += std::fabs(lineType->SubLength[i]);
  }
  lineType->PatternLength = pattern;
  return lineType;
}

// A null layer answers false, which also ends the insert walk in GetColourAndLineType.
bool IsLayerZero(const DwgLayer* layer) {
  return layer && CompareTextNoCase(sCharPtr(layer->LayerName), u"0") == 0;
}

}  // namespace

// The drawing is searched before the table, so a line type it already has under that name is
// returned as it stands, even if its pattern differs from the row. A name in neither place gives
// null.
DwgLineType* GetStandardDwgLineType(DwgEntityDrawing* drawing, const char16_t* name) {
  if (!drawing || !name) return nullptr;
  if (DwgLineType* lineType = FindDwgLineType(drawing, name)) return lineType;
  const StandardLineType* row = FindStandard(name);
  if (!row) return nullptr;
  DwgLineType* lineType = MakeStandard(drawing, *row);
  // Making any other row also makes sure CONTINUOUS exists. This calls back into
  // GetStandardDwgLineType with row 0, which fails the test here, so the recursion ends after one
  // step.
  if (lineType && row != &kStandardLineTypes[0]) GetContinuousDwgLineType(drawing);
  return lineType;
}

DwgLineType* GetContinuousDwgLineType(DwgEntityDrawing* drawing) {
  return GetStandardDwgLineType(drawing, kStandardLineTypes[0].Name);
}

void EnsureStandardDwgLineTypes(DwgEntityDrawing* drawing) {
  for (int32_t row = kStandardLineTypeCount - 1; row >= 0; --row)
    GetStandardDwgLineType(drawing, kStandardLineTypes[row].Name);
}

// Returns 1 when the entity is to be drawn and 0 when its layer hides it. The requested outputs
// are written even when the layer hides it, but stay untouched when attribs is null. insertChain
// starts at the innermost insert and ParentInsert leads outwards.
int32_t GetColourAndLineType(const DwgEntityBlockInsert* insertChain, const DwgEntity* entity,
                             const DwgEntityAttribs* attribs, int32_t forPlot, int32_t* rgb, DwgLineType** lineType,
                             int16_t* lineWeight) {
  if (!attribs) return 0;

  // An entity on layer "0" inside a block takes the layer of its insert.
  const DwgLayer* layer = attribs->Layer;
  // The walk stops at the first layer that is not "0" and passes over inserts without a layer. An
  // entity on "0" in an insert on "0" inside an insert on "A" ends on "A"; if all are on "0", it
  // stays there.
  for (const DwgEntityBlockInsert* insert = insertChain; insert && IsLayerZero(layer); insert = insert->ParentInsert)
    if (insert->Attribs.Layer) layer = insert->Attribs.Layer;

  if (rgb) {
    // The imported data test looks at the outermost insert, or at the entity itself when there is
    // none, so a whole nested block changes colour together.
    const DwgEntity* outermost = entity;
    for (const DwgEntityBlockInsert* insert = insertChain; insert; insert = insert->ParentInsert) outermost = insert;
    const DwgEntityDrawing* drawing = outermost ? outermost->Drawing : nullptr;
    const DwgEntityAttribs* outermostAttribs = outermost ? &outermost->Attribs : attribs;
    if (outermostAttribs->ImportedData && drawing && drawing->DrawImportedDataInSingleColour && Settings &&
        Settings->DwgScreenSettings) {
      *rgb = Settings->DwgScreenSettings->Colours[kImportedDataColour];
    } else {
      int32_t colour = attribs->RGB;
      int16_t mode = attribs->ColourMode;
      for (const DwgEntityBlockInsert* insert = insertChain; insert && mode == kDwgModeByBlock;
           insert = insert->ParentInsert) {
        colour = insert->Attribs.RGB;
        mode = insert->Attribs.ColourMode;
      }
      // A mode still by block after the outermost insert takes the layer's colour, just as by
      // layer does. Without a layer, the last colour read stands.
      if (mode != kDwgModeOwn && layer) colour = layer->RGB;
      *rgb = colour;
    }
  }

  // Line type and weight each walk the chain by their own mode, so one entity may take its colour
  // from an insert and its line type from the layer.
  if (lineType) {
    DwgLineType* type = attribs->LineType;
    int16_t mode = attribs->LineTypeMode;
    for (const DwgEntityBlockInsert* insert = insertChain; insert && mode == kDwgModeByBlock;
         insert = insert->ParentInsert) {
      type = insert->Attribs.LineType;
      mode = insert->Attribs.LineTypeMode;
    }
    if (mode != kDwgModeOwn && layer) type = layer->LineType;
    *lineType = type;
  }

  if (lineWeight) {
    int16_t weight = attribs->LineWeight;
    int16_t mode = attribs->LineWeightMode;
    for (const DwgEntityBlockInsert* insert = insertChain; insert && mode == kDwgModeByBlock;
         insert = insert->ParentInsert) {
      weight = insert->Attribs.LineWeight;
      mode = insert->Attribs.LineWeightMode;
    }
    if (mode != kDwgModeOwn && layer) weight = layer->LineWeight;
    *lineWeight = weight;
  }

  // One comparison checks both bits: the layer must be on and not frozen. An entity without a
  // layer passes both this test and the plot test.
  if (layer && (layer->Flags & (kDwgLayerOn | kDwgLayerFrozen)) != kDwgLayerOn) return 0;
  if (forPlot && layer && !(layer->Flags & kDwgLayerPlotted)) return 0;
  return 1;
}
