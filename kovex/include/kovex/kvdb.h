#pragma once
// Database part of the Kovex SDK: object handles and ids, database objects
// with their open modes, reactors and filing, the database with its tables,
// dictionaries, header values and files, undo and transactions.
//
// The DWG filer is an ordered tape: each value is a one-byte type tag and the
// value's little-endian bytes, read back in the order written. Reading a value
// of another type, or past the end, fails and consumes nothing. Object
// references travel as 8-byte handles under their own tags (hard and soft
// pointers).
//
// The DXF filer is an ordered list of (group code, value) items; every read
// names the group code it expects and fails, consuming nothing, when the next
// item carries another code or another kind of value, or when there is none.
// A group code's value kind follows the DXF reference's ranges (integers,
// reals, texts, handles, object ids, binary chunks).
//
// A handle names an object of one database for good; an id names it while
// the database is in memory: the database's serial number (never reused)
// and the handle.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "kovex/kovex.h"
#include "kovex/kvge.h"
#include "kovex/kvrx.h"

namespace Kv {
enum ErrorStatus : int32_t {
  eOk = 0,
  eEndOfFile = 1,          // a read past the last value
  eWrongType = 2,          // the next value is of another type (or another length of raw bytes)
  eNotApplicable = 2,      // the operation does not apply to the object (explode)
  eWrongGroupCode = 3,     // DXF: the next item carries another group code
  eUnknownHandle = 4,      // the handle names no object of the database
  eInvalidObjectId = 5,    // the id is null, of another database, or its object is gone
  eInvalidInput = 6,       // a null output or a value that cannot be filed
  eKeyNotFound = 22,       // no entry or record of that name
  eDuplicateKey = 23,      // the name is taken already
  eInvalidName = 24,       // a name the table refuses
  eNotInDatabase = 25,     // the object is not in a database
  eAlreadyInDatabase = 26, // the object is in a database already
  eNotThatKindOfClass = 27,
  eNotOpenForWrite = 28,
  eFileAccessError = 29,   // a file that cannot be read or written
  eBadFileFormat = 30,     // file contents that are not a drawing of a readable version
  eBadDxfSequence = 52,    // DXF items out of the expected order (a subclass marker missing)
  eWasOpenForWrite = 82,
  eWasOpenForRead = 83,
  eWasOpenForNotify = 86,
  eOpenFailed = 87,        // erased, unknown handle, database gone
  eTransformRefused = 136, // the object cannot take that transform
  eUnreadableData = 301,   // an object's own data cannot be read
};

enum OpenMode : int32_t { kForRead = 0, kForWrite = 1, kForNotify = 2 };
}  // namespace Kv

// The persistent number of a database object; 0 names none.
struct KvDbHandle {
  uint64_t value = 0;
  bool isNull() const { return value == 0; }
  friend bool operator==(KvDbHandle a, KvDbHandle b) { return a.value == b.value; }
};

// An entity's colour: by layer (method 192), by block (193), a true colour
// (194, `rgb` as 0xRRGGBB) or an index colour (195, `index` 1-255).
struct KvCmColor {
  enum Method : int16_t { kByLayer = 192, kByBlock = 193, kByColor = 194, kByACI = 195 };
  int16_t method = kByLayer;
  int16_t index = 256;
  uint32_t rgb = 0;
  static KvCmColor byLayer() { return {}; }
  static KvCmColor byBlock() { return {kByBlock, 0, 0}; }
  static KvCmColor fromIndex(int16_t i) {
    if (i == 256) return byLayer();
    if (i == 0) return byBlock();
    return {kByACI, i, 0};
  }
  static KvCmColor fromRgb(uint8_t red, uint8_t green, uint8_t blue) {
    return {kByColor, 0, (uint32_t{red} << 16) | (uint32_t{green} << 8) | blue};
  }
  uint8_t red() const { return static_cast<uint8_t>(rgb >> 16); }
  uint8_t green() const { return static_cast<uint8_t>(rgb >> 8); }
  uint8_t blue() const { return static_cast<uint8_t>(rgb); }
  // Its index: 256 by layer, 0 by block, an index colour's own; a true
  // colour's the index it was given (a drawing file's group 62 beside its
  // 420), else 7.
  int16_t colorIndex() const {
    if (method == kByColor) return index >= 1 && index <= 255 ? index : 7;
    return method == kByLayer ? 256 : method == kByBlock ? 0 : method == kByACI ? index : 7;
  }
  friend bool operator==(const KvCmColor& a, const KvCmColor& b) {
    return a.method == b.method && a.index == b.index && a.rgb == b.rgb;
  }
};

