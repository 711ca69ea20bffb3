// The accessors that measure round the junction: the arm's working
// alignment, the angle between arms, the driving side of a line and the
// halving of long arm segments.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "EngineFixture.h"
#include "JunctionAccessors.h"
#include "JunctionBuilder.h"
#include "PathBuilder.h"
#include "Slots.h"
#include "clay/CLAY_Memory.h"
#include "jtn/JTN_Accessors.h"
#include "jtn/JTN_Junction.h"

namespace {
namespace jtn_junction_geometry_test {

namespace {

using testing_support::ArmAt;
using testing_support::EngineTest;
using testing_support::JunctionBuilder;
using testing_support::OwnedJunction;
using testing_support::PathDrawing;

constexpr char kFile[] = "JunctionGeometryTest";
constexpr double kPi = std::numbers::pi;

class JunctionGeometryTest : public EngineTest {};

// The arm runs along x = 0 towards +y, so its right is +x. The stale line at x = 7 makes the
// outcomes distinguishable: 2 or -2 means rebuilt, 7 means kept, and no first vertex means
// emptied.
TEST_F(JunctionGeometryTest, TheActiveAlignmentIsBuiltOnlyWhenOffsetAndAskedFor) {
  const struct {
    const char* name;
    double offset;
    int32_t rebuild;
    int16_t convention;
    bool offsetLine;  // the result is the offset line
    double x;         // of the offset line's first vertex
  } cases[] = {
      {"no offset: the drawn alignment, a stale offset line emptied", 0, 0, 1, false, 0},
      {"an offset asked to be rebuilt lies to the right", 2, kArmRebuildOffsetAlignment, 1, true, 2},
      {"in left-hand traffic to the left", 2, kArmRebuildOffsetAlignment, 2, true, -2},
      {"an offset line in use is kept", 2, 0, 1, true, 7},
  };
  for (const auto& c : cases) {
    auto* junction = AllocateRecord<JunctionRoundabout>(kStructIdJunctionRoundabout, kFile, __LINE__);
    junction->HostData.DrivingConvention = c.convention;
    auto* arm = AllocateRecord<JunctionArm>(kStructIdJunctionArm, kFile, __LINE__);
    arm->Alignment.Add(0.0, -100.0);
    arm->Alignment.Add(0.0, -20.0);
    arm->OffsetAlignment.Add(7.0, -100.0);  // stale
    arm->OffsetAlignment.Add(7.0, -20.0);
    arm->AlignmentOffset = c.offset;
    arm->Flags2 = c.rebuild;
    // Given the junction, the call may rebuild or empty the offset line, and needs the driving
    // convention to pick the side. The one-argument form below must then find the same line.
    const sPLine* active = JunctionArm::ActiveAlignment(arm, junction);
    if (c.offsetLine) {
      EXPECT_EQ(active, &arm->OffsetAlignment) << c.name;
      EXPECT_DOUBLE_EQ(arm->OffsetAlignment.FirstVertex->x, c.x) << c.name;
      // The rebuild request is used up by the call. If the bit stayed set, the next call would ask
      // for the line again.
      EXPECT_EQ(arm->Flags2 & kArmRebuildOffsetAlignment, 0) << c.name;
      EXPECT_EQ(JunctionArm::ActiveAlignment(static_cast<const JunctionArm*>(arm)), &arm->OffsetAlignment) << c.name;
    } else {
      EXPECT_EQ(active, &arm->Alignment) << c.name;
      EXPECT_EQ(arm->OffsetAlignment.FirstVertex, nullptr) << c.name;
    }
    // The arm was never attached to the junction, so each is released on its own.
    DropJunctionArm(&arm);
    ReleaseMemory(junction, kFile, __LINE__);
  }
  EXPECT_EQ(JunctionArm::ActiveAlignment(nullptr, nullptr), nullptr);
}

// The function folds 60 and 120 degrees onto 2 pi / 3, and their negatives onto 4 pi / 3.
// Left-hand traffic takes the rest of the full turn, so 60 degrees gives 2 pi - 2 pi / 3 = 4 pi /
// 3, while 180 degrees stays pi in both conventions.
TEST_F(JunctionGeometryTest, TheAngleBetweenArmsCannotTellSixtyFromOneHundredTwentyDegrees) {
  const struct {
    double degreesB;  // arm A lies at 0 degrees
    int16_t convention;
    double expected;
  } cases[] = {
      {60, 1, 2 * kPi / 3},  {120, 1, 2 * kPi / 3}, {-60, 1, 4 * kPi / 3},
      {-120, 1, 4 * kPi / 3}, {60, 2, 4 * kPi / 3}, {180, 1, kPi}, {180, 2, kPi},
  };
  PathDrawing drawing;
  for (const auto& c : cases) {
    OwnedJunction junction = JunctionBuilder(drawing.Settings()).Arms({0, c.degreesB}).Build();
    ASSERT_TRUE(junction);
    junction->HostData.DrivingConvention = c.convention;
    double angle = 0;
    ASSERT_TRUE(JunctionAngleBetweenArms(junction.get(), ArmAt(junction.get(), 0), ArmAt(junction.get(), 1), &angle));
    EXPECT_NEAR(angle, c.expected, 1e-12) << c.degreesB << " degrees, convention " << c.convention;
  }
  EXPECT_FALSE(JunctionAngleBetweenArms(nullptr, nullptr, nullptr, nullptr));
}

// The line runs along +x, so y = -5 is its right. The point at y = 0.0005 lies closer than the
// 0.001 passed last, so it counts for both sides. Without a junction there is no convention to
// judge by, and the answer is true for either side.
TEST_F(JunctionGeometryTest, APointOnTheLineIsOnTheDrivingSideEitherWay) {
  auto* junction = AllocateRecord<JunctionRoundabout>(kStructIdJunctionRoundabout, kFile, __LINE__);
  junction->HostData.DrivingConvention = 1;
  sPLine line;
  line.Add(0.0, 0.0);
  line.Add(100.0, 0.0);
  const sPoint on{50, 0.0005, 0};
  const sPoint right{50, -5, 0};
  const sPoint left{50, 5, 0};
  for (bool drivingSide : {true, false}) {
    EXPECT_TRUE(JunctionIsOnDrivingSide(junction, drivingSide, &line, &on, 0, 0.001));
    EXPECT_TRUE(JunctionIsOnDrivingSide(nullptr, drivingSide, &line, &right, 0, 0.001));
  }
  // Right-hand traffic drives on the right of the line's direction.
  EXPECT_TRUE(JunctionIsOnDrivingSide(junction, true, &line, &right, 0, 0.001));
  EXPECT_FALSE(JunctionIsOnDrivingSide(junction, false, &line, &right, 0, 0.001));
  EXPECT_FALSE(JunctionIsOnDrivingSide(junction, true, &line, &left, 0, 0.001));
  junction->HostData.DrivingConvention = 2;
  EXPECT_TRUE(JunctionIsOnDrivingSide(junction, true, &line, &left, 0, 0.001));
  DropsPLineVertexList(&line);
  ReleaseMemory(junction, kFile, __LINE__);
}

// One pass splits a straight segment of two feet or more at its middle and does not split the
// halves again: eight feet gives vertices at 0, 4 and 8 feet.
TEST_F(JunctionGeometryTest, LongStraightArmSegmentsAreHalvedOnce) {
  const struct {
    const char* name;
    double feet;
    double bulge;
    int32_t vertices;
  } cases[] = {
      {"exactly two feet: halved", 2, 0, 3},
      {"eight feet: two of four, not four of two", 8, 0, 3},
      {"just short of two feet: whole", 1.99, 0, 2},
      {"an arc of any length: whole", 800, 1, 2},
  };
  PathDrawing drawing;
  for (const auto& c : cases) {
    OwnedJunction junction = JunctionBuilder(drawing.Settings()).Arms({0}).Build();
    ASSERT_TRUE(junction);
    // 304800 micrometres make a foot, and the scale brings that into the junction's drawing units.
    const double foot = 304800 * CorvaldCadEntity::LengthScale(junction.get());
    sPLine& alignment = ArmAt(junction.get(), 0)->Alignment;
    DropsPLineVertexList(&alignment);
    alignment.Add(0.0, 0.0, 0.0, c.bulge);
    // The end is raised to z = 3 so that the check below can tell a middle vertex at z = 0 from
    // one interpolated to 1.5.
    alignment.Add(c.feet * foot, 0.0, 3.0);
    // The result is 1 whether or not a segment was split, and also for a null junction, so the
    // vertex count has to show what happened.
    EXPECT_EQ(SubdivideLongArmSegments(junction.get()), 1);
    ASSERT_EQ(sPLine::Vertexes(&alignment), c.vertices) << c.name;
    if (c.vertices == 3) {
      const sPLineVertex* middle = alignment.FirstVertex->Next;
      EXPECT_DOUBLE_EQ(middle->x, c.feet * foot / 2) << c.name;
      EXPECT_EQ(middle->z, 0) << c.name;
    }
  }
  EXPECT_EQ(SubdivideLongArmSegments(nullptr), 1);
}

}  // namespace

}  // namespace jtn_junction_geometry_test
}  // namespace
