#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "EngineFixture.h"
#include "GeometryTestSupport.h"
#include "dwg/DWG_BulgeArcs.h"
#include "dwg/DWG_PolylineOffsetBoundary.h"
#include "dwg/DWG_PolylineOffsets.h"
#include "dwg/DWG_PolylineTools.h"
#include "dwg/DWG_Projections.h"
#include "dwg/DWG_Segments.h"
#include "lib_geom.h"

using namespace geometry_test;
using testing_support::EngineTest;

namespace {

const double kQuarter = std::tan(pi / 8.0);  // the bulge of a quarter circle

struct OffsetCase {
  const char* name;
  std::vector<V> source;
  double distance;
  std::vector<V> expected;
};

// ------------------------------------------------------------ the offset proper

TEST(PolylineOffsetsTest, OffsetsLieRightOfTravelWithMitresAndTrims) {
  // An arc of radius 20 (sweep 0.045) and a 0.085 straight that leaves its end
  // tangent by 0.0075 towards the centre, as a simplified kerb line comes out;
  // its mirror image, the same line walked the other way, and the straight
  // kinked away from the centre. The offset line crosses the offset circle
  // just beside the natural corner.
  const std::vector<V> arcThenKink = {
      {10.900291804, 17.147097541, 0.011250475}, {11.425638952, 16.416430931, 0}, {11.477069434, 16.349247499, 0}};
  const std::vector<V> arcThenKinkMirrored = {
      {-10.900291804, 17.147097541, -0.011250475}, {-11.425638952, 16.416430931, 0}, {-11.477069434, 16.349247499, 0}};
  const std::vector<V> arcThenKinkAway = {
      {10.900291804, 17.147097541, 0.011250475}, {11.425638952, 16.416430931, 0}, {11.476055935, 16.348483629, 0}};
  const std::vector<V> kinkThenArc = {
      {11.477069434, 16.349247499, 0}, {11.425638952, 16.416430931, -0.011250475}, {10.900291804, 17.147097541, 0}};
  // A straight, a flat arc, a 0.1 straight kinked 0.0008 off the arc's end,
  // and a tangent arc of radius 20: the first arc's offset ends where the
  // offset line crosses it, not on past the short line's end.
  const std::vector<V> shortKinkBetweenArcs = {{7, 60, 0},
                                               {7, 39.5, 0.016890650},
                                               {7.415312439, 27.209353728, 0},
                                               {7.422212499, 27.108603508, 0.163046259},
                                               {12.271985207, 15.364658906, 0}};
  const std::vector<OffsetCase> cases = {
      {"straight, right", {{0, 0, 0}, {10, 0, 0}}, 5, {{0, -5, 0}, {10, -5, 0}}},
      {"straight, left", {{0, 0, 0}, {10, 0, 0}}, -5, {{0, 5, 0}, {10, 5, 0}}},
      {"right turn, inside: trimmed", {{0, 0, 0}, {10, 0, 0}, {10, -10, 0}}, 2, {{0, -2, 0}, {8, -2, 0}, {8, -10, 0}}},
      {"right turn, outside: mitre", {{0, 0, 0}, {10, 0, 0}, {10, -10, 0}}, -2, {{0, 2, 0}, {12, 2, 0}, {12, -10, 0}}},
      // A sharp outside corner is mitred however far its point reaches.
      {"sharp corner, no mitre limit",
       {{0, 0, 0}, {10, 0, 0}, {0, 1, 0}},
       1,
       {{0, -1, 0}, {20 + std::sqrt(101.0), -1, 0}, {1 / std::sqrt(101.0), 1 + 10 / std::sqrt(101.0), 0}}},
      // Vertices closer than 1e-4 are one: the corner, and the end.
      {"near-duplicate corner", {{0, 0, 0}, {10, 0, 0}, {10, 0.00002, 0}, {10, -10, 0}}, 2,
       {{0, -2, 0}, {8, -2, 0}, {8, -10, 0}}},
      {"near-duplicate end", {{0, 0, 0}, {10, 0, 0}, {10, 0.00002, 0}}, 5, {{0, -5, 0}, {10, -5, 0}}},
      // 1e-4 apart they are two: the short segment north turns the offset.
      {"a last vertex 0.99e-4 on", {{0, 0, 0}, {10, 0, 0}, {10, 0.000099, 0}}, 5, {{0, -5, 0}, {10, -4.999901, 0}}},
      {"a last vertex 1e-4 on", {{0, 0, 0}, {10, 0, 0}, {10, 0.0001, 0}}, 5,
       {{0, -5, 0}, {15, -5, 0}, {15, 0.0001, 0}}},
      // A straight run through a middle vertex stays straight.
      {"collinear middle", {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}}, 1, {{0, -1, 0}, {5, -1, 0}, {10, -1, 0}}},
      // Two quarters of the circle of radius 10 about the origin: the offset
      // circles are one, and they meet on it beside the vertex.
      {"two arcs of one circle, outside", {{10, 0, kQuarter}, {0, 10, kQuarter}, {-10, 0, 0}}, 2,
       {{12, 0, kQuarter}, {0, 12, kQuarter}, {-12, 0, 0}}},
      {"two arcs of one circle, inside", {{10, 0, kQuarter}, {0, 10, kQuarter}, {-10, 0, 0}}, -2,
       {{8, 0, kQuarter}, {0, 8, kQuarter}, {-8, 0, 0}}},
      // An anticlockwise quarter about (15, 0) into (10, 0), then west: 3 to
      // the left the offset circle (radius 2) misses the line y = -3, and a
      // join of radius 3 about (10, 0) runs from where it touches the circle,
      // (13, 0), to where it touches the line, (10, -3).
      {"arc, then a kinked straight: a round join", {{15, 5, kQuarter}, {10, 0, 0}, {0, 0, 0}}, -3,
       {{15, 2, kQuarter}, {13, 0, -kQuarter}, {10, -3, 0}, {0, -3, 0}}},
      {"arc, then a short slightly kinked straight, 1", arcThenKink, 1,
       {{10.075443340, 16.581743659, 0.011295668}, {10.629342737, 15.811512706, 0}, {10.683024899, 15.741387913, 0}}},
      {"arc, then a short slightly kinked straight, 0.5", arcThenKink, 0.5,
       {{10.487867572, 16.864420600, 0.011273485}, {11.027483979, 16.113980787, 0}, {11.080047166, 16.045317706, 0}}},
      {"arc, then a short slightly kinked straight, 2", arcThenKink, 2,
       {{9.250594876, 16.016389777, 0.011337744}, {9.833099525, 15.206525242, 0}, {9.888980364, 15.133528327, 0}}},
      {"arc, then a short slightly kinked straight, -1", arcThenKink, -1,
       {{11.725140268, 17.712451423, 0.011201759}, {12.221992200, 17.021274655, 0}, {12.271113969, 16.957107085, 0}}},
      {"arc, then a short slightly kinked straight, -0.5", arcThenKink, -0.5,
       {{11.312716036, 17.429774482, 0.011226586}, {11.823808175, 16.718862460, 0}, {11.874091702, 16.653177292, 0}}},
      {"arc, then a short slightly kinked straight, -2", arcThenKink, -2,
       {{12.549988732, 18.277805305, 0.011149038}, {13.018407047, 17.626037912, 0}, {13.065158504, 17.564966671, 0}}},
      {"mirrored arc and kinked straight, 1", arcThenKinkMirrored, 1,
       {{-11.725140268, 17.712451423, -0.011201759}, {-12.221992200, 17.021274655, 0}, {-12.271113969, 16.957107085, 0}}},
      {"mirrored arc and kinked straight, -1", arcThenKinkMirrored, -1,
       {{-10.075443340, 16.581743659, -0.011295668}, {-10.629342737, 15.811512706, 0}, {-10.683024899, 15.741387913, 0}}},
      {"arc, then a short straight kinked away from the centre, 1", arcThenKinkAway, 1,
       {{10.075443340, 16.581743659, 0.011205282}, {10.624773505, 15.817575141, 0}, {10.672983181, 15.752602642, 0}}},
      {"arc, then a short straight kinked away from the centre, -1", arcThenKinkAway, -1,
       {{11.725140268, 17.712451423, 0.011299191}, {12.226448490, 17.015362070, 0}, {12.279128689, 16.944364616, 0}}},
      {"short kinked straight between arcs, inside", shortKinkBetweenArcs, -1,
       {{8, 60, 0},
        {8, 39.499999170, 0.016890081},
        {8.413003620, 27.277268945, 0},
        {8.419875507, 27.176930101, 0.163046257},
        {13.027159563, 16.020182889, 0}}},
      {"short kinked straight between arcs, outside", shortKinkBetweenArcs, 1,
       {{6, 60, 0},
        {6, 39.499999170, 0.016891212},
        {6.417621335, 27.141437383, 0},
        {6.424549512, 27.040276612, 0.163046257},
        {11.516810851, 14.709134923, 0}}},
      {"short slightly kinked straight, then an arc, 1", kinkThenArc, 1,
       {{12.271113969, 16.957107085, 0}, {12.221992200, 17.021274655, -0.011201759}, {11.725140268, 17.712451423, 0}}},
      {"short slightly kinked straight, then an arc, -1", kinkThenArc, -1,
       {{10.683024899, 15.741387913, 0}, {10.629342737, 15.811512706, -0.011295668}, {10.075443340, 16.581743659, 0}}},
      // Sharp corners after a short first segment, the fourth corner turning
      // by 0.0033 degrees: the first offset piece runs backwards and goes,
      // the rest are the mitres and trims of the offset lines.
      {"sharp corners after a short first segment",
       {{36.40095953466647, 2.6423587591007891, 0},
        {37.107189553994026, 2.8287132430933459, 0},
        {38.4633976493514, 5.0227435549303863, 0},
        {49.42241806384331, 8.2188148167427535, 0},
        {50.894818892336446, 10.790522915512998, 0},
        {52.913209875729173, 14.316339923325781, 0}},
       -2.1567322630019565,
       {{35.725025025, 4.694552349, 0},
        {37.064377813, 6.861314681, 0},
        {47.983141334, 10.045645486, 0},
        {49.023114798, 11.862072188, 0},
        {51.041474478, 15.387834513, 0}}},
      // The inside corner's trim lies behind the first offset point and the
      // next piece runs backwards too: the first vertex goes as a reversed
      // end, and nothing before the backward run is there to cut it off, so
      // the offset starts at the trim, not at the first point's offset
      // (7.706786, -3.502725).
      {"a backward run from the start",
       {{6.2634878033671129, -2.8871632979278576, 0},
        {6.9112076803995919, -1.3684638313060606, 0},
        {7.7528577109112664, -1.9297881343188559, 0},
        {10.88845057615341, -1.0272116875531545, 0}},
       1.5690838523829864,
       {{7.613024505, -3.722564798, 0}, {7.487623341, -3.638930605, 0}, {11.322485773, -2.535070296, 0}}},
  };
  for (const OffsetCase& c : cases) {
    Poly source;
    for (const V& v : c.source) source.Add(v.x, v.y, 3.0, v.bulge);
    Poly offset;
    EXPECT_TRUE(CreateOffsetsPline(&offset, &source, c.distance, false, false, false)) << c.name;
    EXPECT_TRUE(SamePolyline(offset, c.expected, 1e-4)) << c.name;
    for (const sPLineVertex* v = offset.FirstVertex; v; v = v->Next) EXPECT_EQ(v->z, 0.0) << c.name;
  }
}

