// The menu customisation file: what the writer makes of the item table and
// of small tables that show one behaviour each, read back by the host.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "ExtensionFixture.h"
#include "host/krx/KRX_MenuFile.h"
#include "host/krx/KRX_MenuTable.h"
#include "kovex/host.h"
#include "kovex/kved.h"
#include "platform/text.h"

namespace fs = std::filesystem;
using extension_test::ExtensionTest;
using testing_support::U16;
using testing_support::U8;

namespace {

// The map is one function-local static shared by the tests, so a test changes what the writer sees
// by assigning to Texts(). SetUp assigns a fresh map before each test, and the tests that need
// other texts replace the whole map again.
std::map<int32_t, std::u16string>& Texts() {
  static std::map<int32_t, std::u16string> texts;
  return texts;
}
// Looks up with find rather than operator[], so an unknown ID gives an empty string without adding
// an entry. The cases below lean on this: 2102 is not in the map, so its row has no help text.
std::u16string TextOf(int32_t id) {
  const auto it = Texts().find(id);
  return it == Texts().end() ? std::u16string() : it->second;
}

// Hands over a bare pointer with no row count, so the table has to end in an end row and stay
// alive while the source is in use. TextOf reads the map when it is called, not when the source is
// made.
MenuFileSource SourceOf(const MenuEntry* rows) {
  MenuFileSource source;
  source.Rows = rows;
  source.Text = TextOf;
  return source;
}

// Uses the same heading and flag as the whole-table test, so the small tables are written under
// the same settings as the real one.
std::string Written(const MenuEntry* rows) { return MenuFileBytes(SourceOf(rows), u"en-US 19.01 Dark", true); }

// The section value is what marks the end of a table; the other fields are just zero or empty.
constexpr MenuEntry kEnd = {kMenuSectionEnd, 0, 0, u"", 0, u"", 0, 0, u""};

// The numbered UIDs of the file outside its ribbon section, in file order.
std::vector<int> SharedNumbers(const std::string& file) {
  // The ribbon is cut off because it counts its own XLS numbers, from 0801, which would break the
  // run 1, 2, 3 expected here. Without a ribbon, find gives npos and substr keeps the whole file.
  const std::string menu = file.substr(0, file.find("<RibbonRoot"));
  // Matches only a listed prefix followed by digits, so UIDs built from a row's ID, such as
  // ID_lndcZOOM, are passed over. std::stoi reads base ten, so the leading zeros do no harm:
  // XLS_0010 gives 10, not 8.
  static const std::regex uid("UID=\"(XLS|PMIU|PMRU|TBU|TBBU|TBFU)_([0-9]+)\"");
  std::vector<int> numbers;
  for (auto it = std::sregex_iterator(menu.begin(), menu.end(), uid); it != std::sregex_iterator(); ++it)
    numbers.push_back(std::stoi((*it)[2]));
  return numbers;
}

// Gives each test a host without menus left over from another test, a known set of texts and a
// folder of its own. Load is the way from written bytes to the host's view of them.
class MenuFileTest : public ExtensionTest {
 protected:
  void SetUp() override {
    ExtensionTest::SetUp();
    // Must follow the base class's SetUp. The menus are reset on both sides of a test so that a
    // group loaded by one test cannot answer a question asked by the next.
    kovex::ResetMenus();
    // Names sit at 100 and up, help texts at 2100 and up. Only 2101 has a help text, so just the
    // row using it gets a help string. Text 107 holds its carriage return reference without the
    // ampersand, which cleaning has to supply.
    Texts() = {{100, u"Top"},         {101, u"Follow"},     {2101, u"Drive along a line"},
               {102, u"Zoom"},        {103, u"Tools"},       {104, u"Pathora"},
               {105, u"Swept Paths"}, {106, u"A<B"},         {107, u"Line#xD;Break"},
               {108, u"Fish & Chips"}};
  }
  // Undoes SetUp in reverse: the menus are reset before the base class tears down.
  void TearDown() override {
    kovex::ResetMenus();
    ExtensionTest::TearDown();
  }
  // Writes the bytes as a file of the test's folder and loads it into the
  // host: the host's answer on its command line.
  std::u16string Load(const std::string& bytes) {
    const fs::path file = dir_.path() / "menu.cui";
    // Binary mode keeps the bytes as the writer made them; text mode on Windows would turn each CR
    // LF into CR CR LF. The stream is a temporary, so it is flushed and closed at the end of this
    // statement, before the host opens the file.
    std::ofstream(file, std::ios::binary) << bytes;
    // Cleared just before the command so that the transcript returned holds the answer to this
    // load and nothing earlier.
    kovex::ClearTranscript();
    kvedCommandS({u"CUILOAD", U16(file.string())});
    return kovex::Transcript();
  }
  testing_support::TempDir dir_;
};

// Checks the real table in three steps: the bytes of the file, then the macros expected from each
// table row, and last what the host holds after loading it.
TEST_F(MenuFileTest, TheWholeTableGivesAFileTheHostReads) {
  // The texts come from MenuTextFromUI here, set two lines below in place of TextOf, so the map is
  // emptied to keep the small tables' texts out of it.
  Texts().clear();
  MenuFileSource source = SourceOf(kMenuTable);
  source.Text = MenuTextFromUI;
  const std::string file = MenuFileBytes(source, u"en-US 19.01 Dark", true);

  // rfind with position 0 can match only at the very start, so this is a prefix test: the UTF-8
  // byte order mark, then the XML declaration. It is an ASSERT because the next loop looks at the
  // byte before each line feed, which the matched prefix guarantees exists.
  ASSERT_EQ(file.rfind("\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n", 0), 0u);
  for (size_t at = file.find('\n'); at != std::string::npos; at = file.find('\n', at + 1))
    ASSERT_EQ(file[at - 1], '\r') << "a line ends in LF alone at byte " << at;
  EXPECT_NE(file.find("<!--\r\nPathora Menu File: en-US 19.01 Dark\r\n\r\n"), std::string::npos);
  EXPECT_NE(file.find("<FileVersion MajorVersion=\"0\" MinorVersion=\"1\" IncrementalVersion=\"3\" UserVersion=\"1\" />"),
            std::string::npos);
  EXPECT_NE(file.find("<MenuGroup Name=\"PATHORA\">"), std::string::npos);
  // Pins the line breaks and indents as well as the elements, and stops at XLS_ so that the number
  // is left to the counter check below.
  EXPECT_NE(file.find("\r\n        <PopMenu hasDiesel=\"false\" UID=\"ID_BRDLQZ\">\r\n          <Revision "
                      "MajorVersion=\"23\" MinorVersion=\"0\" UserVersion=\"1\" />\r\n          <Alias>POP1</Alias>\r\n"
                      "          <Name xlate=\"true\" UID=\"XLS_"),
            std::string::npos);
  // Every revision names the host's version.
  static const std::regex revision("<Revision ([^/]*)/>");
  int revisions = 0;
  for (auto it = std::sregex_iterator(file.begin(), file.end(), revision); it != std::sregex_iterator(); ++it, ++revisions)
    EXPECT_EQ((*it)[1], "MajorVersion=\"23\" MinorVersion=\"0\" UserVersion=\"1\" ");
  // Without a lower bound the loop above would also pass on a file in which the expression matched
  // nothing.
  EXPECT_GT(revisions, 400);
  // One counter numbers the menu's UIDs, from 1 without gaps.
  const std::vector<int> numbers = SharedNumbers(file);
  // An empty list would let the loop below pass without checking a number.
  ASSERT_FALSE(numbers.empty());
  for (size_t i = 0; i < numbers.size(); ++i) ASSERT_EQ(numbers[i], static_cast<int>(i) + 1) << "UID " << i;
  // Each macro row gives a dark and a light macro, the light one with light
  // images.
  for (int32_t i = 0; i < kMenuTableRows; ++i) {
    const MenuEntry& row = kMenuTable[i];
    // Two sorts of row count as macro rows: menu items and dialog items that have a command, and
    // toolbar rows of kind kToolbarHidden, whatever their command. A menu row with an empty
    // command, such as one that only opens a submenu, is left out.
    const bool macro = (row.Section == kMenuSectionMenu && (row.Kind == kMenuItem || row.Kind == kMenuDialogItem) &&
                        row.Command[0]) ||
                       (row.Section == kMenuSectionToolbars && row.Kind == kToolbarHidden);
    if (!macro) continue;
    const std::string id = U8(row.Id);
    // The closing quote right after the ID keeps this from matching the light macro, whose ID goes
    // on with _Light.
    EXPECT_NE(file.find("<MenuMacro UID=\"ID_" + id + "\">"), std::string::npos) << id;
    const size_t light = file.find("<MenuMacro UID=\"ID_" + id + "_Light\">");
    // The position is the starting point of the image search below, so a missing light macro has
    // to stop the test here.
    ASSERT_NE(light, std::string::npos) << id;
    if (row.Image[0]) {
      // Image names are written in capitals whatever their case in the table: zoomIt gives
      // ZOOMIT16_LIGHT. The search starts at the light macro, so nothing written before it can
      // satisfy the check.
      const std::string image = U8(platform::AsciiUpper(std::u16string(row.Image)));
      EXPECT_NE(file.find("<SmallImage Name=\"" + image + "16_LIGHT\" />", light), std::string::npos) << id;
    }
  }

  const std::u16string answer = Load(file);
  EXPECT_NE(answer.find(u"Customization file loaded successfully. Customization Group: PATHORA"),
            std::u16string::npos)
      << U8(answer);
  // Asks the host what it kept, which shows more than the success message does: a pop-up menu
  // under its alias POP1, a toolbar and the first ribbon tab each came through the load.
  const std::u16string group = kovex::DescribeMenuGroup(u"PATHORA");
  EXPECT_NE(group.find(u"pop POP1 Pathora\n"), std::u16string::npos);
  EXPECT_NE(group.find(u"toolbar TBU_"), std::u16string::npos);
  EXPECT_NE(group.find(u"tab BRDLQZRBNU_0001 Pathora\n"), std::u16string::npos);
}

// One row's way into the file, each shown by a small table.
TEST_F(MenuFileTest, RowsAreWrittenAsTheirKindAsks) {
  // The columns of a row, as the cases use them: section (3 gives menus, 2 toolbars), kind, depth,
  // image, a flag for a transparent command, ID, name text, help text, command. With the flag at
  // 1, lndcZOOM becomes '_lndcZOOM; with 0 the command starts with ^C^C_ instead.
  const struct {
    const char* Case;
    // The rows are listed without an end row. The menu cases open with lndcTOP because the first
    // menu row gives only the top menu, so the row under test comes after it.
    std::vector<MenuEntry> Rows;
    // Both lists are searched in the whole file. For example, the toolbar command ._-TOOLBAR SHOW
    // must come out with the quoted name in its middle, and kind 7 adds dots to the name,
    // Follow... . The lndcSUB item becomes a PopMenuRef only because a kind 6 row follows it;
    // followed by a plain item it gives none.
    std::vector<std::string> Present, Absent;
  } cases[] = {
      {"a transparent menu item starts inside another command",
       {{3, 0, 1, u"", 0, u"lndcTOP", 100, 2100, u""}, {3, 0, 1, u"Z", 1, u"lndcZOOM", 102, 2102, u"lndcZOOM"}},
       {"<Command>'_lndcZOOM </Command>"},
       {"^C^C_lndcZOOM"}},
      {"another menu item cancels first and ends in a blank",
       {{3, 0, 1, u"", 0, u"lndcTOP", 100, 2100, u""}, {3, 7, 1, u"", 0, u"lndcFOLLOW", 101, 2101, u"DriveFollow"}},
       {"<Command>^C^C_DriveFollow </Command>", "<HelpString xlate=\"true\" UID=\"XLS_0002\">Drive along a line</HelpString>",
        ">Follow...</NameRef>", "<MacroRef MenuMacroID=\"ID_lndcFOLLOW_Light\" />"},
       {}},
      {"a toolbar head's macro shows the toolbar by its name",
       {{2, 1, 1, u"", 0, u"lndcSWEPT", 105, 2105, u"._-TOOLBAR SHOW"}},
       {"<Command>._-TOOLBAR &quot;Pathora Swept Paths&quot; SHOW</Command>", "<Alias>TB_lndcSWEPT</Alias>",
        "<Alias>Pathora Swept Paths</Alias>", "<Name xlate=\"true\" UID=\"XLS_0001\">Swept Paths</Name>"},
       {}},
      {"no help text, no help string; no image, no image elements",
       {{3, 0, 1, u"", 0, u"lndcTOP", 100, 2100, u""}, {3, 0, 1, u"", 0, u"lndcZOOM", 102, 2102, u"lndcZOOM"}},
       {"<MenuMacro UID=\"ID_lndcZOOM\">"},
       {"HelpString", "SmallImage", "LargeImage"}},
      {"an image gives both sizes, light ones in the light macro",
       {{3, 0, 1, u"", 0, u"lndcTOP", 100, 2100, u""}, {3, 0, 1, u"zoomIt", 0, u"lndcZOOM", 102, 2102, u"lndcZOOM"}},
       {"<SmallImage Name=\"ZOOMIT16\" />", "<LargeImage Name=\"ZOOMIT32\" />", "<SmallImage Name=\"ZOOMIT16_LIGHT\" />",
        "<LargeImage Name=\"ZOOMIT32_LIGHT\" />"},
       {}},
      {"a carriage return's reference stays one",
       {{3, 0, 1, u"", 0, u"lndcTOP", 100, 2100, u""}, {3, 0, 1, u"", 0, u"lndcBREAK", 107, 2107, u"lndcBREAK"}},
       {">Line&#xD;Break</Name>"},
       {"&amp;#xD;"}},
      {"a name's ampersand is dropped",
       {{3, 0, 1, u"", 0, u"lndcTOP", 100, 2100, u""}, {3, 0, 1, u"", 0, u"lndcFISH", 108, 2108, u"lndcFISH"}},
       {">Fish  Chips</Name>"},
       {"&amp;"}},
      {"the main toolbar has no button that shows itself",
       {{2, 1, 1, u"", 0, u"lndcMAIN", 104, 2104, u""}, {2, 1, 1, u"", 0, u"lndcTOOLS", 103, 2103, u"._-TOOLBAR SHOW"}},
       {"<ToolbarButton IsSeparator=\"false\" UID=\"TBBU_", "<MacroRef MenuMacroID=\"ID_lndcTOOLS\" />"},
       {"<MacroRef MenuMacroID=\"ID_lndcMAIN\" />"}},
      {"an item followed by a submenu head refers to it",
       {{3, 0, 1, u"", 0, u"lndcTOP", 100, 2100, u""},
        {3, 0, 1, u"", 0, u"lndcSUB", 103, 2103, u""},
        {3, 6, 2, u"", 0, u"lndcSUB", 103, 2103, u"lndcSUB"},
        {3, 0, 2, u"", 0, u"lndcZOOM", 102, 2102, u"lndcZOOM"}},
       {"<PopMenuRef pUID=\"ID_lndcSUB\" UID=\"PMRU_", "<PopMenu hasDiesel=\"false\" UID=\"ID_lndcSUB\">"},
       {}},
      {"the first menu row gives the top menu and nothing of its own",
       {{3, 0, 1, u"TOPIMAGE", 0, u"lndcTOP", 100, 2100, u""}, {3, 0, 1, u"", 0, u"lndcZOOM", 102, 2102, u"lndcZOOM"}},
       {"<PopMenu hasDiesel=\"false\" UID=\"ID_BRDLQZ\">", ">Pathora</Name>", ">Zoom</NameRef>"},
       {"lndcTOP", ">Top<", "TOPIMAGE"}},
      {"an item followed by another item is an item",
       {{3, 0, 1, u"", 0, u"lndcTOP", 100, 2100, u""},
        {3, 0, 1, u"", 0, u"lndcSUB", 103, 2103, u""},
        {3, 0, 1, u"", 0, u"lndcZOOM", 102, 2102, u"lndcZOOM"}},
       {},
       {"PopMenuRef", "UID=\"ID_lndcSUB\""}},
  };
  for (const auto& c : cases) {
    // The cases are const, so the rows are copied to take the end row. The copy outlives the call
    // that reads it through the pointer.
    std::vector<MenuEntry> rows = c.Rows;
    rows.push_back(kEnd);
    const std::string file = Written(rows.data());
    for (const std::string& present : c.Present) EXPECT_NE(file.find(present), std::string::npos) << c.Case << ": " << present;
    for (const std::string& absent : c.Absent) EXPECT_EQ(file.find(absent), std::string::npos) << c.Case << ": " << absent;
    // Each small table also has to number without gaps, so an element that is left out, such as a
    // missing help string, must not use up a number.
    const std::vector<int> numbers = SharedNumbers(file);
    for (size_t i = 0; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], static_cast<int>(i) + 1) << c.Case;
  }
}

