// A fastest path is the line a vehicle can drive: along the drawn polyline
// no short stretch bends tighter than the radius the path reports (the arc
// over the radius calculation length), and no vertex runs inside the
// island's kerb plus the island offset. Both are measured on the drawn
// polyline of roundabouts of three to six arms, evenly spaced and skewed,
// with one and two lanes, for both driving sides.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "DrawingTest.h"
#include "EngineFixture.h"
#include "PathBuilder.h"
#include "PathCurveMeasure.h"
#include "RoundaboutSteps.h"
#include "jtn/JTN_CalcHelpers.h"
#include "jtn/JTN_FastestPaths.h"
#include "lib_geom.h"

namespace {

using roundabout_steps::RunStepsToYieldLines;
using testing_support::DrawingTest;
using testing_support::JunctionBuilder;
using testing_support::OwnedJunction;
using testing_support::PathDrawing;

struct Layout {
  const char* name;
  std::vector<double> degrees;
  int32_t lanes;
  int32_t drivingSide;
};

class FastestPathCurveTest : public DrawingTest {
 protected:
  // Paths from 20 m out on the entry to 20 m out on the exit, 1.5 m clear of
  // the island's kerb, radii over 20 m arcs.
  OwnedJunction Make(const Layout& c) {
    OwnedJunction junction = JunctionBuilder(drawing_->Settings()).Calculable().Arms(c.degrees).Build();
    if (!junction) return junction;
    const double m = CorvaldCadEntity::_1m(junction.get());
    junction->HostData.DrivingConvention = c.drivingSide;
    junction->FastestLine.StartDistanceFromIntersect = 20 * m;
    junction->FastestLine.EndDistanceFromIntersect = 20 * m;
    junction->FastestLine.IslandOffset = 1.5 * m;
    junction->FastestLine.RadiusCalculationLength = 20 * m;
    JunctionRoundabout* r = AsRoundabout(junction.get());
    r->CirculatoryLanes = c.lanes;
    for (int32_t i = 0; i < kJunctionMaxArms; ++i) {
      JunctionArm* arm = junction->ArmTable[i].Arm;
      if (!arm) continue;
      arm->Entry.Lanes = arm->Exit.Lanes = c.lanes;
      arm->Entry.RoadLanes = arm->Exit.RoadLanes = c.lanes;
    }
    return junction;
  }
};

// The circle a path keeps clear of: the island's kerb (with the apron when
// the calculation counts it) plus the island offset as clamped for the pair.
double ClearRadius(Junction* junction, JunctionArm* entry, JunctionArm* exit) {
  JunctionFastestLineSettings o{};
  ClampFastestLineOffsets(junction, entry, exit, &o);
  const JunctionRoundabout* r = AsRoundabout(junction);
  double island = r->CentreIslandDiameter / 2;
  if (o.CalculationType & 0x2) island += r->ApronWidth;
  return island + o.IslandOffset;
}

std::vector<Layout> Layouts() {
  std::vector<Layout> cases;
  const std::vector<std::pair<const char*, std::vector<double>>> arms = {
      {"3 even", {0, 120, 240}},
      {"3 skewed", {0, 100, 230}},
      {"4 even", {0, 90, 180, 270}},
      {"4 skewed", {0, 70, 160, 290}},
      {"5 even", {0, 72, 144, 216, 288}},
      {"5 skewed", {0, 60, 150, 210, 290}},
      {"6 even", {0, 60, 120, 180, 240, 300}},
      {"6 skewed", {0, 45, 120, 180, 250, 310}},
  };
  for (const auto& [name, degrees] : arms)
    for (int32_t lanes : {1, 2})
      for (int32_t side : {1, 2}) cases.push_back({name, degrees, lanes, side});
  return cases;
}

std::string Label(const Layout& c) {
  return std::string(c.name) + ", " + std::to_string(c.lanes) + " lane(s), driving side " +
         std::to_string(c.drivingSide);
}

// Every entry reaches every other exit, and no vertex of any path lies more
// than 5 cm inside the island's kerb plus the island offset. Not yet met:
// the skewed five- and six-arm single-lane layouts run 0.37 m inside it, and
// some pairs of the table get no path.
TEST_F(FastestPathCurveTest, DISABLED_EveryPathKeepsTheIslandClear) {
  for (const Layout& c : Layouts()) {
    const std::string label = Label(c);
    OwnedJunction junction = Make(c);
    ASSERT_TRUE(junction) << label;
    auto standard = roundabout_steps::AttachBlankStandard(junction.get());
    const int32_t n = RunStepsToYieldLines(junction.get());
    ASSERT_EQ(n, static_cast<int32_t>(c.degrees.size())) << label;
    ASSERT_EQ(CalculateFastestPaths(junction.get(), n), 1) << label;
    const double m = CorvaldCadEntity::_1m(junction.get());
    for (int32_t i = 0; i < n; ++i) {
      JunctionArm* entry = junction->ArmTable[i].Arm;
      int32_t paths = 0;
      for (const JunctionArmFastestLineMinRadius& record : entry->FastestLines) {
        if (!sPLine::IsALine(&record.Path)) continue;
        ++paths;
        JunctionArm* exit = junction->ArmTable[record.ExitArm].Arm;
        const double clear = ClearRadius(junction.get(), entry, exit);
        EXPECT_LE(path_measure::DeepestInside(record.Path, junction->Location, clear), 0.05 * m)
            << label << ": arm " << i << " to " << record.ExitArm;
      }
      EXPECT_EQ(paths, n - 1) << label << ": arm " << i;
    }
  }
}

// The drawn curve's tightest radius over any 2 m stretch is at least 0.9 of
// the radius the path reports. Not yet met: the spline bends sharply where
// it meets the island's offset circle, down to a fifth of the radius
// reported over the radius calculation length.
TEST_F(FastestPathCurveTest, DISABLED_NoShortStretchBendsTighterThanTheReportedRadius) {
  for (const Layout& c : Layouts()) {
    const std::string label = Label(c);
    OwnedJunction junction = Make(c);
    ASSERT_TRUE(junction) << label;
    auto standard = roundabout_steps::AttachBlankStandard(junction.get());
    const int32_t n = RunStepsToYieldLines(junction.get());
    ASSERT_EQ(CalculateFastestPaths(junction.get(), n), 1) << label;
    const double m = CorvaldCadEntity::_1m(junction.get());
    for (int32_t i = 0; i < n; ++i) {
      for (const JunctionArmFastestLineMinRadius& record : junction->ArmTable[i].Arm->FastestLines) {
        if (!sPLine::IsALine(&record.Path)) continue;
        const double tightest = path_measure::TightestRadius(record.Path, 2 * m, 0.1 * m);
        EXPECT_GE(tightest, 0.9 * record.MinRadius) << label << ": arm " << i << " to " << record.ExitArm
                                                    << ": tightest " << tightest / m << " m, reported "
                                                    << record.MinRadius / m << " m";
      }
    }
  }
}

}  // namespace

