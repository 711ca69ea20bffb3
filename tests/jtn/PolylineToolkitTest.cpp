// The junction polyline toolkit: sampled arcs, cuts, crossings, sorting of
// offset tables, the point tests and constructions, the fixed lengths and
// arm navigation.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "EngineFixture.h"
#include "JunctionAccessors.h"
#include "JunctionBuilder.h"
#include "PathBuilder.h"
#include "Slots.h"
#include "clay/CLAY_Memory.h"
#include "dwg/DWG_Drawing.h"
#include "jtn/JTN_ArmLines.h"
#include "jtn/JTN_Utility.h"
#include "lib_geom.h"

namespace {
namespace jtn_polyline_toolkit_test {

namespace {

using testing_support::ArmAt;
using testing_support::EngineTest;
using testing_support::JunctionBuilder;
using testing_support::PathDrawing;

constexpr char kFile[] = "PolylineToolkitTest";
constexpr double kPi = std::numbers::pi;

class PolylineToolkitTest : public EngineTest {};

// A polyline that frees its vertices.
struct Line {
  sPLine p;
  Line() = default;
  Line(std::initializer_list<std::pair<double, double>> points) {
    for (auto [x, y] : points) p.Add(x, y);
  }
  ~Line() { DropsPLineVertexList(&p); }
  std::vector<std::pair<double, double>> Points() const {
    std::vector<std::pair<double, double>> out;
    for (const sPLineVertex* v = p.FirstVertex; v; v = v->Next) out.emplace_back(v->x, v->y);
    return out;
  }
};

void ExpectPoints(const sPLine& line, const std::vector<std::pair<double, double>>& expected, const char* name,
                  double tolerance = 1e-9) {
  std::vector<std::pair<double, double>> got;
  for (const sPLineVertex* v = line.FirstVertex; v; v = v->Next) got.emplace_back(v->x, v->y);
  ASSERT_EQ(got.size(), expected.size()) << name;
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].first, expected[i].first, tolerance) << name << " vertex " << i;
    EXPECT_NEAR(got[i].second, expected[i].second, tolerance) << name << " vertex " << i;
  }
}

// The signed sweep from the first to the last vertex, summed vertex by
// vertex round the centre.
double SweptAngle(const sPLine& line, const sPoint& centre) {
  double sweep = 0;
  for (const sPLineVertex* v = line.FirstVertex; v && v->Next; v = v->Next)
    sweep += SignedAngleAtCentre(&v->Point, &v->Next->Point, &centre);
  return sweep;
}

TEST_F(PolylineToolkitTest, ArcSamplingFollowsTheDirectionAndCountsItsPoints) {
  const sPoint centre{0, 0, 0};
  const struct {
    const char* name;
    sPoint start, end;
    double chord, direction;
    bool fullCircle, prepend;
    int32_t result;
    int32_t vertices;  // -1: not checked
    double sweep;      // summed along the line, start to end
  } cases[] = {
      {"a quarter circle at a long chord still has two segments", {10, 0, 0}, {0, 10, 0}, 100, 0, false, false, 3, 3,
       kPi / 2},
      {"+1 runs clockwise the long way", {10, 0, 0}, {0, 10, 0}, 1, 1, false, false, 47 + 1, -1, -3 * kPi / 2},
      {"-1 runs anticlockwise", {10, 0, 0}, {0, 10, 0}, 1, -1, false, false, 15 + 1, -1, kPi / 2},
      {"0 takes the short way", {0, 10, 0}, {10, 0, 0}, 1, 0, false, false, 15 + 1, -1, -kPi / 2},
      {"equal bearings with the full-circle flag: a whole turn", {10, 0, 0}, {10, 0, 0}, 1, -1, true, false, 62 + 1,
       -1, 2 * kPi},
      {"prepended, the end point comes first", {10, 0, 0}, {0, 10, 0}, 1, -1, false, true, 15 + 1, -1, -kPi / 2},
  };
  for (const auto& c : cases) {
    Line line;
    EXPECT_EQ(AppendArcVertices(&c.start, &c.end, &centre, c.chord, &line.p, c.direction, c.prepend, 0,
                                c.fullCircle, 0),
              c.result)
        << c.name;
    if (c.vertices >= 0) {
      EXPECT_EQ(sPLine::Vertexes(&line.p), c.vertices) << c.name;
    }
    EXPECT_NEAR(SweptAngle(line.p, centre), c.sweep, 1e-9) << c.name;
    const sPoint& last = c.prepend ? line.p.FirstVertex->Point : line.p.LastVertex->Point;
    EXPECT_NEAR(last.x, c.end.x, 1e-9) << c.name;
    EXPECT_NEAR(last.y, c.end.y, 1e-9) << c.name;
    for (const sPLineVertex* v = line.p.FirstVertex; v; v = v->Next)
      EXPECT_NEAR(Distance2D(&centre, &v->Point), 10, 1e-9) << c.name;
  }
}

