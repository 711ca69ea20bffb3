// A row's bays and polygons come from pools kept between recalculations: a
// record given back is handed out again, a drawing opened, laid out and
// closed again and again leaves the pools as it found them, a new record is
// zero-filled with its header set (a vertex appended at a point holds that
// point), and a dropped record is poisoned under AddressSanitizer.
#include <gtest/gtest.h>

#include <cstddef>

#include "ParkingTestSupport.h"
#include "clay/CLAY_RecordPool.h"
#include "prk/PRK_LayoutStandard.h"

namespace {

using parking_test::IslandRow;
using parking_test::Records;

class CalculatedRecordPoolTest : public parking_test::DrawingTest {};

TEST_F(CalculatedRecordPoolTest, OpenRecalculateCloseCyclesDoNotGrowThePools) {
  RecordPool& bays = ParkingBayPool();
  RecordPool& polygons = ParkingPolygonPool();
  TrimRecordPools();
  const RecordPool::Counts baysBefore = bays.Count();
  const RecordPool::Counts polygonsBefore = polygons.Count();
  for (int32_t cycle = 0; cycle < 100; ++cycle) {
    int owner = 0;
    DrawingSettings* settings = AllocateDrawingSettings(&owner, 0);
    ASSERT_NE(settings, nullptr);
    ParkingLayoutStandard* standard = NewParkingLayoutStandard(settings->ParkingStandardPool, nullptr, settings, nullptr);
    ParkingRowDetails* row = IslandRow(settings, standard);
    ASSERT_NE(row, nullptr);
    // Twice, so that the second run takes back what the first dropped.
    ASSERT_EQ(RecalcParkingRow(row), 1);
    ASSERT_EQ(RecalcParkingRow(row), 1);
    const int64_t bayCount = static_cast<int64_t>(Records<ParkingBayDetails>(row->Bays).size());
    // Two islands, none of the default standard's bays with a safety zone.
    ASSERT_EQ(Records<ParkingPolygonDetails>(row->Polygons).size(), 2u);
    EXPECT_EQ(bays.Count().Live, baysBefore.Live + bayCount) << cycle;
    EXPECT_EQ(polygons.Count().Live, polygonsBefore.Live + 2) << cycle;
    DropParkingRow(&row);
    ReleaseDrawingSettings(&settings);
    for (const auto& [pool, before] : {std::pair{&bays, baysBefore}, std::pair{&polygons, polygonsBefore}}) {
      const RecordPool::Counts after = pool->Count();
      EXPECT_EQ(after.Live, before.Live) << cycle;
      EXPECT_EQ(after.Chunks, before.Chunks) << cycle;
      EXPECT_EQ(after.Spare, before.Spare) << cycle;
    }
  }
}

// A bay or polygon given back is the one the next of its kind takes: the
// pool's spare count goes up by one and down again, and no chunk is added.
TEST_F(CalculatedRecordPoolTest, ARecordGivenBackIsHandedOutAgain) {
  ParkingRowDetails* row = NewRow(PoolStandard());
  ASSERT_NE(row, nullptr);
  ParkingBayDetails* bay = CreateParkingBayDetails(row);
  ParkingPolygonDetails* polygon = CreateParkingPolygonDetails(row);
  ASSERT_NE(bay, nullptr);
  ASSERT_NE(polygon, nullptr);
  const RecordPool::Counts bays = ParkingBayPool().Count();
  const RecordPool::Counts polygons = ParkingPolygonPool().Count();
  DropParkingBayDetails(&bay);
  DropParkingPolygonDetails(&polygon);
  EXPECT_EQ(bay, nullptr);
  EXPECT_EQ(polygon, nullptr);
  EXPECT_EQ(row->Bays.Head, nullptr);
  EXPECT_EQ(row->Polygons.Head, nullptr);
  EXPECT_EQ(ParkingBayPool().Count().Live, bays.Live - 1);
  EXPECT_EQ(ParkingBayPool().Count().Spare, bays.Spare + 1);
  EXPECT_EQ(ParkingPolygonPool().Count().Live, polygons.Live - 1);
  EXPECT_EQ(ParkingPolygonPool().Count().Spare, polygons.Spare + 1);
  bay = CreateParkingBayDetails(row);
  polygon = CreateParkingPolygonDetails(row);
  ASSERT_NE(bay, nullptr);
  ASSERT_NE(polygon, nullptr);
  for (const auto& [now, was] : {std::pair{ParkingBayPool().Count(), bays},
                                 std::pair{ParkingPolygonPool().Count(), polygons}}) {
    EXPECT_EQ(now.Live, was.Live);
    EXPECT_EQ(now.Spare, was.Spare);
    EXPECT_EQ(now.Chunks, was.Chunks);
  }
}

// A record handed out again reads as a new one: zero-filled, its header set
// and linked into its row, whatever the last holder left in it.
TEST_F(CalculatedRecordPoolTest, ARecordHandedOutAgainIsZeroFilledWithItsHeaderSet) {
  ParkingRowDetails* row = NewRow(PoolStandard());
  ASSERT_NE(row, nullptr);
  ParkingBayDetails* bay = CreateParkingBayDetails(row);
  ParkingPolygonDetails* polygon = CreateParkingPolygonDetails(row);
  ASSERT_NE(bay, nullptr);
  ASSERT_NE(polygon, nullptr);
  bay->Number = 17;
  bay->SafetyZoneDepth = 2.5;
  bay->SideLines[1].Length = 4.8;
  polygon->Flags = 6;
  polygon->HatchGap = 300;
  DropParkingBayDetails(&bay);
  DropParkingPolygonDetails(&polygon);
  bay = CreateParkingBayDetails(row);
  polygon = CreateParkingPolygonDetails(row);
  ASSERT_NE(bay, nullptr);
  ASSERT_NE(polygon, nullptr);
  EXPECT_EQ(bay->Header.StructID, kStructIdParkingBayDetails);
  EXPECT_EQ(bay->Header.Size, static_cast<int32_t>(sizeof(ParkingBayDetails)));
  EXPECT_EQ(bay->Header.Self, bay);
  EXPECT_EQ(bay->Header.Parent, row);
  EXPECT_EQ(bay->Header.Owner, &row->Bays);
  EXPECT_EQ(row->Bays.Head, bay);
  EXPECT_EQ(bay->Number, 0);
  EXPECT_EQ(bay->SafetyZoneDepth, 0.0);
  EXPECT_EQ(bay->SideLines[1].Length, 0.0);
  EXPECT_EQ(bay->Vertex, nullptr);
  EXPECT_EQ(polygon->Header.StructID, kStructIdParkingPolygonDetails);
  EXPECT_EQ(polygon->Header.Size, static_cast<int32_t>(sizeof(ParkingPolygonDetails)));
  EXPECT_EQ(polygon->Header.Parent, row);
  EXPECT_EQ(polygon->Header.Owner, &row->Polygons);
  EXPECT_EQ(polygon->Flags, 0);
  EXPECT_EQ(polygon->HatchGap, 0);
  EXPECT_EQ(polygon->Vertices.Head, nullptr);
  EXPECT_EQ(polygon->PolygonAttribs.Attributes.LayerName, nullptr);
}

// A vertex appended at a point, in a slot another vertex left, has its
// header set, sits at the end of its polygon and holds that point alone.
TEST_F(CalculatedRecordPoolTest, AnAppendedVertexHoldsItsPointAndHeader) {
  ParkingRowDetails* row = NewRow(PoolStandard());
  ASSERT_NE(row, nullptr);
  ParkingPolygonDetails* polygon = CreateParkingPolygonDetails(row);
  ASSERT_NE(polygon, nullptr);
  ParkingPolygonVertex* first = AppendParkingPolygonVertex(polygon, {1.5, -2.0, 0});
  ParkingPolygonVertex* leaving = AppendParkingPolygonVertex(polygon, {7.0, 8.0, 9.0});
  ASSERT_NE(first, nullptr);
  ASSERT_NE(leaving, nullptr);
  DropParkingPolygonVertex(&leaving);
  const int64_t spare = ParkingPolygonVertexPool().Count().Spare;
  ParkingPolygonVertex* second = AppendParkingPolygonVertex(polygon, {3.25, 4.0, 0});
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(ParkingPolygonVertexPool().Count().Spare, spare - 1);
  EXPECT_EQ(second->Header.StructID, kStructIdParkingPolygonVertex);
  EXPECT_EQ(second->Header.Size, static_cast<int32_t>(sizeof(ParkingPolygonVertex)));
  EXPECT_EQ(second->Header.Self, second);
  EXPECT_EQ(second->Header.Parent, polygon);
  EXPECT_EQ(second->Header.Owner, &polygon->Vertices);
  EXPECT_EQ(second->Header.Previous, first);
  EXPECT_EQ(second->Header.Next, nullptr);
  EXPECT_EQ(first->Header.Next, second);
  EXPECT_EQ(polygon->Vertices.Tail, second);
  EXPECT_EQ(second->Point.x, 3.25);
  EXPECT_EQ(second->Point.y, 4.0);
  EXPECT_EQ(second->Point.z, 0.0);
  EXPECT_EQ(first->Point.x, 1.5);
  EXPECT_EQ(first->Point.y, -2.0);
  EXPECT_EQ(AppendParkingPolygonVertex(nullptr, {1, 1, 0}), nullptr);
}

TEST_F(CalculatedRecordPoolTest, ADroppedBayOrPolygonIsPoisoned) {
#if defined(PATHORA_POOL_POISONS)
  ParkingRowDetails* row = NewRow(PoolStandard());
  ASSERT_NE(row, nullptr);
  ParkingBayDetails* bay = CreateParkingBayDetails(row);
  ParkingPolygonDetails* polygon = CreateParkingPolygonDetails(row);
  ASSERT_NE(bay, nullptr);
  ASSERT_NE(polygon, nullptr);
  const char* bayAt = reinterpret_cast<const char*>(bay);
  const char* polygonAt = reinterpret_cast<const char*>(polygon);
  EXPECT_EQ(__asan_address_is_poisoned(bayAt), 0);
  EXPECT_EQ(__asan_address_is_poisoned(polygonAt), 0);
  DropParkingBayDetails(&bay);
  DropParkingPolygonDetails(&polygon);
  EXPECT_EQ(__asan_address_is_poisoned(bayAt), 1);
  EXPECT_EQ(__asan_address_is_poisoned(bayAt + offsetof(ParkingBayDetails, Number)), 1);
  EXPECT_EQ(__asan_address_is_poisoned(bayAt + offsetof(ParkingBayDetails, SideLines)), 1);
  EXPECT_EQ(__asan_address_is_poisoned(polygonAt), 1);
  EXPECT_EQ(__asan_address_is_poisoned(polygonAt + offsetof(ParkingPolygonDetails, Vertices)), 1);
#else
  GTEST_SKIP() << "built without AddressSanitizer";
#endif
}

}  // namespace
