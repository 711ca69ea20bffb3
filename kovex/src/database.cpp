// The object database: serial numbers, handles and ids, the objects every
// drawing has, header values, and the working database.
#include <algorithm>
#include <cstring>

#include "entitydraw.h"
#include "internal.h"
#include "kovex/host.h"
#include "kovex/kvdb.h"
#include "platform/text.h"

namespace {

// Keeps the live databases in one process-wide registry, where each has a serial that is not
// reused. An id is a serial plus a handle, so resolving one means finding the database by serial
// and then the object by handle, and an id whose database is gone resolves to nothing. Objects
// enter a database through adopt, which gives them a handle and takes ownership; addKvDbObject
// adds the write state and the change record on top. The standard tables, records and dictionaries
// are built through that same adopt, in an order where later pieces use the ids of earlier ones.
KvDbDatabase* workingDatabase = nullptr;

// Databases alive, by serial; serials are never given out twice.
struct Registry {
  std::vector<std::pair<uint64_t, KvDbDatabase*>> live;
  // Starts at 1 because DatabaseOfSerial treats serial 0 as no database.
  uint64_t next = 1;
};

Registry& Databases() {
  // Built on first call, so a database constructed during another file's static initialization
  // still finds a ready registry.
  static Registry registry;
  return registry;
}

}  // namespace

namespace kovex {

KvDbDatabase* DatabaseOfSerial(uint64_t serial) {
  if (serial == 0) return nullptr;
  for (const auto& [own, database] : Databases().live)
    if (own == serial) return database;
  // Reached for an id that outlived its database: the destructor dropped the entry, and no later
  // database gets the same serial.
  return nullptr;
}

std::u16string HexHandle(uint64_t handle) {
  static const char16_t digits[] = u"0123456789ABCDEF";
  // A 64-bit handle has at most 16 hex digits; the seventeenth place holds the terminator.
  char16_t buffer[17];
  int32_t at = 16;
  buffer[16] = 0;
  // Digits are written from the right, lowest first. For 47, 47 & 15 gives F at index 15, the
  // shift leaves 2, which goes to index 14, and the text returned is "2F". Testing after the body
  // makes handle 0 come out as "0" and not as an empty string.
  do {
    buffer[--at] = digits[handle & 15];
    handle >>= 4;
  } while (handle);
  return std::u16string(buffer + at);
}

}  // namespace kovex

KvDbDatabase* kvdbWorkingDatabase() { return workingDatabase; }

// Compares addresses only and never reads through the pointer, so it can be asked about a database
// that may already be destroyed.
KvDbDatabase* kvdbLiveDatabase(const void* pointer) {
  if (!pointer) return nullptr;
  for (const auto& [serial, database] : Databases().live)
    if (database == pointer) return database;
  return nullptr;
}

namespace kovex {
void SetWorkingDatabasePointer(KvDbDatabase* database) { workingDatabase = database; }
}  // namespace kovex

// ---------------------------------------------------------------------------
// Ids

KvDbDatabase* KvDbObjectId::database() const { return kovex::DatabaseOfSerial(databaseSerial); }

// True for an erased object too, as long as its database still holds it; ask isErased for the
// difference.
bool KvDbObjectId::isValid() const {
  const KvDbDatabase* owner = database();
  return owner && owner->impl()->find(handle);
}

bool KvDbObjectId::isErased() const {
  const KvDbDatabase* owner = database();
  const KvDbObject* object = owner ? owner->impl()->find(handle) : nullptr;
  // An id that leads to no object, whether its database is gone or its handle unknown, counts as
  // erased. A true result therefore does not mean that there is an object to bring back.
  return !object || object->isErased();
}

Kv::ErrorStatus kvdbGetEntityName(kv_name name, const KvDbObjectId& id) {
  static_assert(sizeof(KvDbObjectId) == sizeof(kv_name));
  // Only a null id is refused. Whether the object exists is not checked here; kvdbGetObjectId does
  // that on the way back.
  if (id.isNull()) return Kv::eInvalidObjectId;
  name[0] = static_cast<int64_t>(id.databaseSerial);
  name[1] = static_cast<int64_t>(id.handle);
  return Kv::eOk;
}

