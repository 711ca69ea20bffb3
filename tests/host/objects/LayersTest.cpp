// Layer names from the drawing's template, line types found or loaded, and
// the drawing's layers listed into its settings.
#include <functional>
#include <memory>
#include <string>

#include "AirportStands.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Registry.h"
#include "clay/CLAY_Text.h"
#include "EntityFunctions.h"
#include "DoFuncData.h"
#include "Styles.h"
#include "DrawingSettings.h"
#include "host/common/HOST_Layers.h"
#include "host/common/HOST_ObjectClasses.h"
#include "host/common/HOST_ObjectIds.h"
#include "Junctions.h"
#include "kovex/kvdbsymtb.h"
#include "LineDetails.h"
#include "ObjectsTestSupport.h"
#include "Parking.h"
#include "Paths.h"
#include "Slots.h"

namespace objects_test {
namespace {

TEST(VehicleLayerNames, WordsAreCapitalisedAndCutWhole) {
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"Tipper 10m", u"Tipper10M"},
      {u"hgv-abc", u"HGV-ABC"},
      {u"Car (large)", u"Car"},
      {u"Refuse truck 2-axle", u"RefuseTruck2-AXLE"},
      {u"abcdefghijklmnopqrstuvwxy", u""},
      {u"abcdefghijklmnopqr Long", u"Abcdefghijklmnopqr"},
      {u"Abc\u00e9n", u"AbcN"},
      {u"bus/coach_12.5", u"BusCoach12.5"},
      // At the 20-character bound: a word that ends on it stays, one more
      // letter takes the whole word away, as does a "." after a word that
      // just reached the bound.
      {u"abcdefghijklmnopqrst", u"Abcdefghijklmnopqrst"},
      {u"abcdefghijklmnopqrstu", u""},
      {u"abcdefghijklmnopqrs x.", u"Abcdefghijklmnopqrs"},
      {u"abcdefghijklmnopqrs 1", u"Abcdefghijklmnopqrs1"},
  };
  for (const auto& [name, cleaned] : cases) EXPECT_EQ(CleanVehicleName(name), cleaned) << std::string(name.begin(), name.end());
}

class LayersTest : public ObjectsTest {};

TEST_F(LayersTest, TheTemplateTakesTheObjectsNumberAndVehicle) {
  DrawingSettings* settings = SettingsOf(db_);
  ASSERT_NE(settings, nullptr);
  SpineVehicle vehicle{};
  CopyText(vehicle.VehicleName, kSpineTextChars, u"Refuse truck 2-axle");
  PathHeader path{};
  path.Header.StructID = kStructIdPathHeader;
  path.HostData.DrawingSettings = settings;
  path.SpineVehicle = &vehicle;
  struct Case {
    const char16_t* pattern;
    int32_t number;
    bool withObject;
    const char16_t* name;
  };
  const Case cases[] = {
      {u"SWP#", 7, true, u"SWP07"},     {u"SWP#", 1, true, u"SWP01"},  {u"SWP#", 123, true, u"SWP123"},
      {u"SWP#", -1, true, u"SWP-01"},   {u"##$$", 7, true, u"#$"},     {u"SWP-$", 1, true, u"SWP-RefuseTruck2-AXLE"},
      {u"SWP#$", 3, false, u"SWP#$"},   {u"%s%n#", 2, true, u"%s%n02"},
  };
  for (const Case& c : cases) {
    CopyText(settings->CorvaldPathBaseLayerName, kDrawingSettingsNameChars, c.pattern);
    path.HostData.ID = c.number;
    char16_t name[kLayerNameChars];
    EXPECT_EQ(GetUserDefinedPathLayerNamePrefix(settings,
                                                c.withObject ? reinterpret_cast<CorvaldCadEntity*>(&path) : nullptr,
                                                name),
              1);
    EXPECT_EQ(std::u16string(name), c.name);
  }
  EXPECT_EQ(LegalLayerName(u"a`,:;=?*<>/\\|'\"b"), u"ab");
  EXPECT_EQ(LegalLayerName(u"<>|"), u"0");
}

