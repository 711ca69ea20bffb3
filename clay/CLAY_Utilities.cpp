/*
 * Edits, joins and converts zero-terminated UTF-16 text in buffers of fixed capacity, queries
 * files, builds file names, and formats numbers and elapsed times. Joining and replacing build the
 * result in a string first and then cut it to the capacity with CopyText. With a null output, the
 * formatters write into the next buffer of a ring and the converters into one shared wide buffer,
 * so use or copy such a result before later calls overwrite it. Code that needs both conversion
 * sections takes the narrow one first.
 */
#include "clay/CLAY_Utilities.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/lock.h"
#include "platform/text.h"

namespace {

// Sections kept to process exit, so that late callers still find them.
struct FormatStringTag;
struct NarrowBufferTag;
struct WideBufferTag;
platform::CriticalSection& FormatStringSection() { return platform::KeptCriticalSection<FormatStringTag>(); }
platform::CriticalSection& NarrowBufferSection() { return platform::KeptCriticalSection<NarrowBufferTag>(); }
platform::CriticalSection& WideBufferSection() { return platform::KeptCriticalSection<WideBufferTag>(); }

// A ring handed out by NextFreeFormatString: a text stays intact until kFormatStringBuffers
// further requests, from whichever thread, have come round to its buffer again.
char16_t formatStringBuffers[kFormatStringBuffers][kFormatStringChars];
int16_t bufferIndex = 0;

char TCHARtocharBuffer[kConversionBufferUnits];
char16_t chartoTCHARBuffer[kConversionBufferUnits];

// Decimals beyond the exact expansion of any double only add zeros; the
// printed text is cut far earlier anyway.
constexpr int32_t kMostDecimals = 1100;
constexpr size_t kNarrowNumberBytes = 112;

// Copies the text into the output, or into the shared wide buffer when the
// output is null (the caller holds its section then).
const char16_t* PutConverted(std::u16string_view text, char16_t* output, int32_t capacity) {
  if (!output) {
    CopyText(chartoTCHARBuffer, kConversionBufferUnits, text);
    return chartoTCHARBuffer;
  }
  if (capacity < 1) return u"";
  CopyText(output, static_cast<size_t>(capacity), text);
  return output;
}

struct PathParts {
  std::u16string drive, folder, base, extension;
};

// Drive ("X:"), folder (with its trailing separator), base name and extension
// (with its "."); "\" and "/" both separate folders.
PathParts SplitPath(std::u16string_view path) {
  // "C:\maps\v1.2\road.arc8" splits into "C:", "\maps\v1.2\", "road" and ".arc8"; the dot is
  // sought only after the last separator.
  PathParts parts;
  size_t at = 0;
  if (path.size() >= 2 && path[1] == u':') {
    parts.drive = path.substr(0, 2);
    at = 2;
  }
  const size_t separator = path.find_last_of(u"\\/");
  // A separator within the first two characters, as in "\:x", already belongs to the drive part;
  // without the second test, separator + 1 - at would wrap below zero.
  if (separator != std::u16string_view::npos && separator >= at) {
    parts.folder = path.substr(at, separator + 1 - at);
    at = separator + 1;
  }
  const std::u16string_view name = path.substr(at);
  const size_t dot = name.find_last_of(u'.');
  parts.base = name.substr(0, dot);
  if (dot != std::u16string_view::npos) parts.extension = name.substr(dot);
  return parts;
}

}  // namespace

char16_t* NextFreeFormatString() {
  platform::ScopedLock lock(FormatStringSection());
  // The lock covers choosing and emptying the buffer. The caller fills it after the lock is
  // released, relying on recent callers having other buffers.
  bufferIndex = static_cast<int16_t>((bufferIndex + 1) % kFormatStringBuffers);
  formatStringBuffers[bufferIndex][0] = u'\0';
  return formatStringBuffers[bufferIndex];
}

const char16_t* FormatStringBuffer(int32_t index) {
  return index >= 0 && index < kFormatStringBuffers ? formatStringBuffers[index] : nullptr;
}

char16_t* Trim(char16_t* text) {
  if (!text || !text[0]) return text;
  // Only spaces count, not tabs. In a text of spaces alone the first loop runs to the terminator
  // and the second does nothing, which leaves an empty text.
  size_t end = TextLength(text), start = 0;
  while (text[start] == u' ') ++start;
  while (end > start && text[end - 1] == u' ') --end;
  std::memmove(text, text + start, (end - start) * sizeof(char16_t));
  text[end - start] = u'\0';
  return text;
}

