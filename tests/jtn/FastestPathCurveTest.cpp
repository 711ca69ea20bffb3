// A fastest path is the line a vehicle can drive: along the drawn polyline
// no short stretch bends tighter than the radius the path reports (the arc
// over the radius calculation length), no vertex runs inside the island's
// kerb plus the island offset, the path keeps its entry boundary line and
// never folds back on itself. All are measured on the drawn polyline of
// roundabouts of three to six arms, evenly spaced and skewed, with one and
// two lanes, for both driving sides.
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
#include "clay/CLAY_Memory.h"
#include "jtn/JTN_CalcHelpers.h"
#include "jtn/JTN_FastestPaths.h"
#include "jtn/JTN_VehiclePath.h"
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
 public:
  OwnedJunction MakeFor(const Layout& c) { return Make(c); }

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

// Builds every table layout's paths and hands the junction, its arm count
// and the layout's label to `check`.
template <typename Check>
void ForEveryLayout(FastestPathCurveTest* test, const Check& check) {
  for (const Layout& c : Layouts()) {
    const std::string label = Label(c);
    OwnedJunction junction = test->MakeFor(c);
    ASSERT_TRUE(junction) << label;
    auto standard = roundabout_steps::AttachBlankStandard(junction.get());
    const int32_t n = RunStepsToYieldLines(junction.get());
    ASSERT_EQ(n, static_cast<int32_t>(c.degrees.size())) << label;
    ASSERT_EQ(CalculateFastestPaths(junction.get(), n), 1) << label;
    check(junction.get(), n, label);
  }
}

// Hands each in-use record of every table layout, with its entry and exit
// arms, to `check`.
template <typename Check>
void ForEveryPath(FastestPathCurveTest* test, const Check& check) {
  ForEveryLayout(test, [&](Junction* junction, int32_t n, const std::string& label) {
    for (int32_t i = 0; i < n; ++i) {
      JunctionArm* entry = junction->ArmTable[i].Arm;
      for (const JunctionArmFastestLineMinRadius& record : entry->FastestLines) {
        if (!sPLine::IsALine(&record.Path)) continue;
        check(junction, entry, junction->ArmTable[record.ExitArm].Arm, record,
              label + ": arm " + std::to_string(i) + " to " + std::to_string(record.ExitArm));
      }
    }
  });
}

// No vertex of any path lies more than 5 cm inside the island's kerb plus
// the island offset (the spline once swung up to 0.9 m inside it between
// two of its points).
TEST_F(FastestPathCurveTest, EveryPathKeepsTheIslandClear) {
  int32_t paths = 0;
  ForEveryPath(this, [&](Junction* junction, JunctionArm* entry, JunctionArm* exit,
                         const JunctionArmFastestLineMinRadius& record, const std::string& label) {
    ++paths;
    const double clear = ClearRadius(junction, entry, exit);
    EXPECT_LE(path_measure::DeepestInside(record.Path, junction->Location, clear),
              0.05 * CorvaldCadEntity::_1m(junction))
        << label;
  });
  // Most pairs of the table get a path (every pair is the target below).
  EXPECT_GE(paths, 500);
}

// No path runs more than 10 cm beyond its entry boundary line (the lead
// lines and the island's clearance between them) away from its ends: one
// that does went round the wrong side of the island or through a splitter
// (a near U-turn cut straight across against the traffic). A graze of a
// chord of the line's bend round the island stays within that. The exit
// boundary line is not held: between arms far apart it is a chord across
// the carriageway that a path round the island has to cross.
TEST_F(FastestPathCurveTest, NoPathRunsBeyondItsEntryBoundaryLine) {
  ForEveryPath(this, [&](Junction* junction, JunctionArm* entry, JunctionArm* exit,
                         const JunctionArmFastestLineMinRadius& record, const std::string& label) {
    const double m = CorvaldCadEntity::_1m(junction);
    const double L = GetArmScaledLength(junction, entry);
    DwgEntityPLine* inner = BuildFastestPathInnerBoundary(junction, entry, exit, 5 * L, nullptr);
    ASSERT_TRUE(inner) << label;
    // The path starts and ends on the line.
    EXPECT_LE(path_measure::DeepestBeyond(record.Path, inner->PLine, 10 * m), 0.1 * m) << label;
    sPLine::Drop(&inner->PLine);
    ReleaseMemory(inner, "FastestPathCurveTest", __LINE__);
  });
}

// No path folds back on itself: no 2 m stretch of it lies on a circle
// under 1 m across (one near U-turn's spline, pinned round the island, ran
// up over it and back down on a 0.5 m hairpin).
TEST_F(FastestPathCurveTest, NoPathFoldsBackOnItself) {
  ForEveryPath(this, [&](Junction* junction, JunctionArm*, JunctionArm*, const JunctionArmFastestLineMinRadius& record,
                         const std::string& label) {
    const double m = CorvaldCadEntity::_1m(junction);
    EXPECT_GE(path_measure::TightestRadius(record.Path, 2 * m, 0.1 * m), 1 * m) << label;
  });
}

