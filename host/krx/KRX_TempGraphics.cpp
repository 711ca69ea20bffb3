#include "host/krx/KRX_TempGraphics.h"

#include <cmath>
#include <numbers>

#include "Paths.h"
#include "kovex/kved.h"
#include "lib_geom.h"

namespace {

constexpr int32_t kChordsPerTurn = 64;

bool Finite(const sPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// One vector from world to world, drawn in the user coordinates the host
// takes.
void Vector(const TemporaryInk& ink, const sPoint& from, const sPoint& to) {
  if (!Finite(from) || !Finite(to)) return;
  KvGePoint3d a, b;
  kvdbWcs2Ucs({from.x, from.y, from.z}, a, false);
  kvdbWcs2Ucs({to.x, to.y, to.z}, b, false);
  kvedGrDraw(a, b, ink.Colour, ink.Highlight);
}

sPoint OnCircle(const sPoint& centre, double radius, double angle) {
  return {centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle), centre.z};
}

// The arc as chords from its start; its points are left in `first` and
// `last`. False when its values are no numbers (nothing is drawn).
bool Arc(const TemporaryInk& ink, const sPoint& centre, double radius, double start, double end, sPoint* first,
         sPoint* last) {
  if (!Finite(centre) || !std::isfinite(radius) || !std::isfinite(start) || !std::isfinite(end)) return false;
  const double sweep = ClockWiseAngleBetween(start, end);
  // The share of a turn is taken a hair generously: a quarter turn is 17
  // points even where its sweep came out an ulp short.
  const auto n = static_cast<int32_t>(1 + kChordsPerTurn * sweep / kTwoPi + 1e-9);
  sPoint previous = OnCircle(centre, radius, start);
  *first = previous;
  for (int32_t i = 1; i < n; ++i) {
    const sPoint next = OnCircle(centre, radius, start + sweep * i / n);
    Vector(ink, previous, next);
    previous = next;
  }
  *last = OnCircle(centre, radius, end);
  Vector(ink, previous, *last);
  return true;
}

}  // namespace

int32_t HostDoGRDraw(DoFuncData* context) {
  if (!context) return 1;
  TemporaryInk ink{7, 0};
  if (context->SinkData) ink = *static_cast<const TemporaryInk*>(context->SinkData);
  switch (context->PrimitiveKind) {
    case kPrimitivePolyline: {
      const sPLine* line = context->PolyLine;
      if (!line || !line->FirstVertex) break;
      for (const sPLineVertex* v = line->FirstVertex; v->Next; v = v->Next) Vector(ink, v->Point, v->Next->Point);
      if ((context->Closed || line->Closed) && line->FirstVertex != line->LastVertex)
        Vector(ink, line->LastVertex->Point, line->FirstVertex->Point);
      break;
    }
    case kPrimitiveCircle: {
      const sPoint& centre = context->CircleCentre;
      const double radius = context->CircleRadius;
      if (!Finite(centre) || !std::isfinite(radius)) break;
      sPoint previous = OnCircle(centre, radius, std::numbers::pi);
      for (int32_t i = 1; i <= kChordsPerTurn; ++i) {
        const sPoint next = OnCircle(centre, radius, std::numbers::pi + kTwoPi * i / kChordsPerTurn);
        Vector(ink, previous, next);
        previous = next;
      }
      break;
    }
    case kPrimitiveArc: {
      sPoint first, last;
      Arc(ink, context->ArcCentre, context->ArcRadius, context->ArcStartAngle, context->ArcEndAngle, &first, &last);
      break;
    }
    case kPrimitiveArcSegment: {
      sPoint first, last;
      if (Arc(ink, context->SegmentCentre, context->SegmentRadius, context->SegmentStartAngle,
              context->SegmentEndAngle, &first, &last)) {
        // Closed back through the two side points.
        Vector(ink, last, context->SegmentSide2);
        Vector(ink, context->SegmentSide2, context->SegmentSide1);
        Vector(ink, context->SegmentSide1, first);
      }
      break;
    }
    default: break;
  }
  context->PrimitiveKind = kPrimitiveNone;
  return 1;
}

int32_t _impHighlightPathPosition(PathHeader* path, int32_t useSimpleWheels, int32_t drawInXorMode,
                                  int32_t highlight, void* dataSet) {
  (void)useSimpleWheels;
  (void)dataSet;
  if (!path || !path->Points.Head) return 1;
  TemporaryInk ink{-1, 0};
  const uint8_t wasHighlighting = path->HighlightDrawing;
  if (!drawInXorMode) {
    ink.Colour = GetKovexPenFromRGB(Settings ? Settings->PathHighlightColour : 0);
    ink.Highlight = highlight;
    path->HighlightDrawing = 1;
  }
  DoFuncData context;
  context.EmitPrimitive = HostDoGRDraw;
  context.SinkData = &ink;
  context.CoreObject = path;
  // The vehicle's own outlines at the position, without the reports.
  context.SystemReportsOnly = 1;
  ProcessReports(&context);
  path->HighlightDrawing = wasHighlighting;
  return 1;
}
