// The road-design classes with the host, the armed exceptions and the
// road-design document.
#include <algorithm>
#include <cmath>
#include <mutex>
#include <new>

#include "filing.h"
#include "kovex/host.h"
#include "kovex/kved.h"
#include "landrix/corridor.h"
#include "landrix/landrix.h"
#include "platform/text.h"

namespace landrix {

// ---------------------------------------------------------------------------
// Exceptions

Exception::Exception(std::u16string message, std::u16string source)
    : fullText_(u"Brindel.Landrix.LandrixException: " + message + u"\n   at " + source),
      message_(std::move(message)),
      source_(std::move(source)),
      what_(platform::Utf16ToUtf8(fullText_)) {}

// The text was converted to UTF-8 when the exception was built, so nothing is allocated or
// converted here and `noexcept` holds. The pointer belongs to the exception and is good only as
// long as that object lives.
const char* Exception::what() const noexcept { return what_.c_str(); }

namespace {

// One list for the whole process, built on first use, so arming works even from another file's
// static initialiser. Nothing here locks it.
std::vector<std::u16string>& Armed() {
  static std::vector<std::u16string> armed;
  return armed;
}

}  // namespace

// Each call adds one entry, and entries are not merged: arming "styles" twice makes the next two
// checks of "styles" throw.
void ThrowOnNext(std::u16string_view operation) { Armed().emplace_back(operation); }

void ClearThrows() { Armed().clear(); }

// Called first by the methods that can be made to fail, before they change anything. The
// comparison is exact, so with "sites" armed a check of "styles" passes and leaves the entry
// waiting.
void CheckThrow(std::u16string_view operation) {
  auto& armed = Armed();
  const auto it = std::find(armed.begin(), armed.end(), operation);
  if (it == armed.end()) return;
  // Erased before the throw, so an armed failure happens once and a retry goes through. The
  // message uses the caller's text, not the erased entry.
  armed.erase(it);
  throw Exception(u"The operation \"" + std::u16string(operation) + u"\" failed.", u"Brindel.Landrix");
}

// ---------------------------------------------------------------------------
// Registration

namespace {

constexpr char16_t kAppName[] = u"Landrix |Product Desc: Brindel Landrix 2019 |Company: Brindel";
constexpr int32_t kEntityProxyFlags = 1;  // a proxy may be erased, nothing else

// Gives each class a plain function whose address fits the table below. With the non-throwing
// `new`, running out of memory yields null instead of an exception passing through the host that
// calls it.
template <typename T>
KvRxObject* Make() {
  return new (std::nothrow) T();
}

// What the host needs to register one class. `Name` is also the key by which Find() gets the
// descriptor back.
struct ClassRow {
  const char16_t* Name;
  const char16_t* Parent;
  const char16_t* DxfName;
  int32_t ProxyFlags;
  KvRxPseudoConstructor Make;
};

// The position of a row counts: the constants below index this table, so a row inserted or moved
// needs its constant changed too. A parent is given by its registered name, as in the last row,
// whose parent is the class of the row before it.
const ClassRow kRows[] = {
    {u"LndcDbDocument", u"KvDbObject", u"LNDC_DOCUMENT", 0, Make<LndcDocument>},
    {u"LndcDbAlignment", u"KvDbEntity", u"LNDC_ALIGNMENT", kEntityProxyFlags, Make<LndcAlignment>},
    {u"LndcDbVAlignment", u"KvDbEntity", u"LNDC_PROFILE", kEntityProxyFlags, Make<LndcProfile>},
    {u"LndcDbProfileView", u"KvDbEntity", u"LNDC_PROFILE_VIEW", kEntityProxyFlags, Make<LndcProfileView>},
    {u"LndcDbTinSurface", u"KvDbEntity", u"LNDC_Surface", kEntityProxyFlags, Make<LndcSurface>},
    {u"LndcDbCorridor", u"KvDbEntity", u"LNDC_CORRIDOR", kEntityProxyFlags, Make<LndcCorridor>},
    {u"LndcDbAssembly", u"KvDbEntity", u"LNDC_ASSEMBLY", kEntityProxyFlags, Make<LndcAssembly>},
    {u"LndcDbFeatureLine", u"KvDbEntity", u"LNDC_FEATURE_LINE", kEntityProxyFlags, Make<LndcFeatureLine>},
    {u"LndcDbAutoFeatureLine", u"LndcDbFeatureLine", u"LNDC_AUTO_FEATURE_LINE", kEntityProxyFlags,
     Make<LndcAutoFeatureLine>},
};
constexpr size_t kDocumentRow = 0, kAlignmentRow = 1, kProfileRow = 2, kViewRow = 3, kSurfaceRow = 4;
constexpr size_t kCorridorRow = 5, kAssemblyRow = 6, kFeatureLineRow = 7, kAutoFeatureLineRow = 8;

// Asks the dictionary on each call and keeps no pointer, so a descriptor deleted by
// UnregisterClasses() is not handed out from a stale copy.
KvRxClass* Find(size_t row) { return kvrxClassDictionaryFind(kRows[row].Name); }

}  // namespace

void RegisterClasses() {
  for (const ClassRow& row : kRows)
    newKvRxClass(row.Name, row.Parent, 0, 0, row.ProxyFlags, row.Make, row.DxfName, kAppName);
  // Runs once, after the loop, so that every class of the table is known by name when the parents
  // are linked.
  kvrxBuildClassHierarchy();
}

// A class that is not found is passed over, so a second call has nothing left to delete.
void UnregisterClasses() {
  for (const ClassRow& row : kRows)
    if (KvRxClass* descriptor = kvrxClassDictionaryFind(row.Name)) deleteKvRxClass(descriptor);
}

// The document's row answers for the whole table, since RegisterClasses() adds all rows in one go.
bool ClassesRegistered() { return Find(kDocumentRow) != nullptr; }

// A class that is not registered has no descriptor: its `cast` then finds
// nothing, as a proxy of the class is no object of it.
#define LANDRIX_CLASS_MEMBERS(CLASS, ROW)       \
  KvRxClass* CLASS::desc() { return Find(ROW); } \
  KvRxClass* CLASS::isA() const { return desc(); }

// Each line ties a C++ class to its row. A wrong pairing would still compile, but `cast` would
// then check against another class's descriptor.
LANDRIX_CLASS_MEMBERS(LndcDocument, kDocumentRow)
LANDRIX_CLASS_MEMBERS(LndcAlignment, kAlignmentRow)
LANDRIX_CLASS_MEMBERS(LndcProfile, kProfileRow)
LANDRIX_CLASS_MEMBERS(LndcProfileView, kViewRow)
LANDRIX_CLASS_MEMBERS(LndcSurface, kSurfaceRow)
LANDRIX_CLASS_MEMBERS(LndcCorridor, kCorridorRow)
LANDRIX_CLASS_MEMBERS(LndcAssembly, kAssemblyRow)
LANDRIX_CLASS_MEMBERS(LndcFeatureLine, kFeatureLineRow)
LANDRIX_CLASS_MEMBERS(LndcAutoFeatureLine, kAutoFeatureLineRow)
#undef LANDRIX_CLASS_MEMBERS

// ---------------------------------------------------------------------------
// The document

LndcDocument::LndcDocument() {
  // A new document starts with these entries, and they take part in the duplicate check: adding
  // another alignment style named "Standard" gives eDuplicateKey.
  data_.alignmentStyles.push_back(Style{u"Standard"});
  data_.profileStyles.push_back(Style{u"Standard"});
  data_.alignmentLabelSets = {u"Standard", u"_No Labels"};
  data_.profileLabelSets = {u"Standard", u"_No Labels"};
}

// Called before a field is changed, so the write check comes while the old data is still in place.
// The fingerprint goes up by one and is filed with the object, which lets a change be noticed by
// comparing two values.
void LndcDocument::Touch() {
  assertWriteEnabled();
  ++fingerprint_;
}

// The settings getters and setters share the key "settings", so one armed entry fails whichever of
// them is called next.
int32_t LndcDocument::unitType() const {
  CheckThrow(u"settings");
  return data_.unitType;
}
int32_t LndcDocument::speedUnit() const {
  CheckThrow(u"settings");
  return data_.speedUnit;
}
int32_t LndcDocument::drivingDirection() const {
  CheckThrow(u"settings");
  return data_.drivingDirection;
}
// The flags are kept as int32_t because they are filed through `io.Int`; any value but zero reads
// as true.
bool LndcDocument::eventViewer() const {
  CheckThrow(u"settings");
  return data_.eventViewer != 0;
}
bool LndcDocument::labelsVisible() const {
  CheckThrow(u"settings");
  return data_.labelsVisible != 0;
}

// The check comes before Touch(), so an armed failure leaves both the field and the fingerprint as
// they were. The two bool setters store exactly 1 or 0.
#define LANDRIX_SETTER(NAME, FIELD, TYPE, VALUE) \
  Kv::ErrorStatus LndcDocument::NAME(TYPE value) { \
    CheckThrow(u"settings");                        \
    Touch();                                        \
    data_.FIELD = VALUE;                            \
    return Kv::eOk;                                 \
  }
LANDRIX_SETTER(setUnitType, unitType, int32_t, value)
LANDRIX_SETTER(setSpeedUnit, speedUnit, int32_t, value)
LANDRIX_SETTER(setDrivingDirection, drivingDirection, int32_t, value)
LANDRIX_SETTER(setEventViewer, eventViewer, bool, value ? 1 : 0)
LANDRIX_SETTER(setLabelsVisible, labelsVisible, bool, value ? 1 : 0)
#undef LANDRIX_SETTER

const LndcDocument::CorridorDefaults& LndcDocument::corridorDefaults() const {
  CheckThrow(u"corridor defaults");
  return data_.corridorDefaults;
}

Kv::ErrorStatus LndcDocument::setCorridorDefaults(const CorridorDefaults& defaults) {
  CheckThrow(u"corridor defaults");
  // All four distances are tested before Touch(), so one NaN or infinity refuses the whole set and
  // changes nothing. Zero and negative distances pass.
  for (const double value : {defaults.alongTangents, defaults.alongCurves, defaults.alongSpirals,
                             defaults.alongProfileCurves})
    if (!std::isfinite(value)) return Kv::eInvalidInput;
  Touch();
  data_.corridorDefaults = defaults;
  return Kv::eOk;
}

// Hands out the live list, not a copy. Adding a style may move the vector's storage, so keep no
// reference to an element across addAlignmentStyle().
const std::vector<Style>& LndcDocument::alignmentStyles() const {
  CheckThrow(u"styles");
  return data_.alignmentStyles;
}
const std::vector<Style>& LndcDocument::profileStyles() const {
  CheckThrow(u"styles");
  return data_.profileStyles;
}
const std::vector<std::u16string>& LndcDocument::alignmentLabelSets() const {
  CheckThrow(u"styles");
  return data_.alignmentLabelSets;
}
const std::vector<std::u16string>& LndcDocument::profileLabelSets() const {
  CheckThrow(u"styles");
  return data_.profileLabelSets;
}

namespace {

// Names are compared exactly, so "standard" may stand beside "Standard". The limits on name length
// and count are the ones used for filing, so an accepted style still fits when the document is
// written.
Kv::ErrorStatus AddStyle(std::vector<Style>& styles, const Style& style) {
  if (style.name.empty() || style.name.size() > static_cast<size_t>(kMaxFiledName)) return Kv::eInvalidName;
  for (const Style& known : styles)
    if (known.name == style.name) return Kv::eDuplicateKey;
  if (styles.size() >= static_cast<size_t>(kMaxFiledEntries)) return Kv::eInvalidInput;
  styles.push_back(style);
  return Kv::eOk;
}

}  // namespace

Kv::ErrorStatus LndcDocument::addAlignmentStyle(const Style& style) {
  CheckThrow(u"styles");
  Touch();
  return AddStyle(data_.alignmentStyles, style);
}

Kv::ErrorStatus LndcDocument::addProfileStyle(const Style& style) {
  CheckThrow(u"styles");
  Touch();
  return AddStyle(data_.profileStyles, style);
}

const std::vector<std::u16string>& LndcDocument::sites() const {
  CheckThrow(u"sites");
  return data_.sites;
}

Kv::ErrorStatus LndcDocument::addSite(const std::u16string& name) {
  CheckThrow(u"sites");
  // Every test comes before Touch(), so a refused name leaves the fingerprint alone.
  if (name.empty() || name.size() > static_cast<size_t>(kMaxFiledName)) return Kv::eInvalidName;
  if (std::find(data_.sites.begin(), data_.sites.end(), name) != data_.sites.end()) return Kv::eDuplicateKey;
  if (data_.sites.size() >= static_cast<size_t>(kMaxFiledEntries)) return Kv::eInvalidInput;
  Touch();
  data_.sites.push_back(name);
  return Kv::eOk;
}

const std::vector<Folder>& LndcDocument::folders() const {
  CheckThrow(u"folders");
  return data_.folders;
}

// Returns the folder's position, or -1 when it is absent and may not or cannot be created. New
// folders go to the end, so positions handed out earlier stay right: with two folders present, a
// new name gets 2.
int32_t LndcDocument::folderIndex(const std::u16string& name, bool create) {
  CheckThrow(u"folders");
  // The search comes before the limits are tested, so a known name is found even when the list is
  // full, and finding it needs no write access.
  for (size_t i = 0; i < data_.folders.size(); ++i)
    if (data_.folders[i].name == name) return static_cast<int32_t>(i);
  if (!create || name.empty() || name.size() > static_cast<size_t>(kMaxFiledName) ||
      data_.folders.size() >= static_cast<size_t>(kMaxFiledEntries))
    return -1;
  Touch();
  data_.folders.push_back(Folder{name, {}});
  return static_cast<int32_t>(data_.folders.size() - 1);
}

Kv::ErrorStatus LndcDocument::addToFolder(int32_t folder, const KvDbObjectId& alignment) {
  CheckThrow(u"folders");
  if (folder < 0 || folder >= static_cast<int32_t>(data_.folders.size())) return Kv::eInvalidInput;
  auto& members = data_.folders[static_cast<size_t>(folder)].alignments;
  // An alignment already in the folder counts as success without Touch(), so repeating the call
  // does not alter the fingerprint.
  if (std::find(members.begin(), members.end(), alignment) != members.end()) return Kv::eOk;
  if (members.size() >= static_cast<size_t>(kMaxFiledEntries)) return Kv::eInvalidInput;
  Touch();
  members.push_back(alignment);
  return Kv::eOk;
}

template <typename IO>
Kv::ErrorStatus FileDocument(IO& io, LndcDocument& self) {
  // One routine serves both directions: a writer takes the values from these references, a reader
  // fills them. The order of the calls is therefore the layout of the filed data, and moving,
  // adding or dropping one changes how existing drawings are read.
  LndcDocument::Data& d = self.data_;
  io.Int(90, self.fingerprint_);
  io.Int(91, d.unitType);
  io.Int(92, d.speedUnit);
  io.Int(93, d.drivingDirection);
  io.Int(94, d.eventViewer);
  io.Int(95, d.labelsVisible);
  auto style = [&io](Style& s) {
    io.Text(1, s.name);
    // `io.Int` works on int32_t, so the unsigned component masks pass through signed copies with
    // their bits kept: 0xFFFFFFFF travels as -1 and comes back as 0xFFFFFFFF.
    int32_t plan = static_cast<int32_t>(s.planComponents), model = static_cast<int32_t>(s.modelComponents);
    io.Int(96, plan);
    io.Int(97, model);
    io.Int(98, s.radiusSnap);
    // Stored back only after the calls above, since a reader has the values just then. For a
    // writer this puts back what was there.
    s.planComponents = static_cast<uint32_t>(plan);
    s.modelComponents = static_cast<uint32_t>(model);
  };
  auto text = [&io](std::u16string& s) { io.Text(1, s); };
  filing::List(io, 70, d.alignmentStyles, kMaxFiledEntries, style);
  filing::List(io, 71, d.profileStyles, kMaxFiledEntries, style);
  filing::List(io, 72, d.alignmentLabelSets, kMaxFiledEntries, text);
  filing::List(io, 73, d.profileLabelSets, kMaxFiledEntries, text);
  filing::List(io, 74, d.sites, kMaxFiledEntries, text);
  filing::List(io, 75, d.folders, kMaxFiledEntries, [&io](Folder& f) {
    io.Text(1, f.name);
    filing::List(io, 76, f.alignments, kMaxFiledEntries, [&io](KvDbObjectId& id) { io.Id(330, id); });
  });
  LndcDocument::CorridorDefaults& c = d.corridorDefaults;
  // The four distances share one code and the five switches below share another, so only their
  // order tells them apart.
  for (double* value : {&c.alongTangents, &c.alongCurves, &c.alongSpirals, &c.alongProfileCurves}) io.Real(40, *value);
  for (int32_t* value : {&c.atHorizontalPoints, &c.atSuperelevationPoints, &c.atProfilePoints, &c.atHighLowPoints,
                         &c.atOffsetTargetPoints})
    io.Int(90, *value);
  return Kv::eOk;
}

LANDRIX_DEFINE_FILING(LndcDocument, KvDbObject, u"LndcDbDocument", FileDocument)

// ---------------------------------------------------------------------------
// Finding the document and the collections

namespace {

constexpr char16_t kRootKey[] = u"Root";

}  // namespace

namespace {

// Reads an object: opened for read, or, when an open transaction holds it
// (a change in progress keeps what it opened until it ends), as that
// transaction holds it. Nothing when it is neither.
template <typename Fn>
void WithObject(const KvDbObjectId& id, Fn&& read) {
  KvDbObject* object = nullptr;
  // The object is closed as soon as `read` returns, so a callback may take ids or flags from it
  // but must not keep the pointer.
  if (kvdbOpenObject(object, id, Kv::kForRead) == Kv::eOk) {
    read(object);
    object->close();
    return;
  }
  KvTransactionManager* transactions = kvTransactionManager();
  if (transactions->numActiveTransactions() == 0) return;
  // Only an object a transaction already holds is handed back; the
  // transaction would keep any other it opened here.
  if (transactions->topTransaction()->getObject(object, id, Kv::kForRead) == Kv::eOk && object &&
      object->isWriteEnabled())
    read(object);
}

}  // namespace

// Null stands for the working database. The result is a null id when there is no database, the
// classes are not registered, the key is missing, or the object under it is not a LndcDocument.
KvDbObjectId GetLandrixDocument(KvDbDatabase* database) {
  if (!database) database = kvdbWorkingDatabase();
  if (!database || !ClassesRegistered()) return {};
  KvDbDictionary* names = nullptr;
  if (database->getNamedObjectsDictionary(names, Kv::kForRead) != Kv::eOk) return {};
  KvDbObjectId id;
  const Kv::ErrorStatus status = names->getAt(kRootKey, id);
  // Closed before the status is looked at, so neither outcome leaves the dictionary open.
  // CreateLandrixDocument() opens it for write right after this call.
  names->close();
  if (status != Kv::eOk) return {};
  // Stays false if the object cannot be reached at all, so that case gives a null id too.
  bool isDocument = false;
  WithObject(id, [&](KvDbObject* object) { isDocument = LndcDocument::cast(object) != nullptr; });
  return isDocument ? id : KvDbObjectId{};
}

KvDbObjectId CreateLandrixDocument(KvDbDatabase* database) {
  if (!database) database = kvdbWorkingDatabase();
  if (!database || !ClassesRegistered()) return {};
  // Makes the call repeatable: a drawing that has its document gets the same id back, and its
  // dictionary is not opened for write.
  if (const KvDbObjectId known = GetLandrixDocument(database); !known.isNull()) return known;
  KvDbDictionary* names = nullptr;
  if (database->getNamedObjectsDictionary(names, Kv::kForWrite) != Kv::eOk) return {};
  KvDbObjectId id;
  if (names->has(kRootKey)) {
    names->close();
    return {};  // "Root" of another class stays as it is
  }
  auto* document = new LndcDocument();
  if (names->setAt(kRootKey, document, id) != Kv::eOk) {
    // A refused object has not gone into the database and is still owned here, so it is deleted.
    // Once setAt() succeeds the database owns it, and it is only closed.
    delete document;
    names->close();
    return {};
  }
  document->close();
  names->close();
  return id;
}

// Includes derived classes, because isKindOf() follows the parents: asking for LndcFeatureLine
// also finds LndcAutoFeatureLine objects. A class that is not registered has a null descriptor and
// gives an empty list.
std::vector<KvDbObjectId> ObjectsOfClass(KvDbDatabase* database, const KvRxClass* descriptor) {
  std::vector<KvDbObjectId> ids;
  if (!database || !descriptor) return ids;
  for (const KvDbObjectId& id : database->objectIds(false))
    WithObject(id, [&](KvDbObject* object) {
      if (!object->isErased() && object->isKindOf(descriptor)) ids.push_back(id);
    });
  return ids;
}

}  // namespace landrix

// ---------------------------------------------------------------------------
// The road-design edition of the host, as its console loads it by name.

extern "C" LANDRIX_API const kovex::KvHostEdition* kovexHostEdition() {
  // A function-local static, so the pointer returned stays good after the call and each call
  // returns the same one.
  static const kovex::KvHostEdition edition{
      [] {
        // Classes come before the commands at loading, and the commands go first at unloading, so
        // no command is registered while its classes are missing.
        landrix::RegisterClasses();
        landrix::RegisterModelExchangeCommands();
      },
      [](KvDbDatabase* drawing) { landrix::CreateLandrixDocument(drawing); },
      [] {
        landrix::UnregisterModelExchangeCommands();
        landrix::UnregisterClasses();
      },
  };
  return &edition;
}
