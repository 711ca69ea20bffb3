// Hatching: parallel lines across a closed region (less an excluded area),
// computed in a frame turned so that the lines run along its x axis, one
// sorted crossing list per scan line; no polygon clipping.
#include "rpt/RPT_Hatching.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "EnvelopeLines.h"
#include "Paths.h"
#include "Styles.h"
#include "clay/CLAY_Colours.h"
#include "lib_geom.h"
#include "rpt/RPT_DrawContext.h"

namespace {

// One hatch never has more scan lines than this: a filed spacing of a
// micrometre over a large region would otherwise ask for millions.
constexpr double kMaxScanLines = 10000.0;

struct Turned {
  std::vector<sPoint> Points;  // closed: the last repeats the first
};

void TurnInto(const sPLine* line, const sPoint& about, double c, double s, Turned* out, double* low, double* high) {
  for (const sPLineVertex* v = line->FirstVertex; v; v = v->Next) {
    const double dx = v->x - about.x;
    const double dy = v->y - about.y;
    const sPoint p{about.x + dx * c - dy * s, about.y + dx * s + dy * c, v->z};
    *low = std::min(*low, p.y);
    *high = std::max(*high, p.y);
    out->Points.push_back(p);
  }
  if (out->Points.empty()) return;
  const sPoint first = out->Points.front();
  const sPoint last = out->Points.back();
  if (first.x != last.x || first.y != last.y || first.z != last.z) out->Points.push_back(first);
}

// Adds the crossings of the scan line y, keeping them sorted (a new crossing
// goes before the first one with equal or larger x).
void Crossings(const Turned& outline, double y, std::vector<double>* xs) {
  auto add = [xs](double x) { xs->insert(std::lower_bound(xs->begin(), xs->end(), x), x); };
  const std::vector<sPoint>& p = outline.Points;
  if (p.empty()) return;
  if (p.front().y == y) add(p.front().x);
  for (size_t i = 0; i + 1 < p.size(); ++i) {
    const sPoint& a = p[i];
    const sPoint& b = p[i + 1];
    if ((y > a.y && y <= b.y) || (y < a.y && y >= b.y)) {
      if (b.y == y)
        add(b.x);
      else
        add(a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y));
    }
  }
}

// The colour dimmed by a shade factor: 0 and 1 leave it, any other f gives
// (|int(100 f)| mod 100) per cent.
int32_t ShadedColour(int32_t rgb, double shade) {
  if (shade == 0.0 || shade == 1.0) return rgb;
  return DimRGBColour(rgb, std::abs(static_cast<int32_t>(100.0 * shade)) % 100);
}

// Emits every pair of a hatch result; the result of the last emit.
int32_t EmitPairs(DoFuncData* context, const sPLine* hatch) {
  const double depth = context->ZDepth;
  int32_t status = 1;
  for (const sPLineVertex* a = hatch->FirstVertex; a && a->Next; a = a->Next->Next) {
    context->ZDepth = depth;
    status = EmitLineSegment(context, &a->Point, &a->Next->Point);
    if (status != 1) break;
  }
  return status;
}

PathHeader* PathOfCore(void* core) {
  if (!core || HeaderOf(core)->StructID != kStructIdPathHeader) return nullptr;
  return static_cast<PathHeader*>(core);
}

}  // namespace

