/*
 * Keeps the host's menu, its icon libraries and its ribbon tab in step with the language and
 * version held in Settings. The load and ribbon requests only set flags there;
 * PostCommandCheckAndUpdateCADMenu does the work. It refreshes the icons, sets the file and group
 * names, compares the id in the menu file with the required one and, when they differ, unloads the
 * group, writes a new file and loads it. The names in Settings must be set before the loaded menu
 * is examined, and unloading clears them again.
 */
#include "host/krx/KRX_Menu.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include "Slots.h"
#include "host/krx/KRX_MenuFile.h"
#include "host/krx/KRX_MenuTable.h"
#include "kovex/kved.h"
#include "kovex/kvrx.h"
#include "kovex/ribbon.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/text.h"

namespace fs = std::filesystem;

namespace {

constexpr char kSource[] = "HOST\\KRX\\MENU";
constexpr char16_t kProductTab[] = u"PATHORA.BRDLQZRBNU_0001";
constexpr char16_t kTabUid[] = u"BRDLQZRBNU_0001";
constexpr uint32_t kProfileBytes = 256;
constexpr uint32_t kPopValueBytes = 100;
constexpr int32_t kPullDownSlots = 25;

void Log(int32_t line, const std::u16string& a = {}, const std::u16string& b = {}, const std::u16string& c = {},
         const std::u16string& d = {}) {
  EventLog(kSource, line, a.c_str(), b.c_str(), c.c_str(), d.c_str());
}

// Tests Settings for null first, so a caller that got false may use Settings without a test of its
// own.
bool MenusOff() { return !Settings || Settings->ConsoleHost || Settings->CommandLinePLSwitch; }

// Paths of the record are Windows-style: the file system's own form.
fs::path PathOf(const std::u16string& text) { return fs::path(platform::ResolveExistingPath(text)); }

std::u16string Decimal(int64_t value) { return platform::Utf8ToUtf16(std::to_string(value)); }

// Needs Settings. Trailing slashes and backslashes are dropped, but a last single character stays,
// so "/" remains the root.
std::u16string MenusFolder() {
  std::u16string folder = Settings->MenusDir;
  while (folder.size() > 1 && (folder.back() == u'/' || folder.back() == u'\\')) folder.pop_back();
  return folder;
}

// Cuts text that is too long and always ends it with a zero: with `chars` 4, "menus" becomes
// "men". `chars` must be at least 1, since 0 would wrap around in the subtraction.
void CopyInto(char16_t* target, size_t chars, const std::u16string& text) {
  const size_t n = text.size() < chars - 1 ? text.size() : chars - 1;
  text.copy(target, n);
  target[n] = u'\0';
}

// Host variables set to 0 for a while and put back in the same order.
class SavedVariables {
 public:
  explicit SavedVariables(std::initializer_list<const char16_t*> names) {
    for (const char16_t* name : names) {
      KvEdValue value;
      // A variable that cannot be read or holds no 16-bit integer is passed over: it is neither
      // set to 0 nor put back.
      if (kvedGetVar(name, value) != kKvNormal || !std::holds_alternative<int16_t>(value)) continue;
      saved_.emplace_back(name, std::get<int16_t>(value));
      kvedSetVar(name, KvEdValue{int16_t{0}});
    }
  }
  // Being a destructor, this also runs when a host command throws, so the variables do not stay at
  // 0.
  ~SavedVariables() {
    for (const auto& [name, value] : saved_) kvedSetVar(name, KvEdValue{value});
  }
  SavedVariables(const SavedVariables&) = delete;
  SavedVariables& operator=(const SavedVariables&) = delete;

