#pragma once
// The engine for a benchmark: up under a scratch folder of its own, where
// every known folder of the run lies, and down again with the folder gone.
#include <filesystem>
#include <string>
#include <unistd.h>

#include "clay/CLAY_Main.h"
#include "host/common/HOST_Services.h"
#include "platform/folders.h"
#include "platform/text.h"

namespace bench_support {

struct ScratchEngine {
  ScratchEngine()
      : root(std::filesystem::temp_directory_path() / ("pathora-bench-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(root);
    platform::SetKnownFolderRoot(platform::Utf8ToUtf16(root.string()));
    InitialiseCoreModules(1, u"", RegisterHostServices, SetDBXProductDetails);
  }
  ~ScratchEngine() {
    ShutDown();
    std::filesystem::remove_all(root);
  }
  ScratchEngine(const ScratchEngine&) = delete;
  ScratchEngine& operator=(const ScratchEngine&) = delete;
  std::u16string PathOf(const std::string& name) const { return platform::Utf8ToUtf16((root / name).string()); }
  std::filesystem::path root;
};

}  // namespace bench_support
