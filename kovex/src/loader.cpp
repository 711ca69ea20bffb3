// The host's module loader.
#include <filesystem>
#include <vector>

#include "editor.h"
#include "kovex/kved.h"
#include "kovex/kvrx.h"
#include "platform/files.h"
#include "platform/module.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace {

struct LoadedModule {
  std::u16string path;      // full path as loaded
  std::u16string fileName;  // file name part
  void* handle;
  int32_t references;
  // When its load ended (0 while it runs): a module that loads others while
  // it loads ends after them.
  uint64_t loadEnded = 0;
};

uint64_t& LoadsEnded() {
  static uint64_t ended = 0;
  return ended;
}

std::vector<LoadedModule>& Modules() {
  static std::vector<LoadedModule> modules;
  return modules;
}

std::u16string FullPath(const std::u16string& path) {
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(platform::ResolveExistingPath(path), ec);
  return ec ? path : platform::Utf8ToUtf16(absolute.lexically_normal().string());
}

LoadedModule* Find(const std::u16string& nameOrPath) {
  const std::u16string name = platform::AsciiLower(platform::FileNameOf(nameOrPath));
  for (auto& module : Modules())
    if (platform::AsciiLower(module.fileName) == name) return &module;
  return nullptr;
}

int32_t SendMessage(void* handle, int32_t message) {
  auto entry = reinterpret_cast<KvRxEntryPointFn>(platform::FindExport(handle, "kvrxEntryPoint"));
  if (!entry) return kRetError;
  KvRxAppPacket packet{handle};
  return entry(message, &packet);
}

// Module loads in progress (a module may load others while it loads).
int32_t& LoadDepth() {
  static int32_t depth = 0;
  return depth;
}

bool LoadNow(const std::u16string& path, bool printIt);

}  // namespace

bool KvRxDynamicLinker::loadModule(const std::u16string& path, bool printIt) {
  ++LoadDepth();
  const bool loaded = LoadNow(path, printIt);
  // Expressions the module queued run once its load has ended.
  if (--LoadDepth() == 0) kovex::RunQueuedExpressions();
  return loaded;
}

namespace {

std::u16string& LastLoadFailure() {
  static std::u16string failure;
  return failure;
}

// Why the module did not load, kept for the caller and printed when asked.
bool LoadFailed(const std::u16string& why, bool printIt) {
  LastLoadFailure() = why;
  if (printIt) kvutPrintf(why + u"\n");
  return false;
}

bool LoadNow(const std::u16string& path, bool printIt) {
  if (LoadedModule* loaded = Find(path)) {
    ++loaded->references;
    return true;
  }
  const std::u16string full = FullPath(path);
  void* handle = platform::LoadModule(full);
  if (!handle) return LoadFailed(u"Unable to load " + path + u": " + platform::LastModuleError(), printIt);
  if (!platform::FindExport(handle, "kvrxEntryPoint")) {
    platform::FreeModule(handle);
    return LoadFailed(u"Unable to load " + path + u": no entry point.", printIt);
  }
  // The module is known to the loader while its init message runs, so that it
  // can find itself by name.
  Modules().push_back({full, platform::FileNameOf(full), handle, 1});
  if (SendMessage(handle, kInitAppMsg) == kRetError) {
    for (auto it = Modules().begin(); it != Modules().end(); ++it) {
      if (it->handle == handle) {
        Modules().erase(it);
        break;
      }
    }
    platform::FreeModule(handle);
    return LoadFailed(u"Unable to load " + path + u": the module refused to load.", printIt);
  }
  for (LoadedModule& module : Modules())
    if (module.handle == handle) module.loadEnded = ++LoadsEnded();
  if (printIt) kvutPrintf(platform::FileNameOf(full) + u" loaded.\n");
  return true;
}

}  // namespace

std::u16string kovex::LastModuleLoadFailure() { return LastLoadFailure(); }

bool KvRxDynamicLinker::unloadModule(const std::u16string& fileName, bool printIt) {
  LoadedModule* module = Find(fileName);
  if (!module) return false;
  if (--module->references > 0) return true;
  void* handle = module->handle;
  const std::u16string name = module->fileName;
  SendMessage(handle, kUnloadAppMsg);
  // The unload message may have loaded or unloaded other modules: find the
  // entry again before removing it.
  for (auto it = Modules().begin(); it != Modules().end(); ++it) {
    if (it->handle == handle) {
      Modules().erase(it);
      break;
    }
  }
  platform::FreeModule(handle);
  if (printIt) kvutPrintf(name + u" unloaded.\n");
  return true;
}

void* KvRxDynamicLinker::getModuleHandle(const std::u16string& fileName) const {
  const LoadedModule* module = Find(fileName);
  return module ? module->handle : nullptr;
}

void* KvRxDynamicLinker::getSymbolAddress(void* module, const char* name) const {
  return platform::FindExport(module, name);
}

std::vector<std::u16string> KvRxDynamicLinker::loadedModules() const {
  std::vector<std::u16string> names;
  for (const auto& module : Modules()) names.push_back(module.fileName);
  return names;
}

// The module whose load ended last goes first: a module that loaded others
// takes them down itself, after it has let go of them.
void KvRxDynamicLinker::unloadAll() {
  while (!Modules().empty()) {
    LoadedModule* last = &Modules().back();
    for (LoadedModule& module : Modules())
      if (module.loadEnded > last->loadEnded) last = &module;
    last->references = 1;
    unloadModule(last->fileName, true);
  }
}

KvRxDynamicLinker* kvrxDynamicLinker() {
  static KvRxDynamicLinker linker;
  return &linker;
}
