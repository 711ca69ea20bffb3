#pragma once
// The two halves of the CLAY start around the first registration of the
// engine modules (InitialiseCLAYModule runs them).
#include <cstdint>

#include "Slots.h"

// Folders, the measurement system and driving side of the user's locale,
// the system defaults, the user ini (which may move the ini folder), the
// event log, the system settings and the autoload list, and the missing
// default reporting styles. 1.
int32_t PrepareClayStart(GlobalVariables* record);

// After the modules registered: the access test of the user ini (-1 when it
// cannot be written), the documents folder when the settings are kept there
// (-1 when it cannot be made), the default drawing settings from the
// settings export file (without pools) and the four default main reports
// when it brought none, then the autoload of every library type. 1 or -1.
int32_t CompleteClayStartSteps(GlobalVariables* record);
