// host_stand_drawings: compares the airport stands of two drawings, for the
// console's check of the example stand drawing.
//
//   host_stand_drawings same-stand ROOT A B    exit 0 when both drawings hold
//                                               one stand each with the same
//                                               record (every value the
//                                               stand files); prints one line
//                                               on the stand of A
//
// ROOT is the folder the engine's known folders lie under. A and B are DXF
// or KVXD files.
#include <cstdio>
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

int main(int argc, char** argv) {
  if (argc < 5 || std::string(argv[1]) != "same-stand") return Fail("usage: same-stand ROOT A B");
  testing_support::FakeServices services;
  if (testing_support::StartTestEngine(argv[2]) != 1) return Fail("no engine");
  RegisterDbxClasses();
  int result = 0;
  {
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
