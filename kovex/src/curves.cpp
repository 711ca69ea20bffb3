// Splines, lightweight polylines, and the polylines and meshes whose
// vertices are objects of their own.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "internal.h"

namespace {

// The upper bound passed with every list count filed below, 67,108,864 entries, as a count read
// from a file decides how much is allocated.
constexpr int32_t kListLimit = 1 << 26;

// A point along a segment from a to b with a bulge (the tangent of a
// quarter of its included angle), at the fraction f of its length.
KvGePoint3d PointOnBulge(const KvGePoint3d& a, const KvGePoint3d& b, double bulge, double f) {
  // Without a bulge this is a plain interpolation. The arc formulas below would divide by the sine
  // of zero.
  if (bulge == 0) return a + (b - a) * f;
  const double chord = std::hypot(b.x - a.x, b.y - a.y);
  // Measured in the plane only, so two ends that differ just in z also have no chord and give the
  // first point.
  if (chord == 0) return a;
  // The signed sweep: a bulge of 1 gives 4 * atan(1), a half circle, and a negative bulge gives a
  // negative angle and with it a negative radius.
  const double angle = 4 * std::atan(bulge);
  const double radius = chord / (2 * std::sin(angle / 2));
  // The centre lies to the left of the chord for a positive bulge.
  const double mx = (a.x + b.x) / 2, my = (a.y + b.y) / 2;
  // Signed, so one formula serves all arcs: positive puts the centre left of the chord, negative
  // right of it, and a half circle gives zero. A sweep beyond a half circle turns the cosine
  // negative and moves the centre to the other side.
  const double offset = radius * std::cos(angle / 2);
  const double nx = -(b.y - a.y) / chord, ny = (b.x - a.x) / chord;
  const double cx = mx + nx * offset, cy = my + ny * offset;
  const double start = std::atan2(a.y - cy, a.x - cx);
  // From (0,0) to (2,0) with bulge 1 the centre is (1,0) and the start angle is pi. Half way the
  // angle is 1.5 pi, which gives (1,-1): a positive bulge runs counterclockwise.
  const double at = start + angle * f;
  const double r = std::abs(radius);
  return {cx + r * std::cos(at), cy + r * std::sin(at), a.z + (b.z - a.z) * f};
}

// Radius times sweep. A chord of 2 with bulge 1 has radius 1 and length pi. The chord is a
// divisor's partner here too, so coincident ends return early with length 0.
double BulgeLength(const KvGePoint3d& a, const KvGePoint3d& b, double bulge) {
  const double chord = a.distanceTo(b);
  if (bulge == 0 || chord == 0) return chord;
  const double angle = 4 * std::atan(bulge);
  return std::abs(chord / (2 * std::sin(angle / 2)) * angle);
}

// Parameters over a chain of bulged segments: integer at vertices. The
// points lie in the system of the normal; the points the chain gives are in
// the world (lengths are the same in either).
struct Chain {
  std::vector<KvGePoint3d> points;
  // Parallel to points: bulges[i] shapes the segment that leaves points[i], and the last one
  // matters only when the chain is closed.
  std::vector<double> bulges;
  bool closed = false;
  KvGeVector3d normal = KvGeVector3d::kZAxis();

  // Four points make three segments, or four when closed, the last running back to the first
  // point. An open chain with a single point has none.
  size_t segments() const { return points.empty() ? 0 : (closed ? points.size() : points.size() - 1); }
  Kv::ErrorStatus pointAt(double param, KvGePoint3d& point) const {
    const size_t n = segments();
    // A parameter may overshoot the end by rounding, but no more than that.
    if (points.empty() || param < 0 || param > static_cast<double>(n) + 1e-12) return Kv::eInvalidInput;
    if (n == 0) {
      point = kovex::OcsToWorld(normal, points[0]);
      return Kv::eOk;
    }
    // The end parameter belongs to the last segment at its full length. With three segments, 2.25
    // gives segment 2 at 0.25, and 3 gives segment 2 at 1 instead of a segment 3 that does not
    // exist.
    size_t i = std::min(static_cast<size_t>(param), n - 1);
    const double f = param - static_cast<double>(i);
    point = kovex::OcsToWorld(normal, PointOnBulge(points[i], points[(i + 1) % points.size()], bulges[i], f));
    return Kv::eOk;
  }
  // Adds whole segments and the started part of the last one. With lengths 4 and 6, parameter 1.5
  // gives 4 + 3 = 7. A parameter past the end gives the full length, and one below zero gives 0.
  double distAt(double param) const {
    const size_t n = segments();
    double dist = 0;
    for (size_t i = 0; i < n && static_cast<double>(i) < param; ++i) {
      const double length = BulgeLength(points[i], points[(i + 1) % points.size()], bulges[i]);
      const double f = std::min(1.0, param - static_cast<double>(i));
      dist += length * f;
    }
    return dist;
  }
  Kv::ErrorStatus paramAtDist(double dist, double& param) const {
    const size_t n = segments();
    double walked = 0;
    for (size_t i = 0; i < n; ++i) {
      const double length = BulgeLength(points[i], points[(i + 1) % points.size()], bulges[i]);
      // The inverse of distAt: with lengths 4 and 6, distance 7 leaves 3 of the second segment's
      // 6, so the parameter is 1.5. A distance that falls on a vertex is found as the end of the
      // earlier segment.
      if (dist <= walked + length) {
        param = static_cast<double>(i) + (length == 0 ? 0 : (dist - walked) / length);
        return Kv::eOk;
      }
      walked += length;
    }
    // The caller's total may differ from this sum in the last digits, so a distance just past the
    // end still gives the end parameter.
    if (dist <= walked * (1 + 1e-12) && dist >= 0) {
      param = static_cast<double>(n);
      return Kv::eOk;
    }
    return Kv::eInvalidInput;
  }
};

}  // namespace

// ---------------------------------------------------------------------------
// Spline

Kv::ErrorStatus KvDbSpline::setNurbsData(int32_t degree, bool rational, bool closed, bool periodic,
                                         const std::vector<KvGePoint3d>& controlPoints,
                                         const std::vector<double>& knots, const std::vector<double>& weights) {
  // The knot count is fixed by the other two: a cubic with 4 control points needs 8 knots.
  // Everything is checked before the object is touched.
  if (degree < 1 || controlPoints.size() < static_cast<size_t>(degree) + 1 ||
      knots.size() != controlPoints.size() + static_cast<size_t>(degree) + 1 ||
      (rational && weights.size() != controlPoints.size()))
    return Kv::eInvalidInput;
  assertWriteEnabled();
  degree_ = degree;
  control_ = controlPoints;
  knots_ = knots;
  // An empty list stands for a curve without weights, and evaluation then uses 1 for each control
  // point.
  weights_ = rational ? weights : std::vector<double>{};
  // A spline is defined either by control points or by fit points. The other methods tell the two
  // apart by whether control_ is empty, so the setters clear the side they do not set.
  fit_.clear();
  startTangent_ = endTangent_ = {};
  flags_ = static_cast<int16_t>(8 | (closed ? 1 : 0) | (periodic ? 2 : 0) | (rational ? 4 : 0));
  // With control points present this only empties the derived fit lists.
  buildFitCurve();
  return Kv::eOk;
}

