// The host's index colours against the engine's copy of the same palette,
// through which the draw bridge turns true colours into index colours and
// back: the two must agree entry by entry.
#include <gtest/gtest.h>

#include "clay/CLAY_Colours.h"
#include "kovex/kvcm.h"

namespace {

TEST(HostPaletteTest, HostAndEngineAgreeOnEveryIndexColour) {
  const KovexPaletteEntry* engine = KovexPalette();
  for (int32_t index = 0; index < 256; ++index) {
    const KvCmRgb host = kvcmPaletteColor(index);
    const int32_t packed = GetRGBfromRedGreenBlue(host.red, host.green, host.blue);
    EXPECT_EQ(packed, engine[index].Rgb) << index;
    // Index 0 reads entry 1 in the engine's look-up.
    if (index > 0) {
      EXPECT_EQ(packed, GetRGBFromKovexPen(index)) << index;
    }
  }
}

TEST(HostPaletteTest, HostAndEngineFindTheSameNearestIndex) {
  for (int32_t red = 0; red < 256; red += 15)
    for (int32_t green = 0; green < 256; green += 17)
      for (int32_t blue = 0; blue < 256; blue += 51) {
        const KvCmRgb rgb{static_cast<uint8_t>(red), static_cast<uint8_t>(green), static_cast<uint8_t>(blue)};
        EXPECT_EQ(kvcmNearestColorIndex(rgb), GetKovexPenFromRGB(GetRGBfromRedGreenBlue(red, green, blue)))
            << red << "," << green << "," << blue;
      }
}

}  // namespace
