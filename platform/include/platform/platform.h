#pragma once
// Common definitions of the platform layer: the handful of Windows notions
// (module, window and cursor handles) that the engine passes around.
#include <cstdint>

#if defined(PLATFORM_BUILDING)
#define PLATFORM_API __attribute__((visibility("default")))
#else
#define PLATFORM_API __attribute__((visibility("default")))
#endif

namespace platform {
using ModuleHandle = void*;
using WindowHandle = void*;
using CursorHandle = void*;
}  // namespace platform
