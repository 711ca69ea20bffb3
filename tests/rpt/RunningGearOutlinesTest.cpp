// Axles, wheels, couplings, steering marks, the driver and the chassis as
// outline elements.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/rpt/OutlineTestSupport.h"

namespace {

using namespace outline_testing;

// One axle drawn on its own into a model of its own.
class AxleOutlineTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    build_.Model = NewShapeOutlines(0, 0);
    build_.M = 1.25;
    axle_.Offset = {2, 0, 0};
    axle_.Track = 2.5;
    axle_.TyreDiameter = 1;
    axle_.TyreWidth = 0.3;
    axle_.WheelPlacement = -41;
  }
  void TearDown() override {
    ReleaseShapeOutline(&build_.Model);
    EngineTest::TearDown();
  }
  AxleDrawing Drawing(int32_t groupKind, int32_t requestKind) {
    AxleDrawing a;
    a.Axle = &axle_;
    a.GroupKind = groupKind;
    a.GroupX = 2;
    a.RequestKind = requestKind;
    a.Wheels = 1;
    return a;
  }
  // The lateral position of a point of an element in the unit frame.
  static double Lateral(const ShapeElement* e, const sPoint& p) { return Cartesian(e->Location).y + p.y; }
  OutlineBuild build_;
  SpineAxle axle_{};
};

TEST_F(AxleOutlineTest, AnAxleOfOneEvenlyPlacedWheelHasItOnItsCentreLine) {
  axle_.TotalWheels = 1;
  axle_.WheelPlacement = -42;
  ASSERT_EQ(AddAxleGroupOutline(build_, Drawing(-21, 0)), 1);
  const std::vector<ShapePolyLine*> tyres = Polylines(build_.Model);
  ASSERT_EQ(tyres.size(), 1u);
  double low = 1e300, high = -1e300;
  for (const sPoint& p : Corners(tyres[0])) {
    low = std::min(low, Lateral(tyres[0], p));
    high = std::max(high, Lateral(tyres[0], p));
  }
  EXPECT_NEAR(low, -0.15, 1e-12);
  EXPECT_NEAR(high, 0.15, 1e-12);
}

TEST_F(AxleOutlineTest, TyreTrackKindsTakeOnlyTheOuterWheelsAsCalculationPoints) {
  axle_.TotalWheels = 4;
  for (int32_t kind : {k::kTyreTracks, k::kTyreTracksInner}) {
    ReleaseShapeOutline(&build_.Model);
    build_.Model = NewShapeOutlines(0, 0);
    build_.CalcOnly = 0;
    ASSERT_EQ(AddAxleGroupOutline(build_, Drawing(-23, kind)), 1);
    const std::vector<ShapePolyLine*> points = Polylines(build_.Model);
    ASSERT_FALSE(points.empty());
    double outermost = 0;
    for (const ShapePolyLine* p : points) {
      EXPECT_EQ(p->CalcOnly, 1) << kind;
      EXPECT_EQ(p->VertexCount, 1) << kind;
      outermost = std::max(outermost, std::fabs(Lateral(p, Corners(p)[0])));
    }
    // The first (left) and the last (right) wheel: both sides, nothing of
    // the two inner wheels' outer edges.
    EXPECT_NEAR(outermost, GetEffectiveSpineAxleTrack(&axle_) / 2 + 0.15, 1e-12) << kind;
    const size_t expected = kind == k::kTyreTracks ? 2u : 2u + 2u * 2u;
    EXPECT_EQ(points.size(), expected) << kind;
  }
}

