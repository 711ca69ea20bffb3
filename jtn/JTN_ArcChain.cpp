// A roundabout's fastest path as a chain of circular arcs of one radius.
#include "jtn/JTN_ArcChain.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "jtn/JTN_Utility.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
// The radii tried, in metres: up by the factor from the clearance until a
// couple fail after one fitted, then halved (on a log scale) a few times
// between the widest that fitted and the next that did not. The ladder is
// first tried so many steps up: most paths fit there.
constexpr double kWidestRadius = 150.0;
constexpr double kNarrowestRadius = 2.0;
constexpr double kRadiusFactor = 1.2;
constexpr int32_t kRefineSteps = 3;
constexpr int32_t kMissesAfterFit = 2;
constexpr int32_t kLadderAhead = 2;
// The path may run on the inner line from its start before the first arc,
// and onto it before its end after the last, up to the line's first bend
// sharper than this (radians) between two segments: the lead lines curve
// gently, then bend towards the island. Where an arm's mouth is narrow the
// turn has to wait for it to widen. The slides are searched to this
// precision (metres), in at most so many chains for a radius.
constexpr double kRunBend = 5.0 * kPi / 180.0;
constexpr double kSlidePrecision = 0.5;
constexpr int32_t kSlideTries = 10;
// Rounds that settle the feet of a single arc on a curving inner line.
constexpr int32_t kSingleRounds = 4;
// The centres tried for the arc round the island: a grid of this many steps
// each way across the disc the centre may lie in, then a pattern search to
// the precision (metres) from the best; the best few are tried in full. The
// room a centre leaves is measured on every so many vertices of the outer
// line.
constexpr int32_t kCentreGrid = 3;
constexpr double kCentrePrecision = 0.1;
constexpr int32_t kCentresTried = 3;
constexpr size_t kRoomStride = 3;
// How far, in metres, the path may run past a line or into the clearance.
constexpr double kTolerance = 0.01;
// The boundary lines are tested at vertices no further apart than this (in
// metres), and near its ends the path may lie on the inner line.
constexpr double kLineSpacing = 1.0;
constexpr double kInnerEndSkip = 3.0;
// An away arc never turns by more than half a turn; the arc round the island
// by no more than nearly a whole one.
constexpr double kMostAwaySweep = kPi;
constexpr double kMostRoundSweep = 1.9 * kPi;
// The drawn chain's straights have a vertex at least every metre.
constexpr double kStraightSpacing = 1.0;

struct V {
  double x, y;
};
V operator+(V a, V b) { return {a.x + b.x, a.y + b.y}; }
V operator-(V a, V b) { return {a.x - b.x, a.y - b.y}; }
V operator*(double k, V a) { return {k * a.x, k * a.y}; }
double Dot(V a, V b) { return a.x * b.x + a.y * b.y; }
double Cross(V a, V b) { return a.x * b.y - a.y * b.x; }
// Plain root of the sum of squares: the lengths here are far from overflow.
double Norm(V a) { return std::sqrt(a.x * a.x + a.y * a.y); }
V Dir(double t) { return {std::cos(t), std::sin(t)}; }
// The left normal of heading t.
V Left(double t) { return {-std::sin(t), std::cos(t)}; }
double Wrap(double a) {
  a = std::fmod(a, kTwoPi);
  return a < 0 ? a + kTwoPi : a;
}
V Of(const sPoint& p) { return {p.x, p.y}; }
sPoint To(V v) { return {v.x, v.y, 0.0}; }

// One piece in working form: a straight a-b, or an arc about c of radius r
// turning `turn` (+1 anticlockwise, -1 clockwise) by `sweep` from heading h.
struct Seg {
  V a, b, c;
  double r = 0.0, h = 0.0, sweep = 0.0;
  int32_t turn = 0;
  double length = 0.0;
  // Unit headings at both ends, and for an arc the unit radii to them.
  V ta{}, tb{}, ra{}, rb{};
};

// The point of a circle (centre c, radius r, turning `turn`) where a vehicle
// on it heads along t.
V OnCircle(V c, double r, int32_t turn, double t) { return c - (turn * r) * Left(t); }

// The unit heading of the common tangent leaving circle 1 and joining
// circle 2, each driven in its own turning sense: the line of centres turned
// by the angle whose sine is k. False when there is none (one circle inside
// the other's reach).
bool TangentDir(V c1, int32_t s1, double r1, V c2, int32_t s2, double r2, V* heading) {
  const V d = c2 - c1;
  const double D = Norm(d);
  if (D <= 0.0) return false;
  const double k = (s2 * r2 - s1 * r1) / D;
  if (std::fabs(k) > 1.0) return false;
  const double c = std::sqrt(1.0 - k * k);
  *heading = (1.0 / D) * V{d.x * c + d.y * k, d.y * c - d.x * k};
  return true;
}

