// The host's DXF files of a site drawing: 200,000 lines and 20,000
// lightweight polylines of 50 vertices, saved (BM_WriteDXF) and read
// (BM_ReadDXF) through the database's own calls; each should go at 50 MB/s
// of the file or more. The read also reports the most memory it held at
// once (the drawing it makes included) against the file's size.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>

#include "kovex/kvdb.h"
#include "platform/text.h"

// The heap this program's operator new holds, and the most since a reset.
namespace heap {
// Times the saving and reading of a large generated drawing and follows the heap during the read.
// The replaced operators new and delete go through Take and Give, which keep a live total and its
// high-water mark for the whole program. BM_ReadDXF notes the live total before a pass, sets the
// peak back to it and reports how far both rose. The shared drawing is built before that baseline,
// so it does not count as memory of the read.
std::atomic<int64_t> live{0};
std::atomic<int64_t> peak{0};
void* Take(size_t bytes) {
  // malloc(0) may return null, which would look like a failure here, so an empty request takes one
  // byte.
  void* memory = std::malloc(bytes ? bytes : 1);
  if (!memory) throw std::bad_alloc();
  // Counts the block's usable size rather than the bytes asked for, because Give can find that
  // same figure again from the pointer alone.
  const int64_t now = live += static_cast<int64_t>(malloc_usable_size(memory));
  int64_t top = peak.load();
  // A failed exchange reloads top, so the loop ends once this total is stored or another thread
  // has stored one at least as high.
  while (now > top && !peak.compare_exchange_weak(top, now)) {
  }
  return memory;
}
void Give(void* memory) {
  if (!memory) return;
  // The size must be read before the block is freed.
  live -= static_cast<int64_t>(malloc_usable_size(memory));
  std::free(memory);
}
}  // namespace heap

void* operator new(size_t bytes) { return heap::Take(bytes); }
void* operator new[](size_t bytes) { return heap::Take(bytes); }
void operator delete(void* memory) noexcept { heap::Give(memory); }
void operator delete[](void* memory) noexcept { heap::Give(memory); }
void operator delete(void* memory, size_t) noexcept { heap::Give(memory); }
void operator delete[](void* memory, size_t) noexcept { heap::Give(memory); }

namespace {

constexpr int32_t kLines = 200000;
constexpr int32_t kPolylines = 20000;
constexpr uint32_t kVertices = 50;

KvDbDatabase& Site() {
  static std::unique_ptr<KvDbDatabase> drawing = [] {
    auto database = std::make_unique<KvDbDatabase>();
    KvDbBlockTableRecord* model = nullptr;
    kvdbOpenObject(model, database->modelSpaceId(), Kv::kForWrite);
    for (int32_t i = 0; i < kLines; ++i) {
      const double x = (i % 1000) * 1.731, y = (i / 1000) * 2.377;
      auto* line = new KvDbLine({x, y, 0}, {x + 12.5, y - 3.25, 0});
      model->appendKvDbEntity(line);
      line->close();
    }
    for (int32_t i = 0; i < kPolylines; ++i) {
      auto* polyline = new KvDbPolyline();
      const double x = (i % 100) * 17.31, y = (i / 100) * 23.77;
      // Seven of the 50 vertices (3, 10, 17 and so on to 45) get 0.125 as their last argument, the
      // others 0.
      for (uint32_t v = 0; v < kVertices; ++v)
        polyline->addVertexAt(v, {x + v * 0.731, y + std::sin(v * 0.1) * 4.5}, v % 7 == 3 ? 0.125 : 0);
      model->appendKvDbEntity(polyline);
      polyline->close();
    }
    model->close();
    return database;
  }();
  return *drawing;
}

std::u16string Scratch(const char* name) {
  return platform::Utf8ToUtf16((std::filesystem::temp_directory_path() / name).string());
}

void BM_WriteDXF(benchmark::State& state) {
  KvDbDatabase& drawing = Site();
  const std::u16string path = Scratch("bm_kovex_site.dxf");
  int64_t bytes = 0;
  for (auto _ : state) {
    if (drawing.saveAs(path, KvDbSaveFormat::kDxf) != Kv::eOk) state.SkipWithError("the drawing was not saved");
    bytes += static_cast<int64_t>(std::filesystem::file_size(platform::NativePath(path)));
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_WriteDXF)->Unit(benchmark::kMillisecond);

void BM_ReadDXF(benchmark::State& state) {
  const std::u16string path = Scratch("bm_kovex_site.dxf");
  Site().saveAs(path, KvDbSaveFormat::kDxf);
  const auto size = static_cast<int64_t>(std::filesystem::file_size(platform::NativePath(path)));
  int64_t bytes = 0;
  int64_t most = 0, kept = 0;
  for (auto _ : state) {
    const int64_t before = heap::live.load();
    heap::peak = before;
    {
      KvDbDatabase read(false);
      if (read.readDwgFile(path) != Kv::eOk) state.SkipWithError("the drawing did not read");
      // Taken while the database is still alive, so it measures the drawing itself; the closing
      // brace then frees it before the next pass takes its baseline.
      kept = heap::live.load() - before;
    }
    // With 100 MB live before and a peak of 180 MB, the pass counts as 80 MB. The largest pass is
    // reported, whereas kept holds the last one.
    most = std::max(most, heap::peak.load() - before);
    bytes += size;
  }
  state.SetBytesProcessed(bytes);
  state.counters["peak/file"] = static_cast<double>(most) / static_cast<double>(size);
  state.counters["drawing/file"] = static_cast<double>(kept) / static_cast<double>(size);
}
BENCHMARK(BM_ReadDXF)->Unit(benchmark::kMillisecond);

}  // namespace
