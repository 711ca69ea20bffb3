#pragma once
// The driving script: one command a line, decoded into ScriptCommandValues
// and run on the current path. DecodeScriptCommand, StartScriptCommand and
// NextScriptCommand are slot services (Slots.h).
#include <cstdint>
#include <string>

#include "ScriptCommands.h"
#include "drv/DRV_PATH.h"

// Fills and steps one drive line's section; the stepping's status or -1.
int32_t ExecuteScriptDrive(PathHeader* path, ScriptCommandValues* values);

// A script text being read: the upper-cased line and the reading position.
struct ScriptCursor {
  std::u16string Text;
  size_t At = 0;
};

// Value readers: the value, its text, and on an error the flag and the
// message. Lengths are read in `unit` (internal units).
void ParseScriptAngle(ScriptCursor* cursor, std::u16string* text, double* value, int32_t* error,
                      char16_t* message);
void ParseScriptDistance(ScriptCursor* cursor, const ScalingUnitDetails* unit, std::u16string* text, int32_t* value,
                         int32_t* error, char16_t* message);
void ParseScriptRadius(ScriptCursor* cursor, const ScalingUnitDetails* unit, std::u16string* text, int32_t* value,
                       int32_t* body, int32_t* error, char16_t* message);
bool ScriptAngleFollows(ScriptCursor* cursor);
bool ScriptRadiusFollows(ScriptCursor* cursor);
bool ScriptStopValueFollows(ScriptCursor* cursor);
