// The host entities of core objects: one made per object, refreshed or
// recorded for undo afterwards, put on the convention's layer and at the top
// of the draw order.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "DrawingSettings.h"
#include "EntityFunctions.h"
#include "ObjectsTestSupport.h"
#include "Parking.h"
#include "Paths.h"
#include "clay/CLAY_Registry.h"
#include "clay/CLAY_Text.h"
#include "clay/CLAY_sChar.h"
#include "host/common/HOST_CoreEntities.h"
#include "host/common/HOST_Layers.h"
#include "host/common/HOST_ObjectClasses.h"
#include "host/common/HOST_ObjectIds.h"
#include "kovex/kvdbents.h"
#include "kovex/kvdbsymtb.h"

namespace objects_test {
namespace {

int32_t layerChecks = 0;
int32_t maintained = 0;

// Stands in for the record check: a record is one of the five kinds when its
// header names itself and one of their struct ids.
CorvaldCadEntity* IsCoreRecord(void* record) {
  // The header is read before the kind is known, so the pointer must at least lead to a readable
  // header. Changing StructID alone is enough to make a record be turned down.
  auto* object = static_cast<CorvaldCadEntity*>(record);
  static const std::set<int32_t> kinds = {203, 1100, 1420, 1500, 1506};
  return object->Header.Self == record && kinds.count(object->Header.StructID) ? object : nullptr;
}
// The comma expression counts the call and then returns 1, whatever the count has reached.
int32_t CheckLayers(CorvaldCadEntity*) { return ++layerChecks, 1; }
int32_t Maintain(CorvaldCadEntity*, int32_t) { return ++maintained, 1; }
// Gives the same name for every path and ignores the settings. The caller's buffer must have room
// for kLayerNameChars characters.
char16_t* ConventionLayer(DrawingSettings*, PathHeader*, MainReport*, SubReport_Header*, void*, char16_t* name) {
  CopyText(name, kLayerNameChars, u"SWP01");
  return name;
}

class CoreEntitiesTest : public ObjectsTest {
 protected:
  void SetUp() override {
    ObjectsTest::SetUp();
    layerChecks = maintained = 0;
    StoreSlot<slot::VoidIsValidCorvaldCadEntity>(Settings, IsCoreRecord);
    StoreSlot<slot::ValidateCorvaldCadEntityLayers>(Settings, CheckLayers);
    StoreSlot<slot::MaintainControlledEntities>(Settings, Maintain);
    StoreSlot<slot::GetLayerName>(Settings, ConventionLayer);
    settings_ = SettingsOf(db_);
    ASSERT_NE(settings_, nullptr);
  }

  // A core path of the drawing that no entity shows yet.
  PathHeader* NewCorePath() {
    // A failed creation is only recorded by EXPECT and can leave the result null, so callers that
    // go on to dereference it assert it first.
    PathHeader* path = nullptr;
    EXPECT_EQ(CallService<slot::CreatePath>(0, 0, 0.0, 0, settings_, &path), 1);
    return path;
  }

  std::vector<KvDbObjectId> ModelSpace() {
    KvDbBlockTableRecord* model = nullptr;
    EXPECT_EQ(kvdbOpenObject(model, db_->modelSpaceId(), Kv::kForRead), Kv::eOk);
    std::vector<KvDbObjectId> ids = model->entityIds();
    model->close();
    return ids;
  }

  KvDbObjectId EntityOf(const PathHeader* path) {
    KvDbObjectId id;
    EXPECT_EQ(GetCADObjectId(&path->HostData.OwningEntityId, id), 1);
    return id;
  }

  // The table is asked for without creating it, so a drawing that has none gives an empty list
  // rather than a failure. MakeDrawOrderTable passes true to have it made.
  std::vector<KvDbObjectId> DrawOrder() {
    KvDbBlockTableRecord* model = nullptr;
    EXPECT_EQ(kvdbOpenObject(model, db_->modelSpaceId(), Kv::kForRead), Kv::eOk);
    KvDbSortentsTable* order = nullptr;
    std::vector<KvDbObjectId> ids;
    if (model->getSortentsTable(order, Kv::kForRead, false) == Kv::eOk) {
      order->getFullDrawOrder(ids);
      order->close();
    }
    model->close();
    return ids;
  }

  void MakeDrawOrderTable() {
    KvDbBlockTableRecord* model = nullptr;
    ASSERT_EQ(kvdbOpenObject(model, db_->modelSpaceId(), Kv::kForRead), Kv::eOk);
    KvDbSortentsTable* order = nullptr;
    ASSERT_EQ(model->getSortentsTable(order, Kv::kForWrite, true), Kv::eOk);
    order->close();
    model->close();
  }

