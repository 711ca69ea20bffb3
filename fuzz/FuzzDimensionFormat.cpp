// Dimension text formats: the fuzzer's bytes as a UTF-16 format (a format
// may come from data), applied to a value with and without a second one.
#include <cstddef>
#include <cstdint>
#include <string>

#include "host/common/HOST_Dimensions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string format(size / 2, u'\0');
  for (size_t i = 0; i < format.size(); ++i)
    format[i] = static_cast<char16_t>(data[2 * i] | (static_cast<char16_t>(data[2 * i + 1]) << 8));
  for (const bool extra : {false, true}) {
    const std::u16string text = FormatDimensionText(format.c_str(), -1.0e300, 123456.789, extra);
    if (text.size() > 100000) __builtin_trap();
  }
  return 0;
}
