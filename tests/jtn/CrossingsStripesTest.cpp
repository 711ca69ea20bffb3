// R1 of an entry, the crossings of an arm and the stripes across its entry.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

#include "DrawingTest.h"
#include "EngineFixture.h"
#include "PathBuilder.h"
#include "RoundaboutSteps.h"
#include "jtn/JTN_ArmLines.h"
#include "jtn/JTN_CalcHelpers.h"
#include "jtn/JTN_CrossingsStripes.h"
#include "jtn/JTN_FastestPaths.h"
#include "lib_geom.h"

namespace {

using roundabout_steps::CountWarnings;
using roundabout_steps::RunStepsToYieldLines;
using testing_support::EngineTest;
using testing_support::JunctionBuilder;
using testing_support::OwnedJunction;
using testing_support::PathDrawing;

class CrossingsStripesTest : public testing_support::DrawingTest {
 protected:
  void TearDown() override {
    junction_.reset();
    standard_.reset();
    DrawingTest::TearDown();
  }
  // A calculated three-arm roundabout; its first table arm.
  JunctionArm* Calculated() {
    junction_ = JunctionBuilder(drawing_->Settings()).Calculable().Arms({0, 120, 240}).Build();
    standard_ = roundabout_steps::AttachBlankStandard(junction_.get());
    m_ = CorvaldCadEntity::_1m(junction_.get());
    EXPECT_EQ(RunStepsToYieldLines(junction_.get()), 3);
    return junction_->ArmTable[0].Arm;
  }
  // The distance of the point back from the entry's yield point along its
  // inner definition line.
  double BackFromYield(JunctionArm* arm, const sPoint& p) {
    sPLine inner;
    GetInnerDefinitionLine(junction_.get(), arm, 0, &inner);
    double along = 0;
    MinDistanceTosPLine(&inner, &p, nullptr, nullptr, nullptr, &along, nullptr);
    const double length = sPLineLength(&inner, nullptr);
    sPLine::Drop(&inner);
    return length - along;
  }
  OwnedJunction junction_;
  roundabout_steps::OwnedStandard standard_;
  double m_ = 1;
};

TEST_F(CrossingsStripesTest, AnEmptyStripeRecordSettlesOnItsDefaults) {
  JunctionArm* arm = Calculated();
  JunctionArmStripeSet& set = arm->RumbleStrip;
  set = JunctionArmStripeSet{};
  DesignStandard_JunctionArmRumbleStrip blank{};  // a standard without stripe values
  for (const DesignStandard_JunctionArmRumbleStrip* standard : {&blank, static_cast<decltype(&blank)>(nullptr)}) {
    for (sPLine& stripe : set.Stripes) sPLine::Drop(&stripe);
    set = JunctionArmStripeSet{};
    ASSERT_TRUE(CalculateArmStripes(junction_.get(), arm, &set, standard));
    EXPECT_NEAR(set.InnerSpacing, m_ / 3, 1e-9 * m_);
    EXPECT_NEAR(set.OuterSpacing, m_ / 3, 1e-9 * m_);
    EXPECT_EQ(set.InnerOffset, 0);
    EXPECT_NEAR(set.OuterOffset, 10 * m_ / 3, 1e-9 * m_);
    EXPECT_EQ(set.Length, set.OuterOffset);
    EXPECT_GT(JunctionArmStripeSet::UsedStripes(&set), 0);
  }
  // The standard's defaults fill what the record leaves open.
  DesignStandard_JunctionArmRumbleStrip standard{};
  standard.InnerSpacing = {kValueDefaultSet, 0, 0, 500000};
  standard.InnerOffset = {kValueDefaultSet, 0, 0, 2000000};
  for (sPLine& stripe : set.Stripes) sPLine::Drop(&stripe);
  set = JunctionArmStripeSet{};
  set.InnerOffset = -1;
  set.OuterOffset = 20 * m_;
  ASSERT_TRUE(CalculateArmStripes(junction_.get(), arm, &set, &standard));
  EXPECT_NEAR(set.InnerSpacing, 0.5 * m_, 1e-9 * m_);
  EXPECT_NEAR(set.InnerOffset, 2 * m_, 1e-9 * m_);
  EXPECT_NEAR(set.Length, 18 * m_, 1e-9 * m_);
  EXPECT_FALSE(CalculateArmStripes(nullptr, arm, &set, nullptr));
  EXPECT_FALSE(CalculateArmStripes(junction_.get(), nullptr, &set, nullptr));
}

TEST_F(CrossingsStripesTest, UniformStripesStepBackFromTheOuterOffset) {
  JunctionArm* arm = Calculated();
  JunctionArmStripeSet& set = arm->SpeedStriping;
  set.Flags = kStripesUniform;
  set.OuterOffset = 10 * m_;
  set.OuterSpacing = 2 * m_;
  set.InnerSpacing = 1 * m_;
  set.InnerOffset = 3 * m_;
  ASSERT_TRUE(CalculateArmStripes(junction_.get(), arm, &set, nullptr));
  ASSERT_EQ(JunctionArmStripeSet::UsedStripes(&set), 4);  // 10, 8, 6 and 4 m; 2 m is past 3 m - 1 mm
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(BackFromYield(arm, set.Stripes[i].FirstVertex->Point), (10 - 2 * i) * m_, 1e-3 * m_) << i;
    // Each stripe runs across the entry to its outer definition line.
    EXPECT_EQ(sPLine::Vertexes(&set.Stripes[i]), 2);
    double gap = 1;
    MinDistanceTosPLine(&arm->Entry.CalculatedLines.OuterDefinitionLine, &set.Stripes[i].LastVertex->Point, nullptr,
                        &gap, nullptr, nullptr, nullptr);
    EXPECT_LT(gap, 1e-3 * m_) << i;
  }
  // An inner offset that falls 1 mm short of a stripe still takes it.
  set.InnerOffset = 4 * m_ + 0.5e-3 * m_;
  ASSERT_TRUE(CalculateArmStripes(junction_.get(), arm, &set, nullptr));
  EXPECT_EQ(JunctionArmStripeSet::UsedStripes(&set), 4);
}

