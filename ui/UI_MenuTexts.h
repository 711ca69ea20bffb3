#pragma once
#include <cstdint>

// The text of a name or help id of the menu, toolbars and ribbon; null for
// any other id.
const char16_t* FindMenuText(int32_t id);
