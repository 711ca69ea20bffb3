/*
 * Carries out edits on the system's drawing objects through the host database, and wraps the
 * host's undo, text, status, view and layer services for the rest of the extension. An edit starts
 * from an engine record, follows the identity kept in its HostData to the host object, checks that
 * object's class, and works on it while it is open. Delete and explode first set an undo mark,
 * then change the drawing, then refresh the graphics; copy sets no mark and leaves that to its
 * caller. The undo functions share the depth counter in the global Settings record, so they must
 * be called in balance: start, marks or undos, end. Status output shares one hold counter with
 * StatusHold.
 */
#include "host/krx/KRX_ObjectOps.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "EntityFunctions.h"
#include "Paths.h"
#include "StructHeader.h"
#include "clay/CLAY_sChar.h"
#include "host/common/HOST_ObjectClasses.h"
#include "host/common/HOST_SettingsObject.h"
#include "kovex/display.h"
#include "kovex/host.h"
#include "kovex/kvdbsymtb.h"
#include "kovex/kved.h"
#include "lib_dwg.h"
#include "platform/text.h"

namespace {

// The StructID that marks a record as a path, whose layer is asked from GetLayerName instead of
// the handler registered for its kind.
constexpr int32_t kStructIdPath = 203;
constexpr int32_t kNothingToUndoMessage = 406;
// Counts the terminator. The layer name functions are handed the buffer without its size, so this
// is the room they have to write in.
constexpr int32_t kLayerNameChars = 1024;
constexpr char16_t kDebugLayer[] = u"CorvaldDebug";

// The host's class of the system's drawing objects, once a module registered
// it.
const KvRxClass* SystemEntityClass() { return kvrxClassDictionaryFind(u"swpaCorvaldGeneralEntity"); }
// Null until the class is registered, so callers test the result before they pass it to isKindOf.
const KvRxClass* SettingsObjectClass() { return kvrxClassDictionaryFind(u"swpaSettingsData"); }

KvDbDatabase* Working() { return kvdbWorkingDatabase(); }

// The extension reaches the object enabler's classes only through the host's
// class dictionary: their code lies in the object enabler, so nothing here
// may need their type information (the sanitizer's check of dynamic types
// would). These two read the one field each that the extension uses.
__attribute__((no_sanitize("vptr"))) CorvaldCadEntity* RecordField(const KvDbObject* object) {
  // The cast checks nothing at run time. Callers must have established with isKindOf that the
  // object is of the system's class.
  return static_cast<const swpaCorvaldGeneralEntity*>(object)->CoreRecord;
}
// As with RecordField, the class must be checked before the call.
__attribute__((no_sanitize("vptr"))) DrawingSettings* SettingsField(const KvDbObject* object) {
  return static_cast<const swpaSettingsData*>(object)->Settings;
}

// Opens the system object that shows the record; null when the record names
// none or it is not one of the system's objects.
KvDbEntity* OpenSystemObject(const CorvaldCadEntity* record, Kv::OpenMode mode) {
  // On success the caller owns the open object and must close it. The identity is resolved afresh
  // on each call, so a record whose identity no longer resolves gives null here.
  const KvDbObjectId id = HostObjectIdOf(record);
  if (id.isNull()) return nullptr;
  KvDbEntity* object = nullptr;
  if (kvdbOpenObject(object, id, mode) != Kv::eOk) return nullptr;
  const KvRxClass* system = SystemEntityClass();
  // An identity can resolve to a host object of another class. It was opened by this point, so it
  // has to be closed before it is rejected.
  if (!system || !object->isKindOf(system)) {
    object->close();
    return nullptr;
  }
  return object;
}

// The layer of the name in the database, made when it has none; null id when
// the host refuses the name.
KvDbObjectId FindOrMakeLayer(KvDbDatabase* database, const std::u16string& name) {
  KvDbObjectId id;
  if (!database) return id;
  KvDbLayerTable* table = nullptr;
  // The table is opened for read first and upgraded only when the layer is missing, so looking up
  // an existing layer needs no write access.
  if (database->getLayerTable(table, Kv::kForRead) != Kv::eOk) return id;
  if (table->getAt(name, id) == Kv::eOk) {
    table->close();
    return id;
  }
  if (table->upgradeOpen() == Kv::eOk) {
    auto* layer = new KvDbLayerTableRecord();
    // Once add succeeds the table owns the new record, which then only needs closing. Before that
    // it belongs to this function, so a refused name or a failed add must delete it and reset the
    // id.
    if (layer->setName(name) == Kv::eOk && table->add(id, layer) == Kv::eOk) {
      layer->setIsFrozen(false);
      layer->setIsOff(false);
      layer->setIsLocked(false);
      layer->setColor(KvCmColor::fromIndex(7));
      layer->close();
    } else {
      delete layer;
      id = KvDbObjectId{};
    }
  }
  table->close();
  return id;
}

// The name of the layer a copy of the record goes on, as the record's kind
// gives it; empty when it gives none.
std::u16string CopyLayerName(CorvaldCadEntity* record) {
  // Starts out all zero, so a kind without a layer name handler yields an empty name, which the
  // copy takes as leaving the layer as it is.
  char16_t name[kLayerNameChars] = {};
  // The record's own object would answer with its current layer: the kind's
  // layering is asked without it.
  const CADObjectIdentifier own = record->HostData.OwningEntityId;
  // The identity is put back before returning. A path's first layer number, set to 0 below, is
  // not, so the record passed in should be a copy and not an object already in the drawing.
  record->HostData.OwningEntityId = CADObjectIdentifier{};
  if (record->Header.StructID == kStructIdPath) {
    auto* path = reinterpret_cast<PathHeader*>(record);
    path->Graphics.PathAttributes.Attributes[0].LayerNumber = 0;
    GetLayerName(record->HostData.DrawingSettings, path, nullptr, nullptr, nullptr, name);
  } else if (DwgExternalEntityFunctions* kind = FindExternalFuncFromID(record->Header.StructID);
             kind && kind->ElementLayerNameFunc) {
    int32_t flag = 0;
    CallEntityHandler<LayerNameHandlerFn>(kind->ElementLayerNameFunc, static_cast<void*>(record),
                                          static_cast<StyleAttrib*>(nullptr), name, &flag);
  }
  record->HostData.OwningEntityId = own;
  name[kLayerNameChars - 1] = u'\0';
  return name;
}

}  // namespace

