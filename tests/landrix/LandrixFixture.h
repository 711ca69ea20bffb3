#pragma once
// What the stand-in road-design host's tests share: its classes registered
// (and no staged throw) for each test, and an entity appended to a drawing's
// model space.
#include <gtest/gtest.h>

#include "kovex/kvdb.h"
#include "landrix/landrix.h"

namespace landrix_test {

class LandrixTest : public testing::Test {
 protected:
  void SetUp() override {
    landrix::RegisterClasses();
    landrix::ClearThrows();
  }
  void TearDown() override {
    landrix::ClearThrows();
    landrix::UnregisterClasses();
  }

  // Appends a closed entity to model space; its id.
  static KvDbObjectId Add(KvDbDatabase& database, KvDbEntity* entity) {
    KvDbBlockTableRecord* model = nullptr;
    EXPECT_EQ(kvdbOpenObject(model, database.modelSpaceId(), Kv::kForWrite), Kv::eOk);
    KvDbObjectId id;
    EXPECT_EQ(model->appendKvDbEntity(id, entity), Kv::eOk);
    entity->close();
    model->close();
    return id;
  }
};

}  // namespace landrix_test