// A name the host would read as markup is written as text: the host reads
// it back as it was.
TEST_F(MenuFileTest, MarkupInANameReadsBackAsText) {
  // Text 106 is A<B, and the toolbar's name puts Pathora in front of it.
  const MenuEntry rows[] = {{2, 1, 1, u"", 0, u"lndcODD", 106, 2106, u"._-TOOLBAR SHOW"}, kEnd};
  const std::string file = Written(rows);
  EXPECT_NE(file.find("<Alias>Pathora A&lt;B</Alias>"), std::string::npos);
  Load(file);
  // The host's description gives the name and then the two aliases in brackets. The plain < in
  // both places shows that the host turned the reference back into the character.
  EXPECT_NE(kovex::DescribeMenuGroup(u"PATHORA").find(u"Pathora A<B [TB_lndcODD,Pathora A<B] hidden"),
            std::u16string::npos)
      << U8(kovex::DescribeMenuGroup(u"PATHORA"));
}

// Covers the cleaning of a UI text: a lone ampersand goes, an empty shortcut in brackets goes with
// its brackets, and a bare #xD; gets the ampersand that makes it a character reference.
TEST_F(MenuFileTest, TextsAreCleanedForTheFile) {
  const struct {
    const char16_t *Text, *Cleaned;
  } cases[] = {
      {u"&File", u"File"},
      {u"Save(&#)", u"Save"},
      {u"One#xD;Two", u"One&#xD;Two"},
      {u"", u""},
  };
  for (const auto& c : cases) {
    // The function edits its argument in place, so the literal is copied into a string first.
    std::u16string text = c.Text;
    RemoveInvalidMenuChars(text);
    EXPECT_EQ(text, c.Cleaned) << U8(c.Text);
  }
}

