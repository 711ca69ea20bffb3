// The host filers behind the typed streams.
#include "host/common/HOST_Filers.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Moves single typed values between a stream and whichever host filer its pair holds. The set-up
// functions reset a stream and plug in the callbacks; those then go through ReadValue or
// WriteValue, which pick the filer and reduce the host's result to 1 or -1. A stream's Status is
// tested before a value is filed but not changed here after set-up, so a failure reaches the
// caller only as the return value. The callbacks ignore the key they are given, so values must be
// read in the order and with the types they were written.
constexpr int16_t kGroupInt32 = 90;
constexpr int16_t kGroupInt16 = 70;
constexpr int16_t kGroupReal = 140;
constexpr int16_t kGroupText = 300;
constexpr int16_t kGroupByte = 280;

KvDbDwgFiler* Dwg(const HostFilerPair* filers) { return filers ? filers->DwgFiler : nullptr; }
KvDbDxfFiler* Dxf(const HostFilerPair* filers) { return filers ? filers->DxfFiler : nullptr; }

// Every host error becomes -1, so the particular error code does not reach the stream's user.
int32_t StatusOf(Kv::ErrorStatus error) { return error == Kv::eOk ? 1 : -1; }

// The database that references of this filing name objects of: the filer's
// own, else the working drawing's.
const KvDbDatabase* DatabaseOf(const HostFilerPair* filers) {
  // A null filer pair is accepted and leads to the working drawing; the result can still be null,
  // which the caller has to test.
  const KvDbDatabase* database = nullptr;
  if (Dwg(filers))
    database = Dwg(filers)->database();
  else if (Dxf(filers))
    database = Dxf(filers)->database();
  return database ? database : kvdbWorkingDatabase();
}

// Runs one of the two callables, the DWG one first if both filers were set, and hands its result
// over through a local copy.
template <typename T, typename DwgRead, typename DxfRead>
int32_t ReadValue(ReadStreamDetails* reader, T* value, DwgRead dwgRead, DxfRead dxfRead) {
  // A stream that is not at 1 takes nothing from the filer and leaves the caller's value as it
  // was.
  if (reader->Status != 1) return reader->Status;
  // Reading into a local keeps the caller's value unchanged when the filer fails. With a null
  // `value` the item is still consumed, so the next read stays in step.
  T read{};
  // This stays in force when neither filer is set, so such a stream gives -1.
  Kv::ErrorStatus error = Kv::eInvalidInput;
  if (KvDbDwgFiler* dwg = Dwg(reader->Filers))
    error = dwgRead(dwg, &read);
  else if (KvDbDxfFiler* dxf = Dxf(reader->Filers))
    error = dxfRead(dxf, &read);
  if (error == Kv::eOk && value) *value = read;
  return StatusOf(error);
}

// The writing twin of ReadValue: the callables already hold the value, so only the filer is passed
// in.
template <typename DwgWrite, typename DxfWrite>
int32_t WriteValue(WriteStreamDetails* writer, DwgWrite dwgWrite, DxfWrite dxfWrite) {
  if (writer->Status != 1) return writer->Status;
  Kv::ErrorStatus error = Kv::eInvalidInput;
  if (KvDbDwgFiler* dwg = Dwg(writer->Filers))
    error = dwgWrite(dwg);
  else if (KvDbDxfFiler* dxf = Dxf(writer->Filers))
    error = dxfWrite(dxf);
  return StatusOf(error);
}

}  // namespace