// With the arm's crossings on, a stripe is disabled where it reaches into the
// entry crossing: not wholly on the roundabout's side of its inner line, yet
// partly on the roundabout's side of its outer line. The crossing's inner
// line stands 6.5 m back from the yield point and its outer line 3 m further
// out, at 9.5 m; of the stripes at 10, 8, 6 and 4 m only the one at 8 m
// (stripe 1) reaches into it.
TEST_F(CrossingsStripesTest, StripesReachingIntoTheEntryCrossingAreDisabled) {
  JunctionArm* arm = Calculated();
  arm->Flags |= 0x8;
  arm->Entry.Crossing.Type = 1;
  arm->Entry.Crossing.Offset = 6.5 * m_;
  arm->Entry.Crossing.Width = 3 * m_;
  ASSERT_TRUE(CalculateArmCrossings(junction_.get(), arm, false));
  ASSERT_TRUE(sPLine::IsALine(&arm->Entry.Crossing.OuterLine));
  EXPECT_NEAR(BackFromYield(arm, arm->Entry.Crossing.OuterLine.FirstVertex->Point), 9.5 * m_, 1e-3 * m_);
  JunctionArmStripeSet& set = arm->SpeedStriping;
  set.Flags = kStripesUniform;
  set.OuterOffset = 10 * m_;
  set.OuterSpacing = 2 * m_;
  set.InnerSpacing = 1 * m_;
  set.InnerOffset = 3 * m_;
  ASSERT_TRUE(CalculateArmStripes(junction_.get(), arm, &set, nullptr));
  ASSERT_EQ(JunctionArmStripeSet::UsedStripes(&set), 4);
  EXPECT_EQ(set.StripeDisabledMap0, 0x2);
  EXPECT_EQ(set.StripeDisabledMap1, 0);
  // Without the arm's crossings no stripe is disabled.
  arm->Flags &= ~0x8;
  ASSERT_TRUE(CalculateArmStripes(junction_.get(), arm, &set, nullptr));
  EXPECT_EQ(set.StripeDisabledMap0, 0);
}