Kv::ErrorStatus KvDbSpline::setFitData(const std::vector<KvGePoint3d>& fitPoints, int32_t degree,
                                       const KvGeVector3d& startTangent, const KvGeVector3d& endTangent) {
  if (fitPoints.size() < 2 || degree < 1) return Kv::eInvalidInput;
  assertWriteEnabled();
  fit_ = fitPoints;
  degree_ = degree;
  // A tangent of zero length means that none is given, and buildFitCurve then leaves that end
  // without curvature.
  startTangent_ = startTangent;
  endTangent_ = endTangent;
  control_.clear();
  knots_.clear();
  weights_.clear();
  flags_ = 8;
  buildFitCurve();
  return Kv::eOk;
}

// The cubic through the fit points that is smooth to its second derivative
// at each inner point (the usual interpolating spline): the parameter runs
// along the chords, so a given tangent is a unit vector, and an end without
// one has no curvature there. Degree 1 is the chain of chords. The
// derivatives come from one tridiagonal system, solved in one sweep.
void KvDbSpline::buildFitCurve() {
  // The three lists are derived from the fit points, tangents and degree, and every change to
  // those must end in a call of this method. They are emptied first, so an early return leaves no
  // old curve behind.
  fitCurvePoints_.clear();
  fitParams_.clear();
  fitDerivatives_.clear();
  if (!control_.empty()) return;
  for (const KvGePoint3d& point : fit_) {
    const double chord = fitCurvePoints_.empty() ? 0 : point.distanceTo(fitCurvePoints_.back());
    // A coordinate that is not finite would spread through the whole system. Emptied lists make
    // the parameter and point queries answer eNotApplicable instead.
    if (!std::isfinite(chord)) {
      fitCurvePoints_.clear();
      fitParams_.clear();
      return;
    }
    // A repeated point would give a span of length zero, which is divided by below. Points (0,0),
    // (3,4), (3,4), (3,10) keep three points with parameters 0, 5 and 11.
    if (!fitCurvePoints_.empty() && !(chord > 0)) continue;
    fitParams_.push_back(fitParams_.empty() ? 0 : fitParams_.back() + chord);
    fitCurvePoints_.push_back(point);
  }
  const size_t n = fitCurvePoints_.size();
  // A single distinct point keeps its one parameter, 0, and getPointAtParam treats that case on
  // its own.
  if (n < 2) return;
  std::vector<KvGeVector3d> chords(n - 1);
  std::vector<double> h(n - 1);
  for (size_t i = 0; i + 1 < n; ++i) {
    h[i] = fitParams_[i + 1] - fitParams_[i];
    // The difference divided by its own length: a direction of unit length, which matches the
    // scale of the normalised end tangents.
    chords[i] = (fitCurvePoints_[i + 1] - fitCurvePoints_[i]) * (1 / h[i]);
  }
  if (degree_ <= 1) {
    // The derivatives are not used for chords. They are filled so that the list has one entry per
    // point in either case.
    fitDerivatives_.assign(n, KvGeVector3d{});
    return;
  }
  // Row i: below[i] D(i-1) + diagonal[i] D(i) + above[i] D(i+1) = right[i].
  std::vector<double> below(n, 0), diagonal(n, 0), above(n, 0);
  std::vector<KvGeVector3d> right(n);
  const KvGeVector3d start = startTangent_.normal(), end = endTangent_.normal();
  // A given tangent fixes the first derivative outright: the row reads D(0) = start.
  if (start.length() > 0) {
    diagonal[0] = 1;
    right[0] = start;
  } else {
    // Without a tangent the row is 2 D(0) + D(1) = 3 chords[0], which makes the second derivative
    // zero at the start.
    diagonal[0] = 2;
    above[0] = 1;
    right[0] = chords[0] * 3;
  }
  // Each row makes the second derivatives of the two neighbouring spans agree. With equal spans it
  // comes down to D(i-1) + 4 D(i) + D(i+1) = 3 (chords[i-1] + chords[i]).
  for (size_t i = 1; i + 1 < n; ++i) {
    below[i] = h[i];
    diagonal[i] = 2 * (h[i - 1] + h[i]);
    above[i] = h[i - 1];
    right[i] = (chords[i - 1] * h[i] + chords[i] * h[i - 1]) * 3;
  }
  if (end.length() > 0) {
    diagonal[n - 1] = 1;
    below[n - 1] = 0;
    right[n - 1] = end;
  } else {
    below[n - 1] = 1;
    diagonal[n - 1] = 2;
    right[n - 1] = chords[n - 2] * 3;
  }
  // Every row's diagonal outweighs the rest of it: the sweep needs no
  // pivoting.
  for (size_t i = 1; i < n; ++i) {
    // Takes the entry below the diagonal out of row i by means of the row above, which has already
    // been reduced. below itself is not updated, because it is not read again.
    const double factor = below[i] / diagonal[i - 1];
    diagonal[i] -= factor * above[i - 1];
    right[i] = right[i] - right[i - 1] * factor;
  }
  fitDerivatives_.assign(n, KvGeVector3d{});
  // The last row now holds a single unknown. The loop after it goes back up, each row needing only
  // the derivative just found, and its test before the decrement keeps the unsigned index from
  // wrapping.
  fitDerivatives_[n - 1] = right[n - 1] * (1 / diagonal[n - 1]);
  for (size_t i = n - 1; i-- > 0;) fitDerivatives_[i] = (right[i] - fitDerivatives_[i + 1] * above[i]) * (1 / diagonal[i]);
}

bool KvDbSpline::isPlanar() const {
  const std::vector<KvGePoint3d>& points = control_.empty() ? fit_ : control_;
  for (const KvGePoint3d& point : points)
    if (std::abs(point.z - points.front().z) > 1e-12) return false;
  return true;
}

Kv::ErrorStatus KvDbSpline::getStartParam(double& param) const {
  if (!control_.empty()) {
    // The curve is defined from knot p to knot n, not over the whole list. For a cubic with 4
    // control points and knots 0,0,0,0,1,1,1,1 that is knots_[3] = 0 to knots_[4] = 1.
    param = knots_[static_cast<size_t>(degree_)];
    return Kv::eOk;
  }
  param = 0;
  return fitParams_.empty() ? Kv::eNotApplicable : Kv::eOk;
}

Kv::ErrorStatus KvDbSpline::getEndParam(double& param) const {
  if (!control_.empty()) {
    param = knots_[control_.size()];
    return Kv::eOk;
  }
  // For a fit curve the parameter is the summed chord length, so its end is the length of the
  // chain of chords and not of the curve.
  param = fitParams_.empty() ? 0 : fitParams_.back();
  return fitParams_.empty() ? Kv::eNotApplicable : Kv::eOk;
}

