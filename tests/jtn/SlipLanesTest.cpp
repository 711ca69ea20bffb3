// Slip lanes: the derived lengths of a half, the definition curves and
// their warnings, the island kerb, lane lines and the checks that join the
// two halves.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "SlipLaneRoundabout.h"
#include "jtn/JTN_SlipLanes.h"
#include "lib_geom.h"

namespace {
namespace jtn_slip_lanes_test {

namespace {

using roundabout_steps::CountWarnings;

class SlipLanesTest : public testing_support::SlipLaneRoundaboutTest {
 protected:
  // A calculated roundabout whose first listed arm owns a slip lane of one
  // 4 m lane without island; its values are those of a plain design.
  JunctionArm* Make(std::vector<double> degrees) {
    JunctionArm* owner = MakeWithSlipLane(std::move(degrees));
    owner->SlipLane.General.OuterLaneWidth = 3.5 * m_;
    return owner;
  }
};

TEST_F(SlipLanesTest, TheLengthsOfAHalf) {
  JunctionArm* owner = Make({0, 120, 240});
  JunctionArmSlipLane& s = owner->SlipLane;
  Junction* j = junction_.get();
  const double curb = j->CurbOffset;
  ASSERT_GT(curb, 0);
  // No island: D is the two kerb offsets; T and F follow their ratios.
  EXPECT_NEAR(GetSlipLaneTaperGripLength(j, owner, kSlipLaneEntrySide), 0.5 * m_ + curb, 1e-9 * m_);
  EXPECT_NEAR(GetSlipLaneTaperLength(j, owner, kSlipLaneEntrySide), 10 * (0.5 * m_ + curb), 1e-9 * m_);
  EXPECT_NEAR(GetSlipLaneFlareLength(j, owner, kSlipLaneEntrySide), 4 * m_ + 0.5 * m_ + curb, 1e-9 * m_);
  // The exit half, asked on the exit arm, has the same values.
  JunctionArm* exitArm = JunctionArm::GetNextExitArm(owner, j);
  ASSERT_NE(exitArm, nullptr);
  EXPECT_NEAR(GetSlipLaneTaperLength(j, exitArm, kSlipLaneExitSide), 10 * (0.5 * m_ + curb), 1e-9 * m_);
  // A ratio of 0 counts as 0.001; without either kerb offset T is 0.
  s.Entry.EntryInnerTaperLengthRatio = 0;
  s.Entry.EntryOuterFlareLengthRatio = 0;
  EXPECT_NEAR(GetSlipLaneTaperLength(j, owner, kSlipLaneEntrySide), 0.001 * (0.5 * m_ + curb), 1e-12 * m_);
  EXPECT_NEAR(GetSlipLaneFlareLength(j, owner, kSlipLaneEntrySide), 0.001 * (4.5 * m_ + curb), 1e-12 * m_);
  s.Curve.InnerCurbOffset = 0;
  EXPECT_NEAR(GetSlipLaneTaperGripLength(j, owner, kSlipLaneEntrySide), curb, 1e-9 * m_);
  j->CurbOffset = 0;
  EXPECT_EQ(GetSlipLaneTaperLength(j, owner, kSlipLaneEntrySide), 0);
  // An island adds its width.
  s.Curve.hasSlipLaneIsland = 1;
  s.Curve.EntryIslandWidth = 2 * m_;
  EXPECT_NEAR(GetSlipLaneTaperGripLength(j, owner, kSlipLaneEntrySide), 2 * m_, 1e-9 * m_);
  // No owner, no lengths.
  EXPECT_EQ(GetSlipLaneTaperGripLength(nullptr, owner, kSlipLaneEntrySide), 0);
  EXPECT_EQ(GetSlipLaneTaperGripLength(j, nullptr, kSlipLaneEntrySide), 0);
}

TEST_F(SlipLanesTest, TheOuterCurveFromTheInnerCurvesStationsIsTheOneFoundAfresh) {
  // The stations the inner curve kept serve the outer curve only while what
  // they were found from stands: a gap or a kerb offset changed in between,
  // or the outer definition line moved, must give the outer curve found
  // afresh, bit for bit.
  const struct {
    const char* name;
    void (*change)(Junction*, JunctionArm*, double m);
  } cases[] = {
      {"nothing changed", [](Junction*, JunctionArm*, double) {}},
      {"the gap", [](Junction*, JunctionArm* owner, double m) { owner->SlipLane.Entry.EntryGapLength += 2 * m; }},
      {"the kerb offset", [](Junction*, JunctionArm* owner, double m) { owner->SlipLane.Curve.InnerCurbOffset += m / 4; }},
      {"the outer line",
       [](Junction*, JunctionArm* owner, double m) {
         for (sPLineVertex* v = owner->Entry.CalculatedLines.OuterDefinitionLine.FirstVertex; v; v = v->Next)
           v->x += m / 10;
       }},
  };
  for (const auto& c : cases) {
    JunctionArm* owner = Make({0, 120, 240});
    Junction* j = junction_.get();
    SlipLaneStations kept;
    ASSERT_EQ(CalculateSlipLaneInnerDefinitionCurveKeepingStations(j, owner, kSlipLaneEntrySide, &kept), 1) << c.name;
    ASSERT_TRUE(kept.found) << c.name;
    c.change(j, owner, m_);
    const JunctionArmCalculatedLines& e = owner->Entry.CalculatedLines;
    const int32_t fromKept = CalculateSlipLaneOuterDefinitionCurveFromStations(j, owner, kSlipLaneEntrySide, &kept);
    std::vector<double> keptLine;
    for (const sPLineVertex* v = e.SlipLaneOuterDefinitionLine.FirstVertex; v; v = v->Next)
      keptLine.insert(keptLine.end(), {v->x, v->y, v->Bulge});
    const sPoint keptGL = e.SLPointGL, keptFE = e.SLPointFE;
    const int32_t afresh = CalculateSlipLaneOuterDefinitionCurve(j, owner, kSlipLaneEntrySide);
    std::vector<double> freshLine;
    for (const sPLineVertex* v = e.SlipLaneOuterDefinitionLine.FirstVertex; v; v = v->Next)
      freshLine.insert(freshLine.end(), {v->x, v->y, v->Bulge});
    EXPECT_EQ(fromKept, afresh) << c.name;
    EXPECT_FALSE(freshLine.empty()) << c.name;
    EXPECT_EQ(keptLine, freshLine) << c.name;
    EXPECT_EQ(keptGL.x, e.SLPointGL.x) << c.name;
    EXPECT_EQ(keptGL.y, e.SLPointGL.y) << c.name;
    EXPECT_EQ(keptFE.x, e.SLPointFE.x) << c.name;
    EXPECT_EQ(keptFE.y, e.SLPointFE.y) << c.name;
  }
}

TEST_F(SlipLanesTest, BothHalvesOfAPlainSlipLaneAreBuiltAndMeet) {
  JunctionArm* owner = Make({0, 120, 240});
  Junction* j = junction_.get();
  JunctionArm* exitArm = JunctionArm::GetNextExitArm(owner, j);
  ASSERT_NE(exitArm, nullptr);
  ASSERT_EQ(CalculateSlipLaneInnerDefinitionCurve(j, owner, kSlipLaneEntrySide), 1);
  ASSERT_EQ(CalculateSlipLaneInnerDefinitionCurve(j, exitArm, kSlipLaneExitSide), 1);
  const JunctionArmCalculatedLines& e = owner->Entry.CalculatedLines;
  const JunctionArmCalculatedLines& x = exitArm->Exit.CalculatedLines;
  // Both inner curves end at the same corner point AC.
  EXPECT_NEAR(Distance2D(&e.SLPointAC, &x.SLPointAC), 0, 1e-3 * m_);
  EXPECT_NEAR(Distance2D(&e.SlipLaneInnerDefinitionLine.LastVertex->Point, &e.SLPointAC), 0, 1e-3 * m_);
  EXPECT_TRUE(HasSlipLaneEntryCurve(j, owner, kSlipLaneEntrySide));
  EXPECT_EQ(CheckSlipLaneKerbJoin(j, owner, exitArm), 1);
  EXPECT_EQ(CalculateSlipLaneOuterDefinitionCurve(j, owner, kSlipLaneEntrySide), 1);
  EXPECT_EQ(CalculateSlipLaneOuterDefinitionCurve(j, exitArm, kSlipLaneExitSide), 1);
  EXPECT_TRUE(HasSlipLaneExitCurve(j, exitArm, kSlipLaneExitSide));
  EXPECT_TRUE(IsSlipLaneUsable(j, owner, kSlipLaneEntrySide));
  // No island: the kerb step succeeds and builds nothing.
  EXPECT_TRUE(CalculateSlipLaneKerbs(j, owner, kSlipLaneEntrySide));
  EXPECT_TRUE(sPLine::IsEmpty(&e.SlipLaneIslandCurbLine));
  EXPECT_EQ(CountWarnings(j, kTestSlipLaneInnerCurveEntry), 0);
}

// Arms at right angles leave the slip lane little room before the corner.
// One that leaves far enough out turns onto its middle arc and is built on
// both halves without a warning about its geometry, never running past the
// corner and back; one that leaves too close in cannot reach AC, and is
// refused.
TEST_F(SlipLanesTest, OnSquareArmsASlipLaneFitsOrIsRefusedButNeverFolds) {
  struct Case {
    const char* Name;
    double FromRoundel;  // metres
    bool Fits;
  };
  for (const Case& c : {Case{"far out", 60, true}, Case{"nearer", 35, true}, Case{"close in", 20, false}}) {
    SCOPED_TRACE(c.Name);
    JunctionArm* owner = Make({0, 90, 180, 270});
    Junction* j = junction_.get();
    JunctionArm* exitArm = JunctionArm::GetNextExitArm(owner, j);
    ASSERT_NE(exitArm, nullptr);
    JunctionArmSlipLane& s = owner->SlipLane;
    s.Entry.EntryDistanceFromRoundel = s.Exit.ExitDistanceFromRoundel = c.FromRoundel * m_;
    const int32_t fits = c.Fits ? 1 : 0;
    EXPECT_EQ(CalculateSlipLaneInnerDefinitionCurve(j, owner, kSlipLaneEntrySide), fits);
    EXPECT_EQ(CalculateSlipLaneInnerDefinitionCurve(j, exitArm, kSlipLaneExitSide), fits);
    EXPECT_EQ(CountWarnings(j, kTestSlipLaneInnerCurveEntry), 1 - fits);
    EXPECT_EQ(CountWarnings(j, kTestSlipLaneInnerCurveExit), 1 - fits);
    const sPLine& inner = owner->Entry.CalculatedLines.SlipLaneInnerDefinitionLine;
    if (!c.Fits) {
      EXPECT_TRUE(sPLine::IsEmpty(&inner));
      continue;
    }
    // The inner curve reaches AC from its own side of the line from the
    // centre through AC, never from beyond it.
    const sPoint& ac = owner->Entry.CalculatedLines.SLPointAC;
    const sPoint& o = j->Location;
    auto side = [&](const sPoint& p) { return (ac.x - o.x) * (p.y - o.y) - (ac.y - o.y) * (p.x - o.x); };
    const double own = side(inner.FirstVertex->Point);
    for (const sPLineVertex* v = inner.FirstVertex; v != inner.LastVertex; v = v->Next)
      EXPECT_GT(side(v->Point) * own, 0.0);
    EXPECT_EQ(CalculateSlipLaneOuterDefinitionCurve(j, owner, kSlipLaneEntrySide), 1);
    EXPECT_EQ(CalculateSlipLaneOuterDefinitionCurve(j, exitArm, kSlipLaneExitSide), 1);
    for (int16_t test : {kTestSlipLaneRoadEdgeEntry, kTestSlipLaneRoadEdgeExit, kTestSlipLaneOuterJoinEntry,
                         kTestSlipLaneOuterJoinExit})
      EXPECT_EQ(CountWarnings(j, test), 0) << test;
  }
}

// Square arms, the slip lane leaving 35 m from the roundel: L ends at the
// corner A (19.092, 19.092) coming round the roundel in the direction
// (-0.703, 0.711), and the common tangent of the join arc and the middle
// arc touches the middle circle at P2 (17.522, 22.351), 3.4 m beyond A in
// that direction. The tangent then runs straight to AC, A + 1 m along the
// 45 degree bisector, (19.799, 19.799): the curve's last metres are one
// straight ending in AC, without a turn at AC.
TEST_F(SlipLanesTest, WhereTheMiddleArcWouldBeginPastTheCornerTheTangentRunsStraightToAC) {
  JunctionArm* owner = Make({0, 90, 180, 270});
  Junction* j = junction_.get();
  JunctionArmSlipLane& s = owner->SlipLane;
  s.Entry.EntryDistanceFromRoundel = s.Exit.ExitDistanceFromRoundel = 35 * m_;
  ASSERT_EQ(CalculateSlipLaneInnerDefinitionCurve(j, owner, kSlipLaneEntrySide), 1);
  const JunctionArmCalculatedLines& e = owner->Entry.CalculatedLines;
  ASSERT_NEAR(e.SLPointA.x / m_, 19.092, 1e-3);
  ASSERT_NEAR(e.SLPointA.y / m_, 19.092, 1e-3);
  const sPLine& inner = e.SlipLaneInnerDefinitionLine;
  ASSERT_TRUE(inner.LastVertex);
  EXPECT_NEAR(inner.LastVertex->x / m_, 19.799, 1e-3);
  EXPECT_NEAR(inner.LastVertex->y / m_, 19.799, 1e-3);
  // The last eight segments run in one direction, up to AC.
  const sPLineVertex* v = inner.LastVertex;
  const double dx = v->x - v->Previous->x, dy = v->y - v->Previous->y;
  const double last = std::hypot(dx, dy);
  ASSERT_GT(last, 0);
  for (int32_t i = 0; i < 8; ++i, v = v->Previous) {
    ASSERT_TRUE(v->Previous) << i;
    const double sx = v->x - v->Previous->x, sy = v->y - v->Previous->y;
    const double length = std::hypot(sx, sy);
    ASSERT_GT(length, 0) << i;
    EXPECT_NEAR((sx * dy - sy * dx) / (length * last), 0, 1e-6) << i;
    EXPECT_GT(sx * dx + sy * dy, 0) << i;
  }
}

TEST_F(SlipLanesTest, ArmsTooFarApartGetNoInnerCurve) {
  JunctionArm* owner = Make({0, 170});
  Junction* j = junction_.get();
  JunctionArm* exitArm = JunctionArm::GetNextExitArm(owner, j);
  ASSERT_NE(exitArm, nullptr);
  owner->Entry.CalculatedLines.SLPointGL = sPoint{1, 2, 3};  // kept: not one of the curve's own points
  owner->Entry.CalculatedLines.SLPointTE = sPoint{1, 2, 3};
  EXPECT_EQ(CalculateSlipLaneInnerDefinitionCurve(j, owner, kSlipLaneEntrySide), 0);
  EXPECT_EQ(CalculateSlipLaneInnerDefinitionCurve(j, exitArm, kSlipLaneExitSide), 0);
  EXPECT_EQ(CountWarnings(j, kTestSlipLaneInnerCurveEntry), 1);
  EXPECT_EQ(CountWarnings(j, kTestSlipLaneInnerCurveExit), 1);
  EXPECT_TRUE(sPLine::IsEmpty(&owner->Entry.CalculatedLines.SlipLaneInnerDefinitionLine));
  EXPECT_EQ(owner->Entry.CalculatedLines.SLPointTE.x, 0);
  EXPECT_EQ(owner->Entry.CalculatedLines.SLPointGL.z, 3);
  EXPECT_FALSE(IsSlipLaneUsable(j, owner, kSlipLaneEntrySide));
}

TEST_F(SlipLanesTest, ASideIsUsableWhenItsOwnerHasNoSlipLaneOrBothHalvesExist) {
  // The side's owner is the arm itself for the entry side: an arm with no
  // slip lane of its own is usable, whether or not it takes traffic in; the
  // owner's side is not until both halves of its curves are built; without
  // a junction or an arm nothing is usable.
  const struct {
    const char* name;
    int32_t arm;  // list position; -1 for none
    int32_t side;
    int32_t flags;  // added to the arm's flags
    bool junction;
    bool usable;
  } cases[] = {
      {"a plain arm's entry", 1, kSlipLaneEntrySide, 0, true, true},
      {"a plain arm that takes no entry", 1, kSlipLaneEntrySide, kArmNoEntry, true, true},
      {"the other plain arm, taking no entry", 2, kSlipLaneEntrySide, kArmNoEntry, true, true},
      {"the owner before its curves are built", 0, kSlipLaneEntrySide, 0, true, false},
      {"no arm", -1, kSlipLaneEntrySide, 0, true, false},
      {"no junction", 1, kSlipLaneEntrySide, 0, false, false},
  };
  for (const auto& c : cases) {
    Make({0, 120, 240});
    Junction* j = junction_.get();
    JunctionArm* arm = c.arm < 0 ? nullptr : testing_support::ArmAt(j, c.arm);
    if (arm) arm->Flags |= c.flags;
    EXPECT_EQ(IsSlipLaneUsable(c.junction ? j : nullptr, arm, c.side), c.usable) << c.name;
  }
}

// The warnings of the test raised at the point (within 1 mm).
int32_t WarningsAt(const Junction* j, int16_t test, const sPoint& at) {
  int32_t count = 0;
  for (const void* item = j->Warnings.Head; item; item = HeaderOf(item)->Next) {
    const auto* w = static_cast<const WarningSymbol*>(item);
    if (w->TestID == test && Distance2D(&w->GripLocation, &at) <= 1e-3 * CorvaldCadEntity::_1m(j)) ++count;
  }
  return count;
}

// Arms at 0 and 120 degrees: the corner A lies on the 60 degree bisector
// B = (0.5, 0.866), 27 m out, and the entry half's L runs along y = 4.5 m
// before it bends up to A. With a middle arc of 200 m its centre M lies
// 27 + d + 200 m out along B, d = the corner offset (the inner kerb offset
// and the 0.5 m kerb offset): for d = 0.8 m at (113.9, 197.2806), whose
// circle crosses y = 4.5 at x = 113.9 - sqrt(200^2 - 192.7806^2) = 60.649;
// the exit half's L, mirrored in B, at (-26.4275, 54.7738). A corner 1.2 m
// from AC is not looked at.
TEST_F(SlipLanesTest, AMiddleArcCloseToItsCornerIsReportedWhereItsCircleCrossesTheRoadEdge) {
  const struct {
    double innerKerbOffset;  // metres
    int32_t reported;
  } cases[] = {{0.3, 1}, {0.7, 0}};
  for (const auto& c : cases) {
    JunctionArm* owner = Make({0, 120, 240});
    Junction* j = junction_.get();
    JunctionArm* exitArm = JunctionArm::GetNextExitArm(owner, j);
    ASSERT_NE(exitArm, nullptr);
    owner->SlipLane.Curve.InnerCurbOffset = c.innerKerbOffset * m_;
    owner->SlipLane.Curve.MiddleRadius = 200 * m_;
    ASSERT_EQ(CalculateSlipLaneInnerDefinitionCurve(j, owner, kSlipLaneEntrySide), 1) << c.innerKerbOffset;
    ASSERT_EQ(CalculateSlipLaneInnerDefinitionCurve(j, exitArm, kSlipLaneExitSide), 1) << c.innerKerbOffset;
    EXPECT_EQ(CountWarnings(j, kTestSlipLaneRoadEdgeEntry), c.reported) << c.innerKerbOffset;
    EXPECT_EQ(CountWarnings(j, kTestSlipLaneRoadEdgeExit), c.reported) << c.innerKerbOffset;
    EXPECT_EQ(WarningsAt(j, kTestSlipLaneRoadEdgeEntry, sPoint{60.6493 * m_, 4.5 * m_, 0}), c.reported)
        << c.innerKerbOffset;
    EXPECT_EQ(WarningsAt(j, kTestSlipLaneRoadEdgeExit, sPoint{-26.4275 * m_, 54.7738 * m_, 0}), c.reported)
        << c.innerKerbOffset;
  }
}

// The same arms with an island: each half's join arc of 20 m leaves its TE
// (entry (52, 5.5), exit mirrored in B at (-21.2369, 47.7833)) about its
// centre 20 m inwards, C1 (52, 25.5) and C2 (-3.9164, 57.7833). Their
// common tangent nearer the centre runs along C1C2 20 m inside it, through
// (42, 8.18); AC lies on B, square to it, so its foot on the tangent stays
// at (14.042, 24.322), 1.084 m out along B from A. With a maximum island
// width of 6 m AC lies 7 m out from A, 5.9 m beyond the foot: reported on
// the entry half, at the foot. One of 3 m is no wider than the 4 m lane and
// is not looked at.
TEST_F(SlipLanesTest, AnIslandThatPushesACBeyondTheJoinArcsTangentIsReportedOnTheEntryHalf) {
  const struct {
    double maxIslandWidth;  // metres
    int32_t reported;
  } cases[] = {{6, 1}, {3, 0}};
  for (const auto& c : cases) {
    JunctionArm* owner = Make({0, 120, 240});
    Junction* j = junction_.get();
    JunctionArm* exitArm = JunctionArm::GetNextExitArm(owner, j);
    ASSERT_NE(exitArm, nullptr);
    owner->SlipLane.Curve.hasSlipLaneIsland = 1;
    owner->SlipLane.Curve.EntryIslandWidth = owner->SlipLane.Curve.ExitIslandWidth = 0;
    owner->SlipLane.Curve.MaxIslandWidth = c.maxIslandWidth * m_;
    ASSERT_EQ(CalculateSlipLaneInnerDefinitionCurve(j, owner, kSlipLaneEntrySide), 1) << c.maxIslandWidth;
    EXPECT_EQ(CountWarnings(j, kTestSlipLaneIslandWidth), c.reported) << c.maxIslandWidth;
    EXPECT_EQ(WarningsAt(j, kTestSlipLaneIslandWidth, sPoint{14.0418 * m_, 24.3212 * m_, 0}), c.reported)
        << c.maxIslandWidth;
    // The exit half raises none of its own.
    ASSERT_EQ(CalculateSlipLaneInnerDefinitionCurve(j, exitArm, kSlipLaneExitSide), 1) << c.maxIslandWidth;
    EXPECT_EQ(CountWarnings(j, kTestSlipLaneIslandWidth), c.reported) << c.maxIslandWidth;
  }
}

// One arc from the nearer TE: with the exit half's flare 20 m from the
// roundel and the entry half's 40 m, the exit half's arc starts at its TE
// and its far end lies along the entry half's O, while seen from the exit
// half it starts far along its own ray, at P1 (5.8295, 20.2998): the kerb
// 0.5 m out from P1, radially from the arc's centre (52, 84.918),
// (5.538, 19.893), lies beyond the end A (13.5, 23.383) of the exit half's
// L, to the right of its end direction (0.866, -0.5): reported for the exit
// half at P1, driving on the right. The entry half's arc starts at its TE
// (52, 5.5), the kerb 0.5 m nearer L than O (y = 5.0 over L's y = 4.5):
// not reported at P1. Swapping the two distances mirrors both in B.
TEST_F(SlipLanesTest, ASingleArcWhoseStartLiesBeyondTheRoadEdgeIsReportedAtItsStart) {
  const struct {
    double entryFromRoundel, exitFromRoundel;  // metres
    sPoint entryStart, exitStart;              // P1 of each half, metres
    int32_t entryReported, exitReported;
  } cases[] = {
      {40, 20, {52, 5.5, 0}, {5.8295, 20.2998, 0}, 0, 1},
      {20, 40, {14.6653, 15.1984, 0}, {-21.2369, 47.7833, 0}, 1, 0},
  };
  for (const auto& c : cases) {
    JunctionArm* owner = Make({0, 120, 240});
    Junction* j = junction_.get();
    JunctionArm* exitArm = JunctionArm::GetNextExitArm(owner, j);
    ASSERT_NE(exitArm, nullptr);
    JunctionArm::SetSlipLaneMiddleCurveIsArcOnly(owner, true);
    JunctionArmSlipLane& s = owner->SlipLane;
    s.Entry.EntryDistanceFromRoundel = c.entryFromRoundel * m_;
    s.Exit.ExitDistanceFromRoundel = c.exitFromRoundel * m_;
    s.Entry.EntryDecelerationRegionLength = s.Exit.ExitAccelerationRegionLength = 0;
    ASSERT_EQ(CalculateSlipLaneInnerDefinitionCurve(j, owner, kSlipLaneEntrySide), 1) << c.entryFromRoundel;
    ASSERT_EQ(CalculateSlipLaneInnerDefinitionCurve(j, exitArm, kSlipLaneExitSide), 1) << c.entryFromRoundel;
    const sPoint& entryStart = owner->Entry.CalculatedLines.SLMiddleArcStart;
    const sPoint& exitStart = exitArm->Exit.CalculatedLines.SLMiddleArcStart;
    EXPECT_NEAR(entryStart.x / m_, c.entryStart.x, 1e-3) << c.entryFromRoundel;
    EXPECT_NEAR(entryStart.y / m_, c.entryStart.y, 1e-3) << c.entryFromRoundel;
    EXPECT_NEAR(exitStart.x / m_, c.exitStart.x, 1e-3) << c.entryFromRoundel;
    EXPECT_NEAR(exitStart.y / m_, c.exitStart.y, 1e-3) << c.entryFromRoundel;
    EXPECT_EQ(WarningsAt(j, kTestSlipLaneRoadEdgeEntry, entryStart), c.entryReported) << c.entryFromRoundel;
    EXPECT_EQ(WarningsAt(j, kTestSlipLaneRoadEdgeExit, exitStart), c.exitReported) << c.entryFromRoundel;
  }
}

TEST_F(SlipLanesTest, ASingleArcSetsTheMiddleRadiusAndIslandWidthEveryRun) {
  JunctionArm* owner = Make({0, 120, 240});
  Junction* j = junction_.get();
  JunctionArm::SetSlipLaneMiddleCurveIsArcOnly(owner, true);
  for (int32_t run = 0; run < 2; ++run) {
    owner->SlipLane.Curve.MiddleRadius = 1234 * m_;
    owner->SlipLane.Curve.MaxIslandWidth = 4321 * m_;
    ASSERT_EQ(CalculateSlipLaneInnerDefinitionCurve(j, owner, kSlipLaneEntrySide), 1) << run;
    EXPECT_NE(owner->SlipLane.Curve.MiddleRadius, 1234 * m_) << run;
    EXPECT_GT(owner->SlipLane.Curve.MiddleRadius, 0) << run;
    EXPECT_NE(owner->SlipLane.Curve.MaxIslandWidth, 4321 * m_) << run;
    EXPECT_GE(owner->SlipLane.Curve.MaxIslandWidth, 0) << run;
  }
  // The arc's start is found again from the stored lines.
  JunctionArm* exitArm = JunctionArm::GetNextExitArm(owner, j);
  ASSERT_EQ(CalculateSlipLaneInnerDefinitionCurve(j, exitArm, kSlipLaneExitSide), 1);
  ASSERT_EQ(CalculateSlipLaneOuterDefinitionCurve(j, owner, kSlipLaneEntrySide), 1);
  ASSERT_EQ(CalculateSlipLaneOuterDefinitionCurve(j, exitArm, kSlipLaneExitSide), 1);
  sPoint start{};
  EXPECT_FALSE(RebuildSlipLaneAfterRead(j, owner, kSlipLaneEntrySide, &start));
  const sPoint& stored = owner->Entry.CalculatedLines.SLMiddleArcStart;
  EXPECT_NEAR(Distance2D(&start, &stored), 0, 1e-3 * m_);
  JunctionArm::SetSlipLaneMiddleCurveIsArcOnly(owner, false);
  start = sPoint{1, 2, 3};
  EXPECT_FALSE(RebuildSlipLaneAfterRead(j, owner, kSlipLaneEntrySide, &start));
  EXPECT_EQ(start.x, 1);
}

// The start of a single arc rebuilt from stored lines: rays from each
// half's TE along its outer curve (the other half's reversed), the entry
// half's TE (30, 0) with its curve running west, the exit half's (0, 20)
// with its curve running south. The smallest arc tangent to both has the
// radius of the nearer TE's 20 m from the lines' corner (0, 0): it starts
// at (20, 0) seen from the entry half, at (0, 20) seen from the exit half.
// The call answers false, whatever it finds.
TEST_F(SlipLanesTest, TheMiddleArcStartIsRebuiltFromTheStoredLines) {
  JunctionArm* owner = Make({0, 120, 240});
  Junction* j = junction_.get();
  JunctionArm* exitArm = JunctionArm::GetNextExitArm(owner, j);
  ASSERT_NE(exitArm, nullptr);
  JunctionArm::SetSlipLaneMiddleCurveIsArcOnly(owner, true);
  const auto at = [&](double x, double y) { return sPoint{x * m_, y * m_, 0}; };
  JunctionArmCalculatedLines& e = owner->Entry.CalculatedLines;
  JunctionArmCalculatedLines& x = exitArm->Exit.CalculatedLines;
  sPLine::Drop(&e.SlipLaneOuterDefinitionLine);
  sPLine::Drop(&x.SlipLaneOuterDefinitionLine);
  e.SlipLaneOuterDefinitionLine.Add(50 * m_, 0.0);
  e.SlipLaneOuterDefinitionLine.Add(10 * m_, 0.0);
  x.SlipLaneOuterDefinitionLine.Add(0.0, 40 * m_);
  x.SlipLaneOuterDefinitionLine.Add(0.0, 5 * m_);
  e.SLPointTE = at(30, 0);
  x.SLPointTE = at(0, 20);
  const struct {
    JunctionArm* arm;
    int32_t side;
    sPoint start;
  } cases[] = {{owner, kSlipLaneEntrySide, at(20, 0)}, {exitArm, kSlipLaneExitSide, at(0, 20)}};
  for (const auto& c : cases) {
    sPoint start{};
    EXPECT_FALSE(RebuildSlipLaneAfterRead(j, c.arm, c.side, &start)) << c.side;
    EXPECT_NEAR(start.x / m_, c.start.x / m_, 1e-6) << c.side;
    EXPECT_NEAR(start.y / m_, c.start.y / m_, 1e-6) << c.side;
  }
}

// One road lane of 3.5 m diverted into the slip lane (no new lane): the
// entry half's L runs west along y = 4.5 m, GL stands where the flare
// leaves the road 60.2 m from the roundel, at x = 87.2, between two of L's
// vertices. The flare line keeps k = 3.5 m up to GL and widens linearly
// over F = (4 + 0.5 + 0.5) x 1 = 5 m to u at FE (x = 82.2), then keeps u:
// u is the offset curve's start, W = 4 m out square to the taper (1 in
// 10) from D = 1 m, u = 1 + 4 / sqrt(1.01) = 4.980149 m. So U lies at
// y = 8 at GL, 8 + 0.2 x 1.480149 / 5 = 8.059206 0.2 m on, and
// y = 9.480149 from FE on.
TEST_F(SlipLanesTest, TheFlareLeavesTheDivertedLaneAtGLAndHasItsFullWidthAtFE) {
  JunctionArm* owner = Make({0, 120, 240});
  Junction* j = junction_.get();
  JunctionArmSlipLane& s = owner->SlipLane;
  s.Entry.EntryNewLaneNumber = 0;
  s.Entry.EntryDistanceFromRoundel = 60.2 * m_;
  ASSERT_EQ(owner->Entry.RoadLanes, 2);
  ASSERT_NEAR(owner->Entry.RoadLaneWidth / m_, 3.5, 1e-9);
  ASSERT_EQ(CalculateSlipLaneInnerDefinitionCurve(j, owner, kSlipLaneEntrySide), 1);
  ASSERT_EQ(CalculateSlipLaneOuterDefinitionCurve(j, owner, kSlipLaneEntrySide), 1);
  const JunctionArmCalculatedLines& e = owner->Entry.CalculatedLines;
  EXPECT_NEAR(e.SLPointGL.x / m_, 87.2, 1e-6);
  EXPECT_NEAR(e.SLPointFE.x / m_, 82.2, 1e-6);
  // U's y (metres) where it crosses x (metres).
  const auto uAt = [&](double x) {
    const sPLine& U = e.SlipLaneOuterDefinitionLine;
    for (const sPLineVertex* v = U.FirstVertex; v && v->Next; v = v->Next) {
      const double x0 = v->x / m_, x1 = v->Next->x / m_;
      if ((x0 - x) * (x1 - x) <= 0 && x0 != x1) return (v->y + (v->Next->y - v->y) * (x - x0) / (x1 - x0)) / m_;
    }
    return 1e300;
  };
  const struct {
    double x, y;
  } cases[] = {{87.4, 8}, {87.2, 8}, {87.0, 8.059206}, {82.2, 9.480149}, {81.9, 9.480149}};
  for (const auto& c : cases) EXPECT_NEAR(uAt(c.x), c.y, 1e-5) << c.x;
}

TEST_F(SlipLanesTest, ALongFlareWarnsButTheCurveIsBuilt) {
  JunctionArm* owner = Make({0, 120, 240});
  Junction* j = junction_.get();
  owner->SlipLane.Entry.EntryOuterFlareLengthRatio = 3.2;  // F 16 m: beyond gap and taper (15 m) by 1 m
  ASSERT_EQ(CalculateSlipLaneInnerDefinitionCurve(j, owner, kSlipLaneEntrySide), 1);
  EXPECT_EQ(CalculateSlipLaneOuterDefinitionCurve(j, owner, kSlipLaneEntrySide), 1);
  EXPECT_EQ(CountWarnings(j, kTestSlipLaneFlareEntry), 1);
  EXPECT_TRUE(sPLine::IsALine(&owner->Entry.CalculatedLines.SlipLaneOuterDefinitionLine));
}

TEST_F(SlipLanesTest, LaneLinesByTypeAndNewLaneNumber) {
  const struct {
    int32_t type, newLane;
    int32_t result;
  } cases[] = {{0, 1, 1}, {0, 0, 1}, {0, 2, 0}, {1, 2, 1}, {1, 1, 1}};
  JunctionArm* owner = Make({0, 120, 240});
  Junction* j = junction_.get();
  for (const auto& c : cases) {
    owner->SlipLane.General.SlipLaneType = c.type;
    owner->SlipLane.Entry.EntryNewLaneNumber = c.newLane;
    ASSERT_EQ(CalculateSlipLaneInnerDefinitionCurve(j, owner, kSlipLaneEntrySide), 1) << c.type << " " << c.newLane;
    ASSERT_EQ(CalculateSlipLaneOuterDefinitionCurve(j, owner, kSlipLaneEntrySide), 1) << c.type << " " << c.newLane;
    EXPECT_EQ(CalculateSlipLaneLaneLines(j, owner, kSlipLaneEntrySide), c.result) << c.type << " " << c.newLane;
    const JunctionArmCalculatedLines& lines = owner->Entry.CalculatedLines;
    EXPECT_EQ(sPLine::IsALine(&lines.SlipLaneLanes[0].LaneMarkingLine), c.result == 1) << c.type << " " << c.newLane;
    if (c.type == 0) {
      EXPECT_TRUE(sPLine::IsEmpty(&lines.SlipLaneLanes[1].LaneMarkingLine));
    }
  }
}

TEST_F(SlipLanesTest, OuterHalvesThatEndApartAreExtendedToTheirMiddle) {
  JunctionArm* owner = Make({0, 120, 240});
  Junction* j = junction_.get();
  JunctionArm* exitArm = JunctionArm::GetNextExitArm(owner, j);
  sPLine& E = owner->Entry.CalculatedLines.SlipLaneOuterDefinitionLine;
  sPLine& X = exitArm->Exit.CalculatedLines.SlipLaneOuterDefinitionLine;
  // Two lines heading for each other that stop 5 mm short.
  const double mm = CorvaldCadEntity::_1mm(j);
  sPLine::Drop(&E);
  sPLine::Drop(&X);
  E.Add(0.0, 10 * m_, 0.0);
  E.Add(50 * m_, 10 * m_, 0.0);
  X.Add(100 * m_, 10 * m_, 0.0);
  X.Add(50 * m_ + 5 * mm, 10 * m_, 0.0);
  owner->SlipLane.Curve.MiddleRadius = 30 * m_;
  EXPECT_EQ(CheckSlipLaneGeometry(j, owner, exitArm), 1);
  EXPECT_NEAR(E.LastVertex->x, 50 * m_ + 2.5 * mm, 1e-6 * m_);
  EXPECT_NEAR(X.LastVertex->x, 50 * m_ + 2.5 * mm, 1e-6 * m_);
  // Now they end together: nothing more to do.
  EXPECT_EQ(CheckSlipLaneGeometry(j, owner, exitArm), 0);
  // Lines that cross are cut at the crossing.
  sPLine::Drop(&E);
  sPLine::Drop(&X);
  E.Add(0.0, 0.0, 0.0);
  E.Add(10 * m_, 10 * m_, 0.0);
  X.Add(10 * m_, 0.0, 0.0);
  X.Add(0.0, 10 * m_, 0.0);
  EXPECT_EQ(CheckSlipLaneGeometry(j, owner, exitArm), 1);
  EXPECT_NEAR(E.LastVertex->x, 5 * m_, 1e-6 * m_);
  EXPECT_NEAR(X.LastVertex->y, 5 * m_, 1e-6 * m_);
}

TEST_F(SlipLanesTest, InnerHalvesMeetingAtAnAngleAreReportedAndDropped) {
  JunctionArm* owner = Make({0, 120, 240});
  Junction* j = junction_.get();
  JunctionArm* exitArm = JunctionArm::GetNextExitArm(owner, j);
  sPLine& a = owner->Entry.CalculatedLines.SlipLaneInnerDefinitionLine;
  sPLine& b = exitArm->Exit.CalculatedLines.SlipLaneInnerDefinitionLine;
  const struct {
    double degrees;
    int32_t result;
  } cases[] = {{0, 1}, {14, 1}, {20, 0}, {45, 0}};
  for (const auto& c : cases) {
    sPLine::Drop(&a);
    sPLine::Drop(&b);
    a.Add(0.0, 0.0, 0.0);
    a.Add(10 * m_, 0.0, 0.0);
    const double t = c.degrees * kPi / 180;
    b.Add(10 * m_ + 10 * m_ * std::cos(t), 10 * m_ * std::sin(t), 0.0);
    b.Add(10 * m_, 0.0, 0.0);
    const int32_t before = CountWarnings(j, kTestSlipLaneInnerCurveEntry);
    EXPECT_EQ(CheckSlipLaneKerbJoin(j, owner, exitArm), c.result) << c.degrees;
    EXPECT_EQ(CountWarnings(j, kTestSlipLaneInnerCurveEntry) - before, 1 - c.result) << c.degrees;
  }
  EXPECT_EQ(CountWarnings(j, kTestSlipLaneInnerCurveExit), 2);
  // Halves whose end directions give a dot product of exactly -0.965926 do
  // not meet: only below it. The exit half ends along (-9659260,
  // 2588183.9680362763), whose direction's cosine is -0.965926 to the last
  // bit; the entry half along +x.
  {
    sPLine::Drop(&a);
    sPLine::Drop(&b);
    a.Add(0.0, 0.0, 0.0);
    a.Add(10 * m_, 0.0, 0.0);
    b.Add(10 * m_ + 9659260.0, -2588183.9680362763, 0.0);
    b.Add(10 * m_, 0.0, 0.0);
    ASSERT_EQ(std::cos(std::atan2(2588183.9680362763, -9659260.0)), -0.965926);
    const int32_t entries = CountWarnings(j, kTestSlipLaneInnerCurveEntry);
    const int32_t exits = CountWarnings(j, kTestSlipLaneInnerCurveExit);
    EXPECT_EQ(CheckSlipLaneKerbJoin(j, owner, exitArm), 0);
    EXPECT_EQ(CountWarnings(j, kTestSlipLaneInnerCurveEntry) - entries, 1);
    EXPECT_EQ(CountWarnings(j, kTestSlipLaneInnerCurveExit) - exits, 1);
  }
  // The calculation then drops the slip lane's lines on both arms.
  owner->Entry.CalculatedLines.OuterCurbLine.Add(0.0, 0.0, 0.0);
  exitArm->Exit.CalculatedLines.SlipLaneLanes[0].LaneMarkingLine.Add(0.0, 0.0, 0.0);
  DropSlipLaneLines(owner, exitArm);
  EXPECT_TRUE(sPLine::IsEmpty(&a));
  EXPECT_TRUE(sPLine::IsEmpty(&b));
  EXPECT_TRUE(sPLine::IsEmpty(&owner->Entry.CalculatedLines.OuterCurbLine));
  EXPECT_TRUE(sPLine::IsEmpty(&exitArm->Exit.CalculatedLines.SlipLaneLanes[0].LaneMarkingLine));
}

}  // namespace

// Every slip-lane curve is a run of distinct points: a point repeated (or
// all but) makes a segment of no length, whose direction is undefined for
// whatever reads the curve's end or walks its segments.
TEST_F(SlipLanesTest, NoCurveRepeatsAPoint) {
  struct Case {
    const char* Name;
    std::vector<double> Degrees;
    bool SingleArc;
    bool Island;
    double ExitFromRoundel;  // metres; 0 keeps the entry half's distance
  };
  const Case cases[] = {
      {"compound curve, three arms", {0, 120, 240}, false, false, 0},
      {"compound curve, square arms", {0, 90, 180, 270}, false, false, 0},
      {"compound curve with an island", {0, 120, 240}, false, true, 0},
      {"single arc, three arms", {0, 120, 240}, true, false, 0},
      {"single arc, square arms", {0, 90, 180, 270}, true, false, 0},
      // The arc touches the nearer half at its TE and reaches the other by a
      // straight from its TE.
      {"single arc, halves at unequal distances", {0, 90, 180, 270}, true, false, 35},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    JunctionArm* owner = Make(c.Degrees);
    Junction* j = junction_.get();
    JunctionArm* exitArm = JunctionArm::GetNextExitArm(owner, j);
    ASSERT_NE(exitArm, nullptr);
    JunctionArm::SetSlipLaneMiddleCurveIsArcOnly(owner, c.SingleArc);
    owner->SlipLane.Curve.hasSlipLaneIsland = c.Island ? 1 : 0;
    if (c.ExitFromRoundel > 0) owner->SlipLane.Exit.ExitDistanceFromRoundel = c.ExitFromRoundel * m_;
    const double apart = 1e-4 * m_;  // 0.1 mm
    for (const bool entry : {true, false}) {
      SCOPED_TRACE(entry ? "entry" : "exit");
      JunctionArm* half = entry ? owner : exitArm;
      const int32_t side = entry ? kSlipLaneEntrySide : kSlipLaneExitSide;
      ASSERT_EQ(CalculateSlipLaneInnerDefinitionCurve(j, half, side), 1);
      ASSERT_EQ(CalculateSlipLaneOuterDefinitionCurve(j, half, side), 1);
      const JunctionArmCalculatedLines& lines = entry ? half->Entry.CalculatedLines : half->Exit.CalculatedLines;
      for (const sPLine* curve : {&lines.SlipLaneInnerDefinitionLine, &lines.SlipLaneOuterDefinitionLine}) {
        SCOPED_TRACE(curve == &lines.SlipLaneInnerDefinitionLine ? "inner" : "outer");
        ASSERT_TRUE(sPLine::IsALine(curve));
        int32_t index = 0;
        for (const sPLineVertex* v = curve->FirstVertex; v->Next; v = v->Next, ++index)
          EXPECT_GT(Distance2D(&v->Point, &v->Next->Point), apart) << "vertex " << index;
      }
    }
  }
}

}  // namespace jtn_slip_lanes_test
}  // namespace
