// The chainage map of a construction line: every vertex found by its own
// identity at its distance along the line, and the nearest-vertex,
// half-line and sharpest-turn questions asked through it.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <numbers>
#include <vector>

#include "EngineFixture.h"
#include "dwg/DWG_Segments.h"
#include "jtn/JTN_RoadSurfaceElevations.h"
#include "jtn/JTN_Utility.h"
#include "lib_dwg.h"

namespace {

using testing_support::EngineTest;

class ChainageMapTest : public EngineTest {
 protected:
  void TearDown() override {
    for (sPLine& line : lines_) sPLine::Drop(&line);
    EngineTest::TearDown();
  }
  sPLine* Line(std::vector<std::pair<double, double>> points) {
    lines_.emplace_back();
    sPLine* line = &lines_.back();
    for (auto [x, y] : points) line->Add(x, y, 0.0);
    return line;
  }
  static sPLineVertex* At(const sPLine* line, int32_t index) {
    sPLineVertex* v = line->FirstVertex;
    for (int32_t i = 0; v && i < index; ++i) v = v->Next;
    return v;
  }
  // A deque: the lines never move, their vertices name them.
  std::deque<sPLine> lines_;
};

TEST_F(ChainageMapTest, LinesWithoutVerticesHaveNoTableAndOneVertexSitsAtZero) {
  sPLine* single = Line({{3, 4}});
  sPLine* other = Line({{0, 0}, {1, 0}});
  sPLine empty;
  struct Case {
    const char* Name;
    const sPLine* Polyline;
    uint32_t Slots;
  };
  for (const Case& c : {Case{"null", nullptr, 0}, Case{"empty", &empty, 0}, Case{"one vertex", single, 5}}) {
    ChainageMap map(c.Polyline);
    EXPECT_EQ(map.SlotCount(), c.Slots) << c.Name;
    double s = -1;
    EXPECT_FALSE(map.Chainage(other->FirstVertex, &s)) << c.Name;
    EXPECT_EQ(s, 0.0) << c.Name;
    EXPECT_FALSE(map.Chainage(nullptr, &s)) << c.Name;
    EXPECT_FALSE(map.SegmentLength(c.Polyline ? c.Polyline->FirstVertex : nullptr, &s)) << c.Name;
    if (c.Slots == 0) {
      EXPECT_FALSE(map.ChainageAtPoint(&other->FirstVertex->Point, &s)) << c.Name;
    }
  }
  ChainageMap map(single);
  double s = -1;
  EXPECT_TRUE(map.Chainage(single->FirstVertex, &s));
  EXPECT_EQ(s, 0.0);
  EXPECT_EQ(map.FirstVertex(), single->FirstVertex);
  EXPECT_EQ(map.LastVertex(), single->FirstVertex);
}

TEST_F(ChainageMapTest, AVertexIsKnownByItsIdentityNotByWhereItLies) {
  sPLine* a = Line({{0, 0}, {10, 0}, {20, 0}, {30, 0}});
  sPLine* b = Line({{0, 0}, {10, 0}, {20, 0}, {30, 0}});
  ChainageMap map(a);
  double s = -1;
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_TRUE(map.Chainage(At(a, i), &s));
    EXPECT_EQ(s, 10.0 * i);
    EXPECT_FALSE(map.Chainage(At(b, i), &s)) << i;
    EXPECT_EQ(s, 0.0);
  }
  EXPECT_TRUE(map.SegmentLength(At(a, 1), &s));
  EXPECT_EQ(s, 10.0);
  EXPECT_FALSE(map.SegmentLength(At(a, 3), &s));
  // A section start of the other line counts as this line's first vertex.
  const sPoint nearStart{1, 1, 0};
  EXPECT_TRUE(map.ChainageNearPoint(&nearStart, At(b, 2), false, nullptr, &s));
  EXPECT_EQ(s, 0.0);
  EXPECT_TRUE(map.ChainageNearPoint(&nearStart, At(a, 2), false, nullptr, &s));
  EXPECT_EQ(s, 20.0);
}

