#pragma once
// The names of the dispatcher's codes (for the event log and usage
// analytics) and the text of a data version.
#include <cstdint>
#include <string>

inline constexpr int32_t kMainCodeNameCount = 24;
inline constexpr int32_t kSubCodeNameCount = 176;

// "Drive" for 10 ...; "Unknown Command" for a code without a name.
const char16_t* CommandText(int32_t code);
// "DriveFollow" for 1105 ...; "Unknown Sub-Command" for a code without a name.
const char16_t* SubCommandText(int32_t code);

// The version that wrote a drawing's data as users read it: 190100 is
// "Pathora 2019.1", 200000 "Pathora 2020", 170305 "17.03 [ 5]"; the sign is
// ignored.
std::u16string FormatFileVersion(int32_t version);
// The same into a buffer of `bufferChars` characters (cut to fit); the buffer.
char16_t* FormatFileVersion(int32_t version, char16_t* buffer, int32_t bufferChars);
