#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "EngineFixture.h"
#include "GeometryTestSupport.h"
#include "dwg/DWG_BulgeArcs.h"
#include "dwg/DWG_PolylineSimplify.h"
#include "lib_geom.h"

using namespace geometry_test;
using testing_support::EngineTest;

namespace {

// n points anticlockwise along a circle from angle a0 to a1.
void AddArc(Poly* p, double cx, double cy, double r, double a0, double a1, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    const double a = a0 + (a1 - a0) * i / (n - 1);
    p->Add(cx + r * std::cos(a), cy + r * std::sin(a));
  }
}

int32_t Simplify(Poly* p, double maxSegmentLength = 0.0, double maxInsertedArcAngle = 0.0) {
  return SimplifysPLine(p, 0.01, 1.0, 1e-4, nullptr, nullptr, maxSegmentLength, maxInsertedArcAngle);
}

TEST(PolylineSimplifyTest, AQuarterCircleOfPointsBecomesOneArc) {
  Poly p;
  AddArc(&p, 0, 0, 10, 0, pi / 2, 100);
  EXPECT_EQ(Simplify(&p), 98);
  ASSERT_EQ(p.Vertexes(), 2);
  EXPECT_NEAR(p.FirstVertex->Bulge, std::tan(pi / 8), 1e-6);
  EXPECT_TRUE(Near(p.LastVertex->Point, P(0, 10)));

  // Clockwise it turns the other way; more than half a circle takes the major arc.
  Poly cw;
  AddArc(&cw, 0, 0, 10, pi / 2, 0, 100);
  EXPECT_EQ(Simplify(&cw), 98);
  EXPECT_NEAR(cw.FirstVertex->Bulge, -std::tan(pi / 8), 1e-6);
  Poly major;
  AddArc(&major, 0, 0, 10, 0, 1.5 * pi, 200);
  EXPECT_EQ(Simplify(&major), 198);
  EXPECT_NEAR(major.FirstVertex->Bulge, std::tan(3 * pi / 8), 1e-5);
}

// A few points far apart on a circle of radius 10, turning by a little more
// than half a circle: the arc that replaces them turns the whole way through
// them (bulge tan(sweep / 4)), on their own circle, not the shorter way round
// on its mirror image.
TEST(PolylineSimplifyTest, ASparseRunPastHalfACircleKeepsItsTurn) {
  const double degree = pi / 180.0;
  struct Row {
    const char* name;
    double step, sweep;  // degrees; negative: clockwise
  } rows[] = {
      {"anticlockwise, 50 degree steps to 200", 50, 200},
      {"anticlockwise, 40 degree steps to 200", 40, 200},
      {"clockwise, 50 degree steps to 200", -50, -200},
      {"anticlockwise, 20 degree steps to 260", 20, 260},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Poly p;
    const int32_t n = static_cast<int32_t>(std::lround(row.sweep / row.step)) + 1;
    for (int32_t i = 0; i < n; ++i) p.Add(10 * std::cos(i * row.step * degree), 10 * std::sin(i * row.step * degree));
    EXPECT_EQ(Simplify(&p), n - 2);
    ASSERT_EQ(p.Vertexes(), 2);
    EXPECT_NEAR(p.FirstVertex->Bulge, std::tan(row.sweep * degree / 4), 1e-9);
    EXPECT_TRUE(Near(p.LastVertex->Point, P(10 * std::cos(row.sweep * degree), 10 * std::sin(row.sweep * degree))));
    // The arc lies on the points' own circle.
    sPoint centre;
    double radius = 0;
    ASSERT_TRUE(CircleFromsPLineSegmentEndPointsAndBulge(&p.FirstVertex->Point, &p.LastVertex->Point,
                                                         p.FirstVertex->Bulge, &centre, &radius));
    EXPECT_TRUE(Near(centre, P(0, 0), 1e-9));
    EXPECT_NEAR(std::fabs(radius), 10.0, 1e-9);
  }
}

// Points on a circle of radius 10 fit one arc only while every chord rises
// less than the altitude tolerance (1) from the circle: 10 (1 - cos(s / 2))
// is 0.9968 for steps s of 51.6 degrees and 1.0044 for 51.8.
TEST(PolylineSimplifyTest, AnArcFitsOnlyWhileItsChordsRiseLessThanTheAltitudeTolerance) {
  const double degree = pi / 180.0;
  struct Row {
    double step;
    int32_t removed;
  } rows[] = {{51.6, 3}, {51.8, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.step);
    Poly p;
    for (int32_t i = 0; i < 5; ++i) p.Add(10 * std::cos(i * row.step * degree), 10 * std::sin(i * row.step * degree));
    EXPECT_EQ(Simplify(&p), row.removed);
    ASSERT_EQ(p.Vertexes(), 5 - row.removed);
    // Four steps turn by 4 s: the one arc's bulge is tan(s).
    EXPECT_NEAR(p.FirstVertex->Bulge, row.removed ? std::tan(row.step * degree) : 0.0, 1e-9);
  }
}

TEST(PolylineSimplifyTest, ArcsAreSplitAndCountedNet) {
  Poly p;
  AddArc(&p, 0, 0, 10, 0, pi / 2, 100);
  // Four pieces of pi/8: three vertices come back.
  EXPECT_EQ(Simplify(&p, 0.0, pi / 8), 95);
  ASSERT_EQ(p.Vertexes(), 5);
  for (const sPLineVertex* v = p.FirstVertex; v->Next; v = v->Next) {
    EXPECT_NEAR(v->Bulge, std::tan(pi / 32), 1e-6);
    EXPECT_NEAR(std::hypot(v->x, v->y), 10.0, 1e-6);
  }
}

