// The polyline kernel held to an independent oracle (GEOS) on families of
// random polylines with fixed seeds: area, point in polygon, intersections of
// two polylines and offsets. Each family is a row of a table; arcs go to GEOS
// flattened into chords of a thousandth of a radian (off the arc by at most
// 1.25e-7 of its radius), while distances are measured against the true arcs
// where the answer depends on them.
//
// Contracts of the system that the oracle does not share are excluded by
// name where they apply:
// - collinear overlaps of two polylines are no intersection points (only an
//   end shared by collinear segments is reported);
// - a point on a polygon's boundary is classed as the point a hair above it
//   (and right of it): it is checked against that rule, not against GEOS;
// - an offset keeps mitred corners of any length where straight pieces meet,
//   and next to arcs runs the pieces on until they meet or rounds the
//   corner, so GEOS is asked for mitres and those corners are left out of
//   the comparison.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "GeometryTestSupport.h"
#include "GeosOracle.h"
#include "Slots.h"
#include "dwg/DWG_PolyLineIntersections.h"
#include "dwg/DWG_PolyLinePointFunctions.h"
#include "dwg/DWG_PolylineClearance.h"
#include "dwg/DWG_PolylineOffsets.h"
#include "dwg/DWG_PolylineTools.h"
#include "lib_dwg.h"

using namespace geos_oracle;
using geometry_test::Poly;
using geometry_test::pi;

namespace {

constexpr double kStep = 1e-3;  // radians of arc per chord handed to GEOS
// GEOS's buffer thins out its input first and, given chords much finer than
// this, cuts across arcs; its offsets get coarser chords (off the arc by at
// most 1.25e-5 of its radius).
constexpr double kBufferStep = 1e-2;

// ------------------------------------------------------------ random shapes

class Rng {
 public:
  explicit Rng(uint64_t seed) : engine_(seed) {}
  double Uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(engine_); }
  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(engine_); }
  bool Chance(double p) { return Uniform(0.0, 1.0) < p; }
  double Sign() { return Chance(0.5) ? 1.0 : -1.0; }

 private:
  std::mt19937_64 engine_;
};

// How a generated ring is closed.
enum class Closure { Flag, Repeat, Either };

void Close(Poly* p, Closure closure, Rng& rng) {
  const bool repeat = closure == Closure::Repeat || (closure == Closure::Either && rng.Chance(0.5));
  if (repeat)
    p->Add(p->FirstVertex->x, p->FirstVertex->y);
  else
    p->Closed = 1;
}

// A star-shaped polygon: vertices at sorted random angles around a centre,
// their radii between lo and 1 times the size, either way round; `arcs` of
// its edges get bulges up to maxBulge, bulging either way.
void Star(Rng& rng, Poly* p, int lo, int hi, double minRadius, bool integer, int arcs, double maxBulge,
          Closure closure) {
  const int n = rng.Int(lo, hi);
  const double size = integer ? 8.0 : rng.Uniform(5.0, 50.0);
  const double cx = integer ? 10.0 : rng.Uniform(-100.0, 100.0), cy = integer ? 10.0 : rng.Uniform(-100.0, 100.0);
  std::vector<double> angles(static_cast<size_t>(n));
  for (double& a : angles) a = rng.Uniform(0.0, 2.0 * pi);
  std::sort(angles.begin(), angles.end());
  if (rng.Chance(0.5)) std::reverse(angles.begin(), angles.end());
  double lastX = HUGE_VAL, lastY = HUGE_VAL;
  for (double a : angles) {
    const double r = size * rng.Uniform(minRadius, 1.0);
    double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
    if (integer) x = std::round(x), y = std::round(y);
    if (x == lastX && y == lastY) continue;
    p->Add(x, y);
    lastX = x, lastY = y;
  }
  while (p->Vertexes() > 1 && p->LastVertex->x == p->FirstVertex->x && p->LastVertex->y == p->FirstVertex->y)
    DropsPLineVertex(p->LastVertex);
  for (int k = 0; k < arcs; ++k) {
    sPLineVertex* v = p->At(rng.Int(0, p->Vertexes() - 1));
    v->Bulge = rng.Sign() * rng.Uniform(0.05, maxBulge);
  }
  Close(p, closure, rng);  // the last vertex's bulge is the closing edge's either way
}

// A star of n points whose angles are spread evenly, each moved by up to a
// third of the spacing: no notch much narrower than the points are apart.
void EvenStar(Rng& rng, Poly* p, int lo, int hi, double minRadius, Closure closure) {
  const int n = rng.Int(lo, hi);
  const double size = rng.Uniform(10.0, 50.0);
  const double cx = rng.Uniform(-100.0, 100.0), cy = rng.Uniform(-100.0, 100.0);
  const double phase = rng.Uniform(0.0, 2.0 * pi), turn = rng.Sign();
  for (int i = 0; i < n; ++i) {
    const double a = phase + turn * (i + rng.Uniform(-0.33, 0.33)) * 2.0 * pi / n;
    const double r = size * rng.Uniform(minRadius, 1.0);
    p->Add(cx + r * std::cos(a), cy + r * std::sin(a));
  }
  Close(p, closure, rng);
}

// A rectangle with rounded corners, started at a corner or mid-edge, either
// way round.
void RoundedRectangle(Rng& rng, Poly* p, Closure closure) {
  const double x0 = rng.Uniform(-50.0, 50.0), y0 = rng.Uniform(-50.0, 50.0);
  const double w = rng.Uniform(2.0, 20.0), h = rng.Uniform(2.0, 20.0);
  const double r = rng.Uniform(0.2, std::fmin(w, h) / 2.0 - 0.05);
  const double q = std::tan(pi / 8.0);
  std::vector<geometry_test::V> ring = {{x0 + r, y0, 0},         {x0 + w - r, y0, q}, {x0 + w, y0 + r, 0},
                                        {x0 + w, y0 + h - r, q}, {x0 + w - r, y0 + h, 0}, {x0 + r, y0 + h, q},
                                        {x0, y0 + h - r, 0},     {x0, y0 + r, q}};
  if (rng.Chance(0.5)) {  // clockwise: the same points the other way, each arc on its own start
    std::vector<geometry_test::V> back;
    for (size_t i = ring.size(); i-- > 0;) back.push_back({ring[i].x, ring[i].y, -ring[(i + ring.size() - 1) % ring.size()].bulge});
    ring = back;
  }
  if (rng.Chance(0.5)) {  // start in the middle of a straight edge
    for (size_t i = 0; i < ring.size(); ++i)
      if (ring[i].bulge == 0.0) {
        const geometry_test::V& next = ring[(i + 1) % ring.size()];
        ring.insert(ring.begin() + static_cast<long>(i) + 1, {(ring[i].x + next.x) / 2, (ring[i].y + next.y) / 2, 0});
        std::rotate(ring.begin(), ring.begin() + static_cast<long>(i) + 1, ring.end());
        break;
      }
  } else {
    std::rotate(ring.begin(), ring.begin() + rng.Int(0, static_cast<int>(ring.size()) - 1), ring.end());
  }
  for (const auto& v : ring) p->Add(v.x, v.y, 0.0, v.bulge);
  Close(p, closure, rng);  // the last vertex's bulge is the closing edge's either way
}

// A circle drawn as 2 to 4 arcs between random angles.
void CircleOfArcs(Rng& rng, Poly* p, Closure closure) {
  const double cx = rng.Uniform(-50.0, 50.0), cy = rng.Uniform(-50.0, 50.0), r = rng.Uniform(1.0, 30.0);
  const int n = rng.Int(2, 4);
  std::vector<double> angles(static_cast<size_t>(n));
  for (double& a : angles) a = rng.Uniform(0.0, 2.0 * pi);
  std::sort(angles.begin(), angles.end());
  const double turn = rng.Sign();
  for (int i = 0; i < n; ++i) {
    const double a = angles[static_cast<size_t>(i)];
    double next = i + 1 < n ? angles[static_cast<size_t>(i) + 1] : angles[0] + 2.0 * pi;
    double sweep = next - a;
    if (turn < 0) sweep = -(2.0 * pi - sweep);  // the same circle clockwise: the other arcs
    p->Add(cx + r * std::cos(a), cy + r * std::sin(a), 0.0, std::tan(sweep / 4.0));
  }
  if (turn < 0) {
    // Clockwise the vertices run the other way: reverse them, each arc kept.
    std::vector<geometry_test::V> v = geometry_test::PolylineVertices(*p);
    p->Drop();
    for (size_t i = v.size(); i-- > 0;) {
      const double sweepBack = -4.0 * std::atan(v[(i + v.size() - 1) % v.size()].bulge);
      p->Add(v[i].x, v[i].y, 0.0, std::tan(sweepBack / 4.0));
    }
  }
  Close(p, closure, rng);  // the last vertex's bulge is the closing edge's either way
}

