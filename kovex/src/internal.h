#pragma once
// The object database's inner parts shared by the runtime's sources: the
// database record, direct access to objects without opening them, the
// change logs of undo and transactions, the field lists of the host's own
// classes, and the drawing-file readers and writers.
#include <array>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "kovex/kvdb.h"

namespace kovex {

// One recorded change of an object: its state before (a DWG tape of the
// undo kind and its erased flag), or that it was added.
struct ChangeRecord {
  uint64_t serial = 0;
  uint64_t handle = 0;
  bool added = false;
  bool erased = false;
  std::vector<uint8_t> tape;
};

// The changes of one undo group or one transaction: each object once, with
// its state when the log first met it.
struct ChangeLog {
  std::vector<ChangeRecord> records;
  std::set<std::pair<uint64_t, uint64_t>> keys;
  bool has(uint64_t serial, uint64_t handle) const { return keys.count({serial, handle}) != 0; }
  void add(ChangeRecord record) {
    keys.insert({record.serial, record.handle});
    records.push_back(std::move(record));
  }
};

// The header values a drawing files.
struct Header {
  KvDbObjectId clayer, celtype;
  KvCmColor cecolor;
  int32_t celweight = -1;
  double celtscale = 1, ltscale = 1, angbase = 0;
  bool angdir = false, tilemode = true, orthomode = false;
  KvGePoint3d extmin{1e20, 1e20, 1e20}, extmax{-1e20, -1e20, -1e20};
};

// A class that a file named but no module registered, as the CLASSES section
// or the KVXD class table described it.
struct FileClass {
  std::u16string className, dxfName, appName;
  int32_t proxyFlags = 0;
  bool isEntity = false;
  int16_t wasProxy = 0;
};

}  // namespace kovex

struct KvDbDatabase::Impl {
  KvDbDatabase* self = nullptr;
  uint64_t serial = 0;
  std::unordered_map<uint64_t, std::unique_ptr<KvDbObject>> objects;
  uint64_t nextHandle = 1;

  KvDbObjectId blockTable, layerTable, linetypeTable, textStyleTable, regAppTable, viewportTable, viewTable,
      ucsTable, dimStyleTable, namedObjects, modelSpace, paperSpace, currentSpace;
  // Tables of other programs, in file order.
  std::vector<KvDbObjectId> otherTables;
  // What a drawing file held that the host keeps without modelling it: its
  // list of classes, header variables, sections of other programs, and the
  // order of its objects.
  std::vector<kovex::FileClass> fileClasses;
  std::vector<std::pair<std::u16string, std::vector<KvDbDxfFiler::Item>>> keptHeader, keptSections;
  std::vector<uint64_t> objectOrder;
  kovex::Header header;
  std::u16string fileName, lastError;

  std::vector<kovex::ChangeLog> undoGroups, redoGroups;
  kovex::ChangeLog openGroup;
  int32_t groupDepth = 0;
  bool replaying = false;  // undo, redo, abort and file reads record nothing
  // The format version of the KVXD file being read (0 when none is).
  uint32_t readingKvxdFormat = 0;
  int64_t graphicsModified = 0;
  // Changes recorded since the database was made, and their count when it
  // was last read or saved under its own name.
  int64_t changes = 0, savedChanges = 0;
  uint64_t nameGeneration = 1;

  KvDbObject* find(uint64_t handle) const {
    auto it = objects.find(handle);
    return it == objects.end() ? nullptr : it->second.get();
  }
  KvDbObject* find(const KvDbObjectId& id) const { return id.databaseSerial == serial ? find(id.handle) : nullptr; }
  template <typename T>
  T* get(const KvDbObjectId& id) const {
    return T::cast(find(id));
  }
  KvDbObjectId idOf(uint64_t handle) const { return handle ? KvDbObjectId{serial, handle} : KvDbObjectId{}; }
  // Puts the object under the handle (the next free one for 0); false when
  // the handle is taken.
  bool adopt(KvDbObject* object, uint64_t handle);
  void clear();
  void buildDefaults();
  // Makes what every drawing has and this one lacks (tables, their standard
  // records, model and paper space, the named objects and layouts).
  void completeDefaults(bool visualStyles = false, bool objectsToo = true);
  KvDbSymbolTable* tableOfRecordClass(const KvRxClass* recordClass) const;
};