TEST_F(PolylineToolkitTest, EqualBearingsWithoutTheFullCircleFlagStayOnTheStartBearing) {
  const sPoint centre{0, 0, 0}, start{10, 0, 0}, end{20, 0, 0};
  Line line;
  EXPECT_EQ(AppendArcVertices(&start, &end, &centre, 1, &line.p, 0, false, 0, false, 0), 3);
  ExpectPoints(line.p, {{10, 0}, {15, 0}, {20, 0}}, "two points on the start's bearing, then the end");
}

TEST_F(PolylineToolkitTest, ArcPointsCloserThanAThousandthOfTheChordAreSkippedInEveryUnit) {
  // The closeness is a length: a first sample 0.005 chords from the line's
  // end joins it in a millimetre drawing as in a metre drawing.
  for (double unit : {1.0, 1000.0, 1e6}) {
    const sPoint centre{0, 0, 0}, start{10 * unit, 0, 0}, end{0, 10 * unit, 0};
    const double chord = 1 * unit;
    for (double apart : {0.0005, 0.005}) {
      Line line;
      line.p.Add(10 * unit, -apart * chord);
      AppendArcVertices(&start, &end, &centre, chord, &line.p, 0, false, 0, false, 0);
      const bool skipped = line.p.FirstVertex->Next->y > 0;
      EXPECT_EQ(skipped, apart * chord <= chord / 1000) << "unit " << unit << " apart " << apart;
    }
  }
}

TEST_F(PolylineToolkitTest, ArcSamplingWithoutAPointOrLineReturnsTheFirstIndex) {
  const sPoint p{1, 0, 0};
  Line line;
  EXPECT_EQ(AppendArcVertices(nullptr, &p, &p, 1, &line.p, 0, false, 7, false, 0), 7);
  EXPECT_EQ(AppendArcVertices(&p, &p, &p, 1, nullptr, 0, false, 7, false, 0), 7);
  EXPECT_EQ(line.p.FirstVertex, nullptr);
}

TEST_F(PolylineToolkitTest, ABulgeArcPrependedReadsAlongTheArcWithTheNegatedBulge) {
  const sPoint centre{0, 0, 0}, start{10, 0, 0}, end{0, 10, 0};
  Line appended, prepended;
  prepended.p.Add(50, 50);
  sPoint mid{};
  ASSERT_EQ(AppendBulgeArc(&start, &end, &centre, 10, &appended.p, &mid, false), 1);
  ASSERT_EQ(AppendBulgeArc(&start, &end, &centre, 10, &prepended.p, nullptr, true), 1);
  EXPECT_NEAR(mid.x, 10 / std::sqrt(2.0), 1e-9);
  EXPECT_NEAR(mid.y, 10 / std::sqrt(2.0), 1e-9);
  const double bulge = std::tan(kPi / 8);
  ExpectPoints(appended.p, {{10, 0}, {0, 10}}, "appended");
  EXPECT_NEAR(appended.p.FirstVertex->Bulge, bulge, 1e-12);
  EXPECT_EQ(appended.p.LastVertex->Bulge, 0);
  ExpectPoints(prepended.p, {{0, 10}, {10, 0}, {50, 50}}, "prepended");
  EXPECT_NEAR(prepended.p.FirstVertex->Bulge, -bulge, 1e-12);
  EXPECT_EQ(AppendBulgeArc(&centre, &end, &centre, 10, &appended.p, nullptr, false), -1);
}

TEST_F(PolylineToolkitTest, TrimmingAtAPointKeepsTheAskedEnd) {
  const struct {
    const char* name;
    sPoint at;
    bool keepStart, insert;
    std::vector<std::pair<double, double>> expected;
  } cases[] = {
      {"keep the start at the middle", {5, 1, 0}, true, true, {{0, 0}, {5, 1}}},
      {"keep the end at the middle", {5, -1, 0}, false, true, {{5, -1}, {10, 0}}},
      {"keep the start without inserting", {5, 0, 0}, true, false, {{0, 0}}},
      {"at the second vertex, keeping the start, the vertex goes too", {10, 0, 0}, true, true, {{0, 0}, {10, 0}}},
  };
  for (const auto& c : cases) {
    Line line{{0, 0}, {10, 0}};
    EXPECT_TRUE(TrimPolylineAtPoint(&line.p, &c.at, c.keepStart, c.insert)) << c.name;
    ExpectPoints(line.p, c.expected, c.name);
  }
  Line empty;
  const sPoint p{};
  EXPECT_FALSE(TrimPolylineAtPoint(&empty.p, &p, true, true));
}