struct KvFieldIo;
namespace kovex {
struct ObjectState;
struct Symbols;
struct Polylines;
struct Transactions;
}  // namespace kovex

// The four filing virtuals of a host class that files its fields through
// one list (its `fileFields`), so that reading and writing cannot differ.
#define KVDB_FIELD_FILING                                             \
 public:                                                              \
  Kv::ErrorStatus dwgInFields(KvDbDwgFiler* filer) override;          \
  Kv::ErrorStatus dwgOutFields(KvDbDwgFiler* filer) const override;   \
  Kv::ErrorStatus dxfInFields(KvDbDxfFiler* filer) override;          \
  Kv::ErrorStatus dxfOutFields(KvDbDxfFiler* filer) const override;   \
                                                                      \
 protected:                                                           \
  Kv::ErrorStatus fileFields(KvFieldIo& io);                          \
                                                                      \
 public:

class KvDbDatabase;
class KvDbObject;
class KvDbDictionary;
class KvDbSymbolTable;
class KvDbBlockTable;
class KvDbLayerTable;
class KvDbLinetypeTable;
class KvDbTextStyleTable;
class KvDbRegAppTable;
class KvDbViewportTable;
class KvDbBlockTableRecord;
class KvGiWorldDraw;
class KvGiViewportDraw;

// The in-memory identity of a database object: its database's serial number
// and its handle. 16 trivially copyable bytes, so that a module may keep it
// in a byte area of its own.
struct KOVEX_API KvDbObjectId {
  uint64_t databaseSerial = 0;
  uint64_t handle = 0;
  bool isNull() const { return databaseSerial == 0 || handle == 0; }
  // The database while it exists, else null.
  KvDbDatabase* database() const;
  // True when the database holds an object under the handle.
  bool isValid() const;
  bool isErased() const;
  friend bool operator==(const KvDbObjectId& a, const KvDbObjectId& b) {
    return a.databaseSerial == b.databaseSerial && a.handle == b.handle;
  }
  friend bool operator!=(const KvDbObjectId& a, const KvDbObjectId& b) { return !(a == b); }
  friend bool operator<(const KvDbObjectId& a, const KvDbObjectId& b) {
    return a.databaseSerial != b.databaseSerial ? a.databaseSerial < b.databaseSerial : a.handle < b.handle;
  }
};

// The host's entity name: the id's 16 bytes as two words.
using kv_name = int64_t[2];
// The entity name of an id; eInvalidObjectId for a null id.
KOVEX_API Kv::ErrorStatus kvdbGetEntityName(kv_name name, const KvDbObjectId& id);
// The id of an entity name; fails for a database that is gone or a handle it
// does not hold.
KOVEX_API Kv::ErrorStatus kvdbGetObjectId(KvDbObjectId& id, const kv_name name);

// What a filing is for: a drawing file, an undo record, a copy.
enum class KvDbFilerType : int32_t { kFileFiler = 0, kUndoFiler = 1, kCopyFiler = 2 };

// How references of a filing translate between ids and filed handles
// (host-internal: drawing files and copies set one).
class KOVEX_API KvDbIdTranslator {
 public:
  virtual ~KvDbIdTranslator();
  virtual KvDbObjectId idOfHandle(uint64_t handle) const = 0;
  virtual uint64_t handleOfId(const KvDbObjectId& id) const = 0;
};

// The binary filer: a type-tagged little-endian tape.
class KOVEX_API KvDbDwgFiler {
 public:
  enum class Tag : uint8_t {
    kInt32 = 1, kInt16 = 2, kDouble = 3, kString = 4, kByte = 5, kBytes = 6, kReference = 7,
    kHardPointer = 8, kSoftPointer = 9,
  };

  // The database whose objects are being filed (for converting references);
  // without one, references convert with the working database.
  explicit KvDbDwgFiler(KvDbDatabase* database = nullptr, KvDbFilerType type = KvDbFilerType::kFileFiler);
  KvDbDatabase* database() const { return database_; }
  KvDbFilerType filerType() const { return type_; }
  void setFilerType(KvDbFilerType type) { type_ = type; }
  void setIdTranslator(const KvDbIdTranslator* translator) { translator_ = translator; }