Kv::ErrorStatus kvdbGetObjectId(KvDbObjectId& id, const kv_name name) {
  const KvDbObjectId read{static_cast<uint64_t>(name[0]), static_cast<uint64_t>(name[1])};
  // Cleared before the check, so a caller that ignores the status is left with a null id and not a
  // stale one.
  id = KvDbObjectId{};
  if (!read.isValid()) return Kv::eUnknownHandle;
  id = read;
  return Kv::eOk;
}

// ---------------------------------------------------------------------------
// The database

KvDbDatabase::KvDbDatabase(bool buildDefaultDrawing, bool) : impl_(std::make_unique<Impl>()) {
  // The owner pointer and serial must be in place before buildDefaults: adopt stamps the serial
  // into every id, and name lookups are given the owner.
  impl_->self = this;
  impl_->serial = Databases().next++;
  // Registered before the defaults are built, because ids made there find their database through
  // this list.
  Databases().live.emplace_back(impl_->serial, this);
  if (buildDefaultDrawing) impl_->buildDefaults();
}

KvDbDatabase::~KvDbDatabase() {
  // Goes out first, while the objects are all still held and the database can still be found by
  // its serial.
  kovex::NotifyDatabaseToBeDestroyed(this);
  impl_->clear();
  // Comes after clear, so that during the goodbye calls and the objects' destruction an id's
  // database() still leads here.
  std::erase_if(Databases().live, [this](const auto& entry) { return entry.second == this; });
  if (workingDatabase == this) workingDatabase = nullptr;
}

uint64_t KvDbDatabase::serial() const { return impl_->serial; }

// Gives the object its id and takes ownership. Handle 0 asks for the next free one and cannot be
// refused; any other handle is kept as given, as long as it is free.
bool KvDbDatabase::Impl::adopt(KvDbObject* object, uint64_t handle) {
  if (handle == 0) {
    while (objects.count(nextHandle)) ++nextHandle;
    handle = nextHandle++;
  } else if (objects.count(handle)) {
    // The object is untouched and still belongs to the caller.
    return false;
  }
  // Keeps the counter past any handle given explicitly: with nextHandle at 10, adopting handle 80
  // moves it to 81. After the automatic branch it changes nothing.
  if (handle >= nextHandle) nextHandle = handle + 1;
  kovex::ObjectState::setId(object, KvDbObjectId{serial, handle});
  objects.emplace(handle, std::unique_ptr<KvDbObject>(object));
  return true;
}

void KvDbDatabase::Impl::clear() {
  // Objects may look at each other while they go: take them out first.
  auto doomed = std::move(objects);
  // A moved-from container is valid, but its contents are not specified; this makes it surely
  // empty.
  objects.clear();
  // Every goodbye is sent before any object is destroyed, so a reactor can still look at the other
  // objects. The inner loop walks a copy of the reactor list, since a goodbye may change the list
  // itself.
  for (auto& [handle, object] : doomed)
    for (KvDbObjectReactor* reactor : std::vector<KvDbObjectReactor*>(object->reactors())) reactor->goodbye(object.get());
  doomed.clear();
  // Handles start over while the serial stays the same, so an id kept from before a clear can name
  // a different object once the database is filled again.
  nextHandle = 1;
  blockTable = layerTable = linetypeTable = textStyleTable = regAppTable = viewportTable = viewTable = ucsTable =
      dimStyleTable = namedObjects = modelSpace = paperSpace = currentSpace = KvDbObjectId{};
  otherTables.clear();
  fileClasses.clear();
  keptHeader.clear();
  keptSections.clear();
  objectOrder.clear();
  header = kovex::Header{};
  undoGroups.clear();
  redoGroups.clear();
  openGroup = kovex::ChangeLog{};
  groupDepth = 0;
  // Counts on where the other fields are reset, so a generation remembered from before the clear
  // does not match again.
  ++nameGeneration;
}

// On success the database owns the object, which stays open for write until the caller closes it.
// On failure the id is null and ownership does not change.
Kv::ErrorStatus KvDbDatabase::addKvDbObject(KvDbObjectId& id, KvDbObject* object) {
  id = KvDbObjectId{};
  if (!object) return Kv::eInvalidInput;
  if (!object->objectId().isNull()) return Kv::eAlreadyInDatabase;
  // The result needs no check: with handle 0, adopt searches until it finds a free handle.
  impl_->adopt(object, 0);
  kovex::ObjectState::forceWrite(object, true);
  // Recorded after adopt, when the object has the id by which it is known.
  kovex::RecordChange(object, true);
  id = object->objectId();
  if (auto* polyline = KvDbVertexPolyline::cast(object)) kovex::Polylines::adoptPending(polyline);
  return Kv::eOk;
}