// The fillet from a polyline (along the x axis in 1 m pieces up to the
// origin) into a segment turning off it at the origin: found on the piece
// that holds its tangent point, or not at all.
TEST_F(PolylineToolkitTest, AFilletFromAPolylineIntoASegmentTouchesBoth) {
  const double t = 5 * std::tan(kPi / 8);  // tangent length of a 45 degree turn at radius 5
  const struct {
    const char* name;
    sPoint lineEnd;
    double radius;
    bool found;
    double startX;  // of the polyline segment holding the tangent point
  } cases[] = {
      {"a 45 degree turn to the left", {10, 10, 0}, 5, true, -3},
      {"a radius whose tangent point lies beyond the line's end", {10, 10, 0}, 5 * 30, false, 0},
      {"straight on", {10, 0, 0}, 5, false, 0},
      {"no radius", {10, 10, 0}, 0, false, 0},
  };
  for (const auto& c : cases) {
    Line line;
    for (int32_t x = -20; x <= 0; ++x) line.p.Add(x, 0);
    const sPoint start{0, 0, 0};
    sPoint centre{-1, -1, 0}, onLine{-1, -1, 0}, onPolyline{-1, -1, 0};
    sPLineVertex* segment = nullptr;
    EXPECT_EQ(FilletLineAndPolyline(&start, &c.lineEnd, &line.p, c.radius, &centre, &onPolyline, &onLine, &segment),
              c.found)
        << c.name;
    if (!c.found) {
      EXPECT_EQ(segment, nullptr) << c.name;
      EXPECT_DOUBLE_EQ(centre.x, -1) << c.name;
      continue;
    }
    EXPECT_NEAR(onPolyline.x, -t, 1e-9) << c.name;
    EXPECT_NEAR(onPolyline.y, 0, 1e-9) << c.name;
    EXPECT_NEAR(onLine.x, t / std::sqrt(2.0), 1e-9) << c.name;
    EXPECT_NEAR(onLine.y, t / std::sqrt(2.0), 1e-9) << c.name;
    EXPECT_NEAR(centre.x, -t, 1e-9) << c.name;
    EXPECT_NEAR(centre.y, 5, 1e-9) << c.name;
    ASSERT_NE(segment, nullptr) << c.name;
    EXPECT_DOUBLE_EQ(segment->x, c.startX) << c.name;
  }
}

TEST_F(PolylineToolkitTest, CutsThatFindNothingLeaveTheirLine) {
  Line line{{0, 0}, {10, 0}, {20, 0}};
  Line far{{0, 5}, {20, 5}};
  const sPoint a{0, 5, 0}, b{1, 5, 0}, c{100, 100, 0};
  EXPECT_FALSE(TrimPolylineAtLineIntersection(&line.p, &a, &b, true, true));
  EXPECT_FALSE(TrimPolylineAtIntersection(&line.p, &far.p, nullptr, true, true));
  EXPECT_FALSE(TrimPolylineAtCircle(&line.p, &c, 5, true, false, true));
  ExpectPoints(line.p, {{0, 0}, {10, 0}, {20, 0}}, "unchanged");
}

TEST_F(PolylineToolkitTest, CutsAtALineACrossingAndACircle) {
  {
    Line line{{0, 0}, {10, 0}, {20, 0}};
    const sPoint a{15, -1, 0}, b{15, 1, 0};  // the infinite line through x = 15
    EXPECT_TRUE(TrimPolylineAtLineIntersection(&line.p, &a, &b, true, true));
    ExpectPoints(line.p, {{0, 0}, {10, 0}, {15, 0}}, "line, keep start");
  }
  {
    Line line{{0, 0}, {10, 0}, {20, 0}};
    Line cutter{{5, -5}, {5, 5}};
    EXPECT_TRUE(TrimPolylineAtIntersection(&line.p, &cutter.p, nullptr, false, true));
    ExpectPoints(line.p, {{5, 0}, {10, 0}, {20, 0}}, "crossing, keep end");
  }
  {
    Line line{{0, 0}, {10, 0}, {20, 0}, {30, 0}};
    const sPoint centre{30, 0, 0};
    EXPECT_TRUE(TrimPolylineAtCircle(&line.p, &centre, 15, true, false, true));
    ExpectPoints(line.p, {{0, 0}, {10, 0}, {15, 0}}, "circle from the start");
  }
}

TEST_F(PolylineToolkitTest, DroppingFromTheFirstVertexEmptiesTheLineAndItsBlocks) {
  Line line{{0, 0}, {1, 0}, {2, 0}};
  DropVerticesFrom(line.p.FirstVertex, true);
  EXPECT_EQ(line.p.FirstVertex, nullptr);
  EXPECT_EQ(line.p.Blocks.Head, nullptr);
  Line other{{0, 0}, {1, 0}, {2, 0}, {3, 0}};
  DropVerticesFrom(other.p.FirstVertex->Next->Next, true);
  ExpectPoints(other.p, {{0, 0}, {1, 0}}, "forward from the third");
  DropVerticesFrom(other.p.FirstVertex, false);
  ExpectPoints(other.p, {{1, 0}}, "backward from the first");
}