  Kv::ErrorStatus writeInt32(int32_t value);
  Kv::ErrorStatus writeInt16(int16_t value);
  Kv::ErrorStatus writeDouble(double value);
  Kv::ErrorStatus writeString(std::u16string_view value);  // UTF-16 code units, with their count
  Kv::ErrorStatus writeUInt8(uint8_t value);
  Kv::ErrorStatus writeBytes(const void* bytes, uint32_t count);
  Kv::ErrorStatus writeHandle(KvDbHandle handle);
  // A reference to an object of the filer's database (a null or foreign id,
  // and in a file filing an erased object, files the null handle).
  Kv::ErrorStatus writeHardPointerId(const KvDbObjectId& id);
  Kv::ErrorStatus writeSoftPointerId(const KvDbObjectId& id);
  Kv::ErrorStatus writePoint3d(const KvGePoint3d& point);
  Kv::ErrorStatus writeVector3d(const KvGeVector3d& vector);

  Kv::ErrorStatus readInt32(int32_t* value);
  Kv::ErrorStatus readInt16(int16_t* value);
  Kv::ErrorStatus readDouble(double* value);
  Kv::ErrorStatus readString(std::u16string* value);
  Kv::ErrorStatus readUInt8(uint8_t* value);
  // The next value must be raw bytes of exactly this count.
  Kv::ErrorStatus readBytes(void* bytes, uint32_t count);
  // Raw bytes of any count, at most `limit`.
  Kv::ErrorStatus readByteVector(std::vector<uint8_t>* bytes, uint32_t limit);
  Kv::ErrorStatus readHandle(KvDbHandle* handle);
  // A handle that names no object of the database (or of the file being
  // read) reads as the null id.
  Kv::ErrorStatus readHardPointerId(KvDbObjectId* id);
  Kv::ErrorStatus readSoftPointerId(KvDbObjectId* id);
  Kv::ErrorStatus readPoint3d(KvGePoint3d* point);
  Kv::ErrorStatus readVector3d(KvGeVector3d* vector);

  // The first error of any call since the last reset (eOk when none).
  Kv::ErrorStatus filerStatus() const { return status_; }
  void resetFilerStatus() { status_ = Kv::eOk; }

  // The tape and the read position.
  const std::vector<uint8_t>& tape() const { return tape_; }
  void setTape(std::vector<uint8_t> tape);
  std::vector<uint8_t> takeTape() { position_ = 0; return std::move(tape_); }
  size_t tell() const { return position_; }
  void rewind() { position_ = 0; }
  // Back to a position that `tell` gave (the end at most).
  void seek(size_t position) { position_ = position < tape_.size() ? position : tape_.size(); }
  bool atEnd() const { return position_ >= tape_.size(); }

 private:
  Kv::ErrorStatus Fail(Kv::ErrorStatus status);
  void Put(Tag tag, const void* bytes, size_t count);
  Kv::ErrorStatus Expect(Tag tag, size_t count, size_t* start);
  Kv::ErrorStatus ReadCounted(Tag tag, size_t unit, uint32_t* count, size_t* start);
  Kv::ErrorStatus WritePointer(Tag tag, const KvDbObjectId& id);
  Kv::ErrorStatus ReadPointer(Tag tag, KvDbObjectId* id);

  KvDbDatabase* database_;
  KvDbFilerType type_;
  const KvDbIdTranslator* translator_ = nullptr;
  std::vector<uint8_t> tape_;
  size_t position_ = 0;
  Kv::ErrorStatus status_ = Kv::eOk;
};

// The kinds of value that a DXF group code carries, by its range.
enum class KvDxfValueKind : int32_t {
  kInvalid, kText, kReal, kInt16, kInt32, kInt64, kInt8, kBool, kHandle, kObjectId, kBinary
};
KOVEX_API KvDxfValueKind kvDxfValueKind(int32_t groupCode);

struct KvDbKeptGroups;

// A vertex of a lightweight polyline: its point, its bulge (the tangent of a
// quarter of the angle of the arc to the next vertex) and its widths.
struct KvDbPolylineVertex {
  KvGePoint2d point;
  double bulge = 0, startWidth = 0, endWidth = 0;
};

// The text filer: (group code, value) items.
class KOVEX_API KvDbDxfFiler {
 public:
  using Value = std::variant<int32_t, int16_t, double, std::u16string, uint8_t, int64_t, KvDbHandle, KvDbObjectId,
                             std::vector<uint8_t>>;
  struct Item {
    int16_t code;
    Value value;
  };

  explicit KvDbDxfFiler(KvDbDatabase* database = nullptr, KvDbFilerType type = KvDbFilerType::kFileFiler);
  KvDbDatabase* database() const { return database_; }
  KvDbFilerType filerType() const { return type_; }

