// The lane lines of a slip-lane half: line 1 beside the slip lane, which
// takes over the nearside edge marking's offset at the flare start S and
// gives it up by the merge point Mg, and line 2 between two slip lanes,
// which keeps the road lane width R up to two vertices past S and then
// reaches the slip lane's own lane width: on U at the flare-length point
// for one new lane, on I at Mg for none, and on I at the inner lane's share
// of the way from S to Mg for two, starting where it leaves line 1.
//
// The half is drawn by hand (a vertex every metre) on an arm coming in from
// the east, right-hand traffic, the slip lane north of the arm's edge:
// L along y = 8 from x = 100 to 27; I along L to Mg (75, 8), up a taper to
// (72, 11) and along y = 11 to x = 30; U along y = 14 from x = 100 to 30;
// GL (90, 8), FE (70, 8). The same half is drawn mirrored for left-hand
// traffic (y reflected) and for the exit half on the arm opposite
// (x reflected), whose lines run the other way.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "SlipLaneRoundabout.h"
#include "clay/CLAY_Lists.h"
#include "jtn/JTN_Linage.h"
#include "jtn/JTN_SlipLanes.h"
#include "lib_geom.h"

namespace {

using testing_support::ArmAt;
using testing_support::DistanceToLine;
using testing_support::JunctionBuilder;

struct HalfCase {
  const char* name;
  int32_t convention;
  bool entry;
};
const HalfCase kHalves[] = {
    {"entry, driving on the right", 1, true},
    {"entry, driving on the left", 2, true},
    {"exit, driving on the right", 1, false},
};

class SlipLaneLaneLinesTest : public testing_support::SlipLaneRoundaboutTest {
 protected:
  void TearDown() override {
    Drop();
    SlipLaneRoundaboutTest::TearDown();
  }
  void Drop() {
    junction_.reset();
    if (standard_) DropLinageStandardList(&standard_->JunctionLinageStandard.Entries);
    standard_.reset();
  }

