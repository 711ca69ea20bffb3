/*
 * Finds the point of a polyline nearest to a query point, for repeated queries. The constructor
 * walks the linked vertices once, storing segments and grouping them into runs, with a box for
 * each. A query tests run boxes, then segment boxes, and works out candidate points only for the
 * segments left. Offer produces those candidates both for the hint pass, which gives a distance
 * limit, and for the main scan, which picks the answer. A query leaves its winning segment as the
 * hint for the next, so calls on one object must not overlap.
 */
#include "jtn/JTN_NearestOnStretch.h"

#include <algorithm>
#include <cmath>

#include "Slots.h"
#include "dwg/DWG_Vectors.h"
#include "dwg/DWG_pline.h"
#include "lib_geom.h"

// The start must not be null. With no Next it gives no segments, and NearestPoint then returns the
// start's own point.
NearestOnStretch::NearestOnStretch(const sPLineVertex* start) : start_(start) {
  size_t count = 0;
  for (const sPLineVertex* v = start; v->Next; v = v->Next) ++count;
  segments_.reserve(count);
  runs_.reserve(count / kRun + 1);
  for (const sPLineVertex* v = start; v->Next; v = v->Next) {
    const sPLineVertex* next = v->Next;
    Segment segment{v, next, std::fabs(v->Bulge) > kStraightBulge, {}, 0.0, 0.0, 0.0, 0.0, {}};
    double* box = segment.box;
    if (segment.arc) {
      CalcArcCentre(v, next, &segment.centre, &segment.radius);
      NearestOfferBox(v->Point, &next->Point, &segment.centre, segment.radius, box);
    } else {
      segment.dx = next->x - v->x;
      segment.dy = next->y - v->y;
      segment.lengthSquared = segment.dx * segment.dx + segment.dy * segment.dy;
      NearestOfferBox(v->Point, &next->Point, nullptr, 0.0, box);
    }
    // The segment is not pushed yet, so size() is its index: 0, 8 and 16 open runs, and
    // NearestPoint relies on run r beginning at segment 8r.
    if (segments_.size() % kRun == 0) runs_.push_back({box[0], box[1], box[2], box[3]});
    Box& run = runs_.back();
    run.box[0] = std::min(run.box[0], box[0]);
    run.box[1] = std::min(run.box[1], box[1]);
    run.box[2] = std::max(run.box[2], box[2]);
    run.box[3] = std::max(run.box[3], box[3]);
    // A NaN is lost by min and max, so the vertices are summed in too: a box
    // with anything not finite (or too large to sum) is never passed over.
    if (!std::isfinite(v->x + v->y + next->x + next->y + box[0] + box[1] + box[2] + box[3])) {
      // This must precede the push_back, which copies the segment. Later min and max cannot narrow
      // the run's infinities again.
      for (double* b : {box, run.box}) {
        b[0] = b[1] = -kInfinity;
        b[2] = b[3] = kInfinity;
      }
    }
    segments_.push_back(segment);
  }
}

template <typename Foot, typename Vertex>
void NearestOnStretch::Offer(const Segment& s, const sPoint* point, Foot&& foot, Vertex&& vertex) {
  const sPLineVertex* v = s.from;
  const sPLineVertex* next = s.to;
  if (s.arc) {
    // The point projects onto the arc when the circle's point towards it
    // lies strictly on the arc's side of the chord.
    if (point->x != s.centre.x || point->y != s.centre.y) {
      sPoint direction{point->x - s.centre.x, point->y - s.centre.y, 0.0};
      sPointNormalize2D(&direction);
      const sPoint onArc{s.centre.x + s.radius * direction.x, s.centre.y + s.radius * direction.y, 0.0};
      if (SideOfLine(&v->Point, &next->Point, &onArc) == (v->Bulge > 0.0 ? -1 : 1)) foot(onArc);
    }
    vertex(v);
    vertex(next);
    return;
  }
  // A segment of no length takes t = -1, which offers its vertices and avoids dividing by zero.
  const double t =
      s.lengthSquared > 0.0 ? ((point->x - v->x) * s.dx + (point->y - v->y) * s.dy) / s.lengthSquared : -1.0;
  if (t >= 0.0 && t <= 1.0) {
    foot(sPoint{v->x + t * s.dx, v->y + t * s.dy, v->z + t * (next->z - v->z)});
  } else {
    vertex(v);
    vertex(next);
  }
}

sPoint NearestOnStretch::NearestPoint(const sPoint* point) {
  double bound = kInfinity;
  // The initial SIZE_MAX fails this test. A hint of 5 looks at segments 4 to 7; only the bound is
  // set, so ties are still settled by the main scan's order.
  if (hint_ < segments_.size()) {
    const size_t last = std::min(segments_.size(), hint_ + 3);
    for (size_t i = hint_ > 0 ? hint_ - 1 : 0; i < last; ++i) {
      const double d2 = LeastOffered(segments_[i], point);
      if (d2 < bound) bound = d2;
    }
  }
  double bestD2 = 10.0 * Distance2DSQRD(&start_->Point, point);
  sPoint best = start_->Point;
  size_t winner = SIZE_MAX;
  // A foot wins only when nearer; a vertex at the same distance too.
  auto offerFoot = [&](const sPoint& foot) {
    const double d2 = Distance2DSQRD(&foot, point);
    if (d2 < bestD2) {
      bestD2 = d2;
      best = foot;
    }
  };
  auto offerVertex = [&](const sPLineVertex* vertex) {
    const double d2 = Distance2DSQRD(&vertex->Point, point);
    if (d2 <= bestD2) {
      bestD2 = d2;
      best = vertex->Point;
    }
  };
  for (size_t r = 0; r < runs_.size(); ++r) {
    // Strictly greater, because a vertex in a box at exactly the best distance may still replace
    // the answer.
    if (NearestBoxDistanceSquared(runs_[r].box, point->x, point->y) > std::min(bestD2, bound)) continue;
    const size_t end = std::min(segments_.size(), (r + 1) * kRun);
    for (size_t i = r * kRun; i < end; ++i) {
      const Segment& s = segments_[i];
      if (NearestBoxDistanceSquared(s.box, point->x, point->y) > std::min(bestD2, bound)) continue;
      const double held = bestD2;
      Offer(s, point, offerFoot, offerVertex);
      // A vertex that only ties changes best but not winner; the hint affects speed, not the
      // result.
      if (bestD2 != held) winner = i;
    }
  }
  hint_ = winner;
  return best;
}

// The least squared distance among the points the segment offers in
// NearestPoint, computed as there (a NaN is left out).
double NearestOnStretch::LeastOffered(const Segment& s, const sPoint* point) {
  double least = kInfinity;
  auto offer = [&](double d2) {
    if (d2 < least) least = d2;
  };
  Offer(
      s, point, [&](const sPoint& foot) { offer(Distance2DSQRD(&foot, point)); },
      [&](const sPLineVertex* vertex) { offer(Distance2DSQRD(&vertex->Point, point)); });
  return least;
}
