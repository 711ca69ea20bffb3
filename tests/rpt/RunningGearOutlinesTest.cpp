// Axles, wheels, couplings, steering marks, the driver and the chassis as
// outline elements.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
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

// Four wheels 0.3 wide on a steered axle of track 2.5 with an end offset of
// 0.05: where the wheel placement puts each tyre's centre across the unit,
// t being half the axle's effective track.
TEST_F(AxleOutlineTest, WheelPlacementsSetTheWheelsAcrossTheAxle) {
  axle_.TotalWheels = 4;
  axle_.StubAxleLength = 0.05;
  axle_.WheelSpacing = 0.4;
  const double w = 0.3;
  struct Case {
    const char* Name;
    int32_t Placement;
    std::function<std::vector<double>(double t)> Centres;  // wheels 1 to 4
  };
  const Case cases[] = {
      // Pitch w; the middle pair K = w / 2 inwards of the ends, moved out by the end offset.
      {"by the tyre width from the ends", -41,
       [&](double t) {
         return std::vector<double>{t + w / 2 + 0.05, t - w / 2 + 0.05, -t - 0.05 + w / 2, -t - 0.05 - w / 2};
       }},
      {"evenly over the track", -42,
       [&](double t) { return std::vector<double>{t, t / 3, -t / 3, -t}; }},
      {"side by side", -43, [&](double t) { return std::vector<double>{t, t - w, t - 2 * w, t - 3 * w}; }},
      {"at the fixed spacing from each end", -46,
       [&](double t) { return std::vector<double>{t, t - 0.4, 0.4 - t, -t}; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ReleaseShapeOutline(&build_.Model);
    build_.Model = NewShapeOutlines(0, 0);
    axle_.WheelPlacement = c.Placement;
    ASSERT_EQ(AddAxleGroupOutline(build_, Drawing(-21, k::kTyreRectangles)), 1);
    const std::vector<ShapePolyLine*> tyres = Polylines(build_.Model);
    const std::vector<double> expected = c.Centres(GetEffectiveSpineAxleTrack(&axle_) / 2);
    ASSERT_EQ(tyres.size(), expected.size());
    for (size_t i = 0; i < tyres.size(); ++i) {
      double low = 1e300, high = -1e300;
      for (const sPoint& p : Corners(tyres[i])) {
        low = std::min(low, Lateral(tyres[i], p));
        high = std::max(high, Lateral(tyres[i], p));
      }
      EXPECT_NEAR((low + high) / 2, expected[i], 1e-12) << "wheel " << i + 1;
      EXPECT_NEAR(high - low, w, 1e-12) << "wheel " << i + 1;
    }
  }
}

// Tandem and tridem axles (-23, -29) hang their wheels inwards from the
// ends of the effective track and turn with the heading; one whose flags
// have 0x1 places them like any single axle, by the wheel placement, and
// keeps its own number. Track 2.5, four wheels 0.3 wide, end offset 0.05:
// the effective track 2.2, t = 1.1, pitch w.
TEST_F(AxleOutlineTest, TandemWheelsHangInwardsFromTheTrackEnds) {
  axle_.TotalWheels = 4;
  axle_.StubAxleLength = 0.05;
  ASSERT_NEAR(GetEffectiveSpineAxleTrack(&axle_), 2.2, 1e-12);
  struct Case {
    const char* name;
    int32_t groupKind, flags;
    std::vector<double> anchors;  // the wheels' locations across the unit
    std::vector<double> centres;  // their centres across the unit
    int32_t attach;
  };
  // K = floor(3 / 2) x 0.3 / 2 = 0.15 inwards of the ends, moved out by 0.05.
  const Case cases[] = {
      {"tandem", -23, 0, {1.1, 1.1, -1.1, -1.1}, {1.1, 0.8, -0.8, -1.1}, kAttachHeading},
      {"tridem", -29, 0, {1.1, 1.1, -1.1, -1.1}, {1.1, 0.8, -0.8, -1.1}, kAttachHeading},
      {"tandem, steering", -23, 0x1, {1.1, 1.1, -1.1, -1.1}, {1.3, 1.0, -1.0, -1.3}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReleaseShapeOutline(&build_.Model);
    build_.Model = NewShapeOutlines(0, 0);
    axle_.Flags = c.flags;
    AxleDrawing a = Drawing(c.groupKind, 0);
    a.AxleNumber = 3;
    ASSERT_EQ(AddAxleGroupOutline(build_, a), 1);
    const std::vector<ShapePolyLine*> tyres = Polylines(build_.Model);
    ASSERT_EQ(tyres.size(), 4u);
    for (size_t i = 0; i < tyres.size(); ++i) {
      EXPECT_NEAR(Cartesian(tyres[i]->Location).x, 2, 1e-12) << i;
      EXPECT_NEAR(Cartesian(tyres[i]->Location).y, c.anchors[i], 1e-12) << i;
      double low = 1e300, high = -1e300;
      for (const sPoint& p : Corners(tyres[i])) {
        low = std::min(low, Lateral(tyres[i], p));
        high = std::max(high, Lateral(tyres[i], p));
      }
      EXPECT_NEAR((low + high) / 2, c.centres[i], 1e-12) << i;
      EXPECT_EQ(tyres[i]->Attach, c.attach) << i;
    }
  }
}

// A detailed tyre is its outline with a tread of three lines; an offset
// tyre its rim (6 % larger) on the inboard side and its body outboard, 28 %
// and 72 % of its width either side of its centre.
TEST_F(AxleOutlineTest, DetailedAndOffsetTyresAreDrawnPointByPoint) {
  axle_.TotalWheels = 2;
  axle_.WheelPlacement = -43;
  // d = 1, w = 0.3.
  struct Case {
    const char* name;
    int32_t wheelStyle;
    std::vector<XY> left, right;
  };
  const std::vector<XY> detailed = {{0.5, 0.1},   {0.5, -0.1},   {0.375, -0.15}, {-0.375, -0.15}, {-0.5, -0.1},
                                    {-0.5, 0.1},  {-0.375, 0.15}, {0.375, 0.15}, {0.5, 0.1},      {0.5, 0.075},
                                    {-0.5, 0.075}, {-0.5, 0},     {0.5, 0},      {0.5, -0.075},   {-0.5, -0.075}};
  const Case cases[] = {
      {"detailed", -2, detailed, detailed},
      {"offset",
       -1,
       {{0.5, 0}, {0.53, 0}, {0.53, -0.084}, {-0.53, -0.084}, {-0.53, 0}, {0.5, 0}, {0.5, 0.216}, {-0.5, 0.216},
        {-0.5, 0}},
       {{0.5, 0}, {0.53, 0}, {0.53, 0.084}, {-0.53, 0.084}, {-0.53, 0}, {0.5, 0}, {0.5, -0.216}, {-0.5, -0.216},
        {-0.5, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReleaseShapeOutline(&build_.Model);
    build_.Model = NewShapeOutlines(0, 0);
    AxleDrawing a = Drawing(-21, 0);
    a.WheelStyle = c.wheelStyle;
    ASSERT_EQ(AddAxleGroupOutline(build_, a), 1);
    const std::vector<ShapePolyLine*> tyres = Polylines(build_.Model);
    ASSERT_EQ(tyres.size(), 2u);
    ExpectPoints(tyres[0], c.left, 1e-12);
    ExpectPoints(tyres[1], c.right, 1e-12);
  }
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

// Sub-axles side by side: the first at the left end of the effective track
// (the sum of the spacings), each further one the spacing before it to the
// right; each gets a cross line and a diamond there.
TEST_F(AxleOutlineTest, PendelSubaxlesStandTheirSpacingsApartAcrossTheTrack) {
  struct Case {
    const char* name;
    std::vector<double> spacings;  // before the second, third ... sub-axle
    std::vector<double> offsets;
  };
  const Case cases[] = {{"two sub-axles", {3.0}, {1.5, -1.5}},
                        {"three sub-axles, unequal spacings", {1.0, 1.5}, {1.25, 0.25, -1.25}},
                        {"four sub-axles", {0.5, 2.0, 0.5}, {1.5, 1.0, -1.0, -1.5}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReleaseShapeOutline(&build_.Model);
    build_.Model = NewShapeOutlines(0, 0);
    SpineAxle axle{};
    axle.Type = -31;
    axle.Offset = {2, 0, 0};
    axle.Track = 0.5;
    axle.TyreWidth = 0.2;
    axle.TyreDiameter = 1;
    axle.TotalWheels = 2;
    axle.TotalSubaxles = static_cast<int32_t>(c.spacings.size()) + 1;
    for (size_t i = 0; i < c.spacings.size(); ++i) axle.SubaxleSpacing[i + 1] = c.spacings[i];
    AxleDrawing a = Drawing(-31, 0);
    a.Axle = &axle;
    a.AxleNumber = 3;
    a.AxleLine = 1;
    a.Wheels = 0;
    ASSERT_EQ(AddAxleGroupOutline(build_, a), 1);
    std::vector<double> lines, diamonds;
    for (const ShapePolyLine* p : Polylines(build_.Model)) {
      const sPoint at = Cartesian(p->Location);
      if (p->Attach == kAttachHeading) continue;  // the axle's own line
      EXPECT_NEAR(at.x, 2, 1e-12);
      (p->VertexCount == 2 ? lines : diamonds).push_back(at.y);
    }
    ASSERT_EQ(lines.size(), c.offsets.size());
    ASSERT_EQ(diamonds.size(), c.offsets.size());
    for (size_t i = 0; i < c.offsets.size(); ++i) {
      EXPECT_NEAR(lines[i], c.offsets[i], 1e-12) << i;
      EXPECT_NEAR(diamonds[i], c.offsets[i], 1e-12) << i;
    }
  }
}

// On sub-axles side by side only the outer tyre tracks leave out the inner
// wheels: the inner tracks take every wheel, its outer edge and, once per
// pair of wheels of the axle, its inner edge.
TEST_F(AxleOutlineTest, InnerTyreTracksOfPendelAxlesTakeEveryWheel) {
  axle_.Type = -31;
  axle_.Track = 2.0;
  axle_.TyreWidth = 0.2;
  axle_.TotalWheels = 4;
  axle_.TotalSubaxles = 2;
  axle_.SubaxleSpacing[1] = 3;
  // Wheels 0.2 apart: F = 0.9, 0.7 on the left and -0.7, -0.9 on the right
  // of each sub-axle (at 1.5 and -1.5), edges 0.1 either side.
  struct Case {
    const char* name;
    int32_t kind;
    std::vector<double> lateral;  // across each sub-axle, sorted
  };
  const Case cases[] = {
      {"outer tracks", k::kTyreTracks, {-1.0, 1.0}},
      {"inner tracks", k::kTyreTracksInner,
       {-1.0, -0.8, -0.8, -0.8, -0.6, -0.6, 0.6, 0.6, 0.8, 0.8, 0.8, 1.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReleaseShapeOutline(&build_.Model);
    build_.Model = NewShapeOutlines(0, 0);
    ASSERT_EQ(AddAxleGroupOutline(build_, Drawing(-31, c.kind)), 1);
    for (double subaxle : {1.5, -1.5}) {
      std::vector<double> across;
      for (const ShapePolyLine* p : Polylines(build_.Model)) {
        EXPECT_EQ(p->CalcOnly, 1);
        if (std::fabs(Cartesian(p->Location).y - subaxle) < 1e-12) across.push_back(Corners(p)[0].y);
      }
      std::sort(across.begin(), across.end());
      ASSERT_EQ(across.size(), c.lateral.size()) << subaxle;
      for (size_t i = 0; i < across.size(); ++i) EXPECT_NEAR(across[i], c.lateral[i], 1e-12) << subaxle;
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
  // The build arranges a plain truck as 1.
  EXPECT_EQ(path->SpineVehicle->ArrangementCode, 1);
  path->SpineVehicle->ArrangementCode = 4;
  EXPECT_TRUE(ElementsOf(Build(path, k::kSteeringMarks)).empty());
  path->SpineVehicle->ArrangementCode = 1;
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

// The hitch arrows stand where the coupling is: on the unit in front when
// that unit has no library entry of its own and couples at its front a
// coupling rooted at a front position; on the unit in front (the path
// point's frame for the first unit) at the rear coupling of a unit behind
// without an entry when the coupling is rooted at a rear position;
// otherwise on the coupling's own unit, at what its place is measured from.
TEST_F(RunningGearOutlinesTest, HitchArrowsStandWhereTheCouplingIsHeld) {
  struct Case {
    const char* name;
    bool tractorWithoutEntry, trailerWithoutEntry, tractorCouplingIsRoot;
    std::vector<std::pair<int32_t, double>> arrows;  // unit and x of each, in order
  };
  // The tractor's rear coupling is placed 3.6 behind its axle group (its
  // root), the trailer's front coupling is its own root at the trailer's
  // datum; the trailer's rear coupling, when it has one, at 8.5. A unit
  // without an entry has no coupling entry and no arrows of its own.
  const Case cases[] = {
      {"both units in the library", false, false, false, {{1, 0}, {0, 0}}},
      {"the tractor without an entry", true, false, false, {{0, 0}}},
      {"the trailer without an entry, rooted at a rear coupling", false, true, true, {{kFramePathPoint, 8.5}}},
      {"the trailer without an entry, rooted at the axle group", false, true, false, {{0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PathHeader* path = TractorTrailerPath();
    LibraryFileDetails* copy = path->VehicleData;
    SpineUnit& tractor = *SpineUnitOf(path, 0);
    SpineUnit& trailer = *SpineUnitOf(path, 1);
    ObjectMapEntry* coupling = Ordered(copy, GetSpineUnitsOMEntry(copy, &tractor), kStructIdCoupling, 1)[0];
    ASSERT_EQ(MappedRecordAs<const Coupling>(copy, coupling, kStructIdCoupling)->Position, -3);
    if (c.tractorCouplingIsRoot) coupling->FromOMID = coupling->General.ID;
    if (c.tractorWithoutEntry) {
      tractor.UnitOMID = 0;
      tractor.UnitEntry = nullptr;
      tractor.PhysicalFrontCoupling = 1;
    }
    if (c.trailerWithoutEntry) {
      trailer.UnitOMID = 0;
      trailer.UnitEntry = nullptr;
      trailer.PhysicalRearCoupling = 1;
      trailer.RearCouplingOffset = 8.5;
    }
    const double b = 1.25 / 3;  // a third of M, half the widest track
    std::vector<std::pair<int32_t, double>> arrows;
    for (const ShapePolyLine* p : Polylines(Build(path, k::kHitchArrows)))
      if (p->VertexCount == 9) arrows.push_back({p->UnitIndex, Cartesian(p->Location).x + Corners(p)[0].x + b / 2});
    ASSERT_EQ(arrows.size(), c.arrows.size());
    for (size_t i = 0; i < arrows.size(); ++i) {
      EXPECT_EQ(arrows[i].first, c.arrows[i].first) << i;
      EXPECT_NEAR(arrows[i].second, c.arrows[i].second, 1e-9) << i;
    }
  }
}

// An equally spaced axle stands for a set of sub-axles that starts at the
// axle itself and runs outwards from the unit's middle one spacing apart:
// forwards in the front group, rearwards in the rear group; their axle
// lines and tyres stand there.
TEST_F(RunningGearOutlinesTest, EquallySpacedSubaxlesRunOutwardsFromTheirAxle) {
  PathHeader* path = RigidTruckPath();
  SpineUnit& u = *SpineUnitOf(path, 0);
  const double s = Scale(path);
  struct Set {
    bool front;
    int32_t count;
    double spacing, offset;
  };
  const Set sets[] = {{true, 2, 1.0e6 * s, 0.1e6 * s}, {false, 3, 1.2e6 * s, 0.2e6 * s}};
  std::vector<double> expected;
  for (const Set& set : sets) {
    (set.front ? u.AxleTypeFront : u.AxleTypeRear) = -30;
    SpineAxle& axle = set.front ? u.FrontAxles[1] : u.RearAxles[1];
    axle.Type = -30;
    axle.TotalBogieAxles = set.count;
    axle.BogieAxleSpacing = set.spacing;
    axle.BogiePivotOffset = set.offset;
    for (int32_t i = 0; i < set.count; ++i)
      expected.push_back(axle.Offset.x + (set.front ? -1 : 1) * i * set.spacing);
  }
  std::sort(expected.begin(), expected.end());
  ASSERT_EQ(u.FrontAxles[1].TotalWheels, 2);
  ASSERT_EQ(u.RearAxles[1].TotalWheels, 2);
  // The middle of an element along the unit.
  auto along = [](const ShapePolyLine* p) {
    double low = 1e300, high = -1e300;
    for (const sPoint& q : Corners(p)) {
      low = std::min(low, q.x);
      high = std::max(high, q.x);
    }
    return Cartesian(p->Location).x + (low + high) / 2;
  };
  // The chassis' axle lines: one per sub-axle.
  std::vector<double> lines;
  for (const ShapePolyLine* p : Polylines(Build(path, k::kChassis))) {
    const std::vector<sPoint> ends = Corners(p);
    if (ends.size() == 2 && ends[0].x == ends[1].x && ends[0].y != 0) lines.push_back(along(p));
  }
  std::sort(lines.begin(), lines.end());
  ASSERT_EQ(lines.size(), expected.size());
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_NEAR(lines[i], expected[i], 1e-9) << i;
  // The tyres: two per sub-axle, centred on it.
  std::vector<double> tyres;
  for (const ShapePolyLine* p : Polylines(Build(path, k::kTyreRectangles))) tyres.push_back(along(p));
  std::sort(tyres.begin(), tyres.end());
  ASSERT_EQ(tyres.size(), 2 * expected.size());
  for (size_t i = 0; i < tyres.size(); ++i) EXPECT_NEAR(tyres[i], expected[i / 2], 1e-9) << i;
}

// The chassis marks its axle groups: an equally spaced front group gets, for
// each axle, a diamond where its set of sub-axles is centred and a
// three-point line through the set's ends; a rear group of pendel axles gets
// no diamond, only the line from its pivot through its first and last axle.
TEST_F(RunningGearOutlinesTest, ChassisMarksAnEquallySpacedFrontAndAPendelRear) {
  PathHeader* path = RigidTruckPath();
  SpineUnit& u = *SpineUnitOf(path, 0);
  const double s = Scale(path);
  const double p = 1.0e6 * s;  // sub-axle spacing
  const double v = 0.1e6 * s;  // offset of the set
  u.AxleTypeFront = -30;
  SpineAxle& front = u.FrontAxles[1];
  front.Type = -30;
  front.TotalBogieAxles = 3;
  front.BogieAxleSpacing = p;
  front.BogiePivotOffset = v;
  u.AxleTypeRear = -31;
  u.RearAxles[1].Type = -31;
  ASSERT_EQ(u.TotalAxlesFront, 1);
  ASSERT_EQ(u.TotalAxlesRear, 1);
  // The symbol size: a tenth of half the widest track.
  double widest = 0;
  for (const SpineAxle* a : {&u.FrontAxles[1], &u.RearAxles[1]}) widest = std::max(widest, std::fabs(a->Track));
  const double m = widest / 2 / 10;
  ASSERT_GT(m, 0);
  // The set of three is centred (3 - 1) x p / 2 ahead of its axle (towards
  // -x), moved by its offset v.
  const double setX = front.Offset.x + v - p;
  const double rearX = u.RearAxlePivotOffset;
  const double rearAxle = u.RearAxles[1].Offset.x - rearX;
  std::vector<const ShapePolyLine*> diamonds, lines;
  for (const ShapePolyLine* e : Polylines(Build(path, k::kChassis))) {
    // The group marks stand on the centre line (the pendel axles' own
    // diamonds stand at their sub-axles, off it).
    if (e->VertexCount == 5 && std::fabs(Cartesian(e->Location).y) < 1e-9) diamonds.push_back(e);
    if (e->VertexCount == 3) lines.push_back(e);
  }
  ASSERT_EQ(diamonds.size(), 1u);
  EXPECT_NEAR(Cartesian(diamonds[0]->Location).x, setX, 1e-12);
  EXPECT_EQ(diamonds[0]->Attach, kAttachHeading);
  ExpectPoints(diamonds[0], {{0, m}, {m, 0}, {0, -m}, {-m, 0}, {0, m}}, 1e-12);
  ASSERT_EQ(lines.size(), 2u);
  std::sort(lines.begin(), lines.end(),
            [](const ShapePolyLine* a, const ShapePolyLine* b) { return a->Attach < b->Attach; });
  // Front: attach the axle's number, from the set's centre to its ends.
  EXPECT_EQ(lines[0]->Attach, 1);
  EXPECT_NEAR(Cartesian(lines[0]->Location).x, setX, 1e-12);
  ExpectPoints(lines[0], {{0, 0}, {-p - v, 0}, {p - v, 0}}, 1e-12);
  // Rear: attach the first rear axle's number.
  EXPECT_EQ(lines[1]->Attach, 2);
  EXPECT_NEAR(Cartesian(lines[1]->Location).x, rearX, 1e-12);
  ExpectPoints(lines[1], {{0, 0}, {rearAxle, 0}, {rearAxle, 0}}, 1e-12);
}

}  // namespace