Kv::ErrorStatus KvDbSpline::getPointAtParam(double param, KvGePoint3d& point) const {
  if (control_.empty()) {
    if (fitParams_.empty()) return Kv::eNotApplicable;
    const double end = fitParams_.back();
    // Written as a negated range test so that a NaN, which fails every comparison, is refused. The
    // tolerance grows with the length of the curve.
    if (!(param >= -1e-12 * std::max(1.0, end) && param <= end * (1 + 1e-12) + 1e-12)) return Kv::eInvalidInput;
    if (fitParams_.size() == 1) {
      point = fitCurvePoints_.front();
      return Kv::eOk;
    }
    param = std::clamp(param, 0.0, end);
    // The span holding the parameter, then its cubic in Hermite form.
    const size_t span = std::min<size_t>(
        static_cast<size_t>(std::upper_bound(fitParams_.begin(), fitParams_.end(), param) - fitParams_.begin()),
        fitParams_.size() - 1) - 1;
    // Never zero, as buildFitCurve skips repeated points. With parameters 0, 5 and 11, the value 5
    // falls into span 1, and so does 11, because the span index is held below the last point.
    const double h = fitParams_[span + 1] - fitParams_[span];
    const double s = (param - fitParams_[span]) / h;
    const KvGePoint3d& a = fitCurvePoints_[span];
    const KvGePoint3d& b = fitCurvePoints_[span + 1];
    if (degree_ <= 1) {
      point = a + (b - a) * s;
      return Kv::eOk;
    }
    const double s2 = s * s, s3 = s2 * s;
    // At s = 0 all three factors vanish and the point is a; at s = 1 the first is 1 and the others
    // are 0, giving b. The derivatives are per unit of parameter and are scaled by h because s
    // covers the span in one unit.
    const KvGeVector3d offset = (b - a) * (3 * s2 - 2 * s3) + fitDerivatives_[span] * (h * (s3 - 2 * s2 + s)) +
                                fitDerivatives_[span + 1] * (h * (s3 - s2));
    point = a + offset;
    return Kv::eOk;
  }
  const size_t p = static_cast<size_t>(degree_);
  const size_t n = control_.size();
  const double start = knots_[p], end = knots_[n];
  if (param < start - 1e-12 || param > end + 1e-12) return Kv::eInvalidInput;
  param = std::clamp(param, start, end);
  // The knot span holding the parameter, then de Boor's algorithm on
  // homogeneous points.
  size_t span = p;
  while (span + 1 < n && knots_[span + 1] <= param) ++span;
  // Only the p + 1 control points from span - p to span act on this knot span, so the work is done
  // on a copy of those.
  std::vector<std::array<double, 4>> d(p + 1);
  for (size_t j = 0; j <= p; ++j) {
    const KvGePoint3d& c = control_[span - p + j];
    const double w = weights_.empty() ? 1.0 : weights_[span - p + j];
    // Multiplying by the weight first lets plain interpolation treat all four components alike;
    // the division at the end undoes it.
    d[j] = {c.x * w, c.y * w, c.z * w, w};
  }
  for (size_t r = 1; r <= p; ++r) {
    // Goes downwards because d[j] needs d[j - 1] from the previous round; upwards it would already
    // be overwritten.
    for (size_t j = p; j >= r; --j) {
      const size_t i = span - p + j;
      const double denominator = knots_[i + p - r + 1] - knots_[i];
      // Repeated knots can make the interval empty, and alpha is then 0. For degree 1 with knots
      // 0,0,1,1 and parameter 0.25, alpha is 0.25 and the result is 0.75 of the first point plus
      // 0.25 of the second.
      const double alpha = denominator == 0 ? 0 : (param - knots_[i]) / denominator;
      for (size_t k = 0; k < 4; ++k) d[j][k] = (1 - alpha) * d[j - 1][k] + alpha * d[j][k];
    }
  }
  const double w = d[p][3] == 0 ? 1 : d[p][3];
  point = {d[p][0] / w, d[p][1] / w, d[p][2] / w};
  return Kv::eOk;
}

Kv::ErrorStatus KvDbSpline::getParamAtPoint(const KvGePoint3d& point, double& param) const {
  return KvDbCurve::getParamAtPoint(point, param);
}
Kv::ErrorStatus KvDbSpline::getDistAtParam(double param, double& dist) const {
  return KvDbCurve::getDistAtParam(param, dist);
}
Kv::ErrorStatus KvDbSpline::getParamAtDist(double dist, double& param) const {
  return KvDbCurve::getParamAtDist(dist, param);
}

// Knots and weights do not depend on position and stay. The fit curve has to be rebuilt, because a
// scaling changes the chord lengths and with them its parameters.
Kv::ErrorStatus KvDbSpline::subTransformBy(const KvGeMatrix3d& transform) {
  for (KvGePoint3d& point : control_) point = transform.apply(point);
  for (KvGePoint3d& point : fit_) point = transform.apply(point);
  startTangent_ = transform.apply(startTangent_);
  endTangent_ = transform.apply(endTangent_);
  buildFitCurve();
  return Kv::eOk;
}

namespace {

// KVXD drawings of formats 1 and 2 were saved before splines filed their fit
// tangents; they are read without them.
bool FiledBeforeFitTangents(KvFieldIo& io) {
  // Applies only while a KVXD drawing is read into a database. DXF marks its tangents by group
  // code, and data that is being written always has them.
  if (!io.reading() || io.dxf() || !io.database()) return false;
  const uint32_t format = io.database()->impl()->readingKvxdFormat;
  return format == 1 || format == 2;
}

}  // namespace

Kv::ErrorStatus KvDbSpline::fileFields(KvFieldIo& io) {
  KvDbEntity::fileFields(io);
  io.marker(u"AcDbSpline");
  io.vector(210, normal_);
  io.i16(70, flags_);
  io.i32(71, degree_);
  // When reading, these counts are filled in by io and the lists are sized from them further down;
  // when writing, they are the lengths of the lists as they are.
  int32_t knots = static_cast<int32_t>(knots_.size()), controls = static_cast<int32_t>(control_.size()),
          fits = static_cast<int32_t>(fit_.size());
  io.count(72, knots, 40, kListLimit);
  io.count(73, controls, 10, kListLimit);
  io.count(74, fits, 11, kListLimit);
  io.real(42, knotTolerance_);
  io.real(43, controlTolerance_);
  if (!io.writingDxf() || !fit_.empty()) io.real(44, fitTolerance_);
  if (io.dxf()) {
    // A tangent is written only when given.
    if (io.reading() || startTangent_.length() > 0) io.vector(12, startTangent_);
    if (io.reading() || endTangent_.length() > 0) io.vector(13, endTangent_);
  } else if (!FiledBeforeFitTangents(io)) {
    // Outside DXF the values carry no group code, so their order alone tells them apart. Inserting
    // or moving one makes drawings already saved unreadable unless the format is told apart as
    // above.
    io.vector(0, startTangent_);
    io.vector(0, endTangent_);
  }
  if (io.reading()) {
    // The loops below file element by element, so the lists must have their final size before a
    // value is read.
    knots_.assign(static_cast<size_t>(knots), 0.0);
    control_.assign(static_cast<size_t>(controls), KvGePoint3d{});
    fit_.assign(static_cast<size_t>(fits), KvGePoint3d{});
  }
  for (double& knot : knots_) io.real(40, knot);
  int32_t weights = static_cast<int32_t>(weights_.size());
  // Together with the next line, the weight count is filed in every case except DXF writing, where
  // the weights simply follow their control points.
  if (!io.dxf()) io.count(0, weights, 41, kListLimit);
  if (io.dxf() && io.reading()) io.count(0, weights, 41, kListLimit);
  // 1 is the neutral weight, so an entry that gets no value of its own leaves its point
  // unweighted.
  if (io.reading()) weights_.assign(static_cast<size_t>(weights), 1.0);
  // DXF lists each control point's weight after it.
  for (size_t i = 0; i < control_.size(); ++i) {
    io.point(10, control_[i]);
    if (io.dxf() && i < weights_.size()) io.real(41, weights_[i]);
  }
  if (!io.dxf())
    for (double& weight : weights_) io.real(0, weight);
  for (KvGePoint3d& point : fit_) io.point(11, point);
  if (io.reading()) {
    // What cannot be evaluated is refused rather than drawn wrongly.
    const bool curve = !control_.empty() && knots_.size() == control_.size() + static_cast<size_t>(degree_) + 1 &&
                       degree_ >= 1 && (weights_.empty() || weights_.size() == control_.size());
    // Either a complete control curve, or no control points and at least two fit points.
    // Evaluation indexes the knots without checking their number, so a mismatch must not get past
    // here.
    if (!curve && !(control_.empty() && fit_.size() >= 2)) io.fail(Kv::eUnreadableData);
    if (weights_.size() != control_.size()) weights_.clear();
    // A tangent that is not finite is treated as not given, and the rest of the spline stays
    // usable.
    if (!std::isfinite(startTangent_.length())) startTangent_ = {};
    if (!std::isfinite(endTangent_.length())) endTangent_ = {};
    // Derived data is not filed, so it is made again once all the inputs have been read and
    // checked.
    buildFitCurve();
  }
  return Kv::eOk;
}
KVDB_DEFINE_FIELD_FILING(KvDbSpline)