// ---------------------------------------------------------------------------
// Helpers

CorvaldCadEntity* CoreRecordOfEntity(const KvDbObject* object) {
  // The class is looked up on each call because it may be registered later than the first one. A
  // null result covers a null object, a foreign class and a system object that has no record.
  const KvRxClass* system = SystemEntityClass();
  if (!object || !system || !object->isKindOf(system)) return nullptr;
  return RecordField(object);
}

// The class's refill runs in the object enabler; the call reaches it through
// the object's own table of operations.
__attribute__((no_sanitize("vptr"))) bool RefreshJigCopy(KvDbEntity* object, KvDbEntity* copy) {
  // Both objects must hold a record, and refilling an object from itself is refused. The final
  // test reports whether the copy still holds a record after the refill.
  if (!CoreRecordOfEntity(object) || !CoreRecordOfEntity(copy) || object == copy) return false;
  static_cast<swpaCorvaldGeneralEntity*>(object)->cvdJigCloneData(static_cast<swpaCorvaldGeneralEntity*>(copy));
  return CoreRecordOfEntity(copy) != nullptr;
}

DrawingSettings* SettingsOfObject(const KvDbObject* object) {
  const KvRxClass* settingsClass = SettingsObjectClass();
  if (!object || !settingsClass || !object->isKindOf(settingsClass)) return nullptr;
  return SettingsField(object);
}

KvDbObjectId KvDbObjectIdFromCADObjectId(const CADObjectIdentifier* identifier) {
  KvDbObjectId id;
  // Present is zero for a record with no host object. Otherwise the leading bytes of Identity hold
  // the host's entity name, copied out with memcpy so that the byte array is not read as another
  // type.
  if (!identifier || identifier->Present == 0) return id;
  static_assert(sizeof(kv_name) <= kCADObjectIdentityBytes);
  kv_name name;
  std::memcpy(name, identifier->Identity, sizeof name);
  if (kvdbGetObjectId(id, name) != Kv::eOk) return KvDbObjectId{};
  return id;
}

