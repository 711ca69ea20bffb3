// The drawing's settings object: finding or making it, its settings and
// their filing.
#include "host/common/HOST_SettingsObject.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "DrawingSettings.h"
#include "Slots.h"
#include "clay/CLAY_Text.h"
#include "db/DB_Library.h"
#include "db/DB_Records.h"
#include "db/DB_Stream.h"
#include "drv/DRV_PATH.h"
#include "host/common/HOST_Filers.h"
#include "host/common/HOST_ObjectIds.h"
#include "host/common/HOST_Services.h"
#include "platform/paths.h"
#include "SpineVehicle.h"

namespace {

// Shown when a drawing has no settings dictionary yet and MakeSettingsObject adds one; a missing
// entry inside an existing dictionary is filled without it.
constexpr int32_t kSettingsCreatedMessage = 101;
// Written by dxfOutFields right after the base fields and demanded by dxfInFields at the same
// place, so both must use this one text. With another text here, DXF data written earlier would be
// refused with eBadDxfSequence.
constexpr char16_t kSubclassMarker[] = u"swpaSweptonSettings";
// Settings of these versions carried the drawing's surface after them.
constexpr int64_t kFirstLinkedVersion = 88000;
// Both ends belong to the range: 88000 and 92299 have the extra fields, 92300 does not.
constexpr int64_t kLastLinkedVersion = 92299;

// The id under "CVD_PATHORA_DATA" / "DrawingSettings"; the status of the
// first step that failed (eKeyNotFound for a missing key).
Kv::ErrorStatus EntryIdOf(const KvDbDatabase* database, KvDbObjectId* id) {
  // Two lookups in a row, each needing its dictionary open for read. Each dictionary is closed
  // before the lookup's status is tested, so a missing key cannot leave one open and block the
  // later open for write.
  KvDbDictionary* names = nullptr;
  Kv::ErrorStatus status = database->getNamedObjectsDictionary(names, Kv::kForRead);
  if (status != Kv::eOk) return status;
  KvDbObjectId folderId;
  status = names->getAt(kSettingsDictionaryName, folderId);
  names->close();
  if (status != Kv::eOk) return status;
  KvDbDictionary* folder = nullptr;
  status = kvdbOpenObject(folder, folderId, Kv::kForRead);
  if (status != Kv::eOk) return status;
  status = folder->getAt(kSettingsEntryName, *id);
  folder->close();
  return status;
}

// Objects and entities have separate proxy classes, so both casts are needed.
bool IsProxy(const KvDbObject* object) {
  return KvDbProxyObject::cast(object) != nullptr || KvDbProxyEntity::cast(object) != nullptr;
}

// The object under the entry, opened for read when it is a settings object;
// `foreign` tells an entry of another class, `proxy` whether that is a proxy.
swpaSettingsData* OpenEntry(const KvDbObjectId& id, bool* foreign, bool* proxy) {
  // Opened as the base class, so that an entry of another class still opens and can be reported. A
  // settings object is returned still open and the caller must close it; in the other cases
  // nothing stays open. If the open fails, both flags keep their values.
  KvDbObject* object = nullptr;
  if (kvdbOpenObject(object, id, Kv::kForRead) != Kv::eOk) return nullptr;
  if (auto* settings = swpaSettingsData::cast(object)) return settings;
  *foreign = true;
  *proxy = IsProxy(object);
  object->close();
  return nullptr;
}

// Makes the dictionary and the settings object where they are missing; the
// settings object comes back open for read. Null when the dictionaries
// cannot be opened for write or the entry is of another class.
swpaSettingsData* MakeSettingsObject(KvDbDatabase* database, bool* foreign, bool* proxy) {
  KvDbDictionary* names = nullptr;
  // Opened for write at once because setAt may have to add the folder.
  if (database->getNamedObjectsDictionary(names, Kv::kForWrite) != Kv::eOk) return nullptr;
  KvDbDictionary* folder = nullptr;
  KvDbObjectId folderId;
  Kv::ErrorStatus status = names->getAt(kSettingsDictionaryName, folderId);
  // Only a missing key leads to a new dictionary. With any other error folder stays null and the
  // function gives up, so an existing but unreadable entry is not replaced.
  if (status == Kv::eKeyNotFound) {
    DisplayCADMsg(kSettingsCreatedMessage);
    FlushCADDisplayTextBuffer();
    folder = new KvDbDictionary();
    if (names->setAt(kSettingsDictionaryName, folder, folderId) != Kv::eOk) {
      // The dictionary was not taken into the drawing, so it still belongs to this function and
      // must be deleted here. After a successful setAt it is only closed.
      delete folder;
      folder = nullptr;
    }
  } else if (status == Kv::eOk && kvdbOpenObject(folder, folderId, Kv::kForWrite) != Kv::eOk) {
    folder = nullptr;
  }
  names->close();
  if (!folder) return nullptr;

  swpaSettingsData* result = nullptr;
  KvDbObjectId entryId;
  status = folder->getAt(kSettingsEntryName, entryId);
  if (status == Kv::eKeyNotFound) {
    auto* created = new swpaSettingsData();
    if (folder->setAt(kSettingsEntryName, created, entryId) == Kv::eOk) {
      // Comes after setAt because SetSettingsPtr asks the object for its database and needs it
      // open for write.
      created->SetSettingsPtr();
      AddMissingVehiclesToPool(created->Settings);
      // Both ways of getting the object then end alike, open for read, and the caller closes it
      // without asking which was taken.
      created->downgradeOpen();
      result = created;
    } else {
      delete created;
    }
  } else if (status == Kv::eOk) {
    result = OpenEntry(entryId, foreign, proxy);
    // An entry of another class stands where the settings object would.
    if (*foreign) *proxy = true;
  }
  folder->close();
  return result;
}

// The settings detached from the drawing: kept so only while another
// record of the same drawing is detached too.
void RecheckDetached(DrawingSettings* settings) {
  if (!settings->IsDetached) return;
  // Cleared first and set again only on a match. With no global settings or an empty list the loop
  // does not run, and the record ends up attached.
  settings->IsDetached = 0;
  for (void* other = ::Settings ? ::Settings->DrawingSettingsList.Head : nullptr; other;
       other = HeaderOf(other)->Next) {
    auto* record = static_cast<DrawingSettings*>(other);
    if (record != settings && record->OwnerDatabase == settings->OwnerDatabase && record->IsDetached) {
      settings->IsDetached = 1;
      return;
    }
  }
}

// The vehicle of a path into the drawing's vehicle pool: the live entry of
// the path's own library that maps its spine vehicle is copied with its
// subtree unless the pool holds an identical vehicle already.
void CopyPathVehicleToPool(PathHeader* path, DrawingSettings* settings) {
  LibraryFileDetails* library = path->VehicleData;
  LibraryFileDetails* pool = settings->VehiclePool;
  // When the path's library is the pool itself there is nothing to copy, and the walk below would
  // be copying a list into itself.
  if (!library || !pool || library == pool || !path->SpineVehicle) return;
  const int32_t vehicleId = path->SpineVehicle->VehicleOMID;
  for (void* item = library->ObjectMap.Head; item; item = HeaderOf(item)->Next) {
    auto* entry = static_cast<ObjectMapEntry*>(item);
    // Deleted entries are passed over even when their id matches, since a live one may follow. The
    // first live match settles the matter, whether or not a copy was needed.
    if (entry->General.Deleted || entry->General.ID != vehicleId) continue;
    if (!VehicleExists(entry, pool, nullptr)) CopyObjectTreeObject(library, vehicleId, pool, 0, -1, nullptr, 1, 0);
    return;
  }
}

// Fills the record object->Settings already points to, so callers must make sure it is not null.
// The result is the version of the data read, or 0 when the reader did not finish with status 1;
// callers take 0 as failure. The DWG and DXF readers share this function and differ only in which
// half of the filer pair is set.
int32_t ReadSettingsRecord(swpaSettingsData* object, HostFilerPair* filers) {
  ReadStreamDetails reader;
  HostFilerBackend::SetUpReadStream(&reader, filers);
  ReadDrawingSettingsFromStream(&reader, u"DwgSettings", object->Settings, 0);
  return reader.Status == 1 ? reader.DataVersion : 0;
}

}  // namespace