 private:
  std::vector<std::pair<std::u16string, int16_t>> saved_;
};

// Copies a file through a temporary one beside the target, with the source's
// last-write time, so that a later comparison finds them equal.
bool CopyOver(const fs::path& source, const fs::path& target) {
  std::error_code ec;
  fs::path temporary = target;
  temporary += ".tmp";
  if (!fs::copy_file(source, temporary, fs::copy_options::overwrite_existing, ec)) {
    fs::remove(temporary, ec);
    return false;
  }
  // The time is set before the rename, so the target appears with content and time together. A
  // failure here is not reported: the times then differ and the next check copies the file again.
  fs::last_write_time(temporary, fs::last_write_time(source, ec), ec);
  fs::rename(temporary, target, ec);
  if (ec) {
    fs::remove(temporary, ec);
    return false;
  }
  return true;
}

// A file that cannot be opened gives an empty id, which GetLoadedMenuDetails takes as no answer
// and keeps the id it was given.
std::u16string MenuIdOfFile(const std::u16string& fileName) {
  std::ifstream in(PathOf(fileName), std::ios::binary);
  if (!in) return {};
  return MenuIdOfStream(in);
}

bool SameCaseBlind(const std::u16string& a, const std::u16string& b) {
  return platform::AsciiUpper(a) == platform::AsciiUpper(b);
}

std::u16string Trimmed(const std::u16string& text) {
  size_t start = 0, end = text.size();
  while (start < end && (text[start] == u' ' || text[start] == u'\t')) ++start;
  while (end > start && (text[end - 1] == u' ' || text[end - 1] == u'\t')) --end;
  return text.substr(start, end - start);
}

}  // namespace

// Loads nothing itself: it marks an update as pending and returns 1, or -1 when menus are off.
int32_t _impLoadCADMenu() {
  Log(1389);
  if (MenusOff()) return -1;
  Settings->MenuUpdatePending = 1;
  Log(1405);
  return 1;
}

int32_t _impShowSweptonRibbon(bool forceRebuild) {
  if (MenusOff()) return -1;
  Settings->MenuUpdatePending = 1;
  // The flag is only ever raised here, so a later call with false does not cancel a rebuild
  // already asked for. PostCommandCheckAndUpdateCADMenu clears it.
  if (forceRebuild) Settings->MenuForceRebuild = 1;
  return 1;
}

int32_t _impShowSweptonToolBar() {
  if (MenusOff()) return -1;
  SavedVariables echo({u"CMDECHO"});
  ExecuteCommandInHost(u"._-TOOLBAR \"Pathora\" SHOW");
  return 1;
}

int32_t _impUnLoadCADMenu() {
  Log(1415);
  if (MenusOff()) return -1;
  // A copy, because the name in Settings is emptied below. No name, or a group the host does not
  // have loaded, counts as success with nothing to do.
  const std::u16string group = Settings->MenuGroupName;
  if (group.empty()) {
    Log(1478);
    return 1;
  }
  if (!kvedIsMenuGroupLoaded(group)) return 1;
  {
    SavedVariables quiet({u"FILEDIA", u"CMDECHO"});
    // An exception from the host is swallowed, so the names below are cleared whether or not the
    // unload went through.
    try {
      kvedCommandS({u"._CUIUNLOAD", group});
    } catch (...) {
    }
    Settings->MenuGroupName[0] = u'\0';
    Settings->MenuFileName[0] = u'\0';
    Settings->MenuLanguage = 0;
  }
  Log(1478);
  return 1;
}

// Works out the language (the user's, or the host's when that is 0) and the .cui path, and stores
// both in Settings. The caller's string gets the full path, while the copy in Settings is cut to
// its buffer.
int32_t BuildMenuFileName(std::u16string* menuFileName) {
  if (!Settings) return -1;
  const int32_t user = Settings->ActiveSystemSettings.UserUILanguageID;
  Settings->MenuLanguage = user != 0 ? user : Settings->HostLanguage;
  const std::u16string name = platform::JoinPath(MenusFolder(), std::u16string(Settings->ModuleStub) + u".cui");
  CopyInto(Settings->MenuFileName, std::size(Settings->MenuFileName), name);
  if (menuFileName) *menuFileName = name;
  return 1;
}

// Returns 1 when at least one of the two libraries was copied, which makes the menu check reload
// the menu. A missing source is simply not copied.
int32_t CheckMenuIconFile(bool forceUpdate) {
  if (!Settings) return 0;
  int32_t copied = 0;
  const struct {
    const char16_t* Source;
    const char16_t* TargetSuffix;
    int32_t Line;
  } libraries[] = {{u"orvicons.dll", u".dll", 185}, {u"orvicons_light.dll", u"_light.dll", 221}};
  for (const auto& library : libraries) {
    // The names are joined without a separator, so ModuleFolder has to end in one.
    const std::u16string source = std::u16string(Settings->ModuleFolder) + library.Source;
    const std::u16string target =
        platform::JoinPath(MenusFolder(), std::u16string(Settings->ModuleStub) + library.TargetSuffix);
    std::error_code ec;
    const fs::path from = PathOf(source), to = PathOf(target);
    int32_t result = 0;
    if (fs::is_regular_file(from, ec)) {
      // Size and time stand in for comparing contents. CopyOver gives the copy the source's time,
      // so the next check finds the two equal and copies nothing.
      const bool stale = forceUpdate || !fs::exists(to, ec) || fs::file_size(from, ec) != fs::file_size(to, ec) ||
                         fs::last_write_time(from, ec) != fs::last_write_time(to, ec);
      if (stale && CopyOver(from, to)) result = 1;
    }
    if (result) copied = 1;
    Log(library.Line, source, target, Decimal(result));
  }
  return copied;
}

