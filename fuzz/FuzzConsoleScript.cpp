// The console's scripts: the input is written to a scratch file, loaded as
// the console loads a script, and run over a small drawing (a line and a
// circle); the host then closes what is open.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "kovex/host.h"
#include "kovex/kvdb.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::StartEngineOnce();
  const std::u16string path = fuzz_support::PutScratchFile("in.scr", data, size);
  std::u16string error;
  if (!kovex::LoadScript(path, &error)) return 0;
  KvDbDatabase* drawing = kovex::NewDocument();
  KvDbBlockTableRecord* model = nullptr;
  if (kvdbOpenObject(model, drawing->modelSpaceId(), Kv::kForWrite) == Kv::eOk) {
    for (KvDbEntity* entity : {static_cast<KvDbEntity*>(new KvDbLine({0, 0, 0}, {10, 0, 0})),
                               static_cast<KvDbEntity*>(new KvDbCircle({5, 5, 0}, {0, 0, 1}, 2))}) {
      model->appendKvDbEntity(entity);
      entity->close();
    }
    model->close();
  }
  kovex::RunScript();
  kovex::ScriptLines().clear();
  // Every drawing the script left open goes.
  kovex::Quit();
  kovex::ResetEditor();
  return 0;
}
