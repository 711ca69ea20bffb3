/*
 * Converts between packed RGB values, colour numbers and palette pens, and looks up and frees line
 * weights. Both colour tables are written as RRGGBB and turned by Packed into the layout with red
 * in the low byte, which the channel getters take apart and GetRGBfromRedGreenBlue rebuilds. The
 * palette is fixed at compile time and serves the pen lookups in both directions. The line-weight
 * functions work on the list of the drawing settings passed in; only the lookup falls back to the
 * active system settings.
 */
#include "clay/CLAY_Colours.h"

#include <array>

#include "DrawingSettings.h"
#include "clay/CLAY_Memory.h"

namespace {

constexpr char kSource[] = "..\\clay\\CLAY_COLOURS";

// A colour written as RRGGBB, as packed RGB.
constexpr int32_t Packed(uint32_t rrggbb) {
  // Red and blue change places and green stays: 0xFF7F00 becomes 0x007FFF.
  return static_cast<int32_t>(((rrggbb >> 16) & 0xFF) | (rrggbb & 0xFF00) | ((rrggbb & 0xFF) << 16));
}

// The host's palette as RRGGBB, by index. Indexes 10-249 are 24 hues of ten
// entries each: five brightness steps, each a full colour and its pale form.
constexpr uint32_t kPaletteRrggbb[256] = {
    /*   0 */ 0x000000, 0xFF0000, 0xFFFF00, 0x00FF00, 0x00FFFF, 0x0000FF, 0xFF00FF, 0xFFFFFF, 0x808080, 0xC0C0C0,
    /*  10 */ 0xFE0000, 0xFF7F7F, 0xCC0000, 0xCC6666, 0x990000, 0x994C4C, 0x7F0000, 0x7F3F3F, 0x4C0000, 0x4C2626,
    /*  20 */ 0xFF3F00, 0xFF9F7F, 0xCC3300, 0xCC7F66, 0x992600, 0x995F4C, 0x7F1F00, 0x7F4F3F, 0x4C1300, 0x4C2F26,
    /*  30 */ 0xFF7F00, 0xFFBF7F, 0xCC6600, 0xCC9966, 0x994C00, 0x99724C, 0x7F3F00, 0x7F5F3F, 0x4C2600, 0x4C3926,
    /*  40 */ 0xFFBF00, 0xFFDF7F, 0xCC9900, 0xCCB266, 0x997200, 0x99854C, 0x7F5F00, 0x7F6F3F, 0x4C3900, 0x4C4226,
    /*  50 */ 0xFEFE00, 0xFFFF7F, 0xCCCC00, 0xCCCC66, 0x999900, 0x99994C, 0x7F7F00, 0x7F7F3F, 0x4C4C00, 0x4C4C26,
    /*  60 */ 0xBFFF00, 0xDFFF7F, 0x99CC00, 0xB2CC66, 0x729900, 0x85994C, 0x5F7F00, 0x6F7F3F, 0x394C00, 0x424C26,
    /*  70 */ 0x7FFF00, 0xBFFF7F, 0x66CC00, 0x99CC66, 0x4C9900, 0x72994C, 0x3F7F00, 0x5F7F3F, 0x264C00, 0x394C26,
    /*  80 */ 0x3FFF00, 0x9FFF7F, 0x33CC00, 0x7FCC66, 0x269900, 0x5F994C, 0x1F7F00, 0x4F7F3F, 0x134C00, 0x2F4C26,
    /*  90 */ 0x00FE00, 0x7FFF7F, 0x00CC00, 0x66CC66, 0x009900, 0x4C994C, 0x007F00, 0x3F7F3F, 0x004C00, 0x264C26,
    /* 100 */ 0x00FF3F, 0x7FFF9F, 0x00CC33, 0x66CC7F, 0x009926, 0x4C995F, 0x007F1F, 0x3F7F4F, 0x004C13, 0x264C2F,
    /* 110 */ 0x00FF7F, 0x7FFFBF, 0x00CC66, 0x66CC99, 0x00994C, 0x4C9972, 0x007F3F, 0x3F7F5F, 0x004C26, 0x264C39,
    /* 120 */ 0x00FFBF, 0x7FFFDF, 0x00CC99, 0x66CCB2, 0x009972, 0x4C9985, 0x007F5F, 0x3F7F6F, 0x004C39, 0x264C42,
    /* 130 */ 0x00FEFE, 0x7FFFFF, 0x00CCCC, 0x66CCCC, 0x009999, 0x4C9999, 0x007F7F, 0x3F7F7F, 0x004C4C, 0x264C4C,
    /* 140 */ 0x00BFFF, 0x7FDFFF, 0x0099CC, 0x66B2CC, 0x007299, 0x4C8599, 0x005F7F, 0x3F6F7F, 0x00394C, 0x26424C,
    /* 150 */ 0x007FFF, 0x7FBFFF, 0x0066CC, 0x6699CC, 0x004C99, 0x4C7299, 0x003F7F, 0x3F5F7F, 0x00264C, 0x26394C,
    /* 160 */ 0x003FFF, 0x7F9FFF, 0x0033CC, 0x667FCC, 0x002699, 0x4C5F99, 0x001F7F, 0x3F4F7F, 0x00134C, 0x262F4C,
    /* 170 */ 0x0000FE, 0x7F7FFF, 0x0000CC, 0x6666CC, 0x000099, 0x4C4C99, 0x00007F, 0x3F3F7F, 0x00004C, 0x26264C,
    /* 180 */ 0x3F00FF, 0x9F7FFF, 0x3300CC, 0x7F66CC, 0x260099, 0x5F4C99, 0x1F007F, 0x4F3F7F, 0x13004C, 0x2F264C,
    /* 190 */ 0x7F00FF, 0xBF7FFF, 0x6600CC, 0x9966CC, 0x4C0099, 0x724C99, 0x3F007F, 0x5F3F7F, 0x26004C, 0x39264C,
    /* 200 */ 0xBF00FF, 0xDF7FFF, 0x9900CC, 0xB266CC, 0x720099, 0x854C99, 0x5F007F, 0x6F3F7F, 0x39004C, 0x42264C,
    /* 210 */ 0xFE00FE, 0xFF7FFF, 0xCC00CC, 0xCC66CC, 0x990099, 0x994C99, 0x7F007F, 0x7F3F7F, 0x4C004C, 0x4C264C,
    /* 220 */ 0xFF00BF, 0xFF7FDF, 0xCC0099, 0xCC66B2, 0x990072, 0x994C85, 0x7F005F, 0x7F3F6F, 0x4C0039, 0x4C2642,
    /* 230 */ 0xFF007F, 0xFF7FBF, 0xCC0066, 0xCC6699, 0x99004C, 0x994C72, 0x7F003F, 0x7F3F5F, 0x4C0026, 0x4C2639,
    /* 240 */ 0xFF003F, 0xFF7F9F, 0xCC0033, 0xCC667F, 0x990026, 0x994C5F, 0x7F001F, 0x7F3F4F, 0x4C0013, 0x4C262F,
    /* 250 */ 0x333333, 0x5B5B5B, 0x848484, 0xADADAD, 0xD6D6D6, 0x000000,
};

// Each entry's Index is its own position, so a pen number can be used directly as the subscript.
constexpr std::array<KovexPaletteEntry, 256> MakePalette() {
  std::array<KovexPaletteEntry, 256> palette{};
  for (int32_t i = 0; i < 256; ++i) palette[i] = {i, Packed(kPaletteRrggbb[i])};
  return palette;
}
constexpr std::array<KovexPaletteEntry, 256> kPalette = MakePalette();

struct ColourNumber {
  int32_t Number;
  uint32_t Rrggbb;
};
// The colour numbers of the style tables.
constexpr ColourNumber kColourNumbers[] = {
    {1, 0xFF0000},  {2, 0xFFFF00},  {3, 0x00FF00},  {4, 0x00FFFF},  {5, 0x0000FF},  {6, 0xFF00FF},
    {7, 0xFFFFFF},  {8, 0x333333},  {9, 0x808080},  {10, 0xCC0033}, {11, 0xCCCC00}, {12, 0x00CC00},
    {13, 0x00CCCC}, {14, 0x0000CC}, {15, 0xCC00CC}, {16, 0x7F001F}, {17, 0x7F7F00}, {18, 0x007F00},
    {19, 0x007F7F}, {20, 0x00007F}, {21, 0x7F007F}, {22, 0x4C0000}, {23, 0x4C4C00}, {24, 0x004C00},
    {25, 0x004C4C}, {26, 0x00004C}, {27, 0x4C004C}, {31, 0xFF7F00}, {32, 0xC86400}, {33, 0xFFA041},
    {34, 0xFFB464}, {41, 0xF08C0A}, {42, 0xA5B4C3}, {43, 0xA56441}, {44, 0x404040}, {45, 0x202020},
    {46, 0x101010},
};

int32_t Difference(int32_t a, int32_t b) { return a > b ? a - b : b - a; }

// Null settings select the list of the active system settings; the result is null only when
// Settings is not bound either.
LinkedList* LineWeightListOf(DrawingSettings* settings) {
  if (settings) return &settings->LineWeights;
  return Settings ? &Settings->ActiveSystemSettings.LineWeights : nullptr;
}

}  // namespace

