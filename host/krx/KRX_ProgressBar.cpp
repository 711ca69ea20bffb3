/*
 * Drives one meter shared by the callers: each function set in it is used, and the host's own
 * status bar call stands in for a null one. Starting zeroes the caller's record, so TotalSteps has
 * to be set after the start; until then updates only add up steps.
 */
#include "host/krx/KRX_ProgressBar.h"

#include <algorithm>
#include <climits>

#include "Slots.h"
#include "kovex/kved.h"

namespace {

constexpr int32_t kResourceTextChars = 200;

HostProgressMeter meter{};

}  // namespace

void SetHostProgressMeter(const HostProgressMeter& given) { meter = given; }

int32_t _impInitalizeHostProgressBar(KovexProgressBarControlData* control, const char16_t* text) {
  if (!control) return 1;
  *control = KovexProgressBarControlData{};
  if (meter.Start)
    meter.Start(text ? text : u"", 0, 100);
  else
    kvedSetStatusBarProgressMeter(text ? text : u"", 0, 100);
  return 1;
}

int32_t _impInitalizeHostProgressBarFromResourceId(KovexProgressBarControlData* control, int32_t textId) {
  char16_t text[kResourceTextChars + 1] = {};
  GetString(textId, text, kResourceTextChars + 1, nullptr, nullptr, nullptr, nullptr);
  return _impInitalizeHostProgressBar(control, text);
}

int32_t _impUpdateHostProgressBar(KovexProgressBarControlData* control, int32_t stepsToAdd) {
  if (!control) return 1;
  // Added in 64 bits and clamped, so a large step count can't overflow the 32-bit field.
  control->StepsDone = static_cast<int32_t>(
      std::clamp<int64_t>(int64_t{control->StepsDone} + stepsToAdd, INT32_MIN, INT32_MAX));
  if (control->TotalSteps <= 0) return 1;
  // With 200 steps in total, 30 done give 30 * 50 / 200 = 7 and the meter shows 14; it next moves
  // at 32 steps, to 16. Overshoot stops at 50, shown as 100.
  const int64_t position = std::clamp<int64_t>(int64_t{control->StepsDone} * 50 / control->TotalSteps, 0, 50);
  if (position != control->LastPosition) {
    control->LastPosition = static_cast<int32_t>(position);
    if (meter.SetPosition)
      meter.SetPosition(control->LastPosition * 2);
    else
      kvedSetStatusBarProgressMeterPos(control->LastPosition * 2);
  }
  return 1;
}

int32_t _impCloseHostProgressBar(KovexProgressBarControlData* control) {
  if (control) *control = KovexProgressBarControlData{};
  if (meter.Restore)
    meter.Restore();
  else
    kvedRestoreStatusBar();
  return 1;
}