swpaSettingsData::swpaSettingsData() : Settings(nullptr) {}

swpaSettingsData::~swpaSettingsData() {
  // Settings with incompatible data are left untouched: the pointer is dropped without a release.
  // For others the two fields are written before the release, because the record may not be used
  // afterwards.
  if (Settings && !Settings->IncompatibleData) {
    Settings->OwnerDatabase = nullptr;
    Settings->IsDetached = 1;
    ReleaseDrawingSettings(&Settings);
  }
  Settings = nullptr;
}

DrawingSettings* swpaSettingsData::GetSettingsPtr() { return Settings; }

DrawingSettings* swpaSettingsData::SetSettingsPtr() {
  assertWriteEnabled();
  // The new reference is taken before the old one is released. When both are the same record, it
  // therefore stays referenced throughout instead of being given up in between. The result can be
  // null, which the filing methods check.
  DrawingSettings* taken = AllocateDrawingSettings(database(), 1);
  ReleaseDrawingSettings(&Settings);
  Settings = taken;
  return Settings;
}

void swpaSettingsData::ForceWrite() { assertWriteEnabled(); }

Kv::ErrorStatus swpaSettingsData::dwgOutFields(KvDbDwgFiler* filer) const {
  const Kv::ErrorStatus base = KvDbObject::dwgOutFields(filer);
  if (base != Kv::eOk) return base;
  if (!Settings) {
    // An object without settings files a single zero in place of the record.
    filer->writeInt32(0);
    return filer->filerStatus();
  }
  HostFilerPair filers{filer, nullptr};
  WriteStreamDetails writer;
  HostFilerBackend::SetUpWriteStream(&writer, &filers);
  WriteDrawingSettingsToStream(&writer, u"", Settings, 0);
  // The drawing now carries the current settings. The method is const, but the record is only
  // pointed to, so it can still be changed; dxfOutFields writes the same record and leaves this
  // flag alone.
  Settings->SettingsModified = 0;
  return filer->filerStatus();
}

