// The vehicle path inside a corridor: the centre line of a straight
// corridor, the shift towards the outside of a bend kept off the second
// edge, the corridors that give no line (crossing starts, an edge too long,
// edges that touch, a full slice array), the line left out on request, the
// slice points of CreateSlicedPathData, the shift rule alone, and the cap on
// the slice count.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "CorvaldCadEntity.h"
#include "EngineFixture.h"
#include "clay/CLAY_Memory.h"
#include "drv/DRV_CorridorPath.h"
#include "dwg/DWG_Drawing.h"
#include "lib_geom.h"

namespace {

class CorridorPathTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    host_ = HostInterfaceData{};
    host_.DBUToDUFactorDistance = 1e-6;  // metres
    first_ = NewEdge();
    second_ = NewEdge();
    data_.Header = &host_;
    data_.CentreLine = &line_;
    data_.SliceLength = &slice_;
  }
  void TearDown() override {
    ResetVehiclePathData(&data_);
    line_.Drop();
    for (DwgEntityPLine* edge : {first_, second_}) {
      edge->PLine.Drop();
      ReleaseMemory(edge, __FILE__, __LINE__);
    }
    EngineTest::TearDown();
  }
  static DwgEntityPLine* NewEdge() {
    return AllocateRecord<DwgEntityPLine>(kStructIdDwgEntityPLine, __FILE__, __LINE__);
  }
  static void Set(DwgEntityPLine* edge, std::initializer_list<sPoint> points) {
    edge->PLine.Drop();
    for (const sPoint& p : points) edge->PLine.Add(&p);
  }
  int32_t Create() { return CreateVehiclePathInCorridor(&data_, first_, second_); }
  std::vector<sPoint> Line() const {
    std::vector<sPoint> points;
    for (const sPLineVertex* v = line_.FirstVertex; v; v = v->Next) points.push_back(v->Point);
    return points;
  }

  HostInterfaceData host_;
  DwgEntityPLine* first_ = nullptr;
  DwgEntityPLine* second_ = nullptr;
  sPLine line_;
  double slice_ = 1.0;
  VehiclePathData data_;
};

TEST_F(CorridorPathTest, AStraightCorridorGivesItsMiddleLine) {
  Set(first_, {{0, 3.5, 0}, {100, 3.5, 0}});
  Set(second_, {{0, -3.5, 0}, {100, -3.5, 0}});
  ASSERT_EQ(Create(), 1);
  EXPECT_NEAR(data_.Count, 100u, 2u);
  EXPECT_DOUBLE_EQ(data_.SliceLengthInUse, 1.0);
  for (uint32_t i = 0; i < data_.Count; ++i) {
    EXPECT_NEAR(data_.Slices[i].Centre.y, 0, 1e-9) << i;
    EXPECT_NEAR(data_.Slices[i].Width, 7, 1e-9) << i;
    EXPECT_DOUBLE_EQ(data_.Slices[i].Gradient, 0) << i;
  }
  const std::vector<sPoint> line = Line();
  ASSERT_EQ(line.size(), data_.Count - 2);
  EXPECT_NEAR(line.front().x, data_.Slices[1].Centre.x, 1e-9);
  EXPECT_NEAR(line.back().x, data_.Slices[data_.Count - 2].Centre.x, 1e-9);
  for (const sPoint& p : line) EXPECT_NEAR(p.y, 0, 1e-9);
}

