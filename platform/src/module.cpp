/*
 * Loads shared libraries, finds their exports and maps handles or code addresses back to file
 * paths, all through the dynamic linker. Each successful load takes a reference that one
 * FreeModule call gives back.
 */
#include "platform/module.h"

#include <dlfcn.h>
#include <link.h>
#include <climits>
#include <cstdlib>

#include "platform/files.h"
#include "platform/process.h"
#include "platform/text.h"

namespace platform {

namespace {
// Kept per thread, and a successful load does not clear it, so it means something only right after
// LoadModule returned null.
thread_local std::u16string lastError;
}

ModuleHandle LoadModule(std::u16string_view path) {
  const std::string native = ResolveExistingPath(path);
  void* handle = ::dlopen(native.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* error = ::dlerror();
    lastError = Utf8ToUtf16(error ? error : "unknown error");
  }
  return handle;
}

void FreeModule(ModuleHandle module) {
  if (module) ::dlclose(module);
}

void* FindExport(ModuleHandle module, const char* name) {
  if (!module || !name) return nullptr;
  return ::dlsym(module, name);
}

// The handle returned carries no reference of its own, so it must not be passed to FreeModule and
// is valid only while something else keeps the module loaded.
ModuleHandle ModuleOfAddress(const void* address) {
  Dl_info info{};
  if (!address || !::dladdr(address, &info) || !info.dli_fname) return nullptr;
  // The handle of the object that is already loaded; the extra reference that
  // the lookup takes is given back at once.
  void* handle = ::dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
  if (handle) ::dlclose(handle);
  return handle;
}

std::u16string ModuleFileName(ModuleHandle module) {
  if (!module) return {};
  struct link_map* map = nullptr;
  // The main program has an empty name in the link map, hence the host's path.
  if (::dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name || !*map->l_name)
    return HostExecutablePath();
  char resolved[4096];
  if (::realpath(map->l_name, resolved)) return Utf8ToUtf16(resolved);
  return Utf8ToUtf16(map->l_name);
}

std::u16string ModulePathOfAddress(const void* address) {
  Dl_info info{};
  if (!address || !::dladdr(address, &info) || !info.dli_fname) return {};
  char resolved[4096];
  if (::realpath(info.dli_fname, resolved)) return Utf8ToUtf16(resolved);
  return Utf8ToUtf16(info.dli_fname);
}

std::u16string LastModuleError() { return lastError; }

}  // namespace platform
