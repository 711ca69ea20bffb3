#include "platform/profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/files.h"
#include "platform/services.h"
#include "platform/text.h"

namespace platform {

namespace {

// Ini files are small; anything larger is not one and is left alone.
constexpr off_t kLargestIniFile = 32 * 1024 * 1024;

struct Line {
  std::string Text;    // without its ending
  std::string Ending;  // "\r\n", "\n" or "" for a last line without one
};

std::string ToFileBytes(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (char16_t c : text) bytes += c <= 0xFF ? static_cast<char>(c) : '?';
  return bytes;
}

std::u16string FromFileBytes(std::string_view bytes) {
  std::u16string text;
  text.reserve(bytes.size());
  for (char b : bytes) text += static_cast<char16_t>(static_cast<unsigned char>(b));
  return text;
}

// The engine's case folding, for the characters a file can hold.
unsigned char Fold(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return static_cast<unsigned char>(c + 0x20);
  return c;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Fold(static_cast<unsigned char>(a[i])) != Fold(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The name of a "[section]" line.
std::optional<std::string_view> SectionOf(std::string_view line) {
  line = TrimBlanks(line);
  if (line.empty() || line.front() != '[') return std::nullopt;
  const size_t close = line.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return TrimBlanks(line.substr(1, close - 1));
}

bool IsComment(std::string_view line) {
  line = TrimBlanks(line);
  return !line.empty() && line.front() == ';';
}

// The key of a "key=value" line.
std::optional<std::string_view> KeyOf(std::string_view line) {
  if (IsComment(line) || SectionOf(line)) return std::nullopt;
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  return TrimBlanks(line.substr(0, equals));
}

std::string_view ValueOf(std::string_view line) {
  std::string_view value = TrimBlanks(line.substr(line.find('=') + 1));
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return value;
}

// Reads the whole file; nothing for a missing or unreadable file. The file's
// state as it was opened goes to `opened` when given.
std::optional<std::string> LoadFile(const std::string& native, struct stat* opened = nullptr) {
  std::FILE* file = std::fopen(native.c_str(), "rb");
  if (!file) return std::nullopt;
  struct stat info {};
  if (::fstat(::fileno(file), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kLargestIniFile) {
    std::fclose(file);
    return std::nullopt;
  }
  std::string bytes;
  char chunk[8192];
  size_t n = 0;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0 && bytes.size() <= static_cast<size_t>(kLargestIniFile))
    bytes.append(chunk, n);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed || bytes.size() > static_cast<size_t>(kLargestIniFile)) return std::nullopt;
  if (opened) *opened = info;
  return bytes;
}

std::vector<Line> SplitLines(std::string_view bytes) {
  std::vector<Line> lines;
  while (!bytes.empty()) {
    const size_t lf = bytes.find('\n');
    if (lf == std::string_view::npos) {
      lines.push_back({std::string(bytes), ""});
      break;
    }
    const bool crlf = lf > 0 && bytes[lf - 1] == '\r';
    lines.push_back({std::string(bytes.substr(0, crlf ? lf - 1 : lf)), crlf ? "\r\n" : "\n"});
    bytes.remove_prefix(lf + 1);
  }
  return lines;
}

// The line index range [first, end) of the first section of the name, after
// its header line; nullopt when the file has no such section.
struct SectionRange {
  size_t Header, First, End;
};
std::optional<SectionRange> FindSection(const std::vector<Line>& lines, std::string_view section) {
  for (size_t i = 0; i < lines.size(); ++i) {
    const auto name = SectionOf(lines[i].Text);
    if (!name || !SameName(*name, section)) continue;
    size_t end = i + 1;
    while (end < lines.size() && !SectionOf(lines[end].Text)) ++end;
    return SectionRange{i, i + 1, end};
  }
  return std::nullopt;
}

std::optional<size_t> FindKey(const std::vector<Line>& lines, const SectionRange& range, std::string_view key) {
  for (size_t i = range.First; i < range.End; ++i) {
    const auto name = KeyOf(lines[i].Text);
    if (name && SameName(*name, key)) return i;
  }
  return std::nullopt;
}

// ---------------------------------------------------------------------------
// Parsed files, kept per path as Windows keeps the ini files it has read, so
// that reading many keys of one file costs one parse: a file is parsed again
// when its identity, size or times change (another program wrote it) and
// after this process wrote it.

// What tells one state of a file from another.
struct FileStamp {
  dev_t Device = 0;
  ino_t Inode = 0;
  off_t Size = 0;
  timespec Modified{};
  timespec Changed{};
};
FileStamp StampOf(const struct stat& info) {
  return {info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
}
bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }
bool operator==(const FileStamp& a, const FileStamp& b) {
  return a.Device == b.Device && a.Inode == b.Inode && a.Size == b.Size && SameTime(a.Modified, b.Modified) &&
         SameTime(a.Changed, b.Changed);
}

std::string Folded(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) c = static_cast<char>(Fold(static_cast<unsigned char>(c)));
  return folded;
}

// A section or key name asked for, as the parsed file holds its names: in
// file bytes, without the blanks around it, folded.
std::string NameKey(std::u16string_view name) {
  size_t first = 0;
  size_t end = name.size();
  while (first < end && (name[first] == u' ' || name[first] == u'\t')) ++first;
  while (end > first && (name[end - 1] == u' ' || name[end - 1] == u'\t')) --end;
  std::string key(end - first, '\0');
  const char16_t* from = name.data() + first;
  for (char& c : key) {
    const char16_t unit = *from++;
    c = static_cast<char>(Fold(unit <= 0xFF ? static_cast<unsigned char>(unit) : '?'));
  }
  return key;
}

// The values of a file: the first section of each (folded) name, holding
// the first value of each (folded) key name, as the line-by-line search
// finds them, and its key names as the file spells them, in file order.
struct ParsedSection {
  std::unordered_map<std::string, std::string> Values;
  std::vector<std::string> Keys;
};
struct ParsedIni {
  FileStamp Stamp;
  size_t Bytes = 0;
  std::unordered_map<std::string, ParsedSection> Sections;
};

std::shared_ptr<const ParsedIni> Parse(const std::string& bytes, const FileStamp& stamp) {
  auto parsed = std::make_shared<ParsedIni>();
  parsed->Stamp = stamp;
  parsed->Bytes = bytes.size();
  ParsedSection* current = nullptr;
  for (const Line& line : SplitLines(bytes)) {
    if (const auto section = SectionOf(line.Text)) {
      const auto [at, added] = parsed->Sections.try_emplace(Folded(*section));
      current = added ? &at->second : nullptr;  // a later section of a name counts for nothing
      continue;
    }
    if (!current) continue;
    const auto key = KeyOf(line.Text);
    if (key && current->Values.try_emplace(Folded(*key), ValueOf(line.Text)).second)
      current->Keys.emplace_back(*key);
  }
  return parsed;
}

// The cache holds at most this many bytes of files; past it, it starts again.
constexpr size_t kCachedIniBytes = 64 * 1024 * 1024;

class IniCache {
 public:
  // The parsed file at the native path, whose state `info` is; null for a
  // file that is not a regular file or cannot be read.
  std::shared_ptr<const ParsedIni> Get(const std::string& native, const struct stat& info) {
    if (!S_ISREG(info.st_mode)) {
      Forget(native);
      return nullptr;
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      const auto at = files_.find(native);
      if (at != files_.end() && at->second->Stamp == StampOf(info)) return at->second;
    }
    struct stat opened {};
    const auto bytes = LoadFile(native, &opened);
    if (!bytes) {
      Forget(native);
      return nullptr;
    }
    std::shared_ptr<const ParsedIni> parsed = Parse(*bytes, StampOf(opened));
    std::lock_guard<std::mutex> lock(mutex_);
    Drop(native);
    if (held_ + parsed->Bytes > kCachedIniBytes) {
      files_.clear();
      held_ = 0;
    }
    files_[native] = parsed;
    held_ += parsed->Bytes;
    return parsed;
  }
  void Forget(const std::string& native) {
    std::lock_guard<std::mutex> lock(mutex_);
    Drop(native);
  }

