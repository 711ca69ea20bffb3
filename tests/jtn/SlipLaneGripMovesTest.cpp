// Slip-lane grips measured from where the value's line stands: the kerb
// offsets from the kerb (958) or the slip lane's edge (959) they are offset
// from, the maximum island width from the island's far kerb (957), the lane
// widths from AC (960, 961), the island width from the main carriageway's
// kerb (956), the deceleration and acceleration lengths along O (954, 955);
// where the island-width and lane-width grips stand; and that every grip
// dragged onto itself leaves its value as it was.
//
// The half is drawn by hand on two arms, the owner coming in from the east
// and the exit arm from the west, driving on the right, the slip lane north
// of the arm's edge L (y = 8, from x = 100 to 27); kerb offset 0.5 m,
// inner kerb offset 2.5 m, island 2 m wide, so D = 5 m and O runs along
// y = 13. GL (80, 8), Merge (75, 8), TS (72, 13), FE (70, 8). I follows L to
// Merge, tapers to TS, runs along O to (45, 13), bends up to (25, 30) and
// ends along y = 30 at AC (0, 30) above the centre (0, 0). U runs along
// y = 14 to (50, 14) and bends up to end along y = 30 + W; the outer kerb
// ends 1.2 m beyond it. The island's kerb round the slip lane's middle
// runs along y = 27.5 (2.5 m inside I) and back along y = 24.5, 3 m (the
// maximum island width) nearer the centre. The same is drawn with y
// reflected for driving on the left, and with x reflected for the exit
// half on the west arm, whose lines run the other way.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "DrawingSettings.h"
#include "EngineFixture.h"
#include "JunctionAccessors.h"
#include "JunctionBuilder.h"
#include "PathBuilder.h"
#include "SlipLaneRoundabout.h"
#include "jtn/JTN_Calculate.h"
#include "jtn/JTN_SlipLaneGrips.h"
#include "jtn/JTN_SlipLanes.h"
#include "lib_geom.h"

namespace {
namespace jtn_slip_lane_grip_moves_test {

namespace {

using testing_support::ArmAt;
using testing_support::EngineTest;
using testing_support::JunctionBuilder;
using testing_support::OwnedJunction;
using testing_support::PathDrawing;

struct HalfCase {
  const char* name;
  int32_t convention;
  bool entry;
};
const HalfCase kEntryRight{"entry, driving on the right", 1, true};
const HalfCase kEntryLeft{"entry, driving on the left", 2, true};
const HalfCase kExitRight{"exit, driving on the right", 1, false};

class SlipLaneGripMovesTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    drawing_ = std::make_unique<PathDrawing>();
  }
  void TearDown() override {
    junction_.reset();
    drawing_.reset();
    EngineTest::TearDown();
  }

  // The half of the case, one slip lane of 3.5 m (type 0) or an inner lane
  // of 3.5 m and an outer one of 3 m (type 1); in a drawing of the units a
  // metre given (1,000: millimetres), or of the builder's.
  void Make(const HalfCase& half, int32_t type = 0, double unitsPerMetre = 0) {
    junction_.reset();
    junction_ = JunctionBuilder(drawing_->Settings()).Arms({0, 180}).SlipLane(0, type).Build();
    ASSERT_TRUE(junction_);
    j_ = junction_.get();
    if (unitsPerMetre > 0) j_->HostData.DBUToDUFactorDistance = unitsPerMetre * 1e-6;
    m_ = CorvaldCadEntity::_1m(j_);
    j_->HostData.DrivingConvention = half.convention;
    j_->Flags |= kJunctionCalculationDisabled;
    j_->Location = sPoint{};
    j_->CurbOffset = 0.5 * m_;
    owner_ = ArmAt(j_, 0);
    exitArm_ = JunctionArm::GetNextExitArm(owner_, j_);
    ASSERT_NE(exitArm_, nullptr);
    ASSERT_NE(exitArm_, owner_);
    entry_ = half.entry;
    carrier_ = entry_ ? owner_ : exitArm_;
    side_ = entry_ ? kSlipLaneEntrySide : kSlipLaneExitSide;
    sy_ = half.convention == 2 ? -1 : 1;
    JunctionArmSlipLane& s = owner_->SlipLane;
    s.General.InnerLaneWidth = 3.5 * m_;
    s.General.OuterLaneWidth = type != 0 ? 3 * m_ : 0;
    s.Entry.EntryNewLaneNumber = s.Exit.ExitNewLaneNumber = type != 0 ? 2 : 1;  // nothing diverted
    s.Curve.InnerCurbOffset = 2.5 * m_;
    s.Curve.OuterCurbOffset = 1.2 * m_;
    s.Curve.hasSlipLaneIsland = 1;
    s.Curve.EntryIslandWidth = s.Curve.ExitIslandWidth = 2 * m_;
    s.Curve.MaxIslandWidth = 3 * m_;
    const double W = (3.5 + (type != 0 ? 3 : 0));
    s.Entry.EntryInnerTaperLengthRatio = s.Exit.ExitInnerTaperLengthRatio = 0.6;  // T = 3 m
    s.Entry.EntryGapLength = s.Exit.ExitGapLength = 5 * m_;
    s.Entry.EntryDistanceFromRoundel = s.Exit.ExitDistanceFromRoundel = 60 * m_;
    // F = 10 m across 0.5 + W + 2.5 + 2 m.
    s.Entry.EntryOuterFlareLengthRatio = s.Exit.ExitOuterFlareLengthRatio = 10 / (5 + W);
    s.Entry.EntryDecelerationRegionLength = s.Exit.ExitAccelerationRegionLength = 20 * m_;
    // Both halves drawn, so that the slip lane is usable from either.
    for (const bool entry : {true, false}) {
      sx_ = entry ? 1 : -1;
      JunctionArm* arm = entry ? owner_ : exitArm_;
      JunctionArmCalculatedLines& c = entry ? arm->Entry.CalculatedLines : arm->Exit.CalculatedLines;
      Draw(&arm->AdjustedAlignment, {{100, 0}, {20, 0}});
      Draw(&c.OuterDefinitionLine, {{100, 8}, {27, 8}});
      Draw(&c.SlipLaneInnerDefinitionLine, {{100, 8}, {75, 8}, {72, 13}, {45, 13}, {25, 30}, {0, 30}});
      Draw(&c.SlipLaneOuterDefinitionLine, {{100, 14}, {50, 14}, {30, 30 + W}, {0, 30 + W}});
      Draw(&c.OuterCurbLine, {{30, 31.2 + W}, {0, 31.2 + W}});
      c.SLPointGL = P(80, 8);
      c.SLPointMerge = P(75, 8);
      c.SLPointTS = P(72, 13);
      c.SLPointTE = P(52, 13);
      c.SLPointFE = P(70, 8);
      c.SLPointAC = P(0, 30);
    }
    sx_ = entry_ ? 1 : -1;
    Draw(&owner_->Entry.CalculatedLines.SlipLaneIslandCurbLine, {{0, 27.5}, {20, 27.5}, {20, 24.5}, {-5, 24.5}});
  }

