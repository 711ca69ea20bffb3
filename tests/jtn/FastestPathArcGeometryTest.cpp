// The radii the fastest-path measurement and its check report, against a
// path whose curves are known: three arcs of 30 m, 15 m and 45 m joined by
// straights, the first split line across the straight after the first arc
// and the second across the straight after the second. Each movement's arc
// must be the one of its own stretch, at the middle of its span, about the
// arc's own centre.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "DrawingSettings.h"
#include "EngineFixture.h"
#include "JunctionBuilder.h"
#include "PathBuilder.h"
#include "RoundaboutSteps.h"
#include "Units.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Units.h"
#include "dwg/DWG_Drawing.h"
#include "jtn/JTN_ArmOrder.h"
#include "jtn/JTN_FastestPaths.h"
#include "jtn/JTN_Validate.h"

namespace {

using testing_support::EngineTest;
using testing_support::JunctionBuilder;
using testing_support::OwnedJunction;
using testing_support::PathDrawing;

constexpr double kPi = std::numbers::pi;

// One arc of the path: where it starts on the path, its radius and centre.
struct KnownArc {
  double Radius;
  sPoint Start;    // the arc's first point
  double Heading;  // the path's direction there
  sPoint Centre;
};

// The point an arc length along a left-turning arc.
sPoint AlongArc(const KnownArc& arc, double length) {
  const double turned = arc.Heading + length / arc.Radius;
  return sPoint{arc.Centre.x + arc.Radius * std::sin(turned), arc.Centre.y - arc.Radius * std::cos(turned), 0};
}

class FastestPathArcGeometryTest : public EngineTest {
 protected:
  static constexpr double kStraight = 20.0;  // metres of each straight
  static constexpr double kArcLength = 20.0;  // metres of each arc
  static constexpr double kSpan = 10.0;       // the radius-calculation length

  void SetUp() override {
    EngineTest::SetUp();
    drawing_ = std::make_unique<PathDrawing>();
    drawing_->Settings()->ReportingUnits = FindUnitFromAbreviation(kUnitLength, u"m");
    junction_ = JunctionBuilder(drawing_->Settings()).Arms({0, 90, 180, 270}).Build();
    ASSERT_TRUE(junction_);
    junction_->HostData.DBUToDUFactorDistance = 1;
    junction_->HostData.DrawingSettings = drawing_->Settings();
    // The arms' directions, which a calculation would set.
    for (int32_t i = 0; i < GetArmCount(junction_.get()); ++i) junction_->ArmTable[i].Arm->ArmAngle = i * kPi / 2;
    standard_ = roundabout_steps::AttachBlankStandard(junction_.get());
    m_ = CorvaldCadEntity::_1m(junction_.get());
    BuildPath(&record_.Path);
  }
  void TearDown() override {
    sPLine::Drop(&record_.Path);
    junction_.reset();
    standard_.reset();
    drawing_.reset();
    EngineTest::TearDown();
  }

  // Straight, arc of 30 m, straight (split 1 at its middle), arc of 15 m,
  // straight (split 2 at its middle), arc of 45 m, straight; every arc turns
  // left, as bulges so its points lie on the circle.
  void BuildPath(sPLine* path) {
    arcs_.clear();
    const double radii[] = {30.0, 15.0, 45.0};
    double x = 0, y = 0, heading = 0;
    auto straight = [&](double length) {
      sPLine::Add(path, x * m_, y * m_);
      x += length * std::cos(heading);
      y += length * std::sin(heading);
    };
    auto arc = [&](double radius) {
      const double sweep = kArcLength / radius;
      sPLine::Add(path, x * m_, y * m_, 0.0, std::tan(sweep / 4));
      KnownArc known{radius * m_, sPoint{x * m_, y * m_, 0}, heading,
                     sPoint{(x - radius * std::sin(heading)) * m_, (y + radius * std::cos(heading)) * m_, 0}};
      arcs_.push_back(known);
      const sPoint end = AlongArc(known, kArcLength * m_);
      x = end.x / m_;
      y = end.y / m_;
      heading += sweep;
    };
    // A split line across the path at the middle of the straight about to
    // be drawn: PointA 2 m to the left, PointB 2 m to the right.
    auto split = [&](JunctionArmIntersectPoints* points) {
      const double mx = x + kStraight / 2 * std::cos(heading), my = y + kStraight / 2 * std::sin(heading);
      points->PointA = sPoint{(mx - 2 * std::sin(heading)) * m_, (my + 2 * std::cos(heading)) * m_, 0};
      points->PointB = sPoint{(mx + 2 * std::sin(heading)) * m_, (my - 2 * std::cos(heading)) * m_, 0};
    };
    straight(kStraight);
    arc(radii[0]);
    split(&entrySplit_);
    straight(kStraight);
    arc(radii[1]);
    split(&exitSplit_);
    straight(kStraight);
    arc(radii[2]);
    straight(kStraight);
    sPLine::Add(path, x * m_, y * m_);
  }

