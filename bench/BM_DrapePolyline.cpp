// Draping on a terrain: a 1,000-vertex polyline given its ground elevations
// in one call of the polyline service (slot 589) against 1,000 calls of the
// point service (slot 582), over the host's grid surface. Each point query
// opens the surface; the polyline form opens it once and should take under
// a third of the time per point ("surface_opens" counts the opens of one
// drape).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "CorvaldCadEntity.h"
#include "EngineRun.h"
#include "host/common/HOST_ObjectIds.h"
#include "kovex/host.h"
#include "kovex/kvdbents.h"
#include "lib_dwg.h"
#include "Slots.h"

namespace {

constexpr int32_t kVertices = 1000;

// The engine and a drawing with a 101 x 101 grid surface over [0, 1000]^2
// that an object names as its design surface.
struct Terrain {
  testing_support::EngineRun engine;  // shut down once the drawing is gone
  KvDbDatabase database{true};
  CorvaldCadEntity object{};
  sPLine line;

  Terrain() {
    kovex::SetWorkingDatabase(&database);
    auto* grid = new KvDbGridSurface();
    std::vector<double> z;
    for (int32_t row = 0; row <= 100; ++row)
      for (int32_t column = 0; column <= 100; ++column) z.push_back(5 + std::sin(column * 0.1) + row * 0.02);
    grid->setGrid({0, 0, 0}, 10, 10, 101, 101, z);
    KvDbBlockTableRecord* model = nullptr;
    kvdbOpenObject(model, database.modelSpaceId(), Kv::kForWrite);
    KvDbObjectId id;
    model->appendKvDbEntity(id, grid);
    model->close();
    SetCADObjectIdfromObject(&object.HostData.SurfaceCADObjectID, grid);
    grid->close();
    for (int32_t i = 0; i < kVertices; ++i) line.Add(i * 0.9 + 3, 500 + 200 * std::sin(i * 0.01), 0);
  }
  ~Terrain() {
    line.Drop();
    kovex::SetWorkingDatabase(nullptr);
  }
};

void BM_DrapePolyline(benchmark::State& state) {
  Terrain terrain;
  int64_t opens = 0;
  for (auto _ : state) {
    const int64_t before = kvdbOpenCount();
    benchmark::DoNotOptimize(GetGroundElevationsAtsPline(nullptr, &terrain.object, 0, &terrain.line, 0, 0));
    opens = kvdbOpenCount() - before;
  }
  state.SetItemsProcessed(state.iterations() * kVertices);
  state.counters["surface_opens"] = static_cast<double>(opens);
  state.counters["ns_per_point"] = benchmark::Counter(static_cast<double>(state.iterations() * kVertices),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DrapePolyline)->Unit(benchmark::kMicrosecond);

void BM_DrapePointByPoint(benchmark::State& state) {
  Terrain terrain;
  int64_t opens = 0;
  for (auto _ : state) {
    const int64_t before = kvdbOpenCount();
    for (sPLineVertex* v = terrain.line.FirstVertex; v; v = v->Next) {
      double z = 0;
      GetGroundElevationAtPoint(nullptr, &terrain.object, 0, 0, &v->Point, &z, 0, 0);
      v->z = z;
    }
    opens = kvdbOpenCount() - before;
  }
  state.SetItemsProcessed(state.iterations() * kVertices);
  state.counters["surface_opens"] = static_cast<double>(opens);
  state.counters["ns_per_point"] = benchmark::Counter(static_cast<double>(state.iterations() * kVertices),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DrapePointByPoint)->Unit(benchmark::kMicrosecond);

}  // namespace
