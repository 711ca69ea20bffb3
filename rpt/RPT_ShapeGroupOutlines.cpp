// The library shapes of a unit's shape groups as outline elements: simple
// shapes (rectangles with rounded ends, polylines, circles, arcs, fans,
// texts, cutlines, marker rectangles) and the parametric bodies (tractor
// unit, aircraft, tram, planform).
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "clay/CLAY_sChar.h"
#include "db/DB_Components.h"
#include "db/DB_Library.h"
#include "db/DB_ObjectMap.h"
#include "drv/DRV_SPINEVH.h"
#include "dwg/DWG_Circles.h"
#include "rpt/RPT_OutlineBuilder.h"
#include "rpt/RPT_OutlineModel.h"

namespace {

// Turns the library shapes under a unit's shape groups into elements of a ShapeOutlines model.
// DrawShapeGroups finds the shapes, places them with CalcOffsetFromSpineDatum and packs what is
// needed into a ShapeJob; DrawShape then branches on the type number. Simple kinds go almost
// straight to one Add call, while rectangles and bodies first collect a ring of points, partly
// from shared end helpers, and pass it through Emit. Front ends lie at the smaller x, and the
// rings of rectangles, tractors and aircraft noses run from the left front corner round the front
// to the right side and back along the rear.
constexpr int32_t kRearAnchored = -62;  // the shape's own feature: placed by its rear end
// This stands in for a zero text height and is still to be multiplied by the scale.
constexpr double kDefaultTextHeight = 1000000;
// This flag bit asks for a second copy with y negated; marker rectangles and planforms honour it.
constexpr int32_t kMirroredCopy = 0x1;

using Points = std::vector<sPoint>;

// Everything a shape is drawn with.
struct ShapeJob {
  ShapeOutlines* Model;
  int32_t Unit;
  int32_t CalcOnly;
  int32_t Elevation;
  double s;  // scale
  // P is already scaled, whereas the dimensions in Record are not and must be multiplied by s
  // before the two are added.
  sPoint P;  // placed position
  const Shape* Record;
  ObjectMapEntry* Entry;
  const SpineVehicle* Spine;
};

double AngleOf(int32_t thousandths) { return modAngle(LibraryAngleToRadians(thousandths)); }

int32_t Emit(const ShapeJob& j, const Points& points, int32_t closed) {
  PolylineSpec spec;
  spec.Unit = j.Unit;
  spec.Closed = closed;
  return AddPolylinePoints(j.Model, j.CalcOnly, spec, points);
}

// The step is the angle between neighbouring points, not the whole sweep, and a negative one runs
// clockwise. Both ends are included, so 5 steps give 6 points; skipFirst leaves out a start that
// the caller has already pushed.
void ArcPoints(Points& out, double cx, double cy, double r, double from, double step, int32_t steps,
               bool skipFirst = false) {
  for (int32_t k = skipFirst ? 1 : 0; k <= steps; ++k)
    out.push_back({cx + r * std::cos(from + k * step), cy + r * std::sin(from + k * step), 0});
}

// The blend of a rounded end of half-width J: end radius K, corner radius F.
struct Blend {
  // G is the full angle of the end arc, Q the sweep of each corner arc, D the straight run between
  // them, and E the depth from the end at which the straight side begins. Where Q = 90° - G/2, the
  // arcs and the run between them share tangents.
  double G = 0, Q = 0, D = 0, E = 0, F = 0, K = 0;
};
Blend BlendOf(double J, double K, double F) {
  Blend b;
  if (K <= J && F <= J) {
    if (F == J) {
      // The corner fills the whole half-width: the limit of the blend (the
      // formula divides 0 by 0 there).
      b.G = 0;
      b.Q = kHalfPi;
      b.D = 0;
    } else if (F <= K) {
      // With J = 10, K = 6 and F = 2 this gives G = 2 * asin(4/8) = 60°, Q = 60° and D = 6.93, and
      // E below comes to 6.
      b.G = 2 * std::asin((K - F) / (J - F));
      b.Q = kHalfPi - b.G / 2;
      b.D = std::cos(b.G / 2) * (J - F);
    } else {
      // A corner radius larger than the end radius gives a flat end with quarter-circle corners,
      // and E comes to F.
      b.G = 0;
      b.Q = kHalfPi;
      b.D = 0;
    }
  } else {
    if (K > J && F > J) F = 0;
    b.D = 0;
    if (F < K) {
      // An end radius beyond the half-width meets the corner arc directly, without a straight run.
      // With J = 3, K = 5 and F = 0 the half angle is asin(0.6) = 36.87° and E = 5 - 4 = 1. The
      // range check keeps asin within its domain; outside it G and Q stay 0.
      const double x = (J - F) / (K - F);
      if (std::fabs(x) <= 1) {
        b.G = 2 * std::asin(x);
        b.Q = kHalfPi - b.G / 2;
      }
    } else if (F > K) {
      // A corner radius beyond the half-width makes a pointed end: J = 3, K = 0 and F = 6 give Q =
      // 60° and E = 6 * sin 60° = 5.196, and both corner arcs meet on the axis.
      const double x = (F - J) / (F - K);
      if (std::fabs(x) <= 1) {
        b.Q = std::acos(x);
        b.G = 2 * (kHalfPi - b.Q);
      }
    }
  }
  b.F = F;
  b.K = K;
  // The depth adds up the parts of the end arc, the straight run and the corner arc.
  b.E = K - std::cos(b.G / 2) * K + std::sin(b.G / 2) * b.D + std::sin(b.Q) * F;
  return b;
}

// The front end at x0: left corner, end arc, right corner.
void FrontEnd(Points& out, double x0, double y0, double J, const Blend& b, bool fullEndArc) {
  if (b.F != 0)
    ArcPoints(out, x0 + b.E, y0 + J - b.F, std::fabs(b.F), kHalfPi, b.Q / 5, 5);
  else
    out.push_back({x0 + b.E, y0 + J, 0});
  // The first arc point is dropped after a plain corner point unless fullEndArc asks for the whole
  // arc.
  if (b.K != 0)
    ArcPoints(out, x0 + b.K, y0, b.K, kPi - b.G / 2, b.G / 10, 10, !fullEndArc && b.F == 0);
  else
    out.push_back({x0, y0, 0});
  if (b.F != 0)
    ArcPoints(out, x0 + b.E, y0 - J + b.F, std::fabs(b.F), 3 * kHalfPi - b.Q, b.Q / 5, 5);
  else
    out.push_back({x0 + b.E, y0 - J, 0});
}

// The rear end at x1, its mirror: right corner, end arc, left corner.
void RearEnd(Points& out, double x1, double y0, double J, const Blend& b) {
  // Starting on the right lets this follow FrontEnd directly, and the long right side arises from
  // joining the two.
  if (b.F != 0)
    ArcPoints(out, x1 - b.E, y0 - J + b.F, std::fabs(b.F), 3 * kHalfPi, b.Q / 5, 5);
  else
    out.push_back({x1 - b.E, y0 - J, 0});
  if (b.K != 0)
    ArcPoints(out, x1 - b.K, y0, b.K, -b.G / 2, b.G / 10, 10, b.F == 0);
  else
    out.push_back({x1, y0, 0});
  if (b.F != 0)
    ArcPoints(out, x1 - b.E, y0 + J - b.F, std::fabs(b.F), kHalfPi - b.Q, b.Q / 5, 5);
  else
    out.push_back({x1 - b.E, y0 + J, 0});
}

int32_t Rectangle(const ShapeJob& j, double px) {
  const Shape& r = *j.Record;
  // Dim1 is the length and Dim2 the width; Dim3 and Dim4 are the front's end and corner radius,
  // Dim5 and Dim6 the rear's.
  if (r.Dim1 == 0 && r.Dim2 == 0) return 1;
  const double J = r.Dim2 * j.s / 2;
  const Blend front = BlendOf(J, r.Dim3 * j.s, r.Dim4 * j.s);
  const Blend rear = BlendOf(J, r.Dim5 * j.s, r.Dim6 * j.s);
  Points points;
  FrontEnd(points, px, j.P.y, J, front, false);
  RearEnd(points, px + r.Dim1 * j.s, j.P.y, J, rear);
  // This leads the left side back to where the front end began.
  points.push_back({px + front.E, j.P.y + J, 0});
  return Emit(j, points, 1);
}

// The vertices of a line shape, no more than its lists hold.
int32_t LineShape(const ShapeJob& j) {
  const Shape& r = *j.Record;
  const int32_t wanted = r.PointCount;
  if (wanted <= 0) return 1;
  Points points;
  int32_t lists = 0;
  const VertexList* list = r.FirstVertexList;
  // A list holds one point plus FurtherPoints, with a negative count taken as none, so each list
  // visited adds at least one point and the walk ends after at most PointCount lists. With
  // PointCount 5 and lists of 3 and 4 points, the second gives 2. A chain that ends early is drawn
  // with the points it had.
  for (; list && static_cast<int32_t>(points.size()) < wanted && lists < wanted; list = list->NextInShape, ++lists) {
    for (int32_t i = 0; i < 1 + std::max<int32_t>(list->FurtherPoints, 0) && static_cast<int32_t>(points.size()) < wanted;
         ++i) {
      const VertexPoint& p = PointsOf(list)[i];
      points.push_back({j.P.x + p.x * j.s, j.P.y + p.y * j.s, j.P.z + p.z * j.s});
    }
  }
  if (points.empty()) return 1;
  return Emit(j, points, 0);
}

int32_t Text(const ShapeJob& j) {
  const Shape& r = *j.Record;
  if (!r.Text) return 1;
  const char16_t* text = sCharText(r.Text);
  if (!text || !*text) return 1;
  const double height = (r.TextHeight != 0 ? r.TextHeight : kDefaultTextHeight) * j.s;
  const sPolarPoint zero = LocationAt(0, 0);
  // For a text, Dim2 holds the writing angle rather than a width.
  return AddShapeLabel(j.Model, j.Unit, j.CalcOnly, &zero, kAttachHeading, 0, j.P.x, j.P.y, AngleOf(r.Dim2), 0,
                       height, 0, text);
}

int32_t MarkerRectangle(const ShapeJob& j) {
  const Shape& r = *j.Record;
  Shape drawn = r;
  sPoint defaults{0, 0, 0};
  // Of the calculated values just the offset is used here; the size has its own fallbacks below.
  CalculateDefaultValues(&r, j.Entry, j.Spine, &drawn, &defaults);
  const double l = (r.Dim1 != 0 ? r.Dim1 : 150000) * j.s;
  const double h = (r.Dim2 != 0 ? r.Dim2 : 300000) * j.s / 2;
  // A default offset applies to an axis whose distance in the map entry is 0, so a position set on
  // one axis does not lose the default on the other.
  const double x0 = j.P.x + (j.Entry->DistanceX == 0 ? defaults.x * j.s : 0);
  const double y0 = j.P.y + (j.Entry->DistanceY == 0 ? defaults.y * j.s : 0);
  auto one = [&](double y) {
    // A calculation gets one point, on the long edge farther from the axis, or the centre when y
    // is 0.
    if (j.CalcOnly) {
      const double sign = y > 0 ? 1 : y < 0 ? -1 : 0;
      return Emit(j, {{x0, y + sign * h, 0}}, 0);
    }
    // The first corner is repeated at the end, so the line is emitted as open.
    return Emit(j, {{x0, y - h, 0}, {x0, y + h, 0}, {x0 + l, y + h, 0}, {x0 + l, y - h, 0}, {x0, y - h, 0}}, 0);
  };
  one(y0);
  if (r.Flags & kMirroredCopy) one(-y0);
  return 1;
}

// The depth of a rounded end of radius R over half-width w.
double EndDepth(double R, double w) {
  // A radius of 5 over half-width 3 gives 5 - 4 = 1. A radius no larger than the half-width gives
  // a half circle as deep as the radius, and a negative radius, a hollow end, gives 0.
  if (R > w) return R - std::sqrt(R * R - w * w);
  if (R > 0) return R;
  return 0;
}

int32_t TractorBody(const ShapeJob& j, double px) {
  const Shape& r = *j.Record;
  const double s = j.s;
  const double py = j.P.y;
  const double L = r.Dim1 * s;
  const double W = r.Dim2 * s;
  // Dim5 and Dim6 narrow the front and rear faces on both sides; a face narrowed to nothing ends
  // in a point and loses its radius.
  const double wf = std::max(0.0, W - 2 * r.Dim5 * s) / 2;
  const double wr = std::max(0.0, W - 2 * r.Dim6 * s) / 2;
  const double N = wf > 0 ? r.Dim3 * s : 0;
  const double R = wr > 0 ? r.Dim4 * s : 0;
  const double Df = EndDepth(N, wf);
  const double Dr = EndDepth(R, wr);
  const double d7 = r.Dim7 * s;
  const double d8 = r.Dim8 * s;
  Points p;
  if (N != 0) {
    // A positive radius bulges forwards. For N = 5 and wf = 3 the depth is 1 and a = atan2(3, 4),
    // so the arc ends on the face's corners; for N up to wf, a is 90° and the arc is a half
    // circle.
    if (Df > 0) {
      const double a = modAngle(std::atan2(wf, N - Df));
      ArcPoints(p, px + N, py, std::fabs(N), kPi - a, 2 * a / 10, 10);
    } else if (-wf < N && N < 0) {
      ArcPoints(p, px, py, std::fabs(N), kHalfPi, -kPi / 10, 10);
    } else {
      // A wider hollow has its centre ahead of the face: N = -5 and wf = 3 put it 4 in front, so
      // the arc reaches 1 into the body.
      const double q = std::sqrt(std::max(0.0, N * N - wf * wf));
      const double b = modAngle(std::atan2(wf, q));
      ArcPoints(p, px - q, py, std::fabs(N), b, -2 * b / 10, 10);
    }
  } else {
    p.push_back({px, py + wf, 0});
    p.push_back({px, py - wf, 0});
  }
  // An arc narrower than the face leaves a straight shoulder out to the corner. The left one is
  // added last, where the ring comes back round.
  if (N != 0 && wf > std::fabs(N)) p.push_back({px + Df, py - wf, 0});
  // Dim7 and Dim8 are the lengths over which the body widens from the front and rear faces to its
  // full width.
  p.push_back({px + Df + d7, py - W / 2, 0});
  p.push_back({px + L - Dr - d8, py - W / 2, 0});
  // The rear has the same three cases mirrored, with the arcs running from right to left to keep
  // the ring's sense.
  if (R != 0) {
    if (wr > std::fabs(R)) p.push_back({px + L - Dr, py - wr, 0});
    if (Dr > 0) {
      const double c = modAngle(std::atan2(wr, R - Dr));
      ArcPoints(p, px + L - R, py, std::fabs(R), -c, 2 * c / 10, 10);
    } else if (-wr < R && R < 0) {
      ArcPoints(p, px + L, py, std::fabs(R), 3 * kHalfPi, -kPi / 10, 10);
    } else {
      const double q = std::sqrt(std::max(0.0, R * R - wr * wr));
      const double b = modAngle(std::atan2(wr, q));
      ArcPoints(p, px + L + q, py, std::fabs(R), kPi + b, -2 * b / 10, 10);
    }
    if (wr > std::fabs(R)) p.push_back({px + L - Dr, py + wr, 0});
  } else {
    p.push_back({px + L, py - wr, 0});
    p.push_back({px + L, py + wr, 0});
  }
  p.push_back({px + L - Dr - d8, py + W / 2, 0});
  p.push_back({px + Df + d7, py + W / 2, 0});
  if (N != 0 && std::fabs(N) < wf) p.push_back({px + Df, py + wf, 0});
  return Emit(j, p, 1);
}

int32_t AircraftBody(const ShapeJob& j, const Shape& d, double px) {
  const double s = j.s;
  const double py = j.P.y;
  const double J = d.Dim2 * s / 2;
  const double d1 = d.Dim1 * s;
  // Dim3 is where the wide front part ends, half the length by default; Dim4 is the width of the
  // part behind it, by default 0.3 of the full width.
  const double d3 = (d.Dim3 != 0 ? d.Dim3 : 0.5 * d.Dim1) * s;
  const double d4 = (d.Dim4 != 0 ? d.Dim4 : 0.3 * d.Dim2) * s;
  const Blend nose = BlendOf(J, d.Dim5 * s, d.Dim6 * s);
  Points body;
  FrontEnd(body, px, py, J, nose, true);
  body.push_back({px + d3, py - J, 0});
  body.push_back({px + d3, py + J, 0});
  body.push_back({px + nose.E, py + J, 0});
  Emit(j, body, 1);
  // The narrow rear part is a closed outline of its own, sharing the line at d3 with the front
  // part.
  return Emit(j, {{px + d3, py + d4 / 2, 0}, {px + d1, py + d4 / 2, 0}, {px + d1, py - d4 / 2, 0},
                  {px + d3, py - d4 / 2, 0}},
              1);
}

int32_t TramBody(const ShapeJob& j, const Shape& d, double px) {
  const double s = j.s;
  const double py = j.P.y;
  const double L = d.Dim1 * s;
  const double W = d.Dim2 * s;
  // A zero dimension becomes a fraction of the unscaled length or width and is scaled afterwards:
  // with Dim1 = 30000000, a missing Dim3 gives 18600000 * s. Dim4 and Dim10 bypass this, so zero
  // stays zero there.
  auto dim = [&](int32_t value, double fraction, double of) { return (value != 0 ? value : fraction * of) * s; };
  const double l = d.Dim1;
  const double w = d.Dim2;
  const double d3 = dim(d.Dim3, 0.62, l), d4 = d.Dim4 * s, d5 = dim(d.Dim5, 0.05, l), d6 = dim(d.Dim6, 0.36, l);
  const double d7 = dim(d.Dim7, 0.17, l), d8 = dim(d.Dim8, 0.32, w), d9 = dim(d.Dim9, 0.96, l);
  const double d10 = d.Dim10 * s, d11 = dim(d.Dim11, 0.04, l), d12 = dim(d.Dim12, 0.89, l);
  const double d13 = dim(d.Dim13, 0.07, l), d14 = dim(d.Dim14, 0.1, w), d15 = dim(d.Dim15, 0.15, l);
  const double d16 = dim(d.Dim16, 0.275, l);
  const double u = d14 / 2;
  const double v = d15;
  // b is the half-width at which the nose arc ends: the full half-width u when it exceeds v,
  // otherwise a third of it.
  const double b = u > v ? d14 / 2 : d14 / 6;
  // The nose: iterate its depth; stop at the last finite step when the
  // depth reaches the nose length (the radius is infinite there).
  double e = 0;
  double a = 0, r = 0, e1 = 0;
  bool have = false;
  // Each pass derives an angle from the last depth, a radius from the angle and a new depth from
  // the radius. It settles when the depth changes by no more than 0.01 and gives up after eleven
  // passes.
  for (int32_t updates = 0;; ++updates) {
    const double na = std::atan2(e - v, d14 / 3);
    const double nr = b / std::sin(na);
    const double ne = nr - std::cos(std::fabs(na)) * nr;
    if (!std::isfinite(nr) || !std::isfinite(ne)) break;
    a = na;
    r = nr;
    e1 = ne;
    have = true;
    if (!(std::fabs(e - e1) > 0.01) || updates >= 10) break;
    e = e1;
  }
  // This happens when v is 0, since the first angle is then 0; the nose shrinks to the point at
  // px.
  if (!have) {
    a = 0;
    r = 0;
    e1 = 0;
  }
  Points body;
  const double from = modAngle(-a);
  const double to = modAngle(a);
  // Because r = b / sin a, the arc ends at y = b and x = px - e1, the point pushed next. a and r
  // are negative while e is below v, which puts the arc's centre behind the nose.
  for (int32_t k = 0; k <= 10; ++k) {
    const double t = from + k * (to - from) / 10;
    body.push_back({px - r + r * std::cos(t), py + r * std::sin(t), 0});
  }
  body.push_back({px - e1, py + b, 0});
  body.push_back({px + v, py + u, 0});
  body.push_back({px + L - d16, py + u, 0});
  body.push_back({px + L, py, 0});
  body.push_back({px + L - d16, py - u, 0});
  body.push_back({px + v, py - u, 0});
  Emit(j, body, 1);
  for (double side : {1.0, -1.0}) {
    Emit(j,
         {{px + d6, py + side * u, 0},
          {px + d3, py + side * (W / 2 - d4), 0},
          {px + d3 + d5, py + side * W / 2, 0},
          {px + d6 + d7, py + side * (u + 0.1 * W), 0},
          {px + d6 + d7, py + side * u, 0}},
         1);
  }
  // The body tapers from half-width u to 0 over its last d16, and f1 and f2 are its half-widths at
  // the tail surface's front and back, so the surface starts on the skin. With default proportions
  // f1 = (1 - 0.89) / 0.275 * u = 0.4 u. The clamp covers positions outside the taper.
  const double f1 = d16 != 0 ? std::clamp((L - d12) / d16 * u, 0.0, u) : 0;
  const double f2 = d16 != 0 ? std::clamp((L - d12 - d13) / d16 * u, 0.0, u) : 0;
  for (double side : {1.0, -1.0}) {
    Emit(j,
         {{px + d12, py + side * f1, 0},
          {px + d9, py + side * (d8 / 2 - d10), 0},
          {px + d9 + d11, py + side * d8 / 2, 0},
          {px + d12 + d13, py + side * f2, 0}},
         1);
  }
  return 1;
}

// The arc of the circle through c1, c2 and c3 from one point of it to
// another, the points after the first: the way round that passes the mark
// point (through) or keeps off it; a straight run when the three lie in a
// line.
void ArcOnCircle(Points& out, const sPoint& c1, const sPoint& c2, const sPoint& c3, const sPoint& from,
                 const sPoint& to, const sPoint& mark, bool through, int32_t steps) {
  sPoint centre;
  double radius = 0;
  // The straight run gives the same number of points as an arc would.
  if (!CircleThrough3Points(&c1, &c2, &c3, &centre, &radius)) {
    for (int32_t k = 1; k <= steps; ++k)
      out.push_back({from.x + (to.x - from.x) * k / steps, from.y + (to.y - from.y) * k / steps, 0});
    return;
  }
  const double start = std::atan2(from.y - centre.y, from.x - centre.x);
  double sweep = ClockWiseAngleBetween(start, std::atan2(to.y - centre.y, to.x - centre.x));
  const bool onArc = ClockWiseAngleBetween(start, std::atan2(mark.y - centre.y, mark.x - centre.x)) < sweep;
  // The mark's angle is measured from the start in the same sense as the sweep, so a smaller value
  // means the arc passes it. Going the other way round takes off a full turn: a sweep of 90°
  // becomes -270°.
  if (onArc != through) sweep -= kTwoPi;
  for (int32_t k = 1; k <= steps; ++k)
    out.push_back({centre.x + radius * std::cos(start + sweep * k / steps),
                   centre.y + radius * std::sin(start + sweep * k / steps), 0});
}

int32_t Planform(const ShapeJob& j, const Shape& d) {
  const double s = j.s;
  struct Station {
    double Chord, Distance;
    bool Present() const { return Chord != 0 && Distance != 0; }
  };
  // The first station falls back to a tenth of the span as chord, at half the span; the other two
  // count as absent when chord or distance is 0.
  Station st[3] = {{(d.Dim3 != 0 ? d.Dim3 : 0.1 * d.Dim1) * s, (d.Dim4 != 0 ? d.Dim4 : 0.5 * d.Dim1) * s},
                   {d.Dim5 * s, d.Dim6 * s},
                   {d.Dim7 * s, d.Dim8 * s}};
  for (int32_t pass = 0; pass < 2; ++pass) {
    for (int32_t i = 0; i < 2; ++i) {
      if (!(st[i + 1].Present() && st[i + 1].Distance < st[i].Distance)) break;
      std::swap(st[i], st[i + 1]);
    }
  }
  // Later stations move down over an empty one, because edge and the arc calls look at st[1]
  // before st[2].
  if (st[0].Chord == 0 && st[0].Distance == 0) {
    st[0] = st[1];
    st[1] = st[2];
    st[2] = {0, 0};
  } else if (st[1].Chord == 0 && st[1].Distance == 0) {
    st[1] = st[2];
    st[2] = {0, 0};
  }
  const double span = d.Dim1 * s;
  const double c0 = d.Dim2 * s;
  const double theta = AngleOf(d.Dim9);
  const sPoint P = j.P;
  // A planform on the axis with no angle would be its own mirror image, so no copy is made.
  const bool mirror = (d.Flags & kMirroredCopy) && (P.y != 0 || theta != 0);
  const double ux = std::cos(theta), uy = std::sin(theta);
  const double nx = -uy, ny = ux;
  const double textHeight = (d.TextHeight != 0 ? d.TextHeight : kDefaultTextHeight) * s;
  const char16_t* text = d.Text ? sCharText(d.Text) : nullptr;
  if (text && *text && textHeight != 0) {
    size_t length = 0;
    while (text[length] && length < kLabelChars) ++length;
    // The text is set back from the tip by one text height per character: 4 characters of height 1
    // on a span of 20 start at 16.
    const double along = span - static_cast<double>(length) * textHeight;
    const sPolarPoint zero = LocationAt(0, 0);
    AddShapeLabel(j.Model, j.Unit, j.CalcOnly, &zero, kAttachHeading, 0, P.x + along * ux, P.y + along * uy, theta,
                  0, textHeight, 0, text);
    if (mirror)
      AddShapeLabel(j.Model, j.Unit, j.CalcOnly, &zero, kAttachHeading, 0, P.x + along * ux, -(P.y + along * uy),
                    -theta, 0, textHeight, 0, text);
  }
  const sPoint T{P.x + span * ux, P.y + span * uy, 0};
  // Side is 1 for one edge and -1 for the other. e[0] lies at the root and the next three at the
  // stations; the tip takes the first absent station's place, so both edges run out to T.
  auto edge = [&](double side, sPoint* e) {
    e[0] = {P.x + side * c0 / 2 * nx, P.y + side * c0 / 2 * ny, 0};
    for (int32_t k = 0; k < 3; ++k)
      e[k + 1] = {P.x + st[k].Distance * ux + side * st[k].Chord / 2 * nx,
                  P.y + st[k].Distance * uy + side * st[k].Chord / 2 * ny, 0};
    if (!st[1].Present())
      e[2] = T;
    else if (!st[2].Present())
      e[3] = T;
  };
  sPoint lead[4], trail[4];
  edge(1, lead);
  edge(-1, trail);
  const sPoint* L = lead;
  const sPoint* R = trail;
  // ArcOnCircle leaves out its starting point, so the ring's first point is put in by hand.
  Points p{L[0]};
  ArcOnCircle(p, L[0], L[1], L[2], L[0], L[2], L[1], true, 10);
  // Each further piece uses the circle through the previous, current and next points but draws
  // just the new stretch, keeping off the previous point so as not to run back over it.
  if (st[1].Present()) ArcOnCircle(p, L[1], L[2], L[3], L[2], L[3], L[1], false, 5);
  if (st[2].Present()) ArcOnCircle(p, L[2], L[3], T, L[3], T, L[2], false, 5);
  // The trailing edge backwards.
  if (st[2].Present()) ArcOnCircle(p, R[2], R[3], T, T, R[3], R[2], false, 5);
  if (st[1].Present()) ArcOnCircle(p, R[1], R[2], R[3], R[3], R[2], R[1], false, 5);
  ArcOnCircle(p, R[0], R[1], R[2], R[2], R[0], R[1], true, 10);
  Emit(j, p, 1);
  if (mirror) {
    Points m;
    m.reserve(p.size());
    for (const sPoint& q : p) m.push_back({q.x, -q.y, 0});
    Emit(j, m, 1);
  }
  return 1;
}

int32_t DrawShape(LibraryFileDetails* library, const ShapeJob& j) {
  const Shape& r = *j.Record;
  const int32_t type = r.General.TypeID;
  const double s = j.s;
  const bool rearAnchored = j.Entry->MyFeatureID == kRearAnchored;
  // A rear-anchored shape starts its own length ahead of P: with P.x = 0, Dim1 = 9000000 and scale
  // 1, px is -9000000. Rectangles and the tractor, aircraft and tram bodies use px; the other
  // kinds use P.
  const double px = rearAnchored ? j.P.x - r.Dim1 * s : j.P.x;
  const sPolarPoint zero = LocationAt(0, 0);
  switch (type) {
    case -41: return Rectangle(j, px);
    case -42: return LineShape(j);
    case -43: {
      const sPoint centre{j.P.x, j.P.y, 0};
      return AddShapeCircle(j.Model, j.Unit, j.CalcOnly, &zero, kAttachHeading, -1, &centre, r.Dim1 * s);
    }
    case -44: {
      const sPoint centre{j.P.x, j.P.y, 0};
      return AddShapeArc(j.Model, j.Unit, j.CalcOnly, &zero, kAttachHeading, &centre, r.Dim3 * s, AngleOf(r.Dim1),
                         AngleOf(r.Dim2));
    }
    case -45: {
      const sPoint apex{j.P.x, j.P.y, 0};
      return AddShapeWedge(j.Model, j.Unit, j.CalcOnly, &zero, &apex, r.Dim1 * s, AngleOf(r.Dim2), AngleOf(r.Dim3),
                           r.Dim4 * s);
    }
    case -54: return Text(j);
    case -51:
    case -52:
    case -53:
      // Cutlines belong to elevations; otherwise nothing is added and the result is still 1.
      return j.Elevation ? AddStretchLineAcross(j.Model, j.Unit, j.CalcOnly, &zero, j.P.x, s, type) : 1;
    case -57:
    case -58:
      return j.Elevation ? AddStretchLineAlong(j.Model, j.Unit, j.CalcOnly, &zero, j.P.y, s, type) : 1;
    case -61: return MarkerRectangle(j);
    case -46: return TractorBody(j, px);
    case -59:
    case -55:
    case -60: {
      // Missing dimensions completed from their defaults; the rest as filed.
      Shape defaults = r;
      CalculateDefaultValues(&r, j.Entry, j.Spine, &defaults, nullptr);
      Shape drawn = r;
      // A filed value wins over its default, and 0 means missing.
      for (int32_t i = 0; i < 16; ++i)
        if (drawn.*kShapeDims[i] == 0) drawn.*kShapeDims[i] = defaults.*kShapeDims[i];
      if (drawn.TextHeight == 0) drawn.TextHeight = defaults.TextHeight;
      if (type == -59) return AircraftBody(j, drawn, px);
      if (type == -55) return TramBody(j, drawn, px);
      return Planform(j, drawn);
    }
    default: return 1;
  }
}

}  // namespace

