#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "GeometryTestSupport.h"
#include "clay/CLAY_Memory.h"
#include "dwg/DWG_Drawing.h"
#include "dwg/DWG_pline.h"
#include "lib_geom.h"
#include "Status.h"

using namespace geometry_test;
using testing_support::EngineTest;

namespace {

// ----------------------------------------------------------------- lengths

TEST(PlineMeasuresTest, VertexAndPolylineLengths) {
  Poly open({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
  Poly square({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, true);
  EXPECT_EQ(sPLineVertexLength(&open, open.LastVertex), 0.0);
  EXPECT_EQ(sPLineVertexLength(&square, square.LastVertex), 10.0);  // the closing segment
  EXPECT_EQ(sPLineLength(&open, nullptr), 20.0);
  EXPECT_EQ(sPLineLength(&square, nullptr), 40.0);
  EXPECT_EQ(sPLineLength(&square, square.At(2)), 20.0);
  EXPECT_EQ(sPLineLength(nullptr, nullptr), 0.0);
  EXPECT_EQ(sPLineVertexLength(&open, nullptr), 0.0);

  Poly arcs({{0, 0, 1}, {2, 0, -1}, {4, 0, 0.5}, {6, 0, 0}});
  EXPECT_NEAR(sPLineVertexLength(&arcs, arcs.At(0)), pi, 1e-12);
  EXPECT_NEAR(sPLineVertexLength(&arcs, arcs.At(1)), pi, 1e-12);
  EXPECT_NEAR(sPLineVertexLength(&arcs, arcs.At(2)), 4 * std::atan(0.5) * 1.25, 1e-12);
  // A bulge too small to part the arc's end angles still measures its chord,
  // whichever way it turns.
  Poly slight({{0, 0, -1e-17}, {2, 0, 0}});
  EXPECT_NEAR(sPLineVertexLength(&slight, slight.FirstVertex), 2.0, 1e-12);
}

// ------------------------------------------------------------ points along

TEST(PlineMeasuresTest, PointOnAVertexSegment) {
  Poly p({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
  p.At(0)->z = 3;
  struct Row {
    int32_t vertex;
    double offset;
    int32_t extend;
    int32_t result;
    sPoint point;
    double tangent;
  } rows[] = {
      {0, 4, 0, 1, P(4, 0, 3), 0},
      {0, -2, 0, 1, P(-2, 0, 3), 0},  // not clamped to the segment
      {0, 12, 0, 1, P(12, 0, 3), 0},
      {1, 3, 0, 1, P(10, 3), pi / 2},
      {2, 2, 0, -1, P(0, 0), 0},  // past an open polyline's end
      {2, 2, 1, 1, P(10, 12), pi / 2},
  };
  for (const Row& row : rows) {
    sPoint point{9, 9, 9};
    double tangent = 9;
    EXPECT_EQ(GetPointOnsPLineVertex(&p, p.At(row.vertex), row.offset, row.extend, &point, &tangent), row.result)
        << row.vertex << " " << row.offset;
    EXPECT_TRUE(Near(point, row.point)) << row.vertex << " " << row.offset;
    EXPECT_NEAR(tangent, row.tangent, 1e-12);
  }
  // Arcs: the point turns about the centre (z 0); the extension leaves along
  // the arc's end tangent.
  Poly arc({{0, 0, 1}, {2, 0, 0}});
  arc.At(0)->z = 5;
  sPoint point;
  double tangent;
  ASSERT_EQ(GetPointOnsPLineVertex(&arc, nullptr, pi / 2, 0, &point, &tangent), 1);
  EXPECT_TRUE(Near(point, P(1, -1)));
  EXPECT_NEAR(tangent, 0.0, 1e-12);
  ASSERT_EQ(GetPointOnsPLineVertex(&arc, arc.LastVertex, 1.0, 1, &point, &tangent), 1);
  EXPECT_TRUE(Near(point, P(2, 1)));
  EXPECT_NEAR(tangent, pi / 2, 1e-12);
  ASSERT_EQ(GetMidPointOnsPLineVertex(&arc, nullptr, &point, &tangent), 1);
  EXPECT_TRUE(Near(point, P(1, -1)));
  EXPECT_EQ(GetMidPointOnsPLineVertex(&arc, arc.LastVertex, &point, nullptr), -1);
  Poly cw({{0, 0, -1}, {2, 0, 0}});
  ASSERT_EQ(GetPointOnsPLineVertex(&cw, nullptr, pi / 2, 0, &point, &tangent), 1);
  EXPECT_TRUE(Near(point, P(1, 1)));
  EXPECT_NEAR(tangent, 0.0, 1e-12);
  // A closed polyline's last vertex owns the closing segment.
  Poly square({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, true);
  ASSERT_EQ(GetPointOnsPLineVertex(&square, square.LastVertex, 4, 0, &point, &tangent), 1);
  EXPECT_TRUE(Near(point, P(0, 6)));
  EXPECT_NEAR(tangent, -pi / 2, 1e-12);
  Poly lone({{1, 1, 0}});
  EXPECT_EQ(GetPointOnsPLineVertex(&lone, nullptr, 0, 1, &point, &tangent), -1);
  EXPECT_EQ(GetPointOnsPLineVertex(nullptr, nullptr, 0, 1, &point, &tangent), -1);
}

TEST(PlineMeasuresTest, PointAlongWalksBothWaysAndPastTheEnds) {
  Poly p({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
  struct Row {
    int32_t vertex;
    double offset, distance;
    int32_t extend;
    int32_t result;
    int32_t endVertex;  // -1: null, the walk ran off
    double endOffset;
    sPoint point;
  } rows[] = {
      {0, 2, -5, 0, 1, -1, -3, P(-3, 0)},  // 3 before the start, on the first segment's line
      {0, 2, 5, 0, 1, 0, 7, P(7, 0)},
      {0, 2, 12, 0, 1, 1, 4, P(10, 4)},
      {0, 2, 8, 0, 1, 0, 10, P(10, 0)},
      {0, 2, 18, 0, 1, 1, 10, P(10, 10)},  // a remainder equal to a segment's length ends on it
      {0, 2, 18.000001, 1, 1, -1, 0.000001, P(10, 10.000001)},
      {1, 4, -4, 0, 1, 1, 0, P(10, 0)},     // back to the start vertex itself
      {1, 4, -14, 0, 1, 0, 0, P(0, 0)},     // back to the first vertex: held by it
      {1, 4, -14.000001, 0, 1, -1, -0.000001, P(-0.000001, 0)},
      {2, 0, -3, 0, 1, 1, 7, P(10, 7)},
      {1, 4, -6, 0, 1, 0, 8, P(8, 0)},
      {0, 0, 25, 0, -1, -1, 5, P(0, 0)},  // past the end
      {0, 0, 25, 1, 1, -1, 5, P(10, 15)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.distance);
    sPLineVertex* endVertex = p.At(0);
    double endOffset = 9, tangent = 9;
    sPoint point{9, 9, 9};
    EXPECT_EQ(GetPointAlongOnsPLine(&p, p.At(row.vertex), row.offset, row.extend, 0, row.distance, &endVertex,
                                    &endOffset, &point, &tangent),
              row.result);
    EXPECT_EQ(endVertex, row.endVertex < 0 ? nullptr : p.At(row.endVertex));
    EXPECT_NEAR(endOffset, row.endOffset, 1e-12);
    EXPECT_TRUE(Near(point, row.point));
  }
  // A closed polyline carries on along its closing segment.
  Poly square({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, true);
  sPLineVertex* endVertex;
  double endOffset;
  sPoint point;
  ASSERT_EQ(GetPointAlongOnsPLine(&square, nullptr, 0, 0, 0, 35, &endVertex, &endOffset, &point, nullptr), 1);
  EXPECT_EQ(endVertex, square.LastVertex);
  EXPECT_TRUE(Near(point, P(0, 5)));
  ASSERT_EQ(GetPointAlongOnsPLine(&square, nullptr, 0, 0, 0, 45, &endVertex, &endOffset, &point, nullptr), 1);
  EXPECT_EQ(endVertex, nullptr);
  EXPECT_TRUE(Near(point, P(0, -5)));
  EXPECT_EQ(GetPointAlongOnsPLine(&p, nullptr, 0, 0, 0, 1, nullptr, nullptr, nullptr, nullptr), -1);
  Poly lone({{1, 1, 0}});
  EXPECT_EQ(GetPointAlongOnsPLine(&lone, nullptr, 0, 0, 0, 1, nullptr, nullptr, &point, nullptr), -1);
}

// A drawing polyline entity that releases itself.
struct Entity {
  DwgEntityPLine* record = AllocateRecord<DwgEntityPLine>(kStructIdDwgEntityPLine, __FILE__, __LINE__);
  Entity() = default;
  Entity(const Entity&) = delete;
  ~Entity() {
    DropsPLineVertexList(&record->PLine);
    ReleaseMemory(record, __FILE__, __LINE__);
  }
  std::vector<V> Contents() const {
    std::vector<V> out;
    for (const sPLineVertex* v = record->PLine.FirstVertex; v; v = v->Next) out.push_back({v->x, v->y, v->Bulge});
    return out;
  }
};

void ExpectVertices(const std::vector<V>& got, const std::vector<V>& expected) {
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, expected[i].x, 1e-9) << i;
    EXPECT_NEAR(got[i].y, expected[i].y, 1e-9) << i;
    EXPECT_NEAR(got[i].bulge, expected[i].bulge, 1e-9) << i;
  }
}

TEST(PlineMeasuresTest, SubPolylineRebuildsArcBulgesOnTheSourceArc) {
  Entity source, sub;
  EXPECT_EQ(source.record->Header.StructID, 834);
  source.record->PLine.Add(0.0, 0.0, 0.0, 1.0);  // a half circle below (0,0)-(2,0), then a straight run
  source.record->PLine.Add(2, 0);
  source.record->PLine.Add(6, 0);
  sPLineVertex* v0 = source.record->PLine.FirstVertex;
  sPLineVertex* v1 = v0->Next;
  sPLineVertex* endVertex = nullptr;
  double endOffset = 0;

  // From the arc's bottom to 1 past its end: a quarter arc and a line.
  ASSERT_EQ(GetSubDwgPLine(source.record, v0, 0, pi / 2, pi / 2 + 1, &endVertex, &endOffset, sub.record), 1);
  ExpectVertices(sub.Contents(), {{1, -1, std::tan(pi / 8)}, {2, 0, 0}, {3, 0, 0}});
  EXPECT_EQ(endVertex, v1);
  EXPECT_NEAR(endOffset, 1, 1e-12);
  // Within the arc, the start and end on one segment; backwards from the line.
  ASSERT_EQ(GetSubDwgPLine(source.record, v1, 1, -1 - 3 * pi / 4, pi / 2, &endVertex, &endOffset, sub.record), 1);
  ExpectVertices(sub.Contents(),
                 {{1 - std::sqrt(0.5), -std::sqrt(0.5), std::tan(pi / 8)}, {1 + std::sqrt(0.5), -std::sqrt(0.5), 0}});
  EXPECT_EQ(endVertex, v0);
  EXPECT_NEAR(endOffset, 3 * pi / 4, 1e-12);

  // Length 0: nothing happens.
  const std::vector<V> before = sub.Contents();
  EXPECT_EQ(GetSubDwgPLine(source.record, v0, 0, 0, 0, &endVertex, &endOffset, sub.record), -1);
  ExpectVertices(sub.Contents(), before);
  EXPECT_EQ(GetSubDwgPLine(source.record, v0, 0, 0, 1, &endVertex, &endOffset, source.record), -1);
  EXPECT_EQ(source.record->PLine.Vertexes(), 3);
  // An end beyond the last vertex: the overshoot, and nothing built.
  EXPECT_EQ(GetSubDwgPLine(source.record, v0, 0, 0, pi + 4 + 3, &endVertex, &endOffset, sub.record), -1);
  EXPECT_EQ(endVertex, nullptr);
  EXPECT_NEAR(endOffset, 3, 1e-12);
  EXPECT_TRUE(sub.record->PLine.IsEmpty());
  // A start before the first vertex is no part of the polyline.
  endVertex = v1;
  EXPECT_EQ(GetSubDwgPLine(source.record, v0, 0, -1, 2, &endVertex, &endOffset, sub.record), -1);
  EXPECT_EQ(endVertex, nullptr);
  EXPECT_EQ(endOffset, 0);
}

// --------------------------------------------------------- closest point

struct Closest {
  int32_t result;
  sPoint point{9, 9, 9};
  double distance = 9, along = 9, tangent = 9;
  sPLineVertex* vertex = nullptr;
};

Closest ClosestTo(const sPLine* p, sPoint point) {
  Closest c;
  c.result = MinDistanceTosPLine(p, &point, &c.point, &c.distance, &c.vertex, &c.along, &c.tangent);
  return c;
}

// Bit for bit, NaN included.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

::testing::AssertionResult SameAnswer(const Closest& got, const Closest& expected) {
  if (got.result == expected.result && got.vertex == expected.vertex && SameBits(got.point.x, expected.point.x) &&
      SameBits(got.point.y, expected.point.y) && SameBits(got.point.z, expected.point.z) &&
      SameBits(got.distance, expected.distance) && SameBits(got.along, expected.along) &&
      SameBits(got.tangent, expected.tangent))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << std::hexfloat << "got (" << got.point.x << ", " << got.point.y
                                       << ") distance " << got.distance << " along " << got.along << ", expected ("
                                       << expected.point.x << ", " << expected.point.y << ") distance "
                                       << expected.distance << " along " << expected.along;
}

TEST(PlineMeasuresTest, ClosestPointOnArcsAndLines) {
  Poly half({{0, 0, 1}, {2, 0, 0}});
  Closest c = ClosestTo(&half, P(1, -5));
  ASSERT_EQ(c.result, 1);
  EXPECT_TRUE(Near(c.point, P(1, -1)));
  EXPECT_DOUBLE_EQ(c.distance, 4);
  EXPECT_NEAR(c.along, pi / 2, 1e-12);
  EXPECT_NEAR(c.tangent, 0, 1e-12);
  EXPECT_EQ(c.vertex, half.FirstVertex);
  Poly cw({{0, 0, -1}, {2, 0, 0}});
  c = ClosestTo(&cw, P(1.5, 3));
  EXPECT_NEAR(c.distance, std::sqrt(0.25 + 9) - 1, 1e-12);
  EXPECT_NEAR(c.along, pi - std::atan2(3, 0.5), 1e-12);

  // A point on an interior vertex: found as the foot at the end of the
  // segment before; the next segment's foot only ties.
  Poly straight({{0, 0, 0}, {5, 0, 0}, {10, 0, 0}});
  c = ClosestTo(&straight, P(5, 0));
  EXPECT_EQ(c.distance, 0);
  EXPECT_EQ(c.along, 5);
  EXPECT_EQ(c.vertex, straight.FirstVertex);
  // A foot just inside a very short segment is the foot.
  Poly shortRun({{0, 0, 0}, {2e-4, 0, 0}, {2e-4, 1, 0}});
  c = ClosestTo(&shortRun, P(1.999e-4, -3e-5));
  EXPECT_TRUE(Near(c.point, P(1.999e-4, 0), 1e-15));
  EXPECT_NEAR(c.distance, 3e-5, 1e-15);
  EXPECT_EQ(c.vertex, shortRun.FirstVertex);
  // Two vertices equally near and no foot: the later wins.
  Poly peak({{-1, 0, 0}, {0, 5, 0}, {1, 0, 0}});
  c = ClosestTo(&peak, P(0, -1));
  EXPECT_EQ(c.vertex, peak.LastVertex);
  EXPECT_TRUE(Near(c.point, P(1, 0)));
  EXPECT_NEAR(c.along, 2 * std::sqrt(26.0), 1e-12);
  EXPECT_NEAR(c.tangent, std::atan2(-5, 1), 1e-12);
  // The closing segment of a closed polyline counts.
  Poly square({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, true);
  c = ClosestTo(&square, P(-1, 5));
  EXPECT_TRUE(Near(c.point, P(0, 5)));
  EXPECT_EQ(c.vertex, square.LastVertex);
  EXPECT_EQ(c.along, 35);
  EXPECT_NEAR(c.tangent, -pi / 2, 1e-12);
}

TEST(PlineMeasuresTest, TangentOfAVertexFoundNearest) {
  // Its own segment an arc: the incoming direction, or without one the arc's
  // start tangent.
  Poly lineThenArc({{-2, 0, 0}, {0, 0, 1}, {2, 0, 0}});
  Closest c = ClosestTo(&lineThenArc, P(0.2, 1));
  EXPECT_EQ(c.vertex, lineThenArc.At(1));
  EXPECT_NEAR(c.tangent, 0, 1e-12);
  EXPECT_EQ(c.along, 2);
  Poly arcThenLine({{0, 0, 1}, {2, 0, 0}, {4, 0, 0}});
  c = ClosestTo(&arcThenLine, P(-0.2, 1));
  EXPECT_EQ(c.vertex, arcThenLine.FirstVertex);
  EXPECT_NEAR(c.tangent, -pi / 2, 1e-12);
  // Its own segment straight after an arc: the plain chord bearing of the
  // incoming segment, not its end tangent.
  c = ClosestTo(&arcThenLine, P(1.9, 1));
  EXPECT_EQ(c.vertex, arcThenLine.At(1));
  EXPECT_NEAR(c.tangent, 0, 1e-12);
  // An open polyline's last vertex: the end tangent of the arc before it.
  Poly arcOnly({{0, 0, 1}, {2, 0, 0}});
  c = ClosestTo(&arcOnly, P(2.5, 1));
  EXPECT_EQ(c.vertex, arcOnly.LastVertex);
  EXPECT_NEAR(c.tangent, pi / 2, 1e-12);
  EXPECT_NEAR(c.along, pi, 1e-12);
}

// The index answers as the plain search, to the last bit, ties included:
// random walks of straight and arc segments (some on a 1 m grid, so that
// vertices and feet tie, some repeated), open and closed, asked from random
// points near them, from their vertices and from the mid points of chords.
TEST(PlineMeasuresTest, TheNearestIndexAnswersAsThePlainSearch) {
  std::mt19937 random(20261213);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  int32_t compared = 0;
  for (int32_t round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    const int32_t n = 1 + static_cast<int32_t>(unit(random) * (round < 30 ? 40 : round < 57 ? 400 : 1200));
    const bool grid = round % 3 == 0;
    Poly line;
    double x = 0, y = 0;
    for (int32_t i = 0; i < n; ++i) {
      double bulge = unit(random) < 0.3 ? (unit(random) - 0.5) * 3.0 : 0.0;
      if (grid) bulge = unit(random) < 0.2 ? (unit(random) < 0.5 ? 1.0 : -1.0) : 0.0;
      line.Add(x, y, 0.0, bulge);
      if (unit(random) < 0.05) continue;  // the next vertex repeats this one
      x += grid ? std::round((unit(random) - 0.3) * 4) : (unit(random) - 0.3) * 10;
      y += grid ? std::round((unit(random) - 0.5) * 4) : (unit(random) - 0.5) * 10;
    }
    line.Closed = round % 4 == 1 ? 1 : 0;
    const sPLineNearestIndex index(&line);
    std::vector<sPoint> queries;
    for (const sPLineVertex* v = line.FirstVertex; v; v = v->Next) {
      queries.push_back(v->Point);
      if (v->Next) queries.push_back(P((v->x + v->Next->x) / 2, (v->y + v->Next->y) / 2));
    }
    for (int32_t q = 0; q < 200; ++q) {
      const double qx = (unit(random) - 0.5) * 400, qy = (unit(random) - 0.5) * 400;
      queries.push_back(grid ? P(std::round(qx / 4), std::round(qy / 4)) : P(qx / 4, qy / 4));
    }
    // A point that is no point: no box passes it over, yet the index must
    // offer only the segments it holds.
    queries.push_back(P(std::nan(""), std::nan("")));
    for (const sPoint& point : queries) {
      const Closest plain = ClosestTo(&line, point);
      Closest everySegment;
      everySegment.result = MinDistanceTosPLineEverySegment(&line, &point, &everySegment.point, &everySegment.distance,
                                                            &everySegment.vertex, &everySegment.along,
                                                            &everySegment.tangent);
      ASSERT_TRUE(SameAnswer(plain, everySegment)) << point.x << ", " << point.y;
      Closest indexed;
      indexed.result = MinDistanceTosPLine(index, &point, &indexed.point, &indexed.distance, &indexed.vertex,
                                           &indexed.along, &indexed.tangent);
      ASSERT_EQ(indexed.result, plain.result);
      ASSERT_EQ(indexed.vertex, plain.vertex) << point.x << ", " << point.y;
      ASSERT_EQ(indexed.point.x, plain.point.x);
      ASSERT_EQ(indexed.point.y, plain.point.y);
      ASSERT_EQ(indexed.point.z, plain.point.z);
      ASSERT_EQ(indexed.distance, plain.distance);
      ASSERT_EQ(indexed.along, plain.along);
      ASSERT_EQ(indexed.tangent, plain.tangent);
      ++compared;
    }
  }
  EXPECT_GT(compared, 12000);
  // Nothing to search: as the plain search.
  Poly empty;
  const sPoint point = P(1, 1);
  EXPECT_EQ(MinDistanceTosPLine(sPLineNearestIndex(&empty), &point, nullptr, nullptr, nullptr, nullptr, nullptr), -1);
  EXPECT_EQ(MinDistanceTosPLine(sPLineNearestIndex(nullptr), &point, nullptr, nullptr, nullptr, nullptr, nullptr), -1);
}

// The search that passes over the segments lying beyond the nearest
// vertex answers as offering every segment in turn, to the last bit and on
// ties: random walks whose scale, distance from the origin, arcs and
// repeated vertices try the bound it passes them over by, asked from their
// vertices, from points a few last bits off them and off their chords, and
// from points about them.
TEST(PlineMeasuresTest, TheSearchAnswersAsOfferingEverySegment) {
  struct Case {
    const char* name;
    double originX, originY;  // where the walk starts
    double step;              // the size of its steps
    double arcShare;          // of its segments, arcs
    double bulge;             // their largest bulge either way
    bool grid;                // steps and questions on a grid of `step`
    int32_t vertices;
    int32_t askEvery = 1;     // of the vertices, those asked from and about
  };
  const Case cases[] = {
      {"a walk of lines and arcs", 0, 0, 1, 0.3, 1.5, false, 300},
      {"lines and half circles on a grid, ties", 0, 0, 1, 0.2, 1.0, true, 300},
      {"lines only on a grid, ties", 3, -2, 1, 0.0, 0.0, true, 200},
      {"far from the origin", 3e6, -7e6, 2, 0.1, 0.8, false, 300},
      {"very far, steps of a few last bits", 1e12, 1e12, 1e-3, 0.0, 0.0, false, 200},
      {"nearly flat arcs", 50, 50, 5, 0.6, 1e-6, false, 200},
      {"arcs of most of a circle", 0, 0, 1, 0.5, 6.0, false, 100},
      {"arcs of nearly whole circles", 0, 0, 1, 0.5, 150.0, false, 150},
      {"arcs about a hundredth in bulge", 20, -30, 3, 0.7, 0.02, false, 300},
      {"tiny", 1e-6, 0, 1e-9, 0.3, 1.0, false, 200},
      {"a lone vertex", 2, 3, 1, 0.0, 0.0, false, 1},
      {"two vertices", 2, 3, 1, 0.5, 1.0, false, 2},
      {"longer than the search takes at once", -40, 10, 1, 0.05, 1.0, false, 5000, 97},
  };
  std::mt19937 random(20261214);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  int32_t compared = 0;
  for (const Case& c : cases) {
    for (int32_t closed = 0; closed < 2; ++closed) {
      SCOPED_TRACE(std::string(c.name) + (closed ? ", closed" : ", open"));
      Poly line;
      double x = c.originX, y = c.originY;
      for (int32_t i = 0; i < c.vertices; ++i) {
        const double bulge = unit(random) < c.arcShare ? (unit(random) * 2.0 - 1.0) * c.bulge : 0.0;
        line.Add(x, y, unit(random), c.grid && bulge != 0.0 ? std::copysign(c.bulge, bulge) : bulge);
        if (unit(random) < 0.05) continue;  // the next vertex repeats this one
        const double dx = (unit(random) - 0.3) * 4, dy = (unit(random) - 0.5) * 4;
        x += c.step * (c.grid ? std::round(dx) : dx);
        y += c.step * (c.grid ? std::round(dy) : dy);
      }
      line.Closed = closed;
      std::vector<sPoint> queries;
      double minX = c.originX, maxX = c.originX, minY = c.originY, maxY = c.originY;
      int32_t index = 0;
      for (const sPLineVertex* v = line.FirstVertex; v; v = v->Next) {
        minX = std::min(minX, v->x), maxX = std::max(maxX, v->x);
        minY = std::min(minY, v->y), maxY = std::max(maxY, v->y);
        if (index++ % c.askEvery != 0) continue;
        queries.push_back(v->Point);
        queries.push_back(P(std::nextafter(v->x, 1e300), std::nextafter(v->y, -1e300)));
        if (!v->Next) continue;
        const double mx = (v->x + v->Next->x) / 2, my = (v->y + v->Next->y) / 2;
        queries.push_back(P(mx, my));
        queries.push_back(P(std::nextafter(std::nextafter(mx, -1e300), -1e300), std::nextafter(my, 1e300)));
      }
      const double spanX = maxX - minX + c.step, spanY = maxY - minY + c.step;
      for (int32_t q = 0; q < 150; ++q) {
        double qx = minX - spanX / 4 + unit(random) * spanX * 1.5, qy = minY - spanY / 4 + unit(random) * spanY * 1.5;
        if (c.grid) qx = c.originX + std::round((qx - c.originX) / c.step) * c.step;
        if (c.grid) qy = c.originY + std::round((qy - c.originY) / c.step) * c.step;
        queries.push_back(P(qx, qy));
      }
      for (const sPoint& point : queries) {
        Closest expected;
        expected.result = MinDistanceTosPLineEverySegment(&line, &point, &expected.point, &expected.distance,
                                                          &expected.vertex, &expected.along, &expected.tangent);
        ASSERT_TRUE(SameAnswer(ClosestTo(&line, point), expected)) << std::hexfloat << point.x << ", " << point.y;
        ++compared;
      }
    }
  }
  EXPECT_GT(compared, 12000);
}

// Vertices and questions that are no numbers, and one vertex far off the
// others (its segments' round-off is far larger than the rest's): the same
// answers as offering every segment.
TEST(PlineMeasuresTest, TheSearchAnswersAsOfferingEverySegmentOnOddValues) {
  const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
  const std::vector<std::vector<V>> lines = {
      {{0, 0, 0}, {1, 0, 0}, {nan, 1, 0}, {2, 1, 0}, {3, 0, 0}},
      {{0, 0, 0}, {1, nan, 0.5}, {2, 1, 0}, {3, 0, 0}},
      {{0, 0, 0}, {1, 0, 0}, {inf, 1, 0}, {2, 1, 0}, {3, 0, 0}},
      {{0, 0, 0}, {-inf, -inf, 0}, {2, 1, 0}, {3, 0, 0}},
      {{0, 0, 0}, {1, 0, 0}, {1e12, -3e11, 0}, {2, 1, 0}, {3, 0, 0}, {3 + 1e-9, 0, 0}},
      {{0, 0, 0}, {4, 0, 1e-8 * 2}, {8, 0, 0}, {8, 0, 0}, {12, 1e-12, 0}},
      {{1e300, 1e300, 0}, {-1e300, 1e300, 0}, {0, 0, 0}},
  };
  const std::vector<sPoint> points = {P(0.5, 0.2),      P(2, 1),       P(3, 0),  P(6, -1e-7), P(8, 0),
                                      P(nan, 0),        P(0, nan),     P(inf, 0), P(-inf, inf), P(1e12, -3e11),
                                      P(1e300, 1e300), P(3 + 5e-10, 0)};
  for (const std::vector<V>& vertices : lines) {
    for (int32_t closed = 0; closed < 2; ++closed) {
      Poly line(vertices);
      line.Closed = closed;
      for (const sPoint& point : points) {
        SCOPED_TRACE(testing::Message() << "line " << (&vertices - lines.data()) << (closed ? " closed" : " open")
                                        << " from " << point.x << ", " << point.y);
        Closest expected;
        expected.result = MinDistanceTosPLineEverySegment(&line, &point, &expected.point, &expected.distance,
                                                          &expected.vertex, &expected.along, &expected.tangent);
        EXPECT_TRUE(SameAnswer(ClosestTo(&line, point), expected));
      }
    }
  }
}

// A nearly flat arc's foot is worked out from a centre some 10^10 away:
// it lies a few micrometres off the arc, farther here than the arc's start,
// the nearest vertex, by more than the round-off the search allows for.
// A line just beyond that vertex's distance is then the nearest, as
// offering every segment finds.
TEST(PlineMeasuresTest, ALineNearerThanAFlatArcsStrayFootWins) {
  const sPoint point = P(0x1.dafd001cee867p-11, 0x1.bbfd44665a171p-12);
  const double lineY = 0x1.758afea8cc517p-10;  // 1.0015 times the start's distance above the point
  Poly line({{0, 0, 2e-8},
             {-0x1.a025971477d59p+8, 0x1.c6a612150ca0cp+9, 0},
             {-0x1.ff8940bff8c46p-1, lineY, 0},
             {0x1.003b5fa0039ddp+0, lineY, 0}});
  Closest expected;
  expected.result = MinDistanceTosPLineEverySegment(&line, &point, &expected.point, &expected.distance,
                                                    &expected.vertex, &expected.along, &expected.tangent);
  EXPECT_EQ(expected.vertex, line.At(2));
  EXPECT_TRUE(SameAnswer(ClosestTo(&line, point), expected));
}

TEST(PlineMeasuresTest, ClosestPointOutputsAreOptional) {
  Poly p({{0, 0, 0}, {10, 0, 0}});
  const sPoint point = P(3, 4);
  EXPECT_EQ(MinDistanceTosPLine(&p, &point, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(MinDistanceTosPLine(nullptr, &point, nullptr, nullptr, nullptr, nullptr, nullptr), -1);
  EXPECT_EQ(MinDistanceTosPLine(&p, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), -1);
  Poly empty;
  EXPECT_EQ(MinDistanceTosPLine(&empty, &point, nullptr, nullptr, nullptr, nullptr, nullptr), -1);
  Poly lone({{1, 1, 0}});
  Closest c = ClosestTo(&lone, P(4, 5));
  EXPECT_EQ(c.distance, 5);
  EXPECT_EQ(c.vertex, lone.FirstVertex);

  double along = 0;
  const sPoint nearly = P(5, 0.001);
  EXPECT_EQ(PointIsOnsPLine(&p, &nearly, 0.01, &along), 1);
  EXPECT_NEAR(along, 5, 1e-12);
  EXPECT_EQ(PointIsOnsPLine(&p, &nearly, 1e-4, nullptr), -1);
  EXPECT_EQ(PointIsOnsPLine(nullptr, &nearly, 1, nullptr), -1);
}

Closest BetweenVertices(sPLineVertex* start, const sPLineVertex* stop, sPoint point) {
  Closest c;
  c.result = MinDistanceTosPLineBetweenVertex(start, stop, &point, &c.point, &c.distance, &c.vertex, &c.along,
                                              &c.tangent);
  return c;
}

TEST(PlineMeasuresTest, ClosestPointBetweenTwoVertices) {
  Poly p({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
  // Stop's own segment is not examined.
  Closest c = BetweenVertices(p.At(0), p.At(1), P(10, 5));
  EXPECT_TRUE(Near(c.point, P(10, 0)));
  EXPECT_EQ(c.distance, 5);
  EXPECT_EQ(c.vertex, p.At(1));
  EXPECT_EQ(c.along, 10);
  c = BetweenVertices(p.At(0), nullptr, P(10, 5));
  EXPECT_EQ(c.distance, 0);
  EXPECT_EQ(c.along, 15);
  // A foot reports the nearer end of its segment, the start on a tie.
  c = BetweenVertices(p.At(0), nullptr, P(5, 2));
  EXPECT_EQ(c.vertex, p.At(0));
  c = BetweenVertices(p.At(0), nullptr, P(6, 2));
  EXPECT_EQ(c.vertex, p.At(1));
  // Measured from Start.
  c = BetweenVertices(p.At(1), nullptr, P(12, 4));
  EXPECT_EQ(c.along, 4);
  // Nothing examined: Start itself, at its own distance.
  c = BetweenVertices(p.At(1), p.At(1), P(13, 4));
  ASSERT_EQ(c.result, 1);
  EXPECT_EQ(c.vertex, p.At(1));
  EXPECT_EQ(c.distance, 5);
  // A foot on a climbing segment is the segment's own point there: its level
  // lies on the segment, 4 of 10 along from 2 up to 12.
  Poly ramp({{0, 0, 0}, {10, 0, 0}});
  ramp.At(0)->z = 2;
  ramp.At(1)->z = 12;
  c = BetweenVertices(ramp.FirstVertex, nullptr, P(4, 3));
  EXPECT_TRUE(Near(c.point, P(4, 0, 6)));
  EXPECT_EQ(c.distance, 3);
  // The closing segment is never examined.
  Poly square({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, true);
  c = BetweenVertices(square.FirstVertex, nullptr, P(-1, 5));
  EXPECT_NEAR(c.distance, std::sqrt(26.0), 1e-12);
  EXPECT_EQ(c.vertex, square.LastVertex);
  EXPECT_EQ(BetweenVertices(nullptr, nullptr, P(0, 0)).result, -1);
}

TEST(PlineMeasuresTest, BetweenVerticesSmallBulgesAreStraightAndArcsProjectWhateverTheirSweep) {
  struct Row {
    double bulge;
    sPoint point, closest;
    double distance;
  } rows[] = {
      {0.0, P(5, 2e7), P(5, 0), 2e7},           // a foot however far the point
      {1e-4, P(5, 3), P(5, 0), 3},              // counts as straight
      {2e-4, P(5, 3), P(5, -1e-3), 3.001},      // an arc: its sagitta is 1e-3
      {1.0, P(5, -9), P(5, -5), 4},             // a half circle
      {2.0, P(5, -20), P(5, -10), 10},          // a major arc, below its centre
      {-2.0, P(5, 20), P(5, 10), 10},
      {2.0, P(5, 20), P(10, 0), std::sqrt(425)},  // off the arc: its ends, the later of equals
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.bulge);
    Poly p({{0, 0, row.bulge}, {10, 0, 0}});
    Closest c = BetweenVertices(p.FirstVertex, nullptr, row.point);
    EXPECT_TRUE(Near(c.point, row.closest, 1e-9));
    EXPECT_NEAR(c.distance, row.distance, 1e-9);
  }
  Poly half({{0, 0, 1}, {2, 0, 0}});
  Closest c = BetweenVertices(half.FirstVertex, nullptr, P(1, -5));
  EXPECT_NEAR(c.along, pi / 2, 1e-12);
  EXPECT_NEAR(c.tangent, 0, 1e-12);
  EXPECT_EQ(c.vertex, half.FirstVertex);  // equally near both ends
}

// ------------------------------------------------------- offset and flatten

TEST(PlineMeasuresTest, VertexOffsetGoesLeftSquareToBothChords) {
  Poly corner({{0, 0, 0}, {10, 0, 0.25}, {10, 10, 0}});
  corner.At(1)->UserData1 = 4;
  Poly out;
  ASSERT_EQ(OffsetsPLine(&out, &corner, 1), 1);
  EXPECT_EQ(out.Vertexes(), 3);
  EXPECT_TRUE(Near(out.At(0)->Point, P(0, 1)));
  EXPECT_TRUE(Near(out.At(1)->Point, P(9, 1)));  // sqrt(2) from the corner along its bisector
  EXPECT_TRUE(Near(out.At(2)->Point, P(9, 10)));
  EXPECT_EQ(out.At(1)->Bulge, 0.25);
  EXPECT_EQ(out.At(1)->UserData1, 0);
  ASSERT_EQ(OffsetsPLine(&out, &corner, -1), 1);
  EXPECT_TRUE(Near(out.At(1)->Point, P(11, -1)));
  ASSERT_EQ(OffsetsPLine(&out, &corner, 0), 1);
  EXPECT_TRUE(Near(out.At(1)->Point, P(10, 0)));

  Poly square({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, true);
  ASSERT_EQ(OffsetsPLine(&out, &square, 1), 1);
  EXPECT_EQ(out.Closed, 1);
  EXPECT_TRUE(Near(out.At(0)->Point, P(1, 1)));
  EXPECT_TRUE(Near(out.At(3)->Point, P(1, 9)));

  // Turning back on itself the polyline has no bisector: the vertex goes to
  // the left of the incoming chord, not ~1e16 away.
  Poly reversal({{0, 0, 0}, {10, 0, 0}, {0, 0, 0}});
  ASSERT_EQ(OffsetsPLine(&out, &reversal, 1), 1);
  EXPECT_TRUE(Near(out.At(1)->Point, P(10, 1)));
  double turn = 9;
  EXPECT_NEAR(sPLineVertexBisectorAngle(reversal.At(0), reversal.At(1), reversal.At(2), &turn), pi / 2, 1e-12);
  EXPECT_EQ(turn, 0);
  EXPECT_NEAR(sPLineVertexBisectorAngle(corner.At(0), corner.At(1), corner.At(2), &turn), 3 * pi / 4, 1e-12);
  EXPECT_NEAR(turn, -pi / 4, 1e-12);
  EXPECT_NEAR(sPLineVertexBisectorAngle(nullptr, corner.At(0), corner.At(1), &turn), pi / 2, 1e-12);
  EXPECT_NEAR(sPLineVertexBisectorAngle(nullptr, corner.At(0), nullptr, nullptr), pi / 2, 1e-12);
  EXPECT_EQ(sPLineVertexBisectorAngle(corner.At(0), nullptr, corner.At(1), &turn), 0);
  EXPECT_EQ(OffsetsPLine(nullptr, &corner, 1), 1);
}

TEST(PlineMeasuresTest, InPlaceOffsetReusesTheOldVertices) {
  // A full block: building a second set of vertices would need another.
  Poly p;
  for (int32_t i = 0; i < kVerticesPerBlock; ++i) p.Add(i, (i % 2) * 1.0);
  Poly copy;
  ASSERT_EQ(OffsetsPLine(&copy, &p, 0.5), 1);
  const sPLineVertex* first = p.FirstVertex;
  ASSERT_EQ(OffsetsPLine(&p, &p, 0.5), 1);
  EXPECT_EQ(p.FirstVertex, first);
  EXPECT_EQ(p.Blocks.Head, p.Blocks.Tail);  // still one block
  ASSERT_EQ(p.Vertexes(), copy.Vertexes());
  for (int32_t i = 0; i < kVerticesPerBlock; ++i) EXPECT_TRUE(Near(p.At(i)->Point, copy.At(i)->Point, 1e-12)) << i;
}

TEST(PlineMeasuresTest, RemovingBulgesReplacesEachArcByEqualChords) {
  Poly half({{0, 0, 1}, {2, 0, 0}});
  Poly flat;
  ASSERT_EQ(sPLineRemoveBulges(&half, &flat, 0.5), 1);
  ASSERT_EQ(flat.Vertexes(), 8);  // ceil(pi / 0.5) = 7 points on the arc, then the end vertex
  for (int32_t k = 0; k < 7; ++k) {
    const double a = pi + k * pi / 7;
    EXPECT_TRUE(Near(flat.At(k)->Point, P(1 + std::cos(a), std::sin(a)), 1e-12)) << k;
    EXPECT_EQ(flat.At(k)->Bulge, 0);
  }
  EXPECT_TRUE(Near(flat.LastVertex->Point, P(2, 0)));

  // The count is ceil(arc length / resolution): a resolution of a quarter of
  // the half circle gives 4 points, a step finer 5.
  ASSERT_EQ(sPLineRemoveBulges(&half, &flat, pi / 4), 1);
  EXPECT_EQ(flat.Vertexes(), 5);
  ASSERT_EQ(sPLineRemoveBulges(&half, &flat, std::nextafter(pi / 4, 0.0)), 1);
  EXPECT_EQ(flat.Vertexes(), 6);

  // A closed polyline's closing arc is flattened too, towards the first vertex.
  Poly closed({{0, 0, 0}, {2, 0, 1}}, true);
  closed.At(0)->UserData1 = 3;
  closed.At(0)->UserPtr = &closed;
  ASSERT_EQ(sPLineRemoveBulges(&closed, &flat, 0.5), 1);
  EXPECT_EQ(flat.Closed, 1);
  ASSERT_EQ(flat.Vertexes(), 8);
  EXPECT_EQ(flat.At(0)->UserData1, 3);
  EXPECT_EQ(flat.At(0)->UserPtr, nullptr);
  for (int32_t k = 1; k < 8; ++k) {
    const double a = (k - 1) * pi / 7;
    EXPECT_TRUE(Near(flat.At(k)->Point, P(1 + std::cos(a), std::sin(a)), 1e-12)) << k;
    EXPECT_EQ(flat.At(k)->Bulge, 0);
  }

  // In place gives the same, from the same first vertex.
  const std::vector<V> expected = PolylineVertices(flat);
  const sPLineVertex* first = closed.FirstVertex;
  ASSERT_EQ(sPLineRemoveBulges(&closed, &closed, 0.5), 1);
  EXPECT_EQ(closed.FirstVertex, first);
  ExpectVertices(PolylineVertices(closed), expected);
  EXPECT_EQ(closed.At(0)->UserPtr, nullptr);

  // An arc of no length leaves nothing; a resolution of 0 does nothing.
  Poly degenerate({{0, 0, 1}, {0, 0, 0}, {5, 0, 0}});
  ASSERT_EQ(sPLineRemoveBulges(&degenerate, &flat, 0.5), 1);
  ExpectVertices(PolylineVertices(flat), {{0, 0, 0}, {5, 0, 0}});
  ASSERT_EQ(sPLineRemoveBulges(&degenerate, &degenerate, 0.5), 1);
  ExpectVertices(PolylineVertices(degenerate), {{0, 0, 0}, {5, 0, 0}});
  ASSERT_EQ(sPLineRemoveBulges(&half, &flat, 0), 1);
  ExpectVertices(PolylineVertices(flat), {{0, 0, 0}, {5, 0, 0}});
}

// ------------------------------------------------------------ function table

class PlineMeasureSlotsTest : public EngineTest {};

TEST_F(PlineMeasureSlotsTest, StubsReachTheMeasures) {
  Poly p({{0, 0, 1}, {2, 0, 0}, {4, 0, 0}});
  const sPLine* cp = &p;
  const sPoint point = P(1, -5);
  sPoint out;
  double d = 0;
  sPLineVertex* v = nullptr;
  EXPECT_NEAR((CallSlot<slot::sPLineLength, double>(cp, static_cast<const sPLineVertex*>(nullptr))), pi + 2, 1e-12);
  EXPECT_NEAR((CallSlot<slot::sPLineVertexLength, double>(cp, static_cast<const sPLineVertex*>(p.FirstVertex))), pi, 1e-12);
  EXPECT_EQ((CallSlot<slot::GetPointOnsPLineVertex, int32_t>(cp, static_cast<const sPLineVertex*>(nullptr), 1.0, 0, &out,
                                    static_cast<double*>(nullptr))),
            1);
  EXPECT_EQ((CallSlot<slot::GetMidPointOnsPLineVertex, int32_t>(cp, static_cast<const sPLineVertex*>(nullptr), &out, &d)), 1);
  EXPECT_EQ((CallSlot<slot::GetPointAlongOnsPLine, int32_t>(cp, p.FirstVertex, 0.0, 0, 0, 1.0, &v, &d, &out, &d)), 1);
  EXPECT_EQ((CallSlot<slot::MinDistanceTosPLine, int32_t>(cp, &point, &out, &d, &v, &d, &d)), 1);
  EXPECT_TRUE(Near(out, P(1, -1)));
  EXPECT_EQ((CallSlot<slot::MinDistanceTosPLineBetweenVertex, int32_t>(p.FirstVertex, static_cast<const sPLineVertex*>(nullptr), &point, &out, &d, &v,
                                    &d, &d)),
            1);
  EXPECT_EQ((CallSlot<slot::PointIsOnsPLine, int32_t>(cp, &point, 4.5, &d)), 1);
  Poly offset, flat;
  EXPECT_EQ((CallSlot<slot::OffsetsPLine, int32_t>(static_cast<sPLine*>(&offset), cp, 1.0)), 1);
  EXPECT_EQ((CallSlot<slot::sPLineRemoveBulges, int32_t>(cp, static_cast<sPLine*>(&flat), 0.5)), 1);
  EXPECT_EQ(flat.Vertexes(), 9);
  DwgEntityPLine* source = AllocateRecord<DwgEntityPLine>(834, __FILE__, __LINE__);
  DwgEntityPLine* sub = AllocateRecord<DwgEntityPLine>(834, __FILE__, __LINE__);
  CopysPline(&source->PLine, &p, __FILE__, __LINE__, false, nullptr, nullptr);
  EXPECT_EQ((CallSlot<slot::GetSubDwgPLine, int32_t>(static_cast<const DwgEntityPLine*>(source), source->PLine.FirstVertex, 0.0, 1.0,
                                    1.0, &v, &d, sub)),
            1);
  EXPECT_EQ(sub->PLine.Vertexes(), 2);
  DropsPLineVertexList(&source->PLine);
  DropsPLineVertexList(&sub->PLine);
  ReleaseMemory(source, __FILE__, __LINE__);
  ReleaseMemory(sub, __FILE__, __LINE__);

  Settings->ModuleDown[kDownDWG] = 1;
  EXPECT_EQ((CallSlot<slot::sPLineLength, double>(cp, static_cast<const sPLineVertex*>(nullptr))), 0.0);
  EXPECT_EQ((CallSlot<slot::sPLineVertexLength, double>(cp, static_cast<const sPLineVertex*>(nullptr))), 0.0);
  EXPECT_EQ((CallSlot<slot::MinDistanceTosPLine, int32_t>(cp, &point, &out, &d, &v, &d, &d)), kStatusNotAvailable);
  EXPECT_EQ((CallSlot<slot::sPLineRemoveBulges, int32_t>(cp, static_cast<sPLine*>(&flat), 0.5)), kStatusNotAvailable);
  Settings->ModuleDown[kDownDWG] = 0;
}

}  // namespace