// ---------------------------------------------------------------------------
// Lightweight polyline

Kv::ErrorStatus KvDbPolyline::addVertexAt(uint32_t index, const KvGePoint2d& point, double bulge, double startWidth,
                                          double endWidth) {
  // An index equal to the number of vertices appends. The other methods that take an index refuse
  // that value, since no vertex is there.
  if (index > vertices_.size()) return Kv::eInvalidInput;
  assertWriteEnabled();
  vertices_.insert(vertices_.begin() + index, Vertex{point, bulge, startWidth, endWidth});
  return Kv::eOk;
}
Kv::ErrorStatus KvDbPolyline::removeVertexAt(uint32_t index) {
  if (index >= vertices_.size()) return Kv::eInvalidInput;
  assertWriteEnabled();
  vertices_.erase(vertices_.begin() + index);
  return Kv::eOk;
}
Kv::ErrorStatus KvDbPolyline::getPointAt(uint32_t index, KvGePoint2d& point) const {
  if (index >= vertices_.size()) return Kv::eInvalidInput;
  point = vertices_[index].point;
  return Kv::eOk;
}
Kv::ErrorStatus KvDbPolyline::getPointAt(uint32_t index, KvGePoint3d& point) const {
  if (index >= vertices_.size()) return Kv::eInvalidInput;
  // The stored vertex is in the plane of the normal and lacks the elevation. The overload for 2D
  // points gives those raw values, and this one gives the world point.
  point = kovex::OcsToWorld(normal_, KvGePoint3d{vertices_[index].point.x, vertices_[index].point.y, elevation_});
  return Kv::eOk;
}
Kv::ErrorStatus KvDbPolyline::getBulgeAt(uint32_t index, double& bulge) const {
  if (index >= vertices_.size()) return Kv::eInvalidInput;
  bulge = vertices_[index].bulge;
  return Kv::eOk;
}
Kv::ErrorStatus KvDbPolyline::setPointAt(uint32_t index, const KvGePoint2d& point) {
  if (index >= vertices_.size()) return Kv::eInvalidInput;
  assertWriteEnabled();
  vertices_[index].point = point;
  return Kv::eOk;
}
Kv::ErrorStatus KvDbPolyline::setBulgeAt(uint32_t index, double bulge) {
  if (index >= vertices_.size()) return Kv::eInvalidInput;
  assertWriteEnabled();
  vertices_[index].bulge = bulge;
  return Kv::eOk;
}
// Goes through setField, as does setElevation, where the vertex setters write the element
// themselves after assertWriteEnabled.
Kv::ErrorStatus KvDbPolyline::setClosed(bool closed) { return setField(closed_, closed); }
Kv::ErrorStatus KvDbPolyline::setElevation(double elevation) { return setField(elevation_, elevation); }

namespace {

// Builds a fresh copy for every query. There is no cache to keep in step with the vertices, at the
// price of work that grows with the vertex count on each call.
Chain ChainOf(const KvDbPolyline& polyline) {
  Chain chain;
  chain.closed = polyline.isClosed();
  chain.normal = polyline.normal();
  for (const auto& vertex : polyline.vertices()) {
    chain.points.push_back({vertex.point.x, vertex.point.y, polyline.elevation()});
    chain.bulges.push_back(vertex.bulge);
  }
  return chain;
}

}  // namespace

Kv::ErrorStatus KvDbPolyline::getEndParam(double& param) const {
  if (vertices_.empty()) return Kv::eNotApplicable;
  // Four vertices end at parameter 3, or at 4 when closed.
  param = static_cast<double>(ChainOf(*this).segments());
  return Kv::eOk;
}
Kv::ErrorStatus KvDbPolyline::getPointAtParam(double param, KvGePoint3d& point) const {
  return ChainOf(*this).pointAt(param, point);
}
Kv::ErrorStatus KvDbPolyline::getParamAtPoint(const KvGePoint3d& point, double& param) const {
  return KvDbCurve::getParamAtPoint(point, param);
}
Kv::ErrorStatus KvDbPolyline::getDistAtParam(double param, double& dist) const {
  dist = ChainOf(*this).distAt(param);
  return Kv::eOk;
}
Kv::ErrorStatus KvDbPolyline::getParamAtDist(double dist, double& param) const {
  return ChainOf(*this).paramAtDist(dist, param);
}

Kv::ErrorStatus KvDbPolyline::subTransformBy(const KvGeMatrix3d& transform) {
  if (kovex::StaysInPlan(transform, normal_)) {
    // The images of the x and y axes turn the other way round when the transform mirrors.
    // Mirroring x gives (-1,0,0) and (0,1,0), whose cross product has z = -1. Every arc then bends
    // to the other side and its bulge changes sign.
    const bool mirrored = transform.apply(KvGeVector3d{1, 0, 0}).cross(transform.apply(KvGeVector3d{0, 1, 0})).z < 0;
    for (Vertex& vertex : vertices_) {
      const KvGePoint3d moved = transform.apply(KvGePoint3d{vertex.point.x, vertex.point.y, elevation_});
      vertex.point = {moved.x, moved.y};
      if (mirrored) vertex.bulge = -vertex.bulge;
    }
    // Set after the loop, as each vertex is moved from the old elevation.
    elevation_ = transform.apply(KvGePoint3d{0, 0, elevation_}).z;
    return Kv::eOk;
  }
  // Out of the plan: each vertex through the world into the moved plane.
  const kovex::PlaneMove plane = kovex::MovePlane(transform, normal_);
  // Kept apart until the loop is done, because elevation_ and normal_ are still needed to bring
  // each vertex into the world. Without vertices the old value stays.
  double elevation = elevation_;
  for (Vertex& vertex : vertices_) {
    const KvGePoint3d world = kovex::OcsToWorld(normal_, KvGePoint3d{vertex.point.x, vertex.point.y, elevation_});
    const KvGePoint3d moved = kovex::WorldToOcs(plane.normal, transform.apply(world));
    vertex.point = {moved.x, moved.y};
    elevation = moved.z;
    if (plane.mirrored) vertex.bulge = -vertex.bulge;
  }
  elevation_ = elevation;
  normal_ = plane.normal;
  return Kv::eOk;
}

