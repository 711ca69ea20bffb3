#pragma once
// CorvaldDimension: one dimension annotation shown while a grip of a drawing
// object is dragged (the length of a moved edge, an angle, a distance along a
// line). Junctions hold sixteen of them by value, so the record lies here
// where every layer sees it; the host layer fills, clears, copies and draws
// them (SetDimension ... CloneDimensionArray, declared in Slots.h; the kinds
// and flag bits are in host/common/HOST_Dimensions.h).
#include <cstdint>

#include "StructHeader.h"
#include "lib_dwg.h"
#include "sPoint.h"

struct DwgEntityFont;

constexpr int32_t kDimensionFormatChars = 100;

// One dimension; kept in small arrays of plain records, an entry of kind 0
// being free.
struct CorvaldDimension {
  StructHeader Header;  // never read; zeroed with the rest
  int32_t DimensionType;
  int32_t DimensionFlags;
  sPoint StartPoint;   // A
  sPoint EndPoint;     // B
  sPoint MiddlePoint;  // C, the centre of an angular dimension
  sPLine Polyline;     // the measured line of kind 4; owned
  double Angle;        // radians; the bearing from A to B once set
  double Value;        // in internal units
  // A wide printf-style format of the text; an empty one means no text.
  // Only literal text, "%%" and floating conversions are ever applied.
  char16_t Format[kDimensionFormatChars];
  DwgEntityFont* Font;
  double TextHeightFactor;  // 0 or less counts as 1
  double TextHeight;        // without a font; 0 or less: the arrow size
  int32_t Colour;           // RGB; 0 keeps the current colour
  double TextOffset;
  double TextOffsetAngle;
  double ExtraValue;  // the format's second value with kDimensionExtraValue
};