 private:
  void Drop(const std::string& native) {
    const auto at = files_.find(native);
    if (at == files_.end()) return;
    held_ -= at->second->Bytes;
    files_.erase(at);
  }
  std::mutex mutex_;
  std::unordered_map<std::string, std::shared_ptr<const ParsedIni>> files_;
  size_t held_ = 0;
};

IniCache& Cache() {
  static IniCache* cache = new IniCache;  // kept until the process ends, for readers in exit hooks
  return *cache;
}

// The native path of an existing ini file and its state: as given, else the
// file whose name matches without regard to case; empty when there is none.
std::string IniPath(std::u16string_view file, struct stat* info) {
  // Readers ask for one file many times over: its native form is kept.
  thread_local std::u16string lastFile;
  thread_local std::string lastNative;
  const bool same = file.size() == lastFile.size() &&
                    std::memcmp(file.data(), lastFile.data(), file.size() * sizeof(char16_t)) == 0;
  if (!same) {
    lastFile = file;
    lastNative = NativePath(file);
  }
  std::string native = lastNative;
  if (!native.empty() && ::stat(native.c_str(), info) == 0) return native;
  native = ResolveExistingPath(file);
  if (!native.empty() && ::stat(native.c_str(), info) == 0) return native;
  if (!native.empty()) Cache().Forget(native);
  return {};
}

// The parsed file, when it exists.
std::shared_ptr<const ParsedIni> Parsed(std::u16string_view file) {
  struct stat info {};
  const std::string native = IniPath(file, &info);
  if (native.empty()) return nullptr;
  return Cache().Get(native, info);
}

// The first section of the name, when the file has one.
const ParsedSection* SectionIn(const ParsedIni* parsed, std::u16string_view section) {
  if (!parsed) return nullptr;
  const auto found = parsed->Sections.find(NameKey(section));
  return found == parsed->Sections.end() ? nullptr : &found->second;
}

// The value of the key, when the file, the section and the key exist.
std::optional<std::string> Lookup(std::u16string_view section, std::u16string_view key, std::u16string_view file) {
  const std::shared_ptr<const ParsedIni> parsed = Parsed(file);
  const ParsedSection* found = SectionIn(parsed.get(), section);
  if (!found) return std::nullopt;
  const auto value = found->Values.find(NameKey(key));
  if (value == found->Values.end()) return std::nullopt;
  return value->second;
}

bool HasLineBreak(std::u16string_view text) { return text.find_first_of(u"\r\n") != std::u16string_view::npos; }

// Writes the bytes to a temporary file beside the target and renames it over
// the target, so that a failed save leaves the old file as it was.
bool SaveFile(const std::string& native, const std::string& bytes) {
  struct stat info {};
  const bool existed = ::stat(native.c_str(), &info) == 0;
  if (existed && !S_ISREG(info.st_mode)) return false;
  std::string temporary = native + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return false;
  bool ok = ::fchmod(fd, existed ? (info.st_mode & 07777) : 0644) == 0;
  size_t written = 0;
  while (ok && written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n <= 0) ok = false;
    else written += static_cast<size_t>(n);
  }
  if (::close(fd) != 0) ok = false;
  if (ok && ::rename(temporary.c_str(), native.c_str()) != 0) ok = false;
  if (!ok) ::unlink(temporary.c_str());
  return ok;
}

}  // namespace

