// The registry kept in a text file between runs. Lines:
//   kovex-registry 1             the first line
//   key HKLM\Software\...        a key (every later value belongs to it)
//   str <name>=<text>            a string value
//   num <name>=<decimal>         a number value
//   more <text>                  more of the last string value
// Names and texts escape "\" as "\\", "=" as "\e", line feed "\n", carriage
// return "\r"; key names never hold "\" (it separates them).
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <variant>
#include <vector>

#include "platform/binaryfile.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/text.h"

namespace platform {

namespace {

constexpr char kFirstLine[] = "kovex-registry 1";
constexpr const char16_t* kRootNames[2] = {u"HKLM", u"HKCU"};
// A string value is written in pieces of this many characters, so that no
// line grows past the reader's bound (a character takes at most 3 bytes,
// doubled by escaping at most).
constexpr size_t kPieceChars = 600;

// Well-formed UTF-8: no stray or missing continuation bytes, no overlong
// forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    size_t length = 0;
    uint32_t code = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      length = 2;
      code = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      length = 3;
      code = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      length = 4;
      code = c & 0x07;
    } else {
      return false;
    }
    if (i + length > bytes.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    static const uint32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kLeast[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

// Appends the text escaped to `out`, in runs between the characters escaped.
void AppendEscaped(std::u16string_view text, std::string* out) {
  const std::string bytes = Utf16ToUtf8(text);
  size_t from = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char* escape = nullptr;
    switch (bytes[i]) {
      case '\\': escape = "\\\\"; break;
      case '=': escape = "\\e"; break;
      case '\n': escape = "\\n"; break;
      case '\r': escape = "\\r"; break;
      default: continue;
    }
    out->append(bytes, from, i - from);
    out->append(escape);
    from = i + 1;
  }
  out->append(bytes, from);
}

bool Unescape(std::string_view text, std::u16string* out) {
  std::string bytes;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      bytes += text[i];
      continue;
    }
    if (++i >= text.size()) return false;
    switch (text[i]) {
      case '\\': bytes += '\\'; break;
      case 'e': bytes += '='; break;
      case 'n': bytes += '\n'; break;
      case 'r': bytes += '\r'; break;
      default: return false;
    }
  }
  if (!IsValidUtf8(bytes)) return false;
  *out = Utf8ToUtf16(bytes);
  return true;
}

struct ParsedValue {
  std::u16string key, name;
  std::variant<std::u16string, uint32_t> value;
};
struct Parsed {
  std::vector<std::u16string> keys;  // every key, in file order (values' keys too)
  std::vector<ParsedValue> values;
};

std::u16string Where(size_t line, const char16_t* why) {
  return u"line " + Utf8ToUtf16(std::to_string(line)) + u": " + why;
}

