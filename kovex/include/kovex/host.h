#pragma once
// The host's own controls: what the console (and tests standing in for it) set
// up and read back. Not part of the SDK that modules use.
#include <deque>
#include <functional>
#include <string>

#include "kovex/kovex.h"

class KvDbDatabase;

namespace kovex {

// The database of the drawing the user works in (null: no drawing is open).
// The caller keeps the database alive while it is the working one.
KOVEX_API void SetWorkingDatabase(KvDbDatabase* database);

// The object-enabler registry key the host reports.
KOVEX_API void SetObjectDBXRegistryKey(const std::u16string& key);
KOVEX_API std::u16string DefaultObjectDBXRegistryKey();

// The command-line transcript: everything printed since the last clear.
KOVEX_API const std::u16string& Transcript();
KOVEX_API void ClearTranscript();
// Where printed text goes besides the transcript (the console: standard
// output).
KOVEX_API void SetTranscriptSink(std::function<void(const std::u16string&)> sink);

// The script lines not yet consumed; prompts and message boxes take from the
// front.
KOVEX_API std::deque<std::u16string>& ScriptLines();

// Runs one command line: a registered command by name. False when no such
// command exists.
KOVEX_API bool RunCommand(const std::u16string& name);

// Classes that modules registered so far, in registration order (for
// checks).
KOVEX_API std::u16string RegisteredClassesText();

// Demand loading: an application's entry names its module (`loader`, a path)
// and the reasons to load it; on proxy detection (bit 1) a drawing that
// holds objects of the application's classes loads it.
inline constexpr uint32_t kDemandLoadOnProxy = 1;
KOVEX_API void WriteDemandLoadEntry(const std::u16string& application, const std::u16string& loader,
                                    uint32_t reasons, const std::u16string& description);
// The values an installation keeps in the registry: the product key's
// "LangAbbrev" and "Release", and the object enabler's demand-load entry
// (its module in `binFolder`).
KOVEX_API void WriteInstallationRegistry(const std::u16string& binFolder);
// Lets every application be demand-loaded again (each is tried once per
// run).
KOVEX_API void ForgetDemandLoads();

// Exit codes of the console beyond those of its usage: an unreadable drawing
// (4), a failed save (5), the host's abort (6).
inline constexpr int kExitUnreadableDrawing = 4;
inline constexpr int kExitFailedSave = 5;
inline constexpr int kExitAbort = 6;

}  // namespace kovex