TEST_F(AxleOutlineTest, TyreRectanglesOfOffsetTyresLieMostlyOutboard) {
  axle_.TotalWheels = 2;
  struct Case {
    const char* name;
    int32_t wheelStyle;
    double inner, outer;  // of the left tyre, across its centre line, in tyre widths
  };
  for (const Case& c : {Case{"offset", -1, -0.28, 0.72}, Case{"plain", 0, -0.5, 0.5}}) {
    ReleaseShapeOutline(&build_.Model);
    build_.Model = NewShapeOutlines(0, 0);
    AxleDrawing a = Drawing(-21, k::kTyreRectangles);
    a.WheelStyle = c.wheelStyle;
    ASSERT_EQ(AddAxleGroupOutline(build_, a), 1);
    const std::vector<ShapePolyLine*> tyres = Polylines(build_.Model);
    ASSERT_EQ(tyres.size(), 2u) << c.name;
    const double centre = GetEffectiveSpineAxleTrack(&axle_) / 2;
    for (const ShapePolyLine* tyre : tyres) {
      EXPECT_EQ(tyre->VertexCount, 5) << c.name;
      double low = 1e300, high = -1e300;
      for (const sPoint& p : Corners(tyre)) {
        low = std::min(low, Lateral(tyre, p));
        high = std::max(high, Lateral(tyre, p));
      }
      const bool left = high > 0;
      const double side = left ? 1 : -1;
      const double inner = side * centre + side * c.inner * 0.3;
      const double outer = side * centre + side * c.outer * 0.3;
      EXPECT_NEAR(std::min(inner, outer), low, 1e-12) << c.name;
      EXPECT_NEAR(std::max(inner, outer), high, 1e-12) << c.name;
    }
  }
}

TEST_F(AxleOutlineTest, ARaisedSideWheelStandsHigherWithItsHubCircles) {
  SymbolPlace at;
  struct Case {
    const char* name;
    int32_t flags;
    int32_t groupKind;
    double height;
    std::vector<double> radii;
  };
  const Case cases[] = {{"raised", 0x4, -21, 1.33 * 0.5, {0.5, 0.375, 0.05, 0.075}},
                        {"on the ground", 0, -21, 0.5, {0.5, 0.375, 0.05, 0.075}},
                        {"fixed group", 0, -23, 0.5, {0.5, 0.375, 0.05}}};
  for (const Case& c : cases) {
    ReleaseShapeOutline(&build_.Model);
    build_.Model = NewShapeOutlines(0, 0);
    ASSERT_EQ(AddSideWheel(build_.Model, at, 3, 1.0, c.flags, c.groupKind, 2), 1);
    const std::vector<ShapeCircle*> circles = OfKind<ShapeCircle>(build_.Model, kStructIdShapeCircle);
    ASSERT_EQ(circles.size(), c.radii.size()) << c.name;
    for (size_t i = 0; i < circles.size(); ++i) {
      EXPECT_NEAR(circles[i]->Radius, c.radii[i], 1e-12) << c.name;
      const sPoint centre = Cartesian(circles[i]->Centre);
      EXPECT_NEAR(centre.x, 3, 1e-12) << c.name;
      EXPECT_NEAR(centre.y, c.height, 1e-12) << c.name;
      EXPECT_EQ(circles[i]->SubIndex, 2) << c.name;
    }
  }
}

using RunningGearOutlinesTest = OutlineBuilderTest;

TEST_F(RunningGearOutlinesTest, WheelsGiveOneTyreOutlinePerWheel) {
  PathHeader* path = RigidTruckPath();
  ShapeOutlines* model = Build(path, k::kWheels);
  const std::vector<ShapePolyLine*> tyres = Polylines(model);
  ASSERT_EQ(tyres.size(), 4u);  // two axles of two wheels
  for (const ShapePolyLine* tyre : tyres) {
    EXPECT_EQ(tyre->VertexCount, 5);
    EXPECT_EQ(tyre->UnitIndex, 0);
  }
}

TEST_F(RunningGearOutlinesTest, SteeringMarksNeedTheArrangementsFirstBit) {
  PathHeader* path = RigidTruckPath();
  path->SpineVehicle->SpineVehicleCapability = 4;
  EXPECT_TRUE(ElementsOf(Build(path, k::kSteeringMarks)).empty());
  path->SpineVehicle->SpineVehicleCapability = 1;
  const std::vector<ShapePolyLine*> marks = Polylines(Build(path, k::kSteeringMarks));
  ASSERT_EQ(marks.size(), 4u);  // the cut-in line and bracket, and the steered unit's two lines
  EXPECT_EQ(marks[0]->Attach, kAttachCutIn);
  EXPECT_EQ(marks[1]->Attach, kAttachCutIn);
  EXPECT_EQ(marks[2]->Attach, kAttachSteering);
}