KvDbObjectId KvDbDatabase::addObject() {
  KvDbObjectId id;
  auto* object = new KvDbObject();
  addKvDbObject(id, object);
  // addKvDbObject leaves the object in its write state, and only the id is returned here, so
  // nobody else could close it.
  object->close();
  return id;
}

// Takes the object out for good instead of marking it erased; afterwards its id is no longer
// valid. No change is recorded here.
bool KvDbDatabase::eraseObject(const KvDbObjectId& id) {
  // Handles repeat from one database to the next, so the serial must match before the handle means
  // anything.
  if (id.databaseSerial != impl_->serial) return false;
  auto it = impl_->objects.find(id.handle);
  if (it == impl_->objects.end()) return false;
  // Moved out of the map before the goodbyes, so reactors get a live object that can no longer be
  // found by its handle. It is destroyed on return.
  std::unique_ptr<KvDbObject> object = std::move(it->second);
  impl_->objects.erase(it);
  for (KvDbObjectReactor* reactor : std::vector<KvDbObjectReactor*>(object->reactors())) reactor->goodbye(object.get());
  return true;
}

Kv::ErrorStatus KvDbDatabase::getObjectId(KvDbObjectId& id, KvDbHandle handle) const {
  id = KvDbObjectId{};
  if (handle.isNull() || !impl_->find(handle.value)) return Kv::eUnknownHandle;
  id = impl_->idOf(handle.value);
  return Kv::eOk;
}

Kv::ErrorStatus KvDbDatabase::getHandle(KvDbHandle& handle, const KvDbObjectId& id) const {
  handle = KvDbHandle{};
  if (id.isNull() || !impl_->find(id)) return Kv::eInvalidObjectId;
  handle.value = id.handle;
  return Kv::eOk;
}

std::vector<KvDbObjectId> KvDbDatabase::objectIds(bool withErased) const {
  std::vector<KvDbObjectId> ids;
  ids.reserve(impl_->objects.size());
  for (const auto& [handle, object] : impl_->objects)
    if (withErased || !object->isErased()) ids.push_back(impl_->idOf(handle));
  // The order callers see comes from this sort and not from how the objects are stored.
  std::sort(ids.begin(), ids.end());
  return ids;
}

KvDbObjectId KvDbDatabase::blockTableId() const { return impl_->blockTable; }
KvDbObjectId KvDbDatabase::layerTableId() const { return impl_->layerTable; }
KvDbObjectId KvDbDatabase::linetypeTableId() const { return impl_->linetypeTable; }
KvDbObjectId KvDbDatabase::textStyleTableId() const { return impl_->textStyleTable; }
KvDbObjectId KvDbDatabase::regAppTableId() const { return impl_->regAppTable; }
KvDbObjectId KvDbDatabase::viewportTableId() const { return impl_->viewportTable; }
KvDbObjectId KvDbDatabase::namedObjectsDictionaryId() const { return impl_->namedObjects; }
KvDbObjectId KvDbDatabase::modelSpaceId() const { return impl_->modelSpace; }
KvDbObjectId KvDbDatabase::paperSpaceId() const { return impl_->paperSpace; }
KvDbObjectId KvDbDatabase::currentSpaceId() const {
  // completeDefaults does not set a current space, so a new drawing answers with model space until
  // setCurrentSpace is called.
  return impl_->currentSpace.isNull() ? impl_->modelSpace : impl_->currentSpace;
}

KvDbObjectId KvDbDatabase::visualStyleDictionaryId() const {
  const auto* names = impl_->get<KvDbDictionary>(impl_->namedObjects);
  KvDbObjectId id;
  if (names) names->getAt(u"ACAD_VISUALSTYLE", id);
  return id;
}

Kv::ErrorStatus KvDbDatabase::setCurrentSpace(const KvDbObjectId& blockId) {
  const auto* block = impl_->get<KvDbBlockTableRecord>(blockId);
  if (!block || !block->isLayout()) return Kv::eInvalidInput;
  impl_->currentSpace = blockId;
  // Keeps the flag in step with the space: true for model space, false for any other layout block.
  // setTilemode changes the flag alone and leaves the current space as it is.
  impl_->header.tilemode = blockId == impl_->modelSpace;
  return Kv::eOk;
}

