// A scrambled block file of the 3D vehicle model (".3db"): the input is
// written to a scratch file, descrambled into a drawing file beside it and
// read by the host's drawing reader into a database of its own, as the block
// search reads one; scrambling the drawing file again must give the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/FuzzSupport.h"
#include "host/krx/KRX_TemplateBlocks.h"
#include "kovex/kvdb.h"
#include "platform/files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::StartEngineOnce();
  const std::u16string scrambled = fuzz_support::PutScratchFile("in.3db", data, size);
  const std::u16string drawing = fuzz_support::PutScratchFile("in.dwg", nullptr, 0);
  const std::u16string again = fuzz_support::PutScratchFile("again.3db", nullptr, 0);
  if (BlockScrambleCopy(drawing, scrambled) != 1) return 0;
  KvDbDatabase database(false);
  database.readDwgFile(drawing);
  if (BlockScrambleCopy(again, drawing) != 1) std::abort();
  if (platform::ReadWholeFile(again) != platform::ReadWholeFile(scrambled)) std::abort();
  return 0;
}
