#include "fuzz/FuzzSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <unistd.h>

#include "Slots.h"
#include "clay/CLAY_Main.h"
#include "host/common/HOST_Services.h"
#include "kovex/kvdb.h"
#include "host/common/HOST_Engine.h"
#include "db/DB_Stream.h"
#include "host/common/HOST_Services.h"
#include "platform/dialogs.h"
#include "platform/folders.h"
#include "platform/services.h"
#include "platform/text.h"

namespace fuzz_support {

namespace {

namespace fs = std::filesystem;

// The real machine, but with message boxes answered by their default button
// without a word: a fuzzer's inputs raise many of them.
class QuietServices : public platform::DefaultServices {
 public:
  int32_t MessageBox(platform::WindowHandle, std::u16string_view, std::u16string_view, uint32_t type) override {
    return platform::DefaultMessageBoxAnswer(type);
  }
};

int32_t DiscardCommandLineText(const char16_t*) { return 1; }

void RegisterQuietHostServices() {
  RegisterHostServices();
  StoreSlot<slot::DisplayCADText>(Settings, DiscardCommandLineText);
}

void RemoveScratchFolder();

// Each input is written to a file in a folder of the run's own: in memory
// when the machine has a memory file system, else where temporary files go.
// Made on first use, so that targets which start no engine never write into
// the folder the fuzzer was started from. Never destroyed: it is removed at
// exit, after the engine has shut down.
const fs::path& ScratchFolder() {
  static const fs::path* const folder = [] {
    std::error_code ec;
    const fs::path memory = "/dev/shm";
    const fs::path base = fs::is_directory(memory, ec) && ::access(memory.c_str(), W_OK) == 0
                              ? memory
                              : fs::temp_directory_path();
    std::string pattern = (base / "pathora-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
      std::perror("pathora fuzz: no scratch folder");
      std::abort();
    }
    std::atexit(RemoveScratchFolder);
    return new fs::path(pattern);
  }();
  return *folder;
}

void RemoveScratchFolder() {
  std::error_code ec;
  fs::remove_all(ScratchFolder(), ec);
}

void StopEngine() { ShutDown(); }

}  // namespace

void StartEngineOnce() {
  static bool started = false;
  if (started) return;
  started = true;
  static QuietServices services;
  platform::InstallServices(&services);
  platform::SetKnownFolderRoot(platform::Utf8ToUtf16(ScratchFolder().string()));
  if (InitialiseCoreModules(1, u"", RegisterQuietHostServices, SetDBXProductDetails) != 1) {
    std::fprintf(stderr, "pathora fuzz: the engine did not start\n");
    std::abort();
  }
  std::atexit(StopEngine);
}

bool ReadDrawingWithObjectClasses(KvDbDatabase& database, const uint8_t* data, size_t size) {
  StartEngineOnce();
  static const bool registered = [] {
    RegisterDbxClasses();
    return true;
  }();
  (void)registered;
  return database.readDwgFile(PutScratchFile("in.drawing", data, size)) == Kv::eOk;
}

std::u16string PutScratchFile(const char* name, const uint8_t* data, size_t size) {
  const fs::path path = ScratchFolder() / name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return platform::Utf8ToUtf16(path.string());
}

PieceFeed* PieceFeed::current_ = nullptr;

PieceFeed::PieceFeed(ReadStreamDetails* reader, const uint8_t* data, size_t size, size_t piece)
    : data_(data), size_(size), piece_(piece > 0 ? piece : 1) {
  current_ = this;
  reader->Status = 1;
  reader->Refill = Refill;
}

PieceFeed::~PieceFeed() { current_ = nullptr; }

int32_t PieceFeed::Refill(ReadStreamDetails* reader) {
  PieceFeed* feed = current_;
  if (!feed || feed->at_ >= feed->size_) return -1;
  const size_t n = std::min(feed->piece_, feed->size_ - feed->at_);
  reader->BufferStart = feed->data_ + feed->at_;
  reader->BufferEnd = reader->BufferStart + n;
  feed->at_ += n;
  return 1;
}

}  // namespace fuzz_support
