// host_parking_row_drawings: writes a drawing that holds a parking row of
// the object enabler, and compares the row records of two drawings, for the
// console's demand-loading checks.
//
//   host_parking_row_drawings write ROOT DRAWING     a new drawing whose pool
//                                                     holds the built-in
//                                                     default standard, with
//                                                     one row laid out by it
//   host_parking_row_drawings compare ROOT A B       exit 0 when both drawings
//                                                     hold one row with the
//                                                     same record; prints it
//   host_parking_row_drawings laid-out ROOT DRAWING  exit 0 when every row of
//                                                     the drawing holds the
//                                                     bays, numbers and
//                                                     polygons that the engine
//                                                     computes for it now;
//                                                     prints a line a row
//   host_parking_row_drawings row-start ROOT DRAWING prints each row's title
//                                                     and first vertex
//   host_parking_row_drawings row-shape ROOT DRAWING prints the number of
//                                                     rows and each row's
//                                                     vertices and enabled
//                                                     sides
//   host_parking_row_drawings row-sides-picture ROOT DRAWING PICTURE
//                                                     exit 0 when the picture
//                                                     of a drawing's one row
//                                                     shows its first bay's
//                                                     side line inked and the
//                                                     same place mirrored
//                                                     across the row white
//   host_parking_row_drawings row-picture ROOT DRAWING PICTURE
//                                                     exit 0 when the picture
//                                                     the console plotted of
//                                                     the example drawing
//                                                     shows row A's first side
//                                                     line in its colour and
//                                                     a bay's middle white
//
// ROOT is the folder the engine's known folders lie under. DRAWING, A and B
// are DXF or KVXD files (told by their extension when written).
#include <cstdio>
#include <filesystem>
#include <string>

#include "clay/CLAY_Main.h"
#include "clay/CLAY_sChar.h"
#include "DrawingSettings.h"
#include "EngineRun.h"
#include "host/common/HOST_ObjectClasses.h"
#include "host/common/HOST_Services.h"
#include "host/common/HOST_SettingsObject.h"
#include "kovex/host.h"
#include "kovex/kvdb.h"
#include "kovex/kvdbents.h"
#include "Parking.h"
#include "platform/text.h"
#include "prk/PRK_ParkingRow.h"
#include "Slots.h"
#include "tests/host/drawings/PlotPicture.h"

