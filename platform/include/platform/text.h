#pragma once
// UTF-16 text as the engine keeps it, and conversions to the narrow UTF-8 text
// of the operating system.
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace platform {

// UTF-16 to UTF-8. Unpaired surrogates become U+FFFD.
PLATFORM_API std::string Utf16ToUtf8(std::u16string_view text);
// UTF-8 to UTF-16. Malformed sequences become U+FFFD.
PLATFORM_API std::u16string Utf8ToUtf16(std::string_view text);
// Text of the platform's wide-character type (UTF-16 on Windows, UTF-32 here)
// as UTF-16; what cannot be a character (a lone surrogate, a value beyond
// U+10FFFF) becomes U+FFFD. Only interfaces that must take wchar_t use it.
PLATFORM_API std::u16string WcharToUtf16(std::wstring_view text);
// A Windows-style path ("C:\x\y" or a native "/x/y") as a native path: the
// separators "\" become "/".
PLATFORM_API std::string NativePath(std::u16string_view path);
// ASCII lower case of a UTF-16 text (other characters unchanged).
PLATFORM_API std::u16string AsciiLower(std::u16string_view text);
PLATFORM_API std::u16string AsciiUpper(std::u16string_view text);
// Orders two texts as a user's list would: letters compared without case
// first, then lower case before upper case at the first difference of case;
// other units by value. Negative, 0 or positive.
PLATFORM_API int CompareStringsLocale(std::u16string_view a, std::u16string_view b);

}  // namespace platform
