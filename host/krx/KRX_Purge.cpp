#include "host/krx/KRX_Purge.h"

#include <algorithm>
#include <string>
#include <vector>

#include "DrawingSettings.h"
#include "host/krx/KRX_ObjectOps.h"
#include "kovex/kved.h"
#include "platform/dialogs.h"

namespace {

// Texts of the user-interface module.
constexpr int32_t kPathNotPurgedText = 426;
constexpr int32_t kParkingRowNotPurgedText = 427;
constexpr int32_t kSettingsNotPurgedText = 428;
constexpr int32_t kPurgeFailedText = 429;
constexpr int32_t kPurgedText = 636;
constexpr int32_t kReopenDrawingText = 1064;
constexpr int32_t kJunctionNotPurgedText = 868;
constexpr int32_t kStandNotPurgedText = 869;
constexpr int32_t kRemovedMessage = 41745;

constexpr char16_t kSettingsDictionary[] = u"CVD_PATHORA_DATA";

// What a drawing object (or the proxy left for one) is to the purge.
struct PurgeKind {
  bool Found = false;
  bool Explode = false;  // its geometry can be kept
  int32_t NotOpenedText = 0;  // shown when it cannot be opened for writing; 0 none
};

// The system's classes by their names and the names their proxies carry.
// Every object of the system can leave its geometry behind; of the proxies,
// those of junctions and stands hold none worth keeping and only go.
struct KindRow {
  const char16_t* ClassName;
  const char16_t* ProxyNames[3];
  bool ProxyExplodes;
  int32_t NotOpenedText;
};
constexpr KindRow kKinds[] = {
    {u"swpaPathData", {u"SWEPTONPATHDATA", u"PATHORAPATHDATA", u"PathoraPath"}, true, kPathNotPurgedText},
    {u"swpaParkingData",
     {u"SWEPTONPARKINGDATA", u"PATHORAPARKINGDATA", u"PathoraParkingRow"},
     true,
     kParkingRowNotPurgedText},
    {u"swpaJunction", {u"SWEPTONJUNCTION", u"PathoraJunction", nullptr}, false, kJunctionNotPurgedText},
    {u"swpaAirportStand",
     {u"SWEPTONAIRCRAFTSTAND", u"PATHORAAIRCRAFTSTAND", u"PathoraAirportStand"},
     false,
     kStandNotPurgedText},
    // The common class: its proxies keep their geometry too.
    {u"swpaCorvaldGeneralEntity", {u"SweptonGeneralEntity", nullptr, nullptr}, true, 0},
};
constexpr const char16_t* kSettingsProxyNames[] = {u"SWEPTONSETTINGSDATA", u"PATHORASETTINGSDATA",
                                                   u"PathoraSettings"};
constexpr const char16_t* kApplications[] = {u"PATHORAJUNCTION", u"PATHORAAIRPORTSTAND", u"PATHORAPARKINGROW",
                                             u"PATHORAPATH", u"PATHORASETTINGS"};

bool ProxyNamed(const KvDbProxyData& data, const char16_t* name) {
  return name && (data.className == name || data.dxfName == name);
}

PurgeKind KindOf(const KvDbEntity* entity) {
  PurgeKind kind;
  if (const KvDbProxyEntity* proxy = KvDbProxyEntity::cast(entity)) {
    for (const KindRow& row : kKinds)
      for (const char16_t* name : row.ProxyNames)
        if (ProxyNamed(proxy->proxyData(), name)) return {true, row.ProxyExplodes, row.NotOpenedText};
    return kind;
  }
  // The most derived class first: the common class comes last in the table.
  for (const KindRow& row : kKinds) {
    const KvRxClass* type = kvrxClassDictionaryFind(row.ClassName);
    if (type && entity->isKindOf(type)) return {true, true, row.NotOpenedText};
  }
  return kind;
}

bool IsSettingsProxy(const KvDbObject* object) {
  const KvDbProxyObject* proxy = KvDbProxyObject::cast(object);
  if (!proxy) return false;
  for (const char16_t* name : kSettingsProxyNames)
    if (ProxyNamed(proxy->proxyData(), name)) return true;
  return false;
}

bool IsSettingsObject(const KvDbObject* object) {
  const KvRxClass* type = kvrxClassDictionaryFind(u"swpaSettingsData");
  return type && object->isKindOf(type);
}

// Takes every object of the system out of one space; false when one could
// not be opened for writing. The layers the erased objects were on are
// added to `layers`.
bool PurgeSpace(const KvDbObjectId& spaceId, bool keepGeometry, std::vector<KvDbObjectId>* layers) {
  KvDbBlockTableRecord* space = nullptr;
  if (kvdbOpenObject(space, spaceId, Kv::kForRead) != Kv::eOk) return true;
  const std::vector<KvDbObjectId> ids = space->entityIds();
  space->close();
  bool ok = true;
  for (const KvDbObjectId& id : ids) {
    KvDbEntity* entity = nullptr;
    if (kvdbOpenObject(entity, id, Kv::kForRead) != Kv::eOk) continue;
    const PurgeKind kind = KindOf(entity);
    entity->close();
    if (!kind.Found) continue;
    if (kvdbOpenObject(entity, id, Kv::kForWrite) != Kv::eOk) {
      if (kind.NotOpenedText) DisplayCADResourceIDText(kind.NotOpenedText);
      ok = false;
      continue;
    }
    std::vector<KvDbEntity*> pieces;
    if (keepGeometry && kind.Explode) entity->explode(pieces);
    if (std::find(layers->begin(), layers->end(), entity->layerId()) == layers->end())
      layers->push_back(entity->layerId());
    entity->erase();
    entity->close();
    if (pieces.empty()) continue;
    KvDbBlockTableRecord* block = nullptr;
    if (kvdbOpenObject(block, spaceId, Kv::kForWrite) != Kv::eOk) {
      for (KvDbEntity* piece : pieces) delete piece;
      continue;
    }
    for (KvDbEntity* piece : pieces) {
      if (block->appendKvDbEntity(piece) == Kv::eOk)
        piece->close();
      else
        delete piece;
    }
    block->close();
  }
  return ok;
}

// Marks a settings object's settings as purged and erases it; false when it
// cannot be opened for writing.
bool EraseSettingsObject(const KvDbObjectId& id) {
  KvDbObject* object = nullptr;
  if (kvdbOpenObject(object, id, Kv::kForWrite) != Kv::eOk) {
    DisplayCADResourceIDText(kSettingsNotPurgedText);
    return false;
  }
  if (DrawingSettings* settings = SettingsOfObject(object)) settings->IsDetached = 1;
  object->erase();
  object->close();
  return true;
}

bool EraseObject(const KvDbObjectId& id) {
  KvDbObject* object = nullptr;
  if (kvdbOpenObject(object, id, Kv::kForWrite) != Kv::eOk) return false;
  object->erase();
  object->close();
  return true;
}

// What an entry of a dictionary is to the clean-up.
enum class Entry { kOther, kSettings, kSettingsProxy, kDictionary };

Entry EntryKind(const KvDbObjectId& id) {
  KvDbObject* object = nullptr;
  if (kvdbOpenObject(object, id, Kv::kForRead) != Kv::eOk) return Entry::kOther;
  Entry kind = Entry::kOther;
  if (IsSettingsObject(object))
    kind = Entry::kSettings;
  else if (IsSettingsProxy(object))
    kind = Entry::kSettingsProxy;
  else if (KvDbDictionary::cast(object))
    kind = Entry::kDictionary;
  object->close();
  return kind;
}

// Erases the settings objects and their proxies of a dictionary (with
// `everything`, all its entries), taking the erased ones out of it; false
// when a settings object could not be opened.
bool CleanDictionary(const KvDbObjectId& dictionaryId, bool everything) {
  KvDbDictionary* dictionary = nullptr;
  if (kvdbOpenObject(dictionary, dictionaryId, Kv::kForRead) != Kv::eOk) return true;
  const auto entries = dictionary->entries();
  dictionary->close();
  bool ok = true;
  std::vector<std::u16string> erased;
  for (const auto& [key, id] : entries) {
    switch (EntryKind(id)) {
      case Entry::kSettings:
        if (EraseSettingsObject(id))
          erased.push_back(key);
        else
          ok = false;
        break;
      case Entry::kSettingsProxy:
        if (EraseObject(id)) erased.push_back(key);
        break;
      default:
        if (everything && EraseObject(id)) erased.push_back(key);
        break;
    }
  }
  if (!erased.empty() && kvdbOpenObject(dictionary, dictionaryId, Kv::kForWrite) == Kv::eOk) {
    for (const std::u16string& key : erased) dictionary->remove(key);
    dictionary->close();
  }
  return ok;
}

// The named-objects dictionary without the system's settings: its own
// dictionary emptied and erased, settings objects elsewhere erased.
bool CleanNamedObjects(KvDbDatabase* database) {
  const KvDbObjectId named = database->namedObjectsDictionaryId();
  KvDbDictionary* dictionary = nullptr;
  if (kvdbOpenObject(dictionary, named, Kv::kForRead) != Kv::eOk) return true;
  const auto entries = dictionary->entries();
  dictionary->close();
  bool ok = CleanDictionary(named, false);
  for (const auto& [key, id] : entries) {
    if (EntryKind(id) != Entry::kDictionary) continue;
    if (key == kSettingsDictionary) {
      ok = CleanDictionary(id, true) && ok;
      if (EraseObject(id) && kvdbOpenObject(dictionary, named, Kv::kForWrite) == Kv::eOk) {
        dictionary->remove(key);
        dictionary->close();
      }
    } else {
      ok = CleanDictionary(id, false) && ok;
    }
  }
  return ok;
}

// Whether an entity of any block, the drawing's current layer or layer "0"
// still needs the layer.
bool LayerInUse(KvDbDatabase* database, const KvDbObjectId& layer) {
  if (layer == database->layerZero() || layer == database->clayer()) return true;
  KvDbBlockTable* blocks = nullptr;
  if (database->getBlockTable(blocks, Kv::kForRead) != Kv::eOk) return true;
  const std::vector<KvDbObjectId> records = blocks->recordIds();
  blocks->close();
  for (const KvDbObjectId& recordId : records) {
    KvDbBlockTableRecord* record = nullptr;
    if (kvdbOpenObject(record, recordId, Kv::kForRead) != Kv::eOk) return true;
    const std::vector<KvDbObjectId> ids = record->entityIds();
    record->close();
    for (const KvDbObjectId& id : ids) {
      KvDbEntity* entity = nullptr;
      if (kvdbOpenObject(entity, id, Kv::kForRead) != Kv::eOk) continue;
      const bool on = entity->layerId() == layer;
      entity->close();
      if (on) return true;
    }
  }
  return false;
}

// The layers that held nothing but the system's objects go with them; one
// that anything else still uses (the pieces kept of them among others)
// stays.
void EraseEmptiedLayers(KvDbDatabase* database, const std::vector<KvDbObjectId>& layers) {
  for (const KvDbObjectId& layer : layers)
    if (!layer.isNull() && !LayerInUse(database, layer)) EraseObject(layer);
}

void EraseApplications(KvDbDatabase* database) {
  KvDbRegAppTable* table = nullptr;
  if (database->getRegAppTable(table, Kv::kForRead) != Kv::eOk) return;
  for (const char16_t* name : kApplications) {
    KvDbObjectId id;
    if (table->getAt(name, id) == Kv::eOk) EraseObject(id);
  }
  table->close();
}

}  // namespace

int32_t _impSweptonPurge() {
  int32_t keepGeometry = 0;
  const int32_t answer = AskToPurgeDrawing(&keepGeometry);
  if (answer != 1) return answer;
  KvDbDatabase* database = kvdbWorkingDatabase();
  if (!database) return -1;
  std::vector<KvDbObjectId> layers;
  bool ok = PurgeSpace(database->modelSpaceId(), keepGeometry != 0, &layers);
  ok = PurgeSpace(database->paperSpaceId(), keepGeometry != 0, &layers) && ok;
  if (ok) ok = CleanNamedObjects(database);
  if (ok) {
    EraseApplications(database);
    EraseEmptiedLayers(database, layers);
  }
  if (!ok) {
    DisplayCADResourceIDText(kPurgeFailedText);
    return -1;
  }
  DisplayCADResourceIDText(kPurgedText);
  DisplayCADResourceIDText(kReopenDrawingText);
  DisplayMsgBox(nullptr, kRemovedMessage, 0, static_cast<int32_t>(platform::MB_ICONWARNING), nullptr, nullptr);
  if (Settings) Settings->RecordBusy = 1;
  return 1;
}
