#pragma once
// The mouse cursor. Headless there is nothing to show; the services still keep
// which cursor is current so that callers can restore it.
#include "platform/platform.h"

namespace platform {

// The standard wait cursor.
PLATFORM_API CursorHandle WaitCursor();
// Makes the cursor current; returns the one that was current.
PLATFORM_API CursorHandle SetCursor(CursorHandle cursor);
PLATFORM_API CursorHandle CurrentCursor();

}  // namespace platform