int32_t DrawShapeGroups(LibraryFileDetails* library, SpineVehicle* spine, int32_t unit, int32_t elevationMode,
                        int32_t calcOnly, ObjectMapEntry** shapeGroups, ShapeOutlines* model) {
  if (!model || !spine || unit < 0 || unit >= spine->NumberOfSpines) return 1;
  // This reset comes before the test of shapeGroups, so it takes place even when there is nothing
  // to draw.
  if (!elevationMode) {
    model->BaseHeight = 0;
    model->LengthCutlines[0].Kind = 0;
    model->HeightCutlines[0].Kind = 0;
  }
  if (!shapeGroups) return 1;
  SpineUnit& u = SpineUnitsOf(spine)[unit];
  const ObjectMapEntry* unitEntry = GetSpineUnitsOMEntry(library, &u);
  if (!unitEntry) return 1;
  // A factor of 0 counts as unset and leaves library units unscaled.
  const double scale = spine->DBUToDUFactor != 0 ? spine->DBUToDUFactor : 1;
  int32_t status = 1;
  // The array ends with a null pointer and may hold groups of other units, which the parent check
  // passes over.
  for (ObjectMapEntry** g = shapeGroups; *g; ++g) {
    if ((*g)->ParentOMID != unitEntry->General.ID) continue;
    for (ObjectMapEntry* e = GetNextOrderedChild(library, *g, 1, kStructIdShape, nullptr); e;
         e = GetNextOrderedChild(library, *g, 1, kStructIdShape, e)) {
      const auto* shape = MappedRecordAs<const Shape>(library, e, kStructIdShape);
      if (!shape) continue;
      // The position starts at zero and is filled in by the next call, which must therefore come
      // before DrawShape.
      ShapeJob job{model, unit, calcOnly ? 1 : 0, elevationMode, scale, {0, 0, 0}, shape, e, spine};
      status = CalcOffsetFromSpineDatum(library, u.UnitOMID, e, &job.P, scale, &u.OffsetAdjustment);
      DrawShape(library, job);
    }
  }
  return status;
}
