// How the offset curve of a slip lane joins the flare line of its outer
// definition curve: at the foot of its start when that lies within a
// centimetre of the flare, else where the two meet or cross, else simply
// appended with a warning.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "SlipLaneRoundabout.h"
#include "dwg/DWG_Drawing.h"
#include "jtn/JTN_SlipLanes.h"
#include "jtn/JTN_Utility.h"
#include "lib_geom.h"

namespace {

using roundabout_steps::CountWarnings;

class SlipLaneOuterCurveJoinTest : public testing_support::SlipLaneRoundaboutTest {
 protected:
  // Three arms, the first owning one 4 m slip lane without island: gap 5 m,
  // taper 10 m (ratio 10 on D = 0.5 + 0.5 m), deceleration (and
  // acceleration) 20 m, so TS lies 15 m and TE 35 m on from GL; the flare
  // is (4 + 0.5 + 0.5) m times its ratio long.
  JunctionArm* Make(double flareRatio) {
    JunctionArm* owner = MakeWithSlipLane({0, 120, 240});
    junction_->CurbOffset = 0.5 * m_;
    JunctionArmSlipLane& s = owner->SlipLane;
    s.Entry.EntryOuterFlareLengthRatio = s.Exit.ExitOuterFlareLengthRatio = flareRatio;
    return owner;
  }
};

// Flare ratio 1 (5 m): the flare has its full offset of 5 m (D + W) from
// 5 m on, well before TS, so the offset curve starts on it: joined at its
// start, no warning. Ratio 3.2 (16 m): at TS the flare is still 15/16 of the
// way out, 0.31 m short of the offset curve's start; from 16 m on the two
// run along each other without crossing, so no meeting point is found
// within a centimetre: the curve is appended and the join reported (287
// entry, 288 exit) at the offset curve's start, 5 m out near TS, besides the
// long flare's 269/270. Both curves are built.
TEST_F(SlipLaneOuterCurveJoinTest, TheOffsetCurveJoinsTheFlareAtItsStartOrIsReported) {
  const struct {
    const char* name;
    double ratio;
    int32_t joinWarnings, flareWarnings;
  } cases[] = {{"flare before TS", 1, 0, 0}, {"flare past TS", 3.2, 1, 1}};
  for (const auto& c : cases) {
    for (const bool entry : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (entry ? ", entry" : ", exit"));
      JunctionArm* owner = Make(c.ratio);
      Junction* j = junction_.get();
      JunctionArm* arm = entry ? owner : JunctionArm::GetNextExitArm(owner, j);
      ASSERT_NE(arm, nullptr);
      const int32_t side = entry ? kSlipLaneEntrySide : kSlipLaneExitSide;
      ASSERT_EQ(CalculateSlipLaneInnerDefinitionCurve(j, arm, side), 1);
      EXPECT_EQ(CalculateSlipLaneOuterDefinitionCurve(j, arm, side), 1);
      const JunctionArmCalculatedLines& lines = entry ? arm->Entry.CalculatedLines : arm->Exit.CalculatedLines;
      const int16_t join = entry ? kTestSlipLaneOuterJoinEntry : kTestSlipLaneOuterJoinExit;
      const int16_t otherJoin = entry ? kTestSlipLaneOuterJoinExit : kTestSlipLaneOuterJoinEntry;
      EXPECT_EQ(CountWarnings(j, join), c.joinWarnings);
      EXPECT_EQ(CountWarnings(j, otherJoin), 0);
      EXPECT_EQ(CountWarnings(j, kTestSlipLaneOuterCurveEntry) + CountWarnings(j, kTestSlipLaneOuterCurveExit), 0);
      EXPECT_EQ(CountWarnings(j, entry ? kTestSlipLaneFlareEntry : kTestSlipLaneFlareExit), c.flareWarnings);
      if (c.joinWarnings) {
        const WarningSymbol* w = nullptr;
        for (const void* item = j->Warnings.Head; item; item = HeaderOf(item)->Next)
          if (static_cast<const WarningSymbol*>(item)->TestID == join) w = static_cast<const WarningSymbol*>(item);
        ASSERT_NE(w, nullptr);
        sPoint q{};
        double along = 0;
        ASSERT_TRUE(NearestOnPolyline(&lines.OuterDefinitionLine, w->DisplayLocation, &q, &along));
        EXPECT_NEAR(Distance2D(&q, &w->DisplayLocation), 5 * m_, 2e-2 * m_);
        // The offset curve starts where the inner curve's normal at TS
        // crosses it: TS lies at the end of the straight taper from Merge,
        // so that is TS moved W = 4 m square to the taper, away from the
        // edge (the end of the taper's own offset, no vertex of it nearer).
        const sPoint& merge = lines.SLPointMerge;
        const sPoint& ts = lines.SLPointTS;
        const double taper = Distance2D(&merge, &ts);
        ASSERT_GT(taper, m_);
        const sPoint normal{-(ts.y - merge.y) / taper, (ts.x - merge.x) / taper, 0};
        const sPoint left{ts.x + 4 * m_ * normal.x, ts.y + 4 * m_ * normal.y, 0};
        const sPoint right{ts.x - 4 * m_ * normal.x, ts.y - 4 * m_ * normal.y, 0};
        double leftOut = 0, rightOut = 0;
        NearestOnPolyline(&lines.OuterDefinitionLine, left, nullptr, nullptr, nullptr, &leftOut);
        NearestOnPolyline(&lines.OuterDefinitionLine, right, nullptr, nullptr, nullptr, &rightOut);
        const sPoint start = leftOut > rightOut ? left : right;
        EXPECT_LT(Distance2D(&w->Location, &start), 1e-3 * m_);
        EXPECT_EQ(w->CustomID1, owner->ArmIndex);
      }
      // The outer curve ends where the offset curve ends: 4 m (W) out from
      // the inner curve's end.
      const sPLine& outer = lines.SlipLaneOuterDefinitionLine;
      ASSERT_TRUE(sPLine::IsALine(&outer));
      sPoint q{};
      ASSERT_EQ(MinDistanceTosPLine(&lines.SlipLaneInnerDefinitionLine, &outer.LastVertex->Point, &q, nullptr, nullptr,
                                    nullptr, nullptr),
                1);
      EXPECT_NEAR(Distance2D(&q, &outer.LastVertex->Point), 4 * m_, 2e-2 * m_);
    }
  }
}

