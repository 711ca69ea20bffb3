// The path kind of drawing object: its handler table found by either of its
// struct ids, handlers that refuse what is not theirs, copies of a wrapped
// path for undo and for placing, the base point, drawing through the
// internal drawing, and the empty printer scale list.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "EntityFunctions.h"
#include "Parking.h"
#include "PathTestSupport.h"
#include "clay/CLAY_Matrix.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Registry.h"
#include "db/DB_DataFiles.h"
#include "dwg/DWG_Drawing.h"
#include "dwg/DWG_Extents.h"

using namespace library_builder;
using namespace path_testing;

namespace {

// Fixture that adds two things to PathTest for each test: the handler table registered for paths,
// and a new internal drawing with its world view. Tests either call the table's entries directly
// through CallEntityHandler or go through drawing functions such as CloneDrawingEntity and
// DropDwgEntity.
class PathKindTest : public PathTest {
 protected:
  // The base set-up runs first. A failed ASSERT here makes gtest skip the test body, so tests use
  // kind_ and drawing_ without checking them again.
  void SetUp() override {
    PathTest::SetUp();
    kind_ = FindExternalFuncFromID(kStructIdPathHeader);
    ASSERT_NE(kind_, nullptr);
    drawing_ = NewDwgDrawing(1);
    ASSERT_NE(drawing_, nullptr);
    world_ = WorldViewPtr(drawing_);
  }
  // Tears down in the reverse order of SetUp: the drawing goes while everything PathTest set up
  // still stands.
  void TearDown() override {
    DropDwgDrawing(&drawing_);
    PathTest::TearDown();
  }

  // A rigid truck's path in the internal drawing, wrapped and driven 20 m
  // ahead.
  DwgExternalEntity* WrappedPath() {
    // The settings come from the internal drawing, not from the fixture's own Settings, so the
    // path is counted among this drawing's objects. The drop test relies on that count.
    DrawingSettings* settings = AttachDrawingSettings(drawing_);
    PathHeader* path = nullptr;
    // The helper returns a value, and gtest's ASSERT macros work only in void functions. A failed
    // step is therefore recorded and the helper carries on, so look at the first failure reported.
    EXPECT_EQ(CreatePath(0, 0, 0.0, 0, settings, &path), 1);
    path->HostData.DBUToDUFactorDistance = kMetres;
    const ObjectMapEntry* truck = AddRigidTruck(library_).Vehicle;
    EXPECT_EQ(SetPathVehicle(path, library_, truck->General.ID), 1);
    // Wrapper and path are two records with different struct ids that point at each other:
    // EngineRecord leads to the path and WrapperEntity leads back. Both links have to be set by
    // hand here, and the copy test checks both.
    DwgExternalEntity* wrapper = NewDwgExternalEntity(world_, kStructIdDwgEntitySweptonPath);
    wrapper->EngineRecord = path;
    path->HostData.WrapperEntity = wrapper;
    EXPECT_EQ(testing_support::DrivePath(path, {{0, 20}}), 1);
    return wrapper;
  }
  // An unchecked cast: pass only a non-null wrapper whose EngineRecord is a path. The struct id is
  // not looked at.
  static PathHeader* PathOfWrapper(const void* wrapper) {
    return static_cast<PathHeader*>(static_cast<const DwgExternalEntity*>(wrapper)->EngineRecord);
  }

