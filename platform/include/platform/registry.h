#pragma once
// The system registry, kept in memory for the process: the local machine and
// the current user, each one tree of keys with string and number values
// (the 32-bit and 64-bit views of a hive are the same tree). Names of keys
// and values match without regard to letter case; paths separate keys with
// "\". Empty at first: the host writes its installation's values at start.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace platform {

enum class RegistryRoot : int32_t { kLocalMachine = 0, kCurrentUser = 1 };

// An open key; 0 is none.
using RegistryKey = uint32_t;

// Windows' answers.
inline constexpr int32_t kRegistrySuccess = 0;
inline constexpr int32_t kRegistryNotFound = 2;
inline constexpr int32_t kRegistryInvalidParameter = 87;
inline constexpr int32_t kRegistryMoreData = 234;
inline constexpr int32_t kRegistryNoMoreItems = 259;
inline constexpr int32_t kRegistryBadKey = 1010;

// Opens the key at `path` below a root (or below an open key); with `create`
// the missing keys on the way are made.
PLATFORM_API int32_t RegistryOpenKey(RegistryRoot root, std::u16string_view path, bool create, RegistryKey* key);
PLATFORM_API int32_t RegistryOpenSubKey(RegistryKey parent, std::u16string_view path, bool create, RegistryKey* key);
PLATFORM_API void RegistryCloseKey(RegistryKey key);

PLATFORM_API int32_t RegistrySetString(RegistryKey key, std::u16string_view name, std::u16string_view value);
PLATFORM_API int32_t RegistrySetNumber(RegistryKey key, std::u16string_view name, uint32_t value);
// A string value into a buffer of `bytes` bytes: cut to fit and always
// terminated (kRegistryMoreData when cut); kRegistryInvalidParameter for a
// buffer that cannot hold the terminator.
PLATFORM_API int32_t RegistryGetString(RegistryKey key, std::u16string_view name, char16_t* buffer, uint32_t bytes);
PLATFORM_API int32_t RegistryGetString(RegistryKey key, std::u16string_view name, std::u16string* value);
PLATFORM_API int32_t RegistryGetNumber(RegistryKey key, std::u16string_view name, uint32_t* value);
// The name of the index-th subkey or value (kRegistryNoMoreItems past the
// last).
PLATFORM_API int32_t RegistryEnumKey(RegistryKey key, uint32_t index, std::u16string* name);
PLATFORM_API int32_t RegistryEnumValue(RegistryKey key, uint32_t index, std::u16string* name);
PLATFORM_API int32_t RegistryDeleteValue(RegistryKey key, std::u16string_view name);
// Deletes the subkey with everything below it; kRegistryBadKey for an empty
// name. Keys still open below it answer kRegistryNotFound from then on.
PLATFORM_API int32_t RegistryDeleteTree(RegistryKey key, std::u16string_view subKey);
PLATFORM_API int32_t RegistryDeleteTree(RegistryRoot root, std::u16string_view path);
// Empties both hives (tests).
PLATFORM_API void RegistryClear();

// ---------------------------------------------------------------------------
// The registry kept in a text file between runs (UTF-8, one key, value or
// continuation a line). The reader takes the whole file or nothing: the file
// at most 4 MiB, a line at most 4,096 bytes, keys at most 32 deep, a value
// at most 64 KiB of text.
inline constexpr uint64_t kRegistryFileMaxBytes = 4u << 20;
inline constexpr size_t kRegistryFileMaxLine = 4096;
inline constexpr size_t kRegistryFileMaxDepth = 32;
inline constexpr size_t kRegistryFileMaxValue = 64u << 10;

enum class RegistryFileResult : int32_t { kLoaded, kMissing, kDamaged };
// Adds the keys and values of the file to the registry (a value already
// held is replaced). kDamaged, with the line and the reason in `error`,
// changes nothing.
PLATFORM_API RegistryFileResult RegistryLoadFile(std::u16string_view path, std::u16string* error);
// Writes both hives to the file through a temporary file beside it, renamed
// over it, so that a reader sees the old file or the new one whole. Values
// longer than the reader takes are left out. False when the file could not
// be written (the old one stays).
PLATFORM_API bool RegistrySaveFile(std::u16string_view path);

}  // namespace platform
