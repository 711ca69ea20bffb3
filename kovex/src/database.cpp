// The object database: handles and ids, the symbol tables, the working
// database, the DWG tape and the DXF item list.
#include <bit>
#include <cstdint>
#include <cstring>

#include "kovex/host.h"
#include "kovex/kvdb.h"
#include "platform/text.h"

// ---------------------------------------------------------------------------
// Symbol tables and the working database

namespace {
KvDbDatabase* workingDatabase = nullptr;
}  // namespace

KvDbSymbolTable::~KvDbSymbolTable() = default;

bool KvDbSymbolTable::add(const std::u16string& name) {
  if (name.empty() || has(name)) return false;
  names_.push_back(name);
  return true;
}

bool KvDbSymbolTable::has(const std::u16string& name) const {
  const std::u16string wanted = platform::AsciiUpper(name);
  for (const std::u16string& own : names_)
    if (platform::AsciiUpper(own) == wanted) return true;
  return false;
}

KvDbDatabase* kvdbWorkingDatabase() { return workingDatabase; }

namespace kovex {
void SetWorkingDatabase(KvDbDatabase* database) { workingDatabase = database; }
}  // namespace kovex

// ---------------------------------------------------------------------------
// Handles and ids

KvDbDatabase::KvDbDatabase() {
  for (const char16_t* name : {u"ByBlock", u"ByLayer", u"Continuous"}) linetypes_.add(name);
}
KvDbDatabase::~KvDbDatabase() = default;

KvDbObjectId KvDbDatabase::addObject() {
  const uint64_t handle = next_++;
  live_.insert(handle);
  return KvDbObjectId{this, handle};
}

bool KvDbDatabase::eraseObject(const KvDbObjectId& id) {
  return id.database == this && live_.erase(id.handle) == 1;
}

Kv::ErrorStatus KvDbDatabase::getObjectId(KvDbObjectId& id, KvDbHandle handle) const {
  id = KvDbObjectId{};
  if (handle.isNull() || live_.count(handle.value) == 0) return Kv::eUnknownHandle;
  id = KvDbObjectId{this, handle.value};
  return Kv::eOk;
}

Kv::ErrorStatus KvDbDatabase::getHandle(KvDbHandle& handle, const KvDbObjectId& id) const {
  handle = KvDbHandle{};
  if (id.database != this || id.handle == 0 || live_.count(id.handle) == 0) return Kv::eInvalidObjectId;
  handle.value = id.handle;
  return Kv::eOk;
}

// ---------------------------------------------------------------------------
// DWG filer

namespace {

// Little-endian bytes of a value, whatever the machine's order.
template <typename T>
void LittleEndian(const T& value, uint8_t* out) {
  uint8_t bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  if constexpr (std::endian::native == std::endian::big) {
    for (size_t i = 0; i < sizeof(T); ++i) out[i] = bytes[sizeof(T) - 1 - i];
  } else {
    std::memcpy(out, bytes, sizeof(T));
  }
}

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

KvDbDwgFiler::KvDbDwgFiler(KvDbDatabase* database) : database_(database) {}

void KvDbDwgFiler::setTape(std::vector<uint8_t> tape) {
  tape_ = std::move(tape);
  position_ = 0;
}

Kv::ErrorStatus KvDbDwgFiler::Fail(Kv::ErrorStatus status) {
  if (status_ == Kv::eOk) status_ = status;
  return status;
}

void KvDbDwgFiler::Put(Tag tag, const void* bytes, size_t count) {
  tape_.push_back(static_cast<uint8_t>(tag));
  const auto* data = static_cast<const uint8_t*>(bytes);
  tape_.insert(tape_.end(), data, data + count);
}

Kv::ErrorStatus KvDbDwgFiler::Expect(Tag tag, size_t count, size_t* start) {
  if (position_ >= tape_.size()) return Fail(Kv::eEndOfFile);
  if (tape_[position_] != static_cast<uint8_t>(tag)) return Fail(Kv::eWrongType);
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

Kv::ErrorStatus KvDbDwgFiler::writeString(std::u16string_view value) {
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

Kv::ErrorStatus KvDbDwgFiler::writeBytes(const void* bytes, uint32_t count) {
  if (!bytes && count) return Fail(Kv::eInvalidInput);
  uint8_t length[4];
  LittleEndian(count, length);
  Put(Tag::kBytes, length, 4);
  const auto* data = static_cast<const uint8_t*>(bytes);
  if (count) tape_.insert(tape_.end(), data, data + count);
  return Kv::eOk;
}

Kv::ErrorStatus KvDbDwgFiler::writeHandle(KvDbHandle handle) {
  uint8_t bytes[8];
  LittleEndian(handle.value, bytes);
  Put(Tag::kReference, bytes, 8);
  return Kv::eOk;
}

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

Kv::ErrorStatus KvDbDwgFiler::readBytes(void* bytes, uint32_t count) {
  uint32_t stored = 0;
  size_t at = 0;
  if (!bytes && count) return Fail(Kv::eInvalidInput);
  if (const Kv::ErrorStatus status = ReadCounted(Tag::kBytes, 1, &stored, &at); status != Kv::eOk) return status;
  if (stored != count) return Fail(Kv::eWrongType);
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

// ---------------------------------------------------------------------------
// DXF filer

KvDbDxfFiler::KvDbDxfFiler(KvDbDatabase* database) : database_(database) {}

void KvDbDxfFiler::setItems(std::vector<Item> items) {
  items_ = std::move(items);
  position_ = 0;
}

Kv::ErrorStatus KvDbDxfFiler::Fail(Kv::ErrorStatus status) {
  if (status_ == Kv::eOk) status_ = status;
  return status;
}

Kv::ErrorStatus KvDbDxfFiler::writeInt32(int16_t code, int32_t value) {
  items_.push_back({code, value});
  return Kv::eOk;
}

Kv::ErrorStatus KvDbDxfFiler::writeInt16(int16_t code, int16_t value) {
  items_.push_back({code, value});
  return Kv::eOk;
}

Kv::ErrorStatus KvDbDxfFiler::writeDouble(int16_t code, double value) {
  items_.push_back({code, value});
  return Kv::eOk;
}

Kv::ErrorStatus KvDbDxfFiler::writeString(int16_t code, std::u16string_view value) {
  items_.push_back({code, std::u16string(value)});
  return Kv::eOk;
}

Kv::ErrorStatus KvDbDxfFiler::writeUInt8(int16_t code, uint8_t value) {
  items_.push_back({code, value});
  return Kv::eOk;
}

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

Kv::ErrorStatus KvDbDxfFiler::readInt32(int16_t code, int32_t* value) { return Read(code, value); }
Kv::ErrorStatus KvDbDxfFiler::readInt16(int16_t code, int16_t* value) { return Read(code, value); }
Kv::ErrorStatus KvDbDxfFiler::readDouble(int16_t code, double* value) { return Read(code, value); }
Kv::ErrorStatus KvDbDxfFiler::readString(int16_t code, std::u16string* value) { return Read(code, value); }
Kv::ErrorStatus KvDbDxfFiler::readUInt8(int16_t code, uint8_t* value) { return Read(code, value); }
