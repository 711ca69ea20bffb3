// The fastest-path arcs of a calculated roundabout (which kinds each
// movement measures and over which stretch), the fastest-path checks against
// the standard's radius and speed limits, and the design-vehicle checks.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "DrawingSettings.h"
#include "EngineFixture.h"
#include "PathBuilder.h"
#include "RoundaboutSteps.h"
#include "Units.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Units.h"
#include "dwg/DWG_Drawing.h"
#include "jtn/JTN_ArmOrder.h"
#include "jtn/JTN_CalcHelpers.h"
#include "jtn/JTN_Calculate.h"
#include "jtn/JTN_FastestPaths.h"
#include "jtn/JTN_Utility.h"
#include "jtn/JTN_Validate.h"

namespace {

using testing_support::EngineTest;
using testing_support::JunctionBuilder;
using testing_support::OwnedJunction;
using testing_support::PathDrawing;

constexpr double kDegree = std::numbers::pi / 180;

std::u16string Text(const sChar* text) {
  const char16_t* chars = sCharPtr(text);
  return chars ? chars : u"";
}

// Which kinds a work table holds, as a set.
std::set<int32_t> Found(const JunctionArmPathRadius* work) {
  std::set<int32_t> kinds;
  for (int32_t k = 0; k < kArmPathRecords; ++k)
    if (work[k].Active) kinds.insert(k);
  return kinds;
}

std::vector<const WarningSymbol*> Warnings(const Junction* junction) {
  std::vector<const WarningSymbol*> out;
  for (const void* item = junction->Warnings.Head; item; item = HeaderOf(item)->Next)
    out.push_back(static_cast<const WarningSymbol*>(item));
  return out;
}

class FastestPathChecksTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    drawing_ = std::make_unique<PathDrawing>();
    drawing_->Settings()->ReportingUnits = FindUnitFromAbreviation(kUnitLength, u"m");
  }
  void TearDown() override {
    junction_.reset();
    standard_.reset();
    drawing_.reset();
    EngineTest::TearDown();
  }
  // A calculated roundabout with arms in these directions.
  Junction* Calculated(std::vector<double> degrees) {
    junction_ = JunctionBuilder(drawing_->Settings()).Calculable().Arms(std::move(degrees)).Build();
    if (!junction_) return nullptr;
    standard_ = roundabout_steps::AttachBlankStandard(junction_.get());
    const double m = CorvaldCadEntity::_1m(junction_.get());
    junction_->FastestLine.StartDistanceFromIntersect = 20 * m;
    junction_->FastestLine.EndDistanceFromIntersect = 20 * m;
    junction_->FastestLine.RadiusCalculationLength = 10 * m;
    junction_->HostData.DrawingSettings = drawing_->Settings();
    EXPECT_EQ(RecalculateJunction(junction_.get(), 0), 1);
    return junction_.get();
  }
  // The sweep from the arm to the exit of the record, in degrees.
  double SweepDegrees(JunctionArm* arm, const JunctionArmFastestLineMinRadius& record) const {
    double sweep = 0;
    CompareArmAngle(junction_.get(), arm, junction_->ArmTable[record.ExitArm].Arm, &sweep);
    return sweep / kDegree;
  }
  void ClearWarnings() {
    while (junction_->Warnings.Head) {
      auto* symbol = static_cast<WarningSymbol*>(junction_->Warnings.Head);
      RemoveFromList(symbol);
      DropWarningSymbol(&symbol);
    }
  }
  // Parts of the tests below, on the calculated four-arm roundabout.
  void MovementKinds();
  void BadExits();
  void HeadUpArcs();
  void RadiusLimits();
  void LibraryUnits();

  std::unique_ptr<PathDrawing> drawing_;
  OwnedJunction junction_;
  roundabout_steps::OwnedStandard standard_;
};

// One calculation serves several checks: building the fastest paths is the
// slow part.
TEST_F(FastestPathChecksTest, ArcsOfEachMovementAndTheHeadUpRecords) {
  ASSERT_NE(Calculated({0, 90, 180, 270}), nullptr);
  {
    SCOPED_TRACE("each movement measures the kinds of its angle");
    MovementKinds();
  }
  {
    SCOPED_TRACE("the recalculation filled the head-up entry, circulating and exit arcs");
    HeadUpArcs();
  }
  {
    SCOPED_TRACE("nothing is measured for close arms or bad exits");
    BadExits();
  }
}

TEST_F(FastestPathChecksTest, RadiiAndSpeedsAgainstTheStandardsLimits) {
  ASSERT_NE(Calculated({0, 90, 180, 270}), nullptr);
  {
    SCOPED_TRACE("a radius below its minimum is reported without allowance");
    RadiusLimits();
  }
  {
    SCOPED_TRACE("the library length unit does not change the findings");
    LibraryUnits();
  }
}

// ---------------------------------------------------------------------------
// Arcs

