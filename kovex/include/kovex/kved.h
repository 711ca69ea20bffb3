#pragma once
// Editor part of the Kovex SDK: the command line, the command stack and
// prompts.
#include <functional>
#include <string>

#include "kovex/kovex.h"

// Prints text on the host's command line (no line feed is added).
KOVEX_API int32_t kvutPrintf(const std::u16string& text);

// Command stack. A command belongs to a group and has a global and a local
// name; the host runs it by either name, in any letter case.
using KvEdCommandFn = std::function<void()>;
KOVEX_API bool kvedAddCommand(const std::u16string& group, const std::u16string& globalName,
                              const std::u16string& localName, int32_t flags, KvEdCommandFn command);
KOVEX_API bool kvedRemoveGroup(const std::u16string& group);
KOVEX_API bool kvedHasCommand(const std::u16string& name);

// Prompt answers come from the running script; false when it has no more
// lines.
KOVEX_API bool kvedGetString(const std::u16string& prompt, std::u16string& answer);

// Brings the display up to date: the entities marked modified are redrawn.
KOVEX_API void kvedUpdateDisplay();