Kv::ErrorStatus swpaSettingsData::dwgInFields(KvDbDwgFiler* filer) {
  assertWriteEnabled();
  const Kv::ErrorStatus base = KvDbObject::dwgInFields(filer);
  if (base != Kv::eOk) return base;
  // The reader fills an existing record, so an object fresh from its constructor needs one first.
  if (!Settings) SetSettingsPtr();
  if (!Settings) return Kv::eUnreadableData;
  HostFilerPair filers{filer, nullptr};
  // The sign of the version is ignored: -90000 and 90000 are treated alike. Widening to 64 bits
  // before taking the magnitude keeps the lowest 32-bit value from overflowing.
  const int64_t version = std::llabs(static_cast<int64_t>(ReadSettingsRecord(this, &filers)));
  if (version == 0) return Kv::eUnreadableData;
  if (version >= kFirstLinkedVersion && version <= kLastLinkedVersion) {
    // These fields follow the record in the stream and must be read in filing order: a flag, then
    // an id only when the flag is not zero. Version 90000 with flag 1 reads both, with flag 0 just
    // the flag; version 93000 reads neither.
    int32_t present = 0;
    if (filer->readInt32(&present) != Kv::eOk) return Kv::eUnreadableData;
    if (present != 0) {
      KvDbObjectId surface;
      if (filer->readSoftPointerId(&surface) != Kv::eOk) return Kv::eUnreadableData;
      SetCADObjectIdfromObjectId(&Settings->SurfaceCADObjectID, surface);
    }
  }
  // Has to wait until the record is read, since it walks the objects the record brought in.
  AddMissingVehiclesToPool(Settings);
  return filer->filerStatus();
}

Kv::ErrorStatus swpaSettingsData::dxfOutFields(KvDbDxfFiler* filer) const {
  const Kv::ErrorStatus base = KvDbObject::dxfOutFields(filer);
  if (base != Kv::eOk) return base;
  filer->writeSubclassMarker(kSubclassMarker);
  if (!Settings) {
    filer->writeInt32(90, 0);
    return filer->filerStatus();
  }
  HostFilerPair filers{nullptr, filer};
  WriteStreamDetails writer;
  HostFilerBackend::SetUpWriteStream(&writer, &filers);
  WriteDrawingSettingsToStream(&writer, u"", Settings, 0);
  return filer->filerStatus();
}

Kv::ErrorStatus swpaSettingsData::dxfInFields(KvDbDxfFiler* filer) {
  assertWriteEnabled();
  const Kv::ErrorStatus base = KvDbObject::dxfInFields(filer);
  if (base != Kv::eOk) return base;
  // Tested before the settings are touched, so data without the marker leaves the object's
  // settings as they were.
  if (!filer->atSubclassData(kSubclassMarker)) return Kv::eBadDxfSequence;
  if (!Settings) SetSettingsPtr();
  if (!Settings) return Kv::eUnreadableData;
  HostFilerPair filers{nullptr, filer};
  return ReadSettingsRecord(this, &filers) != 0 ? filer->filerStatus() : Kv::eUnreadableData;
}

// ---------------------------------------------------------------------------
// Finding the settings of a drawing

