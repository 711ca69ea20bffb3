// The junction kind of drawing object: its handler table found by the
// wrapper and roundabout ids, handlers that accept both junction kinds and
// refuse others, copies for undo and for placing, the base point, the end
// of a grip edit and the quit notice.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "DrawingSettings.h"
#include "EngineFixture.h"
#include "EntityFunctions.h"
#include "GlobalVariables.h"
#include "JunctionBuilder.h"
#include "PathBuilder.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Matrix.h"
#include "clay/CLAY_Memory.h"
#include "dwg/DWG_Drawing.h"
#include "jtn/JTN_CallRecord.h"
#include "jtn/JTN_DWGCODE.h"

namespace {

using testing_support::EngineTest;
using testing_support::JunctionBuilder;
using testing_support::PathDrawing;

// The stub below is stored in an engine slot as a plain function pointer and cannot capture test
// state, so the arguments it sees go into this function-local static. It outlives a single test,
// which is why SetUp clears it.
std::vector<int32_t>& QuitCalls() {
  static std::vector<int32_t> calls;
  return calls;
}
// Stands in for the engine's link-drop call: it keeps the argument, in call order, and returns 1
// as the success value.
int32_t RecordQuit(int32_t quit) {
  QuitCalls().push_back(quit);
  return 1;
}
// Like the quit list, this count lives for the whole process, but SetUp does not reset it. A test
// that reads it must set it to 0 first, as the grip edit test does for each case.
int32_t& GeometrySends() {
  static int32_t sends = 0;
  return sends;
}
int32_t CountGeometry(CorvaldCadEntity*, int32_t, int32_t, int32_t) {
  ++GeometrySends();
  return 1;
}

// Gives each test the handler table looked up by id 904, an internal drawing to hold wrappers, and
// the path drawing whose settings the junction builder needs. Tests call the handlers through the
// table, as the host would, and not by function name.
class JunctionKindTest : public EngineTest {
 protected:
  // The base set-up must run first, because the table lookup below depends on the engine it
  // prepares. A failed ASSERT here makes googletest skip the test body, though TearDown still
  // runs.
  void SetUp() override {
    EngineTest::SetUp();
    kind_ = FindExternalFuncFromID(904);
    ASSERT_NE(kind_, nullptr);
    paths_ = std::make_unique<PathDrawing>();
    drawing_ = NewDwgDrawing(1);
    ASSERT_NE(drawing_, nullptr);
    world_ = WorldViewPtr(drawing_);
    ClearJunctionCallRecord();
    QuitCalls().clear();
  }
  // Undoes SetUp in reverse. The drawing goes first, taking its wrapped junctions with it while
  // the path drawing and engine still exist. The path drawing is reset by hand because a member
  // would otherwise be destroyed only after the base TearDown had run.
  void TearDown() override {
    DropDwgDrawing(&drawing_);
    paths_.reset();
    EngineTest::TearDown();
  }
  // A junction of the kind wrapped in the internal drawing (which drops it).
  DwgExternalEntity* Wrapped(int32_t kind) {
    // The release hands the junction over from its smart pointer; from the moment it is stored in
    // the wrapper, the wrapper's drawing is responsible for it.
    Junction* junction = JunctionBuilder(paths_->Settings(), kind).Arms({0, 120, 240}).Build().release();
    EXPECT_NE(junction, nullptr);
    // The location (7, 8) and the ID 42 are relied on by the tests below, so a change here must be
    // matched there.
    junction->Location = sPoint{7, 8, 0};
    junction->HostData.ID = 42;
    DwgExternalEntity* wrapper = NewDwgExternalEntity(world_, 904);
    wrapper->EngineRecord = junction;
    // The link has to run both ways: the wrapper finds its record, and the record finds its
    // wrapper. The copy test checks that a clone points back to its own wrapper.
    junction->HostData.WrapperEntity = wrapper;
    return wrapper;
  }
  static Junction* Of(const DwgExternalEntity* wrapper) { return AsJunction(wrapper->EngineRecord); }