// Every entry reaches every other exit, the near U-turns of the skewed
// six-arm layout (arms 45 and 50 degrees apart) among them: refined from its
// two end points alone, such a path went straight across from entry to exit
// or into the island, and none was kept.
TEST_F(FastestPathCurveTest, EveryEntryReachesEveryOtherExit) {
  ForEveryLayout(this, [&](Junction* junction, int32_t n, const std::string& label) {
    for (int32_t i = 0; i < n; ++i) {
      int32_t paths = 0;
      for (const JunctionArmFastestLineMinRadius& record : junction->ArmTable[i].Arm->FastestLines)
        paths += sPLine::IsALine(&record.Path);
      EXPECT_EQ(paths, n - 1) << label << ": arm " << i;
    }
  });
}

// The drawn curve's tightest radius over any 2 m stretch is at least 0.9 of
// the radius the path reports (a spline through apex points once bent down
// to a twentieth of it where it met the island's offset circle).
TEST_F(FastestPathCurveTest, NoShortStretchBendsTighterThanTheReportedRadius) {
  ForEveryPath(this, [&](Junction* junction, JunctionArm*, JunctionArm*, const JunctionArmFastestLineMinRadius& record,
                         const std::string& label) {
    const double m = CorvaldCadEntity::_1m(junction);
    const double tightest = path_measure::TightestRadius(record.Path, 2 * m, 0.1 * m);
    EXPECT_GE(tightest, 0.9 * record.MinRadius)
        << label << ": tightest " << tightest / m << " m, reported " << record.MinRadius / m << " m";
  });
}

// Where no chain of arcs fits, the builder's spline stands in; on the near
// U-turns of the skewed six-arm layout (arms 45 and 50 degrees apart) it too
// goes the long way round the island, clear of it and of the entry boundary
// line. Refined from its two ends alone it went straight across from entry to
// exit against the traffic (refused as running beyond the line) and then had
// no path; the second build through the far side of the island finds it.
TEST_F(FastestPathCurveTest, TheSplineThatStandsInTakesTheNearUTurnsRoundTheIsland) {
  for (int32_t lanes : {1, 2})
    for (int32_t side : {1, 2}) {
      const Layout c{"6 skewed", {0, 45, 120, 180, 250, 310}, lanes, side};
      OwnedJunction junction = MakeFor(c);
      ASSERT_TRUE(junction);
      auto standard = roundabout_steps::AttachBlankStandard(junction.get());
      ASSERT_EQ(RunStepsToYieldLines(junction.get()), 6);
      const double m = CorvaldCadEntity::_1m(junction.get());
      for (const auto& [i, j] : {std::pair{0, 5}, std::pair{1, 0}}) {
        const std::string label = Label(c) + ": arm " + std::to_string(i) + " to " + std::to_string(j);
        JunctionArm* entry = junction->ArmTable[i].Arm;
        JunctionArm* exit = junction->ArmTable[j].Arm;
        const double L = GetArmScaledLength(junction.get(), entry);
        DwgEntityPLine* inner = BuildFastestPathInnerBoundary(junction.get(), entry, exit, 5 * L, nullptr);
        DwgEntityPLine* outer = BuildFastestPathOuterBoundary(junction.get(), entry, exit, 5 * L, nullptr);
        ASSERT_TRUE(inner && outer) << label;
        const double clear = ClearRadius(junction.get(), entry, exit);
        RoundaboutPath builder(CorvaldCadEntity::LengthScale(junction.get()));
        builder.SetInputs(&outer->PLine, &inner->PLine, 5 * L, L, m);
        builder.SetKeepOut(&junction->Location, clear, 0.01 * m);
        const JunctionFastestPathSettings& smoothing = junction->FastestPathSettings;
        sPLine path{};
        EXPECT_TRUE(builder.Build(2, smoothing.GammaX, smoothing.GammaY, smoothing.Tension)) << label;
        builder.AppendPathTo(&path, false);
        EXPECT_TRUE(sPLine::IsALine(&path)) << label;
        EXPECT_LE(path_measure::DeepestInside(path, junction->Location, clear), 0.05 * m) << label;
        EXPECT_LE(path_measure::DeepestBeyond(path, inner->PLine, 10 * m), 0.1 * m) << label;
        sPLine::Drop(&path);
        for (DwgEntityPLine* line : {inner, outer}) {
          sPLine::Drop(&line->PLine);
          ReleaseMemory(line, "FastestPathCurveTest", __LINE__);
        }
      }
    }
}

}  // namespace

