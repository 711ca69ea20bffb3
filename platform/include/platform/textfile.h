#pragma once
// Text files written line by line on Windows-style or native paths.
#include <cstdio>
#include <string_view>

#include "platform/platform.h"

namespace platform {

// A file open for writing text; closed when destroyed.
class PLATFORM_API TextFile {
 public:
  TextFile() = default;
  ~TextFile();
  TextFile(TextFile&& other) noexcept;
  TextFile& operator=(TextFile&& other) noexcept;
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // The file at the path, created when it does not exist; emptied first, or
  // with append kept and written at its end. Not open when the path is empty,
  // names something other than a regular file (a folder, a device or a pipe,
  // which could block the writer) or cannot be opened.
  static TextFile OpenForWriting(std::u16string_view path, bool append);

  bool IsOpen() const { return file_ != nullptr; }
  // Writes the text and flushes it to the file; false when that failed.
  bool WriteAndFlush(std::string_view text);
  // Closes the file; false when what was written could not be flushed. True
  // for a file that is not open.
  bool Close();

 private:
  std::FILE* file_ = nullptr;
};

}  // namespace platform
