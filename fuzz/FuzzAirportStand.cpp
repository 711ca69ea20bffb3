// The airport stand's record set and the boarding-bridge library body, each
// read over raw bytes or JSON: the stand's head, its items in any order (with
// the refusal of items read before their owner), the bridges' definitions,
// legs, limits and pose lists, the aircraft's doors, docked slots, outlines
// and attributes, the trailer and the relinking of a good read; the library's
// versions, file record, users, groups and definitions, and its tree rebuilt
// from the parent ids. The first byte chooses: bit 0 JSON (the rest is parsed
// as a document holding the record set; a library body under "PBBFile"),
// else raw bytes; bit 1 the library body, else the stand; bits 2-7 the piece
// size in which raw bytes reach the reader. Each input is read into a stand
// of drawing settings of its own, or a library file of its own, which are
// dropped again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "AirportStands.h"
#include "DrawingSettings.h"
#include "Slots.h"
#include "db/DB_FileReadAirportStand.h"
#include "db/DB_JsonText.h"
#include "db/DB_Stream.h"
#include "db/DB_StreamJson.h"
#include "fuzz/FuzzSupport.h"

namespace {

void ReadStand(ReadStreamDetails* reader) {
  static int owner = 0;
  DrawingSettings* settings = AllocateDrawingSettings(&owner, 0);
  if (!settings) return;
  AirportStand* stand = nullptr;
  if (CreateAirportStand(0, settings, &stand) == 1 && stand) {
    ReadAirportStandFromStream(reader, u"AirportStand", stand);
    DropAirportStand(&stand);
  }
  ReleaseDrawingSettings(&settings);
}

void ReadLibrary(ReadStreamDetails* reader) {
  BoardingBridgeLibraryFile* library = NewBoardingBridgeLibraryFile(nullptr, nullptr);
  if (!library) return;
  if (reader->Json) EnterStreamObject(reader, u"PBBFile");
  ReadBoardingBridgeLibraryDetailsFromStream(reader, u"StandardDetails", 0, library);
  DropBoardingBridgeLibraryFile(&library);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  fuzz_support::StartEngineOnce();
  const bool library = (data[0] & 2) != 0;
  ReadStreamDetails reader;
  reader.Status = 1;
  if ((data[0] & 1) != 0) {
    std::string error;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (!orv::DomReaderJson::FromString(reader.Document, text.c_str(), &error)) return 0;
    SetReadStreamToJson(&reader);
    library ? ReadLibrary(&reader) : ReadStand(&reader);
  } else {
    fuzz_support::PieceFeed feed(&reader, data + 1, size - 1, 1 + static_cast<size_t>(data[0] >> 2) * 256);
    library ? ReadLibrary(&reader) : ReadStand(&reader);
  }
  return 0;
}
