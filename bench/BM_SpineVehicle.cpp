// The spine vehicle: the build (and drop) of a tractor with a semi-trailer,
// the tractor's steering limits from its kerb-to-kerb radius and both units'
// body rectangles (target: at most 20 us a build, so that a library of 500
// vehicles validates its spines in 10 ms); and the cut-in offset of a unit
// with a 32-entry angle linkage table and its linked wheels limited (target:
// at most 1 us a call) and of a unit without linkage (at most 20 ns).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "drv/DRV_SPINEVH.h"
#include "EngineRun.h"
#include "LibraryBuilder.h"

namespace {

void BM_BuildSpineVehicle(benchmark::State& state) {
  testing_support::EngineRun engine;
  {
    library_builder::Library library;
    const auto vehicle = library_builder::AddTractorSemiTrailer(library).Vehicle;
    const int32_t omid = vehicle->General.ID;
    for (auto _ : state) {
      SpineVehicle* spine = nullptr;
      const int32_t status = BuildSpineVehicle(0, library, omid, 0.001, 0, &spine, nullptr, 1);
      if (status != 1) state.SkipWithError("the vehicle does not build");
      DropSpineVehicle(spine);
    }
  }
}
BENCHMARK(BM_BuildSpineVehicle);

// A bus steered at the front whose rear Ackerman axles follow by a table of
// 32 angles, their wheels limited to 10 degrees.
std::unique_ptr<SpineUnit> LinkedUnit() {
  auto unit = std::make_unique<SpineUnit>();
  unit->EFAxleOffset = 6000;
  unit->EFAxleOffsetReverse = 6000;
  unit->VariableLinkedSteering = 1;
  unit->PrimarySteering = -1;
  unit->AxleTypeRear = -21;
  unit->TotalAxlesRear = 2;
  for (int32_t k = 1; k <= 2; ++k) {
    SpineAxle& axle = unit->RearAxles[k];
    axle.Type = -21;
    axle.Offset.x = 5400 + 1200 * (k - 1);
    axle.Track = 2500;
    axle.TotalWheels = 4;
    axle.TyreWidth = 300;
    axle.WheelPlacement = -41;
  }
  unit->LinkedWheelAngleLimited = 1;
  unit->MaxLinkedWheelAngle = 10 * 3.14159265358979 / 180;
  for (int32_t i = 1; i <= 32; ++i) {
    SpineLinkage& l = unit->Linkages[i];
    l.Basis = -2;
    l.Scope = -11;
    l.Angle = 0.02 * i;
    l.Proportion = -0.1 - 0.01 * i;
    l.ProportionBasis = -2;
    l.IncrementType = -2;
  }
  unit->TotalLinkages = 32;
  return unit;
}

void CutinOffsets(benchmark::State& state, const SpineUnit& unit) {
  std::vector<double> angles;
  for (int32_t i = 0; i < 64; ++i) angles.push_back(-0.7 + 0.022 * i);
  size_t next = 0;
  for (auto _ : state) {
    double cutin = 0;
    CutinOffset(&unit, 5.0, nullptr, 0, &cutin, angles[next], 1);
    benchmark::DoNotOptimize(cutin);
    next = (next + 1) % angles.size();
  }
}

void BM_CutinOffset(benchmark::State& state) {
  const auto unit = LinkedUnit();
  CutinOffsets(state, *unit);
}
BENCHMARK(BM_CutinOffset);

void BM_CutinOffsetWithoutLinkage(benchmark::State& state) {
  auto unit = LinkedUnit();
  unit->VariableLinkedSteering = 0;
  unit->TotalLinkages = 0;
  CutinOffsets(state, *unit);
}
BENCHMARK(BM_CutinOffsetWithoutLinkage);

}  // namespace
