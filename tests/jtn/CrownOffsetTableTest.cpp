// The table of offsets a crown line is drawn with: the start vertex at its
// offset, every third vertex on the way at the end offset scaled by the
// share of the way already run raised to 1.5, and the end vertex at its
// offset while room is left for it; and the length of one segment of the
// base line, chord or arc.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "EngineFixture.h"
#include "dwg/DWG_PolylineOffsets.h"
#include "jtn/JTN_RoadSurfaceElevations.h"
#include "lib_dwg.h"

namespace {

using testing_support::EngineTest;

class CrownOffsetTableTest : public EngineTest {
 protected:
  void TearDown() override {
    sPLine::Drop(&base_);
    EngineTest::TearDown();
  }
  sPLineVertex* Vertex(int32_t i) const { return sPLine::GetVertex(&base_, i); }
  sPLine base_;
};

// A straight base line with a vertex every 10 m from 0 to 100 m; the table
// runs from vertex 0 (offset 0) to vertex 10 (offset 8 m), D = 100 m. The
// third, sixth and ninth vertices passed lie at 30, 60 and 90 m.
TEST_F(CrownOffsetTableTest, EveryThirdVertexTakesTheShareRunRaisedToOneAndAHalf) {
  for (int32_t i = 0; i <= 10; ++i) base_.Add(10.0 * i, 0.0, 0.0);
  struct Entry {
    int32_t Vertex;
    double Offset;
  };
  const double b = 8.0;
  const Entry v3{3, std::pow(0.3, 1.5) * b}, v6{6, std::pow(0.6, 1.5) * b}, v9{9, std::pow(0.9, 1.5) * b};
  struct Case {
    const char* Name;
    int32_t Capacity;
    std::vector<Entry> Expected;
  };
  for (const Case& c : {Case{"room for all", 100, {{0, 0.0}, v3, v6, v9, {10, b}}},
                        Case{"exactly room", 6, {{0, 0.0}, v3, v6, v9, {10, b}}},
                        // The end is added only below capacity - 1.
                        Case{"one short", 5, {{0, 0.0}, v3, v6, v9}},
                        Case{"the walk stops when full", 3, {{0, 0.0}, v3, v6}}}) {
    SCOPED_TRACE(c.Name);
    std::vector<sPlineVariableOffsetPoint> table(static_cast<size_t>(c.Capacity));
    int32_t count = 0;
    EXPECT_EQ(BuildVariableCrownOffsets(table.data(), c.Capacity, &count, Vertex(0), 0.0, Vertex(10), b),
              static_cast<int32_t>(c.Expected.size()));
    ASSERT_EQ(count, static_cast<int32_t>(c.Expected.size()));
    for (size_t i = 0; i < c.Expected.size(); ++i) {
      EXPECT_EQ(table[i].vertex, Vertex(c.Expected[i].Vertex)) << i;
      EXPECT_NEAR(table[i].offset, c.Expected[i].Offset, 1e-12) << i;
    }
  }
}

TEST_F(CrownOffsetTableTest, ASegmentIsMeasuredAlongItsArc) {
  struct Case {
    const char* Name;
    double X1, Y1, Bulge;
    double Length;
  };
  // A half circle over a chord of 2 (radius 1) either way round; a quarter
  // circle over a chord of sqrt 2 (radius 1); a straight 3-4-5.
  for (const Case& c : {Case{"half circle left", 2, 0, 1.0, std::numbers::pi},
                        Case{"half circle right", 2, 0, -1.0, std::numbers::pi},
                        Case{"quarter circle", 1, 1, std::tan(std::numbers::pi / 8), std::numbers::pi / 2},
                        Case{"straight", 3, 4, 0.0, 5.0}}) {
    SCOPED_TRACE(c.Name);
    sPLine::Drop(&base_);
    base_.Add(0.0, 0.0, 0.0)->Bulge = c.Bulge;
    base_.Add(c.X1, c.Y1, 0.0);
    EXPECT_NEAR(VertexSegmentLength(Vertex(0), Vertex(1)), c.Length, 1e-12);
  }
  EXPECT_EQ(VertexSegmentLength(Vertex(0), nullptr), 0.0);
  EXPECT_EQ(VertexSegmentLength(nullptr, Vertex(1)), 0.0);
}

}  // namespace
