// Plots: the window, the pens and the painting of recorded primitives with
// cairo into PNG, SVG and PDF files.
#include "kovex/plot.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <limits>
#include <cstdlib>
#include <cmath>
#include <numbers>

#include "gigeometry.h"
#include "kovex/png.h"
#include "platform/memory.h"
#include "platform/binaryfile.h"
#include "platform/files.h"
#include "platform/text.h"

namespace kovex {

namespace {

constexpr int32_t kLongSide = 2000;       // device units
constexpr double kPageLongSideMm = 420;   // what the long side counts as for line weights
constexpr double kDefaultWeightMm = 0.25;
constexpr double kMargin = 0.05;          // of the drawn box, on each side
// The window's shorter side is at least this part of its longer one: a long,
// thin drawing (a road, a stray point far off) still plots on a page that
// shows it.
constexpr double kLeastAspect = 0.1;
// Arcs whose radius is longer than this (device units) are drawn as the lines
// through their points: they are straight on the page, and so large a radius
// is beyond cairo's fixed-point coordinates.
constexpr double kLargestRadius = 1e5;
// Dash patterns shorter than this (device units) plot continuous.
constexpr double kShortestPattern = 1;
constexpr size_t kMostDashes = 64;

}  // namespace

PlotFormat PlotFormatOf(std::u16string_view path) {
  const size_t dot = path.rfind(u'.');
  const size_t slash = path.find_last_of(u"/\\");
  if (dot == std::u16string_view::npos || (slash != std::u16string_view::npos && dot < slash))
    return PlotFormat::kUnknown;
  const std::u16string extension = platform::AsciiLower(path.substr(dot));
  if (extension == u".png") return PlotFormat::kPng;
  if (extension == u".svg") return PlotFormat::kSvg;
  if (extension == u".pdf") return PlotFormat::kPdf;
  return PlotFormat::kUnknown;
}

// ---------------------------------------------------------------------------
// Styles and pens

PlotStyles::~PlotStyles() = default;
KvCmColor PlotStyles::layerColor(const KvDbObjectId&) const { return KvCmColor::fromIndex(7); }
int32_t PlotStyles::layerLineWeight(const KvDbObjectId&) const { return kKvGiLineWeightByDefault; }
KvDbObjectId PlotStyles::layerLineType(const KvDbObjectId&) const { return {}; }
PlotStyles::LineTypeKind PlotStyles::lineTypeKind(const KvDbObjectId&) const { return LineTypeKind::kContinuous; }
std::vector<double> PlotStyles::lineTypePattern(const KvDbObjectId&) const { return {}; }
double PlotStyles::globalLineTypeScale() const { return 1; }

PlotPen ResolvePen(const GiRecording& recording, const GiPrimitive& primitive, const PlotStyles& styles) {
  const auto& frames = recording.frames();
  const auto& traits = recording.traits();
  const GiTraits& own = traits[primitive.traits];
  PlotPen pen;

  // Colour: by block climbs to the block reference that draws the primitive.
  {
    KvCmColor colour = own.color;
    KvDbObjectId layer = own.layer;
    for (int32_t frame = primitive.frame; colour.method == KvCmColor::kByBlock && frame >= 0;
         frame = frames[frame].parent) {
      colour = traits[frames[frame].traits].color;
      layer = traits[frames[frame].traits].layer;
    }
    if (colour.method == KvCmColor::kByLayer) colour = styles.layerColor(layer);
    if (colour.method == KvCmColor::kByColor)
      pen.rgb = kvcmRgb(colour);
    else if (colour.method == KvCmColor::kByACI && colour.index != 7)
      pen.rgb = kvcmPaletteColor(colour.index);
    else
      pen.rgb = {0, 0, 0};  // 7, and what is left by block or by layer, on the white page
  }

  // Line weight.
  {
    int32_t weight = own.lineWeight;
    KvDbObjectId layer = own.layer;
    for (int32_t frame = primitive.frame; weight == kKvGiLineWeightByBlock && frame >= 0;
         frame = frames[frame].parent) {
      weight = traits[frames[frame].traits].lineWeight;
      layer = traits[frames[frame].traits].layer;
    }
    if (weight == kKvGiLineWeightByLayer) weight = styles.layerLineWeight(layer);
    pen.weightMm = weight >= 0 ? weight / 100.0 : kDefaultWeightMm;
  }

  // Line type, scaled by the primitive's and the drawing's line-type scales.
  {
    KvDbObjectId lineType = own.lineType;
    KvDbObjectId layer = own.layer;
    auto kind = styles.lineTypeKind(lineType);
    for (int32_t frame = primitive.frame; kind == PlotStyles::LineTypeKind::kByBlock && frame >= 0;
         frame = frames[frame].parent) {
      lineType = traits[frames[frame].traits].lineType;
      layer = traits[frames[frame].traits].layer;
      kind = styles.lineTypeKind(lineType);
    }
    if (kind == PlotStyles::LineTypeKind::kByLayer) {
      lineType = styles.layerLineType(layer);
      kind = styles.lineTypeKind(lineType);
    }
    if (kind == PlotStyles::LineTypeKind::kPattern) {
      const double scale = own.lineTypeScale * styles.globalLineTypeScale();
      for (const double dash : styles.lineTypePattern(lineType)) pen.dashes.push_back(dash * scale);
    }
  }
  return pen;
}

// ---------------------------------------------------------------------------
// The window

PlotWindow PlotWindowOf(const GiRecording& recording) {
  gi::Box2 box;
  for (const GiPrimitive& p : recording.primitives()) box.add(gi::Bounds(recording, p));
  PlotWindow window;
  if (box.empty()) return window;
  window.empty = false;
  // Halves, so that a box from far left to far right does not overflow; a
  // window is at most what a double holds.
  constexpr double kLargestHalf = std::numeric_limits<double>::max() / 4;
  double width = std::min(box.maxX / 2 - box.minX / 2, kLargestHalf) * 2;
  double height = std::min(box.maxY / 2 - box.minY / 2, kLargestHalf) * 2;
  // A drawing that is a point gets a unit square around it; a straight line
  // along an axis is as thin as a drawing can be, and gets the least aspect
  // below, as any long thin drawing does.
  if (width == 0 && height == 0) width = height = 1;
  const double cx = box.minX / 2 + box.maxX / 2, cy = box.minY / 2 + box.maxY / 2;
  width *= 1 + 2 * kMargin;
  height *= 1 + 2 * kMargin;
  width = std::max(width, height * kLeastAspect);
  height = std::max(height, width * kLeastAspect);
  window.minX = cx - width / 2;
  window.maxX = cx + width / 2;
  window.minY = cy - height / 2;
  window.maxY = cy + height / 2;
  const double longer = std::max(width, height);
  window.scale = kLongSide / longer;
  window.width = std::max<int32_t>(1, static_cast<int32_t>(std::lround(width * window.scale)));
  window.height = std::max<int32_t>(1, static_cast<int32_t>(std::lround(height * window.scale)));
  if (width >= height) window.width = kLongSide;
  if (height >= width) window.height = kLongSide;
  return window;
}

// ---------------------------------------------------------------------------
// Painting

namespace {

class Painter {
 public:
  Painter(cairo_t* cr, const GiRecording& recording, const PlotStyles& styles, const PlotWindow& window)
      : cr_(cr), r_(recording), styles_(styles), w_(window), capital_(gi::FontSizeForCapitalHeight()) {
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_set_font_options(cr_, options);
    cairo_font_options_destroy(options);
    cairo_select_font_face(cr_, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
    // Pictures of many thin lines: cairo's quicker antialiasing (4 x 4
    // samples a pixel) paints them about twice as fast, alike to the eye.
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_FAST);
  }

