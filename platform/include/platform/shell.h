#pragma once
// The shell: documents and web addresses opened for the user. Headless, a
// request is handed to the installed services, which print it and start
// nothing.
#include <string_view>

#include "platform/platform.h"

namespace platform {

// Asks the shell to open `target` with `verb` ("open"). True when the
// request was taken (false for an empty target).
PLATFORM_API bool ShellOpen(std::u16string_view verb, std::u16string_view target);

}  // namespace platform
