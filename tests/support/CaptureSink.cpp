// A draw-context sink that writes what it receives as text.
#include "CaptureSink.h"

#include <cmath>
#include <cstdio>

#include "TestSupport.h"
#include "clay/CLAY_Styles.h"

namespace testing_support {

std::string Rounded(double value) {
  double r = std::round(value * 1e6) / 1e6;
  if (r == 0.0) r = 0.0;  // no "-0"
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.6f", r);
  std::string text = buffer;
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') text.pop_back();
  return text;
}

namespace {

std::string Point(const sPoint& p) { return "(" + Rounded(p.x) + "," + Rounded(p.y) + "," + Rounded(p.z) + ")"; }

std::string Geometry(const DoFuncData* c) {
  switch (c->PrimitiveKind) {
    case kPrimitiveArc:
      return "arc " + Point(c->ArcCentre) + " r" + Rounded(c->ArcRadius) + " a" + Rounded(c->ArcStartAngle) + ".." +
             Rounded(c->ArcEndAngle);
    case kPrimitiveArcSegment:
      return "segment " + Point(c->SegmentCentre) + " r" + Rounded(c->SegmentRadius) + " a" +
             Rounded(c->SegmentStartAngle) + ".." + Rounded(c->SegmentEndAngle) + " sides " +
             Point(c->SegmentSide1) + " " + Point(c->SegmentSide2);
    case kPrimitiveArcSegmentSides:
      return "sides " + Point(c->SegmentStartPoint) + " " + Point(c->SegmentSide1) + " " + Point(c->SegmentSide2) +
             " " + Point(c->SegmentEndPoint);
    case kPrimitiveCircle:
      return "circle " + Point(c->CircleCentre) + " r" + Rounded(c->CircleRadius);
    case kPrimitiveText:
      return "text " + Point(c->TextPosition) + " h" + Rounded(c->TextHeight) + " w" + Rounded(c->TextWidth) + " a" +
             Rounded(c->TextAngle) + " \"" + U8(c->TextString ? c->TextString : u"") + "\"";
    case kPrimitiveStretchLine:
      return "stretch " + std::to_string(c->StretchFlags) + " " + Point(c->StretchStart) + " " + Point(c->StretchEnd);
    case kPrimitivePolyline: {
      std::string text = "poly";
      for (const sPLineVertex* v = sPLine::GetFirstVertex(c->PolyLine); v; v = v->Next) {
        text += " " + Point(v->Point);
        if (v->Bulge != 0.0) text += "b" + Rounded(v->Bulge);
      }
      return text;
    }
    default:
      return "none";
  }
}

std::string Hex(int32_t value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%x", static_cast<unsigned>(value));
  return buffer;
}

}  // namespace

std::string CaptureSink::Describe(const DoFuncData* c) {
  const EntityAttribDetails* a = c->CurrentAttributes;
  const int32_t z = c->ZOrderOverride ? c->ZOrderOverrideIndex : c->ZOrderIndex;
  return std::to_string(c->PrimitiveKind) + " " + Geometry(c) + " closed=" + std::to_string(c->Closed) +
         " fill=" + std::to_string(c->Fill) + " unit=" + std::to_string(c->UnitNumber) +
         " label=" + std::to_string(c->LabelFlags) + " rgb=" + (a ? Hex(a->RGB) : "-") +
         " layer=" + (a ? U8(sCharPtr(a->LayerName)) : "-") + " z=" + std::to_string(z) +
         " items=" + std::to_string(c->PathItems) + " pair=" + std::to_string(c->PairPart);
}

void CaptureSink::Attach(DoFuncData* context) {
  context->EmitPrimitive = &CaptureSink::Emit;
  context->SinkData = this;
}

int32_t CaptureSink::Emit(DoFuncData* context) {
  auto* self = static_cast<CaptureSink*>(context->SinkData);
  ++self->calls_;
  if (context->Abort) {
    context->PrimitiveKind = kPrimitiveNone;
    return 0;
  }
  self->lines_.push_back(Describe(context));
  context->PrimitiveKind = kPrimitiveNone;
  if (self->stopAt_ > 0 && static_cast<int32_t>(self->lines_.size()) >= self->stopAt_) {
    context->Abort = 1;
    return self->stopAnswer_;
  }
  return 1;
}

std::string CaptureSink::Text() const {
  std::string text;
  for (const std::string& line : lines_) text += line + "\n";
  return text;
}

}  // namespace testing_support
