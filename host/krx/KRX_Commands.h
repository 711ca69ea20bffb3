#pragma once
// The extension's host commands: one table of 124 rows (local name,
// transparent flag, handler), registered in the command group "SWPA_Swepton"
// under the global names "lndc" + local name and written to the host's
// demand-load registry. Every handler passes one fixed command triple (main
// code, sub-code, parameter) to the dispatcher and keeps the result in the
// record's LastCommandResult.
#include <cstdint>
#include <string>

#include "platform/registry.h"

struct CommandTableRow {
  const char16_t* LocalName;  // empty in the row that ends the table
  int32_t Transparent;        // 1: may run at a prompt of another command
  void (*Handler)();
};

inline constexpr int32_t kCommandTableRows = 124;
// The rows and the row that ends them.
extern const CommandTableRow kCommandTable[kCommandTableRows + 1];

inline constexpr char16_t kCommandGroup[] = u"SWPA_Swepton";
inline constexpr char16_t kCommandPrefix[] = u"lndc";

// Registers every row with the host's command stack and its demand-load
// registry (an entry of an earlier installation is removed first). 1.
int32_t RegisterCommands();

// Deletes the subkey `name` below the key at `path` (under the local machine
// or the current user) with everything below it: the registry's answer, 1010
// (a bad key) for an empty name, which touches nothing.
int32_t DeleteRegTree(bool localMachine, bool view64, const std::u16string& path, const std::u16string& name);

// Opens the host's help with the help file, an empty topic and the help
// command: the host's answer (0 for no file).
int32_t _impHtmlHelp(const char16_t* fileName, int32_t command);
