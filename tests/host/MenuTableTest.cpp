// The menu item table: its sections, what its buttons start and the
// defaults its rows carry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ExtensionFixture.h"
#include "host/krx/KRX_MenuTable.h"
#include "kovex/kved.h"

using extension_test::ExtensionTest;
using testing_support::U8;

namespace {

// Adds nothing to ExtensionTest; it gives these tests a suite name of their own and the
// extension's environment, which the command lookup below needs. The row-by-row comparison at the
// end of the file is a plain TEST, as it reads only the constant table and the outlines.
class MenuTableTest : public ExtensionTest {};

// Pins the layout the other tests index by. With 139 menu, 122 toolbar and 185 ribbon rows, the
// menu takes rows 0 to 138, the toolbars 139 to 260 and the ribbon 261 to 445.
TEST_F(MenuTableTest, SectionsHoldTheirRowsInOrderAndTheEndRowFollows) {
  const struct {
    int32_t Section, First, Count;
  } sections[] = {{kMenuSectionMenu, 0, kMenuRows},
                  {kMenuSectionToolbars, kMenuRows, kToolbarRows},
                  {kMenuSectionRibbon, kMenuRows + kToolbarRows, kRibbonRows}};
  // The sizes are written out as numbers because the section ranges above are built from the same
  // constants. A row added or dropped together with its constant would otherwise go unnoticed
  // here; whoever changes the table on purpose must change these numbers and the outlines below as
  // well.
  EXPECT_EQ(kMenuRows, 139);
  EXPECT_EQ(kToolbarRows, 122);
  EXPECT_EQ(kRibbonRows, 185);
  // Each range comes from the constants and not from the rows, so a row that slipped over a
  // section boundary shows up as a wrong Section at its own index.
  for (const auto& section : sections)
    for (int32_t i = section.First; i < section.First + section.Count; ++i)
      EXPECT_EQ(kMenuTable[i].Section, section.Section) << "row " << i;
  // The end row lies at index kMenuTableRows, one past the last counted row. The array therefore
  // holds one row more than the constant says, and loops that stop before kMenuTableRows never
  // visit it.
  EXPECT_EQ(kMenuTable[kMenuTableRows].Section, kMenuSectionEnd);
  // The ribbon is bracketed by a start row and an end row of its own, both counted in its 185
  // rows. The end row of the ribbon is the last counted row and is not the end row of the table,
  // which follows it.
  EXPECT_EQ(kMenuTable[kMenuRows + kToolbarRows].Kind, kRibbonStart);
  EXPECT_EQ(kMenuTable[kMenuTableRows - 1].Kind, kRibbonEnd);
}

// A button starts the macro of the menu item or toolbar head of its id.
TEST_F(MenuTableTest, EveryButtonStartsAMacroTheFileDefines) {
  // Holds copies of the id texts, so a button's id is matched by its characters and not by the
  // address of its literal.
  std::set<std::u16string> macros;
  // The first pass collects every id before the second looks up any button, so it doesn't matter
  // whether a button's row comes before or after the row that defines its macro.
  for (int32_t i = 0; i < kMenuTableRows; ++i) {
    const MenuEntry& row = kMenuTable[i];
    // A menu item counts only if it has a command, which leaves out the top row and the submenu
    // references. A toolbar head counts by its kind alone, whatever its command. The heads are
    // needed: the ribbon button lndcDRIVEAUTOBEARING has no menu item of that id, since the item
    // is called lndcDRIVEAUTOBEARING0, and only the toolbar head lndcDRIVEAUTOBEARING supplies the
    // match.
    if ((row.Section == kMenuSectionMenu && (row.Kind == kMenuItem || row.Kind == kMenuDialogItem) &&
         row.Command[0]) ||
        (row.Section == kMenuSectionToolbars && row.Kind == kToolbarHidden))
      macros.insert(row.Id);
  }
  int32_t buttons = 0;
  for (int32_t i = 0; i < kMenuTableRows; ++i) {
    const MenuEntry& row = kMenuTable[i];
    // Flyouts are not counted as buttons here, because they open a toolbar and start no macro.
    const bool toolbarButton = row.Section == kMenuSectionToolbars &&
                               (row.Kind == kToolbarButton || row.Kind == kToolbarDialogButton);
    // In the ribbon the id decides and not the kind. Tabs, panels, rows, spacers and the split
    // button that holds other buttons have an empty id, so whatever has one is a button that must
    // start something.
    const bool ribbonButton = row.Section == kMenuSectionRibbon && row.Id[0] != u'\0';
    if (!toolbarButton && !ribbonButton) continue;
    ++buttons;
    EXPECT_TRUE(macros.count(row.Id)) << "row " << i << " " << U8(row.Id);
  }
  // Without this lower bound the test would pass if the filters above matched no row at all. It is
  // a floor and not the exact count, so single buttons can come and go.
  EXPECT_GT(buttons, 150);
}

// Every command a menu item gives names a command the extension registered,
// by its global or its local name.
TEST_F(MenuTableTest, EveryMenuCommandNamesACommandOfTheExtension) {
  int32_t commands = 0;
  // Only the menu section is walked, because that is where the commands of the macros are kept;
  // toolbar and ribbon buttons reach them through their ids.
  for (int32_t i = 0; i < kMenuRows; ++i) {
    const MenuEntry& row = kMenuTable[i];
    // Submenu heads are left out by their kind, although their Command is filled: row 9, the head
    // of lndcSWEPTPATHSUB, carries its own id there, which is not looked up as a command. The
    // empty-command test then drops the top row and the submenu references, which have the same
    // kind as real items.
    if ((row.Kind != kMenuItem && row.Kind != kMenuDialogItem) || !row.Command[0]) continue;
    ++commands;
    // The lookup takes Command and not Id, as the two can differ: row 1 has the id
    // lndcPATHORAINTRODUCTION but the command PATHORAINTRODUCTION. It finds the command only while
    // the extension is loaded and its commands are registered, hence the fixture.
    const KvEdCommand* command = kvedRegCmds()->lookupCmd(row.Command);
    // This must be an ASSERT, as the next check dereferences the pointer. An unknown command thus
    // ends the test at the first bad row, and later rows are not reported in that run.
    ASSERT_NE(command, nullptr) << "row " << i << " " << U8(row.Command);
    EXPECT_EQ(command->groupName(), u"SWPA_Swepton") << U8(row.Command);
  }
  // Guards against a loop that skipped everything, as the bound on the buttons does in the test
  // before.
  EXPECT_GT(commands, 80);
}

// Checks chosen rows against literal values, without the parser and the default rules that the
// outline test relies on. It also covers what that test leaves out: the toolbar button at
// kMenuRows + 1 must have an empty Image and Command, and must be exactly a kToolbarButton, where
// the outline accepts either button kind and doesn't look at those two texts.
TEST_F(MenuTableTest, RowsCarryTheirDefaults) {
  const struct {
    // An index into the whole table. Rows outside the menu are given relative to the start of
    // their section: kMenuRows + 19 is row 158, and kMenuRows + kToolbarRows + 1 is row 262, the
    // row after the ribbon's start. A row inserted earlier in the same section shifts these
    // offsets.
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
    // The checks below don't stop at a mismatch, so this label is what ties each reported field to
    // its row.
    SCOPED_TRACE("row " + std::to_string(c.Row));
    EXPECT_EQ(row.Kind, c.Kind);
    EXPECT_EQ(row.Level, c.Level);
    // Wrapping the text in a string makes the comparison go by characters. Two char16_t pointers
    // would be compared by address, and equal texts in different literals could then fail.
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

// ---------------------------------------------------------------------------
// Every row of the table, from an outline of the menu, the toolbars and the
// ribbon as users see them: one line a row, indented by its level, naming
// what the row is, its id and what differs from the defaults. Defaults: the
// command text is the id, the image is the id (menu rows, toolbar heads and
// flyouts; "image none" for none), the row is not transparent and the help
// id is the name id + 2000. Separators have nothing but the name id 36000
// and the help id 38000. A submenu reference starts nothing. The toolbar
// heads show their toolbar ("._-TOOLBAR SHOW"); a toolbar button takes its
// command and image from the menu row of its id, so only its id and texts
// are its own. A ribbon row holds only its kind, level, button id and name
// id.

const char kMenuOutline[] = R"rows(
- top row lndc (command none; image none; text 36001)
- dialog item lndcPATHORAINTRODUCTION (command PATHORAINTRODUCTION; image none; text 36002)
- item lndcSHOWPATHORATOOLBAR (image none; text 36093)
- separator
- dialog item lndcPATHORASETTINGS (image lndcSETTINGS; text 36003)
- dialog item lndcPATHORASYSTEMSETTINGS (image lndcSYSTEMSETTINGS; text 36004)
- dialog item lndcPATHORADRAWINGSETTINGS (image lndcDRAWINGSETTINGS; text 36005)
- separator
- submenu reference lndcSWEPTPATHSUB (text 40105, help 40106)
  - submenu lndcSWEPTPATHSUB (text 40105, help 40106)
  - dialog item lndcLIBRARY (text 36023)
  - dialog item lndcREPORTWIZARD (transparent; text 36009)
  - submenu reference lndcVIEWSUB (text 36010)
    - submenu lndcVIEWSUB (text 36010)
    - submenu reference lndcVIEWZOOMSUB (text 36011)
      - submenu lndcVIEWZOOMSUB (text 36011)
      - item lndcVIEWZOOMIN (transparent; text 36012)
      - item lndcVIEWZOOMOUT (transparent; text 36013)
    - separator
    - item lndcVIEWAUTOPAN (transparent; text 36014)
    - separator
    - submenu reference lndcVIEWROTATESUB (text 36015)
      - submenu lndcVIEWROTATESUB (text 36015; command lndcVIEROTATESUB)
      - item lndcVIEWRESETROTATION (transparent; text 36016)
      - item lndcVIEWAUTOROTATE (transparent; text 36017)
      - item lndcVIEWROTATELEFT (transparent; text 36018)
      - item lndcVIEWROTATERIGHT (transparent; text 36019)
    - separator
    - item lndcVIEWSHOWBODIES (transparent; text 36020)
    - item lndcVIEWSHOWCHASSIS (transparent; text 36021)
    - item lndcVIEWSHOWALL (transparent; text 36022)
  - separator
  - item lndcDRIVEAUTO (text 36024)
  - submenu reference lndcDRIVEAUTOBEARINGSUB (text 36025)
    - submenu lndcDRIVEAUTOBEARINGSUB (text 36025)
    - item lndcDRIVEAUTOBEARING0 (command lndcDRIVEAUTOBEARING; image lndcDRIVEAUTOBEARING; text 36026)
    - separator
    - item lndcDRIVEAUTOBEARING30 (text 36027)
    - item lndcDRIVEAUTOBEARING45 (text 36028)
    - item lndcDRIVEAUTOBEARING60 (text 36029)
    - item lndcDRIVEAUTOBEARING90 (text 36030)
    - separator
    - item lndcDRIVEAUTOBEARING120 (text 36031)
    - item lndcDRIVEAUTOBEARING135 (text 36032)
    - item lndcDRIVEAUTOBEARING150 (text 36033)
    - item lndcDRIVEAUTOBEARING180 (text 36034)
  - dialog item lndcDRIVEMANUAL (text 36035)
  - dialog item lndcDRIVEFOLLOW (text 36036)
  - dialog item lndcDRIVEGUIDED (text 36037)
  - dialog item lndcSCRIPTEDIT (text 36038)
  - dialog item lndcDRIVEPARK (text 36039)
  - dialog item lndcDRIVEVERTICALCLEARANCE (text 36040)
  - separator
  - item lndcPATHDELETELASTTARGET (text 36054)
  - separator
  - item lndcPLACEOUTLINE (text 36056)
  - item lndcINSERTPROFILE (text 36058)
  - item lndcINSERTGRAPH (text 36094)
  - item lndcINSERTGROUNDCONFLICT (text 41215, help 41213)
- submenu reference lndcPARKINGTOOLSSUB (text 36060)
  - submenu lndcPARKINGTOOLSSUB (text 36060)
  - dialog item lndcPARKINGSTANDARDEXPLORER (text 36061)
  - dialog item lndcPARKINGREPORT (text 36062)
  - separator
  - dialog item lndcNEWPARKINGROW (text 36063)
  - dialog item lndcPARALLELPARKINGROW (text 36064)
  - dialog item lndcCREATEACCESSROAD (text 36065)
  - dialog item lndcCREATEACCESSROADFROMLINE (text 36066)
  - separator
  - dialog item lndcPARKINGROWEDIT (text 36067)
  - dialog item lndcPARKINGBAYEDIT (text 36068)
  - dialog item lndcPARKINGISLANDEDIT (text 36069)
  - separator
  - item lndcPARKINGROWJOIN (text 36075)
  - item lndcPARKINGROWEXTEND (text 36076)
  - item lndcPARKINGROWVERTEXADD (text 36077)
- submenu reference lndcROUNDABOUTSUB (text 40076, help 40085)
  - submenu lndcROUNDABOUTSUB (text 40076, help 40085; command lndcJUNCTIONSSUB)
  - dialog item lndcROUNDABOUTSTANDARDEXPLORER (text 40092, help 40093)
  - dialog item lndcROUNDABOUTREPORT (text 40077, help 40078)
  - separator
  - dialog item lndcROUNDABOUTCREATE (text 40079, help 40080)
  - dialog item lndcROUNDABOUTEDIT (text 40109, help 40110)
  - separator
  - item lndcROUNDABOUTADDAPPROACH (text 40115, help 40116)
  - item lndcROUNDABOUTREMOVEAPPROACH (text 40117, help 40118)
  - separator
  - item lndcROUNDABOUTADDSLIPLANE (text 41880, help 41881)
  - item lndcROUNDABOUTREMOVESLIPLANE (text 41882, help 41883)
  - separator
  - item lndcROUNDABOUTADDSPLITTERISLAND (text 40257, help 40258)
  - item lndcROUNDABOUTREMOVESPLITTERISLAND (text 40259, help 40260)
  - separator
  - item lndcROUNDABOUTADDCROSSWALK (text 40119, help 40120)
  - item lndcROUNDABOUTREMOVECROSSWALK (text 40133, help 40134)
  - separator
  - item lndcROUNDABOUTADDRUMBLESTRIPS (text 40244, help 40228)
  - item lndcROUNDABOUTREMOVERUMBLESTRIPS (text 40245, help 40229)
  - separator
  - item lndcROUNDABOUTADDSPEEDSTRIPING (text 40268, help 40264)
  - item lndcROUNDABOUTREMOVESPEEDSTRIPING (text 40269, help 40265)
  - separator
  - item lndcROUNDABOUTPREVIOUSREGION (text 5645, help 1069)
  - item lndcROUNDABOUTNEXTREGION (text 1066, help 1070)
  - item lndcROUNDABOUTPREVIOUSSIGHTLINE (text 1067, help 1071)
  - item lndcROUNDABOUTNEXTSIGHTLINE (text 1068, help 1073)
  - separator
  - item lndcROUNDABOUTREFRESH (text 40717, help 40718)
- dialog item lndcDRIVETEMPLATES (text 36059)
- separator
- submenu reference lndcEDITSUB (text 40341, help 40342)
  - submenu lndcEDITSUB (text 40341, help 40342)
  - item lndcEDITMOVE (text 36046)
  - item lndcEDITROTATE (text 36047)
  - item lndcEDITCOPY (text 36048)
  - item lndcEDITEXPLODE (text 36049)
  - item lndcEDITDELETE (text 36050)
  - item lndcGRIPEDIT (text 40343, help 40344)
- separator
- dialog item lndcANIMATE (text 36057)
- dialog item lndcDESIGNCHECK (text 40145, help 40146)
- dialog item lndcPATHORADRAWINGEXPLORER (image lndcDRAWINGEXPLORER; text 36006)
- dialog item lndcPATHPROPERTIES (transparent; text 36007)
- separator
- submenu reference lndcUTILITIESSUB (text 36079)
  - submenu lndcUTILITIESSUB (text 36079)
  - item lndcPURGEPATHORA (image none; text 36080)
  - item lndcREPAIRPATHORA (image none; text 36081)
  - separator
  - item lndcIMPORTPATHORADATA (image none; text 36082)
  - item lndcEXPORTPATHORADATA (image none; text 36083)
- separator
- submenu reference lndcQZUSERASSISTANCESUB (text 36087)
  - submenu lndcQZUSERASSISTANCESUB (text 36087)
  - item lndcQZUSERASSISTANCE (transparent; text 36087)
  - separator
  - separator
  - item lndcABOUTPATHORA (image lndcABOUT; text 36090)
- dialog item lndcVIDEOTUTORIAL (transparent; text 36091)
)rows";

// A toolbar's rows stand at the level of its head and run until the next head; they are not
// indented below it. A flyout names the toolbar it opens by that head's id, so renaming one means
// renaming the other. The toolbars opened from the main one are at level 2, and the two opened
// from lndcSWEPTPATHTOOLS, lndcVIEW and lndcDRIVEAUTOBEARING, are at level 3. The order of the
// heads need not follow the order of the flyouts.
const char kToolbarOutline[] = R"rows(
- toolbar lndcMAIN (command none; text 36001)
- button lndcPATHORASETTINGS (text 36003)
- button lndcPATHORASYSTEMSETTINGS (text 36004)
- button lndcPATHORADRAWINGSETTINGS (text 36005)
- separator
- flyout lndcSWEPTPATHTOOLS (text 40107)
- flyout lndcPARKINGTOOLS (text 36060)
- flyout lndcROUNDABOUTTOOLS (text 40076)
- button lndcDRIVETEMPLATES (text 36059)
- separator
- flyout lndcEDITTOOLS (text 40341)
- separator
- button lndcANIMATE (text 36057)
- button lndcDESIGNCHECK (text 40145)
- button lndcPATHORADRAWINGEXPLORER (text 36006)
- button lndcPATHPROPERTIES (text 36007)
- separator
- button lndcQZUSERASSISTANCE (text 36087)
- button lndcVIDEOTUTORIAL (text 36091)
  - toolbar lndcSWEPTPATHTOOLS (command ._-TOOLBAR SHOW; text 40107, help 40108)
  - separator
  - button lndcLIBRARY (text 36023)
  - button lndcREPORTWIZARD (text 36009)
  - flyout lndcVIEW (text 36010)
  - separator
  - button lndcDRIVEAUTO (text 36024)
  - flyout lndcDRIVEAUTOBEARING (text 36025)
  - button lndcDRIVEMANUAL (text 36035)
  - button lndcDRIVEFOLLOW (text 36036)
  - button lndcDRIVEGUIDED (text 36037)
  - button lndcSCRIPTEDIT (text 36038)
  - button lndcDRIVEPARK (text 36039)
  - button lndcDRIVEVERTICALCLEARANCE (text 36040)
  - separator
  - button lndcPATHDELETELASTTARGET (text 36054)
  - separator
  - button lndcPLACEOUTLINE (text 36056)
  - button lndcINSERTPROFILE (text 36058)
  - button lndcINSERTGRAPH (text 36094)
  - separator
  - button lndcINSERTGROUNDCONFLICT (text 41215)
    - toolbar lndcVIEW (command ._-TOOLBAR SHOW; text 36010)
    - separator
    - button lndcVIEWRESETROTATION (text 36016)
    - button lndcVIEWROTATELEFT (text 36018)
    - button lndcVIEWROTATERIGHT (text 36019)
    - button lndcVIEWAUTOROTATE (text 36017)
    - button lndcVIEWAUTOPAN (text 36014)
    - button lndcVIEWZOOMIN (text 36012)
    - button lndcVIEWZOOMOUT (text 36013)
    - separator
    - button lndcVIEWSHOWBODIES (text 36020)
    - button lndcVIEWSHOWCHASSIS (text 36021)
    - button lndcVIEWSHOWALL (text 36022)
    - toolbar lndcDRIVEAUTOBEARING (text 36025)
    - separator
    - button lndcDRIVEAUTOBEARING30 (text 36027)
    - button lndcDRIVEAUTOBEARING45 (text 36028)
    - button lndcDRIVEAUTOBEARING60 (text 36029)
    - button lndcDRIVEAUTOBEARING90 (text 36030)
    - separator
    - button lndcDRIVEAUTOBEARING120 (text 36031)
    - button lndcDRIVEAUTOBEARING135 (text 36032)
    - button lndcDRIVEAUTOBEARING150 (text 36033)
    - button lndcDRIVEAUTOBEARING180 (text 36034)
  - toolbar lndcEDITTOOLS (command ._-TOOLBAR SHOW; text 40341, help 40342)
  - separator
  - button lndcEDITMOVE (text 36046)
  - button lndcEDITROTATE (text 36047)
  - button lndcEDITCOPY (text 36048)
  - button lndcEDITEXPLODE (text 36049)
  - button lndcEDITDELETE (text 36050)
  - button lndcGRIPEDIT (text 40343)
  - toolbar lndcROUNDABOUTTOOLS (command ._-TOOLBAR SHOW; text 40076, help 40085)
  - separator
  - button lndcROUNDABOUTSTANDARDEXPLORER (text 40092)
  - button lndcROUNDABOUTREPORT (text 40077)
  - separator
  - button lndcROUNDABOUTCREATE (text 40079)
  - button lndcROUNDABOUTEDIT (text 40109)
  - separator
  - button lndcROUNDABOUTADDAPPROACH (text 40115)
  - button lndcROUNDABOUTREMOVEAPPROACH (text 40117)
  - separator
  - button lndcROUNDABOUTADDSLIPLANE (text 41880)
  - button lndcROUNDABOUTREMOVESLIPLANE (text 41882)
  - separator
  - button lndcROUNDABOUTADDSPLITTERISLAND (text 40257)
  - button lndcROUNDABOUTREMOVESPLITTERISLAND (text 40259)
  - separator
  - button lndcROUNDABOUTADDCROSSWALK (text 40119)
  - button lndcROUNDABOUTREMOVECROSSWALK (text 40133)
  - separator
  - button lndcROUNDABOUTADDRUMBLESTRIPS (text 40244)
  - button lndcROUNDABOUTREMOVERUMBLESTRIPS (text 40245)
  - separator
  - button lndcROUNDABOUTADDSPEEDSTRIPING (text 40268)
  - button lndcROUNDABOUTREMOVESPEEDSTRIPING (text 40269)
  - separator
  - button lndcROUNDABOUTPREVIOUSREGION (text 5645)
  - button lndcROUNDABOUTNEXTREGION (text 1066)
  - button lndcROUNDABOUTPREVIOUSSIGHTLINE (text 1067)
  - button lndcROUNDABOUTNEXTSIGHTLINE (text 1068)
  - separator
  - button lndcROUNDABOUTREFRESH (text 40717)
  - toolbar lndcPARKINGTOOLS (command ._-TOOLBAR SHOW; text 36060)
  - separator
  - button lndcPARKINGSTANDARDEXPLORER (text 36061)
  - button lndcPARKINGREPORT (text 36062)
  - separator
  - button lndcNEWPARKINGROW (text 36063)
  - button lndcPARALLELPARKINGROW (text 36064)
  - button lndcCREATEACCESSROAD (text 36065)
  - button lndcCREATEACCESSROADFROMLINE (text 36066)
  - separator
  - button lndcPARKINGROWEDIT (text 36067)
  - button lndcPARKINGBAYEDIT (text 36068)
  - button lndcPARKINGISLANDEDIT (text 36069)
  - separator
  - button lndcPARKINGROWJOIN (text 36075)
  - button lndcPARKINGROWEXTEND (text 36076)
  - button lndcPARKINGROWVERTEXADD (text 36077)
)rows";

// Here the indentation is real nesting: a button inside a row panel's row is at level 5, and one
// inside a split button there at level 6. Only the id ties a button to its menu item; the text may
// differ, as for lndcDRIVEAUTO, which has 36024 in the menu and 36097 here. A row with nothing
// below it, such as the one after lndcPARKINGREPORT, is still a row of the table and needs its
// line.
const char kRibbonOutline[] = R"rows(
- start
- tab (text 800)
  - panel (text 809)
    - row
      - spacer
      - row panel
        - row
          - large button lndcPATHORASETTINGS (text 36003)
    - panel break
    - row
      - small text button lndcPATHORASYSTEMSETTINGS (text 36004)
    - row
      - small text button lndcPATHORADRAWINGSETTINGS (text 36005)
    - row
      - small text button lndcEXPORTPATHORADATA (text 36083)
    - row
      - small text button lndcIMPORTPATHORADATA (text 36082)
    - row
      - small text button lndcPURGEPATHORA (text 36080)
    - row
      - small text button lndcREPAIRPATHORA (text 36081)
  - panel (text 801)
    - row
      - row panel
        - row
          - large split button
            - button lndcDRIVEAUTO (text 36097)
            - button lndcDRIVEAUTOBEARING (text 36105)
            - button lndcDRIVEAUTOBEARING30 (text 36098)
            - button lndcDRIVEAUTOBEARING45 (text 36028)
            - button lndcDRIVEAUTOBEARING60 (text 36029)
            - button lndcDRIVEAUTOBEARING90 (text 36030)
            - button lndcDRIVEAUTOBEARING120 (text 36031)
            - button lndcDRIVEAUTOBEARING135 (text 36032)
            - button lndcDRIVEAUTOBEARING150 (text 36033)
            - button lndcDRIVEAUTOBEARING180 (text 36034)
      - spacer
      - row panel
        - row
          - large button lndcDRIVEMANUAL (text 36106)
      - spacer
      - row panel
        - row
          - large button lndcDRIVEVERTICALCLEARANCE (text 36107)
      - spacer
      - row panel
        - row
          - large button lndcDRIVEGUIDED (text 36104)
      - spacer
      - row panel
        - row
          - large button lndcDRIVETEMPLATES (text 36096)
      - spacer
      - row panel
        - row
          - button lndcLIBRARY (text 36023)
        - row
          - button lndcREPORTWIZARD (text 36009)
        - row
          - button lndcPATHDELETELASTTARGET (text 36054)
      - spacer
      - row panel
        - row
          - button lndcPLACEOUTLINE (text 36056)
        - row
          - button lndcINSERTPROFILE (text 36058)
        - row
          - button lndcINSERTGRAPH (text 36094)
      - spacer
      - row panel
        - row
          - button lndcINSERTGROUNDCONFLICT (text 41215)
      - spacer
    - panel break
    - row
      - button lndcDRIVEFOLLOW (text 36036)
      - button lndcSCRIPTEDIT (text 36038)
      - button lndcDRIVEPARK (text 36039)
      - line separator
      - button lndcVIEWSHOWBODIES (text 36020)
      - button lndcVIEWSHOWCHASSIS (text 36021)
      - button lndcVIEWSHOWALL (text 36022)
  - panel (text 807)
    - row
      - row panel
        - row
          - large split button
            - button lndcNEWPARKINGROW (text 36099)
            - button lndcPARALLELPARKINGROW (text 36100)
      - row panel
        - row
          - button lndcPARKINGSTANDARDEXPLORER (text 36061)
        - row
          - button lndcPARKINGREPORT (text 36062)
        - row
      - spacer
      - row panel
        - row
          - button lndcCREATEACCESSROAD (text 36065)
        - row
          - button lndcCREATEACCESSROADFROMLINE (text 36066)
      - spacer
      - row panel
        - row
          - button lndcPARKINGROWEDIT (text 36067)
        - row
          - button lndcPARKINGBAYEDIT (text 36068)
        - row
          - button lndcPARKINGISLANDEDIT (text 36069)
      - row panel
        - row
          - button lndcPARKINGROWJOIN (text 36075)
        - row
          - button lndcPARKINGROWEXTEND (text 36076)
        - row
          - button lndcPARKINGROWVERTEXADD (text 36077)
    - panel break
  - panel (text 806)
    - row
      - row panel
        - row
          - large button lndcROUNDABOUTCREATE (text 36102)
      - row panel
        - row
          - button lndcROUNDABOUTSTANDARDEXPLORER (text 40092)
        - row
          - button lndcROUNDABOUTREPORT (text 40077)
        - row
          - button lndcROUNDABOUTEDIT (text 36103)
      - spacer
      - row panel
        - row
          - button lndcROUNDABOUTADDAPPROACH (text 40115)
          - button lndcROUNDABOUTREMOVEAPPROACH (text 40117)
        - row
          - button lndcROUNDABOUTADDSLIPLANE (text 41880)
          - button lndcROUNDABOUTREMOVESLIPLANE (text 41882)
        - row
          - button lndcROUNDABOUTADDSPLITTERISLAND (text 40257)
          - button lndcROUNDABOUTREMOVESPLITTERISLAND (text 40259)
      - row panel
        - row
          - button lndcROUNDABOUTADDCROSSWALK (text 40119)
          - button lndcROUNDABOUTREMOVECROSSWALK (text 40133)
        - row
          - button lndcROUNDABOUTADDRUMBLESTRIPS (text 40244)
          - button lndcROUNDABOUTREMOVERUMBLESTRIPS (text 40245)
        - row
          - button lndcROUNDABOUTADDSPEEDSTRIPING (text 40268)
          - button lndcROUNDABOUTREMOVESPEEDSTRIPING (text 40269)
      - row panel
        - row
          - button lndcROUNDABOUTPREVIOUSREGION (text 5645)
          - button lndcROUNDABOUTNEXTREGION (text 1066)
        - row
          - button lndcROUNDABOUTPREVIOUSSIGHTLINE (text 1067)
          - button lndcROUNDABOUTNEXTSIGHTLINE (text 1068)
        - row
          - button lndcROUNDABOUTREFRESH (text 40717)
  - panel break
  - panel (text 812)
    - row
      - row panel
        - row
          - large button lndcDESIGNCHECK (text 40145)
          - large button lndcANIMATE (text 36057)
      - row panel
        - row
          - button lndcPATHORADRAWINGEXPLORER (text 36006)
        - row
          - button lndcPATHPROPERTIES (text 36007)
  - panel (text 811)
    - row
      - row panel
        - row
          - large button lndcQZUSERASSISTANCE (text 36087)
      - row panel
        - row
          - button lndcVIDEOTUTORIAL (text 36091)
        - row
          - button lndcABOUTPATHORA (text 36090)
    - panel break
    - row
      - small text button lndcPATHORAINTRODUCTION (text 36002)
- end
)rows";

