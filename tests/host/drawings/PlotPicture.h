// What the console's picture checks share: a PNG's pixels, the window the
// console plots a drawing through, and where a point of the drawing falls
// in the picture.
#pragma once

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>

#include "kovex/host.h"
#include "kovex/kvcm.h"
#include "kovex/kvdb.h"
#include "kovex/plot.h"
#include "platform/text.h"

namespace plot_picture {

struct Point {
  double x = 0, y = 0;
};

inline double Distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

constexpr uint32_t kPage = 0xFFFFFF;

// The picture's pixels as 0xRRGGBB.
class Picture {
 public:
  explicit Picture(const std::string& path) : surface_(cairo_image_surface_create_from_png(path.c_str())) {}
  ~Picture() { cairo_surface_destroy(surface_); }
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;
  bool Read() const { return cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS; }
  int Width() const { return cairo_image_surface_get_width(surface_); }
  int Height() const { return cairo_image_surface_get_height(surface_); }
  uint32_t At(int x, int y) const {
    const unsigned char* row = cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
    return reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFF;
  }

 private:
  cairo_surface_t* surface_;
};

// What the plot paints a colour with: an index colour's palette entry, a
// true colour as it is, and 7 black on the white page.
inline uint32_t PaintOf(const KvCmColor& colour) {
  KvCmRgb rgb;
  if (colour.method == KvCmColor::kByColor)
    rgb = kvcmRgb(colour);
  else if (colour.method == KvCmColor::kByACI && colour.index != 7)
    rgb = kvcmPaletteColor(colour.index);
  return (uint32_t{rgb.red} << 16) | (uint32_t{rgb.green} << 8) | rgb.blue;
}

// Whether a pixel is ink of a colour: the colour itself or, where the line
// covers the pixel in part, the colour blended with the white page, every
// channel by the same part (to a rounding).
inline bool InkOf(uint32_t pixel, uint32_t colour) {
  if (pixel == kPage) return false;
  double gap[3], ink[3];
  int widest = 0;
  for (int channel = 0; channel < 3; ++channel) {
    gap[channel] = 255.0 - ((colour >> (16 - 8 * channel)) & 0xFF);
    ink[channel] = 255.0 - ((pixel >> (16 - 8 * channel)) & 0xFF);
    if (gap[channel] > gap[widest]) widest = channel;
  }
  if (gap[widest] == 0) return false;
  const double part = ink[widest] / gap[widest];
  if (part < 0.25) return false;
  for (int channel = 0; channel < 3; ++channel)
    if (std::abs(ink[channel] - part * gap[channel]) > 4) return false;
  return true;
}

// The window the console plots a drawing through, found by plotting it
// again (into `scratch`) as the console does; the database must be the
// working one while it draws.
inline kovex::PlotWindow ConsoleWindow(KvDbDatabase& database, const std::filesystem::path& scratch) {
  const kovex::PlotResult plot =
      kovex::PlotDrawing(database, platform::Utf8ToUtf16((scratch / "window.svg").string()));
  return plot.written ? plot.window : kovex::PlotWindow{};
}

// Whether the picture has the window's size, 2,000 pixels along its longer
// side.
inline bool HasWindowSize(const Picture& picture, const kovex::PlotWindow& window) {
  return picture.Width() == window.width && picture.Height() == window.height &&
         std::max(window.width, window.height) == 2000;
}

// The pixels within `radius` of a point of the drawing for which `counts`
// holds.
template <typename Counts>
int PixelsAround(const Picture& picture, const kovex::PlotWindow& window, Point at, int radius, Counts counts) {
  const int cx = static_cast<int>(std::floor((at.x - window.minX) * window.scale));
  const int cy = static_cast<int>(std::floor((window.maxY - at.y) * window.scale));
  int found = 0;
  for (int y = std::max(0, cy - radius); y <= std::min(picture.Height() - 1, cy + radius); ++y)
    for (int x = std::max(0, cx - radius); x <= std::min(picture.Width() - 1, cx + radius); ++x)
      found += counts(picture.At(x, y)) ? 1 : 0;
  return found;
}

// The pixels within `radius` of a point that are not the white page.
inline int InkAround(const Picture& picture, const kovex::PlotWindow& window, Point at, int radius) {
  return PixelsAround(picture, window, at, radius, [](uint32_t pixel) { return pixel != kPage; });
}

}  // namespace plot_picture
