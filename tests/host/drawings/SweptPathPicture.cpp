// host_swept_path_picture: checks the console's picture of the example
// drawing of swept paths against the drawing's own geometry.
//
//   host_swept_path_picture [--road-and-page] ROOT DRAWING PICTURE
//   host_swept_path_picture --probes ROOT DRAWING PICTURE x,y=ink|page|RRGGBB ...
//
// ROOT is the folder the engine's known folders lie under; DRAWING the DXF
// or KVXD file that was plotted; PICTURE the console's PNG of it. The
// drawing is read with the object enabler's classes and drawn as the host
// draws it for a plot, which gives the picture's window: the PNG must have
// that window's size, 2,000 pixels along its longer side. Then pixels are
// probed at points found from the drawing: the middle of the road line's
// arc (on layer "ROAD") shows ink; a point far from the road and from every
// body of every vehicle at every step is the white page; where the bodies
// come nearest to the centre of the bend (the articulated vehicle's trailer
// cutting in) the envelope's inner edge shows ink, and a metre further in
// is the page. With --road-and-page only the road line and the page are
// probed (a drawing of one vehicle has no trailer to cut in). Prints each
// probe; exit 0 when all hold.
//
//   host_swept_path_picture --changed ROOT DRAWING PICTURE OTHER x,y
//
// exit 0 when, within 2 pixels of the point (drawing units) in the window of
// DRAWING's plot, PICTURE has pixels that OTHER, a picture of the same size,
// does not: what was drawn there besides.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "EngineRun.h"
#include "Paths.h"
#include "PlotPicture.h"
#include "SpineVehicle.h"
#include "clay/CLAY_Main.h"
#include "host/common/HOST_ObjectClasses.h"
#include "host/common/HOST_Services.h"
#include "kovex/host.h"
#include "kovex/kvdb.h"
#include "kovex/kvdbents.h"
#include "kovex/kvdbsymtb.h"
#include "kovex/plot.h"
#include "platform/text.h"

