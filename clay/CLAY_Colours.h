#pragma once
// Colours: packed RGB values (red in bits 0-7, green in 8-15, blue in 16-23),
// the fixed colour numbers of the style tables, the host's 256-entry colour
// palette with the nearest-index rule, and the line-weight lists. The slot
// services (GetRGBFromKovexPen, GetKovexPenFromRGB, FindMatchingLineWeight)
// are declared in Slots.h.
#include <cstdint>

#include "LineDetails.h"
#include "Slots.h"

int32_t GetRedfromRGB(int32_t rgb);
int32_t GetGreenfromRGB(int32_t rgb);
int32_t GetBluefromRGB(int32_t rgb);
// The low 8 bits of each channel into its byte.
int32_t GetRGBfromRedGreenBlue(int32_t red, int32_t green, int32_t blue);
// Each channel x percent / 100, at most 255.
int32_t DimRGBColour(int32_t rgb, int32_t percent);
// The colour of a colour number; white for any number without one.
int32_t GetRGBColour(int32_t colourNumber);
// The next distinct colour for colouring successive items: from red the
// sequence is green, yellow, blue, magenta, cyan, white, then the same at half
// brightness. 0 counts as red.
int32_t NextRGBColourFromColourWheel(int32_t rgb);

// One entry of the host colour palette.
struct KovexPaletteEntry {
  int32_t Index;  // equal to the entry's position
  int32_t Rgb;    // packed
};
const KovexPaletteEntry* KovexPalette();  // 256 entries
int32_t ColourNumberCount();              // colour numbers with a colour of their own

// Frees every record of the settings' line-weight list and empties it; 1.
int32_t ReleaseLineWeightList(DrawingSettings* settings);