Kv::ErrorStatus KvDbPolyline::subGetGripPoints(std::vector<KvGePoint3d>& points, std::vector<int32_t>&,
                                               std::vector<int32_t>&) const {
  // Grip i is vertex i. subMoveGripPointsAt relies on this order to turn grip indices back into
  // vertices.
  for (const Vertex& vertex : vertices_)
    points.push_back(kovex::OcsToWorld(normal_, KvGePoint3d{vertex.point.x, vertex.point.y, elevation_}));
  return Kv::eOk;
}

Kv::ErrorStatus KvDbPolyline::subMoveGripPointsAt(const std::vector<int32_t>& indices, const KvGeVector3d& world) {
  // The grips are in the world; the vertices move in their plane.
  const KvGeVector3d offset = kovex::WorldToOcs(normal_, world);
  std::vector<int32_t> seen;
  for (int32_t index : indices) {
    if (index < 0 || static_cast<size_t>(index) >= vertices_.size()) continue;
    // An index listed twice must not move its vertex twice. Indices without a vertex are skipped
    // and do not fail the call.
    if (std::find(seen.begin(), seen.end(), index) != seen.end()) continue;
    seen.push_back(index);
    // The part of the offset along the normal is left out, so a grip cannot lift one vertex out of
    // the polyline's plane.
    vertices_[static_cast<size_t>(index)].point.x += offset.x;
    vertices_[static_cast<size_t>(index)].point.y += offset.y;
  }
  return Kv::eOk;
}

Kv::ErrorStatus KvDbPolyline::fileFields(KvFieldIo& io) {
  KvDbEntity::fileFields(io);
  io.marker(u"AcDbPolyline");
  int32_t count = static_cast<int32_t>(vertices_.size());
  io.count(90, count, 10, kListLimit);
  // The closed bit is kept apart from the other flags and joined with them only for filing. A
  // value of 129 is read as closed with 128 left over, and is written as 129 again.
  int16_t flags = static_cast<int16_t>(otherFlags_ | (closed_ ? 1 : 0));
  io.i16(70, flags);
  closed_ = (flags & 1) != 0;
  otherFlags_ = static_cast<int16_t>(flags & ~1);
  // DXF leaves out values that equal their default. Other filings always hold them, because there
  // a value is known by its place alone.
  if (!io.writingDxf() || constantWidth_ != 0) io.real(43, constantWidth_);
  if (!io.writingDxf() || elevation_ != 0) io.real(38, elevation_);
  if (!io.writingDxf() || thickness_ != 0) io.real(39, thickness_);
  // Vertices can arrive in three ways: already parsed, as the raw items of the section, or value
  // by value through io. A list already parsed is moved out, which leaves the source empty.
  if (std::vector<KvDbPolylineVertex>* read = io.polylineVertices(); read && !read->empty()) {
    vertices_ = std::move(*read);
  } else if (std::vector<KvFieldIo::Item>* items = io.sectionItems()) {
    // Each vertex is a group 10 point whose widths and bulge follow it (and,
    // in newer files, a vertex number that is not kept).
    vertices_.clear();
    for (size_t i = 0; i < items->size(); ++i) {
      const auto& item = (*items)[i];
      const auto* value = std::get_if<double>(&item.value);
      if (!value) continue;
      // A code 10 opens a vertex and the codes after it fill that one. 10 = 1, 20 = 2, 42 = 0.5,
      // 10 = 4 gives (1,2) with bulge 0.5 and then a vertex at x = 4. Values ahead of the first
      // code 10 are ignored.
      if (item.code == 10) {
        vertices_.push_back(Vertex{{*value, 0}});
      } else if (!vertices_.empty()) {
        Vertex& vertex = vertices_.back();
        if (item.code == 20) vertex.point.y = *value;
        if (item.code == 40) vertex.startWidth = *value;
        if (item.code == 41) vertex.endWidth = *value;
        if (item.code == 42) vertex.bulge = *value;
      }
    }
    io.taken({10, 20, 40, 41, 42, 91});
  } else {
    if (io.reading()) vertices_.assign(static_cast<size_t>(count), Vertex{});
    for (Vertex& vertex : vertices_) {
      io.point2(10, vertex.point);
      // The widths go out as a pair: if either differs from zero both are written.
      if (!io.writingDxf() || vertex.startWidth != 0 || vertex.endWidth != 0) {
        io.real(40, vertex.startWidth);
        io.real(41, vertex.endWidth);
      }
      if (!io.writingDxf() || vertex.bulge != 0) io.real(42, vertex.bulge);
    }
  }
  if (!io.writingDxf() || !(normal_ == KvGeVector3d{0, 0, 1})) io.vector(210, normal_);
  return Kv::eOk;
}
KVDB_DEFINE_FIELD_FILING(KvDbPolyline)

// ---------------------------------------------------------------------------
// Polylines of vertex objects

namespace kovex {

std::vector<KvDbObjectId>& Polylines::vertices(KvDbVertexPolyline* polyline) { return polyline->vertices_; }
// Vertices appended before the polyline had a database wait in pending_. This runs them through
// appendVertexObject again now that there is one, and closes each of them, since no caller holds
// it open.
void Polylines::adoptPending(KvDbVertexPolyline* polyline) {
  KvDbDatabase* database = polyline->database();
  if (!database || polyline->pending_.empty()) return;
  // Moved to a local list first, so the member is empty while appendVertexObject works on the same
  // polyline.
  auto pending = std::move(polyline->pending_);
  polyline->pending_.clear();
  for (auto& vertex : pending) {
    KvDbObjectId id;
    polyline->appendVertexObject(id, vertex.release());
    if (KvDbObject* added = database->impl()->find(id)) ObjectState::closeQuietly(added);
  }
}
void Polylines::setSequenceEnd(KvDbVertexPolyline* polyline, const KvDbObjectId& id) { polyline->seqend_ = id; }
int16_t Polylines::flags(const KvDbVertexPolyline* polyline) { return polyline->polyFlags_; }
std::vector<KvDbObjectId>& Polylines::attributes(KvDbBlockReference* reference) { return reference->attributes_; }
void Polylines::setSequenceEnd(KvDbBlockReference* reference, const KvDbObjectId& id) { reference->seqend_ = id; }

}  // namespace kovex

// Erased vertices keep their place in vertices_ and are filtered out on each call, so one that is
// no longer erased shows up again where it was.
std::vector<KvDbObjectId> KvDbVertexPolyline::vertexIds() const {
  std::vector<KvDbObjectId> live;
  for (const KvDbObjectId& id : vertices_)
    if (!id.isErased()) live.push_back(id);
  return live;
}

