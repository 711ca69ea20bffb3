#pragma once
// Known folders. Every known folder of the machine and of the user (per-machine
// and per-user application data, documents) is mapped under one root folder,
// so that a run never touches the real home folder:
//   {root}/ProgramData          per-machine application data
//   {root}/AppData/Roaming      per-user application data (%APPDATA%)
//   {root}/Documents            the user's documents
//   {root}/Public/Documents     the public (all users') documents
//   {root}/AppData/Local/Temp   the user's temporary folder
#include <string>

#include "platform/platform.h"

namespace platform {

PLATFORM_API void SetKnownFolderRoot(std::u16string_view root);
PLATFORM_API std::u16string KnownFolderRoot();

enum class KnownFolder { CommonAppData, RoamingAppData, Documents, PublicDocuments };

// The folder as mapped under the root, without a trailing separator; it is
// created with its parents when missing (as the shell does when asked to).
PLATFORM_API std::u16string KnownFolderPath(KnownFolder folder);

// Expands "%NAME%" references as Windows does: APPDATA and PROGRAMDATA name
// the mapped folders, other names come from the process environment, and a
// name that is not defined is left as it is.
PLATFORM_API std::u16string ExpandEnvironmentStrings(std::u16string_view text);

// Creates one folder (its parent must exist). True when it was created;
// false when it already existed or could not be made.
PLATFORM_API bool CreateFolder(std::u16string_view path);

// The user's temporary folder as mapped under the root, created with its
// parents when missing; empty when it is not a folder and cannot be made.
PLATFORM_API std::u16string UserTemporaryFolder();

// Creates a new empty file of a unique name in the folder, as Windows names
// temporary files: the first three characters of the prefix, four hex
// digits and ".TMP". Its path, or empty when no file could be made.
PLATFORM_API std::u16string CreateUniqueTemporaryFile(std::u16string_view folder, std::u16string_view prefix);

}  // namespace platform
