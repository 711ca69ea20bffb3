// host_junction_drawings: the junctions of drawings, for the console's check
// of the example roundabout drawing.
//
//   host_junction_drawings same-junction ROOT A B   exit 0 when both drawings
//                                                    hold one junction each
//                                                    with the same record
//                                                    (every value the junction
//                                                    files); prints one line on
//                                                    the junction of A
//
// ROOT is the folder the engine's known folders lie under. A and B are DXF
// or KVXD files.
#include <cstdio>
#include <string>
#include <vector>

#include "EngineRun.h"
#include "Junctions.h"
#include "clay/CLAY_Main.h"
#include "clay/CLAY_sChar.h"
#include "db/DB_FileReadJunctions.h"
#include "host/common/HOST_ObjectClasses.h"
#include "host/common/HOST_Services.h"
#include "kovex/host.h"
#include "kovex/kvdb.h"
#include "platform/text.h"
#include "tests/db/StreamTestSupport.h"

namespace {

using platform::Utf16ToUtf8;
using platform::Utf8ToUtf16;

int Fail(const std::string& why) {
  std::fprintf(stderr, "host_junction_drawings: %s\n", why.c_str());
  return 1;
}

int32_t Count(const LinkedList& list) {
  int32_t count = 0;
  for (const void* item = list.Head; item; item = HeaderOf(item)->Next) ++count;
  return count;
}

// The junctions of a drawing's model space: a line on each, and its stream
// as the junction files it.
struct JunctionRecord {
  std::string Summary;
  std::vector<uint8_t> Bytes;
};

std::vector<JunctionRecord> Junctions(const std::u16string& file) {
  std::vector<JunctionRecord> junctions;
  KvDbDatabase database(false);
  if (database.readDwgFile(file) != Kv::eOk) return junctions;
  KvDbBlockTableRecord* model = nullptr;
  if (kvdbOpenObject(model, database.modelSpaceId(), Kv::kForRead) != Kv::eOk) return junctions;
  for (const KvDbObjectId& id : model->entityIds()) {
    swpaJunction* entity = nullptr;
    if (kvdbOpenObject(entity, id, Kv::kForRead) != Kv::eOk) continue;
    if (Junction* junction = AsJunction(entity->CoreRecord)) {
      JunctionRecord record;
      int32_t table = 0;
      for (int32_t i = 0; i < kJunctionMaxArms; ++i)
        if (junction->ArmTable[i].Arm) ++table;
      record.Summary = Utf16ToUtf8(sCharString(junction->HostData.Title)) + "|type " + std::to_string(junction->Type) +
                       "|" + std::to_string(Count(junction->Arms)) + " arms|" + std::to_string(table) +
                       " in the table";
      stream_test::BufferWriter out(30720, 0);
      if (WriteJunctionDetailsToStream(&out.writer, u"Junction", junction) == 1) record.Bytes = out.Finish();
      junctions.push_back(std::move(record));
    }
    entity->close();
  }
  model->close();
  return junctions;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command != "same-junction" || argc < 5) return Fail("usage: same-junction ROOT A B");
  testing_support::FakeServices services;
  if (testing_support::StartTestEngine(argv[2]) != 1) return Fail("no engine");
  RegisterDbxClasses();
  const std::vector<JunctionRecord> a = Junctions(Utf8ToUtf16(argv[3]));
  const std::vector<JunctionRecord> b = Junctions(Utf8ToUtf16(argv[4]));
  for (const JunctionRecord& junction : a) std::printf("%s\n", junction.Summary.c_str());
  const bool same = a.size() == 1 && b.size() == 1 && !a[0].Bytes.empty() && a[0].Bytes == b[0].Bytes;
  const int result = same ? 0 : Fail("the junctions differ or are missing");
  UnregisterDbxClasses();
  ShutDown();
  return result;
}
