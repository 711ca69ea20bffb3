// The corridor link text a path keeps ("Options" of its controlling record):
// the fuzzer's bytes as UTF-16 text read as feature-line codes and as option
// values, and both written back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "drv/DRV_Corridor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string text(size / 2, u'\0');
  for (size_t i = 0; i < text.size(); ++i)
    text[i] = static_cast<char16_t>(data[2 * i] | (static_cast<char16_t>(data[2 * i + 1]) << 8));
  cCorridorData corridor;
  corridor.SetFeatureLineCodes(text);
  corridor.SetOptionValues(text);
  const std::u16string written = corridor.GetFeatureLineCodes() + corridor.GetOptionValues();
  cCorridorData again;
  again.SetFeatureLineCodes(written);
  again.SetOptionValues(written);
  return 0;
}