  void PaintAll() {
    const auto& primitives = r_.primitives();
    std::vector<uint32_t> order(primitives.size());
    std::vector<double> z(primitives.size());
    for (uint32_t i = 0; i < order.size(); ++i) {
      order[i] = i;
      z[i] = gi::LowestZ(r_, primitives[i]);
    }
    // Within each top-level drawable, lowest z first.
    const auto lower = [&](uint32_t a, uint32_t b) { return z[a] < z[b]; };
    for (const GiEntity& e : r_.entities()) {
      const auto first = order.begin() + e.firstPrimitive, end = order.begin() + e.endPrimitive;
      if (!std::is_sorted(first, end, lower)) std::stable_sort(first, end, lower);
    }
    for (const uint32_t i : order) Paint(primitives[i]);
  }

 private:
  double X(double x) const { return (x - w_.minX) * w_.scale; }
  double Y(double y) const { return (w_.maxY - y) * w_.scale; }

  double DeviceWidth(const PlotPen& pen) const {
    return std::max(1.0, pen.weightMm * kLongSide / kPageLongSideMm);
  }

  // Each primitive is painted on its own: cairo 1.16 strokes one long path of
  // many crossing runs much more slowly than the runs one by one.
  void Stroke(const PlotPen& pen) {
    if (!strokePen_ || !(pen == pen_)) {
      pen_ = pen;
      strokePen_ = true;
      SetColour(pen);
      const double width = DeviceWidth(pen);
      cairo_set_line_width(cr_, width);
      // Dashes alternate drawn and skipped lengths; a pattern that starts
      // with a gap starts with an empty dash.
      std::vector<double> dashes;
      double total = 0;
      for (size_t i = 0; i < pen.dashes.size() && i < kMostDashes; ++i) {
        const double d = pen.dashes[i];
        const bool drawn = d >= 0;
        const double length = d == 0 ? width : std::fabs(d) * w_.scale;
        if (dashes.size() % 2 != (drawn ? 0u : 1u)) dashes.push_back(0);
        dashes.push_back(length);
        total += length;
      }
      if (dashes.size() % 2) dashes.push_back(0);
      if (dashes.empty() || total < kShortestPattern) {
        cairo_set_dash(cr_, nullptr, 0, 0);
        cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
      } else {
        cairo_set_dash(cr_, dashes.data(), static_cast<int>(dashes.size()), 0);
        cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
      }
    } else {
      SetColour(pen);
    }
    cairo_stroke(cr_);
  }

