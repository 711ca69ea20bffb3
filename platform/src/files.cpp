/*
 * Finds, reads, copies, moves and deletes files named by Windows-style paths on a POSIX system.
 * Most public functions first pass their paths through ResolveExistingPath, which settles
 * separators and letter case, and give up when the result is empty. They then work on that native
 * path through stat, stdio or std::filesystem. FindFiles and CreateNewFile take the path as
 * spelled, with only its separators changed. Failures come back as false, nullopt or a shorter
 * list, and no state is kept between calls.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "platform/text.h"

namespace platform {

namespace fs = std::filesystem;

// An exact match wins; otherwise only the last part of the path is matched without case, so
// "/data/PLAN.txt" finds "/data/plan.txt" but "/DATA/plan.txt" does not.
std::string ResolveExistingPath(std::u16string_view path) {
  const std::string native = NativePath(path);
  std::error_code ec;
  if (native.empty() || fs::exists(native, ec)) return native;
  // Windows file names ignore letter case: look for the one file of the
  // folder whose name matches without regard to case.
  const fs::path wanted(native);
  fs::path folder = wanted.parent_path();
  // A bare file name has no parent, and an empty path cannot be listed.
  if (folder.empty()) folder = ".";
  const std::u16string name = AsciiLower(Utf8ToUtf16(wanted.filename().string()));
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (AsciiLower(Utf8ToUtf16(it->path().filename().string())) == name) return it->path().string();
  }
  // Callers that create files rely on getting the wanted name back when nothing matches.
  return native;
}

// stat follows symbolic links, so a link to a regular file counts and a dangling link does not.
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
  // The name may lead to another file by now, so the type and size are taken again from the open
  // handle.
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
  // fclose comes first so that the file is closed even after a short write; buffered bytes may
  // also fail only here.
  return std::fclose(file) == 0 && ok;
}

bool DeleteFile(std::u16string_view path) {
  struct stat info {};
  const std::string native = ResolveExistingPath(path);
  // Folders are refused here because std::remove would delete an empty one.
  if (native.empty() || ::stat(native.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return false;
  return std::remove(native.c_str()) == 0;
}

bool MoveFile(std::u16string_view from, std::u16string_view to) {
  const std::string source = ResolveExistingPath(from);
  const std::string target = ResolveExistingPath(to);
  std::error_code ec;
  // A rename would silently replace an existing target. One that differs only in the letter case
  // of its file name counts as existing too.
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

namespace platform {

namespace {

// Seconds and nanoseconds since 1970 as 100-nanosecond ticks since 1601.
uint64_t WindowsTicks(int64_t seconds, int64_t nanoseconds) {
  constexpr int64_t kSecondsFrom1601To1970 = 11644473600LL;
  // A tick is 100 ns: 0 s and 250 ns give 116444736000000000 + 2.
  const int64_t ticks = (seconds + kSecondsFrom1601To1970) * 10000000LL + nanoseconds / 100;
  // Times before 1601 become 0; the unsigned cast would turn them into huge values.
  return ticks < 0 ? 0 : static_cast<uint64_t>(ticks);
}

std::optional<FileTimes> TimesOfNative(const std::string& native) {
  if (native.empty()) return std::nullopt;
  struct statx info {};
  if (::statx(AT_FDCWD, native.c_str(), 0, STATX_MTIME | STATX_BTIME | STATX_SIZE, &info) != 0)
    return std::nullopt;
  FileTimes times{};
  times.LastWriteTime = WindowsTicks(info.stx_mtime.tv_sec, info.stx_mtime.tv_nsec);
  // Not every file system records a creation time; the returned mask tells whether this one did.
  times.CreationTime = (info.stx_mask & STATX_BTIME) ? WindowsTicks(info.stx_btime.tv_sec, info.stx_btime.tv_nsec)
                                                     : times.LastWriteTime;
  times.Size = info.stx_size;
  return times;
}

char16_t Fold(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }

// Wildcard match of a whole name, without regard to ASCII letter case.
bool WildcardMatch(std::u16string_view pattern, std::u16string_view name) {
  // `star` is the last "*" seen and `mark` the name position where its match currently ends. On a
  // mismatch that "*" takes one more character and matching resumes after it: for "*.txt" and
  // "a.b.txt" it grows from nothing to "a.b", after which ".txt" fits.
  size_t p = 0, n = 0, star = std::u16string_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == u'?' || Fold(pattern[p]) == Fold(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == u'*') {
      star = p++;
      mark = n;
    } else if (star != std::u16string_view::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  return p == pattern.size();
}

// "*.htm" also finds "index.html", since "html" is cut to "htm". The reverse does not hold, and an
// extension with wildcards, as in "*.ht?", gets no such second try.
bool PatternMatches(std::u16string_view pattern, std::u16string_view name) {
  if (WildcardMatch(pattern, name)) return true;
  // The short name keeps the first three characters of a longer extension.
  const size_t patternDot = pattern.rfind(u'.');
  const size_t nameDot = name.rfind(u'.');
  if (patternDot == std::u16string_view::npos || nameDot == std::u16string_view::npos) return false;
  const std::u16string_view patternExt = pattern.substr(patternDot + 1);
  const std::u16string_view nameExt = name.substr(nameDot + 1);
  if (patternExt.size() != 3 || nameExt.size() <= 3 || patternExt.find_first_of(u"*?") != std::u16string_view::npos)
    return false;
  return WildcardMatch(pattern.substr(0, patternDot), name.substr(0, nameDot)) &&
         WildcardMatch(patternExt, nameExt.substr(0, 3));
}

}  // namespace

std::optional<FileTimes> GetFileTimes(std::u16string_view path) { return TimesOfNative(ResolveExistingPath(path)); }

std::vector<FoundFile> FindFiles(std::u16string_view folder, std::u16string_view pattern) {
  std::vector<FoundFile> found;
  std::error_code ec;
  for (fs::directory_iterator it(NativePath(folder), ec), end; !ec && it != end; it.increment(ec)) {
    const std::u16string name = Utf8ToUtf16(it->path().filename().string());
    if (!PatternMatches(pattern, name)) continue;
    const std::optional<FileTimes> times = TimesOfNative(it->path().string());
    // An entry that vanished during the listing, or a dangling link, is left out.
    if (!times) continue;
    std::error_code kind;
    found.push_back({name, it->is_directory(kind), *times});
  }
  // Folder order is unspecified; sorting by UTF-16 unit makes the result repeatable, with "B"
  // before "a".
  std::sort(found.begin(), found.end(), [](const FoundFile& a, const FoundFile& b) { return a.Name < b.Name; });
  return found;
}

bool CopyFile(std::u16string_view from, std::u16string_view to, bool failIfExists) {
  const std::string source = ResolveExistingPath(from);
  const std::string target = ResolveExistingPath(to);
  std::error_code ec;
  if (source.empty() || target.empty() || !fs::is_regular_file(source, ec)) return false;
  // With `none`, copy_file reports an existing target as an error, which gives false.
  const auto option = failIfExists ? fs::copy_options::none : fs::copy_options::overwrite_existing;
  return fs::copy_file(source, target, option, ec) && !ec;
}

bool CreateNewFile(std::u16string_view path, const std::string& bytes) {
  const std::string native = NativePath(path);
  if (native.empty()) return false;
  // O_EXCL makes the existence check and the creation one step, so of two callers racing for a
  // name only one succeeds.
  const int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  size_t written = 0;
  // write may accept fewer bytes than asked, so the rest is offered again.
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  const bool ok = ::close(fd) == 0 && written == bytes.size();
  // No partial file stays behind; the file removed is the one this call created.
  if (!ok) ::unlink(native.c_str());
  return ok;
}

}  // namespace platform
