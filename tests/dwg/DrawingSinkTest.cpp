// The internal-drawing sink: primitives of a draw context become entities of
// a container, and a driven path is drawn into a drawing through it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "DrawingSettings.h"
#include "DrawingTestSupport.h"
#include "LineDetails.h"
#include "clay/CLAY_Colours.h"
#include "drv/DRV_PATH.h"

namespace {

using namespace drawing_test;

// Prepares a draw context aimed at the fixture's world view. A test fills in one primitive, calls
// Sink and examines the entity that comes back. The context points at attributes_, so a change to
// that member takes effect at the next call.
class SinkTest : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    context_.TargetDrawing = world_;
    context_.CurrentAttributes = &attributes_;
  }
  void TearDown() override {
    // Polylines are lent to the context by the tests that own them and are gone by now, so the
    // pointer is cleared before anything is torn down.
    context_.PolyLine = nullptr;
    DrawingTest::TearDown();
  }
  // Sends the current primitive through the sink and returns the entity it made, or null if the
  // view did not grow. The last record is taken as the new one, which relies on entities being
  // appended. The sink resets PrimitiveKind even when it makes nothing, so a test must set the
  // kind again before each call.
  DwgEntity* Sink() {
    const size_t before = Records(world_->Entities).size();
    EXPECT_EQ(DwgDrawingSink(&context_), 1);
    EXPECT_EQ(context_.PrimitiveKind, kPrimitiveNone);
    std::vector<DwgEntity*> all = Records<DwgEntity>(world_->Entities);
    return all.size() > before ? all.back() : nullptr;
  }
  // Reinterprets the entity as a concrete record without any check. Tests that read fields of the
  // concrete type compare DwgKindOf first.
  template <typename T>
  static T* As(DwgEntity* entity) {
    return static_cast<T*>(static_cast<void*>(entity));
  }

  DoFuncData context_;
  EntityAttribDetails attributes_{};
};

TEST_F(SinkTest, AnEmptyTextMakesNothing) {
  context_.PrimitiveKind = kPrimitiveText;
  context_.TextString = u"";
  EXPECT_EQ(Sink(), nullptr);
  context_.PrimitiveKind = kPrimitiveText;
  context_.TextString = nullptr;
  EXPECT_EQ(Sink(), nullptr);
  context_.PrimitiveKind = kPrimitiveStretchLine;
  EXPECT_EQ(Sink(), nullptr);
  context_.PrimitiveKind = kPrimitivePolyline;  // without vertices
  EXPECT_EQ(Sink(), nullptr);
  // A primitive that yields no entity must leave no undo record either, since there would be
  // nothing for it to refer to.
  EXPECT_EQ(drawing_->UndoList.Head, nullptr);
}

TEST_F(SinkTest, AnArcSegmentBecomesOneClosedOutlineThroughBothSides) {
  context_.PrimitiveKind = kPrimitiveArcSegment;
  context_.SegmentCentre = P(0, 0);
  context_.SegmentRadius = 10;
  context_.SegmentStartAngle = 0;
  context_.SegmentEndAngle = pi / 2;
  // The two sides lie off the arc, so they can be told apart from the arc's end points at (10, 0)
  // and (0, 10) when the order of the outline is checked.
  context_.SegmentSide1 = P(12, -1);
  context_.SegmentSide2 = P(-1, 12);
  auto* outline = As<DwgEntityPLine>(Sink());
  ASSERT_NE(outline, nullptr);
  ASSERT_EQ(DwgKindOf(outline), kStructIdDwgEntityPLine);
  EXPECT_EQ(outline->PLine.Closed, 1);
  std::vector<sPoint> points;
  for (const sPLineVertex* v = outline->PLine.FirstVertex; v; v = v->Next) points.push_back(v->Point);
  // Side 1, 34 points on the arc from its start to its end, side 2, side 1.
  ASSERT_EQ(points.size(), 37u);
  EXPECT_TRUE(Near(points[0], P(12, -1)));
  EXPECT_TRUE(Near(points[1], P(10, 0)));
  EXPECT_TRUE(Near(points[34], P(0, 10)));
  EXPECT_TRUE(Near(points[35], P(-1, 12)));
  // The outline repeats its first point at the end although it is also flagged as closed, which is
  // why there are 37 points and not 36.
  EXPECT_TRUE(Near(points[36], P(12, -1)));
  // Indices 1 to 34 are the arc points. Checking their distance from the centre shows that the
  // points between the ends lie on the circle and not on the chord.
  for (size_t i = 1; i <= 34; ++i) EXPECT_NEAR(std::hypot(points[i].x, points[i].y), 10, 1e-9);
}