TEST_F(CorridorPathTest, InABendTheLineMovesOutwardAndKeepsOffTheSecondEdge) {
  // A quarter turn to the left: 30 m east, a 90 degree arc about (30, 40),
  // 30 m north, 7 m wide. The first edge is the offside one (left of travel
  // under right-hand traffic), here the inner edge of the bend.
  const double bulge = std::tan(kPi / 8);
  first_->PLine.Drop();
  first_->PLine.Add(0.0, 3.5, 0.0, 0.0);
  first_->PLine.Add(30.0, 3.5, 0.0, bulge);
  first_->PLine.Add(66.5, 40.0, 0.0, 0.0);
  first_->PLine.Add(66.5, 70.0, 0.0, 0.0);
  second_->PLine.Drop();
  second_->PLine.Add(0.0, -3.5, 0.0, 0.0);
  second_->PLine.Add(30.0, -3.5, 0.0, bulge);
  second_->PLine.Add(73.5, 40.0, 0.0, 0.0);
  second_->PLine.Add(73.5, 70.0, 0.0, 0.0);
  double bend = 0.5;
  double clearance = 0.5;
  data_.BendFactor = &bend;
  data_.BendWindow = 5;
  struct Shift {
    double fromFirst;
    double width;
  };
  auto shifts = [&] {
    std::vector<Shift> out;
    const std::vector<sPoint> line = Line();
    for (uint32_t i = 1; i + 1 < data_.Count && i - 1 < line.size(); ++i) {
      const CorridorSlice& s = data_.Slices[i];
      out.push_back({Distance2D(&s.FirstEdgePoint, &line[i - 1]), s.Width});
    }
    return out;
  };
  data_.EdgeClearance = &clearance;
  ASSERT_EQ(Create(), 1);
  bool outward = false;
  for (const Shift& s : shifts()) {
    EXPECT_GE(s.fromFirst, -1e-9);
    EXPECT_LE(s.fromFirst, s.width - 0.5 + 1e-9);  // at least the clearance from the second edge
    EXPECT_GE(s.fromFirst, 0.5 * s.width - 1e-6);  // never towards the inner edge
    if (s.fromFirst > 0.5 * s.width + 0.1) outward = true;
  }
  EXPECT_TRUE(outward) << "the line never moved towards the outer edge";
  // Without clearance the control points are the plain slice centres.
  clearance = 0;
  ASSERT_EQ(Create(), 1);
  for (const Shift& s : shifts()) EXPECT_NEAR(s.fromFirst, 0.5 * s.width, 1e-6);
}

TEST_F(CorridorPathTest, CorridorsThatGiveNoLine) {
  // Starts 3 cm apart, the edges crossing 11 times.
  std::vector<sPoint> zig, zag;
  for (int32_t i = 0; i <= 12; ++i) {
    zig.push_back({i * 2.0, i % 2 ? 1.0 : -1.0, 0});
    zag.push_back({i * 2.0, i == 0 ? -0.97 : (i % 2 ? -1.0 : 1.0), 0});
  }
  first_->PLine.Drop();
  second_->PLine.Drop();
  for (const sPoint& p : zig) first_->PLine.Add(&p);
  for (const sPoint& p : zag) second_->PLine.Add(&p);
  EXPECT_EQ(Create(), -1);
  // An edge of 2,500 m.
  Set(first_, {{0, 3.5, 0}, {2500, 3.5, 0}});
  Set(second_, {{0, -3.5, 0}, {2500, -3.5, 0}});
  EXPECT_EQ(Create(), -1);
  // Edges that touch over more than half their length: no slice array
  // left, no line.
  Set(first_, {{0, 0.0001, 0}, {100, 0.0001, 0}});
  Set(second_, {{0, 0, 0}, {60, 0, 0}, {100, 5, 0}});
  EXPECT_EQ(Create(), -1);
  EXPECT_EQ(data_.Slices, nullptr);
  EXPECT_EQ(data_.Capacity, 0u);
  EXPECT_TRUE(line_.IsEmpty());
  // Too short for more than a few slices: the array fills, and of the few
  // slices made none is left once the last ones are dropped.
  slice_ = 1.0;
  Set(first_, {{0, 1, 0}, {1.5, 1, 0}});
  Set(second_, {{0, -1, 0}, {0.5, -1, 0}});
  EXPECT_EQ(Create(), -1);
  EXPECT_EQ(data_.Count, 0u);
  // Missing arguments change nothing.
  data_.CentreLine = nullptr;
  EXPECT_EQ(Create(), -1);
  EXPECT_EQ(CreateVehiclePathInCorridor(nullptr, first_, second_), -1);
}

