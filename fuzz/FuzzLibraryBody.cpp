// The vehicle library body's reader over raw bytes and over JSON: the data
// version, the header and every record kind with the gates and repairs of
// older data, the trailer, and the validation after a good read (the map,
// the linkages and a trial spine build of every vehicle). The first byte
// chooses: bit 0 JSON (the rest is parsed as a document holding the body's
// "DataVersion" and "ObjectType" beside the library object "Library") or
// raw bytes; bits 1-7 the piece size in which raw bytes reach the reader.
// Each input is read into a library of its own, made as the data files make
// it, and closed again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "db/DB_FileReadPaths.h"
#include "db/DB_JsonText.h"
#include "db/DB_Library.h"
#include "db/DB_Stream.h"
#include "db/DB_StreamJson.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  fuzz_support::StartEngineOnce();
  LibraryFileDetails* library = nullptr;
  if (CreateLibraryDatabaseInMemory(nullptr, kLibraryInMemoryPool, nullptr, &library) != 1 || !library) return 0;
  ReadStreamDetails reader;
  reader.Status = 1;
  if ((data[0] & 1) != 0) {
    std::string error;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (orv::DomReaderJson::FromString(reader.Document, text.c_str(), &error)) {
      SetReadStreamToJson(&reader);
      ReadLibraryDetailsFromStream(&reader, u"Library", 0, library);
    }
  } else {
    fuzz_support::PieceFeed feed(&reader, data + 1, size - 1, 1 + static_cast<size_t>(data[0] >> 1) * 256);
    ReadLibraryDetailsFromStream(&reader, u"Library", 0, library);
  }
  CloseLibraryDatabase(nullptr, &library);
  return 0;
}
