// A parallel parking row beside another: what it takes over from the source
// row's two sides (their directions of travel and curb angles, mirrored),
// where its ends lie on the right-hand side, and the gap it keeps, which
// takes the wider of the two facing aisles; and where a row placed point by
// point stops when its line turns back on itself.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "DrawingSettings.h"
#include "ExtensionFixture.h"
#include "FollowPts.h"
#include "InteractiveCommandData.h"
#include "Parking.h"
#include "host/krx/KRX_Input.h"
#include "host/krx/KRX_ParallelRows.h"
#include "host/krx/KRX_ParkingCommands.h"

namespace {

using extension_test::ExtensionTest;

class ParallelRowSidesTest : public ExtensionTest {
 protected:
  void SetUp() override {
    ExtensionTest::SetUp();
    OpenExampleDrawing("parking.dxf");
  }
  void TearDown() override {
    for (ParkingRowDetails* row : made_) DropParkingRow(&row);
    ExtensionTest::TearDown();
  }
  // Row A of the example drawing: 60 m east from (0,0), bays 4.8 m deep on
  // both sides, no footpath.
  static ParkingRowDetails* RowA() {
    for (void* item = CurrentDrawingSettingsPtr()->Objects.Head; item; item = static_cast<StructHeader*>(item)->Next) {
      auto* object = static_cast<CorvaldCadEntity*>(item);
      if (object->Header.StructID != kStructIdParkingRowDetails) continue;
      auto* row = reinterpret_cast<ParkingRowDetails*>(object);
      const auto* first = static_cast<const ParkingVertexDetails*>(row->Vertices.Head);
      if (first && first->Point.x == 0 && first->Point.y == 0) return row;
    }
    return nullptr;
  }
  // A new row of row A's standard, not in the drawing.
  ParkingRowDetails* NewRow() {
    ParkingRowDetails* a = RowA();
    ParkingRowDetails* row = nullptr;
    if (!a || CreateParkingRowInDrawing(a->Standard, 0, &row) != 1) return nullptr;
    made_.push_back(row);
    return row;
  }
  static std::vector<sPoint> Vertices(const ParkingRowDetails* row) {
    std::vector<sPoint> points;
    for (auto* v = static_cast<const ParkingVertexDetails*>(row->Vertices.Head); v;
         v = static_cast<const ParkingVertexDetails*>(v->Header.Next))
      points.push_back(v->Point);
    return points;
  }

