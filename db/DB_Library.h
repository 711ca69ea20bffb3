#pragma once
// Vehicle libraries (LibraryFileDetails, struct id 100): library files opened
// from or saved to a data file (linked into the global list LibraryDatabases),
// pools (DBType -1: the working libraries of drawings, paths and export files,
// never listed) and bare libraries (DBType -2: no name, users or reference
// rows). A library owns one list per record kind, the id counter its records
// take their IDs from, the signed-on user and the caches of its object map.
// The slot services are declared in Slots.h.
#include <cstdint>

#include "Slots.h"
#include "db/DB_Records.h"

constexpr int32_t kStructIdLibraryFileDetails = 100;
constexpr int32_t kLibraryPathChars = 512;

// Library types (DBType).
constexpr int32_t kLibraryInMemoryPool = -1;
constexpr int32_t kLibraryBare = -2;
constexpr int32_t kLibraryFile = 1;

// Access modes (AccessMode) and user access levels (AccessLevel).
constexpr int32_t kAccessNone = 0;  // the signed-on user's password has not been given
constexpr int32_t kAccessReadOnly = 1;
constexpr int32_t kAccessFull = 3;

// The data version this system writes libraries with.
constexpr int32_t kLibraryFileVersion = 190010;
// The id counter of a new library.
constexpr int32_t kFirstLibraryIDCounter = 1000;

// The most users a library holds; a file or record set with more is refused.
constexpr int32_t kMaxLibraryUsers = 1000;

struct LibraryFileDetails {  // struct id 100
  StructHeader Header;
  ComponentHeader General;  // Name: the library's name
  // The data file the library was opened from or last saved to; empty for a
  // library that never touched a file. Longer paths are refused.
  char16_t FilePath[kLibraryPathChars];
  sChar* GUID;
  int32_t AccessMode;  // kAccessFull, kAccessReadOnly or kAccessNone
  int32_t DBType;      // kLibraryInMemoryPool, kLibraryBare, kLibraryFile or as created
  int32_t DBFileVersion;
  int32_t LegacyImport;  // imported from a legacy library index: never written in place
  sChar* IDCode;
  int32_t Version;
  int32_t VehicleTypes;
  int32_t Region;
  int32_t DeleteOverride;  // non-zero: subtrees may be deleted while read only
  int32_t Modified;
  int32_t Untitled;  // the name is a default text
  int32_t CurrentUserID;
  int32_t CurrentIDCounter;  // the last ID handed out
  uint16_t FileFlags;        // the flags word of the data-file header it was read from
  uint8_t JsonRecordRead;    // set by the library's JSON record reader
  uint8_t TemporaryFileMade;  // FilePath names a temporary file this system made for it
  // Record lists.
  LinkedList Axles;            // 104
  LinkedList AxleGroups;       // 105
  LinkedList Categories;       // 112
  LinkedList Classifications;  // 111
  LinkedList Couplings;        // 106
  LinkedList Features;         // 113
  LinkedList Linkages;         // 109
  LinkedList ObjectMap;        // 115, in creation order
  // The caches of the object map (ValidateObjectMap): current while
  // CurrentIDCounter equals ValidatedIDCounter.
  ObjectMapEntry* FirstRootEntry;
  ObjectMapEntry* FirstVehicleEntry;
  int32_t ValidatedIDCounter;
  int32_t ValidationStamp;
  int32_t TreeLocked;  // non-zero: the iterators keep to the tree while the counter moves
  int32_t OMIDIndexCounter;
  int32_t OMIDIndexCount;
  ObjectMapEntry** OMIDIndex;
  int32_t PreviousIDIndexCounter;
  int32_t PreviousIDIndexCount;
  ObjectMapEntry** PreviousIDIndex;
  // The keys of the two indexes in their order, searched instead of the
  // entries themselves.
  int32_t* OMIDIndexKeys;
  int32_t* PreviousIDIndexKeys;
  int32_t LastListPosition;  // of the last entry appended to ObjectMap
  // Record lists.
  LinkedList Shapes;         // 107
  LinkedList ShapeGroups;    // 108
  LinkedList Types;          // 110
  LinkedList Units;          // 103
  LinkedList Users;          // 114
  LinkedList Vehicles;       // 102
  LinkedList VehicleGroups;  // 101
  LinkedList Vertices;       // 116
};

// The library a library record belongs to: the record itself when it is a
// library, else the parent its header names; null for anything else.
LibraryFileDetails* LibraryOfRecord(void* record);

// Signs the library's unnamed user on (the first user with an empty name):
// its ID becomes the current user and the access mode is lowered to its
// access level, or to kAccessNone while it has a password. Modified is
// cleared. 1.
int32_t SignOnLibraryUser(LibraryFileDetails* library);

// Gives the signed-on user's password: when it is right, the access mode
// becomes the smaller of the requested mode and the user's access level.
// 1, or -1 (nothing changed) when the password is wrong or there is no such
// user.
int32_t GiveLibraryPassword(LibraryFileDetails* library, const char16_t* password, int32_t requestedMode);

// Reads a legacy library index (the library's FilePath): "CLASS <name>"
// lines make vehicle groups, "<drawing> <text>" lines import the drawing
// <drawing>.DWG of the index's folder under the last group (through
// ImportOldSweptonVehicle). The status of the first step that fails, else 1.
int32_t ImportLegacyLibraryDefinition(LibraryFileDetails* library);

// Adds each byte (unsigned) to the running sum and XORs it into the running
// XOR when given; returns the count. Without bytes or a sum only the count.
int32_t SumAndXorBytes(const uint8_t* bytes, int32_t count, int32_t* sum, int32_t* xorValue);

// Users (the library's and the standards files').
// Frees a user with its texts and clears the pointer; 1.
int32_t ReleaseUser(User** user);

// Registers the vehicle-library kind of library file (clay/CLAY_LibraryKinds.h);
// DB's registration does it. 1.
int32_t RegisterVehicleLibraryKind();
