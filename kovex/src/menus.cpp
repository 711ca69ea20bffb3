// Menu groups loaded from customisation files: their pop menus, toolbars,
// macros and ribbon tabs and panels; the menu bar's pull-down slots; the
// ribbon; the commands CUILOAD, CUIUNLOAD and -TOOLBAR; and the profile's
// list of loaded groups in the registry, which the next start loads again.
#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <memory>

#include "editor.h"
#include "kovex/host.h"
#include "kovex/kved.h"
#include "kovex/kvrx.h"
#include "kovex/ribbon.h"
#include "menufile.h"
#include "platform/registry.h"
#include "platform/text.h"

namespace Brindel::Windows {
// Keeps the loaded menu groups, the pull-down slots and the ribbon in one static state, which the
// commands, the host's controls and the SDK calls share. A load runs from ReadGroup, which parses
// and checks the file, through Collect, which picks out the known elements, to LoadGroup, which
// lists the group in the registry, adds it to the state and rebuilds the ribbon tabs. Unloading
// undoes this and frees the slots that point into the group. At start LoadListedMenus must load
// the groups before it fills the slots, because a slot is accepted only when its menu is found.
struct RibbonAccess {
  static std::unique_ptr<RibbonTab> Make(std::u16string id, std::u16string title, std::vector<RibbonPanel> panels) {
    auto tab = std::make_unique<RibbonTab>();
    tab->id_ = std::move(id);
    tab->title_ = std::move(title);
    tab->panels_ = std::move(panels);
    return tab;
  }
};
}  // namespace Brindel::Windows

