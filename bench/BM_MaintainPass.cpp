// The maintain pass of a junction's controlled host objects, with the
// extension and the object enabler loaded as the host loads them, and the
// junction's hand-over replaced by 200 marking records of 50 vertices:
// - BM_MaintainPassUnchanged: a pass over markings already in step, which
//   writes nothing (target: at most 5 ms a pass in a release build);
// - BM_MaintainRoundaboutCorridor: in the road-design edition, a roundabout
//   whose four arms' and roundel's lines keep alignments, design profiles
//   and a corridor; a second, unchanged pass (target: at most 20 ms).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <memory>
#include <vector>

#include "CADAlignmentControl.h"
#include "CorvaldCadEntity.h"
#include "Junctions.h"
#include "LoadedExtension.h"
#include "Slots.h"
#include "kovex/host.h"
#include "kovex/kvdbsymtb.h"
#include "landrix/corridor.h"
#include "landrix/landrix.h"
#include "lib_dwg.h"

namespace {

using namespace loaded_extension;

// The extension is loaded in the road-design edition, with its classes.
const bool kRoadDesignEdition = [] {
  kovex::SetProductKey(u"Software\\Kovex\\Kovex\\R23.0\\KOVEX-2000:409");
  landrix::RegisterClasses();
  return true;
}();

constexpr int32_t kMarkings = 200;
constexpr int32_t kVertices = 50;

// The markings the stand-in engine hands over: open zig-zag lines one
// above the other.
std::vector<std::unique_ptr<sPLine>>& Markings() {
  static std::vector<std::unique_ptr<sPLine>> lines;
  if (lines.empty())
    for (int32_t m = 0; m < kMarkings; ++m) {
      auto line = std::make_unique<sPLine>();
      for (int32_t v = 0; v < kVertices; ++v) sPLine::Add(line.get(), 1.0 * v, 5.0 * m + (v % 2), 0.0, 0.0);
      lines.push_back(std::move(line));
    }
  return lines;
}

int32_t HandOverMarkings(CorvaldCadEntity* junction, int32_t mode, void* progress) {
  for (int32_t m = 0; m < kMarkings; ++m) {
    CADAlignmentControl c;
    std::memset(&c, 0, sizeof c);
    c.Kind = kControlPolyline;
    c.UniqueID = 1;
    c.SubPartID = m;
    c.UserData = 1;
    c.Line = Markings()[static_cast<size_t>(m)].get();
    const char16_t parameters[] = u"[W=0.1]Edge";
    std::memcpy(c.LineDesignParameters, parameters, sizeof parameters);
    Service<slot::MaintainControlledSubEntity>(junction, mode, progress, &c);
  }
  return 1;
}

int32_t ModelSpaceEntities(KvDbDatabase* drawing) {
  KvDbBlockTableRecord* model = nullptr;
  if (kvdbOpenObject(model, drawing->modelSpaceId(), Kv::kForRead) != Kv::eOk) return -1;
  const auto n = static_cast<int32_t>(model->entityIds().size());
  model->close();
  return n;
}

void BM_MaintainPassUnchanged(benchmark::State& state) {
  if (!Extension().loaded()) {
    state.SkipWithError("the extension does not load");
    return;
  }
  KvDbDatabase* drawing = kovex::NewDocument();
  SlotFn* engine = SlotCell(LoadedExtension::Record(), slot::MaintainJunctionContolledEntities);
  const SlotFn before = *engine;
  *engine = reinterpret_cast<SlotFn>(&HandOverMarkings);
  CorvaldCadEntity* junction = nullptr;
  DrawingSettings* settings = Service<slot::CurrentDrawingSettingsPtr>();
  if (Service<slot::CreateJunction>(int32_t{0}, settings, &junction, kJunctionKindRoundabout,
                                    static_cast<JunctionStandard*>(nullptr)) != 1 ||
      Service<slot::SaveCorvaldCadEntityToDrawing>(static_cast<void*>(junction)) != 1 ||
      Service<slot::MaintainControlledEntities>(junction, int32_t{1}) != 1) {
    state.SkipWithError("no junction with its markings");
  } else {
    const int32_t made = ModelSpaceEntities(drawing);
    for (auto _ : state) benchmark::DoNotOptimize(Service<slot::MaintainControlledEntities>(junction, int32_t{1}));
    state.counters["entities"] = made;
    // Nothing was made or lost by the unchanged passes.
    if (ModelSpaceEntities(drawing) != made) state.SkipWithError("an unchanged pass changed the drawing");
  }
  *engine = before;
  kovex::CloseDocument(drawing);
}
BENCHMARK(BM_MaintainPassUnchanged)->Unit(benchmark::kMillisecond);

// The roundabout's lines: the roundel's and, for each of four arms, its
// centre, inter-arm and kerb lines; each a curve of 20 vertices about the
// centre at its own radius.
struct SurfaceLine {
  int32_t Line, Arm;
  std::u16string Name;
  std::unique_ptr<sPLine> Points;
};

std::vector<SurfaceLine>& SurfaceLines() {
  static std::vector<SurfaceLine> lines;
  if (!lines.empty()) return lines;
  const auto add = [](int32_t line, int32_t arm, double radius, double from) {
    SurfaceLine l{line, arm, u"Roundabout 1 Line " + Number(line) + u" Arm " + Number(arm), std::make_unique<sPLine>()};
    for (int32_t v = 0; v < 20; ++v) {
      const double a = from + v * 0.07;
      sPLine::Add(l.Points.get(), radius * std::cos(a), radius * std::sin(a), 100.0 + 0.01 * v, 0.0);
    }
    lines.push_back(std::move(l));
  };
  for (int32_t line : {2004, 2005, 2007, 2008, 2009}) add(line, 0, 10.0 + (line - 2004), 0);
  for (int32_t arm = 1; arm <= 4; ++arm)
    for (int32_t line : {2001, 2002, 2015, 2016, 2017}) add(line, arm, 20.0 + (line - 2001), 1.57 * arm);
  return lines;
}

int32_t HandOverRoundabout(CorvaldCadEntity* junction, int32_t mode, void* progress) {
  CADAlignmentControl c;
  std::memset(&c, 0, sizeof c);
  c.Kind = kControlBatchStart;
  Service<slot::MaintainControlledSubEntity>(junction, mode, progress, &c);
  for (const SurfaceLine& line : SurfaceLines()) {
    std::memset(&c, 0, sizeof c);
    c.Kind = kControlAlignedPolyline;
    c.UniqueID = line.Line;
    c.UserData = line.Arm;
    c.Name = line.Name.c_str();
    c.Line = line.Points.get();
    Service<slot::MaintainControlledSubEntity>(junction, mode, progress, &c);
  }
  std::memset(&c, 0, sizeof c);
  c.Kind = kControlBatchEnd;
  Service<slot::MaintainControlledSubEntity>(junction, mode, progress, &c);
  return 1;
}

// The product's assemblies as plain drawing files of the product folder.
void WriteAssemblies(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder / "assemblies");
  for (const char16_t* name : {u"Pathora Lane", u"Pathora Roundel", u"Pathora Cut Fill"}) {
    KvDbDatabase file;
    auto* assembly = new landrix::LndcAssembly();
    assembly->setName(name);
    assembly->setSize(7, 1);
    KvDbBlockTableRecord* model = nullptr;
    if (kvdbOpenObject(model, file.modelSpaceId(), Kv::kForWrite) != Kv::eOk) {
      delete assembly;
      continue;
    }
    model->appendKvDbEntity(assembly);
    assembly->close();
    model->close();
    file.saveAs(testing_support::U16((folder / "assemblies" / (testing_support::U8(name) + ".dwg")).string()),
                KvDbSaveFormat::kDxf);
  }
}

