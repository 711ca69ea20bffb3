// Copying records of the internal drawing. Within one drawing a copy shares
// the table records; into another drawing layers and line types are mapped
// through the merge links, else by name.
#include "Slots.h"
#include "dwg/DWG_Drawing.h"

int32_t CopyDwgEntityAttribs(const DwgEntityDrawing* destinationDrawing, DwgEntityAttribs* destination,
                             const DwgEntityDrawing* sourceDrawing, const DwgEntityAttribs* source) {
  if (!destination || !source) return 1;
  destination->RGB = source->RGB;
  destination->ColourMode = source->ColourMode;
  destination->LineTypeMode = source->LineTypeMode;
  destination->LineWeightMode = source->LineWeightMode;
  destination->LineTypeScale = source->LineTypeScale;
  destination->LineWeight = source->LineWeight;
  if (destinationDrawing == sourceDrawing) {
    destination->Layer = source->Layer;
    destination->LineType = source->LineType;
    return 1;
  }
  if (const DwgLayer* layer = source->Layer) {
    if (layer->MergeTarget)
      destination->Layer = static_cast<DwgLayer*>(layer->MergeTarget);
    else if (DwgLayer* named = FindDwgLayer(destinationDrawing, DwgTableRecordName(layer)))
      destination->Layer = named;
  }
  if (const DwgLineType* lineType = source->LineType) {
    destination->LineType = lineType->MergeTarget ? static_cast<DwgLineType*>(lineType->MergeTarget)
                                                  : FindDwgLineType(destinationDrawing, DwgTableRecordName(lineType));
  }
  return 1;
}
