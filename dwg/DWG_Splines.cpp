#include "dwg/DWG_Splines.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <string_view>

#include "dwg/DWG_Circles.h"
#include "lib_geom.h"
#include "platform/textfile.h"

namespace {

constexpr double kMarkerSize = 500000.0;     // internal units
constexpr double kNearness = 1000.0;         // internal units
constexpr size_t kExportPathChars = 32768;   // the longest path a file can be written to

sPoint* NewPoints(uint64_t n) {
  if (n == 0 || n > UINT32_MAX) return nullptr;
  return new (std::nothrow) sPoint[static_cast<size_t>(n)]();
}

double PlanDistance(const sPoint& a, const sPoint& b) { return Distance2D(&a, &b); }

}  // namespace

// ------------------------------------------------------------------ cSpline

cSpline::cSpline(double DB2DU) : DB2DU_(DB2DU) {}

cSpline::~cSpline() { Release(); }

bool cSpline::MakeSpline(int32_t, const sPoint*, int32_t, int32_t) { return false; }

bool cSpline::AllocateSpline(int32_t resolution) {
  Release();
  if (resolution < 0) return false;
  const uint64_t size = static_cast<uint64_t>(resolution) + growthStep_;
  points_ = NewPoints(size);
  if (!points_) return false;
  capacity_ = static_cast<uint32_t>(size);
  return true;
}

bool cSpline::AllocateSplineToFill(int32_t resolution) {
  Release();
  if (resolution < 0) return false;
  const uint64_t size = static_cast<uint64_t>(resolution) + growthStep_;
  if (size == 0 || size > UINT32_MAX) return false;
  points_ = new (std::nothrow) sPoint[static_cast<size_t>(size)];
  if (!points_) return false;
  std::fill(points_ + resolution, points_ + size, sPoint{0.0, 0.0, 0.0});
  capacity_ = static_cast<uint32_t>(size);
  return true;
}

bool cSpline::AddPoint(double x, double y, bool bAddToEnd) {
  if (static_cast<uint64_t>(count_) + 1 >= capacity_) {
    const uint64_t size = static_cast<uint64_t>(capacity_) + growthStep_;
    sPoint* grown = NewPoints(size);
    if (!grown) return false;
    for (uint32_t i = 0; i < count_; ++i) grown[i] = points_[i];
    delete[] points_;
    points_ = grown;
    capacity_ = static_cast<uint32_t>(size);
  }
  if (bAddToEnd) {
    points_[count_] = sPoint{x, y, 0.0};
  } else {
    for (uint32_t i = count_; i > 0; --i) points_[i] = points_[i - 1];
    points_[0] = sPoint{x, y, 0.0};
  }
  ++count_;
  return true;
}

bool cSpline::AddPoint(const sPoint* point, bool bAddToEnd) {
  if (!point) return false;
  return AddPoint(point->x, point->y, bAddToEnd);
}

bool cSpline::AddPoint(const sPoint& point, bool bAddToEnd) { return AddPoint(point.x, point.y, bAddToEnd); }

bool cSpline::AddMarker() {
  if (count_ == 0) return false;
  const double x = points_[count_ - 1].x;
  const double y = points_[count_ - 1].y;
  const double s = DB2DU_ * kMarkerSize;
  const double corners[6][2] = {{x, y + s}, {x - s, y}, {x, y - s}, {x + s, y}, {x, y + s}, {x, y}};
  for (const auto& c : corners)
    if (!AddPoint(c[0], c[1], true)) return false;
  return true;
}

void cSpline::Release() {
  delete[] points_;
  points_ = nullptr;
  capacity_ = 0;
  count_ = 0;
}

bool cSpline::Import(const sPoint* points, int32_t n) {
  if (!points || n <= 0) return false;
  const uint64_t size = static_cast<uint64_t>(n) + growthStep_;
  sPoint* copy = NewPoints(size);
  if (!copy) return false;
  for (int32_t i = 0; i < n; ++i) copy[i] = points[i];
  Release();
  points_ = copy;
  capacity_ = static_cast<uint32_t>(size);
  count_ = static_cast<uint32_t>(n);
  return true;
}

