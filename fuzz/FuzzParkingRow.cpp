// The parking row record set's reader over raw bytes and over JSON: the head
// (and the legacy head of older rows), the row's values and side blocks, its
// vertices, special bays, bays, polygons with their vertices and audit
// records, the trailer, and the re-resolution of the row's references
// against a standard of its drawing's pool. The first byte chooses: bit 0
// JSON (the rest is parsed as a document holding the record set), else raw
// bytes; bits 1-7 the piece size in which raw bytes reach the reader. Each
// input is read into a row of its own, dropped again, in one drawing whose
// pool holds the built-in default standard.
#include <cstddef>
#include <cstdint>
#include <string>

#include "DrawingSettings.h"
#include "Parking.h"
#include "Slots.h"
#include "db/DB_FileReadParking.h"
#include "db/DB_JsonText.h"
#include "db/DB_Stream.h"
#include "db/DB_StreamJson.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  fuzz_support::StartEngineOnce();
  static int owner = 0;
  static DrawingSettings* settings = [] {
    DrawingSettings* made = AllocateDrawingSettings(&owner, 0);
    if (made) NewParkingLayoutStandard(made->ParkingStandardPool, nullptr, made, nullptr);
    return made;
  }();
  if (!settings) return 0;
  ParkingRowDetails* row = nullptr;
  if (CreateParkingRow(0, settings, &row) == 1 && row) {
    ReadStreamDetails reader;
    reader.Status = 1;
    if ((data[0] & 1) != 0) {
      std::string error;
      const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
      if (orv::DomReaderJson::FromString(reader.Document, text.c_str(), &error)) {
        SetReadStreamToJson(&reader);
        ReadParkingRowDetailsFromStream(&reader, u"Row", row);
      }
    } else {
      fuzz_support::PieceFeed feed(&reader, data + 1, size - 1, 1 + static_cast<size_t>(data[0] >> 1) * 256);
      ReadParkingRowDetailsFromStream(&reader, u"Row", row);
    }
    DropParkingRow(&row);
  }
  return 0;
}