bool Parse(const std::string& bytes, Parsed* parsed, std::u16string* error) {
  size_t number = 0;
  size_t at = 0;
  std::u16string key;
  bool haveKey = false;
  while (at < bytes.size()) {
    ++number;
    size_t end = bytes.find('\n', at);
    if (end == std::string::npos) end = bytes.size();
    std::string_view line(bytes.data() + at, end - at);
    at = end + 1;
    if (line.size() > kRegistryFileMaxLine) return *error = Where(number, u"the line is too long"), false;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (number == 1) {
      if (line != kFirstLine) return *error = Where(number, u"not a registry file"), false;
      continue;
    }
    if (line.empty()) continue;
    const size_t blank = line.find(' ');
    if (blank == std::string_view::npos) return *error = Where(number, u"no value or key"), false;
    const std::string_view kind = line.substr(0, blank), rest = line.substr(blank + 1);
    if (kind == "key") {
      std::u16string path;
      if (!Unescape(rest, &path)) return *error = Where(number, u"a bad escape or bad UTF-8"), false;
      size_t depth = 0;
      for (size_t from = 0; from <= path.size();) {
        const size_t cut = std::min(path.find(u'\\', from), path.size());
        if (cut == from) return *error = Where(number, u"an empty key name"), false;
        ++depth;
        from = cut + 1;
      }
      // The root and up to 32 keys below it.
      if (depth > kRegistryFileMaxDepth + 1) return *error = Where(number, u"the key lies too deep"), false;
      const std::u16string root = path.substr(0, path.find(u'\\'));
      if (root != kRootNames[0] && root != kRootNames[1]) return *error = Where(number, u"an unknown root"), false;
      key = path;
      haveKey = true;
      parsed->keys.push_back(key);
      continue;
    }
    if (kind == "more") {
      std::u16string piece;
      if (parsed->values.empty() || !std::holds_alternative<std::u16string>(parsed->values.back().value))
        return *error = Where(number, u"more of no string value"), false;
      if (!Unescape(rest, &piece)) return *error = Where(number, u"a bad escape or bad UTF-8"), false;
      auto& text = std::get<std::u16string>(parsed->values.back().value);
      if (text.size() + piece.size() > kRegistryFileMaxValue)
        return *error = Where(number, u"the value is too long"), false;
      text += piece;
      continue;
    }
    if (kind != "str" && kind != "num") return *error = Where(number, u"an unknown kind of line"), false;
    if (!haveKey) return *error = Where(number, u"a value outside a key"), false;
    const size_t equals = rest.find('=');
    if (equals == std::string_view::npos) return *error = Where(number, u"a value without \"=\""), false;
    ParsedValue value;
    value.key = key;
    if (!Unescape(rest.substr(0, equals), &value.name)) return *error = Where(number, u"a bad escape or bad UTF-8"), false;
    const std::string_view text = rest.substr(equals + 1);
    if (kind == "str") {
      std::u16string held;
      if (!Unescape(text, &held)) return *error = Where(number, u"a bad escape or bad UTF-8"), false;
      value.value = std::move(held);
    } else {
      uint64_t n = 0;
      if (text.empty() || text.size() > 10) return *error = Where(number, u"not a number"), false;
      for (const char c : text) {
        if (c < '0' || c > '9') return *error = Where(number, u"not a number"), false;
        n = n * 10 + static_cast<uint64_t>(c - '0');
      }
      if (n > UINT32_MAX) return *error = Where(number, u"the number is too large"), false;
      value.value = static_cast<uint32_t>(n);
    }
    parsed->values.push_back(std::move(value));
  }
  if (number == 0) return *error = Where(1, u"not a registry file"), false;
  return true;
}

// Opens the key of a file's path ("HKLM\..."), made when missing.
RegistryKey OpenPath(const std::u16string& path) {
  const size_t cut = path.find(u'\\');
  const std::u16string root = path.substr(0, cut);
  const std::u16string rest = cut == std::u16string::npos ? u"" : path.substr(cut + 1);
  RegistryKey key = 0;
  RegistryOpenKey(root == kRootNames[1] ? RegistryRoot::kCurrentUser : RegistryRoot::kLocalMachine, rest, true, &key);
  return key;
}

// The file's text goes out in pieces of about this many bytes: a large
// registry needs no whole copy of itself in memory, and the piece's buffer is
// reused rather than grown afresh page by page on every save.
constexpr size_t kWriteChunk = 64 * 1024;

// The file being written; a failed write is remembered.
struct Sink {
  BinaryFile file;
  bool ok = true;
};

void Drain(std::string* out, Sink* stream) {
  stream->ok = stream->file.Write(out->data(), static_cast<int64_t>(out->size())) && stream->ok;
  out->clear();
}

