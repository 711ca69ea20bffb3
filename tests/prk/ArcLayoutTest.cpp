// Bays on curved row segments: square to the arc, inside the run, their full
// width at their narrow end, one zone shared between neighbours, the lean of
// angled bays kept across a bend, angled bays leaning either way on either
// side, alternating rows on an arc, and arcs that take no bay.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "lib_geom.h"
#include "ParkingTestSupport.h"
#include "prk/PRK_ArcChord.h"
#include "prk/PRK_Layout.h"

namespace {

using parking_test::Records;

class ArcLayoutTest : public parking_test::LayoutTest {
 protected:
  // Progress (radians turned from the start) of a point about the centre of
  // a counter-clockwise arc that starts at angle `start`.
  static double Progress(const sPoint& p, const sPoint& centre, double start) {
    double a = std::atan2(p.y - centre.y, p.x - centre.x) - start;
    while (a < -1e-9) a += 2 * kPi;
    return a;
  }
  static sPoint EndOf(const ParkingBaySideLine& line) {
    return {line.Point.x + line.Length * std::cos(line.Angle), line.Point.y + line.Length * std::sin(line.Angle), 0};
  }
};

// A half circle of 20 m radius from (0,0) to (40 m,0), turning
// counter-clockwise about (20 m,0) through (20 m,-20 m).
constexpr double kRadius = 20000000;
const sPoint kCentre{kRadius, 0, 0};

TEST_F(ArcLayoutTest, SquareBaysStandSquareToTheArcWithinTheRun) {
  ParkingRowDetails* row = Row({{0, 0, 0}, {2 * kRadius, 0, 0}}, true);
  VertexOf(row, 0)->Bulge = 1;
  ASSERT_EQ(RecalcParkingRow(row), 1);
  for (int32_t side = 0; side < 2; ++side) {
    const std::vector<ParkingBayDetails*> bays = BaysOf(row, side);
    ASSERT_GT(bays.size(), 10u) << side;
    double previousEnd = -1;
    for (size_t i = 0; i < bays.size(); ++i) {
      const ParkingBayDetails* bay = bays[i];
      EXPECT_EQ(bay->VertexBayNumber, static_cast<int32_t>(i + 1));
      double progress[2][2];
      for (int32_t e = 0; e < 2; ++e) {
        const ParkingBaySideLine& line = bay->SideLines[e];
        const double tangent = std::atan2(line.Point.y - kCentre.y, line.Point.x - kCentre.x) + kPi / 2;
        EXPECT_NEAR(std::fabs(modAngle(line.Angle - tangent)), kPi / 2, 1e-6) << side << " " << i;
        EXPECT_NEAR(Distance2D(&line.Point, &kCentre), kRadius, 1e-3);
        EXPECT_NEAR(line.Length, 4800000, 1e-3);
        progress[e][0] = Progress(line.Point, kCentre, kPi);
        progress[e][1] = Progress(EndOf(line), kCentre, kPi);
        for (double p : progress[e]) {
          EXPECT_GE(p, -1e-9);
          EXPECT_LE(p, kPi + 1e-9);
        }
      }
      // In order along the arc, and apart from the bay before.
      EXPECT_LT(progress[0][0], progress[1][0]);
      EXPECT_GE(progress[0][0], previousEnd - 1e-12) << side << " " << i;
      previousEnd = progress[1][0];
    }
    // The inside side has its full width at its narrow, outer end; the
    // outside side at the row.
    const ParkingBayDetails* bay = bays[3];
    const sPoint a = side == 0 ? EndOf(bay->SideLines[0]) : bay->SideLines[0].Point;
    const sPoint b = side == 0 ? EndOf(bay->SideLines[1]) : bay->SideLines[1].Point;
    EXPECT_GE(Distance2D(&a, &b), 2400000 - 1) << side;
    EXPECT_LT(Distance2D(&a, &b), 2400000 + 600000) << side;
  }
}

// Neighbouring side lines on an arc draw apart away from its centre, so each
// bay is narrowest at its corners nearer the centre: the far corners on the
// inside of the curve, the corners at the footpath on the outside. There a
// bay keeps its full width, 2.4 m, whatever the offset of its markings; its
// other end is wider in the ratio of the two radii.
TEST_F(ArcLayoutTest, BaysOnAnArcHaveTheirFullWidthAtTheirNarrowEnd) {
  constexpr double kArc = 30000000;  // 30 m
  struct Case {
    const char* name;
    double bulge;          // 1 counter-clockwise: side 0 inside
    int32_t mode;          // BayInterlockMode
    int32_t footpath;      // FootPathWidth; both sides take half
    int32_t angle;         // thousandths of a degree
    double wide[2];        // width at the wide end, side 0 and side 1 (90 degrees)
  };
  const Case cases[] = {
      // Inside 25.2 m to 30 m, outside 30 m to 34.8 m.
      {"90 ccw", 1, 0, 0, 90000, {2400000 * 30 / 25.2, 2400000 * 34.8 / 30}},
      // A footpath of 1 m a side: inside 24.2 m to 29 m, outside 31 m to 35.8 m.
      {"90 ccw footpath", 1, 0, 2000000, 90000, {2400000 * 29 / 24.2, 2400000 * 35.8 / 31}},
      // Turning the other way side 1 is the inside.
      {"90 cw", -1, 0, 0, 90000, {2400000 * 34.8 / 30, 2400000 * 30 / 25.2}},
      // Centred bays span 27.6 m to 32.4 m, one column on side 0.
      {"90 centred ccw", 1, 3, 0, 90000, {2400000 * 32.4 / 27.6, 0}},
      {"90 centred cw", -1, 3, 0, 90000, {2400000 * 32.4 / 27.6, 0}},
      {"60 ccw", 1, 0, 0, 60000, {0, 0}},
      {"60 ccw footpath", 1, 0, 2000000, 60000, {0, 0}},
  };
  for (const Case& c : cases) {
    ParkingRowDetails* row = Row({{0, 0, 0}, {2 * kArc, 0, 0}}, true);
    VertexOf(row, 0)->Bulge = c.bulge;
    row->BayInterlockMode = c.mode;
    row->FootPathWidth = c.footpath;
    ParkingLayoutStandardValidAngle* angle = AddAngle(c.angle);
    row->Sides[0].Angle = row->Sides[1].Angle = angle;
    ASSERT_EQ(RecalcParkingRow(row), 1) << c.name;
    const sPoint centre{kArc, 0, 0};
    for (int32_t side = 0; side < (c.mode == 3 ? 1 : 2); ++side) {
      const std::vector<ParkingBayDetails*> bays = BaysOf(row, side);
      ASSERT_GE(bays.size(), 20u) << c.name << " side " << side;
      for (const ParkingBayDetails* bay : bays) {
        sPoint narrow[2];
        sPoint wide[2];
        for (int32_t e = 0; e < 2; ++e) {
          const ParkingBaySideLine& line = bay->SideLines[e];
          const sPoint end = EndOf(line);
          const bool startNearer = Distance2D(&line.Point, &centre) < Distance2D(&end, &centre);
          narrow[e] = startNearer ? line.Point : end;
          wide[e] = startNearer ? end : line.Point;
        }
        if (c.angle == 90000) {
          // Square bays: the width is the distance between the corners.
          EXPECT_NEAR(Distance2D(&narrow[0], &narrow[1]), 2400000, 1) << c.name << " side " << side;
          EXPECT_NEAR(Distance2D(&wide[0], &wide[1]), c.wide[side], 1) << c.name << " side " << side;
        } else {
          // Angled bays: the width is taken square to a side line, from a
          // narrow corner of the other; turning counter-clockwise, from the
          // earlier corner to the later line on side 0 and from the later
          // corner to the earlier line on side 1.
          const ParkingBaySideLine& to = bay->SideLines[side == 0 ? 1 : 0];
          const sPoint& from = narrow[side == 0 ? 0 : 1];
          const double across =
              std::fabs((from.x - to.Point.x) * std::sin(to.Angle) - (from.y - to.Point.y) * std::cos(to.Angle));
          EXPECT_NEAR(across, 2400000, 1) << c.name << " side " << side;
        }
      }
    }
    DropParkingRow(&row);
  }
}

TEST_F(ArcLayoutTest, AngledBaysComeOutSquareInAlignedRowsAndForWholeTurns) {
  struct Case {
    const char* name;
    int32_t angle;
    int32_t interlock;
    bool bothSides;
    double sine;  // |sin| of a side line's angle to the radius: 0 square, sin 45 degrees leaning
  };
  const double leaning = std::sqrt(0.5);
  const Case cases[] = {
      {"45 aligned", 45000, 1, true, 0},
      {"0", 0, 0, false, 0},
      {"360", 360000, 0, false, 0},
      // The aligned mode with one side enabled has nothing to line up with:
      // the bays keep their lean.
      {"45 aligned mode, one side", 45000, 1, false, leaning},
  };
  for (const Case& c : cases) {
    ParkingRowDetails* row = Row({{0, 0, 0}, {2 * kRadius, 0, 0}}, c.bothSides);
    VertexOf(row, 0)->Bulge = 1;
    row->BayInterlockMode = c.interlock;
    ParkingLayoutStandardValidAngle* angle = AddAngle(c.angle);
    row->Sides[0].Angle = row->Sides[1].Angle = angle;
    RecalcParkingRow(row);
    const std::vector<ParkingBayDetails*> bays = Records<ParkingBayDetails>(row->Bays);
    ASSERT_FALSE(bays.empty()) << c.name;
    for (const ParkingBayDetails* bay : bays) {
      const ParkingBaySideLine& line = bay->SideLines[1];
      const double radial = std::atan2(line.Point.y - kCentre.y, line.Point.x - kCentre.x);
      EXPECT_NEAR(std::fabs(std::sin(line.Angle - radial)), c.sine, 1e-6) << c.name;
    }
    DropParkingRow(&row);
  }
}

TEST_F(ArcLayoutTest, AngledBaysLeanAlikeOnAStraightAndTheArcAfterIt) {
  // 20 m east, then a quarter circle of 20 m radius turning left.
  ParkingRowDetails* row = Row({{0, 0, 0}, {kRadius, 0, 0}, {2 * kRadius, kRadius, 0}});
  VertexOf(row, 1)->Bulge = std::tan(kPi / 8);
  row->Sides[0].Angle = AddAngle(45000);
  row->Sides[0].DirectionOfTravel = 2;
  RecalcParkingRow(row);
  const sPoint centre{kRadius, kRadius, 0};
  int32_t onStraight = 0;
  int32_t onArc = 0;
  for (const ParkingBayDetails* bay : BaysOf(row, 0)) {
    for (const ParkingBaySideLine& line : bay->SideLines) {
      double direction = 0;
      if (bay->Vertex == VertexOf(row, 1))
        direction = std::atan2(line.Point.y - centre.y, line.Point.x - centre.x) + kPi / 2;
      // Flowing against the row, the bays lean forwards along it.
      EXPECT_NEAR(modAngle(line.Angle - direction), kPi / 4, 1e-6);
    }
    ++(bay->Vertex == VertexOf(row, 1) ? onArc : onStraight);
  }
  EXPECT_GT(onStraight, 0);
  EXPECT_GT(onArc, 0);
}

TEST_F(ArcLayoutTest, AngledBaysFillAnArcWhicheverWayTheyLean) {
  // Side 0 is the inside of the half circle. Bays of the automatic direction
  // of travel on side 0 lean back, so that their far corners reach further
  // round on the inside than on a straight.
  struct Case {
    const char* name;
    int32_t side;
    int32_t direction;
  };
  const Case cases[] = {
      {"inside, leaning back", 0, 0},
      {"inside, leaning forward", 0, 2},
      {"outside, leaning forward", 1, 0},
      {"outside, leaning back", 1, 2},
  };
  ParkingLayoutStandardValidAngle* angle = AddAngle(45000);
  for (const Case& c : cases) {
    ParkingRowDetails* row = Row({{0, 0, 0}, {2 * kRadius, 0, 0}}, true);
    VertexOf(row, 0)->Bulge = 1;
    row->Sides[c.side].Angle = angle;
    row->Sides[c.side].DirectionOfTravel = c.direction;
    RecalcParkingRow(row);
    // The bays stand along the whole arc, none of their corners beyond its
    // ends.
    double first = kPi;
    double last = 0;
    for (const ParkingBayDetails* bay : BaysOf(row, c.side))
      for (const ParkingBaySideLine& line : bay->SideLines) {
        first = std::min(first, Progress(line.Point, kCentre, kPi));
        last = std::max(last, Progress(line.Point, kCentre, kPi));
        for (const sPoint& p : {line.Point, EndOf(line)}) {
          EXPECT_GE(Progress(p, kCentre, kPi), -1e-9) << c.name;
          EXPECT_LE(Progress(p, kCentre, kPi), kPi + 1e-9) << c.name;
        }
      }
    EXPECT_LT(first, kPi / 4) << c.name;
    EXPECT_GT(last, 3 * kPi / 4) << c.name;
    DropParkingRow(&row);
  }
}

TEST_F(ArcLayoutTest, AlternatingRowsFollowTheirArcs) {
  for (int32_t mode : {6, 7}) {
    ParkingRowDetails* row = Row({{0, 0, 0}, {2 * kRadius, 0, 0}}, true);
    VertexOf(row, 0)->Bulge = 1;
    row->BayInterlockMode = mode;
    RecalcParkingRow(row);
    const std::vector<ParkingBayDetails*> bays = Records<ParkingBayDetails>(row->Bays);
    EXPECT_GE(bays.size(), 20u) << mode;
    // Every corner stands within a bay's depth of the arc.
    for (const ParkingBayDetails* bay : bays)
      for (const ParkingBaySideLine& line : bay->SideLines)
        for (const sPoint& p : {line.Point, EndOf(line)})
          EXPECT_NEAR(Distance2D(&p, &kCentre), kRadius, 4800000 + 1e-3) << mode;
    DropParkingRow(&row);
  }
}

TEST_F(ArcLayoutTest, SharingBaysOnAnArcEachGiveHalfTheirZone) {
  ParkingLayoutStandardSafetyZone* zone = standard_->DefaultBayType->SafetyZone;
  zone->Flags |= kSafetyZoneShared;
  zone->PassangerSafetyZoneWidth = 500000;
  zone->DriverSafetyZoneWidth = 600000;
  ParkingRowDetails* row = Row({{0, 0, 0}, {2 * kRadius, 0, 0}});
  VertexOf(row, 0)->Bulge = 1;
  RecalcParkingRow(row);
  const std::vector<ParkingBayDetails*> bays = BaysOf(row, 0);
  ASSERT_GT(bays.size(), 3u);
  // The first bay keeps its whole zone before it; between two bays each
  // gives half of its zone.
  EXPECT_NEAR(bays[0]->SideLines[0].SafetyZoneCurbWidth, 500000, 1e-6);
  EXPECT_EQ(bays[0]->SideLines[0].SafetyZoneShaired, 0);
  EXPECT_NEAR(bays[0]->SideLines[1].SafetyZoneCurbWidth, 300000, 1e-6);
  EXPECT_EQ(bays[0]->SideLines[1].SafetyZoneShaired, 1);
  EXPECT_NEAR(bays[1]->SideLines[0].SafetyZoneCurbWidth, 250000, 1e-6);
  EXPECT_EQ(bays[1]->SideLines[0].SafetyZoneShaired, 1);
  // The last bay of the run shares with nothing after it.
  EXPECT_EQ(bays.back()->SideLines[1].SafetyZoneShaired, 0);
}

// 20 m east, then a quarter circle of 20 m radius about (20 m, 20 m)
// turning left, joined smoothly; side 0 on the inside. The straight holds
// eight 2.4 m bays, the last ending at x = 19.2 m. The arc's bays run on
// from that side line: it meets the circle of their outer corners
// (r = 20 - 4.8 = 15.2 m) at (19.2, 20 - sqrt(15.2^2 - 0.8^2)), 266.983
// degrees about the centre; a 2.4 m chord there turns 2 asin(1.2 / 15.2) =
// 9.0561 degrees, so the first arc bay's second side line stands at
// 276.039 degrees: from (20 + 20 cos, 20 + 20 sin) = (22.1042, 0.1110) m
// towards the centre, at 96.039 degrees. With a straight of 3 m (longer
// than a bay's width, not its length) the bend still counts as tangential
// and takes no island.
TEST_F(ArcLayoutTest, SquareBaysRunOnRoundASmoothBendFromTheLastBayBeforeIt) {
  struct Case {
    const char* name;
    double straight;
    size_t straightBays;
  };
  for (const Case& c : {Case{"20 m", kRadius, 8}, Case{"3 m", 3000000, 1}}) {
    ParkingRowDetails* row = Row({{0, 0, 0}, {c.straight, 0, 0}, {c.straight + kRadius, kRadius, 0}});
    VertexOf(row, 1)->Bulge = std::tan(kPi / 8);
    VertexOf(row, 1)->IslandData.Flags |= 0x01;
    RecalcParkingRow(row);
    std::vector<ParkingBayDetails*> straight;
    std::vector<ParkingBayDetails*> arc;
    for (ParkingBayDetails* bay : BaysOf(row, 0)) (bay->Vertex == VertexOf(row, 0) ? straight : arc).push_back(bay);
    ASSERT_EQ(straight.size(), c.straightBays) << c.name;
    ASSERT_FALSE(arc.empty()) << c.name;
    const ParkingBaySideLine& before = straight.back()->SideLines[1];
    const ParkingBaySideLine& shared = arc.front()->SideLines[0];
    EXPECT_NEAR(before.Point.x, 2400000.0 * c.straightBays, 1e-3) << c.name;
    EXPECT_NEAR(shared.Point.x, before.Point.x, 1e-3) << c.name;
    EXPECT_NEAR(shared.Point.y, before.Point.y, 1e-3) << c.name;
    EXPECT_NEAR(shared.Angle, before.Angle, 1e-9) << c.name;
    EXPECT_NEAR(shared.Length, before.Length, 1e-3) << c.name;
    EXPECT_EQ(VertexOf(row, 1)->Tangential, 1) << c.name;
    EXPECT_EQ(row->Polygons.Head, nullptr) << c.name;
    if (c.straightBays == 8) {
      const ParkingBaySideLine& next = arc.front()->SideLines[1];
      EXPECT_NEAR(next.Point.x, 22104165, 1) << c.name;
      EXPECT_NEAR(next.Point.y, 110996, 1) << c.name;
      EXPECT_NEAR(next.Angle, 96.0391647 * kPi / 180, 1e-7) << c.name;
      EXPECT_NEAR(next.Length, 4800000, 1e-3) << c.name;
    }
    DropParkingRow(&row);
  }
}

// A row of centred bays: 20 m east, a quarter circle of 20 m radius turning
// left, then 40 m north, all joined smoothly. The straight after the bend
// keeps its bays across the row line: each side line runs west from 2.4 m
// east of x = 40 m to 2.4 m west of it, as on the first straight it runs
// north from y = -2.4 m to 2.4 m.
TEST_F(ArcLayoutTest, CentredBaysStayAcrossTheRowLineOnTheStraightAfterASmoothBend) {
  ParkingRowDetails* row =
      Row({{0, 0, 0}, {kRadius, 0, 0}, {2 * kRadius, kRadius, 0}, {2 * kRadius, 3 * kRadius, 0}}, true);
  VertexOf(row, 1)->Bulge = std::tan(kPi / 8);
  row->BayInterlockMode = 3;
  RecalcParkingRow(row);
  ASSERT_EQ(GetParkingRowLayoutMode(row), kParkingModeCentred);
  ASSERT_EQ(VertexOf(row, 2)->Tangential, 1);
  struct Case {
    size_t vertex;
    double angle;  // of the side lines
    double across; // where they start, across the row
  };
  for (const Case& c : {Case{0, kPi / 2, -2400000}, Case{2, kPi, 2 * kRadius + 2400000}}) {
    size_t seen = 0;
    for (const ParkingBayDetails* bay : Records<ParkingBayDetails>(row->Bays)) {
      if (bay->Vertex != VertexOf(row, c.vertex)) continue;
      ++seen;
      for (const ParkingBaySideLine& line : bay->SideLines) {
        // The straight's first side line is the arc's last, running on.
        if (c.vertex == 2 && seen == 1 && &line == &bay->SideLines[0]) continue;
        EXPECT_NEAR(line.Angle, c.angle, 1e-9) << c.vertex;
        EXPECT_NEAR(line.Length, 4800000, 1e-3) << c.vertex;
        EXPECT_NEAR(c.vertex == 0 ? line.Point.y : line.Point.x, c.across, 1e-3) << c.vertex;
      }
    }
    EXPECT_GT(seen, 5u) << c.vertex;
  }
}

// 20 m east, a quarter circle of 20 m radius about (20 m, 20 m) turning
// left, then 40 m north, all joined smoothly; side 0 inside. The arc's bays
// run on from x = 19.2 m (266.983 degrees about the centre, 0.052656 rad
// before the arc) by 2 asin(1.2 / 15.2) = 0.158058 rad a bay: ten of them
// fit the quarter turn, the last ending 1.527936 rad round, its side line
// from (20 + 20 cos, 20 + 20 sin) of 357.543 degrees = (39.98163, 19.14306) m
// towards the centre, to (35.18604, 19.34873) m. The straight after the
// bend runs on from that line: its first bay shares it and has its full
// 2.4 m where the lines draw closest, at the far end 0.65127 m before the
// vertex, so its second side line stands at y = 20 - 0.65127 + 2.4 =
// 21.74873 m.
TEST_F(ArcLayoutTest, SquareBaysRunOnFromAnArcOntoTheStraightThatContinuesIt) {
  ParkingRowDetails* row = Row({{0, 0, 0}, {kRadius, 0, 0}, {2 * kRadius, kRadius, 0}, {2 * kRadius, 3 * kRadius, 0}});
  VertexOf(row, 1)->Bulge = std::tan(kPi / 8);
  RecalcParkingRow(row);
  std::vector<ParkingBayDetails*> arc;
  std::vector<ParkingBayDetails*> after;
  for (ParkingBayDetails* bay : BaysOf(row, 0)) {
    if (bay->Vertex == VertexOf(row, 1)) arc.push_back(bay);
    if (bay->Vertex == VertexOf(row, 2)) after.push_back(bay);
  }
  ASSERT_EQ(arc.size(), 10u);
  ASSERT_FALSE(after.empty());
  const ParkingBaySideLine& last = arc.back()->SideLines[1];
  EXPECT_NEAR(last.Point.x, 39981633, 1);
  EXPECT_NEAR(last.Point.y, 19143061, 1);
  EXPECT_NEAR(last.Angle, 3.098732585, 1e-8);
  const ParkingBaySideLine& shared = after.front()->SideLines[0];
  EXPECT_NEAR(shared.Point.x, last.Point.x, 1e-3);
  EXPECT_NEAR(shared.Point.y, last.Point.y, 1e-3);
  EXPECT_NEAR(shared.Angle, last.Angle, 1e-9);
  EXPECT_NEAR(shared.Length, last.Length, 1e-3);
  const ParkingBaySideLine& next = after.front()->SideLines[1];
  EXPECT_NEAR(next.Point.x, 40000000, 1e-3);
  EXPECT_NEAR(next.Point.y, 21748726, 1);
  EXPECT_NEAR(next.Angle, kPi, 1e-9);
  EXPECT_EQ(VertexOf(row, 2)->Tangential, 1);
}

// 3 m east, then a quarter circle of 20 m radius about (3 m, 20 m) turning
// left, joined smoothly; both sides in line (mode 1). The bend counts as
// smooth only by its bays: 3 m is longer than a bay's width, not its
// length. Side 1's one bay on the straight ends at x = 2.4 m. Side 0 has its
// own bay there too, or none when its start corner of 45 degrees keeps
// 4.8 m free. Either way its arc bays start where x = 2.4 m meets the circle
// of their outer corners (r = 15.2 m), asin(0.6 / 15.2) = 0.039484 rad
// before the arc; a 2.4 m chord there turns 2 asin(1.2 / 15.2) = 0.158059
// rad, so the first arc bay's second side line stands 0.118575 rad round:
// from (3 + 20 sin, 20 - 20 cos) = (5.365952, 0.140436) m towards the centre,
// at 1.689372 rad. Without a bay of its own the first side line is the arc's,
// from (3 - 20 x 0.6 / 15.2, 20 - 20 cos 0.039484) = (2.210526, 0.015588) m at
// 1.531312 rad; with one it is that bay's.
TEST_F(ArcLayoutTest, AnAlignedSideWithoutABayBeforeTheBendRunsOnFromTheOtherSidesLastBay) {
  for (const int32_t startCorner : {90000, 45000}) {
    ParkingRowDetails* row = Row({{0, 0, 0}, {3000000, 0, 0}, {23000000, kRadius, 0}}, true);
    VertexOf(row, 1)->Bulge = std::tan(kPi / 8);
    row->BayInterlockMode = 1;
    row->Sides[0].StartCurbAngle = startCorner;
    RecalcParkingRow(row);
    std::vector<ParkingBayDetails*> straight;
    std::vector<ParkingBayDetails*> arc;
    for (ParkingBayDetails* bay : BaysOf(row, 0)) (bay->Vertex == VertexOf(row, 0) ? straight : arc).push_back(bay);
    ASSERT_EQ(straight.size(), startCorner == 90000 ? 1u : 0u) << startCorner;
    const std::vector<ParkingBayDetails*> other = BaysOf(row, 1);
    ASSERT_FALSE(other.empty());
    ASSERT_EQ(other.front()->Vertex, VertexOf(row, 0));
    EXPECT_NEAR(other.front()->SideLines[1].Point.x, 2400000, 1e-3);
    EXPECT_EQ(VertexOf(row, 1)->Tangential, 1) << startCorner;
    ASSERT_FALSE(arc.empty()) << startCorner;
    const ParkingBaySideLine& second = arc.front()->SideLines[1];
    EXPECT_NEAR(second.Point.x, 5365952, 1) << startCorner;
    EXPECT_NEAR(second.Point.y, 140436, 1) << startCorner;
    EXPECT_NEAR(second.Angle, 1.6893716, 1e-7) << startCorner;
    EXPECT_NEAR(second.Length, 4800000, 1e-3) << startCorner;
    const ParkingBaySideLine& firstLine = arc.front()->SideLines[0];
    if (startCorner == 90000) {
      EXPECT_NEAR(firstLine.Point.x, 2400000, 1e-3);
      EXPECT_NEAR(firstLine.Point.y, 0, 1e-3);
      EXPECT_NEAR(firstLine.Angle, kPi / 2, 1e-9);
    } else {
      EXPECT_NEAR(firstLine.Point.x, 2210526, 1);
      EXPECT_NEAR(firstLine.Point.y, 15588, 1);
      EXPECT_NEAR(firstLine.Angle, 1.5313124, 1e-7);
    }
    DropParkingRow(&row);
  }
}

// Both sides in line (mode 1): an arc of 20 m radius about (0, 20 m) from
// (0, 0) through 30 degrees to (10, 2.679492) m, then 20 m straight on at 30
// degrees. Side 0's start corner of 30 degrees never meets the circle of its
// outer corners (15.2 m), so side 0 has no bay on the arc; side 1 steps
// 2 asin(1.2 / 20) = 0.120072 rad a bay along the row: four bays, the last
// side line from (9.240701, 2.262766) m, 0.480288 rad round, 0.043310 rad
// before the straight. Carried on across the row, that line meets side 0's
// bay ends at the row and 4.8 m from it 20 tan and 15.2 tan 0.043310 before
// the vertex: side 0's bays on the straight start 0.658729 m before it,
// their side lines at 120 degrees from (10, 2.679492) - 0.658729 (cos 30,
// sin 30) = (9.429524, 2.350128) m and 2.4 m on, (11.507985, 3.550128) m.
TEST_F(ArcLayoutTest, AnAlignedSideWithoutABayOnTheArcRunsOnFromTheOtherSidesLastBay) {
  ParkingRowDetails* row = Row({{0, 0, 0}, {10000000, 2679492, 0}, {27320508, 12679492, 0}}, true);
  VertexOf(row, 0)->Bulge = std::tan(kPi / 24);
  row->BayInterlockMode = 1;
  row->Sides[0].StartCurbAngle = 30000;
  RecalcParkingRow(row);
  std::vector<ParkingBayDetails*> arc[2];
  std::vector<ParkingBayDetails*> straight[2];
  for (int32_t side = 0; side < 2; ++side)
    for (ParkingBayDetails* bay : BaysOf(row, side))
      (bay->Vertex == VertexOf(row, 0) ? arc : straight)[side].push_back(bay);
  EXPECT_TRUE(arc[0].empty());
  ASSERT_EQ(arc[1].size(), 4u);
  const ParkingBaySideLine& other = arc[1].back()->SideLines[1];
  EXPECT_NEAR(other.Point.x, 9240701, 1);
  EXPECT_NEAR(other.Point.y, 2262766, 1);
  EXPECT_EQ(VertexOf(row, 1)->Tangential, 1);
  ASSERT_FALSE(straight[0].empty());
  const struct {
    const ParkingBaySideLine& line;
    double x;
    double y;
  } lines[] = {{straight[0].front()->SideLines[0], 9429524, 2350128},
               {straight[0].front()->SideLines[1], 11507985, 3550128}};
  for (const auto& l : lines) {
    EXPECT_NEAR(l.line.Point.x, l.x, 2);
    EXPECT_NEAR(l.line.Point.y, l.y, 2);
    EXPECT_NEAR(l.line.Angle, 2 * kPi / 3, 1e-7);
    EXPECT_NEAR(l.line.Length, 4800000, 1e-3);
  }
}

// 3 m east, then a quarter circle of 20 m radius turning left, joined
// smoothly, both sides enabled. Bays run on round the bend (and mark it
// tangential: 3 m is shorter than a bay's length, so nothing else does)
// only where they stand square to the arc: square bays; angled bays of an
// aligned row, which the arc forces square; a lean within 1e-5 rad of square.
// Angled bays of a row whose sides go their own ways keep their lean and
// start afresh.
TEST_F(ArcLayoutTest, OnlyBaysSquareToTheArcRunOnRoundASmoothBend) {
  struct Case {
    const char* name;
    int32_t interlock;
    int32_t angle;      // thousandths of a degree, 0 for none
    double lean;        // a lean of side 0 set directly, with its own layout
    int32_t tangential;
  };
  const Case cases[] = {
      {"60 independent", 0, 60000, 0, 0},
      {"60 aligned", 1, 60000, 0, 1},
      {"square", 0, 0, 0, 1},
      {"5e-6 off square", 0, 0, 5e-6, 1},
      {"2e-5 off square", 0, 0, 2e-5, 0},
  };
  for (const Case& c : cases) {
    ParkingRowDetails* row = Row({{0, 0, 0}, {3000000, 0, 0}, {23000000, kRadius, 0}}, true);
    ParkingVertexDetails* bend = VertexOf(row, 1);
    bend->Bulge = std::tan(kPi / 8);
    row->BayInterlockMode = c.interlock;
    if (c.angle) row->Sides[0].Angle = row->Sides[1].Angle = AddAngle(c.angle);
    RecalcParkingRow(row);
    if (c.lean != 0) {
      bend->Tangential = 0;
      row->Sides[0].BayDirectionOffset = kPi / 2 + c.lean;
      EXPECT_GT(LayoutBaysOnArcSide(row, bend, 1, 0), 0) << c.name;
    }
    EXPECT_EQ(bend->Tangential, c.tangential) << c.name;
    if (c.interlock == 1) {
      // The aligned row's arc bays stand square to it.
      const sPoint centre{3000000, kRadius, 0};
      size_t onArc = 0;
      for (const ParkingBayDetails* bay : Records<ParkingBayDetails>(row->Bays)) {
        if (bay->Vertex != bend) continue;
        ++onArc;
        const ParkingBaySideLine& line = bay->SideLines[1];
        const double radial = std::atan2(line.Point.y - centre.y, line.Point.x - centre.x);
        EXPECT_NEAR(std::sin(line.Angle - radial), 0, 1e-9) << c.name;
      }
      EXPECT_GT(onArc, 0u) << c.name;
    }
    DropParkingRow(&row);
  }
}

// A quarter circle of 20 m radius about (0, 20 m) from (0, 0) to (20 m,
// 20 m), turning left; side 0 (inside) has its bays' outer corners on the
// circle of 15.2 m and steps 2 asin(1.2 / 15.2) = 0.158059 rad a bay along
// it, side 1 (outside) has its corners at the row on the circle of 20 m and
// steps 2 asin(1.2 / 20) = 0.120072 rad. Each side's bays lie between the
// corner lines at the two vertices, all four corners of a bay within them.
// Start corners of 60 degrees lean forwards away from the row, end corners
// of 120 degrees back: side 0's start line (60 degrees from east) meets the
// 15.2 m circle 0.194421 rad round, its end line (210 degrees) 1.376375 rad
// round, room for 7 bays from 0.194421 to 1.300836 rad; side 1's lines
// (-60 and -30 degrees) meet the 24.8 m circle at 0.108560 and 1.462237 rad,
// room for 11 bays from 0.108560 to 1.429353 rad. Square starts with end
// corners of 60 degrees, leaning forwards, bind only at the row: 9 bays on
// side 0 to 1.422533 rad and 13 on side 1 to 1.560938 rad. A side line at
// progress p stands at (20 sin p, 20 - 20 cos p) m, towards the centre at
// pi/2 + p on side 0 and away from it at p - pi/2 on side 1.
TEST_F(ArcLayoutTest, BaysOnAnArcKeepWithinTheCornerLinesAtItsEnds) {
  struct Side {
    size_t bays;
    double first;  // progress of the first bay's first side line
    double last;   // progress of the last bay's second side line
  };
  struct Case {
    const char* name;
    int32_t startCorner;
    int32_t endCorner;
    Side sides[2];
  };
  const Case cases[] = {
      {"60 and 120", 60000, 120000, {{7, 0.1944211, 1.3008357}, {11, 0.1085596, 1.4293529}}},
      {"90 and 60", 90000, 60000, {{9, 0, 1.4225329}, {13, 0, 1.5609375}}},
  };
  for (const Case& c : cases) {
    ParkingRowDetails* row = Row({{0, 0, 0}, {kRadius, kRadius, 0}}, true);
    VertexOf(row, 0)->Bulge = std::tan(kPi / 8);
    for (ParkingSideDetails& side : row->Sides) {
      side.StartCurbAngle = c.startCorner;
      side.EndCurbAngle = c.endCorner;
    }
    RecalcParkingRow(row);
    for (int32_t side = 0; side < 2; ++side) {
      const Side& expected = c.sides[side];
      const std::vector<ParkingBayDetails*> bays = BaysOf(row, side);
      ASSERT_EQ(bays.size(), expected.bays) << c.name << " side " << side;
      const struct {
        const ParkingBaySideLine& line;
        double progress;
      } lines[] = {{bays.front()->SideLines[0], expected.first}, {bays.back()->SideLines[1], expected.last}};
      for (const auto& l : lines) {
        EXPECT_NEAR(l.line.Point.x, kRadius * std::sin(l.progress), 1) << c.name << " side " << side;
        EXPECT_NEAR(l.line.Point.y, kRadius - kRadius * std::cos(l.progress), 1) << c.name << " side " << side;
        const double angle = side == 0 ? kPi / 2 + l.progress : l.progress - kPi / 2;
        EXPECT_NEAR(std::remainder(l.line.Angle - angle, 2 * kPi), 0, 1e-7) << c.name << " side " << side;
        EXPECT_NEAR(l.line.Length, 4800000, 1e-3) << c.name << " side " << side;
      }
    }
    DropParkingRow(&row);
  }
}

// A bend that is not smooth: a straight east along y = 0 to (0,0), then a
// quarter circle of 20 m radius setting off north and turning left about
// (-20 m,0), side 0 alone, inside the bend. The corner line at the kink runs
// north-west (y = -x); the straight's bays stop with their outer corners
// behind it, 4.8 m short of the vertex, and have whole widths of 2.4 m (and
// their zones) from the row's start. The arc's bays step along the circle of
// their outer corners, 15.2 m about the centre. Where the corner line meets
// that circle, (-6.0605, 6.0605) m, the arc's run starts at the latest: its
// first side line 0.4101144 rad round. After the straight's last bay the run
// starts where that bay's far side line, moved on by its zone, meets the
// circle, when that lies beyond:
//  - 21.5 m straight, no zones: 6 bays, the last ending at x = -7.1 m; the
//    line x = -7.1 m meets the circle at y = sqrt(15.2^2 - 12.9^2) =
//    8.0392786 m, atan2(8.0392786, 12.9) = 0.5573038 rad round;
//  - 22 m straight, no zones: 7 bays, the last ending at x = -5.2 m; the
//    line meets the circle at y = sqrt(15.2^2 - 14.8^2) = 3.4641016 m, below
//    the corner line, so the corner line's start holds;
//  - 20 m straight, zones of 0.5 m each end: bays of 3.4 m, 4 of them, the
//    last side line at x = -20 + 4 x 3.4 - 0.5 = -6.9 m, moved on by its zone
//    to x = -6.4 m: y = sqrt(15.2^2 - 13.6^2) = 6.7882251 m, 0.4629547 rad
//    round; the first bay keeps its own zone before it, a chord of 0.5 m on
//    the circle, 2 asin(0.5 / 30.4) = 0.0328962 rad, so its first side line
//    stands 0.4958509 rad round.
TEST_F(ArcLayoutTest, AfterAKinkTheArcsBaysStartAZoneOnFromTheLastBayBeforeIt) {
  struct Case {
    const char* name;
    double straight;
    double zone;
    size_t straightBays;
    double lastX;     // the straight's last side line
    double progress;  // of the arc's first side line
  };
  const Case cases[] = {
      {"7.1 m short", 21500000, 0, 6, -7100000, 0.5573038},
      {"behind the corner line", 22000000, 0, 7, -5200000, 0.4101144},
      {"zones", 20000000, 500000, 4, -6900000, 0.4958509},
  };
  for (const Case& c : cases) {
    ParkingLayoutStandardSafetyZone* zone = standard_->DefaultBayType->SafetyZone;
    zone->PassangerSafetyZoneWidth = static_cast<int32_t>(c.zone);
    zone->DriverSafetyZoneWidth = static_cast<int32_t>(c.zone);
    ParkingRowDetails* row = Row({{-c.straight, 0, 0}, {0, 0, 0}, {-kRadius, kRadius, 0}});
    VertexOf(row, 1)->Bulge = std::tan(kPi / 8);
    RecalcParkingRow(row);
    std::vector<ParkingBayDetails*> straight;
    std::vector<ParkingBayDetails*> arc;
    for (ParkingBayDetails* bay : BaysOf(row, 0)) (bay->Vertex == VertexOf(row, 0) ? straight : arc).push_back(bay);
    ASSERT_EQ(straight.size(), c.straightBays) << c.name;
    EXPECT_NEAR(straight.back()->SideLines[1].Point.x, c.lastX, 1e-3) << c.name;
    ASSERT_FALSE(arc.empty()) << c.name;
    const ParkingBaySideLine& first = arc.front()->SideLines[0];
    EXPECT_NEAR(first.Point.x, -kRadius + kRadius * std::cos(c.progress), 2) << c.name;
    EXPECT_NEAR(first.Point.y, kRadius * std::sin(c.progress), 2) << c.name;
    EXPECT_NEAR(std::remainder(first.Angle - (kPi + c.progress), 2 * kPi), 0, 1e-6) << c.name;
    EXPECT_NEAR(first.Length, 4800000, 1e-3) << c.name;
    EXPECT_EQ(VertexOf(row, 1)->Tangential, 0) << c.name;
    DropParkingRow(&row);
  }
}

// The same quarter circle, side 0 alone, square corners: 9 bays fit, from
// the start to 9 x 0.158059 = 1.422533 rad round. With an island at the
// row's end the bays keep more than two widths and a millimetre (4.801 m)
// from the end line (y = 20 m): a side line at progress p has its outer
// corner 15.2 cos p from it, so the 8th bay's, at 1.264474 rad, 4.584 m,
// ends the run; the 7th ends at 1.106415 rad, its side line from
// (17.881972, 11.042597) m at 2.677211 rad, its corner 6.808 m from the line.
// An island at the arc's start keeps its room beyond the start line, as on
// a straight: its kerb width and gap, 2.1 m, 0.105 rad of the row; 9 bays
// still fit, the last ending 0.105 + 1.422533 = 1.527533 rad round.
TEST_F(ArcLayoutTest, AnIslandAtTheRowsEndKeepsTheArcsBaysTwoWidthsFromItsEndLine) {
  struct Case {
    const char* name;
    size_t islandAt;  // vertex, 2 for none
    size_t bays;
    double first;     // progress of the first bay's first side line
    double last;      // progress of the last bay's second side line
  };
  for (const Case& c : {Case{"none", 2, 9, 0, 1.4225329}, Case{"end", 1, 7, 0, 1.1064145},
                        Case{"start", 0, 9, 0.105, 1.5275329}}) {
    ParkingRowDetails* row = Row({{0, 0, 0}, {kRadius, kRadius, 0}});
    VertexOf(row, 0)->Bulge = std::tan(kPi / 8);
    if (c.islandAt < 2) VertexOf(row, c.islandAt)->IslandData.Flags |= 0x01;
    RecalcParkingRow(row);
    const std::vector<ParkingBayDetails*> bays = BaysOf(row, 0);
    ASSERT_EQ(bays.size(), c.bays) << c.name;
    const ParkingBaySideLine& first = bays.front()->SideLines[0];
    EXPECT_NEAR(first.Point.x, kRadius * std::sin(c.first), 1) << c.name;
    EXPECT_NEAR(first.Point.y, kRadius - kRadius * std::cos(c.first), 1) << c.name;
    const ParkingBaySideLine& last = bays.back()->SideLines[1];
    EXPECT_NEAR(last.Point.x, kRadius * std::sin(c.last), 1) << c.name;
    EXPECT_NEAR(last.Point.y, kRadius - kRadius * std::cos(c.last), 1) << c.name;
    EXPECT_NEAR(std::remainder(last.Angle - (kPi / 2 + c.last), 2 * kPi), 0, 1e-7) << c.name;
    DropParkingRow(&row);
  }
}

TEST_F(ArcLayoutTest, AnArcWithoutBaysStopsTheLayoutOfTheRestOfTheRow) {
  // A half circle of 0.5 m radius, too tight for any bay, then 30 m north:
  // the arc comes first, so the row gets no bay at all.
  ParkingRowDetails* row = Row({{0, 0, 0}, {1000000, 0, 0}, {1000000, 30000000, 0}});
  VertexOf(row, 0)->Bulge = 1;
  RecalcParkingRow(row);
  EXPECT_TRUE(BaysOf(row, 0).empty());
  // The curve routine's failure is reported.
  EXPECT_EQ(PlaceParkingRowBays(row), -1);
  EXPECT_TRUE(BaysOf(row, 0).empty());
  EXPECT_EQ(LayoutBaysOnArcSide(row, VertexOf(row, 0), 1, 0), 0);
  DropParkingRow(&row);

  // 30 m east (12 bays of 2.4 m fit strictly), the same tight half circle
  // turning back, then 30 m west: the bays before the arc stay and are
  // numbered; the straight after it stays empty.
  row = Row({{0, 0, 0}, {30000000, 0, 0}, {30000000, 1000000, 0}, {0, 1000000, 0}});
  VertexOf(row, 1)->Bulge = 1;
  for (int32_t interlock : {0, 1}) {
    row->BayInterlockMode = interlock;
    RecalcParkingRow(row);
    const std::vector<ParkingBayDetails*> bays = BaysOf(row, 0);
    ASSERT_EQ(bays.size(), 12u) << interlock;
    for (size_t i = 0; i < bays.size(); ++i) {
      EXPECT_EQ(bays[i]->Vertex, VertexOf(row, 0)) << interlock << " " << i;
      EXPECT_EQ(bays[i]->Number, static_cast<int32_t>(i + 1)) << interlock << " " << i;
    }
    EXPECT_EQ(PlaceParkingRowBays(row), -1) << interlock;
  }
}

TEST_F(ArcLayoutTest, OverridesReachTheFirstBayOfAnArc) {
  ParkingRowDetails* row = Row({{0, 0, 0}, {2 * kRadius, 0, 0}});
  VertexOf(row, 0)->Bulge = 1;
  auto* special = CreateParkingSpecialBayDetails(row);
  auto* wide = NewParkingLayoutStandardBayType(standard_, standard_->DefaultBayType);
  special->BayType = wide;
  special->VertexNumber = 1;
  special->BayNumber = 1;
  special->BayCount = 1;
  special->Side = 0;
  RecalcParkingRow(row);
  const std::vector<ParkingBayDetails*> bays = BaysOf(row, 0);
  ASSERT_GT(bays.size(), 2u);
  EXPECT_EQ(bays[0]->VertexBayNumber, 1);
  EXPECT_EQ(bays[0]->BayType, wide);
  EXPECT_EQ(bays[1]->BayType, standard_->DefaultBayType);
}

TEST_F(ArcLayoutTest, CentredBaysOnAnArcSpanTheRowLine) {
  ParkingRowDetails* row = Row({{0, 0, 0}, {2 * kRadius, 0, 0}}, true);
  VertexOf(row, 0)->Bulge = 1;
  row->BayInterlockMode = 3;
  RecalcParkingRow(row);
  const std::vector<ParkingBayDetails*> bays = Records<ParkingBayDetails>(row->Bays);
  ASSERT_GT(bays.size(), 10u);
  for (const ParkingBayDetails* bay : bays) {
    EXPECT_EQ(ParkingBaySide(bay), 0);
    for (const ParkingBaySideLine& line : bay->SideLines) {
      // Half the bay's length each side of the row arc.
      const sPoint end = EndOf(line);
      const double from = Distance2D(&line.Point, &kCentre);
      const double to = Distance2D(&end, &kCentre);
      EXPECT_NEAR(std::fabs(from - kRadius), 2400000, 1e-3);
      EXPECT_NEAR(from + to, 2 * kRadius, 1e-3);
    }
  }
}

TEST(ArcBayChordTest, TheChordSpacesAngledSideLinesByTheWidth) {
  struct Case {
    double width;
    double offsetRadius;
    double rowRadius;
    double angle;
    double sense;
  };
  const Case cases[] = {
      {2400000, 15200000, 20000000, kPi / 4, 1},
      {2400000, 24800000, 20000000, kPi / 4, -1},
      {2.4, 10, 10, kPi / 3, 1},
  };
  for (const Case& c : cases) {
    int32_t rounds = 0;
    const double chord = ArcBayChord(c.width, c.offsetRadius, c.rowRadius, c.angle, c.sense, &rounds);
    ASSERT_TRUE(std::isfinite(chord)) << c.width;
    EXPECT_LT(rounds, 10000);
    // The side line keeps its distance from the centre, rowRadius cos(angle).
    const double delta = std::acos(c.rowRadius * std::cos(c.angle) / c.offsetRadius);
    const double h = 2 * std::asin(chord / (2 * c.offsetRadius));
    EXPECT_NEAR(c.width / std::sin(delta + (c.sense < 0 ? -0.5 : 0.5) * h), chord, 0.002) << c.width;
  }
  // Square bays step by their width.
  EXPECT_EQ(ArcBayChord(2.4, 10, 10, kPi / 2, 1, nullptr), 2.4);
}

TEST(ArcBayChordTest, HopelessArcsEndQuietly) {
  int32_t rounds = -1;
  // A width far beyond the arc: the half-chord ratio leaves [-1, 1].
  const double wide = ArcBayChord(1000, 2, 1.5, kPi / 4, 1, &rounds);
  EXPECT_LE(rounds, 10000);
  EXPECT_TRUE(std::isnan(wide) || wide > 0);
  EXPECT_TRUE(std::isnan(ArcBayChord(2.4, 0, 10, kPi / 4, 1, nullptr)));
  EXPECT_TRUE(std::isnan(ArcBayChord(2.4, -1, 10, kPi / 4, 1, nullptr)));
  // A side line at 45 degrees to an arc of 10 passes its centre at 7.07:
  // it never reaches an arc of 5.
  EXPECT_TRUE(std::isnan(ArcBayChord(2.4, 5, 10, kPi / 4, 1, nullptr)));
}

}  // namespace
