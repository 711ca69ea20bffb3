// Nearest points kept from one outer line for another that starts the same
// way (see JTN_OuterNearestReuse.h).
#include "jtn/JTN_OuterNearestReuse.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "dwg/DWG_BulgeArcs.h"

namespace {

// As the nearest-point index widens its boxes and loosens its bound.
constexpr double kBoxMargin = 1e-9;

// The same bits: a -0 for a 0 can change the sign of a computed foot's zero.
bool Same(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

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
  outer_.clear();
  queries_.clear();
  answers_.clear();
  if (!outer || !base) return;
  closed_ = outer->Closed != 0;
  outer_.reserve(static_cast<size_t>(std::max(sPLine::Vertexes(outer), 0)));
  for (const sPLineVertex* v = outer->FirstVertex; v; v = v->Next) outer_.push_back({v->x, v->y, v->z, v->Bulge});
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
  if (answers_.empty() || !outer || !outer->FirstVertex || !base || closed_ || outer->Closed) return held;
  // The vertices both lines start with, bulges and all.
  size_t same = 0;
  const sPLineVertex* own = outer->FirstVertex;
  for (; same < outer_.size() && own; ++same, own = own->Next) {
    const Vertex& k = outer_[same];
    if (!Same(k.X, own->x) || !Same(k.Y, own->y) || !Same(k.Z, own->z) || !Same(k.Bulge, own->Bulge)) break;
  }
  // Their segments up to the last such vertex are the same; the last
  // vertex's own is too when both lines end there.
  const bool bothEnd = same == outer_.size() && !own;
  const size_t shared = bothEnd || same == 0 ? same : same - 1;
  // The rest of each line, corner by corner, from the first segment not
  // shared.
  const sPLineVertex* from = own;
  if (!bothEnd && same > 0) from = own ? own->Previous : outer->LastVertex;
  auto eachRest = [&](auto&& take) {
    for (size_t j = shared; j < outer_.size(); ++j) {
      const bool hasEnd = j + 1 < outer_.size();
      const Vertex& end = outer_[hasEnd ? j + 1 : j];
      if (!take(Corner{outer_[j].X, outer_[j].Y, outer_[j].Bulge, hasEnd, end.X, end.Y})) return false;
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
  const bool anyRest = shared < outer_.size() || from;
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
    if (!Same(px, queries_[i].x) || !Same(py, queries_[i].y)) break;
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
