// What dragging a parking row's island-angle and vertex grips does: the kerb
// angle follows the drag so that the row-end line runs along it, on either
// side and at either end, locked for both sides and unlocked for one; vertex
// grips add or insert a vertex at the dragged point.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "Grips.h"
#include "lib_geom.h"
#include "prk/PRK_Grips.h"
#include "tests/prk/ParkingTestSupport.h"

namespace {
namespace prk_row_grip_moves_test {

namespace {

using namespace parking_test;

constexpr double M = 1000000;  // a metre in stored units (factor 1)

class RowGripMovesTest : public LayoutTest {
 protected:
  // A 30 m row running east with bays on both sides, laid out.
  ParkingRowDetails* EastRow() {
    ParkingRowDetails* row = Row({{0, 0, 0}, {30 * M, 0, 0}}, true);
    RecalcParkingRow(row);
    return row;
  }
  int32_t Move(ParkingRowDetails* row, int32_t number, const sPoint& to) {
    DwgEntityGripList list{};
    DefineParkingRowGrips(row, &list);
    DwgEntityGrip* grip = Records<DwgEntityGrip>(list.Grips).at(number);
    const int32_t status = MoveParkingRowGrip(row, grip, &to);
    ReleaseDwgEntityGripList(&list);
    return status;
  }
  static sPoint Towards(const sPoint& from, double degrees) {
    return {from.x + 5 * M * std::cos(degrees * kDegreesToRadians), from.y + 5 * M * std::sin(degrees * kDegreesToRadians),
            0};
  }
};

// The island grips are numbers 7-14: side 0 at the start (both sides, this
// side), side 0 at the end, then side 1 likewise. A drag sets the kerb angle
// whose row-end line runs in the drag's direction: side 0's line leaves the
// start at the kerb angle and the end at the kerb angle from the row's
// direction; side 1's turns the other way.
TEST_F(RowGripMovesTest, AnIslandDragSetsTheKerbAngleWhoseEndLineRunsAlongIt) {
  struct Case {
    const char* name;
    int32_t grip;
    bool atStart;
    double dragDegrees;  // seen from the end vertex
    int32_t side0, side1;  // kerb angles at that end afterwards
    int32_t locked;
    double bulge = 0;  // of the row's one segment
  };
  const int32_t kept = 77000;  // a kerb angle no drag sets
  // A quarter circle turning left (bulge tan 22.5 degrees) leaves its start
  // heading -45 degrees and reaches its end heading +45: a drag towards 15
  // degrees lies 60 degrees off the arc's own start direction.
  const double quarter = std::tan(std::numbers::pi / 8);
  for (const Case& c : {Case{"side 0 start, this side", 8, true, 60, 60000, kept, 0},
                        Case{"side 0 end, both sides", 9, false, 120, 120000, 60000, 1},
                        Case{"side 1 start, both sides", 11, true, -60, 120000, 60000, 1},
                        Case{"side 1 end, this side", 14, false, -120, kept, 120000, 0},
                        Case{"side 0 start of an arc, both sides", 7, true, 15, 60000, 120000, 1, quarter}}) {
    SCOPED_TRACE(c.name);
    ParkingRowDetails* row = Row({{0, 0, 0}, {30 * M, 0, 0}}, true);
    static_cast<ParkingVertexDetails*>(row->Vertices.Head)->Bulge = c.bulge;
    RecalcParkingRow(row);
    for (ParkingSideDetails& side : row->Sides) side.StartCurbAngle = side.EndCurbAngle = kept;
    row->StartCurbAnglesLocked = row->EndCurbAnglesLocked = c.locked ? 0 : 1;
    const sPoint vertex = c.atStart ? sPoint{0, 0, 0} : sPoint{30 * M, 0, 0};
    ASSERT_EQ(Move(row, c.grip, Towards(vertex, c.dragDegrees)), 1);
    const int32_t& angle0 = c.atStart ? row->Sides[0].StartCurbAngle : row->Sides[0].EndCurbAngle;
    const int32_t& angle1 = c.atStart ? row->Sides[1].StartCurbAngle : row->Sides[1].EndCurbAngle;
    EXPECT_EQ(angle0, c.side0);
    EXPECT_EQ(angle1, c.side1);
    EXPECT_EQ(c.atStart ? row->StartCurbAnglesLocked : row->EndCurbAnglesLocked, c.locked);
    // The other end is left as it was.
    EXPECT_EQ(c.atStart ? row->Sides[0].EndCurbAngle : row->Sides[0].StartCurbAngle, kept);
    EXPECT_EQ(c.atStart ? row->EndCurbAnglesLocked : row->StartCurbAnglesLocked, c.locked ? 0 : 1);
    DropParkingRow(&row);
  }
}

// Add Vertex at the start puts a new first vertex at the dragged point, at
// the end a new last one; Insert Vertex puts one after its vertex.
TEST_F(RowGripMovesTest, VertexGripsAddOrInsertAVertexAtTheDraggedPoint) {
  struct Case {
    const char* name;
    int32_t grip;  // -1: the Insert Vertex grip of the first vertex
    sPoint to;
    std::vector<sPoint> vertices;
  };
  const sPoint a{0, 0, 0}, b{30 * M, 0, 0};
  for (const Case& c : {Case{"add at the start", 1, {-10 * M, 2 * M, 0}, {{-10 * M, 2 * M, 0}, a, b}},
                        Case{"add at the end", 3, {40 * M, 5 * M, 0}, {a, b, {40 * M, 5 * M, 0}}},
                        Case{"insert", -1, {15 * M, 3 * M, 0}, {a, {15 * M, 3 * M, 0}, b}}}) {
    SCOPED_TRACE(c.name);
    ParkingRowDetails* row = EastRow();
    int32_t number = c.grip;
    if (number < 0) {
      DwgEntityGripList list{};
      DefineParkingRowGrips(row, &list);
      for (DwgEntityGrip* grip : Records<DwgEntityGrip>(list.Grips))
        if (grip->Type == kRowGripInsertVertex) {
          number = grip->Number;
          break;
        }
      ReleaseDwgEntityGripList(&list);
      ASSERT_GE(number, 0);
    }
    ASSERT_EQ(Move(row, number, c.to), 1);
    const std::vector<ParkingVertexDetails*> vertices = Records<ParkingVertexDetails>(row->Vertices);
    ASSERT_EQ(vertices.size(), c.vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i) {
      EXPECT_NEAR(vertices[i]->Point.x, c.vertices[i].x, 1e-3) << i;
      EXPECT_NEAR(vertices[i]->Point.y, c.vertices[i].y, 1e-3) << i;
      EXPECT_EQ(vertices[i]->Number, static_cast<int32_t>(i + 1)) << i;
    }
    DropParkingRow(&row);
  }
}

}  // namespace

}  // namespace prk_row_grip_moves_test
}  // namespace