  void Fill(const PlotPen& pen) {
    SetColour(pen);
    cairo_fill(cr_);
  }

  void SetColour(const PlotPen& pen) {
    if (colourSet_ && pen.rgb == colour_) return;
    colour_ = pen.rgb;
    colourSet_ = true;
    cairo_set_source_rgb(cr_, pen.rgb.red / 255.0, pen.rgb.green / 255.0, pen.rgb.blue / 255.0);
  }

  // The points as a path. Points closer than a quarter of a device unit to
  // the last one kept add nothing to the picture and are left out, so that
  // long detailed runs drawn small stay quick (the last point is kept).
  void Run(const KvGePoint3d* points, uint32_t count, bool closed) {
    double lastX = X(points[0].x), lastY = Y(points[0].y);
    cairo_move_to(cr_, lastX, lastY);
    for (uint32_t i = 1; i < count; ++i) {
      const double x = X(points[i].x), y = Y(points[i].y);
      if (i + 1 < count && std::fabs(x - lastX) < 0.25 && std::fabs(y - lastY) < 0.25) continue;
      cairo_line_to(cr_, x, y);
      lastX = x;
      lastY = y;
    }
    if (closed) cairo_close_path(cr_);
  }

  // The arc or circle as a path; false when it is drawn as the lines through
  // its points.
  bool ArcPath(const KvGePoint3d* at, bool whole) {
    gi::Arc2 arc;
    if (!gi::ArcThrough(at[0], at[1], at[2], whole, &arc) || arc.radius * w_.scale > kLargestRadius) {
      Run(at, 3, false);
      return false;
    }
    const double x = X(arc.cx), y = Y(arc.cy), radius = arc.radius * w_.scale;
    // Seen on the page, whose y runs downwards, angles turn the other way.
    const double start = -arc.start, end = -(arc.start + arc.sweep);
    cairo_new_sub_path(cr_);
    if (arc.sweep >= 0)
      cairo_arc_negative(cr_, x, y, radius, start, end);
    else
      cairo_arc(cr_, x, y, radius, start, end);
    return true;
  }

