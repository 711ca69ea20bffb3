// The host's edits of the system's objects: erase with linked entities,
// grips and transforms handed to the kind's handlers.
#include <vector>

#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Matrix.h"
#include "clay/CLAY_Memory.h"
#include "CorvaldCadEntity.h"
#include "dwg/DWG_Grips.h"
#include "EntityFunctions.h"
#include "host/common/HOST_ObjectClasses.h"
#include "host/common/HOST_ObjectIds.h"
#include "kovex/kvdbents.h"
#include "ObjectsTestSupport.h"
#include "Slots.h"

namespace objects_test {
namespace {

constexpr char kFile[] = "EntityBehaviourTest";

struct Calls {
  std::vector<int32_t> boxes;
  int32_t answer = 6;
  int32_t transforms = 0;
  double movedX = 0;
  std::vector<DwgEntityGrip*> moved;
  std::vector<int32_t> editEnds;
  uint8_t inHostTransformSeen = 0;
} calls;

int32_t Box(WindowHandle, int32_t textId, int32_t, int32_t, const char16_t*, const char16_t*) {
  calls.boxes.push_back(textId);
  return calls.answer;
}
int32_t Transform(void* core, const sMatrix* matrix) {
  ++calls.transforms;
  calls.movedX = matrix->Levels[matrix->Level][3];
  calls.inHostTransformSeen = static_cast<CorvaldCadEntity*>(core)->HostData.InHostTransform;
  return 1;
}
int32_t DefineGrips(void* core, double, DwgEntityGripList* list) {
  for (int32_t i = 0; i < 3; ++i) {
    const sPoint at{double(i), 0, 0};
    NewDwgEntityGrip(list, core, 1, i, &at, 0, nullptr);
  }
  return 1;
}
int32_t MoveGrip(void*, DwgEntityGrip* grip, const sPoint* point, int16_t*) {
  calls.moved.push_back(grip);
  grip->Point = *point;
  return 1;
}
int32_t GripEditEnded(void*, int32_t flag, int32_t, void*) {
  calls.editEnds.push_back(flag);
  return 1;
}

class EntityBehaviourTest : public ObjectsTest {
 protected:
  void SetUp() override {
    ObjectsTest::SetUp();
    calls = Calls();
    functions_.TransformFunc = reinterpret_cast<EntityHandlerFn>(Transform);
    functions_.DefineGripsFunc = reinterpret_cast<EntityHandlerFn>(DefineGrips);
    functions_.MoveGripFunc = reinterpret_cast<EntityHandlerFn>(MoveGrip);
    functions_.GripStatusFunc = reinterpret_cast<EntityHandlerFn>(GripEditEnded);
    StoreSlot<slot::DisplayMsgBox>(Settings, Box);
    pathId_ = AddPath(db_);
  }
  swpaPathData* Open(Kv::OpenMode mode) {
    swpaPathData* path = nullptr;
    EXPECT_EQ(kvdbOpenObject(path, pathId_, mode), Kv::eOk);
    path->ExternalFunctions = &functions_;
    return path;
  }
  // A line in model space linked to the path with the given flags.
  KvDbObjectId LinkedLine(int16_t flags) {
    auto* line = new KvDbLine(KvGePoint3d{0, 0, 0}, KvGePoint3d{1, 1, 0});
    AppendToModelSpace(db_, line);
    const KvDbObjectId id = line->objectId();
    line->close();
    swpaPathData* path = Open(Kv::kForWrite);
    auto* control = AllocateRecord<ControlEntity>(kStructIdControlEntity, kFile, __LINE__);
    control->Flags = flags;
    SetCADObjectIdfromObjectId(&control->CADObjectID, id);
    AddToLList(control, &path->CoreRecord->HostData.ControlEntities);
    path->close();
    return id;
  }
  bool Erased(const KvDbObjectId& id) { return id.isErased(); }

