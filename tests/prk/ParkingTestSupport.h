#pragma once
// Shared helpers of the parking tests: the engine up with a drawing of its
// own, records listed, texts read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clay/CLAY_Lists.h"
#include "clay/CLAY_sChar.h"
#include "DrawingSettings.h"
#include "EngineFixture.h"
#include "Parking.h"
#include "prk/PRK_ParkingRow.h"
#include "Slots.h"

namespace parking_test {

// The records of a list, in order.
template <typename T>
std::vector<T*> Records(const LinkedList& list) {
  std::vector<T*> records;
  for (void* item = list.Head; item; item = HeaderOf(item)->Next) records.push_back(static_cast<T*>(item));
  return records;
}

inline std::u16string Text(const sChar* text) { return sCharString(text); }
inline void SetText(sChar** text, const char16_t* value) { CopyTosChar(__FILE__, __LINE__, text, value); }

// The engine with one drawing's settings (and so its standard pool).
class DrawingTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    settings_ = AllocateDrawingSettings(&owner_, 0);
    ASSERT_NE(settings_, nullptr);
    ASSERT_NE(settings_->ParkingStandardPool, nullptr);
  }
  void TearDown() override {
    while (void* row = FirstRow()) {
      auto* dropping = static_cast<ParkingRowDetails*>(row);
      DropParkingRow(&dropping);
    }
    ReleaseDrawingSettings(&settings_);
    EngineTest::TearDown();
  }
  void* FirstRow() const {
    for (void* item = settings_->Objects.Head; item; item = HeaderOf(item)->Next)
      if (HeaderOf(item)->StructID == kStructIdParkingRowDetails) return item;
    return nullptr;
  }
  ParkingLayoutStandardFile* Pool() const { return settings_->ParkingStandardPool; }
  // The built-in default standard in the drawing's pool.
  ParkingLayoutStandard* PoolStandard() { return NewParkingLayoutStandard(Pool(), nullptr, settings_, nullptr); }
  ParkingRowDetails* NewRow(ParkingLayoutStandard* standard) {
    ParkingRowDetails* row = nullptr;
    EXPECT_EQ(CreateParkingRow(0, settings_, &row), 1);
    if (row && standard) AssignParkingRowStandard(row, standard);
    return row;
  }

  int owner_ = 0;
  DrawingSettings* settings_ = nullptr;
};

}  // namespace parking_test
