// A row's polygon vertices come from a pool: a drawing opened, laid out and
// closed again and again leaves the pool as it found it, and a dropped vertex
// is poisoned under AddressSanitizer.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "ParkingTestSupport.h"
#include "clay/CLAY_RecordPool.h"
#include "prk/PRK_LayoutStandard.h"

namespace {

using parking_test::IslandRow;
using parking_test::Records;

// Walks the lists the row holds at the time of the call, so the expected number of live vertices
// follows the layout instead of a fixed figure.
int64_t PolygonVertexCount(const ParkingRowDetails* row) {
  int64_t count = 0;
  for (const ParkingPolygonDetails* polygon : Records<ParkingPolygonDetails>(row->Polygons))
    count += static_cast<int64_t>(Records<ParkingPolygonVertex>(polygon->Vertices).size());
  return count;
}

// Built on the plain engine fixture, not on DrawingTest: each test opens and releases its own
// drawing, so the pool can be counted before the drawing exists and after it is gone.
class PolygonVertexPoolTest : public testing_support::EngineTest {};

TEST_F(PolygonVertexPoolTest, OpenRecalculateCloseCyclesDoNotGrowThePool) {
  RecordPool& pool = ParkingPolygonVertexPool();
  // Has to come before the baseline is read. The loop itself never trims, so the counts must come
  // back through the drops and the release alone.
  TrimRecordPools();
  const RecordPool::Counts before = pool.Count();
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
    // Without polygons the vertex count would be 0 and the check of live vertices would say
    // nothing about laying out.
    ASSERT_EQ(Records<ParkingPolygonDetails>(row->Polygons).size(), 2u);
    const int64_t vertices = PolygonVertexCount(row);
    // Exactly the vertices reachable from the row may be live. If each run made n and the second
    // left the first's behind, this would read 2n above the baseline.
    EXPECT_EQ(pool.Count().Live, before.Live + vertices) << cycle;
    DropParkingRow(&row);
    EXPECT_EQ(pool.Count().Live, before.Live) << cycle;
    ReleaseDrawingSettings(&settings);
    // Compared with the one baseline from before the loop, not with the previous cycle, so even a
    // single vertex or chunk kept per cycle shows up at once.
    const RecordPool::Counts after = pool.Count();
    EXPECT_EQ(after.Live, before.Live) << cycle;
    EXPECT_EQ(after.Chunks, before.Chunks) << cycle;
    EXPECT_EQ(after.Spare, before.Spare) << cycle;
  }
}

// A copied row's polygons get vertices of their own from the pool, with the
// same points, and dropping the source leaves the copy's whole.
TEST_F(PolygonVertexPoolTest, ACopiedRowOwnsItsPolygonVertices) {
  int owner = 0;
  DrawingSettings* settings = AllocateDrawingSettings(&owner, 0);
  ASSERT_NE(settings, nullptr);
  ParkingLayoutStandard* standard = NewParkingLayoutStandard(settings->ParkingStandardPool, nullptr, settings, nullptr);
  ParkingRowDetails* row = IslandRow(settings, standard);
  ASSERT_NE(row, nullptr);
  ASSERT_EQ(RecalcParkingRow(row), 1);
  // Holds the points by value, because the source row and its vertices are gone by the time they
  // are compared.
  std::vector<sPoint> points;
  for (const ParkingPolygonDetails* polygon : Records<ParkingPolygonDetails>(row->Polygons))
    for (const ParkingPolygonVertex* vertex : Records<ParkingPolygonVertex>(polygon->Vertices))
      points.push_back(vertex->Point);
  ParkingRowDetails* copy = nullptr;
  ASSERT_EQ(CreateParkingRow(0, settings, &copy), 1);
  ASSERT_EQ(CloneParkingRow(copy, row, 0, 0, 0), 1);
  // Dropped before the copy is read, so a vertex shared between the two rows would already be back
  // in the pool below.
  DropParkingRow(&row);
  std::vector<sPoint> copied;
  for (const ParkingPolygonDetails* polygon : Records<ParkingPolygonDetails>(copy->Polygons))
    for (const ParkingPolygonVertex* vertex : Records<ParkingPolygonVertex>(polygon->Vertices)) {
      EXPECT_EQ(vertex->Header.Parent, polygon);
      copied.push_back(vertex->Point);
    }
  // Stops the test on a mismatch, since the loop below indexes both vectors with one counter.
  ASSERT_EQ(copied.size(), points.size());
  for (size_t i = 0; i < points.size(); ++i) {
    EXPECT_EQ(copied[i].x, points[i].x) << i;
    EXPECT_EQ(copied[i].y, points[i].y) << i;
  }
  DropParkingRow(&copy);
  ReleaseDrawingSettings(&settings);
}

TEST_F(PolygonVertexPoolTest, ADroppedVertexIsPoisoned) {
#if defined(PATHORA_POOL_POISONS)
  int owner = 0;
  DrawingSettings* settings = AllocateDrawingSettings(&owner, 0);
  ASSERT_NE(settings, nullptr);
  ParkingLayoutStandard* standard = NewParkingLayoutStandard(settings->ParkingStandardPool, nullptr, settings, nullptr);
  ParkingRowDetails* row = IslandRow(settings, standard);
  ASSERT_NE(row, nullptr);
  ASSERT_EQ(RecalcParkingRow(row), 1);
  auto* polygon = static_cast<ParkingPolygonDetails*>(row->Polygons.Head);
  ASSERT_NE(polygon, nullptr);
  auto* vertex = static_cast<ParkingPolygonVertex*>(polygon->Vertices.Head);
  ASSERT_NE(vertex, nullptr);
  // The address is kept apart because the drop nulls the pointer it is given; the checks below ask
  // about the address without reading the memory there.
  const char* at = reinterpret_cast<const char*>(vertex);
  EXPECT_EQ(__asan_address_is_poisoned(at), 0);
  ParkingPolygonVertex* dropping = vertex;
  DropParkingPolygonVertex(&dropping);
  EXPECT_EQ(dropping, nullptr);
  EXPECT_EQ(__asan_address_is_poisoned(at), 1);
  // Checks a byte inside the record as well, as the poison must cover its fields and not just its
  // first byte.
  EXPECT_EQ(__asan_address_is_poisoned(at + offsetof(ParkingPolygonVertex, Point)), 1);
  DropParkingRow(&row);
  ReleaseDrawingSettings(&settings);
#else
  // Reports the test as skipped, so a build that can't check poisoning doesn't count as a pass.
  GTEST_SKIP() << "built without AddressSanitizer";
#endif
}

}  // namespace
