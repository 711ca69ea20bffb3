// The host's product registry key, its installation values, and demand
// loading: a class that no module registered names its application, whose
// demand-load entry says which module to load and when.
#include <set>

#include "editor.h"
#include "internal.h"
#include "kovex/host.h"
#include "kovex/kved.h"
#include "platform/registry.h"
#include "platform/text.h"

namespace {

std::u16string& ProductKey() {
  static std::u16string key = kovex::DefaultProductKey();
  return key;
}

}  // namespace

std::u16string kvrxProductKey() { return ProductKey(); }

namespace kovex {

std::u16string DefaultProductKey() { return u"Software\\Kovex\\Kovex\\R23.0\\KOVEX-1001:409"; }

void SetProductKey(const std::u16string& key) { ProductKey() = key.empty() ? DefaultProductKey() : key; }

void WriteInstallationRegistry(const std::u16string& binFolder) {
  std::u16string folder = binFolder;
  if (!folder.empty() && folder.back() != u'/' && folder.back() != u'\\') folder += u'/';
  // Only what is absent: the registry kept from an earlier run holds what
  // applications wrote since, which stands.
  platform::RegistryKey product = 0;
  platform::RegistryOpenKey(platform::RegistryRoot::kLocalMachine, kvrxProductKey(), true, &product);
  const auto setAbsent = [product](const char16_t* name, const char16_t* value) {
    std::u16string held;
    if (platform::RegistryGetString(product, name, &held) != platform::kRegistrySuccess)
      platform::RegistrySetString(product, name, value);
  };
  setAbsent(u"LangAbbrev", u"ENU");
  setAbsent(u"Release", u"23.0");
  platform::RegistryCloseKey(product);
  // The current user's profile, by its name.
  platform::RegistryKey profiles = 0;
  if (platform::RegistryOpenKey(platform::RegistryRoot::kCurrentUser, kvrxProductKey() + u"\\Profiles", true,
                                &profiles) == platform::kRegistrySuccess) {
    std::u16string held;
    if (platform::RegistryGetString(profiles, u"", &held) != platform::kRegistrySuccess)
      platform::RegistrySetString(profiles, u"", u"<<Unnamed Profile>>");
    platform::RegistryCloseKey(profiles);
  }
  // The object enabler's entry has a name of its own, beside the
  // application's: an extension that writes the application's entry when it
  // loads (with the reasons of its own settings) leaves the object enabler's
  // loading on proxy detection as it was.
  const std::u16string enabler = std::u16string(u"SWPA_Swepton") + kObjectEnablerEntrySuffix;
  platform::RegistryKey application = 0;
  if (platform::RegistryOpenKey(platform::RegistryRoot::kLocalMachine,
                                kvrxProductKey() + u"\\Applications\\" + enabler, false,
                                &application) == platform::kRegistrySuccess) {
    platform::RegistryCloseKey(application);
    return;
  }
  WriteDemandLoadEntry(enabler, folder + u"swpa230_DBX.dbx", kDemandLoadOnProxy, u"Brindel Pathora object enabler");
}

void WriteDemandLoadEntry(const std::u16string& application, const std::u16string& loader, uint32_t reasons,
                          const std::u16string& description) {
  KvRxAppInfo info;
  info.setAppName(application);
  info.setModuleName(loader);
  info.setLoadReason(reasons);
  info.setAppDesc(description);
  info.writeToRegistry();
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

// Whether an application's "Commands" list names the command (as its
// global or its local name).
bool ListsCommand(platform::RegistryKey application, const std::u16string& upperName) {
  platform::RegistryKey commands = 0;
  if (platform::RegistryOpenSubKey(application, u"Commands", false, &commands) != platform::kRegistrySuccess)
    return false;
  bool listed = false;
  std::u16string global, local;
  for (uint32_t i = 0; !listed && platform::RegistryEnumValue(commands, i, &global) == platform::kRegistrySuccess;
       ++i) {
    listed = platform::AsciiUpper(global) == upperName ||
             (platform::RegistryGetString(commands, global, &local) == platform::kRegistrySuccess &&
              platform::AsciiUpper(local) == upperName);
  }
  platform::RegistryCloseKey(commands);
  return listed;
}

}  // namespace

void ForgetDemandLoads() { Tried().clear(); }

namespace {

// The application whose demand-load entry lists the command and which was
// not tried yet: its name and loader; false when there is none.
bool FindCommandLoader(const std::u16string& upperName, std::u16string* found, std::u16string* foundLoader) {
  for (platform::RegistryRoot root : {platform::RegistryRoot::kLocalMachine, platform::RegistryRoot::kCurrentUser}) {
    platform::RegistryKey applications = 0;
    if (platform::RegistryOpenKey(root, kvrxProductKey() + u"\\Applications", false, &applications) !=
        platform::kRegistrySuccess)
      continue;
    std::u16string name, loader;
    for (uint32_t i = 0; platform::RegistryEnumKey(applications, i, &name) == platform::kRegistrySuccess; ++i) {
      // The current user's profile, by its name.
  platform::RegistryKey profiles = 0;
  if (platform::RegistryOpenKey(platform::RegistryRoot::kCurrentUser, kvrxProductKey() + u"\\Profiles", true,
                                &profiles) == platform::kRegistrySuccess) {
    std::u16string held;
    if (platform::RegistryGetString(profiles, u"", &held) != platform::kRegistrySuccess)
      platform::RegistrySetString(profiles, u"", u"<<Unnamed Profile>>");
    platform::RegistryCloseKey(profiles);
  }
  platform::RegistryKey application = 0;
      if (platform::RegistryOpenSubKey(applications, name, false, &application) != platform::kRegistrySuccess)
        continue;
      uint32_t reasons = 0;
      const bool wanted = platform::RegistryGetNumber(application, u"LOADCTRLS", &reasons) ==
                              platform::kRegistrySuccess &&
                          (reasons & kKvLoadOnCommandInvocation) != 0 &&
                          platform::RegistryGetString(application, u"LOADER", &loader) ==
                              platform::kRegistrySuccess &&
                          ListsCommand(application, upperName);
      platform::RegistryCloseKey(application);
      if (!wanted || Tried().count(platform::AsciiUpper(name)) != 0) continue;
      platform::RegistryCloseKey(applications);
      *found = name;
      *foundLoader = loader;
      return true;
    }
    platform::RegistryCloseKey(applications);
  }
  return false;
}

}  // namespace

bool DemandLoadListsCommand(const std::u16string& upperName) {
  std::u16string name, loader;
  return FindCommandLoader(upperName, &name, &loader);
}

bool DemandLoadCommand(const std::u16string& upperName) {
  std::u16string name, loader;
  if (!FindCommandLoader(upperName, &name, &loader)) return false;
  Tried().insert(platform::AsciiUpper(name));
  return kvrxDynamicLinker()->loadModule(loader, true);
}

bool DemandLoadApplication(const std::u16string& appName) {
  // The application's name is the text before " |".
  std::u16string application = appName.substr(0, appName.find(u" |"));
  while (!application.empty() && application.back() == u' ') application.pop_back();
  if (application.empty() || !Tried().insert(platform::AsciiUpper(application)).second) return false;
  // The application's own entry, then its object enabler's: the first that
  // asks for loading on proxy detection and whose module loads.
  for (const std::u16string& entry : {application, application + kObjectEnablerEntrySuffix}) {
    std::u16string loader;
    uint32_t reasons = 0;
    if (ReadEntry(entry, &loader, &reasons) && (reasons & kDemandLoadOnProxy) != 0 &&
        kvrxDynamicLinker()->loadModule(loader, true))
      return true;
  }
  return false;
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

// ---------------------------------------------------------------------------
// Applications' demand-load entries

namespace {

// The application's entry, opened for writing (0 when it cannot be).
platform::RegistryKey OpenEntry(const std::u16string& application, const char16_t* subKey = nullptr) {
  if (application.empty()) return 0;
  std::u16string path = kvrxProductKey() + u"\\Applications\\" + application;
  if (subKey) path += std::u16string(u"\\") + subKey;
  platform::RegistryKey key = 0;
  return platform::RegistryOpenKey(platform::RegistryRoot::kLocalMachine, path, true, &key) ==
                 platform::kRegistrySuccess
             ? key
             : 0;
}

}  // namespace

bool KvRxAppInfo::writeToRegistry() const {
  const platform::RegistryKey key = OpenEntry(app_);
  if (!key) return false;
  const bool written = platform::RegistrySetString(key, u"LOADER", module_) == platform::kRegistrySuccess &&
                       platform::RegistrySetNumber(key, u"LOADCTRLS", reasons_) == platform::kRegistrySuccess &&
                       platform::RegistrySetString(key, u"DESCRIPTION", description_) == platform::kRegistrySuccess &&
                       platform::RegistrySetNumber(key, u"MANAGED", managed_ ? 1 : 0) == platform::kRegistrySuccess;
  platform::RegistryCloseKey(key);
  return written;
}

bool KvRxAppInfo::writeGroupNameToRegistry(const std::u16string& group) const {
  const platform::RegistryKey key = OpenEntry(app_, u"Groups");
  if (!key || group.empty()) return false;
  const bool written = platform::RegistrySetString(key, group, group) == platform::kRegistrySuccess;
  platform::RegistryCloseKey(key);
  return written;
}

bool KvRxAppInfo::writeCommandNameToRegistry(const std::u16string& globalName, const std::u16string& localName) const {
  const platform::RegistryKey key = OpenEntry(app_, u"Commands");
  if (!key || globalName.empty()) return false;
  const bool written = platform::RegistrySetString(key, globalName, localName) == platform::kRegistrySuccess;
  platform::RegistryCloseKey(key);
  return written;
}