TEST_F(SinkTest, EachKindOfPrimitiveBecomesItsEntity) {
  context_.PrimitiveKind = kPrimitiveArc;
  context_.ArcCentre = P(1, 2, 3);
  context_.ArcRadius = 4;
  context_.ArcStartAngle = 0.5;
  context_.ArcEndAngle = 1.5;
  auto* arc = As<DwgEntityArc>(Sink());
  ASSERT_EQ(DwgKindOf(arc), kStructIdDwgEntityArc);
  EXPECT_TRUE(Near(arc->Center, P(1, 2, 3)));
  EXPECT_EQ(arc->EndAngle, 1.5);

  context_.PrimitiveKind = kPrimitiveCircle;
  context_.CircleCentre = P(5, 6);
  context_.CircleRadius = 7;
  auto* circle = As<DwgEntityCircle>(Sink());
  ASSERT_EQ(DwgKindOf(circle), kStructIdDwgEntityCircle);
  EXPECT_EQ(circle->Radius, 7);

  context_.PrimitiveKind = kPrimitiveText;
  context_.TextString = u"ABCD";
  context_.TextPosition = P(1, 1);
  context_.TextHeight = 2;
  context_.TextWidth = 3.6;
  context_.TextAngle = 0.25;
  auto* text = As<DwgEntityText>(Sink());
  ASSERT_EQ(DwgKindOf(text), kStructIdDwgEntityText);
  EXPECT_EQ(Text(text->Text), u"ABCD");
  EXPECT_EQ(text->Height, 2);
  EXPECT_EQ(text->Angle, 0.25);
  // The factor relates the wanted width to the natural width of the text, taken as 0.9 of the
  // height for each character. Four characters of height 2 are 7.2 wide, so a width of 3.6 gives
  // 0.5.
  EXPECT_NEAR(text->WidthFactor, 3.6 / (4 * 2 * 0.9), 1e-12);

  // The vertices carry a level of 1 and two nonzero bulges, so that the checks below can tell what
  // is copied from what is dropped.
  sPLine line;
  line.Add(0.0, 0.0, 1.0, 0.5);
  line.Add(4.0, 0.0, 1.0, 0.0);
  line.Add(4.0, 4.0, 1.0, -0.25);
  context_.PrimitiveKind = kPrimitivePolyline;
  context_.PolyLine = &line;
  context_.Closed = 1;
  auto* pline = As<DwgEntityPLine>(Sink());
  // The source is released before the entity is read. The entity must therefore own its vertices,
  // and sharing the chain would show up here as a read of freed memory.
  line.Drop();
  ASSERT_EQ(DwgKindOf(pline), kStructIdDwgEntityPLine);
  EXPECT_EQ(pline->PLine.Closed, 1);
  ASSERT_EQ(pline->PLine.Vertexes(), 3);
  // The vertices come along with their levels, but not the bulges: every
  // segment is straight.
  for (const sPLineVertex* v = pline->PLine.FirstVertex; v; v = v->Next) {
    EXPECT_EQ(v->Bulge, 0.0);
    EXPECT_EQ(v->z, 1);
  }
  EXPECT_TRUE(Near(pline->PLine.GetVertex(2)->Point, P(4, 4, 1)));

  // Each entity was recorded as created.
  EXPECT_EQ(Records(drawing_->UndoList).size(), 4u);
}

// One combination of attribute flags, with the mode expected for each of the three properties it
// controls.
struct ModeCase {
  int16_t Flags;
  int16_t Colour;
  int16_t LineType;
  int16_t LineWeight;
};