TEST_F(CorridorPathTest, TheLineCanBeLeftOutAndSlicesAreCappedAtTheirLimit) {
  Set(first_, {{0, 3.5, 0}, {100, 3.5, 0}});
  Set(second_, {{0, -3.5, 0}, {100, -3.5, 0}});
  data_.Options = kCorridorNoLine;
  EXPECT_EQ(Create(), 1);
  EXPECT_TRUE(line_.IsEmpty());
  EXPECT_GT(data_.Count, 0u);
  // Two 2,000 m edges at 0.1 m slices would need 80,000 slices: the cap of
  // 10,000 holds and the corridor is sliced whole with longer slices.
  data_.Options = 0;
  slice_ = 0.1;
  Set(first_, {{0, 3.5, 0}, {2000, 3.5, 0}});
  Set(second_, {{0, -3.5, 0}, {2000, -3.5, 0}});
  ASSERT_EQ(Create(), 1);
  EXPECT_EQ(data_.Capacity, kMostCorridorSlices);
  EXPECT_DOUBLE_EQ(data_.SliceLengthInUse, 0.8);
  ASSERT_FALSE(line_.IsEmpty());
  EXPECT_NEAR(line_.LastVertex->x, 2000, 2 * 0.8);
  // A slice length that is no length takes the default.
  for (double length : {0.0, -1.0, std::nan("")}) {
    slice_ = length;
    Set(first_, {{0, 3.5, 0}, {100, 3.5, 0}});
    Set(second_, {{0, -3.5, 0}, {100, -3.5, 0}});
    ASSERT_EQ(Create(), 1);
    EXPECT_DOUBLE_EQ(data_.SliceLengthInUse, 1.0);
  }
  EXPECT_EQ(ResetVehiclePathData(&data_), 1);
  EXPECT_EQ(data_.Slices, nullptr);
  EXPECT_EQ(data_.Count, 0u);
  EXPECT_EQ(ResetVehiclePathData(nullptr), 1);
}

TEST_F(CorridorPathTest, SlicedPathDataMarksTheNarrowestAndWidestSlice) {
  sPLine a, b, out;
  a.Add(0.0, 3.0);
  a.Add(20.0, 3.0);
  b.Add(0.0, -1.0);
  b.Add(10.0, -2.0);
  b.Add(20.0, -1.0);
  EXPECT_EQ(CreateSlicedPathData(&host_, &a, &b, 1.0, &out), 1);
  ASSERT_GT(out.Vertexes(), 10);
  ASSERT_EQ(out.Vertexes() % 2, 0);
  int32_t narrowest = 0, widest = 0;
  int16_t index = 0;
  for (const sPLineVertex* v = out.FirstVertex; v; v = v->Next->Next) {
    EXPECT_EQ(v->UserPtr, &a);
    EXPECT_EQ(v->UserData1, index++);
    const double width = Distance2D(&v->Point, &v->Next->Point);
    if (v->UserData2 == -1) {
      ++narrowest;
      EXPECT_NEAR(width, 4, 0.1);
    }
    if (v->UserData2 == 1) {
      ++widest;
      EXPECT_NEAR(width, 5, 0.1);
    }
  }
  EXPECT_EQ(narrowest, 1);
  EXPECT_EQ(widest, 1);
  // Any missing argument: 1, the output as it was.
  const int32_t made = out.Vertexes();
  for (const sPLine* edge : {static_cast<const sPLine*>(nullptr), static_cast<const sPLine*>(&a)}) {
    EXPECT_EQ(CreateSlicedPathData(&host_, edge, edge ? nullptr : &b, 1.0, &out), 1);
    EXPECT_EQ(out.Vertexes(), made);
  }
  EXPECT_EQ(CreateSlicedPathData(nullptr, &a, &b, 1.0, &out), 1);
  EXPECT_EQ(CreateSlicedPathData(&host_, &a, &b, 1.0, nullptr), 1);
  EXPECT_EQ(out.Vertexes(), made);
  a.Drop();
  b.Drop();
  out.Drop();
}

TEST(CorridorCentreOffsetTest, TheShiftIsClampedToHalfTheWidthAndKeptOffTheSecondEdge) {
  const double clearance = 8;
  const double scale = 2;
  const struct {
    double bend;
    const double* clearance;
    const double* scale;
    double expected;
  } cases[] = {
      {0.2, nullptr, nullptr, 3},
      {0.9, nullptr, nullptr, 0},  // a shift of half the width at most
      {-0.9, &clearance, nullptr, 2},
      {0.2, nullptr, &scale, 6},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(CorridorCentreOffset(10, c.bend, 1, c.scale, c.clearance), c.expected);
}

}  // namespace