void FastestPathChecksTest::MovementKinds() {
  Junction* junction = junction_.get();
  const double L = 10 * CorvaldCadEntity::_1m(junction);
  std::map<int32_t, std::set<int32_t>> expected = {
      {90, {1, 3, 5}}, {180, {1, 2, 3}}, {270, {1, 3, 4}}};
  int32_t measured = 0;
  for (int32_t i = 0; i < GetArmCount(junction); ++i) {
    JunctionArm* arm = junction->ArmTable[i].Arm;
    for (const JunctionArmFastestLineMinRadius& record : arm->FastestLines) {
      if (!sPLine::IsALine(&record.Path)) continue;
      const int32_t sweep = static_cast<int32_t>(std::lround(SweepDegrees(arm, record)));
      SCOPED_TRACE(std::to_string(i) + " to " + std::to_string(record.ExitArm) + ": " + std::to_string(sweep));
      ASSERT_TRUE(expected.count(sweep));
      JunctionArmPathRadius work[kArmPathRecords] = {};
      for (JunctionArmPathRadius& slot : work) slot.Active = 1;
      work[1].CalcCentre = 1;
      ASSERT_TRUE(CalculateFastestPathArc(junction, arm, &record, record.ExitArm, L, work));
      EXPECT_EQ(Found(work), expected[sweep]);
      for (int32_t k : expected[sweep]) {
        EXPECT_GT(work[k].Radius, 0) << k;
        EXPECT_NEAR(work[k].Speed, FastestPathSpeedFromRadius(junction, work[k].Radius), 1e-12) << k;
      }
      // The label point lies the radius-calculation length from the arc's
      // point towards its centre.
      EXPECT_NEAR(std::hypot(work[1].DisplayCentre.x - work[1].Point.x, work[1].DisplayCentre.y - work[1].Point.y),
                  L, 1e-6 * L);
      EXPECT_NEAR(std::hypot(work[1].DisplayCentre.x - work[1].Centre.x, work[1].DisplayCentre.y - work[1].Centre.y),
                  std::fabs(work[1].Radius - L), 1e-6 * L);
      // A kind not asked for stays unmeasured.
      JunctionArmPathRadius only[kArmPathRecords] = {};
      only[5].Active = 1;
      EXPECT_EQ(CalculateFastestPathArc(junction, arm, &record, record.ExitArm, L, only), sweep == 90);
      EXPECT_EQ(Found(only), sweep == 90 ? std::set<int32_t>{5} : std::set<int32_t>{});
      ++measured;
    }
  }
  EXPECT_EQ(measured, 12);
}

void FastestPathChecksTest::BadExits() {
  Junction* junction = junction_.get();
  const double L = 10 * CorvaldCadEntity::_1m(junction);
  JunctionArm* arm = junction->ArmTable[0].Arm;
  const JunctionArmFastestLineMinRadius& record = arm->FastestLines[0];
  ASSERT_TRUE(sPLine::IsALine(&record.Path));
  auto run = [&](int32_t exit) {
    JunctionArmPathRadius work[kArmPathRecords] = {};
    for (JunctionArmPathRadius& slot : work) slot.Active = 1;
    const bool found = CalculateFastestPathArc(junction, arm, &record, exit, L, work);
    EXPECT_TRUE(Found(work).empty() || found);
    return found;
  };
  EXPECT_FALSE(run(kJunctionMaxArms));
  EXPECT_FALSE(run(-1));
  EXPECT_FALSE(run(4));  // an empty table entry
  // The exit arm turned to 40 degrees on in the driving direction.
  JunctionArm* exit = junction->ArmTable[record.ExitArm].Arm;
  const double kept = exit->ArmAngle;
  exit->ArmAngle = arm->ArmAngle - 40 * kDegree;
  double sweep = 0;
  CompareArmAngle(junction, arm, exit, &sweep);
  if (std::fabs(sweep / kDegree - 40) > 1e-6) exit->ArmAngle = arm->ArmAngle + 40 * kDegree;
  CompareArmAngle(junction, arm, exit, &sweep);
  ASSERT_NEAR(sweep / kDegree, 40, 1e-6);
  EXPECT_FALSE(run(record.ExitArm));
  exit->ArmAngle = kept;
  EXPECT_TRUE(run(record.ExitArm));

  // Each band of angles includes its upper limit: 45 degrees measures
  // nothing, 135 degrees is still a 90 degree turn and 225 degrees still a
  // through movement; a billionth of a degree more moves to the next band.
  struct Band {
    double degrees;
    std::set<int32_t> kinds;
  };
  const Band bands[] = {{45, {}},           {45 + 1e-9, {1, 3, 5}}, {135, {1, 3, 5}},
                        {135 + 1e-9, {1, 2, 3}}, {225, {1, 2, 3}}, {225 + 1e-9, {1, 3, 4}}};
  const JunctionArmFastestLineMinRadius* through = nullptr;
  for (const JunctionArmFastestLineMinRadius& r : arm->FastestLines)
    if (!through && sPLine::IsALine(&r.Path) && std::lround(SweepDegrees(arm, r)) == 180) through = &r;
  ASSERT_NE(through, nullptr);
  JunctionArm* away = junction->ArmTable[through->ExitArm].Arm;
  const double awayAngle = away->ArmAngle;
  double base = 0;
  CompareArmAngle(junction, arm, away, &base);
  for (const Band& band : bands) {
    SCOPED_TRACE(band.degrees);
    const double want = band.degrees * kDegree;
    double sweep = 0;
    // Turn the exit arm so that the sweep becomes the band's angle, whichever
    // way round the driving direction runs.
    for (const double sign : {1.0, -1.0}) {
      away->ArmAngle = awayAngle + sign * (base - want);
      CompareArmAngle(junction, arm, away, &sweep);
      if (std::fabs(sweep - want) < 1e-12) break;
    }
    ASSERT_NEAR(sweep, want, 1e-12);
    JunctionArmPathRadius work[kArmPathRecords] = {};
    for (JunctionArmPathRadius& slot : work) slot.Active = 1;
    EXPECT_EQ(CalculateFastestPathArc(junction, arm, through, through->ExitArm, L, work), !band.kinds.empty());
    EXPECT_EQ(Found(work), band.kinds);
  }
  away->ArmAngle = awayAngle;
  JunctionArmPathRadius work[kArmPathRecords] = {};
  EXPECT_FALSE(CalculateFastestPathArc(nullptr, arm, &record, record.ExitArm, L, work));
  EXPECT_FALSE(CalculateFastestPathArc(junction, arm, &record, record.ExitArm, L, nullptr));
}