namespace {

using platform::Utf16ToUtf8;
using platform::Utf8ToUtf16;

int Fail(const std::string& why) {
  std::fprintf(stderr, "host_parking_row_drawings: %s\n", why.c_str());
  return 1;
}

void SetText(sChar** text, const char16_t* value) { CopyTosChar(__FILE__, __LINE__, text, value); }

// Three vertices (the second starts an arc), a special bay, a bay on each
// side of the first segment and two hatched polygons.
bool FillRow(ParkingRowDetails* row, ParkingLayoutStandard* standard) {
  if (AssignParkingRowStandard(row, standard) != 1) return false;
  SetText(&row->HostData.Title, u"North row");
  const double bulges[] = {0, 0.4, 0};
  ParkingVertexDetails* first = nullptr;
  for (int32_t i = 0; i < 3; ++i) {
    ParkingVertexDetails* vertex = CreateParkingVertexDetails(row);
    if (!vertex) return false;
    if (!first) first = vertex;
    vertex->Number = i + 1;
    vertex->Point = {20.0 * i, 5.0 * i, 0};
    vertex->Bulge = bulges[i];
  }
  ParkingSpecialBayDetails* special = CreateParkingSpecialBayDetails(row);
  if (!special) return false;
  special->BayType = static_cast<ParkingLayoutStandardBayType*>(standard->BayTypes.Tail);
  special->VertexNumber = 1;
  special->BayNumber = 2;
  special->Side = 0;
  for (int32_t side = 0; side < 2; ++side) {
    ParkingBayDetails* bay = CreateParkingBayDetails(row);
    if (!bay) return false;
    bay->Vertex = first;
    bay->Side = &row->Sides[side];
    bay->BayType = standard->DefaultBayType;
    bay->Number = side + 1;
    bay->VertexBayNumber = 1;
    bay->SideLines[0] = {4.8, 0, 0, 1.5707963267948966, {1, 2.4 * side, 0}};
  }
  for (int32_t p = 0; p < 2; ++p) {
    ParkingPolygonDetails* polygon = CreateParkingPolygonDetails(row);
    if (!polygon) return false;
    polygon->Flags = kParkingPolygonHatch;
    polygon->HatchGap = 500000;
    polygon->HatchAngle = 45000;
    for (int32_t i = 0; i < 4; ++i)
      if (ParkingPolygonVertex* vertex = CreateParkingPolygonVertex(polygon))
        vertex->Point = {10.0 * p + (i % 2), 1.0 * (i / 2), 0};
  }
  return UpdateParkingRowStandardReferences(row) == 1;
}

bool Write(const std::u16string& file) {
  KvDbDatabase database(true);
  kovex::SetWorkingDatabase(&database);
  DrawingSettings* settings = GetDrawingSettingsFromDatabase(&database, nullptr);
  if (!settings || !settings->ParkingStandardPool) return false;
  ParkingLayoutStandard* standard = NewParkingLayoutStandard(settings->ParkingStandardPool, nullptr, settings, nullptr);
  ParkingRowDetails* row = nullptr;
  if (!standard || CreateParkingRow(0, settings, &row) != 1 || !FillRow(row, standard)) return false;
  auto* entity = new swpaParkingData();
  KvDbBlockTableRecord* model = nullptr;
  if (kvdbOpenObject(model, database.modelSpaceId(), Kv::kForWrite) != Kv::eOk) return false;
  KvDbObjectId id;
  const bool appended = model->appendKvDbEntity(id, entity) == Kv::eOk;
  model->close();
  if (!appended) {
    delete entity;
    return false;
  }
  entity->AdoptRecord(reinterpret_cast<CorvaldCadEntity*>(row), &database);
  entity->close();
  const bool dxf = file.size() >= 4 && platform::AsciiLower(file.substr(file.size() - 4)) == u".dxf";
  const Kv::ErrorStatus saved = database.saveAs(file, dxf ? KvDbSaveFormat::kDxf : KvDbSaveFormat::kKvxd);
  kovex::SetWorkingDatabase(nullptr);
  return saved == Kv::eOk;
}

std::string Number(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// The row record of a drawing as text, or empty when the drawing does not
// read or holds no row with a record.
std::string RowRecordText(const std::u16string& file) {
  KvDbDatabase database(false);
  if (database.readDwgFile(file) != Kv::eOk) return {};
  KvDbBlockTableRecord* model = nullptr;
  if (kvdbOpenObject(model, database.modelSpaceId(), Kv::kForRead) != Kv::eOk) return {};
  std::string text;
  int32_t rows = 0;
  for (const KvDbObjectId& id : model->entityIds()) {
    swpaParkingData* entity = nullptr;
    if (kvdbOpenObject(entity, id, Kv::kForRead) != Kv::eOk) continue;
    const auto* row = reinterpret_cast<const ParkingRowDetails*>(entity->CoreRecord);
    if (row) {
      ++rows;
      text += Utf16ToUtf8(sCharPtr(row->HostData.Title)) + "|standard " +
              (row->Standard ? Utf16ToUtf8(sCharPtr(row->Standard->Name)) : std::string("none")) + " " +
              std::to_string(row->ParkingStandardID) + "|footpath " + std::to_string(row->FootPathWidth);
      for (const ParkingSideDetails& side : row->Sides)
        text += "|side " + std::to_string(side.SideDetailsID) + " " +
                (side.BayType ? Utf16ToUtf8(sCharPtr(side.BayType->Name)) : std::string("-")) + " " +
                std::to_string(side.Enabled) + " " + std::to_string(side.StartCurbAngle);
      for (void* item = row->Vertices.Head; item; item = HeaderOf(item)->Next) {
        const auto* vertex = static_cast<const ParkingVertexDetails*>(item);
        text += "|vertex " + std::to_string(vertex->Number) + " " + Number(vertex->Point.x) + "," +
                Number(vertex->Point.y) + " " + Number(vertex->Bulge) + " " + std::to_string(vertex->IslandData.Flags);
      }
      for (void* item = row->SpecialBays.Head; item; item = HeaderOf(item)->Next) {
        const auto* special = static_cast<const ParkingSpecialBayDetails*>(item);
        text += "|special " + (special->BayType ? Utf16ToUtf8(sCharPtr(special->BayType->Name)) : std::string("-")) +
                " " + std::to_string(special->VertexNumber) + " " + std::to_string(special->BayNumber);
      }
      for (void* item = row->Bays.Head; item; item = HeaderOf(item)->Next) {
        const auto* bay = static_cast<const ParkingBayDetails*>(item);
        text += "|bay " + std::to_string(bay->Number) + " vertex " +
                std::to_string(bay->Vertex ? bay->Vertex->Number : 0) + " side " +
                std::to_string(bay->Side ? bay->Side->SideDetailsID : -1) + " " +
                Number(bay->SideLines[0].Length) + " " + Number(bay->SideLines[0].Point.y);
      }
      for (void* item = row->Polygons.Head; item; item = HeaderOf(item)->Next) {
        const auto* polygon = static_cast<const ParkingPolygonDetails*>(item);
        text += "|polygon " + std::to_string(polygon->Flags) + " " + std::to_string(polygon->HatchAngle) + " " +
                std::to_string(CountLListElements(&polygon->Vertices));
      }
    }
    entity->close();
  }
  model->close();
  return rows == 1 ? text : std::string();
}

std::string Fixed(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.4f", value);
  return text;
}

// The calculated content of a row: its bays with their numbers and side
// lines, and its polygons with their points, to 0.1 mm.
std::string CalculatedText(const ParkingRowDetails* row) {
  std::string text;
  for (void* item = row->Bays.Head; item; item = HeaderOf(item)->Next) {
    const auto* bay = static_cast<const ParkingBayDetails*>(item);
    text += "bay " + std::to_string(bay->Number) + " " + std::to_string(bay->VertexBayNumber) + " " +
            std::to_string(bay->Side ? bay->Side->SideDetailsID : -1);
    for (const ParkingBaySideLine& line : bay->SideLines)
      text += " " + Fixed(line.Point.x) + "," + Fixed(line.Point.y) + " " + Fixed(line.Length) + " " +
              std::to_string(line.SafetyZoneShaired);
    text += "\n";
  }
  for (void* item = row->Polygons.Head; item; item = HeaderOf(item)->Next) {
    const auto* polygon = static_cast<const ParkingPolygonDetails*>(item);
    text += "polygon " + std::to_string(polygon->Flags);
    for (void* v = polygon->Vertices.Head; v; v = HeaderOf(v)->Next) {
      const sPoint& p = static_cast<const ParkingPolygonVertex*>(v)->Point;
      text += " " + Fixed(p.x) + "," + Fixed(p.y);
    }
    text += "\n";
  }
  return text;
}

// Checks every row of the drawing against a recalculation of it; prints
// "TITLE: N bays, side 0 A-B, side 1 C-D, P polygons" for each row.
bool LaidOut(const std::u16string& file) {
  KvDbDatabase database(false);
  if (database.readDwgFile(file) != Kv::eOk) return false;
  kovex::SetWorkingDatabase(&database);
  KvDbBlockTableRecord* model = nullptr;
  if (kvdbOpenObject(model, database.modelSpaceId(), Kv::kForRead) != Kv::eOk) return false;
  bool ok = true;
  int32_t rows = 0;
  for (const KvDbObjectId& id : model->entityIds()) {
    swpaParkingData* entity = nullptr;
    if (kvdbOpenObject(entity, id, Kv::kForWrite) != Kv::eOk) continue;
    auto* row = reinterpret_cast<ParkingRowDetails*>(entity->CoreRecord);
    if (row) {
      ++rows;
      const std::string filed = CalculatedText(row);
      RecalcParkingRow(row);
      const std::string computed = CalculatedText(row);
      int32_t bays = 0;
      int32_t first[2] = {0, 0};
      int32_t last[2] = {0, 0};
      for (void* item = row->Bays.Head; item; item = HeaderOf(item)->Next, ++bays) {
        const auto* bay = static_cast<const ParkingBayDetails*>(item);
        const int32_t side = bay->Side ? bay->Side->SideDetailsID : 0;
        if (first[side] == 0) first[side] = bay->Number;
        last[side] = bay->Number;
      }
      std::printf("%s: %d bays, side 0 %d-%d, side 1 %d-%d, %d polygons\n",
                  Utf16ToUtf8(sCharPtr(row->HostData.Title)).c_str(), bays, first[0], last[0], first[1], last[1],
                  CountLListElements(&row->Polygons));
      if (filed.empty() || filed != computed) {
        std::printf("filed:\n%s\ncomputed:\n%s\n", filed.c_str(), computed.c_str());
        ok = false;
      }
    }
    entity->close();
  }
  model->close();
  kovex::SetWorkingDatabase(nullptr);
  return ok && rows > 0;
}

// Calls `visit` with every row of the drawing's model space.
template <typename Visit>
bool ForEachRow(KvDbDatabase& database, Visit visit) {
  KvDbBlockTableRecord* model = nullptr;
  if (kvdbOpenObject(model, database.modelSpaceId(), Kv::kForRead) != Kv::eOk) return false;
  for (const KvDbObjectId& id : model->entityIds()) {
    swpaParkingData* entity = nullptr;
    if (kvdbOpenObject(entity, id, Kv::kForRead) != Kv::eOk) continue;
    if (auto* row = reinterpret_cast<ParkingRowDetails*>(entity->CoreRecord)) visit(row);
    entity->close();
  }
  model->close();
  return true;
}

bool RowStarts(const std::u16string& file) {
  KvDbDatabase database(false);
  if (database.readDwgFile(file) != Kv::eOk) return false;
  kovex::SetWorkingDatabase(&database);
  int32_t rows = 0;
  ForEachRow(database, [&](ParkingRowDetails* row) {
    const auto* first = static_cast<const ParkingVertexDetails*>(row->Vertices.Head);
    if (!first) return;
    ++rows;
    std::printf("%s starts at %s,%s\n", Utf16ToUtf8(sCharPtr(row->HostData.Title)).c_str(), Fixed(first->Point.x).c_str(),
                Fixed(first->Point.y).c_str());
  });
  kovex::SetWorkingDatabase(nullptr);
  return rows > 0;
}

// Row A of the example runs east from (0,0) with bays of 2.4 m by 4.8 m on
// both sides: its first drawn side line (the first bay's second) shows the
// marking's colour, the middle of the bay is white page.
int CheckPicture(const std::filesystem::path& drawing, const std::filesystem::path& pictureFile,
                 const std::filesystem::path& scratch) {
  using plot_picture::Point;
  KvDbDatabase database(false);
  if (database.readDwgFile(Utf8ToUtf16(drawing.string())) != Kv::eOk) return Fail("the drawing does not read");
  kovex::SetWorkingDatabase(&database);
  const kovex::PlotWindow window = plot_picture::ConsoleWindow(database, scratch);
  Point sideLine{};
  Point middle{};
  uint32_t colour = 0;
  bool found = false;
  ForEachRow(database, [&](ParkingRowDetails* row) {
    if (found || Utf16ToUtf8(sCharPtr(row->HostData.Title)) != "Row A") return;
    const auto* bay = static_cast<const ParkingBayDetails*>(row->Bays.Head);
    const ParkingLayoutStandardBayType* type = bay ? bay->BayType : nullptr;
    if (!type || !type->BayMarking) return;
    // The first side line drawn: the bay's second, as the end island's edge
    // stands in for its first.
    const ParkingBaySideLine& line = bay->SideLines[1];
    const double along = line.Length / 2;
    sideLine = {line.Point.x + along * std::cos(line.Angle), line.Point.y + along * std::sin(line.Angle)};
    const ParkingBaySideLine& other = bay->SideLines[0];
    middle = {(line.Point.x + other.Point.x) / 2 + along * std::cos(line.Angle),
              (line.Point.y + other.Point.y) / 2 + along * std::sin(line.Angle)};
    // The engine packs colours red in the low byte; the picture's pixels
    // carry red in the high byte.
    const auto packed = static_cast<uint32_t>(type->BayMarking->GlobalAttribs.Attributes.RGB);
    colour = ((packed & 0xFF) << 16) | (packed & 0xFF00) | ((packed >> 16) & 0xFF);
    found = true;
  });
  kovex::SetWorkingDatabase(nullptr);
  if (window.empty || !found) return Fail("the drawing draws nothing or holds no row A");
  const plot_picture::Picture picture(pictureFile.string());
  if (!picture.Read() || !plot_picture::HasWindowSize(picture, window))
    return Fail("the picture does not read or is not the size of the plot's window");
  // A thin line that falls across two pixels shows as the colour blended
  // with the page in both: ink of the marking's colour counts.
  const int coloured = plot_picture::PixelsAround(picture, window, sideLine, 2, [&](uint32_t pixel) {
    return plot_picture::InkOf(pixel, colour);
  });
  const int ink = plot_picture::InkAround(picture, window, middle, 2);

  std::printf("first side line: %d pixels of 0x%06x; middle of the bay: %d inked pixels\n", coloured,
              static_cast<unsigned>(colour), ink);
  if (coloured == 0) return Fail("the first side line is not drawn in its colour");
  if (ink != 0) return Fail("the middle of the bay is not white");
  return 0;
}

// "rows N", then per row "row x,y x,y ... sides E0 E1".
bool RowShapes(const std::u16string& file) {
  KvDbDatabase database(false);
  if (database.readDwgFile(file) != Kv::eOk) return false;
  kovex::SetWorkingDatabase(&database);
  int32_t rows = 0;
  std::string text;
  ForEachRow(database, [&](ParkingRowDetails* row) {
    ++rows;
    text += "row";
    for (auto* v = static_cast<const ParkingVertexDetails*>(row->Vertices.Head); v;
         v = static_cast<const ParkingVertexDetails*>(v->Header.Next))
      text += " " + Fixed(v->Point.x) + "," + Fixed(v->Point.y);
    text += " sides " + std::to_string(row->Sides[0].Enabled) + " " + std::to_string(row->Sides[1].Enabled) + "\n";
  });
  kovex::SetWorkingDatabase(nullptr);
  std::printf("rows %d\n%s", rows, text.c_str());
  return true;
}

// The first bay's drawn side line of the drawing's one row is inked; its
// mirror image across the row's first segment is white page.
int CheckSidesPicture(const std::filesystem::path& drawing, const std::filesystem::path& pictureFile,
                      const std::filesystem::path& scratch) {
  using plot_picture::Point;
  KvDbDatabase database(false);
  if (database.readDwgFile(Utf8ToUtf16(drawing.string())) != Kv::eOk) return Fail("the drawing does not read");
  kovex::SetWorkingDatabase(&database);
  const kovex::PlotWindow window = plot_picture::ConsoleWindow(database, scratch);
  Point onLine{};
  Point mirrored{};
  bool found = false;
  ForEachRow(database, [&](ParkingRowDetails* row) {
    const auto* bay = static_cast<const ParkingBayDetails*>(row->Bays.Head);
    const auto* first = static_cast<const ParkingVertexDetails*>(row->Vertices.Head);
    const auto* second = first ? static_cast<const ParkingVertexDetails*>(first->Header.Next) : nullptr;
    if (found || !bay || !second) return;
    const ParkingBaySideLine& line = bay->SideLines[1];
    const double along = line.Length / 2;
    onLine = {line.Point.x + along * std::cos(line.Angle), line.Point.y + along * std::sin(line.Angle)};
    // Mirrored across the line through the first two vertices.
    const double dx = second->Point.x - first->Point.x, dy = second->Point.y - first->Point.y;
    const double length2 = dx * dx + dy * dy;
    const double t = ((onLine.x - first->Point.x) * dx + (onLine.y - first->Point.y) * dy) / length2;
    const Point foot{first->Point.x + t * dx, first->Point.y + t * dy};
    mirrored = {2 * foot.x - onLine.x, 2 * foot.y - onLine.y};
    found = length2 > 0;
  });
  kovex::SetWorkingDatabase(nullptr);
  if (window.empty || !found) return Fail("the drawing draws nothing or holds no row with bays");
  const plot_picture::Picture picture(pictureFile.string());
  if (!picture.Read() || !plot_picture::HasWindowSize(picture, window))
    return Fail("the picture does not read or is not the size of the plot's window");
  const int inked = plot_picture::InkAround(picture, window, onLine, 2);
  const int across = plot_picture::InkAround(picture, window, mirrored, 2);
  std::printf("bay side line at %.3f,%.3f: %d inked pixels; across the row at %.3f,%.3f: %d\n", onLine.x, onLine.y,
              inked, mirrored.x, mirrored.y, across);
  if (inked == 0) return Fail("the bay's side line is not drawn");
  if (across != 0) return Fail("the other side of the row is not white");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return Fail("usage: write ROOT DRAWING | compare ROOT A B | laid-out ROOT DRAWING");
  const std::string mode = argv[1];
  testing_support::FakeServices services;
  if (testing_support::StartTestEngine(argv[2]) != 1) return Fail("no engine");
  RegisterDbxClasses();
  int result = 0;
  if (mode == "write") {
    if (!Write(Utf8ToUtf16(argv[3]))) result = Fail("the drawing was not written");
  } else if (mode == "laid-out") {
    if (!LaidOut(Utf8ToUtf16(argv[3]))) result = Fail("the rows are not as the engine lays them out");
  } else if (mode == "row-start") {
    if (!RowStarts(Utf8ToUtf16(argv[3]))) result = Fail("the drawing holds no row");
  } else if (mode == "row-shape") {
    if (!RowShapes(Utf8ToUtf16(argv[3]))) result = Fail("the drawing does not read");
  } else if (mode == "row-sides-picture" && argc >= 5) {
    result = CheckSidesPicture(argv[3], argv[4], std::filesystem::path(argv[2]));
  } else if (mode == "row-picture" && argc >= 5) {
    result = CheckPicture(argv[3], argv[4], std::filesystem::path(argv[2]));
  } else if (mode == "compare" && argc >= 5) {
    const std::string a = RowRecordText(Utf8ToUtf16(argv[3]));
    const std::string b = RowRecordText(Utf8ToUtf16(argv[4]));
    std::printf("%s\n%s\n", a.c_str(), b.c_str());
    if (a.empty() || a != b) result = Fail("the row records differ or are missing");
  } else {
    result = Fail("unknown mode " + mode);
  }
  UnregisterDbxClasses();
  ShutDown();
  return result;
}
