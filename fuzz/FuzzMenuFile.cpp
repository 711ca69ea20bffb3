// The host's reader of menu customisation files: the input is written to a
// scratch file and read as CUILOAD reads it, without loading it.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "kovex/host.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::u16string path = fuzz_support::PutScratchFile("in.cui", data, size);
  std::u16string error;
  kovex::CheckMenuFile(path, &error);
  return 0;
}
