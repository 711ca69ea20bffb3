// The line-arc outer construction takes the far outer point as its corner
// only when that point lies on the offset line (within 1 mm): the straight
// through the outer points then leaves the line there. When the straight
// misses the offset line and the far point stands off it, there is no corner
// to set out: the construction is reported failed and the side takes the
// single roundel arc.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "DrawingTest.h"
#include "EngineFixture.h"
#include "PathBuilder.h"
#include "RoundaboutFixture.h"
#include "RoundaboutSteps.h"
#include "dwg/DWG_Drawing.h"
#include "jtn/JTN_InnerDefinitionLine.h"
#include "jtn/JTN_OuterDefinitionLine.h"
#include "lib_geom.h"

namespace {

using junction_fixture::FourArmRoundabout;
using junction_fixture::kMetre;
using roundabout_steps::CountWarnings;
using testing_support::ArmAt;
using testing_support::DrawingTest;
using testing_support::OwnedJunction;
using testing_support::PathDrawing;

class OuterCornerOffTheLineTest : public DrawingTest {};

// Arm 0 comes in along the x axis. Its inner line is set on the axis from
// 100 m to 27 m, the reference points on it at 60 m (far) and 30 m (near);
// two 3.5 m lanes on approach and entry (wa = we = 7 m). The offset line is
// built on the alignment moved by half the centre gap, so it runs parallel to
// the straight through the outer points, half the gap from it, and never
// crosses it: within 1 mm the far point is the corner and the construction
// goes on; farther, warning 408 (the exit's 409) stands at the far outer
// point, 7 m square off the inner line at 60 m on the side's outer side.
TEST_F(OuterCornerOffTheLineTest, AStraightMissingTheOffsetLineFailsTheConstruction) {
  const struct {
    const char* name;
    double gapMm;  // the centre gap; the straight stands half of it off the line
    bool fails;
  } cases[] = {
      {"on the line", 0, false},
      {"0.9 mm off", 1.8, false},
      {"1.1 mm off", 2.2, true},
      {"0.5 m off", 1000, true},
  };
  for (const auto& c : cases) {
    for (const bool mirrored : {false, true}) {
      for (const bool entry : {true, false}) {
        SCOPED_TRACE(std::string(c.name) + (mirrored ? ", left-hand, " : ", right-hand, ") +
                     (entry ? "entry" : "exit"));
        OwnedJunction junction = FourArmRoundabout(drawing_->Settings(), mirrored);
        ASSERT_TRUE(junction);
        Junction* j = junction.get();
        JunctionArm* arm = ArmAt(j, 0);
        arm->OuterETWCalculationMode = 1;
        arm->ArcSegmentLength = 300;
        for (JunctionArmSideValues* side : {&arm->Entry, &arm->Exit}) {
          side->Lanes = side->RoadLanes = 2;
          side->LaneWidth = side->RoadLaneWidth = 3.5 * kMetre;
          side->OuterRoundelRadius.Distance = 20 * kMetre;
        }
        JunctionArmSideValues* side = entry ? &arm->Entry : &arm->Exit;
        ASSERT_TRUE(CalculateArmInnerDefinitionLine(j, arm, side));
        // No splitter: the outer points stand off PointH and PointA.
        arm->SplitterCalculationMode = 0;
        arm->RoadCentreGapWidth = c.gapMm * kMetre / 1000;
        sPLine& inner = side->CalculatedLines.InnerDefinitionLine;
        DropsPLineVertexList(&inner);
        inner.Add(100 * kMetre, 0, 0);
        inner.Add(27 * kMetre, 0, 0);
        side->IntersectPoints.PointH = sPoint{60 * kMetre, 0, 0};
        side->IntersectPoints.PointA = sPoint{30 * kMetre, 0, 0};
        DropWarningSymbolList(&j->Warnings);

        EXPECT_TRUE(CalculateArmOuterDefinitionLine(j, arm, side));
        const int16_t construct = entry ? 408 : 409;
        ASSERT_EQ(CountWarnings(j, construct), c.fails ? 1 : 0);
        for (int16_t test : {410, 411}) EXPECT_EQ(CountWarnings(j, test), 0) << test;
        if (!c.fails) continue;
        for (int16_t test : {412, 413, 414, 415}) EXPECT_EQ(CountWarnings(j, test), 0) << test;
        // The line runs towards the roundabout (-x); the outer side lies to its
        // right (+y) for a right-hand entry and a left-hand exit.
        const double outer = (entry != mirrored) ? 1.0 : -1.0;
        for (const void* item = j->Warnings.Head; item; item = HeaderOf(item)->Next) {
          const WarningSymbol* w = static_cast<const WarningSymbol*>(item);
          if (w->TestID != construct) continue;
          EXPECT_NEAR(w->DisplayLocation.x, 60 * kMetre, 1);
          EXPECT_NEAR(w->DisplayLocation.y, outer * 7 * kMetre, 1);
        }
      }
    }
  }
}

}  // namespace