namespace kovex {

namespace {

using Brindel::Windows::RibbonPanel;
using Brindel::Windows::RibbonTab;

// Slots are numbered from 1, as in "Pop1" to "Pop25", so arrays indexed by slot need one entry
// more.
constexpr size_t kPullDownSlots = 25;

// A pop menu in a group has at least one alias: Collect leaves out those without, and
// DescribeMenuGroup relies on it when it takes the first.
struct PopMenu {
  std::u16string uid, name;
  std::vector<std::u16string> aliases;
};
// `visible` starts as the file says and is then changed by ToolbarCommand in memory, so loading
// the group anew goes back to the file's setting.
struct Toolbar {
  std::u16string uid, name;
  std::vector<std::u16string> aliases;
  bool visible = false;
};
struct Macro {
  std::u16string uid, command;
};
// Serves for ribbon panels as well as tabs, since the same two attributes are read for both.
struct TabSource {
  std::u16string uid, text;
};
// A group's name is unique in the state regardless of ASCII case, and holds no dot, so
// "GROUP.alias" can be split at its first dot.
struct MenuGroup {
  std::u16string name, file;
  std::vector<PopMenu> pops;
  std::vector<Toolbar> toolbars;
  std::vector<Macro> macros;
  std::vector<TabSource> panels, tabs;
};

// `tabs` is derived from `groups`, so a change to the groups must be followed by RebuildRibbon.
// The active tab is held by id and not by pointer because a rebuild replaces the tab objects.
struct MenuState {
  std::vector<MenuGroup> groups;
  std::array<std::u16string, kPullDownSlots + 1> bar;  // slot -> "GROUP.alias" (0 unused)
  std::vector<std::unique_ptr<RibbonTab>> tabs;
  std::u16string activeTab;
  bool ribbonAvailable = true;
  std::u16string failNextLoad;
};

MenuState& Menus() {
  static MenuState state;
  return state;
}

bool Same(std::u16string_view a, std::u16string_view b) { return platform::AsciiUpper(a) == platform::AsciiUpper(b); }

// The pointer leads into the vector of groups, so it must not be kept across a load, an unload or
// a reset.
MenuGroup* FindGroup(std::u16string_view name) {
  for (MenuGroup& group : Menus().groups)
    if (Same(group.name, name)) return &group;
  return nullptr;
}

// ---------------------------------------------------------------------------
// Reading a file into a group

void Collect(const XmlElement& element, MenuGroup* group) {
  // Element names must match exactly, case included, unlike the names and aliases that users type,
  // which go through Same.
  if (element.name == u"PopMenu") {
    PopMenu pop{element.attribute(u"UID"), {}, {}};
    for (const XmlElement& child : element.children) {
      if (child.name == u"Alias") pop.aliases.push_back(child.text);
      if (child.name == u"Name") pop.name = child.text;
    }
    // A menu without an alias could not be named by a slot, so it is left out.
    if (!pop.aliases.empty()) group->pops.push_back(std::move(pop));
  } else if (element.name == u"Toolbar") {
    // A missing attribute reads as empty, so a toolbar is hidden unless the file says "show", in
    // whatever case.
    Toolbar toolbar{element.attribute(u"UID"), {}, {}, Same(element.attribute(u"ToolbarVisible"), u"show")};
    for (const XmlElement& child : element.children) {
      if (child.name == u"Alias") toolbar.aliases.push_back(child.text);
      if (child.name == u"Name") toolbar.name = child.text;
    }
    // Toolbars are kept even without an alias, as FindToolbar also finds them by name.
    group->toolbars.push_back(std::move(toolbar));
  } else if (element.name == u"MenuMacro") {
    const XmlElement* macro = element.child(u"Macro");
    // A macro without a command is still listed, with an empty command.
    const XmlElement* command = macro ? macro->child(u"Command") : nullptr;
    group->macros.push_back({element.attribute(u"UID"), command ? command->text : u""});
  } else if (element.name == u"RibbonPanelSource") {
    group->panels.push_back({element.attribute(u"UID"), element.attribute(u"Text")});
  } else if (element.name == u"RibbonTabSource") {
    group->tabs.push_back({element.attribute(u"UID"), element.attribute(u"Text")});
  }
  // Goes down into each child, whether or not the element itself was known, so the elements are
  // found at whatever depth they stand. The reader's nesting bound limits this recursion too.
  for (const XmlElement& child : element.children) Collect(child, group);
}

// The group a file defines: true, or false with "line <n>: <why>".
bool ReadGroup(const std::u16string& path, MenuGroup* group, std::u16string* error) {
  namespace fs = std::filesystem;
  const fs::path file(platform::Utf16ToUtf8(path));
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) {
    *error = u"no such file";
    return false;
  }
  // The size is checked before the buffer is made, so a huge file is refused without taking memory
  // for it.
  const uintmax_t size = fs::file_size(file, ec);
  if (ec || size > kMenuMaxBytes) {
    *error = ec ? u"cannot be read" : u"larger than 16 MiB";
    return false;
  }
  std::string bytes(static_cast<size_t>(size), '\0');
  std::ifstream in(file, std::ios::binary);
  // Fails when the file could not be opened, and also when it has become shorter since its size
  // was taken. An empty file passes and is refused by the parser for having no element.
  if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
    *error = u"cannot be read";
    return false;
  }
  XmlElement root;
  if (!ParseMenuXml(bytes, &root, error)) return false;
  // Gives the errors found after parsing the same "line <n>: " start as those of the parser.
  const auto where = [](const XmlElement& element) {
    return u"line " + platform::Utf8ToUtf16(std::to_string(element.line)) + u": ";
  };
  if (root.name != u"CustSection") {
    *error = where(root) + u"not a menu customisation file";
    return false;
  }
  // Takes the first menu group; further ones in the same file are not read.
  const XmlElement* menuGroup = root.child(u"MenuGroup");
  if (!menuGroup) {
    *error = where(root) + u"no menu group";
    return false;
  }
  *group = MenuGroup{};
  group->name = menuGroup->attribute(u"Name");
  // A dot would break the split of "GROUP.alias", so a name with one is refused, as are an empty
  // name and one with a space or tab.
  if (group->name.empty() || group->name.find_first_of(u". \t") != std::u16string::npos) {
    *error = where(*menuGroup) + u"the menu group has no name it can be loaded under";
    return false;
  }
  group->file = path;
  Collect(*menuGroup, group);
  return true;
}

// ---------------------------------------------------------------------------
// The ribbon

void RebuildRibbon() {
  MenuState& state = Menus();
  // Destroys the old tab objects, so pointers given out earlier by Tabs, FindTab or ActiveTab must
  // not be used after a load or unload.
  state.tabs.clear();
  for (const MenuGroup& group : state.groups) {
    // Each tab of a group receives a copy of all the group's panels. Tab ids carry the group's
    // name, so equal UIDs in two groups stay apart.
    std::vector<RibbonPanel> panels;
    for (const TabSource& panel : group.panels) panels.push_back({panel.uid, panel.text});
    for (const TabSource& tab : group.tabs)
      state.tabs.push_back(Brindel::Windows::RibbonAccess::Make(group.name + u"." + tab.uid, tab.text, panels));
  }
  // The active tab lives through a rebuild when a tab of the same id is there again; otherwise no
  // tab is active.
  const bool activeStays = std::any_of(state.tabs.begin(), state.tabs.end(),
                                       [&](const auto& tab) { return Same(tab->Id(), state.activeTab); });
  if (!activeStays) state.activeTab.clear();
}

