// Links between objects: a controller names what it controls, the controlled
// object keeps one back link; host objects are linked by their identifier.
#include <gtest/gtest.h>

#include <cstring>

#include "CorvaldCadEntity.h"
#include "EngineFixture.h"
#include "Slots.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"

namespace {

int32_t undoRecords = 0;
int32_t refreshes = 0;

// Stands in for the record check: the record names itself and is a path.
CorvaldCadEntity* IsPath(void* record) {
  auto* object = static_cast<CorvaldCadEntity*>(record);
  return object->Header.Self == record && object->Header.StructID == 203 ? object : nullptr;
}
int32_t RecordUndo(void*) { return ++undoRecords, 1; }
int32_t Refresh(void*) { return ++refreshes, 1; }

class ControlLinksTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    undoRecords = refreshes = 0;
    StoreSlot<slot::VoidIsValidCorvaldCadEntity>(Settings, IsPath);
    StoreSlot<slot::OpenCorvaldCadEntityForEdit>(Settings, RecordUndo);
    StoreSlot<slot::SaveCorvaldCadEntityToDrawing>(Settings, Refresh);
    for (int32_t i = 0; i < 2; ++i) {
      CorvaldCadEntity& path = paths_[i];
      path.Header.StructID = 203;
      path.Header.Self = &path;
      path.HostData.ID = i + 1;
    }
  }
  void TearDown() override {
    for (CorvaldCadEntity& path : paths_) {
      ReleaseListMemory(path.HostData.ControlEntities.Head, nullptr, __FILE__, __LINE__);
      path.HostData.ControlEntities = LinkedList();
    }
    EngineTest::TearDown();
  }
  static int32_t Count(const CorvaldCadEntity& object) { return CountLListElements(&object.HostData.ControlEntities); }
  static ControlEntity* First(const CorvaldCadEntity& object) {
    return static_cast<ControlEntity*>(object.HostData.ControlEntities.Head);
  }

  CorvaldCadEntity paths_[2] = {};
};

TEST_F(ControlLinksTest, AHostObjectIsLinkedOnceByItsIdentifier) {
  CADObjectIdentifier line{};
  line.Present = kCADObjectIdentityBytes;
  std::memset(line.Identity, 7, sizeof line.Identity);
  CADObjectIdentifier other = line;
  other.Identity[0] = 8;
  const int32_t id = GetControllingObjectIDFromCADObjectID(&paths_[0], &line);
  EXPECT_EQ(id, 1);
  EXPECT_EQ(GetControllingObjectIDFromCADObjectID(&paths_[0], &line), id);
  EXPECT_EQ(Count(paths_[0]), 1);
  EXPECT_EQ(First(paths_[0])->Flags, 13);
  EXPECT_EQ(GetControllingObjectIDFromCADObjectID(&paths_[0], &other), 2);

  // No identifier, an empty one, or no object of the five kinds: 0.
  CADObjectIdentifier empty{};
  CorvaldCadEntity section{};
  section.Header.StructID = 205;
  section.Header.Self = &section;
  EXPECT_EQ(GetControllingObjectIDFromCADObjectID(&paths_[0], &empty), 0);
  EXPECT_EQ(GetControllingObjectIDFromCADObjectID(&paths_[0], nullptr), 0);
  EXPECT_EQ(GetControllingObjectIDFromCADObjectID(&section, &line), 0);
  EXPECT_EQ(Count(paths_[0]), 2);
}

TEST_F(ControlLinksTest, ObjectsAreLinkedBothWaysOnce) {
  CorvaldCadEntity& controller = paths_[0];
  CorvaldCadEntity& controlled = paths_[1];
  ControlEntity* back = LinkCorvaldCadEntities(&controller, &controlled, 0);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Flags, 2);
  EXPECT_EQ(back->ObjectType, 203);
  EXPECT_EQ(back->ObjectID, 1);
  ASSERT_EQ(Count(controller), 1);
  EXPECT_EQ(First(controller)->Flags, 1);
  EXPECT_EQ(First(controller)->ObjectID, 2);
  EXPECT_EQ(undoRecords, 1);
  EXPECT_EQ(refreshes, 1);
  // Again: the same back link, nothing added, nothing recorded.
  EXPECT_EQ(LinkCorvaldCadEntities(&controller, &controlled, 0), back);
  EXPECT_EQ(Count(controller), 1);
  EXPECT_EQ(Count(controlled), 1);
  EXPECT_EQ(undoRecords, 1);
}

TEST_F(ControlLinksTest, ABackLinkOnlyLeavesTheControllerAlone) {
  ControlEntity* back = LinkCorvaldCadEntities(&paths_[0], &paths_[1], 1);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(Count(paths_[0]), 0);
  EXPECT_EQ(Count(paths_[1]), 1);
  EXPECT_EQ(undoRecords, 0);
  CorvaldCadEntity section{};
  section.Header.StructID = 205;
  section.Header.Self = &section;
  EXPECT_EQ(LinkCorvaldCadEntities(&paths_[0], &section, 0), nullptr);
}

}  // namespace
