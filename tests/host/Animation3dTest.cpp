// The 3D vehicle model of an animation: the blocks of bodies and wheels and
// their references moved along a path, the frame transaction, the layers
// the animation shows and puts back, and the animation's own layer.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Animation3d.h"
#include "DrawingSettings.h"
#include "ExtensionFixture.h"
#include "Paths.h"
#include "SpineVehicle.h"
#include "VehicleSelection.h"
#include "host/krx/KRX_Animation3d.h"
#include "host/krx/KRX_ObjectOps.h"
#include "kovex/kvdbents.h"
#include "kovex/kvdbsymtb.h"

using namespace extension_test;

namespace {

TEST(BodySlicesTest, SlicesDoubleUntilNoneIsLongerThanTheSpacing) {
  const struct {
    const char* Name;
    double Length;
    int32_t Slices;
  } cases[] = {
      {"short body", 0.5, 32},        {"exactly 32 slices long", 0.8, 32}, {"a 20 m unit", 20, 1024},
      {"at the cap", 204.8, 8192},    {"over the cap", 300, 8192},         {"not finite", INFINITY, 32},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(BodySliceCount(c.Length, 0.025), c.Slices);
  }
}

TEST(WheelBlockNamesTest, EachWheelKindHasItsBlock) {
  const struct {
    int32_t Kind;
    const char16_t* Name;
  } cases[] = {
      {-1, u"SWPDetailedRailWheel"},     {-2, u"SWPDetailedWheel"},        {-3, u"SWPDetailedTruckWheel"},
      {-4, u"SWPDetailedCarWheel"},      {-5, u"SWPDetailedAircraftWheel"}, {-6, u"SWPDetailedGoKartWheel"},
      {7, u"SWPDetailedWheel"},
  };
  for (const auto& c : cases) EXPECT_EQ(std::u16string(DefaultWheelBlockName(c.Kind)), c.Name) << c.Kind;
}

class Animation3dTest : public ExtensionTest {
 protected:
  // A path of the vehicle in the working drawing, with its start as the
  // current animation point.
  PathHeader* VehiclePath(const char16_t* vehicleName) {
    Settings->ActiveSystemSettings.ShowDialogs = 0;
    VehicleSelection vehicle{};
    Answer({vehicleName});
    EXPECT_EQ(SelectVehicle(&vehicle), 1);
    PathHeader* path = nullptr;
    EXPECT_EQ(CreatePathInDrawing(&path, &vehicle, 0, 0, 0), 1);
    if (path) path->CurrentAnimationPoint = FirstPoint(path);
    return path;
  }
  size_t ModelSpaceCount() const {
    KvDbBlockTableRecord* model = nullptr;
    EXPECT_EQ(kvdbOpenObject(model, Drawing()->modelSpaceId(), Kv::kForRead), Kv::eOk);
    const size_t count = model->entityIds().size();
    model->close();
    return count;
  }
  static std::vector<InsertedAnimationObjectData*> Objects(const PathHeader* path) {
    std::vector<InsertedAnimationObjectData*> found;
    for (void* item = path->AnimationObjects.Head; item; item = HeaderOf(item)->Next)
      found.push_back(static_cast<InsertedAnimationObjectData*>(item));
    return found;
  }
  static KvGePoint3d PositionOf(const InsertedAnimationObjectData* record) {
    KvDbBlockReference* reference = nullptr;
    EXPECT_EQ(kvdbOpenObject(reference, KvDbObjectIdFromCADObjectId(&record->ObjectID), Kv::kForRead), Kv::eOk);
    if (!reference) return {NAN, NAN, NAN};
    const KvGePoint3d at = reference->position();
    reference->close();
    return at;
  }
  // The entities of a block, by their class names.
  static std::vector<std::u16string> BlockEntities(const CADObjectIdentifier& block) {
    std::vector<std::u16string> kinds;
    KvDbBlockTableRecord* record = nullptr;
    if (kvdbOpenObject(record, KvDbObjectIdFromCADObjectId(&block), Kv::kForRead) != Kv::eOk) return kinds;
    for (const KvDbObjectId& id : record->entityIds()) {
      KvDbEntity* entity = nullptr;
      if (kvdbOpenObject(entity, id, Kv::kForRead) != Kv::eOk) continue;
      kinds.push_back(KvDbFace::cast(entity) ? u"face" : KvDbCircle::cast(entity) ? u"circle" : u"other");
      entity->close();
    }
    record->close();
    return kinds;
  }
};

TEST_F(Animation3dTest, TheModelIsBuiltOnceAndThenMoved) {
  PathHeader* path = VehiclePath(u"Rigid truck");
  ASSERT_NE(path, nullptr);
  const size_t before = ModelSpaceCount();
  ASSERT_EQ(DrawOrMove3dAnimatedPath(path, 0, 0), 1);
  const std::vector<InsertedAnimationObjectData*> objects = Objects(path);
  ASSERT_GE(objects.size(), 3u);  // a body and at least two wheels
  EXPECT_EQ(ModelSpaceCount(), before + objects.size());
  int32_t bodies = 0;
  for (const InsertedAnimationObjectData* record : objects) {
    const std::vector<std::u16string> kinds = BlockEntities(record->BlockID);
    ASSERT_FALSE(kinds.empty());
    if (record->Axle < 0) {
      ++bodies;
      for (const std::u16string& kind : kinds) EXPECT_EQ(kind, u"face");
    }
  }
  EXPECT_EQ(bodies, 1);

  // The same options at a point moved 10 m east: nothing added, all moved.
  std::vector<KvGePoint3d> first;
  for (const InsertedAnimationObjectData* record : objects) first.push_back(PositionOf(record));
  PathPoint* point = FirstPoint(path);
  for (int32_t u = 0; u <= UnitCountOf(path); ++u) UnitLocationsOf(point)[u].Point.x += 10;
  ASSERT_EQ(DrawOrMove3dAnimatedPath(path, 0, 0), 1);
  EXPECT_EQ(Objects(path), objects);
  EXPECT_EQ(ModelSpaceCount(), before + objects.size());
  for (size_t i = 0; i < objects.size(); ++i) {
    EXPECT_NEAR(PositionOf(objects[i]).x, first[i].x + 10, 1e-9) << i;
    EXPECT_NEAR(PositionOf(objects[i]).y, first[i].y, 1e-9) << i;
  }
  ASSERT_EQ(Drop3dAnimatedPath(path), 1);
}

TEST_F(Animation3dTest, WithShowBodyTheSteeredUnitHasNeitherBodyNorWheels) {
  PathHeader* path = VehiclePath(u"Articulated 21 m");
  ASSERT_NE(path, nullptr);
  ASSERT_EQ(DrawOrMove3dAnimatedPath(path, 0, 1), 1);
  const int32_t steered = path->SpineVehicle->SteeredSpineUnit;
  ASSERT_FALSE(Objects(path).empty());
  for (const InsertedAnimationObjectData* record : Objects(path)) EXPECT_NE(record->Unit, steered);
  // A changed show-body rebuilds the model with the steered unit.
  ASSERT_EQ(DrawOrMove3dAnimatedPath(path, 0, 0), 1);
  bool steeredShown = false;
  for (const InsertedAnimationObjectData* record : Objects(path)) steeredShown |= record->Unit == steered;
  EXPECT_TRUE(steeredShown);
  ASSERT_EQ(Drop3dAnimatedPath(path), 1);
}

TEST_F(Animation3dTest, DroppingErasesEveryReferenceAndForgetsTheBlocks) {
  PathHeader* path = VehiclePath(u"Rigid truck");
  ASSERT_NE(path, nullptr);
  const size_t before = ModelSpaceCount();
  ASSERT_EQ(DrawOrMove3dAnimatedPath(path, 0, 0), 1);
  const CADObjectIdentifier body = SpineUnitOf(path, 0)->Animation3dBlockID;
  EXPECT_NE(body.Present, 0);
  ASSERT_EQ(Drop3dAnimatedPath(path), 1);
  EXPECT_EQ(ModelSpaceCount(), before);
  EXPECT_TRUE(Objects(path).empty());
  EXPECT_EQ(SpineUnitOf(path, 0)->Animation3dBlockID.Present, 0);
  // The next build makes new blocks.
  ASSERT_EQ(DrawOrMove3dAnimatedPath(path, 0, 0), 1);
  EXPECT_NE(std::memcmp(SpineUnitOf(path, 0)->Animation3dBlockID.Identity, body.Identity, sizeof body.Identity), 0);
  // Without a current point the model goes.
  path->CurrentAnimationPoint = nullptr;
  EXPECT_EQ(DrawOrMove3dAnimatedPath(path, 0, 0), -1);
  EXPECT_TRUE(Objects(path).empty());
  EXPECT_EQ(ModelSpaceCount(), before);
}

TEST_F(Animation3dTest, AFrameIsOneTransaction) {
  KvTransactionManager* transactions = kvTransactionManager();
  const int32_t open = transactions->numActiveTransactions();
  ASSERT_EQ(StartAnimationFrame(), 1);
  EXPECT_EQ(transactions->numActiveTransactions(), open + 1);
  ASSERT_EQ(FinishAnimationFrame(), 1);
  EXPECT_EQ(transactions->numActiveTransactions(), open);
}

TEST_F(Animation3dTest, HiddenLayersComeBackAsTheyWere) {
  PathHeader* path = AddPath();
  ASSERT_NE(path, nullptr);
  ASSERT_EQ(CreateKovexLayer(u"Paths"), 1);
  KvDbEntity* entity = nullptr;
  ASSERT_EQ(kvdbOpenObject(entity, HostObjectIdOf(reinterpret_cast<CorvaldCadEntity*>(path)), Kv::kForWrite), Kv::eOk);
  ASSERT_EQ(entity->setLayer(std::u16string(u"Paths")), Kv::eOk);
  const KvDbObjectId layerId = entity->layerId();
  entity->close();
  KvDbLayerTableRecord* layer = nullptr;
  ASSERT_EQ(kvdbOpenObject(layer, layerId, Kv::kForWrite), Kv::eOk);
  layer->setIsOff(true);
  layer->setIsFrozen(true);
  layer->setIsLocked(true);
  layer->close();
  const auto state = [&] {
    KvDbLayerTableRecord* l = nullptr;
    EXPECT_EQ(kvdbOpenObject(l, layerId, Kv::kForRead), Kv::eOk);
    const std::vector<bool> s = {l->isOff(), l->isFrozen(), l->isLocked()};
    l->close();
    return s;
  };
  for (int32_t hides : {1, 2}) {
    SCOPED_TRACE(hides);
    for (int32_t i = 0; i < hides; ++i) ASSERT_EQ(HideAnimatedPathLayers(path), 1);
    EXPECT_EQ(state(), (std::vector<bool>{false, false, false}));
    ASSERT_EQ(RestoreAnimatedPathLayers(), 1);
    EXPECT_EQ(state(), (std::vector<bool>{true, true, true}));
  }
}

TEST_F(Animation3dTest, TheAnimationLayerIsMadeOrTurnedBackOn) {
  DrawingSettings* settings = CurrentDrawingSettingsPtr();
  char16_t saved[kDrawingSettingsNameChars];
  std::memcpy(saved, settings->AnimationLayerName, sizeof saved);
  const std::u16string name = u"Anim<1>";
  std::memset(settings->AnimationLayerName, 0, sizeof saved);
  std::memcpy(settings->AnimationLayerName, name.data(), name.size() * sizeof(char16_t));
  ASSERT_EQ(CreateRestoreAnimationLayer(settings), 1);
  KvDbLayerTable* table = nullptr;
  ASSERT_EQ(Drawing()->getLayerTable(table, Kv::kForRead), Kv::eOk);
  KvDbObjectId id;
  EXPECT_EQ(table->getAt(u"Anim1", id), Kv::eOk);
  table->close();
  KvDbLayerTableRecord* layer = nullptr;
  ASSERT_EQ(kvdbOpenObject(layer, id, Kv::kForWrite), Kv::eOk);
  layer->setIsOff(true);
  layer->close();
  ASSERT_EQ(CreateRestoreAnimationLayer(settings), 1);
  ASSERT_EQ(kvdbOpenObject(layer, id, Kv::kForRead), Kv::eOk);
  EXPECT_FALSE(layer->isOff());
  layer->close();
  std::memcpy(settings->AnimationLayerName, saved, sizeof saved);
}

}  // namespace
