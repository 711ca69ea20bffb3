/*
 * Converts numbers and byte strings to UTF-16 text, copies and measures zero-terminated text, and
 * folds letter case by fixed code ranges instead of a locale, which CompareTextNoCase uses to
 * order texts by their lowered code values.
 */
#include "clay/CLAY_Text.h"

std::u16string DecimalText(int64_t value) {
  const bool negative = value < 0;
  // Negating in unsigned arithmetic also gives the right magnitude for INT64_MIN, which has no
  // positive int64_t counterpart.
  uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  std::u16string digits;
  // The body runs at least once, so 0 gives "0" rather than an empty text.
  do {
    digits.insert(digits.begin(), static_cast<char16_t>(u'0' + magnitude % 10));
    magnitude /= 10;
  } while (magnitude);
  if (negative) digits.insert(digits.begin(), u'-');
  return digits;
}

void CopyText(char16_t* buffer, size_t capacity, std::u16string_view text) {
  if (!buffer || capacity < 1) return;
  const size_t n = text.size() < capacity - 1 ? text.size() : capacity - 1;
  text.copy(buffer, n);
  buffer[n] = u'\0';
}

size_t TextLength(const char16_t* text) {
  size_t n = 0;
  if (text)
    while (text[n]) ++n;
  return n;
}

std::u16string WidenBytes(const char* text) {
  std::u16string out;
  for (const char* p = text; p && *p; ++p) out += static_cast<char16_t>(static_cast<unsigned char>(*p));
  return out;
}

char16_t FoldLower(char16_t c) {
  // 0xD7 (the multiplication sign) and 0x3A2 (unassigned) lie inside the ranges but have no lower
  // case.
  if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB && c != 0x3A2) ||
      (c >= 0x410 && c <= 0x42F))
    return static_cast<char16_t>(c + 0x20);
  if (c >= 0x400 && c <= 0x40F) return static_cast<char16_t>(c + 0x50);
  return c;
}

char16_t FoldUpper(char16_t c) {
  if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) ||
      (c >= 0x430 && c <= 0x44F))
    return static_cast<char16_t>(c - 0x20);
  if (c >= 0x450 && c <= 0x45F) return static_cast<char16_t>(c - 0x50);
  return c;
}

int32_t CompareTextNoCase(const char16_t* a, const char16_t* b) {
  if (!a) a = u"";
  if (!b) b = u"";
  for (;; ++a, ++b) {
    const char16_t x = FoldLower(*a), y = FoldLower(*b);
    if (x != y) return x < y ? -1 : 1;
    if (!x) return 0;
  }
}
