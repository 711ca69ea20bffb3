// The internal drawing's stream reader over raw bytes and over JSON: its
// data version, the drawing's header, layers, blocks and every entity kind.
// The first byte chooses: bit 0 JSON (the rest is parsed as a document whose
// "DwgDrawing" object is read) or raw bytes; bits 1-7 the piece size in
// which raw bytes reach the reader. Each input is read into an empty drawing
// of its own, dropped again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "db/DB_FileReadDwg.h"
#include "db/DB_JsonText.h"
#include "db/DB_Stream.h"
#include "db/DB_StreamJson.h"
#include "dwg/DWG_Drawing.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  fuzz_support::StartEngineOnce();
  DwgEntityDrawing* drawing = NewDwgDrawing(0);
  if (!drawing) return 0;
  ReadStreamDetails reader;
  reader.Status = 1;
  if ((data[0] & 1) != 0) {
    std::string error;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (orv::DomReaderJson::FromString(reader.Document, text.c_str(), &error)) {
      SetReadStreamToJson(&reader);
      ReadEntityDrawingFromStream(&reader, u"DwgDrawing", drawing);
    }
  } else {
    fuzz_support::PieceFeed feed(&reader, data + 1, size - 1, 1 + static_cast<size_t>(data[0] >> 1) * 256);
    ReadEntityDrawingFromStream(&reader, u"DwgDrawing", drawing);
  }
  DropDwgDrawing(&drawing);
  return 0;
}
