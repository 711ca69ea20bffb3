#include "platform/profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <limits>
#include <optional>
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

// Reads the whole file; nothing for a missing or unreadable file.
std::optional<std::string> LoadFile(const std::string& native) {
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

// The value of the key, when the file, the section and the key exist.
std::optional<std::string> Lookup(std::u16string_view section, std::u16string_view key, std::u16string_view file) {
  const auto bytes = LoadFile(ResolveExistingPath(file));
  if (!bytes) return std::nullopt;
  const std::vector<Line> lines = SplitLines(*bytes);
  const auto range = FindSection(lines, TrimBlanks(ToFileBytes(section)));
  if (!range) return std::nullopt;
  const auto at = FindKey(lines, *range, TrimBlanks(ToFileBytes(key)));
  if (!at) return std::nullopt;
  return std::string(ValueOf(lines[*at].Text));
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
  return SaveFile(native, bytes);
}

std::u16string LoginName() { return CurrentServices().LoginName(); }

}  // namespace platform