// ---------------------------------------------------------------------------
// The profile in the registry: the product key's "Profiles" names the
// current profile; its "Menus" key lists the pull-down slots ("Pop<n>") and,
// below "Groups", each loaded group with its file.

std::u16string ProfileMenusKey() {
  const std::u16string profiles = kvrxProductKey() + u"\\Profiles";
  platform::RegistryKey key = 0;
  std::u16string profile = u"<<Unnamed Profile>>";
  if (platform::RegistryOpenKey(platform::RegistryRoot::kCurrentUser, profiles, true, &key) ==
      platform::kRegistrySuccess) {
    std::u16string held;
    // A name with a backslash would lead to a deeper key, so it is not taken. In that case, as
    // when the value is missing or empty, the default name is written back as the current profile.
    if (platform::RegistryGetString(key, u"", &held) == platform::kRegistrySuccess && !held.empty() &&
        held.find(u'\\') == std::u16string::npos)
      profile = held;
    else
      platform::RegistrySetString(key, u"", profile);
    platform::RegistryCloseKey(key);
  }
  return profiles + u"\\" + profile + u"\\Menus";
}

// A null `value` deletes the entry, and an empty `subKey` means the "Menus" key itself. When the
// key cannot be opened nothing is reported, and the state in memory stands without its record.
void WriteProfile(const std::u16string& subKey, const std::u16string& name, const std::u16string* value) {
  platform::RegistryKey key = 0;
  const std::u16string path = ProfileMenusKey() + (subKey.empty() ? u"" : u"\\" + subKey);
  if (platform::RegistryOpenKey(platform::RegistryRoot::kCurrentUser, path, true, &key) != platform::kRegistrySuccess)
    return;
  if (value)
    platform::RegistrySetString(key, name, *value);
  else
    platform::RegistryDeleteValue(key, name);
  platform::RegistryCloseKey(key);
}

std::u16string SlotName(size_t slot) { return u"Pop" + platform::Utf8ToUtf16(std::to_string(slot)); }

// Loads a group; false, with why, when the file does not read or its group
// is loaded already (nothing is loaded then).
bool LoadGroup(const std::u16string& path, std::u16string* error) {
  MenuState& state = Menus();
  // A failure set by FailNextMenuLoad is used up by one load, and comes before the file is looked
  // at.
  if (!state.failNextLoad.empty()) {
    *error = path + u": " + state.failNextLoad;
    state.failNextLoad.clear();
    return false;
  }
  MenuGroup group;
  std::u16string why;
  if (!ReadGroup(path, &group, &why)) {
    *error = path + u" " + why;
    return false;
  }
  // Checked after reading, because the group's name is known only from the file.
  if (FindGroup(group.name)) {
    *error = u"The menu group " + group.name + u" is loaded already: unload it first.";
    return false;
  }
  std::error_code ec;
  // The full path is recorded, so that the next start finds the file whatever its working
  // directory is.
  const std::u16string listed =
      platform::Utf8ToUtf16(std::filesystem::absolute(platform::Utf16ToUtf8(path), ec).string());
  // Must come before the move below, which takes the name out of `group`.
  WriteProfile(u"Groups", group.name, &listed);
  state.groups.push_back(std::move(group));
  RebuildRibbon();
  return true;
}

const PopMenu* FindPop(const MenuGroup& group, std::u16string_view alias) {
  for (const PopMenu& pop : group.pops)
    for (const std::u16string& own : pop.aliases)
      if (Same(own, alias)) return &pop;
  return nullptr;
}

