#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "GeometryTestSupport.h"
#include "dwg/DWG_TangentArcs.h"
#include "lib_geom.h"

using namespace geometry_test;

namespace {

const double r2 = std::sqrt(2.0);
const double r3 = std::sqrt(3.0);

TEST(TangentArcsTest, FilletInTheCornerOfTwoLines) {
  const sPoint x = P(0, 0), from = P(-10, 0), to = P(0, 10);
  sPoint centre, start, mid, end;
  ASSERT_TRUE(ArcFromIntersectingLinesAndRadius(&x, &from, &to, 2.0, &centre, &start, &mid, &end));
  EXPECT_TRUE(Near(centre, P(-2, 2)));
  EXPECT_TRUE(Near(start, P(-2, 0)));
  EXPECT_TRUE(Near(end, P(0, 2)));
  EXPECT_TRUE(Near(mid, P(-2 + r2, 2 - r2)));

  // The mirrored right turn puts the centre on the other side; the end is optional.
  const sPoint down = P(0, -10);
  ASSERT_TRUE(ArcFromIntersectingLinesAndRadius(&x, &from, &down, 2.0, &centre, &start, &mid, nullptr));
  EXPECT_TRUE(Near(centre, P(-2, -2)));
  EXPECT_TRUE(Near(start, P(-2, 0)));

  // Lines in one straight line have no corner.
  const sPoint ahead = P(10, 0);
  EXPECT_FALSE(ArcFromIntersectingLinesAndRadius(&x, &from, &ahead, 2.0, &centre, &start, &mid, &end));
}

TEST(TangentArcsTest, SmallestArcJoiningTwoRays) {
  // A ray along +x from (-4, 0) and a ray arriving at (0, 2) upwards: they
  // meet at (0, 0); B is nearer, so the arc passes through B.
  const sPoint a = P(-4, 0), va = P(1, 0), b = P(0, 2), vb = P(0, 1);
  sPoint centre, start, mid, end;
  double radius = 0;
  bool viaA = true;
  ASSERT_TRUE(ArcFrom2PointVectorsUsingSmallestRad(&a, &va, &b, &vb, &centre, &radius, &start, &mid, &end, &viaA));
  EXPECT_FALSE(viaA);
  EXPECT_TRUE(Near(centre, P(-2, 2)));
  EXPECT_NEAR(radius, 2.0, 1e-12);
  EXPECT_TRUE(Near(start, P(-2, 0)));
  EXPECT_TRUE(Near(end, b));
  EXPECT_NEAR(Distance2D(&mid, &centre), 2.0, 1e-12);

  // The same rays with A the nearer point.
  const sPoint nearA = P(-1, 0), farB = P(0, 3);
  ASSERT_TRUE(
      ArcFrom2PointVectorsUsingSmallestRad(&nearA, &va, &farB, &vb, &centre, &radius, &start, &mid, &end, &viaA));
  EXPECT_TRUE(viaA);
  EXPECT_TRUE(Near(start, nearA));
  EXPECT_TRUE(Near(end, P(0, 1)));
  EXPECT_NEAR(radius, 1.0, 1e-12);

  // A and B equally far from the crossing: the arc passes through A.
  const sPoint tieA = P(-2, 0), tieB = P(0, 2);
  viaA = false;
  ASSERT_TRUE(ArcFrom2PointVectorsUsingSmallestRad(&tieA, &va, &tieB, &vb, &centre, &radius, &start, &mid, &end, &viaA));
  EXPECT_TRUE(viaA);
  EXPECT_TRUE(Near(centre, P(-2, 2)));
  EXPECT_TRUE(Near(start, tieA));
  EXPECT_TRUE(Near(end, tieB));

  // Rays meeting behind A, or a second ray leaving the crossing away from B.
  const sPoint behind = P(2, 0);
  EXPECT_FALSE(
      ArcFrom2PointVectorsUsingSmallestRad(&behind, &va, &b, &vb, &centre, &radius, &start, &mid, &end, &viaA));
  const sPoint down = P(0, -1);
  EXPECT_FALSE(ArcFrom2PointVectorsUsingSmallestRad(&a, &va, &b, &down, &centre, &radius, &start, &mid, &end, &viaA));
}

TEST(TangentArcsTest, CircleTouchingALineAndACircle) {
  const sPoint s = P(0, 0), e = P(10, 0), c = P(5, 2.5), near = P(0, 0), far = P(10, 0);
  sPoint centre;
  ASSERT_TRUE(CircleTangentToCircleAndLine(&s, &e, &c, 1.0, true, true, &near, 1.0, &centre));
  EXPECT_TRUE(Near(centre, P(5 - std::sqrt(1.75), 1)));
  ASSERT_TRUE(CircleTangentToCircleAndLine(&s, &e, &c, 1.0, true, true, &far, 1.0, &centre));
  EXPECT_TRUE(Near(centre, P(5 + std::sqrt(1.75), 1)));

  // Inside a circle of radius 3 about (5, 2): the circle of radius 1 on y = 1.
  const sPoint big = P(5, 2);
  ASSERT_TRUE(CircleTangentToCircleAndLine(&s, &e, &big, 3.0, true, false, &near, 1.0, &centre));
  EXPECT_TRUE(Near(centre, P(5 - std::sqrt(3.0), 1)));
  // Two centres equally near nearPoint: the second, met later along the line.
  const sPoint between = P(5, 0);
  ASSERT_TRUE(CircleTangentToCircleAndLine(&s, &e, &c, 1.0, true, true, &between, 1.0, &centre));
  EXPECT_TRUE(Near(centre, P(5 + std::sqrt(1.75), 1)));
  // A circle as large as the one it should sit inside (its centre would have
  // to be the other's, 1 from y = 1), a zero radius, a zero-length line.
  EXPECT_FALSE(CircleTangentToCircleAndLine(&s, &e, &big, 1.0, true, false, &near, 1.0, &centre));
  EXPECT_FALSE(CircleTangentToCircleAndLine(&s, &e, &c, 0.0, true, true, &near, 1.0, &centre));
  EXPECT_FALSE(CircleTangentToCircleAndLine(&s, &s, &c, 1.0, true, true, &near, 1.0, &centre));
  // On the right of the line the offset y = -1 misses the enlarged circle.
  EXPECT_FALSE(CircleTangentToCircleAndLine(&s, &e, &c, 1.0, false, true, &near, 1.0, &centre));

  sPoint arcCentre, start, end, tangent;
  ASSERT_TRUE(ArcTangentToCircleAndLine(&s, &e, &c, 1.0, true, true, &near, 1.0, &arcCentre, &start, &end, &tangent));
  EXPECT_TRUE(Near(start, P(arcCentre.x, 0)));
  EXPECT_TRUE(Near(tangent, P(1, 0)));
  EXPECT_NEAR(Distance2D(&end, &c), 1.0, 1e-12);
  EXPECT_NEAR(Distance2D(&end, &arcCentre), 1.0, 1e-12);
}

TEST(TangentArcsTest, ALargerCircleTouchingFromInsideEnclosesTheCircle) {
  // Radius 3 touching a circle of radius 1 about (5, 2) from inside: the
  // centres lie 3 - 1 = 2 apart, on the line y = 3 that keeps the new circle
  // on y = 0; of (5 - sqrt 3, 3) and (5 + sqrt 3, 3) the one nearer nearPoint.
  const sPoint s = P(0, 0), e = P(10, 0), c = P(5, 2), west = P(0, 0), east = P(10, 0);
  sPoint centre;
  ASSERT_TRUE(CircleTangentToCircleAndLine(&s, &e, &c, 1.0, true, false, &west, 3.0, &centre));
  EXPECT_TRUE(Near(centre, P(5 - r3, 3)));
  ASSERT_TRUE(CircleTangentToCircleAndLine(&s, &e, &c, 1.0, true, false, &east, 3.0, &centre));
  EXPECT_TRUE(Near(centre, P(5 + r3, 3)));

  // As an arc it touches the line below its centre and the enclosed circle
  // beyond that circle's centre, 3 from the new centre and 1 from the old.
  sPoint start, end, tangent;
  ASSERT_TRUE(ArcTangentToCircleAndLine(&s, &e, &c, 1.0, true, false, &west, 3.0, &centre, &start, &end, &tangent));
  EXPECT_TRUE(Near(centre, P(5 - r3, 3)));
  EXPECT_TRUE(Near(start, P(5 - r3, 0)));
  EXPECT_TRUE(Near(end, P(5 + r3 / 2, 1.5)));
  EXPECT_TRUE(Near(tangent, P(1, 0)));
  // A smaller circle inside touches it on the side of its own centre.
  const sPoint big = P(5, 2);
  ASSERT_TRUE(ArcTangentToCircleAndLine(&s, &e, &big, 3.0, true, false, &west, 1.0, &centre, &start, &end, &tangent));
  EXPECT_TRUE(Near(centre, P(5 - r3, 1)));
  EXPECT_TRUE(Near(end, P(5 - 1.5 * r3, 0.5)));
}

TEST(TangentArcsTest, ACircleTouchingFromInsideAtTheLineIsFoundWhicheverIsLarger) {
  // The new circle sits on y = 0 (its centre on y = r) and touches the
  // existing circle from inside (centres |R - r| apart). Each existing circle
  // itself touches y = 0 at (5, 0), so there is exactly one such centre,
  // (5, r), and all three meet at (5, 0).
  const sPoint s = P(0, 0), e = P(10, 0), near = P(0, 0);
  struct Row {
    const char* name;
    sPoint existingCentre;
    double existingRadius, newRadius;
    sPoint centre;
  } rows[] = {
      {"smaller inside the existing circle", P(5, 3), 3.0, 1.0, P(5, 1)},
      {"larger, enclosing the existing circle", P(5, 1), 1.0, 3.0, P(5, 3)},
  };
  for (const Row& row : rows) {
    sPoint centre{9, 9, 9};
    ASSERT_TRUE(CircleTangentToCircleAndLine(&s, &e, &row.existingCentre, row.existingRadius, true, false, &near,
                                             row.newRadius, &centre))
        << row.name;
    EXPECT_TRUE(Near(centre, row.centre)) << row.name;
    sPoint arcCentre, start, end, tangent;
    ASSERT_TRUE(ArcTangentToCircleAndLine(&s, &e, &row.existingCentre, row.existingRadius, true, false, &near,
                                          row.newRadius, &arcCentre, &start, &end, &tangent))
        << row.name;
    EXPECT_TRUE(Near(start, P(5, 0))) << row.name;
    EXPECT_TRUE(Near(end, P(5, 0))) << row.name;
  }
}

TEST(TangentArcsTest, TangentsFromAPointToACircle) {
  const sPoint centre = P(2, 0), origin = P(0, 0);
  sPoint a, b;
  ASSERT_TRUE(LineFromPointTangentsToCircle(&centre, 1.0, &origin, &a, &b));
  EXPECT_TRUE(Near(a, P(1.5, r3 / 2)));
  EXPECT_TRUE(Near(b, P(1.5, -r3 / 2)));
  ASSERT_TRUE(LineFromPointTangentsToCircle(&centre, 1.0, &origin, &a, nullptr));

  const sPoint on = P(1, 0), inside = P(2.5, 0);
  EXPECT_FALSE(LineFromPointTangentsToCircle(&centre, 1.0, &on, &a, &b));
  EXPECT_FALSE(LineFromPointTangentsToCircle(&centre, 1.0, &inside, &a, &b));
  EXPECT_FALSE(LineFromPointTangentsToCircle(&centre, 0.0, &origin, &a, &b));
}

TEST(TangentArcsTest, OuterTangentsOfTwoCircles) {
  const sPoint c1 = P(0, 0), c2 = P(4, 0);
  sPoint a[2], b[2];
  ASSERT_TRUE(TwoCirclesTangentPoints(&c1, 1.0, &c2, 1.0, a, b));
  EXPECT_TRUE(Near(a[0], P(0, -1)));
  EXPECT_TRUE(Near(a[1], P(4, -1)));
  EXPECT_TRUE(Near(b[0], P(0, 1)));
  EXPECT_TRUE(Near(b[1], P(4, 1)));

  // Unequal radii: v runs from the smaller circle's centre to the larger's
  // and alpha = asin((2 - 1) / 4) tilts both touching lines.
  const double sa = 0.25, ca = std::sqrt(15.0) / 4;
  ASSERT_TRUE(TwoCirclesTangentPoints(&c1, 1.0, &c2, 2.0, a, b));
  EXPECT_TRUE(Near(a[0], P(-sa, ca)));
  EXPECT_TRUE(Near(a[1], P(4 - 2 * sa, 2 * ca)));
  EXPECT_TRUE(Near(b[0], P(-sa, -ca)));
  EXPECT_TRUE(Near(b[1], P(4 - 2 * sa, -2 * ca)));
  ASSERT_TRUE(TwoCirclesTangentPoints(&c1, 2.0, &c2, 1.0, a, b));  // v from c2 to c1: A below, B above
  EXPECT_TRUE(Near(a[0], P(2 * sa, -2 * ca)));
  EXPECT_TRUE(Near(a[1], P(4 + sa, -ca)));
  EXPECT_TRUE(Near(b[0], P(2 * sa, 2 * ca)));
  EXPECT_TRUE(Near(b[1], P(4 + sa, ca)));

  // Unequal radii, either way round: each pair lies on one line that touches
  // both circles.
  for (const auto& [r1, r2] : {std::pair{1.0, 2.0}, std::pair{2.0, 1.0}}) {
    ASSERT_TRUE(TwoCirclesTangentPoints(&c1, r1, &c2, r2, a, b));
    for (const sPoint* line : {a, b}) {
      EXPECT_NEAR(Distance2D(&line[0], &c1), r1, 1e-12);
      EXPECT_NEAR(Distance2D(&line[1], &c2), r2, 1e-12);
      const sPoint d{line[1].x - line[0].x, line[1].y - line[0].y, 0};
      const sPoint n1{line[0].x - c1.x, line[0].y - c1.y, 0};
      EXPECT_NEAR(d.x * n1.x + d.y * n1.y, 0.0, 1e-12);  // square to the radius: a tangent
    }
    EXPECT_LT(a[0].y * b[0].y, 0.0);  // one line above the centres, one below
  }

  // A radius difference up to 1e-6 counts as equal (the lines stay square
  // to the centres); beyond it alpha = asin(difference / D) tilts them.
  ASSERT_TRUE(TwoCirclesTangentPoints(&c1, 1.0, &c2, 1.0 + 0.9e-6, a, b));
  EXPECT_EQ(a[0].x, 0.0);
  ASSERT_TRUE(TwoCirclesTangentPoints(&c1, 1.0, &c2, 1.0 + 1.5e-6, a, b));
  EXPECT_NEAR(a[0].x, -1.5e-6 / 4, 1e-12);
  // Centres 1e-6 apart are one centre; a hair further they are two.
  const sPoint close = P(1e-6, 0), apart = P(1.1e-6, 0);
  EXPECT_FALSE(TwoCirclesTangentPoints(&c1, 1.0, &close, 1.0, a, b));
  EXPECT_TRUE(TwoCirclesTangentPoints(&c1, 1.0, &apart, 1.0, a, b));
  // The smaller circle touching the larger from inside (D + r = R): alpha is
  // a quarter turn and both lines touch where the circles do, at (3, 0).
  const sPoint touching = P(2, 0), within = P(1.9, 0);
  ASSERT_TRUE(TwoCirclesTangentPoints(&c1, 3.0, &touching, 1.0, a, b));
  EXPECT_TRUE(Near(a[0], P(3, 0)));
  EXPECT_TRUE(Near(a[1], P(3, 0)));
  EXPECT_FALSE(TwoCirclesTangentPoints(&c1, 3.0, &within, 1.0, a, b));
  const sPoint inner = P(0.5, 0);
  EXPECT_FALSE(TwoCirclesTangentPoints(&c1, 3.0, &inner, 1.0, a, b));   // inside the other
  EXPECT_FALSE(TwoCirclesTangentPoints(&c1, 1.0, &c1, 1.0, a, b));      // one centre
  EXPECT_FALSE(TwoCirclesTangentPoints(&c1, -1.0, &c2, 1.0, a, b));
  EXPECT_FALSE(TwoCirclesTangentPoints(&c1, 1.0, &c2, 1.0, a, nullptr));
}

TEST(TangentArcsTest, BulgeThatMakesAJoinTangential) {
  const sPoint s1 = P(-5, 0), join = P(0, 0), e2 = P(2, 2);
  double bulge = 0;
  sPoint mid;
  ASSERT_TRUE(MakePolylineBulgeSegmentTangential(&s1, 0.0, &join, 0.3, &e2, false, &bulge, &mid));
  EXPECT_NEAR(bulge, std::tan(pi / 8), 1e-12);
  EXPECT_TRUE(Near(mid, P(r2, 2 - r2)));
  // The old bulge's size picks the major arc, its sign the side.
  ASSERT_TRUE(MakePolylineBulgeSegmentTangential(&s1, 0.0, &join, -3.0, &e2, false, &bulge, nullptr));
  EXPECT_NEAR(bulge, -std::tan(3 * pi / 8), 1e-12);

  // Adjusting the first segment to meet a straight second one along +y at (0, 0).
  const sPoint from = P(-2, -2), up = P(0, 5);
  ASSERT_TRUE(MakePolylineBulgeSegmentTangential(&from, -0.5, &join, 0.0, &up, true, &bulge, nullptr));
  EXPECT_NEAR(bulge, -std::tan(pi / 8), 1e-12);

  // A straight segment already along the tangent stays straight; one across it cannot be made so.
  const sPoint along = P(3, 0);
  ASSERT_TRUE(MakePolylineBulgeSegmentTangential(&s1, 0.0, &join, 0.2, &along, false, &bulge, &mid));
  EXPECT_EQ(bulge, 0.0);
  EXPECT_TRUE(Near(mid, P(1.5, 0)));
}

}  // namespace