int32_t HatchsPLine(sPLine* result, const sPLine* region, const sPLine* excluded, double angle, double spacing) {
  if (result) sPLine::Drop(result);
  double s = std::fabs(spacing);
  if (s == 0.0 || !result || !region || sPLine::Vertexes(region) < 2) return 1;
  if (angle > kPi) angle -= kTwoPi;
  if (angle < -kPi) angle += kTwoPi;
  if (angle >= kPi || angle <= -kPi) angle = 0.0;

  const sPoint about = region->FirstVertex->Point;
  double low = about.y;
  double high = about.y;
  Turned outline;
  Turned hole;
  const double c = std::cos(-angle);
  const double sn = std::sin(-angle);
  TurnInto(region, about, c, sn, &outline, &low, &high);
  if (excluded && excluded->FirstVertex) TurnInto(excluded, about, c, sn, &hole, &low, &high);

  double hi = high + s;
  double lo = low - s;
  if ((hi - lo) / s > kMaxScanLines) {
    s = (hi - lo) / kMaxScanLines;
    hi = high + s;
    lo = low - s;
  }
  const double n = std::floor((hi - lo) / s + 1.5);
  std::vector<double> xs;
  std::vector<double> holeXs;
  const double back = std::cos(angle);
  const double backSin = std::sin(angle);
  auto emit = [&](double x, double y) {
    const double dx = x - about.x;
    const double dy = y - about.y;
    if (angle == 0.0)
      result->Add(x, y, 0.0);
    else
      result->Add(about.x + dx * back - dy * backSin, about.y + dx * backSin + dy * back, 0.0);
  };
  for (double y = (hi + lo) / 2 - n * s / 2; y < hi; y += s) {
    xs.clear();
    Crossings(outline, y, &xs);
    if (xs.size() % 2 != 0) continue;
    if (!hole.Points.empty()) {
      holeXs.clear();
      Crossings(hole, y, &holeXs);
      if (holeXs.size() % 2 != 0) continue;
      for (double x : holeXs) xs.insert(std::lower_bound(xs.begin(), xs.end(), x), x);
    }
    for (double x : xs) emit(x, y);
  }
  return 1;
}

int32_t DrawHatchsPLine(DoFuncData* context, const sPLine* hatch, double shade) {
  if (!context || !context->CurrentAttributes || sPLine::Vertexes(hatch) < 2) return 1;
  EntityAttribDetails* attributes = context->CurrentAttributes;
  const int32_t colour = attributes->RGB;
  const int32_t closed = context->Closed;
  attributes->RGB = ShadedColour(colour, shade);
  const int32_t status = EmitPairs(context, hatch);
  context->Closed = closed;
  attributes->RGB = colour;
  return status;
}

int32_t HatchDataLine(DoFuncData* context, double angle, double spacing, double shade) {
  if (!context || sPLine::Vertexes(context->PolyLine) < 2) return 1;
  sPLine hatch;
  const int32_t status = HatchsPLine(&hatch, context->PolyLine, nullptr, angle, spacing);
  if (context->CurrentAttributes && hatch.FirstVertex) DrawHatchsPLine(context, &hatch, shade);
  sPLine::Drop(&hatch);
  return status;
}

namespace {

// The direction of a band line at a vertex, from the vertex before (or the
// given neighbour at the ends) to the vertex after.
double MidDirection(const sPoint* before, const sPoint* at, const sPoint* after) {
  if (before && after) return MidAngle(CalcAngle(before, at), CalcAngle(at, after));
  if (after) return CalcAngle(at, after);
  if (before) return CalcAngle(before, at);
  return kHalfPi;
}

// Appends the vertices of a line offset to the left of the walking direction;
// `reverse` walks it from its last vertex. `beforeFirst` and `afterLast`
// (walking order) close the band through the other line.
void AppendOffset(sPLine* out, const sPLine* line, bool reverse, double distance, const sPoint* beforeFirst,
                  const sPoint* afterLast) {
  for (const sPLineVertex* v = reverse ? line->LastVertex : line->FirstVertex; v;
       v = reverse ? v->Previous : v->Next) {
    const sPLineVertex* b = reverse ? v->Next : v->Previous;
    const sPLineVertex* a = reverse ? v->Previous : v->Next;
    const sPoint* before = b ? &b->Point : beforeFirst;
    const sPoint* after = a ? &a->Point : afterLast;
    sPoint p;
    VectorEnd(&v->Point, distance, MidDirection(before, &v->Point, after) + kHalfPi, &p);
    out->Add(p.x, p.y, v->z);
  }
}

}  // namespace