// An ampersand stays as it is only when it begins a complete numeric reference, decimal or
// hexadecimal. &#; has no digits and &#xZ; no hexadecimal one, so both are escaped. This is what
// lets the &#xD; produced by the cleaning reach the file without becoming &amp;#xD;.
TEST_F(MenuFileTest, MarkupCharactersBecomeReferences) {
  const struct {
    const char16_t *Text, *Escaped;
  } cases[] = {
      {u"a<b>c", u"a&lt;b&gt;c"},
      {u"say \"hi\"", u"say &quot;hi&quot;"},
      {u"Fish & Chips", u"Fish &amp; Chips"},
      {u"&amp", u"&amp;amp"},
      {u"x&#xD;y&#13;z", u"x&#xD;y&#13;z"},
      {u"&#;", u"&amp;#;"},
      {u"&#xZ;", u"&amp;#xZ;"},
      {u"plain", u"plain"},
  };
  for (const auto& c : cases) EXPECT_EQ(XmlEscaped(c.Text), c.Escaped) << U8(c.Text);
}

// ---------------------------------------------------------------------------
// The ribbon section

TEST_F(MenuFileTest, PanelsAreReferencedFromTheTabInTheirOrder) {
  // Replaces the fixture's texts; the tab and panels take their names from 800 up, the buttons
  // from 901 up.
  Texts() = {{800, u"Pathora"}, {801, u"Drive"}, {802, u"Park"}, {803, u"Help"}, {901, u"Follow"}, {902, u"Row"}};
  // The third column is the depth: tab 0, panel 1, row 2, button 3. The tab comes first in the
  // table although its element is written after the panels.
  const MenuEntry rows[] = {
      {0, kRibbonStart, 0, u"", 0, u"", 0, 0, u""},
      {0, kRibbonTab, 0, u"", 0, u"", 800, 0, u""},
      {0, kRibbonPanel, 1, u"", 0, u"", 801, 0, u""},
      {0, kRibbonRow, 2, u"", 0, u"", 0, 0, u""},
      {0, kRibbonLargeButton, 3, u"", 0, u"lndcFOLLOW", 901, 0, u""},
      {0, kRibbonPanel, 1, u"", 0, u"", 802, 0, u""},
      {0, kRibbonRow, 2, u"", 0, u"", 0, 0, u""},
      {0, kRibbonSmallTextButton, 3, u"", 0, u"lndcROW", 902, 0, u""},
      {0, kRibbonPanel, 1, u"", 0, u"", 803, 0, u""},
      {0, kRibbonPanelBreak, 2, u"", 0, u"", 0, 0, u""},
      {0, kRibbonEnd, 0, u"", 0, u"", 0, 0, u""},
      kEnd,
  };
  // 1 and 9 are the first and last row to write, both included: row 0 is the start row, row 9 the
  // panel break and row 10 the end row. The last argument is appended to the macro IDs, here
  // nothing.
  const std::string xml = U8(BuildRibbonXML(SourceOf(rows), 1, 9, u""));
  // Three counters run side by side: tabs from 0001, panels from 1001, everything else from 2001.
  // The five items take 2001 to 2005, the tab's references 2006 to 2008 and the selector 2009. XLS
  // numbers are a count too, not text IDs: the tab's text is 800, but it is the fourth name and
  // gets XLS_0804. Lines end in LF alone here, unlike in the finished file.
  const std::string expected =
      "<RibbonRoot>\n"
      "\t<RibbonPanelSourceCollection>\n"
      "\t\t<RibbonPanelSource UID=\"BRDLQZRBNU_1001\" Text=\"Drive\" HiddenInEditor=\"false\">\n"
      "\t\t\t<ModifiedRev MajorVersion=\"23\" MinorVersion=\"0\" UserVersion=\"1\" />\n"
      "\t\t\t<Name xlate=\"true\" UID=\"XLS_0801\">Drive</Name>\n"
      "\t\t\t<RibbonRow UID=\"BRDLQZRBNU_2001\">\n"
      "\t\t\t\t<ModifiedRev MajorVersion=\"23\" MinorVersion=\"0\" UserVersion=\"1\" />\n"
      "\t\t\t\t<RibbonCommandButton UID=\"BRDLQZRBNU_2002\" Id=\"KvRibbonCommandButton\" Text=\"Follow\" "
      "ButtonStyle=\"LargeWithText\" MenuMacroID=\"ID_lndcFOLLOW\" KeyTip=\"\">\n"
      "\t\t\t\t\t<ModifiedRev MajorVersion=\"23\" MinorVersion=\"0\" UserVersion=\"1\" />\n"
      "\t\t\t\t</RibbonCommandButton>\n"
      "\t\t\t</RibbonRow>\n"
      "\t\t</RibbonPanelSource>\n"
      "\t\t<RibbonPanelSource UID=\"BRDLQZRBNU_1002\" Text=\"Park\" HiddenInEditor=\"false\">\n"
      "\t\t\t<ModifiedRev MajorVersion=\"23\" MinorVersion=\"0\" UserVersion=\"1\" />\n"
      "\t\t\t<Name xlate=\"true\" UID=\"XLS_0802\">Park</Name>\n"
      "\t\t\t<RibbonRow UID=\"BRDLQZRBNU_2003\">\n"
      "\t\t\t\t<ModifiedRev MajorVersion=\"23\" MinorVersion=\"0\" UserVersion=\"1\" />\n"
      "\t\t\t\t<RibbonCommandButton UID=\"BRDLQZRBNU_2004\" Id=\"KvRibbonCommandButton\" Text=\"Row\" "
      "ButtonStyle=\"SmallWithText\" MenuMacroID=\"ID_lndcROW\" KeyTip=\"\">\n"
      "\t\t\t\t\t<ModifiedRev MajorVersion=\"23\" MinorVersion=\"0\" UserVersion=\"1\" />\n"
      "\t\t\t\t</RibbonCommandButton>\n"
      "\t\t\t</RibbonRow>\n"
      "\t\t</RibbonPanelSource>\n"
      "\t\t<RibbonPanelSource UID=\"BRDLQZRBNU_1003\" Text=\"Help\" HiddenInEditor=\"false\">\n"
      "\t\t\t<ModifiedRev MajorVersion=\"23\" MinorVersion=\"0\" UserVersion=\"1\" />\n"
      "\t\t\t<Name xlate=\"true\" UID=\"XLS_0803\">Help</Name>\n"
      "\t\t\t<RibbonPanelBreak UID=\"BRDLQZRBNU_2005\" Id=\"KvRibbonPanelBreak\">\n"
      "\t\t\t\t<ModifiedRev MajorVersion=\"23\" MinorVersion=\"0\" UserVersion=\"1\" />\n"
      "\t\t\t</RibbonPanelBreak>\n"
      "\t\t</RibbonPanelSource>\n"
      "\t</RibbonPanelSourceCollection>\n"
      "\t<RibbonTabSourceCollection>\n"
      "\t\t<RibbonTabSource Text=\"Pathora\" UID=\"BRDLQZRBNU_0001\">\n"
      "\t\t\t<ModifiedRev MajorVersion=\"23\" MinorVersion=\"0\" UserVersion=\"1\" />\n"
      "\t\t\t<Name xlate=\"true\" UID=\"XLS_0804\">Pathora</Name>\n"
      "\t\t\t<RibbonPanelSourceReference UID=\"BRDLQZRBNU_2006\" PanelId=\"BRDLQZRBNU_1001\" ResizeStyle=\"Default\">\n"
      "\t\t\t\t<ModifiedRev MajorVersion=\"23\" MinorVersion=\"0\" UserVersion=\"1\" />\n"
      "\t\t\t</RibbonPanelSourceReference>\n"
      "\t\t\t<RibbonPanelSourceReference UID=\"BRDLQZRBNU_2007\" PanelId=\"BRDLQZRBNU_1002\" ResizeStyle=\"Default\">\n"
      "\t\t\t\t<ModifiedRev MajorVersion=\"23\" MinorVersion=\"0\" UserVersion=\"1\" />\n"
      "\t\t\t</RibbonPanelSourceReference>\n"
      "\t\t\t<RibbonPanelSourceReference UID=\"BRDLQZRBNU_2008\" PanelId=\"BRDLQZRBNU_1003\" ResizeStyle=\"Default\">\n"
      "\t\t\t\t<ModifiedRev MajorVersion=\"23\" MinorVersion=\"0\" UserVersion=\"1\" />\n"
      "\t\t\t</RibbonPanelSourceReference>\n"
      "\t\t</RibbonTabSource>\n"
      "\t</RibbonTabSourceCollection>\n"
      "\t<RibbonTabSelectors>\n"
      "\t\t<RibbonTabSelector Rule=\"BRDLPathora23GeneralSelectionRule\" UID=\"BRDLQZRBNU_2009\" "
      "Tabs=\"BRDLQZRBNU_0001\">\n"
      "\t\t\t<ModifiedRev MajorVersion=\"23\" MinorVersion=\"0\" UserVersion=\"1\" />\n"
      "\t\t</RibbonTabSelector>\n"
      "\t</RibbonTabSelectors>\n"
      "</RibbonRoot>\n";
  EXPECT_EQ(xml, expected);
}

