#pragma once
// The ini access layer: every ini value the engine reads or writes goes
// through it. Ini files hold 8-bit characters, so values (and the default
// texts given to a read) are escaped: a character above 0xFF becomes "&" and
// its code as four lower-case hexadecimal digits padded on the left with
// blanks ("&%4x"), and "&" becomes "&&". QZWritePrivateProfileInt is a slot
// (Slots.h).
#include <cstdint>
#include <string>
#include <vector>

#include "Slots.h"

// The shared escaping buffer, in characters (the terminator included).
constexpr int32_t kConvertionBufferChars = 20480;
// The longest value a read returns, in characters.
constexpr int32_t kIniValueChars = 4095;

// Escape and unescape through the shared buffer: the input itself when
// nothing needs changing, else the buffer, valid until the next escape or
// unescape (copy it before that). A result too long for the buffer is cut
// before the first character that no longer fits whole.
const char16_t* TcharToAsciiHex(const char16_t* text);
const char16_t* AsciiHexToTchar(const char16_t* text);
// The same, with the result copied while the buffer is still held.
std::u16string EscapeIniText(const char16_t* text);
std::u16string UnescapeIniText(const char16_t* text);

// The platform's integer read (no escape).
int32_t QZGetPrivateProfileInt(const char16_t* section, const char16_t* key, int32_t defaultValue,
                               const char16_t* file);
// Reads a value (at most kIniValueChars characters) with the escaped default,
// unescapes it and copies it into the output, cut to `capacity` characters
// with the terminator; the number of characters placed.
int32_t QZGetPrivateProfileString(const char16_t* section, const char16_t* key, const char16_t* defaultText,
                                  char16_t* output, int32_t capacity, const char16_t* file);
// The key names of the section, in file order, each once (names are not
// escaped); none for a missing file or section.
std::vector<std::u16string> QZGetPrivateProfileKeyNames(const char16_t* section, const char16_t* file);
// Writes the escaped value ("" for null); 1, or 0 when the platform refused.
int32_t QZWritePrivateProfileString(const char16_t* section, const char16_t* key, const char16_t* value,
                                    const char16_t* file);

// Indexed keys: prefix, index in decimal, suffix ("Autoload_3_FileName"; no
// suffix for an empty or null one).
std::u16string IndexedKeyName(const char16_t* prefix, int32_t index, const char16_t* suffix);
int32_t QZGetIndexedPrivateProfileInt(const char16_t* section, const char16_t* prefix, int32_t index,
                                      const char16_t* suffix, int32_t defaultValue, const char16_t* file);
// Reads the text and puts it into the sChar (replacing its text); its length.
int32_t QZGetIndexedPrivateProfilesChar(const char16_t* section, const char16_t* prefix, int32_t index,
                                        const char16_t* suffix, const char16_t* defaultText, sChar** string,
                                        const char16_t* file);
void QZWriteIndexedPrivateProfileInt(const char16_t* section, const char16_t* prefix, int32_t index,
                                     const char16_t* suffix, int32_t value, const char16_t* file);
// Writes the sChar's text ("" for a null sChar).
void QZWriteIndexedPrivateProfilesChar(const char16_t* section, const char16_t* prefix, int32_t index,
                                       const char16_t* suffix, const sChar* string, const char16_t* file);