void WriteKey(RegistryKey key, const std::u16string& path, std::string* out, Sink* stream) {
  if (out->size() >= kWriteChunk) Drain(out, stream);
  *out += "key ";
  AppendEscaped(path, out);
  *out += '\n';
  std::u16string name;
  for (uint32_t i = 0; RegistryEnumValue(key, i, &name) == kRegistrySuccess; ++i) {
    std::u16string text;
    uint32_t number = 0;
    if (RegistryGetString(key, name, &text) == kRegistrySuccess) {
      if (text.size() > kRegistryFileMaxValue) continue;
      const std::u16string_view whole(text);
      *out += "str ";
      AppendEscaped(name, out);
      *out += '=';
      AppendEscaped(whole.substr(0, kPieceChars), out);
      *out += '\n';
      for (size_t from = kPieceChars; from < whole.size(); from += kPieceChars) {
        *out += "more ";
        AppendEscaped(whole.substr(from, kPieceChars), out);
        *out += '\n';
      }
    } else if (RegistryGetNumber(key, name, &number) == kRegistrySuccess) {
      *out += "num ";
      AppendEscaped(name, out);
      *out += '=';
      *out += std::to_string(number);
      *out += '\n';
    }
    if (out->size() >= kWriteChunk) Drain(out, stream);
  }
  // A deeper key than the reader takes is left out with what lies below.
  size_t depth = 1;
  for (const char16_t c : path) depth += c == u'\\';
  if (depth > kRegistryFileMaxDepth) return;
  for (uint32_t i = 0; RegistryEnumKey(key, i, &name) == kRegistrySuccess; ++i) {
    RegistryKey child = 0;
    if (RegistryOpenSubKey(key, name, false, &child) != kRegistrySuccess) continue;
    WriteKey(child, path + u"\\" + name, out, stream);
    RegistryCloseKey(child);
  }
}

}  // namespace

RegistryFileResult RegistryLoadFile(std::u16string_view path, std::u16string* error) {
  namespace fs = std::filesystem;
  const fs::path file(Utf16ToUtf8(path));
  std::error_code ec;
  if (!fs::exists(file, ec)) return RegistryFileResult::kMissing;
  std::u16string why;
  if (!error) error = &why;
  const uintmax_t size = fs::file_size(file, ec);
  if (ec || !fs::is_regular_file(file, ec)) return *error = u"not a file that can be read", RegistryFileResult::kDamaged;
  if (size > kRegistryFileMaxBytes) return *error = u"larger than 4 MiB", RegistryFileResult::kDamaged;
  std::ifstream in(file, std::ios::binary);
  std::string bytes(static_cast<size_t>(size), '\0');
  if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())))
    return *error = u"cannot be read", RegistryFileResult::kDamaged;
  Parsed parsed;
  if (!Parse(bytes, &parsed, error)) return RegistryFileResult::kDamaged;
  for (const std::u16string& key : parsed.keys) RegistryCloseKey(OpenPath(key));
  // A key's values follow one another in the file: its key stays open for them.
  RegistryKey key = 0;
  const std::u16string* keyPath = nullptr;
  for (const ParsedValue& value : parsed.values) {
    if (!keyPath || *keyPath != value.key) {
      RegistryCloseKey(key);
      key = OpenPath(value.key);
      keyPath = &value.key;
    }
    if (const auto* text = std::get_if<std::u16string>(&value.value))
      RegistrySetString(key, value.name, *text);
    else
      RegistrySetNumber(key, value.name, std::get<uint32_t>(value.value));
  }
  RegistryCloseKey(key);
  return RegistryFileResult::kLoaded;
}

// Written as drawings and pictures are saved: into a temporary file beside
// the file (stale ones of a run that was killed are removed first), which
// goes to the disk before it replaces the file, so that a crash at any
// point leaves the old registry or the new one, whole.
bool RegistrySaveFile(std::u16string_view path) {
  const std::u16string temporary = CreateTemporaryFileBeside(path);
  if (temporary.empty()) return false;
  Sink stream{BinaryFile::CreateForWriting(temporary)};
  stream.ok = stream.file.IsOpen();
  std::string out;
  out.reserve(kWriteChunk + 2 * kPieceChars * 6);
  out = kFirstLine;
  out += '\n';
  for (int root = 0; root < 2 && stream.ok; ++root) {
    RegistryKey key = 0;
    if (RegistryOpenKey(root == 0 ? RegistryRoot::kLocalMachine : RegistryRoot::kCurrentUser, u"", false, &key) !=
        kRegistrySuccess)
      continue;
    WriteKey(key, kRootNames[root], &out, &stream);
    RegistryCloseKey(key);
  }
  Drain(&out, &stream);
  const bool written = stream.ok && stream.file.Sync() && stream.file.Close();
  if (!written || !ReplaceFile(temporary, path)) {
    stream.file.Close();
    DeleteFile(temporary);
    return false;
  }
  return true;
}

}  // namespace platform