// That tangent's heading as an angle and its two ends.
bool Tangent(V c1, int32_t s1, double r1, V c2, int32_t s2, double r2, double* heading, V* p1, V* p2) {
  V u{};
  if (!TangentDir(c1, s1, r1, c2, s2, r2, &u)) return false;
  const double t = std::atan2(u.y, u.x);
  *heading = t;
  *p1 = OnCircle(c1, r1, s1, t);
  *p2 = OnCircle(c2, r2, s2, t);
  return true;
}

Seg Straight(V a, V b) {
  Seg s;
  s.a = a;
  s.b = b;
  s.h = std::atan2(b.y - a.y, b.x - a.x);
  s.length = Norm(b - a);
  s.ta = s.tb = Dir(s.h);
  return s;
}

Seg Arc(V c, double r, int32_t turn, double h, double sweep) {
  Seg s;
  s.c = c;
  s.r = r;
  s.turn = turn;
  s.h = h;
  s.sweep = sweep;
  s.a = OnCircle(c, r, turn, h);
  s.b = OnCircle(c, r, turn, h + turn * sweep);
  s.length = r * sweep;
  s.ta = Dir(h);
  s.tb = Dir(h + turn * sweep);
  s.ra = (1.0 / r) * (s.a - c);
  s.rb = (1.0 / r) * (s.b - c);
  return s;
}

// Whether the direction q from an arc's centre lies within the angle it
// turns through.
bool InSweep(const Seg& s, V q) {
  // Up to half a turn the arc's angle is the wedge between its end radii
  // (on the side of their sum); beyond it, everything but the wedge between
  // them the other way round.
  if (s.sweep <= kPi)
    return s.turn * Cross(s.ra, q) >= 0.0 && s.turn * Cross(q, s.rb) >= 0.0 && Dot(q, s.ra + s.rb) >= 0.0;
  return !(s.turn * Cross(s.rb, q) > 0.0 && s.turn * Cross(q, s.ra) > 0.0);
}

// The distance from p to the piece.
double DistanceTo(const Seg& s, V p) {
  if (s.r <= 0.0) {
    const V d = s.b - s.a;
    const double l2 = Dot(d, d);
    const double t = l2 > 0.0 ? std::clamp(Dot(p - s.a, d) / l2, 0.0, 1.0) : 0.0;
    return Norm(p - (s.a + t * d));
  }
  const V q = p - s.c;
  if (Norm(q) > 0.0 && InSweep(s, q)) return std::fabs(Norm(q) - s.r);
  return std::min(Norm(p - s.a), Norm(p - s.b));
}

// The vertices of a line, with no two further apart than `spacing`.
std::vector<V> Dense(const sPLine* line, double spacing) {
  std::vector<V> out;
  for (const sPLineVertex* v = line->FirstVertex; v; v = v->Next) {
    const V p{v->x, v->y};
    if (!out.empty()) {
      const V q = out.back();
      const double d = Norm(p - q);
      if (d <= 0.0) continue;
      const int32_t steps = static_cast<int32_t>(std::min(1000.0, std::ceil(d / spacing)));
      for (int32_t k = 1; k < steps; ++k) out.push_back(q + (static_cast<double>(k) / steps) * (p - q));
    }
    out.push_back(p);
  }
  return out;
}

// A point on the inner line where the path leaves it or joins it: its
// segment, the segment's heading and how far the line turns between it and
// the line's nearer end.
struct Foot {
  V p{};
  double h = 0.0, turned = 0.0;
  size_t k = 0;
};