namespace {

template <typename T>
Kv::ErrorStatus OpenAs(T*& out, const KvDbObjectId& id, Kv::OpenMode mode) {
  // Set before the open, so the pointer does not keep an old value if opening fails.
  out = nullptr;
  return kvdbOpenObject(out, id, mode);
}

}  // namespace

Kv::ErrorStatus KvDbDatabase::getBlockTable(KvDbBlockTable*& table, Kv::OpenMode mode) const {
  return OpenAs(table, impl_->blockTable, mode);
}
Kv::ErrorStatus KvDbDatabase::getLayerTable(KvDbLayerTable*& table, Kv::OpenMode mode) const {
  return OpenAs(table, impl_->layerTable, mode);
}
Kv::ErrorStatus KvDbDatabase::getLinetypeTable(KvDbLinetypeTable*& table, Kv::OpenMode mode) const {
  return OpenAs(table, impl_->linetypeTable, mode);
}
Kv::ErrorStatus KvDbDatabase::getTextStyleTable(KvDbTextStyleTable*& table, Kv::OpenMode mode) const {
  return OpenAs(table, impl_->textStyleTable, mode);
}
Kv::ErrorStatus KvDbDatabase::getRegAppTable(KvDbRegAppTable*& table, Kv::OpenMode mode) const {
  return OpenAs(table, impl_->regAppTable, mode);
}
Kv::ErrorStatus KvDbDatabase::getViewportTable(KvDbViewportTable*& table, Kv::OpenMode mode) const {
  return OpenAs(table, impl_->viewportTable, mode);
}
Kv::ErrorStatus KvDbDatabase::getNamedObjectsDictionary(KvDbDictionary*& dictionary, Kv::OpenMode mode) const {
  return OpenAs(dictionary, impl_->namedObjects, mode);
}

KvDbLinetypeTable& KvDbDatabase::linetypeTable() {
  auto* table = impl_->get<KvDbLinetypeTable>(impl_->linetypeTable);
  if (!table) {
    // A database made without defaults gets its line-type table on first
    // use, so that this access never fails.
    table = new KvDbLinetypeTable();
    impl_->adopt(table, 0);
    // Marked as new, unlike the tables from buildDefaults, which clears that mark at its end.
    kovex::ObjectState::setNew(table, true);
    impl_->linetypeTable = table->objectId();
  }
  return *table;
}
const KvDbLinetypeTable& KvDbDatabase::linetypeTable() const {
  // The const is cast away because the table may have to be made, so even a read through a const
  // database can add an object and use up a handle.
  return const_cast<KvDbDatabase*>(this)->linetypeTable();
}

KvDbObjectId KvDbDatabase::byLayerLinetype() const {
  // Looked up by name at each call, as are the three below, so no cached id has to be kept current
  // when records change.
  return kovex::Symbols::find(this, impl_->linetypeTable, u"ByLayer");
}
KvDbObjectId KvDbDatabase::byBlockLinetype() const {
  return kovex::Symbols::find(this, impl_->linetypeTable, u"ByBlock");
}
KvDbObjectId KvDbDatabase::continuousLinetype() const {
  return kovex::Symbols::find(this, impl_->linetypeTable, u"Continuous");
}
KvDbObjectId KvDbDatabase::layerZero() const { return kovex::Symbols::find(this, impl_->layerTable, u"0"); }