KvDbObjectId HostObjectIdOf(const CorvaldCadEntity* record) {
  return record ? KvDbObjectIdFromCADObjectId(&record->HostData.OwningEntityId) : KvDbObjectId{};
}

std::u16string LegalCopyLayerName(const std::u16string& name) {
  static constexpr char16_t kForbidden[] = u"`,:;=?*<>/\\|'\"";
  std::u16string legal;
  // The forbidden characters are dropped, not replaced: "A|B:1" becomes "AB1", and "***" leaves
  // nothing and becomes "0". Different names can therefore end up on the same layer.
  for (char16_t c : name)
    if (std::u16string_view(kForbidden).find(c) == std::u16string_view::npos) legal += c;
  return legal.empty() ? std::u16string(u"0") : legal;
}

const char16_t* CharToKovexChar(const char16_t* value, char16_t* buffer, int32_t bufferChars) {
  // One place is kept for the terminator: with bufferChars 5, "ABCDEFG" is stored as "ABCD". A
  // null value stores an empty text. The return value is the uncut original, not the buffer.
  if (buffer && bufferChars > 0) {
    int32_t n = 0;
    for (; value && value[n] && n < bufferChars - 1; ++n) buffer[n] = value[n];
    buffer[n] = u'\0';
  }
  return value;
}

const char16_t* KovexCharToChar(const char16_t* value, char16_t* buffer, int32_t bufferChars) {
  return CharToKovexChar(value, buffer, bufferChars);
}

int32_t CreateKovexLayer(const std::u16string& layerName) {
  FindOrMakeLayer(Working(), layerName);
  return 1;
}

int32_t InsertEntityIntoModelSpace(KvDbDatabase* database, KvDbEntity* entity, KvDbObjectId& objectId) {
  // The id is reset first, so after a failure it is null whatever the caller passed in. The entity
  // then remains open and still belongs to the caller.
  objectId = KvDbObjectId{};
  if (!database || !entity) return 1;
  KvDbBlockTableRecord* space = nullptr;
  if (kvdbOpenObject(space, database->currentSpaceId(), Kv::kForWrite) != Kv::eOk) return 1;
  const bool appended = space->appendKvDbEntity(objectId, entity) == Kv::eOk;
  space->close();
  return appended ? 0 : 1;
}

int32_t InsertEntityIntoModelSpaceAndClose(KvDbDatabase* database, KvDbEntity* entity, KvDbObjectId& objectId) {
  const int32_t result = InsertEntityIntoModelSpace(database, entity, objectId);
  // The id decides, not the result: an entity with an id belongs to the database and is closed,
  // while one without stays open for the caller to delete.
  if (entity && !objectId.isNull()) entity->close();
  return result;
}

bool GetBlockReferenceName(const KvDbBlockReference* reference, char16_t* name, int32_t bufferSizeInChars) {
  if (!reference || !name || bufferSizeInChars < 1) return false;
  KvDbBlockTableRecord* block = nullptr;
  if (kvdbOpenObject(block, reference->blockTableRecord(), Kv::kForRead) != Kv::eOk) return false;
  const std::u16string blockName = block->getName();
  block->close();
  // A name that does not fit together with its terminator is refused, not cut, and the buffer is
  // left untouched: a 32-character buffer takes names of up to 31 characters.
  if (blockName.size() >= static_cast<size_t>(bufferSizeInChars)) return false;
  blockName.copy(name, blockName.size());
  name[blockName.size()] = u'\0';
  return true;
}

bool rx_wc2uc(const KvGePoint3d& p, KvGePoint3d& q, bool vector) { return kvdbWcs2Ucs(p, q, vector); }
bool rx_uc2wc(const KvGePoint3d& p, KvGePoint3d& q, bool vector) { return kvdbUcs2Wcs(p, q, vector); }
bool rx_wc2ec(const KvGePoint3d& p, KvGePoint3d& q, const KvGeVector3d& normal, bool vector) {
  return kvdbWcs2Ecs(p, q, normal, vector);
}

