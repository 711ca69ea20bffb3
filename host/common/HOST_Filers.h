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

// The host-filer backend of the typed streams: its set-up fills a stream's
// seven value callbacks, which hand each value to the filer.
namespace HostFilerBackend {

// Value-initialises the stream, sets status 1, the filer pair and the seven
// host callbacks (the writer in mode 0).
void SetUpReadStream(ReadStreamDetails* reader, HostFilerPair* filers);
void SetUpWriteStream(WriteStreamDetails* writer, HostFilerPair* filers);

// The callbacks. Readers return the stream status unchanged when it is not
// 1; a filer error or (DXF) another group code gives -1.
int32_t FilerReadLong(ReadStreamDetails* reader, const char16_t* key, int32_t* value);
int32_t FilerReadShort(ReadStreamDetails* reader, const char16_t* key, int16_t* value);
int32_t FilerReadDouble(ReadStreamDetails* reader, const char16_t* key, double* value);
int32_t FilerReadFloat(ReadStreamDetails* reader, const char16_t* key, float* value);
int32_t FilerReadString(ReadStreamDetails* reader, const char16_t* key, char16_t* buffer, int32_t capacity);
int32_t FilerReadByte(ReadStreamDetails* reader, const char16_t* key, uint8_t* value);
// Clears the identifier and reads its presence byte; with the DWG filer a
// present identifier's handle follows, which names the object when the
// filer's database holds it (else the identifier stays absent).
int32_t FilerReadObjectId(ReadStreamDetails* reader, CADObjectIdentifier* identifier);
int32_t FilerWriteLong(WriteStreamDetails* writer, const char16_t* key, int32_t value);
int32_t FilerWriteShort(WriteStreamDetails* writer, const char16_t* key, int16_t value);
int32_t FilerWriteDouble(WriteStreamDetails* writer, const char16_t* key, double value);
int32_t FilerWriteFloat(WriteStreamDetails* writer, const char16_t* key, float value);
int32_t FilerWriteString(WriteStreamDetails* writer, const char16_t* key, const char16_t* text);
int32_t FilerWriteByte(WriteStreamDetails* writer, const char16_t* key, uint8_t value);
// Presence byte 1 and (DWG) the handle when the identifier names an object
// of the filer's database; presence byte 0 otherwise.
int32_t FilerWriteObjectId(WriteStreamDetails* writer, const char16_t* key, const CADObjectIdentifier* identifier);

}  // namespace HostFilerBackend

// An object id kept in an identifier's identity bytes (its entity name),
// and back: the null id once its database or its object is gone.
void StoreObjectIdInIdentifier(const KvDbObjectId& id, CADObjectIdentifier* identifier);
KvDbObjectId ObjectIdOfIdentifier(const CADObjectIdentifier* identifier);