  // Two arms, east (the owner, slip lanes of the type) and west; the half
  // drawn by hand; the arms' road lanes 3.5 m wide; slip lanes of 4 m
  // (inner) and 3 m (outer).
  void Make(const HalfCase& half, int32_t type, int32_t newLane) {
    Drop();
    junction_ = JunctionBuilder(drawing_->Settings()).Arms({0, 180}).SlipLane(0, type).Build();
    ASSERT_TRUE(junction_);
    Junction* j = junction_.get();
    standard_ = roundabout_steps::AttachBlankStandard(j);
    m_ = CorvaldCadEntity::_1m(j);
    j->HostData.DrivingConvention = half.convention;
    owner_ = ArmAt(j, 0);
    exitArm_ = JunctionArm::GetNextExitArm(owner_, j);
    ASSERT_NE(exitArm_, nullptr);
    ASSERT_NE(exitArm_, owner_);
    sx_ = half.entry ? 1 : -1;
    sy_ = half.convention == 2 ? -1 : 1;
    JunctionArmSlipLane& s = owner_->SlipLane;
    s.General.InnerLaneWidth = 4 * m_;
    s.General.OuterLaneWidth = 3 * m_;
    (half.entry ? s.Entry.EntryNewLaneNumber : s.Exit.ExitNewLaneNumber) = newLane;
    carrier_ = half.entry ? owner_ : exitArm_;
    side_ = half.entry ? kSlipLaneEntrySide : kSlipLaneExitSide;
    entry_ = half.entry;
    JunctionArmCalculatedLines& c = Lines();
    Draw(&c.OuterDefinitionLine, {{100, 8}, {27, 8}});
    Draw(&c.SlipLaneInnerDefinitionLine, {{100, 8}, {75, 8}, {72, 11}, {30, 11}});
    Draw(&c.SlipLaneOuterDefinitionLine, {{100, 14}, {30, 14}});
    c.SLPointGL = P(90, 8);
    c.SLPointMerge = P(75, 8);
    c.SLPointFE = P(70, 8);
  }
  JunctionArmCalculatedLines& Lines() const {
    return entry_ ? owner_->Entry.CalculatedLines : exitArm_->Exit.CalculatedLines;
  }
  // The nearside edge marking of the carrying arm, offset by s metres, on
  // or off.
  void Marking(double s, bool on) {
    DesignStandard_Linage* entry = nullptr;
    ASSERT_EQ(NewLinageStandard(&entry, nullptr, "SlipLaneLaneLinesTest", __LINE__), 1);
    entry->Type = entry_ ? 100 : 101;
    entry->ID = 7;
    AddToLList(entry, &standard_->JunctionLinageStandard.Entries);
    Linage* line = FindOrCreateArmLinage(junction_.get(), carrier_, entry, true, "SlipLaneLaneLinesTest", __LINE__);
    ASSERT_NE(line, nullptr);
    line->LateralOffset = s * m_;
    line->Flags = on ? (line->Flags | kLinageVisible) : (line->Flags & ~kLinageVisible);
  }
  sPoint P(double x, double y) const { return sPoint{sx_ * x * m_, sy_ * y * m_, 0}; }
  // The line through the points (metres), a vertex at least every metre.
  void Draw(sPLine* line, std::vector<std::pair<double, double>> points) const {
    sPLine::Drop(line);
    for (size_t i = 0; i < points.size(); ++i) {
      const auto [x, y] = points[i];
      line->Add(P(x, y).x, P(x, y).y);
      if (i + 1 == points.size()) break;
      const auto [nx, ny] = points[i + 1];
      const int32_t steps = static_cast<int32_t>(std::ceil(std::hypot(nx - x, ny - y)));
      for (int32_t k = 1; k < steps; ++k) {
        const sPoint q = P(x + (nx - x) * k / steps, y + (ny - y) * k / steps);
        line->Add(q.x, q.y);
      }
    }
  }
  // The line passes through each point (metres), and begins and ends at
  // the points given.
  void ExpectLine(const sPLine& line, std::pair<double, double> first, std::pair<double, double> last,
                  const std::vector<std::pair<double, double>>& through, const std::string& name) const {
    ASSERT_TRUE(sPLine::IsALine(&line)) << name;
    const sPoint a = P(first.first, first.second), b = P(last.first, last.second);
    EXPECT_NEAR(Distance2D(&line.FirstVertex->Point, &a) / m_, 0, 1e-6) << name << ": first vertex";
    EXPECT_NEAR(Distance2D(&line.LastVertex->Point, &b) / m_, 0, 1e-6) << name << ": last vertex";
    for (const auto& [x, y] : through)
      EXPECT_NEAR(DistanceToLine(line, P(x, y)) / m_, 0, 1e-6) << name << ": through (" << x << ", " << y << ")";
  }

