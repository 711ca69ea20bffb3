// Opening, closing and erasing objects; reactors; ids across databases.
#include <gtest/gtest.h>

#include <memory>

#include "KovexTestSupport.h"

namespace {

using namespace kovex_test;

// Exercises how database objects are opened, changed and closed through their ids, and what status
// comes back when that is refused. The tests build their own databases, fill them with AddCounter
// or AddLine, and open objects with kvdbOpenObject in a read, write or notify mode. An object left
// open affects the next open of the same id, so the pointers are closed between steps. Reactor
// calls and the graphics count are checked after close().
TEST(ObjectTest, OpenModesConflictAsTheHostAnswers) {
  // The answer depends on the order of the two opens: notify then write is refused, while write
  // then notify succeeds.
  struct Case {
    const char* name;
    Kv::OpenMode first, second;
    Kv::ErrorStatus expected;
  } cases[] = {
      {"read then read", Kv::kForRead, Kv::kForRead, Kv::eOk},
      {"read then write", Kv::kForRead, Kv::kForWrite, Kv::eWasOpenForRead},
      {"write then read", Kv::kForWrite, Kv::kForRead, Kv::eWasOpenForWrite},
      {"write then write", Kv::kForWrite, Kv::kForWrite, Kv::eWasOpenForWrite},
      {"notify then write", Kv::kForNotify, Kv::kForWrite, Kv::eWasOpenForNotify},
      {"write then notify", Kv::kForWrite, Kv::kForNotify, Kv::eOk},
  };
  KvDbDatabase database;
  const KvDbObjectId id = AddCounter(database, 1);
  // One object serves all the cases, so a case that left it open would change the result of the
  // next.
  for (const Case& c : cases) {
    KvDbObject* first = nullptr;
    ASSERT_EQ(kvdbOpenObject(first, id, c.first), Kv::eOk) << c.name;
    KvDbObject* second = nullptr;
    EXPECT_EQ(kvdbOpenObject(second, id, c.second), c.expected) << c.name;
    // The second pointer starts null and is closed only if the open gave one back, as in read then
    // read.
    if (second) second->close();
    first->close();
    // Everything is closed again: a write open works.
    ASSERT_EQ(kvdbOpenObject(first, id, Kv::kForWrite), Kv::eOk) << c.name;
    first->close();
  }
}

TEST(ObjectTest, OtherOpenFailuresAre87) {
  // Held by pointer so that the test can destroy the database midway while ids taken from it live
  // on.
  auto database = std::make_unique<KvDbDatabase>();
  const KvDbObjectId id = AddCounter(*database, 1);
  KvDbObject* object = nullptr;
  ASSERT_EQ(kvdbOpenObject(object, id, Kv::kForWrite), Kv::eOk);
  EXPECT_EQ(object->erase(), Kv::eOk);
  object->close();
  // The pointer still holds the address from the earlier open, so the null check below shows that
  // a failed open overwrites it. The fourth argument, true, is what lets an erased object be
  // opened.
  EXPECT_EQ(kvdbOpenObject(object, id, Kv::kForRead), Kv::eOpenFailed);
  EXPECT_EQ(object, nullptr);
  ASSERT_EQ(kvdbOpenObject(object, id, Kv::kForRead, true), Kv::eOk);
  EXPECT_TRUE(object->isErased());
  object->close();
  EXPECT_EQ(kvdbOpenObject(object, KvDbObjectId{database->serial(), 0xFFFF}, Kv::kForRead), Kv::eOpenFailed);
  EXPECT_EQ(kvdbOpenObject(object, KvDbObjectId{}, Kv::kForRead), Kv::eOpenFailed);
  // The id of a database that is gone finds nothing, also when a new one
  // takes its place in memory.
  const KvDbObjectId stale = AddCounter(*database, 2);
  kv_name name;
  // Taken while the database still lives, so that both the id and the name can be tried after it
  // is gone.
  ASSERT_EQ(kvdbGetEntityName(name, stale), Kv::eOk);
  database.reset();
  // The new database may land at the old address and give its counter a handle used before. The
  // lookup must therefore tell databases apart by more than address or handle; ids carry the
  // database's serial.
  auto next = std::make_unique<KvDbDatabase>();
  AddCounter(*next, 3);
  EXPECT_EQ(kvdbOpenObject(object, stale, Kv::kForRead), Kv::eOpenFailed);
  KvDbObjectId back;
  EXPECT_EQ(kvdbGetObjectId(back, name), Kv::eUnknownHandle);
  EXPECT_TRUE(back.isNull());
  EXPECT_EQ(stale.database(), nullptr);
}

TEST(ObjectTest, EntityNamesAreTheIdsBytes) {
  KvDbDatabase database;
  const KvDbObjectId id = AddCounter(database, 1);
  kv_name name;
  ASSERT_EQ(kvdbGetEntityName(name, id), Kv::eOk);
  KvDbObjectId back;
  ASSERT_EQ(kvdbGetObjectId(back, name), Kv::eOk);
  EXPECT_EQ(back, id);
  EXPECT_EQ(kvdbGetEntityName(name, KvDbObjectId{}), Kv::eInvalidObjectId);
  name[1] = 0x7FFF0000;  // a handle the database does not hold
  EXPECT_EQ(kvdbGetObjectId(back, name), Kv::eUnknownHandle);
}

TEST(ObjectTest, ClosingAWriteTellsEachReactorOnce) {
  KvDbDatabase database;
  const KvDbObjectId watched = AddCounter(database, 1);
  const KvDbObjectId watcher = AddCounter(database, 0);
  RecordingReactor transient;
  KvDbObject* object = nullptr;
  ASSERT_EQ(kvdbOpenObject(object, watched, Kv::kForWrite), Kv::eOk);
  // One watcher is registered by id and is itself an object in the database, the other by pointer.
  // Adding the id twice must still give a single call.
  object->addPersistentReactor(watcher);
  object->addPersistentReactor(watcher);  // once only
  object->addReactor(&transient);
  object->close();
  EXPECT_EQ(transient.modifiedCalls, 1);

  Counter* told = nullptr;
  // Reads the watcher's own count through a fresh open and closes it again, so that the watcher is
  // not held open during the next write.
  auto calls = [&]() {
    EXPECT_EQ(kvdbOpenObject(told, watcher, Kv::kForRead), Kv::eOk);
    const int32_t count = told->modifiedCalls;
    told->close();
    return count;
  };
  EXPECT_EQ(calls(), 1);
  ASSERT_EQ(kvdbOpenObject(told, watcher, Kv::kForRead), Kv::eOk);
  EXPECT_TRUE(told->notifyOpenWhenTold);
  told->close();

  // A read changes nothing; a write is told once more.
  ASSERT_EQ(kvdbOpenObject(object, watched, Kv::kForRead), Kv::eOk);
  object->close();
  EXPECT_EQ(calls(), 1);
  SetValue(watched, 5);
  EXPECT_EQ(calls(), 2);
  EXPECT_EQ(transient.modifiedCalls, 2);
  // The reactor is a local declared after the database and so is destroyed first. Removing it here
  // leaves no pointer to it in the watched object; a read open is enough for that.
  ASSERT_EQ(kvdbOpenObject(object, watched, Kv::kForRead), Kv::eOk);
  object->removeReactor(&transient);
  object->close();
}

TEST(ObjectTest, EraseAsksTheObjectFirst) {
  class Refusing : public KvDbObject {
   protected:
    // Refuses only when the flag is true, and the status it returns is what erase() hands to its
    // caller.
    Kv::ErrorStatus subErase(bool erasing) override { return erasing ? Kv::eNotApplicable : Kv::eOk; }
  };
  KvDbDatabase database;
  auto* refusing = new Refusing();
  KvDbObjectId id;
  // The new object comes back still open for write: erase() is called without another open, and
  // close() ends this one.
  ASSERT_EQ(database.addKvDbObject(id, refusing), Kv::eOk);
  EXPECT_EQ(refusing->erase(), Kv::eNotApplicable);
  EXPECT_FALSE(refusing->isErased());
  refusing->close();
  // Erasing needs a write open.
  KvDbObject* object = nullptr;
  ASSERT_EQ(kvdbOpenObject(object, AddCounter(database, 1), Kv::kForRead), Kv::eOk);
  EXPECT_EQ(object->erase(), Kv::eNotOpenForWrite);
  object->close();
}

TEST(ObjectTest, GraphicsModifiedIsCounted) {
  KvDbDatabase database;
  const KvDbObjectId id = AddLine(database, {0, 0, 0}, {1, 0, 0});
  // Taken after the line is added, so that whatever adding it counted is left out.
  const int64_t before = database.graphicsModifiedCount();
  KvDbEntity* entity = nullptr;
  ASSERT_EQ(kvdbOpenObject(entity, id, Kv::kForWrite), Kv::eOk);
  // Three calls under one open add two: false adds nothing, and the call without an argument
  // counts like true.
  entity->recordGraphicsModified(true);
  entity->recordGraphicsModified(false);
  entity->recordGraphicsModified();
  entity->close();
  EXPECT_EQ(database.graphicsModifiedCount(), before + 2);
}

TEST(ObjectTest, UpgradeAndDowngrade) {
  KvDbDatabase database;
  const KvDbObjectId id = AddCounter(database, 1);
  KvDbObject* object = nullptr;
  ASSERT_EQ(kvdbOpenObject(object, id, Kv::kForRead), Kv::eOk);
  KvDbObject* other = nullptr;
  ASSERT_EQ(kvdbOpenObject(other, id, Kv::kForRead), Kv::eOk);
  // A refused upgrade leaves the object open for read, so the same pointer can try again once the
  // other reader has closed.
  EXPECT_EQ(object->upgradeOpen(), Kv::eWasOpenForRead);  // another reader
  other->close();
  EXPECT_EQ(object->upgradeOpen(), Kv::eOk);
  EXPECT_TRUE(object->isWriteEnabled());
  EXPECT_EQ(object->downgradeOpen(), Kv::eOk);
  EXPECT_FALSE(object->isWriteEnabled());
  object->close();

  ASSERT_EQ(kvdbOpenObject(object, id, Kv::kForNotify), Kv::eOk);
  // Starts as true so that the false expected below must have been written by upgradeFromNotify.
  // The same variable is then handed to downgradeToNotify.
  bool wasWritable = true;
  EXPECT_EQ(object->upgradeFromNotify(wasWritable), Kv::eOk);
  EXPECT_FALSE(wasWritable);
  EXPECT_TRUE(object->isWriteEnabled());
  EXPECT_EQ(object->downgradeToNotify(wasWritable), Kv::eOk);
  EXPECT_TRUE(object->isNotifyEnabled());
  object->close();
  // A write open succeeds only if no earlier read, write or notify open is left over.
  ASSERT_EQ(kvdbOpenObject(object, id, Kv::kForWrite), Kv::eOk);
  object->close();
}

TEST(ObjectTest, CloneCopiesThroughACopyTape) {
  KvDbDatabase database;
  KvDbLine* line = nullptr;
  ASSERT_EQ(kvdbOpenObject(line, AddLine(database, {1, 2, 3}, {4, 5, 6}), Kv::kForRead), Kv::eOk);
  // The clone is in no database, as its null id shows, so the test owns it and frees it.
  std::unique_ptr<KvDbLine> copy(KvDbLine::cast(line->clone()));
  line->close();
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->objectId().isNull());
  EXPECT_EQ(copy->endPoint(), (KvGePoint3d{4, 5, 6}));
  EXPECT_EQ(copy->layerId(), database.layerZero());
}

}  // namespace