bool cSpline::Import(const cSpline& other) {
  if (&other == this) return true;
  return Import(other.points_, static_cast<int32_t>(other.count_));
}

bool cSpline::TakePoints(cSpline& other) {
  if (&other == this) return true;
  // Import's copy has room for the count plus this spline's growth step and
  // zeros beyond the count: an array made by AllocateSpline for exactly the
  // points written is that already.
  bool zeroTail = other.points_ && other.count_ > 0 && other.growthStep_ == growthStep_ &&
                  static_cast<uint64_t>(other.capacity_) == static_cast<uint64_t>(other.count_) + growthStep_;
  for (uint32_t i = other.count_; zeroTail && i < other.capacity_; ++i)
    zeroTail = other.points_[i].x == 0.0 && other.points_[i].y == 0.0 && other.points_[i].z == 0.0 &&
               !std::signbit(other.points_[i].x) && !std::signbit(other.points_[i].y) &&
               !std::signbit(other.points_[i].z);
  if (!zeroTail) return Import(other);
  Release();
  points_ = other.points_;
  capacity_ = other.capacity_;
  count_ = other.count_;
  other.points_ = nullptr;
  other.capacity_ = 0;
  other.count_ = 0;
  return true;
}

bool cSpline::Export(const char16_t* filename, double scale) const {
  if (!points_ || count_ == 0 || !filename) return false;
  size_t length = 0;
  while (length < kExportPathChars && filename[length]) ++length;
  if (length == 0 || length == kExportPathChars) return false;
  platform::TextFile out = platform::TextFile::OpenForWriting(std::u16string_view(filename, length), false);
  if (!out.IsOpen()) return false;
  bool written = true;
  char line[800];  // the index and two of the largest doubles in full
  for (uint32_t i = 0; i < count_; ++i) {
    std::snprintf(line, sizeof line, "%d\t%f\t%f\n", static_cast<int>(i), points_[i].x * scale,
                  points_[i].y * scale);
    written = out.WriteAndFlush(line) && written;
  }
  return out.Close() && written;
}

int32_t cSpline::GetSplinePointCount() const { return points_ ? static_cast<int32_t>(count_) : 0; }

const sPoint* cSpline::GetSplinePoint(int32_t i) const {
  if (!points_ || i < 0 || static_cast<uint32_t>(i) >= count_) return nullptr;
  return &points_[i];
}

const sPoint* cSpline::GetPoint(int32_t i) const { return GetSplinePoint(i); }

const sPoint* cSpline::GetLastPoint() const { return count_ > 0 ? GetSplinePoint(static_cast<int32_t>(count_) - 1) : nullptr; }

double cSpline::GetLastAngle() const {
  if (!points_ || count_ < 2) return 0.0;
  const sPoint& last = points_[count_ - 1];
  const sPoint& before = points_[count_ - 2];
  return std::atan2(before.y - last.y, before.x - last.x);
}

double cSpline::PointInCircle(const sPoint* centre, double radius, const sPoint* p1) const {
  if (!centre || !p1) return 2.0 * radius;
  return Distance2D(centre, p1) - radius;
}

bool cSpline::IsNear(const sPoint* p1, const sPoint* p2, double nearness) const {
  return PointInCircle(p1, nearness, p2) <= nearness;
}

double cSpline::InclusiveAngle(const sPoint* p1, const sPoint* p2, const sPoint* p3) const {
  return std::atan2(std::fabs(p2->x - p1->x), std::fabs(p2->y - p1->y)) +
         std::atan2(std::fabs(p3->x - p2->x), std::fabs(p3->y - p2->y));
}

double cSpline::GetSplineLength(const sPoint* start, const sPoint* end) const {
  if (!points_ || count_ < 2) return 0.0;
  const double nearness = kNearness * DB2DU_;
  bool counting = start == nullptr;
  double length = 0.0;
  for (uint32_t i = 0; i + 1 < count_; ++i) {
    if (!counting) {
      counting = IsNear(&points_[i], start, nearness);
    } else if (end && i > 0 && IsNear(&points_[i], end, nearness)) {
      break;
    }
    if (counting) length += PlanDistance(points_[i], points_[i + 1]);
  }
  return length;
}

