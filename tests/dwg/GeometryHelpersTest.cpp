/*
 * Checks the plane geometry and bit-flag helpers of lib_geom.h against expected values worked out
 * by hand. Scalar results run through tables of named cases, so a failure says which case broke,
 * and point results go through one shared comparison. The tests share no mutable state and can run
 * in any order. Within a test, output variables are reused from one call to the next, so the order
 * of statements there matters. Much of what is pinned down is convention rather than arithmetic:
 * which return value means success, where z comes from, and which side of a tolerance counts.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "lib_geom.h"

namespace {
namespace dwg_geometry_helpers_test {

namespace {

constexpr double pi = std::numbers::pi;

// One row: a name, the computed value and the expected one.
struct Row {
  std::string name;
  // Called only in the loop after the table is built, so lambdas that capture by reference need
  // the test's local points to be alive then.
  std::function<double()> got;
  double expected;
};

// Angles are in radians, except the side of R2WCB and WCB2R that runs in degrees: pi gives 90 -
// 180 = -90, wrapped to 270. The ClockWise helpers sweep towards increasing angles, so from 0 to
// pi/2 is pi/2, and from pi/2 to 0 is 3pi/2.
TEST(GeometryHelpersTest, AnglesAndDistances) {
  const sPoint origin{0, 0, 0};
  // The nearest point of the segment from (0, 0) to (1, 0) is its end (1, 0), so the distance is
  // the root of 4*4 + 5*5 = 41. Taken as an infinite line, the same points give 5, or 25 squared.
  const sPoint p55{5, 5, 0};
  const sPoint x1{1, 0, 0};
  const std::vector<Row> rows = {
      {"modAngle(3pi)", [] { return modAngle(3 * pi); }, pi},
      {"modAngle(-3pi)", [] { return modAngle(-3 * pi); }, -pi},
      {"modAngle(7)", [] { return modAngle(7.0); }, 7.0 - 2 * pi},
      {"modAngle(-pi/2)", [] { return modAngle(-pi / 2); }, -pi / 2},
      {"CalcIncludedAngle(3,-3)", [] { return CalcIncludedAngle(3.0, -3.0); }, 2 * pi - 6.0},
      {"CalcIncludedAngle(-3,3)", [] { return CalcIncludedAngle(-3.0, 3.0); }, 6.0 - 2 * pi},
      {"CalcIncludedAngle(7,8) not normalised", [] { return CalcIncludedAngle(7.0, 8.0); }, 1.0},
      {"ClockWiseAngleBetween(0,pi/2)", [] { return ClockWiseAngleBetween(0, pi / 2); }, pi / 2},
      {"ClockWiseAngleBetween(pi/2,0)", [] { return ClockWiseAngleBetween(pi / 2, 0); }, 3 * pi / 2},
      {"ClockWiseAngleBetween(1,1)", [] { return ClockWiseAngleBetween(1, 1); }, 0},
      {"ClockWiseAngleInside(3pi/4,-3pi/4,pi)", [] { return ClockWiseAngleInside(3 * pi / 4, -3 * pi / 4, pi); }, 1},
      {"ClockWiseAngleInside(3pi/4,-3pi/4,0)", [] { return ClockWiseAngleInside(3 * pi / 4, -3 * pi / 4, 0); }, 0},
      {"ClockWiseAngleInside(0,pi/2,pi/4)", [] { return ClockWiseAngleInside(0, pi / 2, pi / 4); }, 1},
      // The ends count only when they match exactly: 2 pi is the start's
      // direction but not its value; -pi is pi's direction, inside the wrap.
      {"ClockWiseAngleInside(0,pi/2,2pi)", [] { return ClockWiseAngleInside(0, pi / 2, 2 * pi); }, 0},
      {"ClockWiseAngleInside(pi,-pi/2,-pi)", [] { return ClockWiseAngleInside(pi, -pi / 2, -pi); }, 1},
      {"RoundAngleTo45(22.5deg) rounds up", [] { return RoundAngleTo45Degrees(22.5 * pi / 180); }, pi / 4},
      {"RoundAngleTo45(22.4999deg)", [] { return RoundAngleTo45Degrees(22.4999 * pi / 180); }, 0},
      {"RoundAngleTo45(-67.6deg) truncates", [] { return RoundAngleTo45Degrees(-67.6 * pi / 180); }, -pi / 4},
      {"ClockWiseMidAngle(3pi/4,-3pi/4)", [] { return ClockWiseMidAngle(3 * pi / 4, -3 * pi / 4); }, pi},
      {"MidAngle(3,-3)", [] { return MidAngle(3.0, -3.0); }, pi},
      {"MidAngle(0.5,1.5)", [] { return MidAngle(0.5, 1.5); }, 1.0},
      {"R2WCB(0)", [] { return R2WCB(0); }, 90},
      {"R2WCB(pi/2)", [] { return R2WCB(pi / 2); }, 0},
      {"R2WCB(pi)", [] { return R2WCB(pi); }, 270},
      {"WCB2R(90)", [] { return WCB2R(90); }, 0},
      {"WCB2R(0)", [] { return WCB2R(0); }, pi / 2},
      {"RoundAngleTo45(50deg)", [] { return RoundAngleTo45Degrees(50 * pi / 180); }, pi / 4},
      {"RoundAngleTo45(70deg)", [] { return RoundAngleTo45Degrees(70 * pi / 180); }, pi / 2},
      {"RoundAngleTo30(44deg)", [] { return RoundAngleTo30Degrees(44 * pi / 180); }, pi / 6},
      {"RoundAngleTo90(-50deg) truncates", [] { return RoundAngleTo90Degrees(-50 * pi / 180); }, 0},
      {"CalcAngle(null)", [&] { return CalcAngle(nullptr, &x1); }, 0},
      {"ChordLength(null)", [&] { return ChordLength(&x1, nullptr); }, 0},
      {"DistanceToLine2D", [&] { return DistanceToLine2D(&p55, &origin, &x1); }, std::sqrt(41.0)},
      {"DistanceToLine2DSQRD infinite", [&] { return DistanceToLine2DSQRD(&origin, &x1, 0, &p55); }, 25},
      {"DistanceToLine2DSQRD point line", [&] { return DistanceToLine2DSQRD(&x1, &x1, 1, &p55); }, 41},
      {"DistanceToBearing", [&] { return DistanceToBearing(&origin, 0, &p55); }, 5},
      {"DistanceToRightAngleToBearing", [&] { return DistanceToRightAngleToBearing(&origin, 0, &p55); }, 5},
      {"Distance2DAlongBearing behind",
       [&] {
         // The size is the straight distance 5 from the origin, not the projection 3; only the
         // sign tells that the point lies behind the bearing.
         const sPoint behind{-3, 4, 0};
         return Distance2DAlongBearing(&origin, 0, &behind);
       },
       -5},
      {"Distance2DAlongBearing ahead",
       [&] {
         const sPoint ahead{3, 4, 0};
         return Distance2DAlongBearing(&origin, 0, &ahead);
       },
       5},
      {"DistanceToLine3D",
       [&] {
         const sPoint up{0, 0, 2};
         const sPoint p{1, 0, 1};
         return DistanceToLine3D(&p, &origin, &up);
       },
       1},
      {"ToothRoot(1)", [] { return ToothRoot(1); }, 1},
      {"ToothRoot(255)", [] { return ToothRoot(255); }, 8},
      {"ToothRoot(0)", [] { return ToothRoot(0); }, 0},
      {"ToothRoot(-4)", [] { return ToothRoot(-4); }, 0},
  };
  for (const Row& row : rows) EXPECT_NEAR(row.got(), row.expected, 1e-12) << row.name;
  // Both ends of the range occur.
  EXPECT_EQ(modAngle(3 * pi), pi);
  // Half a turn thus has two values, and neither is folded into the other. Code that compares
  // normalised angles must allow for both.
  EXPECT_EQ(modAngle(-3 * pi), -pi);
}

// modAngle skips the remainder where it can; its results must be those of
// the plain remainder rule, bit for bit.
double PlainModAngle(double angle) {
  // The remainder keeps the sign of the angle and is smaller than 2 pi in size, so a single
  // correction is enough. For 7 it is 7 already past one turn, about 0.717; for 4 it stays 4 and
  // the next line makes it about -2.283.
  double r = std::fmod(angle, 2 * pi);
  // The comparisons are strict so that pi and -pi stay as they are. After this subtraction the
  // result is above -pi, so the second correction cannot undo it.
  if (r > pi) r -= 2 * pi;
  if (r < -pi) r += 2 * pi;
  return r;
}

TEST(GeometryHelpersTest, ModAngleMatchesThePlainRemainder) {
  // Whole and half turns and their neighbouring doubles are where a shortcut around the remainder
  // would first go wrong; 1e300 is far too large for repeated subtraction.
  std::vector<double> angles = {0.0, -0.0, pi, -pi, 2 * pi, -2 * pi, 4 * pi, -4 * pi, 3 * pi, -3 * pi,
                                std::nextafter(2 * pi, 0.0), std::nextafter(4 * pi, 0.0),
                                std::nextafter(2 * pi, 10.0), std::nextafter(-4 * pi, 0.0), 1e300};
  // The sweep reaches 20000 * 0.000731 = 14.62 pi on either side, a little over seven turns.
  for (int i = -20000; i <= 20000; ++i) angles.push_back(i * 0.000731 * pi);
  // Comparing bits also catches the sign of a zero, which == ignores: the remainder of -2 pi is
  // -0.0, not 0.0.
  for (double a : angles) EXPECT_EQ(std::bit_cast<uint64_t>(modAngle(a)), std::bit_cast<uint64_t>(PlainModAngle(a))) << a;
  // NaN is checked apart because its bit pattern is not part of the rule. The remainder of an
  // infinity is NaN too.
  EXPECT_TRUE(std::isnan(modAngle(std::nan(""))));
  EXPECT_TRUE(std::isnan(modAngle(INFINITY)));
}

// z must match exactly, since each expected z is zero or the z of a point passed in; x and y may
// carry rounding from sines and divisions.
void ExpectPoint(const sPoint& got, double x, double y, double z) {
  EXPECT_NEAR(got.x, x, 1e-12);
  EXPECT_NEAR(got.y, y, 1e-12);
  EXPECT_EQ(got.z, z);
}

TEST(GeometryHelpersTest, PointTransformsSetZAsTheirRulesSay) {
  sPoint p{1, 0, 5};
  const sPoint origin{0, 0, 0};
  // A positive angle turns counter-clockwise, (1, 0) to (0, 1), and the point's own z of 5 is not
  // kept.
  RotatePoint(&p, &origin, pi / 2);
  ExpectPoint(p, 0, 1, 0);

  sPoint q{1, 1, 7};
  const sPoint insert{10, 0, 3};
  // The offset from the base point (1, 1) is scaled to (2, 2) and added to (10, 0). z is the
  // insertion point's 3; the scaled 7 plays no part.
  TranslatePoint(&q, &origin, &insert, 2, 2, 2, 0);
  ExpectPoint(q, 12, 2, 3);

  const sPoint from{1, 2, 9};
  sPoint r{4, -1, 6};
  TranslatePoint(&r, &from, &insert, 2, 3, 1, 0.7);
  // Unequal scales and a rotation do not commute, so the round trip only returns to (4, -1) if the
  // reverse undoes the rotation before the scales. The original z of 6 is lost: z comes back as
  // the 9 of the base point.
  ReverseTranslatePoint(&r, &from, &insert, 2, 3, 1, 0.7);
  ExpectPoint(r, 4, -1, 9);

  sPoint end;
  const sPoint start{1, 1, 4};
  VectorEnd(&start, 2, pi, &end);
  ExpectPoint(end, -1, 1, 4);
  // The arguments after the centre are radius, start angle, direction and arc length. A length of
  // pi on radius 2 turns pi / 2, and direction 1 means decreasing angles, so the end is at (0,
  // -2).
  ArcVectorEnd(&origin, 2, 0, 1, pi, &end);  // clockwise a quarter turn
  ExpectPoint(end, 0, -2, 0);
  ArcVectorEnd(&origin, 0, 1, 0, 5, &end);  // no radius: no angle moved
  ExpectPoint(end, 0, 0, 0);

  sPolarPoint polar{};
  const sPoint pt{3, 4, 9};
  PointToPolar(&pt, &polar);
  EXPECT_EQ(polar.length, 5);
  EXPECT_EQ(polar.angle, std::atan2(4.0, 3.0));
  // The polar form holds no height, so the 9 of the starting point comes back as 0.
  PolarToPoint2D(&polar, &end);
  ExpectPoint(end, 3, 4, 0);
}

TEST(GeometryHelpersTest, IntersectionsAndTheirReturnConventions) {
  const sPoint a{0, 0, 0}, b{1, 0, 0}, c{0, 1, 0}, d{1, 1, 0};
  // Starts at a value that none of the crossings has, so an output that was left untouched can be
  // told from a written one.
  sPoint x{7, 7, 7};
  // CalcIntersectionPt and CalcBearingsIntersectionPt return 1 for parallel lines and 0 for a
  // crossing, while the LinesIntersect functions return 1 for a crossing. Exchanging one for the
  // other inverts the caller's test.
  EXPECT_EQ(CalcIntersectionPt(&a, &b, &c, &d, &x), 1);  // parallel
  ExpectPoint(x, 7, 7, 7);
  EXPECT_EQ(LinesIntersect(&a, &b, &c, &d, &x), 0);
  const sPoint e{2, -1, 0}, up{2, 5, 4};
  EXPECT_EQ(CalcIntersectionPt(&a, &b, &e, &up, &x), 0);
  // z is set to 0, not interpolated: the second line climbs from 0 to 4 and would be at about 0.67
  // here.
  ExpectPoint(x, 2, 0, 0);
  EXPECT_EQ(CalcBearingsIntersectionPt(&a, 0, &e, pi / 2, &x), 0);
  ExpectPoint(x, 2, 0, 0);
  EXPECT_EQ(CalcBearingsIntersectionPt(&a, 0, &c, 0, &x), 1);

  const sPoint s0{0, 0, 0}, s1{1, 1, 0}, t0{1, 0, 0}, t1{2, -1, 0};
  // The point is written although the result is 0, so a changed point does not prove that the
  // segments cross.
  EXPECT_EQ(LinesIntersectWithinLength(&s0, &s1, &t0, &t1, &x), 0);
  ExpectPoint(x, 0.5, 0.5, 0);  // the lines' crossing, outside the second segment
  const sPoint u0{1, 0, 0}, u1{0, 1, 0};
  EXPECT_EQ(LinesIntersectWithinLength(&s0, &s1, &u0, &u1, nullptr), 1);

  // Tolerances at their edges: a segment ending 1e-11 short of the crossing
  // still holds it; a determinant below 1e-20 is parallel; slopes closer than
  // 1e-11 are equal; a line at most 1e-11 across in x is vertical.
  const struct {
    const char* name;
    // Filled while the table is built, as each lambda is called on the spot; the points inside the
    // lambdas hide the outer ones of the same names.
    int32_t got, expected;
  } edges[] = {
      {"ends 5e-12 short of the crossing",
       [] {
         // The second segment runs along y = 1 - x towards the crossing (0.5, 0.5) and misses it
         // by 5e-12 in each coordinate.
         const sPoint a{0, 0, 0}, b{1, 1, 0}, c{1, 0, 0}, d{0.5 + 5e-12, 0.5 - 5e-12, 0};
         return LinesIntersectWithinLength(&a, &b, &c, &d, nullptr);
       }(),
       1},
      {"ends 2e-11 short of the crossing",
       [] {
         const sPoint a{0, 0, 0}, b{1, 1, 0}, c{1, 0, 0}, d{0.5 + 2e-11, 0.5 - 2e-11, 0};
         return LinesIntersectWithinLength(&a, &b, &c, &d, nullptr);
       }(),
       0},
      {"determinant just below 1e-20",
       [] {
         sPoint x{};
         // The directions (1, 0) and (1, h) have the determinant h. Both lines start at the
         // origin, so no subtraction rounds the tiny h away. The limit is strict: 1e-20 itself, in
         // the next case, still crosses.
         const sPoint a{0, 0, 0}, b{1, 0, 0}, d{1, std::nextafter(1e-20, 0.0), 0};
         return CalcIntersectionPt(&a, &b, &a, &d, &x);
       }(),
       1},
      {"determinant of 1e-20",
       [] {
         sPoint x{};
         const sPoint a{0, 0, 0}, b{1, 0, 0}, d{1, 1e-20, 0};
         return CalcIntersectionPt(&a, &b, &a, &d, &x);
       }(),
       0},
      {"slopes 0.9e-11 apart",
       [] {
         // The slopes are 1 and 1 + 0.9e-11, which count as equal, so the result is 0 as for
         // parallel lines.
         const sPoint a{0, 0, 0}, b{1, 1, 0}, c{0, 1, 0}, d{1, 2 + 0.9e-11, 0};
         return LinesIntersect(&a, &b, &c, &d, nullptr);
       }(),
       0},
      {"slopes 1.1e-11 apart",
       [] {
         const sPoint a{0, 0, 0}, b{1, 1, 0}, c{0, 1, 0}, d{1, 2 + 1.1e-11, 0};
         return LinesIntersect(&a, &b, &c, &d, nullptr);
       }(),
       1},
  };
  for (const auto& e : edges) EXPECT_EQ(e.got, e.expected) << e.name;
  // 1e-11 across is vertical: the crossing is at the mean of its x values.
  const sPoint n0{0, 0, 0}, n1{1e-11, 1, 0}, m0{-1, -2, 0}, m1{1, 2, 0};
  EXPECT_EQ(LinesIntersect(&n0, &n1, &m0, &m1, &x), 1);
  // Treated as sloped, this line would meet y = 2x at the origin; the mean of 0 and 1e-11 shows
  // that the vertical rule was taken.
  EXPECT_EQ(x.x, 0.5e-11);
  // Just wider it is a sloped line, which meets y = 2x at the origin.
  const sPoint wider{std::nextafter(1e-11, 1.0), 1, 0};
  EXPECT_EQ(LinesIntersect(&n0, &wider, &m0, &m1, &x), 1);
  EXPECT_EQ(x.x, 0.0);
  EXPECT_EQ(x.y, 0.0);
  EXPECT_EQ(LinesIntersectWithinLength(&s0, &s1, &c, &d, nullptr), 1);  // touching at an end

  // A vertical line outside the other line's x range still gets its y.
  const sPoint v0{5, 0, 0}, v1{5, 1, 0};
  // The crossing (5, 5) lies outside both pairs of points, as LinesIntersect treats its lines as
  // endless. The swapped call below shows that either line may be the vertical one.
  EXPECT_EQ(LinesIntersect(&v0, &v1, &s0, &s1, &x), 1);
  ExpectPoint(x, 5, 5, 0);
  EXPECT_EQ(LinesIntersect(&s0, &s1, &v0, &v1, &x), 1);
  ExpectPoint(x, 5, 5, 0);
  const sPoint w0{6, 0, 0}, w1{6, 3, 0};
  EXPECT_EQ(LinesIntersect(&v0, &v1, &w0, &w1, &x), 0);
  const sPoint k0{0, 1, 0}, k1{2, 0, 0};
  EXPECT_EQ(LinesIntersect(&s0, &s1, &k0, &k1, nullptr), 1);
}

TEST(GeometryHelpersTest, NearestPointsOnLinesAndBearings) {
  const sPoint i{0, 0, 1}, j{4, 0, 1};
  sPoint n;
  // Neither valid answer, so the first check proves that the flag is written.
  int32_t inside = -1;
  const sPoint above{1, 3, 1};
  NearestPointOnLine(&i, &j, 1, &above, &n, &inside);
  ExpectPoint(n, 1, 0, 1);
  EXPECT_EQ(inside, 1);
  const sPoint before{-2, 3, 1};
  // With the third argument 1 the result is held to the segment, so the foot at x = -2 becomes the
  // start (0, 0).
  NearestPointOnLine(&i, &j, 1, &before, &n, &inside);
  ExpectPoint(n, 0, 0, 1);
  EXPECT_EQ(inside, 0);
  // With 0 the foot stays at x = -2, yet the flag still reports on the segment and is 0.
  NearestPointOnLine(&i, &j, 0, &before, &n, &inside);
  ExpectPoint(n, -2, 0, 1);
  EXPECT_EQ(inside, 0);
  const sPoint beyond{9, -1, 1};
  NearestPointOnLine(&i, &j, 1, &beyond, &n, nullptr);
  ExpectPoint(n, 4, 0, 1);

  const sPoint origin{0, 0, 0};
  const sPoint behind{-3, 2, 0};
  NearestPointOnBearing(&origin, 0, 0, &behind, &n);
  ExpectPoint(n, -3, 0, 0);
  // The third argument 1 makes the bearing a ray from its origin, so a point behind it gets the
  // origin itself; with 0 the bearing runs both ways.
  NearestPointOnBearing(&origin, 0, 1, &behind, &n);
  ExpectPoint(n, 0, 0, 0);

  EXPECT_EQ(IsClosestPointWithinFiniteLine(&i, &j, &above), 1);
  EXPECT_EQ(IsClosestPointWithinFiniteLine(&i, &j, &before), 0);
  EXPECT_EQ(IsClosestPointWithinFiniteLine(&i, &j, &j), 1);
  // The result is 1 for the point before the start and 0 for the one past the end, so read it from
  // these cases and not from the function's name.
  EXPECT_EQ(IsPointAheadOfFiniteVectorLine(&i, &j, &before), 1);
  EXPECT_EQ(IsPointAheadOfFiniteVectorLine(&i, &j, &beyond), 0);
  // Left is as seen looking from the first point to the second, here towards positive y.
  EXPECT_EQ(PointOnLeftOfLine(&i, &j, &above), 1);
  EXPECT_EQ(PointOnLeftOfLine(&i, &j, &beyond), 0);

  double v = 0;
  const sPoint l0{0, 0, 0}, l1{2, 4, 0};
  EXPECT_EQ(XOnLineGivenY(&l0, &l1, 2, &v), 1);
  EXPECT_EQ(v, 1);
  // The line spans y from 0 to 4, so 5 is refused and not extrapolated.
  EXPECT_EQ(XOnLineGivenY(&l0, &l1, 5, &v), 0);
  EXPECT_EQ(YOnLineGivenX(&l0, &l1, 1.5, &v), 1);
  EXPECT_EQ(v, 3);
  EXPECT_EQ(YOnLineGivenX(&l0, &l1, -1, &v), 0);
}

// A bulge is the tangent of a quarter of the arc's included angle, so 1 or -1 is a half circle: on
// this chord of length 2, radius 1 about (1, 0). Positive runs counter-clockwise from start to
// end, which flag 1 reports. With force set, a clockwise arc has its end angles exchanged, so -1
// gives 0 to pi instead of pi to 0 and covers the same curve.
TEST(GeometryHelpersTest, BulgeArcs) {
  const sPoint s{0, 0, 0}, e{2, 0, 0};
  struct Case {
    double bulge;
    int32_t force;
    double start, end;
    int32_t flag;
  };
  for (const Case& c : {Case{1, 0, pi, 0, 1}, Case{-1, 0, pi, 0, 0}, Case{-1, 1, 0, pi, 1}, Case{1, 1, pi, 0, 1}}) {
    sPoint centre;
    double radius, start, end;
    int32_t flag = -1;
    CalcPLineBulgeArc(&s, &e, c.bulge, &centre, &radius, &start, &end, c.force, &flag);
    SCOPED_TRACE(testing::Message() << "bulge " << c.bulge << " force " << c.force);
    ExpectPoint(centre, 1, 0, 0);
    EXPECT_NEAR(radius, 1, 1e-12);
    EXPECT_NEAR(start, c.start, 1e-12);
    EXPECT_NEAR(end, c.end, 1e-12);
    EXPECT_EQ(flag, c.flag);
  }
  // A quarter arc (bulge tan(pi/8)) bows below the chord; its centre lies above.
  sPoint centre;
  double radius, start, end;
  // The included angle is 90 degrees, so the radius is 2 / (2 sin 45) = 1.414 and the centre is 1
  // from the chord. The flag's pointer may be null.
  CalcPLineBulgeArc(&s, &e, std::tan(pi / 8), &centre, &radius, &start, &end, 0, nullptr);
  ExpectPoint(centre, 1, 1, 0);
  EXPECT_NEAR(radius, std::sqrt(2.0), 1e-12);
}

// A picked line (0, 0) - (4, 0) - (4, 3) - (0, 3): the bearing of the segment
// nearest the pick point, by the distance to the segment, not its line.
TEST(GeometryHelpersTest, BearingOfTheClosestSegmentOfAPickedLine) {
  // Sized once and not grown afterwards, because the nodes point at each other inside the vector.
  std::vector<FollowPts> nodes(4);
  const sPoint corners[4] = {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}};
  for (size_t i = 0; i < nodes.size(); ++i) {
    nodes[i] = FollowPts{};
    nodes[i].Point = corners[i];
    nodes[i].Header.Next = i + 1 < nodes.size() ? &nodes[i + 1] : nullptr;
    nodes[i].Header.Previous = i > 0 ? &nodes[i - 1] : nullptr;
  }
  const sPoint base{0, 0, 0};
  // In the fourth case the pick (6, 0.5) is 0.5 from the first segment's line but about 2.06 from
  // the segment itself, against 2 from the second.
  const struct {
    const char* name;
    sPoint pick;
    double bearing;
  } cases[] = {
      {"below the first segment", {1, -1, 0}, 0},
      {"right of the second", {5, 2, 0}, pi / 2},
      {"above the third", {3, 3.5, 0}, pi},
      // On the line of the first segment beyond its end: the second segment is nearer.
      {"beyond the first segment's end, nearer the second", {6, 0.5, 0}, pi / 2},
      // Equally near the first and the second: the first wins.
      {"at the shared corner", {4, 0, 0}, 0},
  };
  for (const auto& c : cases) {
    double bearing = 99;
    EXPECT_EQ(CalcBearingOfClosestLineSegment(nodes.data(), &base, &c.pick, &bearing), 1) << c.name;
    EXPECT_NEAR(bearing, c.bearing, 1e-12) << c.name;
  }
  // A ring: the segment from the last node back to the first counts.
  nodes[3].Header.Next = &nodes[0];
  // The closing segment runs down from (0, 3) to (0, 0), hence -pi / 2. The walk has to stop on
  // coming back to the first node, as a ring has no null link to end it.
  const sPoint left{-1, 1.5, 0};
  double bearing = 99;
  EXPECT_EQ(CalcBearingOfClosestLineSegment(nodes.data(), &base, &left, &bearing), 1);
  EXPECT_NEAR(bearing, -pi / 2, 1e-12);
  // A single node has no segment: 0 and the bearing untouched.
  nodes[0].Header.Next = nullptr;
  // Set back to the marker, because the ring case above has overwritten it.
  bearing = 99;
  EXPECT_EQ(CalcBearingOfClosestLineSegment(nodes.data(), &base, &left, &bearing), 0);
  EXPECT_EQ(bearing, 99);
}

TEST(GeometryHelpersTest, BitFlags) {
  // One value is carried through the checks, 8, 0x38, 0x30, then 0x20, so each line depends on the
  // ones before it. The last argument sets the bits when 1 and clears them when 0.
  uint32_t value = 0;
  EXPECT_EQ(SetBit(&value, 3, 1), 8u);
  EXPECT_EQ(SetFlags(&value, 0x30, 1), 0x38u);
  EXPECT_EQ(SetBit(&value, 40, 1), 0x38u);  // no such bit
  EXPECT_EQ(SetBit(&value, -1, 1), 0x38u);
  EXPECT_TRUE(TestBit(value, 4));
  EXPECT_FALSE(TestBit(value, 0));
  // 0x38 and 0x11 share only 0x10: enough for TestFlags, which wants at least one of the bits, but
  // not for TestAllFlags.
  EXPECT_TRUE(TestFlags(value, 0x11));
  EXPECT_FALSE(TestAllFlags(value, 0x11));
  EXPECT_TRUE(TestAllFlags(value, 0x18));
  ClearBit(&value, 3);
  EXPECT_EQ(value, 0x30u);
  EXPECT_EQ(SetFlags(&value, 0x10, 0), 0x20u);
  EXPECT_EQ(GetBit(31), 0x80000000u);

  uint16_t shortValue = 0;
  EXPECT_EQ(SetShortBit(&shortValue, 15, 1), 0x8000u);
  // A bit number of 16 changes nothing in the value, whereas GetShortBit cuts its argument to 16
  // bits first: 0x10002 becomes 2 and gives 4.
  EXPECT_EQ(SetShortBit(&shortValue, 16, 1), 0x8000u);
  EXPECT_EQ(GetShortBit(0x10002), 4u);  // low 16 bits of the bit number
  EXPECT_TRUE(TestShortBit(0x18000u, 15));
  ClearShortFlags(&shortValue, 0x8000);
  EXPECT_EQ(shortValue, 0u);

  EXPECT_TRUE(LogicalNotEqual(0, 5));
  // Only zero or non-zero is compared, so 2 and 5 count as equal.
  EXPECT_FALSE(LogicalNotEqual(2, 5));
  EXPECT_EQ(fsign(-0.5), -1);
  EXPECT_EQ(fsign(0.0), 0);
  // Zero has no sign of its own here and agrees with a negative number.
  EXPECT_EQ(fsamesign(0.0, -2.0), 1);
  EXPECT_EQ(fsamesign(1.0, -2.0), 0);
  EXPECT_EQ(GeneralCodeSystemVersion(), 1);
}

}  // namespace

}  // namespace dwg_geometry_helpers_test
}  // namespace