  // Found by lookup and shared with the rest of the program, so TearDown does not release it.
  DwgExternalEntityFunctions* kind_ = nullptr;
  DwgEntityDrawing* drawing_ = nullptr;
  // Belongs to drawing_, so it is of no use once TearDown has dropped the drawing.
  DwgEntityView* world_ = nullptr;
};

TEST_F(PathKindTest, TheTableIsFoundByEitherStructIdAndNothingElse) {
  // Both lookups must return the same pointer, not merely equal tables: the wrapper's id and the
  // path's id lead to one entry.
  EXPECT_EQ(FindExternalFuncFromID(kStructIdDwgEntitySweptonPath), kind_);
  EXPECT_EQ(FindExternalFuncFromID(kStructIdPathHeader), kind_);
  // The ids are written as plain numbers on purpose: if a constant were renumbered, the lookups
  // above would still agree with each other, but these lines would fail.
  EXPECT_EQ(kind_->DwgStructID, 900);
  EXPECT_EQ(kind_->CoreStructID, 203);
  EXPECT_EQ(kind_->NameMessageID, 10529);
  // A junction intersection resolves nothing: junctions register 1500 only.
  EXPECT_EQ(FindExternalFuncFromID(1506), nullptr);
  EXPECT_EQ(FindExternalFuncFromID(12345), nullptr);
  // The path fills the common entries and the two link entries, and nothing
  // the junction kind alone fills.
  for (EntityHandlerFn entry : {kind_->DropFunc, kind_->CloneFunc, kind_->DxfOutFunc, kind_->ExtentsFunc,
                                kind_->DrawFunc3, kind_->DrawFunc4, kind_->DrawFunc5, kind_->IdentifyUsedFunc,
                                kind_->ExplodeFunc, kind_->ListFunc, kind_->IsLinkedToFunc,
                                kind_->ControllingObjectChangedFunc, kind_->BasePointFunc, kind_->TransformFunc,
                                kind_->DefineGripsFunc, kind_->MoveGripFunc, kind_->GripEditStoppedFunc})
    EXPECT_NE(entry, nullptr);
  for (EntityHandlerFn entry : {kind_->ElementLayerNameFunc, kind_->QuitFunc, kind_->CommandEndedFunc,
                                kind_->GripStatusFunc, kind_->UpdateInfoDialogsFunc, kind_->DrawingOpenedFunc})
    EXPECT_EQ(entry, nullptr);
  // This handler takes no record, so it has nothing to refuse and answers 1. That is why it is
  // absent from the refusal table in the next test.
  EXPECT_EQ(CallEntityHandler<GripEditStoppedHandlerFn>(kind_->GripEditStoppedFunc), 1);
}

TEST_F(PathKindTest, EveryHandlerRefusesNothingAndForeignRecords) {
  DwgExternalEntity* rowWrapper = NewDwgExternalEntity(world_, kStructIdDwgEntitySweptonParkingRow);
  // Handlers take either the wrapper or the core record, so a foreign one of each sort is needed;
  // both are of the parking row kind.
  auto* row = AllocateRecord<CorvaldCadEntity>(kStructIdParkingRowDetails, __FILE__, __LINE__);
  // A record of the path's id too small to be a path is no path either.
  auto* stunted = AllocateRecord<CorvaldCadEntity>(kStructIdPathHeader, __FILE__, __LINE__);
  sPoint point{1, 2, 3};
  sMatrix matrix;
  MatrixInit(&matrix);
  double box[4] = {0, 0, 0, 0};
  DwgEntityGrip grip{};
  ControlEntity link{};
  link.ID = 1;
  const struct {
    const char* name;
    // Each call is handed both records and uses the one its handler takes: the entries from drop
    // to explode use the wrapper, those from list to move grip use the core record.
    std::function<int32_t(void* wrapper, void* core)> call;
  } entries[] = {
      {"drop", [&](void* w, void*) { return CallEntityHandler<DropHandlerFn>(kind_->DropFunc, w); }},
      {"clone", [&](void* w, void*) { return CallEntityHandler<CloneHandlerFn>(kind_->CloneFunc, w, w, 1); }},
      {"dxf", [&](void* w, void*) {
         return CallEntityHandler<DxfOutHandlerFn>(kind_->DxfOutFunc, nullptr, nullptr, w, DwgExtentsSink);
       }},
      {"extents", [&](void* w, void*) {
         return CallEntityHandler<ExtentsHandlerFn>(kind_->ExtentsFunc, w, &box[0], &box[1], &box[2], &box[3],
                                                    DwgExtentsSink);
       }},
      {"view", [&](void* w, void*) {
         return CallEntityHandler<DrawViewHandlerFn>(kind_->DrawFunc3, w, &point, 0.0, 0.0, nullptr, DwgExtentsSink);
       }},
      {"scaled", [&](void* w, void*) {
         return CallEntityHandler<DrawScaledHandlerFn>(kind_->DrawFunc4, w, nullptr, nullptr, 0.0, 0, 0, 0,
                                                      DwgExtentsSink);
       }},
      {"flagged", [&](void* w, void*) {
         return CallEntityHandler<DrawFlaggedHandlerFn>(kind_->DrawFunc5, w, nullptr, DwgExtentsSink);
       }},
      {"used", [&](void* w, void*) {
         return CallEntityHandler<IdentifyUsedHandlerFn>(kind_->IdentifyUsedFunc, w, DwgExtentsSink, 1);
       }},
      {"explode", [&](void* w, void*) {
         return CallEntityHandler<ExplodeHandlerFn>(kind_->ExplodeFunc, w, 0, nullptr, DwgExtentsSink);
       }},
      {"list", [&](void*, void* c) { return CallEntityHandler<ListHandlerFn>(kind_->ListFunc, c); }},
      {"linked", [&](void*, void* c) {
         return CallEntityHandler<IsLinkedToHandlerFn>(kind_->IsLinkedToFunc, c, &link);
       }},
      {"changed", [&](void*, void* c) {
         return CallEntityHandler<ControllingObjectChangedHandlerFn>(kind_->ControllingObjectChangedFunc, c, c, &link,
                                                                     0);
       }},
      {"base point", [&](void*, void* c) {
         return CallEntityHandler<BasePointHandlerFn>(kind_->BasePointFunc, c, &point);
       }},
      {"transform", [&](void*, void* c) {
         return CallEntityHandler<TransformHandlerFn>(kind_->TransformFunc, c, &matrix);
       }},
      {"define grips", [&](void*, void* c) {
         return CallEntityHandler<DefineGripsHandlerFn>(kind_->DefineGripsFunc, c, 1.0, nullptr);
       }},
      {"move grip", [&](void*, void* c) {
         return CallEntityHandler<MoveGripHandlerFn>(kind_->MoveGripFunc, c, &grip, &point, nullptr);
       }},
  };
  for (const auto& entry : entries) {
    SCOPED_TRACE(entry.name);
    EXPECT_EQ(entry.call(nullptr, nullptr), -1);
    EXPECT_EQ(entry.call(rowWrapper, row), -1);
    // Only the handlers that take a core record see something new in this pass; the others get the
    // row wrapper a second time. These must check the record's size as well as its id.
    EXPECT_EQ(entry.call(rowWrapper, stunted), -1);
  }
  // The base point handler was given this point in all three passes, so an unchanged x shows that
  // a refusal writes no result.
  EXPECT_DOUBLE_EQ(point.x, 1);
  MatrixFinish(&matrix);
  // Freed as plain memory, not dropped as a path: the record carries a path's id but is only as
  // large as a CorvaldCadEntity.
  ReleaseMemory(stunted, __FILE__, __LINE__);
  ReleaseMemory(row, __FILE__, __LINE__);
}

TEST_F(PathKindTest, AnUndoCopyKeepsTheDragFlagsAPlacedCopyDrawsAsDragged) {
  DwgExternalEntity* source = WrappedPath();
  PathHeader* original = PathOfWrapper(source);
  // Any value but zero would do, so that a copy which clears the flag can be told from one which
  // keeps it.
  original->DragReportFlags[0] = 3;
  const struct {
    int32_t mode;
    // One expected value serves three flags: IsDragging, InJig and GripMove. Modes 1234 and 0
    // leave them at 0 and keep the display flag at 3; mode 1 sets them to 1 and clears the display
    // flag to 0.
    uint8_t dragging;
    int32_t dragDisplay;
  } cases[] = {{1234, 0, 3}, {0, 0, 3}, {1, 1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    auto* copy = static_cast<DwgExternalEntity*>(CloneDrawingEntity(drawing_, world_, source, c.mode));
    ASSERT_NE(copy, nullptr);
    PathHeader* path = PathOfWrapper(copy);
    ASSERT_NE(path, nullptr);
    ASSERT_NE(path, original);
    // Each path must point back at its own wrapper. The first check catches a copy that still
    // carries the source's pointer, the second a clone that redirected the source.
    EXPECT_EQ(path->HostData.WrapperEntity, copy);
    EXPECT_EQ(original->HostData.WrapperEntity, source);
    EXPECT_EQ(path->HostData.IsDragging, c.dragging);
    EXPECT_EQ(path->HostData.InJig, c.dragging);
    EXPECT_EQ(path->GripMove, c.dragging);
    EXPECT_EQ(path->DragReportFlags[0], c.dragDisplay);
    // Points and sections are compared by count only, not by content.
    EXPECT_EQ(Count(path->Points), Count(original->Points));
    EXPECT_EQ(Count(path->Sections), Count(original->Sections));
  }
}

TEST_F(PathKindTest, TheBasePointIsTheStartOfADrivenPathOnly) {
  DwgExternalEntity* wrapper = WrappedPath();
  PathHeader* path = PathOfWrapper(wrapper);
  sPoint base{};
  ASSERT_EQ(CallEntityHandler<BasePointHandlerFn>(kind_->BasePointFunc, path, &base), 1);
  EXPECT_DOUBLE_EQ(base.x, FirstPoint(path)->Location[0].x);
  EXPECT_DOUBLE_EQ(base.y, FirstPoint(path)->Location[0].y);
  // A path that has no point has no base point: the point stays as it was.
  PathHeader* empty = NewPath();
  // Distinct values that differ from a zeroed point, so a handler that cleared the point before
  // failing would be noticed.
  base = sPoint{7, 8, 9};
  EXPECT_EQ(CallEntityHandler<BasePointHandlerFn>(kind_->BasePointFunc, empty, &base), -1);
  EXPECT_DOUBLE_EQ(base.x, 7);
}

TEST_F(PathKindTest, TheInternalDrawingMeasuresAndDropsAWrappedPath) {
  DwgExternalEntity* wrapper = WrappedPath();
  PathHeader* path = PathOfWrapper(wrapper);
  const sPoint start = UnitLocationsOf(FirstPoint(path))[0].Point;
  const sPoint end = UnitLocationsOf(LastPoint(path))[0].Point;
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  // The checks that follow are bounds, not equalities, as the box may reach beyond the drive.
  // Taking the smaller and larger x of the two ends keeps them valid whichever way the path runs.
  ASSERT_EQ(CalcViewExtents(world_, &minX, &minY, &maxX, &maxY), 1);
  // The drawn path reaches both ends of its drive.
  EXPECT_LE(minX, std::min(start.x, end.x));
  EXPECT_GE(maxX, std::max(start.x, end.x));
  EXPECT_LE(minY, start.y);
  EXPECT_GE(maxY, start.y);
  DrawingSettings* settings = path->HostData.DrawingSettings;
  // Settings and count are read before the drop because the path goes with its wrapper: afterwards
  // neither pointer may be used, while the settings are still there to be counted.
  const int32_t objects = Count(settings->Objects);
  DropDwgEntity(wrapper);
  EXPECT_EQ(Count(settings->Objects), objects - 1);
}

TEST_F(PathKindTest, ThePrinterScaleListIsEmpty) {
  const char16_t* scales = GetPrinterDrawingScaleList();
  // Has to be fatal: building a u16string from a null pointer in the next check would be undefined
  // behaviour.
  ASSERT_NE(scales, nullptr);
  EXPECT_EQ(std::u16string(scales), u"");
  // Compares pointers, not text: the service slot must hand out the very list that the direct call
  // returns.
  EXPECT_EQ(CallService<slot::GetPrinterDrawingScaleList>(), scales);
}

}  // namespace
