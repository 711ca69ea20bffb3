// Required objects of the custom entities: the layers, line types and the
// settings object an entity depends on, filed as hard pointers so that the
// host keeps them and translates their ids.
#include "host/common/HOST_ObjectClasses.h"
#include "host/common/HOST_SettingsObject.h"
#include "clay/CLAY_Lists.h"
#include "CorvaldCadEntity.h"
#include "DrawingSettings.h"
#include "DoFuncData.h"
#include "Parking.h"
#include "Paths.h"
#include "Slots.h"
#include "EntityFunctions.h"
#include "host/common/HOST_Layers.h"
#include "kovex/kvdbsymtb.h"
#include "Styles.h"
#include <string>

namespace {
// The list grows by this many entries at a time.
constexpr size_t kGrowthStep = 8;
}  // namespace

int32_t swpaCorvaldGeneralEntity::AddRequiredObjectId(const KvDbObjectId& id) {
  assertWriteEnabled();
  if (id == layerId()) return -1;
  for (size_t i = 0; i < RequiredObjectIds.size(); ++i)
    if (RequiredObjectIds[i] == id) return static_cast<int32_t>(i + 1);
  if (RequiredObjectIds.size() == RequiredObjectIds.capacity())
    RequiredObjectIds.reserve(RequiredObjectIds.capacity() + kGrowthStep);
  RequiredObjectIds.push_back(id);
  return static_cast<int32_t>(RequiredObjectIds.size());
}

int32_t swpaCorvaldGeneralEntity::RemoveAllRequiredObjects() {
  assertWriteEnabled();
  RequiredObjectIds.clear();
  return 1;
}

int32_t swpaCorvaldGeneralEntity::GetRequiredObject(int32_t index, KvDbObjectId& id) const {
  if (index == -1) {
    id = layerId();
    return 1;
  }
  if (index <= 0) return -1;
  if (static_cast<size_t>(index) > RequiredObjectIds.size()) {
    id = KvDbObjectId{};
    return -1;
  }
  id = RequiredObjectIds[static_cast<size_t>(index) - 1];
  if (id.isNull()) id = layerId();
  return 1;
}

int32_t swpaCorvaldGeneralEntity::ContainsRequiredObject(const KvDbObjectId& id) const {
  for (const KvDbObjectId& held : RequiredObjectIds)
    if (held == id) return 1;
  return 0;
}

int32_t swpaCorvaldGeneralEntity::GetCountOfRequiredObjects() const {
  return static_cast<int32_t>(RequiredObjectIds.size());
}

namespace {

// The id of a table's record of that name, made (name only) when missing;
// null when the table cannot be opened or refuses the name.
template <typename Table, typename Record>
KvDbObjectId FindOrAddRecord(const KvDbObjectId& tableId, const std::u16string& name) {
  KvDbObjectId id;
  Table* table = nullptr;
  if (name.empty() || kvdbOpenObject(table, tableId, Kv::kForRead) != Kv::eOk) return id;
  if (table->getAt(name, id) != Kv::eOk && table->upgradeOpen() == Kv::eOk) {
    auto* record = new Record();
    if (record->setName(name) != Kv::eOk || table->add(id, record) != Kv::eOk) {
      delete record;
      id = KvDbObjectId{};
    } else {
      record->close();
    }
  }
  table->close();
  return id;
}

}  // namespace

// The settings object first, then the layers and line types of the
// components of the object's style that get layers of their own.
int32_t swpaCorvaldGeneralEntity::AddStandardRequiredObjects() {
  RemoveAllRequiredObjects();
  KvDbObjectId settingsId;
  DrawingSettings* settings = GetDrawingSettingsFromDatabase(database(), &settingsId);
  if (!settingsId.isNull()) AddRequiredObjectId(settingsId);
  KvDbDatabase* drawing = database();
  if (!drawing || !CoreRecord || !settings) return 1;
  ReportingStyle* style = nullptr;
  for (void* item = settings->ReportingStyles.Head; item && !style; item = HeaderOf(item)->Next) {
    auto* listed = static_cast<ReportingStyle*>(item);
    if (listed->ID == CoreRecord->HostData.ReportingStyleID || listed->TypeID == CoreRecord->Header.StructID)
      style = listed;
  }
  if (!style) return 1;
  auto layerName = ExternalFunctions ? reinterpret_cast<LayerNameHandlerFn>(ExternalFunctions->ElementLayerNameFunc)
                                     : nullptr;
  for (void* item = style->Attribs.Head; item; item = HeaderOf(item)->Next) {
    auto* attribute = static_cast<StyleAttrib*>(item);
    if (!(attribute->Flags & 1) || GetReportStyleAttribCreateLayerFlag(attribute->ID) != 1) continue;
    char16_t name[kLayerNameChars] = {};
    int32_t flag = 0;
    if (layerName && layerName(CoreRecord, attribute, name, &flag) == 1 && name[0]) {
      KvDbObjectId layer;
      KvDbLayerTable* table = nullptr;
      if (kvdbOpenObject(table, drawing->layerTableId(), Kv::kForRead) == Kv::eOk) {
        const bool found = table->getAt(name, layer) == Kv::eOk;
        table->close();
        if (!found) CreateLayerFromStyle(drawing, CoreRecord, 0, style, attribute, name, layer);
        if (!layer.isNull()) AddRequiredObjectId(layer);
      }
    }
    if (attribute->AttribFlags & kAttribFlagsLineType) continue;
    char16_t description[521] = {};
    if (attribute->LineType)
      GetLineTypeDescription(attribute->LineType, description, static_cast<int32_t>(sizeof description));
    const std::u16string lineTypeName = attribute->LineType ? std::u16string(description) : u"CONTINUOUS";
    const KvDbObjectId lineType =
        FindOrAddRecord<KvDbLinetypeTable, KvDbLinetypeTableRecord>(drawing->linetypeTableId(), lineTypeName);
    if (!lineType.isNull()) AddRequiredObjectId(lineType);
  }
  return 1;
}