TEST_F(ChainageMapTest, AfterABulgeTheChainageGrowsByTheArcLength) {
  sPLine* line = Line({{0, 0}, {2, 0}, {4, 0}});
  line->FirstVertex->Bulge = 1.0;  // a half circle of radius 1
  ChainageMap map(line);
  double s = 0;
  ASSERT_TRUE(map.Chainage(At(line, 1), &s));
  EXPECT_NEAR(s, std::numbers::pi, 1e-12);
  ASSERT_TRUE(map.Chainage(At(line, 2), &s));
  EXPECT_NEAR(s, std::numbers::pi + 2, 1e-12);
  const sPoint onStraight{3, 0.5, 0};
  ASSERT_TRUE(map.ChainageAtPoint(&onStraight, &s));
  EXPECT_NEAR(s, std::numbers::pi + 1, 1e-9);
}

// A point takes the chainage of its foot on a segment; one that has no foot
// on any segment, the chainage of the nearest vertex that starts one.
TEST_F(ChainageMapTest, APointTakesTheChainageOfItsFootOrOfTheNearestSegmentStart) {
  sPLine* line = Line({{0, 0}, {10, 0}, {10, 10}});
  ChainageMap map(line);
  struct Case {
    const char* name;
    sPoint point;
    double chainage;
  };
  for (const Case& c : {Case{"on the first segment", {4, -1, 0}, 4}, Case{"on the second", {11, 3, 0}, 13},
                        Case{"outside the corner", {12, -2, 0}, 10}}) {
    double s = -1;
    EXPECT_TRUE(map.ChainageAtPoint(&c.point, &s)) << c.name;
    EXPECT_NEAR(s, c.chainage, 1e-9) << c.name;
  }
  // A line of one vertex has no segment to put a point on.
  ChainageMap single(Line({{3, 4}}));
  double s = -1;
  const sPoint point{3, 4, 0};
  EXPECT_FALSE(single.ChainageAtPoint(&point, &s));
  EXPECT_EQ(s, 0.0);
}

TEST_F(ChainageMapTest, NearTheLastVertexTheWholeLengthComesWithoutASearch) {
  sPLine* line = Line({{0, 0}, {10, 0}, {20, 0}, {30, 0}});
  ChainageMap map(line);
  const sPoint nearLast{30 + 5e-6, -5e-6, 0};
  double s = 0;
  // The section ends at vertex 1; only the shortcut reaches the end.
  EXPECT_TRUE(map.ChainageNearPoint(&nearLast, nullptr, true, At(line, 1), &s));
  EXPECT_EQ(s, 30.0);
  EXPECT_TRUE(map.ChainageNearPoint(&nearLast, nullptr, false, At(line, 1), &s));
  EXPECT_EQ(s, 10.0);
  const sPoint outside{30 + 2e-5, 0, 0};
  EXPECT_TRUE(map.ChainageNearPoint(&outside, nullptr, true, At(line, 1), &s));
  EXPECT_EQ(s, 10.0);
  // The shortcut's bound is inclusive and taken in x and in y apart: a line
  // ending at the origin puts the point exactly 1e-5 off in each.
  sPLine* toOrigin = Line({{-30, 0}, {-20, 0}, {-10, 0}, {0, 0}});
  ChainageMap origin(toOrigin);
  struct Case {
    double x, y;
    double chainage;
  };
  for (const Case& c : {Case{1e-5, 0, 30}, Case{0, -1e-5, 30}, Case{1e-5, 1e-5, 30}, Case{1.1e-5, 0, 10},
                        Case{0, 1.1e-5, 10}}) {
    const sPoint p{c.x, c.y, 0};
    EXPECT_TRUE(origin.ChainageNearPoint(&p, nullptr, true, At(toOrigin, 1), &s)) << c.x << " " << c.y;
    EXPECT_EQ(s, c.chainage) << c.x << " " << c.y;
  }
}

TEST_F(ChainageMapTest, TheHalvesSplitAtTheMiddleVertex) {
  // Out along y = 0 and back along y = 1: vertices 0-4 and 5-9, middle 5.
  sPLine* line = Line({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {4, 1}, {3, 1}, {2, 1}, {1, 1}, {0, 1}});
  ChainageMap map(line);
  const sPoint p{1, 0.4, 0};
  double first = 0, second = 0;
  ASSERT_TRUE(map.ChainagesNearPointByHalf(&p, &first, &second));
  EXPECT_EQ(first, 1.0);
  EXPECT_EQ(second, 8.0);
  const sPoint pastMiddle{4, 0.9, 0};
  ASSERT_TRUE(map.ChainagesNearPointByHalf(&pastMiddle, &first, &second));
  EXPECT_EQ(first, 5.0);  // the middle vertex belongs to both halves
  EXPECT_EQ(second, 5.0);
}

