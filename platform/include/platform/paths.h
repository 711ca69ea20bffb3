#pragma once
// Windows-style paths as text: "\" and "/" both separate folders, and paths
// are joined with "\".
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace platform {

// The folder of a path with its trailing separator, or the drive of a path
// such as "C:name" that has a drive and no separator; empty when the path has
// neither.
PLATFORM_API std::u16string FolderOf(std::u16string_view path);
// What follows the folder (the whole path when it has none).
PLATFORM_API std::u16string FileNameOf(std::u16string_view path);
// The extension of the file name, without its dot; empty when the name has
// no dot.
PLATFORM_API std::u16string ExtensionOf(std::u16string_view path);
// The file name without its extension.
PLATFORM_API std::u16string BaseNameOf(std::u16string_view path);
// The folder and the name joined by a separator; no second one when the
// folder ends with one, and the name alone for no folder.
PLATFORM_API std::u16string JoinPath(std::u16string_view folder, std::u16string_view name);

}  // namespace platform
