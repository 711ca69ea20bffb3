// The arm constructions every roundabout recalculation runs per arm: the
// blend-point search and the approach alignment onto the outside circle
// (about L / h evaluated spline points), then the splitter triangle and the
// splitter corner of both sides. Four arms of a roundabout with a 27 m
// outside radius, drawn 8 m beside the centre so that every approach is a
// spline, at the 300 mm step. They are a small part of the recalculation's
// 5 ms budget (release build).
#include <benchmark/benchmark.h>

#include <cmath>

#include "DrawingSettings.h"
#include "EngineRun.h"
#include "JunctionAccessors.h"
#include "Junctions.h"
#include "Slots.h"
#include "jtn/JTN_InnerDefinitionLine.h"
#include "jtn/JTN_Junction.h"
#include "jtn/JTN_Utility.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kMetre = 1000000.0;

Junction* FourArmRoundabout(DrawingSettings* settings) {
  CorvaldCadEntity* record = nullptr;
  if (CreateJunction(0, settings, &record, kJunctionKindRoundabout, nullptr) != 1) return nullptr;
  auto* junction = static_cast<Junction*>(record);
  junction->HostData.DBUToDUFactorDistance = 1;
  junction->HostData.DrivingConvention = 1;
  JunctionRoundabout* r = AsRoundabout(junction);
  r->CentreIslandDiameter = 30 * kMetre;
  r->ApronWidth = 2 * kMetre;
  r->InsideLaneOffset = 0;
  r->CirculatoryLanes = 2;
  r->CirculatoryLaneWidths[0] = r->CirculatoryLaneWidths[1] = 5 * kMetre;
  junction->FastestPathSettings.InnerRadius = 40 * kMetre;
  junction->FastestPathSettings.OuterRadius = 50 * kMetre;
  for (int32_t i = 0; i < 4; ++i) {
    JunctionArm* arm = nullptr;
    if (CreateJunctionArm(junction, &arm, nullptr, nullptr) != 1) break;
    arm->SplitterCalculationMode = 2;
    arm->SplitterTargetMode = 1;
    arm->ConstructionTriangleLength.Distance = 20 * kMetre;
    arm->ConstructionTriangleWidth.Distance = 4 * kMetre;
    arm->RoadCentreGapWidth = 1 * kMetre;
    for (JunctionArmSideValues* side : {&arm->Entry, &arm->Exit}) {
      side->SplitterRoundelRadius.Distance = 15 * kMetre;
      side->SplitterStartRadius.Distance = 10 * kMetre;
    }
    // An arm is added with its drawn line, which the junction then fits to
    // itself; the line is drawn again afterwards.
    const double a = i * kPi / 2, c = std::cos(a), s = std::sin(a);
    auto draw = [&] {
      DropsPLineVertexList(&arm->Alignment);
      for (double d : {100.0, 20.0}) arm->Alignment.Add((d * c - 8 * s) * kMetre, (d * s + 8 * c) * kMetre, 0.0);
    };
    draw();
    if (AddJunctionArm(junction, arm, 0, nullptr, nullptr, 0) != 1) {
      DropJunctionArm(&arm);
      break;
    }
    draw();
    junction->ArmTable[i].Index = arm->ArmIndex;
    junction->ArmTable[i].Arm = arm;
  }
  return junction;
}

void BM_ArmApproachAndSplitter(benchmark::State& state) {
  testing_support::EngineRun engine;
  int owner = 0;
  DrawingSettings* settings = AllocateDrawingSettings(&owner, 0);
  Junction* junction = FourArmRoundabout(settings);
  int64_t points = 0;
  for (auto _ : state) {
    for (int32_t i = 0; i < GetArmCount(junction); ++i) {
      JunctionArm* arm = junction->ArmTable[i].Arm;
      arm->CalculationFlags = 0;
      benchmark::DoNotOptimize(CalculateArmApproachAlignment(junction, arm));
      points += sPLine::Vertexes(&arm->AdjustedAlignment);
      for (bool entry : {true, false}) {
        ArmSplitterConstruction construction(junction, arm, entry, false);
        sPoint nose{}, nearPoint{};
        benchmark::DoNotOptimize(construction.SplitterCorner(&nose, &nearPoint));
      }
    }
  }
  state.counters["vertices"] = benchmark::Counter(static_cast<double>(points), benchmark::Counter::kAvgIterations);
  CorvaldCadEntity* record = junction;
  DropJunction(&record);
  ReleaseDrawingSettings(&settings);
}
BENCHMARK(BM_ArmApproachAndSplitter)->Unit(benchmark::kMillisecond);

}  // namespace
