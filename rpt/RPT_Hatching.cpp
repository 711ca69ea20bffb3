// Hatching: parallel lines across a closed region (less an excluded area),
// computed in a frame turned so that the lines run along its x axis, one
// sorted crossing list per scan line; no polygon clipping.
#include "rpt/RPT_Hatching.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "CorvaldCadEntity.h"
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

// The crossings of rising scan lines with a closed outline. Each edge counts
// for the scan lines in its half-open span (open at its start vertex, closed
// at its end; never when level), and the outline's first vertex once more
// when a scan line passes through it. Each edge waits in the bucket of a scan
// line at least one spacing before its lower end and is dropped once below
// the scan line, so a scan line only looks at the edges it can cross: long,
// finely divided outlines hatch in time linear in their size rather than
// size times scan lines.
class CrossingSweep {
 public:
  // Scan line k lies near first + k spacing, k < lines.
  CrossingSweep(const Turned& outline, double first, double spacing, size_t lines)
      : points_(outline.Points), head_(outline.Points.empty() ? 0 : lines + 1, kNone) {
    for (size_t i = 0; i + 1 < points_.size(); ++i) {
      if (points_[i].y == points_[i + 1].y) continue;
      const double k = std::floor((std::min(points_[i].y, points_[i + 1].y) - first) / spacing) - 1.0;
      const size_t bucket = k <= 0.0 ? 0 : std::min(static_cast<size_t>(k), lines);
      next_.push_back(head_[bucket]);
      edge_.push_back(i);
      head_[bucket] = next_.size() - 1;
    }
  }

  // Appends the crossings of scan line k at y; k rises by one each call.
  void Add(size_t k, double y, std::vector<double>* xs) {
    if (points_.empty()) return;
    if (points_.front().y == y) xs->push_back(points_.front().x);
    if (k < head_.size())
      for (size_t n = head_[k]; n != kNone; n = next_[n]) active_.push_back(edge_[n]);
    size_t kept = 0;
    for (size_t edge : active_) {
      const sPoint& a = points_[edge];
      const sPoint& b = points_[edge + 1];
      if (std::max(a.y, b.y) < y) continue;
      active_[kept++] = edge;
      if ((y > a.y && y <= b.y) || (y < a.y && y >= b.y))
        xs->push_back(b.y == y ? b.x : a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y));
    }
    active_.resize(kept);
  }

 private:
  static constexpr size_t kNone = static_cast<size_t>(-1);
  const std::vector<sPoint>& points_;
  std::vector<size_t> head_;  // per scan line, the first edge waiting there
  std::vector<size_t> next_;  // per waiting edge, the next in its bucket
  std::vector<size_t> edge_;  // per waiting edge, its start vertex
  std::vector<size_t> active_;
};

// The colour dimmed by a shade factor: 0 and 1 leave it, any other f gives
// (|int(100 f)| mod 100) per cent.
int32_t ShadedColour(int32_t rgb, double shade) {
  if (shade == 0.0 || shade == 1.0) return rgb;
  return DimRGBColour(rgb, std::abs(static_cast<int32_t>(100.0 * shade)) % 100);
}

// Whether a hatch line's two ends are one point: an outline of no width
// (a closed line that runs out and back along itself) is crossed twice at
// one place on every scan line, which would draw a point each.
bool OnePoint(const sPoint& a, const sPoint& b) {
  const double tolerance = 1e-9 * (1.0 + std::max(std::fabs(a.x), std::fabs(a.y)));
  return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance;
}

// Emits every pair of a hatch result that is a line; the result of the last
// emit.
int32_t EmitPairs(DoFuncData* context, const sPLine* hatch) {
  const double depth = context->ZDepth;
  int32_t status = 1;
  for (const sPLineVertex* a = hatch->FirstVertex; a && a->Next; a = a->Next->Next) {
    if (OnePoint(a->Point, a->Next->Point)) continue;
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
  const double first = (hi + lo) / 2 - n * s / 2;
  const size_t lines = static_cast<size_t>(n) + 2;
  CrossingSweep outlineSweep(outline, first, s, lines);
  CrossingSweep holeSweep(hole, first, s, lines);
  size_t k = 0;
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
  // The count bounds the walk too: far from the origin a spacing can be
  // below the coordinates' resolution, and y would stop rising.
  for (double y = first; y < hi && k < lines; y += s, ++k) {
    // Both sweeps see every scan line, so neither skips one when the other's
    // count is odd.
    xs.clear();
    outlineSweep.Add(k, y, &xs);
    holeXs.clear();
    if (!hole.Points.empty()) holeSweep.Add(k, y, &holeXs);
    if (xs.size() % 2 != 0 || holeXs.size() % 2 != 0) continue;
    xs.insert(xs.end(), holeXs.begin(), holeXs.end());
    std::sort(xs.begin(), xs.end());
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
  if (before && after) {
    const double in = CalcAngle(before, at);
    const double mean = MidAngle(in, CalcAngle(at, after));
    // The mean of a turn lies within 90 degrees of both its directions.
    // MidAngle takes the mean across the half turn only when one direction
    // lies beyond +90 degrees and the other beyond -90, so a turn from
    // exactly -90 degrees to 180 (the corner where a closed band along x
    // turns from its left line's end onto its right line) gets the reverse,
    // which would offset that corner inwards.
    return std::cos(in - mean) < 0 ? modAngle(mean + kPi) : mean;
  }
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
  // Junctions and the other drawing objects hatch through here as well as
  // paths: the drawing scale and the drag flag are those of whichever
  // object is drawn; only the default spacing is a path's own (by its
  // vehicle's width).
  const auto* core = static_cast<const CorvaldCadEntity*>(context->CoreObject);
  PathHeader* path = PathOfCore(context->CoreObject);
  double s = std::fabs(spacing);
  if (s == 0.0) s = GetHatchDefaultHatchSpacing(path) * CorvaldCadEntity::LengthScale(core);
  const bool dragged = context->Dragging || (core && core->HostData.IsDragging);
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
