/*
 * Keeps zero-terminated UTF-16 text directly behind a record header and grows it by replacing the
 * record. Changes to a string end up in CopyTosChar or AddTosChar, which write in place while the
 * capacity allows and otherwise allocate, so pointers from sCharPtr may dangle after a write. The
 * writers return 1 even when allocation fails; the owner's pointer is then null and the old text
 * is gone. The readers treat null as empty text, while the comparisons rank it after every record.
 */
#include "clay/CLAY_sChar.h"

#include <cstdlib>
#include <cstring>

#include "clay/CLAY_Text.h"

namespace {

constexpr int32_t kHeaderBytes = static_cast<int32_t>(sizeof(StructHeader));

// A fresh record for n characters: the header plus 2n + 10 bytes (rounded up
// to 8 by the allocator). Null when the allocator refused.
sChar* NewRecord(const char* file, int32_t line, size_t n) {
  // Summed in 64 bits so that an oversized request is refused before the narrowing cast.
  const int64_t bytes = kHeaderBytes + 2 * static_cast<int64_t>(n) + 10;
  if (bytes > INT32_MAX) return nullptr;
  return static_cast<sChar*>(AllocateMemory(kStructIdsChar, static_cast<int32_t>(bytes), file, line));
}

void Release(sChar** string, const char* file, int32_t line) {
  if (*string) ReleaseMemory(*string, file, line);
  *string = nullptr;
}

// The caller guarantees room for the text and its terminator. memmove is needed because
// CopyTosChar may be handed a tail of this same record.
void Store(sChar* record, std::u16string_view text) {
  char16_t* area = sCharText(record);
  std::memmove(area, text.data(), text.size() * sizeof(char16_t));
  area[text.size()] = u'\0';
}

// The English part of a text: up to its first "|".
std::u16string_view EnglishPart(std::u16string_view text) { return text.substr(0, text.find(u'|')); }

const char16_t* CopyOut(std::u16string_view text, char16_t* buffer, int32_t capacity) {
  if (!buffer || capacity < 1) return u"";
  CopyText(buffer, static_cast<size_t>(capacity), text);
  return buffer;
}

}  // namespace

int32_t sCharCapacity(const sChar* string) {
  if (!string) return 0;
  // Only the magnitude of Size counts. With 20 bytes behind the header the capacity is (20 - 6) /
  // 2 = 7 characters, which leaves room for the terminator.
  const int32_t size = std::abs(string->Header.Size);
  const int32_t capacity = (size - kHeaderBytes - 6) / 2;
  return capacity < 2 ? 0 : capacity;
}

std::u16string sCharString(const sChar* string) { return std::u16string(sCharPtr(string)); }

const char16_t* sCharPtr(const sChar* string) { return string ? sCharText(string) : u""; }

int32_t sCharLen(const sChar* string) { return static_cast<int32_t>(TextLength(sCharPtr(string))); }

// A null text frees the record, whereas an empty text keeps an existing record and merely empties
// it; with no record yet, an empty text allocates nothing.
int32_t CopyTosChar(const char* file, int32_t line, sChar** string, const char16_t* text) {
  if (!string) return 1;
  if (!text) {
    Release(string, file, line);
    return 1;
  }
  const size_t n = TextLength(text);
  if (n == 0 && !*string) return 1;
  if (*string && n <= static_cast<size_t>(sCharCapacity(*string))) {
    Store(*string, std::u16string_view(text, n));
    return 1;
  }
  // The text may lie in the record that is about to go.
  const std::u16string copy(text, n);
  Release(string, file, line);
  if (sChar* record = NewRecord(file, line, n)) {
    Store(record, copy);
    *string = record;
  }
  return 1;
}

int32_t AddTosChar(const char* file, int32_t line, sChar** string, const char16_t* text) {
  if (!string) return 1;
  // Copied first because the text may point into the string being extended, whose terminator is
  // overwritten or whose record is freed below.
  const std::u16string addition(text ? text : u"");
  const size_t current = static_cast<size_t>(sCharLen(*string));
  const size_t n = current + addition.size();
  // Unlike CopyTosChar, an empty result frees the record here.
  if (n == 0) {
    Release(string, file, line);
    return 1;
  }
  if (!*string) return CopyTosChar(file, line, string, addition.c_str());
  if (n < static_cast<size_t>(sCharCapacity(*string))) {
    char16_t* area = sCharText(*string);
    std::memcpy(area + current, addition.data(), addition.size() * sizeof(char16_t));
    area[n] = u'\0';
    return 1;
  }
  // The old record must outlive Store, which still reads its text; it is released even if the
  // allocation failed.
  sChar* record = NewRecord(file, line, n);
  if (record) Store(record, sCharString(*string) + addition);
  Release(string, file, line);
  *string = record;
  return 1;
}