  void Paint(const GiPrimitive& p) {
    const PlotPen pen = ResolvePen(r_, p, styles_);
    const bool filled = r_.traitsOf(p).fill == kKvGiFillAlways;
    const KvGePoint3d* at = r_.points().data() + p.first;
    switch (p.kind) {
      case GiKind::kCircularArc:
        ArcPath(at, false);
        Stroke(pen);
        return;
      case GiKind::kCircle:
        if (ArcPath(at, true) && filled)
          Fill(pen);
        else
          Stroke(pen);
        return;
      case GiKind::kPolyline:
        if (p.count == 1) {
          // A point: a dot one line width wide.
          cairo_new_sub_path(cr_);
          cairo_arc(cr_, X(at[0].x), Y(at[0].y), DeviceWidth(pen) / 2, 0, 2 * std::numbers::pi);
          Fill(pen);
          return;
        }
        Run(at, p.count, false);
        Stroke(pen);
        return;
      case GiKind::kPolygon:
        Run(at, p.count, p.count > 2);
        if (filled && p.count > 2)
          Fill(pen);
        else
          Stroke(pen);
        return;
      case GiKind::kPolyPolygon: {
        uint32_t index = 0;
        for (uint32_t loop = 0; loop < p.loops; ++loop) {
          const uint32_t n = static_cast<uint32_t>(r_.loopCounts()[p.extra + loop]);
          Run(at + index, n, true);
          index += n;
        }
        Fill(pen);
        return;
      }
      case GiKind::kText:
        Text(r_.texts()[p.extra], at[0], pen);
        return;
    }
  }

  void Text(const GiText& text, const KvGePoint3d& position, const PlotPen& pen) {
    if (!gi::TextDraws(text)) return;
    // The text's base line and upright directions seen on the page.
    const KvGeVector3d along = text.direction.normal();
    const KvGeVector3d up = text.normal.cross(along).normal();
    const double size = text.height * w_.scale * capital_;
    const double ux = along.x, uy = -along.y, vx = up.x, vy = -up.y;
    const double slant = std::tan(text.oblique);
    cairo_matrix_t font;
    // Font space has y downwards: a glyph's x runs along the base line
    // (stretched by the width factor), its -y up the text, slanted forwards.
    cairo_matrix_init(&font, ux * size * text.widthFactor, uy * size * text.widthFactor, -(vx + slant * ux) * size,
                      -(vy + slant * uy) * size, 0, 0);
    const double determinant = font.xx * font.yy - font.xy * font.yx;
    // Seen edge-on (or with no size) the text has no area on the page.
    if (!std::isfinite(determinant) || std::fabs(determinant) < 1e-12) return;
    SetColour(pen);
    cairo_set_font_matrix(cr_, &font);
    cairo_move_to(cr_, X(position.x), Y(position.y));
    cairo_show_text(cr_, platform::Utf16ToUtf8(text.string).c_str());
    cairo_new_path(cr_);
  }

