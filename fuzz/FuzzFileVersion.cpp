// The version note of a module file: the input is written to a scratch file
// whose version is read as the host reads a module's.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "platform/fileversion.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::StartEngineOnce();
  const std::u16string path = fuzz_support::PutScratchFile("in.dll", data, size);
  platform::ReadFileVersion(path);
  return 0;
}
