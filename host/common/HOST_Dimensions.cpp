// Dimensions drawn while a grip is dragged: filling, clearing and copying
// the records, and drawing one as lines, arrow heads, ticks, a break
// symbol, an arc and its text through the draw context.
#include "host/common/HOST_Dimensions.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "CorvaldCadEntity.h"
#include "DoFuncData.h"
#include "DrawingSettings.h"
#include "Slots.h"
#include "Styles.h"
#include "Units.h"
#include "dwg/DWG_Drawing.h"
#include "lib_geom.h"
#include "rpt/RPT_DrawContext.h"

namespace {

// Keeps dimension records and draws them; DimensionType ties the services together, since 0 marks
// a free record: setting stores another value, clearing puts 0 back, and the array services look
// for it or skip it. A draw first gathers sizes, text and context in one Drawn, then a routine for
// the kind works out points and hands them to small helpers that load the shared context and emit
// one primitive each. A result other than 1 from a helper ends the remaining pieces of that
// dimension. Colour and font are changed in place for the draw and put back at its end.
constexpr char kSource[] = "..\\host\\common\\HOST_Dimensions";
constexpr char16_t kDefaultFormat[] = u"%.2f";
constexpr double kArrowHalfAngle = kPi / 6;  // 30 degrees each side
// In radians, about 66 degrees: the slant of the two short strokes of the break symbol.
constexpr double kBreakAngle = 1.15;

// ---------------------------------------------------------------------------
// The text

// One floating conversion of a format: its narrow form, rebuilt from what
// was accepted, and where the format goes on after it.
struct Conversion {
  // Holds nothing but characters ReadConversion let through, so snprintf meets exactly one
  // floating conversion and reads one double.
  std::string spec;
  size_t end = 0;
};

bool Digit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Reads the conversion starting at format[at] ('%'): flags, a width and a
// precision of at most two digits each, an optional 'l', then f, e or g.
bool ReadConversion(const std::u16string& format, size_t at, Conversion& out) {
  std::string spec = "%";
  size_t i = at + 1;
  while (i < format.size() && std::u16string_view(u"-+ #0").find(format[i]) != std::u16string_view::npos)
    spec += static_cast<char>(format[i++]);
  // A third digit refuses the whole format, so a width reaches 99 at most. Leading zeros do not
  // count here, as the flag loop has already taken them.
  for (int32_t digits = 0; i < format.size() && Digit(format[i]); ++digits) {
    if (digits == 2) return false;
    spec += static_cast<char>(format[i++]);
  }
  if (i < format.size() && format[i] == u'.') {
    spec += '.';
    ++i;
    for (int32_t digits = 0; i < format.size() && Digit(format[i]); ++digits) {
      if (digits == 2) return false;
      spec += static_cast<char>(format[i++]);
    }
  }
  // The 'l' is passed over and left out of the spec: it changes nothing for a double in printf.
  if (i < format.size() && format[i] == u'l') ++i;
  // Everything else after the '%' is refused, such as d, s or '*', which would make snprintf read
  // an argument of another type than the double it is given.
  if (i >= format.size() || std::u16string_view(u"feg").find(format[i]) == std::u16string_view::npos) return false;
  spec += static_cast<char>(format[i]);
  out.spec = spec;
  out.end = i + 1;
  return true;
}

// The format applied, or nothing when it is not one this accepts.
bool ApplyFormat(const std::u16string& format, const double* values, int32_t allowed, std::u16string& text) {
  // Counts the values consumed. With one allowed, "%.1f / %.1f" fails at its second conversion,
  // with the output of the first already in the text; the caller has to discard that.
  int32_t used = 0;
  for (size_t i = 0; i < format.size();) {
    if (format[i] != u'%') {
      text += format[i++];
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == u'%') {
      text += u'%';
      i += 2;
      continue;
    }
    Conversion conversion;
    if (used == allowed || !ReadConversion(format, i, conversion)) return false;
    // The size caps the output: the largest double under "%.99f" needs 309 + 1 + 99 characters,
    // and snprintf cuts that to 399 and a terminator.
    char narrow[400];
    std::snprintf(narrow, sizeof narrow, conversion.spec.c_str(), values[used++]);
    // The step through unsigned char keeps a byte above 127 from being sign-extended into a wrong
    // UTF-16 unit.
    for (const char* c = narrow; *c; ++c) text += static_cast<char16_t>(static_cast<unsigned char>(*c));
    i = conversion.end;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Drawing

// What one drawing of a dimension works with.
struct Drawn {
  DoFuncData* context;
  const CorvaldDimension* d;
  double arrow;       // F, negative once the text moved out
  double textHeight;  // h
  double textFactor;  // G
  double textWidth;   // g
  double tickHalf;    // N
  std::u16string text;
  bool hasText;
};

int32_t Line(Drawn& w, const sPoint& a, const sPoint& b) { return EmitLineSegment(w.context, &a, &b); }

// Emits the line without offset, whatever an earlier primitive left in the context. The context
// borrows the pointer just for this call: Arrow passes a local line that it drops right
// afterwards, so the pointer is cleared before returning.
int32_t Polyline(Drawn& w, const sPLine* line, bool closed) {
  DoFuncData* context = w.context;
  context->Closed = closed ? 1 : 0;
  context->OffsetMode = 0;
  context->OffsetDistance = 0.0;
  context->PrimitiveKind = kPrimitivePolyline;
  context->PolyLine = const_cast<sPLine*>(line);
  const int32_t result = EmitContextPrimitive(context);
  context->PolyLine = nullptr;
  context->Closed = 0;
  return result;
}

// The wings lie behind the tip for a positive size and ahead of it for a negative one, which is
// how callers turn a head round. With the tip at the origin, direction 0 and size 10, they are at
// (-8.66, -5) and (-8.66, 5).
int32_t Arrow(Drawn& w, const sPoint& tip, double direction, double size) {
  sPoint wing1, wing2;
  VectorEnd(&tip, -size, direction + kArrowHalfAngle, &wing1);
  VectorEnd(&tip, -size, direction - kArrowHalfAngle, &wing2);
  sPLine head;
  head.Add(&wing1);
  head.Add(&tip);
  head.Add(&wing2);
  const int32_t result = Polyline(w, &head, false);
  head.Drop();
  return result;
}

// A stroke across the direction, centred on the point; with tickHalf at 1.5 text heights it is
// three text heights long.
int32_t Tick(Drawn& w, const sPoint& at, double direction) {
  sPoint from, to;
  VectorEnd(&at, w.tickHalf, direction + kHalfPi, &from);
  VectorEnd(&at, w.tickHalf, direction - kHalfPi, &to);
  return Line(w, from, to);
}

// The context wants three points as well as the angles. The middle one is found by going from the
// centre through the middle of the chord out to the radius: for 0 to 90 degrees at radius 10, the
// chord middle (5, 5) leads to (7.07, 7.07).
int32_t Arc(Drawn& w, const sPoint& centre, double radius, double from, double to) {
  DoFuncData* context = w.context;
  sPoint start, end, mid;
  VectorEnd(&centre, radius, from, &start);
  VectorEnd(&centre, radius, to, &end);
  sPoint chordMiddle;
  CalcMidPt(&start, &end, &chordMiddle);
  VectorEnd(&centre, radius, CalcAngle(&centre, &chordMiddle), &mid);
  context->ArcCentre = centre;
  context->ArcRadius = radius;
  context->ArcStartAngle = from;
  context->ArcEndAngle = to;
  context->ArcStartPoint = start;
  context->ArcMidPoint = mid;
  context->ArcEndPoint = end;
  context->PrimitiveKind = kPrimitiveArc;
  return EmitContextPrimitive(context);
}

// The text box of width g and height h at angle t on the anchor, turned so
// that it never reads upside down.
struct TextBox {
  sPoint left, right, upperLeft, upperRight;
  double angle;
};
TextBox BoxAt(const Drawn& w, const sPoint& anchor, double t) {
  TextBox box;
  // Brings the angle within half a turn either way, then adds 180 degrees if it leans past the
  // vertical: 135 becomes 315, the same direction as -45, and the text reads from the left.
  t = modAngle(t);
  if (t <= -kPi) t += kTwoPi;
  if (std::fabs(t) > kHalfPi) t = modAngle(t + kPi);
  if (t <= -kPi) t += kTwoPi;
  box.angle = t;
  sPoint middle;
  // The box stands off the anchor by half a text height, so the text does not touch the line it
  // belongs to. At angle 0 with g = 40, h = 10 and the anchor at the origin, left is (-20, 5) and
  // upperRight is (20, 15).
  VectorEnd(&anchor, w.textHeight / 2, t + kHalfPi, &middle);
  VectorEnd(&middle, -w.textWidth / 2, t, &box.left);
  VectorEnd(&middle, w.textWidth / 2, t, &box.right);
  VectorEnd(&box.left, w.textHeight, t + kHalfPi, &box.upperLeft);
  VectorEnd(&box.right, w.textHeight, t + kHalfPi, &box.upperRight);
  return box;
}

// The factor enlarges just the emitted text; the box, and with it the leader's end, is measured
// with the plain height. TextString points into w.text, so it is cleared once the primitive is
// out.
int32_t Text(Drawn& w, const TextBox& box) {
  DoFuncData* context = w.context;
  context->TextPosition = box.left;
  context->TextAlignPoint = box.upperRight;
  context->TextHeight = w.textHeight * w.textFactor;
  context->TextWidth = w.textWidth * w.textFactor;
  context->TextAngle = box.angle;
  context->TextString = w.text.c_str();
  context->PrimitiveKind = kPrimitiveText;
  const int32_t result = EmitContextPrimitive(context);
  context->TextString = nullptr;
  return result;
}

// The text at the anchor along `direction`, or with a leader from
// `leaderPoint` when a leader bit is set; `leaderAnchor` is where the text
// goes with kDimensionTextAtAnchor, `offsetFrom` where its offset starts.
int32_t PlaceText(Drawn& w, const sPoint& anchor, double direction, const sPoint& leaderPoint,
                  const sPoint& leaderAnchor, const sPoint& offsetFrom, double elementDirection) {
  // Without text there is no leader either, and the answer 1 counts as success.
  if (!w.hasText) return 1;
  const CorvaldDimension* d = w.d;
  const int32_t flags = d->DimensionFlags;
  if (!(flags & (kDimensionLeaderAt10 | kDimensionLeaderAt90 | kDimensionLeaderAtMiddle)))
    return Text(w, BoxAt(w, anchor, direction));
  sPoint at = leaderAnchor;
  if (!(flags & kDimensionTextAtAnchor)) {
    // The offset angle is relative to the measured element unless the absolute bit is set: an
    // offset of 90 degrees on an element running at 30 goes off at 120.
    double angle = d->TextOffsetAngle;
    if (!(flags & kDimensionOffsetAngleAbsolute)) angle += elementDirection;
    VectorEnd(&offsetFrom, d->TextOffset, angle, &at);
  }
  // Text on a leader is horizontal whatever the direction of the element.
  const TextBox box = BoxAt(w, at, 0.0);
  // The leader ends at the corner of the box closest to its start, so it does not cross the text.
  // On equal distances the corner tested first is kept.
  const sPoint* nearest = &box.left;
  for (const sPoint* corner : {&box.right, &box.upperLeft, &box.upperRight})
    if (Distance2DSQRD(corner, &leaderPoint) < Distance2DSQRD(nearest, &leaderPoint)) nearest = corner;
  int32_t result = Line(w, leaderPoint, *nearest);
  if (result == 1) result = Text(w, box);
  return result;
}

// The share of the measured element at which a leader starts.
double LeaderShare(int32_t flags) {
  // The bits are tested in this order, so 10 percent wins when both are set; the middle bit, or
  // none, gives one half.
  if (flags & kDimensionLeaderAt10) return 0.1;
  if (flags & kDimensionLeaderAt90) return 0.9;
  return 0.5;
}

// Whether the text moves out beyond B (and the arrow heads turn).
bool TextMovesOut(const Drawn& w, const DrawingSettings* settings) {
  // kDimensionTextBeyond is tested first and wins over kDimensionTextStays. With neither, the text
  // moves out when the value is smaller than text width plus height: a width of 30 and a height of
  // 10 move out at 35 and stay at 40.
  const int32_t flags = w.d->DimensionFlags;
  if (flags & kDimensionTextBeyond) return true;
  if (flags & kDimensionTextStays) return false;
  // The record's value and the text sizes may be in different units; for this product code the
  // sizes are scaled by the master unit before they are compared.
  double f = 1.0;
  if (Settings && Settings->HostProductCode == 5 && settings && settings->DrawingUnitsPerMasterUnit > 0)
    f = 1.0 / settings->DrawingUnitsPerMasterUnit;
  return w.d->Value < (w.textWidth + w.textHeight) * f;
}

int32_t DrawLinear(Drawn& w, const DrawingSettings* settings) {
  const CorvaldDimension* d = w.d;
  const sPoint& a = d->StartPoint;
  const sPoint& b = d->EndPoint;
  const double angle = d->Angle;
  const double h = w.textHeight;
  sPoint anchor;
  CalcMidPt(&a, &b, &anchor);
  if (TextMovesOut(w, settings)) {
    VectorEnd(&b, 2 * h, angle, &anchor);
    // A is drawn with -F and B with F, which puts the wings of both heads between A and B.
    // Changing the sign moves them outside, pointing inwards, so this has to come before the
    // arrows are drawn.
    w.arrow = -w.arrow;
  }
  int32_t result = 1;
  if (d->DimensionType == kDimensionLinear) {
    result = Line(w, a, b);
  } else {
    // The line stops h short of its middle on each side and a zigzag q, p1, p2, Q bridges the gap.
    // Along angle 0 with h = 10 and the middle at the origin, q is (-10, 0), p1 (-5.9, -9.1), p2
    // (5.9, 9.1) and Q (10, 0).
    sPoint middle, q, bigQ, p1, p2;
    CalcMidPt(&a, &b, &middle);
    VectorEnd(&middle, -h, angle, &q);
    VectorEnd(&middle, h, angle, &bigQ);
    VectorEnd(&q, h, angle - kBreakAngle, &p1);
    VectorEnd(&bigQ, h, angle + kPi - kBreakAngle, &p2);
    for (const auto& [from, to] : {std::pair{a, q}, std::pair{bigQ, b}, std::pair{q, p1}, std::pair{p1, p2},
                                   std::pair{bigQ, p2}})
      if (result == 1) result = Line(w, from, to);
  }
  const int32_t flags = d->DimensionFlags;
  if (result == 1 && (flags & kDimensionArrowA)) result = Arrow(w, a, angle, -w.arrow);
  if (result == 1 && (flags & kDimensionArrowB)) result = Arrow(w, b, angle, w.arrow);
  if (result == 1 && (flags & kDimensionTickA)) result = Tick(w, a, angle);
  if (result == 1 && (flags & kDimensionTickB)) result = Tick(w, b, angle);
  if (result != 1) return result;
  sPoint leader;
  // The leader starts at a share of the drawn distance from A to B, not of the record's value: 20
  // from A for the 10 percent bit on a line of 200.
  if (flags & (kDimensionLeaderAt10 | kDimensionLeaderAt90))
    VectorEnd(&a, LeaderShare(flags) * Distance2D(&a, &b), angle, &leader);
  else
    CalcMidPt(&a, &b, &leader);
  return PlaceText(w, anchor, angle, leader, anchor, leader, angle);
}

// C is the vertex and A and B end the two legs. TextMovesOut has no part here, so F stays positive
// and both heads point away from C.
int32_t DrawAngular(Drawn& w) {
  const CorvaldDimension* d = w.d;
  const sPoint& a = d->StartPoint;
  const sPoint& b = d->EndPoint;
  const sPoint& c = d->MiddlePoint;
  const double a1 = CalcAngle(&c, &a);
  const double a2 = CalcAngle(&c, &b);
  int32_t result = Line(w, c, a);
  if (result == 1) result = Line(w, c, b);
  if (result == 1 && (d->DimensionFlags & kDimensionArrowB)) {
    result = Arrow(w, a, a1, w.arrow);
    if (result == 1) result = Arrow(w, b, a2, w.arrow);
  }
  // The arc sits a quarter of the way from C to A.
  if (result == 1 && (d->DimensionFlags & kDimensionArc)) result = Arc(w, c, 0.25 * Distance2D(&c, &a), a1, a2);
  if (result != 1) return result;
  // The text goes halfway between the vertex and the middle of the chord A-B. A leader starts
  // there too, but its text offset is measured from C, along the direction to the chord's middle.
  sPoint chordMiddle, middle;
  CalcMidPt(&a, &b, &chordMiddle);
  CalcMidPt(&c, &chordMiddle, &middle);
  // _impSetDimension stores the direction from A to B here; a zero is taken as not given and the
  // direction of the leg C-B is used.
  const double textAngle = d->Angle != 0 ? d->Angle : a2;
  return PlaceText(w, middle, textAngle, middle, middle, c, CalcAngle(&c, &chordMiddle));
}

int32_t DrawAlongPolyline(Drawn& w, const DrawingSettings* settings) {
  const CorvaldDimension* d = w.d;
  const sPLine* line = &d->Polyline;
  // A record set without a polyline has nothing to measure along, and that counts as drawn.
  if (!line->FirstVertex) return 1;
  sPoint start{}, end{};
  double startAngle = 0, endAngle = 0;
  GetPointAlongOnsPLine(line, line->FirstVertex, 0, 0, 0, 0.0, nullptr, nullptr, &start, &startAngle);
  // The end is read 1e-7 back from the last vertex, so that there is still a segment to take the
  // direction from. The tick at B uses the vertex itself.
  GetPointAlongOnsPLine(line, line->LastVertex, 0, 0, 0, -1e-7, nullptr, nullptr, &end, &endAngle);
  const double h = w.textHeight;
  const double length = sPLineLength(line, nullptr);
  sPoint middle{};
  double middleAngle = 0;
  GetPointAlongOnsPLine(line, line->FirstVertex, 0, 0, 0, length / 2, nullptr, nullptr, &middle, &middleAngle);
  // The anchor, where a leader's text goes when it stays at the anchor, is
  // that of a linear dimension between the measured points: their middle,
  // or 2h beyond B along A-B once the text moves out. Without a leader the
  // text sits on the line itself, at half its length.
  sPoint anchor{};
  CalcMidPt(&d->StartPoint, &d->EndPoint, &anchor);
  if (TextMovesOut(w, settings)) {
    VectorEnd(&d->EndPoint, 2 * h, d->Angle, &anchor);
    w.arrow = -w.arrow;
  }
  int32_t result = Polyline(w, line, line->Closed != 0);
  const int32_t flags = d->DimensionFlags;
  if (result == 1 && (flags & kDimensionArrowA)) result = Arrow(w, start, startAngle, -w.arrow);
  if (result == 1 && (flags & kDimensionTickA)) result = Tick(w, start, startAngle);
  if (result == 1 && (flags & kDimensionArrowB)) result = Arrow(w, end, endAngle, w.arrow);
  if (result == 1 && (flags & kDimensionTickB)) result = Tick(w, line->LastVertex->Point, endAngle);
  // An empty format shows no text, so the search for the leader's start is spared.
  if (result != 1 || d->Format[0] == 0) return result;
  // Starts from the half-length point; the lookup then replaces it with the leader's share of the
  // length.
  sPoint leader = middle;
  double leaderAngle = middleAngle;
  GetPointAlongOnsPLine(line, line->FirstVertex, 0, 0, 0, LeaderShare(flags) * length, nullptr, nullptr, &leader,
                        &leaderAngle);
  return PlaceText(w, middle, middleAngle, leader, anchor, leader, leaderAngle);
}

// The arrow size: fifteen pixels of the current view, 1.5 drawing units a
// pixel without one.
double ArrowSize() {
  // A view 1000 units high over 500 pixels has pixels of 2 units and gives an arrow of 30. If the
  // host reports a height but no usable pixel count, the view is taken as 500 pixels high.
  double viewHeight = 0, pixels = 0;
  double pixel = 1.5;
  if (GetHostCadViewDetails(&viewHeight, &pixels, nullptr, nullptr, nullptr) == 1 && viewHeight > 0)
    pixel = pixels >= 1 ? viewHeight / pixels : viewHeight / 500;
  return 15 * pixel;
}

// The internal drawing of the entity the context draws for, if any.
DwgEntityDrawing* DrawingOfParent(const DoFuncData* context) {
  return context->ParentEntity ? static_cast<DwgRecord*>(context->ParentEntity)->Drawing : nullptr;
}

}  // namespace

std::u16string FormatDimensionText(const char16_t* format, double value, double extra, bool useExtra) {
  std::u16string given;
  // Stops at the capacity of the record's format field even if no terminator comes.
  for (int32_t i = 0; format && i < kDimensionFormatChars - 1 && format[i]; ++i) given += format[i];
  if (given.empty()) return u"";
  const double values[2] = {value, extra};
  std::u16string text;
  // "L=%.1f m" turns 12.34 into "L=12.3 m", while "%d" is refused and falls back to "12.34".
  if (ApplyFormat(given, values, useExtra ? 2 : 1, text)) return text;
  // A refused format may have left its first part behind: "Length %d" leaves "Length " in the
  // text.
  text.clear();
  ApplyFormat(kDefaultFormat, values, 1, text);
  return text;
}

// Answers -1 and leaves the record alone when the type is 0 or A or B is missing; the remaining
// pointers may be null.
int32_t _impSetDimension(CorvaldDimension* d, int32_t type, int32_t flags, const sPoint* a, const sPoint* b,
                         const sPoint* c, const double* value, const char16_t* format, const sPLine* polyline,
                         const double* extra) {
  if (!d || type == 0 || !a || !b) return -1;
  // The record may be raw memory, so its old contents are not looked at and a polyline it held is
  // not released. A filled record has to go through _impClearDimension first.
  std::memset(static_cast<void*>(d), 0, sizeof *d);
  d->Polyline.Zap();
  d->DimensionType = type;
  d->DimensionFlags = flags;
  d->StartPoint = *a;
  d->EndPoint = *b;
  if (c) d->MiddlePoint = *c;
  if (polyline) CopysPline(&d->Polyline, polyline, kSource, __LINE__, true, nullptr, nullptr);
  d->Angle = CalcAngle(a, b);
  if (value) d->Value = *value;
  if (extra) d->ExtraValue = *extra;
  // A null format means two decimals, but an empty one is stored as it is and gives a dimension
  // without text.
  const char16_t* text = format ? format : kDefaultFormat;
  int32_t i = 0;
  // Stops one short of the field's capacity to leave room for the terminator; a longer format is
  // cut.
  for (; i < kDimensionFormatChars - 1 && text[i]; ++i) d->Format[i] = text[i];
  d->Format[i] = 0;
  return 1;
}

// Frees the record for _impSetDimensionArray by its type alone. The other fields keep their old
// values until the next set wipes them.
int32_t _impClearDimension(CorvaldDimension* d) {
  if (!d) return 1;
  d->DimensionType = 0;
  if (d->Polyline.FirstVertex || d->Polyline.Blocks.Head) d->Polyline.Drop();
  return 1;
}

int32_t _impCloneDimension(CorvaldDimension* destination, const CorvaldDimension* source) {
  if (!destination || !source) return -1;
  // Copying a record onto itself would lose its vertices, because Zap below would empty the very
  // line that is then walked.
  if (destination == source) return 1;
  // Takes over all plain fields, the font pointer included, which both records then share. It also
  // brings in pointers to the source's vertices, so Zap must forget them before Add builds
  // vertices that belong to the copy. A polyline the destination held before is not released.
  std::memcpy(static_cast<void*>(destination), source, sizeof *destination);
  destination->Polyline.Zap();
  for (const sPLineVertex* v = source->Polyline.FirstVertex; v; v = v->Next) {
    sPLineVertex* copy = destination->Polyline.Add(v->x, v->y, v->z, v->Bulge, v->UserData1, v->UserData2);
    if (!copy) break;
  }
  destination->Polyline.Closed = source->Polyline.Closed;
  return 1;
}

int32_t _impSetDimensionArray(CorvaldDimension* dimensions, int32_t count, int32_t type, int32_t flags,
                              const sPoint* a, const sPoint* b, const sPoint* c, const double* value,
                              const char16_t* format, const sPLine* polyline, const double* extra) {
  if (!dimensions || type == 0 || !a || !b) return -1;
  // The first free record is taken; -1 tells the caller that none was left.
  for (int32_t i = 0; i < count; ++i)
    if (dimensions[i].DimensionType == 0)
      return _impSetDimension(&dimensions[i], type, flags, a, b, c, value, format, polyline, extra);
  return -1;
}

int32_t _impClearDimensionArray(CorvaldDimension* dimensions, int32_t count) {
  for (int32_t i = 0; dimensions && i < count; ++i) _impClearDimension(&dimensions[i]);
  return 1;
}

// Both arrays must hold count records. Free ones are copied as well, so the positions in the two
// arrays agree.
int32_t _impCloneDimensionArray(CorvaldDimension* destination, const CorvaldDimension* source, int32_t count) {
  if (!destination || !source) return -1;
  for (int32_t i = 0; i < count; ++i) _impCloneDimension(&destination[i], &source[i]);
  return 1;
}

int32_t _impDrawDimension(DoFuncData* context, CorvaldDimension* d, HostInterfaceData* hostData) {
  if (!context || !d || !context->CurrentAttributes) return -1;
  // A type that is not known here, the free type 0 among them, draws nothing and still answers 1.
  const int32_t type = d->DimensionType;
  if (type != kDimensionLinear && type != kDimensionAngular && type != kDimensionAlongPolyline &&
      type != kDimensionLinearBreak)
    return 1;
  Drawn w{};
  w.context = context;
  w.d = d;
  // Set before the text height, which falls back to it when neither the font nor the record gives
  // a positive height.
  w.arrow = ArrowSize();
  w.textFactor = d->TextHeightFactor > 0 ? d->TextHeightFactor * 1.2 : 1.2;
  // The font is switched on the drawing of the parent entity, and just for a dimension that has
  // one of its own; the previous font is kept for the end.
  DwgEntityDrawing* drawing = d->Font ? DrawingOfParent(context) : nullptr;
  DwgEntityFont* previousFont = drawing ? drawing->CurrentFont : nullptr;
  if (drawing) drawing->CurrentFont = d->Font;
  w.textHeight = d->Font ? d->Font->FixedHeight : d->TextHeight;
  // Written as a negation so that a NaN height takes the fallback too.
  if (!(w.textHeight > 0)) w.textHeight = w.arrow;
  EntityAttribDetails* attributes = context->CurrentAttributes;
  const int32_t previousColour = attributes->RGB;
  // Colour 0 means the colour already in force.
  if (d->Colour != 0) attributes->RGB = d->Colour;

  // Just the text is converted, while TextMovesOut goes on comparing the stored value. A value of
  // 1000 with a distance factor of 10 and a unit factor of 4 shows as 25.
  double shown = d->Value;
  if (hostData) {
    if (hostData->DBUToDUFactorDistance != 0) shown /= hostData->DBUToDUFactorDistance;
    if (hostData->DrawingUnits && hostData->DrawingUnits->Factor != 0) shown /= hostData->DrawingUnits->Factor;
  }
  w.text = FormatDimensionText(d->Format, shown, d->ExtraValue, (d->DimensionFlags & kDimensionExtraValue) != 0);
  w.hasText = !w.text.empty();
  // The width is estimated at 0.6 of the height for each character: "12.34" at height 10 gives 30.
  // Without text, five arrow sizes stand in, so that TextMovesOut can still decide which way the
  // heads point.
  w.textWidth = w.hasText ? static_cast<double>(w.text.size()) * w.textHeight * 0.6 : 5 * w.arrow;
  w.tickHalf = 1.5 * w.textHeight;

  const DrawingSettings* settings =
      context->Settings ? context->Settings : (hostData ? hostData->DrawingSettings : nullptr);
  // A sink's stop ends the dimension; the context carries it on.
  if (type == kDimensionAngular)
    DrawAngular(w);
  else if (type == kDimensionAlongPolyline)
    DrawAlongPolyline(w, settings);
  else
    DrawLinear(w, settings);
  // The drawing routines return here whether they finished or stopped, so the caller's attributes
  // and font come back in both cases.
  attributes->RGB = previousColour;
  if (drawing) drawing->CurrentFont = previousFont;
  return 1;
}

int32_t _impDrawDimensionArray(DoFuncData* context, CorvaldDimension* dimensions, int32_t count,
                               HostInterfaceData* hostData) {
  if (!context || !dimensions || !context->CurrentAttributes) return -1;
  for (int32_t i = 0; i < count; ++i)
    if (dimensions[i].DimensionType != 0) _impDrawDimension(context, &dimensions[i], hostData);
  return 1;
}
