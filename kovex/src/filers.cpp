// The DWG tape and the DXF item list through which objects file their data.
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>

#include "internal.h"
#include "kovex/host.h"
#include "kovex/kvdb.h"

// ---------------------------------------------------------------------------
// DWG filer

namespace {

// Little-endian bytes of a value, whatever the machine's order.
template <typename T>
void LittleEndian(const T& value, uint8_t* out) {
  // Copying through a byte array gives the value's exact bits for integers and doubles alike and
  // asks no alignment of `out`, which must have room for sizeof(T) bytes. The int32 0x01020304
  // becomes 04 03 02 01.
  uint8_t bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  if constexpr (std::endian::native == std::endian::big) {
    for (size_t i = 0; i < sizeof(T); ++i) out[i] = bytes[sizeof(T) - 1 - i];
  } else {
    std::memcpy(out, bytes, sizeof(T));
  }
}

// The reverse of LittleEndian. It checks no bounds: callers first make sure, through Expect or
// ReadCounted, that the tape holds sizeof(T) bytes at `in`.
template <typename T>
T FromLittleEndian(const uint8_t* in) {
  uint8_t bytes[sizeof(T)];
  if constexpr (std::endian::native == std::endian::big) {
    for (size_t i = 0; i < sizeof(T); ++i) bytes[i] = in[sizeof(T) - 1 - i];
  } else {
    std::memcpy(bytes, in, sizeof(T));
  }
  T value;
  std::memcpy(&value, bytes, sizeof(T));
  return value;
}

}  // namespace

KvDbIdTranslator::~KvDbIdTranslator() = default;

// The database may be null; references are then resolved against the working drawing. The type
// matters when pointers to erased objects are written.
KvDbDwgFiler::KvDbDwgFiler(KvDbDatabase* database, KvDbFilerType type) : database_(database), type_(type) {}

// Reading starts over at the first byte, but status_ is not reset: a failure recorded earlier
// still shows.
void KvDbDwgFiler::setTape(std::vector<uint8_t> tape) {
  tape_ = std::move(tape);
  position_ = 0;
}

// Returns the failure at hand while status_ holds on to the first one, so a caller may ignore
// single results and ask once at the end.
Kv::ErrorStatus KvDbDwgFiler::Fail(Kv::ErrorStatus status) {
  if (status_ == Kv::eOk) status_ = status;
  return status;
}

// Every value on the tape begins with a byte naming its type, so an int16 takes 3 bytes and a
// double 9. Writing appends at the end, wherever position_ stands.
void KvDbDwgFiler::Put(Tag tag, const void* bytes, size_t count) {
  tape_.push_back(static_cast<uint8_t>(tag));
  const auto* data = static_cast<const uint8_t*>(bytes);
  tape_.insert(tape_.end(), data, data + count);
}

// Checks that the next value has the tag and at least `count` bytes after it, and gives the place
// of those bytes. It does not move position_: each reader does that once it has its value, so a
// failed read can be tried again as another type.
Kv::ErrorStatus KvDbDwgFiler::Expect(Tag tag, size_t count, size_t* start) {
  if (position_ >= tape_.size()) return Fail(Kv::eEndOfFile);
  if (tape_[position_] != static_cast<uint8_t>(tag)) return Fail(Kv::eWrongType);
  // The 1 is the tag byte. With 4 bytes left, tag included, an int32 is refused, as only 3 bytes
  // of data remain. The first test keeps the subtraction from wrapping.
  if (tape_.size() - position_ - 1 < count) return Fail(Kv::eEndOfFile);
  *start = position_ + 1;
  return Kv::eOk;
}

