// A turning-template page: the tractor and semi-trailer of the test
// libraries through all twelve turn angles (30 to 360 degrees) into a block
// of an internal drawing, in a drawing in metres, the cut of the page to its
// square included. A fresh drawing each time, so that every page starts
// empty. Target: 100 ms a page.
#include <benchmark/benchmark.h>

#include "DrawingSettings.h"
#include "EngineRun.h"
#include "LibraryBuilder.h"
#include "PathBuilder.h"
#include "Slots.h"
#include "TurningTemplates.h"
#include "VehicleSelection.h"
#include "drv/DRV_Templates.h"
#include "dwg/DWG_Drawing.h"

namespace {

void BM_TemplatePage(benchmark::State& state) {
  testing_support::EngineRun engine;
  testing_support::PathDrawing drawing;
  library_builder::Library library;
  const ObjectMapEntry* vehicle = library_builder::AddTractorSemiTrailer(library).Vehicle;
  TemplatePrinterOptions options{};
  if (GetDefaultTemplateOptions(&options, drawing.Settings()) != 1) {
    state.SkipWithError("no options");
    return;
  }
  options.AngleMask = 4095;
  const VehicleSelection selection{library, vehicle->General.ID};
  int32_t pages = 0;
  int64_t entities = 0;
  for (auto _ : state) {
    DwgEntityDrawing* page = NewDwgDrawing(1);
    auto* view = static_cast<DwgEntityView*>(page->Views.Head);
    DwgEntityBlock* block = NewDwgBlock(page);
    if (CreateTemplateForVehicle(&options, view, block, &selection, &pages, 1, 1, 0) != 1) {
      state.SkipWithError("no page");
      DropDwgDrawing(&page);
      break;
    }
    entities = 0;
    for (void* e = block->Entities.Head; e; e = HeaderOf(e)->Next) ++entities;
    DropDwgDrawing(&page);
  }
  state.counters["entities"] = static_cast<double>(entities);
}
BENCHMARK(BM_TemplatePage)->Unit(benchmark::kMillisecond);

}  // namespace
