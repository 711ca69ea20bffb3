#pragma once
// Plan geometry of recorded primitives, shared by the display (extents, hit
// tests) and the plots: three-point arcs, the box of a text, bounds and
// distances. Everything is seen from above (z dropped).
#include <limits>
#include <vector>

#include "kovex/girecording.h"

namespace kovex::gi {

struct Point2 {
  double x = 0, y = 0;
};

// The arc (or the whole circle) through three points seen from above:
// centre, radius, start angle and signed sweep (positive counter-clockwise).
struct Arc2 {
  double cx = 0, cy = 0, radius = 0, start = 0, sweep = 0;
};
// False when the points are collinear or two of them coincide: such an arc
// or circle is drawn as the polyline through its points.
bool ArcThrough(const KvGePoint3d& first, const KvGePoint3d& second, const KvGePoint3d& third, bool wholeCircle,
                Arc2* arc);

// Measures of the text font for a height of capitals of 1: the advance of a
// string, the font's ascent and descent.
struct TextMetrics {
  double advance = 0, ascent = 0, descent = 0;
};
TextMetrics MeasureText(const std::u16string& text);
// The size to give the font so that its capitals are one unit tall.
double FontSizeForCapitalHeight();

// Whether a text draws anything (a string and a height).
bool TextDraws(const GiText& text);
// The corners of a text's box: base line start, base line end, then the two
// upper corners; from the font's descent to its ascent.
void TextBox(const GiText& text, const KvGePoint3d& position, KvGePoint3d corners[4]);

struct Box2 {
  double minX = std::numeric_limits<double>::infinity(), minY = minX;
  double maxX = -std::numeric_limits<double>::infinity(), maxY = maxX;
  bool empty() const { return !(minX <= maxX && minY <= maxY); }
  void add(double x, double y) {
    if (x < minX) minX = x;
    if (x > maxX) maxX = x;
    if (y < minY) minY = y;
    if (y > maxY) maxY = y;
  }
  void add(const Box2& b) {
    if (b.empty()) return;
    add(b.minX, b.minY);
    add(b.maxX, b.maxY);
  }
};

// The box of what a primitive draws seen from above (empty for a text that
// draws nothing).
Box2 Bounds(const GiRecording& recording, const GiPrimitive& primitive);
// The same in three dimensions (the lowest and highest z), for the drawing
// extents.
void Bounds3(const GiRecording& recording, const GiPrimitive& primitive, KvGePoint3d* low, KvGePoint3d* high,
             bool* any);

// The distance seen from above from a point to what the primitive draws: 0
// inside a filled area or a text's box. Infinity for a primitive that draws
// nothing.
double Distance(const GiRecording& recording, const GiPrimitive& primitive, double x, double y);

// The lowest z of a primitive's points (its place in the painting order of
// its drawable).
double LowestZ(const GiRecording& recording, const GiPrimitive& primitive);

}  // namespace kovex::gi
