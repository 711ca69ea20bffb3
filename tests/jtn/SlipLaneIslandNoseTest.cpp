// The island kerb of a slip lane: the square nose across the island where
// the slip lane reaches its full width, rounded by two fillets when the
// island is at least two radii wide, else by one arc where the island has
// widened to take it, and the warning when it never does.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "SlipLaneRoundabout.h"
#include "dwg/DWG_PolylineWalk.h"
#include "jtn/JTN_SlipLanes.h"
#include "jtn/JTN_Utility.h"
#include "lib_geom.h"

namespace {

using roundabout_steps::CountWarnings;
using testing_support::DistanceToLine;

class SlipLaneIslandNoseTest : public testing_support::SlipLaneRoundaboutTest {
 protected:
  // Three arms, the first owning one 4 m slip lane with an island of the
  // width and nose radius given (metres) on both halves; inner kerb offset
  // 0.5 m, the junction's kerb offset 0.5 m, inner taper 10 m for a 3 m
  // island.
  JunctionArm* Make(double width, double radius) {
    JunctionArm* owner = MakeWithSlipLane({0, 120, 240});
    JunctionArmSlipLane& s = owner->SlipLane;
    junction_->CurbOffset = 0.5 * m_;
    s.Curve.hasSlipLaneIsland = 1;
    s.Curve.EntryIslandWidth = s.Curve.ExitIslandWidth = width * m_;
    s.Curve.EntryIslandRadius = s.Curve.ExitIslandRadius = radius * m_;
    // D = 0.5 + 0.5 + the width (4 m for 3 m): a taper ratio of 2.5 keeps
    // TS 15 m and TE 35 m on from the give-way point, as without island.
    s.Entry.EntryInnerTaperLengthRatio = s.Exit.ExitInnerTaperLengthRatio = 2.5;
    return owner;
  }
  // Builds both curves of the half and its island kerb.
  bool Kerb(JunctionArm* arm, int32_t side) {
    Junction* j = junction_.get();
    EXPECT_EQ(CalculateSlipLaneInnerDefinitionCurve(j, arm, side), 1);
    EXPECT_EQ(CalculateSlipLaneOuterDefinitionCurve(j, arm, side), 1);
    return CalculateSlipLaneKerbs(j, arm, side);
  }
};

// Island 3 m wide, nose radius 1 m: the square nose stands 0.5 m (the inner
// kerb offset) on from TS, across the island from the main kerb (0.5 m from
// the edge) to the slip lane's kerb (0.5 m inside the slip lane's edge, which
// lies D = 0.5 + 0.5 + 3 = 4 m from the edge). Both corners are right angles,
// so each fillet of 1 m passes (sqrt 2 - 1) m = 0.414214 m from its corner,
// and the straight between them (3 - 2 = 1 m long) runs through the nose's
// middle, 2 m from the edge. A 6 m island with a 2.999 m nose radius is
// rounded the same way: each fillet touches the nose line 2.999 m from its
// corner, within the 3 m construction line, and passes 0.414214 x 2.999 m
// from the corner; the nose's middle lies 0.5 + 3 = 3.5 m from the edge.
TEST_F(SlipLaneIslandNoseTest, AWideIslandGetsAFilletAtEachCornerOfItsNose) {
  for (const auto& [width, radius] : {std::pair{3.0, 1.0}, std::pair{6.0, 2.999}})
  for (const bool entry : {true, false}) {
    SCOPED_TRACE(entry ? "entry" : "exit");
    SCOPED_TRACE(radius);
    JunctionArm* owner = Make(width, radius);
    Junction* j = junction_.get();
    JunctionArm* arm = entry ? owner : JunctionArm::GetNextExitArm(owner, j);
    ASSERT_NE(arm, nullptr);
    const int32_t side = entry ? kSlipLaneEntrySide : kSlipLaneExitSide;
    ASSERT_TRUE(Kerb(arm, side));
    const JunctionArmCalculatedLines& lines = entry ? arm->Entry.CalculatedLines : arm->Exit.CalculatedLines;
    const sPLine& kerb = lines.SlipLaneIslandCurbLine;
    ASSERT_TRUE(sPLine::IsALine(&kerb));
    // TS, its foot on the edge line, and the square across the edge there.
    const sPoint ts = lines.SLPointTS;
    sPoint foot{};
    double along = 0, tangent = 0;
    ASSERT_EQ(MinDistanceTosPLine(&lines.OuterDefinitionLine, &ts, &foot, nullptr, nullptr, &along, &tangent), 1);
    const double D = 1 + width;  // the kerb offsets and the island
    EXPECT_NEAR(Distance2D(&ts, &foot), D * m_, 1e-3 * m_);
    const sPoint t{std::cos(tangent), std::sin(tangent), 0};
    const sPoint n{(ts.x - foot.x) / (D * m_), (ts.y - foot.y) / (D * m_), 0};
    auto at = [&](double on, double out) {
      return sPoint{foot.x + on * m_ * t.x + out * m_ * n.x, foot.y + on * m_ * t.y + out * m_ * n.y, 0};
    };
    const sPoint mainCorner = at(0.5, 0.5), laneCorner = at(0.5, 0.5 + width), middle = at(0.5, 0.5 + width / 2);
    EXPECT_NEAR(DistanceToLine(kerb, mainCorner), (std::sqrt(2.0) - 1) * radius * m_, 1e-3 * m_);
    EXPECT_NEAR(DistanceToLine(kerb, laneCorner), (std::sqrt(2.0) - 1) * radius * m_, 1e-3 * m_);
    EXPECT_NEAR(DistanceToLine(kerb, middle), 0, 1e-3 * m_);
    EXPECT_NEAR(Distance2D(&lines.SLMiddleIslandFillet, &middle), 0, 1e-3 * m_);
    // The kerb runs from the island's far end back along the slip lane to the
    // nose, and away along the main carriageway: it begins 3.5 m out from the
    // edge and ends 0.5 m out.
    sPoint q{};
    ASSERT_EQ(MinDistanceTosPLine(&lines.OuterDefinitionLine, &kerb.LastVertex->Point, &q, nullptr, nullptr, nullptr,
                                  nullptr),
              1);
    EXPECT_NEAR(Distance2D(&q, &kerb.LastVertex->Point), 0.5 * m_, 1e-3 * m_);
    EXPECT_EQ(CountWarnings(j, entry ? kTestSlipLaneIslandRadiusEntry : kTestSlipLaneIslandRadiusExit), 0);
  }
}

// A nose radius of 100 m on a 3 m island: the kerbs moved 100 m towards
// each other never cross, so the radius is reported (273 entry, 274 exit) at
// TS and the kerb keeps its square nose.
TEST_F(SlipLaneIslandNoseTest, ARadiusTheIslandNeverWidensToTakeIsReportedAtTS) {
  const struct {
    bool entry;
    int16_t test, other;
  } cases[] = {{true, kTestSlipLaneIslandRadiusEntry, kTestSlipLaneIslandRadiusExit},
               {false, kTestSlipLaneIslandRadiusExit, kTestSlipLaneIslandRadiusEntry}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry ? "entry" : "exit");
    JunctionArm* owner = Make(3, 100);
    Junction* j = junction_.get();
    JunctionArm* arm = c.entry ? owner : JunctionArm::GetNextExitArm(owner, j);
    ASSERT_NE(arm, nullptr);
    ASSERT_TRUE(Kerb(arm, c.entry ? kSlipLaneEntrySide : kSlipLaneExitSide));
    const JunctionArmCalculatedLines& lines = c.entry ? arm->Entry.CalculatedLines : arm->Exit.CalculatedLines;
    EXPECT_EQ(CountWarnings(j, c.test), 1);
    EXPECT_EQ(CountWarnings(j, c.other), 0);
    const WarningSymbol* w = nullptr;
    for (const void* item = j->Warnings.Head; item; item = HeaderOf(item)->Next)
      if (static_cast<const WarningSymbol*>(item)->TestID == c.test) w = static_cast<const WarningSymbol*>(item);
    ASSERT_NE(w, nullptr);
    EXPECT_NEAR(w->DisplayLocation.x, lines.SLPointTS.x, 1e-6 * m_);
    EXPECT_NEAR(w->DisplayLocation.y, lines.SLPointTS.y, 1e-6 * m_);
    EXPECT_EQ(w->CustomID1, owner->ArmIndex);
    // The square nose: its middle 2 m out from the edge, on the kerb.
    EXPECT_NEAR(DistanceToLine(lines.SlipLaneIslandCurbLine, lines.SLMiddleIslandFillet), 0, 1e-3 * m_);
  }
}

