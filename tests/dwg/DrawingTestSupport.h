#pragma once
// Fixtures for the internal-drawing tests: a standard drawing that drops
// itself, a core object of a test kind whose handlers record their calls, a
// draw-context sink that records every primitive, and a stand-in for the
// host's view details.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DoFuncData.h"
#include "EngineFixture.h"
#include "EntityFunctions.h"
#include "GeometryTestSupport.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Registry.h"
#include "clay/CLAY_Styles.h"
#include "clay/CLAY_sChar.h"
#include "dwg/DWG_Drawing.h"
#include "CorvaldCadEntity.h"

namespace drawing_test {

using geometry_test::Near;
using geometry_test::P;
using geometry_test::pi;

inline std::u16string Text(const sChar* text) { return sCharString(text); }
inline std::u16string Name(const void* record) { return DwgTableRecordName(record); }

// Every record of a list, in order.
template <typename T = DwgRecord>
std::vector<T*> Records(const LinkedList& list) {
  std::vector<T*> out;
  for (auto* r = static_cast<T*>(list.Head); r; r = static_cast<T*>(r->Header.Next)) out.push_back(r);
  return out;
}

template <typename T>
std::vector<std::u16string> Names(const LinkedList& list) {
  std::vector<std::u16string> out;
  for (T* r : Records<T>(list)) out.push_back(Name(r));
  return out;
}

// A grip list that releases its grips.
struct GripList : DwgEntityGripList {
  GripList() : DwgEntityGripList{} {}
  ~GripList() { ReleaseDwgEntityGripList(this); }
  GripList(const GripList&) = delete;
  std::vector<DwgEntityGrip*> All() const { return Records<DwgEntityGrip>(Grips); }
};

// The host's view details as a test sets them (slot 494).
struct ViewDetails {
  double ViewHeight = 0.0;
  double PixelHeight = 0.0;
};
inline ViewDetails& CurrentView() {
  static ViewDetails view;
  return view;
}
inline int32_t FakeViewDetails(double* viewHeight, double* pixelHeight, int32_t* planView, double* gripSize,
                               double* twist) {
  if (viewHeight) *viewHeight = CurrentView().ViewHeight;
  if (pixelHeight) *pixelHeight = CurrentView().PixelHeight;
  if (planView) *planView = 1;
  if (gripSize) *gripSize = 0.0;
  if (twist) *twist = 0.0;
  return 1;
}

// Calls of the test kind's handlers, in order.
struct HandlerCall {
  std::string Name;
  void* Record = nullptr;
  double Value = 0.0;
  int32_t Flag = 0;
};
inline std::vector<HandlerCall>& Calls() {
  static std::vector<HandlerCall> calls;
  return calls;
}

// Engine up, a standard drawing with its model space, and the path kind
// (wrapper 900, core 203) standing in as the test kind: its handlers record
// their calls and free the core object on drop.
class DrawingTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Calls().clear();
    CurrentView() = ViewDetails{};
    StoreSlot<494>(Settings, FakeViewDetails);
    drawing_ = NewDwgDrawing(1);
    ASSERT_NE(drawing_, nullptr);
    world_ = WorldViewPtr(drawing_);
    kind_ = FindExternalFuncFromID(kStructIdDwgEntitySweptonPath);
    ASSERT_NE(kind_, nullptr);
    kind_->DropFunc = reinterpret_cast<EntityHandlerFn>(&DropCore);
  }
  void TearDown() override {
    DropDwgDrawing(&drawing_);
    EngineTest::TearDown();
  }

  static int32_t DropCore(void* wrapper) {
    auto* entity = static_cast<DwgExternalEntity*>(wrapper);
    Calls().push_back({"drop", entity->EngineRecord});
    if (auto* core = static_cast<CorvaldCadEntity*>(entity->EngineRecord)) {
      DropHostInterfaceData(&core->HostData);
      ReleaseMemory(core, __FILE__, __LINE__);
    }
    entity->EngineRecord = nullptr;
    return 1;
  }

  // The test kind copies its core objects (their ID stands for their
  // contents) and hears of undo.
  void EnableCloningAndUndo() {
    kind_->CloneFunc = reinterpret_cast<EntityHandlerFn>(&CloneCore);
    kind_->CommandEndedFunc = reinterpret_cast<EntityHandlerFn>(&UndoCore);
  }
  static int32_t CloneCore(void* newWrapper, const void* sourceWrapper, int32_t flag) {
    auto* to = static_cast<DwgExternalEntity*>(newWrapper);
    const auto* from = static_cast<const DwgExternalEntity*>(sourceWrapper);
    auto* core = AllocateRecord<CorvaldCadEntity>(203, __FILE__, __LINE__);
    core->HostData.ID = static_cast<const CorvaldCadEntity*>(from->EngineRecord)->HostData.ID;
    core->HostData.WrapperEntity = to;
    to->EngineRecord = core;
    Calls().push_back({"clone", core, 0.0, flag});
    return 1;
  }
  static int32_t UndoCore(void* core, int32_t op) {
    Calls().push_back({"undo", core, 0.0, op});
    return 1;
  }

  // A wrapper of the test kind in `owner` with a fresh core object.
  DwgExternalEntity* NewWrapped(void* owner) {
    DwgExternalEntity* wrapper = NewDwgExternalEntity(owner, kStructIdDwgEntitySweptonPath);
    auto* core = AllocateRecord<CorvaldCadEntity>(203, __FILE__, __LINE__);
    core->HostData.WrapperEntity = wrapper;
    wrapper->EngineRecord = core;
    return wrapper;
  }
  static CorvaldCadEntity* CoreOf(DwgExternalEntity* wrapper) {
    return static_cast<CorvaldCadEntity*>(wrapper->EngineRecord);
  }

  DwgLayer* NewLayer(const char16_t* name) {
    DwgLayer* layer = NewDwgLayer(drawing_);
    CopyTosChar(__FILE__, __LINE__, &layer->LayerName, name);
    return layer;
  }
  DwgEntityBlock* NewBlock(const char16_t* name) {
    DwgEntityBlock* block = NewDwgBlock(drawing_);
    CopyTosChar(__FILE__, __LINE__, &block->BlockName, name);
    return block;
  }
  DwgEntityBlockInsert* NewInsert(void* owner, DwgEntityBlock* block, double x = 0.0, double y = 0.0) {
    DwgEntityBlockInsert* insert = NewDwgBlockInsert(owner);
    insert->Block = block;
    insert->InsertPoint = P(x, y);
    return insert;
  }
  DwgEntityLine* NewLine(void* owner, sPoint a, sPoint b) {
    DwgEntityLine* line = NewDwgLine(owner);
    line->StartPt = a;
    line->EndPt = b;
    return line;
  }
  DwgEntityCircle* NewCircle(void* owner, sPoint centre, double radius) {
    DwgEntityCircle* circle = NewDwgCircle(owner);
    circle->Center = centre;
    circle->Radius = radius;
    return circle;
  }
  DwgEntityArc* NewArc(void* owner, sPoint centre, double radius, double startDegrees, double endDegrees) {
    DwgEntityArc* arc = NewDwgArc(owner);
    arc->Center = centre;
    arc->Radius = radius;
    arc->StartAngle = startDegrees * pi / 180.0;
    arc->EndAngle = endDegrees * pi / 180.0;
    return arc;
  }
  DwgEntityPLine* NewPolyline(void* owner, std::initializer_list<geometry_test::V> vertices, bool closed) {
    DwgEntityPLine* pline = NewDwgPLine(owner);
    for (const geometry_test::V& v : vertices) pline->PLine.Add(v.x, v.y, 0.0, v.bulge);
    pline->PLine.Closed = closed ? 1 : 0;
    return pline;
  }
  DwgEntityText* NewText(void* owner, const char16_t* text, sPoint at, double height) {
    DwgEntityText* entity = NewDwgText(owner);
    CopyTosChar(__FILE__, __LINE__, &entity->Text, text);
    entity->InsertPoint = at;
    entity->Height = height;
    return entity;
  }

  DwgEntityDrawing* drawing_ = nullptr;
  DwgEntityView* world_ = nullptr;
  DwgExternalEntityFunctions* kind_ = nullptr;
};

