// The junction reader over raw bytes and over JSON: the head, the roundabout
// body with its arms and their sub-records, the arm table, the older data's
// legacy blocks and conversions, the sign-location, sight-line, option-tree
// and marking lists, and the check values. The first byte chooses: bit 0
// JSON (the rest is parsed as a document holding the junction), else raw
// bytes; bit 1 an intersection record in place of a roundabout; bits 2-7 the
// piece size in which raw bytes reach the reader. Each input is read into a
// junction of its own, dropped again, in one drawing.
#include <cstddef>
#include <cstdint>
#include <string>

#include "DrawingSettings.h"
#include "Junctions.h"
#include "Slots.h"
#include "db/DB_FileReadJunctions.h"
#include "db/DB_JsonText.h"
#include "db/DB_Stream.h"
#include "db/DB_StreamJson.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  fuzz_support::StartEngineOnce();
  static int owner = 0;
  static DrawingSettings* settings = AllocateDrawingSettings(&owner, 0);
  if (!settings) return 0;
  const int32_t kind = (data[0] & 2) != 0 ? kJunctionKindIntersection : kJunctionKindRoundabout;
  CorvaldCadEntity* junction = nullptr;
  if (CreateJunction(0, settings, &junction, kind, nullptr) == 1 && junction) {
    ReadStreamDetails reader;
    reader.Status = 1;
    if ((data[0] & 1) != 0) {
      std::string error;
      const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
      if (orv::DomReaderJson::FromString(reader.Document, text.c_str(), &error)) {
        SetReadStreamToJson(&reader);
        ReadJunctionDetailsFromStream(&reader, u"Junction", junction);
      }
    } else {
      fuzz_support::PieceFeed feed(&reader, data + 1, size - 1, 1 + static_cast<size_t>(data[0] >> 2) * 256);
      ReadJunctionDetailsFromStream(&reader, u"Junction", junction);
    }
    DropJunction(&junction);
  }
  return 0;
}