  DwgExternalEntityFunctions functions_{};
  KvDbObjectId pathId_;
};

TEST_F(EntityBehaviourTest, ErasingAPathAsksOnlyAboutLinkedEntities) {
  struct Case {
    const char* name;
    int16_t flags;
    int32_t console;
    int32_t answer;
    std::vector<int32_t> boxes;
    bool lineErased;
  };
  const Case cases[] = {
      {"not linked for erasing", 0x1, 0, 6, {}, false},
      {"answered yes", 0x9, 0, 6, {1076}, true},
      {"answered no", 0x9, 0, 7, {1076}, false},
      {"console host", 0x9, 1, 7, {}, true},
  };
  for (const Case& c : cases) {
    calls.boxes.clear();
    pathId_ = AddPath(db_);
    Settings->ConsoleHost = c.console;
    calls.answer = c.answer;
    const KvDbObjectId line = LinkedLine(c.flags);
    swpaPathData* path = Open(Kv::kForWrite);
    EXPECT_EQ(path->erase(), Kv::eOk) << c.name;
    path->close();
    EXPECT_EQ(calls.boxes, c.boxes) << c.name;
    EXPECT_EQ(Erased(line), c.lineErased) << c.name;
    EXPECT_TRUE(Erased(pathId_)) << c.name;
    Settings->ConsoleHost = 0;
  }
}

TEST_F(EntityBehaviourTest, OnlyRigidTransformsReachTheKind) {
  swpaPathData* path = Open(Kv::kForWrite);
  EXPECT_EQ(path->transformBy(KvGeMatrix3d::scaling(2.0)), Kv::eTransformRefused);
  EXPECT_EQ(calls.transforms, 0);
  Settings->CommandStamp = 12;
  EXPECT_EQ(path->transformBy(KvGeMatrix3d::translation(KvGeVector3d{5, 0, 0})), Kv::eOk);
  EXPECT_EQ(path->transformBy(KvGeMatrix3d::rotation(0.5, KvGeVector3d{0, 0, 1})), Kv::eOk);
  EXPECT_EQ(calls.transforms, 2);
  EXPECT_EQ(calls.inHostTransformSeen, 1);
  EXPECT_EQ(path->CoreRecord->HostData.InHostTransform, 0);
  EXPECT_EQ(path->CoreRecord->HostData.LastUpdateStamp, 12);
  path->close();
}

TEST_F(EntityBehaviourTest, GripsMoveOnceEachAndTheirEditStateFollowsTheHost) {
  swpaPathData* path = Open(Kv::kForWrite);
  KvDbGripDataPtrArray grips;
  ASSERT_EQ(path->getGripPoints(grips, 1.0, 5, KvGeVector3d{0, 0, 1}, 0), Kv::eOk);
  ASSERT_EQ(grips.size(), 3u);
  EXPECT_EQ(path->moveGripPointsAt(std::vector<int32_t>{1, 1, 2}, KvGeVector3d{1, 0, 0}), Kv::eOk);
  ASSERT_EQ(calls.moved.size(), 2u);
  EXPECT_DOUBLE_EQ(calls.moved[0]->Point.x, 2.0);

  calls.moved.clear();
  Settings->MoveFirstGripSetting = 1;
  KvDbVoidPtrArray data{grips[0]->appData(), grips[2]->appData(), grips[2]->appData()};
  EXPECT_EQ(path->moveGripPointsAt(data, KvGeVector3d{1, 0, 0}, 0), Kv::eOk);
  ASSERT_EQ(calls.moved.size(), 1u);
  EXPECT_EQ(calls.moved[0], grips[2]->appData());
  Settings->MoveFirstGripSetting = 0;

  HostInterfaceData& host = path->CoreRecord->HostData;
  path->close();
  const auto status = grips[0]->gripOpStatFunc();
  ASSERT_NE(status, nullptr);
  status(grips[0], pathId_, 0);
  EXPECT_EQ(host.GripEditActive, 1);
  status(grips[0], pathId_, 1);
  EXPECT_EQ(host.GripEditActive, 0);
  status(grips[0], pathId_, 0);
  status(grips[0], pathId_, 2);
  EXPECT_EQ(host.GripEditActive, 0);
  EXPECT_EQ(calls.editEnds, (std::vector<int32_t>{0, 1}));
  for (KvDbGripData* grip : grips) delete grip;
}

}  // namespace
}  // namespace objects_test