  DwgExternalEntityFunctions* kind_ = nullptr;
  std::unique_ptr<PathDrawing> paths_;
  DwgEntityDrawing* drawing_ = nullptr;
  DwgEntityView* world_ = nullptr;
};

TEST_F(JunctionKindTest, TheTableIsFoundByWrapperAndRoundaboutIdsOnly) {
  EXPECT_EQ(FindExternalFuncFromID(1500), kind_);
  EXPECT_EQ(FindExternalFuncFromID(1506), nullptr);
  EXPECT_EQ(kind_->DwgStructID, 904);
  EXPECT_EQ(kind_->CoreStructID, 1500);
  EXPECT_EQ(kind_->NameMessageID, 10780);
  for (EntityHandlerFn entry :
       {kind_->DropFunc, kind_->CloneFunc, kind_->DxfOutFunc, kind_->ExtentsFunc, kind_->DrawFunc3, kind_->DrawFunc4,
        kind_->DrawFunc5, kind_->IdentifyUsedFunc, kind_->ExplodeFunc, kind_->ElementLayerNameFunc, kind_->QuitFunc,
        kind_->ListFunc, kind_->CommandEndedFunc, kind_->BasePointFunc, kind_->TransformFunc, kind_->DefineGripsFunc,
        kind_->MoveGripFunc, kind_->GripStatusFunc,
        kind_->GripEditStoppedFunc, kind_->DrawingOpenedFunc, kind_->DrawingClosingFunc, kind_->DrawingSavedFunc1,
        kind_->DrawingSavedFunc2})
    EXPECT_NE(entry, nullptr);
  // These three entries are expected to be null, so code that walks the table has to allow for
  // handlers that are not set.
  for (EntityHandlerFn entry : {kind_->IsLinkedToFunc, kind_->ControllingObjectChangedFunc, kind_->UpdateInfoDialogsFunc})
    EXPECT_EQ(entry, nullptr);
  EXPECT_EQ(CallEntityHandler<GripEditStoppedHandlerFn>(kind_->GripEditStoppedFunc), 1);
  // Registering again keeps the one table; with no engine settings there is
  // no registry to hold it and the registration is refused.
  EXPECT_EQ(RegisterJunctionEntityFunctions(), 1);
  EXPECT_EQ(FindExternalFuncFromID(904), kind_);
  GlobalVariables* const engine = Settings;
  Settings = nullptr;
  // The result is kept in a local so that the settings pointer is restored before anything is
  // checked, and teardown finds the engine in place.
  const int32_t withoutSettings = RegisterJunctionEntityFunctions();
  Settings = engine;
  EXPECT_EQ(withoutSettings, -1);
}

TEST_F(JunctionKindTest, EveryRecordHandlerAcceptsBothKindsAndRefusesOthers) {
  sMatrix matrix;
  MatrixInit(&matrix);
  // A shift of 1 along x makes the transform visible: the location goes from x = 7 to x = 8. The
  // base point is read before that, hence the 7 there.
  MatrixTranslate(&matrix, 1, 0, 0);
  for (const int32_t kind : {kJunctionKindRoundabout, kJunctionKindIntersection}) {
    DwgExternalEntity* wrapper = Wrapped(kind);
    Junction* junction = Of(wrapper);
    sPoint base{};
    EXPECT_EQ(CallEntityHandler<BasePointHandlerFn>(kind_->BasePointFunc, junction, &base), 1) << kind;
    EXPECT_EQ(base.x, 7);
    EXPECT_EQ(base.y, 8);
    EXPECT_EQ(CallEntityHandler<TransformHandlerFn>(kind_->TransformFunc, junction, &matrix), 1) << kind;
    EXPECT_EQ(junction->Location.x, 8);
    EXPECT_EQ(CallEntityHandler<ListHandlerFn>(kind_->ListFunc, junction), 1) << kind;
    EXPECT_EQ(CallEntityHandler<GripEditFinishedHandlerFn>(kind_->GripStatusFunc, junction, 1, 0, nullptr), 1) << kind;
    EXPECT_EQ(CallEntityHandler<UndoHandlerFn>(kind_->CommandEndedFunc, junction, 1), 1) << kind;
    // The clone handler takes the target wrapper first and the source second, and fills the empty
    // target with a new junction.
    DwgExternalEntity* copy = NewDwgExternalEntity(world_, 904);
    EXPECT_EQ(CallEntityHandler<CloneHandlerFn>(kind_->CloneFunc, copy, wrapper, 0), 1) << kind;
    ASSERT_NE(Of(copy), nullptr);
    EXPECT_EQ(Of(copy)->Type, kind);
    // Drop takes the wrapper, not the junction. It clears the wrapper's record pointer, while the
    // wrapper itself stays in the drawing.
    EXPECT_EQ(CallEntityHandler<DropHandlerFn>(kind_->DropFunc, copy), 1) << kind;
    EXPECT_EQ(copy->EngineRecord, nullptr);
  }
  // Another record: the base point is zeroed and every handler says -1.
  auto* other = AllocateRecord<CorvaldCadEntity>(1100, __FILE__, __LINE__);
  // Starts at 5 so that the zeros checked below must have been written by the handler, even though
  // it returns -1.
  sPoint base{5, 5, 5};
  EXPECT_EQ(CallEntityHandler<BasePointHandlerFn>(kind_->BasePointFunc, other, &base), -1);
  EXPECT_EQ(base.x, 0);
  EXPECT_EQ(base.y, 0);
  EXPECT_EQ(base.z, 0);
  EXPECT_EQ(CallEntityHandler<BasePointHandlerFn>(kind_->BasePointFunc, nullptr, &base), -1);
  EXPECT_EQ(CallEntityHandler<TransformHandlerFn>(kind_->TransformFunc, other, &matrix), -1);
  EXPECT_EQ(CallEntityHandler<ListHandlerFn>(kind_->ListFunc, other), -1);
  EXPECT_EQ(CallEntityHandler<GripEditFinishedHandlerFn>(kind_->GripStatusFunc, other, 1, 0, nullptr), -1);
  EXPECT_EQ(CallEntityHandler<UndoHandlerFn>(kind_->CommandEndedFunc, other, 2), -1);
  EXPECT_EQ(CallEntityHandler<DropHandlerFn>(kind_->DropFunc, other), -1);
  // This record was never put in a wrapper, so the test frees it itself; that relies on the
  // refused drop above having left it alone.
  ReleaseMemory(other, __FILE__, __LINE__);
  // A junction wrapped in a wrapper of another kind is not the kind's.
  DwgExternalEntity* pathWrapper = NewDwgExternalEntity(world_, 900);
  DwgExternalEntity* copy = NewDwgExternalEntity(world_, 904);
  EXPECT_EQ(CallEntityHandler<CloneHandlerFn>(kind_->CloneFunc, copy, pathWrapper, 0), -1);
}

TEST_F(JunctionKindTest, ACopyForPlacingIsDraggedAndACopyForUndoIsNot) {
  // The mode is not a simple zero or non-zero switch: 1 and 7 give a dragged copy, while 1234
  // behaves like 0.
  const struct {
    int32_t mode;
    bool dragged;
  } cases[] = {{0, false}, {1234, false}, {1, true}, {7, true}};
  for (const auto& c : cases) {
    DwgExternalEntity* source = Wrapped(kJunctionKindRoundabout);
    DwgExternalEntity* copy = NewDwgExternalEntity(world_, 904);
    ASSERT_EQ(CallEntityHandler<CloneHandlerFn>(kind_->CloneFunc, copy, source, c.mode), 1) << c.mode;
    Junction* made = Of(copy);
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, Of(source));
    EXPECT_EQ(made->HostData.IsDragging != 0, c.dragged) << c.mode;
    EXPECT_EQ(made->HostData.InJig != 0, c.dragged) << c.mode;
    EXPECT_EQ(made->HostData.WrapperEntity, copy) << c.mode;
    // No new number: the host numbers a copy when it places it.
    EXPECT_EQ(made->HostData.ID, 42) << c.mode;
    EXPECT_EQ(made->Location.x, 7) << c.mode;
    EXPECT_EQ(CountLListElements(&made->Arms), 3) << c.mode;
  }
}