void FastestPathChecksTest::HeadUpArcs() {
  Junction* junction = junction_.get();
  const double L = junction->FastestLine.RadiusCalculationLength;
  for (int32_t i = 0; i < GetArmCount(junction); ++i) {
    SCOPED_TRACE(i);
    JunctionArm* arm = junction->ArmTable[i].Arm;
    const JunctionArmPathRadius* paths = arm->HUDValues.Paths;
    for (int32_t k = 1; k <= 3; ++k) {
      EXPECT_TRUE(paths[k].Active) << k;
      EXPECT_GT(paths[k].Radius, 0) << k;
      EXPECT_GT(paths[k].Speed, 0) << k;
    }
    EXPECT_FALSE(paths[0].Active);
    // The same radii from a separate fit over the through path's stretches.
    const JunctionArmFastestLineMinRadius* through = nullptr;
    for (const JunctionArmFastestLineMinRadius& record : arm->FastestLines)
      if (!through && sPLine::IsALine(&record.Path) && std::lround(SweepDegrees(arm, record)) == 180)
        through = &record;
    ASSERT_NE(through, nullptr);
    const JunctionArm* exit = junction->ArmTable[through->ExitArm].Arm;
    sPoint entryLine[2], exitLine[2];
    ASSERT_TRUE(GetFastestPathSplitLine(&arm->Entry.IntersectPoints, entryLine));
    ASSERT_TRUE(GetFastestPathSplitLine(&exit->Exit.IntersectPoints, exitLine));
    const sPLineVertex* entryNode =
        FindSegmentCrossingLine(&through->Path, &entryLine[0], &entryLine[1], nullptr, true, true);
    const sPLineVertex* exitNode =
        FindSegmentCrossingLine(&through->Path, &exitLine[0], &exitLine[1], nullptr, true, true);
    ASSERT_NE(entryNode, nullptr);
    ASSERT_NE(exitNode, nullptr);
    const std::tuple<int32_t, const sPLineVertex*, const sPLineVertex*> stretches[] = {
        {1, nullptr, entryNode}, {2, entryNode, exitNode}, {3, exitNode, nullptr}};
    for (const auto& [kind, from, to] : stretches) {
      double radius = 0;
      sPoint point{}, centre{};
      ASSERT_EQ(FindTightestArcOnPolyline(&through->Path, &radius, &point, &centre, L, from, to, 0, nullptr), 1);
      EXPECT_DOUBLE_EQ(paths[kind].Radius, radius) << kind;
    }
  }
}

TEST_F(FastestPathChecksTest, TheSplitLineIsLengthenedByHalfAtEachEnd) {
  JunctionArmIntersectPoints points{};
  points.PointA = sPoint{2, 0, 0};
  points.PointB = sPoint{6, 0, 0};
  sPoint line[2];
  ASSERT_TRUE(GetFastestPathSplitLine(&points, line));
  EXPECT_DOUBLE_EQ(line[0].x, 0);
  EXPECT_DOUBLE_EQ(line[1].x, 8);
  EXPECT_FALSE(GetFastestPathSplitLine(nullptr, line));
  EXPECT_FALSE(GetFastestPathSplitLine(&points, nullptr));
}

// ---------------------------------------------------------------------------
// Fastest-path checks

