#pragma once
// The menu item table: every entry the extension adds to the host's user
// interface (the pull-down menu with its submenus, the toolbars with their
// flyouts and the ribbon tab with its panels), in the order the menu file
// writer walks it. Nothing changes it at run time.
#include <cstdint>

enum MenuSection : int32_t {
  kMenuSectionEnd = -1,
  kMenuSectionRibbon = 0,
  kMenuSectionToolbars = 2,
  kMenuSectionMenu = 3,
};

// Kinds of the pull-down menu's rows.
enum MenuKind : int32_t {
  kMenuItem = 0,       // an item; followed by a submenu head, the reference to that submenu
  kMenuSeparator = 5,
  kMenuSubmenu = 6,    // submenu head, one level below its reference
  kMenuDialogItem = 7, // an item that opens a dialog
};

// Kinds of the toolbars' rows.
enum ToolbarKind : int32_t {
  kToolbarHidden = 1,  // toolbar head, hidden at first
  kToolbarShown = 2,   // toolbar head, shown at first
  kToolbarButton = 3,
  kToolbarFlyout = 4,  // shows the toolbar whose head has the same id
  kToolbarSeparator = 5,
  kToolbarDialogButton = 7,
};

// Kinds of the ribbon's rows.
enum RibbonKind : int32_t {
  kRibbonTab = 8,
  kRibbonPanel = 9,
  kRibbonEnd = 10,
  kRibbonSmallButton = 11,
  kRibbonLineSeparator = 12,
  kRibbonRow = 13,
  kRibbonPanelBreak = 14,
  kRibbonStart = 15,
  kRibbonRowPanel = 16,
  kRibbonSmallButtonToo = 17,
  kRibbonSmallTextButton = 18,
  kRibbonLargeButton = 20,
  kRibbonSpacer = 21,
  kRibbonSplitButton = 22,
  kRibbonLargeSplitButton = 23,
};

struct MenuEntry {
  int32_t Section;
  int32_t Kind;
  int32_t Level;            // 1 for the top of the menu and the toolbars; 0 for the ribbon's tab
  const char16_t* Image;    // base name in the icon libraries, empty for none
  int32_t Transparent;      // 1: may start inside another command
  const char16_t* Id;       // element id of the menu file
  int32_t NameId;           // message id of the shown name
  int32_t HelpId;           // message id of the help text
  const char16_t* Command;  // command text of the macro, empty for none
};

inline constexpr int32_t kMenuRows = 139;
inline constexpr int32_t kToolbarRows = 122;
inline constexpr int32_t kRibbonRows = 185;
inline constexpr int32_t kMenuTableRows = kMenuRows + kToolbarRows + kRibbonRows;
// The rows and the end row.
extern const MenuEntry kMenuTable[kMenuTableRows + 1];