  // Writes refuse a value whose kind does not fit the code's range
  // (eWrongType); integers of any width fit an integer code that holds them.
  Kv::ErrorStatus writeInt32(int16_t code, int32_t value);
  Kv::ErrorStatus writeInt16(int16_t code, int16_t value);
  Kv::ErrorStatus writeDouble(int16_t code, double value);
  Kv::ErrorStatus writeString(int16_t code, std::u16string_view value);
  Kv::ErrorStatus writeUInt8(int16_t code, uint8_t value);
  Kv::ErrorStatus writeBool(int16_t code, bool value);
  Kv::ErrorStatus writeHandle(int16_t code, KvDbHandle value);
  Kv::ErrorStatus writeObjectId(int16_t code, const KvDbObjectId& id);
  Kv::ErrorStatus writeBytes(int16_t code, const std::vector<uint8_t>& bytes);
  // A point or vector as three reals: code, code + 10, code + 20.
  Kv::ErrorStatus writePoint3d(int16_t code, const KvGePoint3d& point);
  Kv::ErrorStatus writeVector3d(int16_t code, const KvGeVector3d& vector);
  Kv::ErrorStatus writePoint2d(int16_t code, const KvGePoint2d& point);
  // A subclass marker: group 100.
  Kv::ErrorStatus writeSubclassMarker(std::u16string_view name) { return writeString(100, name); }
  Kv::ErrorStatus writeItem(const Item& item);

  // Integer reads take an item of any integer width whose value fits.
  Kv::ErrorStatus readInt32(int16_t code, int32_t* value);
  Kv::ErrorStatus readInt16(int16_t code, int16_t* value);
  Kv::ErrorStatus readDouble(int16_t code, double* value);
  Kv::ErrorStatus readString(int16_t code, std::u16string* value);
  Kv::ErrorStatus readUInt8(int16_t code, uint8_t* value);
  Kv::ErrorStatus readBool(int16_t code, bool* value);
  Kv::ErrorStatus readHandle(int16_t code, KvDbHandle* value);
  Kv::ErrorStatus readObjectId(int16_t code, KvDbObjectId* id);
  Kv::ErrorStatus readBytes(int16_t code, std::vector<uint8_t>* bytes);
  Kv::ErrorStatus readPoint3d(int16_t code, KvGePoint3d* point);
  Kv::ErrorStatus readVector3d(int16_t code, KvGeVector3d* vector);
  Kv::ErrorStatus readPoint2d(int16_t code, KvGePoint2d* point);
  Kv::ErrorStatus readItem(Item* item);
  // True, consuming the marker, when the next item is group 100 with this
  // subclass name.
  bool atSubclassData(std::u16string_view name);
  // The next item without taking it (null at the end).
  const Item* peekItem() const { return position_ < items_.size() ? &items_[position_] : nullptr; }
  bool atEnd() const { return position_ >= items_.size(); }

  Kv::ErrorStatus filerStatus() const { return status_; }
  void resetFilerStatus() { status_ = Kv::eOk; }

  const std::vector<Item>& items() const { return items_; }
  void setItems(std::vector<Item> items);
  // The items, handed over (the filer holds none after).
  std::vector<Item> takeItems() {
    position_ = 0;
    return std::move(items_);
  }
  void reserveItems(size_t count) { items_.reserve(count); }
  // Writes an item a drawing file held as it came, whatever its code's range
  // says (what a class does not read is written back unchanged).
  void writeKeptItem(const Item& item) { items_.push_back(item); }

  // Host-internal, for drawing files: where reading puts what the object's
  // class leaves unread and whence writing takes it back; whether the items
  // come without subclass markers (files of before R13 and some writers);
  // the proxy graphics to write with an entity.
  KvDbKeptGroups* keptGroups() const { return kept_; }
  void setKeptGroups(KvDbKeptGroups* kept) { kept_ = kept; }
  bool withoutMarkers() const { return withoutMarkers_; }
  // Items a read may take by moving them out (the reader keeps no copy);
  // `takeItem` is `readItem` otherwise.
  void setConsumable(bool consumable) { consumable_ = consumable; }
  Kv::ErrorStatus takeItem(Item* item);
  void setWithoutMarkers(bool without) { withoutMarkers_ = without; }
  const std::vector<uint8_t>* proxyGraphics() const { return graphics_; }
  // A lightweight polyline's vertices, read straight from a file.
  std::vector<KvDbPolylineVertex>* polylineVertices() const { return vertices_; }
  void setPolylineVertices(std::vector<KvDbPolylineVertex>* vertices) { vertices_ = vertices; }
  void setProxyGraphics(const std::vector<uint8_t>* graphics) { graphics_ = graphics; }
  size_t tell() const { return position_; }
  void rewind() { position_ = 0; }
  void seek(size_t position) { position_ = position < items_.size() ? position : items_.size(); }

