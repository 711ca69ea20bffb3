// Undo groups and transactions.
#include <gtest/gtest.h>

#include "KovexTestSupport.h"

namespace {

using namespace kovex_test;

// Checks what undo, redo and transaction aborts leave behind on counters and lines held in a fresh
// database. Changes count towards undo only between startUndoGroup and endUndoGroup, and one undo
// call takes back the whole group. Transactions nest inside a group, and each test compares values
// and whether ids still open. Reactors are locals, so each is taken off its object before its test
// ends.
void Erase(const KvDbObjectId& id) {
  KvDbObject* object = nullptr;
  ASSERT_EQ(kvdbOpenObject(object, id, Kv::kForWrite), Kv::eOk);
  ASSERT_EQ(object->erase(), Kv::eOk);
  object->close();
}

// One group mixes a changed object, a new one and an erased one, so undo and redo must each
// reverse all three kinds.
TEST(UndoTest, AGroupIsUndoneAndRedoneWhole) {
  KvDbDatabase database;
  const KvDbObjectId a = AddCounter(database, 1);
  const KvDbObjectId c = AddCounter(database, 3);
  RecordingReactor reactor;
  KvDbObject* object = nullptr;
  ASSERT_EQ(kvdbOpenObject(object, a, Kv::kForRead), Kv::eOk);
  object->addReactor(&reactor);
  object->close();

  database.startUndoGroup();
  SetValue(a, 10);
  SetValue(a, 20);  // the group keeps A's state from before its first change
  const KvDbObjectId b = AddCounter(database, 2);
  Erase(c);
  database.endUndoGroup();
  EXPECT_EQ(database.undoGroupCount(), 1);

  ASSERT_TRUE(database.undo());
  EXPECT_EQ(ValueOf(a), 1);
  EXPECT_FALSE(Opens(b));
  EXPECT_TRUE(Opens(c));
  EXPECT_EQ(ValueOf(c), 3);
  // A was written twice but counts as one undone object: it goes from 20 straight to 1, never
  // through 10.
  EXPECT_EQ(reactor.undoneCalls, 1);
  EXPECT_FALSE(database.undo());

  ASSERT_TRUE(database.redo());
  // Redo restores the last value of the group, 20, not the intermediate 10.
  EXPECT_EQ(ValueOf(a), 20);
  EXPECT_TRUE(Opens(b));
  EXPECT_EQ(ValueOf(b), 2);
  EXPECT_FALSE(Opens(c));
  EXPECT_FALSE(database.redo());
  ASSERT_TRUE(database.undo());
  EXPECT_EQ(ValueOf(a), 1);

  ASSERT_EQ(kvdbOpenObject(object, a, Kv::kForRead), Kv::eOk);
  object->removeReactor(&reactor);
  object->close();
}

TEST(UndoTest, ObjectsAddedAndErasedInOneGroupLeaveNothing) {
  KvDbDatabase database;
  const std::vector<KvDbObjectId> before = database.objectIds();
  database.startUndoGroup();
  const KvDbObjectId line = AddLine(database, {0, 0, 0}, {1, 1, 0});
  Erase(line);
  database.endUndoGroup();
  ASSERT_TRUE(database.undo());
  EXPECT_EQ(database.objectIds(), before);
  KvDbBlockTableRecord* model = nullptr;
  ASSERT_EQ(kvdbOpenObject(model, database.modelSpaceId(), Kv::kForRead), Kv::eOk);
  EXPECT_TRUE(model->entityIds(true).empty());
  model->close();
}

// Both the adding and the change from 1 to 2 happen with no group open, so undo finds nothing and
// the 2 stays.
TEST(UndoTest, ChangesOutsideAGroupAreNotRecorded) {
  KvDbDatabase database;
  const KvDbObjectId a = AddCounter(database, 1);
  SetValue(a, 2);
  EXPECT_EQ(database.undoGroupCount(), 0);
  EXPECT_FALSE(database.undo());
  EXPECT_EQ(ValueOf(a), 2);
}

// A goes from 1 to 10 in the outer transaction; B goes from 2 to 20 and C is created in the inner
// one. The abort may touch only B and C.
TEST(UndoTest, AbortingANestedTransactionPutsBackOnlyItsChanges) {
  KvDbDatabase database;
  const KvDbObjectId a = AddCounter(database, 1);
  const KvDbObjectId b = AddCounter(database, 2);
  RecordingReactor reactor;
  KvTransactionManager* manager = kvTransactionManager();

  database.startUndoGroup();
  KvTransaction* outer = manager->startTransaction();
  KvDbObject* object = nullptr;
  ASSERT_EQ(outer->getObject(object, a, Kv::kForWrite), Kv::eOk);
  Counter::cast(object)->value = 10;

  manager->startTransaction();
  EXPECT_EQ(manager->numActiveTransactions(), 2);
  ASSERT_EQ(manager->getObject(object, b, Kv::kForWrite), Kv::eOk);
  object->addReactor(&reactor);
  Counter::cast(object)->value = 20;
  const KvDbObjectId c = AddCounter(database, 3);
  // A object the outer transaction holds is handed out again.
  KvDbObject* again = nullptr;
  ASSERT_EQ(manager->getObject(again, a, Kv::kForRead), Kv::eOk);
  EXPECT_EQ(Counter::cast(again)->value, 10);
  ASSERT_EQ(manager->abortTransaction(), Kv::eOk);

  EXPECT_EQ(manager->numActiveTransactions(), 1);
  EXPECT_EQ(ValueOf(b), 2);
  EXPECT_EQ(reactor.undoneCalls, 1);
  EXPECT_FALSE(Opens(c));
  // The pointer came from the aborted transaction, but the outer one still holds A, so it can
  // still be read.
  EXPECT_EQ(Counter::cast(again)->value, 10);
  ASSERT_EQ(manager->endTransaction(), Kv::eOk);
  EXPECT_EQ(manager->numActiveTransactions(), 0);
  EXPECT_EQ(ValueOf(a), 10);
  database.endUndoGroup();

  // The transaction's changes belong to the undo group.
  ASSERT_TRUE(database.undo());
  EXPECT_EQ(ValueOf(a), 1);
  // The reactor was added inside the aborted transaction and is still removed by hand, before the
  // local goes away.
  ASSERT_EQ(kvdbOpenObject(object, b, Kv::kForRead), Kv::eOk);
  object->removeReactor(&reactor);
  object->close();
}

TEST(UndoTest, GraphicsFlushesAreCounted) {
  KvTransactionManager* manager = kvTransactionManager();
  // The manager is shared rather than owned by a database, so the count is compared with its
  // starting value.
  const int64_t flushes = manager->graphicsFlushCount();
  manager->startTransaction();
  manager->queueForGraphicsFlush();
  manager->queueForGraphicsFlush();
  EXPECT_EQ(manager->queuedGraphicsCount(), 2);
  manager->endTransaction();
  // Two queued requests are served by a single flush when the transaction ends.
  EXPECT_EQ(manager->graphicsFlushCount(), flushes + 1);
  EXPECT_EQ(manager->queuedGraphicsCount(), 0);
  EXPECT_EQ(manager->endTransaction(), Kv::eInvalidInput);
}

}  // namespace