  // The arm whose exit lies the given sweep on from the first arm, its exit
  // split line set to the path's second split line.
  int32_t ExitAt(double degrees) {
    JunctionArm* entry = junction_->ArmTable[0].Arm;
    entry->Entry.IntersectPoints.PointA = entrySplit_.PointA;
    entry->Entry.IntersectPoints.PointB = entrySplit_.PointB;
    std::string seen;
    for (int32_t i = 0; i < GetArmCount(junction_.get()); ++i) {
      JunctionArm* exit = junction_->ArmTable[i].Arm;
      double sweep = 0;
      CompareArmAngle(junction_.get(), entry, exit, &sweep);
      seen += " " + std::to_string(sweep * 180 / kPi);
      if (exit != entry && std::fabs(sweep - degrees * kPi / 180) < 1e-6) {
        exit->Exit.IntersectPoints.PointA = exitSplit_.PointA;
        exit->Exit.IntersectPoints.PointB = exitSplit_.PointB;
        return i;
      }
    }
    ADD_FAILURE() << "no exit " << degrees << " degrees on; the arms lie" << seen;
    return -1;
  }

  // Each found slot's radius, middle point and centre are those of the
  // expected arc: the middle lies half the span along it from its start.
  void ExpectArc(const JunctionArmPathRadius& slot, const KnownArc& arc, const char* what) {
    SCOPED_TRACE(what);
    ASSERT_TRUE(slot.Active);
    EXPECT_NEAR(slot.Radius, arc.Radius, 1e-6 * m_);
    const sPoint middle = AlongArc(arc, kSpan / 2 * m_);
    EXPECT_NEAR(slot.Point.x, middle.x, 1e-6 * m_);
    EXPECT_NEAR(slot.Point.y, middle.y, 1e-6 * m_);
    EXPECT_NEAR(slot.Centre.x, arc.Centre.x, 1e-6 * m_);
    EXPECT_NEAR(slot.Centre.y, arc.Centre.y, 1e-6 * m_);
  }

  std::unique_ptr<PathDrawing> drawing_;
  OwnedJunction junction_;
  roundabout_steps::OwnedStandard standard_;
  double m_ = 1;
  JunctionArmFastestLineMinRadius record_{};
  JunctionArmIntersectPoints entrySplit_{}, exitSplit_{};
  std::vector<KnownArc> arcs_;
};

TEST_F(FastestPathArcGeometryTest, EachMovementMeasuresTheArcOfItsOwnStretch) {
  ASSERT_EQ(arcs_.size(), 3u);
  const KnownArc& entry = arcs_[0];       // 30 m, before the first split
  const KnownArc& circulating = arcs_[1]; // 15 m, between the splits
  const KnownArc& exit = arcs_[2];        // 45 m, after the second split
  struct Case {
    const char* name;
    double sweep;
    // The arc each kind 1-5 must find, or none.
    const KnownArc* kinds[6];
  } cases[] = {
      {"a through movement: entry, circulating and exit", 180, {nullptr, &entry, &circulating, &exit, nullptr, nullptr}},
      {"a 270 degree turn: its circulating stretch as kind 4", 270, {nullptr, &entry, nullptr, &exit, &circulating, nullptr}},
      {"a 90 degree turn: the whole path's tightest as kind 5", 90, {nullptr, &entry, nullptr, &exit, nullptr, &circulating}},
  };
  JunctionArm* arm = junction_->ArmTable[0].Arm;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t exitArm = ExitAt(c.sweep);
    ASSERT_GE(exitArm, 0);
    JunctionArmPathRadius work[kArmPathRecords] = {};
    for (JunctionArmPathRadius& slot : work) slot.Active = 1;
    for (JunctionArmPathRadius& slot : work) slot.CalcCentre = 1;
    ASSERT_TRUE(CalculateFastestPathArc(junction_.get(), arm, &record_, exitArm, kSpan * m_, work));
    EXPECT_FALSE(work[0].Active);
    for (int32_t k = 1; k <= 5; ++k) {
      SCOPED_TRACE(k);
      if (!c.kinds[k]) {
        EXPECT_FALSE(work[k].Active);
        continue;
      }
      ExpectArc(work[k], *c.kinds[k], "the kind's arc");
      // The label point: the span from the arc's middle towards its centre.
      const double r = c.kinds[k]->Radius;
      const sPoint& p = work[k].Point;
      const sPoint& o = c.kinds[k]->Centre;
      EXPECT_NEAR(work[k].DisplayCentre.x, p.x + (o.x - p.x) * kSpan * m_ / r, 1e-6 * m_);
      EXPECT_NEAR(work[k].DisplayCentre.y, p.y + (o.y - p.y) * kSpan * m_ / r, 1e-6 * m_);
      const double speed = FastestPathSpeedFromRadius(junction_.get(), r);
      EXPECT_NEAR(work[k].Speed, speed, 1e-9 * speed);
    }
  }
}

