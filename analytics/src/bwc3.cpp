/*
 * Hands out registration and way point handles and, once recording is on, turns each call into one
 * line of text. The entry points share a single recorder, which holds the log, the initialised
 * flag and both handle counters. Handles advance whether or not lines are kept, and the
 * initialised flag is only reported: registration does not consult it.
 */
#include "analytics/bwc3.h"

#include <string>

namespace bwc3 {

namespace {

// The calls are kept only once a test has asked for them (ResetRecorder): a
// host session makes thousands of calls and nothing else reads them.
struct Recorder {
  bool recording = false;
  std::vector<std::u16string> calls;
  bool initialised = true;
  int32_t nextAddIn = 1;
  int32_t nextWaypoint = 1;
};

Recorder& State() {
  static Recorder recorder;
  return recorder;
}

// Widening char by char is enough here, since the text holds only ASCII digits and perhaps a minus
// sign.
std::u16string Decimal(int64_t value) {
  const std::string text = std::to_string(value);
  return std::u16string(text.begin(), text.end());
}

// A state without attributes still gets its brackets, as in "W S []"; with two it reads "W S
// [a=2:true, b=3:5]".
std::u16string Describe(const BWLWaypoint& waypoint) {
  std::u16string text = waypoint.Key();
  for (const BWLState& state : waypoint.States()) {
    text += u" " + state.Key() + u" [";
    bool first = true;
    for (const BWLAttribute& attribute : state.Attributes()) {
      if (!first) text += u", ";
      first = false;
      text += attribute.Key() + u"=" + Decimal(static_cast<int32_t>(attribute.ValueKind())) + u":" +
              attribute.ValueText();
    }
    text += u"]";
  }
  return text;
}

}  // namespace

BWLAttribute::BWLAttribute(const std::u16string& key, const std::u16string& value)
    : key_(key), value_(value), kind_(Kind::kText) {}
BWLAttribute::BWLAttribute(const std::u16string& key, bool value)
    : key_(key), value_(value ? u"true" : u"false"), kind_(Kind::kBool) {}
BWLAttribute::BWLAttribute(const std::u16string& key, int32_t value)
    : key_(key), value_(Decimal(value)), kind_(Kind::kInt) {}
// std::to_string writes six decimals, so 0.5 is recorded as "0.500000".
BWLAttribute::BWLAttribute(const std::u16string& key, double value) : key_(key), kind_(Kind::kDouble) {
  const std::string text = std::to_string(value);
  value_.assign(text.begin(), text.end());
}

bool BWC3::IsBWC3Initialized() { return State().initialised; }

int32_t BWC3::RegisterAddIn(const std::u16string& configurationFile) {
  Recorder& state = State();
  const int32_t handle = state.nextAddIn;
  // Zero or a negative answer stays put, so every later registration gets it too; after 5 comes 6.
  if (state.nextAddIn > 0) ++state.nextAddIn;
  if (state.recording) state.calls.push_back(u"register " + configurationFile + u" -> " + Decimal(handle));
  return handle;
}

void BWC3::UnregisterAddIn(int32_t addIn) {
  if (State().recording) State().calls.push_back(u"unregister " + Decimal(addIn));
}

int32_t BWC3::WaypointReachedStart(const BWLWaypoint& waypoint) {
  Recorder& state = State();
  const int32_t handle = state.nextWaypoint++;
  if (state.recording) state.calls.push_back(u"start " + Describe(waypoint) + u" -> " + Decimal(handle));
  return handle;
}

void BWC3::WaypointReachedEnd(int32_t handle) {
  if (State().recording) State().calls.push_back(u"end " + Decimal(handle));
}

void BWC3::WaypointReached(const BWLWaypoint& waypoint) {
  if (State().recording) State().calls.push_back(u"reached " + Describe(waypoint));
}

const std::vector<std::u16string>& RecordedCalls() { return State().calls; }

void ResetRecorder() {
  // Assigning a fresh Recorder also restarts both counters at 1. It must come first, because it
  // clears the recording flag. References from RecordedCalls stay valid and see the emptied list.
  State() = Recorder{};
  State().recording = true;
}
void SetInitialized(bool initialised) { State().initialised = initialised; }
void SetRegistrationAnswer(int32_t handle) { State().nextAddIn = handle; }

}  // namespace bwc3
