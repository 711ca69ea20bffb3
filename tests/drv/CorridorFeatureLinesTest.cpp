// The corridor model's inspection aids and its nearest-line set: the
// listing of baselines and feature lines on the command line, the feature
// lines drawn twice with advancing pens, the tail points drawn as one
// polyline, and the line whose chosen end lies nearest
// a point.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CorridorBuilder.h"
#include "EngineFixture.h"
#include "Slots.h"
#include "drv/DRV_Corridor.h"

namespace {

using corridor_builder::CorridorBuilder;
using corridor_builder::Straight;

std::vector<std::u16string> gLines;
int32_t Capture(const char16_t* text) {
  gLines.emplace_back(text);
  return 1;
}

struct Drawn {
  int32_t pen;
  double z;      // of the shift
  double firstY;  // of the line's first vertex
  bool operator==(const Drawn&) const = default;
};
std::vector<Drawn> gCalls;
std::vector<sPoint> gDrawn;
int32_t gPen = 0;
int32_t CaptureDrawing(const sPLine* line, int32_t pen, const sPoint* shift) {
  gCalls.push_back({pen, shift ? shift->z : -1, line->FirstVertex->y});
  gDrawn.clear();
  for (const sPLineVertex* v = line->FirstVertex; v; v = v->Next) gDrawn.push_back(v->Point);
  gPen = pen;
  return 1;
}

class CorridorInspectionTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    text_ = SlotCell(::Settings, slot::DisplayCADText);
    draw_ = SlotCell(::Settings, slot::DebugExplodesPLineIntoDrawing);
    savedText_ = *text_;
    savedDraw_ = *draw_;
    StoreSlot<slot::DisplayCADText>(::Settings, Capture);
    StoreSlot<slot::DebugExplodesPLineIntoDrawing>(::Settings, CaptureDrawing);
    gLines.clear();
    gCalls.clear();
    gDrawn.clear();
    gPen = 0;
  }
  void TearDown() override {
    *text_ = savedText_;
    *draw_ = savedDraw_;
    EngineTest::TearDown();
  }
  cCorridorData corridor_;
  SlotFn* text_ = nullptr;
  SlotFn* draw_ = nullptr;
  SlotFn savedText_ = nullptr;
  SlotFn savedDraw_ = nullptr;
};

TEST_F(CorridorInspectionTest, FeatureLinesAreListedByBaseline) {
  CorridorBuilder build(&corridor_);
  cBaseLine* first = build.AddAlignment(Straight(0, 0, 100), 3, 1);
  build.AddLine(first, 2, Straight(1.4, 0, 100));
  build.AddLine(first, 1, Straight(-7.25, 10, 90));
  cBaseLine* second = build.AddAlignment(Straight(50, 0, 100), 1, 2);
  build.AddLine(second, 4, Straight(46.4, 20, 60));

  // The point (30, -2) lies 3.4 from the line at y 1.4, 5.25 from the one
  // at y -7.25 and 48.4 from the one at y 46.4. Within a baseline its lines
  // come by code index.
  const sPoint point{30, -2, 0};
  corridor_.EnumerateFeatureLines(&point, nullptr);
  const std::vector<std::u16string> expected = {
      u"Baseline  1 alignment type 3\n",
      u"  FL  1  type 1  start 10 x -7  end 90 x -7  distance 5.250\n",
      u"  FL  2  type 2  start 0 x 1  end 100 x 1  distance 3.400\n",
      u"Baseline  2 alignment type 1\n",
      u"  FL  1  type 4  start 20 x 46  end 60 x 46  distance 48.400\n",
  };
  EXPECT_EQ(gLines, expected);

  // Without a point no distance; the baseline to skip keeps its number out.
  gLines.clear();
  corridor_.EnumerateFeatureLines(nullptr, first);
  const std::vector<std::u16string> skipped = {
      u"Baseline  2 alignment type 1\n",
      u"  FL  1  type 4  start 20 x 46  end 60 x 46\n",
  };
  EXPECT_EQ(gLines, skipped);
}

