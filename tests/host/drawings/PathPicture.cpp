// host_path_picture: checks the console's picture of a drawing that holds
// one path against the path itself.
//
//   host_path_picture ROOT DRAWING PICTURE
//
// ROOT is the folder the engine's known folders lie under; DRAWING the file
// that was plotted; PICTURE the console's PNG of it. The drawing is read with
// the object enabler's classes and plotted again to find the console's
// window. A driven path (two points or more) draws its path line: every
// point's forward location of the line shows the colour of the path's layer,
// as the plot paints that layer's colour. A path that is not driven has no
// line; then each outline the path draws on its own layer (the vehicle at
// its start) is probed at the middle of its first edge for the colour the
// plot paints it. A corner of the picture is the white page. Prints each probe; exit 0 when all hold.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "EngineRun.h"
#include "Paths.h"
#include "PlotPicture.h"
#include "host/common/HOST_ObjectClasses.h"
#include "host/common/HOST_Services.h"
#include "clay/CLAY_Main.h"
#include "kovex/girecording.h"
#include "kovex/host.h"
#include "kovex/kvcm.h"
#include "kovex/kvdb.h"
#include "kovex/kvdbsymtb.h"
#include "platform/text.h"

namespace {

namespace fs = std::filesystem;
using plot_picture::InkOf;
using plot_picture::PaintOf;
using plot_picture::Picture;
using plot_picture::Point;
using platform::Utf16ToUtf8;
using platform::Utf8ToUtf16;

int Fail(const std::string& why) {
  std::fprintf(stderr, "host_path_picture: %s\n", why.c_str());
  return 1;
}

struct Probe {
  std::string What;
  Point At;
  uint32_t Colour = 0;  // what the plot paints there
};

// The probes of the drawing's one path and the colour they must show.
struct PathProbes {
  bool Found = false;
  bool Driven = false;
  std::string Layer;
  std::vector<Probe> Probes;
};

// Each outline the path draws at the top level on its own layer, at the
// middle of its first edge, with the colour the plot paints it: its own, or
// the layer's when by layer.
void AddDrawnOutlines(KvDbEntity& entity, const kovex::PlotWindow& window, KvDbDatabase& database,
                      const KvCmColor& layerColour, std::vector<Probe>* probes) {
  kovex::GiOptions options;
  options.plotGeneration = true;
  options.pixelsPerUnit = window.scale;
  options.database = &database;
  kovex::GiRecording recording(options);
  recording.drawEntity(entity);
  const auto& points = recording.points();
  for (const kovex::GiPrimitive& primitive : recording.primitives()) {
    const kovex::GiTraits& traits = recording.traits()[primitive.traits];
    const bool outline = primitive.kind == kovex::GiKind::kPolyline || primitive.kind == kovex::GiKind::kPolygon;
    if (!outline || primitive.count < 2 || primitive.frame >= 0 || traits.layer != entity.layerId()) continue;
    const KvGePoint3d& a = points[primitive.first];
    const KvGePoint3d& b = points[primitive.first + 1];
    const bool byLayer = traits.color.method == KvCmColor::kByLayer;
    probes->push_back({byLayer ? "an outline the path draws by layer" : "an outline the path draws in its own colour",
                       {(a.x + b.x) / 2, (a.y + b.y) / 2},
                       PaintOf(byLayer ? layerColour : traits.color)});
  }
}

PathProbes ProbesOf(KvDbDatabase& database, const kovex::PlotWindow& window) {
  PathProbes found;
  KvDbBlockTableRecord* model = nullptr;
  if (kvdbOpenObject(model, database.modelSpaceId(), Kv::kForRead) != Kv::eOk) return found;
  for (const KvDbObjectId& id : model->entityIds()) {
    swpaPathData* entity = nullptr;
    if (kvdbOpenObject(entity, id, Kv::kForRead) != Kv::eOk) continue;
    if (const PathHeader* path = entity->Path(); path && !found.Found) {
      found.Found = true;
      found.Layer = Utf16ToUtf8(entity->layer());
      KvCmColor layerColour = KvCmColor::fromIndex(7);
      KvDbLayerTableRecord* layer = nullptr;
      if (kvdbOpenObject(layer, entity->layerId(), Kv::kForRead) == Kv::eOk) {
        layerColour = layer->color();
        layer->close();
      }
      for (const PathPoint* point = FirstPoint(path); point; point = NextPoint(point))
        found.Probes.push_back({"the path line", {point->Location[0].x, point->Location[0].y}, PaintOf(layerColour)});
      // One point is where the path starts: a line needs two.
      found.Driven = found.Probes.size() >= 2;
      if (!found.Driven) {
        found.Probes.clear();
        AddDrawnOutlines(*entity, window, database, layerColour, &found.Probes);
      }
    }
    entity->close();
  }
  model->close();
  return found;
}

int Check(const fs::path& drawingFile, const fs::path& pictureFile, const fs::path& scratch) {
  KvDbDatabase database(false);
  if (database.readDwgFile(Utf8ToUtf16(drawingFile.string())) != Kv::eOk) return Fail("the drawing does not read");
  kovex::SetWorkingDatabase(&database);
  const kovex::PlotWindow window = plot_picture::ConsoleWindow(database, scratch);
  const PathProbes path = ProbesOf(database, window);
  kovex::SetWorkingDatabase(nullptr);
  if (window.empty) return Fail("the drawing draws nothing");
  if (!path.Found) return Fail("the drawing holds no path");
  if (path.Probes.empty()) return Fail("the path draws no outline on its layer");

  const Picture picture(pictureFile.string());
  if (!picture.Read()) return Fail("the picture does not read as a PNG");
  if (!plot_picture::HasWindowSize(picture, window)) return Fail("the picture is not the size of the plot's window");
  std::printf("path on layer %s, %s: %zu probes\n", path.Layer.c_str(), path.Driven ? "driven" : "not driven",
              path.Probes.size());

  int failed = 0;
  for (const Probe& probe : path.Probes) {
    const int matching = plot_picture::PixelsAround(picture, window, probe.At, 2,
                                                    [&](uint32_t pixel) { return InkOf(pixel, probe.Colour); });
    std::printf("%s at (%.3f, %.3f): %d pixels of %06X ink within 2\n", probe.What.c_str(), probe.At.x, probe.At.y,
                matching, probe.Colour);
    failed += matching == 0;
  }
  const uint32_t corner = picture.At(0, 0);
  std::printf("top left corner: %06X\n", corner);
  failed += corner != plot_picture::kPage;
  return failed == 0 ? 0 : Fail("a probe failed");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return Fail("usage: host_path_picture ROOT DRAWING PICTURE");
  testing_support::FakeServices services;
  if (testing_support::StartTestEngine(argv[1]) != 1) return Fail("no engine");
  RegisterDbxClasses();
  const int result = Check(argv[2], argv[3], argv[1]);
  UnregisterDbxClasses();
  ShutDown();
  return result;
}