// A counted value: the tag, a uint32 count of units, then the units. The count
// is checked against what the tape still holds before anything is taken.
Kv::ErrorStatus KvDbDwgFiler::ReadCounted(Tag tag, size_t unit, uint32_t* count, size_t* start) {
  size_t at = 0;
  if (const Kv::ErrorStatus status = Expect(tag, 4, &at); status != Kv::eOk) return status;
  const uint32_t n = FromLittleEndian<uint32_t>(&tape_[at]);
  const size_t left = tape_.size() - at - 4;
  // Divides what is left instead of multiplying n, which could overflow where size_t is 32 bits
  // wide. With 7 bytes left and units of 2, a count of 3 passes and 4 fails.
  if (n > left / unit) return Fail(Kv::eEndOfFile);
  *count = n;
  *start = at + 4;
  return Kv::eOk;
}

Kv::ErrorStatus KvDbDwgFiler::writeInt32(int32_t value) {
  uint8_t bytes[4];
  LittleEndian(value, bytes);
  Put(Tag::kInt32, bytes, 4);
  return Kv::eOk;
}

Kv::ErrorStatus KvDbDwgFiler::writeInt16(int16_t value) {
  uint8_t bytes[2];
  LittleEndian(value, bytes);
  Put(Tag::kInt16, bytes, 2);
  return Kv::eOk;
}

Kv::ErrorStatus KvDbDwgFiler::writeDouble(double value) {
  uint8_t bytes[8];
  LittleEndian(value, bytes);
  Put(Tag::kDouble, bytes, 8);
  return Kv::eOk;
}

// The count is in UTF-16 units, not bytes or characters: "AB" is the tag, 02 00 00 00, 41 00 42
// 00, 9 bytes in all.
Kv::ErrorStatus KvDbDwgFiler::writeString(std::u16string_view value) {
  // The length field has 32 bits; a longer text is refused, not cut.
  if (value.size() > UINT32_MAX) return Fail(Kv::eInvalidInput);
  std::vector<uint8_t> bytes(4 + 2 * value.size());
  LittleEndian(static_cast<uint32_t>(value.size()), bytes.data());
  for (size_t i = 0; i < value.size(); ++i) LittleEndian(static_cast<uint16_t>(value[i]), &bytes[4 + 2 * i]);
  Put(Tag::kString, bytes.data(), bytes.size());
  return Kv::eOk;
}

Kv::ErrorStatus KvDbDwgFiler::writeUInt8(uint8_t value) {
  Put(Tag::kByte, &value, 1);
  return Kv::eOk;
}

// Same layout as a string but with units of one byte. A null pointer is accepted for a count of 0,
// and the empty run is still written so that the reader finds it in its place.
Kv::ErrorStatus KvDbDwgFiler::writeBytes(const void* bytes, uint32_t count) {
  if (!bytes && count) return Fail(Kv::eInvalidInput);
  uint8_t length[4];
  LittleEndian(count, length);
  // Only the tag and the length go through Put; the data is appended right behind them, with no
  // joined buffer in between.
  Put(Tag::kBytes, length, 4);
  const auto* data = static_cast<const uint8_t*>(bytes);
  if (count) tape_.insert(tape_.end(), data, data + count);
  return Kv::eOk;
}

// Files the number as given. Unlike the pointer writers it uses no translator and does not ask
// whether the object exists.
Kv::ErrorStatus KvDbDwgFiler::writeHandle(KvDbHandle handle) {
  uint8_t bytes[8];
  LittleEndian(handle.value, bytes);
  Put(Tag::kReference, bytes, 8);
  return Kv::eOk;
}

// The pattern of the fixed-size readers: the caller's value and position_ change only after the
// tag and the size have been checked.
Kv::ErrorStatus KvDbDwgFiler::readInt32(int32_t* value) {
  size_t at = 0;
  if (!value) return Fail(Kv::eInvalidInput);
  if (const Kv::ErrorStatus status = Expect(Tag::kInt32, 4, &at); status != Kv::eOk) return status;
  *value = FromLittleEndian<int32_t>(&tape_[at]);
  position_ = at + 4;
  return Kv::eOk;
}

Kv::ErrorStatus KvDbDwgFiler::readInt16(int16_t* value) {
  size_t at = 0;
  if (!value) return Fail(Kv::eInvalidInput);
  if (const Kv::ErrorStatus status = Expect(Tag::kInt16, 2, &at); status != Kv::eOk) return status;
  *value = FromLittleEndian<int16_t>(&tape_[at]);
  position_ = at + 2;
  return Kv::eOk;
}

