#pragma once
// File-system queries on Windows-style or native paths.
#include <string>

#include "platform/platform.h"

namespace platform {

PLATFORM_API bool FileExists(std::u16string_view path);
// The native path of an existing file, matching the file name without regard
// to letter case when no file has the exact name (as on Windows); the plain
// native path when neither exists.
PLATFORM_API std::string ResolveExistingPath(std::u16string_view path);
// Appends bytes to a file, creating it; false when it cannot be opened.
PLATFORM_API bool AppendToFile(std::u16string_view path, const std::string& bytes);

}  // namespace platform