// Each kind of ribbon row as its element, items numbered from 2001 in table
// order; a row of kind 19 gives nothing; a second tab is numbered 0002 while
// the selector names the first.
TEST_F(MenuFileTest, RibbonRowsAreWrittenAsTheirKindAsks) {
  Texts() = {{800, u"Pathora"}, {801, u"Drive"}, {805, u"More"}, {901, u"Small"}, {902, u"Other"}};
  // The literal 19 stands between a button and a separator, so a number wrongly spent on it would
  // show in the separator's UID. The second tab has no panels.
  const MenuEntry rows[] = {
      {0, kRibbonStart, 0, u"", 0, u"", 0, 0, u""},
      {0, kRibbonTab, 0, u"", 0, u"", 800, 0, u""},
      {0, kRibbonPanel, 1, u"", 0, u"", 801, 0, u""},
      {0, kRibbonRowPanel, 2, u"", 0, u"", 0, 0, u""},
      {0, kRibbonSmallButton, 3, u"", 0, u"lndcA", 901, 0, u""},
      {0, kRibbonSmallButtonToo, 3, u"", 0, u"lndcB", 902, 0, u""},
      {0, 19, 3, u"", 0, u"lndcNOTHING", 901, 0, u""},
      {0, kRibbonLineSeparator, 3, u"", 0, u"", 0, 0, u""},
      {0, kRibbonSpacer, 3, u"", 0, u"", 0, 0, u""},
      {0, kRibbonSplitButton, 3, u"", 0, u"", 0, 0, u""},
      {0, kRibbonLargeSplitButton, 3, u"", 0, u"", 0, 0, u""},
      {0, kRibbonTab, 0, u"", 0, u"", 805, 0, u""},
      {0, kRibbonEnd, 0, u"", 0, u"", 0, 0, u""},
      kEnd,
  };
  // Rows 1 to 11 run from the first tab to the second, the last row included. The suffix turns
  // ID_lndcA into ID_lndcA_Light, the ID of the light macro.
  const std::string xml = U8(BuildRibbonXML(SourceOf(rows), 1, 11, u"_Light"));
  // The separator's 2004 follows lndcB's 2003, so the row of kind 19 took no number. The second
  // tab has no reference of its own, so the selector comes straight after 2008 as 2009. More is
  // the third name, after Drive and Pathora, hence XLS_0803.
  const char* lines[] = {
      "\t\t\t<RibbonRowPanel UID=\"BRDLQZRBNU_2001\">\n",
      "\t\t\t\t<RibbonCommandButton UID=\"BRDLQZRBNU_2002\" Id=\"KvRibbonCommandButton\" Text=\"Small\" "
      "ButtonStyle=\"SmallWithoutText\" MenuMacroID=\"ID_lndcA_Light\" KeyTip=\"\">\n",
      "\t\t\t\t<RibbonCommandButton UID=\"BRDLQZRBNU_2003\" Id=\"KvRibbonCommandButton\" Text=\"Other\" "
      "ButtonStyle=\"SmallWithoutText\" MenuMacroID=\"ID_lndcB_Light\" KeyTip=\"\">\n",
      "\t\t\t\t<RibbonSeparator UID=\"BRDLQZRBNU_2004\" Id=\"KvRibbonSeparator\" SeparatorStyle=\"Line\">\n",
      "\t\t\t\t<RibbonSeparator UID=\"BRDLQZRBNU_2005\" Id=\"KvRibbonSeparator\" SeparatorStyle=\"Spacer\">\n",
      "\t\t\t\t<RibbonSplitButton UID=\"BRDLQZRBNU_2006\" Id=\"KvRibbonSplitButton\" Behavior=\"SplitFollow\" "
      "ListStyle=\"IconText\" ButtonStyle=\"SmallWithoutText\" Grouping=\"false\">\n",
      "\t\t\t\t<RibbonSplitButton UID=\"BRDLQZRBNU_2007\" Id=\"KvRibbonSplitButton\" Behavior=\"SplitFollow\" "
      "ListStyle=\"IconText\" ButtonStyle=\"LargeWithText\" Grouping=\"false\">\n",
      "\t\t<RibbonTabSource Text=\"Pathora\" UID=\"BRDLQZRBNU_0001\">\n",
      "\t\t\t<RibbonPanelSourceReference UID=\"BRDLQZRBNU_2008\" PanelId=\"BRDLQZRBNU_1001\" ResizeStyle=\"Default\">\n",
      "\t\t<RibbonTabSource Text=\"More\" UID=\"BRDLQZRBNU_0002\">\n",
      "\t\t\t<Name xlate=\"true\" UID=\"XLS_0803\">More</Name>\n",
      "\t\t<RibbonTabSelector Rule=\"BRDLPathora23GeneralSelectionRule\" UID=\"BRDLQZRBNU_2009\" "
      "Tabs=\"BRDLQZRBNU_0001\">\n",
  };
  size_t at = 0;
  for (const char* line : lines) {
    const size_t found = xml.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << "\n" << xml;
    // The next search starts where this line was found, so the lines must appear in the listed
    // order, not merely somewhere in the text.
    at = found;
  }
  EXPECT_EQ(xml.find("lndcNOTHING"), std::string::npos);
  // One tab collection holds both tabs.
  size_t collections = 0;
  // Searching on from i + 1 steps past the match just counted; from i it would find the same one
  // forever.
  for (size_t i = xml.find("<RibbonTabSourceCollection>"); i != std::string::npos;
       i = xml.find("<RibbonTabSourceCollection>", i + 1))
    ++collections;
  EXPECT_EQ(collections, 1u);
}