namespace kovex {

KvDbDatabase* DatabaseOfSerial(uint64_t serial);
// The working database as such (the editor's documents decide which it is).
void SetWorkingDatabasePointer(KvDbDatabase* database);
// Tells the editor that a database is about to go (its objects still live).
void NotifyDatabaseToBeDestroyed(KvDbDatabase* database);

// Direct access to an object's state (host-internal: file readers, undo).
struct ObjectState {
  static void setId(KvDbObject* object, const KvDbObjectId& id);
  static void setOwner(KvDbObject* object, const KvDbObjectId& owner);
  static void setErased(KvDbObject* object, bool erased);
  static void setNew(KvDbObject* object, bool isNew);
  static void setReactors(KvDbObject* object, std::vector<KvDbObjectId> reactors);
  static void setExtensionDictionary(KvDbObject* object, const KvDbObjectId& id);
  // Opens or closes without the open rules or notifications (file reads and
  // writes, undo).
  static void forceWrite(KvDbObject* object, bool on);
  static void closeQuietly(KvDbObject* object);
};

// Records the object's state in the open log (transaction or undo group)
// before a change; `added` records that the object is new.
void RecordChange(KvDbObject* object, bool added);
// Puts back a recorded state, telling the transient reactors.
void RestoreRecord(const ChangeRecord& record);
ChangeRecord Snapshot(KvDbObject* object);

// Symbol tables and blocks, reached directly.
struct Symbols {
  static std::vector<KvDbObjectId>& records(KvDbSymbolTable* table);
  static std::vector<KvDbObjectId>& entities(KvDbBlockTableRecord* block);
  static void setBeginEnd(KvDbBlockTableRecord* block, const KvDbObjectId& begin, const KvDbObjectId& end);
  static void setNameDirect(KvDbSymbolTableRecord* record, const std::u16string& name);
  static KvDbObjectId find(const KvDbDatabase* database, const KvDbObjectId& tableId, const std::u16string& name);
};
struct Polylines {
  static std::vector<KvDbObjectId>& vertices(KvDbVertexPolyline* polyline);
  // Adds the vertices made before the polyline was in a database.
  static void adoptPending(KvDbVertexPolyline* polyline);
  static void setSequenceEnd(KvDbVertexPolyline* polyline, const KvDbObjectId& id);
  static int16_t flags(const KvDbVertexPolyline* polyline);
  // A block reference's attributes and their end marker.
  static std::vector<KvDbObjectId>& attributes(KvDbBlockReference* reference);
  static void setSequenceEnd(KvDbBlockReference* reference, const KvDbObjectId& id);
};

// The built-in classes: descriptor rows and DXF names.
void RegisterBuiltInClasses();
// The host class for a DXF type (null for those told apart by their data:
// POLYLINE, VERTEX; and for unknown types).
const KvRxClass* BuiltInClassOfDxfName(std::u16string_view dxfName);
std::u16string DxfNameOf(const KvRxClass* descriptor);

// Field lists of the host's classes.
enum class SymbolKind { kLayer, kLinetype, kTextStyle, kBlock };
// While a drawing file is read: a record of that kind and name made for an
// object that names it when the file does not list it (null id when the name
// is none the table takes, or the table is missing).
KvDbObjectId MakeRecordOnRead(KvDbDatabase* database, SymbolKind kind, const std::u16string& name);

}  // namespace kovex

// Files one class's fields through a DWG tape or DXF items. DXF reads are
// forgiving: within a subclass the items may come in any order, unknown
// ones are passed over and missing ones leave the field as it is.
struct KvFieldIo {
  using Item = KvDbDxfFiler::Item;
  virtual ~KvFieldIo() = default;
  virtual bool reading() const = 0;
  virtual bool dxf() const = 0;
  virtual KvDbDatabase* database() const = 0;
  virtual KvDbFilerType type() const = 0;