TEST_F(PolylineToolkitTest, SortUniqueByKeyOrdersNumbersAndDropsRepeats) {
  struct Record {
    uint64_t Key;
    int32_t Value;
  } records[] = {{3, 30}, {1, 10}, {3, 31}, {2, 20}};
  int32_t count = 4;
  EXPECT_EQ(SortUniqueByKey(records, &count), 1);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(records[0].Key, 1u);
  EXPECT_EQ(records[1].Key, 2u);
  EXPECT_EQ(records[2].Key, 3u);
  EXPECT_EQ(records[2].Value, 30);  // the first of the repeats stays
  EXPECT_EQ(records[3].Key, 0u);    // the freed record is zeroed
  int32_t one = 1;
  EXPECT_EQ(SortUniqueByKey(records, &one), 0);
}

TEST_F(PolylineToolkitTest, VertexKeysSortByTheirPlaceAlongTheLine) {
  // The prepended vertex is the last one handed out: by address it would
  // come last.
  Line line;
  for (int32_t i = 1; i < 400; ++i) line.p.Add(i, 0.0);
  const sPoint first{0, 0, 0};
  PrependPolylineVertex(&line.p, &first);
  struct Record {
    uint64_t Key;
    int32_t Index;
  } records[] = {{SortKeyFromVertex(sPLine::GetVertex(&line.p, 300)), 300},
                 {SortKeyFromVertex(line.p.FirstVertex), 0},
                 {SortKeyFromVertex(sPLine::GetVertex(&line.p, 200)), 200},
                 {SortKeyFromVertex(line.p.FirstVertex), 0}};
  int32_t count = 4;
  EXPECT_EQ(SortUniqueByVertexKey(records, &count, &line.p), 1);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(records[0].Index, 0);
  EXPECT_EQ(records[1].Index, 200);
  EXPECT_EQ(records[2].Index, 300);
}

TEST_F(PolylineToolkitTest, VertexKeysSortAlongTheLineWhateverTheirNumber) {
  // A few keys are placed by comparing each vertex with them all, many by a
  // table: both must give the line's order, each vertex once, and a vertex
  // of another line after all of this one's.
  Line line;
  for (int32_t i = 0; i < 60; ++i) line.p.Add(i, 0.0);
  Line other{{0, 5}, {1, 5}};
  constexpr int32_t kForeign = -1;
  const std::vector<std::vector<int32_t>> cases = {
      {59, 0},
      {0, 59, 0},
      {kForeign, 59, 7, 7},
      {30, 2, 2, 59, 0, 13, 44, 8},
      {30, 2, 2, 59, 0, 13, 44, 8, 9},
      {kForeign, 50, 40, 30, 20, 10, 0, 10, 20, 30, 40, 50, 1},
  };
  for (const std::vector<int32_t>& indexes : cases) {
    struct Record {
      uint64_t Key;
      int32_t Index;
    };
    std::vector<Record> records;
    for (int32_t index : indexes)
      records.push_back({SortKeyFromVertex(index == kForeign ? other.p.FirstVertex : sPLine::GetVertex(&line.p, index)),
                         index});
    std::vector<int32_t> expected;
    for (int32_t index : indexes)
      if (index != kForeign) expected.push_back(index);
    std::sort(expected.begin(), expected.end());
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    const bool foreign = std::find(indexes.begin(), indexes.end(), kForeign) != indexes.end();
    if (foreign) expected.push_back(kForeign);
    const int32_t repeats = expected.size() < records.size() ? 1 : 0;
    int32_t count = static_cast<int32_t>(records.size());
    EXPECT_EQ(SortUniqueByVertexKey(records.data(), &count, &line.p), repeats);
    std::vector<int32_t> got;
    for (int32_t i = 0; i < count; ++i) got.push_back(records[static_cast<size_t>(i)].Index);
    EXPECT_EQ(got, expected) << indexes.size() << " keys";
  }
}

TEST_F(PolylineToolkitTest, ExpandingAClosedSquareGivesItsCornersOnceAndEnds) {
  Line square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  square.p.Closed = 1;
  DwgEntityPLine* expanded = ExpandPolylineArcs(&square.p, 100);
  ASSERT_NE(expanded, nullptr);
  ExpectPoints(expanded->PLine, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, "large chord");
  DropsPLineVertexList(&expanded->PLine);
  ReleaseMemory(expanded, kFile, __LINE__);

  // A half-circle bulge of radius 5 (length 15.7) at chord 4: three
  // chords, two points between its ends.
  Line arc{{0, 0}, {10, 0}};
  arc.p.FirstVertex->Bulge = 1;
  expanded = ExpandPolylineArcs(&arc.p, 4);
  ASSERT_NE(expanded, nullptr);
  EXPECT_EQ(sPLine::Vertexes(&expanded->PLine), 4);
  for (const sPLineVertex* v = expanded->PLine.FirstVertex; v; v = v->Next) {
    EXPECT_EQ(v->Bulge, 0);
    EXPECT_NEAR(std::hypot(v->x - 5, v->y), 5, 1e-9);
  }
  DropsPLineVertexList(&expanded->PLine);
  ReleaseMemory(expanded, kFile, __LINE__);
  Line empty;
  EXPECT_EQ(ExpandPolylineArcs(&empty.p, 1), nullptr);
}