void FastestPathChecksTest::RadiusLimits() {
  Junction* junction = junction_.get();
  const double m = CorvaldCadEntity::_1m(junction);
  ASSERT_DOUBLE_EQ(junction->FastestLine.RadiusCalculationLength, 10 * m);
  JunctionArm* arm = junction->ArmTable[0].Arm;
  // The arm's entry radius as the check measures it: its first through path.
  JunctionArmPathRadius work[kPathArcSlots] = {};
  bool measured = false;
  for (const JunctionArmFastestLineMinRadius& record : arm->FastestLines) {
    if (measured || !sPLine::IsALine(&record.Path) || std::lround(SweepDegrees(arm, record)) != 180) continue;
    for (JunctionArmPathRadius& slot : work) slot.Active = 1;
    measured = CalculateFastestPathArc(junction, arm, &record, record.ExitArm, 10 * m, work);
  }
  ASSERT_TRUE(measured);
  ASSERT_TRUE(work[kPathArcCirculating].Active);
  const double r = work[kPathArcEntry].Radius;
  ASSERT_GT(r, 0);
  const double stored = r / CorvaldCadEntity::LengthScale(junction);  // micrometres
  auto entryWarnings = [&] {
    std::vector<const WarningSymbol*> found;
    for (const WarningSymbol* w : Warnings(junction))
      if (w->TestID == 110 && w->CustomID1 == arm->ArmIndex) found.push_back(w);
    return found;
  };
  DesignStandardsValue& limit = standard_->VehiclePaths.EntryTurnRadius;
  limit.ValueBits = kValueMinimumSet;
  limit.MinValue = static_cast<int32_t>(std::floor(stored));
  ClearWarnings();
  ASSERT_TRUE(CheckFastestPaths(junction, standard_.get()));
  EXPECT_TRUE(entryWarnings().empty());

  limit.MinValue = static_cast<int32_t>(std::ceil(stored)) + 1;  // a micrometre beyond
  ClearWarnings();
  ASSERT_TRUE(CheckFastestPaths(junction, standard_.get()));
  const std::vector<const WarningSymbol*> found = entryWarnings();
  ASSERT_EQ(found.size(), 1u);
  const WarningSymbol* w = found[0];
  EXPECT_EQ(w->Type, 30);
  EXPECT_EQ(w->MinMax, -1);
  EXPECT_NEAR(w->ActualValue, r / m, 1e-9);
  EXPECT_NEAR(w->TestValue, limit.MinValue / 1e6, 1e-9);
  EXPECT_DOUBLE_EQ(w->Location.x, work[kPathArcEntry].Point.x);
  EXPECT_DOUBLE_EQ(w->Location.y, work[kPathArcEntry].Point.y);
  char16_t name[kArmNameCapacity + 1] = {};
  GetJunctionArmName(arm, name, kArmNameCapacity + 1);
  EXPECT_EQ(Text(w->EntityName), name);
  EXPECT_EQ(Text(w->EntitySubName1), u"Entry");

  // A maximum: type 33 with MinMax 1.
  limit.ValueBits = kValueMaximumSet;
  limit.MaxValue = static_cast<int32_t>(std::floor(stored)) - 1;
  ClearWarnings();
  ASSERT_TRUE(CheckFastestPaths(junction, standard_.get()));
  ASSERT_EQ(entryWarnings().size(), 1u);
  EXPECT_EQ(entryWarnings()[0]->Type, 33);
  EXPECT_EQ(entryWarnings()[0]->MinMax, 1);
  limit.ValueBits = 0;

  // The entry speed below its minimum: the speed test, type 30, the
  // standard's speed shown in the reporting speed unit: 27,777,778
  // micrometres a second is 27,777,778 x 3600 / 1e9 = 100.0000008 km/h.
  const auto keptSpeedUnit = drawing_->Settings()->ReportingSpeedUnits;
  drawing_->Settings()->ReportingSpeedUnits = FindUnitFromAbreviation(kUnitSpeed, u"km/h");
  DesignStandardsValue& speedLimit = standard_->VehiclePaths.EntryTurnSpeed;
  speedLimit = DesignStandardsValue{kValueMinimumSet, 27777778, 0, 0};
  ClearWarnings();
  ASSERT_TRUE(CheckFastestPaths(junction, standard_.get()));
  const WarningSymbol* slow = nullptr;
  for (const WarningSymbol* symbol : Warnings(junction))
    if (symbol->TestID == 130 && symbol->CustomID1 == arm->ArmIndex) slow = symbol;
  ASSERT_NE(slow, nullptr);
  EXPECT_EQ(slow->Type, 30);
  EXPECT_EQ(slow->MinMax, -1);
  EXPECT_NEAR(slow->TestValue, 100.0000008, 1e-9);
  EXPECT_LT(slow->ActualValue, 100.0);
  speedLimit = DesignStandardsValue{};
  drawing_->Settings()->ReportingSpeedUnits = keptSpeedUnit;

  // Without a radius-calculation length the arcs are fitted over 25 m: the
  // last 90 degree movement's arc over the whole path.
  junction->FastestLine.RadiusCalculationLength = 0;
  JunctionArmPathRadius turn[kPathArcSlots] = {};
  for (const JunctionArmFastestLineMinRadius& record : arm->FastestLines) {
    if (!sPLine::IsALine(&record.Path) || std::lround(SweepDegrees(arm, record)) != 90) continue;
    JunctionArmPathRadius slots[kPathArcSlots] = {};
    for (JunctionArmPathRadius& slot : slots) slot.Active = 1;
    if (CalculateFastestPathArc(junction, arm, &record, record.ExitArm, 25 * m, slots))
      turn[kPathArcTurn90] = slots[kPathArcTurn90];
  }
  ASSERT_TRUE(turn[kPathArcTurn90].Active);
  standard_->VehiclePaths.Turn90Radius = DesignStandardsValue{kValueMinimumSet, 1000000000, 0, 0};
  ClearWarnings();
  ASSERT_TRUE(CheckFastestPaths(junction, standard_.get()));
  const WarningSymbol* turnWarning = nullptr;
  for (const WarningSymbol* symbol : Warnings(junction))
    if (symbol->TestID == 112 && symbol->CustomID1 == arm->ArmIndex) turnWarning = symbol;
  ASSERT_NE(turnWarning, nullptr);
  EXPECT_NEAR(turnWarning->ActualValue, turn[kPathArcTurn90].Radius / m, 1e-9);
  standard_->VehiclePaths.Turn90Radius = DesignStandardsValue{};
  junction->FastestLine.RadiusCalculationLength = 10 * m;

  // A radius equal to its limit is not reported; a micrometre inside it is.
  // The governing line of every arm at exactly 30 m: the stored 30,000,000
  // micrometres in drawing units.
  std::vector<double> radii;
  const double thirty = 30000000.0 * CorvaldCadEntity::LengthScale(junction);
  for (int32_t i = 0; i < GetArmCount(junction); ++i)
    for (JunctionArmFastestLineMinRadius& record : junction->ArmTable[i].Arm->FastestLines) {
      radii.push_back(record.MinRadius);
      record.MinRadius = thirty;
    }
  struct Governing {
    const char* name;
    DesignStandardsValue limit;
    int32_t type;  // 0: nothing reported
    double shown;  // the limit in metres
  };
  const Governing governing[] = {
      {"minimum equal", {kValueMinimumSet, 30000000, 0, 0}, 0, 0},
      {"minimum a micrometre above", {kValueMinimumSet, 30000001, 0, 0}, 30, 30.000001},
      {"maximum equal", {kValueMaximumSet, 0, 30000000, 0}, 0, 0},
      {"maximum a micrometre below", {kValueMaximumSet, 0, 29999999, 0}, 33, 29.999999},
  };
  for (const Governing& g : governing) {
    SCOPED_TRACE(g.name);
    standard_->VehiclePaths.FastestLineRadius = g.limit;
    ClearWarnings();
    ASSERT_TRUE(CheckFastestPaths(junction, standard_.get()));
    std::set<int32_t> arms;
    for (const WarningSymbol* w : Warnings(junction)) {
      if (w->TestID != 115) continue;
      arms.insert(w->CustomID1);
      EXPECT_EQ(w->Type, g.type);
      EXPECT_EQ(w->MinMax, g.type == 30 ? -1 : 1);
      EXPECT_NEAR(w->ActualValue, 30, 1e-9);
      EXPECT_NEAR(w->TestValue, g.shown, 1e-9);
    }
    EXPECT_EQ(arms.size(), g.type == 0 ? 0u : static_cast<size_t>(GetArmCount(junction)));
  }
  standard_->VehiclePaths.FastestLineRadius = DesignStandardsValue{};
  size_t next = 0;
  for (int32_t i = 0; i < GetArmCount(junction); ++i)
    for (JunctionArmFastestLineMinRadius& record : junction->ArmTable[i].Arm->FastestLines)
      record.MinRadius = radii[next++];

  EXPECT_FALSE(CheckFastestPaths(nullptr, standard_.get()));
  EXPECT_FALSE(CheckFastestPaths(junction, nullptr));
}

