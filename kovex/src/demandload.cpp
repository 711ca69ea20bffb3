// The host's product registry key, its installation values, and demand
// loading: a class that no module registered names its application, whose
// demand-load entry says which module to load and when.
#include <set>

#include "internal.h"
#include "kovex/host.h"
#include "kovex/kved.h"
#include "platform/registry.h"
#include "platform/text.h"

std::u16string kvrxProductKey() { return u"Software\\Kovex\\Kovex\\R23.0\\KOVEX-1001:409"; }

namespace kovex {

void WriteInstallationRegistry(const std::u16string& binFolder) {
  std::u16string folder = binFolder;
  if (!folder.empty() && folder.back() != u'/' && folder.back() != u'\\') folder += u'/';
  platform::RegistryKey product = 0;
  platform::RegistryOpenKey(platform::RegistryRoot::kLocalMachine, kvrxProductKey(), true, &product);
  platform::RegistrySetString(product, u"LangAbbrev", u"ENU");
  platform::RegistrySetString(product, u"Release", u"23.0");
  WriteDemandLoadEntry(u"SWPA_Swepton", folder + u"swpa230_DBX.dbx", kDemandLoadOnProxy,
                       u"Brindel Pathora object enabler");
  platform::RegistryCloseKey(product);
}

void WriteDemandLoadEntry(const std::u16string& application, const std::u16string& loader, uint32_t reasons,
                          const std::u16string& description) {
  platform::RegistryKey key = 0;
  platform::RegistryOpenKey(platform::RegistryRoot::kLocalMachine,
                            kvrxProductKey() + u"\\Applications\\" + application, true, &key);
  platform::RegistrySetString(key, u"LOADER", loader);
  platform::RegistrySetNumber(key, u"LOADCTRLS", reasons);
  platform::RegistrySetString(key, u"DESCRIPTION", description);
  platform::RegistryCloseKey(key);
}

namespace {

std::set<std::u16string>& Tried() {
  static std::set<std::u16string> tried;
  return tried;
}

// The application's entry, under the local machine, else the current user.
bool ReadEntry(const std::u16string& application, std::u16string* loader, uint32_t* reasons) {
  for (platform::RegistryRoot root : {platform::RegistryRoot::kLocalMachine, platform::RegistryRoot::kCurrentUser}) {
    platform::RegistryKey key = 0;
    if (platform::RegistryOpenKey(root, kvrxProductKey() + u"\\Applications\\" + application, false, &key) !=
        platform::kRegistrySuccess)
      continue;
    const bool found = platform::RegistryGetString(key, u"LOADER", loader) == platform::kRegistrySuccess &&
                       platform::RegistryGetNumber(key, u"LOADCTRLS", reasons) == platform::kRegistrySuccess;
    platform::RegistryCloseKey(key);
    if (found) return true;
  }
  return false;
}

}  // namespace

void ForgetDemandLoads() { Tried().clear(); }

bool DemandLoadApplication(const std::u16string& appName) {
  // The application's name is the text before " |".
  std::u16string application = appName.substr(0, appName.find(u" |"));
  while (!application.empty() && application.back() == u' ') application.pop_back();
  if (application.empty() || !Tried().insert(platform::AsciiUpper(application)).second) return false;
  std::u16string loader;
  uint32_t reasons = 0;
  if (!ReadEntry(application, &loader, &reasons) || (reasons & kDemandLoadOnProxy) == 0) return false;
  return kvrxDynamicLinker()->loadModule(loader, true);
}

KvDbObject* CreateObjectOfClass(const std::u16string& className, const std::u16string& appName) {
  const KvRxClass* descriptor = kvrxClassDictionaryFind(className);
  if (!descriptor && DemandLoadApplication(appName)) descriptor = kvrxClassDictionaryFind(className);
  if (!descriptor) return nullptr;
  KvRxObject* made = descriptor->create();
  auto* object = KvDbObject::cast(made);
  if (!object) delete made;
  return object;
}

}  // namespace kovex
