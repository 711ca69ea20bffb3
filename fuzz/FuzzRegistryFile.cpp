// The registry file the console keeps between runs: the input is written to
// a scratch file and loaded into the registry, which is emptied again.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "platform/registry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::u16string path = fuzz_support::PutScratchFile("kovex-registry.txt", data, size);
  std::u16string error;
  platform::RegistryLoadFile(path, &error);
  platform::RegistryClear();
  return 0;
}