  std::vector<ParkingRowDetails*> made_;
};

// A follow line of straight points, freed with the test.
class FollowLine {
 public:
  explicit FollowLine(std::initializer_list<sPoint> points) {
    for (const sPoint& p : points) AppendFollowPoint(&list, p, 0.0);
  }
  ~FollowLine() { ReleaseFollowPoints(&list); }
  FollowPts* First() const { return static_cast<FollowPts*>(list.Head); }
  FollowPts* Last() const { return static_cast<FollowPts*>(list.Tail); }
  LinkedList list{};
};

// The source row's sides swap over: the new row's side 0 faces what the
// source's side 1 faced, so it takes that side's direction of travel and
// the supplement of its curb angles, at the start and at the end alike.
TEST_F(ParallelRowSidesTest, TakingOverARowMirrorsItsSides) {
  ParkingRowDetails* source = RowA();
  ASSERT_NE(source, nullptr);
  ParkingRowDetails* row = NewRow();
  ASSERT_NE(row, nullptr);
  const ParkingSideDetails before[2] = {source->Sides[0], source->Sides[1]};
  source->Sides[0].DirectionOfTravel = 1;
  source->Sides[1].DirectionOfTravel = 2;
  source->Sides[0].StartCurbAngle = 60000;
  source->Sides[1].StartCurbAngle = 75000;
  source->Sides[0].EndCurbAngle = 100000;
  source->Sides[1].EndCurbAngle = 45000;
  ParkingRowCommandData data{};
  EXPECT_EQ(CopySelectedRowValuesForParallelParkingRow(&data, row, source, nullptr), 1);
  const ParkingSideDetails got[2] = {row->Sides[0], row->Sides[1]};
  std::vector<sPoint> followed;
  for (const auto* f = static_cast<const FollowPts*>(data.FollowPoints.Head); f; f = NextFollowPts(f))
    followed.push_back(f->Point);
  const std::vector<sPoint> vertices = Vertices(source);
  ReleaseFollowPoints(&data.FollowPoints);
  source->Sides[0] = before[0];
  source->Sides[1] = before[1];

  EXPECT_EQ(data.SourceRow, source);
  EXPECT_EQ(got[0].DirectionOfTravel, 2);
  EXPECT_EQ(got[1].DirectionOfTravel, 1);
  EXPECT_EQ(got[0].StartCurbAngle, 105000);  // 180,000 - 75,000
  EXPECT_EQ(got[1].StartCurbAngle, 120000);  // 180,000 - 60,000
  EXPECT_EQ(got[0].EndCurbAngle, 135000);    // 180,000 - 45,000
  EXPECT_EQ(got[1].EndCurbAngle, 80000);     // 180,000 - 100,000
  // One follow point per vertex of the source row, in its order.
  ASSERT_EQ(followed.size(), vertices.size());
  ASSERT_GE(followed.size(), 2u);
  EXPECT_EQ(followed.front().x, 0);
  EXPECT_EQ(followed.front().y, 0);
  for (size_t i = 0; i < followed.size(); ++i) {
    EXPECT_EQ(followed[i].x, vertices[i].x) << i;
    EXPECT_EQ(followed[i].y, vertices[i].y) << i;
  }
}

// The ends of an offset row on either side of the line (0,0)-(20,0) follow
// the curb line of the source row's side that faces it: side 0 on the left
// (a positive offset), side 1 on the right, whose angle is measured from the
// other way along the row (pi - b). The new row's curb angles follow the
// same side. Each point is worked by hand: distance o / sin b from the end
// of the line, in direction a + b with a = 0 along the line.
TEST_F(ParallelRowSidesTest, TheEndsFollowTheCurbOfTheFacingSide) {
  FollowLine line({{0, 0, 0}, {20, 0, 0}});
  const double s = std::sqrt(3.0) / 2;  // sin 60 deg = sin 120 deg
  const double reach = 10 / s;          // 11.547 m
  struct Case {
    const char* Name;
    int32_t Side;       // the source side that is enabled
    bool AtStart;       // the first follow point, else the last
    int32_t Curb;       // that side's curb angle at that end
    double Offset;
    double X, Y;        // the end point
    int32_t Side0, Side1;  // the new row's curb angles at that end
  };
  const Case cases[] = {
      // b = 60 deg, direction 60 deg: (0,0) + 11.547 (0.5, 0.866).
      {"left, start, 60 deg", 0, true, 60000, 10, reach * 0.5, 10, 60000, 120000},
      // b = 120 deg, direction 120 deg: (20,0) + 11.547 (-0.5, 0.866).
      {"left, end, 120 deg", 0, false, 120000, 10, 20 - reach * 0.5, 10, 120000, 60000},
      // b = pi - 60 deg = 120 deg: (0,0) - 11.547 (-0.5, 0.866).
      {"right, start, 60 deg", 1, true, 60000, -10, reach * 0.5, -10, 120000, 60000},
      // b = pi - 120 deg = 60 deg: (20,0) - 11.547 (0.5, 0.866).
      {"right, end, 120 deg", 1, false, 120000, -10, 20 - reach * 0.5, -10, 60000, 120000},
      // b = pi - 90 deg: square, whichever way it is measured.
      {"right, start, square", 1, true, 90000, -10, 0, -10, 90000, 90000},
  };
  for (const Case& c : cases) {
    ParkingRowDetails source{};
    source.Sides[c.Side].Enabled = 1;
    (c.AtStart ? source.Sides[c.Side].StartCurbAngle : source.Sides[c.Side].EndCurbAngle) = c.Curb;
    ParkingRowDetails row{};
    sPoint at{};
    ASSERT_EQ(OffsetFromFollowPoint(&row, &source, c.AtStart ? line.First() : line.Last(), c.Offset, &at), 1)
        << c.Name;
    EXPECT_NEAR(at.x, c.X, 1e-9) << c.Name;
    EXPECT_NEAR(at.y, c.Y, 1e-9) << c.Name;
    EXPECT_NEAR(std::hypot(at.x - (c.AtStart ? 0 : 20), at.y), c.Curb == 90000 ? 10 : reach, 1e-9) << c.Name;
    EXPECT_EQ(c.AtStart ? row.Sides[0].StartCurbAngle : row.Sides[0].EndCurbAngle, c.Side0) << c.Name;
    EXPECT_EQ(c.AtStart ? row.Sides[1].StartCurbAngle : row.Sides[1].EndCurbAngle, c.Side1) << c.Name;
  }
  // With the facing side disabled the other side's curb plays no part: the
  // end is square to the line.
  ParkingRowDetails source{};
  source.Sides[0].Enabled = 1;
  source.Sides[0].StartCurbAngle = 60000;
  ParkingRowDetails row{};
  sPoint at{};
  ASSERT_EQ(OffsetFromFollowPoint(&row, &source, line.First(), -10, &at), 1);
  EXPECT_NEAR(at.x, 0, 1e-9);
  EXPECT_NEAR(at.y, -10, 1e-9);
}

// Beside row A the gap is the two facing sides' depths and the wider of
// their aisles: a two-way aisle on either facing side wins over a one-way
// aisle on the other.
TEST_F(ParallelRowSidesTest, TheGapBesideARowTakesTheWiderAisle) {
  ParkingRowDetails* source = RowA();
  ASSERT_NE(source, nullptr);
  ParkingRowDetails* row = NewRow();
  ASSERT_NE(row, nullptr);
  const ParkingSideDetails before[2] = {source->Sides[0], source->Sides[1]};
  ParkingRowCommandData data{};
  ASSERT_EQ(CopySelectedRowValuesForParallelParkingRow(&data, row, source, nullptr), 1);
  row->Sides[0].Enabled = row->Sides[1].Enabled = 1;

  // The aisle widths of the standard: two-way (direction 0) and one-way.
  double footpath = 0, depth = 0, twoWay = 0, oneWay = 0;
  source->Sides[0].DirectionOfTravel = 0;
  ASSERT_EQ(GetParkingRowSideValues(source, 0, &footpath, &depth, &twoWay), 1);
  source->Sides[0].DirectionOfTravel = 1;
  ASSERT_EQ(GetParkingRowSideValues(source, 0, &footpath, &depth, &oneWay), 1);
  EXPECT_NEAR(footpath, 0, 1e-9);
  EXPECT_NEAR(depth, 4.8, 1e-9);
  ASSERT_GT(twoWay, oneWay + 0.5) << "the standard's two aisles must differ for this test to tell them apart";

  const double wide = 4.8 + 4.8 + twoWay;
  struct Case {
    const char* Name;
    int32_t Source0, Source1, Row0, Row1;  // directions of travel
    double Offset, Y;
  };
  const Case cases[] = {
      // Left: the new row's side 1 faces the source's side 0.
      {"left, two-way on the source", 0, 1, 1, 1, 3, wide},
      {"left, two-way on the new row", 1, 1, 1, 0, 3, wide},
      // Right: the new row's side 0 faces the source's side 1.
      {"right, two-way on the source", 1, 0, 1, 1, -3, -wide},
      {"right, two-way on the new row", 1, 1, 0, 1, -3, -wide},
  };
  std::vector<double> got;
  for (const Case& c : cases) {
    source->Sides[0].DirectionOfTravel = c.Source0;
    source->Sides[1].DirectionOfTravel = c.Source1;
    row->Sides[0].DirectionOfTravel = c.Row0;
    row->Sides[1].DirectionOfTravel = c.Row1;
    data.LastOffset = 0;
    const int32_t result = CalcOffsetRowPoints(&data, row, source, c.Offset);
    const std::vector<sPoint> points = Vertices(row);
    got.push_back(points.empty() ? 0.0 : points.front().y);
    EXPECT_EQ(result, 1) << c.Name;
    EXPECT_NEAR(data.LastOffset, c.Y, 1e-6) << c.Name;
  }
  source->Sides[0] = before[0];
  source->Sides[1] = before[1];
  ReleaseFollowPoints(&data.FollowPoints);
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], cases[i].Y, 1e-6) << cases[i].Name;
}

