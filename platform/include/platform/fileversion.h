#pragma once
// The file-version record of a module file, read without loading the module.
// Our build embeds it in every module as an ELF note; a file without the note
// has no record.
#include <cstdint>
#include <span>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace platform {

struct FileVersion {
  uint32_t MostSignificant;   // major << 16 | minor
  uint32_t LeastSignificant;  // build << 16 | revision
};

PLATFORM_API std::optional<FileVersion> ReadFileVersion(std::u16string_view path);

// True when one of the sibling modules (file names in the folder of the
// module at modulePath) has a file version whose major or minor number
// differs from the module's own. A module or sibling without a version record
// (a missing file among them) passes.
PLATFORM_API bool SiblingVersionDiffers(std::u16string_view modulePath, std::span<const char16_t* const> siblings);

}  // namespace platform
