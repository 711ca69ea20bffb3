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

// Classes registered so far, in registration order (for checks).
KOVEX_API std::u16string RegisteredClassesText();

}  // namespace kovex
