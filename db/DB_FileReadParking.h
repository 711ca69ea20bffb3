#pragma once
// The parking records in the typed streams: the parking row's record set
// (slots 1104 and 1105, declared in Slots.h, which the drawing object, the
// export data and JSON documents use), the body of a parking standards data
// file, and the records of a standards file (the file record, its groups and
// its standards with their sub-records), which a drawing's standard pool
// files too.
//
// Every value is filed positionally under a key that only the JSON backend
// uses. Readers follow the status rule of the streams and give the status;
// every text read is at most 4,095 characters, and every record read is made
// through the parking module's services, so that the parking module owns
// what it holds.
#include <cstdint>

#include "db/DB_Stream.h"
#include "DrawingSettings.h"
#include "Parking.h"

// The body of a standards data file: "DataVersion", in JSON "FileType"
// (its units), the file record, the users, the groups and standards in the
// file's order and, in binary, "ObjectType" 0 and the trailer. Data newer
// than this build prints message 10242 and gives -16; data of a beta or
// pre-release layout prints 10243 and gives -1. A read that succeeds links
// the file's tree and clears its modified flag.
int32_t ReadParkingStandardDetailsFromStream(ReadStreamDetails* reader, const char16_t* key, int32_t flags,
                                             ParkingLayoutStandardFile* file);
int32_t WriteParkingStandardDetailsToStream(WriteStreamDetails* writer, const char16_t* key,
                                            ParkingLayoutStandardFile* file);

// A drawing's standard pool: the file record (binary: "ObjectType" 1250)
// under the key "StandardHeader", then each group (1261, "StandardGroup")
// and standard (1251, "ParkingLayoutStandard") in the pool's order. In JSON
// an object under the key holding the file record in "ParkingLayoutStandardFile"
// and the arrays "StandardGroups" and "Standards".
int32_t WriteParkingLayoutStandardFileToStream(WriteStreamDetails* writer, const char16_t* key,
                                               ParkingLayoutStandardFile* pool);

// The records, each an object under the key (binary: flat).
int32_t ReadParkingLayoutStandardFileFromStream(ReadStreamDetails* reader, const char16_t* key,
                                                ParkingLayoutStandardFile* file);
int32_t WriteParkingLayoutStandardFileRecordToStream(WriteStreamDetails* writer, const char16_t* key,
                                                     ParkingLayoutStandardFile* file);
int32_t ReadParkingLayoutStandardGroupFromStream(ReadStreamDetails* reader, const char16_t* key,
                                                 ParkingLayoutStandardGroup* group);
int32_t WriteParkingLayoutStandardGroupToStream(WriteStreamDetails* writer, const char16_t* key,
                                                ParkingLayoutStandardGroup* group);
// A standard with its sub-records (binary: each after its "ObjectType", then
// "ObjectType" 0; JSON: the eight arrays). Reading replaces the standard's
// sub-records, forces each attribute set's element number, and repairs the
// standard's links (ValidateParkingStandard) when it was read whole. Named
// display attributes resolve against the drawing settings.
int32_t ReadParkingLayoutStandardFromStream(ReadStreamDetails* reader, const char16_t* key,
                                            ParkingLayoutStandard* standard, DrawingSettings* settings);
int32_t WriteParkingLayoutStandardToStream(WriteStreamDetails* writer, const char16_t* key,
                                           ParkingLayoutStandard* standard);

// Names of bay types and the other sub-records in older data: "Disabled"
// (any letter case) becomes "Accessible" up to version 160001, "Normal"
// becomes "Standard" up to 160000. 1.
int32_t RenameLegacyBayType(ReadStreamDetails* reader, sChar** name);
