// KVXD drawing files, the stand-in's binary drawings: the writer and the
// reader, side by side.
//
//   "KVXD\r\n\x1A\n", uint32 format version (3; 2 before splines filed
//   their fit tangents, 2D polylines their normal and texts their points in
//   its system; 1 also before view and viewport records filed their clipping
//   and view mode),
//   uint32 length + a DWG tape of the header values and the drawing's roots,
//   uint32 length + a DWG tape of the class table,
//   uint32 object count, then per live object: uint32 class index, uint64
//   handle, uint64 owner, uint32 reactor count + uint64 handles, uint8 data
//   form (0 the object's DWG tape, 1 DXF items on a tape), uint32 length and
//   the data.
// All numbers little-endian. Every count and length is checked against what
// the file still holds; a bad file fails with its byte offset and leaves the
// database empty.
#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#include <set>

#include "header.h"
#include "internal.h"
#include "kovex/kved.h"
#include "platform/text.h"

namespace kovex {

// Turns a whole database into one byte vector and rebuilds a database from such bytes. WriteKvxd
// fills a separate KvDbDwgFiler tape for the header, the class table and each object's data, then
// copies each tape out behind its length. ReadKvxd walks the bytes through Bytes, collects every
// record before it resolves a handle, and only then decodes the header, creates the objects,
// checks the roots and applies the header values. Both directions lean on the same
// kHeaderVariables and kRoots order, so a change to what one side files needs the same change on
// the other. A failed check throws ReadError, which ReadKvxd catches to empty the database and
// report the offset.
std::vector<ClassEntry> FileClassesOf(const KvDbDatabase* database);

namespace {

using Item = KvDbDxfFiler::Item;

// The CR LF pair and the lone LF change when a transfer converts line ends, so a file damaged that
// way no longer matches in IsKvxd.
constexpr uint8_t kMagic[8] = {'K', 'V', 'X', 'D', '\r', '\n', 0x1A, '\n'};
// ReadKvxd refuses anything above this number, so raise it whenever the layout or an object's
// filed fields change, and keep the older numbers readable.
constexpr uint32_t kFormatVersion = 3;

void PutBytes(std::vector<uint8_t>& out, const void* data, size_t count) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  out.insert(out.end(), bytes, bytes + count);
}

// Shifts the bytes out lowest first, so the result does not depend on the byte order of the
// machine: the uint32 0x01020304 is stored as 04 03 02 01. Bytes::Get is the inverse.
template <typename T>
void Put(std::vector<uint8_t>& out, T value) {
  uint8_t bytes[sizeof(T)];
  for (size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
  PutBytes(out, bytes, sizeof(T));
}

// Bytes::Tape reads this back. An empty tape still gets its length of 0, which keeps the fields
// after it in place.
void PutTape(std::vector<uint8_t>& out, const std::vector<uint8_t>& tape) {
  Put<uint32_t>(out, static_cast<uint32_t>(tape.size()));
  PutBytes(out, tape.data(), tape.size());
}

// The roots of the drawing, in the order the header tape lists them.
KvDbObjectId KvDbDatabase::Impl::* const kRoots[] = {
    &KvDbDatabase::Impl::blockTable,   &KvDbDatabase::Impl::layerTable,    &KvDbDatabase::Impl::linetypeTable,
    &KvDbDatabase::Impl::textStyleTable, &KvDbDatabase::Impl::regAppTable, &KvDbDatabase::Impl::viewportTable,
    &KvDbDatabase::Impl::viewTable,    &KvDbDatabase::Impl::ucsTable,      &KvDbDatabase::Impl::dimStyleTable,
    &KvDbDatabase::Impl::namedObjects, &KvDbDatabase::Impl::modelSpace,    &KvDbDatabase::Impl::paperSpace,
    &KvDbDatabase::Impl::currentSpace,
};

// A proxy answers with the class it stands for, not with its own, so a save and a later load can
// still find the module's class by name. The object must not be null. An object that is no proxy
// reports wasProxy as 0.
FileClass ClassOf(const KvDbObject* object) {
  const KvDbProxyData* proxy = nullptr;
  if (const auto* entity = KvDbProxyEntity::cast(object)) proxy = &entity->proxyData();
  if (const auto* other = KvDbProxyObject::cast(object)) proxy = &other->proxyData();
  if (proxy) return {proxy->className, proxy->dxfName, proxy->appName, proxy->proxyFlags, proxy->isEntity, proxy->wasProxy};
  const KvRxClass* descriptor = object->isA();
  return {descriptor->name(), descriptor->dxfName(), descriptor->appName(), descriptor->proxyFlags(),
          KvDbEntity::cast(object) != nullptr, 0};
}

// ReadClass takes the six fields back in exactly this order. The class table and the header's
// fileClasses both use the pair, so a new field changes both sections.
void WriteClass(KvDbDwgFiler& filer, const FileClass& fileClass) {
  filer.writeString(fileClass.className);
  filer.writeString(fileClass.dxfName);
  filer.writeString(fileClass.appName);
  filer.writeInt32(fileClass.proxyFlags);
  filer.writeUInt8(fileClass.isEntity ? 1 : 0);
  filer.writeInt16(fileClass.wasProxy);
}

// On failure the class may be left half filled; the callers give up the whole file then, so nobody
// uses it.
bool ReadClass(KvDbDwgFiler& filer, FileClass& fileClass) {
  uint8_t entity = 0;
  if (filer.readString(&fileClass.className) != Kv::eOk || filer.readString(&fileClass.dxfName) != Kv::eOk ||
      filer.readString(&fileClass.appName) != Kv::eOk || filer.readInt32(&fileClass.proxyFlags) != Kv::eOk ||
      filer.readUInt8(&entity) != Kv::eOk || filer.readInt16(&fileClass.wasProxy) != Kv::eOk)
    return false;
  fileClass.isEntity = entity != 0;
  return true;
}

// Compares every field and not just the name: two proxies of one class name with different flags
// get separate table entries, and each keeps its own flags through a save.
bool SameClass(const FileClass& a, const FileClass& b) {
  return a.className == b.className && a.dxfName == b.dxfName && a.appName == b.appName &&
         a.proxyFlags == b.proxyFlags && a.isEntity == b.isEntity && a.wasProxy == b.wasProxy;
}

// Thrown by Bytes::Fail and caught at the end of ReadKvxd. The offset counts from the start of the
// file, not from the start of a tape.
struct ReadError {
  size_t offset;
  std::u16string why;
};

// A forward cursor over the file. It keeps at_ no greater than the size of the data, so the
// subtraction size - at_ cannot wrap around. It holds a reference, so the vector must outlive it.
class Bytes {
 public:
  Bytes(const std::vector<uint8_t>& data) : data_(data) {}
  template <typename T>
  T Get() {
    Need(sizeof(T));
    uint64_t value = 0;
    // The lowest byte comes first: 03 01 00 00 read as a uint32 gives 3 + 256 = 259.
    for (size_t i = 0; i < sizeof(T); ++i) value |= static_cast<uint64_t>(data_[at_ + i]) << (8 * i);
    at_ += sizeof(T);
    return static_cast<T>(value);
  }
  std::vector<uint8_t> Tape() {
    const size_t start = at_;
    const uint32_t length = Get<uint32_t>();
    // Checked before the copy, and reported at the length field itself: a length of 10 at offset
    // 40 with 4 bytes behind it fails with offset 40, not 44.
    if (length > data_.size() - at_) Fail(start, u"a length beyond the end of the file");
    std::vector<uint8_t> tape(data_.begin() + static_cast<ptrdiff_t>(at_),
                              data_.begin() + static_cast<ptrdiff_t>(at_ + length));
    at_ += length;
    return tape;
  }
  void Need(size_t count) {
    // Compares with what is left instead of adding count to at_, since that sum could overflow for
    // a huge count.
    if (count > data_.size() - at_) Fail(at_, u"the file ends early");
  }
  size_t offset() const { return at_; }
  size_t left() const { return data_.size() - at_; }
  void skip(size_t count) {
    Need(count);
    at_ += count;
  }
  // Being noreturn, it lets callers carry on after a failed check without a return of their own.
  // CheckRoots uses it too, although it has no cursor.
  [[noreturn]] static void Fail(size_t offset, std::u16string why) { throw ReadError{offset, std::move(why)}; }

 private:
  const std::vector<uint8_t>& data_;
  size_t at_ = 0;
};

// One object as filed, before anything is created for it. The handle may be 0 or repeat an earlier
// one; ReadKvxd sorts that out by the record's index.
struct Record {
  size_t offset;
  uint32_t classIndex;
  uint64_t handle, owner;
  std::vector<uint64_t> reactors;
  uint8_t form;
  std::vector<uint8_t> data;
};

// Resolves a filed handle only if the file has a record for it; any other reference, 0 included,
// becomes a null id. The set must be complete before the first lookup, or a reference to a later
// record would be lost.
class Translator : public KvDbIdTranslator {
 public:
  explicit Translator(const KvDbDatabase::Impl* impl) : impl_(impl) {}
  KvDbObjectId idOfHandle(uint64_t handle) const override {
    return present.count(handle) ? impl_->idOf(handle) : KvDbObjectId{};
  }
  uint64_t handleOfId(const KvDbObjectId& id) const override { return id.handle; }
  std::unordered_set<uint64_t> present;

 private:
  const KvDbDatabase::Impl* impl_;
};

}  // namespace

bool IsKvxd(const std::vector<uint8_t>& bytes) {
  return bytes.size() >= sizeof kMagic && std::memcmp(bytes.data(), kMagic, sizeof kMagic) == 0;
}

// The kind byte is the index of the value's alternative in the Item variant, and DecodeItems
// switches on the same numbers. Reordering the alternatives would therefore change the meaning of
// existing files. A new alternative needs its own branch here, as the last else takes whatever is
// left for a byte vector, and its own case there.
void EncodeItems(KvDbDwgFiler* filer, const std::vector<Item>& items) {
  filer->writeInt32(static_cast<int32_t>(items.size()));
  for (const Item& item : items) {
    filer->writeInt16(item.code);
    filer->writeUInt8(static_cast<uint8_t>(item.value.index()));
    std::visit(
        [&](const auto& value) {
          using T = std::decay_t<decltype(value)>;
          if constexpr (std::is_same_v<T, int32_t>) filer->writeInt32(value);
          else if constexpr (std::is_same_v<T, int16_t>) filer->writeInt16(value);
          else if constexpr (std::is_same_v<T, double>) filer->writeDouble(value);
          else if constexpr (std::is_same_v<T, std::u16string>) filer->writeString(value);
          else if constexpr (std::is_same_v<T, uint8_t>) filer->writeUInt8(value);
          else if constexpr (std::is_same_v<T, int64_t>) filer->writeBytes(&value, 8);
          else if constexpr (std::is_same_v<T, KvDbHandle>) filer->writeHandle(value);
          else if constexpr (std::is_same_v<T, KvDbObjectId>) filer->writeSoftPointerId(value);
          else filer->writeBytes(value.data(), static_cast<uint32_t>(value.size()));
        },
        item.value);
  }
}

// Fills a local list and hands it over only when every item has been read, so a failure leaves the
// caller's items as they were. On success the filer stands just behind the last item, which lets
// ReadKvxd look for followers there.
Kv::ErrorStatus DecodeItems(KvDbDwgFiler* filer, std::vector<Item>& items) {
  int32_t count = 0;
  if (filer->readInt32(&count) != Kv::eOk) return filer->filerStatus();
  // Every item takes at least five bytes of the tape.
  if (count < 0 || static_cast<size_t>(count) > (filer->tape().size() - filer->tell()) / 5) return Kv::eInvalidInput;
  std::vector<Item> read;
  read.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    Item item{0, int32_t{0}};
    uint8_t kind = 0;
    if (filer->readInt16(&item.code) != Kv::eOk || filer->readUInt8(&kind) != Kv::eOk) return filer->filerStatus();
    Kv::ErrorStatus status = Kv::eOk;
    switch (kind) {
      case 0: { int32_t v = 0; status = filer->readInt32(&v); item.value = v; break; }
      case 1: { int16_t v = 0; status = filer->readInt16(&v); item.value = v; break; }
      case 2: { double v = 0; status = filer->readDouble(&v); item.value = v; break; }
      case 3: { std::u16string v; status = filer->readString(&v); item.value = std::move(v); break; }
      case 4: { uint8_t v = 0; status = filer->readUInt8(&v); item.value = v; break; }
      case 5: { int64_t v = 0; status = filer->readBytes(&v, 8); item.value = v; break; }
      case 6: { KvDbHandle v; status = filer->readHandle(&v); item.value = v; break; }
      case 7: { KvDbObjectId v; status = filer->readSoftPointerId(&v); item.value = v; break; }
      case 8: { std::vector<uint8_t> v; status = filer->readByteVector(&v, 1u << 30); item.value = std::move(v); break; }
      default: return Kv::eInvalidInput;
    }
    if (status != Kv::eOk) return status;
    read.push_back(std::move(item));
  }
  items = std::move(read);
  return Kv::eOk;
}