TEST_F(LayersTest, AMissingLineTypeIsLoadedFromTheHostsFileOnlyWhenAllowed) {
  const KvDbObjectId pathId = AddPath(db_);
  swpaPathData* entity = nullptr;
  ASSERT_EQ(kvdbOpenObject(entity, pathId, Kv::kForRead), Kv::eOk);
  CorvaldCadEntity* record = entity->CoreRecord;
  entity->close();
  LineTypeDetails dashed{};
  CopyText(dashed.Name, kLineTypeNameChars, u"DASHED");
  KvDbObjectId continuous;
  ASSERT_EQ(db_->linetypeTable().getAt(u"CONTINUOUS", continuous), Kv::eOk);

  KvDbObjectId id;
  EXPECT_EQ(SetLineTypeID(record, &dashed, id, 0), 1);
  EXPECT_EQ(id, continuous);
  EXPECT_FALSE(db_->linetypeTable().has(u"DASHED"));
  EXPECT_EQ(SetLineTypeID(record, &dashed, id, 1), 1);
  KvDbObjectId loaded;
  ASSERT_EQ(db_->linetypeTable().getAt(u"DASHED", loaded), Kv::eOk);
  EXPECT_EQ(id, loaded);
  EXPECT_EQ(SetLineTypeID(record, nullptr, id, 0), 1);
  EXPECT_EQ(id, continuous);
  EXPECT_EQ(SetLineTypeID(nullptr, &dashed, id, 1), -1);
  EXPECT_TRUE(id.isNull());
}

TEST_F(LayersTest, TheDrawingsLayersAreListedWithLongNamesCut) {
  DrawingSettings* settings = SettingsOf(db_);
  ASSERT_NE(settings, nullptr);
  const std::u16string longName(300, u'L');
  KvDbLayerTable* table = nullptr;
  ASSERT_EQ(kvdbOpenObject(table, db_->layerTableId(), Kv::kForWrite), Kv::eOk);
  ASSERT_TRUE(table->add(u"Kerbs"));
  ASSERT_TRUE(table->add(longName));
  table->close();
  EXPECT_EQ(GetLoadedLayers(settings), 1);
  std::vector<std::u16string> names;
  for (void* item = settings->Layers.Head; item; item = HeaderOf(item)->Next)
    names.push_back(static_cast<LayerDetails*>(item)->Name);
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[0], u"0");
  EXPECT_EQ(names[1], u"Kerbs");
  EXPECT_EQ(names[2], longName.substr(0, 259));
  // A second listing replaces the first.
  EXPECT_EQ(GetLoadedLayers(settings), 1);
  int32_t count = 0;
  for (void* item = settings->Layers.Head; item; item = HeaderOf(item)->Next) ++count;
  EXPECT_EQ(count, 3);
  // Settings whose drawing cannot be had keep the layers listed before.
  void* const drawing = settings->ParentDatabase;
  int notADrawing = 0;
  settings->ParentDatabase = &notADrawing;
  EXPECT_EQ(GetLoadedLayers(settings), -1);
  settings->ParentDatabase = drawing;
  EXPECT_EQ(CountLListElements(&settings->Layers), 3);
  ASSERT_NE(settings->Layers.Head, nullptr);
  EXPECT_EQ(std::u16string(static_cast<LayerDetails*>(settings->Layers.Head)->Name), u"0");
}

}  // namespace
}  // namespace objects_test

