// The polyline kernel side by side with two general geometry libraries, GEOS
// and Clipper 1, on the same inputs from 1k to 64k vertices, in ns per
// vertex. Target (Release, one x86-64 core): within 2x of the best peer on
// each operation, and no growth per vertex beyond 2x from 1k to 64k.
//
// - Intersect/Meanders: two meanders side by side that cross a few times
//   (Intersect2sPLines against GEOS's intersection and its noding);
// - Intersect/ManyCrossings: a zig-zag across a straight line, n - 1
//   crossings;
// - Offset: the zig-zag of BM_CreateOffsetsPline offset 3 to the inside of
//   its bends, loops removed (CreateOffsetsPline against Clipper's offset with
//   round joins and GEOS's single-sided mitred buffer);
// - PointInPolygon and Area: a straight star-shaped ring, one query at a time
//   (against Clipper and GEOS).
// Clipper works in integers: its inputs are the same points times 1000.
#include <benchmark/benchmark.h>
#include <clipper.hpp>
#include <geos_c.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

#include "Slots.h"
#include "dwg/DWG_PolyLinePointFunctions.h"
#include "dwg/DWG_PolyLineIntersections.h"
#include "dwg/DWG_PolylineOffsets.h"
#include "dwg/DWG_PolylineTools.h"
#include "lib_dwg.h"

namespace {

// Times polyline intersection, offsetting, point-in-polygon and area on the engine's own functions
// and on two peer libraries, each fed from the same deterministic generators. Every input starts
// as a vector of these coordinate pairs, which Fill, ClipperPath or the Geos wrapper turns into
// the library's own form before the timed loop starts. The benchmark bodies then repeat one
// operation, report time per vertex through PerVertex, and release what they built by hand where
// the type does not do it itself. The two doubles must stay adjacent and alone in the struct,
// because Geos::Sequence hands the vector to GEOS as a flat x, y, x, y buffer.
struct XY {
  double x, y;
};

// ------------------------------------------------------------ inputs

std::vector<XY> Meander(int64_t n, bool shifted) {
  std::vector<XY> points;
  for (int64_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i);
    double y = 20.0 * std::sin(t * 2.0 * std::numbers::pi / 50.0);
    // The sine's argument runs from about 0.25 to just past 3 pi, so it passes pi, 2 pi and 3 pi
    // and the shift changes sign three times whatever n is. Both meanders share their x values, so
    // the pair crosses three times at 1,024 vertices and at 65,536 alike.
    if (shifted) y += 0.5 * std::sin(3.0 * std::numbers::pi * (t + 0.5) / static_cast<double>(n) + 0.25);
    points.push_back({t, y});
  }
  return points;
}

// Vertices alternate between y = -1 and y = 1, so each of the n - 1 segments passes through y = 0
// half way along, at x = i + 0.5.
std::vector<XY> ZigZagAcross(int64_t n) {
  std::vector<XY> points;
  for (int64_t i = 0; i < n; ++i) points.push_back({static_cast<double>(i), i % 2 ? 1.0 : -1.0});
  return points;
}

std::vector<XY> StraightAlong(int64_t n) {
  std::vector<XY> points;
  // The 0.25 start keeps this line's vertices away from the crossings near i + 0.5, so they fall
  // inside segments. The ripple stays within 0.01 of the axis, well short of the zig-zag's tips.
  // For n = 1,024 the line spans 0.25 to 1,023.25 and meets all 1,023 zig-zag segments.
  for (int64_t i = 0; i < n; ++i) points.push_back({static_cast<double>(i) + 0.25, 0.01 * std::sin(0.1 * i)});
  return points;
}

// The zig-zag of BM_CreateOffsetsPline: up 10 and down 10 over 21, a crest of 1.
std::vector<XY> ZigZagEnvelope(int64_t n) {
  std::vector<XY> points;
  double x = 0.0;
  for (int64_t i = 0; i < n; ++i) {
    // Each case places its vertex first and then advances x for the next one: (0, 0), (10, 10),
    // (11, 10), then (21, 0) begins the next period.
    switch (i % 3) {
      case 0: points.push_back({x, 0.0}), x += 10.0; break;
      case 1: points.push_back({x, 10.0}), x += 1.0; break;
      default: points.push_back({x, 10.0}), x += 10.0; break;
    }
  }
  return points;
}

// A ring of n points round the origin at radii between 500 and 1000.
std::vector<XY> Star(int64_t n) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> radius(500.0, 1000.0);
  std::vector<XY> points;
  // The angle only grows, so the ring runs counter-clockwise and cannot cross itself, however the
  // radii jump. The first point is not repeated at the end; closing the ring is left to each
  // library's conversion.
  for (int64_t i = 0; i < n; ++i) {
    const double a = 2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n);
    const double r = radius(random);
    points.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return points;
}