TEST_F(FastestPathChecksTest, AnArmOfTurnsOnlyGetsNoEntryExitOrThroughTests) {
  Junction* junction = Calculated({0, 90, 270});
  ASSERT_NE(junction, nullptr);
  // Every minimum far above any radius or speed of the junction.
  DesignStandard_JunctionVehiclePaths& limits = standard_->VehiclePaths;
  for (DesignStandardsValue* radius : {&limits.EntryTurnRadius, &limits.ExitTurnRadius, &limits.Turn90Radius,
                                       &limits.Turn180Radius, &limits.Turn270Radius})
    *radius = DesignStandardsValue{kValueMinimumSet, 1000000000, 0, 0};
  for (DesignStandardsValue* speed : {&limits.EntryTurnSpeed, &limits.ExitTurnSpeed, &limits.Turn90Speed,
                                      &limits.Turn180Speed, &limits.Turn270Speed})
    *speed = DesignStandardsValue{kValueMinimumSet, 1000000000, 0, 0};
  ClearWarnings();
  ASSERT_TRUE(CheckFastestPaths(junction, standard_.get()));
  int32_t turnsOnly = 0;
  for (int32_t i = 0; i < GetArmCount(junction); ++i) {
    JunctionArm* arm = junction->ArmTable[i].Arm;
    bool through = false;
    for (const JunctionArmFastestLineMinRadius& record : arm->FastestLines)
      if (sPLine::IsALine(&record.Path) && std::lround(SweepDegrees(arm, record)) == 180) through = true;
    std::set<int32_t> tests;
    for (const WarningSymbol* w : Warnings(junction))
      if (w->CustomID1 == arm->ArmIndex) tests.insert(w->TestID);
    SCOPED_TRACE(i);
    for (int32_t test : {110, 111, 113, 130, 131, 133}) EXPECT_EQ(tests.count(test) == 1, through) << test;
    EXPECT_FALSE(tests.count(115) || tests.count(135));  // no fastest-line limits
    if (!through) {
      ++turnsOnly;
      EXPECT_TRUE(tests.count(112) || tests.count(114));
    }
  }
  EXPECT_EQ(turnsOnly, 1);

  // The governing fastest line is checked once its limits are set.
  limits.FastestLineRadius = DesignStandardsValue{kValueMinimumSet, 1000000000, 0, 0};
  ClearWarnings();
  ASSERT_TRUE(CheckFastestPaths(junction, standard_.get()));
  for (int32_t i = 0; i < GetArmCount(junction); ++i) {
    const JunctionArm* arm = junction->ArmTable[i].Arm;
    int32_t governing = 0;
    for (const WarningSymbol* w : Warnings(junction))
      if (w->CustomID1 == arm->ArmIndex && w->TestID == 115) {
        ++governing;
        const JunctionArmFastestLineMinRadius* best = GetArmFastestPathRecord(junction, const_cast<JunctionArm*>(arm));
        ASSERT_NE(best, nullptr);
        EXPECT_NEAR(w->ActualValue, best->MinRadius / CorvaldCadEntity::_1m(junction), 1e-9);
      }
    EXPECT_EQ(governing, 1) << i;
  }
}

void FastestPathChecksTest::LibraryUnits() {
  Junction* junction = junction_.get();
  DesignStandard_JunctionVehiclePaths& limits = standard_->VehiclePaths;
  // Limits near the measured radii and speeds, so some pass and some fail.
  const JunctionArmPathRadius& sample = junction->ArmTable[0].Arm->HUDValues.Paths[1];
  ASSERT_TRUE(sample.Active);
  const int32_t radius = static_cast<int32_t>(sample.Radius / CorvaldCadEntity::LengthScale(junction));
  const int32_t speed = static_cast<int32_t>(sample.Speed * JunctionSpeedUnitFactor(junction));
  // The sampled entry itself lies just below the band.
  limits.EntryTurnRadius = DesignStandardsValue{kValueMinimumSet | kValueMaximumSet, radius + 1000, radius + 2000000, 0};
  limits.ExitTurnRadius = DesignStandardsValue{kValueMinimumSet, radius, 0, 0};
  limits.Turn180Speed = DesignStandardsValue{kValueMaximumSet, 0, speed, 0};
  auto findings = [&](const char16_t* libraryUnit) {
    drawing_->Settings()->LibraryUnits = FindUnitFromAbreviation(kUnitLength, libraryUnit);
    EXPECT_NE(drawing_->Settings()->LibraryUnits, nullptr);
    ClearWarnings();
    EXPECT_TRUE(CheckFastestPaths(junction, standard_.get()));
    std::vector<std::tuple<int32_t, int32_t, int32_t, double, double>> out;
    for (const WarningSymbol* w : Warnings(junction))
      out.emplace_back(w->TestID, w->CustomID1, w->Type, w->ActualValue, w->TestValue);
    return out;
  };
  const auto metres = findings(u"m");
  EXPECT_FALSE(metres.empty());
  EXPECT_EQ(findings(u"ft"), metres);
}


