// A core object linked to a host object that defines it: the link is kept
// in the object's list and the object's entity hears of the host object's
// changes.
#include <gtest/gtest.h>

#include "CorvaldCadEntity.h"
#include "ObjectsTestSupport.h"
#include "Slots.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_sChar.h"
#include "host/common/HOST_ChangeReactors.h"
#include "host/common/HOST_ObjectClasses.h"
#include "host/common/HOST_ObjectIds.h"
#include "kovex/kvdbents.h"

namespace objects_test {
namespace {

// The fixture sets up both ends of a link: a core path, reached through its entity, and a line
// that the path can be linked to. Tests hand path_ and line_ to AddCadObjectChangeReactor, then
// look at the record's list through Entry and at the line's own reactors through ReactorsOfLine.
class ChangeReactorsTest : public ObjectsTest {
 protected:
  void SetUp() override {
    ObjectsTest::SetUp();
    pathId_ = AddPath(db_);
    swpaCorvaldGeneralEntity* entity = nullptr;
    ASSERT_EQ(kvdbOpenObject(entity, pathId_, Kv::kForRead), Kv::eOk);
    // The record pointer is kept after the entity closes, so the tests read and change the core
    // record without opening the entity again.
    path_ = entity->CoreRecord;
    entity->close();
    auto* line = new KvDbLine({0, 0, 0}, {10, 0, 0});
    AppendToModelSpace(db_, line);
    lineId_ = line->objectId();
    line->close();
    SetCADObjectIdfromObjectId(&line_, lineId_);
  }

  std::vector<KvDbObjectId> ReactorsOfLine() {
    KvDbObject* line = nullptr;
    EXPECT_EQ(kvdbOpenObject(line, lineId_, Kv::kForRead), Kv::eOk);
    std::vector<KvDbObjectId> ids = line->getPersistentReactors();
    line->close();
    return ids;
  }
  // Follows Next from the list's head, so index 0 is the head and index 1 is one step on. A list
  // that is too short gives null, which is why the count is asserted before entries are
  // dereferenced.
  const ControlEntity* Entry(int32_t index) {
    const void* item = path_->HostData.ControlEntities.Head;
    for (int32_t i = 0; item && i < index; ++i) item = HeaderOf(item)->Next;
    return static_cast<const ControlEntity*>(item);
  }

  KvDbObjectId pathId_, lineId_;
  CorvaldCadEntity* path_ = nullptr;
  CADObjectIdentifier line_{};
};

// Two links to the same line make two entries with IDs 1 and 2, but only the first carries
// ReactorAttached.
TEST_F(ChangeReactorsTest, TheEntityIsAttachedOnceAndEveryLinkIsKept) {
  ASSERT_NE(path_, nullptr);
  EXPECT_EQ(AddCadObjectChangeReactor(path_, &line_, 7, 70, 700, u"left", u"{guid}"), 1);
  EXPECT_EQ(AddCadObjectChangeReactor(path_, &line_, 8, 80, 800, nullptr, nullptr), 1);
  ASSERT_EQ(CountLListElements(&path_->HostData.ControlEntities), 2);
  const ControlEntity* first = Entry(0);
  const ControlEntity* second = Entry(1);
  EXPECT_EQ(first->ID, 1);
  EXPECT_EQ(second->ID, 2);
  EXPECT_EQ(first->Flags, 14);
  EXPECT_EQ(second->Flags, 14);
  EXPECT_EQ(first->ObjectType, 7);
  EXPECT_EQ(first->ObjectID, 70);
  EXPECT_EQ(first->Data, 700);
  EXPECT_EQ(Text(sCharPtr(first->Options)), u"left");
  EXPECT_EQ(Text(sCharPtr(first->ObjectGUID)), u"{guid}");
  EXPECT_EQ(_impCompairCADObjectIds(&first->CADObjectID, &line_), 1);
  EXPECT_EQ(first->ReactorAttached, 1);
  EXPECT_EQ(second->ReactorAttached, 0);
  // The whole vector is compared, so a second copy of pathId_ would fail as surely as a missing
  // one.
  EXPECT_EQ(ReactorsOfLine(), std::vector<KvDbObjectId>{pathId_});
}

TEST_F(ChangeReactorsTest, NothingIsLinkedWithoutBothHostObjects) {
  ASSERT_NE(path_, nullptr);
  const CADObjectIdentifier empty{};
  KvDbObject* line = nullptr;
  struct Case {
    const char* name;
    const CADObjectIdentifier* identifier;
    bool withoutEntity;
    bool lineErased;
  };
  // The erased line comes last because nothing in the loop brings it back, whereas the owner
  // identifier is restored after each case.
  const Case cases[] = {
      {"no identifier", nullptr, false, false},
      {"an empty identifier", &empty, false, false},
      {"an object no entity shows", &line_, true, false},
      {"an erased host object", &line_, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CADObjectIdentifier owner = path_->HostData.OwningEntityId;
    if (c.withoutEntity) path_->HostData.OwningEntityId = CADObjectIdentifier{};
    if (c.lineErased) {
      ASSERT_EQ(kvdbOpenObject(line, lineId_, Kv::kForWrite), Kv::eOk);
      line->erase();
      line->close();
    }
    // The call returns 1 even when it links nothing, so the empty list is the real evidence here.
    EXPECT_EQ(AddCadObjectChangeReactor(path_, c.identifier, 1, 1, 1, nullptr, nullptr), 1);
    EXPECT_EQ(path_->HostData.ControlEntities.Head, nullptr);
    path_->HostData.OwningEntityId = owner;
  }
  EXPECT_EQ(AddCadObjectChangeReactor(nullptr, &line_, 1, 1, 1, nullptr, nullptr), 1);
}

}  // namespace
}  // namespace objects_test
