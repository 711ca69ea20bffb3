// Cut-in offsets: the effective fixed axle without linkage, the linkage
// table's proportion by angle and speed, the fixed offset, the manual
// linkage override and the linked-wheel limit.
#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <vector>

#include "EngineFixture.h"
#include "drv/DRV_PATH.h"
#include "drv/DRV_SPINEVH.h"

using testing_support::EngineTest;

namespace {

class CutinOffsetTest : public EngineTest {};

struct Entry {
  int32_t Basis;
  double Key;  // angle (radians) or speed
  double Proportion;
  int32_t ProportionBasis = -2;
  int32_t IncrementType = -2;
  int32_t Scope = -11;
};

// A unit turning about its fixed axle 6,000 behind its steered axle (5,000
// in reverse), linked by the entries given.
std::unique_ptr<SpineUnit> LinkedUnit(const std::vector<Entry>& entries) {
  auto unit = std::make_unique<SpineUnit>();
  unit->EFAxleOffset = 6000;
  unit->EFAxleOffsetReverse = 5000;
  unit->VariableLinkedSteering = entries.empty() ? 0 : 1;
  for (const Entry& e : entries) {
    SpineLinkage& l = unit->Linkages[++unit->TotalLinkages];
    l.Basis = e.Basis;
    (e.Basis == -2 ? l.Angle : l.Speed) = e.Key;
    l.Proportion = e.Proportion;
    l.ProportionBasis = e.ProportionBasis;
    l.IncrementType = e.IncrementType;
    l.Scope = e.Scope;
  }
  return unit;
}

double Cutin(const SpineUnit& unit, double speed, double angle, int32_t limit = 1, const PathModel* model = nullptr,
             double manual = 0) {
  double c = -12345;
  EXPECT_EQ(CutinOffset(&unit, speed, model, manual, &c, angle, limit), 1);
  return c;
}

TEST_F(CutinOffsetTest, WithoutLinkageTheFixedAxleAtAnyAngle) {
  const auto unit = LinkedUnit({});
  for (double angle : {0.0, 0.3, -1.2, 7.0}) {
    EXPECT_EQ(Cutin(*unit, 2.0, angle), 6000);
    EXPECT_EQ(Cutin(*unit, -2.0, angle), 5000);
  }
}

TEST_F(CutinOffsetTest, LinkedSteeringMovesTheCutinPointByTheProportion) {
  struct Case {
    const char* what;
    Entry entry;
    int32_t rearSteered;
    double expected;
  };
  const Case cases[] = {
      {"tangent proportion 0.5: a third of the wheelbase", {-2, 0.1, 0.5, -2}, 0, 6000 - 6000.0 / 3},
      {"angle proportion 0.5", {-2, 0.1, 0.5, -1}, 0, 4000},
      {"a fixed offset from the steered axle", {-2, 0.1, 500, -3}, 0, 1500},
      {"a fixed offset, rear steered", {-2, 0.1, 500, -3}, 1, 500},
      {"a proportion of 0", {-2, 0.1, 0, -2}, 0, 6000},
      {"a proportion of -1 is divided by 0.0001", {-2, 0.1, -1, -1}, 0, 6000 + 6000 * 10000.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto unit = LinkedUnit({c.entry});
    unit->EFSteeredAxleOffset = c.entry.ProportionBasis == -3 ? 1000 : 0;
    unit->RearSteered = c.rearSteered;
    EXPECT_DOUBLE_EQ(Cutin(*unit, 1.0, 0.4), c.expected);
  }
}

TEST_F(CutinOffsetTest, AnUnknownProportionBasisOrAnEmptyTableFails) {
  auto unit = LinkedUnit({{-2, 0.1, 0.5, -7}});
  double c = 99;
  EXPECT_EQ(CutinOffset(unit.get(), 1.0, nullptr, 0, &c, 0.2, 1), -1);
  EXPECT_EQ(c, 0);
  unit->TotalLinkages = 0;
  c = 99;
  EXPECT_EQ(CutinOffset(unit.get(), 1.0, nullptr, 0, &c, 0.2, 1), -1);
  EXPECT_EQ(c, 99);
  int32_t basis = 5;
  double proportion = 5;
  EXPECT_EQ(GetLinkageProportion(unit.get(), 1.0, 0.2, &basis, &proportion), -1);
  unit->VariableLinkedSteering = 2;
  EXPECT_EQ(GetLinkageProportion(unit.get(), 1.0, 0.2, &basis, &proportion), 1);
  EXPECT_EQ(basis, 0);
  EXPECT_EQ(proportion, 0);
}

TEST_F(CutinOffsetTest, AngleEntriesAreInterpolatedOrStepped) {
  struct Case {
    const char* what;
    int32_t increment;
    double angle;
    double expected;
  };
  const Case cases[] = {
      {"below the first entry", -2, 0.05, 0.2},
      {"on the first entry", -2, 0.1, 0.2},
      {"between", -2, 0.2, 0.4},
      {"between, to the other side", -2, -0.2, 0.4},
      {"just below the second", -2, 0.3 - 1e-12, 0.6},
      {"on the second entry", -2, 0.3, 0.6},
      {"beyond the last", -2, 0.5, 0.6},
      {"stepped between", -1, 0.2, 0.2},
      {"stepped on the second: the step begins past it", -1, 0.3, 0.2},
      {"stepped just past the second", -1, 0.3 + 1e-12, 0.6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto unit = LinkedUnit({{-2, 0.1, 0.2, -2, c.increment}, {-2, 0.3, 0.6, -2, c.increment}});
    int32_t basis = 0;
    double proportion = 0;
    EXPECT_EQ(GetLinkageProportion(unit.get(), 1.0, c.angle, &basis, &proportion), 1);
    EXPECT_NEAR(proportion, c.expected, 1e-9);
    EXPECT_EQ(basis, -2);
  }
}

TEST_F(CutinOffsetTest, EntriesOfTheOtherDirectionAndSpeedEntries) {
  // The first entry always counts; later ones by their scope.
  const auto unit = LinkedUnit({{-2, 0.1, 0.2}, {-2, 0.3, 0.6, -2, -2, -11}, {-2, 0.3, 0.9, -2, -2, -21}});
  double proportion = 0;
  GetLinkageProportion(unit.get(), 1.0, 0.5, nullptr, &proportion);
  EXPECT_DOUBLE_EQ(proportion, 0.6);
  GetLinkageProportion(unit.get(), -1.0, 0.5, nullptr, &proportion);
  EXPECT_DOUBLE_EQ(proportion, 0.9);

  // Speed entries scale the angle's proportion (1.0 without angle entries).
  auto speeds = LinkedUnit({{-1, 10, 1.0}, {-1, 30, 0.5}, {-1, 20, 0.3, -2, -2, -21}});
  speeds->SpeedDependentLinkage = 1;
  int32_t basis = 0;
  GetLinkageProportion(speeds.get(), 20, 0.2, &basis, &proportion);
  EXPECT_DOUBLE_EQ(proportion, 0.75);
  EXPECT_EQ(basis, -2);
  GetLinkageProportion(speeds.get(), 30, 0.2, &basis, &proportion);
  EXPECT_DOUBLE_EQ(proportion, 0.5);
  GetLinkageProportion(speeds.get(), 5, 0.2, &basis, &proportion);
  EXPECT_DOUBLE_EQ(proportion, 1.0);
  // In reverse the lower bracket's factor.
  GetLinkageProportion(speeds.get(), -25, 0.2, &basis, &proportion);
  EXPECT_DOUBLE_EQ(proportion, 0.3);
  // Of two entries of the same speed below it the earlier one brackets.
  auto equal = LinkedUnit({{-1, 10, 1.0}, {-1, 20, 0.4}, {-1, 20, 0.8}});
  equal->SpeedDependentLinkage = 1;
  GetLinkageProportion(equal.get(), 25, 0.2, &basis, &proportion);
  EXPECT_DOUBLE_EQ(proportion, 0.4);
  // Without speed dependence the speed entries are not read.
  speeds->SpeedDependentLinkage = 0;
  GetLinkageProportion(speeds.get(), 20, 0.2, &basis, &proportion);
  EXPECT_DOUBLE_EQ(proportion, 1.0);
}

TEST_F(CutinOffsetTest, TheManualLinkagePositionOverridesTheTable) {
  auto unit = LinkedUnit({{-2, 0.1, 0.5}});
  unit->EFSteeredAxleOffsetReverse = 2000;
  unit->LinkageOverrideMinECO = 0;
  unit->LinkageOverrideMaxECO = 1;
  unit->ReverseLinkageOverrideMaxSpeed = -1.0;  // at any speed
  // Reversing: 3,000 of wheelbase, the position 0.5 a proportion of 0.5.
  EXPECT_DOUBLE_EQ(Cutin(*unit, -4.0, 0.3, 1, nullptr, 0.5), 5000 - 3000.0 / 3);
  EXPECT_DOUBLE_EQ(Cutin(*unit, -4.0, 0, 1, nullptr, 0.5), 5000);
  unit->ReverseLinkageOverrideMaxSpeed = 3.0;  // only below 3
  EXPECT_DOUBLE_EQ(Cutin(*unit, -2.0, 0.3, 1, nullptr, 1.0), 5000 - 3000.0 / 2);

  // Forwards it takes a model that asks for manual secondary steering.
  unit->ForwardsLinkageOverrideMaxSpeed = -1.0;
  PathModel model{};
  EXPECT_DOUBLE_EQ(Cutin(*unit, 2.0, 0.3, 1, &model, 1.0), 6000 - 6000.0 / 3);
  model.NonDirectionalOverrideFlags = 4;
  EXPECT_DOUBLE_EQ(Cutin(*unit, 2.0, 0.3, 1, &model, 1.0), 3000);
  EXPECT_DOUBLE_EQ(Cutin(*unit, 2.0, 0.3, 1, nullptr, 1.0), 6000 - 6000.0 / 3);
}

// An override moves the cut-in point of a unit without a table too, and
// the shortcut that answers the fixed axle without an angle (FixedAxleCutin,
// taken by every step) answers, bit for bit, exactly where CutinOffset gives
// the fixed axle at every angle, among units plain, overridden and linked,
// speeds forwards, standing and reversing, with and without a model asking
// for the manual position.
TEST_F(CutinOffsetTest, TheFixedAxleShortcutAnswersOnlyWhereTheAngleDoesNotMatter) {
  auto plain = LinkedUnit({});
  auto overridden = LinkedUnit({});
  overridden->EFSteeredAxleOffset = 1000;
  overridden->EFSteeredAxleOffsetReverse = 2000;
  overridden->LinkageOverrideMaxECO = 1;
  overridden->ReverseLinkageOverrideMaxSpeed = -1.0;
  overridden->ForwardsLinkageOverrideMaxSpeed = 3.0;
  EXPECT_DOUBLE_EQ(Cutin(*overridden, -4.0, 0.3, 1, nullptr, 0.5), 5000 - 3000.0 / 3);
  auto linked = LinkedUnit({{-2, 0.1, 0.5}});
  PathModel manual{};
  manual.NonDirectionalOverrideFlags = kManualSecondarySteering;
  int32_t shortcuts = 0, others = 0;
  for (const SpineUnit* unit : {plain.get(), overridden.get(), linked.get()}) {
    const PathModel* const models[] = {nullptr, &manual};
    for (const PathModel* model : models) {
      for (const double speed : {2.0, 4.0, 0.0, -2.0}) {
        double fixed = -1;
        const bool shortcut = FixedAxleCutin(*unit, speed, model, &fixed);
        bool moved = false;
        for (const double angle : {0.0, 0.3, -1.2, 7.0}) {
          double c = -12345;
          ASSERT_EQ(CutinOffset(unit, speed, model, 0.5, &c, angle, 1), 1);
          if (shortcut) {
            EXPECT_EQ(std::bit_cast<uint64_t>(c), std::bit_cast<uint64_t>(fixed));
          }
          moved = moved || c != (speed >= 0 ? unit->EFAxleOffset : unit->EFAxleOffsetReverse);
        }
        EXPECT_EQ(shortcut, !moved) << "speed " << speed;
        ++(shortcut ? shortcuts : others);
      }
    }
  }
  // The plain unit always; the overridden one forwards without the model,
  // and with it beyond its speed limit or standing.
  EXPECT_EQ(shortcuts, 8 + 3 + 2);
  EXPECT_EQ(others, 24 - 13);
}

TEST_F(CutinOffsetTest, TheRangeOverTheAnglesUpToTheLargest) {
  const auto unit = LinkedUnit({{-2, 0.1, 500, -3, -1}, {-2, 0.3, -400, -3, -1}, {-2, 0.6, 2000, -3, -1}});
  unit->EFSteeredAxleOffset = 1000;
  double largest = 0, smallest = 0;
  // At 0 and 0.1: 1,500; at 0.3: 600; 0.6 lies beyond the largest angle.
  EXPECT_EQ(CutinOffsetRange(unit.get(), 1.0, 0.5, &largest, &smallest), 1);
  EXPECT_DOUBLE_EQ(largest, 1500);
  EXPECT_DOUBLE_EQ(smallest, 600);
  EXPECT_EQ(CutinOffsetRange(unit.get(), 1.0, 0.7, &largest, &smallest), 1);
  EXPECT_DOUBLE_EQ(largest, 3000);
}

TEST_F(CutinOffsetTest, LinkedWheelsBeyondTheirLimitCutTheProportionBack) {
  // The linked rear wheels turn about their pivot at the fixed axle: at
  // half the steering angle, 0.2 rad at 0.4; limited to 0.1 rad they take a
  // quarter of it.
  auto unit = LinkedUnit({{-2, 0.1, 0.5, -1}});
  unit->RearAxlePivotOffset = 6000;
  unit->AxleTypeRear = -22;
  unit->LinkedWheelAngleLimited = 1;
  unit->MaxLinkedWheelAngle = 0.1;
  EXPECT_NEAR(Cutin(*unit, 1.0, 0.4), 6000 - 0.2 * 6000, 1e-9);
  EXPECT_NEAR(Cutin(*unit, 1.0, -0.4), 6000 - 0.2 * 6000, 1e-9);
  EXPECT_DOUBLE_EQ(Cutin(*unit, 1.0, 0.4, 0), 4000);
  EXPECT_DOUBLE_EQ(Cutin(*unit, 1.0, 0.15), 6000 - 6000.0 / 3);
}

}  // namespace
