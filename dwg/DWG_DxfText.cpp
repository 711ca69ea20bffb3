// Text of DXF files: code page 1252 with "\U+XXXX" escapes, UTF-8 for the
// newer versions (and text of older ones that only UTF-8 explains), and the
// "%%" control codes of drawn texts.
#include <algorithm>

#include "dwg/DWG_Dxf.h"
#include "platform/text.h"

namespace {

// The characters of bytes 0x80-0x9F in code page 1252; the five bytes that
// the code page leaves open read as the control characters of their value.
constexpr char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The code-page byte of a character, or -1 when the code page has none (or
// only an open byte, which other readers refuse).
int32_t Cp1252Byte(char16_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return c;
  for (int32_t i = 0; i < 32; ++i)
    if (kCp1252High[i] == c && c > 0xFF) return 0x80 + i;
  return -1;
}

int32_t HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

// An escape's letter after the backslash: "U" takes four digits, "M" five.
int32_t EscapeDigits(std::u16string_view text, size_t backslash) {
  if (backslash + 2 >= text.size() || text[backslash + 2] != u'+') return 0;
  if (text[backslash + 1] == u'U') return 4;
  if (text[backslash + 1] == u'M') return 5;
  return 0;
}

// The digits are upper-case: other readers decode "\U+4E2D" but keep
// "\U+4e2d" as it stands, a backslash and all.
void AppendEscape(std::string& out, char16_t c) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  out += "\\U+";
  for (int32_t shift = 12; shift >= 0; shift -= 4) out += kDigits[(c >> shift) & 0xF];
}

constexpr int32_t kMaxControlText = 4095;

bool Continues(std::string_view bytes, size_t at, uint8_t low = 0x80, uint8_t high = 0xBF) {
  if (at >= bytes.size()) return false;
  const auto b = static_cast<uint8_t>(bytes[at]);
  return b >= low && b <= high;
}

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or
// values beyond U+10FFFF) with at least one byte of 0x80 or above: text that
// only UTF-8 explains, since code page bytes of that kind seldom form such
// sequences by chance.
bool IsUtf8BeyondAscii(std::string_view bytes) {
  bool beyond = false;
  for (size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<uint8_t>(bytes[i]);
    size_t length = 1;
    bool ok = true;
    if (b < 0x80) {
      ok = true;
    } else if (b >= 0xC2 && b <= 0xDF) {
      length = 2;
      ok = Continues(bytes, i + 1);
    } else if (b >= 0xE0 && b <= 0xEF) {
      length = 3;
      const uint8_t low = b == 0xE0 ? 0xA0 : 0x80;
      const uint8_t high = b == 0xED ? 0x9F : 0xBF;
      ok = Continues(bytes, i + 1, low, high) && Continues(bytes, i + 2);
    } else if (b >= 0xF0 && b <= 0xF4) {
      length = 4;
      const uint8_t low = b == 0xF0 ? 0x90 : 0x80;
      const uint8_t high = b == 0xF4 ? 0x8F : 0xBF;
      ok = Continues(bytes, i + 1, low, high) && Continues(bytes, i + 2) && Continues(bytes, i + 3);
    } else {
      ok = false;
    }
    if (!ok) return false;
    beyond = beyond || length > 1;
    i += length;
  }
  return beyond;
}

}  // namespace

namespace {

std::string EncodeDxfText(std::u16string_view text, bool escapeHigh) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    const int32_t byte = c < 0x20 || c == 0x7F || (escapeHigh && c >= 0x80) ? -1 : Cp1252Byte(c);
    if (byte < 0 || (c == u'\\' && EscapeDigits(text, i) != 0))
      AppendEscape(out, c);
    else
      out += static_cast<char>(byte);
  }
  return out;
}

}  // namespace

std::string EncodeDxfText(std::u16string_view text) {
  std::string out = EncodeDxfText(text, false);
  // Code page bytes that read as UTF-8 would come back as other characters
  // (the reader takes such text as UTF-8): those characters go as escapes.
  if (IsUtf8BeyondAscii(out)) out = EncodeDxfText(text, true);
  return out;
}

std::u16string DecodeDxfBytes(std::string_view bytes, bool utf8) {
  // Older versions declare the code page, but text this system wrote into
  // them earlier, and that of other programs, may be UTF-8: text that is
  // well-formed UTF-8 beyond ASCII reads as UTF-8.
  if (utf8 || IsUtf8BeyondAscii(bytes)) return platform::Utf8ToUtf16(bytes);
  std::u16string text(bytes.size(), u'\0');
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<uint8_t>(bytes[i]);
    text[i] = b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : static_cast<char16_t>(b);
  }
  return text;
}

std::u16string DecodeDxfText(std::u16string_view text) {
  if (text.find(u'\\') == std::u16string_view::npos) return std::u16string(text);
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const int32_t digits = text[i] == u'\\' ? EscapeDigits(text, i) : 0;
    if (digits == 0) {
      out += text[i];
      continue;
    }
    uint32_t value = 0;
    size_t at = i + 3;
    int32_t taken = 0;
    for (; taken < digits && at < text.size() && HexValue(text[at]) >= 0; ++taken, ++at)
      value = value << 4 | static_cast<uint32_t>(HexValue(text[at]));
    // A shorter escape counts only where the text ends.
    if (taken == digits || (taken > 0 && at == text.size())) {
      out += static_cast<char16_t>(value & 0xFFFF);
      i = at - 1;
    } else {
      out += text[i];
    }
  }
  return out;
}

char16_t* ConvertTextControlCodes(const char16_t* text, char16_t* buffer, int32_t capacity) {
  if (!buffer || capacity < 1) return buffer;
  std::u16string_view in(text ? text : u"");
  if (in.size() > kMaxControlText) in = in.substr(0, kMaxControlText);
  std::u16string out;
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] != u'%' || i + 1 >= in.size() || in[i + 1] != u'%') {
      out += in[i];
      continue;
    }
    i += 2;  // past "%%"
    if (i >= in.size()) break;  // "%%" at the very end
    const char16_t c = in[i];
    if (c >= u'0' && c <= u'9') {
      int32_t code = 0;
      size_t n = 0;
      for (; n < 3 && i + n < in.size() && in[i + n] >= u'0' && in[i + n] <= u'9'; ++n)
        code = code * 10 + (in[i + n] - u'0');
      out += static_cast<char16_t>(code);
      i += n - 1;
    } else if (c == u'c') {
      out += u'\u00D8';
    } else if (c == u'd') {
      out += u'\u00B0';
    } else if (c == u'p') {
      out += u'\u00B1';
    } else if (c != u'o' && c != u'u') {
      out += c;
    }
  }
  for (char16_t& c : out)
    if (c >= 256) c = 127;
  const size_t n = std::min(out.size(), static_cast<size_t>(capacity - 1));
  std::copy_n(out.begin(), n, buffer);
  buffer[n] = u'\0';
  return buffer;
}