Kv::ErrorStatus KvDbDwgFiler::readDouble(double* value) {
  size_t at = 0;
  if (!value) return Fail(Kv::eInvalidInput);
  if (const Kv::ErrorStatus status = Expect(Tag::kDouble, 8, &at); status != Kv::eOk) return status;
  *value = FromLittleEndian<double>(&tape_[at]);
  position_ = at + 8;
  return Kv::eOk;
}

Kv::ErrorStatus KvDbDwgFiler::readString(std::u16string* value) {
  uint32_t count = 0;
  size_t at = 0;
  if (!value) return Fail(Kv::eInvalidInput);
  if (const Kv::ErrorStatus status = ReadCounted(Tag::kString, 2, &count, &at); status != Kv::eOk) return status;
  // The count is already known to fit the tape, so a damaged length cannot ask for a huge
  // allocation.
  value->resize(count);
  for (uint32_t i = 0; i < count; ++i)
    (*value)[i] = static_cast<char16_t>(FromLittleEndian<uint16_t>(&tape_[at + 2 * static_cast<size_t>(i)]));
  position_ = at + 2 * static_cast<size_t>(count);
  return Kv::eOk;
}

Kv::ErrorStatus KvDbDwgFiler::readUInt8(uint8_t* value) {
  size_t at = 0;
  if (!value) return Fail(Kv::eInvalidInput);
  if (const Kv::ErrorStatus status = Expect(Tag::kByte, 1, &at); status != Kv::eOk) return status;
  *value = tape_[at];
  position_ = at + 1;
  return Kv::eOk;
}

// For a buffer whose size the caller knows beforehand; readByteVector is the one for runs of
// unknown length.
Kv::ErrorStatus KvDbDwgFiler::readBytes(void* bytes, uint32_t count) {
  uint32_t stored = 0;
  size_t at = 0;
  if (!bytes && count) return Fail(Kv::eInvalidInput);
  if (const Kv::ErrorStatus status = ReadCounted(Tag::kBytes, 1, &stored, &at); status != Kv::eOk) return status;
  // The stored length has to match exactly: asking for 16 bytes where 20 were written fails with
  // eWrongType and leaves the tape where it was.
  if (stored != count) return Fail(Kv::eWrongType);
  // An empty run may come with a null buffer and may end the tape, so neither address is formed
  // for it.
  if (count) std::memcpy(bytes, &tape_[at], count);
  position_ = at + count;
  return Kv::eOk;
}

Kv::ErrorStatus KvDbDwgFiler::readHandle(KvDbHandle* handle) {
  size_t at = 0;
  if (!handle) return Fail(Kv::eInvalidInput);
  if (const Kv::ErrorStatus status = Expect(Tag::kReference, 8, &at); status != Kv::eOk) return status;
  handle->value = FromLittleEndian<uint64_t>(&tape_[at]);
  position_ = at + 8;
  return Kv::eOk;
}

// Takes whatever length was stored, up to the limit. A longer run fails with the vector untouched
// and the position unmoved.
Kv::ErrorStatus KvDbDwgFiler::readByteVector(std::vector<uint8_t>* bytes, uint32_t limit) {
  uint32_t stored = 0;
  size_t at = 0;
  if (!bytes) return Fail(Kv::eInvalidInput);
  if (const Kv::ErrorStatus status = ReadCounted(Tag::kBytes, 1, &stored, &at); status != Kv::eOk) return status;
  if (stored > limit) return Fail(Kv::eInvalidInput);
  bytes->assign(tape_.begin() + static_cast<ptrdiff_t>(at), tape_.begin() + static_cast<ptrdiff_t>(at + stored));
  position_ = at + stored;
  return Kv::eOk;
}

namespace {

// The database references of a filing convert with: the filer's, else the
// working drawing's.
KvDbDatabase* ReferenceDatabase(KvDbDatabase* own) { return own ? own : kvdbWorkingDatabase(); }

}  // namespace