namespace {

// The line type an attribute block draws with: its record's host name, or
// "CONTINUOUS" when it has none.
std::u16string BlockLineTypeName(const LineTypeDetails* lineType) {
  if (!lineType) return u"CONTINUOUS";
  char16_t description[521] = {};
  GetLineTypeDescription(lineType, description, static_cast<int32_t>(sizeof description));
  return description;
}

}  // namespace

int32_t swpaParkingData::SetLayerAndLineTypeHardObjectPoiuters(DoFuncData* context,
                                                              const NamedEntityAttribDetails* block) {
  KvDbDatabase* drawing = database();
  if (!context || !block || !drawing) return 1;
  // The block as the row's drawer makes it current, so that the name is the
  // one its elements are drawn on.
  EntityAttribDetails attributes = block->Attributes;
  attributes.AttribType = block->Type;
  attributes.OwnerRecord = CoreRecord;
  context->CurrentAttributes = &attributes;
  char16_t name[kLayerNameChars] = {};
  cvdGetLayerName(context, name);
  name[kLayerNameChars - 1] = u'\0';
  const KvDbObjectId layer = FindOrAddRecord<KvDbLayerTable, KvDbLayerTableRecord>(drawing->layerTableId(), name);
  if (!layer.isNull()) AddRequiredObjectId(layer);
  const KvDbObjectId lineType = FindOrAddRecord<KvDbLinetypeTable, KvDbLinetypeTableRecord>(
      drawing->linetypeTableId(), BlockLineTypeName(attributes.LineType));
  if (!lineType.isNull()) AddRequiredObjectId(lineType);
  context->CurrentAttributes = nullptr;
  return 1;
}

// The standard required objects, then the layer and line type of every
// attribute block of the row's parking standard: its twelve row elements,
// then those of its safety zones, bay markings and bay symbols in list order.
int32_t swpaParkingData::SetHardObjectPointers() {
  AddStandardRequiredObjects();
  ParkingRowDetails* row = Row();
  ParkingLayoutStandard* standard = row ? row->Standard : nullptr;
  if (!standard) return 1;
  DoFuncData context;
  context.CoreObject = row;
  for (const ParkingStandardAttribRow& element : kParkingStandardAttribs)
    SetLayerAndLineTypeHardObjectPoiuters(&context, element.Of(standard));
  for (void* item = standard->SafetyZones.Head; item; item = HeaderOf(item)->Next)
    SetLayerAndLineTypeHardObjectPoiuters(&context,
                                          &static_cast<ParkingLayoutStandardSafetyZone*>(item)->SafetyZoneAttribs);
  for (void* item = standard->BayMarkings.Head; item; item = HeaderOf(item)->Next) {
    auto* marking = static_cast<ParkingLayoutStandardBayMarking*>(item);
    for (const NamedEntityAttribDetails* block : {&marking->GlobalAttribs, &marking->SidelineAttribs,
                                                  &marking->BaselineAttribs, &marking->EntranceLineAttribs,
                                                  &marking->TBarAttribs})
      SetLayerAndLineTypeHardObjectPoiuters(&context, block);
  }
  for (void* item = standard->BaySymbols.Head; item; item = HeaderOf(item)->Next) {
    auto* symbol = static_cast<ParkingLayoutStandardBaySymbol*>(item);
    SetLayerAndLineTypeHardObjectPoiuters(&context, &symbol->SymbolAttribs);
    SetLayerAndLineTypeHardObjectPoiuters(&context, &symbol->TextAttribs);
  }
  return 1;
}

namespace {

// Whether the record itself holds a use of its settings, which it gives back
// when it is dropped: every kind's record does, a parking row's only when it
// took one.
bool RecordHoldsItsSettings(const CorvaldCadEntity* record) {
  if (record->Header.StructID == kStructIdParkingRowDetails)
    return reinterpret_cast<const ParkingRowDetails*>(record)->HoldsSettings != 0;
  return true;
}

}  // namespace

// A record copied or read into another drawing moves to that drawing's
// settings: out of the old settings' object list (releasing the object's
// reference of them) and into the new ones'.
int32_t swpaCorvaldGeneralEntity::CheckIfChangedDrawing() {
  assertWriteEnabled();
  GetDrawingSettingsFromDatabase(nullptr, nullptr);
  KvDbDatabase* drawing = database();
  DrawingSettings* old = CoreRecord ? CoreRecord->HostData.DrawingSettings : nullptr;
  if (!drawing || !old || old->OwnerDatabase == drawing) return 1;
  DrawingSettings* fresh = AllocateDrawingSettings(drawing, 1);
  if (!fresh) return 1;
  RemoveFromList(CoreRecord);
  // The record's own use moves along: left behind, the old drawing's
  // settings would never be freed, and dropping the record would give the
  // new drawing's settings back one use they never gave it.
  if (RecordHoldsItsSettings(CoreRecord)) {
    ReleaseDrawingSettings(&old);
    AllocateDrawingSettings(drawing, 1);
  }
  CoreRecord->HostData.DrawingSettings = fresh;
  AddToLList(CoreRecord, &fresh->Objects);
  // The object's own reference (the old settings' last holder may be it).
  ReleaseHeldSettings();
  HeldSettings = fresh;
  return 1;
}
