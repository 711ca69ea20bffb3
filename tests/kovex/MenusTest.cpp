// Menu groups loaded from customisation files, the menu bar's pull-down
// slots, toolbars, the ribbon and the profile that the next start reads.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "EditorTestSupport.h"
#include "kovex/ribbon.h"
#include "platform/registry.h"

namespace {

using kovex_test::EditorTest;

// The spelling of this path matters: the first test expects the profile to hold exactly this
// string for the loaded group.
const std::u16string kTestMenu = testing_support::U16(std::string(KOVEX_TEST_DATA) + "/t.cui");

// Each test starts and ends with an empty registry and no menu groups, so neither a listed group
// nor a filled slot carries over into the next test.
class MenusTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    platform::RegistryClear();
    kovex::ResetMenus();
    // The ribbon test switches the ribbon off and leaves it so; this brings it back for whichever
    // test runs next.
    kovex::SetRibbonAvailable(true);
  }
  void TearDown() override {
    kovex::ResetMenus();
    platform::RegistryClear();
    EditorTest::TearDown();
  }
  // Reads one value below the profile's Menus key, or below a subkey of it: name TESTMENU with
  // subkey Groups reads the file of that group. "(no key)" means the key did not open, "(none)"
  // that the key is there but gave no such value, so a test can tell the two apart.
  static std::u16string Profile(const std::u16string& name, const std::u16string& subKey = u"") {
    platform::RegistryKey key = 0;
    const std::u16string path = kvrxProductKey() + u"\\Profiles\\<<Unnamed Profile>>\\Menus" +
                                (subKey.empty() ? u"" : u"\\" + subKey);
    if (platform::RegistryOpenKey(platform::RegistryRoot::kCurrentUser, path, false, &key) !=
        platform::kRegistrySuccess)
      return u"(no key)";
    std::u16string value = u"(none)";
    platform::RegistryGetString(key, name, &value);
    platform::RegistryCloseKey(key);
    return value;
  }
  // A fresh editor runs the load: a script that failed runs nothing more.
  static int32_t Load(const std::u16string& path) {
    kovex::ResetEditor();
    // Emptied so that a later Printed finds only what this load wrote.
    kovex::ClearTranscript();
    return Run({u"CUILOAD", path});
  }
};

// The group is asked for in lower case and described in upper case, so the lookup must ignore
// case. In the description \n ends an entry, while the \r within POP1 is part of its text. The
// brackets after a toolbar hold the names that -TOOLBAR accepts for it.
TEST_F(MenusTest, AFileLoadsAsAGroupWithItsMenusToolbarsAndTabs) {
  ASSERT_EQ(Load(kTestMenu), 0) << testing_support::U8(kovex::Transcript());
  EXPECT_TRUE(kvedIsMenuGroupLoaded(u"testmenu"));
  const std::u16string described = kovex::DescribeMenuGroup(u"TESTMENU");
  for (const char16_t* line :
       {u"pop POP1 Test <menu>\rsecond line\n", u"toolbar TBU_0004 Test Bar [TB_Test,Test Bar] hidden\n",
        u"macro ID_Hello ^C^C_Hello \n", u"panel P_1001 Panel\n", u"tab T_0001 Test\n"})
    EXPECT_NE(described.find(line), std::u16string::npos) << testing_support::U8(described);
  // The profile lists the group with its file.
  EXPECT_EQ(Profile(u"TESTMENU", u"Groups"), kTestMenu);

  // A second load of the group is refused, and fails the script.
  EXPECT_EQ(Load(kTestMenu), kovex::kExitScriptFailed);
  EXPECT_TRUE(Printed(u"TESTMENU is loaded already")) << testing_support::U8(kovex::Transcript());
}