// A typed offset keeps every point of the line, so a line that runs out and
// turns straight back (0,0)-(10,0)-(20,0)-(10,0) is offset point by point as
// it stands. At the turn the two offset lines meet nowhere and the offset
// point is o back along the line, (20 - o, 0); the segment from (10, o) to it
// turns from the line by atan(o / (10 - o)). Each new segment may turn from
// its line by at most 45 degrees: at o = 4 the turn is 33.7 degrees and the
// row runs on round the turn to the end (10, -4), square to the line's last
// direction; at o = 8 (76.0 degrees, short of a right angle) and o = 12
// (99.5 degrees) the row stops at (10, o).
TEST_F(ParallelRowSidesTest, ARowStopsWhereAnOffsetSegmentTurnsMoreThan45DegreesFromTheLine) {
  ParkingRowDetails* row = NewRow();
  ASSERT_NE(row, nullptr);
  FollowLine line({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {10, 0, 0}});
  ParkingRowCommandData data{};
  data.FollowPoints = line.list;
  struct Case {
    const char* Name;
    double Offset;
    std::vector<sPoint> Expected;
  };
  const Case cases[] = {
      {"33.7 degrees: on round the turn", 4, {{0, 4, 0}, {10, 4, 0}, {16, 0, 0}, {10, -4, 0}}},
      {"76.0 degrees: stops before the turn", 8, {{0, 8, 0}, {10, 8, 0}}},
      {"99.5 degrees: stops before the turn", 12, {{0, 12, 0}, {10, 12, 0}}},
  };
  std::vector<std::vector<sPoint>> got;
  for (const Case& c : cases) {
    OffsetRowFromCursor(&data, row, {5, 1, 0}, 1, c.Offset);
    got.push_back(Vertices(row));
  }
  int32_t kept = 0;
  for (const auto* f = static_cast<const FollowPts*>(data.FollowPoints.Head); f; f = NextFollowPts(f)) ++kept;
  line.list = data.FollowPoints;
  EXPECT_EQ(kept, 4) << "a typed offset drops no point of the line";
  for (size_t i = 0; i < got.size(); ++i) {
    const Case& c = cases[i];
    ASSERT_EQ(got[i].size(), c.Expected.size()) << c.Name;
    for (size_t k = 0; k < got[i].size(); ++k) {
      EXPECT_NEAR(got[i][k].x, c.Expected[k].x, 1e-9) << c.Name << ", vertex " << k;
      EXPECT_NEAR(got[i][k].y, c.Expected[k].y, 1e-9) << c.Name << ", vertex " << k;
    }
  }
}

