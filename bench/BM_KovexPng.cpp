// Writing a plotted picture as PNG: the console's writer beside cairo's own,
// on a picture of the size the console plots (2000 x 1759), white paper with
// a few thousand coloured lines.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstdint>
#include <random>
#include <vector>

#include "kovex/png.h"

namespace {

// The seed is constant, so both benchmarks compress the same picture. The caller owns the returned
// surface and must destroy it.
cairo_surface_t* PlotLikePicture() {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 2000, 1759);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  std::mt19937 random(7);
  std::uniform_real_distribution<double> x(0, 2000), y(0, 1759), unit(0, 1);
  cairo_set_line_width(cr, 1);
  for (int32_t i = 0; i < 3000; ++i) {
    // A new colour every 300 lines gives 3000 / 300 = 10 colours.
    if (i % 300 == 0) cairo_set_source_rgb(cr, unit(random), unit(random), unit(random));
    const double x0 = x(random), y0 = y(random);
    cairo_move_to(cr, x0, y0);
    // Each end lies at most 100 pixels from its start along either axis; cairo clips what falls
    // outside the picture.
    cairo_line_to(cr, x0 + 200 * (unit(random) - 0.5), y0 + 200 * (unit(random) - 0.5));
    cairo_stroke(cr);
  }
  cairo_destroy(cr);
  // Pending drawing must reach the pixels before BM_PngConsole reads them directly through
  // cairo_image_surface_get_data.
  cairo_surface_flush(surface);
  return surface;
}

// Adds up the lengths and drops the data, so no disk time is measured; any other status would make
// cairo stop writing.
cairo_status_t Count(void* closure, const unsigned char*, unsigned int length) {
  *static_cast<size_t*>(closure) += length;
  return CAIRO_STATUS_SUCCESS;
}

void BM_PngCairo(benchmark::State& state) {
  cairo_surface_t* surface = PlotLikePicture();
  size_t bytes = 0;
  for (auto _ : state) {
    // Reset on each pass, so the counter shows one picture's size, not the sum over all
    // iterations.
    bytes = 0;
    cairo_surface_write_to_png_stream(surface, Count, &bytes);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  cairo_surface_destroy(surface);
}
BENCHMARK(BM_PngCairo)->Name("BM_KovexPng/cairo")->Unit(benchmark::kMillisecond);

void BM_PngConsole(benchmark::State& state) {
  cairo_surface_t* surface = PlotLikePicture();
  size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    // The width and height must match those in PlotLikePicture.
    kovex::WritePngRgb24(cairo_image_surface_get_data(surface), 2000, 1759, cairo_image_surface_get_stride(surface),
                         [&bytes](const unsigned char*, size_t length) {
                           bytes += length;
                           return true;
                         });
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  cairo_surface_destroy(surface);
}
BENCHMARK(BM_PngConsole)->Name("BM_KovexPng/console")->Unit(benchmark::kMillisecond);

}  // namespace