// Turns an id into the 8-byte handle that goes on the tape. A translator, when set, decides alone;
// otherwise the handle is written only for an object the database finds. In other cases 0 stands
// for "no reference".
Kv::ErrorStatus KvDbDwgFiler::WritePointer(Tag tag, const KvDbObjectId& id) {
  uint64_t handle = 0;
  if (translator_) {
    handle = translator_->handleOfId(id);
  } else if (KvDbDatabase* database = ReferenceDatabase(database_); database && !id.isNull()) {
    // A file keeps no reference to an erased object; undo and copies do.
    const KvDbObject* object = database->impl()->find(id);
    if (object && (type_ != KvDbFilerType::kFileFiler || !object->isErased())) handle = id.handle;
  }
  // Written even when the handle is 0, since the reader expects a pointer at this place.
  uint8_t bytes[8];
  LittleEndian(handle, bytes);
  Put(tag, bytes, 8);
  return Kv::eOk;
}

// The counterpart of WritePointer. A handle that leads to no object in the database gives a null
// id and eOk: a dangling reference does not stop the reading of the object.
Kv::ErrorStatus KvDbDwgFiler::ReadPointer(Tag tag, KvDbObjectId* id) {
  size_t at = 0;
  if (!id) return Fail(Kv::eInvalidInput);
  if (const Kv::ErrorStatus status = Expect(tag, 8, &at); status != Kv::eOk) return status;
  const uint64_t handle = FromLittleEndian<uint64_t>(&tape_[at]);
  // The value is consumed before it is resolved, so the next field is found whatever becomes of
  // the reference.
  position_ = at + 8;
  *id = KvDbObjectId{};
  if (handle == 0) return Kv::eOk;
  if (translator_) {
    *id = translator_->idOfHandle(handle);
  } else if (KvDbDatabase* database = ReferenceDatabase(database_); database && database->impl()->find(handle)) {
    *id = database->impl()->idOf(handle);
  }
  return Kv::eOk;
}

// The two kinds are handled alike and differ in the tag alone, which lets a reader notice that it
// expects the wrong kind.
Kv::ErrorStatus KvDbDwgFiler::writeHardPointerId(const KvDbObjectId& id) { return WritePointer(Tag::kHardPointer, id); }
Kv::ErrorStatus KvDbDwgFiler::writeSoftPointerId(const KvDbObjectId& id) { return WritePointer(Tag::kSoftPointer, id); }
Kv::ErrorStatus KvDbDwgFiler::readHardPointerId(KvDbObjectId* id) { return ReadPointer(Tag::kHardPointer, id); }
Kv::ErrorStatus KvDbDwgFiler::readSoftPointerId(KvDbObjectId* id) { return ReadPointer(Tag::kSoftPointer, id); }

// A point has no tag of its own: it is three tagged doubles, 27 bytes. writeDouble cannot fail, so
// the last result stands for all three.
Kv::ErrorStatus KvDbDwgFiler::writePoint3d(const KvGePoint3d& point) {
  writeDouble(point.x);
  writeDouble(point.y);
  return writeDouble(point.z);
}

Kv::ErrorStatus KvDbDwgFiler::writeVector3d(const KvGeVector3d& vector) {
  writeDouble(vector.x);
  writeDouble(vector.y);
  return writeDouble(vector.z);
}

Kv::ErrorStatus KvDbDwgFiler::readPoint3d(KvGePoint3d* point) {
  if (!point) return Fail(Kv::eInvalidInput);
  // All three or nothing.
  const size_t start = position_;
  KvGePoint3d read;
  if (readDouble(&read.x) != Kv::eOk || readDouble(&read.y) != Kv::eOk || readDouble(&read.z) != Kv::eOk) {
    // Going back to the start keeps the tape from being left between two coordinates.
    position_ = start;
    // This is the first failure the filer recorded, which may be older than this read.
    return status_;
  }
  *point = read;
  return Kv::eOk;
}