// A toolbar by its name or one of its aliases ("GROUP.alias" too).
Toolbar* FindToolbar(std::u16string_view wanted) {
  // Groups are searched in load order and the first match wins. For "TOOLS.TB_DRAW" the dot is at
  // 5, so the group is "TOOLS" and the alias "TB_DRAW". After a dot only an alias is matched, not
  // a toolbar's name.
  const size_t dot = wanted.find(u'.');
  for (MenuGroup& group : Menus().groups) {
    for (Toolbar& toolbar : group.toolbars) {
      if (Same(toolbar.name, wanted)) return &toolbar;
      for (const std::u16string& alias : toolbar.aliases) {
        if (Same(alias, wanted)) return &toolbar;
        if (dot != std::u16string_view::npos && Same(group.name, wanted.substr(0, dot)) &&
            Same(alias, wanted.substr(dot + 1)))
          return &toolbar;
      }
    }
  }
  return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// Commands

void CuiLoadCommand() {
  std::u16string text;
  if (kvedGetString(1, u"Enter name of customization file to load: ", text) != kKvNormal) return;
  const std::u16string path = Trimmed(text);
  if (path.empty()) return;
  std::u16string error;
  if (!LoadGroup(path, &error)) {
    FailScript(error);
    return;
  }
  // LoadGroup appends, so after a success the last group is the new one.
  kvutPrintf(u"Customization file loaded successfully. Customization Group: " + Menus().groups.back().name + u"\n");
}

void CuiUnloadCommand() {
  std::u16string text;
  if (kvedGetString(1, u"Enter the name of a Customization Group to unload: ", text) != kKvNormal) return;
  const std::u16string name = Trimmed(text);
  if (name.empty()) return;
  MenuState& state = Menus();
  // Searches here and not through FindGroup, because erase needs an iterator.
  const auto it = std::find_if(state.groups.begin(), state.groups.end(),
                               [&](const MenuGroup& group) { return Same(group.name, name); });
  if (it == state.groups.end()) {
    FailScript(u"The menu group " + name + u" is not loaded.");
    return;
  }
  // A copy, since erase destroys the group while its name is still needed for the message. It also
  // has the spelling under which the group was listed, which may differ in case from what was
  // typed.
  const std::u16string group = it->name;
  for (size_t slot = 1; slot <= kPullDownSlots; ++slot) {
    // A slot belongs to the group when the part before its first dot is the group's name. Slots of
    // other groups are left alone.
    if (state.bar[slot].empty() || !Same(state.bar[slot].substr(0, state.bar[slot].find(u'.')), group)) continue;
    state.bar[slot].clear();
    WriteProfile(u"", SlotName(slot), nullptr);
  }
  WriteProfile(u"Groups", group, nullptr);
  state.groups.erase(it);
  // Has to follow the erase, or the tabs of the unloaded group would be built again.
  RebuildRibbon();
  kvutPrintf(u"Customization Group " + group + u" unloaded.\n");
}

// -TOOLBAR: a toolbar's name or alias (in double quotes when it holds
// blanks), then Show or Hide, on one line or asked for.
void ToolbarCommand() {
  std::u16string text;
  if (kvedGetString(1, u"Enter toolbar name: ", text) != kKvNormal) return;
  std::u16string line = Trimmed(text), name, option;
  // For `"Draw Tools" H` the closing quote is at 11, so the name is the 10 characters from 1 and
  // the option is "H". Without quotes the whole line is the name, and the option is asked for.
  if (!line.empty() && line.front() == u'"') {
    const size_t close = line.find(u'"', 1);
    if (close == std::u16string::npos) {
      kvutPrintf(u"The toolbar's name is not closed by a double quote.\n");
      return;
    }
    name = line.substr(1, close - 1);
    option = Trimmed(line.substr(close + 1));
  } else {
    name = line;
  }
  if (name.empty()) return;
  Toolbar* toolbar = FindToolbar(name);
  if (!toolbar) {
    kvutPrintf(u"No loaded menu group has a toolbar named \"" + name + u"\": nothing changes.\n");
    return;
  }
  if (option.empty()) {
    kvedInitGet(0, u"Show Hide");
    std::u16string keyword;
    const int32_t status = kvedGetKword(u"Enter an option [Show/Hide] <Show>: ", keyword);
    // An empty answer takes the default shown in the prompt. Other results, such as a cancel, end
    // the command with the toolbar unchanged.
    if (status == kKvNone) keyword = u"Show";
    else if (status != kKvNormal) return;
    option = keyword;
  }
  if (Same(option, u"Show") || Same(option, u"S")) {
    toolbar->visible = true;
  } else if (Same(option, u"Hide") || Same(option, u"H")) {
    toolbar->visible = false;
  } else {
    kvutPrintf(u"Toolbars are shown or hidden, not \"" + option + u"\": nothing changes.\n");
    return;
  }
  kvutPrintf(u"Toolbar " + toolbar->name + (toolbar->visible ? u" shown.\n" : u" hidden.\n"));
}

// ---------------------------------------------------------------------------
// The host's controls

void SetRibbonAvailable(bool available) { Menus().ribbonAvailable = available; }
// An empty reason means no failure is waiting, so passing one takes back an earlier request.
void FailNextMenuLoad(const std::u16string& reason) { Menus().failNextLoad = reason; }

// Drops groups, slots, tabs and a waiting failure, but keeps whether the ribbon is available. The
// registry is not touched, so LoadListedMenus can bring the listed groups back.
void ResetMenus() {
  MenuState& state = Menus();
  const bool available = state.ribbonAvailable;
  state = MenuState{};
  state.ribbonAvailable = available;
}

// Gives the used slots in rising order, each as its number and menu, such as "3 TOOLS.POP1".
std::vector<std::u16string> MenuBar() {
  std::vector<std::u16string> bar;
  for (size_t slot = 1; slot <= kPullDownSlots; ++slot)
    if (!Menus().bar[slot].empty())
      bar.push_back(platform::Utf8ToUtf16(std::to_string(slot)) + u" " + Menus().bar[slot]);
  return bar;
}

// Returns an empty text for a group that is not loaded. Lines follow the order of the file within
// each kind.
std::u16string DescribeMenuGroup(const std::u16string& name) {
  const MenuGroup* group = FindGroup(name);
  if (!group) return {};
  std::u16string text = u"group " + group->name + u" " + group->file + u"\n";
  for (const PopMenu& pop : group->pops) text += u"pop " + pop.aliases.front() + u" " + pop.name + u"\n";
  for (const Toolbar& toolbar : group->toolbars) {
    std::u16string aliases;
    for (const std::u16string& alias : toolbar.aliases) aliases += (aliases.empty() ? u"" : u",") + alias;
    text += u"toolbar " + toolbar.uid + u" " + toolbar.name + u" [" + aliases + u"] " +
            (toolbar.visible ? u"shown" : u"hidden") + u"\n";
  }
  for (const Macro& macro : group->macros) text += u"macro " + macro.uid + u" " + macro.command + u"\n";
  for (const TabSource& panel : group->panels) text += u"panel " + panel.uid + u" " + panel.text + u"\n";
  for (const TabSource& tab : group->tabs) text += u"tab " + tab.uid + u" " + tab.text + u"\n";
  return text;
}

void LoadListedMenus() {
  const std::u16string menus = ProfileMenusKey();
  platform::RegistryKey key = 0;
  if (platform::RegistryOpenKey(platform::RegistryRoot::kCurrentUser, menus + u"\\Groups", false, &key) ==
      platform::kRegistrySuccess) {
    // The list is taken in full and the key closed before anything loads, because LoadGroup writes
    // to this same key and would change it during the enumeration.
    std::vector<std::pair<std::u16string, std::u16string>> listed;
    std::u16string name, file;
    for (uint32_t i = 0; platform::RegistryEnumValue(key, i, &name) == platform::kRegistrySuccess; ++i)
      if (platform::RegistryGetString(key, name, &file) == platform::kRegistrySuccess) listed.emplace_back(name, file);
    platform::RegistryCloseKey(key);
    for (const auto& [group, path] : listed) {
      std::error_code ec;
      // A listed file that does not exist is passed over without a message, and its entry stays,
      // so a later start tries it again.
      if (FindGroup(group) || !std::filesystem::exists(platform::Utf16ToUtf8(path), ec)) continue;
      std::u16string error;
      // One group that fails is reported and does not keep the rest from loading.
      if (!LoadGroup(path, &error)) kvutPrintf(u"The menu group " + group + u" was not loaded: " + error + u"\n");
    }
  }
  if (platform::RegistryOpenKey(platform::RegistryRoot::kCurrentUser, menus, false, &key) != platform::kRegistrySuccess)
    return;
  for (size_t slot = 1; slot <= kPullDownSlots; ++slot) {
    std::u16string menu;
    if (platform::RegistryGetString(key, SlotName(slot), &menu) != platform::kRegistrySuccess) continue;
    const size_t dot = menu.find(u'.');
    const MenuGroup* group = dot == std::u16string::npos ? nullptr : FindGroup(menu.substr(0, dot));
    // A slot whose group or menu is not there stays unused in memory, while its registry value is
    // left in place.
    if (group && FindPop(*group, menu.substr(dot + 1))) Menus().bar[slot] = menu;
  }
  platform::RegistryCloseKey(key);
}

// Reads and checks the file without loading it, so the state and the registry stay as they are. A
// group that is already loaded is no error here, and `error` may be null.
bool CheckMenuFile(const std::u16string& path, std::u16string* error) {
  MenuGroup group;
  std::u16string why;
  if (ReadGroup(path, &group, &why)) return true;
  if (error) *error = path + u" " + why;
  return false;
}

}  // namespace kovex