// "P20=+TESTMENU.POP1" puts a menu into slot 20 and "P20=-" empties the slot. Both the menu bar
// and the profile's Pop20 value must follow each change.
TEST_F(MenusTest, MenuCommandsFillPullDownSlots) {
  ASSERT_EQ(Load(kTestMenu), 0);
  ASSERT_EQ(kvedMenuCmd(u"P20=+TESTMENU.POP1"), kKvNormal);
  EXPECT_EQ(kovex::MenuBar(), (std::vector<std::u16string>{u"20 TESTMENU.POP1"}));
  EXPECT_EQ(Profile(u"Pop20"), u"TESTMENU.POP1");
  // Each string breaks one rule: slots 26 and 0 are out of range, the group is not loaded, the
  // group has no such menu, the letter is not P, the plus is missing, the slot number is missing,
  // the menu is missing, and the last number is too large even for 64 bits. The bar is compared
  // again afterwards to show that a refusal leaves slot 20 filled.
  for (const char16_t* refused : {u"P26=+TESTMENU.POP1", u"P0=+TESTMENU.POP1", u"P20=+OTHER.POP1",
                                  u"P20=+TESTMENU.POP9", u"X20=+TESTMENU.POP1", u"P20=TESTMENU.POP1", u"P=+TESTMENU.POP1",
                                  u"P20=+TESTMENU", u"P99999999999999999999=+TESTMENU.POP1"})
    EXPECT_EQ(kvedMenuCmd(refused), kKvError) << testing_support::U8(refused);
  EXPECT_EQ(kovex::MenuBar(), (std::vector<std::u16string>{u"20 TESTMENU.POP1"}));
  ASSERT_EQ(kvedMenuCmd(u"P20=-"), kKvNormal);
  EXPECT_TRUE(kovex::MenuBar().empty());
  EXPECT_EQ(Profile(u"Pop20"), u"(none)");
}

TEST_F(MenusTest, ToolbarsAreShownAndHiddenByNameOrAlias) {
  ASSERT_EQ(Load(kTestMenu), 0);
  // The quotes keep the blank inside the name when the whole command is one line. The next call
  // gives each answer separately, with the group in front of the alias and the action in lower
  // case.
  ASSERT_EQ(Run({u"-TOOLBAR \"Test Bar\" SHOW"}), 0);
  EXPECT_NE(kovex::DescribeMenuGroup(u"TESTMENU").find(u"[TB_Test,Test Bar] shown"), std::u16string::npos);
  ASSERT_EQ(Run({u"-TOOLBAR", u"TESTMENU.TB_Test", u"hide"}), 0);
  EXPECT_NE(kovex::DescribeMenuGroup(u"TESTMENU").find(u"[TB_Test,Test Bar] hidden"), std::u16string::npos);
  // An unknown name says why and changes nothing.
  kovex::ClearTranscript();
  const std::u16string before = kovex::DescribeMenuGroup(u"TESTMENU");
  // An unknown toolbar does not fail the script, unlike a refused CUILOAD, so the transcript and
  // the unchanged description have to show the outcome.
  ASSERT_EQ(Run({u"-TOOLBAR \"No Bar\" SHOW"}), 0);
  EXPECT_TRUE(Printed(u"No loaded menu group has a toolbar named \"No Bar\"")) << testing_support::U8(kovex::Transcript());
  EXPECT_EQ(kovex::DescribeMenuGroup(u"TESTMENU"), before);
}

TEST_F(MenusTest, TheRibbonShowsTheGroupsTabsAndMakesOneActive) {
  ASSERT_EQ(Load(kTestMenu), 0);
  Brindel::Windows::RibbonControl* ribbon = Brindel::Windows::ComponentManager::Ribbon();
  ASSERT_NE(ribbon, nullptr);
  const Brindel::Windows::RibbonTab* tab = ribbon->FindTab(u"TESTMENU.T_0001");
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(tab->Title(), u"Test");
  ASSERT_EQ(tab->Panels().size(), 1u);
  // A tab is found by its group and id together; the bare id finds nothing.
  EXPECT_EQ(ribbon->FindTab(u"T_0001"), nullptr);
  EXPECT_EQ(ribbon->ActiveTab(), nullptr);
  kovex::ClearTranscript();
  EXPECT_TRUE(ribbon->SetActiveTab(tab));
  // Activating the active tab again succeeds but prints nothing, which is why the transcript below
  // holds the message once.
  EXPECT_TRUE(ribbon->SetActiveTab(tab));
  EXPECT_EQ(ribbon->ActiveTab(), tab);
  EXPECT_EQ(kovex::Transcript(), u"Ribbon tab TESTMENU.T_0001 is active.\n");
  EXPECT_FALSE(ribbon->SetActiveTab(nullptr));
  kovex::SetRibbonAvailable(false);
  EXPECT_EQ(Brindel::Windows::ComponentManager::Ribbon(), nullptr);
}

