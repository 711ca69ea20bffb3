// The console's plots of a drawing: `kovex -l kvtest -i entities.dxf --plot`
// to PNG, SVG and PDF, read back and checked at known geometry; empty
// drawings, refused picture names, no drawing and pictures that cannot be
// written.
//
// entities.dxf, in a box from (-50,-60) to (60,30) framed by two points:
// - a circle of radius 10 at the origin on layer Red (colour 1), by layer;
// - a solid hatch triangle (20,-10) (40,-10) (30,5) of colour 3;
// - a lightweight polyline of colour 5 from (-40,-10) to (-20,-10) bulging
//   down as a half circle;
// - the text "ABC" 5 high at (-40,15) turned 30 degrees, colour 7;
// - a DASHED line from (-45,-25) to (55,-25);
// - a unit square block of thick (2 mm) orange lines inserted at (50,0) and
//   at (50,15) turned 45 degrees and scaled 2;
// - a line from (-40,25) to (40,25) on the layer Hidden, which is off;
// - kvtest's entity at (0,-45): a magenta filled square 20 wide drawn in its
//   viewport draw.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "KovexTestSupport.h"
#include "PictureSupport.h"
#include "TestSupport.h"

using picture_test::Near;
using picture_test::Png;
using picture_test::Svg;
using testing_support::TempDir;

namespace {

namespace fs = std::filesystem;

const std::string kEntities = std::string(KOVEX_TEST_DATA) + "/entities.dxf";

struct ConsoleRun {
  int exitCode = -1;
  std::string output;
};

// Runs the console with the arguments; its transcript and errors are kept.
ConsoleRun Console(const TempDir& dir, const std::string& arguments) {
  const fs::path out = dir.path() / "console.txt";
  const std::string command = std::string(PATHORA_BIN_DIR) + "/kovex " + arguments + " > " + out.string() + " 2>&1";
  ConsoleRun run;
  const int status = std::system(command.c_str());
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(out);
  std::stringstream text;
  text << in.rdbuf();
  run.output = text.str();
  return run;
}


// The window the fixture plots in: its box with 5 % on each side, 2,000
// pixels along its longer side.
kovex::PlotWindow FixtureWindow() {
  kovex::PlotWindow w;
  w.minX = -50 - 5.5;
  w.maxX = 60 + 5.5;
  w.minY = -60 - 4.5;
  w.maxY = 30 + 4.5;
  w.scale = 2000 / 121.0;
  w.width = 2000;
  w.height = static_cast<int32_t>(std::lround(99 * w.scale));
  w.empty = false;
  return w;
}

TEST(PlotConsoleTest, PngShowsTheDrawing) {
  TempDir dir;
  const fs::path picture = dir.path() / "e.png";
  const ConsoleRun run = Console(dir, "-l kvtest -i " + kEntities + " --plot " + picture.string());
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("Plotted"), std::string::npos);
  Png png(picture);
  ASSERT_TRUE(png.ok());
  const kovex::PlotWindow w = FixtureWindow();
  EXPECT_EQ(png.width(), 2000);
  EXPECT_EQ(png.height(), w.height);
  EXPECT_TRUE(Near(png.Pixel(1, 1), {255, 255, 255}, 0));
  EXPECT_TRUE(Near(png.At(w, 30, -5), {0, 255, 0}, 8)) << png.At(w, 30, -5);    // the triangle
  EXPECT_TRUE(Near(png.At(w, 0, 0), {255, 255, 255}, 0));                        // the circle's centre
  EXPECT_TRUE(Near(png.Darkest(w, 10, 0, 2), {255, 0, 0}, 100)) << png.Darkest(w, 10, 0, 2);  // its rim
  EXPECT_TRUE(Near(png.At(w, 0, -45), {255, 0, 255}, 8)) << png.At(w, 0, -45);  // kvtest's square
  EXPECT_TRUE(Near(png.Darkest(w, 0, 25, 3), {255, 255, 255}, 0));              // the line on the layer that is off
  // The turned insert's top corner, (50,15) + 2 * (0, sqrt 2).
  EXPECT_TRUE(Near(png.Darkest(w, 50, 15 + 2 * std::sqrt(2.0), 2), {255, 127, 0}, 40))
      << png.Darkest(w, 50, 15 + 2 * std::sqrt(2.0), 2);
  // The DASHED line: dashes 2 long, gaps 1, from x = -45.
  EXPECT_TRUE(Near(png.Darkest(w, -44, -25, 2), {0, 0, 0}, 100)) << png.Darkest(w, -44, -25, 2);
  EXPECT_TRUE(Near(png.Darkest(w, -42.5, -25, 2), {255, 255, 255}, 0)) << png.Darkest(w, -42.5, -25, 2);
  // The half circle's lowest point, blue.
  EXPECT_TRUE(Near(png.Darkest(w, -30, -20, 2), {0, 0, 255}, 100)) << png.Darkest(w, -30, -20, 2);
  // Ink along the text's base line, turned 30 degrees from (-40,15).
  int dark = 0;
  for (double t = 1; t < 12; t += 0.5)
    dark += png.CountDark(w, -40 + t * std::cos(M_PI / 6) - 0.2, 15 + t * std::sin(M_PI / 6) + 1,
                          -40 + t * std::cos(M_PI / 6) + 0.2, 15 + t * std::sin(M_PI / 6) + 1.4) > 0;
  EXPECT_GT(dark, 8);
}

