#pragma once
// The event log, the trace switches, the nesting wait cursor and the
// please-wait indicator. EventLog, DebugEventLog, LogDLLFuncNotDefined, the
// cursor and the please-wait functions are slots (Slots.h).
#include <cstdint>

#include "Slots.h"

// Trace output: silent in this system, kept so that callers can say what they
// would trace.
void debugPrintf(const char16_t* text);
// Test hook: when set, it receives every trace line that debugPrintfOff does
// not suppress (the trace itself has no output).
using DebugTraceHook = void (*)(const char16_t* text);
void SetDebugTraceHook(DebugTraceHook hook);
void debugPrintfIndent(bool raise);
void debugPrintfOff();
void debugPrintfOn();

// Starts a new log at the CLAY start: the previous log.csv becomes
// lastlog.csv, and the new one begins with the header line and six lines on
// the host and the build. -1 when logging is off.
int32_t InitialiseEventLog();

// The header line of every new log.
inline constexpr char16_t kEventLogHeader[] = u"Time, File,Line,Debug,Data 1,Data 2,Data 3,Data 4";
