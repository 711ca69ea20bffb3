// The menu item table: its sections, what its buttons start and the
// defaults its rows carry.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "ExtensionFixture.h"
#include "host/krx/KRX_MenuTable.h"
#include "kovex/kved.h"

using extension_test::ExtensionTest;
using testing_support::U8;

namespace {

class MenuTableTest : public ExtensionTest {};

TEST_F(MenuTableTest, SectionsHoldTheirRowsInOrderAndTheEndRowFollows) {
  const struct {
    int32_t Section, First, Count;
  } sections[] = {{kMenuSectionMenu, 0, kMenuRows},
                  {kMenuSectionToolbars, kMenuRows, kToolbarRows},
                  {kMenuSectionRibbon, kMenuRows + kToolbarRows, kRibbonRows}};
  EXPECT_EQ(kMenuRows, 139);
  EXPECT_EQ(kToolbarRows, 122);
  EXPECT_EQ(kRibbonRows, 185);
  for (const auto& section : sections)
    for (int32_t i = section.First; i < section.First + section.Count; ++i)
      EXPECT_EQ(kMenuTable[i].Section, section.Section) << "row " << i;
  EXPECT_EQ(kMenuTable[kMenuTableRows].Section, kMenuSectionEnd);
  EXPECT_EQ(kMenuTable[kMenuRows + kToolbarRows].Kind, kRibbonStart);
  EXPECT_EQ(kMenuTable[kMenuTableRows - 1].Kind, kRibbonEnd);
}

// A button starts the macro of the menu item or toolbar head of its id.
TEST_F(MenuTableTest, EveryButtonStartsAMacroTheFileDefines) {
  std::set<std::u16string> macros;
  for (int32_t i = 0; i < kMenuTableRows; ++i) {
    const MenuEntry& row = kMenuTable[i];
    if ((row.Section == kMenuSectionMenu && (row.Kind == kMenuItem || row.Kind == kMenuDialogItem) &&
         row.Command[0]) ||
        (row.Section == kMenuSectionToolbars && row.Kind == kToolbarHidden))
      macros.insert(row.Id);
  }
  int32_t buttons = 0;
  for (int32_t i = 0; i < kMenuTableRows; ++i) {
    const MenuEntry& row = kMenuTable[i];
    const bool toolbarButton = row.Section == kMenuSectionToolbars &&
                               (row.Kind == kToolbarButton || row.Kind == kToolbarDialogButton);
    const bool ribbonButton = row.Section == kMenuSectionRibbon && row.Id[0] != u'\0';
    if (!toolbarButton && !ribbonButton) continue;
    ++buttons;
    EXPECT_TRUE(macros.count(row.Id)) << "row " << i << " " << U8(row.Id);
  }
  EXPECT_GT(buttons, 150);
}

// Every command a menu item gives names a command the extension registered,
// by its global or its local name.
TEST_F(MenuTableTest, EveryMenuCommandNamesACommandOfTheExtension) {
  int32_t commands = 0;
  for (int32_t i = 0; i < kMenuRows; ++i) {
    const MenuEntry& row = kMenuTable[i];
    if ((row.Kind != kMenuItem && row.Kind != kMenuDialogItem) || !row.Command[0]) continue;
    ++commands;
    const KvEdCommand* command = kvedRegCmds()->lookupCmd(row.Command);
    ASSERT_NE(command, nullptr) << "row " << i << " " << U8(row.Command);
    EXPECT_EQ(command->groupName(), u"SWPA_Swepton") << U8(row.Command);
  }
  EXPECT_GT(commands, 80);
}

TEST_F(MenuTableTest, RowsCarryTheirDefaults) {
  const struct {
    int32_t Row;
    int32_t Kind, Level;
    const char16_t *Id, *Image, *Command;
    int32_t NameId, HelpId, Transparent;
  } cases[] = {
      // The top row and a dialog item whose command is not its id.
      {0, kMenuItem, 1, u"lndc", u"", u"", 36001, 38001, 0},
      {1, kMenuDialogItem, 1, u"lndcPATHORAINTRODUCTION", u"", u"PATHORAINTRODUCTION", 36002, 38002, 0},
      {3, kMenuSeparator, 1, u"", u"", u"", 36000, 38000, 0},
      {4, kMenuDialogItem, 1, u"lndcPATHORASETTINGS", u"lndcSETTINGS", u"lndcPATHORASETTINGS", 36003, 38003, 0},
      // A submenu reference and its head.
      {8, kMenuItem, 1, u"lndcSWEPTPATHSUB", u"lndcSWEPTPATHSUB", u"", 40105, 40106, 0},
      {9, kMenuSubmenu, 2, u"lndcSWEPTPATHSUB", u"lndcSWEPTPATHSUB", u"lndcSWEPTPATHSUB", 40105, 40106, 0},
      {11, kMenuDialogItem, 2, u"lndcREPORTWIZARD", u"lndcREPORTWIZARD", u"lndcREPORTWIZARD", 36009, 38009, 1},
      // The main toolbar and a toolbar of the swept-path tools.
      {kMenuRows, kToolbarHidden, 1, u"lndcMAIN", u"lndcMAIN", u"", 36001, 38001, 0},
      {kMenuRows + 19, kToolbarHidden, 2, u"lndcSWEPTPATHTOOLS", u"lndcSWEPTPATHTOOLS", u"._-TOOLBAR SHOW", 40107,
       40108, 0},
      {kMenuRows + 1, kToolbarButton, 1, u"lndcPATHORASETTINGS", u"", u"", 36003, 38003, 0},
      // The ribbon's tab.
      {kMenuRows + kToolbarRows + 1, kRibbonTab, 0, u"", u"", u"", 800, 0, 0},
  };
  for (const auto& c : cases) {
    const MenuEntry& row = kMenuTable[c.Row];
    SCOPED_TRACE("row " + std::to_string(c.Row));
    EXPECT_EQ(row.Kind, c.Kind);
    EXPECT_EQ(row.Level, c.Level);
    EXPECT_EQ(std::u16string(row.Id), c.Id);
    EXPECT_EQ(std::u16string(row.Image), c.Image);
    EXPECT_EQ(std::u16string(row.Command), c.Command);
    EXPECT_EQ(row.NameId, c.NameId);
    EXPECT_EQ(row.HelpId, c.HelpId);
    EXPECT_EQ(row.Transparent, c.Transparent);
  }
  // Every separator of the menu and the toolbars is alike.
  for (int32_t i = 0; i < kMenuRows + kToolbarRows; ++i) {
    const MenuEntry& row = kMenuTable[i];
    if (row.Kind != kMenuSeparator) continue;
    EXPECT_EQ(std::u16string(row.Id), u"") << i;
    EXPECT_EQ(std::u16string(row.Command), u"") << i;
    EXPECT_EQ(row.NameId, 36000) << i;
    EXPECT_EQ(row.HelpId, 38000) << i;
  }
}

}  // namespace
