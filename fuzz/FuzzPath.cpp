// The path record set's reader over raw bytes and over JSON: the head, the
// display record, the spine vehicle by value, the private library records,
// the main reports with their sub-reports, the models with their calculated
// values, the sections, the points (each completed from its unit headings),
// the clearance results and the trailer, with every gate and repair of older
// data. The first byte chooses: bit 0 JSON (the rest is parsed as a document
// holding the record set), else raw bytes; bits 1-7 the piece size in which
// raw bytes reach the reader. Each input is read into a path of its own
// drawing settings, which are dropped again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "DrawingSettings.h"
#include "Paths.h"
#include "Slots.h"
#include "db/DB_JsonText.h"
#include "db/DB_PathFiling.h"
#include "db/DB_Stream.h"
#include "db/DB_StreamJson.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  fuzz_support::StartEngineOnce();
  static int owner = 0;
  DrawingSettings* settings = AllocateDrawingSettings(&owner, 0);
  if (!settings) return 0;
  PathHeader* path = nullptr;
  if (CreatePath(0, 0, 0.0, 0, settings, &path) == 1 && path) {
    ReadStreamDetails reader;
    reader.Status = 1;
    if ((data[0] & 1) != 0) {
      std::string error;
      const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
      if (orv::DomReaderJson::FromString(reader.Document, text.c_str(), &error)) {
        SetReadStreamToJson(&reader);
        ReadPathDetailsFromStream(&reader, u"Path", path);
      }
    } else {
      fuzz_support::PieceFeed feed(&reader, data + 1, size - 1, 1 + static_cast<size_t>(data[0] >> 1) * 256);
      ReadPathDetailsFromStream(&reader, u"Path", path);
    }
    DropPath(&path);
  }
  ReleaseDrawingSettings(&settings);
  return 0;
}
