#pragma once
// Colour part of the Kovex SDK: an entity colour is a colour method and its
// value, and the host's 256 index colours.
#include <cstdint>

#include "kovex/kovex.h"

// The red, green and blue of a colour, 0-255 each.
struct KvCmRgb {
  uint8_t red = 0, green = 0, blue = 0;
  friend bool operator==(const KvCmRgb&, const KvCmRgb&) = default;
};

// The colour of an entity or of a drawn primitive.
class KOVEX_API KvCmEntityColor {
 public:
  enum ColorMethod : uint8_t {
    kByLayer = 192,  // the colour of the layer
    kByBlock = 193,  // the colour of the block reference that draws it
    kByColor = 194,  // a true colour
    kByACI = 195,    // an index colour, 1-255
  };
  // Index colours 0 and 256 stand for ByBlock and ByLayer.
  static constexpr int16_t kIndexByBlock = 0;
  static constexpr int16_t kIndexByLayer = 256;

  KvCmEntityColor() = default;
  static KvCmEntityColor fromIndex(int16_t index);
  static KvCmEntityColor fromRgb(uint8_t red, uint8_t green, uint8_t blue);
  static KvCmEntityColor byLayer() { return fromIndex(kIndexByLayer); }
  static KvCmEntityColor byBlock() { return fromIndex(kIndexByBlock); }

  ColorMethod colorMethod() const { return method_; }
  bool isByLayer() const { return method_ == kByLayer; }
  bool isByBlock() const { return method_ == kByBlock; }
  bool isByColor() const { return method_ == kByColor; }
  bool isByACI() const { return method_ == kByACI; }
  // The index colour: 0 by block, 256 by layer, 1-255 for an index colour;
  // for a true colour the nearest index colour.
  int16_t colorIndex() const;
  // The true colour; for an index colour its palette colour, for ByLayer and
  // ByBlock white.
  KvCmRgb rgb() const;

  friend bool operator==(const KvCmEntityColor&, const KvCmEntityColor&) = default;

 private:
  ColorMethod method_ = kByLayer;
  int16_t index_ = kIndexByLayer;
  KvCmRgb rgb_;
};

// The palette entry of an index colour's low 8 bits.
KOVEX_API KvCmRgb kvcmPaletteColor(int32_t index);
// The index colour 1-254 nearest a true colour (sum of the channel
// differences; the lower index on a tie).
KOVEX_API int16_t kvcmNearestColorIndex(const KvCmRgb& rgb);