int32_t cSpline::FindMinRadiusPoint(double* min_radius, sPoint* out, sPoint* centre, double sample_length) const {
  if (!points_ || count_ < 3) return -1;
  int32_t best = -1;
  double bestAngle = 0.0;
  uint32_t bestTriple[3] = {0, 0, 0};
  for (uint32_t i = 1; i + 1 < count_; ++i) {
    uint32_t triple[3] = {i - 1, i, i + 1};
    if (sample_length > 0.0) {
      // A chord run from the point before, reaching the sample length at a
      // point before the last one; a run that needs the last point to reach
      // it makes no triple.
      double run = PlanDistance(points_[i - 1], points_[i]);
      uint32_t j = i + 1;
      for (; j + 1 < count_; ++j) {
        run += PlanDistance(points_[j - 1], points_[j]);
        if (run >= sample_length) break;
      }
      if (j + 1 >= count_) continue;
      triple[1] = (i + j) / 2;
      triple[2] = j;
    }
    const double angle = InclusiveAngle(&points_[triple[0]], &points_[triple[1]], &points_[triple[2]]);
    if (best < 0 || angle < bestAngle) {
      best = static_cast<int32_t>(i);
      bestAngle = angle;
      bestTriple[0] = triple[0];
      bestTriple[1] = triple[1];
      bestTriple[2] = triple[2];
    }
  }
  if (best < 0) return -1;
  const sPoint& middle = points_[bestTriple[1]];
  sPoint c;
  Circle3PCenter(&points_[bestTriple[0]], &middle, &points_[bestTriple[2]], &c);
  if (out) *out = middle;
  if (centre) *centre = c;
  if (min_radius) *min_radius = Distance2D(&c, &middle);
  return best;
}