// Header values.
KvDbObjectId KvDbDatabase::clayer() const { return impl_->header.clayer.isNull() ? layerZero() : impl_->header.clayer; }
Kv::ErrorStatus KvDbDatabase::setClayer(const KvDbObjectId& layer) {
  // The id must lead to a layer record; otherwise the old value stands.
  if (!impl_->get<KvDbLayerTableRecord>(layer)) return Kv::eInvalidInput;
  impl_->header.clayer = layer;
  return Kv::eOk;
}
KvDbObjectId KvDbDatabase::celtype() const {
  return impl_->header.celtype.isNull() ? byLayerLinetype() : impl_->header.celtype;
}
Kv::ErrorStatus KvDbDatabase::setCeltype(const KvDbObjectId& linetype) {
  if (!impl_->get<KvDbLinetypeTableRecord>(linetype)) return Kv::eInvalidInput;
  impl_->header.celtype = linetype;
  return Kv::eOk;
}
KvCmColor KvDbDatabase::cecolor() const { return impl_->header.cecolor; }
// This setter and the plain ones below store the value as given, without a range check or a change
// record.
void KvDbDatabase::setCecolor(const KvCmColor& color) { impl_->header.cecolor = color; }
int32_t KvDbDatabase::celweight() const { return impl_->header.celweight; }
void KvDbDatabase::setCelweight(int32_t weight) { impl_->header.celweight = weight; }
double KvDbDatabase::celtscale() const { return impl_->header.celtscale; }
void KvDbDatabase::setCeltscale(double scale) { impl_->header.celtscale = scale; }
double KvDbDatabase::ltscale() const { return impl_->header.ltscale; }
void KvDbDatabase::setLtscale(double scale) { impl_->header.ltscale = scale; }
double KvDbDatabase::angbase() const { return impl_->header.angbase; }
void KvDbDatabase::setAngbase(double angle) { impl_->header.angbase = angle; }
bool KvDbDatabase::angdir() const { return impl_->header.angdir; }
void KvDbDatabase::setAngdir(bool clockwise) { impl_->header.angdir = clockwise; }
bool KvDbDatabase::tilemode() const { return impl_->header.tilemode; }
void KvDbDatabase::setTilemode(bool model) { impl_->header.tilemode = model; }
bool KvDbDatabase::orthomode() const { return impl_->header.orthomode; }
void KvDbDatabase::setOrthomode(bool on) { impl_->header.orthomode = on; }
KvGePoint3d KvDbDatabase::extmin() const { return impl_->header.extmin; }
KvGePoint3d KvDbDatabase::extmax() const { return impl_->header.extmax; }
void KvDbDatabase::setExtmin(const KvGePoint3d& point) { impl_->header.extmin = point; }
void KvDbDatabase::setExtmax(const KvGePoint3d& point) { impl_->header.extmax = point; }
// The stored extents do not follow edits by themselves; extmin and extmax return what was last set
// here, by the setters or with the header.
void KvDbDatabase::updateExt() {
  KvGePoint3d low, high;
  kovex::ModelSpaceExtents(*this, &low, &high);
  setExtmin(low);
  setExtmax(high);
}
KvDbHandle KvDbDatabase::handseed() const {
  // Searches as adopt does for handle 0, but on a copy, so asking uses up no handle. With
  // nextHandle at 5 and handles 5 and 6 taken, the answer is 7.
  uint64_t next = impl_->nextHandle;
  while (impl_->objects.count(next)) ++next;
  return KvDbHandle{next};
}

const std::u16string& KvDbDatabase::fileName() const { return impl_->fileName; }
const std::u16string& KvDbDatabase::lastFileError() const { return impl_->lastError; }
int64_t KvDbDatabase::graphicsModifiedCount() const { return impl_->graphicsModified; }

// ---------------------------------------------------------------------------
// What every drawing has