class Search {
 public:
  Search(const ArcChainCorridor& c, std::vector<V> outer, std::vector<V> inner)
      : m_(c.Unit),
        outer_(std::move(outer)),
        inner_(std::move(inner)),
        centre_(Of(c.Centre)),
        clear_(c.Clearance),
        extension_(c.Extension) {
    start_ = inner_.front();
    end_ = inner_.back();
    // The island's side of the path: the side of the inner line it lies on
    // where the line passes nearest it (the line runs round its clearance
    // there; at the start a lead line may point nearly at it). The arc round
    // it turns that way, the away arcs the other.
    double nearest = std::numeric_limits<double>::infinity();
    for (size_t k = 0; k + 1 < inner_.size(); ++k) {
      const V d = inner_[k + 1] - inner_[k];
      const double l2 = Dot(d, d);
      const double t = l2 > 0.0 ? std::clamp(Dot(centre_ - inner_[k], d) / l2, 0.0, 1.0) : 0.0;
      const V off = centre_ - (inner_[k] + t * d);
      if (l2 > 0.0 && Norm(off) < nearest) {
        nearest = Norm(off);
        sig_ = Cross(d, off) > 0.0 ? 1 : -1;
      }
    }
    for (const auto& [line, along] : {std::pair{&outer_, &outerAlong_}, std::pair{&inner_, &innerAlong_}}) {
      along->assign(line->size(), 0.0);
      for (size_t i = 1; i < line->size(); ++i) (*along)[i] = (*along)[i - 1] + Norm((*line)[i] - (*line)[i - 1]);
    }
    // The room test runs on a few of the outer line's vertices: it only
    // ranks centres, and the full test of a chain uses them all.
    for (size_t i = 0; i < outer_.size(); i += kRoomStride) outerByDistance_.push_back(outer_[i]);
    std::sort(outerByDistance_.begin(), outerByDistance_.end(),
              [&](const V& a, const V& b) { return Norm(a - centre_) < Norm(b - centre_); });
    for (const V& p : outerByDistance_) outerDistance_.push_back(Norm(p - centre_));
    // The inner line's segment headings and how far it has turned by each
    // (the chain turns as far in all, not a whole turn more or less: a loop
    // round the island), and how far from each end it runs before its first
    // bend: the path may follow it that far.
    const size_t segments = inner_.size() - 1;
    heading_.resize(segments);
    turned_.assign(segments, 0.0);
    for (size_t k = 0; k < segments; ++k) {
      const V d = inner_[k + 1] - inner_[k];
      heading_[k] = std::atan2(d.y, d.x);
      if (k > 0) {
        const V a = inner_[k] - inner_[k - 1];
        const double bend = std::atan2(Cross(a, d), Dot(a, d));
        turned_[k] = turned_[k - 1] + bend;
      }
    }
    turn_ = turned_[segments - 1];
    h0_ = heading_.front();
    hE_ = heading_.back();
    const double total = innerAlong_.back();
    startRun_ = total;
    for (size_t k = 1; k < segments; ++k)
      if (std::fabs(turned_[k] - turned_[k - 1]) > kRunBend) {
        startRun_ = innerAlong_[k];
        break;
      }
    endRun_ = total;
    for (size_t k = segments - 1; k >= 1; --k)
      if (std::fabs(turned_[k] - turned_[k - 1]) > kRunBend) {
        endRun_ = total - innerAlong_[k];
        break;
      }
  }

  bool Run(std::vector<Seg>* chain, double* radius) {
    // Upwards from the clearance radius (or the narrowest) until a couple of
    // radii in a row fail after one fitted: a chain a little wider than the
    // widest that fits may fail where a much wider one, swinging out
    // further, fits again only by luck of the lines' vertices. Where the
    // radius a few steps up fits, the steps below it are not tried.
    double fitted = 0.0, failed = 0.0;
    int32_t misses = 0;
    std::vector<Seg> found;
    double start = std::max(kNarrowestRadius * m_, clear_);
    double ahead = start;
    for (int32_t k = 0; k < kLadderAhead; ++k) ahead *= kRadiusFactor;
    if (ahead <= kWidestRadius * m_ && Fits(ahead, &found)) {
      fitted = ahead;
      *chain = found;
      start = ahead * kRadiusFactor;
    }
    for (double r = start; r <= kWidestRadius * m_; r *= kRadiusFactor) {
      if (Fits(r, &found)) {
        fitted = r;
        *chain = found;
        misses = 0;
        failed = 0.0;
      } else if (fitted > 0.0) {
        if (failed == 0.0) failed = r;
        if (++misses >= kMissesAfterFit) break;
      }
    }
    if (fitted == 0.0) {
      // Narrower than the clearance: downwards to the narrowest.
      for (double r = std::max(kNarrowestRadius * m_, clear_) / kRadiusFactor; r >= kNarrowestRadius * m_;
           r /= kRadiusFactor) {
        if (Fits(r, &found)) {
          fitted = r;
          *chain = found;
          failed = r * kRadiusFactor;
          break;
        }
      }
    }
    if (fitted == 0.0) return false;
    for (int32_t i = 0; i < kRefineSteps && failed > 0.0; ++i) {
      const double mid = std::sqrt(fitted * failed);
      if (Fits(mid, &found)) {
        fitted = mid;
        *chain = found;
      } else {
        failed = mid;
      }
    }
    *radius = fitted;
    return true;
  }

