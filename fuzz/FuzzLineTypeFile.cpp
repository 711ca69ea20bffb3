// The host's line-type files: the input is written to a scratch file and a
// line type is loaded from it by name (a name the file may hold, and the
// first one it names).
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "kovex/kvdb.h"
#include "platform/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::StartEngineOnce();
  const std::u16string path = fuzz_support::PutScratchFile("in.lin", data, size);
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::u16string first;
  if (const size_t star = text.find('*'); star != std::string::npos)
    first = platform::Utf8ToUtf16(text.substr(star + 1, text.find_first_of(",\r\n", star) - star - 1));
  for (const std::u16string& name : {std::u16string(u"DASHED"), first}) {
    KvDbDatabase database;
    database.loadLineTypeFile(name, path);
  }
  return 0;
}
