// Unit bodies: slices along a unit, faces from runs of equal slices, top
// and bottom faces merged, and only the unit's own shapes counted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "PathTestSupport.h"
#include "db/DB_PathFiling.h"
#include "drv/DRV_Clearance.h"

using namespace library_builder;
using namespace path_testing;

namespace {

TEST(BodySliceCountTest, DoublesWhileASliceIsWiderThan25mm) {
  struct Case {
    double length, scale;
    int32_t count;
  };
  const Case cases[] = {
      {1000000, 1, 64},  // 31,250 per slice at 32, 15,625 at 64
      {1.0, 1e-6, 64},   // the same metre in a metre drawing
      {800000, 1, 32},   // 25,000 exactly is not wider
      {500000, 1, 32},
      {20.0, 1e-6, 1024},  // a 20 m unit
      {204.8, 1e-6, kMaxBodySlices},
      {1e12, 1, kMaxBodySlices},
      {INFINITY, 1, kMinBodySlices},
  };
  for (const Case& c : cases) EXPECT_EQ(BodySliceCount(c.length, c.scale), c.count) << c.length;
}

// A body longer than the cap allows keeps the cap's slices, each wider than
// 25 mm, and is sliced from end to end.
TEST(BodySliceCountTest, ABodyOverTheCapIsSlicedWhole) {
  BodySlices slices(-10, 290, 1e-6);
  const std::vector<BodySlices::Slice>& all = slices.Slices();
  ASSERT_EQ(all.size(), static_cast<size_t>(kMaxBodySlices));
  EXPECT_DOUBLE_EQ(all.front().X, -10);
  EXPECT_DOUBLE_EQ(all.back().X, 290);
  EXPECT_NEAR(all[1].X - all[0].X, 300.0 / (kMaxBodySlices - 1), 1e-9);
  EXPECT_GT(all[1].X - all[0].X, 0.025);
}

std::vector<const PathClearanceUnitBodyFace*> Faces(const PathClearanceUnitBody& body, int16_t kind = 0) {
  std::vector<const PathClearanceUnitBodyFace*> out;
  for (void* f = body.Faces.Head; f; f = HeaderOf(f)->Next) {
    const auto* face = static_cast<const PathClearanceUnitBodyFace*>(f);
    if (!kind || face->Side == kind) out.push_back(face);
  }
  return out;
}

void AddRectangle(BodySlices& slices, double x0, double x1, double low, double high, bool plan) {
  slices.AddSegment({x0, low, 0}, {x1, low, 0}, plan);
  slices.AddSegment({x1, low, 0}, {x1, high, 0}, plan);
  slices.AddSegment({x1, high, 0}, {x0, high, 0}, plan);
  slices.AddSegment({x0, high, 0}, {x0, low, 0}, plan);
}

void ReleaseBody(PathClearanceUnitBody* body) {
  PathClearanceData scratch{};
  AddToLList(body, &scratch.UnitBodies);
  ReleasePathClearanceRecords(&scratch);
}

class UnitBodiesTest : public PathTest {};

TEST_F(UnitBodiesTest, ABoxIsClosedByEndFacesAndOneTopAndBottom) {
  BodySlices slices(0, 8, 1e-6);
  AddRectangle(slices, 0, 8, -1.25, 1.25, true);
  AddRectangle(slices, 0, 8, 0.25, 3, false);
  ASSERT_EQ(slices.Slices().size(), 512u);
  for (const BodySlices::Slice& s : slices.Slices()) {
    ASSERT_DOUBLE_EQ(s.MinY, -1.25);
    ASSERT_DOUBLE_EQ(s.MaxY, 1.25);
    ASSERT_DOUBLE_EQ(s.MinZ, 0.25);
    ASSERT_DOUBLE_EQ(s.MaxZ, 3);
  }
  auto* body = AllocateRecord<PathClearanceUnitBody>(kStructIdPathClearanceUnitBody, "test", __LINE__);
  int32_t counter = 0;
  BuildBodyFaces(slices, body, &counter);
  MergeBodyFaces(body, 1e-6);
  const auto rear = Faces(*body, 1), front = Faces(*body, 2), top = Faces(*body, 5), bottom = Faces(*body, 6);
  ASSERT_EQ(rear.size(), 1u);
  ASSERT_EQ(front.size(), 1u);
  ASSERT_EQ(top.size(), 1u);
  ASSERT_EQ(bottom.size(), 1u);
  EXPECT_DOUBLE_EQ(rear[0]->FaceDefinition[0].x, 0);
  EXPECT_DOUBLE_EQ(front[0]->FaceDefinition[0].x, 8);
  // The merged bottom reaches from end to end at the ground clearance, the
  // top likewise at the height.
  EXPECT_DOUBLE_EQ(bottom[0]->FaceDefinition[0].x, 0);
  EXPECT_DOUBLE_EQ(bottom[0]->FaceDefinition[3].x, 8);
  for (const sPoint& c : bottom[0]->FaceDefinition) EXPECT_DOUBLE_EQ(c.z, 0.25);
  for (const sPoint& c : top[0]->FaceDefinition) EXPECT_DOUBLE_EQ(c.z, 3);
  // Face numbers run on from the counter.
  std::vector<int16_t> numbers;
  for (const auto* f : Faces(*body)) numbers.push_back(f->FaceNo);
  EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
  EXPECT_EQ(numbers.front(), 1);
  EXPECT_EQ(numbers.back(), counter);
  ReleaseBody(body);
}

// Top and bottom faces are joined with the next face of their kind when
// both run level along their length and meet within a millimetre (scale 1:
// every length in micrometres); a face that climbs or drops along its
// length is never joined, even where its far end meets the other face.
TEST_F(UnitBodiesTest, OnlyLevelTopAndBottomFacesMeetingWithinAMillimetreAreJoined) {
  struct Face {
    int16_t kind;
    double x0, x1, z0, z1;  // z at its start and at its end
  };
  struct Case {
    const char* name;
    std::vector<Face> faces;
    int32_t dropped;
    std::vector<Face> left;  // the faces kept, in order
  };
  constexpr double m = 1000000;  // a metre
  const Case cases[] = {
      {"two level bottoms at one height",
       {{6, 0, 4 * m, 0.5 * m, 0.5 * m}, {6, 4 * m, 8 * m, 0.5 * m, 0.5 * m}},
       1,
       {{6, 0, 8 * m, 0.5 * m, 0.5 * m}}},
      {"three level tops: the joined face is compared again",
       {{5, 0, 4 * m, 3 * m, 3 * m}, {5, 4 * m, 8 * m, 3 * m, 3 * m}, {5, 8 * m, 12 * m, 3 * m, 3 * m}},
       2,
       {{5, 0, 12 * m, 3 * m, 3 * m}}},
      {"the second climbs back to the first's height",
       {{6, 0, 4 * m, 0.5 * m, 0.5 * m}, {6, 4 * m, 8 * m, 0.6 * m, 0.5 * m}},
       0,
       {{6, 0, 4 * m, 0.5 * m, 0.5 * m}, {6, 4 * m, 8 * m, 0.6 * m, 0.5 * m}}},
      {"the first drops along its length",
       {{6, 0, 4 * m, 0.5 * m, 0.6 * m}, {6, 4 * m, 8 * m, 0.5 * m, 0.5 * m}},
       0,
       {{6, 0, 4 * m, 0.5 * m, 0.6 * m}, {6, 4 * m, 8 * m, 0.5 * m, 0.5 * m}}},
      {"less than a millimetre apart",
       {{6, 0, 4 * m, 500000, 500000}, {6, 4 * m, 8 * m, 500999, 500999}},
       1,
       {{6, 0, 8 * m, 500000, 500999}}},
      {"a millimetre apart",
       {{6, 0, 4 * m, 500000, 500000}, {6, 4 * m, 8 * m, 501000, 501000}},
       0,
       {{6, 0, 4 * m, 500000, 500000}, {6, 4 * m, 8 * m, 501000, 501000}}},
      {"a top between two bottoms",
       {{6, 0, 4 * m, 0.5 * m, 0.5 * m}, {5, 0, 8 * m, 3 * m, 3 * m}, {6, 4 * m, 8 * m, 0.5 * m, 0.5 * m}},
       1,
       {{6, 0, 8 * m, 0.5 * m, 0.5 * m}, {5, 0, 8 * m, 3 * m, 3 * m}}},
      {"side faces are never joined",
       {{3, 0, 4 * m, 0.5 * m, 0.5 * m}, {3, 4 * m, 8 * m, 0.5 * m, 0.5 * m}},
       0,
       {{3, 0, 4 * m, 0.5 * m, 0.5 * m}, {3, 4 * m, 8 * m, 0.5 * m, 0.5 * m}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* body = AllocateRecord<PathClearanceUnitBody>(kStructIdPathClearanceUnitBody, "test", __LINE__);
    int16_t number = 0;
    for (const Face& f : c.faces) {
      auto* face = AllocateRecord<PathClearanceUnitBodyFace>(kStructIdPathClearanceUnitBodyFace, "test", __LINE__);
      face->FaceNo = ++number;
      face->Side = f.kind;
      // The corner pattern of a bottom or top face: across at the start,
      // then across at the end, a metre either side of the axis.
      const sPoint corners[4] = {{f.x0, -m, f.z0}, {f.x0, m, f.z0}, {f.x1, m, f.z1}, {f.x1, -m, f.z1}};
      std::copy(std::begin(corners), std::end(corners), face->FaceDefinition);
      std::copy(std::begin(corners), std::end(corners), face->WorldCorners);
      AddToLList(face, &body->Faces);
    }
    EXPECT_EQ(MergeBodyFaces(body, 1), c.dropped);
    const auto kept = Faces(*body);
    ASSERT_EQ(kept.size(), c.left.size());
    for (size_t i = 0; i < kept.size(); ++i) {
      SCOPED_TRACE(i);
      const Face& e = c.left[i];
      EXPECT_EQ(kept[i]->Side, e.kind);
      EXPECT_EQ(kept[i]->FaceDefinition[0].x, e.x0);
      EXPECT_EQ(kept[i]->FaceDefinition[1].z, e.z0);
      EXPECT_EQ(kept[i]->FaceDefinition[2].x, e.x1);
      EXPECT_EQ(kept[i]->FaceDefinition[3].x, e.x1);
      EXPECT_EQ(kept[i]->FaceDefinition[3].z, e.z1);
    }
    ReleaseBody(body);
  }
}

TEST_F(UnitBodiesTest, SlicesNoPlanOutlineReachesAreDropped) {
  BodySlices slices(0, 8, 1e-6);
  AddRectangle(slices, 0, 4, -1, 1, true);
  AddRectangle(slices, 0, 8, 0.5, 2, false);
  auto* body = AllocateRecord<PathClearanceUnitBody>(kStructIdPathClearanceUnitBody, "test", __LINE__);
  int32_t counter = 0;
  BuildBodyFaces(slices, body, &counter);
  for (const BodySlices::Slice& s : slices.Slices()) EXPECT_LE(s.X, 4 + 8.0 / 511);
  const auto front = Faces(*body, 2);
  ASSERT_EQ(front.size(), 1u);
  EXPECT_NEAR(front[0]->FaceDefinition[0].x, 4, 8.0 / 511);
  ReleaseBody(body);
}

// A slice whose plan extent differs from both neighbours ends one run and
// stands alone before the next: faces join it to each neighbour, but no
// face runs from the slice to itself (it would have no length and no area).
TEST_F(UnitBodiesTest, ASliceStandingAloneGetsNoFaceOfNoLength) {
  BodySlices slices(0, 31, 1);  // 32 slices, one unit apart
  AddRectangle(slices, 0, 31, -1, 1, true);
  AddRectangle(slices, 0, 31, 0, 2, false);
  slices.AddSegment({10, -1, 0}, {10, 1.5, 0}, true);  // slice 10 reaches wider
  auto* body = AllocateRecord<PathClearanceUnitBody>(kStructIdPathClearanceUnitBody, "test", __LINE__);
  int32_t counter = 0;
  BuildBodyFaces(slices, body, &counter);
  EXPECT_EQ(Faces(*body).size(), 22u);
  EXPECT_EQ(counter, 22);
  const std::vector<std::pair<double, double>> runs = {{0, 9}, {9, 10}, {10, 11}, {11, 30}, {30, 31}};
  for (int16_t kind = 3; kind <= 6; ++kind) {
    SCOPED_TRACE(kind);
    std::vector<std::pair<double, double>> got;
    for (const auto* f : Faces(*body, kind)) got.emplace_back(f->FaceDefinition[0].x, f->FaceDefinition[3].x);
    EXPECT_EQ(got, runs);
  }
  ASSERT_EQ(Faces(*body, 2).size(), 1u);
  EXPECT_EQ(Faces(*body, 2)[0]->FaceDefinition[0].x, 31);
  ReleaseBody(body);
}

// A tractor 2.5 m wide and 3.5 m high with a trailer 2.55 m wide and 4 m
// high (their plan bodies are the builder's): each body takes its own
// unit's shapes only.
TEST_F(UnitBodiesTest, EachBodyTakesItsOwnUnitsShapesOnly) {
  TractorSemiTrailer v = AddPlainTractorAndTrailer(library_);
  AddBoxElevation(library_, v.Tractor.Unit, v.Tractor.Front, -1400000, 6000000, 400000, 3500000);
  AddBoxElevation(library_, v.Trailer.Unit, v.Trailer.Kingpin, -1000000, 13600000, 1100000, 4000000);
  PathHeader* path = NewPath(library_, v.Vehicle);
  ASSERT_NE(path, nullptr);
  ResetClearanceStatistics();
  PathClearanceData data{};
  ASSERT_EQ(BuildUnitBodies(path, &data), 1);
  ASSERT_EQ(CountLListElements(&data.UnitBodies), 2);
  struct Expected {
    int16_t unit;
    double halfWidth, clearance, height;
  };
  // The last unit is built first.
  const Expected expected[] = {{1, 1.275, 1.1, 4.0}, {0, 1.25, 0.4, 3.5}};
  int32_t i = 0;
  for (void* b = data.UnitBodies.Head; b; b = HeaderOf(b)->Next, ++i) {
    const auto* body = static_cast<const PathClearanceUnitBody*>(b);
    SCOPED_TRACE(body->UnitNo);
    EXPECT_EQ(body->UnitNo, expected[i].unit);
    ASSERT_EQ(Faces(*body, 5).size(), 1u);
    ASSERT_EQ(Faces(*body, 6).size(), 1u);
    for (const sPoint& c : Faces(*body, 5)[0]->FaceDefinition) EXPECT_NEAR(c.z, expected[i].height, 1e-9);
    for (const sPoint& c : Faces(*body, 6)[0]->FaceDefinition) {
      EXPECT_NEAR(c.z, expected[i].clearance, 1e-9);
      EXPECT_NEAR(std::fabs(c.y), expected[i].halfWidth, 1e-9);
    }
  }
  EXPECT_EQ(ClearanceStats().Bodies, 2);
  EXPECT_EQ(ClearanceStats().TopFaces, 2);
  EXPECT_EQ(ClearanceStats().BottomFaces, 2);
  EXPECT_GT(ClearanceStats().DroppedFaces, 0);
  ReleasePathClearanceRecords(&data);

  // A unit without body length has no body.
  SpineUnitOf(path, 1)->BodyMaxX = SpineUnitOf(path, 1)->BodyMinX;
  PathClearanceData again{};
  ASSERT_EQ(BuildUnitBodies(path, &again), 1);
  ASSERT_EQ(CountLListElements(&again.UnitBodies), 1);
  EXPECT_EQ(static_cast<PathClearanceUnitBody*>(again.UnitBodies.Head)->UnitNo, 0);
  ReleasePathClearanceRecords(&again);
}

}  // namespace