// ---------------------------------------------------------------------------
// The SDK's menu calls and the ribbon framework

bool kvedIsMenuGroupLoaded(const std::u16string& group) { return kovex::FindGroup(group) != nullptr; }

int32_t kvedMenuCmd(const std::u16string& command) {
  // "P<n>=+<group>.<alias>" or "P<n>=-".
  const std::u16string text = kovex::Trimmed(command);
  // For "P3=+TOOLS.POP1" the equals sign is at 2, so the slot is 3 and the rest "+TOOLS.POP1". The
  // shortest valid command, "P1=-", has four characters.
  const size_t equals = text.find(u'=');
  if (text.size() < 4 || (text[0] != u'P' && text[0] != u'p') || equals == std::u16string::npos) return kKvError;
  int64_t slot = 0;
  if (!kovex::ParseInteger(text.substr(1, equals - 1), &slot) || slot < 1 ||
      slot > static_cast<int64_t>(kovex::kPullDownSlots))
    return kKvError;
  const std::u16string rest = text.substr(equals + 1);
  auto& bar = kovex::Menus().bar;
  if (rest == u"-") {
    // Clearing a slot that is already unused also succeeds.
    bar[static_cast<size_t>(slot)].clear();
    kovex::WriteProfile(u"", kovex::SlotName(static_cast<size_t>(slot)), nullptr);
    return kKvNormal;
  }
  const size_t dot = rest.find(u'.');
  if (rest.empty() || rest[0] != u'+' || dot == std::u16string::npos) return kKvError;
  const kovex::MenuGroup* group = kovex::FindGroup(rest.substr(1, dot - 1));
  // The menu must exist in a loaded group before the slot changes, so a failed call leaves both
  // the bar and the registry as they were.
  if (!group || !kovex::FindPop(*group, rest.substr(dot + 1))) return kKvError;
  // Takes the group's own spelling but the alias as typed; later look-ups ignore ASCII case in
  // both.
  const std::u16string menu = group->name + u"." + rest.substr(dot + 1);
  bar[static_cast<size_t>(slot)] = menu;
  kovex::WriteProfile(u"", kovex::SlotName(static_cast<size_t>(slot)), &menu);
  return kKvNormal;
}

