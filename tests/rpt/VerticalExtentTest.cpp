// The measuring sink of the vertical extent.
#include <gtest/gtest.h>

#include <vector>

#include "DoFuncData.h"
#include "OutlineTestSupport.h"
#include "lib_dwg.h"
#include "rpt/RPT_VerticalExtent.h"

namespace {

using namespace outline_testing;

// Feeds hand-made primitives straight to the measuring sink: SetUp attaches measure_ to context_,
// each helper fills the fields of one primitive kind and goes through Emit, and the tests read
// Found, Max and Min. The measure accumulates over calls until a test resets it.
class VerticalExtentTest : public OutlineBuilderTest {
 protected:
  void SetUp() override {
    OutlineBuilderTest::SetUp();
    AttachHeightMeasure(&context_, &measure_);
  }
  // The vertices that Polyline last put in line_ are dropped before the base class tears down.
  void TearDown() override {
    DropsPLineVertexList(&line_);
    OutlineBuilderTest::TearDown();
  }
  // Only y matters for the height, so the centre's x of 5 is arbitrary; the extent is cy - r to cy
  // + r.
  void Circle(double cy, double r, int32_t unit = 0) {
    context_.PrimitiveKind = kPrimitiveCircle;
    context_.CircleCentre = {5, cy, 0};
    context_.CircleRadius = r;
    Emit(unit);
  }
  // Angles are in radians. The end points are worked out from the same centre, radius and angles,
  // so the two descriptions of the arc cannot disagree.
  void Arc(double cy, double r, double from, double to) {
    context_.PrimitiveKind = kPrimitiveArc;
    context_.ArcCentre = {0, cy, 0};
    context_.ArcRadius = r;
    context_.ArcStartAngle = from;
    context_.ArcEndAngle = to;
    context_.ArcStartPoint = {r * std::cos(from), cy + r * std::sin(from), 0};
    context_.ArcEndPoint = {r * std::cos(to), cy + r * std::sin(to), 0};
    Emit(0);
  }
  // Replaces the vertices of the previous call. The context keeps a pointer to line_, so the line
  // has to outlive the emission.
  void Polyline(std::initializer_list<double> ys) {
    DropsPLineVertexList(&line_);
    for (double y : ys) NewsPLineVertex(&line_, __FILE__, __LINE__)->y = y;
    context_.PrimitiveKind = kPrimitivePolyline;
    context_.PolyLine = &line_;
    Emit(0);
  }
  // The sink must answer 1 even for a primitive it ignores or filters out.
  void Emit(int32_t unit) {
    context_.UnitNumber = unit;
    EXPECT_EQ(context_.EmitPrimitive(&context_), 1);
  }
  DoFuncData context_;
  HeightMeasure measure_;
  sPLine line_;
};

// The measure is not reset between the two shapes: the polyline from 500000 to 4000000 widens the
// circle's 1000000 to 3000000 at both ends. The sink must also clear the primitive kind once it
// has taken the shape.
TEST_F(VerticalExtentTest, CirclesArcsAndPolylinesRaiseAndLowerTheMeasure) {
  Circle(2000000, 1000000);
  EXPECT_EQ(measure_.Found, 1);
  EXPECT_DOUBLE_EQ(measure_.Max, 3000000);
  EXPECT_DOUBLE_EQ(measure_.Min, 1000000);
  EXPECT_EQ(context_.PrimitiveKind, kPrimitiveNone);
  Polyline({4000000, 500000});
  EXPECT_DOUBLE_EQ(measure_.Max, 4000000);
  EXPECT_DOUBLE_EQ(measure_.Min, 500000);
}

TEST_F(VerticalExtentTest, AnArcCountsItsTopOrBottomOnlyWhenItsSweepReachesThem) {
  struct Case {
    const char* name;
    double from, to;
    double max, min;
  };
  // With centre 10 and radius 1, 45 to 135 degrees passes 90, so the maximum is 11 and the minimum
  // is the end points' 10.707. 225 to 315 passes 270, giving 9 and 9.293. -45 to 45 passes
  // neither, so the end points alone give 10.707 and 9.293.
  const Case cases[] = {{"over the top", 0.25 * kPi, 0.75 * kPi, 11, std::sin(0.25 * kPi) + 10},
                        {"under the bottom", 1.25 * kPi, 1.75 * kPi, 10 - std::sin(0.25 * kPi), 9},
                        {"one side", -0.25 * kPi, 0.25 * kPi, 10 + std::sin(0.25 * kPi), 10 - std::sin(0.25 * kPi)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without a fresh measure the first arc's maximum of 11 would hide the second's 9.293.
    measure_ = HeightMeasure{};
    Arc(10, 1, c.from, c.to);
    EXPECT_NEAR(measure_.Max, c.max, 1e-9);
    EXPECT_NEAR(measure_.Min, c.min, 1e-9);
  }
}

TEST_F(VerticalExtentTest, NothingDrawnIsNothingFoundAndOtherPrimitivesAreIgnored) {
  context_.PrimitiveKind = kPrimitiveText;
  Emit(0);
  EXPECT_EQ(measure_.Found, 0);
}

// The filter is a unit's OMID, while primitives carry a unit number counted from 1: number 2 is
// index 1 of the spine units. Asking for a third distinct unit of two gives 0.
TEST_F(VerticalExtentTest, AUnitFilterCountsOnlyThatUnitsPrimitives) {
  PathHeader* path = TractorTrailerPath();
  const SpineVehicle* spine = path->SpineVehicle;
  ASSERT_EQ(spine->NumberOfSpines, 2);
  const int32_t second = NthDistinctUnitOMID(spine, 2);
  EXPECT_EQ(second, SpineUnitsOf(spine)[1].UnitOMID);
  EXPECT_EQ(NthDistinctUnitOMID(spine, 3), 0);
  measure_.Spine = spine;
  measure_.UnitFilter = second;
  Circle(2000000, 1000000, 1);  // the first unit
  EXPECT_EQ(measure_.Found, 0);
  Circle(5000000, 1000000, 2);
  EXPECT_DOUBLE_EQ(measure_.Max, 6000000);
}

// A tractor whose elevation is a circle of 1 m at a height of 2 m and a
// trailer whose elevation is a circle of 0.5 m at 5 m, at scale 1.
class BodyHeightTest : public OutlineBuilderTest {
 protected:
  PathHeader* CirclesPath() {
    TractorSemiTrailer v = path_testing::AddPlainTractorAndTrailer(library_);
    ObjectMapEntry* cab = Place(AddShapeGroup(library_, v.Tractor.Unit, -4), 0, v.Tractor.Front);
    AddShapeAt(library_, cab, -43, 1000000, 2000000, Dims({1000000}));
    ObjectMapEntry* box = Place(AddShapeGroup(library_, v.Trailer.Unit, -4), 0, v.Trailer.Kingpin);
    AddShapeAt(library_, box, -43, 3000000, 5000000, Dims({500000}));
    PathHeader* path = NewPath(library_, v.Vehicle);
    // At factor 1 the measured heights equal the library coordinates used above.
    path->SpineVehicle->DBUToDUFactor = 1;
    return path;
  }
};

TEST_F(BodyHeightTest, TheWholeVehicleOrOneDistinctUnitIsMeasured) {
  PathHeader* path = CirclesPath();
  struct Case {
    const char* name;
    int32_t selector;
    double max, min;
  };
  // Over all units the top comes from the trailer, 5000000 + 500000, and the bottom from the
  // tractor, 2000000 - 1000000. A selector past the last unit still succeeds and gives zeros.
  const Case cases[] = {{"all units", 0, 5500000, 1000000},
                        {"the tractor", 1, 3000000, 1000000},
                        {"the trailer", 2, 5500000, 4500000},
                        {"no third unit", 3, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting from -1 shows that both results are written, even when nothing is measured.
    double max = -1, min = -1;
    EXPECT_EQ(CaluclateSpineVehiclesNuturalBodyHeight(path, c.selector, &max, &min), 1);
    EXPECT_NEAR(max, c.max, 1e-3);
    EXPECT_NEAR(min, c.min, 1e-3);
  }
}

TEST_F(BodyHeightTest, AVehicleWithoutElevationMeasuresItsChassisLine) {
  PathHeader* path = TractorTrailerPath();
  // Selector 0 covers both units, so both get the same height; a level line then has equal maximum
  // and minimum.
  for (int32_t i = 0; i < 2; ++i) SpineUnitOf(path, i)->BaseHeight = 1200000;
  double max = -1, min = -1;
  EXPECT_EQ(CaluclateSpineVehiclesNuturalBodyHeight(path, 0, &max, &min), 1);
  EXPECT_NEAR(max, 1200000, 1e-3);
  EXPECT_NEAR(min, 1200000, 1e-3);
  // A null path answers -1, and the maximum is still overwritten with 0.
  EXPECT_EQ(CaluclateSpineVehiclesNuturalBodyHeight(nullptr, 0, &max, &min), -1);
  EXPECT_EQ(max, 0);
}

TEST_F(BodyHeightTest, AnElevationThatDrawsNothingMeasuresZero) {
  // An empty elevation group: the unit has its elevation, so no chassis line.
  RigidTruck truck = AddRigidTruck(library_);
  Place(AddShapeGroup(library_, truck.Unit, -4), 0, truck.Front);
  PathHeader* path = NewPath(library_, truck.Vehicle);
  path->SpineVehicle->DBUToDUFactor = 1;
  // A nonzero base height makes a wrong fall back to the chassis line visible: it would measure
  // 1000000 instead of 0.
  SpineUnitOf(path, 0)->BaseHeight = 1000000;
  double max = -1, min = -1;
  EXPECT_EQ(CaluclateSpineVehiclesNuturalBodyHeight(path, 0, &max, &min), 1);
  EXPECT_EQ(max, 0);
  EXPECT_EQ(min, 0);
}

}  // namespace