int32_t SendToKOVEX(const std::u16string& command) {
  KvApDocManager* documents = kvDocManagerPtr();
  return documents->sendStringToExecute(documents->curDocument(), command, true, false, true) == Kv::eOk ? 1 : -1;
}

// ---------------------------------------------------------------------------
// Text output

int32_t _impDisplayCADText(const char16_t* text) {
  if (!text || (Settings && Settings->SuppressCommandLineText)) return 1;
  // The text goes to the command line as given: it is never a format.
  std::u16string line = text;
  // "Hi" is printed with a line feed on both sides. An empty text gets only the leading one, and a
  // text that is a single line feed is printed unchanged.
  if (line.empty() || line.front() != u'\n') line.insert(line.begin(), u'\n');
  if (text[0] != u'\0' && line.back() != u'\n') line += u'\n';
  kvutPrintf(line);
  return 1;
}

int32_t _impFlushCADDisplayTextBuffer() { return 1; }

namespace {
// A counter and not a flag, so holds may nest: status texts return only when the last living
// StatusHold is destroyed.
int32_t statusHolds = 0;
}  // namespace

StatusHold::StatusHold() { ++statusHolds; }
StatusHold::~StatusHold() { --statusHolds; }

int32_t _impDisplayCADStatus(int32_t area, const char16_t* text) {
  // A held text is dropped, not kept for later, and the caller still gets 1.
  if (statusHolds > 0) return 1;
  // The area shows the text (an empty one clears it); the transcript keeps
  // a line of each.
  const std::u16string shown = text ? text : u"";
  kvedSetStatusBarText(area, shown);
  kvutPrintf(shown.empty() ? std::u16string(u"Status:\n") : u"Status: " + shown + u"\n");
  return 1;
}

// ---------------------------------------------------------------------------
// Graphics

int32_t _impFlushCADGraphics() {
  // Changes made inside a transaction that is still open are flushed before the display is
  // updated, so the screen shows them without waiting for the transaction to end.
  if (KvTransactionManager* transactions = kvTransactionManager()) transactions->flushGraphics();
  kvedUpdateDisplay();
  return 1;
}

int32_t _impFlushCADTempGraphics() { return FlushCADGraphics(); }

int32_t _impDropCADTempGraphics() {
  kvedRedraw(nullptr, 0);
  return 1;
}

int32_t _impRegenCADGraphics() {
  kvedCommandS({u"._REGEN"});
  return _impFlushCADGraphics();
}

// ---------------------------------------------------------------------------
// Undo groups

int32_t _impMarkSubCommandForUndo(int32_t) {
  // Ending the innermost transaction merges the finished step into the one around it; the two new
  // ones enclose the next step. The depth runs 2 after the first mark, 3 after the second (2 - 1 +
  // 2) and 4 after the third, so each later mark adds one level that an undo can take back.
  if (!Settings) return -1;
  KvTransactionManager* transactions = kvTransactionManager();
  if (Settings->UndoTransactionCount > 0 && transactions->numActiveTransactions() > 0) {
    transactions->endTransaction();
    --Settings->UndoTransactionCount;
  }
  transactions->startTransaction();
  transactions->startTransaction();
  Settings->UndoTransactionCount += 2;
  return 1;
}

int32_t _impEndUndoBlock() {
  if (!Settings) return -1;
  KvTransactionManager* transactions = kvTransactionManager();
  // Only the transactions of this stack are ended: one the host or another
  // caller opened is left to its owner.
  for (; Settings->UndoTransactionCount > 0; --Settings->UndoTransactionCount)
    if (transactions->numActiveTransactions() > 0) transactions->endTransaction();
  Settings->UndoTransactionCount = 0;
  return 1;
}

int32_t _impStartUndoBlock() {
  // Ends what an earlier block left open, so the mark that follows always begins from a count of 0
  // and leaves 2.
  _impEndUndoBlock();
  return _impMarkSubCommandForUndo(0);
}