// The square reaches beyond the ring's largest radius at its corners and covers its middle, so the
// queries mix inside and outside answers. The fixed seed gives each library the same 256 points in
// the same order.
std::vector<XY> Queries() {
  std::mt19937 random(9);
  std::uniform_real_distribution<double> coordinate(-1000.0, 1000.0);
  std::vector<XY> points(256);
  for (XY& p : points) p = {coordinate(random), coordinate(random)};
  return points;
}

// Appends to whatever p already holds, so callers pass a fresh polyline. A ring is closed by the
// flag alone, without a repeated first vertex.
void Fill(sPLine* p, const std::vector<XY>& points, bool closed = false) {
  for (const XY& q : points) p->Add(q.x, q.y);
  p->Closed = closed ? 1 : 0;
}

// Rounds to the nearest thousandth of a unit: 0.25 becomes 250. Distances and tolerances given to
// Clipper must carry the same factor of 1,000, and areas come out 1,000,000 times larger.
ClipperLib::Path ClipperPath(const std::vector<XY>& points) {
  ClipperLib::Path path;
  for (const XY& q : points)
    path.push_back(ClipperLib::IntPoint(std::llround(q.x * 1000.0), std::llround(q.y * 1000.0)));
  return path;
}

// Owns one GEOS context for the life of a benchmark. Geometries from Line and Ring belong to the
// caller and must be destroyed through this context before the object goes out of scope.
class Geos {
 public:
  Geos() : h_(GEOS_init_r()) {}
  ~Geos() { GEOS_finish_r(h_); }
  GEOSContextHandle_t operator*() const { return h_; }
  GEOSGeometry* Line(const std::vector<XY>& points) const {
    return GEOSGeom_createLineString_r(h_, Sequence(points, false));
  }
  GEOSGeometry* Ring(const std::vector<XY>& points) const {
    // The polygon takes over the linear ring, which has taken over its sequence, so destroying the
    // polygon frees all three.
    return GEOSGeom_createPolygon_r(h_, GEOSGeom_createLinearRing_r(h_, Sequence(points, true)), nullptr, 0);
  }

 private:
  // Takes the points by value so that the closing point can be added without changing the caller's
  // vector. GEOS requires a linear ring's last coordinate to equal its first.
  GEOSCoordSequence* Sequence(std::vector<XY> points, bool ring) const {
    if (ring) points.push_back(points.front());
    // The two zeros say that the buffer has no Z and no M values, so GEOS reads two doubles per
    // point and copies them; the local vector may then go.
    return GEOSCoordSeq_copyFromBuffer_r(h_, &points[0].x, static_cast<unsigned>(points.size()), 0, 0);
  }
  GEOSContextHandle_t h_;
};

