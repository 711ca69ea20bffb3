// What a junction just read gets back that is not filed: its standard from
// the drawing's pool by the filed ID, its base arm, and for an entry kerb
// that was joined to the next arm's exit kerb the join flags and the arc
// point the two kerbs share.
#include <gtest/gtest.h>

#include <cstdint>

#include "DrawingSettings.h"
#include "EngineFixture.h"
#include "JunctionAccessors.h"
#include "JunctionBuilder.h"
#include "JunctionStandards.h"
#include "PathBuilder.h"
#include "jtn/JTN_Standards.h"

namespace {

using testing_support::EngineTest;
using testing_support::JunctionBuilder;
using testing_support::OwnedJunction;
using testing_support::PathDrawing;

class ReadJunctionRevalidationTest : public EngineTest {};

bool Same(const sPoint& a, const sPoint& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

TEST_F(ReadJunctionRevalidationTest, TheStandardTheBaseArmAndTheKerbJoinsAreRestored) {
  PathDrawing drawing;
  LibraryStandardFile* pool = drawing.Settings()->JunctionStandardPool;
  ASSERT_NE(pool, nullptr);
  JunctionStandard* standard =
      NewJunctionStandard(pool, kStructIdJunctionStandardRoundabout, nullptr, drawing.Settings(), nullptr);
  ASSERT_NE(standard, nullptr);
  OwnedJunction junction = JunctionBuilder(drawing.Settings()).Arms({0, 120, 240}).Build();
  ASSERT_TRUE(junction);
  junction->Standard = nullptr;
  junction->StandardID = standard->ID;
  junction->BaseArmIndex = 0;

  JunctionArm* first = junction->ArmTable[0].Arm;
  JunctionArm* second = junction->ArmTable[1].Arm;
  JunctionArm* last = junction->ArmTable[2].Arm;
  ASSERT_TRUE(first && second && last);
  for (JunctionArm* arm : {first, second, last}) {
    arm->CrossoverDone = arm->FilletDone = 0;
    arm->CalculationFlags = 0;
    arm->Entry.IntersectPoints.OuterArcPoints[2] = sPoint{9, 9, 0};
  }
  first->Exit.IntersectPoints.OuterArcPoints[1] = sPoint{7, 8, 0};
  second->Exit.IntersectPoints.OuterArcPoints[1] = sPoint{3, 4, 0};
  last->Exit.IntersectPoints.OuterArcPoints[1] = sPoint{5, 6, 0};
  // The last arm's entry kerb was filleted to the first arm's exit kerb (the
  // next arm after the last is the first); the first arm was crossed over
  // without a fillet; the second was not joined.
  last->CalculationFlags = 0x10000;
  first->CrossoverDone = 1;

  EXPECT_EQ(PostFilereadValidateJunction(junction.get()), 1);
  EXPECT_EQ(junction->Standard, standard);
  EXPECT_EQ(junction->BaseArmIndex, first->ArmIndex);

  struct Row {
    const char* name;
    const JunctionArm* arm;
    uint8_t crossover, fillet;
    sPoint shared;
  };
  const Row rows[] = {
      {"crossed over", first, 1, 0, {3, 4, 0}},
      {"not joined", second, 0, 0, {9, 9, 0}},
      {"filleted, the next arm being the first", last, 1, 1, {7, 8, 0}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.arm->CrossoverDone, r.crossover);
    EXPECT_EQ(r.arm->FilletDone, r.fillet);
    EXPECT_TRUE(Same(r.arm->Entry.IntersectPoints.OuterArcPoints[2], r.shared))
        << r.arm->Entry.IntersectPoints.OuterArcPoints[2].x << ", " << r.arm->Entry.IntersectPoints.OuterArcPoints[2].y;
  }
}

TEST_F(ReadJunctionRevalidationTest, AGroupIsNoStandardAndAnIntersectionIsRefusedAfterItsStandard) {
  PathDrawing drawing;
  LibraryStandardFile* pool = drawing.Settings()->JunctionStandardPool;
  ASSERT_NE(pool, nullptr);
  JunctionStandardGroup* group = NewJunctionStandardGroup(pool, nullptr, u"Group");
  JunctionStandard* standard =
      NewJunctionStandard(pool, kStructIdJunctionStandardRoundabout, nullptr, drawing.Settings(), nullptr);
  ASSERT_TRUE(group && standard);

  OwnedJunction roundabout = JunctionBuilder(drawing.Settings()).Arms({0, 180}).Build();
  ASSERT_TRUE(roundabout);
  roundabout->Standard = nullptr;
  roundabout->StandardID = group->ID;
  EXPECT_EQ(PostFilereadValidateJunction(roundabout.get()), 1);
  EXPECT_EQ(roundabout->Standard, nullptr);

  OwnedJunction intersection = JunctionBuilder(drawing.Settings(), kJunctionKindIntersection).Build();
  ASSERT_TRUE(intersection);
  intersection->Standard = nullptr;
  intersection->StandardID = standard->ID;
  EXPECT_EQ(PostFilereadValidateJunction(intersection.get()), -1);
  EXPECT_EQ(intersection->Standard, standard);
  EXPECT_EQ(intersection->StandardID, standard->ID);
  EXPECT_EQ(PostFilereadValidateJunction(nullptr), -1);
}

}  // namespace
