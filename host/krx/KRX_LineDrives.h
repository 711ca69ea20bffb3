#pragma once
// The drive steps that hand their work to the engine after a short
// interaction: the driving script (loaded or edited, then run line by line,
// its path edits through the path edit command), and the drives along a
// picked line: follow, guided and vertical clearance.
#include <cstdint>

#include "Slots.h"

// The script drive: with `promptForScriptFile` the user names a script file
// ("" or "?" opens the script dialog), else the script dialog opens; a run
// starts when the dialog asks for one (1355).
int32_t ScriptDrive(int32_t promptForScriptFile, PathHeader** path);
int32_t RunScript(int32_t oneShot, PathHeader** path, VehicleSelection* vehicle);
// Runs the script's lines; a line that asks for a path edit runs it, and the
// run goes on only while the edit succeeds and lines are left.
int32_t ContinueScript(int32_t oneShot, PathHeader** path, VehicleSelection* vehicle);

// The follow drive: the line (prompt 414, error 415), the follow settings,
// the placement of a new vehicle when the settings ask for it, then the
// engine's FollowPointList, which makes the path when there is none. A line
// of fewer than two points is no line to follow: -1.
int32_t FollowEntity(PathHeader** path, VehicleSelection* vehicle);
// The guided drive: the guide line (prompt 416, error 442), the guided
// settings, then the engine's GuidedPointList.
int32_t GuidedEntity(PathHeader** path, VehicleSelection* vehicle);
// The vertical-clearance drive: a line picked for vertical clearance (prompt
// 417, error 418), then the engine's VerticalClearancePointList.
int32_t VerticalClearanceEntity(PathHeader** path, VehicleSelection* vehicle);