// Stripes 12 m to 2 m back from the yield point, 0.5 m apart at the yield
// point and 2 m at the far end: S = 10 - 0.5 - 2 = 7.5 m, and of the counts
// 3 to 14 the progression n x 0.5 + n (n - 1) / 2 x 1.5 / (n - 1) = 1.25 n
// fits S exactly at N = 6, so g = (6 x 2 - 7.5) / 21 = 3/14 m. The second
// stripe stands the full 2 m in; from the third on each gap is 2 m less g
// times one fewer than the stripes made (2 - g, 2 - 2g, ... 2 - 6g), six
// times, and then the 0.5 m of the inner spacing.
TEST_F(CrossingsStripesTest, ProgressiveStripesCloseUpTowardsTheYieldPoint) {
  JunctionArm* arm = Calculated();
  JunctionArmStripeSet& set = arm->RumbleStrip;
  set.Flags = 0;
  set.OuterOffset = 12 * m_;
  set.InnerOffset = 2 * m_;
  set.OuterSpacing = 2 * m_;
  set.InnerSpacing = 0.5 * m_;
  ASSERT_TRUE(CalculateArmStripes(junction_.get(), arm, &set, nullptr));
  EXPECT_NEAR(set.Length, 10 * m_, 1e-9 * m_);
  // In fourteenths of a metre: 168, 140, 115, 93, 74, 58, 45, 35, 28.
  const double expected[] = {168, 140, 115, 93, 74, 58, 45, 35, 28};
  ASSERT_EQ(JunctionArmStripeSet::UsedStripes(&set), 9);
  for (int32_t i = 0; i < 9; ++i)
    EXPECT_NEAR(BackFromYield(arm, set.Stripes[i].FirstVertex->Point), expected[i] / 14 * m_, 1e-3 * m_) << i;
}