// Reports the id in the menu file, the pull-down place and whether the group is loaded. Each
// pointer may be null; a given id is kept when the file yields none, and the place is P20 when no
// slot matches.
int32_t GetLoadedMenuDetails(std::u16string* menuId, std::u16string* menuLocation, bool* menuLoaded) {
  std::u16string location = u"P20";
  bool loaded = menuLoaded ? *menuLoaded : false;
  // The profile's pull-down slots: a slot holding the group names its place.
  const std::u16string profiles = kvrxProductKey() + u"\\Profiles";
  platform::RegistryKey key = 0;
  if (platform::RegistryOpenKey(platform::RegistryRoot::kCurrentUser, profiles, false, &key) ==
      platform::kRegistrySuccess) {
    char16_t profile[kProfileBytes / 2] = {};
    const int32_t read = platform::RegistryGetString(key, u"", profile, kProfileBytes);
    platform::RegistryCloseKey(key);
    // The last element is forced to zero, so a value that fills the buffer still ends inside it.
    profile[std::size(profile) - 1] = u'\0';
    platform::RegistryKey menus = 0;
    if (read == platform::kRegistrySuccess &&
        platform::RegistryOpenKey(platform::RegistryRoot::kCurrentUser, profiles + u"\\" + profile + u"\\Menus", false,
                                  &menus) == platform::kRegistrySuccess) {
      for (int32_t slot = 1; slot <= kPullDownSlots; ++slot) {
        char16_t value[kPopValueBytes / 2] = {};
        if (platform::RegistryGetString(menus, u"Pop" + Decimal(slot), value, kPopValueBytes) !=
            platform::kRegistrySuccess)
          continue;
        value[std::size(value) - 1] = u'\0';
        const std::u16string held = value;
        // Only the first six characters are compared, ignoring case. The loop does not stop at a
        // match, so with matches in Pop3 and Pop7 the place becomes P7.
        if (held.size() >= 6 && SameCaseBlind(held.substr(0, 6), std::u16string(kMenuGroup).substr(0, 6))) {
          location = u"P" + Decimal(slot);
          loaded = true;
        }
      }
      platform::RegistryCloseKey(menus);
    }
  }
  std::u16string id = menuId ? *menuId : std::u16string();
  if (Settings && Settings->MenuFileName[0]) {
    const std::u16string found = MenuIdOfFile(Settings->MenuFileName);
    if (!found.empty()) id = found;
  }
  // The host's own answer replaces whatever the slots suggested; the registry decides only the
  // place.
  loaded = Settings && kvedIsMenuGroupLoaded(Settings->MenuGroupName);
  Log(318, id, location, loaded ? u"1" : u"0", u"1");
  if (menuId) *menuId = id;
  if (menuLocation) *menuLocation = location;
  if (menuLoaded) *menuLoaded = loaded;
  return 1;
}

// Builds the id a current menu file should carry: code, version and an optional theme word, so
// code "xx" and version "1.2" give "xx 1.2 Dark". A change of language or version therefore
// changes the id and leads to a rebuild.
int32_t GetRequiredMenuDetails(std::u16string* menuId, bool darkTheme) {
  if (!Settings || !menuId) return -1;
  const int32_t user = Settings->ActiveSystemSettings.UserUILanguageID;
  char16_t code[16] = {};
  GetLanguageCode(user != 0 ? user : Settings->HostLanguage, code);
  code[std::size(code) - 1] = u'\0';
  *menuId = std::u16string(code) + u" " + Settings->VersionText + (darkTheme ? u" Dark" : u"");
  return 1;
}