// An open random walk: steps of the given lengths turning by up to maxTurn;
// with a share of arcs.
void Walk(Rng& rng, Poly* p, int lo, int hi, double minStep, double maxStep, double maxTurn, double arcShare,
          double maxBulge) {
  const int n = rng.Int(lo, hi);
  double x = rng.Uniform(-20.0, 20.0), y = rng.Uniform(-20.0, 20.0), heading = rng.Uniform(0.0, 2.0 * pi);
  for (int i = 0; i < n; ++i) {
    const double bulge = i + 1 < n && rng.Chance(arcShare) ? rng.Sign() * rng.Uniform(0.05, maxBulge) : 0.0;
    p->Add(x, y, 0.0, bulge);
    heading += rng.Uniform(-maxTurn, maxTurn);
    const double step = rng.Uniform(minStep, maxStep);
    x += step * std::cos(heading);
    y += step * std::sin(heading);
  }
}

// The bulge of a nearly straight arc, either way round: at the flat-arc
// threshold, a hair either side of it, a few times either side, or anywhere
// from 1e-12 to 1e-5.
double NearlyStraightBulge(Rng& rng) {
  const double around[] = {kFlatArcBulge,       std::nextafter(kFlatArcBulge, 0.0), std::nextafter(kFlatArcBulge, 1.0),
                           0.5 * kFlatArcBulge, 2.0 * kFlatArcBulge,                5.0 * kFlatArcBulge};
  const double size = rng.Chance(0.3) ? around[rng.Int(0, 5)] : std::pow(10.0, rng.Uniform(-12.0, -5.0));
  return rng.Sign() * size;
}

// An open polyline on the integer grid 0..16.
void GridLine(Rng& rng, Poly* p, int lo, int hi) {
  const int n = rng.Int(lo, hi);
  for (int i = 0; i < n; ++i) {
    double x, y;
    do {
      x = rng.Int(0, 16), y = rng.Int(0, 16);
    } while (p->LastVertex && p->LastVertex->x == x && p->LastVertex->y == y);
    p->Add(x, y);
  }
}

double Scale(const sPLine& p) {
  double lo = HUGE_VAL, hi = -HUGE_VAL;
  for (const sPLineVertex* v = p.FirstVertex; v; v = v->Next)
    lo = std::fmin(lo, std::fmin(v->x, v->y)), hi = std::fmax(hi, std::fmax(v->x, v->y));
  return std::fmax(1.0, std::fmax(std::fabs(lo), std::fabs(hi)));
}

std::string Describe(const sPLine& p) {
  std::ostringstream text;
  text.precision(17);
  for (const sPLineVertex* v = p.FirstVertex; v; v = v->Next) text << " (" << v->x << ", " << v->y << ", " << v->Bulge << ")";
  if (p.Closed) text << " closed";
  return text.str();
}

// The segments of a ring or line: start, end and bulge, the closing one of a
// flagged ring included.
struct Segment {
  sPoint a, b;
  double bulge;
};
std::vector<Segment> Segments(const sPLine& p) {
  std::vector<Segment> out;
  for (const sPLineVertex* v = p.FirstVertex; v && v->Next; v = v->Next) out.push_back({v->Point, v->Next->Point, v->Bulge});
  if (p.Closed && p.LastVertex && p.LastVertex != p.FirstVertex &&
      (p.LastVertex->x != p.FirstVertex->x || p.LastVertex->y != p.FirstVertex->y))
    out.push_back({p.LastVertex->Point, p.FirstVertex->Point, p.LastVertex->Bulge});
  return out;
}

// The true distance from a point to a straight segment or an arc.
double DistanceToSegment(const XY& p, const Segment& s) {
  Arc arc;
  if (!ArcOf(s.a, s.b, s.bulge, &arc)) return geos_oracle::DistanceToSegment(p, {s.a.x, s.a.y}, {s.b.x, s.b.y});
  double along = std::atan2(p.y - arc.cy, p.x - arc.cx) - arc.start;
  if (arc.sweep < 0) along = -along;
  along = std::fmod(along, 2.0 * pi);
  if (along < 0) along += 2.0 * pi;
  const double toEnds = std::fmin(std::hypot(p.x - s.a.x, p.y - s.a.y), std::hypot(p.x - s.b.x, p.y - s.b.y));
  if (along <= std::fabs(arc.sweep)) return std::fmin(toEnds, std::fabs(std::hypot(p.x - arc.cx, p.y - arc.cy) - arc.radius));
  return toEnds;
}

double DistanceToPolyline(const XY& p, const std::vector<Segment>& segments) {
  double best = HUGE_VAL;
  for (const Segment& s : segments) best = std::fmin(best, DistanceToSegment(p, s));
  return best;
}

// ------------------------------------------------------------ area

// A family of random shapes: a row of the differential tables.
template <typename Make>
struct Family {
  const char* name;
  uint64_t seed;
  int cases;
  Make make;
  int pieces = 1;  // the fewest chords an arc is handed to GEOS in (nearly straight arcs need many)
};

template <typename Make>
void PrintTo(const Family<Make>& family, std::ostream* os) {
  *os << family.name;
}

// Test names from the family names: letters and digits only.
template <typename Row>
std::string FamilyName(const ::testing::TestParamInfo<Row>& info) {
  std::string name;
  bool upper = true;
  for (const char* c = info.param.name; *c; ++c) {
    if (std::isalnum(static_cast<unsigned char>(*c))) {
      name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c))) : *c;
      upper = false;
    } else {
      upper = true;
    }
  }
  return name;
}

using RingFamily = Family<std::function<void(Rng&, Poly*)>>;

const std::vector<RingFamily>& RingFamilies() {
  static const std::vector<RingFamily> families = {
      {"stars", 11, 300, [](Rng& r, Poly* p) { Star(r, p, 3, 40, 0.2, false, 0, 0, Closure::Either); }},
      {"stars with an arc", 12, 300, [](Rng& r, Poly* p) { Star(r, p, 3, 30, 0.5, false, 1, 0.6, Closure::Either); }},
      {"stars with arcs", 13, 200, [](Rng& r, Poly* p) { Star(r, p, 3, 20, 0.6, false, 3, 0.4, Closure::Either); }},
      {"integer stars", 14, 300, [](Rng& r, Poly* p) { Star(r, p, 3, 20, 0.2, true, 0, 0, Closure::Either); }},
      {"rounded rectangles", 15, 120, [](Rng& r, Poly* p) { RoundedRectangle(r, p, Closure::Either); }},
      {"circles of arcs", 16, 120, [](Rng& r, Poly* p) { CircleOfArcs(r, p, Closure::Either); }},
  };
  return families;
}

class RingOracleTest : public ::testing::TestWithParam<RingFamily> {};

// theta - sin(theta): for a small angle from its series, where the
// difference would cancel.
double AngleLessSine(double theta) {
  if (theta > 0.1) return theta - std::sin(theta);
  const double t2 = theta * theta;
  return theta * t2 / 6.0 * (1.0 - t2 / 20.0 * (1.0 - t2 / 42.0 * (1.0 - t2 / 72.0)));
}

// The exact area: GEOS on the chords, plus or minus each arc's circular
// segment; false for a ring of chords that crosses itself.
bool OracleArea(const Geos& geos, const sPLine& p, double* area) {
  const std::vector<XY> chords = Flatten(p, true, 1e9);  // straight chords only
  if (chords.size() < 4) return false;
  Geometry polygon = Polygon(geos, chords);
  if (!GEOSisValid_r(*geos, polygon.get())) return false;
  double chordArea = 0.0;
  GEOSArea_r(*geos, polygon.get(), &chordArea);
  char ccw = 0;
  GEOSCoordSeq_isCCW_r(*geos, GEOSGeom_getCoordSeq_r(*geos, GEOSGetExteriorRing_r(*geos, polygon.get())), &ccw);
  double signedArea = ccw ? chordArea : -chordArea;
  for (const Segment& s : Segments(p)) {
    Arc arc;
    if (!ArcOf(s.a, s.b, s.bulge, &arc)) continue;
    const double theta = std::fabs(arc.sweep);
    const double segment = arc.radius * arc.radius / 2.0 * AngleLessSine(theta);
    // A counter-clockwise arc bulges to the right of its chord: out of a
    // counter-clockwise ring.
    signedArea += s.bulge > 0 ? segment : -segment;
  }
  *area = std::fabs(signedArea);
  return true;
}

TEST_P(RingOracleTest, PolylineArea) {
  Geos geos;
  const RingFamily& family = GetParam();
  {
    Rng rng(family.seed);
    int wrong = 0, rings = 0;
    for (int c = 0; c < family.cases; ++c) {
      Poly p;
      family.make(rng, &p);
      double expected = 0.0;
      if (!OracleArea(geos, p, &expected)) continue;
      ++rings;
      double area = -1.0;
      ASSERT_TRUE(PolylineArea(&p, &area)) << family.name << Describe(p);
      if (std::fabs(area - expected) > 1e-12 * std::fmax(1.0, expected) && wrong++ < 3)
        ADD_FAILURE() << family.name << ": area " << area << ", oracle " << expected << " for" << Describe(p);
    }
    EXPECT_EQ(wrong, 0) << family.name;
    EXPECT_GT(rings, family.cases / 2) << family.name;
  }
}

