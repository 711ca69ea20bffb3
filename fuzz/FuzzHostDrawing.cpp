// The host's drawing-file reader (ASCII DXF or KVXD, told by the contents):
// the input is written to a scratch file and read into an empty database of
// its own, deleted again with whatever it read.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "kovex/kvdb.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::StartEngineOnce();
  const std::u16string path = fuzz_support::PutScratchFile("in.drawing", data, size);
  KvDbDatabase database(false);
  database.readDwgFile(path);
  return 0;
}