namespace HostFilerBackend {

void SetUpReadStream(ReadStreamDetails* reader, HostFilerPair* filers) {
  if (!reader) return;
  *reader = ReadStreamDetails{};
  reader->Status = 1;
  // Only the pointer is kept, so the pair must outlive the stream's use.
  reader->Filers = filers;
  reader->LongCallback = FilerReadLong;
  reader->ShortCallback = FilerReadShort;
  reader->DoubleCallback = FilerReadDouble;
  reader->FloatCallback = FilerReadFloat;
  reader->StringCallback = FilerReadString;
  reader->ByteCallback = FilerReadByte;
  reader->ObjectIDCallback = FilerReadObjectId;
}

void SetUpWriteStream(WriteStreamDetails* writer, HostFilerPair* filers) {
  if (!writer) return;
  *writer = WriteStreamDetails{};
  writer->Status = 1;
  writer->Mode = 0;
  writer->Filers = filers;
  writer->LongCallback = FilerWriteLong;
  writer->ShortCallback = FilerWriteShort;
  writer->DoubleCallback = FilerWriteDouble;
  writer->FloatCallback = FilerWriteFloat;
  writer->StringCallback = FilerWriteString;
  writer->ByteCallback = FilerWriteByte;
  writer->ObjectIDCallback = FilerWriteObjectId;
}

int32_t FilerReadLong(ReadStreamDetails* reader, const char16_t*, int32_t* value) {
  return ReadValue(
      reader, value, [](KvDbDwgFiler* f, int32_t* v) { return f->readInt32(v); },
      [](KvDbDxfFiler* f, int32_t* v) { return f->readInt32(kGroupInt32, v); });
}

int32_t FilerReadShort(ReadStreamDetails* reader, const char16_t*, int16_t* value) {
  return ReadValue(
      reader, value, [](KvDbDwgFiler* f, int16_t* v) { return f->readInt16(v); },
      [](KvDbDxfFiler* f, int16_t* v) { return f->readInt16(kGroupInt16, v); });
}

int32_t FilerReadDouble(ReadStreamDetails* reader, const char16_t*, double* value) {
  return ReadValue(
      reader, value, [](KvDbDwgFiler* f, double* v) { return f->readDouble(v); },
      [](KvDbDxfFiler* f, double* v) { return f->readDouble(kGroupReal, v); });
}

int32_t FilerReadFloat(ReadStreamDetails* reader, const char16_t*, float* value) {
  // With DWG the float travels as its raw bytes; the DXF item is a double, so it is read wide and
  // then narrowed.
  return ReadValue(
      reader, value, [](KvDbDwgFiler* f, float* v) { return f->readBytes(v, sizeof *v); },
      [](KvDbDxfFiler* f, float* v) {
        double wide = 0;
        const Kv::ErrorStatus error = f->readDouble(kGroupReal, &wide);
        *v = static_cast<float>(wide);
        return error;
      });
}

int32_t FilerReadString(ReadStreamDetails* reader, const char16_t*, char16_t* buffer, int32_t capacity) {
  // Returning here leaves the buffer untouched; past this point a usable buffer is terminated even
  // if the read fails, as `text` is then empty.
  if (reader->Status != 1) return reader->Status;
  std::u16string text;
  const int32_t status = ReadValue(
      reader, &text, [](KvDbDwgFiler* f, std::u16string* v) { return f->readString(v); },
      [](KvDbDxfFiler* f, std::u16string* v) { return f->readString(kGroupText, v); });
  if (buffer && capacity > 0) {
    // One place is kept for the terminator: "ABCDE" with capacity 4 gives n = min(5, 3) = 3, so
    // "ABC" and a 0. The whole string has been consumed and the status stays 1, so a cut is not
    // reported. The test for capacity above 0 keeps the subtraction from going negative before the
    // cast to size_t.
    const size_t n = std::min(text.size(), static_cast<size_t>(capacity - 1));
    std::copy_n(text.data(), n, buffer);
    buffer[n] = 0;
  }
  return status;
}

int32_t FilerReadByte(ReadStreamDetails* reader, const char16_t*, uint8_t* value) {
  return ReadValue(
      reader, value, [](KvDbDwgFiler* f, uint8_t* v) { return f->readUInt8(v); },
      [](KvDbDxfFiler* f, uint8_t* v) { return f->readUInt8(kGroupByte, v); });
}

int32_t FilerReadObjectId(ReadStreamDetails* reader, CADObjectIdentifier* identifier) {
  if (reader->Status != 1) return reader->Status;
  // Unlike the plain values, the identifier is overwritten with this cleared one when reading
  // fails after the status test.
  CADObjectIdentifier read{};
  uint8_t present = 0;
  int32_t status = FilerReadByte(reader, nullptr, &present);
  if (status == 1 && present != 0) {
    // With the DXF filer nothing follows the presence byte, so a present identifier comes back
    // cleared with status 1; callers must look at Present as well as the status.
    if (KvDbDwgFiler* dwg = Dwg(reader->Filers)) {
      // The filer gives the null id for a handle its database (or the file
      // being read) does not hold.
      KvDbObjectId id;
      status = StatusOf(dwg->readHardPointerId(&id));
      if (status == 1) StoreObjectIdInIdentifier(id, &read);
    }
  }
  if (identifier) *identifier = read;
  return status;
}

int32_t FilerWriteLong(WriteStreamDetails* writer, const char16_t*, int32_t value) {
  return WriteValue(
      writer, [value](KvDbDwgFiler* f) { return f->writeInt32(value); },
      [value](KvDbDxfFiler* f) { return f->writeInt32(kGroupInt32, value); });
}

int32_t FilerWriteShort(WriteStreamDetails* writer, const char16_t*, int16_t value) {
  return WriteValue(
      writer, [value](KvDbDwgFiler* f) { return f->writeInt16(value); },
      [value](KvDbDxfFiler* f) { return f->writeInt16(kGroupInt16, value); });
}

int32_t FilerWriteDouble(WriteStreamDetails* writer, const char16_t*, double value) {
  return WriteValue(
      writer, [value](KvDbDwgFiler* f) { return f->writeDouble(value); },
      [value](KvDbDxfFiler* f) { return f->writeDouble(kGroupReal, value); });
}

int32_t FilerWriteFloat(WriteStreamDetails* writer, const char16_t*, float value) {
  // Takes the address of the lambda's own copy of the value, and must write the same number of
  // bytes as FilerReadFloat reads.
  return WriteValue(
      writer, [value](KvDbDwgFiler* f) { return f->writeBytes(&value, sizeof value); },
      [value](KvDbDxfFiler* f) { return f->writeDouble(kGroupReal, value); });
}

int32_t FilerWriteString(WriteStreamDetails* writer, const char16_t*, const char16_t* text) {
  // Null text is filed as an empty string, so the reader still finds an item in this place.
  const std::u16string_view value = text ? std::u16string_view(text) : std::u16string_view();
  return WriteValue(
      writer, [value](KvDbDwgFiler* f) { return f->writeString(value); },
      [value](KvDbDxfFiler* f) { return f->writeString(kGroupText, value); });
}

int32_t FilerWriteByte(WriteStreamDetails* writer, const char16_t*, uint8_t value) {
  return WriteValue(
      writer, [value](KvDbDwgFiler* f) { return f->writeUInt8(value); },
      [value](KvDbDxfFiler* f) { return f->writeUInt8(kGroupByte, value); });
}

int32_t FilerWriteObjectId(WriteStreamDetails* writer, const char16_t* key, const CADObjectIdentifier* identifier) {
  if (writer->Status != 1) return writer->Status;
  // The identity bytes are only compared with the database's objects, never
  // followed, so bytes from a file cannot lead anywhere.
  KvDbHandle handle;
  const KvDbDatabase* database = DatabaseOf(writer->Filers);
  // The null tests must come before the lookup. An identifier marked present whose object has no
  // handle in this database is filed as absent.
  const bool named = identifier && identifier->Present != 0 && database &&
                     database->getHandle(handle, ObjectIdOfIdentifier(identifier)) == Kv::eOk;
  // The byte goes first because FilerReadObjectId decides from it whether a handle follows.
  int32_t status = FilerWriteByte(writer, key, named ? 1 : 0);
  if (status == 1 && named) {
    if (KvDbDwgFiler* dwg = Dwg(writer->Filers))
      status = StatusOf(dwg->writeHardPointerId(ObjectIdOfIdentifier(identifier)));
  }
  return status;
}

}  // namespace HostFilerBackend

// The identity bytes hold the host's entity name of the id.
void StoreObjectIdInIdentifier(const KvDbObjectId& id, CADObjectIdentifier* identifier) {
  // Guards the two memcpy calls: a host name larger than the identity bytes stops the build
  // instead of overrunning them.
  static_assert(sizeof(kv_name) <= kCADObjectIdentityBytes);
  *identifier = CADObjectIdentifier{};
  kv_name name;
  // On failure the identifier stays cleared, so it counts as absent.
  if (kvdbGetEntityName(name, id) != Kv::eOk) return;
  // Present holds the byte count rather than 1; the code here tests it only against 0.
  identifier->Present = kCADObjectIdentityBytes;
  std::memcpy(identifier->Identity, name, sizeof name);
}

KvDbObjectId ObjectIdOfIdentifier(const CADObjectIdentifier* identifier) {
  KvDbObjectId id;
  if (!identifier) return id;
  kv_name name;
  // Present is not consulted here, so a caller that cares must test it first, as
  // FilerWriteObjectId does.
  std::memcpy(name, identifier->Identity, sizeof name);
  kvdbGetObjectId(id, name);
  return id;
}
