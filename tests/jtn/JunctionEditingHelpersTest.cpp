// The small editing helpers of the junction module that other code shares:
// the 100 m length of a junction, which records are junctions, the arm's straight-section
// length, and the drag dimensions along a polyline and through three points
// with their style flags.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "EngineFixture.h"
#include "JunctionAccessors.h"
#include "JunctionBuilder.h"
#include "PathBuilder.h"
#include "jtn/JTN_ADJUST.h"

namespace {

using testing_support::ArmAt;
using testing_support::EngineTest;
using testing_support::JunctionBuilder;
using testing_support::OwnedJunction;
using testing_support::PathDrawing;

// Checks the helpers against a junction with one arm at 0 degrees, built anew for each test so
// that a test can overwrite its fields freely. The fixture runs the base set-up, makes the
// drawing, then builds the junction from that drawing's settings; TearDown goes in the reverse
// order. The length tests write fields into the junction or arm and compare what a helper returns,
// while the dimension test reads back the slots the helpers filled.
class JunctionEditingHelpersTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    drawing_ = std::make_unique<PathDrawing>();
    junction_ = JunctionBuilder(drawing_->Settings()).Arms({0}).Build();
    // A fatal failure here makes GoogleTest skip the test body, so the tests use junction_ without
    // checking it again.
    ASSERT_TRUE(junction_);
  }
  void TearDown() override {
    junction_.reset();
    drawing_.reset();
    EngineTest::TearDown();
  }
  std::unique_ptr<PathDrawing> drawing_;
  OwnedJunction junction_;
};

TEST_F(JunctionEditingHelpersTest, AHundredMetresFollowTheScale) {
  struct Case {
    const char* name;
    bool junction;
    double scale;
    double want;
  };
  // 100 m is 1e8 micrometres, multiplied by the scale: 1e8 * 1e-3 = 1e5. The last case also stores
  // scale 1.0 but passes null, so 1e5 instead of 1e8 shows the fallback.
  for (const Case& c : {Case{"scale 0 read as 1", true, 0.0, 1e8}, Case{"a millimetre drawing", true, 1e-3, 1e5},
                        Case{"a micrometre drawing", true, 1.0, 1e8},
                        Case{"no junction: millimetres", false, 1.0, 1e5}}) {
    junction_->HostData.DBUToDUFactorDistance = c.scale;
    EXPECT_DOUBLE_EQ(JunctionLength100m(c.junction ? junction_.get() : nullptr), c.want) << c.name;
  }
}

TEST_F(JunctionEditingHelpersTest, BothJunctionKindsAreJunctionRecordsAndNothingElse) {
  OwnedJunction intersection = JunctionBuilder(drawing_->Settings(), kJunctionKindIntersection).Build();
  ASSERT_TRUE(intersection);
  EXPECT_TRUE(IsJunctionRecord(junction_.get()));
  EXPECT_TRUE(IsJunctionRecord(intersection.get()));
  EXPECT_FALSE(IsJunctionRecord(ArmAt(junction_.get(), 0)));
  EXPECT_FALSE(IsJunctionRecord(nullptr));
}

TEST_F(JunctionEditingHelpersTest, TheStraightSectionTakesTheTriangleOnlyWhenExtendedInATriangleMode) {
  JunctionArm* arm = ArmAt(junction_.get(), 0);
  arm->StraightSectionAdditionalLength = 30;
  arm->ConstructionTriangleLength.Distance = 20;
  struct Case {
    bool extend;
    int32_t mode;
    double want;
  };
  // Modes 1 and 2 with the extension on give 30 + 20 = 50; otherwise the additional length of 30
  // stands alone.
  for (const Case& c : {Case{true, 1, 50}, Case{true, 2, 50}, Case{true, 0, 30}, Case{true, 3, 30}, Case{false, 1, 30}}) {
    arm->ExtendStraightSection = c.extend ? 1 : 0;
    arm->SplitterCalculationMode = c.mode;
    EXPECT_DOUBLE_EQ(GetArmStraightSectionLength(arm), c.want) << c.extend << " mode " << c.mode;
  }
  EXPECT_DOUBLE_EQ(GetArmStraightSectionLength(nullptr), 0);
}

TEST_F(JunctionEditingHelpersTest, PolylineAndThreePointDimensionsTakeTheirKindsAndStyleFlags) {
  Junction* j = junction_.get();
  // The fixed slot numbers below rely on starting empty, as each successful call fills the next
  // free slot.
  ClearGripDimensions(j);
  const sPoint a{0, 0, 0}, b{5, 0, 0}, c{5, 5, 0};
  sPLine line;
  line.Add(0.0, 0.0);
  line.Add(5.0, 0.0);
  // Along a polyline: kind 4 and the styles of the linear form.
  ASSERT_EQ(SetGripDimensionAlongPolyline(j, 3, &a, &b, &line, 5, u"%.2f", 0, nullptr), 1);
  EXPECT_EQ(j->DragDimensions[0].DimensionType, 4);
  EXPECT_EQ(j->DragDimensions[0].DimensionFlags & 0x33, 0x32);
  // Style 1 replaces the style bits passed in: of 0x31 only 0x1 is left. Passing an object as the
  // last argument adds 0x1000, which the 0x33 mask hides.
  ASSERT_EQ(SetGripDimensionAlongPolyline(j, 1, &a, &b, &line, 5, u"%.2f", 0x31, j), 1);
  EXPECT_EQ(j->DragDimensions[1].DimensionFlags & 0x33, 0x1);
  EXPECT_EQ(j->DragDimensions[1].DimensionFlags & 0x1000, 0x1000);
  // Through three points: kind 3 with 64 added, 66 for style 3.
  struct Case {
    int32_t style;
    int32_t flags;
    int32_t want;
  };
  // Slots 0 and 1 hold the two polyline dimensions.
  int32_t n = 2;
  for (const Case& k : {Case{1, 0, 64}, Case{3, 0, 66}, Case{2, 0x400, 0x400 | 64}}) {
    ASSERT_EQ(SetGripDimensionThreePoint(j, k.style, &a, &b, &c, 90, u"%.1f", k.flags), 1) << k.style;
    EXPECT_EQ(j->DragDimensions[n].DimensionType, 3) << k.style;
    // Compared without a mask, so the caller's 0x400 must survive and no other bit may appear.
    EXPECT_EQ(j->DragDimensions[n].DimensionFlags, k.want) << k.style;
    ++n;
  }
  EXPECT_EQ(SetGripDimensionThreePoint(j, 1, &a, &b, nullptr, 90, u"%.1f", 0), -1);
  ClearGripDimensions(j);
  DropsPLineVertexList(&line);
}

}  // namespace
