#pragma once
// The host layer of the object enabler: its application object's start-up
// steps and the host services it stores into the function table.
#include <cstdint>

#include "Slots.h"

class KvDbDatabase;

// Stores the object enabler's host services into their slots and marks them
// stored (bit 0 of HostFlags). Nothing before the record exists.
void RegisterHostServices();

// The product-details callback of the core start.
void SetDBXProductDetails();

// The object enabler's core start; true when the engine came up.
bool InitialiseDBXCore();
// The core start that the application object runs (InitialiseDBXCore unless
// a test replaces it; null restores it).
using CoreStartFn = bool (*)();
void SetObjectEnablerCoreStart(CoreStartFn start);
CoreStartFn ObjectEnablerCoreStart();

// Registers the six object classes with the host (the base class, the
// settings class, then the kinds) and unregisters them again but for the
// base class (HOST_ObjectClasses.cpp).
void RegisterDbxClasses();
void UnregisterDbxClasses();

// Shut-down at process exit (or when the module is unloaded): ShutDown, with
// its trace lines, when the record still exists; 1.
int32_t ShutdownDbx();

// The host-layer services themselves (reached through the slots).
int32_t _impHOSTSystemSize();
int32_t _impHOSTSystemDebug();
// The text outputs are callers' buffers of at least 250 (name), 50 (date,
// time) and 512 (module path) characters; longer texts are cut to them.
int32_t _impGetHOSTDetails(char16_t* name, int32_t* versionMain, int32_t* versionSub, int32_t* versionBuild,
                           int32_t* beta, int32_t* size, int32_t* debug, char16_t* svnDetails, char16_t* buildDate,
                           char16_t* buildTime, char16_t* location);
// The database that stands for the host's working database while one is set
// (CADDatabaseOverride), else the host's working database; none without one.
void* _impGetCurrentCADDwgDatabasePtr();
// The database the settings are shown in (their current database); without
// settings or one, the host's working database; null when the settings are
// shown in something that is no host database (an internal drawing).
KvDbDatabase* GetCurrentCADDwgDatabaseFromDrawingSettings(const DrawingSettings* settings);
// The same for the settings a core object belongs to.
KvDbDatabase* GetCurrentCADDwgDatabaseFromPath(const CorvaldCadEntity* object);
// The host's interface-language abbreviation ("LangAbbrev" under the host's
// product key) into a buffer of `bufferBytes` bytes, terminated; 1, or -1
// with an empty buffer (nothing is touched for a buffer of 1 byte or less).
int32_t _impGetHostLanguage(char16_t* buffer, int32_t bufferBytes);
// Adds to the settings' line types each line type of their current drawing's
// database that the list does not know by its display name; 1, also without
// a database.
int32_t _impGetLoadedLineTypes(DrawingSettings* settings);
// Fills an empty line-weight list of the settings with the host's 26 line
// weights; a list that holds any is left as it is. 1.
int32_t _impGetLoadedLineWeights(DrawingSettings* settings);
// Records the undo state of a path's drawing object: the stand-in host keeps
// no undo of engine records and only counts the calls (PathUndoSaves); 1.
int32_t _impSavePathUndoData(PathHeader* path);
int32_t PathUndoSaves();
