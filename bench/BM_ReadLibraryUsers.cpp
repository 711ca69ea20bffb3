// Opening a vehicle library file of 1,000 users whose passwords an older
// version filed in clear (target: under 100 ms; opening derives no key, so
// it is a matter of milliseconds).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "EngineRun.h"
#include "db/DB_Library.h"
#include "platform/text.h"
#include "tests/db/DataFileTestSupport.h"
#include "tests/db/LibraryFileTestSupport.h"

namespace {

namespace fs = std::filesystem;

void BM_ReadLibraryUsers(benchmark::State& state) {
  testing_support::EngineRun engine;
  const fs::path file = engine.Root() / "users.ktl";
  data_file_test::PutFile(file, library_file_test::PlainPasswordLibraryFile(kMaxLibraryUsers, u"letmein"));
  const std::u16string path = platform::Utf8ToUtf16(file.string());
  for (auto _ : state) {
    LibraryFileDetails* library = nullptr;
    if (ReadInVehicleLibrary(path.c_str(), 0, nullptr, nullptr, &library) != 1) state.SkipWithError("not read");
    CloseLibraryDatabase(nullptr, &library);
  }
  state.counters["file bytes"] = static_cast<double>(fs::file_size(file));
}
BENCHMARK(BM_ReadLibraryUsers)->Unit(benchmark::kMillisecond);

}  // namespace