TEST_F(SinkTest, AttributeFlagsGiveTheModesWithByLayerWinning) {
  // Each property has a pair of bits: 0x01 and 0x02 for colour, 0x10 and 0x20 for line type, 0x40
  // and 0x80 for line weight. No bit means the entity's own value, the lower bit means by block,
  // and the higher bit means by layer even when both are set. So 0x30 gives a line type by layer
  // and leaves the other two as own.
  const ModeCase cases[] = {
      {0x00, kDwgModeOwn, kDwgModeOwn, kDwgModeOwn},
      {0x01, kDwgModeByBlock, kDwgModeOwn, kDwgModeOwn},
      {0x02, kDwgModeByLayer, kDwgModeOwn, kDwgModeOwn},
      {0x03, kDwgModeByLayer, kDwgModeOwn, kDwgModeOwn},
      {0x10, kDwgModeOwn, kDwgModeByBlock, kDwgModeOwn},
      {0x30, kDwgModeOwn, kDwgModeByLayer, kDwgModeOwn},
      {0x40, kDwgModeOwn, kDwgModeOwn, kDwgModeByBlock},
      {0xC0, kDwgModeOwn, kDwgModeOwn, kDwgModeByLayer},
      {0xF3, kDwgModeByLayer, kDwgModeByLayer, kDwgModeByLayer},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.Flags);
    attributes_.AttribFlags = c.Flags;
    // The colour differs from case to case, so a value left over from an earlier circle would be
    // noticed. It is passed on whatever the mode, even when the mode says that the layer or block
    // decides.
    attributes_.RGB = 0x00FF00 + c.Flags;
    context_.PrimitiveKind = kPrimitiveCircle;
    DwgEntity* circle = Sink();
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->Attribs.ColourMode, c.Colour);
    EXPECT_EQ(circle->Attribs.LineTypeMode, c.LineType);
    EXPECT_EQ(circle->Attribs.LineWeightMode, c.LineWeight);
    EXPECT_EQ(circle->Attribs.RGB, 0x00FF00 + c.Flags);
  }
}

TEST_F(SinkTest, ANamedLineTypeIsTakenWithItsScale) {
  LineTypeDetails dashed{};
  std::u16string name = u"dashed";
  // No terminator is copied. The structure was zeroed when it was created, so the character after
  // the name is already zero.
  std::copy(name.begin(), name.end(), dashed.Name);
  attributes_.LineType = &dashed;
  context_.PrimitiveKind = kPrimitiveCircle;
  DwgEntity* plain = Sink();
  EXPECT_EQ(plain->Attribs.LineType, FindDwgLineType(drawing_, u"DASHED"));
  EXPECT_EQ(plain->Attribs.LineTypeScale, 1.0f);

  DwgEntityCircle* parent = NewCircle(world_, P(0, 0), 1);
  parent->Attribs.LineTypeScale = 4.0f;
  context_.ParentEntity = parent;
  // The parent's scale of 4.0 and a value of 250 give 1.0, which is 4.0 * 250 / 1000. The value
  // acts on the parent's scale and does not replace it.
  attributes_.LineTypeScale = 250;
  context_.PrimitiveKind = kPrimitiveCircle;
  EXPECT_EQ(Sink()->Attribs.LineTypeScale, 1.0f);
  // A scale value that is not positive leaves the parent's scale alone.
  for (int32_t value : {0, -250}) {
    SCOPED_TRACE(value);
    attributes_.LineTypeScale = value;
    context_.PrimitiveKind = kPrimitiveCircle;
    EXPECT_EQ(Sink()->Attribs.LineTypeScale, 4.0f);
  }
  attributes_.LineTypeScale = 250;

  // A name that is no standard line type leaves the current one.
  std::u16string fence = u"FENCE";
  std::copy(fence.begin(), fence.end(), dashed.Name);
  context_.PrimitiveKind = kPrimitiveCircle;
  EXPECT_EQ(Sink()->Attribs.LineType, drawing_->CurrentAttribs.LineType);
}

