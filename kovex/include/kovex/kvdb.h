#pragma once
// Database part of the Kovex SDK: object handles and ids, the symbol tables
// (so far the line-type table), the working database, and the DWG and DXF
// filers through which database objects file their data.
//
// The DWG filer is an ordered tape: each value is a one-byte type tag and the
// value's little-endian bytes, read back in the order written. Reading a value
// of another type, or past the end, fails and consumes nothing.
//
// The DXF filer is an ordered list of (group code, value) items; every read
// names the group code it expects and fails, consuming nothing, when the next
// item carries another code or another type, or when there is none.
//
// Object references travel as handles. A handle names an object of one
// database; it converts to an object id only while that database holds the
// object, and an id converts back only while its object is there.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <variant>
#include <vector>

#include "kovex/kovex.h"

namespace Kv {
enum ErrorStatus : int32_t {
  eOk = 0,
  eEndOfFile = 1,          // a read past the last value
  eWrongType = 2,          // the next value is of another type (or another length of raw bytes)
  eWrongGroupCode = 3,     // DXF: the next item carries another group code
  eUnknownHandle = 4,      // the handle names no object of the database
  eInvalidObjectId = 5,    // the id is null, of another database, or its object is gone
  eInvalidInput = 6,       // a null output or a value that cannot be filed
};
}  // namespace Kv

// The persistent number of a database object; 0 names none.
struct KvDbHandle {
  uint64_t value = 0;
  bool isNull() const { return value == 0; }
  friend bool operator==(KvDbHandle a, KvDbHandle b) { return a.value == b.value; }
};

class KvDbDatabase;

// A table of named records; names are unique without regard to letter case.
class KOVEX_API KvDbSymbolTable {
 public:
  virtual ~KvDbSymbolTable();
  // Adds a record; false for an empty name or one the table holds already.
  bool add(const std::u16string& name);
  bool has(const std::u16string& name) const;
  // The names, in the order the records were added.
  const std::vector<std::u16string>& names() const { return names_; }

 private:
  std::vector<std::u16string> names_;
};

class KOVEX_API KvDbLinetypeTable : public KvDbSymbolTable {};

// The in-memory identity of a database object: its database and its handle.
// Trivially copyable, so that a module may keep it in a byte area of its own.
struct KvDbObjectId {
  const KvDbDatabase* database = nullptr;
  uint64_t handle = 0;
  bool isNull() const { return database == nullptr || handle == 0; }
  friend bool operator==(const KvDbObjectId& a, const KvDbObjectId& b) {
    return a.database == b.database && a.handle == b.handle;
  }
};

// The object database: objects are added (and given the next handle) and
// erased; handles and ids convert into each other. A new database holds the
// line types every drawing has: ByBlock, ByLayer and Continuous.
class KOVEX_API KvDbDatabase {
 public:
  KvDbDatabase();
  ~KvDbDatabase();
  KvDbDatabase(const KvDbDatabase&) = delete;
  KvDbDatabase& operator=(const KvDbDatabase&) = delete;

  KvDbObjectId addObject();
  // False when the id is not an object of this database.
  bool eraseObject(const KvDbObjectId& id);
  // eUnknownHandle when the database holds no object under the handle.
  Kv::ErrorStatus getObjectId(KvDbObjectId& id, KvDbHandle handle) const;
  // eInvalidObjectId when the id is null, of another database or erased.
  Kv::ErrorStatus getHandle(KvDbHandle& handle, const KvDbObjectId& id) const;

  KvDbLinetypeTable& linetypeTable() { return linetypes_; }
  const KvDbLinetypeTable& linetypeTable() const { return linetypes_; }

 private:
  uint64_t next_ = 1;
  std::unordered_set<uint64_t> live_;
  KvDbLinetypeTable linetypes_;
};

// The database of the drawing the user works in; null while no drawing is
// open.
KOVEX_API KvDbDatabase* kvdbWorkingDatabase();

// The binary filer: a type-tagged little-endian tape.
class KOVEX_API KvDbDwgFiler {
 public:
  enum class Tag : uint8_t { kInt32 = 1, kInt16 = 2, kDouble = 3, kString = 4, kByte = 5, kBytes = 6, kReference = 7 };

