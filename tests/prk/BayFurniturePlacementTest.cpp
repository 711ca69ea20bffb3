// Where wheel stops, privacy posts and safety posts stand in a bay, worked by
// hand on a straight row of square 2.4 m x 4.8 m bays whose first bay on
// side 0 spans x 0..2.4 m with its back on the row line (y 0) and its
// entrance at y 4.8 m.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "DoFuncData.h"
#include "prk/PRK_DRAW.h"
#include "tests/prk/ParkingTestSupport.h"

namespace {
namespace prk_bay_furniture_placement_test {

namespace {

using namespace parking_test;

struct Shape {
  int32_t Item;
  int32_t Kind;
  double MinX, MinY, MaxX, MaxY;  // polylines
  sPoint Centre;                  // circles
  double Radius;
};

int32_t Collect(DoFuncData* c) {
  auto* shapes = static_cast<std::vector<Shape>*>(c->SinkData);
  Shape s{c->ElementTag, c->PrimitiveKind, 1e300, 1e300, -1e300, -1e300, c->CircleCentre, c->CircleRadius};
  if (c->PrimitiveKind == kPrimitivePolyline)
    for (const sPLineVertex* v = sPLine::GetFirstVertex(c->PolyLine); v; v = v->Next) {
      s.MinX = std::min(s.MinX, v->Point.x);
      s.MinY = std::min(s.MinY, v->Point.y);
      s.MaxX = std::max(s.MaxX, v->Point.x);
      s.MaxY = std::max(s.MaxY, v->Point.y);
    }
  shapes->push_back(s);
  return 1;
}

class BayFurniturePlacementTest : public LayoutTest {
 protected:
  void SetUp() override {
    LayoutTest::SetUp();
    row_ = Row({{0, 0, 0}, {30000000, 0, 0}});
    RecalcParkingRow(row_);
    ASSERT_EQ(BaysOf(row_, 0).size(), 12u);
    const ParkingBayDetails* first = BaysOf(row_, 0)[0];
    ASSERT_NEAR(first->SideLines[0].Point.x, 0, 1e-6);
    ASSERT_NEAR(first->SideLines[1].Point.x, 2400000, 1e-6);
    ASSERT_NEAR(first->SideLines[0].Point.y, 0, 1e-6);
  }
  // The shapes of an item, first bay first.
  std::vector<Shape> Of(int32_t item, int32_t kind) {
    std::vector<Shape> shapes;
    DoFuncData context;
    context.EmitPrimitive = Collect;
    context.SinkData = &shapes;
    EXPECT_EQ(DrawParkingRow(row_, &context), 1);
    std::vector<Shape> found;
    for (const Shape& s : shapes)
      if (s.Item == item && s.Kind == kind) found.push_back(s);
    return found;
  }
  static void ExpectBox(const Shape& s, double minX, double minY, double maxX, double maxY) {
    EXPECT_NEAR(s.MinX, minX, 1e-3);
    EXPECT_NEAR(s.MinY, minY, 1e-3);
    EXPECT_NEAR(s.MaxX, maxX, 1e-3);
    EXPECT_NEAR(s.MaxY, maxY, 1e-3);
  }
  ParkingRowDetails* row_ = nullptr;
};

// The stop line is 0.76 m into the bay and the stop 0.2 m deep (y 0.76 to
// 0.96); across the bay it is 0.5 m long, or spans the bay.
TEST_F(BayFurniturePlacementTest, WheelStopsStandWhereTheirFlagsPutThem) {
  struct Case {
    const char* name;
    int32_t flags;
    size_t stops;  // outer boxes on side 0
    double minX, maxX;
  };
  const Case cases[] = {
      // Square neighbours share one stop on the side line between them.
      {"shared", 0x2, 6, 2150000, 2650000},
      // At the edge offset plus half the length from the second side line.
      {"beside the second side line", 0x0, 12, 1800000, 2300000},
      {"centred", 0x4, 12, 950000, 1450000},
      {"the bay's width", 0x10, 12, 0, 2400000},
      {"the width less the edge offsets", 0x8, 12, 100000, 2300000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    standard_->WheelStopFlags = c.flags;
    std::vector<Shape> boxes = Of(kParkingItemWheelStop, kPrimitivePolyline);
    // Outer and inner box per stop.
    ASSERT_EQ(boxes.size(), 2 * c.stops);
    ExpectBox(boxes[0], c.minX, 760000, c.maxX, 960000);
    // The inner box is 0.05 m in from every edge.
    ExpectBox(boxes[1], c.minX + 50000, 810000, c.maxX - 50000, 910000);
  }
  // Without inner indents, one box per stop.
  standard_->WheelStopFlags = 0x2;
  standard_->WheelStopInnerBoxWidthIndent = 0;
  standard_->WheelStopInnerBoxLengthIndent = 0;
  EXPECT_EQ(Of(kParkingItemWheelStop, kPrimitivePolyline).size(), 6u);
}

TEST_F(BayFurniturePlacementTest, PrivacyPostsStandOffTheEntranceOrTheBack) {
  // 0.2 m back from the entrance's middle: a post of 0.05 m radius and a
  // 0.4 m x 0.1 m box along the bay's depth.
  std::vector<Shape> circles = Of(kParkingItemPrivacyPost, kPrimitiveCircle);
  ASSERT_EQ(circles.size(), 12u);
  EXPECT_NEAR(circles[0].Centre.x, 1200000, 1e-3);
  EXPECT_NEAR(circles[0].Centre.y, 4600000, 1e-3);
  EXPECT_NEAR(circles[0].Radius, 50000, 1e-3);
  std::vector<Shape> boxes = Of(kParkingItemPrivacyPost, kPrimitivePolyline);
  ASSERT_EQ(boxes.size(), 12u);
  ExpectBox(boxes[0], 1150000, 4400000, 1250000, 4800000);
  // Flag 0x4: 0.2 m in from the back's middle.
  standard_->PrivacyPostFlags = 0x4 | 0x2;
  circles = Of(kParkingItemPrivacyPost, kPrimitiveCircle);
  ASSERT_EQ(circles.size(), 12u);
  EXPECT_NEAR(circles[0].Centre.y, 200000, 1e-3);
  // Nothing to draw with no radius, width or length.
  standard_->PrivacyPostRadius = standard_->PrivacyPostWidth = standard_->PrivacyPostLength = 0;
  EXPECT_TRUE(Of(kParkingItemPrivacyPost, kPrimitiveCircle).empty());
  EXPECT_TRUE(Of(kParkingItemPrivacyPost, kPrimitivePolyline).empty());
}

TEST_F(BayFurniturePlacementTest, SafetyPostsStandAtTheBackWithoutAFootpath) {
  // Flags 0xc on a row without footpath: the offset falls away and the post
  // stands at the back's middle, its 0.6 m x 0.2 m box along the depth.
  ASSERT_EQ(standard_->SafetyPostFlags, 0xc);
  std::vector<Shape> circles = Of(kParkingItemSafetyPost, kPrimitiveCircle);
  ASSERT_EQ(circles.size(), 12u);
  EXPECT_NEAR(circles[0].Centre.x, 1200000, 1e-3);
  EXPECT_NEAR(circles[0].Centre.y, 0, 1e-3);
  EXPECT_NEAR(circles[0].Radius, 100000, 1e-3);
  std::vector<Shape> boxes = Of(kParkingItemSafetyPost, kPrimitivePolyline);
  ASSERT_EQ(boxes.size(), 12u);
  ExpectBox(boxes[0], 1100000, -300000, 1300000, 300000);
  // At the entrance: moved 0.5 m back into the bay; without 0x8 the box
  // lies along the side line, here the same direction.
  standard_->SafetyPostFlags = 0x0;
  circles = Of(kParkingItemSafetyPost, kPrimitiveCircle);
  ASSERT_EQ(circles.size(), 12u);
  EXPECT_NEAR(circles[0].Centre.y, 4300000, 1e-3);
  boxes = Of(kParkingItemSafetyPost, kPrimitivePolyline);
  ExpectBox(boxes[0], 1100000, 4000000, 1300000, 4600000);
}

// Parking meters stand only beside a footpath: here one of 2 m, so the
// bays' backs lie on y 2 m. A post of 0.025 m radius carries meters 0.1 m
// long across the bay and 0.05 m deep, each centred on its point; with 0x20
// the post stands 0.5 m back from its anchor along the side line, in the
// footpath. Neighbours that both have meters share a post on their common
// side line (0x2): two meters 0.075 + 0.1 m apart, centre to centre, joined
// by two lines at the post's radius either side.
TEST_F(BayFurniturePlacementTest, ParkingMetersStandInTheFootpathAndNeighboursShareAPost) {
  row_->FootPathWidth = 2000000;
  RecalcParkingRow(row_);
  ASSERT_EQ(BaysOf(row_, 0).size(), 12u);
  const ParkingBayDetails* first = BaysOf(row_, 0)[0];
  ASSERT_NEAR(first->SideLines[0].Point.x, 0, 1e-6);
  ASSERT_NEAR(first->SideLines[1].Point.x, 2400000, 1e-6);
  ASSERT_NEAR(first->SideLines[0].Point.y, 2000000, 1e-6);
  struct Case {
    const char* name;
    int32_t flags, radius, width, length;
    size_t posts;                              // circles
    double postX;                              // of the first post, at y 1.5 m
    std::vector<std::array<double, 4>> boxes;  // extents of the first polylines, in any order
    size_t polylines;
  };
  const std::vector<Case> cases = {
      {"a meter a bay, from the middle of its back", 0x28, 25000, 50000, 100000, 12, 1200000,
       {{1150000, 1475000, 1250000, 1525000}}, 12},
      {"neighbours share a post", 0x22, 25000, 50000, 100000, 6, 2400000,
       {{2262500, 1475000, 2362500, 1525000},
        {2437500, 1475000, 2537500, 1525000},
        {2312500, 1525000, 2487500, 1525000},
        {2312500, 1475000, 2487500, 1475000}},
       24},
      // A length alone still draws each meter.
      {"no post and no depth", 0x28, 0, 0, 100000, 0, 0, {{1150000, 1500000, 1250000, 1500000}}, 12},
      {"nothing to draw", 0x28, 0, 0, 0, 0, 0, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    standard_->ParkingMeterFlags = c.flags;
    standard_->ParkingMeterPostRadius = c.radius;
    standard_->ParkingMeterMeterWidth = c.width;
    standard_->ParkingMeterMeterLength = c.length;
    const std::vector<Shape> circles = Of(kParkingItemMeter, kPrimitiveCircle);
    ASSERT_EQ(circles.size(), c.posts);
    if (c.posts > 0) {
      EXPECT_NEAR(circles[0].Centre.x, c.postX, 1e-3);
      EXPECT_NEAR(circles[0].Centre.y, 1500000, 1e-3);
      EXPECT_NEAR(circles[0].Radius, c.radius, 1e-3);
    }
    const std::vector<Shape> polylines = Of(kParkingItemMeter, kPrimitivePolyline);
    ASSERT_EQ(polylines.size(), c.polylines);
    for (const std::array<double, 4>& box : c.boxes) {
      const auto same = [&box](const Shape& p) {
        return std::fabs(p.MinX - box[0]) < 1e-3 && std::fabs(p.MinY - box[1]) < 1e-3 &&
               std::fabs(p.MaxX - box[2]) < 1e-3 && std::fabs(p.MaxY - box[3]) < 1e-3;
      };
      EXPECT_EQ(std::count_if(polylines.begin(), polylines.begin() + c.boxes.size(), same), 1)
          << box[0] << " " << box[1] << " " << box[2] << " " << box[3];
    }
  }
}

}  // namespace

}  // namespace prk_bay_furniture_placement_test
}  // namespace