TEST_F(FastestPathArcGeometryTest, ASplitThePathDoesNotCrossLeavesItsKindsUnmeasured) {
  JunctionArm* arm = junction_->ArmTable[0].Arm;
  const int32_t exitArm = ExitAt(180);
  ASSERT_GE(exitArm, 0);
  // The exit split line moved 100 m aside: the path never crosses it.
  JunctionArm* exit = junction_->ArmTable[exitArm].Arm;
  exit->Exit.IntersectPoints.PointA.x += 100 * m_;
  exit->Exit.IntersectPoints.PointB.x += 100 * m_;
  JunctionArmPathRadius work[kArmPathRecords] = {};
  for (JunctionArmPathRadius& slot : work) slot.Active = 1;
  ASSERT_TRUE(CalculateFastestPathArc(junction_.get(), arm, &record_, exitArm, kSpan * m_, work));
  // The entry radius is still the first arc's; the circulating and exit
  // stretches are not guessed as the rest of the path.
  ExpectArc(work[1], arcs_[0], "entry");
  EXPECT_FALSE(work[2].Active);
  EXPECT_FALSE(work[3].Active);
}

TEST_F(FastestPathArcGeometryTest, TheCheckReportsEachMovementsRadiusInMetresAtItsArc) {
  JunctionArm* arm = junction_->ArmTable[0].Arm;
  // The arm's one fastest line is the known path.
  JunctionArmFastestLineMinRadius& record = arm->FastestLines[0];
  BuildPath(&record.Path);
  record.ExitArm = ExitAt(180);
  ASSERT_GE(record.ExitArm, 0);
  junction_->FastestLine.RadiusCalculationLength = kSpan * m_;
  // Minimum radii a metre above each arc's: stored micrometres.
  DesignStandard_JunctionVehiclePaths& limits = standard_->VehiclePaths;
  limits.EntryTurnRadius = DesignStandardsValue{kValueMinimumSet, 31000000, 0, 0};
  limits.Turn180Radius = DesignStandardsValue{kValueMinimumSet, 16000000, 0, 0};
  limits.ExitTurnRadius = DesignStandardsValue{kValueMinimumSet, 46000000, 0, 0};
  EXPECT_TRUE(CheckFastestPaths(junction_.get(), standard_.get()));
  sPLine::Drop(&record.Path);
  struct Expected {
    int16_t test;
    const KnownArc* arc;
    double metres, limit;
  } expected[] = {{110, &arcs_[0], 30, 31}, {111, &arcs_[2], 45, 46}, {113, &arcs_[1], 15, 16}};
  int32_t seen = 0;
  for (const void* item = junction_->Warnings.Head; item; item = HeaderOf(item)->Next) {
    const auto* w = static_cast<const WarningSymbol*>(item);
    ++seen;
    const Expected* e = nullptr;
    for (const Expected& candidate : expected)
      if (candidate.test == w->TestID) e = &candidate;
    ASSERT_NE(e, nullptr) << w->TestID;
    SCOPED_TRACE(w->TestID);
    EXPECT_EQ(w->Type, 30);
    EXPECT_EQ(w->MinMax, -1);
    EXPECT_NEAR(w->ActualValue, e->metres, 1e-9);
    EXPECT_NEAR(w->TestValue, e->limit, 1e-9);
    const sPoint middle = AlongArc(*e->arc, kSpan / 2 * m_);
    EXPECT_NEAR(w->Location.x, middle.x, 1e-6 * m_);
    EXPECT_NEAR(w->Location.y, middle.y, 1e-6 * m_);
  }
  // In the order of the check: entry, exit, circulating.
  EXPECT_EQ(seen, 3);
  const auto* first = static_cast<const WarningSymbol*>(junction_->Warnings.Head);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->TestID, 110);
  const auto* second = static_cast<const WarningSymbol*>(first->Header.Next);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->TestID, 111);
}

}  // namespace