// What one outline line says a table row must hold. The texts are narrow strings, so the table's
// UTF-16 texts go through U8 before they are compared. The defaults fit a row without details: not
// transparent, and both ids 0 until the reader sets them.
struct OutlineRow {
  int32_t Section = 0;
  std::set<int32_t> Kinds;  // a button that may open a dialog or not has two
  int32_t Level = 0;
  std::string Id, Image, Command;
  // Cleared where the outline doesn't state the value, so that the comparison leaves that field
  // out instead of expecting an empty text.
  bool CheckImage = true, CheckCommand = true;
  int32_t Transparent = 0, NameId = 0, HelpId = 0;
};

// Ties an outline's wording to the row kinds it may stand for. Each section passes its own list,
// because the same word means different kinds in different places: "button" is a toolbar kind in
// one outline and a small ribbon button in another.
struct KindWords {
  const char* Words;
  std::set<int32_t> Kinds;
};

// The rows of one section's outline; `levelOfTop` is the level of an
// unindented line.
std::vector<OutlineRow> ReadOutline(const char* outline, int32_t section, int32_t levelOfTop,
                                    std::vector<KindWords> words) {
  // The longest words first: "panel break" is not a panel named "break".
  std::sort(words.begin(), words.end(),
            [](const KindWords& a, const KindWords& b) { return std::strlen(a.Words) > std::strlen(b.Words); });
  // One entry for each non-empty line, in the order of the lines. The caller depends on that
  // order, as it matches entries to table rows by position alone.
  std::vector<OutlineRow> rows;
  std::istringstream lines(outline);
  std::string line;
  while (std::getline(lines, line)) {
    // Each raw string begins with a line break right after its opening parenthesis, so the first
    // line read is empty and must not become a row.
    if (line.empty()) continue;
    // The position of the dash is also the width of the indentation, so every line that isn't
    // empty must have its "- " and be indented with spaces.
    const size_t dash = line.find("- ");
    std::string head = line.substr(dash + 2), details;
    if (const size_t open = head.find(" ("); open != std::string::npos) {
      // Takes the text between the parentheses: 2 characters for " (" and 1 for the closing ")"
      // go, which makes 3. For "item lndcDRIVEAUTO (text 36024)" the size is 31 and open is 18, so
      // 31 - 18 - 3 = 10 characters remain, "text 36024". The line must end with the parenthesis,
      // or its last character is lost.
      details = head.substr(open + 2, head.size() - open - 3);
      head = head.substr(0, open);
    }
    OutlineRow row;
    row.Section = section;
    // Two spaces make one level. In the menu, where the top is level 1, lndcVIEWZOOMIN is indented
    // by 6 and gets 1 + 3 = 4.
    row.Level = levelOfTop + static_cast<int32_t>(dash / 2);
    std::string kindWords;
    for (const KindWords& w : words) {
      // The words must be the whole head, as with "separator", or be followed by a space and the
      // id. Because the longer words are tried first, "submenu reference lndcVIEWSUB" is not taken
      // for a submenu with the id "reference lndcVIEWSUB".
      if (head == w.Words || head.rfind(std::string(w.Words) + " ", 0) == 0) {
        row.Kinds = w.Kinds;
        kindWords = w.Words;
        // Skips the words and the one space after them: "dialog item" is 11 characters long, so
        // the id of "dialog item lndcANIMATE" starts at 12. A line that has only the words gives
        // an empty id.
        row.Id = head.size() > kindWords.size() ? head.substr(kindWords.size() + 1) : "";
        break;
      }
    }
    // An ASSERT can't be used here, since it returns without a value and this function returns the
    // rows. A line with unknown words is reported and still added with no kinds, so the lines
    // after it keep their positions.
    EXPECT_FALSE(kindWords.empty()) << line;
    const bool separator = kindWords == "separator" || kindWords == "line separator";
    if (section == kMenuSectionRibbon) {
      // Both checks stay on for the ribbon, so a ribbon row that carried an image or a command of
      // its own would fail the comparison.
      row.Image = row.Command = "";
    } else {
      // The defaults must be set before the details are read, because a detail overwrites its
      // default. For lndcMAIN the toolbar command set below is replaced by "command none".
      row.Image = row.Command = row.Id;
      // A separator's line has no details, so its name id has to come from here; the help id then
      // follows from the general rule as 36000 + 2000 = 38000.
      row.NameId = separator ? 36000 : 0;
      if (kindWords == "submenu reference") row.Command = "";
      if (kindWords == "toolbar") row.Command = "._-TOOLBAR SHOW";
      // What a button shows and starts is its menu row's; a flyout starts nothing.
      if (kindWords == "button") row.CheckImage = row.CheckCommand = false;
      // Only the command is left out for a flyout. Its image is still expected to be its id.
      if (kindWords == "flyout") row.CheckCommand = false;
    }
    std::istringstream parts(details);
    std::string part;
    bool helpGiven = false;
    // Each detail is known by its first word, so their order in the parentheses is free. A line
    // without details has an empty text here and the loop doesn't run.
    while (std::getline(parts, part, ';')) {
      // Splitting at ';' leaves the space that followed it on every part but the first, and the
      // tests below look at the very start of the part.
      if (part[0] == ' ') part.erase(0, 1);
      if (part == "transparent") {
        row.Transparent = 1;
      } else if (part.rfind("command ", 0) == 0) {
        // 8 is the length of "command ", and the rest is taken whole, inner spaces included, so
        // "._-TOOLBAR SHOW" survives. The word "none" is the way to write an empty text.
        row.Command = part == "command none" ? "" : part.substr(8);
      } else if (part.rfind("image ", 0) == 0) {
        row.Image = part == "image none" ? "" : part.substr(6);
      } else if (part.rfind("text ", 0) == 0) {
        // std::stoi stops at the first character that is no digit, so "40105, help 40106" gives
        // 40105 here, and the help id is read separately from behind the comma.
        row.NameId = std::stoi(part.substr(5));
        if (const size_t help = part.find(", help "); help != std::string::npos) {
          // 7 is the length of ", help ". In "text 40105, help 40106" it is found at 10, and the
          // number starts at 17.
          row.HelpId = std::stoi(part.substr(help + 7));
          helpGiven = true;
        }
      } else {
        // A misspelt detail fails loudly. If it were skipped, the row would silently keep its
        // default and the outline would no longer say what is tested.
        ADD_FAILURE() << "unread detail \"" << part << "\" in " << line;
      }
    }
    // Done after the loop, when the name id is known wherever it stood in the details. The default
    // also applies to toolbar buttons: lndcROUNDABOUTPREVIOUSREGION has the help id 1069 in the
    // menu, but its button gives only text 5645 and so must have 7645. Ribbon rows keep 0.
    if (section != kMenuSectionRibbon && !helpGiven) row.HelpId = row.NameId + 2000;
    rows.push_back(row);
  }
  return rows;
}