int32_t _impSubCommandUndo() {
  if (!Settings) return -1;
  KvTransactionManager* transactions = kvTransactionManager();
  // At a depth of 2 only the first mark's pair is open and there is no earlier step to return to.
  // From 3 on, aborting two and opening one lowers the depth by one: 4 becomes 3, with the work
  // since the last mark gone and the step before it open to the next undo.
  if (Settings->UndoTransactionCount <= 2 || transactions->numActiveTransactions() < 2) {
    DisplayCADResourceIDText(kNothingToUndoMessage);
    return -1;
  }
  // The pick-first set may name objects the undo takes away; the gripped set
  // stays.
  kv_name gripped = {0, 0}, pickFirst = {0, 0};
  kvedSSGetFirst(gripped, pickFirst);
  // The selection is replaced before the aborts, while the objects in it still exist. The sets
  // fetched above are this function's to free, and a zero first element means there was no set.
  kvedSSSetFirst(gripped[0] ? gripped : nullptr, nullptr);
  if (gripped[0]) kvedSSFree(gripped);
  if (pickFirst[0]) kvedSSFree(pickFirst);
  transactions->abortTransaction();
  transactions->abortTransaction();
  transactions->startTransaction();
  --Settings->UndoTransactionCount;
  return 1;
}

// ---------------------------------------------------------------------------
// The host's windows and view

WindowHandle _impGetHostDocumentWindow() {
  // The document stands for its window: the host has one while a drawing is
  // open.
  return kvDocManagerPtr()->curDocument();
}

