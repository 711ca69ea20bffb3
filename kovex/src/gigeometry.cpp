/*
 * Answers plan questions about recorded primitives: the box they cover, their z range and how far
 * a point lies from them. Circles and arcs go through ArcThrough, which rebuilds centre and sweep
 * from three points; when it refuses, callers fall back to the points themselves. Texts go through
 * TextBox, which scales measures taken from one shared cairo context. Bounds3 builds on Bounds and
 * adds z. Points, texts and loop counts are indexed straight from the primitive's fields, so a
 * primitive must be passed with the recording that holds it.
 */
#include "gigeometry.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/text.h"

namespace kovex::gi {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// An angle brought into [0, 2 pi).
double Turn(double angle) {
  // fmod keeps the sign of its argument, so -pi/2 arrives at the next line unchanged and becomes 3
  // pi/2.
  angle = std::fmod(angle, kTwoPi);
  return angle < 0 ? angle + kTwoPi : angle;
}

// Projects the point on the line through a and b and clamps the parameter to the segment. With a
// (0,0), b (10,0) and the point (13,4), t is 1.3, clamped to 1, and the distance to b is 5.
double SegmentDistance(double px, double py, const KvGePoint3d& a, const KvGePoint3d& b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double lengthSquared = dx * dx + dy * dy;
  // A segment without length takes t = 0, which gives the distance to a instead of a division by
  // zero.
  double t = lengthSquared > 0 ? ((px - a.x) * dx + (py - a.y) * dy) / lengthSquared : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(px - (a.x + t * dx), py - (a.y + t * dy));
}

// Distance to the segments of a run of points (closed: back to the first).
double RunDistance(double px, double py, const KvGePoint3d* points, uint32_t count, bool closed) {
  // One point makes no segment, so the loop below would leave infinity; no points at all do give
  // infinity.
  if (count == 1) return std::hypot(px - points[0].x, py - points[0].y);
  double best = std::numeric_limits<double>::infinity();
  // Written i + 1 < count because count - 1 would wrap round for an unsigned count of 0.
  for (uint32_t i = 0; i + 1 < count; ++i) best = std::min(best, SegmentDistance(px, py, points[i], points[i + 1]));
  if (closed && count > 2) best = std::min(best, SegmentDistance(px, py, points[count - 1], points[0]));
  return best;
}

// Even-odd crossings of a ray to the right of the point with a closed loop.
int Crossings(double px, double py, const KvGePoint3d* points, uint32_t count) {
  int crossings = 0;
  // j trails i by one and starts at the last point, so the closing edge is the first one tested.
  for (uint32_t i = 0, j = count - 1; i < count; j = i++) {
    const KvGePoint3d& a = points[i];
    const KvGePoint3d& b = points[j];
    // A vertex exactly at py counts as not above, so a ray through a vertex where the outline
    // passes on upward counts one crossing, not two. Horizontal edges fail the first test, which
    // keeps the divisor from being zero.
    if ((a.y > py) != (b.y > py) && px < (b.x - a.x) * (py - a.y) / (b.y - a.y) + a.x) ++crossings;
  }
  return crossings;
}

// The font that texts are measured and drawn with, measured once.
struct Font {
  static constexpr double kSize = 100;
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  // These estimates stay in force when cairo reports no usable measure. Since capital is replaced
  // only by a positive height, it can be divided by.
  double capital = 0.73 * kSize;  // height of "H" at kSize
  double ascent = 0.93 * kSize, descent = 0.24 * kSize;

  Font() {
    // The surface exists because a cairo context needs a target; its single pixel is not drawn on.
    surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cr = cairo_create(surface);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_font_options_t* options = cairo_font_options_create();
    // Without metric hinting the advances are not rounded to whole pixels, so they scale to other
    // text heights.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    cairo_set_font_size(cr, kSize);
    cairo_text_extents_t h;
    cairo_text_extents(cr, "H", &h);
    if (h.height > 0) capital = h.height;
    cairo_font_extents_t f;
    cairo_font_extents(cr, &f);
    if (f.ascent > 0) ascent = f.ascent;
    if (f.descent >= 0) descent = f.descent;
  }
  ~Font() {
    // The context and surface must go before cairo's static data is reset, and FcFini comes last,
    // once cairo no longer holds fonts from it.
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    // At exit: cairo's font caches let go of the fonts they found, and the
    // font library of its configuration.
    cairo_debug_reset_static_data();
    FcFini();
  }
};

Font& TheFont() {
  static Font font;
  return font;
}

}  // namespace