// Builds one list from the three outlines and compares it with the table index by index. The
// sections must be appended in the table's order, menu, toolbars, ribbon, as nothing but the
// position links an outline line to its row.
TEST(MenuTableRows, EveryRowIsTheOneTheOutlineGives) {
  std::vector<OutlineRow> expected = ReadOutline(kMenuOutline, kMenuSectionMenu, 1,
                                                 {{"top row", {kMenuItem}},
                                                  {"item", {kMenuItem}},
                                                  {"dialog item", {kMenuDialogItem}},
                                                  {"separator", {kMenuSeparator}},
                                                  {"submenu reference", {kMenuItem}},
                                                  {"submenu", {kMenuSubmenu}}});
  // "button" allows both toolbar kinds because the outline doesn't say whether a button opens a
  // dialog; either passes.
  for (OutlineRow& row : ReadOutline(kToolbarOutline, kMenuSectionToolbars, 1,
                                     {{"toolbar", {kToolbarHidden}},
                                      {"button", {kToolbarButton, kToolbarDialogButton}},
                                      {"flyout", {kToolbarFlyout}},
                                      {"separator", {kToolbarSeparator}}}))
    expected.push_back(row);
  // The ribbon's unindented lines are level 0, where those of the menu and the toolbars are level
  // 1.
  for (OutlineRow& row : ReadOutline(kRibbonOutline, kMenuSectionRibbon, 0,
                                     {{"start", {kRibbonStart}},
                                      {"end", {kRibbonEnd}},
                                      {"tab", {kRibbonTab}},
                                      {"panel", {kRibbonPanel}},
                                      {"panel break", {kRibbonPanelBreak}},
                                      {"row", {kRibbonRow}},
                                      {"row panel", {kRibbonRowPanel}},
                                      {"spacer", {kRibbonSpacer}},
                                      {"line separator", {kRibbonLineSeparator}},
                                      {"button", {kRibbonSmallButton, kRibbonSmallButtonToo}},
                                      {"small text button", {kRibbonSmallTextButton}},
                                      {"large button", {kRibbonLargeButton}},
                                      {"split button", {kRibbonSplitButton}},
                                      {"large split button", {kRibbonLargeSplitButton}}}))
    expected.push_back(row);
  // This has to stop the test, as the loop below indexes the list up to kMenuTableRows and a
  // shorter list would be read past its end. It also catches a forgotten line before it shifts
  // every later comparison by one.
  ASSERT_EQ(expected.size(), static_cast<size_t>(kMenuTableRows));
  for (int32_t i = 0; i < kMenuTableRows; ++i) {
    const MenuEntry& row = kMenuTable[i];
    const OutlineRow& want = expected[i];
    // Names the row by its index and by the id the outline expects. When many rows in a run fail,
    // the first one is usually where a line is missing or out of place.
    SCOPED_TRACE("row " + std::to_string(i) + " " + want.Id);
    EXPECT_EQ(row.Section, want.Section);
    EXPECT_TRUE(want.Kinds.count(row.Kind)) << "kind " << row.Kind;
    EXPECT_EQ(row.Level, want.Level);
    EXPECT_EQ(U8(row.Id), want.Id);
    // Without this condition every toolbar button would fail, since the reader filled in its id as
    // the image while the table leaves the image to the menu row.
    if (want.CheckImage) {
      EXPECT_EQ(U8(row.Image), want.Image);
    }
    if (want.CheckCommand) {
      EXPECT_EQ(U8(row.Command), want.Command);
    }
    // Checked for every row, buttons included. The toolbar button lndcREPORTWIZARD must be 0
    // although the menu item of the same id is transparent, because its outline line doesn't say
    // so.
    EXPECT_EQ(row.Transparent, want.Transparent);
    EXPECT_EQ(row.NameId, want.NameId);
    EXPECT_EQ(row.HelpId, want.HelpId);
  }
  // The end row has no line in the outlines, so it is checked apart from the loop.
  EXPECT_EQ(kMenuTable[kMenuTableRows].Section, kMenuSectionEnd);
}

}  // namespace
