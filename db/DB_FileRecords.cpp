// The record sets of the data files' kinds: the data version and the trailer
// of each, with the host data head of drawing objects.
#include "db/DB_FileRecords.h"

#include <cstdlib>

#include "AirportStands.h"
#include "clay/CLAY_Messages.h"
#include "db/DB_CommonRecords.h"
#include "db/DB_DataVersion.h"
#include "db/DB_HostData.h"
#include "db/DB_StreamJson.h"
#include "dwg/DWG_Drawing.h"
#include "Junctions.h"
#include "Paths.h"

namespace {

constexpr int32_t kNewerLibraryMessage = 10242;
constexpr int32_t kBetaLibraryMessage = 10243;
constexpr int64_t kBetaLayoutVersion = 10;
constexpr int64_t kOldestReadableVersion = 300;
constexpr int32_t kVersionTextChars = 64;

int32_t Refuse(ReadStreamDetails* reader, int32_t status) {
  reader->Status = status;
  return status;
}

void PrintNewerData(int32_t message, int32_t version) {
  char16_t text[kVersionTextChars];
  PrintMessageById(message, FormatDataVersionText(version, text, kVersionTextChars), nullptr);
}

}  // namespace

int32_t ReadLibraryDataVersionFromStream(ReadStreamDetails* reader) {
  if (!reader) return -1;
  if (reader->Status != 1) return reader->Status;
  if (ReadLongFromStream(reader, u"DataVersion", &reader->DataVersion) != 1) return reader->Status;
  return CheckLibraryDataVersion(reader);
}

int32_t CheckLibraryDataVersion(ReadStreamDetails* reader) {
  if (!reader) return -1;
  if (reader->Status != 1) return reader->Status;
  const int64_t version = StreamVersion(reader);
  if (version == 0) return Refuse(reader, -1);
  if (version > kCurrentDataVersion) {
    PrintNewerData(kNewerLibraryMessage, reader->DataVersion);
    return Refuse(reader, kStatusNewerData);
  }
  if (version == kBetaLayoutVersion || version < kOldestReadableVersion) {
    PrintMessageById(kBetaLibraryMessage, nullptr, nullptr);
    return Refuse(reader, -1);
  }
  return reader->Status;
}

// ---------------------------------------------------------------------------
// Standards

// Boarding-bridge libraries: DB_FileReadAirportStand.cpp.

// Junction standards: DB_JunctionStandards.cpp.

// ---------------------------------------------------------------------------
// Drawing objects

// Paths: DB_PathFiling.cpp.

// Parking rows: DB_FileReadParking.cpp.

// Airport stands: DB_FileReadAirportStand.cpp.

// Junctions: DB_FileReadJunctions.cpp.