int32_t GetRedfromRGB(int32_t rgb) { return rgb & 0xFF; }
int32_t GetGreenfromRGB(int32_t rgb) { return (rgb >> 8) & 0xFF; }
int32_t GetBluefromRGB(int32_t rgb) { return (rgb >> 16) & 0xFF; }

int32_t GetRGBfromRedGreenBlue(int32_t red, int32_t green, int32_t blue) {
  return (red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16);
}

// Brightening past full intensity stays at full intensity instead of wrapping
// round to a dark value.
int32_t DimRGBColour(int32_t rgb, int32_t percent) {
  auto dim = [percent](int32_t channel) {
    // The product is taken in 64 bits, so a large percent cannot overflow before the clamp. A
    // channel of 200 at 150 percent gives 300 and is held at 255; a negative percent gives 0.
    const int64_t value = static_cast<int64_t>(channel) * percent / 100;
    return static_cast<int32_t>(value < 0 ? 0 : value > 255 ? 255 : value);
  };
  return GetRGBfromRedGreenBlue(dim(GetRedfromRGB(rgb)), dim(GetGreenfromRGB(rgb)), dim(GetBluefromRGB(rgb)));
}

// The numbers have gaps, so the table is searched rather than indexed; 28, for instance, has no
// entry and comes out white.
int32_t GetRGBColour(int32_t colourNumber) {
  for (const ColourNumber& entry : kColourNumbers)
    if (entry.Number == colourNumber) return Packed(entry.Rrggbb);
  return Packed(0xFFFFFF);
}