TEST_F(MenusTest, UnloadingTakesAwayEverythingOfTheGroup) {
  ASSERT_EQ(Load(kTestMenu), 0);
  // The slot and the active tab are set first, so that finding them empty after CUIUNLOAD proves
  // that the unload cleared them.
  ASSERT_EQ(kvedMenuCmd(u"P20=+TESTMENU.POP1"), kKvNormal);
  auto* ribbon = Brindel::Windows::ComponentManager::Ribbon();
  ribbon->SetActiveTab(ribbon->FindTab(u"TESTMENU.T_0001"));
  ASSERT_EQ(Run({u"CUIUNLOAD", u"testmenu"}), 0);
  EXPECT_FALSE(kvedIsMenuGroupLoaded(u"TESTMENU"));
  EXPECT_EQ(kovex::DescribeMenuGroup(u"TESTMENU"), u"");
  EXPECT_TRUE(kovex::MenuBar().empty());
  EXPECT_EQ(ribbon->FindTab(u"TESTMENU.T_0001"), nullptr);
  EXPECT_EQ(ribbon->ActiveTab(), nullptr);
  EXPECT_EQ(Profile(u"Pop20"), u"(none)");
  // "(none)" rather than "(no key)": the group's entry goes while the Groups key itself stays.
  EXPECT_EQ(Profile(u"TESTMENU", u"Groups"), u"(none)");
  kovex::ClearTranscript();
  EXPECT_EQ(Run({u"-TOOLBAR \"Test Bar\" SHOW"}), 0);
  EXPECT_TRUE(Printed(u"No loaded menu group has a toolbar"));
  // A group that is not loaded cannot be unloaded.
  EXPECT_EQ(Run({u"CUIUNLOAD", u"TESTMENU"}), kovex::kExitScriptFailed);
}

// The next start reads the profile the registry kept: the group loads again
// and its menu is back in its slot.
TEST_F(MenusTest, TheNextStartLoadsTheListedGroups) {
  ASSERT_EQ(Load(kTestMenu), 0);
  ASSERT_EQ(kvedMenuCmd(u"P20=+TESTMENU.POP1"), kKvNormal);
  // Forgets the loaded groups but leaves the registry as it is, which is the state a new start
  // finds. LoadListedMenus then has only the profile to work from.
  kovex::ResetMenus();
  EXPECT_FALSE(kvedIsMenuGroupLoaded(u"TESTMENU"));
  kovex::LoadListedMenus();
  EXPECT_TRUE(kvedIsMenuGroupLoaded(u"TESTMENU"));
  EXPECT_EQ(kovex::MenuBar(), (std::vector<std::u16string>{u"20 TESTMENU.POP1"}));
}

TEST_F(MenusTest, AHostFailureRefusesTheLoad) {
  kovex::FailNextMenuLoad(u"the host is busy");
  EXPECT_EQ(Load(kTestMenu), kovex::kExitScriptFailed);
  EXPECT_TRUE(Printed(u"the host is busy"));
  EXPECT_FALSE(kvedIsMenuGroupLoaded(u"TESTMENU"));
  // The failure applies to one load. This second one succeeds, so the refused load left nothing
  // behind that would count as loaded already.
  EXPECT_EQ(Load(kTestMenu), 0);
}

// The blanks that lay out the children of an element are no text of it: a
// menu of the product's size, each item on its own indented line, loads,
// while a leaf's text keeps its bound.
TEST_F(MenusTest, AnElementOfManyIndentedChildrenLoads) {
  testing_support::TempDir dir;
  std::string bytes = "<CustSection>\r\n  <MenuGroup Name=\"WIDE\">\r\n    <MenuRoot>\r\n      <PopMenuRoot>\r\n"
                      "        <PopMenu UID=\"ID_WIDE\">\r\n          <Alias>POP1</Alias>\r\n";
  // Each item's line adds ten blanks and a CR LF between the children, 12 characters; 500 items
  // make 6,000, past the 4,096 a text may hold. The file loads only if these blanks are not
  // counted as the element's text.
  for (int i = 0; i < 500; ++i)
    bytes += "          <PopMenuItem UID=\"P" + std::to_string(i) + "\"><NameRef>Item " + std::to_string(i) +
             "</NameRef></PopMenuItem>\r\n";
  bytes += "        </PopMenu>\r\n      </PopMenuRoot>\r\n    </MenuRoot>\r\n  </MenuGroup>\r\n</CustSection>\r\n";
  const std::filesystem::path file = dir.path() / "wide.cui";
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before the check reads it.
  std::ofstream(file, std::ios::binary) << bytes;
  std::u16string error;
  EXPECT_TRUE(kovex::CheckMenuFile(testing_support::U16(file.string()), &error)) << testing_support::U8(error);
  EXPECT_EQ(Load(testing_support::U16(file.string())), 0);
  EXPECT_TRUE(kvedIsMenuGroupLoaded(u"WIDE"));
}

