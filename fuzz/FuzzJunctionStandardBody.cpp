// The junction standard readers over raw bytes and over JSON: the body of a
// standard file (every record kind, the gates and completions of older data,
// the trailer and the validation after a good read) and the older library
// form. The first byte chooses: bit 0 JSON (the rest is parsed as a document
// holding the body), bit 1 the library form (raw bytes only), bits 2-7 the
// piece size in which raw bytes reach the reader. Each input is read into a
// file of its own, made as the data files make it, and dropped again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "JunctionStandards.h"
#include "Slots.h"
#include "db/DB_JsonText.h"
#include "db/DB_JunctionStandards.h"
#include "db/DB_Stream.h"
#include "db/DB_StreamJson.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  fuzz_support::StartEngineOnce();
  LibraryStandardFile* file = NewJunctionStandardFile(nullptr, u"");
  if (!file) return 0;
  ReadStreamDetails reader;
  reader.Status = 1;
  if ((data[0] & 1) != 0) {
    std::string error;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (orv::DomReaderJson::FromString(reader.Document, text.c_str(), &error)) {
      SetReadStreamToJson(&reader);
      ReadJunctionStandardDetailsFromStream(&reader, u"StandardDetails", 0, file);
    }
  } else {
    fuzz_support::PieceFeed feed(&reader, data + 1, size - 1, 1 + static_cast<size_t>(data[0] >> 2) * 256);
    if ((data[0] & 2) != 0)
      ReadLibraryStandardDetailsFromStream(&reader, file);
    else
      ReadJunctionStandardDetailsFromStream(&reader, u"StandardDetails", 0, file);
  }
  DropJunctionStandardFile(&file);
  return 0;
}
