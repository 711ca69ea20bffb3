// The shapes of shape groups as outline elements (request kind -8).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/rpt/OutlineTestSupport.h"

namespace {

using namespace outline_testing;

class ShapeGroupOutlinesTest : public OutlineBuilderTest {
 protected:
  // The shape at 0.5 m behind and 0.3 m left of the front axle.
  static constexpr int32_t kX = 500000;
  static constexpr int32_t kY = 300000;
  ShapeOutlines* Shapes(int32_t type, const ShapeDims& dims, int32_t calcOnly = 0, int32_t ownFeature = 0) {
    path_ = ShapePath(type, kX, kY, dims, ownFeature);
    s_ = Scale(path_);
    px_ = kX * s_;
    py_ = kY * s_;
    return BuildShapes(path_, calcOnly);
  }
  PathHeader* path_ = nullptr;
  double s_ = 1, px_ = 0, py_ = 0;
};

TEST_F(ShapeGroupOutlinesTest, ARectangleWithoutRadiiIsTheBoxWithItsEndMidpoints) {
  ShapeOutlines* model = Shapes(-41, Dims({4000000, 2000000}));
  const std::vector<ShapePolyLine*> polylines = Polylines(model);
  ASSERT_EQ(polylines.size(), 1u);
  EXPECT_EQ(polylines[0]->Closed, 1);
  EXPECT_EQ(polylines[0]->UnitIndex, 0);
  EXPECT_EQ(polylines[0]->Attach, kAttachHeading);
  const double L = 4e6 * s_, J = 1e6 * s_;
  ExpectPoints(polylines[0],
               {{px_, py_ + J}, {px_, py_}, {px_, py_ - J}, {px_ + L, py_ - J}, {px_ + L, py_}, {px_ + L, py_ + J},
                {px_, py_ + J}},
               1e-12);
}

TEST_F(ShapeGroupOutlinesTest, AStadiumsPointsAllLieOnItsBoundary) {
  // End radius = half-width at both ends, no corners.
  ShapeOutlines* model = Shapes(-41, Dims({6000000, 2000000, 1000000, 0, 1000000, 0}));
  const std::vector<ShapePolyLine*> polylines = Polylines(model);
  ASSERT_EQ(polylines.size(), 1u);
  const std::vector<sPoint> points = Corners(polylines[0]);
  EXPECT_EQ(points.size(), 25u);
  const double J = 1e6 * s_;
  const double a = px_ + J, b = px_ + 6e6 * s_ - J;  // the straight part's ends
  for (const sPoint& p : points) {
    const double along = std::clamp(p.x, a, b);
    EXPECT_NEAR(std::hypot(p.x - along, p.y - py_), J, 1e-9 * J) << p.x << ", " << p.y;
  }
}

TEST_F(ShapeGroupOutlinesTest, CornersAsWideAsTheEndGiveFinitePoints) {
  // Corner radius = end radius = half-width (the blend is 0 / 0 there), and
  // a rectangle of no width.
  for (const ShapeDims& dims : {Dims({4000000, 2000000, 1000000, 1000000, 1000000, 1000000}), Dims({4000000, 0})}) {
    ShapeOutlines* model = Shapes(-41, dims);
    const std::vector<ShapePolyLine*> polylines = Polylines(model);
    ASSERT_EQ(polylines.size(), 1u);
    for (const sPoint& p : Corners(polylines[0])) {
      EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
      EXPECT_GE(p.x, px_ - 1e-12);
      EXPECT_LE(p.x, px_ + 4e6 * s_ + 1e-12);
      EXPECT_LE(std::fabs(p.y - py_), dims.Dim[1] * s_ / 2 + 1e-12);
    }
    EXPECT_TRUE(std::isfinite(model->MaxX) && std::isfinite(model->MinY));
  }
}

// Rounded ends of a 6 m x 2 m rectangle (half-width J = 1): the blend of an
// end radius K and a corner radius F, either of which may exceed J. Points
// in metres from the shape's position.
TEST_F(ShapeGroupOutlinesTest, RoundedEndsBlendTheirEndAndCornerRadii) {
  const double root3 = std::sqrt(3.0), root5 = std::sqrt(5.0), root7 = std::sqrt(7.0);
  const double golden = (1 + root5) / 2;  // the rear corners' end distance in the third case
  struct Point {
    size_t Index;
    XY At;
  };
  struct Case {
    const char* Name;
    ShapeDims Dims;
    size_t Count;
    std::vector<Point> Points;
  };
  const Case cases[] = {
      {"front corners 0.4 without an end radius, rear end a half circle",
       Dims({6000000, 2000000, 0, 400000, 1000000, 0}),
       26,
       {{0, {0.4, 1}}, {5, {0, 0.6}}, {6, {0, 0}}, {7, {0, -0.6}}, {12, {0.4, -1}}, {13, {5, -1}}, {18, {6, 0}},
        {23, {5, 1}}, {24, {5, 1}}, {25, {0.4, 1}}}},
      {"front end radius 0.8 with corners 0.2, rear square",
       Dims({6000000, 2000000, 800000, 200000, 0, 0}),
       27,
       {{0, {0.8, 1}}, {5, {0.8 - 0.05 * root7, 0.95}}, {6, {0.8 - 0.2 * root7, 0.6}}, {11, {0, 0}},
        {16, {0.8 - 0.2 * root7, -0.6}}, {22, {0.8, -1}}, {23, {6, -1}}, {24, {6, 0}}, {25, {6, 1}},
        {26, {0.8, 1}}}},
      {"front end radius 2 beyond the width, rear corners 2 beyond it",
       Dims({6000000, 2000000, 2000000, 0, 500000, 2000000}),
       36,
       {{0, {2 - root3, 1}}, {5, {0, 0}}, {10, {2 - root3, -1}}, {11, {2 - root3, -1}}, {12, {6 - golden, -1}},
        {17, {6 - golden + 2 * root5 / 3, -1.0 / 3}}, {18, {6 - golden + 2 * root5 / 3, -1.0 / 3}}, {23, {6, 0}},
        {34, {6 - golden, 1}}, {35, {2 - root3, 1}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::vector<ShapePolyLine*> polylines = Polylines(Shapes(-41, c.Dims));
    ASSERT_EQ(polylines.size(), 1u);
    EXPECT_EQ(polylines[0]->Closed, 1);
    const std::vector<sPoint> points = Corners(polylines[0]);
    ASSERT_EQ(points.size(), c.Count);
    const double metre = 1e6 * s_;
    for (const Point& p : c.Points) {
      EXPECT_NEAR(points[p.Index].x, px_ + p.At.x * metre, 1e-9 * metre) << p.Index;
      EXPECT_NEAR(points[p.Index].y, py_ + p.At.y * metre, 1e-9 * metre) << p.Index;
    }
  }
}

TEST_F(ShapeGroupOutlinesTest, RearAnchoredBodiesMoveForwardByTheirLength) {
  struct Case {
    const char* name;
    int32_t type;
    ShapeDims dims;
  };
  const Case cases[] = {{"rectangle", -41, Dims({4000000, 2000000})},
                        {"tractor body", -46, Dims({4000000, 2000000})},
                        {"aircraft body", -59, Dims({4000000, 2000000})},
                        {"tram body", -55, Dims({4000000, 2000000})}};
  for (const Case& c : cases) {
    const double front = Corners(Polylines(Shapes(c.type, c.dims))[0])[0].x;
    const double moved = Corners(Polylines(Shapes(c.type, c.dims, 0, -62))[0])[0].x;
    EXPECT_NEAR(moved, front - 4e6 * s_, 1e-9) << c.name;
  }
}

TEST_F(ShapeGroupOutlinesTest, ALineShapesVerticesArePlacedAndScaled) {
  RigidTruck truck = AddRigidTruck(library_);
  ObjectMapEntry* group = Place(AddShapeGroup(library_, truck.Unit, -2), 0, truck.Front);
  AddLineShape(library_, group, kX, kY, {{0, 0, 0}, {1000000, 0, 0}, {1000000, 500000, 0}});
  PathHeader* path = NewPath(library_, truck.Vehicle);
  const double s = Scale(path);
  ShapeOutlines* model = BuildShapes(path);
  std::vector<ShapePolyLine*> polylines = Polylines(model);
  ASSERT_EQ(polylines.size(), 1u);
  EXPECT_EQ(polylines[0]->Closed, 0);
  const double px = kX * s, py = kY * s;
  ExpectPoints(polylines[0], {{px, py}, {px + 1e6 * s, py}, {px + 1e6 * s, py + 0.5e6 * s}}, 1e-12);

  // A vertex count beyond the points that are there draws those points.
  std::vector<ObjectMapEntry*> groups = GroupsOf(path, 0);
  ObjectMapEntry* shapeEntry = Ordered(path->VehicleData, groups[0], kStructIdShape, 1)[0];
  RecordOf<Shape>(shapeEntry)->PointCount = 1000;
  EXPECT_EQ(Polylines(BuildShapes(path))[0]->VertexCount, 3);
}

TEST_F(ShapeGroupOutlinesTest, TextsAndCutlines) {
  ShapeDims text;
  text.Text = u"Cab";
  text.TextHeight = 0;
  ShapeOutlines* model = Shapes(-54, text);
  const std::vector<ShapeLabel*> labels = OfKind<ShapeLabel>(model, kStructIdShapeLabel);
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_NEAR(labels[0]->Height, 1e6 * s_, 1e-12);
  EXPECT_EQ(std::u16string(labels[0]->Text), u"Cab");

  EXPECT_TRUE(ElementsOf(Shapes(-54, ShapeDims{})).empty());
  for (int32_t cutline : {-51, -52, -53, -57, -58})
    EXPECT_TRUE(ElementsOf(Shapes(cutline, ShapeDims{})).empty()) << cutline;
}

TEST_F(ShapeGroupOutlinesTest, MarkerRectanglesTakeTheirDefaultSizeAndMirror) {
  ShapeDims dims;
  dims.Flags = 0x1;
  ShapeOutlines* model = Shapes(-61, dims);
  const std::vector<ShapePolyLine*> polylines = Polylines(model);
  ASSERT_EQ(polylines.size(), 2u);
  const std::vector<sPoint> one = Corners(polylines[0]);
  const std::vector<sPoint> two = Corners(polylines[1]);
  ASSERT_EQ(one.size(), 5u);
  EXPECT_NEAR(one[2].x - one[0].x, 150000 * s_, 1e-12);
  EXPECT_NEAR(one[1].y - one[0].y, 300000 * s_, 1e-12);
  const double y0 = (one[0].y + one[1].y) / 2;
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_NEAR(two[i].x, one[i].x, 1e-12);
    EXPECT_NEAR(two[i].y, one[i].y - 2 * y0, 1e-12);  // the same about -Y0
  }

  ShapeOutlines* calc = Shapes(-61, dims, 1);
  const std::vector<ShapePolyLine*> points = Polylines(calc);
  ASSERT_EQ(points.size(), 2u);
  ASSERT_EQ(points[0]->VertexCount, 1);
  const sPoint edge = Corners(points[0])[0];
  const double sign = y0 > 0 ? 1 : y0 < 0 ? -1 : 0;
  EXPECT_NEAR(edge.y, y0 + sign * 150000 * s_, 1e-12);
}

TEST_F(ShapeGroupOutlinesTest, ATractorBodyWithoutRadiiIsItsBox) {
  ShapeOutlines* model = Shapes(-46, Dims({5000000, 2400000}));
  const std::vector<ShapePolyLine*> polylines = Polylines(model);
  ASSERT_EQ(polylines.size(), 1u);
  EXPECT_EQ(polylines[0]->Closed, 1);
  const double L = 5e6 * s_, h = 1.2e6 * s_;
  for (const sPoint& p : Corners(polylines[0])) {
    const bool onEnd = std::fabs(p.x - px_) < 1e-12 || std::fabs(p.x - px_ - L) < 1e-12;
    const bool onSide = std::fabs(std::fabs(p.y - py_) - h) < 1e-12;
    EXPECT_TRUE(onEnd || onSide) << p.x << ", " << p.y;
    EXPECT_LE(std::fabs(p.y - py_), h + 1e-12);
  }
}

TEST_F(ShapeGroupOutlinesTest, ATractorBodyWithAHollowRearTurnsElevenPointsAboutItsRearCentre) {
  // L 5 m, W 2.4 m, no front radius, rear radius -1 m (within the half
  // width 1.2 m): the square front, the right side, the rear corner, 11
  // points of radius 1 about (Px + L, Py) from 3 pi/2 to pi/2, the other
  // rear corner and the left side: 19 points.
  ShapeOutlines* model = Shapes(-46, Dims({5000000, 2400000, 0, -1000000}));
  const std::vector<ShapePolyLine*> polylines = Polylines(model);
  ASSERT_EQ(polylines.size(), 1u);
  const double L = 5e6 * s_, h = 1.2e6 * s_, r = 1e6 * s_;
  std::vector<XY> expected = {{px_, py_ + h}, {px_, py_ - h}, {px_, py_ - h}, {px_ + L, py_ - h}, {px_ + L, py_ - h}};
  for (int32_t k = 0; k <= 10; ++k) {
    const double angle = 3 * kHalfPi - k * kPi / 10;
    expected.push_back({px_ + L + r * std::cos(angle), py_ + r * std::sin(angle)});
  }
  for (const XY& p : std::vector<XY>{{px_ + L, py_ + h}, {px_ + L, py_ + h}, {px_, py_ + h}}) expected.push_back(p);
  ExpectPoints(polylines[0], expected, 1e-9);
  // The arc ends straight below and above the rear centre.
  EXPECT_NEAR(Corners(polylines[0])[15].x, px_ + L, 1e-9);
  EXPECT_NEAR(Corners(polylines[0])[15].y, py_ + r, 1e-9);
}

TEST_F(ShapeGroupOutlinesTest, AnAircraftBodyIsAFuselageToHalfItsLengthAndATail) {
  ShapeOutlines* model = Shapes(-59, Dims({40000000, 4000000}));
  const std::vector<ShapePolyLine*> polylines = Polylines(model);
  ASSERT_EQ(polylines.size(), 2u);
  EXPECT_EQ(polylines[0]->Closed, 1);
  EXPECT_EQ(polylines[1]->Closed, 1);
  double fuselageEnd = -1e300;
  for (const sPoint& p : Corners(polylines[0])) fuselageEnd = std::max(fuselageEnd, p.x);
  EXPECT_NEAR(fuselageEnd, px_ + 20e6 * s_, 1e-9);
  const double half = 0.3 * 4e6 * s_ / 2;
  ExpectPoints(polylines[1],
               {{px_ + 20e6 * s_, py_ + half}, {px_ + 40e6 * s_, py_ + half}, {px_ + 40e6 * s_, py_ - half},
                {px_ + 20e6 * s_, py_ - half}},
               1e-9);
}

// An aircraft's nose is a rectangle's front end: half-width 1 m, nose
// radius 0.8 m and corner radius 0.2 m (the front of the rectangle case
// above), all 11 points of the end arc, then the fuselage to half the 6 m
// length. Points in metres from the shape's position.
TEST_F(ShapeGroupOutlinesTest, AnAircraftNoseBlendsItsRadiiAsARectanglesFrontEnd) {
  const double root7 = std::sqrt(7.0);
  const std::vector<ShapePolyLine*> polylines = Polylines(Shapes(-59, Dims({6000000, 2000000, 0, 0, 800000, 200000})));
  ASSERT_EQ(polylines.size(), 2u);
  const std::vector<sPoint> points = Corners(polylines[0]);
  ASSERT_EQ(points.size(), 26u);
  const struct {
    size_t index;
    XY at;
  } expected[] = {{0, {0.8, 1}},  {5, {0.8 - 0.05 * root7, 0.95}}, {6, {0.8 - 0.2 * root7, 0.6}},
                  {11, {0, 0}},   {16, {0.8 - 0.2 * root7, -0.6}}, {22, {0.8, -1}},
                  {23, {3, -1}},  {24, {3, 1}},                    {25, {0.8, 1}}};
  const double metre = 1e6 * s_;
  for (const auto& p : expected) {
    EXPECT_NEAR(points[p.index].x, px_ + p.at.x * metre, 1e-9 * metre) << p.index;
    EXPECT_NEAR(points[p.index].y, py_ + p.at.y * metre, 1e-9 * metre) << p.index;
  }
}

TEST_F(ShapeGroupOutlinesTest, ATramBodyIsSymmetricAboutItsCentreLine) {
  ShapeOutlines* model = Shapes(-55, Dims({30000000, 2650000}));
  const std::vector<ShapePolyLine*> polylines = Polylines(model);
  ASSERT_EQ(polylines.size(), 5u);
  const int32_t counts[] = {17, 5, 5, 4, 4};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(polylines[i]->VertexCount, counts[i]);
    EXPECT_EQ(polylines[i]->Closed, 1);
  }
  // The body mirrors itself (its nose arc ends where the next corner
  // starts, a point kept once here); each window its partner.
  std::vector<sPoint> body = Corners(polylines[0]);
  body.erase(std::unique(body.begin(), body.end(),
                         [](const sPoint& a, const sPoint& b) {
                           return std::fabs(a.x - b.x) < 1e-9 && std::fabs(a.y - b.y) < 1e-9;
                         }),
             body.end());
  EXPECT_EQ(body.size(), 16u);
  std::vector<double> ys;
  for (const sPoint& p : body) {
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    ys.push_back(p.y - py_);
  }
  std::vector<double> mirrored = ys;
  for (double& y : mirrored) y = -y;
  std::sort(ys.begin(), ys.end());
  std::sort(mirrored.begin(), mirrored.end());
  for (size_t i = 0; i < ys.size(); ++i) EXPECT_NEAR(ys[i], mirrored[i], 1e-9);
  for (size_t pair : {1u, 3u}) {
    const std::vector<sPoint> left = Corners(polylines[pair]);
    const std::vector<sPoint> right = Corners(polylines[pair + 1]);
    for (size_t i = 0; i < left.size(); ++i) {
      EXPECT_NEAR(left[i].x, right[i].x, 1e-9);
      EXPECT_NEAR(left[i].y - py_, py_ - right[i].y, 1e-9);
    }
  }
}

// A tram 30 m long and 2.65 m wide: nose width Dim14 = 0.265 m (u 0.1325,
// b = 0.265 / 6 as u <= v) and the nose iterated from e = 0 with
// a = atan2(e - v, 0.265 / 3), r = b / sin a, e' = r (1 - cos a); two
// updates settle it. The arc about (Px - r, Py) runs from (-e', -b) through
// P to (-e', b); then (-e', b), (v, u), (L - 0.275 L, u), (L, 0).
TEST_F(ShapeGroupOutlinesTest, ATramNoseIsIteratedFromNoDepth) {
  struct Case {
    const char* name;
    int32_t dim15;
    double v;
    double depth;  // -e' once settled
  };
  const Case cases[] = {{"the default taper 0.15 L", 0, 4.5, 0.0433163025930790},
                        {"a taper of 1 m", 1000000, 1.0, 0.0405757995685263}};
  const double b = 0.265 / 6;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShapeDims dims = Dims({30000000, 2650000});
    dims.Dim[14] = c.dim15;
    const std::vector<ShapePolyLine*> polylines = Polylines(Shapes(-55, dims));
    ASSERT_EQ(polylines.size(), 5u);
    const std::vector<sPoint> body = Corners(polylines[0]);
    ASSERT_EQ(body.size(), 17u);
    const struct {
      size_t index;
      XY at;
    } expected[] = {{0, {c.depth, -b}},   {5, {0, 0}},           {10, {c.depth, b}}, {11, {c.depth, b}},
                    {12, {c.v, 0.1325}}, {13, {21.75, 0.1325}}, {14, {30, 0}},      {16, {c.v, -0.1325}}};
    const double metre = 1e6 * s_;
    for (const auto& p : expected) {
      EXPECT_NEAR(body[p.index].x, px_ + p.at.x * metre, 1e-10 * metre) << p.index;
      EXPECT_NEAR(body[p.index].y, py_ + p.at.y * metre, 1e-10 * metre) << p.index;
    }
  }
}

TEST_F(ShapeGroupOutlinesTest, ATramBodyOfNoLengthStaysFinite) {
  // No length: the nose depth starts where the nose ends, and its radius
  // would be infinite.
  ShapeOutlines* model = Shapes(-55, Dims({0, 2650000}));
  for (const ShapePolyLine* polyline : Polylines(model))
    for (const sPoint& p : Corners(polyline)) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
  EXPECT_TRUE(std::isfinite(model->MaxX) && std::isfinite(model->MinX));
}

TEST_F(ShapeGroupOutlinesTest, APlanformIsMirroredOnlyOffTheCentreLine) {
  // Span 10 m, root chord 4 m; stations at 2 m (3 m chord) and 6 m (1.5 m).
  ShapeDims dims = Dims({10000000, 4000000, 3000000, 2000000, 1500000, 6000000});
  dims.Flags = 0x1;
  ShapeOutlines* model = Shapes(-60, dims);
  std::vector<ShapePolyLine*> polylines = Polylines(model);
  ASSERT_EQ(polylines.size(), 2u);
  const std::vector<sPoint> one = Corners(polylines[0]);
  const std::vector<sPoint> two = Corners(polylines[1]);
  ASSERT_EQ(one.size(), two.size());
  for (size_t i = 0; i < one.size(); ++i) {
    EXPECT_NEAR(two[i].x, one[i].x, 1e-9);
    EXPECT_NEAR(two[i].y, -one[i].y, 1e-9);
  }
  // It reaches the tip and starts at the root's leading edge.
  double far = 0;
  for (const sPoint& p : one) far = std::max(far, p.x);
  EXPECT_NEAR(far, px_ + 10e6 * s_, 1e-9);
  EXPECT_NEAR(one[0].x, px_, 1e-12);
  EXPECT_NEAR(one[0].y, py_ + 2e6 * s_, 1e-12);
  // E0, 10 points of the first arc to E2, 5 of the second to the tip, 5
  // back to the trailing E2 and 10 to the trailing E0: the trailing edge is
  // the leading one mirrored, half a chord on the other side.
  ASSERT_EQ(one.size(), 31u);
  const struct {
    size_t index;
    XY at;  // metres from P
  } edges[] = {{10, {6, 0.75}}, {15, {10, 0}}, {20, {6, -0.75}}, {30, {0, -2}}};
  for (const auto& e : edges) {
    EXPECT_NEAR(one[e.index].x, px_ + e.at.x * 1e6 * s_, 1e-9) << e.index;
    EXPECT_NEAR(one[e.index].y, py_ + e.at.y * 1e6 * s_, 1e-9) << e.index;
  }

  RigidTruck truck = AddRigidTruck(library_);
  ObjectMapEntry* group = Place(AddShapeGroup(library_, truck.Unit, -2), 0, truck.Front);
  AddShapeAt(library_, group, -60, 0, 0, dims);
  PathHeader* centred = NewPath(library_, truck.Vehicle);
  EXPECT_EQ(Polylines(BuildShapes(centred)).size(), 1u);
}

TEST_F(ShapeGroupOutlinesTest, GroupsOfAnotherUnitAreSkipped) {
  PathHeader* path = TractorTrailerPath();
  std::vector<ObjectMapEntry*> trailerGroups = GroupsOf(path, 1);
  ShapeOutlines* model = Build(path, k::kShapes, nullptr, nullptr, 0, trailerGroups.data());
  const std::vector<ShapeElement*> elements = ElementsOf(model);
  ASSERT_FALSE(elements.empty());
  for (const ShapeElement* e : elements) EXPECT_EQ(e->UnitIndex, 1);
}

TEST_F(ShapeGroupOutlinesTest, TheDriverIsDrawnWithTheShapesOnlyWhenAskedAndNotForCalculation) {
  PathHeader* path = RigidTruckPath();
  SubReport_Header withDriver{};
  withDriver.DiscreteOutlineFlags = 0x10000;
  SubReport_Header plain{};
  auto figures = [](const ShapeOutlines* model) {
    int32_t n = 0;
    for (const ShapePolyLine* p : Polylines(model)) n += p->VertexCount == 23 ? 1 : 0;
    return n;
  };
  std::vector<ObjectMapEntry*> groups = GroupsOf(path, 0);
  EXPECT_EQ(figures(Build(path, k::kShapes, nullptr, &withDriver, 0, groups.data())), 1);
  EXPECT_EQ(figures(Build(path, k::kShapes, nullptr, &withDriver, 1, groups.data())), 0);
  EXPECT_EQ(figures(Build(path, k::kShapes, nullptr, &plain, 0, groups.data())), 0);
}

TEST_F(ShapeGroupOutlinesTest, CirclesArcsAndFansTakeTheirDimensions) {
  const std::vector<ShapeCircle*> circles =
      OfKind<ShapeCircle>(Shapes(-43, Dims({700000})), kStructIdShapeCircle);
  ASSERT_EQ(circles.size(), 1u);
  EXPECT_NEAR(circles[0]->Radius, 0.7e6 * s_, 1e-12);
  EXPECT_NEAR(Cartesian(circles[0]->Centre).x, px_, 1e-12);
  EXPECT_NEAR(Cartesian(circles[0]->Centre).y, py_, 1e-12);

  // A quarter arc from 0 to 90 degrees of radius 2 m.
  const std::vector<ShapeArc*> arcs = OfKind<ShapeArc>(Shapes(-44, Dims({0, 90000, 2000000})), kStructIdShapeArc);
  ASSERT_EQ(arcs.size(), 1u);
  EXPECT_NEAR(arcs[0]->Radius, 2e6 * s_, 1e-9);
  EXPECT_NEAR(arcs[0]->StartAngle, 0, 1e-9);
  EXPECT_NEAR(arcs[0]->EndAngle, kHalfPi, 1e-9);

  // A fan 1 m wide at its apex, opening 60 degrees towards +x, 3 m long.
  const std::vector<ShapePolyLine*> fans = Polylines(Shapes(-45, Dims({1000000, 0, 60000, 3000000})));
  ASSERT_EQ(fans.size(), 1u);
  EXPECT_EQ(fans[0]->Closed, 1);
  const std::vector<sPoint> fan = Corners(fans[0]);
  EXPECT_NEAR(fan.front().y, py_ - 0.5e6 * s_, 1e-9);
  double reach = 0;
  for (const sPoint& p : fan) reach = std::max(reach, p.x - px_);
  // Its arc reaches the length straight ahead, between two arc points.
  EXPECT_LE(reach, 3e6 * s_ + 1e-9);
  EXPECT_GT(reach, 0.99 * 3e6 * s_);
}

}  // namespace