namespace objects_test {
namespace {

// An entity that names its elements' layer itself and looks its layers and
// line types up as every kind but the path does.
class NamingPath : public swpaPathData {
 public:
  void cvdGetLayerName(DoFuncData*, char16_t* layerName) override { CopyText(layerName, kLayerNameChars, u"Kerbs"); }
  int32_t GetLayerID(DoFuncData* context, KvDbObjectId& id) override {
    return swpaCorvaldGeneralEntity::GetLayerID(context, id);
  }
  int32_t GetLineTypeID(DoFuncData* context, KvDbObjectId& id) override {
    return swpaCorvaldGeneralEntity::GetLineTypeID(context, id);
  }
};

TEST_F(LayersTest, ARequiredIdThatIsNoLongerALayerFallsBackToTheName) {
  KvDbLayerTable* table = nullptr;
  ASSERT_EQ(kvdbOpenObject(table, db_->layerTableId(), Kv::kForWrite), Kv::eOk);
  ASSERT_TRUE(table->add(u"Kerbs"));
  KvDbObjectId kerbs;
  table->getAt(u"Kerbs", kerbs);
  table->close();
  auto* path = new NamingPath();
  AppendToModelSpace(db_, path);
  ASSERT_EQ(path->CreatePathDataInDrawing(0, 0, db_), 1);
  // The settings object stands where a layer was required.
  const int32_t index = path->AddRequiredObjectId(path->RequiredObjectIds.empty() ? db_->layerTableId()
                                                                                   : path->RequiredObjectIds[0]);
  EntityAttribDetails attributes{};
  attributes.LayerNumber = index;
  DoFuncData context;
  context.CurrentAttributes = &attributes;
  KvDbObjectId id;
  EXPECT_EQ(path->GetLayerID(&context, id), 1);
  EXPECT_EQ(id, kerbs);
  EXPECT_EQ(attributes.LayerNumber, 0);

  // A line type of a reference drawing carries the reference's name.
  DrawingSettings* settings = SettingsOf(db_);
  settings->XRefLayerNames = 1;
  CopyText(settings->XRefName, kDrawingSettingsPathChars, u"Site");
  ASSERT_TRUE(db_->linetypeTable().has(u"CONTINUOUS"));
  KvDbLinetypeTable* types = nullptr;
  ASSERT_EQ(kvdbOpenObject(types, db_->linetypeTableId(), Kv::kForWrite), Kv::eOk);
  ASSERT_TRUE(types->add(u"Site|DASHED"));
  ASSERT_TRUE(types->add(u"DASHED"));
  types->close();
  KvDbObjectId qualified, continuous;
  db_->linetypeTable().getAt(u"Site|DASHED", qualified);
  db_->linetypeTable().getAt(u"CONTINUOUS", continuous);
  LineTypeDetails dashed{};
  CopyText(dashed.Name, kLineTypeNameChars, u"DASHED");
  attributes.LineType = &dashed;
  context.Settings = settings;
  // The settings object is no line type either: the entry is dropped.
  attributes.LineTypeNumber = index;
  EXPECT_EQ(path->GetLineTypeID(&context, id), 1);
  EXPECT_EQ(id, qualified);
  EXPECT_EQ(attributes.LineTypeNumber, 0);
  attributes.LineType = nullptr;
  EXPECT_EQ(path->GetLineTypeID(&context, id), 1);
  EXPECT_EQ(id, continuous);
  settings->XRefLayerNames = 0;
  path->close();
}

TEST_F(LayersTest, ARecordMovesToTheSettingsOfItsNewDrawing) {
  const KvDbObjectId pathId = AddPath(db_);
  swpaPathData* path = nullptr;
  ASSERT_EQ(kvdbOpenObject(path, pathId, Kv::kForWrite), Kv::eOk);
  DrawingSettings* first = SettingsOf(db_);
  ASSERT_EQ(path->CoreRecord->HostData.DrawingSettings, first);
  KvDbDatabase* other = NewDrawing(false);
  // The object's copy is filed into the other drawing; its record still
  // belongs to the first drawing's settings until it is checked.
  auto* copy = static_cast<swpaPathData*>(path->clone());
  path->close();
  ASSERT_NE(copy, nullptr);
  AppendToModelSpace(other, copy);
  if (copy->CoreRecord && copy->CoreRecord->HostData.DrawingSettings != SettingsOf(other)) {
    EXPECT_EQ(copy->CheckIfChangedDrawing(), 1);
  }
  ASSERT_NE(copy->CoreRecord, nullptr);
  EXPECT_EQ(copy->CoreRecord->HostData.DrawingSettings, SettingsOf(other));
  EXPECT_EQ(HeaderOf(copy->CoreRecord)->Owner, &SettingsOf(other)->Objects);
  copy->close();
}

// A copy of any kind filed into another drawing takes every use of the old
// drawing's settings that it holds (its record's and its own) to the new
// drawing's settings: the old ones are left with the users they had before
// the copy was made, and erasing the copy gives the new ones back exactly
// what it took.
TEST_F(LayersTest, EveryKindTakesItsUsesOfTheSettingsToItsNewDrawing) {
  DrawingSettings* first = SettingsOf(db_);
  KvDbDatabase* other = NewDrawing(false);
  DrawingSettings* second = SettingsOf(other);
  const auto holding = [](swpaCorvaldGeneralEntity* entity, void* record) {
    entity->CoreRecord = static_cast<CorvaldCadEntity*>(record);
    return entity;
  };
  struct Case {
    const char* name;
    std::function<swpaCorvaldGeneralEntity*()> source;  // an object holding a record of the first drawing
  };
  const Case cases[] = {
      {"path",
       [&] {
         PathHeader* path = nullptr;
         CreatePath(0, 0, 0.0, 0, first, &path);
         return holding(new swpaPathData(), path);
       }},
      {"parking row",
       [&] {
         ParkingRowDetails* row = nullptr;
         CreateParkingRow(0, first, &row);
         return holding(new swpaParkingData(), row);
       }},
      {"airport stand",
       [&] {
         AirportStand* stand = nullptr;
         CreateAirportStand(0, first, &stand);
         return holding(new swpaAirportStand(), stand);
       }},
      {"junction",
       [&] {
         CorvaldCadEntity* junction = nullptr;
         CreateJunction(0, first, &junction, kJunctionKindIntersection, nullptr);
         return holding(new swpaJunction(), junction);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<swpaCorvaldGeneralEntity> source(c.source());
    ASSERT_NE(source->CoreRecord, nullptr);
    const int32_t firstUsers = first->UsedCounter, secondUsers = second->UsedCounter;
    auto* copy = swpaCorvaldGeneralEntity::cast(static_cast<KvRxObject*>(source->clone()));
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->CoreRecord, nullptr);
    const int32_t copyUses = first->UsedCounter - firstUsers;
    AppendToModelSpace(other, copy);
    const KvDbObjectId id = copy->objectId();
    EXPECT_EQ(copy->CheckIfChangedDrawing(), 1);
    EXPECT_EQ(copy->CoreRecord->HostData.DrawingSettings, second);
    EXPECT_EQ(HeaderOf(copy->CoreRecord)->Owner, &second->Objects);
    EXPECT_EQ(first->UsedCounter, firstUsers);
    copy->close();
    // Erased with fewer uses than it gives back, the copy would free the
    // settings that the other drawing still shows.
    ASSERT_EQ(second->UsedCounter, secondUsers + copyUses);
    EXPECT_TRUE(other->eraseObject(id));
    EXPECT_EQ(second->UsedCounter, secondUsers);
  }
}

}  // namespace
}  // namespace objects_test

namespace objects_test {
namespace {

int32_t KerbLayerName(void*, StyleAttrib* attribute, char16_t* layerName, int32_t*) {
  CopyText(layerName, kLayerNameChars, attribute ? u"Stand-Kerbs" : u"Stand");
  return 1;
}

TEST_F(LayersTest, AStylesMissingLayersAndLineTypesAreMadeAndRequired) {
  const KvDbObjectId pathId = AddPath(db_);
  swpaPathData* path = nullptr;
  ASSERT_EQ(kvdbOpenObject(path, pathId, Kv::kForWrite), Kv::eOk);
  DwgExternalEntityFunctions functions{};
  functions.ElementLayerNameFunc = reinterpret_cast<EntityHandlerFn>(KerbLayerName);
  path->ExternalFunctions = &functions;
  DrawingSettings* settings = SettingsOf(db_);
  auto* style = AllocateRecord<ReportingStyle>(750, "LayersTest", __LINE__);
  style->TypeID = kStructIdPathHeader;
  style->ID = 4000;
  auto* component = AllocateRecord<StyleAttrib>(751, "LayersTest", __LINE__);
  component->ID = 10000;  // a component with a layer of its own
  component->Flags = 1;
  LineTypeDetails onlyHere{};
  CopyText(onlyHere.Name, kLineTypeNameChars, u"KERBDASH");
  component->LineType = &onlyHere;
  // The style's own component of that layer name gives the layer's looks.
  auto* named = AllocateRecord<StyleAttrib>(751, "LayersTest", __LINE__);
  named->ID = -1;
  named->Flags = 1;
  named->RGB = 0x00FF8000;  // blue 0xFF, green 0x80, red 0
  AddToLList(named, &style->Attribs);
  AddToLList(component, &style->Attribs);
  AddToLList(style, &settings->ReportingStyles);

  EXPECT_EQ(path->AddStandardRequiredObjects(), 1);
  KvDbObjectId layer, lineType;
  KvDbLayerTable* table = nullptr;
  ASSERT_EQ(kvdbOpenObject(table, db_->layerTableId(), Kv::kForRead), Kv::eOk);
  ASSERT_EQ(table->getAt(u"Stand-Kerbs", layer), Kv::eOk);
  table->close();
  ASSERT_EQ(db_->linetypeTable().getAt(u"KERBDASH", lineType), Kv::eOk);
  KvDbLinetypeTableRecord* madeLineType = nullptr;
  ASSERT_EQ(kvdbOpenObject(madeLineType, lineType, Kv::kForRead), Kv::eOk);
  EXPECT_EQ(madeLineType->numDashes(), 0);  // a record of only that name
  madeLineType->close();
  EXPECT_EQ(path->ContainsRequiredObject(layer), 1);
  EXPECT_EQ(path->ContainsRequiredObject(lineType), 1);
  EXPECT_EQ(path->GetCountOfRequiredObjects(), 3);  // the settings object first
  KvDbLayerTableRecord* record = nullptr;
  ASSERT_EQ(kvdbOpenObject(record, layer, Kv::kForRead), Kv::eOk);
  EXPECT_EQ(record->color(), KvCmColor::fromRgb(0x00, 0x80, 0xFF));
  EXPECT_EQ(record->lineWeight(), -3);
  EXPECT_FALSE(record->isOff());
  record->close();

  // Either line-type mode bit keeps the component's line type out (the
  // line-type-scale bits do not); a component without a line-type record
  // requires CONTINUOUS.
  struct LineTypeCase {
    const char* name;
    int16_t attribFlags;
    LineTypeDetails* lineType;
    KvDbObjectId required;  // null: no line type required
  };
  const LineTypeCase lineTypeCases[] = {
      {"line-type bit 0x10", 0x10, &onlyHere, KvDbObjectId{}},
      {"line-type bit 0x20", 0x20, &onlyHere, KvDbObjectId{}},
      {"line-type-scale bits", 0x0C, &onlyHere, lineType},
      {"no line-type record", 0, nullptr, db_->continuousLinetype()},
  };
  for (const LineTypeCase& c : lineTypeCases) {
    SCOPED_TRACE(c.name);
    component->AttribFlags = c.attribFlags;
    component->LineType = c.lineType;
    EXPECT_EQ(path->AddStandardRequiredObjects(), 1);
    EXPECT_EQ(path->ContainsRequiredObject(layer), 1);
    EXPECT_EQ(path->GetCountOfRequiredObjects(), c.required.isNull() ? 2 : 3);
    if (!c.required.isNull()) {
      EXPECT_EQ(path->ContainsRequiredObject(c.required), 1);
    }
  }
  component->AttribFlags = 0;
  component->LineType = &onlyHere;

  // A component that is not drawn gives an off layer unless it is the base.
  named->Flags = 0;
  KvDbObjectId off;
  EXPECT_EQ(CreateLayerFromStyle(db_, path->CoreRecord, 0, style, component, u"Hidden", off), 1);
  ASSERT_EQ(kvdbOpenObject(record, off, Kv::kForRead), Kv::eOk);
  EXPECT_TRUE(record->isOff());
  record->close();
  KvDbObjectId refused;
  EXPECT_EQ(CreateLayerFromStyle(db_, path->CoreRecord, 1, style, component, u"a|b", refused), 1);
  EXPECT_TRUE(refused.isNull());
  path->ExternalFunctions = nullptr;
  path->close();
}

// The layers an object's kind names: its base layer and one per component.
std::u16string kindLayer;
int32_t KindLayerName(void*, StyleAttrib* attribute, char16_t* layerName, int32_t*) {
  CopyText(layerName, kLayerNameChars, attribute ? kindLayer + u"-Kerbs" : kindLayer);
  return 1;
}
int32_t entityRefreshes = 0;
int32_t CountRefresh(void*) { return ++entityRefreshes, 1; }

TEST_F(LayersTest, MakingAnObjectsMissingLayersRefreshesTheEntityThatShowsIt) {
  const KvDbObjectId pathId = AddPath(db_);
  swpaPathData* entity = nullptr;
  ASSERT_EQ(kvdbOpenObject(entity, pathId, Kv::kForRead), Kv::eOk);
  CorvaldCadEntity* record = entity->CoreRecord;
  entity->close();
  ASSERT_NE(record, nullptr);
  DwgExternalEntityFunctions* kind = RegisterEntityKind(900, kStructIdPathHeader, 0, __FILE__, __LINE__);
  ASSERT_NE(kind, nullptr);
  const EntityHandlerFn before = kind->ElementLayerNameFunc;
  kind->ElementLayerNameFunc = reinterpret_cast<EntityHandlerFn>(KindLayerName);
  StoreSlot<slot::SaveCorvaldCadEntityToDrawing>(Settings, CountRefresh);
  entityRefreshes = 0;
  auto* style = AllocateRecord<ReportingStyle>(750, "LayersTest", __LINE__);
  style->TypeID = kStructIdPathHeader;
  auto* component = AllocateRecord<StyleAttrib>(751, "LayersTest", __LINE__);
  component->ID = 10000;  // a component with a layer of its own
  component->Flags = 1;
  AddToLList(component, &style->Attribs);
  AddToLList(style, &SettingsOf(db_)->ReportingStyles);
  record->HostData.ReportingStyle = style;
  const auto hasLayer = [this](const std::u16string& name) {
    KvDbLayerTable* table = nullptr;
    if (kvdbOpenObject(table, db_->layerTableId(), Kv::kForRead) != Kv::eOk) return false;
    const bool has = table->has(name);
    table->close();
    return has;
  };

  // Shown by its entity: making the two layers refreshes it once.
  SetCADObjectIdfromObjectId(&record->HostData.OwningEntityId, pathId);
  kindLayer = u"Row";
  EXPECT_EQ(ValidateCorvaldCadEntityLayers(record), 1);
  EXPECT_TRUE(hasLayer(u"Row"));
  EXPECT_TRUE(hasLayer(u"Row-Kerbs"));
  EXPECT_EQ(entityRefreshes, 1);
  // Every layer there already: nothing is made, nothing refreshed.
  EXPECT_EQ(ValidateCorvaldCadEntityLayers(record), 1);
  EXPECT_EQ(entityRefreshes, 1);
  // A record that no entity shows yet gets its layers but no entity.
  record->HostData.OwningEntityId = CADObjectIdentifier{};
  kindLayer = u"Loose";
  EXPECT_EQ(ValidateCorvaldCadEntityLayers(record), 1);
  EXPECT_TRUE(hasLayer(u"Loose-Kerbs"));
  EXPECT_EQ(entityRefreshes, 1);
  // A component that is not drawn gets no layer; the base layer still comes.
  component->Flags = 0;
  kindLayer = u"Hidden";
  EXPECT_EQ(ValidateCorvaldCadEntityLayers(record), 1);
  EXPECT_TRUE(hasLayer(u"Hidden"));
  EXPECT_FALSE(hasLayer(u"Hidden-Kerbs"));

  record->HostData.ReportingStyle = nullptr;
  kind->ElementLayerNameFunc = before;
}

}  // namespace
}  // namespace objects_test

namespace objects_test {
namespace {

TEST_F(LayersTest, APathsBaseLayerFollowsTheConvention) {
  const KvDbObjectId pathId = AddPath(db_);
  swpaPathData* path = nullptr;
  ASSERT_EQ(kvdbOpenObject(path, pathId, Kv::kForWrite), Kv::eOk);
  PathHeader* record = path->Path();
  CopyText(SettingsOf(db_)->CorvaldPathBaseLayerName, kDrawingSettingsNameChars, u"SWP#");
  record->HostData.ID = 4;
  const std::pair<int16_t, std::u16string> cases[] = {
      {1, u"SWP04"}, {3, u"SWP04"}, {4, u"SWP04"}, {2, u"V070PX$xxGBSWP04"}, {0, path->layer()}, {-2, path->layer()},
      {5, u""},
  };
  for (const auto& [convention, name] : cases) {
    record->HostData.LayeringConvention = convention;
    char16_t buffer[kLayerNameChars];
    EXPECT_EQ(std::u16string(GetPathLayerName(record, path, buffer)), name) << convention;
  }
  record->HostData.LayeringConvention = 1;
  KvDbObjectId made, zero;
  EXPECT_EQ(CreatePathLayer(record, path, made, u"<|>"), 1);
  KvDbLayerTable* table = nullptr;
  ASSERT_EQ(kvdbOpenObject(table, db_->layerTableId(), Kv::kForRead), Kv::eOk);
  table->getAt(u"0", zero);
  table->close();
  EXPECT_EQ(made, zero);
  EXPECT_EQ(CreatePathLayer(record, path, made, u"Path:One"), 1);
  ASSERT_EQ(kvdbOpenObject(table, db_->layerTableId(), Kv::kForRead), Kv::eOk);
  EXPECT_TRUE(table->has(u"PathOne"));
  table->close();
  record->HostData.LayeringConvention = 5;
  EXPECT_EQ(CreatePathLayer(record, path, made, u"Any"), -1);
  path->close();
}

}  // namespace
}  // namespace objects_test

namespace objects_test {
namespace {

// A parking row requires, besides its style's objects, the layer and line
// type of every attribute block of its standard: the twelve row elements,
// then each safety zone's, each bay marking's five and each bay symbol's two
// blocks. Under the row layering convention 1 the twenty element numbers
// name nineteen layers (row definition and lot boundary lines share one);
// every block draws CONTINUOUS except the wheel stops, whose line type the
// drawing lacks and gets as a record of only that name.
TEST_F(LayersTest, AParkingRowRequiresTheLayersAndLineTypesOfItsStandard) {
  DrawingSettings* settings = SettingsOf(db_);
  auto* standard = AllocateRecord<ParkingLayoutStandard>(kStructIdParkingLayoutStandard, "LayersTest", __LINE__);
  ASSERT_NE(standard, nullptr);
  for (const ParkingStandardAttribRow& element : kParkingStandardAttribs) element.Of(standard)->Type = element.Element;
  LineTypeDetails wheelStops{};
  CopyText(wheelStops.Name, kLineTypeNameChars, u"STOPDASH");
  standard->WheelStopAttribs.Attributes.LineType = &wheelStops;
  auto* zone = AllocateRecord<ParkingLayoutStandardSafetyZone>(kStructIdParkingLayoutStandardSafetyZone, "LayersTest",
                                                               __LINE__);
  zone->SafetyZoneAttribs.Type = 1;
  AddToLList(zone, &standard->SafetyZones);
  auto* marking = AllocateRecord<ParkingLayoutStandardBayMarking>(kStructIdParkingLayoutStandardBayMarking,
                                                                  "LayersTest", __LINE__);
  marking->GlobalAttribs.Type = 2;
  marking->SidelineAttribs.Type = 3;
  marking->BaselineAttribs.Type = 4;
  marking->EntranceLineAttribs.Type = 5;
  marking->TBarAttribs.Type = 6;
  AddToLList(marking, &standard->BayMarkings);
  auto* symbol = AllocateRecord<ParkingLayoutStandardBaySymbol>(kStructIdParkingLayoutStandardBaySymbol, "LayersTest",
                                                                __LINE__);
  symbol->SymbolAttribs.Type = 7;
  symbol->TextAttribs.Type = 8;
  AddToLList(symbol, &standard->BaySymbols);

  auto* row = new swpaParkingData();
  AppendToModelSpace(db_, row);
  ParkingRowDetails* record = nullptr;
  ASSERT_EQ(CreateParkingRow(0, settings, &record), 1);
  record->HostData.LayeringConvention = 1;
  record->Standard = standard;
  row->CoreRecord = reinterpret_cast<CorvaldCadEntity*>(record);
  EXPECT_FALSE(db_->linetypeTable().has(u"STOPDASH"));

  EXPECT_EQ(row->SetHardObjectPointers(), 1);
  const char16_t* layers[] = {u"BaySafetyZones",     u"Bays",           u"BaySidelines",     u"BayBaselines",
                              u"BayEntranceLines",   u"BayTBars",       u"BaySymbols",       u"BayText",
                              u"RowFlowDirection",   u"RowAisleWidthLines", u"RowDefinitionLines", u"BayNumbers",
                              u"BayKerbNumbers",     u"BayWheelStops",  u"BayPrivacyPosts",  u"BaySafetyPosts",
                              u"BayParkingMeters",   u"RowEndIslands",  u"RowBendIslands"};
  KvDbLayerTable* table = nullptr;
  ASSERT_EQ(kvdbOpenObject(table, db_->layerTableId(), Kv::kForRead), Kv::eOk);
  for (const char16_t* name : layers) {
    const std::u16string wide = name;
    SCOPED_TRACE(std::string(wide.begin(), wide.end()));
    KvDbObjectId layer;
    ASSERT_EQ(table->getAt(name, layer), Kv::eOk);
    EXPECT_EQ(row->ContainsRequiredObject(layer), 1);
  }
  table->close();
  KvDbObjectId continuous, stops, settingsId;
  ASSERT_EQ(db_->linetypeTable().getAt(u"CONTINUOUS", continuous), Kv::eOk);
  ASSERT_EQ(db_->linetypeTable().getAt(u"STOPDASH", stops), Kv::eOk);
  EXPECT_EQ(row->ContainsRequiredObject(continuous), 1);
  EXPECT_EQ(row->ContainsRequiredObject(stops), 1);
  KvDbLinetypeTableRecord* made = nullptr;
  ASSERT_EQ(kvdbOpenObject(made, stops, Kv::kForRead), Kv::eOk);
  EXPECT_EQ(made->numDashes(), 0);
  made->close();
  // The settings object first, nineteen layers and two line types.
  SettingsOf(db_, &settingsId);
  KvDbObjectId first;
  EXPECT_EQ(row->GetRequiredObject(1, first), 1);
  EXPECT_EQ(first, settingsId);
  EXPECT_EQ(row->GetCountOfRequiredObjects(), 22);

  record->Standard = nullptr;
  row->close();
  for (void* list : {static_cast<void*>(zone), static_cast<void*>(marking), static_cast<void*>(symbol)}) {
    RemoveFromList(list);
    ReleaseMemory(list, "LayersTest", __LINE__);
  }
  ReleaseMemory(standard, "LayersTest", __LINE__);
}

}  // namespace
}  // namespace objects_test

namespace objects_test {
namespace {

// The list holds each id once, in the order added, counted from 1; the
// entity's own layer is never held but answers index -1.
TEST_F(LayersTest, TheRequiredObjectListCountsFromOneAndStandsInForTheOwnLayer) {
  const KvDbObjectId pathId = AddPath(db_);
  swpaPathData* path = nullptr;
  ASSERT_EQ(kvdbOpenObject(path, pathId, Kv::kForWrite), Kv::eOk);
  EXPECT_EQ(path->RemoveAllRequiredObjects(), 1);
  EXPECT_EQ(path->AddRequiredObjectId(path->layerId()), -1);
  EXPECT_EQ(path->GetCountOfRequiredObjects(), 0);
  const KvDbObjectId continuous = db_->continuousLinetype();
  const KvDbObjectId byLayer = db_->byLayerLinetype();
  EXPECT_EQ(path->AddRequiredObjectId(continuous), 1);
  EXPECT_EQ(path->AddRequiredObjectId(byLayer), 2);
  EXPECT_EQ(path->AddRequiredObjectId(continuous), 1);
  EXPECT_EQ(path->AddRequiredObjectId(KvDbObjectId{}), 3);
  EXPECT_EQ(path->GetCountOfRequiredObjects(), 3);
  EXPECT_EQ(path->ContainsRequiredObject(byLayer), 1);
  EXPECT_EQ(path->ContainsRequiredObject(path->layerId()), 0);

  struct Case {
    int32_t index;
    int32_t result;
    KvDbObjectId out;  // what the id holds afterwards; it starts as byLayer
  };
  const Case cases[] = {
      {-1, 1, path->layerId()}, {0, -1, byLayer},           {1, 1, continuous},
      {2, 1, byLayer},          {3, 1, path->layerId()},    {4, -1, KvDbObjectId{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    KvDbObjectId id = byLayer;
    EXPECT_EQ(path->GetRequiredObject(c.index, id), c.result);
    EXPECT_EQ(id, c.out);
  }
  path->close();
}

}  // namespace
}  // namespace objects_test
