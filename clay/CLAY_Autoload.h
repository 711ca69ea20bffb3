#pragma once
// Library autoload: the list of libraries and standards that the engine
// loads without the user opening them, from the product's library folder,
// the shared data folder (or its local cache), the common library folder,
// the user's documents, folders the user added and single files the user
// added. The list is kept in the user ini (section "Autoload"). Library
// lock files guard libraries that several users edit.
//
// The slot services (LoadAutoloadLibraryListFromINIFile,
// SaveAutoloadLibraryListToINIFile, ReleaseAutoloadLibraryList,
// AddAutoloadLibrary, RemoveAutoloadLibrary, AutoloadLibraries,
// ValidateAutoloadLibraryLists, EnumateSweptonDirectories,
// WarnIfCorvaldFileIsLocked, UnlockCorvaldFile, and LibraryTypeIsValid:
// 1 for the types a library file can have, 1 to 8, else -1) are declared in
// Slots.h.
#include <cstdint>
#include <string>

#include "clay/CLAY_LibraryKinds.h"
#include "Slots.h"

constexpr int32_t kStructIdAutoloadLibrary = 350;

// Library types: those of the library kinds (clay/CLAY_LibraryKinds.h), and
// a folder added by the user.
constexpr int32_t kLibraryTypeFolder = -1;

// Locations: where an entry was found.
constexpr int32_t kLocationUserFile = 0;
constexpr int32_t kLocationProduct = 1;
constexpr int32_t kLocationShared = 2;
constexpr int32_t kLocationCommon = 3;
constexpr int32_t kLocationDocuments = 4;
// User folders are numbered above this.
constexpr int32_t kLocationUserFolders = 500;

// The most entries the list takes from the user ini.
constexpr int32_t kMaxAutoloadEntries = 10000;

struct AutoloadLibrary {  // struct id 350
  StructHeader Header;
  int32_t Seen;         // the last scan found the file, or the entry was just added
  int32_t NotLoadable;  // the last load could not read the file
  int32_t Unused;
  int32_t Loaded;       // the library is in its pool
  int32_t CheckSum;     // of the file's times and size
  int32_t Load;         // the user wants it loaded
  int32_t Location;
  int32_t LibraryType;
  sChar* FileName;  // full path of the file or folder
  sChar* Name;      // the library's title, or the file's base name
};

// The three-letter extension of a library type ("KTL", "KTS", "KTB", "KTJ"
// for 4-8); "" for other types.
const char16_t* AutoloadFileExtension(int32_t libraryType);

// The checksum of a file: the sum, wrapping at 2^32, of the low and high
// 32-bit words of its last-write time, of its creation time and of its size
// (times as 100-nanosecond ticks since 1601). 0 for a missing file.
int32_t AutoloadFileCheckSum(const char16_t* path);

// The path of a library read from the local cache of the shared folder, as
// the shared folder names it (a path outside the cache stays as it is).
std::u16string MapCachedLibraryPath(const char16_t* path);
// Whether a library's path names the file of an entry: equal without regard
// to case, or the cached copy of that shared file.
bool IsSameLibraryFile(const char16_t* libraryPath, const char16_t* entryPath);