TEST(PolylineOffsetsTest, AUTurnCannotBeOffsetUnlessItsTipIsRemoved) {
  Poly source({{0, 0, 0}, {10, 0, 0}, {5, 0, 0}});
  Poly offset;
  EXPECT_FALSE(CreateOffsetsPline(&offset, &source, 2, false, false, false));
  Poly cleaned;
  EXPECT_TRUE(CreateOffsetsPline(&cleaned, &source, 2, false, false, true));
  EXPECT_TRUE(SamePolyline(cleaned, {{0, -2, 0}, {5, -2, 0}}));
  EXPECT_EQ(source.Vertexes(), 3);  // the spikes go from a copy
}

TEST(PolylineOffsetsTest, ATangentArcKeepsItsCentreWithoutAnExtraVertex) {
  // East along y = 0, then counter-clockwise about (10, 10) to (20, 10).
  Poly source({{0, 0, 0}, {10, 0, kQuarter}, {20, 10, 0}});
  for (const double d : {3.0, -3.0}) {
    Poly offset;
    ASSERT_TRUE(CreateOffsetsPline(&offset, &source, d, false, false, false)) << d;
    const double r = 10.0 + d;  // away from the centre on the right
    EXPECT_TRUE(SamePolyline(offset, {{0, -d, 0}, {10, 10 - r, kQuarter}, {10 + r, 10, 0}}, 1e-9)) << d;
  }
}

TEST(PolylineOffsetsTest, AKinkNextToAnArcGetsOneRoundJoin) {
  // East to (10, 0), then a clockwise quarter about (15, 0) leaving northwards:
  // 3 to the right, the offset line y = -3 misses the offset circle of radius 2.
  // The source's levels take no part in the plan geometry.
  for (const double level : {0.0, 7.0}) {
    Poly source;
    source.Add(0.0, 0.0, level);
    source.Add(10.0, 0.0, level, -kQuarter);
    source.Add(15.0, 5.0, level);
    Poly offset;
    ASSERT_TRUE(CreateOffsetsPline(&offset, &source, 3, false, false, false)) << level;
    // The join: radius 3 about the source vertex, from the offset line's end
    // to where it touches the offset circle.
    EXPECT_TRUE(SamePolyline(offset, {{0, -3, 0}, {10, -3, kQuarter}, {13, 0, -kQuarter}, {15, 2, 0}}, 1e-9))
        << level;
  }
}

TEST(PolylineOffsetsTest, AnArcOffsetPastItsCentreFailsKeepingThePartBuilt) {
  // A counter-clockwise quarter of radius 10 about (0, 10), then straight on.
  Poly source({{0, 0, kQuarter}, {10, 10, 0}, {10, 20, 0}});
  Poly offset;
  EXPECT_FALSE(CreateOffsetsPline(&offset, &source, -12, false, false, false));
  EXPECT_EQ(offset.Vertexes(), 2);  // the first point and the end point
  // The same arc as the whole polyline: no corner fails, but the end arc does.
  Poly arc({{0, 0, kQuarter}, {10, 10, 0}});
  Poly arcOffset;
  EXPECT_FALSE(CreateOffsetsPline(&arcOffset, &arc, -12, false, false, false));
  Poly fine;
  EXPECT_TRUE(CreateOffsetsPline(&fine, &arc, -4, false, false, false));
  EXPECT_TRUE(SamePolyline(fine, {{0, 4, kQuarter}, {6, 10, 0}}, 1e-9));
}

TEST(PolylineOffsetsTest, AnOffsetArcTurnedTheLongWayRoundEndsTheWalk) {
  // A clockwise arc of 20 degrees on the circle of radius 10 about the
  // origin, entered and left at sharp kinks: 12 to its left the corners fall
  // so that the offset arc between them would run nearly the whole circle.
  const double degree = pi / 180.0;
  const sPoint A = P(10 * std::cos(10 * degree), 10 * std::sin(10 * degree));
  const sPoint B = P(10 * std::cos(-10 * degree), 10 * std::sin(-10 * degree));
  Poly source({{A.x - 10 * std::cos(-170 * degree), A.y - 10 * std::sin(-170 * degree), 0},
               {A.x, A.y, std::tan(-5 * degree)},
               {B.x, B.y, 0},
               {B.x + 10 * std::cos(-130 * degree), B.y + 10 * std::sin(-130 * degree), 0}});
  sOffsetCorner atA{};
  ASSERT_TRUE(OffsetVertexJoin(source.At(0), source.At(1), -12, &atA));
  Poly offset;
  EXPECT_FALSE(CreateOffsetsPline(&offset, &source, -12, false, false, false));
  // What was built stays: the first point, the corner at the arc's start,
  // and the end point; the corner at its end was never appended.
  ASSERT_EQ(offset.Vertexes(), 3);
  EXPECT_TRUE(Near(offset.At(1)->Point, atA.P));
}

TEST(PolylineOffsetsTest, TheLoopOfAShortInsideSegmentIsCutAtTheCrossing) {
  // Two long legs joined by a short top, offset 3 inside: the top's offset
  // runs backwards and the legs' offsets cross below it.
  Poly source({{0, 0, 0}, {10, 10, 0}, {11, 10, 0}, {21, 0, 0}, {31, 0, 0}});
  const double h = 3.0 / std::sqrt(2.0), w = 3.0 * std::sqrt(2.0);
  Poly kept;
  ASSERT_TRUE(CreateOffsetsPline(&kept, &source, 3, false, false, false));
  EXPECT_TRUE(SamePolyline(kept, {{h, -h, 0}, {7 + w, 7, 0}, {14 - w, 7, 0}, {24 - w, -3, 0}, {31, -3, 0}}, 1e-9));
  Poly cut;
  ASSERT_TRUE(CreateOffsetsPline(&cut, &source, 3, true, false, false));
  EXPECT_TRUE(SamePolyline(cut, {{h, -h, 0}, {10.5, 10.5 - w, 0}, {24 - w, -3, 0}, {31, -3, 0}}, 1e-9));
}