// ------------------------------------------------------------ point in polygon

// Points where the crossing rule is tested hardest: anywhere in and around
// the ring, at the x and the y of every vertex, and at the x and y of every
// arc's extremes.
std::vector<XY> QueryPoints(Rng& rng, const sPLine& p) {
  double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
  for (const XY& q : Flatten(p, true, 0.1))
    minX = std::fmin(minX, q.x), minY = std::fmin(minY, q.y), maxX = std::fmax(maxX, q.x), maxY = std::fmax(maxY, q.y);
  const double mx = (maxX - minX) * 0.2 + 1.0, my = (maxY - minY) * 0.2 + 1.0;
  auto anyX = [&] { return rng.Uniform(minX - mx, maxX + mx); };
  auto anyY = [&] { return rng.Uniform(minY - my, maxY + my); };
  std::vector<XY> points;
  for (int i = 0; i < 12; ++i) points.push_back({anyX(), anyY()});
  for (const sPLineVertex* v = p.FirstVertex; v; v = v->Next) {
    points.push_back({v->x, anyY()});
    points.push_back({anyX(), v->y});
  }
  for (const Segment& s : Segments(p)) {
    Arc arc;
    if (!ArcOf(s.a, s.b, s.bulge, &arc)) continue;
    for (const double side : {-1.0, 1.0}) {
      points.push_back({arc.cx + side * arc.radius, anyY()});
      points.push_back({anyX(), arc.cy + side * arc.radius});
    }
  }
  return points;
}

