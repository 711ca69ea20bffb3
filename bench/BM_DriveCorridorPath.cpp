// Driving along a road-design corridor: 1 km of a three-lane carriageway
// (lanes of 3.5 m between an offside edge, two lane separators and a
// nearside edge) with ten bends of 30 m radius, in a drawing in metres, the
// rigid truck in the middle lane.
//
// BM_GeneratePath: the lane search and the lane's path lines at a point
// halfway along. Target: 1 ms.
// BM_DriveCorridorPath: a drive from near the start to near the end (the
// start drive, then the drive to the end: lane searches, path lines, centre
// line, follow drive, trims and outline capture). Target: 100 ms.
// BM_FollowCorridorCentreLine: the follow drive alone along the centre line
// the drive made, for the follow drive's share of the whole.
#include <benchmark/benchmark.h>

#include "CorridorBuilder.h"
#include "EngineRun.h"
#include "LibraryBuilder.h"
#include "PathBuilder.h"
#include "Paths.h"
#include "drv/DRV_Corridor.h"
#include "drv/DRV_CorridorDrive.h"
#include "drv/DRV_CorridorLanes.h"
#include "drv/DRV_FOLLOW.h"
#include "drv/DRV_PATH.h"
#include "drv/DRV_TransitionCurve.h"
#include "lib_geom.h"

namespace {

using corridor_builder::OffsetLeft;
using corridor_builder::Points;

constexpr double kLength = 1000;

// The carriageway, its points near the start, halfway and near the end.
struct Road {
  cCorridorData corridor;
  corridor_builder::CorridorBuilder build{&corridor};
  sPoint start{}, middle{}, end{};
  Road() {
    const Points edge = corridor_builder::Winding(kLength, 10, 30);
    cBaseLine* baseline = build.AddAlignment(edge);
    build.AddLine(baseline, kCodeOffsideEdge, edge);
    build.AddLine(baseline, kCodeLaneSeparator, OffsetLeft(edge, -3.5));
    build.AddLine(baseline, kCodeLaneSeparator, OffsetLeft(edge, -7));
    build.AddLine(baseline, kCodeNearsideEdge, OffsetLeft(edge, -10.5));
    const Points lane = OffsetLeft(edge, -5.25);
    start = lane[1];
    middle = lane[lane.size() / 2];
    end = lane[lane.size() - 2];
    corridor.LaneWidth = 3.5;
  }
};

void BM_GeneratePath(benchmark::State& state) {
  testing_support::EngineRun engine;
  Road road;
  HostInterfaceData host{};
  host.DBUToDUFactorDistance = 1e-6;
  host.DrivingConvention = 1;
  VehiclePathData request;
  request.Header = &host;
  for (auto _ : state) {
    if (!GeneratePath(&road.corridor, &road.corridor.StartPath(), &road.middle, &request)) {
      state.SkipWithError("no lane");
      break;
    }
  }
  state.counters["lane"] = road.corridor.StartPath().LaneNumber;
}
BENCHMARK(BM_GeneratePath)->Unit(benchmark::kMillisecond);

PathHeader* NewTruckPath(testing_support::PathDrawing* drawing) {
  library_builder::Library library;
  return drawing->NewPath(library, library_builder::AddRigidTruck(library).Vehicle);
}

void BM_DriveCorridorPath(benchmark::State& state) {
  testing_support::EngineRun engine;
  testing_support::PathDrawing drawing;
  PathHeader* path = NewTruckPath(&drawing);
  if (!path) {
    state.SkipWithError("the vehicle does not build");
    return;
  }
  Road road;
  road.corridor.Options = kCorridorKeepWholePath;
  for (auto _ : state) {
    if (DriveCorridorPath(path, &road.corridor, 0, 0, &road.start, nullptr) != 1 ||
        DriveCorridorPath(path, &road.corridor, 0, 0, &road.start, &road.end) != 1) {
      state.SkipWithError("no drive");
      break;
    }
  }
  state.counters["points"] = CountLListElements(&path->Points);
}
BENCHMARK(BM_DriveCorridorPath)->Unit(benchmark::kMillisecond);

void BM_FollowCorridorCentreLine(benchmark::State& state) {
  testing_support::EngineRun engine;
  testing_support::PathDrawing drawing;
  PathHeader* path = NewTruckPath(&drawing);
  Road road;
  if (!path || DriveCorridorPath(path, &road.corridor, 0, 0, &road.start, nullptr) != 1) {
    state.SkipWithError("no drive");
    return;
  }
  const sPLine* line = road.corridor.VehiclePath.Line();
  const sPoint first = line->FirstVertex->Point;
  const double heading = CalcAngle(&first, &line->FirstVertex->Next->Point);
  for (auto _ : state) {
    DeleteToEndOfPath(path, FirstPoint(path), 0);
    PositionPathAtPoint(path, &first, heading);
    if (CreateFollowSegment(path, 1, 0, kForwards, 0, line) != 1) {
      state.SkipWithError("no follow drive");
      break;
    }
  }
}
BENCHMARK(BM_FollowCorridorCentreLine)->Unit(benchmark::kMillisecond);

}  // namespace