TEST_F(SinkTest, LayersComeByNameAndAreMadeOnThePenCycle) {
  // The callback chooses the name by ElementTag, so the test can switch between a named layer and
  // an empty name without replacing the function. It must write the terminator itself, for the
  // empty name as well.
  context_.LayerNameCallback = +[](DoFuncData* context, char16_t* name) {
    const std::u16string text = context->ElementTag == 1 ? u"KERB" : u"";
    std::copy(text.begin(), text.end(), name);
    name[text.size()] = u'\0';
    return 1;
  };
  context_.ElementTag = 1;
  context_.PrimitiveKind = kPrimitiveCircle;
  // The pen is noted before the sink runs because making the layer advances it. The new layer's
  // colour is then that of the following pen.
  const int32_t pen = drawing_->NewLayerColourPen;
  DwgEntity* first = Sink();
  DwgLayer* kerb = FindDwgLayer(drawing_, u"KERB");
  ASSERT_NE(kerb, nullptr);
  EXPECT_EQ(first->Attribs.Layer, kerb);
  EXPECT_EQ(kerb->RGB, GetRGBFromKovexPen(pen + 1));
  context_.PrimitiveKind = kPrimitiveCircle;
  EXPECT_EQ(Sink()->Attribs.Layer, kerb);
  // The count is layer 0 plus KERB. The second circle found the layer by name, and no duplicate
  // was made.
  EXPECT_EQ(CountLListElements(&drawing_->Layers), 2);

  context_.ElementTag = 0;  // no name: the current layer
  context_.PrimitiveKind = kPrimitiveCircle;
  EXPECT_EQ(Sink()->Attribs.Layer, drawing_->CurrentAttribs.Layer);

  // Without making layers, a missing one leaves the current layer.
  context_.ElementTag = 1;
  // Removing the layer makes its name unknown again, so the next call faces the same choice as the
  // first circle did. This time the entity comes through ExplodeDwgEntityCopy, which falls back to
  // the current layer where the sink would have created KERB.
  DropDwgEntity(kerb);
  context_.PrimitiveKind = kPrimitiveCircle;
  DwgEntity* passing = ExplodeDwgEntityCopy(&context_, 0, 0);
  ASSERT_NE(passing, nullptr);
  EXPECT_EQ(passing->Attribs.Layer, drawing_->CurrentAttribs.Layer);
  EXPECT_EQ(FindDwgLayer(drawing_, u"KERB"), nullptr);
}

TEST_F(SinkTest, ThePathsOwnLinesStayOutUnlessTheDrawingKeepsThem) {
  DrawingSettings* settings = AllocateDrawingSettings(nullptr, 1);
  ASSERT_NE(settings, nullptr);
  context_.Settings = settings;
  // PathItems marks the primitive as one of the path's own lines. Together with
  // PlotConstructionLines at 0 it is skipped, and with the setting at 1 the same primitive becomes
  // an entity.
  context_.PathItems = 1;
  settings->PlotConstructionLines = 0;
  context_.PrimitiveKind = kPrimitiveCircle;
  EXPECT_EQ(Sink(), nullptr);
  settings->PlotConstructionLines = 1;
  context_.PrimitiveKind = kPrimitiveCircle;
  EXPECT_NE(Sink(), nullptr);
  // The context lets go of the settings before they are released, so that it does not hold a freed
  // pointer during teardown.
  context_.Settings = nullptr;
  ReleaseDrawingSettings(&settings);
}

// ---------------------------------------------------------------------------
// A path drawn into a drawing. The reports are drawn by a stand-in of the
// report pipeline that emits what a path's outputs would, and the layer
// names come from a stand-in of the host's layer naming.

struct SeenContext {
  void* CoreObject = nullptr;
  void* EntityObject = nullptr;
  void* TargetDrawing = nullptr;
  int32_t RebuildOutline = 0;
  int32_t KeepEnvelopePoints = 0;
  int32_t SystemReportsOnly = 0;
};
SeenContext& Seen() {
  static SeenContext seen;
  return seen;
}

EntityAttribDetails& Outline() {
  static EntityAttribDetails attributes{};
  return attributes;
}
EntityAttribDetails& Envelope() {
  static EntityAttribDetails attributes{};
  return attributes;
}