 private:
  // A chain of radius r: a single arc where one fits, else the slides start
  // at none. Where the chain runs past the outer line in its first two
  // thirds, its first arc started too soon (the mouth is too narrow for it
  // there) and the slide grows; past the inner line, it started too late to
  // clear the line's bend towards the island and the slide shrinks: halving
  // the range each time. Likewise the last arc for a miss in the last two
  // thirds (so a miss in the middle third moves both). Where neither chain
  // can be made at all, the two slides are brought to the same fraction of
  // their runs once.
  bool Fits(double r, std::vector<Seg>* chain) {
    double uLo = 0.0, uHi = startRun_, u = 0.0;
    double wLo = 0.0, wHi = endRun_, w = 0.0;
    const double precision = kSlidePrecision * m_;
    bool balanced = false;
    missed_ = false;
    if (Single(r, chain) && Clear(*chain)) return true;
    for (int32_t step = 0; step < kSlideTries; ++step) {
      missed_ = false;
      const bool same = Same(r, u, w, chain);
      if (same && Clear(*chain)) return true;
      const bool sameMissed = missed_;
      const double sameAt = missAt_, sameTotal = missTotal_;
      const bool sameOuter = missOuter_;
      missed_ = false;
      if (Round(r, u, w, chain)) return true;
      if (!missed_ && sameMissed) {
        missed_ = true;
        missAt_ = sameAt;
        missTotal_ = sameTotal;
        missOuter_ = sameOuter;
      }
      if (!missed_) {
        // Neither chain could be made: one end slid too far for the other.
        // Bring both to the same fraction of their runs, once.
        if (balanced || startRun_ <= 0.0 || endRun_ <= 0.0) break;
        balanced = true;
        const double f = 0.5 * (u / startRun_ + w / endRun_);
        u = f * startRun_;
        w = f * endRun_;
        uLo = std::min(uLo, u);
        uHi = std::max(uHi, u);
        wLo = std::min(wLo, w);
        wHi = std::max(wHi, w);
        continue;
      }
      if (missAt_ < 0.0) break;
      const bool early = 3 * missAt_ < 2 * missTotal_;
      const bool late = 3 * missAt_ > missTotal_;
      bool moved = false;
      if (early && uHi - uLo >= precision) {
        (missOuter_ ? uLo : uHi) = u;
        u = 0.5 * (uLo + uHi);
        moved = true;
      }
      if (late && wHi - wLo >= precision) {
        (missOuter_ ? wLo : wHi) = w;
        w = 0.5 * (wLo + wHi);
        moved = true;
      }
      if (!moved) break;
    }
    chain->clear();
    return false;
  }

  // Whether a chain whose arcs turn by `turn` in all, between feet that
  // have turned so far along the inner line, winds round the island as the
  // line does.
  bool Winds(double turn, const Foot& from, const Foot& to) const {
    return std::fabs(turn + from.turned + to.turned - turn_) < kPi;
  }

  // The point `u` along the inner line from its start, the heading of its
  // segment and how far the line has turned by then.
  Foot StartFoot(double u) const {
    const size_t k = SegmentAt(u);
    Foot f;
    f.k = k;
    f.p = PointOn(k, u);
    f.h = heading_[k];
    f.turned = turned_[k];
    return f;
  }
  // The point `w` back along the inner line from its end, and how far the
  // line turns from there to its end.
  Foot EndFoot(double w) const {
    const double at = innerAlong_.back() - w;
    const size_t k = SegmentAt(at);
    Foot f;
    f.k = k;
    f.p = PointOn(k, at);
    f.h = heading_[k];
    f.turned = turn_ - turned_[k];
    return f;
  }
  size_t SegmentAt(double at) const {
    const auto it = std::upper_bound(innerAlong_.begin(), innerAlong_.end(), at);
    const size_t k = it == innerAlong_.begin() ? 0 : static_cast<size_t>(it - innerAlong_.begin()) - 1;
    return std::min(k, heading_.size() - 1);
  }
  V PointOn(size_t k, double at) const {
    const double l = innerAlong_[k + 1] - innerAlong_[k];
    const double t = l > 0.0 ? std::clamp((at - innerAlong_[k]) / l, 0.0, 1.0) : 0.0;
    return inner_[k] + t * (inner_[k + 1] - inner_[k]);
  }
  V Centre(double r, const Foot& f) const { return f.p - (sig_ * r) * Left(f.h); }

  // Appends straights along the inner line from a to b (a before b),
  // through its vertices between, one straight per run of segments that
  // head the same way.
  void Along(V a, size_t ka, V b, size_t kb, std::vector<Seg>* chain) const {
    V from = a;
    for (size_t k = ka + 1; k <= kb; ++k) {
      if (std::fabs(heading_[k] - heading_[k - 1]) <= 1e-9) continue;
      if (Norm(inner_[k] - from) > 0.0) chain->push_back(Straight(from, inner_[k]));
      from = inner_[k];
    }
    if (Norm(b - from) > 0.0) chain->push_back(Straight(from, b));
  }
  void Open(const Foot& f, std::vector<Seg>* chain) const {
    chain->clear();
    chain->push_back(Straight(start_ - extension_ * Dir(h0_), start_));
    Along(start_, 0, f.p, f.k, chain);
  }
  void Close(const Foot& f, std::vector<Seg>* chain) const {
    Along(f.p, f.k, end_, heading_.size() - 1, chain);
    chain->push_back(Straight(end_, end_ + extension_ * Dir(hE_)));
  }

