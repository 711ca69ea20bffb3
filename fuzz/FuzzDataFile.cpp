// A whole data file from the fuzzer's bytes: header, banner, JSON
// recognition, chunks, inflation, checks, blocks and the record readers
// behind them. The first byte chooses the kind that the rest is read as (a
// file read as another kind than its own is refused, or tried as JSON).
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzDataFiles.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  fuzz_support::StartEngineOnce();
  constexpr uint8_t kKinds = static_cast<uint8_t>(fuzz_support::FuzzFileKind::Count);
  const auto kind = static_cast<fuzz_support::FuzzFileKind>(data[0] % kKinds);
  fuzz_support::ReadDataFileAs(kind, fuzz_support::PutScratchFile("input.dat", data + 1, size - 1));
  return 0;
}