void BM_MaintainRoundaboutCorridor(benchmark::State& state) {
  if (!kRoadDesignEdition || !Extension().loaded()) {
    state.SkipWithError("the extension does not load");
    return;
  }
  GlobalVariables* record = LoadedExtension::Record();
  testing_support::TempDir product;
  WriteAssemblies(product.path());
  char16_t savedProduct[sizeof record->ProductLibraryDir / sizeof(char16_t)];
  std::memcpy(savedProduct, record->ProductLibraryDir, sizeof savedProduct);
  const std::u16string folder = testing_support::U16(product.path().string());
  std::memset(record->ProductLibraryDir, 0, sizeof record->ProductLibraryDir);
  std::memcpy(record->ProductLibraryDir, folder.data(), folder.size() * sizeof(char16_t));
  KvDbDatabase* drawing = kovex::NewDocument();
  landrix::CreateLandrixDocument(drawing);
  SlotFn* engine = SlotCell(record, slot::MaintainJunctionContolledEntities);
  const SlotFn before = *engine;
  *engine = reinterpret_cast<SlotFn>(&HandOverRoundabout);
  CorvaldCadEntity* junction = nullptr;
  DrawingSettings* settings = Service<slot::CurrentDrawingSettingsPtr>();
  if (Service<slot::CreateJunction>(int32_t{0}, settings, &junction, kJunctionKindRoundabout,
                                    static_cast<JunctionStandard*>(nullptr)) != 1 ||
      Service<slot::SaveCorvaldCadEntityToDrawing>(static_cast<void*>(junction)) != 1) {
    state.SkipWithError("no roundabout");
  } else {
    // Alignments, design profiles, a corridor with its baselines.
    static_cast<Junction*>(junction)->Surface.Flags = 0x1 | 0x100 | 0x400 | 0x1000;
    Service<slot::MaintainControlledEntities>(junction, int32_t{1});
    const size_t corridors = landrix::ObjectsOfClass(drawing, landrix::LndcCorridor::desc()).size();
    for (auto _ : state) benchmark::DoNotOptimize(Service<slot::MaintainControlledEntities>(junction, int32_t{1}));
    state.counters["alignments"] =
        static_cast<double>(landrix::ObjectsOfClass(drawing, landrix::LndcAlignment::desc()).size());
    state.counters["profiles"] =
        static_cast<double>(landrix::ObjectsOfClass(drawing, landrix::LndcProfile::desc()).size());
    state.counters["corridors"] = static_cast<double>(corridors);
  }
  *engine = before;
  kovex::CloseDocument(drawing);
  std::memcpy(record->ProductLibraryDir, savedProduct, sizeof savedProduct);
}
BENCHMARK(BM_MaintainRoundaboutCorridor)->Unit(benchmark::kMillisecond);

}  // namespace