TEST(PolylineSimplifyTest, StraightRunsCollapseToTheirEnds) {
  Poly line;
  for (int32_t i = 0; i < 10; ++i) line.Add(i, 2 * i);
  EXPECT_EQ(Simplify(&line), 8);
  ASSERT_EQ(line.Vertexes(), 2);
  EXPECT_TRUE(Near(line.LastVertex->Point, P(9, 18)));

  // No piece longer than the maximum segment length.
  Poly limited;
  for (int32_t i = 0; i < 10; ++i) limited.Add(i, 0);
  EXPECT_EQ(Simplify(&limited, 3.5), 6);
  std::vector<double> xs;
  for (const sPLineVertex* v = limited.FirstVertex; v; v = v->Next) xs.push_back(v->x);
  EXPECT_EQ(xs, (std::vector<double>{0, 3, 6, 9}));
}

TEST(PolylineSimplifyTest, LinesAndArcsTogether) {
  Poly p;
  for (int32_t i = -20; i < 0; ++i) p.Add(i, 10);
  AddArc(&p, 0, 0, 10, pi / 2, 0, 50);
  for (int32_t i = 1; i <= 20; ++i) p.Add(10, -i);
  const int32_t before = p.Vertexes();
  EXPECT_EQ(Simplify(&p), before - 4);
  ASSERT_EQ(p.Vertexes(), 4);
  EXPECT_TRUE(Near(p.At(0)->Point, P(-20, 10)));
  EXPECT_TRUE(Near(p.At(1)->Point, P(0, 10)));
  EXPECT_NEAR(p.At(1)->Bulge, -std::tan(pi / 8), 1e-6);
  EXPECT_TRUE(Near(p.At(2)->Point, P(10, 0)));
  EXPECT_EQ(p.At(2)->Bulge, 0.0);
  EXPECT_TRUE(Near(p.At(3)->Point, P(10, -20)));
}

TEST(PolylineSimplifyTest, NearDuplicates) {
  // At the first vertex the walk moves on after a drop; elsewhere the vertex
  // meets its new successor.
  Poly first({{0, 0, 0}, {0.001, 0, 0}, {0.002, 0, 0}, {5, 0, 0}});
  EXPECT_EQ(DropsPLineNearDuplicates(&first, 0.01, nullptr, nullptr), 1);
  EXPECT_EQ(first.Vertexes(), 3);
  Poly inner({{-5, 0, 0}, {0, 0, 0}, {0.001, 0, 0}, {0.002, 0, 0}, {5, 0, 0}});
  EXPECT_EQ(DropsPLineNearDuplicates(&inner, 0.01, nullptr, nullptr), 2);
  EXPECT_EQ(inner.Vertexes(), 3);

  // Neither an arc vertex nor the end vertex goes.
  Poly kept({{0, 0, 0}, {0.001, 0, 0.5}, {5, 0, 0}, {5.001, 0, 0}});
  EXPECT_EQ(DropsPLineNearDuplicates(&kept, 0.01, nullptr, nullptr), 0);

  // A closed polyline drops a last point that repeats its first.
  Poly closed({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0.001, 0, 0}}, true);
  EXPECT_EQ(Simplify(&closed), 1);
  EXPECT_EQ(closed.Vertexes(), 3);
  Poly open({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0.001, 0, 0}});
  EXPECT_EQ(Simplify(&open), 0);
}

TEST(PolylineSimplifyTest, SectionsAndBadInput) {
  Poly p;
  for (int32_t i = 0; i < 10; ++i) p.Add(i, 0);
  // Only between the fourth and the seventh vertex.
  EXPECT_EQ(SimplifysPLine(&p, 0.01, 1.0, 1e-4, p.At(3), p.At(6), 0.0, 0.0), 2);
  EXPECT_EQ(p.Vertexes(), 8);
  EXPECT_EQ(DropsPLineCollinearVertices(&p, 1e-4, p.At(5), p.At(2), 0.0), 0);  // end before start

  Poly other({{0, 0, 0}});
  EXPECT_EQ(SimplifysPLine(&p, 0.01, 1.0, 1e-4, other.FirstVertex, nullptr, 0.0, 0.0), 0);
  EXPECT_EQ(SimplifysPLine(nullptr, 0.01, 1.0, 1e-4, nullptr, nullptr, 0.0, 0.0), 0);
  Poly empty;
  EXPECT_EQ(SimplifysPLine(&empty, 0.01, 1.0, 1e-4, nullptr, nullptr, 0.0, 0.0), 0);

  // An arc vertex in a straight run stays with its arc.
  Poly arc({{0, 0, 0}, {1, 0, 0.3}, {2, 0, 0}, {3, 0, 0}});
  EXPECT_EQ(DropsPLineCollinearVertices(&arc, 1e-4, nullptr, nullptr, 0.0), 0);
}

class PolylineSimplifySlotsTest : public EngineTest {};

TEST_F(PolylineSimplifySlotsTest, SimplificationIsAService) {
  Poly p;
  AddArc(&p, 0, 0, 10, 0, pi / 2, 100);
  EXPECT_EQ((CallSlot<slot::SimplifysPLine, int32_t>(static_cast<sPLine*>(&p), 0.01, 1.0, 1e-4, static_cast<sPLineVertex*>(nullptr),
                                    static_cast<sPLineVertex*>(nullptr), 0.0, 0.0)),
            98);
  EXPECT_EQ(p.Vertexes(), 2);
}

}  // namespace
