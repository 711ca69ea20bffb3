// Filing of the drawing settings: the record set's data version, with the
// per-drawing version state, and its trailer.
#include <algorithm>
#include <cstdint>

#include "DrawingSettings.h"
#include "Slots.h"
#include "clay/CLAY_Messages.h"
#include "db/DB_CommonRecords.h"
#include "db/DB_DataVersion.h"
#include "db/DB_StreamJson.h"

namespace {

constexpr int32_t kNewerDrawingMessage = 10240;
constexpr int32_t kBetaDrawingMessage = 10241;
constexpr int32_t kNewerSettingsFileMessage = 10835;
constexpr int64_t kBetaLayoutVersion = 10;
constexpr int64_t kOldestReadableVersion = 300;
constexpr int64_t kFirstVersionWithTrailer = 420;
constexpr int32_t kVersionTextChars = 64;

int32_t Refuse(ReadStreamDetails* reader, int32_t status) {
  reader->Status = status;
  return status;
}

// The data version's check against the settings' version state: -16 for
// data that this build cannot use (once with a message), -1 for version 0 and
// for beta data.
int32_t CheckSettingsVersion(ReadStreamDetails* reader, DrawingSettings* settings, int32_t settingsFile) {
  const int64_t version = StreamVersion(reader);
  const int32_t seen = static_cast<int32_t>(std::min<int64_t>(version, INT32_MAX));
  if (settings->NewerDataFlag) {
    settings->HighestDataVersionSeen = std::max(settings->HighestDataVersionSeen, seen);
    return Refuse(reader, -16);
  }
  if (version == 0) return Refuse(reader, -1);
  if (version > kCurrentDataVersion) {
    settings->HighestDataVersionSeen = std::max(settings->HighestDataVersionSeen, seen);
    char16_t text[kVersionTextChars];
    PrintMessageById(settingsFile ? kNewerSettingsFileMessage : kNewerDrawingMessage,
                     FormatDataVersionText(reader->DataVersion, text, kVersionTextChars), nullptr);
    settings->NewerDataFlag = 1;
    return Refuse(reader, -16);
  }
  settings->NewerDataFlag = 0;
  settings->HighestDataVersionSeen = 0;
  if (version == kBetaLayoutVersion || version < kOldestReadableVersion) {
    PrintMessageById(kBetaDrawingMessage, nullptr, nullptr);
    settings->NewerDataFlag = 1;
    settings->BetaDataFlag = 1;
    return Refuse(reader, -1);
  }
  return reader->Status;
}

}  // namespace

int32_t WriteDrawingSettingsToStream(WriteStreamDetails* writer, const char16_t* key, DrawingSettings* settings,
                                     int32_t) {
  if (!writer) return -1;
  if (writer->Status != 1) return writer->Status;
  if (!settings) {
    writer->Status = -1;
    return -1;
  }
  BeginStreamObject(writer, key);
  writer->DataVersion = kCurrentDataVersion;
  WriteLongToStream(writer, u"DataVersion", kCurrentDataVersion);
  EndStreamObject(writer);
  return WriteStreamTrailer(writer, StreamTrailerKind::DrawingSettings);
}

int32_t ReadDrawingSettingsFromStream(ReadStreamDetails* reader, const char16_t* key, DrawingSettings* settings,
                                      int32_t settingsFile) {
  if (!reader) return -1;
  if (reader->Status != 1) return reader->Status;
  if (!settings) return Refuse(reader, -1);
  EnterStreamObject(reader, key);
  if (ReadLongFromStream(reader, u"DataVersion", &reader->DataVersion) == 1)
    CheckSettingsVersion(reader, settings, settingsFile);
  LeaveStreamObject(reader);
  if (reader->Status == 1 && StreamVersion(reader) >= kFirstVersionWithTrailer)
    ReadStreamTrailer(reader, StreamTrailerKind::DrawingSettings);
  return reader->Status;
}