int32_t BuildCADMenu(const std::u16string& menuFileName, const std::u16string& menuId, bool darkTheme) {
  Log(375, menuFileName, menuId);
  MenuFileSource source;
  source.Rows = kMenuTable;
  source.Text = MenuTextFromUI;
  if (Settings) {
    source.VersionMain = Settings->HostVersionMain;
    source.VersionSub = Settings->HostVersionSub;
  }
  const std::string bytes = MenuFileBytes(source, menuId, darkTheme);
  // Written beside the old file and renamed over it: a failed write keeps
  // the menu the host has.
  const fs::path target = PathOf(menuFileName);
  fs::path temporary = target;
  temporary += ".tmp";
  std::error_code ec;
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (out) out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing pushes the buffered bytes out, so a full disk shows up here, before the rename. The
    // stream is closed before the removal because Windows does not delete a file that is held open
    // this way.
    if (!out || !out.flush()) {
      out.close();
      fs::remove(temporary, ec);
      Log(1205);
      return -1;
    }
  }
  fs::rename(temporary, target, ec);
  if (ec) {
    fs::remove(temporary, ec);
    Log(1205);
    return -1;
  }
  Log(1205);
  return 1;
}

int32_t MakeSweptonTabInKovexRibbonActive() {
  if (MenusOff()) return -1;
  Brindel::Windows::RibbonControl* ribbon = Brindel::Windows::ComponentManager::Ribbon();
  if (!ribbon) return 1;
  // The tab is looked up by its longer id first, then by the short one. No ribbon or no such tab
  // still answers 1.
  const Brindel::Windows::RibbonTab* tab = ribbon->FindTab(kProductTab);
  if (!tab) tab = ribbon->FindTab(kTabUid);
  if (tab) ribbon->SetActiveTab(tab);
  return 1;
}

int32_t PostCommandCheckAndUpdateCADMenu(bool forceUpdate) {
  Log(1216);
  if (MenusOff()) return -1;
  // The stored request is read before it is cleared, so one request forces one rebuild.
  const bool forced = forceUpdate || Settings->MenuForceRebuild;
  Settings->MenuForceRebuild = 0;
  const bool iconsCopied = CheckMenuIconFile(false) == 1;
  std::u16string fileName;
  BuildMenuFileName(&fileName);
  // Must come before GetLoadedMenuDetails, which asks the host about the group by this name.
  CopyInto(Settings->MenuGroupName, std::size(Settings->MenuGroupName), kMenuGroup);
  std::u16string loadedId, location, requiredId;
  bool loaded = false;
  GetLoadedMenuDetails(&loadedId, &location, &loaded);
  GetRequiredMenuDetails(&requiredId, true);
  // The id read back is trimmed: so is the one it is compared with, or an id
  // without a locale code (its leading blank trimmed away) would never match
  // and every check would rebuild.
  if (!forced && loaded && !iconsCopied && SameCaseBlind(Trimmed(loadedId), Trimmed(requiredId))) {
    Log(1380);
    return 1;
  }
  Log(1291);
  if (loaded) UnLoadCADMenu();
  Log(1301);
  {
    SavedVariables quiet({u"CMDECHO", u"EXPERT", u"ATTDIA", u"ATTREQ", u"FILEDIA"});
    // An exception skips the remaining steps, but the variables are still put back.
    try {
      BuildCADMenu(fileName, requiredId, true);
      std::error_code ec;
      // Removes the file named with an added x, "a.cui" giving "a.cuix", so that no older one
      // stays beside the new menu. A missing file is no error.
      fs::remove(PathOf(fileName + u"x"), ec);
      CheckMenuIconFile(false);
      // UnLoadCADMenu may have emptied both names, and the menu command below needs the group
      // name.
      CopyInto(Settings->MenuFileName, std::size(Settings->MenuFileName), fileName);
      CopyInto(Settings->MenuGroupName, std::size(Settings->MenuGroupName), kMenuGroup);
      kvedCommandS({u"._CUILOAD", platform::Utf8ToUtf16(PathOf(fileName).string())});
      Log(1343);
      MakeSweptonTabInKovexRibbonActive();
      // The place was read before the unload, so the pull-down returns to where it was: place P7
      // and group G give "P7=+G.POP1".
      kvedMenuCmd(location + u"=+" + std::u16string(Settings->MenuGroupName) + u".POP1");
    } catch (...) {
    }
  }
  Log(1380);
  return 1;
}
