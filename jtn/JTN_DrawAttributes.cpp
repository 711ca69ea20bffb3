#include "jtn/JTN_DrawAttributes.h"

#include "Slots.h"
#include "clay/CLAY_Colours.h"
#include "clay/CLAY_Styles.h"

namespace {
constexpr int32_t kBlue = 5;
// Colour, line-type scale and line type not taken from an attribute.
constexpr int16_t kNoAttribFlags = 21;
}  // namespace

int32_t SetJunctionComponentAttributes(EntityAttribDetails* attributes, CorvaldCadEntity* junction,
                                       int32_t componentId) {
  if (!attributes) return -1;
  *attributes = EntityAttribDetails{};
  attributes->AttribType = componentId;
  attributes->RGB = GetRGBColour(kBlue);
  const StyleAttrib* attribute = GetReportStyleAttrib(nullptr, junction, componentId);
  if (!attribute) {
    attributes->AttribFlags = kNoAttribFlags;
    return 1;
  }
  attributes->AttribFlags = attribute->AttribFlags;
  attributes->RGB = attribute->RGB;
  attributes->LineWeight = attribute->LineWeight;
  attributes->LineWeightID = attribute->LineWeightID;
  attributes->LineType = attribute->LineType;
  attributes->LineTypeScale = attribute->LineTypeScale;
  attributes->LineTypeNumber = 0;
  return 1;
}
