#pragma once
// Interactive object commands started by the engine (slot 514).
#include <cstdint>

#include "Slots.h"

// Until the object jigs run their steps here: path edits (4010-4082) are
// left to the path edit command (-10, nothing ran); any other sub-command
// has no interactive service (-11), so the command that asked drops its new
// object.
int32_t _impStartInteractiveCommandInHost(DrawingSettings* settings, CorvaldCadEntity* object, int32_t subCommand);