// Tops up the trailing spaces to count rather than adding that many: "ab " with count 3 gains two.
// Surplus spaces stay, and an empty string is left alone.
int32_t AddSpacesTosChar(const char* file, int32_t line, sChar** string, int32_t count) {
  if (!string || sCharLen(*string) == 0 || count <= 0) return 1;
  const char16_t* text = sCharText(*string);
  for (size_t i = TextLength(text); i > 0 && text[i - 1] == u' ' && count > 0; --i) --count;
  // Stops early when the string was lost to a failed allocation.
  for (; count > 0 && *string; --count) AddTosChar(file, line, string, u" ");
  return 1;
}

// A null source arrives as empty text, so an existing destination record is emptied, not freed.
int32_t CopysChars(const char* file, int32_t line, sChar** destination, const sChar* source) {
  return CopyTosChar(file, line, destination, sCharPtr(source));
}

int32_t CopyListStructsChars(const char* file, int32_t line, sChar** destination, const sChar* source) {
  if (!destination) return 1;
  // The pointer is a byte copy of another record's: it is not ours to free.
  *destination = nullptr;
  return CopyTosChar(file, line, destination, sCharPtr(source));
}

int32_t CoreResourceIDTosChar(const char* file, int32_t line, sChar** string, int32_t id) {
  char16_t text[1024];
  GetQZCoreString(id, text, sizeof text, nullptr, nullptr, nullptr, nullptr);
  return CopyTosChar(file, line, string, text);
}

// The message is formatted in a local buffer before the string is touched, so the inserted texts
// may come from that same string.
int32_t CoreResourceIDTosCharFormat(const char* file, int32_t line, sChar** string, int32_t id,
                                    const char16_t* text1, const char16_t* text2, const char16_t* text3) {
  char16_t text[2048];
  GetQZCoreString(id, text, sizeof text, text1, text2, text3, nullptr);
  return CopyTosChar(file, line, string, text);
}

char16_t* CopyFromsChar(char16_t* buffer, int32_t sizeOfText, const sChar* string) {
  if (buffer && sizeOfText >= 1) CopyText(buffer, static_cast<size_t>(sizeOfText), sCharPtr(string));
  return buffer;
}

// Null and an empty record are different here, although the readers show both as empty.
int32_t CompairsChars(const sChar* string1, const sChar* string2) {
  if (string1 == string2) return 0;
  if (!string1) return 1;
  if (!string2) return -1;
  return CompareTextNoCase(sCharText(string1), sCharText(string2));
}

int32_t CompareEnglishTextOfsChars(const sChar* string1, const sChar* string2) {
  if (string1 == string2) return 0;
  if (!string1) return 1;
  if (!string2) return -1;
  // Copied because the English part ends at a "|" and not at a terminator, which the comparison
  // needs.
  const std::u16string a(EnglishPart(sCharText(string1)));
  const std::u16string b(EnglishPart(sCharText(string2)));
  return CompareTextNoCase(a.c_str(), b.c_str());
}

const char16_t* ExtractEnglishTextFromsChar(const sChar* string, char16_t* buffer, int32_t capacity) {
  return CopyOut(EnglishPart(sCharPtr(string)), buffer, capacity);
}

// For code "de-DE", "Road|de-DEWeg|fr-FRRue" gives "Weg": the text after the marker up to the next
// "|". Without a code or a matching marker the English part is returned; a translation that is
// present but empty stays empty.
const char16_t* ExtractUsersLanguageTextFromsChar(const sChar* string, char16_t* buffer, int32_t capacity) {
  if (!buffer || capacity < 1) return u"";
  char16_t code[8] = u"";
  GetLanguageCode(Settings ? Settings->ActiveSystemSettings.UserUILanguageID : 0, code);
  const std::u16string_view text = sCharPtr(string);
  if (code[0]) {
    const std::u16string marker = u"|" + std::u16string(code);
    const size_t at = text.find(marker);
    if (at != std::u16string_view::npos) {
      const std::u16string_view rest = text.substr(at + marker.size());
      return CopyOut(rest.substr(0, rest.find(u'|')), buffer, capacity);
    }
  }
  return CopyOut(EnglishPart(text), buffer, capacity);
}
