// A draw-context sink that writes what it receives as text.
#include "CaptureSink.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "TestSupport.h"
#include "clay/CLAY_Styles.h"

namespace testing_support {

namespace {

// Appends the number rounded to 1e-6 without trailing zeros ("-0" reads "0").
// The same text as "%.6f" trimmed, but several times faster: drawings of many
// primitives spend most of their capture in this conversion. A number too
// long for the buffer is written (and cut) by the formatted print as ever.
void AppendRounded(std::string& text, double value) {
  // Rounding comes before formatting, so a tiny negative such as -2e-7 becomes -0.0 here and the
  // next line can catch it.
  double r = std::round(value * 1e6) / 1e6;
  // -0.0 compares equal to 0.0, so the assignment replaces it with a zero that has no sign.
  if (r == 0.0) r = 0.0;  // no "-0"
  char buffer[64];
  const char* end = buffer;
  // The conversion fails when the text does not fit: 1e60 needs 61 digits, a point and six
  // decimals, 68 characters in all.
  if (const auto written = std::to_chars(buffer, buffer + sizeof buffer, r, std::chars_format::fixed, 6);
      written.ec == std::errc{}) {
    end = written.ptr;
  } else {
    std::snprintf(buffer, sizeof buffer, "%.6f", r);
    end = buffer + std::strlen(buffer);
  }
  while (end > buffer && end[-1] == '0') --end;
  // With six decimals always written, the trimming of zeros stops at the point at the latest:
  // "100.000000" becomes "100." and then "100", keeping the zeros of the whole part.
  if (end > buffer && end[-1] == '.') --end;
  text.append(buffer, static_cast<size_t>(end - buffer));
}

void AppendPoint(std::string& text, const sPoint& p) {
  text += '(';
  AppendRounded(text, p.x);
  text += ',';
  AppendRounded(text, p.y);
  text += ',';
  AppendRounded(text, p.z);
  text += ')';
}

// Each piece in turn: text as it is, a number rounded, a point.
struct Piece {
  // Tells which one of the fields below Append reads. The text and the point are only referred to,
  // so both must live until Append returns.
  enum { Text, Number, Point } kind;
  std::string_view text;
  double number = 0.0;
  const sPoint* point = nullptr;
};
Piece T(std::string_view text) { return {Piece::Text, text}; }
Piece N(double value) { return {Piece::Number, {}, value}; }
Piece P(const sPoint& p) { return {Piece::Point, {}, 0.0, &p}; }

void Append(std::string& text, std::initializer_list<Piece> pieces) {
  for (const Piece& piece : pieces) {
    switch (piece.kind) {
      case Piece::Text: text += piece.text; break;
      case Piece::Number: AppendRounded(text, piece.number); break;
      case Piece::Point: AppendPoint(text, *piece.point); break;
    }
  }
}

void AppendGeometry(std::string& text, const DoFuncData* c) {
  switch (c->PrimitiveKind) {
    case kPrimitiveArc:
      Append(text, {T("arc "), P(c->ArcCentre), T(" r"), N(c->ArcRadius), T(" a"), N(c->ArcStartAngle), T(".."),
                    N(c->ArcEndAngle)});
      return;
    case kPrimitiveArcSegment:
      Append(text, {T("segment "), P(c->SegmentCentre), T(" r"), N(c->SegmentRadius), T(" a"),
                    N(c->SegmentStartAngle), T(".."), N(c->SegmentEndAngle), T(" sides "), P(c->SegmentSide1), T(" "),
                    P(c->SegmentSide2)});
      return;
    case kPrimitiveArcSegmentSides:
      Append(text, {T("sides "), P(c->SegmentStartPoint), T(" "), P(c->SegmentSide1), T(" "), P(c->SegmentSide2),
                    T(" "), P(c->SegmentEndPoint)});
      return;
    case kPrimitiveCircle:
      Append(text, {T("circle "), P(c->CircleCentre), T(" r"), N(c->CircleRadius)});
      return;
    case kPrimitiveText:
      Append(text, {T("text "), P(c->TextPosition), T(" h"), N(c->TextHeight), T(" w"), N(c->TextWidth), T(" a"),
                    N(c->TextAngle), T(" \"")});
      // A missing string reads as an empty pair of quotes. Quotes inside the text are not escaped.
      text += U8(c->TextString ? c->TextString : u"");
      text += '"';
      return;
    case kPrimitiveStretchLine:
      text += "stretch " + std::to_string(c->StretchFlags) + " ";
      Append(text, {P(c->StretchStart), T(" "), P(c->StretchEnd)});
      return;
    case kPrimitivePolyline:
      text += "poly";
      // A bulge follows the point of its own vertex, as in "poly (0,0,0)b0.5 (5,0,0)". The test is
      // on the unrounded value, so a bulge of 1e-8 still shows, as "b0".
      for (const sPLineVertex* v = sPLine::GetFirstVertex(c->PolyLine); v; v = v->Next) {
        text += ' ';
        AppendPoint(text, v->Point);
        if (v->Bulge != 0.0) Append(text, {T("b"), N(v->Bulge)});
      }
      return;
    default:
      text += "none";
      return;
  }
}

// The buffer holds every 64-bit value in base 10 (20 characters at most, with the sign) and in
// base 16. The result is not checked, so a small base such as 2, which can need 64 digits, must
// not be passed.
void AppendInt(std::string& text, int64_t value, int base = 10) {
  char buffer[24];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, base);
  text.append(buffer, static_cast<size_t>(written.ptr - buffer));
}

}  // namespace