TEST(PolylineOffsetsTest, ClosedSquares) {
  // Closed by its flag: the corners at the last and first vertex close it.
  Poly flagged({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, true);
  Poly outside;
  ASSERT_TRUE(CreateOffsetsPline(&outside, &flagged, 1, false, false, false));
  EXPECT_TRUE(SamePolyline(outside, {{-1, -1, 0}, {11, -1, 0}, {11, 11, 0}, {-1, 11, 0}}));
  EXPECT_EQ(outside.Closed, 1);

  // Closed by repeating the first point: the repeat closes it as the flag
  // does, and the offset repeats its own first point.
  Poly repeated({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}});
  Poly repeatClosed;
  ASSERT_TRUE(CreateOffsetsPline(&repeatClosed, &repeated, 1, false, false, false));
  EXPECT_TRUE(SamePolyline(repeatClosed, {{-1, -1, 0}, {11, -1, 0}, {11, 11, 0}, {-1, 11, 0}, {-1, -1, 0}}));
  EXPECT_EQ(repeatClosed.Closed, 1);
  Poly inside;
  ASSERT_TRUE(CreateOffsetsPline(&inside, &repeated, -1, false, false, false));
  EXPECT_TRUE(SamePolyline(inside, {{1, 1, 0}, {9, 1, 0}, {9, 9, 0}, {1, 9, 0}, {1, 1, 0}}));
}

