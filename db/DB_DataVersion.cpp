// The data-version check of drawing objects and the version text.
#include "db/DB_DataVersion.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "clay/CLAY_Messages.h"
#include "clay/CLAY_Text.h"
#include "CorvaldCadEntity.h"
#include "DrawingSettings.h"

namespace {

constexpr int32_t kNewerDataMessage = 10240;
constexpr int32_t kBetaDataMessage = 10241;
constexpr int64_t kBetaLayoutVersion = 10;
constexpr int64_t kOldestReadableVersion = 300;
constexpr int32_t kVersionTextChars = 64;

}  // namespace

int32_t ReadDataVersionFromStream(ReadStreamDetails* reader, HostInterfaceData* hostData) {
  if (!reader) return -1;
  if (reader->Status != 1) return reader->Status;
  if (ReadLongFromStream(reader, u"DataVersion", &reader->DataVersion) != 1) return reader->Status;
  return CheckObjectDataVersion(reader, hostData);
}

int32_t CheckObjectDataVersion(ReadStreamDetails* reader, HostInterfaceData* hostData) {
  if (!reader) return -1;
  if (reader->Status != 1) return reader->Status;
  const int64_t version = StreamVersion(reader);
  DrawingSettings* drawing = hostData ? hostData->DrawingSettings : nullptr;
  // The clamp comes before the narrowing to int32_t. The magnitude of INT32_MIN is 2147483648, one
  // more than the type can hold, so such a version is recorded as 2147483647 rather than wrapping
  // to a negative number.
  const int32_t seen = static_cast<int32_t>(std::min<int64_t>(version, INT32_MAX));
  if (version == 0) {
    reader->Status = -1;
  } else if (drawing && drawing->IncompatibleData) {
    // The drawing's mark is tested ahead of the version, so once one object has set
    // IncompatibleData, later objects are refused here without a message, even one whose own
    // version is readable. The highest version seen still rises with each of them.
    drawing->HighestDataVersionSeen = std::max(drawing->HighestDataVersionSeen, seen);
    reader->Status = kStatusNewerData;
  } else if (drawing && drawing->BetaDataFlag) {
    reader->Status = -1;
  } else if (version > kCurrentDataVersion) {
    char16_t text[kVersionTextChars];
    PrintMessageById(kNewerDataMessage, FormatDataVersionText(reader->DataVersion, text, kVersionTextChars), nullptr);
    if (drawing) {
      drawing->HighestDataVersionSeen = std::max(drawing->HighestDataVersionSeen, seen);
      drawing->IncompatibleData = 1;
    }
    reader->Status = kStatusNewerData;
  } else if (version == kBetaLayoutVersion || version < kOldestReadableVersion) {
    PrintMessageById(kBetaDataMessage, nullptr, nullptr);
    if (drawing) {
      drawing->IncompatibleData = 1;
      drawing->BetaDataFlag = 1;
    }
    reader->Status = -1;
  }
  return reader->Status;
}

char16_t* FormatDataVersionText(int32_t version, char16_t* buffer, int32_t capacity) {
  if (!buffer || capacity < 1) return buffer;
  // Widened before the absolute value is taken, because the magnitude of INT32_MIN does not fit 32
  // bits. For 170301 the divisions give major 17, minor 3 and build 1; for 200100 they give 20, 1
  // and 0, and for 190000 they give 19, 0 and 0, which selects the form without a minor number.
  const long long v = std::llabs(static_cast<long long>(version));
  const long long major = v / 10000;
  const long long minor = (v % 10000) / 100;
  const long long build = v % 100;
  char text[kVersionTextChars];
  if (major <= 17)
    std::snprintf(text, sizeof text, "%lli.%2.2lli [%2lli]", major, minor, build);
  else if (minor != 0)
    std::snprintf(text, sizeof text, "Pathora 20%2.2lli.%lli", major, minor);
  else
    std::snprintf(text, sizeof text, "Pathora 20%2.2lli", major);
  // The text is built in a local byte buffer first and widened here, so that only this copy has to
  // respect the caller's capacity.
  CopyText(buffer, static_cast<size_t>(capacity), WidenBytes(text));
  return buffer;
}
