#pragma once
// Binary files on Windows-style or native paths: reading and writing bytes,
// and saving through a temporary file that replaces the target only once it
// is complete.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace platform {

// A file open for binary reading or writing; closed when destroyed.
class PLATFORM_API BinaryFile {
 public:
  BinaryFile() = default;
  ~BinaryFile();
  BinaryFile(BinaryFile&& other) noexcept;
  BinaryFile& operator=(BinaryFile&& other) noexcept;
  BinaryFile(const BinaryFile&) = delete;
  BinaryFile& operator=(const BinaryFile&) = delete;

  // An existing regular file, for reading; other readers and writers may
  // have it open too. Not open when it cannot be opened (or is a folder, a
  // device or a pipe).
  static BinaryFile OpenForReading(std::u16string_view path);
  // A new or truncated file, for writing.
  static BinaryFile CreateForWriting(std::u16string_view path);

  bool IsOpen() const { return file_ != nullptr; }
  // Reads up to n bytes: the count read, 0 at the end of the file, -1 on an
  // error.
  int64_t Read(void* buffer, int64_t n);
  // The size of the open file in bytes, or -1 when it cannot be had.
  int64_t Size() const;
  // Writes all n bytes; false when they could not all be written.
  bool Write(const void* bytes, int64_t n);
  // Writes what was written through to the disk; false when it could not.
  bool Sync();
  // Closes the file; false when what was written could not be flushed. True
  // for a file that is not open.
  bool Close();

 private:
  std::FILE* file_ = nullptr;
};

// Creates an empty file with a unique name in the folder of `target` (which
// need not exist yet; a symbolic link stands for the file it names), with
// the permissions that the target has or, for a new target, that a new file
// gets; its path, or "" when none can be made. The name is "~", the
// target's name, ".", this process's id, "." and six characters. The
// temporary files of earlier saves to the target whose process no longer
// runs (a save that was killed) are removed first.
PLATFORM_API std::u16string CreateTemporaryFileBeside(std::u16string_view target);

// Removes the temporary files of saves to `target` (named as above) whose
// process no longer runs, and nothing else; how many were removed.
PLATFORM_API int32_t RemoveStaleTemporaryFilesBeside(std::u16string_view target);

// Renames `from` to `to` in one step, replacing a file already there (a
// symbolic link `to` keeps naming its target, which is replaced), and
// flushes the folder's entries to disk; false when that cannot be done
// (both files are then unchanged).
PLATFORM_API bool ReplaceFile(std::u16string_view from, std::u16string_view to);

}  // namespace platform
