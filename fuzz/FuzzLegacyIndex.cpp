// The legacy library index ("CLASS <name>" lines making vehicle groups,
// "<drawing> <text>" lines naming the drawings to import): the input is
// written to a scratch index and opened as a library. Importing a named
// drawing is answered by a stand-in that only counts, so that the index's
// own parsing is what runs.
#include <cstddef>
#include <cstdint>

#include "Slots.h"
#include "db/DB_Library.h"
#include "fuzz/FuzzSupport.h"

namespace {
int32_t CountImport(LibraryFileDetails*, int32_t, const char16_t*) { return 1; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::StartEngineOnce();
  StoreSlot<slot::ImportOldSweptonVehicle>(Settings, CountImport);
  const std::u16string path = fuzz_support::PutScratchFile("swplib.def", data, size);
  LibraryFileDetails* library = nullptr;
  if (OpenLibraryDatabase(nullptr, 1, 0, kAccessFull, path.c_str(), &library) == 1 && library)
    CloseLibraryDatabase(nullptr, &library);
  return 0;
}
