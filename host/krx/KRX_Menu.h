#pragma once
// Loading the extension's menu into the host: requests only raise a flag,
// and the check after the current command rewrites the menu file when it is
// missing or stale (another interface language or version, renewed icon
// libraries, a forced rebuild) and loads it as the menu group "PATHORA".
// Nothing here runs in a console host or a host started with "-pl".
#include <cstdint>
#include <string>

int32_t _impLoadCADMenu();
int32_t _impUnLoadCADMenu();
int32_t _impShowSweptonToolBar();
int32_t _impShowSweptonRibbon(bool forceRebuild);

// The check and rebuild, from the dispatcher's tidy-up: 1, or -1 in a
// console host or with "-pl".
int32_t PostCommandCheckAndUpdateCADMenu(bool forceUpdate);
// Copies the icon libraries beside the menu file when they are missing or
// differ from the module folder's (or always, forced): 1 when one was copied.
int32_t CheckMenuIconFile(bool forceUpdate);
// The menu file's name (also stored in the record with its language).
int32_t BuildMenuFileName(std::u16string* menuFileName);
// The loaded menu's id (from the file's id line), its pull-down location
// ("P<n>") and whether the host has the group loaded.
int32_t GetLoadedMenuDetails(std::u16string* menuId, std::u16string* menuLocation, bool* menuLoaded);
// The id the menu file must carry: locale code, blank, version, " Dark".
int32_t GetRequiredMenuDetails(std::u16string* menuId, bool darkTheme);
// Writes the menu file through a temporary file beside it: 1, or -1 with the
// old file kept when it cannot be written.
int32_t BuildCADMenu(const std::u16string& menuFileName, const std::u16string& menuId, bool darkTheme);
// Makes the product's ribbon tab the active one: 1 (also without a ribbon),
// -1 in a console host or with "-pl".
int32_t MakeSweptonTabInKovexRibbonActive();