// With six arms each arm has two movements of each turn: the check keeps
// the last 90 degree and the last 270 degree movement in the arm's order of
// fastest lines.
TEST_F(FastestPathChecksTest, TheLastTurnOfEachKindIsChecked) {
  Junction* junction = Calculated({0, 60, 120, 180, 240, 300});
  ASSERT_NE(junction, nullptr);
  const double m = CorvaldCadEntity::_1m(junction);
  JunctionArm* arm = junction->ArmTable[0].Arm;
  struct Turn {
    int32_t kind;
    int16_t test;
    DesignStandardsValue DesignStandard_JunctionVehiclePaths::*limit;
  };
  for (const Turn& turn : {Turn{kPathArcTurn90, 112, &DesignStandard_JunctionVehiclePaths::Turn90Radius},
                           Turn{kPathArcTurn270, 114, &DesignStandard_JunctionVehiclePaths::Turn270Radius}}) {
    SCOPED_TRACE(turn.test);
    std::vector<double> radii;
    for (const JunctionArmFastestLineMinRadius& record : arm->FastestLines) {
      if (!sPLine::IsALine(&record.Path)) continue;
      JunctionArmPathRadius work[kPathArcSlots] = {};
      for (JunctionArmPathRadius& slot : work) slot.Active = 1;
      if (CalculateFastestPathArc(junction, arm, &record, record.ExitArm, 10 * m, work) && work[turn.kind].Active)
        radii.push_back(work[turn.kind].Radius);
    }
    ASSERT_EQ(radii.size(), 2u);
    ASSERT_GT(std::fabs(radii[0] - radii[1]), 1e-3 * m);
    standard_->VehiclePaths.*turn.limit = DesignStandardsValue{kValueMinimumSet, 1000000000, 0, 0};
    ClearWarnings();
    ASSERT_TRUE(CheckFastestPaths(junction, standard_.get()));
    const WarningSymbol* found = nullptr;
    for (const WarningSymbol* w : Warnings(junction))
      if (w->TestID == turn.test && w->CustomID1 == arm->ArmIndex) found = w;
    ASSERT_NE(found, nullptr);
    EXPECT_NEAR(found->ActualValue, radii[1] / m, 1e-9);
    // Every arm's check takes its own last movement of the kind, whatever
    // movements follow it among the arm's records.
    for (int32_t i = 0; i < GetArmCount(junction); ++i) {
      JunctionArm* other = junction->ArmTable[i].Arm;
      double last = -1;
      for (const JunctionArmFastestLineMinRadius& record : other->FastestLines) {
        if (!sPLine::IsALine(&record.Path)) continue;
        JunctionArmPathRadius work[kPathArcSlots] = {};
        for (JunctionArmPathRadius& slot : work) slot.Active = 1;
        if (CalculateFastestPathArc(junction, other, &record, record.ExitArm, 10 * m, work) && work[turn.kind].Active)
          last = work[turn.kind].Radius;
      }
      ASSERT_GT(last, 0) << "arm " << i;
      const WarningSymbol* own = nullptr;
      for (const WarningSymbol* w : Warnings(junction))
        if (w->TestID == turn.test && w->CustomID1 == other->ArmIndex) own = w;
      ASSERT_NE(own, nullptr) << "arm " << i;
      EXPECT_NEAR(own->ActualValue, last / m, 1e-9) << "arm " << i;
    }
    standard_->VehiclePaths.*turn.limit = DesignStandardsValue{};
  }
}


// With seven arms each arm has two through movements: entry, circulating
// and exit radii all come from the first of them.
TEST_F(FastestPathChecksTest, TheFirstThroughMovementGivesEntryCirculatingAndExitRadii) {
  std::vector<double> degrees;
  for (int32_t i = 0; i < 7; ++i) degrees.push_back(i * 360.0 / 7);
  Junction* junction = Calculated(degrees);
  ASSERT_NE(junction, nullptr);
  const double m = CorvaldCadEntity::_1m(junction);
  JunctionArm* arm = junction->ArmTable[0].Arm;
  std::vector<std::vector<double>> through;  // entry, circulating, exit radius of each
  for (const JunctionArmFastestLineMinRadius& record : arm->FastestLines) {
    if (!sPLine::IsALine(&record.Path)) continue;
    JunctionArmPathRadius work[kPathArcSlots] = {};
    for (JunctionArmPathRadius& slot : work) slot.Active = 1;
    if (CalculateFastestPathArc(junction, arm, &record, record.ExitArm, 10 * m, work) &&
        work[kPathArcCirculating].Active)
      through.push_back({work[kPathArcEntry].Radius, work[kPathArcCirculating].Radius, work[kPathArcExit].Radius});
  }
  ASSERT_EQ(through.size(), 2u);
  ASSERT_GT(std::fabs(through[0][1] - through[1][1]), 1e-3 * m);
  DesignStandard_JunctionVehiclePaths& limits = standard_->VehiclePaths;
  const DesignStandardsValue huge{kValueMinimumSet, 1000000000, 0, 0};
  limits.EntryTurnRadius = limits.Turn180Radius = limits.ExitTurnRadius = huge;
  ClearWarnings();
  ASSERT_TRUE(CheckFastestPaths(junction, standard_.get()));
  const std::pair<int16_t, double> expected[] = {{110, through[0][0]}, {113, through[0][1]}, {111, through[0][2]}};
  for (const auto& [test, radius] : expected) {
    SCOPED_TRACE(test);
    const WarningSymbol* found = nullptr;
    for (const WarningSymbol* w : Warnings(junction))
      if (w->TestID == test && w->CustomID1 == arm->ArmIndex) found = w;
    ASSERT_NE(found, nullptr);
    EXPECT_NEAR(found->ActualValue, radius / m, 1e-9);
  }
}

// ---------------------------------------------------------------------------
// Design vehicles

class DesignVehicleChecksTest : public FastestPathChecksTest {
 protected:
  // A roundabout of island 30 m, apron 2 m and the lanes given, kerb offset
  // 0.5 m, clearance 0.5 m and separator offset 0.3 m, at scale 1.
  Junction* Roundabout(std::vector<double> laneMetres) {
    junction_ = JunctionBuilder(drawing_->Settings()).Arms({0, 90, 180, 270}).Build();
    if (!junction_) return nullptr;
    junction_->HostData.DBUToDUFactorDistance = 1;
    junction_->HostData.DrawingSettings = drawing_->Settings();
    junction_->Location = sPoint{7, 8, 0};
    JunctionRoundabout* r = AsRoundabout(junction_.get());
    r->CentreIslandDiameter = 30e6;
    r->ApronWidth = 2e6;
    r->InsideLaneOffset = 0;
    r->CirculatoryLanes = static_cast<int32_t>(laneMetres.size());
    for (size_t i = 0; i < laneMetres.size(); ++i) r->CirculatoryLaneWidths[i] = laneMetres[i] * 1e6;
    junction_->CurbOffset = 0.5e6;
    junction_->VehiclePaths.VehiclePathClearance = 0.5e6;
    junction_->VehiclePaths.SeparatorLineOffset = 0.3e6;
    while (junction_->DesignVehicles.Head) {
      void* v = junction_->DesignVehicles.Head;
      RemoveFromList(v);
      CopyTosChar("test", __LINE__, &static_cast<JunctionDesignVehicle*>(v)->Name, nullptr);
      ReleaseMemory(v, "test", __LINE__);
    }
    return junction_.get();
  }
  void Vehicle(const char16_t* name, int32_t flags, double width, double wheelbase) {
    auto* v = AllocateRecord<JunctionDesignVehicle>(kStructIdJunctionDesignVehicle, "test", __LINE__);
    CopyTosChar("test", __LINE__, &v->Name, name);
    v->Flags = flags;
    v->OverallWidth = width * 1e6;
    v->TractorWheelbase = wheelbase * 1e6;
    v->FrontOverhang = 1e6;
    AddToLList(v, &junction_->DesignVehicles);
  }
  // (test, vehicle name, lane) of every warning.
  std::multiset<std::tuple<int32_t, std::u16string, int32_t>> Findings() const {
    std::multiset<std::tuple<int32_t, std::u16string, int32_t>> out;
    for (const WarningSymbol* w : Warnings(junction_.get())) out.emplace(w->TestID, Text(w->EntityName), w->CustomID2);
    return out;
  }
  const WarningSymbol* Find(int32_t test, const char16_t* name) const {
    for (const WarningSymbol* w : Warnings(junction_.get()))
      if (w->TestID == test && Text(w->EntityName) == name) return w;
    return nullptr;
  }
};