char16_t* RemoveTrailingCRLFs(char16_t* text) {
  if (!text || !text[0]) return text;
  const size_t n = TextLength(text);
  if (text[n - 1] == u'\r' || text[n - 1] == u'\n') text[n - 1] = u'\0';
  return text;
}

char16_t* DirTrim(char16_t* text) {
  if (!text || !text[0]) return text;
  RemoveTrailingCRLFs(Trim(text));
  Trim(text);
  size_t n = TextLength(text);
  while (n > 0 && (text[n - 1] == u'\\' || text[n - 1] == u'/')) text[--n] = u'\0';
  return Trim(text);
}

char16_t* RemoveCharacters(char16_t* text, const char16_t* characters) {
  if (!text || !text[0] || !characters || !characters[0]) return text;
  const std::u16string_view remove(characters);
  // Compacts in place; the write position never passes the read position, so no unread character
  // is overwritten.
  char16_t* to = text;
  for (const char16_t* from = text; *from; ++from)
    if (remove.find(*from) == std::u16string_view::npos) *to++ = *from;
  *to = u'\0';
  return text;
}

// Replaces the first occurrence only, matching case. 1 is also returned when the key does not
// occur, so it does not tell that the text changed. A null replacement deletes the key.
int32_t ReplaceSubString(char16_t* text, int32_t capacity, const char16_t* key, const char16_t* replacement) {
  if (!text || !key || !key[0] || capacity < 1) return -1;
  std::u16string result(text);
  const size_t at = result.find(key);
  if (at == std::u16string::npos) return 1;
  result.replace(at, TextLength(key), replacement ? replacement : u"");
  CopyText(text, static_cast<size_t>(capacity), result);
  return 1;
}

char16_t* CatStrings(const char16_t* first, const char16_t* second, char16_t* buffer, int32_t capacity) {
  if (!buffer) return nullptr;
  if (capacity < 1) return buffer;
  // The joined string is complete before the copy, so buffer may itself be first or second.
  CopyText(buffer, static_cast<size_t>(capacity),
           std::u16string(first ? first : u"") + (second ? second : u""));
  return buffer;
}

char16_t* JoinTCHARS(char16_t* output, int32_t capacity, bool append, const char16_t* text1,
                     const char16_t* text2, const char16_t* text3, const char16_t* text4,
                     const char16_t* text5, const char16_t* text6) {
  if (!output) return nullptr;
  if (capacity < 1) return output;
  // With append the output must already hold a terminated text. Joining in a separate string lets
  // the output also be one of the texts.
  std::u16string joined = append ? std::u16string(output, TextLength(output)) : std::u16string();
  for (const char16_t* text : {text1, text2, text3, text4, text5, text6})
    if (text) joined += text;
  CopyText(output, static_cast<size_t>(capacity), joined);
  return output;
}

const char16_t* strstr_ci(const char16_t* text, const char16_t* pattern) {
  if (!text || !pattern) return nullptr;
  if (!pattern[0]) return text[0] ? text : nullptr;
  for (const char16_t* start = text; *start; ++start) {
    // Each start is compared afresh. If the text ends first, *p is still set and this start fails.
    const char16_t* t = start;
    const char16_t* p = pattern;
    while (*p && *t && (*t == *p || *t == FoldLower(*p) || *t == FoldUpper(*p))) ++t, ++p;
    if (!*p) return start;
  }
  return nullptr;
}

int32_t TCharContainsUnicodeChars(const char16_t* text) {
  for (const char16_t* c = text; c && *c; ++c)
    if (*c > 0xFF) return 1;
  return 0;
}

const char16_t* chartoTCHAR(char16_t* output, int32_t capacity, const char* text) {
  const std::u16string wide = platform::Utf8ToUtf16(text ? text : "");
  if (output) return PutConverted(wide, output, capacity);
  platform::ScopedLock lock(WideBufferSection());
  return PutConverted(wide, nullptr, 0);
}

