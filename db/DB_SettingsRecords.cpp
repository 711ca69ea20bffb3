// The record readers and writers beneath the drawing settings' record set.
#include "db/DB_SettingsRecords.h"

#include "clay/CLAY_Lists.h"
#include "db/DB_CommonRecords.h"
#include "db/DB_StreamJson.h"

namespace {

int32_t Fail(ReadStreamDetails* reader) {
  reader->Status = -1;
  return -1;
}

// A record of a standards pool: number, parent and name.
template <typename Record>
int32_t WritePoolItem(WriteStreamDetails* writer, const char16_t* key, const Record* record) {
  BeginStreamObject(writer, key);
  WriteLongToStream(writer, u"ID", record->ID);
  WriteLongToStream(writer, u"ParentID", record->ParentID);
  WriteSCharToStream(writer, u"Name", record->Name);
  EndStreamObject(writer);
  return writer->Status;
}

template <typename Record>
int32_t ReadPoolItem(ReadStreamDetails* reader, const char16_t* key, Record* record) {
  if (!reader) return -1;
  if (reader->Status != 1) return reader->Status;
  if (!record) return Fail(reader);
  EnterStreamObject(reader, key);
  ReadLongFromStream(reader, u"ID", &record->ID);
  ReadLongFromStream(reader, u"ParentID", &record->ParentID);
  ReadSCharFromStream(reader, u"Name", &record->Name);
  LeaveStreamObject(reader);
  return reader->Status;
}

// The header of a pool file: its name and its number counter.
template <typename Pool>
void WritePoolHeader(WriteStreamDetails* writer, const char16_t* key, const Pool* pool) {
  BeginStreamObject(writer, key);
  WriteSCharToStream(writer, u"Name", pool->Name);
  WriteLongToStream(writer, u"IDCounter", pool->IDCounter);
  EndStreamObject(writer);
}

template <typename Pool>
int32_t ReadPoolHeader(ReadStreamDetails* reader, const char16_t* key, Pool* pool) {
  if (!reader) return -1;
  if (reader->Status != 1) return reader->Status;
  if (!pool) return Fail(reader);
  EnterStreamObject(reader, key);
  ReadSCharFromStream(reader, u"Name", &pool->Name);
  int32_t counter = 0;
  ReadLongFromStream(reader, u"IDCounter", &counter);
  if (counter > pool->IDCounter) pool->IDCounter = counter;
  LeaveStreamObject(reader);
  return reader->Status;
}

// Opens an item of a pool's list: in JSON an element of the array under the
// list's key; in binary the record's "ObjectType".
void BeginPoolItem(WriteStreamDetails* writer, const char16_t* listKey, int32_t structId) {
  if (writer->Json)
    BeginStreamArrayItem(writer, listKey, true);
  else
    WriteLongToStream(writer, u"ObjectType", structId);
}
void EndPoolItem(WriteStreamDetails* writer, const char16_t* listKey) {
  if (writer->Json) EndStreamArrayItem(writer, listKey, true);
}

}  // namespace

// Parking standard pools: DB_FileReadParking.cpp.

// ---------------------------------------------------------------------------
// Junction standard pools

int32_t WriteJunctionStandardFileToStream(WriteStreamDetails* writer, const char16_t* key, LibraryStandardFile* pool) {
  if (!writer) return -1;
  if (writer->Status != 1) return writer->Status;
  if (!pool) {
    writer->Status = -1;
    return -1;
  }
  BeginStreamObject(writer, key);
  const char16_t* fileKey = GetStructIDJsonKey(kStructIdJunctionStandardFile);
  BeginPoolItem(writer, fileKey, kStructIdJunctionStandardFile);
  WritePoolHeader(writer, u"JunctionStandardPool", pool);
  EndPoolItem(writer, fileKey);
  for (void* item = pool->Items.Head; item && writer->Status == 1; item = HeaderOf(item)->Next) {
    const int32_t kind = HeaderOf(item)->StructID;
    if (kind == kStructIdJunctionStandardGroup) {
      const char16_t* groupsKey = GetStructIDJsonKey(kind);
      BeginPoolItem(writer, groupsKey, kind);
      WritePoolItem(writer, u"JunctionStandardGroup", static_cast<JunctionStandardGroup*>(item));
      EndPoolItem(writer, groupsKey);
    } else {
      const char16_t* standardsKey = GetStructIDJsonKey(kind);
      BeginPoolItem(writer, standardsKey, kind);
      // Both kinds of standard share one JSON array; each item tells its own.
      if (writer->Json) WriteLongToStream(writer, u"StandardKind", kind);
      WritePoolItem(writer, u"JunctionStandard", static_cast<JunctionStandard*>(item));
      EndPoolItem(writer, standardsKey);
    }
  }
  EndStreamObject(writer);
  return writer->Status;
}

int32_t ReadLibraryStandardFileFromStream(ReadStreamDetails* reader, const char16_t* key, LibraryStandardFile* pool) {
  return ReadPoolHeader(reader, key, pool);
}

int32_t ReadJunctionStandardFromStream(ReadStreamDetails* reader, const char16_t* key, JunctionStandard* standard) {
  return ReadPoolItem(reader, key, standard);
}

int32_t ReadJunctionStandardGroupFromStream(ReadStreamDetails* reader, const char16_t* key,
                                            JunctionStandardGroup* group) {
  return ReadPoolItem(reader, key, group);
}
