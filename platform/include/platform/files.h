#pragma once
// File-system queries and changes on Windows-style or native paths.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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

// Times as Windows keeps them: 100-nanosecond intervals since 1 January 1601
// (UTC). The creation time is the file's birth time where the file system
// records one, else its last-write time.
struct FileTimes {
  uint64_t LastWriteTime;
  uint64_t CreationTime;
  uint64_t Size;
};
PLATFORM_API std::optional<FileTimes> GetFileTimes(std::u16string_view path);

// One entry of a folder listing.
struct FoundFile {
  std::u16string Name;  // file name only
  bool Folder;
  FileTimes Times;
};
// The entries of a folder whose names match the pattern, in name order ("."
// and ".." excepted). Patterns are "*" (everything), "*.EXT" and "NAME.EXT"
// with "*" and "?" wildcards, matched without regard to letter case. As on
// Windows, where the short 8.3 name of a file also answers, a three-letter
// extension in the pattern also matches longer extensions that begin with
// it ("*.KTL" lists "x.KTLX"). An empty list for a folder that cannot be read.
PLATFORM_API std::vector<FoundFile> FindFiles(std::u16string_view folder, std::u16string_view pattern);

// Copies a file; with failIfExists an existing target is left alone and the
// copy fails.
PLATFORM_API bool CopyFile(std::u16string_view from, std::u16string_view to, bool failIfExists);
// Creates a new file holding the bytes; fails when anything of that name
// already exists (the check and the creation are one step).
PLATFORM_API bool CreateNewFile(std::u16string_view path, const std::string& bytes);

}  // namespace platform
