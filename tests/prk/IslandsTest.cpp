// Island and safety-zone polygons of a row, and the ring builder that
// rounds their corners.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "ParkingTestSupport.h"
#include "prk/PRK_Islands.h"

namespace {

using parking_test::Records;

constexpr double kPi = std::numbers::pi;

std::vector<sPoint> PointsOf(const ParkingPolygonDetails* polygon) {
  std::vector<sPoint> points;
  for (const ParkingPolygonVertex* v : Records<ParkingPolygonVertex>(polygon->Vertices)) points.push_back(v->Point);
  return points;
}

double Gap(const sPoint& a, const sPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

class IslandsTest : public parking_test::LayoutTest {
 protected:
  ParkingRowDetails* IslandRow(double length, int32_t flags0, int32_t flags1) {
    ParkingRowDetails* row = Row({{0, 0, 0}, {length, 0, 0}});
    VertexOf(row, 0)->IslandData.Flags = flags0;
    VertexOf(row, 1)->IslandData.Flags = flags1;
    return row;
  }
};

TEST_F(IslandsTest, EachEndGetsOneClosedRoundedIsland) {
  ParkingRowDetails* row = IslandRow(30000000, 0x53, 0x53);
  RecalcParkingRow(row);
  const std::vector<ParkingPolygonDetails*> polygons = Records<ParkingPolygonDetails>(row->Polygons);
  ASSERT_EQ(polygons.size(), 2u);
  const double ends[2][2] = {{0, 3000000 - 100000}, {27000000 + 100000, 30000000}};
  for (int32_t i = 0; i < 2; ++i) {
    const std::vector<sPoint> points = PointsOf(polygons[i]);
    ASSERT_GT(points.size(), 4u) << i;  // the outer corners are rounded
    EXPECT_LT(Gap(points.front(), points.back()), 1000) << i;
    for (const sPoint& p : points) {
      EXPECT_GE(p.x, ends[i][0] - 1) << i;
      EXPECT_LE(p.x, ends[i][1] + 1) << i;
      EXPECT_GE(p.y, -1) << i;
      EXPECT_LE(p.y, 4800000 + 1) << i;
    }
    EXPECT_EQ(polygons[i]->Flags, standard_->EndIslandData.Flags);
    EXPECT_EQ(polygons[i]->HatchGap, standard_->EndIslandData.HatchGap);
  }
}

TEST_F(IslandsTest, OnlyAVertexWithItsOwnIslandFlagGetsAHatchedIsland) {
  struct Case {
    int32_t flags;
    int32_t islandFlags;  // of the end island of the standard
    double firstBayAt;
    size_t polygons;
  };
  const int32_t endFlags = standard_->EndIslandData.Flags;
  for (const Case& c : {Case{0x53, endFlags, 3000000, 2}, Case{0x52, endFlags, 0, 0},
                        Case{0x53, endFlags | 0x80, 3000000, 0}}) {
    standard_->EndIslandData.Flags = c.islandFlags;
    ParkingRowDetails* row = IslandRow(30000000, c.flags, c.flags);
    RecalcParkingRow(row);
    EXPECT_NEAR(NearX(BaysOf(row, 0).front()), c.firstBayAt, 1e-6) << c.flags << " " << c.islandFlags;
    EXPECT_EQ(Records<ParkingPolygonDetails>(row->Polygons).size(), c.polygons) << c.flags << " " << c.islandFlags;
    DropParkingRow(&row);
  }
}

// Both builders answer 1 whatever they are given: a missing row or a row
// without vertices simply gets no polygon.
TEST_F(IslandsTest, ThePolygonBuildersAnswerOneWithoutARowOrVertices) {
  ParkingRowDetails* empty = Row({});
  for (ParkingRowDetails* row : {static_cast<ParkingRowDetails*>(nullptr), empty}) {
    EXPECT_EQ(BuildParkingRowIslands(row), 1) << (row ? "empty row" : "no row");
    EXPECT_EQ(BuildBaySafetyZonePolygons(row), 1) << (row ? "empty row" : "no row");
  }
  EXPECT_EQ(empty->Polygons.Head, nullptr);
}

TEST_F(IslandsTest, ABendIslandRunsOnAcrossASegmentWithoutBays) {
  // 30 m east, 2 m south (too short for a bay), 30 m east; an island only at
  // the first bend.
  ParkingRowDetails* row = Row({{0, 0, 0}, {30000000, 0, 0}, {30000000, -2000000, 0}, {60000000, -2000000, 0}});
  VertexOf(row, 1)->IslandData.Flags = 0x53;
  RecalcParkingRow(row);
  EXPECT_TRUE(BaysOf(row, 0).size() > 10);
  const std::vector<ParkingPolygonDetails*> polygons = Records<ParkingPolygonDetails>(row->Polygons);
  ASSERT_EQ(polygons.size(), 1u);
  // It reaches past the short segment to the bays after the second bend.
  double furthest = 0;
  for (const sPoint& p : PointsOf(polygons[0])) furthest = std::max(furthest, p.x);
  EXPECT_GT(furthest, 31000000);
}

// A row with bays on side 0 only gives that side a ring of its own at a
// bend island: in from the last bay before the bend, round the outer corner,
// out to the first bay after it, and back along the row through the inner
// corner, which without a footpath is the bend vertex (30 m, 0) itself. With
// the bend island's radii 0 the ring keeps that corner sharp, as one point.
TEST_F(IslandsTest, ASidesOwnRingComesBackThroughTheInnerCornerOfTheBend) {
  standard_->BendIslandData.Radius = 0;
  standard_->BendIslandData.InnerRadius = 0;
  for (const double turn : {30000000.0, -30000000.0}) {  // north (left), south (right)
    SCOPED_TRACE(turn);
    ParkingRowDetails* row = Row({{0, 0, 0}, {30000000, 0, 0}, {30000000, turn, 0}});
    VertexOf(row, 1)->IslandData.Flags = 0x53;
    RecalcParkingRow(row);
    ASSERT_GE(BaysOf(row, 0).size(), 20u);  // bays on both segments
    const std::vector<ParkingPolygonDetails*> polygons = Records<ParkingPolygonDetails>(row->Polygons);
    ASSERT_EQ(polygons.size(), 1u);
    const std::vector<sPoint> points = PointsOf(polygons[0]);
    ASSERT_GT(points.size(), 4u);
    EXPECT_LT(Gap(points.front(), points.back()), 1e-6);
    const sPoint bend{30000000, 0, 0};
    EXPECT_EQ(std::count_if(points.begin(), points.end() - 1, [&bend](const sPoint& p) { return Gap(p, bend) < 1e-6; }),
              1);
    DropParkingRow(&row);
  }
}

// A ring B -> C -> N turning by `turn` degrees at C, rounded there.
std::vector<sPoint> RoundedTurn(ParkingRowDetails* row, double turnDegrees) {
  ParkingPolygonDetails* polygon = CreateParkingPolygonDetails(row);
  IslandPolygon ring;
  ring.Polygon = polygon;
  const double tolerance = 1000;
  const double turn = turnDegrees * kPi / 180;
  const sPoint b{0, 0, 0};
  const sPoint c{10000000, 0, 0};
  const sPoint n{c.x + 10000000 * std::cos(turn), c.y + 10000000 * std::sin(turn), 0};
  AddIslandPolygonPoint(tolerance, &ring, b, 0, 0);
  AddIslandPolygonPoint(tolerance, &ring, c, 1000000, 0);
  AddIslandPolygonPoint(tolerance, &ring, n, 0, 0);
  return PointsOf(polygon);
}

TEST_F(IslandsTest, ACornerTakesADegreeAPointOrAFifthOfThatBeyondTwenty) {
  ParkingRowDetails* row = Row({{0, 0, 0}});
  struct Case {
    double turn;
    size_t arcPoints;
  };
  // Below a degree the corner takes the tangent point on C-N alone.
  for (const Case& c : {Case{25, 5}, Case{20, 20}, Case{90, 18}, Case{0.5, 1}}) {
    const std::vector<sPoint> points = RoundedTurn(row, c.turn);
    // B, the tangent point on B-C, the arc points and N.
    ASSERT_EQ(points.size(), c.arcPoints + 3) << c.turn;
    EXPECT_LT(points[1].x, 10000000) << c.turn;
    EXPECT_NEAR(points[1].y, 0, 1e-6) << c.turn;
  }
}

TEST_F(IslandsTest, ANearPointIsDroppedButItsRadiiCount) {
  ParkingRowDetails* row = Row({{0, 0, 0}});
  ParkingPolygonDetails* polygon = CreateParkingPolygonDetails(row);
  IslandPolygon ring;
  ring.Polygon = polygon;
  AddIslandPolygonPoint(1000, &ring, {0, 0, 0}, 0, 0);
  AddIslandPolygonPoint(1000, &ring, {10000000, 0, 0}, 0, 0);
  AddIslandPolygonPoint(1000, &ring, {10000000, 500, 0}, 1000000, 0);  // within 1 mm
  EXPECT_EQ(PointsOf(polygon).size(), 2u);
  AddIslandPolygonPoint(1000, &ring, {10000000, 10000000, 0}, 0, 0);
  // The corner took the dropped point's radius.
  EXPECT_GT(PointsOf(polygon).size(), 3u);
  // Absurdly far points are dropped.
  AddIslandPolygonPoint(1000, &ring, {10000000, 2e12, 0}, 0, 0);
  EXPECT_LT(PointsOf(polygon).back().y, 1e8);
}

TEST_F(IslandsTest, TheToleranceIsOneMillimetreInEveryUnit) {
  ParkingRowDetails* row = Row({{0, 0, 0}});
  struct Case {
    double factor;
    double step;  // between points, in drawing units
    size_t kept;
  };
  // Metre drawings: 2 mm apart stay apart, 0.5 mm apart are one point.
  for (const Case& c : {Case{1e-6, 0.002, 3}, Case{1e-6, 0.0005, 1}, Case{0.001, 2, 3}, Case{0.001, 0.5, 1}}) {
    row->HostData.DBUToDUFactorDistance = c.factor;
    ParkingPolygonDetails* polygon = CreateParkingPolygonDetails(row);
    IslandPolygon ring;
    ring.Polygon = polygon;
    for (int32_t i = 0; i < 3; ++i) AddIslandPolygonPoint(ParkingTolerance(row), &ring, {i * c.step, 0, 0}, 0, 0);
    EXPECT_EQ(PointsOf(polygon).size(), c.kept) << c.factor << " " << c.step;
  }
}

TEST_F(IslandsTest, ClosingASuppressedRingDeletesIt) {
  ParkingRowDetails* row = Row({{0, 0, 0}});
  IslandPolygon ring;
  ring.Polygon = CreateParkingPolygonDetails(row);
  ring.Suppressed = true;
  AddIslandPolygonPoint(1000, &ring, {0, 0, 0}, 0, 0);
  EXPECT_EQ(ring.Polygon->Vertices.Head, nullptr);
  std::vector<IslandReturnPoint> back{{{5, 5, 0}, 0}};
  CloseIslandPolygon(1000, &ring, &back, 0);
  EXPECT_EQ(ring.Polygon, nullptr);
  EXPECT_EQ(row->Polygons.Head, nullptr);
  EXPECT_TRUE(back.empty());
}

TEST_F(IslandsTest, SharedSafetyZonesFormOnePolygon) {
  struct Case {
    int32_t zoneFlags;
    double length;
    size_t bays;
    size_t polygons;
  };
  for (const Case& c : {Case{0x48, 7000000, 2, 1}, Case{0x08, 7500000, 2, 2}, Case{0x40, 7000000, 2, 0}}) {
    ParkingLayoutStandardSafetyZone* zone = standard_->DefaultBayType->SafetyZone;
    zone->Flags = c.zoneFlags;
    zone->PassangerSafetyZoneWidth = 500000;
    zone->DriverSafetyZoneWidth = 600000;
    zone->EntranceSafetyZoneDepth = 1000000;
    ParkingRowDetails* row = Row({{0, 0, 0}, {c.length, 0, 0}});
    RecalcParkingRow(row);
    ASSERT_EQ(BaysOf(row, 0).size(), c.bays) << c.zoneFlags;
    const std::vector<ParkingPolygonDetails*> polygons = Records<ParkingPolygonDetails>(row->Polygons);
    ASSERT_EQ(polygons.size(), c.polygons) << c.zoneFlags;
    for (const ParkingPolygonDetails* polygon : polygons) {
      const std::vector<sPoint> points = PointsOf(polygon);
      ASSERT_GT(points.size(), 6u);
      EXPECT_LT(Gap(points.front(), points.back()), 1000);
      double top = 0;
      for (const sPoint& p : points) top = std::max(top, p.y);
      // Out over the bays' length and the entrance strip.
      EXPECT_NEAR(top, 4800000 + 1000000, 1);
      EXPECT_EQ(polygon->HatchGap, zone->SafetyZoneHatchGap);
    }
    DropParkingRow(&row);
  }
}

TEST_F(IslandsTest, ZonesWithoutEntranceStripGetRoundedEnds) {
  ParkingLayoutStandardSafetyZone* zone = standard_->DefaultBayType->SafetyZone;
  zone->Flags = 0x08;
  zone->PassangerSafetyZoneWidth = 1000000;
  zone->DriverSafetyZoneWidth = 1000000;
  zone->SafetyZoneRadius = 200000;
  ParkingRowDetails* row = Row({{0, 0, 0}, {4500000, 0, 0}});
  RecalcParkingRow(row);
  ASSERT_EQ(BaysOf(row, 0).size(), 1u);
  const std::vector<ParkingPolygonDetails*> polygons = Records<ParkingPolygonDetails>(row->Polygons);
  ASSERT_EQ(polygons.size(), 2u);
  for (const ParkingPolygonDetails* polygon : polygons) {
    const std::vector<sPoint> points = PointsOf(polygon);
    EXPECT_GT(points.size(), 6u);
    double top = 0;
    for (const sPoint& p : points) top = std::max(top, p.y);
    EXPECT_NEAR(top, 4800000, 1);
  }
}

// A zone's offset from the bay marking: a 2.4 m bay at 1.0-3.4 m with 1 m
// zones either side and an offset of 0.1 m. With an entrance strip 1 m deep
// (0.9 m beyond the offset) one ring runs round the bay, 0.1 m inside both
// zones' outer lines and out to 4.8 + 1 m; without one the offset is not
// used and each zone is a ring of its own reaching the side line.
TEST_F(IslandsTest, TheZoneOffsetAppliesOnlyWithAnEntranceStrip) {
  struct Case {
    int32_t entrance;
    std::vector<std::pair<double, double>> spans;  // x extent of each polygon
    double top;
  };
  for (const Case& c : {Case{1000000, {{100000, 4300000}}, 5800000},
                        Case{0, {{0, 1000000}, {3400000, 4400000}}, 4800000}}) {
    ParkingLayoutStandardSafetyZone* zone = standard_->DefaultBayType->SafetyZone;
    zone->Flags = 0x08;
    zone->PassangerSafetyZoneWidth = 1000000;
    zone->DriverSafetyZoneWidth = 1000000;
    zone->SafetyZoneRadius = 0;
    zone->EntranceSafetyZoneDepth = c.entrance;
    zone->SafetyZoneBayOffset = 100000;
    ASSERT_NE(standard_->DefaultBayType->BayMarking, nullptr);
    standard_->DefaultBayType->BayMarking->SidelineHairpinSeparation = 0;
    ParkingRowDetails* row = Row({{0, 0, 0}, {4500000, 0, 0}});
    RecalcParkingRow(row);
    ASSERT_EQ(BaysOf(row, 0).size(), 1u) << c.entrance;
    EXPECT_NEAR(NearX(BaysOf(row, 0).front()), 1000000, 1e-6) << c.entrance;
    const std::vector<ParkingPolygonDetails*> polygons = Records<ParkingPolygonDetails>(row->Polygons);
    ASSERT_EQ(polygons.size(), c.spans.size()) << c.entrance;
    for (size_t i = 0; i < polygons.size(); ++i) {
      double low = 1e18;
      double high = -1e18;
      double top = -1e18;
      for (const sPoint& p : PointsOf(polygons[i])) {
        low = std::min(low, p.x);
        high = std::max(high, p.x);
        top = std::max(top, p.y);
      }
      EXPECT_NEAR(low, c.spans[i].first, 1) << c.entrance << " " << i;
      EXPECT_NEAR(high, c.spans[i].second, 1) << c.entrance << " " << i;
      EXPECT_NEAR(top, c.top, 1) << c.entrance << " " << i;
    }
    DropParkingRow(&row);
  }
}

// Rings whose corners take no rounding (a zero zone radius) are their sharp
// corners only, each once, plus the copy of the first that closes the ring.
// The 2.4 m bay is 4.8 m long; x is measured from its end 0 side line.
// With an entrance strip 1 m deep and no zones the ring is the strip itself,
// from the far end of side line 0 to that of side line 1 and back at the
// bay's length. Without a strip, 1 m zones either side are rings of their own
// from the row line to the side lines' far ends.
TEST_F(IslandsTest, UnroundedZoneRingsHoldOnlyTheirCorners) {
  struct Case {
    const char* name;
    int32_t width;     // of both zones
    int32_t entrance;  // depth of the entrance strip
    std::vector<std::vector<std::pair<double, double>>> rings;  // corners
  };
  const std::vector<Case> cases = {
      {"entrance strip without zones",
       0,
       1000000,
       {{{0, 4800000}, {2400000, 4800000}, {2400000, 5800000}, {0, 5800000}}}},
      {"zones without entrance strip",
       1000000,
       0,
       {{{-1000000, 0}, {0, 0}, {0, 4800000}, {-1000000, 4800000}},
        {{2400000, 0}, {3400000, 0}, {3400000, 4800000}, {2400000, 4800000}}}},
  };
  for (const Case& c : cases) {
    ParkingLayoutStandardSafetyZone* zone = standard_->DefaultBayType->SafetyZone;
    zone->Flags = 0x08;
    zone->PassangerSafetyZoneWidth = c.width;
    zone->DriverSafetyZoneWidth = c.width;
    zone->SafetyZoneRadius = 0;
    zone->EntranceSafetyZoneDepth = c.entrance;
    zone->SafetyZoneBayOffset = 0;
    ASSERT_NE(standard_->DefaultBayType->BayMarking, nullptr);
    standard_->DefaultBayType->BayMarking->SidelineHairpinSeparation = 0;
    ParkingRowDetails* row = Row({{0, 0, 0}, {4500000, 0, 0}});
    RecalcParkingRow(row);
    ASSERT_EQ(BaysOf(row, 0).size(), 1u) << c.name;
    const double x0 = NearX(BaysOf(row, 0).front());
    const std::vector<ParkingPolygonDetails*> polygons = Records<ParkingPolygonDetails>(row->Polygons);
    ASSERT_EQ(polygons.size(), c.rings.size()) << c.name;
    for (size_t i = 0; i < polygons.size(); ++i) {
      const std::vector<sPoint> points = PointsOf(polygons[i]);
      ASSERT_EQ(points.size(), c.rings[i].size() + 1) << c.name << " " << i;
      EXPECT_LT(Gap(points.front(), points.back()), 1e-6) << c.name << " " << i;
      for (const std::pair<double, double>& corner : c.rings[i]) {
        const double x = x0 + corner.first;
        const double y = corner.second;
        const auto hits = std::count_if(points.begin(), points.end() - 1, [x, y](const sPoint& p) {
          return std::hypot(p.x - x, p.y - y) < 1e-6;
        });
        EXPECT_EQ(hits, 1) << c.name << " " << i << " corner " << corner.first << "," << y;
      }
    }
    DropParkingRow(&row);
  }
}

}  // namespace
