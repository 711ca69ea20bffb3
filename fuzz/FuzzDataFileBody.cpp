// A data-file body from the fuzzer's bytes behind a valid header, so that the
// fuzzer spends its time in the blocks and the record readers rather than in
// the checks. The first byte chooses the kind (its low bits) and whether the
// file is of format 5.03, whose body has no blocks (bit 7); the rest is the
// body, stored in chunks as they are.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "db/DB_DataFile.h"
#include "fuzz/FuzzDataFiles.h"
#include "fuzz/FuzzSupport.h"

namespace {

std::vector<uint8_t> FileOfBody(const char* banner, bool blockless, const uint8_t* body, size_t size) {
  DataFileHeader header{};
  std::strncpy(header.Banner, banner, kDataFileBannerBytes - 1);
  header.VersionMajor = blockless ? 5 : kDataFileVersionMajor;
  header.VersionMinor = blockless ? 3 : kDataFileVersionMinor;
  header.VersionBuild = kDataFileVersionBuild;
  header.CompressionID = kDataFileUncompressed;
  uint32_t sum = 0;
  for (size_t i = 0; i < size; ++i) {
    header.Xor ^= body[i];
    sum += static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(body[i])));
  }
  header.Sum = static_cast<int32_t>(sum);
  header.Length = static_cast<int32_t>(size);
  std::vector<uint8_t> file(kDataFileHeaderBytes);
  EncodeDataFileHeader(&header, file.data());
  file.insert(file.end(), body, body + size);
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  fuzz_support::StartEngineOnce();
  constexpr uint8_t kKinds = static_cast<uint8_t>(fuzz_support::FuzzFileKind::Count);
  const auto kind = static_cast<fuzz_support::FuzzFileKind>((data[0] & 0x7F) % kKinds);
  const bool blockless = (data[0] & 0x80) != 0;
  const std::vector<uint8_t> file = FileOfBody(fuzz_support::BannerOf(kind), blockless, data + 1, size - 1);
  fuzz_support::ReadDataFileAs(kind, fuzz_support::PutScratchFile("body.dat", file.data(), file.size()));
  return 0;
}