 private:
  Kv::ErrorStatus Fail(Kv::ErrorStatus status);
  Kv::ErrorStatus Put(int16_t code, Value value);
  template <typename T>
  Kv::ErrorStatus ReadInteger(int16_t code, T* value);
  template <typename T>
  Kv::ErrorStatus Read(int16_t code, T* value);

  KvDbDatabase* database_;
  KvDbFilerType type_;
  std::vector<Item> items_;
  size_t position_ = 0;
  Kv::ErrorStatus status_ = Kv::eOk;
  KvDbKeptGroups* kept_ = nullptr;
  const std::vector<uint8_t>* graphics_ = nullptr;
  std::vector<KvDbPolylineVertex>* vertices_ = nullptr;
  bool withoutMarkers_ = false, consumable_ = false;
};

// What a drawing file held of an object beyond what its class reads, kept to
// be written back as it came: application groups (102 "{NAME" ... "}")
// other than the reactors and the extension dictionary, the groups of each
// subclass that the class left unread (by the subclass's place among the
// object's subclass markers; -1 before the first), and the extended data
// (1001 and what follows it).
struct KOVEX_API KvDbKeptGroups {
  using Item = KvDbDxfFiler::Item;
  std::vector<Item> applications;
  std::vector<std::pair<int32_t, std::vector<Item>>> subclasses;
  std::vector<Item> extendedData;
  bool empty() const { return applications.empty() && subclasses.empty() && extendedData.empty(); }
  // The unread groups of the subclass at that place (null when none).
  const std::vector<Item>* subclass(int32_t place) const {
    for (const auto& [own, items] : subclasses)
      if (own == place) return &items;
    return nullptr;
  }
};

class KvDbObject;

// A transient reactor: told of changes to the objects it is attached to.
// The caller owns it and detaches it before deleting it.
class KOVEX_API KvDbObjectReactor {
 public:
  virtual ~KvDbObjectReactor();
  virtual void openedForModify(const KvDbObject* object);
  virtual void modified(const KvDbObject* object);
  virtual void erased(const KvDbObject* object, bool erasing);
  // The object's state was put back by an undo or an aborted transaction.
  virtual void modifyUndone(const KvDbObject* object);
  // The object is being deleted.
  virtual void goodbye(const KvDbObject* object);
};

// An object of a database. Objects are made on the heap; a database takes
// an object over when it is added (it is then open for write) and deletes it
// with itself. Before a database-resident object is used it is opened
// (`kvdbOpenObject`); every open is ended by `close`.
//
// Filing: `dwgOutFields`/`dwgInFields` and `dxfOutFields`/`dxfInFields` file
// the base part first (owner, persistent reactors, extension dictionary;
// entities add their traits), then each class its own part.
class KOVEX_API KvDbObject : public KvRxObject {
 public:
  KVRX_DECLARE_MEMBERS(KvDbObject)
  KvDbObject();
  ~KvDbObject() override;
  KvDbObject(const KvDbObject&) = delete;
  KvDbObject& operator=(const KvDbObject&) = delete;

  KvDbObjectId objectId() const { return id_; }
  KvDbHandle objectHandle() const { return KvDbHandle{id_.handle}; }
  KvDbDatabase* database() const;
  KvDbObjectId ownerId() const { return owner_; }
  Kv::ErrorStatus setOwnerId(const KvDbObjectId& owner);

  bool isErased() const { return erased_; }
  bool isReadEnabled() const { return reads_ > 0 || writing_ || !id_.handle; }
  bool isWriteEnabled() const { return writing_ || !id_.handle; }
  bool isNotifyEnabled() const { return notifies_ > 0; }
  // True for an object added since its database was last read or saved.
  bool isNewObject() const { return new_; }

  Kv::ErrorStatus upgradeOpen();
  Kv::ErrorStatus downgradeOpen();
  Kv::ErrorStatus upgradeFromNotify(bool& wasWritable);
  Kv::ErrorStatus downgradeToNotify(bool wasWritable);
  // Ends the last open. Ending a write tells the transient reactors and
  // (each opened for notify) the persistent reactors that the object was
  // modified.
  Kv::ErrorStatus close();
  // Erases (or un-erases) the object: `subErase` first; its refusal stands.
  Kv::ErrorStatus erase(bool erasing = true);

  // A new object of the same class with the same data (filed through a copy
  // tape); not in any database. Null for a class without a pseudo-constructor.
  virtual KvRxObject* clone() const;

