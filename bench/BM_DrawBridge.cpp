// The draw bridge on every regen and drag:
//   BM_DrawBridge: a 5,000-point three-unit path with the outlines of its
//     three units at every step, drawn through the viewport draw into the
//     host's recording (recording off), against BM_DrawBridgeNullSink, the
//     same drawer into a sink that only answers "go on": the bridge should
//     cost within 1 us a primitive more (the "ns_per_primitive" counters of
//     the two, one less the other).
//   BM_DragThinning: a 20,000-vertex polyline drawn while dragging (thinned
//     to one point every five pixels), under 1 ms.
// The path's drawer is a stand-in with the shape of a driven path's output.
#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "clay/CLAY_Reports.h"
#include "clay/CLAY_Styles.h"
#include "DoFuncData.h"
#include "DrawingSettings.h"
#include "drv/DRV_PATH.h"
#include "EngineRun.h"
#include "host/common/HOST_ObjectClasses.h"
#include "host/common/HOST_Services.h"
#include "host/common/HOST_SettingsObject.h"
#include "kovex/girecording.h"
#include "kovex/host.h"
#include "Slots.h"

namespace {

constexpr int32_t kSteps = 5000;
constexpr int32_t kUnits = 3;
constexpr int32_t kOutlineVertices = 6;

// The drawer: the path line, then at every step the closed outline of each
// unit, with the attributes of a report component.
struct PathDrawer {
  sPLine pathLine;
  sPLine outline;
  EntityAttribDetails attributes{};
  ReportAttribDetails block{};

  PathDrawer() {
    for (int32_t i = 0; i < kSteps; ++i) pathLine.Add(i * 0.5, 20 * std::sin(i * 0.002), 0);
    for (int32_t k = 0; k < kOutlineVertices; ++k) outline.Add(0.0, 0.0, 0.0);
    attributes.RGB = 0x3366CC;
    attributes.LineWeightID = 9;
    attributes.LineTypeScale = 1000;
    block.ReportFlags = 1;
  }
  ~PathDrawer() {
    pathLine.Drop();
    outline.Drop();
  }

  int64_t Draw(DoFuncData* c) {
    int64_t primitives = 0;
    c->Attributes = &block;
    c->CurrentAttributes = &attributes;
    c->PolyLine = &pathLine;
    c->Closed = 0;
    c->PrimitiveKind = kPrimitivePolyline;
    if (c->EmitPrimitive(c) != 1) return primitives;
    ++primitives;
    c->PolyLine = &outline;
    c->Closed = 1;
    for (int32_t step = 0; step < kSteps; ++step) {
      const double x = step * 0.5, y = 20 * std::sin(step * 0.002);
      for (int32_t unit = 0; unit < kUnits; ++unit) {
        const double back = x - unit * 9.0;
        int32_t k = 0;
        for (sPLineVertex* v = outline.FirstVertex; v; v = v->Next, ++k) {
          const double a = k * (2 * 3.141592653589793 / kOutlineVertices);
          v->x = back + 4 * std::cos(a);
          v->y = y + 1.25 * std::sin(a);
        }
        c->PrimitiveKind = kPrimitivePolyline;
        if (c->EmitPrimitive(c) != 1) return primitives;
        ++primitives;
      }
    }
    return primitives;
  }
};

class BenchEntity : public swpaCorvaldGeneralEntity {
 public:
  void cvdDraw(DoFuncData* context, int32_t) override {
    context->CoreObject = CoreRecord;
    context->Object = CoreRecord;
    context->Settings = CoreRecord->HostData.DrawingSettings;
    drawn = drawer ? drawer(context) : 0;
  }
  std::function<int64_t(DoFuncData*)> drawer;
  int64_t drawn = 0;
};

// The engine, the classes and a drawing with one entity on a path record.
struct Drawing {
  testing_support::EngineRun engine;  // shut down once the drawing is gone
  KvDbDatabase database{true};
  BenchEntity* entity = nullptr;

  Drawing() {
    RegisterDbxClasses();
    kovex::SetWorkingDatabase(&database);
    DrawingSettings* settings = GetDrawingSettingsFromDatabase(&database, nullptr);
    entity = new BenchEntity();
    PathHeader* path = nullptr;
    CreatePath(0, 0, 0, 0, settings, &path);
    entity->CoreRecord = reinterpret_cast<CorvaldCadEntity*>(path);
    KvDbBlockTableRecord* model = nullptr;
    kvdbOpenObject(model, database.modelSpaceId(), Kv::kForWrite);
    KvDbObjectId id;
    model->appendKvDbEntity(id, entity);
    entity->close();
    model->close();
  }
  ~Drawing() {
    kovex::SetWorkingDatabase(nullptr);
    KvDbObjectId id = entity->objectId();
    database.eraseObject(id);
    UnregisterDbxClasses();
  }
};

int32_t NullSink(DoFuncData* context) {
  context->PrimitiveKind = kPrimitiveNone;
  return 1;
}

void BM_DrawBridge(benchmark::State& state) {
  Drawing drawing;
  PathDrawer drawer;
  drawing.entity->drawer = [&](DoFuncData* c) { return drawer.Draw(c); };
  kovex::GiOptions options;
  options.record = false;
  options.database = &drawing.database;
  kovex::GiRecording recording(options);
  for (auto _ : state) {
    recording.clear();
    recording.drawEntity(*drawing.entity);
  }
  state.SetItemsProcessed(state.iterations() * drawing.entity->drawn);
  state.counters["primitives"] = static_cast<double>(drawing.entity->drawn);
  state.counters["ns_per_primitive"] = benchmark::Counter(
      static_cast<double>(state.iterations() * drawing.entity->drawn), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DrawBridge)->Unit(benchmark::kMillisecond);

void BM_DrawBridgeNullSink(benchmark::State& state) {
  Drawing drawing;
  PathDrawer drawer;
  int64_t drawn = 0;
  for (auto _ : state) {
    DoFuncData context;
    context.EmitPrimitive = NullSink;
    context.CoreObject = drawing.entity->CoreRecord;
    drawn = drawer.Draw(&context);
    benchmark::DoNotOptimize(drawn);
  }
  state.SetItemsProcessed(state.iterations() * drawn);
  state.counters["ns_per_primitive"] = benchmark::Counter(static_cast<double>(state.iterations() * drawn),
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DrawBridgeNullSink)->Unit(benchmark::kMillisecond);

void BM_DragThinning(benchmark::State& state) {
  Drawing drawing;
  sPLine line;
  for (int32_t i = 0; i < 20000; ++i) line.Add(i * 0.01, std::sin(i * 0.001), 0);
  drawing.entity->drawer = [&](DoFuncData* c) {
    c->PolyLine = &line;
    c->Closed = 0;
    c->PrimitiveKind = kPrimitivePolyline;
    return static_cast<int64_t>(c->EmitPrimitive(c));
  };
  kovex::GiOptions options;
  options.dragging = true;
  options.pixelsPerUnit = 100;  // a pixel is 0.01: five pixels keep every fifth vertex
  options.database = &drawing.database;
  kovex::GiRecording recording(options);
  for (auto _ : state) {
    recording.clear();
    recording.drawEntity(*drawing.entity);
  }
  state.counters["points_kept"] = recording.primitives().empty() ? 0 : recording.primitives()[0].count;
  line.Drop();
}
BENCHMARK(BM_DragThinning)->Unit(benchmark::kMicrosecond);

}  // namespace