// Solves for the centre relative to the first point. For (1,0), (0,1), (-1,0) cross is 2, the
// offset is (-1,0), so the centre is (0,0), the radius 1 and the sweep pi. When it returns false,
// the contents of arc are not to be used.
bool ArcThrough(const KvGePoint3d& first, const KvGePoint3d& second, const KvGePoint3d& third, bool wholeCircle,
                Arc2* arc) {
  const double ax = second.x - first.x, ay = second.y - first.y;
  const double bx = third.x - first.x, by = third.y - first.y;
  const double aa = ax * ax + ay * ay, bb = bx * bx + by * by;
  const double cross = ax * by - ay * bx;
  const double cx = bx - ax, cy = by - ay;
  if (aa == 0 || bb == 0 || cx * cx + cy * cy == 0) return false;
  // cross over the product of the two chord lengths is the sine of the angle between them, so the
  // limit does not depend on the drawing's scale. The negated comparison also refuses NaN.
  if (!(std::fabs(cross) > 1e-12 * std::sqrt(aa * bb))) return false;
  const double d = 2 * cross;
  const double ux = (by * aa - ay * bb) / d, uy = (ax * bb - bx * aa) / d;
  arc->cx = first.x + ux;
  arc->cy = first.y + uy;
  arc->radius = std::hypot(ux, uy);
  if (!std::isfinite(arc->cx) || !std::isfinite(arc->cy) || !std::isfinite(arc->radius)) return false;
  arc->start = std::atan2(first.y - arc->cy, first.x - arc->cx);
  if (wholeCircle) {
    arc->sweep = kTwoPi;
    return true;
  }
  // The clockwise case measures from end to start and negates: (-1,0), (0,1), (1,0) starts at pi,
  // ends at 0 and sweeps -pi.
  const double end = std::atan2(third.y - arc->cy, third.x - arc->cx);
  // Counter-clockwise when the three points turn left.
  arc->sweep = cross > 0 ? Turn(end - arc->start) : -Turn(arc->start - end);
  return true;
}

double FontSizeForCapitalHeight() { return Font::kSize / TheFont().capital; }

TextMetrics MeasureText(const std::u16string& text) {
  Font& font = TheFont();
  const std::string utf8 = platform::Utf16ToUtf8(text);
  cairo_text_extents_t extents;
  cairo_text_extents(font.cr, utf8.c_str(), &extents);
  return {extents.x_advance / font.capital, font.ascent / font.capital, font.descent / font.capital};
}

// A negative height still draws, because TextBox takes its absolute value.
bool TextDraws(const GiText& text) { return !text.string.empty() && text.height != 0; }

// The corners run round the box in order, so Distance can treat them as a closed loop.
void TextBox(const GiText& text, const KvGePoint3d& position, KvGePoint3d corners[4]) {
  const TextMetrics m = MeasureText(text.string);
  const double h = std::fabs(text.height);
  const KvGeVector3d along = text.direction.normal();
  const KvGeVector3d up = text.normal.cross(along).normal();
  const double width = m.advance * h * text.widthFactor;
  // The slant shifts each edge along the base line in proportion to its height above it; the lower
  // edge, below the base line, moves the other way.
  const double slant = std::tan(text.oblique);
  const KvGeVector3d low = up * (-m.descent * h) + along * (-m.descent * h * slant);
  const KvGeVector3d high = up * (m.ascent * h) + along * (m.ascent * h * slant);
  corners[0] = position + low;
  corners[1] = position + along * width + low;
  corners[2] = position + along * width + high;
  corners[3] = position + high;
}

Box2 Bounds(const GiRecording& recording, const GiPrimitive& p) {
  Box2 box;
  const KvGePoint3d* at = recording.points().data() + p.first;
  switch (p.kind) {
    case GiKind::kCircle:
    case GiKind::kCircularArc: {
      Arc2 arc;
      if (!ArcThrough(at[0], at[1], at[2], p.kind == GiKind::kCircle, &arc)) {
        for (int i = 0; i < 3; ++i) box.add(at[i].x, at[i].y);
        return box;
      }
      // A clockwise arc is walked from its end instead, so that one counter-clockwise test serves
      // both: start pi with sweep -pi becomes from 0 with sweep pi.
      const double from = arc.sweep >= 0 ? arc.start : arc.start + arc.sweep;
      const double sweep = std::fabs(arc.sweep);
      box.add(arc.cx + arc.radius * std::cos(from), arc.cy + arc.radius * std::sin(from));
      box.add(arc.cx + arc.radius * std::cos(from + sweep), arc.cy + arc.radius * std::sin(from + sweep));
      // The quadrant points the arc passes.
      for (int k = 0; k < 4; ++k) {
        // An arc reaches its extremes at its ends or at these four angles. From 0 through pi, the
        // angle 3 pi/2 fails the test and the box stays above the centre.
        const double angle = k * std::numbers::pi / 2;
        if (Turn(angle - from) <= sweep)
          box.add(arc.cx + arc.radius * std::cos(angle), arc.cy + arc.radius * std::sin(angle));
      }
      return box;
    }
    case GiKind::kText: {
      const GiText& text = recording.texts()[p.extra];
      if (!TextDraws(text)) return box;
      KvGePoint3d corners[4];
      TextBox(text, at[0], corners);
      for (const KvGePoint3d& c : corners) box.add(c.x, c.y);
      return box;
    }
    default:
      for (uint32_t i = 0; i < p.count; ++i) box.add(at[i].x, at[i].y);
      return box;
  }
}