// Builds a tree from calls in document order, each tag given with its depth. The depth sets the
// indent and decides which open tags are closed, so no call closes a tag.
TEST_F(MenuFileTest, TheTreeWriterPutsAttributesBeforeContentAndChildren) {
  CCvdXml xml;
  size_t at = 0;
  xml.AddTag(&at, 0, u"Root", u"", 0);
  // This flag makes the writer put a ModifiedRev element in as the first child, ahead of the tags
  // added below.
  xml.AddTag(&at, 1, u"Panel", u"", CCvdXml::kModifiedRev);
  // Attributes go to the tag added last, in the order of the calls. Quotes and angle brackets are
  // escaped in values, as the ampersand is in the content of Name.
  xml.AddAttrib(&at, u"Text", u"Drive <fast> & \"far\"");
  xml.AddAttrib(&at, u"Count", int64_t{3});
  xml.AddTag(&at, 2, u"Name", u"Bays & rows", 0);
  xml.AddAttrib(&at, u"xlate", u"true");
  xml.AddTag(&at, 2, u"Gap", u"", CCvdXml::kSelfContained);
  // Going back to depth 1 closes Panel first. Having neither content nor the self-contained flag,
  // this tag is written as an opening and a closing line, while Gap becomes a single <Gap />.
  xml.AddTag(&at, 1, u"Empty", u"", 0);
  EXPECT_EQ(U8(xml.Write()),
            "<Root>\n"
            "\t<Panel Text=\"Drive &lt;fast&gt; &amp; &quot;far&quot;\" Count=\"3\">\n"
            "\t\t<ModifiedRev MajorVersion=\"23\" MinorVersion=\"0\" UserVersion=\"1\" />\n"
            "\t\t<Name xlate=\"true\">Bays &amp; rows</Name>\n"
            "\t\t<Gap />\n"
            "\t</Panel>\n"
            "\t<Empty>\n"
            "\t</Empty>\n"
            "</Root>\n");
}

}  // namespace