constexpr int32_t kEnabled = 0x1;
constexpr int32_t kMandatory = 0x2;
constexpr int32_t kVehiclesOn = 0x20000;

TEST_F(DesignVehicleChecksTest, MandatoryVehiclesAreReportedWhileTheChecksAreOff) {
  Junction* junction = Roundabout({8});
  ASSERT_NE(junction, nullptr);
  Vehicle(u"Bus", kEnabled | kMandatory, 12, 30);
  Vehicle(u"Truck", kMandatory, 12, 30);
  Vehicle(u"Van", kEnabled, 12, 30);
  // Only the one bit turns the checks on, whatever else the junction holds.
  junction->Flags = ~kVehiclesOn;
  EXPECT_FALSE(CheckDesignVehicles(junction));
  using F = std::tuple<int32_t, std::u16string, int32_t>;
  EXPECT_EQ(Findings(), (std::multiset<F>{{104, u"Bus", 0}, {104, u"Truck", 0}}));
  for (const WarningSymbol* w : Warnings(junction)) {
    EXPECT_EQ(w->Type, 0);
    EXPECT_DOUBLE_EQ(w->Location.x, 7);
    EXPECT_DOUBLE_EQ(w->Location.y, 8);
  }
}

TEST_F(DesignVehicleChecksTest, OneLaneGetsOnlyTheRoadWidthComparisons) {
  Junction* junction = Roundabout({8});  // Ro 25.5 m, Ri 15 m
  ASSERT_NE(junction, nullptr);
  junction->Flags |= kVehiclesOn;
  Vehicle(u"Car", kEnabled | kMandatory, 1.8, 2.7);  // fits
  Vehicle(u"Wide", kEnabled, 12, 6);                  // inner radius 12 m for the outer 25 m
  Vehicle(u"Long", kEnabled, 2.5, 30);                // cannot turn within 25 m
  Vehicle(u"Spare", kMandatory, 12, 30);              // not enabled: only its 104
  EXPECT_FALSE(CheckDesignVehicles(junction));
  using F = std::tuple<int32_t, std::u16string, int32_t>;
  EXPECT_EQ(Findings(), (std::multiset<F>{{104, u"Spare", 0}, {100, u"Wide", 0}, {102, u"Long", 0}}));
  const WarningSymbol* wide = Find(100, u"Wide");
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(wide->Type, 30);
  EXPECT_NEAR(wide->ActualValue, 10.5, 1e-9);  // Ro - Ri
  double outer = 25e6, inner = 0;
  Vehicle(u"Probe", 0, 12, 6);
  const auto* probe = static_cast<const JunctionDesignVehicle*>(junction->DesignVehicles.Tail);
  ASSERT_EQ(CalcDesignVehicleSweptRadius(probe, &outer, &inner, 1), 1);
  EXPECT_NEAR(wide->TestValue, (2 * 0.5e6 + (25e6 - inner)) / 1e6, 1e-9);
  const WarningSymbol* longer = Find(102, u"Long");
  ASSERT_NE(longer, nullptr);
  EXPECT_NEAR(longer->ActualValue, 25.5, 1e-9);
  EXPECT_GT(longer->TestValue, 25.5);
}

TEST_F(DesignVehicleChecksTest, SeveralLanesAreEachCheckedForEveryVehicle) {
  Junction* junction = Roundabout({4, 4});
  ASSERT_NE(junction, nullptr);
  junction->Flags |= kVehiclesOn;
  Vehicle(u"Wide", kEnabled, 12, 6);
  Vehicle(u"Car", kEnabled, 1.8, 2.7);
  EXPECT_FALSE(CheckDesignVehicles(junction));
  using F = std::tuple<int32_t, std::u16string, int32_t>;
  const auto findings = Findings();
  EXPECT_EQ(findings.count(F{101, u"Wide", 1}) + findings.count(F{103, u"Wide", 1}), 1u);
  EXPECT_EQ(findings.count(F{101, u"Wide", 2}) + findings.count(F{103, u"Wide", 2}), 1u);
  for (const auto& f : findings) EXPECT_NE(std::get<1>(f), u"Car");
  const WarningSymbol* lane = nullptr;
  for (const WarningSymbol* w : Warnings(junction))
    if (w->TestID == 101 && w->CustomID2 == 1) lane = w;
  ASSERT_NE(lane, nullptr);
  EXPECT_NEAR(lane->ActualValue, 4.0, 1e-9);  // the lane's width
}

