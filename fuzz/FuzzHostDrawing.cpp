// The host's drawing-file reader (ASCII DXF or KVXD, told by the contents):
// the input is written to a scratch file and read into an empty database of
// its own, deleted again with whatever it read. The road-design host's
// classes are registered, so that its objects are read by their own readers.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "kovex/kvdb.h"
#include "landrix/landrix.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::StartEngineOnce();
  static const bool registered = (landrix::RegisterClasses(), true);
  (void)registered;
  const std::u16string path = fuzz_support::PutScratchFile("in.drawing", data, size);
  KvDbDatabase database(false);
  database.readDwgFile(path);
  return 0;
}
