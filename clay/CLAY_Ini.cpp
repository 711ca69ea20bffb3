/*
 * Text values are escaped on their way to the platform's ini calls and unescaped on their way
 * back. Both conversions build their result in one process-wide buffer under one lock, so the
 * reads and writes go through EscapeIniText and UnescapeIniText, which copy the result out before
 * the lock is released. Integers skip the unescaping when read. The indexed functions build a key
 * name first and then follow the same path as the plain ones.
 */
#include "clay/CLAY_Ini.h"

#include <string_view>

#include "clay/CLAY_Text.h"
#include "clay/CLAY_sChar.h"
#include "platform/lock.h"
#include "platform/profile.h"

namespace {

// The shared escaping buffer and its lock.
char16_t ConvertionBuffer[kConvertionBufferChars];
// Left undefined, as it serves just as the template argument that picks this lock.
struct ConvertionBufferTag;
platform::CriticalSection& QZCriticalSectionConvertionBuffer() {
  return platform::KeptCriticalSection<ConvertionBufferTag>();  // lives until process exit
}

const char16_t kHexDigits[] = u"0123456789abcdef";

// Characters from 0x80 to 0xFF need no escape, since they fit the file's 8-bit characters.
bool NeedsEscape(const char16_t* text) {
  for (; *text; ++text)
    if (*text > 0xFF || *text == u'&') return true;
  return false;
}

// Escapes into the shared buffer; the caller holds its lock.
void EscapeIntoBuffer(const char16_t* text) {
  size_t out = 0;
  // One place is held back for the terminator, so the write after the loop stays inside the
  // buffer.
  const size_t limit = kConvertionBufferChars - 1;
  for (; *text; ++text) {
    const char16_t c = *text;
    if (c > 0xFF) {
      // Room is checked for the whole five-character escape, so a cut never leaves half of one.
      if (out + 5 > limit) break;
      ConvertionBuffer[out++] = u'&';
      // "%4x": four lower-case digits, blank-padded on the left.
      bool leading = true;
      for (int shift = 12; shift >= 0; shift -= 4) {
        const int digit = (c >> shift) & 0xF;
        // Zeros before the first other digit become blanks: 0x20AC gives "&20ac", 0x0101 gives "&
        // 101". As c is above 0xFF here, there is at most one blank.
        if (digit != 0 || shift == 0) leading = false;
        ConvertionBuffer[out++] = leading ? u' ' : kHexDigits[digit];
      }
    } else if (c == u'&') {
      if (out + 2 > limit) break;
      ConvertionBuffer[out++] = u'&';
      ConvertionBuffer[out++] = u'&';
    } else {
      if (out + 1 > limit) break;
      ConvertionBuffer[out++] = c;
    }
  }
  ConvertionBuffer[out] = u'\0';
}

// Upper-case digits are accepted too, although the escaping writes lower case.
int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// The code of the (up to) four characters after an "&": blanks first, then
// hexadecimal digits to the end; -1 when they are not of that form.
int32_t EscapedCode(const char16_t* field, size_t length) {
  size_t i = 0;
  while (i < length && field[i] == u' ') ++i;
  // Nothing but blanks, or an empty field, is no code.
  if (i == length) return -1;
  int32_t code = 0;
  for (; i < length; ++i) {
    const int digit = HexValue(field[i]);
    // A blank after the first digit also ends up here, so "B Co" is refused at its second
    // character.
    if (digit < 0) return -1;
    code = code * 16 + digit;
  }
  return code & 0xFFFF;
}

// Unescapes into the shared buffer; the caller holds its lock. The result is
// never longer than the input.
void UnescapeIntoBuffer(const char16_t* text) {
  size_t out = 0;
  const size_t limit = kConvertionBufferChars - 1;
  // Each pass writes one character and consumes at least one, so checking for a single free place
  // is enough.
  while (*text && out < limit) {
    if (*text != u'&') {
      ConvertionBuffer[out++] = *text++;
      continue;
    }
    if (text[1] == u'\0') break;  // a trailing "&" ends the text
    // The doubled "&" must be tested before the code, as it stands for a plain "&" and has no
    // digits.
    if (text[1] == u'&') {
      ConvertionBuffer[out++] = u'&';
      text += 2;
      continue;
    }
    // Stops at the terminator, so a shorter field is possible at the end of the text: a final
    // "&41" is read as code 0x41, "A".
    size_t length = 0;
    while (length < 4 && text[1 + length]) ++length;
    const int32_t code = EscapedCode(text + 1, length);
    if (code < 0) {
      // Not an escape (a hand-written "A&B Co"): the "&" stays as it is.
      ConvertionBuffer[out++] = *text++;
      continue;
    }
    ConvertionBuffer[out++] = static_cast<char16_t>(code);
    text += 1 + length;
  }
  ConvertionBuffer[out] = u'\0';
}

// Null becomes empty text, because a string must not be constructed from a null pointer.
std::u16string Text(const char16_t* text) { return text ? std::u16string(text) : std::u16string(); }
// The text without a copy, for the platform's reads and writes.
std::u16string_view View(const char16_t* text) { return text ? std::u16string_view(text) : std::u16string_view(); }

}  // namespace

