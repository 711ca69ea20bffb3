#pragma once
// The interactive extension loaded by the host, for the tests of its
// services: the engine starts under a folder of the suite's own that holds
// the example vehicle library, so that the vehicles "Car", "Rigid truck" and
// "Articulated 21 m" are loaded. The tests reach the services as the engine
// does, through the stubs of the record that the object enabler hands out.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Paths.h"
#include "Slots.h"
#include "TestSupport.h"
#include "kovex/kvdb.h"

namespace extension_test {

// The record of the loaded object enabler, through its binding export; null
// when it is not loaded.
GlobalVariables* BoundRecord();

// Loads the extension (and so the object enabler, which starts the engine)
// once for a suite, with a new drawing for every test.
class ExtensionTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  // A drawing of the host made the working one (closed after the test).
  KvDbDatabase* Drawing() const { return drawing_; }
  // Opens a drawing of the example root (Documents/Pathora/<name>) as the
  // working one instead.
  void OpenExampleDrawing(const char* name);
  // Queues answer lines for the prompts and dialogs that follow.
  static void Answer(const std::vector<std::u16string>& lines);
  // A new path without a vehicle in the working drawing.
  PathHeader* AddPath();
  // The object that shows a record, as a selection set's member name.
  static void EntityName(const CorvaldCadEntity* record, int64_t* name);
  // Makes the objects of the records the pick-first set.
  static void PickFirst(const std::vector<PathHeader*>& paths);

  static testing_support::FakeServices* services_;

 private:
  static testing_support::TempDir* root_;
  KvDbDatabase* drawing_ = nullptr;
};

// Replaces one slot of the bound record for a scope with a test double.
class SlotDouble {
 public:
  template <typename Fn>
  SlotDouble(int32_t slot, Fn double_) : cell_(SlotCell(Settings, slot)), before_(*cell_) {
    *cell_ = reinterpret_cast<SlotFn>(double_);
  }
  ~SlotDouble() { *cell_ = before_; }
  SlotDouble(const SlotDouble&) = delete;
  SlotDouble& operator=(const SlotDouble&) = delete;

 private:
  SlotFn* cell_;
  SlotFn before_;
};

// What the doubles were called with, in order ("Zoom 3 0.5 none", ...).
std::vector<std::string>& Calls();
// Whether a call starting with the text was recorded.
bool Called(const std::string& start);

}  // namespace extension_test