TEST_F(DesignVehicleChecksTest, EachLaneIsHeldToItsOwnEdgeAndAllowance) {
  // Island 30 m, apron 2 m, lanes of 4 m: lane 1 runs from 17 m to 21 m,
  // lane 2 from 21 m to 25 m. A vehicle 12 m wide with 7 m from its rear
  // axle to its front (wheelbase 6 m, overhang 1 m) sweeps in to
  // sqrt(a^2 - 49) - 12 from an outer radius a.
  Junction* junction = Roundabout({4, 4});
  ASSERT_NE(junction, nullptr);
  junction->Flags |= kVehiclesOn;
  Vehicle(u"Wide", kEnabled, 12, 6);
  EXPECT_FALSE(CheckDesignVehicles(junction));
  struct Expected {
    int32_t lane;
    double standard;  // metres
  } expected[] = {
      // a = 21 - 0.3; limit 15 + 0.5 (island and clearance), allowance 0.5.
      {1, 20.7 - (std::sqrt(20.7 * 20.7 - 49) - 12) + 0.3 + 0.5},
      // a = 25 - 0.3; limit 21 + 0.3 (edge and separator), allowance 0.3.
      {2, 24.7 - (std::sqrt(24.7 * 24.7 - 49) - 12) + 0.3 + 0.3},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.lane);
    const WarningSymbol* found = nullptr;
    for (const WarningSymbol* w : Warnings(junction))
      if (w->TestID == 101 && w->CustomID2 == e.lane) found = w;
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->Type, 30);
    EXPECT_NEAR(found->ActualValue, 4.0, 1e-9);
    EXPECT_NEAR(found->TestValue, e.standard, 1e-9);
  }
  // The road width: Ro 25.5 m, so a = 25 m sweeps in to 12 m, inside 15.5 m.
  const WarningSymbol* road = Find(100, u"Wide");
  ASSERT_NE(road, nullptr);
  EXPECT_NEAR(road->ActualValue, 10.5, 1e-9);
  EXPECT_NEAR(road->TestValue, 2 * 0.5 + (25 - 12), 1e-9);
}

TEST_F(DesignVehicleChecksTest, AVehicleThatCannotTurnInsideNeedsItsSweptRadiusAndTheClearance) {
  // One 8 m lane: Ro 25.5 m, island radius 15 m, clearance 0.5 m. A vehicle
  // 2.5 m wide with 31 m from rear axle to front cannot sweep within 25 m;
  // round the inner radius 15.5 m it reaches sqrt((1.25 + 1.25 + 15.5)^2 +
  // 31^2) = sqrt(1285).
  Junction* junction = Roundabout({8});
  ASSERT_NE(junction, nullptr);
  junction->Flags |= kVehiclesOn;
  Vehicle(u"Long", kEnabled, 2.5, 30);
  EXPECT_FALSE(CheckDesignVehicles(junction));
  const WarningSymbol* longer = Find(102, u"Long");
  ASSERT_NE(longer, nullptr);
  EXPECT_EQ(longer->Type, 30);
  EXPECT_NEAR(longer->ActualValue, 25.5, 1e-9);
  EXPECT_NEAR(longer->TestValue, std::sqrt(1285.0) + 0.5, 1e-9);
}



TEST_F(DesignVehicleChecksTest, TheRoadWidthIsShortOnlyWhenTheSweptInnerRadiusFallsInsideTheIsland) {
  // One lane, kerb offset and clearance 0.5 m: the island and the lane are
  // sized so that Ro stays 25.5 m, a = 25 m sweeps in to 12 m (see above) and
  // b = 0.5 m + half the island.
  struct Case {
    double island;  // metres
    bool reported;
  };
  for (const Case& c : {Case{23.0, false}, Case{23.000002, true}, Case{22.999998, false}}) {
    SCOPED_TRACE(c.island);
    Junction* junction = Roundabout({25.0 - c.island / 2 - 2.0});
    ASSERT_NE(junction, nullptr);
    AsRoundabout(junction)->CentreIslandDiameter = c.island * 1e6;
    junction->Flags |= kVehiclesOn;
    Vehicle(u"Wide", kEnabled, 12, 6);
    ASSERT_NEAR(CalculateInscribedRadius(junction), 25.5e6, 1e-3);
    EXPECT_FALSE(CheckDesignVehicles(junction));
    EXPECT_EQ(Find(102, u"Wide"), nullptr);
    const WarningSymbol* road = Find(100, u"Wide");
    EXPECT_EQ(road != nullptr, c.reported);
    if (road) {
      EXPECT_NEAR(road->ActualValue, 25.5 - c.island / 2, 1e-9);  // Ro - Ri
      EXPECT_NEAR(road->TestValue, 2 * 0.5 + (25 - 12), 1e-9);     // 2C + (a - i)
    }
  }
}


TEST_F(DesignVehicleChecksTest, TheFirstLaneIsHeldToTheIslandAndClearanceNotToItsInnerEdge) {
  // Island 30 m, apron 2 m, lanes of 4 m: lane 1 runs from 17 m to 21 m.
  // A vehicle 3 m wide with 7 m from rear axle to front sweeps in from
  // a = 21 - 0.3 to sqrt(20.7^2 - 49) - 3 = 16.48 m: outside the limit 15.5 m
  // (island radius and clearance) though inside the lane's edge, and its
  // outer radius round 15.5 m, sqrt(18.5^2 + 49) = 19.78 m, stays within a:
  // lane 1 is wide enough. Lane 2 (21 m to 25 m): a = 24.7 m sweeps in to
  // 20.69 m, inside 21 + 0.3.
  Junction* junction = Roundabout({4, 4});
  ASSERT_NE(junction, nullptr);
  junction->Flags |= kVehiclesOn;
  Vehicle(u"Van", kEnabled, 3, 6);
  EXPECT_FALSE(CheckDesignVehicles(junction));
  using F = std::tuple<int32_t, std::u16string, int32_t>;
  EXPECT_EQ(Findings(), (std::multiset<F>{{101, u"Van", 2}}));
  const WarningSymbol* lane = Find(101, u"Van");
  ASSERT_NE(lane, nullptr);
  EXPECT_NEAR(lane->ActualValue, 4.0, 1e-9);
  EXPECT_NEAR(lane->TestValue, 24.7 - (std::sqrt(24.7 * 24.7 - 49) - 3) + 0.3 + 0.3, 1e-9);
}

}  // namespace