// The result is still char16_t text, with one UTF-8 byte in each character: U+00E9 becomes 0xC3
// and 0xA9. UTF8toTCHAR turns this back. Both take the narrow section before the wide one;
// reversing the order in one of them could deadlock.
const char16_t* TCHARtoUTF8(char16_t* output, int32_t capacity, const char16_t* text) {
  platform::ScopedLock narrowLock(NarrowBufferSection());
  platform::ScopedLock wideLock(WideBufferSection());
  const std::string bytes = platform::Utf16ToUtf8(text ? text : u"");
  const size_t n = bytes.size() < sizeof TCHARtocharBuffer - 1 ? bytes.size() : sizeof TCHARtocharBuffer - 1;
  std::memcpy(TCHARtocharBuffer, bytes.data(), n);
  TCHARtocharBuffer[n] = '\0';
  return PutConverted(WidenBytes(TCHARtocharBuffer), output, capacity);
}

const char16_t* UTF8toTCHAR(char16_t* output, int32_t capacity, const char16_t* text) {
  platform::ScopedLock narrowLock(NarrowBufferSection());
  platform::ScopedLock wideLock(WideBufferSection());
  size_t n = 0;
  for (const char16_t* c = text; c && *c && n < sizeof TCHARtocharBuffer - 1; ++c) {
    // A character above 0xFF cannot be a UTF-8 byte, so the whole text is refused and the result
    // is empty.
    if (*c > 0xFF) return PutConverted(u"", output, capacity);
    TCHARtocharBuffer[n++] = static_cast<char>(*c);
  }
  TCHARtocharBuffer[n] = '\0';
  return PutConverted(platform::Utf8ToUtf16(std::string_view(TCHARtocharBuffer, n)), output, capacity);
}

int32_t DirExists(const char16_t* path) { return path && path[0] && platform::DirectoryExists(path) ? 1 : 0; }

int32_t FileExists(const char16_t* path) { return path && path[0] && platform::PathExists(path) ? 1 : 0; }

int64_t FileModifiedTime(const char16_t* path) {
  if (!path || !path[0]) return -1;
  const auto seconds = platform::FileModifiedSeconds(path);
  return seconds ? *seconds : -1;
}

int32_t FileSize(const char16_t* path) {
  if (!path || !path[0]) return -1;
  const auto bytes = platform::FileSizeBytes(path);
  if (!bytes) return -1;
  // A size beyond int32 is reported as 2,147,483,647; -1 stays reserved for failure and 0 for an
  // empty file.
  return *bytes > INT32_MAX ? INT32_MAX : static_cast<int32_t>(*bytes);
}

// The folder comes from settingsPath if that has a drive or starts with a separator, else from
// name. "D:\x\road.arc" with "C:\cfg\" and no extension gives "C:\cfg\road.ARC8". The part of
// settingsPath after its last separator is dropped, so a folder must end with one: "C:\cfg" would
// give "C:\road.ARC8".
int32_t BuildFullArcadyFileName(const char16_t* name, const char16_t* settingsPath, const char16_t* extension,
                                char16_t* output, int32_t capacity, const char16_t* prefix) {
  if (!name || !name[0] || !settingsPath || !settingsPath[0] || !output) return -1;
  const std::u16string givenExtension = extension ? extension : u"";
  const std::u16string useExtension = givenExtension.empty() ? std::u16string(u".ARC8") : givenExtension;
  const PathParts settings = SplitPath(settingsPath);
  const bool rooted = !settings.drive.empty() ||
                      (!settings.folder.empty() && (settings.folder[0] == u'\\' || settings.folder[0] == u'/'));
  const PathParts file = SplitPath(name);
  const std::u16string base = (prefix ? std::u16string(prefix) : std::u16string()) + file.base;

  // For the result "C:\cfg\road.ARC8" this counts 0 + 7 + 4 + 4 = 15, but the text has 16
  // characters; with a capacity of 16 only the later check refuses it.
  size_t required = givenExtension.size() + TextLength(settingsPath) + base.size() + 4;
  if (!rooted) required += file.drive.size() + file.folder.size();
  if (capacity < 1 || required >= static_cast<size_t>(capacity)) return -1;

  const std::u16string result = (rooted ? settings.drive + settings.folder : file.drive + file.folder) + base +
                                useExtension;
  // The length estimate above leaves out the default extension: never write
  // past the caller's buffer.
  if (result.size() >= static_cast<size_t>(capacity)) return -1;
  CopyText(output, static_cast<size_t>(capacity), result);
  return 1;
}