  // The database whose objects are being filed (for converting references);
  // may be null.
  explicit KvDbDwgFiler(KvDbDatabase* database = nullptr);
  KvDbDatabase* database() const { return database_; }

  Kv::ErrorStatus writeInt32(int32_t value);
  Kv::ErrorStatus writeInt16(int16_t value);
  Kv::ErrorStatus writeDouble(double value);
  Kv::ErrorStatus writeString(std::u16string_view value);  // UTF-16 code units, with their count
  Kv::ErrorStatus writeUInt8(uint8_t value);
  Kv::ErrorStatus writeBytes(const void* bytes, uint32_t count);
  Kv::ErrorStatus writeHandle(KvDbHandle handle);

  Kv::ErrorStatus readInt32(int32_t* value);
  Kv::ErrorStatus readInt16(int16_t* value);
  Kv::ErrorStatus readDouble(double* value);
  Kv::ErrorStatus readString(std::u16string* value);
  Kv::ErrorStatus readUInt8(uint8_t* value);
  // The next value must be raw bytes of exactly this count.
  Kv::ErrorStatus readBytes(void* bytes, uint32_t count);
  Kv::ErrorStatus readHandle(KvDbHandle* handle);

  // The first error of any call since the last reset (eOk when none).
  Kv::ErrorStatus filerStatus() const { return status_; }
  void resetFilerStatus() { status_ = Kv::eOk; }

  // The tape and the read position.
  const std::vector<uint8_t>& tape() const { return tape_; }
  void setTape(std::vector<uint8_t> tape);
  size_t tell() const { return position_; }
  void rewind() { position_ = 0; }

 private:
  Kv::ErrorStatus Fail(Kv::ErrorStatus status);
  void Put(Tag tag, const void* bytes, size_t count);
  // Checks the tag and that `count` value bytes follow it; on success the
  // value bytes start at the returned position.
  Kv::ErrorStatus Expect(Tag tag, size_t count, size_t* start);
  Kv::ErrorStatus ReadCounted(Tag tag, size_t unit, uint32_t* count, size_t* start);

  KvDbDatabase* database_;
  std::vector<uint8_t> tape_;
  size_t position_ = 0;
  Kv::ErrorStatus status_ = Kv::eOk;
};

// The text filer: (group code, value) items.
class KOVEX_API KvDbDxfFiler {
 public:
  using Value = std::variant<int32_t, int16_t, double, std::u16string, uint8_t>;
  struct Item {
    int16_t code;
    Value value;
  };

  explicit KvDbDxfFiler(KvDbDatabase* database = nullptr);
  KvDbDatabase* database() const { return database_; }

  Kv::ErrorStatus writeInt32(int16_t code, int32_t value);
  Kv::ErrorStatus writeInt16(int16_t code, int16_t value);
  Kv::ErrorStatus writeDouble(int16_t code, double value);
  Kv::ErrorStatus writeString(int16_t code, std::u16string_view value);
  Kv::ErrorStatus writeUInt8(int16_t code, uint8_t value);

  Kv::ErrorStatus readInt32(int16_t code, int32_t* value);
  Kv::ErrorStatus readInt16(int16_t code, int16_t* value);
  Kv::ErrorStatus readDouble(int16_t code, double* value);
  Kv::ErrorStatus readString(int16_t code, std::u16string* value);
  Kv::ErrorStatus readUInt8(int16_t code, uint8_t* value);

  Kv::ErrorStatus filerStatus() const { return status_; }
  void resetFilerStatus() { status_ = Kv::eOk; }

  const std::vector<Item>& items() const { return items_; }
  void setItems(std::vector<Item> items);
  size_t tell() const { return position_; }
  void rewind() { position_ = 0; }

 private:
  Kv::ErrorStatus Fail(Kv::ErrorStatus status);
  template <typename T>
  Kv::ErrorStatus Read(int16_t code, T* value);

  KvDbDatabase* database_;
  std::vector<Item> items_;
  size_t position_ = 0;
  Kv::ErrorStatus status_ = Kv::eOk;
};