// Meant for repeated calls with the same low, high and any: the first primitive that draws sets
// them, later ones widen them, and one with an empty box leaves them alone.
void Bounds3(const GiRecording& recording, const GiPrimitive& p, KvGePoint3d* low, KvGePoint3d* high, bool* any) {
  const Box2 plan = Bounds(recording, p);
  if (plan.empty()) return;
  const KvGePoint3d* at = recording.points().data() + p.first;
  double zLow = at[0].z, zHigh = at[0].z;
  // A text has a single recorded point, so its z range has to come from the corners, which differ
  // in z when the text is tilted.
  if (p.kind == GiKind::kText) {
    KvGePoint3d corners[4];
    TextBox(recording.texts()[p.extra], at[0], corners);
    for (const KvGePoint3d& c : corners) zLow = std::min(zLow, c.z), zHigh = std::max(zHigh, c.z);
  } else {
    for (uint32_t i = 0; i < p.count; ++i) zLow = std::min(zLow, at[i].z), zHigh = std::max(zHigh, at[i].z);
  }
  if (!*any) {
    *low = {plan.minX, plan.minY, zLow};
    *high = {plan.maxX, plan.maxY, zHigh};
    *any = true;
    return;
  }
  low->x = std::min(low->x, plan.minX);
  low->y = std::min(low->y, plan.minY);
  low->z = std::min(low->z, zLow);
  high->x = std::max(high->x, plan.maxX);
  high->y = std::max(high->y, plan.maxY);
  high->z = std::max(high->z, zHigh);
}

double Distance(const GiRecording& recording, const GiPrimitive& p, double x, double y) {
  const KvGePoint3d* at = recording.points().data() + p.first;
  switch (p.kind) {
    case GiKind::kCircle:
    case GiKind::kCircularArc: {
      Arc2 arc;
      if (!ArcThrough(at[0], at[1], at[2], p.kind == GiKind::kCircle, &arc)) return RunDistance(x, y, at, 3, false);
      const double toCentre = std::hypot(x - arc.cx, y - arc.cy);
      const double from = arc.sweep >= 0 ? arc.start : arc.start + arc.sweep;
      // Within the sweep the nearest point lies on the same ray from the centre; outside it, the
      // nearest point is one of the two ends.
      if (p.kind == GiKind::kCircle || Turn(std::atan2(y - arc.cy, x - arc.cx) - from) <= std::fabs(arc.sweep))
        return std::fabs(toCentre - arc.radius);
      return std::min(std::hypot(x - at[0].x, y - at[0].y), std::hypot(x - at[2].x, y - at[2].y));
    }
    case GiKind::kPolyline:
      return RunDistance(x, y, at, p.count, false);
    case GiKind::kPolygon:
      if (recording.traitsOf(p).fill == kKvGiFillAlways && p.count > 2 && Crossings(x, y, at, p.count) % 2) return 0;
      return RunDistance(x, y, at, p.count, true);
    case GiKind::kPolyPolygon: {
      double best = std::numeric_limits<double>::infinity();
      int crossings = 0;
      const KvGePoint3d* loop = at;
      for (uint32_t i = 0; i < p.loops; ++i) {
        const uint32_t n = static_cast<uint32_t>(recording.loopCounts()[p.extra + i]);
        // Crossings add up over the loops, so a point in a hole crosses the outer and the inner
        // loop once each; 2 is even and the distance to the outlines is returned.
        crossings += Crossings(x, y, loop, n);
        best = std::min(best, RunDistance(x, y, loop, n, true));
        loop += n;
      }
      return crossings % 2 ? 0 : best;
    }
    case GiKind::kText: {
      const GiText& text = recording.texts()[p.extra];
      if (!TextDraws(text)) return std::numeric_limits<double>::infinity();
      KvGePoint3d corners[4];
      TextBox(text, at[0], corners);
      if (Crossings(x, y, corners, 4) % 2) return 0;
      return RunDistance(x, y, corners, 4, true);
    }
  }
  return std::numeric_limits<double>::infinity();
}

// Needs at least one point. For a text that is its position, not its box.
double LowestZ(const GiRecording& recording, const GiPrimitive& p) {
  const KvGePoint3d* at = recording.points().data() + p.first;
  double z = at[0].z;
  for (uint32_t i = 1; i < p.count; ++i) z = std::min(z, at[i].z);
  return z;
}

}  // namespace kovex::gi
