#pragma once
// A record of the calls into the junction's derived products (sight lines,
// signage, markings, design check, surface lines, head-up display, markers)
// while those are held by stand-in forms: each stand-in notes its name, so
// that the order and the conditions in which the recalculation calls them
// can be checked. The record keeps at most kJunctionCallRecordLimit names.
#include <cstdint>
#include <string>
#include <vector>

inline constexpr int32_t kJunctionCallRecordLimit = 4096;

void RecordJunctionCall(const char* name);
// The names noted since the last clear, oldest first.
std::vector<std::string> JunctionCallRecord();
void ClearJunctionCallRecord();
// How often the name was noted since the last clear.
int32_t CountJunctionCalls(const char* name);
