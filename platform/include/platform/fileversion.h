#pragma once
// The file-version record of a module file, read without loading the module.
// Our build embeds it in every module as an ELF note; a file without the note
// has no record.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace platform {

struct FileVersion {
  uint32_t MostSignificant;   // major << 16 | minor
  uint32_t LeastSignificant;  // build << 16 | revision
};

PLATFORM_API std::optional<FileVersion> ReadFileVersion(std::u16string_view path);

}  // namespace platform
