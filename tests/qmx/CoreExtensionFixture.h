#pragma once
// The core extension loaded by the host over a root of the suite's own that
// holds the example libraries (vehicles, parking and junction standards),
// and the record it binds, for the tests of its start-up and of its
// model-exchange import. The tests reach the engine and the host services
// as the extension does, through the stubs of the bound record.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Slots.h"
#include "TestSupport.h"

namespace core_extension_test {

inline const std::filesystem::path kBin = PATHORA_BIN_DIR;
inline constexpr char16_t kCore[] = u"swpc230_CRX.dll";
inline constexpr char16_t kInteractive[] = u"swpc230_KRX.krx";
inline constexpr char16_t kObjectEnabler[] = u"swpa230_DBX.dbx";
// A product key of the plain host that names its variant, and the
// road-design edition's.
inline constexpr char16_t kPlainKey[] = u"Software\\Kovex\\Kovex\\R23.0\\KOVEX-1001:409";
inline constexpr char16_t kRoadDesignKey[] = u"Software\\Kovex\\Kovex\\R23.0\\KOVEX-2000:409";

// The record of the loaded object enabler; null when it is not loaded.
GlobalVariables* BoundRecord();
// Loads a module of the build's bin folder by file name.
bool LoadModule(const char16_t* name);
// Releases every load of the module.
void UnloadAll(const char16_t* name);
// The file name of the module a service lies in ("" for none).
std::u16string ModuleOf(SlotFn service);

// Sets up the host (installation registry, a root with the example
// libraries) for every test, and unloads whatever a test loaded.
class CoreExtensionTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Loads the object enabler on its own first, so that the record is there
  // before an extension starts; the test's own load keeps it.
  GlobalVariables* LoadObjectEnabler();

  testing_support::FakeServices services_;
  testing_support::TempDir dir_;
};

// Prepares a root like the fixture's for a suite (the example libraries
// copied in), under the folder.
void PrepareRoot(const std::filesystem::path& folder);

}  // namespace core_extension_test