// Vectors and points look the same on the tape, so the all-or-nothing reading of readPoint3d
// serves here too.
Kv::ErrorStatus KvDbDwgFiler::readVector3d(KvGeVector3d* vector) {
  if (!vector) return Fail(Kv::eInvalidInput);
  KvGePoint3d point;
  const Kv::ErrorStatus status = readPoint3d(&point);
  if (status == Kv::eOk) *vector = {point.x, point.y, point.z};
  return status;
}

// ---------------------------------------------------------------------------
// DXF filer

KvDxfValueKind kvDxfValueKind(int32_t code) {
  using K = KvDxfValueKind;
  // The tests run in ascending order and lean on those before them. Of the negative codes only -5
  // to -1 are text; the rest are refused.
  if (code < 0) return code >= -5 ? K::kText : K::kInvalid;
  if (code <= 4 || (code >= 6 && code <= 9)) return K::kText;
  if (code == 5) return K::kHandle;
  // Codes 0 to 9 are settled above, so this covers 10 to 59. The next lines likewise start where
  // the previous one ended.
  if (code <= 59) return K::kReal;
  if (code <= 79) return K::kInt16;
  if (code <= 89) return K::kInvalid;
  if (code <= 99) return K::kInt32;
  if (code == 100 || code == 101 || code == 102) return K::kText;
  // From here on there are gaps between the ranges: 103, for one, matches nothing and reaches the
  // last line.
  if (code == 105) return K::kHandle;
  if (code >= 110 && code <= 149) return K::kReal;
  if (code >= 160 && code <= 169) return K::kInt64;
  if (code >= 170 && code <= 179) return K::kInt16;
  if (code >= 210 && code <= 239) return K::kReal;
  if (code >= 270 && code <= 279) return K::kInt16;
  if (code >= 280 && code <= 289) return K::kInt8;
  if (code >= 290 && code <= 299) return K::kBool;
  if (code >= 300 && code <= 309) return K::kText;
  if (code >= 310 && code <= 319) return K::kBinary;
  if (code >= 320 && code <= 329) return K::kHandle;
  if (code >= 330 && code <= 369) return K::kObjectId;
  if (code >= 370 && code <= 389) return K::kInt16;
  if (code >= 390 && code <= 399) return K::kObjectId;
  if (code >= 400 && code <= 409) return K::kInt16;
  if (code >= 410 && code <= 419) return K::kText;
  if (code >= 420 && code <= 429) return K::kInt32;
  if (code >= 430 && code <= 439) return K::kText;
  if (code >= 440 && code <= 449) return K::kInt32;
  if (code >= 450 && code <= 459) return K::kInt32;
  if (code >= 460 && code <= 469) return K::kReal;
  if (code >= 470 && code <= 479) return K::kText;
  if (code == 480 || code == 481) return K::kObjectId;
  if (code == 999) return K::kText;
  // The texts of extended data, except 1004, which holds bytes.
  if (code >= 1000 && code <= 1004) return code == 1004 ? K::kBinary : K::kText;
  if (code == 1005) return K::kHandle;
  if (code >= 1010 && code <= 1059) return K::kReal;
  if (code >= 1060 && code <= 1070) return K::kInt16;
  if (code == 1071) return K::kInt32;
  // Put refuses a code of this kind, so an unlisted code never gets into the list by writing.
  return K::kInvalid;
}