TEST_P(RingOracleTest, PointWithinClosedPolyline) {
  Geos geos;
  const RingFamily& family = GetParam();
  {
    Rng rng(family.seed + 100);
    int tested = 0, wrong = 0, rings = 0;
    for (int c = 0; c < family.cases; ++c) {
      Poly p;
      family.make(rng, &p);
      const std::vector<XY> ring = Flatten(p, true, kStep);
      if (ring.size() < 4) continue;
      Geometry polygon = Polygon(geos, ring);
      if (!GEOSisValid_r(*geos, polygon.get())) continue;  // an arc across another edge
      ++rings;
      Prepared prepared(geos, polygon);
      const std::vector<Segment> boundary = Segments(p);
      const double scale = Scale(p);
      for (const XY& q : QueryPoints(rng, p)) {
        // On the boundary, or nearer it than the chords stray: the rule below.
        const double distance = DistanceToPolyline(q, boundary);
        if (distance < 1e-5 * scale) continue;
        ++tested;
        Geometry point = Point(geos, q.x, q.y);
        const bool expected = GEOSPreparedContains_r(*geos, prepared.get(), point.get()) == 1;
        const sPoint at{q.x, q.y, 0.0};
        if (PointWithinClosedPolyline(&p, &at) != expected && wrong++ < 3)
          ADD_FAILURE() << family.name << ": (" << q.x << ", " << q.y << ") " << distance << " from the boundary, "
                        << (expected ? "inside" : "outside") << " by the oracle, in" << Describe(p);
      }
    }
    EXPECT_EQ(wrong, 0) << family.name << " of " << tested;
    EXPECT_GT(rings, family.cases / 2) << family.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Families, RingOracleTest, ::testing::ValuesIn(RingFamilies()), FamilyName<RingFamily>);

// Points exactly on the boundary of integer polygons (their vertices and the
// mid points of their edges) are classed as the point a hair above them,
// and on a vertical edge a hair right of that.
TEST(GeometryOracleTest, PointOnTheBoundaryFollowsTheHairAboveRule) {
  Geos geos;
  Rng rng(31);
  int wrong = 0, tested = 0;
  for (int c = 0; c < 300; ++c) {
    Poly p;
    Star(rng, &p, 3, 20, 0.2, true, 0, 0, Closure::Either);
    const std::vector<XY> ring = Flatten(p, true);
    if (ring.size() < 4) continue;
    Geometry polygon = Polygon(geos, ring);
    if (!GEOSisValid_r(*geos, polygon.get())) continue;
    Prepared prepared(geos, polygon);
    std::vector<XY> points;
    for (size_t i = 0; i + 1 < ring.size(); ++i) {
      points.push_back(ring[i]);
      points.push_back({(ring[i].x + ring[i + 1].x) / 2, (ring[i].y + ring[i + 1].y) / 2});
    }
    for (const XY& q : points) {
      ++tested;
      Geometry shifted = Point(geos, q.x + 1e-9, q.y + 1e-6);
      const bool expected = GEOSPreparedContains_r(*geos, prepared.get(), shifted.get()) == 1;
      const sPoint at{q.x, q.y, 0.0};
      if (PointWithinClosedPolyline(&p, &at) != expected && wrong++ < 3)
        ADD_FAILURE() << "(" << q.x << ", " << q.y << ") should be " << (expected ? "inside" : "outside") << " of"
                      << Describe(p);
    }
  }
  EXPECT_EQ(wrong, 0) << "of " << tested;
}

// ------------------------------------------------------------ intersections

using PairFamily = Family<std::function<void(Rng&, Poly*, Poly*)>>;

// A meander along x and a copy shifted across it a few times.
void Meanders(Rng& rng, Poly* a, Poly* b) {
  const int n = rng.Int(20, 200);
  const double wave = rng.Uniform(5.0, 30.0), height = rng.Uniform(2.0, 20.0);
  const double shift = rng.Uniform(0.2, 1.5), turns = rng.Uniform(1.0, 4.0);
  for (int i = 0; i < n; ++i) {
    const double x = i, y = height * std::sin(2 * pi * i / wave);
    const double bulge = rng.Chance(0.3) ? rng.Sign() * rng.Uniform(0.02, 0.2) : 0.0;
    a->Add(x, y, 0.0, i + 1 < n ? bulge : 0.0);
    b->Add(x + 0.37, height * std::sin(2 * pi * (i + 0.37) / wave) + shift * std::sin(turns * pi * i / n + 0.3), 0.0,
           i + 1 < n ? -bulge : 0.0);
  }
}

// b through some of a's vertices (a sometimes a ring closed by a repeat).
void ThroughVertices(Rng& rng, Poly* a, Poly* b) {
  if (rng.Chance(0.5))
    Star(rng, a, 3, 12, 0.3, true, 0, 0, Closure::Repeat);
  else
    GridLine(rng, a, 3, 10);
  const int n = rng.Int(2, 6);
  for (int i = 0; i < n; ++i) {
    double x, y;
    if (rng.Chance(0.6)) {
      const sPLineVertex* v = a->At(rng.Int(0, a->Vertexes() - 1));
      x = v->x, y = v->y;
    } else {
      x = rng.Int(0, 20), y = rng.Int(0, 20);
    }
    if (b->LastVertex && b->LastVertex->x == x && b->LastVertex->y == y) continue;
    b->Add(x, y);
  }
}

const std::vector<PairFamily>& PairFamilies() {
  static const std::vector<PairFamily> families = {
      {"integer grids", 41, 400, [](Rng& r, Poly* a, Poly* b) { GridLine(r, a, 2, 8), GridLine(r, b, 2, 8); }},
      {"walks", 42, 300,
       [](Rng& r, Poly* a, Poly* b) { Walk(r, a, 3, 30, 0.5, 6, 2.5, 0, 0), Walk(r, b, 3, 30, 0.5, 6, 2.5, 0, 0); }},
      {"walks with arcs", 43, 150,
       [](Rng& r, Poly* a, Poly* b) {
         Walk(r, a, 3, 20, 0.5, 6, 2.0, 0.4, 1.5), Walk(r, b, 3, 20, 0.5, 6, 2.0, 0.4, 1.5);
       }},
      {"meanders side by side", 44, 30, Meanders},
      {"through vertices", 45, 400, ThroughVertices},
  };
  return families;
}

class PairOracleTest : public ::testing::TestWithParam<PairFamily> {};

struct Found {
  XY point;
  int one, two;
};

// Where a result lies within `tolerance` of a point of the list.
bool Near(const XY& p, const std::vector<XY>& points, double tolerance) {
  for (const XY& q : points)
    if (std::hypot(p.x - q.x, p.y - q.y) <= tolerance) return true;
  return false;
}

// The tallies of one intersection family.
struct CrossingTally {
  int missing = 0, extra = 0, repeated = 0, misplaced = 0, points = 0;
  int Wrong() const { return missing + extra + repeated + misplaced; }
};

// Intersect2sPLines against GEOS's intersection of the flattened lines (each
// arc in at least `pieces` chords): every point found within `near` of one
// of GEOS's and the other way round, none twice, each on its two segments
// within `onSegment`.
void CheckCrossings(const Geos& geos, const char* name, const sPLine& a, const sPLine& b, int pieces, double near,
                    double onSegment, CrossingTally* tally) {
  Poly results;
  Intersect2sPLines(&results, &a, &b, nullptr, nullptr, false, nullptr, nullptr, false, 0);
  std::vector<Found> found;
  for (const sPLineVertex* v = results.FirstVertex; v; v = v->Next)
    found.push_back({{v->x, v->y}, v->UserData1, v->UserData2});

  Geometry la = LineString(geos, Flatten(a, false, kStep, pieces));
  Geometry lb = LineString(geos, Flatten(b, false, kStep, pieces));
  Geometry meet(geos, GEOSIntersection_r(*geos, la.get(), lb.get()));
  Parts oracle;
  CollectParts(geos, meet.get(), &oracle);
  // Collinear overlaps are no intersection points here: what lies on
  // them is neither missing nor extra.
  auto onOverlap = [&](const XY& p) {
    for (const auto& line : oracle.lines)
      if (DistanceToChain(p, line) <= onSegment) return true;
    return false;
  };
  std::vector<XY> ours;
  for (const Found& f : found) ours.push_back(f.point);
  tally->points += static_cast<int>(ours.size());
  auto report = [&](const char* what, const XY& p) {
    double nearest = HUGE_VAL;
    for (const std::vector<XY>* list : {&ours, &oracle.points})
      for (const XY& q : *list)
        if (q.x != p.x || q.y != p.y) nearest = std::fmin(nearest, std::hypot(q.x - p.x, q.y - p.y));
    ADD_FAILURE() << name << ": " << what << " (" << p.x << ", " << p.y << "), " << nearest
                  << " from the nearest other point, for a =" << Describe(a) << " and b =" << Describe(b);
  };
  for (const XY& q : oracle.points)
    if (!Near(q, ours, near) && tally->missing++ < 3) report("missing", q);
  const std::vector<Segment> sa = Segments(a), sb = Segments(b);
  for (size_t i = 0; i < found.size(); ++i) {
    const Found& f = found[i];
    if (!Near(f.point, oracle.points, near) && !onOverlap(f.point) && tally->extra++ < 3) report("extra", f.point);
    for (size_t j = 0; j < i; ++j)
      if (std::fabs(found[j].point.x - f.point.x) < 1e-6 && std::fabs(found[j].point.y - f.point.y) < 1e-6 &&
          tally->repeated++ < 3)
        report("repeated", f.point);
    const bool held = f.one >= 0 && f.two >= 0 && f.one < static_cast<int>(sa.size()) &&
                      f.two < static_cast<int>(sb.size()) &&
                      DistanceToSegment(f.point, sa[static_cast<size_t>(f.one)]) <= onSegment &&
                      DistanceToSegment(f.point, sb[static_cast<size_t>(f.two)]) <= onSegment;
    if (!held && tally->misplaced++ < 3) report("not on its segments", f.point);
  }
}

TEST_P(PairOracleTest, Intersect2sPLines) {
  Geos geos;
  const PairFamily& family = GetParam();
  Rng rng(family.seed);
  CrossingTally tally;
  for (int c = 0; c < family.cases; ++c) {
    Poly a, b;
    family.make(rng, &a, &b);
    if (a.Vertexes() < 2 || b.Vertexes() < 2) continue;
    const double scale = std::fmax(Scale(a), Scale(b));
    CheckCrossings(geos, family.name, a, b, 1, 1e-5 * scale, 1e-9 * scale, &tally);
  }
  EXPECT_EQ(tally.Wrong(), 0) << family.name << ": " << tally.missing << " missing, " << tally.extra << " extra, "
                              << tally.repeated << " repeated, " << tally.misplaced << " not on their segments, of "
                              << tally.points;
}

INSTANTIATE_TEST_SUITE_P(Families, PairOracleTest, ::testing::ValuesIn(PairFamilies()), FamilyName<PairFamily>);

// ------------------------------------------------------------ nearly straight arcs

// Rings and lines with nearly straight arcs (NearlyStraightBulge), near the
// origin and far out, at coordinates of 1e6 to 1e7: the flat-arc rule is
// relative to each segment, so it holds there alike. GEOS is handed a bulge at
// or below the threshold as its chord (the system's contract) and the arcs
// above it in many short chords. The results agree with it to 1e-9 of the
// polyline's size, less round-off: a circle computed for a large radius pins
// its points to some 1e-15 of the radius, coordinates are held to 1e-15 of
// their size.

constexpr int kStraightishPieces = 256;  // chords per nearly straight arc: off it by 1.5e-10 of its chord at most

// The larger side of the box round a polyline's vertices, at least 1.
double Size(const sPLine& p) {
  double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
  for (const sPLineVertex* v = p.FirstVertex; v; v = v->Next)
    minX = std::fmin(minX, v->x), minY = std::fmin(minY, v->y), maxX = std::fmax(maxX, v->x), maxY = std::fmax(maxY, v->y);
  return std::fmax(1.0, std::fmax(maxX - minX, maxY - minY));
}

double RoundOff(const sPLine& p) {
  double radius = 0.0;
  for (const Segment& s : Segments(p)) {
    Arc arc;
    if (ArcOf(s.a, s.b, s.bulge, &arc)) radius = std::fmax(radius, arc.radius);
  }
  return 1e-15 * (Scale(p) + radius);
}

void SetNearlyStraightArcs(Rng& rng, Poly* p, int arcs) {
  for (int k = 0; k < arcs; ++k) p->At(rng.Int(0, p->Vertexes() - 1))->Bulge = NearlyStraightBulge(rng);
}

// Moves the polylines by one shift of 1e6 to 1e7 each way.
void MoveFar(Rng& rng, Poly* a, Poly* b) {
  const double dx = rng.Sign() * rng.Uniform(1e6, 1e7), dy = rng.Sign() * rng.Uniform(1e6, 1e7);
  for (Poly* p : {a, b})
    if (p)
      for (sPLineVertex* v = p->FirstVertex; v; v = v->Next) v->x += dx, v->y += dy;
}

const std::vector<RingFamily>& NearlyStraightRingFamilies() {
  static const std::vector<RingFamily> families = {
      {"stars with nearly straight arcs", 71, 300,
       [](Rng& r, Poly* p) {
         Star(r, p, 3, 16, 0.5, false, 0, 0, Closure::Either);
         SetNearlyStraightArcs(r, p, 3);
       }},
      {"far stars with nearly straight arcs", 72, 300,
       [](Rng& r, Poly* p) {
         Star(r, p, 3, 16, 0.5, false, 0, 0, Closure::Either);
         SetNearlyStraightArcs(r, p, 3);
         MoveFar(r, p, nullptr);
       }},
  };
  return families;
}

class NearlyStraightRingTest : public ::testing::TestWithParam<RingFamily> {};

TEST_P(NearlyStraightRingTest, PolylineArea) {
  Geos geos;
  const RingFamily& family = GetParam();
  Rng rng(family.seed);
  int wrong = 0, rings = 0;
  for (int c = 0; c < family.cases; ++c) {
    Poly p;
    family.make(rng, &p);
    double expected = 0.0;
    if (!OracleArea(geos, p, &expected)) continue;
    ++rings;
    double area = -1.0;
    ASSERT_TRUE(PolylineArea(&p, &area)) << family.name << Describe(p);
    if (std::fabs(area - expected) > 1e-12 * expected + 1e-15 * Scale(p) * Size(p) && wrong++ < 3)
      ADD_FAILURE() << family.name << ": area " << area << ", oracle " << expected << " for" << Describe(p);
  }
  EXPECT_EQ(wrong, 0) << family.name;
  EXPECT_GT(rings, family.cases / 2) << family.name;
}

TEST_P(NearlyStraightRingTest, PointWithinClosedPolyline) {
  Geos geos;
  const RingFamily& family = GetParam();
  Rng rng(family.seed + 100);
  int tested = 0, wrong = 0, rings = 0;
  for (int c = 0; c < family.cases; ++c) {
    Poly p;
    family.make(rng, &p);
    const std::vector<XY> ring = Flatten(p, true, kStep, kStraightishPieces);
    if (ring.size() < 4) continue;
    Geometry polygon = Polygon(geos, ring);
    if (!GEOSisValid_r(*geos, polygon.get())) continue;
    ++rings;
    Prepared prepared(geos, polygon);
    const std::vector<Segment> boundary = Segments(p);
    const double clear = 1e-9 * Size(p) + RoundOff(p);
    for (const XY& q : QueryPoints(rng, p)) {
      const double distance = DistanceToPolyline(q, boundary);
      if (distance < clear) continue;
      ++tested;
      Geometry point = Point(geos, q.x, q.y);
      const bool expected = GEOSPreparedContains_r(*geos, prepared.get(), point.get()) == 1;
      const sPoint at{q.x, q.y, 0.0};
      if (PointWithinClosedPolyline(&p, &at) != expected && wrong++ < 3)
        ADD_FAILURE() << family.name << ": (" << q.x << ", " << q.y << ") " << distance << " from the boundary, "
                      << (expected ? "inside" : "outside") << " by the oracle, in" << Describe(p);
    }
  }
  EXPECT_EQ(wrong, 0) << family.name << " of " << tested;
  EXPECT_GT(rings, family.cases / 2) << family.name;
}

INSTANTIATE_TEST_SUITE_P(Families, NearlyStraightRingTest, ::testing::ValuesIn(NearlyStraightRingFamilies()),
                         FamilyName<RingFamily>);

const std::vector<PairFamily>& NearlyStraightPairFamilies() {
  static const std::vector<PairFamily> families = {
      {"walks with nearly straight arcs", 73, 300,
       [](Rng& r, Poly* a, Poly* b) {
         Walk(r, a, 3, 20, 0.5, 6, 2.0, 0, 0), Walk(r, b, 3, 20, 0.5, 6, 2.0, 0, 0);
         SetNearlyStraightArcs(r, a, 4), SetNearlyStraightArcs(r, b, 4);
       }},
      {"far walks with nearly straight arcs", 74, 200,
       [](Rng& r, Poly* a, Poly* b) {
         Walk(r, a, 3, 20, 0.5, 6, 2.0, 0, 0), Walk(r, b, 3, 20, 0.5, 6, 2.0, 0, 0);
         SetNearlyStraightArcs(r, a, 4), SetNearlyStraightArcs(r, b, 4);
         MoveFar(r, a, b);
       }},
  };
  return families;
}

class NearlyStraightPairTest : public ::testing::TestWithParam<PairFamily> {};

TEST_P(NearlyStraightPairTest, Intersect2sPLines) {
  Geos geos;
  const PairFamily& family = GetParam();
  Rng rng(family.seed);
  CrossingTally tally;
  for (int c = 0; c < family.cases; ++c) {
    Poly a, b;
    family.make(rng, &a, &b);
    const double near = 1e-9 * std::fmax(Size(a), Size(b)) + RoundOff(a) + RoundOff(b);
    CheckCrossings(geos, family.name, a, b, kStraightishPieces, near, near, &tally);
  }
  EXPECT_EQ(tally.Wrong(), 0) << family.name << ": " << tally.missing << " missing, " << tally.extra << " extra, "
                              << tally.repeated << " repeated, " << tally.misplaced << " not on their segments, of "
                              << tally.points;
}

INSTANTIATE_TEST_SUITE_P(Families, NearlyStraightPairTest, ::testing::ValuesIn(NearlyStraightPairFamilies()),
                         FamilyName<PairFamily>);

// ------------------------------------------------------------ offsets

// An open polyline that keeps heading along x while turning sharply: each
// segment within 80 degrees of +x, so that turns reach 160 degrees, with
// segments from short to long beside the offset distance.
void SharpTurns(Rng& rng, Poly* p, double distance) {
  const int n = rng.Int(3, 25);
  double x = rng.Uniform(-20.0, 20.0), y = rng.Uniform(-20.0, 20.0);
  double side = rng.Sign();
  for (int i = 0; i < n; ++i) {
    p->Add(x, y);
    const double heading = side * rng.Uniform(0.1, 1.2);
    side = rng.Chance(0.7) ? -side : side;
    const double step = std::fabs(distance) * rng.Uniform(1.0, 5.0);
    x += step * std::cos(heading);
    y += step * std::sin(heading);
  }
}

// An open polyline that doubles back on itself at sharp kinks: headings
// within 85 degrees of +x on alternate sides, so that turns reach 170
// degrees, with segments from a third of the distance to three times it.
void SharpKinks(Rng& rng, Poly* p, double distance) {
  const int n = rng.Int(3, 12);
  double x = rng.Uniform(-20.0, 20.0), y = rng.Uniform(-20.0, 20.0);
  double side = rng.Sign();
  for (int i = 0; i < n; ++i) {
    p->Add(x, y);
    const double heading = side * rng.Uniform(0.3, 1.48);
    side = rng.Chance(0.8) ? -side : side;
    const double step = std::fabs(distance) * rng.Uniform(0.3, 3.0);
    x += step * std::cos(heading);
    y += step * std::sin(heading);
  }
}

// How an offset family asks for its distance: a share of the shape's size,
// outward or inward for rings.
enum class Side { Either, Outward, Inward };

struct OffsetCase {
  Poly source;
  double distance = 0.0;
};

using OffsetFamily = Family<std::function<void(Rng&, OffsetCase*)>>;

// The ring's turning sense, from the signed area of its chords.
bool CounterClockwise(const sPLine& p) {
  double twice = 0.0;
  const std::vector<XY> ring = Flatten(p, true, kBufferStep);
  for (size_t i = 0; i + 1 < ring.size(); ++i) twice += ring[i].x * ring[i + 1].y - ring[i + 1].x * ring[i].y;
  return twice > 0.0;
}

// A distance to the outside (right of a counter-clockwise ring) or inside.
double RingDistance(const sPLine& p, double magnitude, Side side) {
  const bool outward = side == Side::Outward;
  return CounterClockwise(p) == outward ? magnitude : -magnitude;
}

const std::vector<OffsetFamily>& OffsetFamilies() {
  static const std::vector<OffsetFamily> families = {
      {"open polylines with sharp turns", 51, 300,
       [](Rng& r, OffsetCase* c) {
         c->distance = r.Sign() * r.Uniform(0.5, 3.0);
         SharpTurns(r, &c->source, c->distance);
       }},
      {"stars outward", 52, 200,
       [](Rng& r, OffsetCase* c) {
         EvenStar(r, &c->source, 3, 16, 0.5, Closure::Either);
         c->distance = RingDistance(c->source, r.Uniform(0.2, 2.0), Side::Outward);
       }},
      {"near-convex stars inward", 53, 200,
       [](Rng& r, OffsetCase* c) {
         EvenStar(r, &c->source, 5, 16, 0.85, Closure::Either);
         c->distance = RingDistance(c->source, r.Uniform(0.2, 2.0), Side::Inward);
       }},
      // The corner at the first vertex lies between the closing edge and an arc.
      {"stars with a first arc", 54, 200,
       [](Rng& r, OffsetCase* c) {
         EvenStar(r, &c->source, 4, 12, 0.7, Closure::Either);
         c->source.FirstVertex->Bulge = r.Sign() * r.Uniform(0.05, 0.4);
         c->distance = RingDistance(c->source, r.Uniform(0.2, 2.0), r.Chance(0.5) ? Side::Outward : Side::Inward);
       }},
      // Inward by less than the corners' radius (at least 0.2).
      {"rounded rectangles", 55, 100,
       [](Rng& r, OffsetCase* c) {
         RoundedRectangle(r, &c->source, Closure::Either);
         const bool outward = r.Chance(0.5);
         c->distance = RingDistance(c->source, outward ? r.Uniform(0.1, 5.0) : r.Uniform(0.02, 0.19),
                                    outward ? Side::Outward : Side::Inward);
       }},
      // Deep narrow notches: inward the notches' sides swallow one another's
      // offsets, outward the offset bridges them.
      {"sharp open polylines", 57, 300,
       [](Rng& r, OffsetCase* c) {
         c->distance = r.Sign() * r.Uniform(0.5, 3.0);
         SharpKinks(r, &c->source, c->distance);
       }},
      {"jagged rings inward", 58, 300,
       [](Rng& r, OffsetCase* c) {
         EvenStar(r, &c->source, 6, 20, 0.3, Closure::Either);
         c->distance = RingDistance(c->source, r.Uniform(0.2, 3.0), Side::Inward);
       }},
      {"jagged rings outward", 59, 300,
       [](Rng& r, OffsetCase* c) {
         EvenStar(r, &c->source, 6, 20, 0.3, Closure::Either);
         c->distance = RingDistance(c->source, r.Uniform(0.5, 6.0), Side::Outward);
       }},
      {"rings with nearly straight arcs", 60, 200,
       [](Rng& r, OffsetCase* c) {
         EvenStar(r, &c->source, 4, 12, 0.7, Closure::Flag);
         for (int k = 0; k < 2; ++k) c->source.At(r.Int(0, c->source.Vertexes() - 1))->Bulge = NearlyStraightBulge(r);
         c->distance = RingDistance(c->source, r.Uniform(0.2, 2.0), r.Chance(0.5) ? Side::Outward : Side::Inward);
       },
       256},
      {"circles of two arcs", 56, 60,
       [](Rng& r, OffsetCase* c) {
         const double x = r.Uniform(-20, 20), y = r.Uniform(-20, 20), radius = r.Uniform(1, 20);
         const double turn = r.Sign();
         c->source.Add(x - radius, y, 0, turn);
         c->source.Add(x + radius, y, 0, turn);
         if (r.Chance(0.5))
           c->source.Add(x - radius, y, 0, 0);
         else
           c->source.Closed = 1;
         c->distance = r.Sign() * r.Uniform(0.05, 0.9) * radius;
       }},
  };
  return families;
}

class OffsetOracleTest : public ::testing::TestWithParam<OffsetFamily> {};

// Points along every segment, on the true arcs: 8 to a straight segment, one
// every 0.05 radians of an arc (8 at least).
std::vector<XY> PointsAlong(const sPLine& p) {
  std::vector<XY> out;
  for (const Segment& s : Segments(p)) {
    Arc arc;
    if (ArcOf(s.a, s.b, s.bulge, &arc)) {
      const int n = std::max(8, static_cast<int>(std::fabs(arc.sweep) / 0.05));
      for (int k = 0; k < n; ++k) {
        const double angle = arc.start + arc.sweep * k / n;
        out.push_back({arc.cx + arc.radius * std::cos(angle), arc.cy + arc.radius * std::sin(angle)});
      }
    } else {
      for (int k = 0; k < 8; ++k) out.push_back({s.a.x + (s.b.x - s.a.x) * k / 8, s.a.y + (s.b.y - s.a.y) * k / 8});
    }
  }
  if (p.LastVertex) out.push_back({p.LastVertex->x, p.LastVertex->y});
  return out;
}

// The distance from a point to the nearest carrier of the source: the line
// of a straight segment, the circle of an arc, or a vertex (round joins).
double DistanceToCarrierAt(const XY& p, const std::vector<Segment>& segments, double distance) {
  double best = HUGE_VAL;
  for (const Segment& s : segments) {
    Arc arc;
    double d;
    if (ArcOf(s.a, s.b, s.bulge, &arc)) {
      d = std::hypot(p.x - arc.cx, p.y - arc.cy) - arc.radius;
    } else {
      const double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y;
      d = ((p.x - s.a.x) * dy - (p.y - s.a.y) * dx) / std::hypot(dx, dy);
    }
    best = std::fmin(best, std::fabs(std::fabs(d) - distance));
    best = std::fmin(best, std::fabs(std::hypot(p.x - s.a.x, p.y - s.a.y) - distance));
    best = std::fmin(best, std::fabs(std::hypot(p.x - s.b.x, p.y - s.b.y) - distance));
  }
  return best;
}

// Where the source kinks next to an arc, the offset runs its pieces on until
// they meet, or rounds the corner where they do not, while GEOS is asked for
// a mitre along the tangents: the comparison leaves out a disc there.
struct Disc {
  XY centre;
  double radius;
};
std::vector<Disc> RoundJoinDiscs(const std::vector<Segment>& segments, bool ring, double distance) {
  std::vector<Disc> discs;
  auto tangent = [](const Segment& s, bool atEnd) {
    Arc arc;
    if (!ArcOf(s.a, s.b, s.bulge, &arc)) {
      const double l = std::hypot(s.b.x - s.a.x, s.b.y - s.a.y);
      return XY{(s.b.x - s.a.x) / l, (s.b.y - s.a.y) / l};
    }
    const double angle = arc.start + (atEnd ? arc.sweep : 0.0);
    const double turn = arc.sweep > 0 ? 1.0 : -1.0;
    return XY{-std::sin(angle) * turn, std::cos(angle) * turn};
  };
  const size_t n = segments.size();
  for (size_t i = 0; i < n; ++i) {
    if (!ring && i + 1 == n) break;
    const Segment& s = segments[i];
    const Segment& t = segments[(i + 1) % n];
    Arc arc;
    if (!ArcOf(s.a, s.b, s.bulge, &arc) && !ArcOf(t.a, t.b, t.bulge, &arc)) continue;
    const XY u = tangent(s, true), w = tangent(t, false);
    const double cosine = std::fmax(-1.0, std::fmin(1.0, u.x * w.x + u.y * w.y));
    const double turn = std::acos(cosine);
    if (turn < 1e-9) continue;
    // A mitre reaches |d| / cos(turn / 2); pieces run on to meet reach about as far.
    const double reach = 2.0 * std::fabs(distance) / std::cos(std::fmin(turn, 3.0) / 2.0);
    discs.push_back({{s.b.x, s.b.y}, reach});
  }
  return discs;
}

TEST_P(OffsetOracleTest, CreateOffsetsPline) {
  Geos geos;
  const OffsetFamily& family = GetParam();
  Rng rng(family.seed);
  int refused = 0, fallenApart = 0, nearVertices = 0, offCarrier = 0, nearSamples = 0, apart = 0, offsets = 0;
  for (int c = 0; c < family.cases; ++c) {
    OffsetCase oc;
    family.make(rng, &oc);
    const sPLine& source = oc.source;
    const double d = oc.distance;
    const bool ring = sPLine::IsClosed(&source);
    const std::vector<XY> sourcePoints = Flatten(source, ring, kBufferStep, family.pieces);
    if (ring && (sourcePoints.size() < 4 || !GEOSisValid_r(*geos, Polygon(geos, sourcePoints).get()))) continue;
    ++offsets;
    Poly result;
    const bool ok = CreateOffsetsPline(&result, &source, d, true, false, false);
    const double scale = Scale(source);
    const double tolerance = 1e-6 * scale;
    auto report = [&](const char* what, const XY& p, double measure) {
      ADD_FAILURE() << family.name << ": " << what << " (" << p.x << ", " << p.y << ") " << measure << ", offset " << d
                    << " of" << Describe(source) << "\n  gives" << Describe(result);
    };
    // GEOS's offset with mitred corners: the buffer's boundary of a ring, the
    // offset curve of an open line.
    Geometry oracle(geos, nullptr);
    if (ring) {
      Geometry polygon = Polygon(geos, sourcePoints);
      const bool outward = (d > 0) == CounterClockwise(source);
      oracle = Geometry(geos, GEOSBufferWithStyle_r(*geos, polygon.get(), outward ? std::fabs(d) : -std::fabs(d), 8,
                                                    GEOSBUF_CAP_FLAT, GEOSBUF_JOIN_MITRE, 1e6));
    } else {
      Geometry line = LineString(geos, sourcePoints);
      oracle = Geometry(geos, GEOSOffsetCurve_r(*geos, line.get(), -d, 8, GEOSBUF_JOIN_MITRE, 1e6));
    }
    Parts oracleParts;
    CollectParts(geos, oracle.get(), &oracleParts);
    // Where the true offset falls apart (an inward ring splits or vanishes,
    // an open offset is cut in two) one polyline cannot hold it: refused. So
    // is an open offset that would pass nearer than d to an end of its
    // source, where GEOS's offset curve ends its source flat.
    const bool onePiece = oracleParts.lines.size() == 1;
    const std::vector<Segment> segments = Segments(source);
    if (!ok) {
      bool keepsClear = onePiece;
      if (keepsClear && !ring)
        for (const auto& line : oracleParts.lines)
          for (size_t i = 0; i + 1 < line.size(); ++i)
            for (const XY& q : {line[i], XY{(line[i].x + line[i + 1].x) / 2, (line[i].y + line[i + 1].y) / 2}})
              keepsClear = keepsClear && DistanceToPolyline(q, segments) >= std::fabs(d) - tolerance;
      if (keepsClear && refused++ < 3) report("refused", {0, 0}, 0);
      continue;
    }
    if (ring && !onePiece) {
      if (fallenApart++ < 3) report("one ring where the offset falls apart", {0, 0}, 0);
      continue;
    }
    // Every vertex lies |d| off a line, circle or vertex of the source, and
    // nowhere nearer the source than |d|.
    for (const sPLineVertex* v = result.FirstVertex; v; v = v->Next) {
      const XY p{v->x, v->y};
      const double nearest = DistanceToPolyline(p, segments);
      if (nearest < std::fabs(d) - tolerance && nearVertices++ < 3) report("vertex nearer than d", p, nearest);
      const double off = DistanceToCarrierAt(p, segments, std::fabs(d));
      if (off > tolerance && offCarrier++ < 3) report("vertex not at d from any line", p, off);
    }
    // No point along it lies nearer the source than |d|.
    const std::vector<XY> along = PointsAlong(result);
    for (const XY& p : along) {
      const double nearest = DistanceToPolyline(p, segments);
      if (nearest < std::fabs(d) - tolerance && nearSamples++ < 3) report("point nearer than d", p, nearest);
    }
    // Near GEOS's offset, both ways (so that the offset covers the whole of
    // it), away from the ends and from the round joins.
    std::vector<Disc> left = RoundJoinDiscs(segments, ring, d);
    if (!ring)
      for (const sPoint* end : {&source.FirstVertex->Point, &source.LastVertex->Point})
        left.push_back({{end->x, end->y}, 3.0 * std::fabs(d)});
    auto leftOut = [&](const XY& p) {
      for (const Disc& disc : left)
        if (std::hypot(p.x - disc.centre.x, p.y - disc.centre.y) < disc.radius) return true;
      return false;
    };
    const std::vector<XY> ourPoints = Flatten(result, ring, kStep);
    if (!oracle || ourPoints.size() < 2) {
      if (apart++ < 3) report("no offset to compare", {0, 0}, 0);
      continue;
    }
    Geometry ours = LineString(geos, ourPoints);
    Prepared preparedOurs(geos, ours);
    Prepared preparedOracle(geos, oracle);
    // GEOS first thins out its input by up to a hundredth of the distance,
    // which flattens arcs a little.
    bool arcs = false;
    for (const Segment& sg : segments) arcs = arcs || sg.bulge != 0.0;
    const double hausdorff = arcs ? 1e-5 * scale + 0.01 * std::fabs(d) : 1e-6 * scale;
    auto farFrom = [&](const Prepared& other, const XY& p) {
      Geometry point = Point(geos, p.x, p.y);
      double distance = 0.0;
      GEOSPreparedDistance_r(*geos, other.get(), point.get(), &distance);
      return distance;
    };
    // At most about 200 points each way.
    const size_t stride = std::max<size_t>(1, along.size() / 200);
    for (size_t i = 0; i < along.size(); i += stride)
      if (!leftOut(along[i])) {
        const double distance = farFrom(preparedOracle, along[i]);
        if (distance > hausdorff && apart++ < 3) report("away from the oracle's offset", along[i], distance);
      }
    size_t oraclePoints = 0;
    for (const auto& line : oracleParts.lines) oraclePoints += line.size();
    const size_t oracleStride = std::max<size_t>(1, oraclePoints / 100);
    for (const auto& line : oracleParts.lines)
      for (size_t i = 0; i < line.size(); i += oracleStride) {
        const XY p = i + 1 < line.size() ? XY{(line[i].x + line[i + 1].x) / 2, (line[i].y + line[i + 1].y) / 2}
                                         : line[i];
        for (const XY& q : {line[i], p})
          if (!leftOut(q)) {
            const double distance = farFrom(preparedOurs, q);
            if (distance > hausdorff && apart++ < 3) report("oracle's offset missing", q, distance);
          }
      }
  }
  EXPECT_EQ(refused + fallenApart + nearVertices + offCarrier + nearSamples + apart, 0)
      << family.name << ": " << refused << " refused, " << fallenApart << " rings where the offset falls apart, "
      << nearVertices << " vertices and " << nearSamples
      << " points nearer than d, " << offCarrier << " vertices off every line, " << apart
      << " apart from the oracle, of " << offsets;
}

INSTANTIATE_TEST_SUITE_P(Families, OffsetOracleTest, ::testing::ValuesIn(OffsetFamilies()), FamilyName<OffsetFamily>);


// ------------------------------------------------------------ repeated vertices

// The point at arc length `along` from a on the segment a -> b (straight or
// an arc), and the bulges of the two parts it cuts the segment into.
void CutSegment(const Segment& s, double along, XY* at, double* before, double* after) {
  Arc arc;
  if (!ArcOf(s.a, s.b, s.bulge, &arc)) {
    const double length = std::hypot(s.b.x - s.a.x, s.b.y - s.a.y);
    *at = {s.a.x + (s.b.x - s.a.x) * along / length, s.a.y + (s.b.y - s.a.y) * along / length};
    *before = *after = 0.0;
    return;
  }
  const double turned = (arc.sweep > 0 ? 1.0 : -1.0) * along / arc.radius;
  *at = {arc.cx + arc.radius * std::cos(arc.start + turned), arc.cy + arc.radius * std::sin(arc.start + turned)};
  *before = std::tan(turned / 4.0);
  *after = std::tan((arc.sweep - turned) / 4.0);
}

// The ring (closed by its flag) with a few of its vertices repeated: exactly,
// the segment of no length between the two carrying a stray bulge or none, or
// 5e-5 along the segment after or before it, that segment cut there.
void WithRepeats(Rng& rng, const sPLine& ring, Poly* out) {
  const std::vector<Segment> segments = Segments(ring);
  const std::vector<geometry_test::V> v = geometry_test::PolylineVertices(ring);
  const size_t n = v.size();
  std::vector<int> how(n, -1);
  for (int k = rng.Int(1, 3); k > 0; --k) how[static_cast<size_t>(rng.Int(0, static_cast<int>(n) - 1))] = rng.Int(0, 2);
  constexpr double kNear = 5e-5;
  for (size_t i = 0; i < n; ++i) {
    const Segment& leaving = segments[i];
    XY at;
    double first, second;
    if (how[i] == 0) {
      out->Add(v[i].x, v[i].y, 0.0, rng.Chance(0.5) ? 0.0 : rng.Sign() * rng.Uniform(0.1, 1.0));
      out->Add(v[i].x, v[i].y, 0.0, v[i].bulge);
    } else if (how[i] == 1) {
      CutSegment(leaving, kNear, &at, &first, &second);
      out->Add(v[i].x, v[i].y, 0.0, first);
      out->Add(at.x, at.y, 0.0, second);
    } else if (how[i] == 2 && i > 0) {
      // The segment as it now arrives: from the last vertex made.
      const Segment arriving{out->LastVertex->Point, sPoint{v[i].x, v[i].y, 0.0}, out->LastVertex->Bulge};
      Arc arc;
      const double length = ArcOf(arriving.a, arriving.b, arriving.bulge, &arc)
                                ? std::fabs(arc.sweep) * arc.radius
                                : std::hypot(arriving.b.x - arriving.a.x, arriving.b.y - arriving.a.y);
      CutSegment(arriving, length - kNear, &at, &first, &second);
      out->LastVertex->Bulge = first;
      out->Add(at.x, at.y, 0.0, second);
      out->Add(v[i].x, v[i].y, 0.0, v[i].bulge);
    } else {
      out->Add(v[i].x, v[i].y, 0.0, v[i].bulge);
    }
  }
  out->Closed = 1;
}

// How far apart two offsets lie at most, measured on their true arcs.
double Apart(const sPLine& a, const sPLine& b) {
  double most = 0.0;
  for (const auto& [from, to] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
    const std::vector<Segment> onto = Segments(*to);
    for (const XY& p : PointsAlong(*from)) most = std::fmax(most, DistanceToPolyline(p, onto));
  }
  return most;
}

// Vertices closer than 1e-4 are one: a ring with repeats, exact or 5e-5
// apart, offsets as the ring without them, arcs and all.
TEST(GeometryOracleTest, RingsWithRepeatedVerticesOffsetAsWithout) {
  Rng rng(81);
  int compared = 0, differ = 0;
  for (int c = 0; c < 300; ++c) {
    Poly ring;
    if (rng.Chance(0.5)) {
      RoundedRectangle(rng, &ring, Closure::Flag);
    } else {
      EvenStar(rng, &ring, 4, 12, 0.7, Closure::Flag);
      ring.At(rng.Int(0, ring.Vertexes() - 1))->Bulge = rng.Sign() * rng.Uniform(0.05, 0.4);
    }
    Poly repeated;
    WithRepeats(rng, ring, &repeated);
    const double d = rng.Sign() * rng.Uniform(0.1, 0.19);
    Poly plain, fromRepeated;
    const bool ok = CreateOffsetsPline(&plain, &ring, d, true, false, false);
    EXPECT_EQ(CreateOffsetsPline(&fromRepeated, &repeated, d, true, false, false), ok) << Describe(repeated);
    if (!ok) continue;
    ++compared;
    const double apart = Apart(plain, fromRepeated);
    if (apart > 1e-6 && differ++ < 3)
      ADD_FAILURE() << "offsets " << apart << " apart, offset " << d << " of" << Describe(repeated) << "\n  gives"
                    << Describe(fromRepeated) << "\n  without the repeats" << Describe(plain);
  }
  EXPECT_EQ(differ, 0) << "of " << compared;
  EXPECT_GT(compared, 200);
}

// ------------------------------------------------------------ the same offset wherever the shape stands

// Every case of the offset families moved by whole offsets, far from the
// origin and near it: the offset succeeds or is refused alike, and where it
// succeeds it is the same shape, moved, within what rounding the coordinates
// allow (a billionth of their size, more next to half circles).
class OffsetTranslationTest : public ::testing::TestWithParam<OffsetFamily> {};

TEST_P(OffsetTranslationTest, CreateOffsetsPline) {
  Geos geos;
  const OffsetFamily& family = GetParam();
  Rng rng(family.seed);
  int compared = 0, successDiffers = 0, shapeDiffers = 0;
  for (int c = 0; c < family.cases; ++c) {
    OffsetCase oc;
    family.make(rng, &oc);
    const sPLine& source = oc.source;
    const double d = oc.distance;
    const bool ring = sPLine::IsClosed(&source);
    const std::vector<XY> sourcePoints = Flatten(source, ring, kBufferStep, family.pieces);
    if (ring && (sourcePoints.size() < 4 || !GEOSisValid_r(*geos, Polygon(geos, sourcePoints).get()))) continue;
    Poly here;
    const bool ok = CreateOffsetsPline(&here, &source, d, true, false, false);
    for (const double shift : {1e6, 1e3, -1e6}) {
      Poly moved;
      for (const sPLineVertex* v = source.FirstVertex; v; v = v->Next) moved.Add(v->x + shift, v->y + shift, 0.0, v->Bulge);
      moved.Closed = source.Closed;
      Poly there;
      const bool movedOk = CreateOffsetsPline(&there, &moved, d, true, false, false);
      ++compared;
      if (movedOk != ok) {
        if (successDiffers++ < 3)
          ADD_FAILURE() << family.name << ": " << (ok ? "refused" : "built") << " when moved by " << shift
                        << ", offset " << d << " of" << Describe(source) << "\n  gives here" << Describe(here)
                        << "\n  and there" << Describe(there);
        continue;
      }
      if (!ok) continue;
      Poly back;
      for (const sPLineVertex* v = there.FirstVertex; v; v = v->Next) back.Add(v->x - shift, v->y - shift, 0.0, v->Bulge);
      back.Closed = there.Closed;
      // A bulge near a half circle is pinned by a square root of the rounding
      // (its sagitta by the difference of the squares of radius and half chord).
      const double tolerance = 1e-9 * Scale(moved) + std::sqrt(1e-15 * Scale(moved) * Size(source));
      const double apart = Apart(here, back);
      if ((apart > tolerance || back.Closed != here.Closed) && shapeDiffers++ < 3)
        ADD_FAILURE() << family.name << ": moved by " << shift << " the offset lies " << apart << " off, offset " << d
                      << " of" << Describe(source) << "\n  gives here" << Describe(here) << "\n  and there, moved back"
                      << Describe(back);
    }
  }
  EXPECT_EQ(successDiffers + shapeDiffers, 0)
      << family.name << ": " << successDiffers << " differ in success, " << shapeDiffers << " in shape, of " << compared;
}

INSTANTIATE_TEST_SUITE_P(Families, OffsetTranslationTest, ::testing::ValuesIn(OffsetFamilies()),
                         FamilyName<OffsetFamily>);

// ------------------------------------------------------------ clearance

struct ClearanceCase {
  Poly fixed, adjustable;
  double clearance = 0.0;
  bool left = true;
};

using ClearanceFamily = Family<std::function<void(Rng&, ClearanceCase*)>>;

// An adjustable polyline beside the fixed one on the requested side, within
// reach of a push: points every 0.5 to 3 along the fixed polyline, moved out
// sideways by 0.2 to 1.2 times the clearance. The fixed polylines turn by at
// most 0.9 radians a vertex, so that they rarely wind back into a channel
// narrower than twice the clearance, where no place is clear of both sides.
void Beside(Rng& rng, ClearanceCase* c) {
  const std::vector<XY> along = Flatten(c->fixed, false, 0.05);
  double travelled = 0.0, next = 0.0;
  for (size_t i = 0; i + 1 < along.size(); ++i) {
    const double dx = along[i + 1].x - along[i].x, dy = along[i + 1].y - along[i].y;
    const double length = std::hypot(dx, dy);
    if (!(length > 0.0)) continue;
    while (next <= travelled + length) {
      const double t = (next - travelled) / length;
      const double side = c->left ? 1.0 : -1.0;
      const double out = rng.Uniform(0.2, 1.2) * c->clearance;
      c->adjustable.Add(along[i].x + t * dx - side * out * dy / length, along[i].y + t * dy + side * out * dx / length);
      next += rng.Uniform(0.5, 3.0);
    }
    travelled += length;
  }
}

const std::vector<ClearanceFamily>& ClearanceFamilies() {
  static const std::vector<ClearanceFamily> families = {
      {"walks beside walks", 61, 300,
       [](Rng& r, ClearanceCase* c) {
         Walk(r, &c->fixed, 3, 12, 2.0, 8.0, 0.9, 0.0, 0.0);
         c->clearance = r.Uniform(0.5, 2.5);
         c->left = r.Chance(0.5);
         Beside(r, c);
       }},
      {"beside walks with arcs", 62, 300,
       [](Rng& r, ClearanceCase* c) {
         Walk(r, &c->fixed, 3, 12, 2.0, 8.0, 0.9, 0.3, 0.4);
         c->clearance = r.Uniform(0.5, 2.5);
         c->left = r.Chance(0.5);
         Beside(r, c);
       }},
  };
  return families;
}

class ClearanceOracleTest : public ::testing::TestWithParam<ClearanceFamily> {};

// The distance from a point to the polyline along perpendiculars only: to a
// straight segment where the foot falls within it, to an arc where the
// radial foot lies on it; none beyond the ends or round a corner.
double FootDistance(const XY& p, const std::vector<Segment>& segments) {
  double best = HUGE_VAL;
  for (const Segment& s : segments) {
    Arc arc;
    if (ArcOf(s.a, s.b, s.bulge, &arc)) {
      double along = std::atan2(p.y - arc.cy, p.x - arc.cx) - arc.start;
      if (arc.sweep < 0) along = -along;
      along = std::fmod(along, 2.0 * pi);
      if (along < 0) along += 2.0 * pi;
      if (along <= std::fabs(arc.sweep))
        best = std::fmin(best, std::fabs(std::hypot(p.x - arc.cx, p.y - arc.cy) - arc.radius));
      continue;
    }
    const double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y;
    const double t = ((p.x - s.a.x) * dx + (p.y - s.a.y) * dy) / (dx * dx + dy * dy);
    if (t >= 0.0 && t <= 1.0) best = std::fmin(best, std::fabs((p.x - s.a.x) * dy - (p.y - s.a.y) * dx) / std::hypot(dx, dy));
  }
  return best;
}

// Every vertex the push moved ends at least the clearance from the fixed
// polyline (measured by GEOS on its flattened line), wherever a push can
// reach it: a vertex whose nearest point on the fixed polyline is an end
// or a corner, with no perpendicular foot within the clearance, is beyond
// the push by its contract and left out. The call reports a move exactly
// when the adjustable polyline changed.
TEST_P(ClearanceOracleTest, SetPolylineMinDistanceToOtherPolyline) {
  Geos geos;
  const ClearanceFamily& family = GetParam();
  Rng rng(family.seed);
  int shortVertices = 0, misreported = 0, pushed = 0;
  for (int k = 0; k < family.cases; ++k) {
    ClearanceCase c;
    family.make(rng, &c);
    if (c.adjustable.Vertexes() < 2) continue;
    const std::vector<geometry_test::V> before = geometry_test::PolylineVertices(c.adjustable);
    const std::string described = Describe(c.adjustable);
    const bool moved =
        SetPolylineMinDistanceToOtherPolyline(&c.fixed, &c.adjustable, c.clearance, c.clearance, c.left);
    const std::vector<geometry_test::V> after = geometry_test::PolylineVertices(c.adjustable);
    bool changed = after.size() != before.size();
    Geometry fixedLine = LineString(geos, Flatten(c.fixed, false, kStep));
    const std::vector<Segment> fixedSegments = Segments(c.fixed);
    Prepared prepared(geos, fixedLine);
    for (size_t i = 0; i < after.size(); ++i) {
      bool kept = false;
      for (const geometry_test::V& b : before) kept = kept || (b.x == after[i].x && b.y == after[i].y);
      if (kept) continue;
      changed = true;
      ++pushed;
      Geometry point = Point(geos, after[i].x, after[i].y);
      double distance = 0.0;
      GEOSPreparedDistance_r(*geos, prepared.get(), point.get(), &distance);
      const double tolerance = 1e-6 * Scale(c.fixed);
      if (distance < c.clearance - tolerance && FootDistance({after[i].x, after[i].y}, fixedSegments) <
                                                    c.clearance - tolerance && shortVertices++ < 3)
        ADD_FAILURE() << family.name << ": (" << after[i].x << ", " << after[i].y << ") " << distance
                      << " from the fixed polyline, clearance " << c.clearance << (c.left ? " left" : " right")
                      << ", fixed" << Describe(c.fixed) << "\n  adjustable" << described;
    }
    if (moved != changed && misreported++ < 3)
      ADD_FAILURE() << family.name << ": reported " << moved << " for" << Describe(c.fixed);
  }
  EXPECT_EQ(shortVertices + misreported, 0)
      << family.name << ": " << shortVertices << " pushed vertices short, " << misreported << " misreported, of "
      << pushed << " pushed";
}

INSTANTIATE_TEST_SUITE_P(Families, ClearanceOracleTest, ::testing::ValuesIn(ClearanceFamilies()),
                         FamilyName<ClearanceFamily>);

}  // namespace

