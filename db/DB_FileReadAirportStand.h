#pragma once
// The filing of airport stands and of boarding-bridge libraries through the
// typed streams: the stand's record set (slots 1108 and 1109, declared in
// Slots.h) that its drawing object, the export data files and the internal
// drawing's wrapper hold, and the library body of block 1400 "PBBFile" of a
// library data file (.KTB), with the record groups both are made of. Each
// group has one reader and one writer that file the same values in the same
// order; in JSON a definition record and a limit block are objects under
// their key, the other groups' values lie in the object of their owner.
//
// Every count and length read is bounded: a pose list holds at most 16
// slots, a leg at most four box sections, an outline no negative number of
// vertices, a library at most kMaxBoardingBridgeUsers users and
// kMaxBoardingBridgeItems groups and definitions; more fails with -1.
// All follow the status rule of the streams.
#include <cstdint>

#include "AirportStands.h"
#include "db/DB_Stream.h"

// The library body: "DataVersion", the file record, its users, its groups
// and definitions in item order, the end mark and, in binary, the trailer.
// In JSON it is one object under the key (the data file's reader enters it
// before it calls the reader), its users the items of "Users".
// Reading: newer data than this build's prints message 10242 and gives -16;
// a beta or pre-release version (10, or below 300) prints 10243 and gives
// -1; the library is emptied first; a good read relinks the tree and leaves
// the id counter (and the saved counter) at the largest id read. A user
// named "Corvald" reads as "BRDL"; passwords stay as read (scrambled in
// memory) until the user is next filed, which files their salted hash.
int32_t ReadBoardingBridgeLibraryDetailsFromStream(ReadStreamDetails* reader, const char16_t* key, int32_t option,
                                                   BoardingBridgeLibraryFile* library);
int32_t WriteBoardingBridgeLibraryDetailsToStream(WriteStreamDetails* writer, const char16_t* key,
                                                  BoardingBridgeLibraryFile* library);

// A definition with its legs (inside a bridge and inside a library). The
// reader appends the legs read to the definition's.
int32_t WriteBoardingBridgeDefinitionToStream(WriteStreamDetails* writer, const char16_t* key,
                                              BoardingBridgeDefinition* definition);
int32_t ReadBoardingBridgeDefinitionFromStream(ReadStreamDetails* reader, const char16_t* key,
                                               BoardingBridgeDefinition* definition);

// The head of the stand items 1421-1424.
int32_t WriteStandItemHeadToStream(WriteStreamDetails* writer, const char16_t* key, AirportStandItemHead* item);
int32_t ReadStandItemHeadFromStream(ReadStreamDetails* reader, const char16_t* key, AirportStandItemHead* item);

// A joint limit: "LimitDefined", then the bounds of each level defined.
int32_t WriteBoardingBridgeLimitToStream(WriteStreamDetails* writer, const char16_t* key, BoardingBridgeLimit* limit);
int32_t ReadBoardingBridgeLimitFromStream(ReadStreamDetails* reader, const char16_t* key, BoardingBridgeLimit* limit);

// An apron marking: offset, angle, flags and text.
int32_t WriteApronMarkingToStream(WriteStreamDetails* writer, const char16_t* key, ApronMarking* marking);
int32_t ReadApronMarkingFromStream(ReadStreamDetails* reader, const char16_t* key, ApronMarking* marking);

// A group of a library (after its "ObjectType").
int32_t WriteBoardingBridgeGroupToStream(WriteStreamDetails* writer, const char16_t* key,
                                         BoardingBridgeLibraryGroup* group);
int32_t ReadBoardingBridgeGroupFromStream(ReadStreamDetails* reader, const char16_t* key,
                                          BoardingBridgeLibraryGroup* group);

// A pose list: "NumberOfLegs", the number of slots in use, then each slot's
// values; the links are not filed (they are rebuilt when the stand is next
// posed, and after a stand is read).
int32_t WritePoseListToStream(WriteStreamDetails* writer, const char16_t* key, BoardingBridgeLegPose* slots);
int32_t ReadPoseListFromStream(ReadStreamDetails* reader, const char16_t* key, BoardingBridgeLegPose* slots);
