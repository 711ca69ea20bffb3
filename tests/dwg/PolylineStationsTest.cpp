#include <gtest/gtest.h>

#include <cmath>

#include "EngineFixture.h"
#include "GeometryTestSupport.h"
#include "Slots.h"
#include "dwg/DWG_PolylineStations.h"
#include "lib_geom.h"

using namespace geometry_test;
using testing_support::EngineTest;

namespace {

// A straight line along x with vertices at the given x and stations unset.
void Along(Poly* p, std::initializer_list<double> xs) {
  for (double x : xs) p->Add(x, 0.0);
}

void SetStations(Poly* p, std::initializer_list<double> stations) {
  sPLineVertex* v = p->FirstVertex;
  for (double s : stations) {
    v->Station = s;
    v = v->Next;
  }
}

TEST(PolylineStationsTest, StoredStationsAreTrustedOrWorkedOut) {
  Poly line;
  Along(&line, {0, 10, 20, 30});
  SetStations(&line, {0, 5, 12, 17});
  double station = 0;
  ASSERT_TRUE(GetsPLineVertexStation(&line, line.At(2), &station));
  EXPECT_EQ(station, 12.0);  // trusted as stored
  EXPECT_EQ(line.At(3)->Station, 17.0);

  // Not carrying stations: all are worked out from the lengths.
  line.FirstVertex->Station = 1;
  ASSERT_TRUE(GetsPLineVertexStation(&line, line.At(2), &station));
  EXPECT_EQ(station, 20.0);
  EXPECT_EQ(line.At(0)->Station, 0.0);
  EXPECT_EQ(line.At(3)->Station, 30.0);

  // An unset station on its own is worked out too.
  SetStations(&line, {0, 5, 12, -1});
  ASSERT_TRUE(GetStoredVertexStation(&line, line.At(2), &station));
  EXPECT_EQ(station, 12.0);
  EXPECT_FALSE(GetStoredVertexStation(&line, line.At(3), &station));
  ASSERT_TRUE(GetsPLineVertexStation(&line, line.At(3), &station));
  EXPECT_EQ(station, 30.0);

  // Arcs count along the arc.
  Poly arc({{0, 0, 1}, {2, 0, 0}, {5, 0, 0}});
  ASSERT_TRUE(GetsPLineVertexStation(&arc, arc.At(2), &station));
  EXPECT_NEAR(station, pi + 3, 1e-12);

  double distance = 0;
  ASSERT_TRUE(StationDistanceBetweenVertices(&line, nullptr, nullptr, &distance));
  EXPECT_EQ(distance, 30.0);
  ASSERT_TRUE(StationDistanceBetweenVertices(&line, line.At(3), line.At(1), &distance));
  EXPECT_EQ(distance, -20.0);

  EXPECT_TRUE(ClearsPLineStations(&line));
  EXPECT_EQ(line.At(3)->Station, 0.0);
  line.FirstVertex->Station = 7;
  EXPECT_FALSE(SetsPLineVertexStation(&line, line.FirstVertex));
  EXPECT_EQ(line.FirstVertex->Station, 0.0);
  line.At(1)->Station = 10;
  line.At(2)->Station = -1;
  EXPECT_TRUE(SetsPLineVertexStation(&line, line.At(2)));
  EXPECT_EQ(line.At(2)->Station, 20.0);
}

// Stored stations are trusted only when the first is 0, the second positive
// and the asked vertex's own positive (or it is the first with 0); any other
// mix is worked out again from the lengths (vertices 10 apart here).
TEST(PolylineStationsTest, WhichStoredStationsAreTrusted) {
  const struct {
    const char* name;
    double stored[4];
    int32_t asked;
    double station, fourth;  // the asked vertex's, and the fourth vertex's afterwards
  } cases[] = {
      {"carried", {0, 5, 12, 17}, 2, 12, 17},
      {"the first vertex asked", {0, 5, 12, 17}, 0, 0, 17},
      {"first not 0", {1, 5, 12, 17}, 2, 20, 30},
      {"second not positive", {0, 0, 12, 17}, 2, 20, 30},
      {"asked vertex 0 but not the first", {0, 5, 0, 17}, 2, 20, 30},
      {"asked vertex unset", {0, 5, -1, 17}, 2, 20, 30},
  };
  for (const auto& c : cases) {
    Poly line;
    Along(&line, {0, 10, 20, 30});
    SetStations(&line, {c.stored[0], c.stored[1], c.stored[2], c.stored[3]});
    double station = -1;
    ASSERT_TRUE(GetsPLineVertexStation(&line, line.At(c.asked), &station)) << c.name;
    EXPECT_EQ(station, c.station) << c.name;
    EXPECT_EQ(line.At(3)->Station, c.fourth) << c.name;
  }
}

TEST(PolylineStationsTest, FindingAndInsertingAVertexByStation) {
  Poly line;
  Along(&line, {0, 10, 20});
  SetStations(&line, {0, 10, 20});
  sPLineVertex* found = nullptr;
  double remainder = -1;
  ASSERT_TRUE(FindsPLineVertexAtStationOffset(&line, line.LastVertex, -12, &found, &remainder));
  EXPECT_EQ(found, line.FirstVertex);
  EXPECT_EQ(remainder, 8.0);
  ASSERT_TRUE(FindsPLineVertexAtStationOffset(&line, line.FirstVertex, 10, &found, &remainder));
  EXPECT_EQ(found, line.At(1));
  EXPECT_EQ(remainder, 0.0);
  EXPECT_FALSE(FindsPLineVertexAtStationOffset(&line, line.FirstVertex, 25, &found, &remainder));

  // The walk starts at the vertex itself and takes the first vertex at least
  // |d| away, either side of a vertex's exact station.
  const struct {
    const char* name;
    int32_t from;
    double d;
    int32_t found;  // -1: none
    double remainder;
  } walks[] = {
      {"just short of vertex 1", 0, 9.999, 1, 0.001},
      {"just past vertex 1", 0, 10.001, 2, 9.999},
      {"no distance: the vertex itself", 1, 0.0, 1, 0.0},
      {"the last vertex exactly", 0, 20.0, 2, 0.0},
      {"just past the last vertex", 0, 20.001, -1, 0.0},
      {"back, just short of vertex 1", 2, -9.999, 1, 0.001},
      {"back, just past vertex 1", 2, -10.001, 0, 9.999},
      {"back past the first vertex", 2, -20.001, -1, 0.0},
  };
  for (const auto& w : walks) {
    found = nullptr;
    remainder = -1;
    const bool ok = FindsPLineVertexAtStationOffset(&line, line.At(w.from), w.d, &found, &remainder);
    ASSERT_EQ(ok, w.found >= 0) << w.name;
    if (!ok) continue;
    EXPECT_EQ(found, line.At(w.found)) << w.name;
    EXPECT_NEAR(remainder, w.remainder, 1e-9) << w.name;
  }

  sPLineVertex* made = nullptr;
  ASSERT_TRUE(InsertsPLineVertexAtStationOffset(&line, line.FirstVertex, 15, 1e-6, &made));
  ASSERT_EQ(line.Vertexes(), 4);
  EXPECT_EQ(line.At(2), made);
  EXPECT_TRUE(Near(made->Point, P(15, 0)));
  EXPECT_EQ(made->Station, 15.0);
  // Backwards from the end: 4 before station 20.
  ASSERT_TRUE(InsertsPLineVertexAtStationOffset(&line, line.LastVertex, -4, 1e-6, &made));
  EXPECT_TRUE(Near(made->Point, P(16, 0)));
  EXPECT_EQ(made->Station, 16.0);
  // Onto an existing vertex: that vertex, nothing inserted.
  ASSERT_TRUE(InsertsPLineVertexAtStationOffset(&line, line.FirstVertex, 10, 1e-6, &made));
  EXPECT_EQ(made, line.At(1));
  EXPECT_EQ(line.Vertexes(), 5);
}

TEST(PolylineStationsTest, StationOfAPoint) {
  Poly line({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {20, 7, 0}});
  const sPoint half = P(15, 0), off = P(15, 2);
  double distance = -1;
  ASSERT_TRUE(GetPointOnPolylineStation(&line, &half, &distance, nullptr, false, nullptr));
  EXPECT_EQ(distance, 15.0);
  ASSERT_TRUE(GetPointOnPolylineStation(&line, &half, &distance, nullptr, true, nullptr));
  EXPECT_EQ(distance, 12.0);
  ASSERT_TRUE(GetPointOnPolylineStation(&line, &half, &distance, line.At(1), false, nullptr));
  EXPECT_EQ(distance, 15.0);
  // Off the middle of its segment: 10 + 2 from the start, 7 + 8 from the end.
  const sPoint early = P(12, 0);
  ASSERT_TRUE(GetPointOnPolylineStation(&line, &early, &distance, nullptr, false, nullptr));
  EXPECT_EQ(distance, 12.0);
  ASSERT_TRUE(GetPointOnPolylineStation(&line, &early, &distance, nullptr, true, nullptr));
  EXPECT_EQ(distance, 15.0);
  ASSERT_TRUE(GetPointOnPolylineStation(&line, &early, &distance, line.At(1), true, nullptr));
  EXPECT_EQ(distance, 15.0);
  ASSERT_TRUE(GetPointOnPolylineStation(&line, &off, &distance, nullptr, false, nullptr));  // its foot
  EXPECT_EQ(distance, 15.0);
  ASSERT_TRUE(GetPointOnPolylineStation(&line, &off, &distance, nullptr, false, line.At(2)));  // from vertex 2 on
  EXPECT_EQ(distance, 22.0);
  EXPECT_FALSE(GetPointOnPolylineStation(&line, &half, nullptr, nullptr, false, nullptr));

  // Along an arc: a half circle of radius 1 from (0, 0) to (2, 0) through
  // (1, -1), then 3 straight; its lowest point is a quarter circle along.
  Poly arc({{0, 0, 1}, {2, 0, 0}, {5, 0, 0}});
  const sPoint lowest = P(1, -1);
  ASSERT_TRUE(GetPointOnPolylineStation(&arc, &lowest, &distance, nullptr, false, nullptr));
  EXPECT_NEAR(distance, pi / 2, 1e-12);
  ASSERT_TRUE(GetPointOnPolylineStation(&arc, &lowest, &distance, nullptr, true, nullptr));
  EXPECT_NEAR(distance, pi / 2 + 3, 1e-12);
}

TEST(PolylineStationsTest, AVertexOfAnotherPolylineIsRefused) {
  Poly line, other;
  Along(&line, {0, 10, 20});
  Along(&other, {0, 10, 20});
  const sPLineVertex* foreign = other.At(1);
  double value = 0;
  sPLineVertex* found = nullptr;
  const sPoint point = P(5, 0);
  EXPECT_FALSE(GetsPLineVertexStation(&line, foreign, &value));
  EXPECT_FALSE(GetStoredVertexStation(&line, foreign, &value));
  EXPECT_FALSE(SetsPLineVertexStation(&line, other.At(1)));
  EXPECT_FALSE(StationDistanceBetweenVertices(&line, foreign, nullptr, &value));
  EXPECT_FALSE(FindsPLineVertexAtStationOffset(&line, foreign, 5, &found, &value));
  EXPECT_FALSE(InsertsPLineVertexAtStationOffset(&line, foreign, 5, 1e-6, &found));
  EXPECT_FALSE(GetPointOnPolylineStation(&line, &point, &value, foreign, false, nullptr));
  EXPECT_EQ(line.Vertexes(), 3);
  EXPECT_EQ(other.At(1)->Station, 0.0);
}

// The station of a point reached through the function table, as the
// extensions call it: half-way along the second 10-long segment is 15 from
// the start and 12 (5 + 7) from the end; with the DWG module down the stub
// answers false.
class PolylineStationSlotTest : public EngineTest {};

TEST_F(PolylineStationSlotTest, TheStationOfAPointThroughTheTable) {
  Poly line({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {20, 7, 0}});
  const sPoint half = P(15, 0);
  const sPLine* polyline = &line;
  const sPLineVertex* none = nullptr;
  double distance = -1;
  EXPECT_TRUE(CallService<slot::GetPointOnPolylineStation>(polyline, &half, &distance, none, false, none));
  EXPECT_EQ(distance, 15.0);
  EXPECT_TRUE(CallService<slot::GetPointOnPolylineStation>(polyline, &half, &distance, none, true, none));
  EXPECT_EQ(distance, 12.0);
  Settings->ModuleDown[kDownDWG] = 1;
  EXPECT_FALSE(CallService<slot::GetPointOnPolylineStation>(polyline, &half, &distance, none, false, none));
  Settings->ModuleDown[kDownDWG] = 0;
}

}  // namespace
