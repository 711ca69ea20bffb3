#pragma once
// The drive commands: _impDriveCommand (slot 465) picks the vehicle or takes
// the selected path and runs the drive loop, which places a new vehicle or
// opens the path, runs a drive step, redraws the path with its status text
// and then ends (one step) or offers the next step in a menu until the user
// leaves. Also the document services that the engine and the user-interface
// module call from outside a command, and the sending of a command line to
// the host.
#include <cstdint>

#include "Slots.h"

int32_t _impDriveCommand(int32_t subCommand, PathHeader* path);
// Slot 464: the drive loop for a vehicle the user picked in a dialog.
int32_t _impDriveVehicle(int32_t subCommand, VehicleSelection* vehicle);
// A negative sub-command runs its magnitude and then offers the menu; a
// positive one runs once; 0 with a vehicle and no path places the vehicle
// and offers the menu.
int32_t MainDriveCommandHandlerLoop(int32_t subCommand, PathHeader* pathIn, VehicleSelection* vehicle);
// Before a drive: the drawing-scale check of a drawing that holds none of the
// system's objects yet, when the drawing settings ask for it. 1 to go on.
int32_t PreDriveScaleCheck();

// Makes the document of the settings' drawing current and locks it (for
// writing, else for reading): 1, -1 when the host refuses the lock; 1 with
// nothing done when there is no drawing at all.
int32_t _impLockDrawingSettingsDocument(DrawingSettings* settings, bool forWrite);
// Flushes the document's graphics, unlocks it and makes the active document
// current again: 1, -1 when the host refuses the unlock.
int32_t _impUnlockDrawingSettingsDocument(DrawingSettings* settings);
// Sends a command line to the host as one command with its answers: the
// words of the line (at most 10; a quoted argument of several words is one
// token). The host's answer; -1, sending nothing, for a token longer than the
// host takes.
int32_t _impExecuteCommandInHost(const char16_t* command);
