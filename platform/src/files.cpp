#include "platform/files.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>

#include "platform/text.h"

namespace platform {

namespace fs = std::filesystem;

std::string ResolveExistingPath(std::u16string_view path) {
  const std::string native = NativePath(path);
  std::error_code ec;
  if (native.empty() || fs::exists(native, ec)) return native;
  // Windows file names ignore letter case: look for the one file of the
  // folder whose name matches without regard to case.
  const fs::path wanted(native);
  fs::path folder = wanted.parent_path();
  if (folder.empty()) folder = ".";
  const std::u16string name = AsciiLower(Utf8ToUtf16(wanted.filename().string()));
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (AsciiLower(Utf8ToUtf16(it->path().filename().string())) == name) return it->path().string();
  }
  return native;
}

bool FileExists(std::u16string_view path) {
  struct stat info {};
  const std::string native = ResolveExistingPath(path);
  return !native.empty() && ::stat(native.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool PathExists(std::u16string_view path) {
  struct stat info {};
  const std::string native = ResolveExistingPath(path);
  return !native.empty() && ::stat(native.c_str(), &info) == 0;
}

bool DirectoryExists(std::u16string_view path) {
  struct stat info {};
  const std::string native = ResolveExistingPath(path);
  return !native.empty() && ::stat(native.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::optional<std::string> ReadWholeFile(std::u16string_view path) {
  const std::string native = ResolveExistingPath(path);
  if (native.empty()) return std::nullopt;
  // Ask before opening: opening a pipe for reading would wait for a writer.
  struct stat info {};
  if (::stat(native.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) return std::nullopt;
  std::FILE* file = std::fopen(native.c_str(), "rb");
  if (!file) return std::nullopt;
  struct stat opened {};
  if (::fstat(::fileno(file), &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_size < 0) {
    std::fclose(file);
    return std::nullopt;
  }
  std::string bytes(static_cast<size_t>(opened.st_size), '\0');
  const size_t got = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  bytes.resize(got);  // a file that shrank meanwhile gives what it still holds
  return bytes;
}

bool AppendToFile(std::u16string_view path, const std::string& bytes) {
  const std::string native = ResolveExistingPath(path);
  if (native.empty()) return false;
  std::FILE* file = std::fopen(native.c_str(), "ab");
  if (!file) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && ok;
}

bool DeleteFile(std::u16string_view path) {
  struct stat info {};
  const std::string native = ResolveExistingPath(path);
  if (native.empty() || ::stat(native.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return false;
  return std::remove(native.c_str()) == 0;
}

bool MoveFile(std::u16string_view from, std::u16string_view to) {
  const std::string source = ResolveExistingPath(from);
  const std::string target = ResolveExistingPath(to);
  std::error_code ec;
  if (source.empty() || target.empty() || !fs::exists(source, ec) || fs::exists(target, ec)) return false;
  fs::rename(source, target, ec);
  return !ec;
}

std::optional<int64_t> FileSizeBytes(std::u16string_view path) {
  struct stat info {};
  const std::string native = ResolveExistingPath(path);
  if (native.empty() || ::stat(native.c_str(), &info) != 0) return std::nullopt;
  return static_cast<int64_t>(info.st_size);
}

std::optional<int64_t> FileModifiedSeconds(std::u16string_view path) {
  struct stat info {};
  const std::string native = ResolveExistingPath(path);
  if (native.empty() || ::stat(native.c_str(), &info) != 0) return std::nullopt;
  return static_cast<int64_t>(info.st_mtime);
}

}  // namespace platform
