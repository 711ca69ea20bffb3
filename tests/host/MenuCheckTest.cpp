// The check after a command that (re)writes the menu file and loads it into
// the host, the unload and the toolbar and ribbon services, in process over
// the loaded extension.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ExtensionFixture.h"
#include "host/krx/KRX_Menu.h"
#include "kovex/host.h"
#include "kovex/kved.h"
#include "kovex/ribbon.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace fs = std::filesystem;
using extension_test::ExtensionTest;
using testing_support::U16;
using testing_support::U8;

namespace {

size_t Count(const std::u16string& text, const std::u16string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::u16string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

int16_t Variable(const char16_t* name) {
  KvEdValue value;
  kvedGetVar(name, value);
  return std::get<int16_t>(value);
}

class MenuCheckTest : public ExtensionTest {
 protected:
  void SetUp() override {
    ExtensionTest::SetUp();
    kovex::ResetMenus();
    kovex::SetRibbonAvailable(true);
    language_ = Settings->ActiveSystemSettings.UserUILanguageID;
    std::copy(std::begin(Settings->ModuleFolder), std::end(Settings->ModuleFolder), moduleFolder_);
    ClearMenuFields();
    std::error_code ec;
    for (const char* name : {"swpc230.cui", "swpc230.cuix", "swpc230.dll", "swpc230_light.dll"})
      fs::remove(Menus() / name, ec);
    kovex::ClearTranscript();
  }
  void TearDown() override {
    Settings->ActiveSystemSettings.UserUILanguageID = language_;
    std::copy(std::begin(moduleFolder_), std::end(moduleFolder_), Settings->ModuleFolder);
    Settings->MenuUpdatePending = 0;
    Settings->MenuForceRebuild = 0;
    ClearMenuFields();
    kovex::ResetMenus();
    kovex::SetRibbonAvailable(true);
    ExtensionTest::TearDown();
  }
  static void ClearMenuFields() {
    Settings->MenuGroupName[0] = u'\0';
    Settings->MenuFileName[0] = u'\0';
    Settings->MenuLanguage = 0;
  }
  static fs::path Menus() { return fs::path(platform::ResolveExistingPath(Settings->MenusDir)); }
  static fs::path MenuFile() { return Menus() / "swpc230.cui"; }
  // What one check did: written (the file's time moved) and loaded.
  struct Outcome {
    bool Written, Loaded;
  };
  static Outcome Check(bool force = false) {
    std::error_code ec;
    const auto before = fs::last_write_time(MenuFile(), ec);
    const bool existed = !ec;
    kovex::ClearTranscript();
    PostCommandCheckAndUpdateCADMenu(force);
    const auto after = fs::last_write_time(MenuFile(), ec);
    return {!existed || after != before || ec ? !ec : false,
            kovex::Transcript().find(u"Customization file loaded successfully") != std::u16string::npos};
  }
  // The id line of the file rewritten in place.
  static void RewriteIdLine(const std::string& from, const std::string& to) {
    std::ifstream in(MenuFile(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const size_t at = bytes.find(from);
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, from.size(), to);
    const auto time = fs::last_write_time(MenuFile());
    std::ofstream(MenuFile(), std::ios::binary) << bytes;
    fs::last_write_time(MenuFile(), time);
  }

  // The id line in capitals, in place.
  static void UpperCaseIdLine() {
    std::ifstream in(MenuFile(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const std::string lead = "Pathora Menu File: ";
    const size_t at = bytes.find(lead);
    ASSERT_NE(at, std::string::npos);
    const size_t end = bytes.find('\r', at);
    for (size_t i = at + lead.size(); i < end; ++i)
      if (bytes[i] >= 'a' && bytes[i] <= 'z') bytes[i] = static_cast<char>(bytes[i] - 'a' + 'A');
    const auto time = fs::last_write_time(MenuFile());
    std::ofstream(MenuFile(), std::ios::binary) << bytes;
    fs::last_write_time(MenuFile(), time);
  }

  int32_t language_ = 0;
  char16_t moduleFolder_[512] = {};
};

TEST_F(MenuCheckTest, TheFirstCheckWritesLoadsAndShowsTheMenu) {
  EXPECT_EQ(PostCommandCheckAndUpdateCADMenu(false), 1);
  ASSERT_TRUE(fs::exists(MenuFile()));
  EXPECT_TRUE(kvedIsMenuGroupLoaded(u"PATHORA"));
  EXPECT_EQ(std::u16string(Settings->MenuGroupName), u"PATHORA");
  EXPECT_EQ(std::u16string(Settings->MenuFileName), platform::JoinPath(Settings->MenusDir, u"swpc230.cui"));
  const std::vector<std::u16string> bar = kovex::MenuBar();
  EXPECT_NE(std::find(bar.begin(), bar.end(), u"20 PATHORA.POP1"), bar.end());
  ASSERT_NE(Brindel::Windows::ComponentManager::Ribbon()->ActiveTab(), nullptr);
  EXPECT_EQ(Brindel::Windows::ComponentManager::Ribbon()->ActiveTab()->Id(), u"PATHORA.BRDLQZRBNU_0001");
  // The icon libraries lie beside the menu file under the module's name.
  const fs::path bin = PATHORA_BIN_DIR;
  EXPECT_EQ(fs::file_size(Menus() / "swpc230.dll"), fs::file_size(bin / "orvicons.dll"));
  EXPECT_EQ(fs::file_size(Menus() / "swpc230_light.dll"), fs::file_size(bin / "orvicons_light.dll"));
}

// However often the menu is asked for during a command, the check after it
// rebuilds once; a check with nothing changed writes and loads nothing.
TEST_F(MenuCheckTest, RequestsDuringACommandLoadOnceAfterIt) {
  EXPECT_EQ(LoadCADMenu(), 1);
  EXPECT_EQ(LoadCADMenu(), 1);
  EXPECT_EQ(Settings->MenuUpdatePending, 1);
  EXPECT_FALSE(fs::exists(MenuFile()));
  kovex::ClearTranscript();
  CommandHandler(25, 0, 0.0);
  EXPECT_EQ(Count(kovex::Transcript(), u"Customization file loaded successfully"), 1u) << U8(kovex::Transcript());
  EXPECT_EQ(Settings->MenuUpdatePending, 0);
  EXPECT_TRUE(fs::exists(MenuFile()));
  const Outcome again = Check();
  EXPECT_FALSE(again.Written);
  EXPECT_FALSE(again.Loaded);
}

TEST_F(MenuCheckTest, WhatMakesTheCheckRebuild) {
  const struct {
    const char* Case;
    void (*Change)();
    bool Rebuilds;
  } cases[] = {
      {"nothing changed", [] {}, false},
      // No locale code for the language: the id starts with a blank, which
      // reading it back trims.
      {"nothing changed, a language without a locale code",
       [] {
         Settings->ActiveSystemSettings.UserUILanguageID = 99;
         PostCommandCheckAndUpdateCADMenu(false);
       },
       false},
      {"another interface language", [] { Settings->ActiveSystemSettings.UserUILanguageID = 2; }, true},
      {"a renewed icon library",
       [] { std::ofstream(Menus() / "swpc230_light.dll", std::ios::binary) << "an older library"; }, true},
      {"a forced ribbon", [] { EXPECT_EQ(ShowSweptonRibbon(true), 1); }, true},
      {"the id in another letter case", [] { UpperCaseIdLine(); }, false},
      {"a file without the id line", [] { RewriteIdLine("Pathora Menu File: ", "Pathora Menu Page: "); }, true},
      {"a missing icon source", [] { std::copy_n(u"/nowhere/", 10, Settings->ModuleFolder); }, false},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(PostCommandCheckAndUpdateCADMenu(false), 1) << c.Case;
    c.Change();
    const Outcome outcome = Check();
    EXPECT_EQ(outcome.Written, c.Rebuilds) << c.Case;
    EXPECT_EQ(outcome.Loaded, c.Rebuilds) << c.Case;
    EXPECT_TRUE(kvedIsMenuGroupLoaded(u"PATHORA")) << c.Case;
    Settings->ActiveSystemSettings.UserUILanguageID = language_;
    std::copy(std::begin(moduleFolder_), std::end(moduleFolder_), Settings->ModuleFolder);
  }
}

TEST_F(MenuCheckTest, TheFileNamesTheLanguageItWasWrittenFor) {
  Settings->ActiveSystemSettings.UserUILanguageID = 2;
  PostCommandCheckAndUpdateCADMenu(false);
  std::u16string id, location;
  bool loaded = false;
  GetLoadedMenuDetails(&id, &location, &loaded);
  std::u16string required;
  GetRequiredMenuDetails(&required, true);
  EXPECT_EQ(id, required);
  EXPECT_EQ(required.substr(required.size() - 5), u" Dark");
  EXPECT_EQ(Settings->MenuLanguage, 2);
  EXPECT_TRUE(loaded);
}

TEST_F(MenuCheckTest, HostVariablesAreBackAlsoWhenTheLoadFails) {
  const char16_t* names[] = {u"CMDECHO", u"EXPERT", u"ATTDIA", u"ATTREQ", u"FILEDIA"};
  const int16_t values[] = {1, 2, 1, 1, 1};
  for (size_t i = 0; i < std::size(names); ++i) kvedSetVar(names[i], KvEdValue{values[i]});
  kovex::FailNextMenuLoad(u"the file is damaged");
  EXPECT_EQ(PostCommandCheckAndUpdateCADMenu(true), 1);
  EXPECT_FALSE(kvedIsMenuGroupLoaded(u"PATHORA"));
  for (size_t i = 0; i < std::size(names); ++i) EXPECT_EQ(Variable(names[i]), values[i]) << U8(names[i]);
  // The failed load failed the script too; a new one loads the menu.
  kovex::ResetEditor();
  for (size_t i = 0; i < std::size(names); ++i) kvedSetVar(names[i], KvEdValue{values[i]});
  PostCommandCheckAndUpdateCADMenu(false);
  EXPECT_TRUE(kvedIsMenuGroupLoaded(u"PATHORA"));
  for (size_t i = 0; i < std::size(names); ++i) EXPECT_EQ(Variable(names[i]), values[i]) << U8(names[i]);
}

TEST_F(MenuCheckTest, UnloadTakesTheGroupAwayAndForgetsIt) {
  PostCommandCheckAndUpdateCADMenu(false);
  ASSERT_TRUE(kvedIsMenuGroupLoaded(u"PATHORA"));
  EXPECT_EQ(UnLoadCADMenu(), 1);
  EXPECT_FALSE(kvedIsMenuGroupLoaded(u"PATHORA"));
  EXPECT_EQ(std::u16string(Settings->MenuGroupName), u"");
  EXPECT_EQ(std::u16string(Settings->MenuFileName), u"");
  EXPECT_EQ(Settings->MenuLanguage, 0);
  // Nothing loaded, no group name: nothing is asked of the host.
  kovex::ClearTranscript();
  EXPECT_EQ(UnLoadCADMenu(), 1);
  EXPECT_EQ(kovex::Transcript().find(u"CUIUNLOAD"), std::u16string::npos);
  EXPECT_EQ(kovex::Transcript().find(u"unloaded"), std::u16string::npos);
}

TEST_F(MenuCheckTest, AProfileSlotOfTheGroupGivesItsLocation) {
  PostCommandCheckAndUpdateCADMenu(false);
  ASSERT_EQ(kvedMenuCmd(u"P20=-"), kKvNormal);
  // The profile's slots run from 1 to 25; the first and the last are read
  // as any other.
  for (const char16_t* slot : {u"P7", u"P1", u"P25"}) {
    const std::u16string name = slot;
    ASSERT_EQ(kvedMenuCmd(name + u"=+PATHORA.POP1"), kKvNormal) << U8(name);
    std::u16string id, location;
    bool loaded = false;
    GetLoadedMenuDetails(&id, &location, &loaded);
    EXPECT_EQ(location, name);
    EXPECT_TRUE(loaded) << U8(name);
    kvedMenuCmd(name + u"=-");
  }
}

TEST_F(MenuCheckTest, TheToolbarServiceShowsTheMainToolbar) {
  PostCommandCheckAndUpdateCADMenu(false);
  kvedSetVar(u"CMDECHO", KvEdValue{int16_t{1}});
  kovex::ClearTranscript();
  EXPECT_EQ(ShowSweptonToolBar(), 1);
  EXPECT_NE(kovex::Transcript().find(u"Toolbar Pathora shown."), std::u16string::npos) << U8(kovex::Transcript());
  EXPECT_EQ(Variable(u"CMDECHO"), 1);
}

TEST_F(MenuCheckTest, TheTabIsMadeActiveWhenTheHostHasARibbon) {
  PostCommandCheckAndUpdateCADMenu(false);
  kovex::SetRibbonAvailable(false);
  EXPECT_EQ(MakeSweptonTabInKovexRibbonActive(), 1);
  kovex::SetRibbonAvailable(true);
  EXPECT_EQ(MakeSweptonTabInKovexRibbonActive(), 1);
  EXPECT_EQ(Brindel::Windows::ComponentManager::Ribbon()->ActiveTab()->Id(), u"PATHORA.BRDLQZRBNU_0001");
}

// A console host, or one started with "-pl", keeps its menus: every service
// answers -1.
TEST_F(MenuCheckTest, AConsoleHostOrPlSwitchLeavesTheMenusAlone) {
  for (const bool console : {true, false}) {
    Settings->ConsoleHost = console ? 1 : 0;
    Settings->CommandLinePLSwitch = console ? 0 : 1;
    EXPECT_EQ(LoadCADMenu(), -1);
    EXPECT_EQ(UnLoadCADMenu(), -1);
    EXPECT_EQ(ShowSweptonToolBar(), -1);
    EXPECT_EQ(ShowSweptonRibbon(true), -1);
    EXPECT_EQ(PostCommandCheckAndUpdateCADMenu(true), -1);
    EXPECT_EQ(MakeSweptonTabInKovexRibbonActive(), -1);
    EXPECT_EQ(Settings->MenuUpdatePending, 0);
    EXPECT_EQ(Settings->MenuForceRebuild, 0);
    EXPECT_FALSE(fs::exists(MenuFile()));
    EXPECT_TRUE(kovex::MenuBar().empty());
  }
  Settings->ConsoleHost = 0;
  Settings->CommandLinePLSwitch = 0;
}

// What the menu services write into the event log: "<source>:<line>" and
// the four inserts, "-" for none or an empty one.
std::vector<std::string>& Logged() {
  static std::vector<std::string> logged;
  return logged;
}
int32_t LogDouble(const char* file, int32_t line, const char16_t* text0, const char16_t* text1, const char16_t* text2,
                  const char16_t* text3) {
  std::string entry = std::string(file) + ":" + std::to_string(line);
  for (const char16_t* text : {text0, text1, text2, text3}) entry += " " + (text && *text ? U8(text) : std::string("-"));
  Logged().push_back(entry);
  return 1;
}

// Every entry of the menu services names their source unit HOST\KRX\MENU; the
// loaded menu's details are logged with the id, the location, the loaded
// flag and 1.
TEST_F(MenuCheckTest, TheMenuServicesLogUnderTheirSourceUnit) {
  PostCommandCheckAndUpdateCADMenu(false);
  // The id read back from the file: the one the file was written with,
  // trimmed of blanks (without a locale code it starts with one).
  std::u16string required;
  GetRequiredMenuDetails(&required, true);
  while (!required.empty() && required.front() == u' ') required.erase(required.begin());
  Logged().clear();
  extension_test::SlotDouble log(slot::EventLog, LogDouble);
  EXPECT_EQ(LoadCADMenu(), 1);
  std::u16string id, location;
  bool loaded = false;
  GetLoadedMenuDetails(&id, &location, &loaded);
  EXPECT_EQ(Logged(), (std::vector<std::string>{"HOST\\KRX\\MENU:1389 - - - -", "HOST\\KRX\\MENU:1405 - - - -",
                                                "HOST\\KRX\\MENU:318 " + U8(required) + " P20 1 1"}));
  Logged().clear();
  EXPECT_EQ(UnLoadCADMenu(), 1);
  ASSERT_FALSE(Logged().empty());
  EXPECT_EQ(Logged().front(), "HOST\\KRX\\MENU:1415 - - - -");
  EXPECT_EQ(Logged().back(), "HOST\\KRX\\MENU:1478 - - - -");
}

// A menu file that cannot be written keeps the one before.
TEST_F(MenuCheckTest, AFailedWriteKeepsTheOldFile) {
  const fs::path folder = Menus() / "swpc230-blocked.cui";
  fs::create_directories(folder);
  EXPECT_EQ(BuildCADMenu(U16((folder / "inside" / "x.cui").string()), u"en-US 1 Dark", true), -1);
  // A directory in the file's place cannot be replaced: it stays.
  EXPECT_EQ(BuildCADMenu(U16(folder.string()), u"en-US 1 Dark", true), -1);
  EXPECT_TRUE(fs::is_directory(folder));
  fs::remove_all(folder);
  std::ofstream(MenuFile(), std::ios::binary) << "old";
  EXPECT_EQ(BuildCADMenu(U16(MenuFile().string()), u"en-US 1 Dark", true), 1);
  EXPECT_GT(fs::file_size(MenuFile()), 1000u);
  EXPECT_FALSE(fs::exists(Menus() / "swpc230.cui.tmp"));
}

}  // namespace
