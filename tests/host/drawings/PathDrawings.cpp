// host_path_drawings: writes a drawing that holds a path of the object
// enabler, and compares the path records of two drawings, for the console's
// demand-loading checks.
//
//   host_path_drawings write ROOT DRAWING      a new drawing with one path on
//                                               the red layer "PATHS"
//   host_path_drawings compare ROOT A B        exit 0 when both drawings hold
//                                               one path with the same record
//   host_path_drawings linked ROOT DRAWING     a new drawing with a line and,
//                                               last, a path the line is
//                                               linked to for erasing
//   host_path_drawings same-paths ROOT A B     exit 0 when both drawings hold
//                                               the same paths (at least one):
//                                               layer, vehicle, every point
//                                               of every unit, reports; prints
//                                               one line per path of A
//   host_path_drawings outlines ROOT DRAWING   "outline <report kind> <distance>"
//                                               for each outline placed on the
//                                               drawing's paths
//   host_path_drawings targets ROOT DRAWING    a new drawing with the rigid
//                                               truck driven from (0,0)
//                                               heading east to the targets
//                                               (20,0) and (40,10)
//   host_path_drawings path-targets ROOT DRAWING
//                                               prints each path's section
//                                               targets, then "end" with its
//                                               last point and "heading" with
//                                               the lead unit's heading at its
//                                               start, in degrees
//   host_path_drawings ground ROOT DRAWING     a new drawing with a level grid
//                                               surface at z 0 over [0,100]^2
//                                               and a path of the box vehicle
//                                               driven 30 m east from (10,50)
//                                               that names it
//   host_path_drawings path-clearance ROOT DRAWING
//                                               prints each path's clearance
//                                               results: their ground line
//                                               count and whether they still
//                                               hold for the path; exit 0 when
//                                               some path has results
//   host_path_drawings path-drive ROOT DRAWING  prints each driven path's
//                                               vehicle, start, heading,
//                                               where its lead unit ends each
//                                               section and the tolerance of
//                                               a drive to a point; then the
//                                               count of paths
//
// ROOT is the folder the engine's known folders lie under. DRAWING, A and B
// are DXF or KVXD files (told by their extension when written).
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Main.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_sChar.h"
#include "DrawingSettings.h"
#include "EngineRun.h"
#include "LibraryBuilder.h"
#include "Paths.h"
#include "Reports.h"
#include "SpineVehicle.h"
#include "VehicleSelection.h"
#include "drv/DRV_PATH.h"
#include "lib_geom.h"
#include "CorvaldCadEntity.h"
#include "host/common/HOST_ObjectClasses.h"
#include "host/common/HOST_ObjectIds.h"
#include "kovex/kvdbents.h"
#include "host/common/HOST_Services.h"
#include "host/common/HOST_SettingsObject.h"
#include "kovex/host.h"
#include "kovex/kvdb.h"
#include "platform/text.h"

