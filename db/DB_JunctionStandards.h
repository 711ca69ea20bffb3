#pragma once
// Junction design standards in the typed streams: the body of a junction
// standard file ("KTJ"), the drawing's standards pool inside the filed
// drawing settings, the older library form, and the record of one standard
// with its sub-records and lists. The current layout is written (data
// version 190010); every older layout is read and completed.
//
// Readers give the stream status: 1, -1 (refused, truncated or corrupt),
// -15 (skipped), -16 (newer data). Counts and sizes read from a stream are
// bounded before they are used:
// - lists of tables, equations, sight-line standards, design vehicles, sign
//   locations, signs of a location and marking entries: at most
//   kJunctionStandardMaxListItems entries each;
// - a table: at most 10 columns and kJunctionStandardMaxTableRows rows, and
//   its "Entries" must equal columns x rows; its cells are gathered as they
//   are read, so that what a table takes grows with the data actually there;
// - array records: "Index" 0-2 (1523, 1537, 1538), 0-4 (1524-1528), 0-1
//   (1536); another index reads no fields.
// Every loop stops at the first status other than 1.
#include <cstdint>

#include "JunctionStandards.h"
#include "db/DB_Stream.h"

constexpr int32_t kJunctionStandardMaxListItems = 4096;
constexpr int32_t kJunctionStandardMaxTableRows = 65536;

// The body of a standard file: "DataVersion", "DataUnits" (JSON), the file
// record set and, in binary, its end marker and trailer.
int32_t WriteJunctionStandardDetailsToStream(WriteStreamDetails* writer, const char16_t* key,
                                             LibraryStandardFile* file);
// Reads a body into a file just made: the body replaces everything the file
// held. Version 0 reads nothing and leaves the file and the status as they
// were; a newer version prints message 10242 and gives -16, a beta layout (10
// or below 300) prints 10243 and gives -1, both with the file left empty. A wrong trailer logs "Data is
// truncated" and gives -1 without validating the file.
int32_t ReadJunctionStandardDetailsFromStream(ReadStreamDetails* reader, const char16_t* key, int32_t option,
                                              LibraryStandardFile* file);
// The older library form, which may hold parking standards too; read only.
// A record type it does not know gives -1 (what follows could not be read
// in step).
int32_t ReadLibraryStandardDetailsFromStream(ReadStreamDetails* reader, LibraryStandardFile* file);

// The file record set, for a file body and for a drawing's pool (under the
// key). A pool files no users: it keeps the default users it is made with.
int32_t WriteJunctionStandardFileToStream(WriteStreamDetails* writer, const char16_t* key, LibraryStandardFile* file);
// The file record, a group and a standard.
int32_t ReadLibraryStandardFileFromStream(ReadStreamDetails* reader, const char16_t* key, LibraryStandardFile* file);
int32_t WriteJunctionStandardGroupToStream(WriteStreamDetails* writer, const char16_t* key,
                                           JunctionStandardGroup* group);
int32_t ReadJunctionStandardGroupFromStream(ReadStreamDetails* reader, const char16_t* key,
                                            JunctionStandardGroup* group);
int32_t WriteJunctionStandardToStream(WriteStreamDetails* writer, const char16_t* key, JunctionStandard* standard);
int32_t ReadJunctionStandardFromStream(ReadStreamDetails* reader, const char16_t* key, JunctionStandard* standard);
// The sub-records of a roundabout standard, up to and including the end
// marker.
int32_t WriteRoundaboutStandardToStream(WriteStreamDetails* writer, const char16_t* key, JunctionStandard* standard);
int32_t ReadRoundaboutStandardFromStream(ReadStreamDetails* reader, const char16_t* key, JunctionStandard* standard);
