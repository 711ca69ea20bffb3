// How far the approach of an arm is searched: 60 m (50 m and a fifth) in the
// junction's drawing units, a tenth more for an arm flagged for the longer
// search.
#include <gtest/gtest.h>

#include <memory>

#include "EngineFixture.h"
#include "JunctionBuilder.h"
#include "PathBuilder.h"
#include "jtn/JTN_Standards.h"

namespace {

using testing_support::ArmAt;
using testing_support::EngineTest;
using testing_support::JunctionBuilder;
using testing_support::OwnedJunction;
using testing_support::PathDrawing;

class ArmSearchLengthTest : public EngineTest {};

TEST_F(ArmSearchLengthTest, SixtyMetresInDrawingUnitsAndATenthMoreForAFlaggedArm) {
  PathDrawing drawing;
  OwnedJunction j = JunctionBuilder(drawing.Settings()).Arms({0, 90}).Build();
  ASSERT_TRUE(j);
  JunctionArm* plain = ArmAt(j.get(), 0);
  JunctionArm* flagged = ArmAt(j.get(), 1);
  flagged->Flags |= 0x8;
  struct Case {
    const char* name;
    double scale;  // drawing units per micrometre
    double plain;
    double flagged;
  };
  const Case cases[] = {
      {"a scale of 0 counts as 1", 0, 60000000, 66000000},
      {"micrometres", 1, 60000000, 66000000},
      {"millimetres", 0.001, 60000, 66000},
      {"metres", 0.000001, 60, 66},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    j->HostData.DBUToDUFactorDistance = c.scale;
    EXPECT_DOUBLE_EQ(JunctionArmSearchLength(j.get(), nullptr), c.plain);
    EXPECT_DOUBLE_EQ(JunctionArmSearchLength(j.get(), plain), c.plain);
    EXPECT_DOUBLE_EQ(JunctionArmSearchLength(j.get(), flagged), c.flagged);
  }
}

}  // namespace
