#pragma once
// Vehicle libraries (LibraryFileDetails, struct id 100): the in-memory pool
// that every DrawingSettings owns and the libraries opened from files. The
// slot services (CreateLibraryDatabaseInMemory, CloseLibraryDatabase) are
// declared in Slots.h.
#include <cstdint>

#include "Slots.h"

constexpr int32_t kStructIdLibraryFileDetails = 100;
constexpr int32_t kLibraryPathChars = 512;

// The library type of an in-memory pool without a file.
constexpr int32_t kLibraryInMemoryPool = -1;

struct LibraryFileDetails {  // struct id 100
  StructHeader Header;
  sChar* Title;  // the name shown to users
  char16_t FilePath[kLibraryPathChars];
  int32_t AccessLevel;  // above 1: open for editing
  uint16_t Flags;       // the low 8 bits travel in a data file's header
  uint8_t JsonRecordRead;  // set by the library's JSON record reader
  int32_t IDCounter;  // the last number handed out to records numbered by the pool
};