  DrawingSettings* settings_ = nullptr;
};

TEST_F(CoreEntitiesTest, ANewObjectGetsOneEntityAndThenOnlyUndoRecords) {
  PathHeader* path = NewCorePath();
  ASSERT_NE(path, nullptr);
  CopyTosChar(__FILE__, __LINE__, &path->Graphics.LayerName, u"USERBASE");
  // A scale of 4 is set before the insert so that the new entity can be seen to take the drawing's
  // current linetype scale.
  db_->setCeltscale(4.0);
  EXPECT_EQ(CallService<slot::InsertCorvaldCadEntityIntoDwgOrSaveUndoData>(reinterpret_cast<CorvaldCadEntity*>(path)),
            1);
  ASSERT_EQ(ModelSpace().size(), 1u);
  const KvDbObjectId id = EntityOf(path);
  EXPECT_EQ(ModelSpace()[0], id);
  // The user's base layer name is given up for the convention's layer, made
  // because it was missing.
  EXPECT_EQ(path->Graphics.LayerName, nullptr);
  swpaPathData* entity = nullptr;
  ASSERT_EQ(kvdbOpenObject(entity, id, Kv::kForRead), Kv::eOk);
  EXPECT_EQ(entity->layer(), u"SWP01");
  EXPECT_EQ(entity->Path(), path);
  EXPECT_EQ(entity->linetypeId(), db_->byLayerLinetype());
  // Colour index 256 means ByLayer, matching the ByLayer linetype checked above.
  EXPECT_EQ(entity->colorIndex(), 256);
  EXPECT_EQ(entity->linetypeScale(), 4.0);
  entity->close();

  const int32_t groups = db_->undoGroupCount();
  db_->startUndoGroup();
  // The record already has an entity, so this second call must add nothing to model space, while
  // the undo group around it raises the group count by exactly one.
  EXPECT_EQ(CallService<slot::InsertCorvaldCadEntityIntoDwgOrSaveUndoData>(reinterpret_cast<CorvaldCadEntity*>(path)),
            1);
  db_->endUndoGroup();
  EXPECT_EQ(ModelSpace().size(), 1u);
  EXPECT_EQ(db_->undoGroupCount(), groups + 1);
  // The layers are checked once per call, on the insert and again on the undo record, whereas
  // controlled entities are not maintained in either.
  EXPECT_EQ(layerChecks, 2);
  EXPECT_EQ(maintained, 0);
}

// Each case saves a path, appends a line after it and saves the path again. With a table and the
// setting at 1 the path ends up last in the order, which is the top; with the setting at 0 the
// line stays there.
TEST_F(CoreEntitiesTest, ARefreshedEntityMovesToTheTopOfAnExistingDrawOrder) {
  struct Case {
    const char* name;
    bool table;
    int32_t force;
    bool onTop;
  };
  const Case cases[] = {
      {"draw-order table", true, 1, true},
      {"switched off", true, 0, false},
      {"no table", false, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KvDbDatabase* drawing = NewDrawing();
    // The helpers work on db_ and settings_, so both are pointed at the new drawing. A fresh
    // drawing for each case also keeps the expected order at two entities.
    db_ = drawing;
    settings_ = SettingsOf(db_);
    if (c.table) MakeDrawOrderTable();
    PathHeader* path = NewCorePath();
    ASSERT_EQ(CallService<slot::SaveCorvaldCadEntityToDrawing>(path), 1);
    auto* line = new KvDbLine({0, 0, 0}, {1, 0, 0});
    AppendToModelSpace(db_, line);
    line->close();
    Settings->ActiveSystemSettings.ForceEntitiesToTopOnUpdate = c.force;
    const int64_t redraws = db_->graphicsModifiedCount();
    // The first save is kept out of the result by counting from here: only the refresh has to add
    // one maintenance call and one redraw.
    const int32_t before = maintained;
    ASSERT_EQ(CallService<slot::SaveCorvaldCadEntityToDrawing>(path), 1);
    EXPECT_EQ(maintained, before + 1);
    EXPECT_EQ(db_->graphicsModifiedCount(), redraws + 1);
    const std::vector<KvDbObjectId> order = DrawOrder();
    if (c.table) {
      ASSERT_EQ(order.size(), 2u);
      EXPECT_EQ(order.back() == EntityOf(path), c.onTop);
    } else {
      EXPECT_TRUE(order.empty());
    }
    Settings->ActiveSystemSettings.ForceEntitiesToTopOnUpdate = 1;
  }
}

TEST_F(CoreEntitiesTest, AnEntityTheHostRefusesIsDeletedAndNamedNowhere) {
  PathHeader* path = NewCorePath();
  ASSERT_NE(path, nullptr);
  // Model space held open for write by someone else: the append fails.
  KvDbBlockTableRecord* model = nullptr;
  ASSERT_EQ(kvdbOpenObject(model, db_->modelSpaceId(), Kv::kForWrite), Kv::eOk);
  // The save returns 1 although the append fails, so the outcome has to be read from the owner
  // identifier and model space.
  EXPECT_EQ(CallService<slot::SaveCorvaldCadEntityToDrawing>(path), 1);
  // Model space must be closed before ModelSpace() below can open it for reading.
  model->close();
  EXPECT_EQ(path->HostData.OwningEntityId.Present, 0);
  EXPECT_TRUE(ModelSpace().empty());
  // The object is still the caller's to drop.
  EXPECT_EQ(CallService<slot::DropPath>(&path), 1);
}

TEST_F(CoreEntitiesTest, PointersThatAreNoCoreRecordsAreIgnored) {
  PathHeader* path = NewCorePath();
  ASSERT_NE(path, nullptr);
  // The header still names itself, so the struct id alone makes IsCoreRecord return null. All
  // three services then return 1 without adding an entity or reaching the layer check.
  path->Header.StructID = 205;  // a section's id
  EXPECT_EQ(CallService<slot::SaveCorvaldCadEntityToDrawing>(path), 1);
  EXPECT_EQ(CallService<slot::OpenCorvaldCadEntityForEdit>(path), 1);
  EXPECT_EQ(CallService<slot::InsertCorvaldCadEntityIntoDwgOrSaveUndoData>(reinterpret_cast<CorvaldCadEntity*>(path)),
            1);
  EXPECT_TRUE(ModelSpace().empty());
  EXPECT_EQ(layerChecks, 0);
  // The path's own id is put back before the record is dropped as a path.
  path->Header.StructID = 203;
  EXPECT_EQ(CallService<slot::DropPath>(&path), 1);
}


// The layer-name entry of a parking row's kind names the layer of its new
// entity.
const char16_t* rowLayerName = nullptr;
// A plain function pointer carries no state, so the name comes from rowLayerName, which the loop
// sets before each save.
int32_t KindLayer(void*, StyleAttrib*, char16_t* name, int32_t*) {
  CopyText(name, kLayerNameChars, rowLayerName);
  return 1;
}

TEST_F(CoreEntitiesTest, OtherKindsPutANewEntityOnTheLayerTheirKindNames) {
  KvDbLayerTable* table = nullptr;
  ASSERT_EQ(db_->getLayerTable(table, Kv::kForWrite), Kv::eOk);
  auto* rows = new KvDbLayerTableRecord();
  rows->setName(u"ROWS");
  // Colour 3 marks this layer, so finding it again after the save shows that the existing record
  // was used and not replaced or recoloured.
  rows->setColor(KvCmColor::fromIndex(3));
  KvDbObjectId rowsId;
  ASSERT_EQ(table->add(rowsId, rows), Kv::eOk);
  rows->close();
  table->close();
  DwgExternalEntityFunctions* kind = FindExternalFuncFromID(kStructIdParkingRowDetails);
  ASSERT_NE(kind, nullptr);
  // The kind's entry outlives this test's rows, so the original function is kept here and put back
  // after the loop.
  const EntityHandlerFn kept = kind->ElementLayerNameFunc;
  // The cast only fits KindLayer into the field's general type. Whoever calls it must cast back to
  // KindLayer's own signature, since a call through another function type is undefined.
  kind->ElementLayerNameFunc = reinterpret_cast<EntityHandlerFn>(KindLayer);
  struct Case {
    const char* name;
    const char16_t* kindLayer;
    const char16_t* layer;
    int16_t colour;  // -1: not looked at
  };
  const Case cases[] = {
      {"an existing layer is taken as it is", u"ROWS", u"ROWS", 3},
      {"a missing layer is made", u"NEWROWS", u"NEWROWS", -1},
      {"no name: the current layer", u"", u"0", 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rowLayerName = c.kindLayer;
    ParkingRowDetails* row = nullptr;
    ASSERT_EQ(CallService<slot::CreateParkingRow>(0, settings_, &row), 1);
    ASSERT_EQ(CallService<slot::SaveCorvaldCadEntityToDrawing>(row), 1);
    KvDbObjectId id;
    ASSERT_EQ(GetCADObjectId(&reinterpret_cast<CorvaldCadEntity*>(row)->HostData.OwningEntityId, id), 1);
    KvDbEntity* entity = nullptr;
    ASSERT_EQ(kvdbOpenObject(entity, id, Kv::kForRead), Kv::eOk);
    EXPECT_EQ(std::u16string(entity->layer()), c.layer);
    KvDbLayerTableRecord* layer = nullptr;
    // A colour of -1 stops the condition before the layer is opened, so there is nothing to close
    // in that case.
    if (c.colour >= 0 && kvdbOpenObject(layer, entity->layerId(), Kv::kForRead) == Kv::eOk) {
      EXPECT_EQ(layer->color().colorIndex(), c.colour);
      layer->close();
    }
    entity->close();
  }
  kind->ElementLayerNameFunc = kept;
}

}  // namespace
}  // namespace objects_test