TEST_F(ChainageMapTest, TheSharpestTurnIsTheSmallestTurnCosine) {
  struct Case {
    const char* Name;
    std::vector<std::pair<double, double>> Points;
    int32_t Vertex;  // -1: none
    double Cosine;
  };
  const Case cases[] = {
      {"straight", {{0, 0}, {1, 0}, {5, 0}, {9, 0}}, -1, 1.0},
      {"45 then 90 degrees", {{0, 0}, {10, 0}, {20, 10}, {20, 20}, {10, 20}}, 3, 0.0},
      {"a turn back", {{0, 0}, {10, 0}, {5, 0}}, 1, -1.0},
  };
  for (const Case& c : cases) {
    sPLine* line = Line(c.Points);
    ChainageMap map(line);
    const sPLineVertex* v = nullptr;
    double cosine = 0;
    EXPECT_EQ(map.FindSharpestTurn(nullptr, nullptr, &v, &cosine), c.Vertex >= 0) << c.Name;
    EXPECT_EQ(v, c.Vertex >= 0 ? At(line, c.Vertex) : nullptr) << c.Name;
    EXPECT_NEAR(cosine, c.Cosine, 1e-12) << c.Name;
  }
  // Limited to a section the 90-degree vertex is not seen; of two equal
  // turns the first stays.
  sPLine* line = Line(cases[1].Points);
  ChainageMap map(line);
  const sPLineVertex* v = nullptr;
  double cosine = 0;
  ASSERT_TRUE(map.FindSharpestTurn(At(line, 1), At(line, 2), &v, &cosine));
  EXPECT_EQ(v, At(line, 1));
  EXPECT_NEAR(cosine, std::cos(std::numbers::pi / 4), 1e-12);
  // The end vertex is part of the section.
  ASSERT_TRUE(map.FindSharpestTurn(At(line, 2), At(line, 3), &v, &cosine));
  EXPECT_EQ(v, At(line, 3));
  EXPECT_NEAR(cosine, 0.0, 1e-12);
}

TEST_F(ChainageMapTest, EveryVertexOfALongLineSitsAtItsWalkedLength) {
  // 3,000 vertices, some of them starting arcs, some built by prepending so
  // that their addresses follow no order of the line.
  lines_.emplace_back();
  sPLine* line = &lines_.back();
  for (int32_t i = 0; i < 1500; ++i) {
    const double a = i * 0.01;
    sPLineVertex* v = line->Add(i * 2.0 + std::sin(a), 50 * std::cos(a), 0.0);
    if (i % 7 == 0) v->Bulge = 0.1;
  }
  for (int32_t i = 1; i <= 1500; ++i) {
    const sPoint p{-i * 2.0, 50.0 + std::sin(i * 0.3), 0};
    PrependPolylineVertex(line, &p);
  }
  ChainageMap map(line);
  ASSERT_EQ(map.SlotCount(), 15000u);
  double walked = 0;
  int32_t n = 0;
  for (const sPLineVertex* v = line->FirstVertex; v; v = v->Next, ++n) {
    double s = 0;
    ASSERT_TRUE(map.Chainage(v, &s)) << n;
    EXPECT_NEAR(s, walked, 1e-9 * std::max(1.0, walked)) << n;
    double length = 0;
    if (LengthOfsPLineSegment(v, &length)) walked += length;
  }
  EXPECT_EQ(n, 3000);
}

TEST_F(ChainageMapTest, ALoopInTheVertexLinksStopsTheCount) {
  sPLine* line = Line({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}});
  sPLineVertex* third = At(line, 2);
  sPLineVertex* saved = third->Next;
  third->Next = At(line, 1);  // links that never reach the last vertex
  const uint32_t counted = CountPolylineVertices(line);
  {
    ChainageMap map(line);
    EXPECT_EQ(map.SlotCount(), 5 * counted);
    double s = 0;
    EXPECT_TRUE(map.Chainage(line->FirstVertex, &s));
  }
  third->Next = saved;
  EXPECT_LE(counted, static_cast<uint32_t>(kVerticesPerBlock));
  EXPECT_EQ(CountPolylineVertices(line), 5u);
}

}  // namespace
