// The straight outer-line constructions need reference points far enough
// apart: splitter corner points under 100 mm apart give no straight line,
// report it and the failed construction, and the side takes the single
// roundel arc; the corner between the offset line and the straight is sharp
// in the line-arc mode and an arc in the arc-line-arc mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "DrawingTest.h"
#include "EngineFixture.h"
#include "PathBuilder.h"
#include "RoundaboutFixture.h"
#include "RoundaboutSteps.h"
#include "dwg/DWG_Drawing.h"
#include "jtn/JTN_InnerDefinitionLine.h"
#include "jtn/JTN_OuterDefinitionLine.h"
#include "lib_geom.h"

namespace {

using junction_fixture::FourArmRoundabout;
using junction_fixture::kMetre;
using junction_fixture::kOutsideRadius;
using roundabout_steps::CountWarnings;
using testing_support::ArmAt;
using testing_support::DrawingTest;
using testing_support::OwnedJunction;
using testing_support::PathDrawing;

// The plan distance from the point to the nearest segment of the line;
// false when the nearest point is one of the line's ends (the point lies
// beyond the line, not beside it).
bool DistanceBesideLine(const sPLine& line, const sPoint& p, double* distance) {
  double best = 1e300;
  bool atEnd = true;
  for (const sPLineVertex* v = line.FirstVertex; v && v->Next; v = v->Next) {
    const double dx = v->Next->x - v->x, dy = v->Next->y - v->y;
    const double l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? ((p.x - v->x) * dx + (p.y - v->y) * dy) / l2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const double d = std::hypot(v->x + t * dx - p.x, v->y + t * dy - p.y);
    if (d < best) {
      best = d;
      atEnd = (t == 0.0 && v == line.FirstVertex) || (t == 1.0 && v->Next == line.LastVertex);
    }
  }
  *distance = best;
  return !atEnd;
}

// The largest change of direction at any one vertex, in radians.
double SharpestTurn(const sPLine& line) {
  double sharpest = 0;
  for (const sPLineVertex* v = line.FirstVertex; v && v->Next && v->Next->Next; v = v->Next) {
    const double a = std::atan2(v->Next->y - v->y, v->Next->x - v->x);
    const double b = std::atan2(v->Next->Next->y - v->Next->y, v->Next->Next->x - v->Next->x);
    sharpest = std::max(sharpest, std::fabs(std::remainder(b - a, 2 * M_PI)));
  }
  return sharpest;
}

// Where the junction's one warning of the test stands; false when there is
// not exactly one.
bool WarningAt(const Junction* j, int16_t test, sPoint* at) {
  int32_t n = 0;
  for (const void* item = j->Warnings.Head; item; item = HeaderOf(item)->Next) {
    const WarningSymbol* w = static_cast<const WarningSymbol*>(item);
    if (w->TestID != test) continue;
    *at = w->DisplayLocation;
    ++n;
  }
  return n == 1;
}

class OuterLineReferencePointsTest : public DrawingTest {
 protected:
  // Two 3.5 m lanes a side on approach and entry alike (wa = we = 7 m),
  // line-arc splitter, the outer mode given; the inner lines built.
  OwnedJunction Make(int32_t outerMode) {
    OwnedJunction junction = FourArmRoundabout(drawing_->Settings(), false);
    JunctionArm* arm = ArmAt(junction.get(), 0);
    arm->SplitterCalculationMode = 1;
    arm->OuterETWCalculationMode = outerMode;
    arm->ArcSegmentLength = 300;
    for (JunctionArmSideValues* side : {&arm->Entry, &arm->Exit}) {
      side->Lanes = side->RoadLanes = 2;
      side->LaneWidth = side->RoadLaneWidth = 3.5 * kMetre;
      side->OuterRoundelRadius.Distance = 20 * kMetre;
      side->OuterStartRadius.Distance = 30 * kMetre;
    }
    EXPECT_TRUE(CalculateArmInnerDefinitionLine(junction.get(), arm, &arm->Entry));
    EXPECT_TRUE(CalculateArmInnerDefinitionLine(junction.get(), arm, &arm->Exit));
    return junction;
  }
};

// The line-arc splitter's nose is the side's PointH; moved to 50 mm from
// the near reference point (or 99.9 mm) the straight cannot be set out:
// warning 410 and 408 (exit 411 and 409), both where the far outer point
// would be, and the single arc runs 7 m off the inner line (within 2 cm, the
// step the inner line takes at the nose) all the way to the roundel arc,
// which ends on the outside edge (27 m); the side is marked as not built as
// asked. At 100.1 mm and 150 mm the straight is set out: no 410/411, no
// mark.
TEST_F(OuterLineReferencePointsTest, CornerPointsUnder100mmApartFallBackToTheSingleArcWithBothWarnings) {
  const struct {
    double apartMm;
    bool fails;
  } cases[] = {{50, true}, {99.9, true}, {100.1, false}, {150, false}};
  for (const auto& c : cases) {
    for (const bool entry : {true, false}) {
      SCOPED_TRACE(std::to_string(c.apartMm) + (entry ? " mm, entry" : " mm, exit"));
      OwnedJunction junction = Make(1);
      Junction* j = junction.get();
      JunctionArm* arm = ArmAt(j, 0);
      JunctionArmSideValues* side = entry ? &arm->Entry : &arm->Exit;
      ArmSplitterConstruction construction(j, arm, entry, false);
      sPoint nose{}, near{};
      ASSERT_TRUE(construction.SplitterCorner(&nose, &near));
      // The nose moved back along the line from the near point towards it.
      const double d = Distance2D(&nose, &near);
      ASSERT_GT(d, 1 * kMetre);
      const double k = c.apartMm * 1000 / d;
      side->IntersectPoints.PointH = sPoint{near.x + (nose.x - near.x) * k, near.y + (nose.y - near.y) * k, 0};
      DropWarningSymbolList(&j->Warnings);
      EXPECT_TRUE(CalculateArmOuterDefinitionLine(j, arm, side));
      const int16_t straight = entry ? 410 : 411, construct = entry ? 408 : 409;
      EXPECT_EQ(CountWarnings(j, straight), c.fails ? 1 : 0);
      EXPECT_EQ(CountWarnings(j, entry ? 411 : 410), 0);
      // The side records whether the line-arc construction was made.
      EXPECT_EQ(side->IntersectPoints.OuterConstructionFallback, c.fails ? 1 : 0);
      if (!c.fails) continue;
      EXPECT_EQ(CountWarnings(j, construct), 1);
      // No outer point was found: both warnings stand where the far one
      // would have, PointH moved wa (7 m) square off the inner line, not at
      // the drawing's origin.
      sPoint straightAt{}, constructAt{};
      ASSERT_TRUE(WarningAt(j, straight, &straightAt));
      ASSERT_TRUE(WarningAt(j, construct, &constructAt));
      EXPECT_NEAR(Distance2D(&straightAt, &side->IntersectPoints.PointH), 7 * kMetre, 1);
      EXPECT_NEAR(constructAt.x, straightAt.x, 1e-6);
      EXPECT_NEAR(constructAt.y, straightAt.y, 1e-6);
      const sPLine& outer = side->CalculatedLines.OuterDefinitionLine;
      ASSERT_TRUE(sPLine::IsALine(&outer));
      EXPECT_NEAR(std::hypot(outer.LastVertex->x, outer.LastVertex->y), kOutsideRadius, 1000);
      // 7 m off the inner line up to the roundel arc's start.
      sPLine inner{};
      ASSERT_EQ(GetInnerDefinitionLine(j, arm, entry ? 0 : 1, &inner), 1);
      const sPoint arcStart = side->IntersectPoints.OuterArcPoints[0];
      int32_t beside = 0;
      for (const sPLineVertex* v = outer.FirstVertex; v; v = v->Next) {
        if (Distance2D(&v->Point, &arcStart) < 1000) break;
        double d = 0;
        if (!DistanceBesideLine(inner, v->Point, &d)) continue;
        EXPECT_NEAR(d, 7 * kMetre, 20000);
        ++beside;
      }
      EXPECT_GT(beside, 10);
      sPLine::Drop(&inner);
    }
  }
}

// The double arc on a line-arc splitter takes its reference points from
// the splitter's roundel arc; with a roundel radius of 0 there is none and
// no outer point can be found. Warning 410 (exit 411) and the failed
// construction's 408 (409) stand at PointH moved wa (7 m) square off the
// inner line on the side's outer side. Both sides have the splitter's nose
// at (47, 0.5) as PointH and inner lines running along the x axis there:
// (47, 7.5) for the entry, (47, -6.5) for the exit. The side takes the
// single arc.
TEST_F(OuterLineReferencePointsTest, ADoubleArcWithoutReferencePointsReportsAtTheFarPointsPlace) {
  for (const bool entry : {true, false}) {
    SCOPED_TRACE(entry ? "entry" : "exit");
    OwnedJunction junction = Make(2);
    Junction* j = junction.get();
    JunctionArm* arm = ArmAt(j, 0);
    JunctionArmSideValues* side = entry ? &arm->Entry : &arm->Exit;
    for (JunctionArmSideValues* s : {&arm->Entry, &arm->Exit}) s->SplitterRoundelRadius.Distance = 0;
    DropWarningSymbolList(&j->Warnings);
    EXPECT_TRUE(CalculateArmOuterDefinitionLine(j, arm, side));
    EXPECT_EQ(side->IntersectPoints.OuterConstructionFallback, 1);
    const int16_t straight = entry ? 410 : 411, construct = entry ? 408 : 409;
    sPoint straightAt{}, constructAt{};
    ASSERT_TRUE(WarningAt(j, straight, &straightAt));
    ASSERT_TRUE(WarningAt(j, construct, &constructAt));
    const double y = entry ? 7.5 : -6.5;
    for (const sPoint& at : {straightAt, constructAt}) {
      EXPECT_NEAR(at.x, 47 * kMetre, 1);
      EXPECT_NEAR(at.y, y * kMetre, 1);
    }
  }
}

// Line-arc: the offset line and the straight meet at a sharp corner, a turn
// of several degrees at one vertex. Arc-line-arc: an arc of 30 m between
// them, sampled at 300 mm, so no vertex turns by more than the 300 mm step
// of the 20 m roundel arc, 0.3 / 20 rad (0.86 degrees), give or take.
TEST_F(OuterLineReferencePointsTest, TheStraightMeetsTheOffsetLineSharpInLineArcAndRoundedInArcLineArc) {
  for (const int32_t mode : {1, 3}) {
    SCOPED_TRACE(mode);
    OwnedJunction junction = Make(mode);
    Junction* j = junction.get();
    JunctionArm* arm = ArmAt(j, 0);
    DropWarningSymbolList(&j->Warnings);
    ASSERT_TRUE(CalculateArmOuterDefinitionLine(j, arm, &arm->Entry));
    for (int16_t test = 408; test <= 417; ++test) EXPECT_EQ(CountWarnings(j, test), 0) << test;
    const double turn = SharpestTurn(arm->Entry.CalculatedLines.OuterDefinitionLine);
    if (mode == 1)
      EXPECT_GT(turn, 2 * M_PI / 180);
    else
      EXPECT_LT(turn, 1.1 * 0.3 / 20);
  }
}

}  // namespace
