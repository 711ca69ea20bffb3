// host_stand_drawings: the airport stands of drawings, for the console's
// checks of the example stand drawing.
//
//   host_stand_drawings same-stand ROOT A B    exit 0 when both drawings hold
//                                               one stand each with the same
//                                               record (every value the
//                                               stand files); prints one line
//                                               on the stand of A
//   host_stand_drawings stand-line ROOT A      prints the first centre line
//                                               of A's stand: "line X,Y
//                                               length L offset O" (its
//                                               start, length and first stop
//                                               point's offset, 3 decimals)
//   host_stand_drawings stand-picture ROOT A P exit 0 when the picture P that
//                                               the console plotted of A
//                                               shows the stand: the origin
//                                               circle, the centre line, the
//                                               stop line's label, the
//                                               tunnel's edges up to the cab
//                                               and the outer service ring
//                                               inked, the page between them
//                                               white
//
// ROOT is the folder the engine's known folders lie under. A and B are DXF
// or KVXD files.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "AirportStands.h"
#include "EngineRun.h"
#include "clay/CLAY_Main.h"
#include "clay/CLAY_sChar.h"
#include "host/common/HOST_Services.h"
#include "host/common/HOST_ObjectClasses.h"
#include "kovex/host.h"
#include "kovex/kvdb.h"
#include "tests/host/drawings/PlotPicture.h"
#include "platform/text.h"
#include "tests/db/StreamTestSupport.h"

namespace {

using platform::Utf16ToUtf8;
using platform::Utf8ToUtf16;

int Fail(const std::string& why) {
  std::fprintf(stderr, "host_stand_drawings: %s\n", why.c_str());
  return 1;
}

int32_t Count(const LinkedList& list) {
  int32_t count = 0;
  for (const void* item = list.Head; item; item = HeaderOf(item)->Next) ++count;
  return count;
}

std::string Metres(int32_t micrometres) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", micrometres / 1e6);
  return text;
}

// The stands of a drawing's model space: a line on each, and its record set
// as the stand files it.
struct StandRecord {
  std::string Summary;
  std::vector<uint8_t> Bytes;
};

std::vector<StandRecord> Stands(const std::u16string& file) {
  std::vector<StandRecord> stands;
  KvDbDatabase database(false);
  if (database.readDwgFile(file) != Kv::eOk) return stands;
  KvDbBlockTableRecord* model = nullptr;
  if (kvdbOpenObject(model, database.modelSpaceId(), Kv::kForRead) != Kv::eOk) return stands;
  for (const KvDbObjectId& id : model->entityIds()) {
    swpaAirportStand* entity = nullptr;
    if (kvdbOpenObject(entity, id, Kv::kForRead) != Kv::eOk) continue;
    if (AirportStand* stand = entity->Stand()) {
      StandRecord record;
      record.Summary = Utf16ToUtf8(sCharString(stand->HostData.Title)) + "|" +
                       std::to_string(Count(stand->Bridges)) + " bridges";
      for (const void* item = stand->Bridges.Head; item; item = HeaderOf(item)->Next) {
        const auto* bridge = static_cast<const AirportStandBoardingBridge*>(item);
        record.Summary += " (" + Utf16ToUtf8(sCharString(bridge->Definition.Name)) + ", " +
                          std::to_string(Count(bridge->Definition.Legs)) + " legs, " +
                          std::to_string(UsedPoseSlots(bridge->Poses)) + " poses)";
      }
      int32_t stops = 0;
      for (const void* line = stand->CentreLines.Head; line; line = HeaderOf(line)->Next)
        stops += Count(static_cast<const AirportStandCentreLine*>(line)->StopPoints);
      record.Summary += "|" + std::to_string(Count(stand->CentreLines)) + " centre lines|" + std::to_string(stops) +
                        " stop points|" + std::to_string(Count(stand->Services)) + " services";
      for (const void* item = stand->Services.Head; item; item = HeaderOf(item)->Next) {
        const auto* s = static_cast<const AirportStandService*>(item);
        record.Summary += " (" + Metres(s->MinDistance) + ", " + Metres(s->MinWarningDistance) + ", " +
                          Metres(s->MaxWarningDistance) + ", " + Metres(s->MaxDistance) + " m)";
      }
      stream_test::BufferWriter out(30720, 0);
      if (WriteAirportStandToStream(&out.writer, u"AirportStand", stand) == 1) record.Bytes = out.Finish();
      stands.push_back(std::move(record));
    }
    entity->close();
  }
  model->close();
  return stands;
}

}  // namespace

