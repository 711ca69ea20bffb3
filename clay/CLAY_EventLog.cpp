#include "clay/CLAY_EventLog.h"

#include <cstdio>

#include "clay/CLAY_Text.h"
#include "platform/clock.h"
#include "platform/cursor.h"
#include "platform/files.h"
#include "platform/text.h"

namespace {

// The nesting wait cursor is process-wide.
int32_t waitCursorLevel = 0;
platform::CursorHandle cursorBeforeWait = nullptr;

}  // namespace

// Set by the object enabler's core start; until then the cursor only counts.
extern bool WaitCursorEnabled;

int32_t EventLog(const char* file, int32_t line, const char16_t* text0, const char16_t* text1,
                 const char16_t* text2, const char16_t* text3) {
  if (!Settings || !Settings->EventLogEnabled || !Settings->EventLogPath[0]) return -1;
  const platform::SystemTime now = platform::UtcNow();
  char time[32];
  std::snprintf(time, sizeof time, "%02d:%02d:%02d.%03d", now.Hour, now.Minute, now.Second, now.Milliseconds);
  std::u16string entry = WidenBytes(time) + u"," + WidenBytes(file) + u"," + DecimalText(line) + u",";
  // The line ends after the last data text the caller gave.
  const char16_t* data[4] = {text0, text1, text2, text3};
  int32_t count = 4;
  while (count > 0 && !data[count - 1]) --count;
  for (int32_t i = 0; i < count; ++i) entry += std::u16string(u",") + (data[i] ? data[i] : u"");
  entry += u"\r\n";
  return platform::AppendToFile(Settings->EventLogPath, platform::Utf16ToUtf8(entry)) ? 1 : -1;
}

void debugPrintf(const char16_t*) {}

void debugPrintfIndent(bool raise) {
  if (!Settings) return;
  if (raise)
    ++Settings->TraceIndent;
  else if (Settings->TraceIndent > 0)
    --Settings->TraceIndent;
}

void debugPrintfOff() {
  if (Settings) ++Settings->TraceOff;
}

void debugPrintfOn() {
  if (Settings && Settings->TraceOff > 0) --Settings->TraceOff;
}

int32_t HourGlassCursorOn() {
  if (WaitCursorEnabled && waitCursorLevel == 0) cursorBeforeWait = platform::SetCursor(platform::WaitCursor());
  ++waitCursorLevel;
  return 1;
}

int32_t HourGlassCursorOff() {
  if (!WaitCursorEnabled || waitCursorLevel <= 0) return 1;
  if (--waitCursorLevel == 0) platform::SetCursor(cursorBeforeWait);
  return 1;
}