namespace {

// All widths and the booleans form one family: a code's width is not enforced when an item is
// written, only the range when it is read.
bool IsIntegerKind(KvDxfValueKind kind) {
  return kind == KvDxfValueKind::kInt16 || kind == KvDxfValueKind::kInt32 || kind == KvDxfValueKind::kInt64 ||
         kind == KvDxfValueKind::kInt8 || kind == KvDxfValueKind::kBool;
}

// The kind a value held in an item has.
KvDxfValueKind KindOfValue(const KvDbDxfFiler::Value& value) {
  // Tied to the order of the alternatives in Value: moving or adding one there shifts these
  // numbers. Booleans are held as uint8_t, so kBool is never returned.
  switch (value.index()) {
    case 0: return KvDxfValueKind::kInt32;
    case 1: return KvDxfValueKind::kInt16;
    case 2: return KvDxfValueKind::kReal;
    case 3: return KvDxfValueKind::kText;
    case 4: return KvDxfValueKind::kInt8;
    case 5: return KvDxfValueKind::kInt64;
    case 6: return KvDxfValueKind::kHandle;
    case 7: return KvDxfValueKind::kObjectId;
    default: return KvDxfValueKind::kBinary;
  }
}

// An int32 fits code 70 although that code is 16 bits wide, while a double or a text does not.
// Outside the integers the kinds must be equal, so a handle does not fit an object id code such as
// 330.
bool Fits(KvDxfValueKind codeKind, KvDxfValueKind valueKind) {
  if (codeKind == KvDxfValueKind::kInvalid) return false;
  if (IsIntegerKind(codeKind)) return IsIntegerKind(valueKind);
  return codeKind == valueKind;
}

// Widens whichever integer is held, so that readers can check the range in one place. Returns
// false, with `out` untouched, for a value that is no integer.
bool IntegerOf(const KvDbDxfFiler::Value& value, int64_t* out) {
  if (const auto* v = std::get_if<int32_t>(&value)) *out = *v;
  else if (const auto* v16 = std::get_if<int16_t>(&value)) *out = *v16;
  else if (const auto* v8 = std::get_if<uint8_t>(&value)) *out = *v8;
  else if (const auto* v64 = std::get_if<int64_t>(&value)) *out = *v64;
  else return false;
  return true;
}

}  // namespace

KvDbDxfFiler::KvDbDxfFiler(KvDbDatabase* database, KvDbFilerType type) : database_(database), type_(type) {}

// Reading starts over at the first item; as with the tape, an earlier failure stays in status_.
void KvDbDxfFiler::setItems(std::vector<Item> items) {
  items_ = std::move(items);
  position_ = 0;
}

Kv::ErrorStatus KvDbDxfFiler::Fail(Kv::ErrorStatus status) {
  if (status_ == Kv::eOk) status_ = status;
  return status;
}

// All typed writers end here. A value that does not fit its code is not added, and the failure
// stays in status_: writeDouble(70, 1.0) gives eWrongType.
Kv::ErrorStatus KvDbDxfFiler::Put(int16_t code, Value value) {
  if (!Fits(kvDxfValueKind(code), KindOfValue(value))) return Fail(Kv::eWrongType);
  items_.push_back({code, std::move(value)});
  return Kv::eOk;
}

Kv::ErrorStatus KvDbDxfFiler::writeInt32(int16_t code, int32_t value) { return Put(code, value); }
Kv::ErrorStatus KvDbDxfFiler::writeInt16(int16_t code, int16_t value) { return Put(code, value); }
Kv::ErrorStatus KvDbDxfFiler::writeDouble(int16_t code, double value) { return Put(code, value); }
Kv::ErrorStatus KvDbDxfFiler::writeString(int16_t code, std::u16string_view value) {
  return Put(code, std::u16string(value));
}
Kv::ErrorStatus KvDbDxfFiler::writeUInt8(int16_t code, uint8_t value) { return Put(code, value); }
Kv::ErrorStatus KvDbDxfFiler::writeBool(int16_t code, bool value) { return Put(code, static_cast<uint8_t>(value)); }
Kv::ErrorStatus KvDbDxfFiler::writeHandle(int16_t code, KvDbHandle value) { return Put(code, value); }
Kv::ErrorStatus KvDbDxfFiler::writeObjectId(int16_t code, const KvDbObjectId& id) { return Put(code, id); }
Kv::ErrorStatus KvDbDxfFiler::writeBytes(int16_t code, const std::vector<uint8_t>& bytes) { return Put(code, bytes); }
Kv::ErrorStatus KvDbDxfFiler::writeItem(const Item& item) { return Put(item.code, item.value); }