std::vector<uint8_t> WriteKvxd(const KvDbDatabase* database) {
  const KvDbDatabase::Impl* impl = database->impl();
  // The filers take a database that is not const; the cast serves their constructors.
  auto* writable = const_cast<KvDbDatabase*>(database);
  std::vector<uint8_t> out;
  PutBytes(out, kMagic, sizeof kMagic);
  Put<uint32_t>(out, kFormatVersion);

  KvDbDwgFiler header(writable, KvDbFilerType::kFileFiler);
  // Each variable files its name, its id and all its numbers, whichever of them it uses. The
  // entries thus have one shape, and the reader can step over a value it does not want.
  for (const HeaderVariable& variable : kHeaderVariables) {
    const HeaderValue value = GetHeaderValue(impl, variable);
    header.writeString(variable.name);
    header.writeHardPointerId(value.id);
    for (double number : value.numbers) header.writeDouble(number);
  }
  header.writeHandle(database->handseed());
  for (auto root : kRoots) header.writeHardPointerId(impl->*root);
  header.writeInt32(static_cast<int32_t>(impl->otherTables.size()));
  for (const KvDbObjectId& table : impl->otherTables) header.writeHardPointerId(table);
  // What a drawing file held that the host keeps without modelling it.
  header.writeInt32(static_cast<int32_t>(impl->fileClasses.size()));
  for (const FileClass& fileClass : impl->fileClasses) WriteClass(header, fileClass);
  // The header's list goes first, then the sections; the reader loops over the same two members in
  // the same order.
  for (const auto* kept : {&impl->keptHeader, &impl->keptSections}) {
    header.writeInt32(static_cast<int32_t>(kept->size()));
    for (const auto& [name, items] : *kept) {
      header.writeString(name);
      EncodeItems(&header, items);
    }
  }
  header.writeInt32(static_cast<int32_t>(impl->objectOrder.size()));
  for (const uint64_t handle : impl->objectOrder) header.writeHandle(KvDbHandle{handle});
  PutTape(out, header.tape());

  // This one list drives both the class pass and the record pass, so classOf[i] belongs to ids[i].
  // The objects must not change between the two loops.
  const std::vector<KvDbObjectId> ids = database->objectIds();
  std::vector<FileClass> classes;
  std::vector<uint32_t> classOf;
  for (const KvDbObjectId& id : ids) {
    const FileClass fileClass = ClassOf(impl->find(id));
    // Classes are numbered in order of first appearance: objects of classes A, B, A give the table
    // {A, B} and classOf {0, 1, 0}.
    auto it = std::find_if(classes.begin(), classes.end(), [&](const FileClass& c) { return SameClass(c, fileClass); });
    if (it == classes.end()) {
      classes.push_back(fileClass);
      // push_back may move the vector's storage and so invalidate the iterator; it is taken anew
      // before the index is computed from it.
      it = classes.end() - 1;
    }
    classOf.push_back(static_cast<uint32_t>(it - classes.begin()));
  }
  KvDbDwgFiler table(writable, KvDbFilerType::kFileFiler);
  table.writeInt32(static_cast<int32_t>(classes.size()));
  for (const FileClass& fileClass : classes) WriteClass(table, fileClass);
  PutTape(out, table.tape());

  Put<uint32_t>(out, static_cast<uint32_t>(ids.size()));
  for (size_t i = 0; i < ids.size(); ++i) {
    const KvDbObject* object = impl->find(ids[i]);
    Put<uint32_t>(out, classOf[i]);
    Put<uint64_t>(out, ids[i].handle);
    const KvDbObject* owner = impl->find(object->ownerId());
    // An owner that is missing or erased is filed as 0, which reads back as a null id.
    Put<uint64_t>(out, owner && !owner->isErased() ? object->ownerId().handle : 0);
    std::vector<uint64_t> reactors;
    for (const KvDbObjectId& reactor : object->getPersistentReactors())
      if (!reactor.isErased()) reactors.push_back(reactor.handle);
    Put<uint32_t>(out, static_cast<uint32_t>(reactors.size()));
    for (uint64_t reactor : reactors) Put<uint64_t>(out, reactor);
    const KvDbProxyData* proxy = nullptr;
    if (const auto* entity = KvDbProxyEntity::cast(object)) proxy = &entity->proxyData();
    if (const auto* other = KvDbProxyObject::cast(object)) proxy = &other->proxyData();
    if (proxy) {
      // A proxy's data goes back as it came, in its form.
      out.push_back(proxy->fromDxf ? 1 : 0);
      // The form byte just written decides how the reader takes the tape: 1 means EncodeItems
      // output, 0 means the raw bytes in proxy->tape, copied without decoding.
      if (proxy->fromDxf) {
        KvDbDwgFiler items(writable, KvDbFilerType::kFileFiler);
        EncodeItems(&items, proxy->items);
        // What followed it in its file.
        if (!proxy->followers.empty()) {
          // The count is written only if there are followers; the reader tells the two cases apart
          // by whether the tape ends right after the items.
          items.writeInt32(static_cast<int32_t>(proxy->followers.size()));
          for (const KvDbObjectId& id : proxy->followers) items.writeHardPointerId(id);
        }
        PutTape(out, items.tape());
      } else {
        PutTape(out, proxy->tape);
      }
      continue;
    }
    out.push_back(0);
    KvDbDwgFiler filer(writable, KvDbFilerType::kFileFiler);
    object->dwgOutFields(&filer);
    PutTape(out, filer.tape());
  }
  return out;
}