// The three ways of joining, on lines set out by hand in millimetres (a
// millimetre 1000 drawing units): a flare along y = 0 from x = 0 to 100.
TEST(SlipLaneOffsetCurveJoin, AtTheFootWhereTheyMeetOrAppended) {
  const struct {
    const char* name;
    std::vector<sPoint> flare, curve;
    int32_t how;
    std::vector<sPoint> joined;
  } cases[] = {
      // Starting 5 mm off the flare (within 1 cm): the flare to the foot
      // (50, 0), then the curve.
      {"at the foot",
       {{0, 0, 0}, {100, 0, 0}},
       {{50, 5, 0}, {80, 50, 0}},
       kSlipLaneOffsetCurveAtFoot,
       {{0, 0, 0}, {50, 0, 0}, {50, 5, 0}, {80, 50, 0}}},
      // Starting 30 off and crossing the flare at (60, 0): joined there.
      {"where they cross",
       {{0, 0, 0}, {100, 0, 0}},
       {{50, 30, 0}, {70, -30, 0}},
       kSlipLaneOffsetCurveWhereTheyMeet,
       {{0, 0, 0}, {60, 0, 0}, {70, -30, 0}}},
      // A flare ending at x = 40 and a curve running away from it: the flare
      // as far as the foot of the curve's start (its end), then the curve.
      {"apart",
       {{0, 0, 0}, {40, 0, 0}},
       {{50, 30, 0}, {80, 60, 0}},
       kSlipLaneOffsetCurveAppended,
       {{0, 0, 0}, {40, 0, 0}, {50, 30, 0}, {80, 60, 0}}},
  };
  for (const auto& c : cases) {
    sPLine flare{}, curve{}, out{};
    constexpr double mm = 1000;
    for (const sPoint& p : c.flare) sPLine::Add(&flare, p.x * mm, p.y * mm, 0.0, 0.0);
    for (const sPoint& p : c.curve) sPLine::Add(&curve, p.x * mm, p.y * mm, 0.0, 0.0);
    EXPECT_EQ(JoinSlipLaneOffsetCurve(&out, &flare, &curve, mm), c.how) << c.name;
    std::vector<sPoint> got;
    for (const sPLineVertex* v = out.FirstVertex; v; v = v->Next) got.push_back(sPoint{v->x / mm, v->y / mm, 0});
    ASSERT_EQ(got.size(), c.joined.size()) << c.name;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].x, c.joined[i].x, 1e-6) << c.name << " vertex " << i;
      EXPECT_NEAR(got[i].y, c.joined[i].y, 1e-6) << c.name << " vertex " << i;
    }
    for (sPLine* line : {&flare, &curve, &out}) sPLine::Drop(line);
  }
  sPLine empty{}, out{};
  EXPECT_EQ(JoinSlipLaneOffsetCurve(&out, &empty, &empty, 1.0), 0);
}

}  // namespace
