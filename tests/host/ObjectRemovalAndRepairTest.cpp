// Removing the system's objects from the drawing (delete and explode), the
// debug drawing of a polyline, the repair of objects that lost their data and
// the layers the extension makes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "DrawingSettings.h"
#include "ExtensionFixture.h"
#include "host/krx/KRX_ObjectOps.h"
#include "kovex/host.h"
#include "kovex/kvdbents.h"
#include "kovex/kvdbsymtb.h"
#include "kovex/kvrx.h"
#include "lib_dwg.h"

namespace {

using extension_test::ExtensionTest;

class ObjectRemovalTest : public ExtensionTest {
 protected:
  void TearDown() override {
    EndUndoBlock();
    ExtensionTest::TearDown();
  }
  // The ids of the entities of a space, erased ones left out.
  static std::vector<KvDbObjectId> EntitiesOf(KvDbObjectId spaceId) {
    KvDbBlockTableRecord* space = nullptr;
    if (kvdbOpenObject(space, spaceId, Kv::kForRead) != Kv::eOk) return {};
    std::vector<KvDbObjectId> ids = space->entityIds();
    space->close();
    return ids;
  }
  std::vector<KvDbObjectId> ModelSpace() const { return EntitiesOf(Drawing()->modelSpaceId()); }
  // Adds an object to a space of the drawing and closes it.
  static KvDbObjectId Append(KvDbObjectId spaceId, KvDbEntity* entity) {
    KvDbBlockTableRecord* space = nullptr;
    KvDbObjectId id;
    EXPECT_EQ(kvdbOpenObject(space, spaceId, Kv::kForWrite), Kv::eOk);
    if (!space) return id;
    EXPECT_EQ(space->appendKvDbEntity(id, entity), Kv::eOk);
    space->close();
    entity->close();
    return id;
  }
  static void Name(CADObjectIdentifier* identifier, KvDbObjectId id) {
    kv_name name;
    ASSERT_EQ(kvdbGetEntityName(name, id), Kv::eOk);
    identifier->Present = kCADObjectIdentityBytes;
    std::memcpy(identifier->Identity, name, sizeof name);
  }
  static void Erase(KvDbObjectId id) {
    KvDbObject* object = nullptr;
    ASSERT_EQ(kvdbOpenObject(object, id, Kv::kForWrite), Kv::eOk);
    object->erase();
    object->close();
  }
};

using Removal = int32_t (*)(CorvaldCadEntity**);

// The object the record names cannot be found, opened or is not one of the
// system's: -1, the caller's pointer and the drawing are left alone; the
// removal's undo step is marked all the same.
TEST_F(ObjectRemovalTest, AnObjectThatCannotBeReachedIsRefusedAndKept) {
  const KvDbObjectId line = Append(Drawing()->modelSpaceId(), new KvDbLine({0, 0, 0}, {10, 0, 0}));
  enum class Fault { NoObject, AnotherKind, Erased };
  struct Case {
    const char* name;
    Removal remove;
    Fault fault;
  };
  for (const Case& c : {Case{"delete, no object", DeleteCorvaldCadEntity, Fault::NoObject},
                        Case{"delete, a plain line", DeleteCorvaldCadEntity, Fault::AnotherKind},
                        Case{"delete, an erased object", DeleteCorvaldCadEntity, Fault::Erased},
                        Case{"explode, no object", ExplodeCorvaldCadEntity, Fault::NoObject},
                        Case{"explode, a plain line", ExplodeCorvaldCadEntity, Fault::AnotherKind},
                        Case{"explode, an erased object", ExplodeCorvaldCadEntity, Fault::Erased}}) {
    SCOPED_TRACE(c.name);
    PathHeader* path = AddPath();
    ASSERT_NE(path, nullptr);
    auto* record = reinterpret_cast<CorvaldCadEntity*>(path);
    const CADObjectIdentifier own = record->HostData.OwningEntityId;
    const KvDbObjectId object = HostObjectIdOf(record);
    switch (c.fault) {
      case Fault::NoObject:
        record->HostData.OwningEntityId = CADObjectIdentifier{};
        break;
      case Fault::AnotherKind:
        Name(&record->HostData.OwningEntityId, line);
        break;
      case Fault::Erased:
        Erase(object);
        break;
    }
    const size_t entities = ModelSpace().size();
    Settings->UndoTransactionCount = 0;
    CorvaldCadEntity* pointer = record;
    EXPECT_EQ(c.remove(&pointer), -1);
    EXPECT_EQ(pointer, record);
    EXPECT_EQ(Settings->UndoTransactionCount, 2);
    EXPECT_EQ(ModelSpace().size(), entities);
    EXPECT_FALSE(line.isErased());
    EXPECT_EQ(object.isErased(), c.fault == Fault::Erased);
    record->HostData.OwningEntityId = own;
    EndUndoBlock();
  }
}

// A pointer to no record or to a record of no drawing object's kind: 1, and
// nothing is done, not even an undo mark.
TEST_F(ObjectRemovalTest, WhatIsNoSystemRecordIsLeftAloneWithSuccess) {
  DrawingSettings* settings = CurrentDrawingSettingsPtr();
  ASSERT_NE(settings, nullptr);
  for (Removal remove : {DeleteCorvaldCadEntity, ExplodeCorvaldCadEntity}) {
    Settings->UndoTransactionCount = 0;
    CorvaldCadEntity* none = nullptr;
    EXPECT_EQ(remove(&none), 1);
    auto* notAnObject = reinterpret_cast<CorvaldCadEntity*>(settings);
    CorvaldCadEntity* pointer = notAnObject;
    EXPECT_EQ(remove(&pointer), 1);
    EXPECT_EQ(pointer, notAnObject);
    EXPECT_EQ(Settings->UndoTransactionCount, 0);
  }
}

// A removed object is erased and the caller's pointer cleared.
TEST_F(ObjectRemovalTest, ARemovedObjectIsErasedAndThePointerCleared) {
  for (Removal remove : {DeleteCorvaldCadEntity, ExplodeCorvaldCadEntity}) {
    PathHeader* path = AddPath();
    ASSERT_NE(path, nullptr);
    const KvDbObjectId object = HostObjectIdOf(reinterpret_cast<CorvaldCadEntity*>(path));
    ASSERT_FALSE(object.isNull());
    Settings->UndoTransactionCount = 0;
    auto* pointer = reinterpret_cast<CorvaldCadEntity*>(path);
    EXPECT_EQ(remove(&pointer), 1);
    EXPECT_EQ(pointer, nullptr);
    EXPECT_TRUE(object.isErased());
    EXPECT_EQ(Settings->UndoTransactionCount, 2);
    EndUndoBlock();
  }
}

// An exploded object's pieces go into the drawing's model space, where the
// object lies, also while paper space is current; paper space gets none.
TEST_F(ObjectRemovalTest, TheExplodedPiecesGoIntoModelSpace) {
  // A truck driven along the example's road line: a path with lines to
  // explode into.
  Settings->ActiveSystemSettings.ShowDialogs = 0;
  OpenExampleDrawing("road.dxf");
  Answer({u"Rigid truck", u"15,0"});
  ASSERT_TRUE(kovex::RunCommand(u"DriveFollow"));
  auto* path = static_cast<PathHeader*>(CurrentDrawingSettingsPtr()->Objects.Head);
  ASSERT_NE(path, nullptr);
  const KvDbObjectId object = HostObjectIdOf(reinterpret_cast<CorvaldCadEntity*>(path));
  // The pieces the object's own explode gives.
  size_t pieces = 0;
  {
    KvDbEntity* entity = nullptr;
    ASSERT_EQ(kvdbOpenObject(entity, object, Kv::kForRead), Kv::eOk);
    std::vector<KvDbEntity*> set;
    ASSERT_EQ(entity->explode(set), Kv::eOk);
    entity->close();
    pieces = set.size();
    for (KvDbEntity* piece : set) delete piece;
  }
  ASSERT_NE(pieces, 0u);
  const std::vector<KvDbObjectId> model = ModelSpace();
  const size_t paper = EntitiesOf(Drawing()->paperSpaceId()).size();
  ASSERT_EQ(Drawing()->setCurrentSpace(Drawing()->paperSpaceId()), Kv::eOk);
  auto* pointer = reinterpret_cast<CorvaldCadEntity*>(path);
  const int32_t result = ExplodeCorvaldCadEntity(&pointer);
  ASSERT_EQ(Drawing()->setCurrentSpace(Drawing()->modelSpaceId()), Kv::eOk);
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(object.isErased());
  EXPECT_EQ(EntitiesOf(Drawing()->paperSpaceId()).size(), paper);
  size_t added = 0;
  for (const KvDbObjectId& id : ModelSpace()) added += std::find(model.begin(), model.end(), id) == model.end() ? 1 : 0;
  EXPECT_EQ(added, pieces);
  EndUndoBlock();
}

// The debug drawing of a polyline: a circle of radius 1 at its first vertex
// and a straight polyline through its vertices, both shifted, in the colour
// whose red is the low byte, on the debug layer with line weight 15.
TEST_F(ObjectRemovalTest, TheDebugPolylineDrawsACircleAndItsVerticesOnTheirLayer) {
  sPLine line;
  const double points[][3] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};
  for (const auto& p : points) {
    sPLineVertex* v = NewsPLineVertex(&line, "test", __LINE__);
    v->x = p[0];
    v->y = p[1];
    v->Bulge = 0.5;
  }
  struct Case {
    const char* name;
    bool shifted;
    double dx, dy;
  };
  for (const Case& c : {Case{"unshifted", false, 0, 0}, Case{"shifted", true, 100, 200}}) {
    SCOPED_TRACE(c.name);
    const std::vector<KvDbObjectId> before = ModelSpace();
    const sPoint shift{c.dx, c.dy, 0};
    ASSERT_EQ(DebugExplodesPLineIntoDrawing(&line, 0x336699, c.shifted ? &shift : nullptr), 1);
    const std::vector<KvDbObjectId> after = ModelSpace();
    ASSERT_EQ(after.size(), before.size() + 2);
    KvDbEntity* first = nullptr;
    KvDbEntity* second = nullptr;
    ASSERT_EQ(kvdbOpenObject(first, after[before.size()], Kv::kForRead), Kv::eOk);
    ASSERT_EQ(kvdbOpenObject(second, after[before.size() + 1], Kv::kForRead), Kv::eOk);
    for (KvDbEntity* entity : {first, second}) {
      EXPECT_EQ(entity->layer(), u"CorvaldDebug");
      EXPECT_EQ(entity->lineWeight(), 15);
      EXPECT_EQ(entity->color(), KvCmColor::fromRgb(0x99, 0x66, 0x33));
    }
    auto* circle = KvDbCircle::cast(first);
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->radius(), 1);
    EXPECT_EQ(circle->center().x, c.dx);
    EXPECT_EQ(circle->center().y, c.dy);
    auto* polyline = KvDbPolyline::cast(second);
    ASSERT_NE(polyline, nullptr);
    ASSERT_EQ(polyline->numVerts(), 3u);
    for (uint32_t i = 0; i < 3; ++i) {
      KvGePoint2d point;
      double bulge = 1;
      ASSERT_EQ(polyline->getPointAt(i, point), Kv::eOk);
      ASSERT_EQ(polyline->getBulgeAt(i, bulge), Kv::eOk);
      EXPECT_EQ(point.x, points[i][0] + c.dx);
      EXPECT_EQ(point.y, points[i][1] + c.dy);
      EXPECT_EQ(bulge, 0);
      EXPECT_EQ(polyline->vertices()[i].startWidth, 0);
      EXPECT_EQ(polyline->vertices()[i].endWidth, 0);
    }
    first->close();
    second->close();
  }
  sPLine::Drop(&line);
  // A polyline without vertices draws nothing.
  sPLine empty;
  const size_t count = ModelSpace().size();
  EXPECT_EQ(DebugExplodesPLineIntoDrawing(&empty, 0, nullptr), 1);
  EXPECT_EQ(ModelSpace().size(), count);
}

