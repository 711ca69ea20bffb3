// The menu check's reader of the menu file's id line: whatever the bytes,
// lines are read in bounded pieces and the id is a text of its own.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "host/krx/KRX_MenuFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  const std::u16string id = MenuIdOfStream(in);
  volatile char16_t sink = 0;
  for (char16_t c : id) sink = sink + c;
  return 0;
}
