#pragma once
// Vehicle libraries (LibraryFileDetails, struct id 100): the in-memory pool
// that every DrawingSettings owns and the libraries opened from files, which
// the global list LibraryDatabases holds. The slot services
// (CreateLibraryDatabaseInMemory, OpenLibraryDatabase, CloseLibraryDatabase,
// RemoveObjectMapCaches) are declared in Slots.h.
#include <cstdint>

#include "Slots.h"

struct User;

constexpr int32_t kStructIdLibraryFileDetails = 100;
constexpr int32_t kLibraryPathChars = 512;

// The library type of an in-memory pool without a file.
constexpr int32_t kLibraryInMemoryPool = -1;

// The most users a library holds; a file or record set with more is refused.
constexpr int32_t kMaxLibraryUsers = 1000;

struct LibraryFileDetails {  // struct id 100
  StructHeader Header;
  sChar* Title;  // the name shown to users
  char16_t FilePath[kLibraryPathChars];
  int32_t AccessLevel;  // above 1: open for editing
  uint16_t Flags;       // the low 8 bits travel in a data file's header
  uint8_t JsonRecordRead;  // set by the library's JSON record reader
  int32_t IDCounter;  // the last number handed out to records numbered by the pool
  LinkedList Users;   // User (struct id 114)
};

// Post-read validation of a library: numbers handed out later stay above
// every number read. 1; -1 for none.
int32_t ValidateLibrary(LibraryFileDetails* library);

// Frees a user with its texts and clears the pointer; 1.
int32_t ReleaseUser(User** user);