  // Persistent reactors: objects (by id) that are told of changes of this
  // one through their `modified`; filed with the object.
  void addPersistentReactor(const KvDbObjectId& id);
  Kv::ErrorStatus removePersistentReactor(const KvDbObjectId& id);
  const std::vector<KvDbObjectId>& getPersistentReactors() const { return persistentReactors_; }
  bool hasPersistentReactor(const KvDbObjectId& id) const;
  void addReactor(KvDbObjectReactor* reactor);
  void removeReactor(KvDbObjectReactor* reactor);
  const std::vector<KvDbObjectReactor*>& reactors() const { return reactors_; }

  KvDbObjectId extensionDictionary() const { return extensionDictionary_; }
  Kv::ErrorStatus createExtensionDictionary();

  // What a drawing file held of the object beyond its class's data (null
  // when nothing); kept through undo, copies and both drawing formats.
  const KvDbKeptGroups* keptGroups() const { return kept_.get(); }
  void setKeptGroups(std::unique_ptr<KvDbKeptGroups> kept) { kept_ = std::move(kept); }

  virtual Kv::ErrorStatus dwgInFields(KvDbDwgFiler* filer);
  virtual Kv::ErrorStatus dwgOutFields(KvDbDwgFiler* filer) const;
  virtual Kv::ErrorStatus dxfInFields(KvDbDxfFiler* filer);
  virtual Kv::ErrorStatus dxfOutFields(KvDbDxfFiler* filer) const;

  // Notifications of the objects this one is a persistent reactor of.
  virtual void modified(const KvDbObject* object);
  virtual void erased(const KvDbObject* object, bool erasing);

  // Records the object's state for undo (and open transactions) before it
  // changes; done by opening for write.
  void assertWriteEnabled();

 protected:
  virtual Kv::ErrorStatus subErase(bool erasing);
  // A setter's work: record the state for undo, then change the field.
  template <typename Field, typename Value>
  Kv::ErrorStatus setField(Field& field, const Value& value) {
    assertWriteEnabled();
    field = value;
    return Kv::eOk;
  }

 private:
  friend struct kovex::ObjectState;
  friend Kv::ErrorStatus kvdbOpenObject(KvDbObject*& object, const KvDbObjectId& id, Kv::OpenMode mode,
                                        bool openErased);
  KvDbObjectId id_;
  KvDbObjectId owner_;
  KvDbObjectId extensionDictionary_;
  std::vector<KvDbObjectId> persistentReactors_;
  std::vector<KvDbObjectReactor*> reactors_;
  std::unique_ptr<KvDbKeptGroups> kept_;
  std::vector<uint8_t> openStack_;  // the open modes, last open last
  int32_t reads_ = 0, notifies_ = 0;
  bool writing_ = false;
  bool erased_ = false;
  bool new_ = true;
};

// Opens a database object. Read opens may be many; a write or notify open
// conflicts: read then write 83 (eWasOpenForRead); write then read or write
// 82 (eWasOpenForWrite); notify then write 86 (eWasOpenForNotify); an erased
// object without `openErased`, an unknown handle or a database that is gone
// 87 (eOpenFailed).
KOVEX_API Kv::ErrorStatus kvdbOpenObject(KvDbObject*& object, const KvDbObjectId& id, Kv::OpenMode mode,
                                         bool openErased = false);
// How many opens have succeeded since the host started, for measuring how
// often callers open objects.
KOVEX_API int64_t kvdbOpenCount();
// The same, for an object that must be of class T (eNotThatKindOfClass
// otherwise, the object then stays closed).
template <typename T>
Kv::ErrorStatus kvdbOpenObject(T*& object, const KvDbObjectId& id, Kv::OpenMode mode, bool openErased = false) {
  object = nullptr;
  KvDbObject* opened = nullptr;
  const Kv::ErrorStatus status = kvdbOpenObject(opened, id, mode, openErased);
  if (status != Kv::eOk) return status;
  object = T::cast(opened);
  if (!object) {
    opened->close();
    return Kv::eNotThatKindOfClass;
  }
  return Kv::eOk;
}

// A placeholder object: an object of no other kind (DXF "ACDBPLACEHOLDER").
using KvDbPlaceHolder = KvDbObject;

