#pragma once
// The usage-analytics library (stand-in): an add-in registers with it and
// reports way points, each with a state that carries typed attributes. This
// stand-in records every call in order and sends nothing; it is initialised
// and accepts registrations unless a test says otherwise.
#include <cstdint>
#include <string>
#include <vector>

#define BWC3_API __attribute__((visibility("default")))

namespace bwc3 {

// One attribute: a key and a value of one of four kinds.
class BWC3_API BWLAttribute {
 public:
  enum class Kind : int32_t { kText = 1, kBool = 2, kInt = 3, kDouble = 4 };
  BWLAttribute(const std::u16string& key, const std::u16string& value);
  BWLAttribute(const std::u16string& key, bool value);
  BWLAttribute(const std::u16string& key, int32_t value);
  BWLAttribute(const std::u16string& key, double value);

  const std::u16string& Key() const { return key_; }
  Kind ValueKind() const { return kind_; }
  // The value as the record shows it: the text, "true"/"false", decimal.
  const std::u16string& ValueText() const { return value_; }

 private:
  std::u16string key_, value_;
  Kind kind_;
};

class BWC3_API BWLState {
 public:
  explicit BWLState(const std::u16string& key) : key_(key) {}
  void AddAttribute(const BWLAttribute& attribute) { attributes_.push_back(attribute); }
  const std::u16string& Key() const { return key_; }
  const std::vector<BWLAttribute>& Attributes() const { return attributes_; }

 private:
  std::u16string key_;
  std::vector<BWLAttribute> attributes_;
};

class BWC3_API BWLWaypoint {
 public:
  explicit BWLWaypoint(const std::u16string& key) : key_(key) {}
  void AddState(const BWLState& state) { states_.push_back(state); }
  const std::u16string& Key() const { return key_; }
  const std::vector<BWLState>& States() const { return states_; }

 private:
  std::u16string key_;
  std::vector<BWLState> states_;
};

// The library's entry.
class BWC3_API BWC3 {
 public:
  static bool IsBWC3Initialized();
  // The add-in's handle (positive), or what the library answers instead.
  static int32_t RegisterAddIn(const std::u16string& configurationFile);
  static void UnregisterAddIn(int32_t addIn);
  // The handle of the started way point.
  static int32_t WaypointReachedStart(const BWLWaypoint& waypoint);
  static void WaypointReachedEnd(int32_t handle);
  static void WaypointReached(const BWLWaypoint& waypoint);
};

// The record of the calls, for the tests: one line a call,
//   "register <file> -> <handle>", "unregister <handle>",
//   "start <way point> <state> [<key>=<kind>:<value>, ...] -> <handle>",
//   "end <handle>", "reached <way point> <state> [...]".
BWC3_API const std::vector<std::u16string>& RecordedCalls();
// Forgets the calls, starts keeping them (they are not kept before the first
// reset), and makes the library initialised and accepting again.
BWC3_API void ResetRecorder();
BWC3_API void SetInitialized(bool initialised);
// What the next registrations answer (a positive value counts up from it).
BWC3_API void SetRegistrationAnswer(int32_t handle);

}  // namespace bwc3
