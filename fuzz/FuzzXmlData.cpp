// The tagged text buffer over any text: tag paths are searched, lines read
// and repeated lines dropped without reading outside the data, and copies
// stay inside their buffers.
#include <cstddef>
#include <cstdint>
#include <string>

#include "host/krx/KRX_XmlData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  cDataBlock block;
  if (!block.AssignUtf8(reinterpret_cast<const char*>(data), static_cast<int64_t>(size))) return 0;
  cXMLData xml;
  if (!xml.Import(block.GetPtr() ? std::u16string(block.GetPtr(), block.GetLength()) : std::u16string())) return 0;
  char16_t buffer[16];
  for (const char16_t* path : {u"A", u"A|B", u"A,B:C\tD", u"MenuGroup|Name"}) {
    xml.GetTagData(buffer, 16, path);
    int found = 0;
    for (const char16_t* at = xml.GetFirstTag(path); at && found < 1000; at = xml.GetNextTag(path)) ++found;
  }
  std::u16string line;
  for (size_t at = 0, next = 0; at < block.GetLength(); at = next) {
    next = block.GetLine(at, &line);
    if (next <= at) break;
  }
  volatile uint32_t lines = block.LineCount();
  (void)lines;
  xml.Optimise();
  xml.Optimise();
  xml.GetData(buffer, 16);
  return 0;
}
