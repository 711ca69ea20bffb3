/*
 * Converts text between UTF-16, UTF-8 and wide strings, and offers ASCII case mapping and an
 * ordering of UTF-16 text that uses case only to break ties. Ill-formed input does not stop the
 * UTF-8 and UTF-16 converters: the bad part becomes U+FFFD and the loop goes on. The functions
 * share no state, and NativePath builds on Utf16ToUtf8.
 */
#include "platform/text.h"

namespace platform {

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra step of i skips the
      // low half, which would otherwise add a U+FFFD of its own.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    uint32_t c = 0xFFFD;
    size_t need = 0;
    // The smallest value a sequence of this length may carry: C0 80 decodes to 0, below 0x80, and
    // so becomes U+FFFD instead of a NUL.
    uint32_t min = 0;
    if (b < 0x80) {
      c = b;
    } else if ((b & 0xE0) == 0xC0) {
      c = b & 0x1F, need = 1, min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
      c = b & 0x0F, need = 2, min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
      c = b & 0x07, need = 3, min = 0x10000;
    } else {
      need = 0, c = 0xFFFD;
    }
    ++i;
    bool ok = b < 0x80 || need > 0;
    for (size_t k = 0; k < need && ok; ++k) {
      // The byte that breaks a sequence is not consumed, so the outer loop reads it afresh: E2 41
      // gives U+FFFD and then 'A'.
      if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      c = (c << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
      ++i;
    }
    if (!ok || (need > 0 && (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)))) c = 0xFFFD;
    if (c >= 0x10000) {
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

std::u16string WcharToUtf16(std::wstring_view text) {
  std::u16string out;
  out.reserve(text.size());
  if constexpr (sizeof(wchar_t) == 2) {
    // Units of a 16-bit wchar_t pass unchanged, so an unpaired surrogate survives here but not in
    // the 32-bit branch.
    for (const wchar_t c : text) out += static_cast<char16_t>(c);
    return out;
  }
  for (const wchar_t wide : text) {
    const uint32_t c = static_cast<uint32_t>(wide);
    if (c >= 0x10000 && c <= 0x10FFFF) {
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      out += u'\uFFFD';
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

std::string NativePath(std::u16string_view path) {
  std::string out = Utf16ToUtf8(path);
  // Replacing bytes after the conversion is sound because UTF-8 uses the backslash's byte for
  // nothing else.
  for (char& ch : out)
    if (ch == '\\') ch = '/';
  return out;
}

std::u16string AsciiLower(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& ch : out)
    if (ch >= u'A' && ch <= u'Z') ch = static_cast<char16_t>(ch - u'A' + u'a');
  return out;
}

std::u16string AsciiUpper(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& ch : out)
    if (ch >= u'a' && ch <= u'z') ch = static_cast<char16_t>(ch - u'a' + u'A');
  return out;
}

namespace {

// Upper-case letters of ASCII and Latin-1 (but the multiplication sign).
bool IsUpperLetter(char16_t ch) { return (ch >= u'A' && ch <= u'Z') || (ch >= 0xC0 && ch <= 0xDE && ch != 0xD7); }
// Both ranges lie 0x20 below their lower-case letters: 0xC4 becomes 0xE4.
char16_t FoldCase(char16_t ch) { return IsUpperLetter(ch) ? static_cast<char16_t>(ch + 0x20) : ch; }

}  // namespace

// Orders by folded code unit, not by any alphabet: 'z' (0x7A) comes before 0xE4. A prefix comes
// before the longer text, and 0 means identical, case included.
int CompareStringsLocale(std::u16string_view a, std::u16string_view b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    const char16_t x = FoldCase(a[i]), y = FoldCase(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  // Equal but for case: the first lower-case letter against an upper-case
  // one comes first.
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return IsUpperLetter(a[i]) ? 1 : -1;
  return 0;
}

}  // namespace platform