// On success the polyline or its database takes the vertex over; after an error it still belongs
// to the caller. The id stays null when there is no database yet, although the call succeeds.
Kv::ErrorStatus KvDbVertexPolyline::appendVertexObject(KvDbObjectId& id, KvDbEntity* vertex) {
  id = KvDbObjectId{};
  if (!vertex) return Kv::eInvalidInput;
  if (!vertex->objectId().isNull()) return Kv::eAlreadyInDatabase;
  KvDbDatabase* database = this->database();
  if (!database) {
    pending_.emplace_back(vertex);
    return Kv::eOk;
  }
  assertWriteEnabled();
  // The vertex takes the polyline's layer, whatever layer it had before.
  vertex->setLayer(layerId());
  database->addKvDbObject(id, vertex);
  kovex::ObjectState::setOwner(vertex, objectId());
  vertices_.push_back(id);
  // One marker serves the whole polyline and is made with the first vertex that reaches the
  // database. It is closed here, while the vertex is left for the caller to close.
  if (seqend_.isNull()) {
    // The end marker follows the vertices.
    auto* end = new KvDbSequenceEnd();
    end->setLayer(layerId());
    database->addKvDbObject(seqend_, end);
    kovex::ObjectState::setOwner(end, objectId());
    end->close();
  }
  return Kv::eOk;
}

void KvDbVertexPolyline::curvePoints(std::vector<KvGePoint3d>& points, std::vector<double>& bulges) const {
  planePoints(points, bulges);
  const KvGeVector3d normal = planeNormal();
  if (kovex::IsPlanNormal(normal)) return;
  for (KvGePoint3d& point : points) point = kovex::OcsToWorld(normal, point);
  // A normal that points down shows the plane from behind, where a counterclockwise arc looks
  // clockwise, so the bulges change sign together with the move into the world.
  if (normal.z < 0)
    for (double& bulge : bulges) bulge = -bulge;
}

// Gives points and bulges in the polyline's own plane, from the database if there is one and
// otherwise from the pending vertices. Both lists are cleared first and always end up equally
// long.
void KvDbVertexPolyline::planePoints(std::vector<KvGePoint3d>& points, std::vector<double>& bulges) const {
  points.clear();
  bulges.clear();
  const KvDbDatabase* database = this->database();
  std::vector<const KvDbObject*> objects;
  if (database) {
    for (const KvDbObjectId& id : vertexIds()) objects.push_back(database->impl()->find(id));
  } else {
    for (const auto& vertex : pending_) objects.push_back(vertex.get());
  }
  for (const KvDbObject* object : objects) {
    if (const auto* vertex = KvDb2dVertex::cast(object)) {
      // Control vertices shape a spline but do not lie on it, so they are no part of the drawn
      // chain.
      if (vertex->vertexType() == KvDb2dVertexType::kSplineCtlVertex) continue;
      points.push_back(vertex->position());
      bulges.push_back(vertex->bulge());
    } else if (const auto* vertex3 = KvDb3dPolylineVertex::cast(object)) {
      if (vertex3->vertexType() == KvDb3dPolylineVertexType::k3dControlVertex) continue;
      points.push_back(vertex3->position());
      // Straight segments still get an entry, because Chain looks up a bulge by the index of its
      // point.
      bulges.push_back(0);
    } else if (const auto* meshVertex = KvDbPolygonMeshVertex::cast(object)) {
      points.push_back(meshVertex->position());
      bulges.push_back(0);
    }
  }
}

namespace {

Chain ChainOf(const KvDbVertexPolyline& polyline) {
  Chain chain;
  polyline.planePoints(chain.points, chain.bulges);
  chain.closed = polyline.isClosed();
  chain.normal = polyline.planeNormal();
  return chain;
}

}  // namespace

Kv::ErrorStatus KvDbVertexPolyline::getEndParam(double& param) const {
  const Chain chain = ChainOf(*this);
  if (chain.points.empty()) return Kv::eNotApplicable;
  param = static_cast<double>(chain.segments());
  return Kv::eOk;
}
Kv::ErrorStatus KvDbVertexPolyline::getPointAtParam(double param, KvGePoint3d& point) const {
  return ChainOf(*this).pointAt(param, point);
}
Kv::ErrorStatus KvDbVertexPolyline::getDistAtParam(double param, double& dist) const {
  dist = ChainOf(*this).distAt(param);
  return Kv::eOk;
}
Kv::ErrorStatus KvDbVertexPolyline::getParamAtDist(double dist, double& param) const {
  return ChainOf(*this).paramAtDist(dist, param);
}
Kv::ErrorStatus KvDbVertexPolyline::getParamAtPoint(const KvGePoint3d& point, double& param) const {
  return KvDbCurve::getParamAtPoint(point, param);
}

Kv::ErrorStatus KvDbVertexPolyline::subTransformBy(const KvGeMatrix3d& transform) {
  KvDbDatabase* database = this->database();
  // The vertices are reached by their ids, which exist only in a database.
  if (!database) return Kv::eNotInDatabase;
  // A 2D polyline out of the plan: its vertices through the world into the
  // moved plane.
  if (auto* flat = KvDb2dPolyline::cast(this); flat && !kovex::StaysInPlan(transform, flat->normal_)) {
    const kovex::PlaneMove plane = kovex::MovePlane(transform, flat->normal_);
    // Walks vertices_ and not vertexIds(), so that erased vertices move along and fit the rest
    // should they come back.
    for (const KvDbObjectId& id : vertices_) {
      auto* vertex = KvDb2dVertex::cast(database->impl()->find(id));
      if (!vertex) continue;
      // Called ahead of the setters, while the vertex still has its old values.
      kovex::RecordChange(vertex, false);
      const KvGePoint3d world = transform.apply(kovex::OcsToWorld(flat->normal_, vertex->position()));
      vertex->setPosition(kovex::WorldToOcs(plane.normal, world));
      if (plane.mirrored) vertex->setBulge(-vertex->bulge());
    }
    // The old normal is needed for every vertex above, so it is replaced only after the loop.
    flat->normal_ = plane.normal;
    return Kv::eOk;
  }
  for (const KvDbObjectId& id : vertices_) {
    KvDbObject* object = database->impl()->find(id);
    kovex::RecordChange(object, false);
    if (auto* vertex = KvDb2dVertex::cast(object)) vertex->setPosition(transform.apply(vertex->position()));
    if (auto* vertex3 = KvDb3dPolylineVertex::cast(object)) vertex3->setPosition(transform.apply(vertex3->position()));
    if (auto* mesh = KvDbPolygonMeshVertex::cast(object)) mesh->setPosition(transform.apply(mesh->position()));
  }
  return Kv::eOk;
}

