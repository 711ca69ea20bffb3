// The host's drawing files always reopen: the input is read (DXF or KVXD,
// told by its contents) with the object enabler's classes registered; what
// reads is saved as DXF and as KVXD, and both are read again. A save that
// does not read back is a fault: the target aborts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz/FuzzSupport.h"
#include "host/common/HOST_Services.h"
#include "kovex/kvdb.h"
#include "platform/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::StartEngineOnce();
  static const bool registered = [] {
    RegisterDbxClasses();
    return true;
  }();
  (void)registered;
  const std::u16string path = fuzz_support::PutScratchFile("in.drawing", data, size);
  KvDbDatabase database(false);
  if (database.readDwgFile(path) != Kv::eOk) return 0;
  for (const auto& [name, format] : {std::pair{"again.dxf", KvDbSaveFormat::kDxf},
                                     std::pair{"again.kvxd", KvDbSaveFormat::kKvxd}}) {
    const std::u16string saved = fuzz_support::PutScratchFile(name, nullptr, 0);
    if (database.saveAs(saved, format) != Kv::eOk) continue;  // a full disk is no fault of the drawing
    KvDbDatabase again(false);
    if (again.readDwgFile(saved) != Kv::eOk) {
      std::fprintf(stderr, "the saved %s does not read: %s\n", name, platform::Utf16ToUtf8(again.lastFileError()).c_str());
      std::abort();
    }
  }
  return 0;
}
