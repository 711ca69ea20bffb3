#pragma once
// Colour part of the Kovex SDK: the host's 256 index colours and the red,
// green and blue of an entity colour (KvCmColor, in kvdb.h).
#include <cstdint>

#include "kovex/kovex.h"
#include "kovex/kvdb.h"

// The red, green and blue of a colour, 0-255 each.
struct KvCmRgb {
  uint8_t red = 0, green = 0, blue = 0;
  friend bool operator==(const KvCmRgb&, const KvCmRgb&) = default;
};

// The palette entry of an index colour's low 8 bits.
KOVEX_API KvCmRgb kvcmPaletteColor(int32_t index);
// The index colour 1-254 nearest a true colour (least sum of the channel
// differences; the lower index on a tie).
KOVEX_API int16_t kvcmNearestColorIndex(const KvCmRgb& rgb);

// The red, green and blue of a true colour or of an index colour's palette
// entry; white for by layer and by block.
KOVEX_API KvCmRgb kvcmRgb(const KvCmColor& color);
// The index colour of a colour: 0 by block, 256 by layer, the index of an
// index colour, the nearest index of a true colour.
KOVEX_API int16_t kvcmIndexOf(const KvCmColor& color);
