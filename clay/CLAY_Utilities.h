#pragma once
// Small helpers on UTF-16 texts: editing texts in place, UTF-8 conversion,
// files and folders, the file name for the capacity program, numbers as text
// and timing.
//
// Results in a rotating buffer (NextFreeFormatString) stay valid until fifteen
// further buffers have been handed out; results in the shared conversion
// buffer until the next conversion. Copy them before that.
#include <cstdint>
#include <string>

#include "clay/CLAY_Text.h"
#include "platform/binaryfile.h"
#include "platform/files.h"

// The rotating scratch buffers: 16 of this many characters.
constexpr int32_t kFormatStringBuffers = 16;
constexpr int32_t kFormatStringChars = 1024;
// The shared conversion buffers: this many bytes (narrow) and characters (wide).
constexpr int32_t kConversionBufferUnits = 20480;

// Advances to the next rotating buffer (wrapping from 15 to 0), empties it and
// returns it; the first one handed out is number 1.
char16_t* NextFreeFormatString();
// Rotating buffer number `index` (0-15), for checking the rotation.
const char16_t* FormatStringBuffer(int32_t index);

// In place on the caller's text; a null or empty text is returned unchanged.
// Removes leading and trailing spaces (the space character only).
char16_t* Trim(char16_t* text);
// Trim; one trailing CR or LF off; Trim; every trailing "\" and "/" off; Trim.
char16_t* DirTrim(char16_t* text);
// Removes one trailing CR or LF.
char16_t* RemoveTrailingCRLFs(char16_t* text);
// Removes every occurrence of each character of `characters`.
char16_t* RemoveCharacters(char16_t* text, const char16_t* characters);
// Replaces the first occurrence of `key` by `replacement`; the result is cut
// to `capacity` characters including the terminator. -1 when the text is null,
// the key empty or the capacity below 1; else 1 (also when the key is absent).
int32_t ReplaceSubString(char16_t* text, int32_t capacity, const char16_t* key, const char16_t* replacement);
// buffer = first followed by second, cut to `capacity` characters including
// the terminator. Returns the buffer (null for a null buffer).
char16_t* CatStrings(const char16_t* first, const char16_t* second, char16_t* buffer, int32_t capacity);
// Empties the output unless `append` is set, then appends each text that is
// not null; cut to `capacity` characters including the terminator. Null
// output gives null.
char16_t* JoinTCHARS(char16_t* output, int32_t capacity, bool append, const char16_t* text1,
                     const char16_t* text2 = nullptr, const char16_t* text3 = nullptr,
                     const char16_t* text4 = nullptr, const char16_t* text5 = nullptr,
                     const char16_t* text6 = nullptr);
// The first position where the pattern matches, each pattern character
// matching the text character exactly, in lower case or in upper case. An
// empty pattern matches at the start of a non-empty text; null when there is
// no match or either text is null.
const char16_t* strstr_ci(const char16_t* text, const char16_t* pattern);
// 1 when a character above 0xFF occurs, else 0 (also for null).
int32_t TCharContainsUnicodeChars(const char16_t* text);

// UTF-8 conversions. The output holds `capacity` characters (the terminator
// included); a null output means the shared wide buffer, whose result must be
// copied before the next conversion. Longer results are cut.
// UTF-8 text to UTF-16.
const char16_t* chartoTCHAR(char16_t* output, int32_t capacity, const char* text);
// The UTF-8 bytes of a text, one byte per character (codes 0-255); "" for null.
const char16_t* TCHARtoUTF8(char16_t* output, int32_t capacity, const char16_t* text);
// The inverse: every character must be 0-255 (else the result is ""); the
// bytes are decoded from UTF-8.
const char16_t* UTF8toTCHAR(char16_t* output, int32_t capacity, const char16_t* text);

// Files and folders, on Windows-style or native paths.
int32_t DirExists(const char16_t* path);   // 1 for an existing folder
int32_t FileExists(const char16_t* path);  // 1 for an existing file or folder
// Seconds since 1970 of the last change; -1 when the file cannot be examined.
int64_t FileModifiedTime(const char16_t* path);
// Size in bytes (INT32_MAX for larger files); -1 when it cannot be examined.
int32_t FileSize(const char16_t* path);
// Saves a file through a temporary file beside the target, which replaces
// the target only once `write` (given the temporary file's path) reports it
// written whole: 1, or -1 with the target untouched and no temporary file
// left behind.
template <typename WriteFn>
int32_t WriteFileReplacing(const char16_t* path, WriteFn write) {
  if (!path || !path[0]) return -1;
  const std::u16string temporary = platform::CreateTemporaryFileBeside(path);
  if (temporary.empty()) return -1;
  if (write(temporary) && platform::ReplaceFile(temporary, path)) return 1;
  platform::DeleteFile(temporary);
  return -1;
}

// The file name for the outside capacity program: the name's base name (with
// the prefix before it) and the extension (".ARC8" when none is given), in the
// folder of the settings path when that is rooted, else in the name's folder.
// Both "\" and "/" separate folders; "X:" is a drive. 1, or -1 when the name,
// settings path or output is missing or the result does not fit `capacity`.
int32_t BuildFullArcadyFileName(const char16_t* name, const char16_t* settingsPath, const char16_t* extension,
                                char16_t* output, int32_t capacity, const char16_t* prefix);

// Each byte of a narrow source text as one character, into the output
// (`capacity` characters) or a rotating buffer when the output is null.
const char16_t* FormatSourceCodeFileNameChar(const char* text, char16_t* output, int32_t capacity);
const char16_t* FormatSourceCodeFunctionNameChar(const char* text, char16_t* output, int32_t capacity);

// Numbers as text. The output holds kFormatStringChars characters; a null
// output means a rotating buffer. The number is printed with the fixed
// formats "%*.*f" (width and decimals), "%*f" (width; decimals negative),
// "%.*f" (decimals; no width) or "%f" (neither) through a 112-byte buffer;
// with `removeZeros` and a "." in the text, trailing "0"s and then a trailing
// "." are removed.
char16_t* FormatDouble(double value, int32_t width, int32_t decimals, bool removeZeros, char16_t* output);
// FormatDouble followed directly by the unit text.
char16_t* FormatDoubleUnits(double value, const char16_t* unit, int32_t width, int32_t decimals, bool removeZeros,
                            char16_t* output);
char16_t* FormatLong(int32_t value, char16_t* output);
// The zero removal of FormatDouble on a given text.
char16_t* RemoveZeros(char16_t* text);
// The time since a performance-counter value, in seconds with four decimals,
// in a rotating buffer.
const char16_t* FormatedThousandthSecText(int64_t start);

// The x, y and z of a point (any record with x, y, z) as FormatDouble prints
// each, joined by ","; a null point empties the output (or gives an empty
// rotating buffer when no output was given).
template <typename Point>
char16_t* FormatSPointXYZ(const Point* point, int32_t width, int32_t decimals, bool removeZeros, char16_t* output) {
  if (!point) {
    if (!output) return NextFreeFormatString();  // an empty rotating buffer
    output[0] = u'\0';
    return output;
  }
  char16_t x[kFormatStringChars], y[kFormatStringChars], z[kFormatStringChars];
  FormatDouble(point->x, width, decimals, removeZeros, x);
  FormatDouble(point->y, width, decimals, removeZeros, y);
  FormatDouble(point->z, width, decimals, removeZeros, z);
  char16_t* out = output ? output : NextFreeFormatString();
  return JoinTCHARS(out, kFormatStringChars, false, x, u",", y, u",", z);
}