TEST_F(PolylineToolkitTest, AClosedLinesClosingSegmentIsTestedOnce) {
  Line square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  square.p.Closed = 1;
  Line cutter{{-5, 5}, {5, 5}};  // crosses only the closing side x = 0
  sPoint x{};
  sPLineVertex* otherVertex = nullptr;
  const sPLineVertex* v = FindFirstPolylineCrossing(&square.p, &cutter.p, &x, true, true, &otherVertex);
  ASSERT_EQ(v, square.p.LastVertex);
  EXPECT_NEAR(x.x, 0, 1e-9);
  EXPECT_NEAR(x.y, 5, 1e-9);
  EXPECT_EQ(otherVertex, cutter.p.FirstVertex);
  square.p.Closed = 0;
  EXPECT_EQ(FindFirstPolylineCrossing(&square.p, &cutter.p, &x, true, true, nullptr), nullptr);
}

// A line meets a segment that only reaches it within the test's slack, and
// misses one that stops short by more: the walks that pass over segments
// clear of the line must not pass over the first.
TEST_F(PolylineToolkitTest, CrossingsWithinTheSlackAreFoundAndNearMissesAreNot) {
  const struct {
    const char* name;
    double lineX;  // a vertical line; the polyline's first segment ends at x = 10
    bool found;
  } cases[] = {
      {"through the segment", 5.0, true},
      {"at the segment's end", 10.0, true},
      {"past the end within the slack", 10.0 + 5e-12, true},
      {"past the end by a micrometre", 10.0 + 1e-6, false},
      {"before the start by a micrometre", -1e-6, false},
  };
  for (const auto& c : cases) {
    Line line{{0, 0}, {10, 0}, {10, 20}};
    const sPoint a{c.lineX, -5, 0}, b{c.lineX, -1, 0};
    const sPoint up{c.lineX, -5, 0}, down{c.lineX, 5, 0};
    sPoint at{};
    EXPECT_EQ(FindSegmentCrossingLine(&line.p, &up, &down, &at, true, true) == line.p.FirstVertex, c.found) << c.name;
    EXPECT_EQ(FirstPolylineLineCrossing(&line.p, &up, &down, &at) == line.p.FirstVertex, c.found) << c.name;
    // A line that stops short of the polyline meets nothing.
    EXPECT_EQ(FirstPolylineLineCrossing(&line.p, &a, &b, &at), nullptr) << c.name;
  }
}

TEST_F(PolylineToolkitTest, TangentPointsOfAPointOutsideAndNoneInside) {
  const sPoint centre{0, 0, 0}, outside{20, 0, 0}, inside{5, 0, 0}, on{10, 0, 0};
  sPoint a{}, b{};
  ASSERT_TRUE(TangentPointsToCircle(&centre, 10, &outside, &a, &b));
  EXPECT_NEAR(CalcAngle(&centre, &a), -kPi / 3, 1e-12);
  EXPECT_NEAR(CalcAngle(&centre, &b), kPi / 3, 1e-12);
  const sPoint untouched{7, 7, 7};
  a = b = untouched;
  EXPECT_FALSE(TangentPointsToCircle(&centre, 10, &inside, &a, &b));
  EXPECT_FALSE(TangentPointsToCircle(&centre, 10, &on, &a, &b));
  EXPECT_FALSE(TangentPointsToCircle(&centre, 0, &outside, &a, &b));
  EXPECT_EQ(a.x, 7);
  EXPECT_EQ(b.z, 7);
}

TEST_F(PolylineToolkitTest, AnglesAtACentreTakeTheShortWay) {
  const sPoint centre{0, 0, 0}, a{1, 0, 0}, b{-1, -0.001, 0}, c{-1, 0.001, 0};
  const double down = SignedAngleAtCentre(&a, &b, &centre);
  EXPECT_LT(down, 0);
  EXPECT_GT(down, -kPi);
  EXPECT_NEAR(down, -kPi, 0.002);
  EXPECT_NEAR(SignedAngleAtCentre(&a, &c, &centre), kPi, 0.002);
  EXPECT_DOUBLE_EQ(AngleDifference(0.5, -0.5), -1);
  EXPECT_DOUBLE_EQ(AngleDifference(0, kPi), kPi);
}