  cairo_t* cr_;
  const GiRecording& r_;
  const PlotStyles& styles_;
  const PlotWindow& w_;
  const double capital_;  // the font size for capitals one unit tall
  PlotPen pen_;           // the pen strokes are set up for
  bool strokePen_ = false;
  KvCmRgb colour_;        // the colour in force
  bool colourSet_ = false;
};

struct FileSink {
  platform::BinaryFile file;
  bool failed = false;
};

cairo_status_t WriteToFile(void* closure, const unsigned char* data, unsigned int length) {
  auto* sink = static_cast<FileSink*>(closure);
  if (sink->failed || !sink->file.Write(data, length)) {
    sink->failed = true;
    return CAIRO_STATUS_WRITE_ERROR;
  }
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

PlotResult PlotRecording(const GiRecording& recording, const PlotStyles& styles, const std::u16string& path) {
  PlotResult result;
  const PlotFormat format = PlotFormatOf(path);
  if (format == PlotFormat::kUnknown) {
    result.error = u"a picture is a .png, .svg or .pdf file";
    return result;
  }
  result.window = PlotWindowOf(recording);
  const PlotWindow& window = result.window;

  const std::u16string temporary = platform::CreateTemporaryFileBeside(path);
  if (temporary.empty()) {
    result.error = u"no file can be made beside " + path;
    return result;
  }
  FileSink sink{platform::BinaryFile::CreateForWriting(temporary)};
  bool ok = sink.file.IsOpen();
  if (ok) {
    cairo_surface_t* surface = nullptr;
    unsigned char* pixels = nullptr;
    int pixelStride = 0;
    switch (format) {
      case PlotFormat::kPng:
        // The picture's pixels in large pages where the system has them:
        // a picture of the console's size is some 14 MB, and faulting it in
        // page by page costs more than painting it.
        pixelStride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, window.width);
        if (pixelStride > 0) {
          const size_t bytes = static_cast<size_t>(pixelStride) * static_cast<size_t>(window.height);
          pixels = static_cast<unsigned char*>(
              std::aligned_alloc(platform::kLargePageBytes, (bytes + platform::kLargePageBytes - 1) /
                                                                platform::kLargePageBytes * platform::kLargePageBytes));
          if (pixels) platform::AdviseLargePages(pixels, bytes);
        }
        surface = pixels ? cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_RGB24, window.width, window.height,
                                                               pixelStride)
                         : cairo_image_surface_create(CAIRO_FORMAT_RGB24, window.width, window.height);
        break;
      case PlotFormat::kSvg:
        surface = cairo_svg_surface_create_for_stream(WriteToFile, &sink, window.width, window.height);
        break;
      default:
        surface = cairo_pdf_surface_create_for_stream(WriteToFile, &sink, window.width, window.height);
        break;
    }
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    if (!window.empty) Painter(cr, recording, styles, window).PaintAll();
    ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    if (format == PlotFormat::kPng) {
      if (ok) {
        cairo_surface_flush(surface);
        ok = kovex::WritePngRgb24(cairo_image_surface_get_data(surface), cairo_image_surface_get_width(surface),
                           cairo_image_surface_get_height(surface), cairo_image_surface_get_stride(surface),
                           [&sink](const unsigned char* data, size_t length) {
                             return WriteToFile(&sink, data, static_cast<unsigned int>(length)) ==
                                    CAIRO_STATUS_SUCCESS;
                           });
      }
    } else {
      cairo_surface_finish(surface);
      ok = ok && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    }
    cairo_surface_destroy(surface);
    std::free(pixels);
  }
  ok = ok && !sink.failed && sink.file.Sync();
  ok = sink.file.Close() && ok;
  if (ok && platform::ReplaceFile(temporary, path)) {
    result.written = true;
    return result;
  }
  platform::DeleteFile(temporary);
  result.error = u"the picture could not be written to " + path;
  return result;
}

PlotResult Plot(const std::function<void(GiRecording&)>& drawAll, const PlotStyles& styles,
                const std::u16string& path, KvDbDatabase* database) {
  GiOptions options;
  options.plotGeneration = true;
  options.database = database;
  // The first drawing finds the window. When a drawable asked for the pixels
  // per unit, it draws again with the picture's; only the first reports
  // what it leaves out.
  GiRecording first(options);
  drawAll(first);
  const PlotWindow window = PlotWindowOf(first);
  if (window.empty || !first.askedForPixels()) return PlotRecording(first, styles, path);
  options.pixelsPerUnit = window.scale;
  options.reportDropped = false;
  GiRecording second(options);
  drawAll(second);
  return PlotRecording(second, styles, path);
}

}  // namespace kovex