// A layer is made thawed, on, unlocked and white; one that exists is left as
// it is.
TEST_F(ObjectRemovalTest, AMissingLayerIsMadeAndAnExistingOneLeftAsItIs) {
  KvDbLayerTable* table = nullptr;
  ASSERT_EQ(Drawing()->getLayerTable(table, Kv::kForWrite), Kv::eOk);
  auto* kept = new KvDbLayerTableRecord();
  ASSERT_EQ(kept->setName(u"Kept"), Kv::eOk);
  kept->setIsFrozen(true);
  kept->setIsLocked(true);
  kept->setColor(KvCmColor::fromIndex(3));
  KvDbObjectId keptId;
  ASSERT_EQ(table->add(keptId, kept), Kv::eOk);
  kept->close();
  table->close();
  for (const char16_t* name : {u"Made", u"Kept"}) EXPECT_EQ(CreateKovexLayer(name), 1);
  ASSERT_EQ(Drawing()->getLayerTable(table, Kv::kForRead), Kv::eOk);
  KvDbObjectId madeId, keptAgain;
  ASSERT_EQ(table->getAt(u"Made", madeId), Kv::eOk);
  ASSERT_EQ(table->getAt(u"Kept", keptAgain), Kv::eOk);
  table->close();
  EXPECT_EQ(keptAgain, keptId);
  KvDbLayerTableRecord* layer = nullptr;
  ASSERT_EQ(kvdbOpenObject(layer, madeId, Kv::kForRead), Kv::eOk);
  EXPECT_FALSE(layer->isFrozen());
  EXPECT_FALSE(layer->isOff());
  EXPECT_FALSE(layer->isLocked());
  EXPECT_EQ(layer->color().colorIndex(), 7);
  layer->close();
  ASSERT_EQ(kvdbOpenObject(layer, keptId, Kv::kForRead), Kv::eOk);
  EXPECT_TRUE(layer->isFrozen());
  EXPECT_TRUE(layer->isLocked());
  EXPECT_EQ(layer->color().colorIndex(), 3);
  layer->close();
}