// Damaged files stop the reader cleanly at their line; nothing is loaded.
TEST_F(MenusTest, DamagedFilesAreRefusedWithTheirLine) {
  testing_support::TempDir dir;
  std::string good;
  {
    std::ifstream in(testing_support::U8(kTestMenu), std::ios::binary);
    good.assign(std::istreambuf_iterator<char>(in), {});
  }
  const std::string head = "<CustSection>\n<MenuGroup Name=\"BAD\">\n";
  std::string nested = head;
  for (int i = 0; i < 100000; ++i) nested += "<a>";
  std::string attributes = head + "<a";
  // Names n0 to n64 make 65 attributes, one over the limit, and all differ, so a repeated name
  // cannot be the reason for the refusal.
  for (int i = 0; i < 65; ++i) attributes += " n" + std::to_string(i) + "=\"1\"";
  attributes += "/>\n</MenuGroup></CustSection>\n";
  // Says is looked for anywhere in the error. The truncated case names no line number, since where
  // it breaks depends on t.cui. In the UTF-8 case C3 opens a two-byte sequence that 28 cannot
  // continue, and D800 is a surrogate, which is no character on its own.
  const struct {
    const char* Name;
    std::string Bytes;
    const char16_t* Says;
  } cases[] = {
      {"truncated", good.substr(0, good.size() / 2), u" line "},
      {"an unclosed tag", head + "<Toolbar UID=\"x\"\n", u" line 3: an unclosed tag"},
      {"bad UTF-8", head + "<a>\xC3\x28</a>\n</MenuGroup></CustSection>\n", u" line 3: not UTF-8"},
      {"a byte-order mark only", "\xEF\xBB\xBF", u" line 1: no element"},
      {"100,000 nested elements", nested, u" line 3: elements nested deeper than 64"},
      {"an unknown entity", head + "<a>&nbsp;</a>\n</MenuGroup></CustSection>\n", u" line 3: an unknown entity"},
      {"65 attributes", attributes, u" line 3: more than 64 attributes"},
      {"a long name", head + "<" + std::string(300, 'a') + "/>\n</MenuGroup></CustSection>\n",
       u" line 3: a name longer than 256 characters"},
      {"a long text", head + "<a>" + std::string(5000, 'x') + "</a>\n</MenuGroup></CustSection>\n",
       u" line 3: a text longer than 4,096 characters"},
      {"a mismatched end", head + "<a></b>\n</MenuGroup></CustSection>\n",
       u" line 3: an end tag that closes another element"},
      {"a bad reference", head + "<a>&#xD800;</a>\n</MenuGroup></CustSection>\n", u" line 3: a bad character reference"},
      {"no group", "<CustSection/>\n", u" line 1: no menu group"},
      {"another root", "<Other/>\n", u" line 1: not a menu customisation file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::filesystem::path file = dir.path() / "bad.cui";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.Bytes;
    const std::u16string path = testing_support::U16(file.string());
    std::u16string error;
    EXPECT_FALSE(kovex::CheckMenuFile(path, &error));
    // With position 0, rfind matches only at the start, so the error must begin with the file's
    // path and its line.
    EXPECT_EQ(error.rfind(path + u" line ", 0), 0u) << testing_support::U8(error);
    EXPECT_NE(error.find(c.Says), std::u16string::npos) << testing_support::U8(error);
    // The same file goes through CUILOAD as well, so the command must refuse what the check
    // refused and print the same place.
    EXPECT_EQ(Load(path), kovex::kExitScriptFailed);
    EXPECT_TRUE(Printed(path + u" line ")) << testing_support::U8(kovex::Transcript());
    EXPECT_FALSE(kvedIsMenuGroupLoaded(u"BAD"));
    // The truncated case is cut from t.cui, so its group would be TESTMENU and not BAD.
    EXPECT_FALSE(kvedIsMenuGroupLoaded(u"TESTMENU"));
  }
}

}  // namespace
