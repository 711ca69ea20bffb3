#pragma once
// Advice to the system about memory that a pool fills by megabytes: the
// system may back it with large pages, so that filling fresh memory costs one
// fault per large page instead of one per small page.
#include <cstddef>

#include "platform/platform.h"

namespace platform {

// The size of a large page, and its alignment.
inline constexpr size_t kLargePageBytes = size_t{2} << 20;

// Advises that the whole large pages inside the `bytes` at `memory` be
// backed by large pages where the system can. Only advice: the memory, its
// contents and its owner stay as they are; ranges holding no whole large
// page are left alone.
PLATFORM_API void AdviseLargePages(void* memory, size_t bytes);

}  // namespace platform