// Treats the channels that are not zero as a three-bit mask (red 1, green 2, blue 4) and counts it
// up, giving each channel in the new mask the strongest input channel's value. Yellow is mask 3,
// so the next is 4, blue alone at the same value.
int32_t NextRGBColourFromColourWheel(int32_t rgb) {
  if (rgb == 0) rgb = GetRGBfromRedGreenBlue(255, 0, 0);
  const int32_t red = GetRedfromRGB(rgb), green = GetGreenfromRGB(rgb), blue = GetBluefromRGB(rgb);
  const int32_t mask = (red ? 1 : 0) | (green ? 2 : 0) | (blue ? 4 : 0);
  int32_t value = red > green ? red : green;
  if (blue > value) value = blue;
  int32_t next = (mask + 1) % 8;
  // After white (mask 7) the count wraps to 0, which would be black, so it restarts at red with
  // half the value: 255 becomes 127. Once the value halves down to 0 the result is black, and the
  // next call takes that as full red again.
  if (next == 0) {
    next = 1;
    value /= 2;
  }
  return GetRGBfromRedGreenBlue(next & 1 ? value : 0, next & 2 ? value : 0, next & 4 ? value : 0);
}

const KovexPaletteEntry* KovexPalette() { return kPalette.data(); }
int32_t ColourNumberCount() { return static_cast<int32_t>(sizeof kColourNumbers / sizeof kColourNumbers[0]); }

// Only the low 8 bits count, and 0 is replaced by 1, so pens 0 and 256 both give the red of index
// 1.
int32_t GetRGBFromKovexPen(int32_t pen) {
  int32_t index = pen & 0xFF;
  if (index == 0) index = 1;
  return kPalette[index].Rgb;
}

// Nearest means the smallest sum of the three channel differences. That sum is at most 765, so the
// start value of 1280 lets the first entry win and the result is always a real index. The strict
// comparison keeps the lowest index on a tie. Indexes 0 and 255, both black, are left out, so
// black itself gives 18 (0x4C0000, distance 76).
int32_t GetKovexPenFromRGB(int32_t rgb) {
  const int32_t red = GetRedfromRGB(rgb), green = GetGreenfromRGB(rgb), blue = GetBluefromRGB(rgb);
  int32_t best = 1280;
  int32_t result = -1;
  for (int32_t index = 1; index <= 254; ++index) {
    const int32_t entry = kPalette[index].Rgb;
    const int32_t d = Difference(GetRedfromRGB(entry), red) + Difference(GetGreenfromRGB(entry), green) +
                      Difference(GetBluefromRGB(entry), blue);
    if (d < best) {
      result = index;
      best = d;
    }
  }
  return result;
}

// An exact id ends the search at once; otherwise the record with id 0 serves as the default,
// wherever it stands in the list. The result is null when there is no list or neither record
// exists. It points into the list and is not a copy.
LineWeightDetails* FindMatchingLineWeight(DrawingSettings* settings, int32_t lineWeightId) {
  LinkedList* list = LineWeightListOf(settings);
  if (!list) return nullptr;
  LineWeightDetails* fallback = nullptr;
  for (auto* weight = static_cast<LineWeightDetails*>(list->Head); weight;
       weight = static_cast<LineWeightDetails*>(weight->Header.Next)) {
    if (weight->LineWeightID == lineWeightId) return weight;
    if (weight->LineWeightID == 0) fallback = weight;
  }
  return fallback;
}

// Null settings are left alone here, with no fallback to the active list. Head and Tail are
// cleared because they would otherwise point at freed records; pointers got earlier from
// FindMatchingLineWeight are no longer valid.
int32_t ReleaseLineWeightList(DrawingSettings* settings) {
  if (!settings) return 1;
  ReleaseListMemory(settings->LineWeights.Head, nullptr, kSource, __LINE__);
  settings->LineWeights.Head = nullptr;
  settings->LineWeights.Tail = nullptr;
  return 1;
}