// Emits a closed polyline and a circle with the outline attributes, then an arc with the envelope
// attributes. An emit result other than 1 ends the sequence at once and is returned, except for
// the last one, which becomes 0. Success is reported as 5, a value that cannot be mistaken for the
// 1 of an empty path.
int32_t DrawSyntheticPath(DoFuncData* context) {
  Seen() = {context->CoreObject,     context->EntityObject,       context->TargetDrawing,
            context->RebuildOutline, context->KeepEnvelopePoints, context->SystemReportsOnly};
  Outline().AttribType = 1;
  Outline().RGB = 0x0000FF;
  Envelope().AttribType = 2;
  Envelope().RGB = 0x00FF00;
  sPLine outline;
  outline.Add(0.0, 0.0, 0.0, 0.0);
  outline.Add(10.0, 0.0, 0.0, 0.5);
  outline.Add(10.0, 5.0, 0.0, 0.0);
  context->PrimitiveKind = kPrimitivePolyline;
  context->PolyLine = &outline;
  context->Closed = 1;
  context->CurrentAttributes = &Outline();
  int32_t result = context->EmitPrimitive(context);
  // The polyline is local, so the context must forget it before it is dropped. The primitives that
  // follow use the same context.
  context->PolyLine = nullptr;
  outline.Drop();
  if (result != 1) return result;
  context->PrimitiveKind = kPrimitiveCircle;
  context->CircleCentre = P(3, 3);
  context->CircleRadius = 1;
  result = context->EmitPrimitive(context);
  if (result != 1) return result;
  context->PrimitiveKind = kPrimitiveArc;
  context->ArcCentre = P(0, 0);
  context->ArcRadius = 20;
  context->ArcStartAngle = 0;
  context->ArcEndAngle = 1;
  context->CurrentAttributes = &Envelope();
  return context->EmitPrimitive(context) == 1 ? 5 : 0;
}

// Names the layer by the attribute type set in DrawSyntheticPath: 1 gives the outline layer and
// another value the envelope layer. A missing path or missing attributes give an empty name, which
// the sink takes as the current layer.
char16_t* PathLayerName(DrawingSettings*, PathHeader* path, MainReport*, SubReport_Header*, void* attributes,
                        char16_t* name) {
  const auto* a = static_cast<const EntityAttribDetails*>(attributes);
  const std::u16string text = !path || !a ? u"" : a->AttribType == 1 ? u"PATH-OUTLINE" : u"PATH-ENVELOPE";
  std::copy(text.begin(), text.end(), name);
  name[text.size()] = u'\0';
  return name;
}