TEST_F(PolylineToolkitTest, PointTestsOfWedgeTriangleAndCircleCrossing) {
  const sPoint apex{0, 0, 0}, a{10, 0, 0}, b{0, 10, 0};
  const struct {
    const char* name;
    sPoint p;
    bool inWedge;
  } wedge[] = {
      {"inside", {3, 3, 0}, true},
      {"beyond A's distance, inside the angle", {7.5, 7.5, 0}, false},
      {"outside the angle", {-1, 3, 0}, false},
  };
  for (const auto& c : wedge) EXPECT_EQ(PointInWedge(&c.p, &a, &b, &apex), c.inWedge) << c.name;
  const sPoint inTriangle{2, 2, 0}, outTriangle{6, 6, 0};
  EXPECT_TRUE(PointInTriangle(&inTriangle, &apex, &a, &b));
  EXPECT_FALSE(PointInTriangle(&outTriangle, &apex, &a, &b));

  const sPoint centre{0, 0, 0};
  const struct {
    const char* name;
    sPoint p1, p2;
    bool found;
    double x;
  } crossings[] = {
      {"outside to inside", {20, 0, 0}, {0, 0, 0}, true, 10},
      {"inside to outside", {5, 0, 0}, {20, 0, 0}, false, 0},
      {"inside to outside, the first within 0.001 of the circle", {9.9995, 0, 0}, {20, 0, 0}, true, 9.9995},
      {"inside to outside, the second within 0.001 of the circle", {5, 0, 0}, {10.0005, 0, 0}, true, 5},
  };
  for (const auto& c : crossings) {
    sPoint out{1, 1, 1};
    EXPECT_EQ(CircleCrossingOnSegment(&centre, 10, &c.p1, &c.p2, &out), c.found) << c.name;
    EXPECT_NEAR(out.x, c.x, 1e-9) << c.name;
  }
}

TEST_F(PolylineToolkitTest, EqualListedOffsetsGiveAParallelLineOnTheLeft) {
  for (bool withBase : {false, true}) {
    Line base{{0, 0}, {10, 0}, {20, 0}, {30, 0}};
    sPLineVertex* listed[] = {base.p.FirstVertex, base.p.LastVertex};
    const double offsets[] = {2, 2};
    Line out;
    EXPECT_EQ(VariableOffsetBetweenVertices(&out.p, withBase ? &base.p : nullptr, listed, offsets, 2, 0.001, nullptr,
                                            0),
              1)
        << withBase;
    ASSERT_NE(out.p.FirstVertex, nullptr);
    for (const sPLineVertex* v = out.p.FirstVertex; v; v = v->Next) EXPECT_NEAR(v->y, 2, 1e-9) << withBase;
  }
}

// Whether two segments of the line that do not share a vertex cross.
bool CrossesItself(const std::vector<std::pair<double, double>>& points) {
  auto side = [](std::pair<double, double> a, std::pair<double, double> b, std::pair<double, double> c) {
    return (b.first - a.first) * (c.second - a.second) - (b.second - a.second) * (c.first - a.first);
  };
  for (size_t i = 0; i + 1 < points.size(); ++i)
    for (size_t j = i + 2; j + 1 < points.size(); ++j) {
      const double d1 = side(points[i], points[i + 1], points[j]), d2 = side(points[i], points[i + 1], points[j + 1]);
      const double d3 = side(points[j], points[j + 1], points[i]), d4 = side(points[j], points[j + 1], points[i + 1]);
      if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
    }
  return false;
}

TEST_F(PolylineToolkitTest, AnOffsetWiderThanABendOfTheBaseLeavesNoLoopWhenAsked) {
  // East, a sampled quarter turn to the left of radius 0.5, then north: the
  // left offset of 2 m, four times the bend's radius, would run backwards
  // round the bend and cross itself.
  Line base{{0, 0}, {10, 0}};
  for (int32_t i = 1; i <= 8; ++i) {
    const double a = i * std::numbers::pi / 16;
    base.p.Add(10 + 0.5 * std::sin(a), 0.5 - 0.5 * std::cos(a));
  }
  base.p.Add(10.5, 10);
  sPLineVertex* listed[] = {base.p.FirstVertex, base.p.LastVertex};
  const double offsets[] = {2, 2};
  Line out;
  ASSERT_EQ(VariableOffsetBetweenVertices(&out.p, &base.p, listed, offsets, 2, 0.001, nullptr, kOffsetRemoveLoops), 1);
  const auto points = out.Points();
  ASSERT_GE(points.size(), 2u);
  EXPECT_FALSE(CrossesItself(points));
  // It runs from 2 m left of the start to 2 m left of the end.
  EXPECT_NEAR(points.front().second, 2, 1e-9);
  EXPECT_NEAR(points.back().first, 8.5, 1e-9);
  EXPECT_NEAR(points.back().second, 10, 1e-9);
}