DrawingSettings* GetDrawingSettingsFromDatabase(KvDbDatabase* database, KvDbObjectId* id) {
  // Cleared before anything can fail, so a caller never sees an old id after an early return.
  if (id) *id = KvDbObjectId{};
  if (!database) database = kvdbWorkingDatabase();
  if (!database) return nullptr;

  bool foreign = false;
  bool proxy = false;
  swpaSettingsData* object = nullptr;
  KvDbObjectId entryId;
  // The lookup for reading comes first; the dictionaries are opened for write only when it yields
  // no settings object.
  if (EntryIdOf(database, &entryId) == Kv::eOk) object = OpenEntry(entryId, &foreign, &proxy);
  if (!object) object = MakeSettingsObject(database, &foreign, &proxy);

  DrawingSettings* result = nullptr;
  if (object && object->Settings) {
    result = object->Settings;
    // The angle settings are taken from the database again on each call, so changes made in the
    // host reach the record without a notification.
    result->AngleDirection = database->angdir() ? 1 : 0;
    result->AngleBaseRadians = database->angbase();
    // Thousandths of a degree, to the nearest: 30 degrees is 30000, not the
    // 29999 that truncating the radians would give.
    result->AngleBase = static_cast<int32_t>(std::lround(database->angbase() * 180.0 / std::numbers::pi * 1000.0));
    // Set only when a settings object really holds the record. The fallback below leaves the id
    // null, and _impWriteDrawingSettingsToDrawing relies on that.
    if (id) *id = object->objectId();
    if (result->OwnerDatabase == result->ParentDatabase) {
      const std::u16string& path = database->fileName();
      CopyText(result->DrawingFilePath, kDrawingSettingsPathChars, path);
      CopyText(result->DrawingFileName, kDrawingSettingsPathChars, DrawingFileNameOf(path));
    }
  }
  if (object) object->close();
  // Reached when no settings object could be opened or made, or when it holds no settings. The
  // caller still gets a record to work with, though no settings object files it.
  if (!result) result = AllocateDrawingSettings(database, 1);
  if (!result) return nullptr;
  result->IsProxySettings = proxy ? 1 : 0;
  RecheckDetached(result);
  return result;
}

KvDbObjectId FindSettingsObjectId(const KvDbDatabase* database) {
  KvDbObjectId entryId;
  if (!database || EntryIdOf(database, &entryId) != Kv::eOk) return KvDbObjectId{};
  // The typed pointer makes this open a check of the class as well: the id is returned only if the
  // entry opens as a settings object.
  swpaSettingsData* object = nullptr;
  if (kvdbOpenObject(object, entryId, Kv::kForRead) != Kv::eOk) return KvDbObjectId{};
  object->close();
  return entryId;
}

std::u16string DrawingFileNameOf(const std::u16string& path) { return platform::FileNameOf(path); }

int32_t AddMissingVehiclesToPool(DrawingSettings* settings) {
  if (!settings) return 1;
  for (void* object = settings->Objects.Head; object; object = HeaderOf(object)->Next) {
    auto* record = static_cast<CorvaldCadEntity*>(object);
    // The cast to PathHeader below is valid only for records with this StructID, so the test must
    // stay ahead of it.
    if (record->Header.StructID != kStructIdPathHeader) continue;
    if (_impIsCorvaldCadEntityErased(record, 1) != 0) continue;
    CopyPathVehicleToPool(reinterpret_cast<PathHeader*>(record), settings);
  }
  return 1;
}

DrawingSettings* _impCurrentDrawingSettingsPtr() { return GetDrawingSettingsFromDatabase(nullptr, nullptr); }

int32_t _impWriteDrawingSettingsToDrawing(DrawingSettings* settings) {
  if (!settings) return -1;
  KvDbObjectId id;
  KvDbDatabase* database = GetCurrentCADDwgDatabaseFromDrawingSettings(settings);
  // Compares the record passed in with the one found for its drawing, and requires an id. Settings
  // that no settings object holds, or that another record has replaced, give -1.
  if (!database || GetDrawingSettingsFromDatabase(database, &id) != settings || id.isNull()) return -1;
  swpaSettingsData* object = nullptr;
  // Opening for write is what marks the object; no settings are copied here. The record itself is
  // written when the host calls dwgOutFields.
  if (kvdbOpenObject(object, id, Kv::kForWrite) != Kv::eOk) return -1;
  settings->SettingsModified = 0;
  object->close();
  return 1;
}
