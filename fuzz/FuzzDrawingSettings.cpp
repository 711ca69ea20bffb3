// The drawing settings' reader over raw bytes and over JSON. The first byte
// chooses: bit 0 JSON (the rest is parsed as a document, whose member
// "DrawingSettings" is read) or raw bytes; bit 1 the settings-file flag;
// bits 2-7 the piece size in which raw bytes reach the reader. Each input
// is read into settings of its own, as a drawing's would be.
#include <cstddef>
#include <cstdint>
#include <string>

#include "DrawingSettings.h"
#include "Slots.h"
#include "db/DB_JsonText.h"
#include "db/DB_Stream.h"
#include "db/DB_StreamJson.h"
#include "fuzz/FuzzDataFiles.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  fuzz_support::StartEngineOnce();
  const bool json = (data[0] & 1) != 0;
  const int32_t settingsFile = (data[0] >> 1) & 1;
  int owner = 0;
  DrawingSettings* settings = AllocateDrawingSettings(&owner, 0);
  ReadStreamDetails reader;
  reader.Status = 1;
  if (json) {
    std::string error;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (orv::DomReaderJson::FromString(reader.Document, text.c_str(), &error)) {
      SetReadStreamToJson(&reader);
      ReadDrawingSettingsFromStream(&reader, u"DrawingSettings", settings, settingsFile);
    }
  } else {
    fuzz_support::PieceFeed feed(&reader, data + 1, size - 1, 1 + static_cast<size_t>(data[0] >> 2) * 512);
    ReadDrawingSettingsFromStream(&reader, u"", settings, settingsFile);
  }
  fuzz_support::ReleaseSettings(&settings);
  return 0;
}
