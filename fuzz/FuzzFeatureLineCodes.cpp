// The reader of the road-design host's feature-line code file: whatever the
// bytes, the file and each line are read within their limits and every code
// is texts of its own.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "host/landrix/net/LANDRIX_FeatureLineCodeFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto codes = ParseFeatureLineCodeFile(std::string_view(reinterpret_cast<const char*>(data), size));
  volatile size_t sink = 0;
  for (const FeatureLineCodeEntry& code : codes)
    sink = sink + static_cast<size_t>(code.Number) + code.LocalizedCode.size() + code.OriginalCode.size() +
           code.Description.size();
  return 0;
}
