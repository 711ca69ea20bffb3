// Placing outline vertices along a path: the builder's tractor with its
// semi-trailer of one axle driven 500 m on a circle of 30 m (2,000 steps of
// 0.25 m, five sections), and a two-unit outline: a closed body of each unit turned with
// the unit (attach -1), and wheels of 4 vertices on the tractor's steered
// axle and the trailer's axle, each turned by its axle (the wheel rule).
// Each iteration places every vertex of one kind at every point. Targets
// (release build): at most 50 ns a vertex for the bodies, 250 ns for the
// wheels, no allocation.
#include <benchmark/benchmark.h>

#include <vector>

#include "EngineRun.h"
#include "LibraryBuilder.h"
#include "PathBuilder.h"
#include "Slots.h"
#include "rpt/RPT_OutlineModel.h"
#include "rpt/RPT_OutlinePoint.h"

namespace {

struct Rectangle {
  double Front, Rear, Left, Right;
};

ShapePolyLine* AddRectangle(ShapeOutlines* model, int32_t unit, int32_t attach, const sPoint& origin,
                            const Rectangle& r) {
  sPolarPoint location;
  PointToPolar(&origin, &location);
  ShapePolyLine* polyline = nullptr;
  AddShapePolyLine(model, unit, 0, &location, attach, -1, 5, &polyline);
  const double corners[5][2] = {{r.Front, r.Left}, {r.Rear, r.Left}, {r.Rear, r.Right}, {r.Front, r.Right},
                                {r.Front, r.Left}};
  for (int32_t i = 0; i < 5; ++i) AddOutlineVertex(model, corners[i][0], corners[i][1], 0, &VerticesOf(polyline)[i].Offset);
  polyline->Closed = 1;
  return polyline;
}

void PlaceAll(benchmark::State& state, bool wheels) {
  testing_support::EngineRun engine;
  testing_support::PathDrawing drawing;
  PathHeader* path = nullptr;
  {
    library_builder::Library library;
    library_builder::SemiTrailerDimensions trailer;
    trailer.Axles = 1;
    path = drawing.NewPath(library, library_builder::AddTractorSemiTrailer(library, {}, trailer).Vehicle);
  }
  // Five sections of 100 m: a section's length is limited.
  const double turn = path ? testing_support::SteeringForRadius(path, 30) : 0;
  if (!path || testing_support::DrivePath(path, {{turn, 100}, {turn, 100}, {turn, 100}, {turn, 100}, {turn, 100}}) != 1) {
    state.SkipWithError("the path does not drive");
    return;
  }
  ShapeOutlines* model = NewShapeOutlines(1, 0);
  std::vector<ShapePolyLine*> polylines;
  if (wheels) {
    // Wheels 1 m by 0.3 m at the ends of the tractor's steered axle (at its
    // datum) and of the trailer's axle.
    const double trailerAxle = SpineUnitOf(path, 1)->RearAxles[1].Offset.x;
    for (double side : {-1.25, 1.25}) {
      polylines.push_back(AddRectangle(model, 0, 1, {0, side, 0}, {-0.5, 0.5, 0.15, -0.15}));
      polylines.push_back(AddRectangle(model, 1, 1, {trailerAxle, side, 0}, {-0.5, 0.5, 0.15, -0.15}));
    }
  } else {
    polylines.push_back(AddRectangle(model, 0, kAttachHeading, {0, 0, 0}, {-1.4, 4.6, 1.25, -1.25}));
    polylines.push_back(AddRectangle(model, 1, kAttachHeading, {0, 0, 0}, {-1.0, 12.6, 1.275, -1.275}));
  }
  FinishShapeOutlines(model, nullptr);
  std::vector<PathPoint*> points;
  for (PathPoint* p = FirstPoint(path); p; p = NextPoint(p)) points.push_back(p);
  int64_t vertices = 0;
  for (auto _ : state) {
    for (PathPoint* point : points)
      for (ShapePolyLine* polyline : polylines)
        for (int32_t v = 0; v < polyline->VertexCount; ++v) {
          sPoint world;
          CalculateOutlineVertexPoint(point, polyline, v, &world);
          benchmark::DoNotOptimize(world);
          ++vertices;
        }
  }
  state.SetItemsProcessed(vertices);
  state.counters["ns/vertex"] =
      benchmark::Counter(static_cast<double>(vertices), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["points"] = static_cast<double>(points.size());
  ReleaseShapeOutline(&model);
}

void BM_CalculateOutlineVertexPoint(benchmark::State& state) { PlaceAll(state, state.range(0) != 0); }
BENCHMARK(BM_CalculateOutlineVertexPoint)->ArgName("wheels")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
