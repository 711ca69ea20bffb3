/*
 * Sends usage reports to the BWC3 library under one add-in handle that the whole file shares. A
 * report first asks for registration if none was asked for yet, then goes out only while the
 * handle is positive and the library is initialised. A command is reported in two halves, the
 * start handing out the handle that the end must give back. Way points with plain text pairs are
 * turned into typed attributes and take the same route as typed ones.
 */
#include "host/krx/KRX_Analytics.h"

#include <cstring>
#include <string>

#include "Slots.h"
#include "analytics/bwc3.h"

using bwc3::BWC3;

namespace {

// -1: not registered yet; positive: the library's add-in handle; 0 or
// another negative value: the library refused the add-in, which is not
// asked again while the extension stays loaded.
int32_t addInHandle = -1;

constexpr int32_t kMaxAttributePairs = 1000;

// Copies at most chars - 1 units and then terminates, so chars must be at least 1; a 40-unit name
// in a 32-unit area keeps its first 31. Null text gives an empty string.
void CopyCut(char16_t* target, int32_t chars, const char16_t* text) {
  int32_t n = 0;
  if (text)
    for (; n < chars - 1 && text[n]; ++n) target[n] = text[n];
  target[n] = u'\0';
}

std::u16string Text(const char16_t* text) { return text ? std::u16string(text) : std::u16string(); }

// The handle alone is not enough, as it stays positive here even if the library is no longer
// initialised.
bool Registered() { return addInHandle > 0 && BWC3::IsBWC3Initialized(); }

// Registers lazily: only a handle never asked for is asked for.
void RegisterWhenNotAsked() {
  if (addInHandle == -1) _impStartupDesktopAnalytics();
}

}  // namespace

WaypointAttribute::WaypointAttribute(const char16_t* name, int32_t value) : Value{}, ValueType(kInt) {
  std::memset(Name, 0, sizeof Name);
  CopyCut(Name, kAttributeNameChars, name);
  Value.Int = value;
}

WaypointAttribute::WaypointAttribute(const char16_t* name, const char16_t* value) : Value{}, ValueType(kText) {
  std::memset(Name, 0, sizeof Name);
  CopyCut(Name, kAttributeNameChars, name);
  CopyCut(Value.Text, kAttributeTextChars, value);
}

void ResetDesktopAnalytics() { addInHandle = -1; }

int32_t _impStartupDesktopAnalytics() {
  if (addInHandle > 0) return 1;
  // While the library is not initialised the handle stays -1, so a later report tries again; a
  // refusal ends here.
  if (addInHandle != -1 || !BWC3::IsBWC3Initialized()) return -1;
  const std::u16string folder = Settings ? Settings->ModuleFolder : u"";
  // No separator is put in between, so the module folder must end with one.
  addInHandle = BWC3::RegisterAddIn(folder + u"BWU/BWUConfig.xml");
  return 1;
}

int32_t _impShutdownDesktopAnalytics() {
  if (addInHandle <= 0) return -1;
  BWC3::UnregisterAddIn(addInHandle);
  // Back to -1, so the next report registers anew. A refused handle never gets here and stays
  // refused.
  addInHandle = -1;
  return 1;
}

int32_t _impLogDesktopAnalyticsCommandStart(int32_t, int32_t, const char16_t* commandName,
                                            const char16_t* subCommandName, int32_t* handler) {
  RegisterWhenNotAsked();
  if (!Registered()) return -1;
  bwc3::BWLWaypoint waypoint(u"ORV.COMMAND");
  bwc3::BWLState state(u"ORV.COMMAND_STATE");
  state.AddAttribute(bwc3::BWLAttribute(u"ORV.MAIN_COMMAND", Text(commandName)));
  state.AddAttribute(bwc3::BWLAttribute(u"ORV.SUB_COMMAND", Text(subCommandName)));
  waypoint.AddState(state);
  const int32_t handle = BWC3::WaypointReachedStart(waypoint);
  // Written only on success: after a -1 answer the caller's variable keeps its old value.
  if (handler) *handler = handle;
  return 1;
}

int32_t _impLogDesktopAnalyticsCommandEnd(int32_t handler) {
  // -1 stands for a command without a start handle. Registration is not attempted here, unlike at
  // the start.
  if (handler == -1 || !Registered()) return -1;
  BWC3::WaypointReachedEnd(handler);
  return 1;
}

int32_t LogDesktopAnalyticsWayPointAttributes(const char16_t* waypointKey, const char16_t* stateKey,
                                              const std::vector<WaypointAttribute>& attributes) {
  RegisterWhenNotAsked();
  if (!Registered()) return -1;
  bwc3::BWLWaypoint waypoint(Text(waypointKey));
  bwc3::BWLState state(Text(stateKey));
  for (const WaypointAttribute& attribute : attributes) {
    const std::u16string name = attribute.Name;
    switch (attribute.ValueType) {
      case WaypointAttribute::kText: {
        char16_t text[kAttributeTextChars];
        // The fields are public, so the text may lack its terminator; this copy reads at most 249
        // units.
        CopyCut(text, kAttributeTextChars, attribute.Value.Text);
        state.AddAttribute(bwc3::BWLAttribute(name, std::u16string(text)));
        break;
      }
      case WaypointAttribute::kBool: state.AddAttribute(bwc3::BWLAttribute(name, attribute.Value.Bool)); break;
      case WaypointAttribute::kInt: state.AddAttribute(bwc3::BWLAttribute(name, attribute.Value.Int)); break;
      case WaypointAttribute::kDouble: state.AddAttribute(bwc3::BWLAttribute(name, attribute.Value.Double)); break;
      default: break;
    }
  }
  waypoint.AddState(state);
  BWC3::WaypointReached(waypoint);
  return 1;
}

int32_t _impLogDesktopAnalyticsWayPoint(const char16_t* waypoint, const char16_t* waypointState,
                                        const char16_t* const* keys, const char16_t* const* values, int32_t pairs) {
  std::vector<WaypointAttribute> attributes;
  // A null array, or a count of zero or less, still sends the way point, just without attributes;
  // pairs beyond the first 1000 are dropped.
  if (keys && values)
    for (int32_t i = 0; i < pairs && i < kMaxAttributePairs; ++i) attributes.emplace_back(keys[i], values[i]);
  return LogDesktopAnalyticsWayPointAttributes(waypoint, waypointState, attributes);
}
