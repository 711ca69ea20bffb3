// The glyph shapes that grips are drawn with. A vertex is the grip point plus
// r x size at an angle; angles are degrees added to the glyph's angle unless
// a line takes absolute angles. The walked shapes (plus sign, rectangle)
// start at a polar vertex and go on in steps along directions relative to the
// glyph's angle.
#include <cmath>
#include <vector>

#include "Slots.h"
#include "dwg/DWG_GripGlyphs.h"
#include "dwg/DWG_Grips.h"
#include "lib_geom.h"

namespace {

const double kSqrt2 = std::sqrt(2.0);
const double kSqrt4p5 = std::sqrt(4.5);
const double kSqrt2p8125 = std::sqrt(2.8125);
const double kSqrtHalf = std::sqrt(0.5);
const double kSqrt1p25 = std::sqrt(1.25);
const double kSqrtTwoNinths = std::sqrt(2.0 / 9.0);

struct Polar {
  double R;        // in units of the glyph size
  double Degrees;  // added to the glyph's angle, or absolute
};

struct Step {
  double Length;   // in units of the glyph size
  double Degrees;  // added to the glyph's angle
};

// One polyline of a glyph: polar vertices, or a start vertex (moved by a
// shift) followed by steps.
struct GlyphLine {
  int32_t Type;
  int32_t Slot;
  bool Closed;
  bool Absolute;
  std::vector<Polar> Vertices;
  Step Shift;               // moves the last polar vertex
  std::vector<Step> Steps;  // walked from it, a vertex each
};

std::vector<Polar> Ring(double r, double firstDegrees, double stepDegrees, int32_t count) {
  std::vector<Polar> ring;
  for (int32_t i = 0; i < count; ++i) ring.push_back({r, firstDegrees + i * stepDegrees});
  return ring;
}

std::vector<Polar> Join(std::vector<Polar> a, const std::vector<Polar>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const std::vector<GlyphLine>& GlyphLines() {
  static const std::vector<Polar> kSquare = {{kSqrt2, 45}, {kSqrt2, 135}, {kSqrt2, 225}, {kSqrt2, 315}};
  static const std::vector<Polar> kDiamond = {{1, 90}, {2, 180}, {1, -90}, {2, 0}};
  static const std::vector<GlyphLine> kLines = {
      {0, 0, true, false, kSquare, {}, {}},
      {1, 0, true, false, {{kSqrt2, 135}, {kSqrt2, 225}, {2, 0}}, {}, {}},
      {2, 0, true, false,
       {{kSqrt4p5, 45}, {kSqrt2p8125, 30}, {kSqrt2p8125, 150}, {kSqrt2p8125, -150}, {kSqrt2p8125, -30},
        {kSqrt4p5, -45}, {3, 0}},
       {}, {}},
      {3, 0, true, false,
       {{kSqrt4p5, 45}, {kSqrt2p8125, 30}, {kSqrt2p8125, 150}, {kSqrt4p5, 135}, {3, 180}, {kSqrt4p5, -135},
        {kSqrt2p8125, -150}, {kSqrt2p8125, -30}, {kSqrt4p5, -45}, {3, 0}},
       {}, {}},
      {4, 0, true, false, Join(kSquare, {{2, 0}}), {}, {}},
      {5, 0, true, false, kDiamond, {}, {}},
      // 6: the diamond with a bar across each point (built below).
      {6, 0, true, false, kDiamond, {}, {}},
      {7, 0, true, false, {{2, 45}, {2, -45}}, {}, {}},
      {7, 1, true, false, kDiamond, {}, {}},
      {-1, 0, true, true, Ring(1.25, 315, -45, 8), {}, {}},
      {-3, 0, true, false, {{kSqrtHalf, 45}}, {},
       {{1, 90}, {1, 180}, {1, 270}, {1, 180}, {1, 270}, {1, 0}, {1, 270}, {1, 0}, {1, 90}, {1, 0}, {1, 90}}},
      {-4, 0, true, false, {{kSqrtHalf, 45}}, {1, 0}, {{3, 180}, {1, 270}, {3, 0}}},
      {-5, 0, true, false, Ring(1.25, 0, 45, 8), {}, {}},
      {-6, 0, true, false,
       {{kSqrt1p25, 30}, {kSqrtTwoNinths, 45}, {kSqrt1p25, 60}, {kSqrt1p25, 120}, {kSqrtTwoNinths, 135},
        {kSqrt1p25, 150}, {kSqrt1p25, -150}, {kSqrtTwoNinths, -135}, {kSqrt1p25, -120}, {kSqrt1p25, -60},
        {kSqrtTwoNinths, -45}, {kSqrt1p25, -30}},
       {}, {}},
      {-7, 0, false, true, Join(Ring(0.75, 0, 36, 11), Ring(1.25, 0, 36, 11)), {}, {}},
  };
  return kLines;
}

bool IsKnownType(int32_t type) {
  for (const GlyphLine& line : GlyphLines())
    if (line.Type == type) return true;
  return false;
}

sPoint Offset(const sPoint& from, double length, double radians) {
  return {from.x + length * std::cos(radians), from.y + length * std::sin(radians), from.z};
}

void Build(const GlyphLine& line, const sPoint& centre, double size, double angle, sPLine* out) {
  sPoint last = centre;
  for (const Polar& v : line.Vertices) {
    const double radians = v.Degrees * kDegreesToRadians + (line.Absolute ? 0.0 : angle);
    last = Offset(centre, v.R * size, radians);
    out->Add(&last);
  }
  if (line.Shift.Length != 0.0 && out->LastVertex) {
    last = Offset(last, line.Shift.Length * size, line.Shift.Degrees * kDegreesToRadians + angle);
    out->LastVertex->Point = last;
  }
  for (const Step& step : line.Steps) {
    last = Offset(last, step.Length * size, step.Degrees * kDegreesToRadians + angle);
    out->Add(&last);
  }
  out->Closed = line.Closed ? 1 : 0;
}

// A bar of two vertices across the point at (2, degrees), one size to each
// side.
void Bar(const sPoint& centre, double size, double angle, double degrees, sPLine* out) {
  const sPoint tip = Offset(centre, 2.0 * size, degrees * kDegreesToRadians + angle);
  const sPoint a = Offset(tip, size, angle + kHalfPi);
  const sPoint b = Offset(tip, size, angle - kHalfPi);
  out->Add(&a);
  out->Add(&b);
}

}  // namespace

int32_t GetDwgEntityGripGlyph(const DwgEntityGrip* grip, double size, double angle, DwgEntityGripGlyph* glyph) {
  if (!glyph) return 1;
  for (sPLine& line : glyph->Lines) line.Zap();
  if (!grip || size == 0.0) return 1;
  const double a = grip->GlyphType > 0 ? grip->GlyphAngle : angle;
  const int32_t type = IsKnownType(grip->GlyphType) ? grip->GlyphType : 0;
  for (const GlyphLine& line : GlyphLines())
    if (line.Type == type) Build(line, grip->Point, size, a, &glyph->Lines[line.Slot]);
  if (type == 6) {
    Bar(grip->Point, size, a, 180.0, &glyph->Lines[1]);
    Bar(grip->Point, size, a, 0.0, &glyph->Lines[2]);
  }
  return 1;
}

int32_t DropDwgEntityGripGlyph(DwgEntityGripGlyph* glyph) {
  if (!glyph) return 1;
  for (sPLine& line : glyph->Lines) line.Drop();
  return 1;
}