TEST(PlotConsoleTest, SvgPathsLieOnTheDrawing) {
  TempDir dir;
  const fs::path picture = dir.path() / "e.SVG";
  ASSERT_EQ(Console(dir, "-l kvtest -i " + kEntities + " --plot " + picture.string()).exitCode, 0);
  const Svg svg(picture);
  const kovex::PlotWindow w = FixtureWindow();
  EXPECT_EQ(svg.width, 2000);
  EXPECT_EQ(svg.height, w.height);
  picture_test::ExpectTriangleAndCircle(svg, w);
  EXPECT_EQ(svg.textUses, std::vector<int>{3});
}

TEST(PlotConsoleTest, PdfIsOnePage) {
  TempDir dir;
  const fs::path picture = dir.path() / "e.pdf";
  ASSERT_EQ(Console(dir, "-l kvtest -i " + kEntities + " --plot " + picture.string()).exitCode, 0);
  const std::string pdf = kovex_test::ReadText(picture);
  EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
  EXPECT_NE(pdf.find("/Count 1"), std::string::npos);
}

TEST(PlotConsoleTest, AnEmptyDrawingPlotsAWhiteSquare) {
  TempDir dir;
  const fs::path picture = dir.path() / "empty.png";
  const ConsoleRun run = Console(dir, "--plot " + picture.string());
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("nothing to plot"), std::string::npos) << run.output;
  Png png(picture);
  EXPECT_EQ(png.width(), 2000);
  EXPECT_EQ(png.height(), 2000);
  EXPECT_TRUE(Near(png.Pixel(1000, 1000), {255, 255, 255}, 0));
}

TEST(PlotConsoleTest, RefusedPicturesAndMissingDrawings) {
  TempDir dir;
  std::ofstream(dir.path() / "close.scr") << "KVTESTCLOSE\n";
  fs::create_directory(dir.path() / "folder.png");
  struct Case {
    const char* name;
    std::string arguments;
    int exitCode;
    const char* says;
    bool beforeLoading;
  } cases[] = {
      // Refused before anything loads.
      {"another extension", "-l kvtest --plot " + (dir.path() / "e.bmp").string(), 2, ".png, .svg or .pdf", true},
      {"no extension", "-l kvtest --plot " + (dir.path() / "e").string(), 2, ".png, .svg or .pdf", true},
      {"no drawing open",
       "-l kvtest -s " + (dir.path() / "close.scr").string() + " --plot " + (dir.path() / "e.png").string(), 2,
       "no drawing is open", false},
      {"a folder in the way", "-i " + kEntities + " --plot " + (dir.path() / "folder.png").string(), 5,
       "could not be written", false},
      {"no such folder", "-i " + kEntities + " --plot " + (dir.path() / "none" / "e.png").string(), 5,
       "Cannot plot", false},
  };
  for (const Case& c : cases) {
    const ConsoleRun run = Console(dir, c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.name << "\n" << run.output;
    EXPECT_NE(run.output.find(c.says), std::string::npos) << c.name << "\n" << run.output;
    if (c.beforeLoading) {
      EXPECT_EQ(run.output.find("kvtest.dbx loaded"), std::string::npos) << c.name;
    }
  }
  // Nothing was written, and the folder in the way is still a folder.
  size_t files = 0;
  for (const auto& entry : fs::directory_iterator(dir.path())) files += entry.is_regular_file();
  EXPECT_EQ(files, 2u);  // the script and the console's transcript
  EXPECT_TRUE(fs::is_directory(dir.path() / "folder.png"));
}

}  // namespace