TEST_F(RunningGearOutlinesTest, OnlyACoupledFrontGetsACouplingCross) {
  auto crosses = [](const ShapeOutlines* model, int32_t unit) {
    int32_t lines = 0;
    for (const ShapePolyLine* p : Polylines(model)) lines += p->UnitIndex == unit && p->VertexCount == 2 ? 1 : 0;
    return lines / 2;
  };
  ShapeOutlines* single = Build(RigidTruckPath(), k::kSideRunningGear);
  EXPECT_EQ(crosses(single, 0), 0);
  ShapeOutlines* pair = Build(TractorTrailerPath(), k::kSideRunningGear);
  EXPECT_EQ(crosses(pair, 0), 0);
  EXPECT_EQ(crosses(pair, 1), 1);
}

TEST_F(RunningGearOutlinesTest, TheChassisLineReachesTheRearCouplingBehindTheAxles) {
  PathHeader* path = NewPath(library_, AddTractorFullTrailer(library_).Vehicle);
  const SpineUnit& tractor = *SpineUnitOf(path, 0);
  ASSERT_GT(tractor.RearCouplingOffset, tractor.RearAxles[tractor.TotalAxlesRear].Offset.x);
  ShapeOutlines* model = Build(path, k::kChassis);
  const ShapePolyLine* centre = nullptr;
  for (const ShapePolyLine* p : Polylines(model))
    if (p->UnitIndex == 0 && !centre) centre = p;
  ASSERT_NE(centre, nullptr);
  // The steered front axle is the tractor's datum.
  ExpectPoints(centre, {{std::min(0.0, tractor.FrontAxles[1].Offset.x), 0}, {tractor.RearCouplingOffset, 0}}, 1e-12);
}

TEST_F(RunningGearOutlinesTest, TheDriverFigureStandsOnTheSteeringUnitOnly) {
  PathHeader* path = TractorTrailerPath();
  path->SpineVehicle->PilotOffsetX = 0.4;
  path->SpineVehicle->PilotOffsetY = 0.6;
  ShapeOutlines* model = Build(path, k::kHitchArrows);
  std::vector<const ShapePolyLine*> figures;
  for (const ShapePolyLine* p : Polylines(model))
    if (p->VertexCount == 23) figures.push_back(p);
  ASSERT_EQ(figures.size(), 1u);
  EXPECT_EQ(figures[0]->UnitIndex, path->SpineVehicle->SteeredSpineUnit);
  const sPoint at = Cartesian(figures[0]->Location);
  EXPECT_NEAR(at.x, 0.4, 1e-12);
  EXPECT_NEAR(at.y, 0.6, 1e-12);
  const double b = Scale(path) * 1e6;
  EXPECT_NEAR(Corners(figures[0])[0].x, -0.09 * b, 1e-12);
  EXPECT_NEAR(Corners(figures[0])[0].y, -0.045 * b, 1e-12);

  SubReport_Header withDriver{};
  withDriver.DiscreteOutlineFlags = 0x10000;
  int32_t chassisFigures = 0;
  for (const ShapePolyLine* p : Polylines(Build(path, k::kChassis, nullptr, &withDriver)))
    chassisFigures += p->VertexCount == 23 ? 1 : 0;
  EXPECT_EQ(chassisFigures, 1);
}

TEST_F(RunningGearOutlinesTest, TheHitchArrowWalkEndsOnALoopOrAMissingLink) {
  PathHeader* path = TractorTrailerPath();
  LibraryFileDetails* copy = path->VehicleData;
  ObjectMapEntry* unit = GetSpineUnitsOMEntry(copy, SpineUnitOf(path, 0));
  ObjectMapEntry* coupling = Ordered(copy, unit, kStructIdCoupling, 1)[0];
  ObjectMapEntry* from = FindObjectMapStruct(copy, coupling->FromOMID);
  ASSERT_NE(from, nullptr);
  auto arrows = [&](const ShapeOutlines* model) {
    int32_t n = 0;
    for (const ShapePolyLine* p : Polylines(model)) n += p->UnitIndex == 0 && p->VertexCount == 9 ? 1 : 0;
    return n;
  };
  const int32_t fromLink = from->FromOMID;
  from->FromOMID = coupling->General.ID;  // a loop of two entries
  EXPECT_EQ(arrows(Build(path, k::kHitchArrows)), 1);
  from->FromOMID = fromLink;
  coupling->FromOMID = 987654;  // an entry that is not there
  EXPECT_EQ(arrows(Build(path, k::kHitchArrows)), 1);
}

}  // namespace
