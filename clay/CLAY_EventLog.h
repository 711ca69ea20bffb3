#pragma once
// The event log, the trace switches and the nesting wait cursor. EventLog and
// the cursor functions are slots (Slots.h).
#include <cstdint>

#include "Slots.h"

// Trace output: silent in this system, kept so that callers can say what they
// would trace.
void debugPrintf(const char16_t* text);
void debugPrintfIndent(bool raise);
void debugPrintfOff();
void debugPrintfOn();