// A dictionary: entries of (key, object) whose keys are unique without regard
// to letter case; the dictionary owns its entries.
class KOVEX_API KvDbDictionary : public KvDbObject {
 public:
  KVRX_DECLARE_MEMBERS(KvDbDictionary)
  // eKeyNotFound (22) for a key it does not hold.
  Kv::ErrorStatus getAt(const std::u16string& key, KvDbObjectId& id) const;
  Kv::ErrorStatus getAt(const std::u16string& key, KvDbObject*& object, Kv::OpenMode mode) const;
  bool has(const std::u16string& key) const;
  // Adds or replaces the entry; adds the object to the dictionary's database
  // when it is in none (it is then open for write: the caller closes it).
  Kv::ErrorStatus setAt(const std::u16string& key, KvDbObject* object, KvDbObjectId& id);
  Kv::ErrorStatus remove(const std::u16string& key);
  int32_t numEntries() const;
  // The entries in the order they were added.
  std::vector<std::pair<std::u16string, KvDbObjectId>> entries() const;

  KVDB_FIELD_FILING

 private:
  std::vector<std::pair<std::u16string, KvDbObjectId>> entries_;
  int16_t cloning_ = 1;
};

// The saved formats: ASCII DXF and the stand-in's own binary drawing.
enum class KvDbSaveFormat : int32_t { kDxf = 0, kKvxd = 1 };

class KvTransactionManager;

// The object database of one drawing.
class KOVEX_API KvDbDatabase {
 public:
  // A new database; with `buildDefaultDrawing` it holds what every drawing
  // has (tables with their standard records, model and paper space, the
  // named-objects dictionary and its standard entries, header defaults).
  explicit KvDbDatabase(bool buildDefaultDrawing = true, bool noDocument = false);
  ~KvDbDatabase();
  KvDbDatabase(const KvDbDatabase&) = delete;
  KvDbDatabase& operator=(const KvDbDatabase&) = delete;

  // The database's serial number: never given to another database.
  uint64_t serial() const;

  // Adds the object under the next free handle; it is then open for write.
  Kv::ErrorStatus addKvDbObject(KvDbObjectId& id, KvDbObject* object);
  // Adds a placeholder object (for references in tests) and closes it.
  KvDbObjectId addObject();
  // Deletes an object at once (not an erase: nothing can bring it back).
  bool eraseObject(const KvDbObjectId& id);
  // eUnknownHandle when the database holds no object under the handle.
  Kv::ErrorStatus getObjectId(KvDbObjectId& id, KvDbHandle handle) const;
  // eInvalidObjectId when the id is null, of another database or gone.
  Kv::ErrorStatus getHandle(KvDbHandle& handle, const KvDbObjectId& id) const;
  // Ids of every object in handle order (erased ones too when asked).
  std::vector<KvDbObjectId> objectIds(bool withErased = false) const;

  // The tables, the named-objects dictionary and the spaces.
  KvDbObjectId blockTableId() const;
  KvDbObjectId layerTableId() const;
  KvDbObjectId linetypeTableId() const;
  KvDbObjectId textStyleTableId() const;
  KvDbObjectId regAppTableId() const;
  KvDbObjectId viewportTableId() const;
  KvDbObjectId namedObjectsDictionaryId() const;
  KvDbObjectId visualStyleDictionaryId() const;
  KvDbObjectId modelSpaceId() const;
  KvDbObjectId paperSpaceId() const;
  KvDbObjectId currentSpaceId() const;
  Kv::ErrorStatus setCurrentSpace(const KvDbObjectId& blockId);
  Kv::ErrorStatus getBlockTable(KvDbBlockTable*& table, Kv::OpenMode mode) const;
  Kv::ErrorStatus getLayerTable(KvDbLayerTable*& table, Kv::OpenMode mode) const;
  Kv::ErrorStatus getLinetypeTable(KvDbLinetypeTable*& table, Kv::OpenMode mode) const;
  Kv::ErrorStatus getTextStyleTable(KvDbTextStyleTable*& table, Kv::OpenMode mode) const;
  Kv::ErrorStatus getRegAppTable(KvDbRegAppTable*& table, Kv::OpenMode mode) const;
  Kv::ErrorStatus getViewportTable(KvDbViewportTable*& table, Kv::OpenMode mode) const;
  Kv::ErrorStatus getNamedObjectsDictionary(KvDbDictionary*& dictionary, Kv::OpenMode mode) const;
  // The line-type table without an open (the host's own use).
  KvDbLinetypeTable& linetypeTable();
  const KvDbLinetypeTable& linetypeTable() const;
  KvDbObjectId byLayerLinetype() const;
  KvDbObjectId byBlockLinetype() const;
  KvDbObjectId continuousLinetype() const;
  KvDbObjectId layerZero() const;

