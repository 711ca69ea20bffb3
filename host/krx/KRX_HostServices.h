#pragma once
// The host layer of the interactive extension: its description of the host in
// the record, the host services it stores into the function table, and the
// small system-details services that identify it to the engine.
#include <cstdint>
#include <string>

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
// of every slot it writes is kept so that a refused load, and the unload, can
// put it back.
void RegisterHostExportedFunctions();
// Puts back what RegisterHostExportedFunctions replaced: afterwards no slot
// points into this module, whose code the host is about to release.
void WithdrawHostExportedFunctions();
// Whether the extension services in the record belong to another extension
// (both extensions store into the same slots): then its services, and their
// module-down flags, stay as they are when this one unloads.
bool OtherExtensionServicesRemain();

// Start-up for a process in which no record is bound yet: a zeroed record of
// this build's size when there is none, the host description, the services
// and the banner; 1, or -1 when no record could be had.
int32_t InitializeHost(ModuleHandle cadInstance, WindowHandle cadWindow, int32_t hostProductCode, int32_t hostSdk,
                       const char16_t* hostProduct, const char16_t* hostDescription, const char16_t* moduleName,
                       const char16_t* moduleStub, int32_t hostVersionMain, int32_t hostVersionSub,
                       int32_t namedLayersOrLevelsSupported, int32_t dragEditSupported,
                       int32_t hostSupports3DAnimation, int32_t enableEventLog);
// Runs the engine's shut-down over a bound record; 1.
int32_t ShutDownHost();

// The host release the extensions are built for, as ConfigureHost and
// _impSetHostVersionAndSerialNumbers store it.
inline constexpr int32_t kHostReleaseMain = 23;
inline constexpr int32_t kHostReleaseSub = 0;

// Stamps the record with the host release the extension is built for; the
// system keeps no serial numbers. 1.
int32_t _impSetHostVersionAndSerialNumbers();
// Registers the extension's commands with the host (RegisterCommands); a
// command registered before keeps its entry. 1.
int32_t _impInitializeCommands();

// The size of the details text of _impGetHOSTCADDetails, in characters.
inline constexpr int32_t kHostCadDetailsChars = 1024;

int32_t _impHOSTKRXSystemSize();
int32_t _impHOSTKRXSystemDebug();
int32_t _impGetHOSTKRXDetails(char16_t* name, int32_t* versionMain, int32_t* versionSub, int32_t* versionBuild,
                              int32_t* beta, int32_t* size, int32_t* debug, char16_t* svnDetails,
                              char16_t* buildDate, char16_t* buildTime, char16_t* location);
// The host's version, release and product key in one text of at most 1,024
// characters, and the code of the host's variant read from the key.
int32_t _impGetHOSTCADDetails(char16_t* details, int32_t* verticalCode);
// The variant code in a lower-cased details text: after the first "kovex-",
// a letter and a number give (letter - 'a' + 1) x 10,000 + the number, a
// number alone gives itself; 0 when there is none or it does not fit.
int32_t HostVariantCode(const std::u16string& lowerDetails);
