/*
 * Owns a C stream for writing to a regular file. A failed OpenForWriting returns an object with a
 * null file_, which the other methods accept, and a move empties its source so that the stream is
 * closed once.
 */
#include "platform/textfile.h"

#include <sys/stat.h>

#include <string>

#include "platform/files.h"

namespace platform {

TextFile::~TextFile() { Close(); }

TextFile::TextFile(TextFile&& other) noexcept : file_(other.file_) { other.file_ = nullptr; }

TextFile& TextFile::operator=(TextFile&& other) noexcept {
  if (this != &other) {
    // Closes the stream held so far, which would otherwise leak; its result is dropped.
    Close();
    file_ = other.file_;
    other.file_ = nullptr;
  }
  return *this;
}

TextFile TextFile::OpenForWriting(std::u16string_view path, bool append) {
  TextFile opened;
  const std::string native = ResolveExistingPath(path);
  if (native.empty()) return opened;
  // Ask before opening: opening a pipe for writing would wait for a reader.
  struct stat info {};
  // When stat fails, as for a new file, fopen decides.
  if (::stat(native.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) return opened;
  opened.file_ = std::fopen(native.c_str(), append ? "a" : "w");
  return opened;
}

bool TextFile::WriteAndFlush(std::string_view text) {
  if (!file_) return false;
  const bool written = text.empty() || std::fwrite(text.data(), 1, text.size(), file_) == text.size();
  return std::fflush(file_) == 0 && written;
}

bool TextFile::Close() {
  if (!file_) return true;
  const bool ok = std::fclose(file_) == 0;
  // Cleared even after a failure, since fclose ends the stream either way.
  file_ = nullptr;
  return ok;
}

}  // namespace platform