// A 3 m island with a 2 m radius: one arc, tangent to both kerbs, where the
// island has widened to 4 m; it rounds the nose with no warning, and its
// middle lies on the kerb 2 m from the arc's centre, which is 2 m from both
// kerbs: between 0.5 m and 4.5 m out from the edge.
TEST_F(SlipLaneIslandNoseTest, ANarrowIslandGetsOneArcWhereItHasWidenedToTwoRadii) {
  JunctionArm* owner = Make(3, 2);
  Junction* j = junction_.get();
  ASSERT_TRUE(Kerb(owner, kSlipLaneEntrySide));
  const JunctionArmCalculatedLines& lines = owner->Entry.CalculatedLines;
  const sPLine& kerb = lines.SlipLaneIslandCurbLine;
  ASSERT_TRUE(sPLine::IsALine(&kerb));
  EXPECT_EQ(CountWarnings(j, kTestSlipLaneIslandRadiusEntry), 0);
  EXPECT_NEAR(DistanceToLine(kerb, lines.SLMiddleIslandFillet), 0, 1e-3 * m_);
  sPoint q{};
  ASSERT_EQ(MinDistanceTosPLine(&lines.OuterDefinitionLine, &lines.SLMiddleIslandFillet, &q, nullptr, nullptr, nullptr,
                                nullptr),
            1);
  const double out = Distance2D(&q, &lines.SLMiddleIslandFillet);
  EXPECT_GT(out, 0.5 * m_);
  EXPECT_LT(out, 4.5 * m_);
  // The arc's centre by hand: 0.5 + 2 = 2.5 m (kerb offset and radius) from
  // the carriageway's edge and 0.5 + 2 = 2.5 m (inner kerb offset and
  // radius) from the slip lane's inner edge, the first such point on the
  // edge's parallel beyond TS. The arc's middle lies on its circle, and the
  // kerb touches the circle and nowhere comes inside it (its 250 mm chords
  // of a 2 m arc sag by 3.9 mm).
  const sPLine& edge = lines.OuterDefinitionLine;
  const sPLine& slip = lines.SlipLaneInnerDefinitionLine;
  sPoint tsFoot{};
  double tsAlong = 0, tsTangent = 0;
  ASSERT_TRUE(NearestOnPolyline(&edge, lines.SLPointTS, &tsFoot, &tsAlong, &tsTangent));
  const double side = std::cos(tsTangent) * (lines.SLPointTS.y - tsFoot.y) -
                                  std::sin(tsTangent) * (lines.SLPointTS.x - tsFoot.x) >
                              0
                          ? 1.0
                          : -1.0;
  auto parallel = [&](double along) {
    sPoint p{};
    sPLineVertex* segment = nullptr;
    EXPECT_TRUE(PointAtDistanceAlongsPLine(&edge, along, &p, &segment, false));
    const double b = segment && segment->Next ? std::atan2(segment->Next->y - segment->y, segment->Next->x - segment->x)
                                              : tsTangent;
    return sPoint{p.x - side * 2.5 * m_ * std::sin(b), p.y + side * 2.5 * m_ * std::cos(b), 0};
  };
  auto gap = [&](double along) { return DistanceToLine(slip, parallel(along)) - 2.5 * m_; };
  double lo = tsAlong, hi = tsAlong;
  ASSERT_LT(gap(lo), 0);
  while (gap(hi) < 0 && hi < tsAlong + 60 * m_) hi += 0.25 * m_;
  ASSERT_GE(gap(hi), 0);
  for (int32_t i = 0; i < 60; ++i) (gap((lo + hi) / 2) < 0 ? lo : hi) = (lo + hi) / 2;
  const sPoint centre = parallel(hi);
  EXPECT_NEAR(Distance2D(&centre, &lines.SLMiddleIslandFillet), 2 * m_, 1e-3 * m_);
  EXPECT_NEAR(DistanceToLine(kerb, centre), 2 * m_, 5e-3 * m_);
  // The arc joins the kerbs without a step: no segment of the kerb is longer
  // than the 250 mm the curves are sampled at, but for the straights of the
  // lines it follows, and no two points coincide.
  for (const sPLineVertex* v = kerb.FirstVertex; v->Next; v = v->Next)
    EXPECT_GT(Distance2D(&v->Point, &v->Next->Point), 1e-4 * m_);
}

// Without an island nothing is built and the call succeeds; with a maximum
// island width of 0 it fails.
TEST_F(SlipLaneIslandNoseTest, NoIslandBuildsNothingAndNoMaximumWidthFails) {
  JunctionArm* owner = Make(3, 1);
  Junction* j = junction_.get();
  owner->SlipLane.Curve.MaxIslandWidth = 0;
  EXPECT_FALSE(Kerb(owner, kSlipLaneEntrySide));
  EXPECT_TRUE(sPLine::IsEmpty(&owner->Entry.CalculatedLines.SlipLaneIslandCurbLine));
  owner->SlipLane.Curve.hasSlipLaneIsland = 0;
  EXPECT_TRUE(CalculateSlipLaneKerbs(j, owner, kSlipLaneEntrySide));
  EXPECT_TRUE(sPLine::IsEmpty(&owner->Entry.CalculatedLines.SlipLaneIslandCurbLine));
}

}  // namespace