TEST_F(PolylineToolkitTest, ListedOffsetsOutsideTheTableLeaveTheOutputUntouched) {
  Line base{{0, 0}, {10, 0}};
  std::vector<sPLineVertex*> listed(51, base.p.FirstVertex);
  std::vector<double> offsets(51, 1);
  Line out{{5, 5}};
  EXPECT_EQ(VariableOffsetBetweenVertices(&out.p, &base.p, listed.data(), offsets.data(), 51, 0.001, nullptr, 0), 0);
  EXPECT_EQ(VariableOffsetBetweenVertices(&out.p, &base.p, listed.data(), offsets.data(), 1, 0.001, nullptr, 0), 0);
  ExpectPoints(out.p, {{5, 5}}, "untouched");
}

TEST_F(PolylineToolkitTest, AnOffsetOverAPrependedBaseMatchesOneBuiltInOrder) {
  // 400 vertices span three pooled blocks; the line's first vertex, put in
  // front last, comes from the end of the last block.
  Line inOrder, prepended;
  for (int32_t i = 0; i < 400; ++i) inOrder.p.Add(i * 1.0, 0.01 * i * i / 400);
  for (int32_t i = 1; i < 400; ++i) prepended.p.Add(i * 1.0, 0.01 * i * i / 400);
  const sPoint first{0, 0, 0};
  PrependPolylineVertex(&prepended.p, &first);
  auto offsetOf = [](sPLine* base) {
    sPLineVertex* listed[] = {sPLine::GetVertex(base, 390), base->FirstVertex, sPLine::GetVertex(base, 200)};
    const double offsets[] = {1, 1, 3};
    auto out = std::make_unique<Line>();
    EXPECT_EQ(VariableOffsetBetweenVertices(&out->p, base, listed, offsets, 3, 0.001, nullptr, 0), 1);
    return out;
  };
  const auto expected = offsetOf(&inOrder.p);
  const auto got = offsetOf(&prepended.p);
  ASSERT_GT(sPLine::Vertexes(&expected->p), 300);
  EXPECT_EQ(got->Points(), expected->Points());
}

// The arc from the line's last vertex round the centre to a target equally
// far from it, the short way, with points no more than the tolerance apart:
// a quarter circle of radius 10 at a step of 4 goes on by 0.4 rad at a time
// (0.4, 0.8, 1.2) and ends on the target, the last vertex not repeated.
// A target 12 from the centre (squared distances 100 and 144 differ by 44,
// not under 16) gets nothing.
TEST_F(PolylineToolkitTest, ALineEndsOnAnArcWithPointsNoMoreThanTheToleranceApart) {
  const sPoint centre{0, 0, 0}, target{0, 10, 0}, far{0, 12, 0};
  Line line{{20, 0}, {10, 0}};
  ASSERT_TRUE(ExtendPolylineEndWithArc(&line.p, &target, &centre, 4));
  ExpectPoints(line.p,
               {{20, 0},
                {10, 0},
                {10 * std::cos(0.4), 10 * std::sin(0.4)},
                {10 * std::cos(0.8), 10 * std::sin(0.8)},
                {10 * std::cos(1.2), 10 * std::sin(1.2)},
                {0, 10}},
               "quarter circle", 1e-9);
  // Clockwise the short way: the same points mirrored.
  Line mirrored{{20, 0}, {10, 0}};
  const sPoint below{0, -10, 0};
  ASSERT_TRUE(ExtendPolylineEndWithArc(&mirrored.p, &below, &centre, 4));
  EXPECT_EQ(sPLine::Vertexes(&mirrored.p), 6);
  EXPECT_NEAR(mirrored.p.LastVertex->Previous->y, -10 * std::sin(1.2), 1e-9);

  Line untouched{{20, 0}, {10, 0}};
  EXPECT_FALSE(ExtendPolylineEndWithArc(&untouched.p, &far, &centre, 4));
  EXPECT_EQ(sPLine::Vertexes(&untouched.p), 2);
}

