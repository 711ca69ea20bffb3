#pragma once
// The statuses that functions return (a 32-bit status). Functions of the
// geometry report failure as false, 0 or a null pointer instead, and the
// stubs of the function table give each slot its own failure result
// (Slots.h).
#include <cstdint>

constexpr int32_t kStatusOk = 1;
constexpr int32_t kStatusFailed = -1;          // failure, or the end of the data
constexpr int32_t kStatusNotAvailable = -11;   // the module of a service is not there (or down)
constexpr int32_t kStatusReadOnly = -13;       // the file is read-only
constexpr int32_t kStatusCannotOpen = -14;     // the file cannot be opened
constexpr int32_t kStatusNoRights = -15;       // skipped for lack of the user's rights
constexpr int32_t kStatusNewerData = -16;      // the data was written by a newer version