TEST_F(DrawingTest, APathIsDrawnIntoAViewWithTheLayersOfItsOutputs) {
  // The path is drawn into a drawing of its own, apart from the fixture's, so the layers, pens and
  // undo records counted below come from this call alone.
  DwgEntityDrawing* page = NewDwgDrawing(1);
  DwgEntityView* view = WorldViewPtr(page);
  auto* path = AllocateRecord<PathHeader>(203, __FILE__, __LINE__);
  EXPECT_EQ(ExpandDwgPathIntoDwgDrawing(path, 1, 1, view), 1);  // an empty path draws nothing

  StoreSlot<slot::ProcessReports>(Settings, DrawSyntheticPath);
  StoreSlot<slot::GetLayerName>(Settings, PathLayerName);
  const int32_t pen = page->NewLayerColourPen;
  EXPECT_EQ(ExpandDwgPathIntoDwgDrawing(path, 1, 1, view), 5);
  EXPECT_EQ(Seen().CoreObject, path);
  EXPECT_EQ(Seen().EntityObject, path);
  EXPECT_EQ(Seen().TargetDrawing, view);
  EXPECT_EQ(Seen().RebuildOutline, 1);
  EXPECT_EQ(Seen().KeepEnvelopePoints, 1);
  EXPECT_EQ(Seen().SystemReportsOnly, 1);

  const std::vector<DwgEntity*> made = Records<DwgEntity>(view->Entities);
  ASSERT_EQ(made.size(), 3u);
  DwgLayer* outline = FindDwgLayer(page, u"PATH-OUTLINE");
  DwgLayer* envelope = FindDwgLayer(page, u"PATH-ENVELOPE");
  ASSERT_NE(outline, nullptr);
  ASSERT_NE(envelope, nullptr);
  // Layers take pens in the order in which their names first appear. The polyline brings in the
  // outline layer, the circle reuses it, and the arc brings in the envelope layer with the next
  // pen.
  EXPECT_EQ(outline->RGB, GetRGBFromKovexPen(pen + 1));
  EXPECT_EQ(envelope->RGB, GetRGBFromKovexPen(pen + 2));
  EXPECT_EQ(made[0]->Attribs.Layer, outline);
  EXPECT_EQ(made[1]->Attribs.Layer, outline);
  EXPECT_EQ(made[2]->Attribs.Layer, envelope);
  // The colour comes from the envelope attributes and not from the layer's pen, although the layer
  // was created for this very entity.
  EXPECT_EQ(made[2]->Attribs.RGB, 0x00FF00);
  auto* pline = static_cast<DwgEntityPLine*>(static_cast<void*>(made[0]));
  // The second vertex was emitted with a bulge of 0.5, so a zero here shows that the sink removed
  // it.
  EXPECT_EQ(pline->PLine.GetVertex(1)->Bulge, 0.0);  // a straight segment
  // Each entity is recorded as created.
  const std::vector<DwgRecord*> undo = Records(page->UndoList);
  ASSERT_EQ(undo.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(undo[i]->Link, made[i]);

  EXPECT_EQ(ExpandDwgPathIntoDwgDrawing(nullptr, 1, 1, view), 1);
  // The path was allocated by the test and was not added to the drawing, so dropping the page
  // would not free it.
  ReleaseMemory(path, __FILE__, __LINE__);
  DropDwgDrawing(&page);
}

// ---------------------------------------------------------------------------
// Used marks of what a wrapped object draws with.

TEST_F(DrawingTest, WhatAWrappedObjectDrawsWithIsMarkedUsed) {
  DwgLayer* kerb = NewLayer(u"KERB");
  NewLayer(u"SPARE");
  // This stands for a kind that reports what it uses by drawing. It emits one circle into the sink
  // it is given, with the line type in the attributes and the layer supplied by the name callback.
  // The marks are then set from the layer and line type that the circle ends up with.
  kind_->IdentifyUsedFunc = reinterpret_cast<EntityHandlerFn>(+[](void* wrapper, EmitFn sink, int32_t) {
    static EntityAttribDetails attributes{};
    static LineTypeDetails dashed{};
    std::u16string name = u"DASHED";
    std::copy(name.begin(), name.end(), dashed.Name);
    attributes.LineType = &dashed;
    DoFuncData context;
    context.ParentEntity = wrapper;
    context.CurrentAttributes = &attributes;
    context.LayerNameCallback = +[](DoFuncData*, char16_t* layer) {
      std::u16string text = u"KERB";
      std::copy(text.begin(), text.end(), layer);
      layer[text.size()] = u'\0';
      return 1;
    };
    context.PrimitiveKind = kPrimitiveCircle;
    return sink(&context);
  });
  NewWrapped(world_);
  // The count is taken after the wrapper has been added, so any difference at the end comes from
  // the marking pass.
  const size_t entities = Records(world_->Entities).size();
  IdentifyUsedDwgEntities(drawing_, 0);
  // CommandID serves as the mark: nonzero means used. SPARE and DOT exist in the tables but are
  // not drawn with, so they stay at 0 and show that the pass does not simply mark every entry.
  EXPECT_NE(kerb->CommandID, 0);
  EXPECT_EQ(FindDwgLayer(drawing_, u"SPARE")->CommandID, 0);
  EXPECT_NE(FindDwgLineType(drawing_, u"DASHED")->CommandID, 0);
  EXPECT_EQ(FindDwgLineType(drawing_, u"DOT")->CommandID, 0);
  EXPECT_EQ(Records(world_->Entities).size(), entities);  // the passing entity is gone
  // Marking is a query and must leave no trace in the undo list, although it passes through the
  // same kind of primitive as real drawing does.
  EXPECT_EQ(drawing_->UndoList.Head, nullptr);
}

}  // namespace