TEST(PolylineOffsetsTest, ARingClosedByARepeatIsOffsetAsTheFlaggedOne) {
  const double q = kQuarter;
  struct Case {
    const char* name;
    std::vector<V> ring;  // without the repeat
    double distance;
  } cases[] = {
      // Clockwise, inward: no spur may stay inside the band.
      {"clockwise square inward", {{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}}, 1},
      {"circle of two half arcs", {{0, 0, 1}, {10, 0, 1}}, 1},
      {"rounded rectangle started mid-edge",
       {{5, 0, 0}, {9, 0, q}, {10, 1, 0}, {10, 5, q}, {9, 6, 0}, {1, 6, q}, {0, 5, 0}, {0, 1, q}, {1, 0, 0}},
       -0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Poly flagged, repeated;
    for (const V& v : c.ring) flagged.Add(v.x, v.y, 0.0, v.bulge), repeated.Add(v.x, v.y, 0.0, v.bulge);
    flagged.Closed = 1;
    repeated.Add(c.ring.front().x, c.ring.front().y);
    Poly fromFlag, fromRepeat;
    ASSERT_TRUE(CreateOffsetsPline(&fromFlag, &flagged, c.distance, true, false, false));
    ASSERT_TRUE(CreateOffsetsPline(&fromRepeat, &repeated, c.distance, true, false, false));
    // The same ring, closed the way its source was.
    std::vector<V> expected = PolylineVertices(fromFlag);
    expected.push_back({expected.front().x, expected.front().y, 0});
    EXPECT_TRUE(SamePolyline(fromRepeat, expected, 1e-9));
  }
  // The square's inward offset is the square of side 8, nothing more.
  Poly square({{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}, {0, 0, 0}}), inside;
  ASSERT_TRUE(CreateOffsetsPline(&inside, &square, 1, true, false, false));  // right of clockwise: inside
  EXPECT_TRUE(SamePolyline(inside, {{1, 1, 0}, {1, 9, 0}, {9, 9, 0}, {9, 1, 0}, {1, 1, 0}}));
}

TEST(PolylineOffsetsTest, AnInwardOffsetPastTheInradiusFails) {
  Poly quad({{40.640, -13.898, 0}, {36.961, -6.071, 0}, {35.468, -4.865, 0}, {34.154, -1.886, 0}}, true);
  Poly collapsed;
  double area = 0.0;
  ASSERT_TRUE(PolylineSignedArea(&quad, &area));
  EXPECT_FALSE(CreateOffsetsPline(&collapsed, &quad, area > 0 ? 2.3654 : -2.3654, true, false, false));
  // A thin triangle closed by a repeat, as the flagged one.
  Poly thin({{0, 0, 0}, {10, 0, 0}, {5, 2, 0}, {0, 0, 0}}), flaggedThin({{0, 0, 0}, {10, 0, 0}, {5, 2, 0}}, true);
  Poly a, b;
  EXPECT_FALSE(CreateOffsetsPline(&a, &thin, -1.5, true, false, false));
  EXPECT_FALSE(CreateOffsetsPline(&b, &flaggedThin, -1.5, true, false, false));
  // Short of the inradius it is a smaller triangle.
  Poly fine;
  EXPECT_TRUE(CreateOffsetsPline(&fine, &flaggedThin, -0.5, true, false, false));
}

TEST(PolylineOffsetsTest, AFirstArcMeetingTheClosingSegmentAtACorner) {
  // The ring starts on an arc; its corner with the closing segment moves the
  // first vertex, and the arc is re-cut from there.
  Poly ring({{0, 0, -0.3}, {10, 0, 0}, {5, 8, 0}}, true);
  Poly inward;
  ASSERT_TRUE(CreateOffsetsPline(&inward, &ring, -1, true, false, false));
  EXPECT_NEAR(inward.FirstVertex->Bulge, -0.1232, 1e-4);
  // Its end lies on the offset circle, as does the moved first vertex.
  sPoint centre;
  double radius;
  ASSERT_TRUE(CircleFromsPLineSegmentEndPointsAndBulge(&ring.At(0)->Point, &ring.At(1)->Point, -0.3, &centre, &radius));
  const double offsetRadius = std::fabs(radius) + 1.0;
  EXPECT_NEAR(Distance2D(&inward.FirstVertex->Point, &centre), offsetRadius, 1e-9);
  EXPECT_NEAR(Distance2D(&inward.FirstVertex->Next->Point, &centre), offsetRadius, 1e-9);
  sPoint arcCentre;
  double arcRadius;
  ASSERT_TRUE(CircleFromsPLineSegmentEndPointsAndBulge(&inward.FirstVertex->Point, &inward.FirstVertex->Next->Point,
                                                       inward.FirstVertex->Bulge, &arcCentre, &arcRadius));
  EXPECT_TRUE(Near(arcCentre, centre, 1e-9));
  // Outward, the corner at the first vertex is rounded: the closing piece
  // ends on a join about the first vertex, and the arc starts where it ends.
  Poly outward;
  ASSERT_TRUE(CreateOffsetsPline(&outward, &ring, 1, true, false, false));
  EXPECT_NEAR(Distance2D(&outward.LastVertex->Point, &ring.FirstVertex->Point), 1.0, 1e-9);
  EXPECT_NEAR(Distance2D(&outward.FirstVertex->Point, &ring.FirstVertex->Point), 1.0, 1e-9);
  EXPECT_NEAR(std::fabs(Distance2D(&outward.FirstVertex->Point, &centre) - std::fabs(radius)), 1.0, 1e-9);
}

TEST(PolylineOffsetsTest, AShortInsideSegmentBeforeTheEndLeavesNoLoop) {
  // The middle segment's offset runs backwards next to the last segment.
  Poly source({{0, 0, 0}, {10, 10, 0}, {11, 10, 0}, {21, 0, 0}});
  Poly offset;
  ASSERT_TRUE(CreateOffsetsPline(&offset, &source, 3, true, false, false));
  const double h = 3.0 / std::sqrt(2.0), w = 3.0 * std::sqrt(2.0);
  EXPECT_TRUE(SamePolyline(offset, {{h, -h, 0}, {10.5, 10.5 - w, 0}, {21 - h, -h, 0}}, 1e-9));
  // Where the piece after a backward one starts past the line of the piece
  // before, the two are run on until they meet.
  Poly notch({{35.227, -12.882, 0}, {41.114, -10.952, 0}, {41.665, -11.859, 0}, {45.213, -5.711, 0}});
  Poly cut;
  ASSERT_TRUE(CreateOffsetsPline(&cut, &notch, -2.0763, true, false, false));
  ASSERT_EQ(cut.Vertexes(), 3);
  for (const sPLineVertex* v = cut.FirstVertex; v; v = v->Next) {
    double nearest = 1e300;
    for (const sPLineVertex* s = notch.FirstVertex; s->Next; s = s->Next) {
      const sPoint line[2] = {s->Point, s->Next->Point};
      sPoint foot;
      double d = 0.0;
      if (ProjectedPointOntoFiniteLineDistance(line, &v->Point, &foot, &d)) nearest = std::fmin(nearest, d);
      nearest = std::fmin(nearest, std::fmin(Distance2D(&v->Point, &s->Point), Distance2D(&v->Point, &s->Next->Point)));
    }
    EXPECT_GE(nearest, 2.0763 - 1e-9);
  }
}

// Vertices closer than 1e-4 are one vertex: of the two segments that meet
// there, the one of no length goes, and the other keeps its arc (or its
// straightness), whichever of the two vertices carries it.
TEST(PolylineOffsetsTest, RepeatedVerticesKeepTheArcOfTheSegmentThatHasALength) {
  // A clockwise square whose top dips in as an arc of bulge 0.2 about
  // (5, 22), radius 13. Offset 1 outwards the top is the arc of radius 12
  // about the same centre, from x = -1 to x = 11: at y = 22 - sqrt(108),
  // turning 60 degrees (bulge tan 15 degrees).
  const double top = 22.0 - std::sqrt(108.0), b = std::tan(pi / 12.0);
  const std::vector<V> square = {{-1, -1, 0}, {-1, top, b}, {11, top, 0}, {11, -1, 0}};
  struct Row {
    const char* name;
    std::vector<V> source;
    bool closed;
    std::vector<V> expected;
  } rows[] = {
      {"ring, no repeat", {{0, 0, 0}, {0, 10, 0.2}, {10, 10, 0}, {10, 0, 0}}, true, square},
      {"ring, the arc on the second of two", {{0, 0, 0}, {0, 10, 0}, {0, 10, 0.2}, {10, 10, 0}, {10, 0, 0}}, true,
       square},
      {"ring, the segment of no length bulging", {{0, 0, 0}, {0, 10, 0.7}, {0, 10, 0.2}, {10, 10, 0}, {10, 0, 0}},
       true, square},
      {"ring, a near-repeat 5e-5 down the left edge",
       {{0, 0, 0}, {0, 9.99995, 0}, {0, 10, 0.2}, {10, 10, 0}, {10, 0, 0}}, true, square},
      {"open, a straight segment after a repeat with a bulge", {{0, 0, 0}, {0, 10, 0.4}, {0, 10, 0}, {10, 10, 0}},
       false, {{-1, 0, 0}, {-1, 11, 0}, {10, 11, 0}}},
      {"open, a near-repeat 5e-5 along the top", {{0, 0, 0}, {0, 10, 0.4}, {0.00005, 10, 0}, {10, 10, 0}}, false,
       {{-1, 0, 0}, {-1, 11, 0}, {10, 11, 0}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Poly source;
    for (const V& v : row.source) source.Add(v.x, v.y, 0.0, v.bulge);
    source.Closed = row.closed ? 1 : 0;
    Poly offset;
    ASSERT_TRUE(CreateOffsetsPline(&offset, &source, -1, true, false, false));
    EXPECT_TRUE(SamePolyline(offset, row.expected, 1e-9));
  }
}

// The offset of a polyline with sharp kinks keeps its distance from every
// part of the source: where the walk would cut a loop wrongly, or where the
// closing corners of a ring swallow a piece, it is the boundary of the region
// the source sweeps. GEOS's offsets of these sources (mitred) are given.
TEST(PolylineOffsetsTest, SharpKinksKeepTheDistance) {
  struct Row {
    const char* name;
    std::vector<V> source;
    bool closed;
    double distance;
    std::vector<V> expected;
  } rows[] = {
      {"a notch narrower than the distance, left",
       {{24.86996490168508, 1.9741981829879016, 0},
        {29.410642830011732, 2.0857485082745284, 0},
        {30.239696739731325, -0.86406744637267252, 0},
        {30.708413471638863, 0.735262082934238, 0},
        {33.795384902641892, 0.26201747652167962, 0}},
       false,
       -2.2267644012714762,
       {{24.8153, 4.20029, 0}, {31.0861, 4.35435, 0}, {31.5044, 2.86602, 0}, {34.1328, 2.46307, 0}}},
      {"another, shallower",
       {{37.749958353614787, 3.3953105019894609, 0},
        {40.934441783380862, 3.307264613496359, 0},
        {42.044965670843276, -0.098978811049829751, 0},
        {43.123175808404696, 2.7008151178663957, 0},
        {44.560607902790537, 2.5609453872248897, 0}},
       false,
       -1.8067451509521897,
       {{37.7999, 5.20137, 0}, {42.2574, 5.07812, 0}, {42.4183, 4.58468, 0}, {44.7356, 4.3592, 0}}},
      // Inward the short closing edge's offset is swallowed by its
      // neighbours': the offset is a triangle.
      {"a ring's closing edge swallowed",
       {{45.741272344959192, -11.285687135340119, 0},
        {6.6109484354040458, -58.420155111370121, 0},
        {-0.42392283770927175, -53.373639558953428, 0},
        {51.266939010667478, -0.98488403816437553, 0}},
       true,
       2.2876485148932071,
       {{34.5503, -21.1843, 0}, {6.21237, -55.3188, 0}, {3.08447, -53.075, 0}}},
      // A backward run from the start: the boundary starts where the last
      // piece's line comes within the distance of the first vertex; the first
      // point's offset lies inside the region the source sweeps.
      {"a backward run from the start",
       {{6.2634878033671129, -2.8871632979278576, 0},
        {6.9112076803995919, -1.3684638313060606, 0},
        {7.7528577109112664, -1.9297881343188559, 0},
        {10.88845057615341, -1.0272116875531545, 0}},
       false,
       1.5690838523829864,
       {{7.667827528, -3.587059057, 0}, {11.322485773, -2.535070296, 0}}},
      // Sharp corners after a short first segment: the first point's offset
      // lies within the distance of the second segment, and the second
      // segment's offset line leaves the circle of the distance about the
      // first vertex at (35.721824, 4.689373), 0.006 before it meets the
      // first segment's offset line. From there the mitres and trims of the
      // offset lines; the fourth corner turns by 0.0033 degrees, and the
      // offsets either side overhang their crossing there by 6e-5.
      {"sharp corners after a short first segment",
       {{36.40095953466647, 2.6423587591007891, 0},
        {37.107189553994026, 2.8287132430933459, 0},
        {38.4633976493514, 5.0227435549303863, 0},
        {49.42241806384331, 8.2188148167427535, 0},
        {50.894818892336446, 10.790522915512998, 0},
        {52.913209875729173, 14.316339923325781, 0}},
       false,
       -2.1567322630019565,
       {{35.721823672, 4.689373301, 0},
        {37.064377813, 6.861314681, 0},
        {47.983141334, 10.045645486, 0},
        {49.023114798, 11.862072188, 0},
        {51.041474478, 15.387834513, 0}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Poly source;
    for (const V& v : row.source) source.Add(v.x, v.y, 0.0, v.bulge);
    source.Closed = row.closed ? 1 : 0;
    Poly offset;
    ASSERT_TRUE(CreateOffsetsPline(&offset, &source, row.distance, true, false, false));
    EXPECT_TRUE(SamePolyline(offset, row.expected, 1e-4));
    EXPECT_EQ(offset.Closed, row.closed ? 1 : 0);
    // No point of it, at its vertices or between them, nearer the source.
    const double d = std::fabs(row.distance);
    for (const sPLineVertex* v = offset.FirstVertex; v; v = v->Next) {
      const sPLineVertex* w = v->Next ? v->Next : (row.closed ? offset.FirstVertex : nullptr);
      for (int32_t k = 0; k < (w ? 16 : 1); ++k) {
        const sPoint p = w ? P(v->x + (w->x - v->x) * k / 16.0, v->y + (w->y - v->y) * k / 16.0) : v->Point;
        double nearest = 1e300;
        const int32_t n = source.Vertexes();
        for (int32_t i = 0; i < (row.closed ? n : n - 1); ++i) {
          const sPoint line[2] = {source.At(i)->Point, source.At((i + 1) % n)->Point};
          sPoint foot;
          double along = 0.0;
          if (ProjectedPointOntoFiniteLineDistance(line, &p, &foot, &along)) nearest = std::fmin(nearest, along);
          nearest = std::fmin(nearest, std::fmin(Distance2D(&p, &line[0]), Distance2D(&p, &line[1])));
        }
        EXPECT_GE(nearest, d - 1e-9 * 60) << p.x << ", " << p.y;
      }
    }
  }
}

// Where a shape stands decides nothing: a ring with arcs, from a survey far
// from the origin, and the same ring moved near it by whole metres. Its
// offset outward is a closed ring of 18 vertices (a round join where the
// closing segment meets the first one), at the distance from the source's
// lines, circles and corners, and the same ring in both places.
TEST(PolylineOffsetsTest, ARingOffsetsAlikeWhereverItStands) {
  const std::vector<V> filed = {{-1576149.2504974685, -4491866.7763665952, 0},
                                {-1576150.0355037346, -4491866.3012009058, 0},
                                {-1576150.1519971618, -4491865.4893536391, 0.032205276516732662},
                                {-1576150.7774941921, -4491864.887046583, 0.12892754093507697},
                                {-1576151.6191072033, -4491865.3487104867, -0.060005668576066901},
                                {-1576151.8949965928, -4491865.1639112411, 0},
                                {-1576152.975066355, -4491865.2221754007, 0},
                                {-1576152.9286934955, -4491865.9509494118, 0},
                                {-1576153.642234114, -4491866.485196976, 0},
                                {-1576153.9775819199, -4491867.0258899787, 0},
                                {-1576152.9494128386, -4491867.9413530296, -0.13131732199471927},
                                {-1576153.0319604117, -4491868.4958875226, -0.23886378553031071},
                                {-1576151.9445259064, -4491868.7148570316, 0},
                                {-1576151.2629194381, -4491868.7365569733, 0.29200359029169703},
                                {-1576150.5386121422, -4491869.0340804588, 0.023702635047010423},
                                {-1576150.2109653188, -4491868.4414672107, -0.11655021718315309},
                                {-1576149.8097372674, -4491867.530201667, 0}};
  const double d = 0.28393392425226133;
  struct Place {
    const char* name;
    double dx, dy;
  } places[] = {{"where it was surveyed", 0, 0}, {"near the origin", 1576150, 4491867}};
  // The mitres of its straight corners, near the origin: at the first
  // vertex (between the closing segment and the first), the second, and the
  // seventh to the tenth, the first, second and seventh to tenth of the offset.
  const struct {
    int32_t index;
    double x, y;
  } mitres[] = {{0, 1.163399648, 0.304998763},   {1, 0.226467466, 0.872125480},  {6, -3.276632727, 2.045903412},
                {7, -3.221807064, 1.184289125},  {8, -3.855291418, 0.709981896}, {9, -4.344731398, -0.079159311}};
  std::vector<V> offsets[2];
  for (int i = 0; i < 2; ++i) {
    const Place& place = places[i];
    SCOPED_TRACE(place.name);
    Poly source;
    for (const V& v : filed) source.Add(v.x + place.dx, v.y + place.dy, 0.0, v.bulge);
    source.Closed = 1;
    Poly offset;
    ASSERT_TRUE(CreateOffsetsPline(&offset, &source, d, false, false, false));
    EXPECT_EQ(offset.Closed, 1);
    EXPECT_EQ(offset.Vertexes(), 18);
    for (const V& v : PolylineVertices(offset)) offsets[i].push_back({v.x - place.dx, v.y - place.dy, v.bulge});
    // It has no loop: with loops removed it is the same ring, in both places
    // (the corner where an arc runs on to meet the next line bounds it).
    Poly withoutLoops;
    ASSERT_TRUE(CreateOffsetsPline(&withoutLoops, &source, d, true, false, false));
    EXPECT_EQ(withoutLoops.Closed, 1);
    ASSERT_EQ(withoutLoops.Vertexes(), 18);
    for (int32_t k = 0; k < 18; ++k) {
      EXPECT_NEAR(withoutLoops.At(k)->x, offset.At(k)->x, 1e-6) << k;
      EXPECT_NEAR(withoutLoops.At(k)->y, offset.At(k)->y, 1e-6) << k;
      EXPECT_NEAR(withoutLoops.At(k)->Bulge, offset.At(k)->Bulge, 1e-6) << k;
    }
    for (const auto& mitre : mitres) {
      EXPECT_NEAR(withoutLoops.At(mitre.index)->x - place.dx + places[1].dx, mitre.x, 1e-6) << mitre.index;
      EXPECT_NEAR(withoutLoops.At(mitre.index)->y - place.dy + places[1].dy, mitre.y, 1e-6) << mitre.index;
    }
  }
  ASSERT_EQ(offsets[0].size(), offsets[1].size());
  for (size_t k = 0; k < offsets[0].size(); ++k) {
    EXPECT_NEAR(offsets[0][k].x, offsets[1][k].x, 1e-6) << k;
    EXPECT_NEAR(offsets[0][k].y, offsets[1][k].y, 1e-6) << k;
    EXPECT_NEAR(offsets[0][k].bulge, offsets[1][k].bulge, 1e-6) << k;
  }
}

// Where the offset runs round the outside of a convex stretch, a mitre that
// reaches past a short segment beside it (a joint of two densified curves a
// hair apart, a corner between straight runs of short pieces) crosses
// nothing: the walk's offset is the boundary of the swept region, vertex for
// vertex. So is it where pieces that keep straight on from their neighbours
// run backwards at an inside corner and go.
TEST(PolylineOffsetsTest, MitresRoundAConvexStretchGiveTheBoundary) {
  struct Row {
    const char* name;
    std::vector<V> source;
    double distance;
  };
  // Points on a circle about the origin, counter-clockwise, the one at the
  // middle split into two a hair apart along its tangent.
  auto joint = [](double radius, double hair) {
    std::vector<V> points;
    for (int32_t k = 0; k <= 40; ++k) {
      const double a = 0.3 + k * 0.02;
      const sPoint tangent = P(-std::sin(a), std::cos(a));
      for (double side : k == 20 ? std::vector<double>{-hair, hair} : std::vector<double>{0.0})
        points.push_back({radius * std::cos(a) + side * tangent.x, radius * std::sin(a) + side * tangent.y, 0});
    }
    return points;
  };
  // Westwards in pieces of 0.3, a 46 degree turn to the right, westwards again.
  auto corner = [] {
    std::vector<V> points;
    for (int32_t k = 0; k <= 20; ++k) points.push_back({95.0 - 0.3 * k, 8, 0});
    for (int32_t k = 1; k <= 15; ++k) points.push_back({89.0 - 0.3 * k, 8 + 0.3 * k * std::tan(46 * pi / 180), 0});
    const V turn = points.back();
    for (int32_t k = 1; k <= 20; ++k) points.push_back({turn.x - 0.3 * k, turn.y, 0});
    return points;
  };
  // Eastwards in pieces of 0.3, then a 59 degree turn to the left and a last
  // piece of 0.3: the mitre at the turn reaches 0.85, past the line's end.
  auto endCorner = [] {
    std::vector<V> points;
    for (int32_t k = 0; k <= 20; ++k) points.push_back({10.0 + 0.3 * k, -4, 0});
    const double a = 59 * pi / 180;
    points.push_back({16.0 + 0.3 * std::cos(a), -4 + 0.3 * std::sin(a), 0});
    return points;
  };
  auto backwards = [](std::vector<V> points) {
    std::reverse(points.begin(), points.end());
    return points;
  };
  const Row rows[] = {
      {"a hair-short joint, outside", joint(27.5, 0.0013), 1.5},
      {"a mitre reaching past the line's end", endCorner(), 1.5},
      {"a mitre reaching past the line's start", backwards(endCorner()), -1.5},
      {"a hair-short joint, inside", joint(27.5, 0.0013), -1.5},
      {"a joint in internal units", joint(27.5e6, 1300), 1.5e6},
      {"straight runs meeting at a corner", corner(), 1.5},
      {"the same corner from the other side", corner(), -1.5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Poly source;
    for (const V& v : row.source) source.Add(v.x, v.y, 0.0, v.bulge);
    Poly offset, boundary;
    ASSERT_TRUE(CreateOffsetsPline(&offset, &source, row.distance, true, false, false));
    ASSERT_TRUE(OffsetBoundaryPline(&boundary, &source, row.distance));
    ASSERT_EQ(offset.Vertexes(), boundary.Vertexes());
    double scale = 0.0;
    for (const V& v : row.source) scale = std::fmax(scale, std::fmax(std::fabs(v.x), std::fabs(v.y)));
    for (int32_t i = 0; i < offset.Vertexes(); ++i) {
      EXPECT_NEAR(offset.At(i)->x, boundary.At(i)->x, 1e-12 * scale) << i;
      EXPECT_NEAR(offset.At(i)->y, boundary.At(i)->y, 1e-12 * scale) << i;
      EXPECT_NEAR(offset.At(i)->Bulge, boundary.At(i)->Bulge, 1e-12) << i;
    }
  }
}

// A long straight run in internal units cut into 2000 pieces by points on
// it, collinear but for rounding: the corners of near-parallel pieces are
// placed by rounding and must not pass for mitres that reach far. The
// offset keeps every vertex, all at the distance from the run.
TEST(PolylineOffsetsTest, AStraightRunCutByRoundingKeepsEveryVertex) {
  // Runs 112 and 289 once gave corners placed by rounding a whole piece away.
  for (int32_t row : {0, 1, 112, 289}) {
    const double ax = -1.9e7 + row * 12345.678, ay = 6.2e7 - row * 3456.7, angle = 0.3 + row * 0.01;
    const double bx = ax + 9e8 * std::cos(angle), by = ay + 9e8 * std::sin(angle);
    Poly source;
    const int32_t pieces = 2000;
    for (int32_t k = 0; k <= pieces; ++k)
      source.Add(ax + (bx - ax) * k / pieces, ay + (by - ay) * k / pieces, 0.0, 0.0);
    for (double distance : {565753.0, -565753.0}) {
      SCOPED_TRACE(row * 10 + (distance > 0 ? 1 : 2));
      Poly offset;
      ASSERT_TRUE(CreateOffsetsPline(&offset, &source, distance, true, false, false));
      ASSERT_EQ(offset.Vertexes(), pieces + 1);
      const sPoint a = P(ax, ay), b = P(bx, by);
      for (const sPLineVertex* v = offset.FirstVertex; v; v = v->Next) {
        const double side = ((b.x - a.x) * (v->y - a.y) - (b.y - a.y) * (v->x - a.x)) / Distance2D(&a, &b);
        EXPECT_NEAR(side, -distance, 1.0);  // right of travel for a positive distance
      }
    }
  }
}

// Inwards the neck of a dumbbell (two 10 x 10 squares joined by a neck 2
// wide) closes at a distance of 1: beyond it the offset falls apart into two
// rings, which one ring cannot be, and is refused; short of it the ring keeps
// the neck.
TEST(PolylineOffsetsTest, ADumbbellsInwardOffsetFallsApartAtItsNeck) {
  Poly dumbbell({{0, 0, 0},
                 {10, 0, 0},
                 {10, 4, 0},
                 {20, 4, 0},
                 {20, 0, 0},
                 {30, 0, 0},
                 {30, 10, 0},
                 {20, 10, 0},
                 {20, 6, 0},
                 {10, 6, 0},
                 {10, 10, 0},
                 {0, 10, 0}},
                true);
  Poly apart, narrowed;
  EXPECT_FALSE(CreateOffsetsPline(&apart, &dumbbell, -1.5, true, false, false));
  ASSERT_TRUE(CreateOffsetsPline(&narrowed, &dumbbell, -0.5, true, false, false));
  EXPECT_TRUE(SamePolyline(narrowed, {{0.5, 0.5, 0},
                                      {9.5, 0.5, 0},
                                      {9.5, 4.5, 0},
                                      {20.5, 4.5, 0},
                                      {20.5, 0.5, 0},
                                      {29.5, 0.5, 0},
                                      {29.5, 9.5, 0},
                                      {20.5, 9.5, 0},
                                      {20.5, 5.5, 0},
                                      {9.5, 5.5, 0},
                                      {9.5, 9.5, 0},
                                      {0.5, 9.5, 0}}));
}

// A straight run whose vertices stray from the line by a unit in the last
// place meets its neighbours' offsets in joins of no real length; the
// boundary stays one piece through them.
TEST(PolylineOffsetsTest, TheBoundaryRunsOnThroughJoinsOfNoLength) {
  for (int32_t stray = 0; stray < 3; ++stray) {
    SCOPED_TRACE(stray);
    Poly source;
    source.Add(20e6, 0.0, 0.0, 0.0);
    double y = 0;
    for (int32_t k = 0; k < 30; ++k) {
      source.Add(std::nextafter(8.5e6, k % 3 == stray ? 1e300 : 0.0), y, 0.0, 0.0);
      y += 0.3e6 + 0.137e6 * (k % 5);
    }
    Poly boundary;
    ASSERT_TRUE(OffsetBoundaryPline(&boundary, &source, 1.5e6));
    // 1.5e6 to the right of travel all along.
    ASSERT_TRUE(boundary.LastVertex);
    EXPECT_NEAR(boundary.LastVertex->x, 10e6, 1e-3);
    EXPECT_NEAR(boundary.LastVertex->y, source.LastVertex->y, 1e-3);
    EXPECT_NEAR(boundary.FirstVertex->y, 1.5e6, 1e-3);
  }
}

TEST(PolylineOffsetsTest, RefusesWhatCannotBeOffset) {
  Poly single({{1, 1, 0}});
  Poly coincident({{1, 1, 0}, {1.00001, 1, 0}});
  Poly offset;
  EXPECT_FALSE(CreateOffsetsPline(nullptr, &single, 1, false, false, false));
  EXPECT_FALSE(CreateOffsetsPline(&offset, nullptr, 1, false, false, false));
  EXPECT_FALSE(CreateOffsetsPline(&offset, &single, 1, false, false, false));
  EXPECT_FALSE(CreateOffsetsPline(&offset, &coincident, 1, false, false, false));
  EXPECT_TRUE(offset.IsEmpty());
  // Into itself: the source is kept.
  Poly line({{0, 0, 0}, {10, 0, 0}});
  EXPECT_FALSE(CreateOffsetsPline(&line, &line, 1, false, false, false));
  EXPECT_TRUE(SamePolyline(line, {{0, 0, 0}, {10, 0, 0}}));
  // A sharp V with arms shorter than the distance, offset inside: both end
  // pieces run backwards and go, which would leave one point.
  Poly vee({{6.9852186358806989, 8.0384975218478658, 0},
            {7.2334487150642763, 9.9081963136682241, 0},
            {7.6886976887047034, 9.3180501626581052, 0}});
  Poly point;
  EXPECT_FALSE(CreateOffsetsPline(&point, &vee, 0.90123446080286307, true, false, false));
}

TEST(PolylineOffsetsTest, SimplifyingFirstDropsCollinearVertices) {
  Poly source({{0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {10, -10, 0}});
  Poly offset;
  ASSERT_TRUE(CreateOffsetsPline(&offset, &source, 2, false, true, false));
  EXPECT_TRUE(SamePolyline(offset, {{0, -2, 0}, {8, -2, 0}, {8, -10, 0}}));
  EXPECT_EQ(source.Vertexes(), 4);
}

// ------------------------------------------------------------ pieces

TEST(PolylineOffsetsTest, JoinArcBulgeFollowsTheTravel) {
  const sPoint P = geometry_test::P(10, -3), Q = geometry_test::P(13, 0), C = geometry_test::P(10, 0);
  double bulge = 99;
  const sPoint east = geometry_test::P(1, 0), west = geometry_test::P(-1, 0);
  ASSERT_TRUE(OffsetJoinArcBulge(&P, &Q, &C, &east, &bulge));
  EXPECT_NEAR(bulge, kQuarter, 1e-12);
  // Travelling the other way the join is the long way round.
  ASSERT_TRUE(OffsetJoinArcBulge(&P, &Q, &C, &west, &bulge));
  EXPECT_NEAR(bulge, -std::tan(3.0 * pi / 8.0), 1e-12);
  bulge = 99;
  EXPECT_FALSE(OffsetJoinArcBulge(&C, &Q, &C, &east, &bulge));  // no radius
  EXPECT_EQ(bulge, 99);
}

// ------------------------------------------------------------ sections and circles

TEST(PolylineOffsetsTest, ASectionIsReplacedByItsOffsetKeepingItsLevels) {
  Poly p;
  for (int32_t i = 0; i < 4; ++i) p.Add(10.0 * i, 0, i + 1.0);
  ASSERT_EQ(OffsetsPLineSection(&p, 2, p.At(1), p.At(2), true), 1);
  EXPECT_TRUE(SamePolyline(p, {{0, 0, 0}, {10, -2, 0}, {20, -2, 0}, {30, 0, 0}}));
  const double levels[] = {1, 2, 3, 4};
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(p.At(i)->z, levels[i]) << i;

  // At the start (prepended), at the end (appended), the whole (replaced).
  Poly head({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}});
  ASSERT_EQ(OffsetsPLineSection(&head, 1, nullptr, head.At(1), false), 1);
  EXPECT_TRUE(SamePolyline(head, {{0, -1, 0}, {10, -1, 0}, {20, 0, 0}}));
  Poly tail({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}});
  ASSERT_EQ(OffsetsPLineSection(&tail, 1, tail.At(1), nullptr, false), 1);
  EXPECT_TRUE(SamePolyline(tail, {{0, 0, 0}, {10, -1, 0}, {20, -1, 0}}));

  // More offset vertices than source vertices: the last level repeats.
  Poly kinked;
  kinked.Add(0.0, 0.0, 1.0);
  kinked.Add(10.0, 0.0, 2.0, -kQuarter);
  kinked.Add(15.0, 5.0, 3.0);
  ASSERT_EQ(OffsetsPLineSection(&kinked, 3, nullptr, nullptr, true), 1);
  ASSERT_EQ(kinked.Vertexes(), 4);
  const double kinkedLevels[] = {1, 2, 3, 3};
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(kinked.At(i)->z, kinkedLevels[i]) << i;

  // An end before the start, or an offset that fails: nothing changes.
  Poly back({{0, 0, 0}, {10, 0, 0}, {5, 0, 0}});
  EXPECT_EQ(OffsetsPLineSection(&back, 1, back.At(2), back.At(0), false), 0);
  EXPECT_EQ(OffsetsPLineSection(&back, 1, nullptr, nullptr, false), 0);
  EXPECT_TRUE(SamePolyline(back, {{0, 0, 0}, {10, 0, 0}, {5, 0, 0}}));
}

// A section of a closed polyline is offset as the open piece it is: its ends
// lie on the normals at its end vertices, and the polyline stays closed.
TEST(PolylineOffsetsTest, ASectionOfAClosedPolylineIsOffsetOpen) {
  struct Row {
    const char* name;
    std::vector<V> ring;
    std::vector<V> offset;
  } rows[] = {
      {"the section ends the polyline", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}},
       {{0, 0, 0}, {11, 0, 0}, {11, 11, 0}, {0, 11, 0}}},
      {"vertices either side", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 5, 0}},
       {{0, 0, 0}, {11, 0, 0}, {11, 11, 0}, {0, 11, 0}, {0, 5, 0}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Poly ring(row.ring);
    ring.Closed = 1;
    ASSERT_EQ(OffsetsPLineSection(&ring, 1, ring.At(1), ring.At(3), false), 1);
    EXPECT_TRUE(SamePolyline(ring, row.offset));
    EXPECT_EQ(ring.Closed, 1);
  }
}

TEST(PolylineOffsetsTest, OnlyTheRunOfVerticesOnTheCircleMoves) {
  Poly p({{20, 0, 0}, {5, 0, 0}, {0, 5, 0}, {-5, 0, 0}, {-10, 0, 0}, {0, -5, 0}});
  const sPoint centre = P(0, 0);
  sPLineVertex* first = nullptr;
  sPLineVertex* last = nullptr;
  ASSERT_EQ(OffsetsPLineVerticesOnCircle(&p, 1, &centre, 5, 0.1, &first, &last), 1);
  EXPECT_TRUE(SamePolyline(p, {{20, 0, 0}, {6, 0, 0}, {0, 6, 0}, {-6, 0, 0}, {-10, 0, 0}, {0, -5, 0}}));
  EXPECT_EQ(first, p.At(1));
  EXPECT_EQ(last, p.At(3));
  // No vertex on the circle: nothing moves, and the scan's start is the
  // polyline's first vertex.
  first = last = nullptr;
  EXPECT_EQ(OffsetsPLineVerticesOnCircle(&p, 1, &centre, 3, 0.1, &first, &last), 0);
  EXPECT_EQ(first, p.At(0));
  EXPECT_EQ(last, nullptr);
  // The tolerance must stay below the offset.
  first = last = nullptr;
  EXPECT_EQ(OffsetsPLineVerticesOnCircle(&p, 0.05, &centre, 6, 0.1, &first, &last), 0);
  first = last = nullptr;
  EXPECT_EQ(OffsetsPLineVerticesOnCircle(&p, 0.1, &centre, 6, 0.1, &first, &last), 0);

  // On the circle means the squared distances differ by less than the
  // tolerance squared: (10, 0.5) lies 0.25 off the radius 10 squared.
  struct Row {
    double y;
    bool moved;
  } rows[] = {{0.4999, true}, {0.5, false}, {0.5001, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.y);
    Poly q({{0, 0, 0}, {10, row.y, 0}});
    first = last = nullptr;
    EXPECT_EQ(OffsetsPLineVerticesOnCircle(&q, 1, &centre, 10, 0.5, &first, &last), row.moved ? 1 : 0);
    EXPECT_TRUE(Near(q.At(1)->Point, row.moved ? P(11, 1.1 * row.y) : P(10, row.y), 1e-12));
  }
}

// Two offset circles that miss each other at a vertex where a clockwise arc
// turns straight back along a counter-clockwise one: the quarter of radius 10
// about the origin from (0, -10) to (10, 0), then back clockwise about
// (delta, 0). Offset 1 to the right they have radii 11 and 9 - delta. Centres
// closer than 1e-5 are one: the corner is the first circle's point towards
// the vertex, (11, 0). Further apart, the round join of radius 1 about the
// vertex runs from (11, 0) to (9, 0).
TEST(PolylineOffsetsTest, OffsetCirclesThatMissMeetOnTheFirstOnlyWhenTheyShareACentre) {
  const double q = std::tan(pi / 8.0);
  struct Row {
    double delta;
    bool join;
  } rows[] = {{0.9e-5, false}, {1.1e-5, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.delta);
    Poly source({{0, -10, q}, {10, 0, -q}, {row.delta, row.delta - 10, 0}});
    sOffsetCorner corner{};
    ASSERT_TRUE(OffsetVertexJoin(source.At(0), source.At(1), 1, &corner));
    EXPECT_TRUE(Near(corner.P, P(11, 0), 1e-9));
    EXPECT_NEAR(corner.R1, 11, 1e-12);
    EXPECT_NEAR(corner.R2, 9 - row.delta, 1e-12);
    EXPECT_EQ(corner.join, row.join);
    if (row.join) {
      EXPECT_TRUE(Near(corner.Q, P(9, 0), 1e-9));
    }
  }
}

// ------------------------------------------------------------ variable offsets

struct VariableTable {
  std::vector<sPlineVariableOffsetPoint> entries;
  void Add(sPLineVertex* vertex, double offset, double radius = 0.0) {
    entries.push_back(sPlineVariableOffsetPoint{vertex, offset, radius, false});
  }
};

TEST(PolylineOffsetsTest, VariableOffsetsAreInterpolatedByLength) {
  Poly source({{0, 0, 0}, {5, 0, 0}, {10, 0, 0}});
  VariableTable table;
  table.Add(source.At(2), 3);  // any order: they are bound in polyline order
  table.Add(source.At(0), 1);
  Poly offset;
  ASSERT_TRUE(CreateVariableOffsetsPline(&offset, &source, table.entries.data(), 2, false, true));
  EXPECT_TRUE(SamePolyline(offset, {{0, -1, 0}, {5, -2, 0}, {10, -3, 0}}));
}

TEST(PolylineOffsetsTest, VariableOffsetsRunOnlyOverTheTablesSpan) {
  Poly source({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {20, -10, 0}});
  VariableTable table;
  table.Add(source.At(1), 2);
  table.Add(source.At(2), 2);
  Poly offset;
  ASSERT_TRUE(CreateVariableOffsetsPline(&offset, &source, table.entries.data(), 2, false, false));
  EXPECT_TRUE(SamePolyline(offset, {{10, -2, 0}, {20, -2, 0}}));
}

// A closed square: a table over the whole ring gives the closed offset; one
// over part of it offsets that part as an open line, widening from 1 at
// (10, 0) through 2 at (10, 10), halfway along, to 3 at (0, 10).
TEST(PolylineOffsetsTest, AVariableOffsetOfPartOfARingIsOpen) {
  struct Row {
    const char* name;
    int32_t from, to;
    double offsetFrom, offsetTo;
    std::vector<V> offset;
    int32_t closed;
  } rows[] = {
      {"the whole ring", 0, 3, 1, 1, {{-1, -1, 0}, {11, -1, 0}, {11, 11, 0}, {-1, 11, 0}}, 1},
      {"two sides of it", 1, 3, 1, 3, {{11, 0, 0}, {12, 12, 0}, {0, 13, 0}}, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Poly square({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, true);
    VariableTable table;
    table.Add(square.At(row.from), row.offsetFrom);
    table.Add(square.At(row.to), row.offsetTo);
    Poly offset;
    ASSERT_TRUE(CreateVariableOffsetsPline(&offset, &square, table.entries.data(), 2, false, false));
    EXPECT_TRUE(SamePolyline(offset, row.offset));
    EXPECT_EQ(offset.Closed, row.closed);
  }
}

// A backward piece just before the end is cut as any other: the legs'
// offsets meet at (10.5, 10.5 - 3 sqrt 2) below the short top.
TEST(PolylineOffsetsTest, AVariableOffsetCutsABackwardPieceJustBeforeTheEnd) {
  Poly source({{0, 0, 0}, {10, 10, 0}, {11, 10, 0}, {21, 0, 0}});
  std::vector<sPlineVariableOffsetPoint> table = {{source.At(0), 3, 0, false}, {source.At(3), 3, 0, false}};
  const double h = 3.0 / std::sqrt(2.0), w = 3.0 * std::sqrt(2.0);
  Poly kept;
  ASSERT_TRUE(CreateVariableOffsetsPline(&kept, &source, table.data(), 2, false, false));
  EXPECT_TRUE(SamePolyline(kept, {{h, -h, 0}, {7 + w, 7, 0}, {14 - w, 7, 0}, {21 - h, -h, 0}}, 1e-9));
  Poly cut;
  ASSERT_TRUE(CreateVariableOffsetsPline(&cut, &source, table.data(), 2, true, false));
  EXPECT_TRUE(SamePolyline(cut, {{h, -h, 0}, {10.5, 10.5 - w, 0}, {21 - h, -h, 0}}, 1e-9));
}

TEST(PolylineOffsetsTest, AVariableTableMustBindToThePolyline) {
  Poly source({{0, 0, 0}, {10, 0, 0}});
  Poly other({{0, 0, 0}, {10, 0, 0}});
  VariableTable table;
  table.Add(source.At(0), 1);
  table.Add(other.At(1), 1);
  Poly offset;
  EXPECT_FALSE(CreateVariableOffsetsPline(&offset, &source, table.entries.data(), 2, false, false));
  EXPECT_FALSE(CreateVariableOffsetsPline(&offset, &source, table.entries.data(), 1, false, false));
  EXPECT_FALSE(CreateVariableOffsetsPline(&offset, &source, nullptr, 2, false, false));
}

TEST(PolylineOffsetsTest, VariableOffsetArcs) {
  // A half circle below the chord, centre (5, 0), radius 5.
  Poly half({{0, 0, 1}, {10, 0, 0}});
  VariableTable equal;
  equal.Add(half.At(0), 1);
  equal.Add(half.At(1), 1);
  Poly arc;
  ASSERT_TRUE(CreateVariableOffsetsPline(&arc, &half, equal.entries.data(), 2, false, false));
  EXPECT_TRUE(SamePolyline(arc, {{-1, 0, 1}, {11, 0, 0}}, 1e-9));

  // Offsets 1 and 3: from (-1, 0) to (13, 0) through the source arc's point
  // below the chord's mid point (6, 0), (6, -sqrt 24), pushed out from the
  // centre by the mean offset 2 to radius 7: (6.4, -1.4 sqrt 24). That arc's
  // centre is (6, k), k = 1.8 / (2.8 sqrt 24), and it turns the short way
  // below: bulge (sqrt(49 + k^2) - k) / 7.
  VariableTable unequal;
  unequal.Add(half.At(0), 1);
  unequal.Add(half.At(1), 3);
  Poly widening;
  ASSERT_TRUE(CreateVariableOffsetsPline(&widening, &half, unequal.entries.data(), 2, false, false));
  const double k = 1.8 / (2.8 * std::sqrt(24.0));
  EXPECT_TRUE(SamePolyline(widening, {{-1, 0, (std::sqrt(49 + k * k) - k) / 7}, {13, 0, 0}}, 1e-9));

  // More than a half circle with unequal offsets: one point per length unit.
  Poly major({{0, 0, 2}, {10, 0, 0}});
  double length = 0.0;
  LengthOfsPLineSegment(major.At(0), &length);
  VariableTable growing;
  growing.Add(major.At(0), 1);
  growing.Add(major.At(1), 2);
  Poly points;
  ASSERT_TRUE(CreateVariableOffsetsPline(&points, &major, growing.entries.data(), 2, false, false));
  EXPECT_EQ(points.Vertexes(), static_cast<int32_t>(std::trunc(length)) + 2);
  // Each point lies off the source circle by the offset interpolated along it.
  sPoint centre;
  double radius;
  ASSERT_TRUE(CircleFromsPLineSegmentEndPointsAndBulge(&major.At(0)->Point, &major.At(1)->Point, 2, &centre, &radius));
  const sPLineVertex* v = points.At(1);
  EXPECT_NEAR(Distance2D(&v->Point, &centre), std::fabs(radius) + 1.0 + 1.0 / std::trunc(length), 1e-9);
  for (const sPLineVertex* p = points.FirstVertex; p; p = p->Next) EXPECT_EQ(p->Bulge, 0.0);
}

TEST(PolylineOffsetsTest, AnArcInInternalUnitsIsNotDensifiedIntoMillionsOfPoints) {
  // 10 m in micrometres: a densified arc would need millions of points.
  Poly major({{0, 0, 2}, {1e7, 0, 0}});
  VariableTable growing;
  growing.Add(major.At(0), 1000);
  growing.Add(major.At(1), 2000);
  Poly points;
  EXPECT_FALSE(CreateVariableOffsetsPline(&points, &major, growing.entries.data(), 2, false, false));
  EXPECT_LT(points.Vertexes(), 10);
}

TEST(PolylineOffsetsTest, ACornerRadiusFilletsTheOffsetCorner) {
  Poly source({{0, 0, 0}, {10, 0, 0}, {10, -10, 0}});
  VariableTable table;
  table.Add(source.At(0), -1, 2.0);
  table.Add(source.At(2), -1);
  Poly offset;
  ASSERT_TRUE(CreateVariableOffsetsPline(&offset, &source, table.entries.data(), 2, false, false));
  EXPECT_TRUE(table.entries[0].cornerFilleted);
  EXPECT_FALSE(table.entries[1].cornerFilleted);
  // The mitre point (11, 1) is gone; the ends stay.
  EXPECT_GT(offset.Vertexes(), 3);
  for (const sPLineVertex* v = offset.FirstVertex; v; v = v->Next) {
    EXPECT_FALSE(std::fabs(v->x - 11) < 1e-6 && std::fabs(v->y - 1) < 1e-6);
    EXPECT_EQ(v->UserPtr, nullptr);
  }
  EXPECT_TRUE(Near(offset.FirstVertex->Point, P(0, 1)));
  EXPECT_TRUE(Near(offset.LastVertex->Point, P(11, -10)));
}

TEST(PolylineOffsetsTest, ATablesCornerRadiiFilletAPolylineDirectly) {
  Poly p({{0, 0, 0}, {10, 0, 0}, {10, -10, 0}});
  VariableTable table;
  table.Add(p.At(1), 0, 2.0);
  table.Add(p.At(0), 0, 0.0);
  EXPECT_EQ(FilletsPLineVariableOffsetCorners(&p, table.entries.data(), 2), 1);
  EXPECT_TRUE(table.entries[0].cornerFilleted);
  EXPECT_FALSE(table.entries[1].cornerFilleted);
  EXPECT_GT(p.Vertexes(), 3);
}

// ------------------------------------------------------------ function table

class PolylineOffsetSlotsTest : public EngineTest {};

TEST_F(PolylineOffsetSlotsTest, TheOffsetsAreStored) {
  Poly source({{0, 0, 0}, {10, 0, 0}});
  Poly offset;
  EXPECT_TRUE((CallSlot<slot::CreateOffsetsPline, bool>(static_cast<sPLine*>(&offset), static_cast<const sPLine*>(&source), 5.0, false,
                                   false, false)));
  EXPECT_TRUE(SamePolyline(offset, {{0, -5, 0}, {10, -5, 0}}));
  sPlineVariableOffsetPoint table[2] = {{source.At(0), 1, 0, false}, {source.At(1), 2, 0, false}};
  Poly variable;
  EXPECT_TRUE((CallSlot<slot::CreateVariableOffsetsPline, bool>(static_cast<sPLine*>(&variable), static_cast<const sPLine*>(&source), table,
                                   int32_t{2}, false, false)));
  EXPECT_TRUE(SamePolyline(variable, {{0, -1, 0}, {10, -2, 0}}));
}

}  // namespace