namespace Brindel::Windows {

// The tabs stay owned by the menu state; the pointers are good until the ribbon is next rebuilt or
// the menus are reset.
std::vector<const RibbonTab*> RibbonControl::Tabs() const {
  std::vector<const RibbonTab*> tabs;
  for (const auto& tab : kovex::Menus().tabs) tabs.push_back(tab.get());
  return tabs;
}

const RibbonTab* RibbonControl::FindTab(const std::u16string& id) const {
  for (const auto& tab : kovex::Menus().tabs)
    if (kovex::Same(tab->Id(), id)) return tab.get();
  return nullptr;
}

// With no active tab the id is empty and null comes back, because each tab's id holds at least a
// dot.
const RibbonTab* RibbonControl::ActiveTab() const { return FindTab(kovex::Menus().activeTab); }

bool RibbonControl::SetActiveTab(const RibbonTab* tab) {
  const auto& tabs = kovex::Menus().tabs;
  // Accepts only a tab the ribbon holds now. Addresses are compared first, so nothing is read
  // through `tab` until it is known to be one of them.
  if (!tab || std::none_of(tabs.begin(), tabs.end(), [&](const auto& own) { return own.get() == tab; })) return false;
  // Choosing the tab that is already active succeeds without printing the message again.
  if (!kovex::Same(kovex::Menus().activeTab, tab->Id())) {
    kovex::Menus().activeTab = tab->Id();
    kvutPrintf(u"Ribbon tab " + tab->Id() + u" is active.\n");
  }
  return true;
}

RibbonControl* ComponentManager::Ribbon() {
  static RibbonControl ribbon;
  // Callers must expect null while the ribbon is unavailable. The tabs are held in the menu state
  // and not in this object, so they are still there when it becomes available again.
  return kovex::Menus().ribbonAvailable ? &ribbon : nullptr;
}

}  // namespace Brindel::Windows
