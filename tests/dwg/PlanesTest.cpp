#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "GeometryTestSupport.h"
#include "dwg/DWG_Planes.h"

using namespace geometry_test;

namespace {

// A horizontal unit square at height h, and a sloping one rising along x.
struct Face {
  sPoint c[4];
};
Face Square(double h) { return Face{{P(0, 0, h), P(1, 0, h), P(1, 1, h), P(0, 1, h)}}; }
Face Ramp() { return Face{{P(0, 0, 0), P(4, 0, 4), P(4, 4, 4), P(0, 4, 0)}}; }

TEST(PlanesTest, NormalAndFootOnAPlane) {
  const sPoint a = P(0, 0, 0), b = P(2, 0, 0), c = P(0, 3, 0), d = P(4, 0, 0);
  sPoint n;
  ThreePointNormal(&a, &b, &c, &n);
  EXPECT_TRUE(Near(n, P(0, 0, 1)));
  ThreePointNormal(&a, &b, &d, &n);
  EXPECT_TRUE(Near(n, P(0, 0, 0)));

  const Face ramp = Ramp();
  const sPoint above = P(2, 1, 10);
  sPoint foot;
  ASSERT_TRUE(ProjectPointOntoPlane(&ramp.c[0], &ramp.c[1], &ramp.c[2], &above, &foot));
  EXPECT_NEAR(foot.z, foot.x, 1e-12);  // on the plane z = x
  EXPECT_NEAR(foot.y, 1.0, 1e-12);
  EXPECT_NEAR(foot.x + foot.z, 12.0, 1e-12);  // along the normal (-1, 0, 1)
  EXPECT_FALSE(ProjectPointOntoPlane(&a, &b, &d, &above, &foot));
}

TEST(PlanesTest, PointWithinPlaneOnEitherSideOfItsFirstEdge) {
  const Face square = Square(2);
  struct Case {
    sPoint point;
    bool within;
  } cases[] = {
      {P(0.5, 0.5, 2), true},    // the side of the third corner
      {P(0.5, -3, 2), true},     // the far side of the first edge: opposite normal
      {P(7, 0, 2), true},        // on the line of the first edge: no normal
      {P(0.5, 0.5, 2.001), false},
      {P(0.5, -3, 1), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PointIsWithinPlane(&c.point, &square.c[0], &square.c[1], &square.c[2]), c.within)
        << c.point.x << ", " << c.point.y << ", " << c.point.z;
}

TEST(PlanesTest, HorizontalLineAndPlane) {
  const Face ramp = Ramp();
  const sPoint l0 = P(-10, 1, 3), l1 = P(-9, 1, 3);
  sPoint x;
  ASSERT_TRUE(HorizontalLineIntersectWithPlane(&l0, &l1, &ramp.c[0], &ramp.c[1], &ramp.c[2], &x));
  EXPECT_TRUE(Near(x, P(3, 1, 3)));  // the infinite line, far beyond the segment
  const sPoint sloped = P(-9, 1, 4), along0 = P(0, 0, 3), along1 = P(0, 5, 3);
  EXPECT_FALSE(HorizontalLineIntersectWithPlane(&l0, &sloped, &ramp.c[0], &ramp.c[1], &ramp.c[2], &x));
  EXPECT_FALSE(HorizontalLineIntersectWithPlane(&along0, &along1, &ramp.c[0], &ramp.c[1], &ramp.c[2], &x));
  // Ends within 1e-12 in height make a horizontal line; further apart not.
  const sPoint flat0 = P(-1, 1, 0), nearlyFlat = P(10, 1, 0.9e-12), notFlat = P(10, 1, 1.1e-12);
  ASSERT_TRUE(HorizontalLineIntersectWithPlane(&flat0, &nearlyFlat, &ramp.c[0], &ramp.c[1], &ramp.c[2], &x));
  EXPECT_TRUE(Near(x, P(0, 1, 0)));
  EXPECT_FALSE(HorizontalLineIntersectWithPlane(&flat0, &notFlat, &ramp.c[0], &ramp.c[1], &ramp.c[2], &x));
}

TEST(PlanesTest, PointWithinFaceInPlan) {
  const Face square = Square(0);
  for (double z : {-100.0, 0.0, 55.0}) {
    const sPoint inside = P(0.5, 0.5, z);
    EXPECT_TRUE(PointIsWithin3DFaceZWithin(&square.c[0], &square.c[1], &square.c[2], &square.c[3], &inside));
  }
  const sPoint outside = P(1.5, 0.5), below = P(0.5, -0.5);
  EXPECT_FALSE(PointIsWithin3DFaceZWithin(&square.c[0], &square.c[1], &square.c[2], &square.c[3], &outside));
  EXPECT_FALSE(PointIsWithin3DFaceZWithin(&square.c[0], &square.c[1], &square.c[2], &square.c[3], &below));

  // A vertical face is tested against its plan box.
  const Face wall{{P(0, 0, 0), P(4, 2, 0), P(4, 2, 3), P(0, 0, 3)}};
  const sPoint onWall = P(2, 1), offWall = P(5, 1);
  EXPECT_TRUE(PointIsWithin3DFaceZWithin(&wall.c[0], &wall.c[1], &wall.c[2], &wall.c[3], &onWall));
  EXPECT_FALSE(PointIsWithin3DFaceZWithin(&wall.c[0], &wall.c[1], &wall.c[2], &wall.c[3], &offWall));

  // A face leaning by e in plan over a rise of 3 has the normal's z about
  // e / 3. Below 1e-9 it is vertical and the point is judged against the
  // corners' plan box ((min - p).(max - p) < 0 holds for (2, 1)); above, by
  // the ray, which finds (2, 1) outside the sliver of width e.
  const sPoint p = P(2, 1);
  for (const auto& [lean, within] : {std::pair{2.9e-9, true}, std::pair{3.1e-9, false}}) {
    const Face sliver{{P(0, 0, 0), P(4, 0, 0), P(4, lean, 3), P(0, lean, 3)}};
    EXPECT_EQ(PointIsWithin3DFaceZWithin(&sliver.c[0], &sliver.c[1], &sliver.c[2], &sliver.c[3], &p), within)
        << lean;
  }
}

TEST(PlanesTest, CrossingOfTwo3DLines) {
  const sPoint l0[2] = {P(0, 0, 0), P(2, 0, 0)};
  struct Case {
    sPoint a, b;
    int32_t code;
    sPoint at;
  } cases[] = {
      {P(1, -1, 0), P(1, 1, 0), 3, P(1, 0, 0)},
      {P(1, -1, 1), P(1, 1, 1), 0, P(0, 0, 0)},    // skew, 1 apart
      {P(5, -1, 0), P(5, 1, 0), 2, P(5, 0, 0)},    // within the second line only
      {P(1, 2, 0), P(1, 3, 0), 2, P(1, 0, 0)},     // within the first line only
      {P(5, 2, 0), P(5, 3, 0), 1, P(5, 0, 0)},     // within neither
      {P(0, 1, 0), P(2, 1, 0), 0, P(0, 0, 0)},     // parallel
      {P(0, -1, -1), P(2, 1, 1), 3, P(1, 0, 0)},   // slanting through
      {P(3, 1, 0), P(1, -1, 0), 3, P(2, 0, 0)},    // at an obtuse angle, on the first line's end
      {P(1, -1, 0.9e-6), P(1, 1, 0.9e-6), 3, P(1, 0, 0)},  // passing within 1e-6: they meet
      {P(1, -1, 1.1e-6), P(1, 1, 1.1e-6), 0, P(0, 0, 0)},  // just beyond it: skew
  };
  for (const Case& c : cases) {
    const sPoint l1[2] = {c.a, c.b};
    sPoint x{};
    const int32_t code = Intersect2Lines3D(l0, l1, &x);
    EXPECT_EQ(code, c.code) << c.a.x << ", " << c.a.y << ", " << c.a.z;
    if (c.code != 0 && code == c.code) {
      EXPECT_TRUE(Near(x, c.at));
    }
  }
}

TEST(PlanesTest, HorizontalLineAgainstAFace) {
  const Face ramp = Ramp();
  sPoint points[2];
  // Above the face's highest corner: nothing more is tested.
  const sPoint high0 = P(-1, 1, 5), high1 = P(10, 1, 5);
  EXPECT_EQ(HorizontalLineIntersectWith3DFace(&high0, &high1, &ramp.c[0], &ramp.c[1], &ramp.c[2], &ramp.c[3], points),
            0);
  // At the highest corners' height exactly the line is still tested: it
  // meets the face on its top edge.
  const sPoint top0 = P(-1, 1, 4), top1 = P(10, 1, 4), over0 = P(-1, 1, 4 + 1e-9), over1 = P(10, 1, 4 + 1e-9);
  ASSERT_EQ(HorizontalLineIntersectWith3DFace(&top0, &top1, &ramp.c[0], &ramp.c[1], &ramp.c[2], &ramp.c[3], points), 1);
  EXPECT_TRUE(Near(points[0], P(4, 1, 4)));
  EXPECT_EQ(HorizontalLineIntersectWith3DFace(&over0, &over1, &ramp.c[0], &ramp.c[1], &ramp.c[2], &ramp.c[3], points),
            0);
  // At height 3 the line crosses the face at x = 3.
  const sPoint l0 = P(-1, 1, 3), l1 = P(10, 1, 3);
  ASSERT_EQ(HorizontalLineIntersectWith3DFace(&l0, &l1, &ramp.c[0], &ramp.c[1], &ramp.c[2], &ramp.c[3], points), 1);
  EXPECT_TRUE(Near(points[0], P(3, 1, 3)));
  // The segment ends short of the crossing, or the crossing is outside the face.
  const sPoint short1 = P(2, 1, 3), out0 = P(-1, 6, 3), out1 = P(10, 6, 3);
  EXPECT_EQ(HorizontalLineIntersectWith3DFace(&l0, &short1, &ramp.c[0], &ramp.c[1], &ramp.c[2], &ramp.c[3], points),
            0);
  EXPECT_EQ(HorizontalLineIntersectWith3DFace(&out0, &out1, &ramp.c[0], &ramp.c[1], &ramp.c[2], &ramp.c[3], points),
            0);

  // A line lying in a horizontal face crosses its edges, also when it starts
  // on the far side of the face's first edge.
  const Face square = Square(2);
  const sPoint in0 = P(0.5, -1, 2), in1 = P(0.5, 3, 2);
  ASSERT_EQ(
      HorizontalLineIntersectWith3DFace(&in0, &in1, &square.c[0], &square.c[1], &square.c[2], &square.c[3], points),
      2);
  EXPECT_TRUE(Near(points[0], P(0.5, 0, 2)));
  EXPECT_TRUE(Near(points[1], P(0.5, 1, 2)));

  // A sloping line lying in the ramp's plane: the crossings with the edges
  // face1-face2 and face3-face0 (it runs along the other two).
  const sPoint up0 = P(0, 1, 0), up1 = P(4, 1, 4);
  ASSERT_EQ(HorizontalLineIntersectWith3DFace(&up0, &up1, &ramp.c[0], &ramp.c[1], &ramp.c[2], &ramp.c[3], points), 2);
  EXPECT_TRUE(Near(points[0], P(4, 1, 4)));
  EXPECT_TRUE(Near(points[1], P(0, 1, 0)));
}

TEST(PlanesTest, LineProjectedOntoAFace) {
  const Face square = Square(1);
  const sPoint a = P(-1, 0.5, 7), b = P(3, 0.5, -2);
  sPoint p0, p1;
  ASSERT_TRUE(ProjectLineOnto3DFace(&a, &b, &square.c[0], &square.c[1], &square.c[2], &square.c[3], &p0, &p1));
  // The crossings with the edges x = 1 and x = 0, in the order of the edges.
  EXPECT_TRUE(Near(p0, P(1, 0.5, 1)));
  EXPECT_TRUE(Near(p1, P(0, 0.5, 1)));
  // Crossings beyond the line's ends (within an edge only) are handed out
  // after those within both, each kind in the order of the edges.
  const sPoint inside0 = P(0.2, 0.5, 1), inside1 = P(0.8, 0.5, 1), out = P(-3, 0.5, 1), mid = P(0.5, 0.5, 1);
  ASSERT_TRUE(ProjectLineOnto3DFace(&inside0, &inside1, &square.c[0], &square.c[1], &square.c[2], &square.c[3], &p0, &p1));
  EXPECT_TRUE(Near(p0, P(1, 0.5, 1)));
  EXPECT_TRUE(Near(p1, P(0, 0.5, 1)));
  ASSERT_TRUE(ProjectLineOnto3DFace(&out, &mid, &square.c[0], &square.c[1], &square.c[2], &square.c[3], &p0, &p1));
  EXPECT_TRUE(Near(p0, P(0, 0.5, 1)));  // within both, on the last edge
  EXPECT_TRUE(Near(p1, P(1, 0.5, 1)));  // within the edge x = 1 only
  // A line that meets only one edge (on its extension).
  const sPoint c = P(-1, 5, 0), d = P(0.5, 5, 0);
  EXPECT_FALSE(ProjectLineOnto3DFace(&c, &d, &square.c[0], &square.c[1], &square.c[2], &square.c[3], &p0, &p1));
}

}  // namespace