// Each root of the header names an object of its own kind, and the other
// tables are tables, none of them a root or listed twice: a file whose view
// table root names the viewport table would read, but save that table twice
// and not reopen. A null root stays null (a save writes no table for it).
void CheckRoots(KvDbDatabase::Impl* impl, size_t headerAt) {
  using Impl = KvDbDatabase::Impl;
  // Pairs a root's member with the test for its class, so that one loop can check all of them.
  struct Root {
    KvDbObjectId Impl::*member;
    bool (*isKind)(const KvDbObject*);
  };
  static const Root kKinds[] = {
      {&Impl::blockTable, [](const KvDbObject* o) { return KvDbBlockTable::cast(o) != nullptr; }},
      {&Impl::layerTable, [](const KvDbObject* o) { return KvDbLayerTable::cast(o) != nullptr; }},
      {&Impl::linetypeTable, [](const KvDbObject* o) { return KvDbLinetypeTable::cast(o) != nullptr; }},
      {&Impl::textStyleTable, [](const KvDbObject* o) { return KvDbTextStyleTable::cast(o) != nullptr; }},
      {&Impl::regAppTable, [](const KvDbObject* o) { return KvDbRegAppTable::cast(o) != nullptr; }},
      {&Impl::viewportTable, [](const KvDbObject* o) { return KvDbViewportTable::cast(o) != nullptr; }},
      {&Impl::viewTable, [](const KvDbObject* o) { return KvDbViewTable::cast(o) != nullptr; }},
      {&Impl::ucsTable, [](const KvDbObject* o) { return KvDbUCSTable::cast(o) != nullptr; }},
      {&Impl::dimStyleTable, [](const KvDbObject* o) { return KvDbDimStyleTable::cast(o) != nullptr; }},
      {&Impl::namedObjects, [](const KvDbObject* o) { return KvDbDictionary::cast(o) != nullptr; }},
      {&Impl::modelSpace, [](const KvDbObject* o) { return KvDbBlockTableRecord::cast(o) != nullptr; }},
      {&Impl::paperSpace, [](const KvDbObject* o) { return KvDbBlockTableRecord::cast(o) != nullptr; }},
      {&Impl::currentSpace, [](const KvDbObject* o) { return KvDbBlockTableRecord::cast(o) != nullptr; }},
  };
  // Compares only the number of entries. The order here is free, since each entry names its
  // member, while the order of kRoots is part of the file layout.
  static_assert(std::size(kKinds) == std::size(kRoots), "every root has its kind");
  std::set<uint64_t> tables;
  for (const Root& root : kKinds) {
    const KvDbObjectId& id = impl->*root.member;
    // Null also covers a root whose handle has no record in the file, as the translator has turned
    // it into a null id by now.
    if (id.isNull()) continue;
    const KvDbObject* object = impl->find(id);
    if (!object || !root.isKind(object)) Bytes::Fail(headerAt, u"a header root that names no object of its kind");
    // Only symbol tables enter the set, so currentSpace may name the same record as modelSpace or
    // paperSpace without counting as a repeat.
    if (KvDbSymbolTable::cast(object)) tables.insert(id.handle);
  }
  // The set already holds the root tables, so one insert catches both faults: with 0x20 as the
  // layer table, 0x20 in this list fails, and so does the second of two entries 0x31.
  for (const KvDbObjectId& id : impl->otherTables)
    if (!KvDbSymbolTable::cast(impl->find(id)) || !tables.insert(id.handle).second)
      Bytes::Fail(headerAt, u"a header that names one table twice or a table that is none");
}