const char16_t* FormatSourceCodeFileNameChar(const char* text, char16_t* output, int32_t capacity) {
  if (!output) {
    output = NextFreeFormatString();
    capacity = kFormatStringChars;
  }
  if (capacity < 1) return u"";
  CopyText(output, static_cast<size_t>(capacity), WidenBytes(text));
  return output;
}

const char16_t* FormatSourceCodeFunctionNameChar(const char* text, char16_t* output, int32_t capacity) {
  return FormatSourceCodeFileNameChar(text, output, capacity);
}

char16_t* RemoveZeros(char16_t* text) {
  if (!text || !text[0]) return text;
  size_t n = TextLength(text);
  // Without a decimal point the zeros belong to the number: "100" must not become "1".
  if (std::u16string_view(text, n).find(u'.') == std::u16string_view::npos) return text;
  while (n > 0 && text[n - 1] == u'0') text[--n] = u'\0';
  // When all decimals were zeros the point is left over: "3.000" is now "3." and becomes "3".
  if (n > 0 && text[n - 1] == u'.') text[--n] = u'\0';
  return text;
}

// Width 0 means no padding, and negative decimals mean the six of a plain "%f". An output buffer
// must hold kFormatStringChars characters. Removing zeros keeps the leading padding, so the text
// may end up shorter than width.
char16_t* FormatDouble(double value, int32_t width, int32_t decimals, bool removeZeros, char16_t* output) {
  // The format is fixed text; width and decimals are passed as numbers.
  char narrow[kNarrowNumberBytes] = "";
  if (decimals > kMostDecimals) decimals = kMostDecimals;
  if (width != 0 && decimals >= 0)
    std::snprintf(narrow, sizeof narrow, "%*.*f", static_cast<int>(width), static_cast<int>(decimals), value);
  else if (width != 0)
    std::snprintf(narrow, sizeof narrow, "%*f", static_cast<int>(width), value);
  else if (decimals >= 0)
    std::snprintf(narrow, sizeof narrow, "%.*f", static_cast<int>(decimals), value);
  else
    std::snprintf(narrow, sizeof narrow, "%f", value);
  char16_t* out = output ? output : NextFreeFormatString();
  CopyText(out, kFormatStringChars, WidenBytes(narrow));
  if (removeZeros) RemoveZeros(out);
  return out;
}

char16_t* FormatDoubleUnits(double value, const char16_t* unit, int32_t width, int32_t decimals, bool removeZeros,
                            char16_t* output) {
  char16_t number[kFormatStringChars];
  // Zeros must go before the unit is joined, because RemoveZeros only looks at the end of the
  // text.
  FormatDouble(value, width, decimals, removeZeros, number);
  char16_t* out = output ? output : NextFreeFormatString();
  return JoinTCHARS(out, kFormatStringChars, false, number, unit);
}

char16_t* FormatLong(int32_t value, char16_t* output) {
  char16_t* out = output ? output : NextFreeFormatString();
  CopyText(out, kFormatStringChars, DecimalText(value));
  return out;
}

const char16_t* FormatedThousandthSecText(int64_t start) {
  const int64_t frequency = platform::PerformanceFrequency();
  int64_t units = 0;  // tenths of a millisecond
  if (frequency > 0) {
    const int64_t elapsed = platform::PerformanceCounter() - start;
    // Whole seconds and the rest are scaled apart, so that a long run does not overflow elapsed *
    // 10000. At a frequency of 10,000,000, 12,345,678 counts give 10,000 + 2,345 = 12,345, printed
    // as "1.2345".
    units = elapsed / frequency * 10000 + elapsed % frequency * 10000 / frequency;
  }
  const uint64_t magnitude = units < 0 ? 0 - static_cast<uint64_t>(units) : static_cast<uint64_t>(units);
  char narrow[48];
  // The sign is printed separately, since the whole part of -0.5 seconds is 0 and would lose it.
  std::snprintf(narrow, sizeof narrow, "%s%llu.%04llu", units < 0 ? "-" : "",
                static_cast<unsigned long long>(magnitude / 10000), static_cast<unsigned long long>(magnitude % 10000));
  char16_t* out = NextFreeFormatString();
  CopyText(out, kFormatStringChars, WidenBytes(narrow));
  return out;
}