// The coordinates lie 10 codes apart: a point of code 10 goes out as 10, 20 and 30, a vector of
// 210 as 210, 220 and 230. Only the last result is returned; a failure of x or y is still found in
// status_.
Kv::ErrorStatus KvDbDxfFiler::writePoint3d(int16_t code, const KvGePoint3d& point) {
  writeDouble(code, point.x);
  writeDouble(static_cast<int16_t>(code + 10), point.y);
  return writeDouble(static_cast<int16_t>(code + 20), point.z);
}

Kv::ErrorStatus KvDbDxfFiler::writeVector3d(int16_t code, const KvGeVector3d& vector) {
  return writePoint3d(code, KvGePoint3d{vector.x, vector.y, vector.z});
}

Kv::ErrorStatus KvDbDxfFiler::writePoint2d(int16_t code, const KvGePoint2d& point) {
  writeDouble(code, point.x);
  return writeDouble(static_cast<int16_t>(code + 10), point.y);
}

// Reads strictly in sequence: the item at the current position must have this code and hold
// exactly a T. It does not search ahead, and a mismatch leaves the position where it was, so
// another code can be tried, though the failure stays recorded.
template <typename T>
Kv::ErrorStatus KvDbDxfFiler::Read(int16_t code, T* value) {
  if (!value) return Fail(Kv::eInvalidInput);
  if (position_ >= items_.size()) return Fail(Kv::eEndOfFile);
  const Item& item = items_[position_];
  if (item.code != code) return Fail(Kv::eWrongGroupCode);
  const T* held = std::get_if<T>(&item.value);
  if (!held) return Fail(Kv::eWrongType);
  *value = *held;
  ++position_;
  return Kv::eOk;
}

// Like Read, but takes an integer of any width, since the width an item holds need not be the one
// the caller wants.
template <typename T>
Kv::ErrorStatus KvDbDxfFiler::ReadInteger(int16_t code, T* value) {
  if (!value) return Fail(Kv::eInvalidInput);
  if (position_ >= items_.size()) return Fail(Kv::eEndOfFile);
  const Item& item = items_[position_];
  if (item.code != code) return Fail(Kv::eWrongGroupCode);
  int64_t wide = 0;
  if (!IntegerOf(item.value, &wide)) return Fail(Kv::eWrongType);
  // 300 or -1 read as a uint8_t is refused, not wrapped, and the item stays unread.
  if (wide < std::numeric_limits<T>::min() || wide > std::numeric_limits<T>::max()) return Fail(Kv::eWrongType);
  *value = static_cast<T>(wide);
  ++position_;
  return Kv::eOk;
}

Kv::ErrorStatus KvDbDxfFiler::readInt32(int16_t code, int32_t* value) { return ReadInteger(code, value); }
Kv::ErrorStatus KvDbDxfFiler::readInt16(int16_t code, int16_t* value) { return ReadInteger(code, value); }
Kv::ErrorStatus KvDbDxfFiler::readUInt8(int16_t code, uint8_t* value) { return ReadInteger(code, value); }
// Read as a byte, so 0 is false, 1 to 255 are true, and 256 fails with eWrongType.
Kv::ErrorStatus KvDbDxfFiler::readBool(int16_t code, bool* value) {
  uint8_t byte = 0;
  // Tested here because ReadInteger gets the address of the local byte and would not notice a null
  // `value`.
  if (!value) return Fail(Kv::eInvalidInput);
  const Kv::ErrorStatus status = ReadInteger(code, &byte);
  if (status == Kv::eOk) *value = byte != 0;
  return status;
}
Kv::ErrorStatus KvDbDxfFiler::readDouble(int16_t code, double* value) { return Read(code, value); }
Kv::ErrorStatus KvDbDxfFiler::readString(int16_t code, std::u16string* value) { return Read(code, value); }
Kv::ErrorStatus KvDbDxfFiler::readHandle(int16_t code, KvDbHandle* value) { return Read(code, value); }
Kv::ErrorStatus KvDbDxfFiler::readObjectId(int16_t code, KvDbObjectId* id) { return Read(code, id); }
Kv::ErrorStatus KvDbDxfFiler::readBytes(int16_t code, std::vector<uint8_t>* bytes) { return Read(code, bytes); }