  // One away arc tangent to the inner line at both feet, the path on the
  // line before and after it: the widest turn a single bend allows. The
  // feet are found as where the lines of their segments hold the arc,
  // settled over a few rounds where the line curves.
  bool Single(double r, std::vector<Seg>* chain) const {
    double u = 0.0, w = 0.0;
    Foot fs = StartFoot(u), fe = EndFoot(w);
    for (int32_t round = 0; round < kSingleRounds; ++round) {
      const V ts = Dir(fs.h), te = Dir(fe.h);
      const double det = Cross(ts, te);
      if (std::fabs(det) < 1e-9) return false;
      // centre(fs) + du ts = centre(fe) - dw te.
      const V rhs = Centre(r, fe) - Centre(r, fs);
      u += Cross(rhs, te) / det;
      w += Cross(ts, rhs) / det;
      if (u < 0.0 || w < 0.0 || u > startRun_ || w > endRun_) return false;
      fs = StartFoot(u);
      fe = EndFoot(w);
    }
    if (Norm(Centre(r, fs) - Centre(r, fe)) > kTolerance * m_) return false;
    const double sweep = Wrap(-sig_ * (fe.h - fs.h));
    if (sweep > kMostAwaySweep || !Winds(-sig_ * sweep, fs, fe)) return false;
    Open(fs, chain);
    chain->push_back(Arc(Centre(r, fs), r, -sig_, fs.h, sweep));
    Close(fe, chain);
    return true;
  }

  // Away arc, straight, away arc.
  bool Same(double r, double u, double w, std::vector<Seg>* chain) const {
    const Foot fs = StartFoot(u), fe = EndFoot(w);
    const V c1 = Centre(r, fs), c3 = Centre(r, fe);
    double t = 0.0;
    V p1{}, p2{};
    if (!Tangent(c1, -sig_, r, c3, -sig_, r, &t, &p1, &p2)) return false;
    const double a1 = Wrap(-sig_ * (t - fs.h)), a3 = Wrap(-sig_ * (fe.h - t));
    if (a1 > kMostAwaySweep || a3 > kMostAwaySweep || !Winds(-sig_ * (a1 + a3), fs, fe)) return false;
    Open(fs, chain);
    chain->push_back(Arc(c1, r, -sig_, fs.h, a1));
    chain->push_back(Straight(p1, p2));
    chain->push_back(Arc(c3, r, -sig_, t, a3));
    Close(fe, chain);
    return true;
  }

  // Away arc, tangent, arc round the island about c, tangent, away arc.
  bool Three(double r, double rho, V c, double u, double w, std::vector<Seg>* chain) const {
    const Foot fs = StartFoot(u), fe = EndFoot(w);
    const V c1 = Centre(r, fs), c3 = Centre(r, fe);
    double t1 = 0.0, t2 = 0.0;
    V p1{}, p2{}, p3{}, p4{};
    if (!Tangent(c1, -sig_, r, c, sig_, rho, &t1, &p1, &p2)) return false;
    if (!Tangent(c, sig_, rho, c3, -sig_, r, &t2, &p3, &p4)) return false;
    const double a1 = Wrap(-sig_ * (t1 - fs.h)), a2 = Wrap(sig_ * (t2 - t1)), a3 = Wrap(-sig_ * (fe.h - t2));
    if (a1 > kMostAwaySweep || a3 > kMostAwaySweep || a2 > kMostRoundSweep || !Winds(sig_ * (a2 - a1 - a3), fs, fe))
      return false;
    Open(fs, chain);
    chain->push_back(Arc(c1, r, -sig_, fs.h, a1));
    chain->push_back(Straight(p1, p2));
    chain->push_back(Arc(c, rho, sig_, t1, a2));
    chain->push_back(Straight(p3, p4));
    chain->push_back(Arc(c3, r, -sig_, t2, a3));
    Close(fe, chain);
    return true;
  }

