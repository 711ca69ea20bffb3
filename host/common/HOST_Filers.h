#pragma once
// The host filers behind the typed streams: when the host files one of the
// system's drawing objects, the object's reader or writer runs over a stream
// set up here with the host's DWG or DXF filer. Each value travels as one
// filer value of its width (DWG) or as one group-code item (DXF: int32 90,
// int16 70, double and float 140, string 300, byte 280); an object
// identifier is a presence byte (group 280) and, with the DWG filer only,
// a hard pointer to the host object.
#include <cstdint>

#include "db/DB_Stream.h"
#include "kovex/kvdb.h"

// The filer of one filing: exactly one of the two is set.
struct HostFilerPair {
  KvDbDwgFiler* DwgFiler;
  KvDbDxfFiler* DxfFiler;
};

// Value-initialises the stream, sets status 1, the filer pair and the seven
// host callbacks (the writer in mode 0).
void SetUpHostReadStream(ReadStreamDetails* reader, HostFilerPair* filers);
void SetUpHostWriteStream(WriteStreamDetails* writer, HostFilerPair* filers);

// The callbacks. Readers return the stream status unchanged when it is not
// 1; a filer error or (DXF) another group code gives -1.
int32_t HostReadLong(ReadStreamDetails* reader, const char16_t* key, int32_t* value);
int32_t HostReadShort(ReadStreamDetails* reader, const char16_t* key, int16_t* value);
int32_t HostReadDouble(ReadStreamDetails* reader, const char16_t* key, double* value);
int32_t HostReadFloat(ReadStreamDetails* reader, const char16_t* key, float* value);
int32_t HostReadString(ReadStreamDetails* reader, const char16_t* key, char16_t* buffer, int32_t capacity);
int32_t HostReadByte(ReadStreamDetails* reader, const char16_t* key, uint8_t* value);
// Clears the identifier and reads its presence byte; with the DWG filer a
// present identifier's handle follows, which names the object when the
// filer's database holds it (else the identifier stays absent).
int32_t HostReadObjectID(ReadStreamDetails* reader, CADObjectIdentifier* identifier);
int32_t HostWriteLong(WriteStreamDetails* writer, const char16_t* key, int32_t value);
int32_t HostWriteShort(WriteStreamDetails* writer, const char16_t* key, int16_t value);
int32_t HostWriteDouble(WriteStreamDetails* writer, const char16_t* key, double value);
int32_t HostWriteFloat(WriteStreamDetails* writer, const char16_t* key, float value);
int32_t HostWriteString(WriteStreamDetails* writer, const char16_t* key, const char16_t* text);
int32_t HostWriteByte(WriteStreamDetails* writer, const char16_t* key, uint8_t value);
// Presence byte 1 and (DWG) the handle when the identifier names an object
// of the filer's database; presence byte 0 otherwise.
int32_t HostWriteObjectID(WriteStreamDetails* writer, const char16_t* key, const CADObjectIdentifier* identifier);

// An object id kept in an identifier's identity bytes (its entity name),
// and back: the null id once its database or its object is gone.
void StoreObjectIdInIdentifier(const KvDbObjectId& id, CADObjectIdentifier* identifier);
KvDbObjectId ObjectIdOfIdentifier(const CADObjectIdentifier* identifier);