int32_t GetPrivateProfileString(std::u16string_view section, std::u16string_view key, std::u16string_view defaultText,
                                char16_t* buffer, int32_t capacity, std::u16string_view file) {
  if (!buffer || capacity < 1) return 0;
  const auto value = Lookup(section, key, file);
  const std::u16string text = value ? FromFileBytes(*value) : std::u16string(defaultText);
  const size_t n = text.size() < static_cast<size_t>(capacity) - 1 ? text.size() : static_cast<size_t>(capacity) - 1;
  text.copy(buffer, n);
  buffer[n] = u'\0';
  return static_cast<int32_t>(n);
}

int32_t GetPrivateProfileInt(std::u16string_view section, std::u16string_view key, int32_t defaultValue,
                             std::u16string_view file) {
  const auto value = Lookup(section, key, file);
  if (!value) return defaultValue;
  std::string_view text = *value;
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int64_t magnitude = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    // Past the 32-bit range the value saturates; stop growing there.
    if (magnitude <= std::numeric_limits<int32_t>::max()) magnitude = magnitude * 10 + (c - '0');
  }
  const int64_t result = negative ? -magnitude : magnitude;
  if (result > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (result < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(result);
}

bool WritePrivateProfileString(std::u16string_view section, std::u16string_view key, std::u16string_view value,
                               std::u16string_view file) {
  const std::string sectionName(TrimBlanks(ToFileBytes(section)));
  const std::string keyName(TrimBlanks(ToFileBytes(key)));
  if (sectionName.empty() || keyName.empty() || HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value))
    return false;
  const std::string native = ResolveExistingPath(file);
  if (native.empty()) return false;

  std::vector<Line> lines;
  struct stat info {};
  if (::stat(native.c_str(), &info) == 0) {
    const auto bytes = LoadFile(native);
    if (!bytes) return false;  // not something this layer may rewrite
    lines = SplitLines(*bytes);
  }
  std::string ending = "\r\n";
  for (const Line& line : lines) {
    if (!line.Ending.empty()) {
      ending = line.Ending;
      break;
    }
  }
  const std::string entry = keyName + "=" + ToFileBytes(value);

  const auto range = FindSection(lines, sectionName);
  if (!range) {
    if (!lines.empty() && lines.back().Ending.empty()) lines.back().Ending = ending;
    lines.push_back({"[" + sectionName + "]", ending});
    lines.push_back({entry, ending});
  } else if (const auto at = FindKey(lines, *range, keyName)) {
    lines[*at].Text = entry;
  } else {
    size_t after = range->Header;
    for (size_t i = range->First; i < range->End; ++i)
      if (!TrimBlanks(lines[i].Text).empty()) after = i;
    if (lines[after].Ending.empty()) lines[after].Ending = ending;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(after) + 1, Line{entry, ending});
  }

  std::string bytes;
  for (const Line& line : lines) bytes += line.Text + line.Ending;
  const bool saved = SaveFile(native, bytes);
  Cache().Forget(native);
  return saved;
}

std::vector<std::u16string> GetPrivateProfileKeys(std::u16string_view section, std::u16string_view file) {
  const std::shared_ptr<const ParsedIni> parsed = Parsed(file);
  std::vector<std::u16string> keys;
  if (const ParsedSection* found = SectionIn(parsed.get(), section)) {
    keys.reserve(found->Keys.size());
    for (const std::string& key : found->Keys) keys.push_back(FromFileBytes(key));
  }
  return keys;
}

std::u16string LoginName() { return CurrentServices().LoginName(); }

}  // namespace platform