// The first centre line of the drawing's stands as "line X,Y length L
// offset O"; empty when there is none.
std::string FirstLine(const std::u16string& file) {
  KvDbDatabase database(false);
  if (database.readDwgFile(file) != Kv::eOk) return {};
  KvDbBlockTableRecord* model = nullptr;
  if (kvdbOpenObject(model, database.modelSpaceId(), Kv::kForRead) != Kv::eOk) return {};
  std::string text;
  for (const KvDbObjectId& id : model->entityIds()) {
    swpaAirportStand* entity = nullptr;
    if (kvdbOpenObject(entity, id, Kv::kForRead) != Kv::eOk) continue;
    const AirportStand* stand = entity->Stand();
    const auto* line = stand ? static_cast<const AirportStandCentreLine*>(stand->CentreLines.Head) : nullptr;
    if (line && text.empty()) {
      const auto* stop = static_cast<const AirportStandStopPoint*>(line->StopPoints.Head);
      char buffer[160];
      std::snprintf(buffer, sizeof buffer, "line %.3f,%.3f length %.3f offset %.3f", line->Location.x,
                    line->Location.y, line->Length, stop ? stop->Offset : -1.0);
      text = buffer;
    }
    entity->close();
  }
  model->close();
  return text;
}

int CheckPicture(const std::filesystem::path& drawing, const std::filesystem::path& pictureFile,
                 const std::filesystem::path& scratch) {
  using plot_picture::InkAround;
  using plot_picture::Point;
  KvDbDatabase database(false);
  if (database.readDwgFile(Utf8ToUtf16(drawing.string())) != Kv::eOk) return Fail("the drawing does not read");
  kovex::SetWorkingDatabase(&database);
  const kovex::PlotWindow window = plot_picture::ConsoleWindow(database, scratch);
  kovex::SetWorkingDatabase(nullptr);
  if (window.empty) return Fail("the drawing draws nothing");
  const plot_picture::Picture picture(pictureFile.string());
  if (!picture.Read() || !plot_picture::HasWindowSize(picture, window))
    return Fail("the picture does not read or is not the size of the plot's window");
  // The example stand: its origin circle of radius 2/3 m, the centre line
  // along x = 30 m, the service at (40,10) with its outer ring of 20 m; the
  // page 7.5 m east of the service lies between its 5 and 10 m rings. The
  // stop line at (30,10) across the line northwards carries its label
  // "Stop 1" along it, 1 m high and centred 3 m west of the stop. The
  // bridge runs east from the origin along y = 0: the telescopic tunnel to
  // 19 m, the cab leg's tunnel, 2.2 m wide, on to 22 m and the buffer's to
  // the cab at 23 m; beyond their edges the page shows.
  struct Probe {
    const char* name;
    Point at;
    bool ink;
    int radius = 2;  // pixels
  };
  const Probe probes[] = {{"origin circle", {0, 2.0 / 3}, true},
                          {"centre line", {30, 30}, true},
                          {"outer service ring", {40, 30}, true},
                          {"page between the rings", {47.5, 10}, false},
                          {"stop line label", {27.5, 10}, true, 12},
                          {"cab leg's tunnel edge", {20.5, 1.1}, true},
                          {"buffer's tunnel edge", {22.5, -1.1}, true},
                          {"page beside the cab leg", {20.5, 1.6}, false}};
  int failed = 0;
  for (const Probe& probe : probes) {
    const int ink = InkAround(picture, window, probe.at, probe.radius);
    std::printf("%s: %d inked pixels\n", probe.name, ink);
    if ((ink > 0) != probe.ink) failed = Fail(std::string("the probe fails: ") + probe.name);
  }
  return failed;
}

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  const bool known = (command == "same-stand" && argc >= 5) || (command == "stand-line" && argc >= 4) ||
                     (command == "stand-picture" && argc >= 5);
  if (!known) return Fail("usage: same-stand ROOT A B | stand-line ROOT A | stand-picture ROOT A PICTURE");
  testing_support::FakeServices services;
  if (testing_support::StartTestEngine(argv[2]) != 1) return Fail("no engine");
  RegisterDbxClasses();
  int result = 0;
  if (command == "stand-line") {
    const std::string line = FirstLine(Utf8ToUtf16(argv[3]));
    std::printf("%s\n", line.c_str());
    if (line.empty()) result = Fail("the drawing holds no stand with a centre line");
  } else if (command == "stand-picture") {
    result = CheckPicture(argv[3], argv[4], std::filesystem::path(argv[2]));
  } else {
    const std::vector<StandRecord> a = Stands(Utf8ToUtf16(argv[3]));
    const std::vector<StandRecord> b = Stands(Utf8ToUtf16(argv[4]));
    for (const StandRecord& stand : a) std::printf("%s\n", stand.Summary.c_str());
    const bool same = a.size() == 1 && b.size() == 1 && !a[0].Bytes.empty() && a[0].Bytes == b[0].Bytes;
    if (!same) result = Fail("the stands differ or are missing");
  }
  UnregisterDbxClasses();
  ShutDown();
  return result;
}
