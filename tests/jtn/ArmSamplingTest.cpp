// How densely the lines along a roundabout's arms are sampled. The builder's
// arms are drawn on 1 km beyond their ends; where the arm is built (within
// the sampled reach of the centre) every line is sampled at the arm's chord,
// and farther out a straight run keeps its ends only, so no line carries
// thousands of points that every offset and search would walk again.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "CalculatedRoundabout.h"
#include "jtn/JTN_CalcHelpers.h"
#include "lib_dwg.h"
#include "lib_geom.h"

namespace {

using calculated_roundabout::CalculatedRoundaboutTest;

class ArmSamplingTest : public CalculatedRoundaboutTest {};

struct NamedLine {
  std::string Name;
  const sPLine* Line;
};

std::vector<NamedLine> ArmLines(const JunctionArm* arm) {
  const JunctionArmSurfaceConstruction& s = arm->SurfaceConstruction;
  return {{"adjusted alignment", &arm->AdjustedAlignment},
          {"entry inner", &arm->Entry.CalculatedLines.InnerDefinitionLine},
          {"exit inner", &arm->Exit.CalculatedLines.InnerDefinitionLine},
          {"entry outer", &arm->Entry.CalculatedLines.OuterDefinitionLine},
          {"exit outer", &arm->Exit.CalculatedLines.OuterDefinitionLine},
          {"entry kerb", &arm->Entry.CalculatedLines.OuterCurbLine},
          {"surface alignment", &s.ConstructionElevatedAlignment},
          {"surface edge", &s.ConstructionElevatedOuterETW},
          {"surface kerb", &s.ConstructionElevatedOuterKerb}};
}

TEST_F(ArmSamplingTest, FarStraightRunsKeepTheirEndsAndTheArmIsSampledAtItsChord) {
  ASSERT_TRUE(Make());
  const Junction* j = junction_.get();
  for (void* item = j->Arms.Head; item; item = HeaderOf(item)->Next) {
    const auto* arm = static_cast<const JunctionArm*>(item);
    const double h = GetArmScaledLength(j, arm);
    // Everything of the arm is built within 100 m of the centre, and its
    // sampling need not reach farther than 200 m.
    const double built = 100 * m_, reach = 200 * m_;
    const sPLine* drawn = JunctionArm::ActiveAlignment(const_cast<JunctionArm*>(arm), j);
    ASSERT_GT(Distance2D(&drawn->FirstVertex->Point, &j->Location), 5 * reach) << "the arm runs far";
    for (const NamedLine& named : ArmLines(arm)) {
      SCOPED_TRACE(named.Name + " of arm " + std::to_string(arm->ArmIndex));
      ASSERT_TRUE(sPLine::IsALine(named.Line));
      int32_t far = 0, count = 0;
      for (const sPLineVertex* v = named.Line->FirstVertex; v; v = v->Next) {
        ++count;
        const double d = Distance2D(&v->Point, &j->Location);
        if (d > reach) ++far;
        // Where the arm is built no segment is longer than two chords (offset
        // arcs stretch theirs a little, and a construction point of the
        // inner line may take the place of the sample beside it).
        if (v->Next && d < built && Distance2D(&v->Next->Point, &j->Location) < built) {
          EXPECT_LT(Distance2D(&v->Point, &v->Next->Point), 2.1 * h) << "vertex " << count;
        }
      }
      // At most each approach's and each departure's far end.
      EXPECT_LE(far, 2);
      // The lines round the roundel and along the arm's sampled reach, not
      // along the kilometre (3,600 points a side at the chord).
      EXPECT_LT(count, 4 * reach / h);
    }
  }
}

TEST_F(ArmSamplingTest, AStraightArmWithoutDeflectionApproachesAlongItsDrawnLine) {
  ASSERT_TRUE(Make());
  const Junction* j = junction_.get();
  const double R = JunctionRoundabout::OutsideETWRadius(j);
  for (void* item = j->Arms.Head; item; item = HeaderOf(item)->Next) {
    const auto* arm = static_cast<const JunctionArm*>(item);
    const sPLine& adjusted = arm->AdjustedAlignment;
    const sPLine* drawn = JunctionArm::ActiveAlignment(const_cast<JunctionArm*>(arm), j);
    // From the blend point to the outside circle, every vertex on the drawn
    // line.
    EXPECT_NEAR(Distance2D(&adjusted.FirstVertex->Point, &arm->BlendPoint), 0, 1e-6 * m_);
    EXPECT_NEAR(Distance2D(&adjusted.LastVertex->Point, &j->Location), R, 1e-6 * m_);
    for (const sPLineVertex* v = adjusted.FirstVertex; v; v = v->Next) {
      sPoint nearest{};
      double tangent = 0;
      ASSERT_EQ(MinDistanceTosPLine(drawn, &v->Point, &nearest, nullptr, nullptr, nullptr, &tangent), 1);
      EXPECT_NEAR(Distance2D(&nearest, &v->Point), 0, 1e-6 * m_);
    }
  }
}

}  // namespace
