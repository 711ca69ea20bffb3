// A transaction ended inside another hands its changes to the enclosing
// one: aborting the enclosing transaction then puts them back too, and when
// it ends they belong to the open undo group.
#include <gtest/gtest.h>

#include "KovexTestSupport.h"

namespace {

using namespace kovex_test;

// The inner transaction changes B and adds C, and ends; the outer one,
// which changed A, is then aborted: A, B and C are as before both.
TEST(NestedTransactionUndoTest, AbortingTheOuterTransactionPutsBackWhatAnEndedInnerOneChanged) {
  KvDbDatabase database;
  const KvDbObjectId a = AddCounter(database, 1);
  const KvDbObjectId b = AddCounter(database, 2);
  KvTransactionManager* manager = kvTransactionManager();

  KvTransaction* outer = manager->startTransaction();
  KvDbObject* object = nullptr;
  ASSERT_EQ(outer->getObject(object, a, Kv::kForWrite), Kv::eOk);
  Counter::cast(object)->value = 10;
  manager->startTransaction();
  ASSERT_EQ(manager->getObject(object, b, Kv::kForWrite), Kv::eOk);
  Counter::cast(object)->value = 20;
  const KvDbObjectId c = AddCounter(database, 3);
  ASSERT_EQ(manager->endTransaction(), Kv::eOk);
  EXPECT_EQ(manager->numActiveTransactions(), 1);
  EXPECT_TRUE(Opens(c));
  ASSERT_EQ(manager->abortTransaction(), Kv::eOk);

  EXPECT_EQ(manager->numActiveTransactions(), 0);
  EXPECT_EQ(ValueOf(a), 1);
  EXPECT_EQ(ValueOf(b), 2);
  EXPECT_FALSE(Opens(c));
}

// The same inner changes, both transactions ended inside an undo group: one
// undo puts back A, B and C, and a redo makes them again.
TEST(NestedTransactionUndoTest, WhatAnEndedInnerTransactionChangedIsUndoneWithTheGroup) {
  KvDbDatabase database;
  const KvDbObjectId a = AddCounter(database, 1);
  const KvDbObjectId b = AddCounter(database, 2);
  KvTransactionManager* manager = kvTransactionManager();

  database.startUndoGroup();
  KvTransaction* outer = manager->startTransaction();
  KvDbObject* object = nullptr;
  ASSERT_EQ(outer->getObject(object, a, Kv::kForWrite), Kv::eOk);
  Counter::cast(object)->value = 10;
  manager->startTransaction();
  ASSERT_EQ(manager->getObject(object, b, Kv::kForWrite), Kv::eOk);
  Counter::cast(object)->value = 20;
  const KvDbObjectId c = AddCounter(database, 3);
  ASSERT_EQ(manager->endTransaction(), Kv::eOk);
  ASSERT_EQ(manager->endTransaction(), Kv::eOk);
  database.endUndoGroup();
  EXPECT_EQ(database.undoGroupCount(), 1);
  EXPECT_EQ(ValueOf(b), 20);

  ASSERT_TRUE(database.undo());
  EXPECT_EQ(ValueOf(a), 1);
  EXPECT_EQ(ValueOf(b), 2);
  EXPECT_FALSE(Opens(c));
  ASSERT_TRUE(database.redo());
  EXPECT_EQ(ValueOf(a), 10);
  EXPECT_EQ(ValueOf(b), 20);
  EXPECT_TRUE(Opens(c));
  EXPECT_EQ(ValueOf(c), 3);
}

}  // namespace
