#pragma once
// Reading pictures back in the plot tests: PNG pixels through cairo, looked up
// by drawing coordinates through the plot's window.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "kovex/plot.h"

namespace picture_test {

struct Rgb {
  int red = 0, green = 0, blue = 0;
};

inline bool Near(const Rgb& a, const Rgb& b, int tolerance) {
  return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
         std::abs(a.blue - b.blue) <= tolerance;
}

inline std::ostream& operator<<(std::ostream& out, const Rgb& c) {
  return out << "(" << c.red << "," << c.green << "," << c.blue << ")";
}

class Png {
 public:
  explicit Png(const std::filesystem::path& path)
      : surface_(cairo_image_surface_create_from_png(path.c_str())) {
    cairo_surface_flush(surface_);
  }
  ~Png() { cairo_surface_destroy(surface_); }
  Png(const Png&) = delete;
  Png& operator=(const Png&) = delete;

  bool ok() const { return cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS; }
  int width() const { return cairo_image_surface_get_width(surface_); }
  int height() const { return cairo_image_surface_get_height(surface_); }

  Rgb Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width() || y >= height()) return {-1, -1, -1};
    const unsigned char* row = cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
    const uint32_t argb = reinterpret_cast<const uint32_t*>(row)[x];
    return {static_cast<int>((argb >> 16) & 0xFF), static_cast<int>((argb >> 8) & 0xFF),
            static_cast<int>(argb & 0xFF)};
  }
  // The pixel showing a drawing point.
  Rgb At(const kovex::PlotWindow& w, double x, double y) const {
    return Pixel(static_cast<int>(std::floor((x - w.minX) * w.scale)),
                 static_cast<int>(std::floor((w.maxY - y) * w.scale)));
  }
  // The darkest pixel (least sum of channels) within `reach` pixels of a
  // drawing point: the ink of a thin line that passes there.
  Rgb Darkest(const kovex::PlotWindow& w, double x, double y, int reach) const {
    const int cx = static_cast<int>(std::floor((x - w.minX) * w.scale));
    const int cy = static_cast<int>(std::floor((w.maxY - y) * w.scale));
    Rgb best{255, 255, 255};
    for (int dy = -reach; dy <= reach; ++dy)
      for (int dx = -reach; dx <= reach; ++dx) {
        const Rgb p = Pixel(cx + dx, cy + dy);
        if (p.red >= 0 && p.red + p.green + p.blue < best.red + best.green + best.blue) best = p;
      }
    return best;
  }
  // Pixels darker than mid-grey within a box of drawing coordinates.
  int CountDark(const kovex::PlotWindow& w, double x0, double y0, double x1, double y1) const {
    const int px0 = static_cast<int>((x0 - w.minX) * w.scale), px1 = static_cast<int>((x1 - w.minX) * w.scale);
    const int py0 = static_cast<int>((w.maxY - y1) * w.scale), py1 = static_cast<int>((w.maxY - y0) * w.scale);
    int dark = 0;
    for (int y = py0; y <= py1; ++y)
      for (int x = px0; x <= px1; ++x) {
        const Rgb p = Pixel(x, y);
        if (p.red >= 0 && p.red + p.green + p.blue < 3 * 128) ++dark;
      }
    return dark;
  }

 private:
  cairo_surface_t* surface_;
};

// An SVG as cairo writes it: the root's size and view box, each path with
// its style and the end points of its M, L and C commands, and the glyph
// uses of each text group.
struct SvgPath {
  std::string style;
  std::vector<std::pair<double, double>> points;  // end points of M, L and C
  bool Has(const std::string& property) const { return style.find(property) != std::string::npos; }
};

struct Svg {
  double width = 0, height = 0;  // points
  std::string viewBox;
  std::vector<SvgPath> paths;
  std::vector<int> textUses;  // glyph uses of each text group

  explicit Svg(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string svg = text.str();
    std::smatch m;
    const std::regex root(R"re(<svg[^>]*width="([0-9.]+)pt" height="([0-9.]+)pt" viewBox="([^"]*)")re");
    if (std::regex_search(svg, m, root)) {
      width = std::stod(m[1]);
      height = std::stod(m[2]);
      viewBox = m[3];
    }
    const std::regex pathPattern(R"re(<path style="([^"]*)" d="([^"]*)")re");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), pathPattern); it != std::sregex_iterator(); ++it) {
      SvgPath p;
      p.style = (*it)[1];
      std::istringstream d((*it)[2].str());
      std::string token;
      char command = 0;
      std::vector<double> numbers;
      auto finish = [&] {
        const size_t group = command == 'C' ? 6 : 2;
        for (size_t i = 0; command && command != 'Z' && i + group <= numbers.size(); i += group)
          p.points.emplace_back(numbers[i + group - 2], numbers[i + group - 1]);
        numbers.clear();
      };
      while (d >> token) {
        if (std::isalpha(static_cast<unsigned char>(token[0]))) {
          finish();
          command = token[0];
        } else {
          numbers.push_back(std::stod(token));
        }
      }
      finish();
      paths.push_back(std::move(p));
    }
    const std::regex groupPattern(R"re(<g style="fill:[^"]*">([\s\S]*?)</g>)re");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), groupPattern); it != std::sregex_iterator(); ++it) {
      const std::string body = (*it)[1];
      int uses = 0;
      for (size_t at = body.find("<use"); at != std::string::npos; at = body.find("<use", at + 1)) ++uses;
      textUses.push_back(uses);
    }
  }
};

// Page points of a path, and how far they stray: the farthest any lies from
// the nearest of some points, and the most any lies off a circle.
using PagePoint = std::pair<double, double>;
inline double FarthestFrom(const SvgPath& path, const std::vector<PagePoint>& targets) {
  double farthest = 0;
  for (const PagePoint& p : path.points) {
    double nearest = std::numeric_limits<double>::infinity();
    for (const PagePoint& t : targets) nearest = std::min(nearest, std::hypot(p.first - t.first, p.second - t.second));
    farthest = std::max(farthest, nearest);
  }
  return farthest;
}
inline double MostOffCircle(const SvgPath& path, const PagePoint& centre, double radius) {
  double most = 0;
  for (const PagePoint& p : path.points)
    most = std::max(most, std::fabs(std::hypot(p.first - centre.first, p.second - centre.second) - radius));
  return most;
}

// What the SVG pictures of the tests' drawings hold: one green fill whose
// points are the triangle (20,-10) (40,-10) (30,5), within half a unit, and
// one red stroke whose points lie on the circle of radius 10 about the
// origin, within 0.5 % of its radius.
inline void ExpectTriangleAndCircle(const Svg& svg, const kovex::PlotWindow& w) {
  auto page = [&](double x, double y) { return PagePoint{(x - w.minX) * w.scale, (w.maxY - y) * w.scale}; };
  int greens = 0, reds = 0;
  for (const SvgPath& p : svg.paths) {
    if (p.Has("fill:rgb(0%,100%,0%)")) {
      ++greens;
      EXPECT_GE(p.points.size(), 3u);
      EXPECT_LT(FarthestFrom(p, {page(20, -10), page(40, -10), page(30, 5)}), 0.5 * w.scale);
    }
    if (p.Has("stroke:rgb(100%,0%,0%)")) {
      ++reds;
      EXPECT_GE(p.points.size(), 4u);
      EXPECT_LT(MostOffCircle(p, page(0, 0), 10 * w.scale), 0.005 * 10 * w.scale);
    }
  }
  EXPECT_EQ(greens, 1);
  EXPECT_EQ(reds, 1);
}

}  // namespace picture_test