// The vertices and the end marker are objects of their own: a file lists
// them after the polyline (DXF) or as records of their own (KVXD); the tape
// holds their ids.
Kv::ErrorStatus KvDbVertexPolyline::fileFields(KvFieldIo& io) {
  KvDbEntity::fileFields(io);
  if (io.dxf()) return Kv::eOk;
  io.i16(0, polyFlags_);
  std::vector<KvDbObjectId> kept;
  if (!io.reading()) {
    // Only a file leaves erased vertices out. Other filings keep their ids, so that reading one
    // back restores the full list, erased vertices included.
    for (const KvDbObjectId& id : vertices_)
      if (io.type() != KvDbFilerType::kFileFiler || !id.isErased()) kept.push_back(id);
  }
  int32_t count = static_cast<int32_t>(kept.size());
  io.count(0, count, 0, kListLimit);
  if (io.reading()) kept.assign(static_cast<size_t>(count), KvDbObjectId{});
  for (KvDbObjectId& id : kept) io.id(0, id, true);
  io.id(0, seqend_, true);
  if (io.reading()) {
    // A null id names no object and would only have to be skipped by everything that walks the
    // list.
    std::erase_if(kept, [](const KvDbObjectId& id) { return id.isNull(); });
    vertices_ = std::move(kept);
  }
  return Kv::eOk;
}
KVDB_DEFINE_FIELD_FILING(KvDbVertexPolyline)

Kv::ErrorStatus KvDb2dVertex::setPosition(const KvGePoint3d& position) { return setField(position_, position); }
Kv::ErrorStatus KvDb2dVertex::setBulge(double bulge) { return setField(bulge_, bulge); }
// The tests are in order of precedence: a vertex with both 16 and 8 set is a control vertex.
KvDb2dVertexType KvDb2dVertex::vertexType() const {
  if (vertexFlags_ & 16) return KvDb2dVertexType::kSplineCtlVertex;
  if (vertexFlags_ & 8) return KvDb2dVertexType::kSplineFitVertex;
  if (vertexFlags_ & 1) return KvDb2dVertexType::kCurveFitVertex;
  return KvDb2dVertexType::kSimpleVertex;
}
Kv::ErrorStatus KvDb2dVertex::setVertexType(KvDb2dVertexType type) {
  assertWriteEnabled();
  // Indexed by the value of the type, so the table must follow the order of the enumerators, and
  // the mask keeps the index within its four entries. The result replaces all flags the vertex
  // had.
  static const int16_t kFlags[] = {0, 1, 8, 16};
  vertexFlags_ = kFlags[static_cast<int32_t>(type) & 3];
  return Kv::eOk;
}
Kv::ErrorStatus KvDb2dVertex::fileFields(KvFieldIo& io) {
  KvDbEntity::fileFields(io);
  io.marker(u"AcDbVertex");
  io.marker(u"AcDb2dVertex");
  io.point(10, position_);
  if (!io.writingDxf() || startWidth_ != 0 || endWidth_ != 0) {
    io.real(40, startWidth_);
    io.real(41, endWidth_);
  }
  if (!io.writingDxf() || bulge_ != 0) io.real(42, bulge_);
  io.i16(70, vertexFlags_);
  if (!io.writingDxf() || tangent_ != 0) io.angle(50, tangent_);
  return Kv::eOk;
}
KVDB_DEFINE_FIELD_FILING(KvDb2dVertex)

Kv::ErrorStatus KvDb2dPolyline::appendVertex(KvDbObjectId& id, KvDb2dVertex* vertex) {
  return appendVertexObject(id, vertex);
}
KvDb2dPolyType KvDb2dPolyline::polyType() const {
  // Bit 4 is looked at before bit 2. A curve type of 5 means quadratic, and any other value counts
  // as cubic.
  if (polyFlags_ & 4) return curveType_ == 5 ? KvDb2dPolyType::k2dQuadSplinePoly : KvDb2dPolyType::k2dCubicSplinePoly;
  if (polyFlags_ & 2) return KvDb2dPolyType::k2dFitCurvePoly;
  return KvDb2dPolyType::k2dSimplePoly;
}
Kv::ErrorStatus KvDb2dPolyline::setPolyType(KvDb2dPolyType type) {
  assertWriteEnabled();
  // Clears bits 2 and 4 together, so that the types exclude each other while the closed bit stays:
  // a closed simple polyline has 1 and becomes 3 as a fit curve.
  polyFlags_ = static_cast<int16_t>(polyFlags_ & ~6);
  curveType_ = 0;
  if (type == KvDb2dPolyType::k2dFitCurvePoly) polyFlags_ = static_cast<int16_t>(polyFlags_ | 2);
  if (type == KvDb2dPolyType::k2dQuadSplinePoly || type == KvDb2dPolyType::k2dCubicSplinePoly) {
    polyFlags_ = static_cast<int16_t>(polyFlags_ | 4);
    curveType_ = type == KvDb2dPolyType::k2dQuadSplinePoly ? 5 : 6;
  }
  return Kv::eOk;
}
Kv::ErrorStatus KvDb2dPolyline::makeClosed() {
  assertWriteEnabled();
  polyFlags_ = static_cast<int16_t>(polyFlags_ | 1);
  return Kv::eOk;
}
Kv::ErrorStatus KvDb2dPolyline::makeOpen() {
  assertWriteEnabled();
  polyFlags_ = static_cast<int16_t>(polyFlags_ & ~1);
  return Kv::eOk;
}
Kv::ErrorStatus KvDb2dPolyline::setElevation(double elevation) { return setField(elevation_, elevation); }
Kv::ErrorStatus KvDb2dPolyline::fileFields(KvFieldIo& io) {
  KvDbVertexPolyline::fileFields(io);
  io.marker(u"AcDb2dPolyline");
  int16_t follows = 1;
  if (io.dxf()) io.i16(66, follows);
  // The elevation travels as the z of a point. Its x and y are written as zero and dropped on
  // reading.
  KvGePoint3d elevation{0, 0, elevation_};
  io.point(10, elevation);
  elevation_ = elevation.z;
  io.i16(70, polyFlags_);
  if (!io.writingDxf() || startWidth_ != 0) io.real(40, startWidth_);
  if (!io.writingDxf() || endWidth_ != 0) io.real(41, endWidth_);
  if (!io.writingDxf() || curveType_ != 0) io.i16(75, curveType_);
  // KVXD drawings of formats 1 and 2 were saved before 2D polylines filed
  // their normal.
  const bool filedBefore = io.reading() && !io.dxf() && io.database() &&
                           io.database()->impl()->readingKvxdFormat != 0 &&
                           io.database()->impl()->readingKvxdFormat < 3;
  if (!filedBefore && (!io.writingDxf() || !(normal_ == KvGeVector3d{0, 0, 1}))) io.vector(210, normal_);
  // Converting points needs a direction from the normal, so zero length is refused. The comparison
  // is negated so that a NaN length is refused too.
  if (io.reading() && !(normal_.length() > 0 && std::isfinite(normal_.length()))) io.fail(Kv::eUnreadableData);
  return Kv::eOk;
}
KVDB_DEFINE_FIELD_FILING(KvDb2dPolyline)

