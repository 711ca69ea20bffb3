// The parking row's entries in the object-kind registry: every draw entry
// draws the wrapped row, the drop entry frees the wrapped row, the notify
// entry refreshes the bay-count report of the row's drawing, and each entry
// refuses a record of another kind.
#include <gtest/gtest.h>

#include <functional>

#include "DoFuncData.h"
#include "EntityFunctions.h"
#include "clay/CLAY_Registry.h"
#include "db/DB_DataFiles.h"
#include "dwg/DWG_Drawing.h"
#include "prk/PRK_DRAW.h"
#include "tests/prk/ParkingTestSupport.h"

namespace {

using namespace parking_test;

// A global, because the sink is a plain function with nowhere to keep a count of its own. It
// outlives each test, so it has to be set back to zero before a draw whose lines are to be
// counted.
int32_t definitionLines = 0;
// Stands in as the output sink of the draw entries. It counts only elements tagged as definition
// lines and answers 1 for every element, counted or not.
int32_t CountDefinitionLines(DoFuncData* c) {
  if (c->ElementTag == kParkingItemDefinitionLine) ++definitionLines;
  return 1;
}

// Written by SeeRefresh: the settings it was last called with and how often it was called. Both
// are reset in SetUp, so one test's refreshes don't show in the next.
DrawingSettings* refreshedFor = nullptr;
int32_t refreshes = 0;
int32_t SeeRefresh(DrawingSettings* settings) {
  refreshedFor = settings;
  ++refreshes;
  return 1;
}

// Builds one drawing holding a two-vertex parking row, its wrapper entity and a second entity of
// another kind. Tests reach the row's handlers through kind_, looked up by the row's struct ID.
class RowKindEntriesTest : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    definitionLines = 0;
    refreshedFor = nullptr;
    refreshes = 0;
    drawing_ = NewDwgDrawing(1);
    ASSERT_NE(drawing_, nullptr);
    world_ = WorldViewPtr(drawing_);
    ASSERT_EQ(CreateParkingRow(0, AttachDrawingSettings(drawing_), &row_), 1);
    // A row without standard draws its definition line only.
    for (const sPoint& p : {sPoint{0, 0, 0}, sPoint{30, 0, 0}}) CreateParkingVertexDetails(row_)->Point = p;
    // The link is made in both directions: the wrapper's EngineRecord leads to the row, and the
    // row's HostData leads back to the wrapper.
    wrapper_ = NewDwgExternalEntity(world_, kStructIdDwgEntitySweptonParkingRow);
    wrapper_->EngineRecord = row_;
    row_->HostData.WrapperEntity = wrapper_;
    // An external entity like the wrapper, differing in its struct ID and given no row here; the
    // entries must answer it with -1.
    other_ = NewDwgExternalEntity(world_, kStructIdDwgEntitySweptonPath);
    kind_ = FindExternalFuncFromID(kStructIdDwgEntitySweptonParkingRow);
    ASSERT_NE(kind_, nullptr);
  }
  void TearDown() override {
    DropDwgDrawing(&drawing_);
    DrawingTest::TearDown();
  }
  DwgEntityDrawing* drawing_ = nullptr;
  DwgEntityView* world_ = nullptr;
  ParkingRowDetails* row_ = nullptr;
  DwgExternalEntity* wrapper_ = nullptr;
  DwgExternalEntity* other_ = nullptr;
  DwgExternalEntityFunctions* kind_ = nullptr;
};

TEST_F(RowKindEntriesTest, EveryDrawEntryDrawsTheWrappedRowAndRefusesOtherKinds) {
  const EmitFn sink = CountDefinitionLines;
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  DoFuncData host;
  struct Entry {
    const char* name;
    // Hides the handlers' differing argument lists, so one loop can pass each of them the right,
    // the wrong and the bare record.
    std::function<int32_t(void*)> call;
  };
  const Entry entries[] = {
      {"dxf", [&](void* w) { return CallEntityHandler<DxfOutHandlerFn>(kind_->DxfOutFunc, &host, nullptr, w, sink); }},
      {"extents",
       [&](void* w) {
         return CallEntityHandler<ExtentsHandlerFn>(kind_->ExtentsFunc, w, &minX, &minY, &maxX, &maxY, sink);
       }},
      {"view",
       [&](void* w) {
         const sPoint at{0, 0, 0};
         return CallEntityHandler<DrawViewHandlerFn>(kind_->DrawFunc3, w, &at, 1.0, 1.0,
                                                     static_cast<const void*>(nullptr), sink);
       }},
      {"scaled",
       [&](void* w) {
         return CallEntityHandler<DrawScaledHandlerFn>(kind_->DrawFunc4, w, static_cast<void*>(nullptr),
                                                       static_cast<void*>(&host), 0.0, 0, 0, 0, sink);
       }},
      {"flagged",
       [&](void* w) {
         return CallEntityHandler<DrawFlaggedHandlerFn>(kind_->DrawFunc5, w, static_cast<void*>(&host), sink);
       }},
      {"used", [&](void* w) { return CallEntityHandler<IdentifyUsedHandlerFn>(kind_->IdentifyUsedFunc, w, sink, 0); }},
      {"explode",
       [&](void* w) {
         return CallEntityHandler<ExplodeHandlerFn>(kind_->ExplodeFunc, w, 0, static_cast<void*>(nullptr), sink);
       }},
  };
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.name);
    definitionLines = 0;
    EXPECT_EQ(e.call(wrapper_), 1);
    EXPECT_EQ(definitionLines, 1);
    // The accepted draw left the count at 1; without this reset the check for zero lines after the
    // two refusals would fail.
    definitionLines = 0;
    EXPECT_EQ(e.call(other_), -1);
    EXPECT_EQ(e.call(row_), -1);  // the row itself is not its wrapper
    EXPECT_EQ(definitionLines, 0);
  }
}

TEST_F(RowKindEntriesTest, TheDropEntryFreesTheWrappedRowAndTheNotifyEntryRefreshesTheCount) {
  // Puts SeeRefresh in the report dialog's slot, so a refresh can be observed without a dialog.
  StoreSlot<slot::UpdateParkingBayCountReportDialog>(Settings, SeeRefresh);
  // Unlike the draw and drop entries, this one takes the row itself; the wrapper they accept is
  // refused here with -1.
  EXPECT_EQ(CallEntityHandler<UpdateInfoDialogsHandlerFn>(kind_->UpdateInfoDialogsFunc, static_cast<void*>(row_), 0.0,
                                                          static_cast<void*>(nullptr), static_cast<void*>(nullptr)),
            1);
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(refreshedFor, row_->HostData.DrawingSettings);
  EXPECT_EQ(CallEntityHandler<UpdateInfoDialogsHandlerFn>(kind_->UpdateInfoDialogsFunc, static_cast<void*>(wrapper_),
                                                          0.0, static_cast<void*>(nullptr),
                                                          static_cast<void*>(nullptr)),
            -1);
  EXPECT_EQ(refreshes, 1);

  // The refusal comes first, while the row still exists. After the accepted drop below, row_
  // points to a freed row and must not be used again.
  EXPECT_EQ(CallEntityHandler<DropHandlerFn>(kind_->DropFunc, static_cast<void*>(other_)), -1);
  EXPECT_EQ(CallEntityHandler<DropHandlerFn>(kind_->DropFunc, static_cast<void*>(wrapper_)), 1);
  EXPECT_EQ(wrapper_->EngineRecord, nullptr);
  // The row left the drawing's objects.
  EXPECT_EQ(CountLListElements(&AttachDrawingSettings(drawing_)->Objects), 0);
}

}  // namespace