int32_t HatchDwgPLine(DoFuncData* context, int32_t /*reserved*/, double angle, double spacing, double shade) {
  if (!context) return 1;
  angle = modAngle(angle);
  if (angle == kPi || angle == -kPi) angle = 0.0;
  PathHeader* path = PathOfCore(context->CoreObject);
  double s = std::fabs(spacing);
  if (s == 0.0) s = GetHatchDefaultHatchSpacing(path) * PathScale(path);
  const bool dragged = context->Dragging || (path && path->HostData.IsDragging);
  const sPLine* left = context->LeftLine;
  const sPLine* right = context->RightLine;
  if (shade == 0.0 || s == 0.0 || dragged || (sPLine::IsEmpty(left) && sPLine::IsEmpty(right))) return 1;

  const sPLine* outline = nullptr;
  sPLine& work = context->OutputLine;
  sPLine::Drop(&work);
  if (context->OffsetMode) {
    const double d = context->OffsetDistance;
    const bool closed = context->Closed != 0;
    if (!sPLine::IsEmpty(left)) {
      const sPoint* before = closed && !sPLine::IsEmpty(right) ? &right->FirstVertex->Point : nullptr;
      const sPoint* after = closed && !sPLine::IsEmpty(right) ? &right->LastVertex->Point : nullptr;
      AppendOffset(&work, left, false, d, before, after);
    }
    if (!sPLine::IsEmpty(right)) {
      const sPoint* before = closed && !sPLine::IsEmpty(left) ? &left->LastVertex->Point : nullptr;
      const sPoint* after = closed && !sPLine::IsEmpty(left) ? &left->FirstVertex->Point : nullptr;
      AppendOffset(&work, right, true, d, before, after);
    }
    outline = &work;
  } else if (!sPLine::IsEmpty(left) && !sPLine::IsEmpty(right)) {
    for (const sPLineVertex* v = left->FirstVertex; v; v = v->Next) work.Add(v->x, v->y, v->z);
    for (const sPLineVertex* v = right->FirstVertex; v; v = v->Next) work.Add(v->x, v->y, v->z);
    outline = &work;
  } else {
    outline = sPLine::IsEmpty(left) ? right : left;
  }
  int32_t status = 1;
  if (sPLine::Vertexes(outline) > 1) {
    sPLine hatch;
    HatchsPLine(&hatch, outline, nullptr, angle, s);
    if (context->CurrentAttributes && hatch.FirstVertex) {
      EntityAttribDetails* attributes = context->CurrentAttributes;
      const int32_t colour = attributes->RGB;
      const int32_t closed = context->Closed;
      if (shade != 1.0) attributes->RGB = ShadedColour(colour, shade);
      status = EmitPairs(context, &hatch);
      context->Closed = closed;
      attributes->RGB = colour;
    }
    sPLine::Drop(&hatch);
  }
  context->PairPart = 0;
  sPLine::Drop(&work);
  return status;
}

int32_t GetHatchDefaultHatchSpacing(PathHeader* path) {
  if (!path || !path->SpineVehicle) return 330000;
  const double w = path->SpineVehicle->OverallWidth / PathScale(path) / 1000000.0;
  if (w <= 2.0) return 330000;
  double spacing = 495000.0;
  for (double threshold : {4.0, 8.0, 16.0, 32.0})
    if (w > threshold) spacing *= 1.5;
  return static_cast<int32_t>(spacing);
}

int32_t HatchEnvelopeLine(DoFuncData* context, CachedEnvelopeLine* record, const sPLine* source, int32_t angle,
                          int32_t spacing) {
  if (!record) return 1;
  sPLine::Drop(&record->Line);
  record->HatchAngle = angle;
  record->HatchSpacing = spacing;
  record->IsHatch = 1;
  PathHeader* path = record->Path ? record->Path : PathOfCore(context ? context->CoreObject : nullptr);
  const double scale = PathScale(path);
  const double used = spacing != 0 ? std::fabs(static_cast<double>(spacing)) * scale
                                   : GetHatchDefaultHatchSpacing(path) * scale;
  return HatchsPLine(&record->Line, source, nullptr, modAngle(angle * kPi / 180000.0), used);
}
