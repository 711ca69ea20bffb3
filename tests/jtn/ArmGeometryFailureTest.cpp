// What the arm-geometry step does with a side that cannot be built: an
// exit that cannot meet the roundabout body ends the step with its own code
// and message; definition lines that cannot be built drop the arm with the
// side's message and the step goes on to the next arm.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "DrawingTest.h"
#include "EngineFixture.h"
#include "JunctionAccessors.h"
#include "JunctionBuilder.h"
#include "PathBuilder.h"
#include "jtn/JTN_ArmBody.h"
#include "jtn/JTN_ArmOrder.h"
#include "lib_geom.h"

namespace {

using testing_support::DrawingTest;
using testing_support::JunctionBuilder;
using testing_support::OwnedJunction;
using testing_support::PathDrawing;

class ArmGeometryFailureTest : public DrawingTest {
 protected:
  // Three arms, prepared and intersected.
  OwnedJunction Make() {
    OwnedJunction junction = JunctionBuilder(drawing_->Settings()).Calculable().Arms({0, 90, 180}).Build();
    const int32_t n = GetArmCount(junction.get());
    EXPECT_TRUE(PrepareRoundaboutCalculation(junction.get()));
    for (int32_t i = 0; i < n; ++i) EXPECT_TRUE(PrepareJunctionArm(junction.get(), junction->ArmTable[i].Arm));
    IntersectJunctionArms(junction.get(), n);
    return junction;
  }
};

// The entry taken as found already, the exit's roundel 100 m off the
// alignment: -106 with 11229, the later arm untouched.
TEST_F(ArmGeometryFailureTest, AnExitThatCannotMeetTheBodyEndsTheStep) {
  OwnedJunction junction = Make();
  const double m = CorvaldCadEntity::_1m(junction.get());
  JunctionArm* failing = junction->ArmTable[1].Arm;
  JunctionArm* later = junction->ArmTable[2].Arm;
  failing->RoadCentreGapWidth = 200 * m;
  failing->CalculationFlags |= kCalcEntryBodyValid | kCalcEntryLinesValid;
  later->Exit.CalculatedLines.InnerDefinitionLine.Add(1.0, 1.0);
  EXPECT_EQ(CalculateArmGeometry(junction.get(), 3), -106);
  EXPECT_NE(failing->Flags & kArmExcluded, 0);
  EXPECT_EQ(failing->CalculationMessageId, 11229);
  EXPECT_EQ(sPLine::Vertexes(&later->Exit.CalculatedLines.InnerDefinitionLine), 1);
}

// An outer construction mode that does not exist fails the side's lines:
// the entry alone (the exit kept as built) gives 11228, the exit alone
// 11230; the step still answers 1 and builds the later arms.
TEST_F(ArmGeometryFailureTest, DefinitionLinesThatCannotBeBuiltDropTheArmAndTheStepGoesOn) {
  const struct {
    bool entry;
    int32_t message;
  } cases[] = {{true, 11228}, {false, 11230}};
  for (const auto& c : cases) {
    OwnedJunction junction = Make();
    JunctionArm* failing = junction->ArmTable[1].Arm;
    JunctionArm* later = junction->ArmTable[2].Arm;
    ASSERT_EQ(CalculateArmGeometry(junction.get(), 3), 1);
    // Only the failing side is built again.
    failing->CalculationFlags &= c.entry ? ~kCalcEntryLinesValid : ~kCalcExitLinesValid;
    later->CalculationFlags &= ~(kCalcEntryLinesValid | kCalcExitLinesValid);
    sPLine::Drop(&later->Entry.CalculatedLines.OuterDefinitionLine);
    failing->OuterETWCalculationMode = 5;
    EXPECT_EQ(CalculateArmGeometry(junction.get(), 3), 1) << c.message;
    EXPECT_NE(failing->Flags & kArmExcluded, 0) << c.message;
    EXPECT_EQ(failing->CalculationMessageId, c.message);
    EXPECT_EQ(failing->CalculationFlags & (c.entry ? kCalcEntryLinesValid : kCalcExitLinesValid), 0) << c.message;
    EXPECT_TRUE(sPLine::IsALine(&later->Entry.CalculatedLines.OuterDefinitionLine)) << c.message;
    EXPECT_EQ(later->Flags & kArmExcluded, 0) << c.message;
  }
}

}  // namespace
