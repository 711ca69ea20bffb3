// Plots of recorded primitives: the window, the pens, and the pictures read
// back (PNG pixels probed at known geometry, SVG paths parsed, PDF pages).
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <numbers>
#include <regex>
#include <sstream>

#include "GiShapes.h"
#include "PictureSupport.h"
#include "TestSupport.h"
#include "kovex/host.h"
#include "kovex/plot.h"

using gi_test::Id;
using gi_test::Insert;
using gi_test::Shape;
using kovex::GiRecording;
using kovex::PlotStyles;
using kovex::PlotWindow;
using picture_test::Png;
using testing_support::TempDir;
using testing_support::U16;

namespace {

// Layers and line types of a drawing, as tables.
struct FakeStyles : PlotStyles {
  std::map<uint64_t, KvCmColor> layerColours;
  std::map<uint64_t, int32_t> layerWeights;
  std::map<uint64_t, KvDbObjectId> layerLineTypes;
  std::map<uint64_t, std::vector<double>> patterns;
  uint64_t byLayer = 0x11, byBlock = 0x12;
  double ltscale = 1;

  KvCmColor layerColor(const KvDbObjectId& layer) const override {
    auto it = layerColours.find(layer.handle);
    return it == layerColours.end() ? KvCmColor::fromIndex(7) : it->second;
  }
  int32_t layerLineWeight(const KvDbObjectId& layer) const override {
    auto it = layerWeights.find(layer.handle);
    return it == layerWeights.end() ? kKvGiLineWeightByDefault : it->second;
  }
  KvDbObjectId layerLineType(const KvDbObjectId& layer) const override {
    auto it = layerLineTypes.find(layer.handle);
    return it == layerLineTypes.end() ? KvDbObjectId{} : it->second;
  }
  LineTypeKind lineTypeKind(const KvDbObjectId& lineType) const override {
    if (lineType.isNull()) return LineTypeKind::kContinuous;
    if (lineType.handle == byLayer) return LineTypeKind::kByLayer;
    if (lineType.handle == byBlock) return LineTypeKind::kByBlock;
    return patterns.count(lineType.handle) ? LineTypeKind::kPattern : LineTypeKind::kContinuous;
  }
  std::vector<double> lineTypePattern(const KvDbObjectId& lineType) const override {
    auto it = patterns.find(lineType.handle);
    return it == patterns.end() ? std::vector<double>{} : it->second;
  }
  double globalLineTypeScale() const override { return ltscale; }
};

constexpr uint64_t kRedLayer = 0x51, kDashed = 0x61;

FakeStyles SceneStyles() {
  FakeStyles styles;
  styles.layerColours[kRedLayer] = KvCmColor::fromIndex(1);
  styles.patterns[kDashed] = {0.5, -0.25};
  return styles;
}

// The scene of the picture tests, in a box from (-40,-40) to (60,20):
// - a red circle (by layer) of radius 10 at the origin;
// - a green filled triangle (20,-10) (40,-10) (30,5);
// - the text "ABC", 5 high, at (-35,-35);
// - a magenta (true colour) filled square (-10,-40)-(10,-30), drawn in the
//   viewport draw only;
// - a three-point arc through collinear points (-40,10) (-30,15) (-20,20);
// - a 5 mm wide point at (50,-20);
// - a thick orange unit square inserted at (50,10) turned 45 degrees, scaled 2;
// - two texts that draw nothing, before a blue line (45,-35)-(60,-35);
// - the box's two far corners as points (-40,-40) and (60,20), 0 wide.
struct Scene {
  Shape circle{[](KvGiCommonDraw& d) { d.geometry().circle({10, 0, 0}, {0, 10, 0}, {-10, 0, 0}); }};
  Shape triangle{[](KvGiCommonDraw& d) {
    d.subEntityTraits().setFillType(kKvGiFillAlways);
    const KvGePoint3d p[3] = {{20, -10, 0}, {40, -10, 0}, {30, 5, 0}};
    d.geometry().polygon(3, p);
  }};
  Shape text{[](KvGiCommonDraw& d) {
    d.geometry().text({-35, -35, 0}, KvGeVector3d::kZAxis(), KvGeVector3d::kXAxis(), 5, 1, 0, u"ABC");
  }};
  Shape custom{[](KvGiCommonDraw& d) {
    d.subEntityTraits().setFillType(kKvGiFillAlways);
    const KvGePoint3d p[4] = {{-10, -40, 0}, {10, -40, 0}, {10, -30, 0}, {-10, -30, 0}};
    d.geometry().polygon(4, p);
  }};
  Shape arc{[](KvGiCommonDraw& d) { d.geometry().circularArc({-40, 10, 0}, {-30, 15, 0}, {-20, 20, 0}); }};
  Shape point{[](KvGiCommonDraw& d) {
    const KvGePoint3d p[1] = {{50, -20, 0}};
    d.geometry().polyline(1, p);
  }};
  Shape square{[](KvGiCommonDraw& d) {
    const KvGePoint3d p[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    d.geometry().polygon(4, p);
  }};
  Insert insert;
  Shape blueLine{[](KvGiCommonDraw& d) {
    KvGiGeometry& g = d.geometry();
    g.text({45, -35, 0}, KvGeVector3d::kZAxis(), KvGeVector3d::kXAxis(), 5, 1, 0, u"");
    g.text({45, -35, 0}, KvGeVector3d::kZAxis(), KvGeVector3d::kXAxis(), 0, 1, 0, u"gone");
    // Open: it turns up at (60, -35) and does not come back.
    const KvGePoint3d p[3] = {{45, -35, 0}, {60, -35, 0}, {60, -25, 0}};
    g.polyline(3, p);
  }};
  Shape corners{[](KvGiCommonDraw& d) {
    const KvGePoint3d a[1] = {{-40, -40, 0}}, b[1] = {{60, 20, 0}};
    d.geometry().polyline(1, a);
    d.geometry().polyline(1, b);
  }};

  Scene() {
    circle.colour = KvCmColor::byLayer();
    circle.layer = Id(kRedLayer);
    triangle.colour = KvCmColor::fromIndex(3);
    custom.colour = KvCmColor::fromRgb(255, 0, 255);
    custom.viewDependent = true;
    point.lineWeight = 500;
    square.colour = KvCmColor::byBlock();
    square.lineWeight = 200;
    insert.colour = KvCmColor::fromIndex(30);
    insert.transform = KvGeMatrix3d::translation({50, 10, 0}) *
                       KvGeMatrix3d::rotation(std::numbers::pi / 4, KvGeVector3d::kZAxis()) *
                       KvGeMatrix3d::scaling(2, 2, 2);
    insert.inner = {&square};
    blueLine.colour = KvCmColor::fromIndex(5);
    blueLine.lineWeight = 100;
    corners.lineWeight = 0;
    corners.colour = KvCmColor::fromRgb(255, 255, 255);
  }
  void Draw(GiRecording& r) {
    for (KvGiDrawable* d : std::initializer_list<KvGiDrawable*>{&corners, &circle, &triangle, &text, &custom, &arc,
                                                                 &point, &insert, &blueLine})
      r.drawEntity(*d);
  }
};

kovex::PlotResult PlotScene(const std::filesystem::path& path) {
  Scene scene;
  return kovex::Plot([&](GiRecording& r) { scene.Draw(r); }, SceneStyles(), U16(path.string()));
}

// ---------------------------------------------------------------------------

TEST(PlotFormatTest, TheExtensionNamesTheFormat) {
  struct Case {
    const char16_t* path;
    kovex::PlotFormat format;
  } cases[] = {
      {u"a.png", kovex::PlotFormat::kPng},   {u"dir.x/A.PNG", kovex::PlotFormat::kPng},
      {u"a.Svg", kovex::PlotFormat::kSvg},   {u"C:\\out\\b.pdf", kovex::PlotFormat::kPdf},
      {u"a.bmp", kovex::PlotFormat::kUnknown}, {u"png", kovex::PlotFormat::kUnknown},
      {u"dir.png/a", kovex::PlotFormat::kUnknown}, {u"a.png.txt", kovex::PlotFormat::kUnknown},
  };
  for (const Case& c : cases) EXPECT_EQ(kovex::PlotFormatOf(c.path), c.format) << testing_support::U8(c.path);
}

TEST(PlotWindowTest, TheDrawnBoxWithAMarginAndALongSideOf2000) {
  struct Case {
    const char* name;
    std::vector<KvGePoint3d> points;
    double minX, minY, maxX, maxY;
    int32_t width, height;
  } cases[] = {
      {"wide", {{0, 0, 5}, {100, 50, -3}}, -5, -2.5, 105, 52.5, 2000, 1000},
      {"tall", {{10, 0, 0}, {30, 80, 0}}, 9, -4, 31, 84, 500, 2000},
      {"a point: a unit square", {{3, 4, 0}}, 2.45, 3.45, 3.55, 4.55, 2000, 2000},
      // A line along an axis is the thinnest of drawings: 11 by nothing with
      // the margins, then a tenth of that across, about the line.
      {"along x: a tenth high", {{0, 0, 0}, {10, 0, 0}}, -0.5, -0.55, 10.5, 0.55, 2000, 200},
      {"along y: a tenth wide", {{3, -20, 0}, {3, 20, 0}}, 0.8, -22, 5.2, 22, 200, 2000},
      // 110 by 1.1 with the margins: the height grows to a tenth of the
      // width, 11, about the middle (y 0.5).
      {"long and thin: a tenth high", {{0, 0, 0}, {100, 1, 0}}, -5, -5, 105, 6, 2000, 200},
      {"tall and thin: a tenth wide", {{0, 0, 0}, {2, 300, 0}}, -15.5, -15, 17.5, 315, 200, 2000},
      // A point clicked far off: 1.1e300 by 11, then a tenth of that high.
      {"a point far off", {{0, 0, 0}, {1e300, 10, 0}}, -0.05e300, 5 - 0.055e300, 1.05e300, 5 + 0.055e300, 2000, 200},
  };
  for (const Case& c : cases) {
    GiRecording r;
    for (const KvGePoint3d& p : c.points) r.geometry().polyline(1, &p);
    const PlotWindow w = kovex::PlotWindowOf(r);
    EXPECT_FALSE(w.empty) << c.name;
    const double tolerance = 1e-9 * std::max(1.0, c.maxX - c.minX);
    EXPECT_NEAR(w.minX, c.minX, tolerance) << c.name;
    EXPECT_NEAR(w.minY, c.minY, tolerance) << c.name;
    EXPECT_NEAR(w.maxX, c.maxX, tolerance) << c.name;
    EXPECT_NEAR(w.maxY, c.maxY, tolerance) << c.name;
    EXPECT_EQ(w.width, c.width) << c.name;
    EXPECT_EQ(w.height, c.height) << c.name;
  }
}

TEST(PlotWindowTest, FarPointsGiveAFiniteWindow) {
  const double most = std::numeric_limits<double>::max();
  // An eighth of the range each way fits with its margins; the whole range
  // gives a window as large as a double holds, never an infinite one.
  for (const double far : {most / 8, most}) {
    GiRecording r;
    for (const KvGePoint3d& p : {KvGePoint3d{-far, 0, 0}, KvGePoint3d{far, 1, 0}}) r.geometry().polyline(1, &p);
    const PlotWindow w = kovex::PlotWindowOf(r);
    for (const double v : {w.minX, w.minY, w.maxX, w.maxY, w.scale}) EXPECT_TRUE(std::isfinite(v)) << far << " " << v;
    EXPECT_GT(w.scale, 0) << far;
    EXPECT_EQ(w.width, 2000) << far;
    EXPECT_EQ(w.height, 200) << far;
    if (far < most) {
      EXPECT_LT(w.minX, -far);
      EXPECT_GT(w.maxX, far);
    }
  }
}

TEST(PlotWindowTest, ArcsCountWithTheQuadrantsTheyPassAndTextsWithTheirBox) {
  GiRecording r;
  // A quarter arc from (10,0) to (0,10) bulging out to (7.07,7.07).
  r.geometry().circularArc({10, 0, 0}, {std::sqrt(50.0), std::sqrt(50.0), 0}, {0, 10, 0});
  // Clockwise half from (0,-10) over (-10,0) to (0,10).
  r.geometry().circularArc({0, -10, 0}, {-10, 0, 0}, {0, 10, 0});
  const PlotWindow w = kovex::PlotWindowOf(r);
  EXPECT_NEAR(w.minX, -11, 1e-9);
  EXPECT_NEAR(w.maxX, 11, 1e-9);
  EXPECT_NEAR(w.minY, -11, 1e-9);
  EXPECT_NEAR(w.maxY, 11, 1e-9);

  // A circle through one point three times, and an arc through points on a
  // line: the lines through their points.
  GiRecording degenerate;
  degenerate.geometry().circle({1, 1, 0}, {1, 1, 0}, {1, 1, 0});
  degenerate.geometry().circularArc({2, 0, 0}, {3, 0, 0}, {4, 0, 0});
  const PlotWindow dw = kovex::PlotWindowOf(degenerate);
  EXPECT_NEAR(dw.minX, 1 - 0.15, 1e-9);
  EXPECT_NEAR(dw.maxX, 4 + 0.15, 1e-9);

  GiRecording t;
  t.geometry().text({0, 0, 0}, KvGeVector3d::kZAxis(), KvGeVector3d::kXAxis(), 10, 1, 0, u"MMMM");
  const PlotWindow tw = kovex::PlotWindowOf(t);
  // Four capitals 10 high are wider than they are high, with room for
  // descenders below the base line.
  EXPECT_GT(tw.maxX - tw.minX, 30);
  EXPECT_LT(tw.minY, -1);
  EXPECT_GT(tw.maxY, 10);
}

TEST(PlotPenTest, ColoursWeightsAndDashesResolve) {
  FakeStyles styles = SceneStyles();
  styles.layerWeights[kRedLayer] = 70;
  styles.layerLineTypes[kRedLayer] = Id(kDashed);
  styles.ltscale = 4;
  struct Case {
    const char* name;
    KvCmColor colour;
    uint64_t layer;
    int32_t weight;
    uint64_t lineType;
    double lineTypeScale;
    bool inInsert;
    KvCmRgb rgb;
    double mm;
    std::vector<double> dashes;
  } cases[] = {
      {"index 7 is black", KvCmColor::fromIndex(7), 0, -3, 0, 1, false, {0, 0, 0}, 0.25, {}},
      {"index 30", KvCmColor::fromIndex(30), 0, 50, 0, 1, false, {255, 127, 0}, 0.5, {}},
      {"true colour as given", KvCmColor::fromRgb(1, 2, 3), 0, 0, 0, 1, false, {1, 2, 3}, 0, {}},
      {"true white stays white", KvCmColor::fromRgb(255, 255, 255), 0, -3, 0, 1, false, {255, 255, 255},
       0.25, {}},
      {"by layer", KvCmColor::byLayer(), kRedLayer, -1, 0x11, 0.5, false, {255, 0, 0}, 0.7, {1, -0.5}},
      {"by block at the top level", KvCmColor::byBlock(), kRedLayer, -2, 0x12, 1, false, {0, 0, 0}, 0.25,
       {}},
      {"by block in an insert", KvCmColor::byBlock(), 0, -2, 0x12, 2, true, {0, 0, 255}, 1.0, {4, -2}},
  };
  for (const Case& c : cases) {
    Shape inner([](KvGiCommonDraw& d) {
      const KvGePoint3d p[2] = {{0, 0, 0}, {1, 0, 0}};
      d.geometry().polyline(2, p);
    });
    inner.colour = c.colour;
    inner.layer = c.layer ? Id(c.layer) : KvDbObjectId{};
    inner.lineWeight = c.weight;
    inner.lineType = c.lineType ? Id(c.lineType) : KvDbObjectId{};
    inner.lineTypeScale = c.lineTypeScale;
    // The insert is blue, 1 mm, dashed at its own scale 3 (which its
    // entities do not take).
    Insert insert;
    insert.colour = KvCmColor::fromIndex(5);
    insert.lineWeight = 100;
    insert.lineType = Id(kDashed);
    insert.lineTypeScale = 3;
    insert.inner = {&inner};
    GiRecording r;
    r.drawEntity(c.inInsert ? static_cast<KvGiDrawable&>(insert) : inner);
    ASSERT_EQ(r.primitives().size(), 1u) << c.name;
    const kovex::PlotPen pen = kovex::ResolvePen(r, r.primitives()[0], styles);
    EXPECT_EQ(pen.rgb, c.rgb) << c.name;
    EXPECT_DOUBLE_EQ(pen.weightMm, c.mm) << c.name;
    EXPECT_EQ(pen.dashes, c.dashes) << c.name;
  }
}

TEST(PlotPictureTest, PngShowsTheSceneAtKnownPlaces) {
  TempDir dir;
  const auto path = dir.path() / "scene.png";
  const kovex::PlotResult result = PlotScene(path);
  ASSERT_TRUE(result.written) << testing_support::U8(result.error);
  Png png(path);
  ASSERT_TRUE(png.ok());
  // The box is 100 x 60; with the margins 110 x 66.
  EXPECT_EQ(png.width(), 2000);
  EXPECT_EQ(png.height(), 1200);
  const PlotWindow& w = result.window;
  auto at = [&](double x, double y) { return png.At(w, x, y); };
  using picture_test::Near;
  EXPECT_TRUE(Near(png.Pixel(2, 2), {255, 255, 255}, 0));
  EXPECT_TRUE(Near(at(30, -5), {0, 255, 0}, 8));     // the triangle's centre
  EXPECT_TRUE(Near(at(0, 0), {255, 255, 255}, 0));   // the circle's centre
  EXPECT_TRUE(Near(png.Darkest(w, 10, 0, 2), {255, 0, 0}, 100));  // its rim, a thin line
  EXPECT_TRUE(Near(at(0, -35), {255, 0, 255}, 8));   // the custom square, drawn in its viewport draw
  EXPECT_TRUE(Near(at(50, -20), {0, 0, 0}, 8));      // the point, a 5 mm dot
  EXPECT_TRUE(Near(at(50.5, -20), {0, 0, 0}, 8));    // 24 pixels across (0.45 units)
  EXPECT_TRUE(Near(at(51.5, -20), {255, 255, 255}, 0));
  EXPECT_TRUE(Near(png.Darkest(w, -30, 15, 2), {0, 0, 0}, 40));  // the arc through collinear points, a line
  // The turned insert's corner at (50,10) + 2 * (cos 45 - sin 45, ...) * (1,1) = (50, 12.83).
  EXPECT_TRUE(Near(png.Darkest(w, 50, 10 + 2 * std::sqrt(2.0), 1), {255, 127, 0}, 40));
  // The texts that draw nothing did not stop the blue line after them.
  EXPECT_TRUE(Near(at(52, -35), {0, 0, 255}, 8));
  EXPECT_TRUE(Near(at(60, -30), {0, 0, 255}, 8));
  // An open polyline has no closing side from (60, -25) back to (45, -35).
  EXPECT_TRUE(Near(at(52.5, -30), {255, 255, 255}, 0));
  // Dark pixels inside the text's box (capitals 5 high, about 10 wide).
  EXPECT_GT(png.CountDark(w, -35, -35, -25, -30), 200);
  EXPECT_EQ(png.CountDark(w, -35, -28, -25, -25), 0);
  // The capitals are 5 high: ink just below y = -30, none above it.
  EXPECT_GT(png.CountDark(w, -35, -30.3, -25, -30.05), 0);
  EXPECT_EQ(png.CountDark(w, -35, -29.7, -25, -29), 0);
}

TEST(PlotPictureTest, SvgPathsLieOnTheScene) {
  TempDir dir;
  const kovex::PlotResult result = PlotScene(dir.path() / "scene.svg");
  ASSERT_TRUE(result.written);
  picture_test::Svg svg(dir.path() / "scene.svg");
  EXPECT_EQ(svg.width, 2000);
  EXPECT_EQ(svg.height, 1200);
  EXPECT_EQ(svg.viewBox, "0 0 2000 1200");
  const PlotWindow& w = result.window;
  picture_test::ExpectTriangleAndCircle(svg, w);
  // "ABC": one text group of three glyphs.
  EXPECT_EQ(svg.textUses, std::vector<int>{3});
}

TEST(PlotPictureTest, PdfIsOnePage) {
  TempDir dir;
  ASSERT_TRUE(PlotScene(dir.path() / "scene.PDF").written);
  std::ifstream in(dir.path() / "scene.PDF", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str().rfind("%PDF-", 0), 0u);
  EXPECT_NE(text.str().find("/Count 1"), std::string::npos);
}

TEST(PlotPictureTest, NothingDrawnIsAWhiteSquare) {
  TempDir dir;
  Shape nothing([](KvGiCommonDraw& d) {
    d.geometry().text({0, 0, 0}, KvGeVector3d::kZAxis(), KvGeVector3d::kXAxis(), 1, 1, 0, u"");
  });
  const kovex::PlotResult result =
      kovex::Plot([&](GiRecording& r) { r.drawEntity(nothing); }, PlotStyles(), U16((dir.path() / "e.png").string()));
  ASSERT_TRUE(result.written);
  EXPECT_TRUE(result.window.empty);
  Png png(dir.path() / "e.png");
  EXPECT_EQ(png.width(), 2000);
  EXPECT_EQ(png.height(), 2000);
  EXPECT_TRUE(picture_test::Near(png.Pixel(1000, 1000), {255, 255, 255}, 0));
}

// View-dependent graphics are drawn again with the picture's pixels per
// unit; the others once.
TEST(PlotPictureTest, DrawablesThatAskForPixelsDrawAgainAtThePicturesScale) {
  std::vector<double> seen;
  Shape asking([&](KvGiCommonDraw& d) {
    KvGePoint2d pixels;
    static_cast<KvGiViewportDraw&>(d).viewport().getNumPixelsInUnitSquare({}, pixels, false);
    seen.push_back(pixels.x);
    const KvGePoint3d p[2] = {{0, 0, 0}, {100, 0, 0}};
    d.geometry().polyline(2, p);
  });
  asking.viewDependent = true;
  int plainDraws = 0;
  Shape plain([&](KvGiCommonDraw& d) {
    ++plainDraws;
    const KvGePoint3d p[2] = {{0, 0, 0}, {0, 100, 0}};
    d.geometry().polyline(2, p);
  });
  TempDir dir;
  const auto path = U16((dir.path() / "p.svg").string());
  kovex::Plot([&](GiRecording& r) { r.drawEntity(plain); }, PlotStyles(), path);
  EXPECT_EQ(plainDraws, 1);
  const kovex::PlotResult result = kovex::Plot(
      [&](GiRecording& r) {
        r.drawEntity(plain);
        r.drawEntity(asking);
      },
      PlotStyles(), path);
  ASSERT_TRUE(result.written);
  EXPECT_EQ(plainDraws, 3);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_DOUBLE_EQ(seen[1], 2000 / 110.0);
}

TEST(PlotPictureTest, FillsLoweredBeneathLinesArePaintedFirst) {
  // One drawable draws a black line, then a green fill lowered beneath it;
  // a second drawable's red fill, drawn later, covers both.
  Shape first([](KvGiCommonDraw& d) {
    const KvGePoint3d line[2] = {{0, 5, 0}, {10, 5, 0}};
    d.geometry().polyline(2, line);
    d.subEntityTraits().setFillType(kKvGiFillAlways);
    d.subEntityTraits().setColor(3);
    const KvGePoint3d fill[4] = {{0, 0, -2000}, {10, 0, -2000}, {10, 10, -2000}, {0, 10, -2000}};
    d.geometry().polygon(4, fill);
  });
  first.lineWeight = 100;
  Shape second([](KvGiCommonDraw& d) {
    d.subEntityTraits().setFillType(kKvGiFillAlways);
    const KvGePoint3d fill[4] = {{8, 0, -5000}, {10, 0, -5000}, {10, 10, -5000}, {8, 10, -5000}};
    d.geometry().polygon(4, fill);
  });
  second.colour = KvCmColor::fromIndex(1);
  TempDir dir;
  const auto path = dir.path() / "z.png";
  const kovex::PlotResult result = kovex::Plot(
      [&](GiRecording& r) {
        r.drawEntity(first);
        r.drawEntity(second);
      },
      PlotStyles(), U16(path.string()));
  ASSERT_TRUE(result.written);
  Png png(path);
  using picture_test::Near;
  EXPECT_TRUE(Near(png.At(result.window, 5, 5), {0, 0, 0}, 8));
  EXPECT_TRUE(Near(png.At(result.window, 5, 2), {0, 255, 0}, 8));
  EXPECT_TRUE(Near(png.At(result.window, 9, 5), {255, 0, 0}, 8));
}

TEST(PlotPictureTest, APrimitiveThatIsNotANumberStopsNothingElse) {
  Shape broken([](KvGiCommonDraw& d) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    d.geometry().circle({nan, 0, 0}, {0, 1, 0}, {1, 0, 0});
    d.geometry().text({0, 0, 0}, KvGeVector3d::kZAxis(), KvGeVector3d::kXAxis(), nan, 1, 0, u"x");
    d.subEntityTraits().setFillType(kKvGiFillAlways);
    const KvGePoint3d fill[3] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}};
    d.geometry().polygon(3, fill);
  });
  broken.id = Id(0xAB);
  TempDir dir;
  const auto path = dir.path() / "nan.png";
  kovex::ClearTranscript();
  const kovex::PlotResult result =
      kovex::Plot([&](GiRecording& r) { r.drawEntity(broken); }, PlotStyles(), U16(path.string()));
  ASSERT_TRUE(result.written);
  EXPECT_NEAR(result.window.maxX, 10.5, 1e-9);
  Png png(path);
  EXPECT_TRUE(picture_test::Near(png.At(result.window, 2, 2), {0, 0, 0}, 8));
  // One line for the entity, though the plot draws it twice.
  EXPECT_EQ(kovex::Transcript(),
            u"Entity AB drew a primitive whose coordinates are not finite numbers; it is left out.\n");
}

TEST(PlotPictureTest, APictureThatCannotBeWrittenLeavesTheOldFile) {
  TempDir dir;
  const auto old = dir.path() / "old.png";
  std::ofstream(old) << "old picture";
  // The target is a folder: the finished picture cannot replace it.
  std::filesystem::create_directory(dir.path() / "folder.svg");
  struct Case {
    std::filesystem::path path;
  } cases[] = {{dir.path() / "folder.svg"}, {dir.path() / "missing" / "a.png"}};
  for (const Case& c : cases) {
    const kovex::PlotResult result = PlotScene(c.path);
    EXPECT_FALSE(result.written) << c.path;
    EXPECT_FALSE(result.error.empty()) << c.path;
  }
  // Nothing is left beside them.
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) files += entry.is_regular_file();
  EXPECT_EQ(files, 1u);
  std::ifstream in(old);
  std::string kept;
  std::getline(in, kept);
  EXPECT_EQ(kept, "old picture");
}

}  // namespace
