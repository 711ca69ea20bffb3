// Filing of the custom entities: the core record through the typed streams
// over the host's filers, then (DWG) the required object ids as hard
// pointers. An entity without a core record files a lone int32 0 (DWG) or
// group 90 with 0 (DXF) and reads back without one.
#include <cstdlib>
#include <variant>

#include "DrawingSettings.h"
#include "Slots.h"
#include "db/DB_Stream.h"
#include "host/common/HOST_Filers.h"
#include "host/common/HOST_ObjectClasses.h"
#include "host/common/HOST_ObjectIds.h"
#include "host/common/HOST_SettingsObject.h"

namespace {

constexpr int16_t kGroupInt32 = 90;
constexpr int32_t kMessageChars = 1024;
// Data of these versions carried links to host objects after the record.
constexpr int64_t kFirstLinkedVersion = 88000;
constexpr int64_t kLastLinkedVersion = 92299;
constexpr int64_t kFirstIndexedLinksVersion = 90100;
constexpr int64_t kFirstAnnouncedLinksVersion = 89500;
// Tells the user once per drawing that links of legacy objects were lost.
constexpr int32_t kLegacyLinksMessage = 777;
// A hard pointer on the tape: its tag and its 8-byte handle.
constexpr size_t kHardPointerBytes = 9;

// The database whose settings object the record's required objects name.
// A drawing being read from a file is not added to: its objects still come.
KvDbObjectId SettingsObjectIdForFiling(KvDbDatabase* database, bool reading) {
  if (reading) return FindSettingsObjectId(database);
  KvDbObjectId id;
  GetDrawingSettingsFromDatabase(database, &id);
  return id;
}

// Group 90 with 0 next: the entity was filed without a core record.
bool AtRecordlessDxf(KvDbDxfFiler* filer) {
  const KvDbDxfFiler::Item* item = filer->peekItem();
  if (!item || item->code != kGroupInt32) return false;
  const auto* value = std::get_if<int32_t>(&item->value);
  return value && *value == 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// The base

Kv::ErrorStatus swpaCorvaldGeneralEntity::dwgOutFields(KvDbDwgFiler* filer) const {
  const Kv::ErrorStatus base = KvDbEntity::dwgOutFields(filer);
  if (base != Kv::eOk) return base;
  if (!CoreRecord) {
    filer->writeInt32(0);
    return filer->filerStatus();
  }
  HostFilerPair filers{filer, nullptr};
  WriteStreamDetails writer;
  HostFilerBackend::SetUpWriteStream(&writer, &filers);
  cvdFileWrite(&writer, 0);
  // The required objects, with the drawing's settings object last when the
  // list does not hold it, so that the host keeps it alive.
  const KvDbObjectId settings = FindSettingsObjectId(database());
  const int32_t count = GetCountOfRequiredObjects();
  const bool addSettings = !settings.isNull() && !ContainsRequiredObject(settings);
  filer->writeInt32(count + (addSettings ? 1 : 0));
  for (int32_t index = 1; index <= count; ++index) {
    KvDbObjectId id;
    GetRequiredObject(index, id);
    filer->writeHardPointerId(id);
  }
  if (addSettings) filer->writeHardPointerId(settings);
  return filer->filerStatus();
}

Kv::ErrorStatus swpaCorvaldGeneralEntity::dwgInFields(KvDbDwgFiler* filer) {
  assertWriteEnabled();
  const Kv::ErrorStatus base = KvDbEntity::dwgInFields(filer);
  if (base != Kv::eOk) return base;

  // A lone 0 where the record's first value would be: no record.
  const size_t start = filer->tell();
  int32_t first = 0;
  if (filer->readInt32(&first) != Kv::eOk) return Kv::eUnreadableData;
  if (first == 0) {
    DropRecord();
    return filer->filerStatus();
  }
  filer->seek(start);

  HostFilerPair filers{filer, nullptr};
  ReadStreamDetails reader;
  HostFilerBackend::SetUpReadStream(&reader, &filers);
  cvdFileRead(&reader, 0);
  if (reader.Status != 1 || !CoreRecord) return Kv::eUnreadableData;
  // A state put back by an undo or a redo: the object's kind hears of it
  // when the undo command ends.
  if (filer->filerType() == KvDbFilerType::kUndoFiler) CoreRecord->HostData.UndoHookPending = 1;
  const int64_t version = std::llabs(static_cast<int64_t>(reader.DataVersion));
  if (version == 0) return filer->filerStatus();
  HostInterfaceData& host = CoreRecord->HostData;

  auto readInt = [&](int32_t* value) { return filer->readInt32(value) == Kv::eOk; };
  auto readId = [&](KvDbObjectId* id) { return filer->readHardPointerId(id) == Kv::eOk; };
  if (version >= kFirstLinkedVersion && version <= kLastLinkedVersion) {
    int32_t present = 0;
    if (!readInt(&present)) return Kv::eUnreadableData;
    if (present != 0) {
      KvDbObjectId surface;
      if (!readId(&surface)) return Kv::eUnreadableData;
      SetCADObjectIdfromObjectId(&host.SurfaceCADObjectID, surface);
    }
    if (version < kFirstIndexedLinksVersion) {
      DrawingSettings* settings = host.DrawingSettings;
      if (version >= kFirstAnnouncedLinksVersion && cvdUseHardObjectPointers() != 0 && settings &&
          !settings->LegacyIdMessageShown) {
        char16_t message[kMessageChars] = {};
        GetString(kLegacyLinksMessage, message, kMessageChars, nullptr, nullptr, nullptr, nullptr);
        if (message[0]) {
          settings->LegacyIdMessageShown = 1;
          DisplayCADText(message);
        }
      }
      KvDbObjectId dropped;
      int32_t ignored = 0;
      if (!readInt(&present) || (present != 0 && !readId(&dropped)) || !readInt(&ignored))
        return Kv::eUnreadableData;
    } else {
      // Index and id pairs up to a 0: the index names an entry of the
      // control entities, counted from 1. The id is always read, so that a
      // shorter list does not shift what follows.
      int32_t index = 0;
      if (!readInt(&index)) return Kv::eUnreadableData;
      while (index != 0) {
        KvDbObjectId linked;
        if (!readId(&linked)) return Kv::eUnreadableData;
        ControlEntity* control = nullptr;
        if (index > 0) {
          control = static_cast<ControlEntity*>(host.ControlEntities.Head);
          for (int32_t i = 1; control && i < index; ++i) control = static_cast<ControlEntity*>(control->Header.Next);
        }
        if (control) SetCADObjectIdfromObjectId(&control->CADObjectID, linked);
        if (!readInt(&index)) return Kv::eUnreadableData;
      }
    }
  }

  RemoveAllRequiredObjects();
  int32_t count = 0;
  if (!readInt(&count)) return Kv::eUnreadableData;
  const size_t left = filer->tape().size() - filer->tell();
  if (count < 0 || static_cast<size_t>(count) > left / kHardPointerBytes) return Kv::eUnreadableData;
  for (int32_t i = 0; i < count; ++i) {
    KvDbObjectId id;
    if (!readId(&id)) return Kv::eUnreadableData;
    AddRequiredObjectId(id);
  }
  const KvDbObjectId settings =
      SettingsObjectIdForFiling(database(), filer->filerType() == KvDbFilerType::kFileFiler);
  if (!settings.isNull()) AddRequiredObjectId(settings);
  return filer->filerStatus();
}

Kv::ErrorStatus swpaCorvaldGeneralEntity::dxfOutFields(KvDbDxfFiler* filer) const {
  const Kv::ErrorStatus base = KvDbEntity::dxfOutFields(filer);
  if (base != Kv::eOk) return base;
  if (const char16_t* marker = cvdGetDXFSubClassName()) filer->writeSubclassMarker(marker);
  if (!CoreRecord) {
    filer->writeInt32(kGroupInt32, 0);
    return filer->filerStatus();
  }
  HostFilerPair filers{nullptr, filer};
  WriteStreamDetails writer;
  HostFilerBackend::SetUpWriteStream(&writer, &filers);
  cvdFileWrite(&writer, 1);
  return filer->filerStatus();
}

Kv::ErrorStatus swpaCorvaldGeneralEntity::dxfInFields(KvDbDxfFiler* filer) {
  assertWriteEnabled();
  const Kv::ErrorStatus base = KvDbEntity::dxfInFields(filer);
  if (base != Kv::eOk) return filer->filerStatus() != Kv::eOk ? filer->filerStatus() : base;
  const char16_t* marker = cvdGetDXFSubClassName();
  if (!marker || !filer->atSubclassData(marker)) return Kv::eUnreadableData;
  if (AtRecordlessDxf(filer)) {
    int32_t zero = 0;
    filer->readInt32(kGroupInt32, &zero);
    DropRecord();
    return filer->filerStatus();
  }
  HostFilerPair filers{nullptr, filer};
  ReadStreamDetails reader;
  HostFilerBackend::SetUpReadStream(&reader, &filers);
  cvdFileRead(&reader, 1);
  return reader.Status == 1 && CoreRecord ? filer->filerStatus() : Kv::eUnreadableData;
}
