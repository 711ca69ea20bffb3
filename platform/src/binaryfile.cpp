#include "platform/binaryfile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/files.h"
#include "platform/text.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// The file a path names through its symbolic links (the path itself when
// it is none, or the links go round).
std::string FollowLinks(const std::string& path) {
  fs::path at(path);
  for (int i = 0; i < 40; ++i) {
    struct stat info {};
    if (::lstat(at.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return at.string();
    std::error_code ec;
    const fs::path target = fs::read_symlink(at, ec);
    if (ec) return at.string();
    at = target.is_absolute() ? target : at.parent_path() / target;
  }
  return path;
}

// Flushes a folder's entries to disk (a rename in it is then kept).
void SyncFolder(const fs::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

BinaryFile::~BinaryFile() { Close(); }

BinaryFile::BinaryFile(BinaryFile&& other) noexcept : file_(other.file_) { other.file_ = nullptr; }

BinaryFile& BinaryFile::operator=(BinaryFile&& other) noexcept {
  if (this != &other) {
    Close();
    file_ = other.file_;
    other.file_ = nullptr;
  }
  return *this;
}

BinaryFile BinaryFile::OpenForReading(std::u16string_view path) {
  BinaryFile opened;
  const std::string native = ResolveExistingPath(path);
  if (native.empty()) return opened;
  // Ask before opening: opening a pipe for reading would wait for a writer.
  struct stat info {};
  if (::stat(native.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return opened;
  opened.file_ = std::fopen(native.c_str(), "rb");
  return opened;
}

BinaryFile BinaryFile::CreateForWriting(std::u16string_view path) {
  BinaryFile created;
  const std::string native = ResolveExistingPath(path);
  if (native.empty()) return created;
  created.file_ = std::fopen(native.c_str(), "wb");
  return created;
}

int64_t BinaryFile::Read(void* buffer, int64_t n) {
  if (!file_ || !buffer || n < 0) return -1;
  if (n == 0) return 0;
  const size_t got = std::fread(buffer, 1, static_cast<size_t>(n), file_);
  if (got < static_cast<size_t>(n) && std::ferror(file_)) return -1;
  return static_cast<int64_t>(got);
}

int64_t BinaryFile::Size() const {
  struct stat info {};
  if (!file_ || ::fstat(::fileno(file_), &info) != 0) return -1;
  return static_cast<int64_t>(info.st_size);
}

bool BinaryFile::Write(const void* bytes, int64_t n) {
  if (!file_ || n < 0 || (n > 0 && !bytes)) return false;
  if (n == 0) return true;
  return std::fwrite(bytes, 1, static_cast<size_t>(n), file_) == static_cast<size_t>(n);
}

bool BinaryFile::Sync() {
  if (!file_) return false;
  return std::fflush(file_) == 0 && ::fsync(::fileno(file_)) == 0;
}

bool BinaryFile::Close() {
  if (!file_) return true;
  const bool ok = std::fclose(file_) == 0;
  file_ = nullptr;
  return ok;
}

namespace {

// A temporary file of a save to `name` is "~" + name + "." + the saving
// process's id + "." + six characters mkstemp chose. The id tells a file
// another save is still writing from one a killed save left behind.
std::string TemporaryPrefix(const std::string& name) { return "~" + name + "."; }
constexpr size_t kTemporaryUniqueChars = 6;

// The process id of a temporary file of a save to `name`, or 0 when the
// entry is not named as one.
pid_t TemporaryOwner(const std::string& entry, const std::string& name) {
  const std::string prefix = TemporaryPrefix(name);
  if (entry.size() < prefix.size() + kTemporaryUniqueChars + 2 || entry.compare(0, prefix.size(), prefix) != 0)
    return 0;
  const size_t dot = entry.size() - kTemporaryUniqueChars - 1;
  if (entry[dot] != '.') return 0;
  const std::string digits = entry.substr(prefix.size(), dot - prefix.size());
  if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
  return static_cast<pid_t>(std::stol(digits));
}

int32_t RemoveStaleTemporaries(const fs::path& wanted) {
  fs::path folder = wanted.parent_path();
  if (folder.empty()) folder = ".";
  const std::string name = wanted.filename().string();
  std::error_code ec;
  int32_t removed = 0;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const pid_t owner = TemporaryOwner(it->path().filename().string(), name);
    if (owner <= 0) continue;
    // Only a file whose process is gone: another run may be saving now.
    if (::kill(owner, 0) == 0 || errno != ESRCH) continue;
    struct stat info {};
    if (::lstat(it->path().c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    if (::unlink(it->path().c_str()) == 0) ++removed;
  }
  return removed;
}

}  // namespace

int32_t RemoveStaleTemporaryFilesBeside(std::u16string_view target) {
  const std::string native = FollowLinks(ResolveExistingPath(target));
  return native.empty() ? 0 : RemoveStaleTemporaries(fs::path(native));
}

std::u16string CreateTemporaryFileBeside(std::u16string_view target) {
  const std::string native = FollowLinks(ResolveExistingPath(target));
  if (native.empty()) return u"";
  const fs::path wanted(native);
  RemoveStaleTemporaries(wanted);
  fs::path folder = wanted.parent_path();
  if (folder.empty()) folder = ".";
  std::string pattern =
      (folder / (TemporaryPrefix(wanted.filename().string()) + std::to_string(::getpid()) + ".XXXXXX")).string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return u"";
  // mkstemp makes the file private; give it the permissions the saved file
  // would have had.
  struct stat info {};
  mode_t mode = 0;
  if (::stat(native.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
    mode = info.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = static_cast<mode_t>(0666 & ~mask);
  }
  ::fchmod(fd, mode);
  ::close(fd);
  return Utf8ToUtf16(name.data());
}

bool ReplaceFile(std::u16string_view from, std::u16string_view to) {
  const std::string source = ResolveExistingPath(from);
  // A symbolic link keeps pointing where it did: its target is replaced.
  const std::string target = FollowLinks(ResolveExistingPath(to));
  if (source.empty() || target.empty()) return false;
  struct stat info {};
  if (::stat(source.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  if (std::rename(source.c_str(), target.c_str()) != 0) return false;
  SyncFolder(fs::path(target).parent_path());
  return true;
}

}  // namespace platform
