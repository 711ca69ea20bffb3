// The system's objects in a host drawing, read and then used as the host
// uses them: the input (ASCII DXF or KVXD, told by its contents) is read
// with the object enabler's classes registered, so that paths, parking rows,
// airport stands and junctions are read by their own readers; then every
// entity of model space is drawn through the host's draw driver, which hands
// the objects to the engine's draw dispatch, once as on screen and once as
// while dragged, and the model space is plotted into a picture. A record
// that reads but cannot be drawn (an index that names no slot, a count past
// its array) shows here, where reading alone would hide it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "kovex/girecording.h"
#include "kovex/host.h"
#include "kovex/kvdb.h"
#include "kovex/kvdbents.h"
#include "kovex/plot.h"

namespace {

std::vector<KvDbObjectId> ModelSpaceEntities(KvDbDatabase& database) {
  KvDbBlockTableRecord* model = nullptr;
  if (kvdbOpenObject(model, database.modelSpaceId(), Kv::kForRead) != Kv::eOk) return {};
  std::vector<KvDbObjectId> ids = model->entityIds();
  model->close();
  return ids;
}

void DrawAll(KvDbDatabase& database, const std::vector<KvDbObjectId>& ids, bool dragging) {
  kovex::GiOptions options;
  options.database = &database;
  options.dragging = dragging;
  options.reportDropped = false;
  kovex::GiRecording recording(options);
  for (const KvDbObjectId& id : ids) {
    KvDbEntity* entity = nullptr;
    if (kvdbOpenObject(entity, id, Kv::kForRead) != Kv::eOk) continue;
    const bool go = recording.drawEntity(*entity);
    entity->close();
    if (!go) break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KvDbDatabase database(false);
  if (!fuzz_support::ReadDrawingWithObjectClasses(database, data, size)) return 0;
  kovex::SetWorkingDatabase(&database);
  const std::vector<KvDbObjectId> ids = ModelSpaceEntities(database);
  DrawAll(database, ids, false);
  DrawAll(database, ids, true);
  kovex::PlotDrawing(database, fuzz_support::PutScratchFile("plot.svg", nullptr, 0));
  kovex::SetWorkingDatabase(nullptr);
  return 0;
}