  virtual void marker(std::u16string_view subclass) = 0;
  virtual void i16(int16_t code, int16_t& value) = 0;
  virtual void i32(int16_t code, int32_t& value) = 0;
  virtual void real(int16_t code, double& value) = 0;
  // Radians in memory and in the tape; degrees in DXF.
  void angle(int16_t code, double& value);
  virtual void text(int16_t code, std::u16string& value) = 0;
  virtual void point(int16_t code, KvGePoint3d& value) = 0;
  virtual void point2(int16_t code, KvGePoint2d& value) = 0;
  virtual void vector(int16_t code, KvGeVector3d& value) = 0;
  void flag(int16_t code, bool& value);
  virtual void id(int16_t code, KvDbObjectId& value, bool hard) = 0;
  // A handle value that is not a reference (a sort key).
  virtual void handle(int16_t code, uint64_t& value) = 0;
  // True while writing DXF: fields at their default may be left out.
  bool writingDxf() const { return dxf() && !reading(); }
  // A record reference: its name in DXF, its id in the tape.
  void symbol(int16_t code, KvDbObjectId& value, kovex::SymbolKind kind);
  // The count of a list: filed in the tape; in DXF written under the code
  // (none for 0) and, read, the count of the list's items of `itemCode`.
  virtual void count(int16_t code, int32_t& value, int16_t itemCode, int32_t limit) = 0;
  // DXF reads only: the items of the current subclass in file order, for
  // classes whose repeated groups depend on their order.
  virtual std::vector<Item>* sectionItems() { return nullptr; }
  // DXF reads: the items of the current subclass of these codes (or at that
  // place) were read through `sectionItems`; what no read takes is kept.
  virtual void taken(std::initializer_list<int16_t>) {}
  virtual void takenAt(size_t) {}
  // DXF writes: whether the current subclass has groups kept from a file (a
  // class that writes defaults for what it does not model leaves them out).
  virtual bool hasKept() const { return false; }
  // DXF: an entity's proxy graphics (92 and 310 groups); passed over when
  // read, written when the filer holds them.
  virtual void proxyGraphics() {}
  // DXF reads: a lightweight polyline's vertices when the reader took them
  // straight from the file (null otherwise).
  virtual std::vector<KvDbPolylineVertex>* polylineVertices() { return nullptr; }
  // Items kept as a file held them: written as they are (DXF), filed whole
  // (tape). DXF reads take them through `sectionItems`.
  virtual void keptItems(std::vector<Item>& items) = 0;
  virtual void fail(Kv::ErrorStatus status) = 0;
  virtual Kv::ErrorStatus status() const = 0;
};

namespace kovex {
Kv::ErrorStatus FileFieldsDwg(KvDbDwgFiler* filer, bool reading, const std::function<Kv::ErrorStatus(KvFieldIo&)>& body);
Kv::ErrorStatus FileFieldsDxf(KvDbDxfFiler* filer, bool reading, const std::function<Kv::ErrorStatus(KvFieldIo&)>& body);
}  // namespace kovex

// The four filing virtuals of a class through its field list: the object's
// base part first, then the fields (each class's `fileFields` files its
// parent's first).
#define KVDB_DEFINE_FIELD_FILING(CLASS)                                                                     \
  Kv::ErrorStatus CLASS::dwgInFields(KvDbDwgFiler* filer) {                                                 \
    if (const Kv::ErrorStatus s = KvDbObject::dwgInFields(filer); s != Kv::eOk) return s;                   \
    return kovex::FileFieldsDwg(filer, true, [this](KvFieldIo& io) { return fileFields(io); });             \
  }                                                                                                         \
  Kv::ErrorStatus CLASS::dwgOutFields(KvDbDwgFiler* filer) const {                                          \
    if (const Kv::ErrorStatus s = KvDbObject::dwgOutFields(filer); s != Kv::eOk) return s;                  \
    auto* self = const_cast<CLASS*>(this);                                                                  \
    return kovex::FileFieldsDwg(filer, false, [self](KvFieldIo& io) { return self->fileFields(io); });      \
  }                                                                                                         \
  Kv::ErrorStatus CLASS::dxfInFields(KvDbDxfFiler* filer) {                                                 \
    if (const Kv::ErrorStatus s = KvDbObject::dxfInFields(filer); s != Kv::eOk) return s;                   \
    return kovex::FileFieldsDxf(filer, true, [this](KvFieldIo& io) { return fileFields(io); });             \
  }                                                                                                         \
  Kv::ErrorStatus CLASS::dxfOutFields(KvDbDxfFiler* filer) const {                                          \
    if (const Kv::ErrorStatus s = KvDbObject::dxfOutFields(filer); s != Kv::eOk) return s;                  \
    auto* self = const_cast<CLASS*>(this);                                                                  \
    return kovex::FileFieldsDxf(filer, false, [self](KvFieldIo& io) { return self->fileFields(io); });      \
  }