// The circle of radius 5 touching the x axis on its left (above it) and the
// line x = 10 run downwards on its left (east of it): centre (15, 5),
// touching the polyline at (10, 5), whose direction there is -pi/2, and the
// axis at (15, 0). The polyline is one segment 200 long, both ends far
// outside the 4r window round the centre.
TEST_F(PolylineToolkitTest, ACircleTouchesALineAndALongStraightPolyline) {
  const sPoint a{-100, 0, 0}, b{100, 0, 0}, reference{0, 0, 0};
  Line polyline{{10, 100}, {10, -100}};
  sPoint centre{}, onPolyline{}, onLine{};
  double direction = 0;
  ASSERT_TRUE(CircleTangentToLineAndPolyline(&a, &b, &polyline.p, true, true, &reference, 5, &centre, &onPolyline,
                                             &onLine, &direction));
  EXPECT_NEAR(centre.x, 15, 1e-9);
  EXPECT_NEAR(centre.y, 5, 1e-9);
  EXPECT_NEAR(onPolyline.x, 10, 1e-9);
  EXPECT_NEAR(onPolyline.y, 5, 1e-9);
  EXPECT_NEAR(onLine.x, 15, 1e-9);
  EXPECT_NEAR(onLine.y, 0, 1e-9);
  EXPECT_NEAR(direction, -kPi / 2, 1e-12);
  EXPECT_FALSE(CircleTangentToLineAndPolyline(&a, &b, &polyline.p, true, true, &reference, 0, &centre, &onPolyline,
                                              &onLine, &direction));
  // A polyline that stops 20 above the axis: its offset (x = 15, y 20 to
  // 100) never meets the offset line y = 5, so there is no centre.
  Line shortOfTheLine{{10, 100}, {10, 20}};
  EXPECT_FALSE(CircleTangentToLineAndPolyline(&a, &b, &shortOfTheLine.p, true, true, &reference, 5, &centre,
                                              &onPolyline, &onLine, &direction));
}

TEST_F(PolylineToolkitTest, FixedLengthsInDrawingUnits) {
  PathDrawing drawing;
  auto junction = JunctionBuilder(drawing.Settings()).Arms({0}).Build();
  ASSERT_TRUE(junction);
  const struct {
    double (*length)(const CorvaldCadEntity*);
    double millimetres;
  } lengths[] = {
      {[](const CorvaldCadEntity* j) { return CorvaldCadEntity::_1mm(j); }, 1},
      {JunctionLength5mm, 5},
      {[](const CorvaldCadEntity* j) { return CorvaldCadEntity::_1cm(j); }, 10},
      {JunctionLength50mm, 50},
      {JunctionLength300mm, 300},
      {JunctionLength1ft, 304.8},
  };
  for (double scale : {1.0, 0.001}) {
    junction->HostData.DBUToDUFactorDistance = scale;
    for (const auto& l : lengths) {
      EXPECT_DOUBLE_EQ(l.length(nullptr), l.millimetres);
      EXPECT_NEAR(l.length(junction.get()), l.millimetres * 1000 * scale, 1e-9 * l.millimetres * 1000);
    }
  }
}

TEST_F(PolylineToolkitTest, NextArmOfOneArmIsItselfAndAnArmNotInTheTableEndsTheWalk) {
  PathDrawing drawing;
  auto one = JunctionBuilder(drawing.Settings()).Arms({0}).Build();
  ASSERT_TRUE(one);
  JunctionArm* arm = ArmAt(one.get(), 0);
  EXPECT_EQ(GetNextArm(one.get(), arm, 0), arm);
  EXPECT_EQ(GetNextArm(one.get(), arm, kArmNoExit), arm);
  EXPECT_EQ(GetNextArm(one.get(), nullptr, 0), nullptr);

  auto three = JunctionBuilder(drawing.Settings()).Arms({0, 120, 240}).Build();
  ASSERT_TRUE(three);
  for (int32_t i = 0; i < 3; ++i) ArmAt(three.get(), i)->Flags |= kArmNoExit;
  // Not in this table and nothing qualifies: one pass, then null.
  EXPECT_EQ(GetNextArm(three.get(), arm, kArmNoExit), nullptr);
  ArmAt(three.get(), 1)->Flags &= ~kArmNoExit;
  EXPECT_EQ(GetNextArm(three.get(), ArmAt(three.get(), 0), kArmNoExit), ArmAt(three.get(), 1));
  EXPECT_EQ(GetNextArm(three.get(), ArmAt(three.get(), 1), kArmNoExit), ArmAt(three.get(), 1));
}

TEST_F(PolylineToolkitTest, TheBlendPointTakesTheAlignmentsDirection) {
  PathDrawing drawing;
  auto junction = JunctionBuilder(drawing.Settings()).Arms({0}).Build();
  ASSERT_TRUE(junction);
  JunctionArm* arm = ArmAt(junction.get(), 0);
  Line alignment{{100, 0}, {50, 0}, {20, 0}};
  arm->CalculationFlags = 0;
  ASSERT_TRUE(SetArmBlendPoint(junction.get(), arm, alignment.p.FirstVertex->Next));
  EXPECT_EQ(arm->BlendPoint.x, 50);
  EXPECT_NEAR(std::fabs(arm->BlendPointAngle), kPi, 1e-12);
  EXPECT_EQ(arm->CalculationFlags, kArmBlendPointSearched);
  ASSERT_TRUE(SetArmBlendPoint(junction.get(), arm, alignment.p.FirstVertex));
  EXPECT_NEAR(std::fabs(arm->BlendPointAngle), kPi, 1e-12);
}

}  // namespace

}  // namespace jtn_polyline_toolkit_test
}  // namespace