TEST_F(CrossingsStripesTest, RepeatedVerticesMoveNoStripe) {
  // A closing progression, and even stripes.
  struct Row {
    const char* name;
    int32_t flags;
    double inner, outer, innerSpacing, outerSpacing;  // metres
  } rows[] = {
      {"closing up", 0, 1, 25, 0.5, 2},
      {"even", kStripesUniform, 1, 11, 2, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    JunctionArm* arm = Calculated();
    JunctionArmStripeSet& set = arm->SpeedStriping;
    set.Flags = row.flags;
    set.InnerOffset = row.inner * m_;
    set.OuterOffset = row.outer * m_;
    set.InnerSpacing = row.innerSpacing * m_;
    set.OuterSpacing = row.outerSpacing * m_;
    ASSERT_TRUE(CalculateArmStripes(junction_.get(), arm, &set, nullptr));
    const int32_t used = JunctionArmStripeSet::UsedStripes(&set);
    ASSERT_GT(used, 5);
    std::vector<sPoint> starts, ends;
    for (int32_t i = 0; i < used; ++i) {
      starts.push_back(set.Stripes[i].FirstVertex->Point);
      ends.push_back(set.Stripes[i].LastVertex->Point);
    }
    // Every vertex of both definition lines twice: segments of no length
    // between every pair, and at both ends.
    for (sPLine* line :
         {&arm->Entry.CalculatedLines.InnerDefinitionLine, &arm->Entry.CalculatedLines.OuterDefinitionLine}) {
      std::vector<sPoint> points;
      for (const sPLineVertex* v = line->FirstVertex; v; v = v->Next) points.push_back(v->Point);
      sPLine::Drop(line);
      for (const sPoint& p : points)
        for (int32_t k = 0; k < 2; ++k) line->Add(p.x, p.y, p.z);
    }
    ASSERT_TRUE(CalculateArmStripes(junction_.get(), arm, &set, nullptr));
    ASSERT_EQ(JunctionArmStripeSet::UsedStripes(&set), used);
    for (int32_t i = 0; i < used; ++i) {
      EXPECT_NEAR(Distance2D(&set.Stripes[i].FirstVertex->Point, &starts[i]), 0.0, 1e-6 * m_) << i;
      EXPECT_NEAR(Distance2D(&set.Stripes[i].LastVertex->Point, &ends[i]), 0.0, 1e-6 * m_) << i;
    }
  }
}

TEST_F(CrossingsStripesTest, NoMoreThan64Stripes) {
  JunctionArm* arm = Calculated();
  for (int32_t flags : {0, kStripesUniform}) {
    JunctionArmStripeSet& set = arm->RumbleStrip;
    set.Flags = flags;
    set.InnerOffset = 0;
    set.OuterOffset = 70 * m_;
    set.InnerSpacing = set.OuterSpacing = m_ / 3;
    ASSERT_TRUE(CalculateArmStripes(junction_.get(), arm, &set, nullptr));
    // 210 positions at even spacing; the progression closes up, but never
    // beyond the limit either.
    if (flags == kStripesUniform)
      EXPECT_EQ(JunctionArmStripeSet::UsedStripes(&set), kArmStripes);
    else
      EXPECT_GT(JunctionArmStripeSet::UsedStripes(&set), 32);
    EXPECT_TRUE(sPLine::IsEmpty(&set.Stripes[kArmStripes - 1]) || flags == kStripesUniform);
  }
  // An offset far beyond the arm lays nothing and ends at once.
  arm->RumbleStrip.OuterOffset = 1e15 * m_;
  ASSERT_TRUE(CalculateArmStripes(junction_.get(), arm, &arm->RumbleStrip, nullptr));
  EXPECT_EQ(JunctionArmStripeSet::UsedStripes(&arm->RumbleStrip), 0);
}

TEST_F(CrossingsStripesTest, AnExitCrossingFollowingTheEntryKeepsItsOwnRecord) {
  JunctionArm* arm = Calculated();
  arm->Flags |= 0x8;
  arm->Entry.Crossing.Type = 1;
  arm->Entry.Crossing.Offset = 6 * m_;
  arm->Entry.Crossing.Width = 3 * m_;
  arm->Exit.Crossing.Type = kCrossingFollowsEntry;
  arm->Exit.Crossing.Offset = 1 * m_;  // its own value, kept
  arm->Exit.Crossing.Width = 0;
  ASSERT_TRUE(CalculateArmCrossings(junction_.get(), arm, false));
  ASSERT_TRUE(sPLine::IsALine(&arm->Entry.Crossing.InnerLine));
  ASSERT_TRUE(sPLine::IsALine(&arm->Exit.Crossing.InnerLine));
  ASSERT_TRUE(sPLine::IsALine(&arm->Exit.Crossing.OuterLine));
  EXPECT_EQ(arm->Exit.Crossing.Type, kCrossingFollowsEntry);
  EXPECT_EQ(arm->Exit.Crossing.Offset, 1 * m_);
  EXPECT_EQ(arm->Exit.Crossing.Width, 0);
  // The exit crossing lies as far back from its yield point as the entry's:
  // both sides of this arm are alike.
  auto back = [&](JunctionArmSideValues* side, int32_t which) {
    sPLine inner;
    GetInnerDefinitionLine(junction_.get(), arm, which, &inner);
    double along = 0;
    MinDistanceTosPLine(&inner, &side->Crossing.InnerLine.FirstVertex->Point, nullptr, nullptr, nullptr, &along,
                        nullptr);
    const double result = sPLineLength(&inner, nullptr) - along;
    sPLine::Drop(&inner);
    return result;
  };
  EXPECT_NEAR(back(&arm->Entry, 0), 6 * m_, 1e-3 * m_);
  EXPECT_NEAR(back(&arm->Exit, 1), 6 * m_, 1e-3 * m_);
  EXPECT_EQ(CountWarnings(junction_.get(), kTestCrossingEntry), 0);
  // Moving the entry crossing moves the exit crossing with it.
  arm->Entry.Crossing.Offset = 9 * m_;
  ASSERT_TRUE(CalculateArmCrossings(junction_.get(), arm, false));
  EXPECT_NEAR(back(&arm->Exit, 1), 9 * m_, 1e-3 * m_);
}

// An exit crossing flagged to turn is built at its entry crossing's
// direction turned by half a turn, not square to its own inner line, and
// its angle is set to 0.
TEST_F(CrossingsStripesTest, AnExitCrossingTurnedByHalfATurnRunsAgainstTheEntryCrossing) {
  JunctionArm* arm = Calculated();
  arm->Entry.Crossing.Type = arm->Exit.Crossing.Type = 1;
  arm->Entry.Crossing.Offset = arm->Exit.Crossing.Offset = 6 * m_;
  arm->Entry.Crossing.Width = arm->Exit.Crossing.Width = 3 * m_;
  arm->Entry.Crossing.Angle = 0;
  arm->Exit.Crossing.Angle = 0.3;
  arm->Exit.Crossing.Flags = kCrossingReversed;
  // The exit's lines turned 5 degrees about its yield point, so that they
  // no longer run parallel to the entry's.
  const sPoint pivot = arm->Exit.IntersectPoints.PointA;
  const double turn = 5 * kPi / 180;
  for (sPLine* line : {&arm->Exit.CalculatedLines.InnerDefinitionLine, &arm->Exit.CalculatedLines.OuterDefinitionLine})
    for (sPLineVertex* v = line->FirstVertex; v; v = v->Next) {
      const double x = v->x - pivot.x, y = v->y - pivot.y;
      v->x = pivot.x + x * std::cos(turn) - y * std::sin(turn);
      v->y = pivot.y + x * std::sin(turn) + y * std::cos(turn);
    }
  ASSERT_TRUE(CalculateArmCrossings(junction_.get(), arm, false));
  const sPLine& entry = arm->Entry.Crossing.InnerLine;
  const sPLine& exit = arm->Exit.Crossing.InnerLine;
  ASSERT_TRUE(sPLine::IsALine(&entry));
  ASSERT_TRUE(sPLine::IsALine(&exit));
  EXPECT_EQ(arm->Exit.Crossing.Angle, 0);
  // The entry crossing runs at its own direction (its angle is 0); the exit
  // crossing at that direction plus 180 degrees.
  const double entryDirection = CalcAngle(&entry.FirstVertex->Point, &entry.LastVertex->Point);
  const double exitDirection = CalcAngle(&exit.FirstVertex->Point, &exit.LastVertex->Point);
  EXPECT_NEAR(std::remainder(exitDirection - (entryDirection + kPi), 2 * kPi), 0, 1e-9);
  // Unflagged, it stands square to its own inner line instead: 5 degrees
  // round from there.
  arm->Exit.Crossing.Flags = 0;
  ASSERT_TRUE(CalculateArmCrossings(junction_.get(), arm, false));
  ASSERT_TRUE(sPLine::IsALine(&exit));
  const double ownDirection = CalcAngle(&exit.FirstVertex->Point, &exit.LastVertex->Point);
  EXPECT_NEAR(std::fabs(std::remainder(ownDirection - (entryDirection + kPi), 2 * kPi)), turn, 1e-6);
}

TEST_F(CrossingsStripesTest, ACrossingThatCannotBeBuiltIsReported) {
  const struct {
    const char* name;
    double entryWidth, exitWidth;
    int32_t entryWarnings, exitWarnings;
  } cases[] = {
      {"no entry width", 0, 3, 1, 0},
      {"no exit width", 3, 0, 0, 1},
      {"both built", 3, 3, 0, 0},
  };
  for (const auto& c : cases) {
    JunctionArm* arm = Calculated();
    arm->Entry.Crossing.Type = arm->Exit.Crossing.Type = 1;
    arm->Entry.Crossing.Offset = arm->Exit.Crossing.Offset = 6 * m_;
    arm->Entry.Crossing.Width = c.entryWidth * m_;
    arm->Exit.Crossing.Width = c.exitWidth * m_;
    ASSERT_TRUE(CalculateArmCrossings(junction_.get(), arm, false)) << c.name;
    EXPECT_EQ(CountWarnings(junction_.get(), kTestCrossingEntry), c.entryWarnings) << c.name;
    EXPECT_EQ(CountWarnings(junction_.get(), kTestCrossingExit), c.exitWarnings) << c.name;
  }
}

TEST_F(CrossingsStripesTest, R1IsTheArcTheEntryAllowsOrNone) {
  JunctionArm* arm = Calculated();
  junction_->FastestLine.StartDistanceFromIntersect = 20 * m_;
  ASSERT_TRUE(CalculateArmR1Max(junction_.get(), arm));
  const JunctionArmIntersectPoints& p = arm->Entry.IntersectPoints;
  // The circle runs through its start and end and touches the island
  // circle (15 m: the island without its apron, no island offset) from
  // outside.
  EXPECT_GT(p.Radius, 0);
  EXPECT_NEAR(Distance2D(&p.Centre, &p.ArcStart), p.Radius, 1e-6 * m_);
  EXPECT_NEAR(Distance2D(&p.Centre, &p.ArcEnd), p.Radius, 1e-6 * m_);
  EXPECT_NEAR(Distance2D(&p.Centre, &junction_->Location), p.Radius + 15 * m_, 1e-3 * m_);
  EXPECT_NEAR(p.RadiusSpeed, DesignSpeedFromRadius(p.Radius / m_, 0) * 1e-6, 1e-9);
  // Its start lies 20 m back from the yield point along the entry.
  EXPECT_NEAR(BackFromYield(arm, p.ArcStart), 20 * m_, 0.5 * m_);
  // A start beyond the entry's yield point: no R1.
  double along = 0;
  MinDistanceTosPLine(&arm->AdjustedAlignment, &p.PointA, nullptr, nullptr, nullptr, &along, nullptr);
  junction_->FastestLine.StartDistanceFromIntersect = along + m_;
  EXPECT_FALSE(CalculateArmR1Max(junction_.get(), arm));
  EXPECT_EQ(p.Radius, 0);
}

// The limit line Q of R1 is the entry's outer line offset as it stands:
// sharp corners stay sharp, an offset below 0 counts as 0 and the inside
// kerb setting moves the whole line back by the kerb offset. The outer line
// is laid by hand: (100, 8) to (30, 8), the vertex nearest PointA, then a
// right turn of 45 degrees to (20, 18) and a left one to (5, 18); an offset
// of d to its left puts the corners d tan 22.5 degrees back along the legs.
TEST_F(CrossingsStripesTest, TheR1LimitLineIsTheOuterLineOffsetWithItsCornersKept) {
  struct Case {
    const char* name;
    double offset;      // StartOffset and EntryOffset, metres
    int32_t type;       // CalculationType
    double kerb;        // the junction's CurbOffset, metres
    double expected;    // the distance of Q from the outer line, metres
  };
  const double t = std::tan(std::numbers::pi / 8);
  for (const Case& c : {Case{"offset 1 m", 1, 0, 0.5, 1}, Case{"offsets below 0", -1, 0, 0.5, 0},
                        Case{"from the kerb", 1, 0x8, 0.4, 0.6}}) {
    JunctionArm* arm = Calculated();
    junction_->FastestLine.StartOffset = junction_->FastestLine.EntryOffset = c.offset * m_;
    junction_->FastestLine.CalculationType = c.type;
    junction_->CurbOffset = c.kerb * m_;
    sPLine& outer = arm->Entry.CalculatedLines.OuterDefinitionLine;
    DropsPLineVertexList(&outer);
    for (const sPoint& p : {sPoint{100 * m_, 8 * m_, 0}, sPoint{30 * m_, 8 * m_, 0}, sPoint{20 * m_, 18 * m_, 0},
                            sPoint{5 * m_, 18 * m_, 0}})
      sPLine::Add(&outer, &p);
    // (30, 8) is the vertex nearest PointA.
    const sPoint& a = arm->Entry.IntersectPoints.PointA;
    ASSERT_LT(Distance2D(&a, &outer.FirstVertex->Next->Point), Distance2D(&a, &outer.LastVertex->Previous->Point));
    junction_->DiagnosticSwitches = 0x40000000 | kDiagnosticKeepLines;
    ClearDiagnosticLines(junction_.get());
    CalculateArmR1Max(junction_.get(), arm);
    const double d = c.expected;
    const sPoint want[] = {{100, 8 - d, 0}, {30 - d * t, 8 - d, 0}, {20 - d * t, 18 - d, 0}, {5, 18 - d, 0}};
    const sPLine& q = junction_->DiagnosticLines[1];
    ASSERT_EQ(sPLine::Vertexes(&q), 4) << c.name;
    int32_t i = 0;
    for (const sPLineVertex* v = q.FirstVertex; v; v = v->Next, ++i) {
      EXPECT_NEAR(v->x, want[i].x * m_, 1e-6 * m_) << c.name << " " << i;
      EXPECT_NEAR(v->y, want[i].y * m_, 1e-6 * m_) << c.name << " " << i;
      EXPECT_EQ(v->Bulge, 0.0) << c.name << " " << i;
    }
  }
}

}  // namespace

