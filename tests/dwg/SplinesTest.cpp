#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "GeometryTestSupport.h"
#include "TestSupport.h"
#include "dwg/DWG_Splines.h"

using namespace geometry_test;
using testing_support::TempDir;

namespace {

constexpr double kDB2DU = 1e-6;  // micrometres to metres

TEST(SplinesTest, CubicSplineThroughItsControlPoints) {
  const sPoint control[3] = {P(0, 0), P(1, 1), P(2, 0)};
  cCubicSpline spline(kDB2DU);
  EXPECT_EQ(spline.Kind(), 1);
  ASSERT_TRUE(spline.MakeSpline(5, control, 3, 0));
  // Two steps per piece; every point written counts, the last one included.
  ASSERT_EQ(spline.GetSplinePointCount(), 5);
  EXPECT_TRUE(Near(*spline.GetSplinePoint(0), control[0]));
  EXPECT_TRUE(Near(*spline.GetSplinePoint(2), control[1]));
  EXPECT_TRUE(Near(*spline.GetSplinePoint(4), control[2]));
  EXPECT_TRUE(Near(*spline.GetLastPoint(), control[2]));
  // The natural spline: y = 1.5 u - 0.5 u^3 on the first piece.
  EXPECT_TRUE(Near(*spline.GetSplinePoint(1), P(0.5, 0.6875)));
  EXPECT_TRUE(Near(*spline.GetSplinePoint(3), P(1.5, 0.6875)));

  // Spare points of the resolution stay unused; the end is still the last control point.
  ASSERT_TRUE(spline.MakeSpline(8, control, 3, 0));
  ASSERT_EQ(spline.GetSplinePointCount(), 7);
  EXPECT_TRUE(Near(*spline.GetLastPoint(), control[2]));

  // Its length runs to the end.
  const sPoint line[3] = {P(0, 0), P(1, 0), P(2, 0)};
  ASSERT_TRUE(spline.MakeSpline(5, line, 3, 0));
  EXPECT_NEAR(spline.GetSplineLength(nullptr, nullptr), 2.0, 1e-12);

  // Other end conditions still pass through the control points.
  for (int32_t condition : {0, 2, 3}) {
    cCubicSpline other(kDB2DU, condition);
    other.SetCustomDiagonals(3.0, 4.0);
    ASSERT_TRUE(other.MakeSpline(9, control, 3, 0));
    EXPECT_TRUE(Near(*other.GetSplinePoint(4), control[1])) << condition;
    EXPECT_TRUE(Near(*other.GetLastPoint(), control[2])) << condition;
  }

  // Each end condition's diagonals (end e, inner 4) shape the pieces through
  // g0 = 1/e, g1 = 1/(4 - g0), g2 = 1/(e - g1). Worked by hand for the
  // control points above at resolution 5: the y pieces start with slope
  // 3/e (0.6 for e = 5: y(u) = 0.6 u + 1.8 u^2 - 1.4 u^3, 0.575 at u = 1/2),
  // and the points 1 and 3 are the two pieces' mid points.
  const struct {
    const char* name;
    int32_t condition;
    sPoint firstMiddle;  // the second mid point mirrors it about x = 1
  } conditions[] = {
      {"1: diagonals 2 and 4", 1, P(0.5, 0.6875)},
      {"2: diagonals 5 and 4", 2, P(0.375, 0.575)},
      {"3: diagonals 6 and 4", 3, P(4.0 / 11.0, 0.5625)},
      {"0: the custom diagonals 3 and 4", 0, P(0.425, 0.625)},
  };
  for (const auto& c : conditions) {
    cCubicSpline other(kDB2DU, c.condition);
    other.SetCustomDiagonals(3.0, 4.0);
    ASSERT_TRUE(other.MakeSpline(5, control, 3, 0)) << c.name;
    EXPECT_TRUE(Near(*other.GetSplinePoint(1), c.firstMiddle)) << c.name;
    EXPECT_TRUE(Near(*other.GetSplinePoint(3), P(2 - c.firstMiddle.x, c.firstMiddle.y))) << c.name;
  }

  // Two control points make one piece: the natural spline between them is
  // the straight line (x = 3u, y = 6u).
  const sPoint two[2] = {P(0, 0), P(3, 6)};
  ASSERT_TRUE(spline.MakeSpline(3, two, 2, 0));
  EXPECT_TRUE(Near(*spline.GetSplinePoint(1), P(1.5, 3)));
  EXPECT_TRUE(Near(*spline.GetLastPoint(), P(3, 6)));

  // Too few points for one step per piece, or too few control points.
  EXPECT_FALSE(spline.MakeSpline(2, control, 3, 0));
  EXPECT_FALSE(spline.MakeSpline(0, control, 3, 0));
  EXPECT_FALSE(spline.MakeSpline(5, control, 1, 0));
  // Its own points serve as control points.
  cCubicSpline own(kDB2DU);
  for (const sPoint& p : control) own.AddPoint(&p, true);
  ASSERT_TRUE(own.MakeSpline(5, nullptr, 0, 0));
  EXPECT_TRUE(Near(*own.GetSplinePoint(1), P(0.5, 0.6875)));
}

TEST(SplinesTest, BezierSpline) {
  const sPoint control[3] = {P(0, 0), P(1, 2), P(2, 0)};
  cBezierSpline bezier(kDB2DU);
  EXPECT_EQ(bezier.Kind(), 2);
  ASSERT_TRUE(bezier.MakeSpline(3, control, 3, 0));
  ASSERT_EQ(bezier.GetSplinePointCount(), 3);
  EXPECT_TRUE(Near(*bezier.GetSplinePoint(0), P(0, 0)));
  EXPECT_TRUE(Near(*bezier.GetSplinePoint(1), P(1, 1)));
  EXPECT_TRUE(Near(*bezier.GetSplinePoint(2), P(2, 0)));
  // An order above the number of control points is the default too.
  ASSERT_TRUE(bezier.MakeSpline(3, control, 3, 7));
  EXPECT_TRUE(Near(*bezier.GetSplinePoint(1), P(1, 1)));
  // Order 1: knots 0, 1, 2, 3 and each point the control point whose knot
  // interval holds v = 0, 1, 2.
  ASSERT_TRUE(bezier.MakeSpline(4, control, 3, 1));
  for (int32_t i = 0; i < 3; ++i) EXPECT_TRUE(Near(*bezier.GetSplinePoint(i), control[i])) << i;

  // Order 2 draws the control polygon.
  ASSERT_TRUE(bezier.MakeSpline(5, control, 3, 2));
  ASSERT_EQ(bezier.GetSplinePointCount(), 5);
  const sPoint polygon[5] = {P(0, 0), P(0.5, 1), P(1, 2), P(1.5, 1), P(2, 0)};
  for (int32_t i = 0; i < 5; ++i) EXPECT_TRUE(Near(*bezier.GetSplinePoint(i), polygon[i])) << i;

  // Order 3 of four control points: knots 0, 0, 0, 1, 2, 2, 2 and points at
  // v = 0, 0.5, 1, 1.5; at 0.5 the weights are 1/4, 5/8, 1/8, at the inner
  // knot 1/2 on each middle control point.
  const sPoint four[4] = {P(0, 0), P(1, 2), P(3, 2), P(4, 0)};
  ASSERT_TRUE(bezier.MakeSpline(5, four, 4, 3));
  const sPoint quadratic[5] = {P(0, 0), P(1, 1.5), P(2, 2), P(3, 1.5), P(4, 0)};
  for (int32_t i = 0; i < 5; ++i) EXPECT_TRUE(Near(*bezier.GetSplinePoint(i), quadratic[i])) << i;

  // Levels are carried through the blend.
  const sPoint levelled[3] = {P(0, 0, 2), P(1, 2, 2), P(2, 0, 2)};
  ASSERT_TRUE(bezier.MakeSpline(3, levelled, 3, 0));
  EXPECT_NEAR(bezier.GetSplinePoint(1)->z, 2.0, 1e-12);

  EXPECT_FALSE(bezier.MakeSpline(3, control, 2, 0));
  EXPECT_FALSE(bezier.MakeSpline(0, control, 3, 0));
  cBezierSpline empty(kDB2DU);
  EXPECT_FALSE(empty.MakeSpline(3, nullptr, 0, 0));
}

// Basis functions sum to one and vanish outside their spans: a curve of
// many control points at one level keeps that level, starts and ends on its
// end points, and a point that is not a number spoils only the curve it is in.
TEST(SplinesTest, BSplinesOfManyControlPointsKeepALevelAndTheirEnds) {
  const struct {
    const char* name;
    int32_t count;
    int32_t order;  // 0: one Bezier curve of every control point
  } cases[] = {{"order 5", 40, 5}, {"order 2", 12, 2}, {"one Bezier curve of 24 points", 24, 0}};
  for (const auto& c : cases) {
    std::vector<sPoint> control;
    for (int32_t i = 0; i < c.count; ++i) control.push_back(P(i, (i % 3) - 1.0, 2.5));
    cBezierSpline spline(kDB2DU);
    ASSERT_TRUE(spline.MakeSpline(101, control.data(), c.count, c.order)) << c.name;
    ASSERT_EQ(spline.GetSplinePointCount(), 101) << c.name;
    for (int32_t i = 0; i < 101; ++i) EXPECT_NEAR(spline.GetSplinePoint(i)->z, 2.5, 1e-9) << c.name << " " << i;
    EXPECT_TRUE(Near(*spline.GetSplinePoint(0), control.front())) << c.name;
    EXPECT_TRUE(Near(*spline.GetSplinePoint(100), control.back())) << c.name;
    control[c.count / 2].z = std::nan("");
    ASSERT_TRUE(spline.MakeSpline(101, control.data(), c.count, c.order)) << c.name;
    EXPECT_TRUE(std::isnan(spline.GetSplinePoint(50)->z)) << c.name;
  }
}

TEST(SplinesTest, SmoothBezierConstruction) {
  cInterpolatedBezierSpline two(kDB2DU);
  const sPoint ends[2] = {P(0, 0), P(3, 6)};
  ASSERT_TRUE(two.Import(ends, 2));
  ASSERT_TRUE(two.BuildCP_Mode_0());
  ASSERT_EQ(two.SegmentCount(), 1);
  EXPECT_TRUE(Near(*two.FirstControlPoint(0), P(1, 2)));
  EXPECT_TRUE(Near(*two.SecondControlPoint(0), P(2, 4)));

  // Three knots (0, 0), (1, 1), (2, 0): right-hand sides (2, 2) and (5, 4),
  // solved to P0 = (1/3, 1/2), P1 = (4/3, 1); Q0 = 2 K1 - P1, Q1 = (K2 + P1) / 2.
  cInterpolatedBezierSpline arch(kDB2DU);
  const sPoint archKnots[3] = {P(0, 0), P(1, 1), P(2, 0)};
  ASSERT_TRUE(arch.Import(archKnots, 3));
  ASSERT_TRUE(arch.BuildCP_Mode_0());
  ASSERT_EQ(arch.SegmentCount(), 2);
  EXPECT_TRUE(Near(*arch.FirstControlPoint(0), P(1.0 / 3.0, 0.5)));
  EXPECT_TRUE(Near(*arch.SecondControlPoint(0), P(2.0 / 3.0, 1)));
  EXPECT_TRUE(Near(*arch.FirstControlPoint(1), P(4.0 / 3.0, 1)));
  EXPECT_TRUE(Near(*arch.SecondControlPoint(1), P(5.0 / 3.0, 0.5)));

  // Through more knots the segments join with equal first and second
  // derivatives, and the ends are natural (no second derivative).
  const sPoint knots[5] = {P(0, 0), P(1, 2), P(3, 3), P(4, 1), P(6, 0)};
  cInterpolatedBezierSpline spline(kDB2DU);
  ASSERT_TRUE(spline.Import(knots, 5));
  ASSERT_TRUE(spline.BuildControlPoints());
  ASSERT_EQ(spline.SegmentCount(), 4);
  auto second = [](const sPoint& a, const sPoint& b, const sPoint& c) {
    return P(a.x - 2 * b.x + c.x, a.y - 2 * b.y + c.y);
  };
  for (int32_t i = 0; i + 1 < 4; ++i) {
    const sPoint& q = *spline.SecondControlPoint(i);
    const sPoint& p = *spline.FirstControlPoint(i + 1);
    EXPECT_TRUE(Near(P((q.x + p.x) / 2, (q.y + p.y) / 2), knots[i + 1]));
    EXPECT_TRUE(Near(second(*spline.FirstControlPoint(i), q, knots[i + 1]),
                     second(knots[i + 1], p, *spline.SecondControlPoint(i + 1))));
  }
  EXPECT_TRUE(Near(second(knots[0], *spline.FirstControlPoint(0), *spline.SecondControlPoint(0)), P(0, 0)));
  EXPECT_TRUE(Near(second(*spline.FirstControlPoint(3), *spline.SecondControlPoint(3), knots[4]), P(0, 0)));

  // Merged with the knots: knot, P, Q per segment and the last knot.
  cSpline merged(kDB2DU);
  ASSERT_TRUE(spline.MergeControlPoints(&merged, true, 0));
  EXPECT_EQ(merged.GetSplinePointCount(), 13);
  EXPECT_TRUE(Near(*merged.GetLastPoint(), knots[4]));
  cSpline inner(kDB2DU);
  ASSERT_TRUE(spline.MergeControlPoints(&inner, false, 1));
  EXPECT_EQ(inner.GetSplinePointCount(), 4);
}

// The tensioned construction: segments only between the second and the
// second-to-last knot, handles of half the segment length times the tension,
// turned by the included angles at the outer knots in proportion to the
// distances. Worked by hand for tension 1: segment 0 (knots (1, 0) to (2, 1))
// leaves at atan(1/2)(1 - 1/sqrt 5) = 0.2562981 and arrives from
// pi - 0.2562981; segment 1 ((2, 1) to (3, 1)) leaves at
// atan(1/2) + sqrt(2/5)(pi/4 - atan(1/2)) = 0.6671393.
TEST(SplinesTest, TensionedBezierConstruction) {
  const sPoint knots[5] = {P(0, 0), P(1, 0), P(2, 1), P(3, 1), P(4, 0)};
  cInterpolatedBezierSpline spline(kDB2DU, 1, 1.0);
  ASSERT_TRUE(spline.Import(knots, 5));
  ASSERT_TRUE(spline.BuildControlPoints());
  ASSERT_EQ(spline.SegmentCount(), 2);
  const struct {
    sPoint first, second;
  } segments[2] = {{P(1.684010, 0.179253), P(1.315990, 0.820747)}, {P(2.392798, 1.309370), P(2.607202, 1.309370)}};
  for (int32_t i = 0; i < 2; ++i) {
    EXPECT_TRUE(Near(*spline.FirstControlPoint(i), segments[i].first, 2e-6)) << i;
    EXPECT_TRUE(Near(*spline.SecondControlPoint(i), segments[i].second, 2e-6)) << i;
  }
  // Two knots: one segment with its handles at the thirds.
  cInterpolatedBezierSpline two(kDB2DU, 1, 1.0);
  const sPoint ends[2] = {P(0, 0), P(3, 6)};
  ASSERT_TRUE(two.Import(ends, 2));
  ASSERT_TRUE(two.BuildControlPoints());
  ASSERT_EQ(two.SegmentCount(), 1);
  EXPECT_TRUE(Near(*two.FirstControlPoint(0), P(1, 2)));
  EXPECT_TRUE(Near(*two.SecondControlPoint(0), P(2, 4)));
}

TEST(SplinesTest, InterpolatedBezierSpline) {
  const sPoint knots[5] = {P(0, 0), P(1, 2), P(3, 3), P(4, 1), P(6, 0)};
  cInterpolatedBezierSpline spline(kDB2DU);
  ASSERT_TRUE(spline.MakeSpline(50, knots, 5, 0));
  ASSERT_EQ(spline.GetSplinePointCount(), 50);
  EXPECT_TRUE(Near(*spline.GetSplinePoint(0), knots[1]));  // from the second knot
  EXPECT_TRUE(Near(*spline.GetLastPoint(), knots[3]));     // to the second-to-last
  EXPECT_EQ(spline.SegmentCount(), 0);                      // the work arrays are gone

  // Three knots (0, 0), (1, 1), (2, 0): the curve is the B-spline of order 5
  // over K1, P0, Q0, P1, Q1, K1 (the smooth construction's handles (1/3, 1/2),
  // (2/3, 1), (4/3, 1), (5/3, 1/2)), knots 0 x5, 1, 2 x5. At resolution 3 its
  // middle point lies at v = 1, where the basis weights are 1/8, 3/8, 3/8, 1/8
  // on the four handles: (1, 7/8).
  cInterpolatedBezierSpline arch(kDB2DU);
  const sPoint archKnots[3] = {P(0, 0), P(1, 1), P(2, 0)};
  ASSERT_TRUE(arch.MakeSpline(3, archKnots, 3, 0));
  EXPECT_TRUE(Near(*arch.GetSplinePoint(0), P(1, 1)));
  EXPECT_TRUE(Near(*arch.GetSplinePoint(1), P(1, 0.875)));
  EXPECT_TRUE(Near(*arch.GetLastPoint(), P(1, 1)));

  cInterpolatedBezierSpline tensioned(kDB2DU, 1, 0.5);
  ASSERT_TRUE(tensioned.MakeSpline(20, knots, 5, 0));
  EXPECT_EQ(tensioned.GetSplinePointCount(), 20);
  EXPECT_TRUE(Near(*tensioned.GetLastPoint(), knots[3]));

  // Failed constructions report failure and leave the knots as they were.
  cInterpolatedBezierSpline unknown(kDB2DU, 7);
  EXPECT_FALSE(unknown.MakeSpline(20, knots, 5, 0));
  ASSERT_EQ(unknown.GetSplinePointCount(), 5);
  EXPECT_TRUE(Near(*unknown.GetSplinePoint(2), knots[2]));
  cInterpolatedBezierSpline single(kDB2DU);
  EXPECT_FALSE(single.MakeSpline(20, knots, 1, 0));
  cInterpolatedBezierSpline three(kDB2DU, 1, 1.0);
  EXPECT_FALSE(three.MakeSpline(20, knots, 3, 0));  // no segment between the steering knots
}

TEST(SplinesTest, PointsOfASpline) {
  cSpline spline(kDB2DU);
  EXPECT_FALSE(spline.MakeSpline(5, nullptr, 0, 0));
  EXPECT_EQ(spline.GetSplinePointCount(), 0);
  EXPECT_EQ(spline.GetLastPoint(), nullptr);
  EXPECT_EQ(spline.GetLastAngle(), 0.0);
  EXPECT_FALSE(spline.AddMarker());

  ASSERT_TRUE(spline.AllocateSpline(0));
  EXPECT_EQ(spline.Capacity(), 100u);
  for (int32_t i = 0; i < 99; ++i) ASSERT_TRUE(spline.AddPoint(i, 0, true));
  EXPECT_EQ(spline.Capacity(), 100u);
  ASSERT_TRUE(spline.AddPoint(99, 0, true));  // the 100th point
  EXPECT_EQ(spline.Capacity(), 200u);
  EXPECT_EQ(spline.GetSplinePointCount(), 100);
  for (int32_t i = 0; i < 100; ++i) ASSERT_EQ(spline.GetPoint(i)->x, i);

  ASSERT_TRUE(spline.AddPoint(P(-1, 5), false));
  EXPECT_TRUE(Near(*spline.GetPoint(0), P(-1, 5)));
  EXPECT_TRUE(Near(*spline.GetPoint(1), P(0, 0)));
  EXPECT_EQ(spline.GetPoint(101), nullptr);
  EXPECT_EQ(spline.GetPoint(-1), nullptr);
  EXPECT_FALSE(spline.AddPoint(static_cast<const sPoint*>(nullptr), true));

  // A marker of 0.5 drawing units around the last point.
  ASSERT_TRUE(spline.AddMarker());
  EXPECT_EQ(spline.GetSplinePointCount(), 107);
  EXPECT_TRUE(Near(*spline.GetPoint(101), P(99, 0.5)));
  EXPECT_TRUE(Near(*spline.GetPoint(102), P(98.5, 0)));
  EXPECT_TRUE(Near(*spline.GetLastPoint(), P(99, 0)));
  EXPECT_NEAR(spline.GetLastAngle(), std::atan2(0.5, 0), 1e-12);

  cSpline copy(kDB2DU);
  ASSERT_TRUE(copy.Import(spline));
  EXPECT_EQ(copy.GetSplinePointCount(), 107);
  EXPECT_FALSE(copy.Import(nullptr, 3));
  EXPECT_EQ(copy.GetSplinePointCount(), 107);
  copy.Release();
  EXPECT_EQ(copy.GetSplinePointCount(), 0);
  EXPECT_EQ(copy.Capacity(), 0u);
}

TEST(SplinesTest, MeasuresAlongTheCurve) {
  cSpline spline(kDB2DU);
  const sPoint points[5] = {P(0, 0), P(1, 0), P(2, 0), P(3, 1), P(3, 2)};
  ASSERT_TRUE(spline.Import(points, 5));

  const sPoint centre = P(1, 1), above = P(1, 4);
  EXPECT_NEAR(spline.PointInCircle(&centre, 0.5, &above), 2.5, 1e-12);
  EXPECT_NEAR(spline.PointInCircle(&centre, 0.5, &centre), -0.5, 1e-12);
  EXPECT_TRUE(spline.IsNear(&centre, &above, 1.5));
  EXPECT_FALSE(spline.IsNear(&centre, &above, 1.4));

  const double all = 3 + std::sqrt(2.0);
  EXPECT_NEAR(spline.GetSplineLength(nullptr, nullptr), all, 1e-12);
  const sPoint from = P(1, 0.0004), to = P(3, 1);
  EXPECT_NEAR(spline.GetSplineLength(&from, &to), 1 + std::sqrt(2.0), 1e-12);
  EXPECT_NEAR(spline.GetSplineLength(nullptr, &to), 2 + std::sqrt(2.0), 1e-12);
  const sPoint nowhere = P(50, 50);
  EXPECT_EQ(spline.GetSplineLength(&nowhere, nullptr), 0.0);

  // A point is near a limit when it lies within twice the nearness of 1000
  // internal units (0.002 here) of it; the end stops the walk only at a point
  // after the one the count started from.
  const struct {
    const char* name;
    sPoint start, end;
    bool hasStart, hasEnd;
    double length;
  } limits[] = {
      {"start 0.0019 off point 1: counted from there", P(1, 0.0019), {}, true, false, 2 + std::sqrt(2.0)},
      {"start 0.0021 off point 1: near no point", P(1, 0.0021), {}, true, false, 0.0},
      {"end 0.0019 off point 2: stops there", {}, P(2, 0.0019), false, true, 2.0},
      {"end 0.0021 off point 2: runs to the end", {}, P(2, 0.0021), false, true, all},
      {"end at the first point: only later points stop", {}, P(0, 0), false, true, all},
      {"start and end at point 1: stops at no later point", P(1, 0), P(1, 0), true, true, 2 + std::sqrt(2.0)},
  };
  for (const auto& c : limits)
    EXPECT_NEAR(spline.GetSplineLength(c.hasStart ? &c.start : nullptr, c.hasEnd ? &c.end : nullptr), c.length,
                1e-12)
        << c.name;

  double radius = 0;
  sPoint at, circleCentre;
  EXPECT_EQ(spline.FindMinRadiusPoint(&radius, &at, &circleCentre, 0.0), 3);
  EXPECT_TRUE(Near(at, P(3, 1)));
  EXPECT_TRUE(Near(circleCentre, P(1.5, 1.5)));
  EXPECT_NEAR(radius, std::sqrt(2.5), 1e-12);

  // Over a chord run: from point i - 1 the chords are summed until they reach
  // the sample length at a point j before the last; the triple is
  // (i - 1, (i + j) / 2, j). Inclusive angles of the runs here: i = 1 gives
  // pi (j = 2) or 3 pi / 4 (j = 3); i = 2 gives 3 pi / 4 (j = 3); a run that
  // needs the last point (3, 2) to reach the length forms no triple.
  const struct {
    const char* name;
    double sample;
    int32_t index;
    sPoint middle, centre;
    double radius;
  } runs[] = {
      {"2: the run from point 2 would end on the last point", 2.0, 2, P(2, 0), P(1.5, 1.5), std::sqrt(2.5)},
      {"2.5: only the run from point 0 to point 3 reaches it", 2.5, 1, P(2, 0), P(1, 2), std::sqrt(5.0)},
      {"3.4: the run from point 1 would end on the last point", 3.4, 1, P(2, 0), P(1, 2), std::sqrt(5.0)},
  };
  for (const auto& run : runs) {
    radius = 0;
    EXPECT_EQ(spline.FindMinRadiusPoint(&radius, &at, &circleCentre, run.sample), run.index) << run.name;
    EXPECT_TRUE(Near(at, run.middle)) << run.name;
    EXPECT_TRUE(Near(circleCentre, run.centre)) << run.name;
    EXPECT_NEAR(radius, run.radius, 1e-12) << run.name;
  }
  // Every run would need the last point: no triple at all.
  EXPECT_EQ(spline.FindMinRadiusPoint(&radius, &at, &circleCentre, 3.5), -1);
  EXPECT_EQ(spline.FindMinRadiusPoint(&radius, &at, &circleCentre, 100.0), -1);

  // Equal inclusive angles (pi / 2 at both inner points of a zigzag): the
  // first wins.
  cSpline zigzag(kDB2DU);
  const sPoint zig[4] = {P(0, 0), P(1, 1), P(2, 0), P(3, 1)};
  ASSERT_TRUE(zigzag.Import(zig, 4));
  EXPECT_EQ(zigzag.FindMinRadiusPoint(&radius, &at, &circleCentre, 0.0), 1);
  EXPECT_TRUE(Near(at, P(1, 1)));
  EXPECT_TRUE(Near(circleCentre, P(1, 0)));
  EXPECT_NEAR(radius, 1.0, 1e-12);
  // Three points have one inner point; two have none.
  cSpline three(kDB2DU);
  ASSERT_TRUE(three.Import(zig, 3));
  EXPECT_EQ(three.FindMinRadiusPoint(&radius, &at, &circleCentre, 0.0), 1);
  EXPECT_TRUE(Near(circleCentre, P(1, 0)));
  ASSERT_TRUE(three.Import(zig, 2));
  EXPECT_EQ(three.FindMinRadiusPoint(&radius, &at, &circleCentre, 0.0), -1);

  const sPoint probe = P(2.2, 0.5);
  sPoint nearest;
  EXPECT_EQ(spline.GetNearestTo(&probe, &nearest), 2);
  EXPECT_TRUE(Near(nearest, P(2, 0)));
  EXPECT_EQ(spline.GetNearestTo(nullptr, &nearest), -1);
  const sPoint a = P(0, 0), b = P(1, 1), c = P(1, 3);
  EXPECT_NEAR(spline.InclusiveAngle(&a, &b, &c), pi / 4, 1e-12);
}

TEST(SplinesTest, ExportWritesOneLinePerPoint) {
  TempDir dir;
  const std::filesystem::path file = dir.path() / "spline.txt";
  cSpline spline(kDB2DU);
  EXPECT_FALSE(spline.Export(testing_support::U16(file.string()).c_str(), 1.0));
  EXPECT_FALSE(std::filesystem::exists(file));
  // An array made for points, none of them in use: still no points.
  ASSERT_TRUE(spline.AllocateSpline(5));
  EXPECT_FALSE(spline.Export(testing_support::U16(file.string()).c_str(), 1.0));
  EXPECT_FALSE(std::filesystem::exists(file));

  const sPoint points[2] = {P(1.5, 2), P(-3, 4.25)};
  ASSERT_TRUE(spline.Import(points, 2));
  ASSERT_TRUE(spline.Export(testing_support::U16(file.string()).c_str(), 2.0));
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "0\t3.000000\t4.000000\n1\t-6.000000\t8.500000\n");
  EXPECT_FALSE(spline.Export(testing_support::U16(dir.path().string()).c_str(), 1.0));
  EXPECT_FALSE(spline.Export(u"", 1.0));
}

}  // namespace