  // How much room the arc round the island about c leaves: the least of the
  // gaps to the away arcs' circles (a tangent needs them apart) and of the
  // outer line's vertices beyond the arc, over the stretch the arc turns
  // through. Negative when it cannot fit.
  double Room(double r, double rho, V c, V c1, V c3) const {
    double room = std::min(Norm(c - c1), Norm(c - c3)) - (r + rho);
    if (room < 0.0) return room;
    V u1{}, u2{};
    if (!TangentDir(c1, -sig_, r, c, sig_, rho, &u1) || !TangentDir(c, sig_, rho, c3, -sig_, r, &u2)) return -1.0;
    // The arc's angle about c, as a piece for the wedge test: its end radii
    // are the tangents' headings turned a quarter away from the island's
    // side; the test tells its sweep apart only as up to half a turn or more.
    Seg arc;
    arc.turn = sig_;
    arc.sweep = sig_ * Cross(u1, u2) >= 0.0 ? kPi : kTwoPi;
    arc.ra = (-sig_ * 1.0) * V{-u1.y, u1.x};
    arc.rb = (-sig_ * 1.0) * V{-u2.y, u2.x};
    // Only vertices within rho + room of c can shrink the room, and those
    // lie within that and c's offset of the island's centre; the outer
    // line's vertices are held nearest that centre first.
    const double off = Norm(c - centre_);
    double within = rho + room, within2 = within * within, last = off + within;
    for (size_t i = 0; i < outerByDistance_.size() && outerDistance_[i] <= last; ++i) {
      const V q = outerByDistance_[i] - c;
      const double d2 = Dot(q, q);
      if (d2 >= within2 || !InSweep(arc, q)) continue;
      room = std::min(room, std::sqrt(d2) - rho);
      within = rho + room;
      within2 = within * within;
      last = off + within;
    }
    return room;
  }

  // The chain with an arc round the island: the centres with the most room
  // from a grid over the disc about the island's centre where the arc's
  // circle holds the clearance circle, refined, tried in full in turn.
  bool Round(double r, double u, double w, std::vector<Seg>* chain) {
    const double rho = std::max(r, clear_);
    const double reach = rho - clear_;
    const V c1 = Centre(r, StartFoot(u)), c3 = Centre(r, EndFoot(w));
    const int32_t n = reach > 0.0 ? kCentreGrid : 0;
    // A pattern search from a centre.
    auto polish = [&](V* best, double* bestRoom) {
      for (double step = n ? reach / n : 0.0; step > kCentrePrecision * m_;) {
        bool moved = false;
        for (const V d : {V{1, 0}, V{-1, 0}, V{0, 1}, V{0, -1}}) {
          V c = *best + step * d;
          const double off = Norm(c - centre_);
          if (off > reach) c = centre_ + (reach / off) * (c - centre_);
          const double room = Room(r, rho, c, c1, c3);
          if (room > *bestRoom) {
            *bestRoom = room;
            *best = c;
            moved = true;
          }
        }
        if (!moved) step /= 2;
      }
    };
    // The centre that fitted the last radius tried moves little with it:
    // polished, it usually fits again without the grid.
    if (warm_) {
      V best = lastCentre_;
      const double off = Norm(best - centre_);
      if (off > reach) best = off > 0.0 ? centre_ + (reach / off) * (best - centre_) : centre_;
      double bestRoom = Room(r, rho, best, c1, c3);
      polish(&best, &bestRoom);
      if (bestRoom >= 0.0 && Three(r, rho, best, u, w, chain) && Clear(*chain)) {
        lastCentre_ = best;
        return true;
      }
    }
    candidates_.clear();
    double bestRoom = -std::numeric_limits<double>::infinity();
    V best = centre_;
    for (int32_t i = -n; i <= n; ++i)
      for (int32_t j = -n; j <= n; ++j) {
        if (i * i + j * j > n * n) continue;
        const V c = n ? centre_ + (reach / n) * V{static_cast<double>(i), static_cast<double>(j)} : centre_;
        const double room = Room(r, rho, c, c1, c3);
        if (room >= 0.0) candidates_.push_back({room, c});
        if (room > bestRoom) {
          bestRoom = room;
          best = c;
        }
      }
    polish(&best, &bestRoom);
    if (bestRoom >= 0.0) candidates_.push_back({std::numeric_limits<double>::infinity(), best});
    std::sort(candidates_.begin(), candidates_.end(),
              [](const Candidate& a, const Candidate& b) { return a.room > b.room; });
    const size_t tried = std::min<size_t>(candidates_.size(), kCentresTried);
    for (size_t k = 0; k < tried; ++k)
      if (Three(r, rho, candidates_[k].centre, u, w, chain) && Clear(*chain)) {
        lastCentre_ = candidates_[k].centre;
        warm_ = true;
        return true;
      }
    return false;
  }