// Does not compare the magic bytes, only steps over them, so the caller needs to have asked IsKvxd
// first. Bad content does not escape as a ReadError: it comes back as a status and a message that
// starts with the given name.
FileResult ReadKvxd(KvDbDatabase* database, const std::vector<uint8_t>& bytes, const std::u16string& name) {
  KvDbDatabase::Impl* impl = database->impl();
  impl->replaying = true;
  FileResult result;
  try {
    Bytes in(bytes);
    in.skip(sizeof kMagic);
    const uint32_t version = in.Get<uint32_t>();
    if (version > kFormatVersion)
      Bytes::Fail(8, u"KVXD format version " + platform::Utf8ToUtf16(std::to_string(version)) +
                         u" is newer than this host reads (" + platform::Utf8ToUtf16(std::to_string(kFormatVersion)) + u")");
    if (version == 0) Bytes::Fail(8, u"KVXD format version 0 is not a version");
    // Set for the whole load, so that code reading an object's fields can tell which layout it has
    // before it; put back to 0 at the end on success and on a caught ReadError alike.
    impl->readingKvxdFormat = version;
    // A fault inside the header or class tape is reported at the start of that section, because
    // the filers work on a copy and do not know their place in the file.
    const size_t headerAt = in.offset();
    const std::vector<uint8_t> headerTape = in.Tape();
    const size_t classesAt = in.offset();
    const std::vector<uint8_t> classTape = in.Tape();

    // The class table.
    KvDbDwgFiler table(database, KvDbFilerType::kFileFiler);
    table.setTape(classTape);
    int32_t classCount = 0;
    if (table.readInt32(&classCount) != Kv::eOk || classCount < 0 ||
        static_cast<size_t>(classCount) > classTape.size() / 16)
      Bytes::Fail(classesAt, u"a class table that does not read");
    // The count was bounded by the tape's size first, so a damaged number cannot ask for a huge
    // allocation: a tape of 160 bytes admits at most 10 classes.
    std::vector<FileClass> classes(static_cast<size_t>(classCount));
    for (FileClass& fileClass : classes)
      if (!ReadClass(table, fileClass)) Bytes::Fail(classesAt, u"a class table that does not read");

    // The records, all of them first: references may point forward.
    const uint32_t count = in.Get<uint32_t>();
    // A record takes at least 33 bytes.
    if (count > in.left() / 33) Bytes::Fail(in.offset() - 4, u"an object count beyond the end of the file");
    std::vector<Record> records(count);
    Translator translator(impl);
    std::set<size_t> duplicates;
    uint64_t top = 0;
    for (uint32_t i = 0; i < count; ++i) {
      Record& record = records[i];
      record.offset = in.offset();
      record.classIndex = in.Get<uint32_t>();
      if (record.classIndex >= classes.size()) Bytes::Fail(record.offset, u"an object of a class the table lacks");
      record.handle = in.Get<uint64_t>();
      record.owner = in.Get<uint64_t>();
      const uint32_t reactors = in.Get<uint32_t>();
      // Each reactor takes 8 bytes, so with 80 bytes left a count of 11 is refused before anything
      // is read.
      if (reactors > in.left() / 8) Bytes::Fail(record.offset, u"a reactor count beyond the end of the file");
      for (uint32_t r = 0; r < reactors; ++r) record.reactors.push_back(in.Get<uint64_t>());
      record.form = in.Get<uint8_t>();
      if (record.form > 1) Bytes::Fail(record.offset, u"an object of an unknown data form");
      record.data = in.Tape();
      // The first record with a handle keeps it; later ones, and any with handle 0, are marked by
      // index. Handles 5, 0, 5 leave present as {5} and duplicates as {1, 2}. The test for 0 comes
      // first, so 0 never enters present.
      if (record.handle == 0 || !translator.present.insert(record.handle).second) duplicates.insert(i);
      top = std::max(top, record.handle);
    }
    if (in.left() != 0) Bytes::Fail(in.offset(), u"bytes after the last object");

    // The header and the roots.
    KvDbDwgFiler header(database, KvDbFilerType::kFileFiler);
    // The header was set aside until now because its ids go through the translator, whose set is
    // complete only after the record loop.
    header.setIdTranslator(&translator);
    header.setTape(headerTape);
    std::vector<std::pair<const HeaderVariable*, HeaderValue>> values;
    for (const HeaderVariable& variable : kHeaderVariables) {
      std::u16string stored;
      HeaderValue value;
      if (header.readString(&stored) != Kv::eOk || header.readHardPointerId(&value.id) != Kv::eOk)
        Bytes::Fail(headerAt, u"a header that does not read");
      for (double& number : value.numbers)
        if (header.readDouble(&number) != Kv::eOk) Bytes::Fail(headerAt, u"a header that does not read");
      // The fields have been read whether or not the name matches, so a value under another name
      // is dropped without shifting what follows. The matching ones wait in values until the
      // objects exist.
      if (stored == variable.name) values.emplace_back(&variable, value);
    }
    KvDbHandle seed;
    if (header.readHandle(&seed) != Kv::eOk) Bytes::Fail(headerAt, u"a header that does not read");
    for (auto root : kRoots)
      if (header.readHardPointerId(&(impl->*root)) != Kv::eOk) Bytes::Fail(headerAt, u"a header that does not read");
    int32_t others = 0;
    if (header.readInt32(&others) != Kv::eOk || others < 0 || static_cast<size_t>(others) > headerTape.size() / 9)
      Bytes::Fail(headerAt, u"a header that does not read");
    for (int32_t i = 0; i < others; ++i) {
      KvDbObjectId id;
      if (header.readHardPointerId(&id) != Kv::eOk) Bytes::Fail(headerAt, u"a header that does not read");
      if (!id.isNull()) impl->otherTables.push_back(id);
    }
    // What a drawing file held that the host keeps (files of before it
    // end here).
    if (!header.atEnd()) {
      // Reads a count and checks it against the rest of the tape, with unit as the least size of
      // an entry: 45 bytes left and a unit of 9 allow at most 5. Each loop below calls it once, in
      // its initializer, and then counts down. Inside this block it hides the object count of the
      // same name.
      auto count = [&](size_t unit) {
        int32_t n = 0;
        if (header.readInt32(&n) != Kv::eOk || n < 0 || static_cast<size_t>(n) > (headerTape.size() - header.tell()) / unit)
          Bytes::Fail(headerAt, u"a header that does not read");
        return n;
      };
      for (int32_t i = count(16); i > 0; --i) {
        FileClass fileClass;
        if (!ReadClass(header, fileClass)) Bytes::Fail(headerAt, u"a header that does not read");
        impl->fileClasses.push_back(std::move(fileClass));
      }
      for (auto* kept : {&impl->keptHeader, &impl->keptSections}) {
        for (int32_t i = count(10); i > 0; --i) {
          std::pair<std::u16string, std::vector<Item>> entry;
          if (header.readString(&entry.first) != Kv::eOk || DecodeItems(&header, entry.second) != Kv::eOk)
            Bytes::Fail(headerAt, u"a header that does not read");
          kept->push_back(std::move(entry));
        }
      }
      for (int32_t i = count(9); i > 0; --i) {
        KvDbHandle handle;
        if (header.readHandle(&handle) != Kv::eOk) Bytes::Fail(headerAt, u"a header that does not read");
        // Kept as a plain number without the translator, so the list may name a handle that has no
        // record.
        impl->objectOrder.push_back(handle.value);
      }
    }
    // The larger of the two wins, so a seed that is too low does no harm: seed 0x50 with a highest
    // handle of 0x7F gives 0x80. It has to be set before the loop, where repeated handles are
    // replaced by new ones.
    impl->nextHandle = std::max(seed.value, top + 1);

    for (uint32_t i = 0; i < count; ++i) {
      const Record& record = records[i];
      const FileClass& fileClass = classes[record.classIndex];
      KvDbObject* object = nullptr;
      // A registered class is created directly, otherwise CreateObjectOfClass gets a try with the
      // class and application names. If neither yields an object, the record becomes a proxy
      // below.
      if (const KvRxClass* known = kvrxClassDictionaryFind(fileClass.className)) {
        object = KvDbObject::cast(known->create());
      } else if (!fileClass.className.empty()) {
        object = CreateObjectOfClass(fileClass.className, fileClass.appName);
      }
      // Gives the object its filed handle, or a new one if the record is marked as a repeat or
      // adopt refuses, and then reports the change. References to the handle keep going to the
      // first record that had it.
      auto place = [&](KvDbObject* placed) {
        if (!duplicates.count(i) && impl->adopt(placed, record.handle)) return;
        impl->adopt(placed, 0);
        kvutPrintf(u"The object at byte " + platform::Utf8ToUtf16(std::to_string(record.offset)) + u" repeats handle " +
                   HexHandle(record.handle) + u"; it is given handle " + HexHandle(placed->objectId().handle) + u".\n");
      };
      if (object) {
        // Adopted before its fields are read, so it already has its id while dwgInFields or
        // dxfInFields runs.
        place(object);
        Kv::ErrorStatus status = Kv::eOk;
        if (record.form == 0) {
          KvDbDwgFiler filer(database, KvDbFilerType::kFileFiler);
          filer.setIdTranslator(&translator);
          filer.setTape(record.data);
          status = object->dwgInFields(&filer);
        } else {
          KvDbDwgFiler tape(database, KvDbFilerType::kFileFiler);
          tape.setIdTranslator(&translator);
          tape.setTape(record.data);
          std::vector<Item> items;
          status = DecodeItems(&tape, items);
          if (status == Kv::eOk) {
            KvDbDxfFiler filer(database, KvDbFilerType::kFileFiler);
            filer.setItems(std::move(items));
            status = object->dxfInFields(&filer);
          }
        }
        if (status == Kv::eOk) continue;
        // The host's own objects make the drawing's structure: one whose
        // data does not read is a damaged file (a module's stays a proxy).
        if (!object->isA()->isCustom()) Bytes::Fail(record.offset, u"an object's data that does not read");
        kvutPrintf(u"Object " + HexHandle(object->objectId().handle) + u" of class " + fileClass.className +
                   u" cannot be read; it is kept as a proxy.\n");
        // Takes the failed object out of the database, which frees its handle for the proxy placed
        // below. The message above reads the handle first; object must not be used after this
        // line.
        impl->objects.erase(object->objectId().handle);
      } else if (!fileClass.className.empty() && fileClass.className.rfind(u"KvDb", 0) != 0) {
        kvutPrintf(u"Object " + HexHandle(record.handle) + u" of class " + fileClass.className +
                   u" has no module; it is kept as a proxy.\n");
      }
      KvDbProxyData* proxyData = nullptr;
      KvDbObject* proxy = NewProxy(fileClass, proxyData);
      KvDbProxyData& data = *proxyData;
      place(proxy);
      std::vector<KvDbObjectId> reactors;
      // Reactors without a record are left out. The filed owner and reactors are applied to
      // proxies only; an object that read its own data has already gone on to the next record.
      for (uint64_t reactor : record.reactors)
        if (KvDbObjectId id = translator.idOfHandle(reactor); !id.isNull()) reactors.push_back(id);
      ObjectState::setOwner(proxy, translator.idOfHandle(record.owner));
      ObjectState::setReactors(proxy, std::move(reactors));
      if (record.form == 0) {
        data.tape = record.data;
      } else {
        KvDbDwgFiler tape(database, KvDbFilerType::kFileFiler);
        tape.setIdTranslator(&translator);
        tape.setTape(record.data);
        // Items that do not decode fail the file even for a module's class, since a proxy of this
        // form has nothing else to keep. Items that decode but are refused by dxfInFields do end
        // up here intact.
        if (DecodeItems(&tape, data.items) != Kv::eOk) Bytes::Fail(record.offset, u"an object's data that does not read");
        data.fromDxf = true;
        if (!tape.atEnd()) {
          int32_t count = 0;
          if (tape.readInt32(&count) != Kv::eOk || count < 0 ||
              static_cast<size_t>(count) > (record.data.size() - tape.tell()) / 9)
            Bytes::Fail(record.offset, u"an object's data that does not read");
          for (int32_t f = 0; f < count; ++f) {
            KvDbObjectId id;
            if (tape.readHardPointerId(&id) != Kv::eOk) Bytes::Fail(record.offset, u"an object's data that does not read");
            if (!id.isNull()) data.followers.push_back(id);
          }
        }
      }
    }
    // Needs every object in place, since it looks each root up and tests its class; it stays
    // inside the try because it reports through ReadError.
    CheckRoots(impl, headerAt);
    // Applied after the objects and the root check, so the ids among the values refer to objects
    // that are already there.
    for (auto& [variable, value] : values) SetHeaderValue(impl, *variable, value);
    for (auto& [handle, object] : impl->objects) ObjectState::setNew(object.get(), false);
    ++impl->nameGeneration;
  } catch (const ReadError& error) {
    // Throws away whatever was built before the fault, roots and kept sections included, so the
    // caller never sees half a drawing.
    impl->clear();
    result.status = Kv::eBadFileFormat;
    result.message = name + u": byte offset " + platform::Utf8ToUtf16(std::to_string(error.offset)) + u": " + error.why;
  }
  impl->replaying = false;
  impl->readingKvxdFormat = 0;
  return result;
}

}  // namespace kovex
