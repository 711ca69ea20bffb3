#pragma once
// The progress of a long operation on the host's status bar: the caller owns
// a control record, which the services fill; the meter moves in steps of 2 %.
#include <cstdint>
#include <string>

struct KovexProgressBarControlData {
  int32_t First;         // free for the caller (a counting flag)
  int32_t TotalSteps;    // set by the caller
  int32_t StepsDone;
  int32_t LastPosition;  // 0-50, the meter's position / 2
};

// The host's status-bar progress meter: started with a text and a range,
// set to a position, and the status bar put back. Each call may be null.
struct HostProgressMeter {
  void (*Start)(const std::u16string& text, int32_t low, int32_t high);
  void (*SetPosition)(int32_t position);
  void (*Restore)();
};
// The meter the services drive in place of the host's status bar (a member
// left null: the host's own).
void SetHostProgressMeter(const HostProgressMeter& meter);

// Zeroes the control and starts the meter with the text and the range 0-100;
// nothing with a null control. 1.
int32_t _impInitalizeHostProgressBar(KovexProgressBarControlData* control, const char16_t* text);
// The same with a text of the user-interface module (up to 200 characters).
int32_t _impInitalizeHostProgressBarFromResourceId(KovexProgressBarControlData* control, int32_t textId);
// Adds the steps; the meter moves when the position (steps done x 50 / total)
// changed. A total of 0 or less leaves the meter as it is. 1.
int32_t _impUpdateHostProgressBar(KovexProgressBarControlData* control, int32_t stepsToAdd);
// Zeroes the control and puts the status bar back. 1.
int32_t _impCloseHostProgressBar(KovexProgressBarControlData* control);