Kv::ErrorStatus KvDbDxfFiler::readPoint3d(int16_t code, KvGePoint3d* point) {
  if (!point) return Fail(Kv::eInvalidInput);
  // If y is missing the position returns to x, so that a failed point consumes nothing.
  const size_t start = position_;
  KvGePoint3d read;
  if (readDouble(code, &read.x) != Kv::eOk || readDouble(static_cast<int16_t>(code + 10), &read.y) != Kv::eOk) {
    position_ = start;
    return status_;
  }
  // The z of a point may be left out.
  if (const Item* next = peekItem(); next && next->code == code + 20) readDouble(static_cast<int16_t>(code + 20), &read.z);
  *point = read;
  return Kv::eOk;
}

// Follows the rules of readPoint3d, so the third component may be left out here as well.
Kv::ErrorStatus KvDbDxfFiler::readVector3d(int16_t code, KvGeVector3d* vector) {
  if (!vector) return Fail(Kv::eInvalidInput);
  KvGePoint3d point;
  const Kv::ErrorStatus status = readPoint3d(code, &point);
  if (status == Kv::eOk) *vector = {point.x, point.y, point.z};
  return status;
}

Kv::ErrorStatus KvDbDxfFiler::readPoint2d(int16_t code, KvGePoint2d* point) {
  if (!point) return Fail(Kv::eInvalidInput);
  const size_t start = position_;
  KvGePoint2d read;
  if (readDouble(code, &read.x) != Kv::eOk || readDouble(static_cast<int16_t>(code + 10), &read.y) != Kv::eOk) {
    position_ = start;
    return status_;
  }
  *point = read;
  return Kv::eOk;
}

// Takes the next item whatever its code, as a copy; the list can be read again.
Kv::ErrorStatus KvDbDxfFiler::readItem(Item* item) {
  if (!item) return Fail(Kv::eInvalidInput);
  if (position_ >= items_.size()) return Fail(Kv::eEndOfFile);
  *item = items_[position_++];
  return Kv::eOk;
}

// Moves the item out when the list is consumable, which spares copying long texts and byte runs.
// The item left behind no longer holds its value, so such a list can be gone through only once.
Kv::ErrorStatus KvDbDxfFiler::takeItem(Item* item) {
  if (!consumable_) return readItem(item);
  if (!item) return Fail(Kv::eInvalidInput);
  if (position_ >= items_.size()) return Fail(Kv::eEndOfFile);
  *item = std::move(items_[position_++]);
  return Kv::eOk;
}

namespace {

// Drawings that the engine's own drawing writer wrote before it used the
// standard subclass markers spell a standard "AcDb..." marker "KvDb...":
// such a marker names the same subclass. Only the standard markers have the
// other spelling; a class whose own marker begins "KvDb" is matched exactly.
bool SameSubclass(std::u16string_view read, std::u16string_view name) {
  // The usual case, and the only way to match a name that does not begin with "AcDb".
  if (read == name) return true;
  constexpr std::u16string_view kStandard = u"AcDb", kOther = u"KvDb";
  // A marker read as "KvDbLine" matches the name "AcDbLine". It does not work the other way round:
  // "AcDbLine" in the file does not match a class named "KvDbLine".
  return name.starts_with(kStandard) && read.starts_with(kOther) &&
         read.substr(kOther.size()) == name.substr(kStandard.size());
}

}  // namespace

// A test that consumes the marker only when it matches. On false neither the position nor the
// status changes, so the caller may try another name or, as DxfIo::marker does, record the failure
// itself.
bool KvDbDxfFiler::atSubclassData(std::u16string_view name) {
  const Item* next = peekItem();
  if (!next || next->code != 100) return false;
  const auto* text = std::get_if<std::u16string>(&next->value);
  if (!text || !SameSubclass(*text, name)) return false;
  ++position_;
  return true;
}
