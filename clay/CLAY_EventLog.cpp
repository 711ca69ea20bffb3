#include "clay/CLAY_EventLog.h"

#include <cstdio>

#include "clay/CLAY_Text.h"
#include "platform/clock.h"
#include "platform/cursor.h"
#include "platform/files.h"
#include "platform/text.h"

namespace {

constexpr char kSource[] = "..\\clay\\CLAY_EventLog";

// The nesting wait cursor is process-wide.
int32_t waitCursorLevel = 0;
platform::CursorHandle cursorBeforeWait = nullptr;
bool waitCursorShown = false;  // whether the first level set the wait cursor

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

int32_t DebugEventLog(const char*, int32_t, const char16_t*, const char16_t*, const char16_t*, const char16_t*) {
  return 1;
}

int32_t LogDLLFuncNotDefined(const char* file, int32_t line, const char* function) {
  return EventLog(file, line, WidenBytes(function).c_str(), nullptr, nullptr, nullptr);
}

int32_t InitialiseEventLog() {
  if (!Settings || !Settings->EventLogEnabled) return -1;
  // Either step may fail: there may be no earlier log.
  platform::DeleteFile(Settings->LastEventLogPath);
  platform::MoveFile(Settings->EventLogPath, Settings->LastEventLogPath);
  platform::AppendToFile(Settings->EventLogPath, platform::Utf16ToUtf8(std::u16string(kEventLogHeader) + u"\r\n"));
  GlobalVariables* g = Settings;
  EventLog(kSource, 132, u"Host", g->HostProduct, DecimalText(g->HostProductCode).c_str(), nullptr);
  EventLog(kSource, 133, u"Host Name", g->HostDescription, nullptr, nullptr);
  EventLog(kSource, 134, u"Host Version", g->HostVersionText, nullptr, nullptr);
  EventLog(kSource, 137, u"Host Version", DecimalText(g->HostVersionMain).c_str(),
           DecimalText(g->HostVersionSub).c_str(), nullptr);
  EventLog(kSource, 138, u"Build Version", DecimalText(g->VersionMain).c_str(), DecimalText(g->VersionSub).c_str(),
           DecimalText(g->VersionBuild).c_str());
  EventLog(kSource, 139, u"Build Date", DecimalText(g->BuildDate).c_str(), nullptr, nullptr);
  return 1;
}

namespace {
DebugTraceHook traceHook = nullptr;
}  // namespace

void SetDebugTraceHook(DebugTraceHook hook) { traceHook = hook; }

void debugPrintf(const char16_t* text) {
  if (!traceHook || !text || (Settings && Settings->TraceOff > 0)) return;
  traceHook(text);
}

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
  if (waitCursorLevel == 0) {
    waitCursorShown = WaitCursorEnabled;
    if (waitCursorShown) cursorBeforeWait = platform::SetCursor(platform::WaitCursor());
  }
  ++waitCursorLevel;
  return 1;
}

// The level is lowered whether or not the cursor may change: On raises it in
// both cases, and a level left raised by calls made while the cursor was off
// would keep the wait cursor from ever showing once it is allowed again. The
// cursor is put back only by the level that set it.
int32_t HourGlassCursorOff() {
  if (waitCursorLevel <= 0) return 1;
  if (--waitCursorLevel == 0 && waitCursorShown) {
    platform::SetCursor(cursorBeforeWait);
    waitCursorShown = false;
  }
  return 1;
}

namespace {

// Where the please-wait indicator is shown: the interactive host layer when it
// offers one, else the user-interface module when it offers one, else nowhere.
enum class PleaseWaitTarget { Down, Host, UI, None };

PleaseWaitTarget PleaseWaitTargetNow() {
  if (!Settings || Settings->ModuleDown[kDownCLAY]) return PleaseWaitTarget::Down;
  if (CallableSlot<slot::HostShowPleaseWaitDialog>(Settings)) return PleaseWaitTarget::Host;
  if (CallableSlot<slot::UIKillPleaseWaitDialog>(Settings)) return PleaseWaitTarget::UI;
  return PleaseWaitTarget::None;
}

}  // namespace

int32_t ShowPleaseWaitDialog(WindowHandle owner, const char16_t* title, const char16_t* text, int32_t maximum,
                             int32_t allowCancel) {
  int32_t result = 1;
  switch (PleaseWaitTargetNow()) {
    case PleaseWaitTarget::Down: return kStatusNotAvailable;
    case PleaseWaitTarget::Host: result = HostShowPleaseWaitDialog(owner, title, text, maximum, allowCancel); break;
    case PleaseWaitTarget::UI: result = UIShowPleaseWaitDialog(owner, title, text, maximum, allowCancel); break;
    case PleaseWaitTarget::None: return 1;  // nothing is shown
  }
  if (result > 0) Settings->PleaseWaitOpen = 1;
  return result;
}

int32_t UpdatePleaseWaitDialog(int32_t count) {
  switch (PleaseWaitTargetNow()) {
    case PleaseWaitTarget::Down: return kStatusNotAvailable;
    case PleaseWaitTarget::Host: return HostUpdatePleaseWaitDialog(count);
    case PleaseWaitTarget::UI: return UIUpdatePleaseWaitDialog(count);
    case PleaseWaitTarget::None: break;
  }
  return 1;
}

int32_t KillPleaseWaitDialog() {
  const PleaseWaitTarget target = PleaseWaitTargetNow();
  if (target != PleaseWaitTarget::Down) Settings->PleaseWaitOpen = 0;
  switch (target) {
    case PleaseWaitTarget::Down: return kStatusNotAvailable;
    case PleaseWaitTarget::Host: return HostKillPleaseWaitDialog();
    case PleaseWaitTarget::UI: return UIKillPleaseWaitDialog();
    case PleaseWaitTarget::None: break;
  }
  return 1;
}

int32_t IsPleaseWaitDialogCancelling() {
  switch (PleaseWaitTargetNow()) {
    case PleaseWaitTarget::Down: return kStatusNotAvailable;
    case PleaseWaitTarget::Host: return HostIsPleaseWaitDialogCancelling();
    case PleaseWaitTarget::UI: return UIIsPleaseWaitDialogCancelling();
    case PleaseWaitTarget::None: break;
  }
  return 0;
}