// Each output may be null and is then skipped. Every host variable is read separately, so one that
// cannot be read does not stop the others, and the result is 1 in any case.
int32_t _impGetHostCadViewDetails(double* height, double* pixels, int32_t* inPlanView, double* gripSizeInDU,
                                  double* viewTwist) {
  KvEdValue value;
  KvGePoint2d screen;
  if (kvedGetVar(u"SCREENSIZE", value) == kKvNormal) screen = std::get<KvGePoint2d>(value);
  double viewSize = 0;
  if (kvedGetVar(u"VIEWSIZE", value) == kKvNormal) viewSize = std::get<double>(value);
  if (pixels) *pixels = std::trunc(screen.y);
  if (height) *height = viewSize;
  if (inPlanView) {
    *inPlanView = 0;
    // The test is exact: the directions (0, 0, 1) and (0, 0, -1) both count as plan view, while
    // (0.001, 0, 1) does not.
    if (kvedGetVar(u"VIEWDIR", value) == kKvNormal) {
      const KvGePoint3d direction = std::get<KvGePoint3d>(value);
      *inPlanView = direction.x == 0 && direction.y == 0 ? 1 : 0;
    }
  }
  if (gripSizeInDU) {
    // Drawing units per pixel times the grip size in pixels: a view size of 100 over 1000 pixels
    // with grip size 5 gives 0.5. A zero screen extent gives 0 instead of a division by zero, and
    // a grip size of 0 leaves the factor out.
    double size = screen.x != 0 ? viewSize / screen.x : 0;
    if (kvedGetVar(u"GRIPSIZE", value) == kKvNormal) {
      const int16_t grip = std::get<int16_t>(value);
      if (grip != 0) size *= grip;
    }
    *gripSizeInDU = size;
  }
  if (viewTwist) {
    *viewTwist = 0;
    if (kvedGetVar(u"VIEWTWIST", value) == kKvNormal) *viewTwist = std::get<double>(value);
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Delete, explode, copy

int32_t _impDeleteCorvaldCadEntity(CorvaldCadEntity** object) {
  // A null or invalid record counts as already deleted and returns 1. The caller's pointer is
  // cleared only after the erase, so on -1 it still names the record.
  CorvaldCadEntity* record = object ? VoidIsValidCorvaldCadEntity(*object) : nullptr;
  if (!record) return 1;
  // The mark comes before the change, so the erase falls into the newest step and a single undo
  // brings the object back.
  _impMarkSubCommandForUndo(4020);
  KvDbEntity* entity = OpenSystemObject(record, Kv::kForWrite);
  if (!entity) return -1;
  entity->erase();
  entity->close();
  *object = nullptr;
  _impDropCADTempGraphics();
  _impFlushCADGraphics();
  return 1;
}

int32_t _impExplodeCorvaldCadEntity(CorvaldCadEntity** object) {
  CorvaldCadEntity* record = object ? VoidIsValidCorvaldCadEntity(*object) : nullptr;
  if (!record) return 1;
  // Marked before anything is added, so one undo takes back both the new pieces and the erase of
  // the original.
  _impMarkSubCommandForUndo(4030);
  KvDbEntity* entity = OpenSystemObject(record, Kv::kForWrite);
  if (!entity) return -1;
  // The pieces go into the drawing's model space, as the object's own
  // explode into the drawing puts them, whichever space is current; only
  // when they all do is the object itself erased.
  std::vector<KvDbEntity*> pieces;
  // The object is held open for write from here to the erase, so every exit below has to close it.
  bool exploded = entity->explode(pieces) == Kv::eOk;
  KvDbDatabase* database = entity->database();
  KvDbBlockTableRecord* model = nullptr;
  if (exploded && (!database || kvdbOpenObject(model, database->modelSpaceId(), Kv::kForWrite) != Kv::eOk))
    exploded = false;
  for (KvDbEntity* piece : pieces) {
    KvDbObjectId id;
    // An appended piece belongs to the database and is only closed. After the first refusal the
    // flag stays false, so that piece and all later ones are deleted here, as nothing else owns
    // them.
    if (exploded && model->appendKvDbEntity(id, piece) == Kv::eOk) {
      piece->close();
      continue;
    }
    exploded = false;
    delete piece;
  }
  if (model) model->close();
  if (!exploded) {
    entity->close();
    return -1;
  }
  entity->erase();
  entity->close();
  *object = nullptr;
  _impDropCADTempGraphics();
  _impFlushCADGraphics();
  return 1;
}

int32_t _impCopyCorvaldCadEntity(CorvaldCadEntity** copy, CorvaldCadEntity* object, int32_t renumber) {
  if (!copy) return -1;
  *copy = nullptr;
  KvDbEntity* source = OpenSystemObject(object, Kv::kForRead);
  if (!source) return -1;
  // The clone carries a copy of the engine record of its own.
  std::unique_ptr<KvRxObject> made(source->clone());
  // A source that is in no database is copied into the working drawing.
  KvDbDatabase* database = source->database() ? source->database() : Working();
  KvDbEntity* clone = KvDbEntity::cast(made.get());
  CorvaldCadEntity* record = CoreRecordOfEntity(clone);
  if (!record) {
    source->close();
    return -1;
  }
  // Number and layer are set while the clone is still outside the database. With renumber 0 it
  // keeps both as cloned; with an empty name or a refused layer only the layer stays.
  if (renumber) {
    SetUniqueObjectNumber(record);
    const std::u16string name = CopyLayerName(record);
    if (!name.empty()) {
      const KvDbObjectId layer = FindOrMakeLayer(database, LegalCopyLayerName(name));
      if (!layer.isNull()) clone->setLayer(layer);
    }
  }
  source->close();
  KvDbObjectId id;
  if (InsertEntityIntoModelSpace(database, clone, id) != 0) return -1;
  // The database owns the clone from here, so the smart pointer must let go or the object would be
  // destroyed twice.
  made.release();
  // The record must name its new host object and not the one it was cloned from, or later edits of
  // the copy through HostObjectIdOf would open the source.
  CopyCADObjectId(&record->HostData.OwningEntityId, nullptr);
  kv_name name;
  if (kvdbGetEntityName(name, id) == Kv::eOk) {
    static_assert(sizeof(kv_name) <= kCADObjectIdentityBytes);
    record->HostData.OwningEntityId.Present = kCADObjectIdentityBytes;
    std::memcpy(record->HostData.OwningEntityId.Identity, name, sizeof name);
  }
  clone->close();
  *copy = record;
  return 1;
}

int32_t _impDebugExplodesPLineIntoDrawing(const sPLine* polyline, int32_t rgb, const sPoint* shift) {
  if (!polyline || !polyline->FirstVertex) return 1;
  KvDbDatabase* database = Working();
  CreateKovexLayer(kDebugLayer);
  // Red is in the lowest byte: 0xFF8000 gives red 0x00, green 0x80 and blue 0xFF.
  const KvCmColor colour = KvCmColor::fromRgb(static_cast<uint8_t>(rgb & 0xFF), static_cast<uint8_t>((rgb >> 8) & 0xFF),
                                              static_cast<uint8_t>((rgb >> 16) & 0xFF));
  const double dx = shift ? shift->x : 0, dy = shift ? shift->y : 0;
  auto dress = [&](KvDbEntity* entity) {
    entity->setColor(colour);
    entity->setLineWeight(15);
    entity->setLayer(std::u16string(kDebugLayer));
  };
  const sPLineVertex* first = polyline->FirstVertex;
  // A circle of radius 1 marks the first vertex, which shows where the polyline starts and in
  // which direction it runs.
  auto* circle = new KvDbCircle({first->x + dx, first->y + dy, first->z}, KvGeVector3d::kZAxis(), 1.0);
  dress(circle);
  KvDbObjectId id;
  if (InsertEntityIntoModelSpaceAndClose(database, circle, id) != 0 && id.isNull()) delete circle;
  auto* line = new KvDbPolyline();
  uint32_t index = 0;
  for (const sPLineVertex* v = first; v; v = v->Next) line->addVertexAt(index++, {v->x + dx, v->y + dy});
  dress(line);
  // The insert resets the id at its start, so the circle's id cannot be mistaken for the line's
  // when deciding whether to delete it.
  if (InsertEntityIntoModelSpaceAndClose(database, line, id) != 0 && id.isNull()) delete line;
  return 1;
}

int32_t SweptonRepair() {
  KvDbDatabase* database = Working();
  if (!database) return 1;
  const KvRxClass* system = SystemEntityClass();
  for (const KvDbObjectId& spaceId : {database->modelSpaceId(), database->paperSpaceId()}) {
    KvDbBlockTableRecord* space = nullptr;
    if (kvdbOpenObject(space, spaceId, Kv::kForRead) != Kv::eOk) continue;
    // The ids are copied and the space closed before any object is opened, so erasing does not
    // disturb a walk over the open space.
    const std::vector<KvDbObjectId> ids = space->entityIds();
    space->close();
    for (const KvDbObjectId& id : ids) {
      KvDbObject* object = nullptr;
      if (kvdbOpenObject(object, id, Kv::kForWrite) != Kv::eOk) continue;
      // Without the registered class nothing is erased, since an object could not be told from a
      // foreign one. Objects that cannot be opened for write are skipped.
      if (system && object->isKindOf(system) && !RecordField(object)) object->erase();
      object->close();
    }
  }
  KvDbDictionary* named = nullptr;
  if (database->getNamedObjectsDictionary(named, Kv::kForRead) == Kv::eOk) {
    // The entries are copied and the dictionary closed for the same reason as with the spaces
    // above.
    const auto entries = named->entries();
    named->close();
    const KvRxClass* settingsClass = SettingsObjectClass();
    for (const auto& [key, id] : entries) {
      KvDbObject* object = nullptr;
      if (!settingsClass || kvdbOpenObject(object, id, Kv::kForWrite) != Kv::eOk) continue;
      if (object->isKindOf(settingsClass) && !SettingsField(object)) object->erase();
      object->close();
    }
  }
  return 1;
}

bool ReportDriveEndingInError(PathHeader* path) {
  // A null path, or one without points, reports no error.
  const PathPoint* last = path ? LastPoint(path) : nullptr;
  if (!last) return false;
  // Besides a flagged last point, the path has failed when its last section is flagged, or when
  // the last point belongs to another section, which means the last section ends without a point
  // of its own.
  const PathSection* section = LastSection(path);
  const bool failed = (last->StatusFlags & kPointErrors) != 0 ||
                      (section && (section != last->Section || (section->StatusFlags & kSectionFailed)));
  if (!failed) return false;
  // The text is rebuilt first, so the error read from it belongs to the path's present state.
  SetPathStatusText(path, 0);
  // The status text ends with the errors: "... Length: 290.00m - Error -
  // Section too long".
  std::u16string status = path->HostData.StatusText ? sCharText(path->HostData.StatusText) : u"";
  const size_t errors = status.find(u" - Error - ");
  // Skipping three characters drops the leading " - ", so the example above gives "Error - Section
  // too long". A text without the marker gets the general wording, so the host is still told of
  // the failure.
  status = errors == std::u16string::npos ? u"the path ends in an error" : status.substr(errors + 3);
  kvedCommandFailed(status);
  return true;
}