int32_t cSpline::GetNearestTo(const sPoint* in, sPoint* out) const {
  if (!in || !points_ || count_ == 0) return -1;
  uint32_t best = 0;
  double bestDistance = Distance2DSQRD(in, &points_[0]);
  for (uint32_t i = 1; i < count_; ++i) {
    const double d = Distance2DSQRD(in, &points_[i]);
    if (d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  if (out) *out = points_[best];
  return static_cast<int32_t>(best);
}

std::vector<sPoint> cSpline::ControlPoints(const sPoint* control, int32_t nControlPoints, const cSpline& own) {
  if (control) return nControlPoints > 0 ? std::vector<sPoint>(control, control + nControlPoints) : std::vector<sPoint>{};
  if (!own.points_) return {};
  return std::vector<sPoint>(own.points_, own.points_ + own.count_);
}

// ------------------------------------------------------------ cCubicSpline

cCubicSpline::cCubicSpline(double DB2DU, int32_t endCondition) : cSpline(DB2DU), endCondition_(endCondition) {
  kind_ = 1;
}

cCubicSpline::~cCubicSpline() { ReleasePieces(); }

void cCubicSpline::ReleasePieces() {
  delete[] xPieces_;
  delete[] yPieces_;
  xPieces_ = yPieces_ = nullptr;
}

void cCubicSpline::calcGamma(int32_t n, double* gamma) const {
  double end = endDiagonal_, inner = innerDiagonal_;
  switch (endCondition_) {
    case 1: end = 2.0, inner = 4.0; break;
    case 2: end = 5.0, inner = 4.0; break;
    case 3: end = 6.0, inner = 4.0; break;
    default: break;
  }
  gamma[0] = 1.0 / end;
  for (int32_t i = 1; i < n; ++i) gamma[i] = 1.0 / (inner - gamma[i - 1]);
  gamma[n] = 1.0 / (end - gamma[n - 1]);
}

void cCubicSpline::calcCubic(int32_t n, const double* x, const double* gamma, cCubic* pieces) const {
  std::vector<double> delta(static_cast<size_t>(n) + 1), d(static_cast<size_t>(n) + 1);
  delta[0] = 3.0 * (x[1] - x[0]) * gamma[0];
  for (int32_t i = 1; i < n; ++i) delta[i] = (3.0 * (x[i + 1] - x[i - 1]) - delta[i - 1]) * gamma[i];
  delta[n] = (3.0 * (x[n] - x[n - 1]) - delta[n - 1]) * gamma[n];
  d[n] = delta[n];
  for (int32_t i = n - 1; i >= 0; --i) d[i] = delta[i] - gamma[i] * d[i + 1];
  for (int32_t i = 0; i < n; ++i)
    pieces[i].Initialise(x[i], d[i], 3.0 * (x[i + 1] - x[i]) - 2.0 * d[i] - d[i + 1],
                         2.0 * (x[i] - x[i + 1]) + d[i] + d[i + 1]);
}

bool cCubicSpline::MakeSpline(int32_t resolution, const sPoint* control, int32_t nControlPoints, int32_t) {
  const std::vector<sPoint> knots = ControlPoints(control, nControlPoints, *this);
  if (resolution < 1 || knots.size() < 2) return false;
  const int32_t n = static_cast<int32_t>(knots.size()) - 1;
  // Each piece needs at least one step of its own.
  const int32_t steps = (resolution - 1) / n;
  if (steps < 1) return false;

  ReleasePieces();
  xPieces_ = new (std::nothrow) cCubic[static_cast<size_t>(n)];
  yPieces_ = new (std::nothrow) cCubic[static_cast<size_t>(n)];
  if (!xPieces_ || !yPieces_) {
    ReleasePieces();
    return false;
  }
  std::vector<double> gamma(static_cast<size_t>(n) + 1), xs(knots.size()), ys(knots.size());
  for (size_t i = 0; i < knots.size(); ++i) {
    xs[i] = knots[i].x;
    ys[i] = knots[i].y;
  }
  calcGamma(n, gamma.data());
  calcCubic(n, xs.data(), gamma.data(), xPieces_);
  calcCubic(n, ys.data(), gamma.data(), yPieces_);

  const bool made = AllocateSpline(resolution);
  if (made) {
    points_[0] = sPoint{xPieces_[0].Evaluate(0.0), yPieces_[0].Evaluate(0.0), 0.0};
    int32_t last = 0;
    for (int32_t i = 0; i < n; ++i)
      for (int32_t j = 0; j <= steps; ++j) {
        const int32_t index = i * steps + j;
        if (index >= resolution) continue;
        const double u = static_cast<double>(j) / steps;
        points_[index] = sPoint{xPieces_[i].Evaluate(u), yPieces_[i].Evaluate(u), 0.0};
        if (index > last) last = index;
      }
    // Every point written counts, the last control point's position included.
    count_ = static_cast<uint32_t>(last) + 1;
  }
  ReleasePieces();
  return made;
}

// ----------------------------------------------------------- cBezierSpline

cBezierSpline::cBezierSpline(double DB2DU) : cSpline(DB2DU) { kind_ = 2; }

void cBezierSpline::getIntervals() {
  knots_.assign(static_cast<size_t>(nKnots_), 0.0);
  for (int32_t j = 0; j < nKnots_; ++j) {
    if (j < order_)
      knots_[j] = 0.0;
    else if (j <= n_)
      knots_[j] = j - order_ + 1;
    else
      knots_[j] = n_ - order_ + 2;
  }
}

sPoint cBezierSpline::computePoint(const std::vector<sPoint>& control, double v) const {
  sPoint p{0.0, 0.0, 0.0};
  // Every basis function, for a v or control points that are not all
  // numbers: zero times a point that is not a number is not zero, so no
  // term may be left out (points of numbers go through FiniteCurve).
  const int32_t first = 0, last = n_;
  // The Cox-de Boor recursion level by level, each term once: level t holds
  // the basis functions of order t from `first` on. A term whose knot
  // difference is zero drops out; past the last knot a function is 1.
  const int32_t width = last - first + order_;
  std::vector<double> level(static_cast<size_t>(width)), next(static_cast<size_t>(width));
  auto beyond = [&](int32_t k, int32_t t) { return k + t >= nKnots_ || k >= nKnots_; };
  for (int32_t i = 0; i < width; ++i) {
    const int32_t k = first + i;
    level[i] = beyond(k, 1) || (knots_[k] <= v && v < knots_[k + 1]) ? 1.0 : 0.0;
  }
  for (int32_t t = 2; t <= order_; ++t) {
    for (int32_t i = 0; i + t - 1 < width; ++i) {
      const int32_t k = first + i;
      if (beyond(k, t)) {
        next[i] = 1.0;
        continue;
      }
      double value = 0.0;
      const double lower = knots_[k + t - 1] - knots_[k];
      const double upper = knots_[k + t] - knots_[k + 1];
      if (lower != 0.0) value += level[i] * (v - knots_[k]) / lower;
      if (upper != 0.0) value += level[i + 1] * (knots_[k + t] - v) / upper;
      next[i] = value;
    }
    std::swap(level, next);
  }
  for (int32_t k = first; k <= last; ++k) {
    const double b = level[static_cast<size_t>(k - first)];
    p.x += control[k].x * b;
    p.y += control[k].y * b;
    p.z += control[k].z * b;
  }
  return p;
}

namespace {

// computePoint for numbers v and control points that are all numbers, in
// the same arithmetic: the knots never fall, so one knot span at most holds
// v, and at order t only the t basis functions ending at that span can
// differ from zero. The others are exact zeros, and a term of one adds
// nothing to a sum that starts at zero, so they are neither computed nor
// added: no value outside the span's functions is ever read. The terms of a
// span (which functions, which knots, which knot gaps are not zero) are
// planned once for all the points that fall in it.
class FiniteCurve {
 public:
  FiniteCurve(const std::vector<double>& knots, int32_t order, int32_t n, const std::vector<sPoint>& control)
      : knots_(knots), order_(order), n_(n), control_(control) {}

  sPoint At(double v) {
    sPoint p{0.0, 0.0, 0.0};
    const int32_t nKnots = static_cast<int32_t>(knots_.size());
    int32_t span = span_;
    if (!(span >= 0 && knots_[span] <= v && v < knots_[span + 1]))
      span = static_cast<int32_t>(std::upper_bound(knots_.begin(), knots_.end(), v) - knots_.begin()) - 1;
    if (span < 0 || span + 1 >= nKnots) return p;
    const int32_t first = std::max(0, span - order_ + 1);
    const int32_t last = std::min(n_, span);
    if (first > last) return p;
    if (span != span_) Plan(span, first, last);
    // A span with all its order's functions on control points (every span
    // of a clamped curve that can hold a value) has a fixed shape: level t
    // holds t terms. Those orders are spelled out for the compiler.
    if (span - first == order_ - 1 && last == span) {
      switch (order_) {
        case 3: return Regular<3>(v, first);
        case 4: return Regular<4>(v, first);
        case 5: return Regular<5>(v, first);
        case 6: return Regular<6>(v, first);
        default: break;
      }
    }
    double* level = rows_.data();
    double* next = level + width_;
    level[span - first] = 1.0;
    size_t term = 0;
    for (size_t end : levelEnds_) {
      for (; term < end; ++term) {
        const Term& e = terms_[term];
        double value = 0.0;
        if (e.hasLower) value += level[e.i] * (v - e.low) / e.lower;
        if (e.hasUpper) value += level[e.i + 1] * (e.high - v) / e.upper;
        next[e.i] = value;
      }
      std::swap(level, next);
    }
    for (int32_t k = first; k <= last; ++k) {
      const double b = level[k - first];
      p.x += control_[k].x * b;
      p.y += control_[k].y * b;
      p.z += control_[k].z * b;
    }
    return p;
  }

 private:
  // One basis function of order t over the span: level[i] (v - low) / lower
  // plus level[i + 1] (high - v) / upper, each where it can differ from zero.
  struct Term {
    int32_t i;
    bool hasLower, hasUpper;
    double low, lower, high, upper;
  };

  // At: the same terms in the same order over a span whose level t holds
  // exactly t of them, with the loop counts known. The j-th term of level t
  // is then function Order - t + j (Plan's i), so every index is known too
  // and the levels need not live in memory. A term reads its own function
  // and the next one of the level below, so one row taken upwards holds
  // both levels: each slot is read before it is written, and the next slot
  // not yet. (The highest term of a level has no upper part: the slot past
  // the functions is never read.)
  template <int32_t Order>
  sPoint Regular(double v, int32_t first) const {
    double level[Order + 1] = {};
    level[Order - 1] = 1.0;
    const Term* e = terms_.data();
    for (int32_t t = 2; t <= Order; ++t) {
      for (int32_t j = 0; j < t; ++j, ++e) {
        const int32_t i = Order - t + j;
        double value = 0.0;
        if (e->hasLower) value += level[i] * (v - e->low) / e->lower;
        if (e->hasUpper) value += level[i + 1] * (e->high - v) / e->upper;
        level[i] = value;
      }
    }
    sPoint p{0.0, 0.0, 0.0};
    const sPoint* control = control_.data() + first;
    for (int32_t k = 0; k < Order; ++k) {
      const double b = level[k];
      p.x += control[k].x * b;
      p.y += control[k].y * b;
      p.z += control[k].z * b;
    }
    return p;
  }

  // A span that holds a value is not empty, so it ends by the last control
  // point (span <= n) and every index below stays inside the knots.
  void Plan(int32_t span, int32_t first, int32_t last) {
    span_ = span;
    width_ = last - first + order_;
    rows_.resize(2 * static_cast<size_t>(width_));
    terms_.clear();
    levelEnds_.clear();
    for (int32_t t = 2; t <= order_; ++t) {
      // The functions of order t - 1 that may differ from zero run from
      // span - t + 2 to span: the lowest function here has no lower term,
      // the highest no upper one.
      const int32_t lowest = span - t + 1;
      for (int32_t k = std::max(first, lowest); k <= span; ++k) {
        Term e{k - first, false, false, knots_[k], 0.0, knots_[k + t], 0.0};
        if (k > lowest) {
          e.lower = knots_[k + t - 1] - knots_[k];
          e.hasLower = e.lower != 0.0;
        }
        if (k < span) {
          e.upper = knots_[k + t] - knots_[k + 1];
          e.hasUpper = e.upper != 0.0;
        }
        terms_.push_back(e);
      }
      levelEnds_.push_back(terms_.size());
    }
  }

  const std::vector<double>& knots_;
  const int32_t order_;
  const int32_t n_;
  const std::vector<sPoint>& control_;
  int32_t span_ = -1;
  int32_t width_ = 0;
  std::vector<Term> terms_;
  std::vector<size_t> levelEnds_;
  std::vector<double> rows_;
};

}  // namespace

bool cBezierSpline::MakeSpline(int32_t resolution, const sPoint* control, int32_t nControlPoints,
                               int32_t tPolynomial) {
  const std::vector<sPoint> points = ControlPoints(control, nControlPoints, *this);
  if (points.size() < 3 || resolution < 1) return false;
  // Every point below the resolution is written below.
  if (!AllocateSplineToFill(resolution)) return false;
  nControlPoints_ = static_cast<int32_t>(points.size());
  // An order below 1 has no basis: it means the default, a single Bezier curve.
  order_ = tPolynomial >= 1 && tPolynomial <= nControlPoints_ ? tPolynomial : nControlPoints_;
  n_ = nControlPoints_ - 1;
  nKnots_ = order_ + n_ + 1;
  getIntervals();
  const double span = n_ - order_ + 2;
  bool numbers = true;
  for (const sPoint& point : points)
    numbers = numbers && std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z);
  FiniteCurve curve(knots_, order_, n_, points);
  for (int32_t i = 0; i + 1 < resolution; ++i) {
    const double v = i * span / (resolution - 1);
    points_[i] = numbers && std::isfinite(v) ? curve.At(v) : computePoint(points, v);
  }
  points_[resolution - 1] = points.back();
  count_ = static_cast<uint32_t>(resolution);
  return true;
}

// ----------------------------------------------- cInterpolatedBezierSpline

cInterpolatedBezierSpline::cInterpolatedBezierSpline(double DB2DU, int32_t mode, double tension)
    : cBezierSpline(DB2DU), mode_(mode), tension_(tension) {}

cInterpolatedBezierSpline::~cInterpolatedBezierSpline() { ReleaseControlPoints(); }

void cInterpolatedBezierSpline::ReleaseControlPoints() {
  delete[] firstControlPoints_;
  delete[] secondControlPoints_;
  firstControlPoints_ = secondControlPoints_ = nullptr;
  nSegments_ = 0;
}

const sPoint* cInterpolatedBezierSpline::FirstControlPoint(int32_t i) const {
  return firstControlPoints_ && i >= 0 && i < nSegments_ ? &firstControlPoints_[i] : nullptr;
}

const sPoint* cInterpolatedBezierSpline::SecondControlPoint(int32_t i) const {
  return secondControlPoints_ && i >= 0 && i < nSegments_ ? &secondControlPoints_[i] : nullptr;
}

void cInterpolatedBezierSpline::CreateControlPoints(const double* rhs, int32_t n, double* solution) {
  std::vector<double> t(static_cast<size_t>(n));
  double b = 2.0;
  solution[0] = rhs[0] / b;
  for (int32_t i = 1; i < n; ++i) {
    t[i] = 1.0 / b;
    b = (i < n - 1 ? 4.0 : 3.5) - t[i];
    solution[i] = (rhs[i] - solution[i - 1]) / b;
  }
  for (int32_t i = 1; i < n; ++i) solution[n - i - 1] -= t[n - i] * solution[n - i];
}

bool cInterpolatedBezierSpline::BuildCP_Mode_0() {
  ReleaseControlPoints();
  if (!points_ || count_ < 2) return false;
  const int32_t n = static_cast<int32_t>(count_) - 1;
  const sPoint* k = points_;
  firstControlPoints_ = new (std::nothrow) sPoint[static_cast<size_t>(n)]();
  secondControlPoints_ = new (std::nothrow) sPoint[static_cast<size_t>(n)]();
  if (!firstControlPoints_ || !secondControlPoints_) {
    ReleaseControlPoints();
    return false;
  }
  sPoint* p = firstControlPoints_;
  sPoint* q = secondControlPoints_;
  if (n == 1) {
    p[0] = MakePoint((2.0 * k[0].x + k[1].x) / 3.0, (2.0 * k[0].y + k[1].y) / 3.0, 0.0);
    q[0] = MakePoint(2.0 * p[0].x - k[0].x, 2.0 * p[0].y - k[0].y, 0.0);
    nSegments_ = 1;
    return true;
  }
  std::vector<double> rhs(static_cast<size_t>(n)), xs(static_cast<size_t>(n)), ys(static_cast<size_t>(n));
  for (int32_t axis = 0; axis < 2; ++axis) {
    auto c = [axis](const sPoint& point) { return axis == 0 ? point.x : point.y; };
    rhs[0] = c(k[0]) + 2.0 * c(k[1]);
    for (int32_t i = 1; i < n - 1; ++i) rhs[i] = 4.0 * c(k[i]) + 2.0 * c(k[i + 1]);
    rhs[n - 1] = (8.0 * c(k[n - 1]) + c(k[n])) / 2.0;
    CreateControlPoints(rhs.data(), n, axis == 0 ? xs.data() : ys.data());
  }
  for (int32_t i = 0; i < n; ++i) p[i] = MakePoint(xs[i], ys[i], 0.0);
  for (int32_t i = 0; i < n - 1; ++i)
    q[i] = MakePoint(2.0 * k[i + 1].x - p[i + 1].x, 2.0 * k[i + 1].y - p[i + 1].y, 0.0);
  q[n - 1] = MakePoint((k[n].x + p[n - 1].x) / 2.0, (k[n].y + p[n - 1].y) / 2.0, 0.0);
  nSegments_ = n;
  return true;
}

bool cInterpolatedBezierSpline::BuildCP_Mode_1() {
  ReleaseControlPoints();
  if (!points_ || count_ < 2) return false;
  const int32_t n = static_cast<int32_t>(count_) - 1;
  const sPoint* k = points_;
  const int32_t segments = n == 1 ? 1 : n - 2;
  if (segments < 1) return true;  // three knots steer the ends of no segment
  firstControlPoints_ = new (std::nothrow) sPoint[static_cast<size_t>(segments)]();
  secondControlPoints_ = new (std::nothrow) sPoint[static_cast<size_t>(segments)]();
  if (!firstControlPoints_ || !secondControlPoints_) {
    ReleaseControlPoints();
    return false;
  }
  if (n == 1) {
    firstControlPoints_[0] = MakePoint((2.0 * k[0].x + k[1].x) / 3.0, (2.0 * k[0].y + k[1].y) / 3.0, 0.0);
    secondControlPoints_[0] = MakePoint((2.0 * k[1].x + k[0].x) / 3.0, (2.0 * k[1].y + k[0].y) / 3.0, 0.0);
    nSegments_ = 1;
    return true;
  }
  // A share of an angle by a ratio of lengths; no share where the ratio has no length.
  auto share = [](double part, double whole, double angle) { return whole > 0.0 ? part * angle / whole : 0.0; };
  for (int32_t i = 1; i <= n - 2; ++i) {
    const double handle = Distance2D(&k[i], &k[i + 1]) * tension_ / 2.0;
    const double theta1 = CalcIncludedAngleWithCenter(&k[i], &k[i + 1], &k[i - 1]);
    const double a1 = CalcAngle(&k[i - 1], &k[i + 1]) -
                      share(Distance2D(&k[i - 1], &k[i]), Distance2D(&k[i - 1], &k[i + 1]), theta1);
    const double theta2 = CalcIncludedAngleWithCenter(&k[i], &k[i + 1], &k[i + 2]);
    const double a2 = CalcAngle(&k[i + 2], &k[i]) +
                      share(Distance2D(&k[i + 2], &k[i + 1]), Distance2D(&k[i + 2], &k[i]), theta2);
    sPoint p, q;
    VectorEnd(&k[i], handle, a1, &p);
    VectorEnd(&k[i + 1], handle, a2, &q);
    firstControlPoints_[i - 1] = MakePoint(p.x, p.y, 0.0);
    secondControlPoints_[i - 1] = MakePoint(q.x, q.y, 0.0);
  }
  nSegments_ = segments;
  return true;
}

bool cInterpolatedBezierSpline::BuildControlPoints() {
  if (mode_ == 0) return BuildCP_Mode_0();
  if (mode_ == 1) return BuildCP_Mode_1();
  return false;
}

bool cInterpolatedBezierSpline::MergeControlPoints(cSpline* merged, bool bIncludeKnots, int32_t offset) const {
  if (!merged || !firstControlPoints_ || !secondControlPoints_) return false;
  const int32_t o = offset < 0 ? 0 : (offset > nSegments_ ? nSegments_ : offset);
  for (int32_t i = o; i < nSegments_ - o; ++i) {
    if (bIncludeKnots && (!points_ || static_cast<uint32_t>(i) >= count_ || !merged->AddPoint(&points_[i], true)))
      return false;
    if (!merged->AddPoint(&firstControlPoints_[i], true) || !merged->AddPoint(&secondControlPoints_[i], true))
      return false;
  }
  if (bIncludeKnots && (!points_ || count_ == 0 || !merged->AddPoint(&points_[count_ - 1], true))) return false;
  return true;
}

bool cInterpolatedBezierSpline::MakeSpline(int32_t resolution, const sPoint* control, int32_t nControlPoints,
                                           int32_t) {
  if (control && !Import(control, nControlPoints)) return false;
  if (!BuildControlPoints() || !points_ || count_ < 2) {
    ReleaseControlPoints();
    return false;
  }
  cBezierSpline curve(DB2DU_);
  const bool made = curve.AddPoint(&points_[1], true) && MergeControlPoints(&curve, false, 0) &&
                    curve.AddPoint(&points_[count_ - 2], true) && curve.MakeSpline(resolution, nullptr, 0, 5) &&
                    TakePoints(curve);
  ReleaseControlPoints();
  return made;
}