// The flags multiply n by the iterations, divide by the elapsed time and invert, which leaves
// seconds per vertex. For n = 1,024 and 51.2 us an iteration the counter is 50 ns.
void PerVertex(benchmark::State& state, int64_t n) {
  state.counters["per_vertex"] = benchmark::Counter(
      static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// ------------------------------------------------------------ intersections

std::vector<XY> PairOne(bool manyCrossings, int64_t n) { return manyCrossings ? ZigZagAcross(n) : Meander(n, false); }
// Partner of PairOne: both must get the same flag and n, or the lines no longer cross as intended.
std::vector<XY> PairTwo(bool manyCrossings, int64_t n) { return manyCrossings ? StraightAlong(n) : Meander(n, true); }

void Ours(benchmark::State& state, bool manyCrossings) {
  const int64_t n = state.range(0);
  sPLine one, two, results;
  Fill(&one, PairOne(manyCrossings, n));
  Fill(&two, PairTwo(manyCrossings, n));
  int32_t count = 0;
  for (auto _ : state) {
    count = Intersect2sPLines(&results, &one, &two, nullptr, nullptr, false, nullptr, nullptr, false, 0);
    benchmark::DoNotOptimize(count);
    // Emptying the results is kept off the clock, and each iteration starts with an empty
    // polyline. The last pass empties it too, so only the two inputs are left to drop after the
    // loop.
    state.PauseTiming();
    results.Drop();
    state.ResumeTiming();
  }
  state.counters["points"] = count;
  PerVertex(state, n);
  one.Drop();
  two.Drop();
}

void GeosIntersection(benchmark::State& state, bool manyCrossings) {
  const int64_t n = state.range(0);
  Geos geos;
  GEOSGeometry* one = geos.Line(PairOne(manyCrossings, n));
  GEOSGeometry* two = geos.Line(PairTwo(manyCrossings, n));
  int points = 0;
  for (auto _ : state) {
    GEOSGeometry* meet = GEOSIntersection_r(*geos, one, two);
    // Counts the parts of the result, one per separate crossing point, for comparison with the
    // count from Ours. Destroying the result is inside the timed part here.
    points = GEOSGetNumGeometries_r(*geos, meet);
    GEOSGeom_destroy_r(*geos, meet);
  }
  state.counters["points"] = points;
  PerVertex(state, n);
  GEOSGeom_destroy_r(*geos, one);
  GEOSGeom_destroy_r(*geos, two);
}

void GeosNoding(benchmark::State& state, bool manyCrossings) {
  const int64_t n = state.range(0);
  Geos geos;
  GEOSGeometry* lines[2] = {geos.Line(PairOne(manyCrossings, n)), geos.Line(PairTwo(manyCrossings, n))};
  // The collection takes ownership of both lines, so only the collection is destroyed at the end.
  // Noding splits the lines wherever they meet, and its result gives no crossing count to report.
  GEOSGeometry* both = GEOSGeom_createCollection_r(*geos, GEOS_MULTILINESTRING, lines, 2);
  for (auto _ : state) {
    GEOSGeometry* noded = GEOSNode_r(*geos, both);
    benchmark::DoNotOptimize(noded);
    GEOSGeom_destroy_r(*geos, noded);
  }
  PerVertex(state, n);
  GEOSGeom_destroy_r(*geos, both);
}

// These wrappers fix the input pair by flag, so that each combination is registered under a name
// of its own.
void BM_Intersect_Meanders_Ours(benchmark::State& s) { Ours(s, false); }
void BM_Intersect_Meanders_GeosIntersection(benchmark::State& s) { GeosIntersection(s, false); }
void BM_Intersect_Meanders_GeosNoding(benchmark::State& s) { GeosNoding(s, false); }
void BM_Intersect_ManyCrossings_Ours(benchmark::State& s) { Ours(s, true); }
void BM_Intersect_ManyCrossings_GeosIntersection(benchmark::State& s) { GeosIntersection(s, true); }
void BM_Intersect_ManyCrossings_GeosNoding(benchmark::State& s) { GeosNoding(s, true); }

// ------------------------------------------------------------ offsets

void BM_Offset_Ours(benchmark::State& state) {
  const int64_t n = state.range(0);
  sPLine source, offset;
  Fill(&source, ZigZagEnvelope(n));
  for (auto _ : state) {
    benchmark::DoNotOptimize(CreateOffsetsPline(&offset, &source, 3.0, true, false, false));
    state.PauseTiming();
    offset.Drop();
    state.ResumeTiming();
  }
  PerVertex(state, n);
  source.Drop();
}

void BM_Offset_ClipperRound(benchmark::State& state) {
  const int64_t n = state.range(0);
  const ClipperLib::Path path = ClipperPath(ZigZagEnvelope(n));
  for (auto _ : state) {
    // The offsetter is built anew each time because AddPath accumulates paths. The mitre limit of
    // 2.0 has no effect with round joins.
    ClipperLib::ClipperOffset offset(2.0, 250.0);  // round joins within 0.25 of the arc
    // An open path with butt ends is offset on both sides, so the solution outlines a band around
    // the line instead of one parallel line.
    offset.AddPath(path, ClipperLib::jtRound, ClipperLib::etOpenButt);
    ClipperLib::Paths solution;
    offset.Execute(solution, 3000.0);
    benchmark::DoNotOptimize(solution.data());
  }
  PerVertex(state, n);
}

void BM_Offset_GeosMitreBuffer(benchmark::State& state) {
  const int64_t n = state.range(0);
  Geos geos;
  GEOSGeometry* line = geos.Line(ZigZagEnvelope(n));
  GEOSBufferParams* params = GEOSBufferParams_create_r(*geos);
  GEOSBufferParams_setJoinStyle_r(*geos, params, GEOSBUF_JOIN_MITRE);
  GEOSBufferParams_setMitreLimit_r(*geos, params, 10.0);
  GEOSBufferParams_setSingleSided_r(*geos, params, 1);
  for (auto _ : state) {
    // With a single-sided buffer the sign of the distance picks the side. The size must match the
    // 3.0 and 3000.0 of the other two offset benchmarks.
    GEOSGeometry* buffer = GEOSBufferWithParams_r(*geos, line, params, -3.0);  // right of travel
    benchmark::DoNotOptimize(buffer);
    GEOSGeom_destroy_r(*geos, buffer);
  }
  PerVertex(state, n);
  GEOSBufferParams_destroy_r(*geos, params);
  GEOSGeom_destroy_r(*geos, line);
}

// ------------------------------------------------------------ point in polygon and area

void BM_PointInPolygon_Ours(benchmark::State& state) {
  const int64_t n = state.range(0);
  sPLine ring;
  Fill(&ring, Star(n), true);
  const std::vector<XY> queries = Queries();
  size_t k = 0;
  for (auto _ : state) {
    const sPoint q{queries[k].x, queries[k].y, 0.0};
    benchmark::DoNotOptimize(PointWithinClosedPolyline(&ring, &q));
    // One iteration answers one query, and the index wraps after 256, so the reported time
    // averages over near and far, inside and outside points.
    k = (k + 1) % queries.size();
  }
  PerVertex(state, n);
  ring.Drop();
}

void BM_PointInPolygon_Clipper(benchmark::State& state) {
  const int64_t n = state.range(0);
  const ClipperLib::Path path = ClipperPath(Star(n));
  const std::vector<XY> queries = Queries();
  size_t k = 0;
  for (auto _ : state) {
    const ClipperLib::IntPoint q(std::llround(queries[k].x * 1000.0), std::llround(queries[k].y * 1000.0));
    benchmark::DoNotOptimize(ClipperLib::PointInPolygon(q, path));
    k = (k + 1) % queries.size();
  }
  PerVertex(state, n);
}

void BM_PointInPolygon_Geos(benchmark::State& state) {
  const int64_t n = state.range(0);
  Geos geos;
  GEOSGeometry* ring = geos.Ring(Star(n));
  std::vector<GEOSGeometry*> points;
  // The point geometries are made before timing, so the loop measures the containment test alone.
  // Each is owned here and destroyed after the loop.
  for (const XY& q : Queries()) points.push_back(GEOSGeom_createPointFromXY_r(*geos, q.x, q.y));
  size_t k = 0;
  for (auto _ : state) {
    // The ring is passed as a plain geometry, not a prepared one, so no index is carried from one
    // query to the next.
    benchmark::DoNotOptimize(GEOSContains_r(*geos, ring, points[k]));
    k = (k + 1) % points.size();
  }
  PerVertex(state, n);
  for (GEOSGeometry* p : points) GEOSGeom_destroy_r(*geos, p);
  GEOSGeom_destroy_r(*geos, ring);
}

void BM_Area_Ours(benchmark::State& state) {
  const int64_t n = state.range(0);
  sPLine ring;
  Fill(&ring, Star(n), true);
  double area = 0.0;
  for (auto _ : state) {
    // The area comes back through the pointer, so the variable itself is what DoNotOptimize has to
    // keep alive.
    PolylineArea(&ring, &area);
    benchmark::DoNotOptimize(area);
  }
  PerVertex(state, n);
  ring.Drop();
}

void BM_Area_Clipper(benchmark::State& state) {
  const int64_t n = state.range(0);
  const ClipperLib::Path path = ClipperPath(Star(n));
  for (auto _ : state) benchmark::DoNotOptimize(ClipperLib::Area(path));
  PerVertex(state, n);
}

void BM_Area_Geos(benchmark::State& state) {
  const int64_t n = state.range(0);
  Geos geos;
  GEOSGeometry* ring = geos.Ring(Star(n));
  double area = 0.0;
  for (auto _ : state) {
    GEOSArea_r(*geos, ring, &area);
    benchmark::DoNotOptimize(area);
  }
  PerVertex(state, n);
  GEOSGeom_destroy_r(*geos, ring);
}

// Gives 1,024, 4,096, 16,384 and 65,536 vertices. The multiplier must come before Range, which
// uses it at once to list the sizes.
#define SIZES RangeMultiplier(4)->Range(1024, 65536)
BENCHMARK(BM_Intersect_Meanders_Ours)->SIZES->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Intersect_Meanders_GeosIntersection)->SIZES->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Intersect_Meanders_GeosNoding)->SIZES->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Intersect_ManyCrossings_Ours)->SIZES->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Intersect_ManyCrossings_GeosIntersection)->SIZES->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Intersect_ManyCrossings_GeosNoding)->SIZES->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Offset_Ours)->SIZES->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Offset_ClipperRound)->SIZES->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Offset_GeosMitreBuffer)->SIZES->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PointInPolygon_Ours)->SIZES;
BENCHMARK(BM_PointInPolygon_Clipper)->SIZES;
BENCHMARK(BM_PointInPolygon_Geos)->SIZES;
BENCHMARK(BM_Area_Ours)->SIZES;
BENCHMARK(BM_Area_Clipper)->SIZES;
BENCHMARK(BM_Area_Geos)->SIZES;

}  // namespace
