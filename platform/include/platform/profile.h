#pragma once
// Private-profile ini files with the Windows semantics the engine relies on.
//
// - A file holds one byte per character: UTF-16 units up to 0xFF are stored
//   as that byte (callers escape anything higher; a name or value that still
//   holds a higher unit has it stored as "?", as an 8-bit file would).
// - Lines are "[section]" and "key=value"; a line whose first non-blank
//   character is ";" is a comment. LF and CR LF endings are read; new files
//   are written with CR LF, existing files keep their endings.
// - Section and key names match without regard to letter case (ASCII and
//   Latin-1 letters fold). Blanks around names and values are trimmed, and a
//   value in matching single or double quotes loses them. The first section of
//   a name, and its first key of a name, count.
// - A missing file, section or key gives the default.
// - Reads of one file cost one parse: a file's parsed form is kept and used
//   while the file keeps its identity, size and times, and is dropped when
//   this process writes the file, so that what another program writes is
//   read afresh.
// - A write creates the file and the section when missing and replaces the
//   key's line in place; a new key goes after the last non-blank line of its
//   section; every other line is kept. The file is saved through a temporary
//   file beside it and a rename; a failed save is reported.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace platform {

// The value of the key, or the default, cut to `capacity` characters with
// the terminator; the number of characters placed (0 for a null buffer or a
// capacity below 1).
PLATFORM_API int32_t GetPrivateProfileString(std::u16string_view section, std::u16string_view key,
                                             std::u16string_view defaultText, char16_t* buffer, int32_t capacity,
                                             std::u16string_view file);

// The value of the key read as an integer: an optional sign and decimal
// digits, the rest ignored; no digits read 0; values beyond the 32-bit range
// saturate. A missing file, section or key gives the default.
PLATFORM_API int32_t GetPrivateProfileInt(std::u16string_view section, std::u16string_view key,
                                          int32_t defaultValue, std::u16string_view file);

// The names of the keys of the section (the first section of the name), as
// the file spells them without the blanks around them, in file order, each
// name once (its first key counts); none for a missing file or section. (The
// list that Windows gives for a read without a key name.)
PLATFORM_API std::vector<std::u16string> GetPrivateProfileKeys(std::u16string_view section, std::u16string_view file);

// Writes "key=value" into the section. False when the file cannot be saved,
// and for an empty section or key name or a name or value holding a line
// break (which would change the file's structure).
PLATFORM_API bool WritePrivateProfileString(std::u16string_view section, std::u16string_view key,
                                            std::u16string_view value, std::u16string_view file);

// The user's login name (at most 250 characters), or empty when it cannot be
// obtained.
PLATFORM_API std::u16string LoginName();

}  // namespace platform