namespace {

template <typename T>
T* Adopt(KvDbDatabase::Impl* impl, T* object, const KvDbObjectId& owner) {
  // Handle 0 means that adopt cannot refuse the object, so no failure has to be passed on. The
  // caller keeps a plain pointer to an object the database now owns.
  impl->adopt(object, 0);
  kovex::ObjectState::setOwner(object, owner);
  return object;
}

template <typename Table>
Table* NewTable(KvDbDatabase::Impl* impl, KvDbObjectId& slot) {
  auto* table = Adopt(impl, new Table(), KvDbObjectId{});
  slot = table->objectId();
  return table;
}

// Does not look for a record of the same name; callers check that first, or the table would list
// two.
KvDbObjectId AddRecord(KvDbDatabase::Impl* impl, KvDbSymbolTable* table, KvDbSymbolTableRecord* record,
                       const std::u16string& name) {
  // Must come before the push below, which stores the id that adopt assigns.
  Adopt(impl, record, table->objectId());
  kovex::Symbols::setNameDirect(record, name);
  kovex::Symbols::records(table).push_back(record->objectId());
  return record->objectId();
}

KvDbObjectId AddDictionaryEntry(KvDbDatabase::Impl* impl, KvDbDictionary* dictionary, const std::u16string& key,
                                KvDbObject* object) {
  // Adopted first, so that setAt receives an object that already has its id.
  Adopt(impl, object, dictionary->objectId());
  KvDbObjectId id;
  // The dictionary is not open here, so its write state is switched on just for setAt. It ends
  // switched off, whatever it was before.
  kovex::ObjectState::forceWrite(dictionary, true);
  dictionary->setAt(key, object, id);
  kovex::ObjectState::forceWrite(dictionary, false);
  return object->objectId();
}

// A block record with its begin and end markers.
KvDbBlockTableRecord* AddBlock(KvDbDatabase::Impl* impl, KvDbBlockTable* table, const std::u16string& name,
                               const KvDbObjectId& layer) {
  auto* block = new KvDbBlockTableRecord();
  AddRecord(impl, table, block, name);
  // The markers are owned by the block, whose id therefore has to exist already. They are objects
  // of the database but do not appear in the table's record list.
  auto* begin = Adopt(impl, new KvDbBlockBegin(), block->objectId());
  auto* end = Adopt(impl, new KvDbBlockEnd(), block->objectId());
  begin->setLayer(layer);
  end->setLayer(layer);
  kovex::Symbols::setBeginEnd(block, begin->objectId(), end->objectId());
  return block;
}

// The host's ten visual styles: their names and types.
const std::pair<const char16_t*, int32_t> kVisualStyles[] = {
    {u"Flat", 0},       {u"FlatWithEdges", 1}, {u"Gouraud", 2}, {u"GouraudWithEdges", 3}, {u"2dWireframe", 4},
    {u"Wireframe", 5},  {u"Hidden", 6},        {u"Basic", 7},   {u"Realistic", 8},        {u"Conceptual", 9},
};

}  // namespace

void KvDbDatabase::Impl::buildDefaults() {
  // Holds for the whole build and must be cleared again at the end, or later work would run as if
  // it were a replay.
  replaying = true;
  completeDefaults(true);
  for (auto& [handle, object] : objects) kovex::ObjectState::setNew(object.get(), false);
  replaying = false;
}

