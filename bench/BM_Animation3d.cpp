// The 3D model of the animation, with the extension and the object enabler
// loaded once as the host loads them (the event log off):
// - BM_Model3dFrame: one frame of models already built, moved to the next
//   path point inside the frame's transaction; the frame holds the models of
//   five units (two articulated vehicles and a rigid truck of the example
//   library), each wheel and body one block reference (target: under 4 ms a
//   frame for five units and 40 wheels);
// - BM_Body3d: the model of the rigid truck rebuilt, its unit's body made
//   20 m long (1,024 slices), the wheels' small blocks included (target:
//   under 20 ms).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "DrawingSettings.h"
#include "GlobalVariables.h"
#include "LoadedExtension.h"
#include "Paths.h"
#include "Slots.h"
#include "SpineVehicle.h"
#include "VehicleSelection.h"
#include "kovex/host.h"
#include "kovex/kvdb.h"

namespace {

using namespace loaded_extension;

// A path of the example vehicle in the working drawing, or null.
PathHeader* VehiclePath(const char16_t* name) {
  LoadedExtension::Record()->ActiveSystemSettings.ShowDialogs = 0;
  VehicleSelection vehicle{};
  kovex::ScriptLines().push_back(name);
  PathHeader* path = nullptr;
  if (Service<slot::SelectVehicle>(&vehicle) != 1 ||
      Service<slot::CreatePathInDrawing>(&path, static_cast<const VehicleSelection*>(&vehicle), int32_t{0}, int32_t{0},
                                         int32_t{0}) != 1)
    return nullptr;
  path->CurrentAnimationPoint = FirstPoint(path);
  return path;
}

int64_t References(const std::vector<PathHeader*>& paths) {
  int64_t count = 0;
  for (const PathHeader* path : paths)
    for (void* item = path->AnimationObjects.Head; item; item = HeaderOf(item)->Next) ++count;
  return count;
}

void BM_Model3dFrame(benchmark::State& state) {
  if (!Extension().loaded()) {
    state.SkipWithError("the extension does not load");
    return;
  }
  KvDbDatabase* drawing = kovex::NewDocument();
  std::vector<PathHeader*> paths;
  for (const char16_t* name : {u"Articulated 21 m", u"Articulated 21 m", u"Rigid truck"})
    if (PathHeader* path = VehiclePath(name)) paths.push_back(path);
  int64_t units = 0;
  for (PathHeader* path : paths) {
    Service<slot::DrawOrMove3dAnimatedPath>(path, int32_t{0}, int32_t{0});
    units += UnitCountOf(path);
  }
  if (paths.size() != 3 || References(paths) == 0) {
    state.SkipWithError("no models of the example vehicles");
    kovex::CloseDocument(drawing);
    return;
  }
  int64_t frames = 0;
  for (auto _ : state) {
    // Each frame a step further east, so that every reference moves.
    const double step = (++frames % 2) ? 0.5 : -0.5;
    state.PauseTiming();
    for (PathHeader* path : paths) {
      PathPoint* point = path->CurrentAnimationPoint;
      for (int32_t u = 0; u <= UnitCountOf(path); ++u) UnitLocationsOf(point)[u].Point.x += step;
    }
    state.ResumeTiming();
    Service<slot::StartAnimationFrame>();
    for (PathHeader* path : paths) Service<slot::DrawOrMove3dAnimatedPath>(path, int32_t{0}, int32_t{0});
    Service<slot::FinishAnimationFrame>();
  }
  state.counters["units"] = static_cast<double>(units);
  state.counters["references"] = static_cast<double>(References(paths));
  for (PathHeader* path : paths) Service<slot::Drop3dAnimatedPath>(path);
  kovex::CloseDocument(drawing);
}
BENCHMARK(BM_Model3dFrame)->Unit(benchmark::kMillisecond);

void BM_Body3d(benchmark::State& state) {
  if (!Extension().loaded()) {
    state.SkipWithError("the extension does not load");
    return;
  }
  KvDbDatabase* drawing = kovex::NewDocument();
  PathHeader* path = VehiclePath(u"Rigid truck");
  if (!path) {
    state.SkipWithError("no path of the rigid truck");
    kovex::CloseDocument(drawing);
    return;
  }
  SpineUnit& unit = SpineUnitsOf(path->SpineVehicle)[0];
  const double metre = PathScale(path) * 1e6;
  unit.BodyMaxX = unit.BodyMinX + 20 * metre;
  for (auto _ : state) {
    // A changed path builds its model again.
    ++path->ChangeStamp;
    Service<slot::DrawOrMove3dAnimatedPath>(path, int32_t{0}, int32_t{0});
  }
  Service<slot::Drop3dAnimatedPath>(path);
  kovex::CloseDocument(drawing);
}
BENCHMARK(BM_Body3d)->Unit(benchmark::kMillisecond);

}  // namespace
