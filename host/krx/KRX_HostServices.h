#pragma once
// The host layer of the interactive extension: its description of the host in
// the record and the host services it stores into the function table.
#include <cstdint>
#include <string>
#include <vector>

#include "Slots.h"

// Writes the extension's description of the host into the record.
int32_t ConfigureHost(ModuleHandle hostDllInstance, ModuleHandle cadInstance, WindowHandle cadWindow,
                      int32_t hostProductCode, int32_t hostSdk, const char16_t* hostProduct,
                      const char16_t* hostDescription, const char16_t* moduleName, const char16_t* moduleStub,
                      int32_t hostVersionMain, int32_t hostVersionSub, int32_t namedLayersOrLevelsSupported,
                      int32_t dragEditSupported, int32_t hostSupports3DAnimation, int32_t enableEventLog);

// True when the switch stands in the command line outside any quoted argument.
bool CheckForCommandLineSwitch(const std::u16string& commandLine, const std::u16string& commandSwitch);

// Stores the extension's host services into their slots. The previous content
// of every slot it writes is kept so that a refused load can put it back.
void RegisterHostExportedFunctions();
// Puts back what RegisterHostExportedFunctions replaced, for the slots that
// still hold this extension's services.
void WithdrawHostExportedFunctions();

// The undo sub-command marks set so far, in order.
std::vector<int32_t>& UndoSubCommandMarks();
int32_t _impMarkSubCommandForUndo(int32_t code);
int32_t _impCopyCorvaldCadEntity(CorvaldCadEntity** copy, CorvaldCadEntity* object, int32_t newNumber);

int32_t _impDisplayCADText(const char16_t* text);
int32_t _impFlushCADGraphics();
// Shows a text on the host's status line: a transcript line "Status: " and the text.
int32_t _impDisplayCADStatus(int32_t field, const char16_t* text);
int32_t _impHOSTKRXSystemSize();
int32_t _impHOSTKRXSystemDebug();
int32_t _impGetHOSTKRXDetails(char16_t* name, int32_t* versionMain, int32_t* versionSub, int32_t* versionBuild,
                              int32_t* beta, int32_t* size, int32_t* debug, char16_t* svnDetails,
                              char16_t* buildDate, char16_t* buildTime, char16_t* location);