// Makes only what is missing, so it can run on an empty database or complete a partly filled one
// without replacing what is there.
void KvDbDatabase::Impl::completeDefaults(bool visualStyles, bool objectsToo) {
  // The named-objects dictionary first: it is the root of the objects.
  if (objectsToo && !get<KvDbDictionary>(namedObjects))
    namedObjects = Adopt(this, new KvDbDictionary(), KvDbObjectId{})->objectId();

  auto table = [&](KvDbObjectId& slot, auto* made) {
    using Table = std::remove_pointer_t<decltype(made)>;
    // The argument is constructed before the slot is looked at, so when a table of the right type
    // is held, the spare one is deleted and the held one used.
    if (auto* held = get<Table>(slot)) {
      delete made;
      return held;
    }
    slot = Adopt(this, made, KvDbObjectId{})->objectId();
    return made;
  };
  // The order of these calls fixes the handles. In an empty database whose counter is at 1, the
  // named-objects dictionary takes 1, the viewport table 2, the line-type table 3, the layer table
  // 4, and so on to the block table at 10.
  auto* vports = table(viewportTable, new KvDbViewportTable());
  auto* ltypes = table(linetypeTable, new KvDbLinetypeTable());
  auto* layers = table(layerTable, new KvDbLayerTable());
  auto* styles = table(textStyleTable, new KvDbTextStyleTable());
  table(viewTable, new KvDbViewTable());
  table(ucsTable, new KvDbUCSTable());
  auto* apps = table(regAppTable, new KvDbRegAppTable());
  auto* dims = table(dimStyleTable, new KvDbDimStyleTable());
  auto* blocks = table(blockTable, new KvDbBlockTable());

  // The standard records, each when its table lacks it.
  auto record = [&](KvDbSymbolTable* owner, KvDbSymbolTableRecord* made, const std::u16string& name) {
    KvDbObjectId found;
    // A record already there wins, and the prepared one is deleted with whatever was set on it. An
    // existing layer "0" thus keeps its own line type.
    if (owner->getAt(name, found) == Kv::eOk) {
      delete made;
      return get<KvDbSymbolTableRecord>(found);
    }
    AddRecord(this, owner, made, name);
    return static_cast<KvDbSymbolTableRecord*>(made);
  };
  record(ltypes, new KvDbLinetypeTableRecord(), u"ByBlock");
  record(ltypes, new KvDbLinetypeTableRecord(), u"ByLayer");
  auto* continuous = new KvDbLinetypeTableRecord();
  continuous->setComments(u"Solid line");
  // Must precede layer "0", which takes this id as its line type; the layer's id in turn is needed
  // for the block markers below.
  const KvDbObjectId continuousId = record(ltypes, continuous, u"Continuous")->objectId();
  auto* zero = new KvDbLayerTableRecord();
  zero->setLinetypeObjectId(continuousId);
  const KvDbObjectId zeroId = record(layers, zero, u"0")->objectId();
  record(styles, new KvDbTextStyleTableRecord(), u"Standard");
  record(apps, new KvDbRegAppTableRecord(), u"ACAD");
  record(dims, new KvDbDimStyleTableRecord(), u"Standard");

  KvDbBlockTableRecord* spaces[2] = {nullptr, nullptr};
  const char16_t* spaceNames[2] = {u"*Model_Space", u"*Paper_Space"};
  for (int32_t i = 0; i < 2; ++i) {
    KvDbObjectId found;
    spaces[i] = blocks->getAt(spaceNames[i], found) == Kv::eOk ? get<KvDbBlockTableRecord>(found)
                                                                : AddBlock(this, blocks, spaceNames[i], zeroId);
  }
  // Set again from the block names on each run, so both ids agree with the block table even if
  // they were null or stale.
  modelSpace = spaces[0] ? spaces[0]->objectId() : KvDbObjectId{};
  paperSpace = spaces[1] ? spaces[1]->objectId() : KvDbObjectId{};

  // A caller that skips the objects also gets no active viewport record and no header defaults
  // from here; clayer and celtype then rely on their fallbacks.
  if (!objectsToo) return;
  auto* names = get<KvDbDictionary>(namedObjects);
  if (!names->has(u"ACAD_GROUP")) AddDictionaryEntry(this, names, u"ACAD_GROUP", new KvDbDictionary());
  // An existing layout dictionary is left alone, even if it lacks an entry for one of the two
  // spaces.
  if (!names->has(u"ACAD_LAYOUT")) {
    auto* layouts = new KvDbDictionary();
    AddDictionaryEntry(this, names, u"ACAD_LAYOUT", layouts);
    int32_t tab = 0;
    for (KvDbBlockTableRecord* block : spaces) {
      if (!block) continue;
      const bool model = block == spaces[0];
      auto* layout = new KvDbLayout();
      AddDictionaryEntry(this, layouts, model ? u"Model" : u"Layout1", layout);
      layout->setLayoutName(model ? u"Model" : u"Layout1");
      // Counts only the blocks that exist: normally Model gets 0 and Layout1 gets 1.
      layout->setTabOrder(tab++);
      // Block and layout point at each other, so both links are set together.
      layout->setBlockTableRecordId(block->objectId());
      block->setLayoutId(layout->objectId());
    }
  }
  KvDbObjectId wireframe;
  if (visualStyles && !names->has(u"ACAD_VISUALSTYLE")) {
    auto* dictionary = new KvDbDictionary();
    AddDictionaryEntry(this, names, u"ACAD_VISUALSTYLE", dictionary);
    for (const auto& [name, type] : kVisualStyles) {
      auto* style = new KvDbVisualStyle();
      const KvDbObjectId id = AddDictionaryEntry(this, dictionary, name, style);
      style->setDescription(name);
      style->setType(type);
      // Type 4 is "2dWireframe" in the table above; its id is kept for the active viewport. It
      // stays null when the styles were not built in this run, and the viewport's style is then
      // not set.
      if (type == 4) wireframe = id;
    }
  }
  // Any record at all in the table is enough to leave it as it is, whatever its name.
  if (vports->recordIds().empty()) {
    auto* active = new KvDbViewportTableRecord();
    AddRecord(this, vports, active, u"*Active");
    if (!wireframe.isNull()) active->setVisualStyle(wireframe);
  }

  // Values already in the header stand; only null ones are filled.
  if (header.clayer.isNull()) header.clayer = zeroId;
  if (header.celtype.isNull()) header.celtype = kovex::Symbols::find(self, linetypeTable, u"ByLayer");
}