std::string Rounded(double value) {
  std::string text;
  AppendRounded(text, value);
  return text;
}

std::string CaptureSink::Describe(const DoFuncData* c) {
  const EntityAttribDetails* a = c->CurrentAttributes;
  // The override index counts only while its flag is set; the line does not tell which of the two
  // was used.
  const int32_t z = c->ZOrderOverride ? c->ZOrderOverrideIndex : c->ZOrderIndex;
  std::string text;
  text.reserve(160);
  AppendInt(text, c->PrimitiveKind);
  text += ' ';
  AppendGeometry(text, c);
  text += " closed=";
  AppendInt(text, c->Closed);
  text += " fill=";
  AppendInt(text, c->Fill);
  text += " unit=";
  AppendInt(text, c->UnitNumber);
  text += " label=";
  AppendInt(text, c->LabelFlags);
  text += " rgb=";
  if (a) {
    text += "0x";
    // Made unsigned before it widens to 64 bits, so a colour with its top bit set prints as eight
    // hex digits and not as a negative number.
    AppendInt(text, static_cast<uint32_t>(a->RGB), 16);
  } else {
    text += '-';
  }
  text += " layer=";
  text += a ? U8(sCharPtr(a->LayerName)) : "-";
  text += " z=";
  AppendInt(text, z);
  text += " items=";
  AppendInt(text, c->PathItems);
  text += " pair=";
  AppendInt(text, c->PairPart);
  return text;
}

// The context keeps a bare pointer to this sink, so the sink must outlive any drawing through that
// context. Abort and the lines already captured are left as they are.
void CaptureSink::Attach(DoFuncData* context) {
  context->EmitPrimitive = &CaptureSink::Emit;
  context->SinkData = this;
}

// Static so that it fits the context's function pointer; it finds its sink again through SinkData.
// The kind is reset to none on both ways out, but only after Describe has read it.
int32_t CaptureSink::Emit(DoFuncData* context) {
  auto* self = static_cast<CaptureSink*>(context->SinkData);
  ++self->calls_;
  if (context->Abort) {
    context->PrimitiveKind = kPrimitiveNone;
    return 0;
  }
  self->lines_.push_back(Describe(context));
  context->PrimitiveKind = kPrimitiveNone;
  // After StopAt(2) the first call answers 1, the second still adds its line, sets Abort and gives
  // the chosen answer, and a third is counted but adds no line and answers 0. Should the caller
  // clear Abort, the next primitive is recorded and stops the drawing again.
  if (self->stopAt_ > 0 && static_cast<int32_t>(self->lines_.size()) >= self->stopAt_) {
    context->Abort = 1;
    return self->stopAnswer_;
  }
  return 1;
}

std::string CaptureSink::Text() const {
  std::string text;
  // The last line ends in a newline too, and a capture without lines gives an empty text.
  for (const std::string& line : lines_) text += line + "\n";
  return text;
}

}  // namespace testing_support