TEST_F(CorridorInspectionTest, FeatureLinesAreDrawnTwiceWithAdvancingPens) {
  CorridorBuilder build(&corridor_);
  cBaseLine* baseline = build.AddAlignment(Straight(0, 0, 100), 3, 1);
  build.AddLine(baseline, 2, Straight(1.5, 0, 100));
  build.AddLine(baseline, 1, Straight(-7, 10, 90));
  build.AddLine(baseline, 1, Straight(-8, 10, 90));
  struct Case {
    const char* name;
    int32_t code;
    std::vector<Drawn> calls;
  };
  // Pen 3 advancing by 2; z 5, then 55 on the second pass, where the
  // alignment line is drawn 10 higher again.
  const Case cases[] = {
      {"one list", 1, {{3, 5, -7}, {5, 5, -8}, {3, 55, -7}, {5, 55, -8}}},
      {"every list", -1, {{3, 5, -7}, {5, 5, -8}, {7, 5, 1.5}, {3, 55, -7}, {5, 55, -8}, {7, 55, 1.5}}},
      {"every list and the alignment",
       -2,
       {{3, 5, -7}, {5, 5, -8}, {7, 5, 1.5}, {9, 5, 0}, {3, 55, -7}, {5, 55, -8}, {7, 55, 1.5}, {9, 65, 0}}},
      {"the alignment alone", 10, {{3, 5, 0}, {3, 65, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gCalls.clear();
    corridor_.Explode(c.code, 3, 5, 2);
    EXPECT_EQ(gCalls, c.calls);
  }
}

TEST_F(CorridorInspectionTest, TailPointsAreDrawnAsOneLineInPenSeven) {
  const sPoint p1{0, 0, 0}, p2{10, 0, 0}, p3{5, 5, 0}, p4{0, -3, 0};
  cCorridorData::ShowTailPoints(&p1, &p2, &p3, &p4);
  EXPECT_EQ(gPen, 7);
  ASSERT_EQ(gDrawn.size(), 5u);
  const sPoint order[] = {p1, p3, p2, p1, p4};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(gDrawn[i].x, order[i].x) << i;
    EXPECT_EQ(gDrawn[i].y, order[i].y) << i;
  }
  gDrawn.clear();
  cCorridorData::ShowTailPoints(&p1, nullptr, &p3, &p4);
  EXPECT_TRUE(gDrawn.empty());
}

TEST_F(CorridorInspectionTest, TheNearestLineIsFoundByItsChosenEnd) {
  auto line = [](DwgEntityPLine* l, std::initializer_list<sPoint> points) {
    for (const sPoint& p : points) l->PLine.Add(&p);
  };
  DwgEntityPLine a{}, b{}, c{}, empty{};
  line(&a, {{0, 0, 0}, {100, 0, 0}});
  line(&b, {{0, 10, 0}, {40, 10, 0}});
  line(&c, {{60, -5, 0}, {95, -5, 0}});

  cPLineSorting none(0);
  EXPECT_FALSE(none.AddEntry(&a, {}, 0, 0));
  EXPECT_EQ(none.FindObjNearestPoint({0, 0, 0}), nullptr);

  cPLineSorting set(3);
  EXPECT_TRUE(set.AddEntry(&a, {1, 1, 0}, 11, 0));
  EXPECT_TRUE(set.AddEntry(&empty, {}, 0, 0));
  EXPECT_TRUE(set.AddEntry(&b, {2, 2, 0}, 22, -1));
  EXPECT_FALSE(set.AddEntry(&c, {}, 0, 0));  // full
  // From (90, 0): a's first vertex lies 90 away, b's last vertex (its
  // selector is negative) 50 x 50 + 10 x 10 = 2,600 squared: b; a line
  // without a vertex is never nearest.
  EXPECT_EQ(set.FindObjNearestPoint({90, 0, 0}), &b);
  ASSERT_EQ(set.Count(), 3);
  EXPECT_EQ(set.Entry(0).Line, &b);
  EXPECT_EQ(set.Entry(0).Value, 22);
  EXPECT_EQ(set.Entry(0).Reference.x, 2);
  EXPECT_EQ(set.Entry(1).Line, &a);
  EXPECT_EQ(set.Entry(2).Line, &empty);
  // From (-5, 0): a's first vertex, 5 away.
  EXPECT_EQ(set.FindObjNearestPoint({-5, 0, 0}), &a);
  for (DwgEntityPLine* l : {&a, &b, &c}) l->PLine.Drop();
}

}  // namespace