namespace {

using platform::Utf16ToUtf8;
using platform::Utf8ToUtf16;

int Fail(const std::string& why) {
  std::fprintf(stderr, "host_path_drawings: %s\n", why.c_str());
  return 1;
}

bool Save(KvDbDatabase& database, const std::u16string& file) {
  const bool dxf = file.size() >= 4 && platform::AsciiLower(file.substr(file.size() - 4)) == u".dxf";
  const Kv::ErrorStatus saved = database.saveAs(file, dxf ? KvDbSaveFormat::kDxf : KvDbSaveFormat::kKvxd);
  kovex::SetWorkingDatabase(nullptr);
  return saved == Kv::eOk;
}

bool Write(const std::u16string& file) {
  KvDbDatabase database(true);
  kovex::SetWorkingDatabase(&database);
  GetDrawingSettingsFromDatabase(&database, nullptr);
  KvDbLayerTable* layers = nullptr;
  if (database.getLayerTable(layers, Kv::kForWrite) != Kv::eOk) return false;
  auto* layer = new KvDbLayerTableRecord();
  layer->setName(u"PATHS");
  layer->setColor(KvCmColor::fromIndex(1));
  KvDbObjectId layerId;
  layers->add(layerId, layer);
  layer->close();
  layers->close();

  // The path is made as the drive commands make theirs: through the host's
  // path services, with a vehicle, on the layer its layer-name template names
  // ("SWP" and its number).
  database.setClayer(layerId);
  library_builder::Library library;
  const VehicleSelection selection{library.get(),
                                   library_builder::AddTractorSemiTrailer(library.get(), {}, {}).Vehicle->General.ID};
  PathHeader* path = nullptr;
  if (CallService<slot::CreatePathInDrawing>(&path, &selection, 3, 0, 0) != 1 || !path) return false;
  HostInterfaceData& host = path->HostData;
  host.LevelNumber = 12;
  host.LayeringConvention = 3;
  CopyTosChar(__FILE__, __LINE__, &host.Title, u"Eastbound lane");
  CopyTosChar(__FILE__, __LINE__, &host.Comment, u"Checked by the console");
  if (CallService<slot::WritePathToDrawing>(path, 1) != 1) return false;
  if (CallService<slot::ClosePathAfterEdit>(path) != 1) return false;
  return Save(database, file);
}

// A line from (0,0) to (10,0), then a path whose linked entities it is:
// erased with the path (flags 1 and 8).
bool WriteLinked(const std::u16string& file) {
  KvDbDatabase database(true);
  kovex::SetWorkingDatabase(&database);
  GetDrawingSettingsFromDatabase(&database, nullptr);
  KvDbBlockTableRecord* model = nullptr;
  if (kvdbOpenObject(model, database.modelSpaceId(), Kv::kForWrite) != Kv::eOk) return false;
  auto* line = new KvDbLine(KvGePoint3d{0, 0, 0}, KvGePoint3d{10, 0, 0});
  KvDbObjectId lineId;
  const bool appended = model->appendKvDbEntity(lineId, line) == Kv::eOk;
  if (appended) line->close();
  model->close();
  if (!appended) {
    delete line;
    return false;
  }
  library_builder::Library library;
  const VehicleSelection selection{library.get(), library_builder::AddRigidTruck(library.get()).Vehicle->General.ID};
  PathHeader* path = nullptr;
  if (CallService<slot::CreatePathInDrawing>(&path, &selection, 1, 0, 0) != 1 || !path) return false;
  auto* control = AllocateRecord<ControlEntity>(kStructIdControlEntity, __FILE__, __LINE__);
  if (!control) return false;
  control->Flags = 0x1 | 0x8;
  SetCADObjectIdfromObjectId(&control->CADObjectID, lineId);
  AddToLList(control, &path->HostData.ControlEntities);
  if (CallService<slot::WritePathToDrawing>(path, 1) != 1) return false;
  if (CallService<slot::ClosePathAfterEdit>(path) != 1) return false;
  return Save(database, file);
}

// A level grid surface at z 0 over [0,100] x [0,100], then a path of the
// box vehicle driven 30 m east from (10,50) over it, naming the surface.
bool WriteGround(const std::u16string& file) {
  KvDbDatabase database(true);
  kovex::SetWorkingDatabase(&database);
  GetDrawingSettingsFromDatabase(&database, nullptr);
  KvDbBlockTableRecord* model = nullptr;
  if (kvdbOpenObject(model, database.modelSpaceId(), Kv::kForWrite) != Kv::eOk) return false;
  auto* grid = new KvDbGridSurface();
  KvDbObjectId gridId;
  const bool made = grid->setGrid({0, 0, 0}, 10, 10, 11, 11, std::vector<double>(121, 0.0)) == Kv::eOk &&
                    model->appendKvDbEntity(gridId, grid) == Kv::eOk;
  model->close();
  if (!made) {
    delete grid;
    return false;
  }
  grid->close();
  library_builder::Library library;
  const VehicleSelection selection{library.get(), library_builder::AddBoxVehicle(library.get()).Vehicle->General.ID};
  PathHeader* path = nullptr;
  if (CallService<slot::CreatePathInDrawing>(&path, &selection, 1, 0, 0) != 1 || !path) return false;
  const sPoint start{10, 50, 0};
  PositionPathAtPoint(path, &start, 0.0);
  if (PathCommand(path, '`', 0, 0, 40, 50, 0, nullptr) != 1) return false;
  SetCADObjectIdfromObjectId(&path->HostData.SurfaceCADObjectID, gridId);
  if (CallService<slot::WritePathToDrawing>(path, 1) != 1) return false;
  if (CallService<slot::ClosePathAfterEdit>(path) != 1) return false;
  return Save(database, file);
}

// The rigid truck from (0,0) heading east, driven to two targets.
bool WriteTargets(const std::u16string& file) {
  KvDbDatabase database(true);
  kovex::SetWorkingDatabase(&database);
  GetDrawingSettingsFromDatabase(&database, nullptr);
  library_builder::Library library;
  const VehicleSelection selection{library.get(), library_builder::AddRigidTruck(library.get()).Vehicle->General.ID};
  PathHeader* path = nullptr;
  if (CallService<slot::CreatePathInDrawing>(&path, &selection, 1, 0, 0) != 1 || !path) return false;
  const sPoint origin{0, 0, 0};
  PositionPathAtPoint(path, &origin, 0.0);
  if (PathCommand(path, '`', 0, 0, 20, 0, 0, nullptr) != 1 || PathCommand(path, '`', 0, 0, 40, 10, 0, nullptr) != 1)
    return false;
  if (CallService<slot::WritePathToDrawing>(path, 1) != 1) return false;
  if (CallService<slot::ClosePathAfterEdit>(path) != 1) return false;
  return Save(database, file);
}

std::string Fixed(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.3f", std::fabs(value) < 0.0005 ? 0.0 : value);
  return text;
}

// The lead unit's heading at a path's start, degrees in 0..360 (unit angles
// point from front to rear).
double StartHeading(const PathHeader* path) {
  const double heading = (UnitLocationsOf(FirstPoint(path))[0].Angle + kPi) * kRadiansToDegrees;
  return std::fmod(std::fmod(heading, 360.0) + 360.0, 360.0);
}

// Calls `each` with every path record of a drawing's model space; false
// when the drawing does not read.
template <typename Each>
bool ForEachPath(const std::u16string& file, Each each) {
  KvDbDatabase database(false);
  if (database.readDwgFile(file) != Kv::eOk) return false;
  KvDbBlockTableRecord* model = nullptr;
  if (kvdbOpenObject(model, database.modelSpaceId(), Kv::kForRead) != Kv::eOk) return false;
  for (const KvDbObjectId& id : model->entityIds()) {
    swpaPathData* entity = nullptr;
    if (kvdbOpenObject(entity, id, Kv::kForRead) != Kv::eOk) continue;
    if (PathHeader* path = entity->Path()) each(path);
    entity->close();
  }
  model->close();
  return true;
}

// The targets of every path of a drawing, its end and its start heading.
bool PrintTargets(const std::u16string& file) {
  bool any = false;
  const bool read = ForEachPath(file, [&](const PathHeader* path) {
    if (FirstPoint(path)) {
      any = true;
      for (const PathSection* s = FirstSection(path); s; s = NextSection(s))
        std::printf("target %s,%s\n", Fixed(s->RequestedPoint.x).c_str(), Fixed(s->RequestedPoint.y).c_str());
      const sPoint& end = UnitLocationsOf(LastPoint(path))[0].Point;
      std::printf("end %s,%s\n", Fixed(end.x).c_str(), Fixed(end.y).c_str());
      std::printf("heading %s\n", Fixed(StartHeading(path)).c_str());
    }
  });
  return read && any;
}

// The clearance results of each path of a drawing, as read back.
bool PrintClearance(const std::u16string& file) {
  bool any = false;
  const bool read = ForEachPath(file, [&](PathHeader* path) {
    if (path->ClearanceData) {
      any = true;
      std::printf("clearance %d ground lines, %s\n", CountLListElements(&path->ClearanceData->GroundLines),
                  CallService<slot::PathClearanceDataIsValid>(path) == 1 ? "valid" : "not valid");
    }
  });
  return read && any;
}

// The driven path of a drawing: its vehicle, where it starts and its
// heading there, where the lead unit ends each section, and the tolerance
// a drive to a point ends within (all in drawing units, degrees).
bool PrintDrive(const std::u16string& file) {
  int paths = 0;
  const bool read = ForEachPath(file, [&](const PathHeader* path) {
    if (FirstPoint(path)) {
      ++paths;
      std::printf("vehicle %s\n", path->SpineVehicle ? Utf16ToUtf8(path->SpineVehicle->VehicleName).c_str() : "none");
      const sPoint& start = UnitLocationsOf(FirstPoint(path))[0].Point;
      std::printf("start %s,%s\n", Fixed(start.x).c_str(), Fixed(start.y).c_str());
      std::printf("heading %s\n", Fixed(StartHeading(path)).c_str());
      for (const PathSection* s = FirstSection(path); s; s = NextSection(s)) {
        const PathPoint* last = nullptr;
        for (const PathPoint* p = FirstPoint(path); p; p = static_cast<const PathPoint*>(p->Header.Next))
          if (p->Section == s) last = p;
        if (!last) continue;
        const sPoint& end = UnitLocationsOf(last)[0].Point;
        std::printf("section-end %s,%s\n", Fixed(end.x).c_str(), Fixed(end.y).c_str());
      }
      const PathModel* model = LastModel(path);
      std::printf("tolerance %s\n", Fixed(model ? model->MaxDriveToErrorInDU : 0).c_str());
    }
  });
  if (!read) return false;
  std::printf("paths %d\n", paths);
  return paths > 0;
}

// The outlines listed on the drawing's paths: for each outline report, the
// distance from the start (drawing units) of each outline placed on it.
bool PrintOutlines(const std::u16string& file) {
  int paths = 0;
  const bool read = ForEachPath(file, [&](const PathHeader* path) {
    ++paths;
    for (auto* report = static_cast<const MainReport*>(path->MainReports.Head); report;
         report = static_cast<const MainReport*>(report->Header.Next))
      for (auto* sub = static_cast<const SubReport_Header*>(report->SubReports.Head); sub;
           sub = static_cast<const SubReport_Header*>(sub->Header.Next))
        for (auto* o = static_cast<const SubReportDiscreteOffset*>(sub->DiscreteOffsets.Head); o;
             o = static_cast<const SubReportDiscreteOffset*>(o->Header.Next))
          std::printf("outline %d %s\n", sub->Header.StructID, Fixed(o->DiscreteOffset * PathScale(path)).c_str());
  });
  if (!read) return false;
  std::printf("paths %d\n", paths);
  return paths > 0;
}

// The path record of a drawing as one line of text; empty when the drawing
// does not read or holds no path with a record.
std::u16string PathRecordText(const std::u16string& file) {
  KvDbDatabase database(false);
  if (database.readDwgFile(file) != Kv::eOk) return {};
  KvDbBlockTableRecord* model = nullptr;
  if (kvdbOpenObject(model, database.modelSpaceId(), Kv::kForRead) != Kv::eOk) return {};
  std::u16string text;
  for (const KvDbObjectId& id : model->entityIds()) {
    swpaPathData* path = nullptr;
    if (kvdbOpenObject(path, id, Kv::kForRead) != Kv::eOk) continue;
    if (path->CoreRecord) {
      const HostInterfaceData& host = path->CoreRecord->HostData;
      text = path->layer() + u"|" + Utf8ToUtf16(std::to_string(host.ID)) + u"|" +
             Utf8ToUtf16(std::to_string(host.LevelNumber)) + u"|" + Utf8ToUtf16(std::to_string(host.LayeringConvention)) +
             u"|" + sCharPtr(host.Title) + u"|" + sCharPtr(host.Comment);
    }
    path->close();
  }
  model->close();
  return text;
}

// Every path of a drawing's model space, in drawing order: a short line to
// show and the full text that two equal paths share (layer, vehicle, each
// point's unit locations to the last bit, the reports with their flags).
struct PathText {
  std::string Summary;
  std::string Full;
};

std::string Exact(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

std::vector<PathText> PathTexts(const std::u16string& file) {
  std::vector<PathText> paths;
  KvDbDatabase database(false);
  if (database.readDwgFile(file) != Kv::eOk) return paths;
  KvDbBlockTableRecord* model = nullptr;
  if (kvdbOpenObject(model, database.modelSpaceId(), Kv::kForRead) != Kv::eOk) return paths;
  for (const KvDbObjectId& id : model->entityIds()) {
    swpaPathData* entity = nullptr;
    if (kvdbOpenObject(entity, id, Kv::kForRead) != Kv::eOk) continue;
    if (const PathHeader* path = entity->Path()) {
      PathText text;
      const std::string vehicle = path->SpineVehicle ? Utf16ToUtf8(path->SpineVehicle->VehicleName) : "";
      std::string reports;
      for (auto* report = static_cast<const MainReport*>(path->MainReports.Head); report;
           report = static_cast<const MainReport*>(report->Header.Next))
        reports += (reports.empty() ? "" : ", ") + Utf16ToUtf8(sCharPtr(report->Title)) + " (flags " +
                   std::to_string(report->Flags) + ")";
      int32_t points = 0;
      const int32_t units = UnitCountOf(path);
      for (const PathPoint* point = FirstPoint(path); point; point = NextPoint(point)) {
        ++points;
        const UnitLocation* locations = UnitLocationsOf(point);
        for (int32_t unit = 0; unit <= units; ++unit)
          text.Full += Exact(locations[unit].Point.x) + "," + Exact(locations[unit].Point.y) + "," +
                       Exact(locations[unit].Angle) + ";";
        text.Full += "\n";
      }
      text.Summary = Utf16ToUtf8(entity->layer()) + "|" + vehicle + "|" + std::to_string(units) + " units|" +
                     std::to_string(points) + " points|" + reports;
      text.Full = text.Summary + "\n" + text.Full;
      paths.push_back(std::move(text));
    }
    entity->close();
  }
  model->close();
  return paths;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return Fail("usage: write ROOT DRAWING | linked ROOT DRAWING | targets ROOT DRAWING | path-targets ROOT DRAWING | path-drive ROOT DRAWING | ground ROOT DRAWING | path-clearance ROOT DRAWING | "
                "outlines ROOT DRAWING | compare ROOT A B | same-paths ROOT A B");
  const std::string mode = argv[1];
  testing_support::FakeServices services;
  if (testing_support::StartTestEngine(argv[2]) != 1) return Fail("no engine");
  RegisterDbxClasses();
  int result = 0;
  if (mode == "write") {
    if (!Write(Utf8ToUtf16(argv[3]))) result = Fail("the drawing was not written");
  } else if (mode == "targets") {
    if (!WriteTargets(Utf8ToUtf16(argv[3]))) result = Fail("the drawing was not written");
  } else if (mode == "ground") {
    if (!WriteGround(Utf8ToUtf16(argv[3]))) result = Fail("the drawing was not written");
  } else if (mode == "path-clearance") {
    if (!PrintClearance(Utf8ToUtf16(argv[3]))) result = Fail("the drawing holds no path with clearance results");
  } else if (mode == "path-drive") {
    if (!PrintDrive(Utf8ToUtf16(argv[3]))) result = Fail("the drawing holds no driven path");
  } else if (mode == "outlines") {
    if (!PrintOutlines(Utf8ToUtf16(argv[3]))) result = Fail("the drawing holds no path");
  } else if (mode == "path-targets") {
    if (!PrintTargets(Utf8ToUtf16(argv[3]))) result = Fail("the drawing holds no driven path");
  } else if (mode == "linked") {
    if (!WriteLinked(Utf8ToUtf16(argv[3]))) result = Fail("the drawing was not written");
  } else if (mode == "compare" && argc >= 5) {
    const std::u16string a = PathRecordText(Utf8ToUtf16(argv[3]));
    const std::u16string b = PathRecordText(Utf8ToUtf16(argv[4]));
    std::printf("%s\n%s\n", Utf16ToUtf8(a).c_str(), Utf16ToUtf8(b).c_str());
    if (a.empty() || a != b) result = Fail("the path records differ or are missing");
  } else if (mode == "same-paths" && argc >= 5) {
    const std::vector<PathText> a = PathTexts(Utf8ToUtf16(argv[3]));
    const std::vector<PathText> b = PathTexts(Utf8ToUtf16(argv[4]));
    for (const PathText& path : a) std::printf("%s\n", path.Summary.c_str());
    bool same = !a.empty() && a.size() == b.size();
    for (size_t i = 0; same && i < a.size(); ++i) same = a[i].Full == b[i].Full;
    if (!same) result = Fail("the paths differ or are missing");
  } else {
    result = Fail("unknown mode " + mode);
  }
  UnregisterDbxClasses();
  ShutDown();
  return result;
}
