#pragma once
// The host process: its executable and its command line.
#include <string>

#include "platform/platform.h"

namespace platform {

// Full path of the executable of the process (the host application).
PLATFORM_API std::u16string HostExecutablePath();
// The command line the host was started with.
PLATFORM_API std::u16string CommandLine();
// Records the command line (the host console sets it from its arguments).
PLATFORM_API void SetCommandLine(std::u16string_view commandLine);

}  // namespace platform
