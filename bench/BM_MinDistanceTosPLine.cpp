// The closest point of a polyline to a point, the kernel's hottest call.
// Targets (Release, one x86-64 core): linear in the vertex count, with the
// time per vertex within +-30 % from 10^3 to 10^5 vertices; no heap
// allocation inside the call; at most 25 ns per straight segment and 150 ns
// per arc segment.
//
// Each iteration asks one of 10^4 points spread over the polyline's extent;
// per_vertex is the time of one call divided by the vertices it visits.
// With 30 % arcs the arc cost is (mixed - 0.7 straight) / 0.3. BM_WalkOnly
// walks the same vertices doing nothing: once a polyline outgrows the core's
// cache, the rise in its time per vertex is the memory's, not the search's.
// allocations counts the engine allocations and operator new calls made
// inside the timed calls. BM_Indexed asks the same over a prepared index.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

#include "clay/CLAY_Memory.h"
#include "dwg/DWG_pline.h"
#include "lib_dwg.h"
#include "lib_geom.h"

namespace {

std::atomic<bool> counting{false};
std::atomic<int64_t> allocations{0};

bool CountEngineAllocation(int32_t, int32_t) {
  if (counting) ++allocations;
  return false;
}

constexpr int32_t kQueries = 10000;

// A random walk turning gently inside a square that grows with the vertex
// count, so that the density of the polyline stays alike across sizes.
// arcShare of the segments are bulge arcs of 0.05 to 0.6 either way.
void MakePolyline(sPLine* p, int64_t vertices, double arcShare, std::vector<sPoint>* queries) {
  std::mt19937 random(12345);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const double half = 2.0 * std::sqrt(static_cast<double>(vertices));
  double x = 0, y = 0, heading = 0;
  double minX = 0, maxX = 0, minY = 0, maxY = 0;
  for (int64_t i = 0; i < vertices; ++i) {
    double bulge = 0.0;
    if (unit(random) < arcShare) bulge = (0.05 + 0.55 * unit(random)) * (unit(random) < 0.5 ? -1 : 1);
    p->Add(x, y, 0.0, bulge);
    minX = std::fmin(minX, x), maxX = std::fmax(maxX, x), minY = std::fmin(minY, y), maxY = std::fmax(maxY, y);
    heading += (unit(random) - 0.5) * 1.2;
    if (std::fabs(x) > half || std::fabs(y) > half) heading = std::atan2(-y, -x) + (unit(random) - 0.5);
    const double step = 1.0 + 2.0 * unit(random);
    x += step * std::cos(heading);
    y += step * std::sin(heading);
  }
  queries->resize(kQueries);
  for (sPoint& q : *queries) q = sPoint{minX + unit(random) * (maxX - minX), minY + unit(random) * (maxY - minY), 0.0};
}

void BM_MinDistanceTosPLine(benchmark::State& state, double arcShare) {
  const int64_t n = state.range(0);
  sPLine p;
  std::vector<sPoint> queries;
  MakePolyline(&p, n, arcShare, &queries);
  sPoint closest;
  double distance, along, tangent;
  sPLineVertex* vertex;
  size_t next = 0;
  allocations = 0;
  SetAllocationFailureHook(CountEngineAllocation);
  counting = true;
  for (auto _ : state) {
    MinDistanceTosPLine(&p, &queries[next], &closest, &distance, &vertex, &along, &tangent);
    benchmark::DoNotOptimize(closest);
    benchmark::DoNotOptimize(distance);
    if (++next == queries.size()) next = 0;
  }
  counting = false;
  SetAllocationFailureHook(nullptr);
  state.counters["per_vertex"] = benchmark::Counter(
      static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["allocations"] = static_cast<double>(allocations.load());
  state.SetComplexityN(n);
  p.Drop();
}

// The bare walk over the same vertices, reading what the search reads: the
// floor that memory sets once the polyline no longer fits the core's cache.
void BM_WalkOnly(benchmark::State& state) {
  const int64_t n = state.range(0);
  sPLine p;
  std::vector<sPoint> queries;
  MakePolyline(&p, n, 0.0, &queries);
  for (auto _ : state) {
    double sum = 0.0;
    for (const sPLineVertex* v = p.FirstVertex; v; v = v->Next) sum += v->x * v->y + v->Bulge;
    benchmark::DoNotOptimize(sum);
  }
  state.counters["per_vertex"] = benchmark::Counter(
      static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  p.Drop();
}

// The same questions over the polyline prepared once (sPLineNearestIndex),
// as a caller asking from every vertex of another line does; the index is
// built outside the timing. per_vertex stays the call's time over n.
void BM_Indexed(benchmark::State& state) {
  const int64_t n = state.range(0);
  sPLine p;
  std::vector<sPoint> queries;
  MakePolyline(&p, n, 0.3, &queries);
  const sPLineNearestIndex index(&p);
  sPoint closest;
  double distance, along, tangent;
  sPLineVertex* vertex;
  size_t next = 0;
  for (auto _ : state) {
    MinDistanceTosPLine(index, &queries[next], &closest, &distance, &vertex, &along, &tangent);
    benchmark::DoNotOptimize(closest);
    benchmark::DoNotOptimize(distance);
    if (++next == queries.size()) next = 0;
  }
  state.counters["per_vertex"] = benchmark::Counter(
      static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  p.Drop();
}

void BM_Straight(benchmark::State& state) { BM_MinDistanceTosPLine(state, 0.0); }
void BM_ThirtyPercentArcs(benchmark::State& state) { BM_MinDistanceTosPLine(state, 0.3); }

BENCHMARK(BM_WalkOnly)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Straight)->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Indexed)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ThirtyPercentArcs)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

// Every operator new while a timed call runs is counted. (GCC takes the
// replaced pair for a mismatch once it inlines them.)
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
  if (counting) ++allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