  JunctionArmCalculatedLines& Lines() const {
    return entry_ ? owner_->Entry.CalculatedLines : exitArm_->Exit.CalculatedLines;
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
  // The point in metres of this half's drawing.
  std::pair<double, double> Back(const sPoint& p) const { return {sx_ * p.x / m_, sy_ * p.y / m_}; }
  void ExpectAt(const sPoint& p, double x, double y, const std::string& name) const {
    const auto [px, py] = Back(p);
    EXPECT_NEAR(px, x, 1e-6) << name;
    EXPECT_NEAR(py, y, 1e-6) << name;
  }

  // A drag of the grip of the kind from its point (or `from`) to the point
  // given (metres); the value read after it (metres, ratios as they are)
  // and the point where the drag ended.
  struct Drag {
    int32_t result;
    double value;
    std::pair<double, double> to;
  };
  Drag Move(int32_t kind, std::pair<double, double> to, std::function<double()> value) {
    sPoint grip{};
    EXPECT_TRUE(GetSlipLaneGripPoint(j_, carrier_, side_, kind, &grip)) << kind;
    sPoint dragged = P(to.first, to.second);
    const int32_t result = ProcessSlipLaneGrip(j_, carrier_, kind, &grip, &dragged);
    return {result, value(), Back(dragged)};
  }

  std::unique_ptr<PathDrawing> drawing_;
  OwnedJunction junction_;
  Junction* j_ = nullptr;
  JunctionArm* owner_ = nullptr;
  JunctionArm* exitArm_ = nullptr;
  JunctionArm* carrier_ = nullptr;
  int32_t side_ = kSlipLaneEntrySide;
  bool entry_ = true;
  double sx_ = 1, sy_ = 1, m_ = 1;
};

// Every grip shown, dragged onto its own point, writes the value it had.
TEST_F(SlipLaneGripMovesTest, AGripDraggedOntoItselfChangesNothing) {
  for (const HalfCase& half : {kEntryRight, kEntryLeft, kExitRight})
    for (const int32_t type : {0, 1}) {
      Make(half, type);
      const JunctionArmSlipLane kept = owner_->SlipLane;
      int32_t shown = 0;
      for (int32_t kind = kGripSlipLaneTaperLength; kind <= kGripSlipLaneOuterLaneWidth; ++kind) {
        const std::string name = std::string(half.name) + ", type " + std::to_string(type) + ", kind " +
                                 std::to_string(kind);
        if (!IsSlipLaneGripShown(j_, carrier_, side_, kind)) continue;
        ++shown;
        sPoint grip{};
        ASSERT_TRUE(GetSlipLaneGripPoint(j_, carrier_, side_, kind, &grip)) << name;
        sPoint dragged = grip;
        ASSERT_EQ(ProcessSlipLaneGrip(j_, carrier_, kind, &grip, &dragged), 1) << name;
        const JunctionArmSlipLane& now = owner_->SlipLane;
        const struct {
          const char* what;
          double was, is;
        } values[] = {
            {"taper ratio", entry_ ? kept.Entry.EntryInnerTaperLengthRatio : kept.Exit.ExitInnerTaperLengthRatio,
             entry_ ? now.Entry.EntryInnerTaperLengthRatio : now.Exit.ExitInnerTaperLengthRatio},
            {"gap", entry_ ? kept.Entry.EntryGapLength : kept.Exit.ExitGapLength,
             entry_ ? now.Entry.EntryGapLength : now.Exit.ExitGapLength},
            {"from roundel", entry_ ? kept.Entry.EntryDistanceFromRoundel : kept.Exit.ExitDistanceFromRoundel,
             entry_ ? now.Entry.EntryDistanceFromRoundel : now.Exit.ExitDistanceFromRoundel},
            {"flare ratio", entry_ ? kept.Entry.EntryOuterFlareLengthRatio : kept.Exit.ExitOuterFlareLengthRatio,
             entry_ ? now.Entry.EntryOuterFlareLengthRatio : now.Exit.ExitOuterFlareLengthRatio},
            {"region", entry_ ? kept.Entry.EntryDecelerationRegionLength : kept.Exit.ExitAccelerationRegionLength,
             entry_ ? now.Entry.EntryDecelerationRegionLength : now.Exit.ExitAccelerationRegionLength},
            {"island width", entry_ ? kept.Curve.EntryIslandWidth : kept.Curve.ExitIslandWidth,
             entry_ ? now.Curve.EntryIslandWidth : now.Curve.ExitIslandWidth},
            {"max island width", kept.Curve.MaxIslandWidth, now.Curve.MaxIslandWidth},
            {"inner kerb offset", kept.Curve.InnerCurbOffset, now.Curve.InnerCurbOffset},
            {"outer kerb offset", kept.Curve.OuterCurbOffset, now.Curve.OuterCurbOffset},
            {"inner lane width", kept.General.InnerLaneWidth, now.General.InnerLaneWidth},
            {"outer lane width", kept.General.OuterLaneWidth, now.General.OuterLaneWidth},
        };
        for (const auto& v : values)
          EXPECT_NEAR(v.is, v.was, 1e-6 * std::max(std::fabs(v.was), 1.0)) << name << ", " << v.what;
        owner_->SlipLane = kept;
      }
      // 950-953 and 956 on both halves, 954 or 955 on its own, 957-960 (961
      // with two lanes) on the entry half.
      EXPECT_EQ(shown, entry_ ? (type != 0 ? 11 : 10) : 6) << half.name << ", type " << type;
    }
}

// 958: measured from the island's kerb, 2.5 m (the inner kerb offset) from
// the grip on I (1.5 m before I's end, at (1.5, 30)) towards the island, at
// (1.5, 27.5); a point up to 1 mm past the kerb still counts from it, one
// further gives 0 at the kerb; 10 m at most. 959: from U, 1.2 m (the outer
// kerb offset) in from the grip on the outer kerb at (1.5, 34.7).
TEST_F(SlipLaneGripMovesTest, KerbOffsetsAreMeasuredFromTheLineTheKerbIsOffsetFrom) {
  const struct Case {
    const char* name;
    int32_t kind;
    std::pair<double, double> to;
    double value;
    std::pair<double, double> snapped;
  } cases[] = {
      {"inside kerb onto itself", 958, {1.5, 30}, 2.5, {1.5, 30}},
      {"inside kerb 1 m into the lane", 958, {1.5, 31}, 3.5, {1.5, 31}},
      {"inside kerb 1 m towards the island", 958, {3, 29}, 1.5, {1.5, 29}},
      {"inside kerb 15 m into the lane", 958, {1.5, 45}, 10, {1.5, 37.5}},
      {"inside kerb 0.5 mm past the kerb", 958, {1.5, 27.4995}, 0.0005, {1.5, 27.4995}},
      {"inside kerb 1.5 mm past the kerb", 958, {1.5, 27.4985}, 0, {1.5, 27.5}},
      {"outside kerb onto itself", 959, {1.5, 34.7}, 1.2, {1.5, 34.7}},
      {"outside kerb 1 m out", 959, {1.5, 35.7}, 2.2, {1.5, 35.7}},
      {"outside kerb into the lane", 959, {1.5, 33}, 0, {1.5, 33.5}},
      {"outside kerb 20 m out", 959, {1.5, 54.7}, 10, {1.5, 43.5}},
  };
  for (const HalfCase& half : {kEntryRight, kEntryLeft})
    for (const Case& c : cases) {
      const std::string name = std::string(half.name) + ", " + c.name;
      Make(half);
      const JunctionArmSlipLaneCurve& v = owner_->SlipLane.Curve;
      const Drag d = Move(c.kind, c.to, [&] { return (c.kind == 958 ? v.InnerCurbOffset : v.OuterCurbOffset) / m_; });
      ASSERT_EQ(d.result, 1) << name;
      EXPECT_NEAR(d.value, c.value, 1e-9) << name;
      EXPECT_NEAR(d.to.first, c.snapped.first, 1e-6) << name;
      EXPECT_NEAR(d.to.second, c.snapped.second, 1e-6) << name;
    }
}

// 957 stands on the island's kerb, 2.5 m in from AC (0, 30) across I's
// last segment, at (0, 27.5); the width is measured outwards from where the
// line from just inside it to the centre meets the island's kerb again,
// (0, 24.5), and a point nearer the centre than that gives 0 there. The
// owner's kerb is asked first, the exit arm's when the owner has none;
// with a maximum width of 1 mm or less the grip itself is the base. Kerbs
// that stop either side of the line (as the two halves of a calculated
// island do at the corner) are carried on to it.
TEST_F(SlipLaneGripMovesTest, TheMaximumIslandWidthIsMeasuredAcrossTheIsland) {
  const struct Case {
    const char* name;
    bool exitKerb;
    double width;  // before the drag
    std::pair<double, double> to;
    double value;
    std::pair<double, double> snapped;
  } cases[] = {
      {"onto itself", false, 3, {0, 27.5}, 3, {0, 27.5}},
      {"1.5 m out", false, 3, {1, 29}, 4.5, {0, 29}},
      {"past the far kerb", false, 3, {0, 20}, 0, {0, 24.5}},
      {"on the exit arm's kerb", true, 3, {0, 27.5}, 3, {0, 27.5}},
      {"no width", false, 0.0005, {0, 29}, 1.5, {0, 29}},
      {"kerbs ending either side of the line", false, 3, {0, 27.5}, 3, {0, 27.5}},
      // The kerb's last piece, carried on, meets the line at its end, the
      // centre: B is the centre, and the width is measured out towards AC.
      {"a kerb carried on to the centre", false, 3, {1, 29}, 29, {0, 29}},
  };
  for (const HalfCase& half : {kEntryRight, kEntryLeft})
    for (const Case& c : cases) {
      const std::string name = std::string(half.name) + ", " + c.name;
      Make(half);
      owner_->SlipLane.Curve.MaxIslandWidth = c.width * m_;
      if (std::string(c.name) == "kerbs ending either side of the line") {
        // Each half's kerb stops 3 mm short of the line to the centre.
        Draw(&owner_->Entry.CalculatedLines.SlipLaneIslandCurbLine, {{0, 27.5}, {20, 27.5}, {20, 24.5}, {0.003, 24.5}});
        Draw(&exitArm_->Exit.CalculatedLines.SlipLaneIslandCurbLine,
             {{0, 27.5}, {-20, 27.5}, {-20, 24.5}, {-0.003, 24.5}});
      }
      if (std::string(c.name) == "a kerb carried on to the centre")
        Draw(&owner_->Entry.CalculatedLines.SlipLaneIslandCurbLine, {{0, 27.5}, {20, 27.5}, {20, 0}, {10, 0}});
      if (c.exitKerb) {
        sPLine::Drop(&owner_->Entry.CalculatedLines.SlipLaneIslandCurbLine);
        Draw(&exitArm_->Exit.CalculatedLines.SlipLaneIslandCurbLine, {{0, 27.5}, {-20, 27.5}, {-20, 24.5}, {5, 24.5}});
      }
      sPoint grip{};
      ASSERT_TRUE(GetSlipLaneGripPoint(j_, owner_, kSlipLaneEntrySide, 957, &grip)) << name;
      ExpectAt(grip, 0, 27.5, name + ", grip");
      const Drag d = Move(957, c.to, [&] { return owner_->SlipLane.Curve.MaxIslandWidth / m_; });
      ASSERT_EQ(d.result, 1) << name;
      EXPECT_NEAR(d.value, c.value, 1e-9) << name;
      EXPECT_NEAR(d.to.first, c.snapped.first, 1e-6) << name;
      EXPECT_NEAR(d.to.second, c.snapped.second, 1e-6) << name;
    }
}

// B at the centre and AC there too: no direction leads out from B, so there
// is nothing to measure the width along; the move is refused (-1) and the
// width kept.
TEST_F(SlipLaneGripMovesTest, AMaximumWidthWithNoWayOutOfTheCentreIsRefused) {
  for (const HalfCase& half : {kEntryRight, kEntryLeft}) {
    Make(half);
    Draw(&owner_->Entry.CalculatedLines.SlipLaneIslandCurbLine, {{0, 27.5}, {20, 27.5}, {20, 0}, {10, 0}});
    sPoint grip{};
    ASSERT_TRUE(GetSlipLaneGripPoint(j_, owner_, kSlipLaneEntrySide, 957, &grip)) << half.name;
    owner_->Entry.CalculatedLines.SLPointAC = j_->Location;
    sPoint dragged = P(1, 29);
    EXPECT_EQ(ProcessSlipLaneGrip(j_, carrier_, 957, &grip, &dragged), -1) << half.name;
    EXPECT_DOUBLE_EQ(owner_->SlipLane.Curve.MaxIslandWidth, 3 * m_) << half.name;
  }
}

// 960 stands the inner lane width out from AC (0, 30), away from the
// centre; 961 the whole width. A lane of 250 mm or less moves its grip
// 250 mm back along the lane's edge: I moved by the inner lane width (960,
// two lanes only), U (961).
TEST_F(SlipLaneGripMovesTest, LaneWidthGripsStandOutFromACAndStepAsideWhenNarrow) {
  const struct Case {
    const char* name;
    int32_t type;
    double inner, outer;
    int32_t kind;
    std::pair<double, double> grip;
    double unitsPerMetre = 0;
  } cases[] = {
      {"one lane", 0, 3.5, 0, 960, {0, 33.5}},
      {"inner of two", 1, 3.5, 3, 960, {0, 33.5}},
      {"outer of two", 1, 3.5, 3, 961, {0, 36.5}},
      {"narrow inner of two", 1, 0.2, 3, 960, {0.25, 30.2}},
      {"narrow inner of two, 250 mm", 1, 0.25, 3, 960, {0.25, 30.25}},
      {"inner of two 1 mm wide, drawn in millimetres", 1, 0.001, 3, 960, {0.25, 30.001}, 1000},
      {"inner of two without width", 1, 0, 3, 960, {0.25, 30}},
      {"narrow outer of two", 1, 3.5, 0.2, 961, {0.25, 33.7}},
      {"narrow single lane", 0, 0.2, 0, 960, {0, 30.2}},
  };
  for (const HalfCase& half : {kEntryRight, kEntryLeft})
    for (const Case& c : cases) {
      const std::string name = std::string(half.name) + ", " + c.name;
      Make(half, c.type, c.unitsPerMetre);
      owner_->SlipLane.General.InnerLaneWidth = c.inner * m_;
      owner_->SlipLane.General.OuterLaneWidth = c.outer * m_;
      const double W = c.inner + (c.type != 0 ? c.outer : 0);
      Draw(&owner_->Entry.CalculatedLines.SlipLaneOuterDefinitionLine,
           {{100, 14}, {50, 14}, {30, 30 + W}, {0, 30 + W}});
      sPoint grip{};
      ASSERT_TRUE(GetSlipLaneGripPoint(j_, owner_, kSlipLaneEntrySide, c.kind, &grip)) << name;
      ExpectAt(grip, c.grip.first, c.grip.second, name);
    }
}

// The lane widths are measured out from AC (the inner lane, or one lane)
// or from the inner lane's edge (the outer of two); a point up to 1 mm on
// the centre's side still counts by its distance, one further gives 0.
TEST_F(SlipLaneGripMovesTest, LaneWidthsAreMeasuredOutFromTheirBase) {
  const struct Case {
    const char* name;
    int32_t type;
    int32_t kind;
    std::pair<double, double> to;
    double inner, outer;
    std::pair<double, double> snapped;
  } cases[] = {
      {"one lane, 5 m", 0, 960, {2, 35}, 5, 0, {0, 35}},
      {"one lane, 0.5 mm out", 0, 960, {0, 30.0005}, 0.0005, 0, {0, 30.0005}},
      {"one lane, 0.5 mm in", 0, 960, {0, 29.9995}, 0.0005, 0, {0, 29.9995}},
      {"one lane, 2 mm in", 0, 960, {0, 29.998}, 0, 0, {0, 30}},
      {"outer of two, 3.5 m", 1, 961, {0, 37}, 3.5, 3.5, {0, 37}},
      {"outer of two, inside the inner lane", 1, 961, {0, 32}, 3.5, 0, {0, 33.5}},
  };
  for (const HalfCase& half : {kEntryRight, kEntryLeft})
    for (const Case& c : cases) {
      const std::string name = std::string(half.name) + ", " + c.name;
      Make(half, c.type);
      const JunctionArmSlipLaneGeneral& g = owner_->SlipLane.General;
      sPoint from = P(0, 30 + (c.kind == 960 ? 3.5 : 6.5));
      sPoint dragged = P(c.to.first, c.to.second);
      ASSERT_EQ(ProcessSlipLaneGrip(j_, owner_, c.kind, &from, &dragged), 1) << name;
      EXPECT_NEAR(g.InnerLaneWidth / m_, c.inner, 1e-9) << name;
      EXPECT_NEAR(g.OuterLaneWidth / m_, c.outer, 1e-9) << name;
      ExpectAt(dragged, c.snapped.first, c.snapped.second, name);
    }
}

// 956 stands on the island's slip-lane edge (L moved out by 0.5 + 2 m, at
// y = 10.5) across from x0 + gap + T + the inner kerb offset along L:
// 20 + 5 + 3 + 2.5 = 30.5 m, at x = 69.5; a nose of two fillets (island at
// least two radii wide) moves it on by the radius, and without an inner
// kerb offset a square nose or one arc by 250 mm (T is then 0.6 x 2.5 m).
TEST_F(SlipLaneGripMovesTest, TheIslandWidthGripStandsWhereTheNoseHasItsFullWidth) {
  const struct Case {
    const char* name;
    double offset, radius;  // inner kerb offset, island radius
    double x;
  } cases[] = {
      {"no radius", 2.5, 0, 69.5},
      {"two fillets", 2.5, 1, 68.5},
      {"one arc", 2.5, 1.5, 69.5},
      {"no offset, square nose", 0, 0, 73.25},
      {"no offset, one arc", 0, 1.5, 73.25},
      {"no offset, two fillets", 0, 1, 72.5},
  };
  for (const HalfCase& half : {kEntryRight, kEntryLeft, kExitRight})
    for (const Case& c : cases) {
      const std::string name = std::string(half.name) + ", " + c.name;
      Make(half);
      JunctionArmSlipLaneCurve& v = owner_->SlipLane.Curve;
      v.InnerCurbOffset = c.offset * m_;
      v.EntryIslandRadius = v.ExitIslandRadius = c.radius * m_;
      sPoint grip{};
      ASSERT_TRUE(GetSlipLaneGripPoint(j_, carrier_, side_, 956, &grip)) << name;
      ExpectAt(grip, c.x, 10.5, name);
    }
}

// The island width is measured from the grip's foot on the main
// carriageway's kerb (y = 8.5) along the line through the grip, to 50 m
// beyond it at most; without a width, across L to 50 m past L.
TEST_F(SlipLaneGripMovesTest, TheIslandWidthIsMeasuredFromTheMainKerbAlongTheGripsLine) {
  const struct Case {
    const char* name;
    double width;  // before the drag
    std::pair<double, double> to;
    double value;
    std::pair<double, double> snapped;
  } cases[] = {
      {"onto itself", 2, {69.5, 10.5}, 2, {69.5, 10.5}},
      {"3.5 m", 2, {60, 12}, 3.5, {69.5, 12}},
      {"across the main kerb", 2, {69.5, 7}, 0, {69.5, 8.5}},
      {"beyond 50 m", 2, {69.5, 100}, 52, {69.5, 60.5}},
      {"from no width, beyond 50 m", 0, {70.7, 100}, 49.5, {70.7, 58}},
  };
  for (const HalfCase& half : {kEntryRight, kEntryLeft, kExitRight})
    for (const Case& c : cases) {
      const std::string name = std::string(half.name) + ", " + c.name;
      Make(half);
      JunctionArmSlipLaneCurve& v = owner_->SlipLane.Curve;
      v.EntryIslandWidth = v.ExitIslandWidth = c.width * m_;
      const Drag d = Move(956, c.to, [&] { return (entry_ ? v.EntryIslandWidth : v.ExitIslandWidth) / m_; });
      ASSERT_EQ(d.result, 1) << name;
      EXPECT_NEAR(d.value, c.value, 1e-9) << name;
      EXPECT_NEAR(d.to.first, c.snapped.first, 1e-6) << name;
      EXPECT_NEAR(d.to.second, c.snapped.second, 1e-6) << name;
    }
}

// 954 and 955 measure along O from TS (72, 13): O runs on along y = 13
// where I bends away after (45, 13); a point on the other side of TS than
// the grip gives 0 at TS.
TEST_F(SlipLaneGripMovesTest, RegionLengthsAreMeasuredAlongO) {
  const struct Case {
    const char* name;
    std::pair<double, double> to;
    double value;
    std::pair<double, double> snapped;
  } cases[] = {
      {"onto itself", {52, 13}, 20, {52, 13}},
      {"past I's bend", {30, 13}, 42, {30, 13}},
      {"beside O", {40, 16}, 32, {40, 13}},
      {"behind TS", {80, 13}, 0, {72, 13}},
  };
  for (const HalfCase& half : {kEntryRight, kEntryLeft, kExitRight})
    for (const Case& c : cases) {
      const std::string name = std::string(half.name) + ", " + c.name;
      Make(half);
      const int32_t kind = entry_ ? 954 : 955;
      const JunctionArmSlipLane& s = owner_->SlipLane;
      sPoint grip{};
      ASSERT_TRUE(GetSlipLaneGripPoint(j_, carrier_, side_, kind, &grip)) << name;
      ExpectAt(grip, 52, 13, name + ", grip");
      const Drag d = Move(kind, c.to, [&] {
        return (entry_ ? s.Entry.EntryDecelerationRegionLength : s.Exit.ExitAccelerationRegionLength) / m_;
      });
      ASSERT_EQ(d.result, 1) << name;
      EXPECT_NEAR(d.value, c.value, 1e-9) << name;
      EXPECT_NEAR(d.to.first, c.snapped.first, 1e-6) << name;
      EXPECT_NEAR(d.to.second, c.snapped.second, 1e-6) << name;
    }
}

// 952 stands where the line across L at GL meets U when the road gives up
// lanes to the slip lane: its lanes less those that go on to the
// roundabout, of which there is always one (U's start when the line does
// not reach across); else at GL, or 250 mm across L from its start when GL lies
// within 250 mm of it. 953 stands on U across L from FE.
TEST_F(SlipLaneGripMovesTest, TheFlareGripsStandOnUOrAtGL) {
  const struct Case {
    const char* name;
    int32_t newLane;  // of the one slip lane: 0 diverts a road lane into it
    int32_t roadLanes;  // of the half's road: one lane always goes on to the roundabout
    double gl;  // GL's x
    double uStart;  // U's first x
    int32_t kind;
    std::pair<double, double> grip;
  } cases[] = {
      {"diverted, across GL", 0, 2, 80, 100, 952, {80, 14}},
      {"diverted, U short of GL", 0, 2, 80, 70, 952, {70, 14}},
      {"new lane, at GL", 1, 2, 80, 100, 952, {80, 8}},
      {"new lane, GL near L's start", 1, 2, 99.9, 100, 952, {100, 8.25}},
      // The road's one lane goes on: 1 lane less the 1 that goes on gives up
      // none, so the flare starts at GL.
      {"one road lane, none given up, at GL", 0, 1, 80, 100, 952, {80, 8}},
      {"one road lane, none given up, GL near L's start", 0, 1, 99.9, 100, 952, {100, 8.25}},
      {"flare length", 1, 2, 80, 100, 953, {70, 14}},
  };
  for (const HalfCase& half : {kEntryRight, kEntryLeft, kExitRight})
    for (const Case& c : cases) {
      const std::string name = std::string(half.name) + ", " + c.name;
      Make(half);
      JunctionArmSlipLane& s = owner_->SlipLane;
      (entry_ ? s.Entry.EntryNewLaneNumber : s.Exit.ExitNewLaneNumber) = c.newLane;
      (entry_ ? carrier_->Entry.RoadLanes : carrier_->Exit.RoadLanes) = c.roadLanes;
      Lines().SLPointGL = P(c.gl, 8);
      Draw(&Lines().SlipLaneOuterDefinitionLine, {{c.uStart, 14}, {50, 14}, {30, 33.5}, {0, 33.5}});
      sPoint grip{};
      ASSERT_TRUE(GetSlipLaneGripPoint(j_, carrier_, side_, c.kind, &grip)) << name;
      ExpectAt(grip, c.grip.first, c.grip.second, name);
    }
}

// 952 writes the length of the adjusted alignment (here 80 m, from x = 100
// to 20) beyond the dragged point's foot on it; 953 the flare length along
// L from GL over 0.5 + 3.5 + 2.5 + 2 m, 0 at GL for a point on L's start
// side of GL.
TEST_F(SlipLaneGripMovesTest, FlareStartAndLengthDragsWriteTheirValues) {
  const struct Case {
    const char* name;
    int32_t kind;
    std::pair<double, double> to;
    double value;
    std::pair<double, double> snapped;
  } cases[] = {
      {"flare start 10 m on", 952, {70, 3}, 50, {70, 0}},
      {"flare length 20 m", 953, {60, 9}, 20 / 8.5, {60, 8}},
      {"flare length behind GL", 953, {85, 9}, 0, {80, 8}},
      {"flare length at GL", 953, {80, 12}, 0, {80, 8}},
  };
  for (const HalfCase& half : {kEntryRight, kEntryLeft, kExitRight})
    for (const Case& c : cases) {
      const std::string name = std::string(half.name) + ", " + c.name;
      Make(half);
      const JunctionArmSlipLane& s = owner_->SlipLane;
      const Drag d = Move(c.kind, c.to, [&] {
        if (c.kind == 952) return (entry_ ? s.Entry.EntryDistanceFromRoundel : s.Exit.ExitDistanceFromRoundel) / m_;
        return entry_ ? s.Entry.EntryOuterFlareLengthRatio : s.Exit.ExitOuterFlareLengthRatio;
      });
      ASSERT_EQ(d.result, 1) << name;
      EXPECT_NEAR(d.value, c.value, 1e-9) << name;
      EXPECT_NEAR(d.to.first, c.snapped.first, 1e-6) << name;
      EXPECT_NEAR(d.to.second, c.snapped.second, 1e-6) << name;
    }
}

// The tooltips by kind and half, and the grips an island, a second lane or
// a middle curve of one arc show or hide.
TEST_F(SlipLaneGripMovesTest, TooltipsAndTheGripsTheDesignShows) {
  const int32_t entryTips[] = {11719, 11720, 11721, 11722, 11723, 11724, 11725, 11727, 11728, 11729, 11730, 11731};
  for (int32_t kind = 950; kind <= 961; ++kind) {
    EXPECT_EQ(SlipLaneGripTip(kind, kSlipLaneEntrySide), entryTips[kind - 950]) << kind;
    EXPECT_EQ(SlipLaneGripTip(kind, kSlipLaneExitSide), kind == 956 ? 11726 : entryTips[kind - 950]) << kind;
  }
  const struct Case {
    const char* name;
    std::function<void(JunctionArm*)> change;
    int32_t kind;
    bool shown;
  } cases[] = {
      {"island width with an island", [](JunctionArm*) {}, 956, true},
      {"island width without", [](JunctionArm* a) { a->SlipLane.Curve.hasSlipLaneIsland = 0; }, 956, false},
      {"maximum width with an island", [](JunctionArm*) {}, 957, true},
      {"maximum width without", [](JunctionArm* a) { a->SlipLane.Curve.hasSlipLaneIsland = 0; }, 957, false},
      {"maximum width with one arc",
       [](JunctionArm* a) { JunctionArm::SetSlipLaneMiddleCurveIsArcOnly(a, true); }, 957, false},
      {"outer lane width of one lane", [](JunctionArm*) {}, 961, false},
  };
  for (const Case& c : cases) {
    Make(kEntryRight);
    c.change(owner_);
    EXPECT_EQ(IsSlipLaneGripShown(j_, owner_, kSlipLaneEntrySide, c.kind), c.shown) << c.name;
  }
}

// On a calculated roundabout (three arms, one 4 m slip lane with an island
// 2 m wide, nose radius 1 m, maximum island width 3 m), every grip of the
// entry half dragged onto itself keeps its value, driving on either side.
class CalculatedSlipLaneGripsTest : public testing_support::SlipLaneRoundaboutTest {};

TEST_F(CalculatedSlipLaneGripsTest, AGripDraggedOntoItselfChangesNothing) {
  constexpr int32_t kQuiet = kSkipSightLines | kSkipSignage | kSkipMarkings | kSkipDesignCheck;
  for (const int32_t convention : {1, 2}) {
    DrawingSettings* settings = drawing_->Settings();
    settings->DrivingConvention = convention;
    const double turn = convention == 2 ? -1 : 1;
    junction_ = JunctionBuilder(settings).Calculable().Arms({0, 120 * turn, 240 * turn}).SlipLane(0, 0).Build();
    ASSERT_TRUE(junction_);
    Junction* j = junction_.get();
    j->HostData.DrivingConvention = convention;
    j->HostData.DrawingSettings = settings;
    m_ = CorvaldCadEntity::_1m(j);
    JunctionRoundabout* r = AsRoundabout(j);
    r->CirculatoryLaneWidths[0] = r->CirculatoryLaneWidths[1] = 4 * m_;
    j->FastestPathSettings.InnerRadius = 40 * m_;
    j->FastestPathSettings.OuterRadius = 50 * m_;
    JunctionArm* owner = ArmAt(j, 0);
    JunctionArmSlipLane& s = owner->SlipLane;
    testing_support::SetSampleSlipLane(s, m_);
    s.Curve.MaxIslandWidth = 3 * m_;
    s.Curve.hasSlipLaneIsland = 1;
    s.Curve.EntryIslandWidth = s.Curve.ExitIslandWidth = 2 * m_;
    s.Curve.EntryIslandRadius = s.Curve.ExitIslandRadius = 1 * m_;
    s.Curve.OuterCurbOffset = 1.2 * m_;
    s.Entry.EntryInnerTaperLengthRatio = s.Exit.ExitInnerTaperLengthRatio = 2.5;
    standard_ = roundabout_steps::AttachBlankStandard(j);
    ASSERT_EQ(RecalculateJunction(j, kQuiet), 1);
    ASSERT_TRUE(IsSlipLaneUsable(j, owner, kSlipLaneEntrySide));
    const JunctionArmSlipLane kept = s;
    for (int32_t kind = kGripSlipLaneTaperLength; kind <= kGripSlipLaneInnerLaneWidth; ++kind) {
      const std::string name = "convention " + std::to_string(convention) + ", kind " + std::to_string(kind);
      if (kind == kGripSlipLaneAcceleration) continue;  // the exit half's
      ASSERT_TRUE(IsSlipLaneGripShown(j, owner, kSlipLaneEntrySide, kind)) << name;
      sPoint grip{};
      ASSERT_TRUE(GetSlipLaneGripPoint(j, owner, kSlipLaneEntrySide, kind, &grip)) << name;
      sPoint dragged = grip;
      ASSERT_EQ(ProcessSlipLaneGrip(j, owner, kind, &grip, &dragged), 1) << name;
      const double mm = m_ / 1000;
      EXPECT_NEAR(s.Entry.EntryInnerTaperLengthRatio, 2.5, 1e-6) << name;
      EXPECT_NEAR(s.Entry.EntryGapLength, 5 * m_, 0.1 * mm) << name;
      EXPECT_NEAR(s.Entry.EntryDistanceFromRoundel, 60 * m_, 0.1 * mm) << name;
      EXPECT_NEAR(s.Entry.EntryOuterFlareLengthRatio, 1, 1e-6) << name;
      EXPECT_NEAR(s.Entry.EntryDecelerationRegionLength, 20 * m_, 0.1 * mm) << name;
      EXPECT_NEAR(s.Curve.EntryIslandWidth, 2 * m_, 0.1 * mm) << name;
      EXPECT_NEAR(s.Curve.MaxIslandWidth, 3 * m_, 0.1 * mm) << name;
      EXPECT_NEAR(s.Curve.InnerCurbOffset, 0.5 * m_, 0.1 * mm) << name;
      EXPECT_NEAR(s.Curve.OuterCurbOffset, 1.2 * m_, 0.1 * mm) << name;
      EXPECT_NEAR(s.General.InnerLaneWidth, 4 * m_, 0.1 * mm) << name;
      s = kept;
    }
    junction_.reset();
    standard_.reset();
  }
}

}  // namespace

}  // namespace jtn_slip_lane_grip_moves_test
}  // namespace
