#pragma once
// Loading modules and finding their exports by name.
#include <string>

#include "platform/platform.h"

namespace platform {

// Loads the module file (symbols kept local to it); null on failure. A path
// whose file name differs only in letter case from an existing file is found,
// as on Windows.
PLATFORM_API ModuleHandle LoadModule(std::u16string_view path);
// Releases one load of the module.
PLATFORM_API void FreeModule(ModuleHandle module);
// The address of an export of the module, or null.
PLATFORM_API void* FindExport(ModuleHandle module, const char* name);
// The module that contains the address (the module itself when the address is
// in the main program), or null.
PLATFORM_API ModuleHandle ModuleOfAddress(const void* address);
// Full file path of a loaded module (of the main program for its handle).
PLATFORM_API std::u16string ModuleFileName(ModuleHandle module);
// Full file path of the module that contains the address; empty when unknown.
PLATFORM_API std::u16string ModulePathOfAddress(const void* address);
// The last error text of module loading (for messages).
PLATFORM_API std::u16string LastModuleError();

}  // namespace platform