namespace {

namespace fs = std::filesystem;
using platform::Utf16ToUtf8;
using platform::Utf8ToUtf16;
using plot_picture::Distance;
using plot_picture::InkAround;
using plot_picture::Picture;
using plot_picture::Point;

int Fail(const std::string& why) {
  std::fprintf(stderr, "host_swept_path_picture: %s\n", why.c_str());
  return 1;
}

// One unit's body at one point of a path: its datum, its heading and the
// body's box in the unit's own axes.
struct Body {
  Point Datum;
  double Angle = 0;
  double MinX = 0, MaxX = 0, MinY = 0, MaxY = 0;
  int32_t Path = 0, Unit = 0;
};

// What the drawing gives the probes: the road line's vertices and bulges,
// and every unit's body at every point of every path.
struct DrawingGeometry {
  std::vector<KvDbPolyline::Vertex> Road;
  std::vector<Body> Bodies;
};

DrawingGeometry GeometryOf(KvDbDatabase& database) {
  DrawingGeometry geometry;
  KvDbBlockTableRecord* model = nullptr;
  if (kvdbOpenObject(model, database.modelSpaceId(), Kv::kForRead) != Kv::eOk) return geometry;
  int32_t paths = 0;
  for (const KvDbObjectId& id : model->entityIds()) {
    KvDbEntity* entity = nullptr;
    if (kvdbOpenObject(entity, id, Kv::kForRead) != Kv::eOk) continue;
    if (const KvDbPolyline* line = KvDbPolyline::cast(entity); line && line->layer() == u"ROAD") {
      geometry.Road = line->vertices();
    } else if (const swpaPathData* entityPath = swpaPathData::cast(entity)) {
      const PathHeader* path = entityPath->Path();
      if (path && path->SpineVehicle) {
        ++paths;
        for (const PathPoint* point = FirstPoint(path); point; point = NextPoint(point)) {
          const UnitLocation* locations = UnitLocationsOf(point);
          for (int32_t unit = 0; unit < UnitCountOf(path); ++unit) {
            const SpineUnit& shape = *SpineUnitOf(path, unit);
            geometry.Bodies.push_back({{locations[unit].Point.x, locations[unit].Point.y}, locations[unit].Angle,
                                       shape.BodyMinX, shape.BodyMaxX, shape.BodyMinY, shape.BodyMaxY, paths, unit});
          }
        }
      }
    }
    entity->close();
  }
  model->close();
  return geometry;
}

// The point of the bodies' edges nearest to a point (edges sampled every
// 2 cm), and which body it is on.
struct Nearest {
  Point At;
  double Distance = 1e300;
  const Body* On = nullptr;
};

Nearest NearestBodyEdge(const std::vector<Body>& bodies, Point to) {
  constexpr double kSample = 0.02;
  Nearest nearest;
  for (const Body& body : bodies) {
    const double c = std::cos(body.Angle), s = std::sin(body.Angle);
    auto visit = [&](double x, double y) {
      const Point world{body.Datum.x + x * c - y * s, body.Datum.y + x * s + y * c};
      const double d = Distance(world, to);
      if (d < nearest.Distance) nearest = {world, d, &body};
    };
    const int nx = static_cast<int>(std::ceil((body.MaxX - body.MinX) / kSample));
    const int ny = static_cast<int>(std::ceil((body.MaxY - body.MinY) / kSample));
    for (int i = 0; i <= nx; ++i) {
      const double x = body.MinX + (body.MaxX - body.MinX) * i / std::max(nx, 1);
      visit(x, body.MinY);
      visit(x, body.MaxY);
    }
    for (int i = 0; i <= ny; ++i) {
      const double y = body.MinY + (body.MaxY - body.MinY) * i / std::max(ny, 1);
      visit(body.MinX, y);
      visit(body.MaxX, y);
    }
  }
  return nearest;
}

// The centre of the first arc of a polyline.
bool CentreOfFirstArc(const std::vector<KvDbPolyline::Vertex>& line, Point* centre) {
  for (size_t i = 0; i + 1 < line.size(); ++i) {
    const double b = line[i].bulge;
    if (b == 0) continue;
    const Point a{line[i].point.x, line[i].point.y}, e{line[i + 1].point.x, line[i + 1].point.y};
    // From the chord's middle, along its left normal, by half the chord
    // times (1 - b^2) / (2b).
    const double chord = Distance(a, e);
    const double along = chord * (1 - b * b) / (4 * b);
    const Point left{-(e.y - a.y) / chord, (e.x - a.x) / chord};
    *centre = {(a.x + e.x) / 2 + along * left.x, (a.y + e.y) / 2 + along * left.y};
    return true;
  }
  return false;
}

// The middle of the first arc of a polyline: from the chord's middle, the
// sagitta (bulge times half the chord) to the chord's right for an
// anticlockwise arc.
bool MiddleOfFirstArc(const std::vector<KvDbPolyline::Vertex>& line, Point* middle) {
  for (size_t i = 0; i + 1 < line.size(); ++i) {
    if (line[i].bulge == 0) continue;
    const Point a{line[i].point.x, line[i].point.y}, b{line[i + 1].point.x, line[i + 1].point.y};
    const double chord = Distance(a, b);
    const double sagitta = line[i].bulge * chord / 2;
    const Point right{(b.y - a.y) / chord, -(b.x - a.x) / chord};
    *middle = {(a.x + b.x) / 2 + sagitta * right.x, (a.y + b.y) / 2 + sagitta * right.y};
    return true;
  }
  return false;
}

int Check(const fs::path& drawingFile, const fs::path& pictureFile, const fs::path& scratch, bool roadAndPageOnly) {
  KvDbDatabase database(false);
  if (database.readDwgFile(Utf8ToUtf16(drawingFile.string())) != Kv::eOk) return Fail("the drawing does not read");
  kovex::SetWorkingDatabase(&database);
  const kovex::PlotWindow window = plot_picture::ConsoleWindow(database, scratch);
  const DrawingGeometry geometry = GeometryOf(database);
  kovex::SetWorkingDatabase(nullptr);
  if (window.empty) return Fail("the drawing draws nothing");

  const Picture picture(pictureFile.string());
  if (!picture.Read()) return Fail("the picture does not read as a PNG");
  std::printf("picture %d x %d, window %d x %d\n", picture.Width(), picture.Height(), window.width, window.height);
  if (!plot_picture::HasWindowSize(picture, window))
    return Fail("the picture is not the size of the plot's window");

  if (geometry.Road.size() < 2) return Fail("the drawing has no road line on layer ROAD");
  if (geometry.Bodies.empty()) return Fail("the drawing has no driven path");
  Point onRoad;
  if (!MiddleOfFirstArc(geometry.Road, &onRoad)) return Fail("the road line has no arc");
  // A quarter of the way from the road's start to its end across, three
  // quarters up: inside the bend, far from the line and the vehicles on it.
  const Point start{geometry.Road.front().point.x, geometry.Road.front().point.y};
  const Point end{geometry.Road.back().point.x, geometry.Road.back().point.y};
  const Point away{start.x + (end.x - start.x) / 4, start.y + 3 * (end.y - start.y) / 4};
  if (NearestBodyEdge(geometry.Bodies, away).Distance < 10) return Fail("the background probe is near a vehicle");
  struct Probe {
    const char* name;
    Point at;
    int radius;  // pixels around the point
    bool ink;    // some pixel is not the page, or else all are
  };
  std::vector<Probe> probes = {
      {"road line, middle of its arc", onRoad, 2, true},
      {"inside the bend, away from road and vehicles", away, 10, false},
  };
  // Where the bodies come nearest to the centre of the bend: the inner edge
  // of the envelope, where the trailer cuts in; a metre further in, nothing
  // passed.
  if (!roadAndPageOnly) {
    Point centre;
    if (!CentreOfFirstArc(geometry.Road, &centre)) return Fail("the road line has no arc");
    const Nearest cutIn = NearestBodyEdge(geometry.Bodies, centre);
    std::printf("nearest to the bend's centre (%.3f, %.3f): path %d unit %d, %.3f m away\n", centre.x, centre.y,
                cutIn.On->Path, cutIn.On->Unit, cutIn.Distance);
    if (cutIn.On->Path != 1 || cutIn.On->Unit != 1)
      return Fail("the articulated vehicle's trailer does not cut in most");
    const double in = 1.0 / cutIn.Distance;
    const Point pastCutIn{cutIn.At.x + (centre.x - cutIn.At.x) * in, cutIn.At.y + (centre.y - cutIn.At.y) * in};
    probes.push_back({"the envelope's inner edge where the trailer cuts in", cutIn.At, 4, true});
    probes.push_back({"a metre past the trailer's cut-in", pastCutIn, 4, false});
    // The colour the envelope's inner edge is painted in, for another
    // reader's picture of the same window: the deepest ink around it (the
    // line's own colour, not its softened edge).
    const int cx = static_cast<int>(std::floor((cutIn.At.x - window.minX) * window.scale));
    const int cy = static_cast<int>(std::floor((window.maxY - cutIn.At.y) * window.scale));
    uint32_t ink = plot_picture::kPage;
    int deepest = 0;
    for (int y = std::max(0, cy - 4); y <= std::min(picture.Height() - 1, cy + 4); ++y) {
      for (int x = std::max(0, cx - 4); x <= std::min(picture.Width() - 1, cx + 4); ++x) {
        const uint32_t pixel = picture.At(x, y);
        const int depth = 3 * 255 - static_cast<int>((pixel >> 16) & 255) - static_cast<int>((pixel >> 8) & 255) -
                          static_cast<int>(pixel & 255);
        if (depth > deepest) deepest = depth, ink = pixel;
      }
    }
    std::printf("envelope probe: window %.6f %.6f %.6f %.6f at %.6f %.6f colour %06X\n", window.minX, window.minY,
                window.maxX, window.maxY, cutIn.At.x, cutIn.At.y, ink);
  }
  int failed = 0;
  for (const Probe& probe : probes) {
    const int ink = InkAround(picture, window, probe.at, probe.radius);
    const bool holds = probe.ink ? ink > 0 : ink == 0;
    std::printf("%s at (%.3f, %.3f): %d pixels of ink within %d: %s\n", probe.name, probe.at.x, probe.at.y, ink,
                probe.radius, holds ? "as expected" : "WRONG");
    failed += !holds;
  }
  return failed == 0 ? 0 : Fail("a probe failed");
}

// Probes given on the command line, "x,y=ink", "x,y=page" or "x,y=RRGGBB"
// (ink of that colour) in drawing units, within 2 pixels, over the picture
// of the drawing's plot window.
int CheckProbes(const fs::path& drawingFile, const fs::path& pictureFile, const fs::path& scratch, int count,
                char** probes) {
  KvDbDatabase database(false);
  if (database.readDwgFile(Utf8ToUtf16(drawingFile.string())) != Kv::eOk) return Fail("the drawing does not read");
  kovex::SetWorkingDatabase(&database);
  const kovex::PlotWindow window = plot_picture::ConsoleWindow(database, scratch);
  kovex::SetWorkingDatabase(nullptr);
  if (window.empty) return Fail("the drawing draws nothing");
  const Picture picture(pictureFile.string());
  if (!picture.Read()) return Fail("the picture does not read as a PNG");
  if (!plot_picture::HasWindowSize(picture, window)) return Fail("the picture is not the size of the plot's window");
  int failed = 0;
  for (int i = 0; i < count; ++i) {
    double x = 0, y = 0;
    char kind[8] = {};
    if (std::sscanf(probes[i], "%lf,%lf=%7s", &x, &y, kind) != 3)
      return Fail("a probe is not x,y=ink, x,y=page or x,y=RRGGBB");
    const std::string what(kind);
    if (what.size() == 6 && what.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos) {
      // Ink of one colour, as the plot paints it: the line itself, not
      // whatever else was drawn near it.
      const uint32_t colour = static_cast<uint32_t>(std::stoul(what, nullptr, 16));
      const int found = plot_picture::PixelsAround(picture, window, {x, y}, 2,
                                                   [&](uint32_t pixel) { return plot_picture::InkOf(pixel, colour); });
      std::printf("(%.3f, %.3f): %d pixels of %06X ink: %s\n", x, y, found, colour, found > 0 ? "as expected" : "WRONG");
      failed += found == 0;
      continue;
    }
    if (what != "ink" && what != "page") return Fail("a probe is not x,y=ink, x,y=page or x,y=RRGGBB");
    const bool wantInk = what == "ink";
    const int ink = InkAround(picture, window, {x, y}, 2);
    const bool holds = wantInk ? ink > 0 : ink == 0;
    std::printf("(%.3f, %.3f): %d pixels of ink: %s\n", x, y, ink, holds ? "as expected" : "WRONG");
    failed += !holds;
  }
  return failed == 0 ? 0 : Fail("a probe failed");
}

// The pixels near the point that the one picture has and the other not.
int CheckChanged(const fs::path& drawingFile, const fs::path& pictureFile, const fs::path& otherFile,
                 const fs::path& scratch, const char* point) {
  KvDbDatabase database(false);
  if (database.readDwgFile(Utf8ToUtf16(drawingFile.string())) != Kv::eOk) return Fail("the drawing does not read");
  kovex::SetWorkingDatabase(&database);
  const kovex::PlotWindow window = plot_picture::ConsoleWindow(database, scratch);
  kovex::SetWorkingDatabase(nullptr);
  if (window.empty) return Fail("the drawing draws nothing");
  const Picture picture(pictureFile.string()), other(otherFile.string());
  if (!picture.Read() || !other.Read()) return Fail("a picture does not read as a PNG");
  if (!plot_picture::HasWindowSize(picture, window) || other.Width() != picture.Width() ||
      other.Height() != picture.Height())
    return Fail("the pictures are not the size of the plot's window");
  double x = 0, y = 0;
  if (std::sscanf(point, "%lf,%lf", &x, &y) != 2) return Fail("the point is not x,y");
  const int cx = static_cast<int>(std::floor((x - window.minX) * window.scale));
  const int cy = static_cast<int>(std::floor((window.maxY - y) * window.scale));
  int changed = 0;
  for (int py = std::max(0, cy - 2); py <= std::min(picture.Height() - 1, cy + 2); ++py)
    for (int px = std::max(0, cx - 2); px <= std::min(picture.Width() - 1, cx + 2); ++px)
      changed += picture.At(px, py) != other.At(px, py) ? 1 : 0;
  std::printf("(%.3f, %.3f) at pixel (%d, %d), %.3f pixels a unit: %d pixels changed\n", x, y, cx, cy, window.scale,
              changed);
  return changed > 0 ? 0 : Fail("nothing was drawn there besides");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 7 && std::string(argv[1]) == "--changed") {
    testing_support::FakeServices services;
    if (testing_support::StartTestEngine(argv[2]) != 1) return Fail("no engine");
    RegisterDbxClasses();
    const int result = CheckChanged(argv[3], argv[4], argv[5], argv[2], argv[6]);
    UnregisterDbxClasses();
    ShutDown();
    return result;
  }
  if (argc >= 5 && std::string(argv[1]) == "--probes") {
    testing_support::FakeServices services;
    if (testing_support::StartTestEngine(argv[2]) != 1) return Fail("no engine");
    RegisterDbxClasses();
    const int result = CheckProbes(argv[3], argv[4], argv[2], argc - 5, argv + 5);
    UnregisterDbxClasses();
    ShutDown();
    return result;
  }
  const bool roadAndPageOnly = argc == 5 && std::string(argv[1]) == "--road-and-page";
  if (argc != 4 && !roadAndPageOnly) return Fail("usage: host_swept_path_picture [--road-and-page] ROOT DRAWING PICTURE");
  char** arguments = argv + (roadAndPageOnly ? 1 : 0);
  testing_support::FakeServices services;
  if (testing_support::StartTestEngine(arguments[1]) != 1) return Fail("no engine");
  RegisterDbxClasses();
  const int result = Check(arguments[2], arguments[3], arguments[1], roadAndPageOnly);
  UnregisterDbxClasses();
  ShutDown();
  return result;
}
