#pragma once
// The editor's tests: a drawing of a line from (0,0) to (10,0) and a circle
// of radius 2 at (20,0), the test module kvtest loaded for the suite, a view
// 100 units high around the origin on a 1600 x 1000 screen, and scripts run
// line by line.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "KovexTestSupport.h"
#include "kovex/display.h"
#include "kovex/host.h"
#include "kovex/kved.h"

namespace kovex_test {

class EditorTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(LoadKvtest()); }
  static void TearDownTestSuite() { UnloadKvtest(); }

  void SetUp() override {
    kovex::ResetEditor();
    kovex::ResetDisplay();
    kovex::SetScreen({1600, 1000});
    kovex::SetWorkingDatabase(&db_);
    kovex::SetView({0, 0}, 100);
    line_ = AddLine(db_, {0, 0, 0}, {10, 0, 0});
    circle_ = Append(new KvDbCircle({20, 0, 0}, KvGeVector3d::kZAxis(), 2));
    kovex::ClearTranscript();
  }
  void TearDown() override {
    kovex::ResetEditor();
    kovex::SetWorkingDatabase(nullptr);
  }

  // Appends an entity to model space (closed).
  KvDbObjectId Append(KvDbEntity* entity) {
    KvDbBlockTableRecord* model = nullptr;
    EXPECT_EQ(kvdbOpenObject(model, db_.modelSpaceId(), Kv::kForWrite), Kv::eOk);
    KvDbObjectId id;
    EXPECT_EQ(model->appendKvDbEntity(id, entity), Kv::eOk);
    entity->close();
    model->close();
    return id;
  }

  // Queues the lines and runs the script: 0, or 3 when it failed.
  static int32_t Run(std::initializer_list<std::u16string> lines) {
    for (const std::u16string& line : lines) kovex::ScriptLines().push_back(line);
    return kovex::RunScript();
  }

  static bool Printed(const std::u16string& text) { return kovex::Transcript().find(text) != std::u16string::npos; }
  // Whether the texts were printed in this order.
  static bool PrintedInOrder(std::initializer_list<std::u16string> texts) {
    size_t at = 0;
    for (const std::u16string& text : texts) {
      at = kovex::Transcript().find(text, at);
      if (at == std::u16string::npos) return false;
      at += text.size();
    }
    return true;
  }

  // The model space's entities that are not erased.
  std::vector<KvDbObjectId> ModelEntities() {
    KvDbBlockTableRecord* model = nullptr;
    EXPECT_EQ(kvdbOpenObject(model, db_.modelSpaceId(), Kv::kForRead), Kv::eOk);
    std::vector<KvDbObjectId> ids = model->entityIds();
    model->close();
    return ids;
  }

  KvDbDatabase db_;
  KvDbObjectId line_, circle_;
};

}  // namespace kovex_test