// The repair erases the system's objects without their data in model and
// paper space and the settings objects without settings at the top of the
// named objects; whatever holds its data stays.
TEST_F(ObjectRemovalTest, TheRepairErasesObjectsThatLostTheirData) {
  PathHeader* path = AddPath();
  ASSERT_NE(path, nullptr);
  const KvDbObjectId sound = HostObjectIdOf(reinterpret_cast<CorvaldCadEntity*>(path));
  const KvDbObjectId line = Append(Drawing()->modelSpaceId(), new KvDbLine({0, 0, 0}, {10, 0, 0}));
  auto make = [](const char16_t* className) {
    const KvRxClass* descriptor = kvrxClassDictionaryFind(className);
    EXPECT_NE(descriptor, nullptr) << testing_support::U8(className);
    return descriptor ? descriptor->create() : nullptr;
  };
  KvRxObject* emptyModel = make(u"swpaPathData");
  KvRxObject* emptyPaper = make(u"swpaParkingData");
  ASSERT_NE(emptyModel, nullptr);
  ASSERT_NE(emptyPaper, nullptr);
  const KvDbObjectId inModel = Append(Drawing()->modelSpaceId(), KvDbEntity::cast(emptyModel));
  const KvDbObjectId inPaper = Append(Drawing()->paperSpaceId(), KvDbEntity::cast(emptyPaper));
  KvRxObject* emptySettings = make(u"swpaSettingsData");
  ASSERT_NE(emptySettings, nullptr);
  KvDbDictionary* named = nullptr;
  ASSERT_EQ(Drawing()->getNamedObjectsDictionary(named, Kv::kForWrite), Kv::eOk);
  const std::vector<std::pair<std::u16string, KvDbObjectId>> entriesBefore = named->entries();
  KvDbObjectId settingsId;
  ASSERT_EQ(named->setAt(u"LOST_SETTINGS", static_cast<KvDbObject*>(emptySettings), settingsId), Kv::eOk);
  static_cast<KvDbObject*>(emptySettings)->close();
  named->close();

  EXPECT_EQ(SweptonRepair(), 1);
  EXPECT_TRUE(inModel.isErased());
  EXPECT_TRUE(inPaper.isErased());
  EXPECT_TRUE(settingsId.isErased());
  EXPECT_FALSE(sound.isErased());
  EXPECT_FALSE(line.isErased());
  for (const auto& [key, id] : entriesBefore) EXPECT_FALSE(id.isErased()) << testing_support::U8(key);
}

}  // namespace
