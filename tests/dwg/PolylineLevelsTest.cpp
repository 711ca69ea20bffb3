#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "GeometryTestSupport.h"
#include "dwg/DWG_PolylineLevels.h"
#include "lib_geom.h"

using namespace geometry_test;

namespace {

std::vector<double> Levels(const sPLine& p) {
  std::vector<double> out;
  for (const sPLineVertex* v = p.FirstVertex; v; v = v->Next) out.push_back(v->z);
  return out;
}

// ------------------------------------------------------------ interpolation

TEST(PolylineLevelsTest, LevelsAreInterpolatedByChainage) {
  Poly p;
  p.Add(0.0, 0.0, 10.0);
  p.Add(25.0, 0.0, 99.0);
  p.Add(100.0, 0.0, 20.0);
  ASSERT_TRUE(InterpolatesPLineZBetweenVertices(&p, nullptr, nullptr));
  EXPECT_EQ(Levels(p), (std::vector<double>{10, 12.5, 20}));

  // Stored stations rule over the plan lengths.
  Poly stationed;
  const double stations[] = {0, 25, 100};
  for (int32_t i = 0; i < 3; ++i) stationed.Add(i * 1.0, 0.0, i == 2 ? 20.0 : 10.0)->Station = stations[i];
  ASSERT_TRUE(InterpolatesPLineZBetweenVertices(&stationed, nullptr, nullptr));
  EXPECT_EQ(stationed.At(1)->z, 12.5);
}

TEST(PolylineLevelsTest, NoInterpolationWithoutAChainageBetween) {
  // Two vertices at one station: no gradient, and nothing changes.
  Poly p;
  const double stations[] = {0, 50, 50};
  for (int32_t i = 0; i < 3; ++i) p.Add(i * 1.0, 0.0, 1.0 + i)->Station = stations[i];
  EXPECT_FALSE(InterpolatesPLineZBetweenVertices(&p, p.At(1), p.At(2)));
  EXPECT_EQ(Levels(p), (std::vector<double>{1, 2, 3}));
  // B before A, or the same vertex.
  Poly q({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}});
  EXPECT_FALSE(InterpolatesPLineZBetweenVertices(&q, q.At(2), q.At(0)));
  EXPECT_FALSE(InterpolatesPLineZBetweenVertices(&q, q.At(1), q.At(1)));
  Poly other({{0, 0, 0}, {10, 0, 0}});
  EXPECT_FALSE(InterpolatesPLineZBetweenVertices(&q, q.At(0), other.At(1)));
}

// ------------------------------------------------------------ common level

TEST(PolylineLevelsTest, TheMostCommonOfTheFirstTenLevels) {
  struct Case {
    std::vector<double> levels;
    double common;
  };
  const std::vector<Case> cases = {
      {{5, 5, 7, 5}, 5},
      {{4, 7, 7}, 7},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 1},
      // Only the first ten take part.
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 3, 3, 3}, 1},
  };
  for (const Case& c : cases) {
    Poly p;
    for (size_t i = 0; i < c.levels.size(); ++i) p.Add(static_cast<double>(i), 0.0, c.levels[i]);
    ASSERT_TRUE(SetsPLineZToCommonValue(&p));
    for (const sPLineVertex* v = p.FirstVertex; v; v = v->Next) EXPECT_EQ(v->z, c.common);
  }
  Poly empty;
  EXPECT_TRUE(SetsPLineZToCommonValue(&empty));
  EXPECT_FALSE(SetsPLineZToCommonValue(nullptr));
}

// ------------------------------------------------------------ matching another polyline

TEST(PolylineLevelsTest, LevelsAreMatchedInStepThenByNearestVertex) {
  Poly a;
  for (int32_t i = 0; i < 4; ++i) a.Add(10.0 * i, 0.0, i + 1.0);
  Poly b({{0, 0.01, 0}, {10, 0.01, 0}, {15, 0.01, 0}, {20, 0.01, 0}, {30, 0.01, 0}});
  sPLineVertex* b1 = b.FirstVertex;
  sPLineVertex* b2 = b.LastVertex;
  ASSERT_TRUE(MatchsPLineSectionToOther(&a, &b, 0.1, &b1, &b2, nullptr, nullptr));
  // (15, 0.01) has no partner: from there on the nearest vertex gives the level.
  EXPECT_EQ(Levels(b), (std::vector<double>{1, 2, 2, 3, 4}));

  // Ends found from points: a vertex is inserted at each foot.
  Poly c({{0, 0.01, 0}, {30, 0.01, 0}});
  sPLineVertex* c1 = nullptr;
  sPLineVertex* c2 = nullptr;
  const sPoint p1 = P(10, 0.01), p2 = P(20, 0.01);
  ASSERT_TRUE(MatchsPLineSectionToOther(&a, &c, 0.1, &c1, &c2, &p1, &p2));
  EXPECT_EQ(c.Vertexes(), 4);
  EXPECT_EQ(c1, c.At(1));
  EXPECT_EQ(c2, c.At(2));
  EXPECT_EQ(Levels(c), (std::vector<double>{0, 2, 3, 0}));
}

