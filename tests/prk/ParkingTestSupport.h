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
#include "prk/PRK_Recalc.h"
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

// A 30 m row of the standard in micrometres (factor 1), right-hand traffic,
// side 0 only, with an island at each end.
inline ParkingRowDetails* IslandRow(DrawingSettings* settings, ParkingLayoutStandard* standard) {
  ParkingRowDetails* row = nullptr;
  EXPECT_EQ(CreateParkingRow(0, settings, &row), 1);
  if (!row) return nullptr;
  AssignParkingRowStandard(row, standard);
  row->HostData.DBUToDUFactorDistance = 1;
  row->HostData.DrivingConvention = 1;
  row->Sides[1].Enabled = 0;
  for (double x : {0.0, 30000000.0}) {
    ParkingVertexDetails* vertex = CreateParkingVertexDetails(row);
    vertex->Point = {x, 0, 0};
    vertex->IslandData.Flags = 0x53;
  }
  return row;
}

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

// Status texts shown by the engine, and the row whose bay-count flag the
// dialog refresh looks at.
inline std::vector<std::u16string>& StatusTexts() {
  static std::vector<std::u16string> texts;
  return texts;
}
inline int32_t RecordStatus(int32_t, const char16_t* text) {
  StatusTexts().push_back(text ? text : u"");
  return 1;
}
// The row being recalculated, to check that the dialog is refreshed while
// its bay counts are reported.
inline ParkingRowDetails* watchedRow = nullptr;
inline int32_t reportingSeen = 0;
inline int32_t WatchDialog(DrawingSettings*) {
  if (watchedRow) reportingSeen = watchedRow->ReportingBayCounts;
  return 1;
}

// A drawing with the default standard in its pool, its status texts and
// bay-count dialog recorded, and rows laid out along given points.
class LayoutTest : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    StatusTexts().clear();
    watchedRow = nullptr;
    reportingSeen = 0;
    StoreSlot<slot::DisplayCADStatus>(Settings, RecordStatus);
    StoreSlot<slot::UpdateParkingBayCountReportDialog>(Settings, WatchDialog);
    standard_ = PoolStandard();
    ASSERT_NE(standard_, nullptr);
  }
  // A row of the default standard through the points, in micrometres
  // (factor 1), right-hand traffic, without islands.
  ParkingRowDetails* Row(std::initializer_list<sPoint> points, bool side1 = false) {
    ParkingRowDetails* row = NewRow(standard_);
    row->HostData.DBUToDUFactorDistance = 1;
    row->HostData.DrivingConvention = 1;
    row->Sides[1].Enabled = side1 ? 1 : 0;
    for (const sPoint& p : points) {
      ParkingVertexDetails* vertex = CreateParkingVertexDetails(row);
      vertex->Point = p;
      vertex->IslandData.Flags &= ~kIslandAtVertex;
    }
    return row;
  }
  static ParkingVertexDetails* VertexOf(ParkingRowDetails* row, size_t index) {
    return Records<ParkingVertexDetails>(row->Vertices).at(index);
  }
  ParkingLayoutStandardValidAngle* AddAngle(int32_t thousandths) {
    auto* angle = NewParkingLayoutStandardValidAngle(standard_, nullptr);
    angle->Angle = thousandths;
    return angle;
  }
  static std::vector<ParkingBayDetails*> BaysOf(ParkingRowDetails* row, int32_t side) {
    std::vector<ParkingBayDetails*> bays;
    for (ParkingBayDetails* bay : Records<ParkingBayDetails>(row->Bays))
      if (ParkingBaySide(bay) == side) bays.push_back(bay);
    return bays;
  }
  // The x of a bay's corners along an east-running row.
  static double NearX(const ParkingBayDetails* bay) { return bay->SideLines[0].Point.x; }
  static double FarX(const ParkingBayDetails* bay) { return bay->SideLines[1].Point.x; }

  ParkingLayoutStandard* standard_ = nullptr;
};

}  // namespace parking_test
