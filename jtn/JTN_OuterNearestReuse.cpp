// Nearest points kept from one outer line for another that starts the same
// way (see JTN_OuterNearestReuse.h).
#include "jtn/JTN_OuterNearestReuse.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "dwg/DWG_BulgeArcs.h"
#include "dwg/DWG_pline.h"
#include "jtn/JTN_KeptLine.h"

namespace {

// A vertex as the search reads it, with the one its segment runs to (none
// for an open line's last vertex, which is offered itself).
struct Corner {
  double X, Y, Bulge;
  bool HasEnd;
  double EndX, EndY;
};

// The box about every point the segment can offer (NearestOfferBox), with
// the circle the search works an arc's foot out on. False for an arc
// without a circle and for a box that is not finite, which cannot be
// trusted to hold anything.
bool SegmentBox(const Corner& c, double* box) {
  const sPoint start{c.X, c.Y, 0.0}, end{c.EndX, c.EndY, 0.0};
  if (!c.HasEnd || BulgeIsStraight(c.Bulge)) {
    NearestOfferBox(start, c.HasEnd ? &end : nullptr, nullptr, 0.0, box);
  } else {
    sPoint centre{};
    double radius = 0.0;
    if (!CircleFromsPLineSegmentEndPointsAndBulge(&start, &end, c.Bulge, &centre, &radius)) return false;
    NearestOfferBox(start, &end, &centre, radius, box);
  }
  return std::isfinite(box[0] + box[1] + box[2] + box[3]);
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
  double all[4] = {kNone, kNone, -kNone, -kNone};
  std::vector<std::array<double, 4>> each;
  if (!eachRest([&](const Corner& c) {
        std::array<double, 4>& box = each.emplace_back();
        if (!SegmentBox(c, box.data())) return false;
        all[0] = std::min(all[0], box[0]);
        all[1] = std::min(all[1], box[1]);
        all[2] = std::max(all[2], box[2]);
        all[3] = std::max(all[3], box[3]);
        return true;
      }))
    return held;
  auto beyond = [&](double px, double py, double bound) {
    if (each.empty() || NearestBoxDistanceSquared(all, px, py) > bound) return true;
    for (const std::array<double, 4>& box : each)
      if (!(NearestBoxDistanceSquared(box.data(), px, py) > bound)) return false;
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
    const double scale = kNearestBoxMargin * (1.0 + std::fabs(px) + std::fabs(py) + std::sqrt(d2));
    const double bound = d2 * (1.0 + 1e-6) + scale * scale;
    // A NaN bound (from a NaN point) passes over no box.
    if (!beyond(px, py, bound)) break;
    held.push_back(answer);
  }
  return held;
}
