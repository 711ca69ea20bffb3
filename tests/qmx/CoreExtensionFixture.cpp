/*
 * Puts host state in place around tests that load the built extension modules. SetUp copies the
 * example libraries into a temporary root, sets the product key and writes the installation
 * registry, but loads no module. A test then loads modules by name, and the record bound from the
 * object enabler goes into the global Settings, which the slot checks read.
 */
#include "CoreExtensionFixture.h"

#include "kovex/host.h"
#include "kovex/kvrx.h"
#include "platform/folders.h"
#include "platform/module.h"
#include "platform/registry.h"

namespace fs = std::filesystem;
using testing_support::U16;

namespace core_extension_test {

namespace {
const fs::path kExampleRoot = PATHORA_EXAMPLE_ROOT;
constexpr char kLibraryFolder[] = "ProgramData/Brindel/Pathora 2019/Library";
}  // namespace

void PrepareRoot(const fs::path& folder) {
  const fs::path library = folder / kLibraryFolder;
  fs::create_directories(library);
  // Overwriting matters because some tests call TearDown and SetUp again in mid-test, over the
  // same folder.
  for (const char* file : {"Example Vehicles.KTL", "Example Parking Standards.KTS", "Example Junction Standards.KTJ"})
    fs::copy_file(kExampleRoot / kLibraryFolder / file, library / file, fs::copy_options::overwrite_existing);
  platform::SetKnownFolderRoot(U16(folder.string()));
}

GlobalVariables* BoundRecord() {
  void* module = kvrxDynamicLinker()->getModuleHandle(kObjectEnabler);
  if (!module) return nullptr;
  using Bind = int32_t (*)(int32_t, int32_t, int32_t, GlobalVariables**);
  auto bind = reinterpret_cast<Bind>(platform::FindExport(module, "DLLSettingsPointer"));
  GlobalVariables* record = nullptr;
  // A missing export or any answer but 1 gives null, whatever was written to record.
  return bind && bind(kSystemSize, kInterfaceVersion, kGlobalDataCheck, &record) == 1 ? record : nullptr;
}

bool LoadModule(const char16_t* name) {
  return kvrxDynamicLinker()->loadModule(U16((kBin / testing_support::U8(name)).string()), true);
}

void UnloadAll(const char16_t* name) {
  while (kvrxDynamicLinker()->getModuleHandle(name)) kvrxDynamicLinker()->unloadModule(name, false);
}

std::u16string ModuleOf(SlotFn service) {
  if (!service) return u"";
  const std::u16string path = platform::ModulePathOfAddress(reinterpret_cast<const void*>(service));
  // "/a/bin/x.dll" gives "x.dll"; a path without a slash comes back whole.
  const size_t slash = path.find_last_of(u'/');
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

void CoreExtensionTest::SetUp() {
  services_.hostPath = u"/opt/kovex/bin/kovex";
  PrepareRoot(dir_.path() / "root");
  kovex::SetProductKey(kPlainKey);
  kovex::ResetEditor();
  kovex::ClearTranscript();
  kovex::WriteInstallationRegistry(U16(kBin.string()));
}

void CoreExtensionTest::TearDown() {
  // The extensions go before the object enabler whose record they use, and Settings is cleared
  // after it.
  UnloadAll(kCore);
  UnloadAll(kInteractive);
  UnloadAll(kObjectEnabler);
  Settings = nullptr;
  kovex::SetProductKey(u"");
  kovex::ForgetDemandLoads();
  kovex::ResetEditor();
  platform::RegistryClear();
}

GlobalVariables* CoreExtensionTest::LoadObjectEnabler() {
  // ASSERT_TRUE needs a void function, so callers check the returned pointer.
  EXPECT_TRUE(LoadModule(kObjectEnabler));
  Settings = BoundRecord();
  return Settings;
}

}  // namespace core_extension_test