  // Whether the chain keeps out of the clearance circle, keeps every
  // vertex of the outer line on its far side from the island and every
  // vertex of the inner line on the island's side (but near its ends, where
  // it runs on the inner line), each to within the tolerance.
  bool Clear(const std::vector<Seg>& chain) const {
    const double tolerance = kTolerance * m_;
    for (const Seg& s : chain)
      if (DistanceTo(s, centre_) < clear_ - tolerance) return Miss(-1.0, 0.0, false);
    double total = 0.0;
    // Only a vertex within the line spacing of the chain's box can lie on
    // its wrong side: the chain starts on the inner line between the two,
    // so it reaches a wrong side only across a segment of a line.
    double x0 = std::numeric_limits<double>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
    auto take = [&](V p) {
      x0 = std::min(x0, p.x);
      y0 = std::min(y0, p.y);
      x1 = std::max(x1, p.x);
      y1 = std::max(y1, p.y);
    };
    for (const Seg& s : chain) {
      total += s.length;
      take(s.a);
      take(s.b);
      if (s.r <= 0.0) continue;
      // The arc's points furthest east, north, west and south, where it
      // turns through them.
      const double start = s.h - s.turn * kPi / 2;
      for (int32_t q = 0; q < 4; ++q) {
        const double angle = q * kPi / 2;
        if (Wrap(s.turn * (angle - start)) <= s.sweep) take(s.c + s.r * Dir(angle));
      }
    }
    const double margin = kLineSpacing * m_ + tolerance;
    auto near = [&](V p) {
      return p.x >= x0 - margin && p.x <= x1 + margin && p.y >= y0 - margin && p.y <= y1 + margin;
    };
    // Where along the chain the nearest point to a vertex lies: the piece,
    // how far along the chain it starts and where on it. The distance along
    // is worked out only where it decides (the piece straddles a limit) or
    // is reported: on an arc it takes an angle.
    struct Nearest {
      const Seg* on = nullptr;
      double before = 0.0;
      double t = 0.0;  // along a straight: the fraction; on an arc: -1 at its start, 2 at its end, else inside
    };
    auto alongChain = [](V p, const Nearest& n) {
      if (!n.on) return 0.0;
      if (n.on->r <= 0.0) return n.before + n.t * n.on->length;
      if (n.t < 0.0 || n.t > 1.0) return n.before + (n.t > 1.0 ? n.on->length : 0.0);
      const V q = p - n.on->c;
      const double rel = Wrap(n.on->turn * std::atan2(Cross(n.on->ra, q), Dot(n.on->ra, q)));
      return n.before + std::min(rel, n.on->sweep) * n.on->r;
    };
    // The signed distance from p to the chain (left positive) and where its
    // nearest point lies.
    auto side = [&](V p, Nearest* nearest) {
      double best = std::numeric_limits<double>::infinity(), signedDistance = 0.0, before = 0.0, bestBefore = 0.0;
      const Seg* on = nullptr;
      double onT = 0.0;
      for (const Seg& s : chain) {
        if (s.r <= 0.0) {
          const V d = s.b - s.a;
          const double t = s.length > 0.0 ? std::clamp(Dot(p - s.a, d) / (s.length * s.length), 0.0, 1.0) : 0.0;
          const V f = s.a + t * d;
          const double e = Norm(p - f);
          if (e < best) {
            best = e;
            signedDistance = Cross(s.ta, p - f) >= 0.0 ? e : -e;
            on = &s;
            onT = t;
            bestBefore = before;
          }
        } else {
          const V q = p - s.c;
          const double n = Norm(q);
          // No point of an arc lies nearer than its circle.
          if (std::fabs(n - s.r) < best) {
            if (n > 0.0 && InSweep(s, q)) {
              best = std::fabs(n - s.r);
              signedDistance = s.turn * (s.r - n);
              on = &s;
              onT = 0.5;
              bestBefore = before;
            } else {
              const double ea = Norm(p - s.a), eb = Norm(p - s.b);
              if (std::min(ea, eb) < best) {
                const bool toEnd = eb < ea;
                best = toEnd ? eb : ea;
                signedDistance = Cross(toEnd ? s.tb : s.ta, p - (toEnd ? s.b : s.a)) >= 0.0 ? best : -best;
                on = &s;
                onT = toEnd ? 2.0 : -1.0;
                bestBefore = before;
              }
            }
          }
        }
        before += s.length;
      }
      *nearest = Nearest{on, bestBefore, onT};
      return on ? signedDistance : 0.0;
    };
    // Left of the path is positive: the island lies on side sig. A vertex
    // clear of the chain on its own side by d lets the line's next vertices
    // within d - tolerance along it pass untested: the line cannot reach the
    // chain, let alone cross it, before then.
    const double skip = kInnerEndSkip * m_;
    auto scan = [&](const std::vector<V>& line, const std::vector<double>& along, bool outer) {
      const int32_t want = outer ? -sig_ : sig_;
      for (size_t i = 0; i < line.size();) {
        const V p = line[i];
        if (!near(p)) {
          ++i;
          continue;
        }
        Nearest nearest;
        const double d = side(p, &nearest);
        // Counted where the nearest point lies inside the chain (the outer
        // line) or away from its ends (the inner line).
        auto counts = [&](double at) { return outer ? at > 0.0 && at < total : at >= skip && at <= total - skip; };
        bool counted = false;
        if (nearest.on) {
          const double lo = nearest.before, hi = nearest.before + nearest.on->length;
          counted = counts(lo) && counts(hi) ? true : counts(alongChain(p, nearest));
        } else {
          counted = counts(0.0);
        }
        if (counted && -want * d > tolerance) return Miss(alongChain(p, nearest), total, outer);
        size_t next = i + 1;
        if (counted && want * d > tolerance) {
          const double reach = along[i] + want * d - tolerance;
          while (next < line.size() && along[next] < reach) ++next;
        }
        i = next;
      }
      return true;
    };
    return scan(outer_, outerAlong_, true) && scan(inner_, innerAlong_, false);
  }

