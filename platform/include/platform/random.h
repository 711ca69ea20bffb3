#pragma once
// Random bytes from the installed services, and GUIDs made from them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace platform {

PLATFORM_API void RandomBytes(uint8_t* bytes, size_t count);

// A new version-4 (random) UUID in its text form, lower case:
// "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx" with y one of 8, 9, a, b.
PLATFORM_API std::u16string NewGuidText();

}  // namespace platform
