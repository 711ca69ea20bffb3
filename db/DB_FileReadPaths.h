#pragma once
// The filing of vehicle libraries: the library body (a data version, the
// library header, every live record with its "ObjectType", an end mark and,
// in binary, the four-value trailer), the library data that paths and
// drawing settings embed (the header and the records, without the frame),
// and the validation that follows every good read.
//
// Record kinds are read at every data version from 300 on, each with the
// gates and repairs of its format; the writer files the newest form. In JSON
// the library data is one object under its key: the header's values, the
// users as items of "Users" and every other record in file order, its values
// collecting under their keys; no end mark and no trailer are written, and a
// reader stops where the records run out.
//
// All follow the status rule of the streams: nothing is done unless the
// status is 1, and the result is the stream's status.
#include <cstdint>

#include "db/DB_Library.h"
#include "db/DB_Stream.h"

// The body: "DataVersion" 0 is an empty body (1, nothing read); newer than
// this build prints message 10242 and gives -16; 10 or below 300 prints 10243
// and gives -1. A bad trailer logs "Data is truncated"; every failed read logs
// "Data is corrupt". The records join the library (made as a pool, with its
// default users and reference rows), which the caller closes on failure.
int32_t ReadLibraryDetailsFromStream(ReadStreamDetails* reader, const char16_t* key, int32_t autoload,
                                     LibraryFileDetails* library);
int32_t WriteLibraryDetailsToStream(WriteStreamDetails* writer, const char16_t* key, LibraryFileDetails* library);

// The library header (the record of "ObjectType" 100). From data version 420
// the users filed after it replace the library's own. In JSON it reads the
// whole library object under the key, records included.
int32_t ReadLibraryHeaderFromStream(ReadStreamDetails* reader, const char16_t* key, int32_t autoload,
                                    LibraryFileDetails* library);
// One record of the kind (101-116 or 120; any other kind fails), appended to
// its list. *lastUnit is the unit read last, which attribute records (120)
// join; one without a unit is read and dropped. A library that already holds
// kMaxLibraryUsers users takes no more: the read fails. A password read in
// clear is kept as it is (scrambled in memory) until the user is next filed;
// reading never derives a hash.
int32_t ReadLibraryObjectFromStream(ReadStreamDetails* reader, const char16_t* key, int32_t objectType,
                                    void** lastUnit, LibraryFileDetails* library);
// The header and every live record, kind by kind, each with its
// "ObjectType"; the map validated first when it is not current.
int32_t WriteLibraryDataToStream(WriteStreamDetails* writer, const char16_t* key, LibraryFileDetails* library);
// A live map entry followed by its live subtree, depth first, children in
// list order; nothing for a deleted entry.
int32_t WriteObjectMapEntryToStream(WriteStreamDetails* writer, const char16_t* key, ObjectMapEntry* entry);

// After the last record: the map validation, the unit repairs of older data
// and, while the reader's status is 1, a trial spine build of every vehicle.
// The reader's status.
int32_t ValidateLibrary(ReadStreamDetails* reader, LibraryFileDetails* library);
// The trial spine build of every vehicle when the status is 1; the status.
int32_t ValidateExplorerData(int32_t status, LibraryFileDetails* library);
