// The small geometric steps of the clearance analysis: a ground line cut by
// a body face, gaps between a body edge and the ground, and grounded
// stretches kept sorted and merged.
#include <gtest/gtest.h>

#include <vector>

#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "drv/DRV_Clearance.h"

namespace {

struct FaceCase {
  const char* name;
  sPoint s, t;
  sPoint corners[4];
  bool cut;
  double z;  // of both points when cut
};

TEST(SegmentOverFaceTest, CutsOnlyAFaceItCrossesTwiceThatHasAHeight) {
  // A 2 x 2 face centred on the origin.
  const FaceCase cases[] = {
      {"inside in plan", {-0.5, 0, 0}, {0.5, 0, 0}, {{-1, -1, 2}, {1, -1, 2}, {1, 1, 2}, {-1, 1, 2}}, false, 0},
      {"ends inside", {-3, 0, 0}, {0.5, 0, 0}, {{-1, -1, 2}, {1, -1, 2}, {1, 1, 2}, {-1, 1, 2}}, false, 0},
      {"across level face", {-3, 0, 0}, {3, 0, 0}, {{-1, -1, 2}, {1, -1, 2}, {1, 1, 2}, {-1, 1, 2}}, true, 2},
      // Ends within the crossing test's end tolerance count as on the edge.
      {"ends a hair short", {-3, 0, 0}, {1 - 1e-8, 0, 0}, {{-1, -1, 2}, {1, -1, 2}, {1, 1, 2}, {-1, 1, 2}}, true, 2},
      {"through two corners", {-3, -3, 0}, {3, 3, 0}, {{-1, -1, 2}, {1, -1, 2}, {1, 1, 2}, {-1, 1, 2}}, true, 2},
      {"vertical face", {0, -3, 0}, {0, 3, 0}, {{-1, 0, 0}, {1, 0, 0}, {1, 0, 2}, {-1, 0, 2}}, false, 0},
      {"apart in plan", {5, -3, 0}, {5, 3, 0}, {{-1, -1, 2}, {1, -1, 2}, {1, 1, 2}, {-1, 1, 2}}, false, 0},
  };
  for (const FaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    sPoint entry{9, 9, 9}, exit{9, 9, 9};
    EXPECT_EQ(SegmentOverFace(&c.s, &c.t, c.corners, &entry, &exit), c.cut);
    if (!c.cut) continue;
    EXPECT_DOUBLE_EQ(entry.z, c.z);
    EXPECT_DOUBLE_EQ(exit.z, c.z);
  }
}

TEST(SegmentOverFaceTest, HeightsFollowASlopingFace) {
  // Rising 0.5 per unit of x; the line runs along x at y 0.
  const sPoint corners[4] = {{0, -1, 1}, {4, -1, 3}, {4, 1, 3}, {0, 1, 1}};
  const sPoint s{-1, 0, 0}, t{5, 0, 0};
  sPoint entry, exit;
  ASSERT_TRUE(SegmentOverFace(&s, &t, corners, &entry, &exit));
  // Edges in order: 0-1 and 2-3 run along the line's direction and are not
  // crossed; 1-2 at x 4 comes first, 3-0 at x 0 second.
  EXPECT_NEAR(entry.x, 4, 1e-12);
  EXPECT_NEAR(entry.z, 3, 1e-12);
  EXPECT_NEAR(exit.x, 0, 1e-12);
  EXPECT_NEAR(exit.z, 1, 1e-12);
}

sPLine Profile(const std::vector<sPoint>& points) {
  sPLine line;
  for (const sPoint& p : points) sPLine::Add(&line, p.x, p.y);
  return line;
}

TEST(MeasureProfileGapsTest, FindsDeepestPenetrationAndLargestGap) {
  // Level ground at 0 from 0 to 10; an edge dipping 0.3 below it at 4 and
  // rising 0.5 above it at 8.
  sPLine ground = Profile({{0, 0, 0}, {10, 0, 0}});
  sPLine edge = Profile({{2, 0.1, 0}, {4, -0.3, 0}, {8, 0.5, 0}, {9, 0.2, 0}});
  double pen = 0, penStation = -1, penGround = -1, gap = 0, gapStation = -1, gapGround = -1;
  ASSERT_EQ(MeasureProfileGaps(&ground, &edge, &pen, &penStation, &penGround, &gap, &gapStation, &gapGround), 1);
  EXPECT_DOUBLE_EQ(pen, 0.3);
  EXPECT_DOUBLE_EQ(penStation, 4);
  EXPECT_DOUBLE_EQ(penGround, 0);
  EXPECT_DOUBLE_EQ(gap, 0.5);
  EXPECT_DOUBLE_EQ(gapStation, 8);

  // A ground vertex poking up into a level edge is found from the ground's
  // side: the edge has no vertex there.
  sPLine ridge = Profile({{0, 0, 0}, {5, 1.2, 0}, {10, 0, 0}});
  sPLine level = Profile({{1, 1, 0}, {9, 1, 0}});
  pen = 0, gap = 0;
  ASSERT_EQ(MeasureProfileGaps(&ridge, &level, &pen, &penStation, &penGround, &gap, &gapStation, &gapGround), 1);
  EXPECT_NEAR(pen, 0.2, 1e-12);
  EXPECT_DOUBLE_EQ(penStation, 5);
  EXPECT_DOUBLE_EQ(penGround, 1.2);

  // An edge wholly outside the ground's stations keeps both running values.
  sPLine away = Profile({{20, -5, 0}, {30, 5, 0}});
  pen = 0.7, gap = 0.9;
  ASSERT_EQ(MeasureProfileGaps(&ground, &away, &pen, &penStation, &penGround, &gap, &gapStation, &gapGround), 1);
  EXPECT_EQ(pen, 0.7);
  EXPECT_EQ(gap, 0.9);

  sPLine empty;
  EXPECT_EQ(MeasureProfileGaps(&ground, &empty, &pen, &penStation, &penGround, &gap, &gapStation, &gapGround), -1);
  for (sPLine* l : {&ground, &edge, &ridge, &level, &away}) l->Drop();
}

std::vector<std::pair<double, double>> Sections(const LinkedList& list) {
  std::vector<std::pair<double, double>> out;
  for (void* item = list.Head; item; item = HeaderOf(item)->Next) {
    const auto* s = static_cast<const PathCrossSectionGroundedSection*>(item);
    out.emplace_back(s->StartStation, s->EndStation);
  }
  return out;
}

void Release(LinkedList* list) {
  while (list->Head) {
    void* item = list->Head;
    RemoveFromList(item);
    ReleaseMemory(item, "test", __LINE__);
  }
}

TEST(AddGroundedSectionTest, KeepsSectionsSortedAndMerged) {
  using Ranges = std::vector<std::pair<double, double>>;
  struct Case {
    const char* name;
    double a, b;
    Ranges expected;
  };
  const Ranges start = {{1, 3}, {4, 6}, {8, 9}};
  const Case cases[] = {
      {"bridges two", 2, 5, {{1, 6}, {8, 9}}},
      {"bridges two reversed", 5, 2, {{1, 6}, {8, 9}}},
      {"covers one", 3.5, 6.5, {{1, 3}, {3.5, 6.5}, {8, 9}}},
      {"touches an end", 6, 7, {{1, 3}, {4, 7}, {8, 9}}},
      {"before all", -2, 0, {{-2, 0}, {1, 3}, {4, 6}, {8, 9}}},
      {"between", 7, 7.5, {{1, 3}, {4, 6}, {7, 7.5}, {8, 9}}},
      {"after all", 10, 11, {{1, 3}, {4, 6}, {8, 9}, {10, 11}}},
      {"covers all", 0, 12, {{0, 12}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LinkedList list{};
    for (const auto& [a, b] : start) ASSERT_EQ(AddGroundedSection(&list, a, b), 1);
    ASSERT_EQ(Sections(list), start);
    ASSERT_EQ(AddGroundedSection(&list, c.a, c.b), 1);
    EXPECT_EQ(Sections(list), c.expected);
    Release(&list);
  }
}

}  // namespace
