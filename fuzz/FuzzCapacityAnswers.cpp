// What a capacity program's link server sends back: the fuzzer's bytes go
// through the capacity link's line reader in chunks of the first byte's
// size, and each line read is taken as an answer, its text as a version, and
// as a peer address, as the link reads them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "capacity/protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t chunk = 1 + data[0];
  capacity::LineReader reader;
  std::string line;
  for (size_t at = 1; at < size; at += chunk) {
    const size_t n = size - at < chunk ? size - at : chunk;
    reader.Feed(reinterpret_cast<const char*>(data + at), n);
    while (reader.Next(&line)) {
      if (line.size() > capacity::kMaxLineBytes) __builtin_trap();
      if (const auto answer = capacity::ParseAnswer(line)) {
        if (const auto version = capacity::ParseVersion(answer->Text))
          for (const int32_t part : *version)
            if (part < 0 || part > 99999) __builtin_trap();
      }
      if (const auto address = capacity::ParseLoopbackAddress(line, false))
        if (address->Port == 0 || address->Host.rfind("127.", 0) != 0) __builtin_trap();
    }
  }
  return 0;
}