// The lock is released on return, so a caller that needs the buffer to stay unchanged must hold it
// around the call, as EscapeIniText does.
const char16_t* TcharToAsciiHex(const char16_t* text) {
  if (!text || !NeedsEscape(text)) return text;
  platform::ScopedLock lock(QZCriticalSectionConvertionBuffer());
  EscapeIntoBuffer(text);
  return ConvertionBuffer;
}

const char16_t* AsciiHexToTchar(const char16_t* text) {
  if (!text) return text;
  bool any = false;
  // Stops at the first "&"; text without one is returned as it came, with no lock taken.
  for (const char16_t* c = text; *c && !any; ++c) any = *c == u'&';
  if (!any) return text;
  platform::ScopedLock lock(QZCriticalSectionConvertionBuffer());
  UnescapeIntoBuffer(text);
  return ConvertionBuffer;
}

std::u16string EscapeIniText(const char16_t* text) {
  // The call below takes the same lock again on this thread, so the lock has to be re-entrant.
  // Holding it here keeps other threads from overwriting the buffer before Text has copied it.
  platform::ScopedLock lock(QZCriticalSectionConvertionBuffer());
  return Text(TcharToAsciiHex(text));
}

std::u16string UnescapeIniText(const char16_t* text) {
  platform::ScopedLock lock(QZCriticalSectionConvertionBuffer());
  return Text(AsciiHexToTchar(text));
}

int32_t QZGetPrivateProfileInt(const char16_t* section, const char16_t* key, int32_t defaultValue,
                               const char16_t* file) {
  return platform::GetPrivateProfileInt(View(section), View(key), defaultValue, View(file));
}

int32_t QZGetPrivateProfileString(const char16_t* section, const char16_t* key, const char16_t* defaultText,
                                  char16_t* output, int32_t capacity, const char16_t* file) {
  if (!output || capacity < 1) return 0;
  // The default is escaped because whatever comes back is unescaped below, whether it came from
  // the file or not. Unescaped, a default of "A&&B" would come out as "A&B".
  const std::u16string escapedDefault = EscapeIniText(defaultText ? defaultText : u"");
  char16_t value[kIniValueChars + 1];
  // The limit counts escaped characters: a value made up of characters above 0xFF takes five
  // places for each, so 819 of them fit in 4095.
  platform::GetPrivateProfileString(View(section), View(key), escapedDefault, value, kIniValueChars + 1,
                                    View(file));
  const std::u16string plain = UnescapeIniText(value);
  // Capacity is at least 1 here, so the subtraction cannot wrap. With capacity 8, a ten-character
  // value is cut to 7 and 7 is returned.
  const size_t n = plain.size() < static_cast<size_t>(capacity) - 1 ? plain.size() : static_cast<size_t>(capacity) - 1;
  plain.copy(output, n);
  output[n] = u'\0';
  return static_cast<int32_t>(n);
}

std::vector<std::u16string> QZGetPrivateProfileKeyNames(const char16_t* section, const char16_t* file) {
  return platform::GetPrivateProfileKeys(View(section), View(file));
}

int32_t QZWritePrivateProfileString(const char16_t* section, const char16_t* key, const char16_t* value,
                                    const char16_t* file) {
  const std::u16string escaped = EscapeIniText(value ? value : u"");
  return platform::WritePrivateProfileString(View(section), View(key), escaped, View(file)) ? 1 : 0;
}

void QZWritePrivateProfileInt(const char16_t* section, const char16_t* key, int32_t value, const char16_t* file) {
  QZWritePrivateProfileString(section, key, DecimalText(value).c_str(), file);
}

std::u16string IndexedKeyName(const char16_t* prefix, int32_t index, const char16_t* suffix) {
  return Text(prefix) + DecimalText(index) + Text(suffix);
}

int32_t QZGetIndexedPrivateProfileInt(const char16_t* section, const char16_t* prefix, int32_t index,
                                      const char16_t* suffix, int32_t defaultValue, const char16_t* file) {
  return QZGetPrivateProfileInt(section, IndexedKeyName(prefix, index, suffix).c_str(), defaultValue, file);
}

int32_t QZGetIndexedPrivateProfilesChar(const char16_t* section, const char16_t* prefix, int32_t index,
                                        const char16_t* suffix, const char16_t* defaultText, sChar** string,
                                        const char16_t* file) {
  char16_t value[kIniValueChars + 1];
  const int32_t length = QZGetPrivateProfileString(section, IndexedKeyName(prefix, index, suffix).c_str(),
                                                   defaultText, value, kIniValueChars + 1, file);
  // The sChar is optional; without it the caller still gets the length.
  if (string) CopyTosChar("CLAY_INI", __LINE__, string, value);
  return length;
}

void QZWriteIndexedPrivateProfileInt(const char16_t* section, const char16_t* prefix, int32_t index,
                                     const char16_t* suffix, int32_t value, const char16_t* file) {
  QZWritePrivateProfileInt(section, IndexedKeyName(prefix, index, suffix).c_str(), value, file);
}

void QZWriteIndexedPrivateProfilesChar(const char16_t* section, const char16_t* prefix, int32_t index,
                                       const char16_t* suffix, const sChar* string, const char16_t* file) {
  // The temporary texts live until the call returns, so their pointers stay valid throughout it.
  QZWritePrivateProfileString(section, IndexedKeyName(prefix, index, suffix).c_str(), sCharString(string).c_str(),
                              file);
}