namespace {

// The recalculation makes the entry's inner definition line once for the
// crossings and both stripe sets of an arm: given it, they are what they are
// when each makes its own; given another line, they follow that one.
TEST_F(CrossingsStripesTest, CrossingsAndStripesFromTheEntryInnerLineGivenAreThoseMadeWithout) {
  JunctionArm* arm = Calculated();
  arm->Flags |= 0x8;
  arm->Entry.Crossing.Type = arm->Exit.Crossing.Type = 1;
  arm->Entry.Crossing.Offset = arm->Exit.Crossing.Offset = 6 * m_;
  arm->Entry.Crossing.Width = arm->Exit.Crossing.Width = 3 * m_;
  arm->RumbleStrip.OuterOffset = 30 * m_;
  auto points = [](const sPLine& line) {
    std::vector<double> xy;
    for (const sPLineVertex* v = line.FirstVertex; v; v = v->Next) {
      xy.push_back(v->x);
      xy.push_back(v->y);
    }
    return xy;
  };
  auto build = [&](const sPLine* inner) {
    const JunctionArmStripeSet settings = arm->RumbleStrip;
    EXPECT_TRUE(CalculateArmCrossings(junction_.get(), arm, false, inner));
    EXPECT_TRUE(CalculateArmStripes(junction_.get(), arm, &arm->RumbleStrip, nullptr, inner));
    std::vector<std::vector<double>> lines = {points(arm->Entry.Crossing.InnerLine),
                                              points(arm->Entry.Crossing.OuterLine),
                                              points(arm->Exit.Crossing.InnerLine)};
    for (const sPLine& stripe : arm->RumbleStrip.Stripes) lines.push_back(points(stripe));
    // The next build settles the spacings and offsets from the same values.
    for (sPLine& stripe : arm->RumbleStrip.Stripes) sPLine::Drop(&stripe);
    std::memcpy(static_cast<void*>(&arm->RumbleStrip), &settings, sizeof settings);
    return lines;
  };
  const auto without = build(nullptr);
  ASSERT_FALSE(without[0].empty());
  ASSERT_FALSE(without[3].empty());
  sPLine inner{};
  GetInnerDefinitionLine(junction_.get(), arm, 0, &inner);
  EXPECT_EQ(build(&inner), without);
  for (sPLineVertex* v = inner.FirstVertex; v; v = v->Next) v->x += 0.5 * m_;
  EXPECT_NE(build(&inner), without);
  sPLine::Drop(&inner);
}

}  // namespace