// The undo operation of an undo or redo record.
inline int32_t OpOf(const void* record) { return static_cast<const DwgRecord*>(record)->UndoTag & 3; }

// One primitive as a sink received it.
struct Primitive {
  int32_t Kind = 0;
  int32_t RGB = 0;
  int32_t AttribType = 0;
  int32_t Closed = 0;
  int32_t Fill = 0;
  int32_t DrawingGrips = 0;
  std::vector<sPoint> Points;
  std::u16string Text;
  sPoint TextPosition{};
  sPoint TextAlignPoint{};
  double TextHeight = 0.0;
  double TextWidth = 0.0;
};

// A sink that records what it receives; it clears the fill request unless
// told to leave it standing.
struct CaptureSink {
  std::vector<Primitive> Primitives;
  bool LeaveFill = false;

  static int32_t Emit(DoFuncData* context) {
    auto* self = static_cast<CaptureSink*>(context->SinkData);
    Primitive p;
    p.Kind = context->PrimitiveKind;
    p.Closed = context->Closed;
    p.Fill = context->Fill;
    p.DrawingGrips = context->DrawingGrips;
    if (context->CurrentAttributes) {
      p.RGB = context->CurrentAttributes->RGB;
      p.AttribType = context->CurrentAttributes->AttribType;
    }
    if (p.Kind == kPrimitivePolyline && context->PolyLine)
      for (const sPLineVertex* v = context->PolyLine->FirstVertex; v; v = v->Next) p.Points.push_back(v->Point);
    if (p.Kind == kPrimitiveText) {
      p.Text = context->TextString ? context->TextString : u"";
      p.TextPosition = context->TextPosition;
      p.TextAlignPoint = context->TextAlignPoint;
      p.TextHeight = context->TextHeight;
      p.TextWidth = context->TextWidth;
    }
    self->Primitives.push_back(p);
    if (!self->LeaveFill) context->Fill = 0;
    return 1;
  }
  void Attach(DoFuncData* context) {
    context->EmitPrimitive = &CaptureSink::Emit;
    context->SinkData = this;
  }
};

}  // namespace drawing_test
