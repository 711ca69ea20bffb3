#pragma once
// Usage analytics: the extension registers itself with the maker's analytics
// library as an add-in (lazily, at the first report), brackets every command
// with a start and an end way point and sends single way points with typed
// attributes. Every service answers 1 when the library was called and -1
// when it was not (library not initialised, registration refused or not
// made); callers ignore the answer.
#include <cstdint>
#include <vector>

inline constexpr int32_t kAttributeNameChars = 32;
inline constexpr int32_t kAttributeTextChars = 250;

// One attribute of a way point: a key and a value of one of four types.
struct WaypointAttribute {
  enum Type : int32_t { kText = 1, kBool = 2, kInt = 3, kDouble = 4 };
  char16_t Name[kAttributeNameChars];
  union {
    char16_t Text[kAttributeTextChars];
    bool Bool;
    int32_t Int;
    double Double;
  } Value;
  int32_t ValueType;

  // Both cut the name and the text to their areas, always terminated.
  WaypointAttribute(const char16_t* name, int32_t value);
  WaypointAttribute(const char16_t* name, const char16_t* value);
};

int32_t _impStartupDesktopAnalytics();
int32_t _impShutdownDesktopAnalytics();
int32_t _impLogDesktopAnalyticsCommandStart(int32_t command, int32_t subCommand, const char16_t* commandName,
                                            const char16_t* subCommandName, int32_t* handler);
int32_t _impLogDesktopAnalyticsCommandEnd(int32_t handler);
// The way point with text attributes, as the engine sends it: key i with
// value i for i < pairs.
int32_t _impLogDesktopAnalyticsWayPoint(const char16_t* waypoint, const char16_t* waypointState,
                                        const char16_t* const* keys, const char16_t* const* values, int32_t pairs);
// The way point with typed attributes, in list order; an attribute of
// another type is left out. The extension's own reports (a drawing opened
// with its object counts, a drawing closed with its standards) use this.
int32_t LogDesktopAnalyticsWayPointAttributes(const char16_t* waypoint, const char16_t* waypointState,
                                              const std::vector<WaypointAttribute>& attributes);
// Forgets the registration (at load: a refusal is not retried until the
// extension is loaded again).
void ResetDesktopAnalytics();