  // Header values.
  KvDbObjectId clayer() const;
  Kv::ErrorStatus setClayer(const KvDbObjectId& layer);
  KvDbObjectId celtype() const;
  Kv::ErrorStatus setCeltype(const KvDbObjectId& linetype);
  KvCmColor cecolor() const;
  void setCecolor(const KvCmColor& color);
  int32_t celweight() const;
  void setCelweight(int32_t weight);
  double celtscale() const;
  void setCeltscale(double scale);
  double ltscale() const;
  void setLtscale(double scale);
  double angbase() const;
  void setAngbase(double angle);
  bool angdir() const;
  void setAngdir(bool clockwise);
  bool tilemode() const;
  void setTilemode(bool model);
  bool orthomode() const;
  void setOrthomode(bool on);
  KvGePoint3d extmin() const;
  KvGePoint3d extmax() const;
  void setExtmin(const KvGePoint3d& point);
  void setExtmax(const KvGePoint3d& point);
  // Sets EXTMIN and EXTMAX from what model space draws now (the empty
  // extents, +1e20 to -1e20, when it draws nothing): the stored values are
  // only as fresh as the last regeneration, save or open.
  void updateExt();
  // The next handle to be given out.
  KvDbHandle handseed() const;

  // The file the database was read from or last saved as.
  const std::u16string& fileName() const;
  // Reads a drawing file (ASCII DXF or KVXD, told by its contents) into
  // this database, which must be empty (made without defaults). A failed
  // read leaves it empty.
  Kv::ErrorStatus readDwgFile(const std::u16string& path);
  // Saves through a temporary file beside the target that then replaces it.
  Kv::ErrorStatus saveAs(const std::u16string& path, KvDbSaveFormat format);
  // The text of the last failed read or save (file name and line or byte
  // offset, and why).
  const std::u16string& lastFileError() const;
  // Copies the model space of `source` into a new block definition `name`
  // of this database; layers and line types come along by name.
  Kv::ErrorStatus insert(KvDbObjectId& blockId, const std::u16string& name, KvDbDatabase* source);
  // Loads a line type from a line-type file (a name or a path; a bare name
  // is looked for beside the host program).
  Kv::ErrorStatus loadLineTypeFile(const std::u16string& lineTypeName, const std::u16string& fileName);

  // Undo: changes are recorded in groups while one is open (the editor
  // opens one per command).
  void startUndoGroup();
  void endUndoGroup();
  bool undoGroupOpen() const;
  // Undoes the last (redoes the last undone) group; false when there is none.
  bool undo();
  bool redo();
  int32_t undoGroupCount() const;

  // How often entities of this database asked to be redrawn.
  int64_t graphicsModifiedCount() const;

  struct Impl;
  Impl* impl() const { return impl_.get(); }

 private:
  std::unique_ptr<Impl> impl_;
};

// The database of the drawing the user works in; null while no drawing is
// open.
KOVEX_API KvDbDatabase* kvdbWorkingDatabase();
// The database at that address while it exists; null for any other pointer.
KOVEX_API KvDbDatabase* kvdbLiveDatabase(const void* pointer);

// Transactions: objects changed while a transaction is open are put back as
// they were when it is aborted; a nested transaction's changes belong to the
// enclosing one once it ends. Objects got through a transaction stay open
// until it ends.
class KOVEX_API KvTransaction {
 public:
  ~KvTransaction();
  Kv::ErrorStatus getObject(KvDbObject*& object, const KvDbObjectId& id, Kv::OpenMode mode, bool openErased = false);

 private:
  friend class KvTransactionManager;
  friend struct kovex::Transactions;
  KvTransaction();
  struct Log;
  std::unique_ptr<Log> log_;
  std::vector<std::pair<KvDbObjectId, KvDbObject*>> opened_;
};

class KOVEX_API KvTransactionManager {
 public:
  KvTransaction* startTransaction();
  Kv::ErrorStatus endTransaction();
  Kv::ErrorStatus abortTransaction();
  int32_t numActiveTransactions() const;
  KvTransaction* topTransaction() const;
  Kv::ErrorStatus getObject(KvDbObject*& object, const KvDbObjectId& id, Kv::OpenMode mode, bool openErased = false);
  // Graphics of entities queued while transactions run, and the flushes.
  Kv::ErrorStatus queueForGraphicsFlush();
  Kv::ErrorStatus flushGraphics();
  int64_t queuedGraphicsCount() const { return queued_; }
  int64_t graphicsFlushCount() const { return flushes_; }

 private:
  std::vector<std::unique_ptr<KvTransaction>> stack_;
  int64_t queued_ = 0, flushes_ = 0;
};
KOVEX_API KvTransactionManager* kvTransactionManager();

#include "kovex/kvdbsymtb.h"
#include "kovex/kvdbents.h"
