#pragma once
// File-system queries and changes on Windows-style or native paths.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace platform {

// True when the path names an existing regular file.
PLATFORM_API bool FileExists(std::u16string_view path);
// True when the path names anything that exists (file or folder).
PLATFORM_API bool PathExists(std::u16string_view path);
// True when the path names an existing folder.
PLATFORM_API bool DirectoryExists(std::u16string_view path);
// The native path of an existing file, matching the file name without regard
// to letter case when no file has the exact name (as on Windows); the plain
// native path when neither exists.
PLATFORM_API std::string ResolveExistingPath(std::u16string_view path);
// The whole content of a regular file. Nothing when the file cannot be opened
// or its size cannot be told (a folder, a device, a pipe): such a "file"
// could be endless or block the reader.
PLATFORM_API std::optional<std::string> ReadWholeFile(std::u16string_view path);
// Appends bytes to a file, creating it; false when it cannot be opened.
PLATFORM_API bool AppendToFile(std::u16string_view path, const std::string& bytes);
// Deletes a file; false when there was none or it could not be deleted.
PLATFORM_API bool DeleteFile(std::u16string_view path);
// Moves (renames) a file; fails, as on Windows, when the target exists.
PLATFORM_API bool MoveFile(std::u16string_view from, std::u16string_view to);
// Size in bytes of an existing file or folder entry.
PLATFORM_API std::optional<int64_t> FileSizeBytes(std::u16string_view path);
// Last modification time in seconds since 1970 (UTC).
PLATFORM_API std::optional<int64_t> FileModifiedSeconds(std::u16string_view path);

}  // namespace platform
