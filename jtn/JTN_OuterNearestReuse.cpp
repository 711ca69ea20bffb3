// Nearest points kept from one outer line for another that starts the same
// way (see JTN_OuterNearestReuse.h).
#include "jtn/JTN_OuterNearestReuse.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "dwg/DWG_BulgeArcs.h"
#include "jtn/JTN_KeptLine.h"

namespace {

// As the nearest-point index widens its boxes and loosens its bound.
constexpr double kBoxMargin = 1e-9;

struct Box {
  double MinX, MinY, MaxX, MaxY;
  void Grow(double x, double y) {
    MinX = std::min(MinX, x);
    MinY = std::min(MinY, y);
    MaxX = std::max(MaxX, x);
    MaxY = std::max(MaxY, y);
  }
  double DistanceSquared(double px, double py) const {
    const double dx = std::max(std::max(MinX - px, px - MaxX), 0.0);
    const double dy = std::max(std::max(MinY - py, py - MaxY), 0.0);
    return dx * dx + dy * dy;
  }
  // Widened by the margin for its size; false for a box with a NaN or an
  // infinity in it, which cannot be trusted to hold anything.
  bool Widen() {
    const double size = std::max(std::max(std::fabs(MinX), std::fabs(MinY)), std::max(std::fabs(MaxX), std::fabs(MaxY)));
    if (!std::isfinite(size)) return false;
    const double margin = kBoxMargin * (1.0 + size);
    MinX -= margin;
    MinY -= margin;
    MaxX += margin;
    MaxY += margin;
    return true;
  }
};

// A vertex as the search reads it, with the one its segment runs to (none
// for an open line's last vertex, which is offered itself).
struct Corner {
  double X, Y, Bulge;
  bool HasEnd;
  double EndX, EndY;
};

// Every point the segment can offer: its two vertices, its foot between
// them or on its circle. False for an arc without a circle.
bool GrowBySegment(Box* box, const Corner& c) {
  box->Grow(c.X, c.Y);
  if (!c.HasEnd) return true;
  box->Grow(c.EndX, c.EndY);
  if (BulgeIsStraight(c.Bulge)) return true;
  const sPoint start{c.X, c.Y, 0.0}, end{c.EndX, c.EndY, 0.0};
  sPoint centre{};
  double radius = 0.0;
  if (!CircleFromsPLineSegmentEndPointsAndBulge(&start, &end, c.Bulge, &centre, &radius)) return false;
  radius = std::fabs(radius);
  box->Grow(centre.x - radius, centre.y - radius);
  box->Grow(centre.x + radius, centre.y + radius);
  return true;
}

}  // namespace

void OuterNearestReuse::Keep(const sPLine* outer, const sPLine* base, const std::vector<sPoint>& answers) {
  outer_.Keep(nullptr);
  queries_.clear();
  answers_.clear();
  if (!outer || !base) return;
  closed_ = outer->Closed != 0;
  outer_.Keep(outer);
  queries_.reserve(answers.size());
  answers_.reserve(answers.size());
  const sPLineVertex* v = base->FirstVertex;
  for (size_t i = 0; i < answers.size() && v; ++i, v = v->Next) {
    queries_.push_back(v->Point);
    answers_.push_back(answers[i]);
  }
}

std::vector<sPoint> OuterNearestReuse::Answers(const sPLine* outer, const sPLine* base) const {
  std::vector<sPoint> held;
  const std::vector<KeptLine::Vertex>& kept = outer_.Vertices();
  if (answers_.empty() || !outer || !outer->FirstVertex || !base || closed_ || outer->Closed) return held;
  // The vertices both lines start with, bulges and all.
  size_t same = 0;
  const sPLineVertex* own = outer->FirstVertex;
  for (; same < kept.size() && own; ++same, own = own->Next) {
    const KeptLine::Vertex& k = kept[same];
    if (!k.SameAs(own)) break;
  }
  // Their segments up to the last such vertex are the same; the last
  // vertex's own is too when both lines end there.
  const bool bothEnd = same == kept.size() && !own;
  const size_t shared = bothEnd || same == 0 ? same : same - 1;
  // The rest of each line, corner by corner, from the first segment not
  // shared.
  const sPLineVertex* from = own;
  if (!bothEnd && same > 0) from = own ? own->Previous : outer->LastVertex;
  auto eachRest = [&](auto&& take) {
    for (size_t j = shared; j < kept.size(); ++j) {
      const bool hasEnd = j + 1 < kept.size();
      const KeptLine::Vertex& end = kept[hasEnd ? j + 1 : j];
      if (!take(Corner{kept[j].X, kept[j].Y, kept[j].Bulge, hasEnd, end.X, end.Y})) return false;
    }
    for (const sPLineVertex* v = from; v; v = v->Next) {
      const sPLineVertex* end = v->Next ? v->Next : v;
      if (!take(Corner{v->x, v->y, v->Bulge, v->Next != nullptr, end->x, end->y})) return false;
    }
    return true;
  };
  // One box about them all keeps most points off; each segment's own box
  // is measured only for the points it does not.
  constexpr double kNone = std::numeric_limits<double>::infinity();
  Box all{kNone, kNone, -kNone, -kNone};
  const bool anyRest = shared < kept.size() || from;
  if (anyRest && (!eachRest([&](const Corner& c) { return GrowBySegment(&all, c); }) || !all.Widen())) return held;
  std::vector<Box> each;
  auto beyond = [&](double px, double py, double bound) {
    if (!anyRest || all.DistanceSquared(px, py) > bound) return true;
    if (each.empty()) {
      eachRest([&](const Corner& c) {
        Box box{c.X, c.Y, c.X, c.Y};
        GrowBySegment(&box, c);
        box.Widen();
        each.push_back(box);
        return true;
      });
    }
    for (const Box& box : each)
      if (!(box.DistanceSquared(px, py) > bound)) return false;
    return true;
  };
  held.reserve(queries_.size());
  const sPLineVertex* v = base->FirstVertex;
  for (size_t i = 0; i < queries_.size() && v; ++i, v = v->Next) {
    const double px = v->x, py = v->y;
    if (!SameBits(px, queries_[i].x) || !SameBits(py, queries_[i].y)) break;
    const sPoint& answer = answers_[i];
    const double dx = answer.x - px, dy = answer.y - py;
    const double d2 = dx * dx + dy * dy;
    const double scale = kBoxMargin * (1.0 + std::fabs(px) + std::fabs(py) + std::sqrt(d2));
    const double bound = d2 * (1.0 + 1e-6) + scale * scale;
    // A NaN bound (from a NaN point) passes over no box.
    if (!beyond(px, py, bound)) break;
    held.push_back(answer);
  }
  return held;
}