Kv::ErrorStatus KvDb3dPolylineVertex::setPosition(const KvGePoint3d& position) { return setField(position_, position); }
KvDb3dPolylineVertexType KvDb3dPolylineVertex::vertexType() const {
  if (vertexFlags_ & 16) return KvDb3dPolylineVertexType::k3dControlVertex;
  if (vertexFlags_ & 8) return KvDb3dPolylineVertexType::k3dFitVertex;
  return KvDb3dPolylineVertexType::k3dSimpleVertex;
}
Kv::ErrorStatus KvDb3dPolylineVertex::fileFields(KvFieldIo& io) {
  KvDbEntity::fileFields(io);
  io.marker(u"AcDbVertex");
  io.marker(u"AcDb3dPolylineVertex");
  io.point(10, position_);
  io.i16(70, vertexFlags_);
  return Kv::eOk;
}
KVDB_DEFINE_FIELD_FILING(KvDb3dPolylineVertex)

KvDb3dPolyline::KvDb3dPolyline(const std::vector<KvGePoint3d>& points, bool closed) {
  polyFlags_ = static_cast<int16_t>(8 | (closed ? 1 : 0));
  // A new polyline has no database, so the vertices go to pending_ and the ids stay null until
  // adoptPending gives them real ones.
  for (const KvGePoint3d& point : points) {
    KvDbObjectId id;
    appendVertex(id, new KvDb3dPolylineVertex(point));
  }
}

Kv::ErrorStatus KvDb3dPolyline::appendVertex(KvDbObjectId& id, KvDb3dPolylineVertex* vertex) {
  return appendVertexObject(id, vertex);
}
Kv::ErrorStatus KvDb3dPolyline::makeClosed() {
  assertWriteEnabled();
  polyFlags_ = static_cast<int16_t>(polyFlags_ | 1);
  return Kv::eOk;
}
Kv::ErrorStatus KvDb3dPolyline::fileFields(KvFieldIo& io) {
  KvDbVertexPolyline::fileFields(io);
  io.marker(u"AcDb3dPolyline");
  int16_t follows = 1;
  if (io.dxf()) io.i16(66, follows);
  // DXF has a point at this place, but a 3D polyline keeps nothing from it: zeros are written, and
  // what is read is thrown away. The mesh classes below do the same.
  KvGePoint3d origin;
  if (io.dxf()) io.point(10, origin);
  io.i16(70, polyFlags_);
  return Kv::eOk;
}
KVDB_DEFINE_FIELD_FILING(KvDb3dPolyline)

Kv::ErrorStatus KvDbPolygonMeshVertex::setPosition(const KvGePoint3d& position) { return setField(position_, position); }
Kv::ErrorStatus KvDbPolygonMeshVertex::fileFields(KvFieldIo& io) {
  KvDbEntity::fileFields(io);
  io.marker(u"AcDbVertex");
  io.marker(u"AcDbPolygonMeshVertex");
  io.point(10, position_);
  io.i16(70, vertexFlags_);
  return Kv::eOk;
}
KVDB_DEFINE_FIELD_FILING(KvDbPolygonMeshVertex)

KvDbPolygonMesh::KvDbPolygonMesh(int32_t m, int32_t n, bool mClosed, bool nClosed)
    : m_(static_cast<int16_t>(m)), n_(static_cast<int16_t>(n)) {
  // Closing in the m and n directions uses separate bits, 1 and 32. A mesh closed both ways has 16
  // + 1 + 32 = 49.
  polyFlags_ = static_cast<int16_t>(16 | (mClosed ? 1 : 0) | (nClosed ? 32 : 0));
}
Kv::ErrorStatus KvDbPolygonMesh::appendVertex(KvDbObjectId& id, KvDbPolygonMeshVertex* vertex) {
  return appendVertexObject(id, vertex);
}
Kv::ErrorStatus KvDbPolygonMesh::fileFields(KvFieldIo& io) {
  KvDbVertexPolyline::fileFields(io);
  io.marker(u"AcDbPolygonMesh");
  int16_t follows = 1;
  if (io.dxf()) io.i16(66, follows);
  KvGePoint3d origin;
  if (io.dxf()) io.point(10, origin);
  io.i16(70, polyFlags_);
  // The mesh keeps its dimensions itself; they are not worked out from the vertices, and appending
  // one does not change them.
  io.i16(71, m_);
  io.i16(72, n_);
  return Kv::eOk;
}
KVDB_DEFINE_FIELD_FILING(KvDbPolygonMesh)

Kv::ErrorStatus KvDbPolyFaceMeshVertex::setPosition(const KvGePoint3d& position) { return setField(position_, position); }
Kv::ErrorStatus KvDbPolyFaceMeshVertex::fileFields(KvFieldIo& io) {
  KvDbEntity::fileFields(io);
  io.marker(u"AcDbVertex");
  io.marker(u"AcDbPolyFaceMeshVertex");
  io.point(10, position_);
  io.i16(70, vertexFlags_);
  return Kv::eOk;
}
KVDB_DEFINE_FIELD_FILING(KvDbPolyFaceMeshVertex)

Kv::ErrorStatus KvDbFaceRecord::fileFields(KvFieldIo& io) {
  KvDbEntity::fileFields(io);
  io.marker(u"AcDbFaceRecord");
  KvGePoint3d origin;
  io.point(10, origin);
  io.i16(70, vertexFlags_);
  // Group codes 71 to 74, one for each corner. DXF leaves out an index of zero, while the other
  // filings always hold all four, so that their number is fixed.
  for (int16_t i = 0; i < 4; ++i)
    if (!io.writingDxf() || indices_[i] != 0) io.i16(static_cast<int16_t>(71 + i), indices_[i]);
  return Kv::eOk;
}
KVDB_DEFINE_FIELD_FILING(KvDbFaceRecord)

Kv::ErrorStatus KvDbPolyFaceMesh::appendVertex(KvDbObjectId& id, KvDbPolyFaceMeshVertex* vertex) {
  return appendVertexObject(id, vertex);
}
// Faces go into the same list as the vertices, in the order of the calls. Their class is what
// tells them apart later.
Kv::ErrorStatus KvDbPolyFaceMesh::appendFaceRecord(KvDbObjectId& id, KvDbFaceRecord* face) {
  return appendVertexObject(id, face);
}
Kv::ErrorStatus KvDbPolyFaceMesh::fileFields(KvFieldIo& io) {
  KvDbVertexPolyline::fileFields(io);
  io.marker(u"AcDbPolyFaceMesh");
  int16_t follows = 1;
  if (io.dxf()) io.i16(66, follows);
  KvGePoint3d origin;
  if (io.dxf()) io.point(10, origin);
  io.i16(70, polyFlags_);
  // The counts of vertices and faces, as the vertex objects are.
  int16_t vertices = 0, faces = 0;
  // Counted afresh for each DXF output from the vertices that are not erased, so the numbers match
  // what the file lists. When reading, the loop is skipped.
  if (KvDbDatabase* database = io.dxf() && !io.reading() ? this->database() : nullptr) {
    for (const KvDbObjectId& id : vertexIds()) {
      const KvDbObject* object = database->impl()->find(id);
      if (KvDbFaceRecord::cast(object)) ++faces;
      else if (KvDbPolyFaceMeshVertex::cast(object)) ++vertices;
    }
  }
  // On reading, both counts are taken from the stream and dropped, because the vertex objects
  // themselves are what counts.
  if (io.dxf()) {
    io.i16(71, vertices);
    io.i16(72, faces);
  }
  return Kv::eOk;
}
KVDB_DEFINE_FIELD_FILING(KvDbPolyFaceMesh)
