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
// Record sets from this version on end with their trailer.
constexpr int64_t kFirstVersionWithTrailer = 420;
constexpr int32_t kVersionTextChars = 64;

int32_t Refuse(ReadStreamDetails* reader, int32_t status) {
  reader->Status = status;
  return status;
}

void PrintNewerData(int32_t message, int32_t version) {
  char16_t text[kVersionTextChars];
  PrintMessageById(message, FormatDataVersionText(version, text, kVersionTextChars), nullptr);
}

int32_t ReadTrailer(ReadStreamDetails* reader, StreamTrailerKind kind) {
  if (StreamVersion(reader) < kFirstVersionWithTrailer) return reader->Status;
  return ReadStreamTrailer(reader, kind);
}

// A drawing object's record set: the host data head and, in binary, the
// trailer of its kind.
int32_t WriteObjectRecordSet(WriteStreamDetails* writer, const char16_t* key, HostInterfaceData* hostData,
                             StreamTrailerKind kind) {
  if (!writer) return -1;
  if (writer->Status != 1) return writer->Status;
  if (!hostData) {
    writer->Status = -1;
    return -1;
  }
  WriteHostDataToStream(writer, key, hostData);
  return WriteStreamTrailer(writer, kind);
}

int32_t ReadObjectRecordSet(ReadStreamDetails* reader, const char16_t* key, HostInterfaceData* hostData,
                            int32_t structId, StreamTrailerKind kind) {
  if (!reader) return -1;
  if (reader->Status != 1) return reader->Status;
  if (!hostData) return Refuse(reader, -1);
  if (ReadDataVersionFromStream(reader, hostData) != 1) return reader->Status;
  ReadHostDataFromStream(reader, key, hostData, structId);
  return ReadTrailer(reader, kind);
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

int32_t ReadJunctionDetailsFromStream(ReadStreamDetails* reader, const char16_t* key, CorvaldCadEntity* junction) {
  return ReadObjectRecordSet(reader, key, junction ? &junction->HostData : nullptr,
                             junction ? junction->Header.StructID : 0, StreamTrailerKind::Junction);
}

int32_t WriteJunctionDetailsToStream(WriteStreamDetails* writer, const char16_t* key, CorvaldCadEntity* junction) {
  return WriteObjectRecordSet(writer, key, junction ? &junction->HostData : nullptr, StreamTrailerKind::Junction);
}
