#pragma once
// Plots: pictures (PNG, SVG, PDF) of what drawables draw, painted with cairo.
//
// The picture shows the plan view of everything drawn (z is dropped). Its
// window is the box of what is drawn plus 5 % on each side; the longer side
// is 2,000 pixels (PNG) or points (SVG, PDF) and the page is white. The page
// counts as 420 mm along its longer side for line weights (default 0.25 mm,
// at least one device unit). Index colours come from the host's palette, 7
// plotting black; true colours as given. Within one top-level drawable the
// primitives are painted lowest z first (in drawing order for equal z), so
// that fills lowered beneath lines stay under them.
//
// Files are written to a temporary file beside the target, which replaces
// the target only once the picture is complete.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "kovex/girecording.h"

namespace kovex {

enum class PlotFormat { kUnknown, kPng, kSvg, kPdf };
// The format named by a file's extension (.png, .svg, .pdf, any letter case).
KOVEX_API PlotFormat PlotFormatOf(std::u16string_view path);

// How traits resolve against the drawing's tables; the defaults serve a
// drawing without tables (layers of colour 7, continuous lines).
class KOVEX_API PlotStyles {
 public:
  enum class LineTypeKind { kContinuous, kByLayer, kByBlock, kPattern };
  virtual ~PlotStyles();
  virtual KvCmColor layerColor(const KvDbObjectId& layer) const;
  virtual int32_t layerLineWeight(const KvDbObjectId& layer) const;
  virtual KvDbObjectId layerLineType(const KvDbObjectId& layer) const;
  virtual LineTypeKind lineTypeKind(const KvDbObjectId& lineType) const;
  // Dash lengths in drawing units: positive draws, negative skips, 0 is a
  // dot; empty for a continuous line.
  virtual std::vector<double> lineTypePattern(const KvDbObjectId& lineType) const;
  // The drawing's global line-type scale.
  virtual double globalLineTypeScale() const;
};

// What a primitive is painted with, its by-layer and by-block traits
// resolved (by-block inside a block reference takes the reference's, at the
// top level colour 7 and the defaults).
struct PlotPen {
  KvCmRgb rgb;
  double weightMm = 0.25;
  std::vector<double> dashes;  // drawing units, scaled by the line-type scales
  friend bool operator==(const PlotPen&, const PlotPen&) = default;
};
KOVEX_API PlotPen ResolvePen(const GiRecording& recording, const GiPrimitive& primitive, const PlotStyles& styles);

// The part of the drawing a picture shows and the picture's size.
struct PlotWindow {
  double minX = 0, minY = 0, maxX = 1, maxY = 1;
  int32_t width = 2000, height = 2000;  // device units
  double scale = 2000;                  // device units per drawing unit
  bool empty = true;                    // nothing is drawn
};
KOVEX_API PlotWindow PlotWindowOf(const GiRecording& recording);

struct PlotResult {
  bool written = false;
  PlotWindow window;
  std::u16string error;  // why nothing was written
};

// Paints a recording into a picture file of the format of its extension.
KOVEX_API PlotResult PlotRecording(const GiRecording& recording, const PlotStyles& styles, const std::u16string& path);

// Draws and paints: `drawAll` draws everything into the recording it gets
// (set for plotting) to find the window, and once more with the picture's
// pixels per unit when a drawable asked for them.
KOVEX_API PlotResult Plot(const std::function<void(GiRecording&)>& drawAll, const PlotStyles& styles,
                          const std::u16string& path, KvDbDatabase* database = nullptr);

// Plots the model space of a drawing: its entities in draw order (the
// block's order, then its draw-order table), each drawn as the host draws it
// for a plot; entities on layers that are off or frozen, and invisible ones,
// are left out (locked layers plot).
KOVEX_API PlotResult PlotDrawing(KvDbDatabase& database, const std::u16string& path);

}  // namespace kovex