  // Notes where along the chain the first chain that failed ran past a line
  // (-1 into the clearance circle) and which; false.
  bool Miss(double at, double total, bool outer) const {
    if (!missed_) {
      missed_ = true;
      missAt_ = at;
      missTotal_ = total;
      missOuter_ = outer;
    }
    return false;
  }

  struct Candidate {
    double room;
    V centre;
  };

  double m_;
  std::vector<V> outer_, inner_, outerByDistance_;
  std::vector<double> outerDistance_, outerAlong_, innerAlong_;
  V centre_;
  double clear_, extension_;
  V start_{}, end_{};
  double h0_ = 0.0, hE_ = 0.0;
  int32_t sig_ = 1;
  double turn_ = 0.0;
  std::vector<double> heading_, turned_;
  double startRun_ = 0.0, endRun_ = 0.0;
  std::vector<Candidate> candidates_;
  bool warm_ = false;
  V lastCentre_{};
  mutable bool missed_ = false;
  mutable double missAt_ = 0.0, missTotal_ = 0.0;
  mutable bool missOuter_ = false;
};

}  // namespace

bool ArcChain::Build(const ArcChainCorridor& corridor) {
  pieces_.clear();
  radius_ = 0.0;
  if (!corridor.Outer || !corridor.Inner || !(corridor.Unit > 0.0)) return false;
  const double spacing = kLineSpacing * corridor.Unit;
  std::vector<V> outer = Dense(corridor.Outer, spacing);
  const V centre = Of(corridor.Centre);
  for (V& p : outer) {
    const double d = Norm(p - centre);
    if (d > 0.0 && d < corridor.OuterRing) p = centre + (corridor.OuterRing / d) * (p - centre);
  }
  std::vector<V> inner = Dense(corridor.Inner, spacing);
  if (outer.size() < 2 || inner.size() < 2) return false;
  Search search(corridor, std::move(outer), std::move(inner));
  std::vector<Seg> chain;
  double radius = 0.0;
  if (!search.Run(&chain, &radius)) return false;
  for (const Seg& s : chain) {
    Piece p;
    p.Start = To(s.a);
    p.End = To(s.b);
    p.Centre = To(s.c);
    p.Radius = s.r;
    p.Heading = s.h;
    p.Sweep = s.turn * s.sweep;
    pieces_.push_back(p);
  }
  radius_ = radius;
  unit_ = corridor.Unit;
  return true;
}

bool ArcChain::AppendPathTo(sPLine* polyline, double spacing) const {
  if (!polyline || pieces_.empty() || !(spacing > 0.0)) return false;
  AppendPolylineVertex(polyline, &pieces_.front().Start, false);
  for (const Piece& p : pieces_) {
    const double length = p.Radius > 0.0 ? p.Radius * std::fabs(p.Sweep) : Norm(Of(p.End) - Of(p.Start));
    if (!(length > 0.0)) continue;
    // Straights need no more than a vertex a metre; arcs every `spacing`.
    const double step = p.Radius > 0.0 ? spacing : std::max(spacing, kStraightSpacing * unit_);
    const int32_t steps = static_cast<int32_t>(std::clamp(std::ceil(length / step), 1.0, 100000.0));
    const int32_t turn = p.Sweep >= 0.0 ? 1 : -1;
    for (int32_t k = 1; k < steps; ++k) {
      const double f = static_cast<double>(k) / steps;
      const sPoint q = p.Radius > 0.0 ? To(OnCircle(Of(p.Centre), p.Radius, turn, p.Heading + p.Sweep * f))
                                      : To(Of(p.Start) + f * (Of(p.End) - Of(p.Start)));
      AppendPolylineVertex(polyline, &q, false);
    }
    AppendPolylineVertex(polyline, &p.End, false);
  }
  return true;
}

bool ArcChain::AppendConstructionTo(sPLine* polyline) const {
  if (!polyline || pieces_.empty()) return false;
  for (const Piece& p : pieces_) {
    AppendPolylineVertex(polyline, &p.Start, false);
    if (p.Radius > 0.0) AppendPolylineVertex(polyline, &p.Centre, false);
  }
  AppendPolylineVertex(polyline, &pieces_.back().End, false);
  return true;
}
