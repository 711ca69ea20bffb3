// The stand-in host's object database: opening an object for read and
// closing it (target: at most 200 ns), and drawings of 100,000 entities
// saved and read as DXF (at least 40 and 25 MB/s) and as KVXD (at least
// 100 MB/s each way).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "kovex/kvdb.h"
#include "platform/text.h"

namespace {

// Times object access on a small database, and whole-drawing saves and reads in two formats. The
// large drawing is built once, on first use, and shared, and it is fetched ahead of the loops, so
// building it is not timed. Save and Read hold the loops; the thin functions below them choose
// format and file name. Read writes its own input first, so it does not depend on a write
// benchmark having run.
constexpr int32_t kEntities = 100000;

// A drawing of lines, circles and lightweight polylines.
KvDbDatabase& Drawing() {
  static std::unique_ptr<KvDbDatabase> drawing = [] {
    auto database = std::make_unique<KvDbDatabase>();
    KvDbBlockTableRecord* model = nullptr;
    kvdbOpenObject(model, database->modelSpaceId(), Kv::kForWrite);
    for (int32_t i = 0; i < kEntities; ++i) {
      const double x = i * 0.37, y = (i % 1000) * 1.13;
      KvDbEntity* entity = nullptr;
      // Entity kinds take turns: 33,334 lines, 33,333 circles and 33,333 polylines.
      switch (i % 3) {
        case 0: entity = new KvDbLine({x, y, 0}, {x + 10.5, y - 3.25, 0}); break;
        // The radius runs from 1 to 7, so it is never zero.
        case 1: entity = new KvDbCircle({x, y, 0}, {0, 0, 1}, 1 + i % 7); break;
        default: {
          auto* polyline = new KvDbPolyline();
          for (uint32_t v = 0; v < 4; ++v) polyline->addVertexAt(v, {x + v, y + v * 0.5}, v == 1 ? 0.25 : 0);
          entity = polyline;
        }
      }
      KvDbObjectId id;
      model->appendKvDbEntity(id, entity);
      // Entities are closed as soon as they are appended, while the model space record stays open
      // for write until the loop ends.
      entity->close();
    }
    model->close();
    return database;
  }();
  return *drawing;
}

std::u16string Scratch(const char* name) {
  return platform::Utf8ToUtf16((std::filesystem::temp_directory_path() / name).string());
}

void BM_KvdbOpenClose(benchmark::State& state) {
  KvDbDatabase database;
  KvDbObjectId ids[64];
  KvDbBlockTableRecord* model = nullptr;
  kvdbOpenObject(model, database.modelSpaceId(), Kv::kForWrite);
  for (KvDbObjectId& id : ids) {
    auto* line = new KvDbLine({0, 0, 0}, {1, 1, 0});
    model->appendKvDbEntity(id, line);
    line->close();
  }
  model->close();
  size_t next = 0;
  for (auto _ : state) {
    KvDbObject* object = nullptr;
    // The mask wraps the index over the 64 ids, so the 65th open takes ids[0] again. It has to
    // change with the array's size, which must stay a power of two.
    kvdbOpenObject(object, ids[next++ & 63], Kv::kForRead);
    benchmark::DoNotOptimize(object);
    object->close();
  }
}
BENCHMARK(BM_KvdbOpenClose);

void Save(benchmark::State& state, KvDbSaveFormat format, const char* name) {
  KvDbDatabase& drawing = Drawing();
  const std::u16string path = Scratch(name);
  int64_t bytes = 0;
  for (auto _ : state) {
    drawing.saveAs(path, format);
    // The size is read back after each save, within the timed loop, so the rate rests on bytes
    // really on disk.
    bytes += static_cast<int64_t>(std::filesystem::file_size(platform::NativePath(path)));
  }
  state.SetBytesProcessed(bytes);
}

void Read(benchmark::State& state, KvDbSaveFormat format, const char* name) {
  const std::u16string path = Scratch(name);
  Drawing().saveAs(path, format);
  const auto size = static_cast<int64_t>(std::filesystem::file_size(platform::NativePath(path)));
  int64_t bytes = 0;
  for (auto _ : state) {
    // A new database for each pass keeps the reads independent; its construction and destruction
    // count towards the time.
    KvDbDatabase read(false);
    if (read.readDwgFile(path) != Kv::eOk) state.SkipWithError("the drawing did not read");
    bytes += size;
  }
  state.SetBytesProcessed(bytes);
}

void BM_DxfWrite(benchmark::State& state) { Save(state, KvDbSaveFormat::kDxf, "bm_kovex.dxf"); }
void BM_DxfRead(benchmark::State& state) { Read(state, KvDbSaveFormat::kDxf, "bm_kovex.dxf"); }
void BM_KvxdWrite(benchmark::State& state) { Save(state, KvDbSaveFormat::kKvxd, "bm_kovex.kvxd"); }
void BM_KvxdRead(benchmark::State& state) { Read(state, KvDbSaveFormat::kKvxd, "bm_kovex.kvxd"); }
BENCHMARK(BM_DxfWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DxfRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KvxdWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KvxdRead)->Unit(benchmark::kMillisecond);

}  // namespace