  JunctionArm* owner_ = nullptr;
  JunctionArm* exitArm_ = nullptr;
  JunctionArm* carrier_ = nullptr;
  int32_t side_ = kSlipLaneEntrySide;
  bool entry_ = true;
  double sx_ = 1, sy_ = 1;
};

// Two slip lanes, one new lane: line 2 runs 3.5 m (R) inside U to two
// vertices past S (S on U at x = 90, one lane being diverted, so to
// x = 88), narrows evenly to 3 m (the outer lane width) at the
// flare-length point (70, 14) and stays 3 m inside U to its end. Line 1 is
// I up to Mg.
TEST_F(SlipLaneLaneLinesTest, OneNewLaneOfTwoKeepsTheRoadLaneWidthThenTheOuterLaneWidthFromU) {
  for (const HalfCase& half : kHalves) {
    Make(half, 1, 1);
    ASSERT_EQ(CalculateSlipLaneLaneLines(junction_.get(), carrier_, side_), 1) << half.name;
    const JunctionArmCalculatedLines& c = Lines();
    ExpectLine(c.SlipLaneLanes[1].LaneMarkingLine, {100, 10.5}, {30, 11},
               {{95, 10.5}, {88, 10.5}, {79, 10.75}, {70, 11}, {65, 11}}, std::string(half.name) + ", line 2");
    ExpectLine(c.SlipLaneLanes[0].LaneMarkingLine, {100, 8}, {75, 8}, {{82, 8}}, std::string(half.name) + ", line 1");
  }
}

// Two slip lanes, no new lane (both diverted): line 2 runs R - s inside
// the slip lane from I to two vertices past S (S's foot on I at x = 90, so
// to x = 88), widens evenly to 4 m (the inner lane width) at Mg (75, 8) and
// keeps 4 m to I's end: 5 m on from Mg, at (71.243, 11), it stands at
// (71.243, 15). Line 1 is I up to Mg.
TEST_F(SlipLaneLaneLinesTest, NoNewLaneWidensFromTheRoadLaneWidthToTheInnerLaneWidthAtTheMerge) {
  const double past = 5 - 3 * std::sqrt(2.0);  // 5 m along I from Mg: past the taper's top
  struct Case {
    const char* name;
    double s;  // the nearside marking's offset, metres
    double start;  // line 2's offset up to two vertices past S
  } cases[] = {{"no marking", 0, 3.5}, {"marking 0.3 m in", 0.3, 3.2}};
  for (const HalfCase& half : kHalves)
    for (const Case& k : cases) {
      const std::string name = std::string(half.name) + ", " + k.name;
      Make(half, 1, 0);
      if (k.s > 0) Marking(k.s, true);
      ASSERT_EQ(CalculateSlipLaneLaneLines(junction_.get(), carrier_, side_), 1) << name;
      const JunctionArmCalculatedLines& c = Lines();
      const double mid = 8 + (k.start + 4) / 2;  // half way from x = 88 to Mg
      ExpectLine(c.SlipLaneLanes[1].LaneMarkingLine, {100, 8 + k.start}, {30, 15},
                 {{95, 8 + k.start}, {88, 8 + k.start}, {81.5, mid}, {72 - past, 15}}, name + ", line 2");
      ExpectLine(c.SlipLaneLanes[0].LaneMarkingLine, {100, 8}, {75, 8}, {{90, 8}}, name + ", line 1");
    }
}

// Line 1 beside one slip lane with one new lane: with the nearside edge
// marking on and 0.3 m in from the edge, it starts 0.3 m inside I at S
// (GL, nothing diverted) and comes back onto I by Mg, evenly; with the
// marking off or absent it is I from S to Mg.
TEST_F(SlipLaneLaneLinesTest, LineOneTakesOverTheNearsideMarkingsOffsetAtTheFlareStart) {
  struct Case {
    const char* name;
    bool marking;
    bool on;
    double s;  // the offset the line starts with, metres
  } cases[] = {{"marking on", true, true, 0.3}, {"marking off", true, false, 0}, {"no marking", false, false, 0}};
  for (const HalfCase& half : kHalves)
    for (const Case& k : cases) {
      const std::string name = std::string(half.name) + ", " + k.name;
      Make(half, 0, 1);
      if (k.marking) Marking(0.3, k.on);
      ASSERT_EQ(CalculateSlipLaneLaneLines(junction_.get(), carrier_, side_), 1) << name;
      const JunctionArmCalculatedLines& c = Lines();
      ExpectLine(c.SlipLaneLanes[0].LaneMarkingLine, {90, 8 - k.s}, {75, 8}, {{82.5, 8 - k.s / 2}}, name);
      EXPECT_TRUE(sPLine::IsEmpty(&c.SlipLaneLanes[1].LaneMarkingLine)) << name;
    }
}

// Two slip lanes, both new: line 1 as for one new lane (0.3 m inside I at S
// = GL, back on I at Mg); line 2 follows the marking's offset, reaches the
// inner lane width 4 m at the outer lane's share 3 / 7 of the way from S
// (x = 90) to Mg (x = 75), at x = 83.571, and begins where it meets
// line 1, at S.
TEST_F(SlipLaneLaneLinesTest, TwoNewLanesSplitAtTheOuterLanesShareAndBeginAtLineOne) {
  const double share = 90 - 15.0 * 3 / 7;
  for (const HalfCase& half : kHalves)
    for (const double s : {0.3, 0.0}) {
      const std::string name = std::string(half.name) + (s > 0 ? ", marking 0.3 m in" : ", no marking");
      Make(half, 1, 2);
      if (s > 0) Marking(s, true);
      ASSERT_EQ(CalculateSlipLaneLaneLines(junction_.get(), carrier_, side_), 1) << name;
      const JunctionArmCalculatedLines& c = Lines();
      ExpectLine(c.SlipLaneLanes[0].LaneMarkingLine, {90, 8 - s}, {75, 8}, {{82.5, 8 - s / 2}}, name + ", line 1");
      ExpectLine(c.SlipLaneLanes[1].LaneMarkingLine, {90, 8 - s}, {30, 15}, {{88, 8 - s}, {share, 12}, {80, 12}},
                 name + ", line 2");
    }
}

}  // namespace