namespace kovex {

// Drawing files.
struct FileResult {
  Kv::ErrorStatus status = Kv::eOk;
  std::u16string message;
};
// Reads a whole file of at most `limit` bytes; false with the reason.
bool ReadWholeFile(const std::u16string& path, int64_t limit, std::vector<uint8_t>& bytes, std::u16string& why);
// Whether the bytes start a KVXD file.
bool IsKvxd(const std::vector<uint8_t>& bytes);
FileResult ReadDxf(KvDbDatabase* database, const std::vector<uint8_t>& bytes, const std::u16string& name);
// Reads the DXF file at `path` (of at most `limit` bytes) a group at a time,
// never holding it whole.
FileResult ReadDxfFile(KvDbDatabase* database, const std::u16string& path, int64_t limit);
FileResult ReadKvxd(KvDbDatabase* database, const std::vector<uint8_t>& bytes, const std::u16string& name);
std::string WriteDxf(const KvDbDatabase* database);
std::vector<uint8_t> WriteKvxd(const KvDbDatabase* database);

// The classes that objects of the database are of, for the CLASSES section
// and the KVXD class table: custom classes and those of proxies.
struct ClassEntry {
  FileClass info;
  const KvRxClass* descriptor = nullptr;  // null for a proxy's class
};

// Makes the object of a class a file names, loading the class's module
// through its demand-load entry first when no module registered it; null
// when there is no such class.
KvDbObject* CreateObjectOfClass(const std::u16string& className, const std::u16string& appName);
// Once per application and run: loads its module when its demand-load entry
// asks for proxy detection (reason bit 1).
bool DemandLoadApplication(const std::u16string& appName);

// A proxy (entity or object, as the class says) standing for an object of
// the file's class; its data is the caller's to fill.
KvDbObject* NewProxy(const FileClass& fileClass, KvDbProxyData*& data);

// DXF items on a DWG tape (a proxy's data) and back; counts and lengths
// are checked against the tape.
void EncodeItems(KvDbDwgFiler* filer, const std::vector<KvDbDxfFiler::Item>& items);
Kv::ErrorStatus DecodeItems(KvDbDwgFiler* filer, std::vector<KvDbDxfFiler::Item>& items);

// An entity's own system (its plane's axes by the arbitrary-axis rule of
// drawing files, its normal the z axis), in which drawing files hold the
// points of planar entities, to the world and back. A normal along +z
// leaves coordinates exactly as they are.
bool IsPlanNormal(const KvGeVector3d& normal);
KvGePoint3d OcsToWorld(const KvGeVector3d& normal, const KvGePoint3d& point);
KvGeVector3d OcsToWorld(const KvGeVector3d& normal, const KvGeVector3d& vector);
KvGePoint3d WorldToOcs(const KvGeVector3d& normal, const KvGePoint3d& point);
KvGeVector3d WorldToOcs(const KvGeVector3d& normal, const KvGeVector3d& vector);

// How a transform moves the plane of an entity: the plane's new normal, and
// whether it mirrors the plane (an arc in it then turns the other way).
struct PlaneMove {
  KvGeVector3d normal;
  bool mirrored = false;
};
PlaneMove MovePlane(const KvGeMatrix3d& transform, const KvGeVector3d& normal);
// Whether an entity of the plan stays in the plan under the transform (a
// move, turn, scale or mirror within it): it then keeps its coordinates'
// plain arithmetic.
bool StaysInPlan(const KvGeMatrix3d& transform, const KvGeVector3d& normal);

// Text of a handle in hexadecimal capitals.
std::u16string HexHandle(uint64_t handle);

// An entity's world draw as proxy graphics (layers and line types named by
// their index in their tables as written); empty when it draws nothing.
std::vector<uint8_t> ProxyGraphicsOf(const KvDbEntity& entity, const std::map<KvDbObjectId, uint32_t>& layers,
                                     const std::map<KvDbObjectId, uint32_t>& linetypes);
// Draws proxy graphics (the ids of the layers and line types by index);
// false for a stream that does not read.
bool DrawProxyGraphics(const std::vector<uint8_t>& graphics, KvGiWorldDraw* draw,
                       const std::vector<KvDbObjectId>& layers, const std::vector<KvDbObjectId>& linetypes);

}  // namespace kovex