// Point by point, an inner point between two straight segments goes to the
// mitre of the two offset lines, and each end lies square to its segment
// (no source row). The line (0,0)-(10,0)-(10,10) turns left at (10,0):
// offset 2 to the left (inside the turn) the mitre is (8,2) and the end
// (8,10); 2 to the right (outside) it is (12,-2) and the end (12,10).
TEST_F(ParallelRowSidesTest, AnInnerCornerGoesToTheMitreOfTheOffsetLines) {
  ParkingRowDetails* row = NewRow();
  ASSERT_NE(row, nullptr);
  FollowLine line({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
  ParkingRowCommandData data{};
  data.FollowPoints = line.list;
  struct Case {
    const char* Name;
    double Offset;
    std::vector<sPoint> Expected;
  };
  const Case cases[] = {
      {"inside the turn", 2, {{0, 2, 0}, {8, 2, 0}, {8, 10, 0}}},
      {"outside the turn", -2, {{0, -2, 0}, {12, -2, 0}, {12, 10, 0}}},
  };
  std::vector<std::vector<sPoint>> got;
  std::vector<int32_t> results;
  row->BayInterlockMode = 2;
  for (const Case& c : cases) {
    results.push_back(CalcOffsetRowPoints(&data, row, nullptr, c.Offset));
    got.push_back(Vertices(row));
  }
  line.list = data.FollowPoints;
  // Placed point by point, the bays keep their interlocking.
  EXPECT_EQ(row->BayInterlockMode, 2);
  for (size_t i = 0; i < got.size(); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(results[i], 1) << c.Name;
    ASSERT_EQ(got[i].size(), c.Expected.size()) << c.Name;
    for (size_t k = 0; k < got[i].size(); ++k) {
      EXPECT_NEAR(got[i][k].x, c.Expected[k].x, 1e-9) << c.Name << ", vertex " << k;
      EXPECT_NEAR(got[i][k].y, c.Expected[k].y, 1e-9) << c.Name << ", vertex " << k;
    }
  }
}

// The ends of a curved line lie square to the arc's tangent. The half
// circle from (0,0) to (20,0) with bulge 1 runs anticlockwise round (10,0)
// through (10,-10): it leaves (0,0) heading -y and reaches (20,0) heading
// +y, so 3 to the left of it is towards the centre: (3,0) and (17,0); 3 to
// the right is away from it: (-3,0) and (23,0).
TEST_F(ParallelRowSidesTest, TheEndsOfAnArcLieSquareToItsTangent) {
  LinkedList list{};
  AppendFollowPoint(&list, {0, 0, 0}, 1.0);
  AppendFollowPoint(&list, {20, 0, 0}, 0.0);
  const struct {
    double Offset;
    double StartX, EndX;
  } cases[] = {{3, 3, 17}, {-3, -3, 23}};
  for (const auto& c : cases) {
    sPoint start{}, end{};
    EXPECT_EQ(OffsetFromFollowPoint(nullptr, nullptr, static_cast<FollowPts*>(list.Head), c.Offset, &start), 1);
    EXPECT_EQ(OffsetFromFollowPoint(nullptr, nullptr, static_cast<FollowPts*>(list.Tail), c.Offset, &end), 1);
    EXPECT_NEAR(start.x, c.StartX, 1e-9) << c.Offset;
    EXPECT_NEAR(start.y, 0, 1e-9) << c.Offset;
    EXPECT_NEAR(end.x, c.EndX, 1e-9) << c.Offset;
    EXPECT_NEAR(end.y, 0, 1e-9) << c.Offset;
  }
  ReleaseFollowPoints(&list);
}

// Following the cursor beside that half circle (no source row), the offset
// is the cursor's distance from the arc, positive on its left (towards the
// centre): the cursor 3 inside at (10,-7) puts the row on radius 7, from
// (3,0) to (17,0); 3 outside at (10,-13) on radius 13, from (-3,0) to (23,0).
TEST_F(ParallelRowSidesTest, TheCursorsSideOfAnArcSignsTheOffset) {
  ParkingRowDetails* row = NewRow();
  ASSERT_NE(row, nullptr);
  const struct {
    const char* Name;
    sPoint Cursor;
    double FirstX, LastX;
  } cases[] = {
      {"inside", {10, -7, 0}, 3, 17},
      {"outside", {10, -13, 0}, -3, 23},
  };
  for (const auto& c : cases) {
    ParkingRowCommandData data{};
    AppendFollowPoint(&data.FollowPoints, {0, 0, 0}, 1.0);
    AppendFollowPoint(&data.FollowPoints, {20, 0, 0}, 0.0);
    row->BayInterlockMode = 2;
    const int32_t result = OffsetRowFromCursor(&data, row, c.Cursor, 0, 0.0);
    ReleaseFollowPoints(&data.FollowPoints);
    EXPECT_EQ(result, 1) << c.Name;
    // A curved line is offset as a polyline, which takes the bays out of
    // interlocking.
    EXPECT_EQ(row->BayInterlockMode, 0) << c.Name;
    const std::vector<sPoint> points = Vertices(row);
    ASSERT_GE(points.size(), 2u) << c.Name;
    EXPECT_NEAR(points.front().x, c.FirstX, 1e-6) << c.Name;
    EXPECT_NEAR(points.front().y, 0, 1e-6) << c.Name;
    EXPECT_NEAR(points.back().x, c.LastX, 1e-6) << c.Name;
    EXPECT_NEAR(points.back().y, 0, 1e-6) << c.Name;
  }
}

}  // namespace