TEST(PolylineLevelsTest, AVertexIsInStepOnlyStrictlyWithinTheTolerance) {
  // A runs west from (0, 0) to (-10, 0), then east to (20, 0). B's first
  // vertex lies 0.1 off A's first: in step (tolerance above 0.1) it takes
  // its level 1; at 0.1 it is out of step and takes the level of the nearest
  // vertex of A whose segment runs east with it, (-10, 0) at 2. The next is
  // out of step either way and takes (20, 0)'s level.
  struct Row {
    double tolerance;
    std::vector<double> levels;
  } rows[] = {{0.1000001, {1, 3}}, {0.1, {2, 3}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.tolerance);
    Poly a;
    for (const sPoint& q : {P(0, 0, 1), P(-10, 0, 2), P(20, 0, 3)}) a.Add(q.x, q.y, q.z);
    Poly b({{0, 0.1, 0}, {20, 0.1, 0}});
    sPLineVertex* b1 = b.FirstVertex;
    sPLineVertex* b2 = b.LastVertex;
    ASSERT_TRUE(MatchsPLineSectionToOther(&a, &b, row.tolerance, &b1, &b2, nullptr, nullptr));
    EXPECT_EQ(Levels(b), row.levels);
  }
}

TEST(PolylineLevelsTest, OutOfStepVerticesTakeTheNearestVertexRunningTheirWay) {
  // A runs east, doubles back west for a short piece, then runs east again:
  // its second vertex's segment runs west, the others' east.
  Poly a;
  for (const sPoint& q : {P(0, 0, 1), P(20, 0, 2), P(16, 0.3, 50), P(40, 0.3, 3)}) a.Add(q.x, q.y, q.z);
  struct Case {
    const char* name;
    std::vector<sPoint> b;
    std::vector<double> levels;
  };
  const std::vector<Case> cases = {
      // Heading east next to the westward vertex: the nearest eastward one.
      {"east", {P(0, 0.01), P(19.5, 0.05), P(40, 0.31)}, {1, 50, 3}},
      // Heading west there: the westward vertex; then east again.
      {"west then east", {P(0, 0.01), P(19.5, 0.05), P(17, 0.05), P(40, 0.31)}, {1, 2, 50, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Poly b;
    for (const sPoint& q : c.b) b.Add(q.x, q.y, 0.0);
    sPLineVertex* b1 = b.FirstVertex;
    sPLineVertex* b2 = b.LastVertex;
    ASSERT_TRUE(MatchsPLineSectionToOther(&a, &b, 0.1, &b1, &b2, nullptr, nullptr));
    EXPECT_EQ(Levels(b), c.levels);
  }
}

// ------------------------------------------------------------ graded vertical curves

TEST(PolylineLevelsTest, SectionLevelsFromAGradeAndAVerticalCurve) {
  // A grade running north from T (level 10) to G (level 20), the curve to the
  // south of it; the section is read across from the west.
  const sPoint S = P(0, -50, 5), T = P(0, 0, 10), G = P(0, 100, 20), K = P(0, 0, -90), east = P(1, 0);
  Poly section;
  section.Add(-5.0, 25.0, 0.0);
  section.Add(-5.0, 50.0, 0.0);
  section.Add(-5.0, -25.0, 0.0);
  ASSERT_TRUE(SetsPLineSectionZ(&section, section.FirstVertex, section.LastVertex, &S, &T, &G, 100, &K, &east));
  EXPECT_DOUBLE_EQ(section.At(0)->z, 12.5);
  EXPECT_DOUBLE_EQ(section.At(1)->z, 15.0);
  EXPECT_DOUBLE_EQ(section.At(2)->z, -90.0 + std::sqrt(100.0 * 100.0 - 25.0 * 25.0));

  // On the grade only: levels set, but none from the curve.
  Poly onGrade;
  onGrade.Add(-5.0, 10.0, 0.0);
  EXPECT_FALSE(SetsPLineSectionZ(&onGrade, onGrade.FirstVertex, onGrade.LastVertex, &S, &T, &G, 100, &K, &east));
  EXPECT_DOUBLE_EQ(onGrade.FirstVertex->z, 11.0);
  // Sections read along the profile itself never cross it.
  const sPoint north = P(0, 1);
  EXPECT_FALSE(SetsPLineSectionZ(&onGrade, onGrade.FirstVertex, onGrade.LastVertex, &S, &T, &G, 100, &K, &north));
}

TEST(PolylineLevelsTest, GradedCircles) {
  double radius = -1;
  // B on the grade through A: no circle.
  const sPoint A = P(0, 0, 0), onGrade = P(10, 0, 0.5);
  EXPECT_FALSE(GradedCircleRadius3D(&A, 0.05, &onGrade, &radius));
  EXPECT_EQ(radius, 0.0);
  const sPoint B = P(10, 0, 10);
  ASSERT_TRUE(GradedCircleRadius3D(&A, 0.0, &B, &radius));
  EXPECT_NEAR(radius, 10.0 - 1e-6, 1e-12);

  // The circle touching a level grade at P and bending up towards Q, and the
  // point where the line from Q touches it.
  const sPoint Pp = P(0, 0, 0), Q = P(20, 0, 10);
  sPoint K, T, planeNormal, curveNormal, direction;
  ASSERT_TRUE(GradedTangentPoints3D(&Pp, 0.0, 10, &Q, &K, &T, &planeNormal, &curveNormal, &direction));
  EXPECT_TRUE(Near(K, P(0, 0, 10)));
  EXPECT_NEAR(Distance(&T, &K), 10.0, 1e-9);
  const sPoint QT{T.x - Q.x, T.y - Q.y, T.z - Q.z}, KT{T.x - K.x, T.y - K.y, T.z - K.z};
  EXPECT_NEAR(QT.x * KT.x + QT.y * KT.y + QT.z * KT.z, 0.0, 1e-9);
  EXPECT_TRUE(Near(direction, P(1, 0, 0)));
  EXPECT_TRUE(Near(curveNormal, P(0, 0, -1)));
  // Q on the circle is its own tangent point; a hair inside, none.
  const sPoint onCircle = P(10, 0, 10), justInside = P(9.9999, 0, 10);
  ASSERT_TRUE(GradedTangentPoints3D(&Pp, 0.0, 10, &onCircle, &K, &T, nullptr, nullptr, nullptr));
  EXPECT_TRUE(Near(T, onCircle));
  EXPECT_FALSE(GradedTangentPoints3D(&Pp, 0.0, 10, &justInside, &K, &T, nullptr, nullptr, nullptr));
  // Q inside the circle, on the grade's slope, or over P: none.
  const sPoint inside = P(2, 0, 5), sloped = P(20, 0, 0), over = P(0, 0, 3);
  EXPECT_FALSE(GradedTangentPoints3D(&Pp, 0.0, 10, &inside, &K, &T, nullptr, nullptr, nullptr));
  EXPECT_FALSE(GradedTangentPoints3D(&Pp, 0.0, 10, &sloped, &K, &T, nullptr, nullptr, nullptr));
  EXPECT_FALSE(GradedTangentPoints3D(&Pp, 0.0, 10, &over, &K, &T, nullptr, nullptr, nullptr));
}

TEST(PolylineLevelsTest, TheGradeFromTheSecondPointTouchesTheCurveBetweenThePoints) {
  // Radius 10 from P = (0, 0, 0) on a level grade: the centre lies 10 above
  // P when Q is above the grade, 10 below when under it. From Q, 5 off the
  // grade and 10 along, the circle has two tangent points, (6, 2) and
  // (10, 10) in the vertical plane (|T - K| = 10, (T - Q).(T - K) = 0): the
  // curve's is the one between P and Q. The plane normal is the unit graded
  // direction crossed with the centre's direction, the curve normal the
  // centre's direction reversed.
  struct Case {
    const char* name;
    sPoint q, centre, tangentPoint, planeNormal, curveNormal, direction;
  } cases[] = {
      {"Q above, along x", P(10, 0, 5), P(0, 0, 10), P(6, 0, 2), P(0, -1, 0), P(0, 0, -1), P(1, 0, 0)},
      {"Q below, along x", P(10, 0, -5), P(0, 0, -10), P(6, 0, -2), P(0, 1, 0), P(0, 0, 1), P(1, 0, 0)},
      {"Q above, along y", P(0, 10, 5), P(0, 0, 10), P(0, 6, 2), P(1, 0, 0), P(0, 0, -1), P(0, 1, 0)},
  };
  const sPoint origin = P(0, 0, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sPoint K, T, planeNormal, curveNormal, direction;
    ASSERT_TRUE(GradedTangentPoints3D(&origin, 0.0, 10, &c.q, &K, &T, &planeNormal, &curveNormal, &direction));
    EXPECT_TRUE(Near(K, c.centre));
    EXPECT_TRUE(Near(T, c.tangentPoint));
    EXPECT_TRUE(Near(planeNormal, c.planeNormal));
    EXPECT_TRUE(Near(curveNormal, c.curveNormal));
    EXPECT_TRUE(Near(direction, c.direction));
  }

  // A grade of 0.75 through A and B level with A, 10 along: the circle's
  // centre lies on the grade's normal (0.6, -0.8) R from A, and
  // (10 - 0.6 R)^2 + (0.8 R)^2 = R^2 gives R = 100 / 12, made 1e-6 smaller.
  double radius = 0.0;
  const sPoint B = P(10, 0, 0);
  ASSERT_TRUE(GradedCircleRadius3D(&origin, 0.75, &B, &radius));
  EXPECT_NEAR(radius, 100.0 / 12 - 1e-6, 1e-12);
}

}  // namespace