TEST_F(JunctionKindTest, TheEndOfAGripEditRecalculatesUnlessTheRoundaboutIsOffTheLink) {
  StoreSlot<slot::SendJunctionGeometry>(Settings, CountGeometry);
  // The third row differs from the second only by the bit 0x8000000 (0x8000001 is that bit plus
  // 0x1), so the send it expects is down to that bit alone.
  const struct {
    const char* name;
    int32_t kind;
    int32_t arcadyFlags;
    bool recalculated;
    bool sent;
  } cases[] = {
      {"roundabout off the link", kJunctionKindRoundabout, 0, false, false},
      // The calculation after a grip edit does not send the roundabout...
      {"roundabout on the link", kJunctionKindRoundabout, 0x1, true, false},
      // ... unless a send is forced.
      {"roundabout on the link, send forced", kJunctionKindRoundabout, 0x8000001, true, true},
      {"intersection", kJunctionKindIntersection, 0, true, false},
  };
  for (const auto& c : cases) {
    Junction* junction = Of(Wrapped(c.kind));
    junction->HostData.OwningEntityId.Present = 1;  // placed in the host drawing
    junction->Flags |= 0x1;  // the geometry is not the point here: only the derived products run
    // The cast yields null for an intersection, so the flags column has no effect in the last row.
    if (JunctionRoundabout* r = AsRoundabout(junction)) r->ArcadyFlags = c.arcadyFlags;
    // A marker value: if the handler skips the recalculation, 0x40 must still be there afterwards.
    junction->RecalculationState = 0x40;
    // Both records are emptied just before the handler runs, so the counts cover that one call and
    // nothing from building the junction or from an earlier case.
    ClearJunctionCallRecord();
    GeometrySends() = 0;
    ASSERT_EQ(CallEntityHandler<GripEditFinishedHandlerFn>(kind_->GripStatusFunc, junction, 1, 0, nullptr), 1);
    // The signage calculation serves as the sign that a recalculation ran, and it must run exactly
    // once.
    EXPECT_EQ(CountJunctionCalls("CalculateSignage"), c.recalculated ? 1 : 0) << c.name;
    if (!c.recalculated) {
      EXPECT_EQ(junction->RecalculationState, 0x40) << c.name;
    }
    EXPECT_EQ(GeometrySends(), c.sent ? 1 : 0) << c.name;
  }
}

TEST_F(JunctionKindTest, QuitDropsTheCapacityLinkWithTheQuitArgument) {
  using QuitFn = int32_t (*)(int32_t);
  // This call has to come before the slot is filled. Its argument 3 therefore never reaches the
  // recorder, and the list at the end holds only the 2.
  EXPECT_EQ(CallEntityHandler<QuitFn>(kind_->QuitFunc, 3), 1);  // no link module: still 1
  StoreSlot<slot::DropArcadyLink>(Settings, RecordQuit);
  EXPECT_EQ(CallEntityHandler<QuitFn>(kind_->QuitFunc, 2), 1);
  // Comparing the whole list checks both that the argument is passed on unchanged and that the
  // link is dropped once, not repeatedly.
  EXPECT_EQ(QuitCalls(), std::vector<int32_t>{2});
}

}  // namespace
