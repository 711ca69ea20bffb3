#pragma once
// The command dispatcher: every command of the system, named by a main code, a
// sub-code and a parameter, ends in _impCommandHandler (slot 563). It logs the
// command, checks that the drawing may be worked on, forces the host settings
// the system's objects need, runs the command's branch in an undo group and
// keeps the drawing's settings object up to date afterwards.
#include <cstdint>

// The dispatcher's result when no branch handled the command.
inline constexpr int32_t kNoBranchRan = -10;
// The paths a multiple selection is read into (at most one less are filled).
inline constexpr int32_t kCommandPathSlots = 50;

int32_t _impCommandHandler(int32_t command, int32_t subCommand, double parameter);
// The four drives of main code 10 that are typed into the host's command line
// (so that they run as host commands with their own undo and repeat); any
// other pair goes to the dispatcher.
int32_t _impExecuteSweptonCommandInHost(int32_t command, int32_t subCommand);
// 1, or -1 while a record is busy. Puts the host variables the system's
// objects need (DEMANDLOAD 3, INDEXCTL 3, PROXYGRAPHICS 1, PROXYSHOW 1) and
// says which it changed.
int32_t _impPreCommandHostEnviromentCheck();
// After a command: the pending menu update. 1.
int32_t PostCommandHostTidyUp();
// Whether the current drawing's data may be worked on: 1, or -1 (with its
// warning) for data of a newer version, proxy data or a read-only drawing.
// Warns once of paths that reading recalculated.
int32_t DrawingDataOK();
