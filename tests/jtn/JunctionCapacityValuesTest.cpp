// The entry geometry for the capacity program: flare, entry angle, upstream
// approach width and the unit conversion of the selected value set.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "DrawingTest.h"
#include "EngineFixture.h"
#include "JunctionAccessors.h"
#include "JunctionBuilder.h"
#include "PathBuilder.h"
#include "Slots.h"
#include "dwg/DWG_Drawing.h"
#include "jtn/JTN_ArmBody.h"
#include "jtn/JTN_ArmOrder.h"
#include "jtn/JTN_CapacityValues.h"
#include "jtn/JTN_Crossovers.h"
#include "lib_geom.h"

namespace {

using testing_support::ArmAt;
using testing_support::DrawingTest;
using testing_support::JunctionBuilder;
using testing_support::OwnedJunction;
using testing_support::PathDrawing;

class JunctionCapacityValuesTest : public DrawingTest {
 protected:
  OwnedJunction Make(std::vector<double> degrees) {
    return JunctionBuilder(drawing_->Settings()).Calculable().Arms(std::move(degrees)).Build();
  }
  // Every step before the capacity values.
  static int32_t Calculate(Junction* junction) {
    const int32_t n = GetArmCount(junction);
    EXPECT_TRUE(PrepareRoundaboutCalculation(junction));
    for (int32_t i = 0; i < n; ++i) EXPECT_TRUE(PrepareJunctionArm(junction, junction->ArmTable[i].Arm));
    IntersectJunctionArms(junction, n);
    SortJunctionArms(junction, n);
    EXPECT_EQ(CalculateArmGeometry(junction, n), 1);
    CalculateArmCrossovers(junction, n);
    CalculateYieldLines(junction, n);
    return n;
  }
  // The first arm drawn 300 m out along the x axis and built from its drawn
  // start: long enough for a width measured 100 m upstream.
  static JunctionArm* MakeLongEastArm(Junction* junction) {
    const double m = CorvaldCadEntity::_1m(junction);
    JunctionArm* arm = ArmAt(junction, 0);
    sPLine::Drop(&arm->Alignment);
    arm->Alignment.Add(300 * m, 0.0);
    arm->Alignment.Add(20 * m, 0.0);
    arm->BlendPoint = sPoint{300 * m, 0, 0};
    return arm;
  }
  static int32_t Count(const LinkedList& list) {
    int32_t count = 0;
    for (const void* item = list.Head; item; item = HeaderOf(item)->Next) ++count;
    return count;
  }
};

TEST_F(JunctionCapacityValuesTest, AnApproachAsWideAsTheEntryHasNoFlare) {
  OwnedJunction junction = Make({0, 90, 180, 270});
  Calculate(junction.get());
  JunctionArm* arm = junction->ArmTable[0].Arm;
  const double e = Distance2D(&arm->Entry.IntersectPoints.PointA, &arm->Entry.IntersectPoints.PointB);
  const int32_t lines = Count(junction->VehicleConflictTangentList);
  double length = -1, sharpness = -1;
  EXPECT_TRUE(CalculateArmFlareGeometry(junction.get(), arm, e, 1, &length, &sharpness));
  EXPECT_EQ(length, 0);
  EXPECT_EQ(sharpness, 0);
  EXPECT_EQ(Count(junction->VehicleConflictTangentList), lines);
  arm->Flags |= kArmNoEntry;
  EXPECT_FALSE(CalculateArmFlareGeometry(junction.get(), arm, 0, 1, &length, &sharpness));
}

TEST_F(JunctionCapacityValuesTest, TheStepFillsTheRoundaboutValueSetInMetres) {
  OwnedJunction junction = Make({0, 90, 180, 270});
  const int32_t n = Calculate(junction.get());
  JunctionArm* exitOnly = junction->ArmTable[3].Arm;
  exitOnly->Flags |= kArmNoEntry;
  for (int32_t i = 0; i < n; ++i) junction->ArmTable[i].Arm->HUDValues.G50 = 7;
  CalculateCapacityValues(junction.get(), n);
  const double m = CorvaldCadEntity::_1m(junction.get());
  for (int32_t i = 0; i < n; ++i) {
    const JunctionArm* arm = junction->ArmTable[i].Arm;
    const JunctionArmHUDValues& h = arm->HUDValues;
    EXPECT_NEAR(h.V, 7.0, 1e-9) << i;                  // metres
    EXPECT_NEAR(h.ApproachWidth, 7.0 * m, 1e-6 * m) << i;  // drawing units
    EXPECT_NEAR(h.D, 2 * (27 + 0.5), 1e-9) << i;       // no kerb lines yet: the fallback
    EXPECT_EQ(h.G50, 0) << i;
    EXPECT_NEAR(h.PHI, std::fabs(arm->Entry.IntersectPoints.EntryAngle) * 57.29577951308232, 1e-12) << i;
    EXPECT_NEAR(h.E * m, Distance2D(&arm->Entry.IntersectPoints.PointA, &arm->Entry.IntersectPoints.PointB),
                1e-6 * m)
        << i;
    EXPECT_EQ(h.ExitOnly, arm == exitOnly ? 1 : 0) << i;
    // The inner line reaches 73 m back from the roundabout: VM is V.
    EXPECT_NEAR(h.VM, 7.0 * m, 1e-6 * m) << i;
  }
}

TEST_F(JunctionCapacityValuesTest, EachValueSetMeasuresTheFlareAtItsOwnWidth) {
  OwnedJunction junction = Make({0, 90, 180, 270});
  const double m = CorvaldCadEntity::_1m(junction.get());
  // One arm long enough for a width 100 m upstream, with lanes narrower
  // than the carriageway there: its two widths differ.
  JunctionArm* longArm = MakeLongEastArm(junction.get());
  const int32_t n = Calculate(junction.get());
  longArm->Entry.RoadLaneWidth = 3 * m;
  CalculateCapacityValues(junction.get(), n);
  for (int32_t i = 0; i < n; ++i) {
    JunctionArm* arm = junction->ArmTable[i].Arm;
    const JunctionArmHUDValues& h = arm->HUDValues;
    SCOPED_TRACE(i);
    // The second set's flare is the one its own width gives.
    double atWidth = -1;
    ASSERT_TRUE(CalculateArmFlareGeometry(junction.get(), arm, h.VM, 0, &atWidth, nullptr));
    EXPECT_EQ(h.LM, atWidth);
    if (arm == longArm) {
      EXPECT_NEAR(h.V, 6.0, 1e-9);
      EXPECT_NEAR(h.VM, 7 * m, 1e-3 * m);
      EXPECT_GT(std::fabs(h.LM - h.L * m), 0.1 * m);
    } else {
      // A short arm measures no width upstream: one flare for both sets.
      EXPECT_NEAR(h.VM, h.V * m, 1e-9 * m);
      EXPECT_NEAR(h.LM, h.L * m, 1e-9 * m);
    }
  }
}

TEST_F(JunctionCapacityValuesTest, TheUpstreamWidthIsMeasured100MetresBack) {
  OwnedJunction junction = Make({0});
  const double m = CorvaldCadEntity::_1m(junction.get());
  JunctionArm* arm = MakeLongEastArm(junction.get());
  Calculate(junction.get());
  arm->HUDValues.V = 6 * m;
  sPoint upstream{}, across{};
  // The carriageway is the two 3.5 m lanes at the junction.
  EXPECT_NEAR(CalculateArmApproachWidthUpstream(junction.get(), arm, &upstream, &across), 7 * m, 1e-3 * m);
  EXPECT_GT(std::hypot(upstream.x, upstream.y), 120 * m);
}

TEST_F(JunctionCapacityValuesTest, AnUnavailableConflictMethodFallsBackWithAWarning) {
  OwnedJunction junction = Make({0, 90});
  const double m = CorvaldCadEntity::_1m(junction.get());
  JunctionArm* a = ArmAt(junction.get(), 0);
  JunctionArm* b = ArmAt(junction.get(), 1);
  // The entry heads west along y = 25 m, missing the mid-circulatory circle
  // (22 m); the next exit's path comes south along x = 0.
  a->Entry.IntersectPoints.YieldRoadCentreIntersect = sPoint{30 * m, 25 * m, 0};
  a->Entry.IntersectPoints.CentreLineTangent = kPi;
  a->Entry.IntersectPoints.PointA = sPoint{27 * m, 0, 0};
  b->Exit.IntersectPoints.YieldRoadCentreIntersect = sPoint{0, 40 * m, 0};
  b->Exit.IntersectPoints.CentreLineTangent = -kPi / 2;
  b->Exit.IntersectPoints.PointA = sPoint{-5 * m, 27 * m, 0};
  const struct {
    int32_t method;
    bool unmet;
  } cases[] = {{3, true}, {2, false}, {1, false}};
  for (const auto& c : cases) {
    a->ConflictMethod = c.method;
    ASSERT_TRUE(CalculateArmEntryAngle(junction.get(), a, b)) << c.method;
    EXPECT_EQ(a->ConflictMethodUsed, 2) << c.method;
    EXPECT_NEAR(a->Entry.IntersectPoints.EntryAngle, kPi / 4, 1e-9) << c.method;
    EXPECT_EQ((a->Flags & kArmConflictMethodUnmet) != 0, c.unmet) << c.method;
    EXPECT_NE(a->CalculationFlags & kCalcEntryAngleDone, 0);
  }
  int32_t warnings = 0;
  for (const void* item = junction->Warnings.Head; item; item = HeaderOf(item)->Next)
    if (static_cast<const WarningSymbol*>(item)->TestID == kTestEntryConflictAngleMethod) ++warnings;
  EXPECT_EQ(warnings, 1);

  ASSERT_TRUE(CalculateArmEntryAngle(junction.get(), a, nullptr));
  EXPECT_EQ(a->ConflictMethodUsed, -1);
  EXPECT_EQ(a->Entry.IntersectPoints.EntryAngle, 0);
}

TEST_F(JunctionCapacityValuesTest, EachValueSetConvertsItsOwnLengths) {
  const struct {
    int32_t type;
    bool roundaboutSetInMetres;  // E V L R D
    bool secondSetInMetres;      // ApproachWidth VM E LM Dist K
  } cases[] = {{0, true, false}, {1, false, true}, {5, false, false}};
  for (const auto& c : cases) {
    OwnedJunction junction = Make({0});
    const double m = CorvaldCadEntity::_1m(junction.get());
    AsRoundabout(junction.get())->ArcadyType = c.type;
    JunctionArmHUDValues& h = ArmAt(junction.get(), 0)->HUDValues;
    for (double* v : {&h.E, &h.V, &h.L, &h.R, &h.D, &h.ApproachWidth, &h.VM, &h.LM, &h.Dist, &h.K}) *v = 2 * m;
    h.PHI = 30;
    ConvertCapacityValues(junction.get(), 1);
    const double first = c.roundaboutSetInMetres ? 2 : 2 * m;
    const double second = c.secondSetInMetres ? 2 : 2 * m;
    for (double v : {h.V, h.L, h.R, h.D}) EXPECT_NEAR(v, first, 1e-9 * m) << c.type;
    for (double v : {h.ApproachWidth, h.VM, h.LM, h.Dist, h.K}) EXPECT_NEAR(v, second, 1e-9 * m) << c.type;
    EXPECT_NEAR(h.E, c.type == 5 ? 2 * m : 2, 1e-9 * m) << c.type;
    EXPECT_EQ(h.PHI, 30);
  }
}

// The direction of an arm's centre line where it meets the roundabout: for
// the entry at the segment that crosses the yield line, for the exit at the
// first vertex strictly inside the outside circle, from the vertex before
// it to the vertex after it. A line that meets the roundabout at its very
// first vertex has no vertex before it and gives no direction.
TEST_F(JunctionCapacityValuesTest, TheCentreLineDirectionIsTakenAcrossTheVertexWhereItMeetsTheRoundabout) {
  OwnedJunction junction = Make({0});
  const double m = CorvaldCadEntity::_1m(junction.get());
  junction->Location = sPoint{0, 0, 0};
  // Outside radius 10 + 0 + 0 + 5 = 15 m.
  JunctionRoundabout* r = AsRoundabout(junction.get());
  r->CentreIslandDiameter = 20 * m;
  r->ApronWidth = 0;
  r->InsideLaneOffset = 0;
  r->CirculatoryLanes = 1;
  r->CirculatoryLaneWidths[0] = 5 * m;
  JunctionArm* arm = ArmAt(junction.get(), 0);
  const sPoint untouched{1 * m, 2 * m, 0};
  struct XY {
    double x, y;  // metres
  };
  struct Case {
    const char* name;
    std::vector<XY> line;
    bool found;
    XY at;
    double tangent;
  };
  const Case exits[] = {
      {"first vertex inside", {{60, 0}, {30, 0}, {10, 0}, {0, 0}}, true, {10, 0}, kPi},
      {"it is the last vertex", {{60, 0}, {30, 10}, {10, 0}}, true, {10, 0}, std::atan2(-10.0, -20.0)},
      {"on the circle is not inside", {{40, 0}, {15, 0}, {5, 0}, {0, -20}}, true, {5, 0}, std::atan2(-20.0, -15.0)},
      {"the line starts inside", {{5, 0}, {40, 0}}, false, {5, 0}, 0},
      {"no vertex inside", {{60, 0}, {15, 0}}, false, {1, 2}, 0},
  };
  // Each case's centre line on the side, then the side's direction found.
  auto check = [&](JunctionArmSideValues& side, bool (*direction)(Junction*, JunctionArm*), const Case& c) {
    sPLine& line = side.CalculatedLines.CentreLine;
    sPLine::Drop(&line);
    for (const XY& p : c.line) line.Add(p.x * m, p.y * m);
    side.IntersectPoints.YieldRoadCentreIntersect = untouched;
    side.IntersectPoints.CentreLineTangent = 9;
    EXPECT_EQ(direction(junction.get(), arm), c.found) << c.name;
    EXPECT_NEAR(side.IntersectPoints.CentreLineTangent, c.tangent, 1e-12) << c.name;
    EXPECT_NEAR(side.IntersectPoints.YieldRoadCentreIntersect.x, c.at.x * m, 1e-9 * m) << c.name;
    EXPECT_NEAR(side.IntersectPoints.YieldRoadCentreIntersect.y, c.at.y * m, 1e-9 * m) << c.name;
  };
  for (const Case& c : exits) check(arm->Exit, CalculateArmExitDirection, c);
  // The entry: the yield line runs across at x = 20 m.
  sPLine& yield = arm->Entry.CalculatedLines.YieldLine;
  sPLine::Drop(&yield);
  yield.Add(20 * m, -30 * m);
  yield.Add(20 * m, 30 * m);
  const Case entries[] = {
      {"crossed on the second segment", {{60, 0}, {30, 0}, {10, 0}, {0, 0}}, true, {20, 0}, kPi},
      {"crossed on the last segment", {{60, 0}, {30, 10}, {10, -10}}, true, {20, 0}, std::atan2(-10.0, -50.0)},
      {"crossed on the first segment", {{30, 0}, {10, 0}, {0, 0}}, false, {1, 2}, 0},
      {"never crossed", {{60, 0}, {30, 0}}, false, {1, 2}, 0},
  };
  for (const Case& c : entries) check(arm->Entry, CalculateArmEntryDirection, c);
}

}  // namespace
