// The object map's caches: a validation that rebuilds the tree, the vehicle
// chain, the vertex chains and the use counts of a library of 20,000 map
// entries stored parent first with 10,000 vertex lists (target: at most
// 10 ms), and a lookup by OMID in the current index (target: at most 100 ns).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "clay/CLAY_Lists.h"
#include "db/DB_Components.h"
#include "db/DB_ObjectMap.h"
#include "EngineRun.h"

namespace {

constexpr int32_t kVehicles = 952;  // 21 entries each: 19,992, with the groups 20,000
constexpr int32_t kVehicleGroups = 8;
constexpr int32_t kVertexLists = 10000;

// A library as a reader leaves it: every entry after its parent, each with
// a record of its own.
class LargeLibrary {
 public:
  LargeLibrary() {
    CreateLibraryDatabaseInMemory(nullptr, kLibraryInMemoryPool, u"Large", &library_);
    std::vector<int32_t> groups;
    for (int32_t g = 0; g < kVehicleGroups; ++g) {
      VehicleGroup* group = GetDefaultVehicleGroup(library_);
      groups.push_back(Entry(0, group, g + 1)->General.ID);
    }
    std::vector<Shape*> lines;
    for (int32_t v = 0; v < kVehicles; ++v) {
      const int32_t vehicle = Entry(groups[v % kVehicleGroups], GetDefaultVehicle(library_), v + 1)->General.ID;
      for (int32_t u = 0; u < 2; ++u) {
        const int32_t unit = Entry(vehicle, CreateUnit(library_), u + 1)->General.ID;
        for (int32_t a = 0; a < 2; ++a) {
          const int32_t group = Entry(unit, CreateAxleGroup(library_), a + 1)->General.ID;
          for (int32_t x = 0; x < 2; ++x) Entry(group, CreateAxle(library_), x + 1);
        }
        Entry(unit, CreateCoupling(library_), 3);
        const int32_t body = Entry(unit, CreateShapeGroup(library_), 4)->General.ID;
        Shape* line = CreateShape(library_);
        line->General.TypeID = -42;
        Entry(body, line, 1);
        lines.push_back(line);
      }
    }
    for (int32_t i = 0; i < kVertexLists; ++i) {
      const Shape* line = lines[static_cast<size_t>(i) * lines.size() / kVertexLists];
      NewVertexList(library_, line->General.ID, static_cast<int16_t>(i % 8 + 1), 4);
    }
    ValidateObjectMap(library_);
  }
  ~LargeLibrary() { CloseLibraryDatabase(nullptr, &library_); }
  LibraryFileDetails* get() const { return library_; }

 private:
  ObjectMapEntry* Entry(int32_t parentOMID, void* record, int32_t order) {
    ObjectMapEntry* entry = NewObjectMapEntry(library_);
    entry->ParentOMID = parentOMID;
    entry->FromOMID = entry->General.ID;
    entry->ObjectID = StampOf(record)->ID;
    entry->ObjectStructID = HeaderOf(record)->StructID;
    entry->ObjectOrder = static_cast<int16_t>(order);
    entry->ObjectStatus = -1;
    return entry;
  }
  LibraryFileDetails* library_ = nullptr;
};

void BM_ValidateObjectMap(benchmark::State& state) {
  testing_support::EngineRun engine;
  LargeLibrary library;
  for (auto _ : state) {
    ForceObjectMapRebuild(library.get());
    benchmark::DoNotOptimize(library.get()->FirstRootEntry);
  }
  state.counters["entries"] = CountLListElements(&library.get()->ObjectMap);
  state.counters["vertex lists"] = CountLListElements(&library.get()->Vertices);
}
BENCHMARK(BM_ValidateObjectMap)->Unit(benchmark::kMillisecond);

void BM_FindObjectMapStruct(benchmark::State& state) {
  testing_support::EngineRun engine;
  LargeLibrary library;
  std::vector<int32_t> omids;
  for (void* item = library.get()->ObjectMap.Head; item; item = HeaderOf(item)->Next)
    omids.push_back(static_cast<ObjectMapEntry*>(item)->General.ID);
  std::mt19937 random(19);
  std::shuffle(omids.begin(), omids.end(), random);
  FindObjectMapStruct(library.get(), omids[0]);  // the index is current from here on
  size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(FindObjectMapStruct(library.get(), omids[next]));
    if (++next == omids.size()) next = 0;
  }
}
BENCHMARK(BM_FindObjectMapStruct);

}  // namespace
