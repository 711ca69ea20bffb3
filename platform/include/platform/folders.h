#pragma once
// Known folders. Every known folder of the machine and of the user (per-machine
// and per-user application data, documents) is mapped under one root folder,
// so that a run never touches the real home folder.
#include <string>

#include "platform/platform.h"

namespace platform {

PLATFORM_API void SetKnownFolderRoot(std::u16string_view root);
PLATFORM_API std::u16string KnownFolderRoot();

}  // namespace platform
